// Natives of com.orvel.tarvosa.realtime.LowLevelRTSJ: heap facts, the no-heap flag, the current
// memory area and asynchronous interruption for the real-time classes.
#include "natives_realtime.h"

#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// Bytes of one heap block.
constexpr int32_t BLOCK_BYTES = 32;

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_blockSize(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return BLOCK_BYTES;
}

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_setIsNoHeapThread(
    TarvosaThreadContext* ct, int32_t noHeap) {
  int32_t old = ct->noHeap;
  ct->noHeap = noHeap != 0;
  return old != 0;
}

// The caller's memory area; the heap's own area when it allocates on the heap.
extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_getMemoryArea(
    TarvosaThreadContext* ct) {
  TarvosaObject area = ct->allocationArea;
  return tarvosaRealtime_classedArea(ct, area != NULL ? area : ct->heap->areas[0]);
}

// Nanoseconds within a millisecond that a wait accepts.
constexpr int32_t MAX_WAIT_NANOS = 999999;

// The VM clock that serves a javax.realtime.Clock's waits.
static int32_t clockIdOf(TarvosaThreadContext* ct, TarvosaObject clock) {
  int32_t word = static_cast<int32_t>(tarvosaVM_slot(ct->vm, TARVOSA_SLOT_CLOCK_ID_INDEX));
  return static_cast<int32_t>(tarvosaGC_getField(clock, word));
}

// A relative time below 0 would wait without end; nanoseconds must lie within a millisecond.
static void checkWaitArguments(TarvosaThreadContext* ct, TarvosaObject monitor, TarvosaObject clock,
                               int64_t millis, int32_t nanos, int32_t absolute) {
  if (clock == NULL) tarvosaException_throwNullPointerExceptionText(ct, "clock is null");
  if (monitor == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if ((!absolute && millis < 0) || nanos < 0 || nanos > MAX_WAIT_NANOS) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "wait time out of range");
  }
}

// Waits on monitor for a time of clock, or until an absolute time of clock; false only when the
// absolute deadline had passed already.
extern "C" int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_wait0(TarvosaThreadContext* ct,
                                                                     TarvosaObject monitor,
                                                                     TarvosaObject clock,
                                                                     int64_t millis, int32_t nanos,
                                                                     int32_t absolute) {
  checkWaitArguments(ct, monitor, clock, millis, nanos, absolute);
  int32_t clockId = clockIdOf(ct, clock);
  if (absolute && clockId == ct->vm->realtimeClock) millis -= ct->vm->clockOffset;
  tarvosaException_throwAsyncIfPending(ct);
  tarvosaGC_pushRoot(ct, monitor);
  int32_t result = tarvosaMonitor_wait(ct, monitor, clockId, millis, nanos, absolute != 0);
  tarvosaGC_popRoot(ct);
  tarvosaException_throwAsyncIfPending(ct);
  return tarvosaInterpreter_checkWaitResult(ct, monitor, result) != TARVOSA_WAIT_DEADLINE_PASSED;
}

// A plain interrupt is no asynchronous exception: it stays for the interrupt checks.
extern "C" void
Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_throwPendingAsynchronouslyInterruptedException(
    TarvosaThreadContext* ct) {
  TarvosaObject pending = ct->asyncException;
  if (pending == NULL ||
      pending == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED)) {
    return;
  }
  tarvosaException_throw(ct, pending);
}
