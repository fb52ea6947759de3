// Class loading through Java: a Java loader's loadClassInternal answers the class (checked for
// the requested name and recorded in the initiating loader's set), a parallel-capable loader
// names its lock through getClassLoadingLock, and verbose loading asks the loader for a class's
// source location.
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kPublic = 0x0001;
constexpr uint8_t kLdcW = TARVOSA_OP_LDC_W, kAconstNull = TARVOSA_OP_ACONST_NULL,
                  kAthrow = TARVOSA_OP_ATHROW, kAreturn = TARVOSA_OP_ARETURN;
constexpr uint8_t kAload1 = TARVOSA_OP_ALOAD_1;

// gen/Loader: instance methods that stand in for the ClassLoader methods the VM calls.
//   found, wrong, none, fails: loadClassInternal answering gen/Found, cls/Plain, null, or throwing
//   lock: getClassLoadingLock answering the name it is given
//   located, builtin: defineClassSourceLocation answering "file:/tmp/classes/" or the image's
std::vector<uint8_t> loaderClass() {
  ClassWriter w("gen/Loader");
  auto method = [&](const char* name, const char* descriptor, std::vector<uint8_t> code) {
    ClassWriter::Attribute body = w.code(2, 2, code);
    w.method(kPublic, name, descriptor).attributes.push_back(body);
  };
  auto ldc = [&](uint16_t index) {
    return std::vector<uint8_t>{kLdcW, static_cast<uint8_t>(index >> 8),
                                static_cast<uint8_t>(index), kAreturn};
  };
  const char* load = "(Ljava/lang/String;)Ljava/lang/Class;";
  method("found", load, ldc(w.cls("gen/Found")));
  method("wrong", load, ldc(w.cls("cls/Plain")));
  method("none", load, {kAconstNull, kAreturn});
  method("fails", load, {kAconstNull, kAthrow});
  method("lock", "(Ljava/lang/String;)Ljava/lang/Object;", {kAload1, kAreturn});
  const char* locate = "(Ljava/security/ProtectionDomain;)Ljava/lang/String;";
  method("located", locate, ldc(w.string("file:/tmp/classes/")));
  method("builtin", locate, ldc(w.string("tarvosabuiltin:/")));
  return w.bytes();
}

class JavaLoader : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    tarvosaClass_setState(v.linked("java/lang/Object"), TARVOSA_CLASS_STATE_INITIALIZED);
    ASSERT_EQ(v.define(loaderClass(), &loaderMethods), 0) << v.message();
    v.keep(loaderMethods);
    ASSERT_EQ(v.define(ClassWriter("gen/Found").bytes(), &found), 0) << v.message();
    v.keep(found);
    v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(v.linked("cls/Fault"));
    loader = v.newLoader();
  }

  void use(int slot, const char* name, const char* descriptor) {
    TarvosaObject m = v.findMethod(loaderMethods, name, descriptor);
    ASSERT_NE(m, nullptr) << name;
    v.vm->slots[slot] = tarvosaGC_toWord(m);
  }
  void useLoad(const char* name) {
    use(TARVOSA_SLOT_LOAD_CLASS_INTERNAL, name, "(Ljava/lang/String;)Ljava/lang/Class;");
  }

  TarvosaObject loaderMethods = NULL, found = NULL, loader = NULL;
};

// What the loader's answer makes of a request for gen/Found.
TEST_F(JavaLoader, TheLoadersAnswerIsCheckedAndRecorded) {
  struct Case {
    const char* method;
    int32_t code;
    const char* message;  // of the recorded VM error, NULL when none is checked
  };
  const Case cases[] = {
      {"wrong", TARVOSA_ERROR_CLASS_WRONG_NAME,
       "class file 'gen.Found' contains class with wrong name 'cls.Plain'"},
      {"none", TARVOSA_ERROR_CLASS_NOT_FOUND, "gen.Found"},
      {"fails", TARVOSA_ERROR_JAVA_EXCEPTION, NULL},
      {"found", 0, NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    useLoad(c.method);
    TarvosaObject cls = NULL;
    int32_t code = v.load("gen/Found", &cls, loader);
    EXPECT_EQ(code, c.code) << v.message();
    if (c.message != NULL) {
      EXPECT_EQ(v.message(), c.message);
    }
    EXPECT_EQ(tarvosaException_isPending(ct), c.code == TARVOSA_ERROR_JAVA_EXCEPTION);
    tarvosaError_clear(ct);
    tarvosaException_setPending(ct, NULL);
    EXPECT_EQ(cls, c.code == 0 ? found : nullptr);
    EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, loader, v.utf8("gen/Found")),
              c.code == 0 ? found : nullptr)
        << "the initiating loader records only the right class";
  }
  // Recorded: the next request does not ask the loader.
  useLoad("fails");
  TarvosaObject again = NULL;
  EXPECT_EQ(v.load("gen/Found", &again, loader), 0);
  EXPECT_EQ(again, found);
}

// A parallel-capable loader's lock for linking is the object getClassLoadingLock answers (here
// the dotted name); loading takes no lock for it.
TEST_F(JavaLoader, AParallelCapableLoaderNamesItsLock) {
  // Word 4 of the stand-in loader is its parallelLockMap.
  TarvosaObject map = v.string("map");
  TarvosaObject parallel = v.keep(tarvosaAlloc_allocRootObject(ct, (1u << 3) | (1u << 4), 5));
  tarvosaGC_setRefField(ct, parallel, 3, tarvosaClass_objectAt(loader, 3));
  tarvosaGC_setRefField(ct, parallel, 4, map);
  TarvosaObject field = tarvosaAlloc_allocRootObject(ct, 0, TARVOSA_FIELD_WORDS);
  tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, 4 * 4);
  v.vm->slots[TARVOSA_SLOT_PARALLEL_LOCK_MAP] = tarvosaGC_toWord(field);
  use(TARVOSA_SLOT_GET_CLASS_LOADING_LOCK, "lock", "(Ljava/lang/String;)Ljava/lang/Object;");

  TarvosaObject lock = NULL;
  ASSERT_EQ(tarvosaLoader_lockForLoading(ct, parallel, v.utf8("gen/Found"),
                                         TARVOSA_LOCK_RULE_LINKING, &lock),
            0)
      << v.message();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(ClassesVM::javaString(lock), "gen.Found");
  EXPECT_TRUE(tarvosaMonitor_isOwner(ct, lock));
  EXPECT_EQ(tarvosaLoader_unlock(ct, lock), 0);

  ASSERT_EQ(tarvosaLoader_lockForLoading(ct, parallel, v.utf8("gen/Found"),
                                         TARVOSA_LOCK_RULE_LOADING, &lock),
            0);
  EXPECT_EQ(lock, nullptr);
}

// Verbose loading prints where a class with a protection domain came from, unless the loader
// says it is the image.
TEST_F(JavaLoader, VerboseLoadingPrintsTheSourceLocation) {
  TarvosaObject domain = v.keep(tarvosaClass_allocInstance(ct, v.linked("cls/Plain")));
  v.vm->verbose = 1;
  struct Case {
    const char* method;
    const char* printed;
  };
  const Case cases[] = {
      {"located", "[Loaded gen/Src0.class from file:/tmp/classes/]\n"},
      {"builtin", ""},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    use(TARVOSA_SLOT_DEFINE_CLASS_SOURCE_LOCATION, c.method,
        "(Ljava/security/ProtectionDomain;)Ljava/lang/String;");
    std::vector<uint8_t> bytes = ClassWriter("gen/Src" + std::to_string(n++)).bytes();
    TarvosaObject array = tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i++)
      tarvosaArray_setByte(array, static_cast<int32_t>(i), bytes[i]);
    TarvosaObject rider =
        tarvosaClassReader_createRider(ct, array, 0, static_cast<int32_t>(bytes.size()));
    ASSERT_NE(rider, nullptr);
    TarvosaObject cls = NULL;
    testing::internal::CaptureStdout();
    int32_t code =
        tarvosaLoader_defineClassFromRider(ct, loader, TarvosaUTF8{NULL, -1}, rider, &cls, domain);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(code, 0) << v.message();
  }
  v.vm->verbose = 0;
}

}  // namespace
