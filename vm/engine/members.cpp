// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"

void tarvosaInterpreter_getfield(TarvosaThreadContext* ct, int32_t index, TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(object);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_getfield");
}
void tarvosaInterpreter_putfield(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_putfield");
}
void tarvosaInterpreter_getstatic(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_getstatic");
}
void tarvosaInterpreter_putstatic(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_putstatic");
}
void tarvosaInterpreter_invokevirtual(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokevirtual");
}
void tarvosaInterpreter_invokespecial(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokespecial");
}
void tarvosaInterpreter_invokestatic(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokestatic");
}
void tarvosaInterpreter_invokeinterface(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokeinterface");
}
void tarvosaInterpreter_invokedynamic(TarvosaThreadContext* ct, int32_t index,
                                      int32_t callSiteIndex) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(callSiteIndex);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_invokedynamic");
}
TarvosaObject tarvosaInterpreter_selectVirtual(TarvosaThreadContext* ct, TarvosaObject receiver,
                                               TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(receiver);
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_selectVirtual");
}
TarvosaObject tarvosaInterpreter_selectVirtualOrInterface(TarvosaThreadContext* ct,
                                                          TarvosaObject receiver,
                                                          TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(receiver);
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_selectVirtualOrInterface");
}
TarvosaObject tarvosaInterpreter_findInterfaceMethod(TarvosaObject method, TarvosaObject receiver) {
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(receiver);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_findInterfaceMethod");
}
int32_t tarvosaInterpreter_isSignaturePolymorphic(TarvosaObject method) {
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_isSignaturePolymorphic");
}
int32_t tarvosaInterpreter_argumentSlotsWithReceiver(TarvosaObject method) {
  TARVOSA_UNUSED(method);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_argumentSlotsWithReceiver");
}
