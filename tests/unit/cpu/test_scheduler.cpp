// The single CPU: one holder at a time, preemption at yield points, time slices among normal
// priorities, native state giving up the CPU and getting it back, Thread.yield.
#include <sched.h>
#include <unistd.h>

#include <chrono>

#include "cpu/thread_fixture.h"

using Log = std::vector<std::string>;

TEST(SchedulerCpu, HigherPriorityPreemptsAtTheNextYieldPointAndTheVictimKeepsItsPlace) {
  VMThreads t;
  TarvosaThreadContext* high = t.spawn(20, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("H");
    t.leaveVM();
  });
  TarvosaThreadContext* equal = t.spawn(12, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("E");
    t.leaveVM();
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("L1");
    t.leaveVM();
    VMThreads::startFrom(ct, equal, true);
    VMThreads::startFrom(ct, high, false);
    t.enterVM(ct);
    t.log("L2");
    EXPECT_EQ(ct->state, TARVOSA_STATE_RESCHEDULE);
    t.leaveVM();
    tarvosaScheduler_poll(ct);
    t.enterVM(ct);
    t.log("L3");
    t.leaveVM();
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"L1", "L2", "H", "L3", "E"}));
}

TEST(SchedulerCpu, EqualNormalPrioritiesShareTheCpuByTimeSlices) {
  VMThreads t(20 * 1000 * 1000);
  std::atomic<int> last{0};
  std::atomic<int> switches{0};
  auto spinner = [&](int id) {
    return [&, id](TarvosaThreadContext* ct) {
      while (switches.load() < 6) {
        t.enterVM(ct);
        if (last.exchange(id) != id) switches++;
        t.leaveVM();
        tarvosaScheduler_poll(ct);
      }
    };
  };
  TarvosaThreadContext* a = t.spawn(5, spinner(1));
  TarvosaThreadContext* b = t.spawn(5, spinner(2));
  t.start(a);
  t.start(b);
  t.joinAll();
  EXPECT_GE(switches.load(), 6);
}

TEST(SchedulerCpu, RealTimePrioritiesAreNotSliced) {
  VMThreads t(20 * 1000 * 1000);
  std::atomic<bool> secondRan{false};
  TarvosaThreadContext* b = t.spawn(15, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    secondRan = true;
    t.leaveVM();
  });
  t.run(15, [&](TarvosaThreadContext* ct) {
    // The equal thread is made ready by the CPU holder itself, so no start-up race decides
    // who runs first; for several ticks it must not get the CPU.
    VMThreads::startFrom(ct, b, true);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
      t.work(ct);
      EXPECT_FALSE(secondRan.load());
    }
  });
  t.joinAll();
  EXPECT_TRUE(secondRan.load());
}

TEST(SchedulerCpu, ThreadInNativeStateLosesTheCpuAndGetsItBackOnReturn) {
  VMThreads t;
  std::atomic<bool> otherRan{false};
  TarvosaThreadContext* other = t.spawn(5, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("B");
    otherRan = true;
    t.leaveVM();
  });
  t.run(5, [&](TarvosaThreadContext* ct) {
    t.work(ct);
    VMThreads::startFrom(ct, other, true);
    t.log("A native");
    tarvosaThread_enterNative(ct);
    while (!otherRan.load()) usleep(1000);
    tarvosaThread_leaveNative(ct);
    t.enterVM(ct);
    t.log("A back");
    t.leaveVM();
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"A native", "B", "A back"}));
}

TEST(SchedulerCpu, EnteringNativeServesAPostedRescheduleEvenWithPreemptionDisabled) {
  VMThreads t;
  TarvosaThreadContext* high = t.spawn(20, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("H");
    t.leaveVM();
  });
  t.run(12, [&](TarvosaThreadContext* ct) {
    tarvosaScheduler_disablePreemption(ct);
    VMThreads::startFrom(ct, high, false);
    EXPECT_EQ(ct->state, TARVOSA_STATE_RESCHEDULE);
    tarvosaThread_enterNative(ct);
    EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
    tarvosaThread_leaveNative(ct);
    tarvosaScheduler_enablePreemption(ct);
    t.enterVM(ct);
    t.log("L");
    t.leaveVM();
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"H", "L"}));
}

TEST(SchedulerCpu, YieldGivesTheCpuToAnEqualReadyThread) {
  VMThreads t;
  TarvosaThreadContext* other = t.spawn(7, [&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    t.log("B");
    t.leaveVM();
  });
  t.run(7, [&](TarvosaThreadContext* ct) {
    VMThreads::startFrom(ct, other, true);
    t.enterVM(ct);
    t.log("A1");
    t.leaveVM();
    tarvosaScheduler_yield(ct);
    t.enterVM(ct);
    t.log("A2");
    t.leaveVM();
  });
  t.joinAll();
  EXPECT_EQ(t.logged(), (Log{"A1", "B", "A2"}));
}

TEST(SchedulerCpu, JavaThreadStateOfRecords) {
  VMThreads t;
  TarvosaThreadContext* waiter = nullptr;
  TarvosaThreadContext* unstarted = t.spawn(5, [](TarvosaThreadContext*) {});
  EXPECT_EQ(tarvosaScheduler_javaThreadState(nullptr, unstarted), TARVOSA_JAVA_STATE_NEW);
  EXPECT_EQ(tarvosaScheduler_javaThreadState(nullptr, nullptr), TARVOSA_JAVA_STATE_NEW);
  waiter = t.run(5, [&](TarvosaThreadContext* ct) {
    EXPECT_EQ(tarvosaScheduler_javaThreadState(ct, ct), TARVOSA_JAVA_STATE_RUNNABLE);
  });
  t.start(unstarted);
  t.joinAll();
  EXPECT_EQ(tarvosaScheduler_javaThreadState(nullptr, waiter), TARVOSA_JAVA_STATE_TERMINATED);
}

// In a child process, so that neither the mask nor the pinning reaches other tests: restricted
// to keep, the VM pins itself to one of its processors, the CPU record names that processor and
// a VM thread runs there alone.
static void pinInside(const cpu_set_t& keep) {
  if (sched_setaffinity(0, sizeof keep, &keep) != 0) exit(2);
  if (tarvosaOS_initAffinitySupport() != 1) exit(3);
  int32_t pinned = tarvosaOS_vmProcessor();
  int32_t recorded = -1;
  int ranOn = -1;
  cpu_set_t threadMask;
  CPU_ZERO(&threadMask);
  {
    VMThreads t;
    recorded = t.vm->cpus->processor;
    t.run(5, [&](TarvosaThreadContext*) {
      ranOn = sched_getcpu();
      pthread_getaffinity_np(pthread_self(), sizeof threadMask, &threadMask);
    });
    t.joinAll();
  }
  fprintf(stderr, "pinned to %d, CPU record %d, VM thread ran on %d of %d\n", pinned, recorded,
          ranOn, CPU_COUNT(&threadMask));
  bool allowed = pinned >= 0 && CPU_ISSET(pinned, &keep);
  bool alone = CPU_COUNT(&threadMask) == 1 && CPU_ISSET(pinned, &threadMask);
  exit(allowed && recorded == pinned && ranOn == pinned && alone ? 0 : 4);
}

TEST(SchedulerCpuDeath, PinsToAnAllowedProcessorWhenTheMaskLeavesOutTheLowest) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> processors;
  for (int n = 0; n < CPU_SETSIZE; n++) {
    if (CPU_ISSET(n, &allowed)) processors.push_back(n);
  }
  cpu_set_t onlyHighest;
  CPU_ZERO(&onlyHighest);
  CPU_SET(processors.back(), &onlyHighest);
  EXPECT_EXIT(pinInside(onlyHighest), ::testing::ExitedWithCode(0), "") << "only the highest";
  if (processors.size() < 2) return;
  cpu_set_t allButLowest = allowed;
  CPU_CLR(processors.front(), &allButLowest);
  EXPECT_EXIT(pinInside(allButLowest), ::testing::ExitedWithCode(0), "") << "all but the lowest";
}

// A thread whose timed wait expires while a lower thread loops without calls takes the CPU at
// the lower thread's first yield point that finds a request: counted by the low thread's own
// count of served requests, not by time. Many queue sequence numbers pass while the low thread
// runs (as when other threads block and wake); its time on the CPU must not age it into the
// higher thread's class, where the higher one could only ask it to pass a sync point.
TEST(SchedulerCpu, TimedWaitExpiringOverALowerLoopTakesTheCpuAtItsNextServedRequest) {
  struct Case {
    int32_t high, low;
  };
  for (Case c : {Case{10, 5}, Case{6, 5}, Case{20, 5}, Case{20, 10}}) {
    SCOPED_TRACE("high " + std::to_string(c.high) + " over low " + std::to_string(c.low));
    VMThreads t;
    // Served requests that end the low loop when the hand-over does not come: a fault.
    constexpr uint32_t kGiveUp = 20;
    std::atomic<TarvosaThreadContext*> low{nullptr};
    std::atomic<bool> highRan{false};
    uint32_t served = 0;
    TarvosaThreadContext* high = t.spawn(c.high, [&](TarvosaThreadContext* ct) {
      tarvosaScheduler_enterVMLock(ct);
      t.vm->queueSeqCounter += 1000;
      uint32_t before = low.load()->servedRequests;
      tarvosaScheduler_blockAndWait(ct, TARVOSA_BLOCKED_UNSAFE_TIMED_PARK, TARVOSA_CLOCK_TICKS, 2,
                                    0, false);
      served = low.load()->servedRequests - before;
      tarvosaScheduler_exitVMLock(ct);
      highRan = true;
    });
    t.run(c.low, [&](TarvosaThreadContext* ct) {
      low = ct;
      uint32_t start = ct->servedRequests;
      VMThreads::startFrom(ct, high, true);
      while (!highRan.load() && ct->servedRequests - start < kGiveUp) {
        t.enterVM(ct);
        t.leaveVM();
        tarvosaScheduler_poll(ct);
      }
    });
    t.joinAll();
    EXPECT_TRUE(highRan.load());
    EXPECT_EQ(served, 1u);
  }
}
