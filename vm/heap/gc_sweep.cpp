// The sweep: walks every chunk in order, frees white blocks into address-ordered free ranges,
// merges them with the ranges it meets, and ends the cycle with a flip. One unit per block,
// one per group whose eight blocks share one colour, nothing for existing free ranges.
#include <string.h>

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

// Within a step only the sweep changes the free ranges, and it notes every change: so noting a
// range whose length stays within a bound found at the last noting does nothing.
struct SweepPlace {
  TarvosaChunk* chunk;
  TarvosaWord* pos;
  TarvosaWord* noted;  // the range noted last, and the length up to which noting it does nothing
  uint32_t noteLimit;
  uint32_t spareFloor;  // at most the largest's and every spare's length; 0 with an empty slot
};

// tarvosaGC_noteFreeRange of the current range, then the bounds: the shortest of the largest and
// the spares; no end for the largest itself, the largest's length for a spare, else that floor.
static void noteRange(TarvosaHeap* heap, SweepPlace* at) {
  TarvosaWord* range = heap->sweepRange;
  tarvosaGC_noteFreeRange(heap, range);
  const TarvosaWord* largest = heap->largestFree;
  uint32_t largestLength = rangeLength(largest);
  uint32_t floor = largestLength;
  int spare = 0;
  for (const TarvosaWord* other : heap->spareFree) {
    spare |= other == range;
    uint32_t length = other == NULL ? 0 : rangeLength(other);
    if (length < floor) floor = length;
  }
  at->noted = range;
  at->noteLimit = range == largest ? UINT32_MAX : spare ? largestLength : floor;
  at->spareFloor = floor;
}

#if defined(TARVOSA_ASSERTIONS)
// A noting left out: noting the range changes neither the largest nor a spare.
static int noteChangesNothing(TarvosaHeap* heap, TarvosaWord* range) {
  TarvosaWord* largest = heap->largestFree;
  TarvosaWord* spares[TARVOSA_SPARE_RANGES];
  memcpy(spares, heap->spareFree, sizeof spares);
  tarvosaGC_noteFreeRange(heap, range);
  return heap->largestFree == largest && memcmp(spares, heap->spareFree, sizeof spares) == 0;
}
#endif

static void freeBlocks(TarvosaHeap* heap, SweepPlace* at, uint32_t blocks) {
  TarvosaWord* block = at->pos;
  heap->freeBlocks += static_cast<int32_t>(blocks);
  tarvosaGC_dropBulkThreshold(heap);
  TarvosaWord* range = heap->sweepRange;
  if (range != NULL && rangeEnd(range) == block) {
    uint32_t length = rangeLength(range) + blocks;
    range[TARVOSA_FREE_RANGE_LENGTH] = length;
    if (range == at->noted && length <= at->noteLimit) {
      TARVOSA_ASSERT(noteChangesNothing(heap, range));
      return;
    }
  } else {
    insertRange(heap, block, blocks);
    if (blocks <= at->spareFloor) {  // a new range is neither the largest nor a spare
      TARVOSA_ASSERT(noteChangesNothing(heap, block));
      at->noted = block;
      at->noteLimit = at->spareFloor;
      return;
    }
  }
  noteRange(heap, at);
}

// An existing range: merged into the current one when it follows it, else the current one.
// Answers the block after it. A position inside the current range (which heap growth extended
// past the sweep) moves to its end.
static TarvosaWord* meetRange(TarvosaHeap* heap, SweepPlace* at) {
  TarvosaWord* range = at->pos;
  TarvosaWord* current = heap->sweepRange;
  if (current != NULL && range > current && range < rangeEnd(current)) return rangeEnd(current);
  TarvosaWord* after = rangeEnd(range);
  if (current != NULL && rangeEnd(current) == range) {
    tarvosaGC_unlinkRange(heap, range);
    current[TARVOSA_FREE_RANGE_LENGTH] += rangeLength(range);
  } else {
    heap->sweepRange = range;
  }
  noteRange(heap, at);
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

// Black blocks and black groups from block k of group on, each a step of one unit as long as
// the steps would go on (tarvosaGC_sweepStep's test): the units spent. Block k is black.
static int32_t sweepBlack(const TarvosaThreadContext* ct, uint32_t black, SweepPlace* at,
                          TarvosaBlockGroup* group, uint32_t k, int32_t budget) {
  int32_t units = 0;
  for (;; group++, k = 0) {
    uint32_t state = group->stateBits;
    if (k == 0 && (state & GROUP_COLOURS) == black * EACH_NIBBLE) {
      // A unit per black group up to the last the budget pays for (at least this one); the
      // position and the units follow from the groups passed.
      TarvosaBlockGroup* end = group + 1;  // past the black groups taken
      uint32_t payable = budget - units > 1 ? static_cast<uint32_t>(budget - units) : 1;
      uintptr_t paid = reinterpret_cast<uintptr_t>(group) + sizeof(TarvosaBlockGroup) * payable;
      int stop = 0;
      for (;; end++) {
        if (reinterpret_cast<uintptr_t>(end) == paid || ct->state != TARVOSA_STATE_RUNNING) {
          stop = 1;
          break;
        }
        if ((end->stateBits & GROUP_COLOURS) != black * EACH_NIBBLE) break;
      }
      int32_t groups = static_cast<int32_t>(end - group);
      at->pos += TARVOSA_BLOCK_WORDS * TARVOSA_GROUP_BLOCKS * groups;
      units += groups;
      group = end - 1;
      if (stop) return units;
      continue;
    }
    // The black blocks from k on in this group: a unit each, the position from the units spent.
    uint32_t others = ((state ^ black * EACH_NIBBLE) & GROUP_COLOURS) >> (4 * k);
    uint32_t run = others == 0 ? TARVOSA_GROUP_BLOCKS - k : __builtin_ctz(others) / 4;
    int32_t from = units, limit = units + static_cast<int32_t>(run);
    int stop = 0;
    while (units < limit) {
      if (++units >= budget || ct->state != TARVOSA_STATE_RUNNING) {
        stop = 1;
        break;
      }
    }
    at->pos += TARVOSA_BLOCK_WORDS * static_cast<uint32_t>(units - from);
    if (stop || k + run < TARVOSA_GROUP_BLOCKS) return units;
  }
}

// White blocks and white groups from block k of group on, each freed in a step of one unit as
// long as the steps would go on: the units spent. Block k is white.
static int32_t sweepWhite(const TarvosaThreadContext* ct, TarvosaHeap* heap, SweepPlace* at,
                          TarvosaBlockGroup* group, uint32_t k, int32_t budget) {
  uint32_t white = heap->whiteCode;
  int32_t units = 0;
  for (;; group++, k = 0) {
    for (; k < TARVOSA_GROUP_BLOCKS; k++) {
      uint32_t state = group->stateBits;
      uint32_t step = 1;
      if (k == 0 && (state & GROUP_COLOURS) == white * EACH_NIBBLE) {
        step = TARVOSA_GROUP_BLOCKS;
        group->stateBits = 0;
      } else if (((state >> (4 * k)) & TARVOSA_COLOUR_MASK) == white) {
        group->stateBits = state & ~(15u << (4 * k));
      } else {
        return units;
      }
      freeBlocks(heap, at, step);
      at->pos += TARVOSA_BLOCK_WORDS * step;
      if (++units >= budget || ct->state != TARVOSA_STATE_RUNNING) return units;
      if (step == TARVOSA_GROUP_BLOCKS) break;
    }
  }
}

// One step at pos, or a run of black or white ones: the units spent and the next position (NULL
// when the chunk ends).
static int32_t sweepAt(const TarvosaThreadContext* ct, TarvosaHeap* heap, SweepPlace* at,
                       int32_t budget) {
  TarvosaChunk* chunk = at->chunk;
  uint32_t index = static_cast<uint32_t>(at->pos - chunk->blockBase) / TARVOSA_BLOCK_WORDS;
  TarvosaBlockGroup* group = chunk->groupBase + index / TARVOSA_GROUP_BLOCKS;
  TarvosaBlockPlace place = {group, index % TARVOSA_GROUP_BLOCKS};
  uint32_t nibble = tarvosaGC_nibble(place);
  uint32_t code = nibble & TARVOSA_COLOUR_MASK;
  if (code == heap->blackCode) return sweepBlack(ct, code, at, group, place.k, budget);
  if (code == heap->whiteCode) return sweepWhite(ct, heap, at, group, place.k, budget);
  switch (nibble) {
    case 0:
      at->pos = meetRange(heap, at);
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
  SweepPlace at = {tarvosaGC_chunkOf(heap, heap->sweepPos), heap->sweepPos, NULL, 0, 0};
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
