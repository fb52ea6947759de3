// The block heap's records: chunks, block groups, free ranges and the heap record itself.
// Objects are built from 32-byte blocks that never move; see object.h for word addressing.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// A block is 8 words, 32 bytes, 32-byte aligned.
constexpr uint32_t TARVOSA_BLOCK_WORDS = 8;
constexpr uint32_t TARVOSA_BLOCK_BYTES = 32;
// At most 256 chunks: the page table holds a chunk index in one byte.
constexpr int TARVOSA_MAX_CHUNKS = 256;
// Memory-area indexes live in the low byte of header word 2.
constexpr int TARVOSA_MAX_AREAS = 256;

// Collector phases.
constexpr int32_t GC_PHASE_INIT = 1;
constexpr int32_t GC_PHASE_STOPPED = 2;
constexpr int32_t GC_PHASE_MARK = 3;
constexpr int32_t GC_PHASE_SWEEP = 9;

typedef TarvosaWord TarvosaBlock[TARVOSA_BLOCK_WORDS];

// One per contiguous piece of heap memory: blocks, then group records, then this descriptor.
struct TarvosaChunk {
  uint32_t index;            // position in the chunk table; the byte stored in the page table
  TarvosaChunk* next;        // next chunk in table order
  uint32_t blocksInUse;      // blocks made usable so far, including the end marker
  uint32_t initialBlocks;    // blocks to make usable when the chunk is registered
  uint32_t capacityBlocks;   // blocks the chunk can ever hold
  TarvosaWord* blockBase;    // block 0, 32-byte aligned
  struct TarvosaBlockGroup* groupBase;
};
static_assert(sizeof(TarvosaChunk) == 28);

// GC data of 8 consecutive blocks.
struct TarvosaBlockGroup {
  uint8_t refBytes[8];       // bit w of byte k: word w of block k is a traced pointer
  TarvosaWord* greyLink;     // grey-list link while a non-start block of the group is grey
  uint32_t stateBits;        // 4 bits per block: colour code, object start, continues
};
static_assert(sizeof(TarvosaBlockGroup) == 16);

typedef int (*TarvosaAllocStep)(TarvosaThreadContext* ct, int32_t blocks);
typedef int32_t (*TarvosaPhaseStep)(TarvosaThreadContext* ct, int32_t budget);
typedef void (*TarvosaLowMemoryHook)(TarvosaThreadContext* ct);

// The heap and collector record, embedded in the VM record and reached as ct->heap.
struct TarvosaHeap {
  TarvosaWord* greyList;           // head of the grey list; 1 = empty
  TarvosaWord white;               // GC word of unmarked objects this cycle
  int32_t totalBlocks;
  int32_t freeBlocks;              // blocks neither allocated nor held in the reserve
  TarvosaAllocStep allocStep;
  int32_t workRate;                // GC work per block, in eighths of a unit
  int32_t workCarry;
  int32_t bulkThreshold;           // -1 = recompute the rate at the next block
  int32_t bandLow, bandHigh;
  int32_t lowWater;                // totalBlocks / 9
  int32_t criticalWater;           // totalBlocks / 384
  int32_t gcMode;                  // 0 dynamic, > 0 constant work, < 0 non-incremental
  int32_t constWork;
  int32_t fixedRate;               // -1 when the fixed-rate mode is off
  int32_t freeMin;
  int32_t reservePercent;
  int32_t reserveTarget;           // -1 = no reserved memory
  int32_t reserveHeld;
  int32_t reserveMin;
  int32_t reservePriority;
  TarvosaThreadContext* reserveWaiter;
  const uint8_t* pageTable;        // biased: indexed directly by address >> 12
  int32_t cycleCount;
  TarvosaWord black;               // GC word of marked and newly allocated objects
  uint32_t whiteCode, blackCode;   // colour codes in the state nibbles
  TarvosaWord* freeHead;           // free ranges in address order
  TarvosaWord* freeTail;
  TarvosaChunk* chunks[TARVOSA_MAX_CHUNKS];
  int32_t chunkCount;
  uint32_t pageLow, pageHigh;      // address range the page table covers
  TarvosaWord* poolFreeList;       // free ranges of the immortal/scoped memory pool
  int32_t immortalBlocks, scopedBlocks;
  TarvosaObject areaList;
  TarvosaObject areas[TARVOSA_MAX_AREAS];
  TarvosaWord* largestFree;
  int32_t phase;
  TarvosaPhaseStep phaseStep;
  TarvosaPhaseStep markStep;
  TarvosaWord* sweepPos;
  TarvosaWord* sweepRange;
  TarvosaThreadContext* finalizerWaiter;
  TarvosaObject rootList;          // head node of the permanent root list
  TarvosaObject refLists[4];       // discovered references: soft, weak, final, other
  int32_t refListIndex;            // -1 = none being processed
  int32_t weakCleared;
  TarvosaObject pendingList;       // cleared Cleaner objects for the reference handler
  int32_t softPercent;
  int32_t softThreshold;
  int32_t extraWork;
  int32_t extraWorkCounter;
  volatile int32_t pendingFinalizers;
  volatile int32_t pendingFinalizersPeak;
  int32_t forceTreeArrays;
  TarvosaLowMemoryHook lowMemoryHook;
  TarvosaWord* bootstrapRoots;     // words 1-7: root stack of a thread without its own
  TarvosaObject heapMonitor;       // serializes allocation of thread reference maps
  int64_t inspectionTimes[2];
};

// A free range: word 3 its length in blocks, word 4 the next range, word 5 the previous one.
constexpr int TARVOSA_FREE_RANGE_LENGTH = 3;
constexpr int TARVOSA_FREE_RANGE_NEXT = 4;
constexpr int TARVOSA_FREE_RANGE_PREV = 5;
