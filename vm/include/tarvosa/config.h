// The builder's configuration record, filled once by the generated initialiser and read-only
// afterwards (but for the launcher's option copy and the global-string words of the class reader).
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaNativeClassBinding;
struct TarvosaLauncherOptions;
struct TarvosaBuilderConfig;

// Room for a scheduling-policy name with its NUL.
constexpr int TARVOSA_POLICY_NAME_BYTES = 32;
// nativePriority of an entry that the map does not define (bit pattern 0x80000000).
constexpr int32_t TARVOSA_PRIORITY_UNDEFINED = INT32_MIN;

// One entry of the priority map: what a Java priority (or the time-slice thread) runs at.
struct TarvosaPriorityMap {
  int32_t nativePriority;
  char schedulingPolicyName[TARVOSA_POLICY_NAME_BYTES];
  int32_t nativePolicy;  // filled by platforms with named policies; unused here
};
static_assert(sizeof(TarvosaPriorityMap) == 40);

// A row of the scheduler's yield back-off table: threads whose ready-queue key is at most
// backoffKeyLimit wait backoffMillis ms plus backoffNanos ns before they try again.
struct TarvosaYieldBackoffRow {
  int32_t backoffKeyLimit;
  int32_t reserved1;
  int64_t backoffMillis;
  int32_t backoffNanos;
  int32_t reserved2;
};
static_assert(sizeof(TarvosaYieldBackoffRow) == 24);

// The builder's table of one start-up kind (preloaded classes, constant patches, objects).
struct TarvosaStartupTable {
  const void* entries;
  int32_t count;
};
constexpr int TARVOSA_STARTUP_TABLES = 5;

// Words of layout constants that the VM compares with its own at start-up.
constexpr int TARVOSA_BUILDER_CONSTANT_WORDS = 40;

// The launcher's option parser: (program name, configuration, options) -> VM error code.
typedef int32_t (*TarvosaArgParser)(const char* programName, TarvosaBuilderConfig* config,
                                    TarvosaLauncherOptions* options);
// Called when a class name is not in the image: (ct, UTF-8 class name, rider out) -> VM error.
typedef int32_t (*TarvosaClassLookupHook)(TarvosaThreadContext* ct, const char* name,
                                          void* riderOut);

// Fields in the order of the record; a name ending in FromEnv names the environment variable that
// may override the value before it (NULL = none). 64-bit values are two words, low word first.
struct TarvosaBuilderConfig {
  int32_t error;  // non-zero: the configuration cannot be used
  // The built-in image (TarvosaRomImage) and resources (TarvosaRomResourceTable).
  int32_t classCount;  // 0 = no image
  const void* classRefs;
  const char* const* classNames;
  const uint8_t* const* classData;
  int32_t resourceCount;
  const void* resourceNameStrings;
  const char* const* resourceNames;
  const uint8_t* const* resourceData;
  const int32_t* resourceSizes;
  // Static native bindings and the start-up tables (preloaded classes, 64-bit, float and
  // string constant patches, constant objects).
  const TarvosaNativeClassBinding* nativeClasses;
  int32_t nativeClassCount;
  TarvosaStartupTable startupTables[TARVOSA_STARTUP_TABLES];
  // Priority map, filled by tarvosaVM_parsePriorityMap.
  int32_t maxJavaPriority;
  int32_t priorityTreeHalf;
  TarvosaPriorityMap* priorityMap;  // maxJavaPriority + 1 entries used
  TarvosaPriorityMap syncPriority;  // the time-slice thread
  const char* priorityMapFromEnv;
  int32_t fifoPriorities;                           // Java priorities on the OS's FIFO class
  const TarvosaYieldBackoffRow* yieldBackoffTable;  // three rows
  int32_t priorityCeilingEnabled;
  // Raw memory: ranges mapped at their start at start-up, each anonymous memory (file NULL) or
  // a file or device mapped shared.
  int32_t rawMemoryRangeCount;
  const int64_t* rawMemoryRangeStarts;
  const int64_t* rawMemoryRangeSizes;
  const char* const* rawMemoryRangeFiles;
  // Global-string variant of the image; all 0 when the image has none.
  const void* globalStrings;  // non-NULL selects global-string comparisons
  const int32_t* globalStringIndex;
  int32_t globalStringCount;
  int32_t globalInternCount;
  void* globalStringStarts;  // written by the class reader at start-up
  void* globalStringArray;   // written by the class reader at start-up
  const void* globalNameAndTypes;
  // Memory and threads.
  int64_t heapSize;
  const char* heapSizeFromEnv;
  int64_t maxHeapSize;
  const char* maxHeapSizeFromEnv;
  int64_t heapSizeIncrement;
  const char* heapSizeIncrementFromEnv;
  int32_t javaStackSize;
  const char* javaStackSizeFromEnv;
  int32_t javaStackSizeGiven;  // by -Xss or -Xjs: no thread falls back to a shallower stack
  int32_t nativeStackSize;
  const char* nativeStackSizeFromEnv;
  int32_t minNativeStackSize;
  int32_t lockMemory;
  const char* lockMemoryFromEnv;
  int32_t prefaultHeap;  // touch every page of the initial heap at start-up
  int32_t numThreads;
  const char* numThreadsFromEnv;
  int32_t maxThreads;
  const char* maxNumThreadsFromEnv;
  int32_t numJniAttachableThreads;
  const char* numJniAttachableThreadsFromEnv;
  int32_t memoryAnalysisAccuracy;  // percent, 0 = off
  const char* memoryAnalysisAccuracyFromEnv;
  int32_t gcWorkPerBlock;  // 0 dynamic, -1 stop-the-world, -2 atomic
  const char* gcWorkPerBlockFromEnv;
  int32_t gcSetting;
  const char* schedulingPolicy;  // default policy of priority-map entries
  const char* schedulingModeFromEnv;
  int32_t preallocatedMemoryPercentage;
  const char* preallocatedMemoryPercentageFromEnv;
  const char* mainClass;  // "/" as separator, NULL = from the command line
  int32_t finalizerPriority;
  const char* finalizerPriorityFromEnv;
  int32_t timeSliceNs;  // 0 = no time-slice thread
  const char* timeSliceFromEnv;
  int32_t monotonicClock;
  int64_t scopedMemorySize;
  const char* scopedMemorySizeFromEnv;
  int64_t immortalMemorySize;
  const char* immortalMemorySizeFromEnv;
  // Switches.
  int32_t strictRTSJ;
  int32_t analyzeStacks;
  const char* analyzeStacksFromEnv;
  int32_t verifyAll;
  int32_t verifyClasses;
  const char* verifyClassesEnvVar;
  int32_t applicationLoaderCheck;
  int32_t verifyOnInit;
  int32_t lazyConstantStrings;
  const char* lazyConstantStringsFromEnv;
  // JNI tables and hooks.
  const void* jniTable;
  const void* checkedJniTable;
  TarvosaArgParser argParser;  // NULL: the command line is not parsed
  TarvosaClassLookupHook bootClassSource;
  // System properties of the builder.
  const char* const* propertyNames;
  const char* const* propertyValues;
  int32_t propertyCount;
  const char* const* propertyEnvMappings;  // "property=ENVVAR"
  int32_t propertyEnvMappingCount;
  // Java-call adapters: signature codes ended by -1, the adapters parallel (NULL = none).
  const int32_t* compiledMethodIds;
  void* const* compiledCode;
  int32_t compiledCodeCount;
  const char* agentOptions;  // option of the built-in agent, or NULL
  int32_t enableAssertions;
  int32_t enableSystemAssertions;
  int32_t checkJNI;
  int32_t builderConstants[TARVOSA_BUILDER_CONSTANT_WORDS];  // word n at index n - 1
  int32_t vmOutput;
  int64_t maxDirectMemorySize;
  const char* buildBanner;
  // Words the runtime reads beyond the record above; they come after it so that its layout
  // stays as the launcher knows it. 1: linking leaves the pool unresolved and verification runs
  // at initialisation. The collector's fixed rate (-1 = off) and its constant work per block.
  int32_t lazyLinking;
  int32_t gcFixedRate;
  int32_t gcConstantWork;
};

// Fills every field; generated by the builder for each executable.
void tarvosaVM_initBuilderConfig(TarvosaBuilderConfig* config);
