// Socket layer, plain operations: start-up, sockets, addresses, send and receive over BSD
// sockets. Each failure leaves the errno (and, where listed, a message) as native last error.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tarvosa/socket.h"

// Sends go out in pieces of at most this many bytes.
constexpr int32_t SEND_CHUNK_BYTES = 2048;
// Where the IPv4 bytes start in the IPv4-mapped form, and the two 0xFF bytes before them.
constexpr int MAPPED_IPV4_OFFSET = 12;
constexpr int MAPPED_MARK_OFFSET = 10;

// The fixed 0 is the failure result of most functions here, so they can record the error and
// return in one statement. Callers whose failure value is -1 drop it and return their own.
static int32_t failWith(int32_t code, const char* message) {
  tarvosaOS_setNativeLastError(code, message);
  return 0;
}

static void emptySignalHandler(int) {}

// Installs a handler that does nothing for SIGPIPE, whose default action would end the process
// when a write meets a closed connection. With SA_RESTART, restartable system calls that the
// signal interrupts resume instead of failing with EINTR.
int32_t tarvosaResourcesSocket_startup() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = emptySignalHandler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGPIPE, &action, NULL) == 0) return 1;
  return failWith(errno, NULL);
}

// ---- Addresses --------------------------------------------------------------------------------

void tarvosaResourcesSocket_ipv4Address(TarvosaSocketAddress* address, uint32_t ipv4,
                                        uint16_t port) {
  memset(address, 0, sizeof *address);
  address->family = TARVOSA_SOCKET_FAMILY_IPV4;
  address->port = htons(port);
  address->address[MAPPED_MARK_OFFSET] = 0xFF;
  address->address[MAPPED_MARK_OFFSET + 1] = 0xFF;
  uint32_t network = htonl(ipv4);
  memcpy(address->address + MAPPED_IPV4_OFFSET, &network, sizeof network);
}

// The mapping prefix is not checked: only IPv4 is spoken.
static struct sockaddr_in toSystem(const TarvosaSocketAddress* address) {
  struct sockaddr_in out;
  memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  // The port is already in network order in the stored address, so a second htons here would swap
  // it back on little-endian machines.
  out.sin_port = address->port;
  memcpy(&out.sin_addr, address->address + MAPPED_IPV4_OFFSET, sizeof out.sin_addr);
  return out;
}

static void fromSystem(const struct sockaddr_in* in, TarvosaSocketAddress* address) {
  uint32_t ipv4;
  memcpy(&ipv4, &in->sin_addr, sizeof ipv4);
  // Both values go to host order because the callee converts them to network order again.
  tarvosaResourcesSocket_ipv4Address(address, ntohl(ipv4), ntohs(in->sin_port));
}

// ---- Sockets ----------------------------------------------------------------------------------

int32_t tarvosaResourcesSocket_socket(int32_t* handle) {
  // Setting close-on-exec at creation leaves no moment in which another thread's fork and exec
  // could inherit the descriptor.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failWith(errno, NULL);
  *handle = fd;
  return 1;
}

// Linux has released the descriptor even when close reports EINTR; retrying could close one
// that another thread has just opened.
int32_t tarvosaResourcesSocket_close(int32_t handle) {
  if (close(handle) == 0 || errno == EINTR) return 1;
  return failWith(errno, NULL);
}

int32_t tarvosaResourcesSocket_bind(int32_t handle, const TarvosaSocketAddress* address) {
  struct sockaddr_in where = toSystem(address);
  if (bind(handle, reinterpret_cast<struct sockaddr*>(&where), sizeof where) == 0) return 1;
  return failWith(errno, NULL);
}

int32_t tarvosaResourcesSocket_listen(int32_t handle, int32_t backlog) {
  // The cast keeps the low 16 bits, so a backlog of -1 becomes 65535, which Linux then cuts to its
  // own limit.
  if (listen(handle, static_cast<uint16_t>(backlog)) == 0) return 1;
  return failWith(errno, NULL);
}

int32_t tarvosaResourcesSocket_connectPlain(int32_t handle, const TarvosaSocketAddress* address) {
  struct sockaddr_in where = toSystem(address);
  // On a non-blocking socket a connect under way also returns 0 here, with EINPROGRESS as last
  // error; connectAndWait reads that code to decide whether to wait. EINTR is not retried, since
  // the connect goes on in the background.
  if (connect(handle, reinterpret_cast<struct sockaddr*>(&where), sizeof where) != 0)
    return failWith(errno, NULL);
  int flags = fcntl(handle, F_GETFL);
  if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) return failWith(errno, NULL);
  return 1;
}

int32_t tarvosaResourcesSocket_acceptPlain(int32_t handle, int32_t* accepted) {
  int fd;
  // The new descriptor does not inherit flags from the listener on Linux: close-on-exec must be
  // asked for, and the connection is blocking even while the listener is not.
  do fd = accept4(handle, NULL, NULL, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failWith(errno, NULL);
  *accepted = fd;
  return 1;
}

// An unbound socket's name is 0.0.0.0:0 on Linux; EINVAL leaves the address as it was.
int32_t tarvosaResourcesSocket_getSockName(int32_t handle, TarvosaSocketAddress* address) {
  struct sockaddr_in name;
  socklen_t size = sizeof name;
  if (getsockname(handle, reinterpret_cast<struct sockaddr*>(&name), &size) == 0) {
    fromSystem(&name, address);
    return 1;
  }
  if (errno == EINVAL) return 1;
  return failWith(errno, NULL);
}

int32_t tarvosaResourcesSocket_setOption(int32_t handle, int32_t option, int32_t value) {
  // The value is passed as a plain int, so options that take a structure, such as SO_LINGER, are
  // refused.
  if (setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0) return 1;
  return failWith(errno, NULL);
}

int32_t tarvosaResourcesSocket_resolveHost(const char* host, TarvosaSocketAddress* addresses,
                                           int32_t max, int32_t* count) {
  *count = 0;
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // Without a socket type, getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = NULL;
  if (getaddrinfo(host, NULL, &hints, &found) != 0) return 0;
  // Results beyond max are dropped and the call still succeeds.
  for (struct addrinfo* a = found; a != NULL && *count < max; a = a->ai_next) {
    struct sockaddr_in in;
    memcpy(&in, a->ai_addr, sizeof in);
    // With no service given, getaddrinfo need not set the port.
    in.sin_port = 0;
    fromSystem(&in, &addresses[(*count)++]);
  }
  freeaddrinfo(found);
  return 1;
}

// ---- Send and receive -------------------------------------------------------------------------

// A connection that was shut down or broken reads as closed to the callers.
static bool closedConnection(int code) { return code == EPIPE || code == ESHUTDOWN; }

// Returns length once everything is sent, or -1 on failure even if earlier pieces went out. 5000
// bytes go as 2048, 2048 and 904; a length of 0 sends nothing.
int32_t tarvosaResourcesSocket_sendTo(int32_t handle, const void* bytes, int32_t length,
                                      const TarvosaSocketAddress* address) {
  struct sockaddr_in where;
  // Stays unset without an address, because only the sendto branch reads it.
  if (address != NULL) where = toSystem(address);
  const char* next = static_cast<const char*>(bytes);
  int32_t sent = 0;
  while (sent < length) {
    int32_t chunk = length - sent < SEND_CHUNK_BYTES ? length - sent : SEND_CHUNK_BYTES;
    ssize_t n = address != NULL ? sendto(handle, next + sent, chunk, MSG_NOSIGNAL,
                                         reinterpret_cast<struct sockaddr*>(&where), sizeof where)
                                : send(handle, next + sent, chunk, MSG_NOSIGNAL);
    // The offset has not moved, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      failWith(code, closedConnection(code) ? "socket closed" : NULL);
      return -1;
    }
    // The system may take less than the piece offered; the next round starts right after the bytes
    // it took.
    sent += static_cast<int32_t>(n);
  }
  return sent;
}

int32_t tarvosaResourcesSocket_send(int32_t handle, const void* bytes, int32_t length) {
  return tarvosaResourcesSocket_sendTo(handle, bytes, length, NULL);
}

int32_t tarvosaResourcesSocket_recvFrom(int32_t handle, void* buffer, int32_t length, int32_t flags,
                                        TarvosaSocketAddress* from) {
  struct sockaddr_in sender;
  socklen_t size = sizeof sender;
  memset(&sender, 0, sizeof sender);
  ssize_t n;
  do
    n = recvfrom(handle, buffer, length, flags, reinterpret_cast<struct sockaddr*>(&sender), &size);
  while (n < 0 && errno == EINTR);
  // A descriptor that is no longer a socket returns 0, like the end of the stream, but with an
  // error recorded.
  if (n < 0 && (errno == ENOTSOCK || errno == EBADF)) {
    failWith(errno, "socket closed");
    return 0;
  }
  if (n < 0) {
    failWith(errno, NULL);
    return -1;
  }
  // A stream socket names no sender: the address stays as the caller left it.
  if (from != NULL && size >= sizeof sender) fromSystem(&sender, from);
  // Clearing the last error lets a caller tell a real end of stream from the closed descriptor
  // above, as both return 0.
  tarvosaOS_setNativeLastError(0, NULL);
  return static_cast<int32_t>(n);
}
