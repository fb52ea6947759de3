// Start-up steps not written yet: each stops the VM when reached.
#include "tarvosa/error.h"
#include "tarvosa/startup.h"

// Defines start-up and thread entry points whose bodies do nothing but pass their own name to
// tarvosaError_fatalNotImplemented, so the message tells which step was reached. Parameters are
// unnamed because no body reads them, and the functions with a result have no return statement,
// which is valid only as long as that call does not come back.
int32_t tarvosaVM_launch(int32_t, char**, TarvosaLauncherArgs*) {
  tarvosaError_fatalNotImplemented("tarvosaVM_launch");
}
void tarvosaVM_exit(TarvosaThreadContext*, int32_t) {
  tarvosaError_fatalNotImplemented("tarvosaVM_exit");
}
int32_t tarvosaVM_runSetupSteps(TarvosaVMData*, int32_t, char**, int32_t) {
  tarvosaError_fatalNotImplemented("tarvosaVM_runSetupSteps");
}
int32_t tarvosaThread_startPoolThread(TarvosaVMData*, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_startPoolThread");
}
int32_t tarvosaThread_terminate(TarvosaVMData*, TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaThread_terminate");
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
