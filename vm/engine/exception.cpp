// The exception objects that the VM makes.
#include "tarvosa/exception.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// ---- New exceptions ----------------------------------------------------------------------------

TarvosaObject tarvosaException_newException(TarvosaThreadContext* ct, TarvosaObject cls,
                                            TarvosaObject message) {
  // A null class does not fail the call: the slot's error class stands in, and the caller's
  // message survives inside the new text.
  if (cls == NULL) {
    cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_INTERNAL_ERROR);
    if (cls == NULL) return NULL;
    message = tarvosaString_format(ct, "newException called with null class argument, msg=='%J'",
                                   message);
  }
  // The allocations below may start a collection while cls and message are held only in locals, so
  // both stay rooted until the two pops; a return added in between would leave the root stack
  // unbalanced.
  tarvosaGC_pushRoot(ct, cls);
  tarvosaGC_pushRoot(ct, message);
  TarvosaObject throwable = tarvosaClass_allocInstance(ct, cls);
  if (throwable != NULL) {
    // No constructor is called here, so the message goes straight into its field.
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
