// What the natives of the real-time classes share: times as milliseconds and nanoseconds, and the
// area records they hand out.
#pragma once

#include "tarvosa/thread.h"

// Stores millis and nanos into a javax.realtime.HighResolutionTime; NULL throws.
void tarvosaRealtime_setTime(TarvosaThreadContext* ct, TarvosaObject time, int64_t millis,
                             int32_t nanos);

// The area record as Java code may use it. The collector makes the heap's and immortal memory's
// records before any class exists; each gets its class (HeapMemory, ImmortalMemory), initialised,
// the first time a native hands it out.
TarvosaObject tarvosaRealtime_classedArea(TarvosaThreadContext* ct, TarvosaObject area);
