// Preemption and time slicing: requests posted into the holder's state word, taking the CPU
// from native code, the ready head's back-off, the tick, Thread.yield and the state queries.
#include <sched.h>

#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// The back-off rows of this build, for configurations that bring none.
static const TarvosaYieldBackoffRow DEFAULT_BACKOFF_ROWS[] = {
    {3, 0, 5, 0, 0},
    {41, 0, 1, 0, 0},
    {0x7fffffff, 0, 0, 100000, 0},
};
constexpr int32_t BACKOFF_ROWS = 3;

static bool casState(TarvosaThreadContext* thread, int32_t* expected, int32_t desired) {
  return __atomic_compare_exchange_n(&thread->state, expected, desired, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST);
}

bool tarvosaScheduler_cpuUsable(TarvosaCpu* cpu, TarvosaThreadContext* thread) {
  return ((thread->affinity >> cpu->cpuIndex) & 1) != 0 && cpu->cpuState == TARVOSA_CPU_ACTIVE;
}

bool tarvosaScheduler_takeCpuFromNative(TarvosaThreadContext* caller, TarvosaCpu* cpu) {
  TarvosaThreadContext* holder = cpu->runningThread;
  if (holder == NULL) return false;
  int32_t expected = TARVOSA_STATE_NATIVE;
  if (!casState(holder, &expected, TARVOSA_STATE_RELEASED)) return false;
  holder->cpuTimeStamp = tarvosaScheduler_readTimestamp();
  holder->pcCache = 0;
  tarvosaScheduler_recordStateEvent(holder->vm, holder, tarvosaScheduler_threadNumber(caller));
  cpu->runningThread = NULL;
  cpu->yieldPending = 0;
  holder->cpu = NULL;
  holder->lastCpu = cpu;
  tarvosaScheduler_dispatchIdleCpu(holder->vm, caller);
  return true;
}

// A successful request to reschedule: the event, and whether the holder keeps its place.
static void noteReschedule(TarvosaThreadContext* holder, TarvosaThreadContext* caller) {
  holder->pcCache = 0;
  tarvosaScheduler_recordStateEvent(holder->vm, holder, tarvosaScheduler_threadNumber(caller));
  holder->keepsQueuePosition = caller != NULL;
}

// The state word protocol of a preemption: 24 -> 8, else (stopRequest raised) 0 -> 8, and a
// holder in native code loses its CPU. Only this thread and the holder itself change the word.
static void postReschedule(TarvosaThreadContext* caller, TarvosaCpu* cpu,
                           TarvosaThreadContext* holder) {
  int32_t seen = TARVOSA_STATE_SYNC;
  if (casState(holder, &seen, TARVOSA_STATE_RESCHEDULE)) {
    noteReschedule(holder, caller);
    return;
  }
  holder->stopRequest = 1;
  seen = TARVOSA_STATE_RUNNING;
  if (casState(holder, &seen, TARVOSA_STATE_RESCHEDULE)) {
    noteReschedule(holder, caller);
  } else if (seen != TARVOSA_STATE_RESCHEDULE) {
    tarvosaScheduler_takeCpuFromNative(caller, cpu);
    seen = TARVOSA_STATE_RUNNING;
    if (holder->state != TARVOSA_STATE_RELEASED &&
        casState(holder, &seen, TARVOSA_STATE_RESCHEDULE))
      noteReschedule(holder, caller);
  }
  holder->stopRequest = 0;
}

void tarvosaScheduler_requestPreempt(TarvosaVMData* vm, TarvosaThreadContext* caller,
                                     TarvosaCpu* cpu) {
  bool taken = !tarvosaScheduler_holdsVMLock(vm, caller);
  if (taken) tarvosaScheduler_enterVMLockNoThread(vm);
  TarvosaThreadContext* holder = cpu->runningThread;
  if (holder != NULL && holder->state != TARVOSA_STATE_RESCHEDULE) {
    if (tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_PREEMPT))
      tarvosaScheduler_recordEvent(caller, vm, TARVOSA_EVENT_PREEMPT, holder->threadIndex, 0);
    postReschedule(caller, cpu, holder);
  }
  if (taken) tarvosaScheduler_exitVMLockNoThread(vm);
}

// Asks the holder to pass a synchronisation point (0 -> 24); true when a request was made.
static bool signalCpuToSync(TarvosaThreadContext* caller, TarvosaCpu* cpu) {
  TarvosaThreadContext* holder = cpu->runningThread;
  if (holder == NULL) return false;
  int32_t seen = holder->state;
  if (seen == TARVOSA_STATE_NATIVE || seen == TARVOSA_STATE_RELEASED) return false;
  if (seen != TARVOSA_STATE_RUNNING && seen != TARVOSA_STATE_SYNC &&
      seen != TARVOSA_STATE_RESCHEDULE)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "signalCpuToSync found thread on CPU %ld in illegal state %ld",
                       (long)cpu->cpuIndex, (long)seen);
  if (holder->wakeOnDispatch) return false;
  seen = TARVOSA_STATE_RUNNING;
  if (casState(holder, &seen, TARVOSA_STATE_SYNC)) {
    holder->pcCache = 0;
    tarvosaScheduler_recordStateEvent(holder->vm, holder, tarvosaScheduler_threadNumber(caller));
  }
  return seen != TARVOSA_STATE_NATIVE;
}

static const TarvosaYieldBackoffRow* backoffRows(TarvosaVMData* vm) {
  return vm->config.yieldBackoffTable != NULL ? vm->config.yieldBackoffTable : DEFAULT_BACKOFF_ROWS;
}

// First asks the holder to give way and yields the processor; once the request is pending,
// sleeps for the time of the row that serves the thread's key. A holder already asked to
// reschedule (or still waking up) hands the CPU over at its next yield point and wakes this
// thread then: the thread sleeps at once instead of yielding the processor, because the OS
// puts a thread that yields behind its other threads and would then wake it late.
void tarvosaScheduler_yieldBackoff(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaCpu* cpu = vm->cpus;
  tarvosaScheduler_recordProcessorChange(ct);
  if (tarvosaScheduler_readyHead(vm) != ct) {
    tarvosaScheduler_wait(ct);
    return;
  }
  if (!cpu->yieldPending) {
    TarvosaThreadContext* holder = cpu->runningThread;
    bool busy = holder != NULL &&
                (holder->wakeOnDispatch || (holder->state & TARVOSA_STATE_RESCHEDULE) != 0);
    bool requested = holder == NULL || busy ? false : signalCpuToSync(ct, cpu);
    if (busy || requested) cpu->yieldPending = 1;
    if (tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_BACKOFF))
      tarvosaScheduler_recordEvent(ct, vm, TARVOSA_EVENT_BACKOFF, 0, 0);
    ct->priorityFlags |= TARVOSA_PRIORITY_REAPPLY;
    tarvosaScheduler_computeDynamicPriority(ct, ct);
    if (!busy) {
      tarvosaScheduler_exitVMLock(ct);
      sched_yield();
      tarvosaScheduler_enterVMLock(ct);
      return;
    }
    // computeDynamicPriority may have been answered with the CPU.
    if (tarvosaScheduler_isOnCpu(ct) || ct->state != TARVOSA_STATE_READY) return;
  }
  const TarvosaYieldBackoffRow* rows = backoffRows(vm);
  int32_t key = ct->microAdjust + 4 * ct->dynamicPriority;
  int32_t row = 0;
  while (row < BACKOFF_ROWS - 1 && rows[row].backoffKeyLimit < key) row++;
  if (tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_BACKOFF))
    tarvosaScheduler_recordEvent(ct, vm, TARVOSA_EVENT_BACKOFF, row + 1, 0);
  cpu->yieldPending = 0;
  ct->inBackoff = 1;
  tarvosaScheduler_waitTimed(ct, vm->realtimeClock, rows[row].backoffMillis, rows[row].backoffNanos,
                             false);
  ct->inBackoff = 0;
}

// Gives the holder of normal priority a fresh sequence number and slices it when the ready
// head is at least its equal.
static void sliceHolder(TarvosaVMData* vm, TarvosaCpu* cpu) {
  TarvosaThreadContext* holder = cpu->runningThread;
  if (vm->readyCount == 0) return;
  if (holder == NULL || holder->dynamicPriority > TARVOSA_MAX_NORMAL_PRIORITY) return;
  vm->queueSeqCounter += 2;
  holder->queueSeq = vm->queueSeqCounter - 1;
  if (tarvosaScheduler_readyKey(vm->readyQueue[0]) >= tarvosaScheduler_readyKey(holder))
    tarvosaScheduler_requestPreempt(vm, NULL, cpu);
}

void tarvosaScheduler_tick(TarvosaVMData* vm) {
  tarvosaScheduler_enterVMLockNoThread(vm);
  vm->tickCounter = (vm->tickCounter + 1) % vm->cpuCount;
  sliceHolder(vm, vm->cpus);
  for (TarvosaThreadContext* t = vm->allThreads; t != NULL; t = t->allThreadsNext) {
    if (t->state == TARVOSA_STATE_READY && t->keepsQueuePosition &&
        t->dynamicPriority <= TARVOSA_MAX_NORMAL_PRIORITY) {
      t->queueSeq = ++vm->queueSeqCounter;
      t->keepsQueuePosition = 0;
    }
  }
  tarvosaScheduler_resortReadyQueue(vm);
  tarvosaScheduler_exitVMLockNoThread(vm);
}

void tarvosaScheduler_yield(TarvosaThreadContext* ct) {
  if (ct->noPreemptDepth > 0) return;
  TarvosaVMData* vm = ct->vm;
  tarvosaScheduler_enterVMLock(ct);
  TarvosaThreadContext* head = tarvosaScheduler_readyHead(vm);
  bool giveWay = ct->state != TARVOSA_STATE_RUNNING ||
                 (head != NULL && head->dynamicPriority >= ct->dynamicPriority) ||
                 !tarvosaScheduler_cpuUsable(vm->cpus, ct);
  if (giveWay) tarvosaScheduler_yieldCpu(ct);
  tarvosaScheduler_exitVMLock(ct);
  if (!giveWay) sched_yield();
}

// Reasons that stop a thread without it waiting for anything of its own.
constexpr uint32_t SUSPEND_REASONS =
    TARVOSA_BLOCKED_SUSPEND | TARVOSA_BLOCKED_JVMTI_SUSPEND | TARVOSA_BLOCKED_STACK_INSPECTION;

int32_t tarvosaScheduler_javaThreadState(TarvosaThreadContext* caller,
                                         TarvosaThreadContext* thread) {
  if (thread == NULL) return TARVOSA_JAVA_STATE_NEW;
  TarvosaVMData* vm = thread->vm;
  if (caller != NULL) tarvosaScheduler_enterVMLock(caller);
  else tarvosaScheduler_enterVMLockNoThread(vm);
  int32_t state = TARVOSA_JAVA_STATE_RUNNABLE;
  uint32_t reasons = thread->blockingReasons;
  if (thread->isUnused) state = TARVOSA_JAVA_STATE_NEW;
  else if (thread->state == TARVOSA_STATE_TERMINATED) state = TARVOSA_JAVA_STATE_TERMINATED;
  else if (thread->state != TARVOSA_STATE_BLOCKED) state = TARVOSA_JAVA_STATE_RUNNABLE;
  else if ((reasons & (TARVOSA_BLOCKED_MONITOR_TIMED_WAIT | TARVOSA_BLOCKED_UNSAFE_TIMED_PARK)) !=
           0)
    state = TARVOSA_JAVA_STATE_TIMED_WAITING;
  else if ((reasons & (TARVOSA_BLOCKED_MONITOR_WAIT | TARVOSA_BLOCKED_UNSAFE_PARK)) != 0)
    state = TARVOSA_JAVA_STATE_WAITING;
  // A suspension alone leaves the thread as it was: running.
  else if ((reasons & ~SUSPEND_REASONS) == 0) state = TARVOSA_JAVA_STATE_RUNNABLE;
  else state = TARVOSA_JAVA_STATE_BLOCKED;
  if (caller != NULL) tarvosaScheduler_exitVMLock(caller);
  else tarvosaScheduler_exitVMLockNoThread(vm);
  return state;
}

void tarvosaScheduler_setAffinity(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                  uint64_t mask) {
  tarvosaScheduler_enterVMLock(caller);
  thread->affinity = mask;
  tarvosaScheduler_exitVMLock(caller);
}

uint64_t tarvosaScheduler_cpuMaskFor(TarvosaThreadContext* ct, int32_t n, uint8_t* cpus) {
  TarvosaVMData* vm = ct->vm;
  if (cpus != NULL) {
    for (int32_t i = 0; i < vm->cpuCount; i++) {
      cpus[i] = 0;
      tarvosaScheduler_poll(ct);
    }
  }
  if (n < 0 || n > vm->cpuCount) return 0;
  if (n < vm->cpuCount) {
    if (cpus != NULL) cpus[n] = 1;
    return uint64_t{1} << n;
  }
  for (int32_t i = 0; cpus != NULL && i < vm->cpuCount; i++) cpus[i] = 1;
  return vm->defaultAffinity;
}

void tarvosaScheduler_detachCpu(TarvosaThreadContext* ct) {
  tarvosaScheduler_enterVMLock(ct);
  if (ct->cpu != NULL) tarvosaScheduler_takeCpuFromNative(ct, ct->cpu);
  tarvosaOS_threadUnpin(&ct->osThread);
  tarvosaScheduler_exitVMLock(ct);
}
