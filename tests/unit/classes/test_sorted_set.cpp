// Sorted sets: runs of power-of-two sizes at fixed positions, lookups by element and by key,
// find-or-add, enumeration order, clearing, and the integer variant.
#include "classes_fixture.h"

namespace {

// Elements are one-word records holding their number in word 1.
TarvosaObject boxed(ClassesVM& v, int32_t n) {
  TarvosaObject o = v.keep(tarvosaAlloc_allocObject(v.ct, 0, 2));
  tarvosaGC_setField(o, 1, static_cast<TarvosaWord>(n));
  return o;
}
// NULL reads as -1, so elements must hold other numbers for a miss or an empty cell to be
// recognisable.
int32_t valueOf(TarvosaObject o) {
  return o == NULL ? -1 : static_cast<int32_t>(tarvosaGC_getField(o, 1));
}
// The sign of the difference gives the order, which requires that the difference fits in an
// int32_t; the tests use small positive numbers.
int32_t compareBoxes(TarvosaThreadContext*, TarvosaObject a, TarvosaObject b) {
  return valueOf(a) - valueOf(b);
}
// The key stands on the left, as `a` does in compareBoxes, so both functions order elements the
// same way.
int32_t compareKey(TarvosaThreadContext*, const void* key, TarvosaObject b) {
  return *static_cast<const int32_t*>(key) - valueOf(b);
}
void collect(TarvosaThreadContext*, void* argument, TarvosaObject element) {
  static_cast<std::vector<int32_t>*>(argument)->push_back(valueOf(element));
}
// Reads the raw array in position order, unused cells included, to expose the layout that lookups
// hide.
std::vector<int32_t> slots(TarvosaObject set) {
  std::vector<int32_t> out;
  TarvosaObject array = tarvosaClass_objectAt(set, TARVOSA_SET_ARRAY);
  for (int32_t i = 0; i < tarvosaArray_length(array); i++)
    out.push_back(valueOf(tarvosaArray_getRef(array, i)));
  return out;
}

}  // namespace

TEST_F(ClassesTest, SortedSetsKeepRunsAtTheirPositions) {
  TarvosaObject set = v.keep(tarvosaSortedSet_new(ct, compareBoxes, compareKey));
  for (int32_t n : {7, 3, 5, 1, 6, 2, 4}) ASSERT_EQ(tarvosaSortedSet_add(ct, boxed(v, n), set), 0);
  EXPECT_EQ(tarvosaSortedSet_size(set), 7);
  EXPECT_EQ(tarvosaClass_wordAt(set, TARVOSA_SET_LARGEST_RUN), 4u);
  // A run of n elements starts at index n-1. Adding 7, 3, 5, 1 merges up to the run 1 3 5 7; then
  // 6 and 2 merge to 2 6, and 4 stays alone.
  EXPECT_EQ(slots(set), (std::vector<int32_t>{4, 2, 6, 1, 3, 5, 7}))
      << "runs of 4, 2 and 1 at 3-6, 1-2 and 0";
  // Keys 0 and 8 lie just outside the stored range and must miss.
  for (int32_t key = 0; key <= 8; key++) {
    TarvosaObject found = tarvosaSortedSet_findByKey(ct, &key, set);
    EXPECT_EQ(valueOf(found), key >= 1 && key <= 7 ? key : -1) << key;
  }
  TarvosaObject again = boxed(v, 5);
  // The pointer is both input and result. An equal element exists, so the size stays 7.
  tarvosaSortedSet_findOrAdd(ct, &again, set);
  EXPECT_EQ(valueOf(again), 5);
  EXPECT_EQ(tarvosaSortedSet_size(set), 7);
  TarvosaObject fresh = boxed(v, 9);
  TarvosaObject added = fresh;
  tarvosaSortedSet_findOrAddLocked(ct, &added, set);
  EXPECT_EQ(added, fresh);
  // Looks up with another box of the same number: equality comes from the comparison function, and
  // the stored object is returned.
  EXPECT_EQ(tarvosaSortedSet_find(ct, boxed(v, 9), set), fresh);
  tarvosaSortedSet_clear(ct, set, 100);
  EXPECT_EQ(tarvosaSortedSet_size(set), 0);
  int32_t five = 5;
  // A number present before clearing must miss afterwards, whether or not the array was kept.
  EXPECT_EQ(tarvosaSortedSet_findByKey(ct, &five, set), nullptr);
}

TEST_F(ClassesTest, SortedSetsEnumerateTheLargestRunFirst) {
  TarvosaObject set = v.keep(tarvosaSortedSet_new(ct, compareBoxes, compareKey));
  for (int32_t n : {5, 1, 9}) tarvosaSortedSet_add(ct, boxed(v, n), set);
  std::vector<int32_t> order;
  tarvosaSortedSet_forEach(ct, set, collect, &order);
  // The run of two, 1 and 5, comes before the single 9. The result is sorted here by the choice of
  // numbers; the seven-element set above would give 1 3 5 7, 2 6, 4.
  EXPECT_EQ(order, (std::vector<int32_t>{1, 5, 9}));
  TarvosaObject many = v.keep(tarvosaSortedSet_new(ct, compareBoxes, compareKey));
  // One hundred elements fill runs of 64, 32 and 4, and descending input puts each new element
  // before all earlier ones when runs merge.
  for (int32_t n = 100; n > 0; n--) tarvosaSortedSet_add(ct, boxed(v, n), many);
  for (int32_t key = 1; key <= 100; key++)
    ASSERT_EQ(valueOf(tarvosaSortedSet_findByKey(ct, &key, many)), key);
}

TEST_F(ClassesTest, SortedIntSetsCompareSignedNumbers) {
  TarvosaObject set = v.keep(tarvosaSortedIntSet_new(ct));
  // INT32_MIN is included because comparing by subtraction would overflow: 0 - INT32_MIN does not
  // fit.
  for (int32_t n : {0, -5, 7, INT32_MIN, 42})
    EXPECT_EQ(tarvosaSortedIntSet_addIfAbsent(ct, set, n), 0);
  // A duplicate also returns 0, so the result does not tell whether the number was added; the size
  // of 5 does.
  EXPECT_EQ(tarvosaSortedIntSet_addIfAbsent(ct, set, 7), 0);
  EXPECT_EQ(tarvosaSortedIntSet_size(set), 5);
  for (int32_t n : {0, -5, 7, INT32_MIN, 42})
    EXPECT_TRUE(tarvosaSortedIntSet_contains(ct, set, n)) << n;
  EXPECT_FALSE(tarvosaSortedIntSet_contains(ct, set, 1));
  tarvosaSortedIntSet_clear(ct, set, 0);
  EXPECT_EQ(tarvosaSortedIntSet_size(set), 0);
  EXPECT_EQ(tarvosaClass_objectAt(set, TARVOSA_SET_ARRAY), nullptr)
      << "an array above the limit is dropped";
}
