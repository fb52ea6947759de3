// Socket layer: the VM's own IPv4 TCP sockets over BSD sockets and poll(), where every blocking
// operation can be interrupted from another thread, and the wake-up handles of the NIO selector.
//
// The debugger transport builds on this header alone. What it needs:
//   - tarvosaResourcesSocket_socket, then newRecord, then tarvosaResources_add(NoCt) of kind
//     TARVOSA_RESOURCE_SOCKET with key = the descriptor, release = releaseSocket and
//     user data = the record (tarvosaResources_keyOf); removing the entry closes the socket once
//     and frees the record once no claim holds it.
//   - bind, listen, getSockName, setOption, resolveHost, sendTo: plain calls.
//   - connect and accept (ct NULL: not registered as the thread's blocking I/O), receive with the
//     record it found through findRecord: they wait in poll() with the record's wake-up and end
//     at once when the socket is interrupted.
//   - interrupt (by descriptor) from another thread: every blocked and later accept, receive and
//     connect on the socket fails at once; the descriptor stays open for its owner to remove.
// Results: 1 (or a count) for success, 0 (or -1) for failure with the native last error of
// os.h set to an errno value and, where listed, a message of its own.
#pragma once

#include <errno.h>
#include <poll.h>

#include "tarvosa/os.h"

struct TarvosaThreadContext;

// Native last errors this layer sets besides the system's own: errno values by name.
constexpr int32_t TARVOSA_SOCKET_ERROR_CLOSED = EBADF;  // closed, interrupted, no record
constexpr int32_t TARVOSA_SOCKET_ERROR_TIMED_OUT = ETIMEDOUT;
constexpr int32_t TARVOSA_SOCKET_ERROR_REFUSED = ECONNREFUSED;
constexpr int32_t TARVOSA_SOCKET_ERROR_WOULD_BLOCK = EWOULDBLOCK;
constexpr int32_t TARVOSA_SOCKET_ERROR_IN_PROGRESS = EINPROGRESS;
constexpr int32_t TARVOSA_SOCKET_ERROR_BAD_ARGUMENT = EINVAL;
constexpr int32_t TARVOSA_SOCKET_ERROR_WOKEN = EINTR;  // the thread's blocking call was ended
constexpr int32_t TARVOSA_SOCKET_ERROR_NO_MEMORY = ENOMEM;

// The IPv4 family, the only one this layer speaks.
constexpr uint16_t TARVOSA_SOCKET_FAMILY_IPV4 = 2;

// A socket address: 20 bytes. The address is in IPv6 form, an IPv4 address mapped (ten zero
// bytes, 0xFF, 0xFF, the four IPv4 bytes); a system call takes the last four bytes.
struct TarvosaSocketAddress {
  uint16_t family;      // TARVOSA_SOCKET_FAMILY_IPV4
  uint16_t port;        // network byte order
  uint8_t address[16];  // IPv4-mapped, network byte order
};
static_assert(sizeof(TarvosaSocketAddress) == 20, "a socket address is 20 bytes");

// The record of a registered socket (kind 9, user datum) or of a bare wake-up handle (kind 10,
// socket -1). A tracked-heap block. Each owns one eventfd (EFD_SEMAPHORE, non-blocking) that
// every wait polls beside its socket: a count written into it wakes the waiter.
// Claims: interrupt, interruptAll, connect, accept and the selector natives claim the record
// through the registry before they touch it. The registry's release marks it closed and
// interrupts it; the last of the release and the claims closes its descriptors and frees it,
// so no claimant ever meets a closed or reused descriptor.
struct TarvosaSocket {
  int32_t socket;          // the descriptor; -1 for a wake-up handle
  int32_t closed;          // its entry was released: no new claim, no shutdown
  int32_t interrupted;     // set by the first interrupt, never cleared
  int32_t hasWakeup;       // 1: the eventfd below exists (always, for records made here)
  int32_t wakeupRead;      // the eventfd the waits poll ...
  int32_t wakeupWrite;     // ... and the one interrupts count up: the same descriptor
  int32_t switchBlocking;  // 1: timed connect and accept wait in non-blocking mode (the
                           // record's blocking mode); the socket is blocking again afterwards
  int32_t uses;            // claims held, changed under the layer's lock
};

// ---- Plain operations -------------------------------------------------------------------------

// The "network" start-up layer: an empty SIGPIPE handler (SA_RESTART), so that a write to a
// closed connection fails with EPIPE instead of ending the process. Not SIG_IGN: children
// started with exec would inherit that.
int32_t tarvosaResourcesSocket_startup();
// A TCP socket (close-on-exec).
int32_t tarvosaResourcesSocket_socket(int32_t* handle);
// 1 also when the close was interrupted (the descriptor is gone then); 0 with EBADF.
int32_t tarvosaResourcesSocket_close(int32_t handle);
int32_t tarvosaResourcesSocket_bind(int32_t handle, const TarvosaSocketAddress* address);
// The backlog is taken as 16 bits.
int32_t tarvosaResourcesSocket_listen(int32_t handle, int32_t backlog);
// One connect; the socket is blocking after a success.
int32_t tarvosaResourcesSocket_connectPlain(int32_t handle, const TarvosaSocketAddress* address);
int32_t tarvosaResourcesSocket_acceptPlain(int32_t handle, int32_t* accepted);
int32_t tarvosaResourcesSocket_getSockName(int32_t handle, TarvosaSocketAddress* address);
// setsockopt at SOL_SOCKET with a 4-byte value.
int32_t tarvosaResourcesSocket_setOption(int32_t handle, int32_t option, int32_t value);
// Up to max IPv4 addresses of host (port 0), in the resolver's order; 0 with count 0 and no
// last error when resolution fails.
int32_t tarvosaResourcesSocket_resolveHost(const char* host, TarvosaSocketAddress* addresses,
                                           int32_t max, int32_t* count);
// Sends every byte in chunks of at most 2,048; the count, or -1 ("socket closed" for a
// connection shut down or broken).
int32_t tarvosaResourcesSocket_sendTo(int32_t handle, const void* bytes, int32_t length,
                                      const TarvosaSocketAddress* address);
int32_t tarvosaResourcesSocket_send(int32_t handle, const void* bytes, int32_t length);
// One recvfrom: the count (0 at end of stream, and with "socket closed" for a descriptor that
// is no socket), or -1. The sender is stored when from is not NULL.
int32_t tarvosaResourcesSocket_recvFrom(int32_t handle, void* buffer, int32_t length, int32_t flags,
                                        TarvosaSocketAddress* from);
// address = ipv4:port, both in host byte order.
void tarvosaResourcesSocket_ipv4Address(TarvosaSocketAddress* address, uint32_t ipv4,
                                        uint16_t port);

// ---- Records, claims and wake-ups -------------------------------------------------------------

// A record for handle with its eventfd; 0 when either cannot be made.
int32_t tarvosaResourcesSocket_newRecord(int32_t handle, TarvosaSocket** record);
// The record registered for the descriptor, NULL with EBADF "Socket closed". Unclaimed: for a
// caller that owns the socket.
TarvosaSocket* tarvosaResourcesSocket_findRecord(int32_t handle);
int32_t tarvosaResourcesSocket_hasRecord(int32_t handle);
// The record of a live entry of kind 9 or 10, claimed; NULL when there is none or it is closed.
TarvosaSocket* tarvosaResourcesSocket_claim(int32_t kind, int64_t key);
void tarvosaResourcesSocket_unclaim(TarvosaSocket* record);
// Release functions of kind 9 (key: descriptor) and kind 10 (key: handle); user datum: record.
int64_t tarvosaResourcesSocket_releaseSocket(int64_t key, int64_t userData);
int64_t tarvosaResourcesSocket_releaseWakeupHandle(int64_t key, int64_t userData);

// Interrupts the socket registered for key: interrupted set, the socket shut down, its
// eventfd counted up. 0 with EBADF "Socket closed" when no live entry holds it.
int32_t tarvosaResourcesSocket_interrupt(int64_t key);
// The wake-up function of the blocking-I/O registration (thread_life.h): data is the record,
// which its blocked caller holds; the waker need not wait.
int32_t tarvosaResourcesSocket_wakeup(void* data, int32_t* mustWait);
// At VM exit, before the registry's shutdown: every socket interrupted, every wake-up handle
// counted up. Failures are reported on the standard error stream.
void tarvosaResourcesSocket_interruptAll();

// A new wake-up handle (kind 10) in *handle: a 64-bit key of its own, never an address, never
// reused in the process. ct may be NULL (registered without a thread).
int32_t tarvosaResourcesSocket_createWakeupHandle(TarvosaThreadContext* ct, int64_t* handle);
// Releases a wake-up handle once: 1, 0 when a close failed, -1 (EBADF "invalid wake-up handle")
// when no live handle has that key.
int32_t tarvosaResourcesSocket_deleteWakeupHandle(TarvosaThreadContext* ct, int64_t handle);
// One count into / out of a record's eventfd.
int32_t tarvosaResourcesSocket_signalWakeup(const TarvosaSocket* record);
int32_t tarvosaResourcesSocket_consumeWakeup(const TarvosaSocket* record);

// ---- Waits and interruptible operations -------------------------------------------------------
// Time-outs are milliseconds: negative waits without limit, 0 polls once, positive waits at most
// that long against CLOCK_MONOTONIC, through signals.

// poll() over count entries: their number ready, 0 at the time-out, -1 with the errno.
int32_t tarvosaResourcesSocket_poll(struct pollfd* fds, int32_t count, int64_t timeout);
// Waits for events on handle or a wake-up of record (NULL: none). *ready: the socket's revents
// (0 at the time-out); *woken: 1 when the record's eventfd is readable. Nothing is consumed.
int32_t tarvosaResourcesSocket_wait(int32_t handle, int16_t events, int64_t timeout,
                                    const TarvosaSocket* record, int32_t* ready, int32_t* woken);
// The selector's wait over three descriptor arrays (read, write, except) of count entries, -1
// meaning none: one poll entry per distinct descriptor plus wakeupFd (-1: none). Afterwards an
// entry stays when its descriptor is ready for its kind (POLLIN, POLLOUT, POLLPRI) or has an
// error, hang-up or invalid-descriptor event, and becomes -1 otherwise. 0 with the errno, or with
// ENOMEM when the entries did not fit the stack and the tracked heap refused them.
int32_t tarvosaResourcesSocket_pollArrays(int32_t* const fds[3], int32_t count, int64_t timeout,
                                          int32_t wakeupFd, int32_t* woken);

int32_t tarvosaResourcesSocket_connectTimed(int32_t handle, const TarvosaSocketAddress* address,
                                            const TarvosaSocket* record, int64_t timeout,
                                            int32_t switchBlocking);
// Claims the descriptor's record; with ct the call is the thread's blocking I/O.
int32_t tarvosaResourcesSocket_connect(TarvosaThreadContext* ct, int32_t handle,
                                       const TarvosaSocketAddress* address, int64_t timeout);
// The outcome of a connect left pending on a non-blocking socket.
int32_t tarvosaResourcesSocket_checkConnect(int32_t handle, const TarvosaSocket* record,
                                            int64_t timeout);
int32_t tarvosaResourcesSocket_acceptTimed(int32_t handle, int32_t* accepted, TarvosaSocket* record,
                                           int64_t timeout, int32_t switchBlocking);
// *accepted is -1, then the accepted socket, registered (kind 9) with a record of its own.
int32_t tarvosaResourcesSocket_accept(TarvosaThreadContext* ct, int32_t handle, int32_t* accepted,
                                      int64_t timeout);
// One receive once readable; peek leaves the bytes queued. The count, 0 at end of stream, -1.
int32_t tarvosaResourcesSocket_receive(int32_t handle, void* buffer, int32_t length,
                                       TarvosaSocketAddress* from, int32_t peek,
                                       const TarvosaSocket* record, int64_t timeout);
// Every byte, waiting without limit for room; the count or -1.
int32_t tarvosaResourcesSocket_sendInterruptible(int32_t handle, const void* bytes, int32_t length,
                                                 const TarvosaSocket* record);
