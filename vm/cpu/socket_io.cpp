// Socket layer, waits: poll() against a CLOCK_MONOTONIC deadline, the selector's wait over
// descriptor arrays, and the interruptible connect, accept, receive and send, each of which
// polls its socket together with its record's eventfd.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include "tarvosa/resources.h"
#include "tarvosa/socket.h"
#include "tarvosa/thread_life.h"

constexpr int64_t NANOS_PER_MILLI = 1000000;
// Longer time-outs wait as long as this: some 292 years.
constexpr int64_t LONGEST_TIMEOUT_MS = INT64_MAX / NANOS_PER_MILLI / 2;
// Sends go out in pieces of at most this many bytes.
constexpr int32_t SEND_CHUNK_BYTES = 2048;
// The selector's poll entries come from the stack up to this many (read, write, except and the
// wake-up together), from the tracked heap beyond.
constexpr int32_t STACK_POLL_ENTRIES = 64;
// Registration sites of accepted sockets, with a thread and without.
static constexpr char SITE[] = "RSRC_SCKT";
constexpr int32_t ACCEPT_LINE = 280;
constexpr int32_t ACCEPT_NO_CT_LINE = 291;

static int32_t failWith(int32_t code, const char* message) {
  tarvosaOS_setNativeLastError(code, message);
  return 0;
}

// ---- Waiting ----------------------------------------------------------------------------------

static int64_t monotonicNanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The milliseconds left until deadline, rounded up so that a wait never ends early.
static int waitMillis(int64_t deadline) {
  int64_t left = deadline - monotonicNanos();
  if (left <= 0) return 0;
  int64_t ms = (left + NANOS_PER_MILLI - 1) / NANOS_PER_MILLI;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int32_t tarvosaResourcesSocket_poll(struct pollfd* fds, int32_t count, int64_t timeout) {
  bool forever = timeout < 0;
  int64_t capped = timeout > LONGEST_TIMEOUT_MS ? LONGEST_TIMEOUT_MS : timeout;
  int64_t deadline = forever ? 0 : monotonicNanos() + capped * NANOS_PER_MILLI;
  for (;;) {
    int n = poll(fds, static_cast<nfds_t>(count), forever ? -1 : waitMillis(deadline));
    if (n > 0) return n;
    if (n < 0 && errno != EINTR) {
      failWith(errno, NULL);
      return -1;
    }
    if (n == 0 && !forever && monotonicNanos() >= deadline) return 0;
  }
}

int32_t tarvosaResourcesSocket_wait(int32_t handle, int16_t events, int64_t timeout,
                                    const TarvosaSocket* record, int32_t* ready, int32_t* woken) {
  struct pollfd fds[2];
  fds[0] = {handle, events, 0};
  int32_t count = 1;
  if (record != NULL && record->hasWakeup) fds[count++] = {record->wakeupRead, POLLIN, 0};
  if (tarvosaResourcesSocket_poll(fds, count, timeout) < 0) return 0;
  *ready = fds[0].revents;
  *woken = count > 1 && fds[1].revents != 0;
  return 1;
}

// ---- The selector's wait ----------------------------------------------------------------------

// What each array asks of its descriptors; any of these answers an entry of every kind, so that
// the channel's next operation meets the error.
static const int16_t ARRAY_EVENTS[3] = {POLLIN, POLLOUT, POLLPRI};
constexpr int16_t FAILURE_EVENTS = POLLERR | POLLHUP | POLLNVAL;

// The working memory of one wait: poll entries, the entry of each array slot, and an
// open-addressing table from descriptor to entry (a power of two, at least twice the entries).
struct PollPlan {
  struct pollfd* entries;
  int32_t* slots;
  int32_t* table;
  int32_t tableMask;
  int32_t used;
};

static constexpr size_t planBytes(int32_t maxEntries, int32_t slotCount, int32_t tableSize) {
  return sizeof(struct pollfd) * maxEntries + sizeof(int32_t) * (slotCount + tableSize);
}

static int32_t tableSizeFor(int32_t maxEntries) {
  int32_t size = 4;
  while (size < 2 * maxEntries) size *= 2;
  return size;
}

static void layOutPlan(PollPlan* plan, void* memory, int32_t maxEntries, int32_t slotCount,
                       int32_t tableSize) {
  plan->entries = static_cast<struct pollfd*>(memory);
  plan->slots = reinterpret_cast<int32_t*>(plan->entries + maxEntries);
  plan->table = plan->slots + slotCount;
  plan->tableMask = tableSize - 1;
  plan->used = 0;
  for (int32_t i = 0; i < tableSize; i++) plan->table[i] = -1;
}

// The entry of fd, made on first sight.
static int32_t entryFor(PollPlan* plan, int32_t fd) {
  uint32_t i = (static_cast<uint32_t>(fd) * 2654435761u) & static_cast<uint32_t>(plan->tableMask);
  while (plan->table[i] >= 0) {
    if (plan->entries[plan->table[i]].fd == fd) return plan->table[i];
    i = (i + 1) & static_cast<uint32_t>(plan->tableMask);
  }
  int32_t entry = plan->used++;
  plan->table[i] = entry;
  plan->entries[entry] = {fd, 0, 0};
  return entry;
}

static void collectEntries(PollPlan* plan, int32_t* const fds[3], int32_t count) {
  for (int32_t kind = 0; kind < 3; kind++) {
    for (int32_t i = 0; i < count; i++) {
      int32_t fd = fds[kind][i];
      int32_t* slot = &plan->slots[kind * count + i];
      *slot = fd == -1 ? -1 : entryFor(plan, fd);
      if (*slot >= 0) plan->entries[*slot].events |= ARRAY_EVENTS[kind];
    }
  }
}

static void markNotReady(const PollPlan* plan, int32_t* const fds[3], int32_t count) {
  for (int32_t kind = 0; kind < 3; kind++) {
    for (int32_t i = 0; i < count; i++) {
      int32_t slot = plan->slots[kind * count + i];
      if (slot < 0) continue;
      int16_t events = plan->entries[slot].revents;
      if ((events & (ARRAY_EVENTS[kind] | FAILURE_EVENTS)) == 0) fds[kind][i] = -1;
    }
  }
}

int32_t tarvosaResourcesSocket_pollArrays(int32_t* const fds[3], int32_t count, int64_t timeout,
                                          int32_t wakeupFd, int32_t* woken) {
  *woken = 0;
  int64_t maxEntries64 = 3 * static_cast<int64_t>(count) + 1;
  if (count < 0 || maxEntries64 > INT32_MAX / 8)
    return failWith(TARVOSA_SOCKET_ERROR_BAD_ARGUMENT, "too many descriptors");
  int32_t maxEntries = static_cast<int32_t>(maxEntries64);
  int32_t tableSize = tableSizeFor(maxEntries);
  size_t bytes = planBytes(maxEntries, 3 * count, tableSize);
  alignas(struct pollfd) char
      stackMemory[planBytes(STACK_POLL_ENTRIES, 3 * STACK_POLL_ENTRIES, 2 * STACK_POLL_ENTRIES)];
  void* memory = stackMemory;
  if (bytes > sizeof stackMemory) {
    memory = tarvosaResources_malloc(bytes, SITE, __LINE__);
    if (memory == NULL) return failWith(TARVOSA_SOCKET_ERROR_NO_MEMORY, NULL);
  }
  PollPlan plan;
  layOutPlan(&plan, memory, maxEntries, 3 * count, tableSize);
  collectEntries(&plan, fds, count);
  int32_t wakeupEntry = -1;
  if (wakeupFd >= 0) {
    wakeupEntry = plan.used++;
    plan.entries[wakeupEntry] = {wakeupFd, POLLIN, 0};
  }
  int32_t n = tarvosaResourcesSocket_poll(plan.entries, plan.used, timeout);
  if (n >= 0) {
    markNotReady(&plan, fds, count);
    *woken = wakeupEntry >= 0 && plan.entries[wakeupEntry].revents != 0;
  }
  if (memory != stackMemory) tarvosaResources_free(memory);
  return n >= 0;
}

// ---- Connect ----------------------------------------------------------------------------------

static int32_t setBlocking(int32_t handle, int blocking) {
  int flags = fcntl(handle, F_GETFL);
  int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  if (flags >= 0 && (flags == wanted || fcntl(handle, F_SETFL, wanted) == 0)) return 1;
  return failWith(errno, NULL);
}

// The message of a connect's pending error.
static const char* pendingMessage(int code) {
  switch (code) {
    case EBADF:
    case EISCONN:
      return "Socket closed";
    case EINTR:
      return "operation interrupted";
    case EADDRNOTAVAIL:
      return "Address not available";
    case ETIMEDOUT:
      return "connect timed out";
    case ECONNREFUSED:
      return "Connection refused";
    case EHOSTUNREACH:
      return "Host unreachable";
    default:
      return "unknown error pending";
  }
}

// SO_ERROR of handle into *pending; 0 with EBADF "error getting pending error".
static int32_t pendingError(int32_t handle, int* pending) {
  socklen_t size = sizeof *pending;
  if (getsockopt(handle, SOL_SOCKET, SO_ERROR, pending, &size) == 0) return 1;
  return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "error getting pending error");
}

// The record was interrupted: its eventfd counted up, or its socket shut down first (the flag
// is set before either).
static bool interruptedWait(const TarvosaSocket* record, int32_t woken) {
  return woken || (record != NULL && __atomic_load_n(&record->interrupted, __ATOMIC_ACQUIRE));
}

// Waits for a connect in progress to end: 1 connected, else 0 with its error.
static int32_t awaitConnect(int32_t handle, const TarvosaSocket* record, int64_t timeout,
                            const char* timedOutMessage) {
  int32_t ready = 0, woken = 0;
  if (!tarvosaResourcesSocket_wait(handle, POLLOUT, timeout, record, &ready, &woken)) return 0;
  if (interruptedWait(record, woken))
    return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "connect interrupted");
  if (ready == 0) return failWith(TARVOSA_SOCKET_ERROR_TIMED_OUT, timedOutMessage);
  int pending = 0;
  if (!pendingError(handle, &pending)) return 0;
  if (pending == 0) return 1;
  return failWith(pending, pendingMessage(pending));
}

// Connects, waiting for a connect that is in progress.
static int32_t connectAndWait(int32_t handle, const TarvosaSocketAddress* address,
                              const TarvosaSocket* record, int64_t timeout) {
  if (tarvosaResourcesSocket_connectPlain(handle, address)) return 1;
  int32_t code = tarvosaOS_getNativeLastError();
  if (code != EINPROGRESS && code != EWOULDBLOCK && code != EINTR) return 0;
  return awaitConnect(handle, record, timeout, "connect timed out");
}

// The native last error, kept across a call that may set its own.
struct SavedError {
  int32_t code;
  char text[TARVOSA_LAST_ERROR_TEXT_BYTES];
};

static void saveError(SavedError* saved) {
  saved->code = tarvosaOS_getNativeLastError();
  snprintf(saved->text, sizeof saved->text, "%s", tarvosaOS_getLastErrorString());
}

static void restoreError(const SavedError* saved) {
  tarvosaOS_setNativeLastError(saved->code, saved->text);
}

int32_t tarvosaResourcesSocket_connectTimed(int32_t handle, const TarvosaSocketAddress* address,
                                            const TarvosaSocket* record, int64_t timeout,
                                            int32_t switchBlocking) {
  if (switchBlocking && !setBlocking(handle, 0)) return 0;
  int32_t connected = connectAndWait(handle, address, record, timeout);
  if (!switchBlocking) return connected;
  SavedError saved;
  saveError(&saved);
  int32_t blocking = setBlocking(handle, 1);
  if (!connected) restoreError(&saved);
  return connected && blocking;
}

int32_t tarvosaResourcesSocket_checkConnect(int32_t handle, const TarvosaSocket* record,
                                            int64_t timeout) {
  return awaitConnect(handle, record, timeout, "check connect timed out");
}

// The thread's blocking I/O around a call; with ct NULL the call alone. failure is the
// message when the registration refused or ended the call.
struct BlockingCall {
  TarvosaThreadContext* ct;
  TarvosaSocket* record;
  const char* failure;
};

static int32_t beginCall(const BlockingCall* call) {
  return call->ct == NULL ||
         tarvosaThread_beginBlockingIO(call->ct, tarvosaResourcesSocket_wakeup, call->record);
}

// 0 (with the Java exception raised) when the thread was woken or may not block.
static int32_t endCall(const BlockingCall* call) {
  if (call->ct == NULL || tarvosaThread_endBlockingIOOrThrow(call->ct)) return 1;
  return failWith(TARVOSA_SOCKET_ERROR_WOKEN, call->failure);
}

int32_t tarvosaResourcesSocket_connect(TarvosaThreadContext* ct, int32_t handle,
                                       const TarvosaSocketAddress* address, int64_t timeout) {
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_SOCKET, handle);
  if (record == NULL) return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Connect: Socket closed");
  BlockingCall call = {ct, record, "tarvosaResourcesSocket_connect"};
  int32_t connected = 0;
  if (beginCall(&call))
    connected = tarvosaResourcesSocket_connectTimed(handle, address, record, timeout,
                                                    record->switchBlocking);
  if (!endCall(&call)) connected = 0;
  tarvosaResourcesSocket_unclaim(record);
  return connected;
}

// ---- Accept -----------------------------------------------------------------------------------

static int32_t waitAndAccept(int32_t handle, int32_t* accepted, const TarvosaSocket* record,
                             int64_t timeout) {
  int32_t ready = 0, woken = 0;
  if (!tarvosaResourcesSocket_wait(handle, POLLIN, timeout, record, &ready, &woken)) return 0;
  if (interruptedWait(record, woken))
    return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "accept interrupted");
  if (ready == 0 && timeout == 0)
    return failWith(TARVOSA_SOCKET_ERROR_WOULD_BLOCK, "accept would block");
  if (ready == 0) return failWith(TARVOSA_SOCKET_ERROR_TIMED_OUT, "accept timed out");
  int pending = 0;
  if (!pendingError(handle, &pending)) return 0;
  if (pending != 0) return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "error pending");
  return tarvosaResourcesSocket_acceptPlain(handle, accepted);
}

// A listening socket that cannot be made blocking again is given up: interrupted, so that every
// later call fails at once; its descriptor stays for the owner of its entry to close. The
// connection accepted meanwhile is closed.
int32_t tarvosaResourcesSocket_acceptTimed(int32_t handle, int32_t* accepted, TarvosaSocket* record,
                                           int64_t timeout, int32_t switchBlocking) {
  if (switchBlocking && !setBlocking(handle, 0)) return 0;
  int32_t fd = -1;
  int32_t result = waitAndAccept(handle, &fd, record, timeout);
  if (switchBlocking) {
    SavedError saved;
    saveError(&saved);
    if (!setBlocking(handle, 1) && result) {
      saveError(&saved);
      tarvosaResourcesSocket_close(fd);
      int32_t mustWait = 0;
      if (record != NULL) tarvosaResourcesSocket_wakeup(record, &mustWait);
      result = 0;
    }
    restoreError(&saved);
  }
  if (result) *accepted = fd;
  return result;
}

// The accepted socket's record and registration; a refused registration has closed it.
static int32_t registerAccepted(TarvosaThreadContext* ct, int32_t fd) {
  TarvosaSocket* record = NULL;
  if (!tarvosaResourcesSocket_newRecord(fd, &record)) {
    SavedError saved;
    saveError(&saved);
    tarvosaResourcesSocket_close(fd);
    restoreError(&saved);
    return 0;
  }
  int64_t userData = tarvosaResources_keyOf(record);
  if (ct != NULL)
    return tarvosaResources_add(ct, fd, TARVOSA_RESOURCE_SOCKET,
                                tarvosaResourcesSocket_releaseSocket, userData, SITE, ACCEPT_LINE);
  return tarvosaResources_addNoCt(fd, TARVOSA_RESOURCE_SOCKET, tarvosaResourcesSocket_releaseSocket,
                                  userData, SITE, ACCEPT_NO_CT_LINE);
}

int32_t tarvosaResourcesSocket_accept(TarvosaThreadContext* ct, int32_t handle, int32_t* accepted,
                                      int64_t timeout) {
  if (accepted == NULL) return failWith(TARVOSA_SOCKET_ERROR_BAD_ARGUMENT, "new fd ptr is NULL");
  *accepted = -1;
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_SOCKET, handle);
  if (record == NULL) return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Socket closed");
  BlockingCall call = {ct, record, "tarvosaResourcesSocket_accept"};
  int32_t fd = -1;
  int32_t result = 0;
  if (beginCall(&call))
    result =
        tarvosaResourcesSocket_acceptTimed(handle, &fd, record, timeout, record->switchBlocking);
  if (!endCall(&call) && result) {
    tarvosaResourcesSocket_close(fd);
    result = 0;
  }
  tarvosaResourcesSocket_unclaim(record);
  if (!result || !registerAccepted(ct, fd)) return 0;
  *accepted = fd;
  return 1;
}

// ---- Receive and send -------------------------------------------------------------------------

int32_t tarvosaResourcesSocket_receive(int32_t handle, void* buffer, int32_t length,
                                       TarvosaSocketAddress* from, int32_t peek,
                                       const TarvosaSocket* record, int64_t timeout) {
  if (record == NULL || record->closed) {
    failWith(TARVOSA_SOCKET_ERROR_CLOSED, "socket closed");
    return -1;
  }
  int32_t ready = 0, woken = 0;
  if (!tarvosaResourcesSocket_wait(handle, POLLIN, timeout, record, &ready, &woken)) return -1;
  if (interruptedWait(record, woken)) {
    failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Interruptible receive: socket closed");
    return -1;
  }
  if (ready == 0) {
    if (timeout == 0) failWith(TARVOSA_SOCKET_ERROR_WOULD_BLOCK, "receive would block");
    else failWith(TARVOSA_SOCKET_ERROR_TIMED_OUT, "receive timed out");
    return -1;
  }
  if (from != NULL) memset(from, 0, sizeof *from);
  return tarvosaResourcesSocket_recvFrom(handle, buffer, length, peek ? MSG_PEEK : 0, from);
}

int32_t tarvosaResourcesSocket_sendInterruptible(int32_t handle, const void* bytes, int32_t length,
                                                 const TarvosaSocket* record) {
  if (record == NULL || record->closed) {
    failWith(TARVOSA_SOCKET_ERROR_CLOSED, "socket closed");
    return -1;
  }
  const char* next = static_cast<const char*>(bytes);
  int32_t sent = 0;
  while (sent < length) {
    int32_t ready = 0, woken = 0;
    if (!tarvosaResourcesSocket_wait(handle, POLLOUT, -1, record, &ready, &woken)) return -1;
    if (interruptedWait(record, woken)) {
      failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Interruptible send: socket closed");
      return -1;
    }
    int32_t chunk = length - sent < SEND_CHUNK_BYTES ? length - sent : SEND_CHUNK_BYTES;
    ssize_t n = send(handle, next + sent, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      int code = errno;
      failWith(code, code == EPIPE || code == ESHUTDOWN ? "socket closed" : NULL);
      return -1;
    }
    sent += static_cast<int32_t>(n);
  }
  return sent;
}
