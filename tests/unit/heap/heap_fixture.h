// A test heap: aligned heap memory and its page table, with the VM record and main thread
// context that setUpHeap makes over them. Tests of every unit that allocates build on it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "heap/heap_setup.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/resources.h"

// The stress build completes a cycle at every allocation: tests that count collector work
// leave those counts out there, and every object a test keeps across an allocation is rooted.
#if defined(TARVOSA_GC_STRESS)
constexpr bool kStress = true;
#else
constexpr bool kStress = false;
#endif

// The resource registry, made once per test program for every fixture that needs it.
inline void ensureResourceRegistry() {
  static bool made = (tarvosaResources_init(), true);
  TARVOSA_UNUSED(made);
}

class TestHeap {
 public:
  explicit TestHeap(const TestHeapOptions& options = TestHeapOptions()) {
    memory = allocate(options.capacityBytes + options.startOffset) + options.startOffset;
    pageTable = zeroed(tarvosaGC_bytesToPages(options.capacityBytes) + (options.startOffset != 0));
    HeapRecords r = setUpHeap(options, memory, pageTable);
    vm = r.vm;
    ct = r.ct;
    heap = r.heap;
    initResult = r.initResult;
  }

  ~TestHeap() {
    for (void* p : owned) tarvosaLow_free(p);
    tarvosaLow_free(ct);
    tarvosaLow_free(vm);
  }

  TestHeap(const TestHeap&) = delete;
  TestHeap& operator=(const TestHeap&) = delete;

  // 4 KB-aligned memory of the low region, freed with the heap.
  uint8_t* allocate(uint32_t bytes) {
    void* p = tarvosaLow_allocAligned(bytes, 4096);
    if (p == NULL) return NULL;
    memset(p, 0xA5, bytes);  // heap memory is not zeroed by the platform
    owned.push_back(p);
    return static_cast<uint8_t*>(p);
  }
  uint8_t* zeroed(uint32_t bytes) {
    uint8_t* p = static_cast<uint8_t*>(tarvosaLow_allocZeroed(bytes, 0));
    owned.push_back(p);
    return p;
  }

  uint32_t nibble(const void* block) const {
    return tarvosaGC_nibble(tarvosaGC_blockPlace(heap, block));
  }
  uint8_t refByte(const void* block) const {
    return tarvosaGC_refByte(tarvosaGC_blockPlace(heap, block));
  }

  // Blocks in the free list, walked from its head.
  int64_t freeListBlocks() const {
    int64_t blocks = 0;
    for (TarvosaWord* r = heap->freeHead; r != NULL;
         r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT])) {
      blocks += r[TARVOSA_FREE_RANGE_LENGTH];
    }
    return blocks;
  }

  // The objects of the root list, newest first.
  std::vector<TarvosaObject> rootedObjects() const {
    std::vector<TarvosaObject> objects;
    TarvosaObject head = heap->rootList;
    for (TarvosaObject n = tarvosaGC_toBlock(head[1]); n != head; n = tarvosaGC_toBlock(n[1])) {
      objects.push_back(tarvosaGC_rootNodeObject(n));
    }
    return objects;
  }
  bool isRooted(TarvosaObject obj) const {
    for (TarvosaObject o : rootedObjects()) {
      if (o == obj) return true;
    }
    return false;
  }

  // Memory for another chunk of the given groups, and a zeroed page table that covers it and
  // the heap's chunks.
  struct ChunkMemory {
    uint8_t* start;
    uint8_t* end;
    uint8_t* table;
    uint32_t low, high;
  };
  ChunkMemory chunkMemory(uint32_t groups) {
    uint32_t bytes = groups * TARVOSA_GROUP_COST + TARVOSA_CHUNK_DESCRIPTOR_BYTES;
    ChunkMemory m;
    m.start = allocate(bytes);
    m.end = m.start + bytes;
    uint32_t start = tarvosaGC_toWord(m.start);
    m.low = std::min(heap->pageLow, start & ~4095u);
    m.high = std::max(heap->pageHigh, (start + bytes + 4095) & ~4095u);
    m.table = zeroed(tarvosaGC_pageSpan(m.low, m.high));
    return m;
  }
  int addChunk(const ChunkMemory& m, bool withTable = true) {
    return tarvosaGC_addChunk(ct, m.start, m.end, m.end, withTable ? m.table : NULL, m.low, m.high);
  }

  // Takes free blocks until no more than left blocks are free, with reference arrays as large
  // as fit (few allocations, so that the stress build stays quick). They are kept alive, each
  // holding the one before, from a root, so that a running collector cannot free them.
  void fillTo(int32_t left) {
    TarvosaObject holder = tarvosaGC_addRoot(ct, NULL);
    int32_t blocks = 64;
    while (holder != NULL && heap->freeBlocks > left) {
      int32_t want = std::min(blocks, heap->freeBlocks - left);
      TarvosaObject array = tarvosaAlloc_allocRefArray(ct, 8 * want - 11 > 0 ? 8 * want - 11 : 1);
      if (array == NULL) {
        if (want == 1) break;
        blocks = want / 2;
        continue;
      }
      tarvosaArray_setRef(ct, array, 0, tarvosaGC_rootNodeObject(holder));
      tarvosaGC_storeRef(ct, holder + TARVOSA_ROOT_NODE_OBJECT, array);
    }
  }
  // Takes every free block.
  void exhaust() { fillTo(0); }

  int initResult = 0;
  TarvosaVMData* vm = NULL;
  TarvosaThreadContext* ct = NULL;
  TarvosaHeap* heap = NULL;
  uint8_t* memory = NULL;
  uint8_t* pageTable = NULL;

 private:
  std::vector<void*> owned;
};

// A started or unstarted default heap for a test.
class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(t.initResult, 1); }

  TestHeap t;
  TarvosaThreadContext* ct = t.ct;
  TarvosaHeap* heap = t.heap;
};
