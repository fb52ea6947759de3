// The incremental collector: what survives a collection and what is freed, runs with pointers
// into their middle, reference processing of every kind, collections in every phase and mode.
#include <stdio.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include "heap/gc_fixture.h"
#include "tarvosa/setup.h"

namespace {

// Drives the collector in small steps until it is in the given phase.
void runUntilPhase(TarvosaThreadContext* ct, int32_t phase) {
  for (int i = 0; i < 1000000 && ct->heap->phase != phase; i++) ct->heap->phaseStep(ct, 1);
  ASSERT_EQ(ct->heap->phase, phase);
}

}  // namespace

class Collect : public GCTest {};

// Kept objects are made first and rooted at once; garbage comes last, so that no kept object
// can take the blocks of garbage freed early (the stress build collects at every allocation).
TEST_F(Collect, KeepsWhatIsReachableAndFreesTheRest) {
  TarvosaObject a = root(2, newNode());
  TarvosaObject b = root(3, newNode({a}));
  TarvosaObject big = root(4, newObject(objectClass, 0x7FFFF8, 25));  // words 3-22 references
  for (int w = 3; w < 23; w++) tarvosaGC_setRefField(ct, big, w, w % 2 ? a : b);
  TarvosaObject refs = root(0, tarvosaAlloc_allocRefArray(ct, 100));
  for (int e = 0; e < 100; e++) tarvosaArray_setRef(ct, refs, e, e % 3 ? big : NULL);
  TarvosaObject cycle = root(1, newNode({NULL}));
  tarvosaGC_setRefField(ct, cycle, 3, newNode({cycle}));
  for (int slot : {2, 3, 4}) root(slot, NULL);  // reachable through the array from now on

  TarvosaObject garbageCycle = root(5, newNode({NULL}));
  tarvosaGC_setRefField(ct, garbageCycle, 3, newNode({garbageCycle}));
  TarvosaObject garbage[] = {garbageCycle, ref(garbageCycle, 3), newObject(objectClass, 0, 49),
                             NULL};
  TarvosaWord* deepWord = tarvosaGC_fieldAddress(garbage[2], 40);
  root(5, NULL);
  garbage[3] = tarvosaAlloc_allocIntArray(ct, 500);

  collect();
  expectSound();
  for (TarvosaObject g : garbage) EXPECT_FALSE(live(g));
  EXPECT_FALSE(live(deepWord));
  for (TarvosaObject o : {a, b, big, refs, cycle, ref(cycle, 3)}) EXPECT_TRUE(live(o));
  for (int w = 3; w < 23; w++) EXPECT_EQ(ref(big, w), w % 2 ? a : b) << w;
  EXPECT_TRUE(live(tarvosaGC_fieldAddress(big, 24)));
  for (int e = 0; e < 100; e++) EXPECT_EQ(tarvosaArray_getRef(refs, e), e % 3 ? big : nullptr);
  EXPECT_EQ(ref(ref(cycle, 3), 3), cycle);
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
}

// The end of every cycle raises the peak of blocks in use to what is left allocated; garbage
// freed later does not lower it.
TEST_F(Collect, TheEndOfACycleKeepsThePeakOfBlocksInUse) {
  collect();
  int32_t before = heap->maxUsedBlocks;
  EXPECT_EQ(before, tarvosaGC_usedBlocks(heap));
  root(0, tarvosaAlloc_allocIntArray(ct, 8 * 100));
  collect();
  int32_t peak = heap->maxUsedBlocks;
  EXPECT_GE(peak, before + 100);
  EXPECT_EQ(peak, tarvosaGC_usedBlocks(heap));
  root(0, NULL);
  collect();
  EXPECT_LT(tarvosaGC_usedBlocks(heap), peak);
  EXPECT_EQ(heap->maxUsedBlocks, peak);
}

// -verbose:gc: a line for every cycle as its sweep ends, giving that cycle's share of the
// counters, and the totals at exit; nothing without the option.
TEST_F(Collect, VerboseGCReportsEveryCycleAndTheTotals) {
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  t.vm->verboseStream = fileno(out);
  collect();
  tarvosaGC_reportAtExit(ct);
  EXPECT_EQ(ftell(out), 0) << "silent without -verbose:gc";

  t.vm->verbose |= TARVOSA_VERBOSE_GC;
  const int64_t payments = heap->counters.payments;  // collect() ended with a sweep
  const int32_t firstCycle = heap->cycleCount;
  for (int i = 0; i < 50; i++) newNode();
  collect();
  heap->counters.maxWorkNanos = 0;  // the longest burst is the collection's, still in its cycle
  const int64_t longest = heap->counters.cycleMaxNanos;
  tarvosaGC_reportAtExit(ct);
  t.vm->verbose &= ~TARVOSA_VERBOSE_GC;

  std::string text(static_cast<size_t>(ftell(out)), '\0');
  rewind(out);
  ASSERT_EQ(fread(text.data(), 1, text.size(), out), text.size());
  fclose(out);
  size_t at = 0, next;
  int32_t cycle = firstCycle;
  int64_t cyclePayments = 0;
  std::string line;
  while ((next = text.find('\n', at)) != std::string::npos) {
    line = text.substr(at, next - at);
    at = next + 1;
    if (at == text.size()) break;  // the totals come last
    int number = 0, used = 0, total = 0, end = 0;
    long long paid = 0, n = 0;
    double ms = 0;
    ASSERT_EQ(sscanf(line.c_str(),
                     "[GC cycle %d: payments=%lld blocks=%lld units=%lld maxBlockUnits=%lld "
                     "workMs=%lf maxBurstUs=%lf used=%d total=%d faults=%lld preempted=%lld]%n",
                     &number, &paid, &n, &n, &n, &ms, &ms, &used, &total, &n, &n, &end),
              11)
        << line;
    EXPECT_EQ(static_cast<size_t>(end), line.size()) << line;
    EXPECT_EQ(number, cycle++) << "one line per cycle, in order";
    EXPECT_EQ(total, heap->totalBlocks);
    cyclePayments += paid;
  }
  EXPECT_EQ(cycle, heap->cycleCount) << "every cycle ended since is reported";
  EXPECT_EQ(cyclePayments, heap->counters.payments - payments);
  int cycles = 0, end = 0;
  long long paid = 0, units = 0, n = 0;
  double ms = 0, maxBurstUs = 0;
  ASSERT_EQ(sscanf(line.c_str(),
                   "[GC total: cycles=%d payments=%lld blocks=%lld units=%lld maxBlockUnits=%lld "
                   "rateChanges=%lld rangeSteps=%lld treeBlocks=%lld workMs=%lf maxBurstUs=%lf "
                   "faults=%lld preempted=%lld]%n",
                   &cycles, &paid, &n, &units, &n, &n, &n, &n, &ms, &maxBurstUs, &n, &n, &end),
            12)
      << line;
  EXPECT_EQ(static_cast<size_t>(end), line.size()) << line;
  EXPECT_EQ(cycles, heap->cycleCount);
  EXPECT_EQ(paid, heap->counters.payments);
  EXPECT_EQ(units, heap->counters.workUnits);
  EXPECT_GT(longest, 0);
  EXPECT_NEAR(maxBurstUs * 1e3, static_cast<double>(longest), 100);
}

// Reference processing costs a unit per reference: a small step of an allocation's payment
// never runs through a long list of references.
TEST_F(Collect, AStepOverReferencesIsBoundedByItsBudget) {
  constexpr int kReferences = 100;
  TarvosaObject refs = root(0, tarvosaAlloc_allocRefArray(ct, kReferences));
  TarvosaObject referents = root(1, tarvosaAlloc_allocRefArray(ct, kReferences));
  for (int i = 0; i < kReferences; i++) {
    TarvosaObject node = tarvosaArray_setRef(ct, referents, i, newNode());
    tarvosaArray_setRef(ct, refs, i, newReference(WEAK, node, nullQueue));
  }
  root(1, NULL);        // only the references reach the referents now
  auto waiting = [&] {  // references discovered and not yet processed
    int n = 0;
    for (TarvosaObject q = heap->refLists[TARVOSA_REF_LIST_WEAK]; q != NULL;
         q = ref(q, TARVOSA_REFERENCE_DISCOVERED))
      n++;
    return heap->phaseStep == tarvosaGC_processReferences ? n : 0;
  };
  // Allocated black, the references are discovered when a later cycle scans them.
  for (int i = 0; i < 1000000 && waiting() <= 10; i++) heap->phaseStep(ct, 1);
  const int before = waiting();
  ASSERT_GT(before, 10);
  EXPECT_LE(heap->phaseStep(ct, 10), 0);
  EXPECT_EQ(waiting(), before - 10) << "the rest is left for later steps";
  collect();
  expectSound();
  for (int i = 0; i < kReferences; i++)
    EXPECT_EQ(ref(tarvosaArray_getRef(refs, i), TARVOSA_REFERENCE_REFERENT), nullptr) << i;
}

// Marking in steps of any budget leaves every white object that a scanned block holds waiting in
// the shade ring between steps, and ends with everything reachable black: a fan wider than the
// ring, and a chain whose next node is the only work left after each pop. Every other waiting
// object is stored again between steps, which greys it before its shade in the ring is done.
TEST_F(Collect, MarkStepsOfAnyBudgetLeaveTheWhiteTargetsOfScannedBlocksInTheShadeRing) {
  constexpr int kFan = 30;
  constexpr int kChain = 40;
  std::vector<std::pair<TarvosaWord*, TarvosaObject>> edges;  // a traced word and its object
  TarvosaObject fan = root(0, tarvosaAlloc_allocRefArray(ct, kFan));
  for (int i = 0; i < kFan; i++) {
    TarvosaObject node = tarvosaArray_setRef(ct, fan, i, newNode({newNode()}));
    edges.push_back({tarvosaArray_wordAddress(fan, i), node});
    edges.push_back({tarvosaGC_fieldAddress(node, 3), ref(node, 3)});
  }
  TarvosaObject last = root(1, newNode({NULL}));
  for (int i = 1; i < kChain; i++) {
    TarvosaObject next = newNode({NULL});
    tarvosaGC_setRefField(ct, last, 3, next);
    edges.push_back({tarvosaGC_fieldAddress(last, 3), next});
    last = next;
  }
  auto scanned = [&](const TarvosaWord* word) {
    return (t.nibble(tarvosaGC_blockOf(word)) & TARVOSA_COLOUR_MASK) == heap->blackCode;
  };
  auto white = [&](TarvosaObject obj) { return obj[TARVOSAGC_HEAD_COLOR] == heap->white; };
  auto queued = [&](TarvosaObject obj) {
    const TarvosaShadeRing& ring = heap->shadeRing;
    for (uint32_t i = 0; i < ring.entered && i < TARVOSA_SHADE_RING_SIZE; i++) {
      if (ring.blocks[i] == obj) return true;
    }
    return false;
  };
  int waiting = 0;
  for (int32_t budget : {1, 2, 3, 5, 8, 9, 17, 1000}) {
    collect();  // the graph is white for the cycle that starts now
    ASSERT_EQ(heap->phaseStep, heap->markStep);
    while (heap->phaseStep == heap->markStep) {
      heap->phaseStep(ct, budget);
      for (auto [word, target] : edges) {
        if (!scanned(word) || !white(target)) continue;
        ASSERT_TRUE(queued(target)) << "steps of " << budget << " units";
        if (waiting++ % 2 == 0) tarvosaGC_storeRef(ct, word, target);
      }
    }
    EXPECT_EQ(heap->shadeRing.entered, 0u) << "steps of " << budget << " units";
    for (auto [word, target] : edges) {
      EXPECT_EQ(target[TARVOSAGC_HEAD_COLOR], heap->black) << "steps of " << budget << " units";
    }
  }
  EXPECT_GT(waiting, 0);
  expectSound();
}

// The reference blocks of a run are marked one after the other from its first, into the next
// group too: between steps the black blocks are a prefix of the run (the interpreter pushes a
// reference from a lower slot of a thread's map, a run, without a shade), and a step that ends
// between two of them leaves the rest on the grey list.
TEST_F(Collect, MarkStepsEndingInsideARunOfReferenceBlocksLeaveTheRestToMark) {
  constexpr int kElements = 100;  // 13 blocks: the run crosses into another group
  constexpr int kBlocks = (ARRAY_ELEMENTS + kElements + 7) / 8;
  TarvosaObject array = root(0, tarvosaAlloc_allocRefArray(ct, kElements));
  ASSERT_EQ(tarvosaArray_depth(array), 0u);
  for (int i = 0; i < kElements; i++) tarvosaArray_setRef(ct, array, i, newNode());
  auto black = [&](int block) {
    return (t.nibble(array + 8 * block) & TARVOSA_COLOUR_MASK) == heap->blackCode;
  };
  for (int32_t budget : {1, 2, 3, 5, 8, 13}) {
    collect();  // the array and its elements are white for the cycle that starts now
    ASSERT_EQ(heap->phaseStep, heap->markStep);
    while (heap->phaseStep == heap->markStep) {
      heap->phaseStep(ct, budget);
      int scanned = 0;
      while (scanned < kBlocks && black(scanned)) scanned++;
      for (int i = scanned; i < kBlocks; i++) {
        ASSERT_FALSE(black(i)) << "block " << i << " after " << scanned << ", steps of " << budget;
      }
    }
    for (int i = 0; i < kElements; i++) {
      EXPECT_EQ(tarvosaArray_getRef(array, i)[TARVOSAGC_HEAD_COLOR], heap->black)
          << "element " << i << ", steps of " << budget << " units";
    }
  }
  expectSound();
}

// Pointers into the middle of a run grey blocks that the marker, walking the run from its
// header first, meets again; each must come out black, with the rest of its nibble intact.
TEST_F(Collect, RunsMarkedThroughPointersIntoTheirMiddle) {
  TarvosaObject array = tarvosaAlloc_allocIntArray(ct, 8 * 20);
  ASSERT_EQ(tarvosaArray_depth(array), 0u);
  root(0, array);
  collect();  // the array is white for the cycle that starts now
  for (int inner : {3, 7, 8, 15}) tarvosaGC_shade(heap, array + 8 * inner);
  tarvosaGC_shade(heap, array);  // the grey list is LIFO: the header comes first
  collect();
  expectSound();
  uint32_t blocks = (8 * 20 + 11) / 8;
  for (uint32_t i = 0; i < blocks; i++) {
    uint32_t expected = heap->whiteCode | (i == 0 ? TARVOSA_NIBBLE_START : 0) |
                        (i + 1 < blocks ? TARVOSA_NIBBLE_CONTINUES : 0);
    EXPECT_EQ(t.nibble(array + 8 * i), expected) << "block " << i;
  }
}

// Bursts are timed in nanoseconds by a cheaper counter once its rate is known (after 10 ms of
// bursts, at a cycle's end): the time they are given stays within what the monotonic clock sees
// around them. Each burst marks a few hundred live objects, so the clock reads around it weigh
// little.
TEST_F(Collect, BurstTimesAgreeWithTheMonotonicClock) {
  auto now = [] {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
  };
  TarvosaObject list = root(0, tarvosaAlloc_allocRefArray(ct, 400));
  for (int e = 0; e < 400; e++) tarvosaArray_setRef(ct, list, e, newNode());
  for (int64_t until = now() + 50000000; now() < until;) tarvosaGC_doWorkFraction(ct, 0.25);
  int64_t seen = 0;
  const int64_t timed = heap->counters.workNanos;
  for (int i = 0; i < 200; i++) {
    int64_t start = now();
    tarvosaGC_doWorkFraction(ct, 0.05);
    seen += now() - start;
  }
  int64_t given = heap->counters.workNanos - timed;
  EXPECT_LE(given, seen);
  EXPECT_GE(given, seen / 2);
}

TEST_F(Collect, CollectDuringASweepFinishesItAndOneMoreCycle) {
  runUntilPhase(ct, GC_PHASE_SWEEP);
  int32_t cycles = heap->cycleCount;
  collect();
  EXPECT_EQ(heap->cycleCount, cycles + 2);
  EXPECT_EQ(heap->phase, GC_PHASE_MARK);
}

TEST_F(Collect, WorkFractionRunsPartOfACycle) {
  int32_t cycles = heap->cycleCount;
  int calls = 0;
  for (; calls < 10 && heap->cycleCount == cycles; calls++)
    EXPECT_EQ(tarvosaGC_doWorkFraction(ct, 1.0), 1);
  EXPECT_LE(calls, 5) << "one call per phase step: mark, references, re-mark, last list, sweep";
  EXPECT_EQ(tarvosaGC_doWorkFraction(ct, 0.0), 1);
  EXPECT_EQ(tarvosaGC_doWorkFraction(ct, -5.0), 1);
  expectSound();
}

// ---- The sweep ----------------------------------------------------------------------------

class Sweep : public GCTest {
 protected:
  // Steps the sweep, one unit at a time, until it has passed block.
  void sweepPast(const TarvosaWord* block) {
    while (heap->phase == GC_PHASE_SWEEP && heap->sweepPos <= block) heap->phaseStep(ct, 1);
    ASSERT_EQ(heap->phase, GC_PHASE_SWEEP);
  }
  // Takes a free range whole, as a run allocated between two sweep steps.
  void takeWhole(TarvosaWord* range) {
    int32_t blocks = static_cast<int32_t>(range[TARVOSA_FREE_RANGE_LENGTH]);
    ASSERT_TRUE(tarvosaGC_takeFree(heap, blocks));
    ASSERT_EQ(tarvosaGC_takeRun(ct, blocks, TARVOSA_REFS_NONE, TARVOSA_REFS_NONE), range);
    const char* why = tarvosaGC_verifyHeap(ct);
    ASSERT_EQ(why, nullptr) << why;
  }
};

// Allocation between sweep steps takes whole the range the sweep's cursor stands on: first the
// range the sweep met (none before it), then one it made (one before it). Blocks from low to
// high: a free range, k0 g1 k1 g2 g2 k2 g3 f k3 (k kept, g garbage, f freed a cycle earlier).
TEST_F(Sweep, AllocationTakesTheRangeUnderTheCursorWhole) {
  // Blocks are taken downwards from the end of the first free range.
  TarvosaObject k3 = root(10, newNode());
  TarvosaObject f = newNode();
  TarvosaObject g3 = root(11, newNode());
  TarvosaObject k2 = root(12, newNode());
  TarvosaObject g2 = root(13, newObject(objectClass, 0, 8));
  TarvosaObject k1 = root(14, newNode());
  TarvosaObject g1 = root(15, newNode());
  TarvosaObject k0 = root(16, newNode());
  TarvosaWord* g2Low = tarvosaGC_toBlock(g2[7]);
  const TarvosaWord* layout[] = {k0, g1, k1, g2Low, g2, k2, g3, f, k3};
  for (int i = 0; i < 9; i++) ASSERT_EQ(layout[i], k0 + TARVOSA_BLOCK_WORDS * i) << i;
  collect();
  ASSERT_EQ(t.nibble(f), 0u);
  runUntilPhase(ct, GC_PHASE_SWEEP);
  for (int slot : {11, 13, 15}) root(slot, NULL);  // black now, white and unreachable next cycle
  runUntilPhase(ct, GC_PHASE_MARK);
  runUntilPhase(ct, GC_PHASE_SWEEP);

  sweepPast(k0);
  TarvosaWord* met = heap->sweepRange;
  ASSERT_NE(met, nullptr);
  ASSERT_EQ(met, heap->freeHead);
  ASSERT_EQ(met + TARVOSA_BLOCK_WORDS * met[TARVOSA_FREE_RANGE_LENGTH], k0);
  takeWhole(met);
  EXPECT_EQ(heap->sweepRange, nullptr);

  sweepPast(k2);
  ASSERT_EQ(heap->freeHead, g1);
  ASSERT_EQ(heap->sweepRange, g2Low);
  ASSERT_EQ(heap->largestFree, g2Low) << "a run of 2 passes over g1 to it";
  takeWhole(g2Low);
  EXPECT_EQ(heap->sweepRange, g1);

  runUntilPhase(ct, GC_PHASE_MARK);
  expectSound();
  EXPECT_EQ(t.nibble(g1), 0u);
  EXPECT_EQ(tarvosaGC_toBlock(g1[TARVOSA_FREE_RANGE_NEXT]), g3);
  EXPECT_EQ(g3[TARVOSA_FREE_RANGE_LENGTH], 2u) << "f merged into the range g3 began";
  EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
}

// Every step spends its whole budget and no more, over runs of kept blocks that cross groups and
// fill whole groups, broken by garbage: single blocks, or runs that cross groups and fill whole
// groups too. The sweep then frees exactly the garbage.
TEST_F(Sweep, StepsSpendTheirBudgetExactlyOverRunsOfKeptBlocks) {
  constexpr int kNodes = 64;
  bool (*const patterns[])(int) = {
      [](int i) { return i >= 24 && i % 7 == 3; },
      [](int i) { return i >= 24 && (i < 45 || i % 6 < 3); },
  };
  for (auto garbage : patterns) {
    SCOPED_TRACE(garbage(30) ? "runs of garbage" : "single garbage blocks");
    TarvosaObject nodes = root(0, tarvosaAlloc_allocRefArray(ct, kNodes));
    ASSERT_NE(nodes, nullptr);
    for (int i = 0; i < kNodes; i++) tarvosaArray_setRef(ct, nodes, i, newNode());
    collect();
    runUntilPhase(ct, GC_PHASE_SWEEP);
    std::vector<TarvosaObject> all;
    for (int i = 0; i < kNodes; i++) all.push_back(tarvosaArray_getRef(nodes, i));
    for (int i = 0; i < kNodes; i++) {
      if (garbage(i)) tarvosaArray_setRef(ct, nodes, i, NULL);  // white next cycle
    }
    runUntilPhase(ct, GC_PHASE_MARK);
    runUntilPhase(ct, GC_PHASE_SWEEP);
    for (int32_t budget = 1; heap->phase == GC_PHASE_SWEEP; budget = budget % 5 + 1) {
      int32_t left = heap->phaseStep(ct, budget);
      if (heap->phase == GC_PHASE_SWEEP) {
        ASSERT_EQ(left, 0) << "budget " << budget;
      }
    }
    expectSound();
    for (int i = 0; i < kNodes; i++) EXPECT_EQ(live(all[i]), !garbage(i)) << i;
    EXPECT_EQ(heap->freeBlocks, t.freeListBlocks());
    root(0, NULL);
  }
}

// ---- References ---------------------------------------------------------------------------

class References : public GCTest {};

TEST_F(References, WeakReferencesToTheSameDeadReferentAreClearedAndQueued) {
  TarvosaObject queue = root(0, newQueue());
  TarvosaObject referent = root(5, newNode());  // strong until the references exist
  TarvosaObject first = root(1, newReference(WEAK, referent, queue));
  TarvosaObject second = root(2, newReference(WEAK, referent, queue));
  TarvosaObject kept = root(3, newNode());
  root(4, newReference(WEAK, kept, queue));
  root(5, NULL);

  collect();
  expectSound();
  EXPECT_FALSE(live(referent));
  for (TarvosaObject r : {first, second}) {
    EXPECT_EQ(ref(r, TARVOSA_REFERENCE_REFERENT), nullptr);
    EXPECT_EQ(ref(r, TARVOSA_REFERENCE_QUEUE), enqueuedQueue);
  }
  TarvosaObject head = ref(queue, TARVOSA_REFERENCE_QUEUE_HEAD);
  ASSERT_TRUE(head == first || head == second);
  TarvosaObject other = head == first ? second : first;
  EXPECT_EQ(ref(head, TARVOSA_REFERENCE_NEXT), other);
  EXPECT_EQ(ref(other, TARVOSA_REFERENCE_NEXT), other)
      << "the last element of a queue points to itself";
  EXPECT_EQ(ref(rooted(4), TARVOSA_REFERENCE_REFERENT), kept);
  EXPECT_EQ(ref(rooted(4), TARVOSA_REFERENCE_NEXT), nullptr);
}

TEST_F(References, SoftReferencesKeepTheirReferentWhileMemoryLasts) {
  TarvosaObject queue = root(0, newQueue());
  TarvosaObject referent = root(2, newNode());
  TarvosaObject soft = root(1, newReference(SOFT, referent, queue));
  root(2, NULL);
  collect();
  EXPECT_EQ(ref(soft, TARVOSA_REFERENCE_REFERENT), referent);
  heap->softThreshold = heap->freeBlocks + 1;  // free memory falls below the threshold
  collect();
  EXPECT_EQ(ref(soft, TARVOSA_REFERENCE_REFERENT), nullptr);
  EXPECT_EQ(ref(queue, TARVOSA_REFERENCE_QUEUE_HEAD), soft);
  expectSound();
}

TEST_F(References, QueuelessAndNullQueuedReferences) {
  TarvosaObject referents[] = {root(2, newNode()), root(3, newNode())};
  TarvosaObject constructing = root(0, newReference(WEAK, referents[0], NULL));
  TarvosaObject phantom = root(1, newReference(PHANTOM, referents[1], nullQueue));
  root(2, NULL);
  root(3, NULL);
  collect();
  expectSound();
  EXPECT_TRUE(live(referents[0])) << "a reference without queue is strong";
  EXPECT_EQ(ref(constructing, TARVOSA_REFERENCE_REFERENT), referents[0]);
  EXPECT_FALSE(live(referents[1]));
  EXPECT_EQ(ref(phantom, TARVOSA_REFERENCE_REFERENT), nullptr);
  EXPECT_EQ(ref(phantom, TARVOSA_REFERENCE_QUEUE), nullQueue) << "cleared but not enqueued";
  EXPECT_EQ(ref(phantom, TARVOSA_REFERENCE_NEXT), phantom);
  EXPECT_EQ(ref(nullQueue, TARVOSA_REFERENCE_QUEUE_HEAD), nullptr);
}

// A cycle's reference work is one unit per reference kept (its referent still marked) or
// registered; discovering a reference, or clearing it, adds nothing.
TEST_F(References, ExtraWorkIsTheReferencesKeptInTheLastCycle) {
  constexpr int kKept = 5, kCleared = 7;
  TarvosaObject referents = root(0, tarvosaAlloc_allocRefArray(ct, kKept + kCleared));
  TarvosaObject refs = root(1, tarvosaAlloc_allocRefArray(ct, kKept + kCleared));
  for (int i = 0; i < kKept + kCleared; i++) {
    TarvosaObject node = tarvosaArray_setRef(ct, referents, i, newNode());
    tarvosaArray_setRef(ct, refs, i, newReference(WEAK, node, nullQueue));
  }
  for (int i = kKept; i < kKept + kCleared; i++) tarvosaArray_setRef(ct, referents, i, NULL);
  collect();
  EXPECT_EQ(heap->extraWork, kKept);
  for (int i = kKept; i < kKept + kCleared; i++)
    EXPECT_EQ(ref(tarvosaArray_getRef(refs, i), TARVOSA_REFERENCE_REFERENT), nullptr) << i;
  collect();
  EXPECT_EQ(heap->extraWork, kKept) << "cleared references are not met again";
}

// Cleaners stay reachable (the class library keeps them on a list) until the handler takes
// them; once pending, the pending list alone keeps them.
TEST_F(References, CleanersGoToThePendingListAndStayAlive) {
  TarvosaObject queue = root(0, newQueue());
  TarvosaObject referent = root(2, newNode());
  TarvosaObject cleaner = root(1, newReference(CLEANER, referent, queue));
  root(2, NULL);
  collect();
  EXPECT_EQ(heap->pendingList, cleaner);
  EXPECT_EQ(ref(cleaner, TARVOSA_REFERENCE_REFERENT), nullptr);
  EXPECT_FALSE(live(referent));
  EXPECT_EQ(ref(queue, TARVOSA_REFERENCE_QUEUE_HEAD), nullptr)
      << "the reference handler enqueues Cleaners";
  root(1, NULL);
  collect();
  EXPECT_TRUE(live(cleaner));
  expectSound();
}

// A finalizable object and what it reaches live until its finalizer has run; the final
// reference is queued once.
TEST_F(References, FinalizableObjectsSurviveUntilFinalized) {
  TarvosaObject queue = root(0, newQueue());
  TarvosaObject inner = root(2, newNode());
  TarvosaObject finalizable = root(3, newNode({inner}));
  TarvosaObject finalRef = root(1, newReference(FINAL, finalizable, queue));
  root(2, NULL);
  root(3, NULL);
  collect();
  expectSound();
  EXPECT_TRUE(live(finalizable));
  EXPECT_TRUE(live(inner));
  EXPECT_EQ(ref(finalRef, TARVOSA_REFERENCE_REFERENT), finalizable);
  EXPECT_EQ(ref(queue, TARVOSA_REFERENCE_QUEUE_HEAD), finalRef);
  EXPECT_EQ(heap->pendingFinalizers, 1);
  EXPECT_EQ(heap->pendingFinalizersPeak, 1);

  collect();  // queued: no second registration
  EXPECT_EQ(heap->pendingFinalizers, 1);
  tarvosaGC_setRefField(ct, finalRef, TARVOSA_REFERENCE_REFERENT, NULL);  // the finalizer ran
  tarvosaGC_setRefField(ct, queue, TARVOSA_REFERENCE_QUEUE_HEAD, NULL);
  collect();
  EXPECT_FALSE(live(finalizable));
  EXPECT_FALSE(live(inner));
  expectSound();
}

// References met only while re-marking from finalizable objects: a referent that the re-mark
// marks is kept; one that stays unmarked is cleared.
TEST_F(References, ReferencesMetWhileRemarkingClearOnlyUnmarkedReferents) {
  TarvosaObject queue = root(0, newQueue());
  TarvosaObject strong = root(2, newNode());
  TarvosaObject weakOnly = root(3, newNode());
  TarvosaObject toStrong = root(4, newReference(WEAK, strong, queue));
  TarvosaObject toWeakOnly = root(5, newReference(WEAK, weakOnly, queue));
  TarvosaObject finalizable = root(6, newNode({strong, toStrong, toWeakOnly}));
  root(1, newReference(FINAL, finalizable, queue));
  for (int slot = 2; slot <= 6; slot++) root(slot, NULL);
  collect();
  expectSound();
  EXPECT_EQ(ref(toStrong, TARVOSA_REFERENCE_REFERENT), strong);
  EXPECT_TRUE(live(strong));
  EXPECT_EQ(ref(toWeakOnly, TARVOSA_REFERENCE_REFERENT), nullptr);
  EXPECT_FALSE(live(weakOnly));
}

TEST_F(References, KindFollowsTheAncestorBelowReference) {
  TarvosaObject mySoft = newClass(kinds[SOFT], 0, kReferenceWords, kReferenceMask);
  TarvosaObject deeper = newClass(mySoft, 0, kReferenceWords, kReferenceMask);
  struct {
    TarvosaObject cls;
    int32_t list;
  } cases[] = {{kinds[SOFT], TARVOSA_REF_LIST_SOFT},     {kinds[WEAK], TARVOSA_REF_LIST_WEAK},
               {kinds[FINAL], TARVOSA_REF_LIST_FINAL},   {kinds[PHANTOM], TARVOSA_REF_LIST_OTHER},
               {kinds[CLEANER], TARVOSA_REF_LIST_OTHER}, {mySoft, TARVOSA_REF_LIST_SOFT},
               {deeper, TARVOSA_REF_LIST_SOFT}};
  for (auto c : cases) {
    TarvosaObject r = newObject(c.cls, kReferenceMask, kReferenceWords);
    EXPECT_EQ(tarvosaGC_referenceKind(ct, r), c.list);
  }
}

// ---- Modes and heaps ----------------------------------------------------------------------

class NonIncremental : public GCTest {
 protected:
  static TestHeapOptions options() {
    TestHeapOptions o;
    o.incrementMode = -1;
    return o;
  }
  NonIncremental() : GCTest(options()) {}
};

TEST_F(NonIncremental, CollectionsStopUntilTheNextOne) {
  EXPECT_EQ(heap->phase, GC_PHASE_STOPPED);
  TarvosaObject garbage = newNode();
  collect();
  EXPECT_FALSE(live(garbage));
  EXPECT_EQ(heap->phase, GC_PHASE_STOPPED);
  int32_t cycles = heap->cycleCount;
  for (int i = 0; i < 100; i++) newNode();
  if (!kStress) {
    EXPECT_EQ(heap->cycleCount, cycles) << "allocation does no collector work";
  }
  EXPECT_EQ(tarvosaGC_doWorkFraction(ct, 0.5), 0);
  expectSound();
}

TEST_F(NonIncremental, AStepThatDoesNotFitCollectsFirst) {
  int32_t cycles = heap->cycleCount;
  // The stress build collects at every allocation, so there the heap never fills.
  const int32_t bound = kStress ? 50 : heap->totalBlocks;
  for (int32_t i = 0; i <= bound && heap->freeBlocks > 0; i++)
    ASSERT_NE(tarvosaAlloc_allocObject(ct, 0, 1), nullptr);
  EXPECT_NE(tarvosaAlloc_allocObject(ct, 0, 1), nullptr) << "the garbage was collected";
  EXPECT_GT(heap->cycleCount, cycles);
  expectSound();
}

// Chunk 0 is small and filled by one kept array, so that later objects go to chunk 1.
class TwoChunks : public GCTest {
 protected:
  static TestHeapOptions options() {
    TestHeapOptions o;
    o.capacityBytes = o.initialBytes = 300 * TARVOSA_GROUP_COST + TARVOSA_CHUNK_DESCRIPTOR_BYTES;
    return o;
  }
  TwoChunks() : GCTest(options()) {}
};

TEST_F(TwoChunks, CollectsAcrossChunks) {
  ASSERT_EQ(t.addChunk(t.chunkMemory(256)), 1);
  EXPECT_EQ(heap->markStep, tarvosaGC_markStepGeneral);
  root(1, tarvosaAlloc_allocIntArray(ct, 8 * (heap->chunks[0]->blocksInUse - 400)));
  TarvosaObject list = root(0, tarvosaAlloc_allocRefArray(ct, 300));
  std::vector<TarvosaObject> kept, dropped;
  for (int i = 0; i < 300; i++)
    kept.push_back(tarvosaArray_setRef(ct, list, i, newObject(objectClass, 0, 13 + i % 20)));
  for (int i = 0; i < 100; i++) dropped.push_back(newObject(objectClass, 0, 13 + i % 20));
  int inSecond = 0;
  for (TarvosaObject o : kept) inSecond += tarvosaGC_chunkIndexOf(heap, o) == 1;
  EXPECT_GT(inSecond, 0);
  collect();
  expectSound();
  for (TarvosaObject o : kept) EXPECT_TRUE(live(o));
  for (TarvosaObject o : dropped) EXPECT_FALSE(live(o));
}

// Blocks that start past a group's bytes: the general step marks the one chunk.
class OffsetChunk : public GCTest {
 protected:
  static TestHeapOptions options() {
    TestHeapOptions o;
    o.startOffset = TARVOSA_BLOCK_BYTES;
    return o;
  }
  OffsetChunk() : GCTest(options()) {}
};

TEST_F(OffsetChunk, TheGeneralStepMarks) {
  ASSERT_EQ(heap->chunkCount, 1);
  EXPECT_NE(tarvosaGC_toWord(heap->chunks[0]->blockBase) % (TARVOSA_GROUP_BLOCKS * 32), 0u);
  EXPECT_EQ(heap->markStep, tarvosaGC_markStepGeneral);
  TarvosaObject list = root(0, tarvosaAlloc_allocRefArray(ct, 40));
  std::vector<TarvosaObject> kept, dropped;
  for (int i = 0; i < 40; i++) {
    kept.push_back(tarvosaArray_setRef(ct, list, i, newObject(objectClass, 0, 5 + i % 20)));
    dropped.push_back(newObject(objectClass, 0, 5 + i % 20));
  }
  collect();
  expectSound();
  for (TarvosaObject o : kept) EXPECT_TRUE(live(o));
  for (TarvosaObject o : dropped) EXPECT_FALSE(live(o));
}

class ImmortalMemory : public GCTest {
 protected:
  static TestHeapOptions options() {
    TestHeapOptions o;
    o.immortalBytes = 64 * 32;
    return o;
  }
  ImmortalMemory() : GCTest(options()) {}
};

// Immortal objects are traced as blocks of the pool; a Reference among them (whose GC word 1
// is no pointer) keeps its referent like a strong field.
TEST_F(ImmortalMemory, HeapObjectsReachedFromImmortalObjectsSurvive) {
  TarvosaObject held = root(0, newNode());
  TarvosaObject referent = root(1, newNode());
  ct->allocationArea = heap->areas[1];
  TarvosaObject immortal = tarvosaAlloc_allocObject(ct, 0xA, 4);
  TarvosaObject reference = tarvosaAlloc_allocObject(ct, kReferenceMask, kReferenceWords);
  ct->allocationArea = NULL;
  ASSERT_NE(immortal, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference[TARVOSAGC_HEAD_COLOR], TARVOSA_AREA_OBJECT_COLOR);
  tarvosaGC_storeRef(ct, immortal + OBJECT_JAVA_CLASS, objectClass);
  tarvosaGC_setRefField(ct, immortal, 3, held);
  tarvosaGC_storeRef(ct, reference + OBJECT_JAVA_CLASS, kinds[WEAK]);
  tarvosaGC_setRefField(ct, reference, TARVOSA_REFERENCE_REFERENT, referent);
  tarvosaGC_setRefField(ct, reference, TARVOSA_REFERENCE_QUEUE, nullQueue);
  root(0, NULL);
  root(1, NULL);
  TarvosaObject garbage = newNode();
  collect();
  expectSound();
  EXPECT_TRUE(live(held));
  EXPECT_TRUE(live(referent));
  EXPECT_FALSE(live(garbage));
  EXPECT_EQ(ref(immortal, 3), held);
  EXPECT_EQ(ref(reference, TARVOSA_REFERENCE_REFERENT), referent);
}
