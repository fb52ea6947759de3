// The VM's clocks: calendar and monotonic time in milliseconds and nanoseconds, the performance
// counter, the local time zone's id, and the clocks the VM record selects for its purposes.
#include <stdio.h>
#include <time.h>

#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/vm.h"

constexpr int64_t NANOS_PER_MILLI = 1000000;
// Seconds per minute and minutes per hour of the zone offset.
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MINUTES_PER_HOUR = 60;

int32_t tarvosaTime_init() { return 1; }

int64_t tarvosaTime_get(int32_t clock, int64_t* millis, int32_t* nanos) {
  struct timespec now;
  if (clock == TARVOSA_CLOCK_WALL) clock_gettime(CLOCK_REALTIME, &now);
  else if (clock == TARVOSA_CLOCK_TICKS) clock_gettime(CLOCK_MONOTONIC, &now);
  else tarvosaError_fatalUnhandledCase();
  int64_t ms = (int64_t)now.tv_sec * 1000 + now.tv_nsec / NANOS_PER_MILLI;
  if (millis != NULL) *millis = ms;
  if (nanos != NULL) *nanos = (int32_t)(now.tv_nsec % NANOS_PER_MILLI);
  return ms;
}

void tarvosaTime_resolution(int32_t clock, int64_t* millis, int32_t* nanos) {
  struct timespec resolution;
  if (clock == TARVOSA_CLOCK_WALL) clock_getres(CLOCK_REALTIME, &resolution);
  else if (clock == TARVOSA_CLOCK_TICKS) clock_getres(CLOCK_MONOTONIC, &resolution);
  else tarvosaError_fatalUnhandledCase();
  *millis = (int64_t)resolution.tv_sec * 1000 + resolution.tv_nsec / NANOS_PER_MILLI;
  *nanos = (int32_t)(resolution.tv_nsec % NANOS_PER_MILLI);
}

int32_t tarvosaTime_getHighResolutionTimestamp(uint64_t* out) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  *out = (uint64_t)now.tv_sec * (uint64_t)TARVOSA_TIMESTAMP_FREQUENCY + (uint64_t)now.tv_nsec;
  return 1;
}

// The offset in minutes that must be added to local time to get UTC (west positive), written
// with the opposite sign as the zone's distance from GMT.
int32_t tarvosaTime_getTimeZoneId(char* buffer, size_t size) {
  time_t now = time(NULL);
  struct tm local;
  if (localtime_r(&now, &local) == NULL) return 0;
  long bias = -local.tm_gmtoff / SECONDS_PER_MINUTE;
  long magnitude = bias < 0 ? -bias : bias;
  int written = snprintf(buffer, size, "GMT%c%02ld:%02ld", bias <= 0 ? '+' : '-',
                         magnitude / MINUTES_PER_HOUR, magnitude % MINUTES_PER_HOUR);
  return written > 0 && (size_t)written < size ? 1 : 0;
}

// ---- The VM's clocks ----------------------------------------------------------------------

int64_t tarvosaTime_currentTimeMillisNoCt(TarvosaVMData* vm) {
  return tarvosaTime_get(vm->clockMillis, NULL, NULL);
}

int64_t tarvosaTime_currentTimeMillis(TarvosaThreadContext* ct) {
  return tarvosaTime_currentTimeMillisNoCt(ct->vm);
}

int64_t tarvosaTime_relativeTimeMillisNoCt(TarvosaVMData* vm) {
  return tarvosaTime_get(vm->realtimeClock, NULL, NULL);
}
