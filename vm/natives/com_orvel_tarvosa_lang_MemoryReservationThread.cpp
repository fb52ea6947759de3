// Natives of com.orvel.tarvosa.lang.MemoryReservationThread: the collector's reserved memory.
#include "tarvosa/heap.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

extern "C" int32_t Tar_com_orvel_tarvosa_lang_MemoryReservationThread_reservedMemoryPercentage(
    TarvosaThreadContext* ct) {
  return ct->heap->reservePercent;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_MemoryReservationThread_reservedMemory(
    TarvosaThreadContext* ct) {
  return ct->heap->reserveHeld;
}

// The lowest reserve seen; reset starts the watch again from what is held now.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_MemoryReservationThread_minReservedMemory(
    TarvosaThreadContext* ct, int32_t reset) {
  TarvosaHeap* heap = ct->heap;
  int32_t old = heap->reserveMin;
  if (reset) heap->reserveMin = heap->reserveHeld;
  return old;
}

extern "C" void Tar_com_orvel_tarvosa_lang_MemoryReservationThread_performReservation(
    TarvosaThreadContext* ct, int32_t forever) {
  tarvosaGC_runMemoryReservation(ct, forever);
}

// Threads below the new priority stop drawing on the reserve; every table entry is recomputed.
extern "C" void Tar_com_orvel_tarvosa_lang_MemoryReservationThread_registerPriority(
    TarvosaThreadContext* ct, int32_t priority) {
  TarvosaVMData* vm = ct->vm;
  ct->heap->reservePriority = priority;
  TarvosaObject pool = vm->poolMonitor;
  if (pool != NULL) tarvosaMonitor_enterChecked(ct, pool);
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* record = vm->threads[i];
    tarvosaGC_updateReservedMemoryUse(record);
    tarvosaScheduler_yieldPoint(ct);
  }
  if (pool != NULL) tarvosaMonitor_exitChecked(ct, vm->poolMonitor);
}
