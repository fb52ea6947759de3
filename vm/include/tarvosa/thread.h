// The thread context: the per-thread record that nearly every VM function takes first ("ct").
// Word 0 makes the same pointer usable as the JNI environment.
#pragma once

#include "tarvosa/types.h"

struct TarvosaVMData;
struct TarvosaHeap;
struct TarvosaCpu;
struct TarvosaCatchFrame;

// Java stack slots are counted from here when no frame exists.
constexpr int32_t TARVOSA_NO_FRAME = 0x4000000;

// Thread state word (scheduler): a thread holds its CPU exactly when (state & 7) == 0.
constexpr int32_t TARVOSA_STATE_RUNNING = 0;
constexpr int32_t TARVOSA_STATE_NATIVE = 2;
constexpr int32_t TARVOSA_STATE_READY = 3;
constexpr int32_t TARVOSA_STATE_BLOCKED = 4;
constexpr int32_t TARVOSA_STATE_RELEASED = 5;
constexpr int32_t TARVOSA_STATE_TERMINATED = 6;
constexpr int32_t TARVOSA_STATE_RESCHEDULE = 8;
constexpr int32_t TARVOSA_STATE_SYNC = 24;

// The OS side of a thread: the auto-reset event every wait of the thread sleeps on,
// the OS thread handle and the OS thread id.
struct TarvosaOSThread {
  void* event;
  uint32_t handle;
  uint32_t threadId;
};
static_assert(sizeof(TarvosaOSThread) == 12);

// Words of JVMTI per-thread state; word 1 is the suspend request that monitor code honours.
constexpr int TARVOSA_JVMTI_STATE_WORDS = 14;

// Field order is fixed: generated code and the JNI layer rely on it.
struct TarvosaThreadContext {
  const void* jniEnvTable;        // JNI function table (checked or plain)
  TarvosaHeap* heap;              // set when the record gets its allocation state
  TarvosaWord* refMap;            // reference map parallel to the Java stack; also the root stack
  int32_t stackTop;               // Java-stack slots in use
  TarvosaObject refMapHolder;     // root-list node that keeps the reference map alive
  TarvosaObject allocationArea;   // current memory area, NULL = heap
  int32_t heapQuota;              // block limit for the heap, -1 = none
  int32_t areaQuota;              // block limit while allocating in the immortal area, -1 = none
  int32_t thirdQuota;             // stored, never read by allocation
  int32_t heapAllocated;          // blocks counted against heapQuota
  int32_t areaAllocated;          // blocks counted against areaQuota
  int32_t gcFinishRequest;
  int32_t gcWaitBlocks;           // blocks a thread waits for from heap growth
  TarvosaWord* gcGrantedBlock;    // run granted by heap growth
  int32_t gcWorkCredit;
  int32_t usesReservedMemory;
  TarvosaVMData* vm;
  void* calleeMethod;             // method being invoked by a native wrapper or call adapter
  TarvosaCpu* cpu;                // CPU held, NULL when none
  TarvosaCpu* lastCpu;
  TarvosaObject javaThread;       // bound java.lang.Thread, NULL when unbound
  int32_t threadIndex;            // 1..maxThreads; 0 for the time-slice thread
  TarvosaWord* stackBase;         // first Java-stack slot, NULL without a stack
  uint32_t nativeStackLow;
  uint32_t nativeStackLowWater;
  int32_t frameIndex;             // innermost frame, TARVOSA_NO_FRAME when none
  uint32_t nativeStackLimit;      // a stack pointer at or below it is a native stack overflow
  int32_t nativeStackSize;
  int32_t stackCapacity;          // Java-stack capacity in slots
  int32_t quotaUnlimited;         // 1 = no allocation quota applies
  volatile int32_t state;         // thread state word, changed by compare-and-swap
  volatile int32_t stopRequest;   // set by a preempting thread
  uint64_t cpuTimeStamp;
  int32_t methodFlagBit9;
  uint32_t blockingReasons;
  uint64_t queueSeq;
  int32_t keepsQueuePosition;
  int32_t wakeOnDispatch;
  int32_t waitingForCpu;
  int32_t inBackoff;
  TarvosaThreadContext* allThreadsNext;
  int32_t noPreemptDepth;         // preemption is honoured only while <= 0
  int32_t lastProcessor;
  volatile int32_t inspectionCount;
  int32_t terminate;
  TarvosaThreadContext* nextFree;
  int32_t isUnused;
  TarvosaOSThread osThread;
  int32_t localsBase;
  uint8_t* codeBase;
  uint32_t pcCache;
  TarvosaObject codeArray;
  int32_t callMark;
  TarvosaObject cpool;
  void* nativeMethod;
  int32_t savedCallMark;
  int32_t inJavaCall;
  int32_t attachRecord;
  int32_t attached;
  TarvosaObject javaThreadHandle;
  int32_t noHeap;
  TarvosaCatchFrame* catchFrame;
  int32_t basePriority;
  int32_t readyKeyCache;
  int32_t microAdjust;
  int32_t leastEligible;
  int32_t strictPriority;
  int32_t ceilingPriority;
  int32_t waitCeilingPriority;
  uint32_t priorityFlags;
  int32_t osPriorityBoosted;
  int32_t dynamicPriority;
  int32_t osPriority;
  uint32_t savedAffinity;
  uint32_t lockState;
  TarvosaThreadContext* entryNext;
  TarvosaObject enteringMonitor;
  TarvosaThreadContext* inheritanceList;
  TarvosaThreadContext* inheritanceNext;
  TarvosaObject waitObject;
  int32_t savedNestCount;
  int32_t enterResult;
  TarvosaThreadContext* waitNext;
  TarvosaThreadContext* waitPrev;
  TarvosaObject asyncException;
  uint16_t* priorityCounts;
  uint64_t affinity;
  int32_t vmErrorCode;            // pending VM error, 0 = none
  const char* vmErrorMessage;     // its text, owned by the caller (normally a literal)
  uint64_t startStamp;
  uint64_t excludedTicks;
  uint64_t timeCounters[3];
  int32_t jvmtiState[TARVOSA_JVMTI_STATE_WORDS];
  int32_t parkPermit;
  int32_t privilegedIndex;
  TarvosaObject loadingClasses;
  int32_t loadingClassCount;
  void* wakeupFunction;
  void* wakeupData;
  TarvosaThreadContext* wakeupWaiter;
  int32_t blockingIOForbidden;
  TarvosaObject libraryLoader;
  void* verifierState;
  TarvosaObject verifierRoot;
  int32_t inUnsafeAccess;
};
