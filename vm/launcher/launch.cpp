// Process entry and launch: the launcher thread creates the VM record, starts the native layers,
// runs the set-up and thread steps, hands the CPU to the main Java thread and waits for the exit;
// then it stops the threads, releases what start-up built and gives the exit code. It never runs
// Java or VM code and takes no VM lock while VM threads run.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/error.h"
#include "tarvosa/launch.h"
#include "tarvosa/loader.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/platform.h"
#include "tarvosa/priority.h"
#include "tarvosa/resources.h"
#include "tarvosa/signal_thread.h"
#include "tarvosa/socket.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Allocation tag of the VM's locks.
#define LOCK_TAG "VM"
// The launcher thread waits at the normal Java priority's native level before it raises itself.
constexpr int32_t LAUNCHER_START_PRIORITY = TARVOSA_NORM_PRIORITY;
// The kind the thread stop shuts the registry down to: the unused top kind, so nothing goes yet.
constexpr int32_t REGISTRY_STOP_KIND = TARVOSA_RESOURCE_KINDS - 1;

// ---- Staged steps -------------------------------------------------------------------------

static void undoDownward(const TarvosaStep* steps, int32_t from, void* context) {
  for (int32_t i = from; i >= 0; i--)
    if (steps[i].undo != NULL) steps[i].undo(context);
}

int32_t tarvosaVM_runSteps(const TarvosaStep* steps, int32_t count, void* context, int32_t phase,
                           int32_t* failedStep) {
  if (phase == TARVOSA_STEPS_STOP) {
    undoDownward(steps, count - 1, context);
    return 0;
  }
  for (int32_t i = 0; i < count; i++) {
    int32_t error = steps[i].start(context);
    if (error == 0) continue;
    if (failedStep != NULL) *failedStep = i;
    undoDownward(steps, i - 1, context);
    return error;
  }
  return 0;
}

// ---- Exit codes ---------------------------------------------------------------------------

int32_t tarvosaVM_setupExitCode(int32_t error) {
  if (error == TARVOSA_ERROR_OUT_OF_MEMORY) return TARVOSA_EXIT_NO_MEMORY;
  if (error == TARVOSA_ERROR_LOCK_MEMORY) return TARVOSA_EXIT_LOCK_MEMORY;
  return TARVOSA_EXIT_STARTUP;
}

// The errors of the locks, the exit event and the VM's threads.
static bool isThreadError(int32_t error) {
  switch (error) {
    case TARVOSA_ERROR_SCHEDULER_INIT:
    case TARVOSA_ERROR_EXIT_SIGNAL_INIT:
    case TARVOSA_ERROR_SYNC_THREAD_START:
    case TARVOSA_ERROR_VM_THREAD_START:
    case TARVOSA_ERROR_SYNC_THREAD_TERMINATE:
    case TARVOSA_ERROR_VM_THREAD_TERMINATE:
      return true;
    default:
      return false;
  }
}

int32_t tarvosaVM_threadStartExitCode(int32_t error) {
  if (error == TARVOSA_ERROR_OUT_OF_MEMORY) return TARVOSA_EXIT_NO_MEMORY;
  return isThreadError(error) ? TARVOSA_EXIT_THREADS : TARVOSA_EXIT_STARTUP;
}

int32_t tarvosaVM_stopExitCode(int32_t error, int32_t flags) {
  if (error == 0) return 0;
  if (error == TARVOSA_ERROR_OUT_OF_MEMORY) return TARVOSA_EXIT_NO_MEMORY;
  if (!isThreadError(error)) return TARVOSA_EXIT_STARTUP;
  if (flags & TARVOSA_STOP_SHUTDOWN) return TARVOSA_EXIT_SHUTDOWN;
  return (flags & TARVOSA_STOP_REPORT_THREADS) ? TARVOSA_EXIT_THREADS : TARVOSA_EXIT_THREAD_ERROR;
}

// ---- Thread steps -------------------------------------------------------------------------

// A thread that cannot be stopped leaves the process no way to release what it may still use.
// Such a thread is mostly one blocked in a native call that nothing here can interrupt (a daemon
// waiting for a child process): the program's own status stays the process's status.
[[noreturn]] static void exitWithoutCleanup(TarvosaVMData* vm, int32_t error) {
  fprintf(stderr, "*** %s: exiting VM without proper cleanup of resources!\n",
          tarvosaError_name(error));
  fflush(NULL);
  int32_t code = __atomic_load_n(&vm->exitCode, __ATOMIC_ACQUIRE);
  _exit(code == TARVOSA_EXIT_UNSET ? TARVOSA_EXIT_SHUTDOWN : code);
}

static void releaseLock(TarvosaCriticalSection* lock) {
  tarvosaResources_removeNoCt(tarvosaResources_keyOf(lock), TARVOSA_RESOURCE_SEMAPHORE);
}

static int32_t createLocks(void* context) {
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(context);
  if (tarvosaResources_semaphoreCreate(&vm->lock, LOCK_TAG, __LINE__)) {
    if (tarvosaResources_semaphoreCreate(&vm->threadLock, LOCK_TAG, __LINE__)) return 0;
    releaseLock(&vm->lock);
  }
  fprintf(stderr, "** ERROR tarvosavm: cannot initialize scheduler semaphore!\n");
  return TARVOSA_ERROR_SCHEDULER_INIT;
}

static void releaseLocks(void* context) {
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(context);
  releaseLock(&vm->threadLock);
  releaseLock(&vm->lock);
}

static int32_t createExitEvent(void* context) {
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(context);
  if (TARVOSA_NATIVE_SIGNAL_NEW(&vm->exitEvent)) return 0;
  fprintf(stderr, "** ERROR tarvosavm: cannot initialize exit signal!\n");
  return TARVOSA_ERROR_EXIT_SIGNAL_INIT;
}

static void freeExitEvent(void* context) {
  TARVOSA_NATIVE_SIGNAL_FREE(&static_cast<TarvosaVMData*>(context)->exitEvent);
}

static int32_t startSyncThread(void* context) {
  return tarvosaJavaThread_startSyncThread(static_cast<TarvosaVMData*>(context));
}

static void stopSyncThread(void* context) {
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(context);
  int32_t error = tarvosaJavaThread_stopSyncThread(vm);
  if (error != 0) exitWithoutCleanup(vm, error);
}

static int32_t startPoolThreads(void* context) {
  return tarvosaJavaThread_startPoolThreads(static_cast<TarvosaVMData*>(context));
}

static void terminatePoolThreads(void* context) {
  tarvosaVM_terminatePoolThreads(static_cast<TarvosaVMData*>(context));
}

static const TarvosaStep THREAD_STEPS[] = {
    {"locks", createLocks, releaseLocks},
    {"exit event", createExitEvent, freeExitEvent},
    {"time-slice thread", startSyncThread, stopSyncThread},
    {"pooled threads", startPoolThreads, terminatePoolThreads},
};

int32_t tarvosaVM_runThreadSteps(TarvosaVMData* vm, int32_t phase) {
  return tarvosaVM_runSteps(THREAD_STEPS, sizeof THREAD_STEPS / sizeof THREAD_STEPS[0], vm, phase,
                            NULL);
}

void tarvosaVM_terminatePoolThreads(TarvosaVMData* vm) {
  // The VM's own sockets and the selectors' wake-up handles wake their waiters first. Sockets
  // of the class library are its descriptors: a thread blocked on one is woken by
  // tarvosaJavaThread_terminate. The registry stops taking new entries; no kind is released yet.
  tarvosaResourcesSocket_interruptAll();
  tarvosaResources_shutdown(REGISTRY_STOP_KIND);
  int32_t error = tarvosaJavaThread_terminateStartedThreads(vm);
  if (error != 0) exitWithoutCleanup(vm, error);
  // The class path's jar files are opened and closed by the class library's loaders.
}

// ---- Create, activate, wait, release ------------------------------------------------------

// A failure returns the code and leaves the layers and the arena to the registry's teardown.
int32_t tarvosaVM_create(int32_t argc, char** argv, TarvosaLauncherArgs* args,
                         TarvosaVMData** out) {
  tarvosaJNI_createdVM = NULL;
  TarvosaVMData* vm = NULL;
  if (tarvosaVM_allocate(&vm) != 0) return TARVOSA_EXIT_STARTUP;
  *out = vm;
  memset(&vm->config, 0, sizeof vm->config);
  tarvosaVM_initBuilderConfig(&vm->config);
  if (vm->config.error != 0) return TARVOSA_EXIT_STARTUP;
  if (tarvosaVM_runNativeSupport(args, TARVOSA_NATIVE_START) != 0) {
    fprintf(stderr, "** ERROR tarvosavm: initialization failed!\n");
    return TARVOSA_EXIT_STARTUP;
  }
  vm->launcherArgs = args;
  int32_t error = tarvosaVM_runSetupSteps(vm, argc, argv, TARVOSA_STEPS_START);
  return error == 0 ? 0 : tarvosaVM_setupExitCode(error);
}

void tarvosaVM_activate(TarvosaVMData* vm) {
  if (vm->exitCode != TARVOSA_EXIT_UNSET) return;
  vm->classFileMagic = TARVOSA_CLASS_FILE_MAGIC;
  tarvosaJavaThread_startMainThread(vm);
}

static bool refusedForPermission() {
  int32_t code = tarvosaOS_getNativeLastError();
  return code == EPERM || code == EACCES;
}

// The launcher thread runs at the highest mapped priority while it waits, so that it wakes
// first at the exit. A process that may not use real-time priorities waits at its own.
static void raiseLauncherThread(TarvosaVMData* vm, TarvosaOSThread* self) {
  if (!tarvosaOS_threadCreate(self, tarvosaThread_nativePriority(vm, LAUNCHER_START_PRIORITY), 0,
                              NULL, NULL) ||
      !tarvosaOS_threadAttachCurrent(self))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "cannot attach native main thread (error: %s)",
                       tarvosaOS_getLastErrorString());
  int32_t highest = tarvosaThread_nativePriority(vm, vm->config.maxJavaPriority);
  if (!tarvosaOS_threadSetPriority(self, highest) && !refusedForPermission())
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "cannot set native thread priority of native main thread to max primap "
                       "priority (error: %s)",
                       tarvosaOS_getLastErrorString());
}

// Runs the VM until it exits; the exit code, 0 when nothing was to run.
static int32_t runUntilExit(TarvosaVMData* vm) {
  if (!(vm->infoOption == 0 || vm->showSettings) || vm->exitCode != TARVOSA_EXIT_UNSET) return 0;
  tarvosaVM_activate(vm);
  TarvosaOSThread self;
  raiseLauncherThread(vm, &self);
  // exitRequested is set before the event is signalled: a late waiter does not wait.
  if (!__atomic_load_n(&vm->exitRequested, __ATOMIC_ACQUIRE))
    TARVOSA_NATIVE_SIGNAL_WAIT(&vm->exitEvent);
  int32_t code = __atomic_load_n(&vm->exitCode, __ATOMIC_ACQUIRE);
  // Every exit records a code first; an end without one is a failed shutdown, never a status.
  if (code == TARVOSA_EXIT_UNSET) code = TARVOSA_EXIT_SHUTDOWN;
  // Detached first: destroying an attached record would let go of this very thread.
  tarvosaOS_threadDetach(&self);
  tarvosaOS_threadDestroy(&self);
  return code;
}

// The set-up's undo may release the arena itself: a second release frees nothing twice.
void tarvosaVM_release(TarvosaVMData* vm, TarvosaLauncherArgs* args) {
  tarvosaLoader_closeClassPathJars(vm);
  tarvosaVM_runSetupSteps(vm, 0, NULL, TARVOSA_STEPS_STOP);
  tarvosaVM_arenaRelease(&vm->allocator);
  tarvosaVM_runNativeSupport(args, TARVOSA_NATIVE_STOP);
}

int32_t tarvosaVM_stopThreadsWithExitCode(TarvosaVMData* vm, int32_t flags) {
  return tarvosaVM_stopExitCode(tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_STOP), flags);
}

// The arguments as the class library decodes the platform's text (any bytes at all): the
// copies live until the launch ends; one that cannot be made stays as given.
static char** decodeArguments(int32_t argc, char** argv) {
  char** decoded = static_cast<char**>(calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
  for (int32_t i = 0; decoded != NULL && i < argc; i++) {
    decoded[i] = tarvosaOS_decodeArgument(argv[i]);
    if (decoded[i] == NULL) decoded[i] = argv[i];
  }
  return decoded != NULL ? decoded : argv;
}

static void freeArguments(int32_t argc, char** decoded, char** argv) {
  if (decoded == argv) return;
  for (int32_t i = 0; i < argc; i++)
    if (decoded[i] != argv[i]) free(decoded[i]);
  free(decoded);
}

static int32_t launchDecoded(int32_t argc, char** argv, TarvosaLauncherArgs* args) {
  tarvosaResources_init();
  TarvosaVMData* vm = NULL;
  int32_t code = tarvosaVM_create(argc, argv, args, &vm);
  if (code != 0) {
    tarvosaResources_destroy();
    return code;
  }
  int32_t error = tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_START);
  if (error != 0) {
    code = tarvosaVM_threadStartExitCode(error);
  } else {
    code = runUntilExit(vm);
    __atomic_store_n(&vm->exitRequested, 1, __ATOMIC_RELEASE);
    tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_STOP);
  }
  tarvosaVM_release(vm, args);
  tarvosaResources_destroy();
  return code;
}

int32_t tarvosaVM_launch(int32_t argc, char** argv, TarvosaLauncherArgs* args) {
  // Before any thread exists: every thread made later keeps the signal thread's signals blocked.
  tarvosaSignal_blockAtEntry();
  tarvosaOS_reserveStandardDescriptors();
  char** decoded = decodeArguments(argc, argv);
  int32_t code = launchDecoded(argc, decoded, args);
  freeArguments(argc, decoded, argv);
  return code;
}

// The words mean nothing to the VM; a host gets the same ones as the process entry.
extern "C" __attribute__((visibility("default"))) int32_t TarvosaVM_executeVM(int32_t argc,
                                                                              char** argv) {
  TarvosaLauncherArgs args = {{0, 1}};
  return tarvosaVM_launch(argc, argv, &args);
}
