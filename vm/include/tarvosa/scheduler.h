// The single-CPU scheduler: the VM lock, the state word protocol, the ready queue, dispatch,
// blocking, time slicing and preemption. Only the thread holding the CPU runs VM code.
#pragma once

#include "tarvosa/thread.h"

struct TarvosaVMData;
struct TarvosaYieldBackoffRow;

// The one CPU of the VM.
struct TarvosaCpu {
  TarvosaThreadContext* runningThread;  // holder (RUNNING, NATIVE, 8 or 24), NULL = idle
  int32_t cpuIndex;                     // bit in affinity masks
  int32_t processor;                    // lowest processor set in the VM's affinity mask
  uint32_t releaseStamp;                // releaseCount at the last release
  uint32_t dispatchStamp;               // dispatchCount at the last dispatch
  TarvosaCpu* nextCpu;                  // ring of CPUs (itself)
  int32_t cpuState;                     // TARVOSA_CPU_ACTIVE or TARVOSA_CPU_STOPPING
  int32_t yieldPending;                 // a waiting thread already asked the holder to give way
};
constexpr int32_t TARVOSA_CPU_ACTIVE = 1;
constexpr int32_t TARVOSA_CPU_STOPPING = 2;

// lockOwner values besides a thread record: free, or held by a context without a thread.
constexpr intptr_t TARVOSA_LOCK_FREE = 0;
constexpr intptr_t TARVOSA_LOCK_NO_THREAD = -1;

// Thread.State ordinals answered by tarvosaScheduler_javaThreadState.
constexpr int32_t TARVOSA_JAVA_STATE_NEW = 0;
constexpr int32_t TARVOSA_JAVA_STATE_RUNNABLE = 1;
constexpr int32_t TARVOSA_JAVA_STATE_BLOCKED = 2;
constexpr int32_t TARVOSA_JAVA_STATE_WAITING = 3;
constexpr int32_t TARVOSA_JAVA_STATE_TIMED_WAITING = 4;
constexpr int32_t TARVOSA_JAVA_STATE_TERMINATED = 5;

// ---- Yield point and native state (no lock on entry) --------------------------------------

// Slow path of a thread whose state word is not 0: serves the posted request (sync, reschedule)
// and returns with the thread holding the CPU in VM state (or still in state 8 while preemption
// is disabled).
void tarvosaScheduler_yieldPoint(TarvosaThreadContext* ct);
// The yield point of a thread about to enter native state: serves a reschedule request even
// while preemption is disabled.
void tarvosaScheduler_yieldBeforeNative(TarvosaThreadContext* ct);
// Return from native state when the compare-and-swap 2 -> 0 failed: the CPU was taken.
void tarvosaScheduler_returnFromNative(TarvosaThreadContext* ct);

// ---- The VM lock --------------------------------------------------------------------------

void tarvosaScheduler_enterVMLock(TarvosaThreadContext* ct);
void tarvosaScheduler_exitVMLock(TarvosaThreadContext* ct);
// Takes the lock, then ends the thread when its termination was requested.
void tarvosaScheduler_enterVMLockOrTerminate(TarvosaThreadContext* ct);
// Without a thread record (tick, start-up, outside requests): owner TARVOSA_LOCK_NO_THREAD.
void tarvosaScheduler_enterVMLockNoThread(TarvosaVMData* vm);
void tarvosaScheduler_exitVMLockNoThread(TarvosaVMData* vm);
// True when ct (or, for NULL, a thread-less context) holds the lock.
bool tarvosaScheduler_holdsVMLock(TarvosaVMData* vm, TarvosaThreadContext* ct);

// ---- Set-up -------------------------------------------------------------------------------

// The VM lock and threadLock: 0, or TARVOSA_ERROR_SCHEDULER_INIT.
int32_t tarvosaScheduler_initLocks(TarvosaVMData* vm);
void tarvosaScheduler_destroyLocks(TarvosaVMData* vm);

// Sets up the CPU record and the VM's CPU fields; any count but 1 stops the VM.
void tarvosaScheduler_initCpus(TarvosaVMData* vm, TarvosaCpu* cpu, TarvosaCpu** cpuList,
                               int32_t count, uint64_t mask);
// Registers a record with the scheduler: reasons set, RELEASED, front of allThreads.
void tarvosaScheduler_registerThread(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                     uint32_t reasons);
// Takes a record whose native thread never started off allThreads again (no VM lock held).
void tarvosaScheduler_unregisterThread(TarvosaVMData* vm, TarvosaThreadContext* thread);
// The name of one blocking-reason bit (0x1 .. 0x1000), "" for bit 0x80 and unknown bits.
const char* tarvosaScheduler_blockingReasonName(uint32_t bit);

// ---- State changes (VM lock held unless noted) --------------------------------------------

void tarvosaScheduler_setState(TarvosaThreadContext* thread, int32_t state, int32_t causedBy);
void tarvosaScheduler_yieldCpu(TarvosaThreadContext* ct);
void tarvosaScheduler_releaseCpu(TarvosaThreadContext* thread, TarvosaThreadContext* caller);
void tarvosaScheduler_makeReady(TarvosaThreadContext* thread, TarvosaVMData* vm,
                                TarvosaThreadContext* caller);
void tarvosaScheduler_waitUntilRunning(TarvosaThreadContext* ct);
void tarvosaScheduler_dispatchFromQueue(TarvosaThreadContext* caller);
void tarvosaScheduler_tryDispatch(TarvosaThreadContext* thread, TarvosaThreadContext* caller);
// Gives an idle CPU to the first ready thread that may use it: the CPU is never left idle
// while one waits.
void tarvosaScheduler_dispatchIdleCpu(TarvosaVMData* vm, TarvosaThreadContext* caller);
// Gives the idle CPU to a READY thread.
void tarvosaScheduler_dispatch(TarvosaCpu* cpu, TarvosaThreadContext* thread,
                               TarvosaThreadContext* caller);
void tarvosaScheduler_checkTerminate(TarvosaThreadContext* ct);
void tarvosaScheduler_wakeIfWaiting(TarvosaThreadContext* thread);
// Sleeps on the thread's event with the lock released: untimed, or for a relative time or until
// an absolute deadline of the VM's real-time clock. The timed form answers true only when the
// absolute deadline had already passed.
void tarvosaScheduler_wait(TarvosaThreadContext* ct);
bool tarvosaScheduler_waitTimed(TarvosaThreadContext* ct, int32_t clock, int64_t millis,
                                int32_t nanos, bool absolute);

// Blocking: reasons are ORed in; a thread that blocks itself gives up the CPU until unblocked.
void tarvosaScheduler_block(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                            uint32_t reasons);
// The same, taking the VM lock.
void tarvosaScheduler_blockSelfOrOther(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                       uint32_t reasons);
// Blocks ct with reasons for a time (lock held): true when an absolute deadline had passed.
bool tarvosaScheduler_blockAndWait(TarvosaThreadContext* ct, uint32_t reasons, int32_t clock,
                                   int64_t millis, int32_t nanos, bool absolute);
// The same, taking the VM lock.
bool tarvosaScheduler_blockAndWaitLocked(TarvosaThreadContext* ct, uint32_t reasons, int32_t clock,
                                         int64_t millis, int32_t nanos, bool absolute);
// Clears reasons; a thread left without any becomes READY and may preempt the caller, who then
// yields when mayYield is set.
void tarvosaScheduler_unblock(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                              uint32_t reasons, bool mayYield);
void tarvosaScheduler_unblockLocked(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                    uint32_t reasons, bool mayYield);
void tarvosaScheduler_unblockFromNoThread(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                          uint32_t reasons);
// Clears reasons (lock held), recomputes the caller's priority and yields when it lost the CPU.
void tarvosaScheduler_unblockAndYield(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                      uint32_t reasons, bool mayYield);

// ---- Ready queue (lock held) --------------------------------------------------------------

int32_t tarvosaScheduler_readyKey(TarvosaThreadContext* thread);
void tarvosaScheduler_enqueue(TarvosaThreadContext* thread);
void tarvosaScheduler_dequeue(TarvosaThreadContext* thread);
void tarvosaScheduler_resortReadyQueue(TarvosaVMData* vm);
void tarvosaScheduler_repositionReady(TarvosaThreadContext* thread);
TarvosaThreadContext* tarvosaScheduler_readyHead(TarvosaVMData* vm);

// ---- Preemption, time slices, yield -------------------------------------------------------

// Asks the CPU holder to give up the CPU at its next yield point; takes it from a holder in
// native state. A caller that does not hold the VM lock may pass NULL or itself.
void tarvosaScheduler_requestPreempt(TarvosaVMData* vm, TarvosaThreadContext* caller,
                                     TarvosaCpu* cpu);
// Takes the CPU from a holder in native state (2 -> 5); true when taken.
bool tarvosaScheduler_takeCpuFromNative(TarvosaThreadContext* caller, TarvosaCpu* cpu);
// One time slice: rotates equal normal priorities (the time-slice thread, every slice).
void tarvosaScheduler_tick(TarvosaVMData* vm);
void tarvosaScheduler_yieldBackoff(TarvosaThreadContext* ct);
// Thread.yield.
void tarvosaScheduler_yield(TarvosaThreadContext* ct);
// Asks a thread to end at its next scheduling point.
void tarvosaScheduler_requestTermination(TarvosaThreadContext* caller,
                                         TarvosaThreadContext* thread);

// ---- Queries and affinity -----------------------------------------------------------------

// Thread.State of a record; NULL and unstarted pooled records answer NEW.
int32_t tarvosaScheduler_javaThreadState(TarvosaThreadContext* caller,
                                         TarvosaThreadContext* thread);
void tarvosaScheduler_setAffinity(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                  uint64_t mask);
// The mask of CPU n (all CPUs for n == cpuCount, 0 outside), marking the array when given.
uint64_t tarvosaScheduler_cpuMaskFor(TarvosaThreadContext* ct, int32_t n, uint8_t* cpus);
// Takes the CPU from ct if it holds one and gives its OS thread the unpinned affinity again.
void tarvosaScheduler_detachCpu(TarvosaThreadContext* ct);
bool tarvosaScheduler_cpuUsable(TarvosaCpu* cpu, TarvosaThreadContext* thread);

// The performance counter; a failing read stops the VM.
uint64_t tarvosaScheduler_readTimestamp();

// The number of the thread that causes a state change, 0 without a thread.
inline int32_t tarvosaScheduler_threadNumber(const TarvosaThreadContext* thread) {
  return thread != NULL ? thread->threadIndex : 0;
}

inline bool tarvosaScheduler_isOnCpu(const TarvosaThreadContext* thread) {
  return (thread->state & TARVOSA_STATE_OFF_CPU_MASK) == 0;
}
inline bool tarvosaScheduler_isReady(const TarvosaThreadContext* thread) {
  return thread->state == TARVOSA_STATE_READY;
}
inline bool tarvosaScheduler_isBlocked(const TarvosaThreadContext* thread) {
  return thread->state == TARVOSA_STATE_BLOCKED;
}
