// Java exceptions seen from VM code: the pending exception of a thread, exception objects made
// by the VM, and the VM's own printing of a throwable and its causes.
#include "tarvosa/exception.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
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
  } else {
    // Shared by every thread: its message and trace stay as they are.
    throwable = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return throwable;
}

// ---- Printing ----------------------------------------------------------------------------------

// A cause field that holds the throwable itself means "no cause yet".
static TarvosaObject causeOf(TarvosaObject throwable) {
  TarvosaObject cause = objectAt(throwable, TARVOSA_THROWABLE_CAUSE);
  return cause == throwable ? NULL : cause;
}

// 1 when t is among the first `printed` throwables of the chain that starts at first.
static int32_t alreadyPrinted(TarvosaObject first, int32_t printed, TarvosaObject t) {
  TarvosaObject seen = first;
  for (int32_t i = 0; i < printed && seen != NULL; i++, seen = causeOf(seen)) {
    if (seen == t) return 1;
  }
  return 0;
}

// One line: prefix, the class, ": " and the message when there is one, suffix.
static void printThrowable(TarvosaThreadContext* ct, const char* prefix, TarvosaObject throwable,
                           const char* suffix) {
  TarvosaObject cls = tarvosaObject_class(throwable);
  TarvosaObject message = objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  if (message != NULL) tarvosaPrint_stderr(ct, "%s%C: %J%s", prefix, cls, message, suffix);
  else tarvosaPrint_stderr(ct, "%s%C%s", prefix, cls, suffix);
}

// Frames are printed once the interpreter records them; the chain of causes is read from the
// cause field.
void tarvosaException_printStackTrace(TarvosaThreadContext* ct, TarvosaObject throwable) {
  int32_t printed = 0;
  for (TarvosaObject t = throwable; t != NULL; t = causeOf(t)) {
    if (alreadyPrinted(throwable, printed, t)) {
      printThrowable(ct, "\t[CIRCULAR REFERENCE:", t, "]\n");
      return;
    }
    printThrowable(ct, printed > 0 ? "Caused by: " : "", t, "\n");
    printed++;
  }
}
