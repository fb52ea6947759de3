// Allocation with the incremental collector at work: for heaps filled to 25, 50, 80 and 95 %
// with a live graph, the allocation throughput of small objects and of arrays, the worst and
// the 99.99th-percentile time of one allocation including the collector work it paid, and the
// work per allocated block that the dynamic pacing computed.
// With "mark": the time per unit of marking a large random object graph, cycle after cycle.
// Usage: bench_heap [allocations per level] (default 1,000,000)
//        bench_heap mark [cycles] [units per step] (default 20 cycles, 32 units)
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

  explicit BenchHeap(uint32_t bytes = kHeapBytes) {
    // Everything a heap word may point to comes from the low region.
    uint8_t* memory = static_cast<uint8_t*>(tarvosaLow_allocAligned(bytes, 4096));
    if (memory == NULL) abort();
    tarvosaLow_adviseHugePages(memory, bytes, 1);  // as start-up advises the heap
    memset(memory, 0, bytes);  // committed up front, as start-up commits the heap
    uint8_t* table =
        static_cast<uint8_t*>(tarvosaLow_allocZeroed(tarvosaGC_bytesToPages(bytes), 0));
    TestHeapOptions options;
    options.capacityBytes = options.initialBytes = bytes;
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

// ---- Marking ------------------------------------------------------------------------------

// About javac's heap (36 MB, 60 % of its blocks live); the objects are linked at random, so that
// nearly every reference leads far away, as in a large program's heap.
constexpr uint32_t kMarkHeapBytes = 48u << 20;
constexpr int kMarkLivePercent = 60;
constexpr int32_t kMarkRoots = 64;
// Refs of the two object shapes: words 3 and 4 of a one-block object (7 words), words 3, 4, 8
// and 9 of a two-block one (12 words).
constexpr uint32_t kSmallRefs = 0x18, kSmallWords = 7;
constexpr uint32_t kPairRefs = 0x318, kPairWords = 12;

struct Random {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint32_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return uint32_t(state >> 33);
  }
};

enum NodeShape { INT_ARRAY, REF_ARRAY, PAIR, SMALL };

// Small objects mostly, some reference-free int arrays (contiguous runs), some reference arrays.
NodeShape shapeOf(uint32_t r) {
  static const NodeShape shapes[20] = {
      INT_ARRAY, INT_ARRAY, INT_ARRAY, REF_ARRAY, REF_ARRAY, PAIR,  PAIR,  PAIR,  PAIR,  PAIR,
      SMALL,     SMALL,     SMALL,     SMALL,     SMALL,     SMALL, SMALL, SMALL, SMALL, SMALL};
  return shapes[r % 20];
}

TarvosaObject allocNode(TarvosaThreadContext* ct, NodeShape shape, uint32_t r) {
  switch (shape) {
    case INT_ARRAY:
      return tarvosaAlloc_allocIntArray(ct, 20 + int32_t(r % 40));
    case REF_ARRAY:
      return tarvosaAlloc_allocRefArray(ct, 8 + int32_t(r % 16));
    case PAIR:
      return tarvosaAlloc_allocObject(ct, kPairRefs, kPairWords);
    case SMALL:
      break;
  }
  return tarvosaAlloc_allocObject(ct, kSmallRefs, kSmallWords);
}

// Points every reference of node at a random node of nodes.
void linkNode(TarvosaThreadContext* ct, TarvosaObject node, NodeShape shape, TarvosaObject nodes,
              int32_t count, Random* random) {
  auto any = [&] { return tarvosaArray_getRef(nodes, int32_t(random->next() % uint32_t(count))); };
  switch (shape) {
    case INT_ARRAY:
      return;
    case REF_ARRAY:
      for (uint32_t i = 0; i < node[ARRAY_LENGTH_DEPTH] >> 4; i++) {
        tarvosaArray_setRef(ct, node, int32_t(i), any());
      }
      return;
    case PAIR:
      for (int32_t field : {8, 9}) tarvosaGC_setRefField(ct, node, field, any());
      [[fallthrough]];
    case SMALL:
      for (int32_t field : {3, 4}) tarvosaGC_setRefField(ct, node, field, any());
  }
}

// Fills the heap to kMarkLivePercent with nodes held by a rooted array, links them at random,
// keeps kMarkRoots of them rooted and drops the array: what they reach is the live graph.
void buildGraph(BenchHeap* b) {
  TarvosaThreadContext* ct = b->ct;
  int32_t capacity = int32_t(int64_t(b->heap->totalBlocks) * kMarkLivePercent / 100);
  TarvosaObject nodes = tarvosaAlloc_allocRefArray(ct, capacity);
  TarvosaObject roots = tarvosaAlloc_allocRefArray(ct, kMarkRoots);
  TarvosaObject node = tarvosaGC_addRoot(ct, nodes);
  if (node == NULL || roots == NULL || tarvosaGC_addRoot(ct, roots) == NULL) abort();
  Random random;
  std::vector<NodeShape> shapes;
  int32_t count = 0;
  while (count < capacity && b->usedPercent() < kMarkLivePercent) {
    shapes.push_back(shapeOf(random.next()));
    TarvosaObject obj = allocNode(ct, shapes.back(), random.next());
    if (obj == NULL) abort();
    tarvosaArray_setRef(ct, nodes, count++, obj);
  }
  for (int32_t i = 0; i < count; i++) {
    linkNode(ct, tarvosaArray_getRef(nodes, i), shapes[size_t(i)], nodes, count, &random);
  }
  for (int32_t i = 0; i < kMarkRoots; i++) {
    int32_t pick = int32_t(random.next() % uint32_t(count));
    tarvosaArray_setRef(ct, roots, i, tarvosaArray_getRef(nodes, pick));
  }
  tarvosaGC_removeRoot(ct, node);
  tarvosaGC_collect(ct);
  tarvosaGC_collect(ct);
}

uint64_t cpuNanos() { return nanosOf(CLOCK_THREAD_CPUTIME_ID); }

struct PhaseTime {
  int64_t units = 0;
  uint64_t nanos = 0;
};

// Runs one whole cycle from the flip that starts it, in steps of budget units, timing the mark
// phase and the rest (reference processing and the sweep) apart.
void runCycle(BenchHeap* b, int32_t budget, PhaseTime* mark, PhaseTime* rest) {
  TarvosaHeap* heap = b->heap;
  int32_t cycle = heap->cycleCount;
  if (heap->phaseStep != heap->markStep) abort();
  uint64_t t0 = cpuNanos();
  while (heap->phaseStep == heap->markStep) mark->units += budget - heap->phaseStep(b->ct, budget);
  uint64_t t1 = cpuNanos();
  while (heap->cycleCount == cycle) rest->units += budget - heap->phaseStep(b->ct, budget);
  uint64_t t2 = cpuNanos();
  mark->nanos = t1 - t0;
  rest->nanos = t2 - t1;
}

int markMain(int32_t cycles, int32_t budget) {
  BenchHeap b(kMarkHeapBytes);
  buildGraph(&b);
  printf("heap %u MB, %d of %d blocks in use, %d cycles in steps of %d units; CPU time per unit\n",
         kMarkHeapBytes >> 20, b.heap->totalBlocks - b.heap->freeBlocks, b.heap->totalBlocks,
         cycles, budget);
  std::vector<double> markTimes, restTimes;
  for (int32_t i = 0; i < cycles; i++) {
    PhaseTime mark, rest;
    runCycle(&b, budget, &mark, &rest);
    markTimes.push_back(double(mark.nanos) / double(mark.units));
    restTimes.push_back(double(rest.nanos) / double(rest.units));
    if (i == 0)
      printf("mark %lld units, sweep %lld units per cycle\n", (long long)mark.units,
             (long long)rest.units);
  }
  std::sort(markTimes.begin(), markTimes.end());
  std::sort(restTimes.begin(), restTimes.end());
  printf("mark  best %6.2f ns  median %6.2f ns per unit\n", markTimes[0],
         markTimes[markTimes.size() / 2]);
  printf("sweep best %6.2f ns  median %6.2f ns per unit\n", restTimes[0],
         restTimes[restTimes.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "mark") == 0) {
    return markMain(argc > 2 ? atoi(argv[2]) : 20, argc > 3 ? atoi(argv[3]) : 32);
  }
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
