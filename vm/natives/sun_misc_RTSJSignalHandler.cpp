// Natives of sun.misc.RTSJSignalHandler: the switch of the warning about real-time priorities the
// operating system does not grant.
#include "tarvosa/vm.h"

extern "C" void Tar_sun_misc_RTSJSignalHandler_disableWarnings0(TarvosaThreadContext* ct) {
  ct->vm->priorityWarnings = 0;
}
