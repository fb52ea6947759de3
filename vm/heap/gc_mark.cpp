// Incremental marking: pops grey blocks, colours the reference-free blocks of contiguous runs in
// place, scans the others and shades what they point to, skipping the targets it has shaded
// recently. One unit of work per block.
#include <emmintrin.h>

#include "gc_internal.h"

static TarvosaWord* const GREY_END = reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END);

// Finds the GC data of blocks for one mark step. A heap of one chunk, whose blocks start on a
// group's bytes, takes it from the address alone; otherwise a grey block's chunk is tried as the
// last grey block's first, then the page table.
struct MarkPlaces {
  const TarvosaHeap* heap;
  uintptr_t base;  // blocks of the chunk last looked up: [base, base + span)
  uintptr_t span;
  TarvosaBlockGroup* groups;
  uintptr_t groupOrigin;  // one chunk: where the group record of a block at address 0 would lie
};

static inline void useChunk(MarkPlaces* places, const TarvosaChunk* chunk) {
  places->base = reinterpret_cast<uintptr_t>(chunk->blockBase.get());
  places->span = uintptr_t{chunk->capacityBlocks} * TARVOSA_BLOCK_BYTES;
  places->groups = chunk->groupBase;
  places->groupOrigin = reinterpret_cast<uintptr_t>(places->groups) -
                        places->base / TARVOSA_GROUP_BYTES * sizeof(TarvosaBlockGroup);
}

static inline TarvosaBlockPlace placeOf(MarkPlaces* places, const TarvosaWord* block, int single) {
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  if (single) {
    uintptr_t group = address / TARVOSA_GROUP_BYTES * sizeof(TarvosaBlockGroup);
    return TarvosaBlockPlace{
        reinterpret_cast<TarvosaBlockGroup*>(places->groupOrigin + group),
        static_cast<uint32_t>(address / TARVOSA_BLOCK_BYTES) % TARVOSA_GROUP_BLOCKS};
  }
  if (address - places->base >= places->span) {
    useChunk(places, tarvosaGC_chunkOf(places->heap, block));
  }
  uint32_t index = static_cast<uint32_t>((address - places->base) / TARVOSA_BLOCK_BYTES);
  return TarvosaBlockPlace{places->groups + index / TARVOSA_GROUP_BLOCKS,
                           index % TARVOSA_GROUP_BLOCKS};
}

// A shade's target goes by the page table straight away: references cross chunks too much at
// random for the test on the last chunk to be predicted, and the lookup's latency is hidden by
// the ring.
static inline TarvosaBlockPlace targetPlaceOf(MarkPlaces* places, const TarvosaWord* block,
                                              int single) {
  return single ? placeOf(places, block, single) : tarvosaGC_blockPlace(places->heap, block);
}

static inline uint32_t nibbleIn(uint32_t state, uint32_t k) { return (state >> (4 * k)) & 15; }
// Only the colour bits change; object start and continues stay as they are.
static inline uint32_t withColour(uint32_t state, uint32_t k, uint32_t code) {
  return state ^ (((state >> (4 * k)) ^ code) & TARVOSA_COLOUR_MASK) << (4 * k);
}

// Takes s off the grey list and makes it black: the black code is set outright, so a live block
// never comes out white whatever its code was.
static inline void popGrey(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at, int isStart,
                           uint32_t* state) {
  if (isStart) {
    heap->greyList = tarvosaGC_toBlock(s[TARVOSAGC_HEAD_COLOR]);
    s[TARVOSAGC_HEAD_COLOR] = heap->black;
  } else {
    heap->greyList = at.group->greyLink;
    at.group->greyLink = NULL;
  }
  *state = withColour(*state, at.k, heap->blackCode);
}

// Follows the contiguous run that goes on from s: white blocks without references turn black in
// place; the block where it goes on with references (or into the next group) turns grey. Answers
// the units of work spent on the blocks coloured in place. The group's state word is kept in state
// and stored by the caller; a next group whose first block turned grey here and that is on no
// list is left in *pending for the caller to mark or link.
static inline int32_t walkRun(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at,
                              uint32_t* state, TarvosaBlockGroup** pending) {
  TarvosaBlockGroup* g = at.group;
  uint32_t bits = *state;
  uint32_t j = at.k;
  int32_t units = 0;
  if (j < TARVOSA_GROUP_BLOCKS - 1) {
    // The usual run through the rest of the group (a primitive array): every block after s
    // continues from the one before, has no references and is white; all turn black at once,
    // at one unit each as block by block.
    uint32_t after = ~0u << (4 * (j + 1));  // the nibbles of the blocks after s
    uint32_t from = ~0u << (4 * j);
    uint64_t refBytes;
    __builtin_memcpy(&refBytes, g->refBytes, sizeof refBytes);
    uint32_t continues = TARVOSA_NIBBLE_CONTINUES * 0x01111111u;  // blocks 0-6 continue
    uint32_t colours = (TARVOSA_COLOUR_MASK * 0x11111111u) & after;
    if ((bits & continues & from) == (continues & from) && (refBytes >> (8 * (j + 1))) == 0 &&
        ((bits ^ (heap->whiteCode * 0x11111111u)) & colours) == 0) {
      bits = (bits & ~colours) | ((heap->blackCode * 0x11111111u) & after);
      units = static_cast<int32_t>(TARVOSA_GROUP_BLOCKS - 1 - j);
      j = TARVOSA_GROUP_BLOCKS - 1;
    }
  }
  // Kept a loop: unrolled, it takes registers from the word loop.
#pragma GCC unroll 1
  for (; j < TARVOSA_GROUP_BLOCKS - 1; j++, units++) {
    if (!(nibbleIn(bits, j) & TARVOSA_NIBBLE_CONTINUES) || g->refBytes[j + 1] != 0 ||
        (nibbleIn(bits, j + 1) & TARVOSA_COLOUR_MASK) != heap->whiteCode) {
      break;
    }
    bits = withColour(bits, j + 1, heap->blackCode);
  }
  if (!(nibbleIn(bits, j) & TARVOSA_NIBBLE_CONTINUES)) {
    *state = bits;
    return units;
  }
  if (j < TARVOSA_GROUP_BLOCKS - 1) {
    *state = bits | (heap->blackCode << (4 * (j + 1)));
    return units;
  }
  *state = bits;
  TarvosaBlockGroup* next = g + 1;
  uint32_t nextState = next->stateBits;
  int wasWhite = (nextState & TARVOSA_COLOUR_MASK) == heap->whiteCode;
  next->stateBits = nextState | heap->blackCode;
  if (wasWhite && next->greyLink == NULL) {
    *pending = next;
    __builtin_prefetch(s + TARVOSA_BLOCK_WORDS * (TARVOSA_GROUP_BLOCKS - at.k), 1);
  }
  return units;
}

// A block and its GC data in one word: the block's address with its position in the group in
// the low bits (blocks are 32-byte aligned), the group's address above; all lie below 4 GB.
static_assert(TARVOSA_GROUP_BLOCKS <= TARVOSA_BLOCK_BYTES);
static inline uint64_t packPlace(const TarvosaWord* block, TarvosaBlockPlace at) {
  return uint64_t{tarvosaGC_toWord(at.group)} << 32 | (tarvosaGC_toWord(block) | at.k);
}
static inline TarvosaWord* packedBlock(uint64_t packed) {
  return tarvosaGC_toBlock(static_cast<TarvosaWord>(packed) & ~(TARVOSA_BLOCK_BYTES - 1));
}
static inline TarvosaBlockPlace packedPlace(uint64_t packed) {
  return TarvosaBlockPlace{
      tarvosaWord_toPointer<TarvosaBlockGroup>(static_cast<TarvosaWord>(packed >> 32)),
      static_cast<uint32_t>(packed) % TARVOSA_GROUP_BLOCKS};
}

// Block k of the group of s.
static inline TarvosaWord* blockInGroup(TarvosaWord* s, TarvosaBlockPlace at, uint32_t k) {
  return s + static_cast<int32_t>(TARVOSA_BLOCK_WORDS) *
                 (static_cast<int32_t>(k) - static_cast<int32_t>(at.k));
}

// Puts a group on the grey list, named by a grey block of it, which comes up within a few pops
// and is fetched now.
static inline void linkGroup(TarvosaHeap* heap, TarvosaBlockGroup* g, TarvosaWord* block) {
  g->greyLink = heap->greyList;
  heap->greyList = block;
  __builtin_prefetch(block, 1);
}

// Once s is coloured: the grey block the marker takes next without the grey list (packed; 0 when
// none), the lowest grey block of s's group, else the first block of the pending group, while
// the group is on no list. A pending group it does not take goes on the list.
static inline uint64_t nextInGroups(TarvosaHeap* heap, TarvosaWord* s, TarvosaBlockPlace at,
                                    uint32_t state, TarvosaBlockGroup* pending) {
  TarvosaWord* pendingBlock = blockInGroup(s, at, TARVOSA_GROUP_BLOCKS);
  if (tarvosaGC_greyNibbles(state) != 0 && at.group->greyLink == NULL) {
    if (pending != NULL) linkGroup(heap, pending, pendingBlock);
    uint32_t k = tarvosaGC_firstGreyBlock(state);
    return packPlace(blockInGroup(s, at, k), TarvosaBlockPlace{at.group, k});
  }
  return pending == NULL ? 0 : packPlace(pendingBlock, TarvosaBlockPlace{pending, 0});
}

// A shade waits in a small ring while its target's group and header word come into the cache:
// both are prefetched when it enters, and it is done when it leaves, its place found again from
// the address, which costs less than keeping it. The slots live in the heap record and a step
// leaves its last shades there for the next, whose prefetches the mutator's run between the
// steps covers. A queued shade stands for a grey target: the target is live and no block is
// freed before the sweep; a store shades what it stores, which makes the shade no more than
// late; the ring is emptied whenever the grey list runs empty, so marking ends with none pending.
struct ShadeRing {
  TarvosaShadeRing* slots;
  uint32_t entered;  // shades that entered since the ring was last empty
};

static inline void shadeQueued(TarvosaHeap* heap, MarkPlaces* places, TarvosaWord* block,
                               int single) {
  if (!single) {
    tarvosaGC_shadeAt(heap, block, targetPlaceOf(places, block, single));
    return;
  }
  // One chunk: the nibble's shift (4 * k) straight from the address.
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  uint32_t shift =
      static_cast<uint32_t>(address / (TARVOSA_BLOCK_BYTES / 4)) & (4 * (TARVOSA_GROUP_BLOCKS - 1));
  tarvosaGC_shadeIn(heap, block, placeOf(places, block, single).group, shift);
}

static inline void deferShade(TarvosaHeap* heap, MarkPlaces* places, ShadeRing* ring,
                              TarvosaWord* block, int single) {
  __builtin_prefetch(&targetPlaceOf(places, block, single).group->stateBits, 1);
  __builtin_prefetch(block, 1);
  uint32_t slot = ring->entered++ % TARVOSA_SHADE_RING_SIZE;
  if (ring->entered > TARVOSA_SHADE_RING_SIZE) {
    shadeQueued(heap, places, ring->slots->blocks[slot], single);
  }
  ring->slots->blocks[slot] = block;
}

// Does the pending shades, oldest first.
static inline void shadePending(TarvosaHeap* heap, MarkPlaces* places, ShadeRing* ring,
                                int single) {
  uint32_t entered = ring->entered;
  uint32_t first = entered > TARVOSA_SHADE_RING_SIZE ? entered - TARVOSA_SHADE_RING_SIZE : 0;
  for (uint32_t i = first; i < entered; i++) {
    shadeQueued(heap, places, ring->slots->blocks[i % TARVOSA_SHADE_RING_SIZE], single);
  }
  ring->entered = 0;
}

// Leaves the pending shades for the next step, their count kept below twice the ring's size
// with the same slots.
static inline void keepPending(ShadeRing* ring) {
  uint32_t entered = ring->entered;
  if (entered > TARVOSA_SHADE_RING_SIZE) {
    entered = TARVOSA_SHADE_RING_SIZE + entered % TARVOSA_SHADE_RING_SIZE;
  }
  ring->slots->entered = entered;
}

// Whether a grey block is left, once the pending shades are done when the list runs empty.
static inline int hasGrey(TarvosaHeap* heap, MarkPlaces* places, ShadeRing* ring, int single) {
  if (heap->greyList != GREY_END) return 1;
  shadePending(heap, places, ring, single);
  return heap->greyList != GREY_END;
}

// Bit i set where word i of block s is 0 or 1, bits 8-15 a copy: a few vector steps instead of a
// test per traced word, most of which hold null. A traced word that holds 1 is word 0 of an object
// of a memory area: such an object lies in an inner block of the pool, its word 0 is never a block
// address and is not followed even when the object's layout marks word 0. Saturating packs keep
// every word above 1 above 1 while they narrow the words to bytes.
static_assert(TARVOSA_BLOCK_WORDS == 8 && sizeof(TarvosaWord) == 4, "two 16-byte halves");
static_assert(TARVOSA_AREA_OBJECT_COLOR == 1);
static inline uint32_t untracedWords(const TarvosaWord* s) {
  const __m128i* halves = reinterpret_cast<const __m128i*>(s);  // blocks are 32-byte aligned
  __m128i shorts = _mm_packs_epi32(_mm_load_si128(halves), _mm_load_si128(halves + 1));
  __m128i bytes = _mm_subs_epu8(_mm_packs_epi16(shorts, shorts), _mm_set1_epi8(1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// The position of the lowest set bit of x (not 0) as an index: the instruction writes the whole
// register, so no widening follows and no clearing goes before it.
static inline uintptr_t lowestBit(uint32_t x) {
  uintptr_t i;
  __asm__("tzcnt %1, %k0" : "=r"(i) : "rm"(x) : "cc");
  return i;
}

// A target's slot in the filter of shaded targets: the low bits of its block number. The targets
// of nearby blocks lie near each other more often than not, and so do their slots, which keeps
// the filter's lines in use in the cache.
static_assert((TARVOSA_SHADED_FILTER_SIZE & (TARVOSA_SHADED_FILTER_SIZE - 1)) == 0);
static inline TarvosaWord* shadedSlot(TarvosaHeap* heap, TarvosaWord word) {
  return &heap->shadeRing.shaded[word / TARVOSA_BLOCK_BYTES % TARVOSA_SHADED_FILTER_SIZE];
}

// The bit of a block's traced words that stands for a Reference: its discovery decides whether
// the referent is traced.
static constexpr uint32_t TRACE_DISCOVER = 1u << TARVOSA_BLOCK_WORDS;

// The words of s to trace, taken when s is coloured. Word 0 of an object start is never a
// pointer; its bit marks a Reference.
static inline uint32_t tracedWords(TarvosaBlockPlace at, int isStart) {
  uint32_t refs = tarvosaGC_refByte(at);
  if (isStart && (refs & TARVOSA_REFS_REFERENCE)) refs ^= TARVOSA_REFS_REFERENCE | TRACE_DISCOVER;
  return refs;
}

// Shades every traced word of s.
static inline void scanBlock(TarvosaThreadContext* ct, TarvosaHeap* heap, MarkPlaces* places,
                             ShadeRing* ring, TarvosaWord* s, uint32_t refs, int single) {
  if (refs & TRACE_DISCOVER) refs = tarvosaGC_discoverReference(ct, s, refs & ~TRACE_DISCOVER);
  if (refs == 0) return;  // nothing traced: the words are not loaded
  for (refs &= ~untracedWords(s); refs != 0; refs &= refs - 1) {
    TarvosaWord word = s[lowestBit(refs)];
    // A target in the filter was shaded or queued before in this cycle: it is grey or black, or
    // will be before marking ends, and the shade would change nothing.
    TarvosaWord* seen = shadedSlot(heap, word);
    if (*seen == word) continue;
    *seen = word;
    deferShade(heap, places, ring, tarvosaGC_toBlock(word), single);
  }
}

static inline int32_t markStep(TarvosaThreadContext* ct, int32_t budget, int single) {
  TarvosaHeap* heap = ct->heap;
  MarkPlaces places = {heap, 0, 0, NULL, 0};
  useChunk(&places, heap->chunks[0]);
  TARVOSA_ASSERT(!single || places.base % TARVOSA_GROUP_BYTES == 0);
  ShadeRing ring = {&heap->shadeRing, heap->shadeRing.entered};
  if (heap->shadeRing.shadedCycle != heap->cycleCount) {  // all are white again
    __builtin_memset(heap->shadeRing.shaded, 0, sizeof heap->shadeRing.shaded);
    heap->shadeRing.shadedCycle = heap->cycleCount;
  }
  while (hasGrey(heap, &places, &ring, single)) {
    TarvosaWord* s = heap->greyList;
    TarvosaBlockPlace at = placeOf(&places, s, single);
    uint32_t state = at.group->stateBits;
    // s's nibble in the low bits: its colour changes below, its start and continues bits stay.
    uint32_t nibble = state >> (4 * at.k);
    int isStart = (nibble & TARVOSA_NIBBLE_START) != 0;
    popGrey(heap, s, at, isStart, &state);
    uint32_t traced = tracedWords(at, isStart);
    __builtin_prefetch(heap->greyList, 1);  // GREY_END when none is left: a prefetch never faults
    // The grey blocks of a group, and a run going on into the next group, are marked one after
    // the other without the grey list, each a unit as from the list. A block taken next stays
    // grey while s is scanned: a shade of it changes nothing, one of another block of its group
    // links the group, and that block comes up from the list.
    for (;;) {
      TarvosaBlockGroup* pending = NULL;
      // Most objects are one block.
      if (nibble & TARVOSA_NIBBLE_CONTINUES) budget -= walkRun(heap, s, at, &state, &pending);
      at.group->stateBits = state;
      uint64_t next = nextInGroups(heap, s, at, state, pending);
      scanBlock(ct, heap, &places, &ring, s, traced, single);
      budget--;
      int end = budget <= 0 || ct->state != TARVOSA_STATE_RUNNING;
      if (next == 0 && !end) break;
      s = packedBlock(next);
      at = packedPlace(next);
      if (end) {
        if (next != 0 && at.group->greyLink == NULL) linkGroup(heap, at.group, s);
        keepPending(&ring);
        return budget;
      }
      state = at.group->stateBits;
      nibble = state >> (4 * at.k);
      TARVOSA_ASSERT(!(nibble & TARVOSA_NIBBLE_START));
      state = withColour(state, at.k, heap->blackCode);
      traced = tracedWords(at, 0);
    }
  }
  heap->shadeRing.entered = 0;
  heap->phaseStep = tarvosaGC_processReferences;
  return budget;
}

int32_t tarvosaGC_markStepSingleChunk(TarvosaThreadContext* ct, int32_t budget) {
  return markStep(ct, budget, 1);
}
int32_t tarvosaGC_markStepGeneral(TarvosaThreadContext* ct, int32_t budget) {
  return markStep(ct, budget, 0);
}
