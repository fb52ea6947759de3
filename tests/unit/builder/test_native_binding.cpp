// Static binding end to end: the builder bound bind/Natives to the test library's Java_
// functions (binding_natives.c), registerNatives to the VM's no-op and every other native to
// the "not implemented" native; the start-up pass binds them and Java code calls them through
// the generated wrappers and stubs. The table of lacking natives throws the same way.
#include <string.h>

#include <array>
#include <iterator>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jni_stubs.h"
#include "tarvosa/native_binding.h"

extern const TarvosaNativeClassBinding* const tarvosaImage_nativeClasses;
extern const int32_t tarvosaImage_nativeClassCount;
extern "C" int bindingPickCalls;

// The engine's generic adapter of static natives without arguments and result, which
// Object.registerNatives is bound with; this stand-in serves until that adapter is linked.
__attribute__((weak)) void tarvosaInvoke_adapter_0_V(TarvosaThreadContext* ct,
                                                     TarvosaObject method) {
  tarvosaWord_toFunction<void (*)(TarvosaThreadContext*)>(
      tarvosaClass_wordAt(method, TARVOSA_METHOD_CODE_ENTRY))(ct);
}

#define PAIR(suffix)                                                                \
  extern "C" void tarvosaJNIWrapper_##suffix(TarvosaThreadContext*, TarvosaObject); \
  extern "C" void tarvosaJNIStub_##suffix();
PAIR(bind_Natives_add__II)
PAIR(bind_Natives_add__JJ)
PAIR(bind_Natives_self)
PAIR(bind_Natives_missing)
#undef PAIR
// Members of the table of lacking natives (classlib/lacking_natives.txt), one per result kind.
extern "C" jint JNICALL Java_sun_nio_ch_Net_remotePort(JNIEnv*, jclass, jobject);
extern "C" jobject JNICALL Java_java_lang_Compiler_command(JNIEnv*, jclass, jobject);
extern "C" void JNICALL Java_sun_misc_NativeSignalHandler_handle0(JNIEnv*, jclass, jint, jlong);
extern "C" TarvosaObject tarvosaJNIStub_bind_Natives_pick(TarvosaThreadContext* ct, TarvosaObject a,
                                                          TarvosaObject b, int32_t second);

namespace {

class NativeBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ct->jniEnvTable = tarvosaJNI_getFunctions();
    v.vm->config.nativeClasses = tarvosaImage_nativeClasses;
    v.vm->config.nativeClassCount = tarvosaImage_nativeClassCount;
    ASSERT_EQ(tarvosaVM_initLoaderBuiltInClasses(ct, NULL), 0) << v.message();
    natives = v.programClass("bind/Natives");
    ASSERT_NE(natives, nullptr);
  }

  // Calls a static ()I method of bind/Natives (or (I)I with arg); the stack top and frame
  // index must come back as they were, the result aside.
  int32_t callInt(const char* name, const char* signature = "()I", int32_t arg = 0) {
    int32_t top = ct->stackTop;
    int32_t frame = ct->frameIndex;
    int32_t slots = signature[1] == ')' ? 0 : 1;
    if (slots) tarvosaInterpreter_pushInt(ct, arg);
    TarvosaObject e = v.callStatic("bind/Natives", name, signature, slots);
    EXPECT_EQ(e, nullptr) << name << " threw " << v.nameOf(tarvosaObject_class(e));
    int32_t result = e == NULL ? tarvosaInterpreter_popInt(ct) : -1;
    EXPECT_EQ(ct->stackTop, top) << name;
    EXPECT_EQ(ct->frameIndex, frame) << name;
    return result;
  }

  // Calls a static ()V method that throws; answers "class: message" of its exception.
  std::string exceptionOf(const char* name) {
    int32_t top = ct->stackTop;
    TarvosaObject e = v.callStatic("bind/Natives", name, "()V", 0);
    EXPECT_EQ(ct->stackTop, top) << name;
    if (e == NULL) return "nothing";
    return v.nameOf(tarvosaObject_class(e)) + ": " +
           ClassesVM::javaString(tarvosaClass_objectAt(e, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  }

  ProgramVM v{ClassesVM::kHeapBytes, ClassesVM::kStackSlots};
  TarvosaThreadContext* ct = v.ct;
  TarvosaObject natives = NULL;
};

// Each native's record holds its wrapper and stub; registerNatives holds the VM's no-op.
TEST_F(NativeBindingTest, TheStartUpPassBindsEveryNativeToItsProvider) {
  struct Case {
    const char* cls;
    const char* name;
    const char* signature;
    void (*adapter)(TarvosaThreadContext*, TarvosaObject);
    void (*implementation)();
  };
  const Case cases[] = {
      {"bind/Natives", "add", "(II)I", tarvosaJNIWrapper_bind_Natives_add__II,
       tarvosaJNIStub_bind_Natives_add__II},
      {"bind/Natives", "add", "(JJ)J", tarvosaJNIWrapper_bind_Natives_add__JJ,
       tarvosaJNIStub_bind_Natives_add__JJ},
      {"bind/Natives", "self", "(I)Lbind/Natives;", tarvosaJNIWrapper_bind_Natives_self,
       tarvosaJNIStub_bind_Natives_self},
      {"bind/Natives", "missing", "(I)V", tarvosaJNIWrapper_bind_Natives_missing,
       tarvosaJNIStub_bind_Natives_missing},
      {"java/lang/Object", "registerNatives", "()V", tarvosaInvoke_adapter_0_V,
       reinterpret_cast<void (*)()>(tarvosaNative_ignoreRegisterNatives)},
  };
  for (const Case& c : cases) {
    TarvosaObject method = v.findMethod(v.programClass(c.cls), c.name, c.signature);
    ASSERT_NE(method, nullptr) << c.name << c.signature;
    EXPECT_TRUE(tarvosaClass_memberFlags(method) & ACC_TARVOSA_CODE_ENTRY) << c.name;
    EXPECT_EQ(tarvosaClass_wordAt(method, TARVOSA_METHOD_INVOKE_ADAPTER),
              tarvosaWord_fromFunction(c.adapter))
        << c.name << c.signature;
    EXPECT_EQ(tarvosaClass_wordAt(method, TARVOSA_METHOD_CODE_ENTRY),
              tarvosaWord_fromFunction(c.implementation))
        << c.name << c.signature;
  }
}

// Arguments and results of every kind, overloads, the receiver, the class argument and NULL
// references; each Java method answers 1 (or its bits) when the natives gave what they should.
TEST_F(NativeBindingTest, JavaCodeCallsTheBoundNatives) {
  EXPECT_EQ(callInt("callAdd", "(I)I", 2), 4 + 2);  // add(2, 2) + (int) add(2 << 32, 2)
  EXPECT_EQ(callInt("callMix"), 1);
  EXPECT_EQ(callInt("callSelf"), 1);
  EXPECT_EQ(callInt("callPick"), 1);
  EXPECT_EQ(callInt("callDeclaringClass"), 1);
  EXPECT_EQ(callInt("callNarrow"), 127);
}

// PushLocalFrame markers and local references made by the native are all released.
TEST_F(NativeBindingTest, LocalReferencesOfTheNativeAreReleased) {
  for (int32_t count : {0, 1, 200}) EXPECT_EQ(callInt("callManyLocals", "(I)I", count), 1);
}

TEST_F(NativeBindingTest, AnExceptionOfTheNativeUnwindsToTheJavaHandler) {
  EXPECT_EQ(callInt("catchFail"), 1);
  EXPECT_EQ(callInt("catchFailWithResult"), 1);
  EXPECT_EQ(exceptionOf("callFail"), "java/lang/IllegalStateException: uncaught");
}

TEST_F(NativeBindingTest, ANativeWithoutProviderThrowsUnsupportedOperationException) {
  EXPECT_EQ(exceptionOf("callMissing"),
            "java/lang/UnsupportedOperationException: Native method Java_bind_Natives_missing "
            "not implemented");
}

// A function of the table, called as a native is, leaves its UnsupportedOperationException
// pending with its own name.
TEST_F(NativeBindingTest, ALackingNativeOfTheTableThrowsWithItsName) {
  JNIEnv* env = reinterpret_cast<JNIEnv*>(ct);
  struct Case {
    const char* name;
    void (*call)(JNIEnv*);
  };
  const Case cases[] = {
      {"Java_sun_nio_ch_Net_remotePort",
       [](JNIEnv* e) { EXPECT_EQ(Java_sun_nio_ch_Net_remotePort(e, NULL, NULL), 0); }},
      {"Java_java_lang_Compiler_command",
       [](JNIEnv* e) { EXPECT_EQ(Java_java_lang_Compiler_command(e, NULL, NULL), nullptr); }},
      {"Java_sun_misc_NativeSignalHandler_handle0",
       [](JNIEnv* e) { Java_sun_misc_NativeSignalHandler_handle0(e, NULL, 2, 0); }},
  };
  for (const Case& c : cases) {
    tarvosaThread_enterNative(ct);
    c.call(env);
    tarvosaThread_leaveNative(ct);
    TarvosaObject e = tarvosaException_getPending(ct);
    ASSERT_NE(e, nullptr) << c.name;
    tarvosaException_setPending(ct, NULL);
    EXPECT_EQ(v.nameOf(tarvosaObject_class(e)), "java/lang/UnsupportedOperationException");
    EXPECT_EQ(ClassesVM::javaString(tarvosaClass_objectAt(e, TARVOSA_THROWABLE_DETAIL_MESSAGE)),
              std::string("Native method ") + c.name + " not implemented");
  }
}

// A reference argument that finds no room on the Java stack: the native does not run and the
// StackOverflowError is the call's exception, with the stack cut back to where the stub began.
TEST_F(NativeBindingTest, AFullJavaStackStopsTheCallBeforeTheNative) {
  ct->calleeMethod = v.findMethod(natives, "pick",
                                  "(Ljava/lang/Object;Ljava/lang/Object;Z)"
                                  "Ljava/lang/Object;");
  ASSERT_NE(ct->calleeMethod, nullptr);
  TarvosaObject a = v.string("a");
  int32_t top = ct->stackTop;
  int32_t frame = ct->frameIndex;
  // One free slot: the stub reserves it for the result, then registering a overflows.
  volatile int32_t start = ct->stackCapacity - 1;
  ct->stackTop = start;
  int callsBefore = bindingPickCalls;
  TarvosaObject e = thrownBy(ct, [&] {
    tarvosaJNIStub_bind_Natives_pick(ct, a, a, 0);
    ADD_FAILURE() << "the stub returned";
  });
  EXPECT_EQ(bindingPickCalls, callsBefore);
  EXPECT_EQ(ct->stackTop, start);
  EXPECT_EQ(ct->frameIndex, frame);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(v.nameOf(tarvosaObject_class(e)), "java/lang/StackOverflowError");
  ct->stackTop = top;
}

// ---- The binder over hand-built records -----------------------------------------------------

void adapterA(TarvosaThreadContext*, TarvosaObject) {}
void adapterB(TarvosaThreadContext*, TarvosaObject) {}
void implementationA() {}
void implementationB() {}

// The test image's classes before the start-up pass, bound from records of the test's own.
class StaticBinder : public NativeBindingTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_TRUE(bindStandInJavaThread(ct));
    natives = v.programClass("bind/Natives");
    ASSERT_NE(natives, nullptr);
  }

  static TarvosaNativeBinding byIndex(int32_t index, void* adapter, void* implementation) {
    return {TARVOSA_BINDING_METHOD, NULL, NULL, NULL, index, adapter, implementation, 0};
  }
  static TarvosaNativeClassBinding record(const TarvosaNativeBinding* entries, int32_t count) {
    return {NULL, NULL, -1, entries, count, TARVOSA_BINDING_BOOT_LOADER};
  }

  // Flags, code entry and adapter of the class's first n methods, in list order.
  std::vector<std::array<uint32_t, 3>> methodWords(TarvosaObject cls, int32_t n) {
    std::vector<std::array<uint32_t, 3>> words;
    TarvosaObject m = tarvosaClass_firstMethod(cls);
    for (int32_t i = 0; i < n && m != NULL; i++, m = tarvosaClass_nextMember(m)) {
      words.push_back({tarvosaClass_memberFlags(m),
                       tarvosaClass_wordAt(m, TARVOSA_METHOD_CODE_ENTRY),
                       tarvosaClass_wordAt(m, TARVOSA_METHOD_INVOKE_ADAPTER)});
    }
    return words;
  }
};

void* fn(void (*f)(TarvosaThreadContext*, TarvosaObject)) { return reinterpret_cast<void*>(f); }
void* fn(void (*f)()) { return reinterpret_cast<void*>(f); }

// Entries 0, 3 and 7 change those methods alone; an entry without implementation changes the
// adapter alone.
TEST_F(StaticBinder, EntriesBindTheMethodsAtTheirIndexesAndNothingElse) {
  std::vector<std::array<uint32_t, 3>> before = methodWords(natives, 8);
  ASSERT_EQ(before.size(), 8u);
  const TarvosaNativeBinding entries[] = {byIndex(0, fn(adapterA), fn(implementationA)),
                                          byIndex(3, fn(adapterB), NULL),
                                          byIndex(7, fn(adapterA), fn(implementationB))};
  TarvosaNativeClassBinding r = record(entries, 3);
  ASSERT_EQ(tarvosaNative_bindClass(ct, natives, &r), 0) << v.message();
  std::vector<std::array<uint32_t, 3>> after = methodWords(natives, 8);
  std::vector<std::array<uint32_t, 3>> expected = before;
  expected[0] = {before[0][0] | ACC_TARVOSA_CODE_ENTRY, tarvosaWord_fromFunction(implementationA),
                 tarvosaWord_fromFunction(adapterA)};
  expected[3][2] = tarvosaWord_fromFunction(adapterB);
  expected[7] = {before[7][0] | ACC_TARVOSA_CODE_ENTRY, tarvosaWord_fromFunction(implementationB),
                 tarvosaWord_fromFunction(adapterA)};
  EXPECT_EQ(after, expected);
}

// By name: the member slot receives the method; a name the class lacks is error 39.
TEST_F(StaticBinder, NamedEntriesFindTheirMethodOrFail) {
  void* slot = NULL;
  TarvosaNativeBinding entries[] = {
      {TARVOSA_BINDING_METHOD, &slot, "third", "(F)F", 0, fn(adapterA), fn(implementationA), 0}};
  TarvosaNativeClassBinding r = record(entries, 1);
  ASSERT_EQ(tarvosaNative_bindClass(ct, natives, &r), 0) << v.message();
  TarvosaObject third = v.findMethod(natives, "third", "(F)F");
  EXPECT_EQ(slot, third);
  EXPECT_EQ(tarvosaClass_wordAt(third, TARVOSA_METHOD_CODE_ENTRY),
            tarvosaWord_fromFunction(implementationA));
  entries[0].boundMemberName = "nothing";
  EXPECT_EQ(tarvosaNative_bindClass(ct, natives, &r), TARVOSA_ERROR_NO_SUCH_METHOD);
}

// The class came from class files instead of the image: binding by index refuses it with the
// message on stderr (period and newline) and in the error (without).
TEST_F(StaticBinder, AnIndexBoundClassFromElsewhereIsError27) {
  ASSERT_EQ(v.defineFromClassFiles("bind", false), 0) << v.message();
  TarvosaObject defined = v.programClass("bind/Natives");
  ASSERT_NE(defined, natives);
  const TarvosaNativeBinding entries[] = {byIndex(0, fn(adapterA), fn(implementationA))};
  TarvosaNativeClassBinding r = record(entries, 1);
  testing::internal::CaptureStderr();
  int32_t code = tarvosaNative_bindClass(ct, defined, &r);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, TARVOSA_ERROR_CLASS_REDEFINED);
  EXPECT_EQ(printed,
            "Class bind/Natives loaded by system class loader was expected in ROM, but was "
            "loaded from another source.\n");
  EXPECT_EQ(v.message(),
            "Class bind.Natives loaded by system class loader was expected in ROM, but was "
            "loaded from another source");
  EXPECT_EQ(tarvosaNative_expectClassInROM(ct, natives), 0);
}

// The boot loader's pass binds the boot records, applies the patches and makes the constant
// objects; another loader's pass skips the boot records and the objects; no image, no pass.
TEST_F(StaticBinder, EachPassTakesItsLoadersRecordsAndTables) {
  static uint32_t longTarget[2];
  static uint32_t floatTarget;
  static TarvosaObject constant;
  static const TarvosaLongPatch longs[] = {{longTarget, 1, 2}};
  static const TarvosaFloatPatch floats[] = {{&floatTarget, 0x3F800000}};
  static const TarvosaConstantObject objects[] = {{&constant, 0x1234}};
  TarvosaBuilderConfig* config = &v.vm->config;
  config->startupTables[TARVOSA_STARTUP_LONG_PATCHES] = {longs, 1};
  config->startupTables[TARVOSA_STARTUP_FLOAT_PATCHES] = {floats, 1};
  config->startupTables[TARVOSA_STARTUP_CONSTANT_OBJECTS] = {objects, 1};
  const TarvosaNativeBinding entries[] = {byIndex(0, fn(adapterA), fn(implementationA))};
  TarvosaNativeClassBinding records[] = {record(entries, 1)};
  for (int32_t i = 0; i < config->classCount; i++)
    if (strcmp(config->classNames[i], "bind/Natives") == 0) records[0].boundClassIndex = i;
  config->nativeClasses = records;
  config->nativeClassCount = 1;
  TarvosaObject first = tarvosaClass_firstMethod(natives);
  uint32_t adapterBefore = tarvosaClass_wordAt(first, TARVOSA_METHOD_INVOKE_ADAPTER);

  int32_t classCount = config->classCount;
  config->classCount = 0;
  EXPECT_EQ(tarvosaVM_initLoaderBuiltInClasses(ct, NULL), 0);
  config->classCount = classCount;
  EXPECT_EQ(longTarget[1], 0u);

  TarvosaObject loader = v.keep(v.newLoader());
  EXPECT_EQ(tarvosaVM_initLoaderBuiltInClasses(ct, loader), 0) << v.message();
  EXPECT_EQ(tarvosaClass_wordAt(first, TARVOSA_METHOD_INVOKE_ADAPTER), adapterBefore);
  EXPECT_EQ(constant, nullptr);
  EXPECT_EQ(longTarget[0], 2u);
  EXPECT_EQ(longTarget[1], 1u);
  EXPECT_EQ(floatTarget, 0x3F800000u);

  EXPECT_EQ(tarvosaVM_initLoaderBuiltInClasses(ct, NULL), 0) << v.message();
  EXPECT_EQ(tarvosaClass_wordAt(first, TARVOSA_METHOD_INVOKE_ADAPTER),
            tarvosaWord_fromFunction(adapterA));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(tarvosaGC_getField(constant, OBJECT_JAVA_CLASS), 0x1234u);
}

// Before the boot pass nothing binds at read; the pass loads a class only when its binding fills
// a variable, and every boot class read afterwards is bound as it is read.
class ReadTimeBinding : public StaticBinder {
 protected:
  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_TRUE(bindStandInJavaThread(ct));
  }

  bool loaded(const char* name) {
    TarvosaObject bytes = tarvosaUTF8_fromString(ct, NULL, name);
    return bytes != NULL && tarvosaLoader_findLoadedClass(ct, NULL, TarvosaUTF8{bytes, -1});
  }

  // Runs the boot pass over one record of bind/Natives binding method 0 (filling slot when
  // given), then reads the class; answers whether the pass had loaded it.
  bool passThenRead(void** slot) {
    TarvosaNativeBinding entries[] = {byIndex(0, fn(adapterA), fn(implementationA))};
    entries[0].boundMemberSlot = slot;
    TarvosaNativeClassBinding records[] = {record(entries, 1)};
    TarvosaBuilderConfig* config = &v.vm->config;
    for (int32_t i = 0; i < config->classCount; i++)
      if (strcmp(config->classNames[i], "bind/Natives") == 0) records[0].boundClassIndex = i;
    config->nativeClasses = records;
    config->nativeClassCount = 1;
    EXPECT_EQ(tarvosaVM_initLoaderBuiltInClasses(ct, NULL), 0) << v.message();
    bool loadedByPass = loaded("bind/Natives");
    natives = v.programClass("bind/Natives");
    EXPECT_NE(natives, nullptr);
    TarvosaObject first = natives == NULL ? NULL : tarvosaClass_firstMethod(natives);
    EXPECT_TRUE(first != NULL && tarvosaClass_wordAt(first, TARVOSA_METHOD_CODE_ENTRY) ==
                                     tarvosaWord_fromFunction(implementationA));
    if (slot != NULL) {
      EXPECT_EQ(*slot, first);
    }
    config->nativeClassCount = 0;
    return loadedByPass;
  }
};

TEST_F(ReadTimeBinding, AClassWithoutSlotsIsBoundWhenRead) { EXPECT_FALSE(passThenRead(NULL)); }

TEST_F(ReadTimeBinding, AClassWhoseBindingFillsASlotIsLoadedByThePass) {
  void* slot = NULL;
  EXPECT_TRUE(passThenRead(&slot));
}

}  // namespace
