// Java monitors: thin and inflated lock words, entry queues by priority with hand-over to the
// first queued thread, priority inheritance and ceilings, deadlock detection, wait and notify.
#include "tarvosa/monitor.h"

#include "tarvosa/error.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
#include "tarvosa/priority.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Bits of the monitor state that are not 0 exactly while the monitor is owned.
constexpr uint32_t OWNED_BITS = 0x1ffff;
// The blocking reasons of Object.wait.
constexpr uint32_t WAIT_REASONS = TARVOSA_BLOCKED_MONITOR_WAIT | TARVOSA_BLOCKED_MONITOR_TIMED_WAIT;
constexpr uint32_t PARK_REASONS = TARVOSA_BLOCKED_UNSAFE_PARK | TARVOSA_BLOCKED_UNSAFE_TIMED_PARK;

// ---- Lock words and monitor states --------------------------------------------------------

static uint32_t lockBits(TarvosaObject object) { return object[OBJECT_MONITOR] >> 8; }
static void setLockBits(TarvosaObject object, uint32_t bits) {
  object[OBJECT_MONITOR] = (object[OBJECT_MONITOR] & 0xff) | (bits << 8);
}
static bool isInflated(uint32_t bits) { return bits != 0 && bits < TARVOSA_LOCK_THIN_LOWEST; }
static TarvosaThreadContext* threadOf(TarvosaVMData* vm, uint32_t index) {
  return index != 0 ? vm->threads[index - 1] : NULL;
}
static uint32_t ownerIndex(uint32_t state) { return state & TARVOSA_LOCK_OWNER_MASK; }
static int32_t nestCountOf(uint32_t state) {
  return (int32_t)((state >> TARVOSA_LOCK_COUNT_SHIFT) & TARVOSA_LOCK_COUNT_MASK);
}
static int32_t ceilingOf(uint32_t state) {
  return (int32_t)((state >> TARVOSA_LOCK_CEILING_SHIFT) & TARVOSA_LOCK_CEILING_MASK);
}
static bool isOwned(uint32_t state) { return (state & OWNED_BITS) != 0; }
static uint32_t makeState(TarvosaThreadContext* owner, int32_t count, int32_t ceiling) {
  return (uint32_t)owner->threadIndex | ((uint32_t)count << TARVOSA_LOCK_COUNT_SHIFT) |
         ((uint32_t)ceiling << TARVOSA_LOCK_CEILING_SHIFT);
}

// ---- Nesting past the lock word ----------------------------------------------------------
// A lock word counts at most TARVOSA_MONITOR_MAX_NEST levels. An owner nesting deeper keeps the
// levels above that in a slot of its own record while the word stays at the maximum; only the
// owner's record has a slot for a monitor, and the slot goes when the levels fit the word again.
// Every taking of a monitor sets the taker's slot, so one left by an object that died locked
// never counts for a later object at its address.

// The slot of object, or a free slot for NULL. A thread that holds no monitor that deep (nearly
// every one) has no slot to look at.
static TarvosaNestOverflow* overflowSlot(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object != NULL && ct->nestOverflowUsed == 0) return NULL;
  for (int32_t i = 0; i < TARVOSA_NEST_OVERFLOW_SLOTS; i++)
    if (ct->nestOverflow[i].object == object) return &ct->nestOverflow[i];
  return NULL;
}

static int32_t extraLevels(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaNestOverflow* slot = overflowSlot(ct, object);
  return slot != NULL ? slot->extra : 0;
}

// Records owner's levels of object above the word (0 frees the slot); false with no free slot.
static bool setExtraLevels(TarvosaThreadContext* owner, TarvosaObject object, int32_t extra) {
  TarvosaNestOverflow* slot = overflowSlot(owner, object);
  if (slot == NULL && extra == 0) return true;
  if (slot == NULL) slot = overflowSlot(owner, NULL);
  if (slot == NULL) return false;
  int32_t wasUsed = slot->object != NULL;
  slot->object = extra != 0 ? object : NULL;
  slot->extra = extra;
  owner->nestOverflowUsed += (slot->object != NULL) - wasUsed;
  return true;
}

// The part of n levels that the lock word holds, the rest recorded for owner; -1 when the
// rest needs a slot and none is free.
static int32_t splitLevels(TarvosaThreadContext* owner, TarvosaObject object, int64_t n) {
  if (n > INT32_MAX) return -1;
  int32_t extra = n > TARVOSA_MONITOR_MAX_NEST ? (int32_t)n - TARVOSA_MONITOR_MAX_NEST : 0;
  if (!setExtraLevels(owner, object, extra)) return -1;
  return (int32_t)n - extra;
}

// Takes one level off a monitor ct keeps owning: from its slot first, else from the count in
// *state. False when only the last level is left.
static bool dropLevel(TarvosaThreadContext* ct, TarvosaObject object, uint32_t* state) {
  int32_t extra = extraLevels(ct, object);
  if (extra > 0) return setExtraLevels(ct, object, extra - 1);
  if (nestCountOf(*state) <= 1) return false;
  *state -= 1u << TARVOSA_LOCK_COUNT_SHIFT;
  return true;
}

// All of ct's levels of a monitor it lets go, given the word's state; frees its slot.
static int32_t releaseLevels(TarvosaThreadContext* ct, TarvosaObject object, uint32_t state) {
  int32_t levels = nestCountOf(state) + extraLevels(ct, object);
  setExtraLevels(ct, object, 0);
  return levels;
}

uint32_t tarvosaMonitor_getState(TarvosaVMData* vm, TarvosaObject object) {
  uint32_t bits = lockBits(object);
  return isInflated(bits) ? threadOf(vm, bits)->lockState : bits;
}

TarvosaThreadContext* tarvosaMonitor_getOwnerOf(TarvosaVMData* vm, TarvosaObject object) {
  uint32_t state = tarvosaMonitor_getState(vm, object);
  return isOwned(state) ? threadOf(vm, ownerIndex(state)) : NULL;
}
int32_t tarvosaMonitor_getCeilingOf(TarvosaVMData* vm, TarvosaObject object) {
  return ceilingOf(tarvosaMonitor_getState(vm, object));
}
bool tarvosaMonitor_isOwner(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaMonitor_getOwnerOf(ct->vm, object) == ct;
}
TarvosaThreadContext* tarvosaMonitor_getOwner(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaMonitor_getOwnerOf(ct->vm, object);
}
int32_t tarvosaMonitor_getCeiling(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaMonitor_getCeilingOf(ct->vm, object);
}

void tarvosaMonitor_initObject(TarvosaThreadContext* ct, TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(object);
}

// ---- Entry queues and inheritance lists ---------------------------------------------------

TarvosaThreadContext* tarvosaMonitor_queueByPriority(TarvosaThreadContext* head,
                                                     TarvosaThreadContext* thread) {
  if (head == NULL || head->dynamicPriority < thread->dynamicPriority) {
    thread->entryNext = head;
    return thread;
  }
  TarvosaThreadContext* at = head;
  while (at->entryNext != NULL && at->entryNext->dynamicPriority >= thread->dynamicPriority)
    at = at->entryNext;
  thread->entryNext = at->entryNext;
  at->entryNext = thread;
  return head;
}

static TarvosaThreadContext* unlinkFromQueue(TarvosaThreadContext* head,
                                             TarvosaThreadContext* thread) {
  if (head == thread) return thread->entryNext;
  TarvosaThreadContext* at = head;
  while (at != NULL && at->entryNext != thread) at = at->entryNext;
  if (at != NULL) at->entryNext = thread->entryNext;
  return head;
}

// Files a queue head into its owner's inheritance list: by priority, behind its equals.
static void addInheritance(TarvosaThreadContext* owner, TarvosaThreadContext* head) {
  TarvosaThreadContext** link = &owner->inheritanceList;
  while (*link != NULL && (*link)->dynamicPriority >= head->dynamicPriority)
    link = &(*link)->inheritanceNext;
  head->inheritanceNext = *link;
  *link = head;
}

static void removeInheritance(TarvosaThreadContext* owner, TarvosaThreadContext* head) {
  TarvosaThreadContext** link = &owner->inheritanceList;
  while (*link != NULL && *link != head) link = &(*link)->inheritanceNext;
  if (*link != NULL) *link = head->inheritanceNext;
  head->inheritanceNext = NULL;
}

// Makes newHead the head of object's queue with the monitor state and files it with the owner.
static void installHead(TarvosaObject object, TarvosaThreadContext* owner,
                        TarvosaThreadContext* newHead, uint32_t state) {
  newHead->lockState = state;
  setLockBits(object, (uint32_t)newHead->threadIndex);
  addInheritance(owner, newHead);
}

TarvosaThreadContext* tarvosaMonitor_propagatePriority(TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  TarvosaObject object = thread->enteringMonitor;
  uint32_t bits = lockBits(object);
  if (!isInflated(bits)) return NULL;
  TarvosaThreadContext* head = threadOf(vm, bits);
  uint32_t state = head->lockState;
  TarvosaThreadContext* owner = threadOf(vm, ownerIndex(state));
  removeInheritance(owner, head);
  TarvosaThreadContext* rest = unlinkFromQueue(head, thread);
  TarvosaThreadContext* newHead = tarvosaMonitor_queueByPriority(rest, thread);
  installHead(object, owner, newHead, state);
  return head == thread || newHead == thread ? owner : NULL;
}

// ---- Taking, nesting and queueing ---------------------------------------------------------

int32_t tarvosaMonitor_addNestCount(uint32_t state, int32_t n, TarvosaObject object,
                                    TarvosaThreadContext* ct, uint32_t lockIndex) {
  int64_t levels = (int64_t)nestCountOf(state) + extraLevels(ct, object) + n;
  int32_t inWord = splitLevels(ct, object, levels);
  if (inWord < 0) return TARVOSA_MONITOR_NEST_OVERFLOW;
  uint32_t raised = (state & ~(TARVOSA_LOCK_COUNT_MASK << TARVOSA_LOCK_COUNT_SHIFT)) |
                    ((uint32_t)inWord << TARVOSA_LOCK_COUNT_SHIFT);
  if (isInflated(lockIndex)) threadOf(ct->vm, lockIndex)->lockState = raised;
  else setLockBits(object, raised);
  return TARVOSA_MONITOR_ENTERED;
}

// Takes a monitor nobody owns for thread (acting: the CPU holder doing it).
static int32_t takeFree(TarvosaThreadContext* thread, TarvosaThreadContext* acting,
                        TarvosaObject object, int32_t n) {
  int32_t ceiling = ceilingOf(lockBits(object));
  int32_t inWord = splitLevels(thread, object, n);
  if (inWord < 0) return TARVOSA_MONITOR_NEST_OVERFLOW;
  if (ceiling != 0 && !tarvosaThread_raiseCeiling(ceiling, thread, acting)) {
    setExtraLevels(thread, object, 0);
    return TARVOSA_MONITOR_CEILING_VIOLATION;
  }
  setLockBits(object, makeState(thread, inWord, ceiling));
  tarvosaScheduler_recordMonitorEvent(acting, TARVOSA_EVENT_MONITOR_ACQUIRED, thread, NULL, object);
  return TARVOSA_MONITOR_ENTERED;
}

static TarvosaObject threadName(TarvosaThreadContext* thread) {
  TarvosaObject javaThread = thread->javaThread;
  return javaThread != NULL ? tarvosaGC_toBlock(tarvosaGC_getField(javaThread, TARVOSA_THREAD_NAME))
                            : NULL;
}

// "thread a is waiting for thread b" for object, then the Java stack of dumped.
static void printDeadlock(TarvosaThreadContext* acting, const char* format, TarvosaThreadContext* a,
                          TarvosaThreadContext* b, TarvosaObject object,
                          TarvosaThreadContext* dumped) {
  tarvosaScheduler_disablePreemption(acting);
  tarvosaPrint_stderr(acting, format, (void*)a, threadName(a), (void*)b, threadName(b),
                      (void*)object, object != NULL ? tarvosaObject_class(object) : NULL);
  tarvosaHooks_engine.dumpThread(acting, dumped);
  tarvosaScheduler_enablePreemption(acting);
}

// Whether owner is reachable from entering through the queues of the monitors it owns; every
// thread on the path found is marked to give up with a deadlock result. The depth is bounded by
// the thread count so that a cycle made after a wait cannot recurse for ever.
static bool findDeadlock(TarvosaThreadContext* acting, TarvosaThreadContext* entering,
                         TarvosaThreadContext* owner, bool print, int32_t depth) {
  if (depth > acting->vm->threadTableUsed) return false;
  for (TarvosaThreadContext* head = entering->inheritanceList; head != NULL;
       head = head->inheritanceNext) {
    for (TarvosaThreadContext* q = head; q != NULL; q = q->entryNext) {
      if (q != owner && !findDeadlock(acting, q, owner, print, depth + 1)) continue;
      if (print)
        printDeadlock(
            acting,
            "Deadlock detected! Could not throw com.orvel.tarvosa.lang.DeadLockError, because "
            "deadlock occurred when returning from wait and we cannot return without holding "
            "the lock. thread %p ('%J') is waiting for thread %p ('%J'). Tried to enter lock "
            "for object: %p ('%C')\n",
            q, entering, q->enteringMonitor, q);
      q->enterResult = TARVOSA_MONITOR_DEADLOCK;
      return true;
    }
  }
  return false;
}

// Puts thread into the entry queue of object (owned by another thread) and blocks it; the
// acting thread is thread itself on enter, or the notifier or interrupter moving a waiter.
static int32_t queueAndWait(TarvosaThreadContext* acting, TarvosaThreadContext* thread,
                            TarvosaObject object, int32_t n, bool afterWait) {
  TarvosaVMData* vm = thread->vm;
  uint32_t state = tarvosaMonitor_getState(vm, object);
  TarvosaThreadContext* owner = threadOf(vm, ownerIndex(state));
  if (acting == thread)
    tarvosaScheduler_recordMonitorEvent(acting, TARVOSA_EVENT_MONITOR_CONTENDED, thread, owner,
                                        object);
  bool deadlock = vm->deadlockDetection && findDeadlock(acting, thread, owner, afterWait, 0);
  if (deadlock && !afterWait) return TARVOSA_MONITOR_DEADLOCK;
  if (deadlock)
    printDeadlock(
        acting,
        "Deadlock detected! Could not throw com.orvel.tarvosa.lang.DeadLockError, because "
        "deadlock occurred when returning from wait and we cannot return without holding the "
        "lock. thread %p ('%J') is waiting for thread %p ('%J'). Tried to enter lock after "
        "wait for object: %p ('%C'))\n",
        owner, thread, object, thread);
  int32_t ceiling = ceilingOf(state);
  if (ceiling != 0 && !tarvosaThread_raiseCeiling(ceiling, thread, acting))
    return TARVOSA_MONITOR_CEILING_VIOLATION;
  // Threads off the CPU recompute priorities from the inheritance lists under the VM lock.
  tarvosaScheduler_enterVMLock(acting);
  uint32_t bits = lockBits(object);
  TarvosaThreadContext* head = isInflated(bits) ? threadOf(vm, bits) : NULL;
  if (head != NULL) removeInheritance(owner, head);
  installHead(object, owner, tarvosaMonitor_queueByPriority(head, thread), state);
  thread->enteringMonitor = object;
  thread->savedNestCount = n;
  tarvosaScheduler_computeDynamicPriority(acting, owner);
  tarvosaScheduler_block(acting, thread, TARVOSA_BLOCKED_MONITOR_ENTER);
  tarvosaScheduler_exitVMLock(acting);
  if (acting != thread) return deadlock ? TARVOSA_MONITOR_DEADLOCK : TARVOSA_MONITOR_ENTERED;
  int32_t result = deadlock ? TARVOSA_MONITOR_DEADLOCK : thread->enterResult;
  if (result == TARVOSA_MONITOR_DEADLOCK && !afterWait && tarvosaMonitor_isOwner(thread, object))
    tarvosaMonitor_doExit(thread, object, true, true);
  return result;
}

// Enters again after the monitor was let go: nest, queue, or take it.
static int32_t enterAgain(TarvosaObject object, TarvosaThreadContext* ct, int32_t n,
                          bool afterWait) {
  uint32_t bits = lockBits(object);
  uint32_t state = tarvosaMonitor_getState(ct->vm, object);
  if (!isOwned(state)) return takeFree(ct, ct, object, n);
  if (ownerIndex(state) == (uint32_t)ct->threadIndex)
    return tarvosaMonitor_addNestCount(state, n, object, ct, bits);
  return queueAndWait(ct, ct, object, n, afterWait);
}

// While a tool asks the thread to suspend, it lets the monitor go, blocks and enters again.
static int32_t honourSuspend(TarvosaObject object, TarvosaThreadContext* ct, int32_t n,
                             bool afterWait, int32_t result) {
  while (result == TARVOSA_MONITOR_ENTERED && ct->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST] != 0) {
    if (tarvosaMonitor_doExit(ct, object, true, true) != n)
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "unexpected nestCount for exitAll");
    tarvosaScheduler_blockSelfOrOther(ct, ct, TARVOSA_BLOCKED_JVMTI_SUSPEND);
    result = enterAgain(object, ct, n, afterWait);
  }
  return result;
}

int32_t tarvosaMonitor_doEnter(TarvosaObject object, TarvosaThreadContext* ct, int32_t n,
                               bool afterWait) {
  ct->enterResult = 0;
  uint32_t state = tarvosaMonitor_getState(ct->vm, object);
  if (!isOwned(state)) return takeFree(ct, ct, object, n);
  bool contended = ownerIndex(state) != (uint32_t)ct->threadIndex;
  if (contended && tarvosaHooks_toolsActive(ct))
    tarvosaHooks_tools.monitorContendedEnter(ct, object);
  int32_t result = honourSuspend(object, ct, n, afterWait, enterAgain(object, ct, n, afterWait));
  if (contended && tarvosaHooks_toolsActive(ct))
    tarvosaHooks_tools.monitorContendedEntered(ct, object);
  return result;
}

// ---- One level in the lock word alone ----------------------------------------------------
// Most enters take a free monitor that has no ceiling or nest one the thread holds thin, and most
// exits undo one of those. While the thread keeps no levels past any lock word and no tool asks it
// to suspend, the word alone says what the general path would do, and these do it in place.

static bool enterInWord(TarvosaThreadContext* ct, TarvosaObject object) {
  uint32_t bits = lockBits(object);
  if (ct->nestOverflowUsed != 0) return false;
  if (bits == 0) {
    setLockBits(object, makeState(ct, 1, 0));
    tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_ACQUIRED, ct, NULL, object);
    return true;
  }
  if (bits < TARVOSA_LOCK_THIN_LOWEST || ownerIndex(bits) != (uint32_t)ct->threadIndex ||
      nestCountOf(bits) >= TARVOSA_MONITOR_MAX_NEST ||
      ct->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST] != 0)
    return false;
  setLockBits(object, bits + (1u << TARVOSA_LOCK_COUNT_SHIFT));
  return true;
}

static bool exitInWord(TarvosaThreadContext* ct, TarvosaObject object) {
  uint32_t bits = lockBits(object);
  if (ct->nestOverflowUsed != 0 || bits < TARVOSA_LOCK_THIN_LOWEST ||
      ownerIndex(bits) != (uint32_t)ct->threadIndex)
    return false;
  if (nestCountOf(bits) > 1) {
    setLockBits(object, bits - (1u << TARVOSA_LOCK_COUNT_SHIFT));
    return true;
  }
  if (ceilingOf(bits) != 0) return false;
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_RELEASED, ct, NULL, object);
  setLockBits(object, 0);
  return true;
}

bool tarvosaMonitor_enterInWord(TarvosaThreadContext* ct, TarvosaObject object) {
  if (!enterInWord(ct, object)) return false;
  ct->enterResult = 0;
  return true;
}

bool tarvosaMonitor_exitInWord(TarvosaThreadContext* ct, TarvosaObject object) {
  return exitInWord(ct, object);
}

int32_t tarvosaMonitor_enter(TarvosaThreadContext* ct, TarvosaObject object) {
  if (tarvosaMonitor_enterInWord(ct, object)) return TARVOSA_MONITOR_ENTERED;
  return tarvosaMonitor_doEnter(object, ct, 1, false);
}

void tarvosaMonitor_enterChecked(TarvosaThreadContext* ct, TarvosaObject object) {
  int32_t result = tarvosaMonitor_enter(ct, object);
  if (result != 0)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "monitor enter failed (%ld)", (long)result);
}

// ---- Exit ---------------------------------------------------------------------------------

static int32_t exitThin(TarvosaThreadContext* ct, TarvosaObject object, uint32_t state, bool all) {
  uint32_t lowered = state;
  if (!all && dropLevel(ct, object, &lowered)) {
    setLockBits(object, lowered);
    return 1;
  }
  int32_t count = releaseLevels(ct, object, state);
  int32_t ceiling = ceilingOf(state);
  if (ceiling != 0) {
    tarvosaThread_lowerCeiling(ceiling, ct, ct->vm);
    tarvosaScheduler_recomputePriority(ct, ct);
  }
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_RELEASED, ct, NULL, object);
  setLockBits(object, (uint32_t)ceiling << TARVOSA_LOCK_CEILING_SHIFT);
  return count;
}

// Hands the monitor to the queue head: it owns it at once with its saved nest count.
static int32_t exitToHead(TarvosaThreadContext* ct, TarvosaObject object,
                          TarvosaThreadContext* head, bool all, bool wake) {
  if (!all && dropLevel(ct, object, &head->lockState)) return 1;
  uint32_t state = head->lockState;
  int32_t count = releaseLevels(ct, object, state);
  int32_t ceiling = ceilingOf(state);
  if (ceiling != 0) tarvosaThread_lowerCeiling(ceiling, ct, ct->vm);
  tarvosaScheduler_enterVMLock(ct);
  removeInheritance(ct, head);
  TarvosaThreadContext* next = head->entryNext;
  head->entryNext = NULL;
  // The head gave back its slot when it began to wait, so its levels find one again.
  int32_t inWord = splitLevels(head, object, head->savedNestCount);
  if (inWord < 0) tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "no slot for monitor nest levels");
  uint32_t handed = makeState(head, inWord, ceiling);
  if (next != NULL) installHead(object, head, next, handed);
  else setLockBits(object, handed);
  head->enteringMonitor = NULL;
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_RELEASED, ct, NULL, object);
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_ACQUIRED, head, NULL, object);
  if (head->enterResult != TARVOSA_MONITOR_DEADLOCK) head->enterResult = 0;
  tarvosaScheduler_unblockAndYield(ct, head, TARVOSA_BLOCKED_MONITOR_ENTER, wake);
  tarvosaScheduler_exitVMLock(ct);
  return count;
}

int32_t tarvosaMonitor_doExit(TarvosaThreadContext* ct, TarvosaObject object, bool all, bool wake) {
  uint32_t bits = lockBits(object);
  if (isInflated(bits)) {
    TarvosaThreadContext* head = threadOf(ct->vm, bits);
    if (ownerIndex(head->lockState) != (uint32_t)ct->threadIndex) return 0;
    return exitToHead(ct, object, head, all, wake);
  }
  if (!isOwned(bits) || ownerIndex(bits) != (uint32_t)ct->threadIndex) return 0;
  return exitThin(ct, object, bits, all);
}

int32_t tarvosaMonitor_exit(TarvosaThreadContext* ct, TarvosaObject object) {
  if (exitInWord(ct, object)) return 1;
  return tarvosaMonitor_doExit(ct, object, false, true);
}

void tarvosaMonitor_exitChecked(TarvosaThreadContext* ct, TarvosaObject object) {
  int32_t result = tarvosaMonitor_exit(ct, object);
  if (result <= 0)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "monitor exit failed (%ld)", (long)result);
}

// ---- The wait list, wait, notify and interrupt --------------------------------------------

void tarvosaMonitor_enqueueWaiter(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaVMData* vm = ct->vm;
  ct->waitObject = object;
  ct->waitNext = NULL;
  ct->waitPrev = vm->waitListTail;
  if (vm->waitListTail != NULL) vm->waitListTail->waitNext = ct;
  else vm->waitListHead = ct;
  vm->waitListTail = ct;
}

int32_t tarvosaMonitor_dequeueWaiter(TarvosaThreadContext* thread, TarvosaObject object) {
  if (thread->waitObject == NULL || thread->waitObject != object) return 0;
  TarvosaVMData* vm = thread->vm;
  if (thread->waitPrev != NULL) thread->waitPrev->waitNext = thread->waitNext;
  else vm->waitListHead = thread->waitNext;
  if (thread->waitNext != NULL) thread->waitNext->waitPrev = thread->waitPrev;
  else vm->waitListTail = thread->waitPrev;
  thread->waitNext = thread->waitPrev = NULL;
  thread->waitObject = NULL;
  return 1;
}

// Queues a waiter for the monitor on its behalf (or gives it the free monitor) and clears its
// wait reasons; it stays blocked until the monitor is handed to it.
static void moveWaiterToMonitor(TarvosaThreadContext* acting, TarvosaThreadContext* waiter,
                                TarvosaObject object) {
  bool owned = isOwned(tarvosaMonitor_getState(acting->vm, object));
  int32_t result = owned ? queueAndWait(acting, waiter, object, waiter->savedNestCount, true)
                         : takeFree(waiter, acting, object, waiter->savedNestCount);
  waiter->enterResult = result;
  tarvosaScheduler_unblockAndYield(acting, waiter, WAIT_REASONS, false);
}

int32_t tarvosaMonitor_notify(TarvosaThreadContext* ct, TarvosaObject object, bool all) {
  if (!tarvosaMonitor_isOwner(ct, object)) return 0;
  TarvosaThreadContext* waiter = ct->vm->waitListHead;
  while (waiter != NULL) {
    TarvosaThreadContext* next = waiter->waitNext;
    if ((waiter->blockingReasons & WAIT_REASONS) != 0 && waiter->waitObject == object) {
      tarvosaMonitor_dequeueWaiter(waiter, object);
      moveWaiterToMonitor(ct, waiter, object);
      if (!all) break;
    }
    waiter = next;
  }
  return 1;
}

static bool isPlainInterrupt(TarvosaVMData* vm, TarvosaObject value) {
  return value == tarvosaVM_slotObject(vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED);
}

int32_t tarvosaThread_interruptPending(TarvosaThreadContext* thread) {
  return thread->asyncException != NULL && !thread->asyncWakeTaken;
}

void tarvosaThread_takeInterrupt(TarvosaThreadContext* ct) {
  if (isPlainInterrupt(ct->vm, ct->asyncException)) ct->asyncException = NULL;
  else if (ct->asyncException != NULL) ct->asyncWakeTaken = 1;
}

void tarvosaThread_interruptContext(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                    TarvosaObject value) {
  bool woken = tarvosaThread_interruptPending(thread);
  thread->asyncWakeTaken = 0;
  if (value == NULL) {
    thread->asyncException = NULL;
    return;
  }
  if (thread->asyncException == NULL || !isPlainInterrupt(thread->vm, value))
    thread->asyncException = value;
  if (woken) return;
  if (thread->waitObject != NULL && (thread->blockingReasons & WAIT_REASONS) != 0)
    moveWaiterToMonitor(caller, thread, thread->waitObject);
  else if ((thread->blockingReasons & PARK_REASONS) != 0)
    tarvosaScheduler_unblock(caller, thread, PARK_REASONS, true);
}

// Sleeps in the wait list until notified, interrupted or timed out; ct owns nothing meanwhile.
static bool sleepInWaitList(TarvosaThreadContext* ct, int32_t clock, int64_t millis, int32_t nanos,
                            bool absolute) {
  if (absolute || millis > 0 || nanos > 0)
    return tarvosaScheduler_blockAndWaitLocked(ct, TARVOSA_BLOCKED_MONITOR_TIMED_WAIT, clock,
                                               millis, nanos, absolute);
  tarvosaScheduler_blockSelfOrOther(ct, ct, TARVOSA_BLOCKED_MONITOR_WAIT);
  return false;
}

// After the sleep: how the thread got its monitor back.
static int32_t leaveWaitList(TarvosaThreadContext* ct, TarvosaObject object, bool deadlinePassed) {
  if (!tarvosaMonitor_dequeueWaiter(ct, object)) return TARVOSA_WAIT_NOTIFIED;
  if (tarvosaThread_interruptPending(ct) && tarvosaMonitor_isOwner(ct, object)) {
    tarvosaThread_takeInterrupt(ct);
    return TARVOSA_WAIT_INTERRUPTED;
  }
  int32_t entered = tarvosaMonitor_doEnter(object, ct, ct->savedNestCount, true);
  if (entered != 0)
    return entered == TARVOSA_MONITOR_DEADLOCK ? TARVOSA_WAIT_DEADLOCK : TARVOSA_WAIT_NOT_OWNER;
  return deadlinePassed ? TARVOSA_WAIT_DEADLINE_PASSED : TARVOSA_WAIT_TIMED_OUT;
}

// The wait proper, for an owner without a pending interrupt.
static int32_t waitOwned(TarvosaThreadContext* ct, TarvosaObject object, int32_t clock,
                         int64_t millis, int32_t nanos, bool absolute) {
  ct->waitCeilingPriority = tarvosaMonitor_getCeiling(ct, object);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.monitorWait(ct, object, millis);
  tarvosaMonitor_enqueueWaiter(ct, object);
  ct->savedNestCount = tarvosaMonitor_doExit(ct, object, true, false);
  bool passed = sleepInWaitList(ct, clock, millis, nanos, absolute);
  int32_t result = leaveWaitList(ct, object, passed);
  if (ct->enterResult == TARVOSA_MONITOR_DEADLOCK) result = TARVOSA_WAIT_DEADLOCK;
  else if (ct->enterResult != 0 && result != TARVOSA_WAIT_DEADLOCK) result = TARVOSA_WAIT_NOT_OWNER;
  ct->waitCeilingPriority = 0;
  tarvosaScheduler_recomputePriority(ct, ct);
  if (result != TARVOSA_WAIT_NOT_OWNER && result != TARVOSA_WAIT_DEADLOCK) {
    int32_t entered = honourSuspend(object, ct, ct->savedNestCount, true, TARVOSA_MONITOR_ENTERED);
    if (entered == TARVOSA_MONITOR_DEADLOCK) result = TARVOSA_WAIT_DEADLOCK;
    else if (entered != TARVOSA_MONITOR_ENTERED) result = TARVOSA_WAIT_NOT_OWNER;
  }
  if (tarvosaHooks_toolsActive(ct))
    tarvosaHooks_tools.monitorWaited(ct, object, result == TARVOSA_WAIT_TIMED_OUT);
  return result;
}

// The object stays on the root stack for the whole wait.
int32_t tarvosaMonitor_wait(TarvosaThreadContext* ct, TarvosaObject object, int32_t clock,
                            int64_t millis, int32_t nanos, bool absolute) {
  if (!tarvosaMonitor_isOwner(ct, object)) return TARVOSA_WAIT_NOT_OWNER;
  if (tarvosaThread_interruptPending(ct)) {
    tarvosaThread_takeInterrupt(ct);
    return TARVOSA_WAIT_INTERRUPTED;
  }
  tarvosaGC_pushRoot(ct, object);
  int32_t result = waitOwned(ct, object, clock, millis, nanos, absolute);
  tarvosaGC_popRoot(ct);
  return result;
}
