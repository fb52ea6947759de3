// The selector's wait over descriptor arrays and its wake-up handles, descriptors above 1024
// (poll has no fd_set to overflow), and interrupting every socket while threads close theirs.
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cpu/socket_fixture.h"

namespace {

using SocketLayer = RegistryTest;

// The three arrays of one wait.
struct Arrays {
  std::vector<int32_t> read, write, except;
  int32_t woken = -1;

  int32_t wait(int64_t timeout, int32_t wakeupFd) {
    int32_t* const fds[3] = {read.data(), write.data(), except.data()};
    return tarvosaResourcesSocket_pollArrays(fds, static_cast<int32_t>(read.size()), timeout,
                                             wakeupFd, &woken);
  }
};

// A descriptor number that is open nowhere: poll answers it with POLLNVAL.
int32_t closedDescriptor() {
  int32_t fd = dup(0);
  close(fd);
  return fd;
}

TEST_F(SocketTest, TheArraysKeepWhatIsReadyAndLoseTheRest) {
  int32_t closed = closedDescriptor();
  struct Case {
    const char* what;
    bool sendFirst;
    Arrays before, after;
  } cases[] = {
      {"nothing to read, the client can write",
       false,
       {{server.fd, server.fd}, {client.fd, -1}, {server.fd, -1}},
       {{-1, -1}, {client.fd, -1}, {-1, -1}}},
      {"a byte to read, asked for twice",
       true,
       {{server.fd, server.fd}, {-1, -1}, {-1, -1}},
       {{server.fd, server.fd}, {-1, -1}, {-1, -1}}},
      {"a closed descriptor answers every kind",
       false,
       {{closed}, {closed}, {closed}},
       {{closed}, {closed}, {closed}}},
      {"no entries at all", false, {{}, {}, {}}, {{}, {}, {}}},
  };
  for (Case& c : cases) {
    if (c.sendFirst) {
      ASSERT_EQ(tarvosaResourcesSocket_send(client.fd, "x", 1), 1);
    }
    ASSERT_EQ(c.before.wait(c.sendFirst ? 1000 : 0, -1), 1) << c.what << ": " << lastErrorText();
    EXPECT_EQ(c.before.read, c.after.read) << c.what;
    EXPECT_EQ(c.before.write, c.after.write) << c.what;
    EXPECT_EQ(c.before.except, c.after.except) << c.what;
    EXPECT_EQ(c.before.woken, 0) << c.what;
  }
}

// More entries than the stack holds take their room from the tracked heap.
TEST_F(SocketTest, ManyEntriesOfFewDescriptors) {
  ASSERT_EQ(tarvosaResourcesSocket_send(client.fd, "x", 1), 1);
  Arrays a;
  for (int i = 0; i < 300; i++) {
    a.read.push_back(i % 2 == 0 ? server.fd : client.fd);
    a.write.push_back(-1);
    a.except.push_back(-1);
  }
  ASSERT_EQ(a.wait(1000, -1), 1);
  for (int i = 0; i < 300; i++) EXPECT_EQ(a.read[i], i % 2 == 0 ? server.fd : -1) << i;
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 3) << "the three records and nothing else";
}

// Each signal ends exactly one wait once consumed; deleting twice, or a forged handle, is an
// error and never a stop.
TEST_F(SocketLayer, AWakeUpEndsOneWaitAndHandlesAreCheckedBeforeUse) {
  int64_t handle = 0;
  ASSERT_EQ(tarvosaResourcesSocket_createWakeupHandle(nullptr, &handle), 1);
  EXPECT_GT(handle, int64_t{0xFFFFFFFF}) << "a key of its own, not a descriptor";
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_WAKEUP_HANDLE, handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->wakeupRead, record->wakeupWrite);
  EXPECT_EQ(tarvosaResourcesSocket_signalWakeup(record), 1);
  Arrays none;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(none.wait(-1, record->wakeupRead), 1);
  EXPECT_EQ(none.woken, 1);
  EXPECT_LT(millisSince(start), 1000);
  EXPECT_EQ(tarvosaResourcesSocket_consumeWakeup(record), 1);
  start = std::chrono::steady_clock::now();
  ASSERT_EQ(none.wait(50, record->wakeupRead), 1);
  EXPECT_EQ(none.woken, 0);
  EXPECT_GE(millisSince(start), 50);
  tarvosaResourcesSocket_unclaim(record);

  EXPECT_EQ(tarvosaResourcesSocket_deleteWakeupHandle(nullptr, handle), 1);
  EXPECT_EQ(tarvosaResourcesSocket_deleteWakeupHandle(nullptr, handle), -1);
  EXPECT_EQ(lastErrorText(), "invalid wake-up handle");
  for (int64_t forged : {handle, handle + 1, int64_t{0}, int64_t{-1}, int64_t{3}})
    EXPECT_EQ(tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_WAKEUP_HANDLE, forged), nullptr);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_WAKEUP_HANDLE), 0);
}

// A deleted handle whose record a wait still holds stays open until the wait lets it go.
TEST_F(SocketLayer, DeletingAHandleInUseWaitsForItsLastClaim) {
  int64_t handle = 0;
  ASSERT_EQ(tarvosaResourcesSocket_createWakeupHandle(nullptr, &handle), 1);
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_WAKEUP_HANDLE, handle);
  ASSERT_NE(record, nullptr);
  int32_t wakeup = record->wakeupRead;
  EXPECT_EQ(tarvosaResourcesSocket_deleteWakeupHandle(nullptr, handle), 1);
  EXPECT_NE(fcntl(wakeup, F_GETFD), -1) << "still open for the claimant";
  Arrays none;
  ASSERT_EQ(none.wait(1000, wakeup), 1);
  EXPECT_EQ(none.woken, 1) << "the release woke the claimant";
  tarvosaResourcesSocket_unclaim(record);
  EXPECT_EQ(fcntl(wakeup, F_GETFD), -1) << "closed by the last claim";
}

// poll has no fd_set: a socket and a wake-up numbered above 1024 wait, receive and select.
TEST_F(SocketTest, DescriptorsAbove1024) {
  constexpr int32_t kHigh = 1100;
  rlim_t limit = raiseDescriptorLimit();
  if (limit < kHigh + 100) GTEST_SKIP() << "open-file limit " << limit;
  int32_t high = fcntl(server.fd, F_DUPFD_CLOEXEC, kHigh);
  ASSERT_GE(high, kHigh);
  Registered h = registerSocket(high);
  ASSERT_NE(h.record, nullptr);
  int32_t wakeup = fcntl(h.record->wakeupRead, F_DUPFD_CLOEXEC, kHigh);
  ASSERT_GE(wakeup, kHigh);
  close(h.record->wakeupRead);
  h.record->wakeupRead = h.record->wakeupWrite = wakeup;

  ASSERT_EQ(tarvosaResourcesSocket_send(client.fd, "abc", 3), 3);
  int32_t ready = 0, woken = 0;
  ASSERT_EQ(tarvosaResourcesSocket_wait(high, POLLIN, 1000, h.record, &ready, &woken), 1);
  EXPECT_NE(ready & POLLIN, 0);
  Arrays a{{high}, {high}, {-1}};
  ASSERT_EQ(a.wait(1000, wakeup), 1);
  EXPECT_EQ(a.read[0], high);
  EXPECT_EQ(a.woken, 0);
  char buffer[4];
  EXPECT_EQ(tarvosaResourcesSocket_receive(high, buffer, 4, nullptr, 0, h.record, 1000), 3);

  ASSERT_EQ(tarvosaResourcesSocket_interrupt(high), 1);
  Arrays b{{high}, {-1}, {-1}};
  ASSERT_EQ(b.wait(1000, wakeup), 1);
  EXPECT_EQ(b.woken, 1);
  EXPECT_EQ(tarvosaResourcesSocket_receive(high, buffer, 4, nullptr, 0, h.record, 1000), -1);
  EXPECT_EQ(lastErrorText(), "Interruptible receive: socket closed");
  removeSocket(h);
}

// No interrupt meets a record that is being released or a descriptor that was closed (the
// sanitizers watch the records; the walk claims each entry it visits).
TEST_F(SocketLayer, InterruptingEverySocketWhileThreadsCloseTheirs) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; t++) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRounds; i++) {
        Registered s = newRegisteredSocket();
        int64_t handle = 0;
        int32_t made = tarvosaResourcesSocket_createWakeupHandle(nullptr, &handle);
        removeSocket(s);
        if (made) tarvosaResourcesSocket_deleteWakeupHandle(nullptr, handle);
      }
      running--;
    });
  }
  int walks = 0;
  while (running > 0) {
    tarvosaResourcesSocket_interruptAll();
    walks++;
  }
  for (std::thread& w : workers) w.join();
  EXPECT_GT(walks, 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_WAKEUP_HANDLE), 0);
}

}  // namespace
