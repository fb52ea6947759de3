// Native threads of the VM records, and the time-slice thread "Tar_Sync" that ticks the
// scheduler every time slice.
#include <stdio.h>
#include <time.h>

#include "tarvosa/error.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Join time of the time-slice thread beyond one slice.
constexpr int32_t SYNC_JOIN_EXTRA_MS = 512;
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

int32_t tarvosaThread_createNativeThread(TarvosaVMData* vm, TarvosaThreadContext* record,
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

// Ticks the scheduler once per time slice until the VM exits.
static void* syncThreadBody(void* argument) {
  TarvosaThreadContext* record = (TarvosaThreadContext*)argument;
  TarvosaVMData* vm = record->vm;
  tarvosaScheduler_enterVMLockNoThread(vm);
  tarvosaScheduler_exitVMLockNoThread(vm);
  int32_t ms = sliceMillis(vm);
  struct timespec slice = {ms / 1000, (long)(ms % 1000) * 1000000};
  while (!__atomic_load_n(&vm->exitRequested, __ATOMIC_ACQUIRE)) {
    clock_nanosleep(CLOCK_MONOTONIC, 0, &slice, NULL);
    tarvosaScheduler_tick(vm);
  }
  return NULL;
}

int32_t tarvosaThread_startSyncThread(TarvosaVMData* vm) {
  TarvosaBuilderConfig* config = &vm->config;
  if (config->timeSliceNs <= 0 || vm->syncThread == NULL) return 0;
  if (config->nativeStackSize < config->minNativeStackSize) {
    fprintf(stderr, "** ERROR tarvosavm: C stack too small (current %ld bytes, min. %d bytes)\n",
            (long)config->nativeStackSize, (int)config->minNativeStackSize);
    return TARVOSA_ERROR_C_STACK_OVERFLOW;
  }
  if (tarvosaThread_createNativeThread(vm, vm->syncThread, "Tar_Sync", &config->syncPriority,
                                       syncThreadBody) != 0)
    return TARVOSA_ERROR_SYNC_THREAD_START;
  vm->syncThreadRunning = 1;
  return 0;
}

int32_t tarvosaThread_stopSyncThread(TarvosaVMData* vm) {
  if (!vm->syncThreadRunning) return 0;
  if (!tarvosaOS_threadJoin(&vm->syncThread->osThread, sliceMillis(vm) + SYNC_JOIN_EXTRA_MS))
    return TARVOSA_ERROR_SYNC_THREAD_TERMINATE;
  tarvosaOS_threadDestroy(&vm->syncThread->osThread);
  vm->syncThreadRunning = 0;
  return 0;
}
