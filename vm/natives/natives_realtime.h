// What the natives of the real-time classes share: times as milliseconds and nanoseconds.
#pragma once

#include "tarvosa/thread.h"

// Stores millis and nanos into a javax.realtime.HighResolutionTime; NULL throws.
void tarvosaRealtime_setTime(TarvosaThreadContext* ct, TarvosaObject time, int64_t millis,
                             int32_t nanos);
