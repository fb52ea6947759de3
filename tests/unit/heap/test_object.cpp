// Object model: word addressing of block trees, long fields, hasFieldAt, reference bytes of
// built objects, shading, and the small helpers of the object-model family.
#include <set>

#include "heap/heap_fixture.h"

namespace {

// Follows pointer slots from an object's first block.
TarvosaWord* walk(TarvosaObject obj, std::initializer_list<int> slots) {
  // The path is trusted: an empty list answers obj itself, and each further slot must already hold
  // a pointer, since a data word would be decoded as an address. {7, 1} reads slot 7 of the first
  // block, then slot 1 of the block reached.
  TarvosaWord* block = obj;
  for (int slot : slots) block = tarvosaGC_toBlock(block[slot]);
  return block;
}

int32_t freeBlocks(const TestHeap& t) { return t.heap->freeBlocks; }

}  // namespace

class ObjectWords : public HeapTest {};

// The sizes lie on either side of the points where the tree gains a block or a level, such as 7/8,
// 14/15, 28/29 and 48/49, where two words could most easily be given one address.
TEST_F(ObjectWords, EveryWordIsDistinctWritableAndStable) {
  for (int32_t n : {7, 8, 12, 13, 14, 15, 21, 22, 24, 25, 28, 29, 48, 49, 96, 97, 200}) {
    SCOPED_TRACE(n);
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, n);
    ASSERT_NE(obj, nullptr);
    std::set<TarvosaWord*> seen;
    for (int32_t i = 0; i < n; i++) {
      TarvosaWord* w = tarvosaGC_fieldAddress(obj, i);
      EXPECT_TRUE(seen.insert(w).second) << "word " << i << " shares its address";
      EXPECT_EQ(tarvosaGC_checkPointer(heap, tarvosaGC_blockOf(w)), nullptr) << "word " << i;
    }
    // Writing every word before reading any back makes an overlap visible: a shared address would
    // hold the later value. Word 0 is left out of the writes and only its address is checked.
    for (int32_t i = 1; i < n; i++) tarvosaGC_setField(obj, i, 0xC0DE0000u + i);
    for (int32_t i = 1; i < n; i++)
      EXPECT_EQ(tarvosaGC_getField(obj, i), 0xC0DE0000u + i) << "word " << i;
    tarvosaAlloc_allocObject(ct, 0, n);  // a neighbour must not move anything
    for (int32_t i = 0; i < n; i++)
      EXPECT_TRUE(seen.count(tarvosaGC_fieldAddress(obj, i))) << "word " << i;
  }
}

TEST_F(ObjectWords, BuilderTakesObjectBlockCountBlocks) {
  // The count is the difference in the heap's free blocks around a single allocation, so nothing
  // else may allocate between the two readings.
  for (int32_t n = 1; n <= 300; n++) {
    int32_t before = freeBlocks(t);
    ASSERT_NE(tarvosaAlloc_allocObject(ct, 0, n), nullptr) << n;
    EXPECT_EQ(before - freeBlocks(t), tarvosaGC_objectBlockCount(n)) << n;
  }
  // These fixed counts keep the loop above from passing merely because builder and count function
  // share an error. 14 and 28 words need one block less than the rule for larger sizes would give,
  // because the last block also holds the words that would otherwise start a new one.
  struct {
    int32_t words, blocks;
  } known[] = {{7, 1},  {8, 2},  {14, 2}, {15, 3}, {21, 3},
               {22, 4}, {28, 4}, {29, 5}, {48, 7}, {96, 14}};
  for (auto k : known) EXPECT_EQ(tarvosaGC_objectBlockCount(k.words), k.blocks) << k.words;
}

// Where boundary words live: the pointer slots followed from the first block, then the word.
TEST_F(ObjectWords, BoundaryWordsLandWhereTheTreeShapeSays) {
  // Object words 0-6 fill the first block and 7-12 slots 2-7 of the second. Slot 1 of the second
  // leads to words 13-20 and slot 0 to a block with words 21-24 in slots 4-7. That block's slots
  // 3, 2 and 1 lead to words 25-32, 33-40 and 41-48, so word 48 is at {7, 0, 1}, slot 7. Its slot
  // 0 opens the next level: word 96 is in the leaf of 89-96, under slot 2.
  struct Case {
    int32_t n, index;
    std::initializer_list<int> path;
    int word;
  } cases[] = {
      {7, 6, {}, 6},
      {8, 7, {7}, 2},
      {13, 12, {7}, 7},
      {15, 13, {7, 1}, 0},
      {15, 14, {7, 1}, 1},
      {21, 20, {7, 1}, 7},
      {14, 13, {7, 1}, 0},  // word 13 alone stays in the second block, word 1 pointing to itself
      {22, 21, {7, 0}, 4},
      {25, 24, {7, 0}, 7},
      {29, 25, {7, 0, 3}, 0},
      {28, 25, {7, 0, 3}, 0},
      {28, 27, {7, 0, 3}, 2},  // words 25-27 in a self-pointing third block
      {49, 48, {7, 0, 1}, 7},
      {50, 49, {7, 0, 0, 7}, 0},
      {97, 96, {7, 0, 0, 2}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " words, word " << c.index);
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, c.n);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(tarvosaGC_fieldAddress(obj, c.index), walk(obj, c.path) + c.word);
  }
  // The self-pointers let the ordinary path work without a size test. With 14 words the second
  // block's slot 1 leads back to that block, and word 13 is found in its slot 0.
  TarvosaObject fourteen = tarvosaAlloc_allocObject(ct, 0, 14);
  EXPECT_EQ(walk(fourteen, {7, 1}), walk(fourteen, {7}));
  TarvosaObject twentyEight = tarvosaAlloc_allocObject(ct, 0, 28);
  EXPECT_EQ(walk(twentyEight, {7, 0, 3}), walk(twentyEight, {7, 0}));
}

TEST_F(ObjectWords, LongFieldsSitInAlignedPairsOfOneBlock) {
  // The starting indexes are those that fall on an even slot: 7 is slot 2 of the second block, 21
  // is slot 4 and 45 is slot 4 of the leaf of 41-48. With blocks aligned to at least 8 bytes, the
  // pair is then aligned too.
  struct {
    int32_t n, index;
  } cases[] = {{8, 7}, {13, 7}, {15, 13}, {24, 21}, {48, 25}, {48, 45}, {7, 4}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " words, long at " << c.index);
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, c.n);
    TarvosaWord* pair = tarvosaGC_longFieldAddress(obj, c.index);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pair) % 8, 0u);
    EXPECT_EQ(tarvosaGC_fieldAddress(obj, c.index + 1), pair + 1);
    tarvosaGC_setLongField(obj, c.index, 0x89ABCDEF, 0x01234567);
    // The low half is passed first and lands at the lower address, so the 64-bit load gives
    // 0x0123456789ABCDEF on a little-endian machine.
    EXPECT_EQ(tarvosaMisc_load64(pair), 0x0123456789ABCDEFull);
    EXPECT_EQ(tarvosaGC_getField(obj, c.index), 0x89ABCDEFu);
  }
}

TEST_F(ObjectWords, HasFieldAtFollowsTheBlocksThatExist) {
  // lastWord: the highest index answered 1; indexes up to asked are checked.
  struct {
    // The answer depends on whole blocks, not on the requested size: 5 words still answer 1 up to
    // index 6, and 8 words up to 12. With 14 words the self-pointing second block adds just word
    // 13, while 15 words bring a full third block and reach 20.
    int32_t n, lastWord, asked;
  } cases[] = {{5, 6, 24},   {8, 12, 24},  {14, 13, 24}, {15, 20, 24},
               {22, 24, 24}, {25, 24, 27}, {28, 27, 27}, {29, 27, 27}};
  for (auto c : cases) {
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, c.n);
    for (int32_t i = 0; i <= c.asked; i++) {
      EXPECT_EQ(tarvosaGC_hasFieldAt(obj, i), i <= c.lastWord ? 1 : 0)
          << c.n << " words, index " << i;
    }
  }
}

// The largest index that may be asked depends on the object: the 8-word one already stops at 25,
// while the 28-word one answers 27 and stops at 28. EXPECT_DEATH runs each call in a child
// process, so the test goes on afterwards.
TEST_F(ObjectWords, HasFieldAtStopsTheVMBeyondRecordSizes) {
  TarvosaObject small = tarvosaAlloc_allocObject(ct, 0, 8);
  TarvosaObject record = tarvosaAlloc_allocObject(ct, 0, 28);
  EXPECT_DEATH(tarvosaGC_hasFieldAt(record, 28),
               "INTERNAL ERROR: tarvosaGC_hasFieldAt called with too large argument 28!");
  EXPECT_DEATH(tarvosaGC_hasFieldAt(small, 25),
               "tarvosaGC_hasFieldAt called with too large argument 25");
}

TEST_F(ObjectWords, ReferenceBitsFollowTheMaskInEveryBlock) {
  // Bit i describes word i, so 32 words is the largest size one mask can cover and the shift below
  // stays under 32.
  const uint32_t mask = 0xB5A5C5A6;  // word 0 is never a reference
  for (int32_t n : {5, 8, 13, 14, 15, 21, 28, 29, 32}) {
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, mask, n);
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(tarvosaGC_isRefField(heap, obj, i), static_cast<int>((mask >> i) & 1))
          << n << " words, word " << i;
    }
    if (n > 7) {
      // Once there is a second block, slot 7 holds a pointer whatever the mask says, so the top
      // bit of the first block's reference byte must be set. Mask bit 7 describes object word 7,
      // which then lives in the second block.
      EXPECT_EQ(t.refByte(obj) >> 7, 1) << "word 7 points to the second block";
    }
  }
}

TEST_F(ObjectWords, ReferenceBitsCanComeFromABitSet) {
  const int32_t words = 70;
  const std::set<int32_t> refs = {1, 7, 13, 31, 32, 33, 63, 64, 69};
  // Element 0 holds the word count and the bits start at element 1. For 70 words this gives 108 /
  // 32 + 1 = 4 elements: one count and three elements of 32 bits.
  TarvosaObject bits = tarvosaAlloc_allocIntArray(ct, (words + 38) / 32 + 1);
  tarvosaArray_setIntContiguous(bits, 0, words);
  for (int32_t w : refs) bits[ARRAY_ELEMENTS + 1 + w / 32] |= 1u << (w % 32);
  TarvosaObject obj = tarvosaAlloc_allocObjectByRefMap(ct, bits);
  ASSERT_NE(obj, nullptr);
  for (int32_t i = 0; i < words; i++)
    EXPECT_EQ(tarvosaGC_isRefField(heap, obj, i), refs.count(i) ? 1 : 0) << i;
  // Four bits are read from bit 30 on. Bit 30 is clear and 31, 32 and 33 are set, which gives
  // binary 1110 with the first bit read lowest.
  EXPECT_EQ(tarvosaAlloc_maskBits(30, bits, 0, 4), 0xEu) << "bits 31-33 straddle two elements";
}

// Two-block objects have a builder of their own; it must lay them out as the tree builder does
// (which builds objects laid out by a bit set).
TEST_F(ObjectWords, TwoBlockObjectsMatchTheTreeBuilder) {
  // The masks put references in both blocks (0x1FFE covers words 1-12), in alternate words, in the
  // second block alone (0x1F80 covers words 7-12) and in the first block alone.
  const uint32_t masks[] = {0, 0x1FFE, 0x1554, 0x0AAA, 0x1F80, 0x0006};
  for (int32_t n = 8; n <= 14; n++) {
    for (uint32_t mask : masks) {
      SCOPED_TRACE(testing::Message() << n << " words, mask " << std::hex << mask);
      TarvosaObject bits = tarvosaAlloc_allocIntArray(ct, 2);
      tarvosaArray_setIntContiguous(bits, 0, n);
      bits[ARRAY_ELEMENTS + 1] = mask;
      // Read after the bit set is allocated, so that its blocks are not counted as part of the
      // quick object.
      int32_t before = freeBlocks(t);
      TarvosaObject quick = tarvosaAlloc_allocObject(ct, mask, n);
      ASSERT_EQ(before - freeBlocks(t), tarvosaGC_objectBlockCount(n));
      TarvosaObject built = tarvosaAlloc_allocObjectByRefMap(ct, bits);
      ASSERT_NE(quick, nullptr);
      ASSERT_NE(built, nullptr);
      for (TarvosaObject obj : {quick, built}) EXPECT_EQ(t.nibble(walk(obj, {7})), heap->blackCode);
      EXPECT_EQ(t.nibble(quick), t.nibble(built));
      EXPECT_EQ(t.refByte(quick), t.refByte(built));
      EXPECT_EQ(t.refByte(walk(quick, {7})), t.refByte(walk(built, {7})));
      // Turns an address into a block number and slot, because two objects can be compared by
      // position but not by address. Number 2 stands for a block that is neither the first nor the
      // second.
      auto placeOf = [](TarvosaObject obj, int32_t i) {
        TarvosaWord* w = tarvosaGC_fieldAddress(obj, i);
        TarvosaWord* block = tarvosaGC_blockOf(w);
        return std::make_pair(block == obj ? 0 : block == walk(obj, {7}) ? 1 : 2, w - block);
      };
      for (int32_t i = 0; i < n; i++) EXPECT_EQ(placeOf(quick, i), placeOf(built, i)) << i;
    }
  }
}

// ---- Shading ------------------------------------------------------------------------------

class Shading : public HeapTest {
 protected:
  TarvosaWord* greyList() const { return heap->greyList; }
};

TEST_F(Shading, WhiteObjectStartIsGreyedOnceAndBlackIsLeftAlone) {
  TarvosaObject old = tarvosaAlloc_allocRootObject(ct, 0, 3);
  tarvosaGC_start(ct, 0);  // the flip makes everything allocated so far white
  TarvosaObject fresh = tarvosaAlloc_allocObject(ct, 0, 3);
  // The list head before shading is kept because a newly greyed object must store it as its link.
  TarvosaWord* before = greyList();
  tarvosaGC_shade(heap, old);
  EXPECT_EQ(greyList(), old);
  EXPECT_EQ(old[TARVOSAGC_HEAD_COLOR], tarvosaGC_toWord(before));
  // Shading again must not link the object a second time: its link would then be the list head,
  // which is the object itself, and the list would become a loop.
  tarvosaGC_shade(heap, old);
  tarvosaGC_shadeObject(heap, old);
  EXPECT_EQ(greyList(), old);
  EXPECT_EQ(old[TARVOSAGC_HEAD_COLOR], tarvosaGC_toWord(before));
  // An object allocated after the flip is black from the start, so shading leaves its colour word
  // and the list as they were.
  tarvosaGC_shade(heap, fresh);
  tarvosaGC_shadeNullable(ct, NULL);
  EXPECT_EQ(greyList(), old);
  EXPECT_EQ(fresh[TARVOSAGC_HEAD_COLOR], heap->black);
}

TEST_F(Shading, InnerBlocksGreyTheirGroupOnce) {
  // Three-block objects: find two inner blocks that share a group.
  std::vector<TarvosaWord*> inner;
  // Each 15-word object has two blocks besides its first, so four objects give eight candidates
  // for a shared group.
  for (int i = 0; i < 4; i++) {
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, 0, 15);
    inner.push_back(walk(obj, {7}));
    inner.push_back(walk(obj, {7, 1}));
  }
  TarvosaWord* a = NULL;
  TarvosaWord* b = NULL;
  for (TarvosaWord* x : inner) {
    for (TarvosaWord* y : inner) {
      if (x != y && tarvosaGC_blockPlace(heap, x).group == tarvosaGC_blockPlace(heap, y).group)
        a = x, b = y;
    }
  }
  ASSERT_NE(a, nullptr);
  tarvosaGC_start(ct, 0);
  // Inner blocks have no colour word of their own. Their colour is a nibble in the group's state
  // bits, and the link of the grey list is kept once for the whole group.
  TarvosaBlockGroup* group = tarvosaGC_blockPlace(heap, a).group;
  TarvosaWord* before = greyList();
  EXPECT_EQ(t.nibble(a), heap->whiteCode);
  tarvosaGC_shade(heap, a);
  EXPECT_EQ(t.nibble(a) & TARVOSA_COLOUR_MASK, TARVOSA_COLOUR_GREY);
  EXPECT_EQ(greyList(), a);
  EXPECT_EQ(group->greyLink, before);
  tarvosaGC_shade(heap, a);
  // The second block changes only its own nibble. Linking it as well would overwrite greyLink and
  // lose the rest of the list.
  tarvosaGC_shade(heap, b);
  EXPECT_EQ(t.nibble(b) & TARVOSA_COLOUR_MASK, TARVOSA_COLOUR_GREY);
  EXPECT_EQ(greyList(), a) << "the group is linked only once";
  EXPECT_EQ(group->greyLink, before);
  // Because the list names just one block of the group, the other grey ones are found from the
  // state bits, lowest position first.
  EXPECT_EQ(tarvosaGC_firstGreyBlock(group->stateBits),
            std::min(tarvosaGC_blockPlace(heap, a).k, tarvosaGC_blockPlace(heap, b).k));
}

// ---- Helpers of the object-model family ---------------------------------------------------

TEST(ObjectHelpers, DepthsAndSizes) {
  // From depth 1 on, each level doubles the last index reached: 12, 24, 48, 96.
  struct {
    int32_t index;
    uint32_t depth;
  } depths[] = {{0, 0},  {6, 0},  {7, 1},  {12, 1}, {13, 2}, {24, 2},
                {25, 3}, {48, 3}, {49, 4}, {96, 4}, {97, 5}};
  for (auto d : depths) EXPECT_EQ(tarvosaGC_objectTreeDepth(d.index), d.depth) << d.index;
  // An array's first block holds 4 words or 4 pointers and the others 8. 33 words need 5 leaves,
  // one inner block and the first: 7. 257 words need 33 + 5 + 1 + 1 = 40.
  struct {
    uint32_t words, depth, blocks;
  } trees[] = {{0, 0, 1}, {4, 0, 1}, {5, 1, 2}, {32, 1, 5}, {33, 2, 7}, {256, 2, 37}, {257, 3, 40}};
  for (auto tr : trees) {
    EXPECT_EQ(tarvosaAlloc_arrayTreeDepth(tr.words), tr.depth) << tr.words;
    EXPECT_EQ(tarvosaAlloc_arrayTreeBlocks(tr.words, tr.depth), tr.blocks) << tr.words;
  }
  EXPECT_EQ(tarvosaGC_pageSpan(0x1000, 0x3001), 3u);
  EXPECT_EQ(tarvosaGC_bytesToPages(4097), 2u);
  EXPECT_EQ(tarvosaGC_bytesToBlocks(33), 2u);
  // Collector data adds 16 bytes to each 256 bytes of blocks. 9 blocks are 288 bytes, which round
  // up to two such groups: 2 * 272 = 544.
  EXPECT_EQ(tarvosaGC_blockBytesWithGCData(9), 544);
  // A count whose byte size would overflow is answered with -1 rather than a wrapped small size.
  EXPECT_EQ(tarvosaGC_blockBytesWithGCData(UINT64_MAX - 7), -1);
  EXPECT_EQ(tarvosaGC_heapBytesWithGCData(256), 272);
  EXPECT_EQ(tarvosaGC_roundUpToUnits(13, 2), 16u);
  EXPECT_EQ(tarvosaArray_leafCount(33, 1), 2u);
  EXPECT_EQ(tarvosaArray_leafCount(3, 64), 6u);
  // Nibbles count from the low end: position 1 holds 2, position 4 holds 1 and position 5 holds 3.
  // Only the last is grey.
  EXPECT_EQ(tarvosaGC_firstGreyBlock(0x00310020), 5u);
}

TEST(ObjectHelpers, ReadersOfByteSequences) {
  // A first byte below 0x80 is the value itself. From 0x80 to 0xDF it gives the high bits of a
  // two-byte number, and 0xE0 announces four big-endian bytes. After 0x80 a second byte below 0x80
  // would repeat a one-byte value, so it stands for a negative number instead: 0x7F gives 127 -
  // 128 = -1.
  struct {
    std::vector<uint8_t> bytes;
    int32_t value;
    int32_t length;
  } cases[] = {
      {{0x05}, 5, 1},
      {{0x7F}, 127, 1},
      {{0x80, 0x00}, -128, 2},
      {{0x80, 0x7F}, -1, 2},
      {{0x80, 0x80}, 128, 2},
      {{0x81, 0x02}, 0x102, 2},
      {{0xDF, 0xFF}, 0x5FFF, 2},
      {{0xE0, 0x12, 0x34, 0x56, 0x78}, 0x12345678, 5},
      {{0xE0, 0xFF, 0xFF, 0xFF, 0xFE}, -2, 5},
  };
  for (const auto& c : cases) {
    int32_t pos = 0;
    EXPECT_EQ(tarvosaClassReader_readCompressedNumber(&pos, c.bytes.data()), c.value);
    EXPECT_EQ(pos, c.length);
  }
  // The readers share pos and advance it by 1, 2 and 4, so the two larger reads start at offsets 1
  // and 3 and cannot rely on alignment.
  const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  int32_t pos = 0;
  EXPECT_EQ(tarvosaClassReader_readDataU1(&pos, data), 0x12u);
  EXPECT_EQ(tarvosaClassReader_readDataU2(&pos, data), 0x3456u);
  EXPECT_EQ(tarvosaClassReader_readDataU4(&pos, data), 0x789ABCDEu);
  EXPECT_EQ(pos, 7);
}

TEST(ObjectHelpers, NativeStateAndPreemptionDepth) {
  TarvosaThreadContext ct = {};
  tarvosaThread_enterNative(&ct);
  EXPECT_EQ(ct.state, TARVOSA_STATE_NATIVE);
  tarvosaThread_leaveNative(&ct);
  EXPECT_EQ(ct.state, TARVOSA_STATE_RUNNING);

  // Disabling nests: two calls and one enable leave a depth of 1, while clearing drops to 0
  // whatever the depth was.
  tarvosaScheduler_disablePreemption(&ct);
  tarvosaScheduler_disablePreemption(&ct);
  tarvosaScheduler_enablePreemption(&ct);
  EXPECT_EQ(ct.noPreemptDepth, 1);
  tarvosaScheduler_clearPreemptionDepth(&ct);
  EXPECT_EQ(ct.noPreemptDepth, 0);

  int here = 0;
  // The stack grows downwards, so a limit 64 KiB below a local leaves nearly that much. The bound
  // of 60000 allows for the frames used by the call itself.
  ct.nativeStackLimit = reinterpret_cast<uintptr_t>(&here) - 65536;
  EXPECT_GT(tarvosaThread_nativeStackLeft(&ct), 60000);
  EXPECT_FALSE(tarvosaThread_nativeStackExhausted(&ct));
  ct.nativeStackLimit = reinterpret_cast<uintptr_t>(&here) + 65536;
  EXPECT_TRUE(tarvosaThread_nativeStackExhausted(&ct));
}
