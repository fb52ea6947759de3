// Allocation pacing: every block taken from the free pool first pays its share of collector
// work. The bursts of work and their timing; the dynamic, constant-work, fixed-rate and
// non-incremental steps, and reserved memory for threads of high priority, refilled in advance
// by the memory-reservation thread. Only the CPU holder gets here.
#include <cpuid.h>
#include <stdlib.h>
#include <time.h>
#include <x86intrin.h>

#include "tarvosa/alloc.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/recorder.h"
#include "tarvosa/vm.h"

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

// ---- Bursts of work -----------------------------------------------------------------------

// Recording is off while the VM has no recorder buffer: then a burst calls nothing.
static void recordWork(TarvosaThreadContext* ct, int32_t kind) {
  TarvosaVMData* vm = ct->vm;
  if (vm->recorderBuffer != NULL && tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_GC_START)) {
    tarvosaScheduler_recordMonitorEvent(ct, kind, ct, NULL, NULL);
  }
}
static int64_t nowNanos() {
  uint64_t now = 0;
  tarvosaTime_getHighResolutionTimestamp(&now);
  return static_cast<int64_t>(now);
}

// Bursts are short and many (one per paying allocation), so they are timed with the processor's
// time-stamp counter where it runs at one rate in every power state, scaled to nanoseconds by its
// rate against the monotonic clock. The rate is measured again after every cycle over all the
// time since the first burst; until it has been measured over BURST_CLOCK_MIN_NANOS, bursts are
// timed with the monotonic clock itself.
struct BurstClock {
  int32_t ticking;     // -1 not yet decided, 0 no usable counter, 1 counter in use
  int32_t cycle;       // the cycle of the last measurement, -1 before the first burst ends
  uint64_t firstTick;  // the counter and the clock at the first burst
  int64_t firstNanos;
  uint64_t scale;  // nanoseconds per tick, 32.32 fixed point; 0 = not measured yet
};
static constexpr int64_t BURST_CLOCK_MIN_NANOS = 10000000;
static constexpr uint32_t INVARIANT_TSC_LEAF = 0x80000007;
static constexpr uint32_t INVARIANT_TSC_BIT = 1u << 8;
// Only the CPU holder times bursts. The scale changes only as an outermost burst ends, so every
// burst is read with one clock from its start to its end.
static BurstClock burstClock = {-1, -1, 0, 0, 0};

// Out of line: it runs as the first burst of a cycle ends.
static __attribute__((noinline)) void measureBurstClock(const TarvosaHeap* heap) {
  BurstClock* clock = &burstClock;
  clock->cycle = heap->cycleCount;
  if (clock->ticking < 0) {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    clock->ticking = __get_cpuid(INVARIANT_TSC_LEAF, &a, &b, &c, &d) && (d & INVARIANT_TSC_BIT);
    clock->firstTick = __rdtsc();
    clock->firstNanos = nowNanos();
    return;
  }
  if (clock->ticking == 0) return;
  uint64_t ticks = __rdtsc() - clock->firstTick;
  int64_t nanos = nowNanos() - clock->firstNanos;
  if (nanos < BURST_CLOCK_MIN_NANOS || ticks == 0) return;
  clock->scale = static_cast<uint64_t>((static_cast<unsigned __int128>(nanos) << 32) / ticks);
}

static int64_t burstTimeAt(uint64_t scale) {
  return scale != 0 ? static_cast<int64_t>(__rdtsc()) : nowNanos();
}
static int64_t burstTime() { return burstTimeAt(burstClock.scale); }
static int64_t burstNanos(int64_t start) {
  uint64_t scale = burstClock.scale;
  int64_t end = burstTimeAt(scale);
  if (end <= start) return 0;  // a counter read on another processor may lag
  if (scale == 0) return end - start;
  uint64_t ticks = static_cast<uint64_t>(end) - static_cast<uint64_t>(start);
  return static_cast<int64_t>((static_cast<unsigned __int128>(ticks) * scale) >> 32);
}

// Only the outermost bracket of nested bursts is timed. The longest burst of the whole run is
// taken from the cycles' longest as each cycle ends (tarvosaGC_reportCycle).
// The heap is the thread's, which no step changes: it is passed, not read again after the work.
static inline void startBurst(TarvosaThreadContext* ct, TarvosaHeap* heap) {
  TarvosaGCCounters* counters = &heap->counters;
  if (counters->burstDepth++ == 0) counters->burstStart = burstTime();
  recordWork(ct, TARVOSA_EVENT_GC_START);
}
static inline void endBurst(TarvosaThreadContext* ct, TarvosaHeap* heap) {
  recordWork(ct, TARVOSA_EVENT_GC_STOP);
  TarvosaGCCounters* counters = &heap->counters;
  if (--counters->burstDepth != 0) return;
  int64_t took = burstNanos(counters->burstStart);
  counters->workNanos += took;
  if (took > counters->cycleMaxNanos) counters->cycleMaxNanos = took;
  if (burstClock.cycle != heap->cycleCount) measureBurstClock(heap);
}
void tarvosaGC_workStarts(TarvosaThreadContext* ct) { startBurst(ct, ct->heap); }
void tarvosaGC_workEnds(TarvosaThreadContext* ct) { endBurst(ct, ct->heap); }

// ---- Paying for blocks --------------------------------------------------------------------

// Runs phase steps until the budget is spent, polling after each; answers what was spent beyond
// it (<= 0).
static inline int32_t workOf(TarvosaThreadContext* ct, TarvosaHeap* heap, int32_t budget) {
  if (budget <= 0) return budget;
  int64_t units = budget;
  do {
    budget = heap->phaseStep(ct, budget);
    tarvosaScheduler_poll(ct);
  } while (budget > 0);
  heap->counters.workUnits += units - budget;
  ct->gcUnits += units - budget;
  return budget;
}
static int32_t work(TarvosaThreadContext* ct, int32_t budget) {
  return workOf(ct, ct->heap, budget);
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

// ---- Dynamic pacing -----------------------------------------------------------------------

static void setBand(TarvosaHeap* heap, int32_t rate, int32_t low, int32_t high) {
  heap->workRate = rate;
  heap->bulkThreshold = heap->bandLow = low;
  heap->bandHigh = high;
  tarvosaGC_updateFreeFloor(heap);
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

// Pays the collector work of c blocks at the current rate, carrying fractions of a unit; answers
// the units done (0: none, and no poll).
static inline int64_t payWorkAtRate(TarvosaThreadContext* ct, TarvosaHeap* heap, int32_t c) {
  int64_t e = int64_t{heap->workRate} * c - heap->workCarry;
  int64_t units = (e + 7) / EIGHTHS;
  heap->workCarry = static_cast<int32_t>(EIGHTHS * units - e);
  if (units <= 0) return 0;
  startBurst(ct, heap);
  int32_t budget = static_cast<int32_t>(units < INT32_MAX ? units : INT32_MAX);
  int32_t left = workOf(ct, heap, budget);
  heap->workCarry += static_cast<int32_t>(EIGHTHS * -int64_t{left});
  endBurst(ct, heap);
  return int64_t{budget} - left;
}
static inline int64_t payWork(TarvosaThreadContext* ct, TarvosaHeap* heap, int32_t c) {
  return heap->workRate > 0 ? payWorkAtRate(ct, heap, c) : 0;
}

// One at a time below the threshold, the rate kept while the free blocks stay in its band.
static __attribute__((noinline)) int32_t takeOne(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  if (heap->freeBlocks == 0) return 0;
  heap->freeBlocks--;
  if (heap->bulkThreshold == -1 && heap->freeBlocks >= heap->bandLow &&
      heap->freeBlocks < heap->bandHigh) {
    heap->bulkThreshold = heap->bandLow;
    tarvosaGC_updateFreeFloor(heap);
  } else {
    tarvosaGC_recomputeRate(ct);
  }
  return 1;
}

// Blocks taken at once while free memory stays above the threshold; else one.
static inline int32_t takeDynamic(TarvosaThreadContext* ct, int32_t wanted) {
  TarvosaHeap* heap = ct->heap;
  int32_t c = tarvosaGC_blocksAbove(heap);
  if (c == 0) return takeOne(ct);
  if (c > wanted) c = wanted;
  heap->freeBlocks -= c;
  return c;
}

// Blocks taken by a step that then fails go back.
static int refuse(TarvosaHeap* heap, int32_t taken) {
  tarvosaGC_giveBack(heap, taken);
  return 0;
}

// Takes the blocks in parts, each paid for: the rest above the threshold, then one at a time.
int tarvosaGC_stepDynamic(TarvosaThreadContext* ct, int32_t blocks) {
  int32_t taken = 0;
  while (taken < blocks) {
    int32_t c = takeDynamic(ct, blocks - taken);
    if (c == 0) return refuse(ct->heap, taken);
    taken += c;
    payWork(ct, ct->heap, c);
    tarvosaScheduler_poll(ct);
  }
  return 1;
}

// Work per block: a large array pays in proportion to its blocks.
static inline void countPayment(TarvosaHeap* heap, int32_t blocks, int64_t spent, int ok) {
  TarvosaGCCounters* counters = &heap->counters;
  int64_t units = spent <= 0 || blocks <= 0 ? 0
                  : blocks == 1             ? spent
                                            : (spent + blocks - 1) / blocks;
  counters->payments++;
  if (units > counters->cycleMaxUnits) counters->cycleMaxUnits = units;
  if (ok) counters->blocksPaid += blocks;  // apart from payments: two plain adds, no vector
}

// Through the heap's step: the dynamic step in parts, or another mode's step.
static __attribute__((noinline)) int payThroughStep(TarvosaThreadContext* ct, int32_t blocks) {
  int64_t before = ct->gcUnits;
  int ok = ct->heap->allocStep(ct, blocks);
  countPayment(ct->heap, blocks, ct->gcUnits - before, ok);
  return ok;
}

// Blocks taken above the threshold, paid for at the current rate. Work ends with a poll.
static inline int payTaken(TarvosaThreadContext* ct, TarvosaHeap* heap, int32_t blocks) {
  int64_t spent = payWork(ct, heap, blocks);
  if (spent == 0) tarvosaScheduler_poll(ct);
  countPayment(heap, blocks, spent, 1);
  return 1;
}

// Most payments of the dynamic step find all their blocks above the threshold: one take and one
// payment (at rate 0 on a thread with nothing to serve, tarvosaGC_payWithoutWork's).
int tarvosaGC_payPaced(TarvosaThreadContext* ct, int32_t blocks) {
#if defined(TARVOSA_GC_STRESS)
  stressCycle(ct);
  if (tarvosaGC_payWithoutWork(ct, blocks)) return 1;
#endif
  TarvosaHeap* heap = ct->heap;
  if (heap->allocStep != tarvosaGC_stepDynamic || blocks <= 0 ||
      tarvosaGC_blocksAbove(heap) < blocks) {
    return payThroughStep(ct, blocks);
  }
  heap->freeBlocks -= blocks;
  return payTaken(ct, heap, blocks);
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
  tarvosaGC_updateFreeFloor(heap);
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
    tarvosaGC_updateFreeFloor(heap);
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
