// The socket transport "dt_socket": the JDWP handshake and packet framing over the VM's
// interruptible sockets. One listening socket and one connection; the agent's threads call the
// slots concurrently (one in Accept or ReadPacket, others in WritePacket, Close or StopListening).
//
// Uses: a socket is open from its creation until StopListening or Close gives it up; while it is
// open, every slot that works on it acquires a use under the lock and releases it when done.
// Giving up interrupts the socket, which ends a blocked accept, receive or send at once, and
// refuses new uses; the socket is removed when it is given up and no use is left, by whoever
// comes last, so no thread ever sees its socket closed under it. A second give-up finds nothing
// open. Blocking calls run outside the lock.
//
// The last error message is kept per thread: a thread reads the message of its own failure, and
// no thread frees a message another is reading.
#include "tarvosa/jdwp_transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include "tarvosa/os.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"
#include "tarvosa/socket.h"

constexpr jint TRANSPORT_VERSION = JDWPTRANSPORT_VERSION_1_0;
constexpr jint ONLOAD_BAD_VERSION = -3;  // JNI_EVERSION
constexpr jint ONLOAD_LOADED = -5;       // JNI_EEXIST
constexpr uint32_t ANY_HOST = 0;
constexpr uint32_t LOOPBACK_HOST = 0x7F000001;
constexpr int32_t HEADER_BYTES = 11;
// Data bytes sent in one piece with the header; the rest goes straight from the packet.
constexpr int32_t INLINE_DATA_BYTES = 1000;
constexpr int64_t DEFAULT_HANDSHAKE_MS = 2000;
constexpr int32_t MAX_HOSTS = 8;
constexpr int32_t MAX_PORT = 65535;
static const char HANDSHAKE[] = "JDWP-Handshake";
constexpr int32_t HANDSHAKE_BYTES = sizeof HANDSHAKE - 1;
// The last error: the message, ": " and the I/O error text (at most 254 characters).
constexpr int32_t IO_TEXT_BYTES = 255;
constexpr int32_t LAST_ERROR_BYTES = 512;
#define TRANSPORT_SITE "socketTransport"

// The listening socket or the connection, changed under the transport lock.
struct TarvosaTransportSocket {
  int32_t handle;  // -1: none
  int32_t open;    // not given up yet
  int32_t uses;    // slots working on it
};

struct TarvosaSocketTransport {
  int32_t loaded;
  TarvosaTransportSocket listening;
  TarvosaTransportSocket connection;
  jdwpTransportCallback callbacks;
  pthread_mutex_t lock;
};

static TarvosaSocketTransport transport = {
    0, {-1, 0, 0}, {-1, 0, 0}, {NULL, NULL}, PTHREAD_MUTEX_INITIALIZER};
// This thread's last error; empty when it has none.
static thread_local char lastError[LAST_ERROR_BYTES];

// ---- Last error -------------------------------------------------------------------------------

// Records message (and for I/O errors the socket layer's text) and returns result.
static jdwpTransportError fail(jdwpTransportError result, const char* message) {
  if (result == JDWPTRANSPORT_ERROR_IO_ERROR) {
    char io[IO_TEXT_BYTES];
    snprintf(io, sizeof io, "%s", tarvosaOS_getLastErrorString());
    snprintf(lastError, sizeof lastError, "%s: %s", message, io);
  } else {
    snprintf(lastError, sizeof lastError, "%s", message);
  }
  return result;
}

// A protocol error: the message alone, reported as an I/O error.
static jdwpTransportError failProtocol(const char* message) {
  snprintf(lastError, sizeof lastError, "%s", message);
  return JDWPTRANSPORT_ERROR_IO_ERROR;
}

// ---- Sockets and their uses -------------------------------------------------------------------

static void lock() { pthread_mutex_lock(&transport.lock); }
static void unlock() { pthread_mutex_unlock(&transport.lock); }

// A registered TCP socket, -1 when any step failed (nothing is left behind then).
static int32_t createSocket() {
  int32_t handle = -1;
  if (!tarvosaResourcesSocket_socket(&handle)) return -1;
  TarvosaSocket* record = NULL;
  if (!tarvosaResourcesSocket_newRecord(handle, &record)) {
    tarvosaResourcesSocket_close(handle);
    return -1;
  }
  // A failed registration releases the record, which closes the socket.
  if (!tarvosaResources_addNoCt(handle, TARVOSA_RESOURCE_SOCKET,
                                tarvosaResourcesSocket_releaseSocket,
                                tarvosaResources_keyOf(record), TRANSPORT_SITE, __LINE__))
    return -1;
  return handle;
}

static void removeSocket(int32_t handle) {
  tarvosaResources_removeNoCt(handle, TARVOSA_RESOURCE_SOCKET);
}

// The open socket with a use taken, -1 (and no use) when there is none.
static int32_t acquire(TarvosaTransportSocket* socket) {
  lock();
  int32_t handle = socket->open ? socket->handle : -1;
  if (handle != -1) socket->uses++;
  unlock();
  return handle;
}

// Drops a use that acquire gave; the last one of a socket given up removes it.
static void release(TarvosaTransportSocket* socket) {
  lock();
  int32_t handle = -1;
  if (--socket->uses == 0 && !socket->open) {
    handle = socket->handle;
    socket->handle = -1;
  }
  unlock();
  if (handle != -1) removeSocket(handle);
}

// Gives up an open socket: one in use is interrupted and removed by its last user, an idle one
// at once. 201 when nothing is open and that is an error.
static jdwpTransportError giveUp(TarvosaTransportSocket* socket, bool noneIsError) {
  lock();
  int32_t handle = socket->open ? socket->handle : -1;
  if (handle == -1) {
    unlock();
    return noneIsError ? fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "connection not open")
                       : JDWPTRANSPORT_ERROR_NONE;
  }
  socket->open = 0;
  if (socket->uses > 0) {
    // Under the lock: the last user cannot remove the socket (and its number be reused) first.
    int32_t interrupted = tarvosaResourcesSocket_interrupt(handle);
    unlock();
    return interrupted ? JDWPTRANSPORT_ERROR_NONE
                       : fail(JDWPTRANSPORT_ERROR_IO_ERROR, "close failed");
  }
  socket->handle = -1;
  unlock();
  removeSocket(handle);  // closes it
  return JDWPTRANSPORT_ERROR_NONE;
}

// Publishes a new socket, open and unused. 0 while the place still holds one (open, or given
// up with a use left): the caller keeps the new socket then.
static int32_t install(TarvosaTransportSocket* socket, int32_t handle) {
  lock();
  int32_t free = socket->handle == -1;
  if (free) {
    socket->handle = handle;
    socket->open = 1;
    socket->uses = 0;
  }
  unlock();
  return free;
}

static jdwpTransportError setSocketOptions(int32_t handle) {
  if (!tarvosaResourcesSocket_setOption(handle, SO_REUSEADDR, 1))
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "setsockopt SO_REUSEADDR failed");
  int one = 1;
  if (setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
    tarvosaOS_setNativeLastError(errno, NULL);
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "setsockopt TCPNODELAY failed");
  }
  return JDWPTRANSPORT_ERROR_NONE;
}

// No limit for a time-out of 0 or less, as the socket layer takes it.
static int64_t socketTimeout(int64_t ms) { return ms > 0 ? ms : -1; }

constexpr int64_t NANOS_PER_MILLI = 1000000;

static int64_t monotonicNanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 * NANOS_PER_MILLI + now.tv_nsec;
}

// Milliseconds until deadline (nanoseconds), rounded up so that no wait ends early.
static int64_t millisUntil(int64_t deadline) {
  int64_t left = deadline - monotonicNanos();
  return left > 0 ? (left + NANOS_PER_MILLI - 1) / NANOS_PER_MILLI : 0;
}

// Receives until count bytes are in: the count received (short at end of stream or on failure,
// with the native last error then).
static int32_t receiveFully(int32_t handle, void* buffer, int32_t count, int64_t timeout) {
  TarvosaSocket* record = tarvosaResourcesSocket_findRecord(handle);
  if (record == NULL) return 0;
  int32_t received = 0;
  while (received < count) {
    int32_t n = tarvosaResourcesSocket_receive(handle, static_cast<char*>(buffer) + received,
                                               count - received, NULL, 0, record, timeout);
    if (n <= 0) {
      if (n == 0) tarvosaOS_setNativeLastError(0, NULL);
      break;
    }
    received += n;
  }
  return received;
}

static bool sendAll(int32_t handle, const void* bytes, int32_t count) {
  TarvosaSocket* record = tarvosaResourcesSocket_findRecord(handle);
  return record != NULL &&
         tarvosaResourcesSocket_sendInterruptible(handle, bytes, count, record) == count;
}

// ---- Addresses --------------------------------------------------------------------------------

// 0..65535 from decimal digits only; -1 for anything else (empty, signs, spaces, too large).
static int32_t parsePort(const char* text) {
  if (text[0] == '\0') return -1;
  int32_t port = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return -1;
    port = port * 10 + (*c - '0');
    if (port > MAX_PORT) return -1;
  }
  return port;
}

jdwpTransportError tarvosaJDWP_parseAddress(const char* text, uint32_t defaultHost,
                                            TarvosaSocketAddress* address) {
  memset(address, 0, sizeof *address);
  const char* colon = strchr(text, ':');
  const char* portText = colon != NULL ? colon + 1 : text;
  int32_t port = parsePort(portText);
  if (port < 0)
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "port must be a number from 0 to 65535");
  size_t hostBytes = colon != NULL ? static_cast<size_t>(colon - text) : 0;
  if (hostBytes == 0 || (hostBytes == 1 && text[0] == '*')) {
    tarvosaResourcesSocket_ipv4Address(address, hostBytes == 0 ? defaultHost : ANY_HOST,
                                       static_cast<uint16_t>(port));
    return JDWPTRANSPORT_ERROR_NONE;
  }
  char stackHost[256];
  char* host = stackHost;
  if (hostBytes >= sizeof stackHost) {
    host = static_cast<char*>(tarvosaResources_malloc(hostBytes + 1, TRANSPORT_SITE, __LINE__));
    if (host == NULL) return fail(JDWPTRANSPORT_ERROR_OUT_OF_MEMORY, "out of memory");
  }
  memcpy(host, text, hostBytes);
  host[hostBytes] = '\0';
  TarvosaSocketAddress found[MAX_HOSTS];
  int32_t count = 0;
  int32_t resolved = tarvosaResourcesSocket_resolveHost(host, found, MAX_HOSTS, &count);
  if (host != stackHost) tarvosaResources_free(host);
  if (!resolved || count == 0) return failProtocol("getaddrinfo: unknown host");
  *address = found[0];
  address->port = htons(static_cast<uint16_t>(port));
  return JDWPTRANSPORT_ERROR_NONE;
}

// ---- Handshake --------------------------------------------------------------------------------

// Received bytes for a message: printable ASCII as it is, anything else as \xNN. A byte whose
// four characters and the NUL no longer fit in out is left off.
static void printable(const char* bytes, int32_t count, char* out, size_t size) {
  size_t used = 0;
  out[0] = '\0';
  for (int32_t i = 0; i < count && used + 4 < size; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    int n = c >= 0x20 && c < 0x7F && c != '\\' ? snprintf(out + used, size - used, "%c", c)
                                               : snprintf(out + used, size - used, "\\x%02x", c);
    used += static_cast<size_t>(n);
  }
}

static jdwpTransportError handshake(int32_t handle, int64_t timeout) {
  char received[HANDSHAKE_BYTES];
  int32_t n = receiveFully(handle, received, HANDSHAKE_BYTES, socketTimeout(timeout));
  if (n < HANDSHAKE_BYTES) {
    int32_t code = tarvosaOS_getNativeLastError();
    if (code == 0) return failProtocol("handshake failed - connection closed prematurely");
    if (code == TARVOSA_SOCKET_ERROR_TIMED_OUT) return failProtocol("timeout during handshake");
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "recv failed during handshake");
  }
  if (memcmp(received, HANDSHAKE, HANDSHAKE_BYTES) != 0) {
    char shown[HANDSHAKE_BYTES * 4 + 1];
    printable(received, HANDSHAKE_BYTES, shown, sizeof shown);
    char message[LAST_ERROR_BYTES];
    snprintf(message, sizeof message, "handshake failed - received >%s< - excepted >%s<", shown,
             HANDSHAKE);
    return failProtocol(message);
  }
  if (!sendAll(handle, HANDSHAKE, HANDSHAKE_BYTES))
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "send failed during handshake");
  return JDWPTRANSPORT_ERROR_NONE;
}

// ---- The interface ----------------------------------------------------------------------------

static char* copyString(const char* text) {
  size_t bytes = strlen(text) + 1;
  char* copy = static_cast<char*>(transport.callbacks.alloc(static_cast<jint>(bytes)));
  if (copy != NULL) memcpy(copy, text, bytes);
  return copy;
}

static jdwpTransportError JNICALL socketGetCapabilities(jdwpTransportEnv*,
                                                        JDWPTransportCapabilities* capabilities) {
  memset(capabilities, 0, sizeof *capabilities);
  capabilities->can_timeout_attach = 1;
  capabilities->can_timeout_accept = 1;
  capabilities->can_timeout_handshake = 1;
  return JDWPTRANSPORT_ERROR_NONE;
}

static jdwpTransportError JNICALL socketStartListening(jdwpTransportEnv*, const char* address,
                                                       char** actualAddress) {
  TarvosaSocketAddress bound;
  jdwpTransportError error = tarvosaJDWP_parseAddress(
      address == NULL || address[0] == '\0' ? "0" : address, LOOPBACK_HOST, &bound);
  if (error != JDWPTRANSPORT_ERROR_NONE) return error;
  if (__atomic_load_n(&transport.listening.handle, __ATOMIC_ACQUIRE) != -1)
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "already listening");
  int32_t handle = createSocket();
  if (handle < 0) return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket creation failed");
  // A socket that fails a step is removed: nothing half made is left to listen.
  error = setSocketOptions(handle);
  if (error == JDWPTRANSPORT_ERROR_NONE && !tarvosaResourcesSocket_bind(handle, &bound))
    error = fail(JDWPTRANSPORT_ERROR_IO_ERROR, "bind failed");
  if (error == JDWPTRANSPORT_ERROR_NONE && !tarvosaResourcesSocket_listen(handle, 1))
    error = fail(JDWPTRANSPORT_ERROR_IO_ERROR, "listen failed");
  if (error == JDWPTRANSPORT_ERROR_NONE && !tarvosaResourcesSocket_getSockName(handle, &bound))
    error = fail(JDWPTRANSPORT_ERROR_IO_ERROR, "getsockname failed");
  char port[8];
  snprintf(port, sizeof port, "%u", static_cast<unsigned>(ntohs(bound.port)));
  char* copy = error == JDWPTRANSPORT_ERROR_NONE ? copyString(port) : NULL;
  if (error == JDWPTRANSPORT_ERROR_NONE && copy == NULL)
    error = fail(JDWPTRANSPORT_ERROR_OUT_OF_MEMORY, "out of memory");
  if (error == JDWPTRANSPORT_ERROR_NONE && !install(&transport.listening, handle))
    error = fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "already listening");
  if (error != JDWPTRANSPORT_ERROR_NONE) {
    if (copy != NULL) transport.callbacks.free(copy);
    removeSocket(handle);
    return error;
  }
  *actualAddress = copy;
  return JDWPTRANSPORT_ERROR_NONE;
}

static jdwpTransportError JNICALL socketStopListening(jdwpTransportEnv*) {
  return giveUp(&transport.listening, true);
}

static jdwpTransportError JNICALL socketClose(jdwpTransportEnv*) {
  return giveUp(&transport.connection, false);
}

static jdwpTransportError JNICALL socketAccept(jdwpTransportEnv* env, jlong acceptTimeout,
                                               jlong handshakeTimeout) {
  if (handshakeTimeout == 0) handshakeTimeout = DEFAULT_HANDSHAKE_MS;
  // Saturating: a time-out of years must not wrap the deadline into the past.
  int64_t deadline = 0;
  if (acceptTimeout > 0 &&
      __builtin_add_overflow(
          monotonicNanos(),
          acceptTimeout > INT64_MAX / NANOS_PER_MILLI ? INT64_MAX : acceptTimeout * NANOS_PER_MILLI,
          &deadline))
    deadline = INT64_MAX;
  // After a failed handshake the time left runs out either here or in the accept.
  const char* timedOut = "timeout waiting for debugger to connect";
  for (int32_t attempt = 0;; attempt++) {
    int64_t wait = acceptTimeout > 0 ? millisUntil(deadline) : -1;
    if (acceptTimeout > 0 && wait <= 0) {
      tarvosaOS_setNativeLastError(TARVOSA_SOCKET_ERROR_TIMED_OUT, NULL);
      return fail(JDWPTRANSPORT_ERROR_IO_ERROR, timedOut);
    }
    int32_t server = acquire(&transport.listening);
    if (server == -1) {
      tarvosaOS_setNativeLastError(TARVOSA_SOCKET_ERROR_CLOSED, NULL);
      return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket closed");
    }
    int32_t accepted = -1;
    int32_t ok = tarvosaResourcesSocket_accept(NULL, server, &accepted, wait);
    release(&transport.listening);
    if (!ok) {
      bool late = attempt > 0 && tarvosaOS_getNativeLastError() == TARVOSA_SOCKET_ERROR_TIMED_OUT;
      return fail(JDWPTRANSPORT_ERROR_IO_ERROR, late ? timedOut : "accept failed");
    }
    bool installed = install(&transport.connection, accepted);
    jdwpTransportError error;
    if (!installed) {
      // The previous connection is still open or being closed: this peer is turned away.
      removeSocket(accepted);
      error = fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "already connected");
    } else {
      int32_t connection = acquire(&transport.connection);
      if (connection == -1) {
        error = fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket closed");
      } else {
        error = handshake(connection, handshakeTimeout);
        release(&transport.connection);
      }
    }
    if (error == JDWPTRANSPORT_ERROR_NONE) return error;
    tarvosaPrint_stderr(NULL, "Debugger failed to attach: %s\n", lastError);
    if (installed) socketClose(env);
  }
}

static jdwpTransportError JNICALL socketAttach(jdwpTransportEnv* env, const char* address,
                                               jlong attachTimeout, jlong handshakeTimeout) {
  if (address == NULL || address[0] == '\0')
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "address is missing");
  TarvosaSocketAddress peer;
  jdwpTransportError error = tarvosaJDWP_parseAddress(address, LOOPBACK_HOST, &peer);
  if (error != JDWPTRANSPORT_ERROR_NONE) return error;
  if (__atomic_load_n(&transport.connection.handle, __ATOMIC_ACQUIRE) != -1)
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "already connected");
  int32_t handle = createSocket();
  if (handle < 0) return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "unable to create socket");
  if (!install(&transport.connection, handle)) {
    removeSocket(handle);
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_STATE, "already connected");
  }
  int32_t connection = acquire(&transport.connection);
  if (connection == -1) {
    tarvosaOS_setNativeLastError(TARVOSA_SOCKET_ERROR_CLOSED, NULL);
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket closed");
  }
  error = setSocketOptions(connection);
  if (error == JDWPTRANSPORT_ERROR_NONE &&
      !tarvosaResourcesSocket_connect(NULL, connection, &peer, socketTimeout(attachTimeout))) {
    bool timedOut = tarvosaOS_getNativeLastError() == TARVOSA_SOCKET_ERROR_TIMED_OUT;
    error = timedOut && attachTimeout > 0 ? fail(JDWPTRANSPORT_ERROR_TIMEOUT, "connect timed out")
                                          : fail(JDWPTRANSPORT_ERROR_IO_ERROR, "connect failed");
  }
  if (error == JDWPTRANSPORT_ERROR_NONE) error = handshake(connection, handshakeTimeout);
  release(&transport.connection);
  // A failed attach leaves no connection behind: IsOpen answers false.
  if (error != JDWPTRANSPORT_ERROR_NONE) {
    char kept[LAST_ERROR_BYTES];
    memcpy(kept, lastError, sizeof kept);
    socketClose(env);
    memcpy(lastError, kept, sizeof kept);
  }
  return error;
}

static jboolean JNICALL socketIsOpen(jdwpTransportEnv*) {
  lock();
  bool open = transport.connection.open && transport.connection.handle != -1;
  unlock();
  return open ? JNI_TRUE : JNI_FALSE;
}

// A failed or short read of a header or data field.
// The end of the stream inside a packet has no I/O error text to add.
static jdwpTransportError readFailure(int32_t received) {
  const char* message = received == 0 ? "premature EOF" : "recv error";
  if (tarvosaOS_getNativeLastError() == 0) return failProtocol(message);
  return fail(JDWPTRANSPORT_ERROR_IO_ERROR, message);
}

static jint bigEndian32(const unsigned char* b) {
  return static_cast<jint>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                           static_cast<uint32_t>(b[2]) << 8 | b[3]);
}

static void putBigEndian32(unsigned char* b, jint value) {
  uint32_t v = static_cast<uint32_t>(value);
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

static jdwpTransportError readPacket(int32_t handle, jdwpPacket* packet) {
  unsigned char header[HEADER_BYTES];
  int32_t n = receiveFully(handle, header, 4, -1);
  if (n == 0 && tarvosaOS_getNativeLastError() == 0) {
    packet->type.cmd.len = 0;  // the peer closed the connection
    return JDWPTRANSPORT_ERROR_NONE;
  }
  if (n < 4) return readFailure(1);
  n = receiveFully(handle, header + 4, HEADER_BYTES - 4, -1);
  if (n < HEADER_BYTES - 4) return readFailure(n);
  jint length = bigEndian32(header);
  packet->type.cmd.len = length;
  packet->type.cmd.id = bigEndian32(header + 4);
  packet->type.cmd.flags = static_cast<jbyte>(header[8]);
  if (header[8] & JDWPTRANSPORT_FLAGS_REPLY) {
    packet->type.reply.errorCode = static_cast<jshort>(header[9] << 8 | header[10]);
  } else {
    packet->type.cmd.cmdSet = static_cast<jbyte>(header[9]);
    packet->type.cmd.cmd = static_cast<jbyte>(header[10]);
  }
  packet->type.cmd.data = NULL;
  if (length < HEADER_BYTES) return failProtocol("Badly formed packet received - invalid length");
  int32_t dataBytes = length - HEADER_BYTES;
  // The agent counts the header in what is left to read of a command, so a command shorter than
  // its arguments reads up to a header's length past the data: that much follows as zeros.
  jbyte* data = static_cast<jbyte*>(transport.callbacks.alloc(dataBytes + HEADER_BYTES));
  if (data == NULL) return fail(JDWPTRANSPORT_ERROR_OUT_OF_MEMORY, "out of memory");
  memset(data + dataBytes, 0, HEADER_BYTES);
  n = receiveFully(handle, data, dataBytes, -1);
  if (n < dataBytes) {
    transport.callbacks.free(data);
    return readFailure(n);
  }
  packet->type.cmd.data = data;
  return JDWPTRANSPORT_ERROR_NONE;
}

static jdwpTransportError JNICALL socketReadPacket(jdwpTransportEnv*, jdwpPacket* packet) {
  if (packet == NULL) return fail(JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "packet is null");
  int32_t handle = acquire(&transport.connection);
  if (handle == -1) {
    tarvosaOS_setNativeLastError(TARVOSA_SOCKET_ERROR_CLOSED, NULL);
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket closed");
  }
  jdwpTransportError error = readPacket(handle, packet);
  release(&transport.connection);
  return error;
}

static jdwpTransportError JNICALL socketWritePacket(jdwpTransportEnv*, const jdwpPacket* packet) {
  if (packet == NULL) return fail(JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "packet is NULL");
  jint length = packet->type.cmd.len;
  jint dataBytes = length - HEADER_BYTES;
  if (length < HEADER_BYTES || (dataBytes > 0 && packet->type.cmd.data == NULL))
    return fail(JDWPTRANSPORT_ERROR_ILLEGAL_ARGUMENT, "invalid length");
  unsigned char buffer[HEADER_BYTES + INLINE_DATA_BYTES];
  putBigEndian32(buffer, length);
  putBigEndian32(buffer + 4, packet->type.cmd.id);
  buffer[8] = static_cast<unsigned char>(packet->type.cmd.flags);
  if (packet->type.cmd.flags & JDWPTRANSPORT_FLAGS_REPLY) {
    uint16_t code = static_cast<uint16_t>(packet->type.reply.errorCode);
    buffer[9] = static_cast<unsigned char>(code >> 8);
    buffer[10] = static_cast<unsigned char>(code);
  } else {
    buffer[9] = static_cast<unsigned char>(packet->type.cmd.cmdSet);
    buffer[10] = static_cast<unsigned char>(packet->type.cmd.cmd);
  }
  jint inline_ = dataBytes < INLINE_DATA_BYTES ? dataBytes : INLINE_DATA_BYTES;
  if (inline_ > 0) memcpy(buffer + HEADER_BYTES, packet->type.cmd.data, inline_);
  int32_t handle = acquire(&transport.connection);
  if (handle == -1) {
    tarvosaOS_setNativeLastError(TARVOSA_SOCKET_ERROR_CLOSED, NULL);
    return fail(JDWPTRANSPORT_ERROR_IO_ERROR, "socket closed");
  }
  jdwpTransportError error = JDWPTRANSPORT_ERROR_NONE;
  if (!sendAll(handle, buffer, HEADER_BYTES + inline_) ||
      (dataBytes > inline_ &&
       !sendAll(handle, packet->type.cmd.data + inline_, dataBytes - inline_)))
    error = fail(JDWPTRANSPORT_ERROR_IO_ERROR, "send failed");
  release(&transport.connection);
  return error;
}

static jdwpTransportError JNICALL socketGetLastError(jdwpTransportEnv*, char** message) {
  if (lastError[0] == '\0') return JDWPTRANSPORT_ERROR_MSG_NOT_AVAILABLE;
  *message = copyString(lastError);
  return *message != NULL ? JDWPTRANSPORT_ERROR_NONE : JDWPTRANSPORT_ERROR_OUT_OF_MEMORY;
}

static const jdwpTransportNativeInterface_ INTERFACE = {
    NULL,
    socketGetCapabilities,
    socketAttach,
    socketStartListening,
    socketStopListening,
    socketAccept,
    socketIsOpen,
    socketClose,
    socketReadPacket,
    socketWritePacket,
    socketGetLastError,
};
// The environment the agent gets: its first word points to the interface.
static jdwpTransportEnv environment = {&INTERFACE};

extern "C" jint JNICALL jdwpSocketTransport_OnLoad(JavaVM*, jdwpTransportCallback* callbacks,
                                                   jint version, jdwpTransportEnv** env) {
  if (version != TRANSPORT_VERSION) return ONLOAD_BAD_VERSION;
  if (__atomic_exchange_n(&transport.loaded, 1, __ATOMIC_ACQ_REL)) return ONLOAD_LOADED;
  transport.callbacks = *callbacks;
  *env = &environment;
  return JNI_OK;
}

// ---- Built-in transports ----------------------------------------------------------------------

intptr_t tarvosaJDWP_builtInTransport(const char* fileName) {
  const char* slash = strrchr(fileName, '/');
  const char* base = slash != NULL ? slash + 1 : fileName;
  return strcmp(base, "libdt_socket.so") == 0 ? TARVOSA_JDWP_BUILT_IN_SOCKET : 0;
}

jdwpTransport_OnLoad_t tarvosaJDWP_builtInTransportEntry(intptr_t handle) {
  return handle == TARVOSA_JDWP_BUILT_IN_SOCKET ? jdwpSocketTransport_OnLoad : NULL;
}
