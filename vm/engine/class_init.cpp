// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"

int32_t tarvosaInterpreter_initializeClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                           int32_t pc) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(cls);
  TARVOSA_UNUSED(pc);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_initializeClass");
}
int32_t tarvosaInterpreter_ensureInitialized(TarvosaThreadContext* ct, TarvosaObject cls,
                                             int32_t pc) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(cls);
  TARVOSA_UNUSED(pc);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_ensureInitialized");
}
