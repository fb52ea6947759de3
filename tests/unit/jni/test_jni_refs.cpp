// Local, global and weak global references through the JNI table: registration counts, the
// search bound above the native frame, local frames, the global table's growth and deletion,
// and weak references whose referent is cleared.
#include <gtest/gtest.h>

#include <vector>

#include "jni/jni_fixture.h"

namespace {

// Calls the JNI reference functions from inside a native frame and checks their effect directly in
// the thread's Java stack and the VM's global table. A local reference takes a stack slot whose
// value word counts registrations and whose map entry names the object, so the helpers read both
// by slot index. The search for an existing registration stops short of the slots just above the
// native frame, which is why several tests first use up that slot. Global and weak references
// share one table, read back as handles in table order. Weak tests clear the referent by hand
// instead of waiting for a collection.
class JniRefs : public JniTest {
 protected:
  // Slot value (registration count) and map entry of a Java stack slot.
  int32_t countAt(int32_t slot) { return static_cast<int32_t>(ct->stackBase[slot]); }
  // Converts the map entry to a handle so that it compares equal to the jobject the test got from
  // newObject. An empty slot has map entry 0, and the tests compare that raw value instead.
  jobject objectAt(int32_t slot) { return tarvosaJNI_handle(tarvosaGC_toBlock(ct->refMap[slot])); }

  // The slot just above the native frame lies below the search bound: fill it first.
  void fillSlotBelowBound() {
    // Holds only while nothing has been registered since the native was entered. A fatal failure
    // here returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    ASSERT_EQ(ct->stackTop, frameBase + TARVOSA_NATIVE_FRAME_SLOTS);
    ASSERT_NE(env->NewLocalRef(newObject("java/lang/Object")), nullptr);
  }

  // The registered entries of the global table, in order.
  std::vector<jobject> globals() {
    std::vector<jobject> entries;
    // Bounded by the count, not the array length: the table has spare entries behind the
    // registered ones.
    for (int32_t i = 0; i < vm->globalRefCount; i++)
      entries.push_back(tarvosaJNI_handle(tarvosaArray_getRef(vm->globalRefs, i)));
    return entries;
  }

  // Clears the referent of a weak reference as the collector does once nothing holds it.
  void clearReferent(jweak weak) {
    // Only the referent field is zeroed. The weak reference object stays registered in the global
    // table until it is deleted.
    tarvosaGC_setField(tarvosaJNI_object(weak), TARVOSA_REFERENCE_REFERENT, 0);
  }
};

// ---- Local references ---------------------------------------------------------------------

TEST_F(JniRefs, TheFirstSlotAboveANonSynchronizedNativeFrameIsBelowTheSearch) {
  jobject a = newObject("java/lang/Object");
  // newObject leaves its object unregistered, so this is the slot the next NewLocalRef will take.
  int32_t first = ct->stackTop;
  EXPECT_EQ(env->NewLocalRef(a), a);
  EXPECT_EQ(env->NewLocalRef(a), a);  // not found: a second slot
  EXPECT_EQ(ct->stackTop, first + 2);
  EXPECT_EQ(countAt(first), 1);
  EXPECT_EQ(countAt(first + 1), 1);
  env->DeleteLocalRef(a);
  // The first delete finds the slot at first + 1 and drops it. This one finds nothing above the
  // bound and changes nothing, although the slot at first still holds the object.
  env->DeleteLocalRef(a);  // the lower slot stays until the native returns
  EXPECT_EQ(ct->stackTop, first + 1);
  EXPECT_EQ(objectAt(first), a);
}

TEST_F(JniRefs, ASynchronizedNativeHidesTwoSlotsAboveItsFrame) {
  ASSERT_NO_FATAL_FAILURE(enterNativeMethod("runSynchronized", "()V"));
  jobject a = newObject("java/lang/Object");
  int32_t first = ct->stackTop;
  // The first two calls fill first and first + 1, where the search does not look. The third takes
  // first + 2, and the fourth finds that slot and raises its count to 2, so four calls use three
  // slots.
  for (int i = 0; i < 4; i++) env->NewLocalRef(a);
  EXPECT_EQ(ct->stackTop, first + 3);
  EXPECT_EQ(countAt(first + 1), 1);
  EXPECT_EQ(countAt(first + 2), 2);
}

TEST_F(JniRefs, TheSameObjectTwiceCountsInOneSlotAndNeedsTwoDeletes) {
  ASSERT_NO_FATAL_FAILURE(fillSlotBelowBound());
  jobject a = newObject("java/lang/Object");
  int32_t slot = ct->stackTop;
  EXPECT_EQ(env->NewLocalRef(a), a);
  EXPECT_EQ(env->NewLocalRef(a), a);
  EXPECT_EQ(ct->stackTop, slot + 1);
  EXPECT_EQ(countAt(slot), 2);
  // Lowers the count from 2 to 1 and keeps the slot. The slot is given up, and its map entry
  // cleared, when the count reaches zero.
  env->DeleteLocalRef(a);
  EXPECT_EQ(ct->stackTop, slot + 1);
  EXPECT_EQ(countAt(slot), 1);
  env->DeleteLocalRef(a);
  EXPECT_EQ(ct->stackTop, slot);
  EXPECT_EQ(ct->refMap[slot], 0u);
}

TEST_F(JniRefs, DeletingFromTheMiddleMovesTheTopSlotIntoTheHole) {
  ASSERT_NO_FATAL_FAILURE(fillSlotBelowBound());
  jobject a = newObject("java/lang/Object"), b = newObject("java/lang/Object"),
          c = newObject("java/lang/Object");
  int32_t slot = ct->stackTop;
  env->NewLocalRef(a);
  env->NewLocalRef(b);
  env->NewLocalRef(c);
  env->NewLocalRef(c);
  // Before this the slots hold a (1), b (1), c (2). Removing a moves c down together with its
  // count, leaving c (2), b (1). A move that lost the count would let c go after one delete
  // instead of two.
  env->DeleteLocalRef(a);
  EXPECT_EQ(ct->stackTop, slot + 2);
  EXPECT_EQ(objectAt(slot), c);
  EXPECT_EQ(countAt(slot), 2);
  EXPECT_EQ(objectAt(slot + 1), b);
  // The vacated top slot must lose its map entry, or it would still name c above the stack top.
  EXPECT_EQ(ct->refMap[slot + 2], 0u);
  env->DeleteLocalRef(newObject("java/lang/Object"));  // not registered: nothing changes
  EXPECT_EQ(ct->stackTop, slot + 2);
}

TEST_F(JniRefs, AFullCountTakesANewSlot) {
  ASSERT_NO_FATAL_FAILURE(fillSlotBelowBound());
  jobject a = newObject("java/lang/Object");
  int32_t slot = ct->stackTop;
  env->NewLocalRef(a);
  // Sets the count to the largest int32_t, where one more registration would overflow. The next
  // call leaves this slot alone and starts another with count 1.
  ct->stackBase[slot] = 0x7fffffff;
  env->NewLocalRef(a);
  EXPECT_EQ(ct->stackTop, slot + 2);
  EXPECT_EQ(countAt(slot + 1), 1);
}

TEST_F(JniRefs, NoRoomForALocalReferenceReplacesThePendingExceptionByStackOverflowError) {
  jobject a = newObject("java/lang/Object"), b = newObject("java/lang/Object");
  ASSERT_EQ(env->Throw(static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"))),
            JNI_OK);
  // Leaves room for exactly one more slot: a still fits, even with an exception pending, and b
  // does not.
  ct->stackCapacity = ct->stackTop + 1;
  EXPECT_EQ(env->NewLocalRef(a), a);
  EXPECT_EQ(env->NewLocalRef(b), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/StackOverflowError");
  EXPECT_EQ(pendingMessage(), "<null>");
}

TEST_F(JniRefs, PopLocalFrameCarriesItsResultIntoTheEnclosingFrame) {
  ASSERT_NO_FATAL_FAILURE(fillSlotBelowBound());
  jobject outer = newObject("java/lang/Object"), inner = newObject("java/lang/Object");
  env->NewLocalRef(outer);
  // PushLocalFrame puts its marker in this slot, so marker - 1 is the slot of outer in the
  // enclosing frame.
  int32_t marker = ct->stackTop;
  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  EXPECT_EQ(ct->stackTop, marker + 1);
  env->NewLocalRef(inner);
  env->NewLocalRef(outer);  // the marker ends the search: a slot of its own
  EXPECT_EQ(ct->stackTop, marker + 3);
  // Drops the marker and the two slots above it, then registers outer again. The enclosing frame
  // already has outer at marker - 1, so its count goes from 1 to 2 and no slot is added.
  EXPECT_EQ(env->PopLocalFrame(outer), outer);
  EXPECT_EQ(ct->stackTop, marker);  // counted in the enclosing frame's slot
  EXPECT_EQ(countAt(marker - 1), 2);
  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  env->NewLocalRef(inner);
  // Here the enclosing frame has no slot for inner, so the result takes a new one, at the index
  // the marker had.
  EXPECT_EQ(env->PopLocalFrame(inner), inner);
  EXPECT_EQ(ct->stackTop, marker + 1);
  EXPECT_EQ(objectAt(marker), inner);
  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  EXPECT_EQ(env->PopLocalFrame(NULL), nullptr);
  EXPECT_EQ(ct->stackTop, marker + 1);
  // The frames reached up to marker + 2. Popping must clear the map entries as well as lower the
  // stack top.
  for (int32_t i = ct->stackTop; i < marker + 4; i++) EXPECT_EQ(ct->refMap[i], 0u) << i;
}

TEST_F(JniRefs, PopLocalFrameWithoutAPushStopsAboveTheNativeFrame) {
  env->NewLocalRef(newObject("java/lang/Object"));
  // With no marker to find, the pop ends at the native frame. It discards the local reference but
  // leaves the frame itself in place.
  EXPECT_EQ(env->PopLocalFrame(NULL), nullptr);
  EXPECT_EQ(ct->stackTop, frameBase + TARVOSA_NATIVE_FRAME_SLOTS);
  EXPECT_EQ(ct->frameIndex, frameBase);
}

TEST_F(JniRefs, FrameAndCapacityRequestsFitOnlyBelowTheStackCapacity) {
  struct Case {
    int32_t room;  // capacity minus stackTop
    jint asked;
    // EnsureLocalCapacity succeeds while asked is below room: with room 10, 9 fits and 10 does
    // not. PushLocalFrame also needs a slot for its marker, so 8 fits and 9 does not, and with
    // room 1 even a request for 0 fails. A negative request is accepted by both.
    jint pushFrame, ensure;
  } cases[] = {
      {10, 8, JNI_OK, JNI_OK},  {10, 9, JNI_ERR, JNI_OK}, {10, 10, JNI_ERR, JNI_ERR},
      {10, -5, JNI_OK, JNI_OK}, {1, 0, JNI_ERR, JNI_OK},
  };
  for (const Case& c : cases) {
    int32_t top = ct->stackTop;
    ct->stackCapacity = top + c.room;
    EXPECT_EQ(env->EnsureLocalCapacity(c.asked), c.ensure) << c.room << " " << c.asked;
    EXPECT_EQ(ct->stackTop, top);
    EXPECT_EQ(pendingClassName(), c.ensure == JNI_OK ? "" : "java/lang/OutOfMemoryError");
    clearPending();
    EXPECT_EQ(env->PushLocalFrame(c.asked), c.pushFrame) << c.room << " " << c.asked;
    EXPECT_EQ(ct->stackTop, top + (c.pushFrame == JNI_OK ? 1 : 0));
    EXPECT_EQ(pendingClassName(), c.pushFrame == JNI_OK ? "" : "java/lang/OutOfMemoryError");
    // Brings the stack top back so that the next case starts from the same place.
    if (c.pushFrame == JNI_OK) env->PopLocalFrame(NULL);
    clearPending();
  }
}

// ---- Global references --------------------------------------------------------------------

TEST_F(JniRefs, The1025thGlobalReferenceDoublesTheTableKeepingTheOrder) {
  jobject objects[7];
  for (jobject& o : objects) o = newObject("java/lang/Object");
  // Fills the table exactly. The cycle of seven objects lets the later check notice entries that
  // were swapped or lost, and repeated objects still get an entry per call.
  for (int32_t i = 0; i < 1024; i++) ASSERT_EQ(env->NewGlobalRef(objects[i % 7]), objects[i % 7]);
  TarvosaObject first = vm->globalRefs;
  EXPECT_EQ(tarvosaArray_length(first), 1024);
  EXPECT_EQ(env->NewGlobalRef(objects[1024 % 7]), objects[1024 % 7]);
  EXPECT_EQ(tarvosaArray_length(vm->globalRefs), 2048);
  EXPECT_EQ(vm->globalRefCount, 1025);
  std::vector<jobject> entries = globals();
  for (int32_t i = 0; i < 1025; i++) ASSERT_EQ(entries[i], objects[i % 7]) << i;
  // Growing replaces the array, so the root node must follow to the new one; otherwise the
  // collector would not see the table in use.
  EXPECT_EQ(tarvosaGC_rootNodeObject(vm->globalRefsRoot), vm->globalRefs);
}

TEST_F(JniRefs, DeleteGlobalRefRemovesTheHighestEntryAndMovesTheLastIntoIts) {
  jobject a = newObject("java/lang/Object"), b = newObject("java/lang/Object"),
          c = newObject("java/lang/Object"), d = newObject("java/lang/Object");
  for (jobject o : {a, a, b, c, d}) env->NewGlobalRef(o);
  // The later of the two entries for a goes, and d moves from the end into index 1.
  env->DeleteGlobalRef(a);  // index 1, not 0
  EXPECT_EQ(globals(), (std::vector<jobject>{a, d, b, c}));
  env->DeleteGlobalRef(d);
  EXPECT_EQ(globals(), (std::vector<jobject>{a, c, b}));
  // The entry behind the last one is nulled, so the table does not keep a deleted object
  // reachable.
  EXPECT_EQ(tarvosaArray_getRef(vm->globalRefs, 3), nullptr);
  jobject local = env->NewLocalRef(newObject("java/lang/Object"));
  // Neither null nor an object with just a local registration is in the table, so both deletes do
  // nothing.
  for (jobject unregistered : {jobject{}, local}) env->DeleteGlobalRef(unregistered);
  EXPECT_EQ(globals(), (std::vector<jobject>{a, c, b}));
}

TEST_F(JniRefs, RefTypesOfNullLocalGlobalWeakAndUnregisteredObjects) {
  ASSERT_NO_FATAL_FAILURE(fillSlotBelowBound());
  jobject global = env->NewGlobalRef(newObject("java/lang/Object"));
  jobject local = env->NewLocalRef(newObject("java/lang/Object"));
  jweak weak = env->NewWeakGlobalRef(local);
  ASSERT_NE(weak, nullptr);
  EXPECT_EQ(env->GetObjectRefType(NULL), JNIInvalidRefType);
  EXPECT_EQ(env->GetObjectRefType(global), JNIGlobalRefType);
  EXPECT_EQ(env->GetObjectRefType(local), JNILocalRefType);
  EXPECT_EQ(env->GetObjectRefType(weak), JNIWeakGlobalRefType);
  EXPECT_EQ(env->GetObjectRefType(newObject("java/lang/Object")), JNIInvalidRefType);
  clearReferent(weak);
  // The type belongs to the weak reference itself, so it survives the loss of the referent.
  EXPECT_EQ(env->GetObjectRefType(weak), JNIWeakGlobalRefType);
}

// ---- Weak global references ---------------------------------------------------------------

TEST_F(JniRefs, AWeakReferenceResolvesToItsReferentUntilTheReferentIsCleared) {
  jobject object = newObject("java/lang/Object");
  jweak weak = env->NewWeakGlobalRef(object);
  ASSERT_NE(weak, nullptr);
  EXPECT_NE(weak, object);
  EXPECT_EQ(globals().back(), weak);  // the table holds the WeakGlobalRef, not the referent
  EXPECT_TRUE(env->IsSameObject(weak, object));
  EXPECT_EQ(env->NewLocalRef(weak), object);
  jobject strong = env->NewGlobalRef(weak);
  EXPECT_EQ(strong, object);
  jweak again = env->NewWeakGlobalRef(weak);  // a new weak reference to the referent
  EXPECT_NE(again, weak);
  EXPECT_TRUE(env->IsSameObject(again, weak));

  clearReferent(weak);
  EXPECT_TRUE(env->IsSameObject(weak, NULL));
  EXPECT_FALSE(env->IsSameObject(weak, object));
  // A cleared weak reference acts as null for the three creating functions: they return null and
  // raise no exception.
  EXPECT_EQ(env->NewLocalRef(weak), nullptr);
  EXPECT_EQ(env->NewGlobalRef(weak), nullptr);
  EXPECT_EQ(env->NewWeakGlobalRef(weak), nullptr);
  EXPECT_EQ(pendingClassName(), "");

  int32_t count = vm->globalRefCount;
  // Deletion looks for the weak reference object, not its referent, so it also works after
  // clearing.
  env->DeleteWeakGlobalRef(weak);
  EXPECT_EQ(vm->globalRefCount, count - 1);
  EXPECT_EQ(tarvosaJNI_findGlobalRef(ct, tarvosaJNI_object(weak)), -1);
}

TEST_F(JniRefs, NewWeakGlobalRefWithAnExceptionPendingAnswersNullAndKeepsIt) {
  jthrowable error = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  jobject object = newObject("java/lang/Object");
  env->Throw(error);
  int32_t count = vm->globalRefCount;
  EXPECT_EQ(env->NewWeakGlobalRef(object), nullptr);
  // The refused call must not leave an entry behind in the global table.
  EXPECT_EQ(vm->globalRefCount, count);
  EXPECT_EQ(tarvosaJNI_handle(tarvosaException_getPending(ct)), error);
}

}  // namespace
