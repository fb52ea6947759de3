// Natives of com.orvel.tarvosa.lang.CpuTime: no counter rate is known, and a thread's CPU time
// comes from the OS's clock of that thread.
#include "natives_realtime.h"
#include "tarvosa/exception.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/thread_life.h"

// What nativeGetCpuRate answers: the platform keeps no tick counter of known rate.
constexpr int64_t UNKNOWN_RATE = -1;
constexpr int64_t NANOS_PER_MILLI = 1000000;

extern "C" int64_t Tar_com_orvel_tarvosa_lang_CpuTime_nativeGetCpuRate(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return UNKNOWN_RATE;
}

// Stores the thread's CPU time into time; false for a thread not running (not started or
// ended) or when the OS cannot tell.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_CpuTime_nativeGetAccurateCpuTime(
    TarvosaThreadContext* ct, TarvosaObject thread, TarvosaObject time) {
  if (thread == NULL) tarvosaException_throwNullPointerExceptionText(ct, "thread is null");
  if (time == NULL) tarvosaException_throwNullPointerExceptionText(ct, "time is null");
  TarvosaThreadContext* record =
      thread == ct->javaThread ? ct : tarvosaJavaThread_lockJavaThread(ct, thread);
  if (record == NULL) return 0;
  int64_t nanos = 0;
  int32_t known = tarvosaOS_threadCpuTime(&record->osThread, &nanos);
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
  if (known) {
    tarvosaRealtime_setTime(ct, time, nanos / NANOS_PER_MILLI,
                            static_cast<int32_t>(nanos % NANOS_PER_MILLI));
  }
  return known;
}
