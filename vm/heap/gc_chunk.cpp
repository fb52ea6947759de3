// Chunks: heap memory carved into blocks, group records and a descriptor; the page table that
// maps every page of blocks to its chunk; making a chunk's blocks usable as free ranges.
#include <string.h>

#include "gc_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/low_region.h"

// The largest totalBlocks the heap's signed counters can hold.
static constexpr int64_t MAX_TOTAL_BLOCKS = 0x7FFFFFFF;

// ---- Page table ---------------------------------------------------------------------------

// The table indexed directly by address >> 12 for a buffer covering pages from pageLow on.
static uint8_t* biasedTable(uint8_t* buffer, uint32_t pageLow) {
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(buffer) -
                                    (pageLow >> TARVOSA_PAGE_SHIFT));
}

static uint32_t chunkLow(const TarvosaChunk* chunk) { return tarvosaGC_toWord(chunk->blockBase); }
static uint64_t chunkHigh(const TarvosaChunk* chunk) {
  return uint64_t{chunkLow(chunk)} + uint64_t{chunk->capacityBlocks} * TARVOSA_BLOCK_BYTES;
}

static int covers(uint32_t pageLow, uint32_t pageHigh, const TarvosaChunk* chunk) {
  return chunkLow(chunk) >= pageLow && chunkHigh(chunk) <= pageHigh;
}

// Every page the chunk's capacity blocks touch gets the chunk's index.
static void fillPages(TarvosaThreadContext* ct, uint8_t* table, const TarvosaChunk* chunk) {
  uint32_t first = tarvosaGC_pageOf(chunkLow(chunk));
  uint32_t last = tarvosaGC_pageOf(static_cast<uint32_t>(chunkHigh(chunk) - 1));
  for (uint32_t page = first; page <= last; page++) {
    table[page] = static_cast<uint8_t>(chunk->index);
    tarvosaScheduler_poll(ct);
  }
}

// A new table gets the entries of all existing chunks before it becomes current.
static void installPageTable(TarvosaThreadContext* ct, uint8_t* buffer, uint32_t pageLow,
                             uint32_t pageHigh) {
  TarvosaHeap* heap = ct->heap;
  uint8_t* table = biasedTable(buffer, pageLow);
  for (int32_t i = 0; i < heap->chunkCount; i++) fillPages(ct, table, heap->chunks[i]);
  heap->pageTable = table;
  heap->pageLow = pageLow;
  heap->pageHigh = pageHigh;
}

// The table in force after the call must cover every chunk, the new one included.
static int pageTableFits(const TarvosaHeap* heap, const TarvosaChunk* chunk,
                         const uint8_t* newTable, uint32_t pageLow, uint32_t pageHigh) {
  if (newTable == NULL) {
    if (heap->pageTable == NULL) return 0;
    pageLow = heap->pageLow;
    pageHigh = heap->pageHigh;
  }
  for (int32_t i = 0; i < heap->chunkCount; i++) {
    if (!covers(pageLow, pageHigh, heap->chunks[i])) return 0;
  }
  return covers(pageLow, pageHigh, chunk);
}

// ---- Chunk creation -----------------------------------------------------------------------

// Lays out a chunk in [start, capacityEnd): blocks, then group records, then the descriptor.
// NULL when it would start with fewer than 256 groups of usable room.
static TarvosaChunk* describeChunk(TarvosaHeap* heap, uint8_t* start, uint8_t* capacityEnd,
                                   uint8_t* initialEnd) {
  uint64_t base = (uint64_t{tarvosaGC_toWord(start)} + 31) & ~uint64_t{31};
  uint64_t capacity = tarvosaGC_toWord(capacityEnd);
  uint64_t initial = tarvosaGC_toWord(initialEnd);
  if (capacity < base + TARVOSA_CHUNK_DESCRIPTOR_BYTES || initial < base) return NULL;
  uint64_t groups = (capacity - base - TARVOSA_CHUNK_DESCRIPTOR_BYTES) / TARVOSA_GROUP_COST;
  uint64_t initialGroups = (initial - base) / TARVOSA_GROUP_COST;
  if (initialGroups > groups) initialGroups = groups;
  if (initialGroups < TARVOSA_MIN_CHUNK_GROUPS) return NULL;
  uint8_t* blocks = start + (base - tarvosaGC_toWord(start));
  TarvosaChunk* chunk = reinterpret_cast<TarvosaChunk*>(blocks + TARVOSA_GROUP_COST * groups);
  chunk->index = static_cast<uint32_t>(heap->chunkCount);
  chunk->next = NULL;
  chunk->blocksInUse = 0;
  chunk->initialBlocks = static_cast<uint32_t>(TARVOSA_GROUP_BLOCKS * initialGroups);
  chunk->capacityBlocks = static_cast<uint32_t>(TARVOSA_GROUP_BLOCKS * groups);
  chunk->blockBase = reinterpret_cast<TarvosaWord*>(blocks);
  uint8_t* groupRecords = blocks + TARVOSA_BLOCK_BYTES * chunk->capacityBlocks;
  chunk->groupBase = reinterpret_cast<TarvosaBlockGroup*>(groupRecords);
  return chunk;
}

// A single chunk whose blocks start on a group's bytes, as memory from the page allocator does,
// is marked without a chunk lookup per block; otherwise the general step marks.
static void registerChunk(TarvosaHeap* heap, TarvosaChunk* chunk) {
  int32_t index = static_cast<int32_t>(chunk->index);
  heap->chunks[index] = chunk;
  heap->chunkCount = index + 1;
  if (index > 0) heap->chunks[index - 1]->next = chunk;
  int single = index == 0 && tarvosaGC_toWord(chunk->blockBase) % TARVOSA_GROUP_BYTES == 0;
  heap->markStep = single ? tarvosaGC_markStepSingleChunk : tarvosaGC_markStepGeneral;
  if (!single && heap->phaseStep == tarvosaGC_markStepSingleChunk) {
    heap->phaseStep = tarvosaGC_markStepGeneral;
  }
}

int tarvosaGC_addChunk(TarvosaThreadContext* ct, uint8_t* start, uint8_t* capacityEnd,
                       uint8_t* initialEnd, uint8_t* newPageTable, uint32_t pageLow,
                       uint32_t pageHigh) {
  TarvosaHeap* heap = ct->heap;
  if (heap->chunkCount >= TARVOSA_MAX_CHUNKS) return 0;
  TarvosaChunk* chunk = describeChunk(heap, start, capacityEnd, initialEnd);
  if (chunk == NULL || !pageTableFits(heap, chunk, newPageTable, pageLow, pageHigh)) return 0;
  if (newPageTable != NULL) installPageTable(ct, newPageTable, pageLow, pageHigh);
  fillPages(ct, heap->pageTable, chunk);
  registerChunk(heap, chunk);
  int32_t added = tarvosaGC_growChunk(heap, chunk, static_cast<int32_t>(chunk->initialBlocks));
  tarvosaGC_grantWaitingThread(ct, added);
  return 1;
}

// ---- Making blocks usable -----------------------------------------------------------------

static int isClear(const TarvosaBlockGroup* group) {
  uint64_t refs;
  memcpy(&refs, group->refBytes, sizeof refs);
  return refs == 0 && group->greyLink.word == 0 && group->stateBits == 0;
}

// New blocks start free with reference byte 0; a group that starts here is cleared whole, so
// that no stale grey link survives. A group already clear is only read: the group records of
// memory that came zeroed stay out of the resident set until their blocks are used.
static void clearBlockStates(TarvosaChunk* chunk, uint32_t from, uint32_t count) {
  for (uint32_t i = from, end = from + count; i < end;) {
    TarvosaBlockGroup* group = chunk->groupBase + i / TARVOSA_GROUP_BLOCKS;
    if (i % TARVOSA_GROUP_BLOCKS == 0) {
      if (!isClear(group)) memset(group, 0, sizeof *group);
      i += TARVOSA_GROUP_BLOCKS;
      continue;
    }
    TarvosaBlockPlace at = {group, i % TARVOSA_GROUP_BLOCKS};
    tarvosaGC_setNibble(at, 0);
    tarvosaGC_setRefByte(at, 0);
    i++;
  }
}

static size_t groupBytes(uint32_t blocks) {
  return sizeof(TarvosaBlockGroup) * ((blocks + TARVOSA_GROUP_BLOCKS - 1) / TARVOSA_GROUP_BLOCKS);
}

// The blocks in use and their group records ask for huge pages, up to the end of the huge page
// each ends in; the capacity beyond keeps small pages, so that the reserve of a chunk that may
// grow costs no resident memory.
static void adviseHugePages(const TarvosaChunk* chunk) {
  size_t blockBytes = size_t{TARVOSA_BLOCK_BYTES} * chunk->capacityBlocks;
  tarvosaLow_adviseUsedHugePages(chunk->blockBase, size_t{TARVOSA_BLOCK_BYTES} * chunk->blocksInUse,
                                 blockBytes);
  tarvosaLow_adviseUsedHugePages(chunk->groupBase, groupBytes(chunk->blocksInUse),
                                 groupBytes(chunk->capacityBlocks));
}

static void countNewBlocks(TarvosaHeap* heap, int32_t blocks) {
  heap->totalBlocks += blocks;
  int64_t soft = int64_t{heap->totalBlocks / 100} * heap->softPercent;
  heap->softThreshold = static_cast<int32_t>(soft < MAX_TOTAL_BLOCKS ? soft : MAX_TOTAL_BLOCKS);
  heap->lowWater = heap->totalBlocks / 9;
  heap->criticalWater = heap->totalBlocks / 384;
  if (heap->reserveTarget >= 0) {
    heap->reserveTarget += static_cast<int32_t>(int64_t{heap->reservePercent} * blocks / 100);
  }
}

// The blocks at start form a new free range at the end of the list: the block before them is an
// end marker, so no range ends where they begin.
static void appendFreeBlocks(TarvosaHeap* heap, TarvosaWord* start, uint32_t blocks) {
  TarvosaWord* tail = heap->freeTail;
  start[TARVOSA_FREE_RANGE_LENGTH] = blocks;
  start[TARVOSA_FREE_RANGE_NEXT] = 0;
  start[TARVOSA_FREE_RANGE_PREV] = tarvosaGC_toWord(tail);
  if (tail != NULL) tail[TARVOSA_FREE_RANGE_NEXT] = tarvosaGC_toWord(start);
  else heap->freeHead = start;
  heap->freeTail = start;
  tarvosaGC_noteFreeRange(heap, start);
}

// Makes up to blocks more blocks of the chunk usable, the last of them a new end marker; the old
// one stays, so that each growth step adds what a chunk of its own would. Answers how many
// became free.
int32_t tarvosaGC_growChunk(TarvosaHeap* heap, TarvosaChunk* chunk, int32_t blocks) {
  int64_t room = chunk->capacityBlocks - chunk->blocksInUse;
  int64_t a = blocks;
  if (a > room) a = room;
  if (a > MAX_TOTAL_BLOCKS - heap->totalBlocks) a = MAX_TOTAL_BLOCKS - heap->totalBlocks;
  if (a <= 0) return 0;
  uint32_t used = chunk->blocksInUse;
  uint32_t added = static_cast<uint32_t>(a);
  uint32_t freed = added - 1;
  chunk->blocksInUse = used + added;
  adviseHugePages(chunk);
  clearBlockStates(chunk, used, added);
  uint32_t marker = used + added - 1;
  TarvosaBlockPlace at = {chunk->groupBase + marker / TARVOSA_GROUP_BLOCKS,
                          marker % TARVOSA_GROUP_BLOCKS};
  tarvosaGC_setNibble(at, TARVOSA_NIBBLE_END_MARKER);
  countNewBlocks(heap, static_cast<int32_t>(added));
  heap->freeBlocks += static_cast<int32_t>(freed);
  heap->freeMin += static_cast<int32_t>(freed);
  tarvosaGC_dropBulkThreshold(heap);
  if (freed > 0) appendFreeBlocks(heap, chunk->blockBase + TARVOSA_BLOCK_WORDS * used, freed);
  return static_cast<int32_t>(freed);
}

// Offers blocks just made usable to the thread that waits for them: first what heap growth owes
// it, then the run it asked for, keeping lowWater blocks free.
void tarvosaGC_grantWaitingThread(TarvosaThreadContext* ct, int32_t added) {
  TarvosaHeap* heap = ct->heap;
  int32_t avail = 0;
  if (heap->freeBlocks >= heap->lowWater) {
    avail = heap->freeBlocks - heap->lowWater < added ? heap->freeBlocks - heap->lowWater : added;
  }
  if (ct->gcWorkCredit > 0) {
    int32_t g = ct->gcWorkCredit < avail ? ct->gcWorkCredit : avail;
    if (g > 0 && heap->freeBlocks >= g) {
      heap->freeBlocks -= g;
      ct->gcWorkCredit -= g;
      avail -= g;
    }
  }
  int32_t wanted = ct->gcWaitBlocks;
  if (wanted <= 0 || avail < wanted || heap->freeBlocks < wanted) return;
  heap->freeBlocks -= wanted;
  ct->gcGrantedBlock = tarvosaGC_takeRun(ct, wanted, TARVOSA_REFS_NONE, TARVOSA_REFS_ALL);
  if (ct->gcGrantedBlock == NULL) tarvosaGC_giveBack(heap, wanted);
}
