// Allocation with the incremental collector at work: for heaps filled to 25, 50, 80 and 95 %
// with a live graph, the allocation throughput of small objects and of arrays, the worst and
// the 99.99th-percentile time of one allocation including the collector work it paid, and the
// work per allocated block that the dynamic pacing computed.
// Usage: bench_heap [allocations per level] (default 1,000,000)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "heap/heap_setup.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"

namespace {

constexpr uint32_t kHeapBytes = 16u << 20;
// Recently allocated objects stay alive for this many allocations, then become garbage.
constexpr int32_t kRing = 512;
constexpr int kLevels[] = {25, 50, 80, 95};

uint64_t nanosOf(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}
uint64_t nowNanos() { return nanosOf(CLOCK_MONOTONIC); }

// A heap of its own, set up as start-up does, with the collector started.
struct BenchHeap {
  TarvosaVMData* vm;
  TarvosaThreadContext* ct;
  TarvosaHeap* heap;
  TarvosaObject keep;  // root node whose object is the live graph's list head
  TarvosaObject ring;  // rooted array of recent allocations

  BenchHeap() {
    // Everything a heap word may point to comes from the low region.
    uint8_t* memory = static_cast<uint8_t*>(tarvosaLow_allocAligned(kHeapBytes, 4096));
    if (memory == NULL) abort();
    memset(memory, 0, kHeapBytes);  // committed up front, as start-up commits the heap
    uint8_t* table =
        static_cast<uint8_t*>(tarvosaLow_allocZeroed(tarvosaGC_bytesToPages(kHeapBytes), 0));
    TestHeapOptions options;
    options.capacityBytes = options.initialBytes = kHeapBytes;
    HeapRecords r = setUpHeap(options, memory, table);
    if (r.initResult == 0) abort();
    vm = r.vm;
    ct = r.ct;
    heap = r.heap;
    keep = tarvosaGC_addRoot(ct, NULL);
    ring = tarvosaAlloc_allocRefArray(ct, kRing);
    if (ring == NULL || tarvosaGC_addRoot(ct, ring) == NULL) abort();
    tarvosaGC_start(ct, 0);
  }

  int32_t usedPercent() const {
    return int32_t(int64_t(heap->totalBlocks - heap->freeBlocks) * 100 / heap->totalBlocks);
  }

  // Grows the live graph (lists of 3-block objects and 13-block arrays) to the given share.
  void fillTo(int percent) {
    for (uint32_t i = 0; usedPercent() < percent; i++) {
      TarvosaObject obj =
          i % 4 == 3 ? tarvosaAlloc_allocRefArray(ct, 90) : tarvosaAlloc_allocObject(ct, 0x8, 20);
      if (obj == NULL) abort();
      TarvosaObject head = tarvosaGC_rootNodeObject(keep);
      if (i % 4 == 3) tarvosaArray_setRef(ct, obj, 0, head);
      else tarvosaGC_setRefField(ct, obj, 3, head);
      tarvosaGC_storeRef(ct, keep + TARVOSA_ROOT_NODE_OBJECT, obj);
    }
    tarvosaGC_collect(ct);
  }
};

struct Result {
  double perSecond;
  uint64_t worst, p9999, median;  // wall-clock time of one allocation
  double meanUnits, maxUnits;
};

// Allocations of small objects (1 to 4 blocks) or of arrays (contiguous, 2 to 40 blocks), each
// kept for kRing allocations.
Result run(BenchHeap* b, bool arrays, int32_t count) {
  std::vector<uint32_t> times(count);
  uint64_t start = nowNanos();
  double units = 0, maxUnits = 0;
  for (int32_t i = 0; i < count; i++) {
    uint64_t t0 = nowNanos();
    TarvosaObject obj = arrays ? tarvosaAlloc_allocIntArray(b->ct, 4 + (i * 37) % 300)
                               : tarvosaAlloc_allocObject(b->ct, 0x8, 4 + (i * 7) % 25);
    uint64_t t1 = nowNanos();
    if (obj == NULL) {
      fprintf(stderr, "allocation %d failed at %d%% used\n", i, b->usedPercent());
      abort();
    }
    tarvosaArray_setRef(b->ct, b->ring, i % kRing, obj);
    times[i] = uint32_t(std::min<uint64_t>(t1 - t0, UINT32_MAX));
    double rate = b->heap->workRate / 8.0;
    units += rate;
    maxUnits = std::max(maxUnits, rate);
  }
  double seconds = (nowNanos() - start) * 1e-9;
  std::sort(times.begin(), times.end());
  Result r;
  r.perSecond = count / seconds;
  r.worst = times.back();
  r.p9999 = times[std::min<size_t>(times.size() - 1, size_t(times.size() * 0.9999))];
  r.median = times[times.size() / 2];
  r.meanUnits = units / count;
  r.maxUnits = maxUnits;
  return r;
}

void report(const char* what, int level, const Result& r) {
  printf(
      "%-7s %3d%%  %9.0f /s  median %6.2f us  99.99%% %7.2f us  worst %8.2f us  "
      "work/block mean %6.2f max %6.1f units\n",
      what, level, r.perSecond, r.median / 1000.0, r.p9999 / 1000.0, r.worst / 1000.0, r.meanUnits,
      r.maxUnits);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t count = argc > 1 ? atoi(argv[1]) : 1000000;
  printf(
      "heap %u MB, live graph at each level, %d object and %d array allocations per level; times\n"
      "include the timer\n",
      kHeapBytes >> 20, count, count / 4);
  for (int level : kLevels) {
    BenchHeap b;
    b.fillTo(level);
    run(&b, false, count / 10);  // warm up: the collector cycles a few times before measuring
    report("objects", level, run(&b, false, count));
    report("arrays", level, run(&b, true, count / 4));
  }
  return 0;
}
