// Records of native threads that attach through the invocation interface: made on demand (or
// ahead of time), lent to a calling native thread while it is attached, and kept on the free
// attach list in between. The invocation interface gives each attachment its Thread object.
#include <stdio.h>

#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Thread number of an attach record before it has a table slot, and after a failed claim.
constexpr int32_t NO_THREAD_NUMBER = -1;
constexpr int32_t FAILED_THREAD_NUMBER = 0;
// Dynamic priority and last applied OS level that the next computation replaces whatever it is.
constexpr int32_t NOT_COMPUTED = -1;

// The fields of a fresh attach record; its native stack is the calling thread's.
static void initAttachFields(TarvosaThreadContext* record, TarvosaVMData* vm) {
  record->heap = &vm->heap;
  record->attachRecord = 1;
  record->attached = 0;
  if (vm->config.jniTable != NULL) record->jniEnvTable = vm->config.jniTable;
  record->basePriority = record->dynamicPriority = TARVOSA_NORM_PRIORITY;
  record->osPriority = TARVOSA_NO_SAVED_OS_PRIORITY;
  record->priorityFlags = static_cast<uint32_t>(TARVOSA_NO_SAVED_OS_PRIORITY);
  record->osPriorityBoosted = 0;
  tarvosaThread_initNativeStack(record);
}

// The next table slot, claimed for record under classLock (polling the yield point while it
// waits for a slot being filled by another thread); false when the table is full.
static bool claimSlot(TarvosaThreadContext* record, TarvosaVMData* vm) {
  for (;;) {
    int32_t slot = __atomic_load_n(&vm->threadTableUsed, __ATOMIC_ACQUIRE);
    if (slot >= vm->config.maxThreads) return false;
    TarvosaThreadContext* empty = NULL;
    if (!__atomic_compare_exchange_n(&vm->threads[slot], &empty, record, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST)) {
      tarvosaScheduler_yield(record);
      continue;
    }
    // Lock words name their owner by thread number: the record takes the slot's number first.
    record->threadIndex = slot + 1;
    if (vm->classLock != NULL) tarvosaMonitor_enterChecked(record, vm->classLock);
    if (vm->threadTableUsed == slot) return true;
    if (vm->classLock != NULL) tarvosaMonitor_exitChecked(record, vm->classLock);
    record->threadIndex = NO_THREAD_NUMBER;
    __atomic_store_n(&vm->threads[slot], (TarvosaThreadContext*)NULL, __ATOMIC_RELEASE);
    tarvosaScheduler_poll(record);
  }
}

// Slot and reference map, with classLock held from the claim to the count; VM state.
static bool takeSlotAndRoots(TarvosaThreadContext* record, TarvosaVMData* vm) {
  if (!claimSlot(record, vm)) return false;
  int32_t slots = record->stackCapacity + TARVOSA_JAVA_STACK_SLACK_SLOTS;
  bool made = tarvosaGC_initThreadRoots(record, record, slots) != 0;
  if (made) {
    __atomic_store_n(&vm->threadTableUsed, record->threadIndex, __ATOMIC_RELEASE);
  } else {
    tarvosaError_set(record, TARVOSA_ERROR_OUT_OF_MEMORY, "thread roots");
    tarvosaError_print(record, "thread initialization failed: ");
    tarvosaGC_releaseThreadRoots(record, record);
    __atomic_store_n(&vm->threads[record->threadIndex - 1], (TarvosaThreadContext*)NULL,
                     __ATOMIC_RELEASE);
    record->threadIndex = FAILED_THREAD_NUMBER;
  }
  if (vm->classLock != NULL) tarvosaMonitor_exitChecked(record, vm->classLock);
  return made;
}

// The calling native thread acts as the record while it is set up: it takes the CPU in the
// record's name and leaves it in native state, where the next thread that needs it takes it.
TarvosaThreadContext* tarvosaJavaThread_makeAttachRecord(TarvosaThreadContext* ct,
                                                         TarvosaVMData* vm) {
  TarvosaThreadContext* record =
      tarvosaThread_newContext(vm, NO_THREAD_NUMBER, vm->config.javaStackSize);
  if (record == NULL) return NULL;
  initAttachFields(record, vm);
  tarvosaOS_threadCreate(&record->osThread, TARVOSA_NATIVE_PRIORITY_NORMAL, 0, NULL, NULL);
  if (ct == NULL && !tarvosaOS_threadAttachCurrent(&record->osThread)) {
    tarvosaThread_freeContext(record);
    return NULL;
  }
  tarvosaScheduler_registerThread(vm, record, 0);
  tarvosaThread_leaveNative(record);
  bool made = takeSlotAndRoots(record, vm);
  // The JVMTI ThreadStart event would be posted here; no agent interface exists.
  tarvosaThread_enterNative(record);
  if (ct == NULL) tarvosaOS_threadDetach(&record->osThread);
  if (made) return record;
  tarvosaScheduler_unregisterThread(vm, record);
  tarvosaThread_freeContext(record);
  return NULL;
}

TarvosaThreadContext* tarvosaJavaThread_attachCurrent(TarvosaVMData* vm) {
  // Saved first: making a record gives the calling thread the VM's priority and processor.
  TarvosaOSSchedule before;
  int32_t native = TARVOSA_NO_SAVED_OS_PRIORITY;
  tarvosaOS_threadSaveSchedule(&before, &native);  // native stays unset when it fails
  tarvosaScheduler_enterVMLockNoThread(vm);
  TarvosaThreadContext* record = vm->freeAttachThreads;
  if (record != NULL) {
    vm->freeAttachThreads = record->nextFree;
    record->nextFree = NULL;
  }
  tarvosaScheduler_exitVMLockNoThread(vm);
  if (record == NULL) record = tarvosaJavaThread_makeAttachRecord(NULL, vm);
  if (record == NULL) return NULL;
  tarvosaThread_initNativeStack(record);
  if (!tarvosaOS_threadAttachCurrent(&record->osThread))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "cannot attach thread");
  record->osThread.saved = before;
  record->osPriority = native;
  record->attached = 1;
  tarvosaThread_setCurrent(record);
  return record;
}

void tarvosaJavaThread_detach(TarvosaVMData* vm, TarvosaThreadContext* record) {
  tarvosaScheduler_detachCpu(record);
  tarvosaJavaThread_restoreNativePriority(record);
  tarvosaJavaThread_restoreAffinity(record);
  tarvosaThread_setCurrent(NULL);
  tarvosaScheduler_enterVMLockNoThread(vm);
  if (!tarvosaOS_threadDetach(&record->osThread))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "cannot detach thread");
  record->attached = 0;
  if (record->javaThread != NULL) {
    uint32_t flags = tarvosaGC_getField(record->javaThread, TARVOSA_THREAD_FLAGS);
    tarvosaGC_setField(record->javaThread, TARVOSA_THREAD_FLAGS,
                       flags & ~TARVOSA_THREAD_FLAG_DAEMON);
  }
  record->nextFree = vm->freeAttachThreads;
  vm->freeAttachThreads = record;
  tarvosaScheduler_exitVMLockNoThread(vm);
}

// ---- Native priority and affinity of attached threads -----------------------------------------

// The Java priority whose map entry matches a native priority: along a map whose native
// priorities rise, the first entry not below it, otherwise the first not above it; at most
// maxJavaPriority. A flat map says nothing of the order and gives the lowest priority.
static int32_t javaPriorityOfNative(TarvosaVMData* vm, int32_t native) {
  int32_t highest = vm->config.maxJavaPriority;
  bool rising = tarvosaThread_nativePriority(vm, highest) >
                tarvosaThread_nativePriority(vm, TARVOSA_MIN_PRIORITY);
  int32_t p = TARVOSA_MIN_PRIORITY;
  for (; p < highest; p++) {
    int32_t entry = tarvosaThread_nativePriority(vm, p);
    if (rising ? entry >= native : entry <= native) break;
  }
  return p;
}

// Base priority under threadLock, dynamic and OS priority under the VM lock: the OS priority is
// applied afresh because the attachment may have changed it behind the record's back.
void tarvosaJavaThread_adoptNativePriority(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  int32_t p = ct->osPriority == TARVOSA_NO_SAVED_OS_PRIORITY
                  ? ct->basePriority
                  : javaPriorityOfNative(vm, ct->osPriority);
  tarvosaOS_semaphoreEnter(&vm->threadLock);
  tarvosaScheduler_enterVMLock(ct);
  ct->basePriority = p;
  ct->dynamicPriority = NOT_COMPUTED;
  ct->priorityFlags = static_cast<uint32_t>(NOT_COMPUTED);
  ct->osPriorityBoosted = 0;
  tarvosaGC_updateReservedMemoryUse(ct);
  tarvosaScheduler_computeDynamicPriority(ct, ct);
  tarvosaScheduler_exitVMLock(ct);
  tarvosaOS_semaphoreLeave(&vm->threadLock);
  if (ct->javaThread != NULL)
    tarvosaGC_setField(ct->javaThread, TARVOSA_THREAD_PRIORITY, static_cast<TarvosaWord>(p));
}

// A thread that leaves keeps running outside the VM: a refusal is only reported.
static void warnNotRestored(TarvosaVMData* vm, const char* what) {
  if (vm->verbose)
    fprintf(stderr, "*** warning: cannot restore the native %s of a detaching thread (%s)\n", what,
            tarvosaOS_getLastErrorString());
}

// The record's next thread gets its OS priority applied whatever the record applied last.
void tarvosaJavaThread_restoreNativePriority(TarvosaThreadContext* ct) {
  if (ct->osPriority == TARVOSA_NO_SAVED_OS_PRIORITY) return;
  ct->osPriority = TARVOSA_NO_SAVED_OS_PRIORITY;
  ct->priorityFlags |= TARVOSA_PRIORITY_REAPPLY;
  if (!tarvosaOS_threadRestorePolicy(&ct->osThread)) warnNotRestored(ct->vm, "priority");
}

void tarvosaJavaThread_restoreAffinity(TarvosaThreadContext* ct) {
  if (!tarvosaOS_threadRestoreAffinity(&ct->osThread)) warnNotRestored(ct->vm, "affinity");
}
