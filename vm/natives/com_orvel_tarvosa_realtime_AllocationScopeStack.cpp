// Natives of com.orvel.tarvosa.realtime.AllocationScopeStack: the current thread's stack of
// memory areas, whose top is where the thread allocates.
#include "tarvosa/alloc.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getDepth(
    TarvosaThreadContext* ct) {
  return tarvosaAlloc_areaStackDepth(ct);
}

// A depth the stack array cannot hold is refused.
extern "C" int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(
    TarvosaThreadContext* ct, int32_t depth) {
  int32_t old = tarvosaAlloc_setAreaStackDepth(ct, depth);
  if (old < 0) tarvosaException_throwIllegalArgumentExceptionText(ct, "invalid scope stack depth");
  return old;
}

extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getOuter0(
    TarvosaThreadContext* ct, int32_t i) {
  return tarvosaAlloc_areaStackEntry(ct, i);
}

// Leaving an empty stack would write below the array.
extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_pop0(
    TarvosaThreadContext* ct, TarvosaObject area) {
  if (tarvosaAlloc_areaStackDepth(ct) <= 0) {
    tarvosaException_throwOnError(
        ct, tarvosaError_set(ct, TARVOSA_ERROR_EMPTY_SCOPE_STACK, "scope stack is empty"));
  }
  return tarvosaAlloc_leaveArea(ct, area);
}

extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_push0(
    TarvosaThreadContext* ct, TarvosaObject area) {
  return tarvosaAlloc_enterArea(ct, area);
}
