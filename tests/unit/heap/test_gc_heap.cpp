// Heap set-up and start, permanent roots, thread reference maps, chunks and the page table.
#include "heap/heap_fixture.h"
#include "huge_pages.h"

namespace {

// Reads an area's field as a signed number, so that counts and indices compare directly with the
// plain int values the tests expect.
int32_t areaField(TarvosaObject area, int word) {
  return static_cast<int32_t>(tarvosaGC_getField(area, word));
}

// A block is 8 words, so block 5 starts at word 40. The index is not checked: blocksInUse itself
// gives the address just past the last block in use, which the huge page test relies on.
TarvosaWord* blockAt(const TarvosaChunk* chunk, uint32_t index) {
  return chunk->blockBase + 8 * index;
}

}  // namespace

class HeapSetUp : public HeapTest {};

TEST_F(HeapSetUp, BuildsTheFirstChunkRootsAndAreas) {
  EXPECT_EQ(ct->heap, heap);
  EXPECT_EQ(heap->phase, GC_PHASE_INIT);
  ASSERT_EQ(heap->chunkCount, 1);
  const TarvosaChunk* chunk = heap->chunks[0];
  // The end marker sits in the last block in use, so totalBlocks counts it although it is not free
  // memory.
  EXPECT_EQ(heap->totalBlocks, static_cast<int32_t>(chunk->blocksInUse));
  EXPECT_EQ(t.nibble(blockAt(chunk, chunk->blocksInUse - 1)), TARVOSA_NIBBLE_END_MARKER);
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
  EXPECT_EQ(heap->lowWater, heap->totalBlocks / 9);
  EXPECT_EQ(heap->markStep, tarvosaGC_markStepSingleChunk);

  // The holder is a root node whose object is the whole run. The run's first block is its head, so
  // slot 0 of the map lies one block further on.
  TarvosaObject mapRun = tarvosaGC_rootNodeObject(ct->refMapHolder);
  EXPECT_EQ(ct->refMap, mapRun + TARVOSA_BLOCK_WORDS);
  EXPECT_EQ(ct->stackTop, 0);
  EXPECT_EQ(t.refByte(heap->rootList), TARVOSA_REFS_LIST_HEAD);
  EXPECT_EQ(t.refByte(heap->bootstrapRoots), TARVOSA_REFS_ROOT_STACK);
  TarvosaObject heapArea = heap->areas[0];
  TarvosaObject immortal = heap->areas[1];
  for (TarvosaObject rooted :
       {mapRun, heap->heapMonitor, heap->bootstrapRoots, heapArea, immortal}) {
    EXPECT_TRUE(t.isRooted(rooted));
  }
  // With no immortal memory in this set-up the immortal area has 0 blocks, and the heap area has
  // them all. The index is also the area's place in heap->areas.
  struct {
    TarvosaObject area;
    int32_t scope, index, numBlocks;
  } areas[] = {{heapArea, 0, 0, heap->totalBlocks}, {immortal, 1, 1, 0}};
  for (auto a : areas) {
    EXPECT_EQ(areaField(a.area, TARVOSA_AREA_SCOPE_STACK_INDEX), a.scope);
    EXPECT_EQ(areaField(a.area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX), 1);
    EXPECT_EQ(areaField(a.area, TARVOSA_AREA_INDEX), a.index);
    EXPECT_EQ(areaField(a.area, TARVOSA_AREA_NUM_BLOCKS), a.numBlocks);
    EXPECT_EQ(areaField(a.area, TARVOSA_AREA_FIRST_BLOCK), 0);
    // Bit w of the mask says whether word w is a reference, and the heap's own answer must agree
    // for each word. Word 0 is left out because it is the GC word.
    for (int w = 1; w < TARVOSA_MEMORY_AREA_WORDS; w++)
      EXPECT_EQ(tarvosaGC_isRefField(heap, a.area, w), (TARVOSA_MEMORY_AREA_REFS >> w) & 1) << w;
  }
  EXPECT_EQ(heap->areaList, immortal);
  EXPECT_EQ(heap->refListIndex, -1);
  EXPECT_EQ(heap->weakCleared, 1);
}

TEST(HeapSetUpPool, ImmortalAndScopedMemoryComeFromOneRootedRun) {
  TestHeapOptions options;
  options.immortalBytes = 64 * 1024;
  // One byte more than 1024 blocks of 32 bytes, so the size has to be rounded up to 1025 blocks.
  // The immortal size divides evenly into 2048.
  options.scopedBytes = 32 * 1024 + 1;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  TarvosaHeap* heap = t.heap;
  EXPECT_EQ(heap->immortalBlocks, 2048);
  EXPECT_EQ(heap->scopedBlocks, 1025);
  TarvosaObject immortal = heap->areas[1];
  EXPECT_EQ(areaField(immortal, TARVOSA_AREA_NUM_BLOCKS), 2048);
  // The scoped blocks are taken off the heap area's count, while the 2048 immortal blocks are not.
  EXPECT_EQ(areaField(heap->areas[0], TARVOSA_AREA_NUM_BLOCKS), heap->totalBlocks - 1025);
  EXPECT_EQ(areaField(immortal, TARVOSA_AREA_NEXT), 0) << "the immortal area is linked once";
  EXPECT_EQ(heap->areaList, immortal);

  // The run is laid out as one head block, then 1025 scoped blocks, then 2048 immortal blocks. The
  // pool's free range therefore starts one block into the run.
  TarvosaWord* pool = heap->poolFreeList;
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool[TARVOSA_FREE_RANGE_LENGTH], 1025u);
  TarvosaWord* run = pool - TARVOSA_BLOCK_WORDS;
  EXPECT_TRUE(t.isRooted(run));
  EXPECT_EQ(t.nibble(run), heap->blackCode | TARVOSA_NIBBLE_START | TARVOSA_NIBBLE_CONTINUES);
  // The immortal blocks begin where the scoped ones end, at block 1 + 1025 = 1026 of the run.
  EXPECT_EQ(
      tarvosaGC_toWord(tarvosaGC_toBlock(tarvosaGC_getField(immortal, TARVOSA_AREA_FIRST_BLOCK))),
      tarvosaGC_toWord(pool + TARVOSA_BLOCK_WORDS * 1025));
  // 1026 + 2048 = 3074 blocks, so the last has index 3073. It carries the black code without the
  // continue bit, which is what ends the run.
  EXPECT_EQ(t.nibble(run + TARVOSA_BLOCK_WORDS * 3073), heap->blackCode) << "last block of the run";
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
}

// Each case fails for a reason of its own, yet the caller sees the same two signs: a result of 0
// and a null heap pointer in the thread context.
TEST(HeapSetUpFailure, AnswersZeroAndClearsTheHeapPointer) {
  struct Case {
    const char* what;
    TestHeapOptions options;
  } cases[4];
  cases[0].what = "first chunk of 255 groups";
  // One group short of 256, the smallest room the chunk tests below see accepted.
  cases[0].options.capacityBytes = cases[0].options.initialBytes = 255 * 272 + 28;
  cases[1].what = "immortal memory larger than the heap";
  cases[1].options.immortalBytes = 2 << 20;
  cases[2].what = "memory pool beyond 0x7FFFFFFE blocks";
  // 2^40 bytes are 2^35 blocks, which no 32-bit block count can hold. The shift has to be done in
  // 64 bits, since it would overflow an int.
  cases[2].options.scopedBytes = int64_t{1} << 40;
  cases[3].what = "main thread map larger than the heap";
  // A slot is one word and a block holds 8, so this map needs at least 131072 blocks.
  cases[3].options.mapSlots = 1 << 20;
  for (const Case& c : cases) {
    TestHeap t(c.options);
    EXPECT_EQ(t.initResult, 0) << c.what;
    EXPECT_EQ(t.ct->heap, nullptr) << c.what;
  }
}

TEST(HeapSetUpPacing, ModeFieldsFollowTheConfiguration) {
  // A fixed rate of 0 is stored as -1, meaning none. A positive increment mode is doubled (3
  // becomes 6), while -2 is kept as it is. Of these cases, the one with everything at 0 gets a
  // reserve target; the others end up with a negative one.
  struct {
    int32_t fixedRate, mode, constWork;
    int32_t wantFixedRate, wantMode, wantConst;
    bool reserve;
  } cases[] = {{0, 0, 0, -1, 0, 0, true},
               {5, 0, 0, 5, 0, 0, false},
               {0, -2, 0, -1, -2, 0, false},
               {0, 3, 7, -1, 6, 7, false}};
  for (auto c : cases) {
    TestHeapOptions options;
    options.fixedRate = c.fixedRate;
    options.incrementMode = c.mode;
    options.constantWork = c.constWork;
    TestHeap t(options);
    ASSERT_EQ(t.initResult, 1);
    EXPECT_EQ(t.heap->fixedRate, c.wantFixedRate);
    EXPECT_EQ(t.heap->gcMode, c.wantMode);
    EXPECT_EQ(t.heap->constWork, c.wantConst);
    EXPECT_EQ(t.heap->reserveTarget >= 0, c.reserve);
  }
}

// Starting sets both inspection times to the given time and begins cycle 1 at once. The flip gives
// black the word 0 and white the word of all ones, with codes 1 and 2, so colours change meaning
// without a visit to each object.
TEST_F(HeapSetUp, StartFlipsIntoTheMarkPhase) {
  tarvosaGC_start(ct, 1234);
  EXPECT_EQ(heap->inspectionTimes[0], 1234);
  EXPECT_EQ(heap->inspectionTimes[1], 1234);
  EXPECT_EQ(heap->phase, GC_PHASE_MARK);
  EXPECT_EQ(heap->phaseStep, tarvosaGC_markStepSingleChunk);
  EXPECT_EQ(heap->cycleCount, 1);
  EXPECT_EQ(heap->white, 0xFFFFFFFFu);
  EXPECT_EQ(heap->black, 0u);
  EXPECT_EQ(heap->whiteCode, 2u);
  EXPECT_EQ(heap->blackCode, 1u);
  EXPECT_EQ(heap->greyList, heap->rootList) << "the root-list head is shaded at the flip";
}

// With this mode the start leaves the collector stopped: no flip takes place, so the cycle count
// stays at 0.
TEST(HeapStartNonIncremental, StopsWithoutAFlip) {
  TestHeapOptions options;
  options.incrementMode = -1;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  tarvosaGC_start(t.ct, 0);
  EXPECT_EQ(t.heap->phase, GC_PHASE_STOPPED);
  EXPECT_EQ(t.heap->cycleCount, 0);
}

// ---- Roots and thread maps ----------------------------------------------------------------

class Roots : public HeapTest {};

TEST_F(Roots, AddRootLinksAfterTheHeadAndRemoveRootUnlinks) {
  // The second argument is a mask of the words to trace; 0 makes an object without references.
  TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, 4);
  size_t before = t.rootedObjects().size();
  TarvosaObject node = tarvosaGC_addRoot(ct, obj);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(t.rootedObjects().front(), obj);
  EXPECT_EQ(t.rootedObjects().size(), before + 1);
  EXPECT_EQ(t.refByte(node), TARVOSA_REFS_ROOT_NODE);
  EXPECT_EQ(tarvosaGC_rootNodeObject(node), obj);
  EXPECT_EQ(tarvosaGC_rootNodeObject(NULL), nullptr);
  // Adding a root must leave the thread's own root stack as it found it.
  EXPECT_EQ(ct->stackTop, 0);

  // A second root is added before the first is removed, to show that unlinking a node leaves the
  // rest of the list intact. The size is again before + 1: obj has gone and second has come.
  TarvosaObject second = tarvosaAlloc_allocRootObject(ct, 0, 9);
  tarvosaGC_removeRoot(ct, node);
  EXPECT_FALSE(t.isRooted(obj));
  EXPECT_TRUE(t.isRooted(second));
  EXPECT_EQ(t.rootedObjects().size(), before + 1);
  // Words 1 and 2 are the node's list links; removal clears both, so the node no longer refers to
  // its old neighbours.
  EXPECT_EQ(node[1], 0u);
  EXPECT_EQ(node[2], 0u);
}

TEST_F(Roots, ThreadMapsAreRootedRunsAndCanBeReleased) {
  TarvosaThreadContext other = {};
  // A value other than the expected -1 shows that the set-up really writes the quota.
  other.heapQuota = 5;
  ASSERT_EQ(tarvosaGC_initThreadRoots(ct, &other, 100), 1);
  EXPECT_EQ(other.heap, heap);
  EXPECT_EQ(other.heapQuota, -1);
  EXPECT_EQ(other.usesReservedMemory, 1);
  TarvosaObject run = tarvosaGC_rootNodeObject(other.refMapHolder);
  ASSERT_EQ(other.refMap, run + TARVOSA_BLOCK_WORDS);
  EXPECT_TRUE(t.isRooted(run));
  // For 100 slots this is 117 / 8 + 1 = 15 blocks: the head and 14 blocks of map, which hold 112
  // words.
  const uint32_t blocks = (100 + 17) / 8 + 1;
  for (uint32_t i = 0; i < blocks; i++) {
    // The first block has the start bit and each block but the last has the continue bit, so the
    // run's length can be read from its nibbles.
    uint32_t expected = heap->blackCode | (i == 0 ? TARVOSA_NIBBLE_START : 0) |
                        (i + 1 < blocks ? TARVOSA_NIBBLE_CONTINUES : 0);
    EXPECT_EQ(t.nibble(run + 8 * i), expected) << i;
    // 255 marks all eight words of a map block as references, so that the collector traces every
    // slot. The head block has none.
    EXPECT_EQ(t.refByte(run + 8 * i), i == 0 ? 0 : 255) << i;
  }
  tarvosaGC_pushRoot(&other, run);
  EXPECT_EQ(other.refMap[0], tarvosaGC_toWord(run));
  // Popping clears the slot as well as moving the top, so a stale entry cannot keep an object
  // alive.
  tarvosaGC_popRoot(&other);
  EXPECT_EQ(other.refMap[0], 0u);

  tarvosaGC_releaseThreadRoots(ct, &other);
  EXPECT_EQ(other.refMap, nullptr);
  EXPECT_EQ(other.refMapHolder, nullptr);
  EXPECT_FALSE(t.isRooted(run));

  // From here the thread allocates in the immortal area, and the same call that succeeded above
  // has to be refused.
  ct->allocationArea = heap->areas[1];
  EXPECT_EQ(tarvosaGC_initThreadRoots(ct, &other, 100), 0)
      << "maps are never made in a memory area";
}

// ---- Chunks -------------------------------------------------------------------------------

class Chunks : public HeapTest {
 protected:
  using Memory = TestHeap::ChunkMemory;
  Memory chunkMemory(uint32_t groups) { return t.chunkMemory(groups); }
  // Without a table the chunk is offered on the current page table, and is accepted only if that
  // table already reaches its memory.
  int add(const Memory& m, bool withTable = true) { return t.addChunk(m, withTable); }
};

TEST_F(Chunks, AcceptsChunksFrom256GroupsOfInitialRoom) {
  for (uint32_t groups : {255u, 256u}) {
    SCOPED_TRACE(groups);
    Memory m = chunkMemory(groups);
    // Taken anew for each size, because both sizes are tried on the same heap: a refused chunk
    // must leave these figures and the page table untouched.
    int32_t freeBefore = heap->freeBlocks, totalBefore = heap->totalBlocks,
            count = heap->chunkCount;
    uint8_t* tableBefore = heap->pageTable;
    int ok = add(m);
    if (groups < 256) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(heap->chunkCount, count);
      EXPECT_EQ(heap->freeBlocks, freeBefore);
      EXPECT_EQ(heap->pageTable, tableBefore);
      continue;
    }
    ASSERT_EQ(ok, 1);
    const TarvosaChunk* chunk = heap->chunks[count];
    EXPECT_EQ(heap->chunkCount, count + 1);
    EXPECT_EQ(heap->chunks[count - 1]->next, chunk);
    // 256 groups of 8 blocks make 2048. The last block becomes the end marker, which leaves 2047
    // free.
    EXPECT_EQ(chunk->blocksInUse, 2048u);
    EXPECT_EQ(heap->freeBlocks - freeBefore, 2047);
    EXPECT_EQ(heap->totalBlocks - totalBefore, 2048);
    EXPECT_EQ(t.nibble(blockAt(chunk, 2047)), TARVOSA_NIBBLE_END_MARKER);
    for (uint32_t g = 0; g < 256; g++) {  // the memory came uncleared
      EXPECT_EQ(chunk->groupBase[g].greyLink, nullptr) << "group " << g;
      // A group's word holds 8 nibbles of 4 bits. Block 2047 is the last of group 255, so its
      // marker is in the top nibble, at bit 28; all other nibbles must have been cleared to 0.
      EXPECT_EQ(chunk->groupBase[g].stateBits, g == 255 ? TARVOSA_NIBBLE_END_MARKER << 28 : 0u)
          << "group " << g;
    }
    // The single-chunk mark step no longer applies once a second chunk exists.
    EXPECT_EQ(heap->markStep, tarvosaGC_markStepGeneral);
    EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
  }
}

TEST_F(Chunks, ReplacedPageTableCarriesOldEntriesOver) {
  // Mask 0x6 traces words 1 and 2. The object lies in the first chunk, so the field checks below
  // depend on its entries surviving both table replacements.
  TarvosaObject old = tarvosaAlloc_allocObject(ct, 0x6, 15);
  for (int i = 0; i < 2; i++) {  // the second replacement must keep the first new chunk's pages
    Memory m = chunkMemory(256);
    ASSERT_EQ(add(m), 1);
    EXPECT_EQ(heap->pageLow, m.low);
    EXPECT_EQ(heap->pageHigh, m.high);
  }
  for (int32_t c = 0; c < heap->chunkCount; c++) {
    const TarvosaChunk* chunk = heap->chunks[c];
    // 128 blocks are 4096 bytes, so this probes each page once. The chunk's last block is checked
    // separately because the steps can stop short of it.
    for (uint32_t i = 0; i < chunk->capacityBlocks; i += 128) {
      EXPECT_EQ(tarvosaGC_chunkIndexOf(heap, blockAt(chunk, i)), static_cast<uint32_t>(c))
          << "block " << i;
    }
    EXPECT_EQ(tarvosaGC_chunkIndexOf(heap, blockAt(chunk, chunk->capacityBlocks - 1)),
              static_cast<uint32_t>(c));
  }
  EXPECT_EQ(tarvosaGC_isRefField(heap, old, 2), 1);
  EXPECT_EQ(tarvosaGC_isRefField(heap, old, 13), 0);

  int inNewChunk = 0;
  // Takes one block at a time until the heap is full. The objects are dropped at once, but the
  // collector has not been started, so none comes back to be counted twice.
  for (TarvosaObject obj; (obj = tarvosaAlloc_allocObject(ct, 0, 1)) != NULL;) {
    EXPECT_EQ(tarvosaGC_checkPointer(heap, obj), nullptr);
    inNewChunk += tarvosaGC_chunkIndexOf(heap, obj) != 0;
  }
  // Each of the two new chunks gives 2047 blocks, its end marker excluded, so 4094 objects must
  // lie outside chunk 0.
  EXPECT_EQ(inNewChunk, 2 * 2047);
}

TEST_F(Chunks, RefusedWhenThePageTableWouldNotCoverEveryChunk) {
  Memory m = chunkMemory(256);
  EXPECT_EQ(add(m, false), 0) << "the current table does not reach the new memory";
  uint32_t chunkStart = tarvosaGC_toWord(m.start);
  // This table spans the new memory alone. Accepting it would leave the first chunk's pages
  // without entries.
  uint8_t* narrow = t.zeroed(tarvosaGC_pageSpan(chunkStart, tarvosaGC_toWord(m.end)));
  EXPECT_EQ(tarvosaGC_addChunk(ct, m.start, m.end, m.end, narrow, chunkStart,
                               tarvosaGC_toWord(m.end) + 4095),
            0)
      << "a new table must still cover the first chunk";
  EXPECT_EQ(heap->chunkCount, 1);
}

TEST_F(Chunks, GrantsTheNewBlocksToAWaitingThread) {
  // The thread waits for a run of 20 blocks and has a credit of 5. Adding the chunk must settle
  // both.
  ct->gcWaitBlocks = 20;
  ct->gcWorkCredit = 5;
  int32_t freeBefore = heap->freeBlocks;
  ASSERT_EQ(add(chunkMemory(256)), 1);
  ASSERT_NE(ct->gcGrantedBlock, nullptr);
  EXPECT_EQ(t.nibble(ct->gcGrantedBlock),
            heap->blackCode | TARVOSA_NIBBLE_START | TARVOSA_NIBBLE_CONTINUES);
  EXPECT_EQ(t.refByte(ct->gcGrantedBlock + 8), 255);
  EXPECT_EQ(ct->gcWorkCredit, 0);
  // Of the 2047 new blocks, 20 go to the waiting thread and 5 are charged against its credit, so
  // 2022 are added to the free count.
  EXPECT_EQ(heap->freeBlocks - freeBefore, 2047 - 20 - 5);
}

// Each growth step ends in an end marker of its own and keeps the old one, as a chunk of its own
// would: the step's free range stands apart, and the sweep passes the old marker.
TEST(ChunkGrowth, EachStepEndsInItsOwnMarker) {
  TestHeapOptions options;
  options.initialBytes = 512 * 1024;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  TarvosaHeap* heap = t.heap;
  TarvosaChunk* chunk = heap->chunks[0];
  uint32_t used = chunk->blocksInUse;
  int32_t freeBefore = heap->freeBlocks, totalBefore = heap->totalBlocks;

  // The last block of each step becomes its marker, so growth by 100 answers 99 usable blocks.
  ASSERT_EQ(tarvosaGC_growChunk(heap, chunk, 100), 99);
  ASSERT_EQ(tarvosaGC_growChunk(heap, chunk, 50), 49);
  // The old marker at used - 1 stays. The steps end at used + 99 and used + 149.
  for (uint32_t marker : {used - 1, used + 99, used + 149})
    EXPECT_EQ(t.nibble(blockAt(chunk, marker)), TARVOSA_NIBBLE_END_MARKER) << marker;
  // The second step's range starts right after the first step's marker, which keeps the two ranges
  // from being joined.
  EXPECT_EQ(heap->freeTail, blockAt(chunk, used + 100));
  EXPECT_EQ(heap->freeTail[TARVOSA_FREE_RANGE_LENGTH], 49u);
  EXPECT_EQ(heap->freeBlocks - freeBefore, 148);
  EXPECT_EQ(heap->totalBlocks - totalBefore, 150);

  int32_t room = static_cast<int32_t>(chunk->capacityBlocks - chunk->blocksInUse);
  EXPECT_EQ(tarvosaGC_growChunk(heap, chunk, 0x7FFFFFFF), room - 1)
      << "growth stops at the chunk's capacity";
  EXPECT_EQ(tarvosaGC_growChunk(heap, chunk, 10), 0);
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
  const char* why = tarvosaGC_verifyHeap(t.ct);
  EXPECT_EQ(why, nullptr) << why;

  // A whole cycle sweeps past the markers inside the chunk to its end.
  tarvosaGC_start(t.ct, 0);
  // The cycle count rises at the flip. Waiting for two more flips lets at least one full cycle,
  // sweep included, run between them.
  for (int32_t cycle = heap->cycleCount; heap->cycleCount < cycle + 2;)
    ASSERT_NE(tarvosaAlloc_allocObject(t.ct, 0, 1), nullptr);
  why = tarvosaGC_verifyHeap(t.ct);
  EXPECT_EQ(why, nullptr) << why;
}

// The blocks in use and their group records ask for huge pages as they become usable, up to the
// end of the huge page each ends in; the capacity beyond does not, so that a chunk reserved for
// growth costs no resident memory until it grows.
TEST(ChunkGrowth, HugePagesCoverOnlyThePartInUse) {
  constexpr uintptr_t HUGE = uintptr_t{2} << 20;
  TestHeapOptions options;
  options.capacityBytes = 40 * HUGE;  // group records of more than two huge pages
  options.initialBytes = 4 * HUGE;
  TestHeap t(options);
  ASSERT_EQ(t.initResult, 1);
  if (!hugePageAdviceTaken()) GTEST_SKIP() << "the kernel has no transparent huge pages";
  TarvosaChunk* chunk = t.heap->chunks[0];
  auto advised = [](uintptr_t at) { return hugePagesAdvised(reinterpret_cast<void*>(at)); };
  // Gives the next 2 MiB boundary: 5 MiB becomes 6 MiB, and an address already on a boundary
  // stays.
  auto roundUp = [](uintptr_t at) { return (at + HUGE - 1) & ~(HUGE - 1); };
  // Reads blocksInUse at each call, so it follows growth, while initialEnd keeps the value from
  // before it.
  auto blocksEnd = [&] { return reinterpret_cast<uintptr_t>(blockAt(chunk, chunk->blocksInUse)); };
  uintptr_t groups = reinterpret_cast<uintptr_t>(chunk->groupBase.get());
  uintptr_t initialEnd = blocksEnd();
  // There is one group record for 8 blocks, so this is the end of the records in use.
  uintptr_t groupsEnd = groups + sizeof(TarvosaBlockGroup) * chunk->blocksInUse / 8;
  EXPECT_TRUE(advised(initialEnd - 1));
  EXPECT_FALSE(advised(roundUp(initialEnd)));
  EXPECT_FALSE(advised(roundUp(groupsEnd)));

  // The request exceeds the room left, so growth fills the chunk to its capacity.
  ASSERT_GT(tarvosaGC_growChunk(t.heap, chunk, static_cast<int32_t>(chunk->capacityBlocks)), 0);
  EXPECT_TRUE(advised(roundUp(initialEnd)));
  // Looks just below the last boundary inside the blocks, since the huge page beyond it may be
  // only partly covered.
  EXPECT_TRUE(advised((blocksEnd() & ~(HUGE - 1)) - 1));
  EXPECT_TRUE(advised(roundUp(groups)));
  EXPECT_FALSE(advised(reinterpret_cast<uintptr_t>(chunk))) << "the descriptor's page is partial";
}
