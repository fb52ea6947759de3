// VM exit: the first caller records the exit code, asks every other thread to end and wakes the
// launcher thread; every caller's own thread then ends. The launcher decides the rest.
#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/hooks.h"
#include "tarvosa/launch.h"
#include "tarvosa/platform.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// The variable that makes the exit report the threads it cannot end, and its buffer.
#define SHOW_RESOURCES_VARIABLE "TARVOSA_SHOW_RESOURCES"
constexpr size_t SHOW_RESOURCES_BYTES = 80;

// The process keeps the low 8 bits of a status.
static int32_t processStatus(int32_t status) { return status & 0xff; }

int32_t tarvosaJavaThread_exitCodeAfterExit(int32_t recorded, int32_t status) {
  return status != 0 || recorded == TARVOSA_EXIT_UNSET ? processStatus(status) : recorded;
}

int32_t tarvosaJavaThread_exitCodeAfterHalt(int32_t recorded, int32_t status) {
  return recorded == TARVOSA_EXIT_UNSET ? processStatus(status) : recorded;
}

static bool showResources(TarvosaThreadContext* ct) {
  char buffer[SHOW_RESOURCES_BYTES];
  char* value = tarvosaEnv_getInVM(ct, SHOW_RESOURCES_VARIABLE, buffer, sizeof buffer);
  tarvosaEnv_freeInVM(ct, value, buffer);
  return value != NULL;
}

// Only the first caller gets here, holding the CPU.
static void exitFirst(TarvosaThreadContext* ct, int32_t status) {
  TarvosaVMData* vm = ct->vm;
  bool verbose = showResources(ct);
  tarvosaHooks_launcher.reportAtExit(ct);
  tarvosaGC_reportAtExit(ct);
  // The tool interface posts VMDeath (events of this thread are on again for it) and unloads the
  // agents.
  if (vm->jvmtiEnabled) tarvosaHooks_tools.vmDeath(ct);
  vm->exitCode = tarvosaJavaThread_exitCodeAfterExit(vm->exitCode, status);
  __atomic_store_n(&vm->exitRequested, 1, __ATOMIC_RELEASE);
  int32_t used = __atomic_load_n(&vm->threadTableUsed, __ATOMIC_ACQUIRE);
  for (int32_t i = 0; i < used; i++) {
    TarvosaThreadContext* thread = vm->threads[i];
    if (thread != NULL && thread != ct) tarvosaJavaThread_terminateNicely(ct, thread, verbose);
  }
  ct->terminate = 1;
  TARVOSA_NATIVE_SIGNAL_SEND(&vm->exitEvent);
}

void tarvosaJavaThread_exitVM(TarvosaThreadContext* ct, int32_t status) {
  TarvosaVMData* vm = ct->vm;
  tarvosaScheduler_enterVMLock(ct);
  bool first = vm->shutdownStarted == NULL;
  if (first) vm->shutdownStarted = ct;
  tarvosaScheduler_exitVMLock(ct);
  if (first) exitFirst(ct, status);
  // A later caller gives up the CPU until the first caller's termination request reaches it.
  while (!__atomic_load_n(&ct->terminate, __ATOMIC_ACQUIRE))
    tarvosaScheduler_blockSelfOrOther(ct, ct, TARVOSA_BLOCKED_SUSPEND);
  tarvosaScheduler_enterVMLockOrTerminate(ct);
  tarvosaError_fatalUnhandledCase();
}
