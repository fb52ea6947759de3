// The launcher thread's side of the VM's life: the staged step lists, the VM record's creation,
// the native support layers, the thread steps, the exit codes and the release at the end.
#pragma once

#include <stdint.h>

#include "tarvosa/class_reader.h"
#include "tarvosa/startup.h"

// Process exit codes.
constexpr int32_t TARVOSA_EXIT_OK = 0;
constexpr int32_t TARVOSA_EXIT_UNCAUGHT = 1;        // uncaught exception, failed main start, JNI
constexpr int32_t TARVOSA_EXIT_NO_MEMORY = 66;      // VM error 2 during set-up or thread start
constexpr int32_t TARVOSA_EXIT_STARTUP = 68;        // any other start-up failure
constexpr int32_t TARVOSA_EXIT_THREADS = 69;        // a lock, the exit event or a thread
constexpr int32_t TARVOSA_EXIT_SHUTDOWN = 70;       // the Java shutdown failed, a thread stuck
constexpr int32_t TARVOSA_EXIT_NO_MAIN_CLASS = 72;  // none configured and none given
constexpr int32_t TARVOSA_EXIT_LOCK_MEMORY = 74;    // VM error 3
constexpr int32_t TARVOSA_EXIT_THREAD_ERROR = 255;  // a thread step failed, stop reports nothing
// exitCode before any code is recorded: recorded codes are what the OS keeps, 0..255.
constexpr int32_t TARVOSA_EXIT_UNSET = -1;

// ---- Staged step lists --------------------------------------------------------------------

// One step: start gives 0 or a VM error code; undo (NULL: nothing to undo) takes back what a
// successful start did. A start that fails leaves nothing of itself behind.
typedef int32_t (*TarvosaStepStart)(void* context);
typedef void (*TarvosaStepUndo)(void* context);
struct TarvosaStep {
  const char* name;
  TarvosaStepStart start;
  TarvosaStepUndo undo;
};

// Start phase: runs the steps upward and stops at the first that fails; the steps that had run
// are undone downward, so a failed start leaves nothing started. The failing step's index goes
// to *failedStep (when given). Stop phase: undoes every step downward. 0 or the VM error code.
int32_t tarvosaVM_runSteps(const TarvosaStep* steps, int32_t count, void* context, int32_t phase,
                           int32_t* failedStep);

// ---- Process entry and launch -------------------------------------------------------------

// 0, or the exit code of a failed creation (66, 68 or 74); *out is the record either way once
// it exists.
int32_t tarvosaVM_create(int32_t argc, char** argv, TarvosaLauncherArgs* args, TarvosaVMData** out);
// The thread steps: locks, exit event, the time-slice thread and the pooled threads.
int32_t tarvosaVM_runThreadSteps(TarvosaVMData* vm, int32_t phase);
int32_t tarvosaJavaThread_startPoolThreads(TarvosaVMData* vm);
void tarvosaVM_terminatePoolThreads(TarvosaVMData* vm);
// Hands the CPU to the main Java thread.
void tarvosaVM_activate(TarvosaVMData* vm);
// The set-up's undo (the arena with it), then the native layers' stop phase.
void tarvosaVM_release(TarvosaVMData* vm, TarvosaLauncherArgs* args);
// Bit 1 of the flags: thread errors give 69, else 255; bit 2: they give 70.
constexpr int32_t TARVOSA_STOP_REPORT_THREADS = 1;
constexpr int32_t TARVOSA_STOP_SHUTDOWN = 2;
int32_t tarvosaVM_stopThreadsWithExitCode(TarvosaVMData* vm, int32_t flags);

// Exit codes of a failed VM set-up and of a failed thread start, and the stop's mapping.
int32_t tarvosaVM_setupExitCode(int32_t error);
int32_t tarvosaVM_threadStartExitCode(int32_t error);
int32_t tarvosaVM_stopExitCode(int32_t error, int32_t flags);

// Host programs: the same launch with their own argument vector; the exit code.
extern "C" int32_t TarvosaVM_executeVM(int32_t argc, char** argv);

// ---- VM record ----------------------------------------------------------------------------

// The only creator of the VM record, once per process: 0, or 2 when memory is short. A second
// creation is a fatal report.
int32_t tarvosaVM_allocate(TarvosaVMData** out);
// The process-wide init word: 1 before the VM record exists, 2 after.
extern int32_t tarvosaVM_initWord;
constexpr int32_t TARVOSA_VM_INIT_FRESH = 1;
constexpr int32_t TARVOSA_VM_INIT_CREATED = 2;
// classFileMagic holds TARVOSA_CLASS_FILE_MAGIC (class_reader.h) once the VM is activated.

// ---- Exit ---------------------------------------------------------------------------------

// The exit code after tarvosaJavaThread_exitVM records status: a non-zero status wins, 0 only
// replaces the unset value.
int32_t tarvosaJavaThread_exitCodeAfterExit(int32_t recorded, int32_t status);
// The exit code after halt0 records status: the first code recorded stays.
int32_t tarvosaJavaThread_exitCodeAfterHalt(int32_t recorded, int32_t status);

// ---- Native support layers ----------------------------------------------------------------

// The graphics layer's hooks; either may be NULL. init gives 1 for success.
struct TarvosaGraphicsHooks {
  int32_t (*init)(TarvosaLauncherArgs* args);
  void (*shutdown)(TarvosaLauncherArgs* args);
};
void tarvosaVM_getGraphicsHooks(TarvosaGraphicsHooks* hooks);
int32_t tarvosaGraphics_initHook(TarvosaLauncherArgs* args);
void tarvosaGraphics_shutdownHook(TarvosaLauncherArgs* args);

// Phases of tarvosaVM_runNativeSupport.
constexpr int32_t TARVOSA_NATIVE_START = 0;
constexpr int32_t TARVOSA_NATIVE_STOP = 1;
// The native support steps around the layers: 0, or TARVOSA_ERROR_NATIVE_INIT.
int32_t tarvosaVM_runNativeSupport(TarvosaLauncherArgs* args, int32_t phase);
int32_t tarvosaVM_initNativeLayers(TarvosaLauncherArgs* args);
void tarvosaVM_stopNativeLayers(TarvosaLauncherArgs* args);
// Starts a layer table (a layer's start gives 0 or an error): a failing layer prints which it
// was, the layers started are undone in reverse order, and the result is TARVOSA_ERROR_NATIVE_INIT.
int32_t tarvosaVM_startLayers(const TarvosaStep* layers, int32_t count, TarvosaLauncherArgs* args);
// Returns only when floats and doubles have the byte order the VM was built for.
void tarvosaVM_checkFloatLayout();
