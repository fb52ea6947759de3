// OS threads, events and timed waits, pinning, clocks, platform and runtime-library signals,
// counted compare-and-swap loops.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tarvosa/os_thread.h"
#include "tarvosa/resources.h"

namespace {

// Initialises the critical section on construction and destroys it at the end of the scope, so a
// test that leaves early through a failed ASSERT still gives it back. The waits in these tests
// take its cs.
struct Section {
  Section() { tarvosaOS_semaphoreInit(&cs); }
  ~Section() { tarvosaOS_semaphoreDestroy(&cs); }
  TarvosaCriticalSection cs;
};

// Returns at once, so the join in the create test only has to outlast one thread's start and exit,
// far less than its 10000 limit.
void* exitAtOnce(void*) { return nullptr; }

// Whole milliseconds on the steady clock, which calendar changes do not move. The cast cuts
// fractions off: 19.9 ms becomes 19, so a check for at least 20 fails on any shorter wait.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

}  // namespace

TEST(OSThread, CreateJoinAndAttach) {
  TarvosaOSThread record = {};
  // ASSERT, because the join below needs a thread that was really created.
  ASSERT_EQ(tarvosaOS_threadCreate(&record, TARVOSA_NATIVE_PRIORITY_NORMAL, 64 * 1024, exitAtOnce,
                                   nullptr),
            1);
  EXPECT_NE(record.threadId, 0u);
  EXPECT_EQ(tarvosaOS_threadJoin(&record, 10000), 1);
  EXPECT_EQ(record.handle, 0u);
  // The same record is used again: the join must have cleared its handle, and attaching fills it
  // with the test's own thread.
  ASSERT_EQ(tarvosaOS_threadAttachCurrent(&record), 1);
  EXPECT_EQ(record.threadId, tarvosaOS_currentThreadId());
  tarvosaOS_threadDetach(&record);
  EXPECT_EQ(record.threadId, 0u);
}

TEST(OSThread, SignalBeforeTheWaitIsNotLostAndEventsResetThemselves) {
  Section s;
  TarvosaOSThread record = {};
  // No start function and no join: the test needs the record for its event.
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  tarvosaOS_semaphoreEnter(&s.cs);
  tarvosaOS_threadSignal(&record);
  tarvosaOS_threadSignal(&record);
  // A wait that reaches its deadline is expected to answer 1 too, as the absolute-deadline test
  // shows, so the 1 alone does not tell what ended this wait.
  EXPECT_EQ(tarvosaOS_threadWaitRelative(&record, &s.cs, TARVOSA_CLOCK_TICKS, 10000, 0), 1);
  EXPECT_EQ(record.event.word, 0) << "auto-reset: two signals wake one wait";
  auto start = std::chrono::steady_clock::now();
  // No signal is left, so this wait must last its full 20 ms. If the two signals had been counted,
  // the second would end it at once.
  tarvosaOS_threadWaitRelative(&record, &s.cs, TARVOSA_CLOCK_TICKS, 20, 0);
  EXPECT_GE(since(start).count(), 20);
  tarvosaOS_semaphoreLeave(&s.cs);
}

TEST(OSThread, LongTimeOutsDoNotWrapAround) {
  Section s;
  TarvosaOSThread record = {};
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  // Taken before the signaller exists, so its 100 ms sleep lies wholly inside the measured time.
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
  // The signaller uses record by reference, and a std::thread that is still joinable when
  // destroyed ends the process, so the join must come before the scope closes.
  signaller.join();
}

TEST(OSThread, AbsoluteDeadlineInThePastReturnsAtOnce) {
  Section s;
  TarvosaOSThread record = {};
  tarvosaOS_threadCreate(&record, 0, 0, nullptr, nullptr);
  for (int32_t clock : {TARVOSA_CLOCK_WALL, TARVOSA_CLOCK_TICKS}) {
    int32_t nanos;
    int64_t now = tarvosaTime_get(clock, nullptr, &nanos);
    // One millisecond ago with the same nanoseconds; the next line keeps the millisecond but drops
    // the nanoseconds to 0. Neither lies after the time just read, so both waits must answer -2.
    EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, clock, now - 1, nanos), -2);
    EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, clock, now, 0), -2);
  }
  tarvosaOS_semaphoreEnter(&s.cs);
  int64_t soon = tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr) + 20;
  EXPECT_EQ(tarvosaOS_threadWaitAbsolute(&record, &s.cs, TARVOSA_CLOCK_TICKS, soon, 0), 1);
  // The tick clock itself must have reached the deadline: the wait may end late but not early.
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
    // The chosen processor must come from the mask the thread had before, not just be one the
    // machine has.
    EXPECT_TRUE(CPU_ISSET(cpu, &before));
    cpu_set_t now;
    pthread_getaffinity_np(pthread_self(), sizeof now, &now);
    EXPECT_EQ(CPU_COUNT(&now), 1);
    EXPECT_TRUE(CPU_ISSET(cpu, &now));
    // The record is null here, and the checks that follow read the mask of the calling thread.
    tarvosaOS_threadUnpin(nullptr);
    pthread_getaffinity_np(pthread_self(), sizeof now, &now);
    EXPECT_TRUE(CPU_EQUAL(&now, &before));
  });
  probe.join();
}

TEST(OSThread, RefusedRealTimePriorityIsAResultNotAFailure) {
  TarvosaOSThread record = {};
  ASSERT_EQ(tarvosaOS_threadAttachCurrent(&record), 1);
  // Makes the platform layer refuse as an unprivileged process would be refused. It is global, so
  // it goes back to 0 below, or later tests in this process would meet the refusal too.
  tarvosaOS_refuseRealtimePriorities = 1;
  EXPECT_EQ(tarvosaOS_threadSetPriority(&record, 10), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EPERM);
  EXPECT_EQ(tarvosaOS_threadSetPriority(&record, TARVOSA_NATIVE_PRIORITY_NORMAL), 1)
      << "the time-shared class stays allowed";
  tarvosaOS_refuseRealtimePriorities = 0;
  // Starts at a value that is not expected, so a call that writes nothing is noticed.
  int32_t priority = -1;
  EXPECT_EQ(tarvosaOS_threadGetPriority(&record, &priority), 1);
  EXPECT_EQ(priority, 0);
  tarvosaOS_threadDetach(&record);
}

TEST(Clock, WallClockIsCalendarTimeAndTicksAreMonotonic) {
  int32_t nanos = -1;
  int64_t wall = tarvosaTime_get(TARVOSA_CLOCK_WALL, nullptr, &nanos);
  // Both sides are in seconds and are read one after the other, hence the tolerance of 5.
  EXPECT_NEAR(static_cast<double>(wall / 1000), static_cast<double>(time(nullptr)), 5.0);
  // The nanoseconds are the part below one millisecond, so they run from 0 to 999999.
  EXPECT_GE(nanos, 0);
  EXPECT_LT(nanos, 1000000);
  int64_t first = tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr);
  uint64_t stamp1 = 0, stamp2 = 0;
  ASSERT_EQ(tarvosaTime_getHighResolutionTimestamp(&stamp1), 1);
  ASSERT_EQ(tarvosaTime_getHighResolutionTimestamp(&stamp2), 1);
  EXPECT_LE(stamp1, stamp2);
  EXPECT_LE(first, tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr));
  char zone[16];
  ASSERT_EQ(tarvosaTime_getTimeZoneId(zone, sizeof zone), 1);
  EXPECT_EQ(std::string(zone).substr(0, 3), "GMT");
  // Five bytes are too few for the zone's name, and the call must answer 0 rather than cut the
  // name short.
  EXPECT_EQ(tarvosaTime_getTimeZoneId(zone, 5), 0);
}

TEST(Clock, UnknownClockStopsTheVM) {
  EXPECT_DEATH(tarvosaTime_get(2, nullptr, nullptr), "INTERNAL CASE ERROR: unhandled switch-case");
}

namespace {
// The handler gets no argument to reach its data through, so the counter and the event live at
// file level; the counter is atomic because the handler may run in the middle of other code.
std::atomic<int> handled{0};
TarvosaNativeSignal handlerEvent;
void countAndSend(int) {
  // Counted before the send, so a waiter woken by the send already sees the new number.
  handled++;
  tarvosaOS_nativeSignalSend(&handlerEvent);
}
}  // namespace

TEST(Signals, NamesAndNumbers) {
  struct Case {
    const char* name;
    int32_t number;
  } cases[] = {{"INT", SIGINT},   {"HUP", SIGHUP}, {"ABRT", SIGABRT}, {"CLD", SIGCHLD},
               {"TERM", SIGTERM}, {"EMT", -1},     {"UNUSED", -1},    {"NOSUCH", -1}};
  for (const Case& c : cases) EXPECT_EQ(tarvosaSignal_findByName(c.name), c.number) << c.name;
  // Starts as a real handler, so the test sees that the failing call overwrites it with null.
  TarvosaSignalHandler old = countAndSend;
  EXPECT_EQ(tarvosaSignal_getOldHandler(&old), 0);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 120);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(),
               "Retrieving the old signal handler is not supported !");
  EXPECT_EQ(tarvosaSignal_setHandler(countAndSend, 0), 0);
}

// In a child process, so that the handler and its signals reach no other test.
static void handlerRoundTrip() {
  // The chain stops at the first step that fails. Status 2 then means that the setup failed, while
  // 3 below means that the signals gave a wrong result.
  bool ok = tarvosaOS_nativeSignalNew(&handlerEvent) == 1 &&
            tarvosaSignal_setHandler(countAndSend, SIGUSR1) == 1 &&
            tarvosaSignal_raise(SIGUSR1) == 1 && tarvosaSignal_raise(SIGUSR1) == 1;
  if (!ok) exit(2);
  tarvosaOS_nativeSignalWait(&handlerEvent);
  struct pollfd readable = {handlerEvent.fd, POLLIN, 0};
  // One wait consumed both sends.
  exit(handled.load() == 2 && poll(&readable, 1, 0) == 0 && tarvosaSignal_setDefault(SIGUSR1) == 1
           ? 0
           : 3);
}

TEST(Signals, HandlerSetsAPlatformSignalThatWakesTheWaiterOnce) {
  EXPECT_EXIT(handlerRoundTrip(), ::testing::ExitedWithCode(0), "");
}

TEST(Atomics, CountedLoops) {
  volatile int32_t word = 5;
  int32_t attempts = 0;
  // Returns the old value 5 and leaves 8; the next call returns the new value, 8 - 10 = -2; the
  // increment returns the old -2 again. Nobody competes for the word, so one attempt is enough.
  EXPECT_EQ(tarvosaOS_atomicGetAndAdd(&word, 3, &attempts), 5);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(tarvosaOS_atomicAddAndGet(&word, -10, &attempts), -2);
  EXPECT_EQ(tarvosaOS_atomicGetAndIncrement(&word, &attempts), -2);
  // The sum must stay within an unsigned 32-bit word: 0xfffffff0 + 0x0f just fits, + 0x10 would
  // wrap. 5 - 5 reaches 0, 5 - 6 would go below it. A refused addition leaves the word as it was.
  struct Case {
    uint32_t start;
    int32_t delta;
    int32_t added;
    uint32_t after;
  } cases[] = {{0xfffffff0u, 0x0f, 1, 0xffffffffu},
               {0xfffffff0u, 0x10, 0, 0xfffffff0u},
               {5, -5, 1, 0},
               {5, -6, 0, 5}};
  for (const Case& c : cases) {
    volatile uint32_t bounded = c.start;
    EXPECT_EQ(tarvosaOS_atomicAddBounded(&bounded, c.delta, &attempts), c.added);
    EXPECT_EQ(bounded, c.after);
  }
  testing::internal::CaptureStdout();
  tarvosaOS_printCasStatistics();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "No CAS-retry statistics available, must #define TARVOSA_COLLECT_CAS_RETRY_STATISTICS\n");
}
