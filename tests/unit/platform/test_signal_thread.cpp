// The signal thread's map of handler numbers, its rings, where it routes a signal, and the thread
// itself in a child process: a claimed signal reaches its ring, an unclaimed one its default
// action.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "tarvosa/signal_thread.h"

TEST(SignalMap, IdentityForHandlerNumbersZeroForTheRest) {
  struct Case {
    int32_t n;
    int32_t system;  // what a handler may claim
    int32_t taken;   // whether the signal thread takes it
  } cases[] = {
      {-1, 0, 0},       {0, 0, 0},        {SIGHUP, 1, 1},   {SIGINT, 2, 1},   {SIGQUIT, 0, 1},
      {SIGILL, 0, 0},   {SIGTRAP, 0, 0},  {SIGABRT, 0, 0},  {SIGBUS, 0, 0},   {SIGFPE, 0, 0},
      {SIGKILL, 0, 0},  {SIGUSR1, 10, 1}, {SIGSEGV, 0, 0},  {SIGUSR2, 12, 1}, {SIGPIPE, 0, 0},
      {SIGALRM, 14, 1}, {SIGTERM, 15, 1}, {SIGCHLD, 17, 1}, {SIGSTOP, 0, 0},  {SIGTSTP, 20, 1},
      {SIGSYS, 0, 0},   {32, 0, 0},       {33, 0, 0},       {34, 34, 1},      {40, 40, 1},
      {62, 0, 0},       {63, 63, 1},      {64, 64, 1},      {65, 0, 0},       {100, 0, 0},
      {101, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tarvosaSignal_systemNumber(c.n), c.system) << c.n;
    EXPECT_EQ(tarvosaSignal_isTaken(c.n), c.taken) << c.n;
  }
}

TEST(SignalRing, HoldsOneLessThanItsSlotsAndDropsTheNext) {
  TarvosaSignalRing ring;
  tarvosaSignalRing_clear(&ring);
  EXPECT_EQ(tarvosaSignalRing_take(&ring), 0);
  for (int32_t i = 1; i < TARVOSA_SIGNAL_RING_SLOTS; i++)
    ASSERT_EQ(tarvosaSignalRing_put(&ring, i), 1) << i;
  EXPECT_EQ(tarvosaSignalRing_put(&ring, 7), 0);
  EXPECT_EQ(tarvosaSignalRing_take(&ring), 1);
  // The freed slot takes one more, at the wrap of the write index.
  EXPECT_EQ(tarvosaSignalRing_put(&ring, 64), 1);
  EXPECT_EQ(tarvosaSignalRing_put(&ring, 65), 0);
  for (int32_t i = 2; i < TARVOSA_SIGNAL_RING_SLOTS; i++)
    ASSERT_EQ(tarvosaSignalRing_take(&ring), i);
  EXPECT_EQ(tarvosaSignalRing_take(&ring), 64);
  EXPECT_EQ(tarvosaSignalRing_take(&ring), 0);
}

TEST(SignalRing, KeepsOrderAcrossManyWraps) {
  TarvosaSignalRing ring;
  tarvosaSignalRing_clear(&ring);
  int32_t next = 1;
  int32_t expected = 1;
  // Batches of 1..60 numbers: both indices wrap many times at changing offsets.
  for (int32_t round = 0; round < 200; round++) {
    int32_t batch = 1 + round % 60;
    for (int32_t i = 0; i < batch; i++) ASSERT_EQ(tarvosaSignalRing_put(&ring, next++ % 64 + 1), 1);
    for (int32_t i = 0; i < batch; i++)
      ASSERT_EQ(tarvosaSignalRing_take(&ring), expected++ % 64 + 1) << round;
    ASSERT_EQ(tarvosaSignalRing_take(&ring), 0);
  }
}

TEST(SignalRoute, ClaimsChooseTheChannelsUnclaimedQuitDumps) {
  const int32_t java = 1 << TARVOSA_SIGNAL_CHANNEL_JAVA;
  const int32_t posix = 1 << TARVOSA_SIGNAL_CHANNEL_POSIX;
  struct Case {
    int32_t n;
    int32_t claims;
    int32_t route;
  } cases[] = {
      {SIGUSR1, TARVOSA_SIGNAL_JAVA, java},
      {SIGUSR1, TARVOSA_SIGNAL_POSIX, posix},
      {SIGUSR1, TARVOSA_SIGNAL_JAVA | TARVOSA_SIGNAL_POSIX, java | posix},
      {SIGUSR1, TARVOSA_SIGNAL_IGNORED | TARVOSA_SIGNAL_POSIX, posix},
      {SIGUSR1, TARVOSA_SIGNAL_IGNORED, -1},
      {SIGUSR1, 0, 0},
      {SIGQUIT, 0, java},
      {SIGQUIT, TARVOSA_SIGNAL_IGNORED, java},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tarvosaSignal_route(c.n, c.claims), c.route) << c.n << " " << c.claims;
}

TEST(SignalClaim, ChangeAnswersTheOldWord) {
  EXPECT_EQ(tarvosaSignal_changeClaim(SIGUSR2, TARVOSA_SIGNAL_JAVA, 0), 0);
  EXPECT_EQ(tarvosaSignal_changeClaim(SIGUSR2, TARVOSA_SIGNAL_POSIX, TARVOSA_SIGNAL_JAVA),
            TARVOSA_SIGNAL_JAVA);
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), TARVOSA_SIGNAL_POSIX);
  tarvosaSignal_changeClaim(SIGUSR2, 0, TARVOSA_SIGNAL_POSIX);
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), 0);
  EXPECT_EQ(tarvosaSignal_changeClaim(0, TARVOSA_SIGNAL_JAVA, 0), 0);
  EXPECT_EQ(tarvosaSignal_claim(0), 0);
  EXPECT_EQ(tarvosaSignal_claim(65), 0);
}

// In a child: the process's signals blocked, the thread started; a claimed USR1 lands in both
// claimed rings, an unclaimed CHLD does nothing, an unclaimed USR2 ends the process.
static void claimedThenUnclaimed() {
  if (!tarvosaSignal_blockAtEntry() || !tarvosaSignal_startThread()) exit(2);
  tarvosaSignal_changeClaim(SIGUSR1, TARVOSA_SIGNAL_JAVA | TARVOSA_SIGNAL_POSIX, 0);
  kill(getpid(), SIGUSR1);
  for (int32_t channel : {TARVOSA_SIGNAL_CHANNEL_JAVA, TARVOSA_SIGNAL_CHANNEL_POSIX}) {
    tarvosaOS_nativeSignalWait(tarvosaSignal_wakeup(channel));
    if (tarvosaSignalRing_take(tarvosaSignal_ring(channel)) != SIGUSR1) exit(3);
  }
  kill(getpid(), SIGCHLD);
  kill(getpid(), SIGUSR2);
  sleep(20);
  exit(4);
}

TEST(SignalThread, ClaimedSignalsReachTheRingsUnclaimedOnesTheirDefaultAction) {
  EXPECT_EXIT(claimedThenUnclaimed(), ::testing::KilledBySignal(SIGUSR2), "");
}

// In a child: a signal the process started with ignored stays ignored; the thread stops.
static void ignoredAtEntryThenStop() {
  signal(SIGHUP, SIG_IGN);
  if (!tarvosaSignal_blockAtEntry() || !tarvosaSignal_startThread()) exit(2);
  if (tarvosaSignal_ignoredAtEntry(SIGHUP) != 1 || tarvosaSignal_ignoredAtEntry(SIGINT) != 0)
    exit(3);
  tarvosaSignal_changeClaim(SIGUSR1, TARVOSA_SIGNAL_JAVA, 0);
  kill(getpid(), SIGHUP);
  kill(getpid(), SIGUSR1);
  tarvosaOS_nativeSignalWait(tarvosaSignal_wakeup(TARVOSA_SIGNAL_CHANNEL_JAVA));
  if (tarvosaSignalRing_take(tarvosaSignal_ring(TARVOSA_SIGNAL_CHANNEL_JAVA)) != SIGUSR1) exit(4);
  tarvosaSignal_stopThread();
  exit(tarvosaSignal_dropped() == 0 ? 0 : 5);
}

TEST(SignalThread, SignalsIgnoredAtEntryStayIgnoredAndTheThreadStops) {
  EXPECT_EXIT(ignoredAtEntryThenStop(), ::testing::ExitedWithCode(0), "");
}
