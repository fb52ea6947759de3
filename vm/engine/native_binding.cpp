// Static binding of the image's natives from the builder's tables.
#include "tarvosa/error.h"
#include "tarvosa/native_invoke.h"

void tarvosaNative_setMethodEntry(TarvosaThreadContext*, TarvosaObject, TarvosaInvokeAdapter,
                                  void (*)()) {
  tarvosaError_fatalNotImplemented("tarvosaNative_setMethodEntry");
}
