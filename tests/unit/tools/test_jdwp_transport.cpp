// The debugger's socket transport over loopback, with a peer thread on plain sockets playing the
// debugger: handshakes, time-outs, StopListening and Close waking blocked slots, packet framing,
// addresses and ports, the last error and OnLoad. Every wait is bounded.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/registry_fixture.h"
#include "tarvosa/jdwp_transport.h"
#include "tarvosa/socket.h"

// Host names under .invalid never exist: the lookup answers so here, without the resolver, so the
// test needs no network and no name server (linked with --wrap=getaddrinfo).
extern "C" int __real_getaddrinfo(const char* host, const char* service, const addrinfo* hints,
                                  addrinfo** found);
static int invalidLookups;
extern "C" int __wrap_getaddrinfo(const char* host, const char* service, const addrinfo* hints,
                                  addrinfo** found) {
  const char* tld = host != nullptr ? strrchr(host, '.') : nullptr;
  if (tld != nullptr && strcmp(tld, ".invalid") == 0) {
    invalidLookups++;
    return EAI_NONAME;
  }
  return __real_getaddrinfo(host, service, hints, found);
}

namespace {

constexpr jint kVersion = JDWPTRANSPORT_VERSION_1_0;
const std::string kHandshake = "JDWP-Handshake";

void* allocate(jint bytes) { return malloc(static_cast<size_t>(bytes)); }
jdwpTransportCallback callbacks = {allocate, free};

// The transport loads once per process.
jdwpTransportEnv* transport() {
  static jdwpTransportEnv* env = [] {
    jdwpTransportEnv* e = nullptr;
    EXPECT_EQ(jdwpSocketTransport_OnLoad(nullptr, &callbacks, kVersion, &e), JNI_OK);
    return e;
  }();
  return env;
}

std::string lastError() {
  char* message = nullptr;
  if (transport()->GetLastError(&message) != JDWPTRANSPORT_ERROR_NONE) return "<none>";
  std::string text = message;
  free(message);
  return text;
}

int64_t millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The debugger's end: a plain socket connected to the port, reads bounded by a receive time-out.
struct Peer {
  int fd = -1;
  explicit Peer(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~Peer() {
    if (fd >= 0) close(fd);
  }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  std::string receive(size_t count) const {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
      ssize_t n = recv(fd, &bytes[got], count - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  void shakeHands() const {
    send(kHandshake);
    EXPECT_EQ(receive(kHandshake.size()), kHandshake);
  }
};

std::string bigEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; i--) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A command packet on the wire: length, id, flags, command set, command, data.
std::string commandBytes(uint32_t length, uint32_t id, const std::string& data) {
  return bigEndian(length, 4) + bigEndian(id, 4) + '\0' + '\x01' + '\x07' + data;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

std::string pattern(size_t count) {
  std::string data(count, '\0');
  for (size_t i = 0; i < count; i++) data[i] = static_cast<char>(i * 7 + 3);
  return data;
}

class TransportTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    ASSERT_NE(transport(), nullptr);
  }
  void TearDown() override {
    transport()->Close();
    transport()->StopListening();
    RegistryTest::TearDown();
  }
  // Listens on a port of the system's choice on loopback and returns it.
  int listen() {
    char* actual = nullptr;
    EXPECT_EQ(transport()->StartListening("127.0.0.1:0", &actual), JDWPTRANSPORT_ERROR_NONE)
        << lastError();
    int port = actual != nullptr ? atoi(actual) : -1;
    free(actual);
    return port;
  }
  // A connection: the peer shakes hands while Accept waits.
  std::unique_ptr<Peer> connected() {
    int port = listen();
    std::unique_ptr<Peer> peer;
    std::thread debugger([&] {
      peer = std::make_unique<Peer>(port);
      peer->shakeHands();
    });
    EXPECT_EQ(transport()->Accept(5000, 5000), JDWPTRANSPORT_ERROR_NONE) << lastError();
    debugger.join();
    return peer;
  }
};

TEST(TransportLoad, VersionAndOnceOnly) {
  jdwpTransportEnv* env = nullptr;
  EXPECT_EQ(jdwpSocketTransport_OnLoad(nullptr, &callbacks, 0x20000, &env), -3);
  EXPECT_EQ(env, nullptr);
  ASSERT_NE(transport(), nullptr);
  EXPECT_EQ(jdwpSocketTransport_OnLoad(nullptr, &callbacks, kVersion, &env), -5);
  JDWPTransportCapabilities capabilities;
  memset(&capabilities, 0xFF, sizeof capabilities);
  EXPECT_EQ(transport()->GetCapabilities(&capabilities), JDWPTRANSPORT_ERROR_NONE);
  EXPECT_TRUE(capabilities.can_timeout_attach && capabilities.can_timeout_accept &&
              capabilities.can_timeout_handshake);
  EXPECT_FALSE(capabilities.reserved3);
}

// The agent's loader gets the built-in transport for dt_socket wherever it looks for the library,
// and nothing built in for any other name.
TEST(TransportLoad, BuiltInTransportByLibraryName) {
  struct Case {
    const char* file;
    bool builtIn;
  } cases[] = {
      {"libdt_socket.so", true},
      {"/usr/lib/jvm/java-8-openjdk-amd64/jre/lib/amd64/libdt_socket.so", true},
      {"libdt_shmem.so", false},
      {"libDT_SOCKET.so", false},
      {"libdt_socket.so.1", false},
      {"dt_socket", false},
      {"", false},
  };
  for (const Case& c : cases) {
    intptr_t handle = tarvosaJDWP_builtInTransport(c.file);
    EXPECT_EQ(handle != 0, c.builtIn) << c.file;
    EXPECT_EQ(tarvosaJDWP_builtInTransportEntry(handle),
              c.builtIn ? &jdwpSocketTransport_OnLoad : nullptr)
        << c.file;
  }
}

// The last error belongs to the thread that failed: another thread has none of its own.
TEST_F(TransportTest, LastErrorIsPerThread) {
  std::string fresh;
  std::thread([&] { fresh = lastError(); }).join();
  EXPECT_EQ(fresh, "<none>");
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);
  EXPECT_EQ(lastError(), "connection not open");
  std::thread([&] { fresh = lastError(); }).join();
  EXPECT_EQ(fresh, "<none>");
}

TEST_F(TransportTest, AddressesAndPorts) {
  struct Case {
    const char* text;
    jdwpTransportError result;
    uint32_t host;  // host byte order, when accepted
    int port;
  } cases[] = {
      {"8000", JDWPTRANSPORT_ERROR_NONE, INADDR_LOOPBACK, 8000},
      {"0", JDWPTRANSPORT_ERROR_NONE, INADDR_LOOPBACK, 0},
      {"65535", JDWPTRANSPORT_ERROR_NONE, INADDR_LOOPBACK, 65535},
      {":8000", JDWPTRANSPORT_ERROR_NONE, INADDR_LOOPBACK, 8000},
      {"*:8000", JDWPTRANSPORT_ERROR_NONE, INADDR_ANY, 8000},
      {"127.0.0.2:1", JDWPTRANSPORT_ERROR_NONE, 0x7F000002, 1},
      {"localhost:00042", JDWPTRANSPORT_ERROR_NONE, INADDR_LOOPBACK, 42},
      {"abc", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"70000", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"65536", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"4294967297", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"-1", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"+80", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"80 ", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"127.0.0.1:", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"127.0.0.1:x1", JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, 0, 0},
      {"no-such-host.invalid:8000", JDWPTRANSPORT_ERROR_IO_ERROR, 0, 0},
  };
  for (const Case& c : cases) {
    TarvosaSocketAddress address;
    ASSERT_EQ(tarvosaJDWP_parseAddress(c.text, INADDR_LOOPBACK, &address), c.result) << c.text;
    if (c.result == JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT) {
      EXPECT_EQ(lastError(), "port must be a number from 0 to 65535") << c.text;
    } else if (c.result == JDWPTRANSPORT_ERROR_IO_ERROR) {
      EXPECT_EQ(lastError(), "getaddrinfo: unknown host") << c.text;
      EXPECT_EQ(invalidLookups, 1) << c.text;
    } else {
      uint32_t host;
      memcpy(&host, address.address + 12, 4);
      EXPECT_EQ(address.family, TARVOSA_SOCKET_FAMILY_IPV4) << c.text;
      EXPECT_EQ(ntohl(host), c.host) << c.text;
      EXPECT_EQ(ntohs(address.port), c.port) << c.text;
    }
  }
  // The slots refuse such ports the same way, and leave nothing listening.
  char* actual = nullptr;
  EXPECT_EQ(transport()->StartListening("abc", &actual), JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(transport()->Attach("127.0.0.1:70000", 100, 100), JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(transport()->Attach("", 100, 100), JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(lastError(), "address is missing");
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);
}

// Without a host the transport listens on loopback only, and reports the port it got.
TEST_F(TransportTest, ListensOnLoopbackByDefault) {
  char* actual = nullptr;
  ASSERT_EQ(transport()->StartListening(nullptr, &actual), JDWPTRANSPORT_ERROR_NONE);
  int port = atoi(actual);
  free(actual);
  EXPECT_GT(port, 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 1);
  // The bound address is 127.0.0.1, not every interface.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = {};
  any.sin_family = AF_INET;
  any.sin_port = htons(static_cast<uint16_t>(port));
  int one = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  any.sin_addr.s_addr = htonl(0x7F000002);
  EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0)
      << "another loopback address with the same port is free";
  close(probe);
  EXPECT_EQ(transport()->StartListening("0", &actual), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);

  // A port that another socket listens on: bind fails and leaves no socket behind.
  int other = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  socklen_t size = sizeof at;
  getsockname(other, reinterpret_cast<sockaddr*>(&at), &size);
  std::string taken = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
  EXPECT_EQ(transport()->StartListening(taken.c_str(), &actual), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(lastError().substr(0, 13), "bind failed: ");
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);
  close(other);
}

// What the peer does after connecting, and what Accept makes of it.
TEST_F(TransportTest, HandshakesAsAcceptSeesThem) {
  struct Case {
    const char* name;
    std::string sent;  // then the peer waits, or closes when closes is set
    bool closes;
    jlong acceptTimeout, handshakeTimeout;
    jdwpTransportError result;
    std::string error;   // the last error after Accept
    std::string report;  // what Accept wrote
    int64_t atLeastMs;
  } cases[] = {
      {"good", kHandshake, false, 5000, 5000, JDWPTRANSPORT_ERROR_NONE, "<none>", "", 0},
      {"bad", std::string("JDWP-HANDSHAK\x01", 14), false, 300, 5000, JDWPTRANSPORT_ERROR_IO_ERROR,
       "timeout waiting for debugger to connect: ",
       "Debugger failed to attach: handshake failed - received >JDWP-HANDSHAK\\x01< - excepted "
       ">JDWP-Handshake<\n",
       300},
      {"binary", std::string(14, '\xff'), false, 300, 5000, JDWPTRANSPORT_ERROR_IO_ERROR,
       "timeout waiting for debugger to connect: ",
       "Debugger failed to attach: handshake failed - received >" + repeated("\\xff", 14) +
           "< - excepted >JDWP-Handshake<\n",
       300},
      {"silent", "", false, 300, 100, JDWPTRANSPORT_ERROR_IO_ERROR,
       "timeout waiting for debugger to connect: ",
       "Debugger failed to attach: timeout during handshake\n", 300},
      {"closed early", "JDWP", true, 300, 5000, JDWPTRANSPORT_ERROR_IO_ERROR,
       "timeout waiting for debugger to connect: ",
       "Debugger failed to attach: handshake failed - connection closed prematurely\n", 300},
  };
  for (const Case& c : cases) {
    // The peer connects through the backlog and writes before Accept runs, so that a loaded
    // machine cannot make it miss the accept's short time-out.
    Peer peer(listen());
    ASSERT_GE(peer.fd, 0);
    if (!c.sent.empty()) peer.send(c.sent);
    if (c.closes) shutdown(peer.fd, SHUT_WR);
    std::string echoed;
    std::thread debugger([&] { echoed = peer.receive(kHandshake.size()); });
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    jdwpTransportError result = transport()->Accept(c.acceptTimeout, c.handshakeTimeout);
    int64_t ms = millisSince(start);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.name;
    if (result != JDWPTRANSPORT_ERROR_NONE) {
      EXPECT_EQ(lastError().substr(0, c.error.size()), c.error) << c.name;
    }
    EXPECT_EQ(written.substr(0, c.report.size()), c.report) << c.name;
    EXPECT_GE(ms, c.atLeastMs) << c.name;
    EXPECT_LT(ms, 4000) << c.name;
    EXPECT_EQ(transport()->IsOpen(), result == JDWPTRANSPORT_ERROR_NONE) << c.name;
    transport()->Close();
    debugger.join();
    EXPECT_EQ(echoed, result == JDWPTRANSPORT_ERROR_NONE ? kHandshake : "") << c.name;
    EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE) << c.name;
    EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0) << c.name;
  }
}

// No handshake time-out given: a silent peer is dropped after 2 s.
TEST_F(TransportTest, DefaultHandshakeTimeOut) {
  Peer peer(listen());
  std::thread debugger([&] { peer.receive(1); });
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport()->Accept(2500, 0), JDWPTRANSPORT_ERROR_IO_ERROR);
  int64_t ms = millisSince(start);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Debugger failed to attach: timeout during handshake\n");
  EXPECT_GE(ms, 2000);
  EXPECT_LT(ms, 4000);
  debugger.join();
}

// Time-outs keep all 64 bits: 2^32 + 50 ms is not 50 ms. Giving up ends the waits instead.
TEST_F(TransportTest, TimeOutsAre64Bit) {
  constexpr jlong kLong = (jlong{1} << 32) + 50;
  listen();
  jdwpTransportError accepted = JDWPTRANSPORT_ERROR_NONE;
  auto start = std::chrono::steady_clock::now();
  std::thread acceptor([&] { accepted = transport()->Accept(kLong, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
  acceptor.join();
  EXPECT_GE(millisSince(start), 300);
  EXPECT_EQ(accepted, JDWPTRANSPORT_ERROR_IO_ERROR);

  Peer peer(listen());  // connected through the backlog, silent until the transport closes it
  std::thread debugger([&] { peer.receive(1); });
  start = std::chrono::steady_clock::now();
  // Closed once Accept has taken the connection: a Close before that would find nothing open.
  std::thread closer([&] {
    for (int i = 0; i < 60000 && !transport()->IsOpen(); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    transport()->Close();
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(transport()->Accept(400, kLong), JDWPTRANSPORT_ERROR_IO_ERROR);
  testing::internal::GetCapturedStderr();
  EXPECT_GE(millisSince(start), 300) << "the handshake waited until the connection was closed";
  closer.join();
  debugger.join();
}

TEST_F(TransportTest, AcceptTimesOutWithoutPeer) {
  listen();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport()->Accept(100, 0), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_GE(millisSince(start), 100);
  EXPECT_EQ(lastError().substr(0, 15), "accept failed: ");
}

// StopListening from another thread ends an Accept without time-out; the socket is closed by
// Accept's release, Close ends a ReadPacket the same way.
TEST_F(TransportTest, GivingUpWakesBlockedSlots) {
  listen();
  jdwpTransportError accepted = JDWPTRANSPORT_ERROR_NONE;
  std::thread acceptor([&] { accepted = transport()->Accept(0, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
  acceptor.join();
  EXPECT_EQ(accepted, JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);

  auto peer = connected();
  jdwpTransportError read = JDWPTRANSPORT_ERROR_NONE;
  std::thread reader([&] {
    jdwpPacket packet;
    read = transport()->ReadPacket(&packet);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(transport()->Close(), JDWPTRANSPORT_ERROR_NONE);
  reader.join();
  EXPECT_EQ(read, JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_FALSE(transport()->IsOpen());
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);
  jdwpPacket packet;
  EXPECT_EQ(transport()->ReadPacket(&packet), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(lastError().substr(0, 13), "socket closed");
}

// The agent may close twice while its reader is still blocked (the command loop's close, then
// the exit's): the second Close must not remove the socket under the reader, and no slot starts
// on a socket that is being closed.
TEST_F(TransportTest, SecondCloseWhileReading) {
  for (int round = 0; round < 10; round++) {
    auto peer = connected();
    jdwpTransportError read = JDWPTRANSPORT_ERROR_NONE;
    std::thread reader([&] {
      jdwpPacket packet;
      read = transport()->ReadPacket(&packet);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader is waiting, mostly
    EXPECT_EQ(transport()->Close(), JDWPTRANSPORT_ERROR_NONE);
    EXPECT_FALSE(transport()->IsOpen()) << round;
    EXPECT_EQ(transport()->Close(), JDWPTRANSPORT_ERROR_NONE);
    jdwpPacket out = {};
    out.type.cmd.len = 11;
    EXPECT_EQ(transport()->WritePacket(&out), JDWPTRANSPORT_ERROR_IO_ERROR) << round;
    EXPECT_EQ(lastError().substr(0, 13), "socket closed") << round;
    reader.join();
    EXPECT_EQ(read, JDWPTRANSPORT_ERROR_IO_ERROR) << round;
    EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
    EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0) << round;
  }
}

// A peer that comes while a connection is open is turned away; the open connection stays.
TEST_F(TransportTest, SecondPeerWhileConnected) {
  auto first = connected();
  EXPECT_EQ(transport()->StopListening(), JDWPTRANSPORT_ERROR_NONE);
  Peer second(listen());
  ASSERT_GE(second.fd, 0);
  second.send(kHandshake);
  testing::internal::CaptureStderr();
  EXPECT_EQ(transport()->Accept(300, 1000), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Debugger failed to attach: already connected\n");
  EXPECT_EQ(second.receive(1), "") << "closed without the handshake's answer";
  ASSERT_TRUE(transport()->IsOpen());
  std::thread sender([&] { first->send(commandBytes(11, 3, "")); });
  jdwpPacket in;
  EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_NONE);
  sender.join();
  EXPECT_EQ(in.type.cmd.id, 3);
  free(in.type.cmd.data);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 2) << "the listening socket and the connection";
}

TEST_F(TransportTest, PacketsBothWays) {
  auto peer = connected();
  ASSERT_TRUE(transport()->IsOpen());
  for (size_t size : {0u, 1u, 1000u, 1001u, 70000u}) {
    std::string data = pattern(size);
    // Written by the transport ...
    jdwpPacket out = {};
    out.type.cmd.len = static_cast<jint>(11 + size);
    out.type.cmd.id = 0x01020304;
    out.type.cmd.cmdSet = 1;
    out.type.cmd.cmd = 7;
    out.type.cmd.data = size > 0 ? reinterpret_cast<jbyte*>(&data[0]) : nullptr;
    std::string wire;
    std::thread debugger([&] { wire = peer->receive(11 + size); });
    EXPECT_EQ(transport()->WritePacket(&out), JDWPTRANSPORT_ERROR_NONE) << size;
    debugger.join();
    EXPECT_EQ(wire, commandBytes(static_cast<uint32_t>(11 + size), 0x01020304, data)) << size;
    // ... and read by it.
    std::thread sender(
        [&] { peer->send(commandBytes(static_cast<uint32_t>(11 + size), 9, data)); });
    jdwpPacket in;
    EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_NONE) << size;
    sender.join();
    EXPECT_EQ(in.type.cmd.len, static_cast<jint>(11 + size));
    EXPECT_EQ(in.type.cmd.id, 9);
    EXPECT_EQ(in.type.cmd.cmdSet, 1);
    EXPECT_EQ(in.type.cmd.cmd, 7);
    // A header's length of zeros follows the data: the agent reads that far into a short command.
    ASSERT_NE(in.type.cmd.data, nullptr) << size;
    std::string read(reinterpret_cast<char*>(in.type.cmd.data), size + 11);
    EXPECT_EQ(read, data + std::string(11, '\0')) << size;
    free(in.type.cmd.data);
  }
  // A reply: flags 0x80 and the error code, in host order both ways.
  jdwpPacket reply = {};
  reply.type.reply.len = 11;
  reply.type.reply.id = 5;
  reply.type.reply.flags = static_cast<jbyte>(JDWPTRANSPORT_FLAGS_REPLY);
  reply.type.reply.errorCode = 0x0123;
  EXPECT_EQ(transport()->WritePacket(&reply), JDWPTRANSPORT_ERROR_NONE);
  std::string wire = peer->receive(11);
  EXPECT_EQ(wire, bigEndian(11, 4) + bigEndian(5, 4) + '\x80' + '\x01' + '\x23');
  peer->send(wire);
  jdwpPacket in;
  EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_NONE);
  EXPECT_EQ(in.type.reply.errorCode, 0x0123);
  EXPECT_EQ(in.type.reply.flags, static_cast<jbyte>(JDWPTRANSPORT_FLAGS_REPLY));
  free(in.type.reply.data);
}

TEST_F(TransportTest, BadPacketsAndEndOfStream) {
  auto peer = connected();
  struct Case {
    const char* name;
    jint length;
    bool hasData;
    jdwpTransportError result;
    const char* error;
  } writes[] = {
      {"length 10", 10, false, JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "invalid length"},
      {"negative length", -1, false, JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "invalid length"},
      {"data missing", 12, false, JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "invalid length"},
  };
  for (const Case& c : writes) {
    jdwpPacket out = {};
    out.type.cmd.len = c.length;
    EXPECT_EQ(transport()->WritePacket(&out), c.result) << c.name;
    EXPECT_EQ(lastError(), c.error) << c.name;
  }
  EXPECT_EQ(transport()->WritePacket(nullptr), JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(transport()->ReadPacket(nullptr), JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT);
  // A length below the header's.
  for (uint32_t length : {10u, 0u, 0x80000000u}) {
    peer->send(commandBytes(length, 1, ""));
    jdwpPacket in;
    EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_IO_ERROR) << length;
    EXPECT_EQ(lastError(), "Badly formed packet received - invalid length") << length;
  }
  // The peer closes inside a packet's data, then at a packet's start.
  peer->send(commandBytes(20, 1, "abc"));
  shutdown(peer->fd, SHUT_WR);
  jdwpPacket in;
  EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(lastError(), "recv error");
  EXPECT_EQ(transport()->ReadPacket(&in), JDWPTRANSPORT_ERROR_NONE);
  EXPECT_EQ(in.type.cmd.len, 0);
  EXPECT_TRUE(transport()->IsOpen()) << "open until the agent closes it";
}

TEST_F(TransportTest, AttachToADebugger) {
  // A debugger listening on a port of its own.
  int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  socklen_t size = sizeof at;
  getsockname(server, reinterpret_cast<sockaddr*>(&at), &size);
  std::string address = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
  std::string echoed;
  std::thread debugger([&] {
    int fd = accept(server, nullptr, nullptr);
    ::send(fd, kHandshake.data(), kHandshake.size(), MSG_NOSIGNAL);
    char buffer[14];
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_WAITALL);
    if (n > 0) echoed.assign(buffer, static_cast<size_t>(n));
    close(fd);
  });
  EXPECT_EQ(transport()->Attach(address.c_str(), 5000, 5000), JDWPTRANSPORT_ERROR_NONE)
      << lastError();
  debugger.join();
  EXPECT_EQ(echoed, kHandshake);
  EXPECT_TRUE(transport()->IsOpen());
  EXPECT_EQ(transport()->Attach(address.c_str(), 100, 100), JDWPTRANSPORT_ERROR_ILLEGAL_STATE);
  EXPECT_EQ(transport()->Close(), JDWPTRANSPORT_ERROR_NONE);
  close(server);
  // Nobody listens there now: the attach fails and leaves no connection behind.
  EXPECT_EQ(transport()->Attach(address.c_str(), 1000, 1000), JDWPTRANSPORT_ERROR_IO_ERROR);
  EXPECT_EQ(lastError().substr(0, 16), "connect failed: ");
  EXPECT_FALSE(transport()->IsOpen());
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SOCKET), 0);
}

}  // namespace
