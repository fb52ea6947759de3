// The object model: header words, word addressing of block trees and arrays, the write barrier,
// the root stack and the small helpers that every runtime unit inlines from here.
#pragma once

#include "tarvosa/error.h"
#include "tarvosa/field_layout.h"
#include "tarvosa/heap.h"
#include "tarvosa/hooks.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"

// Header words of the first block of every object.
constexpr int TARVOSAGC_HEAD_COLOR = 0;  // white, black, a grey-list link, or 1 in a memory area
constexpr int OBJECT_JAVA_CLASS = 1;     // class record, 0 for some VM-internal records
constexpr int OBJECT_MONITOR = 2;        // lock word in bits 8-31, memory-area index in bits 0-7
constexpr int ARRAY_LENGTH_DEPTH = 3;    // (length << 4) | tree depth
constexpr int ARRAY_ELEMENTS = 4;        // first element word, or the top pointers of a tree

// GC word of objects in immortal and scoped memory: never the white value, never a block address.
constexpr TarvosaWord TARVOSA_AREA_OBJECT_COLOR = 1;

// Word 3 keeps 28 bits of array length next to the 4-bit depth.
constexpr uint32_t TARVOSA_MAX_ARRAY_LENGTH = 0x0FFFFFFF;
constexpr uint32_t TARVOSA_ARRAY_DEPTH_MASK = 15;

// Words 0-6 of an object are words of its first block; word 7 points to the second block.
constexpr int32_t TARVOSA_FIRST_BLOCK_FIELDS = 7;
// Words 7-12 are words 2-7 of the second block; deeper words lie in a tree below it.
constexpr int32_t TARVOSA_SECOND_BLOCK_LAST_FIELD = 12;
constexpr int32_t TARVOSA_SECOND_BLOCK_OFFSET = 5;  // field word - block word
// hasFieldAt serves records of at most 28 words.
constexpr int32_t TARVOSA_HAS_FIELD_MAX_INDEX = 27;

// The scopeStackIndex of the immortal area; allocation charges areaQuota there.
constexpr int32_t TARVOSA_IMMORTAL_SCOPE_INDEX = 1;

// ---- Words and pointers -------------------------------------------------------------------

// A pointer to something below 4 GB as a heap word (checked: see tarvosaWord_fromPointer).
inline TarvosaWord tarvosaGC_toWord(const void* p) { return tarvosaWord_fromPointer(p); }
inline TarvosaWord* tarvosaGC_toBlock(TarvosaWord w) {
  return tarvosaWord_toPointer<TarvosaWord>(w);
}
// The first word of the 32-byte block that holds address.
inline TarvosaWord* tarvosaGC_blockOf(const void* address) {
  return reinterpret_cast<TarvosaWord*>(reinterpret_cast<uintptr_t>(address) & ~uintptr_t{31});
}

// ---- Pages, chunks and block groups -------------------------------------------------------

inline uint32_t tarvosaGC_pageOf(uint32_t address) { return address >> TARVOSA_PAGE_SHIFT; }
inline uint32_t tarvosaGC_pageSpan(uint32_t low, uint32_t high) {
  return ((high - 1) >> TARVOSA_PAGE_SHIFT) - (low >> TARVOSA_PAGE_SHIFT) + 1;
}
inline uint32_t tarvosaGC_bytesToPages(uint32_t bytes) {
  return static_cast<uint32_t>((uint64_t{bytes} + 4095) >> TARVOSA_PAGE_SHIFT);
}
inline uint64_t tarvosaGC_bytesToBlocks(uint64_t bytes) { return bytes / 32 + (bytes % 32 != 0); }
// Bytes of blocks plus their group records; -1 when that does not fit 64 bits.
inline int64_t tarvosaGC_blockBytesWithGCData(uint64_t blocks) {
  uint64_t groups = blocks / 8 + (blocks % 8 != 0);
  if (groups > static_cast<uint64_t>(INT64_MAX) / TARVOSA_GROUP_COST) return -1;
  return static_cast<int64_t>(groups * TARVOSA_GROUP_COST);
}
inline int64_t tarvosaGC_heapBytesWithGCData(uint64_t bytes) {
  return tarvosaGC_blockBytesWithGCData(tarvosaGC_bytesToBlocks(bytes));
}

inline uint32_t tarvosaGC_chunkIndexOf(const TarvosaHeap* heap, const void* address) {
  return heap->pageTable[tarvosaGC_pageOf(tarvosaGC_toWord(address))];
}
inline TarvosaChunk* tarvosaGC_chunkOf(const TarvosaHeap* heap, const void* address) {
  return heap->chunks[tarvosaGC_chunkIndexOf(heap, address)];
}

inline TarvosaBlockPlace tarvosaGC_blockPlace(const TarvosaHeap* heap, const void* address) {
  const TarvosaChunk* chunk = tarvosaGC_chunkOf(heap, address);
  TARVOSA_ASSERT(chunk != NULL && address >= chunk->blockBase);
  uintptr_t offset =
      reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(chunk->blockBase.get());
  uint32_t index = static_cast<uint32_t>(offset >> 5);
  TARVOSA_ASSERT(index < chunk->blocksInUse);
  return TarvosaBlockPlace{chunk->groupBase + index / TARVOSA_GROUP_BLOCKS,
                           index % TARVOSA_GROUP_BLOCKS};
}
inline uint32_t tarvosaGC_nibble(TarvosaBlockPlace at) {
  return (at.group->stateBits >> (4 * at.k)) & 15;
}
inline void tarvosaGC_setNibble(TarvosaBlockPlace at, uint32_t nibble) {
  uint32_t shift = 4 * at.k;
  at.group->stateBits = (at.group->stateBits & ~(15u << shift)) | (nibble << shift);
}
inline uint8_t tarvosaGC_refByte(TarvosaBlockPlace at) { return at.group->refBytes[at.k]; }
inline void tarvosaGC_setRefByte(TarvosaBlockPlace at, uint8_t refByte) {
  at.group->refBytes[at.k] = refByte;
}

// Bit 0 of every nibble of a state word whose colour code is 3 (grey).
inline uint32_t tarvosaGC_greyNibbles(uint32_t state) { return state & (state >> 1) & 0x11111111u; }
// Position of the lowest grey block of a group; the group must hold one.
inline uint32_t tarvosaGC_firstGreyBlock(uint32_t state) {
  TARVOSA_ASSERT(tarvosaGC_greyNibbles(state) != 0);
  return static_cast<uint32_t>(__builtin_ctz(tarvosaGC_greyNibbles(state))) / 4;
}

// NULL when ptr is a block inside the used part of a chunk, else why not.
inline const char* tarvosaGC_checkPointer(const TarvosaHeap* heap, const void* ptr) {
  uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
  if ((p & 31) != 0) return "unaligned";
  for (int32_t i = 0; i < heap->chunkCount; i++) {
    const TarvosaChunk* chunk = heap->chunks[i];
    uintptr_t base = reinterpret_cast<uintptr_t>(chunk->blockBase.get());
    if (p >= base && p < base + uintptr_t{chunk->blocksInUse} * TARVOSA_BLOCK_BYTES) return NULL;
  }
  return "does not point into chunk";
}

inline void tarvosaGC_clearBlock(TarvosaWord* block) {
  for (uint32_t i = 0; i < TARVOSA_BLOCK_WORDS; i++) block[i] = 0;
}

// ---- Free ranges --------------------------------------------------------------------------

// Takes a range off the heap's free list. The sweep links the blocks it frees into or after its
// cursor range, so the cursor must stay the last free range before the sweep's position: when
// allocation, which runs between sweep steps, takes the cursor's range whole, the cursor moves
// back to the range before (NULL when none is).
inline void tarvosaGC_unlinkRange(TarvosaHeap* heap, TarvosaWord* range) {
  TarvosaWord* next = tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_NEXT]);
  TarvosaWord* prev = tarvosaGC_toBlock(range[TARVOSA_FREE_RANGE_PREV]);
  if (prev != NULL) prev[TARVOSA_FREE_RANGE_NEXT] = range[TARVOSA_FREE_RANGE_NEXT];
  else heap->freeHead = next;
  if (next != NULL) next[TARVOSA_FREE_RANGE_PREV] = range[TARVOSA_FREE_RANGE_PREV];
  else heap->freeTail = prev;
  if (heap->largestFree == range) heap->largestFree = NULL;
  for (TarvosaWord*& spare : heap->spareFree) {
    if (spare == range) spare = NULL;
  }
  if (heap->sweepRange == range) heap->sweepRange = prev;
}

// A free range that grew or appeared (sweep, heap growth): the largest if it is longer than
// that, else a spare in place of an empty slot or a shorter spare. A range that becomes the
// largest leaves its spare slot, and the former largest takes a slot.
inline void tarvosaGC_noteFreeRange(TarvosaHeap* heap, TarvosaWord* range) {
  TarvosaWord* largest = heap->largestFree;
  if (range == largest) return;
  uint32_t length = range[TARVOSA_FREE_RANGE_LENGTH];
  if (largest == NULL || largest[TARVOSA_FREE_RANGE_LENGTH] < length) {
    heap->largestFree = range;
    for (TarvosaWord*& spare : heap->spareFree) {
      if (spare == range) spare = NULL;
    }
    if (largest == NULL) return;
    range = largest;
    length = largest[TARVOSA_FREE_RANGE_LENGTH];
  }
  TarvosaWord** slot = NULL;
  uint32_t shortest = length;
  for (TarvosaWord*& spare : heap->spareFree) {
    if (spare == range) return;
    uint32_t spareLength = spare == NULL ? 0 : spare[TARVOSA_FREE_RANGE_LENGTH];
    if (spareLength < shortest) {
      slot = &spare;
      shortest = spareLength;
    }
  }
  if (slot != NULL) *slot = range;
}

// ---- The write barrier and the root stack -------------------------------------------------

// Fast shade of an object start: a white object goes on the grey list. Grey and black objects,
// and objects of memory areas (word 0 = 1), are left alone.
inline void tarvosaGC_shadeObject(TarvosaHeap* heap, TarvosaObject obj) {
  if (obj[TARVOSAGC_HEAD_COLOR] == heap->white) {
    obj[TARVOSAGC_HEAD_COLOR] = tarvosaGC_toWord(heap->greyList);
    heap->greyList = obj;
  }
}
inline void tarvosaGC_shadeNullable(TarvosaThreadContext* ct, TarvosaObject obj) {
  if (obj != NULL) tarvosaGC_shadeObject(ct->heap, obj);
}

// Every reference held across an allocation or a yield point is pushed here first.
inline TarvosaObject tarvosaGC_pushRoot(TarvosaThreadContext* ct, TarvosaObject ref) {
  tarvosaGC_shadeNullable(ct, ref);
  ct->refMap[ct->stackTop] = tarvosaGC_toWord(ref);
  ct->stackTop++;
  return ref;
}
// Pushes and pops pair up strictly.
inline void tarvosaGC_popRoot(TarvosaThreadContext* ct) {
  TARVOSA_ASSERT(ct->stackTop > 0);
  ct->stackTop--;
  ct->refMap[ct->stackTop] = 0;
}

// Word 3 of a root-list node: the rooted object.
constexpr int TARVOSA_ROOT_NODE_OBJECT = 3;
inline TarvosaObject tarvosaGC_rootNodeObject(TarvosaObject node) {
  return node == NULL ? NULL : tarvosaGC_toBlock(node[TARVOSA_ROOT_NODE_OBJECT]);
}

// ---- Word addressing of objects -----------------------------------------------------------

// Smallest d >= 0 with 6 * 2^d + 1 > index: 0-6 -> 0, 7-12 -> 1, 13-24 -> 2, 25-48 -> 3, ...
// From 7 on that is ceil(log2(ceil(index / 6))).
inline uint32_t tarvosaGC_objectTreeDepth(int32_t index) {
  if (index < TARVOSA_FIRST_BLOCK_FIELDS) return 0;
  return 32 - static_cast<uint32_t>(__builtin_clz(static_cast<uint32_t>(index - 1) / 6));
}

// Position of word index (>= 13) in the tree of depth d: 3 bits of slot per level, low 3 the word.
inline uint32_t tarvosaGC_treePosition(int32_t index, uint32_t d) {
  if (d == 2 && index >= 21) return ((static_cast<uint32_t>(index) - 13) % 8) + 4;
  return ((14u << (d - 1)) - static_cast<uint32_t>(index)) ^ 7;
}

// Depth 2 holds words 13-24: 13-20 are words 0-7 of the block in slot 1 of the second block,
// 21-24 words 4-7 of the block in slot 0.
constexpr int32_t TARVOSA_DEPTH2_LAST_FIELD = 24;
constexpr int32_t TARVOSA_DEPTH2_SLOT1_LAST_FIELD = 20;
// Depth 3 holds words 25-48, all below the block in slot 0 of the second block.
constexpr int32_t TARVOSA_DEPTH3_LAST_FIELD = 48;

// Word index (>= 13) of an object whose second block is second.
inline TarvosaWord* tarvosaGC_treeFieldAddress(TarvosaWord* second, int32_t index) {
  TARVOSA_ASSERT(index > TARVOSA_SECOND_BLOCK_LAST_FIELD);
  if (index <= TARVOSA_DEPTH2_LAST_FIELD) {
    if (index <= TARVOSA_DEPTH2_SLOT1_LAST_FIELD)
      return tarvosaGC_toBlock(second[1]) + (index - 13);
    return tarvosaGC_toBlock(second[0]) + (index - 17);
  }
  if (index <= TARVOSA_DEPTH3_LAST_FIELD) {
    uint32_t t = tarvosaGC_treePosition(index, 3);
    return tarvosaGC_toBlock(tarvosaGC_toBlock(second[0])[(t >> 3) % 8]) + t % 8;
  }
  uint32_t d = tarvosaGC_objectTreeDepth(index);
  uint32_t t = tarvosaGC_treePosition(index, d);
  TarvosaWord* block = second;
  for (uint32_t shift = 3 * (d - 1); shift > 0; shift -= 3) {
    block = tarvosaGC_toBlock(block[(t >> shift) % 8]);
  }
  return block + (t % 8);
}

inline TarvosaWord* tarvosaGC_fieldAddress(TarvosaObject obj, int32_t index) {
  TARVOSA_ASSERT(index >= 0);
  if (index < TARVOSA_FIRST_BLOCK_FIELDS) return obj + index;
  TarvosaWord* block = tarvosaGC_toBlock(obj[TARVOSA_FIRST_BLOCK_FIELDS]);
  if (index <= TARVOSA_SECOND_BLOCK_LAST_FIELD)
    return block + (index - TARVOSA_SECOND_BLOCK_OFFSET);
  return tarvosaGC_treeFieldAddress(block, index);
}

// A long or double field occupies words 2k, 2k+1 of one block.
inline TarvosaWord* tarvosaGC_longFieldAddress(TarvosaObject obj, int32_t index) {
  TarvosaWord* pair = tarvosaGC_fieldAddress(obj, index);
  TARVOSA_ASSERT((reinterpret_cast<uintptr_t>(pair) & 7) == 0);
  return pair;
}

// Whether the address path of word index (13-27) exists; a pointer that points back to its own
// block holds only the words stored below it.
inline int tarvosaGC_treePathExists(TarvosaWord* second, int32_t index) {
  uint32_t d = tarvosaGC_objectTreeDepth(index);
  uint32_t t = tarvosaGC_treePosition(index, d);
  TarvosaWord* block = second;
  for (uint32_t level = 1; level < d; level++) {
    uint32_t slot = (t >> (3 * (d - level))) % 8;
    TarvosaWord* next = tarvosaGC_toBlock(block[slot]);
    if (next == NULL) return 0;
    if (next == block) return (t % 8) < slot;
    block = next;
  }
  return 1;
}

inline int tarvosaGC_hasFieldAt(TarvosaObject obj, int32_t index) {
  if (index < TARVOSA_FIRST_BLOCK_FIELDS) return 1;
  if (index > TARVOSA_HAS_FIELD_MAX_INDEX) {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s called with too large argument %d",
                       "tarvosaGC_hasFieldAt", index);
  }
  TarvosaWord* second = tarvosaGC_toBlock(obj[7]);
  if (index >= 25 && (second == NULL || !tarvosaGC_treePathExists(second, 24))) {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s called with too large argument %d",
                       "tarvosaGC_hasFieldAt", index);
  }
  if (second == NULL) return 0;
  if (index <= 12) return 1;
  return tarvosaGC_treePathExists(second, index);
}

inline TarvosaWord tarvosaGC_getField(TarvosaObject obj, int32_t index) {
  return *tarvosaGC_fieldAddress(obj, index);
}
// A plain store of a word that is not a reference.
inline void tarvosaGC_setField(TarvosaObject obj, int32_t index, TarvosaWord value) {
  *tarvosaGC_fieldAddress(obj, index) = value;
}
inline void tarvosaGC_setLongField(TarvosaObject obj, int32_t index, TarvosaWord low,
                                   TarvosaWord high) {
  TarvosaWord* pair = tarvosaGC_longFieldAddress(obj, index);
  pair[0] = low;
  pair[1] = high;
}

// Reference stores: the stored reference is shaded first (NULL stores need no shade).
inline void tarvosaGC_storeRef(TarvosaThreadContext* ct, TarvosaWord* location, TarvosaObject ref) {
  tarvosaGC_shadeNullable(ct, ref);
  *location = tarvosaGC_toWord(ref);
}
inline void tarvosaGC_storeRefWithBarrier(TarvosaThreadContext* ct, TarvosaWord* words,
                                          int32_t index, TarvosaObject ref) {
  tarvosaGC_storeRef(ct, words + index, ref);
}
inline void tarvosaGC_setRefField(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index,
                                  TarvosaObject ref) {
  tarvosaGC_storeRef(ct, tarvosaGC_fieldAddress(obj, index), ref);
}

// Whether the heap word at address is traced (its bit in its block's reference byte).
inline int tarvosaGC_isRefWord(const TarvosaHeap* heap, const TarvosaWord* address) {
  uint32_t word = (tarvosaGC_toWord(address) >> 2) % TARVOSA_BLOCK_WORDS;
  return (tarvosaGC_refByte(tarvosaGC_blockPlace(heap, address)) >> word) & 1;
}
inline int tarvosaGC_isRefField(const TarvosaHeap* heap, TarvosaObject obj, int32_t index) {
  return tarvosaGC_isRefWord(heap, tarvosaGC_fieldAddress(obj, index));
}

inline TarvosaObject tarvosaObject_class(TarvosaObject obj) {
  return tarvosaGC_toBlock(obj[OBJECT_JAVA_CLASS]);
}

// ---- Memory-area index of objects ---------------------------------------------------------

inline uint32_t tarvosaGC_areaIndexOf(TarvosaObject obj) { return obj[OBJECT_MONITOR] & 0xFF; }
inline TarvosaObject tarvosaGC_areaOf(const TarvosaHeap* heap, TarvosaObject obj) {
  return heap->areas[tarvosaGC_areaIndexOf(obj)];
}
inline void tarvosaGC_setAreaIndex(TarvosaObject obj, TarvosaObject area) {
  TarvosaWord index = area == NULL ? 0 : tarvosaGC_getField(area, TARVOSA_AREA_INDEX) & 0xFF;
  obj[OBJECT_MONITOR] = (obj[OBJECT_MONITOR] & ~TarvosaWord{0xFF}) | index;
}
// Scoped areas take the indexes above the heap's 0 and the immortal area's 1.
inline int tarvosaAlloc_isScopedArea(TarvosaObject area) {
  return static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_INDEX)) > 1;
}
// Allocate in the heap for a while: take the current area out and put it back afterwards.
inline TarvosaObject tarvosaAlloc_saveAndClearArea(TarvosaThreadContext* ct) {
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = NULL;
  return area;
}
inline void tarvosaAlloc_restoreArea(TarvosaThreadContext* ct, TarvosaObject area) {
  ct->allocationArea = area;
}
inline int32_t tarvosaAlloc_areaAllocatedBlocks(TarvosaObject area) {
  return static_cast<int32_t>(tarvosaGC_getField(area, TARVOSA_AREA_ALLOCATED_BLOCKS));
}

// ---- Arrays -------------------------------------------------------------------------------

inline uint32_t tarvosaArray_lengthAndDepth(TarvosaObject array) {
  return array[ARRAY_LENGTH_DEPTH];
}
inline uint32_t tarvosaArray_depth(TarvosaObject array) {
  return array[ARRAY_LENGTH_DEPTH] & TARVOSA_ARRAY_DEPTH_MASK;
}
inline int32_t tarvosaArray_length(TarvosaObject array) {
  return static_cast<int32_t>(array[ARRAY_LENGTH_DEPTH] >> 4);
}
inline TarvosaWord* tarvosaArray_elementsAddress(TarvosaObject array) {
  return array + ARRAY_ELEMENTS;
}

// Address of element e of an array of (1 << sizeLog2)-byte elements, in either layout. A tree
// leaf holds 2^b elements (b = 5 - sizeLog2); the top pointers are header words 4-7, and every
// further level takes the next 3 bits of e down to the leaf's b bits.
inline void* tarvosaArray_elementAddress(TarvosaObject array, uint32_t e, uint32_t sizeLog2) {
  uint32_t d = tarvosaArray_depth(array);
  if (d == 0) return reinterpret_cast<uint8_t*>(array + ARRAY_ELEMENTS) + (e << sizeLog2);
  uint32_t b = 5 - sizeLog2;
  uint32_t shift = 3 * (d - 1) + b;
  TarvosaWord* node = tarvosaGC_toBlock(array[ARRAY_ELEMENTS + (e >> shift)]);
  while (shift > b) {
    shift -= 3;
    node = tarvosaGC_toBlock(node[(e >> shift) & 7]);
  }
  return reinterpret_cast<uint8_t*>(node) + ((e & ((1u << b) - 1)) << sizeLog2);
}

// Element access of contiguous (depth 0) arrays; narrow reads answer the element zero-extended.
inline uint32_t tarvosaArray_getByteContiguous(TarvosaObject array, int32_t index) {
  return reinterpret_cast<const uint8_t*>(array + ARRAY_ELEMENTS)[index];
}
inline void tarvosaArray_setByteContiguous(TarvosaObject array, int32_t index, uint32_t value) {
  reinterpret_cast<uint8_t*>(array + ARRAY_ELEMENTS)[index] = static_cast<uint8_t>(value);
}
inline uint32_t tarvosaArray_getCharContiguous(TarvosaObject array, int32_t index) {
  return reinterpret_cast<const uint16_t*>(array + ARRAY_ELEMENTS)[index];
}
inline void tarvosaArray_setCharContiguous(TarvosaObject array, int32_t index, uint32_t value) {
  reinterpret_cast<uint16_t*>(array + ARRAY_ELEMENTS)[index] = static_cast<uint16_t>(value);
}
inline int32_t tarvosaArray_getIntContiguous(TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(array[ARRAY_ELEMENTS + index]);
}
inline void tarvosaArray_setIntContiguous(TarvosaObject array, int32_t index, int32_t value) {
  array[ARRAY_ELEMENTS + index] = static_cast<TarvosaWord>(value);
}

inline uint64_t tarvosaMisc_load64(const TarvosaWord* address) {
  return uint64_t{address[0]} | (uint64_t{address[1]} << 32);
}
inline void tarvosaMisc_store64(TarvosaWord* address, TarvosaWord low, TarvosaWord high) {
  address[0] = low;
  address[1] = high;
}
inline uint64_t tarvosaArray_getLongContiguous(TarvosaObject array, int32_t index) {
  return tarvosaMisc_load64(array + ARRAY_ELEMENTS + 2 * index);
}
inline void tarvosaArray_setLongContiguous(TarvosaObject array, int32_t index, TarvosaWord low,
                                           TarvosaWord high) {
  tarvosaMisc_store64(array + ARRAY_ELEMENTS + 2 * index, low, high);
}

// 32-byte leaves needed for elements of width bytes.
inline uint32_t tarvosaArray_leafCount(uint32_t elements, uint32_t width) {
  if (width <= TARVOSA_BLOCK_BYTES) {
    uint32_t perLeaf = TARVOSA_BLOCK_BYTES / width;
    return (elements + perLeaf - 1) / perLeaf;
  }
  return elements * (width / TARVOSA_BLOCK_BYTES);
}

// Word element index of a VM-internal int array, and whether that word holds a reference.
inline int tarvosaArray_getSlot(const TarvosaHeap* heap, TarvosaObject array, int32_t index,
                                TarvosaWord* rawOut, TarvosaObject* refOut) {
  TarvosaWord* word = static_cast<TarvosaWord*>(tarvosaArray_elementAddress(array, index, 2));
  if (tarvosaGC_isRefWord(heap, word)) {
    *refOut = tarvosaGC_toBlock(*word);
    return 1;
  }
  *rawOut = *word;
  return 0;
}

// Words the array's blocks can hold for a request of words: the last block's slack included
// (a contiguous array's data starts at word 4 of its first block).
inline uint32_t tarvosaArray_capacityWords(TarvosaObject array, uint32_t words) {
  uint32_t h = tarvosaArray_depth(array) == 0 ? ARRAY_ELEMENTS : 0;
  return ((words + h + 7) & ~7u) - h;
}
// The same for the array's own length in elements of width bytes.
inline uint32_t tarvosaArray_capacityElements(TarvosaObject array, uint32_t width) {
  uint64_t words = (uint64_t{static_cast<uint32_t>(tarvosaArray_length(array))} * width + 3) / 4;
  return static_cast<uint32_t>(tarvosaArray_capacityWords(array, static_cast<uint32_t>(words)) * 4 /
                               width);
}
inline uint32_t tarvosaArray_capacityChars(TarvosaObject array) {
  return tarvosaArray_capacityElements(array, 2);
}
inline uint32_t tarvosaArray_capacityOfLength(TarvosaObject array) {
  return tarvosaArray_capacityWords(array, static_cast<uint32_t>(tarvosaArray_length(array)));
}

// value rounded up to a multiple of 4 * n (a power of two).
inline uint32_t tarvosaGC_roundUpToUnits(uint32_t value, uint32_t n) {
  return (value + 4 * n - 1) & ~(4 * n - 1);
}

// ---- Readers of byte sequences (big-endian, no end check) ---------------------------------

inline uint32_t tarvosaClassReader_readDataU1(int32_t* pos, const uint8_t* data) {
  return data[(*pos)++];
}
inline uint32_t tarvosaClassReader_readDataU2(int32_t* pos, const uint8_t* data) {
  uint32_t high = tarvosaClassReader_readDataU1(pos, data);
  return (high << 8) | tarvosaClassReader_readDataU1(pos, data);
}
inline uint32_t tarvosaClassReader_readDataU4(int32_t* pos, const uint8_t* data) {
  uint32_t high = tarvosaClassReader_readDataU2(pos, data);
  return (high << 16) | tarvosaClassReader_readDataU2(pos, data);
}
// One byte below 0x80; two bytes 0x80-0xDF (0x80 followed by a byte below 0x80 is that byte
// minus 128); from 0xE0 on, the next four bytes.
inline int32_t tarvosaClassReader_readCompressedNumber(int32_t* pos, const uint8_t* data) {
  uint32_t b = tarvosaClassReader_readDataU1(pos, data);
  if (b < 0x80) return static_cast<int32_t>(b);
  if (b >= 0xE0) return static_cast<int32_t>(tarvosaClassReader_readDataU4(pos, data));
  uint32_t c = tarvosaClassReader_readDataU1(pos, data);
  if (b == 0x80 && c < 0x80) return static_cast<int32_t>(c) - 128;
  return static_cast<int32_t>(((b - 0x80) << 8) | c);
}

// ---- Reserved memory -----------------------------------------------------------------------

// Whether the thread may allocate from the reserve: its base priority is at least the heap's
// reserve priority and it is not least eligible. The priority code keeps it current.
inline void tarvosaGC_updateReservedMemoryUse(TarvosaThreadContext* ct) {
  if (ct->heap == NULL) return;  // not bound to a heap yet
  ct->usesReservedMemory =
      ct->basePriority < ct->heap->reservePriority || ct->leastEligible ? 0 : 1;
}

// ---- Thread state, preemption and the native stack ----------------------------------------

inline void tarvosaScheduler_poll(TarvosaThreadContext* ct) {
  if (ct->state != TARVOSA_STATE_RUNNING) tarvosaScheduler_yieldPoint(ct);
}

// VM state (0) -> native state (2), serving any request posted to the thread first. Core uses
// these too, so their slow paths reach the scheduler through its hooks.
inline void tarvosaThread_enterNative(TarvosaThreadContext* ct) {
  for (;;) {
    if (ct->stopRequest) __atomic_store_n(&ct->state, TARVOSA_STATE_RESCHEDULE, __ATOMIC_SEQ_CST);
    if (ct->state != TARVOSA_STATE_RUNNING) tarvosaHooks_cpu.yieldBeforeNative(ct);
    int32_t expected = TARVOSA_STATE_RUNNING;
    if (__atomic_compare_exchange_n(&ct->state, &expected, TARVOSA_STATE_NATIVE, false,
                                    __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
      return;
    }
  }
}
inline void tarvosaThread_leaveNative(TarvosaThreadContext* ct) {
  int32_t expected = TARVOSA_STATE_NATIVE;
  if (!__atomic_compare_exchange_n(&ct->state, &expected, TARVOSA_STATE_RUNNING, false,
                                   __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
    tarvosaHooks_cpu.returnFromNative(ct);
  }
}

// Preemption is honoured only while noPreemptDepth <= 0.
inline void tarvosaScheduler_disablePreemption(TarvosaThreadContext* ct) { ct->noPreemptDepth++; }
inline void tarvosaScheduler_enablePreemption(TarvosaThreadContext* ct) { ct->noPreemptDepth--; }
inline void tarvosaScheduler_clearPreemptionDepth(TarvosaThreadContext* ct) {
  if (ct->noPreemptDepth > 0) ct->noPreemptDepth = 0;
}

// Native stack left below the caller's frame, saturated to 32 bits; <= 0 means the stack is
// exhausted.
__attribute__((always_inline)) inline int32_t tarvosaThread_nativeStackLeft(
    TarvosaThreadContext* ct) {
  volatile char here = 0;
  intptr_t left =
      static_cast<intptr_t>(reinterpret_cast<uintptr_t>(&here) - ct->nativeStackLimit) + 3;
  return left > INT32_MAX ? INT32_MAX : left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
}
__attribute__((always_inline)) inline int tarvosaThread_nativeStackExhausted(
    TarvosaThreadContext* ct) {
  return tarvosaThread_nativeStackLeft(ct) <= 0;
}
