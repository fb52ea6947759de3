// Heap growth: the hook that the pacing calls when free memory runs low. It makes more of the
// first chunk's reserved capacity usable, then adds new chunks, up to the maximum heap size.
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

// Growth memory comes zeroed (mode 1 of the start-up arena).
static constexpr int32_t MEMORY_ZEROED = 1;
// A chunk's blocks start 32-byte aligned inside its memory.
static constexpr int64_t ALIGNMENT_SLACK = TARVOSA_BLOCK_BYTES - 1;
static constexpr uint32_t PAGE_BYTES = 1u << TARVOSA_PAGE_SHIFT;

void* tarvosaGC_allocHeapMemory(TarvosaThreadContext* ct, int64_t bytes, int32_t mode) {
  TARVOSA_UNUSED(mode);  // heap memory is always mapped zeroed
  tarvosaThread_enterNative(ct);
  void* memory = tarvosaResources_allocHeapMemory(bytes, "VM", __LINE__);
  tarvosaThread_leaveNative(ct);
  return memory;
}

// A zeroed page table for the pages of [low, high), both page-aligned; NULL when none.
static uint8_t* newPageTable(TarvosaThreadContext* ct, uint32_t low, uint64_t high) {
  int64_t pages = static_cast<int64_t>((high - low) >> TARVOSA_PAGE_SHIFT);
  return static_cast<uint8_t*>(tarvosaGC_allocHeapMemory(ct, pages, MEMORY_ZEROED));
}

// Bytes of a chunk's blocks and group records for inc bytes of heap; -1 when too many.
static int64_t chunkBytes(int64_t inc) {
  int64_t bytes = tarvosaGC_heapBytesWithGCData(static_cast<uint64_t>(inc));
  return bytes > INT32_MAX ? -1 : bytes;
}

int32_t tarvosaGC_growFirstChunk(TarvosaThreadContext* ct, int32_t blocks) {
  int32_t added = tarvosaGC_growChunk(ct->heap, ct->heap->chunks[0], blocks);
  tarvosaGC_grantWaitingThread(ct, added);
  return added;
}

// While the first chunk is the only one and its reserve has the room, growth makes usable there
// the blocks a new chunk for inc bytes would hold, ending in their own end marker: the counts,
// free ranges and sweep order are those of the new chunk, and marking keeps its single-chunk step.
static int growInFirstChunk(TarvosaThreadContext* ct, int64_t inc) {
  TarvosaHeap* heap = ct->heap;
  TarvosaChunk* first = heap->chunks[0];
  int64_t bytes = chunkBytes(inc);
  if (heap->chunkCount != 1 || bytes < 0) return 0;
  uint64_t groups = static_cast<uint64_t>(bytes) / TARVOSA_GROUP_COST;
  if (groups < TARVOSA_MIN_CHUNK_GROUPS ||
      groups * TARVOSA_GROUP_BLOCKS > first->capacityBlocks - first->blocksInUse)
    return 0;
  tarvosaGC_growFirstChunk(ct, static_cast<int32_t>(groups * TARVOSA_GROUP_BLOCKS));
  return 1;
}

// A new chunk of inc bytes of blocks; the page table is replaced when the memory lies outside it.
static int addNewChunk(TarvosaThreadContext* ct, int64_t inc) {
  TarvosaHeap* heap = ct->heap;
  int64_t bytes = chunkBytes(inc);
  if (bytes < 0) return 0;
  bytes += ALIGNMENT_SLACK;
  uint8_t* memory = static_cast<uint8_t*>(tarvosaGC_allocHeapMemory(ct, bytes, MEMORY_ZEROED));
  if (memory == NULL) return 0;
  uint32_t start = tarvosaGC_toWord(memory);
  uint32_t low = start & ~(PAGE_BYTES - 1);
  uint64_t high =
      (uint64_t{start} + static_cast<uint64_t>(bytes) + PAGE_BYTES - 1) & ~uint64_t{PAGE_BYTES - 1};
  uint8_t* table = NULL;
  if (low < heap->pageLow || high > heap->pageHigh) {
    if (heap->pageLow < low) low = heap->pageLow;
    if (heap->pageHigh > high) high = heap->pageHigh;
    table = newPageTable(ct, low, high);
    if (table == NULL) {
      tarvosaResources_freeHeapMemory(memory);
      return 0;
    }
  }
  uint8_t* end = memory + bytes;
  if (tarvosaGC_addChunk(ct, memory, end, end, table, low, static_cast<uint32_t>(high))) return 1;
  tarvosaResources_freeHeapMemory(memory);
  tarvosaResources_freeHeapMemory(table);
  return 0;
}

// One growth attempt of heapSizeIncrement bytes, or of the run a thread waits for when that is
// larger, up to the maximum; a plain step that adds nothing stops further growth for good.
static void grow(TarvosaThreadContext* ct, TarvosaVMData* vm) {
  int64_t step = vm->config.heapSizeIncrement;
  // A waiting run larger than a step (the reference map of a deep thread) gets its whole size.
  int64_t waiting = int64_t{TARVOSA_BLOCK_BYTES} * ct->gcWaitBlocks;
  int64_t inc = step < waiting ? waiting : step;
  if (inc > vm->config.maxHeapSize - vm->currentHeapSize)
    inc = vm->config.maxHeapSize - vm->currentHeapSize;
  int64_t before = vm->currentHeapSize;
  if (inc > 0 && (growInFirstChunk(ct, inc) || addNewChunk(ct, inc))) vm->currentHeapSize += inc;
  if (vm->currentHeapSize == before && inc <= step) vm->config.heapSizeIncrement = 0;
}

#if defined(TARVOSA_ASSERTIONS)
// The thread growing the heap: growth gives up the CPU (native allocation, page-table polls), and
// a second grower would lay its chunk out under the same index and page table.
static TarvosaThreadContext* grower;
#endif

void tarvosaGC_growHeapHook(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm->config.heapSizeIncrement <= 0) return;
  TarvosaObject monitor = vm->heapGrowthMonitor;
  if (monitor != NULL) tarvosaMonitor_enterChecked(ct, monitor);
#if defined(TARVOSA_ASSERTIONS)
  TARVOSA_ASSERT(grower == NULL);
  grower = ct;
#endif
  grow(ct, vm);
#if defined(TARVOSA_ASSERTIONS)
  grower = NULL;
#endif
  if (monitor != NULL) tarvosaMonitor_exitChecked(ct, monitor);
}
