// The builder's configuration record, filled by the generated initialiser and read-only after
// start-up (but for the two global-string tables written once by the constant pools).
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaNativeClassBinding;
struct TarvosaYieldBackoffRow;
struct TarvosaPriorityMap;

typedef int32_t (*TarvosaBootClassSource)(TarvosaThreadContext* ct, const char* name, void* riderOut);

struct TarvosaBuilderConfig {
  // Image and resources.
  int32_t classCount;                 // 0 = no image
  const char* const* classNames;
  const uint8_t* const* classData;
  void* classRefs;
  int32_t resourceCount;
  const char* const* resourceNames;
  const uint8_t* const* resourceData;
  const int32_t* resourceSizes;
  void* resourceNameStrings;
  void* globalStrings;                // NULL = no global strings
  const int32_t* globalStringIndex;
  int32_t globalStringCount;
  int32_t globalInternCount;
  const void* globalNameAndTypes;
  void* globalStringStarts;
  void* globalStringArray;
  // Binding and calls.
  const TarvosaNativeClassBinding* nativeClasses;
  int32_t nativeClassCount;
  const int32_t* compiledMethodIds;   // Java-call signature codes, ended by -1
  void* const* compiledCode;
  int32_t compiledCodeCount;
  TarvosaBootClassSource bootClassSource;
  // Memory.
  int32_t gcFixedRate;
  int32_t gcIncrementMode;            // 0 dynamic, > 0 constant work, < 0 non-incremental
  int32_t gcConstantWork;
  int32_t reservedMemoryPercent;
  int64_t heapSizeIncrement;          // 0 disables growth
  int64_t maxHeapSize;
  int64_t immortalMemorySize;
  int64_t scopedMemorySize;
  int32_t rawMemoryRegionCount;
  const int64_t* rawMemoryRegionStarts;
  const int64_t* rawMemoryRegionSizes;
  // Threads and scheduling.
  int32_t numThreads;
  int32_t maxThreads;
  int32_t numJniAttachableThreads;
  int32_t javaStackSize;
  int32_t nativeStackSize;
  int32_t minNativeStackSize;
  int64_t timeSliceNs;
  TarvosaPriorityMap* priorityMap;
  TarvosaPriorityMap* syncPriority;
  int32_t maxJavaPriority;
  int32_t priorityTreeHalf;
  int32_t priorityCeilingEnabled;
  const TarvosaYieldBackoffRow* yieldBackoffTable;
  const void* jniTable;
  const void* checkedJniTable;
  // Switches.
  int32_t strictRTSJ;
  int32_t analyzeStacks;
  int32_t lazyLinking;
  int32_t interruptibleChecks;
  int32_t verifyClasses;
  int32_t enableAssertions;
  int32_t enableSystemAssertions;
  // Properties.
  const char* const* propertyNames;
  const char* const* propertyValues;
  int32_t propertyCount;
  const char* const* propertyEnvMappings;
  int32_t propertyEnvMappingCount;
  int32_t finalizerPriority;
  const char* heapSizeFromEnv;
  const char* numThreadsFromEnv;
  const char* maxNumThreadsFromEnv;
};
