// Allocation pacing: every block taken from the free pool first pays its share of collector
// work. The dynamic, constant-work, fixed-rate and non-incremental steps, and reserved memory
// for threads of high priority, refilled in advance by the memory-reservation thread.
#include <stdlib.h>

#include "tarvosa/alloc.h"

// Work rates are kept in eighths of a unit.
static constexpr int64_t EIGHTHS = 8;
// A quarter of a cycle's work in free blocks lets allocation run without work.
static constexpr int64_t FREE_QUARTER = 4;
// The constant-work mode derives its work from the cycle when this few blocks are left.
static constexpr int32_t CONSTANT_WORK_LOW_BLOCKS = 129;
static constexpr int32_t CONSTANT_WORK_LOW_SHIFT = 6;
// The non-incremental step grows the heap when less than a quarter of it is left after a
// collection.
static constexpr int32_t NON_INCREMENTAL_GROWTH_PERCENT = 25;

// Runs phase steps until the budget is spent; answers what was spent beyond it (<= 0).
static int32_t work(TarvosaThreadContext* ct, int32_t budget) {
  TarvosaHeap* heap = ct->heap;
  int64_t units = budget;
  while (budget > 0) {
    budget = heap->phaseStep(ct, budget);
    tarvosaScheduler_poll(ct);
  }
  if (units > 0) {
    heap->counters.workUnits += units - budget;
    ct->gcUnits += units - budget;
  }
  return budget;
}

#if defined(TARVOSA_GC_STRESS)
// Budget of each phase step of the stress build's cycles: small, so that the work stops soon
// after the flip that ends the cycle.
static constexpr int32_t STRESS_BUDGET = 64;

// Allocations between two completed cycles: TARVOSA_GC_STRESS_INTERVAL, 1 when unset. Whole
// programs set a larger one; every cycle still ends with the heap checks.
static int32_t stressInterval() {
  static const int32_t interval = [] {
    const char* text = getenv("TARVOSA_GC_STRESS_INTERVAL");
    long value = text == NULL ? 1 : strtol(text, NULL, 10);
    return value < 1 ? 1 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
  }();
  return interval;
}

// Every allocation (or every interval-th) completes the cycle in progress; the collector checks
// the whole heap at the end of every mark and every sweep.
static void stressCycle(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  if (heap->phase == GC_PHASE_INIT) return;
  static int32_t countdown = 0;  // allocations run on the one CPU, one at a time
  if (--countdown > 0) return;
  countdown = stressInterval();
  if (heap->gcMode < 0) {
    if (heap->gcMode != TARVOSA_GC_MODE_ATOMIC) tarvosaGC_collect(ct);
    return;
  }
  int32_t cycle = heap->cycleCount;
  while (heap->cycleCount == cycle) {
    heap->phaseStep(ct, STRESS_BUDGET);
    tarvosaScheduler_poll(ct);
  }
}
#endif

int tarvosaGC_pay(TarvosaThreadContext* ct, int32_t blocks) {
#if defined(TARVOSA_GC_STRESS)
  stressCycle(ct);
#endif
  TarvosaGCCounters* counters = &ct->heap->counters;
  int64_t before = ct->gcUnits;
  int ok = ct->heap->allocStep(ct, blocks);
  // Work per block: a large array pays in proportion to its blocks.
  int64_t spent = ct->gcUnits - before;
  int64_t units = spent <= 0 || blocks <= 0 ? 0
                  : blocks == 1             ? spent
                                            : (spent + blocks - 1) / blocks;
  counters->payments++;
  if (ok) counters->blocksPaid += blocks;
  if (units > counters->maxBlockUnits) counters->maxBlockUnits = units;
  if (units > counters->cycleMaxUnits) counters->cycleMaxUnits = units;
  return ok;
}

// ---- Dynamic pacing -----------------------------------------------------------------------

static void setBand(TarvosaHeap* heap, int32_t rate, int32_t low, int32_t high) {
  heap->workRate = rate;
  heap->bulkThreshold = heap->bandLow = low;
  heap->bandHigh = high;
}

// The rate makes the rest of the cycle's work fit into the free blocks left. After the growth
// hook the heap may be roomy again; then allocation is free of work as before it.
void tarvosaGC_recomputeRate(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  heap->counters.rateChanges++;
  int64_t w = tarvosaGC_cycleWork(heap);
  int64_t quarter = w / FREE_QUARTER;
  if (heap->freeBlocks <= heap->lowWater && heap->freeBlocks < quarter) heap->lowMemoryHook(ct);
  int64_t free = heap->freeBlocks;
  if (free >= quarter) {
    setBand(heap, 0, static_cast<int32_t>(quarter), heap->totalBlocks);
    return;
  }
  if (free <= heap->criticalWater && heap->constWork == 0) {
    if (ct->gcFinishRequest) {
      tarvosaGC_collect(ct);
      ct->gcFinishRequest = 0;
    }
    setBand(heap, TARVOSA_CRITICAL_WORK_RATE, -1, 0);
    return;
  }
  int64_t x = EIGHTHS * w;
  int64_t rate = free == 0 ? x : (x + free - 1) / free;
  if (rate > INT32_MAX) rate = INT32_MAX;
  setBand(heap, static_cast<int32_t>(rate), static_cast<int32_t>(x / rate),
          static_cast<int32_t>(x / (rate - 1)));
}

// Pays the collector work of c blocks at the current rate, carrying fractions of a unit.
static void payWork(TarvosaThreadContext* ct, int32_t c) {
  TarvosaHeap* heap = ct->heap;
  if (heap->workRate <= 0) return;
  int64_t e = int64_t{heap->workRate} * c - heap->workCarry;
  int64_t units = (e + 7) / EIGHTHS;
  heap->workCarry = static_cast<int32_t>(EIGHTHS * units - e);
  if (units <= 0) return;
  tarvosaGC_workStarts(ct);
  int32_t left = work(ct, static_cast<int32_t>(units < INT32_MAX ? units : INT32_MAX));
  heap->workCarry += static_cast<int32_t>(EIGHTHS * -int64_t{left});
  tarvosaGC_workEnds(ct);
}

// Blocks taken at once while free memory stays above the threshold; else one at a time, the
// rate kept while the free blocks stay in its band.
static int32_t takeDynamic(TarvosaThreadContext* ct, int32_t wanted) {
  TarvosaHeap* heap = ct->heap;
  if (static_cast<uint32_t>(heap->freeBlocks) > static_cast<uint32_t>(heap->bulkThreshold)) {
    int32_t c = heap->freeBlocks - heap->bulkThreshold;
    if (c > wanted) c = wanted;
    heap->freeBlocks -= c;
    return c;
  }
  if (heap->freeBlocks == 0) return 0;
  heap->freeBlocks--;
  if (heap->bulkThreshold == -1 && heap->freeBlocks >= heap->bandLow &&
      heap->freeBlocks < heap->bandHigh) {
    heap->bulkThreshold = heap->bandLow;
  } else {
    tarvosaGC_recomputeRate(ct);
  }
  return 1;
}

// Blocks taken by a step that then fails go back.
static int refuse(TarvosaHeap* heap, int32_t taken) {
  tarvosaGC_giveBack(heap, taken);
  return 0;
}

int tarvosaGC_stepDynamic(TarvosaThreadContext* ct, int32_t blocks) {
  int32_t taken = 0;
  while (taken < blocks) {
    int32_t c = takeDynamic(ct, blocks - taken);
    if (c == 0) return refuse(ct->heap, taken);
    taken += c;
    payWork(ct, c);
    tarvosaScheduler_poll(ct);
  }
  return 1;
}

// ---- Constant work and fixed rate ---------------------------------------------------------

// The work of one block taken: the growth hook when the last free block went, then units.
static void workForBlock(TarvosaThreadContext* ct, int64_t units) {
  if (ct->heap->freeBlocks == 0) ct->heap->lowMemoryHook(ct);
  work(ct, static_cast<int32_t>(units < INT32_MAX ? units : INT32_MAX));
  tarvosaScheduler_poll(ct);
}

int tarvosaGC_stepConstantWork(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  tarvosaGC_workStarts(ct);
  int32_t taken = 0;
  for (; taken < blocks && heap->freeBlocks >= 1; taken++) {
    heap->freeBlocks--;
    int64_t units = heap->gcMode;
    if (heap->freeBlocks <= CONSTANT_WORK_LOW_BLOCKS && heap->constWork == 0) {
      units = tarvosaGC_cycleWork(heap) >> CONSTANT_WORK_LOW_SHIFT;
    }
    workForBlock(ct, units);
  }
  tarvosaGC_workEnds(ct);
  return taken == blocks ? 1 : refuse(heap, taken);
}

int tarvosaGC_stepFixedRate(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  int32_t units = 2 * ((heap->fixedRate + 199) / heap->fixedRate) + 4;
  tarvosaGC_workStarts(ct);
  int32_t taken = 0;
  for (; taken < blocks && heap->freeBlocks >= 1; taken++) {
    heap->freeBlocks--;
    if (heap->freeBlocks < heap->freeMin) heap->freeMin = heap->freeBlocks;
    workForBlock(ct, units);
  }
  tarvosaGC_workEnds(ct);
  return taken == blocks ? 1 : refuse(heap, taken);
}

// ---- Non-incremental collections ----------------------------------------------------------

int tarvosaGC_stepNonIncremental(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  if (heap->freeBlocks < blocks) {
    tarvosaGC_collect(ct);
    int64_t roomy =
        int64_t{blocks} + int64_t{heap->totalBlocks / 100} * NON_INCREMENTAL_GROWTH_PERCENT;
    if (heap->freeBlocks <= roomy) heap->lowMemoryHook(ct);
  }
  return tarvosaGC_takeFree(heap, blocks);
}

// ---- Reserved memory ----------------------------------------------------------------------

// Threads that use reserved memory draw on it without collector work until it is empty.
int tarvosaGC_stepReserved(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  if (!ct->usesReservedMemory) return tarvosaGC_stepDynamic(ct, blocks);
  int32_t held = heap->reserveHeld;
  int32_t left = held - blocks;
  if (left > 0) {
    heap->reserveHeld = left;
    if (left < heap->reserveMin) heap->reserveMin = left;
    return 1;
  }
  heap->reserveHeld = 0;
  heap->allocStep = tarvosaGC_stepDynamic;
  int ok = 1;
  if (left < 0 && !tarvosaGC_stepDynamic(ct, -left)) {
    tarvosaGC_giveBack(heap, held);
    ok = 0;
  }
  if (held == heap->reserveTarget) tarvosaGC_wakeReserveThread(ct);
  return ok;
}

// Fills the reserve block by block, each paid for through the dynamic step.
static void fillReserve(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  while (heap->reserveHeld < heap->reserveTarget && heap->freeBlocks > heap->criticalWater) {
    if (!tarvosaGC_stepDynamic(ct, 1)) return;
    heap->reserveHeld++;
    heap->allocStep = tarvosaGC_stepReserved;
    tarvosaScheduler_poll(ct);
  }
}

void tarvosaGC_runMemoryReservation(TarvosaThreadContext* ct, int forever) {
  for (;;) {
    fillReserve(ct);
    if (!forever) return;
    ct->heap->reserveWaiter = ct;
    tarvosaScheduler_blockSelfOrOther(ct, ct, TARVOSA_BLOCKED_WAIT_FOR_RESERVED_MEMORY);
  }
}
