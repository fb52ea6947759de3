// Socket layer, records: the registered sockets (kind 9) and wake-up handles (kind 10), their
// eventfds, claims and release, interrupting one socket or all of them at VM exit.
// The promise: a record is freed, and its descriptors closed, exactly once, by the last of its
// release and its claims; nothing touches it after that.
#include <errno.h>
#include <stdio.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tarvosa/resources.h"
#include "tarvosa/socket.h"

// Allocation site of records and registrations, and the lines the reports show.
static constexpr char SITE[] = "RSRC_SCKT";
constexpr int32_t WAKEUP_HANDLE_LINE = 457;
// Wake-up handles are numbered from here, far above descriptors and small numbers, so that a
// stray int is never taken for a handle; the 64-bit count never wraps.
constexpr int64_t FIRST_WAKEUP_KEY = int64_t{1} << 48;

// Guards every record's closed and uses. Held only for a few instructions and system calls that
// never block (shutdown, a write to an eventfd); the registry's lock is never taken inside it.
static TarvosaCriticalSection recordLock = {PTHREAD_MUTEX_INITIALIZER};
static int64_t nextWakeupKey = FIRST_WAKEUP_KEY;

static int32_t failWith(int32_t code, const char* message) {
  tarvosaOS_setNativeLastError(code, message);
  return 0;
}

static TarvosaSocket* recordOf(int64_t userData) {
  return static_cast<TarvosaSocket*>(tarvosaResources_pointerOf(userData));
}

// ---- Making and ending records ----------------------------------------------------------------

static TarvosaSocket* makeRecord(int32_t handle) {
  int wakeup = eventfd(0, EFD_SEMAPHORE | EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeup < 0) {
    failWith(errno, NULL);
    return NULL;
  }
  TarvosaSocket* record = static_cast<TarvosaSocket*>(
      tarvosaResources_calloc(1, sizeof(TarvosaSocket), SITE, __LINE__));
  if (record == NULL) {
    close(wakeup);
    failWith(TARVOSA_SOCKET_ERROR_NO_MEMORY, "could not allocate socket record");
    return NULL;
  }
  record->socket = handle;
  record->hasWakeup = 1;
  record->wakeupRead = record->wakeupWrite = wakeup;
  record->switchBlocking = 1;
  return record;
}

// The record is nobody's any more. 0 when a close failed.
static int32_t destroyRecord(TarvosaSocket* record) {
  int32_t result = 1;
  if (record->socket >= 0 && !tarvosaResourcesSocket_close(record->socket)) result = 0;
  if (record->hasWakeup && !tarvosaResourcesSocket_close(record->wakeupRead)) result = 0;
  tarvosaResources_free(record);
  return result;
}

int32_t tarvosaResourcesSocket_newRecord(int32_t handle, TarvosaSocket** record) {
  *record = makeRecord(handle);
  return *record != NULL;
}

// ---- Wake-ups ---------------------------------------------------------------------------------

int32_t tarvosaResourcesSocket_signalWakeup(const TarvosaSocket* record) {
  uint64_t one = 1;
  ssize_t n;
  do n = write(record->wakeupWrite, &one, sizeof one);
  while (n < 0 && errno == EINTR);
  // A full counter is a wake-up already waiting.
  if (n == sizeof one || (n < 0 && errno == EAGAIN)) return 1;
  return failWith(n < 0 ? errno : EIO, NULL);
}

int32_t tarvosaResourcesSocket_consumeWakeup(const TarvosaSocket* record) {
  uint64_t count;
  ssize_t n;
  do n = read(record->wakeupRead, &count, sizeof count);
  while (n < 0 && errno == EINTR);
  if (n == sizeof count) return 1;
  return failWith(n < 0 ? errno : EIO, NULL);
}

// The caller holds a claim or recordLock. A shutdown failure (an unconnected socket) is only
// recorded; the result is the wake-up's.
static int32_t interruptRecord(TarvosaSocket* record) {
  __atomic_store_n(&record->interrupted, 1, __ATOMIC_RELEASE);
  if (record->socket >= 0 && !record->closed && shutdown(record->socket, SHUT_RDWR) != 0)
    failWith(errno, NULL);
  return record->hasWakeup ? tarvosaResourcesSocket_signalWakeup(record) : 1;
}

// ---- Claims and release -----------------------------------------------------------------------

// Under recordLock: a release that began meanwhile waits here, so the user datum still names a
// live record.
static TarvosaSocket* liveRecord(int32_t kind, int64_t key) {
  TarvosaSocket* record = recordOf(tarvosaResources_getUserData(key, kind));
  return record != NULL && !record->closed ? record : NULL;
}

TarvosaSocket* tarvosaResourcesSocket_claim(int32_t kind, int64_t key) {
  tarvosaOS_semaphoreEnter(&recordLock);
  TarvosaSocket* record = liveRecord(kind, key);
  if (record != NULL) record->uses++;
  tarvosaOS_semaphoreLeave(&recordLock);
  return record;
}

// 0 when this was the last use and a close failed.
static int32_t dropClaim(TarvosaSocket* record) {
  tarvosaOS_semaphoreEnter(&recordLock);
  int last = --record->uses == 0 && record->closed;
  tarvosaOS_semaphoreLeave(&recordLock);
  return last ? destroyRecord(record) : 1;
}

void tarvosaResourcesSocket_unclaim(TarvosaSocket* record) { dropClaim(record); }

// Marks the record closed; claimants still inside are woken and the last of them ends it.
static int64_t releaseRecord(TarvosaSocket* record) {
  if (record == NULL) return 1;
  tarvosaOS_semaphoreEnter(&recordLock);
  record->closed = 1;
  int last = record->uses == 0;
  if (!last) interruptRecord(record);
  tarvosaOS_semaphoreLeave(&recordLock);
  return last ? destroyRecord(record) : 1;
}

int64_t tarvosaResourcesSocket_releaseSocket(int64_t key, int64_t userData) {
  TarvosaSocket* record = recordOf(userData);
  // A socket registered without a record is closed here.
  if (record == NULL) return tarvosaResourcesSocket_close(static_cast<int32_t>(key));
  return releaseRecord(record);
}

int64_t tarvosaResourcesSocket_releaseWakeupHandle(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(key);
  return releaseRecord(recordOf(userData));
}

TarvosaSocket* tarvosaResourcesSocket_findRecord(int32_t handle) {
  TarvosaSocket* record = recordOf(tarvosaResources_getUserData(handle, TARVOSA_RESOURCE_SOCKET));
  if (record == NULL) failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Socket closed");
  return record;
}

int32_t tarvosaResourcesSocket_hasRecord(int32_t handle) {
  return tarvosaResources_getUserData(handle, TARVOSA_RESOURCE_SOCKET) != 0;
}

// ---- Interrupts -------------------------------------------------------------------------------

int32_t tarvosaResourcesSocket_interrupt(int64_t key) {
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_SOCKET, key);
  if (record == NULL) return failWith(TARVOSA_SOCKET_ERROR_CLOSED, "Socket closed");
  int32_t result = interruptRecord(record);
  tarvosaResourcesSocket_unclaim(record);
  return result;
}

int32_t tarvosaResourcesSocket_wakeup(void* data, int32_t* mustWait) {
  *mustWait = 0;
  return interruptRecord(static_cast<TarvosaSocket*>(data));
}

static void reportInterruptFailure() {
  fprintf(stderr, "** ERROR interrupting socket i/o: %d (%s)\n",
          static_cast<int>(tarvosaOS_getNativeLastError()), tarvosaOS_getLastErrorString());
}

// An entry released meanwhile is skipped: it has woken its claimants itself.
static void interruptSocketEntry(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(userData);
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_SOCKET, key);
  if (record == NULL) return;
  if (!interruptRecord(record)) reportInterruptFailure();
  tarvosaResourcesSocket_unclaim(record);
}

static void signalWakeupEntry(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(userData);
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_WAKEUP_HANDLE, key);
  if (record == NULL) return;
  if (!tarvosaResourcesSocket_signalWakeup(record)) reportInterruptFailure();
  tarvosaResourcesSocket_unclaim(record);
}

void tarvosaResourcesSocket_interruptAll() {
  tarvosaResources_forEach(TARVOSA_RESOURCE_SOCKET, interruptSocketEntry);
  tarvosaResources_forEach(TARVOSA_RESOURCE_WAKEUP_HANDLE, signalWakeupEntry);
}

// ---- Wake-up handles --------------------------------------------------------------------------

int32_t tarvosaResourcesSocket_createWakeupHandle(TarvosaThreadContext* ct, int64_t* handle) {
  TarvosaSocket* record = makeRecord(-1);
  if (record == NULL) return 0;
  int64_t key = __atomic_fetch_add(&nextWakeupKey, 1, __ATOMIC_RELAXED);
  int64_t userData = tarvosaResources_keyOf(record);
  int32_t added = ct != NULL ? tarvosaResources_add(ct, key, TARVOSA_RESOURCE_WAKEUP_HANDLE,
                                                    tarvosaResourcesSocket_releaseWakeupHandle,
                                                    userData, SITE, WAKEUP_HANDLE_LINE)
                             : tarvosaResources_addNoCt(key, TARVOSA_RESOURCE_WAKEUP_HANDLE,
                                                        tarvosaResourcesSocket_releaseWakeupHandle,
                                                        userData, SITE, WAKEUP_HANDLE_LINE);
  if (added) *handle = key;
  return added;
}

// Closing the record first makes this caller the only one that removes the entry: the
// registry stops the VM on a second removal of a wake-up handle. Its own claim keeps the record
// until the removal is over; the last claim ends it.
int32_t tarvosaResourcesSocket_deleteWakeupHandle(TarvosaThreadContext* ct, int64_t handle) {
  tarvosaOS_semaphoreEnter(&recordLock);
  TarvosaSocket* record = liveRecord(TARVOSA_RESOURCE_WAKEUP_HANDLE, handle);
  if (record != NULL) {
    record->closed = 1;
    record->uses++;
  }
  tarvosaOS_semaphoreLeave(&recordLock);
  if (record == NULL) {
    failWith(TARVOSA_SOCKET_ERROR_CLOSED, "invalid wake-up handle");
    return -1;
  }
  if (ct != NULL) tarvosaResources_remove(ct, handle, TARVOSA_RESOURCE_WAKEUP_HANDLE);
  else tarvosaResources_removeNoCt(handle, TARVOSA_RESOURCE_WAKEUP_HANDLE);
  return dropClaim(record);
}
