// Natives of java.lang.Thread: the thread table, the current thread, interrupts, priorities,
// stack frames and states. They run on the CPU holder, so a record found in the thread table
// stays bound while a native that does not yield works on it. A Thread without a record (not
// started, or finished) gets 0, false or NULL.
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Word of java.lang.Thread objects holding the priority.
constexpr int32_t THREAD_PRIORITY_WORD = 10;

// The record bound to thread: the caller's own, else the table's entry; NULL when none is.
static TarvosaThreadContext* recordOf(TarvosaThreadContext* ct, TarvosaObject thread) {
  if (thread == ct->javaThread) return ct;
  TarvosaVMData* vm = ct->vm;
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* record = vm->threads[i];
    if (record != NULL && record->javaThread == thread) return record;
  }
  return NULL;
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

// Starting needs the pooled threads' life cycle, which is not built yet.
extern "C" int32_t Tar_java_lang_Thread_start0(TarvosaThreadContext* ct, TarvosaObject self,
                                               int32_t unused, int32_t cpu) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(unused);
  TARVOSA_UNUSED(cpu);
  tarvosaError_fatalNotImplemented("Tar_java_lang_Thread_start0");
}

static int isPlainInterrupt(TarvosaThreadContext* ct, TarvosaObject posted) {
  return posted != NULL &&
         posted == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED);
}

// Whether an interrupt or an asynchronous exception is posted; clear consumes only a plain
// interrupt.
extern "C" int32_t Tar_java_lang_Thread_interrupted0(TarvosaThreadContext* ct, TarvosaObject self,
                                                     int32_t clear) {
  TarvosaThreadContext* record = recordOf(ct, self);
  if (record == NULL || record->asyncException == NULL) return 0;
  if (clear) {
    tarvosaScheduler_enterVMLock(ct);
    if (isPlainInterrupt(ct, record->asyncException)) record->asyncException = NULL;
    tarvosaScheduler_exitVMLock(ct);
  }
  return 1;
}

extern "C" void Tar_java_lang_Thread_setPriority0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = recordOf(ct, self);
  if (record == NULL) return;
  int32_t priority = static_cast<int32_t>(tarvosaGC_getField(self, THREAD_PRIORITY_WORD));
  tarvosaThread_setPriority(ct, record, priority);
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
  tarvosaException_fillInStackTrace(ct, record, throwable);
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

// Suspend and resume block and wake other threads' records; they come with the thread life
// cycle.
extern "C" void Tar_java_lang_Thread_suspend0(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  tarvosaError_fatalNotImplemented("Tar_java_lang_Thread_suspend0");
}

extern "C" void Tar_java_lang_Thread_resume0(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  tarvosaError_fatalNotImplemented("Tar_java_lang_Thread_resume0");
}

extern "C" void Tar_java_lang_Thread_interrupt0(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaThreadContext* record = recordOf(ct, self);
  if (record == NULL) return;
  tarvosaThread_interruptContext(
      ct, record, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED));
}

// The OS thread's name follows the Java name once pooled threads carry Java threads.
extern "C" void Tar_java_lang_Thread_setNativeName(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  tarvosaError_fatalNotImplemented("Tar_java_lang_Thread_setNativeName");
}
