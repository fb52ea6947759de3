// The block heap's records: chunks, block groups, free ranges and the heap record itself.
// Objects are built from 32-byte blocks that never move; see object.h for word addressing.
#pragma once

#include "tarvosa/field_layout.h"
#include "tarvosa/types.h"

struct TarvosaThreadContext;

// A block is 8 words, 32 bytes, 32-byte aligned.
constexpr uint32_t TARVOSA_BLOCK_WORDS = 8;
constexpr uint32_t TARVOSA_BLOCK_BYTES = 32;
// At most 256 chunks: the page table holds a chunk index in one byte.
constexpr int TARVOSA_MAX_CHUNKS = 256;
// Memory-area indexes live in the low byte of header word 2.
constexpr int TARVOSA_MAX_AREAS = 256;

// Every 8 blocks cost 256 bytes of blocks and one 16-byte group record.
constexpr uint32_t TARVOSA_GROUP_BLOCKS = 8;
constexpr uint32_t TARVOSA_GROUP_COST = 272;
// The chunk descriptor that follows a chunk's group records.
constexpr uint32_t TARVOSA_CHUNK_DESCRIPTOR_BYTES = 28;
// A chunk starts with at least 2,048 usable blocks (64 KB), so its group records alone span
// more than a page and no page of blocks is shared by two chunks.
constexpr uint32_t TARVOSA_MIN_CHUNK_GROUPS = 256;
// The page table maps 4 KB pages to chunk indexes.
constexpr uint32_t TARVOSA_PAGE_SHIFT = 12;

// State nibble of a block: colour code in bits 0-1, then the object-start and continues bits.
constexpr uint32_t TARVOSA_COLOUR_MASK = 3;
constexpr uint32_t TARVOSA_COLOUR_GREY = 3;
constexpr uint32_t TARVOSA_NIBBLE_START = 4;
constexpr uint32_t TARVOSA_NIBBLE_CONTINUES = 8;
// Start and continues without a colour: the end-marker block of a chunk's usable part.
constexpr uint32_t TARVOSA_NIBBLE_END_MARKER = 12;

// The grey list ends in 1, a value no block address can take.
constexpr uintptr_t TARVOSA_GREY_END = 1;

// Reference bytes the heap itself uses.
constexpr uint8_t TARVOSA_REFS_NONE = 0;
constexpr uint8_t TARVOSA_REFS_ALL = 255;
constexpr uint8_t TARVOSA_REFS_LIST_HEAD = 6;        // words 1, 2: next, previous
constexpr uint8_t TARVOSA_REFS_ROOT_NODE = 14;       // words 1, 2 and the rooted object in word 3
constexpr uint8_t TARVOSA_REFS_ROOT_STACK = 254;     // words 1-7: the bootstrap root stack
constexpr uint8_t TARVOSA_REFS_ARRAY_PRIMITIVE = 2;  // header of a contiguous primitive array
constexpr uint8_t TARVOSA_REFS_ARRAY_HEADER = 242;   // class word and top words 4-7

// gcMode of the non-incremental mode whose collections run with preemption disabled.
constexpr int32_t TARVOSA_GC_MODE_ATOMIC = -2;

// Collector phases.
constexpr int32_t GC_PHASE_INIT = 1;
constexpr int32_t GC_PHASE_STOPPED = 2;
constexpr int32_t GC_PHASE_MARK = 3;
constexpr int32_t GC_PHASE_SWEEP = 9;

typedef TarvosaWord TarvosaBlock[TARVOSA_BLOCK_WORDS];

// One per contiguous piece of heap memory: blocks, then group records, then this descriptor.
struct TarvosaChunk {
  uint32_t index;  // position in the chunk table; the byte stored in the page table
  TarvosaLowPtr<TarvosaChunk> next;      // next chunk in table order
  uint32_t blocksInUse;                  // blocks made usable so far; each growth step ends in an
                                         // end marker, the last of them the chunk's end
  uint32_t initialBlocks;                // blocks to make usable when the chunk is registered
  uint32_t capacityBlocks;               // blocks the chunk can ever hold
  TarvosaLowPtr<TarvosaWord> blockBase;  // block 0, 32-byte aligned
  TarvosaLowPtr<struct TarvosaBlockGroup> groupBase;
};
static_assert(sizeof(TarvosaChunk) == 28);

// GC data of 8 consecutive blocks.
struct TarvosaBlockGroup {
  uint8_t refBytes[8];                  // bit w of byte k: word w of block k is a traced pointer
  TarvosaLowPtr<TarvosaWord> greyLink;  // grey-list link while a non-start block is grey
  uint32_t stateBits;                   // 4 bits per block: colour code, object start, continues
};
static_assert(sizeof(TarvosaBlockGroup) == 16);

// Where the GC data of a heap block lives: its group and its position k (0-7) in the group.
struct TarvosaBlockPlace {
  TarvosaBlockGroup* group;
  uint32_t k;
};

// Shades the marker has queued and not done yet (gc_mark.cpp); they stay queued across mark
// steps and none is left when marking ends.
constexpr uint32_t TARVOSA_SHADE_RING_SIZE = 16;  // 8 shades take less than a memory latency
constexpr uint32_t TARVOSA_SHADED_FILTER_SIZE = 16384;
struct TarvosaShadeRing {
  TarvosaWord* blocks[TARVOSA_SHADE_RING_SIZE];
  uint32_t entered;  // shades that entered since the ring was last empty, below 2 * size
  // Targets shaded or queued in this cycle, by their address bits; 0 is never a target.
  TarvosaWord shaded[TARVOSA_SHADED_FILTER_SIZE];
  int32_t shadedCycle;  // the cycle whose targets shaded holds
};

typedef int (*TarvosaAllocStep)(TarvosaThreadContext* ct, int32_t blocks);
typedef int32_t (*TarvosaPhaseStep)(TarvosaThreadContext* ct, int32_t budget);
typedef void (*TarvosaLowMemoryHook)(TarvosaThreadContext* ct);

// What the collector and the pacing did, counted on the CPU holder. -verbose:gc prints them per
// cycle and at exit; together with TarvosaHeap.cycleCount they are the collector's figures for
// tools and management.
struct TarvosaGCCounters {
  int64_t payments;       // allocation steps entered (each heap allocation, or a part of it)
  int64_t blocksPaid;     // blocks those steps paid for
  int64_t workUnits;      // collector work the steps did, in units
  int64_t maxBlockUnits;  // the most units a step of an ended cycle did per block it paid for
  int64_t rateChanges;    // recomputations of the dynamic work rate
  int64_t rangeSteps;     // free ranges looked at for contiguous runs
  int64_t treeBlocks;     // blocks of object and array trees
  int64_t workNanos;      // wall time in bursts of collector work, preemption included
  int64_t maxWorkNanos;   // the longest such burst of an ended cycle
  int64_t burstStart;     // start of the burst in progress
  int32_t burstDepth;     // nesting of bursts (a full collection inside a step)
  int64_t cycleMaxUnits;  // maxBlockUnits and maxWorkNanos of the cycle in progress
  int64_t cycleMaxNanos;
  int64_t pageFaults;  // the process's page faults and involuntary switches, read by reports
  int64_t preempted;
};
// Free ranges kept beside the largest for runs (TarvosaHeap.spareFree).
constexpr int32_t TARVOSA_SPARE_RANGES = 4;

// The heap and collector record, embedded in the VM record and reached as ct->heap.
struct TarvosaHeap {
  TarvosaWord* greyList;  // head of the grey list; 1 = empty
  TarvosaWord white;      // GC word of unmarked objects this cycle
  int32_t totalBlocks;
  int32_t freeBlocks;  // blocks neither allocated nor held in the reserve
  TarvosaAllocStep allocStep;
  int32_t workRate;  // GC work per block, in eighths of a unit
  int32_t workCarry;
  int32_t bulkThreshold;  // -1 = recompute the rate at the next block
  // Payments without work leave at least this many free blocks: bulkThreshold while the dynamic
  // step runs at rate 0, else INT32_MAX (none). tarvosaGC_updateFreeFloor keeps it.
  int32_t freeFloor;
  int32_t bandLow, bandHigh;
  int32_t lowWater;       // totalBlocks / 9
  int32_t criticalWater;  // totalBlocks / 384
  int32_t gcMode;         // 0 dynamic, > 0 constant work, < 0 non-incremental
  int32_t constWork;
  int32_t fixedRate;  // -1 when the fixed-rate mode is off
  int32_t freeMin;
  int32_t reservePercent;
  int32_t reserveTarget;  // -1 = no reserved memory
  int32_t reserveHeld;
  int32_t reserveMin;
  int32_t reservePriority;
  TarvosaThreadContext* reserveWaiter;
  uint8_t* pageTable;  // biased: indexed directly by address >> 12
  int32_t cycleCount;
  TarvosaWord black;              // GC word of marked and newly allocated objects
  uint32_t whiteCode, blackCode;  // colour codes in the state nibbles
  TarvosaWord* freeHead;          // free ranges in address order
  TarvosaWord* freeTail;
  TarvosaChunk* chunks[TARVOSA_MAX_CHUNKS];
  int32_t chunkCount;
  uint32_t pageLow, pageHigh;  // address range the page table covers
  TarvosaWord* poolFreeList;   // free ranges of the immortal/scoped memory pool
  int32_t immortalBlocks, scopedBlocks;
  TarvosaObject areaList;
  TarvosaObject areas[TARVOSA_MAX_AREAS];
  TarvosaWord* largestFree;
  // Other long free ranges (tarvosaGC_noteFreeRange): where a run fits neither the first range
  // nor the largest, allocation tries these before it builds a tree. NULL slots are empty; a
  // range leaves its slot as it leaves the free list.
  TarvosaWord* spareFree[TARVOSA_SPARE_RANGES];
  int32_t phase;
  TarvosaPhaseStep phaseStep;
  TarvosaPhaseStep markStep;
  TarvosaWord* sweepPos;
  TarvosaWord* sweepRange;
  TarvosaThreadContext* finalizerWaiter;
  TarvosaObject rootList;     // head node of the permanent root list
  TarvosaObject refLists[4];  // discovered references: soft, weak, final, other
  int32_t refListIndex;       // -1 = none being processed
  int32_t weakCleared;
  TarvosaObject pendingList;  // cleared Cleaner objects for the reference handler
  int32_t softPercent;
  int32_t softThreshold;
  int32_t extraWork;
  int32_t extraWorkCounter;
  volatile int32_t pendingFinalizers;
  volatile int32_t pendingFinalizersPeak;
  int32_t forceTreeArrays;
  TarvosaLowMemoryHook lowMemoryHook;
  TarvosaWord* bootstrapRoots;  // words 1-7: root stack of a thread without its own
  TarvosaObject heapMonitor;    // serializes allocation of thread reference maps
  int64_t inspectionTimes[2];
  // The most blocks that objects of the Java heap held at the end of a cycle (memory areas and
  // reserved memory left out): an upper bound of what reachable objects needed.
  int32_t maxUsedBlocks;
  // What the management interface reports beside the counters: cycles whose sweep ended, the
  // most used blocks (tarvosaGC_usedBlocks) seen at the start of a sweep and what a sweep's end
  // left.
  int64_t cyclesCompleted;
  int32_t peakUsedBlocks;
  int32_t usedAfterCycle;
  TarvosaGCCounters counters;
  TarvosaGCCounters reported;  // the counters at the end of the last cycle
  TarvosaShadeRing shadeRing;
};

// A free range: word 3 its length in blocks, word 4 the next range, word 5 the previous one.
constexpr int TARVOSA_FREE_RANGE_LENGTH = 3;
constexpr int TARVOSA_FREE_RANGE_NEXT = 4;
constexpr int TARVOSA_FREE_RANGE_PREV = 5;

// What start-up hands to tarvosaGC_init: the heap memory, the page table and the configuration.
struct TarvosaHeapSetup {
  uint8_t* start;            // heap memory reserved at start-up
  uint8_t* capacityEnd;      // end of the reserve
  uint8_t* initialEnd;       // end of the part made usable at once
  uint8_t* pageTableBuffer;  // zeroed, one byte per page of [pageLow, pageHigh)
  uint32_t pageLow, pageHigh;
  int32_t fixedRate;      // != 0 selects the fixed-rate pacing
  int32_t incrementMode;  // 0 dynamic, > 0 constant work, < 0 non-incremental
  int32_t constantWork;
  int32_t reservePercent;  // share of new blocks kept as reserved memory
  int32_t refMapSlots;     // the main thread's reference map: stack capacity + 32
  int64_t immortalBytes, scopedBytes;
  TarvosaLowMemoryHook lowMemoryHook;  // heap growth; NULL = none
};

// Set-up and start of the heap and collector (gc_heap.cpp).
int tarvosaGC_init(TarvosaThreadContext* ct, TarvosaHeap* heap, const TarvosaHeapSetup* setup);
void tarvosaGC_start(TarvosaThreadContext* ct, int64_t nowMillis);
void tarvosaGC_flip(TarvosaThreadContext* ct);

// The write barrier's general form: greys an object start by its GC word and an inner block by
// its colour code, linking its group on the grey list.
void tarvosaGC_shade(TarvosaHeap* heap, TarvosaWord* block);

// Permanent roots and thread reference maps (gc_heap.cpp).
TarvosaObject tarvosaGC_addRoot(TarvosaThreadContext* ct, TarvosaObject obj);
void tarvosaGC_removeRoot(TarvosaThreadContext* ct, TarvosaObject node);
int tarvosaGC_initThreadRoots(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                              int32_t slots);
void tarvosaGC_releaseThreadRoots(TarvosaThreadContext* ct, TarvosaThreadContext* target);

// Object lists: circular, doubly linked through words 1 (next) and 2 (previous) (gc_list.cpp).
// A head is a node too; an empty list is a head linked to itself.
TarvosaObject tarvosaGC_listNewHead(TarvosaThreadContext* ct);
TarvosaObject tarvosaGC_listNewHeapHead(TarvosaThreadContext* ct);
void tarvosaGC_listInitHead(TarvosaObject head);
int tarvosaGC_listIsEmpty(TarvosaObject head);
// First, last, next and previous node; NULL where the walk reaches the head.
TarvosaObject tarvosaGC_listFirst(TarvosaObject head);
TarvosaObject tarvosaGC_listLast(TarvosaObject head);
TarvosaObject tarvosaGC_listNext(TarvosaObject head, TarvosaObject node);
TarvosaObject tarvosaGC_listPrev(TarvosaObject head, TarvosaObject node);
void tarvosaGC_listInsertFirst(TarvosaThreadContext* ct, TarvosaObject head, TarvosaObject node);
void tarvosaGC_listInsertLast(TarvosaThreadContext* ct, TarvosaObject head, TarvosaObject node);
void tarvosaGC_listUnlink(TarvosaThreadContext* ct, TarvosaObject node);
// Moves every node of other, in order, to the end of list; other becomes empty.
void tarvosaGC_listAppendAll(TarvosaThreadContext* ct, TarvosaObject list, TarvosaObject other);

// Chunks (gc_chunk.cpp).
int tarvosaGC_addChunk(TarvosaThreadContext* ct, uint8_t* start, uint8_t* capacityEnd,
                       uint8_t* initialEnd, uint8_t* newPageTable, uint32_t pageLow,
                       uint32_t pageHigh);
int32_t tarvosaGC_growChunk(TarvosaHeap* heap, TarvosaChunk* chunk, int32_t blocks);
void tarvosaGC_grantWaitingThread(TarvosaThreadContext* ct, int32_t added);

// ---- The collector (gc_collect.cpp, gc_mark.cpp, gc_reference.cpp, gc_sweep.cpp) --------

// Phase steps: (ct, budget) -> budget left, negative when a step overran.
int32_t tarvosaGC_noWorkStep(TarvosaThreadContext* ct, int32_t budget);
int32_t tarvosaGC_markStepSingleChunk(TarvosaThreadContext* ct, int32_t budget);
int32_t tarvosaGC_markStepGeneral(TarvosaThreadContext* ct, int32_t budget);
int32_t tarvosaGC_processReferences(TarvosaThreadContext* ct, int32_t budget);
int32_t tarvosaGC_sweepStep(TarvosaThreadContext* ct, int32_t budget);

// Runs the collector until a whole cycle has completed after the call.
void tarvosaGC_collect(TarvosaThreadContext* ct);
// Performs fraction of one cycle's work at once; 0 in the non-incremental modes.
int tarvosaGC_doWorkFraction(TarvosaThreadContext* ct, double fraction);
void tarvosaGC_startSweep(TarvosaThreadContext* ct);
// Blocks that objects of the Java heap hold now: neither free, nor reserved, nor memory areas.
int32_t tarvosaGC_usedBlocks(const TarvosaHeap* heap);
// The work of one whole cycle: two units per block plus the reference work of the last cycle.
int64_t tarvosaGC_cycleWork(const TarvosaHeap* heap);

// The collector's reference lists (java.lang.ref.Reference's words: field_layout.h).
constexpr int32_t TARVOSA_REF_LIST_SOFT = 0;
constexpr int32_t TARVOSA_REF_LIST_WEAK = 1;
constexpr int32_t TARVOSA_REF_LIST_FINAL = 2;
constexpr int32_t TARVOSA_REF_LIST_OTHER = 3;
constexpr int32_t TARVOSA_REF_LISTS = 4;
// Bit 0 of an object start's reference byte: a Reference registered with the collector.
constexpr uint8_t TARVOSA_REFS_REFERENCE = 1;
// The list a Reference object goes on: soft, weak, final or other.
int32_t tarvosaGC_referenceKind(TarvosaThreadContext* ct, TarvosaObject reference);
// Registers a Reference met while marking; answers the reference byte to scan it with (bit 3
// cleared when the referent is not to be traced).
uint32_t tarvosaGC_discoverReference(TarvosaThreadContext* ct, TarvosaObject reference,
                                     uint32_t refs);

// Finalizable objects queued (atomic; also read outside the CPU).
void tarvosaGC_countFinalizable(TarvosaThreadContext* ct, int32_t n);
// Unblock the memory-reservation thread or the reference handler waiting for references.
void tarvosaGC_wakeReserveThread(TarvosaThreadContext* ct);
void tarvosaGC_wakeFinalizerWaiter(TarvosaThreadContext* ct);

// Brackets of a burst of collector work: the scheduler event recorder and the work counters.
void tarvosaGC_workStarts(TarvosaThreadContext* ct);
void tarvosaGC_workEnds(TarvosaThreadContext* ct);
// -verbose:gc: the line of the cycle that just ended, and the totals at exit (gc_report.cpp).
void tarvosaGC_reportCycle(TarvosaThreadContext* ct);
void tarvosaGC_reportAtExit(TarvosaThreadContext* ct);

// ---- Allocation pacing, reserved memory and heap growth (gc_pace.cpp, gc_grow.cpp) --------

// The allocation steps: (ct, n blocks) -> 1 when the blocks are paid for, 0 when not.
int tarvosaGC_stepDynamic(TarvosaThreadContext* ct, int32_t blocks);
int tarvosaGC_stepConstantWork(TarvosaThreadContext* ct, int32_t blocks);
int tarvosaGC_stepFixedRate(TarvosaThreadContext* ct, int32_t blocks);
int tarvosaGC_stepNonIncremental(TarvosaThreadContext* ct, int32_t blocks);
int tarvosaGC_stepReserved(TarvosaThreadContext* ct, int32_t blocks);
// Pays for blocks through heap.allocStep with work, polls and the step's rules (tarvosaGC_pay
// of alloc.h takes the common case without it).
int tarvosaGC_payPaced(TarvosaThreadContext* ct, int32_t blocks);
void tarvosaGC_recomputeRate(TarvosaThreadContext* ct);
// Dynamic work rate while free memory is critically low: 768 units per block.
constexpr int32_t TARVOSA_CRITICAL_WORK_RATE = 6144;

// Body of the memory-reservation thread; returns only when forever is 0.
void tarvosaGC_runMemoryReservation(TarvosaThreadContext* ct, int forever);

// The heap-growth hook: first chunk 0's reserved capacity, then new chunks up to the maximum.
void tarvosaGC_growHeapHook(TarvosaThreadContext* ct);
// Makes up to blocks more blocks of chunk 0 usable and offers them to a waiting thread.
int32_t tarvosaGC_growFirstChunk(TarvosaThreadContext* ct, int32_t blocks);
// Zeroed memory for heap growth, taken in native state; NULL when none is left.
void* tarvosaGC_allocHeapMemory(TarvosaThreadContext* ct, int64_t bytes, int32_t mode);

// ---- Heap check (gc_check.cpp) --------------------------------------------------------------

// NULL when ptr is a valid Java object, else why not.
const char* tarvosaGC_checkObject(TarvosaThreadContext* ct, const void* ptr);
// Blocks of an array consistent with its class and length, else 0.
int32_t tarvosaGC_checkArrayBlocks(TarvosaThreadContext* ct, TarvosaObject array);
// Walks the whole heap: NULL when every structure of the heap and the collector is consistent,
// else the first inconsistency found (a static text with the place filled in).
const char* tarvosaGC_verifyHeap(TarvosaThreadContext* ct);
// Where the collector checks the whole heap in the stress build: at the start of every sweep
// (the marking invariant) and at the end of every cycle.
constexpr int32_t TARVOSA_VERIFY_AFTER_MARK = 1;
constexpr int32_t TARVOSA_VERIFY_AFTER_SWEEP = 2;
const char* tarvosaGC_verifyCollector(TarvosaThreadContext* ct, int32_t when);
void tarvosaGC_stressCheck(TarvosaThreadContext* ct, int32_t when);
