// Loopback sockets for the socket layer's tests, made through the layer itself, without a VM:
// a listener on 127.0.0.1 and connected pairs, each side registered as the transport registers
// its sockets (kind 9, the record as user datum). Every wait in the tests is bounded.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/registry_fixture.h"
#include "tarvosa/platform.h"
#include "tarvosa/socket.h"

constexpr uint32_t kLoopback = 0x7F000001;

inline int64_t millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

inline std::string lastErrorText() { return tarvosaOS_getLastErrorString(); }

// A socket registered with its record; NULL record when registering failed.
struct Registered {
  int32_t fd = -1;
  TarvosaSocket* record = nullptr;
};

inline Registered registerSocket(int32_t fd) {
  Registered s;
  if (!tarvosaResourcesSocket_newRecord(fd, &s.record)) return s;
  if (!tarvosaResources_addNoCt(fd, TARVOSA_RESOURCE_SOCKET, tarvosaResourcesSocket_releaseSocket,
                                tarvosaResources_keyOf(s.record), "test", __LINE__))
    s.record = nullptr;
  s.fd = fd;
  return s;
}

inline Registered newRegisteredSocket() {
  int32_t fd = -1;
  if (!tarvosaResourcesSocket_socket(&fd)) return Registered{};
  return registerSocket(fd);
}

// A listener on 127.0.0.1 and a free port.
inline Registered newListener(int32_t backlog, TarvosaSocketAddress* address) {
  Registered l = newRegisteredSocket();
  tarvosaResourcesSocket_ipv4Address(address, kLoopback, 0);
  if (l.record == nullptr || !tarvosaResourcesSocket_bind(l.fd, address) ||
      !tarvosaResourcesSocket_listen(l.fd, backlog) ||
      !tarvosaResourcesSocket_getSockName(l.fd, address))
    return Registered{};
  return l;
}

inline void removeSocket(const Registered& s) {
  if (s.record != nullptr) tarvosaResources_removeNoCt(s.fd, TARVOSA_RESOURCE_SOCKET);
}

inline bool isBlocking(int32_t fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

// A registry per test, and a connected pair: client and accepted, both registered.
class SocketTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    listener = newListener(4, &address);
    ASSERT_NE(listener.record, nullptr) << lastErrorText();
    client = newRegisteredSocket();
    ASSERT_NE(client.record, nullptr) << lastErrorText();
    ASSERT_EQ(tarvosaResourcesSocket_connect(nullptr, client.fd, &address, 2000), 1)
        << lastErrorText();
    int32_t fd = -1;
    ASSERT_EQ(tarvosaResourcesSocket_accept(nullptr, listener.fd, &fd, 2000), 1) << lastErrorText();
    server.fd = fd;
    server.record = tarvosaResourcesSocket_findRecord(fd);
    ASSERT_NE(server.record, nullptr);
  }
  void TearDown() override {
    for (Registered* s : {&server, &client, &listener}) removeSocket(*s);
    RegistryTest::TearDown();
  }

  TarvosaSocketAddress address;
  Registered listener, client, server;
};

// The "file" start-up layer lets the process have descriptors up to the hard limit; the
// limit that holds afterwards.
inline rlim_t raiseDescriptorLimit() {
  tarvosaOS_initFileSupport();
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}
