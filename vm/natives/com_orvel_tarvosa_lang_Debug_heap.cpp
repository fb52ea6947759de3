// Natives of com.orvel.tarvosa.lang.Debug that inspect the heap: free ranges, blocks, array
// depth, monitor owners, method records, the heap profile, and why instances of a class are still
// alive (the chain of references from the permanent roots to each). The investigations run with
// preemption disabled and allocate nothing in the heap, so it does not change under them.
#include <sys/mman.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/debug.h"
#include "tarvosa/exception.h"
#include "tarvosa/monitor.h"
#include "tarvosa/print.h"
#include "tarvosa/reflect.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

// The source unit named in the registry for the reachability table.
static const char TABLE_SITE[] = "com_orvel_tarvosa_lang_Debug";
// No block has this distance from the root; an excluded block is never improved on.
constexpr int32_t FAR_AWAY = INT32_MAX;
constexpr int32_t NO_LINK = -1;
// link of a block of the root list once the walk is over (work-list links are indexes or -1).
constexpr int32_t ROOT_NODE_LINK = -2;
// The word "after" a block that continues into the next: how a continuation block is referred to.
constexpr int32_t CONTINUATION_WORD = 8;
constexpr int32_t NO_WORD = -1;
// Levels a referring field is looked for above the referring block; levels of a tree array.
constexpr int32_t FIELD_SEARCH_LEVELS = 9;
constexpr int32_t TREE_SEARCH_LEVELS = 16;
// The word of an object's first block that links its second block.
constexpr int32_t SECOND_BLOCK_LINK = TARVOSA_FIRST_BLOCK_FIELDS;
static const char CHAIN_SEPARATOR[] =
    "----------------------------------------------------------\n";

// ---- Free ranges and blocks ---------------------------------------------------------------

static uint32_t rangeBlocks(const TarvosaWord* range) { return range[TARVOSA_FREE_RANGE_LENGTH]; }

int32_t tarvosaDebug_freeRangeBucket(uint32_t blocks) {
  for (int32_t i = 0; i < TARVOSA_FREE_RANGE_BUCKETS - 1; i++)
    if (blocks <= (1u << i)) return i;
  return -1;
}

int32_t tarvosaDebug_freeRangeStats(const TarvosaHeap* heap, int32_t* histogram) {
  int32_t ranges = 0;
  uint32_t largest = 0;
  if (histogram != NULL)
    for (int32_t i = 0; i < TARVOSA_FREE_RANGE_BUCKETS; i++) histogram[i] = 0;
  for (TarvosaWord* r = heap->freeHead; r != NULL;
       r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT])) {
    ranges++;
    uint32_t blocks = rangeBlocks(r);
    if (blocks > largest) largest = blocks;
    int32_t bucket = tarvosaDebug_freeRangeBucket(blocks);
    if (histogram != NULL && bucket >= 0) histogram[bucket]++;
  }
  if (histogram != NULL) histogram[TARVOSA_FREE_RANGE_BUCKETS - 1] = static_cast<int32_t>(largest);
  return ranges;
}

// The larger of the first free range and the largest, which allocation takes when the first is
// too small.
extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetMaxFreeRangeSize(
    TarvosaThreadContext* ct) {
  const TarvosaHeap* heap = ct->heap;
  if (heap->freeHead == NULL) return 0;
  uint32_t blocks = rangeBlocks(heap->freeHead);
  if (heap->largestFree != NULL && rangeBlocks(heap->largestFree) > blocks)
    blocks = rangeBlocks(heap->largestFree);
  return int64_t{blocks} * TARVOSA_BLOCK_BYTES;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfFreeRanges(
    TarvosaThreadContext* ct) {
  return tarvosaDebug_freeRangeStats(ct->heap, NULL);
}

// A histogram shorter than the buckets is refused before anything is written into it.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(
    TarvosaThreadContext* ct, TarvosaObject histogram) {
  if (histogram == NULL) return tarvosaDebug_freeRangeStats(ct->heap, NULL);
  if (tarvosaArray_length(histogram) < TARVOSA_FREE_RANGE_BUCKETS)
    tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage(ct);
  int32_t buckets[TARVOSA_FREE_RANGE_BUCKETS];
  int32_t ranges = tarvosaDebug_freeRangeStats(ct->heap, buckets);
  for (int32_t i = 0; i < TARVOSA_FREE_RANGE_BUCKETS; i++)
    tarvosaArray_setInt(histogram, i, buckets[i]);
  return ranges;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfBlocks(
    TarvosaThreadContext* ct) {
  return ct->heap->totalBlocks;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeForceTreeArrays(TarvosaThreadContext* ct,
                                                                       int32_t on) {
  ct->heap->forceTreeArrays = on ? 1 : 0;
}

// A string is its own character array.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetArrayDepth(TarvosaThreadContext* ct,
                                                                        TarvosaObject array) {
  if (array == NULL)
    tarvosaException_throwNullPointerExceptionText(
        ct, "com.orvel.tarvosa.lang.Debug.nativeGetArrayDepth");
  TarvosaObject cls = tarvosaObject_class(array);
  if (!tarvosaClass_isArray(cls) && cls != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument is not an array");
  return static_cast<int32_t>(tarvosaArray_depth(array));
}

// ---- Monitors and method records ----------------------------------------------------------

extern "C" TarvosaObject Tar_com_orvel_tarvosa_lang_Debug_nativeGetOwner(TarvosaThreadContext* ct,
                                                                         TarvosaObject object) {
  if (object == NULL)
    tarvosaException_throwNullPointerExceptionText(ct,
                                                   "com.orvel.tarvosa.lang.Debug.nativeGetOwner");
  TarvosaThreadContext* owner = tarvosaMonitor_getOwner(ct, object);
  if (owner == NULL) return NULL;
  if (owner->isUnused)
    tarvosaException_throwInternalErrorText(ct, "owner's thread record is not in use");
  return owner->javaThread;
}

extern "C" TarvosaObject Tar_com_orvel_tarvosa_lang_Debug_nativeGetMember(TarvosaThreadContext* ct,
                                                                          TarvosaObject record) {
  if (record == NULL) return NULL;
  if (!tarvosaReflect_isMethodRecord(ct, record))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument is not a method record");
  TarvosaObject member = tarvosaReflect_newMethodObject(ct, record);
  if (member == NULL) tarvosaException_rethrowPending(ct);
  return member;
}

static int32_t printHeapUse(TarvosaThreadContext* ct, void* arg, const char* format, ...) {
  TARVOSA_UNUSED(arg);
  va_list args;
  va_start(args, format);
  int32_t written = tarvosaPrint_vstderr(ct, format, args);
  va_end(args);
  return written;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_dumpHeapUse0(TarvosaThreadContext* ct) {
  tarvosaClass_reportHeapUse(ct, printHeapUse, NULL);
}

// ---- Global block indexes -----------------------------------------------------------------

// Blocks of all chunks are numbered in chunk-list order.
struct BlockIndex {
  const TarvosaHeap* heap;
  uint32_t first[TARVOSA_MAX_CHUNKS];  // index of each chunk's block 0
  uint32_t total;
};

static void numberBlocks(const TarvosaHeap* heap, BlockIndex* x) {
  x->heap = heap;
  x->total = 0;
  for (int32_t c = 0; c < heap->chunkCount; c++) {
    x->first[c] = x->total;
    x->total += heap->chunks[c]->blocksInUse;
  }
}

// The index of the block at p; -1 for an address that is no block of a chunk (image data, a
// record of the low region), which the walk does not enter.
static int64_t indexOf(const BlockIndex* x, const void* p) {
  uintptr_t address = reinterpret_cast<uintptr_t>(p);
  if (address % TARVOSA_BLOCK_BYTES != 0) return -1;
  for (int32_t c = 0; c < x->heap->chunkCount; c++) {
    const TarvosaChunk* chunk = x->heap->chunks[c];
    uintptr_t base = reinterpret_cast<uintptr_t>(chunk->blockBase.get());
    if (address >= base && address < base + uintptr_t{chunk->blocksInUse} * TARVOSA_BLOCK_BYTES)
      return x->first[c] + static_cast<uint32_t>((address - base) / TARVOSA_BLOCK_BYTES);
  }
  return -1;
}

static int32_t chunkOfIndex(const BlockIndex* x, uint32_t i) {
  int32_t c = 0;
  while (c + 1 < x->heap->chunkCount && x->first[c + 1] <= i) c++;
  return c;
}

static TarvosaWord* blockAt(const BlockIndex* x, uint32_t i) {
  const TarvosaChunk* chunk = x->heap->chunks[chunkOfIndex(x, i)];
  return chunk->blockBase + TARVOSA_BLOCK_WORDS * (i - x->first[chunkOfIndex(x, i)]);
}

static bool continuesIntoNext(const TarvosaHeap* heap, const TarvosaWord* block) {
  return (tarvosaGC_nibble(tarvosaGC_blockPlace(heap, block)) & TARVOSA_NIBBLE_CONTINUES) != 0;
}

// ---- The reachability table ---------------------------------------------------------------

// The table and the numbering live in one private mapping outside the low region: 12 bytes a
// block is far more than the tracked native heap should give.
struct Table {
  TarvosaReachability r;
  BlockIndex x;
};

static int64_t releaseTableMapping(int64_t key, int64_t bytes) {
  return munmap(tarvosaResources_pointerOf(key), static_cast<size_t>(bytes));
}

static Table* mapTable(TarvosaThreadContext* ct, const TarvosaHeap* heap) {
  BlockIndex x;
  numberBlocks(heap, &x);
  size_t head = (sizeof(Table) + 7) & ~size_t{7};
  size_t bytes = head + size_t{x.total} * 3 * sizeof(uint32_t);
  void* memory =
      mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return NULL;
  if (!tarvosaResources_addInVM(ct, tarvosaResources_keyOf(memory), TARVOSA_RESOURCE_MEMORY,
                                releaseTableMapping, static_cast<int64_t>(bytes), TABLE_SITE,
                                __LINE__))
    return NULL;
  Table* t = static_cast<Table*>(memory);
  t->x = x;
  t->r.blocks = x.total;
  t->r.bytes = bytes;
  t->r.parent = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + head);
  t->r.link = reinterpret_cast<int32_t*>(t->r.parent + x.total);
  t->r.distance = t->r.link + x.total;
  for (uint32_t i = 0; i < x.total; i++) {
    t->r.parent[i] = TARVOSA_REACH_UNVISITED;
    t->r.link[i] = NO_LINK;
    t->r.distance[i] = FAR_AWAY;
  }
  return t;
}

static Table* tableOf(TarvosaReachability* r) { return reinterpret_cast<Table*>(r); }

void tarvosaDebug_releaseReachability(TarvosaThreadContext* ct, TarvosaReachability* table) {
  tarvosaResources_removeInVM(ct, tarvosaResources_keyOf(table), TARVOSA_RESOURCE_MEMORY);
}

static void markBlock(Table* t, const void* block, uint32_t parent) {
  int64_t i = indexOf(&t->x, block);
  if (i < 0) return;
  t->r.parent[i] = parent;
  t->r.distance[i] = 0;
}

// Thread reference maps and the bootstrap root stack are stacks: the walk does not enter them.
static void excludeStacks(TarvosaThreadContext* ct, Table* t) {
  TarvosaVMData* vm = ct->vm;
  markBlock(t, ct->heap->bootstrapRoots, TARVOSA_REACH_EXCLUDED);
  tarvosaScheduler_enterVMLock(ct);
  for (TarvosaThreadContext* thread = vm->allThreads; thread != NULL;
       thread = thread->allThreadsNext) {
    if (thread->refMapHolder != NULL)
      markBlock(t, tarvosaGC_rootNodeObject(thread->refMapHolder), TARVOSA_REACH_EXCLUDED);
  }
  tarvosaScheduler_exitVMLock(ct);
}

// Block to was referred to from block from: a shorter way to it is recorded, and a block reached
// for the first time goes on the work list with the blocks it continues into.
static void reach(Table* t, uint32_t from, uint32_t to, int32_t* work) {
  TarvosaReachability* r = &t->r;
  for (;;) {
    if (r->distance[from] + 1 >= r->distance[to]) return;
    bool fresh = r->parent[to] == TARVOSA_REACH_UNVISITED;
    r->parent[to] = from;
    r->distance[to] = r->distance[from] + 1;
    if (!fresh) return;
    r->link[to] = *work;
    *work = static_cast<int32_t>(to);
    if (!continuesIntoNext(t->x.heap, blockAt(&t->x, to))) return;
    from = to;
    to++;
  }
}

static void scanBlock(Table* t, uint32_t i, int32_t* work) {
  TarvosaWord* block = blockAt(&t->x, i);
  uint8_t refs = tarvosaGC_refByte(tarvosaGC_blockPlace(t->x.heap, block));
  for (uint32_t w = 0; w < TARVOSA_BLOCK_WORDS; w++) {
    if (!((refs >> w) & 1) || block[w] == 0) continue;
    int64_t to = indexOf(&t->x, tarvosaGC_toBlock(block[w]));
    if (to >= 0) reach(t, i, static_cast<uint32_t>(to), work);
  }
}

static void markRootNodes(Table* t) {
  TarvosaObject head = t->x.heap->rootList;
  TarvosaObject node = head;
  for (uint32_t steps = 0; node != NULL && steps <= t->r.blocks; steps++) {
    int64_t i = indexOf(&t->x, node);
    if (i >= 0) t->r.link[i] = ROOT_NODE_LINK;
    node = tarvosaGC_toBlock(node[1]);
    if (node == head) return;
  }
}

TarvosaReachability* tarvosaDebug_reachability(TarvosaThreadContext* ct) {
  Table* t = mapTable(ct, ct->heap);
  if (t == NULL) {
    tarvosaPrint_stderr(NULL, "Out of memory!\n");
    return NULL;
  }
  excludeStacks(ct, t);
  int64_t root = indexOf(&t->x, ct->heap->rootList);
  if (root >= 0) {
    t->r.parent[root] = TARVOSA_REACH_ROOT;
    t->r.distance[root] = 0;
    int32_t work = static_cast<int32_t>(root);
    t->r.link[root] = NO_LINK;
    while (work != NO_LINK) {
      uint32_t current = static_cast<uint32_t>(work);
      work = t->r.link[current];
      scanBlock(t, current, &work);
      tarvosaScheduler_poll(ct);
    }
  }
  markRootNodes(t);
  return &t->r;
}

// ---- Describing the blocks of a chain ------------------------------------------------------

// What a chain carries from step to step: the inner blocks of an identified object still to come.
struct ChainState {
  int32_t innerLinks;
  TarvosaObject objectClass;
};

static bool isMark(uint32_t parent) { return parent >= TARVOSA_REACH_UNVISITED; }

// The word of block that refers to the block at index referred; CONTINUATION_WORD when block
// continues into it; NO_WORD when neither.
static int32_t referringWord(Table* t, uint32_t block, uint32_t referred) {
  TarvosaWord* b = blockAt(&t->x, block);
  TarvosaWord* target = blockAt(&t->x, referred);
  uint8_t refs = tarvosaGC_refByte(tarvosaGC_blockPlace(t->x.heap, b));
  for (uint32_t w = 0; w < TARVOSA_BLOCK_WORDS; w++)
    if (((refs >> w) & 1) && tarvosaGC_toBlock(b[w]) == target) return static_cast<int32_t>(w);
  if (referred == block + 1 && continuesIntoNext(t->x.heap, b)) return CONTINUATION_WORD;
  return NO_WORD;
}

// The class of the Java object that starts at the block, NULL for other blocks.
static TarvosaObject classAt(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  return tarvosaClass_ofBlock(ct, blockAt(&t->x, i));
}

// The words from an object's start to field word index: the link words of its block tree, then
// the word in the block that holds it. Answers their number.
static int32_t fieldPath(int32_t index, int32_t* path) {
  if (index < TARVOSA_FIRST_BLOCK_FIELDS) {
    path[0] = index;
    return 1;
  }
  path[0] = SECOND_BLOCK_LINK;
  if (index <= TARVOSA_SECOND_BLOCK_LAST_FIELD) {
    path[1] = index - TARVOSA_SECOND_BLOCK_OFFSET;
    return 2;
  }
  uint32_t d = tarvosaGC_objectTreeDepth(index);
  uint32_t position = tarvosaGC_treePosition(index, d);
  int32_t n = 1;
  for (uint32_t level = 1; level < d; level++)
    path[n++] = static_cast<int32_t>((position >> (3 * (d - level))) % 8);
  path[n++] = static_cast<int32_t>(position % 8);
  return n;
}

// The instance field of cls or a super class at the words of path (from the object's start).
static TarvosaObject fieldAtPath(TarvosaThreadContext* ct, TarvosaObject cls, const int32_t* path,
                                 int32_t n) {
  int32_t candidate[FIELD_SEARCH_LEVELS + 2];
  for (TarvosaObject c = cls; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    for (TarvosaObject f = tarvosaClass_firstField(c); f != NULL; f = tarvosaClass_nextMember(f)) {
      if (tarvosaClass_memberFlags(f) & ACC_STATIC) continue;
      int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE) / 4);
      if (fieldPath(index, candidate) != n) continue;
      bool same = true;
      for (int32_t k = 0; k < n && same; k++) same = candidate[k] == path[k];
      if (same) return f;
    }
  }
  return NULL;
}

// The field through which block (word word of it) refers on: up the parent table to the start
// of the object that holds the block; *levels the levels climbed, *cls the object's class.
static TarvosaObject tarvosaDebug_findReferringField(TarvosaThreadContext* ct, Table* t,
                                                     uint32_t block, int32_t word, int32_t* levels,
                                                     TarvosaObject* cls) {
  int32_t up[FIELD_SEARCH_LEVELS + 1];
  int32_t n = 0;
  up[n++] = word;
  uint32_t current = block;
  for (int32_t level = 0;; level++) {
    if (tarvosaGC_checkObject(ct, blockAt(&t->x, current)) == NULL) {
      *cls = classAt(ct, t, current);
      if (*cls == NULL) return NULL;
      int32_t path[FIELD_SEARCH_LEVELS + 1];
      for (int32_t k = 0; k < n; k++) path[k] = up[n - 1 - k];
      *levels = level;
      return fieldAtPath(ct, *cls, path, n);
    }
    uint32_t parent = t->r.parent[current];
    if (level == FIELD_SEARCH_LEVELS || isMark(parent)) return NULL;
    int32_t w = referringWord(t, parent, current);
    if (w == NO_WORD || w == CONTINUATION_WORD) return NULL;
    up[n++] = w;
    current = parent;
  }
}

static bool isRootBlock(Table* t, uint32_t i) {
  return t->r.link[i] == ROOT_NODE_LINK || t->r.parent[i] == TARVOSA_REACH_ROOT;
}

static bool isNextBlockOfArray(Table* t, uint32_t i) {
  uint32_t parent = t->r.parent[i];
  return i > 0 && parent == i - 1 && referringWord(t, parent, i) == CONTINUATION_WORD;
}

// Levels climbed through inner blocks to the start of a tree array deep enough to hold them;
// 0 when there is none.
static int32_t treeArrayLevels(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  uint32_t current = i;
  for (int32_t levels = 1; levels <= TREE_SEARCH_LEVELS; levels++) {
    uint32_t parent = t->r.parent[current];
    if (isMark(parent)) return 0;
    TarvosaObject cls = classAt(ct, t, parent);
    if (cls != NULL) {
      bool deep = tarvosaClass_isArray(cls) &&
                  tarvosaArray_depth(blockAt(&t->x, parent)) >= static_cast<uint32_t>(levels);
      return deep ? levels : 0;
    }
    current = parent;
  }
  return 0;
}

static void describeKind(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  int32_t levels = 0;
  if (isRootBlock(t, i)) tarvosaPrint_stderr(NULL, "root");
  else if (isNextBlockOfArray(t, i)) tarvosaPrint_stderr(NULL, "next block of array");
  else if ((levels = treeArrayLevels(ct, t, i)) > 0)
    tarvosaPrint_stderr(NULL, "inner block of tree array at depth %d", levels);
  else tarvosaPrint_stderr(NULL, "?");
}

// One step of a chain: block i, which refers to the block previous printed before it (-1: none).
static void tarvosaDebug_printBlock(TarvosaThreadContext* ct, Table* t, uint32_t i,
                                    int64_t previous, ChainState* state) {
  TarvosaWord* block = blockAt(&t->x, i);
  int32_t chunk = chunkOfIndex(&t->x, i);
  tarvosaPrint_stderr(NULL, "block: %p (ch=%ld idx=%ld\t", static_cast<void*>(block),
                      static_cast<long>(t->x.heap->chunks[chunk]->index),
                      static_cast<long>(i - t->x.first[chunk]));
  int32_t word = previous >= 0 ? referringWord(t, i, static_cast<uint32_t>(previous)) : NO_WORD;
  if (word != NO_WORD) tarvosaPrint_stderr(NULL, "slot=%ld)\t", static_cast<long>(word));
  else tarvosaPrint_stderr(NULL, "slot=?)\t");
  TarvosaObject classClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS);
  TarvosaObject field = NULL, cls = NULL;
  int32_t levels = 0;
  if (state->innerLinks > 0) {
    state->innerLinks--;
    tarvosaPrint_stderr(ct, "%C", state->objectClass);
    if (state->innerLinks == 0 && state->objectClass == classClass)
      tarvosaPrint_stderr(ct, "(%C)", block);
    tarvosaPrint_stderr(NULL, " object inner link depth %d", state->innerLinks);
  } else if (word != NO_WORD && word != CONTINUATION_WORD &&
             (field = tarvosaDebug_findReferringField(ct, t, i, word, &levels, &cls)) != NULL) {
    tarvosaPrint_stderr(ct, "%Q", field);
    state->innerLinks = levels;
    state->objectClass = cls;
  } else if ((cls = classAt(ct, t, i)) != NULL) {
    tarvosaPrint_stderr(ct, "%C", cls);
    if (cls == classClass) tarvosaPrint_stderr(ct, "(%C)", block);
    if (tarvosaClass_isArray(cls))
      tarvosaPrint_stderr(NULL, " (length: %d)", tarvosaArray_length(block));
  } else {
    describeKind(ct, t, i);
  }
  tarvosaPrint_stderr(NULL, "\n");
}

// ---- Chains -------------------------------------------------------------------------------

// How a chain ends: at a block not reached from the roots, or at the roots.
enum ChainEnd { CHAIN_GOES_ON, CHAIN_NOT_REACHABLE, CHAIN_AT_ROOT };

static ChainEnd stepUp(Table* t, uint32_t* i) {
  uint32_t parent = t->r.parent[*i];
  if (parent == TARVOSA_REACH_UNVISITED || parent == TARVOSA_REACH_EXCLUDED)
    return CHAIN_NOT_REACHABLE;
  if (parent == TARVOSA_REACH_ROOT || isRootBlock(t, *i)) return CHAIN_AT_ROOT;
  *i = parent;
  return CHAIN_GOES_ON;
}

// A run of "next block of array" steps is shown by its first step and one line for the rest.
struct SkippedRun {
  int64_t first;  // step of the run's first block
  int64_t length;
};

static void endRun(SkippedRun* run, int64_t step) {
  if (run->length > 1)
    tarvosaPrint_stderr(NULL, "%4ld..%ld: skipped %d array blocks\n",
                        static_cast<long>(run->first + 1), static_cast<long>(step - 1),
                        static_cast<int32_t>(run->length - 1));
  run->length = 0;
}

// Prints the chain from instance i up to the roots; whether it reached them.
static bool showChain(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  ChainState state = {0, NULL};
  SkippedRun run = {0, 0};
  int64_t previous = -1;
  for (int64_t step = 0; step <= t->r.blocks; step++) {
    bool arrayStep = state.innerLinks == 0 && isNextBlockOfArray(t, i);
    if (arrayStep && run.length > 0) {
      run.length++;
    } else {
      endRun(&run, step);
      if (arrayStep) run = {step, 1};
      tarvosaPrint_stderr(NULL, "%4ld: ", static_cast<long>(step));
      tarvosaDebug_printBlock(ct, t, i, previous, &state);
    }
    previous = i;
    ChainEnd end = stepUp(t, &i);
    if (end != CHAIN_GOES_ON) {
      endRun(&run, step + 1);
      if (end == CHAIN_NOT_REACHABLE) tarvosaPrint_stderr(NULL, "Not reachable!\n");
      return end == CHAIN_AT_ROOT;
    }
    tarvosaScheduler_poll(ct);
  }
  return false;
}

// The referring objects of the chain from instance i: one line for each that is identified.
static void showReferrers(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  int64_t previous = -1;
  for (int64_t step = 0; step <= t->r.blocks; step++) {
    int32_t word = previous >= 0 ? referringWord(t, i, static_cast<uint32_t>(previous)) : NO_WORD;
    int32_t levels = 0;
    TarvosaObject cls = NULL, field = NULL;
    if (word >= 0 && word != CONTINUATION_WORD)
      field = tarvosaDebug_findReferringField(ct, t, i, word, &levels, &cls);
    TarvosaWord* block = blockAt(&t->x, i);
    if (field != NULL) {
      tarvosaPrint_stderr(ct, "%Q\n", field);
    } else if ((cls = classAt(ct, t, i)) != NULL) {
      if (cls == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS))
        tarvosaPrint_stderr(ct, "%C[class]\n", block);
      else tarvosaPrint_stderr(ct, "%C[%8x]\n", cls, tarvosaGC_toWord(block));
    }
    previous = i;
    ChainEnd end = stepUp(t, &i);
    if (end == CHAIN_NOT_REACHABLE) tarvosaPrint_stderr(NULL, "Not reachable!\n");
    if (end != CHAIN_GOES_ON) return;
    tarvosaScheduler_poll(ct);
  }
}

// Every instance of cls, in chunk and address order, through visit; the number of instances and
// of those visit found reachable.
typedef bool (*InstanceVisitor)(TarvosaThreadContext* ct, Table* t, uint32_t i);

static void visitInstances(TarvosaThreadContext* ct, Table* t, TarvosaObject cls,
                           InstanceVisitor visit, int64_t* instances, int64_t* reachable) {
  for (uint32_t i = 0; i < t->r.blocks; i++) {
    if (classAt(ct, t, i) == cls) {
      (*instances)++;
      tarvosaPrint_stderr(NULL, "%s", CHAIN_SEPARATOR);
      if (visit(ct, t, i)) (*reachable)++;
    }
    tarvosaScheduler_poll(ct);
  }
}

static bool referrersOf(TarvosaThreadContext* ct, Table* t, uint32_t i) {
  showReferrers(ct, t, i);
  return false;
}

// One investigation of the instances of cls, with preemption disabled; false when the table
// could not be had.
static bool investigate(TarvosaThreadContext* ct, TarvosaObject cls, InstanceVisitor visit,
                        int64_t* instances, int64_t* reachable) {
  tarvosaScheduler_disablePreemption(ct);
  TarvosaReachability* r = tarvosaDebug_reachability(ct);
  if (r != NULL) {
    if (cls != NULL) visitInstances(ct, tableOf(r), cls, visit, instances, reachable);
    tarvosaDebug_releaseReachability(ct, r);
  }
  tarvosaScheduler_enablePreemption(ct);
  return r != NULL;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_showReachability0(TarvosaThreadContext* ct,
                                                                   TarvosaObject cls) {
  int64_t instances = 0, reachable = 0;
  if (!investigate(ct, cls, showChain, &instances, &reachable)) return;
  tarvosaPrint_stderr(NULL, "\n%ld objects found: %ld reachable, %ld unreachable\n",
                      static_cast<long>(instances), static_cast<long>(reachable),
                      static_cast<long>(instances - reachable));
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_showReferencesToClass0(TarvosaThreadContext* ct,
                                                                        TarvosaObject cls) {
  int64_t instances = 0, reachable = 0;
  if (!investigate(ct, cls, referrersOf, &instances, &reachable)) return;
  tarvosaPrint_stderr(NULL, "%d objects found.\n", static_cast<int32_t>(instances));
}
