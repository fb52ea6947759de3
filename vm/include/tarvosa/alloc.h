// Allocation of blocks, objects and arrays in the block heap. Every allocator returns NULL when
// memory or the thread's quota is exhausted; none of them crashes or throws.
#pragma once

#include "tarvosa/object.h"

// An object of nWords words whose reference words are the set bits of refMask (bit n = word n).
TarvosaObject tarvosaAlloc_allocObject(TarvosaThreadContext* ct, uint32_t refMask, int32_t nWords);
// The same, made a permanent root of the collector.
TarvosaObject tarvosaAlloc_allocRootObject(TarvosaThreadContext* ct, uint32_t refMask,
                                           int32_t nWords);
// Sets obj's class word (unless cls is NULL) and its area index.
inline void tarvosaGC_setObjectClassAndArea(TarvosaThreadContext* ct, TarvosaObject obj,
                                            TarvosaObject cls, TarvosaObject area) {
  if (cls != NULL) tarvosaGC_setRefField(ct, obj, OBJECT_JAVA_CLASS, cls);
  tarvosaGC_setAreaIndex(obj, area);
}
// The immortal area whenever immortal memory is configured, else NULL.
TarvosaObject tarvosaAlloc_immortalArea(TarvosaThreadContext* ct);
// The area of the VM's own lasting objects: the immortal area under strict RTSJ, else NULL (the
// heap).
TarvosaObject tarvosaAlloc_permanentArea(TarvosaThreadContext* ct);
// Stores the three quotas (-1 = none); any limit >= 0 ends quotaUnlimited; reset = 1 zeroes the
// counts.
void tarvosaAlloc_setThreadQuota(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                 int32_t heapLimit, int32_t areaLimit, int32_t thirdLimit,
                                 int32_t reset);
// A small rooted VM object used only as a monitor; NULL when out of memory.
TarvosaObject tarvosaAlloc_newMonitorObject(TarvosaThreadContext* ct);
// An object laid out by a reference-map bit set: an int array whose element 0 is the number of
// words and whose bit w of element w / 32 + 1 says whether word w is a reference.
TarvosaObject tarvosaAlloc_allocObjectByRefMap(TarvosaThreadContext* ct, TarvosaObject refMap);
TarvosaObject tarvosaAlloc_allocRootObjectByRefMap(TarvosaThreadContext* ct, TarvosaObject refMap);
// The same as allocObject and allocRootObject, in the heap whatever the current memory area is.
TarvosaObject tarvosaAlloc_allocHeapObject(TarvosaThreadContext* ct, uint32_t refMask,
                                           int32_t nWords);
TarvosaObject tarvosaAlloc_allocRootHeapObject(TarvosaThreadContext* ct, uint32_t refMask,
                                               int32_t nWords);

// Arrays without a class word (the caller sets it); length elements of the named kind.
TarvosaObject tarvosaAlloc_allocByteArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocCharArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocIntArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocFloatArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocLongArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocRefArray(TarvosaThreadContext* ct, int32_t length);
// A primitive array of the given data words whose word 3 records length.
TarvosaObject tarvosaAlloc_allocWordArray(TarvosaThreadContext* ct, int32_t words, int32_t length);

// Gives an allocated header block (a String being created) the storage of length chars.
TarvosaObject tarvosaAlloc_initCharArray(TarvosaThreadContext* ct, TarvosaObject array,
                                         int32_t length);
// The array with newLength elements: in place when its blocks hold them, else a copy (NULL array
// = length 0); NULL when a new array cannot be had.
TarvosaObject tarvosaArray_resizeRefArray(TarvosaThreadContext* ct, TarvosaObject array,
                                          int32_t newLength);

// Reference-map bit sets: an int array of (nBits + 38) / 32 + 1 elements, element 0 = nBits.
TarvosaObject tarvosaAlloc_allocBitSet(TarvosaThreadContext* ct, int32_t nBits);
TarvosaObject tarvosaAlloc_allocRootBitSet(TarvosaThreadContext* ct, int32_t nBits);
void tarvosaArray_setBit(TarvosaObject bitSet, uint32_t bit);
int tarvosaArray_testBit(TarvosaObject bitSet, uint32_t bit);

// Objects never move: pinning does nothing and every object is immovable.
void tarvosaGC_pinObject(TarvosaThreadContext* ct, TarvosaObject obj);
int tarvosaGC_isImmovable(const TarvosaHeap* heap, TarvosaObject obj);

// Sizes: blocks of an object of nWords words; the smallest tree depth d with 4 * 8^d >= words;
// blocks of a tree array of that many data words at depth d.
int32_t tarvosaGC_objectBlockCount(int32_t nWords);
uint32_t tarvosaAlloc_arrayTreeDepth(uint32_t words);
uint32_t tarvosaAlloc_arrayTreeBlocks(uint32_t words, uint32_t depth);

// count bits (<= 32) from bit start of mask, or of the bit set when bitSet is not NULL.
uint32_t tarvosaAlloc_maskBits(uint32_t start, TarvosaObject bitSet, uint32_t mask, uint32_t count);

// Free blocks above the dynamic step's bulk threshold (none while it is -1): taken at once at
// the current rate.
inline int32_t tarvosaGC_blocksAbove(const TarvosaHeap* heap) {
  if (static_cast<uint32_t>(heap->freeBlocks) <= static_cast<uint32_t>(heap->bulkThreshold))
    return 0;
  return heap->freeBlocks - heap->bulkThreshold;
}

// Sets heap.freeFloor from the step, the rate and the threshold after any of them changed.
inline void tarvosaGC_updateFreeFloor(TarvosaHeap* heap) {
  int rateZero = heap->allocStep == tarvosaGC_stepDynamic && heap->workRate <= 0;
  heap->freeFloor = rateZero && heap->bulkThreshold >= 0 ? heap->bulkThreshold : INT32_MAX;
}
// No payment without work until the rate is computed again.
inline void tarvosaGC_dropBulkThreshold(TarvosaHeap* heap) {
  heap->bulkThreshold = -1;
  heap->freeFloor = INT32_MAX;
}

// The payment most allocations make: the dynamic step's blocks above its threshold, at rate 0,
// on a thread with nothing to serve, taken with neither work nor a poll. 0 (nothing done) when
// the blocks need the paced path.
inline int tarvosaGC_payWithoutWork(TarvosaThreadContext* ct, int32_t blocks) {
  TarvosaHeap* heap = ct->heap;
  if (int64_t{heap->freeBlocks} - blocks < heap->freeFloor || blocks <= 0 ||
      ct->state != TARVOSA_STATE_RUNNING)
    return 0;
  heap->freeBlocks -= blocks;
  heap->counters.payments++;
  heap->counters.blocksPaid += blocks;
  return 1;
}

// The payment without work where the build allows it: the stress build runs its cycle first, in
// tarvosaGC_payPaced, so there it is 0 always.
inline int tarvosaGC_payAtOnce(TarvosaThreadContext* ct, int32_t blocks) {
#if defined(TARVOSA_GC_STRESS)
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(blocks);
  return 0;
#else
  return tarvosaGC_payWithoutWork(ct, blocks);
#endif
}

// Pays for blocks through heap.allocStep: every allocation of the heap goes through here.
inline int tarvosaGC_pay(TarvosaThreadContext* ct, int32_t blocks) {
  return tarvosaGC_payAtOnce(ct, blocks) || tarvosaGC_payPaced(ct, blocks);
}

// Block taking. The caller of takeBlock has paid for the block (freeBlocks counted it).
int tarvosaAlloc_chargeQuota(TarvosaThreadContext* ct, int32_t blocks);
TarvosaWord* tarvosaAlloc_allocBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart);
TarvosaWord* tarvosaGC_takeBlock(TarvosaHeap* heap, uint8_t refByte, int isStart);
TarvosaWord* tarvosaGC_payAndTakeBlock(TarvosaThreadContext* ct, uint8_t refByte, int isStart);
TarvosaWord* tarvosaGC_takeRun(TarvosaThreadContext* ct, int32_t blocks, uint8_t firstRefByte,
                               uint8_t otherRefByte);
TarvosaWord* tarvosaGC_reserveRun(TarvosaThreadContext* ct, int32_t blocks, uint8_t refByte);
void tarvosaGC_giveBack(TarvosaHeap* heap, int32_t blocks);
int tarvosaGC_takeFree(TarvosaHeap* heap, int32_t blocks);

// Memory areas (memory_area.cpp). Backing-memory results:
constexpr int32_t TARVOSA_ALLOC_AREA_OK = 0;
constexpr int32_t TARVOSA_ALLOC_AREA_TOO_MANY = 2;
constexpr int32_t TARVOSA_ALLOC_AREA_OUT_OF_MEMORY = 3;
constexpr int32_t TARVOSA_ALLOC_AREA_OUTSIDE_HOST = 4;  // a stacked child that does not fit
int32_t tarvosaAlloc_assignAreaIndex(TarvosaThreadContext* ct, TarvosaObject area);
int32_t tarvosaAlloc_allocateBackingMemory(TarvosaThreadContext* ct, int32_t blocks,
                                           TarvosaObject area);
void tarvosaAlloc_linkArea(TarvosaHeap* heap, TarvosaObject area);
TarvosaWord* tarvosaAlloc_areaBlock(TarvosaThreadContext* ct, uint8_t refByte);
TarvosaWord* tarvosaAlloc_stackedAreaBlock(TarvosaThreadContext* ct, uint8_t refByte);
// Returns the area's backing memory to the pool (merging touching ranges); its index and link go.
void tarvosaAlloc_freeBackingMemory(TarvosaThreadContext* ct, TarvosaObject area);
// An area without backing memory of its own (a stacked child): an index and the link (0), or 2.
int32_t tarvosaAlloc_registerArea(TarvosaThreadContext* ct, TarvosaObject area);
void tarvosaAlloc_unregisterArea(TarvosaThreadContext* ct, TarvosaObject area);
// Places a stacked area inside its parent, a stacked area with backing memory (its host): the
// area's numBlocks blocks start guestOffset blocks into the host's, or its own blocks
// (backingMemorySize) end there when containerOffset is not -1. The place must lie past the
// host's own blocks and inside its stretch, and the area must not be in use. Then the area is
// registered: 0, 2 (no free index: the area keeps no place) or 4 (refused).
int32_t tarvosaAlloc_placeStackedChild(TarvosaThreadContext* ct, TarvosaObject area);
// Whether the area is a stacked area placed inside its parent's backing memory.
int tarvosaAlloc_isStackedChild(const TarvosaHeap* heap, TarvosaObject area);
void tarvosaAlloc_unlinkArea(TarvosaObject area, TarvosaHeap* heap);
void tarvosaAlloc_releaseAreaIndex(TarvosaObject area, TarvosaHeap* heap);
// firstBlock NULL, numBlocks -1, allocatedBlocks 0.
void tarvosaAlloc_resetArea(TarvosaObject area);
// Merges a pool range with the following one when they touch.
void tarvosaAlloc_mergeWithNext(TarvosaWord* range);
// Clear the reference bytes of the blocks handed out and the counter (plain and stacked areas).
void tarvosaGC_clearMemoryArea(TarvosaThreadContext* ct, TarvosaObject area);
void tarvosaGC_clearStackedArea(TarvosaObject area, TarvosaThreadContext* ct);

// The current Java thread's stack of areas: java.lang.Thread's scopeStack (an Object[]) and
// scopeStackTop; ct.allocationArea caches the top (NULL when empty: the heap).
// Pushes area, growing a full array to 2 * length + 3 (OutOfMemoryError when it cannot); answers
// the former content of the slot used, NULL without a Java thread.
TarvosaObject tarvosaAlloc_enterArea(TarvosaThreadContext* ct, TarvosaObject area);
// Pops the top and leaves replacement in its slot; answers the popped area. The caller has
// checked that the stack is not empty.
TarvosaObject tarvosaAlloc_leaveArea(TarvosaThreadContext* ct, TarvosaObject replacement);
// The stack's depth, 0 without a Java thread.
int32_t tarvosaAlloc_areaStackDepth(TarvosaThreadContext* ct);
// Entry i of the stack array, NULL when there is no array or i lies outside it.
TarvosaObject tarvosaAlloc_areaStackEntry(TarvosaThreadContext* ct, int32_t i);
// Sets the depth; answers the old one, or -1 (nothing changed) for a depth outside 0 .. the
// array's length, which the array could not hold.
int32_t tarvosaAlloc_setAreaStackDepth(TarvosaThreadContext* ct, int32_t depth);
// ct.allocationArea = the top of the stack, NULL when empty or without a Java thread.
void tarvosaAlloc_refreshCurrentArea(TarvosaThreadContext* ct);
