// Natives of java.lang.Thread: the thread table, starting threads, the current thread,
// interrupts, priorities, suspension, names, stack frames and states. They run on the CPU
// holder, so a bound record stays bound while a native that does not yield works on it; natives
// that act on another thread hold it through its join monitor, so that it cannot end and give
// its record to a new Java thread meanwhile. A Thread without a record (not started, or
// finished) gets 0, false or NULL.
#include "tarvosa/alloc.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Results of start0, in the order of Thread's START_ constants; a negative result -n: no memory
// for a Java stack of n bytes.
constexpr int32_t START_OK = 0;
constexpr int32_t START_TOO_MANY_THREADS = 1;
constexpr int32_t START_VM_THREAD_COUNT_LIMIT_REACHED = 2;
constexpr int32_t START_OUT_OF_MEMORY = 3;
// The highest thread number below the VM's own limit of thread numbers.
constexpr int32_t LAST_CONFIGURABLE_THREAD = TARVOSA_MAX_THREADS - 1;

// The record bound to thread: the caller's own, else the object's; NULL when none is.
static TarvosaThreadContext* recordOf(TarvosaThreadContext* ct, TarvosaObject thread) {
  if (thread == ct->javaThread) return ct;
  return tarvosaJavaThread_ofJavaThread(thread);
}

// The caller's own record, or the other living thread's held by its join monitor.
static TarvosaThreadContext* holdRecord(TarvosaThreadContext* ct, TarvosaObject thread) {
  if (thread == ct->javaThread) return ct;
  return tarvosaJavaThread_lockJavaThread(ct, thread);
}

static void releaseRecord(TarvosaThreadContext* ct, TarvosaObject thread,
                          TarvosaThreadContext* record) {
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
}

extern "C" int32_t Tar_java_lang_Thread_getNumberOfThreads(TarvosaThreadContext* ct) {
  return ct->vm->threadTableUsed;
}

extern "C" int32_t Tar_java_lang_Thread_getMaxNumberOfThreads(TarvosaThreadContext* ct) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  return config.numThreads > config.maxThreads ? config.numThreads : config.maxThreads;
}

extern "C" TarvosaObject Tar_java_lang_Thread_nativeGetThreadAt(TarvosaThreadContext* ct,
                                                                int32_t index) {
  TarvosaVMData* vm = ct->vm;
  if (index < 0 || index >= vm->threadTableUsed || vm->threads[index] == NULL) return NULL;
  return vm->threads[index]->javaThread;
}

// Why no pooled record could be had for a thread that asked for stackSize bytes: a thread that
// gets its stack whole or not at all learns the size (negated).
static int32_t noRecordResult(TarvosaVMData* vm, int64_t stackSize, int32_t systemThread) {
  if (vm->threadTableUsed < vm->config.maxThreads) {
    int32_t least;
    int32_t bytes = tarvosaJavaThread_javaStackFor(vm, stackSize, systemThread, &least);
    return least == bytes ? -bytes : START_OUT_OF_MEMORY;
  }
  return vm->threadTableUsed <= LAST_CONFIGURABLE_THREAD ? START_TOO_MANY_THREADS
                                                         : START_VM_THREAD_COUNT_LIMIT_REACHED;
}

// Binds self to a pooled record and makes it ready; the pool grows when it is empty.
// systemThread: self is one of the VM's own threads (reference handler, finalizer, signal
// dispatcher).
extern "C" int32_t Tar_java_lang_Thread_start0(TarvosaThreadContext* ct, TarvosaObject self,
                                               int32_t systemThread, int32_t cpu) {
  TarvosaVMData* vm = ct->vm;
  // A processor the VM does not run on would leave the thread waiting for ever.
  uint64_t affinity = tarvosaScheduler_cpuMaskFor(ct, cpu, NULL);
  if (affinity == 0) tarvosaException_throwIllegalArgumentExceptionText(ct, "cpu");
  tarvosaGC_pushRoot(ct, self);
  tarvosaInterpreter_monitorEnterOrThrow(ct, vm->poolMonitor);
  int32_t result = START_OK;
  int64_t stackSize = static_cast<int64_t>(
      tarvosaMisc_load64(tarvosaGC_longFieldAddress(self, TARVOSA_THREAD_STACK_SIZE)));
  TarvosaThreadContext* record =
      tarvosaJavaThread_allocFromPoolWithStack(ct, stackSize, systemThread);
  if (record == NULL) {
    result = noRecordResult(vm, stackSize, systemThread);
  } else {
    record->affinity = affinity;
    if (tarvosaJavaThread_setJavaThread(ct, self, record)) {
      tarvosaAlloc_setThreadQuota(ct, record, -1, -1, -1, 1);
      int32_t priority = static_cast<int32_t>(tarvosaGC_getField(self, TARVOSA_THREAD_PRIORITY));
      tarvosaJavaThread_start(ct, record, priority);
    } else {
      tarvosaThread_returnToPool(ct, record);
      result = START_OUT_OF_MEMORY;
    }
  }
  tarvosaInterpreter_monitorExit(ct, vm->poolMonitor);
  tarvosaGC_popRoot(ct);
  return result;
}

static int isPlainInterrupt(TarvosaThreadContext* ct, TarvosaObject posted) {
  return posted != NULL &&
         posted == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED);
}

// Whether an interrupt or an asynchronous exception's wake-up is pending; clear consumes a plain
// interrupt or the wake-up (the exception stays for interruptible code), and first throws a stop
// posted with it, whose only trace the interrupt is.
extern "C" int32_t Tar_java_lang_Thread_interrupted0(TarvosaThreadContext* ct, TarvosaObject self,
                                                     int32_t clear) {
  TarvosaThreadContext* record = recordOf(ct, self);
  if (record == NULL || !tarvosaThread_interruptPending(record)) return 0;
  if (clear) {
    if (record == ct) tarvosaInterpreter_throwPostedStop(ct);
    tarvosaScheduler_enterVMLock(ct);
    if (record == ct) tarvosaThread_takeInterrupt(ct);
    else if (isPlainInterrupt(ct, record->asyncException)) record->asyncException = NULL;
    tarvosaScheduler_exitVMLock(ct);
  }
  return 1;
}

extern "C" void Tar_java_lang_Thread_setPriority0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = holdRecord(ct, self);
  if (record == NULL) return;
  int32_t priority = static_cast<int32_t>(tarvosaGC_getField(self, TARVOSA_THREAD_PRIORITY));
  tarvosaThread_setPriority(ct, record, priority);
  releaseRecord(ct, self, record);
}

extern "C" int32_t Tar_java_lang_Thread_getMaxPriority(TarvosaThreadContext* ct) {
  return ct->vm->config.maxJavaPriority;
}

extern "C" int32_t Tar_java_lang_Thread_nativeHoldsLock(TarvosaThreadContext* ct,
                                                        TarvosaObject object) {
  if (object == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  return tarvosaMonitor_isOwner(ct, object) ? 1 : 0;
}

extern "C" int32_t Tar_java_lang_Thread_countStackFrames0(TarvosaThreadContext* ct,
                                                          TarvosaObject self) {
  TarvosaThreadContext* record = recordOf(ct, self);
  if (record == NULL) return 0;
  int32_t count = 0;
  for (int32_t f = record->frameIndex; f != TARVOSA_NO_FRAME;
       f = tarvosaFrame_previous(record, f)) {
    count++;
    tarvosaScheduler_poll(ct);
  }
  return count;
}

// The other thread does not run while the caller holds the CPU, so its stack can be read.
extern "C" TarvosaObject Tar_java_lang_Thread_nativeFillInStackTraceFor(TarvosaThreadContext* ct,
                                                                        TarvosaObject thread,
                                                                        TarvosaObject throwable) {
  if (thread == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "fillInStackTraceFor: javaThread");
  if (throwable == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "fillInStackTraceFor: throwable");
  TarvosaThreadContext* record = recordOf(ct, thread);
  if (record == NULL) return NULL;
  tarvosaGC_pushRoot(ct, throwable);
  tarvosaJavaThread_stopForStackInspection(ct, record);
  tarvosaException_fillInStackTrace(ct, record, throwable);
  tarvosaJavaThread_resumeAfterStackInspection(ct, record);
  tarvosaGC_popRoot(ct);
  return throwable;
}

extern "C" TarvosaObject Tar_java_lang_Thread_currentThread(TarvosaThreadContext* ct) {
  return ct->javaThread;
}

extern "C" void Tar_java_lang_Thread_yield(TarvosaThreadContext* ct) { tarvosaScheduler_yield(ct); }

extern "C" int32_t Tar_java_lang_Thread_getState0(TarvosaThreadContext* ct, TarvosaObject self) {
  return tarvosaScheduler_javaThreadState(ct, recordOf(ct, self));
}

// The flag and the blocking change together under the VM lock; a thread suspending itself gives
// up its CPU here.
extern "C" void Tar_java_lang_Thread_suspend0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = holdRecord(ct, self);
  if (record == NULL) return;
  tarvosaScheduler_enterVMLock(ct);
  uint32_t flags = tarvosaGC_getField(self, TARVOSA_THREAD_FLAGS);
  if ((flags & TARVOSA_THREAD_FLAG_SUSPENDED) == 0) {
    tarvosaGC_setField(self, TARVOSA_THREAD_FLAGS, flags | TARVOSA_THREAD_FLAG_SUSPENDED);
    tarvosaScheduler_block(ct, record, TARVOSA_BLOCKED_SUSPEND);
  }
  tarvosaScheduler_exitVMLock(ct);
  releaseRecord(ct, self, record);
}

extern "C" void Tar_java_lang_Thread_resume0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = holdRecord(ct, self);
  if (record == NULL) return;
  tarvosaScheduler_enterVMLock(ct);
  uint32_t flags = tarvosaGC_getField(self, TARVOSA_THREAD_FLAGS);
  if ((flags & TARVOSA_THREAD_FLAG_SUSPENDED) != 0) {
    tarvosaGC_setField(self, TARVOSA_THREAD_FLAGS, flags & ~TARVOSA_THREAD_FLAG_SUSPENDED);
    tarvosaScheduler_unblockLocked(ct, record, TARVOSA_BLOCKED_SUSPEND, true);
  }
  tarvosaScheduler_exitVMLock(ct);
  releaseRecord(ct, self, record);
}

extern "C" void Tar_java_lang_Thread_interrupt0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = holdRecord(ct, self);
  if (record == NULL) return;
  tarvosaThread_interruptContext(
      ct, record, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED));
  releaseRecord(ct, self, record);
}

extern "C" void Tar_java_lang_Thread_setNativeName(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = holdRecord(ct, self);
  if (record == NULL) return;
  tarvosaJavaThread_updateNativeName(ct, record);
  releaseRecord(ct, self, record);
}
