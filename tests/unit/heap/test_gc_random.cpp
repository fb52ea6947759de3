// A randomized mutator with a shadow model: it builds and drops object graphs of random shape
// (small objects, objects over 7, 13 and 25 words, contiguous and tree arrays of every element
// size, cycles, weak and soft references) while the collector runs, and after every full
// collection checks that every reachable object is intact and every unreachable one reclaimed.
// TARVOSA_RANDOM_SCALE multiplies the number of steps, TARVOSA_RANDOM_SEED picks the seed.
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <set>

#include "heap/gc_fixture.h"

namespace {

enum NodeKind { PLAIN, ARRAY, REFERENCE };

// One heap object of the model. Reference words of plain objects and elements of reference
// arrays are "slots" holding node ids; everything else holds a pattern derived from the id.
struct Node {
  TarvosaObject obj = NULL;
  NodeKind kind = PLAIN;
  int32_t words = 0;      // plain objects
  uint32_t sizeLog2 = 0;  // arrays: element width; references are 4-byte elements
  bool refs = false;      // arrays of references
  int32_t length = 0;
  int32_t blocks = 0;
  std::vector<int32_t> slotWords;  // plain objects: the words that hold references
  std::vector<int32_t> targets;    // per slot (or element of a reference array): node id or -1
  bool soft = false;               // references: soft or weak
  int32_t referent = -1;
};

uint32_t patternOf(int32_t id, int32_t i) {
  return static_cast<uint32_t>(id) * 2654435761u + static_cast<uint32_t>(i) * 40503u + 1;
}

int envInt(const char* name, int fallback) {
  const char* value = getenv(name);
  return value != NULL ? atoi(value) : fallback;
}

TestHeapOptions randomHeap() {
  TestHeapOptions o;
  o.capacityBytes = o.initialBytes = kStress ? 160 * 1024 : 512 * 1024;
  return o;
}

}  // namespace

class RandomMutator : public GCTest {
 protected:
  RandomMutator() : GCTest(randomHeap()) {}

  // ---- The model --------------------------------------------------------------------------

  // Ids reachable from the root slots through strong edges only.
  std::set<int32_t> stronglyReachable() const {
    std::set<int32_t> seen;
    std::vector<int32_t> work;
    for (int32_t id : rootIds) {
      if (id >= 0 && seen.insert(id).second) work.push_back(id);
    }
    while (!work.empty()) {
      const Node& n = nodes[work.back()];
      work.pop_back();
      for (int32_t id : n.targets) {
        if (id >= 0 && seen.insert(id).second) work.push_back(id);
      }
    }
    return seen;
  }

  // Everything reachable from the given ids, strong edges followed.
  void closeOver(std::set<int32_t>* ids) const {
    std::vector<int32_t> work(ids->begin(), ids->end());
    while (!work.empty()) {
      const Node& n = nodes[work.back()];
      work.pop_back();
      for (int32_t id : n.targets) {
        if (id >= 0 && ids->insert(id).second) work.push_back(id);
      }
    }
  }

  int32_t blocksOf(const std::set<int32_t>& ids) const {
    int32_t blocks = 0;
    for (int32_t id : ids) blocks += nodes[id].blocks;
    return blocks;
  }

  TarvosaWord* slotAddress(const Node& n, size_t slot) const {
    if (n.kind == PLAIN) return tarvosaGC_fieldAddress(n.obj, n.slotWords[slot]);
    return static_cast<TarvosaWord*>(
        tarvosaArray_elementAddress(n.obj, static_cast<uint32_t>(slot), 2));
  }

  // ---- Making objects ---------------------------------------------------------------------

  int32_t randomWords() {
    static const int32_t bounds[][2] = {{3, 7}, {8, 13}, {14, 25}, {26, 49}, {50, 100}};
    const int32_t* b = bounds[rng() % 5];
    return b[0] + static_cast<int32_t>(rng() % static_cast<uint32_t>(b[1] - b[0] + 1));
  }

  void fillPlain(Node* n, int32_t id) {
    for (int32_t w = 3; w < n->words; w++) {
      bool isSlot = std::find(n->slotWords.begin(), n->slotWords.end(), w) != n->slotWords.end();
      if (!isSlot) tarvosaGC_setField(n->obj, w, patternOf(id, w));
    }
  }

  Node newPlain(int32_t id) {
    Node n;
    n.words = randomWords();
    uint32_t mask = 0x2;
    for (int32_t w = 3; w < n.words && w < 32; w++) {
      if (rng() % 3 == 0) {
        mask |= 1u << w;
        n.slotWords.push_back(w);
      }
    }
    n.obj = tarvosaAlloc_allocObject(ct, mask, n.words);
    n.targets.assign(n.slotWords.size(), -1);
    n.blocks = tarvosaGC_objectBlockCount(n.words);
    if (n.obj != NULL) {
      tarvosaGC_storeRef(ct, n.obj + OBJECT_JAVA_CLASS, objectClass);
      fillPlain(&n, id);
    }
    return n;
  }

  Node newArray(int32_t id) {
    Node n;
    n.kind = ARRAY;
    static TarvosaObject (*const allocs[])(TarvosaThreadContext*, int32_t) = {
        tarvosaAlloc_allocByteArray, tarvosaAlloc_allocCharArray, tarvosaAlloc_allocIntArray,
        tarvosaAlloc_allocLongArray, tarvosaAlloc_allocRefArray};
    static const uint32_t sizes[] = {0, 1, 2, 3, 2};
    uint32_t which = rng() % 5;
    n.refs = which == 4;
    n.sizeLog2 = sizes[which];
    n.length = static_cast<int32_t>(rng() % (n.refs ? 80 : 300));
    bool tree = rng() % 2 == 0;
    heap->forceTreeArrays = tree;
    n.obj = allocs[which](ct, n.length);
    heap->forceTreeArrays = 0;
    if (n.obj == NULL) return n;
    uint32_t words =
        static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(n.length)} << n.sizeLog2) + 3) / 4;
    uint32_t depth = tarvosaArray_depth(n.obj);
    n.blocks = depth == 0 ? static_cast<int32_t>((words + 11) / 8)
                          : static_cast<int32_t>(tarvosaAlloc_arrayTreeBlocks(words, depth));
    if (n.refs) n.targets.assign(n.length, -1);
    for (int32_t e = 0; !n.refs && e < n.length; e++) {
      uint32_t value = patternOf(id, e);
      memcpy(tarvosaArray_elementAddress(n.obj, e, n.sizeLog2), &value,
             n.sizeLog2 == 3 ? 4 : 1u << n.sizeLog2);
    }
    return n;
  }

  Node newRef(const std::set<int32_t>& reachable) {
    Node n;
    n.kind = REFERENCE;
    n.soft = rng() % 3 == 0;
    n.referent = pick(reachable);
    TarvosaObject referent = n.referent >= 0 ? nodes[n.referent].obj : NULL;
    n.obj = newReference(n.soft ? SOFT : WEAK, referent, nullQueue);
    n.blocks = 1;
    return n;
  }

  int32_t pick(const std::set<int32_t>& ids) {
    if (ids.empty()) return -1;
    auto it = ids.begin();
    std::advance(it, rng() % ids.size());
    return *it;
  }

  // ---- Mutator steps ----------------------------------------------------------------------

  // Stores node id (or NULL for -1) into a slot of a reachable node or into a root slot.
  void storeInto(int32_t holder, size_t slot, int32_t id) {
    Node& h = nodes[holder];
    h.targets[slot] = id;
    tarvosaGC_storeRef(ct, slotAddress(h, slot), id >= 0 ? nodes[id].obj : NULL);
  }
  void storeRoot(int slot, int32_t id) {
    rootIds[slot] = id;
    root(slot, id >= 0 ? nodes[id].obj : NULL);
  }

  // A reachable node with slots and one of its slots, or -1.
  int32_t pickHolder(const std::set<int32_t>& reachable, size_t* slot) {
    for (int tries = 0; tries < 8; tries++) {
      int32_t id = pick(reachable);
      if (id >= 0 && !nodes[id].targets.empty()) {
        *slot = rng() % nodes[id].targets.size();
        return id;
      }
    }
    return -1;
  }

  // A new node, hung at once where the mutator can reach it again.
  void allocate(const std::set<int32_t>& reachable) {
    int32_t id = static_cast<int32_t>(nodes.size());
    uint32_t what = rng() % 10;
    Node n = what < 5 ? newPlain(id) : what < 9 ? newArray(id) : newRef(reachable);
    ASSERT_NE(n.obj, nullptr) << "allocation " << id << " failed with " << heap->freeBlocks
                              << " blocks free";
    nodes.push_back(n);
    size_t slot = 0;
    int32_t holder = rng() % 3 == 0 ? -1 : pickHolder(reachable, &slot);
    if (holder >= 0) storeInto(holder, slot, id);
    else storeRoot(static_cast<int>(rng() % kRootSlots), id);
  }

  void step() {
    std::set<int32_t> reachable = stronglyReachable();
    if (blocksOf(reachable) > liveLimit) {  // keep the live graph well below the heap size
      storeRoot(static_cast<int>(rng() % kRootSlots), -1);
      return;
    }
    uint32_t what = rng() % 10;
    size_t slot = 0;
    int32_t holder = -1;
    if (what < 6) {
      allocate(reachable);
    } else if (what < 9 && (holder = pickHolder(reachable, &slot)) >= 0) {
      storeInto(holder, slot, rng() % 4 == 0 ? -1 : pick(reachable));  // makes cycles and garbage
    } else {
      storeRoot(static_cast<int>(rng() % kRootSlots), -1);
    }
  }

  // ---- Checks after a full collection -----------------------------------------------------

  void expectIntact(int32_t id) {
    const Node& n = nodes[id];
    ASSERT_TRUE(live(n.obj)) << "node " << id << " was freed";
    for (size_t s = 0; s < n.targets.size(); s++) {
      int32_t target = n.targets[s];
      ASSERT_EQ(tarvosaGC_toBlock(*slotAddress(n, s)), target >= 0 ? nodes[target].obj : nullptr)
          << "node " << id << " slot " << s;
    }
    if (n.kind == PLAIN) {
      for (int32_t w = 3; w < n.words; w++) {
        if (std::find(n.slotWords.begin(), n.slotWords.end(), w) == n.slotWords.end()) {
          ASSERT_EQ(tarvosaGC_getField(n.obj, w), patternOf(id, w))
              << "node " << id << " word " << w;
        }
      }
    } else if (n.kind == ARRAY && !n.refs) {
      ASSERT_EQ(tarvosaArray_length(n.obj), n.length);
      for (int32_t e = 0; e < n.length; e++) {
        uint32_t expected = patternOf(id, e), stored = 0;
        uint32_t width = n.sizeLog2 == 3 ? 4 : 1u << n.sizeLog2;
        memcpy(&stored, tarvosaArray_elementAddress(n.obj, e, n.sizeLog2), width);
        ASSERT_EQ(memcmp(&stored, &expected, width), 0) << "node " << id << " element " << e;
      }
    }
  }

  // What survives a collection: the strongly reachable nodes, plus what soft references kept
  // (a soft referent may be kept while memory lasts), and all that those reach.
  std::set<int32_t> survivors() const {
    std::set<int32_t> alive = stronglyReachable();
    for (bool grew = true; grew;) {
      grew = false;
      for (int32_t id : std::vector<int32_t>(alive.begin(), alive.end())) {
        const Node& n = nodes[id];
        if (n.kind == REFERENCE && n.soft && n.referent >= 0 && !alive.count(n.referent) &&
            ref(n.obj, TARVOSA_REFERENCE_REFERENT) != NULL) {
          alive.insert(n.referent);
          grew = true;
        }
      }
      closeOver(&alive);
    }
    return alive;
  }

  // A reference keeps its referent exactly when the referent survived.
  void checkReferences(const std::set<int32_t>& alive) {
    for (int32_t id : alive) {
      Node& n = nodes[id];
      if (n.kind != REFERENCE || n.referent < 0) continue;
      TarvosaObject referent = ref(n.obj, TARVOSA_REFERENCE_REFERENT);
      if (alive.count(n.referent)) {
        EXPECT_EQ(referent, nodes[n.referent].obj)
            << "reference " << id << " lost a surviving referent";
      } else {
        EXPECT_EQ(referent, nullptr) << "reference " << id << " to a reclaimed node";
        n.referent = -1;
      }
    }
  }

  void collectAndCheck() {
    collect();
    std::set<int32_t> alive = survivors();
    checkReferences(alive);
    for (int32_t id : alive) {
      expectIntact(id);
      if (HasFatalFailure()) return;
    }
    int32_t allocated = heap->totalBlocks - heap->freeBlocks;
    EXPECT_EQ(allocated - baseline, blocksOf(alive))
        << "blocks of unreachable nodes were not reclaimed";
    expectSound();
  }

  void SetUp() override {
    GCTest::SetUp();
    seed = static_cast<uint32_t>(envInt("TARVOSA_RANDOM_SEED", 20240611));
    rng.seed(seed);
    rootIds.assign(kRootSlots, -1);
    liveLimit = heap->totalBlocks * 3 / 10;
    collect();
    baseline = heap->totalBlocks - heap->freeBlocks;
  }

  void run() {
    const int rounds = (kStress ? 4 : 12) * envInt("TARVOSA_RANDOM_SCALE", 1);
    const int stepsPerRound = kStress ? 120 : 400;
    SCOPED_TRACE(testing::Message() << "TARVOSA_RANDOM_SEED=" << seed);
    for (int round = 0; round < rounds; round++) {
      for (int i = 0; i < stepsPerRound; i++) {
        step();
        if (HasFatalFailure()) return;
      }
      collectAndCheck();
      if (HasFailure()) return;
    }
    EXPECT_GT(heap->cycleCount, rounds * 2);
  }

  std::mt19937 rng;
  uint32_t seed = 0;
  std::vector<Node> nodes;
  std::vector<int32_t> rootIds;
  int32_t liveLimit = 0;
  int32_t baseline = 0;
};

// The graphs live in two more chunks, chunk 0 being nearly filled by one kept array: their
// references cross between the chunks, so marking looks up the chunk of the blocks it reaches.
class RandomMutatorOverChunks : public RandomMutator {
 protected:
  void SetUp() override {
    uint32_t blocks = heap->chunks[0]->capacityBlocks;
    for (int i = 0; i < 2; i++) ASSERT_EQ(t.addChunk(t.chunkMemory(blocks / 8 / 2)), 1);
    ASSERT_EQ(heap->markStep, tarvosaGC_markStepGeneral);
    TarvosaObject filler =
        tarvosaAlloc_allocIntArray(ct, 8 * (heap->freeHead[TARVOSA_FREE_RANGE_LENGTH] - 400));
    ASSERT_NE(filler, nullptr);
    ASSERT_NE(tarvosaGC_addRoot(ct, filler), nullptr);
    RandomMutator::SetUp();
  }
};

TEST_F(RandomMutator, ReachableGraphsSurviveAndGarbageIsReclaimed) { run(); }
TEST_F(RandomMutatorOverChunks, ReachableGraphsSurviveAndGarbageIsReclaimed) { run(); }
