// The interpreter over hand-assembled class files: calls from VM code and their edge cases
// (handlers under a requested catch frame, exceptions left pending, natives, stack overflow,
// asynchronous interrupts), and instructions whose results are easy to get wrong, each program
// run through codeBase and again with its code in a block-tree byte array.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_call_adapters.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/vm.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPublicStatic = 0x0009;
constexpr uint16_t kSynchronized = 0x0020;
constexpr uint16_t kNative = 0x0100;
constexpr uint16_t kInterruptible = 0x0200;
constexpr uint16_t kAbstract = 0x0400;
constexpr uint8_t kIllegal = 0xcb;  // an undefined opcode: stops a program under test
// Code bytes of an array that no longer fits the header block of a block tree.
constexpr int32_t kTreeBytes = 64;

// Exception classes the tests tell apart: subclasses of cls/Fault (laid out as Throwable).
struct FaultClass {
  int slot;
  const char* name;
};
const FaultClass kFaults[] = {
    {TARVOSA_SLOT_ARITHMETIC_EXCEPTION, "gen/Arithmetic"},
    {TARVOSA_SLOT_STACK_OVERFLOW_ERROR, "gen/Overflow"},
    {TARVOSA_SLOT_INTERNAL_ERROR, "gen/Internal"},
    {TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "gen/NullPointer"},
    {TARVOSA_SLOT_ABSTRACT_METHOD_ERROR, "gen/AbstractMethod"},
    {TARVOSA_SLOT_UNSATISFIED_LINK_ERROR, "gen/UnsatisfiedLink"},
    {TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "gen/IllegalMonitor"},
    {TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "gen/IndexOutOfBounds"},
};

void put4(Bytes& b, int32_t v) { ClassWriter::put4(b, static_cast<uint32_t>(v)); }
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes invokestatic(uint16_t index) {
  return {0xb8, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
}

struct Method {
  uint16_t flags;
  std::string name, descriptor;
  uint16_t maxLocals;
  Bytes code;
  std::vector<uint16_t> handlers = {};
};

class Interpreter : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    // Object's initializer would call a native that these tests do not bind.
    tarvosaClass_setState(v.linked("java/lang/Object"), TARVOSA_CLASS_STATE_INITIALIZED);
    for (const FaultClass& f : kFaults) {
      TarvosaObject cls = v.defineAndLink(ClassWriter(f.name, "cls/Fault").bytes());
      ASSERT_NE(cls, nullptr);
      v.vm->slots[f.slot] = tarvosaGC_toWord(cls);
    }
  }

  TarvosaObject faultClass(int slot) { return tarvosaVM_slotObject(v.vm, slot); }

  // Defines and links a class of the given methods; pool adds constants first.
  TarvosaObject defineClass(const std::string& name, const std::vector<Method>& methods,
                            const std::function<void(ClassWriter&)>& pool = {}) {
    ClassWriter w(name);
    if (pool) pool(w);
    for (const Method& m : methods) {
      ClassWriter::Member& member = w.method(m.flags, m.name, m.descriptor);
      if (!(m.flags & (kNative | kAbstract)))
        member.attributes.push_back(w.code(16, m.maxLocals, m.code, m.handlers));
    }
    if (std::any_of(methods.begin(), methods.end(),
                    [](const Method& m) { return (m.flags & kAbstract) != 0; }))
      w.access = 0x0421;
    return v.defineAndLink(w.bytes());
  }

  TarvosaObject method(TarvosaObject cls, const char* name, const char* descriptor) {
    TarvosaObject m = v.findMethod(cls, name, descriptor);
    EXPECT_NE(m, nullptr) << name;
    return m;
  }

  // A static method "run" alone in a new class.
  TarvosaObject program(const std::string& descriptor, uint16_t maxLocals, const Bytes& code,
                        const std::vector<uint16_t>& handlers = {}) {
    std::string name = "gen/P" + std::to_string(programs++);
    TarvosaObject cls =
        defineClass(name, {{kPublicStatic, "run", descriptor, maxLocals, code, handlers}});
    return method(cls, "run", descriptor.c_str());
  }

  // A program whose code the class reader would refuse (the VM's own opcodes, illegal ones): it
  // is defined as nops, then its code is written over them.
  TarvosaObject rawProgram(const std::string& descriptor, uint16_t maxLocals, const Bytes& code,
                           const std::vector<uint16_t>& handlers = {}) {
    TarvosaObject m = program(descriptor, maxLocals, Bytes(code.size(), 0x00), handlers);
    TarvosaObject array = tarvosaClass_objectAt(m, TARVOSA_METHOD_BYTECODE);
    EXPECT_NE(array, nullptr);
    for (size_t i = 0; i < code.size(); i++)
      tarvosaArray_setByte(array, static_cast<int32_t>(i), code[i]);
    return m;
  }

  // Moves the method's code into a block-tree byte array, so that the other loop runs it. Short
  // code fits in an array's header block: nops after its end make it long enough for a tree.
  void makeTree(TarvosaObject m) {
    TarvosaObject old = tarvosaClass_objectAt(m, TARVOSA_METHOD_BYTECODE);
    ASSERT_NE(old, nullptr);
    int32_t n = tarvosaArray_length(old);
    v.t.heap->forceTreeArrays = 1;
    TarvosaObject tree = tarvosaAlloc_allocByteArray(ct, n < kTreeBytes ? kTreeBytes : n);
    v.t.heap->forceTreeArrays = 0;
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tarvosaArray_depth(tree), 0u);
    for (int32_t i = 0; i < n; i++) tarvosaArray_setByte(tree, i, tarvosaArray_getByte(old, i));
    tarvosaGC_setRefField(ct, m, TARVOSA_METHOD_BYTECODE, tree);
  }

  // Calls m from VM code with the argument slots; answers the result slots, or none with the
  // exception in thrown.
  std::vector<TarvosaWord> call(TarvosaObject m, const std::vector<TarvosaWord>& args,
                                int32_t resultSlots) {
    int32_t base = ct->stackTop;
    for (TarvosaWord a : args) tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(a));
    tarvosaInvoke_callMethod(ct, m);
    thrown = tarvosaException_getPending(ct);
    std::vector<TarvosaWord> result;
    if (thrown != NULL) {
      EXPECT_EQ(ct->stackTop, base) << "the stack is cut back to its height before the arguments";
      tarvosaException_setPending(ct, NULL);
      return result;
    }
    EXPECT_EQ(ct->stackTop, base + resultSlots);
    for (int32_t i = 0; i < resultSlots; i++) result.push_back(ct->stackBase[base + i]);
    tarvosaInterpreter_truncateStack(ct, base);
    return result;
  }
  int32_t callInt(TarvosaObject m, const std::vector<TarvosaWord>& args) {
    std::vector<TarvosaWord> r = call(m, args, 1);
    return r.empty() ? INT32_MIN : static_cast<int32_t>(r[0]);
  }
  int64_t callLong(TarvosaObject m, const std::vector<TarvosaWord>& args) {
    std::vector<TarvosaWord> r = call(m, args, 2);
    return r.empty() ? INT64_MIN : static_cast<int64_t>(uint64_t{r[0]} | uint64_t{r[1]} << 32);
  }
  // Calls m with reference arguments; the exception, if any, in thrown.
  void callRef(TarvosaObject m, const std::vector<TarvosaObject>& args) {
    int32_t base = ct->stackTop;
    for (TarvosaObject a : args) tarvosaInterpreter_pushRef(ct, a);
    tarvosaInvoke_callMethod(ct, m);
    thrown = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
    tarvosaInterpreter_truncateStack(ct, base);
  }

  // The operand stack of a program stopped by the illegal opcode at its end: slots and map
  // entries from the frame's header up.
  struct Stopped {
    std::vector<TarvosaWord> slots, map;
    TarvosaObject thrown = NULL;
  };
  // direct: the contiguous loop is entered without the driver's entry check.
  Stopped runToStop(TarvosaObject m, const std::vector<TarvosaObject>& refs, bool direct = false) {
    int32_t base = ct->stackTop;
    for (TarvosaObject r : refs) tarvosaInterpreter_pushRef(ct, r);
    uint32_t flags = tarvosaClass_memberFlags(m);
    EXPECT_EQ(tarvosaInterpreter_enterMethod(flags, ct, m, static_cast<int32_t>(refs.size()), 0),
              nullptr);
    tarvosaInterpreter_reloadFrame(ct);
    Stopped at;
    volatile bool ranPast = false;
    at.thrown = thrownBy(ct, [&] {
      if (direct) tarvosaInterpreter_runFast(ct);
      else tarvosaInterpreter_run(ct);
      ranPast = true;
    });
    if (ranPast) {
      ADD_FAILURE() << "the program ran past its stop";
    } else {
      for (int32_t i = ct->frameIndex + TARVOSA_FRAME_HEADER_SLOTS; i < ct->stackTop; i++) {
        at.slots.push_back(ct->stackBase[i]);
        at.map.push_back(ct->refMap[i]);
      }
      for (int32_t i = ct->stackTop; i < ClassesVM::kStackSlots; i++)
        EXPECT_EQ(ct->refMap[i], 0u) << "map entry " << i << " above the top";
    }
    tarvosaException_popFrame(ct);
    tarvosaInterpreter_truncateStack(ct, base);
    return at;
  }

  int32_t wordOf(TarvosaObject cls, const char* name, const char* descriptor) {
    TarvosaObject field = v.findField(cls, name, descriptor);
    EXPECT_NE(field, nullptr) << name;
    return static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE)) / 4;
  }
  TarvosaObject instance(TarvosaObject cls) { return v.keep(tarvosaClass_allocInstance(ct, cls)); }
  std::string detailOf(TarvosaObject throwable) {
    return ClassesVM::javaString(
        tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  }

  TarvosaObject thrown = NULL;
  int32_t programs = 0;
};

TarvosaWord bits(float f) {
  TarvosaWord w;
  memcpy(&w, &f, sizeof w);
  return w;
}
std::vector<TarvosaWord> slots(int64_t v) {
  return {static_cast<TarvosaWord>(v), static_cast<TarvosaWord>(static_cast<uint64_t>(v) >> 32)};
}
std::vector<TarvosaWord> slots(double d) {
  int64_t b;
  memcpy(&b, &d, sizeof b);
  return slots(b);
}
std::vector<TarvosaWord> cat(std::vector<TarvosaWord> a, const std::vector<TarvosaWord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- Arithmetic ---------------------------------------------------------------------------

struct IntCase {
  const char* name;
  uint8_t op;
  int32_t a, b, expected;
};
const IntCase kIntCases[] = {
    {"idiv MIN / -1 is MIN", 0x6c, INT32_MIN, -1, INT32_MIN},
    {"irem MIN % -1 is 0", 0x70, INT32_MIN, -1, 0},
    {"idiv truncates toward zero", 0x6c, -7, 2, -3},
    {"irem takes the dividend's sign", 0x70, -7, 2, -1},
    {"iadd wraps", 0x60, INT32_MAX, 1, INT32_MIN},
    {"imul wraps", 0x68, 0x10000, 0x10000, 0},
    {"ishl masks the count to 5 bits", 0x78, 1, 33, 2},
    {"ishr keeps the sign", 0x7a, -8, 1, -4},
    {"iushr shifts in zeros", 0x7c, -1, 28, 15},
    {"iushr masks the count", 0x7c, -1, 32, -1},
};

TEST_F(Interpreter, IntArithmeticEdgeCases) {
  for (bool tree : {false, true}) {
    for (const IntCase& c : kIntCases) {
      SCOPED_TRACE(std::string(c.name) + (tree ? " (block tree)" : ""));
      TarvosaObject m = program("(II)I", 2, {0x1a, 0x1b, c.op, 0xac});
      if (tree) makeTree(m);
      EXPECT_EQ(callInt(m, {static_cast<TarvosaWord>(c.a), static_cast<TarvosaWord>(c.b)}),
                c.expected);
      EXPECT_EQ(thrown, nullptr);
    }
  }
}

struct LongCase {
  const char* name;
  uint8_t op;
  int64_t a, b, expected;
};
const LongCase kLongCases[] = {
    {"ldiv MIN / -1 is MIN", 0x6d, INT64_MIN, -1, INT64_MIN},
    {"lrem MIN % -1 is 0", 0x71, INT64_MIN, -1, 0},
    {"ldiv", 0x6d, -7000000000000LL, 7, -1000000000000LL},
    {"lmul wraps", 0x69, INT64_MAX, 2, -2},
    {"lsub across the word boundary", 0x65, 0x100000000LL, 1, 0xFFFFFFFFLL},
};

TEST_F(Interpreter, LongArithmeticEdgeCases) {
  for (const LongCase& c : kLongCases) {
    SCOPED_TRACE(c.name);
    TarvosaObject m = program("(JJ)J", 4, {0x1e, 0x20, c.op, 0xad});  // lload_0 lload_2 op
    EXPECT_EQ(callLong(m, cat(slots(c.a), slots(c.b))), c.expected);
  }
}

TEST_F(Interpreter, LongShiftsMaskTheirCountToSixBits) {
  struct Case {
    uint8_t op;
    int64_t a;
    int32_t count;
    int64_t expected;
  } cases[] = {{0x79, 1, 65, 2}, {0x7b, INT64_MIN, 63, -1}, {0x7d, -1, 60, 15}, {0x7d, -1, 64, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    TarvosaObject m = program("(JI)J", 3, {0x1e, 0x1c, c.op, 0xad});  // lload_0 iload_2 op
    EXPECT_EQ(callLong(m, cat(slots(c.a), {static_cast<TarvosaWord>(c.count)})), c.expected);
  }
}

TEST_F(Interpreter, DivisionByZeroThrowsArithmeticException) {
  TarvosaObject idiv = program("(II)I", 2, {0x1a, 0x1b, 0x6c, 0xac});
  TarvosaObject lrem = program("(JJ)J", 4, {0x1e, 0x20, 0x71, 0xad});
  callInt(idiv, {5, 0});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_ARITHMETIC_EXCEPTION));
  callLong(lrem, cat(slots(int64_t{5}), slots(int64_t{0})));
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_ARITHMETIC_EXCEPTION));
}

TEST_F(Interpreter, FloatingConversionsSaturateAndMapNaNToZero) {
  TarvosaObject d2i = program("(D)I", 2, {0x26, 0x8e, 0xac});
  TarvosaObject d2l = program("(D)J", 2, {0x26, 0x8f, 0xad});
  TarvosaObject f2i = program("(F)I", 1, {0x22, 0x8b, 0xac});
  struct Case {
    double d;
    int32_t i;
    int64_t l;
  } cases[] = {
      {NAN, 0, 0},
      {1e20, INT32_MAX, INT64_MAX},
      {-1e20, INT32_MIN, INT64_MIN},
      {9.3e18, INT32_MAX, INT64_MAX},
      {INFINITY, INT32_MAX, INT64_MAX},
      {-INFINITY, INT32_MIN, INT64_MIN},
      {-0.75, 0, 0},
      {-2.5, -2, -2},
      {1.5e10, INT32_MAX, 15000000000LL},
      {-9.2233720368547758e18, INT32_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(callInt(d2i, slots(c.d)), c.i);
    EXPECT_EQ(callLong(d2l, slots(c.d)), c.l);
    EXPECT_EQ(callInt(f2i, {bits(static_cast<float>(c.d))}), c.i);
  }
}

TEST_F(Interpreter, FloatingComparesGiveTheirOwnAnswerForNaN) {
  struct Case {
    uint8_t op;
    float a, b;
    int32_t expected;
  } cases[] = {
      {0x95, NAN, 1, -1}, {0x96, NAN, 1, 1}, {0x95, 1, NAN, -1},     {0x96, 1, NAN, 1},
      {0x95, 1, 2, -1},   {0x96, 2, 1, 1},   {0x95, 0.0f, -0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.a << " " << c.b);
    TarvosaObject f = program("(FF)I", 2, {0x22, 0x23, c.op, 0xac});
    EXPECT_EQ(callInt(f, {bits(c.a), bits(c.b)}), c.expected);
    TarvosaObject d = program("(DD)I", 4, {0x26, 0x28, static_cast<uint8_t>(c.op + 2), 0xac});
    EXPECT_EQ(callInt(d, cat(slots(double{c.a}), slots(double{c.b}))), c.expected);
  }
}

// ---- Control flow -------------------------------------------------------------------------

// nops, then iload_0 and a tableswitch over 1..3 whose targets return 10 + key, default 99.
Bytes tableswitchAfter(int32_t nops) {
  Bytes code(nops, 0x00);
  code.push_back(0x1a);
  int32_t at = static_cast<int32_t>(code.size());
  code.push_back(0xaa);
  while (code.size() % 4 != 0) code.push_back(0xff);  // padding is never read
  int32_t table = static_cast<int32_t>(code.size()) + 12 + 3 * 4;
  put4(code, table + 9 - at);  // default: the fourth target
  put4(code, 1);
  put4(code, 3);
  for (int32_t k = 0; k < 3; k++) put4(code, table + 3 * k - at);
  for (int32_t k = 1; k <= 3; k++)
    code.insert(code.end(), {0x10, static_cast<uint8_t>(10 + k), 0xac});
  code.insert(code.end(), {0x10, 99, 0xac});
  return code;
}

TEST_F(Interpreter, TableswitchFindsItsOperandsAtEveryAlignment) {
  for (bool tree : {false, true}) {
    for (int32_t nops = 0; nops < 4; nops++) {
      SCOPED_TRACE(testing::Message() << "switch at " << nops + 1 << (tree ? " (block tree)" : ""));
      TarvosaObject m = program("(I)I", 1, tableswitchAfter(nops));
      if (tree) makeTree(m);
      EXPECT_EQ(callInt(m, {0}), 99);
      EXPECT_EQ(callInt(m, {1}), 11);
      EXPECT_EQ(callInt(m, {3}), 13);
      EXPECT_EQ(callInt(m, {4}), 99);
      EXPECT_EQ(callInt(m, {static_cast<TarvosaWord>(INT32_MIN)}), 99);
    }
  }
}

// iload_0, lookupswitch with the pairs (match -> returns index + 1), default returns 0.
Bytes lookupswitch(const std::vector<int32_t>& matches) {
  Bytes code = {0x1a, 0xab, 0x00, 0x00};  // the switch at 1: two padding bytes
  int32_t body = 4 + 8 + 8 * static_cast<int32_t>(matches.size());
  put4(code, body - 1);
  put4(code, static_cast<int32_t>(matches.size()));
  for (size_t i = 0; i < matches.size(); i++) {
    put4(code, matches[i]);
    put4(code, body + 3 * static_cast<int32_t>(i + 1) - 1);
  }
  code.insert(code.end(), {0x03, 0xac});  // default: iconst_0
  code.push_back(0x00);
  for (size_t i = 0; i < matches.size(); i++)
    code.insert(code.end(), {0x10, static_cast<uint8_t>(i + 1), 0xac});
  return code;
}

TEST_F(Interpreter, LookupswitchSearchesSortedPairsAndTakesTheDefaultWithoutPairs) {
  TarvosaObject none = program("(I)I", 1, lookupswitch({}));
  for (int32_t key : {0, 1, -1, INT32_MAX})
    EXPECT_EQ(callInt(none, {static_cast<TarvosaWord>(key)}), 0);
  std::vector<int32_t> matches = {INT32_MIN, -5, 0, 7, 100, INT32_MAX};
  TarvosaObject some = program("(I)I", 1, lookupswitch(matches));
  for (size_t i = 0; i < matches.size(); i++)
    EXPECT_EQ(callInt(some, {static_cast<TarvosaWord>(matches[i])}), static_cast<int32_t>(i + 1));
  for (int32_t key : {-6, 1, 99, 101}) EXPECT_EQ(callInt(some, {static_cast<TarvosaWord>(key)}), 0);
}

TEST_F(Interpreter, WideFormsReachFarLocalsAndLargeIncrements) {
  // local 300 = arg; iinc 300 by 1000; long at 302 = (long) local 300; return (int) long
  Bytes code = {0x1a, 0xc4, 0x36, 0x01, 0x2c,         // iload_0; wide istore 300
                0xc4, 0x84, 0x01, 0x2c, 0x03, 0xe8,   // wide iinc 300 1000
                0xc4, 0x15, 0x01, 0x2c, 0x85,         // wide iload 300; i2l
                0xc4, 0x37, 0x01, 0x2e,               // wide lstore 302
                0xc4, 0x16, 0x01, 0x2e, 0x88, 0xac};  // wide lload 302; l2i; ireturn
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject m = program("(I)I", 304, code);
    if (tree) makeTree(m);
    EXPECT_EQ(callInt(m, {static_cast<TarvosaWord>(-7)}), 993);
  }
}

TEST_F(Interpreter, JsrPushesAReturnAddressThatRetComesBackTo) {
  // 0 iload_0; 1 istore_1; 2 jsr 10; 5 jsr_w 10; 10... no: jsr_w at 5 is 5 bytes -> 10 is the
  // subroutine: astore_2; iinc 1 5; ret 2. After both calls: iload_1; ireturn.
  Bytes code = {0x1a, 0x3c,                    // 0 iload_0, 1 istore_1
                0xa8, 0x00, 0x0c,              // 2 jsr -> 14
                0xc9, 0x00, 0x00, 0x00, 0x09,  // 5 jsr_w -> 14
                0x1b, 0xac,                    // 10 iload_1, 11 ireturn
                0x00, 0x00,                    // 12 nop nop
                0x4d,                          // 14 astore_2
                0x84, 0x01, 0x05,              // 15 iinc 1 5
                0xa9, 0x02};                   // 18 ret 2
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject m = program("(I)I", 3, code);
    if (tree) makeTree(m);
    EXPECT_EQ(callInt(m, {30}), 40);
  }
}

// ---- Stack shapes -------------------------------------------------------------------------

// Symbols of the slots: A and B references (locals 0 and 1), 5 and 7 ints.
Bytes pushSymbols(const std::string& symbols) {
  Bytes code;
  for (char c : symbols) {
    if (c == 'A') code.push_back(0x2a);
    if (c == 'B') code.push_back(0x2b);
    if (c == '5') code.push_back(0x08);
    if (c == '7') code.insert(code.end(), {0x10, 7});
  }
  return code;
}

struct ShapeCase {
  const char* name;
  uint8_t op;
  const char *before, *after;
};
const ShapeCase kShapes[] = {
    {"dup", 0x59, "5A", "5AA"},        {"dup_x1", 0x5a, "5A", "A5A"},
    {"dup_x2", 0x5b, "B5A", "AB5A"},   {"dup2", 0x5c, "5A", "5A5A"},
    {"dup2_x1", 0x5d, "B5A", "5AB5A"}, {"dup2_x2", 0x5e, "B75A", "5AB75A"},
    {"swap", 0x5f, "5A", "A5"},        {"pop", 0x57, "5AB", "5A"},
    {"pop2", 0x58, "5AB", "5"},        {"dup_x1 of an int", 0x5a, "A5", "5A5"},
};

TEST_F(Interpreter, StackShapesMoveReferenceMapEntriesWithTheirSlots) {
  TarvosaObject a = instance(v.linked("cls/Plain")), b = instance(v.linked("cls/Plain"));
  for (bool tree : {false, true}) {
    for (const ShapeCase& c : kShapes) {
      SCOPED_TRACE(std::string(c.name) + (tree ? " (block tree)" : ""));
      Bytes code = pushSymbols(c.before);
      code.push_back(c.op);
      code.push_back(kIllegal);
      TarvosaObject m = rawProgram("(Ljava/lang/Object;Ljava/lang/Object;)V", 2, code);
      if (tree) makeTree(m);
      Stopped at = runToStop(m, {a, b});
      std::string after = c.after;
      ASSERT_EQ(at.slots.size(), after.size());
      for (size_t i = 0; i < after.size(); i++) {
        TarvosaObject ref = after[i] == 'A' ? a : after[i] == 'B' ? b : NULL;
        TarvosaWord value = ref != NULL ? tarvosaGC_toWord(ref) : after[i] - '0';
        EXPECT_EQ(at.slots[i], value) << "slot " << i;
        EXPECT_EQ(at.map[i], tarvosaGC_toWord(ref)) << "map entry " << i;
      }
    }
  }
}

TEST_F(Interpreter, TheIllegalOpcodeThrowsInternalErrorWithTheOpcode) {
  TarvosaObject m = rawProgram("()V", 0, {static_cast<uint8_t>(TARVOSA_FREE_OPCODE)});
  call(m, {}, 0);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_INTERNAL_ERROR));
  EXPECT_EQ(detailOf(thrown), "illegal bytecode " + std::to_string(TARVOSA_FREE_OPCODE) + "\n");
}

TEST_F(Interpreter, ABreakpointOpcodeWithoutItsRecordIsAFatalStop) {
  TarvosaObject m = rawProgram("()V", 0, {0xca, 0xb1});
  EXPECT_DEATH(call(m, {}, 0), "do_breakpoint");
}

// The tool's lookup finds no record because the breakpoint was cleared while the opcode waited
// for it: the instruction written back there runs instead, here a return.
static void* clearedWhileWaiting(TarvosaThreadContext*, int32_t at, TarvosaObject method) {
  tarvosaClass_setBytecodeAt(method, at, 0xb1);
  return NULL;
}

TEST_F(Interpreter, ABreakpointClearedMeanwhileRunsTheInstructionWrittenBack) {
  TarvosaObject m = rawProgram("()V", 0, {0xca, kIllegal});
  TarvosaToolHooks saved = tarvosaHooks_tools;
  tarvosaHooks_tools.findBreakpoint = clearedWhileWaiting;
  v.vm->jvmtiEnabled = 1;
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 1;
  call(m, {}, 0);
  v.vm->jvmtiEnabled = 0;
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 0;
  tarvosaHooks_tools = saved;
  EXPECT_EQ(thrown, nullptr);
  EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 0), 0xb1);
}

// ---- The VM's own field opcodes -----------------------------------------------------------

TEST_F(Interpreter, QuickFieldOpcodesReadAndWriteByTheirUnits) {
  TarvosaObject wide = v.linked("cls/Wide");
  TarvosaObject obj = instance(wide);
  int32_t w0 = wordOf(wide, "i0", "I"), w1 = wordOf(wide, "i1", "I");
  uint8_t byte13 = static_cast<uint8_t>(4 * w0 + 1), byte12 = static_cast<uint8_t>(4 * w0);
  uint8_t half = static_cast<uint8_t>(2 * w1 + 1);
  Bytes code = {0x2a,    0x10,   0x83, 0xdc,
                0x00,    byte13,  // byte 1 of i0 = 0x83
                0x2a,    0x11,   0x80, 0x01,
                0xde,    0x00,   half,  // high half of i1 = 0x8001
                0x2a,    0x10,   0x03, 0xdb,
                0x00,    byte12,                                  // boolean byte 0 of i0 = 3
                0x2a,    0xd1,   0x00, byte13,                    // the byte sign-extended
                0x2a,    0xd2,   0x00, half,                      // char: zero-extended
                0x2a,    0xd3,   0x00, half,                      // short: sign-extended
                0x2a,    0xd0,   0x00, byte12,                    // boolean: masked to 1
                0x2a,    0xd4,   0x00, static_cast<uint8_t>(w0),  // the word
                0xd7,    0xd0,   0x00, byte12,                    // local 0, form 0xd0: not masked
                kIllegal};
  TarvosaObject m = rawProgram("(Ljava/lang/Object;)V", 1, code);
  Stopped at = runToStop(m, {obj});
  std::vector<TarvosaWord> expected = {
      static_cast<TarvosaWord>(-125), 0x8001, static_cast<TarvosaWord>(-32767), 1, 0x8303, 3};
  EXPECT_EQ(at.slots, expected);
  EXPECT_EQ(tarvosaGC_getField(obj, w1), 0x80010000u);
}

// The quick opcodes by their operands; a fused step as long as the instruction it stands for.
TEST_F(Interpreter, TheVMsOwnOpcodesHaveTheirLengthsForCodeWalkers) {
  auto lengthOf = [&](uint32_t op) {
    TarvosaObject m = rawProgram("()V", 0, {static_cast<uint8_t>(op), 0, 0, 0, 0xb1});
    return tarvosaClassReader_instructionLength(ct, m, 0);
  };
  for (uint32_t op = 0xd0; op <= 0xe1; op++)
    EXPECT_EQ(lengthOf(op), op == 0xd7 ? 4 : op == 0xd8 ? 1 : 3) << std::hex << op;
  for (const TarvosaFusedStep& step : TARVOSA_FUSED_STEPS)
    EXPECT_EQ(lengthOf(step.fused), lengthOf(step.first)) << std::hex << step.fused;
}

// t[i] = a * b as a fused step, then 0; a handler over the dastore alone answers 1. An element
// store that would throw is left to the dastore, whose pc the handler covers.
TEST_F(Interpreter, AFusedStepLeavesASecondInstructionThatThrowsToItsOwnPc) {
  Bytes code = {TARVOSA_OP_ALOAD_0,
                TARVOSA_OP_ILOAD_1,
                TARVOSA_OP_DLOAD_2,
                TARVOSA_OP_DLOAD,
                4,
                TARVOSA_OP_DMUL_STORE,
                TARVOSA_OP_DASTORE,
                TARVOSA_OP_ICONST_0,
                TARVOSA_OP_IRETURN,
                TARVOSA_OP_POP,
                TARVOSA_OP_ICONST_1,
                TARVOSA_OP_IRETURN};
  TarvosaObject m = rawProgram("([DIDD)I", 6, code, {6, 7, 9, 0});
  TarvosaObject t = v.keep(tarvosaAlloc_allocLongArray(ct, 2));
  auto store = [&](TarvosaObject array, int32_t i) {
    std::vector<TarvosaWord> args = {tarvosaGC_toWord(array), static_cast<TarvosaWord>(i)};
    return callInt(m, cat(args, cat(slots(1.5), slots(-4.0))));
  };
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    if (tree) makeTree(m);
    EXPECT_EQ(store(t, 1), 0);
    EXPECT_EQ(tarvosaArray_getLong(t, 1), static_cast<uint64_t>(0xc018000000000000));
    EXPECT_EQ(store(t, 2), 1);
    EXPECT_EQ(store(NULL, 0), 1);
  }
}

// b[i + 2] and b[i] as fused steps over locals 0 and 1, b[i] with b on the stack; a handler over
// the baload alone answers -1. A null array or an index out of range is left to the baload, whose
// pc the handler covers.
TEST_F(Interpreter, AnElementStepLeavesTheElementLoadThatThrowsToItsOwnPc) {
  struct Case {
    Bytes head;  // the code before the baload
    int32_t in;  // the index that reaches element 3
  } cases[] = {
      {{TARVOSA_OP_ALOAD_ELEMENT_PLUS, 0, TARVOSA_OP_ILOAD_1, TARVOSA_OP_ICONST_2, TARVOSA_OP_IADD},
       1},
      {{TARVOSA_OP_ALOAD_ELEMENT, 0, TARVOSA_OP_ILOAD, 1}, 3},
      {{TARVOSA_OP_ALOAD_0, TARVOSA_OP_ILOAD_ELEMENT, 1}, 3},
  };
  TarvosaObject b = v.keep(tarvosaAlloc_allocByteArray(ct, 4));
  tarvosaArray_setByte(b, 3, 0x85);
  for (const Case& c : cases) {
    Bytes code = c.head + Bytes{TARVOSA_OP_BALOAD, TARVOSA_OP_IRETURN, TARVOSA_OP_POP,
                                TARVOSA_OP_ICONST_M1, TARVOSA_OP_IRETURN};
    uint16_t at = static_cast<uint16_t>(c.head.size());
    TarvosaObject m = rawProgram(
        "([BI)I", 2, code, {at, static_cast<uint16_t>(at + 1), static_cast<uint16_t>(at + 2), 0});
    auto load = [&](TarvosaObject array, int32_t i) {
      return callInt(m, {tarvosaGC_toWord(array), static_cast<TarvosaWord>(i)});
    };
    for (bool tree : {false, true}) {
      SCOPED_TRACE(tree ? "block tree" : "contiguous");
      if (tree) makeTree(m);
      EXPECT_EQ(load(b, c.in), -123);
      EXPECT_EQ(load(b, c.in + 1), -1);
      EXPECT_EQ(load(b, -5), -1);
      EXPECT_EQ(load(NULL, c.in), -1);
    }
  }
}

// o.late[i] -= d through SELF_DUP2_DALOAD and its store back, after dsub as a fused step or
// alone; then 0. A handler over the daload answers 1: an index out of range is left to it.
TEST_F(Interpreter, AStoreBackWritesTheElementTheStepRead) {
  TarvosaObject wide = v.linked("cls/Wide");
  TarvosaObject holder = instance(wide);
  uint8_t late = static_cast<uint8_t>(wordOf(wide, "late", "Ljava/lang/Object;"));
  for (uint8_t dsub : {TARVOSA_OP_DSUB_STORE, TARVOSA_OP_DSUB}) {
    Bytes code = {TARVOSA_OP_SELF_DUP2_DALOAD,
                  TARVOSA_OP_QUICK_REF,
                  0,
                  late,
                  TARVOSA_OP_ILOAD_1,
                  TARVOSA_OP_DUP2,
                  TARVOSA_OP_DALOAD,
                  TARVOSA_OP_DLOAD_2,
                  dsub,
                  TARVOSA_OP_DASTORE_BACK,
                  TARVOSA_OP_ICONST_0,
                  TARVOSA_OP_IRETURN,
                  TARVOSA_OP_POP,
                  TARVOSA_OP_ICONST_1,
                  TARVOSA_OP_IRETURN};
    TarvosaObject m = rawProgram("(Ljava/lang/Object;ID)I", 4, code, {6, 7, 12, 0});
    for (bool tree : {false, true}) {
      SCOPED_TRACE(std::string(dsub == TARVOSA_OP_DSUB ? "dsub alone" : "fused dsub") +
                   (tree ? ", block tree" : ", contiguous"));
      v.t.heap->forceTreeArrays = tree;
      TarvosaObject a = v.keep(tarvosaAlloc_allocLongArray(ct, 40));
      v.t.heap->forceTreeArrays = 0;
      ASSERT_EQ(tarvosaArray_depth(a) > 0, tree);
      tarvosaGC_setRefField(ct, holder, late, a);
      auto subtract = [&](int32_t i, double d) {
        std::vector<TarvosaWord> args = {tarvosaGC_toWord(holder), static_cast<TarvosaWord>(i)};
        return callInt(m, cat(args, slots(d)));
      };
      EXPECT_EQ(subtract(37, 2.5), 0);
      EXPECT_EQ(subtract(37, -4.0), 0);
      EXPECT_EQ(tarvosaArray_getLong(a, 37), static_cast<uint64_t>(0x3ff8000000000000));  // 1.5
      EXPECT_EQ(tarvosaArray_getLong(a, 36), 0u);
      EXPECT_EQ(subtract(40, 1.0), 1);
    }
  }
}

TEST_F(Interpreter, QuickReferenceStoreStoresTheValueAndNullObjectsThrow) {
  TarvosaObject wide = v.linked("cls/Wide");
  TarvosaObject holder = instance(wide), value = instance(v.linked("cls/Plain"));
  uint8_t late = static_cast<uint8_t>(wordOf(wide, "late", "Ljava/lang/Object;"));
  TarvosaObject store = rawProgram("(Ljava/lang/Object;Ljava/lang/Object;)V", 2,
                                   {0x2a, 0x2b, 0xe1, 0x00, late, 0xb1});
  callRef(store, {holder, value});
  EXPECT_EQ(thrown, nullptr);
  EXPECT_EQ(tarvosaClass_objectAt(holder, late), value);
  TarvosaObject load = rawProgram("(Ljava/lang/Object;)V", 1, {0x2a, 0xd6, 0x00, late, 0x57, 0xb1});
  callRef(load, {NULL});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_NULL_POINTER_EXCEPTION));
}

// ---- Calls from VM code -------------------------------------------------------------------

TEST_F(Interpreter, AThrowWithoutHandlerLeavesTheExceptionPendingAndTheStackCutBack) {
  TarvosaObject fault = instance(v.linked("cls/Fault"));
  TarvosaObject m = program("(ILcls/Fault;I)I", 3, {0x2b, 0xbf});
  tarvosaInterpreter_pushInt(ct, 77);  // the caller's own operand
  int32_t base = ct->stackTop;
  tarvosaInterpreter_pushInt(ct, 1);
  tarvosaInterpreter_pushRef(ct, fault);
  tarvosaInterpreter_pushInt(ct, 2);
  tarvosaInvoke_callMethod(ct, m);
  EXPECT_EQ(tarvosaException_getPending(ct), fault);
  EXPECT_EQ(ct->stackTop, base);
  EXPECT_EQ(ct->stackBase[base - 1], 77u);
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  EXPECT_EQ(ct->callMark, -1);
  EXPECT_EQ(ct->catchFrame, nullptr);
  for (int32_t i = base; i < ClassesVM::kStackSlots; i++) ASSERT_EQ(ct->refMap[i], 0u) << i;
  tarvosaException_setPending(ct, NULL);
  tarvosaInterpreter_truncateStack(ct, 0);
}

TEST_F(Interpreter, AHandlerOfAMethodCalledFromVMCodeGetsTheExceptionAsItsOnlyOperand) {
  // 0 iconst_1; 1 aload_0; 2 athrow; 3 (handler [0, 3) cls/Fault) aload_0; 4 if_acmpne 10;
  // 7 bipush 42; 9 ireturn; 10 bipush 13; 12 ireturn. The iconst_1 below must be gone.
  Bytes code = {0x04, 0x2a, 0xbf, 0x2a, 0xa6, 0x00, 0x06, 0x10, 42, 0xac, 0x10, 13, 0xac};
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    ClassWriter w("gen/Catch" + std::to_string(tree));
    uint16_t fault = w.cls("cls/Fault");
    w.method(kPublicStatic, "run", "(Lcls/Fault;)I")
        .attributes.push_back(w.code(4, 1, code, {0, 3, 3, fault}));
    TarvosaObject withHandler = v.defineAndLink(w.bytes());
    ASSERT_NE(withHandler, nullptr);
    TarvosaObject m = method(withHandler, "run", "(Lcls/Fault;)I");
    if (tree) makeTree(m);
    TarvosaObject exception = instance(v.linked("cls/SubFault"));
    int32_t base = ct->stackTop;
    tarvosaInterpreter_pushRef(ct, exception);
    tarvosaInvoke_callMethod(ct, m);
    EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
    ASSERT_EQ(ct->stackTop, base + 1);
    EXPECT_EQ(ct->stackBase[base], 42u);
    EXPECT_EQ(ct->inJavaCall, 0) << "the caller's value comes back";
    EXPECT_EQ(ct->catchFrame, nullptr);
    tarvosaInterpreter_truncateStack(ct, base);
  }
}

TEST_F(Interpreter, AbstractMethodsThrowAbstractMethodErrorNamingTheReceiverClass) {
  TarvosaObject cls = defineClass(
      "gen/Shape", {{0x0401, "area", "()I", 0, {}}, {0x0001, "<init>", "()V", 1, {0xb1}}});
  TarvosaObject area = method(cls, "area", "()I");
  TarvosaObject shape = instance(cls);
  callRef(area, {shape});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_ABSTRACT_METHOD_ERROR));
  std::string detail = detailOf(thrown);
  EXPECT_NE(detail.find(" called on instance of "), std::string::npos) << detail;
  EXPECT_NE(detail.find("area"), std::string::npos) << detail;
  EXPECT_NE(detail.find("gen.Shape"), std::string::npos) << detail;
}

TEST_F(Interpreter, AMethodWhoseLocalsDoNotFitThrowsStackOverflowErrorBeforeEntering) {
  TarvosaObject m = program("()I", 100, {0x04, 0xac});
  int32_t capacity = ct->stackCapacity;
  ct->stackCapacity = ct->stackTop + 100;
  EXPECT_EQ(callInt(m, {}), 1) << "exactly full is accepted";
  ct->stackCapacity = ct->stackTop + 99;
  callInt(m, {});
  ct->stackCapacity = capacity;
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_STACK_OVERFLOW_ERROR));
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
}

TEST_F(Interpreter, AnInterruptibleMethodThrowsAPendingAsynchronousInterruptAtTheCall) {
  TarvosaObject m = program("()I", 0, {0x04, 0xac});
  TarvosaObject interruptible = program("()I", 0, {0x05, 0xac});
  tarvosaGC_setField(interruptible, TARVOSA_MEMBER_FLAGS,
                     tarvosaClass_memberFlags(interruptible) | kInterruptible);
  TarvosaObject async = instance(v.linked("cls/Fault"));
  TarvosaObject plain = instance(v.linked("cls/Plain"));
  v.vm->slots[TARVOSA_SLOT_PREALLOCATED_INTERRUPTED] = tarvosaGC_toWord(plain);
  ct->asyncException = async;
  EXPECT_EQ(callInt(m, {}), 1) << "code that is not interruptible is not interrupted";
  callInt(interruptible, {});
  EXPECT_EQ(thrown, async);
  EXPECT_EQ(ct->asyncException, async) << "it stays until Java code clears it";
  ct->asyncException = plain;
  EXPECT_EQ(callInt(interruptible, {}), 2) << "a plain interrupt throws nothing";
  ct->asyncException = NULL;
}

// A loop that counts local 0 down and divides by it, so that it ends in ArithmeticException
// after five turns unless an interrupt stops it first at its backward branch.
TEST_F(Interpreter, ABackwardGotoOfInterruptibleCodeReactsToAnInterruptAndIfnullDoesNot) {
  // iconst_5; istore_0; 2: iinc 0 -1; 10 / local 0; pop
  Bytes body = {0x08, 0x3b, 0x84, 0x00, 0xff, 0x10, 10, 0x1a, 0x6c, 0x57};
  Bytes gotoLoop = body + Bytes{0xa7, 0xff, 0xf8};        // goto 2
  Bytes nullLoop = body + Bytes{0x01, 0xc6, 0xff, 0xf7};  // aconst_null; ifnull 2
  TarvosaObject async = instance(v.linked("cls/SubFault"));
  struct Case {
    const char* name;
    Bytes code;
    bool interruptible;
    bool interrupted;
  } cases[] = {{"goto", gotoLoop, true, true},
               {"ifnull", nullLoop, true, false},
               {"goto of code that is not interruptible", gotoLoop, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TarvosaObject m = program("(Ljava/lang/Object;)V", 1, c.code);
    if (c.interruptible)
      tarvosaGC_setField(m, TARVOSA_MEMBER_FLAGS, tarvosaClass_memberFlags(m) | kInterruptible);
    ct->asyncException = async;
    Stopped at = runToStop(m, {NULL}, true);
    ct->asyncException = NULL;
    ASSERT_NE(at.thrown, nullptr);
    if (c.interrupted) EXPECT_EQ(at.thrown, async);
    else EXPECT_EQ(tarvosaObject_class(at.thrown), faultClass(TARVOSA_SLOT_ARITHMETIC_EXCEPTION));
  }
}

TEST_F(Interpreter, ImageCodeRunsInPlaceThroughCodeBase) {
  TarvosaObject image = v.loaded("cls/Constants");
  TarvosaObject lines = method(image, "lines", "(I)I");
  ASSERT_NE(tarvosaClass_methodBytecode(ct, lines), nullptr);
  int32_t base = ct->stackTop;
  tarvosaInterpreter_pushRef(ct, instance(image));
  tarvosaInterpreter_pushInt(ct, 5);
  tarvosaInvoke_callMethod(ct, lines);
  ASSERT_EQ(tarvosaException_getPending(ct), nullptr);
  ASSERT_EQ(ct->stackTop, base + 1);
  EXPECT_EQ(ct->stackBase[base], 18u) << "a = 6, b = 12";
  tarvosaInterpreter_truncateStack(ct, base);
}

TEST_F(Interpreter, ATryBlockOfImageCodeGetsItsCatchFrame) {
  TarvosaObject image = v.loaded("cls/Constants");
  TarvosaObject guarded = method(image, "guarded", "([I)I");
  ASSERT_NE(tarvosaClass_methodBytecode(ct, guarded), nullptr);
  // The image's catch type, which the test image lacks, defined here as a Fault.
  TarvosaObject arithmetic =
      v.defineAndLink(ClassWriter("java/lang/ArithmeticException", "cls/Fault").bytes());
  ASSERT_NE(arithmetic, nullptr);
  v.vm->slots[TARVOSA_SLOT_ARITHMETIC_EXCEPTION] = tarvosaGC_toWord(arithmetic);
  TarvosaObject intArray = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 6);
  for (int32_t divisor : {3, 0}) {
    TarvosaObject values = v.keep(tarvosaInterpreter_newArray(ct, 2, intArray));
    ASSERT_NE(values, nullptr);
    tarvosaArray_setInt(values, 0, 6);
    tarvosaArray_setInt(values, 1, divisor);
    int32_t base = ct->stackTop;
    tarvosaInterpreter_pushRef(ct, instance(image));
    tarvosaInterpreter_pushRef(ct, values);
    tarvosaInvoke_callMethod(ct, guarded);
    ASSERT_EQ(tarvosaException_getPending(ct), nullptr);
    ASSERT_EQ(ct->stackTop, base + 1);
    EXPECT_EQ(static_cast<int32_t>(ct->stackBase[base]), divisor == 0 ? -1 : 2);
    tarvosaInterpreter_truncateStack(ct, base);
  }
}

// ---- Java-call adapters --------------------------------------------------------------------

namespace jc = tarvosa_java_call;

// Three adapters of the builder's list with their signature codes: (L)L, (II)I and (L)V.
const int32_t kAdapterCodes[] = {0x2a, 0xfb, 0x29, -1};
void* const kAdapters[] = {reinterpret_cast<void*>(&jc::tarvosaInvoke_javaCall_L_L),
                           reinterpret_cast<void*>(&jc::tarvosaInvoke_javaCall_II_I),
                           reinterpret_cast<void*>(&jc::tarvosaInvoke_javaCall_L_V)};

class JavaCalls : public Interpreter {
 public:
  void SetUp() override {
    v.vm->config.compiledMethodIds = kAdapterCodes;
    v.vm->config.compiledCode = kAdapters;
    v.vm->config.compiledCodeCount = 3;
    Interpreter::SetUp();
    cls = defineClass(
        "gen/Shapes",
        {{kPublicStatic, "first", "(Ljava/lang/Object;)Ljava/lang/Object;", 1, {0x2a, 0xb0}},
         {0x0001, "self", "()Ljava/lang/Object;", 1, {0x2a, 0xb0}},
         {kPublicStatic, "minus", "(II)I", 2, {0x1a, 0x1b, 0x64, 0xac}},
         {kPublicStatic, "wide", "(J)V", 2, {0xb1}},
         {kPublicStatic, "fail", "(Lcls/Fault;)V", 1, {0x2a, 0xbf}}});
  }
  TarvosaWord codeEntry(const char* name, const char* descriptor) {
    return tarvosaClass_wordAt(method(cls, name, descriptor), TARVOSA_METHOD_CODE_ENTRY);
  }
  // The method's code entry, called as native code does: the method in calleeMethod.
  template <typename F>
  F callable(const char* name, const char* descriptor) {
    ct->calleeMethod = method(cls, name, descriptor);
    return tarvosaWord_toFunction<F>(codeEntry(name, descriptor));
  }

  TarvosaObject cls = NULL;
};

// A static method with one reference argument and an instance method without arguments share
// a code and an adapter; long, float and double never have one.
TEST_F(JavaCalls, MethodsGetTheAdapterOfTheirShapeAsCodeEntry) {
  EXPECT_EQ(codeEntry("first", "(Ljava/lang/Object;)Ljava/lang/Object;"),
            tarvosaWord_fromFunction(&jc::tarvosaInvoke_javaCall_L_L));
  EXPECT_EQ(codeEntry("self", "()Ljava/lang/Object;"),
            tarvosaWord_fromFunction(&jc::tarvosaInvoke_javaCall_L_L));
  EXPECT_EQ(codeEntry("minus", "(II)I"),
            tarvosaWord_fromFunction(&jc::tarvosaInvoke_javaCall_II_I));
  EXPECT_EQ(codeEntry("wide", "(J)V"), 0u);
  // Eleven arguments with the receiver still have a code, twelve none.
  std::string eleven = "(" + std::string(10, 'I') + ")V",
              twelve = "(" + std::string(11, 'I') + ")V";
  EXPECT_GT(tarvosaClassReader_signatureCode(ct, 0, v.utf8(eleven)), 0);
  EXPECT_EQ(tarvosaClassReader_signatureCode(ct, 0, v.utf8(twelve)), -1);
  EXPECT_EQ(
      tarvosaClassReader_signatureCode(ct, 1, v.utf8("(Ljava/lang/Object;)Ljava/lang/Object;")),
      0x2a);
}

// The arguments are pushed in order, the result taken off the stack: nothing is left behind,
// a null reference result included.
TEST_F(JavaCalls, AnAdapterRunsTheMethodAndAnswersItsResultAsANativeValue) {
  int32_t base = ct->stackTop;
  auto minus = callable<int32_t (*)(TarvosaThreadContext*, int32_t, int32_t)>("minus", "(II)I");
  EXPECT_EQ(minus(ct, 7, 3), 4);
  EXPECT_EQ(ct->stackTop, base);
  TarvosaObject object = instance(v.linked("cls/Fault"));
  for (TarvosaObject argument : {object, static_cast<TarvosaObject>(NULL)}) {
    auto first = callable<TarvosaObject (*)(TarvosaThreadContext*, TarvosaObject)>(
        "first", "(Ljava/lang/Object;)Ljava/lang/Object;");
    EXPECT_EQ(first(ct, argument), argument);
    EXPECT_EQ(ct->stackTop, base);
    for (int32_t i = base; i < ClassesVM::kStackSlots; i++) ASSERT_EQ(ct->refMap[i], 0u) << i;
  }
}

TEST_F(JavaCalls, AnUncaughtExceptionLeavesThroughTheAdapterToTheCallersCatchPoint) {
  TarvosaObject fault = instance(v.linked("cls/Fault"));
  auto fail = callable<void (*)(TarvosaThreadContext*, TarvosaObject)>("fail", "(Lcls/Fault;)V");
  int32_t base = ct->stackTop;
  volatile bool returned = false;
  EXPECT_EQ(thrownBy(ct,
                     [&] {
                       fail(ct, fault);
                       returned = true;
                     }),
            fault);
  tarvosaInterpreter_truncateStack(ct, base);
  tarvosaInterpreter_setPc(ct, -1);
  EXPECT_FALSE(returned);
  EXPECT_EQ(ct->stackTop, base);
}

// ---- Natives ------------------------------------------------------------------------------

// The natives' view of the test: what the adapters saw and what they are to do.
struct NativeScript {
  TarvosaObject lock;
  bool ownedDuringCall;
  bool exitInside;
  TarvosaObject toThrow;
};
NativeScript script;

// static int twice(int): pops its argument and pushes the result.
void twiceAdapter(TarvosaThreadContext* ct, TarvosaObject method) {
  (void)method;
  int32_t a = tarvosaInterpreter_popInt(ct);
  if (script.lock != NULL) script.ownedDuringCall = tarvosaMonitor_isOwner(ct, script.lock);
  if (script.exitInside) tarvosaMonitor_exit(ct, script.lock);
  if (script.toThrow != NULL) tarvosaException_throw(ct, script.toThrow);
  tarvosaInterpreter_pushInt(ct, 2 * a);
}

class Natives : public Interpreter {
 public:
  TarvosaObject native(uint16_t flags, bool withAdapter) {
    std::string name = "gen/N" + std::to_string(programs++);
    TarvosaObject cls = defineClass(
        name, {{static_cast<uint16_t>(kPublicStatic | kNative | flags), "twice", "(I)I", 0, {}}});
    TarvosaObject m = method(cls, "twice", "(I)I");
    TarvosaWord adapter = withAdapter ? tarvosaWord_fromFunction(twiceAdapter) : 0;
    tarvosaGC_setField(m, TARVOSA_METHOD_INVOKE_ADAPTER, adapter);
    script = NativeScript{(flags & kSynchronized) ? cls : NULL, false, false, NULL};
    return m;
  }
};

TEST_F(Natives, ANativeCalledFromVMCodeRunsItsAdapter) {
  EXPECT_EQ(callInt(native(0, true), {21}), 42);
  EXPECT_EQ(ct->nativeMethod, nullptr);
}

TEST_F(Natives, ANativeWithoutAdapterThrowsUnsatisfiedLinkErrorNamingIt) {
  callInt(native(0, false), {21});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_UNSATISFIED_LINK_ERROR));
  EXPECT_NE(detailOf(thrown).find("twice"), std::string::npos) << detailOf(thrown);
}

TEST_F(Natives, ASynchronizedNativeHoldsItsMonitorAndReleasesItOnReturnAndThrow) {
  TarvosaObject m = native(kSynchronized, true);
  TarvosaObject lock = script.lock;
  EXPECT_EQ(callInt(m, {4}), 8);
  EXPECT_TRUE(script.ownedDuringCall);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, lock));

  script.ownedDuringCall = false;
  script.toThrow = instance(v.linked("cls/Fault"));
  callInt(m, {4});
  EXPECT_EQ(thrown, script.toThrow);
  EXPECT_TRUE(script.ownedDuringCall);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, lock)) << "released before the exception went on";
  EXPECT_EQ(ct->catchFrame, nullptr);
}

TEST_F(Natives, ASynchronizedNativeThatReleasedItsMonitorThrowsIllegalMonitorState) {
  TarvosaObject m = native(kSynchronized, true);
  script.exitInside = true;
  callInt(m, {4});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION));
  EXPECT_EQ(tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE), nullptr);
}

}  // namespace

// ---- Calls from bytecode ------------------------------------------------------------------

namespace {

class Calls : public Natives {};

// gen/Deep: down(n) = n == 0 ? 0 : down(n - 1) + 1, without handlers; guarded(n) returns
// down(n), or -1 when a StackOverflowError reaches its handler.
void writeDeepClass(ClassWriter& w) {
  uint16_t down = w.memberRef(10, "gen/Deep", "down", "(I)I");
  uint16_t overflow = w.cls("gen/Overflow");
  Bytes body = Bytes{0x1a, 0x99, 0x00, 0x0c, 0x1a, 0x04, 0x64} + invokestatic(down) +
               Bytes{0x04, 0x60, 0xac, 0x03, 0xac};
  w.method(kPublicStatic, "down", "(I)I").attributes.push_back(w.code(4, 1, body));
  Bytes guarded = Bytes{0x1a} + invokestatic(down) + Bytes{0xac, 0x02, 0xac};
  w.method(kPublicStatic, "guarded", "(I)I")
      .attributes.push_back(w.code(4, 1, guarded, {0, 5, 5, overflow}));
}

TEST_F(Calls, DeepRecursionEndsInStackOverflowErrorAndTheThreadRecovers) {
  ClassWriter w("gen/Deep");
  writeDeepClass(w);
  TarvosaObject cls = v.defineAndLink(w.bytes());
  TarvosaObject down = method(cls, "down", "(I)I"), guarded = method(cls, "guarded", "(I)I");
  EXPECT_EQ(callInt(down, {300}), 300) << "hundreds of frames on one native activation";
  callInt(down, {1000000});
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_STACK_OVERFLOW_ERROR));
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  EXPECT_EQ(callInt(down, {300}), 300) << "the thread goes on after the overflow";
  EXPECT_EQ(callInt(guarded, {1000000}), -1) << "a handler below the overflow takes it";
  EXPECT_EQ(callInt(guarded, {10}), 10);
  EXPECT_EQ(ct->catchFrame, nullptr);
}

// A callee given other code in place, as class redefinition does, runs it from a call site the
// loop has entered it from before, once the loop's resolutions are dropped.
TEST_F(Calls, ACalleeGivenOtherCodeRunsItAtAWarmCallSiteOnceResolutionsAreDropped) {
  ClassWriter w("gen/Swap");
  uint16_t value = w.memberRef(10, "gen/Swap", "value", "()I");
  // value: iconst_1; ireturn. caller: invokestatic value; ireturn.
  w.method(kPublicStatic, "value", "()I").attributes.push_back(w.code(1, 0, {0x04, 0xac}));
  w.method(kPublicStatic, "caller", "()I")
      .attributes.push_back(w.code(1, 0, invokestatic(value) + Bytes{0xac}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  TarvosaObject caller = method(cls, "caller", "()I"), callee = method(cls, "value", "()I");
  for (int i = 0; i < 3; i++) EXPECT_EQ(callInt(caller, {}), 1);
  // value: iconst_2; ireturn, in a new array
  TarvosaObject code = tarvosaAlloc_allocByteArray(ct, 2);
  ASSERT_NE(code, nullptr);
  tarvosaArray_setByte(code, 0, 0x05);
  tarvosaArray_setByte(code, 1, 0xac);
  tarvosaGC_setRefField(ct, callee, TARVOSA_METHOD_BYTECODE, code);
  tarvosaInterpreter_dropResolutions(ct->vm);
  EXPECT_EQ(callInt(caller, {}), 2);
  EXPECT_EQ(callInt(caller, {}), 2);
}

TEST_F(Calls, AMethodWithHandlersCalledFromBytecodeRunsUnderANewCatchFrame) {
  ClassWriter w("gen/Try");
  uint16_t thrower = w.memberRef(10, "gen/Try", "thrower", "(Lcls/Fault;)I");
  uint16_t fault = w.cls("cls/Fault");
  // thrower: iconst_5; aload_0; athrow | handler [0, 3): pop; bipush 42; ireturn
  w.method(kPublicStatic, "thrower", "(Lcls/Fault;)I")
      .attributes.push_back(
          w.code(4, 1, {0x08, 0x2a, 0xbf, 0x57, 0x10, 42, 0xac}, {0, 3, 3, fault}));
  // caller: aload_0; invokestatic thrower; iconst_1; iadd; ireturn (no handlers)
  w.method(kPublicStatic, "caller", "(Lcls/Fault;)I")
      .attributes.push_back(
          w.code(4, 1, Bytes{0x2a} + invokestatic(thrower) + Bytes{0x04, 0x60, 0xac}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject caller = method(cls, "caller", "(Lcls/Fault;)I");
    if (tree) makeTree(method(cls, "thrower", "(Lcls/Fault;)I"));
    int32_t base = ct->stackTop;
    tarvosaInterpreter_pushRef(ct, instance(v.linked("cls/Fault")));
    tarvosaInvoke_callMethod(ct, caller);
    EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
    ASSERT_EQ(ct->stackTop, base + 1);
    EXPECT_EQ(ct->stackBase[base], 43u);
    EXPECT_EQ(ct->catchFrame, nullptr);
    EXPECT_EQ(ct->inJavaCall, 0);
    tarvosaInterpreter_truncateStack(ct, base);
  }
}

TEST_F(Calls, ASynchronizedMethodThatGaveUpItsMonitorThrowsAtItsReturn) {
  ClassWriter w("gen/Locked");
  uint16_t self = w.cls("gen/Locked");
  // held: ldc gen/Locked; monitorexit; return (the method's own monitor is given up)
  w.method(kPublicStatic | kSynchronized, "held", "()V")
      .attributes.push_back(w.code(2, 0, {0x12, static_cast<uint8_t>(self), 0xc3, 0xb1}));
  // kept: return
  w.method(kPublicStatic | kSynchronized, "kept", "()V").attributes.push_back(w.code(1, 0, {0xb1}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  call(method(cls, "kept", "()V"), {}, 0);
  EXPECT_EQ(thrown, nullptr);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, cls));
  call(method(cls, "held", "()V"), {}, 0);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), faultClass(TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION));
  // Not replaced by unwinding, which finds no monitor left to give back.
  EXPECT_EQ(detailOf(thrown).rfind("tried to exit monitor we do not own (", 0), 0u)
      << detailOf(thrown);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, cls));
}

// A handler of the synchronized method's own return, whose monitor exit failed, returns again:
// the frame holds no monitor, so that return throws again (no message: the object is gone)
// instead of handing the monitor code nothing. Entered from VM code, from bytecode, and from
// bytecode under a catch frame (the loop takes the monitor in the lock word); the driver's and the
// loop's returns run with the tool copy off and on.
TEST_F(Calls, AHandlerOfAFailedSynchronizedReturnThatReturnsAgainThrowsAgain) {
  ClassWriter w("gen/Unlocked");
  uint16_t self = w.cls("gen/Unlocked");
  uint16_t give = w.memberRef(10, "gen/Unlocked", "give", "()V");
  uint16_t monitorError = w.cls("gen/IllegalMonitor");
  uint16_t arithmetic = w.cls("gen/Arithmetic");
  // give: ldc gen/Unlocked; monitorexit; return | handler [3, 4): pop; return
  w.method(kPublicStatic | kSynchronized, "give", "()V")
      .attributes.push_back(w.code(2, 0, {0x12, static_cast<uint8_t>(self), 0xc3, 0xb1, 0x57, 0xb1},
                                   {3, 4, 4, monitorError}));
  // caller: invokestatic give; return. guarded: the same with a handler that does not match.
  Bytes callGive = invokestatic(give) + Bytes{0xb1, 0x57, 0xb1};
  w.method(kPublicStatic, "caller", "()V").attributes.push_back(w.code(1, 0, callGive));
  w.method(kPublicStatic, "guarded", "()V")
      .attributes.push_back(w.code(1, 0, callGive, {0, 3, 4, arithmetic}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  for (int32_t tool : {0, 1}) {
    v.vm->jvmtiEnabled = tool;
    ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = tool;
    for (const char* entry : {"give", "caller", "guarded"}) {
      SCOPED_TRACE(std::string(entry) + (tool ? ", tool copy" : ""));
      call(method(cls, entry, "()V"), {}, 0);
      ASSERT_NE(thrown, nullptr);
      EXPECT_EQ(tarvosaObject_class(thrown),
                faultClass(TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION));
      EXPECT_EQ(tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE), nullptr);
      EXPECT_FALSE(tarvosaMonitor_isOwner(ct, cls));
      EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
      EXPECT_EQ(ct->catchFrame, nullptr);
    }
  }
  v.vm->jvmtiEnabled = 0;
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 0;
}

TEST_F(Calls, ANativeCalledFromBytecodeRunsFromTheDriverAndTheCallerContinues) {
  TarvosaObject twice = native(0, true);
  ClassWriter w("gen/UsesNative");
  std::string owner = ClassesVM::text(ct, tarvosaClass_name(tarvosaClass_memberClass(twice)));
  uint16_t ref = w.memberRef(10, owner, "twice", "(I)I");
  // iload_0; invokestatic twice; iconst_1; iadd; ireturn
  w.method(kPublicStatic, "run", "(I)I")
      .attributes.push_back(
          w.code(4, 1, Bytes{0x1a} + invokestatic(ref) + Bytes{0x04, 0x60, 0xac}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject run = method(cls, "run", "(I)I");
    if (tree) makeTree(run);
    EXPECT_EQ(callInt(run, {20}), 41);
  }
}

// What the native "twice" does when the script says so: calls Java through one of the two
// routines.
struct CallScript {
  TarvosaObject callee;
  TarvosaObject fault;
  bool viaCallMethod;
  bool returnedFromCall;
  TarvosaObject pendingAfterCall;
  int32_t calls;
};
CallScript callScript;

void callingAdapter(TarvosaThreadContext* ct, TarvosaObject method) {
  (void)method;
  int32_t a = tarvosaInterpreter_popInt(ct);
  callScript.calls++;
  if (callScript.callee != NULL) {
    tarvosaInterpreter_pushRef(ct, callScript.fault);
    if (callScript.viaCallMethod) tarvosaInvoke_callMethod(ct, callScript.callee);
    else tarvosaInvoke_invokeMethod(ct, callScript.callee);
    callScript.returnedFromCall = true;
    callScript.pendingAfterCall = tarvosaException_getPending(ct);
  }
  tarvosaInterpreter_pushInt(ct, 2 * a);
}

TEST_F(Calls, AnExceptionFromJavaCalledByANativeReachesTheBytecodeHandlerEitherWay) {
  ClassWriter w("gen/Around");
  TarvosaObject twice = native(0, true);
  tarvosaGC_setField(twice, TARVOSA_METHOD_INVOKE_ADAPTER,
                     tarvosaWord_fromFunction(callingAdapter));
  std::string owner = ClassesVM::text(ct, tarvosaClass_name(tarvosaClass_memberClass(twice)));
  uint16_t ref = w.memberRef(10, owner, "twice", "(I)I");
  uint16_t fault = w.cls("cls/Fault");
  // thrower(Fault): aload_0; athrow
  w.method(kPublicStatic, "thrower", "(Lcls/Fault;)V")
      .attributes.push_back(w.code(2, 1, {0x2a, 0xbf}));
  // run: iload_0; invokestatic twice; ireturn | handler [0, 4): pop; bipush 77; ireturn
  w.method(kPublicStatic, "run", "(I)I")
      .attributes.push_back(
          w.code(4, 1, Bytes{0x1a} + invokestatic(ref) + Bytes{0xac, 0x57, 0x10, 77, 0xac},
                 {0, 4, 5, fault}));
  TarvosaObject cls = v.defineAndLink(w.bytes());
  for (bool viaCallMethod : {false, true}) {
    SCOPED_TRACE(viaCallMethod ? "tarvosaInvoke_callMethod" : "tarvosaInvoke_invokeMethod");
    TarvosaObject exception = instance(v.linked("cls/Fault"));
    callScript = CallScript{
        method(cls, "thrower", "(Lcls/Fault;)V"), exception, viaCallMethod, false, NULL, 0};
    // A native that leaves the exception pending hands it on when it returns.
    EXPECT_EQ(callInt(method(cls, "run", "(I)I"), {3}), 77);
    EXPECT_EQ(callScript.returnedFromCall, viaCallMethod)
        << "without a catch frame the exception goes on past the native";
    if (viaCallMethod) {
      EXPECT_EQ(callScript.pendingAfterCall, exception);
    }
    tarvosaException_setPending(ct, NULL);
    EXPECT_EQ(ct->catchFrame, nullptr);
  }
}

}  // namespace
