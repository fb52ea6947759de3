// Allocation pacing: the dynamic rate and its band, work carried between allocations, the
// constant-work, fixed-rate and non-incremental steps, reserved memory, heap growth and
// allocation that runs out of memory.
#include <vector>

#include "heap/gc_fixture.h"

namespace {

// A phase step that does no work but records the budgets it was given; it answers overrun
// (a negative leftover) once when set.
std::vector<int32_t> budgets;
int32_t overrun = 0;
int32_t recordStep(TarvosaThreadContext* ct, int32_t budget) {
  TARVOSA_UNUSED(ct);
  budgets.push_back(budget);
  int32_t left = overrun;
  overrun = 0;
  return left;
}

int hookCalls = 0;
void countingHook(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  hookCalls++;
}

// Sets extraWork so that a whole cycle's work W is the given number of units.
void setCycleWork(TarvosaHeap* heap, int64_t work) {
  heap->extraWork = static_cast<int32_t>(work - 2 * int64_t{heap->totalBlocks});
}

}  // namespace

class Pacing : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    tarvosaGC_start(ct, 0);
    budgets.clear();
    overrun = 0;
    hookCalls = 0;
    heap->lowMemoryHook = countingHook;
  }
};

TEST_F(Pacing, RateFollowsTheFreeShareOfACycle) {
  int32_t free = heap->freeBlocks;
  setCycleWork(heap, 4 * int64_t{free});  // free = W / 4
  tarvosaGC_recomputeRate(ct);
  EXPECT_EQ(heap->workRate, 0);
  EXPECT_EQ(heap->bulkThreshold, free);
  EXPECT_EQ(heap->bandHigh, heap->totalBlocks);

  setCycleWork(heap, 8 * int64_t{free});  // free = W / 8: 8 units per block
  tarvosaGC_recomputeRate(ct);
  EXPECT_EQ(heap->workRate, 64);
  EXPECT_EQ(heap->bandLow, free);
  EXPECT_EQ(heap->bulkThreshold, free);
  EXPECT_EQ(heap->bandHigh, 8 * 8 * free / 63);
  EXPECT_EQ(hookCalls, 0);

  heap->lowWater = free;  // at low water the growth hook runs first
  tarvosaGC_recomputeRate(ct);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(heap->workRate, 64);
}

TEST_F(Pacing, CriticallyLowMemoryDoesEmergencyWorkAfterAFinishRequest) {
  setCycleWork(heap, 8 * int64_t{heap->freeBlocks});
  heap->criticalWater = heap->freeBlocks;
  ct->gcFinishRequest = 1;
  int32_t cycles = heap->cycleCount;
  tarvosaGC_recomputeRate(ct);
  EXPECT_EQ(heap->workRate, TARVOSA_CRITICAL_WORK_RATE);
  EXPECT_EQ(heap->bulkThreshold, -1);
  EXPECT_EQ(heap->bandHigh, 0);
  EXPECT_EQ(ct->gcFinishRequest, 0);
  EXPECT_GE(heap->cycleCount, cycles + 2) << "a whole collection ran first";

  heap->constWork = 1;  // the constant-work mode never switches to emergency work
  heap->criticalWater = heap->freeBlocks;
  setCycleWork(heap, 8 * int64_t{heap->freeBlocks});
  tarvosaGC_recomputeRate(ct);
  EXPECT_EQ(heap->workRate, 64);
}

// Work is paid in whole units; the fraction and any work done beyond the budget carry over.
TEST_F(Pacing, DynamicStepCarriesFractionsAndOverrun) {
  heap->phaseStep = recordStep;
  heap->workRate = 12;  // 1.5 units per block
  heap->bulkThreshold = heap->bandLow = 0;
  ASSERT_EQ(tarvosaGC_stepDynamic(ct, 3), 1);  // 36 eighths: 5 units, 4 eighths ahead
  ASSERT_EQ(tarvosaGC_stepDynamic(ct, 1), 1);  // 12 - 4 = 8 eighths: 1 unit
  overrun = -3;
  ASSERT_EQ(tarvosaGC_stepDynamic(ct, 1), 1);  // 1.5 units owed: 2 done, then 3 more by overrun
  ASSERT_EQ(tarvosaGC_stepDynamic(ct, 1), 1);  // credit covers it
  EXPECT_EQ(budgets, (std::vector<int32_t>{5, 1, 2}));
  heap->phaseStep = heap->markStep;
  tarvosaGC_giveBack(heap, 6);
}

// Every payment is counted with its blocks and the work it did, overrun included; the most work
// per block of one payment is kept for the cycle and, once it ends, for the run, and the work is
// the paying thread's own.
TEST_F(Pacing, CountersGiveTheWorkOfEveryPayment) {
  int32_t phase = heap->phase;
  heap->phase = GC_PHASE_INIT;  // keeps the stress build's extra cycles out of the payments
  heap->phaseStep = recordStep;
  heap->workRate = 64;  // 8 units per block
  heap->bulkThreshold = heap->bandLow = 0;
  tarvosaGC_updateFreeFloor(heap);
  const TarvosaGCCounters before = heap->counters;
  const int64_t threadUnits = ct->gcUnits;
  ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);
  ASSERT_EQ(tarvosaGC_pay(ct, 3), 1);
  overrun = -5;
  ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);  // 8 units asked, 13 done
  ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);  // 5 units of credit: 3 done
  EXPECT_EQ(budgets, (std::vector<int32_t>{8, 24, 8, 3}));
  const TarvosaGCCounters& c = heap->counters;
  EXPECT_EQ(c.payments - before.payments, 4);
  EXPECT_EQ(c.blocksPaid - before.blocksPaid, 6);
  EXPECT_EQ(c.workUnits - before.workUnits, 8 + 24 + 13 + 3);
  EXPECT_EQ(ct->gcUnits - threadUnits, 8 + 24 + 13 + 3);
  EXPECT_EQ(c.cycleMaxUnits, 13);

  int32_t free = heap->freeBlocks;  // refused: counted as entered, its blocks not as paid
  EXPECT_EQ(tarvosaGC_pay(ct, free + 1), 0);
  EXPECT_EQ(c.payments - before.payments, 5);
  EXPECT_EQ(c.blocksPaid - before.blocksPaid, 6);
  EXPECT_EQ(c.cycleMaxUnits, 13) << "a large request is measured per block";
  tarvosaGC_reportCycle(ct);
  EXPECT_EQ(c.maxBlockUnits, 13);
  EXPECT_EQ(c.cycleMaxUnits, 0);
  heap->phaseStep = heap->markStep;
  heap->phase = phase;
  tarvosaGC_giveBack(heap, 6);
}

// With no block above the threshold (the sweep has just freed some) one block is taken alone: the
// band gives the threshold back, the work is paid at the rate and counted like any payment's; with
// no free block the payment is refused, counted as entered, its block not as paid.
TEST_F(Pacing, OneBlockBelowTheThresholdIsTakenAloneAndCounted) {
  int32_t phase = heap->phase;
  heap->phase = GC_PHASE_INIT;
  heap->phaseStep = recordStep;
  int32_t free = heap->freeBlocks;
  heap->workRate = 64;  // 8 units per block
  heap->workCarry = 0;
  heap->bandLow = free - 10;
  heap->bandHigh = free;
  tarvosaGC_dropBulkThreshold(heap);
  const TarvosaGCCounters before = heap->counters;
  const int64_t threadUnits = ct->gcUnits;
  ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);
  EXPECT_EQ(heap->freeBlocks, free - 1);
  EXPECT_EQ(heap->bulkThreshold, free - 10);
  EXPECT_EQ(heap->counters.rateChanges, before.rateChanges);
  EXPECT_EQ(budgets, (std::vector<int32_t>{8}));
  EXPECT_EQ(heap->counters.payments - before.payments, 1);
  EXPECT_EQ(heap->counters.blocksPaid - before.blocksPaid, 1);
  EXPECT_EQ(heap->counters.workUnits - before.workUnits, 8);
  EXPECT_EQ(ct->gcUnits - threadUnits, 8);
  EXPECT_GE(heap->counters.cycleMaxUnits, 8);

  heap->freeBlocks = 0;
  tarvosaGC_dropBulkThreshold(heap);
  EXPECT_EQ(tarvosaGC_pay(ct, 1), 0);
  EXPECT_EQ(heap->freeBlocks, 0);
  EXPECT_EQ(heap->bulkThreshold, -1);
  EXPECT_EQ(heap->counters.payments - before.payments, 2);
  EXPECT_EQ(heap->counters.blocksPaid - before.blocksPaid, 1);
  EXPECT_EQ(budgets.size(), 1u);
  heap->freeBlocks = free;
  heap->phaseStep = heap->markStep;
  heap->phase = phase;
  tarvosaGC_recomputeRate(ct);
}

// At rate 0 blocks above the threshold cost no work but are counted; a payment that reaches the
// threshold takes the rest one at a time, which computes a new rate.
TEST_F(Pacing, PaymentsAtRateZeroAreCountedAndStopAtTheThreshold) {
  int32_t phase = heap->phase;
  heap->phase = GC_PHASE_INIT;
  heap->phaseStep = recordStep;
  int32_t free = heap->freeBlocks;
  heap->workRate = 0;
  heap->bulkThreshold = heap->bandLow = free - 6;
  tarvosaGC_updateFreeFloor(heap);
  const TarvosaGCCounters before = heap->counters;
  ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);
  ASSERT_EQ(tarvosaGC_pay(ct, 3), 1);
  EXPECT_EQ(heap->freeBlocks, free - 4);
  EXPECT_EQ(heap->counters.rateChanges, before.rateChanges);
  ASSERT_EQ(tarvosaGC_pay(ct, 3), 1);  // two above the threshold, then one at a time
  EXPECT_EQ(heap->freeBlocks, free - 7);
  EXPECT_EQ(heap->counters.rateChanges, before.rateChanges + 1);
  EXPECT_TRUE(budgets.empty());
  EXPECT_EQ(heap->counters.payments - before.payments, 3);
  EXPECT_EQ(heap->counters.blocksPaid - before.blocksPaid, 7);
  EXPECT_EQ(heap->counters.workUnits, before.workUnits);
  heap->phaseStep = heap->markStep;
  heap->phase = phase;
  tarvosaGC_giveBack(heap, 7);
}

// Payments without work follow the rate as it changes: work as soon as the rate is above 0, even
// for blocks above the threshold, and none again at rate 0.
TEST_F(Pacing, PaymentsWithoutWorkFollowTheRate) {
  int32_t phase = heap->phase;
  heap->phase = GC_PHASE_INIT;
  heap->phaseStep = recordStep;
  int32_t free = heap->freeBlocks;
  struct {
    int64_t cycleWork;
    bool works;
  } steps[] = {{2 * int64_t{free}, false},              // rate 0, free blocks above the threshold
               {16 * int64_t{free} + free / 16, true},  // rate 129, a few blocks above it
               {2 * int64_t{free}, false}};
  for (auto s : steps) {
    setCycleWork(heap, s.cycleWork);
    tarvosaGC_recomputeRate(ct);
    ASSERT_GT(tarvosaGC_blocksAbove(heap), 0);
    budgets.clear();
    ASSERT_EQ(tarvosaGC_pay(ct, 1), 1);
    EXPECT_EQ(!budgets.empty(), s.works) << "rate " << heap->workRate;
  }
  heap->phaseStep = heap->markStep;
  heap->phase = phase;
  tarvosaGC_giveBack(heap, 3);
}

TEST_F(Pacing, ARefusedStepGivesBackWhatItTook) {
  int32_t free = heap->freeBlocks;
  heap->bulkThreshold = free - 3;  // three blocks at the current rate, then one at a time
  heap->workRate = 0;
  heap->phaseStep = recordStep;
  int32_t wanted = free + 1;
  EXPECT_EQ(tarvosaGC_stepDynamic(ct, wanted), 0);
  EXPECT_EQ(heap->freeBlocks, free);
  EXPECT_EQ(heap->bulkThreshold, -1);
  heap->phaseStep = heap->markStep;
}

TEST(PacingModes, WorkPerBlockOfConstantAndFixedModes) {
  struct Case {
    const char* name;
    int32_t fixedRate, mode;
    int32_t units;
  } cases[] = {{"constant work 3", 0, 3, 6}, {"fixed rate 5", 5, 0, 2 * ((5 + 199) / 5) + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeapOptions options;
    options.fixedRate = c.fixedRate;
    options.incrementMode = c.mode;
    TestHeap t(options);
    ASSERT_EQ(t.initResult, 1);
    tarvosaGC_start(t.ct, 0);
    t.heap->phaseStep = recordStep;
    budgets.clear();
    int32_t free = t.heap->freeBlocks;
    ASSERT_EQ(t.heap->allocStep(t.ct, 2), 1);
    EXPECT_EQ(budgets, (std::vector<int32_t>{c.units, c.units}));
    EXPECT_EQ(t.heap->freeBlocks, free - 2);
    if (c.fixedRate) {
      EXPECT_EQ(t.heap->freeMin, free - 2);
    }
    if (c.mode) {  // with 129 blocks left or fewer the work comes from the cycle
      ASSERT_EQ(tarvosaGC_takeFree(t.heap, t.heap->freeBlocks - 130), 1);
      budgets.clear();
      ASSERT_EQ(t.heap->allocStep(t.ct, 1), 1);
      EXPECT_EQ(budgets,
                (std::vector<int32_t>{static_cast<int32_t>(tarvosaGC_cycleWork(t.heap) >> 6)}));
    }
    free = t.heap->freeBlocks;
    EXPECT_EQ(t.heap->allocStep(t.ct, free + 1), 0);
    EXPECT_EQ(t.heap->freeBlocks, free) << "a refused step gives back what it took";
  }
}

// ---- Reserved memory ----------------------------------------------------------------------

TEST_F(Pacing, ReservedMemoryServesWithoutWorkAndFallsBackWhenEmpty) {
  ASSERT_GT(heap->reserveTarget, 0);
  EXPECT_EQ(heap->reserveTarget, heap->totalBlocks * 10 / 100) << "10 % of the blocks made usable";
  int32_t free = heap->freeBlocks;
  tarvosaGC_runMemoryReservation(ct, 0);
  EXPECT_EQ(heap->reserveHeld, heap->reserveTarget);
  EXPECT_EQ(heap->freeBlocks, free - heap->reserveTarget);
  EXPECT_EQ(heap->allocStep, tarvosaGC_stepReserved);

  heap->phaseStep = recordStep;
  heap->workRate = 64;
  heap->bulkThreshold = 0;
  ASSERT_EQ(heap->allocStep(ct, 5), 1);
  EXPECT_TRUE(budgets.empty()) << "reserved blocks cost no work";
  EXPECT_EQ(heap->reserveHeld, heap->reserveTarget - 5);
  EXPECT_EQ(heap->reserveMin, heap->reserveTarget - 5);

  ct->usesReservedMemory = 0;
  ASSERT_EQ(heap->allocStep(ct, 1), 1);
  EXPECT_EQ(budgets.size(), 1u) << "threads below the reserve priority pay as usual";
  ct->usesReservedMemory = 1;

  int32_t held = heap->reserveHeld;
  free = heap->freeBlocks;
  ASSERT_EQ(heap->allocStep(ct, held + 4), 1);
  EXPECT_EQ(heap->reserveHeld, 0);
  EXPECT_EQ(heap->freeBlocks, free - 4) << "the rest is paid from the free blocks";
  EXPECT_EQ(heap->allocStep, tarvosaGC_stepDynamic);
  heap->phaseStep = heap->markStep;
}

TEST(ReservedMemoryUse, FollowsPriorityAndLeastEligible) {
  TestHeap t;
  ASSERT_EQ(t.initResult, 1);
  t.heap->reservePriority = 20;
  struct {
    int32_t priority, leastEligible, uses;
  } cases[] = {{19, 0, 0}, {20, 0, 1}, {30, 0, 1}, {30, 1, 0}};
  for (auto c : cases) {
    t.ct->basePriority = c.priority;
    t.ct->leastEligible = c.leastEligible;
    tarvosaGC_updateReservedMemoryUse(t.ct);
    EXPECT_EQ(t.ct->usesReservedMemory, c.uses) << c.priority << " " << c.leastEligible;
  }
}

// ---- Heap growth --------------------------------------------------------------------------

class Growth : public ::testing::Test {
 protected:
  static constexpr uint32_t kInitial = 1u << 20;
  static constexpr int64_t kIncrement = 512 * 1024;

  static TestHeapOptions options() {
    TestHeapOptions o;
    o.capacityBytes = 2u << 20;
    o.initialBytes = kInitial;
    return o;
  }
  Growth() : t(options()) {
    ensureResourceRegistry();
    t.heap->lowMemoryHook = tarvosaGC_growHeapHook;
    t.vm->config.heapSizeIncrement = kIncrement;
    t.vm->config.maxHeapSize = 3 * kIncrement + kInitial;
    t.vm->currentHeapSize = kInitial;
  }

  TestHeap t;
};

TEST_F(Growth, FirstChunkThenNewChunksUpToTheMaximum) {
  ASSERT_EQ(t.initResult, 1);
  TarvosaHeap* heap = t.heap;
  TarvosaChunk* first = heap->chunks[0];
  uint32_t room = first->capacityBlocks - first->blocksInUse;
  ASSERT_GT(room, kIncrement / 32);
  ASSERT_LT(room, 2 * kIncrement / 32);

  tarvosaGC_growHeapHook(t.ct);
  EXPECT_EQ(t.vm->currentHeapSize, kInitial + kIncrement);
  EXPECT_EQ(first->capacityBlocks - first->blocksInUse, room - kIncrement / 32);
  ASSERT_EQ(heap->chunkCount, 1);
  EXPECT_EQ(heap->markStep, tarvosaGC_markStepSingleChunk);

  // The rest of the reserve is less than a step: the step is a new chunk.
  uint32_t pageLow = heap->pageLow, pageHigh = heap->pageHigh;
  tarvosaGC_growHeapHook(t.ct);
  ASSERT_EQ(heap->chunkCount, 2);
  EXPECT_EQ(t.vm->currentHeapSize, kInitial + 2 * kIncrement);
  EXPECT_EQ(heap->markStep, tarvosaGC_markStepGeneral);
  EXPECT_LE(heap->pageLow, pageLow);
  EXPECT_GE(heap->pageHigh, pageHigh);

  t.vm->config.maxHeapSize = t.vm->currentHeapSize + 300 * 1024;  // the next growth is cut to this
  int64_t before = t.vm->currentHeapSize;
  tarvosaGC_growHeapHook(t.ct);
  ASSERT_EQ(heap->chunkCount, 3);
  EXPECT_EQ(t.vm->currentHeapSize, t.vm->config.maxHeapSize) << "growth is cut to the maximum";
  EXPECT_GE(heap->chunks[2]->blocksInUse * 32,
            static_cast<uint32_t>(t.vm->config.maxHeapSize - before) - 32);
  EXPECT_EQ(t.vm->config.heapSizeIncrement, kIncrement);

  tarvosaGC_growHeapHook(t.ct);
  EXPECT_EQ(t.vm->config.heapSizeIncrement, 0) << "at the maximum growth stops for good";
  const char* why = tarvosaGC_verifyHeap(t.ct);
  EXPECT_EQ(why, nullptr) << why;
}

// Growth inside the first chunk's reserve adds what new chunks would: every figure the pacing,
// the program and its tools read, and the free ranges allocation takes from, are those of a heap
// without the reserve; only the reserved heap keeps one chunk.
TEST(GrowthFigures, InTheReserveAsInNewChunks) {
  ensureResourceRegistry();
  // Laid out as start-up lays out a heap block: whole groups, the descriptor and alignment slack.
  constexpr uint32_t kInitial = 3855 * TARVOSA_GROUP_COST + TARVOSA_CHUNK_DESCRIPTOR_BYTES + 31;
  constexpr int64_t kIncrement = 512 * 1024;
  auto grow = [&](uint32_t capacity, int32_t* chunks) {
    TestHeapOptions o;
    o.capacityBytes = capacity;
    o.initialBytes = kInitial;
    TestHeap t(o);
    EXPECT_EQ(t.initResult, 1);
    TarvosaHeap* heap = t.heap;
    t.vm->config.heapSizeIncrement = kIncrement;
    t.vm->config.maxHeapSize = kInitial + 4 * kIncrement + 1000;  // the last step is cut
    t.vm->currentHeapSize = kInitial;
    std::vector<int64_t> figures;
    for (int32_t step = 0; step < 6; step++) {
      t.ct->gcWaitBlocks = step == 1 ? 20001 : 0;  // a run larger than a step, granted
      t.ct->gcGrantedBlock = NULL;
      tarvosaGC_growHeapHook(t.ct);
      figures.insert(figures.end(),
                     {t.vm->currentHeapSize, t.vm->config.heapSizeIncrement, heap->totalBlocks,
                      heap->freeBlocks, heap->freeMin, heap->lowWater, heap->criticalWater,
                      heap->reserveTarget, heap->softThreshold, t.ct->gcGrantedBlock != NULL});
      for (TarvosaWord* r = heap->freeHead; r != NULL;
           r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT]))
        figures.push_back(r[TARVOSA_FREE_RANGE_LENGTH]);
    }
    const char* why = tarvosaGC_verifyHeap(t.ct);
    EXPECT_EQ(why, nullptr) << why;
    *chunks = heap->chunkCount;
    return figures;
  };
  int32_t chunks = 0, reservedChunks = 0;
  std::vector<int64_t> inNewChunks = grow(kInitial, &chunks);
  std::vector<int64_t> inReserve = grow(8u << 20, &reservedChunks);
  EXPECT_EQ(inReserve, inNewChunks);
  EXPECT_EQ(chunks, 5);
  EXPECT_EQ(reservedChunks, 1);
}

// Kept objects fill the heap: pacing grows it, then allocation answers NULL, and the heap is
// still sound.
TEST_F(Growth, AllocationGrowsTheHeapThenRunsOutWithNull) {
  ASSERT_EQ(t.initResult, 1);
  TarvosaThreadContext* ct = t.ct;
  tarvosaGC_start(ct, 0);
  TarvosaObject node = tarvosaGC_addRoot(ct, NULL);
  ASSERT_NE(node, nullptr);
  const int32_t length = kStress ? 4000 : 400;  // fewer, larger arrays when every one collects
  int64_t keptBytes = 0;
  for (;;) {
    TarvosaObject array = tarvosaAlloc_allocRefArray(ct, length);
    if (array == NULL) break;
    tarvosaArray_setRef(ct, array, 0, tarvosaGC_rootNodeObject(node));
    tarvosaGC_storeRef(ct, node + TARVOSA_ROOT_NODE_OBJECT, array);
    keptBytes += (length + 11) / 8 * 32;
  }
  EXPECT_GE(t.heap->chunkCount, 2);
  EXPECT_EQ(t.vm->config.heapSizeIncrement, 0);
  EXPECT_GT(keptBytes, t.vm->config.maxHeapSize * 8 / 10);
  EXPECT_EQ(ct->stackTop, 0);
  const char* why = tarvosaGC_verifyHeap(ct);
  EXPECT_EQ(why, nullptr) << why;
}
