// The Linux-only VM entries: sockets over loopback, the host name and byte-swapping copies
// between native buffers.
#include <errno.h>
#include <gtest/gtest.h>
#include <jvm.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Waits without a deadline of its own until fd has something to read.
void waitReadable(int fd) {
  // The timeout of -1 blocks for good, and 1 is the number of descriptors with an event. End of
  // stream counts as readable too, so the same wait serves before a read that answers 0. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  struct pollfd p = {fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, -1), 1);
}

struct Loopback : ::testing::Test {
  // -1 means not open. TearDown closes whatever is not negative, so a test that closes a
  // descriptor itself must put -1 back, or the number would be closed twice.
  int server = -1, client = -1, accepted = -1;

  void SetUp() override {
    server = JVM_Socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    int on = 1;
    ASSERT_EQ(
        JVM_SetSockOpt(server, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&on), sizeof on),
        0);
    // The port stays 0, so the kernel picks a free one at bind and runs side by side do not
    // collide; serverAddress reads the choice back.
    struct sockaddr_in any = {};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(JVM_Listen(server, 1), 0);
  }
  void TearDown() override {
    for (int fd : {accepted, client, server})
      if (fd >= 0) close(fd);
  }

  // The server's address as JVM_GetSockName gives it.
  struct sockaddr_in serverAddress() {
    struct sockaddr_in bound = {};
    // Goes in as the room available and comes back as the size of the address written.
    int len = sizeof bound;
    EXPECT_EQ(JVM_GetSockName(server, reinterpret_cast<sockaddr*>(&bound), &len), 0);
    EXPECT_EQ(len, static_cast<int>(sizeof bound));
    EXPECT_NE(bound.sin_port, 0);
    return bound;
  }

  void connectPair() {
    struct sockaddr_in to = serverAddress();
    client = JVM_Socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    // Connect and accept can follow each other on one thread because the kernel completes the
    // connection into the listen queue, without waiting for accept.
    ASSERT_EQ(JVM_Connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    accepted = accept(server, NULL, NULL);
    ASSERT_GE(accepted, 0);
  }
};

TEST_F(Loopback, SendAvailableShutdownAndClose) {
  connectPair();
  char text[] = "hello";
  ASSERT_EQ(JVM_Send(client, text, 5, 0), 5);
  waitReadable(accepted);
  jint ready = -1;
  // This entry answers 1 for success and 0 for failure, unlike its neighbours, which use 0 or a
  // count and -1.
  ASSERT_EQ(JVM_SocketAvailable(accepted, &ready), 1);
  EXPECT_EQ(ready, 5);
  // Eight zeroed bytes leave a terminator behind the five that arrive, which the string comparison
  // needs.
  char got[8] = {};
  ASSERT_EQ(read(accepted, got, sizeof got), 5);
  EXPECT_STREQ(got, "hello");

  // The peer sees end of stream after the writer's shutdown.
  ASSERT_EQ(JVM_SocketShutdown(client, SHUT_WR), 0);
  waitReadable(accepted);
  EXPECT_EQ(read(accepted, got, sizeof got), 0);

  ASSERT_EQ(JVM_SocketClose(client), 0);
  // The number is still unused here because nothing opened a descriptor after the first close; a
  // socket created in between could take it over.
  EXPECT_EQ(JVM_SocketClose(client), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(JVM_SocketAvailable(client, &ready), 0);
  client = -1;
}

TEST_F(Loopback, OptionsReadBackWithTheirLength) {
  int type = 0;
  int len = sizeof type;
  ASSERT_EQ(JVM_GetSockOpt(server, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  EXPECT_EQ(len, static_cast<int>(sizeof type));
  int reuse = 0;
  // len still holds the size of an int from the call before and serves again as the room
  // available.
  ASSERT_EQ(JVM_GetSockOpt(server, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&reuse), &len),
            0);
  EXPECT_NE(reuse, 0);
}

TEST_F(Loopback, FailuresLeaveErrno) {
  // The address must be read while the listener is open; closing it then leaves a port that
  // refuses connections.
  struct sockaddr_in to = serverAddress();
  close(server);
  server = -1;
  client = JVM_Socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  EXPECT_EQ(JVM_Connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  EXPECT_EQ(JVM_Socket(-1, SOCK_STREAM, 0), -1);
  EXPECT_EQ(errno, EAFNOSUPPORT);
  char byte = 0;
  EXPECT_EQ(JVM_Send(-1, &byte, 1, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(HostName, MatchesTheSystemsAndRefusesShortBuffers) {
  char expected[256] = {};
  // One byte is held back so that the zeroed last byte terminates even a name that was cut off.
  ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
  char name[256];
  // The filler makes a missing terminator show up as trailing x characters.
  memset(name, 'x', sizeof name);
  ASSERT_EQ(JVM_GetHostName(name, sizeof name), 0);
  EXPECT_STREQ(name, expected);

  size_t length = strlen(expected);
  char shortBuffer[256];
  memset(shortBuffer, 'x', sizeof shortBuffer);
  // A name needs its length plus one: "box" takes 4 bytes, so a buffer size of 3 must be refused.
  EXPECT_EQ(JVM_GetHostName(shortBuffer, static_cast<int>(length)), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(JVM_GetHostName(shortBuffer, 0), -1);
}

TEST(CopySwapMemory, SwapsEveryElementSizeBetweenNativeBuffers) {
  const uint8_t source[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Case {
    jlong elemSize;
    uint8_t expected[16];
  } cases[] = {
      {2, {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14}},
      {4, {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12}},
      {8, {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8}},
  };
  for (const Case& c : cases) {
    uint8_t copy[16] = {};
    // With null objects the offsets are plain native addresses. At element size 4, bytes 0 1 2 3
    // become 3 2 1 0.
    JVM_CopySwapMemory(nullptr, nullptr, reinterpret_cast<jlong>(source), nullptr,
                       reinterpret_cast<jlong>(copy), sizeof copy, c.elemSize);
    EXPECT_EQ(memcmp(copy, c.expected, sizeof copy), 0) << "element size " << c.elemSize;
    // In place, as a buffer swapped over itself.
    uint8_t inPlace[16];
    memcpy(inPlace, source, sizeof inPlace);
    JVM_CopySwapMemory(nullptr, nullptr, reinterpret_cast<jlong>(inPlace), nullptr,
                       reinterpret_cast<jlong>(inPlace), sizeof inPlace, c.elemSize);
    EXPECT_EQ(memcmp(inPlace, c.expected, sizeof inPlace), 0) << "element size " << c.elemSize;
  }
}

TEST(InterfaceVersion, IsTheOneTheNativesCheck) {
  EXPECT_EQ(JVM_GetInterfaceVersion(), JVM_INTERFACE_VERSION);
}

}  // namespace
