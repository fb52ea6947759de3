// Dynamic priorities (base, ceilings, inheritance), the OS priority of the map entries, the
// ceiling count trees of the threads and the probe for real-time priorities the OS refuses.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// A counter of the count tree is full at this value.
constexpr uint16_t COUNT_FULL = 0xffff;
// Java priorities above this are real-time priorities that the probe checks.
constexpr int32_t FIRST_REALTIME_PRIORITY = 11;

// ---- The priority map ---------------------------------------------------------------------

int32_t tarvosaThread_nativePriority(TarvosaVMData* vm, int32_t javaPriority) {
  // Without a map, all Java priorities get the same normal native priority. With one, javaPriority
  // indexes it directly and unchecked, so callers must pass 0 to maxJavaPriority.
  TarvosaPriorityMap* map = vm->config.priorityMap;
  if (map == NULL) return TARVOSA_NATIVE_PRIORITY_NORMAL;
  return map[javaPriority].nativePriority;
}

// Walks down from p to the first priority that shares the native value of the lowest one. If
// priorities up to 10 share that value and 11 and above do not, 15 gives 10 and 7 gives 7. Zero
// stays zero, and TARVOSA_MIN_PRIORITY is the floor for other input.
int32_t tarvosaScheduler_mapPriorityDown(TarvosaVMData* vm, int32_t p) {
  if (p == 0) return 0;
  int32_t normal = tarvosaThread_nativePriority(vm, TARVOSA_MIN_PRIORITY);
  for (int32_t q = p; q > TARVOSA_MIN_PRIORITY; q--) {
    if (tarvosaThread_nativePriority(vm, q) == normal) return q;
  }
  return TARVOSA_MIN_PRIORITY;
}

static bool refusedForPermission(int32_t code) { return code == EPERM || code == EACCES; }

// A refusal for lack of permission is tolerated, and the thread goes on with the priority it has.
// Any other error is fatal.
void tarvosaThread_setOSPriority(TarvosaVMData* vm, TarvosaOSThread* record, int32_t native) {
  if (tarvosaOS_threadSetPriority(record, native)) return;
  if (!refusedForPermission(tarvosaOS_getNativeLastError()))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "error trying to set native thread priority to %d",
                       native);
  if (vm->verbose && !vm->osPriorityWarned)
    fprintf(stderr,
            "*** warning: native thread priority %d not permitted, continuing without it (%s)\n",
            native, tarvosaOS_getLastErrorString());
  // Set even when nothing was printed, so at most the first refusal of a VM is reported.
  vm->osPriorityWarned = 1;
}

void tarvosaThread_applyNativePriority(TarvosaThreadContext* thread, int32_t javaPriority) {
  // A thread without an OS handle is skipped, although applyOsPriority has already stored the
  // level. Once the handle exists, refreshOsPriority brings the stored level to the OS, since an
  // unchanged level is otherwise not sent again.
  if (thread->osThread.handle == 0) return;
  tarvosaThread_setOSPriority(thread->vm, &thread->osThread,
                              tarvosaThread_nativePriority(thread->vm, javaPriority));
}

// Returns 1 when the level or the boost changed or a reapply was asked for, and 0 when nothing
// changed or the thread is terminated. computeDynamicPriority uses the answer to decide whether a
// ready thread should challenge the CPU holder.
int32_t tarvosaScheduler_applyOsPriority(TarvosaThreadContext* thread, TarvosaThreadContext* caller,
                                         int32_t level, int32_t boost) {
  TarvosaVMData* vm = thread->vm;
  // The word holds the last applied level together with the reapply bit, so the bit is masked off
  // before levels are compared.
  uint32_t last = thread->priorityFlags;
  bool reapply = (last & TARVOSA_PRIORITY_REAPPLY) != 0;
  int32_t lastLevel = (int32_t)(last & ~TARVOSA_PRIORITY_REAPPLY);
  if (!reapply && lastLevel == level && thread->osPriorityBoosted == boost) return 0;
  if (lastLevel != level && tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_PRIORITY))
    tarvosaScheduler_recordEvent(thread, vm, TARVOSA_EVENT_PRIORITY, level, thread->basePriority);
  // Storing the bare level also clears the reapply bit, which makes a refresh a one-time request.
  thread->priorityFlags = (uint32_t)level;
  thread->osPriorityBoosted = boost;
  if (thread->state == TARVOSA_STATE_TERMINATED) return 0;
  // The range check comes first because lastLevel is used as a map index. A level outside the map
  // counts as different and leads to an OS call.
  bool sameNative =
      lastLevel >= 0 && lastLevel <= vm->config.maxJavaPriority &&
      tarvosaThread_nativePriority(vm, lastLevel) == tarvosaThread_nativePriority(vm, level);
  // Levels that map to the same native value need no OS call, unless a refresh demands one.
  if (reapply || !sameNative) tarvosaThread_applyNativePriority(thread, level);
  TARVOSA_UNUSED(caller);
  return 1;
}

void tarvosaScheduler_refreshOsPriority(TarvosaThreadContext* thread) {
  thread->priorityFlags |= TARVOSA_PRIORITY_REAPPLY;
  tarvosaScheduler_recomputePriority(NULL, thread);
}

// ---- Dynamic priority ---------------------------------------------------------------------

static int32_t effectivePriority(const TarvosaThreadContext* t) {
  // The result is the maximum of all sources. With base 5, ceiling 12 and an inherited 9 it is 12.
  // A ceiling of -1, meaning nothing is counted, can never win.
  int32_t p = t->leastEligible ? 0 : t->basePriority;
  if (t->ceilingPriority > p) p = t->ceilingPriority;
  if (t->waitCeilingPriority > p) p = t->waitCeilingPriority;
  // Only the first entry is read, so the list must keep its highest dynamic priority in front.
  const TarvosaThreadContext* inherited = t->inheritanceList;
  if (inherited != NULL && inherited->dynamicPriority > p) p = inherited->dynamicPriority;
  return p;
}

// Whether ready thread a orders before thread b in the ready queue.
static bool ordersBefore(TarvosaThreadContext* a, TarvosaThreadContext* b) {
  int32_t ka = tarvosaScheduler_readyKey(a);
  int32_t kb = tarvosaScheduler_readyKey(b);
  // With equal keys the smaller queueSeq wins, so the thread queued earlier goes first. The signed
  // difference is negative exactly then: 5 against 8 gives -3.
  return ka != kb ? ka > kb : (int64_t)(a->queueSeq - b->queueSeq) < 0;
}

// The OS level of a thread on the CPU: a better ready thread waiting for this CPU asks it to
// give way and lends it its own level until then.
static int32_t holderLevel(TarvosaThreadContext* caller, TarvosaThreadContext* t, int32_t* boost) {
  int32_t level = t->dynamicPriority;
  *boost = (t->wakeOnDispatch && t->state == TARVOSA_STATE_RUNNING) ||
           t->state == TARVOSA_STATE_RESCHEDULE;
  TarvosaThreadContext* head = tarvosaScheduler_readyHead(t->vm);
  if (head != NULL && tarvosaScheduler_cpuUsable(t->cpu, head) && ordersBefore(head, t)) {
    tarvosaScheduler_requestPreempt(t->vm, caller, t->cpu);
    // The CPU is read again because the preempt request may have changed it. A thread that no
    // longer has one keeps its own level.
    if (t->cpu != NULL) {
      // Only the OS level is lent. With a holder at 5 and a ready head at 9, the holder runs at OS
      // level 9 until it gives way, while its dynamicPriority stays 5.
      level = head->dynamicPriority;
      *boost = 1;
    }
  }
  return level;
}

// A ready thread whose OS priority changed may now deserve the CPU: the holder is asked to
// give way and answered as the next thread to recompute.
static TarvosaThreadContext* preemptForReady(TarvosaThreadContext* caller,
                                             TarvosaThreadContext* t) {
  TarvosaCpu* cpu = t->vm->cpus;
  TarvosaThreadContext* holder = cpu->runningThread;
  if (holder == NULL || holder->state == TARVOSA_STATE_RESCHEDULE) return NULL;
  // Equal keys do not preempt here; the ready thread must have a strictly higher one.
  if (tarvosaScheduler_readyKey(holder) >= tarvosaScheduler_readyKey(t)) return NULL;
  tarvosaScheduler_requestPreempt(t->vm, caller, cpu);
  return holder;
}

// Needs the VM lock. Recomputes one thread, then follows the consequences: to the CPU holder that
// a ready thread now outranks, and to the thread reported by the monitor being entered. A chain of
// blocked owners is thus raised or lowered link by link, and that walk ends at the first thread
// whose priority does not change.
void tarvosaScheduler_computeDynamicPriority(TarvosaThreadContext* caller,
                                             TarvosaThreadContext* t) {
  TarvosaThreadContext* owner = NULL;
  int32_t p = effectivePriority(t);
  if (p != t->dynamicPriority) {
    t->dynamicPriority = p;
    if (t->enteringMonitor != NULL) owner = tarvosaMonitor_propagatePriority(t);
    // The queue is ordered by priority, so the thread is moved before holderLevel or
    // preemptForReady looks at the queue again.
    if (t->state == TARVOSA_STATE_READY) tarvosaScheduler_repositionReady(t);
  }
  int32_t boost = 0;
  int32_t level = t->dynamicPriority;
  if (t->cpu != NULL) level = holderLevel(caller, t, &boost);
  // Affects the OS level only; dynamicPriority and the place in the ready queue keep the
  // unadjusted value.
  if (level == TARVOSA_MIN_PRIORITY && t->microAdjust == -1) level = 0;
  TarvosaThreadContext* holder = NULL;
  if (tarvosaScheduler_applyOsPriority(t, caller, level, boost) && t->state == TARVOSA_STATE_READY)
    holder = preemptForReady(caller, t);
  if (holder != NULL && holder != t) tarvosaScheduler_computeDynamicPriority(caller, holder);
  if (owner != NULL && owner != t) tarvosaScheduler_computeDynamicPriority(caller, owner);
}

void tarvosaScheduler_recomputePriority(TarvosaThreadContext* caller,
                                        TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  // The lock is entered only when this caller does not hold it yet, and left only if it was
  // entered here, so the function can be used with or without the lock.
  bool taken = !tarvosaScheduler_holdsVMLock(vm, caller);
  if (taken && caller != NULL) tarvosaScheduler_enterVMLock(caller);
  else if (taken) tarvosaScheduler_enterVMLockNoThread(vm);
  tarvosaScheduler_computeDynamicPriority(caller, thread);
  if (taken && caller != NULL) tarvosaScheduler_exitVMLock(caller);
  else if (taken) tarvosaScheduler_exitVMLockNoThread(vm);
}

void tarvosaThread_setBasePriority(TarvosaThreadContext* thread, int32_t p,
                                   TarvosaThreadContext* caller) {
  if (p == thread->basePriority) return;
  thread->basePriority = p;
  tarvosaGC_updateReservedMemoryUse(thread);
  tarvosaScheduler_recomputePriority(caller, thread);
}

// Takes threadLock first and the VM lock inside it, through recomputePriority. Code that needs
// both must keep this order, or two threads can deadlock.
void tarvosaThread_setPriority(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                               int32_t p) {
  tarvosaOS_semaphoreEnter(&thread->vm->threadLock);
  tarvosaThread_setBasePriority(thread, p, caller);
  tarvosaOS_semaphoreLeave(&thread->vm->threadLock);
}

// ---- Ceiling counts -----------------------------------------------------------------------

// Index of the leaf of priority p; its ancestors are (i - 1) / 2 up to the root 0.
static int32_t leafOf(TarvosaVMData* vm, int32_t p) {
  // The leaves follow the 2 * half - 1 inner nodes. With a half of 4, priority 0 is at index 7 and
  // priority 5 at 12, whose ancestors are 5, 2 and 0.
  return 2 * vm->config.priorityTreeHalf - 1 + p;
}

int32_t tarvosaThread_countPriority(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t p) {
  uint16_t* counts = thread->priorityCounts;
  // The root counts every entry, so no node exceeds it and checking the root alone keeps all
  // counters from overflowing.
  if (counts == NULL || counts[0] == COUNT_FULL) return 0;
  // The loop stops before the root, which is handled separately because (0 - 1) / 2 is 0 again and
  // the loop would not end.
  for (int32_t i = leafOf(vm, p); i > 0; i = (i - 1) / 2) counts[i]++;
  counts[0]++;
  return 1;
}

int32_t tarvosaThread_uncountPriority(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t p) {
  uint16_t* counts = thread->priorityCounts;
  // A zero leaf means p was not counted. Refusing here keeps the ancestors from being decremented
  // for an entry they do not contain.
  if (counts == NULL || counts[leafOf(vm, p)] == 0) return 0;
  for (int32_t i = leafOf(vm, p); i > 0; i = (i - 1) / 2) counts[i]--;
  counts[0]--;
  return 1;
}

// Descends from the root and prefers the right child, which covers the higher priorities. With a
// half of 4 and priorities 2 and 5 counted, the path is 0, 2, 5, 12, and 12 - 7 gives 5. Returns
// -1 when nothing is counted.
int32_t tarvosaThread_highestCountedPriority(TarvosaThreadContext* thread, TarvosaVMData* vm) {
  uint16_t* counts = thread->priorityCounts;
  if (counts == NULL || counts[0] == 0) return -1;
  int32_t size = tarvosaThread_priorityCountSize(&vm->config);
  int32_t firstLeaf = leafOf(vm, 0);
  int32_t i = 0;
  while (i < firstLeaf) {
    int32_t right = 2 * i + 2;
    i = right < size && counts[right] != 0 ? right : 2 * i + 1;
  }
  return i - firstLeaf;
}

// Returns 1 only if p was counted, and that count must later be taken back with lowerCeiling. A p
// below the current dynamic priority is refused and leaves no count behind; an equal one is
// counted.
int32_t tarvosaThread_raiseCeiling(int32_t p, TarvosaThreadContext* thread,
                                   TarvosaThreadContext* caller) {
  if (p < thread->dynamicPriority || !tarvosaThread_countPriority(thread, thread->vm, p)) return 0;
  thread->ceilingPriority = tarvosaThread_highestCountedPriority(thread, thread->vm);
  tarvosaScheduler_recomputePriority(caller, thread);
  return 1;
}

// With 8 and 12 counted, lowering 12 leaves a ceiling of 8. The dynamic priority is not recomputed
// here, so the drop takes effect at the next recomputation.
int32_t tarvosaThread_lowerCeiling(int32_t p, TarvosaThreadContext* thread, TarvosaVMData* vm) {
  if (!tarvosaThread_uncountPriority(thread, vm, p)) return 0;
  thread->ceilingPriority = tarvosaThread_highestCountedPriority(thread, vm);
  return 1;
}

// ---- FIFO priorities -----------------------------------------------------------------------

static void setFifoEntry(TarvosaPriorityMap* entry, int32_t native) {
  entry->nativePriority = native;
  snprintf(entry->schedulingPolicyName, sizeof entry->schedulingPolicyName, "%s",
           native > TARVOSA_NATIVE_PRIORITY_NORMAL ? "FIFO" : "OTHER");
}

// Maps each Java priority to the native priority of the same number, after one trial call has
// shown that the OS permits it. Returns 0 and leaves the map untouched if there is no map or the
// trial is refused.
int32_t tarvosaThread_mapFifoPriorities(TarvosaVMData* vm) {
  TarvosaBuilderConfig* config = &vm->config;
  if (config->priorityMap == NULL) return 0;
  if (!tarvosaOS_threadSetPriority(NULL, TARVOSA_MIN_PRIORITY)) {
    fprintf(stderr,
            "** WARNING tarvosavm: the OS refuses SCHED_FIFO priorities to this process (%s), "
            "Java threads stay time-shared\n",
            tarvosaOS_getLastErrorString());
    return 0;
  }
  // Undoes the trial call above.
  tarvosaOS_threadSetPriority(NULL, TARVOSA_NATIVE_PRIORITY_NORMAL);
  // Entry 0 stays time-shared, as level 0 serves the least eligible threads and those adjusted
  // below the minimum.
  setFifoEntry(&config->priorityMap[0], TARVOSA_NATIVE_PRIORITY_NORMAL);
  for (int32_t p = TARVOSA_MIN_PRIORITY; p <= config->maxJavaPriority; p++)
    setFifoEntry(&config->priorityMap[p], p);
  // One above the highest Java priority, so no Java thread reaches it: a maximum of 38 gives 39.
  setFifoEntry(&config->syncPriority, config->maxJavaPriority + 1);
  return 1;
}

// ---- Real-time probe ----------------------------------------------------------------------

void tarvosaThread_probeRealtimePriorities(TarvosaVMData* vm, TarvosaOSThread* record) {
  // A negative value means not probed yet, so the probe runs once per VM. Afterwards
  // maxJavaPriority + 1 stands for no refusal found.
  if (vm->firstUnusablePriority >= 0) return;
  TarvosaBuilderConfig* config = &vm->config;
  vm->firstUnusablePriority = config->maxJavaPriority + 1;
  if (config->priorityMap == NULL) return;
  for (int32_t p = FIRST_REALTIME_PRIORITY; p <= config->maxJavaPriority; p++) {
    if (tarvosaOS_threadSetPriority(record, config->priorityMap[p].nativePriority)) continue;
    // The entry below has already been corrected, so a run of refusals inherits the last good one:
    // if 13 and 14 are refused, both end up with the entry of 12.
    config->priorityMap[p] = config->priorityMap[p - 1];
    // Only the first refusal sets the limit and its cause; later ones just have their entries
    // replaced.
    if (vm->firstUnusablePriority <= config->maxJavaPriority) continue;
    vm->firstUnusablePriority = p;
    snprintf(vm->unusablePriorityCause, sizeof vm->unusablePriorityCause, "%s",
             tarvosaOS_getLastErrorString());
  }
  // Falls back to the highest Java entry, which the loop may itself have replaced by a lower one.
  if (!tarvosaOS_threadSetPriority(record, config->syncPriority.nativePriority))
    config->syncPriority = config->priorityMap[config->maxJavaPriority];
}
