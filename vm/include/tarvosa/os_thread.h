// OS threads and their events, timed waits, processor pinning, platform signals, clocks,
// runtime-library signals and counted compare-and-swap loops: the layer under the scheduler.
#pragma once

#include <pthread.h>
#include <sched.h>

#include "tarvosa/os.h"

// An auto-reset event on a futex word. Only its owner thread waits on it; any thread (and a
// signal handler) may set it.
struct TarvosaOSEvent {
  volatile int32_t word;  // 0 reset, 1 set, -1 reset with the owner asleep on it
};

// What a native thread had before it attached, given back when it detaches: its scheduling
// policy and parameter, and its whole affinity mask (a 64-bit mask cannot name every processor).
struct TarvosaOSSchedule {
  int32_t hasPolicy;  // 0 = nothing saved
  int32_t policy;
  int32_t schedPriority;
  int32_t hasAffinity;  // 0 = nothing saved
  cpu_set_t affinity;
};

typedef void* (*TarvosaThreadStart)(void* argument);

// The OS side of a thread record: the event every wait of the thread sleeps on, the OS thread
// handle and the OS thread id (both the full pthread_t; 0 when no OS thread is attached), the
// kernel's id of the thread (0 when not known), and the schedule of an attached thread from
// before its attachment. start and argument pass a new thread's routine to it.
struct TarvosaOSThread {
  TarvosaOSEvent event;
  pthread_t handle;
  pthread_t threadId;
  TarvosaOSSchedule saved;
  volatile int32_t kernelId;
  TarvosaThreadStart start;
  void* argument;
};

// Native priorities: above 0 a real-time (FIFO) priority, 0 and below the normal time-shared
// class. Values are the priority map's, taken as they stand. A time-shared thread asks the OS
// for its shortest time slice, so that it runs soon after it wakes, not only once the thread
// running before it has used up a slice of its own.
constexpr int32_t TARVOSA_NATIVE_PRIORITY_NORMAL = 0;

// Thread support ("thread" layer): timed waits of the threads created from here on expire as
// precisely as the OS can (no timer slack); 1.
int32_t tarvosaOS_initThreadSupport(void* unused);

// Creates the record's event and, with a start routine, the OS thread with the stack size given
// (rounded up to the platform minimum) and the native priority. 1, or 0 with the native last
// error. The new thread may run before the caller has stored anything else in the record.
int32_t tarvosaOS_threadCreate(TarvosaOSThread* record, int32_t nativePriority, int32_t stackSize,
                               TarvosaThreadStart start, void* argument);
// Lets go of the OS thread (it is not joined any more) and resets the event; 1.
int32_t tarvosaOS_threadDestroy(TarvosaOSThread* record);
// Ends the calling OS thread; never returns.
[[noreturn]] void tarvosaOS_threadExit(TarvosaOSThread* record);
// 1 when the thread ended within ms milliseconds (ms < 0 waits without limit), else 0. A joined
// thread's handle is cleared.
int32_t tarvosaOS_threadJoin(TarvosaOSThread* record, int32_t ms);
int32_t tarvosaOS_threadAttachCurrent(TarvosaOSThread* record);
int32_t tarvosaOS_threadDetach(TarvosaOSThread* record);
// The calling thread's id as stored in records.
pthread_t tarvosaOS_currentThreadId();

// 1 when the OS accepted the native priority; 0 with the native last error (EPERM when the
// process may not use real-time priorities).
int32_t tarvosaOS_threadSetPriority(TarvosaOSThread* record, int32_t nativePriority);
// The CPU time the thread has used, in nanoseconds: 1, or 0 when the OS cannot tell.
int32_t tarvosaOS_threadCpuTime(TarvosaOSThread* record, int64_t* nanos);
int32_t tarvosaOS_threadGetPriority(TarvosaOSThread* record, int32_t* out);
// Test hook: while non-zero every real-time priority is refused with EPERM, as for a process
// without the right to use them.
extern int32_t tarvosaOS_refuseRealtimePriorities;

// Affinity of the record's thread, or of the calling thread for NULL; 1 or 0.
int32_t tarvosaOS_threadSetAffinity(TarvosaOSThread* record, const cpu_set_t* mask);

// Saves the calling thread's policy, priority and affinity and gives its native priority on the
// map's scale (the real-time priority, 0 in the time-shared classes). 1, or 0 with the native
// last error when the policy could not be read (nothing is saved then).
int32_t tarvosaOS_threadSaveSchedule(TarvosaOSSchedule* saved, int32_t* nativePriority);
// Give the saved policy and priority, or the saved affinity, back to the record's thread and
// forget them: 1 (also when nothing was saved), or 0 with the native last error.
int32_t tarvosaOS_threadRestorePolicy(TarvosaOSThread* record);
int32_t tarvosaOS_threadRestoreAffinity(TarvosaOSThread* record);

// Sets the event; 1. Async-signal-safe.
int32_t tarvosaOS_threadSignal(TarvosaOSThread* record);
// Sleeps for nanos on a monotonic timer, or until the event is set; then resets the event.
void tarvosaOS_threadSleep(TarvosaOSThread* record, int64_t nanos);
// Waits with the critical section left for the duration (it must be held exactly once), enters
// it again and then resets the event. Each returns 1.
int32_t tarvosaOS_threadWait(TarvosaOSThread* record, TarvosaCriticalSection* section);
// Time-out of millis + nanos on a monotonic timer, 64-bit all the way (saturating).
int32_t tarvosaOS_threadWaitRelative(TarvosaOSThread* record, TarvosaCriticalSection* section,
                                     int32_t clock, int64_t millis, int32_t nanos);
// Until the deadline on clock; -2 without leaving the section when the deadline has passed.
int32_t tarvosaOS_threadWaitAbsolute(TarvosaOSThread* record, TarvosaCriticalSection* section,
                                     int32_t clock, int64_t deadlineMillis, int32_t deadlineNanos);

// Pinning ("affinity" layer): pins the calling thread to the processor it runs on, inside the
// affinity mask the process has; the mask it had is kept for unpinning. 1 or 0.
int32_t tarvosaOS_initAffinitySupport();
void tarvosaOS_threadPinToVMCpu(TarvosaOSThread* record);
void tarvosaOS_threadUnpin(TarvosaOSThread* record);
// The processor the VM runs on, -1 before pinning.
int32_t tarvosaOS_vmProcessor();
// The processor the calling thread runs on now (sched_getcpu), -1 when unknown.
int32_t tarvosaOS_currentProcessor();
// The VM's processors as a mask of the first 64: the one it is pinned to, or before pinning
// those the calling thread may use. The CPU record names the lowest.
uint64_t tarvosaOS_vmAffinityMask();

// Platform signals: events for the exit wait and the signal handlers (eventfd, set from signal
// handlers as well).
struct TarvosaNativeSignal {
  int32_t fd;
};
int32_t tarvosaOS_nativeSignalInit();
int32_t tarvosaOS_nativeSignalNew(TarvosaNativeSignal* signal);
int32_t tarvosaOS_nativeSignalFree(TarvosaNativeSignal* signal);
int32_t tarvosaOS_nativeSignalSend(TarvosaNativeSignal* signal);
void tarvosaOS_nativeSignalWait(TarvosaNativeSignal* signal);
#define TARVOSA_NATIVE_SIGNAL_INIT() tarvosaOS_nativeSignalInit()
#define TARVOSA_NATIVE_SIGNAL_NEW(s) tarvosaOS_nativeSignalNew(s)
#define TARVOSA_NATIVE_SIGNAL_FREE(s) tarvosaOS_nativeSignalFree(s)
#define TARVOSA_NATIVE_SIGNAL_SEND(s) tarvosaOS_nativeSignalSend(s)
#define TARVOSA_NATIVE_SIGNAL_WAIT(s) tarvosaOS_nativeSignalWait(s)

// Clocks. TARVOSA_CLOCK_WALL is the calendar time since 1970, TARVOSA_CLOCK_TICKS a monotonic
// clock; both give milliseconds and the nanoseconds within the millisecond.
constexpr int32_t TARVOSA_CLOCK_WALL = 0;
constexpr int32_t TARVOSA_CLOCK_TICKS = 1;
int32_t tarvosaTime_init();
// The milliseconds of clock; nanos (optional) receives the nanoseconds within the millisecond.
int64_t tarvosaTime_get(int32_t clock, int64_t* millis, int32_t* nanos);
// The resolution of clock as milliseconds and nanoseconds within the millisecond.
void tarvosaTime_resolution(int32_t clock, int64_t* millis, int32_t* nanos);
// The performance counter: monotonic nanoseconds. 1, or 0 when the clock failed.
int32_t tarvosaTime_getHighResolutionTimestamp(uint64_t* out);
constexpr int64_t TARVOSA_TIMESTAMP_FREQUENCY = 1000000000;
// Milliseconds of the VM record's clocks: clockMillis (current time) and realtimeClock
// (relative time).
struct TarvosaVMData;
struct TarvosaThreadContext;
int64_t tarvosaTime_currentTimeMillisNoCt(TarvosaVMData* vm);
int64_t tarvosaTime_currentTimeMillis(TarvosaThreadContext* ct);
int64_t tarvosaTime_relativeTimeMillisNoCt(TarvosaVMData* vm);
// "GMT+hh:mm" of the local zone into buffer; 1, or 0 when it does not fit.
int32_t tarvosaTime_getTimeZoneId(char* buffer, size_t size);

// Runtime-library signals.
typedef void (*TarvosaSignalHandler)(int);
int32_t tarvosaSignal_setHandler(TarvosaSignalHandler handler, int32_t number);
int32_t tarvosaSignal_setDefault(int32_t number);
// 1 when the process ignores the signal, 0 otherwise (default action or a handler, whose address
// is never handed out).
int32_t tarvosaSignal_isIgnored(int32_t number);
// The number of a signal named without "SIG"; -1 when unknown or not on this platform.
int32_t tarvosaSignal_findByName(const char* name);
// Sends the signal to the process (any thread that does not block it takes it): 1, or 0.
int32_t tarvosaSignal_raise(int32_t number);

// Compare-and-swap loops that count their attempts into *attempts.
int32_t tarvosaOS_atomicGetAndAdd(volatile int32_t* word, int32_t delta, int32_t* attempts);
int32_t tarvosaOS_atomicAddAndGet(volatile int32_t* word, int32_t delta, int32_t* attempts);
int32_t tarvosaOS_atomicGetAndIncrement(volatile int32_t* word, int32_t* attempts);
// 1 when word + delta (delta signed) stays inside the unsigned 32-bit range and was stored.
int32_t tarvosaOS_atomicAddBounded(volatile uint32_t* word, int32_t delta, int32_t* attempts);
void tarvosaOS_printCasStatistics();
void tarvosaOS_resetCasStatistics();
