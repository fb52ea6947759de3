// Stack traces over frames of class-file methods with line-number tables: a throwable records
// each frame's method and bytecode index below the frames that construct it, reuses its arrays
// when memory is short, and prints as "\tat class.method [sourceline:n]" lines under its own
// line, followed by its causes.
#include <string>
#include <vector>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kPublic = 0x0001, kStatic = 0x0008;

// 15 nops and a return; lines 10, 11 and 12 start at 0, 4 and 8.
ClassWriter::Attribute body(ClassWriter& w) {
  std::vector<uint8_t> code(15, 0x00);
  code.push_back(0xB1);
  return w.code(2, 1, code, {}, {ClassWriter::lineNumbers({{0, 10}, {4, 11}, {8, 12}})});
}

// gen/Trace: static outer and inner, never run.
std::vector<uint8_t> traceClass() {
  ClassWriter w("gen/Trace");
  for (const char* name : {"outer", "inner"})
    w.method(kPublic | kStatic, name, "()V").attributes.push_back(body(w));
  return w.bytes();
}

// gen/Boom, a cls/Fault (laid out as Throwable) with its own constructor and fillInStackTrace.
std::vector<uint8_t> boomClass() {
  ClassWriter w("gen/Boom", "cls/Fault");
  for (const char* name : {"<init>", "fillInStackTrace"})
    w.method(kPublic, name, "()V").attributes.push_back(body(w));
  return w.bytes();
}

// cls/Chained: a cls/Fault whose getCause answers its cause field; cls/Broken, a cls/Chained whose
// getCause throws.
std::vector<uint8_t> chainedClass(const char* name, const char* super, bool throws) {
  ClassWriter w(name, super);
  std::vector<uint8_t> code = {0x01, 0xBF};  // aconst_null, athrow
  if (!throws) {
    uint16_t cause = w.memberRef(9, "cls/Fault", "cause", "Ljava/lang/Object;");
    code = {0x2A, 0xB4, static_cast<uint8_t>(cause >> 8), static_cast<uint8_t>(cause), 0xB0};
  }
  ClassWriter::Attribute body = w.code(1, 1, code);
  w.method(kPublic, "getCause", "()Ljava/lang/Throwable;").attributes.push_back(body);
  return w.bytes();
}

class StackTrace : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ASSERT_EQ(v.define(traceClass(), &trace), 0) << v.message();
    v.keep(trace);
    ASSERT_EQ(v.define(boomClass(), &boom), 0) << v.message();
    v.keep(boom);
    fault = v.linked("cls/Fault");
    base = ct->stackTop;
    // The class of backtrace arrays is Object[].
    v.vm->slots[TARVOSA_SLOT_OBJECT] = tarvosaGC_toWord(v.linked("java/lang/Object"));
  }

  TarvosaObject method(TarvosaObject cls, const char* name) {
    TarvosaObject m = v.findMethod(cls, name, "()V");
    EXPECT_NE(m, nullptr) << name;
    return m;
  }
  // A frame of m, called from bytecode when another frame is current; the pc register (the
  // caller's, saved in its header) stands after the instruction that called, which ends at
  // callerPc. A frame records a bytecode index inside that instruction: callerPc - 1.
  void call(TarvosaObject m, int32_t callerPc) {
    ct->callMark = callerPc;
    ct->stackTop += tarvosaClass_methodMaxLocals(ct, m);  // no arguments: all are locals
    tarvosaInterpreter_pushFrame(ct, m, NULL, ct->frameIndex != TARVOSA_NO_FRAME);
    tarvosaInterpreter_loadMethodState(ct, m);
  }
  void popAll() {
    while (ct->frameIndex != TARVOSA_NO_FRAME) tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    tarvosaInterpreter_truncateStack(ct, base);
  }

  TarvosaObject instance(TarvosaObject cls) { return v.keep(tarvosaClass_allocInstance(ct, cls)); }

  // The recorded (method, pc) pairs; a null element ends nothing, it shows as (NULL, 0).
  std::vector<std::pair<TarvosaObject, int32_t>> recorded(TarvosaObject throwable) {
    std::vector<std::pair<TarvosaObject, int32_t>> frames;
    TarvosaObject methods = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_BACKTRACE);
    TarvosaObject pcs = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_PC_TRACE);
    if (methods == NULL || pcs == NULL) return frames;
    EXPECT_EQ(tarvosaArray_length(methods), tarvosaArray_length(pcs));
    for (int32_t i = 0; i < tarvosaArray_length(methods); i++) {
      TarvosaObject m = tarvosaArray_getRef(methods, i);
      frames.emplace_back(m, m == NULL ? 0 : tarvosaArray_getInt(pcs, i));
    }
    return frames;
  }

  TarvosaObject trace = NULL, boom = NULL, fault = NULL;
  int32_t base = 0;
};

using Frames = std::vector<std::pair<TarvosaObject, int32_t>>;

// Which frames a new gen/Boom records, by the frames on the stack when it is recorded.
TEST_F(StackTrace, TheFramesThatConstructTheThrowableAreLeftOut) {
  TarvosaObject outer = method(trace, "outer"), inner = method(trace, "inner");
  TarvosaObject boomInit = method(boom, "<init>"), boomFill = method(boom, "fillInStackTrace");
  TarvosaObject faultInit = method(fault, "<init>");
  struct Case {
    const char* name;
    std::vector<TarvosaObject> stack;  // from the bottom; each called at pc 9 of the one below
    Frames expected;                   // the current frame is at pc register 5
  };
  const Case cases[] = {
      {"its constructors and fillInStackTrace",
       {outer, inner, boomInit, faultInit, boomFill},
       {{inner, 8}, {outer, 8}}},
      {"a method that is not a constructor comes first", {outer, inner}, {{inner, 4}, {outer, 8}}},
      {"all frames construct it: all are kept",
       {boomInit, faultInit},
       {{faultInit, 4}, {boomInit, 8}}},
      {"only the current frame would go: all are kept",
       {outer, faultInit},
       {{faultInit, 4}, {outer, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TarvosaObject m : c.stack) call(m, 9);
    ct->callMark = 5;
    TarvosaObject throwable = instance(boom);
    tarvosaException_fillInStackTrace(ct, ct, throwable);
    EXPECT_EQ(recorded(throwable), c.expected);
    popAll();
  }
}

// An exception that VM code makes records the stack where it was made.
TEST_F(StackTrace, ExceptionsTheVMMakesCarryTheirStack) {
  TarvosaObject outer = method(trace, "outer"), inner = method(trace, "inner");
  call(outer, 9);
  call(inner, 9);
  ct->callMark = 5;
  TarvosaObject made = v.keep(tarvosaException_newException(ct, boom, v.string("made")));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(recorded(made), (Frames{{inner, 4}, {outer, 8}}));
  popAll();
}

// A native frame records -1 as its pc; a native frame without a method is not recorded.
TEST_F(StackTrace, NativeFramesRecordNoBytecodeIndex) {
  TarvosaObject outer = method(trace, "outer"), inner = method(trace, "inner");
  call(outer, 9);
  // The call into native code saves the pc register in the frame's header.
  ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC] = 9;
  tarvosaInterpreter_setPc(ct, -1);
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_VM, NULL);
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_VM, inner);
  TarvosaObject throwable = instance(boom);
  tarvosaException_fillInStackTrace(ct, ct, throwable);
  EXPECT_EQ(recorded(throwable), (Frames{{inner, -1}, {outer, 8}}));
  tarvosaInterpreter_popNativeFrame(ct);
  tarvosaInterpreter_popNativeFrame(ct);
  popAll();
}

// When memory is short the arrays the throwable holds are reused: a deeper stack is cut to their
// length, a shallower one leaves nulls behind.
TEST_F(StackTrace, WithoutMemoryTheOldArraysAreReused) {
  TarvosaObject outer = method(trace, "outer"), inner = method(trace, "inner");
  TarvosaObject throwable = instance(boom);
  call(outer, 9);
  call(inner, 9);
  ct->callMark = 5;
  tarvosaException_fillInStackTrace(ct, ct, throwable);
  TarvosaObject methods = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_BACKTRACE);
  ASSERT_EQ(recorded(throwable), (Frames{{inner, 4}, {outer, 8}}));

  ct->heapQuota = ct->heapAllocated;  // nothing more can be had
  call(outer, 12);
  ct->callMark = 13;
  tarvosaException_fillInStackTrace(ct, ct, throwable);
  EXPECT_EQ(tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_BACKTRACE), methods);
  EXPECT_EQ(recorded(throwable), (Frames{{outer, 12}, {inner, 11}}));
  popAll();

  call(inner, 9);
  ct->callMark = 2;
  tarvosaException_fillInStackTrace(ct, ct, throwable);
  EXPECT_EQ(recorded(throwable), (Frames{{inner, 1}, {nullptr, 0}}));
  ct->heapQuota = -1;
  popAll();
}

// The throwable's line, its frames with their source lines, then each cause the same way. outer
// called out of a 2-byte instruction at 8, the first of line 12 (an ldc whose class a loader
// loads): its line is 12, not the line of the instruction before.
TEST_F(StackTrace, PrintingShowsEachFrameWithItsSourceLine) {
  TarvosaObject outer = method(trace, "outer"), inner = method(trace, "inner");
  TarvosaObject top = instance(boom);
  tarvosaGC_setRefField(ct, top, TARVOSA_THROWABLE_DETAIL_MESSAGE, v.string("bad state"));
  call(outer, 9);
  call(inner, 10);
  ct->callMark = 5;
  tarvosaException_fillInStackTrace(ct, ct, top);
  popAll();
  TarvosaObject cause = instance(fault);
  tarvosaGC_setRefField(ct, top, TARVOSA_THROWABLE_CAUSE, cause);
  tarvosaGC_setRefField(ct, cause, TARVOSA_THROWABLE_CAUSE, cause);  // no cause of its own

  testing::internal::CaptureStderr();
  tarvosaException_printStackTrace(ct, top);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "gen/Boom: bad state\n"
            "\tat gen/Trace.inner()V [sourceline:11]\n"
            "\tat gen/Trace.outer()V [sourceline:12]\n"
            "Caused by: cls/Fault\n");
  EXPECT_EQ(ct->stackTop, base);
}

// Causes come from Throwable.getCause as the throwable's class implements it; a getCause that
// throws ends the chain, and the exception pending before printing stays pending.
TEST_F(StackTrace, CausesComeFromGetCause) {
  TarvosaObject chained = NULL, broken = NULL;
  ASSERT_NE(chained = v.defineAndLink(chainedClass("cls/Chained", "cls/Fault", false)), nullptr);
  ASSERT_NE(broken = v.defineAndLink(chainedClass("cls/Broken", "cls/Chained", true)), nullptr);
  tarvosaClass_setState(v.linked("java/lang/Object"), TARVOSA_CLASS_STATE_INITIALIZED);
  v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(fault);
  v.vm->slots[TARVOSA_SLOT_THROWABLE_GET_CAUSE] =
      tarvosaGC_toWord(v.findMethod(chained, "getCause", "()Ljava/lang/Throwable;"));

  TarvosaObject top = instance(chained), mid = instance(broken), loop = instance(chained);
  tarvosaGC_setRefField(ct, top, TARVOSA_THROWABLE_DETAIL_MESSAGE, v.string("top"));
  tarvosaGC_setRefField(ct, mid, TARVOSA_THROWABLE_DETAIL_MESSAGE, v.string("mid"));
  TarvosaObject earlier = instance(fault);
  tarvosaException_setPending(ct, earlier);

  tarvosaGC_setRefField(ct, top, TARVOSA_THROWABLE_CAUSE, mid);
  testing::internal::CaptureStderr();
  tarvosaException_printStackTrace(ct, top);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cls/Chained: top\nCaused by: cls/Broken: mid\n");
  EXPECT_EQ(tarvosaException_getPending(ct), earlier);

  tarvosaGC_setRefField(ct, top, TARVOSA_THROWABLE_CAUSE, loop);
  tarvosaGC_setRefField(ct, loop, TARVOSA_THROWABLE_CAUSE, top);
  testing::internal::CaptureStderr();
  tarvosaException_printStackTrace(ct, top);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cls/Chained: top\nCaused by: cls/Chained\n\t[CIRCULAR REFERENCE:cls/Chained: top]\n");
  EXPECT_EQ(tarvosaException_getPending(ct), earlier);
  EXPECT_EQ(ct->stackTop, base);
  tarvosaException_setPending(ct, NULL);
}

}  // namespace
