// The low region: one reservation below 4 GB and its allocator, a two-level segregated fit.
// Every operation takes bounded time: a size maps to a list by two bit scans, a free block merges
// with at most its two neighbours, and no operation walks a list.
#include "tarvosa/low_region.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tarvosa/os.h"
#include "tarvosa/value_parse.h"

// Payloads and headers are 16-byte aligned, as malloc's are on x86-64.
constexpr int ALIGN_LOG2 = 4;
constexpr size_t ALIGN = size_t{1} << ALIGN_LOG2;
// Each power-of-two size class splits into 32 lists, so a block found for a request is at most
// 1/32 larger than asked and no list needs a walk.
constexpr int SL_LOG2 = 5;
constexpr int SL_COUNT = 1 << SL_LOG2;
// Below SMALL_BYTES sizes fall in one class of 16-byte steps.
constexpr int FL_SHIFT = SL_LOG2 + ALIGN_LOG2;
constexpr size_t SMALL_BYTES = size_t{1} << FL_SHIFT;
// Payloads below 2^33 bytes: more than the low 4 GB can hold.
constexpr int FL_MAX_LOG2 = 33;
constexpr int FL_COUNT = FL_MAX_LOG2 - FL_SHIFT + 1;
// Larger requests are refused before any size arithmetic can overflow.
constexpr size_t MAX_REQUEST = (size_t{1} << 32);

// Where the search for room looks: below 4 GB and above the first 256 MB, where a non-PIE
// executable, its data and the program break lie.
constexpr uint64_t SEARCH_TOP = uint64_t{1} << 32;
constexpr uint64_t SEARCH_BOTTOM = uint64_t{256} << 20;
// Candidate bases step down by this much; it is also the base's alignment.
constexpr uint64_t SEARCH_STEP = uint64_t{64} << 20;
// A default region that finds no room shrinks by this much per try, down to the minimum.
constexpr uint64_t SHRINK_STEP = uint64_t{256} << 20;
// Payloads at least this large give their pages back to the system when freed.
constexpr size_t RETURN_PAGES_BYTES = size_t{256} << 10;
// Zeroed requests at least this large are zeroed by handing their pages back: one system call
// instead of writing every page, most of which (a thread's stacks) may never be used.
constexpr size_t ZERO_BY_PAGES_BYTES = size_t{64} << 10;
constexpr size_t PAGE_BYTES = 4096;
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;

constexpr size_t BLOCK_FREE = 1;
constexpr size_t SIZE_MASK = ~(ALIGN - 1);

// A block: this header, then its payload. The block before it in address order is always known,
// so freeing merges with both neighbours at once.
struct Block {
  Block* prevPhys;  // NULL for the first block of the region
  size_t sizeBits;  // payload bytes | BLOCK_FREE
  // The payload starts here; a free block keeps its list links in it.
  Block* nextFree;
  Block* prevFree;
};
constexpr size_t HEADER_BYTES = offsetof(Block, nextFree);
static_assert(HEADER_BYTES == ALIGN);
constexpr size_t MIN_PAYLOAD = sizeof(Block) - HEADER_BYTES;

struct LowRegion {
  pthread_mutex_t lock;  // guards everything below; held for O(1) steps only
  uintptr_t base;
  uint64_t size;
  uint64_t freeBytes;
  uint32_t flBitmap;            // bit f: some list of class f is not empty
  uint32_t slBitmap[FL_COUNT];  // bit s: list (f, s) is not empty
  Block* heads[FL_COUNT][SL_COUNT];
};

static LowRegion region = {PTHREAD_MUTEX_INITIALIZER, 0, 0, 0, 0, {}, {}};
static pthread_once_t regionOnce = PTHREAD_ONCE_INIT;

// ---- Size classes -------------------------------------------------------------------------

static int highestBit(uint64_t x) { return 63 - __builtin_clzll(x); }

static void sizeClass(size_t size, int* fl, int* sl) {
  if (size < SMALL_BYTES) {
    *fl = 0;
    *sl = static_cast<int>(size >> ALIGN_LOG2);
    return;
  }
  int top = highestBit(size);
  *sl = static_cast<int>(size >> (top - SL_LOG2)) ^ SL_COUNT;
  *fl = top - FL_SHIFT + 1;
}

// A size whose class holds only blocks at least as large as size.
static size_t searchSize(size_t size) {
  if (size < SMALL_BYTES) return size;
  return size + (size_t{1} << (highestBit(size) - SL_LOG2)) - 1;
}

// ---- Blocks and lists (the lock is held) --------------------------------------------------

static size_t payloadOf(const Block* b) { return b->sizeBits & SIZE_MASK; }
static char* payloadStart(Block* b) { return reinterpret_cast<char*>(b) + HEADER_BYTES; }
static Block* blockOf(const void* payload) {
  return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(payload)) -
                                  HEADER_BYTES);
}
static Block* nextPhys(Block* b) {
  return reinterpret_cast<Block*>(payloadStart(b) + payloadOf(b));
}
static int isFree(const Block* b) { return (b->sizeBits & BLOCK_FREE) != 0; }

static void insertFree(Block* b) {
  int fl, sl;
  sizeClass(payloadOf(b), &fl, &sl);
  Block* head = region.heads[fl][sl];
  b->nextFree = head;
  b->prevFree = NULL;
  if (head != NULL) head->prevFree = b;
  region.heads[fl][sl] = b;
  region.slBitmap[fl] |= 1u << sl;
  region.flBitmap |= 1u << fl;
  b->sizeBits |= BLOCK_FREE;
  region.freeBytes += payloadOf(b);
}

static void removeFree(Block* b) {
  int fl, sl;
  sizeClass(payloadOf(b), &fl, &sl);
  if (b->nextFree != NULL) b->nextFree->prevFree = b->prevFree;
  if (b->prevFree != NULL) b->prevFree->nextFree = b->nextFree;
  if (region.heads[fl][sl] == b) {
    region.heads[fl][sl] = b->nextFree;
    if (b->nextFree == NULL) {
      region.slBitmap[fl] &= ~(1u << sl);
      if (region.slBitmap[fl] == 0) region.flBitmap &= ~(1u << fl);
    }
  }
  b->sizeBits &= ~BLOCK_FREE;
  region.freeBytes -= payloadOf(b);
}

// The first block of a list whose blocks all hold at least size bytes, taken off its list.
static Block* takeFree(size_t size) {
  int fl, sl;
  sizeClass(searchSize(size), &fl, &sl);
  if (fl >= FL_COUNT) return NULL;
  uint32_t slMap = region.slBitmap[fl] & (~0u << sl);
  if (slMap == 0) {
    uint32_t flMap = fl + 1 < 32 ? region.flBitmap & (~0u << (fl + 1)) : 0;
    if (flMap == 0) return NULL;
    fl = __builtin_ctz(flMap);
    slMap = region.slBitmap[fl];
  }
  Block* b = region.heads[fl][__builtin_ctz(slMap)];
  removeFree(b);
  return b;
}

// Cuts a used block to want bytes; a tail large enough to be a block of its own becomes free.
// The block after a free block is never free, so the tail needs no merge.
static void splitTail(Block* b, size_t want) {
  size_t have = payloadOf(b);
  if (have < want + HEADER_BYTES + MIN_PAYLOAD) return;
  Block* rest = reinterpret_cast<Block*>(payloadStart(b) + want);
  rest->sizeBits = have - want - HEADER_BYTES;
  rest->prevPhys = b;
  nextPhys(rest)->prevPhys = rest;
  b->sizeBits = want;
  insertFree(rest);
}

// Moves a used block's payload start up to alignment; the gap before it becomes a free block.
// The block was sized so that the gap always holds a block of its own.
static Block* alignBlock(Block* b, size_t alignment) {
  uintptr_t start = reinterpret_cast<uintptr_t>(payloadStart(b));
  uintptr_t aligned = (start + HEADER_BYTES + MIN_PAYLOAD + alignment - 1) & ~(alignment - 1);
  size_t gap = aligned - start;
  Block* moved = blockOf(reinterpret_cast<void*>(aligned));
  moved->prevPhys = b;
  moved->sizeBits = payloadOf(b) - gap;
  nextPhys(moved)->prevPhys = moved;
  b->sizeBits = gap - HEADER_BYTES;
  insertFree(b);
  return moved;
}

// Gives the whole pages inside a free payload back to the system; they read as zero afterwards.
// The list links at the payload's start stay.
static void returnPages(Block* b) {
  if (payloadOf(b) < RETURN_PAGES_BYTES) return;
  uintptr_t low = reinterpret_cast<uintptr_t>(payloadStart(b)) + MIN_PAYLOAD;
  uintptr_t high = reinterpret_cast<uintptr_t>(payloadStart(b)) + payloadOf(b);
  low = (low + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
  high &= ~(PAGE_BYTES - 1);
  if (high > low) madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

static void releaseBlock(Block* b) {
  Block* next = nextPhys(b);
  if (isFree(next)) {
    removeFree(next);
    b->sizeBits += HEADER_BYTES + payloadOf(next);
    nextPhys(b)->prevPhys = b;
  }
  Block* prev = b->prevPhys;
  if (prev != NULL && isFree(prev)) {
    removeFree(prev);
    prev->sizeBits += HEADER_BYTES + payloadOf(b);
    nextPhys(prev)->prevPhys = prev;
    b = prev;
  }
  returnPages(b);
  insertFree(b);
}

// ---- The reservation ----------------------------------------------------------------------

static void* reserveBelow4G(uint64_t size) {
  for (uint64_t base = (SEARCH_TOP - size) & ~(SEARCH_STEP - 1); base >= SEARCH_BOTTOM;
       base -= SEARCH_STEP) {
    void* want = reinterpret_cast<void*>(base);
    void* got = mmap(want, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == want) return got;
    // A kernel that ignores the flag places the mapping elsewhere.
    if (got != MAP_FAILED) munmap(got, size);
  }
  return NULL;
}

// The size the setting asks for; 0 after printing why the setting is refused.
static uint64_t requestedSize(int32_t* fromSetting) {
  const char* text = getenv(TARVOSA_LOW_REGION_SIZE_VARIABLE);
  *fromSetting = text != NULL && *text != 0;
  if (!*fromSetting) return TARVOSA_LOW_REGION_DEFAULT_BYTES;
  int32_t failed = 0;
  int64_t size = tarvosaValue_parseSize(text, &failed);
  uint64_t limit = SEARCH_TOP - SEARCH_BOTTOM;
  if (!failed && size >= static_cast<int64_t>(TARVOSA_LOW_REGION_MIN_BYTES) &&
      static_cast<uint64_t>(size) <= limit)
    return static_cast<uint64_t>(size) & ~(PAGE_BYTES - 1);
  fprintf(stderr, "** ERROR tarvosavm: %s=%s: the low region takes %lluM to %lluM\n",
          TARVOSA_LOW_REGION_SIZE_VARIABLE, text,
          static_cast<unsigned long long>(TARVOSA_LOW_REGION_MIN_BYTES >> 20),
          static_cast<unsigned long long>(limit >> 20));
  return 0;
}

// The program break of a non-PIE executable lies low; a guard page above it makes the C
// library's allocator take its memory from high mappings, so that a pointer cut to 32 bits
// faults instead of aliasing ordinary memory.
static void guardProgramBreak() {
  uintptr_t brk = (reinterpret_cast<uintptr_t>(sbrk(0)) + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
  mmap(reinterpret_cast<void*>(brk), PAGE_BYTES, PROT_NONE,
       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
}

static void reserveRegion() {
  int32_t fromSetting;
  uint64_t size = requestedSize(&fromSetting);
  if (size == 0) return;
  void* base = reserveBelow4G(size);
  // The default yields where less room is free (under a sanitizer or a debugging tool).
  while (base == NULL && !fromSetting && size - SHRINK_STEP >= TARVOSA_LOW_REGION_MIN_BYTES) {
    size -= SHRINK_STEP;
    base = reserveBelow4G(size);
  }
  if (base == NULL) {
    fprintf(stderr, "** ERROR tarvosavm: no room for a low region of %lluM below 4 GB\n",
            static_cast<unsigned long long>(size >> 20));
    return;
  }
  guardProgramBreak();
  // One free block over the region, and a used end block of no payload after it.
  Block* first = static_cast<Block*>(base);
  Block* end = reinterpret_cast<Block*>(static_cast<char*>(base) + size - HEADER_BYTES);
  first->prevPhys = NULL;
  first->sizeBits = size - 2 * HEADER_BYTES;
  end->prevPhys = first;
  end->sizeBits = 0;
  insertFree(first);
  region.size = size;
  __atomic_store_n(&region.base, reinterpret_cast<uintptr_t>(base), __ATOMIC_RELEASE);
}

int32_t tarvosaLow_init() {
  pthread_once(&regionOnce, reserveRegion);
  return __atomic_load_n(&region.base, __ATOMIC_ACQUIRE) != 0;
}

uintptr_t tarvosaLow_base() { return __atomic_load_n(&region.base, __ATOMIC_ACQUIRE); }
uint64_t tarvosaLow_size() { return tarvosaLow_base() != 0 ? region.size : 0; }

int32_t tarvosaLow_contains(const void* address) {
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  uintptr_t base = tarvosaLow_base();
  return base != 0 && a >= base && a - base < region.size;
}

// ---- Allocation ---------------------------------------------------------------------------

static void* refuse() {
  tarvosaOS_setNativeLastError(ENOMEM, NULL);
  return NULL;
}

void* tarvosaLow_allocAligned(size_t bytes, size_t alignment) {
  if (bytes > MAX_REQUEST || alignment > (size_t{1} << 30) || !tarvosaLow_init()) return refuse();
  if (alignment < ALIGN) alignment = ALIGN;
  TARVOSA_ASSERT((alignment & (alignment - 1)) == 0);
  size_t want = bytes < MIN_PAYLOAD ? MIN_PAYLOAD : (bytes + ALIGN - 1) & SIZE_MASK;
  size_t search = alignment == ALIGN ? want : want + alignment + HEADER_BYTES + MIN_PAYLOAD;
  pthread_mutex_lock(&region.lock);
  Block* b = takeFree(search);
  if (b != NULL) {
    if (alignment > ALIGN) b = alignBlock(b, alignment);
    splitTail(b, want);
  }
  pthread_mutex_unlock(&region.lock);
  return b != NULL ? payloadStart(b) : refuse();
}

void* tarvosaLow_alloc(size_t bytes) { return tarvosaLow_allocAligned(bytes, ALIGN); }

// Large blocks are zeroed by handing their pages back: no page is touched that was not already.
void* tarvosaLow_allocZeroed(size_t bytes, size_t alignment) {
  char* block = static_cast<char*>(tarvosaLow_allocAligned(bytes, alignment));
  if (block == NULL || bytes < ZERO_BY_PAGES_BYTES) {
    if (block != NULL) memset(block, 0, bytes);
    return block;
  }
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  uintptr_t low = (start + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
  uintptr_t high = (start + bytes) & ~(PAGE_BYTES - 1);
  memset(block, 0, low - start);
  madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
  memset(reinterpret_cast<void*>(high), 0, start + bytes - high);
  return block;
}

// The kernel may back the whole huge pages inside the block with huge pages, or may not: either
// way the memory reads and writes the same.
void tarvosaLow_adviseHugePages(void* block, size_t bytes, int32_t huge) {
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  uintptr_t low = (start + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
  uintptr_t high = (start + bytes) & ~(HUGE_PAGE_BYTES - 1);
  if (high > low)
    madvise(reinterpret_cast<void*>(low), high - low, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
}

void tarvosaLow_adviseUsedHugePages(void* block, size_t usedBytes, size_t capacityBytes) {
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  uintptr_t low = (start + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
  uintptr_t high = (start + usedBytes + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
  uintptr_t capacityHigh = (start + capacityBytes) & ~(HUGE_PAGE_BYTES - 1);
  if (high > capacityHigh) high = capacityHigh;
  if (high > low) madvise(reinterpret_cast<void*>(low), high - low, MADV_HUGEPAGE);
}

void tarvosaLow_free(void* block) {
  if (block == NULL) return;
  TARVOSA_ASSERT(tarvosaLow_contains(block) && !isFree(blockOf(block)));
  pthread_mutex_lock(&region.lock);
  releaseBlock(blockOf(block));
  pthread_mutex_unlock(&region.lock);
}

size_t tarvosaLow_blockSize(const void* block) { return payloadOf(blockOf(block)); }

uint64_t tarvosaLow_freeBytes() {
  pthread_mutex_lock(&region.lock);
  uint64_t bytes = region.freeBytes;
  pthread_mutex_unlock(&region.lock);
  return bytes;
}

uint64_t tarvosaLow_largestFree() {
  pthread_mutex_lock(&region.lock);
  uint64_t largest = 0;
  if (region.flBitmap != 0) {
    int fl = highestBit(region.flBitmap);
    int sl = highestBit(region.slBitmap[fl]);
    // Blocks of one list differ in size; the class's head is one of them.
    for (Block* b = region.heads[fl][sl]; b != NULL; b = b->nextFree)
      if (payloadOf(b) > largest) largest = payloadOf(b);
  }
  pthread_mutex_unlock(&region.lock);
  return largest;
}
