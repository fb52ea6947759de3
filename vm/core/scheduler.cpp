// The scheduler's yield point and return from native state, for a VM whose scheduler has not
// started: the one thread keeps the CPU, so a posted request is consumed and the thread goes on.
#include "tarvosa/scheduler.h"

#include "tarvosa/error.h"

void tarvosaScheduler_yieldPoint(TarvosaThreadContext* ct) {
  int32_t state = ct->state;
  if ((state & 7) != TARVOSA_STATE_RUNNING)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "yield point reached in thread state %d", state);
  ct->stopRequest = 0;
  __atomic_store_n(&ct->state, TARVOSA_STATE_RUNNING, __ATOMIC_SEQ_CST);
}

void tarvosaScheduler_returnFromNative(TarvosaThreadContext* ct) {
  int32_t expected = ct->state;
  if ((expected & 7) != TARVOSA_STATE_NATIVE)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "return from native in thread state %d", expected);
  __atomic_store_n(&ct->state, TARVOSA_STATE_RUNNING, __ATOMIC_SEQ_CST);
}
