// Resource registry: per-kind lists of entries, registering and removing, walks, shutdown report.
// Lists grow by compare-and-swap only; an entry is live exactly while its release is not NULL.
#include "tarvosa/resources.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/hooks.h"
#include "tarvosa/low_region.h"
#include "tarvosa/object.h"

TarvosaResourceRegistry tarvosaResourceRegistry;

// Sixteen slots so that any kind masked with 15 names something.
static const char* const kindNames[16] = {
    "<UNUSED>", "Java heap memory", "memory",       "executable memory",
    "signal",   "semaphore",        "file",         "dir",
    "pipe",     "socket",           "wakeuphandle", "graphics",
    "surface",  "thread",           "<UNUSED>",     "<UNUSED>"};

// Creation counters stop here instead of wrapping.
constexpr int32_t CREATIONS_MAX = 2147483647;
// The text of an unknown key; the tolerated form is cut to this many bytes with its NUL.
constexpr int MISSING_TEXT_BYTES = 128;
// Room for a 64-bit value in decimal with sign and NUL.
constexpr int DECIMAL_BYTES = 24;
// Enough for any sensible value of the report switch; a longer one costs a tracked block.
constexpr int SWITCH_BUFFER_BYTES = 64;

static constexpr char MISSING_FORMAT[] = "Resource %s of type '%s' not allocated or already freed";
static constexpr char NO_ENTRY_TEXT[] = "could not allocate resource structure";

static TarvosaResourceRegistry& reg = tarvosaResourceRegistry;

// Memory entries by key, so that freeing a block need not walk the registered list: a block's
// address is the key of one live entry at most, so a hint that is live and holds the key is the
// entry the walk would find. Entries lie in the low region and are freed only by shutdown,
// which clears the hints first.
constexpr int MEMORY_HINT_BITS = 10;
static uint32_t memoryHints[1 << MEMORY_HINT_BITS];

static uint32_t* memoryHint(int64_t key) {
  uint64_t hash = (static_cast<uint64_t>(key) >> 4) * 0x9E3779B97F4A7C15ull;
  return &memoryHints[hash >> (64 - MEMORY_HINT_BITS)];
}

const char* tarvosaResources_kindName(int32_t kind) { return kindNames[kind & 15]; }

// Fields of the second block of a VM-heap entry go through the object model.

static int64_t entryUserData(TarvosaResource* e) {
  if (!e->inVMHeap) return e->userData;
  TarvosaObject obj = reinterpret_cast<TarvosaObject>(e);
  return static_cast<int64_t>(
      tarvosaMisc_load64(tarvosaGC_longFieldAddress(obj, TARVOSA_RESOURCE_USER_DATA_WORD)));
}

static const char* entrySite(TarvosaResource* e) {
  if (!e->inVMHeap) return e->site;
  return tarvosaWord_toPointer<const char>(
      tarvosaGC_getField(reinterpret_cast<TarvosaObject>(e), TARVOSA_RESOURCE_SITE_WORD));
}

static int32_t entryLine(TarvosaResource* e) {
  if (!e->inVMHeap) return e->line;
  return static_cast<int32_t>(
      tarvosaGC_getField(reinterpret_cast<TarvosaObject>(e), TARVOSA_RESOURCE_LINE_WORD));
}

static void fillEntry(TarvosaResource* e, int64_t key, int64_t userData, const char* site,
                      int32_t line) {
  e->key = key;
  if (!e->inVMHeap) {
    e->userData = userData;
    e->site = site;
    e->line = line;
    return;
  }
  TarvosaObject obj = reinterpret_cast<TarvosaObject>(e);
  tarvosaGC_setLongField(obj, TARVOSA_RESOURCE_USER_DATA_WORD, static_cast<uint32_t>(userData),
                         static_cast<uint32_t>(static_cast<uint64_t>(userData) >> 32));
  tarvosaGC_setField(obj, TARVOSA_RESOURCE_SITE_WORD, tarvosaWord_fromPointer(site));
  tarvosaGC_setField(obj, TARVOSA_RESOURCE_LINE_WORD, static_cast<TarvosaWord>(line));
}

static TarvosaReleaseFunction loadRelease(TarvosaResource* e) {
  return tarvosaWord_toFunction<TarvosaReleaseFunction>(
      __atomic_load_n(&e->release, __ATOMIC_ACQUIRE));
}

static void checkKind(int32_t kind) {
  TARVOSA_ASSERT(kind >= 0 && kind < TARVOSA_RESOURCE_KINDS);
  TARVOSA_UNUSED(kind);
}

// Free lists: the lock is held for the few instructions of a pop or push, never longer.

static TarvosaResource* popFree(int32_t kind) {
  tarvosaOS_semaphoreEnter(&reg.lock);
  TarvosaResource* e = reg.freeLists[kind];
  if (e != NULL) {
    reg.freeLists[kind] = e->nextFree;
    e->nextFree = NULL;
  }
  tarvosaOS_semaphoreLeave(&reg.lock);
  return e;
}

static void pushFree(int32_t kind, TarvosaResource* e) {
  tarvosaOS_semaphoreEnter(&reg.lock);
  e->nextFree = reg.freeLists[kind];
  reg.freeLists[kind] = e;
  tarvosaOS_semaphoreLeave(&reg.lock);
}

// Claims a live entry that still holds key: it is dead afterwards and only the caller may run
// its release. The check runs under the lock, which orders it against pops from the free lists,
// so an entry freed and registered again for another key meanwhile is never claimed by mistake.
static int claimEntry(TarvosaResource* e, int64_t key, TarvosaReleaseFunction* release,
                      int64_t* userData) {
  tarvosaOS_semaphoreEnter(&reg.lock);
  TarvosaWord seen = __atomic_load_n(&e->release, __ATOMIC_ACQUIRE);
  int won = seen != 0 && e->key == key &&
            __atomic_compare_exchange_n(&e->release, &seen, TarvosaWord{0}, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE);
  if (won) {
    *release = tarvosaWord_toFunction<TarvosaReleaseFunction>(seen);
    *userData = entryUserData(e);
  }
  tarvosaOS_semaphoreLeave(&reg.lock);
  return won;
}

static void linkEntry(int32_t kind, TarvosaResource* e) {
  TarvosaResource* head = __atomic_load_n(&reg.registered[kind], __ATOMIC_ACQUIRE);
  do {
    e->next = head;
  } while (!__atomic_compare_exchange_n(&reg.registered[kind], &head, e, true, __ATOMIC_RELEASE,
                                        __ATOMIC_ACQUIRE));
}

static TarvosaResource* newNativeEntry(int32_t kind) {
  if (reg.refuseNewEntries) return NULL;
  TarvosaResource* e =
      static_cast<TarvosaResource*>(tarvosaLow_allocZeroed(sizeof(TarvosaResource), 0));
  if (e == NULL) return NULL;
  linkEntry(kind, e);
  return e;
}

// Only the CPU holder in VM state gets here. The entry goes to the heap, not to the thread's
// memory area, and is rooted for good: it stays in its registered list until shutdown.
static TarvosaResource* newHeapEntry(TarvosaThreadContext* ct, int32_t kind) {
  if (reg.refuseNewEntries) return NULL;
  TarvosaObject obj = tarvosaHooks_heap.allocRootHeapObject(ct, 0, TARVOSA_RESOURCE_WORDS);
  if (obj == NULL) return NULL;
  TarvosaResource* e = reinterpret_cast<TarvosaResource*>(obj);
  e->inVMHeap = 1;
  e->nextFree = NULL;
  e->release = 0;
  linkEntry(kind, e);
  return e;
}

static void countCreation(int32_t kind) {
  int32_t seen = __atomic_load_n(&reg.creations[kind], __ATOMIC_RELAXED);
  while (seen != CREATIONS_MAX &&
         !__atomic_compare_exchange_n(&reg.creations[kind], &seen, seen + 1, true, __ATOMIC_RELAXED,
                                      __ATOMIC_RELAXED)) {}
}

// No entry to be had: give the resource back at once so that it is not leaked.
static int32_t refuseResource(int64_t key, TarvosaReleaseFunction release, int64_t userData) {
  release(key, userData);
  tarvosaOS_setNativeLastError(TARVOSA_RESOURCE_ERROR_NO_ENTRY, NO_ENTRY_TEXT);
  return 0;
}

// The entry is free and owned by the caller; walkers see it only once release is set.
static int32_t publishEntry(int32_t kind, TarvosaResource* e, int64_t key,
                            TarvosaReleaseFunction release, int64_t userData, const char* site,
                            int32_t line) {
  fillEntry(e, key, userData, site, line);
  TarvosaWord none = 0;
  bool published =
      __atomic_compare_exchange_n(&e->release, &none, tarvosaWord_fromFunction(release), false,
                                  __ATOMIC_RELEASE, __ATOMIC_RELAXED);
  TARVOSA_ASSERT(published);
  TARVOSA_UNUSED(published);
  if (kind == TARVOSA_RESOURCE_MEMORY)
    __atomic_store_n(memoryHint(key), tarvosaWord_fromPointer(e), __ATOMIC_RELAXED);
  countCreation(kind);
  return 1;
}

void tarvosaResources_init() {
  int32_t expected = TARVOSA_RESOURCES_UNINITIALIZED;
  if (!__atomic_compare_exchange_n(&reg.state, &expected, TARVOSA_RESOURCES_INITIALIZED, false,
                                   __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "resources already initialized");
  for (int32_t kind = 0; kind < TARVOSA_RESOURCE_KINDS; kind++) {
    reg.registered[kind] = NULL;
    reg.freeLists[kind] = NULL;
    reg.creations[kind] = 0;
    reg.walked[kind] = 0;
    reg.walkedNative[kind] = 0;
  }
  memset(memoryHints, 0, sizeof memoryHints);
  if (!tarvosaOS_semaphoreInit(&reg.lock))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "could not create semaphore");
  reg.activeKinds = TARVOSA_RESOURCE_KINDS;
}

int32_t tarvosaResources_addNoCt(int64_t key, int32_t kind, TarvosaReleaseFunction release,
                                 int64_t userData, const char* site, int32_t line) {
  checkKind(kind);
  TARVOSA_ASSERT(release != NULL);
  TarvosaResource* e = popFree(kind);
  if (e == NULL) e = newNativeEntry(kind);
  if (e == NULL) return refuseResource(key, release, userData);
  return publishEntry(kind, e, key, release, userData, site, line);
}

// The first registration from VM code marks the VM as running; after shutdown none is allowed.
static void enterVMRunning() {
  int32_t expected = TARVOSA_RESOURCES_INITIALIZED;
  if (__atomic_compare_exchange_n(&reg.state, &expected, TARVOSA_RESOURCES_VMRUNNING, false,
                                  __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    return;
  if (expected != TARVOSA_RESOURCES_VMRUNNING)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "resources management must be in state INITIALIZED or VMRUNNING");
}

int32_t tarvosaResources_addInVM(TarvosaThreadContext* ct, int64_t key, int32_t kind,
                                 TarvosaReleaseFunction release, int64_t userData, const char* site,
                                 int32_t line) {
  checkKind(kind);
  TARVOSA_ASSERT(release != NULL);
  enterVMRunning();
  TarvosaResource* e = popFree(kind);
  if (e == NULL && kind == TARVOSA_RESOURCE_JAVA_HEAP) {
    tarvosaThread_enterNative(ct);
    e = newNativeEntry(kind);
    tarvosaThread_leaveNative(ct);
  } else if (e == NULL) {
    e = newHeapEntry(ct, kind);
  }
  if (e != NULL) return publishEntry(kind, e, key, release, userData, site, line);
  tarvosaThread_enterNative(ct);
  refuseResource(key, release, userData);
  tarvosaThread_leaveNative(ct);
  return 0;
}

int32_t tarvosaResources_add(TarvosaThreadContext* ct, int64_t key, int32_t kind,
                             TarvosaReleaseFunction release, int64_t userData, const char* site,
                             int32_t line) {
  tarvosaThread_leaveNative(ct);
  int32_t added = tarvosaResources_addInVM(ct, key, kind, release, userData, site, line);
  tarvosaThread_enterNative(ct);
  return added;
}

TarvosaResource* tarvosaResources_find(int32_t kind, int64_t key) {
  checkKind(kind);
  TarvosaResource* e;
  if (kind == TARVOSA_RESOURCE_MEMORY) {
    e = tarvosaWord_toPointer<TarvosaResource>(__atomic_load_n(memoryHint(key), __ATOMIC_RELAXED));
    if (e != NULL && loadRelease(e) != NULL && e->key == key) return e;
  }
  e = __atomic_load_n(&reg.registered[kind], __ATOMIC_ACQUIRE);
  for (; e != NULL; e = e->next)
    if (loadRelease(e) != NULL && e->key == key) return e;
  return NULL;
}

int64_t tarvosaResources_getUserData(int64_t key, int32_t kind) {
  TarvosaResource* e = tarvosaResources_find(kind, key);
  return e == NULL ? 0 : entryUserData(e);
}

void tarvosaResources_forEach(int32_t kind, TarvosaResourceVisitor visit) {
  checkKind(kind);
  TarvosaResource* e = __atomic_load_n(&reg.registered[kind], __ATOMIC_ACQUIRE);
  for (; e != NULL; e = e->next)
    if (loadRelease(e) != NULL) visit(e->key, entryUserData(e));
}

// Files, directories and sockets may be closed twice by the class library; anything else
// released twice is a fault of the VM.
static int64_t missingResource(int64_t key, int32_t kind) {
  char keyText[DECIMAL_BYTES];
  snprintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key));
  const char* name = tarvosaResources_kindName(kind);
  if (kind != TARVOSA_RESOURCE_FILE && kind != TARVOSA_RESOURCE_DIR &&
      kind != TARVOSA_RESOURCE_SOCKET)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, MISSING_FORMAT, keyText, name);
  char text[MISSING_TEXT_BYTES];
  snprintf(text, sizeof text, MISSING_FORMAT, keyText, name);
  tarvosaOS_setNativeLastError(TARVOSA_RESOURCE_ERROR_NOT_REGISTERED, text);
  return 0;
}

// Of several threads removing the same key, the one that claims the entry releases it.
int64_t tarvosaResources_removeNoCt(int64_t key, int32_t kind) {
  TarvosaResource* e = tarvosaResources_find(kind, key);
  if (e == NULL) return missingResource(key, kind);
  TarvosaReleaseFunction release;
  int64_t userData;
  if (!claimEntry(e, key, &release, &userData)) return 0;
  int64_t result = release(key, userData);
  pushFree(kind, e);
  return result;
}

int64_t tarvosaResources_remove(TarvosaThreadContext* ct, int64_t key, int32_t kind) {
  TARVOSA_UNUSED(ct);
  return tarvosaResources_removeNoCt(key, kind);
}

int64_t tarvosaResources_removeInVM(TarvosaThreadContext* ct, int64_t key, int32_t kind) {
  tarvosaThread_enterNative(ct);
  int64_t result = tarvosaResources_removeNoCt(key, kind);
  tarvosaThread_leaveNative(ct);
  return result;
}

// Shutdown: every kind from the highest active one down gives back what it still holds.

static int reportingRequested() {
  char buffer[SWITCH_BUFFER_BYTES];
  char* value = tarvosaEnv_get("TARVOSA_SHOW_RESOURCES", buffer, sizeof buffer);
  tarvosaEnv_free(value, buffer);
  return value != NULL;
}

static void stopRegistry() {
  if (__atomic_load_n(&reg.state, __ATOMIC_SEQ_CST) == TARVOSA_RESOURCES_SHUTDOWN) return;
  int32_t expected = TARVOSA_RESOURCES_INITIALIZED;
  __atomic_compare_exchange_n(&reg.state, &expected, TARVOSA_RESOURCES_VMRUNNING, false,
                              __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  expected = TARVOSA_RESOURCES_VMRUNNING;
  __atomic_compare_exchange_n(&reg.state, &expected, TARVOSA_RESOURCES_VMSTOPPED, false,
                              __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  expected = TARVOSA_RESOURCES_VMSTOPPED;
  if (!__atomic_compare_exchange_n(&reg.state, &expected, TARVOSA_RESOURCES_SHUTDOWN, false,
                                   __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    tarvosaError_fatal(
        TARVOSA_FATAL_INTERNAL,
        "resources management must be in state INITIALIZED, VMRUNNING, or VMSTOPPED");
}

static TarvosaResource* popRegistered(int32_t kind) {
  TarvosaResource* head = __atomic_load_n(&reg.registered[kind], __ATOMIC_ACQUIRE);
  while (head != NULL &&
         !__atomic_compare_exchange_n(&reg.registered[kind], &head, head->next.get(), true,
                                      __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {}
  return head;
}

static void releaseLeftover(int32_t kind, TarvosaResource* e, int report) {
  TarvosaReleaseFunction release;
  int64_t userData;
  int64_t key = e->key;
  if (!claimEntry(e, key, &release, &userData)) return;
  release(key, userData);
  if (report && kind != TARVOSA_RESOURCE_JAVA_HEAP)
    fprintf(stderr,
            "*** warning: Resource not explictly freed by the application: type '%s' data '%lld' "
            "allocated at %s:%ld\n",
            tarvosaResources_kindName(kind), static_cast<long long>(userData), entrySite(e),
            static_cast<long>(entryLine(e)));
}

// The free list goes first: its entries are in the registered list too and die with it.
static void shutdownKind(int32_t kind, int report) {
  tarvosaOS_semaphoreEnter(&reg.lock);
  reg.freeLists[kind] = NULL;
  tarvosaOS_semaphoreLeave(&reg.lock);
  reg.walked[kind] = 0;
  reg.walkedNative[kind] = 0;
  if (kind == TARVOSA_RESOURCE_MEMORY) memset(memoryHints, 0, sizeof memoryHints);
  TarvosaResource* e;
  while ((e = popRegistered(kind)) != NULL) {
    reg.walked[kind]++;
    releaseLeftover(kind, e, report);
    if (e->inVMHeap) continue;
    reg.walkedNative[kind]++;
    tarvosaLow_free(e);
  }
  if (report && reg.creations[kind] >= 1)
    fprintf(stderr, "%9ld creations of resource (len %5ld, malloced %5ld) '%s'\n",
            static_cast<long>(reg.creations[kind]), static_cast<long>(reg.walked[kind]),
            static_cast<long>(reg.walkedNative[kind]), tarvosaResources_kindName(kind));
}

// Runs on one thread after the other threads are stopped.
void tarvosaResources_shutdown(int32_t lowestKind) {
  int report = reportingRequested();
  stopRegistry();
  for (int32_t kind = reg.activeKinds - 1; kind >= lowestKind; kind--) {
    shutdownKind(kind, report);
    reg.activeKinds = kind;
  }
}

void tarvosaResources_destroy() {
  tarvosaResources_shutdown(0);
  if (reg.state != TARVOSA_RESOURCES_UNINITIALIZED) tarvosaOS_semaphoreDestroy(&reg.lock);
  reg.state = TARVOSA_RESOURCES_UNINITIALIZED;
}

void tarvosaResources_dump(TarvosaThreadContext* ct) {
  tarvosaScheduler_disablePreemption(ct);
  for (int32_t kind = reg.activeKinds - 1; kind >= 0; kind--) {
    if (kind == TARVOSA_RESOURCE_JAVA_HEAP) continue;
    TarvosaResource* e = __atomic_load_n(&reg.registered[kind], __ATOMIC_ACQUIRE);
    for (; e != NULL; e = e->next) {
      if (loadRelease(e) == NULL) continue;
      fprintf(stderr, "Resource: type '%s'  data '%lld' allocated at %s:%ld\n",
              tarvosaResources_kindName(kind), static_cast<long long>(entryUserData(e)),
              entrySite(e), static_cast<long>(entryLine(e)));
    }
  }
  tarvosaScheduler_enablePreemption(ct);
}
