// What the Java threads that take signals share: the wait for the signal thread's next signal.
#pragma once

#include "tarvosa/thread.h"

// Waits in native state until the signal thread (or an interrupter) wakes the channel's reader:
// 1, or 0 when the thread may not block or was woken. With throwing, 0 also throws
// BlockingIoInterruptedError.
int32_t tarvosaSignalWait_await(TarvosaThreadContext* ct, int32_t channel, int32_t throwing);
