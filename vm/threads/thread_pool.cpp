// Pooled threads: their native threads and body, growing the pool, starting a Java thread on a
// pooled record, the main thread, the end of a Java thread and of the last non-daemon thread,
// and uncaught exceptions. A pooled record cycles UNUSED -> READY -> running -> UNUSED for the
// life of the VM; its native thread ends only when it is terminated.
#include <stdio.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/hooks.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/launch.h"
#include "tarvosa/monitor.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/startup.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/verifier.h"
#include "tarvosa/vm.h"

// Longest native name "Tar_%d" with its NUL.
constexpr size_t POOL_THREAD_NAME_BYTES = 16;
// Exit codes of the last non-daemon thread's end: no Thread class, failed Java shutdown.
constexpr int32_t EXIT_NO_THREAD_CLASS = 68;
constexpr int32_t EXIT_SHUTDOWN_FAILED = 70;
// Exit code of the main thread's uncaught exception.
constexpr int32_t EXIT_UNCAUGHT = 1;

static void runJavaThreadStep(TarvosaThreadContext* ct);
TarvosaThreadRunStep tarvosaJavaThread_runStep = runJavaThreadStep;

TarvosaObject tarvosaJavaThread_javaMethod(TarvosaThreadContext* ct, const char* name,
                                           const char* signature) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_THREAD);
  TarvosaObject method = NULL;
  if (cls == NULL) return NULL;
  if (tarvosaClass_findMethod(ct, cls, name, signature, &method) == 0) return method;
  tarvosaError_clear(ct);
  return NULL;
}

// ---- The native threads of pooled records ---------------------------------------------------

int32_t tarvosaJavaThread_startPoolThread(TarvosaVMData* vm, TarvosaThreadContext* record) {
  record->isUnused = 1;
  tarvosaScheduler_registerThread(vm, record, TARVOSA_BLOCKED_UNUSED);
  char name[POOL_THREAD_NAME_BYTES];
  snprintf(name, sizeof name, "Tar_%d", (int)record->threadIndex);
  int32_t error = tarvosaJavaThread_createNativeThread(
      vm, record, name, &vm->config.priorityMap[TARVOSA_NORM_PRIORITY], tarvosaJavaThread_body);
  if (error != 0) tarvosaScheduler_unregisterThread(vm, record);
  return error;
}

// Entries from threadTableUsed - 1 down to 0; the error of the last failure, or 0.
int32_t tarvosaJavaThread_terminateStartedThreads(TarvosaVMData* vm) {
  int32_t error = 0;
  while (vm->threadTableUsed > 0) {
    int32_t index = vm->threadTableUsed - 1;
    TarvosaThreadContext* record = vm->threads[index];
    int32_t result = tarvosaJavaThread_terminate(vm, record);
    if (result == 0) tarvosaOS_threadDestroy(&record->osThread);
    else error = result;
    __atomic_store_n(&vm->threadTableUsed, index, __ATOMIC_RELEASE);
  }
  return error;
}

// A failure after some threads started stops those before the step reports it.
int32_t tarvosaJavaThread_startPoolThreads(TarvosaVMData* vm) {
  const TarvosaBuilderConfig* config = &vm->config;
  if (config->nativeStackSize < config->minNativeStackSize) {
    fprintf(stderr, "** ERROR tarvosavm: C stack too small (current %ld bytes, min. %d bytes)\n",
            static_cast<long>(config->nativeStackSize), config->minNativeStackSize);
    return TARVOSA_ERROR_C_STACK_OVERFLOW;
  }
  __atomic_store_n(&vm->threadTableUsed, 0, __ATOMIC_RELEASE);
  for (int32_t i = 0; i < config->numThreads; i++) {
    TarvosaThreadContext* record = vm->threads[i];
    // The set-up leaves an entry empty when its record could not be allocated.
    int32_t error = record == NULL ? TARVOSA_ERROR_OUT_OF_MEMORY
                                   : tarvosaJavaThread_startPoolThread(vm, record);
    if (error == 0) {
      __atomic_store_n(&vm->threadTableUsed, i + 1, __ATOMIC_RELEASE);
      continue;
    }
    fprintf(stderr, "** ERROR tarvosavm: creation of application thread %ld out of %ld failed!\n",
            static_cast<long>(i + 1), static_cast<long>(config->numThreads));
    tarvosaJavaThread_terminateStartedThreads(vm);
    return error;
  }
  return 0;
}

// A table slot for a new pooled record, claimed under the VM lock; NULL at maxThreads.
static TarvosaThreadContext* claimPooledRecord(TarvosaThreadContext* ct, int32_t javaStackBytes) {
  TarvosaVMData* vm = ct->vm;
  TarvosaThreadContext* record = NULL;
  tarvosaScheduler_enterVMLock(ct);
  if (vm->threadTableUsed < vm->config.maxThreads) {
    record = tarvosaThread_newContext(vm, vm->threadTableUsed + 1, javaStackBytes);
    if (record != NULL) tarvosaThread_addToTable(vm, record);
  }
  tarvosaScheduler_exitVMLock(ct);
  return record;
}

// Gives back the slot of a record whose thread did not start, when no other was claimed since.
static void releasePooledRecord(TarvosaThreadContext* ct, TarvosaThreadContext* record) {
  TarvosaVMData* vm = ct->vm;
  tarvosaGC_releaseThreadRoots(ct, record);
  tarvosaScheduler_enterVMLock(ct);
  int32_t index = record->threadIndex;
  __atomic_store_n(&vm->threads[index - 1], (TarvosaThreadContext*)NULL, __ATOMIC_RELEASE);
  if (vm->threadTableUsed == index)
    __atomic_store_n(&vm->threadTableUsed, index - 1, __ATOMIC_RELEASE);
  tarvosaScheduler_exitVMLock(ct);
  tarvosaThread_freeContext(record);
}

// The shallowest Java stack a default-size thread falls back to when the heap has no run for
// its whole reference map (about 2,000 frames of a plain recursion).
constexpr int32_t LEAST_FALLBACK_STACK_BYTES = 64 * 1024;

// A record gets its reference map (one heap run parallel to its Java stack) when it first runs
// a Java thread and keeps it, so that records never used cost no heap. The map covers wantSlots
// (the stack the thread asked for, at most the record's); with no run for it, the map and the
// stack in use shrink by halves down to leastSlots. A map that covers wantSlots is kept; a
// shorter one that still serves is kept after one more try for the whole. 0 when no map of at
// least leastSlots could be had.
static int32_t giveReferenceMap(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                int32_t wantSlots, int32_t leastSlots) {
  int32_t want = wantSlots < record->stackSlotsMade ? wantSlots : record->stackSlotsMade;
  TarvosaObject oldHolder = record->refMapHolder;
  bool oldServes = oldHolder != NULL && record->stackCapacity >= leastSlots;
  if (oldServes && record->stackCapacity >= want) return 1;
  int32_t floor = oldServes ? want : leastSlots;
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  bool given = false;
  for (int32_t slots = want;; slots = slots / 2 > floor ? slots / 2 : floor) {
    if (tarvosaGC_initThreadRoots(ct, record, slots + TARVOSA_JAVA_STACK_SLACK_SLOTS)) {
      record->stackCapacity = slots;
      given = true;
      break;
    }
    if (slots <= floor) break;
  }
  if (given && oldHolder != NULL) tarvosaGC_removeRoot(ct, oldHolder);
  tarvosaAlloc_restoreArea(ct, area);
  return given || oldServes;
}

int32_t tarvosaJavaThread_createPooledThread(TarvosaThreadContext* ct, int32_t javaStackBytes,
                                             int32_t leastJavaStackBytes) {
  TarvosaThreadContext* record = claimPooledRecord(ct, javaStackBytes);
  if (record == NULL) return 0;
  if (!giveReferenceMap(ct, record, javaStackBytes / 4, leastJavaStackBytes / 4) ||
      tarvosaJavaThread_startPoolThread(ct->vm, record) != 0) {
    releasePooledRecord(ct, record);
    return 0;
  }
  tarvosaThread_addToPool(ct->vm, record);
  return 1;
}

// ---- The thread body ------------------------------------------------------------------------

static void startTimes(TarvosaThreadContext* ct) {
  ct->excludedTicks = 0;
  for (uint64_t& counter : ct->timeCounters) counter = 0;
  ct->startStamp = ct->cpuTimeStamp = tarvosaScheduler_readTimestamp();
}

// The Java stack of a finished Java thread holds nothing the collector should keep.
static void clearJavaStack(TarvosaThreadContext* ct) {
  int32_t used = ct->stackTop;
  ct->stackTop = 0;
  for (int32_t i = 0; i < used; i++) {
    ct->refMap[i] = 0;
    tarvosaScheduler_poll(ct);
  }
}

// The main thread runs the VM's start-up sequence, which the launcher hands in; every other
// thread runs Thread.go.
static TarvosaObject prepareRun(int32_t isMain, TarvosaThreadContext* ct) {
  if (isMain) return tarvosaHooks_launcher.prepareMainThread(ct);
  tarvosaInterpreter_pushRef(ct, ct->javaThread);
  return ct->vm->threadGoMethod;
}

static void runJavaThreadStep(TarvosaThreadContext* ct) {
  int32_t isMain = ct->javaThread == NULL;
  TarvosaObject method = prepareRun(isMain, ct);
  if (method == NULL || tarvosaException_isPending(ct) || ct->terminate) return;
  if (isMain && tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.vmInit(ct);
  tarvosaJavaThread_runJavaThread(ct, method);
  tarvosaJavaThread_handleUncaughtException(ct, isMain);
}

// One Java thread, then back to the pool; the record sleeps until the next start unless it was
// taken again meanwhile.
static void runOnePass(TarvosaThreadContext* ct) {
  startTimes(ct);
  tarvosaJavaThread_runStep(ct);
  clearJavaStack(ct);
  tarvosaScheduler_clearPreemptionDepth(ct);
  tarvosaJavaThread_end(ct);
  tarvosaScheduler_enterVMLock(ct);
  if (!ct->terminate && ct->isUnused) tarvosaScheduler_block(ct, ct, TARVOSA_BLOCKED_UNUSED);
  tarvosaScheduler_exitVMLock(ct);
}

void* tarvosaJavaThread_body(void* argument) {
  TarvosaThreadContext* ct = static_cast<TarvosaThreadContext*>(argument);
  tarvosaScheduler_enterVMLockNoThread(ct->vm);
  tarvosaScheduler_exitVMLockNoThread(ct->vm);
  tarvosaThread_initNativeStack(ct);
  tarvosaThread_setCurrent(ct);
  // Registered RELEASED with UNUSED: the thread sleeps in the scheduler until it is started.
  tarvosaThread_leaveNative(ct);
  while (!ct->terminate) runOnePass(ct);
  tarvosaScheduler_enterVMLockOrTerminate(ct);
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "should not be reached");
}

void tarvosaJavaThread_runJavaThread(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaJavaThread_updateNativeName(ct, ct);
  // An agent thread's start function runs in place of the Thread's run method.
  if (tarvosaHooks_toolsActive(ct) && tarvosaHooks_tools.threadStart(ct)) return;
  if (tarvosaException_isPending(ct)) return;
  TarvosaObject cls = tarvosaClass_memberClass(method);
  tarvosaGC_pushRoot(ct, method);
  int32_t ready = tarvosaInterpreter_ensureInitialized(ct, cls, TARVOSA_INIT_NO_THROW);
  tarvosaGC_popRoot(ct);
  if (ready) tarvosaInvoke_callMethod(ct, method);
}

// ---- Starting ---------------------------------------------------------------------------------

void tarvosaJavaThread_start(TarvosaThreadContext* ct, TarvosaThreadContext* record, int32_t p) {
  tarvosaThread_setPriority(ct, record, p);
  tarvosaScheduler_enterVMLock(ct);
  if (!tarvosaJavaThread_isDaemon(record)) tarvosaJavaThread_addNonDaemonCount(ct, 1);
  record->isUnused = 0;
  tarvosaScheduler_unblockLocked(ct, record, TARVOSA_BLOCKED_UNUSED, false);
  tarvosaScheduler_exitVMLock(ct);
}

// Start-up, before any Java thread runs: no monitor is needed for the pool.
void tarvosaJavaThread_startMainThread(TarvosaVMData* vm) {
  TarvosaThreadContext* record = tarvosaThread_popFree(vm);
  if (record == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "no pooled thread for the main thread");
  record->basePriority = record->dynamicPriority = TARVOSA_NORM_PRIORITY;
  record->priorityFlags = TARVOSA_NORM_PRIORITY;
  record->osPriorityBoosted = 0;
  tarvosaGC_updateReservedMemoryUse(record);
  tarvosaThread_setOSPriority(vm, &record->osThread,
                              tarvosaThread_nativePriority(vm, TARVOSA_NORM_PRIORITY));
  __atomic_store_n(&vm->nonDaemonCount, 1, __ATOMIC_SEQ_CST);
  record->isUnused = 0;
  tarvosaScheduler_unblockFromNoThread(vm, record, TARVOSA_BLOCKED_UNUSED);
}

// ---- Ending -----------------------------------------------------------------------------------

int32_t tarvosaJavaThread_addNonDaemonCount(TarvosaThreadContext* ct, int32_t delta) {
  return __atomic_add_fetch(&ct->vm->nonDaemonCount, delta, __ATOMIC_SEQ_CST);
}

// The Java shutdown on a fresh Thread object of the record; 0 when it failed.
static int32_t runJavaShutdown(TarvosaThreadContext* ct) {
  if (tarvosaJavaThread_newThreadObject(ct, ct, 0) != 0) return 0;
  TarvosaObject exitVM = tarvosaJavaThread_javaMethod(ct, "exitVM", "()V");
  if (exitVM == NULL) {
    tarvosaError_set(ct, TARVOSA_ERROR_NO_SUCH_METHOD, "exitVM");
    return 0;
  }
  tarvosaInterpreter_pushRef(ct, ct->javaThread);
  tarvosaInvoke_callMethod(ct, exitVM);
  if (!tarvosaException_isPending(ct)) return 1;
  tarvosaError_set(ct, TARVOSA_ERROR_JAVA_EXCEPTION, "Java exception");
  return 0;
}

void tarvosaJavaThread_nonDaemonEnded(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (tarvosaJavaThread_isDaemon(ct)) return;
  if (tarvosaJavaThread_addNonDaemonCount(ct, -1) != 0 || vm->exitRequested) return;
  if (tarvosaVM_slotObject(vm, TARVOSA_SLOT_THREAD) == NULL)
    tarvosaJavaThread_exitVM(ct, EXIT_NO_THREAD_CLASS);
  tarvosaJavaThread_addNonDaemonCount(ct, 1);
  int32_t done = runJavaShutdown(ct);
  if (!done) tarvosaError_print(ct, "shutdown failed: ");
  tarvosaJavaThread_addNonDaemonCount(ct, -1);
  if (!done) tarvosaJavaThread_exitVM(ct, EXIT_SHUTDOWN_FAILED);
}

// Unbinds the record, then sets FLAG_DIED for the joiners, who wait on the object's join monitor:
// both under that monitor, so a joiner that returns never sees the record still bound.
static void unbindAndMarkDied(TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaObject joined = tarvosaClass_objectAt(thread, TARVOSA_THREAD_JOINED);
  bool locked = joined != NULL && tarvosaMonitor_enter(ct, joined) == 0;
  tarvosaJavaThread_setJavaThread(ct, thread, NULL);
  if (!locked) return;
  uint32_t flags = tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS);
  tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS, flags | TARVOSA_THREAD_FLAG_DIED);
  tarvosaMonitor_notify(ct, joined, true);
  tarvosaMonitor_doExit(ct, joined, false, false);
}

void tarvosaJavaThread_end(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject thread = tarvosaGC_pushRoot(ct, ct->javaThread);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.threadEnd(ct);
  tarvosaJavaThread_nonDaemonEnded(ct);
  tarvosaMonitor_enterChecked(ct, vm->poolMonitor);
  if (thread != NULL) {
    unbindAndMarkDied(ct, thread);
  }
  ct->isUnused = 1;
  tarvosaThread_returnToPool(ct, ct);
  tarvosaJavaThread_resetRecord(ct);
  tarvosaScheduler_setAffinity(ct, ct, vm->defaultAffinity);
  if (!ct->terminate) tarvosaThread_setPriority(ct, ct, TARVOSA_MIN_PRIORITY);
  tarvosaMonitor_exitChecked(ct, vm->poolMonitor);
  tarvosaGC_popRoot(ct);
}

// ---- Uncaught exceptions ----------------------------------------------------------------------

void tarvosaJavaThread_handleUncaughtException(TarvosaThreadContext* ct, int32_t isMain) {
  TarvosaObject pending = tarvosaException_getPending(ct);
  if (pending == NULL || ct->terminate) return;
  // What the unwound frames held is taken back first: the handler allocates.
  TarvosaObject oom = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  if (oom != NULL && tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(pending), oom)) {
    tarvosaGC_collect(ct);
    pending = tarvosaException_getPending(ct);
  }
  TarvosaObject dispatch =
      tarvosaJavaThread_javaMethod(ct, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V");
  if (dispatch != NULL) {
    tarvosaInterpreter_pushRef(ct, ct->javaThread);
    tarvosaInterpreter_pushRef(ct, pending);
    tarvosaException_setPending(ct, NULL);
    tarvosaInvoke_callMethod(ct, dispatch);
  }
  if (isMain) ct->vm->exitCode = EXIT_UNCAUGHT;
  TarvosaObject left = tarvosaException_getPending(ct);
  if (left == NULL) return;
  tarvosaException_printStackTrace(ct, left);
  if (!isMain) return;
  fprintf(stderr, "*** VM error: exception printing failed!\n");
  tarvosaJavaThread_exitVM(ct, EXIT_UNCAUGHT);
}

// ---- Records of the pool ----------------------------------------------------------------------

TarvosaThreadContext* tarvosaJavaThread_allocFromPool(TarvosaThreadContext* ct) {
  return tarvosaJavaThread_allocFromPoolWithStack(ct, 0, 0);
}

int32_t tarvosaJavaThread_javaStackFor(const TarvosaVMData* vm, int64_t javaStackBytes,
                                       int32_t systemThread, int32_t* least) {
  int32_t bytes = vm->config.javaStackSize;
  // A size the thread asked for is given whole or not at all.
  if (javaStackBytes > bytes) {
    *least =
        (int32_t)(javaStackBytes < TARVOSA_MAX_JAVA_STACK_BYTES ? javaStackBytes
                                                                : TARVOSA_MAX_JAVA_STACK_BYTES);
    return *least;
  }
  if (systemThread && bytes > TARVOSA_SYSTEM_JAVA_STACK_BYTES)
    bytes = TARVOSA_SYSTEM_JAVA_STACK_BYTES;
  // So is a size from the command line, except to the VM's own threads.
  bool whole = vm->config.javaStackSizeGiven && !systemThread;
  *least = whole || bytes < LEAST_FALLBACK_STACK_BYTES ? bytes : LEAST_FALLBACK_STACK_BYTES;
  return bytes;
}

TarvosaThreadContext* tarvosaJavaThread_allocFromPoolWithStack(TarvosaThreadContext* ct,
                                                               int64_t javaStackBytes,
                                                               int32_t systemThread) {
  TarvosaVMData* vm = ct->vm;
  int32_t least;
  int32_t bytes = tarvosaJavaThread_javaStackFor(vm, javaStackBytes, systemThread, &least);
  tarvosaMonitor_enterChecked(ct, vm->poolMonitor);
  TarvosaThreadContext* record = tarvosaThread_popFreeWithStack(vm, bytes);
  if (record == NULL && tarvosaJavaThread_createPooledThread(ct, bytes, least))
    record = tarvosaThread_popFreeWithStack(vm, bytes);
  if (record != NULL && !giveReferenceMap(ct, record, bytes / 4, least / 4)) {
    tarvosaThread_returnToPool(ct, record);
    record = NULL;
  }
  tarvosaMonitor_exitChecked(ct, vm->poolMonitor);
  return record;
}

// The verifier's memory of the last run is given back before the fields are cleared.
void tarvosaJavaThread_resetRecord(TarvosaThreadContext* ct) {
  tarvosaVerifier_free(static_cast<TarvosaVerifier*>(ct->verifierState));
  tarvosaThread_resetContext(ct);
}
