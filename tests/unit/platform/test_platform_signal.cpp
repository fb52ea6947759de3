// Runtime-library signals: names and numbers, the old-handler query that tells only whether a
// signal is ignored, and a handler that wakes a waiter through a platform signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>

#include "tarvosa/os_thread.h"

namespace {
std::atomic<int> handled{0};
TarvosaNativeSignal handlerEvent;
void countAndSend(int) {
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
  EXPECT_EQ(tarvosaSignal_setHandler(countAndSend, 0), 0);
}

// In a child process: only SIG_IGN answers 1; a handler's address is never told.
static void ignoredQuery() {
  bool ok = tarvosaSignal_isIgnored(SIGUSR2) == 0 && signal(SIGUSR2, SIG_IGN) != SIG_ERR &&
            tarvosaSignal_isIgnored(SIGUSR2) == 1 &&
            tarvosaSignal_setHandler(countAndSend, SIGUSR2) == 1 &&
            tarvosaSignal_isIgnored(SIGUSR2) == 0 && tarvosaSignal_isIgnored(0) == 0;
  exit(ok ? 0 : 3);
}

TEST(Signals, OldHandlerQueryTellsOnlyWhetherASignalIsIgnored) {
  EXPECT_EXIT(ignoredQuery(), ::testing::ExitedWithCode(0), "");
}

// In a child process, so that the handler and its signals reach no other test.
static void handlerRoundTrip() {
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
