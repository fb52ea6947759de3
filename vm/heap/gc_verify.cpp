// Heap verification: walks every block of every chunk, the free list, the root list and the
// grey list, and reports the first broken structure. The stress build runs it after every
// mark and every sweep and stops the VM on the first inconsistency.
#include <stdarg.h>
#include <stdio.h>

#include "tarvosa/object.h"

// Only the CPU holder verifies, so one report buffer serves every call.
static constexpr size_t REPORT_BYTES = 240;
static char report[REPORT_BYTES];
static TarvosaWord* const GREY_END = reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END);

__attribute__((format(printf, 1, 2))) static const char* failed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(report, sizeof report, format, args);
  va_end(args);
  return report;
}

// What a walk expects of the heap besides its plain structure.
struct Walk {
  TarvosaHeap* heap;
  int strict;   // no payment pending: the free list holds exactly the free and reserved blocks
  int settled;  // marking is complete: nothing is grey
  int marked;   // marking just ended: black blocks point only to black blocks
  int swept;    // the sweep just ended: nothing is white
  int64_t freeBlocks;  // nibble-0 blocks seen
};

static uint32_t colourOf(TarvosaBlockPlace at) {
  return tarvosaGC_nibble(at) & TARVOSA_COLOUR_MASK;
}
static const void* addressOf(TarvosaWord word) { return tarvosaGC_toBlock(word); }

// The colour of the block at address: its code, or for an object start its GC word.
static int isBlack(const TarvosaHeap* heap, const TarvosaWord* block, TarvosaBlockPlace at) {
  if (colourOf(at) != heap->blackCode) return 0;
  return !(tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START) ||
         block[TARVOSAGC_HEAD_COLOR] == heap->black;
}

// ---- Blocks -------------------------------------------------------------------------------

// The GC word of an object start agrees with its colour code; grey objects hold a list link.
static const char* checkHeader(const Walk* w, const TarvosaWord* block, uint32_t code) {
  const TarvosaHeap* heap = w->heap;
  TarvosaWord word = block[TARVOSAGC_HEAD_COLOR];
  if (code == heap->blackCode) {
    return word == heap->black ? NULL
                               : failed("black object %p has GC word %08x",
                                        addressOf(tarvosaGC_toWord(block)), word);
  }
  if (word == heap->black)
    return failed("white object %p has the black GC word", addressOf(tarvosaGC_toWord(block)));
  if (word == heap->white) return NULL;
  if (w->settled || heap->phase != GC_PHASE_MARK) {
    return failed("object %p is grey (GC word %08x) outside marking",
                  addressOf(tarvosaGC_toWord(block)), word);
  }
  if (word != TARVOSA_GREY_END && tarvosaGC_checkPointer(heap, addressOf(word)) != NULL) {
    return failed("grey object %p links to %08x", addressOf(tarvosaGC_toWord(block)), word);
  }
  return NULL;
}

// Every traced word points into an allocated block; after marking, black points only to black.
static const char* checkRefs(const Walk* w, const TarvosaWord* block, TarvosaBlockPlace at,
                             int isStart) {
  const TarvosaHeap* heap = w->heap;
  uint32_t refs = tarvosaGC_refByte(at);
  if (isStart || block[TARVOSAGC_HEAD_COLOR] == TARVOSA_AREA_OBJECT_COLOR)
    refs &= ~uint32_t{TARVOSA_REFS_REFERENCE};
  int black = isBlack(heap, block, at);
  for (; refs != 0; refs &= refs - 1) {
    int word = __builtin_ctz(refs);
    TarvosaWord value = block[word];
    if (value == 0) continue;
    const TarvosaWord* target = tarvosaGC_toBlock(value);
    const char* why = tarvosaGC_checkPointer(heap, target);
    if (why != NULL)
      return failed("word %d of block %p points to %08x: %s", word,
                    addressOf(tarvosaGC_toWord(block)), value, why);
    TarvosaBlockPlace to = tarvosaGC_blockPlace(heap, target);
    if (tarvosaGC_nibble(to) == 0 || tarvosaGC_nibble(to) == TARVOSA_NIBBLE_END_MARKER) {
      return failed("word %d of block %p points to free block %08x", word,
                    addressOf(tarvosaGC_toWord(block)), value);
    }
    if (w->marked && black && !isBlack(heap, target, to)) {
      return failed("black block %p word %d points to unmarked block %08x",
                    addressOf(tarvosaGC_toWord(block)), word, value);
    }
  }
  return NULL;
}

static const char* checkColour(Walk* w, const TarvosaWord* block, TarvosaBlockPlace at,
                               uint32_t code) {
  const TarvosaHeap* heap = w->heap;
  if (code == TARVOSA_COLOUR_GREY) {
    if (w->settled)
      return failed("block %p is grey after marking", addressOf(tarvosaGC_toWord(block)));
    if (tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START)
      return failed("object start %p has the grey code", addressOf(tarvosaGC_toWord(block)));
    if (at.group->greyLink == NULL)
      return failed("grey block %p in a group off the grey list",
                    addressOf(tarvosaGC_toWord(block)));
  }
  if (w->swept && code == heap->whiteCode)
    return failed("white block %p survived the sweep", addressOf(tarvosaGC_toWord(block)));
  return NULL;
}

// One block; *skip is set to the blocks after it that belong to a run still being formatted.
static const char* checkBlock(Walk* w, const TarvosaChunk* chunk, uint32_t i, uint32_t* skip) {
  const TarvosaHeap* heap = w->heap;
  const TarvosaWord* block = chunk->blockBase + TARVOSA_BLOCK_WORDS * i;
  TarvosaBlockPlace at = {chunk->groupBase + i / TARVOSA_GROUP_BLOCKS, i % TARVOSA_GROUP_BLOCKS};
  uint32_t nibble = tarvosaGC_nibble(at), code = nibble & TARVOSA_COLOUR_MASK;
  if (at.k == 0 && w->settled && at.group->greyLink != NULL)
    return failed("group of %p is linked after marking", addressOf(tarvosaGC_toWord(block)));
  // Each growth step inside the chunk ends in an end marker too.
  if (i + 1 == chunk->blocksInUse && nibble != TARVOSA_NIBBLE_END_MARKER) {
    return failed("chunk %u block %u has nibble %u, the end marker is block %u", chunk->index, i,
                  nibble, chunk->blocksInUse - 1);
  }
  if (nibble == 0) w->freeBlocks++;
  if (code == 0) {
    if (nibble == TARVOSA_NIBBLE_START) *skip = block[TARVOSA_FREE_RANGE_LENGTH] - 1;
    return NULL;
  }
  const char* message = checkColour(w, block, at, code);
  int isStart = (nibble & TARVOSA_NIBBLE_START) != 0;
  if (message == NULL && isStart) message = checkHeader(w, block, code);
  if (message != NULL) return message;
  if (nibble & TARVOSA_NIBBLE_CONTINUES) {
    TarvosaBlockPlace next = {chunk->groupBase + (i + 1) / TARVOSA_GROUP_BLOCKS,
                              (i + 1) % TARVOSA_GROUP_BLOCKS};
    uint32_t after = tarvosaGC_nibble(next);
    if (i + 2 >= chunk->blocksInUse || (after & TARVOSA_NIBBLE_START) || after == 0) {
      return failed("run at block %p continues into nibble %u", addressOf(tarvosaGC_toWord(block)),
                    after);
    }
  }
  // Garbage the sweep has not reached yet may point to garbage it has freed.
  if (heap->phase == GC_PHASE_SWEEP && code == heap->whiteCode) return NULL;
  return checkRefs(w, block, at, isStart);
}

static const char* checkChunks(Walk* w) {
  const TarvosaHeap* heap = w->heap;
  int64_t total = 0;
  for (int32_t c = 0; c < heap->chunkCount; c++) {
    const TarvosaChunk* chunk = heap->chunks[c];
    if (chunk->index != static_cast<uint32_t>(c))
      return failed("chunk %d has index %u", c, chunk->index);
    total += chunk->blocksInUse;
    for (uint32_t i = 0; i < chunk->blocksInUse; i++) {
      uint32_t skip = 0;
      const char* message = checkBlock(w, chunk, i, &skip);
      if (message != NULL) return message;
      i += skip;
    }
  }
  if (total != heap->totalBlocks)
    return failed("chunks hold %lld blocks, totalBlocks is %d", static_cast<long long>(total),
                  heap->totalBlocks);
  return NULL;
}

// ---- Lists --------------------------------------------------------------------------------

static const char* checkRange(const TarvosaHeap* heap, TarvosaWord* range, const TarvosaWord* prev,
                              const TarvosaWord* prevEnd, uint32_t prevChunk) {
  const char* why = tarvosaGC_checkPointer(heap, range);
  if (why != NULL) return failed("free range %p: %s", static_cast<void*>(range), why);
  if (tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_PREV]) != prev)
    return failed("free range %p: wrong back link", static_cast<void*>(range));
  const TarvosaChunk* chunk = tarvosaGC_chunkOf(heap, range);
  uint32_t first = static_cast<uint32_t>(range - chunk->blockBase) / TARVOSA_BLOCK_WORDS;
  uint32_t length = range[TARVOSA_FREE_RANGE_LENGTH];
  if (length == 0 || uint64_t{first} + length >= chunk->blocksInUse)
    return failed("free range %p: length %u", static_cast<void*>(range), length);
  if (chunk->index < prevChunk || (chunk->index == prevChunk && range < prevEnd)) {
    return failed("free range %p is out of address order", static_cast<void*>(range));
  }
  for (uint32_t i = first; i < first + length; i++) {
    if (tarvosaGC_nibble({chunk->groupBase + i / TARVOSA_GROUP_BLOCKS, i % TARVOSA_GROUP_BLOCKS}) !=
        0) {
      return failed("free range %p: block %u is in use", static_cast<void*>(range), i - first);
    }
  }
  return NULL;
}

static const char* checkFreeList(const Walk* w) {
  const TarvosaHeap* heap = w->heap;
  TarvosaWord* prev = NULL;
  const TarvosaWord* prevEnd = NULL;
  uint32_t prevChunk = 0;
  int64_t total = 0;
  int sawLargest = heap->largestFree == NULL, sawSweepRange = heap->sweepRange == NULL;
  int sawSpares = 0;  // a bit per slot that is empty or holds a range of the list
  for (int32_t i = 0; i < TARVOSA_SPARE_RANGES; i++) sawSpares |= (heap->spareFree[i] == NULL) << i;
  for (TarvosaWord* r = heap->freeHead; r != NULL;
       r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT])) {
    const char* message = checkRange(heap, r, prev, prevEnd, prevChunk);
    if (message != NULL) return message;
    total += r[TARVOSA_FREE_RANGE_LENGTH];
    sawLargest |= r == heap->largestFree;
    sawSweepRange |= r == heap->sweepRange;
    for (int32_t i = 0; i < TARVOSA_SPARE_RANGES; i++) sawSpares |= (r == heap->spareFree[i]) << i;
    prev = r;
    prevEnd = r + TARVOSA_BLOCK_WORDS * r[TARVOSA_FREE_RANGE_LENGTH];
    prevChunk = tarvosaGC_chunkIndexOf(heap, r);
  }
  if (heap->freeTail != prev) return failed("freeTail is not the last free range");
  if (!sawLargest || !sawSweepRange)
    return failed("largestFree or sweepRange is not on the free list");
  if (sawSpares != (1 << TARVOSA_SPARE_RANGES) - 1)
    return failed("a spare range is not on the free list");
  if (total != w->freeBlocks)
    return failed("free list holds %lld blocks, %lld blocks are free",
                  static_cast<long long>(total), static_cast<long long>(w->freeBlocks));
  int64_t owed = int64_t{heap->freeBlocks} + (heap->reserveHeld > 0 ? heap->reserveHeld : 0);
  if (heap->freeBlocks < 0 || total < owed || (w->strict && total != owed)) {
    return failed("free list holds %lld blocks for freeBlocks %d and reserve %d",
                  static_cast<long long>(total), heap->freeBlocks, heap->reserveHeld);
  }
  return NULL;
}

static const char* checkRootList(const TarvosaHeap* heap) {
  TarvosaObject head = heap->rootList;
  TarvosaObject node = head;
  for (int64_t steps = 0; steps <= heap->totalBlocks; steps++) {
    TarvosaObject next = tarvosaGC_toBlock(node[1]);
    if (next == NULL || tarvosaGC_toBlock(next[2]) != node)
      return failed("root list broken after node %p", static_cast<void*>(node));
    if (next == head) return NULL;
    node = next;
  }
  return failed("root list does not come round");
}

// The grey list ends, and every entry is a grey object or a block of a linked group.
static const char* checkGreyList(const Walk* w) {
  const TarvosaHeap* heap = w->heap;
  if (w->settled && heap->greyList != GREY_END) return failed("grey list not empty after marking");
  TarvosaWord* entry = heap->greyList;
  for (int64_t steps = 0; steps <= heap->totalBlocks; steps++) {
    if (entry == GREY_END) return NULL;
    const char* why = tarvosaGC_checkPointer(heap, entry);
    if (why != NULL) return failed("grey list entry %p: %s", static_cast<void*>(entry), why);
    TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, entry);
    if (tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START) {
      entry = tarvosaGC_toBlock(entry[TARVOSAGC_HEAD_COLOR]);
    } else {
      if (at.group->greyLink == NULL)
        return failed("grey list entry %p in an unlinked group", static_cast<void*>(entry));
      entry = at.group->greyLink;
    }
  }
  return failed("grey list does not end");
}

static const char* walkHeap(Walk* w) {
  const char* message = checkGreyList(w);
  if (message == NULL) message = checkChunks(w);
  if (message == NULL) message = checkFreeList(w);
  if (message == NULL) message = checkRootList(w->heap);
  return message;
}

const char* tarvosaGC_verifyHeap(TarvosaThreadContext* ct) {
  Walk w = {ct->heap, 1, 0, 0, 0, 0};
  return walkHeap(&w);
}

// At the end of marking the roots are black; at the end of the sweep every block is black.
const char* tarvosaGC_verifyCollector(TarvosaThreadContext* ct, int32_t when) {
  TarvosaHeap* heap = ct->heap;
  Walk w = {heap, 0, 1, when == TARVOSA_VERIFY_AFTER_MARK, when == TARVOSA_VERIFY_AFTER_SWEEP, 0};
  const char* message = walkHeap(&w);
  if (message != NULL) return message;
  if (heap->refListIndex != -1)
    return failed("reference list %d still in process", heap->refListIndex);
  for (int32_t i = 0; i < TARVOSA_REF_LISTS; i++) {
    if (heap->refLists[i] != NULL) return failed("reference list %d not empty", i);
  }
  const TarvosaWord* head = heap->rootList;
  if (!isBlack(heap, head, tarvosaGC_blockPlace(heap, head)))
    return failed("root list head is not marked");
  return NULL;
}

void tarvosaGC_stressCheck(TarvosaThreadContext* ct, int32_t when) {
#if defined(TARVOSA_GC_STRESS)
  const char* message = tarvosaGC_verifyCollector(ct, when);
  if (message != NULL) {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "heap check after the %s of cycle %d: %s",
                       when == TARVOSA_VERIFY_AFTER_MARK ? "mark" : "sweep", ct->heap->cycleCount,
                       message);
  }
#else
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(when);
#endif
}
