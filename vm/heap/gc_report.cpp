// -verbose:gc: one line for every cycle as its sweep ends, and the totals at exit, both as
// name=value pairs (the form is described in docs/architecture.md).
#include <sys/resource.h>

#include "tarvosa/print.h"
#include "tarvosa/setup.h"
#include "tarvosa/vm.h"

static constexpr double NANOS_PER_MILLI = 1e6;
static constexpr double NANOS_PER_MICRO = 1e3;

static bool reporting(TarvosaThreadContext* ct) {
  return ct->vm != NULL && (ct->vm->verbose & TARVOSA_VERBOSE_GC) != 0;
}

static int32_t stream(TarvosaThreadContext* ct) {
  return ct->vm->verboseStream > 0 ? ct->vm->verboseStream : 1;
}

// The process's page faults and the times the OS took a processor from one of its threads.
static void readUsage(int64_t* faults, int64_t* preempted) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return;
  *faults = int64_t{usage.ru_minflt} + usage.ru_majflt;
  *preempted = usage.ru_nivcsw;
}

static void printCycle(TarvosaThreadContext* ct, const TarvosaGCCounters* now,
                       const TarvosaGCCounters* last) {
  TarvosaHeap* heap = ct->heap;
  tarvosaPrint_fd(ct, stream(ct),
                  "[GC cycle %d: payments=%lld blocks=%lld units=%lld maxBlockUnits=%lld "
                  "workMs=%.3f maxBurstUs=%.1f used=%d total=%d faults=%lld preempted=%lld]\n",
                  heap->cycleCount, static_cast<long long>(now->payments - last->payments),
                  static_cast<long long>(now->blocksPaid - last->blocksPaid),
                  static_cast<long long>(now->workUnits - last->workUnits),
                  static_cast<long long>(now->cycleMaxUnits),
                  static_cast<double>(now->workNanos - last->workNanos) / NANOS_PER_MILLI,
                  static_cast<double>(now->cycleMaxNanos) / NANOS_PER_MICRO,
                  tarvosaGC_usedBlocks(heap), heap->totalBlocks,
                  static_cast<long long>(now->pageFaults - last->pageFaults),
                  static_cast<long long>(now->preempted - last->preempted));
}

// The run's maxima so far: the ended cycles' and the cycle in progress's.
static void foldMaxima(TarvosaGCCounters* c) {
  if (c->cycleMaxUnits > c->maxBlockUnits) c->maxBlockUnits = c->cycleMaxUnits;
  if (c->cycleMaxNanos > c->maxWorkNanos) c->maxWorkNanos = c->cycleMaxNanos;
}

// Every cycle's end is noted, so that a report turned on later gives that cycle's share alone.
void tarvosaGC_reportCycle(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  TarvosaGCCounters* now = &heap->counters;
  TarvosaGCCounters* last = &heap->reported;
  readUsage(&now->pageFaults, &now->preempted);
  if (reporting(ct)) printCycle(ct, now, last);
  foldMaxima(now);
  now->cycleMaxUnits = 0;
  now->cycleMaxNanos = 0;
  *last = *now;
}

void tarvosaGC_reportAtExit(TarvosaThreadContext* ct) {
  if (!reporting(ct)) return;
  TarvosaHeap* heap = ct->heap;
  TarvosaGCCounters* c = &heap->counters;
  foldMaxima(c);
  int64_t faults = 0, preempted = 0;
  readUsage(&faults, &preempted);
  tarvosaPrint_fd(ct, stream(ct),
                  "[GC total: cycles=%d payments=%lld blocks=%lld units=%lld maxBlockUnits=%lld "
                  "rateChanges=%lld rangeSteps=%lld treeBlocks=%lld workMs=%.3f "
                  "maxBurstUs=%.1f faults=%lld preempted=%lld]\n",
                  heap->cycleCount, static_cast<long long>(c->payments),
                  static_cast<long long>(c->blocksPaid), static_cast<long long>(c->workUnits),
                  static_cast<long long>(c->maxBlockUnits), static_cast<long long>(c->rateChanges),
                  static_cast<long long>(c->rangeSteps), static_cast<long long>(c->treeBlocks),
                  static_cast<double>(c->workNanos) / NANOS_PER_MILLI,
                  static_cast<double>(c->maxWorkNanos) / NANOS_PER_MICRO,
                  static_cast<long long>(faults), static_cast<long long>(preempted));
}
