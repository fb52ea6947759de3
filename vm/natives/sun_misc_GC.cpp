// Native of sun.misc.GC: how long ago the reference handler last looked at the pending list.
#include "tarvosa/heap.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// The time since the older of the handler's two latest wake-ups.
extern "C" int64_t Tar_sun_misc_GC_maxObjectInspectionAge(TarvosaThreadContext* ct) {
  int64_t now = tarvosaTime_relativeTimeMillisNoCt(ct->vm);
  const int64_t* times = ct->heap->inspectionTimes;
  int64_t first = now - times[0], second = now - times[1];
  return first > second ? first : second;
}
