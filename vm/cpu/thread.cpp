// Thread records and the thread tables: allocating and resetting a context with its Java stack
// and priority counts, finding the caller's record, the pool of free records, stack checks.
#include <string.h>
#include <unistd.h>

#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Alignment of the Java stack and of the counts behind the record.
constexpr size_t STACK_ALIGNMENT = 16;
// Bytes past stackBase to the end of the stack area that stack analysis scans down from.
constexpr int32_t STACK_SCAN_EXTRA_BYTES = 143;

// Rounds up to the next multiple of 16 and leaves exact multiples alone: 20 gives 35 & ~15 = 32,
// and 16 gives 31 & ~15 = 16. The mask works only because the alignment is a power of two.
static size_t alignUp(size_t value) {
  return (value + STACK_ALIGNMENT - 1) & ~(STACK_ALIGNMENT - 1);
}

// Counts, not bytes: a top priority of 10 with a tree half of 16 gives 42 counts, for which
// tarvosaThread_newContext reserves 84 bytes.
int32_t tarvosaThread_priorityCountSize(const TarvosaBuilderConfig* config) {
  return config->maxJavaPriority + 2 * config->priorityTreeHalf;
}

// Java-stack bytes of a record: the request plus room at the end, none for a negative request.
static size_t javaStackBytes(int32_t requested) {
  return requested < 0 ? 0 : alignUp((size_t)requested + TARVOSA_JAVA_STACK_EXTRA_BYTES);
}

// Lays down the pattern that tarvosaThread_javaStackUsed later looks for; words still holding it
// count as untouched.
static void fillStack(TarvosaWord* stack, size_t bytes) {
  for (size_t i = 0; i < bytes / sizeof(TarvosaWord); i++) stack[i] = TARVOSA_STACK_FILL_WORD;
}

// One zeroed block holds the record, then its Java stack, then its priority counts, so a single
// free releases all three. Returns NULL once shutdown has started or when memory runs out.
TarvosaThreadContext* tarvosaThread_newContext(TarvosaVMData* vm, int32_t threadIndex,
                                               int32_t javaStackBytesRequested) {
  if (vm->shutdownStarted != NULL) return NULL;
  const TarvosaBuilderConfig* config = &vm->config;
  size_t head = alignUp(sizeof(TarvosaThreadContext));
  size_t stack = javaStackBytes(javaStackBytesRequested);
  size_t counts =
      config->priorityCeilingEnabled ? (size_t)tarvosaThread_priorityCountSize(config) * 2 : 0;
  uint8_t* block =
      (uint8_t*)tarvosaResources_calloc(1, head + stack + counts, TARVOSA_THREADS_TAG, __LINE__);
  if (block == NULL) return NULL;
  TarvosaThreadContext* ct = (TarvosaThreadContext*)block;
  ct->vm = vm;
  ct->jniEnvTable = config->checkJNI ? config->checkedJniTable : config->jniTable;
  if (stack != 0) {
    ct->stackBase = (TarvosaWord*)(block + head);
    // Capacity is in 4-byte slots of the request alone, without the extra room: 4096 bytes give
    // 1024 slots. A record made with a negative request keeps a NULL stackBase and zero slots.
    ct->stackCapacity = ct->stackSlotsMade = javaStackBytesRequested / 4;
    if (config->analyzeStacks) fillStack(ct->stackBase, stack);
  }
  ct->basePriority = ct->dynamicPriority = TARVOSA_MIN_PRIORITY;
  ct->priorityFlags = TARVOSA_MIN_PRIORITY;
  ct->threadIndex = threadIndex;
  ct->osPriority = TARVOSA_NO_SAVED_OS_PRIORITY;
  ct->privilegedIndex = -1;
  ct->affinity = vm->defaultAffinity;
  ct->lastProcessor = -1;
  ct->nativeStackLowWater = TARVOSA_STACK_LOW_WATER_START;
  ct->systemThreadId = -1;
  ct->priorityCounts = counts != 0 ? (uint16_t*)(block + head + stack) : NULL;
  // The fields set above are not touched by the reset, so they outlast a later one.
  tarvosaThread_resetContext(ct);
  return ct;
}

// The owned-monitor array is reached through the record, so it has to be fetched and freed before
// the record itself. NULL is accepted, which lets the table teardown pass empty slots.
void tarvosaThread_freeContext(TarvosaThreadContext* ct) {
  if (ct == NULL) return;
  TarvosaWord* owned = tarvosaJVMTI_ownedMonitors(ct);
  if (owned != NULL) tarvosaResources_free(owned);
  tarvosaResources_free(ct);
}

// Clears what one run of a thread leaves behind; the stack, index, priorities and priority counts
// stay as they are.
void tarvosaThread_resetContext(TarvosaThreadContext* ct) {
  ct->callMark = -1;
  ct->frameIndex = TARVOSA_NO_FRAME;
  ct->quotaUnlimited = 1;
  ct->inJavaCall = 0;
  ct->allocationArea = NULL;
  ct->enteringMonitor = NULL;
  ct->asyncException = NULL;
  ct->asyncWakeTaken = 0;
  ct->waitObject = NULL;
  ct->vmErrorCode = 0;
  ct->vmErrorMessage[0] = '\0';
  ct->wakeOnDispatch = ct->waitingForCpu = ct->inBackoff = 0;
  ct->inspectionCount = 0;
  ct->strictPriority = ct->microAdjust = ct->leastEligible = 0;
  ct->noHeap = 0;
  ct->catchFrame = NULL;
  ct->parkPermit = 0;
  ct->loadingClassCount = 0;
  ct->wakeupFunction = ct->wakeupData = NULL;
  ct->wakeupWaiter = NULL;
  // tarvosaThread_interruptBlockingIO sets this word and ending a call does not clear it, so
  // without this reset the record would go on refusing blocking calls.
  ct->blockingIOForbidden = 0;
  ct->libraryLoader = NULL;
  ct->verifierState = NULL;
  ct->inUnsafeAccess = 0;
  memset(ct->nestOverflow, 0, sizeof ct->nestOverflow);
  ct->nestOverflowUsed = 0;
  tarvosaThread_initToolState(ct);
}

// The record bound to the calling OS thread; threads that never bind are found in the table.
static thread_local TarvosaThreadContext* boundContext;

// The binding is thread-local, so this affects the calling thread alone. Passing NULL unbinds it
// and sends later lookups to the table scan.
void tarvosaThread_setCurrent(TarvosaThreadContext* ct) { boundContext = ct; }

TarvosaThreadContext* tarvosaThread_getCurrent(TarvosaVMData* vm) {
  // A thread may be bound to a record of another VM; that binding must not be returned for this
  // one.
  if (boundContext != NULL && boundContext->vm == vm) return boundContext;
  pthread_t self = tarvosaOS_currentThreadId();
  // Pairs with the release store of the count: a slot below the count seen here has already been
  // written. The slot may still be NULL if its record could not be allocated. The sync record is
  // kept outside the table and is not found by this scan.
  int32_t used = __atomic_load_n(&vm->threadTableUsed, __ATOMIC_ACQUIRE);
  for (int32_t i = 0; i < used; i++) {
    TarvosaThreadContext* ct = __atomic_load_n(&vm->threads[i], __ATOMIC_ACQUIRE);
    if (ct != NULL && pthread_equal(ct->osThread.threadId, self)) return ct;
  }
  return NULL;
}

// ---- The thread tables --------------------------------------------------------------------

// The scheduler's set-up values that the tables depend on.
static void initSchedulerLimits(TarvosaVMData* vm) {
  vm->maxNonStrictPriority = tarvosaScheduler_mapPriorityDown(vm, TARVOSA_MAX_NORMAL_PRIORITY);
  vm->maxIgnorePriority = tarvosaScheduler_mapPriorityDown(vm, 0);
  vm->defaultCeilingPriority = 0;
  vm->firstUnusablePriority = -1;
  vm->deadlockDetection = 1;
}

int32_t tarvosaThread_createThreadTables(TarvosaVMData* vm) {
  const TarvosaBuilderConfig* config = &vm->config;
  initSchedulerLimits(vm);
  TarvosaCpu* cpu =
      (TarvosaCpu*)tarvosaResources_calloc(1, sizeof(TarvosaCpu), TARVOSA_THREADS_TAG, __LINE__);
  TarvosaCpu** cpuList =
      (TarvosaCpu**)tarvosaResources_calloc(1, sizeof(TarvosaCpu*), TARVOSA_THREADS_TAG, __LINE__);
  vm->readyQueue = (TarvosaThreadContext**)tarvosaResources_calloc(
      (size_t)config->maxThreads, sizeof(TarvosaThreadContext*), TARVOSA_THREADS_TAG, __LINE__);
  vm->threads = (TarvosaThreadContext**)tarvosaResources_calloc(
      (size_t)config->maxThreads, sizeof(TarvosaThreadContext*), TARVOSA_THREADS_TAG, __LINE__);
  if (cpu == NULL || cpuList == NULL || vm->readyQueue == NULL || vm->threads == NULL) {
    // These two are still held only by locals. The ready queue and thread table are already stored
    // in vm, where tarvosaThread_freeThreadTables can release them.
    tarvosaResources_free(cpu);
    tarvosaResources_free(cpuList);
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  tarvosaScheduler_initCpus(vm, cpu, cpuList, 1, tarvosaOS_vmAffinityMask());
  // The sync record has index 0 and no Java stack, and exists only when time slicing is on.
  vm->syncThread = config->timeSliceNs > 0 ? tarvosaThread_newContext(vm, 0, -1) : NULL;
  // Indexes start at 1 while slots start at 0, and maxThreads bounds the loop because it sizes the
  // arrays: 8 threads with a maximum of 4 fill slots 0 to 3 with indexes 1 to 4.
  for (int32_t index = 1; index <= config->numThreads && index <= config->maxThreads; index++) {
    TarvosaThreadContext* record = tarvosaThread_newContext(vm, index, config->javaStackSize);
    vm->threads[index - 1] = record;
    if (record != NULL) tarvosaThread_addToPool(vm, record);
    __atomic_store_n(&vm->threadTableUsed, index, __ATOMIC_RELEASE);
  }
  return 0;
}

// Records are freed through the table, not the pool, since pooled records are in the table too.
// Clearing the pointers and the count afterwards makes a repeated call find nothing to free.
void tarvosaThread_freeThreadTables(TarvosaVMData* vm) {
  for (int32_t i = 0; vm->threads != NULL && i < vm->threadTableUsed; i++)
    tarvosaThread_freeContext(vm->threads[i]);
  tarvosaThread_freeContext(vm->syncThread);
  tarvosaResources_free(vm->threads);
  tarvosaResources_free(vm->readyQueue);
  if (vm->cpus != NULL) {
    tarvosaResources_free(vm->cpuList);
    tarvosaResources_free(vm->cpus);
  }
  vm->threads = NULL;
  vm->readyQueue = NULL;
  vm->syncThread = NULL;
  vm->cpus = NULL;
  vm->cpuList = NULL;
  vm->threadTableUsed = 0;
  vm->allThreads = NULL;
  vm->freeThreads = NULL;
}

// Appends at the end, so the record's index must be one more than the current count. The count is
// read and advanced in separate steps, so two callers must not run this at once.
void tarvosaThread_addToTable(TarvosaVMData* vm, TarvosaThreadContext* record) {
  int32_t used = vm->threadTableUsed;
  TARVOSA_ASSERT(record->threadIndex == used + 1 && used < vm->config.maxThreads);
  // The slot is published before the count; in the other order a scanning thread could read a slot
  // not yet filled.
  __atomic_store_n(&vm->threads[used], record, __ATOMIC_RELEASE);
  __atomic_store_n(&vm->threadTableUsed, used + 1, __ATOMIC_RELEASE);
}

// ---- The pool of free records -------------------------------------------------------------

void tarvosaThread_addToPool(TarvosaVMData* vm, TarvosaThreadContext* record) {
  // Pushes at the head, so the record returned last is reused first. No lock is taken here;
  // tarvosaThread_returnToPool holds poolMonitor around it.
  record->nextFree = vm->freeThreads;
  vm->freeThreads = record;
}

TarvosaThreadContext* tarvosaThread_popFree(TarvosaVMData* vm) {
  // A request of 0 bytes is met by any stack size, so this takes the head of the pool.
  return tarvosaThread_popFreeWithStack(vm, 0);
}

// Takes the first record whose stack is large enough, not the best fit: for 2048 bytes, or 512
// slots, it passes over a record of 256 slots and takes a following one of 1024. Returns NULL with
// the counts unchanged if none fits. It takes no lock, so callers must keep it apart from
// concurrent returns.
TarvosaThreadContext* tarvosaThread_popFreeWithStack(TarvosaVMData* vm, int32_t javaStackBytes) {
  // Points at the link rather than the record, so unlinking the head and unlinking a later record
  // are the same assignment.
  TarvosaThreadContext** link = &vm->freeThreads;
  while (*link != NULL && (*link)->stackSlotsMade < javaStackBytes / 4) link = &(*link)->nextFree;
  TarvosaThreadContext* record = *link;
  if (record == NULL) return NULL;
  *link = record->nextFree;
  record->nextFree = NULL;
  // The peak alone may be reset to the live count; the maximum is kept for the whole run.
  if (++vm->threadCount > vm->maxThreadCount) vm->maxThreadCount = vm->threadCount;
  if (vm->threadCount > vm->peakThreadCount) vm->peakThreadCount = vm->threadCount;
  return record;
}

void tarvosaThread_returnToPool(TarvosaThreadContext* ct, TarvosaThreadContext* record) {
  TarvosaVMData* vm = ct->vm;
  tarvosaMonitor_enterChecked(ct, vm->poolMonitor);
  tarvosaThread_addToPool(vm, record);
  // Undoes the increment made when the record was popped, under the same monitor as the list
  // change; the peak and maximum stay.
  vm->threadCount--;
  tarvosaMonitor_exitChecked(ct, vm->poolMonitor);
}

// ---- Stacks, quotas and time --------------------------------------------------------------

int32_t tarvosaThread_javaStackUsed(TarvosaThreadContext* ct) {
  // Without the fill pattern there is nothing to measure, so the answer is 0. Otherwise it is the
  // deepest use since the fill, not the current depth.
  if (!ct->vm->config.analyzeStacks || ct->stackBase == NULL) return 0;
  uint8_t* base = (uint8_t*)ct->stackBase;
  // The scan starts in the extra room past the last slot, rounded down to 16: base 4096 with 256
  // slots gives 4096 + 1024 + 143 = 5263, hence 5248.
  uintptr_t end = ((uintptr_t)base + (uintptr_t)ct->stackCapacity * 4 + STACK_SCAN_EXTRA_BYTES) &
                  ~(uintptr_t)15;
  TarvosaWord* word = (TarvosaWord*)end;
  while ((uint8_t*)word > base && word[-1] == TARVOSA_STACK_FILL_WORD) word--;
  return (int32_t)((uint8_t*)word - base);
}

int32_t tarvosaThread_nativeStackUsed(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return 0;
}

int32_t tarvosaThread_checkCStack(TarvosaThreadContext* ct) {
  volatile char here = 0;
  // The address of a local stands for the current stack depth. The stack grows downward, so an
  // address at or below the limit is an overflow.
  if (reinterpret_cast<uintptr_t>(&here) > ct->nativeStackLimit) return 0;
  return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "native stack overflow");
}

// Has to run on the thread that owns the record, because it asks about the calling thread. If the
// query fails, low stays 0 and the limit becomes a very small address.
void tarvosaThread_initNativeStack(TarvosaThreadContext* ct) {
  uintptr_t low = 0;
  size_t size = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* address;
    size_t bytes;
    if (pthread_attr_getstack(&attr, &address, &bytes) == 0) {
      low = reinterpret_cast<uintptr_t>(address);
      size = bytes;
    }
    pthread_attr_destroy(&attr);
  }
  ct->nativeStackLow = low;
  ct->nativeStackSize = static_cast<int32_t>(size);
  // The reserve lies above the lowest stack address: low 1000000, a minimum of 8192 and a factor
  // of 2 would put the limit at 1016384.
  ct->nativeStackLimit = low + static_cast<uint32_t>(ct->vm->config.minNativeStackSize) *
                                   TARVOSA_SANITIZER_STACK_FACTOR;
  ct->nativeStackLowWater = TARVOSA_STACK_LOW_WATER_START;
  ct->systemThreadId = static_cast<int32_t>(gettid());
}

// Charges the ticks since the last stamp to one of two totals: stamp 1000 and now 1300 add 300.
void tarvosaThread_accountTime(TarvosaThreadContext* ct, int32_t excluded) {
  uint64_t now = tarvosaScheduler_readTimestamp();
  uint64_t ticks = now - ct->cpuTimeStamp;
  if (excluded) ct->excludedTicks += ticks;
  else ct->startStamp += ticks;
  // Stores the same reading used for the difference, so consecutive intervals neither overlap nor
  // leave a gap.
  ct->cpuTimeStamp = now;
}
