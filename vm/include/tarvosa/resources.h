// Resource registry and tracked native heap: every native resource of the VM is an entry here,
// given back through the registry exactly once, and reported at VM stop when still held.
#pragma once

#include "tarvosa/os.h"
#include "tarvosa/thread.h"

// Resource kinds; each has a report name (tarvosaResources_kindName).
constexpr int32_t TARVOSA_RESOURCE_UNUSED = 0;
constexpr int32_t TARVOSA_RESOURCE_JAVA_HEAP = 1;
constexpr int32_t TARVOSA_RESOURCE_MEMORY = 2;
constexpr int32_t TARVOSA_RESOURCE_EXECUTABLE = 3;
constexpr int32_t TARVOSA_RESOURCE_SIGNAL = 4;
constexpr int32_t TARVOSA_RESOURCE_SEMAPHORE = 5;
constexpr int32_t TARVOSA_RESOURCE_FILE = 6;
constexpr int32_t TARVOSA_RESOURCE_DIR = 7;
constexpr int32_t TARVOSA_RESOURCE_PIPE = 8;
constexpr int32_t TARVOSA_RESOURCE_SOCKET = 9;
constexpr int32_t TARVOSA_RESOURCE_WAKEUP_HANDLE = 10;
constexpr int32_t TARVOSA_RESOURCE_GRAPHICS = 11;
constexpr int32_t TARVOSA_RESOURCE_SURFACE = 12;
constexpr int32_t TARVOSA_RESOURCE_THREAD = 13;
// Kinds 0 to 14; 14 is unused like 0.
constexpr int32_t TARVOSA_RESOURCE_KINDS = 15;

// Registry states, changed by compare-and-swap only.
constexpr int32_t TARVOSA_RESOURCES_UNINITIALIZED = 0;
constexpr int32_t TARVOSA_RESOURCES_INITIALIZED = 1;
constexpr int32_t TARVOSA_RESOURCES_VMRUNNING = 2;
constexpr int32_t TARVOSA_RESOURCES_VMSTOPPED = 3;
constexpr int32_t TARVOSA_RESOURCES_SHUTDOWN = 4;

// Native last errors the registry sets: an unknown key of a tolerant kind, and no entry to be had.
constexpr int32_t TARVOSA_RESOURCE_ERROR_NOT_REGISTERED = 6;
constexpr int32_t TARVOSA_RESOURCE_ERROR_NO_ENTRY = 8;

// Gives a resource back; its result is what the remove operations answer.
typedef int64_t (*TarvosaReleaseFunction)(int64_t key, int64_t userData);
typedef void (*TarvosaResourceVisitor)(int64_t key, int64_t userData);

// One entry. A native entry is this record, a block of the low region. A VM-heap entry is an
// 11-word heap object without reference words laid out as the object model's words 0-10: words
// 0-6 are the first seven fields below, its word 7 (userData) onward live in its second block, so
// userData, site and line of a VM-heap entry are reached only through field access. Both kinds
// share one list, so the links and the release function are 32-bit words in both.
struct TarvosaResource {
  TarvosaWord gcWord;                       // word 0: the collector's word of a heap object
  int32_t inVMHeap;                         // word 1: 0 native entry, 1 VM-heap entry
  TarvosaLowPtr<TarvosaResource> next;      // word 2: next entry in the kind's registered list
  TarvosaLowPtr<TarvosaResource> nextFree;  // word 3: next entry in the kind's free list
  int64_t key;                              // words 4-5: address or handle
  TarvosaWord release;                      // word 6: release function, 0 exactly while free
  TarvosaWord blockLink;                    // heap objects link their second block here
  int64_t userData;                         // native entries only: the kind's datum
  const char* site;                         // native entries only: allocation tag or source unit
  int32_t line;                             // native entries only
};
static_assert(offsetof(TarvosaResource, next) == 2 * 4 && offsetof(TarvosaResource, key) == 4 * 4 &&
                  offsetof(TarvosaResource, release) == 6 * 4 &&
                  offsetof(TarvosaResource, blockLink) == 7 * 4,
              "the first block's words are shared by native and VM-heap entries");

// Object words of a VM-heap entry.
constexpr int TARVOSA_RESOURCE_WORDS = 11;
constexpr int TARVOSA_RESOURCE_USER_DATA_WORD = 7;
constexpr int TARVOSA_RESOURCE_SITE_WORD = 9;
constexpr int TARVOSA_RESOURCE_LINE_WORD = 10;

// The registry's globals, one per process.
struct TarvosaResourceRegistry {
  volatile int32_t state;
  TarvosaCriticalSection lock;  // guards the free lists and the claiming of entries
  int32_t activeKinds;          // kinds above this were shut down
  TarvosaResource* registered[TARVOSA_RESOURCE_KINDS];  // append-only, changed by CAS
  TarvosaResource* freeLists[TARVOSA_RESOURCE_KINDS];
  int32_t creations[TARVOSA_RESOURCE_KINDS];  // saturates at INT32_MAX
  int32_t walked[TARVOSA_RESOURCE_KINDS];     // filled by shutdown
  int32_t walkedNative[TARVOSA_RESOURCE_KINDS];
  // Test hook: while non-zero no new entry can be made, as when memory runs out.
  int32_t refuseNewEntries;
};
extern TarvosaResourceRegistry tarvosaResourceRegistry;

const char* tarvosaResources_kindName(int32_t kind);

void tarvosaResources_init();
void tarvosaResources_shutdown(int32_t lowestKind);
void tarvosaResources_destroy();
void tarvosaResources_dump(TarvosaThreadContext* ct);

// Every add answers 1 when registered; 0 when not, after running release at once.
int32_t tarvosaResources_addNoCt(int64_t key, int32_t kind, TarvosaReleaseFunction release,
                                 int64_t userData, const char* site, int32_t line);
int32_t tarvosaResources_addInVM(TarvosaThreadContext* ct, int64_t key, int32_t kind,
                                 TarvosaReleaseFunction release, int64_t userData, const char* site,
                                 int32_t line);
int32_t tarvosaResources_add(TarvosaThreadContext* ct, int64_t key, int32_t kind,
                             TarvosaReleaseFunction release, int64_t userData, const char* site,
                             int32_t line);

// Unregister the live entry and answer its release function's result (0 when nothing ran).
int64_t tarvosaResources_removeNoCt(int64_t key, int32_t kind);
int64_t tarvosaResources_remove(TarvosaThreadContext* ct, int64_t key, int32_t kind);
int64_t tarvosaResources_removeInVM(TarvosaThreadContext* ct, int64_t key, int32_t kind);

TarvosaResource* tarvosaResources_find(int32_t kind, int64_t key);
int64_t tarvosaResources_getUserData(int64_t key, int32_t kind);
void tarvosaResources_forEach(int32_t kind, TarvosaResourceVisitor visit);

// The key of a pointer: its full address.
inline int64_t tarvosaResources_keyOf(const void* p) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
}
inline void* tarvosaResources_pointerOf(int64_t key) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(key));
}

// Tracked native heap: kind-2 blocks of the low region, user datum = size.
void* tarvosaResources_malloc(size_t size, const char* site, int32_t line);
void* tarvosaResources_calloc(size_t count, size_t size, const char* site, int32_t line);
void* tarvosaResources_realloc(void* oldBlock, size_t oldSize, size_t newSize, const char* site,
                               int32_t line);
void tarvosaResources_free(void* block);
void* tarvosaResources_mallocInNative(TarvosaThreadContext* ct, size_t size, const char* site,
                                      int32_t line);
void* tarvosaResources_callocInNative(TarvosaThreadContext* ct, size_t count, size_t size,
                                      const char* site, int32_t line);
void tarvosaResources_freeInNative(TarvosaThreadContext* ct, void* block);
void* tarvosaResources_mallocInVM(TarvosaThreadContext* ct, size_t size, const char* site,
                                  int32_t line);
void tarvosaResources_freeInVM(TarvosaThreadContext* ct, void* block);

// Java heap memory (kind 1) and executable memory for compiled code (kind 3).
void* tarvosaResources_allocHeapMemory(int64_t size, const char* site, int32_t line);
// Heap memory on small pages: the heap asks for huge pages on the part it comes to use.
void* tarvosaResources_reserveHeapMemory(int64_t size, const char* site, int32_t line);
void tarvosaResources_freeHeapMemory(void* block);
void* tarvosaResources_allocExecutableMemory(TarvosaThreadContext* ct, size_t size,
                                             const char* site, int32_t line);
int64_t tarvosaResources_freeExecutableMemory(TarvosaThreadContext* ct, void* block);

// Critical sections as kind-5 resources.
int32_t tarvosaResources_semaphoreCreate(TarvosaCriticalSection* section, const char* site,
                                         int32_t line);
TarvosaCriticalSection* tarvosaResources_semaphoreAlloc(const char* site, int32_t line);

// Release functions.
int64_t tarvosaResources_releaseMemory(int64_t key, int64_t userData);
int64_t tarvosaResources_releaseHeapMemory(int64_t key, int64_t userData);
int64_t tarvosaResources_releaseExecutableMemory(int64_t key, int64_t userData);
int64_t tarvosaResources_releaseFile(int64_t key, int64_t userData);
int64_t tarvosaResources_semaphoreRelease(int64_t key, int64_t userData);
