// Heap sizing, reservation and the memory budget of the set-up: the configured sizes corrected
// to what the 32-bit address space holds, one heap block with its page table, one report of
// every shortfall. The heap comes from the low region like every other heap chunk; no setting
// makes the VM take memory at an address it did not allocate.
#include <stdio.h>

#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/low_region.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Alignment slack of the first block: the chunk's blocks start at a 32-byte boundary.
constexpr int64_t BLOCK_ALIGNMENT_SLACK = TARVOSA_BLOCK_BYTES - 1;
// What the allocator adds to each of the two set-up blocks when the address space is counted.
constexpr int64_t BLOCK_OVERHEAD = 48;
// Spare bytes of the address-space estimate beyond the two blocks.
constexpr int64_t ADDRESS_SPACE_SLACK = 32;
// The smallest increment divides the growth range into at most 255 steps of 256-byte units.
constexpr int64_t INCREMENT_STEPS = 255;
constexpr int64_t INCREMENT_UNIT = 256;
constexpr int64_t PAGE_BYTES = int64_t{1} << TARVOSA_PAGE_SHIFT;
// The main thread's reference map (a word per Java stack slot) comes out of the initial heap,
// which is at least this many times as large, so that a deep stack leaves room to start in.
constexpr int64_t MAIN_MAP_SHARE = 2;
// A heap reserved up to its maximum takes at most this share of the low region, leaving the rest
// to the VM's other memory until the heap grows.
constexpr int64_t RESERVE_REGION_SHARE = 2;

static int64_t addOrFail(int64_t sum, int64_t part) {
  if (sum < 0 || part < 0 || sum > INT64_MAX - part) return -1;
  return sum + part;
}

static int64_t gcBytes(int64_t bytes) {
  if (bytes < 0) return -1;
  return tarvosaGC_heapBytesWithGCData(static_cast<uint64_t>(bytes));
}

// Bytes of a block for a heap of heapBytes beside the configured immortal and scoped memory.
static int64_t blockBytesFor(const TarvosaBuilderConfig* config, int64_t heapBytes) {
  int64_t total = gcBytes(heapBytes);
  total = addOrFail(total, gcBytes(config->immortalMemorySize));
  total = addOrFail(total, gcBytes(config->scopedMemorySize));
  return addOrFail(total, TARVOSA_CHUNK_DESCRIPTOR_BYTES + BLOCK_ALIGNMENT_SLACK);
}

int64_t tarvosaVM_heapBytesNeeded(const TarvosaBuilderConfig* config, int32_t useMaximum) {
  return blockBytesFor(config, useMaximum ? config->maxHeapSize : config->heapSize);
}

int64_t tarvosaVM_heapRoom() {
  if (!tarvosaLow_init()) return TARVOSA_MAX_HEAP_ADDRESS_SPACE;
  int64_t region = static_cast<int64_t>(tarvosaLow_size());
  return region - region / TARVOSA_HEAP_ROOM_RESERVE_SHARE;
}

// The largest heap whose block fits room bytes; below the smallest heap when none does.
static int64_t largestHeapIn(const TarvosaBuilderConfig* config, int64_t room) {
  int64_t heap = room;
  for (int64_t total = blockBytesFor(config, heap);
       (total < 0 || total > room) && heap >= TARVOSA_MIN_HEAP_SIZE;
       total = blockBytesFor(config, heap)) {
    heap = total < 0 ? heap / 2 : heap - (total - room);
  }
  return heap - heap % TARVOSA_MIN_HEAP_SIZE;
}

// Bytes of address space the heap block and its page table take; -1 on overflow.
static int64_t addressSpaceNeeded(const TarvosaBuilderConfig* config) {
  int64_t block = tarvosaVM_heapBytesNeeded(config, 0);
  if (block < 0 || block > INT64_MAX / 2) return -1;
  int64_t pageMap = (block + PAGE_BYTES - 1) / PAGE_BYTES;
  return block + BLOCK_OVERHEAD + pageMap + BLOCK_OVERHEAD + ADDRESS_SPACE_SLACK;
}

// Collector data of the configured heap: the block less heap, immortal and scoped bytes.
static int64_t gcDataBytes(const TarvosaBuilderConfig* config) {
  return tarvosaVM_heapBytesNeeded(config, 0) - config->immortalMemorySize -
         config->scopedMemorySize - config->heapSize;
}

static int32_t refuseHeap(const TarvosaBuilderConfig* config, int64_t heap, int64_t gcData,
                          int64_t limit) {
  fprintf(stderr,
          "** ERROR : heap size %lld immortal size %lld, scoped size %lld and gc data %lld do "
          "not fit in available max heap size %lld\n",
          (long long)heap, (long long)config->immortalMemorySize,
          (long long)config->scopedMemorySize, (long long)gcData, (long long)limit);
  return TARVOSA_ERROR_OUT_OF_MEMORY;
}

// Lowers heapSize until the block fits the address space; 0 or VM error 2.
static int32_t fitAddressSpace(TarvosaBuilderConfig* config) {
  int64_t uncorrected = config->heapSize;
  int64_t uncorrectedGcData = gcDataBytes(config);
  // An overflow ends the loop: the reservation reports it through the budget check.
  for (int64_t total = addressSpaceNeeded(config);
       total > TARVOSA_MAX_HEAP_ADDRESS_SPACE && config->heapSize >= TARVOSA_MIN_HEAP_SIZE;
       total = addressSpaceNeeded(config)) {
    config->heapSize -= total - TARVOSA_MAX_HEAP_ADDRESS_SPACE;
  }
  if (config->heapSize == uncorrected) return 0;
  if (config->heapSize < TARVOSA_MIN_HEAP_SIZE)
    return refuseHeap(config, uncorrected, uncorrectedGcData, TARVOSA_MAX_HEAP_ADDRESS_SPACE);
  fprintf(stderr,
          "** WARNING : reduced heap size %lld to %lld such that heap, immortal memory (%lld), "
          "scoped memory (%lld) and gc data (%lld) fit into available max heap size %lld\n",
          (long long)uncorrected, (long long)config->heapSize,
          (long long)config->immortalMemorySize, (long long)config->scopedMemorySize,
          (long long)gcDataBytes(config), (long long)TARVOSA_MAX_HEAP_ADDRESS_SPACE);
  return 0;
}

// The heap grows only as far as the low region has room, so neither size may promise more.
static int32_t fitRoom(TarvosaBuilderConfig* config, int64_t room) {
  int64_t largest = largestHeapIn(config, room);
  if (largest < TARVOSA_MIN_HEAP_SIZE) {
    int64_t heap = config->heapSize;
    int64_t gcData = gcBytes(heap) < 0 ? -1 : gcBytes(heap) - heap;
    return refuseHeap(config, heap, gcData, room);
  }
  int64_t* sizes[] = {&config->maxHeapSize, &config->heapSize};
  const char* names[] = {"max heap size", "heap size"};
  for (int32_t i = 0; i < 2; i++) {
    if (*sizes[i] <= largest) continue;
    fprintf(stderr,
            "** WARNING : reduced %s %lld to %lld, the most that the VM's memory region of "
            "%lld bytes holds beside immortal memory (%lld) and scoped memory (%lld); "
            "environment variable " TARVOSA_LOW_REGION_SIZE_VARIABLE " sets the region's size\n",
            names[i], (long long)*sizes[i], (long long)largest, (long long)tarvosaLow_size(),
            (long long)config->immortalMemorySize, (long long)config->scopedMemorySize);
    *sizes[i] = largest;
  }
  return 0;
}

// maxHeapSize at least heapSize; an increment that reaches the maximum in at most 255 steps.
static void fitGrowth(TarvosaBuilderConfig* config) {
  if (config->maxHeapSize < config->heapSize) {
    fprintf(stderr, "** WARNING : max heap size %lld less than heap size %lld, using heap size.\n",
            (long long)config->maxHeapSize, (long long)config->heapSize);
    config->maxHeapSize = config->heapSize;
    config->heapSizeIncrement = 0;
    return;
  }
  if (config->maxHeapSize == config->heapSize) {
    config->heapSizeIncrement = 0;
    return;
  }
  int64_t smallest =
      ((config->maxHeapSize - config->heapSize) / INCREMENT_STEPS + INCREMENT_UNIT - 1) /
      INCREMENT_UNIT * INCREMENT_UNIT;
  if (smallest < TARVOSA_MIN_HEAP_SIZE) smallest = TARVOSA_MIN_HEAP_SIZE;
  if (config->heapSizeIncrement < smallest) {
    fprintf(stderr, "** WARNING : heap size increment %lld too small, using %lld!\n",
            (long long)config->heapSizeIncrement, (long long)smallest);
    config->heapSizeIncrement = smallest;
  }
}

// heapSize raised to hold the main thread's reference map; a stack above the largest, or one
// whose map even the maximum heap cannot hold, is refused naming the options.
static int32_t fitMainStack(TarvosaBuilderConfig* config) {
  int64_t stack = config->javaStackSize;
  if (stack > TARVOSA_MAX_JAVA_STACK_BYTES) {
    fprintf(stderr,
            "** ERROR tarvosavm: Java stack size %lld is above the largest, %lld: lower -Xss or "
            "-Xjs\n",
            (long long)stack, (long long)TARVOSA_MAX_JAVA_STACK_BYTES);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  int64_t needed = MAIN_MAP_SHARE * stack;
  if (config->heapSize >= needed) return 0;
  if (config->maxHeapSize < needed) {
    fprintf(stderr,
            "** ERROR tarvosavm: Java stack size %lld needs a heap of %lld bytes: raise -Xmx or "
            "lower -Xss or -Xjs\n",
            (long long)stack, (long long)needed);
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  config->heapSize = needed;
  return 0;
}

int32_t tarvosaVM_checkHeapSizes(TarvosaBuilderConfig* config) {
  int32_t stackError = fitMainStack(config);
  if (stackError != 0) return stackError;
  if (config->heapSize < TARVOSA_MIN_HEAP_SIZE) {
    fprintf(stderr, "** WARNING : heap size %lld is too small, using min chunk size %lld!\n",
            (long long)config->heapSize, (long long)TARVOSA_MIN_HEAP_SIZE);
    config->heapSize = TARVOSA_MIN_HEAP_SIZE;
  }
  int32_t error = fitAddressSpace(config);
  if (error == 0) error = fitRoom(config, tarvosaVM_heapRoom());
  if (error != 0) return error;
  fitGrowth(config);
  return 0;
}

int32_t tarvosaVM_checkStartHeap(const TarvosaBuilderConfig* config) {
  int64_t largest = config->maxHeapSize > config->heapSize ? config->maxHeapSize : config->heapSize;
  if (largest >= TARVOSA_MIN_START_HEAP_SIZE) return 0;
  fprintf(stderr,
          "** ERROR tarvosavm: maximum heap too small (current %lld bytes, min. %lld bytes)\n",
          (long long)config->maxHeapSize, (long long)TARVOSA_MIN_START_HEAP_SIZE);
  return TARVOSA_ERROR_OUT_OF_MEMORY;
}

// Heap memory from the low region, counted in the set-up tally. It comes zeroed without being
// written, so pages the heap never uses stay out of the resident set.
static uint8_t* heapMemory(TarvosaVMData* vm, int64_t bytes) {
  uint8_t* memory = static_cast<uint8_t*>(tarvosaResources_allocHeapMemory(bytes, "VM", __LINE__));
  if (memory == NULL) {
    vm->setupMissingBytes += static_cast<uint64_t>(bytes);
    return NULL;
  }
  vm->setupObtainedBytes += static_cast<uint64_t>(bytes);
  return memory;
}

// Bytes of the page table for a block of bytes at block: one per page it touches.
static int64_t pageTableBytes(const uint8_t* block, int64_t bytes) {
  uint32_t start = tarvosaGC_toWord(block);
  uint64_t end = uint64_t{start} + static_cast<uint64_t>(bytes);
  return static_cast<int64_t>(end / PAGE_BYTES - start / PAGE_BYTES + (end % PAGE_BYTES != 0));
}

// The heap block reserved up to the maximum heap (with a group of rounding per growth step), so
// that growth extends the first chunk. Its pages beyond the initial heap stay untouched, and the
// tally counts only what the initial heap needs. NULL, with nothing taken, where the reserve
// would take more than half the low region or the region cannot give it and its page table.
static uint8_t* reserveToMaximum(TarvosaVMData* vm, int64_t total, int64_t* capacity,
                                 uint8_t** pageTable) {
  int64_t bytes = addOrFail(tarvosaVM_heapBytesNeeded(&vm->config, 1),
                            INCREMENT_STEPS * int64_t{TARVOSA_GROUP_COST});
  if (bytes <= total || bytes > static_cast<int64_t>(tarvosaLow_size() / RESERVE_REGION_SHARE))
    return NULL;
  uint8_t* block = static_cast<uint8_t*>(tarvosaResources_reserveHeapMemory(bytes, "VM", __LINE__));
  if (block == NULL) return NULL;
  *pageTable = static_cast<uint8_t*>(
      tarvosaResources_allocHeapMemory(pageTableBytes(block, bytes), "VM", __LINE__));
  if (*pageTable == NULL) {
    tarvosaResources_freeHeapMemory(block);
    return NULL;
  }
  vm->setupObtainedBytes += static_cast<uint64_t>(total + pageTableBytes(block, total));
  *capacity = bytes;
  return block;
}

// Writes one byte of every page of [memory, memory + bytes), so that the kernel gives those pages
// now rather than on first use by an allocation. The memory is zeroed already; a zero keeps it so.
static void prefault(uint8_t* memory, int64_t bytes) {
  if (bytes <= 0) return;
  volatile uint8_t* start = memory;
  volatile uint8_t* page = memory - tarvosaGC_toWord(memory) % PAGE_BYTES;
  for (; page < memory + bytes; page += PAGE_BYTES) *(page < start ? start : page) = 0;
}

// The initial heap in a block that reaches capacity bytes, laid out as its chunk: the initial
// blocks first, their group records after the capacity's blocks, then the chunk's descriptor.
// They ask for huge pages first, as the collector will when it makes them usable.
static void prefaultInitialHeap(uint8_t* block, int64_t total, int64_t capacity) {
  int64_t groups = (capacity - TARVOSA_CHUNK_DESCRIPTOR_BYTES) / TARVOSA_GROUP_COST;
  int64_t initialGroups = total / TARVOSA_GROUP_COST;
  int64_t groupBlockBytes = int64_t{TARVOSA_GROUP_BLOCKS} * TARVOSA_BLOCK_BYTES;
  int64_t recordBytes = sizeof(TarvosaBlockGroup);
  uint8_t* records = block + groups * groupBlockBytes;
  tarvosaLow_adviseUsedHugePages(block, static_cast<size_t>(initialGroups * groupBlockBytes),
                                 static_cast<size_t>(groups * groupBlockBytes));
  tarvosaLow_adviseUsedHugePages(records, static_cast<size_t>(initialGroups * recordBytes),
                                 static_cast<size_t>(groups * recordBytes));
  prefault(block, initialGroups * groupBlockBytes);
  prefault(records, initialGroups * recordBytes);
  prefault(block + groups * TARVOSA_GROUP_COST, TARVOSA_CHUNK_DESCRIPTOR_BYTES);
}

int32_t tarvosaVM_reserveHeap(TarvosaVMData* vm) {
  const TarvosaBuilderConfig* config = &vm->config;
  if (config->lockMemory) {
    const char* name = config->lockMemoryFromEnv;
    fprintf(stderr,
            "** ERROR tarvosavm: failed to lock memory.  Try to increase resource limit or set "
            "option -lockMemory%s%s%s to false.\n",
            name != NULL ? " or environment variable " : "", name != NULL ? name : "", "");
    return TARVOSA_ERROR_LOCK_MEMORY;
  }
  int64_t total = tarvosaVM_heapBytesNeeded(config, 0);
  if (total < 0 || tarvosaVM_heapBytesNeeded(config, 1) < 0) {
    vm->setupSizeOverflow = 1;
    return 0;
  }
  int64_t capacity = total;
  uint8_t* pageMap = NULL;
  uint8_t* block = reserveToMaximum(vm, total, &capacity, &pageMap);
  if (block == NULL) {
    block = heapMemory(vm, total);
    if (block == NULL) return 0;
    pageMap = heapMemory(vm, pageTableBytes(block, total));
    if (pageMap == NULL) return 0;
  }
  if (config->prefaultHeap) prefaultInitialHeap(block, total, capacity);
  uint32_t pageLow = tarvosaGC_toWord(block) & ~static_cast<uint32_t>(PAGE_BYTES - 1);
  vm->heapStart = block;
  vm->heapCapacityEnd = block + capacity;
  vm->heapInitialEnd = block + total;
  vm->pageTableBuffer = pageMap;
  vm->pageTableLow = pageLow;
  vm->pageTableHigh = static_cast<uint32_t>(pageLow + pageTableBytes(block, capacity) * PAGE_BYTES);
  vm->initialHeapBytes = total < config->heapSize ? total : config->heapSize;
  vm->currentHeapSize = config->heapSize;
  return 0;
}

// " (or environment variable NAME)" style triples: empty texts when there is no variable.
static const char* prefixIf(const char* name, const char* prefix) {
  return name != NULL ? prefix : "";
}
static const char* textIf(const char* name) { return name != NULL ? name : ""; }

int32_t tarvosaVM_checkMemoryBudget(const TarvosaBuilderConfig* config, uint64_t obtainedBytes,
                                    uint64_t missingBytes, int32_t sizeOverflow) {
  if (!sizeOverflow && missingBytes == 0) return 0;
  if (sizeOverflow) {
    fprintf(stderr, "** ERROR tarvosavm: integer overflow while determining heap allocation size");
  } else {
    fprintf(stderr,
            "** ERROR tarvosavm: insufficient memory for starting up (needed %llu bytes, managed "
            "to allocate only %llu)",
            (unsigned long long)(obtainedBytes + missingBytes), (unsigned long long)obtainedBytes);
  }
  const char* heapVar = config->heapSizeFromEnv;
  fprintf(stderr,
          " - please reduce configured heap size via Builder option -heapSize%s%s%s, reduce stack "
          "sizes or number of threads or increase free memory on target!",
          prefixIf(heapVar, " (or environment variable "), textIf(heapVar), prefixIf(heapVar, ")"));
  if (config->immortalMemorySize != 0 || config->scopedMemorySize != 0) {
    const char* immortalVar = config->immortalMemorySizeFromEnv;
    const char* scopedVar = config->scopedMemorySizeFromEnv;
    fprintf(stderr,
            " Also check settings of -immortalMemorySize%s%s%s and -scopedMemorySize%s%s%s!\n",
            prefixIf(immortalVar, " ("), textIf(immortalVar), prefixIf(immortalVar, ")"),
            prefixIf(scopedVar, " ("), textIf(scopedVar), prefixIf(scopedVar, ")"));
  }
  fprintf(stderr, "\n");
  return TARVOSA_ERROR_OUT_OF_MEMORY;
}
