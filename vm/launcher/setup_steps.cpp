// The VM set-up on the launcher thread: nine steps from the builder-constant check to the
// memory budget, each giving 0 or the VM error that ends the start phase. Only the launcher
// thread runs here, before any VM thread exists.
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/launcher.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/platform.h"
#include "tarvosa/priority.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/startup.h"
#include "tarvosa/vm.h"

// The thread table's index range: thread numbers 1 to 511.
constexpr int32_t MAX_TABLE_THREADS = 511;
// Half a millisecond in nanoseconds: the two clocks' remainders round the offset by one.
constexpr int32_t HALF_MILLI_NANOS = 500000;
// The descriptor of standard output, the default stream of verbose output.
constexpr int32_t STDOUT_HANDLE = 1;

void* tarvosaVM_setupAlloc(TarvosaVMData* vm, int64_t bytes) {
  if (bytes < 0 || bytes > INT32_MAX) {
    vm->setupSizeOverflow = 1;
    return NULL;
  }
  void* block = tarvosaResources_calloc(1, static_cast<size_t>(bytes), "VM", __LINE__);
  if (block == NULL) {
    vm->setupMissingBytes += static_cast<uint64_t>(bytes);
    return NULL;
  }
  vm->setupObtainedBytes += static_cast<uint64_t>(bytes);
  return block;
}

void tarvosaVM_checkThreadCounts(TarvosaBuilderConfig* config) {
  if (config->maxThreads > MAX_TABLE_THREADS) {
    fprintf(stderr, "** WARNING : max number of threads %ld too large, using %ld!\n",
            (long)config->maxThreads, (long)MAX_TABLE_THREADS);
    config->maxThreads = MAX_TABLE_THREADS;
  }
  if (config->numThreads > MAX_TABLE_THREADS) {
    fprintf(stderr, "** WARNING : number of threads %ld too large, using %ld!\n",
            (long)config->numThreads, (long)MAX_TABLE_THREADS);
    config->numThreads = MAX_TABLE_THREADS;
  } else if (config->numThreads < 1) {
    fprintf(stderr, "** WARNING : number of threads is 0. At least one is needed.\n");
    config->numThreads = 1;
  }
  if (config->numJniAttachableThreads < 0) config->numJniAttachableThreads = 0;
  int32_t wanted = config->numThreads + config->numJniAttachableThreads;
  if (config->maxThreads < MAX_TABLE_THREADS && config->maxThreads < wanted)
    config->maxThreads = wanted < MAX_TABLE_THREADS ? wanted : MAX_TABLE_THREADS;
  if (wanted > config->maxThreads) {
    fprintf(stderr, "** WARNING : max number of JNI attachable threads %ld too large, using %ld!\n",
            (long)config->numJniAttachableThreads, (long)(config->maxThreads - config->numThreads));
    config->numJniAttachableThreads = config->maxThreads - config->numThreads;
  }
}

void tarvosaVM_initClocks(TarvosaVMData* vm) {
  vm->clockMillis = TARVOSA_CLOCK_WALL;
  vm->clockNanos = vm->config.monotonicClock ? 1 : 0;
  vm->realtimeClock = TARVOSA_CLOCK_TICKS;
  int64_t wallMillis = 0, tickMillis = 0;
  int32_t wallNanos = 0, tickNanos = 0;
  tarvosaTime_get(TARVOSA_CLOCK_WALL, &wallMillis, &wallNanos);
  tarvosaTime_get(TARVOSA_CLOCK_TICKS, &tickMillis, &tickNanos);
  int32_t difference = wallNanos - tickNanos;
  int32_t rounding = difference >= HALF_MILLI_NANOS ? 1 : difference <= -HALF_MILLI_NANOS ? -1 : 0;
  vm->clockOffset = wallMillis - tickMillis + rounding;
}

static void fillDefaults(TarvosaLauncherOptions* options, int32_t argc, char** argv,
                         const TarvosaBuilderConfig* config) {
  memset(options, 0, sizeof *options);
  options->argv = argv;
  options->argc = argc;
  options->nextArg = 1;
  options->mainClass = config->mainClass;
  // The configuration's switch (its environment variable) is the default of -Xverify:remote.
  options->verifyRemote = config->verifyClasses;
  options->vmOutput = STDOUT_HANDLE;
  options->maxDirectMemorySize = -1;
  options->immortalMemorySize = -1;
  options->scopedMemorySize = -1;
  options->memoryAnalysisAccuracy = -1;
  options->analyzeStacks = -1;
  options->prefaultHeap = -1;
}

// What the parser found replaces the configured values; sizes only when given.
static void copyIntoConfig(const TarvosaLauncherOptions* options, TarvosaBuilderConfig* config) {
  if (options->heapSize != 0) config->heapSize = options->heapSize;
  if (options->maxHeapSize != 0) config->maxHeapSize = options->maxHeapSize;
  if (options->heapSizeIncrement != 0) config->heapSizeIncrement = options->heapSizeIncrement;
  if (options->javaStackSize != 0) {
    config->javaStackSize = options->javaStackSize;
    config->javaStackSizeGiven = 1;
  }
  if (options->nativeStackSize != 0) config->nativeStackSize = options->nativeStackSize;
  if (options->enableAssertions) config->enableAssertions = 1;
  if (options->enableSystemAssertions) config->enableSystemAssertions = 1;
  config->verifyAll = options->verifyAll;
  config->verifyClasses = options->verifyRemote;
  if (options->checkJNI) config->checkJNI = 1;
  if (options->osPriorities != 0)
    config->fifoPriorities = options->osPriorities == TARVOSA_OS_PRIORITIES_FIFO;
  config->vmOutput = options->vmOutput;
  config->maxDirectMemorySize = options->maxDirectMemorySize;
  if (options->immortalMemorySize >= 0) config->immortalMemorySize = options->immortalMemorySize;
  if (options->scopedMemorySize >= 0) config->scopedMemorySize = options->scopedMemorySize;
  if (options->memoryAnalysisAccuracy >= 0)
    config->memoryAnalysisAccuracy = options->memoryAnalysisAccuracy;
  if (options->analyzeStacks >= 0) config->analyzeStacks = options->analyzeStacks;
  if (options->prefaultHeap >= 0) config->prefaultHeap = options->prefaultHeap;
}

static void copyIntoVM(const TarvosaLauncherOptions* options, TarvosaVMData* vm) {
  vm->mainClass = options->mainClass;
  vm->mainJar = options->jarFile;
  vm->agents = options->javaAgents;
  vm->javaArgs = options->argv + options->nextArg;
  vm->javaArgCount = options->argc - options->nextArg;
  vm->vmArgs = options->argv;
  vm->vmArgCount = options->nextArg;
  vm->propertyDefines = options->defines;
  vm->propertyDefineCount = options->defineCount;
  vm->infoOption = options->infoRequest;
  vm->verbose = options->verboseFlags;
  vm->showSettings = options->showSettings;
  vm->profile = options->profile;
  vm->allThreads = NULL;
  vm->cpus = NULL;
  vm->cpuCount = 0;
  vm->cpuList = NULL;
  vm->verboseStream = options->vmOutput;
  vm->maxDirectMemorySize = options->maxDirectMemorySize;
}

// A Java stack the class library cannot start on is refused before any thread starts.
static int32_t checkJavaStackSize(const TarvosaBuilderConfig* config) {
  if (config->javaStackSize >= TARVOSA_MIN_JAVA_STACK_BYTES) return 0;
  fprintf(stderr, "** ERROR tarvosavm: Java stack too small (current %ld bytes, min. %d bytes)\n",
          static_cast<long>(config->javaStackSize), TARVOSA_MIN_JAVA_STACK_BYTES);
  return TARVOSA_ERROR_JAVA_STACK_OVERFLOW;
}

int32_t tarvosaVM_applyLauncherOptions(TarvosaVMData* vm, int32_t argc, char** argv,
                                       TarvosaLauncherOptions* options) {
  TarvosaBuilderConfig* config = &vm->config;
  fillDefaults(options, argc, argv, config);
  int32_t recorded = tarvosaJVMTI_initAgentTable(vm);
  if (recorded != 0) return recorded;
  if (config->argParser != NULL) {
    int32_t error = config->argParser("tarvosavm", config, options);
    if (error != 0) return error;
    copyIntoConfig(options, config);
  }
  int32_t error = tarvosaVM_checkStartHeap(config);
  if (error == 0) error = tarvosaVM_checkHeapSizes(config);
  if (error == 0) error = checkJavaStackSize(config);
  if (error != 0) return error;
  tarvosaVM_checkThreadCounts(config);
  if (config->fifoPriorities) tarvosaThread_mapFifoPriorities(vm);
  copyIntoVM(options, vm);
  tarvosaJVMTI_activateIfAgents(vm);
  tarvosaVM_initClocks(vm);
  vm->startTime = tarvosaTime_currentTimeMillisNoCt(vm);
  return 0;
}

// ---- The staged steps -----------------------------------------------------------------------

// What the steps share: the VM record, the command line and the options that step 5 reads.
struct SetupState {
  TarvosaVMData* vm;
  int32_t argc;
  char** argv;
  TarvosaLauncherOptions options;
};

static int32_t checkConstants(SetupState* s) {
  tarvosaVM_checkBuilderConstants(&s->vm->config);
  return 0;
}
static int32_t takeOptions(SetupState* s) {
  return tarvosaVM_applyLauncherOptions(s->vm, s->argc, s->argv, &s->options);
}
static int32_t nothing(SetupState*) { return 0; }
// The invocation table is static here: the record only points at it.
static int32_t fillInvokeInterface(SetupState* s) {
  tarvosaJNI_fillInvokeInterface(s->vm);
  return 0;
}
// The tool interface is not built: no agent switches it on.
static int32_t activateAgents(SetupState*) { return 0; }
// The home lies beside the executable itself, wherever a link or the search path that
// started it lies.
static int32_t setupClassPaths(SetupState* s) {
  char program[TARVOSA_PATH_BYTES];
  tarvosaOS_executablePath(s->argc > 0 ? s->argv[0] : NULL, program, sizeof program);
  int32_t error = tarvosaVM_setupClassPaths(s->vm, &s->options, program, &s->vm->config);
  if (error == 0 && s->vm->vmHome != NULL) tarvosaVM_checkHomeData(s->vm->vmHome);
  return error;
}
static int32_t createThreadTables(SetupState* s) { return tarvosaThread_createThreadTables(s->vm); }
static int32_t reserveHeap(SetupState* s) { return tarvosaVM_reserveHeap(s->vm); }
static int32_t mapRawMemory(SetupState* s) { return tarvosaVM_mapRawMemory(s->vm, &s->options); }
static int32_t checkBudget(SetupState* s) {
  TarvosaVMData* vm = s->vm;
  return tarvosaVM_checkMemoryBudget(&vm->config, vm->setupObtainedBytes, vm->setupMissingBytes,
                                     vm->setupSizeOverflow);
}

typedef int32_t (*SetupStep)(SetupState* s);
static const SetupStep START_STEPS[] = {
    checkConstants,  takeOptions,        nothing,     fillInvokeInterface, activateAgents,
    setupClassPaths, createThreadTables, reserveHeap, checkBudget,         mapRawMemory,
};

// The stop phase's one action: the set-up texts go back (the heap and the thread tables
// belong to the collector and the thread module, which release them).
static void releaseSetupTexts(TarvosaVMData* vm) {
  char** texts[] = {&vm->vmHome, &vm->executableHome, &vm->classPath, &vm->bootClassPath};
  for (char** text : texts) {
    if (*text != NULL) tarvosaResources_free(*text);
    *text = NULL;
  }
}

// ---- Pages of the image -----------------------------------------------------------------------

// The image's blobs lie together in the executable's read-only data.
template <typename Blob>
static void widenExtent(const Blob* const* blobs, int32_t count, uintptr_t* low, uintptr_t* high) {
  for (int32_t i = 0; blobs != NULL && i < count; i++) {
    uintptr_t at = reinterpret_cast<uintptr_t>(blobs[i]);
    if (at < *low) *low = at;
    if (at > *high) *high = at;
  }
}

// Start-up reads a few hundred classes spread over the whole image: faults of file pages that
// read their neighbours too would make most of it resident. Only the pages read are brought in,
// and a page is never mapped as part of a huge page, which a freshly written executable's file
// pages in the page cache may be.
static void adviseImagePages(const TarvosaBuilderConfig* config) {
  uintptr_t low = UINTPTR_MAX, high = 0;
  widenExtent(config->classNames, config->classCount, &low, &high);
  widenExtent(config->classData, config->classCount, &low, &high);
  widenExtent(config->resourceNames, config->resourceCount, &low, &high);
  widenExtent(config->resourceData, config->resourceCount, &low, &high);
  if (high < low) return;
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  low &= ~(page - 1);
  madvise(reinterpret_cast<void*>(low), high - low + 1, MADV_RANDOM);
  madvise(reinterpret_cast<void*>(low), high - low + 1, MADV_NOHUGEPAGE);
}

int32_t tarvosaVM_runSetupSteps(TarvosaVMData* vm, int32_t argc, char** argv, int32_t phase) {
  if (phase == TARVOSA_STEPS_STOP) {
    releaseSetupTexts(vm);
    return 0;
  }
  // The options live here, across every step of the phase.
  SetupState state = {vm, argc, argv, {}};
  adviseImagePages(&vm->config);
  for (SetupStep step : START_STEPS) {
    int32_t error = step(&state);
    if (error != 0) return error;
  }
  return 0;
}
