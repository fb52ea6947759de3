// Allocation: contiguous and tree arrays, the fallback from a failed run to a tree, quotas,
// an exhausted heap, and allocation in a memory area.
#include <string.h>

#include <functional>
#include <set>
#include <vector>

#include "heap/heap_fixture.h"

namespace {

struct ArrayKind {
  const char* name;
  TarvosaObject (*alloc)(TarvosaThreadContext*, int32_t);
  uint32_t sizeLog2;
  bool refs;
};

const ArrayKind kinds[] = {
    {"byte", tarvosaAlloc_allocByteArray, 0, false},
    {"char", tarvosaAlloc_allocCharArray, 1, false},
    {"int", tarvosaAlloc_allocIntArray, 2, false},
    {"ref", tarvosaAlloc_allocRefArray, 2, true},
    {"long", tarvosaAlloc_allocLongArray, 3, false},
};
enum { BYTE, CHAR, INT, REF, LONG };

uint32_t nibbleOfRunBlock(const TarvosaHeap* heap, uint32_t i, uint32_t blocks) {
  return heap->blackCode | (i == 0 ? TARVOSA_NIBBLE_START : 0) |
         (i + 1 < blocks ? TARVOSA_NIBBLE_CONTINUES : 0);
}

// Writes a distinct value into every element through the element address, then reads all back.
void expectElementsDistinct(const TestHeap& t, TarvosaObject a, const ArrayKind& k,
                            uint8_t leafRefs) {
  uint32_t length = static_cast<uint32_t>(tarvosaArray_length(a));
  uint32_t width = 1u << k.sizeLog2;
  std::set<uint8_t*> seen;
  for (uint32_t e = 0; e < length; e++) {
    uint8_t* p = static_cast<uint8_t*>(tarvosaArray_elementAddress(a, e, k.sizeLog2));
    ASSERT_TRUE(seen.insert(p).second) << "element " << e;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % width, 0u);
    if (tarvosaArray_depth(a) > 0) {
      ASSERT_EQ(t.refByte(p), leafRefs) << "element " << e;
    }
    uint64_t value = e * 0x9E3779B97F4A7C15ull;
    memcpy(p, &value, width);
  }
  for (uint32_t e = 0; e < length; e++) {
    uint64_t value = e * 0x9E3779B97F4A7C15ull, stored = 0;
    memcpy(&stored, tarvosaArray_elementAddress(a, e, k.sizeLog2), width);
    ASSERT_EQ(memcmp(&stored, &value, width), 0) << "element " << e;
  }
  // Reference words hold references or nothing by the time the collector may look.
  if (k.refs) {
    for (uint32_t e = 0; e < length; e++)
      memset(tarvosaArray_elementAddress(a, e, k.sizeLog2), 0, width);
  }
}

}  // namespace

class Arrays : public HeapTest {};

TEST_F(Arrays, ContiguousRunsCarryTheirLayout) {
  struct {
    int kind;
    int32_t length;
    uint32_t blocks;
  } cases[] = {{INT, 0, 1},  {INT, 4, 1},  {INT, 5, 2}, {BYTE, 17, 2}, {CHAR, 9, 2},
               {LONG, 2, 1}, {LONG, 3, 2}, {REF, 4, 1}, {REF, 13, 3},  {INT, 100, 13}};
  for (auto c : cases) {
    const ArrayKind& k = kinds[c.kind];
    SCOPED_TRACE(testing::Message() << k.name << "[" << c.length << "]");
    int32_t before = heap->freeBlocks;
    TarvosaObject a = k.alloc(ct, c.length);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(before - heap->freeBlocks), c.blocks);
    EXPECT_EQ(a[ARRAY_LENGTH_DEPTH], static_cast<uint32_t>(c.length) << 4);
    EXPECT_EQ(t.refByte(a), k.refs ? TARVOSA_REFS_ARRAY_HEADER : TARVOSA_REFS_ARRAY_PRIMITIVE);
    for (uint32_t i = 0; i < c.blocks; i++) {
      EXPECT_EQ(t.nibble(a + 8 * i), nibbleOfRunBlock(heap, i, c.blocks)) << "block " << i;
      if (i > 0) {
        EXPECT_EQ(t.refByte(a + 8 * i), k.refs ? 255 : 0) << "block " << i;
      }
    }
    for (int32_t e = 0; e < c.length; e++) {
      EXPECT_EQ(tarvosaArray_elementAddress(a, e, k.sizeLog2),
                reinterpret_cast<uint8_t*>(tarvosaArray_elementsAddress(a)) + (e << k.sizeLog2));
    }
    expectElementsDistinct(t, a, k, 0);
  }
}

// Runs of every length around the group size, starting at every place in a group: each block is
// cleared and carries its state and reference byte, and the blocks beside the run keep theirs.
TEST_F(Arrays, RunsAreFormattedWholeFromEveryPlaceInAGroup) {
  for (uint32_t blocks : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 25u}) {
    for (uint32_t place = 0; place < TARVOSA_GROUP_BLOCKS; place++) {
      // Runs are cut from the end of the first free range: rooted objects of one block or two
      // (and a root node each) move it until the run starts at the place.
      auto rangeEnd = [&] {
        return heap->freeHead + 8 * heap->freeHead[TARVOSA_FREE_RANGE_LENGTH];
      };
      uint32_t k;
      while ((k = tarvosaGC_blockPlace(heap, rangeEnd() - 8 * blocks).k) != place) {
        int32_t words = (k - place) % 2 == 0 ? 7 : 13;
        ASSERT_NE(tarvosaAlloc_allocRootObject(ct, 0x5A, words), nullptr);
      }
      TarvosaWord* above = rangeEnd();
      TarvosaWord* below = above - 8 * (blocks + 1);
      uint8_t aboveRefByte = t.refByte(above), belowRefByte = t.refByte(below);
      uint32_t aboveNibble = t.nibble(above), belowNibble = t.nibble(below);
      int32_t length = blocks == 1 ? 1 : static_cast<int32_t>(8 * blocks - 11);
      TarvosaObject a = tarvosaAlloc_allocRefArray(ct, length);
      ASSERT_NE(a, nullptr);
      SCOPED_TRACE(testing::Message() << blocks << " blocks from place " << place);
      ASSERT_EQ(a + 8 * blocks, above) << "the run is cut from the range's end";
      for (uint32_t i = 0; i < blocks; i++) {
        EXPECT_EQ(t.nibble(a + 8 * i), nibbleOfRunBlock(heap, i, blocks)) << "block " << i;
        EXPECT_EQ(t.refByte(a + 8 * i), i == 0 ? TARVOSA_REFS_ARRAY_HEADER : 255) << "block " << i;
      }
      for (uint32_t w = 0; w < 8 * blocks; w++) {
        TarvosaWord expected = w == TARVOSAGC_HEAD_COLOR ? heap->black
                               : w == ARRAY_LENGTH_DEPTH ? static_cast<TarvosaWord>(length) << 4
                                                         : 0;
        ASSERT_EQ(a[w], expected) << "word " << w;
      }
      // The stress build's cycle before the run may recolour the block above and sweep the one
      // below: there only the block above's start and continuation are compared.
      uint32_t kept = kStress ? TARVOSA_NIBBLE_START | TARVOSA_NIBBLE_CONTINUES : 15;
      EXPECT_EQ(t.refByte(above), aboveRefByte);
      EXPECT_EQ(t.nibble(above) & kept, aboveNibble & kept);
      if (!kStress) {
        EXPECT_EQ(t.refByte(below), belowRefByte);
        EXPECT_EQ(t.nibble(below), belowNibble);
      }
      ASSERT_NE(tarvosaGC_addRoot(ct, a), nullptr);
    }
  }
}

TEST_F(Arrays, TreeElementsAreDistinctForEveryWidthAndDepth) {
  tarvosaGC_start(ct, 0);
  heap->forceTreeArrays = 1;
  for (const ArrayKind& k : kinds) {
    for (uint32_t depth = 1; depth <= 3; depth++) {
      for (uint32_t words : {(4u << (3 * (depth - 1))) + 2, 4u << (3 * depth)}) {
        int32_t length = static_cast<int32_t>((words * 4) >> k.sizeLog2);
        SCOPED_TRACE(testing::Message() << k.name << "[" << length << "]");
        int32_t before = heap->freeBlocks;
        TarvosaObject a = k.alloc(ct, length);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(tarvosaArray_depth(a), depth);
        EXPECT_EQ(tarvosaArray_length(a), length);
        EXPECT_EQ(t.refByte(a), TARVOSA_REFS_ARRAY_HEADER);
        if (!kStress) {
          EXPECT_EQ(static_cast<uint32_t>(before - heap->freeBlocks),
                    tarvosaAlloc_arrayTreeBlocks(words, depth));
        }
        expectElementsDistinct(t, a, k, k.refs ? 255 : 0);
      }
    }
  }
  int32_t before = heap->freeBlocks;
  TarvosaObject small = tarvosaAlloc_allocIntArray(ct, 4);
  EXPECT_EQ(tarvosaArray_depth(small), 0u) << "four words fit the header block in both layouts";
  if (!kStress) {
    EXPECT_EQ(before - heap->freeBlocks, 1) << "and nothing hangs below it";
  }
  TarvosaObject five = tarvosaAlloc_allocIntArray(ct, 5);
  EXPECT_EQ(tarvosaArray_depth(five), 1u);
  EXPECT_EQ(t.refByte(tarvosaGC_toBlock(five[ARRAY_ELEMENTS])), 0);
  EXPECT_EQ(t.nibble(tarvosaGC_toBlock(five[ARRAY_ELEMENTS])), heap->blackCode)
      << "a leaf is an inner block";
  const char* why = tarvosaGC_verifyHeap(ct);
  EXPECT_EQ(why, nullptr) << why;
}

TEST_F(Arrays, LengthsBeyond28BitsAreRefusedWithoutCharge) {
  for (const ArrayKind& k : kinds) {
    for (int32_t length : {0x10000000, -1, INT32_MIN}) {
      int32_t before = heap->freeBlocks, charged = ct->heapAllocated;
      EXPECT_EQ(k.alloc(ct, length), nullptr) << k.name << " " << length;
      EXPECT_EQ(heap->freeBlocks, before);
      EXPECT_EQ(ct->heapAllocated, charged);
    }
  }
}

// With no free range long enough, the blocks paid for the run go into a tree, and only the
// difference is charged and paid.
TEST_F(Arrays, FailedRunFallsBackToATreeOfPaidBlocks) {
  ASSERT_EQ(heap->freeHead, heap->freeTail);
  int32_t free = heap->freeBlocks;
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * (free - 3) - 11), nullptr);
  ASSERT_EQ(heap->freeHead[TARVOSA_FREE_RANGE_LENGTH], 3u);
  ASSERT_EQ(t.addChunk(t.chunkMemory(256)), 1);
  heap->largestFree = NULL;  // nothing known to hold a run of 13

  int32_t before = heap->freeBlocks, charged = ct->heapAllocated;
  TarvosaObject a = tarvosaAlloc_allocIntArray(ct, 100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tarvosaArray_depth(a), 2u);
  EXPECT_EQ(before - heap->freeBlocks, 16);
  EXPECT_EQ(ct->heapAllocated - charged, 16);
  EXPECT_EQ(heap->freeHead, heap->freeTail) << "the emptied first range is unlinked";
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
  expectElementsDistinct(t, a, kinds[INT], 0);
}

TEST_F(Arrays, RunOfExactlyTheLargestRangeUnlinksIt) {
  int32_t free = heap->freeBlocks;
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * (free - 3) - 11), nullptr);
  ASSERT_EQ(t.addChunk(t.chunkMemory(256)), 1);
  TarvosaWord* small = heap->freeHead;
  TarvosaWord* large = heap->freeTail;
  ASSERT_EQ(heap->largestFree, large);
  heap->sweepRange = large;
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * 2047 - 11), nullptr);
  EXPECT_EQ(heap->freeHead, small);
  EXPECT_EQ(heap->freeTail, small);
  EXPECT_EQ(small[TARVOSA_FREE_RANGE_NEXT], 0u);
  EXPECT_EQ(heap->largestFree, nullptr);
  EXPECT_EQ(heap->sweepRange, small) << "the sweep goes on from the range before";
}

// The largest range used up, a run comes from a spare that heap growth noted, not from a tree;
// a spare that allocation empties leaves its slot (the heap check finds every spare on the list).
TEST_F(Arrays, RunComesFromASpareOnceTheLargestIsUsedUp) {
  int32_t free = heap->freeBlocks;
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * (free - 3) - 11), nullptr);
  ASSERT_EQ(t.addChunk(t.chunkMemory(2 * TARVOSA_MIN_CHUNK_GROUPS)), 1);
  ASSERT_EQ(t.addChunk(t.chunkMemory(TARVOSA_MIN_CHUNK_GROUPS)), 1);
  TarvosaWord* large = heap->largestFree;
  TarvosaWord* spare = heap->freeTail;
  ASSERT_NE(large, spare);
  uint32_t spareBlocks = spare[TARVOSA_FREE_RANGE_LENGTH];
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * large[TARVOSA_FREE_RANGE_LENGTH] - 11), nullptr);
  ASSERT_EQ(heap->largestFree, nullptr);

  TarvosaObject a = tarvosaAlloc_allocIntArray(ct, 100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tarvosaArray_depth(a), 0u);
  EXPECT_EQ(a, spare + TARVOSA_BLOCK_WORDS * (spareBlocks - 13)) << "cut from the spare's end";
  ASSERT_NE(tarvosaAlloc_allocIntArray(ct, 8 * (spareBlocks - 13) - 11), nullptr);
  EXPECT_EQ(heap->freeTail, heap->freeHead) << "the emptied spare is unlinked";
  const char* why = tarvosaGC_verifyHeap(ct);
  EXPECT_EQ(why, nullptr) << why;
}

// ---- Quota and exhaustion -----------------------------------------------------------------

class Quota : public HeapTest {};

TEST_F(Quota, RefusesTheBlockBeyondTheLimitAndChargesNothingForIt) {
  ct->heapQuota = ct->heapAllocated + 10;
  for (int i = 0; i < 10; i++) ASSERT_NE(tarvosaAlloc_allocObject(ct, 0, 1), nullptr);
  EXPECT_EQ(ct->heapAllocated, ct->heapQuota);
  int32_t free = heap->freeBlocks;
  std::function<TarvosaObject()> refused[] = {
      [&] { return tarvosaAlloc_allocObject(ct, 0, 1); },
      [&] { return tarvosaAlloc_allocObject(ct, 0, 25); },
      [&] { return tarvosaAlloc_allocIntArray(ct, 100); },
      [&] { return tarvosaAlloc_allocRefArray(ct, 0); },
      [&] { return tarvosaAlloc_allocRootObject(ct, 0, 3); },
  };
  for (auto& alloc : refused) {
    EXPECT_EQ(alloc(), nullptr);
    EXPECT_EQ(ct->heapAllocated, ct->heapQuota);
    EXPECT_EQ(heap->freeBlocks, free);
  }
}

TEST_F(Quota, RefusedPaymentGivesTheQuotaBack) {
  t.exhaust();
  ct->heapQuota = ct->heapAllocated + 100;
  int32_t charged = ct->heapAllocated;
  EXPECT_EQ(tarvosaAlloc_allocIntArray(ct, 50), nullptr);
  EXPECT_EQ(tarvosaAlloc_allocObject(ct, 0, 1), nullptr);
  EXPECT_EQ(ct->heapAllocated, charged);
}

TEST(Exhaustion, EveryAllocatorAnswersNullWhenBlocksRunOut) {
  for (bool trees : {false, true}) {
    for (int32_t left : {0, 5}) {
      SCOPED_TRACE(testing::Message() << (trees ? "trees, " : "runs, ") << left << " blocks left");
      TestHeap t;
      ASSERT_EQ(t.initResult, 1);
      TarvosaThreadContext* ct = t.ct;
      TarvosaObject kept = tarvosaAlloc_allocRootObject(ct, 0, 2);
      if (trees) {
        tarvosaGC_start(ct, 0);
        t.heap->forceTreeArrays = 1;
      }
      t.fillTo(left);
      TarvosaThreadContext other = {};
      // Arrays and maps pay for all their blocks at once: a refusal leaves freeBlocks as it was.
      // The object builder pays block by block and goes last.
      struct Case {
        std::function<bool()> refused;
        bool paysAtOnce;
      } cases[] = {
          {[&] { return left > 0 || tarvosaAlloc_allocObject(ct, 0, 1) == NULL; }, true},
          {[&] { return left > 0 || tarvosaAlloc_allocByteArray(ct, 3) == NULL; }, true},
          {[&] { return left > 0 || tarvosaGC_addRoot(ct, kept) == NULL; }, true},
          {[&] { return tarvosaAlloc_allocIntArray(ct, 100) == NULL; }, true},
          {[&] { return tarvosaAlloc_allocRefArray(ct, 1000) == NULL; }, true},
          {[&] { return tarvosaAlloc_allocLongArray(ct, 77) == NULL; }, true},
          {[&] { return tarvosaAlloc_allocCharArray(ct, 333) == NULL; }, true},
          {[&] { return tarvosaGC_initThreadRoots(ct, &other, 100) == 0; }, true},
          {[&] { return tarvosaAlloc_allocObject(ct, 0, 96) == NULL; }, false},
      };
      for (const Case& c : cases) {
        int32_t free = t.heap->freeBlocks;
        EXPECT_TRUE(c.refused());
        if (c.paysAtOnce) {
          EXPECT_EQ(t.heap->freeBlocks, free);
        }
        EXPECT_GE(t.heap->freeBlocks, 0);
        EXPECT_EQ(ct->stackTop, 0) << "every pushed root is popped";
      }
    }
  }
}

// ---- Memory areas -------------------------------------------------------------------------

TEST(AreaAllocation, BlocksComeFromTheCurrentAreaAndItsQuota) {
  TestHeapOptions options;
  options.immortalBytes = 40 * 32;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  TarvosaThreadContext* ct = t.ct;
  TarvosaObject immortal = t.heap->areas[1];
  TarvosaWord* first = tarvosaGC_toBlock(tarvosaGC_getField(immortal, TARVOSA_AREA_FIRST_BLOCK));
  auto inArea = [&](const void* p) { return p >= first && p < first + 8 * 40; };
  ct->allocationArea = immortal;
  int32_t free = t.heap->freeBlocks, heapCharged = ct->heapAllocated;

  TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0x2, 3);
  ASSERT_EQ(obj, first);
  EXPECT_EQ(obj[TARVOSAGC_HEAD_COLOR], 1u);
  EXPECT_EQ(t.refByte(obj), 2);
  EXPECT_EQ(tarvosaAlloc_areaAllocatedBlocks(immortal), 1);
  EXPECT_EQ(ct->areaAllocated, 1);

  TarvosaObject record = tarvosaAlloc_allocObject(ct, 0, 25);
  for (int32_t i = 0; i < 25; i++) EXPECT_TRUE(inArea(tarvosaGC_fieldAddress(record, i))) << i;
  TarvosaObject array = tarvosaAlloc_allocIntArray(ct, 100);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(tarvosaArray_depth(array), 2u) << "arrays in areas are trees";
  for (uint32_t e = 0; e < 100; e++)
    EXPECT_TRUE(inArea(tarvosaArray_elementAddress(array, e, 2))) << e;
  EXPECT_EQ(tarvosaAlloc_areaAllocatedBlocks(immortal), 1 + 4 + 16);
  EXPECT_EQ(t.heap->freeBlocks, free) << "area blocks are not paid from the heap";
  EXPECT_EQ(ct->heapAllocated, heapCharged);

  EXPECT_EQ(tarvosaAlloc_allocIntArray(ct, 200), nullptr) << "30 blocks do not fit the 19 left";
  ct->areaQuota = ct->areaAllocated;
  EXPECT_EQ(tarvosaAlloc_allocObject(ct, 0, 1), nullptr);
  ct->allocationArea = NULL;
  EXPECT_NE(tarvosaAlloc_allocObject(ct, 0, 1), nullptr) << "the heap is charged against heapQuota";
}

// A rooted area object without an index or backing memory, large enough for a stacked area.
static TarvosaObject newAreaObject(TarvosaThreadContext* ct) {
  TarvosaObject area =
      tarvosaAlloc_allocRootObject(ct, TARVOSA_MEMORY_AREA_REFS, TARVOSA_AREA_STACKED_SIZE + 1);
  tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(-1));
  return area;
}

// A failed request for backing memory gives the index back with the slot, so that the slot's
// next owner is the only area with that index.
TEST(AreaIndexes, AreNeverSharedAfterAFailedRequest) {
  TestHeapOptions options;
  options.scopedBytes = 20 * 32;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  TarvosaThreadContext* ct = t.ct;
  auto newArea = [&] { return newAreaObject(ct); };
  auto indexOf = [](TarvosaObject area) {
    return static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_INDEX));
  };
  TarvosaObject failing = newArea();
  EXPECT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 21, failing), TARVOSA_ALLOC_AREA_OUT_OF_MEMORY);
  EXPECT_EQ(indexOf(failing), -1);
  TarvosaObject next = newArea();
  ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 20, next), TARVOSA_ALLOC_AREA_OK);
  EXPECT_EQ(indexOf(next), 2) << "the lowest free slot after the heap and immortal areas";
  EXPECT_EQ(t.heap->areas[2], next);
  EXPECT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 1, failing), TARVOSA_ALLOC_AREA_OUT_OF_MEMORY);
  EXPECT_NE(indexOf(failing), indexOf(next));
  EXPECT_EQ(t.heap->areas[2], next) << "the failing area leaves the other's slot alone";
}

// Freed stretches go back in address order and merge with touching ranges, in either order of
// freeing; a request equal to a range's length takes it whole, a smaller one its tail.
TEST(AreaBackingMemory, FreedStretchesMergeWithTheirNeighbours) {
  TestHeapOptions options;
  options.scopedBytes = 30 * 32;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  TarvosaThreadContext* ct = t.ct;
  auto newArea = [&] { return newAreaObject(ct); };
  auto ranges = [&] {
    std::vector<uint32_t> lengths;
    for (TarvosaWord* r = t.heap->poolFreeList; r != NULL;
         r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT]))
      lengths.push_back(r[TARVOSA_FREE_RANGE_LENGTH]);
    return lengths;
  };
  for (bool lowFirst : {true, false}) {
    SCOPED_TRACE(lowFirst);
    TarvosaObject a = newArea(), b = newArea(), c = newArea();
    ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 10, a), TARVOSA_ALLOC_AREA_OK);  // tail
    ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 10, b), TARVOSA_ALLOC_AREA_OK);
    ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 10, c), TARVOSA_ALLOC_AREA_OK);  // whole
    EXPECT_TRUE(ranges().empty());
    // c holds the lowest blocks, then b, then a; free b and c, the neighbours, in either order.
    ct->allocationArea = b;
    EXPECT_NE(tarvosaAlloc_allocObject(ct, 0, 3), nullptr);
    ct->allocationArea = NULL;
    TarvosaObject first = lowFirst ? c : b, second = lowFirst ? b : c;
    tarvosaAlloc_freeBackingMemory(ct, first);
    EXPECT_EQ(ranges(), std::vector<uint32_t>{10});
    EXPECT_EQ(tarvosaGC_getField(first, TARVOSA_AREA_INDEX), static_cast<TarvosaWord>(-1));
    EXPECT_EQ(tarvosaGC_getField(first, TARVOSA_AREA_NUM_BLOCKS), static_cast<TarvosaWord>(-1));
    tarvosaAlloc_freeBackingMemory(ct, second);
    EXPECT_EQ(ranges(), std::vector<uint32_t>{20});
    tarvosaAlloc_freeBackingMemory(ct, a);
    EXPECT_EQ(ranges(), std::vector<uint32_t>{30});
    for (TarvosaObject area : {a, b, c}) EXPECT_EQ(tarvosaAlloc_areaAllocatedBlocks(area), 0);
    EXPECT_EQ(t.heap->areas[2], nullptr);
  }
}

// ---- Stacked areas --------------------------------------------------------------------------

namespace {

// A stacked host with 20 blocks of pool memory, the first 4 for its own objects, and stacked
// children placed inside it.
class StackedAreas : public ::testing::Test {
 protected:
  StackedAreas() : t(options()) {}
  static TestHeapOptions options() {
    TestHeapOptions o;
    o.scopedBytes = 40 * 32;
    return o;
  }
  void SetUp() override {
    ASSERT_EQ(t.initResult, 1);
    ct = t.ct;
    host = newStacked(4);
    ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 20, host), TARVOSA_ALLOC_AREA_OK);
    hostFirst = block(host);
  }
  void TearDown() override { ct->allocationArea = NULL; }

  TarvosaObject newStacked(int32_t own) {
    TarvosaObject area = newAreaObject(ct);
    tarvosaGC_setField(area, TARVOSA_AREA_IS_STACKED, 1);
    tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, static_cast<TarvosaWord>(-1));
    tarvosaGC_setField(area, TARVOSA_AREA_STACKED_SIZE, static_cast<TarvosaWord>(own));
    tarvosaGC_setField(area, TARVOSA_AREA_STACKED_CONTAINER_OFFSET, static_cast<TarvosaWord>(-1));
    return area;
  }
  // A child of parent with the given place words: blocks in all, own of them for its objects.
  TarvosaObject child(TarvosaObject parent, int32_t guest, int32_t container, int32_t own,
                      int32_t blocks) {
    TarvosaObject area = newStacked(own);
    tarvosaGC_setField(area, TARVOSA_AREA_PARENT, tarvosaGC_toWord(parent));
    tarvosaGC_setField(area, TARVOSA_AREA_STACKED_GUEST_OFFSET, static_cast<TarvosaWord>(guest));
    tarvosaGC_setField(area, TARVOSA_AREA_STACKED_CONTAINER_OFFSET,
                       static_cast<TarvosaWord>(container));
    tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, static_cast<TarvosaWord>(blocks));
    return area;
  }
  static TarvosaWord* block(TarvosaObject area) {
    return tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK));
  }
  static int32_t word(TarvosaObject area, int w) {
    return static_cast<int32_t>(tarvosaGC_getField(area, w));
  }
  // Allocates one-block objects in area until it refuses; answers how many it gave.
  int32_t fill(TarvosaObject area, std::vector<TarvosaObject>* made) {
    ct->allocationArea = area;
    int32_t n = 0;
    for (TarvosaObject o; (o = tarvosaAlloc_allocObject(ct, 0x2, 3)) != NULL; n++)
      made->push_back(o);
    ct->allocationArea = NULL;
    return n;
  }

  TestHeap t;
  TarvosaThreadContext* ct = NULL;
  TarvosaObject host = NULL;
  TarvosaWord* hostFirst = NULL;
};

}  // namespace

// A child lies past its host's own blocks and inside its stretch, counted from guestOffset (its
// start, or the end of its own blocks when containerOffset is set); anything else is refused and
// leaves the child without an index.
TEST_F(StackedAreas, ChildrenArePlacedOnlyInsideTheHostsRoom) {
  const struct {
    const char* name;
    int32_t guest, container, own, blocks;
    int32_t result, offset;
  } cases[] = {
      {"right past the host's own blocks", 4, -1, 3, 6, TARVOSA_ALLOC_AREA_OK, 4},
      {"ending at the host's end", 14, -1, 6, 6, TARVOSA_ALLOC_AREA_OK, 14},
      {"own blocks ending at guestOffset", 10, 0, 6, 6, TARVOSA_ALLOC_AREA_OK, 4},
      {"one block past the host's end", 15, -1, 6, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"over the host's own blocks", 3, -1, 3, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"ending at guestOffset, over the own blocks", 9, 0, 6, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST,
       0},
      {"own blocks beyond its stretch", 4, -1, 7, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"negative own blocks", 4, -1, -1, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"no stretch size", 4, -1, 0, -1, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"most negative guestOffset", INT32_MIN, 0, 6, 6, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
      {"largest stretch", 4, -1, 0, INT32_MAX, TARVOSA_ALLOC_AREA_OUTSIDE_HOST, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TarvosaObject area = child(host, c.guest, c.container, c.own, c.blocks);
    ASSERT_EQ(tarvosaAlloc_placeStackedChild(ct, area), c.result);
    if (c.result != TARVOSA_ALLOC_AREA_OK) {
      EXPECT_EQ(word(area, TARVOSA_AREA_INDEX), -1);
      EXPECT_FALSE(tarvosaAlloc_isStackedChild(t.heap, area));
      continue;
    }
    EXPECT_EQ(block(area), hostFirst + TARVOSA_BLOCK_WORDS * c.offset);
    int32_t index = word(area, TARVOSA_AREA_INDEX);
    ASSERT_GT(index, 1);
    EXPECT_EQ(t.heap->areas[index], area);
    EXPECT_TRUE(tarvosaAlloc_isStackedChild(t.heap, area));
    EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, area), TARVOSA_ALLOC_AREA_OUTSIDE_HOST)
        << "a child in use keeps its place";
    tarvosaAlloc_unregisterArea(ct, area);
    EXPECT_EQ(t.heap->areas[index], nullptr);
    EXPECT_EQ(block(area), nullptr) << "nothing points into the host any more";
    EXPECT_FALSE(tarvosaAlloc_isStackedChild(t.heap, area));
  }
  EXPECT_FALSE(tarvosaAlloc_isStackedChild(t.heap, host)) << "the host has pool memory";

  // Hosts that are not stacked areas with backing memory.
  TarvosaObject plain = newAreaObject(ct);
  ASSERT_EQ(tarvosaAlloc_allocateBackingMemory(ct, 10, plain), TARVOSA_ALLOC_AREA_OK);
  TarvosaObject unplaced = newStacked(4);
  tarvosaGC_setField(unplaced, TARVOSA_AREA_NUM_BLOCKS, 20);
  for (TarvosaObject parent : {static_cast<TarvosaObject>(NULL), plain, unplaced}) {
    TarvosaObject area = child(parent, 4, -1, 3, 6);
    EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, area), TARVOSA_ALLOC_AREA_OUTSIDE_HOST);
  }
  TarvosaObject orphan = child(host, 4, -1, 3, 6);
  tarvosaAlloc_freeBackingMemory(ct, host);
  EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, orphan), TARVOSA_ALLOC_AREA_OUTSIDE_HOST)
      << "a freed host";
}

// Host and child each allocate up to their own limit in their own blocks; a freed child's
// reference bytes are cleared and the next child in its place gets the same blocks again, and a
// freed host clears the blocks its own objects used.
TEST_F(StackedAreas, EachAreaFillsOnlyItsOwnBlocksAndFreeingGivesThemBack) {
  std::vector<TarvosaObject> hostObjects, childObjects, again;
  TarvosaObject area = child(host, 4, -1, 3, 16);
  ASSERT_EQ(tarvosaAlloc_placeStackedChild(ct, area), TARVOSA_ALLOC_AREA_OK);
  EXPECT_EQ(fill(host, &hostObjects), 4);
  EXPECT_EQ(fill(area, &childObjects), 3);
  for (int32_t i = 0; i < 4; i++) EXPECT_EQ(hostObjects[i], hostFirst + TARVOSA_BLOCK_WORDS * i);
  for (int32_t i = 0; i < 3; i++)
    EXPECT_EQ(childObjects[i], hostFirst + TARVOSA_BLOCK_WORDS * (4 + i));
  EXPECT_EQ(word(area, TARVOSA_AREA_STACKED_ALLOCATED), 3);
  EXPECT_EQ(word(host, TARVOSA_AREA_STACKED_ALLOCATED), 4);

  // A grandchild in the child's room, past the child's own 3 blocks.
  TarvosaObject inner = child(area, 3, -1, 2, 13);
  ASSERT_EQ(tarvosaAlloc_placeStackedChild(ct, inner), TARVOSA_ALLOC_AREA_OK);
  EXPECT_EQ(block(inner), hostFirst + TARVOSA_BLOCK_WORDS * 7);
  TarvosaObject tooLarge = child(area, 3, -1, 2, 14);
  EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, tooLarge), TARVOSA_ALLOC_AREA_OUTSIDE_HOST);
  tarvosaAlloc_unregisterArea(ct, inner);

  tarvosaAlloc_unregisterArea(ct, area);
  for (TarvosaObject o : childObjects) EXPECT_EQ(t.refByte(o), TARVOSA_REFS_NONE);
  EXPECT_EQ(word(area, TARVOSA_AREA_STACKED_ALLOCATED), 0);
  TarvosaObject next = child(host, 4, -1, 3, 16);
  ASSERT_EQ(tarvosaAlloc_placeStackedChild(ct, next), TARVOSA_ALLOC_AREA_OK);
  EXPECT_EQ(fill(next, &again), 3);
  EXPECT_EQ(again, childObjects) << "the same blocks again";
  tarvosaAlloc_unregisterArea(ct, next);

  tarvosaAlloc_freeBackingMemory(ct, host);
  for (TarvosaObject o : hostObjects) EXPECT_EQ(t.refByte(o), TARVOSA_REFS_NONE);
  EXPECT_EQ(word(host, TARVOSA_AREA_STACKED_ALLOCATED), 0);
  EXPECT_EQ(t.heap->poolFreeList[TARVOSA_FREE_RANGE_LENGTH], 40u) << "the pool is whole again";
}

// With every index taken a child gets none and no place; a freed index serves it.
TEST_F(StackedAreas, ChildWithoutAFreeIndexKeepsNoPlace) {
  std::vector<TarvosaObject> others;
  while (true) {
    TarvosaObject other = newAreaObject(ct);
    if (tarvosaAlloc_registerArea(ct, other) != TARVOSA_ALLOC_AREA_OK) break;
    others.push_back(other);
  }
  for (int32_t i = 0; i < TARVOSA_MAX_AREAS; i++) ASSERT_NE(t.heap->areas[i], nullptr) << i;
  TarvosaObject area = child(host, 4, -1, 3, 6);
  EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, area), TARVOSA_ALLOC_AREA_TOO_MANY);
  EXPECT_EQ(word(area, TARVOSA_AREA_INDEX), -1);
  EXPECT_EQ(block(area), nullptr);
  EXPECT_EQ(word(area, TARVOSA_AREA_NUM_BLOCKS), -1);
  tarvosaAlloc_unregisterArea(ct, others.back());
  tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, 6);
  EXPECT_EQ(tarvosaAlloc_placeStackedChild(ct, area), TARVOSA_ALLOC_AREA_OK);
  EXPECT_EQ(block(area), hostFirst + TARVOSA_BLOCK_WORDS * 4);
  tarvosaAlloc_unregisterArea(ct, area);
  for (TarvosaObject other : others) tarvosaAlloc_unregisterArea(ct, other);
}
