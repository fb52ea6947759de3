// The ready queue: READY threads sorted by key (dynamic priority with aging and micro
// adjustment) descending and queue sequence ascending, kept in a sorted array.
#include "tarvosa/error.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Queue sequence numbers a thread waits for one priority step of aging.
constexpr int64_t AGING_STEP = 10;
// Ages beyond this are counted as this.
constexpr int64_t AGE_LIMIT = 0x7fffffff;
// Key units per priority: room for the micro adjustment -1..1 between priorities.
constexpr int32_t KEY_PER_PRIORITY = 4;

int32_t tarvosaScheduler_readyKey(TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  int32_t p = thread->dynamicPriority;
  if (p == 0) {
    thread->readyKeyCache = 0;
    return 0;
  }
  if (!thread->strictPriority) {
    if (p < vm->maxIgnorePriority) p = vm->maxIgnorePriority;
    // Only waiting ages. A thread that keeps its place among its equals (preempted, back from
    // native code) keeps its old sequence number, but its time on the CPU is no waiting; and a
    // thread on the CPU is compared by its priority alone. Else the longer a thread ran, the
    // harder it would be to preempt, and it would take the CPU back from its preemptor.
    if (p < vm->maxNonStrictPriority && thread->state == TARVOSA_STATE_READY) {
      int64_t age = (int64_t)(vm->queueSeqCounter - thread->readySince);
      if (age < 0) age = 0;
      if (age > AGE_LIMIT) age = AGE_LIMIT;
      int64_t aged = p + age / AGING_STEP;
      p = aged > vm->maxNonStrictPriority ? vm->maxNonStrictPriority : (int32_t)aged;
    }
  }
  int32_t key = thread->microAdjust + KEY_PER_PRIORITY * p;
  thread->readyKeyCache = key;
  return key;
}

// Whether a orders before b (both with cached keys).
static bool orderedBefore(const TarvosaThreadContext* a, const TarvosaThreadContext* b) {
  if (a->readyKeyCache != b->readyKeyCache) return a->readyKeyCache > b->readyKeyCache;
  return (int64_t)(a->queueSeq - b->queueSeq) < 0;
}

static int32_t indexOf(TarvosaVMData* vm, TarvosaThreadContext* thread) {
  for (int32_t i = 0; i < vm->readyCount; i++) {
    if (vm->readyQueue[i] == thread) return i;
  }
  return -1;
}

TarvosaThreadContext* tarvosaScheduler_readyHead(TarvosaVMData* vm) {
  return vm->readyCount > 0 ? vm->readyQueue[0] : NULL;
}

void tarvosaScheduler_enqueue(TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  TARVOSA_ASSERT(indexOf(vm, thread) < 0 && vm->readyCount < vm->config.maxThreads);
  tarvosaScheduler_readyKey(thread);
  int32_t at = 0;
  while (at < vm->readyCount && orderedBefore(vm->readyQueue[at], thread)) at++;
  for (int32_t i = vm->readyCount; i > at; i--) vm->readyQueue[i] = vm->readyQueue[i - 1];
  vm->readyQueue[at] = thread;
  vm->readyCount++;
}

void tarvosaScheduler_dequeue(TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  int32_t at = indexOf(vm, thread);
  TARVOSA_ASSERT(at >= 0);
  if (at < 0) return;
  vm->readyCount--;
  for (int32_t i = at; i < vm->readyCount; i++) vm->readyQueue[i] = vm->readyQueue[i + 1];
  TarvosaThreadContext* head = tarvosaScheduler_readyHead(vm);
  if (at == 0 && head != NULL && !head->inBackoff) tarvosaScheduler_wakeIfWaiting(head);
}

// Recomputes every key and bubble-sorts; the head is woken when it sleeps for its CPU.
void tarvosaScheduler_resortReadyQueue(TarvosaVMData* vm) {
  TarvosaThreadContext** queue = vm->readyQueue;
  for (int32_t i = 0; i < vm->readyCount; i++) tarvosaScheduler_readyKey(queue[i]);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int32_t i = 1; i < vm->readyCount; i++) {
      if (orderedBefore(queue[i], queue[i - 1])) {
        TarvosaThreadContext* moved = queue[i];
        queue[i] = queue[i - 1];
        queue[i - 1] = moved;
        swapped = true;
      }
    }
  }
  TarvosaThreadContext* head = tarvosaScheduler_readyHead(vm);
  if (head != NULL && head->waitingForCpu && !head->inBackoff) tarvosaScheduler_wakeIfWaiting(head);
}

// Moves one thread whose key changed to its place by shifting its neighbours.
void tarvosaScheduler_repositionReady(TarvosaThreadContext* thread) {
  TarvosaVMData* vm = thread->vm;
  TarvosaThreadContext** queue = vm->readyQueue;
  int32_t at = indexOf(vm, thread);
  if (at < 0) return;
  tarvosaScheduler_readyKey(thread);
  while (at > 0 && orderedBefore(thread, queue[at - 1])) {
    queue[at] = queue[at - 1];
    queue[--at] = thread;
  }
  while (at + 1 < vm->readyCount && orderedBefore(queue[at + 1], thread)) {
    queue[at] = queue[at + 1];
    queue[++at] = thread;
  }
  if (at == 0 && thread->waitingForCpu && !thread->inBackoff)
    tarvosaScheduler_wakeIfWaiting(thread);
}
