// Frames on the Java stack: header layouts and link words, results moving to the caller, the
// registers of the current frame, walking, the reference map as the collector's roots, and
// the stack-overflow error.
#include <string>

#include "engine/engine_fixture.h"
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/vm.h"

namespace {

TarvosaWord word(const void* p) { return tarvosaGC_toWord(p); }

class Frames : public EngineTest {};

struct HeaderCase {
  const char* name;
  uint32_t flags;
  int32_t headerSlots;
};
const HeaderCase kHeaderCases[] = {
    {"plain", 0, 4},
    {"synchronized", ACC_SYNCHRONIZED, 5},
    {"interruptible", ACC_TARVOSA_INTERRUPTIBLE, 6},
    {"interruptible synchronized", ACC_TARVOSA_INTERRUPTIBLE | ACC_SYNCHRONIZED, 6},
};

// A caller entered from VM code calls a method with a receiver, an int and one more local;
// the callee returns an int. Every header size, entered from bytecode and from VM code.
TEST_F(Frames, PushAndPopRoundTripForEveryHeaderSize) {
  TarvosaObject caller = newMethod(0, 2);
  TarvosaObject receiver = newNode();
  keep(receiver);
  for (const HeaderCase& c : kHeaderCases) {
    TarvosaObject callee = newMethod(c.flags, 3);
    for (bool fromInterpreter : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromInterpreter ? " from bytecode" : " from VM code"));
      enter(caller, 0);
      int32_t callerFrame = ct->frameIndex;
      uint8_t* callerCode = ct->codeBase;
      ct->callMark = 17;  // just after the invoke instruction
      int32_t base = ct->stackTop;
      tarvosaInterpreter_pushRef(ct, receiver);
      tarvosaInterpreter_pushInt(ct, 42);
      enter(callee, 2, receiver, fromInterpreter);

      int32_t h = ct->frameIndex;
      EXPECT_EQ(h, base + 3);
      EXPECT_EQ(ct->stackTop, h + c.headerSlots);
      EXPECT_EQ(ct->localsBase, base);
      EXPECT_EQ(ct->callMark, 0);
      uint32_t link = tarvosaFrame_link(ct, h);
      EXPECT_EQ(tarvosaFrame_previous(ct, h), callerFrame);
      EXPECT_EQ(link & ~TARVOSA_FRAME_INDEX_MASK,
                TARVOSA_FRAME_INTERPRETED | (fromInterpreter ? 0 : TARVOSA_FRAME_NATIVE_CALLER) |
                    ((c.flags & ACC_SYNCHRONIZED) ? TARVOSA_FRAME_SYNCHRONIZED : 0));
      EXPECT_EQ(ct->stackBase[callerFrame + TARVOSA_FRAME_SAVED_PC], 17u);
      EXPECT_EQ(ct->stackBase[h + TARVOSA_FRAME_SAVED_PC], 0u);
      EXPECT_EQ(ct->refMap[h + TARVOSA_FRAME_LINK], 0u);
      EXPECT_EQ(ct->refMap[h + TARVOSA_FRAME_SAVED_PC], 0u);
      EXPECT_EQ(ct->refMap[h + TARVOSA_FRAME_METHOD], word(callee));
      EXPECT_EQ(ct->stackBase[h + TARVOSA_FRAME_CODE], word(ct->codeBase));
      EXPECT_EQ(ct->refMap[h + TARVOSA_FRAME_CODE], word(codeOf(callee)));
      if (c.headerSlots > 4) {
        TarvosaWord monitor = (c.flags & ACC_SYNCHRONIZED) ? word(receiver) : 0;
        EXPECT_EQ(ct->refMap[h + TARVOSA_FRAME_MONITOR], monitor);
      }
      if (c.headerSlots == 6) {
        // A synchronized method's body defers interrupts from its first instruction.
        TarvosaWord deferral = (c.flags & ACC_SYNCHRONIZED) ? 1 : 0;
        EXPECT_EQ(ct->stackBase[h + TARVOSA_FRAME_DEFERRAL], deferral);
      }
      EXPECT_EQ(ct->methodFlagBit9, (c.flags & ACC_TARVOSA_INTERRUPTIBLE) ? 1 : 0);

      tarvosaInterpreter_pushInt(ct, 99);
      tarvosaInterpreter_popFrame(ct, TYPE_ID_INT);
      EXPECT_EQ(ct->frameIndex, callerFrame);
      EXPECT_EQ(ct->stackTop, base + 1);
      EXPECT_EQ(ct->stackBase[base], 99u);
      EXPECT_EQ(ct->refMap[base], 0u) << "the receiver's entry goes with it";
      expectMapClearAboveTop();
      if (fromInterpreter) {
        EXPECT_EQ(ct->callMark, 17);
        EXPECT_EQ(ct->codeBase, callerCode);
        EXPECT_EQ(frameCode(), codeOf(caller));
        EXPECT_EQ(ct->localsBase, callerFrame - 2);
        EXPECT_EQ(ct->cpool, tarvosaClass_objectAt(caller, TARVOSA_MEMBER_CPOOL));
      } else {
        EXPECT_EQ(ct->callMark, -1) << "control goes back to the VM code that called";
        tarvosaInterpreter_reloadFrame(ct);
        EXPECT_EQ(ct->localsBase, callerFrame - 2);
      }

      tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
      EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
      EXPECT_EQ(ct->callMark, -1);
      EXPECT_EQ(ct->stackTop, 0);
      expectMapClearAboveTop();
    }
  }
}

// A frame pushed from bytecode while the pc register is -1 (a native call in progress, which
// stored its caller's pc itself) leaves the caller's saved pc as it is.
TEST_F(Frames, APushFromBytecodeWithoutAPcKeepsTheCallersSavedPc) {
  TarvosaObject caller = newMethod(0, 2);
  TarvosaObject callee = newMethod(0, 1);
  enter(caller, 0);
  int32_t callerFrame = ct->frameIndex;
  ct->stackBase[callerFrame + TARVOSA_FRAME_SAVED_PC] = 23;
  ct->callMark = -1;
  enter(callee, 0, NULL, true);
  EXPECT_EQ(ct->stackBase[callerFrame + TARVOSA_FRAME_SAVED_PC], 23u);
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->callMark, 23) << "the caller resumes after its call";
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
}

struct ResultCase {
  const char* name;
  int32_t typeId;
  int32_t slots;
};
const ResultCase kResultCases[] = {
    {"void", TYPE_ID_VOID, 0},   {"reference", TYPE_ID_REFERENCE, 1}, {"int", TYPE_ID_INT, 1},
    {"float", TYPE_ID_FLOAT, 1}, {"long", TYPE_ID_LONG, 2},           {"double", TYPE_ID_DOUBLE, 2},
};

// A static method without arguments or locals: its header sits at the caller's stack top and
// its result lands there, on top of the caller's operands.
TEST_F(Frames, ResultsMoveToTheCallersStackTop) {
  TarvosaObject caller = newMethod(0, 1);
  TarvosaObject callee = newMethod(ACC_STATIC, 0);
  TarvosaObject result = newNode();
  keep(result);
  const int64_t wide = 0x1122334455667788;
  for (const ResultCase& c : kResultCases) {
    SCOPED_TRACE(c.name);
    enter(caller, 0);
    tarvosaInterpreter_pushInt(ct, 7);
    int32_t before = ct->stackTop;
    enter(callee, 0, NULL, true);
    EXPECT_EQ(ct->frameIndex, before);
    // A reference left in the callee's operands must not survive in the map.
    tarvosaInterpreter_pushRef(ct, result);
    if (c.slots == 1 && c.typeId != TYPE_ID_REFERENCE) tarvosaInterpreter_pushInt(ct, -5);
    if (c.slots == 2) tarvosaInterpreter_pushLong(ct, wide);
    tarvosaInterpreter_popFrame(ct, c.typeId);

    ASSERT_EQ(ct->stackTop, before + c.slots);
    EXPECT_EQ(ct->stackBase[before - 1], 7u);
    if (c.typeId == TYPE_ID_REFERENCE) {
      EXPECT_EQ(ct->refMap[before], word(result));
      EXPECT_EQ(tarvosaInterpreter_popRef(ct), result);
    } else if (c.slots == 1) {
      EXPECT_EQ(ct->refMap[before], 0u);
      EXPECT_EQ(tarvosaInterpreter_popInt(ct), -5);
    } else if (c.slots == 2) {
      EXPECT_EQ(ct->refMap[before] | ct->refMap[before + 1], 0u);
      EXPECT_EQ(tarvosaInterpreter_popLong(ct), wide);
    }
    expectMapClearAboveTop();
    tarvosaInterpreter_popInt(ct);
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    EXPECT_EQ(ct->stackTop, 0);
  }
}

TEST_F(Frames, UnknownResultTypeStopsTheVM) {
  enter(newMethod(0, 0), 0);
  tarvosaInterpreter_pushInt(ct, 1);
  EXPECT_DEATH(tarvosaInterpreter_popFrame(ct, TYPE_ID_BOOLEAN), "INTERNAL CASE ERROR: ");
}

// Contiguous code is read in place; block-tree code only through the cache. Slot 3 keeps the
// code and its map entry the array, in both layouts.
TEST_F(Frames, RegistersFollowTheLayoutOfTheCode) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "block tree" : "contiguous");
    TarvosaObject method = newMethod(0, 0, 200, tree);
    TarvosaObject code = codeOf(method);
    ASSERT_EQ(tarvosaArray_depth(code) != 0, tree);
    ct->pcCache = 5;
    enter(method, 0);
    EXPECT_EQ(frameCode(), code);
    uint8_t* expected =
        tree ? NULL : reinterpret_cast<uint8_t*>(tarvosaArray_elementsAddress(code));
    EXPECT_EQ(ct->codeBase, expected);
    if (tree) {
      EXPECT_EQ(ct->pcCache, 0u);
    }
    EXPECT_EQ(ct->stackBase[ct->frameIndex + TARVOSA_FRAME_CODE], word(expected));
    EXPECT_EQ(ct->refMap[ct->frameIndex + TARVOSA_FRAME_CODE], word(code));
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  }
}

// Interpreted from VM code, interpreted from bytecode, a native frame, interpreted from VM code
// again: the chain walks back to TARVOSA_NO_FRAME and unwinds the same way.
TEST_F(Frames, WalkingFollowsInterpretedAndNativeFrames) {
  TarvosaObject first = newMethod(0, 1), second = newMethod(0, 2);
  TarvosaObject native = newMethod(ACC_NATIVE, 0), callback = newMethod(0, 0);
  enter(first, 0);
  ct->callMark = 3;
  enter(second, 0, NULL, true);
  int32_t secondFrame = ct->frameIndex;
  ct->stackBase[secondFrame + TARVOSA_FRAME_SAVED_PC] = 9;  // the pc after the native's invoke
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, native);
  int32_t nativeFrame = ct->frameIndex;
  EXPECT_EQ(ct->refMap[nativeFrame + TARVOSA_FRAME_METHOD], word(native));
  enter(callback, 0);

  auto frames = walk();
  ASSERT_EQ(frames.size(), 4u);
  TarvosaObject methods[] = {callback, native, second, first};
  bool interpreted[] = {true, false, true, true};
  for (size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(frames[i].second, methods[i]) << i;
    EXPECT_EQ(tarvosaFrame_isInterpreted(ct, frames[i].first), interpreted[i]) << i;
  }
  EXPECT_EQ(frames[1].first, nativeFrame);
  EXPECT_EQ(static_cast<int32_t>(ct->stackBase[nativeFrame + TARVOSA_FRAME_SAVED_PC]),
            TARVOSA_NATIVE_FRAME_NO_CATCH);

  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->callMark, -1);
  tarvosaInterpreter_popNativeFrame(ct);
  EXPECT_EQ(ct->frameIndex, secondFrame);
  EXPECT_EQ(ct->refMap[nativeFrame + TARVOSA_FRAME_METHOD], 0u);
  tarvosaInterpreter_resumeFrame(ct);
  EXPECT_EQ(ct->callMark, 9);
  EXPECT_EQ(frameCode(), codeOf(second));
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->callMark, 3);
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->stackTop, 0);
  expectMapClearAboveTop();
}

// Everything below lives only on the stack: the collector keeps exactly the objects in the
// map (methods, the monitor, a code array held by slot 3 alone, a local, an operand) and not
// an object whose address sits in a primitive slot. Popping the frames lets them all go.
TEST_F(Frames, TheReferenceMapIsExactlyTheStacksRoots) {
  enter(newMethod(0, 1, 8, false, false), 0);
  TarvosaObject outer = tarvosaFrame_method(ct, ct->frameIndex);
  tarvosaInterpreter_pushRef(ct, newNode());
  TarvosaObject receiver = tarvosaGC_toBlock(ct->refMap[ct->stackTop - 1]);
  ct->callMark = 4;
  enter(newMethod(ACC_SYNCHRONIZED, 2, 8, false, false), 1, receiver, true);
  TarvosaObject inner = tarvosaFrame_method(ct, ct->frameIndex);
  TarvosaObject code = codeOf(inner);
  tarvosaGC_setField(inner, TARVOSA_METHOD_BYTECODE, 0);
  tarvosaInterpreter_setRefSlot(ct, ct->localsBase + 1, newNode());
  TarvosaObject local = tarvosaGC_toBlock(ct->refMap[ct->localsBase + 1]);
  tarvosaInterpreter_pushRef(ct, newNode());
  TarvosaObject operand = tarvosaGC_toBlock(ct->refMap[ct->stackTop - 1]);
  TarvosaObject disguised = newNode();
  tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(word(disguised)));

  collect();
  expectSound();
  for (TarvosaObject o : {outer, receiver, inner, code, local, operand}) EXPECT_TRUE(live(o));
  EXPECT_FALSE(live(disguised)) << "a primitive slot is no root";

  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->callMark, 4);
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  expectMapClearAboveTop();
  collect();
  expectSound();
  for (TarvosaObject o : {outer, receiver, inner, code, local, operand}) EXPECT_FALSE(live(o));
}

// ---- Stack overflow -----------------------------------------------------------------------

class StackOverflow : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TarvosaVMData* vm = t.vm;
    // Strings are char arrays with the String class; a StackOverflowError has its detail
    // message at word 4.
    vm->slots[TARVOSA_SLOT_STRING] = word(newClass(NULL));
    errorClass = newClass(NULL, 0, 8, (1u << 1) | (1u << TARVOSA_THROWABLE_DETAIL_MESSAGE));
    vm->slots[TARVOSA_SLOT_STACK_OVERFLOW_ERROR] = word(errorClass);
    ct->javaThread = newObject(objectClass, 1u << TARVOSA_THREAD_ALLOC_HANDLER, 18);
    keep(ct->javaThread);
    handler = newNode();
    tarvosaGC_setRefField(ct, ct->javaThread, TARVOSA_THREAD_ALLOC_HANDLER, handler);
    tarvosaThread_initNativeStack(ct);
  }

  static std::string text(TarvosaObject string) {
    std::string s;
    for (int32_t i = 0; string != NULL && i < tarvosaString_length(string); i++)
      s.push_back(static_cast<char>(tarvosaString_charAt(string, i)));
    return s;
  }

  TarvosaObject errorClass = NULL;
  TarvosaObject handler = NULL;
};

// The entry check counts the locals only: exactly full is accepted, one more slot refused.
// The refused frame's error reports the slots it would have used, and leaves the stack, the
// frames and the thread's allocation handler as they were.
TEST_F(StackOverflow, TheErrorReportsTheRefusedFrameAndLeavesTheStackIntact) {
  enter(newMethod(0, 2), 0);
  tarvosaInterpreter_pushRef(ct, handler);
  int32_t top = ct->stackTop, frame = ct->frameIndex;
  int32_t room = kStackSlots - top;
  EXPECT_TRUE(tarvosaInterpreter_hasStackRoom(ct, room));
  EXPECT_FALSE(tarvosaInterpreter_hasStackRoom(ct, room + 1));

  TarvosaObject error = tarvosaInterpreter_newStackOverflowError(ct, room + 1, 0);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(tarvosaObject_class(error), errorClass);
  std::string message =
      text(tarvosaGC_toBlock(tarvosaGC_getField(error, TARVOSA_THROWABLE_DETAIL_MESSAGE)));
  std::string java = "Stack used: Java stack " + std::to_string((kStackSlots + 1) * 4) +
                     " out of " + std::to_string(kStackSlots * 4) + " bytes, native stack ";
  ASSERT_EQ(message.substr(0, java.size()), java);
  long used = 0, size = 0;
  ASSERT_EQ(sscanf(message.c_str() + java.size(), "%ld out of %ld bytes", &used, &size), 2)
      << message;
  EXPECT_EQ(size, ct->nativeStackSize);
  EXPECT_GT(used, 0);
  EXPECT_LT(used, size);

  EXPECT_EQ(ct->stackTop, top);
  EXPECT_EQ(ct->frameIndex, frame);
  EXPECT_EQ(ct->refMap[top - 1], word(handler));
  expectMapClearAboveTop();
  EXPECT_EQ(tarvosaClass_objectAt(ct->javaThread, TARVOSA_THREAD_ALLOC_HANDLER), handler);
}

}  // namespace
