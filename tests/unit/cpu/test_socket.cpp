// The socket layer without a VM (ct NULL), over loopback: time-outs, interrupts, refused and
// timed-out connects, accept, release, bind errors, descriptors above 1024 and the selector's
// wait over descriptor arrays with its wake-up handles.
#include <errno.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <functional>
#include <thread>
#include <vector>

#include "cpu/socket_fixture.h"

namespace {

using SocketLayer = RegistryTest;

// Nothing is sent, so each receive can end only by its time-out. Zero means look once and fail
// with EWOULDBLOCK; 50 means wait and fail with ETIMEDOUT.
TEST_F(SocketTest, ReceiveFailsAtItsTimeOut) {
  struct Case {
    int64_t timeout;
    int32_t code;
    const char* message;
    // The lower bound is inclusive and the upper exclusive: the 50 ms row passes from 50 to 499
    // ms, so returning early fails it as surely as overrunning.
    int64_t atLeastMs, belowMs;
  } cases[] = {
      {0, EWOULDBLOCK, "receive would block", 0, 50},
      {50, ETIMEDOUT, "receive timed out", 50, 500},
  };
  for (const Case& c : cases) {
    char byte;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        tarvosaResourcesSocket_receive(server.fd, &byte, 1, nullptr, 0, server.record, c.timeout),
        -1);
    int64_t ms = millisSince(start);
    EXPECT_EQ(tarvosaOS_getNativeLastError(), c.code) << c.timeout;
    EXPECT_EQ(lastErrorText(), c.message);
    EXPECT_GE(ms, c.atLeastMs);
    EXPECT_LT(ms, c.belowMs);
  }
}

TEST_F(SocketTest, ReceivePeeksAndReadsWhatWasSent) {
  ASSERT_EQ(tarvosaResourcesSocket_send(client.fd, "abc", 3), 3);
  char buffer[8] = {};
  // The fifth argument, 1, peeks. Eight bytes are asked for and three come back: a receive returns
  // what is there and does not wait to fill the buffer.
  EXPECT_EQ(tarvosaResourcesSocket_receive(server.fd, buffer, 8, nullptr, 1, server.record, 1000),
            3);
  EXPECT_EQ(tarvosaResourcesSocket_receive(server.fd, buffer, 8, nullptr, 0, server.record, 1000),
            3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // With the stream empty again, a time-out of 0 gives the -1 at once instead of waiting for bytes
  // that never come.
  EXPECT_EQ(tarvosaResourcesSocket_receive(server.fd, buffer, 8, nullptr, 0, server.record, 0), -1)
      << "the peek left the bytes, the read took them";
}

// The record stays interrupted: every later wait on it ends at once.
TEST_F(SocketTest, AnInterruptEndsAnUnboundedReceiveAndEveryLaterOne) {
  // The receiver thread writes both variables and this thread reads them only after the join, so
  // they need no lock.
  int32_t result = 0;
  std::string message;
  std::thread receiver([&] {
    char byte;
    // A time-out of -1 sets no limit: if the interrupt did not end this wait, the join below would
    // hang.
    result = tarvosaResourcesSocket_receive(server.fd, &byte, 1, nullptr, 0, server.record, -1);
    message = lastErrorText();
  });
  // Gives the receiver time to reach its wait. Should it be later than that, the interrupted
  // record fails its receive with the same message.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tarvosaResourcesSocket_interrupt(server.fd), 1);
  receiver.join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(message, "Interruptible receive: socket closed");
  char byte;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tarvosaResourcesSocket_receive(server.fd, &byte, 1, nullptr, 0, server.record, 5000),
            -1);
  // The receive was allowed 5000 ms, so ending below 1000 shows that the interrupt ended it and
  // not the time-out.
  EXPECT_LT(millisSince(start), 1000);
  EXPECT_EQ(lastErrorText(), "Interruptible receive: socket closed");
  EXPECT_EQ(server.record->interrupted, 1);
}

// More than the socket buffers hold goes out while the peer reads; an interrupted record
// sends nothing more.
TEST_F(SocketTest, InterruptibleSendSendsEverythingUntilInterrupted) {
  // 4 << 20 is 4194304 bytes; at no more than 65536 a call, the reader needs at least 64 receives.
  constexpr int32_t kBytes = 4 << 20;
  std::vector<char> out(kBytes, 'x');
  int64_t received = 0;
  // The reader must run before the send starts: once the buffers are full, the send can go on only
  // as the peer drains them.
  std::thread reader([&] {
    std::vector<char> in(65536);
    while (received < kBytes) {
      int32_t n = tarvosaResourcesSocket_receive(server.fd, in.data(), 65536, nullptr, 0,
                                                 server.record, 5000);
      // An error, a time-out or the end of the stream leaves the loop, so a broken transfer shows
      // as a short count after the join and not as a hang.
      if (n <= 0) break;
      received += n;
    }
  });
  EXPECT_EQ(tarvosaResourcesSocket_sendInterruptible(client.fd, out.data(), kBytes, client.record),
            kBytes);
  reader.join();
  EXPECT_EQ(received, kBytes);
  ASSERT_EQ(tarvosaResourcesSocket_interrupt(client.fd), 1);
  // A single byte would fit the drained buffers, so only the interrupt can make this send fail.
  EXPECT_EQ(tarvosaResourcesSocket_sendInterruptible(client.fd, "x", 1, client.record), -1);
  EXPECT_EQ(lastErrorText(), "Interruptible send: socket closed");
}

TEST_F(SocketTest, InterruptingASocketWithoutEntryFailsWithoutStopping) {
  EXPECT_EQ(tarvosaResourcesSocket_interrupt(123456), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EBADF);
  EXPECT_EQ(lastErrorText(), "Socket closed");
}

// The port is free again once its listener is gone.
TEST_F(SocketLayer, ConnectToAClosedPortIsRefusedAndTheSocketBlocksAgain) {
  TarvosaSocketAddress address;
  Registered listener = newListener(1, &address);
  ASSERT_NE(listener.record, nullptr);
  removeSocket(listener);
  Registered s = newRegisteredSocket();
  ASSERT_NE(s.record, nullptr);
  // Connect reports failure as 0 and success as 1, unlike send and receive, which fail with -1.
  EXPECT_EQ(tarvosaResourcesSocket_connect(nullptr, s.fd, &address, 2000), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ECONNREFUSED);
  EXPECT_EQ(lastErrorText(), "Connection refused");
  EXPECT_TRUE(isBlocking(s.fd));
  removeSocket(s);
}

// With a backlog of 0 the listener takes one connection; the next one's SYN is dropped.
TEST_F(SocketLayer, ConnectToAFullAcceptQueueTimesOutWithItsMessage) {
  TarvosaSocketAddress address;
  Registered listener = newListener(0, &address);
  ASSERT_NE(listener.record, nullptr);
  Registered first = newRegisteredSocket(), second = newRegisteredSocket();
  ASSERT_EQ(tarvosaResourcesSocket_connect(nullptr, first.fd, &address, 2000), 1);
  // Non-blocking, so that the plain connect returns with its handshake unfinished; a blocking one
  // would hold this thread while the kernel repeats the SYN. Its result is therefore not checked.
  fcntl(second.fd, F_SETFL, O_NONBLOCK);
  tarvosaResourcesSocket_connectPlain(second.fd, &address);
  Registered timed = newRegisteredSocket();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tarvosaResourcesSocket_connect(nullptr, timed.fd, &address, 100), 0);
  int64_t ms = millisSince(start);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ETIMEDOUT);
  EXPECT_EQ(lastErrorText(), "connect timed out");
  EXPECT_GE(ms, 100);
  EXPECT_LT(ms, 1000);
  // A descriptor left non-blocking would make later plain calls on it fail with EAGAIN where they
  // should wait.
  EXPECT_TRUE(isBlocking(timed.fd));
  for (const Registered& s : {timed, second, first, listener}) removeSocket(s);
}

TEST_F(SocketTest, AcceptRefusesANullOutPointerAndTimesOut) {
  EXPECT_EQ(tarvosaResourcesSocket_accept(nullptr, listener.fd, nullptr, 0), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EINVAL);
  EXPECT_EQ(lastErrorText(), "new fd ptr is NULL");
  // Starts as 7 so that the -1 expected below proves that a failed accept overwrites the out
  // value.
  int32_t fd = 7;
  EXPECT_EQ(tarvosaResourcesSocket_accept(nullptr, listener.fd, &fd, 0), 0);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(lastErrorText(), "accept would block");
  EXPECT_EQ(tarvosaResourcesSocket_accept(nullptr, listener.fd, &fd, 20), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ETIMEDOUT);
  EXPECT_EQ(lastErrorText(), "accept timed out");
  EXPECT_TRUE(isBlocking(listener.fd));
  EXPECT_EQ(tarvosaResourcesSocket_hasRecord(server.fd), 1);
}

// A listener whose entry is removed while a thread waits in accept: the claim keeps its
// descriptor open, the release wakes the wait, and the last claim closes it.
TEST_F(SocketTest, RemovingAListenerEndsTheAcceptWaitingOnIt) {
  // Starts as 1, the success value, so the 0 expected after the join must come from the accept.
  int32_t result = 1;
  std::string message;
  std::thread acceptor([&] {
    int32_t fd;
    result = tarvosaResourcesSocket_accept(nullptr, listener.fd, &fd, 5000);
    message = lastErrorText();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tarvosaResources_removeNoCt(listener.fd, TARVOSA_RESOURCE_SOCKET), 1);
  acceptor.join();
  // The last claim ended with the accept and the record went with it; the fixture must not keep a
  // pointer to it.
  listener.record = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(message, "accept interrupted");
  EXPECT_EQ(tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_SOCKET, listener.fd), nullptr);
}

TEST_F(SocketLayer, ReleasingASocketTwiceFreesItsRecordOnce) {
  Registered s = newRegisteredSocket();
  ASSERT_NE(s.record, nullptr);
  EXPECT_EQ(tarvosaResources_removeNoCt(s.fd, TARVOSA_RESOURCE_SOCKET), 1);
  EXPECT_EQ(tarvosaResources_removeNoCt(s.fd, TARVOSA_RESOURCE_SOCKET), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), TARVOSA_RESOURCE_ERROR_NOT_REGISTERED);
  // F_GETFD fails only on a number that is not open, so this check must come before anything that
  // could open a descriptor and reuse the number.
  EXPECT_EQ(fcntl(s.fd, F_GETFD), -1) << "closed";
}

TEST_F(SocketTest, FailuresNameTheirCause) {
  int32_t fd = -1;
  // This descriptor is never registered, so no release closes it and the test does so itself at
  // the end.
  ASSERT_EQ(tarvosaResourcesSocket_socket(&fd), 1);
  TarvosaSocketAddress elsewhere;
  // TEST-NET-1: an address no interface of this machine has.
  tarvosaResourcesSocket_ipv4Address(&elsewhere, 0xC0000201, 0);
  struct Case {
    const char* what;
    // The rows run in order on one descriptor. A refused bind leaves it unbound, so the second row
    // can try again with another address.
    std::function<int32_t()> run;
    int32_t code;
    const char* message;
  } cases[] = {
      {"bind to a used port", [&] { return tarvosaResourcesSocket_bind(fd, &address); }, EADDRINUSE,
       "Address already in use"},
      {"bind to a foreign address", [&] { return tarvosaResourcesSocket_bind(fd, &elsewhere); },
       EADDRNOTAVAIL, "Cannot assign requested address"},
      {"close a bad descriptor", [] { return tarvosaResourcesSocket_close(-1); }, EBADF,
       "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    // The call is made inside the loop, just before its checks, because the error code and text
    // are those of the latest failure.
    EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(tarvosaOS_getNativeLastError(), c.code) << c.what;
    EXPECT_EQ(lastErrorText(), c.message) << c.what;
  }
  tarvosaResourcesSocket_close(fd);
}

}  // namespace
