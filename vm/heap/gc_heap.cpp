// The block heap: set-up and start, the general form of the write barrier, permanent roots
// and the reference maps of threads. Only the CPU holder in VM state gets here.
#include <string.h>

#include "gc_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/monitor.h"

// Soft references are cleared below this percentage of free memory.
static constexpr int32_t SOFT_PERCENT_DEFAULT = 10;
// The heap and immortal area objects are javax.realtime.MemoryArea instances (field_layout.h).
static constexpr int32_t AREA_INDEX_HEAP = 0;
static constexpr int32_t AREA_INDEX_IMMORTAL = 1;
// The memory pool is one run whose block count must stay a positive 32-bit number.
static constexpr uint64_t POOL_MAX_BLOCKS = 0x7FFFFFFE;

// ---- The write barrier --------------------------------------------------------------------

void tarvosaGC_shade(TarvosaHeap* heap, TarvosaWord* block) {
  TARVOSA_ASSERT((reinterpret_cast<uintptr_t>(block) & 31) == 0);
  tarvosaGC_shadeAt(heap, block, tarvosaGC_blockPlace(heap, block));
}

// ---- Permanent roots ----------------------------------------------------------------------

TarvosaObject tarvosaGC_addRoot(TarvosaThreadContext* ct, TarvosaObject obj) {
  tarvosaGC_pushRoot(ct, obj);
  TarvosaWord* node = tarvosaGC_payAndTakeBlock(ct, TARVOSA_REFS_ROOT_NODE, 1);
  if (node != NULL) {
    tarvosaGC_storeRef(ct, node + TARVOSA_ROOT_NODE_OBJECT, obj);
    tarvosaGC_listInsertFirst(ct, ct->heap->rootList, node);
  }
  tarvosaGC_popRoot(ct);
  return node;
}

void tarvosaGC_removeRoot(TarvosaThreadContext* ct, TarvosaObject node) {
  tarvosaGC_listUnlink(ct, node);
}

// ---- Thread reference maps ----------------------------------------------------------------

static void noLowMemoryHook(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }

static void resetAllocationState(TarvosaThreadContext* target, TarvosaHeap* heap) {
  target->heap = heap;
  target->allocationArea = NULL;
  target->heapQuota = target->areaQuota = target->thirdQuota = -1;
  target->heapAllocated = target->areaAllocated = 0;
  target->gcFinishRequest = target->gcWaitBlocks = target->gcWorkCredit = 0;
  target->gcGrantedBlock = NULL;
  target->usesReservedMemory = 1;
}

// The 7 slots of the bootstrap-roots block serve a thread that has no map of its own.
static void useBootstrapRoots(TarvosaThreadContext* ct) {
  ct->refMap = ct->heap->bootstrapRoots + 1;
  ct->stackTop = 0;
}

// A run for a reference map: from the free list, or else granted by heap growth.
static TarvosaWord* takeMapRun(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  if (tarvosaGC_pay(ct, blocks)) {
    TarvosaWord* run = tarvosaGC_takeRun(ct, blocks, TARVOSA_REFS_NONE, TARVOSA_REFS_ALL);
    if (run != NULL) return run;
    tarvosaGC_giveBack(heap, blocks);
  }
  if (heap->phase == GC_PHASE_INIT || heap->lowMemoryHook == noLowMemoryHook) return NULL;
  ct->gcWaitBlocks = blocks;
  heap->lowMemoryHook(ct);
  ct->gcWaitBlocks = 0;
  TarvosaWord* run = ct->gcGrantedBlock;
  ct->gcGrantedBlock = NULL;
  return run;
}

// The map is the second and following blocks of a run rooted through refMapHolder.
static int giveMap(TarvosaThreadContext* ct, TarvosaThreadContext* target, int32_t slots) {
  if (target == ct) useBootstrapRoots(ct);
  int32_t blocks = (slots + 17) / 8 + 1;
  TarvosaWord* run = takeMapRun(ct, blocks);
  TarvosaObject node = run != NULL ? tarvosaGC_addRoot(ct, run) : NULL;
  if (node == NULL) return 0;
  target->refMap = run + TARVOSA_BLOCK_WORDS;
  target->stackTop = 0;
  target->refMapHolder = node;
  return 1;
}

// heapMonitor keeps one thread at a time here, heap growth included, across the polls.
int tarvosaGC_initThreadRoots(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                              int32_t slots) {
  TarvosaHeap* heap = ct->heap;
  resetAllocationState(target, heap);
  if (ct->allocationArea != NULL) return 0;
  TarvosaObject monitor = heap->heapMonitor;
  if (monitor != NULL) tarvosaMonitor_enterChecked(ct, monitor);
  int ok = giveMap(ct, target, slots);
  if (monitor != NULL) tarvosaMonitor_exitChecked(ct, monitor);
  return ok;
}

void tarvosaGC_releaseThreadRoots(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  TarvosaObject node = target->refMapHolder;
  target->refMap = NULL;
  target->stackTop = 0;
  target->refMapHolder = NULL;
  if (node != NULL) tarvosaGC_removeRoot(ct, node);
}

// ---- Set-up -------------------------------------------------------------------------------

// The pacing mode is fixed here for the life of the heap; only the dynamic and the reserved
// step take turns later.
static void choosePacing(TarvosaHeap* heap, const TarvosaHeapSetup* setup) {
  if (setup->fixedRate != 0) {
    heap->allocStep = tarvosaGC_stepFixedRate;
    heap->fixedRate = setup->fixedRate;
  } else if (setup->incrementMode < 0) {
    heap->allocStep = tarvosaGC_stepNonIncremental;
    heap->gcMode = setup->incrementMode;
  } else if (setup->incrementMode == 0) {
    heap->allocStep = tarvosaGC_stepDynamic;
    if (heap->reservePercent > 0) heap->reserveTarget = heap->reserveHeld = 0;
  } else {
    heap->allocStep = tarvosaGC_stepConstantWork;
    heap->gcMode = 2 * setup->incrementMode;
    heap->constWork = setup->constantWork;
  }
}

static void initRecord(TarvosaHeap* heap, const TarvosaHeapSetup* setup) {
  memset(heap, 0, sizeof *heap);
  heap->softPercent = SOFT_PERCENT_DEFAULT;
  heap->reservePercent = setup->reservePercent;
  heap->reserveTarget = heap->reserveHeld = -1;
  heap->reserveMin = 0x7FFFFFFF;
  heap->fixedRate = -1;
  choosePacing(heap, setup);
  tarvosaGC_updateFreeFloor(heap);
  heap->lowMemoryHook = setup->lowMemoryHook != NULL ? setup->lowMemoryHook : noLowMemoryHook;
  heap->black = 0xFFFFFFFF;
  heap->white = 0;
  heap->whiteCode = 1;
  heap->blackCode = 2;
  heap->greyList = reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END);
  heap->phase = GC_PHASE_INIT;
  heap->phaseStep = tarvosaGC_noWorkStep;
  heap->refListIndex = -1;
  heap->weakCleared = 1;
}

// The root-list head links to itself; the bootstrap roots serve ct from here on.
static int makeRootList(TarvosaThreadContext* ct, TarvosaHeap* heap) {
  TarvosaWord* head = tarvosaGC_payAndTakeBlock(ct, TARVOSA_REFS_LIST_HEAD, 1);
  if (head == NULL) return 0;
  tarvosaGC_listInitHead(head);
  heap->rootList = head;
  heap->bootstrapRoots = tarvosaGC_payAndTakeBlock(ct, TARVOSA_REFS_ROOT_STACK, 1);
  if (heap->bootstrapRoots == NULL) return 0;
  useBootstrapRoots(ct);
  return 1;
}

// Immortal and scoped memory: one rooted run whose second block starts the pool's free range.
static int makeMemoryPool(TarvosaThreadContext* ct, TarvosaHeap* heap,
                          const TarvosaHeapSetup* setup) {
  uint64_t immortal = tarvosaGC_bytesToBlocks(setup->immortalBytes > 0 ? setup->immortalBytes : 0);
  uint64_t scoped = tarvosaGC_bytesToBlocks(setup->scopedBytes > 0 ? setup->scopedBytes : 0);
  uint64_t sum = immortal + scoped;
  if (sum == 0) return 1;
  if (sum > POOL_MAX_BLOCKS) return 0;
  TarvosaWord* run = tarvosaGC_reserveRun(ct, static_cast<int32_t>(sum + 1), TARVOSA_REFS_NONE);
  if (run == NULL) return 0;
  TarvosaWord* pool = run + TARVOSA_BLOCK_WORDS;
  pool[TARVOSA_FREE_RANGE_LENGTH] = static_cast<TarvosaWord>(sum);
  pool[TARVOSA_FREE_RANGE_NEXT] = 0;
  pool[TARVOSA_FREE_RANGE_PREV] = 0;
  heap->poolFreeList = pool;
  heap->immortalBlocks = static_cast<int32_t>(immortal);
  heap->scopedBlocks = static_cast<int32_t>(scoped);
  return 1;
}

// The rest of a new area object is zero: no backing memory, links, size, logic or thread.
static void fillArea(TarvosaObject area, int32_t index, int32_t numBlocks) {
  tarvosaGC_setField(area, TARVOSA_AREA_SCOPE_STACK_INDEX, static_cast<TarvosaWord>(index));
  tarvosaGC_setField(area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX, AREA_INDEX_IMMORTAL);
  tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(index));
  tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, static_cast<TarvosaWord>(numBlocks));
}

static int rootAreas(TarvosaThreadContext* ct, TarvosaHeap* heap) {
  return tarvosaGC_addRoot(ct, heap->bootstrapRoots) != NULL &&
         tarvosaGC_addRoot(ct, heap->areas[AREA_INDEX_HEAP]) != NULL &&
         tarvosaGC_addRoot(ct, heap->areas[AREA_INDEX_IMMORTAL]) != NULL;
}

// The heap area and the immortal area, rooted; the immortal area gets its backing memory.
static int makeAreas(TarvosaThreadContext* ct, TarvosaHeap* heap) {
  TarvosaObject heapArea =
      tarvosaAlloc_allocObject(ct, TARVOSA_MEMORY_AREA_REFS, TARVOSA_MEMORY_AREA_WORDS);
  tarvosaGC_pushRoot(ct, heapArea);
  TarvosaObject immortalArea =
      tarvosaAlloc_allocObject(ct, TARVOSA_MEMORY_AREA_REFS, TARVOSA_MEMORY_AREA_WORDS);
  tarvosaGC_pushRoot(ct, immortalArea);
  int ok = heapArea != NULL && immortalArea != NULL;
  if (ok) {
    fillArea(heapArea, AREA_INDEX_HEAP, heap->totalBlocks - heap->scopedBlocks);
    fillArea(immortalArea, AREA_INDEX_IMMORTAL, 0);
    heap->areas[AREA_INDEX_HEAP] = heapArea;
    heap->areas[AREA_INDEX_IMMORTAL] = immortalArea;
    heap->areaList = immortalArea;
    ok = rootAreas(ct, heap);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (!ok || heap->immortalBlocks == 0) return ok;
  return tarvosaAlloc_allocateBackingMemory(ct, heap->immortalBlocks, immortalArea) ==
         TARVOSA_ALLOC_AREA_OK;
}

static int setUpHeap(TarvosaThreadContext* ct, TarvosaHeap* heap, const TarvosaHeapSetup* setup) {
  initRecord(heap, setup);
  resetAllocationState(ct, heap);
  if (!tarvosaGC_addChunk(ct, setup->start, setup->capacityEnd, setup->initialEnd,
                          setup->pageTableBuffer, setup->pageLow, setup->pageHigh)) {
    return 0;
  }
  if (!makeRootList(ct, heap) || !makeMemoryPool(ct, heap, setup)) return 0;
  if (!tarvosaGC_initThreadRoots(ct, ct, setup->refMapSlots)) return 0;
  heap->heapMonitor = tarvosaAlloc_newMonitorObject(ct);
  return heap->heapMonitor != NULL && makeAreas(ct, heap);
}

int tarvosaGC_init(TarvosaThreadContext* ct, TarvosaHeap* heap, const TarvosaHeapSetup* setup) {
  if (setUpHeap(ct, heap, setup)) return 1;
  ct->heap = NULL;
  return 0;
}

// Called once the global references exist: the first flip starts the first cycle.
void tarvosaGC_start(TarvosaThreadContext* ct, int64_t nowMillis) {
  TarvosaHeap* heap = ct->heap;
  heap->inspectionTimes[0] = nowMillis;
  heap->inspectionTimes[1] = nowMillis;
  if (heap->gcMode >= 0) tarvosaGC_flip(ct);
  else heap->phase = GC_PHASE_STOPPED;
}
