// Monitors between VM threads: hand-over by priority, priority inheritance, deadlock detection
// and its report, notify and notifyAll, interrupts of waiters.
#include "cpu/thread_fixture.h"

using Log = std::vector<std::string>;

// Both conditions are needed: the state alone would also fit a thread blocked on something else.
// Tests use this to be sure that a waiter is in the queue before they go on.
static bool queuedOn(TarvosaThreadContext* thread, TarvosaObject object) {
  return thread->enteringMonitor == object && thread->state == TARVOSA_STATE_BLOCKED;
}

// The threads queue as W12, W15a, W13, W15b and must get m as W15a, W15b, W13, W12: W15b passes
// W13 by priority but stays behind W15a, which came first.
TEST(MonitorThreads, ReleaseHandsTheMonitorToTheBestWaiterFirstComeAmongEquals) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaObject pause = t.newObject();
  std::vector<TarvosaThreadContext*> waiters;
  // Builds a thread body. The name and the flag are copied because the body runs after this call
  // has returned, when its parameters are gone.
  auto waiter = [&](const char* name, bool last) {
    return [&, name, last](TarvosaThreadContext* ct) {
      ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
      t.enterVM(ct);
      t.log(name);
      // Set for W12 only, which has the lowest priority and so gets m when the queue is empty.
      if (last) {
        // The shift drops the area index bits and leaves the lock bits.
        uint32_t bits = m[OBJECT_MONITOR] >> 8;
        EXPECT_GE(bits, TARVOSA_LOCK_THIN_LOWEST) << "thin again once nobody is queued";
        EXPECT_EQ(tarvosaMonitor_getOwner(ct, m), ct);
      }
      t.leaveVM();
      tarvosaMonitor_exit(ct, m);
    };
  };
  waiters.push_back(t.spawn(12, waiter("W12", true)));
  waiters.push_back(t.spawn(15, waiter("W15a", false)));
  waiters.push_back(t.spawn(13, waiter("W13", false)));
  waiters.push_back(t.spawn(15, waiter("W15b", false)));
  t.run(25, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    // Queued one by one in an order that is not the priority order.
    for (TarvosaThreadContext* w : waiters) {
      // The holder at 25 outranks all four, so a waiter can queue only while waitUntil lets it
      // run. Waiting for each in turn fixes the order of arrival.
      VMThreads::startFrom(ct, w, true);
      VMThreads::waitUntil(ct, pause, [&] { return queuedOn(w, m); });
    }
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 1);
    // W15a has not run yet, since this thread at 25 keeps the CPU. It can own m only because the
    // exit itself passed it on.
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, m), waiters[1]) << "ownership passes at the release";
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"W15a", "W15b", "W13", "W12"}));
}

// The thread at 12 holds m when the one at 20 blocks on it. Lifted to 20, the owner runs before
// the ready thread at 15, logs, and releases m. Without the lift, Mid would come first in the log.
TEST(MonitorThreads, PriorityInheritanceLiftsTheOwnerAndDropsItOnExit) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaThreadContext* middle = t.spawn(15, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("Mid");
    t.leaveVM();
  });
  TarvosaThreadContext* high = t.spawn(20, [&](TarvosaThreadContext* ct) {
    // Started before the enter blocks, so that Mid is ready and competes with the owner of m.
    VMThreads::startFrom(ct, middle, true);
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    t.enterVM(ct);
    t.log("H");
    t.leaveVM();
    tarvosaMonitor_exit(ct, m);
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    VMThreads::startFrom(ct, high, true);
    t.enterVM(ct);
    t.log("L " + std::to_string(ct->dynamicPriority));
    t.leaveVM();
    tarvosaMonitor_exit(ct, m);
    // The exit ended the lift, so H and Mid both finish before this thread goes on at 12.
    t.enterVM(ct);
    t.log("L " + std::to_string(ct->dynamicPriority));
    t.leaveVM();
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"L 20", "H", "Mid", "L 12"}));
}

// The second thread holds b and queues on a. When the first, which holds a, tries b, the cycle
// closes and both enters return the deadlock result.
TEST(MonitorThreads, EnteringIntoACycleReturnsDeadlockToBothThreads) {
  VMThreads t;
  TarvosaObject a = t.newObject();
  TarvosaObject b = t.newObject();
  std::atomic<int> secondResult{-1};
  TarvosaThreadContext* second = t.spawn(15, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, b), 0);
    // Blocks at first, as there is no cycle yet. The result arrives when the other thread asks for
    // b.
    secondResult = tarvosaMonitor_enter(ct, a);
    EXPECT_FALSE(tarvosaMonitor_isOwner(ct, a)) << "a thread on the cycle gives its monitor up";
    tarvosaMonitor_exit(ct, b);
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, a), 0);
    VMThreads::startFrom(ct, second, true);
    // Without this the enter of b below would not close a cycle.
    EXPECT_TRUE(queuedOn(second, a));
    EXPECT_EQ(tarvosaMonitor_enter(ct, b), TARVOSA_MONITOR_DEADLOCK);
    EXPECT_FALSE(tarvosaMonitor_isOwner(ct, b));
    tarvosaMonitor_exit(ct, a);
  });
  t.joinAll();
  EXPECT_EQ(secondResult.load(), TARVOSA_MONITOR_DEADLOCK);
}

// The waiter holds y and x and waits on x, which frees only x. The taker gets x and queues on y.
// The interrupt then makes the waiter need x again, which closes the cycle inside wait, where no
// error can be returned.
TEST(MonitorThreads, DeadlockWhenReturningFromWaitIsReported) {
  VMThreads t;
  TarvosaObject x = t.newObject();
  TarvosaObject y = t.newObject();
  TarvosaThreadContext* taker = t.spawn(15, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, x), 0);
    tarvosaMonitor_enter(ct, y);
  });
  TarvosaThreadContext* waiter = t.run(12, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, y), 0);
    ASSERT_EQ(tarvosaMonitor_enter(ct, x), 0);
    // The taker first blocks on x, and gets it when the wait below releases it.
    VMThreads::startFrom(ct, taker, true);
    tarvosaMonitor_wait(ct, x, TARVOSA_CLOCK_TICKS, 0, 0, false);
  });
  // Polled from the host thread. Interrupting before the taker holds x and queues on y would just
  // end the wait, with no deadlock to report.
  while (!(queuedOn(taker, y) && (waiter->blockingReasons & TARVOSA_BLOCKED_MONITOR_WAIT)))
    usleep(1000);
  // Capturing starts before the interrupter, whose call sets off the report, and ends after it is
  // joined, so that the text is complete.
  testing::internal::CaptureStderr();
  TarvosaThreadContext* interrupter = t.run(20, [&](TarvosaThreadContext* ct) {
    tarvosaThread_interruptContext(ct, waiter, t.interruptMarker);
  });
  // Joins this one thread and not all, because the waiter is still stuck in wait.
  ASSERT_TRUE(tarvosaOS_threadJoin(&interrupter->osThread, kHangGuardMs));
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      report.find(
          "Deadlock detected! Could not throw com.orvel.tarvosa.lang.DeadLockError, because "
          "deadlock occurred when returning from wait and we cannot return without holding the "
          "lock. thread "),
      std::string::npos);
  EXPECT_NE(report.find("Tried to enter lock for object: "), std::string::npos) << report;
  EXPECT_NE(report.find("Tried to enter lock after wait for object: "), std::string::npos)
      << report;
  // Each message is followed by the stack of the thread it names first: the queued thread's,
  // then the one that returns from wait.
  EXPECT_NE(report.find("')\nJava stack is empty.\nDeadlock detected!"), std::string::npos)
      << report;
  EXPECT_NE(report.find("'))\nJava stack top frame is LAST_FRAME\n"), std::string::npos) << report;
  // The result is kept in the context although wait does not return it to its caller.
  EXPECT_EQ(waiter->enterResult, TARVOSA_MONITOR_DEADLOCK);
  // The waiter cannot leave the deadlock by itself, so both threads are asked to end.
  tarvosaScheduler_requestTermination(nullptr, waiter);
  tarvosaScheduler_requestTermination(nullptr, taker);
}

TEST(MonitorThreads, NotifyHandsTheMonitorBackToTheWaiter) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  std::atomic<int> result{-1};
  TarvosaThreadContext* notifier = t.spawn(12, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    EXPECT_EQ(tarvosaMonitor_notify(ct, m, false), 1);
    // Logged before the exit. The waiter needs m to return from wait, so "woken" cannot come
    // first.
    t.log("notified");
    tarvosaMonitor_exit(ct, m);
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    // Started while m is held: the notifier cannot enter before the wait releases m, so its notify
    // cannot come too early and be lost.
    VMThreads::startFrom(ct, notifier, true);
    result = tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false);
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    t.log("woken");
    tarvosaMonitor_exit(ct, m);
  });
  t.joinAll();
  EXPECT_EQ(result.load(), TARVOSA_WAIT_NOTIFIED);
  EXPECT_EQ(t.logged(), (Log{"notified", "woken"}));
}

// Both threads nest past the lock word: the owner's levels leave with its last exit and the
// waiter's come back whole when the monitor is handed to it.
TEST(MonitorThreads, HandOverKeepsLevelsPastTheLockWord) {
  constexpr int kDepth = 300;
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaThreadContext* notifier = t.spawn(12, [&](TarvosaThreadContext* ct) {
    for (int i = 0; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    EXPECT_EQ(tarvosaMonitor_notify(ct, m, false), 1);
    for (int i = 1; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_exit(ct, m), 1);
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 1);
    EXPECT_FALSE(tarvosaMonitor_isOwner(ct, m));
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    // One level more than the notifier's 300, so a count mixed up between the two threads would
    // show in the exits below.
    for (int i = 0; i < kDepth + 1; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    VMThreads::startFrom(ct, notifier, true);
    EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false), TARVOSA_WAIT_NOTIFIED);
    for (int i = 0; i < kDepth; i++) ASSERT_EQ(tarvosaMonitor_exit(ct, m), 1);
    // After 300 exits the last of the 301 levels is still there.
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    EXPECT_EQ(tarvosaMonitor_exit(ct, m), 1);
    EXPECT_EQ(tarvosaMonitor_getOwner(ct, m), nullptr);
  });
  t.joinAll();
}

// All three waiters have priority 12, so the order in the log comes from the wait list and not
// from priorities.
TEST(MonitorThreads, NotifyAllMovesEveryWaiterInWaitListOrder) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  TarvosaObject pause = t.newObject();
  std::vector<TarvosaThreadContext*> waiters;
  for (const char* name : {"W1", "W2", "W3"}) {
    waiters.push_back(t.spawn(12, [&, name](TarvosaThreadContext* ct) {
      ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
      EXPECT_EQ(tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false),
                TARVOSA_WAIT_NOTIFIED);
      t.log(name);
      tarvosaMonitor_exit(ct, m);
    }));
  }
  t.run(14, [&](TarvosaThreadContext* ct) {
    for (TarvosaThreadContext* w : waiters) VMThreads::startFrom(ct, w, true);
    // All three must be waiting before the notify: one that came later would miss it and wait for
    // ever.
    VMThreads::waitUntil(ct, pause, [&] {
      for (TarvosaThreadContext* w : waiters)
        if (w->waitObject != m) return false;
      return true;
    });
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    EXPECT_EQ(tarvosaMonitor_notify(ct, m, true), 1);
    // Checked while m is still held: the notify itself empties the wait list, before any waiter
    // can return.
    EXPECT_EQ(t.vm->waitListHead, nullptr);
    tarvosaMonitor_exit(ct, m);
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"W1", "W2", "W3"}));
}

TEST(MonitorThreads, InterruptWakesAWaiter) {
  VMThreads t;
  TarvosaObject m = t.newObject();
  std::atomic<int> result{-1};
  // Set by the waiter itself: it may run before run() returns.
  std::atomic<TarvosaThreadContext*> waiter{nullptr};
  TarvosaThreadContext* interrupter = t.spawn(12, [&](TarvosaThreadContext* ct) {
    // The interrupter never enters m, so the lock does not hold it back. It relies on equal
    // priority to run only once the waiter has blocked, which this checks.
    EXPECT_TRUE(waiter.load()->blockingReasons & TARVOSA_BLOCKED_MONITOR_WAIT);
    tarvosaThread_interruptContext(ct, waiter, t.interruptMarker);
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    waiter = ct;
    ASSERT_EQ(tarvosaMonitor_enter(ct, m), 0);
    VMThreads::startFrom(ct, interrupter, true);
    result = tarvosaMonitor_wait(ct, m, TARVOSA_CLOCK_TICKS, 0, 0, false);
    // An interrupted wait also takes the monitor back before it returns.
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, m));
    EXPECT_EQ(ct->asyncException, nullptr);
    EXPECT_EQ(ct->waitObject, nullptr);
    tarvosaMonitor_exit(ct, m);
  });
  t.joinAll();
  EXPECT_EQ(result.load(), TARVOSA_WAIT_INTERRUPTED);
}
