// Object's natives (class, clone, wait and notify on one thread) and Thread's natives that need
// no second thread.
#include "natives/natives_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/utf8.h"

extern "C" {
TarvosaObject Tar_java_lang_Object_getClass(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Object_clone(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Object_notify(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Object_notifyAll(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Object_wait(TarvosaThreadContext*, TarvosaObject, int64_t, int32_t);
TarvosaObject Tar_java_lang_Thread_currentThread(TarvosaThreadContext*);
int32_t Tar_java_lang_Thread_nativeHoldsLock(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_Thread_interrupted0(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_Thread_countStackFrames0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Thread_nativeFillInStackTraceFor(TarvosaThreadContext*, TarvosaObject,
                                                             TarvosaObject);
}

namespace {

// Words of the stand-in Thread object up to throwOnStop (17).
constexpr int32_t kThreadWords = 18;

class ObjectThreadNatives : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    // A Thread object with every word the natives read.
    ct->javaThread = tarvosaAlloc_allocRootObject(
        ct, (1u << 3) | (1u << 6) | (1u << 7) | (1u << TARVOSA_THREAD_ALLOC_HANDLER) | (1u << 17),
        kThreadWords);
    ASSERT_NE(ct->javaThread, nullptr);
  }
  // A prog/Cloned with a distinct value in every primitive word and a string in every
  // reference field.
  TarvosaObject newCloned() {
    // Linked, as the class of any object is.
    TarvosaObject cls = v.programClass("prog/Cloned");
    if (cls == NULL || tarvosaLoader_linkIfNeeded(ct, cls) != 0) return NULL;
    TarvosaObject obj = v.keep(tarvosaInterpreter_allocJavaObject(ct, cls));
    if (obj == NULL) return NULL;
    int32_t words = tarvosaClass_instanceWords(tarvosaObject_class(obj));
    for (int32_t w = 3; w < words; w++) {
      if (tarvosaGC_isRefField(ct->heap, obj, w)) tarvosaGC_setRefField(ct, obj, w, v.string("r"));
      else tarvosaGC_setField(obj, w, static_cast<TarvosaWord>(w * 3 + 1));
    }
    return obj;
  }
};

TEST_F(ObjectThreadNatives, WaitAndNotifyWithoutTheMonitorThrow) {
  TarvosaObject lock = v.string("lock");
  expectThrows([&] { Tar_java_lang_Object_notify(ct, lock); },
               TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "<none>");
  expectThrows([&] { Tar_java_lang_Object_notifyAll(ct, lock); },
               TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "<none>");
  expectThrows([&] { Tar_java_lang_Object_wait(ct, lock, 1, 0); },
               TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "<none>");
  // Held, notify has no one to wake.
  ASSERT_EQ(tarvosaMonitor_enter(ct, lock), 0);
  EXPECT_EQ(thrownBy(ct, [&] { Tar_java_lang_Object_notify(ct, lock); }), nullptr);
  EXPECT_EQ(thrownBy(ct, [&] { Tar_java_lang_Object_notifyAll(ct, lock); }), nullptr);
  EXPECT_EQ(Tar_java_lang_Thread_nativeHoldsLock(ct, lock), 1);
  tarvosaMonitor_exit(ct, lock);
  EXPECT_EQ(Tar_java_lang_Thread_nativeHoldsLock(ct, lock), 0);
}

TEST_F(ObjectThreadNatives, WaitRejectsBadTimesBeforeTheMonitor) {
  TarvosaObject lock = v.string("lock");
  const struct {
    int64_t millis;
    int32_t nanos;
    const char* message;
  } cases[] = {
      {-1, 0, "millis: -1 nanos: 0\n"},
      {0, 1000000, "millis: 0 nanos: 1000000\n"},
      {0, -1, "millis: 0 nanos: -1\n"},
      {INT64_MIN, 0, "millis: -2147483648 nanos: 0\n"},
  };
  for (const auto& c : cases)
    expectThrows([&] { Tar_java_lang_Object_wait(ct, lock, c.millis, c.nanos); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, c.message);
}

TEST_F(ObjectThreadNatives, CloneCopiesFieldsIntoANewObject) {
  TarvosaObject original = newCloned();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(Tar_java_lang_Object_getClass(ct, original), v.programClass("prog/Cloned"));
  TarvosaObject copy = v.keep(Tar_java_lang_Object_clone(ct, original));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(tarvosaObject_class(copy), tarvosaObject_class(original));
  int32_t words = tarvosaClass_instanceWords(tarvosaObject_class(original));
  for (int32_t w = 3; w < words; w++)
    EXPECT_EQ(tarvosaGC_getField(copy, w), tarvosaGC_getField(original, w)) << "word " << w;
  // A String is not Cloneable. (Without CloneNotSupportedException in the image the error
  // of its lookup names it.)
  TarvosaObject thrown = thrownBy(ct, [&] { Tar_java_lang_Object_clone(ct, v.string("s")); });
  ASSERT_NE(thrown, nullptr);
  TarvosaObject text = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  std::string named =
      ClassesVM::javaString(tarvosaString_format(ct, "%C", tarvosaObject_class(thrown))) +
      (text == NULL ? "" : ClassesVM::javaString(text));
  EXPECT_NE(named.find("CloneNotSupportedException"), std::string::npos) << named;
}

// A scoped reference in an object's field must not be copied into a heap clone.
TEST_F(ObjectThreadNatives, CloneFollowsTheAssignmentRule) {
  makeScopedArea();
  TarvosaObject scopedString = v.string("scoped");
  placeInScope(scopedString);
  // An object of the scope holding a scoped reference, cloned into the heap.
  TarvosaObject original = newCloned();
  placeInScope(original);
  int32_t words = tarvosaClass_instanceWords(tarvosaObject_class(original));
  for (int32_t w = 3; w < words; w++)
    if (tarvosaGC_isRefField(ct->heap, original, w))
      tarvosaGC_setRefField(ct, original, w, scopedString);
  // (The image lacks IllegalAssignmentError: whatever stands in for it must be thrown.)
  EXPECT_NE(thrownBy(ct, [&] { Tar_java_lang_Object_clone(ct, original); }), nullptr);
  // A String[] of the scope holding it, cloned into the heap.
  TarvosaObject array = v.keep(tarvosaInterpreter_newArray(
      ct, 2, tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_STRING))));
  placeInScope(array);
  tarvosaArray_setRef(ct, array, 1, scopedString);
  EXPECT_NE(thrownBy(ct, [&] { Tar_java_lang_Object_clone(ct, array); }), nullptr);
  // Heap references clone freely.
  tarvosaArray_setRef(ct, array, 1, v.string("heap"));
  TarvosaObject copy = Tar_java_lang_Object_clone(ct, array);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tarvosaArray_getRef(copy, 1), tarvosaArray_getRef(array, 1));
  EXPECT_EQ(tarvosaArray_length(copy), 2);
}

TEST_F(ObjectThreadNatives, CurrentThreadAndItsInterruptStatus) {
  TarvosaObject self = Tar_java_lang_Thread_currentThread(ct);
  EXPECT_EQ(self, ct->javaThread);
  EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 1), 0);
  TarvosaObject interrupt = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED);
  TarvosaObject async = v.keep(
      tarvosaException_newException(ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ERROR), NULL));
  // A plain interrupt is consumed by Thread.interrupted; of an asynchronous exception only its
  // wake-up is taken, the exception stays pending.
  if (interrupt != NULL) {
    ct->asyncException = interrupt;
    EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 0), 1);
    EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 1), 1);
    EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 0), 0);
  }
  ct->asyncException = async;
  EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 0), 1);
  EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 1), 1);
  EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, self, 0), 0);
  EXPECT_EQ(ct->asyncException, async);
  ct->asyncException = NULL;
  ct->asyncWakeTaken = 0;
  // A Thread object that never started has no status and no frames.
  TarvosaObject stranger = v.keep(tarvosaAlloc_allocObject(ct, 0, kThreadWords));
  EXPECT_EQ(Tar_java_lang_Thread_interrupted0(ct, stranger, 1), 0);
  EXPECT_EQ(Tar_java_lang_Thread_countStackFrames0(ct, stranger), 0);
  EXPECT_EQ(Tar_java_lang_Thread_nativeFillInStackTraceFor(ct, stranger, async), nullptr);
  expectThrows([&] { Tar_java_lang_Thread_nativeFillInStackTraceFor(ct, NULL, async); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "fillInStackTraceFor: javaThread");
  expectThrows([&] { Tar_java_lang_Thread_nativeFillInStackTraceFor(ct, self, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "fillInStackTraceFor: throwable");
}

}  // namespace
