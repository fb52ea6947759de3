// The signal natives as the invoke adapters call them: sun.misc.Signal.handle0's handler words
// and old answers, POSIXSignalHandler's map, claims and ring, and RTSJSignalHandler's switch of
// the priority warning. The claims are the process's,
// so every case puts back what it changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "natives/natives_fixture.h"
#include "tarvosa/signal_thread.h"
#include "tarvosa/vm.h"

extern "C" {
int64_t Tar_sun_misc_Signal_handle0(TarvosaThreadContext* ct, int32_t number, int64_t handler);
int32_t Tar_javax_realtime_POSIXSignalHandler_init(TarvosaThreadContext* ct);
int32_t Tar_javax_realtime_POSIXSignalHandler_HandleSignal(TarvosaThreadContext* ct,
                                                           int32_t number);
int32_t Tar_javax_realtime_POSIXSignalHandler_getNextSignal(TarvosaThreadContext* ct);
void Tar_javax_realtime_POSIXSignalHandler_unclaimSignal(TarvosaThreadContext* ct, int32_t number);
int32_t Tar_javax_realtime_POSIXSignalHandler_getSystemSignal(TarvosaThreadContext* ct,
                                                              int32_t number);
void Tar_sun_misc_RTSJSignalHandler_disableWarnings0(TarvosaThreadContext* ct);
int32_t Tar_javax_realtime_PriorityScheduler_checkPriority(TarvosaThreadContext* ct,
                                                           int32_t priority);
}

namespace {
int64_t handle0(int32_t number, int64_t handler) {
  return Tar_sun_misc_Signal_handle0(NULL, number, handler);
}
}  // namespace

TEST(SignalHandle0, HandlerWordsAndOldAnswers) {
  // Each step: the word handed in and what the previous word comes back as.
  struct Step {
    int64_t handler;
    int64_t old;
  } steps[] = {{2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 1}, {0, 2}};
  for (const Step& s : steps) EXPECT_EQ(handle0(SIGUSR2, s.handler), s.old) << s.handler;
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), 0);
}

TEST(SignalHandle0, RefusesKeptSignalsAndNativeAddresses) {
  for (int32_t n : {0, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGKILL, SIGSEGV, SIGPIPE,
                    SIGSTOP, SIGSYS, 32, 33, 65, -1})
    EXPECT_EQ(handle0(n, 2), -1) << n;
  // A native handler's address, and words no handler has.
  for (int64_t word : {int64_t{3}, int64_t{-1}, int64_t{0x400000}})
    EXPECT_EQ(handle0(SIGUSR2, word), -1) << word;
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), 0);
}

// In a child: a signal the process started with ignored keeps SIG_IGN and takes no claim.
static void ignoredAtEntryStaysIgnored() {
  signal(SIGHUP, SIG_IGN);
  if (!tarvosaSignal_blockAtEntry()) exit(2);
  bool ok = handle0(SIGHUP, 2) == 1 && tarvosaSignal_claim(SIGHUP) == 0 && handle0(SIGINT, 2) == 0;
  exit(ok ? 0 : 3);
}

TEST(SignalHandle0, SignalIgnoredAtEntryStaysIgnored) {
  EXPECT_EXIT(ignoredAtEntryStaysIgnored(), ::testing::ExitedWithCode(0), "");
}

TEST(POSIXSignalHandler, MapClaimsAndRing) {
  struct Case {
    int32_t n;
    int32_t system;
  } cases[] = {{0, 0},   {1, 1},   {3, 0},  {6, 0},   {9, 0},   {10, 10},
               {40, 40}, {64, 64}, {65, 0}, {100, 0}, {101, 0}, {-5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_getSystemSignal(NULL, c.n), c.system) << c.n;
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_HandleSignal(NULL, SIGSEGV), 0);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_HandleSignal(NULL, SIGUSR2), 1);
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), TARVOSA_SIGNAL_POSIX);
  // Giving the claim up leaves a sun.misc.Signal handler's claim alone.
  tarvosaSignal_changeClaim(SIGUSR2, TARVOSA_SIGNAL_JAVA, 0);
  Tar_javax_realtime_POSIXSignalHandler_unclaimSignal(NULL, SIGUSR2);
  EXPECT_EQ(tarvosaSignal_claim(SIGUSR2), TARVOSA_SIGNAL_JAVA);
  tarvosaSignal_changeClaim(SIGUSR2, 0, TARVOSA_SIGNAL_JAVA);
  Tar_javax_realtime_POSIXSignalHandler_unclaimSignal(NULL, 0);
  Tar_javax_realtime_POSIXSignalHandler_unclaimSignal(NULL, 101);
  // init empties what the ring held; the reader then takes in order.
  TarvosaSignalRing* ring = tarvosaSignal_ring(TARVOSA_SIGNAL_CHANNEL_POSIX);
  tarvosaSignalRing_put(ring, SIGHUP);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_init(NULL), 1);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_getNextSignal(NULL), 0);
  tarvosaSignalRing_put(ring, SIGUSR1);
  tarvosaSignalRing_put(ring, SIGALRM);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_getNextSignal(NULL), SIGUSR1);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_getNextSignal(NULL), SIGALRM);
  EXPECT_EQ(Tar_javax_realtime_POSIXSignalHandler_getNextSignal(NULL), 0);
}

// After the switch, a refused priority gives no warning.
TEST_F(NativesTest, DisabledWarningsLeaveRefusedPrioritiesQuiet) {
  TarvosaVMData* vm = v.vm;
  int32_t savedFirst = vm->firstUnusablePriority;
  int32_t savedWarnings = vm->priorityWarnings;
  vm->firstUnusablePriority = 20;
  vm->priorityWarnings = 1;
  Tar_sun_misc_RTSJSignalHandler_disableWarnings0(ct);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Tar_javax_realtime_PriorityScheduler_checkPriority(ct, 25), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  vm->firstUnusablePriority = savedFirst;
  vm->priorityWarnings = savedWarnings;
}
