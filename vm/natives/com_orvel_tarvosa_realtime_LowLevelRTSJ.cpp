// Natives of com.orvel.tarvosa.realtime.LowLevelRTSJ: heap facts, the no-heap flag, the current
// memory area and asynchronous interruption for the real-time classes.
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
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
  if (ct->allocationArea != NULL) return ct->allocationArea;
  return ct->heap->areas[0];
}

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_wait0(TarvosaThreadContext* ct,
                                                                     TarvosaObject monitor,
                                                                     TarvosaObject clock,
                                                                     int64_t millis, int32_t nanos,
                                                                     int32_t absolute) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(monitor);
  TARVOSA_UNUSED(clock);
  TARVOSA_UNUSED(millis);
  TARVOSA_UNUSED(nanos);
  TARVOSA_UNUSED(absolute);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_wait0");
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

// Reference <-> int: only the VM's own classes reach these (package-private in Java).
extern "C" int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_obj2int(TarvosaThreadContext* ct,
                                                                       TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  return static_cast<int32_t>(tarvosaGC_toWord(object));
}

extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_int2obj(
    TarvosaThreadContext* ct, int32_t reference) {
  TARVOSA_UNUSED(ct);
  return tarvosaGC_toBlock(static_cast<TarvosaWord>(reference));
}
