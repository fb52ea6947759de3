// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"

void tarvosaInterpreter_runFast(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_runFast");
}
void tarvosaInterpreter_runSlow(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_runSlow");
}
void tarvosaInterpreter_executeBreakpoint(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_executeBreakpoint");
}
void tarvosaInterpreter_pushConstant(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_pushConstant");
}
void tarvosaInterpreter_athrow(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_athrow");
}
void tarvosaInterpreter_illegalBytecode(TarvosaThreadContext* ct, int32_t opcode) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(opcode);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_illegalBytecode");
}
