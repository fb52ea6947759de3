// Memory areas: area indexes, backing memory cut from the immortal and scoped memory pool, the
// blocks an area hands out and each thread's stack of areas. Objects of an area are never
// collected themselves.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/hooks.h"
#include "tarvosa/vm.h"

static TarvosaWord* poolNext(TarvosaWord* range) {
  return tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_NEXT]);
}

// An area keeps its index while its slot is free or its own; otherwise the lowest free slot.
int32_t tarvosaAlloc_assignAreaIndex(TarvosaThreadContext* ct, TarvosaObject area) {
  TarvosaHeap* heap = ct->heap;
  int32_t index = static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_INDEX));
  int keep = index >= 0 && index < TARVOSA_MAX_AREAS &&
             (heap->areas[index] == area || heap->areas[index] == NULL);
  if (!keep) {
    index = -1;
    for (int32_t i = 0; i < TARVOSA_MAX_AREAS && index < 0; i++) {
      tarvosaScheduler_poll(ct);
      if (heap->areas[i] == NULL) index = i;
    }
    if (index < 0) return -1;
  }
  heap->areas[index] = area;
  tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(index));
  return index;
}

// Inserts at the front of heap.areaList; an area already at the front stays as it is.
void tarvosaAlloc_linkArea(TarvosaHeap* heap, TarvosaObject area) {
  TarvosaObject first = heap->areaList;
  if (first == area) return;
  tarvosaGC_setField(area, TARVOSA_AREA_NEXT, tarvosaGC_toWord(first));
  tarvosaGC_setField(area, TARVOSA_AREA_PREV, 0);
  if (first != NULL) tarvosaGC_setField(first, TARVOSA_AREA_PREV, tarvosaGC_toWord(area));
  heap->areaList = area;
}

// n blocks from the first pool range that holds them: a range of exactly n is unlinked, a
// longer one gives its last n blocks.
static TarvosaWord* takePoolStretch(TarvosaThreadContext* ct, uint32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  TarvosaWord* range = heap->poolFreeList;
  while (range != NULL && range[TARVOSA_FREE_RANGE_LENGTH] < blocks) {
    tarvosaScheduler_poll(ct);
    range = poolNext(range);
  }
  if (range == NULL) return NULL;
  uint32_t length = range[TARVOSA_FREE_RANGE_LENGTH];
  if (length > blocks) {
    range[TARVOSA_FREE_RANGE_LENGTH] = length - blocks;
    return range + TARVOSA_BLOCK_WORDS * (length - blocks);
  }
  TarvosaWord* next = poolNext(range);
  TarvosaWord* prev = tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_PREV]);
  if (prev != NULL) prev[TARVOSA_FREE_RANGE_NEXT] = range[TARVOSA_FREE_RANGE_NEXT];
  else heap->poolFreeList = next;
  if (next != NULL) next[TARVOSA_FREE_RANGE_PREV] = range[TARVOSA_FREE_RANGE_PREV];
  return range;
}

int32_t tarvosaAlloc_allocateBackingMemory(TarvosaThreadContext* ct, int32_t blocks,
                                           TarvosaObject area) {
  TarvosaHeap* heap = ct->heap;
  int32_t index = tarvosaAlloc_assignAreaIndex(ct, area);
  if (index < 0) return TARVOSA_ALLOC_AREA_TOO_MANY;
  TarvosaWord* stretch = NULL;
  if (blocks > 0) {
    stretch = takePoolStretch(ct, static_cast<uint32_t>(blocks));
    if (stretch == NULL) {
      // The slot goes back, and the area's index with it: another area may take the slot now,
      // and two areas never share an index.
      heap->areas[index] = NULL;
      tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(-1));
      return TARVOSA_ALLOC_AREA_OUT_OF_MEMORY;
    }
    // firstBlock is a traced word pointing into the pool run: the general shade applies.
    tarvosaGC_shade(heap, stretch);
  }
  tarvosaGC_setField(area, TARVOSA_AREA_FIRST_BLOCK, tarvosaGC_toWord(stretch));
  tarvosaAlloc_linkArea(heap, area);
  tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, static_cast<TarvosaWord>(blocks));
  tarvosaGC_setField(area, TARVOSA_AREA_ALLOCATED_BLOCKS, 0);
  return TARVOSA_ALLOC_AREA_OK;
}

// The next block of the area's backing memory by the given counter and limit words, cleared and
// with its reference byte; area blocks have no state bits of their own (they lie in the pool run).
static TarvosaWord* handOutBlock(TarvosaThreadContext* ct, int counterWord, int limitWord,
                                 uint8_t refByte) {
  TarvosaObject area = ct->allocationArea;
  int32_t used = static_cast<int32_t>(tarvosaGC_getField(area, counterWord));
  if (used >= static_cast<int32_t>(tarvosaGC_getField(area, limitWord))) return NULL;
  TarvosaWord* block = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK)) +
                       TARVOSA_BLOCK_WORDS * static_cast<uint32_t>(used);
  tarvosaGC_setField(area, counterWord, static_cast<TarvosaWord>(used + 1));
  tarvosaGC_setRefByte(tarvosaGC_blockPlace(ct->heap, block), refByte);
  tarvosaGC_clearBlock(block);
  return block;
}

TarvosaWord* tarvosaAlloc_areaBlock(TarvosaThreadContext* ct, uint8_t refByte) {
  return handOutBlock(ct, TARVOSA_AREA_ALLOCATED_BLOCKS, TARVOSA_AREA_NUM_BLOCKS, refByte);
}

TarvosaWord* tarvosaAlloc_stackedAreaBlock(TarvosaThreadContext* ct, uint8_t refByte) {
  return handOutBlock(ct, TARVOSA_AREA_STACKED_ALLOCATED, TARVOSA_AREA_STACKED_SIZE, refByte);
}

// ---- The thread's area stack ----------------------------------------------------------------

static TarvosaObject areaStackArray(TarvosaObject thread) {
  return tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_SCOPE_STACK));
}

static int32_t areaStackTop(TarvosaObject thread) {
  return static_cast<int32_t>(tarvosaGC_getField(thread, TARVOSA_THREAD_SCOPE_STACK_TOP));
}

static int32_t areaStackLength(TarvosaObject stack) {
  return stack == NULL ? 0 : tarvosaArray_length(stack);
}

int32_t tarvosaAlloc_areaStackDepth(TarvosaThreadContext* ct) {
  return ct->javaThread == NULL ? 0 : areaStackTop(ct->javaThread);
}

TarvosaObject tarvosaAlloc_areaStackEntry(TarvosaThreadContext* ct, int32_t i) {
  if (ct->javaThread == NULL) return NULL;
  TarvosaObject stack = areaStackArray(ct->javaThread);
  if (i < 0 || i >= areaStackLength(stack)) return NULL;
  return tarvosaArray_getRef(stack, i);
}

// The heap's own area on the stack means allocation on the heap: no area.
void tarvosaAlloc_refreshCurrentArea(TarvosaThreadContext* ct) {
  TarvosaObject top = tarvosaAlloc_areaStackEntry(ct, tarvosaAlloc_areaStackDepth(ct) - 1);
  ct->allocationArea = top == ct->heap->areas[0] ? NULL : top;
}

// The area a new stack array goes to: the Thread object's own area, unless that is the heap.
static TarvosaObject areaOfThreadObject(TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaObject area = tarvosaGC_areaOf(ct->heap, thread);
  if (area == NULL || tarvosaGC_getField(area, TARVOSA_AREA_SCOPE_STACK_INDEX) == 0) return NULL;
  return area;
}

// Replaces the full array by one of 2 * length + 3 elements holding the same entries.
static void growAreaStack(TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaObject old = areaStackArray(thread);
  int32_t length = areaStackLength(old);
  TarvosaObject saved = tarvosaAlloc_saveAndClearArea(ct);
  tarvosaAlloc_restoreArea(ct, areaOfThreadObject(ct, thread));
  TarvosaObject grown = tarvosaHooks_engine.tryNewArray(
      ct, 2 * length + 3, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  tarvosaAlloc_restoreArea(ct, saved);
  if (grown == NULL) tarvosaHooks_throwOutOfMemoryError(ct);
  tarvosaGC_copyArrayReferences(ct, old, 0, grown, 0, length);
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_SCOPE_STACK, grown);
}

TarvosaObject tarvosaAlloc_enterArea(TarvosaThreadContext* ct, TarvosaObject area) {
  if (area != NULL) ct->quotaUnlimited = 0;
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL) return NULL;
  tarvosaGC_pushRoot(ct, area);
  int32_t top = areaStackTop(thread);
  if (top >= areaStackLength(areaStackArray(thread))) growAreaStack(ct, thread);
  TarvosaObject stack = areaStackArray(thread);
  TarvosaObject former = tarvosaArray_getRef(stack, top);
  tarvosaArray_setRef(ct, stack, top, area);
  tarvosaGC_setField(thread, TARVOSA_THREAD_SCOPE_STACK_TOP, static_cast<TarvosaWord>(top + 1));
  tarvosaAlloc_refreshCurrentArea(ct);
  tarvosaGC_popRoot(ct);
  return former;
}

TarvosaObject tarvosaAlloc_leaveArea(TarvosaThreadContext* ct, TarvosaObject replacement) {
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL) return NULL;
  int32_t top = areaStackTop(thread) - 1;
  TARVOSA_ASSERT(top >= 0);
  TarvosaObject stack = areaStackArray(thread);
  TarvosaObject popped = tarvosaArray_getRef(stack, top);
  tarvosaArray_setRef(ct, stack, top, replacement);
  tarvosaGC_setField(thread, TARVOSA_THREAD_SCOPE_STACK_TOP, static_cast<TarvosaWord>(top));
  tarvosaAlloc_refreshCurrentArea(ct);
  return popped;
}

int32_t tarvosaAlloc_setAreaStackDepth(TarvosaThreadContext* ct, int32_t depth) {
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL) return 0;
  if (depth < 0 || depth > areaStackLength(areaStackArray(thread))) return -1;
  int32_t old = areaStackTop(thread);
  tarvosaGC_setField(thread, TARVOSA_THREAD_SCOPE_STACK_TOP, static_cast<TarvosaWord>(depth));
  tarvosaAlloc_refreshCurrentArea(ct);
  return old;
}

// ---- Freeing and registering areas ---------------------------------------------------------

void tarvosaAlloc_unlinkArea(TarvosaObject area, TarvosaHeap* heap) {
  TarvosaObject next = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_NEXT));
  TarvosaObject prev = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_PREV));
  if (prev != NULL) tarvosaGC_setField(prev, TARVOSA_AREA_NEXT, tarvosaGC_toWord(next));
  else if (heap->areaList == area) heap->areaList = next;
  if (next != NULL) tarvosaGC_setField(next, TARVOSA_AREA_PREV, tarvosaGC_toWord(prev));
  tarvosaGC_setField(area, TARVOSA_AREA_NEXT, 0);
  tarvosaGC_setField(area, TARVOSA_AREA_PREV, 0);
}

void tarvosaAlloc_releaseAreaIndex(TarvosaObject area, TarvosaHeap* heap) {
  int32_t index = static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_INDEX));
  if (index >= 0 && index < TARVOSA_MAX_AREAS && heap->areas[index] == area)
    heap->areas[index] = NULL;
  tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(-1));
}

void tarvosaAlloc_resetArea(TarvosaObject area) {
  tarvosaGC_setField(area, TARVOSA_AREA_FIRST_BLOCK, 0);
  tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, static_cast<TarvosaWord>(-1));
  tarvosaGC_setField(area, TARVOSA_AREA_ALLOCATED_BLOCKS, 0);
}

// Clears the reference bytes of the blocks handed out by the counter word, then the counter.
static void clearHandedOut(TarvosaThreadContext* ct, TarvosaObject area, int counterWord) {
  TarvosaWord* first = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK));
  int32_t used = static_cast<int32_t>(tarvosaGC_getField(area, counterWord));
  for (int32_t i = 0; first != NULL && i < used; i++) {
    tarvosaScheduler_poll(ct);
    TarvosaWord* block = first + TARVOSA_BLOCK_WORDS * static_cast<uint32_t>(i);
    tarvosaGC_setRefByte(tarvosaGC_blockPlace(ct->heap, block), TARVOSA_REFS_NONE);
  }
  tarvosaGC_setField(area, counterWord, 0);
}

void tarvosaGC_clearMemoryArea(TarvosaThreadContext* ct, TarvosaObject area) {
  clearHandedOut(ct, area, TARVOSA_AREA_ALLOCATED_BLOCKS);
}

void tarvosaGC_clearStackedArea(TarvosaObject area, TarvosaThreadContext* ct) {
  clearHandedOut(ct, area, TARVOSA_AREA_STACKED_ALLOCATED);
}

void tarvosaAlloc_mergeWithNext(TarvosaWord* range) {
  TarvosaWord* next = poolNext(range);
  uint32_t length = range[TARVOSA_FREE_RANGE_LENGTH];
  if (next == NULL || range + TARVOSA_BLOCK_WORDS * length != next) return;
  range[TARVOSA_FREE_RANGE_LENGTH] = length + next[TARVOSA_FREE_RANGE_LENGTH];
  range[TARVOSA_FREE_RANGE_NEXT] = next[TARVOSA_FREE_RANGE_NEXT];
  TarvosaWord* after = poolNext(next);
  if (after != NULL) after[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(range);
}

// Puts [stretch, blocks] into the address-ordered pool list and merges it with its neighbours.
static void returnPoolStretch(TarvosaThreadContext* ct, TarvosaWord* stretch, uint32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  TarvosaWord* prev = NULL;
  TarvosaWord* next = heap->poolFreeList;
  while (next != NULL && next < stretch) {
    tarvosaScheduler_poll(ct);
    prev = next;
    next = poolNext(next);
  }
  stretch[TARVOSA_FREE_RANGE_LENGTH] = blocks;
  stretch[TARVOSA_FREE_RANGE_NEXT] = tarvosaGC_toWord(next);
  stretch[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(prev);
  if (next != NULL) next[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(stretch);
  if (prev != NULL) prev[TARVOSA_FREE_RANGE_NEXT] = tarvosaGC_toWord(stretch);
  else heap->poolFreeList = stretch;
  tarvosaAlloc_mergeWithNext(stretch);
  if (prev != NULL) tarvosaAlloc_mergeWithNext(prev);
}

static int32_t intField(TarvosaObject object, int word) {
  return static_cast<int32_t>(tarvosaGC_getField(object, word));
}

static int isStackedArea(TarvosaObject area) {
  return tarvosaGC_getField(area, TARVOSA_AREA_IS_STACKED) != 0;
}

void tarvosaAlloc_freeBackingMemory(TarvosaThreadContext* ct, TarvosaObject area) {
  TarvosaHeap* heap = ct->heap;
  int32_t blocks = static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_NUM_BLOCKS));
  if (blocks < 0) return;  // freed already
  // A stacked area counts its objects in its own word: stale reference bytes left in the pool
  // would have the collector trace whatever the next owner writes there.
  if (isStackedArea(area)) tarvosaGC_clearStackedArea(area, ct);
  else tarvosaGC_clearMemoryArea(ct, area);
  tarvosaAlloc_releaseAreaIndex(area, heap);
  tarvosaAlloc_unlinkArea(area, heap);
  TarvosaWord* stretch = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK));
  if (stretch != NULL && blocks > 0) returnPoolStretch(ct, stretch, static_cast<uint32_t>(blocks));
  tarvosaAlloc_resetArea(area);
}

int32_t tarvosaAlloc_registerArea(TarvosaThreadContext* ct, TarvosaObject area) {
  if (tarvosaAlloc_assignAreaIndex(ct, area) < 0) return TARVOSA_ALLOC_AREA_TOO_MANY;
  tarvosaAlloc_linkArea(ct->heap, area);
  return TARVOSA_ALLOC_AREA_OK;
}

// Its objects' reference bytes are cleared and it points into its host no longer.
void tarvosaAlloc_unregisterArea(TarvosaThreadContext* ct, TarvosaObject area) {
  tarvosaGC_clearStackedArea(area, ct);
  tarvosaAlloc_releaseAreaIndex(area, ct->heap);
  tarvosaAlloc_unlinkArea(area, ct->heap);
  tarvosaAlloc_resetArea(area);
}

static int isLiveArea(const TarvosaHeap* heap, TarvosaObject area) {
  int32_t index = intField(area, TARVOSA_AREA_INDEX);
  return index >= 0 && index < TARVOSA_MAX_AREAS && heap->areas[index] == area;
}

// The parent of a stacked area when that is a stacked area with backing memory, else NULL.
static TarvosaObject stackedHost(const TarvosaHeap* heap, TarvosaObject area) {
  TarvosaObject host = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_PARENT));
  if (host == NULL || !isStackedArea(host) || !isLiveArea(heap, host) ||
      intField(host, TARVOSA_AREA_NUM_BLOCKS) < 0 ||
      tarvosaGC_getField(host, TARVOSA_AREA_FIRST_BLOCK) == 0)
    return NULL;
  return host;
}

int tarvosaAlloc_isStackedChild(const TarvosaHeap* heap, TarvosaObject area) {
  TarvosaObject host = stackedHost(heap, area);
  if (host == NULL || !isStackedArea(area)) return 0;
  TarvosaWord* first = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK));
  TarvosaWord* hostFirst = tarvosaGC_toBlock(tarvosaGC_getField(host, TARVOSA_AREA_FIRST_BLOCK));
  uint32_t hostBlocks = static_cast<uint32_t>(intField(host, TARVOSA_AREA_NUM_BLOCKS));
  return first >= hostFirst && first < hostFirst + TARVOSA_BLOCK_WORDS * hostBlocks;
}

int32_t tarvosaAlloc_placeStackedChild(TarvosaThreadContext* ct, TarvosaObject area) {
  TarvosaHeap* heap = ct->heap;
  TarvosaObject host = stackedHost(heap, area);
  if (host == NULL || !isStackedArea(area) || isLiveArea(heap, area))
    return TARVOSA_ALLOC_AREA_OUTSIDE_HOST;
  int64_t blocks = intField(area, TARVOSA_AREA_NUM_BLOCKS);
  int64_t own = intField(area, TARVOSA_AREA_STACKED_SIZE);
  int64_t offset = intField(area, TARVOSA_AREA_STACKED_GUEST_OFFSET);
  if (intField(area, TARVOSA_AREA_STACKED_CONTAINER_OFFSET) != -1) offset -= own;
  // Past the host's own blocks and inside its stretch.
  if (own < 0 || own > blocks || offset < intField(host, TARVOSA_AREA_STACKED_SIZE) ||
      offset + blocks > intField(host, TARVOSA_AREA_NUM_BLOCKS))
    return TARVOSA_ALLOC_AREA_OUTSIDE_HOST;
  TarvosaWord* first = tarvosaGC_toBlock(tarvosaGC_getField(host, TARVOSA_AREA_FIRST_BLOCK)) +
                       TARVOSA_BLOCK_WORDS * static_cast<uint32_t>(offset);
  // firstBlock is a traced word pointing into the pool run: the general shade applies.
  tarvosaGC_shade(heap, first);
  tarvosaGC_setField(area, TARVOSA_AREA_FIRST_BLOCK, tarvosaGC_toWord(first));
  tarvosaGC_setField(area, TARVOSA_AREA_STACKED_ALLOCATED, 0);
  if (tarvosaAlloc_registerArea(ct, area) != TARVOSA_ALLOC_AREA_OK) {
    tarvosaAlloc_resetArea(area);
    return TARVOSA_ALLOC_AREA_TOO_MANY;
  }
  return TARVOSA_ALLOC_AREA_OK;
}

// The immortal area whenever immortal memory is configured.
TarvosaObject tarvosaAlloc_immortalArea(TarvosaThreadContext* ct) {
  if (ct->heap->immortalBlocks <= 0) return NULL;
  return ct->heap->areas[TARVOSA_IMMORTAL_SCOPE_INDEX];
}

// Where the VM puts its own lasting objects (class data, interned strings, what static
// initializers make): the immortal area under strict RTSJ, else the heap.
TarvosaObject tarvosaAlloc_permanentArea(TarvosaThreadContext* ct) {
  if (!ct->vm->config.strictRTSJ) return NULL;
  return tarvosaAlloc_immortalArea(ct);
}
