// The sweep: walks every chunk in order, frees white blocks into address-ordered free ranges,
// merges them with the ranges it meets, and ends the cycle with a flip. One unit per block,
// one per group whose eight blocks share one colour, nothing for existing free ranges.
#include "tarvosa/alloc.h"
#include "tarvosa/object.h"

// Colour codes of all eight blocks of a group, and a code repeated into all eight nibbles.
static constexpr uint32_t GROUP_COLOURS = 0x33333333;
static constexpr uint32_t EACH_NIBBLE = 0x11111111;
// Non-incremental modes stop after the sweep until the next full collection.
static constexpr int32_t NO_BUDGET = 0;

static uint32_t rangeLength(const TarvosaWord* range) { return range[TARVOSA_FREE_RANGE_LENGTH]; }
static TarvosaWord* rangeEnd(TarvosaWord* range) {
  return range + TARVOSA_BLOCK_WORDS * rangeLength(range);
}

// A new range after the current one keeps the list in address order; without a current range
// nothing free lies before it.
static void insertRange(TarvosaHeap* heap, TarvosaWord* block, uint32_t blocks) {
  TarvosaWord* prev = heap->sweepRange;
  TarvosaWord* next =
      prev != NULL ? tarvosaGC_toBlock(prev[TARVOSA_FREE_RANGE_NEXT]) : heap->freeHead;
  block[TARVOSA_FREE_RANGE_LENGTH] = blocks;
  block[TARVOSA_FREE_RANGE_NEXT] = tarvosaGC_toWord(next);
  block[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(prev);
  if (prev != NULL) prev[TARVOSA_FREE_RANGE_NEXT] = tarvosaGC_toWord(block);
  else heap->freeHead = block;
  if (next != NULL) next[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(block);
  else heap->freeTail = block;
  heap->sweepRange = block;
}

// tarvosaGC_noteFreeRange, whose work for a one-block range is nothing while a largest range
// exists and every spare slot holds a range: none is shorter.
static void noteRange(TarvosaHeap* heap, TarvosaWord* range) {
  if (rangeLength(range) == 1 && heap->largestFree != NULL) {
    int taken = 1;
    for (TarvosaWord* spare : heap->spareFree) taken &= spare != NULL;
    if (taken) return;
  }
  tarvosaGC_noteFreeRange(heap, range);
}

static void freeBlocks(TarvosaHeap* heap, TarvosaWord* block, uint32_t blocks) {
  heap->freeBlocks += static_cast<int32_t>(blocks);
  tarvosaGC_dropBulkThreshold(heap);
  TarvosaWord* range = heap->sweepRange;
  if (range != NULL && rangeEnd(range) == block) range[TARVOSA_FREE_RANGE_LENGTH] += blocks;
  else insertRange(heap, block, blocks);
  noteRange(heap, heap->sweepRange);
}

// An existing range: merged into the current one when it follows it, else the current one.
// Answers the block after it. A position inside the current range (which heap growth extended
// past the sweep) moves to its end.
static TarvosaWord* meetRange(TarvosaHeap* heap, TarvosaWord* range) {
  TarvosaWord* current = heap->sweepRange;
  if (current != NULL && range > current && range < rangeEnd(current)) return rangeEnd(current);
  TarvosaWord* after = rangeEnd(range);
  if (current != NULL && rangeEnd(current) == range) {
    tarvosaGC_unlinkRange(heap, range);
    current[TARVOSA_FREE_RANGE_LENGTH] += rangeLength(range);
  } else {
    heap->sweepRange = range;
  }
  noteRange(heap, heap->sweepRange);
  return after;
}

// Blocks of the immortal and scoped pool: its areas and the run's first block.
static int32_t poolBlocks(const TarvosaHeap* heap) {
  int32_t areas = heap->immortalBlocks + heap->scopedBlocks;
  return areas > 0 ? areas + 1 : 0;
}

int32_t tarvosaGC_usedBlocks(const TarvosaHeap* heap) {
  int32_t reserved = heap->reserveHeld > 0 ? heap->reserveHeld : 0;
  return heap->totalBlocks - heap->freeBlocks - reserved - poolBlocks(heap);
}

// The sweep is over: the non-incremental modes stop, the others start the next cycle. What is
// left allocated now is at most what the marking found reachable plus the cycle's allocations.
static int32_t endSweep(TarvosaThreadContext* ct, int32_t budget) {
  TarvosaHeap* heap = ct->heap;
  heap->sweepRange = NULL;
  int32_t used = tarvosaGC_usedBlocks(heap);
  if (used > heap->maxUsedBlocks) heap->maxUsedBlocks = used;
  heap->usedAfterCycle = used;
  heap->cyclesCompleted++;
  tarvosaGC_reportCycle(ct);
  tarvosaGC_stressCheck(ct, TARVOSA_VERIFY_AFTER_SWEEP);
  if (heap->gcMode < 0) {
    heap->phase = GC_PHASE_STOPPED;
    heap->phaseStep = tarvosaGC_noWorkStep;
    return NO_BUDGET;
  }
  tarvosaGC_flip(ct);
  tarvosaGC_wakeReserveThread(ct);
  return budget;
}

struct SweepPlace {
  TarvosaChunk* chunk;
  TarvosaWord* pos;
};

// Black blocks and black groups from block k of group on, each a step of one unit as long as
// the steps would go on (tarvosaGC_sweepStep's test): the units spent. Block k is black.
static int32_t sweepBlack(const TarvosaThreadContext* ct, uint32_t black, SweepPlace* at,
                          TarvosaBlockGroup* group, uint32_t k, int32_t budget) {
  int32_t units = 0;
  uint32_t state = group->stateBits;
  for (;;) {
    uint32_t step = 1;
    if (k == 0 && (state & GROUP_COLOURS) == black * EACH_NIBBLE) step = TARVOSA_GROUP_BLOCKS;
    else if (((state >> (4 * k)) & TARVOSA_COLOUR_MASK) != black) return units;
    at->pos += TARVOSA_BLOCK_WORDS * step;
    units++;
    if (budget - units <= 0 || ct->state != TARVOSA_STATE_RUNNING) return units;
    k += step;
    if (k == TARVOSA_GROUP_BLOCKS) {
      group++;
      k = 0;
      state = group->stateBits;
    }
  }
}

// One step at pos, or a run of black ones: the units spent and the next position (NULL when the
// chunk ends).
static int32_t sweepAt(const TarvosaThreadContext* ct, TarvosaHeap* heap, SweepPlace* at,
                       int32_t budget) {
  TarvosaChunk* chunk = at->chunk;
  uint32_t index = static_cast<uint32_t>(at->pos - chunk->blockBase) / TARVOSA_BLOCK_WORDS;
  TarvosaBlockGroup* group = chunk->groupBase + index / TARVOSA_GROUP_BLOCKS;
  TarvosaBlockPlace place = {group, index % TARVOSA_GROUP_BLOCKS};
  uint32_t nibble = tarvosaGC_nibble(place);
  uint32_t code = nibble & TARVOSA_COLOUR_MASK;
  int wholeGroup = place.k == 0 && (group->stateBits & GROUP_COLOURS) == code * EACH_NIBBLE;
  uint32_t step = wholeGroup ? TARVOSA_GROUP_BLOCKS : 1;
  if (code == heap->blackCode) return sweepBlack(ct, code, at, group, place.k, budget);
  if (code == heap->whiteCode) {
    if (wholeGroup) group->stateBits = 0;
    else tarvosaGC_setNibble(place, 0);
    freeBlocks(heap, at->pos, step);
    at->pos += TARVOSA_BLOCK_WORDS * step;
    return 1;
  }
  switch (nibble) {
    case 0:
      at->pos = meetRange(heap, at->pos);
      return 0;
    case TARVOSA_NIBBLE_START:  // a run being formatted: skipped whole
      at->pos += TARVOSA_BLOCK_WORDS * at->pos[TARVOSA_FREE_RANGE_LENGTH];
      return 1;
    case TARVOSA_NIBBLE_CONTINUES:
      at->pos += TARVOSA_BLOCK_WORDS;
      return 1;
    case TARVOSA_NIBBLE_END_MARKER:  // the chunk's end, or that of a growth step inside it
      at->pos = index + 1 < chunk->blocksInUse ? at->pos + TARVOSA_BLOCK_WORDS : NULL;
      return 1;
    default:
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "sweep met grey block %p (nibble %u)",
                         static_cast<void*>(at->pos), nibble);
  }
}

int32_t tarvosaGC_sweepStep(TarvosaThreadContext* ct, int32_t budget) {
  TarvosaHeap* heap = ct->heap;
  SweepPlace at = {tarvosaGC_chunkOf(heap, heap->sweepPos), heap->sweepPos};
  for (;;) {
    budget -= sweepAt(ct, heap, &at, budget);
    if (at.pos == NULL) {
      at.chunk = at.chunk->next;
      if (at.chunk == NULL) return endSweep(ct, budget);
      at.pos = at.chunk->blockBase;
    }
    if (budget <= 0 || ct->state != TARVOSA_STATE_RUNNING) {
      heap->sweepPos = at.pos;
      return budget;
    }
  }
}
