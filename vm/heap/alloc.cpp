// Allocation: quota, payment and taking of blocks, the object-tree builder and arrays.
// Every path answers NULL when memory or quota runs out and gives back what it paid.
#include <string.h>

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/vm.h"

// A depth-d tree array holds at most 4 * 8^d data words: header words 4-7 are the top pointers.
static constexpr uint32_t ARRAY_TOP_POINTERS = 4;

// ---- Quota --------------------------------------------------------------------------------

// The immortal area is charged against areaQuota, everything else against heapQuota.
static int chargesAreaQuota(TarvosaThreadContext* ct) {
  TarvosaObject area = ct->allocationArea;
  return area != NULL && static_cast<int32_t>(tarvosaGC_getField(
                             area, TARVOSA_AREA_SCOPE_STACK_INDEX)) == TARVOSA_IMMORTAL_SCOPE_INDEX;
}

int tarvosaAlloc_chargeQuota(TarvosaThreadContext* ct, int32_t blocks) {
  int area = chargesAreaQuota(ct);
  int32_t* allocated = area ? &ct->areaAllocated : &ct->heapAllocated;
  int32_t quota = area ? ct->areaQuota : ct->heapQuota;
  if (quota != -1 && int64_t{*allocated} + blocks > quota) return 0;
  *allocated += blocks;
  return 1;
}

// Undoes a charge whose blocks were not had.
static void refundQuota(TarvosaThreadContext* ct, int32_t blocks) {
  if (chargesAreaQuota(ct)) ct->areaAllocated -= blocks;
  else ct->heapAllocated -= blocks;
}

// Quota first, then payment through the allocation step (areas are not paid for).
static int chargeAndPay(TarvosaThreadContext* ct, int32_t blocks) {
  if (blocks == 0) return 1;
  if (!tarvosaAlloc_chargeQuota(ct, blocks)) return 0;
  if (ct->allocationArea == NULL && !tarvosaGC_pay(ct, blocks)) {
    refundQuota(ct, blocks);
    return 0;
  }
  return 1;
}

static void giveBackCharged(TarvosaThreadContext* ct, int32_t blocks) {
  if (blocks == 0) return;
  refundQuota(ct, blocks);
  if (ct->allocationArea == NULL) tarvosaGC_giveBack(ct->heap, blocks);
}

// ---- Payment ------------------------------------------------------------------------------

void tarvosaGC_giveBack(TarvosaHeap* heap, int32_t blocks) {
  heap->freeBlocks += blocks;
  tarvosaGC_dropBulkThreshold(heap);
}

int tarvosaGC_takeFree(TarvosaHeap* heap, int32_t blocks) {
  if (heap->freeBlocks < blocks) return 0;
  heap->freeBlocks -= blocks;
  return 1;
}

// ---- Free ranges --------------------------------------------------------------------------

static TarvosaWord* rangeNext(TarvosaWord* range) {
  return tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_NEXT]);
}

// The last blocks of a range of at least that many; a range used up is unlinked. Ranges are
// consumed from their end so that the range header stays in place.
static TarvosaWord* cutRangeEnd(TarvosaHeap* heap, TarvosaWord* range, uint32_t blocks) {
  uint32_t length = range[TARVOSA_FREE_RANGE_LENGTH];
  TARVOSA_ASSERT(length >= blocks);
  if (length == blocks) {
    tarvosaGC_unlinkRange(heap, range);
    return range;
  }
  range[TARVOSA_FREE_RANGE_LENGTH] = length - blocks;
  return range + TARVOSA_BLOCK_WORDS * (length - blocks);
}

// ---- Blocks and runs ----------------------------------------------------------------------

// Inlined into the allocation of single blocks, the most frequent allocation.
__attribute__((always_inline)) static inline TarvosaWord* takeBlock(TarvosaHeap* heap,
                                                                    uint8_t refByte, int isStart) {
  TARVOSA_ASSERT(heap->freeHead != NULL);
  TarvosaWord* block = cutRangeEnd(heap, heap->freeHead, 1);
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, block);
  tarvosaGC_setNibble(at, heap->blackCode | (isStart ? TARVOSA_NIBBLE_START : 0));
  tarvosaGC_setRefByte(at, refByte);
  tarvosaGC_clearBlock(block);
  if (isStart) block[TARVOSAGC_HEAD_COLOR] = heap->black;
  return block;
}
TarvosaWord* tarvosaGC_takeBlock(TarvosaHeap* heap, uint8_t refByte, int isStart) {
  return takeBlock(heap, refByte, isStart);
}

TarvosaWord* tarvosaGC_payAndTakeBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart) {
  if (!tarvosaGC_pay(ct, 1)) return NULL;
  return takeBlock(ct->heap, refByte, isStart);
}

// The place of the block offset blocks after the one at first: a run lies in one chunk, whose
// group records follow each other, so no page-table lookup is needed.
static TarvosaBlockPlace placeAfter(TarvosaBlockPlace first, uint32_t offset) {
  uint32_t k = first.k + offset;
  return TarvosaBlockPlace{first.group + k / TARVOSA_GROUP_BLOCKS, k % TARVOSA_GROUP_BLOCKS};
}

// The nibbles of blocks from to to - 1 of a group (from <= to <= 8); all of them set to one.
static uint32_t nibbleMask(uint32_t from, uint32_t to) {
  uint32_t high = to == TARVOSA_GROUP_BLOCKS ? ~0u : (1u << (4 * to)) - 1;
  return high & ~((1u << (4 * from)) - 1);
}
static void setNibbles(TarvosaBlockGroup* group, uint32_t mask, uint32_t nibble) {
  group->stateBits = (group->stateBits & ~mask) | (nibble * 0x11111111u & mask);
}
// The reference bytes of blocks from to to - 1 of a group, in one store.
static void setRefBytes(TarvosaBlockGroup* group, uint32_t from, uint32_t to, uint8_t refByte) {
  uint64_t bytes;
  memcpy(&bytes, group->refBytes, sizeof bytes);
  uint64_t high = to == TARVOSA_GROUP_BLOCKS ? ~uint64_t{0} : (uint64_t{1} << (8 * to)) - 1;
  uint64_t mask = high & ~((uint64_t{1} << (8 * from)) - 1);
  bytes = (bytes & ~mask) | (refByte * uint64_t{0x0101010101010101} & mask);
  memcpy(group->refBytes, &bytes, sizeof bytes);
}

// A run within one group: between its two polls (the second only for more than one block) no
// step of formatRun polls, so the blocks get their final state at once.
static void formatGroupRun(TarvosaThreadContext* ct, TarvosaWord* run, TarvosaBlockPlace first,
                           uint32_t end, uint8_t firstRefByte, uint8_t otherRefByte) {
  TarvosaHeap* heap = ct->heap;
  tarvosaScheduler_poll(ct);
  uint32_t blocks = end - first.k;
  for (uint32_t i = 0; i < TARVOSA_BLOCK_WORDS * blocks; i++) run[i] = 0;
  setRefBytes(first.group, first.k, end, otherRefByte);
  tarvosaGC_setRefByte(first, firstRefByte);
  // Black and continuing, but the last block ends the object and the first starts it.
  uint32_t nibbles = (heap->blackCode | TARVOSA_NIBBLE_CONTINUES) * 0x11111111u;
  nibbles ^= TARVOSA_NIBBLE_CONTINUES << (4 * (end - 1));
  nibbles |= TARVOSA_NIBBLE_START << (4 * first.k);
  uint32_t mask = nibbleMask(first.k, end);
  first.group->stateBits = (first.group->stateBits & ~mask) | (nibbles & mask);
  run[TARVOSAGC_HEAD_COLOR] = heap->black;
  if (blocks == 1) return;
  tarvosaGC_pushRoot(ct, run);
  tarvosaScheduler_poll(ct);
  tarvosaGC_popRoot(ct);
}

// Makes blocks cut from the free list one black object-start run. The run is marked reserved at
// once so that a sweep step during the polls skips it whole, and no block is reachable by the
// collector before its state and reference byte are complete. Formatting goes a group's blocks at
// a time, with a poll between groups: cleared and marked continuing from the last block back to
// the first, which then starts the black object; then the object grows over the run, each group's
// blocks black and continuing but the last one reached.
static TarvosaWord* formatRun(TarvosaThreadContext* ct, TarvosaWord* run, uint32_t blocks,
                              uint8_t firstRefByte, uint8_t otherRefByte) {
  TarvosaHeap* heap = ct->heap;
  TarvosaBlockPlace first = tarvosaGC_blockPlace(heap, run);
  tarvosaGC_setNibble(first, TARVOSA_NIBBLE_START);
  run[TARVOSA_FREE_RANGE_LENGTH] = blocks;
  run[TARVOSA_FREE_RANGE_NEXT] = 0;
  uint32_t end = first.k + blocks;  // the run is blocks [first.k, end) counted from first.group
  if (end <= TARVOSA_GROUP_BLOCKS) {
    formatGroupRun(ct, run, first, end, firstRefByte, otherRefByte);
    return run;
  }
  for (uint32_t to = end; to > first.k;) {
    tarvosaScheduler_poll(ct);
    uint32_t from = (to - 1) & ~(TARVOSA_GROUP_BLOCKS - 1);
    if (from < first.k) from = first.k;
    TarvosaBlockGroup* group = first.group + from / TARVOSA_GROUP_BLOCKS;
    uint32_t k = from % TARVOSA_GROUP_BLOCKS, kEnd = k + (to - from);
    TarvosaWord* block = run + TARVOSA_BLOCK_WORDS * (from - first.k);
    for (uint32_t i = 0; i < TARVOSA_BLOCK_WORDS * (to - from); i++) block[i] = 0;
    setRefBytes(group, k, kEnd, otherRefByte);
    setNibbles(group, nibbleMask(k, kEnd), TARVOSA_NIBBLE_CONTINUES);
    to = from;
  }
  tarvosaGC_setRefByte(first, firstRefByte);
  tarvosaGC_setNibble(first, heap->blackCode | TARVOSA_NIBBLE_START);
  run[TARVOSAGC_HEAD_COLOR] = heap->black;
  tarvosaGC_pushRoot(ct, run);
  TarvosaBlockPlace last = first;  // the last block of the object so far
  for (uint32_t from = first.k + 1; from < end;) {
    uint32_t to = (from | (TARVOSA_GROUP_BLOCKS - 1)) + 1;
    if (to > end) to = end;
    last.group->stateBits |= TARVOSA_NIBBLE_CONTINUES << (4 * last.k);
    last = placeAfter(first, to - 1 - first.k);
    uint32_t k = from % TARVOSA_GROUP_BLOCKS;
    setNibbles(last.group, nibbleMask(k, last.k), heap->blackCode | TARVOSA_NIBBLE_CONTINUES);
    tarvosaGC_setNibble(last, heap->blackCode);
    tarvosaScheduler_poll(ct);
    from = to;
  }
  tarvosaGC_popRoot(ct);
  return run;
}

// n contiguous blocks, already paid, from the first free range, else the largest one, else a
// spare.
TarvosaWord* tarvosaGC_takeRun(TarvosaThreadContext* ct, int32_t blocks, uint8_t firstRefByte,
                               uint8_t otherRefByte) {
  TarvosaHeap* heap = ct->heap;
  uint32_t n = static_cast<uint32_t>(blocks);
  TARVOSA_ASSERT(blocks > 0);
  TarvosaWord* range = heap->freeHead;
  heap->counters.rangeSteps++;
  if (range == NULL || range[TARVOSA_FREE_RANGE_LENGTH] < n) {
    range = heap->largestFree;
    heap->counters.rangeSteps++;
  }
  for (int32_t i = 0;
       (range == NULL || range[TARVOSA_FREE_RANGE_LENGTH] < n) && i < TARVOSA_SPARE_RANGES; i++) {
    range = heap->spareFree[i];
    heap->counters.rangeSteps++;
  }
  if (range == NULL || range[TARVOSA_FREE_RANGE_LENGTH] < n) return NULL;
  return formatRun(ct, cutRangeEnd(heap, range, n), n, firstRefByte, otherRefByte);
}

// Set-up only: a rooted black run from the first range longer than n, which keeps the rest.
TarvosaWord* tarvosaGC_reserveRun(TarvosaThreadContext* ct, int32_t blocks, uint8_t refByte) {
  TarvosaHeap* heap = ct->heap;
  uint32_t n = static_cast<uint32_t>(blocks);
  TARVOSA_ASSERT(blocks > 0);
  TarvosaWord* range = heap->freeHead;
  while (range != NULL && range[TARVOSA_FREE_RANGE_LENGTH] <= n) range = rangeNext(range);
  if (range == NULL) return NULL;
  TarvosaWord* run = formatRun(ct, cutRangeEnd(heap, range, n), n, refByte & ~1u, refByte);
  if (heap->freeBlocks >= blocks) heap->freeBlocks -= blocks;
  return tarvosaGC_addRoot(ct, run) != NULL ? run : NULL;
}

// The next block of the current memory area.
static TarvosaWord* takeAreaBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart) {
  TarvosaObject area = ct->allocationArea;
  TarvosaWord* block = tarvosaGC_getField(area, TARVOSA_AREA_IS_STACKED) != 0
                           ? tarvosaAlloc_stackedAreaBlock(ct, refByte)
                           : tarvosaAlloc_areaBlock(ct, refByte);
  if (block != NULL && isStart) block[TARVOSAGC_HEAD_COLOR] = TARVOSA_AREA_OBJECT_COLOR;
  return block;
}

// A block already charged: from the current memory area, or paid for by pay and taken from the
// heap; the charge is given back when it cannot be had.
__attribute__((always_inline)) static inline TarvosaWord* takeCharged(
    TarvosaThreadContext* ct, uint8_t refByte, int isStart,
    int (*pay)(TarvosaThreadContext* ct, int32_t blocks)) {
  TarvosaWord* block = NULL;
  if (ct->allocationArea != NULL) block = takeAreaBlock(ct, refByte, isStart);
  else if (pay(ct, 1)) block = takeBlock(ct->heap, refByte, isStart);
  if (block == NULL) refundQuota(ct, 1);
  return block;
}

// Inlined into the object builders: every block of an object comes from here.
__attribute__((always_inline)) static inline TarvosaWord* allocBlock(TarvosaThreadContext* ct,
                                                                     uint8_t refByte, int isStart) {
  if (!tarvosaAlloc_chargeQuota(ct, 1)) return NULL;
  return takeCharged(ct, refByte, isStart, tarvosaGC_pay);
}
TarvosaWord* tarvosaAlloc_allocBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart) {
  return allocBlock(ct, refByte, isStart);
}

// ---- Reference masks ----------------------------------------------------------------------

static uint32_t bitSetElement(TarvosaObject bitSet, uint32_t element) {
  if (element >= static_cast<uint32_t>(tarvosaArray_length(bitSet))) return 0;
  return *static_cast<TarvosaWord*>(tarvosaArray_elementAddress(bitSet, element, 2));
}

uint32_t tarvosaAlloc_maskBits(uint32_t start, TarvosaObject bitSet, uint32_t mask,
                               uint32_t count) {
  TARVOSA_ASSERT(count <= 32);
  if (count == 0) return 0;
  uint32_t low = count == 32 ? ~0u : (1u << count) - 1;
  if (bitSet == NULL) return start >= 32 ? 0 : (mask >> start) & low;
  uint32_t element = start / 32 + 1;
  uint32_t bit = start % 32;
  uint32_t bits = bitSetElement(bitSet, element) >> bit;
  if (bit != 0 && bit + count > 32) bits |= bitSetElement(bitSet, element + 1) << (32 - bit);
  return bits & low;
}

// ---- The object-tree builder --------------------------------------------------------------

// Words below this bound are addressable in a tree of depth d.
static uint32_t depthBound(uint32_t d) { return (6u << d) + 1; }

// Pointer slots of the j-th block built: the first block, the second and the nodes that open
// the third and fourth levels have 1, 2, 4 and 8; all other blocks are leaves unless the walk
// ends above the leaf level.
static uint32_t pointerSlots(uint32_t j) {
  uint32_t n = j + 1;
  return j < 8 && (n & (n - 1)) == 0 ? n : 0;
}

struct TreeBuild {
  TarvosaWord* first;
  uint32_t refMask;
  TarvosaObject bitSet;
  uint32_t end;     // words of the object
  uint32_t limit;   // words from here on are already stored in a self-pointing node
  uint32_t placed;  // words placed so far
  uint32_t depth;
};

// Where the next block hangs: the last block on the address path of the next word, the empty
// slot found there, and the depth the new block will have.
static TarvosaWord* findHangingSlot(const TreeBuild* b, uint32_t* slotOut, uint32_t* depthOut) {
  uint32_t t = tarvosaGC_treePosition(static_cast<int32_t>(b->placed), b->depth);
  TarvosaWord* block = b->first;
  uint32_t slot = 7;
  uint32_t depth = 0;
  for (TarvosaWord* next; (next = tarvosaGC_toBlock(block[slot])) != NULL;) {
    block = next;
    depth++;
    TARVOSA_ASSERT(depth < b->depth);
    slot = (t >> (3 * (b->depth - depth))) % 8;
  }
  *slotOut = slot;
  *depthOut = depth + 1;
  return block;
}

// Plans the pointer slots of a block with e slots at depth h: each slot would lead to a child
// of the next 8 words, but words that fit below a slot stay in the block itself when the object
// ends within the next depth; that slot then points to its own block. Answers the self slot or 8.
static uint32_t planSlots(TreeBuild* b, uint32_t e, uint32_t h, uint32_t* refs) {
  int32_t left = static_cast<int32_t>(b->limit - b->placed);
  for (int32_t slot = static_cast<int32_t>(e) - 1; slot >= 0 && left > 0; slot--) {
    if (left <= slot && depthBound(h + 1) >= b->end) {
      uint32_t from = b->limit - static_cast<uint32_t>(left);
      *refs =
          (*refs & ~((1u << left) - 1)) | tarvosaAlloc_maskBits(from, b->bitSet, b->refMask, left);
      b->limit = from;
      return static_cast<uint32_t>(slot);
    }
    left -= 8;
  }
  return 8;
}

// Builds and hangs block j; 0 when it cannot be had.
static int addTreeBlock(TarvosaThreadContext* ct, TreeBuild* b, uint32_t j) {
  uint32_t hangSlot, h;
  TarvosaWord* parent = findHangingSlot(b, &hangSlot, &h);
  uint32_t e = h < b->depth ? 8 : pointerSlots(j);
  uint32_t count = 8 - e < b->limit - b->placed ? 8 - e : b->limit - b->placed;
  uint32_t refs =
      (tarvosaAlloc_maskBits(b->placed, b->bitSet, b->refMask, count) << e) | ((1u << e) - 1);
  uint32_t nominal = b->placed + 8 - e;
  b->placed += count;
  uint32_t selfSlot = planSlots(b, e, h, &refs);
  TarvosaWord* block = allocBlock(ct, static_cast<uint8_t>(refs), 0);
  if (block == NULL) return 0;
  ct->heap->counters.treeBlocks++;
  parent[hangSlot] = tarvosaGC_toWord(block);
  if (selfSlot < 8) block[selfSlot] = tarvosaGC_toWord(block);
  if (nominal >= depthBound(b->depth)) b->depth++;
  return 1;
}

// Objects of any size: the first block holds words 0-6 and points to the rest with word 7.
static TarvosaObject buildObject(TarvosaThreadContext* ct, uint32_t refMask, TarvosaObject bitSet,
                                 uint32_t nWords) {
  tarvosaScheduler_poll(ct);
  uint32_t firstRefs = tarvosaAlloc_maskBits(0, bitSet, refMask, TARVOSA_FIRST_BLOCK_FIELDS) |
                       (nWords > TARVOSA_FIRST_BLOCK_FIELDS ? 0x80 : 0);
  TarvosaWord* first = allocBlock(ct, static_cast<uint8_t>(firstRefs), 1);
  if (first == NULL) return NULL;
  tarvosaGC_pushRoot(ct, first);
  TreeBuild b = {first, refMask, bitSet, nWords, nWords, TARVOSA_FIRST_BLOCK_FIELDS, 1};
  int ok = 1;
  for (uint32_t j = 1; ok && b.placed < b.limit; j++) {
    tarvosaScheduler_poll(ct);
    ok = addTreeBlock(ct, &b, j);
  }
  tarvosaGC_popRoot(ct);
  return ok ? first : NULL;
}

// Objects of two blocks, the shape buildObject gives 8 to PAIR_MAX_WORDS words: the second block
// hangs from word 7 of the first as a leaf with two empty pointer slots, then words 7-12. Built
// here without the tree walk, in the same steps.
static constexpr uint32_t PAIR_MAX_WORDS = 13;
static constexpr uint32_t PAIR_LEAF_SLOTS = 2;
static __attribute__((noinline)) TarvosaObject buildPair(TarvosaThreadContext* ct, uint32_t refMask,
                                                         uint32_t nWords) {
  tarvosaScheduler_poll(ct);
  uint32_t firstRefs = tarvosaAlloc_maskBits(0, NULL, refMask, TARVOSA_FIRST_BLOCK_FIELDS) | 0x80;
  TarvosaWord* first = allocBlock(ct, static_cast<uint8_t>(firstRefs), 1);
  if (first == NULL) return NULL;
  tarvosaGC_pushRoot(ct, first);
  tarvosaScheduler_poll(ct);
  uint32_t rest = nWords - TARVOSA_FIRST_BLOCK_FIELDS;
  uint32_t leafRefs = tarvosaAlloc_maskBits(TARVOSA_FIRST_BLOCK_FIELDS, NULL, refMask, rest)
                          << PAIR_LEAF_SLOTS |
                      ((1u << PAIR_LEAF_SLOTS) - 1);
  TarvosaWord* leaf = allocBlock(ct, static_cast<uint8_t>(leafRefs), 0);
  if (leaf != NULL) {
    ct->heap->counters.treeBlocks++;
    first[TARVOSA_FIRST_BLOCK_FIELDS] = tarvosaGC_toWord(leaf);
  }
  tarvosaGC_popRoot(ct);
  return leaf != NULL ? first : NULL;
}

// The block of a one-block object that lies in a memory area or is paid on the paced path.
static __attribute__((noinline)) TarvosaWord* takeChargedStart(TarvosaThreadContext* ct,
                                                               uint8_t refByte) {
  return takeCharged(ct, refByte, 1, tarvosaGC_payPaced);
}

// Out of line, like the builders: each shape is then reached by a jump, without a frame set up
// for another. A heap block paid without work needs no frame either.
static __attribute__((noinline)) TarvosaObject allocOneBlock(TarvosaThreadContext* ct,
                                                             uint32_t refMask) {
  uint8_t refByte = static_cast<uint8_t>(refMask & 0xFF);
  if (!tarvosaAlloc_chargeQuota(ct, 1)) return NULL;
  if (ct->allocationArea == NULL && tarvosaGC_payAtOnce(ct, 1))
    return takeBlock(ct->heap, refByte, 1);
  return takeChargedStart(ct, refByte);
}

TarvosaObject tarvosaAlloc_allocObject(TarvosaThreadContext* ct, uint32_t refMask, int32_t nWords) {
  if (nWords <= TARVOSA_FIRST_BLOCK_FIELDS) return allocOneBlock(ct, refMask);
  if (static_cast<uint32_t>(nWords) <= PAIR_MAX_WORDS) {
    return buildPair(ct, refMask, static_cast<uint32_t>(nWords));
  }
  return buildObject(ct, refMask, NULL, static_cast<uint32_t>(nWords));
}

TarvosaObject tarvosaAlloc_allocObjectByRefMap(TarvosaThreadContext* ct, TarvosaObject refMap) {
  uint32_t nWords = bitSetElement(refMap, 0);
  tarvosaGC_pushRoot(ct, refMap);
  TarvosaObject obj = buildObject(ct, 0, refMap, nWords);
  tarvosaGC_popRoot(ct);
  return obj;
}

TarvosaObject tarvosaAlloc_allocRootObject(TarvosaThreadContext* ct, uint32_t refMask,
                                           int32_t nWords) {
  TarvosaObject obj = tarvosaAlloc_allocObject(ct, refMask, nWords);
  if (obj == NULL || tarvosaGC_addRoot(ct, obj) == NULL) return NULL;
  return obj;
}

TarvosaObject tarvosaAlloc_allocHeapObject(TarvosaThreadContext* ct, uint32_t refMask,
                                           int32_t nWords) {
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  TarvosaObject obj = tarvosaAlloc_allocObject(ct, refMask, nWords);
  tarvosaAlloc_restoreArea(ct, area);
  return obj;
}

TarvosaObject tarvosaAlloc_allocRootHeapObject(TarvosaThreadContext* ct, uint32_t refMask,
                                               int32_t nWords) {
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  TarvosaObject obj = tarvosaAlloc_allocRootObject(ct, refMask, nWords);
  tarvosaAlloc_restoreArea(ct, area);
  return obj;
}

// Equals the number of blocks the builder takes for nWords words.
int32_t tarvosaGC_objectBlockCount(int32_t nWords) {
  if (nWords <= TARVOSA_FIRST_BLOCK_FIELDS) return 1;
  int64_t n = nWords;
  uint32_t c = 1;
  while (n - 1 > (int64_t{6} << c)) c++;
  int64_t blocks = int64_t{1} << c;
  int64_t x = n - 1 - (int64_t{6} << (c - 1));
  int64_t m = blocks / 2 - (x + 7) / 8;
  if (m % 8 >= (x - 1) % 8 + 1) blocks--;
  for (; m > 0; m /= 8) blocks -= m;
  return static_cast<int32_t>(blocks);
}

// ---- Arrays -------------------------------------------------------------------------------

uint32_t tarvosaAlloc_arrayTreeDepth(uint32_t words) {
  uint32_t d = 0;
  while ((uint64_t{ARRAY_TOP_POINTERS} << (3 * d)) < words) d++;
  return d;
}

uint32_t tarvosaAlloc_arrayTreeBlocks(uint32_t words, uint32_t depth) {
  uint32_t blocks = 1;
  for (uint32_t level = 0; level < depth; level++) {
    words = (words + 7) / 8;
    blocks += words;
  }
  return blocks;
}

static int contiguousAllowed(TarvosaThreadContext* ct) {
  const TarvosaHeap* heap = ct->heap;
  if (ct->allocationArea != NULL) return 0;
  return (heap->fixedRate <= 0 && heap->forceTreeArrays == 0) || heap->phase == GC_PHASE_INIT;
}

// A block of a tree array, already charged and paid for.
static TarvosaWord* takeArrayBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart) {
  if (ct->allocationArea != NULL) return takeAreaBlock(ct, refByte, isStart);
  return tarvosaGC_takeBlock(ct->heap, refByte, isStart);
}

// Hangs children of capacity words each into node's slots (4-7 of the header, 0-7 of inner
// nodes) until words are covered; a child of at most 8 words is a leaf.
static int buildArrayTree(TarvosaThreadContext* ct, TarvosaWord* node, int top, uint32_t words,
                          uint64_t capacity, uint8_t refFlag) {
  uint32_t slot = top ? ARRAY_ELEMENTS : 0;
  for (uint64_t left = words; left > 0; left = left > capacity ? left - capacity : 0) {
    TARVOSA_ASSERT(slot < TARVOSA_BLOCK_WORDS);
    tarvosaScheduler_poll(ct);
    int leaf = capacity <= TARVOSA_BLOCK_WORDS;
    TarvosaWord* child = takeArrayBlock(ct, leaf ? refFlag : TARVOSA_REFS_ALL, 0);
    if (child == NULL) return 0;
    ct->heap->counters.treeBlocks++;
    tarvosaGC_shade(ct->heap, child);
    node[slot++] = tarvosaGC_toWord(child);
    uint32_t childWords = static_cast<uint32_t>(left < capacity ? left : capacity);
    if (!leaf && !buildArrayTree(ct, child, 0, childWords, capacity / 8, refFlag)) return 0;
  }
  return 1;
}

// The array as a block tree; paid blocks of a failed contiguous attempt are used first.
static TarvosaObject allocTreeArray(TarvosaThreadContext* ct, uint32_t words, uint8_t refFlag,
                                    uint32_t length, int32_t paid) {
  uint32_t d = tarvosaAlloc_arrayTreeDepth(words);
  int32_t blocks = static_cast<int32_t>(tarvosaAlloc_arrayTreeBlocks(words, d));
  TARVOSA_ASSERT(blocks >= paid);
  if (!chargeAndPay(ct, blocks - paid)) {
    giveBackCharged(ct, paid);
    return NULL;
  }
  uint8_t headerRefs =
      refFlag != 0 || d > 0 ? TARVOSA_REFS_ARRAY_HEADER : TARVOSA_REFS_ARRAY_PRIMITIVE;
  TarvosaWord* header = takeArrayBlock(ct, headerRefs, 1);
  if (header == NULL) return NULL;
  tarvosaGC_pushRoot(ct, header);
  header[ARRAY_LENGTH_DEPTH] = (length << 4) | d;
  // At depth 0 the (at most 4) words live in the header itself.
  int ok = d == 0 || buildArrayTree(ct, header, 1, words, uint64_t{1} << (3 * d), refFlag);
  tarvosaGC_popRoot(ct);
  return ok ? header : NULL;
}

// words data words; refFlag 255 for reference arrays, 0 for primitive ones.
static TarvosaObject allocArray(TarvosaThreadContext* ct, uint32_t words, uint8_t refFlag,
                                int32_t length) {
  if (static_cast<uint32_t>(length) > TARVOSA_MAX_ARRAY_LENGTH) return NULL;
  int32_t paid = 0;
  if (contiguousAllowed(ct)) {
    int32_t run = static_cast<int32_t>((words + 11) / 8);
    if (!chargeAndPay(ct, run)) return NULL;
    uint8_t headerRefs = refFlag != 0 ? TARVOSA_REFS_ARRAY_HEADER : TARVOSA_REFS_ARRAY_PRIMITIVE;
    TarvosaWord* array = tarvosaGC_takeRun(ct, run, headerRefs, refFlag);
    if (array != NULL) {
      array[ARRAY_LENGTH_DEPTH] = static_cast<uint32_t>(length) << 4;
      return array;
    }
    paid = run;
  }
  return allocTreeArray(ct, words, refFlag, static_cast<uint32_t>(length), paid);
}

TarvosaObject tarvosaAlloc_allocRefArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, static_cast<uint32_t>(length), TARVOSA_REFS_ALL, length);
}
TarvosaObject tarvosaAlloc_allocByteArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, (static_cast<uint32_t>(length) + 3) / 4, TARVOSA_REFS_NONE, length);
}
TarvosaObject tarvosaAlloc_allocCharArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, (static_cast<uint32_t>(length) + 1) / 2, TARVOSA_REFS_NONE, length);
}
TarvosaObject tarvosaAlloc_allocIntArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, static_cast<uint32_t>(length), TARVOSA_REFS_NONE, length);
}
TarvosaObject tarvosaAlloc_allocFloatArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, static_cast<uint32_t>(length), TARVOSA_REFS_NONE, length);
}
TarvosaObject tarvosaAlloc_allocLongArray(TarvosaThreadContext* ct, int32_t length) {
  return allocArray(ct, 2 * static_cast<uint32_t>(length), TARVOSA_REFS_NONE, length);
}
TarvosaObject tarvosaAlloc_allocWordArray(TarvosaThreadContext* ct, int32_t words, int32_t length) {
  return allocArray(ct, static_cast<uint32_t>(words), TARVOSA_REFS_NONE, length);
}

// ---- Reference-map bit sets ---------------------------------------------------------------

TarvosaObject tarvosaAlloc_allocRootObjectByRefMap(TarvosaThreadContext* ct, TarvosaObject refMap) {
  TarvosaObject obj = tarvosaAlloc_allocObjectByRefMap(ct, refMap);
  if (obj == NULL || tarvosaGC_addRoot(ct, obj) == NULL) return NULL;
  return obj;
}

// Element 0 holds the number of bits; bit b is bit b % 32 of element b / 32 + 1.
TarvosaObject tarvosaAlloc_allocBitSet(TarvosaThreadContext* ct, int32_t nBits) {
  TarvosaObject bitSet = tarvosaAlloc_allocIntArray(ct, (nBits + 38) / 32 + 1);
  if (bitSet != NULL) *static_cast<TarvosaWord*>(tarvosaArray_elementAddress(bitSet, 0, 2)) = nBits;
  return bitSet;
}

TarvosaObject tarvosaAlloc_allocRootBitSet(TarvosaThreadContext* ct, int32_t nBits) {
  TarvosaObject bitSet = tarvosaAlloc_allocBitSet(ct, nBits);
  if (bitSet == NULL || tarvosaGC_addRoot(ct, bitSet) == NULL) return NULL;
  return bitSet;
}

static TarvosaWord* bitWord(TarvosaObject bitSet, uint32_t bit) {
  return static_cast<TarvosaWord*>(tarvosaArray_elementAddress(bitSet, bit / 32 + 1, 2));
}
void tarvosaArray_setBit(TarvosaObject bitSet, uint32_t bit) {
  *bitWord(bitSet, bit) |= 1u << (bit % 32);
}
int tarvosaArray_testBit(TarvosaObject bitSet, uint32_t bit) {
  return (*bitWord(bitSet, bit) >> (bit % 32)) & 1;
}

// ---- Storage of existing headers, resizing, pinning ---------------------------------------

// A String object being created gets the storage of length chars below its header block.
TarvosaObject tarvosaAlloc_initCharArray(TarvosaThreadContext* ct, TarvosaObject array,
                                         int32_t length) {
  if (static_cast<uint32_t>(length) > TARVOSA_MAX_ARRAY_LENGTH) return NULL;
  uint32_t words = (static_cast<uint32_t>(length) + 1) / 2;
  uint32_t d = tarvosaAlloc_arrayTreeDepth(words);
  int32_t blocks = static_cast<int32_t>(tarvosaAlloc_arrayTreeBlocks(words, d)) - 1;
  if (ct->allocationArea == NULL && blocks > 0 && !tarvosaGC_pay(ct, blocks)) return NULL;
  tarvosaGC_pushRoot(ct, array);
  uint8_t headerRefs = d == 0 ? TARVOSA_REFS_ARRAY_PRIMITIVE : TARVOSA_REFS_ARRAY_HEADER;
  tarvosaGC_setRefByte(tarvosaGC_blockPlace(ct->heap, array), headerRefs);
  array[ARRAY_LENGTH_DEPTH] = (static_cast<uint32_t>(length) << 4) | d;
  int ok = d == 0 || buildArrayTree(ct, array, 1, words, uint64_t{1} << (3 * d), TARVOSA_REFS_NONE);
  tarvosaGC_popRoot(ct);
  return ok ? array : NULL;
}

// Grows in place within the last block's slack, else copies into a new array; elements beyond a
// smaller new length are cleared.
TarvosaObject tarvosaArray_resizeRefArray(TarvosaThreadContext* ct, TarvosaObject array,
                                          int32_t newLength) {
  if (static_cast<uint32_t>(newLength) > TARVOSA_MAX_ARRAY_LENGTH) return NULL;
  int32_t length = array != NULL ? tarvosaArray_length(array) : 0;
  if (array != NULL && tarvosaArray_capacityOfLength(array) >= static_cast<uint32_t>(newLength)) {
    for (int32_t e = newLength; e < length; e++) tarvosaArray_setRef(ct, array, e, NULL);
    array[ARRAY_LENGTH_DEPTH] = (static_cast<uint32_t>(newLength) << 4) | tarvosaArray_depth(array);
    return array;
  }
  tarvosaGC_pushRoot(ct, array);
  TarvosaObject grown = tarvosaAlloc_allocRefArray(ct, newLength);
  if (grown != NULL && array != NULL) {
    tarvosaGC_storeRef(ct, grown + OBJECT_JAVA_CLASS, tarvosaObject_class(array));
    tarvosaGC_copyArrayReferences(ct, array, 0, grown, 0, length < newLength ? length : newLength);
  }
  tarvosaGC_popRoot(ct);
  return grown;
}

// Objects never move: direct pointers into arrays stay valid without pinning.
void tarvosaGC_pinObject(TarvosaThreadContext* ct, TarvosaObject obj) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(obj);
}
int tarvosaGC_isImmovable(const TarvosaHeap* heap, TarvosaObject obj) {
  TARVOSA_UNUSED(heap);
  TARVOSA_UNUSED(obj);
  return 1;
}

// ---- Quotas -------------------------------------------------------------------------------

void tarvosaAlloc_setThreadQuota(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                 int32_t heapLimit, int32_t areaLimit, int32_t thirdLimit,
                                 int32_t reset) {
  TARVOSA_UNUSED(ct);
  record->heapQuota = heapLimit;
  record->areaQuota = areaLimit;
  record->thirdQuota = thirdLimit;
  if (heapLimit >= 0 || areaLimit >= 0 || thirdLimit >= 0) record->quotaUnlimited = 0;
  if (reset == 1) record->heapAllocated = record->areaAllocated = 0;
}

// A monitor object: a small permanent VM object that serves only as a Java monitor (the VM
// serializes its own critical work, such as thread maps and class loading, on them). Its header
// words 0-2 are the GC word, no class word and the lock word.
static constexpr int32_t MONITOR_OBJECT_WORDS = 3;

TarvosaObject tarvosaAlloc_newMonitorObject(TarvosaThreadContext* ct) {
  return tarvosaAlloc_allocRootObject(ct, 0, MONITOR_OBJECT_WORDS);
}

void tarvosaGC_fillHooks(TarvosaHeapHooks* hooks) {
  hooks->allocRootHeapObject = tarvosaAlloc_allocRootHeapObject;
}
