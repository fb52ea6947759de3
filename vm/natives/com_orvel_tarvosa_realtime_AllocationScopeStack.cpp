// Natives of com.orvel.tarvosa.realtime.AllocationScopeStack: the per-thread stack of memory
// areas. The VM keeps no such stack yet, so each reports that it is missing.
#include "tarvosa/error.h"
#include "tarvosa/thread.h"

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getDepth(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getDepth");
}

extern "C" int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(
    TarvosaThreadContext* ct, int32_t depth) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(depth);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset");
}

#define TARVOSA_SCOPE_STACK_MISSING(name, Arg)                                         \
  extern "C" TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_##name( \
      TarvosaThreadContext* ct, Arg argument) {                                        \
    TARVOSA_UNUSED(ct);                                                                \
    TARVOSA_UNUSED(argument);                                                          \
    tarvosaError_fatalNotImplemented(                                                  \
        "Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_" #name);                 \
  }
TARVOSA_SCOPE_STACK_MISSING(getOuter0, int32_t)
TARVOSA_SCOPE_STACK_MISSING(pop0, TarvosaObject)
TARVOSA_SCOPE_STACK_MISSING(push0, TarvosaObject)
#undef TARVOSA_SCOPE_STACK_MISSING
