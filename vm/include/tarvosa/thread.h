// The thread context: the per-thread record that nearly every VM function takes first ("ct"),
// and the thread tables of the VM record. Word 0 makes the same pointer usable as JNIEnv.
#pragma once

#include "tarvosa/os_thread.h"
#include "tarvosa/types.h"

struct TarvosaVMData;
struct TarvosaHeap;
struct TarvosaCpu;
struct TarvosaCatchFrame;
struct TarvosaBuilderConfig;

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
// The bits that are 0 exactly while the thread holds its CPU.
constexpr int32_t TARVOSA_STATE_OFF_CPU_MASK = 7;

// Reasons of a BLOCKED thread (blockingReasons).
constexpr uint32_t TARVOSA_BLOCKED_UNUSED = 0x1;
constexpr uint32_t TARVOSA_BLOCKED_SUSPEND = 0x2;
constexpr uint32_t TARVOSA_BLOCKED_COST_OVERRUN = 0x4;
constexpr uint32_t TARVOSA_BLOCKED_MONITOR_ENTER = 0x8;
constexpr uint32_t TARVOSA_BLOCKED_MONITOR_WAIT = 0x10;
constexpr uint32_t TARVOSA_BLOCKED_WAIT_FOR_FINALIZABLE = 0x20;
constexpr uint32_t TARVOSA_BLOCKED_JVMTI_SUSPEND = 0x40;
constexpr uint32_t TARVOSA_BLOCKED_WAIT_FOR_RESERVED_MEMORY = 0x100;
constexpr uint32_t TARVOSA_BLOCKED_MONITOR_TIMED_WAIT = 0x200;
constexpr uint32_t TARVOSA_BLOCKED_UNSAFE_PARK = 0x400;
constexpr uint32_t TARVOSA_BLOCKED_STACK_INSPECTION = 0x800;
constexpr uint32_t TARVOSA_BLOCKED_UNSAFE_TIMED_PARK = 0x1000;
// Bits of the reason table (bit 7 has no name).
constexpr int TARVOSA_BLOCKING_REASON_BITS = 13;

// Words of JVMTI per-thread state; word 1 is the suspend request that monitor code honours.
constexpr int TARVOSA_JVMTI_STATE_WORDS = 14;
constexpr int TARVOSA_JVMTI_SUSPEND_REQUEST = 1;

// Bytes of a VM error's plain text kept in the thread, the NUL included; longer texts are cut.
// A copy, because the caller's text may be gone by the time the error is printed.
constexpr int32_t TARVOSA_ERROR_MESSAGE_BYTES = 256;

// Methods the call path found to have no exception handlers: a power of two.
constexpr int32_t TARVOSA_NO_HANDLER_METHODS = 8;

// A monitor nested deeper than its lock word's count holds: the levels above that count.
struct TarvosaNestOverflow {
  TarvosaObject object;  // NULL: a free slot
  int32_t extra;
};
// Monitors one thread may hold nested past the lock word at once; recursion goes deep on one
// or two objects, so a few slots serve, and a thread needing more gets the nest-count error.
constexpr int32_t TARVOSA_NEST_OVERFLOW_SLOTS = 8;

// Field order is fixed: generated code and the JNI layer rely on it.
struct TarvosaThreadContext {
  const void* jniEnvTable;       // JNI function table (checked or plain)
  TarvosaHeap* heap;             // set when the record gets its allocation state
  TarvosaWord* refMap;           // reference map parallel to the Java stack; also the root stack
  int32_t stackTop;              // Java-stack slots in use
  TarvosaObject refMapHolder;    // root-list node that keeps the reference map alive
  TarvosaObject allocationArea;  // current memory area, NULL = heap
  int32_t heapQuota;             // block limit for the heap, -1 = none
  int32_t areaQuota;             // block limit while allocating in the immortal area, -1 = none
  int32_t thirdQuota;            // stored, never read by allocation
  int32_t heapAllocated;         // blocks counted against heapQuota
  int32_t areaAllocated;         // blocks counted against areaQuota
  int32_t gcFinishRequest;
  int32_t gcWaitBlocks;         // blocks a thread waits for from heap growth
  TarvosaWord* gcGrantedBlock;  // run granted by heap growth
  int32_t gcWorkCredit;
  int32_t usesReservedMemory;
  int64_t gcUnits;  // collector work this thread did while paying for blocks, in units
  TarvosaVMData* vm;
  void* calleeMethod;  // method being invoked by a native wrapper or call adapter
  TarvosaCpu* cpu;     // CPU held, NULL when none
  TarvosaCpu* lastCpu;
  TarvosaObject javaThread;  // bound java.lang.Thread, NULL when unbound
  int32_t threadIndex;       // 1..maxThreads; 0 for the time-slice thread
  TarvosaWord* stackBase;    // first Java-stack slot, NULL without a stack
  uintptr_t nativeStackLow;  // native stack addresses are 64-bit and never stored in words
  uintptr_t nativeStackLowWater;
  int32_t frameIndex;          // innermost frame, TARVOSA_NO_FRAME when none
  uintptr_t nativeStackLimit;  // a stack pointer at or below it is a native stack overflow
  int32_t nativeStackSize;
  int32_t stackCapacity;         // Java-stack capacity in slots
  int32_t quotaUnlimited;        // 1 = no allocation quota applies
  volatile int32_t state;        // thread state word, changed by compare-and-swap
  volatile int32_t stopRequest;  // set by a preempting thread
  uint64_t cpuTimeStamp;
  int32_t methodFlagBit9;
  uint32_t blockingReasons;
  uint64_t queueSeq;
  int32_t keepsQueuePosition;
  int32_t wakeOnDispatch;
  int32_t waitingForCpu;
  int32_t inBackoff;
  TarvosaThreadContext* allThreadsNext;
  int32_t noPreemptDepth;  // preemption is honoured only while <= 0
  int32_t lastProcessor;
  volatile int32_t inspectionCount;
  int32_t terminate;
  TarvosaThreadContext* nextFree;
  int32_t isUnused;
  TarvosaOSThread osThread;
  int32_t localsBase;
  uint8_t* codeBase;
  uint32_t pcCache;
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
  // 1 when a wait, park or Thread.interrupted took the wake-up of the pending asynchronous
  // exception: blocking calls block again, and it stays pending for interruptible code.
  int32_t asyncWakeTaken;
  uint16_t* priorityCounts;
  uint64_t affinity;
  int32_t vmErrorCode;                               // pending VM error, 0 = none
  char vmErrorMessage[TARVOSA_ERROR_MESSAGE_BYTES];  // its plain text, "" when none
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
  void* verifierState;  // the thread's TarvosaVerifier (native memory), NULL until it verifies
  int32_t inUnsafeAccess;
  // Methods without exception handlers by their block address, valid in collector cycle
  // noHandlerCycle only: a record can be freed and its blocks reused only in a later cycle.
  TarvosaWord noHandlerMethods[TARVOSA_NO_HANDLER_METHODS];
  int32_t noHandlerCycle;
  uint32_t servedRequests;  // yield points that found a request posted to the thread
  uint64_t readySince;      // queueSeqCounter when the thread last became READY
  int32_t systemThreadId;   // the OS's id of the thread running the record, -1 before it runs
  // Levels of monitors this thread holds deeper than a lock word counts (see monitor.cpp).
  TarvosaNestOverflow nestOverflow[TARVOSA_NEST_OVERFLOW_SLOTS];
  int32_t nestOverflowUsed;  // slots of nestOverflow that name a monitor
  // Java-stack slots the record was made with; stackCapacity is lower while the reference map
  // covers less (a default-size thread started when the heap had no run for a whole map).
  int32_t stackSlotsMade;
};

// Allocation tag of thread records in the tracked native heap.
#define TARVOSA_THREADS_TAG "THREADS"
// The largest Java stack a thread may ask for (Thread's stackSize); a larger request gets this.
constexpr int32_t TARVOSA_MAX_JAVA_STACK_BYTES = 64 * 1024 * 1024;
// The largest Java stack of the VM's own threads (reference handler, finalizer, signal
// dispatcher): they run short library code, finalizers and signal handlers.
constexpr int32_t TARVOSA_SYSTEM_JAVA_STACK_BYTES = 128 * 1024;
// Java-stack bytes added to the requested size; the total is a multiple of 16.
constexpr int32_t TARVOSA_JAVA_STACK_EXTRA_BYTES = 128;
// The smallest Java stack the pooled threads start with: the class library's start-up needs
// about 1 KB.
constexpr int32_t TARVOSA_MIN_JAVA_STACK_BYTES = 4096;
// Fill word of Java stacks when stack usage is analysed.
constexpr uint32_t TARVOSA_STACK_FILL_WORD = 0xdeadfeed;
// nativeStackLowWater before the first measurement.
constexpr uintptr_t TARVOSA_STACK_LOW_WATER_START = UINTPTR_MAX;
// osPriority when no native priority was saved (the platform's "below normal").
constexpr int32_t TARVOSA_NO_SAVED_OS_PRIORITY = -1;

// A record with its Java stack (none when javaStackBytes < 0) and its priority counts, all in
// one zeroed block of the tracked native heap; NULL when memory is short or the VM shuts down.
TarvosaThreadContext* tarvosaThread_newContext(TarvosaVMData* vm, int32_t threadIndex,
                                               int32_t javaStackBytes);
// Clears the per-run fields; at creation and whenever a pooled thread finishes a Java thread.
void tarvosaThread_resetContext(TarvosaThreadContext* ct);
// Gives the record's memory back (records whose native thread never started, and table teardown).
void tarvosaThread_freeContext(TarvosaThreadContext* ct);
// The record of the calling OS thread, NULL when it is no VM thread. Takes no lock.
TarvosaThreadContext* tarvosaThread_getCurrent(TarvosaVMData* vm);
// Binds the calling OS thread to ct (NULL unbinds) in a thread-local pointer that getCurrent
// answers without scanning the thread table.
void tarvosaThread_setCurrent(TarvosaThreadContext* ct);

// The thread tables: limits, the CPU, the ready queue, the time-slice record and numThreads
// pooled records. 0, or a VM error code when memory is short.
int32_t tarvosaThread_createThreadTables(TarvosaVMData* vm);
void tarvosaThread_freeThreadTables(TarvosaVMData* vm);
// Appends a record to the thread table (its index must be the next one).
void tarvosaThread_addToTable(TarvosaVMData* vm, TarvosaThreadContext* record);

// Free list of pooled records: set-up pushes without the pool monitor; later pops and pushes
// hold it. The life cycle's tarvosaJavaThread_allocFromPool grows the pool when the list is empty.
void tarvosaThread_addToPool(TarvosaVMData* vm, TarvosaThreadContext* record);
// Pops the head of the free list and counts it in threadCount and its peaks; NULL when empty.
TarvosaThreadContext* tarvosaThread_popFree(TarvosaVMData* vm);
// The first free record whose Java stack was made to hold javaStackBytes, taken off the list;
// NULL if none.
TarvosaThreadContext* tarvosaThread_popFreeWithStack(TarvosaVMData* vm, int32_t javaStackBytes);
void tarvosaThread_returnToPool(TarvosaThreadContext* ct, TarvosaThreadContext* record);

// 16-bit priority counters of a record: the leaves up to maxJavaPriority of the count tree.
int32_t tarvosaThread_priorityCountSize(const TarvosaBuilderConfig* config);

// Bytes of Java stack ever used (only while stacks are analysed), native stack use (0 here).
int32_t tarvosaThread_javaStackUsed(TarvosaThreadContext* ct);
int32_t tarvosaThread_nativeStackUsed(TarvosaThreadContext* ct);
// 0 while the native stack pointer lies above nativeStackLimit, else VM error 17 recorded.
int32_t tarvosaThread_checkCStack(TarvosaThreadContext* ct);
// Records the calling thread's native stack bounds in ct.
void tarvosaThread_initNativeStack(TarvosaThreadContext* ct);

// Adds the ticks since cpuTimeStamp to excludedTicks (excluded) or startStamp.
void tarvosaThread_accountTime(TarvosaThreadContext* ct, int32_t excluded);

// Native threads of the VM: created under the VM lock with the map entry's native priority;
// 0, or TARVOSA_ERROR_VM_THREAD_START after the error line on stderr.
struct TarvosaPriorityMap;
int32_t tarvosaJavaThread_createNativeThread(TarvosaVMData* vm, TarvosaThreadContext* record,
                                             const char* name, const TarvosaPriorityMap* entry,
                                             TarvosaThreadStart start);
// The time-slice thread "Tar_Sync": 0, 12 (stack too small) or 13 (not started); stop: 0 or 15.
int32_t tarvosaJavaThread_startSyncThread(TarvosaVMData* vm);
int32_t tarvosaJavaThread_stopSyncThread(TarvosaVMData* vm);
