// Catch frames: a long jump lands in its owner's catch branch with the frames above the catch
// point gone; the owner cuts the stack (and with it the root stack) back and unlinks. Nested
// owners are found by frame index and unlinked when their frames go.
#include "engine/engine_fixture.h"

namespace {

// The owners' bodies below are plain functions: they reach the fixture through a pointer.
class CatchFrames : public EngineTest {
 public:
  using EngineTest::ct;
  using EngineTest::enter;

  // Unwinding as exceptions do it: the frames above target go one by one, and catch frames
  // whose frames are gone are unlinked on the way.
  void unwindTo(int32_t target) {
    while (ct->frameIndex != target) {
      ct->frameIndex = tarvosaFrame_previous(ct, ct->frameIndex);
      tarvosaCatchFrame_unlinkGone(ct);
    }
  }
};

typedef void (*Body)(CatchFrames* test);

// An owner as VM code writes one: link, save, run, and in the catch branch cut the stack back
// to its height at the start. 1 when control came back by a long jump.
int runWithCatchFrame(TarvosaThreadContext* ct, int32_t frameIndex, int32_t active, Body body,
                      CatchFrames* test) {
  int32_t base = ct->stackTop;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, frameIndex, active);
  int caught = 0;
  if (_setjmp(cf.jumpBuffer) == 0) {
    body(test);
  } else {
    caught = 1;
    tarvosaInterpreter_dropSlots(ct, ct->stackTop - base);
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  return caught;
}

// Slot values a test checks after a jump: set before the jump, read in the catch branch.
struct Seen {
  int32_t frame;
  TarvosaCatchFrame* catchFrame;
};
Seen seen;

// VM code with a frame calls Java under an active catch frame; the callee pushes frames, a
// native frame and roots, and an exception unwinds to the caller's frame. The caller gets
// control back with its frame current, the stack at its height before the call and every
// root pushed since gone.
TEST_F(CatchFrames, ALongJumpRestoresTheCallersStack) {
  TarvosaObject caller = newMethod(0, 1);
  enter(caller, 0);
  int32_t frame = ct->frameIndex, base = ct->stackTop;
  static TarvosaObject methods[2];
  methods[0] = newMethod(0, 1);
  methods[1] = newMethod(ACC_NATIVE, 0);
  Body call = [](CatchFrames* test) {
    TarvosaThreadContext* ct = test->ct;
    tarvosaInterpreter_pushRef(ct, methods[0]);  // the argument
    test->enter(methods[0], 1);
    tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, methods[1]);
    tarvosaGC_pushRoot(ct, methods[1]);
    test->enter(methods[0], 0);
    seen.catchFrame = ct->catchFrame;
    test->unwindTo(seen.frame);
    EXPECT_EQ(ct->catchFrame, seen.catchFrame) << "its frame is still there";
    tarvosaCatchFrame_jump(ct->catchFrame);
  };
  seen.frame = frame;
  EXPECT_EQ(runWithCatchFrame(ct, frame, 1, call, this), 1);
  EXPECT_EQ(ct->frameIndex, frame);
  EXPECT_EQ(ct->stackTop, base);
  EXPECT_EQ(ct->catchFrame, nullptr);
  expectMapClearAboveTop();
  // The registers still describe the callee: the caller's frame becomes current again.
  tarvosaInterpreter_resumeFrame(ct);
  EXPECT_EQ(frameCode(), codeOf(caller));
  EXPECT_EQ(ct->localsBase, frame - 1);
  tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
  EXPECT_EQ(ct->stackTop, 0);
}

TEST_F(CatchFrames, WithoutAJumpTheOwnerRunsOnceAndUnlinks) {
  Body quiet = [](CatchFrames*) {};
  EXPECT_EQ(runWithCatchFrame(ct, TARVOSA_NO_FRAME, 1, quiet, this), 0);
  EXPECT_EQ(ct->catchFrame, nullptr);
}

// Three owners: the thread's first call (active, below all frames), an interpreter
// activation (inactive, at frame F1) and VM code calling Java from a native frame whose marker
// names a catch point (active, at frame F2). A first exception goes to F2's owner; a second one
// has a handler in F1 and lands in the activation; a last one leaves every frame.
struct Nested {
  TarvosaObject method;
  TarvosaObject native;
  int32_t f1, f2;
  int landedAtF2, landedAtF1;
};
Nested nested;

void callFromNative(CatchFrames* test) {
  TarvosaThreadContext* ct = test->ct;
  test->enter(nested.method, 0);
  test->enter(nested.method, 0, NULL, true);
  tarvosaGC_pushRoot(ct, nested.native);
  test->unwindTo(nested.f2);
  // The native frame's marker sends unwinding to its catch frame.
  EXPECT_EQ(static_cast<int32_t>(ct->stackBase[nested.f2 + TARVOSA_FRAME_SAVED_PC]),
            TARVOSA_NATIVE_FRAME_CATCH);
  TarvosaCatchFrame* cf = tarvosaCatchFrame_find(ct, nested.f2);
  ASSERT_EQ(cf, ct->catchFrame);
  EXPECT_EQ(cf->active, 1);
  tarvosaCatchFrame_jump(cf);
}

void activation(CatchFrames* test) {
  TarvosaThreadContext* ct = test->ct;
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_CATCH, nested.native);
  nested.f2 = ct->frameIndex;
  int32_t height = ct->stackTop;
  nested.landedAtF2 = runWithCatchFrame(ct, nested.f2, 1, callFromNative, test);
  EXPECT_EQ(ct->frameIndex, nested.f2);
  EXPECT_EQ(ct->stackTop, height);
  EXPECT_EQ(ct->catchFrame->frameIndex, nested.f1);
  EXPECT_EQ(ct->catchFrame->active, 0);
  // The next exception's handler is in F1: the native frame goes, and the landing is the
  // activation's catch frame.
  test->enter(nested.method, 0);
  test->unwindTo(nested.f1);
  EXPECT_EQ(tarvosaCatchFrame_find(ct, nested.f2), nullptr);
  tarvosaCatchFrame_jump(ct->catchFrame);
}

void firstCall(CatchFrames* test) {
  TarvosaThreadContext* ct = test->ct;
  test->enter(nested.method, 0);
  nested.f1 = ct->frameIndex;
  int32_t height = ct->stackTop;
  nested.landedAtF1 = runWithCatchFrame(ct, nested.f1, 0, activation, test);
  EXPECT_EQ(ct->frameIndex, nested.f1);
  EXPECT_EQ(ct->stackTop, height);
  // The last exception leaves every frame: catch frames above the bottom one are gone.
  test->enter(nested.method, 0);
  TarvosaCatchFrame inner;
  tarvosaCatchFrame_link(ct, &inner, ct->frameIndex, 0);  // an activation skipped by the jump
  test->unwindTo(TARVOSA_NO_FRAME);
  ASSERT_NE(ct->catchFrame, nullptr);
  EXPECT_EQ(ct->catchFrame->frameIndex, TARVOSA_NO_FRAME);
  EXPECT_EQ(ct->catchFrame->previous, nullptr);
  tarvosaCatchFrame_jump(ct->catchFrame);
}

TEST_F(CatchFrames, NestedOwnersEachGetTheirOwnJump) {
  nested = Nested{newMethod(0, 1), newMethod(ACC_NATIVE, 0), 0, 0, 0, 0};
  EXPECT_EQ(runWithCatchFrame(ct, TARVOSA_NO_FRAME, 1, firstCall, this), 1);
  EXPECT_EQ(nested.landedAtF2, 1);
  EXPECT_EQ(nested.landedAtF1, 1);
  EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  EXPECT_EQ(ct->stackTop, 0);
  EXPECT_EQ(ct->catchFrame, nullptr);
  expectMapClearAboveTop();
}

// VM code that sets the allocation area for a while (as class resolution does) and is unwound
// past leaves nothing behind: the landing puts back the area of the link, for an active owner
// and for an interpreter landing alike.
TEST_F(CatchFrames, ALandingPutsBackTheAreaOfTheLink) {
  static TarvosaObject areas[2];
  areas[0] = newNode();
  areas[1] = newNode();
  keep(areas[0]);
  keep(areas[1]);
  Body setAreaAndThrow = [](CatchFrames* test) {
    test->ct->allocationArea = areas[1];
    tarvosaCatchFrame_jump(test->ct->catchFrame);
  };
  for (int32_t active : {1, 0}) {
    SCOPED_TRACE(active ? "active owner" : "interpreter landing");
    ct->allocationArea = areas[0];
    EXPECT_EQ(runWithCatchFrame(ct, ct->frameIndex, active, setAreaAndThrow, this), 1);
    EXPECT_EQ(ct->allocationArea, areas[0]);
  }
  ct->allocationArea = NULL;
}

}  // namespace
