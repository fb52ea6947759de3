// Start-up steps not written yet: each stops the VM when reached.
#include "tarvosa/error.h"
#include "tarvosa/startup.h"

int32_t tarvosaLoader_initWellKnownClasses(TarvosaThreadContext*) {
  tarvosaError_fatalNotImplemented("tarvosaLoader_initWellKnownClasses");
}
