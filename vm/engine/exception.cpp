// Java exceptions seen from VM code: the pending exception of a thread and the exception objects
// that the VM makes.
#include "tarvosa/exception.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

static TarvosaObject objectAt(TarvosaObject obj, int index) {
  return tarvosaGC_toBlock(tarvosaGC_getField(obj, index));
}

TarvosaObject tarvosaException_getPending(TarvosaThreadContext* ct) {
  if (ct->javaThread == NULL) return NULL;
  return objectAt(ct->javaThread, TARVOSA_THREAD_PENDING_EXCEPTION);
}

TarvosaObject tarvosaException_setPending(TarvosaThreadContext* ct, TarvosaObject throwable) {
  if (ct->javaThread != NULL) {
    tarvosaGC_setRefField(ct, ct->javaThread, TARVOSA_THREAD_PENDING_EXCEPTION, throwable);
  }
  return throwable;
}

int32_t tarvosaException_isPending(TarvosaThreadContext* ct) {
  return tarvosaException_getPending(ct) != NULL;
}

// ---- New exceptions ----------------------------------------------------------------------------

TarvosaObject tarvosaException_newException(TarvosaThreadContext* ct, TarvosaObject cls,
                                            TarvosaObject message) {
  if (cls == NULL) {
    cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_INTERNAL_ERROR);
    if (cls == NULL) return NULL;
    message = tarvosaString_format(ct, "newException called with null class argument, msg=='%J'",
                                   message);
  }
  tarvosaGC_pushRoot(ct, cls);
  tarvosaGC_pushRoot(ct, message);
  TarvosaObject throwable = tarvosaClass_allocInstance(ct, cls);
  if (throwable != NULL) {
    tarvosaGC_setRefField(ct, throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE, message);
    tarvosaException_fillInStackTrace(ct, ct, throwable);
  } else {
    // Shared by every thread: its message and trace stay as they are.
    throwable = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return throwable;
}
