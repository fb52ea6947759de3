// Threads: jthread arguments, the per-thread tool record, listing threads, their information
// and state, suspension and resumption, agent threads and thread-local storage. Suspension is
// the scheduler's blocking reason JVMTI_SUSPEND; a thread that waits for a monitor or in
// Object.wait keeps only the mark, which the monitor code honours once the thread wakes: it lets
// the monitor go, stays blocked until resumed, and then enters again.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/monitor.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"

// Words of the VM's java.lang.Thread besides those of field_layout.h.
constexpr int THREAD_GROUP = 9;
// Like THREAD_GROUP, this is a word index into the Thread object, read by describe with
// tarvosaClass_objectAt. It has to follow the layout of the VM's java.lang.Thread: after a field
// is moved there, GetThreadInfo would hand out some other word as the loader.
constexpr int THREAD_CONTEXT_CLASS_LOADER = 13;
// Thread.sleep(JI), whose frame tells a sleeping thread from one in Object.wait.
constexpr int SLOT_THREAD_SLEEP = 94;
// The blocking reasons of Object.wait and of Unsafe.park.
constexpr uint32_t WAIT_REASONS = TARVOSA_BLOCKED_MONITOR_WAIT | TARVOSA_BLOCKED_MONITOR_TIMED_WAIT;
// aliveState tests the timed and the untimed form together to recognise a parked thread, and
// leaves the difference between them to TIMED_REASONS.
constexpr uint32_t PARK_REASONS = TARVOSA_BLOCKED_UNSAFE_PARK | TARVOSA_BLOCKED_UNSAFE_TIMED_PARK;
// Cuts across the two masks above: one bit from each, the one with a deadline. A hit makes
// aliveState report WAITING_WITH_TIMEOUT, a miss WAITING_INDEFINITELY.
constexpr uint32_t TIMED_REASONS =
    TARVOSA_BLOCKED_MONITOR_TIMED_WAIT | TARVOSA_BLOCKED_UNSAFE_TIMED_PARK;
// Java priorities an agent thread may be given.
constexpr jint MIN_PRIORITY = 1;
// Both bounds are inclusive: RunAgentThread accepts 1 and 10 and refuses 0 and 11.
constexpr jint MAX_PRIORITY = 10;

// ---- The per-thread tool record --------------------------------------------------------------

TarvosaJvmtiThreadRecord* tarvosaJVMTI_ensureThreadRecord(TarvosaThreadContext* ct) {
  // Returns the record the thread already has, so repeated calls give the same one and its stored
  // values survive. NULL means that memory ran out, and the thread's slot is then left as it was.
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_threadRecord(ct);
  if (record != NULL) return record;
  // The memory comes zeroed, and others rely on it: a NULL agentProc tells
  // tarvosaJVMTI_runAgentThread that this is no agent thread, and a NULL localStorage entry reads
  // as nothing stored.
  record = static_cast<TarvosaJvmtiThreadRecord*>(
      tarvosaResources_calloc(1, sizeof *record, TARVOSA_JVMTI_TAG, __LINE__));
  if (record != NULL)
    ct->jvmtiState[TARVOSA_JVMTI_THREAD_RECORD] =
        static_cast<int32_t>(tarvosaWord_fromPointer(record));
  return record;
}

// Works for a thread without a record too, which the failure path of startAgentThread needs. The
// slot is cleared before the memory is freed, so a later lookup finds no record rather than a
// freed one.
void tarvosaJVMTI_dropThreadRecord(TarvosaThreadContext* ct) {
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_threadRecord(ct);
  ct->jvmtiState[TARVOSA_JVMTI_THREAD_RECORD] = 0;
  if (record != NULL) tarvosaJVMTI_free(record);
}

// ---- jthread arguments -----------------------------------------------------------------------

static uint32_t threadFlags(TarvosaObject thread) {
  return tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS);
}

// Turns a jthread into the Thread object and the VM's record for it. A NULL thread means the
// caller. Success does not mean that the thread runs: target may be NULL for a Thread with no
// record bound, which RunAgentThread depends on. On an error both results stay NULL.
jvmtiError tarvosaJVMTI_threadArgument(TarvosaThreadContext* ct, jthread thread,
                                       TarvosaObject* object, TarvosaThreadContext** target) {
  *object = NULL;
  *target = NULL;
  // The phase test is used the other way round here: when it succeeds the VM is still in the
  // OnLoad phase, and every thread argument is refused.
  if (tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_ONLOAD) == JVMTI_ERROR_NONE)
    return JVMTI_ERROR_INVALID_THREAD;
  TarvosaObject t = thread == NULL ? ct->javaThread : tarvosaJNI_resolveIfWeak(ct, thread);
  TarvosaObject threadClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_THREAD);
  // The order matters: NULL first, then the check of the reference itself, and only then a read of
  // its class. The subtype test accepts subclasses of Thread as well.
  if (t == NULL || tarvosaGC_checkObject(ct, t) != NULL ||
      !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(t), threadClass))
    return JVMTI_ERROR_INVALID_THREAD;
  *object = t;
  *target = t == ct->javaThread ? ct : tarvosaJavaThread_ofJavaThread(t);
  return JVMTI_ERROR_NONE;
}

// Needs both sides to agree: a record must be bound, and the Thread's own flags must say started
// and not yet died. A true result therefore also promises callers a target that is not NULL.
bool tarvosaJVMTI_isAlive(TarvosaObject thread, TarvosaThreadContext* target) {
  uint32_t flags = threadFlags(thread);
  return target != NULL && (flags & TARVOSA_THREAD_FLAG_STARTED) != 0 &&
         (flags & TARVOSA_THREAD_FLAG_DIED) == 0;
}

// Adds the liveness test to tarvosaJVMTI_threadArgument. With JVMTI_ERROR_THREAD_NOT_ALIVE the
// object, and perhaps the target, are already filled in, so callers must go by the error and not
// by the pointers.
jvmtiError tarvosaJVMTI_liveThreadArgument(TarvosaThreadContext* ct, jthread thread,
                                           TarvosaObject* object, TarvosaThreadContext** target) {
  jvmtiError error = tarvosaJVMTI_threadArgument(ct, thread, object, target);
  if (error == JVMTI_ERROR_NONE && !tarvosaJVMTI_isAlive(*object, *target))
    error = JVMTI_ERROR_THREAD_NOT_ALIVE;
  return error;
}

// The common frame of the functions that take one thread: it leaves native state, resolves the
// argument, runs work and enters native state again, whether or not there was an error. The caller
// must be in native state, and work runs in VM state. work may block for long, as when a thread
// suspends itself.
jvmtiError tarvosaJVMTI_withThread(TarvosaThreadContext* ct, jthread thread, bool mustLive,
                                   TarvosaJvmtiThreadWork work, void* data) {
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  // With mustLive, work can use target without a test. Without it target may be NULL: describe
  // ignores it, and tarvosaJVMTI_threadState checks it through tarvosaJVMTI_isAlive.
  jvmtiError error = mustLive ? tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target)
                              : tarvosaJVMTI_threadArgument(ct, thread, &object, &target);
  if (error == JVMTI_ERROR_NONE) error = work(ct, object, target, data);
  tarvosaThread_enterNative(ct);
  return error;
}

// ---- Listing and describing threads ----------------------------------------------------------

// A record that runs a Java thread now: not a free pooled record nor an unused attach record.
static bool runsJavaThread(const TarvosaThreadContext* record) {
  // A record made for attaching counts only while it is attached; for other records the attached
  // field plays no part.
  return record != NULL && record->javaThread != NULL && !record->isUnused &&
         !(record->attachRecord && !record->attached);
}

// Gives the agent an array of local references to the alive threads. Both results are written only
// on success, so after an error the agent's variables are unchanged.
static jvmtiError JNICALL GetAllThreads(jvmtiEnv* jenv, jint* count, jthread** threads) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, count);
  if (error == JVMTI_ERROR_NONE && threads == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaVMData* vm = ct->vm;
  // Read once, because it sizes the array and also bounds the loop: threads added to the table
  // meanwhile cannot push n past the end.
  int32_t used = vm->threadTableUsed;
  // Sized by table entries, not by alive threads: with 12 entries of which 5 are alive, 12 slots
  // are allocated, 5 filled and count is 5. An empty table still gets one slot, so that NULL can
  // only mean a failed allocation.
  jthread* array = static_cast<jthread*>(
      tarvosaJVMTI_allocZeroed(static_cast<jlong>(sizeof(jthread)) * (used > 0 ? used : 1)));
  int32_t n = 0;
  // A failed allocation skips the loop instead of returning here, so that native state is entered
  // again before the error is reported.
  for (int32_t i = 0; array != NULL && i < used; i++) {
    TarvosaThreadContext* record = vm->threads[i];
    if (!runsJavaThread(record) || !tarvosaJVMTI_isAlive(record->javaThread, record)) continue;
    array[n++] = tarvosaJNI_handle(tarvosaJNI_pushLocalRef(ct, record->javaThread));
  }
  tarvosaThread_enterNative(ct);
  if (array == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  *count = n;
  *threads = array;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetCurrentThread(jvmtiEnv* jenv, jthread* result) {
  TarvosaThreadContext* ct = NULL;
  // Allowed from the start phase on, earlier than GetAllThreads and GetThreadInfo, which need the
  // live phase.
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_START, JVMTI_PHASE_LIVE, result);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  *result = tarvosaJNI_makeLocalRef(ct, ct->javaThread);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// A Java string as modified UTF-8 in result memory, every character kept; "" for NULL.
static char* modifiedUTF8(TarvosaObject string) {
  // The length is in bytes without the terminator, hence the + 1 below: "abc" takes 4 bytes, and a
  // NULL string takes 1, which stays zero and so reads as "".
  int32_t bytes = string == NULL ? 0 : tarvosaString_utf8Length(string);
  char* text = static_cast<char*>(tarvosaJVMTI_allocZeroed(bytes + 1));
  if (text != NULL && string != NULL) tarvosaString_toUTF8(string, text, bytes + 1);
  return text;
}

// The work of GetThreadInfo. It reads only the Thread object, so it also serves threads that have
// not started or have ended. The name is result memory which the agent must deallocate; the group
// and the loader are local references.
static jvmtiError describe(TarvosaThreadContext* ct, TarvosaObject thread, TarvosaThreadContext*,
                           void* data) {
  jvmtiThreadInfo* info = static_cast<jvmtiThreadInfo*>(data);
  info->name = modifiedUTF8(tarvosaClass_objectAt(thread, TARVOSA_THREAD_NAME));
  info->priority = static_cast<jint>(tarvosaGC_getField(thread, TARVOSA_THREAD_PRIORITY));
  info->is_daemon = (threadFlags(thread) & TARVOSA_THREAD_FLAG_DAEMON) ? JNI_TRUE : JNI_FALSE;
  info->thread_group = static_cast<jthreadGroup>(
      tarvosaJNI_makeLocalRef(ct, tarvosaClass_objectAt(thread, THREAD_GROUP)));
  info->context_class_loader =
      tarvosaJNI_makeLocalRef(ct, tarvosaClass_objectAt(thread, THREAD_CONTEXT_CLASS_LOADER));
  // Only the name can run out of memory here. The other fields are filled in even then, but the
  // error tells the agent not to use them.
  return info->name == NULL ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetThreadInfo(jvmtiEnv* jenv, jthread thread, jvmtiThreadInfo* info) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, info);
  return error != JVMTI_ERROR_NONE ? error
                                   : tarvosaJVMTI_withThread(ct, thread, false, describe, info);
}

// ---- Thread state ----------------------------------------------------------------------------

// A thread in Object.wait has the native's frame on top and the waiting method's below it:
// Thread.sleep for a sleeper.
static bool isSleeping(const TarvosaThreadContext* target) {
  // Steps over at most one frame, and only if the top one is not interpreted. The second test for
  // TARVOSA_NO_FRAME covers a native frame with nothing below it.
  int32_t top = target->frameIndex;
  if (top != TARVOSA_NO_FRAME && !tarvosaFrame_isInterpreted(target, top))
    top = tarvosaFrame_previous(target, top);
  return top != TARVOSA_NO_FRAME &&
         tarvosaFrame_method(target, top) == tarvosaVM_slotObject(target->vm, SLOT_THREAD_SLEEP);
}

// What an alive thread does, read under the VM lock, which guards the blocking reasons.
static jint aliveState(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  // Builds the JVMTI bit set: ALIVE, then the independent bits, then exactly one of blocked,
  // waiting, parked or runnable. A thread in Object.wait(500) gets ALIVE, WAITING,
  // WAITING_WITH_TIMEOUT and IN_OBJECT_WAIT, which is 0x1A1.
  jint state = JVMTI_THREAD_STATE_ALIVE;
  tarvosaScheduler_enterVMLock(ct);
  uint32_t reasons = target->blockingReasons;
  bool blocked = target->state == TARVOSA_STATE_BLOCKED;
  // Asks for the request mark and not for the blocking reason, so a thread that waits for a
  // monitor and carries only the mark is reported as suspended too.
  if (target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST]) state |= JVMTI_THREAD_STATE_SUSPENDED;
  if (tarvosaThread_interruptPending(target)) state |= JVMTI_THREAD_STATE_INTERRUPTED;
  if (target->state == TARVOSA_STATE_NATIVE) state |= JVMTI_THREAD_STATE_IN_NATIVE;
  jint timing = (reasons & TIMED_REASONS) ? JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT
                                          : JVMTI_THREAD_STATE_WAITING_INDEFINITELY;
  // Tested before the wait reasons, so entering a monitor wins if both are set. Each of the three
  // tests also wants the blocked state: reasons alone do not count.
  if (blocked && (reasons & TARVOSA_BLOCKED_MONITOR_ENTER)) {
    state |= JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER;
  } else if (blocked && (reasons & WAIT_REASONS) && target->waitObject != NULL) {
    state |= JVMTI_THREAD_STATE_WAITING | timing |
             (isSleeping(target) ? JVMTI_THREAD_STATE_SLEEPING : JVMTI_THREAD_STATE_IN_OBJECT_WAIT);
  } else if (blocked && (reasons & PARK_REASONS)) {
    state |= JVMTI_THREAD_STATE_WAITING | timing | JVMTI_THREAD_STATE_PARKED;
  } else {
    // Also the answer for a thread blocked for suspension alone: it would run if resumed, so it
    // gets ALIVE, RUNNABLE and SUSPENDED, or 0x100005.
    state |= JVMTI_THREAD_STATE_RUNNABLE;
  }
  tarvosaScheduler_exitVMLock(ct);
  return state;
}

jint tarvosaJVMTI_threadState(TarvosaThreadContext* ct, TarvosaObject thread,
                              TarvosaThreadContext* target) {
  // Must come before the liveness test, which fails for a dead thread as well. That leaves 0 for a
  // thread that has not been started, as JVMTI expects.
  if (threadFlags(thread) & TARVOSA_THREAD_FLAG_DIED) return JVMTI_THREAD_STATE_TERMINATED;
  if (!tarvosaJVMTI_isAlive(thread, target)) return 0;
  jint state = aliveState(ct, target);
  // Thread.suspend suspends as SuspendThread does.
  if (threadFlags(thread) & TARVOSA_THREAD_FLAG_SUSPENDED) state |= JVMTI_THREAD_STATE_SUSPENDED;
  return state;
}

static jvmtiError stateOf(TarvosaThreadContext* ct, TarvosaObject thread,
                          TarvosaThreadContext* target, void* data) {
  *static_cast<jint*>(data) = tarvosaJVMTI_threadState(ct, thread, target);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetThreadState(jvmtiEnv* jenv, jthread thread, jint* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, result);
  return error != JVMTI_ERROR_NONE ? error
                                   : tarvosaJVMTI_withThread(ct, thread, false, stateOf, result);
}

// ---- Suspension ------------------------------------------------------------------------------

// In VM state. A thread that suspends itself sleeps here until it is resumed.
static jvmtiError suspendThread(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  // Suspensions do not nest: a second request is refused, and a single resumption ends the first.
  if (target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST]) return JVMTI_ERROR_THREAD_SUSPENDED;
  // Set before blocking, because a thread that suspends itself does not come back from the call
  // below until it is resumed, and resumeThread refuses a target without the mark.
  target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST] = 1;
  uint32_t monitorReasons = TARVOSA_BLOCKED_MONITOR_ENTER | WAIT_REASONS;
  // A parked thread has none of the monitor reasons, so it gets the suspension as a further
  // reason; one in Object.wait gets the mark alone. The caller is running, so it is blocked in any
  // case.
  if (target == ct || (target->blockingReasons & monitorReasons) == 0)
    tarvosaScheduler_blockSelfOrOther(ct, target, TARVOSA_BLOCKED_JVMTI_SUSPEND);
  return JVMTI_ERROR_NONE;
}

static jvmtiError resumeThread(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  if (!target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST]) return JVMTI_ERROR_THREAD_NOT_SUSPENDED;
  // Cleared before the thread is unblocked. If it woke with the mark still set, the monitor code
  // could take the old request for a new one.
  target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST] = 0;
  // The lock guards the blocking reasons and is held just for this read; it is released again
  // before tarvosaScheduler_unblock is called. A thread that had only the mark has no suspension
  // reason, and clearing the mark was enough.
  tarvosaScheduler_enterVMLock(ct);
  bool blocked = (target->blockingReasons & TARVOSA_BLOCKED_JVMTI_SUSPEND) != 0;
  tarvosaScheduler_exitVMLock(ct);
  if (blocked) tarvosaScheduler_unblock(ct, target, TARVOSA_BLOCKED_JVMTI_SUSPEND, true);
  return JVMTI_ERROR_NONE;
}

// The checks of every suspension function after the entry check, before it looks at threads.
static jvmtiError checkSuspension(jvmtiEnv* jenv) {
  // The phase is checked before the capability, so an agent that calls too early gets the phase
  // error even if it also lacks can_suspend.
  jvmtiError error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_suspend);
  return error;
}

// The shape shared by suspendThread and resumeThread, which lets the single and the list functions
// use the same code. An action expects an alive target and VM state.
typedef jvmtiError (*ThreadAction)(TarvosaThreadContext* ct, TarvosaThreadContext* target);

// One thread argument through action, in VM state.
static jvmtiError actOn(TarvosaThreadContext* ct, jthread thread, ThreadAction action) {
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  jvmtiError error = tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target);
  return error != JVMTI_ERROR_NONE ? error : action(ct, target);
}

// Fits a ThreadAction to the signature tarvosaJVMTI_withThread wants. data must be the very
// pointer that actOnOne cast, since it is called through here.
static jvmtiError actThrough(TarvosaThreadContext* ct, TarvosaObject, TarvosaThreadContext* target,
                             void* data) {
  return reinterpret_cast<ThreadAction>(data)(ct, target);
}

// Enters with tarvosaJVMTI_enterFunction and not with tarvosaJVMTI_enter, because checkSuspension
// brings its own phase check and adds the capability.
static jvmtiError actOnOne(jvmtiEnv* jenv, jthread thread, ThreadAction action) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE) error = checkSuspension(jenv);
  if (error != JVMTI_ERROR_NONE) return error;
  return tarvosaJVMTI_withThread(ct, thread, true, actThrough, reinterpret_cast<void*>(action));
}

// For the calling thread this returns only after another thread has resumed it.
static jvmtiError JNICALL SuspendThread(jvmtiEnv* jenv, jthread thread) {
  return actOnOne(jenv, thread, suspendThread);
}

static jvmtiError JNICALL ResumeThread(jvmtiEnv* jenv, jthread thread) {
  return actOnOne(jenv, thread, resumeThread);
}

// Each element gets its own result; the calling thread, when listed, is suspended after all
// the others.
static jvmtiError actOnList(jvmtiEnv* jenv, jint count, const jthread* list, jvmtiError* results,
                            ThreadAction action) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  // A negative count is reported before a wrong phase or a missing capability, while missing
  // arrays come last. A count of 0 passes, but both arrays must still be given.
  if (error == JVMTI_ERROR_NONE && count < 0) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error == JVMTI_ERROR_NONE) error = checkSuspension(jenv);
  if (error == JVMTI_ERROR_NONE && (list == NULL || results == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  // Index of the calling thread in the list, or -1 if its suspension has not been put off.
  int32_t self = -1;
  for (jint i = 0; i < count; i++) {
    // Compares the objects and not the handles, since different references can name the same
    // thread. Resuming needs no such care, because it does not put the caller to sleep.
    bool isSelf = action == suspendThread && list[i] != NULL &&
                  tarvosaJNI_resolveIfWeak(ct, list[i]) == ct->javaThread;
    // For the list A, caller, B, self becomes 1, results[0] and results[2] are filled in the loop,
    // and results[1] follows after it.
    if (isSelf && self < 0) self = i;
    else results[i] = actOn(ct, list[i], action);
    tarvosaScheduler_poll(ct);
  }
  // The caller sleeps inside this call, so its own result is written only once it has been
  // resumed. Done any earlier, the threads after it in the list would run on until then.
  if (self >= 0) results[self] = actOn(ct, list[self], action);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL SuspendThreadList(jvmtiEnv* jenv, jint count, const jthread* list,
                                            jvmtiError* results) {
  return actOnList(jenv, count, list, results, suspendThread);
}

static jvmtiError JNICALL ResumeThreadList(jvmtiEnv* jenv, jint count, const jthread* list,
                                           jvmtiError* results) {
  return actOnList(jenv, count, list, results, resumeThread);
}

// ---- Agent threads ---------------------------------------------------------------------------

// Binds the Thread to a pooled record and starts it as a daemon at priority; the record learns
// its start function first. Under the pool monitor, in VM state.
static jvmtiError startAgentThread(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                                   TarvosaObject thread, jvmtiStartFunction proc, const void* arg,
                                   jint priority) {
  // The steps run from what can fail to what cannot be undone: take a record, give it a tool
  // record, bind the Thread, fill in the fields, start. Nothing on the Thread's flags or priority
  // is changed before the failures are behind.
  TarvosaThreadContext* record = tarvosaJavaThread_allocFromPool(ct);
  if (record == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  TarvosaJvmtiThreadRecord* tools = tarvosaJVMTI_ensureThreadRecord(record);
  // Without a tool record the Thread is not bound at all, since the second test is then skipped.
  if (tools == NULL || !tarvosaJavaThread_setJavaThread(ct, thread, record)) {
    // Dropped before the record goes back to the pool, so that its next user does not inherit this
    // tool record.
    tarvosaJVMTI_dropThreadRecord(record);
    tarvosaThread_returnToPool(ct, record);
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  // These three must be in place before the start below, as the new thread reads them in
  // tarvosaJVMTI_runAgentThread. Only the pointer arg is kept, so what it points to must stay
  // valid for as long as the agent's function uses it.
  tools->agentProc = proc;
  tools->agentEnv = env;
  tools->agentArg = arg;
  // The flags already set are kept. STARTED makes tarvosaJVMTI_isAlive true from here on, and
  // makes a second RunAgentThread with the same Thread fail.
  uint32_t flags = tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS);
  tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS,
                     flags | TARVOSA_THREAD_FLAG_DAEMON | TARVOSA_THREAD_FLAG_STARTED);
  // The field is what GetThreadInfo reports; the same value goes to the start call below.
  tarvosaGC_setField(thread, TARVOSA_THREAD_PRIORITY, static_cast<TarvosaWord>(priority));
  tarvosaAlloc_setThreadQuota(ct, record, -1, -1, -1, 1);
  tarvosaJavaThread_start(ct, record, priority);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL RunAgentThread(jvmtiEnv* jenv, jthread thread, jvmtiStartFunction proc,
                                         const void* arg, jint priority) {
  TarvosaThreadContext* ct = NULL;
  // proc takes the place of the required pointer, so a NULL start function is refused at entry.
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        reinterpret_cast<const void*>(proc));
  // Has to be tested here, because tarvosaJVMTI_threadArgument would take NULL for the calling
  // thread.
  if (error == JVMTI_ERROR_NONE && thread == NULL) error = JVMTI_ERROR_INVALID_THREAD;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  // The variant without the liveness test, because the Thread wanted here is one that has not been
  // started.
  error = tarvosaJVMTI_threadArgument(ct, thread, &object, &target);
  // A thread already started (or bound) cannot be started again.
  if (error == JVMTI_ERROR_NONE &&
      (target != NULL || (threadFlags(object) & TARVOSA_THREAD_FLAG_STARTED)))
    error = JVMTI_ERROR_INVALID_THREAD;
  if (error == JVMTI_ERROR_NONE && (priority < MIN_PRIORITY || priority > MAX_PRIORITY))
    error = JVMTI_ERROR_INVALID_PRIORITY;
  if (error == JVMTI_ERROR_NONE) {
    // The object is held only in a local variable while the monitor is entered and the thread is
    // set up, so it is made a root for that time. The root and the monitor are released in reverse
    // order, on failure too.
    tarvosaGC_pushRoot(ct, object);
    tarvosaMonitor_enterChecked(ct, ct->vm->poolMonitor);
    error = startAgentThread(ct, tarvosaJVMTI_envOf(jenv), object, proc, arg, priority);
    tarvosaMonitor_exitChecked(ct, ct->vm->poolMonitor);
    tarvosaGC_popRoot(ct);
  }
  tarvosaThread_enterNative(ct);
  return error;
}

// The start function of an agent thread runs in native state in place of Thread.run; what it
// leaves pending is dropped. 1 when ct was such a thread.
int32_t tarvosaJVMTI_runAgentThread(TarvosaThreadContext* ct) {
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_threadRecord(ct);
  // An ordinary thread may well have a tool record, for instance for thread-local storage; only
  // agentProc marks an agent thread.
  if (record == NULL || record->agentProc == NULL) return 0;
  // Copied out while in VM state, so that nothing is read from the record once the agent's code is
  // running.
  jvmtiStartFunction proc = record->agentProc;
  jvmtiEnv* env = reinterpret_cast<jvmtiEnv*>(record->agentEnv);
  const void* arg = record->agentArg;
  tarvosaThread_enterNative(ct);
  proc(env, reinterpret_cast<JNIEnv*>(ct), const_cast<void*>(arg));
  tarvosaThread_leaveNative(ct);
  // Looked up again, since the record may have gone while the agent's function ran. Clearing
  // agentProc makes a further call for this thread return 0.
  record = tarvosaJVMTI_threadRecord(ct);
  if (record != NULL) record->agentProc = NULL;
  tarvosaException_setPending(ct, NULL);
  return 1;
}

// ---- Thread-local storage --------------------------------------------------------------------

// What a thread-local storage function passes to its work: the environment's slot and the data.
struct LocalStorage {
  // Stays 0 until localStorage has checked the environment and puts that environment's index here.
  int32_t index;
  // The value to store; NULL for a read, and also for a write that clears the slot.
  const void* data;
  // Where a read puts its answer; writes leave it NULL and do not look at it.
  void** result;
};

// A thread without a tool record reads as NULL and gets no record by being asked.
static jvmtiError readStorage(TarvosaThreadContext*, TarvosaObject, TarvosaThreadContext* target,
                              void* data) {
  LocalStorage* l = static_cast<LocalStorage*>(data);
  // Checked here and not at entry, so an invalid or dead thread is reported before a missing
  // result pointer.
  if (l->result == NULL) return JVMTI_ERROR_NULL_POINTER;
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_threadRecord(target);
  *l->result = record == NULL ? NULL : const_cast<void*>(record->localStorage[l->index]);
  return JVMTI_ERROR_NONE;
}

// NULL stored where there is no record leaves nothing to change.
static jvmtiError writeStorage(TarvosaThreadContext*, TarvosaObject, TarvosaThreadContext* target,
                               void* data) {
  LocalStorage* l = static_cast<LocalStorage*>(data);
  // A record is created only for a value worth keeping. Clearing the slot of a thread that has
  // none allocates nothing and succeeds.
  TarvosaJvmtiThreadRecord* record =
      l->data != NULL ? tarvosaJVMTI_ensureThreadRecord(target) : tarvosaJVMTI_threadRecord(target);
  if (record != NULL) record->localStorage[l->index] = l->data;
  // A missing record is an error only if there was a value to store; with NULL the slot already
  // reads as it should.
  return l->data != NULL && record == NULL ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_NONE;
}

// Common entry of the read and the write. No pointer is required here, because NULL is a proper
// value to store and readStorage checks its own result pointer. The thread must be alive, so work
// always has a target.
static jvmtiError localStorage(jvmtiEnv* jenv, jthread thread, TarvosaJvmtiThreadWork work,
                               LocalStorage* l) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_START, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error != JVMTI_ERROR_NONE) return error;
  // The slot goes with the environment, so environments with different indexes keep separate
  // values on the same thread.
  l->index = tarvosaJVMTI_envOf(jenv)->index;
  return tarvosaJVMTI_withThread(ct, thread, true, work, l);
}

static jvmtiError JNICALL GetThreadLocalStorage(jvmtiEnv* jenv, jthread thread, void** result) {
  LocalStorage l = {0, NULL, result};
  return localStorage(jenv, thread, readStorage, &l);
}

static jvmtiError JNICALL SetThreadLocalStorage(jvmtiEnv* jenv, jthread thread, const void* data) {
  LocalStorage l = {0, data, NULL};
  return localStorage(jenv, thread, writeStorage, &l);
}

// The functions above are static, so agents reach them only through this table. Just the thread
// entries are written; the rest of the table is left as it is.
void tarvosaJVMTI_fillThreadFunctions(jvmtiInterface_1* t) {
  t->GetAllThreads = GetAllThreads;
  t->SuspendThread = SuspendThread;
  t->ResumeThread = ResumeThread;
  t->GetThreadInfo = GetThreadInfo;
  t->RunAgentThread = RunAgentThread;
  t->GetThreadState = GetThreadState;
  t->GetCurrentThread = GetCurrentThread;
  t->SuspendThreadList = SuspendThreadList;
  t->ResumeThreadList = ResumeThreadList;
  t->GetThreadLocalStorage = GetThreadLocalStorage;
  t->SetThreadLocalStorage = SetThreadLocalStorage;
}
