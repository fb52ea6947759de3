// The scheduler event recorder as far as the scheduler and the monitors need it: every entry
// point checks whether a buffer is set. Buffers are handed over by the recorder natives, which
// come with the recorder itself; until then no buffer can be set and nothing is written.
#include "tarvosa/recorder.h"

#include "tarvosa/error.h"
#include "tarvosa/vm.h"

bool tarvosaScheduler_eventEnabled(TarvosaVMData* vm, int32_t kind) {
  return vm->recorderBuffer != NULL && ((vm->recorderMask >> kind) & 1) != 0;
}

int32_t tarvosaScheduler_recordEvent(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t kind,
                                     int32_t a, int32_t b) {
  TARVOSA_UNUSED(thread);
  TARVOSA_UNUSED(kind);
  TARVOSA_UNUSED(a);
  TARVOSA_UNUSED(b);
  if (vm->recorderBuffer == NULL) return 0;
  tarvosaError_fatalNotImplemented("tarvosaScheduler_recordEvent");
}

void tarvosaScheduler_recordStateEvent(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                       int32_t causedBy) {
  int32_t kind = thread->state == TARVOSA_STATE_SYNC ? TARVOSA_EVENT_SLEEP : TARVOSA_EVENT_STATE;
  if (tarvosaScheduler_eventEnabled(vm, kind))
    tarvosaScheduler_recordEvent(thread, vm, kind, thread->state, causedBy);
}

void tarvosaScheduler_recordMonitorEvent(TarvosaThreadContext* ct, int32_t kind,
                                         TarvosaThreadContext* thread, TarvosaThreadContext* other,
                                         TarvosaObject object) {
  TARVOSA_UNUSED(other);
  TARVOSA_UNUSED(object);
  if (tarvosaScheduler_eventEnabled(ct->vm, kind))
    tarvosaScheduler_recordEvent(thread, ct->vm, kind, 0, 0);
}

void tarvosaScheduler_recordProcessorChange(TarvosaThreadContext* ct) {
  if (tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_PROCESSOR))
    tarvosaScheduler_recordEvent(ct, ct->vm, TARVOSA_EVENT_PROCESSOR, 0, 0);
}
