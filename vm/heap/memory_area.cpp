// Memory areas: area indexes, backing memory cut from the immortal and scoped memory pool, and
// the blocks an area hands out. Objects of an area are never collected themselves.
#include "tarvosa/alloc.h"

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
