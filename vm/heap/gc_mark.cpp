// Incremental marking: pops grey blocks, colours the reference-free blocks of contiguous runs in
// place, scans the others and shades what they point to. One unit of work per block.
#include "tarvosa/object.h"

static TarvosaWord* const GREY_END = reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END);

static uint32_t colourOf(TarvosaBlockPlace at) {
  return tarvosaGC_nibble(at) & TARVOSA_COLOUR_MASK;
}
// Only the colour bits change; object start and continues stay as they are.
static void setColour(TarvosaBlockPlace at, uint32_t code) {
  tarvosaGC_setNibble(at, (tarvosaGC_nibble(at) & ~TARVOSA_COLOUR_MASK) | code);
}

// A heap of one chunk finds the GC data of a block from chunk 0's bases, without the page table.
static inline TarvosaBlockPlace placeOf(const TarvosaHeap* heap, const TarvosaWord* block,
                                        int single) {
  if (!single) return tarvosaGC_blockPlace(heap, block);
  const TarvosaChunk* chunk = heap->chunks[0];
  uint32_t index = static_cast<uint32_t>(block - chunk->blockBase) / TARVOSA_BLOCK_WORDS;
  return TarvosaBlockPlace{chunk->groupBase + index / TARVOSA_GROUP_BLOCKS,
                           index % TARVOSA_GROUP_BLOCKS};
}

// Takes s off the grey list and makes it black: the black code is set outright, so a live block
// never comes out white whatever its code was. Answers whether s starts an object.
static int popGrey(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at) {
  int isStart = (tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START) != 0;
  if (isStart) {
    heap->greyList = tarvosaGC_toBlock(s[TARVOSAGC_HEAD_COLOR]);
    s[TARVOSAGC_HEAD_COLOR] = heap->black;
  } else {
    heap->greyList = at.group->greyLink;
    at.group->greyLink = NULL;
  }
  setColour(at, heap->blackCode);
  return isStart;
}

// Follows the contiguous run from s: white blocks without references turn black in place; the
// block where the run goes on with references (or into the next group) turns grey. Answers the
// units of work spent on the blocks coloured in place.
static int32_t walkRun(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at) {
  TarvosaBlockGroup* g = at.group;
  uint32_t j = at.k;
  int32_t units = 0;
  for (; j < TARVOSA_GROUP_BLOCKS - 1; j++, units++) {
    TarvosaBlockPlace next = {g, j + 1};
    if (!(tarvosaGC_nibble({g, j}) & TARVOSA_NIBBLE_CONTINUES) || g->refBytes[j + 1] != 0 ||
        colourOf(next) != heap->whiteCode) {
      break;
    }
    setColour(next, heap->blackCode);
  }
  if (!(tarvosaGC_nibble({g, j}) & TARVOSA_NIBBLE_CONTINUES)) return units;
  if (j < TARVOSA_GROUP_BLOCKS - 1) {
    TarvosaBlockPlace next = {g, j + 1};
    tarvosaGC_setNibble(next, tarvosaGC_nibble(next) | heap->blackCode);
    return units;
  }
  TarvosaBlockPlace first = {g + 1, 0};
  TarvosaWord* firstBlock = s + TARVOSA_BLOCK_WORDS * (TARVOSA_GROUP_BLOCKS - at.k);
  int wasWhite = colourOf(first) == heap->whiteCode;
  tarvosaGC_setNibble(first, tarvosaGC_nibble(first) | heap->blackCode);
  if (wasWhite && first.group->greyLink == NULL) {
    first.group->greyLink = heap->greyList;
    heap->greyList = firstBlock;
  }
  return units;
}

// A group with grey blocks left goes back on the grey list, named by its lowest grey block.
static void relinkGroup(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at) {
  TarvosaBlockGroup* g = at.group;
  if (g->greyLink != NULL || tarvosaGC_greyNibbles(g->stateBits) == 0) return;
  uint32_t k = tarvosaGC_firstGreyBlock(g->stateBits);
  g->greyLink = heap->greyList;
  heap->greyList = s + static_cast<int32_t>(TARVOSA_BLOCK_WORDS) *
                           (static_cast<int32_t>(k) - static_cast<int32_t>(at.k));
}

// Shades every traced word of s. Word 0 of an object start is never a pointer; its bit marks a
// Reference, whose discovery decides whether the referent is traced. An object of a memory
// area lies in an inner block of the pool; its word 0 holds 1, never a block address, and is
// not followed even when the object's layout marks word 0.
static void scanBlock(TarvosaThreadContext* ct, TarvosaWord* s, TarvosaBlockPlace at, int isStart) {
  TarvosaHeap* heap = ct->heap;
  uint32_t refs = tarvosaGC_refByte(at);
  if (isStart) {
    if (refs & TARVOSA_REFS_REFERENCE) refs = tarvosaGC_discoverReference(ct, s, refs);
    refs &= ~uint32_t{TARVOSA_REFS_REFERENCE};
  } else if (s[TARVOSAGC_HEAD_COLOR] == TARVOSA_AREA_OBJECT_COLOR) {
    refs &= ~uint32_t{TARVOSA_REFS_REFERENCE};
  }
  for (; refs != 0; refs &= refs - 1) {
    TarvosaWord value = s[__builtin_ctz(refs)];
    if (value != 0) tarvosaGC_shade(heap, tarvosaGC_toBlock(value));
  }
}

static inline int32_t markStep(TarvosaThreadContext* ct, int32_t budget, int single) {
  TarvosaHeap* heap = ct->heap;
  while (heap->greyList != GREY_END) {
    TarvosaWord* s = heap->greyList;
    TarvosaBlockPlace at = placeOf(heap, s, single);
    int isStart = popGrey(heap, s, at);
    budget -= walkRun(heap, s, at);
    relinkGroup(heap, s, at);
    scanBlock(ct, s, at, isStart);
    budget--;
    if (budget <= 0 || ct->state != TARVOSA_STATE_RUNNING) return budget;
  }
  heap->phaseStep = tarvosaGC_processReferences;
  return budget;
}

int32_t tarvosaGC_markStepSingleChunk(TarvosaThreadContext* ct, int32_t budget) {
  return markStep(ct, budget, 1);
}
int32_t tarvosaGC_markStepGeneral(TarvosaThreadContext* ct, int32_t budget) {
  return markStep(ct, budget, 0);
}
