// Start-up steps not written yet: each stops the VM when reached.
#include "tarvosa/error.h"
#include "tarvosa/startup.h"

int32_t tarvosaThread_startPoolThread(TarvosaVMData*, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_startPoolThread");
}
int32_t tarvosaThread_terminate(TarvosaVMData*, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_terminate");
}
int32_t tarvosaThread_terminateNicely(TarvosaThreadContext*, TarvosaThreadContext*, int32_t) {
  tarvosaError_fatalNotImplemented("tarvosaThread_terminateNicely");
}
void tarvosaThread_startMainThread(TarvosaVMData*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_startMainThread");
}
void tarvosaThread_handleUncaughtException(TarvosaThreadContext*, int32_t) {
  tarvosaError_fatalNotImplemented("tarvosaThread_handleUncaughtException");
}
TarvosaObject tarvosaThread_prepareRun(int32_t, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_prepareRun");
}
int32_t tarvosaLoader_initWellKnownClasses(TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaLoader_initWellKnownClasses");
}
