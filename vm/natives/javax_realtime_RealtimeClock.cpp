// Natives of javax.realtime.RealtimeClock: the real-time clock is the VM's monotonic clock plus
// the offset fixed at start-up, so that it reads as wall time without ever stepping.
#include "natives_realtime.h"
#include "tarvosa/exception.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// What invalidClockId answers, and what a clock object without a VM clock holds.
constexpr int32_t INVALID_CLOCK_ID = -1;

// The VM clock of a clock object; an invalid one throws.
static int32_t checkedClockId(TarvosaThreadContext* ct, TarvosaObject clock) {
  int32_t word = static_cast<int32_t>(tarvosaVM_slot(ct->vm, TARVOSA_SLOT_CLOCK_ID_INDEX));
  int32_t id = static_cast<int32_t>(tarvosaGC_getField(clock, word));
  if (id == INVALID_CLOCK_ID)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "invalid clock id");
  return id;
}

extern "C" void Tar_javax_realtime_RealtimeClock_getSystemTime0(TarvosaThreadContext* ct,
                                                                TarvosaObject self,
                                                                TarvosaObject time) {
  int32_t id = checkedClockId(ct, self);
  int64_t millis = 0;
  int32_t nanos = 0;
  tarvosaTime_get(id, &millis, &nanos);
  if (id == ct->vm->realtimeClock) millis += ct->vm->clockOffset;
  tarvosaRealtime_setTime(ct, time, millis, nanos);
}

// The resolution of the OS clock behind the clock.
extern "C" void Tar_javax_realtime_RealtimeClock_getResolution0(TarvosaThreadContext* ct,
                                                                TarvosaObject self,
                                                                TarvosaObject resolution) {
  int32_t id = checkedClockId(ct, self);
  int64_t millis = 0;
  int32_t nanos = 0;
  tarvosaTime_resolution(id, &millis, &nanos);
  tarvosaRealtime_setTime(ct, resolution, millis, nanos);
}

extern "C" void Tar_javax_realtime_RealtimeClock_setResolution0(TarvosaThreadContext* ct,
                                                                TarvosaObject self, int64_t millis,
                                                                int32_t nanos) {
  checkedClockId(ct, self);
  TARVOSA_UNUSED(millis);
  TARVOSA_UNUSED(nanos);
  tarvosaException_throwNew(
      ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION),
      tarvosaString_format(ct,
                           "Set clock resolution failed or not allowed (see appendix in "
                           "Tarvosa documentation)"));
}

extern "C" int32_t Tar_javax_realtime_RealtimeClock_invalidClockId(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return INVALID_CLOCK_ID;
}

extern "C" int32_t Tar_javax_realtime_RealtimeClock_realtimeClockId(TarvosaThreadContext* ct) {
  return ct->vm->realtimeClock;
}
