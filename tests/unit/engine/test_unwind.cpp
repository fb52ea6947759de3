// Throwing and unwinding over frames of a class-file class whose methods have exception tables:
// a throw lands at an active catch frame of VM code with the exception pending, or at the
// innermost matching handler of an interpreted frame with its operand stack holding only the
// exception; synchronized frames give their monitors back; nothing below the last frame is fatal.
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kStatic = 0x0008;
constexpr uint16_t kSynchronized = 0x0020;
// Handler pcs of gen/Trap's methods.
constexpr int32_t kOuterHandler = 10, kMiddleHandler = 11, kMiddleCatchAll = 13, kInnerHandler = 12;
constexpr int32_t kUnresolvedHandler = 14, kGuardedHandler = 8;

// gen/Trap: static methods of 15 nops and a return (never run), with these exception tables:
//   outer:  [0, 8) -> 10 cls/Fault
//   middle: [0, 8) -> 11 cls/Plain, [8, 12) -> 13 any
//   inner:  [4, 8) -> 12 cls/SubFault
//   locked: synchronized, no handlers
//   unresolved: [0, 8) -> 9 gen/Missing, [0, 8) -> 14 cls/SubFault
//   guarded: [0, 12) -> 8 any (its handler inside its own range)
std::vector<uint8_t> trapClass() {
  ClassWriter w("gen/Trap");
  std::vector<uint8_t> code(15, 0x00);
  code.push_back(0xB1);
  uint16_t fault = w.cls("cls/Fault"), plain = w.cls("cls/Plain"), sub = w.cls("cls/SubFault");
  uint16_t missing = w.cls("gen/Missing");
  auto method = [&](const char* name, uint16_t flags, std::vector<uint16_t> handlers) {
    ClassWriter::Attribute body = w.code(2, 0, code, handlers);
    w.method(flags, name, "()V").attributes.push_back(body);
  };
  method("outer", kStatic, {0, 8, kOuterHandler, fault});
  method("middle", kStatic, {0, 8, kMiddleHandler, plain, 8, 12, kMiddleCatchAll, 0});
  method("inner", kStatic, {4, 8, kInnerHandler, sub});
  method("locked", kStatic | kSynchronized, {});
  method("unresolved", kStatic, {0, 8, 9, missing, 0, 8, kUnresolvedHandler, sub});
  method("guarded", kStatic, {0, 12, kGuardedHandler, 0});
  return w.bytes();
}

class Unwind : public ClassesTest {
 public:
  using ClassesTest::ct;

  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ASSERT_EQ(v.define(trapClass(), &trap), 0) << v.message();
    v.keep(trap);
    fault = v.linked("cls/Fault");
    subFault = v.linked("cls/SubFault");
    plain = v.linked("cls/Plain");
  }

  TarvosaObject method(const char* name) {
    TarvosaObject m = v.findMethod(trap, name, "()V");
    EXPECT_NE(m, nullptr) << name;
    return m;
  }
  TarvosaObject instance(TarvosaObject cls) { return v.keep(tarvosaClass_allocInstance(ct, cls)); }

  // Enters a method of gen/Trap as its caller's invoke does (from bytecode when the caller is
  // interpreted, its pc register then saved), and leaves an int and a reference on its operand
  // stack, which a handler must find gone.
  int32_t enter(const char* name, bool fromInterpreter, TarvosaObject monitor = NULL) {
    tarvosaInterpreter_pushFrame(ct, method(name), monitor, fromInterpreter);
    tarvosaInterpreter_loadMethodState(ct, method(name));
    tarvosaInterpreter_pushInt(ct, 7);
    tarvosaInterpreter_pushRef(ct, trap);
    return ct->frameIndex;
  }

  void expectMapClearAboveTop() {
    for (int32_t i = ct->stackTop; i < ClassesVM::kStackSlots; i++)
      ASSERT_EQ(ct->refMap[i], 0u) << "map entry " << i << " above top " << ct->stackTop;
  }

  TarvosaObject trap = NULL, fault = NULL, subFault = NULL, plain = NULL, lockObject = NULL;
};

// What the catch branch of an owner saw.
struct Landing {
  int32_t caught, frame, pc, top;
  TarvosaObject pending;
};

typedef void (*Body)(Unwind* test, TarvosaThreadContext* ct);

// An owner of a catch frame at frameIndex: runs body, and in its catch branch records what
// arrived. An interpreter landing (active 0) takes the exception onto the operand stack.
Landing runUnder(TarvosaThreadContext* ct, int32_t frameIndex, int32_t active, Body body,
                 Unwind* test) {
  Landing landing{0, 0, 0, 0, NULL};
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, frameIndex, active);
  if (_setjmp(cf.jumpBuffer) == 0) {
    body(test, ct);
  } else {
    landing =
        Landing{1, ct->frameIndex, ct->callMark, ct->stackTop, tarvosaException_getPending(ct)};
    if (!active) tarvosaException_landAtHandler(ct);
  }
  EXPECT_EQ(ct->catchFrame, &cf) << "frames above it went with their catch frames";
  tarvosaCatchFrame_unlink(ct, &cf);
  return landing;
}

// The test's data reaches the bodies (plain functions) through these.
struct Throw {
  int32_t outerPc, middlePc, innerPc;
  TarvosaObject exception;
};
Throw pendingThrow;

// outer -> middle -> inner, each called from bytecode at the given pcs, then VM code throws.
void threeFramesThenThrow(Unwind* test, TarvosaThreadContext* ct) {
  ct->callMark = pendingThrow.outerPc;
  test->enter("middle", true);
  ct->callMark = pendingThrow.middlePc;
  test->enter("inner", true);
  ct->callMark = pendingThrow.innerPc;
  tarvosaException_throw(ct, pendingThrow.exception);
}

struct HandlerCase {
  const char* name;
  bool sub;  // a SubFault, else a Fault
  int32_t outerPc, middlePc, innerPc;
  int32_t landsIn;  // 0 outer, 1 middle, 2 inner
  int32_t handler;
};
// Pc registers point after the raising opcode: the covered index is pc - 1.
const HandlerCase kHandlerCases[] = {
    {"innermost match wins", true, 5, 5, 6, 2, kInnerHandler},
    {"start pc is covered", true, 5, 5, 5, 2, kInnerHandler},
    {"a superclass passes a subclass's handler and a stranger's", false, 5, 5, 6, 0, kOuterHandler},
    {"end pc is not covered; a catch-all is", true, 5, 9, 9, 1, kMiddleCatchAll},
};

TEST_F(Unwind, AThrowLandsAtTheInnermostMatchingHandler) {
  for (const HandlerCase& c : kHandlerCases) {
    SCOPED_TRACE(c.name);
    int32_t base = ct->stackTop;
    int32_t outer = enter("outer", false);
    int32_t frames[3] = {outer, outer + 6, outer + 12};  // 4 header slots and 2 operands each
    pendingThrow = Throw{c.outerPc, c.middlePc, c.innerPc, instance(c.sub ? subFault : fault)};
    Landing at = runUnder(ct, outer, 0, threeFramesThenThrow, this);

    ASSERT_EQ(at.caught, 1);
    EXPECT_EQ(at.frame, frames[c.landsIn]);
    EXPECT_EQ(at.pc, c.handler);
    EXPECT_EQ(at.top, frames[c.landsIn] + TARVOSA_FRAME_HEADER_SLOTS) << "operands emptied";
    EXPECT_EQ(at.pending, pendingThrow.exception);
    EXPECT_EQ(ct->stackTop, at.top + 1);
    EXPECT_EQ(tarvosaInterpreter_popRef(ct), pendingThrow.exception);
    EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
    expectMapClearAboveTop();
    EXPECT_EQ(tarvosaFrame_method(ct, ct->frameIndex), method(c.landsIn == 0   ? "outer"
                                                              : c.landsIn == 1 ? "middle"
                                                                               : "inner"));

    while (ct->frameIndex != TARVOSA_NO_FRAME) tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    EXPECT_EQ(ct->stackTop, base);
  }
}

// VM code calls Java under an active catch frame at its own frame; an interpreter activation
// inside (with its own catch frame) has no handler for the exception: both inner frames go, the
// activation's catch frame with them, and the caller gets the exception pending.
void activationWithoutHandler(Unwind* test, TarvosaThreadContext* ct) {
  test->enter("middle", false);
  TarvosaCatchFrame activation;
  tarvosaCatchFrame_link(ct, &activation, ct->frameIndex, 0);
  ct->callMark = 3;
  test->enter("inner", true);
  ct->callMark = 2;  // outside inner's range; middle's pc 3 is covered by cls/Plain only
  tarvosaException_throw(ct, pendingThrow.exception);
}

TEST_F(Unwind, AThrowFromVMCodeReachesTheActiveCatchFrameWithTheExceptionPending) {
  int32_t outer = enter("outer", false);
  int32_t height = ct->stackTop;
  pendingThrow = Throw{0, 0, 0, instance(fault)};
  Landing at = runUnder(ct, outer, 1, activationWithoutHandler, this);
  ASSERT_EQ(at.caught, 1);
  EXPECT_EQ(at.frame, outer);
  EXPECT_EQ(at.pending, pendingThrow.exception);
  EXPECT_EQ(ct->localsBase, outer) << "the registers describe the caller's frame again";
  EXPECT_GE(ct->stackTop, height) << "the owner cuts the slots above its frame";
  EXPECT_EQ(ct->catchFrame, nullptr);
  tarvosaInterpreter_truncateStack(ct, height);
  expectMapClearAboveTop();
}

// A throw helper under a catch frame below every frame: the message is the text as it is.
TEST_F(Unwind, AThrowHelperMakesItsExceptionWithTheTextAsMessage) {
  v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(fault);
  Body body = [](Unwind*, TarvosaThreadContext* ct) {
    tarvosaException_throwNullPointerExceptionText(ct, "no %s here");
  };
  Landing at = runUnder(ct, TARVOSA_NO_FRAME, 1, body, this);
  ASSERT_EQ(at.caught, 1);
  ASSERT_NE(at.pending, nullptr);
  EXPECT_EQ(tarvosaObject_class(at.pending), fault);
  TarvosaObject message = tarvosaClass_objectAt(at.pending, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  EXPECT_EQ(ClassesVM::javaString(message), "no %s here");
  EXPECT_TRUE(tarvosaException_isPending(ct));
}

// The helpers of the real-time errors and of AssertionError throw their well-known classes.
TEST_F(Unwind, EachHelperThrowsItsWellKnownClass) {
  struct Case {
    int slot;
    Body body;
  };
  const Case cases[] = {
      {TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR,
       [](Unwind*, TarvosaThreadContext* ct) { tarvosaException_throwIllegalAssignmentError(ct); }},
      {TARVOSA_SLOT_MEMORY_ACCESS_ERROR,
       [](Unwind*, TarvosaThreadContext* ct) { tarvosaException_throwMemoryAccessError(ct); }},
      {TARVOSA_SLOT_ASSERTION_ERROR,
       [](Unwind*, TarvosaThreadContext* ct) { tarvosaException_throwAssertionError(ct, NULL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    for (int slot : {TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, TARVOSA_SLOT_MEMORY_ACCESS_ERROR,
                     TARVOSA_SLOT_ASSERTION_ERROR})
      v.vm->slots[slot] = tarvosaGC_toWord(slot == c.slot ? subFault : fault);
    Landing at = runUnder(ct, TARVOSA_NO_FRAME, 1, c.body, this);
    ASSERT_EQ(at.caught, 1);
    ASSERT_NE(at.pending, nullptr);
    EXPECT_EQ(tarvosaObject_class(at.pending), subFault);
    tarvosaException_setPending(ct, NULL);
  }
}

// Unwinding through a synchronized frame exits its monitor exactly once: a monitor entered twice
// stays held once. A frame whose monitor the thread does not hold replaces the exception by an
// IllegalMonitorStateException caused by it.
void lockedFrameThenThrow(Unwind* test, TarvosaThreadContext* ct) {
  ct->callMark = 9;  // outside outer's range: nothing in it catches
  test->enter("locked", true, test->lockObject);
  tarvosaException_throw(ct, pendingThrow.exception);
}

TEST_F(Unwind, SynchronizedFramesReleaseTheirMonitorOnce) {
  lockObject = v.keep(instance(plain));
  ASSERT_EQ(tarvosaMonitor_enter(ct, lockObject), TARVOSA_MONITOR_ENTERED);
  ASSERT_EQ(tarvosaMonitor_enter(ct, lockObject), TARVOSA_MONITOR_ENTERED);
  int32_t outer = enter("outer", false);
  int32_t height = ct->stackTop;
  pendingThrow = Throw{0, 0, 0, instance(fault)};
  Landing at = runUnder(ct, outer, 1, lockedFrameThenThrow, this);
  ASSERT_EQ(at.caught, 1);
  EXPECT_EQ(at.pending, pendingThrow.exception);
  tarvosaInterpreter_truncateStack(ct, height);
  EXPECT_TRUE(tarvosaMonitor_isOwner(ct, lockObject));
  EXPECT_EQ(tarvosaMonitor_exit(ct, lockObject), 1);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, lockObject));

  // Not held now: the frame's exit fails.
  v.vm->slots[TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION] = tarvosaGC_toWord(subFault);
  at = runUnder(ct, outer, 1, lockedFrameThenThrow, this);
  ASSERT_EQ(at.caught, 1);
  ASSERT_NE(at.pending, nullptr);
  EXPECT_EQ(tarvosaObject_class(at.pending), subFault);
  EXPECT_EQ(
      ClassesVM::javaString(tarvosaClass_objectAt(at.pending, TARVOSA_THROWABLE_DETAIL_MESSAGE)),
      "While throwing exception.");
  EXPECT_EQ(tarvosaClass_objectAt(at.pending, TARVOSA_THROWABLE_CAUSE), pendingThrow.exception);
}

// One frame of method name, entered from VM code with the pc register at pc, then a throw.
struct OneFrame {
  const char* name;
  int32_t pc;
  TarvosaObject exception;
};
OneFrame oneFrame;

void oneFrameThenThrow(Unwind* test, TarvosaThreadContext* ct) {
  test->enter(oneFrame.name, false);
  ct->callMark = oneFrame.pc;
  tarvosaException_throw(ct, oneFrame.exception);
}

// A frame that was calling native code (pc register -1) is searched at its saved pc.
TEST_F(Unwind, AFrameCallingNativeCodeIsSearchedAtItsSavedPc) {
  int32_t base = ct->stackTop;
  Body body = [](Unwind* test, TarvosaThreadContext* ct) {
    int32_t outer = test->enter("outer", false);
    ct->stackBase[outer + TARVOSA_FRAME_SAVED_PC] = 5;
    tarvosaInterpreter_setPc(ct, -1);
    tarvosaException_throw(ct, oneFrame.exception);
  };
  oneFrame = OneFrame{"outer", -1, instance(fault)};
  Landing at = runUnder(ct, TARVOSA_NO_FRAME, 0, body, this);
  ASSERT_EQ(at.caught, 1);
  EXPECT_EQ(at.frame, base);
  EXPECT_EQ(at.pc, kOuterHandler);
}

// A catch type that does not resolve: its resolution error becomes the exception and the search
// goes on with it.
TEST_F(Unwind, AnUnresolvableCatchTypeReplacesTheExceptionByItsError) {
  for (int slot : {TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION})
    v.vm->slots[slot] = tarvosaGC_toWord(subFault);
  int32_t base = ct->stackTop;
  oneFrame = OneFrame{"unresolved", 5, instance(fault)};
  Landing at = runUnder(ct, base, 0, oneFrameThenThrow, this);
  ASSERT_EQ(at.caught, 1);
  EXPECT_EQ(at.pc, kUnresolvedHandler);
  ASSERT_NE(at.pending, nullptr);
  EXPECT_EQ(tarvosaObject_class(at.pending), subFault);
  EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_NONE);
}

// An interruptible method's handler inside its own range lets an asynchronous interrupt pass
// and catches anything else. An OutOfMemoryError asks the collector to finish its cycle.
TEST_F(Unwind, AnAsynchronousInterruptPassesAHandlerInsideItsOwnRange) {
  TarvosaObject guarded = method("guarded");
  tarvosaGC_setField(guarded, TARVOSA_MEMBER_FLAGS,
                     tarvosaClass_memberFlags(guarded) | ACC_TARVOSA_INTERRUPTIBLE);
  v.vm->slots[TARVOSA_SLOT_ASYNC_INTERRUPTED] = tarvosaGC_toWord(subFault);
  v.vm->slots[TARVOSA_SLOT_OUT_OF_MEMORY_ERROR] = tarvosaGC_toWord(fault);
  int32_t base = ct->stackTop;
  for (bool interrupt : {true, false}) {
    SCOPED_TRACE(interrupt ? "interrupt" : "other");
    ct->gcFinishRequest = 0;
    oneFrame = OneFrame{"guarded", 3, instance(interrupt ? subFault : fault)};
    Landing at = runUnder(ct, interrupt ? TARVOSA_NO_FRAME : base, !interrupt ? 0 : 1,
                          oneFrameThenThrow, this);
    ASSERT_EQ(at.caught, 1);
    EXPECT_EQ(at.frame, interrupt ? TARVOSA_NO_FRAME : base);
    if (!interrupt) {
      EXPECT_EQ(at.pc, kGuardedHandler);
      EXPECT_EQ(at.top, base + TARVOSA_FRAME_INTERRUPTIBLE_HEADER_SLOTS);
      EXPECT_EQ(ct->gcFinishRequest, 1);
      tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    }
    tarvosaInterpreter_truncateStack(ct, base);
  }
}

TEST_F(Unwind, NothingBelowTheLastFrameIsAFatalReport) {
  enter("outer", false);
  ct->callMark = 9;
  TarvosaObject exception = instance(fault);
  EXPECT_DEATH(tarvosaException_throw(ct, exception),
               "INTERNAL ERROR: uncaught exception unwound past the last frame with no catch "
               "frame");
  ct->javaThread = NULL;
  EXPECT_DEATH(tarvosaException_throw(ct, exception),
               "INTERNAL ERROR: exception thrown by a thread without a Thread");
}

}  // namespace
