// Pending exceptions through the JNI table: Throw, ThrowNew, the functions that look at the
// pending exception without a state change, and the helper that never replaces one.
#include <gtest/gtest.h>

#include "jni/jni_fixture.h"

namespace {

using JniExceptions = JniTest;

// The pending object is read straight from the thread context and turned back into a handle, so
// the checks compare identity and not just class. Throw(NULL) is tried with nothing pending and
// again with first pending: it returns JNI_ERR both times and must not clear or replace what is
// there.
TEST_F(JniExceptions, ThrowReplacesThePendingExceptionButNullChangesNothing) {
  jthrowable first = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  jthrowable second = static_cast<jthrowable>(newObject("java/lang/ArithmeticException"));
  EXPECT_EQ(env->Throw(NULL), JNI_ERR);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(env->Throw(first), JNI_OK);
  EXPECT_EQ(env->Throw(NULL), JNI_ERR);
  EXPECT_EQ(tarvosaJNI_handle(tarvosaException_getPending(ct)), first);
  EXPECT_EQ(env->Throw(second), JNI_OK);
  EXPECT_EQ(tarvosaJNI_handle(tarvosaException_getPending(ct)), second);
}

TEST_F(JniExceptions, ThrowNewConstructsThroughTheStringConstructorOrLeavesWhyNot) {
  // Each row holds the arguments for ThrowNew, its return value and the exception pending
  // afterwards. JNI_ERR does not mean that nothing is pending: each failing row names the
  // exception that tells why construction failed. A NULL pendingMessage skips the message check,
  // while "<null>" is compared as text.
  const struct {
    const char* cls;
    const char* message;
    jint result;
    const char* pendingClass;
    const char* pendingMessage;
  } cases[] = {
      {"jni/Thrown", "boom", JNI_OK, "jni/Thrown", "boom"},
      {"jni/Thrown", NULL, JNI_OK, "jni/Thrown", "<null>"},
      {"jni/Thrown$NoStringConstructor", "boom", JNI_ERR, "java/lang/NoSuchMethodError",
       "jni.Thrown$NoStringConstructor.<init>(Ljava/lang/String;)V"},
      {"jni/Thrown$FailingConstructor", "thrown by the constructor", JNI_ERR,
       "java/lang/IllegalArgumentException", "thrown by the constructor"},
      {"jni/Thrown$Abstract", "boom", JNI_ERR, "java/lang/InstantiationException", NULL},
      {NULL, "boom", JNI_ERR, "java/lang/NullPointerException", "<null>"},
  };
  for (const auto& c : cases) {
    // The NULL row skips findClass, so the null class reference reaches ThrowNew itself.
    jclass cls = c.cls == NULL ? NULL : findClass(c.cls);
    EXPECT_EQ(env->ThrowNew(cls, c.message), c.result) << c.pendingClass;
    EXPECT_EQ(pendingClassName(), c.pendingClass);
    if (c.pendingMessage != NULL) {
      EXPECT_EQ(pendingMessage(), c.pendingMessage);
    }
    // A leftover exception would make the next row's ThrowNew return JNI_ERR and keep the old one.
    clearPending();
  }
}

TEST_F(JniExceptions, ThrowNewWithAnExceptionPendingKeepsIt) {
  jthrowable first = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  // The class is looked up before the throw, so the lookup runs with nothing pending.
  jclass thrown = findClass("jni/Thrown");
  env->Throw(first);
  // The same class with a message succeeds when nothing is pending, so JNI_ERR here can only come
  // from the exception already there.
  EXPECT_EQ(env->ThrowNew(thrown, "later"), JNI_ERR);
  EXPECT_EQ(tarvosaJNI_handle(tarvosaException_getPending(ct)), first);
}

TEST_F(JniExceptions, TheHelperNeverReplacesAPendingException) {
  jthrowable first = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  TarvosaObject npe = tarvosaVM_slotObject(vm, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  // With nothing pending the helper does raise its exception; this half shows that it is not
  // simply a no-op.
  inVM([&] { tarvosaJNI_throwIfNonePending(ct, npe, v.string("first")); });
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  EXPECT_EQ(pendingMessage(), "first");
  // Throw does replace, so the NullPointerException from the helper gives way to first. The next
  // helper call asks for a NullPointerException again, and a wrong replacement would show as a
  // different handle.
  env->Throw(first);
  inVM([&] { tarvosaJNI_throwIfNonePending(ct, npe, NULL); });
  EXPECT_EQ(tarvosaJNI_handle(tarvosaException_getPending(ct)), first);
}

TEST_F(JniExceptions, LookingAtNothingPendingChangesNoState) {
  ct->state = TARVOSA_STATE_RELEASED;  // leaving native state here would wait for a CPU
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(env->ExceptionOccurred(), nullptr);
  env->ExceptionDescribe();
  EXPECT_EQ(ct->state, TARVOSA_STATE_RELEASED);
  ct->state = TARVOSA_STATE_NATIVE;
}

TEST_F(JniExceptions, ExceptionCheckReadsThePendingExceptionWithoutAStateChange) {
  env->Throw(static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException")));
  // The state changes only after Throw has run, because only the check is meant to work without
  // entering the VM.
  ct->state = TARVOSA_STATE_RELEASED;
  EXPECT_EQ(env->ExceptionCheck(), JNI_TRUE);
  EXPECT_EQ(ct->state, TARVOSA_STATE_RELEASED);
  ct->state = TARVOSA_STATE_NATIVE;
}

TEST_F(JniExceptions, ExceptionOccurredTwiceIsOneLocalSlotCountedTwiceAndStaysPending) {
  env->NewLocalRef(newObject("java/lang/Object"));  // the slot below the search bound
  jthrowable error = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  env->Throw(error);
  // This is the index where the first ExceptionOccurred registers its result. The second call
  // finds that entry and raises its count, so after two calls the stack has grown by one word, not
  // two, and the word at slot holds 2.
  int32_t slot = ct->stackTop;
  EXPECT_EQ(env->ExceptionOccurred(), error);
  EXPECT_EQ(env->ExceptionOccurred(), error);
  EXPECT_EQ(ct->stackTop, slot + 1);
  EXPECT_EQ(ct->stackBase[slot], 2u);
  // Fetching the exception does not consume it; only the ExceptionClear below ends the pending
  // state, after which ExceptionOccurred returns null.
  EXPECT_EQ(env->ExceptionCheck(), JNI_TRUE);
  env->ExceptionClear();
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  EXPECT_EQ(env->ExceptionOccurred(), nullptr);
}

TEST_F(JniExceptions, ExceptionDescribePrintsTheExceptionAndLeavesItPending) {
  jthrowable error = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  env->Throw(error);
  ::testing::internal::CaptureStderr();
  env->ExceptionDescribe();
  std::string printed = ::testing::internal::GetCapturedStderr();
  // Only the simple class name is searched for, so the layout of the printed text may change
  // without breaking the test.
  EXPECT_NE(printed.find("IllegalArgumentException"), std::string::npos) << printed;
  EXPECT_EQ(env->ExceptionCheck(), JNI_TRUE);
}

}  // namespace
