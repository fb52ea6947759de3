// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/method_handles.h"

// Both routines mark their parameters as unused and pass their own name to
// tarvosaError_fatalNotImplemented. Neither has a return statement, so they rely on that call not
// coming back. method_handles.cpp defines the same two functions with the same signatures, so a
// build can link only one of the two files.
TarvosaObject tarvosaMethodHandle_invokePolymorphic(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    TarvosaObject method, int32_t index,
                                                    TarvosaObject* appendix) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(caller);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(appendix);
  tarvosaError_fatalNotImplemented("tarvosaMethodHandle_invokePolymorphic");
}
TarvosaObject tarvosaMethodHandle_callSiteTarget(TarvosaThreadContext* ct, TarvosaObject caller,
                                                 int32_t index, int32_t callSiteIndex,
                                                 TarvosaObject* appendix) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(caller);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(callSiteIndex);
  TARVOSA_UNUSED(appendix);
  tarvosaError_fatalNotImplemented("tarvosaMethodHandle_callSiteTarget");
}
