// Natives of sun.misc.VM: the count of references waiting for finalization and its peak.
#include "tarvosa/heap.h"
#include "tarvosa/thread.h"

extern "C" int32_t Tar_sun_misc_VM_getFinalRefCount(TarvosaThreadContext* ct) {
  return __atomic_load_n(&ct->heap->pendingFinalizers, __ATOMIC_SEQ_CST);
}

extern "C" int32_t Tar_sun_misc_VM_getPeakFinalRefCount(TarvosaThreadContext* ct) {
  return __atomic_load_n(&ct->heap->pendingFinalizersPeak, __ATOMIC_SEQ_CST);
}

extern "C" void Tar_sun_misc_VM_addFinalRefCount(TarvosaThreadContext* ct, int32_t n) {
  tarvosaGC_countFinalizable(ct, n);
}
