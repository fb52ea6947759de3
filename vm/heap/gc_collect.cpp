// Collector cycle: the flip that starts every cycle, the start of the sweep, full collections,
// fractions of a cycle, and the threads the collector wakes. Only the CPU holder gets here.
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// Flipping twice restores both colour codes (1 <-> 2).
static constexpr uint32_t COLOUR_FLIP = 3;
// Budget of each phase step of a full collection between two polls of the yield point.
static constexpr int32_t COLLECT_STEP_BUDGET = 100;
// Budget of a non-incremental collection: the phase steps run until they run out of work.
static constexpr int32_t UNLIMITED_BUDGET = 0x7FFFFFFF;
// Two flips guarantee that a whole cycle ran after the call.
static constexpr int32_t COLLECT_FLIPS = 2;

int32_t tarvosaGC_noWorkStep(TarvosaThreadContext* ct, int32_t budget) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(budget);
  return 0;
}

int64_t tarvosaGC_cycleWork(const TarvosaHeap* heap) {
  return 2 * int64_t{heap->totalBlocks} + heap->extraWork;
}

// ---- Waking -------------------------------------------------------------------------------

static void wake(TarvosaThreadContext* ct, TarvosaThreadContext** waiter, uint32_t reason) {
  TarvosaThreadContext* thread = *waiter;
  if (thread == NULL) return;
  *waiter = NULL;
  tarvosaScheduler_unblock(ct, thread, reason, false);
}
void tarvosaGC_wakeReserveThread(TarvosaThreadContext* ct) {
  wake(ct, &ct->heap->reserveWaiter, TARVOSA_BLOCKED_WAIT_FOR_RESERVED_MEMORY);
}
void tarvosaGC_wakeFinalizerWaiter(TarvosaThreadContext* ct) {
  wake(ct, &ct->heap->finalizerWaiter, TARVOSA_BLOCKED_WAIT_FOR_FINALIZABLE);
}

void tarvosaGC_countFinalizable(TarvosaThreadContext* ct, int32_t n) {
  TarvosaHeap* heap = ct->heap;
  int32_t now = __atomic_add_fetch(&heap->pendingFinalizers, n, __ATOMIC_SEQ_CST);
  int32_t peak = __atomic_load_n(&heap->pendingFinalizersPeak, __ATOMIC_SEQ_CST);
  while (now > peak && !__atomic_compare_exchange_n(&heap->pendingFinalizersPeak, &peak, now, false,
                                                    __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {}
}

// ---- Phases -------------------------------------------------------------------------------

// Ends a cycle and starts the next: what survived (black) is white for the new cycle without
// being touched; the root list and the pending Cleaner list are greyed at once.
void tarvosaGC_flip(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  TARVOSA_ASSERT(heap->greyList == reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END));
  TARVOSA_ASSERT(heap->shadeRing.entered == 0);
  if (tarvosaHooks_engine.dropDeadLocals != NULL) tarvosaHooks_engine.dropDeadLocals(ct);
  heap->cycleCount++;
  TarvosaWord white = heap->white;
  heap->white = heap->black;
  heap->black = white;
  heap->whiteCode ^= COLOUR_FLIP;
  heap->blackCode ^= COLOUR_FLIP;
  heap->extraWork += heap->extraWorkCounter;
  heap->extraWorkCounter = -heap->extraWork;
  tarvosaGC_shade(heap, heap->rootList);
  if (heap->pendingList != NULL) tarvosaGC_shade(heap, heap->pendingList);
  heap->phase = GC_PHASE_MARK;
  heap->phaseStep = heap->markStep;
}

void tarvosaGC_startSweep(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  tarvosaGC_stressCheck(ct, TARVOSA_VERIFY_AFTER_MARK);
  if (heap->gcMode != TARVOSA_GC_MODE_ATOMIC) tarvosaGC_wakeFinalizerWaiter(ct);
  int32_t used = tarvosaGC_usedBlocks(heap);
  if (used > heap->peakUsedBlocks) heap->peakUsedBlocks = used;
  heap->phase = GC_PHASE_SWEEP;
  heap->phaseStep = tarvosaGC_sweepStep;
  heap->sweepPos = heap->chunks[0]->blockBase;
  heap->sweepRange = NULL;
}

// ---- Full collections ---------------------------------------------------------------------

static void collectIncremental(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  int32_t target = heap->cycleCount + COLLECT_FLIPS;
  while (heap->cycleCount < target) {
    tarvosaScheduler_poll(ct);
    heap->phaseStep(ct, COLLECT_STEP_BUDGET);
  }
}

// Yield requests are dropped while the collection runs; the reschedule comes afterwards.
static void collectAtomically(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  tarvosaScheduler_disablePreemption(ct);
  if (heap->phase == GC_PHASE_STOPPED) tarvosaGC_flip(ct);
  while (heap->phaseStep(ct, UNLIMITED_BUDGET) > 0) {
    __atomic_store_n(&ct->state, TARVOSA_STATE_RUNNING, __ATOMIC_SEQ_CST);
  }
  tarvosaScheduler_enablePreemption(ct);
  __atomic_store_n(&ct->state, TARVOSA_STATE_RESCHEDULE, __ATOMIC_SEQ_CST);
  tarvosaGC_wakeFinalizerWaiter(ct);
}

static void collectStopped(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  if (heap->phase == GC_PHASE_STOPPED) tarvosaGC_flip(ct);
  while (heap->phaseStep(ct, UNLIMITED_BUDGET) > 0) tarvosaScheduler_poll(ct);
}

void tarvosaGC_collect(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  tarvosaGC_workStarts(ct);
  if (heap->phase != GC_PHASE_INIT) {
    if (heap->gcMode >= 0) collectIncremental(ct);
    else if (heap->gcMode == TARVOSA_GC_MODE_ATOMIC) collectAtomically(ct);
    else collectStopped(ct);
  }
  tarvosaGC_workEnds(ct);
}

int tarvosaGC_doWorkFraction(TarvosaThreadContext* ct, double fraction) {
  TarvosaHeap* heap = ct->heap;
  if (heap->gcMode < 0) return 0;
  int64_t w = tarvosaGC_cycleWork(heap);
  double share = static_cast<double>(w) * fraction;
  int64_t budget = w;
  if (share > -1.0 && share < static_cast<double>(w)) budget = static_cast<int64_t>(share) + 1;
  tarvosaGC_workStarts(ct);
  heap->phaseStep(ct, static_cast<int32_t>(budget < UNLIMITED_BUDGET ? budget : UNLIMITED_BUDGET));
  tarvosaGC_workEnds(ct);
  return 1;
}
