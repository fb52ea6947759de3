// Static binding end to end: the builder bound bind/Natives to the test library's Java_
// functions (binding_natives.c), registerNatives to the VM's no-op and every other native to
// the "not implemented" native; the start-up pass binds them and Java code calls them through
// the generated wrappers and stubs.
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
extern "C" __attribute__((weak)) void tarvosaInvoke_adapter_0_V(TarvosaThreadContext* ct,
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
  std::string thrownBy(const char* name) {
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
  EXPECT_EQ(thrownBy("callFail"), "java/lang/IllegalStateException: uncaught");
}

TEST_F(NativeBindingTest, ANativeWithoutProviderThrowsUnsupportedOperationException) {
  EXPECT_EQ(thrownBy("callMissing"),
            "java/lang/UnsupportedOperationException: Native method Java_bind_Natives_missing "
            "not implemented");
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
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    tarvosaJNIStub_bind_Natives_pick(ct, a, a, 0);
    ADD_FAILURE() << "the stub returned";
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  EXPECT_EQ(bindingPickCalls, callsBefore);
  EXPECT_EQ(ct->stackTop, start);
  EXPECT_EQ(ct->frameIndex, frame);
  TarvosaObject e = tarvosaException_getPending(ct);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(v.nameOf(tarvosaObject_class(e)), "java/lang/StackOverflowError");
  tarvosaException_setPending(ct, NULL);
  ct->stackTop = top;
}

}  // namespace
