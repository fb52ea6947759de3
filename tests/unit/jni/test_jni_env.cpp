// The JNI function tables and the frame of a JNI function: the table layout, method IDs, the
// checked-mode tests and the fatal reports.
#include <gtest/gtest.h>

#include "jni/jni_fixture.h"

namespace {

// Runs the same checks on the plain and the checked table. Asking twice must give the same
// pointer, and viewing the table as an array of pointers shows slots 0 to 3 empty and slots 4 to
// 232 filled. A function left out when a table is built shows up as a null slot with its index.
TEST(JniTables, EachTableIsBuiltOnceWithItsReservedSlotsEmptyAndEveryFunctionSlotSet) {
  for (auto get : {&tarvosaJNI_getFunctions, &tarvosaJNI_getCheckedFunctions}) {
    const JNINativeInterface_* table = get();
    EXPECT_EQ(table, get());
    void* const* slots = reinterpret_cast<void* const*>(table);
    for (int slot = 0; slot < 4; slot++) EXPECT_EQ(slots[slot], nullptr) << slot;
    for (int slot = 4; slot < 233; slot++) EXPECT_NE(slots[slot], nullptr) << slot;
  }
  EXPECT_NE(tarvosaJNI_getFunctions(), tarvosaJNI_getCheckedFunctions());
}

using JniFrame = JniTest;

TEST_F(JniFrame, GetVersionAnswersJavaSE8WithoutAStateChange) {
  ct->state = TARVOSA_STATE_RELEASED;  // leaving native state here would wait for a CPU
  // JNI packs the major version into the upper 16 bits and the minor into the lower, so 0x10008 is
  // 1.8.
  EXPECT_EQ(env->GetVersion(), 0x10008);
  EXPECT_EQ(ct->state, TARVOSA_STATE_RELEASED);
  ct->state = TARVOSA_STATE_NATIVE;
}

TEST_F(JniFrame, AFunctionRunsInVMStateAndReturnsInNativeState) {
  jobject object = newObject("java/lang/Object");
  int32_t top = ct->stackTop;
  // The new reference has the same handle value as the old one, yet it takes a stack slot of its
  // own, which the stackTop check below sees.
  EXPECT_EQ(env->NewLocalRef(object), object);
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  EXPECT_EQ(ct->stackTop, top + 1);
}

TEST_F(JniFrame, MethodIDsAreTheCurrentWrapperAndMapBack) {
  TarvosaObject method = v.findMethod(v.programClass("jni/Natives"), "run", "()V");
  jmethodID id = tarvosaJNI_methodToID(method);
  EXPECT_EQ(reinterpret_cast<TarvosaObject>(id), tarvosaClass_methodWrapper(method));
  EXPECT_EQ(tarvosaJNI_methodFromID(id), method);
  EXPECT_EQ(tarvosaJNI_methodToID(NULL), nullptr);
  EXPECT_EQ(tarvosaJNI_methodFromID(NULL), nullptr);
  // A redefinition names a newer wrapper as current: the ID follows it.
  TarvosaObject newer = inVM([&] {
    // The new wrapper points to the method and names itself as current, the form a wrapper needs
    // once an older one refers to it.
    TarvosaObject w = tarvosaAlloc_allocObject(ct, TARVOSA_WRAPPER_REF_MASK, TARVOSA_WRAPPER_WORDS);
    tarvosaGC_setRefField(ct, w, TARVOSA_WRAPPER_METHOD, method);
    tarvosaGC_setRefField(ct, w, TARVOSA_WRAPPER_SELF, w);
    return v.keep(w);
  });
  // Redirecting the self field of the method's own wrapper is enough to change the ID, because
  // methodToID goes through that field.
  tarvosaGC_setRefField(ct, tarvosaClass_methodWrapper(method), TARVOSA_WRAPPER_SELF, newer);
  EXPECT_EQ(reinterpret_cast<TarvosaObject>(tarvosaJNI_methodToID(method)), newer);
}

using JniFrameDeathTest = JniTest;

TEST_F(JniFrameDeathTest, CheckedModeStopsAForeignThreadBeforeAnyStateChange) {
  jobject object = newObject("java/lang/Object");
  setChecked(true);
  ct->osThread.threadId = pthread_t{};  // the env is no longer the caller's
  // Only the child process exits. The altered thread ID also stays in this process, where the
  // plain call below runs with it.
  EXPECT_EXIT(env->NewLocalRef(object), ::testing::ExitedWithCode(1),
              "FATAL ERROR in native method: Using JNIEnv in non-Java thread\n");
  setChecked(false);
  EXPECT_EQ(env->NewLocalRef(object), object);  // plain mode proceeds on the record it was given
}

TEST_F(JniFrameDeathTest, CheckedModeStopsACallWithAnExceptionPending) {
  jobject object = newObject("java/lang/Object");
  jthrowable error = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  setChecked(true);
  ASSERT_EQ(env->Throw(error), JNI_OK);
  EXPECT_EXIT(env->NewLocalRef(object), ::testing::ExitedWithCode(1),
              "FATAL ERROR in native method: JNI call made with exception pending.\n");
  // The functions that clean up may run with it.
  EXPECT_EQ(env->ExceptionCheck(), JNI_TRUE);
  EXPECT_TRUE(env->IsSameObject(env->ExceptionOccurred(), error));
  env->DeleteLocalRef(object);
  env->DeleteGlobalRef(object);
  EXPECT_EQ(env->PushLocalFrame(4), JNI_OK);
  EXPECT_EQ(env->PopLocalFrame(NULL), nullptr);
  env->ExceptionClear();
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  // The call that was fatal above now succeeds, still in checked mode, because the exception has
  // been cleared.
  EXPECT_EQ(env->NewLocalRef(object), object);
}

TEST_F(JniFrameDeathTest, FatalErrorReportsTheMessageAndTheJavaStackAndExitsWithStatus1) {
  // The group (.|\n)* allows any lines between the message and the stack entry for the fixture's
  // native frame.
  EXPECT_EXIT(env->FatalError("no way on"), ::testing::ExitedWithCode(1),
              "FATAL ERROR in native method: no way on\n(.|\n)*jni.Natives.run");
}

}  // namespace
