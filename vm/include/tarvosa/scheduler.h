// The single-CPU scheduler's entry points used by every VM unit.
#pragma once

#include "tarvosa/thread.h"

// Slow path of a thread whose state word is not 0: serves the posted request
// (reschedule, sync, stop) and returns with the thread holding the CPU in VM state.
void tarvosaScheduler_yieldPoint(TarvosaThreadContext* ct);

// Return from native state when the fast compare-and-swap 2 -> 0 failed.
void tarvosaScheduler_returnFromNative(TarvosaThreadContext* ct);
