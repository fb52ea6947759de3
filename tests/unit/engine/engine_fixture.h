// A started test heap with a Java stack for the engine's tests: the thread context gets a slot
// array and a reference map of kStackSlots plus the slack, and hand-built method records.
#pragma once

#include <setjmp.h>

#include <functional>
#include <vector>

#include "heap/gc_fixture.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"

// Binds a rooted stand-in java.lang.Thread with words 3 (pending exception), 6 (error text) and
// 16 (allocation handler, none), so that the thread can have a pending exception; answers 1 when
// it was made.
inline bool bindStandInJavaThread(TarvosaThreadContext* ct) {
  ct->javaThread =
      tarvosaAlloc_allocRootObject(ct, (1u << 3) | (1u << 6) | (1u << TARVOSA_THREAD_ALLOC_HANDLER),
                                   TARVOSA_THREAD_ALLOC_HANDLER + 1);
  ct->callMark = -1;
  return ct->javaThread != nullptr;
}

// Runs f under an active catch frame of the current frame: the exception that arrived there,
// taken off the thread, or NULL when none did. What a throw left on the stack stays for the
// caller to check or cut back.
inline TarvosaObject thrownBy(TarvosaThreadContext* ct, const std::function<void()>& f) {
  TarvosaObject volatile caught = NULL;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    f();
  } else {
    caught = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  return caught;
}

inline TestHeapOptions engineHeapOptions(int32_t stackSlots) {
  TestHeapOptions o;
  o.mapSlots = stackSlots + TARVOSA_JAVA_STACK_SLACK_SLOTS;
  return o;
}

class EngineTest : public GCTest {
 protected:
  static constexpr int32_t kStackSlots = 256;

  EngineTest() : GCTest(engineHeapOptions(kStackSlots)) {}

  void SetUp() override {
    GCTest::SetUp();
    int32_t slots = kStackSlots + TARVOSA_JAVA_STACK_SLACK_SLOTS;
    ct->stackBase = reinterpret_cast<TarvosaWord*>(t.zeroed(slots * sizeof(TarvosaWord)));
    ct->stackCapacity = kStackSlots;
    ct->frameIndex = TARVOSA_NO_FRAME;
    ct->callMark = -1;
    ASSERT_EQ(ct->stackTop, 0);
  }

  // A heap method record: flags, max_locals, a constant pool and codeBytes of bytecode in a
  // byte array (a block tree when tree is set). Kept unless the test owns its lifetime.
  TarvosaObject newMethod(uint32_t flags, int32_t maxLocals, int32_t codeBytes = 8,
                          bool tree = false, bool kept = true) {
    TarvosaObject method =
        tarvosaAlloc_allocObject(ct, TARVOSA_METHOD_REF_MASK, TARVOSA_METHOD_WORDS);
    EXPECT_NE(method, nullptr);
    tarvosaGC_pushRoot(ct, method);
    tarvosaGC_setField(method, TARVOSA_MEMBER_FLAGS, flags);
    tarvosaGC_setField(method, TARVOSA_METHOD_ARGS_AND_LOCALS, static_cast<TarvosaWord>(maxLocals));
    tarvosaGC_setRefField(ct, method, TARVOSA_MEMBER_CPOOL, newNode());
    heap->forceTreeArrays = tree;
    TarvosaObject code = tarvosaAlloc_allocByteArray(ct, codeBytes);
    heap->forceTreeArrays = false;
    EXPECT_NE(code, nullptr);
    tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_BYTECODE, code);
    tarvosaGC_popRoot(ct);
    if (kept) keep(method);
    return method;
  }

  TarvosaObject codeOf(TarvosaObject method) {
    return tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  }

  // The current frame's code array: its header's code slot's map entry.
  TarvosaObject frameCode() {
    return tarvosaGC_toBlock(ct->refMap[ct->frameIndex + TARVOSA_FRAME_CODE]);
  }

  // Enters method as the call sequence does: its locals reserved above the arguments already
  // pushed, its header pushed and its registers loaded.
  void enter(TarvosaObject method, int32_t argSlots, TarvosaObject monitor = NULL,
             bool fromInterpreter = false) {
    int32_t maxLocals = tarvosaClass_methodMaxLocals(ct, method);
    ct->stackTop += maxLocals - argSlots;
    tarvosaInterpreter_pushFrame(ct, method, monitor, fromInterpreter);
    tarvosaInterpreter_loadMethodState(ct, method);
  }

  // Frames from the innermost down: (frame index, method).
  std::vector<std::pair<int32_t, TarvosaObject>> walk() {
    std::vector<std::pair<int32_t, TarvosaObject>> frames;
    for (int32_t f = ct->frameIndex; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(ct, f))
      frames.emplace_back(f, tarvosaFrame_method(ct, f));
    return frames;
  }

  // The invariant of the map: no entry at or above stackTop (up to the slack) is set.
  void expectMapClearAboveTop() {
    for (int32_t i = ct->stackTop; i < kStackSlots + TARVOSA_JAVA_STACK_SLACK_SLOTS; i++)
      ASSERT_EQ(ct->refMap[i], 0u) << "map entry " << i << " above top " << ct->stackTop;
  }
};
