// The scheduler event recorder's entry points as the scheduler and the monitors call them.
// Recording is off while the VM record has no recorder buffer; then nothing is written.
#pragma once

#include "tarvosa/thread.h"

struct TarvosaVMData;

// A record: kind, a 32-bit big-endian value (for timed records the counter ticks since the
// previous one), the thread's number (low byte), arguments a and b.
constexpr int32_t TARVOSA_RECORD_BYTES = 8;

// Event kinds (bit k of the recorder mask enables kind k).
// Kind 0 continues the record before: a 32-bit value or seven characters.
constexpr int32_t TARVOSA_EVENT_CONTINUATION = 0;
constexpr int32_t TARVOSA_EVENT_STATE = 1;
constexpr int32_t TARVOSA_EVENT_PREEMPT = 2;
constexpr int32_t TARVOSA_EVENT_YIELD = 3;
constexpr int32_t TARVOSA_EVENT_BACKOFF = 4;
constexpr int32_t TARVOSA_EVENT_PRIORITY = 5;
// Recording stops or switches buffers: microseconds since it started (always written).
constexpr int32_t TARVOSA_EVENT_STOP = 6;
constexpr int32_t TARVOSA_EVENT_THREAD_NAME = 7;
constexpr int32_t TARVOSA_EVENT_MONITOR_ACQUIRED = 8;
constexpr int32_t TARVOSA_EVENT_MONITOR_RELEASED = 9;
constexpr int32_t TARVOSA_EVENT_WAKEUP = 10;
// A time delta beyond 32 bits: its low part, the high part follows (always written).
constexpr int32_t TARVOSA_EVENT_TIME_OVERFLOW = 11;
// Recording starts: always at a fresh start, else when bit 16 of the mask is set.
constexpr int32_t TARVOSA_EVENT_START = 12;
// A burst of collector work starts and ends; bit 13 of the mask enables both.
constexpr int32_t TARVOSA_EVENT_GC_START = 13;
constexpr int32_t TARVOSA_EVENT_GC_STOP = 14;
constexpr int32_t TARVOSA_EVENT_RUNNING_AGAIN = 15;
// The buffer before the new one overflowed (always written).
constexpr int32_t TARVOSA_EVENT_LOST = 16;
constexpr int32_t TARVOSA_EVENT_USER = 17;
constexpr int32_t TARVOSA_EVENT_MONITOR_CONTENDED = 18;
constexpr int32_t TARVOSA_EVENT_PROCESSOR = 19;
constexpr int32_t TARVOSA_EVENT_SLEEP = 24;
// Argument a of a kind-24 record written when a thread goes to sleep on its event.
constexpr int32_t TARVOSA_EVENT_SLEEP_ARGUMENT = 7;

// A timed record about thread (NULL: none); 1 when written. VM lock held.
int32_t tarvosaScheduler_recordEvent(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t kind,
                                     int32_t a, int32_t b);
// The same with the counter read as now.
int32_t tarvosaScheduler_recordEventAt(TarvosaThreadContext* thread, TarvosaVMData* vm,
                                       int32_t kind, int32_t a, int32_t b, uint64_t now);
// A record without time; 1 when written. VM lock held.
int32_t tarvosaScheduler_writeRecord(TarvosaVMData* vm, int32_t kind, uint32_t value,
                                     int32_t thread, int32_t a, int32_t b);
// Text as kind-0 records of seven bytes: a C string with its terminating zero (NULL is
// "<null>"), a Java string's characters (above 127 as '?') padded with zeros.
void tarvosaScheduler_writeCString(TarvosaVMData* vm, const char* text);
void tarvosaScheduler_writeJavaString(TarvosaVMData* vm, TarvosaObject string);
// Installs buffer (NULL stops) with the kind mask; the bytes written into the buffer before.
// The caller keeps buffer reachable while it is installed.
int32_t tarvosaScheduler_startRecording(TarvosaThreadContext* ct, TarvosaObject buffer,
                                        uint32_t mask);
// The same under the VM lock with the clocks read: real-time milliseconds and the counter.
int32_t tarvosaScheduler_startRecordingLocked(TarvosaThreadContext* ct, TarvosaObject buffer,
                                              uint32_t mask, int64_t nowMillis, uint64_t now);
// Kind 17 with the code's two low bytes and text; takes the lock unless held.
void tarvosaScheduler_recordUserEvent(TarvosaThreadContext* ct, int32_t code, TarvosaObject text);
// Kind 7 with the thread's Java name; takes the lock unless held.
void tarvosaScheduler_recordThreadName(TarvosaThreadContext* ct, TarvosaThreadContext* thread);
// The thread's current state (kind 1, or 24 for a sync request). VM lock held.
void tarvosaScheduler_recordStateEvent(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                       int32_t causedBy);
// Monitor traffic (kinds 8, 9, 18; a = other's number) with the object's address (none for
// NULL: the collector's kinds 13 and 14); takes the lock unless held.
void tarvosaScheduler_recordMonitorEvent(TarvosaThreadContext* ct, int32_t kind,
                                         TarvosaThreadContext* thread, TarvosaThreadContext* other,
                                         TarvosaObject object);
// Kind 19 when the processor running ct changed (sched_getcpu).
void tarvosaScheduler_recordProcessorChange(TarvosaThreadContext* ct);
// Whether kind would be written now.
bool tarvosaScheduler_eventEnabled(TarvosaVMData* vm, int32_t kind);
