// Routines for compiled code, one table per family with the edge cases where the processor and
// the language part: division by -1, lcmp's unsigned low words, NaN and -0.0, conversions out
// of range, long shifts by 64 and more, sub-word elements of both array layouts, references
// outside the heap and interface lookups through an empty implements array.
#include <math.h>
#include <string.h>

#include <limits>
#include <string>

#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/array.h"
#include "tarvosa/compiled_routines.h"
#include "tarvosa/heap.h"

namespace {

// The tables hold their operands as doubles and narrow them with a cast where a float routine is
// called. kNaNf serves the checks that stand outside a table.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// INT32_MIN / -1 has no int32_t result: plain C++ leaves it undefined and some processors trap on
// it, so the tables demand the wrapped quotient INT32_MIN with remainder 0. In the other rows
// quotients truncate toward zero and the remainder takes the dividend's sign: -7 / 2 gives -3, and
// -7 - (-3 * 2) = -1.
TEST(CompiledRoutines, DivisionAndRemainderByMinusOneNeverTrap) {
  struct IntCase {
    int32_t a, b, quotient, remainder;
  } ints[] = {
      {INT32_MIN, -1, INT32_MIN, 0},
      {7, -1, -7, 0},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {INT32_MIN, 1, INT32_MIN, 0},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    EXPECT_EQ(tarvosaCompiled_div32(c.a, c.b), c.quotient);
    EXPECT_EQ(tarvosaCompiled_mod32(c.a, c.b), c.remainder);
  }
  // 2^40 has a low word of 0, so a division that looked at the low words alone would show up.
  // INT64_MIN is larger in magnitude than INT64_MAX, hence quotient 0 with the whole dividend left
  // as remainder.
  struct LongCase {
    int64_t a, b, quotient, remainder;
  } longs[] = {
      {INT64_MIN, -1, INT64_MIN, 0},
      {-7, 2, -3, -1},
      {int64_t{1} << 40, -1, -(int64_t{1} << 40), 0},
      {INT64_MAX, INT64_MIN, 0, INT64_MAX},
  };
  for (const LongCase& c : longs) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    EXPECT_EQ(tarvosaCompiled_div64(c.a, c.b), c.quotient);
    EXPECT_EQ(tarvosaCompiled_mod64(c.a, c.b), c.remainder);
  }
  // The low 64 bits of the product.
  EXPECT_EQ(tarvosaCompiled_mul64(INT64_MAX, 2), -2);
  // The true product 2^63 is one past INT64_MAX; its low 64 bits read back as INT64_MIN.
  EXPECT_EQ(tarvosaCompiled_mul64(INT64_MIN, -1), INT64_MIN);
}

TEST(CompiledRoutines, ComparisonsFollowLcmpAndTheNaNModes) {
  // The operands are 64-bit, so 0x80000000 is positive 2147483648 here. Its high word is 0 like
  // that of 0x7FFFFFFF, and a signed comparison of the low words would answer -1 instead of 1.
  struct LongCase {
    int64_t a, b;
    int32_t result;
  } longs[] = {
      {0x80000000, 0x7FFFFFFF, 1},   // the low words compare unsigned
      {0x100000000, 0xFFFFFFFF, 1},  // the high word decides first
      {-1, 0, -1},                   // the high words compare signed
      {INT64_MIN, INT64_MAX, -1},
      {0x123456789, 0x123456789, 0},
  };
  for (const LongCase& c : longs) EXPECT_EQ(tarvosaCompiled_cmpLong(c.a, c.b), c.result) << c.a;

  // The two modes part only when an operand is NaN: L answers -1 and G answers 1, as fcmpl and
  // fcmpg do. Zeros of opposite sign compare equal in both.
  struct FloatingCase {
    double a, b;
    int32_t modeL, modeG;
  } floating[] = {
      {kNaN, 1.0, -1, 1}, {1.0, kNaN, -1, 1}, {kNaN, kNaN, -1, 1},           {0.0, -0.0, 0, 0},
      {1.0, 2.0, -1, -1}, {2.0, 1.0, 1, 1},   {-INFINITY, INFINITY, -1, -1},
  };
  for (const FloatingCase& c : floating) {
    SCOPED_TRACE(std::to_string(c.a) + " ? " + std::to_string(c.b));
    // Each operand in the table is exact in single precision or is NaN or infinite, so one pair of
    // expected results holds for both widths.
    float fa = static_cast<float>(c.a), fb = static_cast<float>(c.b);
    EXPECT_EQ(tarvosaCompiled_cmpFloatModeL(fa, fb), c.modeL);
    EXPECT_EQ(tarvosaCompiled_cmpFloatModeG(fa, fb), c.modeG);
    EXPECT_EQ(tarvosaCompiled_cmpDoubleModeL(c.a, c.b), c.modeL);
    EXPECT_EQ(tarvosaCompiled_cmpDoubleModeG(c.a, c.b), c.modeG);
  }
}

TEST(CompiledRoutines, FloatingArithmeticRoundsToNearest) {
  // The remainder comes from the truncated quotient, as with fmod: -5.5 / 2 truncates to -2, which
  // leaves -1.5. The IEEE remainder would round the quotient to -3 and give 0.5.
  EXPECT_EQ(tarvosaCompiled_modDouble(-5.5, 2.0), -1.5);
  EXPECT_EQ(tarvosaCompiled_modFloat(-5.5f, 2.0f), -1.5f);
  EXPECT_TRUE(isnan(tarvosaCompiled_modDouble(1.0, 0.0)));
  // An infinite divisor leaves a finite dividend unchanged, whereas the zero divisor above gives
  // NaN.
  EXPECT_EQ(tarvosaCompiled_modDouble(5.0, INFINITY), 5.0);
  // Single precision throughout: 2^24 + 1 is not a float, and the tie goes to the even one.
  EXPECT_EQ(tarvosaCompiled_addFloat(16777216.0f, 1.0f), 16777216.0f);
  // Floats are 2 apart from 2^24 on, so 16777219 lies midway between 16777218 and 16777220. The
  // tie goes to 16777220, whose significand is even.
  EXPECT_EQ(tarvosaCompiled_addFloat(16777216.0f, 3.0f), 16777220.0f);
  EXPECT_EQ(tarvosaCompiled_divFloat(1.0f, 3.0f), 1.0f / 3.0f);
  EXPECT_EQ(tarvosaCompiled_mulDouble(0.1, 3.0), 0.30000000000000004);
  // The gap below 1.0 is 2^-53, about 1.1e-16; 1e-17 is less than half of it, so the difference
  // rounds back to 1.0.
  EXPECT_EQ(tarvosaCompiled_subDouble(1.0, 1e-17), 1.0);
  // The sign bit is tested because -0.0 == 0.0 would hide a mistake. Negation written as 0 - x
  // would return +0.0 and fail here.
  EXPECT_TRUE(signbit(tarvosaCompiled_negFloat(0.0f)));
  EXPECT_TRUE(signbit(tarvosaCompiled_negDouble(0.0)));
  EXPECT_TRUE(isnan(tarvosaCompiled_negDouble(kNaN)));
  EXPECT_EQ(tarvosaCompiled_negFloat(-2.5f), 2.5f);
}

TEST(CompiledRoutines, ConversionsSaturateAndTruncate) {
  // NaN becomes 0, values out of range clamp to the nearest limit and fractions drop toward zero.
  // 3e9 tells the widths apart: it clamps to 2147483647 as an int but fits a long unchanged.
  struct ToIntegerCase {
    double value;
    int32_t asInt;
    int64_t asLong;
  } cases[] = {
      {kNaN, 0, 0},
      {1e30, INT32_MAX, INT64_MAX},
      {-1e30, INT32_MIN, INT64_MIN},
      {-2.9, -2, -2},
      {3e9, INT32_MAX, 3000000000},
      {-0.5, 0, 0},
      {INFINITY, INT32_MAX, INT64_MAX},
  };
  for (const ToIntegerCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(tarvosaCompiled_doubleToInt(c.value), c.asInt);
    EXPECT_EQ(tarvosaCompiled_doubleToLong(c.value), c.asLong);
    // Narrowing does not change the expected int: 3e9 is exact as a float, 1e30 is still within
    // float range, and -2.9 stays between -3 and -2.
    EXPECT_EQ(tarvosaCompiled_floatToInt(static_cast<float>(c.value)), c.asInt);
  }
  EXPECT_EQ(tarvosaCompiled_floatToInt(kNaNf), 0);
  EXPECT_EQ(tarvosaCompiled_floatToLong(1e30f), INT64_MAX);
  EXPECT_EQ(tarvosaCompiled_floatToLong(-1.5f), -1);
  // To nearest: 2^24 + 1 and 2^53 + 1 have no exact image.
  EXPECT_EQ(tarvosaCompiled_intToFloat(16777217), 16777216.0f);
  EXPECT_EQ(tarvosaCompiled_longToFloat(16777217), 16777216.0f);
  // 2^53 + 1 is midway between the doubles 2^53 and 2^53 + 2, and the tie goes to the even one,
  // 2^53.
  EXPECT_EQ(tarvosaCompiled_longToDouble((int64_t{1} << 53) + 1), 9007199254740992.0);
  // 1e40 is above the largest float, about 3.4e38, so narrowing overflows to infinity instead of
  // clamping as the integer conversions do.
  EXPECT_EQ(tarvosaCompiled_doubleToFloat(1e40), INFINITY);
  EXPECT_EQ(tarvosaCompiled_doubleToFloat(0.1), 0.1f);
  EXPECT_EQ(tarvosaCompiled_intToDouble(INT32_MIN), -2147483648.0);
  // The expected value is the widened 0.1f, which differs from the double 0.1: widening is exact
  // and brings no lost digits back.
  EXPECT_EQ(tarvosaCompiled_floatToDouble(0.1f), static_cast<double>(0.1f));
}

TEST(CompiledRoutines, LongShiftsUseTheLowEightBitsOfTheCount) {
  // Bytecode long shifts use six bits of the count, so there 1 << 64 is 1; here counts from 64 to
  // 255 shift every bit out. Left and unsigned right shifts then give 0, the signed right shift
  // gives the sign (-8 by 64 is -1). A caller that wants bytecode semantics has to mask the count
  // first. For the unsigned shift, -8 by 1 is 2^63 - 4, written INT64_MAX - 3.
  struct ShiftCase {
    int64_t value;
    int32_t count;
    int64_t left, right, unsignedRight;
  } cases[] = {
      {1, 64, 0, 0, 0},
      {-8, 64, 0, -1, 0},
      {-8, 255, 0, -1, 0},
      {1, 63, INT64_MIN, 0, 0},
      {-8, 1, -16, -4, INT64_MAX - 3},
      {-1, 63, INT64_MIN, -1, 1},
      {3, 256 + 1, 6, 1, 1},  // only the low 8 bits count
      {5, 0, 5, 5, 5},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " by " + std::to_string(c.count));
    EXPECT_EQ(tarvosaCompiled_shiftLongL(c.value, c.count), c.left);
    EXPECT_EQ(tarvosaCompiled_shiftLongR(c.value, c.count), c.right);
    EXPECT_EQ(tarvosaCompiled_ushiftLongR(c.value, c.count), c.unsignedRight);
  }
  // The answers are compared with exactly 1 and 0, so returning some other nonzero value for NaN
  // would fail.
  EXPECT_EQ(tarvosaCompiled_isNanFloat(kNaNf), 1);
  EXPECT_EQ(tarvosaCompiled_isNanFloat(INFINITY), 0);
  EXPECT_EQ(tarvosaCompiled_isNanDouble(kNaN), 1);
  EXPECT_EQ(tarvosaCompiled_isNanDouble(-0.0), 0);
}

// ---- Routines on the heap ---------------------------------------------------------------------

class CompiledHeapRoutines : public EngineTest {
 protected:
  // An array of the kind: contiguous, or a block tree when tree is set.
  TarvosaObject array(TarvosaObject (*alloc)(TarvosaThreadContext*, int32_t), int32_t length,
                      bool tree) {
    // The switch belongs to the heap, not to the one allocation. It is turned off again right
    // after alloc so that later allocations in the test get their usual layout.
    heap->forceTreeArrays = tree;
    TarvosaObject a = alloc(ct, length);
    keep(a);
    heap->forceTreeArrays = false;
    EXPECT_NE(a, nullptr);
    // Depth 0 means contiguous. Without this check a switch that had no effect would let both
    // rounds of a test's loop run over the same layout unnoticed.
    EXPECT_EQ(tarvosaArray_depth(a) != 0, tree);
    return a;
  }
};

// Elements past the first tree leaf: index 70 of 100.
constexpr int32_t kLength = 100, kIndex = 70;

TEST_F(CompiledHeapRoutines, SubWordElementsExtendByTheirTypeInBothLayouts) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject bytes = array(tarvosaAlloc_allocByteArray, kLength, tree);
    // Only the low 8 bits of 0x1FF are stored. The raw accessor reads them back as 255, the
    // compiled load sign-extends them to -1.
    tarvosaCompiled_setArrayByte(ct, bytes, kIndex, 0x1FF);
    EXPECT_EQ(tarvosaArray_getByte(bytes, kIndex), 0xFFu);
    EXPECT_EQ(tarvosaCompiled_getArrayByte(ct, bytes, kIndex), -1);
    // The boolean load runs on the same byte array and sign-extends too; it does not reduce the
    // element to 0 or 1.
    EXPECT_EQ(tarvosaCompiled_loadBooleanArray(bytes, kIndex), -1);
    tarvosaCompiled_storeBooleanArray(bytes, kIndex - 1, 1);
    EXPECT_EQ(tarvosaCompiled_loadBooleanArray(bytes, kIndex - 1), 1);
    // The neighbour above was not written: a store wider than one byte could have spilled into it.
    EXPECT_EQ(tarvosaCompiled_getArrayByte(ct, bytes, kIndex + 1), 0);

    TarvosaObject chars = array(tarvosaAlloc_allocCharArray, kLength, tree);
    // The store keeps 0xFFFF of 0x1FFFF. The same element then reads as 65535 through the char
    // load, which zero-extends, and as -1 through the short load, which sign-extends.
    tarvosaCompiled_setArrayChar(chars, kIndex, 0x1FFFF);
    EXPECT_EQ(tarvosaCompiled_getArrayChar(chars, kIndex), 65535);
    EXPECT_EQ(tarvosaCompiled_getArrayShort(chars, kIndex), -1);
    tarvosaCompiled_setArrayShort(chars, kIndex + 1, -2);
    EXPECT_EQ(tarvosaCompiled_getArrayChar(chars, kIndex + 1), 0xFFFE);
    EXPECT_EQ(tarvosaCompiled_getArrayChar(chars, kIndex - 1), 0);
  }
}

TEST_F(CompiledHeapRoutines, WordAndPairElementsMoveTheirBitsInBothLayouts) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject ints = array(tarvosaAlloc_allocIntArray, kLength, tree);
    tarvosaCompiled_setArrayInteger(ints, kIndex, INT32_MIN);
    EXPECT_EQ(tarvosaCompiled_getArrayInteger(ints, kIndex), INT32_MIN);
    uint32_t nanBits = 0x7FC00001;  // a NaN's payload survives
    // Float elements travel as raw 32-bit patterns, so an int array can stand for a float array,
    // and no floating-point move gets a chance to alter the NaN.
    tarvosaCompiled_setArrayFloat(ints, kIndex + 1, nanBits);
    EXPECT_EQ(tarvosaCompiled_getArrayFloat(ints, kIndex + 1), nanBits);

    TarvosaObject longs = array(tarvosaAlloc_allocLongArray, kLength, tree);
    // The value is -2^41: its low word is 0 and its high word is -512, or 0xFFFFFE00. The halves
    // differ, so the raw check below would notice them swapped, which a matching store and load
    // would not.
    tarvosaCompiled_setArrayLong(longs, kIndex, int64_t{-2} << 40);
    EXPECT_EQ(tarvosaCompiled_getArrayLong(longs, kIndex), int64_t{-2} << 40);
    // The low word first, then the high word.
    EXPECT_EQ(tarvosaArray_longAddress(longs, kIndex)[1], 0xFFFFFE00u);
    // This pattern is a signalling NaN. Passing it through a floating-point register could set its
    // quiet bit, so the element is stored and loaded as an integer.
    uint64_t doubleBits = 0x7FF0000000000001;
    tarvosaCompiled_setArrayDouble(longs, kIndex + 1, doubleBits);
    EXPECT_EQ(tarvosaCompiled_getArrayDouble(longs, kIndex + 1), doubleBits);
    EXPECT_EQ(tarvosaCompiled_getArrayLong(longs, kIndex - 1), 0);

    TarvosaObject refs = array(tarvosaAlloc_allocRefArray, kLength, tree);
    TarvosaObject value = newNode();
    keep(value);
    // The store returns the reference it stored, and the neighbouring element must still be null
    // afterwards.
    EXPECT_EQ(tarvosaCompiled_setArrayRef(ct, refs, kIndex, value), value);
    EXPECT_EQ(tarvosaCompiled_getArrayRef(refs, kIndex), value);
    EXPECT_EQ(tarvosaCompiled_getArrayRef(refs, kIndex + 1), nullptr);
  }
}

TEST_F(CompiledHeapRoutines, InvalidReferencesAreNamed) {
  TarvosaObject object = newNode();
  keep(object);
  uintptr_t end = 0;
  // The chunks are not assumed to be in address order, so the highest end of used blocks is
  // searched over all of them. An address at that end lies in no chunk's used part.
  for (int32_t i = 0; i < heap->chunkCount; i++) {
    const TarvosaChunk* chunk = heap->chunks[i];
    uintptr_t used = reinterpret_cast<uintptr_t>(chunk->blockBase.get()) +
                     uintptr_t{chunk->blocksInUse} * TARVOSA_BLOCK_BYTES;
    if (used > end) end = used;
  }
  // A NULL finding means the reference is valid. object + 4 points into a chunk and is still
  // called unaligned, so alignment is reported ahead of the chunk lookup.
  struct Case {
    uintptr_t address;
    const char* finding;
  } cases[] = {
      {reinterpret_cast<uintptr_t>(object), NULL},
      {reinterpret_cast<uintptr_t>(object) + 4, "unaligned"},  // even inside a chunk
      {end, "does not point into chunk"},                      // past every chunk's used blocks
      {32, "does not point into chunk"},
  };
  for (const Case& c : cases) {
    const char* finding =
        tarvosaCompiled_isInvalidReference(heap, reinterpret_cast<const void*>(c.address));
    // NULL is mapped to an empty string on both sides, because a std::string must not be built
    // from NULL, and so that texts are compared, not pointers.
    EXPECT_EQ(finding == NULL ? "" : std::string(finding), c.finding == NULL ? "" : c.finding)
        << std::hex << c.address;
  }
}

// The innermost native frame goes with the local references above it.
TEST_F(CompiledHeapRoutines, CleanSavedRefsDropsTheNativeFrame) {
  TarvosaObject method = newMethod(ACC_NATIVE | ACC_STATIC, 0);
  int32_t before = ct->stackTop;
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_VM, method);
  tarvosaInterpreter_pushRef(ct, newNode());
  tarvosaInterpreter_pushRef(ct, newNode());
  // One call has to remove both references and the frame beneath them. No frame was entered
  // before, so frameIndex returns to TARVOSA_NO_FRAME.
  tarvosaCompiled_cleanSavedRefs(ct);
  EXPECT_EQ(ct->stackTop, before);
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  // Lowering the top is not enough: the reference map's entries for the vacated slots must be zero
  // too, or slots reused later for plain values could still be marked as references.
  for (int32_t slot = before; slot < before + 5; slot++) EXPECT_EQ(ct->refMap[slot], 0u) << slot;
}

TEST(CompiledRoutinesFlags, StubUsedFlagsAreReadAndCleared) {
  // The flags outlive a single call, so this first check relies on nothing having set the JNI flag
  // earlier in the process. Taking the reverse flag while only the other is set shows that the two
  // are independent.
  EXPECT_EQ(tarvosaCompiled_takeJNIStubUsed(), 0);
  tarvosaCompiled_setJNIStubUsed();
  EXPECT_EQ(tarvosaCompiled_takeJNIReverseStubUsed(), 0);
  EXPECT_EQ(tarvosaCompiled_takeJNIStubUsed(), 1);
  EXPECT_EQ(tarvosaCompiled_takeJNIStubUsed(), 0);
  tarvosaCompiled_setJNIReverseStubUsed();
  EXPECT_EQ(tarvosaCompiled_takeJNIReverseStubUsed(), 1);
}

// ---- Interface methods ------------------------------------------------------------------------

using CompiledInterfaceRoutines = ClassesTest;

TEST_F(CompiledInterfaceRoutines, GetInterfaceMethodReadsTheImplementsArray) {
  // The lookup starts from run as cls/Task declares it. The method found must belong to cls/Twice,
  // the receiver's class, so returning the declaration itself would fail.
  TarvosaObject run = v.findMethod(v.linked("cls/Task"), "run", "()V");
  ASSERT_NE(run, nullptr);
  TarvosaObject twice = v.keep(tarvosaClass_allocInstance(ct, v.linked("cls/Twice")));
  TarvosaObject found = tarvosaCompiled_getInterfaceMethod(ct, twice, run);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(tarvosaClass_memberClass(found), v.linked("cls/Twice"));
  EXPECT_TRUE(tarvosaClass_sameNameAndSignature(ct, found, run));
  // Object implements nothing: its implements array is the shared empty one.
  TarvosaObject object = v.linked("java/lang/Object");
  // These assertions fix the precondition of the last check: the array exists and has length 0.
  // The nullptr below then comes from a search through an empty array, not from a missing one.
  TarvosaObject implemented = tarvosaClass_objectAt(object, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
  ASSERT_NE(implemented, nullptr);
  ASSERT_EQ(tarvosaArray_length(implemented), 0);
  EXPECT_EQ(
      tarvosaCompiled_getInterfaceMethod(ct, v.keep(tarvosaClass_allocInstance(ct, object)), run),
      nullptr);
}

}  // namespace
