// The scheduler event recorder's entry points as the scheduler and the monitors call them.
// Recording is off while the VM record has no recorder buffer; then nothing is written.
#pragma once

#include "tarvosa/thread.h"

struct TarvosaVMData;

// Event kinds (bit k of the recorder mask enables kind k).
constexpr int32_t TARVOSA_EVENT_STATE = 1;
constexpr int32_t TARVOSA_EVENT_PREEMPT = 2;
constexpr int32_t TARVOSA_EVENT_YIELD = 3;
constexpr int32_t TARVOSA_EVENT_BACKOFF = 4;
constexpr int32_t TARVOSA_EVENT_PRIORITY = 5;
constexpr int32_t TARVOSA_EVENT_THREAD_NAME = 7;
constexpr int32_t TARVOSA_EVENT_MONITOR_ACQUIRED = 8;
constexpr int32_t TARVOSA_EVENT_MONITOR_RELEASED = 9;
constexpr int32_t TARVOSA_EVENT_WAKEUP = 10;
// A burst of collector work starts and ends; bit 13 of the mask enables both.
constexpr int32_t TARVOSA_EVENT_GC_START = 13;
constexpr int32_t TARVOSA_EVENT_GC_STOP = 14;
constexpr int32_t TARVOSA_EVENT_RUNNING_AGAIN = 15;
constexpr int32_t TARVOSA_EVENT_MONITOR_CONTENDED = 18;
constexpr int32_t TARVOSA_EVENT_PROCESSOR = 19;
constexpr int32_t TARVOSA_EVENT_SLEEP = 24;
// Argument a of a kind-24 record written when a thread goes to sleep on its event.
constexpr int32_t TARVOSA_EVENT_SLEEP_ARGUMENT = 7;

// A timed record about thread (NULL: none); 1 when written. VM lock held.
int32_t tarvosaScheduler_recordEvent(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t kind,
                                     int32_t a, int32_t b);
// The thread's current state (kind 1, or 24 for a sync request). VM lock held.
void tarvosaScheduler_recordStateEvent(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                       int32_t causedBy);
// Monitor traffic (kinds 8, 9, 18) with the object's address; takes the lock unless held.
void tarvosaScheduler_recordMonitorEvent(TarvosaThreadContext* ct, int32_t kind,
                                         TarvosaThreadContext* thread, TarvosaThreadContext* other,
                                         TarvosaObject object);
// Kind 19 when the processor running ct changed.
void tarvosaScheduler_recordProcessorChange(TarvosaThreadContext* ct);
// Whether kind would be written now.
bool tarvosaScheduler_eventEnabled(TarvosaVMData* vm, int32_t kind);
