// The tool interface's frame walk and PopFrame over a hand-built Java stack: where each frame
// stands, whatever invoke entered the frame above it, and how a pop leaves the caller.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "jvmti/jvmti_internal.h"

namespace {

constexpr uint8_t OP_LDC = 0x12;
constexpr uint8_t OP_NEW = 0xbb;
constexpr uint8_t OP_INVOKEVIRTUAL = 0xb6;
constexpr uint8_t OP_INVOKEINTERFACE = 0xb9;
constexpr uint8_t OP_INVOKEDYNAMIC = 0xba;

class ToolFrames : public EngineTest {
 protected:
  // A caller whose code holds the invoke at index 2, entered from bytecode, and a callee above it
  // that runs at index 4 of its own code.
  TarvosaObject caller = NULL, callee = NULL;
  int32_t callerFrame = 0, calleeFrame = 0;

  void call(const std::vector<uint8_t>& invoke, uint32_t calleeLink, uint32_t calleeFlags = 0,
            int32_t calleeArgs = 0, int32_t calleeLocals = 1) {
    caller = newMethod(0, 2, 16);
    callee = newMethod(calleeFlags, calleeLocals, 16);
    tarvosaGC_setField(callee, TARVOSA_METHOD_ARGS_AND_LOCALS,
                       static_cast<TarvosaWord>(calleeArgs << 16 | calleeLocals));
    for (size_t i = 0; i < invoke.size(); i++)
      tarvosaArray_setByte(codeOf(caller), 2 + static_cast<int32_t>(i), invoke[i]);
    enter(caller, 0);
    callerFrame = ct->frameIndex;
    ct->callMark = 2 + static_cast<int32_t>(invoke.size());
    bool instance = !(calleeFlags & ACC_STATIC);
    if (instance) tarvosaInterpreter_pushRef(ct, newNode());  // the receiver
    for (int32_t i = 0; i < calleeArgs; i++) tarvosaInterpreter_pushInt(ct, 40 + i);
    enter(callee, calleeArgs + (instance ? 1 : 0), NULL, true);
    calleeFrame = ct->frameIndex;
    ct->stackBase[calleeFrame + TARVOSA_FRAME_LINK] |= calleeLink;
    tarvosaInterpreter_setPc(ct, 5);
  }

  jlocation locationAt(int32_t depth, TarvosaObject* method = NULL) {
    int32_t frame = 0;
    TarvosaObject m = NULL;
    jlocation location = -2;
    tarvosaJVMTI_findFrame(ct, ct, depth, &frame, &m, &location);
    if (method != NULL) *method = m;
    return location;
  }
};

TEST_F(ToolFrames, ACallerStandsAtTheStartOfItsInvoke) {
  struct Case {
    const char* name;
    std::vector<uint8_t> invoke;
    uint32_t link;
    jlocation expected;
  };
  const Case cases[] = {
      {"invokevirtual", {OP_INVOKEVIRTUAL, 0, 1}, 0, 2},
      {"invokeinterface", {OP_INVOKEINTERFACE, 0, 1, 1, 0}, TARVOSA_FRAME_LONG_INVOKE, 2},
      {"invokedynamic", {OP_INVOKEDYNAMIC, 0, 1, 0, 0}, 0, 2},
      // Entered from VM code that runs an instruction for the caller: a new that runs a class
      // initialiser, a 2-byte ldc whose class a loader loads.
      {"new", {OP_NEW, 0, 1}, TARVOSA_FRAME_NATIVE_CALLER, 2},
      {"ldc", {OP_LDC, 1}, TARVOSA_FRAME_NATIVE_CALLER, 2},
  };
  for (const Case& c : cases) {
    call(c.invoke, c.link);
    TarvosaObject method = NULL;
    EXPECT_EQ(locationAt(0, &method), 4) << c.name;
    EXPECT_EQ(method, callee) << c.name;
    EXPECT_EQ(locationAt(1, &method), c.expected) << c.name;
    EXPECT_EQ(method, caller) << c.name;
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  }
}

TEST_F(ToolFrames, NativeFramesCountAndFramesBeyondTheBottomAreNone) {
  call({OP_INVOKEVIRTUAL, 0, 1}, 0);
  TarvosaObject native = newMethod(ACC_NATIVE, 0);
  tarvosaArray_setByte(codeOf(callee), 4, OP_INVOKEVIRTUAL);
  ct->stackBase[calleeFrame + TARVOSA_FRAME_SAVED_PC] = 7;  // behind the native's invoke
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, native);
  TarvosaObject method = NULL;
  EXPECT_EQ(locationAt(0, &method), -1);
  EXPECT_EQ(method, native);
  EXPECT_EQ(locationAt(1), 4);
  EXPECT_EQ(locationAt(2), 2);
  int32_t frame = 0;
  jlocation location = 0;
  EXPECT_EQ(tarvosaJVMTI_findFrame(ct, ct, 3, &frame, &method, &location), 3);
  EXPECT_EQ(frame, TARVOSA_NO_FRAME);
  EXPECT_EQ(method, nullptr);
  EXPECT_EQ(tarvosaJVMTI_javaFrameCount(ct, ct), 3);
  tarvosaInterpreter_popNativeFrame(ct);
}

// The popped frame's arguments stay on the caller's operand stack and the caller runs its invoke
// again; nothing above the new top stays in the map.
TEST_F(ToolFrames, APopLeavesTheArgumentsAndRestartsTheInvoke) {
  struct Case {
    const char* name;
    std::vector<uint8_t> invoke;
    uint32_t link, flags;
    int32_t args;
  };
  const Case cases[] = {
      {"static, invokevirtual", {OP_INVOKEVIRTUAL, 0, 1}, 0, ACC_STATIC, 2},
      {"instance, invokeinterface",
       {OP_INVOKEINTERFACE, 0, 1, 2, 0},
       TARVOSA_FRAME_LONG_INVOKE,
       0,
       1},
      {"static, invokedynamic", {OP_INVOKEDYNAMIC, 0, 1, 0, 0}, 0, ACC_STATIC, 1},
  };
  for (const Case& c : cases) {
    int32_t base = ct->stackTop;
    int32_t slots = c.args + ((c.flags & ACC_STATIC) ? 0 : 1);
    call(c.invoke, c.link, c.flags, c.args, 4);
    tarvosaInterpreter_pushRef(ct, newNode());  // an operand of the callee
    TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_ensureThreadRecord(ct);
    ASSERT_NE(record, nullptr);
    record->popFrame = calleeFrame;
    record->popCaller = callerFrame;
    ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] = 1;
    EXPECT_EQ(tarvosaJVMTI_handlePopFrame(7, ct), 0) << c.name;
    EXPECT_EQ(ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST], 0) << c.name;
    EXPECT_EQ(ct->frameIndex, callerFrame) << c.name;
    EXPECT_EQ(ct->callMark, 2) << c.name;
    EXPECT_EQ(ct->stackTop, callerFrame + TARVOSA_FRAME_HEADER_SLOTS + slots) << c.name;
    for (int32_t i = 0; i < c.args; i++)
      EXPECT_EQ(ct->stackBase[ct->stackTop - c.args + i], static_cast<TarvosaWord>(40 + i))
          << c.name << " " << i;
    expectMapClearAboveTop();
    EXPECT_EQ(tarvosaJVMTI_handlePopFrame(7, ct), 7) << "nothing pending: " << c.name;
    tarvosaJVMTI_dropThreadRecord(ct);
    tarvosaInterpreter_dropSlots(ct, ct->stackTop - (callerFrame + TARVOSA_FRAME_HEADER_SLOTS));
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    EXPECT_EQ(ct->stackTop, base);
  }
}

}  // namespace
