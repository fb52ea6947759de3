// Monitors on one VM thread: nesting, exits by non-owners, ceilings, and the waits that end
// without another thread (not owner, interrupt pending, time-out, deadline passed).
#include <chrono>
#include <vector>

#include "cpu/thread_fixture.h"

// Gives an object's monitor the ceiling c (as the real-time natives do).
static void setCeiling(TarvosaObject object, uint32_t c) {
  // The lock bits start above the low 8 bits of the header word, hence the second shift. OR can
  // only set bits, so the object must have no ceiling yet: 20 over an existing 10 would give 30.
  object[OBJECT_MONITOR] |= (c << TARVOSA_LOCK_CEILING_SHIFT) << 8;
}

// Reads only the levels held in the lock word. The count stops at TARVOSA_MONITOR_MAX_NEST, so at
// that value the real depth may be greater.
static int32_t nestCount(TarvosaVMData* vm, TarvosaObject object) {
  return static_cast<int32_t>((tarvosaMonitor_getState(vm, object) >> TARVOSA_LOCK_COUNT_SHIFT) &
                              TARVOSA_LOCK_COUNT_MASK);
}

// Deeper than the lock word counts: the word stays at its maximum and every level comes back.
TEST(MonitorSingle, NestingPastTheLockWordUnwindsExactly) {
  // Must be greater than TARVOSA_MONITOR_MAX_NEST, or the word would not be at its maximum after
  // the enters.
  constexpr int kDepth = 1000;
  VMThreads t;
  TarvosaObject m = t.newObject();
  t.run(5, [&](TarvosaThreadContext* ct) {
    for (int i = 0; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    EXPECT_EQ(nestCount(t.vm, m), TARVOSA_MONITOR_MAX_NEST);
    // Starts at 1 so that 999 of the 1000 levels go and one stays. Checking the owner after each
    // exit catches a release that comes too early, while levels outside the word are still open.
    for (int i = 1; i < kDepth; i++) {
      ASSERT_EQ(tarvosaMonitor_exit(ct, m), 1);
      ASSERT_TRUE(tarvosaMonitor_isOwner(ct, m)) << "released after " << i << " exits";
    }
    EXPECT_EQ(nestCount(t.vm, m), 1);
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 1);
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, m), nullptr);
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 0);
    EXPECT_EQ(m[OBJECT_MONITOR] & 0xff, 0u) << "the area index bits are never touched";
  });
}

// A wait gives back every level at once and takes them all again.
TEST(MonitorSingle, WaitKeepsLevelsPastTheLockWord) {
  constexpr int kDepth = 300;
  VMThreads t;
  TarvosaObject m = t.newObject();
  t.run(5, [&](TarvosaThreadContext* ct) {
    for (int i = 0; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    // Nobody notifies, so the wait must end by its time-out, after it has given up and retaken all
    // 300 levels.
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 1, 0, false), TARVOSA_WAIT_TIMED_OUT);
    // With these arguments doExit drops all levels in one call and returns how many there were,
    // which shows that the wait restored 300 and not just the word's maximum.
    EXPECT_EQ(tarvosaMonitor_doExit(ct, m, true, true), kDepth);
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, m), nullptr);
  });
}

// Every slot of the thread in use: one more monitor past the word is refused, and nothing that
// was entered is lost.
TEST(MonitorSingle, NestingPastTheWordOnTooManyMonitorsIsRefused) {
  // The word holds TARVOSA_MONITOR_MAX_NEST levels, so two more make each monitor need a slot of
  // the thread.
  constexpr int kDepth = TARVOSA_MONITOR_MAX_NEST + 2;
  VMThreads t;
  std::vector<TarvosaObject> ms;
  // The <= makes one object more than there are slots. That last one finds none free.
  for (int i = 0; i <= TARVOSA_NEST_OVERFLOW_SLOTS; i++) ms.push_back(t.newObject());
  t.run(5, [&](TarvosaThreadContext* ct) {
    for (int k = 0; k < TARVOSA_NEST_OVERFLOW_SLOTS; k++)
      for (int i = 0; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, ms[k]), 0);
    TarvosaObject last = ms.back();
    for (int i = 0; i < TARVOSA_MONITOR_MAX_NEST; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, last), 0);
    // The word is full and no slot is left. The doExit below returns TARVOSA_MONITOR_MAX_NEST, so
    // the refused enter added no level.
    EXPECT_EQ(tarvosaMonitor_enter(ct, last), TARVOSA_MONITOR_NEST_OVERFLOW);
    EXPECT_EQ(tarvosaMonitor_doExit(ct, last, true, true), TARVOSA_MONITOR_MAX_NEST);
    for (int k = 0; k < TARVOSA_NEST_OVERFLOW_SLOTS; k++)
      EXPECT_EQ(tarvosaMonitor_doExit(ct, ms[k], true, true), kDepth);
  });
  // Locals are destroyed in reverse order, so ms would go before t.
  t.joinAll();  // before ms goes: the body runs on its own thread
}

TEST(MonitorSingle, ExitByNonOwnerChangesNothing) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaThreadContext* other = t.spawn(20, [&](TarvosaThreadContext* ct) {
    // Comparing the whole header word covers owner, nest count and ceiling at once.
    uint32_t before = m[OBJECT_MONITOR];
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 0);
    EXPECT_EQ(tarvosaMonitor_notify(ct, m, true), 0);
    // Time 0 with a relative time means no limit, so a wait that was wrongly accepted would hang
    // here.
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false), TARVOSA_WAIT_NOT_OWNER);
    EXPECT_EQ(m[OBJECT_MONITOR], before);
  });
  t.run(5, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    // Started while m is held: priority 20 beats 5, so the other thread makes its attempts before
    // the owner's exit below.
    VMThreads::startFrom(ct, other, true);
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 1);
  });
}

TEST(MonitorSingle, CeilingsRaiseTheOwnerAndRefuseTooHighThreads) {
  VMThreads t;
  TarvosaObject low = t.newObject();
  TarvosaObject c15 = t.newObject();
  TarvosaObject c20 = t.newObject();
  setCeiling(low, 10);
  setCeiling(c15, 15);
  setCeiling(c20, 20);
  // Priority 12 lies between the ceilings: above 10, which is refused, and below 15 and 20, which
  // lift the thread.
  t.run(12, [&](TarvosaThreadContext* ct) {
    EXPECT_EQ(tarvosaMonitor_enter(ct, low), TARVOSA_MONITOR_CEILING_VIOLATION);
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, low), nullptr);
    EXPECT_EQ(ct->dynamicPriority, 12);
    ASSERT_EQ(tarvosaMonitor_enter(ct, c15), 0);
    ASSERT_EQ(tarvosaMonitor_enter(ct, c20), 0);
    EXPECT_EQ(ct->ceilingPriority, 20);
    EXPECT_EQ(ct->dynamicPriority, 20);
    // The priority falls to 15, not to 12, because c15 is still held. Only the last exit brings
    // back the thread's own 12, with -1 for no ceiling.
    EXPECT_EQ(tarvosaMonitor_exit(ct, c20), 1);
    EXPECT_EQ(ct->ceilingPriority, 15);
    EXPECT_EQ(ct->dynamicPriority, 15);
    EXPECT_EQ(tarvosaMonitor_exit(ct, c15), 1);
    EXPECT_EQ(ct->ceilingPriority, -1);
    EXPECT_EQ(ct->dynamicPriority, 12);
    EXPECT_EQ(tarvosaMonitor_getCeiling(ct, c20), 20) << "a released monitor keeps its ceiling";
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, c20), nullptr);
  });
}

TEST(MonitorSingle, WaitsThatEndWithoutAnotherThread) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaObject other = t.newObject();
  t.run(5, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    EXPECT_EQ(tarvosaMonitor_notify(ct, m, false), 1) << "notify without waiters";

    // Set before the wait, which has no time limit: it must notice the interrupt before it blocks,
    // or the test hangs.
    ct->asyncException = t.interruptMarker;
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false),
              TARVOSA_WAIT_INTERRUPTED);
    EXPECT_EQ(ct->asyncException, nullptr) << "a plain interrupt is consumed";
    tarvosaThread_interruptContext(ct, ct, other);
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false),
              TARVOSA_WAIT_INTERRUPTED);
    EXPECT_EQ(ct->asyncException, other) << "another asynchronous exception stays pending";
    EXPECT_FALSE(tarvosaThread_interruptPending(ct)) << "its wake-up is taken";
    // The exception is still pending but no longer wakes the thread, so this wait needs a time-out
    // to end.
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 1, 0, false), TARVOSA_WAIT_TIMED_OUT)
        << "the next wait blocks";
    // The marker does not replace the pending exception. It only makes the thread wake again.
    tarvosaThread_interruptContext(ct, ct, t.interruptMarker);
    EXPECT_EQ(ct->asyncException, other);
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false),
              TARVOSA_WAIT_INTERRUPTED)
        << "an interrupt gives the wake-up back";
    tarvosaThread_interruptContext(ct, ct, nullptr);
    EXPECT_EQ(ct->asyncException, nullptr);
    EXPECT_FALSE(tarvosaThread_interruptPending(ct));

    // A steady clock cannot be set back during the wait. Only the lower bound is checked, since a
    // busy host may wake the thread later.
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 30, 0, false),
              TARVOSA_WAIT_TIMED_OUT);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
    EXPECT_EQ(nestCount(t.vm, m), 2) << "the nest count comes back";

    // The last argument makes the time absolute. A deadline one tick ago has its own result,
    // distinct from a time-out.
    int64_t now = tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr);
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, now - 1, 0, true),
              TARVOSA_WAIT_DEADLINE_PASSED);
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    EXPECT_EQ(ct->vm->waitListHead, nullptr);
    tarvosaMonitor_exit(ct, m);
    tarvosaMonitor_exit(ct, m);
  });
}
