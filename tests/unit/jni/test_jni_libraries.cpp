// Natives of loaded libraries: a test library loaded for the boot loader, its natives bound on
// the first call by short or long JNI name and called through the interpreter with every
// argument and result type; unbound natives and refused JNI_OnLoad versions.
#include <dlfcn.h>

#include <iterator>
#include <string>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/resources.h"

namespace {

class NativeLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    // Generic calls and library records live in the tracked heap: a registry per VM.
    tarvosaResources_init();
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
  }

  void TearDown() override {
    for (int64_t handle : handles) EXPECT_EQ(tarvosaJNI_unloadLibrary(ct, handle), 1);
    tarvosaResources_destroy();
  }

  // Loads the library for the boot loader; the exception it threw, or NULL once it is loaded.
  TarvosaObject load(const char* path) {
    TarvosaObject name = v.keep(tarvosaString_format(ct, "%s", path));
    int32_t base = ct->stackTop;
    TarvosaObject thrown =
        thrownBy(ct, [&] { handles.push_back(tarvosaJNI_loadLibrary(ct, name, NULL)); });
    if (thrown != NULL) tarvosaInterpreter_truncateStack(ct, base);
    EXPECT_EQ(ct->stackTop, base);
    return thrown;
  }

  // Runs a static method of prog/NativeCalls that takes nothing; its result as a 64-bit value,
  // or the class and message of the exception it threw in text.
  std::string call(const char* name, const char* signature) {
    int32_t base = ct->stackTop;
    TarvosaObject thrown = v.callStatic("prog/NativeCalls", name, signature, 0);
    if (thrown != NULL) {
      TarvosaObject message = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
      return v.nameOf(tarvosaObject_class(thrown)) + ": " + ClassesVM::javaString(message);
    }
    int64_t result = strchr(signature, 'J') != NULL ? tarvosaInterpreter_popLong(ct)
                                                    : tarvosaInterpreter_popInt(ct);
    EXPECT_EQ(ct->stackTop, base);
    return std::to_string(result);
  }

  static std::string thrownText(TarvosaObject thrown) {
    if (thrown == NULL) return "nothing thrown";
    TarvosaObject message = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    return ClassesVM::javaString(message);
  }

  ProgramVM v{ClassesVM::kHeapBytes, 1 << 12};
  TarvosaThreadContext* ct = v.ct;
  std::vector<int64_t> handles;
};

struct CallCase {
  const char* method;
  const char* signature;
  const char* result;
};
const CallCase kCalls[] = {
    {"booleans", "()I", "2"},       {"bytes", "()I", "-5"},
    {"chars", "()I", "98"},         {"shorts", "()I", "-300"},
    {"ints", "()I", "42"},          {"longs", "()J", "1099511627771"},
    {"floats", "()I", "15"},        {"doubles", "()J", "107275"},
    {"references", "()I", "3"},     {"classAndReceiver", "()I", "3"},
    {"longName", "()I", "21"},      {"narrowResults", "()I", "7"},
    {"veryLongName", "()I", "256"}, {"charArgumentBits", "()I", "65535"},
};

// Every argument and result type (a char zero-extended), overloads under their long names, a
// native exported only under its long name, a JNI name longer than 256 bytes, a static native's
// class and an instance native's receiver, an exception a native leaves pending, local
// references dropped after the call.
TEST_F(NativeLibraries, NativesBindOnFirstCallAndPassEveryType) {
  ASSERT_EQ(load(NATIVE_CALLS_LIBRARY), nullptr);
  for (int round = 0; round < 2; round++) {
    for (const CallCase& c : kCalls) EXPECT_EQ(call(c.method, c.signature), c.result) << c.method;
  }
}

// A native no library defines raises UnsatisfiedLinkError on every call, before and after a
// library is loaded, also when a library defines a cut form of its name; a native becomes
// callable once its library is.
TEST_F(NativeLibraries, UnboundNativesRaiseOnEveryCall) {
  EXPECT_EQ(call("unbound", "()I"), "3");
  std::string before = call("ints", "()I");
  EXPECT_EQ(before.rfind("java/lang/UnsatisfiedLinkError: ", 0), 0u) << before;
  EXPECT_NE(before.find("add"), std::string::npos) << before;
  ASSERT_EQ(load(NATIVE_CALLS_LIBRARY), nullptr);
  EXPECT_EQ(call("ints", "()I"), "42");
  EXPECT_EQ(call("unbound", "()I"), "3");
  // The library's symbol is the first 255 bytes of the native's JNI name: no match.
  std::string cut = call("cutLongName", "()I");
  EXPECT_EQ(cut.rfind("java/lang/UnsatisfiedLinkError: ", 0), 0u) << cut;
}

// JNI_OnLoad's version decides: an unknown one refuses the library, which is not searched
// afterwards; a missing file gives the system's text.
TEST_F(NativeLibraries, LoadingChecksTheLibraryAndItsVersion) {
  std::string refused =
      std::string("unsupported JNI version 0x20000 required by ") + NATIVE_REFUSED_LIBRARY;
  EXPECT_EQ(thrownText(load(NATIVE_REFUSED_LIBRARY)), refused);
  std::string missing = NATIVE_CALLS_LIBRARY + std::string(".missing");
  std::string text = thrownText(load(missing.c_str()));
  EXPECT_NE(text.find(missing), std::string::npos) << text;
  EXPECT_EQ(call("ints", "()I").rfind("java/lang/UnsatisfiedLinkError", 0), 0u);
  EXPECT_EQ(load(NATIVE_CALLS_LIBRARY), nullptr);
  EXPECT_EQ(call("ints", "()I"), "42");
}

// An exception JNI_OnLoad leaves pending is the load's own; the library is not searched.
TEST_F(NativeLibraries, AnExceptionOfOnLoadRefusesTheLibrary) {
  // JNI_OnLoad's GetEnv finds the fixture's thread and its function table.
  tarvosaJNI_fillInvokeInterface(v.vm);
  tarvosaThread_setCurrent(ct);
  ct->jniEnvTable = tarvosaJNI_getFunctions();
  TarvosaObject thrown = load(NATIVE_THROWING_LIBRARY);
  tarvosaThread_setCurrent(NULL);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(v.nameOf(tarvosaObject_class(thrown)), "java/lang/IllegalStateException");
  EXPECT_EQ(thrownText(thrown), "thrown by JNI_OnLoad");
  EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
  std::string after = call("ints", "()I");
  EXPECT_EQ(after.rfind("java/lang/UnsatisfiedLinkError", 0), 0u) << after;
}

// RegisterNatives binds a function of any address and wins over the JNI name; unbinding one
// method, or the class as UnregisterNatives does, lets the next call bind by name again.
TEST_F(NativeLibraries, RegisteredFunctionsRebindAndUnbind) {
  ASSERT_EQ(load(NATIVE_CALLS_LIBRARY), nullptr);
  void* multiply = dlsym(reinterpret_cast<void*>(handles[0]), "registeredMultiply");
  ASSERT_NE(multiply, nullptr);
  TarvosaObject cls = v.programClass("prog/NativeCalls");
  TarvosaObject add = v.findMethod(cls, "add", "(II)I");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(tarvosaJNI_libraryFunction(add), nullptr);

  ASSERT_EQ(tarvosaJNI_bindLibraryFunction(ct, add, multiply), 0);
  EXPECT_EQ(tarvosaJNI_libraryFunction(add), multiply);
  EXPECT_EQ(call("ints", "()I"), "80");
  ASSERT_EQ(tarvosaJNI_bindLibraryFunction(ct, add, NULL), 0);
  EXPECT_EQ(tarvosaJNI_libraryFunction(add), nullptr);
  EXPECT_EQ(call("ints", "()I"), "42");

  ASSERT_EQ(tarvosaJNI_bindLibraryFunction(ct, add, multiply), 0);
  EXPECT_EQ(call("ints", "()I"), "80");
  tarvosaJNI_unbindClassNatives(ct, cls, multiply);
  EXPECT_EQ(tarvosaJNI_libraryFunction(add), nullptr);
  EXPECT_EQ(call("ints", "()I"), "42");
  EXPECT_EQ(call("longs", "()J"), "1099511627771");
}

// A class loader's natives are searched in its own libraries only; releasing the loader frees
// the generic calls listed in its callDataList_ field and forgets its libraries.
TEST_F(NativeLibraries, LibrariesAndGenericCallsBelongToTheirLoader) {
  // A stand-in loader as the fixture makes them, with the long field callDataList_ at words 4-5.
  TarvosaObject loader = v.keep(tarvosaAlloc_allocRootObject(ct, 1u << 3, 6));
  v.newLoader();  // the loaded-class field's record
  tarvosaGC_pushRoot(ct, loader);
  tarvosaGC_setRefField(ct, loader, 3, tarvosaLoader_newClassSet(ct));
  tarvosaGC_popRoot(ct);
  for (int32_t i = 0; i < v.vm->config.classCount; i++) {
    std::string name = v.vm->config.classNames[i];
    if (name != "prog/NativeCalls") {
      ASSERT_EQ(tarvosaLoader_addLoadedClass(ct, v.loaded(name), loader), 0) << name;
    }
  }
  TarvosaObject field = v.keep(tarvosaAlloc_allocRootObject(ct, 0, TARVOSA_FIELD_WORDS));
  tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, 4 * 4);
  v.vm->slots[TARVOSA_SLOT_CALL_DATA_LIST] = tarvosaGC_toWord(field);
  TarvosaObject cls = NULL;
  ASSERT_EQ(v.define(testClassBytes("prog/NativeCalls"), &cls, loader), 0) << v.message();
  v.keep(cls);

  TarvosaObject name = v.keep(tarvosaString_format(ct, "%s", NATIVE_CALLS_LIBRARY));
  int64_t handle = tarvosaJNI_loadLibrary(ct, name, loader);
  EXPECT_EQ(call("ints", "()I").rfind("java/lang/UnsatisfiedLinkError", 0), 0u);
  v.programLoader = loader;
  EXPECT_EQ(call("ints", "()I"), "42");
  EXPECT_EQ(call("longs", "()J"), "1099511627771");
  TarvosaWord* head = tarvosaClass_wideFieldAddress(loader, field);
  EXPECT_NE(head[0], 0u);

  tarvosaJNI_releaseLibraryCalls(ct, loader);
  EXPECT_EQ(tarvosaMisc_load64(head), 0u);
  EXPECT_EQ(tarvosaJNI_unloadLibrary(ct, handle), 0) << "forgotten with its loader";
}

}  // namespace
