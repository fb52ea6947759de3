// Calls from VM code into Java. The interpreter that runs them belongs to the execution engine;
// until it exists a call stops the VM with the not-yet-implemented report.
#include "tarvosa/invoke.h"
#include "tarvosa/exception.h"

void tarvosaInvoke_callMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInvoke_callMethod");
}

int32_t tarvosaInvoke_callMethodChecked(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInvoke_callMethod(ct, method);
  return tarvosaException_getPending(ct) != NULL ? TARVOSA_ERROR_JAVA_EXCEPTION
                                                 : TARVOSA_ERROR_NONE;
}
