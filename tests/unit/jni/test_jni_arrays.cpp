// Arrays through the JNI table: creation and the initial fill, single references, region bounds
// and the Boolean/Byte region slots, element pointers and their release modes on flat and
// block-tree arrays, failed copies, and critical arrays.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "jni/jni_data_fixture.h"

namespace {

// Both helpers go through the region functions, which work on either layout, so a test can change
// elements by pointer and check the result by an independent route.
class JniArrays : public JniDataTest {
 protected:
  // An int array of 0, 1, 2, ..., flat or a block tree.
  jintArray intArray(jsize length, bool tree) {
    // The switch is on just for this one allocation; left set, it would turn later arrays of the
    // test into trees as well.
    ct->heap->forceTreeArrays = tree ? 1 : 0;
    jintArray array = env->NewIntArray(length);
    ct->heap->forceTreeArrays = 0;
    EXPECT_NE(array, nullptr);
    // An empty array has depth 0 even when trees are forced, so the expected layout depends on the
    // length too.
    EXPECT_EQ(tarvosaArray_depth(tarvosaJNI_object(array)) != 0, tree && length > 0);
    std::vector<jint> values(static_cast<size_t>(length));
    for (jsize i = 0; i < length; i++) values[static_cast<size_t>(i)] = i;
    env->SetIntArrayRegion(array, 0, length, values.data());
    return array;
  }
  std::vector<jint> contents(jintArray array) {
    std::vector<jint> values(static_cast<size_t>(env->GetArrayLength(array)));
    env->GetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return values;
  }
};

// ---- Creation and single references -----------------------------------------------------------

TEST_F(JniArrays, NewObjectArrayFillsEveryElementInBothLayouts) {
  jclass holderClass = findClass("jni/FieldHolder");
  jobject value = newObject("jni/FieldHolder");
  // The fill has to reach every leaf of a tree, not just the first block. A leaf holds 8
  // references, so indexes 255 and 256 lie in different leaves, and 699 is the last element.
  for (bool tree : {false, true}) {
    ct->heap->forceTreeArrays = tree ? 1 : 0;
    jobjectArray array = env->NewObjectArray(700, holderClass, value);
    ct->heap->forceTreeArrays = 0;
    ASSERT_NE(array, nullptr);
    for (jsize i : {0, 1, 255, 256, 257, 699})
      EXPECT_EQ(env->GetObjectArrayElement(array, i), value) << tree << " " << i;
    // The first index past the end: the result is NULL, and the exception carries no detail
    // message.
    EXPECT_EQ(env->GetObjectArrayElement(array, 700), nullptr);
    EXPECT_EQ(pendingClassName(), "java/lang/ArrayIndexOutOfBoundsException");
    EXPECT_EQ(pendingMessage(), "<null>");
    clearPending();
  }
  jobjectArray empty = env->NewObjectArray(3, holderClass, nullptr);
  EXPECT_EQ(env->GetObjectArrayElement(empty, 2), nullptr);
  // A NULL result alone does not tell an empty element from a failed call; only the pending
  // exception does.
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniArrays, NewArraysAndElementsAreRegisteredAsLocalReferences) {
  jclass objectClass = findClass("java/lang/Object");
  jobject value = newObject("java/lang/Object");
  // Read after the class and the value are made, so that the slots counted from here belong to the
  // three calls below, each of which adds exactly one.
  int32_t top = ct->stackTop;
  jobjectArray objects = env->NewObjectArray(3, objectClass, value);
  EXPECT_TRUE(registeredAbove(top, objects));
  EXPECT_TRUE(registeredAbove(top + 1, env->GetObjectArrayElement(objects, 2)));
  EXPECT_TRUE(registeredAbove(top + 2, env->NewIntArray(4)));
}

TEST_F(JniArrays, NewObjectArrayRefusesAWrongTypedFillAndBadArguments) {
  jclass holderClass = findClass("jni/FieldHolder");
  // The fill object is made while this table is built, since newObject expects that no exception
  // is pending yet.
  struct Case {
    jsize length;
    jclass cls;
    jobject initial;
    const char* exception;
  } cases[] = {
      {2, holderClass, newObject("jni/FieldBase"), "java/lang/ArrayStoreException"},
      {-1, holderClass, nullptr, "java/lang/NegativeArraySizeException"},
      {2, nullptr, nullptr, "java/lang/NullPointerException"},
  };
  // The exception must be cleared in each round, or the next one would read the class left by the
  // round before.
  for (const Case& c : cases) {
    EXPECT_EQ(env->NewObjectArray(c.length, c.cls, c.initial), nullptr);
    EXPECT_EQ(pendingClassName(), c.exception);
    clearPending();
  }
}

TEST_F(JniArrays, SetObjectArrayElementChecksTheValuesClass) {
  jobjectArray array = env->NewObjectArray(2, findClass("jni/FieldHolder"), nullptr);
  env->SetObjectArrayElement(array, 1, newObject("java/lang/Object"));
  EXPECT_EQ(pendingClassName(), "java/lang/ArrayStoreException");
  EXPECT_EQ(pendingMessage(),
            "array of class '[Ljni.FieldHolder;' value of class 'java.lang.Object'");
  clearPending();
  // The refused store must have left the element as it was.
  EXPECT_EQ(env->GetObjectArrayElement(array, 1), nullptr);
  // A NULL value needs no class check, so this call shows that the index is checked on its own.
  env->SetObjectArrayElement(array, -1, nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/ArrayIndexOutOfBoundsException");
  clearPending();
}

TEST_F(JniArrays, PrimitiveCreationAndLengthRefuseBadArguments) {
  // Length 0 is valid and gives a real array; only negative lengths are refused.
  jintArray empty = env->NewIntArray(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(env->GetArrayLength(empty), 0);
  EXPECT_EQ(env->NewDoubleArray(-1), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NegativeArraySizeException");
  clearPending();
  // Outside checked mode a NULL array gives 0 and an exception. In checked mode the same call ends
  // the process, as the last test shows.
  EXPECT_EQ(env->GetArrayLength(nullptr), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
}

// ---- Regions --------------------------------------------------------------------------------

TEST_F(JniArrays, RegionBoundsAreCheckedWithoutOverflowInBothLayouts) {
  for (bool tree : {false, true}) {
    jintArray array = intArray(40, tree);
    for (const RegionCase& c : regionCases(40)) {
      // The buffer has room for exactly the 40 elements of the largest valid region, so a refused
      // case must be stopped before anything is copied. With start INT_MAX and length 1 a plain
      // 32-bit sum would wrap to a negative end and look valid.
      jint buffer[40] = {0};
      env->GetIntArrayRegion(array, c.start, c.length, buffer);
      EXPECT_EQ(pendingClassName(), c.ok ? "" : "java/lang/ArrayIndexOutOfBoundsException")
          << tree << " " << c.start << "," << c.length;
      clearPending();
      env->SetIntArrayRegion(array, c.start, c.length, buffer);
      EXPECT_EQ(pendingClassName(), c.ok ? "" : "java/lang/ArrayIndexOutOfBoundsException");
      clearPending();
    }
  }
}

TEST_F(JniArrays, RegionsCopyEveryElementSizeAcrossTreeLeaves) {
  // A 32-byte leaf holds 4 longs or 16 chars, so both arrays span several leaves and the chars end
  // in a partly filled one.
  ct->heap->forceTreeArrays = 1;
  jlongArray longs = env->NewLongArray(20);
  jcharArray chars = env->NewCharArray(50);
  ct->heap->forceTreeArrays = 0;
  jlong in[20], out[20] = {0};
  // The index is stored in both halves of the long, so a lost or swapped half is noticed.
  for (int i = 0; i < 20; i++) in[i] = (jlong{i} << 40) | i;
  env->SetLongArrayRegion(longs, 0, 20, in);
  // Elements 3 to 17 begin at the last long of the first leaf and end inside the fifth, so the
  // copy has a partial leaf at both ends.
  env->GetLongArrayRegion(longs, 3, 15, out);
  for (int i = 0; i < 15; i++) EXPECT_EQ(out[i], in[i + 3]);
  jchar c[50], back[50];
  // Values with the top bit set would show a sign extension or a lost high byte.
  for (int i = 0; i < 50; i++) c[i] = static_cast<jchar>(0xF000 + i);
  env->SetCharArrayRegion(chars, 0, 50, c);
  env->GetCharArrayRegion(chars, 0, 50, back);
  EXPECT_EQ(std::vector<jchar>(back, back + 50), std::vector<jchar>(c, c + 50));
}

// Slot 199 takes boolean[] and slot 200 byte[]: checked mode stops on any other array class.
TEST_F(JniArrays, BooleanAndByteRegionSlotsTakeTheirOwnArrays) {
  jbooleanArray booleans = env->NewBooleanArray(2);
  jbyteArray bytes = env->NewByteArray(2);
  setChecked(true);
  using GetRegion = void(JNICALL*)(JNIEnv*, jarray, jsize, jsize, void*);
  using SetRegion = void(JNICALL*)(JNIEnv*, jarray, jsize, jsize, const void*);
  // The table is read by slot number, and only after setChecked, which replaces the table that env
  // points to. Slots 207 and 208 are the matching setters for boolean[] and byte[].
  void* const* slots = reinterpret_cast<void* const*>(env->functions);
  const uint8_t in[2] = {1, 0xFE};
  uint8_t out[2] = {0, 0};
  reinterpret_cast<SetRegion>(slots[207])(env, booleans, 0, 2, in);
  reinterpret_cast<GetRegion>(slots[199])(env, booleans, 0, 2, out);
  // The byte 0xFE comes back unchanged: a region copy does not reduce booleans to 0 or 1.
  EXPECT_EQ(out[1], 0xFE);
  // Only element 1 is written, from in[0]. out[1] still holds 0xFE from the boolean read, so
  // finding 1 there proves that both calls ran and that the start index was applied.
  reinterpret_cast<SetRegion>(slots[208])(env, bytes, 1, 1, in);
  reinterpret_cast<GetRegion>(slots[200])(env, bytes, 0, 2, out);
  EXPECT_EQ(out[1], 1);
  setChecked(false);
}

TEST_F(JniArrays, PlainRegionsRefuseAnArrayOfAnotherElementSize) {
  jbyteArray bytes = env->NewByteArray(4);
  jlong longs[4];
  // Copying 8-byte elements from a byte[] would read past its 4 bytes, so the call is refused.
  env->GetLongArrayRegion(reinterpret_cast<jlongArray>(bytes), 0, 4, longs);
  EXPECT_EQ(pendingClassName(), "java/lang/ArrayStoreException");
  clearPending();
  jboolean flags[4] = {1, 1, 1, 1};
  // boolean and byte elements have the same size, so outside checked mode this mix passes.
  env->SetBooleanArrayRegion(reinterpret_cast<jbooleanArray>(bytes), 0, 4, flags);
  EXPECT_EQ(pendingClassName(), "");
}

// ---- Element pointers -------------------------------------------------------------------------

TEST_F(JniArrays, FlatElementsAreInPlaceWhateverTheMode) {
  // With a flat array the pointer is the array's own storage, so a write is visible at once and
  // even JNI_ABORT cannot take it back.
  for (jint mode : {0, JNI_COMMIT, JNI_ABORT}) {
    jintArray array = intArray(10, false);
    // Starts at the opposite of the expected answer, so a call that leaves it unwritten is caught.
    jboolean isCopy = JNI_TRUE;
    jint* p = env->GetIntArrayElements(array, &isCopy);
    EXPECT_EQ(isCopy, JNI_FALSE);
    EXPECT_EQ(static_cast<void*>(p), tarvosaArray_elementsAddress(tarvosaJNI_object(array)));
    p[3] = -3;
    env->ReleaseIntArrayElements(array, p, mode);
    EXPECT_EQ(contents(array)[3], -3) << mode;
  }
}

TEST_F(JniArrays, TreeElementsFollowTheReleaseMode) {
  // Copying back and freeing are separate decisions: 0 does both, JNI_COMMIT only copies,
  // JNI_ABORT only frees, and the undefined mode 3 does neither.
  struct Case {
    jint mode;
    bool copiedBack, freed;
  } cases[] = {
      {0, true, true}, {JNI_COMMIT, true, false}, {JNI_ABORT, false, true}, {3, false, false}};
  for (const Case& c : cases) {
    jintArray array = intArray(30, true);
    jboolean isCopy = JNI_FALSE;
    jint* p = env->GetIntArrayElements(array, &isCopy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(isCopy, JNI_TRUE);
    EXPECT_EQ(std::vector<jint>(p, p + 30), contents(array));
    p[29] = -29;
    env->ReleaseIntArrayElements(array, p, c.mode);
    EXPECT_EQ(contents(array)[29], c.copiedBack ? -29 : 29) << c.mode;
    // Asks the registry about the address only; the memory behind p may already be gone.
    EXPECT_EQ(tracked(p), !c.freed) << c.mode;
    // JNI_COMMIT and mode 3 leave the copy allocated, so it is freed here without copying again.
    if (!c.freed) env->ReleaseIntArrayElements(array, p, JNI_ABORT);
  }
}

// The copy is sized by the array's own element type, not the function's.
TEST_F(JniArrays, ElementCopiesAreSizedByTheArraysType) {
  ct->heap->forceTreeArrays = 1;
  jbyteArray bytes = env->NewByteArray(40);
  ct->heap->forceTreeArrays = 0;
  jlong* p = env->GetLongArrayElements(reinterpret_cast<jlongArray>(bytes), nullptr);
  ASSERT_NE(p, nullptr);
  // The size recorded for the tracked block is 40, one byte for each element. Sizing by the jlong
  // of the function would give 320 and copy far past the array.
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(p), TARVOSA_RESOURCE_MEMORY), 40);
  env->ReleaseLongArrayElements(reinterpret_cast<jlongArray>(bytes), p, 0);
}

TEST_F(JniArrays, AFailedCopyMakesOutOfMemoryErrorPending) {
  jintArray array = intArray(64, true);
  // Set after the array is built, so that only the native copies fail.
  refuseNativeMemory(true);
  // 7 is neither JNI_TRUE nor JNI_FALSE, so the later check can tell that a failed get leaves the
  // flag untouched.
  jboolean isCopy = 7;
  EXPECT_EQ(env->GetIntArrayElements(array, &isCopy), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/OutOfMemoryError");
  clearPending();
  EXPECT_EQ(env->GetPrimitiveArrayCritical(array, &isCopy), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/OutOfMemoryError");
  clearPending();
  EXPECT_EQ(isCopy, 7);
  refuseNativeMemory(false);
  // The failure path must also bring the thread back to native state, or the next JNI call would
  // start from the wrong one.
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
}

// The releases run with an exception pending, also through a weak reference and in checked
// mode: the copies go back and are freed, the hold on a weak array ends, the exception stays.
TEST_F(JniArrays, ReleasesRunWithAnExceptionPending) {
  // A raw object pointer can be held through all four rounds because newObject keeps the instance
  // alive for the test.
  TarvosaObject error = tarvosaJNI_object(newObject("java/lang/IllegalArgumentException"));
  for (bool checked : {false, true}) {
    for (bool weak : {false, true}) {
      jintArray arrays[2] = {intArray(30, true), intArray(30, true)};
      // The calls go through handles, while the results are read through arrays, which stay strong
      // references even when the handles are weak.
      jintArray handles[2] = {arrays[0], arrays[1]};
      if (weak)
        for (jintArray& handle : handles)
          handle = static_cast<jintArray>(env->NewWeakGlobalRef(handle));
      // Taken after the weak references exist, so a difference at the end can come only from the
      // holds that the gets place on the arrays.
      int32_t top = ct->stackTop;
      setChecked(checked);
      jint* elements = env->GetIntArrayElements(handles[0], nullptr);
      jint* critical = static_cast<jint*>(env->GetPrimitiveArrayCritical(handles[1], nullptr));
      ASSERT_TRUE(elements != nullptr && critical != nullptr);
      elements[1] = -1;
      critical[2] = -2;
      // Set only after both gets, which leaves just the releases to run with an exception pending.
      tarvosaException_setPending(ct, error);
      env->ReleasePrimitiveArrayCritical(handles[1], critical, 0);
      env->ReleaseIntArrayElements(handles[0], elements, 0);
      setChecked(false);
      EXPECT_EQ(tarvosaException_getPending(ct), error) << checked << weak;
      // Cleared before contents() is used, since that makes ordinary JNI calls.
      clearPending();
      EXPECT_FALSE(tracked(elements)) << checked << weak;
      EXPECT_FALSE(tracked(critical)) << checked << weak;
      EXPECT_EQ(ct->stackTop, top) << checked << weak;
      EXPECT_EQ(contents(arrays[0])[1], -1) << checked << weak;
      EXPECT_EQ(contents(arrays[1])[2], -2) << checked << weak;
      if (weak)
        for (jintArray handle : handles) env->DeleteWeakGlobalRef(handle);
    }
  }
}

// ---- Critical arrays ------------------------------------------------------------------------

TEST_F(JniArrays, CriticalArraysStayInNativeStateAndCopyTrees) {
  for (bool tree : {false, true}) {
    jintArray array = intArray(20, tree);
    // 9 is neither JNI value, so the flag must have been written for both layouts.
    jboolean isCopy = 9;
    jint* p = static_cast<jint*>(env->GetPrimitiveArrayCritical(array, &isCopy));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(isCopy, tree ? JNI_TRUE : JNI_FALSE);
    EXPECT_EQ(p[19], 19);
    p[0] = 100;
    env->ReleasePrimitiveArrayCritical(array, p, 0);
    // The write arrives by different routes: directly in the flat array, and by the copy back of
    // mode 0 in the tree.
    EXPECT_EQ(contents(array)[0], 100);
    EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  }
}

// The second half builds a tree of 30 references, for which no copy is made: the caller gets NULL
// and a pending OutOfMemoryError.
TEST_F(JniArrays, CriticalReferenceArraysAreInPlaceWhenFlatAndRefusedAsTrees) {
  jclass objectClass = findClass("java/lang/Object");
  jobjectArray flat = env->NewObjectArray(3, objectClass, nullptr);
  EXPECT_EQ(env->GetPrimitiveArrayCritical(flat, nullptr),
            tarvosaArray_elementsAddress(tarvosaJNI_object(flat)));
  ct->heap->forceTreeArrays = 1;
  jobjectArray tree = env->NewObjectArray(30, objectClass, nullptr);
  ct->heap->forceTreeArrays = 0;
  EXPECT_EQ(env->GetPrimitiveArrayCritical(tree, nullptr), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/OutOfMemoryError");
  clearPending();
}

// A weak array is held as a local reference from the get until a release other than JNI_COMMIT.
TEST_F(JniArrays, AWeakCriticalArrayIsHeldUntilTheFinalRelease) {
  jintArray array = intArray(20, true);
  jarray weak = static_cast<jarray>(env->NewWeakGlobalRef(array));
  int32_t top = ct->stackTop;
  jint* p = static_cast<jint*>(env->GetPrimitiveArrayCritical(weak, nullptr));
  ASSERT_NE(p, nullptr);
  // Only growth is checked, not how many slots the hold takes.
  EXPECT_GT(ct->stackTop, top);
  p[5] = -5;
  // JNI_COMMIT writes the elements back but keeps both the copy and the hold, so p is still valid
  // for the second release.
  env->ReleasePrimitiveArrayCritical(weak, p, JNI_COMMIT);
  EXPECT_GT(ct->stackTop, top);
  EXPECT_EQ(contents(array)[5], -5);
  env->ReleasePrimitiveArrayCritical(weak, p, 0);
  EXPECT_EQ(ct->stackTop, top);
  EXPECT_FALSE(tracked(p));
  // Deleted last, because both releases still name the array through this handle.
  env->DeleteWeakGlobalRef(weak);
}

using JniArraysDeathTest = JniArrays;

// Each EXPECT_EXIT runs its statement in a child process that must end with code 1 and print the
// message, so one stop does not prevent the next check.
TEST_F(JniArraysDeathTest, CheckedModeStopsOnTheWrongArrayType) {
  jbyteArray bytes = env->NewByteArray(4);
  jclass objectClass = findClass("java/lang/Object");
  jobjectArray objects = env->NewObjectArray(3, objectClass, nullptr);
  // Switched on after the arrays are made and not switched off again, since the VM belongs to this
  // test's fixture.
  setChecked(true);
  jint buffer[4];
  EXPECT_EXIT(env->GetIntArrayRegion(reinterpret_cast<jintArray>(bytes), 0, 1, buffer),
              ::testing::ExitedWithCode(1), "Non-array passed to JNI Get<Type>ArrayRegion");
  EXPECT_EXIT(env->GetPrimitiveArrayCritical(objects, nullptr), ::testing::ExitedWithCode(1),
              "array must be of primitive type");
  EXPECT_EXIT(env->GetLongArrayElements(reinterpret_cast<jlongArray>(bytes), nullptr),
              ::testing::ExitedWithCode(1), "Non-array passed to JNI Get<Type>ArrayElements");
  EXPECT_EXIT(env->GetArrayLength(nullptr), ::testing::ExitedWithCode(1), "array must not be NULL");
  EXPECT_EXIT(env->GetArrayLength(static_cast<jarray>(newObject("java/lang/Object"))),
              ::testing::ExitedWithCode(1), "unexpected non-array");
  // Runs in the test process itself: with length 0 no byte is copied, so the buffer pointer is not
  // needed.
  env->GetByteArrayRegion(bytes, 0, 0, nullptr);  // a NULL buffer for an empty region passes
  EXPECT_EQ(pendingClassName(), "");
}

}  // namespace
