// OS threads: creation, joining and attaching, auto-reset events and timed waits, pinning, and
// real-time priorities the OS refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tarvosa/os_thread.h"
#include "tarvosa/resources.h"

namespace {

// Ties the critical section to a test's scope. The tests leave it before that scope ends, so it is
// not destroyed while held.
struct Section {
  Section() { tarvosaOS_semaphoreInit(&cs); }
  ~Section() { tarvosaOS_semaphoreDestroy(&cs); }
  TarvosaCriticalSection cs;
};

void* exitAtOnce(void*) { return nullptr; }

// The steady clock keeps a change of the wall clock out of the measured wait. The cast rounds
// down: 19.9 ms counts as 19 and fails a check for 20.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

}  // namespace

TEST(OSThread, CreateJoinAndAttach) {
  TarvosaOSThread record = {};
  ASSERT_EQ(tarvosaOS_threadCreate(&record, TARVOSA_NATIVE_PRIORITY_NORMAL, 64 * 1024, exitAtOnce,
                                   nullptr),
            1);
  EXPECT_NE(record.threadId, 0u);
  EXPECT_EQ(tarvosaOS_threadJoin(&record, 10000), 1);
  EXPECT_EQ(record.handle, 0u);
  // The record can be used again because the join has cleared its handle.
  ASSERT_EQ(tarvosaOS_threadAttachCurrent(&record), 1);
  EXPECT_EQ(record.threadId, tarvosaOS_currentThreadId());
  tarvosaOS_threadDetach(&record);
  EXPECT_EQ(record.threadId, 0u);
}

TEST(OSThread, SignalBeforeTheWaitIsNotLostAndEventsResetThemselves) {
  Section s;
  TarvosaOSThread record = {};
  // Only the record's event is needed here, so there is no start routine and the test's own thread
  // does the waiting.
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  tarvosaOS_semaphoreEnter(&s.cs);
  tarvosaOS_threadSignal(&record);
  tarvosaOS_threadSignal(&record);
  EXPECT_EQ(tarvosaOS_threadWaitRelative(&record, &s.cs, TARVOSA_CLOCK_TICKS, 10000, 0), 1);
  EXPECT_EQ(record.event.word, 0) << "auto-reset: two signals wake one wait";
  auto start = std::chrono::steady_clock::now();
  // The event is spent, so this wait has to run its full 20 ms; a second signal left over would
  // end it early.
  tarvosaOS_threadWaitRelative(&record, &s.cs, TARVOSA_CLOCK_TICKS, 20, 0);
  EXPECT_GE(since(start).count(), 20);
  tarvosaOS_semaphoreLeave(&s.cs);
}

TEST(OSThread, LongTimeOutsDoNotWrapAround) {
  Section s;
  TarvosaOSThread record = {};
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  // Taken before the signaller starts, so that its 100 ms sleep lies wholly inside the measured
  // time.
  auto start = std::chrono::steady_clock::now();
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tarvosaOS_threadSignal(&record);
  });
  tarvosaOS_semaphoreEnter(&s.cs);
  // 2^32 + 5 ms: a 32-bit time-out would end after 5 ms, before the signal.
  tarvosaOS_threadWaitRelative(&record, &s.cs, TARVOSA_CLOCK_TICKS, (int64_t{1} << 32) + 5, 0);
  EXPECT_GE(since(start).count(), 100);
  tarvosaOS_semaphoreLeave(&s.cs);
  // The signaller uses record, so it has to end before record goes out of scope.
  signaller.join();
}

TEST(OSThread, AbsoluteDeadlineInThePastReturnsAtOnce) {
  Section s;
  TarvosaOSThread record = {};
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  for (int32_t clock : {TARVOSA_CLOCK_WALL, TARVOSA_CLOCK_TICKS}) {
    int32_t nanos;
    int64_t now = tarvosaTime_get(clock, nullptr, &nanos);
    // The section is not held here, unlike below: the deadline has already passed, so the answer
    // is -2 without a wait.
    EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, clock, now - 1, nanos), -2);
    // With 0 nanoseconds this is no later than the time just read, so it counts as past too.
    EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, clock, now, 0), -2);
  }
  tarvosaOS_semaphoreEnter(&s.cs);
  int64_t soon = tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr) + 20;
  // A deadline still ahead ends in 1 although nothing signals the record, so 1 does not tell a
  // signal from a time-out.
  EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, TARVOSA_CLOCK_TICKS, soon, 0), 1);
  EXPECT_GE(tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr), soon);
  tarvosaOS_semaphoreLeave(&s.cs);
}

TEST(OSThread, PinningStaysInsideTheProcessMaskAndUnpinningRestoresIt) {
  // On a thread of its own, so that the test process is not pinned.
  std::thread probe([] {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(tarvosaOS_initAffinitySupport(), 1);
    int cpu = tarvosaOS_vmProcessor();
    // The process may be allowed only some of the CPUs, so the one picked has to come from the
    // mask read before pinning.
    EXPECT_TRUE(CPU_ISSET(cpu, &before));
    cpu_set_t now;
    pthread_getaffinity_np(pthread_self(), sizeof now, &now);
    EXPECT_EQ(CPU_COUNT(&now), 1);
    EXPECT_TRUE(CPU_ISSET(cpu, &now));
    // Null means the calling thread here: its own mask is read back next and has to equal the
    // earlier one in full.
    tarvosaOS_threadUnpin(nullptr);
    pthread_getaffinity_np(pthread_self(), sizeof now, &now);
    EXPECT_TRUE(CPU_EQUAL(&now, &before));
  });
  probe.join();
}

TEST(OSThread, RefusedRealTimePriorityIsAResultNotAFailure) {
  TarvosaOSThread record = {};
  ASSERT_EQ(tarvosaOS_threadAttachCurrent(&record), 1);
  tarvosaOS_refuseRealtimePriorities = 1;
  EXPECT_EQ(tarvosaOS_threadSetPriority(&record, 10), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EPERM);
  EXPECT_EQ(tarvosaOS_threadSetPriority(&record, TARVOSA_NATIVE_PRIORITY_NORMAL), 1)
      << "the time-shared class stays allowed";
  // Put back here, or later tests in this process would be refused too.
  tarvosaOS_refuseRealtimePriorities = 0;
  // -1 differs from the expected 0, so the check passes only if the call really writes the
  // priority.
  int32_t priority = -1;
  EXPECT_EQ(tarvosaOS_threadGetPriority(&record, &priority), 1);
  EXPECT_EQ(priority, 0);
  tarvosaOS_threadDetach(&record);
}
