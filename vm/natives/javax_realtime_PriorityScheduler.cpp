// Natives of javax.realtime.PriorityScheduler: the range of Java priorities, whether the OS gives
// a priority a level of its own, and priorities above java.lang.Thread's 1-10.
#include "tarvosa/exception.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
#include "tarvosa/priority.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

extern "C" int32_t Tar_javax_realtime_PriorityScheduler_getMaxPriority0(TarvosaThreadContext* ct) {
  return ct->vm->config.maxJavaPriority;
}

// False for a priority the OS refused a level of its own (it runs at the highest usable one);
// the first such answer after the main class started loading warns once.
extern "C" int32_t Tar_javax_realtime_PriorityScheduler_checkPriority(TarvosaThreadContext* ct,
                                                                      int32_t priority) {
  TarvosaVMData* vm = ct->vm;
  int32_t first = vm->firstUnusablePriority;
  if (first < 0 || priority < first) return 1;
  if (vm->priorityWarnings == 1) {
    vm->priorityWarnings = 0;
    tarvosaPrint_stderr(ct,
                        "*** warning: Java real-time priorities >=%d not usable, using priority "
                        "%d (cause: %s)\n",
                        first, first - 1, vm->unusablePriorityCause);
  }
  return 0;
}

// Stores priority into the Thread and gives it to the thread's record when it runs.
extern "C" void Tar_javax_realtime_PriorityScheduler_setPriority0(TarvosaThreadContext* ct,
                                                                  TarvosaObject thread,
                                                                  int32_t priority) {
  if (thread == NULL) tarvosaException_throwNullPointerExceptionText(ct, "thread is null");
  if (priority < TARVOSA_MIN_PRIORITY || priority > ct->vm->config.maxJavaPriority)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "priority out of range");
  tarvosaGC_setField(thread, TARVOSA_THREAD_PRIORITY, static_cast<TarvosaWord>(priority));
  TarvosaThreadContext* record =
      thread == ct->javaThread ? ct : tarvosaJavaThread_lockJavaThread(ct, thread);
  if (record == NULL) return;
  tarvosaThread_setPriority(ct, record, priority);
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
}

extern "C" int32_t Tar_javax_realtime_PriorityScheduler_threadCount(TarvosaThreadContext* ct) {
  return ct->vm->threadTableUsed;
}

// The Java thread of entry index of the thread table; NULL for a free entry or out of range.
extern "C" TarvosaObject Tar_javax_realtime_PriorityScheduler_threadAt(TarvosaThreadContext* ct,
                                                                       int32_t index) {
  TarvosaVMData* vm = ct->vm;
  if (index < 0 || index >= vm->threadTableUsed || vm->threads[index] == NULL) return NULL;
  return vm->threads[index]->javaThread;
}
