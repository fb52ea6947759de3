// Array element access in both layouts, System.arraycopy of every element kind (overlapping
// ranges, leaf boundaries, contiguous and tree arrays), copies to and from native buffers,
// reference stores that set reference bits, resizing, char storage and bit sets.
#include <string.h>

#include <algorithm>
#include <vector>

#include "heap/gc_fixture.h"

namespace {

// One row per element width, so that a single test body can run over all the primitive copy
// functions. Positions and lengths are passed in elements, not bytes, including those for native
// buffers. The toC and toJava pairs come in a plain and a Raw form with the same signature.
struct Kind {
  const char* name;
  uint32_t kind;
  TarvosaObject (*alloc)(TarvosaThreadContext*, int32_t);
  void (*copy)(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject, int32_t, int32_t);
  void (*toC)(TarvosaThreadContext*, TarvosaObject, int32_t, void*, int32_t, int32_t);
  void (*toJava)(TarvosaThreadContext*, const void*, int32_t, TarvosaObject, int32_t, int32_t);
  void (*toCRaw)(TarvosaThreadContext*, TarvosaObject, int32_t, void*, int32_t, int32_t);
  void (*toJavaRaw)(TarvosaThreadContext*, const void*, int32_t, TarvosaObject, int32_t, int32_t);
};

// The char row uses the SHORT kind and the Shorts copies but the char allocator. Reference arrays
// are not in this table: storing references also involves marking, which has its own tests below.
const Kind kKinds[] = {
    {"byte", TARVOSA_KIND_BYTE, tarvosaAlloc_allocByteArray, tarvosaGC_copyArrayBytes,
     tarvosaGC_copyToCArrayBytes, tarvosaGC_copyToJavaArrayBytes, tarvosaGC_copyToCArrayBytesRaw,
     tarvosaGC_copyToJavaArrayBytesRaw},
    {"char", TARVOSA_KIND_SHORT, tarvosaAlloc_allocCharArray, tarvosaGC_copyArrayShorts,
     tarvosaGC_copyToCArrayShorts, tarvosaGC_copyToJavaArrayShorts, tarvosaGC_copyToCArrayShortsRaw,
     tarvosaGC_copyToJavaArrayShortsRaw},
    {"int", TARVOSA_KIND_INT, tarvosaAlloc_allocIntArray, tarvosaGC_copyArrayInts,
     tarvosaGC_copyToCArrayInts, tarvosaGC_copyToJavaArrayInts, tarvosaGC_copyToCArrayIntsRaw,
     tarvosaGC_copyToJavaArrayIntsRaw},
    {"long", TARVOSA_KIND_LONG, tarvosaAlloc_allocLongArray, tarvosaGC_copyArrayLongs,
     tarvosaGC_copyToCArrayLongs, tarvosaGC_copyToJavaArrayLongs, tarvosaGC_copyToCArrayLongsRaw,
     tarvosaGC_copyToJavaArrayLongsRaw},
};

// The kind serves as the base-2 logarithm of the element size in bits, so subtracting 3 gives
// bytes: a kind of 5 yields 1 << 2 = 4.
uint32_t width(const Kind& k) { return 1u << (k.kind - 3); }

// Element e read and written through the accessor of its width, as 64 bits.
uint64_t get(const Kind& k, TarvosaObject a, int32_t e) {
  switch (k.kind) {
    case TARVOSA_KIND_BYTE:
      return tarvosaArray_getByte(a, e);
    case TARVOSA_KIND_SHORT:
      return tarvosaArray_getChar(a, e);
    case TARVOSA_KIND_INT:
      // The cast to unsigned stops sign extension. Without it an int with its top bit set would
      // widen to 0xFFFFFFFF........ and differ from the masked value in the model.
      return static_cast<uint32_t>(tarvosaArray_getInt(a, e));
    default:
      return tarvosaArray_getLong(a, e);
  }
}
void set(const Kind& k, TarvosaObject a, int32_t e, uint64_t v) {
  switch (k.kind) {
    case TARVOSA_KIND_BYTE:
      tarvosaArray_setByte(a, e, static_cast<uint32_t>(v));
      break;
    case TARVOSA_KIND_SHORT:
      tarvosaArray_setChar(a, e, static_cast<uint32_t>(v));
      break;
    case TARVOSA_KIND_INT:
      tarvosaArray_setInt(a, e, static_cast<int32_t>(v));
      break;
    default:
      // A long is passed as two 32-bit halves, the low half first.
      tarvosaArray_setLong(a, e, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
  }
}
// Eight-byte elements are handled apart because shifting a 64-bit value by 64 is undefined. A
// width of 2 gives (1 << 16) - 1 = 0xFFFF.
uint64_t mask(const Kind& k) { return width(k) == 8 ? ~0ull : (1ull << (8 * width(k))) - 1; }
// The multiplication binds tighter than the xor. The multiplier is odd, so neighbouring elements
// differ even in their low byte, and a copy that is off by one shows up at every width. Different
// seeds tell source contents from target contents.
uint64_t pattern(uint32_t seed, int32_t e) { return (e + 1) * 0x9E3779B97F4A7C15ull ^ seed; }

}  // namespace

// Tests apply the same change to a heap array and to a plain vector of 64-bit values, then compare
// the two element by element. make builds such a pair and expectEqual compares it.
class ArrayCopy : public GCTest {
 protected:
  // An array of the kind in the given layout, filled with a pattern, and the same as a model.
  TarvosaObject make(const Kind& k, int32_t length, bool tree, uint32_t seed,
                     std::vector<uint64_t>* model) {
    // The flag is raised for this one allocation only and dropped at once, so later allocations
    // choose their layout as usual.
    heap->forceTreeArrays = tree;
    TarvosaObject a = k.alloc(ct, length);
    heap->forceTreeArrays = 0;
    EXPECT_NE(a, nullptr);
    // Up to 16 bytes of elements stay contiguous even when a tree is forced. For example, 4 ints
    // give depth 0 and 5 ints give a tree.
    EXPECT_EQ(tarvosaArray_depth(a) > 0, tree && length * width(k) > 16);
    model->assign(length, 0);
    // The accessor keeps only the low bits of the value, so the model stores it masked. That also
    // matches get, which returns elements zero-extended.
    for (int32_t e = 0; e < length; e++) {
      set(k, a, e, pattern(seed, e));
      (*model)[e] = pattern(seed, e) & mask(k);
    }
    return a;
  }
  // A failing ASSERT returns from this helper only. The first wrong element is reported and the
  // calling test carries on.
  void expectEqual(const Kind& k, TarvosaObject a, const std::vector<uint64_t>& model) {
    for (size_t e = 0; e < model.size(); e++)
      ASSERT_EQ(get(k, a, static_cast<int32_t>(e)), model[e]) << "element " << e;
  }
};

// Copies within one array in both directions, between contiguous and tree arrays starting in
// the middle of leaves, and across more than one 1024-byte piece, against a model.
TEST_F(ArrayCopy, PrimitiveCopiesMatchACopyThroughATemporary) {
  // With same set, one array is both source and target and dstTree only repeats srcTree. Copying
  // 10 to 20 overlaps upwards and 20 to 10 downwards, so both orders of copying are needed. The
  // row of length 1100 moves 1025 elements, one more than 1024 even for bytes, and the last row
  // moves none and must change nothing.
  struct Case {
    bool srcTree, dstTree, same;
    int32_t length, srcPos, dstPos, n;
  } cases[] = {
      {false, false, true, 300, 10, 20, 200}, {false, false, true, 300, 20, 10, 200},
      {true, true, true, 300, 3, 37, 250},    {true, true, true, 300, 37, 3, 250},
      {false, true, false, 700, 5, 13, 600},  {true, false, false, 700, 13, 5, 600},
      {true, true, false, 700, 33, 1, 650},   {false, false, false, 1100, 0, 3, 1025},
      {false, false, false, 50, 7, 9, 0},
  };
  for (const Kind& k : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << k.name << " src " << c.srcPos << (c.srcTree ? " tree" : "")
                                      << " dst " << c.dstPos << (c.dstTree ? " tree" : "")
                                      << (c.same ? " same" : "") << " n " << c.n);
      std::vector<uint64_t> src, dst;
      TarvosaObject a = root(0, make(k, c.length, c.srcTree, 1, &src));
      // The first array is already rooted when this allocation runs. For a copy within one array
      // the second slot and the dst model stay unused.
      TarvosaObject b = c.same ? a : root(1, make(k, c.length, c.dstTree, 2, &dst));
      std::vector<uint64_t>& target = c.same ? src : dst;
      // The moved range is taken out first, because target may be src itself and writing directly
      // could overwrite elements still to be read.
      std::vector<uint64_t> moved(src.begin() + c.srcPos, src.begin() + c.srcPos + c.n);
      std::copy(moved.begin(), moved.end(), target.begin() + c.dstPos);
      k.copy(ct, a, c.srcPos, b, c.dstPos, c.n);
      expectEqual(k, b, target);
      if (!c.same) expectEqual(k, a, src);
      // The copy must leave the thread's stack as it found it, with nothing still pushed.
      EXPECT_EQ(ct->stackTop, 0);
    }
  }
  expectSound();
}

// Copies within one contiguous array, overlapping either way and around the piece moved between
// two polls, leave exactly what memmove leaves. Lengths and distances are whole pieces plus
// a few elements.
TEST_F(ArrayCopy, CopiesWithinOneContiguousArrayAreMemmoves) {
  // Length and distance are each a number of pieces plus a few elements. With P elements to a
  // piece, {2, 0, 1, -1} moves 2P elements by P - 1. {2, 3, 0, 0} copies a range onto itself,
  // while {1, 1, 1, 2} and {0, 1, 0, 3} move ranges that do not overlap.
  struct Case {
    int32_t pieces, extra, distancePieces, distanceExtra;
  } cases[] = {
      {1, -1, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, -1}, {2, 1, 1, 0},
      {3, -1, 1, 1}, {1, 1, 1, 2}, {2, 3, 0, 0}, {0, 1, 0, 3},
  };
  // Three elements lie below the lower range, and the array made below has five beyond the upper
  // one. The whole array is compared, so a write outside the target range is caught too.
  const int32_t base = 3;
  for (const Kind& k : kKinds) {
    int32_t piece = static_cast<int32_t>(TARVOSA_COPY_PIECE_BYTES / width(k));
    for (const Case& c : cases) {
      for (bool forward : {true, false}) {
        int32_t n = c.pieces * piece + c.extra, d = c.distancePieces * piece + c.distanceExtra;
        // Forward means that the source lies above the target, so ascending order is the one that
        // does not overwrite unread elements. Backward is the reverse.
        int32_t srcPos = forward ? base + d : base, dstPos = forward ? base : base + d;
        SCOPED_TRACE(testing::Message()
                     << k.name << " src " << srcPos << " dst " << dstPos << " n " << n);
        std::vector<uint64_t> model;
        TarvosaObject a = root(0, make(k, base + n + d + 5, false, 5, &model));
        // The bytes are read straight from memory below, which works only while the elements form
        // one contiguous run.
        ASSERT_EQ(tarvosaArray_depth(a), 0u);
        uint8_t* elements = reinterpret_cast<uint8_t*>(a + ARRAY_ELEMENTS);
        std::vector<uint8_t> expected(elements, elements + model.size() * width(k));
        memmove(&expected[dstPos * width(k)], &expected[srcPos * width(k)], n * width(k));
        k.copy(ct, a, srcPos, a, dstPos, n);
        // This compares bytes rather than elements. Divide the reported offset by the width to
        // find the element.
        auto diff = std::mismatch(expected.begin(), expected.end(), elements);
        EXPECT_EQ(diff.first, expected.end())
            << "first wrong byte " << diff.first - expected.begin();
      }
    }
  }
}

// A request posted to the thread is served at the next poll: a copy within one array serves it
// only after a whole piece, in either direction.
TEST_F(ArrayCopy, CopiesWithinOneContiguousArrayPollOnlyBetweenPieces) {
  for (const Kind& k : kKinds) {
    int32_t piece = static_cast<int32_t>(TARVOSA_COPY_PIECE_BYTES / width(k));
    std::vector<uint64_t> model;
    TarvosaObject a = root(0, make(k, 2 * piece + 2, false, 6, &model));
    // Exactly one piece must finish without a poll, and one element more must cause one. The shift
    // by a single element makes the ranges overlap, so the two directions really copy in opposite
    // orders.
    for (int32_t n : {piece, piece + 1}) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << k.name << " n " << n << (forward ? " forward" : " backward"));
        // The test posts the request itself. A poll that serves it puts the state back to RUNNING,
        // so the state after the copy tells whether a poll took place.
        ct->state = TARVOSA_STATE_SYNC;
        k.copy(ct, a, forward ? 1 : 0, a, forward ? 0 : 1, n);
        EXPECT_EQ(ct->state, n > piece ? TARVOSA_STATE_RUNNING : TARVOSA_STATE_SYNC);
        // After a copy of one piece the request is still pending, so it is withdrawn before the
        // next round or allocation can meet it.
        ct->state = TARVOSA_STATE_RUNNING;
      }
    }
  }
}

TEST_F(ArrayCopy, NativeBuffersBothWaysInEveryLayout) {
  for (const Kind& k : kKinds) {
    for (bool tree : {false, true}) {
      for (bool raw : {false, true}) {
        SCOPED_TRACE(testing::Message() << k.name << (tree ? " tree" : "") << (raw ? " raw" : ""));
        std::vector<uint64_t> model;
        TarvosaObject a = root(0, make(k, 600, tree, 3, &model));
        // The filler byte 0xEE makes a write below the target position visible. Position 5 is byte
        // 5 * width, so the byte just before it must still hold the filler.
        std::vector<uint8_t> buffer(700 * width(k), 0xEE);
        (raw ? k.toCRaw : k.toC)(ct, a, 17, buffer.data(), 5, 550);
        for (int32_t i = 0; i < 550; i++) {
          // Only width bytes are copied in, so the rest must start as zero. Comparing the result
          // as a number relies on a little-endian host, as does the memcpy of v into the buffer
          // below.
          uint64_t v = 0;
          memcpy(&v, buffer.data() + (5 + i) * width(k), width(k));
          ASSERT_EQ(v, model[17 + i]) << i;
        }
        EXPECT_EQ(buffer[5 * width(k) - 1], 0xEE) << "nothing before the target position";
        for (int32_t i = 0; i < 700; i++) {
          uint64_t v = pattern(9, i) & mask(k);
          memcpy(buffer.data() + i * width(k), &v, width(k));
        }
        (raw ? k.toJavaRaw : k.toJava)(ct, buffer.data(), 100, a, 30, 500);
        // Buffer position 100 lands on element 30, so element 30 now holds pattern(9, 100).
        // Elements outside 30 to 529 keep their first pattern.
        for (int32_t i = 0; i < 500; i++) model[30 + i] = pattern(9, 100 + i) & mask(k);
        expectEqual(k, a, model);
        EXPECT_EQ(ct->state, TARVOSA_STATE_RUNNING);
      }
    }
  }
}

// Whether every block of an array is marked: the header by its GC word, the others by code.
bool marked(const TestHeap& t, TarvosaObject a) {
  if (a[TARVOSAGC_HEAD_COLOR] != t.heap->black) return false;
  // Walking by element reaches each block that holds elements, in either layout. The 2 is the
  // shift for four-byte references.
  for (int32_t e = 0; e < tarvosaArray_length(a); e++) {
    if ((t.nibble(tarvosaGC_blockOf(tarvosaArray_elementAddress(a, e, 2))) & TARVOSA_COLOUR_MASK) !=
        t.heap->blackCode)
      return false;
  }
  return true;
}

// A reference copy into an array the collector has already marked leaves every copied element
// marked, in both layouts and within one array.
TEST_F(ArrayCopy, ReferenceCopiesShadeEveryElement) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree" : "contiguous");
    TarvosaObject objects = root(0, tarvosaAlloc_allocRefArray(ct, 40));
    for (int i = 0; i < 40; i++) tarvosaArray_setRef(ct, objects, i, newNode());
    heap->forceTreeArrays = tree;
    TarvosaObject target = root(1, tarvosaAlloc_allocRefArray(ct, 100));
    heap->forceTreeArrays = 0;
    collect();  // everything is white now; the marker takes the target first (the grey list is
                // LIFO)
    tarvosaGC_shade(heap, target);
    // Marking advances in the smallest steps and stops as soon as the target is done, while other
    // objects are still waiting. The limit of 1000 turns a marker that never gets there into a
    // failed assertion instead of a hang.
    for (int i = 0; i < 1000 && !marked(t, target); i++) heap->phaseStep(ct, 1);
    ASSERT_TRUE(marked(t, target));
    // The test means something only if the source is not yet marked. Its nodes then depend on the
    // copy to shade them, since the marker will not scan the finished target again.
    ASSERT_NE(objects[TARVOSAGC_HEAD_COLOR], heap->black);
    tarvosaGC_copyArrayReferences(ct, objects, 0, target, 37, 40);
    // This copy overlaps itself three places upwards. Element 37 + i holds node i after the first
    // copy, so element 40 + i must hold node i after this one, for i below 30.
    tarvosaGC_copyArrayReferences(ct, target, 37, target, 40, 30);
    root(0, NULL);  // the target alone keeps them now
    collect();
    expectSound();
    for (int i = 0; i < 30; i++) EXPECT_TRUE(live(tarvosaArray_getRef(target, 40 + i))) << i;
    root(1, NULL);
  }
}

TEST_F(ArrayCopy, ReferenceStoresThatMakeWordsTraced) {
  TarvosaObject holder = root(0, tarvosaAlloc_allocIntArray(ct, 20));
  TarvosaObject target = root(1, newNode());
  tarvosaArray_setWord(holder, 12, 0xDEADBEEF);
  // The word held plain data in an int array, and this store must turn it into a reference.
  // getSlot tells the two apart by returning 1 and filling rawRef, or 0 and filling raw. Element
  // 13 next to it stays plain.
  tarvosaArray_setSlotRef(ct, holder, 12, target);
  TarvosaObject rawRef = NULL;
  TarvosaWord raw = 0;
  EXPECT_EQ(tarvosaArray_getSlot(heap, holder, 12, &raw, &rawRef), 1);
  EXPECT_EQ(rawRef, target);
  tarvosaArray_setWord(holder, 13, 77);
  EXPECT_EQ(tarvosaArray_getSlot(heap, holder, 13, &raw, &rawRef), 0);
  EXPECT_EQ(raw, 77u);

  TarvosaObject record = root(2, newObject(objectClass, 0, 20));
  tarvosaGC_setField(record, 15, 0xBADBAD);
  tarvosaGC_setFieldRef(ct, record, 15, NULL);
  EXPECT_EQ(tarvosaGC_getField(record, 15), 0u)
      << "the stale value is cleared before the word is traced";
  // Storing NULL is enough to make the word count as a reference. Its kind does not depend on the
  // value.
  EXPECT_EQ(tarvosaGC_isRefField(heap, record, 15), 1);
  tarvosaGC_setFieldRef(ct, record, 15, target);
  // From here on only element 12 of holder and field 15 of record refer to target, both of them
  // words that began as plain data.
  root(1, NULL);
  collect();
  EXPECT_TRUE(live(target));
  expectSound();
}

TEST_F(ArrayCopy, NotProvidedReferenceBufferCopiesStopTheVM) {
  TarvosaObject a = tarvosaAlloc_allocRefArray(ct, 4);
  TarvosaWord buffer[4];
  // The death test runs the call in a child process and matches the function's name against its
  // error output, so the parent goes on to the second call.
  EXPECT_DEATH(tarvosaGC_copyToCArrayReferences(ct, a, 0, buffer, 0, 4),
               "tarvosaGC_copyToCArrayReferences");
  EXPECT_DEATH(tarvosaGC_copyToJavaArrayReferences(ct, buffer, 0, a, 0, 4),
               "tarvosaGC_copyToJavaArrayReferences");
}

// ---- Resizing, char storage and bit sets --------------------------------------------------

TEST_F(ArrayCopy, ResizeGrowsInPlaceWithinTheLastBlockAndCopiesBeyond) {
  TarvosaObject a = root(0, tarvosaAlloc_allocRefArray(ct, 10));  // 14 words: slack for 2 more
  // Each element refers to the array itself, which gives non-null values to recognise later
  // without allocating further objects.
  for (int i = 0; i < 10; i++) tarvosaArray_setRef(ct, a, i, a);
  EXPECT_EQ(tarvosaArray_resizeRefArray(ct, a, 12), a);
  EXPECT_EQ(tarvosaArray_length(a), 12);
  EXPECT_EQ(tarvosaArray_getRef(a, 11), nullptr);
  EXPECT_EQ(tarvosaArray_resizeRefArray(ct, a, 4), a);
  // These indices lie beyond the new length of 4, but their words still belong to the array's
  // blocks, so they can be read to check that they were cleared.
  for (int i = 4; i < 10; i++)
    EXPECT_EQ(tarvosaArray_getRef(a, i), nullptr) << "dropped elements are cleared";
  // 13 elements and 4 header words make 17, one more than the 16 available, so a new array is
  // needed. Only the 4 elements within the current length are carried over.
  TarvosaObject grown = tarvosaArray_resizeRefArray(ct, a, 13);
  ASSERT_NE(grown, a);
  EXPECT_EQ(tarvosaArray_length(grown), 13);
  for (int i = 0; i < 4; i++) EXPECT_EQ(tarvosaArray_getRef(grown, i), a);
  EXPECT_EQ(tarvosaArray_getRef(grown, 4), nullptr);
  // A NULL array is accepted and simply yields a new one of the requested length.
  TarvosaObject fresh = tarvosaArray_resizeRefArray(ct, NULL, 3);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(tarvosaArray_length(fresh), 3);
}

TEST_F(ArrayCopy, CharStorageBelowAnExistingHeader) {
  // The lengths sit on either side of size limits: 8 chars fill 16 bytes, and 9 need a fifth word.
  for (int32_t length : {0, 8, 9, 64, 65, 1000}) {
    SCOPED_TRACE(length);
    TarvosaObject header = root(0, newObject(objectClass, 0, 4));
    int32_t free = heap->freeBlocks;
    ASSERT_EQ(tarvosaAlloc_initCharArray(ct, header, length), header);
    // Two chars share a word and an odd count rounds up, so 9 chars take 5 words.
    uint32_t words = (length + 1) / 2;
    uint32_t depth = tarvosaAlloc_arrayTreeDepth(words);
    // The header already exists, so one block fewer than the whole tree is taken. The free count
    // is compared only outside stress mode, as the difference means something only if nothing else
    // changes it.
    if (!kStress) {
      EXPECT_EQ(static_cast<uint32_t>(free - heap->freeBlocks),
                tarvosaAlloc_arrayTreeBlocks(words, depth) - 1);
    }
    EXPECT_EQ(tarvosaArray_depth(header), depth);
    EXPECT_EQ(t.refByte(header),
              depth == 0 ? TARVOSA_REFS_ARRAY_PRIMITIVE : TARVOSA_REFS_ARRAY_HEADER);
    for (int32_t i = 0; i < length; i++) tarvosaArray_setChar(header, i, 0x4100 + i);
    for (int32_t i = 0; i < length; i++)
      ASSERT_EQ(tarvosaArray_getChar(header, i), static_cast<uint32_t>(0x4100 + i) & 0xFFFF);
  }
  // A length too large to allocate must return NULL, and the collection that follows checks that
  // the heap is still sound.
  EXPECT_EQ(tarvosaAlloc_initCharArray(ct, rooted(0), 0x10000000), nullptr);
  collect();
  expectSound();
}

TEST_F(ArrayCopy, BitSetsInBothLayouts) {
  for (bool tree : {false, true}) {
    heap->forceTreeArrays = tree;
    TarvosaObject bits = tarvosaAlloc_allocBitSet(ct, 300);
    heap->forceTreeArrays = 0;
    ASSERT_NE(bits, nullptr);
    // Element 0 holds the number of bits, here 300, and the bits follow it. They need 10 words, so
    // the length is 338 / 32 + 1 = 11.
    EXPECT_EQ(tarvosaArray_length(bits), (300 + 38) / 32 + 1);
    EXPECT_EQ(tarvosaArray_getInt(bits, 0), 300);
    for (uint32_t b : {0u, 31u, 32u, 299u}) tarvosaArray_setBit(bits, b);
    // All 300 bits are tested, so a set that spills into a neighbouring bit is caught as well as
    // one that is lost.
    for (uint32_t b = 0; b < 300; b++)
      EXPECT_EQ(tarvosaArray_testBit(bits, b), b == 0 || b == 31 || b == 32 || b == 299) << b;
    // Four bits are read from bit 30, the first becoming the lowest bit of the result. Bits 30 to
    // 33 are 0, 1, 1, 0, which gives 0x6.
    EXPECT_EQ(tarvosaAlloc_maskBits(30, bits, 0, 4), 0x6u)
        << "bits 31 and 32 straddle two elements";
  }
  TarvosaObject rooted = tarvosaAlloc_allocRootBitSet(ct, 10);
  ASSERT_NE(rooted, nullptr);
  EXPECT_TRUE(t.isRooted(rooted));
}
