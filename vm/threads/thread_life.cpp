// Native threads of the VM records, the time-slice thread "Tar_Sync" that ticks the scheduler
// every time slice, and ending the native threads of Java threads when the VM stops.
#include <stdio.h>
#include <time.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/print.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/startup.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Join time of the time-slice thread beyond one slice.
constexpr int32_t SYNC_JOIN_EXTRA_MS = 512;
// Join times of a terminated thread: one wait in terminate, the rounds after interrupting its
// I/O, and the wait of a nice termination.
constexpr int32_t TERMINATE_JOIN_MS = 256;
constexpr int32_t TERMINATE_INTERRUPT_ROUNDS = 2;
constexpr int32_t TERMINATE_NICELY_JOIN_MS = 512;
// Longest OS thread name, without the NUL.
constexpr size_t OS_THREAD_NAME_CHARS = 15;

static int32_t sliceMillis(TarvosaVMData* vm) {
  return (int32_t)((vm->config.timeSliceNs + 999999) / 1000000);
}

static void nameThread(TarvosaOSThread* record, const char* name) {
  char shortName[OS_THREAD_NAME_CHARS + 1];
  snprintf(shortName, sizeof shortName, "%s", name);
  pthread_setname_np(record->handle, shortName);
}

int32_t tarvosaJavaThread_createNativeThread(TarvosaVMData* vm, TarvosaThreadContext* record,
                                             const char* name, const TarvosaPriorityMap* entry,
                                             TarvosaThreadStart start) {
  bool taken = !tarvosaScheduler_holdsVMLock(vm, NULL);
  if (taken) tarvosaScheduler_enterVMLockNoThread(vm);
  int32_t normal = tarvosaThread_nativePriority(vm, TARVOSA_NORM_PRIORITY);
  if (!tarvosaOS_threadCreate(&record->osThread, normal, vm->config.nativeStackSize, start,
                              record)) {
    if (taken) tarvosaScheduler_exitVMLockNoThread(vm);
    fprintf(stderr, "** ERROR tarvosavm: cannot create thread '%s'!\n", name);
    return TARVOSA_ERROR_VM_THREAD_START;
  }
  nameThread(&record->osThread, name);
  tarvosaThread_probeRealtimePriorities(vm, &record->osThread);
  tarvosaThread_setOSPriority(vm, &record->osThread,
                              entry != NULL ? entry->nativePriority : normal);
  if (taken) tarvosaScheduler_exitVMLockNoThread(vm);
  return 0;
}

// Ticks the scheduler once per time slice until the VM exits; stopping it cuts the last slice
// short.
static void* syncThreadBody(void* argument) {
  TarvosaThreadContext* record = (TarvosaThreadContext*)argument;
  TarvosaVMData* vm = record->vm;
  tarvosaScheduler_enterVMLockNoThread(vm);
  tarvosaScheduler_exitVMLockNoThread(vm);
  int64_t slice = (int64_t)sliceMillis(vm) * 1000000;
  while (!__atomic_load_n(&vm->exitRequested, __ATOMIC_ACQUIRE)) {
    tarvosaOS_threadSleep(&record->osThread, slice);
    if (__atomic_load_n(&vm->exitRequested, __ATOMIC_ACQUIRE)) break;
    tarvosaScheduler_tick(vm);
  }
  return NULL;
}

int32_t tarvosaJavaThread_startSyncThread(TarvosaVMData* vm) {
  TarvosaBuilderConfig* config = &vm->config;
  if (config->timeSliceNs <= 0 || vm->syncThread == NULL) return 0;
  if (config->nativeStackSize < config->minNativeStackSize) {
    fprintf(stderr, "** ERROR tarvosavm: C stack too small (current %ld bytes, min. %d bytes)\n",
            (long)config->nativeStackSize, (int)config->minNativeStackSize);
    return TARVOSA_ERROR_C_STACK_OVERFLOW;
  }
  if (tarvosaJavaThread_createNativeThread(vm, vm->syncThread, "Tar_Sync", &config->syncPriority,
                                           syncThreadBody) != 0)
    return TARVOSA_ERROR_SYNC_THREAD_START;
  vm->syncThreadRunning = 1;
  return 0;
}

int32_t tarvosaJavaThread_stopSyncThread(TarvosaVMData* vm) {
  if (!vm->syncThreadRunning) return 0;
  tarvosaOS_threadSignal(&vm->syncThread->osThread);
  if (!tarvosaOS_threadJoin(&vm->syncThread->osThread, sliceMillis(vm) + SYNC_JOIN_EXTRA_MS))
    return TARVOSA_ERROR_SYNC_THREAD_TERMINATE;
  tarvosaOS_threadDestroy(&vm->syncThread->osThread);
  vm->syncThreadRunning = 0;
  return 0;
}

// ---- Termination ----------------------------------------------------------------------------

// Joins the record's OS thread from native state when the caller is a VM thread.
static int32_t joinThread(TarvosaThreadContext* caller, TarvosaThreadContext* record, int32_t ms) {
  if (caller != NULL) tarvosaThread_enterNative(caller);
  int32_t ended = tarvosaOS_threadJoin(&record->osThread, ms);
  if (caller != NULL) tarvosaThread_leaveNative(caller);
  return ended;
}

// The platform cannot interrupt a thread's blocking call: the caller must wait.
static void interruptPlatformIO(TarvosaOSThread* thread) { TARVOSA_UNUSED(thread); }

int32_t tarvosaJavaThread_terminate(TarvosaVMData* vm, TarvosaThreadContext* record) {
  tarvosaScheduler_enterVMLockNoThread(vm);
  if (!record->terminate && record->state != TARVOSA_STATE_TERMINATED) {
    record->terminate = 1;
    tarvosaOS_threadSignal(&record->osThread);
  }
  tarvosaScheduler_exitVMLockNoThread(vm);
  if (record->attached) {
    if (!vm->config.checkJNI) return 0;
    fprintf(stderr, "WARNING: cannot terminate JNI attached thread %ld\n",
            (long)record->threadIndex);
    return TARVOSA_ERROR_VM_THREAD_TERMINATE;
  }
  bool ended = record->attachRecord || joinThread(NULL, record, TERMINATE_JOIN_MS);
  for (int32_t round = 0; !ended && round < TERMINATE_INTERRUPT_ROUNDS; round++) {
    interruptPlatformIO(&record->osThread);
    ended = joinThread(NULL, record, TERMINATE_JOIN_MS);
  }
  if (ended) {
    record->terminate = 0;
    return 0;
  }
  fprintf(stderr, "WARNING: termination of thread %ld failed even after interrupting IO\n",
          (long)record->threadIndex);
  return TARVOSA_ERROR_VM_THREAD_TERMINATE;
}

// A record still asked to end gets the highest priority to get there, and a while to do so.
static int32_t awaitTermination(TarvosaThreadContext* caller, TarvosaThreadContext* record) {
  if (record->terminate && record->osThread.handle != 0) {
    tarvosaThread_setPriority(caller, record, caller->vm->config.maxJavaPriority);
    if (!joinThread(caller, record, TERMINATE_NICELY_JOIN_MS)) return 0;
  }
  record->terminate = 0;
  return 1;
}

int32_t tarvosaJavaThread_terminateNicely(TarvosaThreadContext* caller,
                                          TarvosaThreadContext* record, int32_t verbose) {
  if (record->attachRecord) return record->attached ? 0 : 1;
  tarvosaScheduler_requestTermination(caller, record);
  tarvosaThread_interruptBlockingIO(caller, record);
  if (awaitTermination(caller, record)) return 1;
  if (verbose) {
    TarvosaObject name = record->javaThread != NULL
                             ? tarvosaClass_objectAt(record->javaThread, TARVOSA_THREAD_NAME)
                             : NULL;
    TarvosaObject method = record->frameIndex != TARVOSA_NO_FRAME
                               ? tarvosaFrame_method(record, record->frameIndex)
                               : NULL;
    tarvosaScheduler_disablePreemption(caller);
    tarvosaPrint_stderr(caller,
                        "WARNING: terminating thread %ld (%J) nicely failed, state %ld method "
                        "'%Q'\n",
                        (long)record->threadIndex, name, (long)record->state, method);
    tarvosaScheduler_enablePreemption(caller);
  }
  return 0;
}
