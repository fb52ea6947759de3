// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"

void tarvosaInterpreter_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                               int32_t fromInterpreter, int32_t longInvoke) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(fromInterpreter);
  TARVOSA_UNUSED(longInvoke);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invoke");
}
void tarvosaInterpreter_invokePlain(TarvosaThreadContext* ct, TarvosaObject method,
                                    int32_t fromInterpreter) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(fromInterpreter);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokePlain");
}
TarvosaObject tarvosaInterpreter_enterMethod(uint32_t flags, TarvosaThreadContext* ct,
                                             TarvosaObject method, int32_t argumentSlots,
                                             int32_t fromInterpreter) {
  TARVOSA_UNUSED(flags);
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(argumentSlots);
  TARVOSA_UNUSED(fromInterpreter);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_enterMethod");
}
void tarvosaInterpreter_returnFromMethod(TarvosaThreadContext* ct, int32_t resultTypeId) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(resultTypeId);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_returnFromMethod");
}
void tarvosaInterpreter_run(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_run");
}
void tarvosaInterpreter_execute(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_execute");
}
void tarvosaInterpreter_executeActivation(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_executeActivation");
}
void tarvosaInterpreter_executeWithCatchFrame(TarvosaThreadContext* ct, int32_t frameIndex) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(frameIndex);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_executeWithCatchFrame");
}
TarvosaObject tarvosaInterpreter_invokeNative(TarvosaThreadContext* ct, int32_t fromInterpreter) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(fromInterpreter);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokeNative");
}
TarvosaObject tarvosaInterpreter_newAbstractMethodError(TarvosaThreadContext* ct,
                                                        TarvosaObject method,
                                                        TarvosaObject receiver) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(receiver);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_newAbstractMethodError");
}
void tarvosaInterpreter_throwIfSet(TarvosaThreadContext* ct, TarvosaObject throwable) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(throwable);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_throwIfSet");
}
TarvosaObject tarvosaInterpreter_pendingAsyncException(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_pendingAsyncException");
}
TarvosaObject tarvosaInterpreter_asyncExceptionToThrow(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_asyncExceptionToThrow");
}
void tarvosaInterpreter_checkAsyncInterrupt(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkAsyncInterrupt");
}
TarvosaObject tarvosaInterpreter_currentClass(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_currentClass");
}
int32_t tarvosaInterpreter_hasExceptionHandlers(TarvosaObject method) {
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_hasExceptionHandlers");
}
void tarvosaInvoke_invokeMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInvoke_invokeMethod");
}
