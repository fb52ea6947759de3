// The single CPU: the VM lock, the state word and its compare-and-swap protocol, releasing and
// dispatching the CPU, sleeping for it, blocking and unblocking, registration and termination.
#include "tarvosa/scheduler.h"

#include "tarvosa/hooks.h"

#include "tarvosa/error.h"
#include "tarvosa/priority.h"
#include "tarvosa/recorder.h"
#include "tarvosa/vm.h"

// Names of the blocking reasons, bit n at index n; bit 7 has none.
static const char* const BLOCKING_REASON_NAMES[TARVOSA_BLOCKING_REASON_BITS] = {
    "UNUSED",
    "SUSPEND",
    "COST_OVERRUN",
    "MONITOR_ENTER",
    "MONITOR_WAIT",
    "WAIT_FOR_FINALIZABLE",
    "JVMTI_SUSPEND",
    "",
    "WAIT_FOR_RESERVED_MEMORY",
    "MONITOR_TIMED_WAIT",
    "UNSAFE_PARK",
    "STACK_INSPECTION",
    "UNSAFE_TIMED_PARK"};

// A clock failure is fatal, so callers get a valid time and have no error to handle.
uint64_t tarvosaScheduler_readTimestamp() {
  uint64_t now;
  if (!tarvosaTime_getHighResolutionTimestamp(&now))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "TARVOSA_NATIVE_TIME_GET_HIGH_RESOLUTION_TIMESTAMP returned with an error");
  return now;
}

// ---- The VM lock --------------------------------------------------------------------------

void tarvosaScheduler_enterVMLock(TarvosaThreadContext* ct) {
  tarvosaOS_semaphoreEnter(&ct->vm->lock);
  // The owner is written only while the semaphore is held. holdsVMLock relies on this word to tell
  // a caller whether it must still enter.
  ct->vm->lockOwner = (intptr_t)ct;
}

void tarvosaScheduler_exitVMLock(TarvosaThreadContext* ct) {
  TARVOSA_ASSERT(ct->vm->lockOwner == (intptr_t)ct);
  // Cleared before the semaphore is left; afterwards the write could wipe out the mark of the next
  // owner.
  ct->vm->lockOwner = TARVOSA_LOCK_FREE;
  tarvosaOS_semaphoreLeave(&ct->vm->lock);
}

// May not return: if termination was requested, the thread leaves the lock and ends inside the
// check.
void tarvosaScheduler_enterVMLockOrTerminate(TarvosaThreadContext* ct) {
  tarvosaScheduler_enterVMLock(ct);
  tarvosaScheduler_checkTerminate(ct);
}

// For callers without a thread context. The owner word gets a marker instead of a thread address,
// and such a lock must be left through exitVMLockNoThread.
void tarvosaScheduler_enterVMLockNoThread(TarvosaVMData* vm) {
  tarvosaOS_semaphoreEnter(&vm->lock);
  vm->lockOwner = TARVOSA_LOCK_NO_THREAD;
}

void tarvosaScheduler_exitVMLockNoThread(TarvosaVMData* vm) {
  TARVOSA_ASSERT(vm->lockOwner == TARVOSA_LOCK_NO_THREAD);
  vm->lockOwner = TARVOSA_LOCK_FREE;
  tarvosaOS_semaphoreLeave(&vm->lock);
}

bool tarvosaScheduler_holdsVMLock(TarvosaVMData* vm, TarvosaThreadContext* ct) {
  return vm->lockOwner == (ct != NULL ? (intptr_t)ct : TARVOSA_LOCK_NO_THREAD);
}

// ---- Set-up -------------------------------------------------------------------------------

int32_t tarvosaScheduler_initLocks(TarvosaVMData* vm) {
  if (!tarvosaOS_semaphoreInit(&vm->lock)) return TARVOSA_ERROR_SCHEDULER_INIT;
  if (tarvosaOS_semaphoreInit(&vm->threadLock)) return 0;
  // Either both locks exist or neither does, so after a failure destroyLocks must not be called.
  tarvosaOS_semaphoreDestroy(&vm->lock);
  return TARVOSA_ERROR_SCHEDULER_INIT;
}

void tarvosaScheduler_destroyLocks(TarvosaVMData* vm) {
  tarvosaOS_semaphoreDestroy(&vm->threadLock);
  tarvosaOS_semaphoreDestroy(&vm->lock);
}

void tarvosaScheduler_initCpus(TarvosaVMData* vm, TarvosaCpu* cpu, TarvosaCpu** cpuList,
                               int32_t count, uint64_t mask) {
  if (count != 1)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "This is a single CPU VM, cannot initialize %ld CPUs", (long)count);
  *cpu = TarvosaCpu{};
  // Picks the lowest processor in the mask: binary 1100 gives 2. An empty mask is handled apart
  // because __builtin_ctzll is undefined for zero.
  cpu->processor = mask != 0 ? __builtin_ctzll(mask) : 0;
  // The CPU list is a ring, and with one CPU it points to itself.
  cpu->nextCpu = cpu;
  cpu->cpuState = TARVOSA_CPU_ACTIVE;
  cpuList[0] = cpu;
  vm->cpus = cpu;
  vm->cpuList = cpuList;
  vm->cpuCount = 1;
  vm->defaultAffinity = 1;
}

const char* tarvosaScheduler_blockingReasonName(uint32_t bit) {
  // Only a single bit has a name. For 8, 8 & 7 is 0 and index 3 gives MONITOR_ENTER; for 12, 12 &
  // 11 is 8, so the result is empty. Zero and bits beyond the table also give an empty name.
  if (bit == 0 || (bit & (bit - 1)) != 0) return "";
  int index = __builtin_ctz(bit);
  return index < TARVOSA_BLOCKING_REASON_BITS ? BLOCKING_REASON_NAMES[index] : "";
}

void tarvosaScheduler_registerThread(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                     uint32_t reasons) {
  tarvosaScheduler_enterVMLockNoThread(vm);
  // Reasons given at registration keep the thread off the CPU: releaseCpu makes it BLOCKED rather
  // than READY until they are cleared.
  thread->blockingReasons = reasons;
  thread->allThreadsNext = vm->allThreads;
  vm->allThreads = thread;
  thread->noPreemptDepth = 0;
  thread->pcCache = 0;
  __atomic_store_n(&thread->state, TARVOSA_STATE_RELEASED, __ATOMIC_SEQ_CST);
  tarvosaScheduler_recordStateEvent(vm, thread, 0);
  tarvosaScheduler_exitVMLockNoThread(vm);
}

void tarvosaScheduler_unregisterThread(TarvosaVMData* vm, TarvosaThreadContext* thread) {
  tarvosaScheduler_enterVMLockNoThread(vm);
  // Walking the links rather than the threads lets the head be removed like any other entry. A
  // thread that is not in the list changes nothing.
  TarvosaThreadContext** link = &vm->allThreads;
  while (*link != NULL && *link != thread) link = &(*link)->allThreadsNext;
  if (*link == thread) *link = thread->allThreadsNext;
  thread->allThreadsNext = NULL;
  tarvosaScheduler_exitVMLockNoThread(vm);
}

// ---- State changes ------------------------------------------------------------------------

void tarvosaScheduler_setState(TarvosaThreadContext* thread, int32_t state, int32_t causedBy) {
  // TERMINATED is final, so a late wake-up or release cannot bring a thread back.
  if (thread->state == TARVOSA_STATE_TERMINATED) return;
  // Leaving READY takes the thread out of the queue here, but entering READY does not put it in;
  // makeReady does that once the sequence number is settled.
  if (thread->state == TARVOSA_STATE_READY && state != TARVOSA_STATE_READY)
    tarvosaScheduler_dequeue(thread);
  // Atomic because serveRequest swaps the same word without holding the VM lock.
  __atomic_store_n(&thread->state, state, __ATOMIC_SEQ_CST);
  thread->pcCache = 0;
  tarvosaScheduler_recordStateEvent(thread->vm, thread, causedBy);
}

// The CPU is never left idle while a ready thread may use it (VM lock held).
void tarvosaScheduler_dispatchIdleCpu(TarvosaVMData* vm, TarvosaThreadContext* caller) {
  TarvosaCpu* cpu = vm->cpus;
  // An occupied CPU is left alone, even if a better thread is ready; preemption is up to
  // tryDispatch and computeDynamicPriority.
  if (cpu->runningThread != NULL || cpu->cpuState != TARVOSA_CPU_ACTIVE) return;
  for (int32_t i = 0; i < vm->readyCount; i++) {
    TarvosaThreadContext* candidate = vm->readyQueue[i];
    if (tarvosaScheduler_cpuUsable(cpu, candidate)) {
      tarvosaScheduler_dispatch(cpu, candidate, caller);
      return;
    }
  }
}

// Hands the free CPU to thread, with the VM lock held. Both links are set before the state
// changes, and the final recomputation sees a thread that has a CPU, so it takes the path through
// holderLevel.
void tarvosaScheduler_dispatch(TarvosaCpu* cpu, TarvosaThreadContext* thread,
                               TarvosaThreadContext* caller) {
  TarvosaVMData* vm = thread->vm;
  thread->cpu = cpu;
  cpu->runningThread = thread;
  // A request still pending was meant for the previous holder and must not hit the new one.
  cpu->yieldPending = 0;
  cpu->dispatchStamp = vm->dispatchCount++;
  tarvosaThread_accountTime(thread, 0);
  tarvosaScheduler_setState(thread, TARVOSA_STATE_RUNNING, tarvosaScheduler_threadNumber(caller));
  // The kept queue position is good for one return to the queue and is used up by this dispatch.
  thread->keepsQueuePosition = 0;
  if (thread->wakeOnDispatch) tarvosaScheduler_wakeIfWaiting(thread);
  tarvosaScheduler_computeDynamicPriority(caller, thread);
}

static void unlinkCpu(TarvosaThreadContext* thread) {
  TarvosaCpu* cpu = thread->cpu;
  if (cpu == NULL) return;
  // The CPU may already belong to another thread; then only this thread's own link is cut.
  if (cpu->runningThread == thread) {
    cpu->runningThread = NULL;
    cpu->yieldPending = 0;
  }
  thread->cpu = NULL;
  thread->lastCpu = cpu;
}

// Takes thread off its CPU, files it as READY or BLOCKED according to its blocking reasons, and
// offers the idle CPU to the queue. A thread that stays ready may be picked again at once, so
// callers must check the state afterwards.
void tarvosaScheduler_releaseCpu(TarvosaThreadContext* thread, TarvosaThreadContext* caller) {
  TarvosaVMData* vm = thread->vm;
  if (tarvosaScheduler_isOnCpu(thread) && thread->cpu != NULL) {
    thread->cpuTimeStamp = tarvosaScheduler_readTimestamp();
    thread->cpu->releaseStamp = vm->releaseCount++;
    unlinkCpu(thread);
  }
  if (thread->blockingReasons == 0) tarvosaScheduler_makeReady(thread, vm, caller);
  else if (thread->state != TARVOSA_STATE_BLOCKED)
    tarvosaScheduler_setState(thread, TARVOSA_STATE_BLOCKED, tarvosaScheduler_threadNumber(caller));
  tarvosaScheduler_dispatchIdleCpu(vm, caller);
}

void tarvosaScheduler_makeReady(TarvosaThreadContext* thread, TarvosaVMData* vm,
                                TarvosaThreadContext* caller) {
  int32_t previous = thread->state;
  if (previous == TARVOSA_STATE_TERMINATED) return;
  // setState dequeues only when READY is left, so a thread that is already READY is removed here,
  // or it would be queued twice.
  if (previous == TARVOSA_STATE_READY) tarvosaScheduler_dequeue(thread);
  tarvosaScheduler_setState(thread, TARVOSA_STATE_READY, tarvosaScheduler_threadNumber(caller));
  unlinkCpu(thread);
  // A thread gets a new number, and so goes behind its equals, unless it is to keep its place or
  // comes from RELEASED. With the counter at 12, a kept 7 stays ahead of equal threads numbered 8
  // to 12, while a fresh 13 goes behind them. Zero means it never had a number.
  bool freshSequence =
      thread->queueSeq == 0 || (!thread->keepsQueuePosition && previous != TARVOSA_STATE_RELEASED);
  if (freshSequence) thread->queueSeq = ++vm->queueSeqCounter;
  thread->readySince = vm->queueSeqCounter;
  tarvosaScheduler_enqueue(thread);
  if (freshSequence) tarvosaScheduler_resortReadyQueue(vm);
  // An unblocked thread at the head is woken even if the CPU is busy, so that it can compete for
  // it in waitUntilRunning.
  if (previous == TARVOSA_STATE_BLOCKED && tarvosaScheduler_readyHead(vm) == thread)
    tarvosaScheduler_wakeIfWaiting(thread);
  if (caller != NULL) tarvosaScheduler_computeDynamicPriority(caller, thread);
}

void tarvosaScheduler_wakeIfWaiting(TarvosaThreadContext* thread) {
  if (!thread->wakeOnDispatch) return;
  // Cleared before the signal, so one sleep is signalled once however often the thread is readied
  // or dispatched.
  thread->wakeOnDispatch = 0;
  TarvosaVMData* vm = thread->vm;
  // The owner word is used as the recording thread, which works only while a thread holds the VM
  // lock; the no-thread marker is no address and is excluded.
  if (vm->lockOwner != TARVOSA_LOCK_NO_THREAD &&
      tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_WAKEUP))
    tarvosaScheduler_recordEvent((TarvosaThreadContext*)vm->lockOwner, vm, TARVOSA_EVENT_WAKEUP,
                                 thread->threadIndex, 0);
  tarvosaOS_threadSignal(&thread->osThread);
}

// ---- Waiting for the CPU ------------------------------------------------------------------

void tarvosaScheduler_waitUntilRunning(TarvosaThreadContext* ct) {
  // Called with the VM lock held and returns with it, once the thread has the CPU. A READY thread
  // tries to dispatch from the queue and backs off if that fails; one in another state sleeps
  // until it is signalled.
  ct->waitingForCpu = 1;
  while (!tarvosaScheduler_isOnCpu(ct)) {
    tarvosaScheduler_checkTerminate(ct);
    if (ct->state == TARVOSA_STATE_READY) {
      tarvosaScheduler_dispatchFromQueue(ct);
      if (!tarvosaScheduler_isOnCpu(ct)) tarvosaScheduler_yieldBackoff(ct);
    } else {
      tarvosaScheduler_wait(ct);
    }
    // A blocking reason may have arrived during the wait. The thread then gives up even a CPU it
    // has just been given, becomes BLOCKED and goes round the loop again.
    if (ct->blockingReasons != 0) tarvosaScheduler_releaseCpu(ct, ct);
  }
  ct->waitingForCpu = 0;
  tarvosaScheduler_computeDynamicPriority(ct, ct);
  // Termination may have been requested while the thread waited, so it is checked once more before
  // the thread returns to its work.
  tarvosaScheduler_checkTerminate(ct);
  if (tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_RUNNING_AGAIN))
    tarvosaScheduler_recordEvent(ct, ct->vm, TARVOSA_EVENT_RUNNING_AGAIN, 0, 0);
  tarvosaScheduler_recordProcessorChange(ct);
  tarvosaThread_accountTime(ct, 0);
}

// Each ready thread in queue order may take the CPU; a dispatched thread leaves the queue.
void tarvosaScheduler_dispatchFromQueue(TarvosaThreadContext* caller) {
  TarvosaVMData* vm = caller->vm;
  int32_t i = 0;
  while (i < vm->readyCount) {
    TarvosaThreadContext* thread = vm->readyQueue[i];
    tarvosaScheduler_tryDispatch(thread, caller);
    // A dispatched thread leaves the queue and its successor moves into slot i, so the index
    // advances only if the slot is unchanged. With A and B queued and A dispatched, B is next at
    // index 0.
    if (i < vm->readyCount && vm->readyQueue[i] == thread) i++;
  }
}

void tarvosaScheduler_tryDispatch(TarvosaThreadContext* thread, TarvosaThreadContext* caller) {
  TarvosaVMData* vm = thread->vm;
  TarvosaCpu* cpu = vm->cpus;
  if (!tarvosaScheduler_cpuUsable(cpu, thread)) return;
  if (cpu->runningThread == NULL) {
    tarvosaScheduler_dispatch(cpu, thread, caller);
    return;
  }
  // Only the caller may take the CPU over from native code. The call can change both the holder
  // and the caller's state, so both are read afresh below.
  if (thread == caller) tarvosaScheduler_takeCpuFromNative(caller, cpu);
  TarvosaThreadContext* holder = cpu->runningThread;
  if (thread->state != TARVOSA_STATE_READY || holder == NULL) return;
  if (tarvosaScheduler_readyKey(holder) < tarvosaScheduler_readyKey(thread)) {
    tarvosaScheduler_requestPreempt(vm, caller, cpu);
    // The holder is recomputed so that it runs at the level of the better ready thread until it
    // gives way.
    if (cpu->runningThread != NULL)
      tarvosaScheduler_computeDynamicPriority(caller, cpu->runningThread);
  }
}

// Ends the thread when its termination was requested: it leaves its CPU, becomes TERMINATED,
// lets go of the VM lock and ends its OS thread.
void tarvosaScheduler_checkTerminate(TarvosaThreadContext* ct) {
  // Needs the VM lock, which is given up before the OS thread ends; otherwise it would stay held
  // for good.
  if (!ct->terminate) return;
  TarvosaVMData* vm = ct->vm;
  unlinkCpu(ct);
  tarvosaScheduler_setState(ct, TARVOSA_STATE_TERMINATED, ct->threadIndex);
  // The ending thread still holds the VM lock as itself: it is the caller of what follows.
  tarvosaScheduler_dispatchIdleCpu(vm, ct);
  tarvosaScheduler_exitVMLock(ct);
  tarvosaOS_threadExit(&ct->osThread);
}

static void beforeSleep(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (ct->state != TARVOSA_STATE_BLOCKED && tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_WAKEUP))
    tarvosaScheduler_recordEvent(ct, vm, TARVOSA_EVENT_SLEEP, TARVOSA_EVENT_SLEEP_ARGUMENT,
                                 ct->threadIndex);
  // A request made before the sleep is noticed here. One made later finds wakeOnDispatch set and
  // sends a signal.
  tarvosaScheduler_checkTerminate(ct);
  ct->wakeOnDispatch = 1;
  // The wait handles the semaphore directly, without exitVMLock, so the owner word is cleared here
  // and claimed again in afterSleep.
  vm->lockOwner = TARVOSA_LOCK_FREE;
}

static void afterSleep(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  // A sleep that ended by timeout was not ended by wakeIfWaiting, so the flag may still be set and
  // would cause a needless signal later.
  ct->wakeOnDispatch = 0;
  vm->lockOwner = (intptr_t)ct;
  if (ct->state != TARVOSA_STATE_BLOCKED && tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_WAKEUP))
    tarvosaScheduler_recordStateEvent(vm, ct, ct->threadIndex);
  tarvosaScheduler_checkTerminate(ct);
}

// Waking up does not mean having the CPU, so callers check the state and may have to wait again.
void tarvosaScheduler_wait(TarvosaThreadContext* ct) {
  beforeSleep(ct);
  tarvosaOS_threadWait(&ct->osThread, &ct->vm->lock);
  afterSleep(ct);
}

// Returns true only for an absolute wait that the OS call answers with -2. A relative wait returns
// false even after its time has run out.
bool tarvosaScheduler_waitTimed(TarvosaThreadContext* ct, int32_t clock, int64_t millis,
                                int32_t nanos, bool absolute) {
  TarvosaVMData* vm = ct->vm;
  beforeSleep(ct);
  bool passed = false;
  if (absolute)
    passed = tarvosaOS_threadWaitAbsolute(&ct->osThread, &vm->lock, clock, millis, nanos) == -2;
  else tarvosaOS_threadWaitRelative(&ct->osThread, &vm->lock, clock, millis, nanos);
  afterSleep(ct);
  return passed;
}

// ---- Yield point and native state ---------------------------------------------------------

static void serveRequest(TarvosaThreadContext* ct, bool preemptible) {
  ct->servedRequests++;
  // If the swap fails, seen receives the actual state, which then decides whether a reschedule is
  // served. The swap keeps a state that another thread posted meanwhile from being overwritten.
  int32_t seen = TARVOSA_STATE_SYNC;
  bool synced = __atomic_compare_exchange_n(&ct->state, &seen, TARVOSA_STATE_RUNNING, false,
                                            __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  TarvosaCpu* cpu = ct->cpu;
  // Cleared whatever the state is. A reschedule that may not be served now stays visible in the
  // state word, where yieldIfRequested looks for it.
  if (cpu != NULL) cpu->yieldPending = 0;
  if (synced) {
    ct->pcCache = 0;
    if (tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_STATE)) {
      // Recording needs the VM lock, which is entered unconditionally, so this function must not
      // be called with the lock held.
      tarvosaScheduler_enterVMLock(ct);
      tarvosaScheduler_recordStateEvent(ct->vm, ct, ct->threadIndex);
      tarvosaScheduler_exitVMLock(ct);
    }
    return;
  }
  // Yielding returns only when the thread is running again, so to the caller a served request
  // looks like a long call.
  if (seen == TARVOSA_STATE_RESCHEDULE && preemptible) {
    tarvosaScheduler_enterVMLock(ct);
    tarvosaScheduler_yieldCpu(ct);
    tarvosaScheduler_exitVMLock(ct);
  }
}

void tarvosaScheduler_yieldPoint(TarvosaThreadContext* ct) {
  serveRequest(ct, ct->noPreemptDepth <= 0);
}

// A thread about to run native code gives up the CPU anyway, so a posted reschedule is served
// even while preemption is disabled; otherwise the request would keep it from leaving VM state.
void tarvosaScheduler_yieldBeforeNative(TarvosaThreadContext* ct) { serveRequest(ct, true); }

// A thread coming back from native code must queue for the CPU again. releaseCpu files it as READY
// or, if a reason was set meanwhile, BLOCKED, and waitUntilRunning holds it until it has the CPU.
void tarvosaScheduler_returnFromNative(TarvosaThreadContext* ct) {
  tarvosaScheduler_enterVMLock(ct);
  tarvosaOS_threadPinToVMCpu(&ct->osThread);
  tarvosaThread_accountTime(ct, 0);
  tarvosaScheduler_releaseCpu(ct, ct);
  tarvosaScheduler_waitUntilRunning(ct);
  tarvosaScheduler_exitVMLock(ct);
}

// Needs the VM lock and holds it again on return. If blocking reasons are set, the thread stays
// away until they are cleared; if not, it may get the CPU back at once when no better thread is
// ready.
void tarvosaScheduler_yieldCpu(TarvosaThreadContext* ct) {
  if (tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_YIELD))
    tarvosaScheduler_recordEvent(ct, ct->vm, TARVOSA_EVENT_YIELD, 0, 0);
  if (ct->cpu != NULL) ct->cpu->yieldPending = 0;
  tarvosaScheduler_releaseCpu(ct, ct);
  tarvosaScheduler_waitUntilRunning(ct);
}

// ---- Blocking and unblocking --------------------------------------------------------------

// Takes the VM lock for caller (NULL: without a thread) unless it holds it; true when taken.
static bool lockFor(TarvosaVMData* vm, TarvosaThreadContext* caller) {
  if (tarvosaScheduler_holdsVMLock(vm, caller)) return false;
  if (caller != NULL) tarvosaScheduler_enterVMLock(caller);
  else tarvosaScheduler_enterVMLockNoThread(vm);
  return true;
}

// Leaves only what lockFor took, so a caller that already held the lock keeps it.
static void unlockFor(TarvosaVMData* vm, TarvosaThreadContext* caller, bool taken) {
  if (!taken) return;
  if (caller != NULL) tarvosaScheduler_exitVMLock(caller);
  else tarvosaScheduler_exitVMLockNoThread(vm);
}

// Needs the VM lock. The caller itself stops here until the reasons are cleared, and a ready
// thread becomes BLOCKED at once. A thread in any other state without a CPU just has the reasons
// recorded.
void tarvosaScheduler_block(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                            uint32_t reasons) {
  thread->blockingReasons |= reasons;
  if (thread == caller) {
    tarvosaScheduler_yieldCpu(caller);
  } else if (thread->cpu != NULL) {
    // Another thread on the CPU is only asked to stop. It becomes BLOCKED when it releases the
    // CPU, because releaseCpu then finds the reasons set.
    tarvosaScheduler_requestPreempt(thread->vm, caller, thread->cpu);
  } else if (thread->state == TARVOSA_STATE_READY) {
    tarvosaScheduler_setState(thread, TARVOSA_STATE_BLOCKED, tarvosaScheduler_threadNumber(caller));
  }
}

void tarvosaScheduler_blockSelfOrOther(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                       uint32_t reasons) {
  TarvosaVMData* vm = thread->vm;
  bool taken = lockFor(vm, caller);
  tarvosaScheduler_block(caller, thread, reasons);
  unlockFor(vm, caller, taken);
}

// Blocks the calling thread with a time limit and returns once it has the CPU again, telling
// whether an absolute time had passed. The VM lock must be held on entry and is held again on
// return.
bool tarvosaScheduler_blockAndWait(TarvosaThreadContext* ct, uint32_t reasons, int32_t clock,
                                   int64_t millis, int32_t nanos, bool absolute) {
  ct->blockingReasons |= reasons;
  if (tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_YIELD))
    tarvosaScheduler_recordEvent(ct, ct->vm, TARVOSA_EVENT_YIELD, 0, 0);
  tarvosaScheduler_releaseCpu(ct, ct);
  bool passed = false;
  // Sleeps only if the release really left the thread BLOCKED.
  if (ct->state == TARVOSA_STATE_BLOCKED)
    passed = tarvosaScheduler_waitTimed(ct, clock, millis, nanos, absolute);
  // Bits still set mean that no one unblocked the thread, for example after a timeout, so it must
  // clear them and ready itself. A timed monitor wait that expires finds 0x200 still set, clears
  // it and becomes READY; with a suspend bit left over it stays BLOCKED and waitUntilRunning
  // sleeps on.
  uint32_t stillSet = ct->blockingReasons & reasons;
  ct->blockingReasons &= ~reasons;
  if (stillSet != 0) tarvosaScheduler_releaseCpu(ct, ct);
  tarvosaScheduler_waitUntilRunning(ct);
  return passed;
}

bool tarvosaScheduler_blockAndWaitLocked(TarvosaThreadContext* ct, uint32_t reasons, int32_t clock,
                                         int64_t millis, int32_t nanos, bool absolute) {
  tarvosaScheduler_enterVMLock(ct);
  bool passed = tarvosaScheduler_blockAndWait(ct, reasons, clock, millis, nanos, absolute);
  tarvosaScheduler_exitVMLock(ct);
  return passed;
}

// Clears reasons; a BLOCKED thread left without any becomes READY and may take the CPU.
static void clearReasons(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                         uint32_t reasons) {
  thread->blockingReasons &= ~reasons;
  // Goes through releaseCpu because other reasons may remain, in which case the thread simply
  // stays BLOCKED. If the CPU is idle the thread may be running after this, and the next step is
  // skipped.
  if (thread->state == TARVOSA_STATE_BLOCKED) tarvosaScheduler_releaseCpu(thread, caller);
  // With the CPU busy, this asks a holder with a lower key to give way.
  if (thread->state == TARVOSA_STATE_READY) tarvosaScheduler_tryDispatch(thread, caller);
}

// A caller asked to reschedule gives up the CPU now, unless preemption is disabled.
static void yieldIfRequested(TarvosaThreadContext* caller) {
  if (caller != NULL && caller->state == TARVOSA_STATE_RESCHEDULE && caller->noPreemptDepth <= 0)
    tarvosaScheduler_yieldCpu(caller);
}

// For callers that already hold the VM lock. mayYield lets the caller lose the CPU at once if the
// unblocked thread outranks it; with false the request stays posted for a later yield point.
void tarvosaScheduler_unblockLocked(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                    uint32_t reasons, bool mayYield) {
  clearReasons(caller, thread, reasons);
  if (mayYield) yieldIfRequested(caller);
}

void tarvosaScheduler_unblock(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                              uint32_t reasons, bool mayYield) {
  TarvosaVMData* vm = thread->vm;
  bool taken = lockFor(vm, caller);
  tarvosaScheduler_unblockLocked(caller, thread, reasons, mayYield);
  unlockFor(vm, caller, taken);
}

void tarvosaScheduler_unblockFromNoThread(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                          uint32_t reasons) {
  bool taken = lockFor(vm, NULL);
  clearReasons(NULL, thread, reasons);
  unlockFor(vm, NULL, taken);
}

// Unlike unblock, this needs a real caller, since it recomputes the caller's priority before
// deciding whether to yield.
void tarvosaScheduler_unblockAndYield(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                      uint32_t reasons, bool mayYield) {
  TarvosaVMData* vm = thread->vm;
  bool taken = lockFor(vm, caller);
  clearReasons(caller, thread, reasons);
  tarvosaScheduler_computeDynamicPriority(caller, caller);
  if (mayYield) yieldIfRequested(caller);
  unlockFor(vm, caller, taken);
}

// ---- Termination --------------------------------------------------------------------------

void tarvosaScheduler_requestTermination(TarvosaThreadContext* caller,
                                         TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  // Set before the wake-up, so a sleeping thread finds it as soon as afterSleep runs its check.
  // The lock is let go between the steps, unless the caller already held it, which gives the
  // target a chance to act.
  thread->terminate = 1;
  bool taken = lockFor(vm, caller);
  tarvosaScheduler_wakeIfWaiting(thread);
  unlockFor(vm, caller, taken);
  taken = lockFor(vm, caller);
  // Makes a running target come off the CPU and so reach a termination check. A thread that
  // terminates itself does not return from here: it ends inside waitUntilRunning.
  tarvosaScheduler_block(caller, thread, TARVOSA_BLOCKED_SUSPEND);
  unlockFor(vm, caller, taken);
  taken = lockFor(vm, caller);
  // All reasons are dropped, not just the suspend bit, so nothing can keep the target blocked
  // before it reaches its termination check.
  thread->blockingReasons = 0;
  if (thread->state == TARVOSA_STATE_BLOCKED) {
    tarvosaScheduler_releaseCpu(thread, caller);
    if (thread->state == TARVOSA_STATE_READY) tarvosaScheduler_tryDispatch(thread, caller);
  }
  unlockFor(vm, caller, taken);
}

void tarvosaScheduler_fillHooks(TarvosaCpuHooks* hooks) {
  hooks->yieldBeforeNative = tarvosaScheduler_yieldBeforeNative;
  hooks->returnFromNative = tarvosaScheduler_returnFromNative;
}
