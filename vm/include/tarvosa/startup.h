// Start-up and shutdown: the steps that the launcher thread, the pooled threads and the main Java
// thread call across subsystems.
#pragma once

#include <stdint.h>

#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// Two words that the process entry hands down to the native support layers; nothing in the VM
// interprets them.
struct TarvosaLauncherArgs {
  intptr_t words[2];
};

// Phases of the staged step lists.
constexpr int32_t TARVOSA_STEPS_START = 1;
constexpr int32_t TARVOSA_STEPS_STOP = 2;

// Process entry and launch: the whole life of the VM on the calling thread; the exit code.
int32_t tarvosaVM_launch(int32_t argc, char** argv, TarvosaLauncherArgs* args);
// Ends the VM with status; for the first caller it does not return.
void tarvosaJavaThread_exitVM(TarvosaThreadContext* ct, int32_t status);

// The VM set-up steps (configuration checks, launcher options, class paths, thread tables, heap).
int32_t tarvosaVM_runSetupSteps(TarvosaVMData* vm, int32_t argc, char** argv, int32_t phase);

// Thread life cycle: the pooled threads, the main thread, termination, uncaught exceptions.
int32_t tarvosaJavaThread_startPoolThread(TarvosaVMData* vm, TarvosaThreadContext* record);
int32_t tarvosaJavaThread_terminate(TarvosaVMData* vm, TarvosaThreadContext* record);
// Asks target to end and waits for it; 1 when it ended. verbose reports a failure on stderr.
int32_t tarvosaJavaThread_terminateNicely(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                                          int32_t verbose);
void tarvosaJavaThread_startMainThread(TarvosaVMData* vm);
void tarvosaJavaThread_handleUncaughtException(TarvosaThreadContext* ct, int32_t isMain);
// A record for a thread that attaches through JNI, with its Thread object (ct NULL: made on
// demand for the calling OS thread); NULL when none can be made.
TarvosaThreadContext* tarvosaJavaThread_makeAttachRecord(TarvosaThreadContext* ct,
                                                         TarvosaVMData* vm);

// Main Java thread start-up (launcher), which the first pooled thread runs through
// tarvosaHooks_launcher: the main method, or NULL.
TarvosaObject tarvosaVM_prepareMainThread(TarvosaThreadContext* ct);
// A new java.lang.Thread bound to record and constructed (isMain 1 for the main thread's);
// 0 or a VM error.
int32_t tarvosaJavaThread_newThreadObject(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                          int32_t isMain);

// Well-known classes, methods and fields into the VM record; 0 or a VM error.
int32_t tarvosaLoader_initWellKnownClasses(TarvosaThreadContext* ct);
