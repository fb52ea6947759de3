// Blocking calls that another thread can interrupt: a thread registers a wake-up function for
// the call it is about to make in native state, and an interrupter calls it and waits until the
// thread has left its call. The four blocking-I/O words of a record change under threadLock.
#include <stdio.h>
#include <unistd.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/print.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Waits for a woken thread to leave its call: 1 ms at first, doubled while it stays at most
// this long.
constexpr int32_t FIRST_WAIT_MS = 1;
constexpr int32_t LAST_DOUBLED_WAIT_MS = 512;
// One last wait for a thread that is being terminated.
constexpr int32_t TERMINATING_WAIT_MS = 10000;
constexpr int64_t MILLIS_PER_SECOND = 1000;
// Result of the file operations when blocking I/O is forbidden or the thread was woken.
constexpr int64_t IO_FORBIDDEN = -2;

static TarvosaCriticalSection* threadLockOf(TarvosaThreadContext* ct) {
  return &ct->vm->threadLock;
}

int32_t tarvosaThread_noWakeup(void* data, int32_t* mustWait) {
  TARVOSA_UNUSED(data);
  *mustWait = 1;
  return 0;
}

// A thread asked to end leaves its call by ending: it never returns to the caller.
[[noreturn]] static void endTerminated(TarvosaThreadContext* ct) {
  tarvosaScheduler_enterVMLockOrTerminate(ct);
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "should not be reached");
}

int32_t tarvosaThread_beginBlockingIO(TarvosaThreadContext* ct, TarvosaWakeupFunction wakeup,
                                      void* data) {
  tarvosaOS_semaphoreEnter(threadLockOf(ct));
  int32_t allowed = ct->blockingIOForbidden == 0;
  if (allowed) {
    ct->wakeupWaiter = NULL;
    ct->wakeupFunction = reinterpret_cast<void*>(wakeup);
    ct->wakeupData = data;
  }
  tarvosaOS_semaphoreLeave(threadLockOf(ct));
  if (ct->terminate) tarvosaThread_endBlockingIO(ct);
  return allowed;
}

int32_t tarvosaThread_endBlockingIO(TarvosaThreadContext* ct) {
  tarvosaOS_semaphoreEnter(threadLockOf(ct));
  ct->wakeupFunction = ct->wakeupData = NULL;
  TarvosaThreadContext* waiter = ct->wakeupWaiter;
  if (waiter != NULL) {
    tarvosaOS_threadSignal(&waiter->osThread);
    ct->wakeupWaiter = NULL;
  }
  int32_t allowed = ct->blockingIOForbidden == 0;
  tarvosaOS_semaphoreLeave(threadLockOf(ct));
  if (ct->terminate) endTerminated(ct);
  return allowed;
}

int32_t tarvosaThread_endBlockingIOOrThrow(TarvosaThreadContext* ct) {
  if (tarvosaThread_endBlockingIO(ct)) return 1;
  JNIEnv* env = reinterpret_cast<JNIEnv*>(ct);
  jclass cls = env->FindClass("com/orvel/tarvosa/lang/BlockingIoInterruptedError");
  if (cls != NULL) env->ThrowNew(cls, "blocking I/O not allowed or woken up");
  return 0;
}

// ---- Interrupting a blocked call (threadLock held) ------------------------------------------

static void warnNotWoken(TarvosaThreadContext* caller, TarvosaThreadContext* record,
                         int32_t seconds) {
  TarvosaObject name = record->javaThread != NULL
                           ? tarvosaClass_objectAt(record->javaThread, TARVOSA_THREAD_NAME)
                           : NULL;
  if (seconds < 0)
    tarvosaPrint_stderr(caller,
                        "WARNING: wakeup function for thread %ld (%J) did not wake up the "
                        "thread.\n",
                        (long)record->threadIndex, name);
  else
    tarvosaPrint_stderr(caller,
                        "WARNING: wakeup function for thread %ld (%J) did not wake up the "
                        "thread for %lds.\n",
                        (long)record->threadIndex, name, (long)seconds);
}

// Sleeps on the caller's own event with threadLock released; true once the record has left its
// call (it cleared wakeupWaiter).
static bool waitForLeave(TarvosaThreadContext* caller, TarvosaThreadContext* record, int32_t ms) {
  tarvosaOS_threadWaitRelative(&caller->osThread, threadLockOf(caller), caller->vm->clockNanos, ms,
                               0);
  return record->wakeupWaiter != caller;
}

// Wakes the record's call again and again, doubling the wait; the last wait in ms, or -1 when
// the function gave up.
static int32_t wakeUntilLeft(TarvosaThreadContext* caller, TarvosaThreadContext* record,
                             TarvosaWakeupFunction wakeup, void* data, int32_t* mustWait,
                             bool* left) {
  int32_t ms = FIRST_WAIT_MS;
  while (*mustWait && ms <= LAST_DOUBLED_WAIT_MS) {
    if (waitForLeave(caller, record, ms)) {
      *left = true;
      return ms;
    }
    if (wakeup(data, mustWait) != 1) return -1;
    ms *= 2;
  }
  return ms;
}

// A record being terminated gets one more, long wait when the function says it need not.
static void awaitTerminatingLeave(TarvosaThreadContext* caller, TarvosaThreadContext* record,
                                  int32_t mustWait, int32_t ms) {
  if (!mustWait && waitForLeave(caller, record, TERMINATING_WAIT_MS)) return;
  if (record->wakeupWaiter == caller) record->wakeupWaiter = NULL;
  warnNotWoken(caller, record,
               static_cast<int32_t>((mustWait ? ms : TERMINATING_WAIT_MS) / MILLIS_PER_SECOND));
}

void tarvosaThread_interruptBlockingIO(TarvosaThreadContext* caller, TarvosaThreadContext* record) {
  tarvosaOS_semaphoreEnter(threadLockOf(record));
  record->blockingIOForbidden = 1;
  TarvosaWakeupFunction wakeup = reinterpret_cast<TarvosaWakeupFunction>(record->wakeupFunction);
  if (wakeup != NULL) {
    record->wakeupFunction = NULL;
    void* data = record->wakeupData;
    int32_t mustWait = 0;
    if (wakeup(data, &mustWait) != 1) {
      warnNotWoken(caller, record, -1);
    } else if (mustWait) {
      record->wakeupWaiter = caller;
      bool left = false;
      int32_t ms = wakeUntilLeft(caller, record, wakeup, data, &mustWait, &left);
      if (ms < 0) warnNotWoken(caller, record, -1);
      else if (!left && record->terminate) awaitTerminatingLeave(caller, record, mustWait, ms);
      else if (!left && mustWait)
        warnNotWoken(caller, record, static_cast<int32_t>(ms / MILLIS_PER_SECOND));
      if (record->wakeupWaiter == caller) record->wakeupWaiter = NULL;
    }
  }
  tarvosaOS_semaphoreLeave(threadLockOf(record));
}

// ---- Plain file reads and writes ------------------------------------------------------------

int64_t tarvosaThread_ioRead(TarvosaThreadContext* ct, int fd, void* buffer, int64_t bytes) {
  if (!tarvosaThread_beginBlockingIO(ct, tarvosaThread_noWakeup, NULL)) {
    tarvosaThread_endBlockingIOOrThrow(ct);
    return IO_FORBIDDEN;
  }
  ssize_t moved = read(fd, buffer, static_cast<size_t>(bytes));
  if (!tarvosaThread_endBlockingIOOrThrow(ct)) return IO_FORBIDDEN;
  return moved < 0 ? -1 : moved;
}

int64_t tarvosaThread_ioWrite(TarvosaThreadContext* ct, int32_t append, int fd, const void* buffer,
                              int64_t bytes) {
  if (!tarvosaThread_beginBlockingIO(ct, tarvosaThread_noWakeup, NULL)) {
    tarvosaThread_endBlockingIOOrThrow(ct);
    return IO_FORBIDDEN;
  }
  ssize_t moved = -1;
  if (!append || lseek(fd, 0, SEEK_END) >= 0) moved = write(fd, buffer, static_cast<size_t>(bytes));
  if (!tarvosaThread_endBlockingIOOrThrow(ct)) return IO_FORBIDDEN;
  return moved < 0 ? -1 : moved;
}
