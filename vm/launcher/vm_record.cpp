// The VM record's creation: one record per process, zeroed, with the start values that no owner
// sets before first use, after every layer has filled its hook record.
#include <stdio.h>

#include "tarvosa/analysis_reports.h"
#include "tarvosa/debug.h"
#include "tarvosa/error.h"
#include "tarvosa/guarded_memory.h"
#include "tarvosa/hooks.h"
#include "tarvosa/launch.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/resources.h"
#include "tarvosa/startup.h"
#include "tarvosa/vm.h"

// The executable's data starts it at 1; it stays 2 once a record was made in this process.
int32_t tarvosaVM_initWord = TARVOSA_VM_INIT_FRESH;

// Clock selectors before the options step chooses the clocks.
constexpr int32_t CLOCK_UNSET = -1;

static void storeStartValues(TarvosaVMData* vm) {
  vm->exitCode = TARVOSA_EXIT_UNSET;
  vm->clockMillis = CLOCK_UNSET;
  vm->clockNanos = CLOCK_UNSET;
  vm->realtimeClock = CLOCK_UNSET;
  vm->exitEvent.fd = -1;
  // The JVMTI words stay zero: no agent support is built.
}

// Monotonic nanoseconds at creation; 0 when the clock cannot be read.
static uint64_t startCounter() {
  uint64_t now = 0;
  return tarvosaTime_getHighResolutionTimestamp(&now) ? now : 0;
}

// What the exiting VM prints last: the Debug console's unfinished line and the analysis reports.
static void reportAtExit(TarvosaThreadContext* ct) {
  tarvosaDebug_flushConsole();
  tarvosaVM_printAnalysisReports(ct);
}

void tarvosaVM_fillHooks() {
  tarvosaScheduler_fillHooks(&tarvosaHooks_cpu);
  tarvosaGC_fillHooks(&tarvosaHooks_heap);
  tarvosaClass_fillHooks(&tarvosaHooks_classes);
  tarvosaInterpreter_fillHooks(&tarvosaHooks_engine);
  tarvosaJNI_fillHooks(&tarvosaHooks_jni);
  tarvosaJVMTI_fillHooks(&tarvosaHooks_tools);
  tarvosaHooks_launcher.prepareMainThread = tarvosaVM_prepareMainThread;
  tarvosaHooks_launcher.reportAtExit = reportAtExit;
}

int32_t tarvosaVM_allocate(TarvosaVMData** out) {
  int32_t word =
      __atomic_exchange_n(&tarvosaVM_initWord, TARVOSA_VM_INIT_CREATED, __ATOMIC_SEQ_CST);
  if (word == TARVOSA_VM_INIT_CREATED)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "one instance of tarvosa that shares the same address space has been "
                       "detected, please restart the OS (init code: %d)",
                       word);
  if (word != TARVOSA_VM_INIT_FRESH)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "global variables are not initialized correctly (init code: %d)", word);
  tarvosaVM_fillHooks();
  tarvosaGuarded_install();
  // Zeroed by handing its pages back: the resolution table's pages are touched as it fills.
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(
      tarvosaResources_calloc(1, sizeof(TarvosaVMData), "VM", __LINE__));
  if (vm == NULL) {
    fprintf(stderr, "** ERROR tarvosavm: allocation of VM data structure failed.\n");
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  storeStartValues(vm);
  vm->startCounterNs = startCounter();
  tarvosaJNI_createdVM = vm;
  *out = vm;
  return 0;
}
