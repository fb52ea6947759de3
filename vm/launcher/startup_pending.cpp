// Start-up steps not written yet: each stops the VM when reached.
#include "tarvosa/error.h"
#include "tarvosa/startup.h"

TarvosaObject tarvosaThread_prepareRun(int32_t, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_prepareRun");
}
int32_t tarvosaLoader_initWellKnownClasses(TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaLoader_initWellKnownClasses");
}
int32_t tarvosaThread_newThreadObject(TarvosaThreadContext*, TarvosaThreadContext*, int32_t) {
  tarvosaError_fatalNotImplemented("tarvosaThread_newThreadObject");
}
