// Tracked native heap: blocks of the low region, Java heap memory, executable memory and critical
// sections, each registered in the resource registry and given back only through it.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/low_region.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"

static constexpr char NULL_FREE_WARNING[] = "*** warning: free() called with NULL argument\n";
// Blocks made for tarvosaResources_semaphoreAlloc are tracked under this site.
static constexpr char SEMAPHORE_SITE[] = "RSRC_SEM";
constexpr int32_t SEMAPHORE_LINE = 133;

static int64_t keyOf(const void* p) { return tarvosaResources_keyOf(p); }

// A NULL block given to a free function earns a warning and nothing else.
static int isNullBlock(const void* block) {
  if (block != NULL) return 0;
  fputs(NULL_FREE_WARNING, stderr);
  return 1;
}

// Out of memory is a result, never a crash: NULL with the native last error set.
static void* heapBlock(size_t size) { return tarvosaLow_alloc(size); }

// count × size bytes, zero-filled; a product that overflows is refused like a full heap.
static void* zeroedHeapBlock(size_t count, size_t size, size_t* bytes) {
  if (!__builtin_mul_overflow(count, size, bytes)) return tarvosaLow_allocZeroed(*bytes, 0);
  tarvosaOS_setNativeLastError(ENOMEM, NULL);
  return NULL;
}

int64_t tarvosaResources_releaseMemory(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(userData);
  tarvosaLow_free(tarvosaResources_pointerOf(key));
  return 0;
}

// The thread state of the caller that registers a block decides the add variant.
enum Caller { NO_CONTEXT, IN_NATIVE, IN_VM };

// When registration fails the block has already been freed by its release function.
static void* trackBlock(TarvosaThreadContext* ct, Caller caller, void* block, int64_t bytes,
                        const char* site, int32_t line) {
  if (block == NULL) return NULL;
  int64_t key = keyOf(block);
  TarvosaReleaseFunction release = tarvosaResources_releaseMemory;
  int32_t added;
  if (caller == NO_CONTEXT)
    added = tarvosaResources_addNoCt(key, TARVOSA_RESOURCE_MEMORY, release, bytes, site, line);
  else if (caller == IN_NATIVE)
    added = tarvosaResources_add(ct, key, TARVOSA_RESOURCE_MEMORY, release, bytes, site, line);
  else
    added = tarvosaResources_addInVM(ct, key, TARVOSA_RESOURCE_MEMORY, release, bytes, site, line);
  return added ? block : NULL;
}

void* tarvosaResources_malloc(size_t size, const char* site, int32_t line) {
  return trackBlock(NULL, NO_CONTEXT, heapBlock(size), size, site, line);
}

void* tarvosaResources_calloc(size_t count, size_t size, const char* site, int32_t line) {
  size_t bytes = 0;
  void* block = zeroedHeapBlock(count, size, &bytes);
  return trackBlock(NULL, NO_CONTEXT, block, bytes, site, line);
}

// The old block stays as it was when the new one cannot be had.
void* tarvosaResources_realloc(void* oldBlock, size_t oldSize, size_t newSize, const char* site,
                               int32_t line) {
  void* block = tarvosaResources_malloc(newSize, site, line);
  if (block == NULL || oldBlock == NULL) return block;
  memcpy(block, oldBlock, oldSize < newSize ? oldSize : newSize);
  tarvosaResources_free(oldBlock);
  return block;
}

void tarvosaResources_free(void* block) {
  if (isNullBlock(block)) return;
  tarvosaResources_removeNoCt(keyOf(block), TARVOSA_RESOURCE_MEMORY);
}

void* tarvosaResources_mallocInNative(TarvosaThreadContext* ct, size_t size, const char* site,
                                      int32_t line) {
  return trackBlock(ct, IN_NATIVE, heapBlock(size), size, site, line);
}

void* tarvosaResources_callocInNative(TarvosaThreadContext* ct, size_t count, size_t size,
                                      const char* site, int32_t line) {
  size_t bytes = 0;
  void* block = zeroedHeapBlock(count, size, &bytes);
  return trackBlock(ct, IN_NATIVE, block, bytes, site, line);
}

void tarvosaResources_freeInNative(TarvosaThreadContext* ct, void* block) {
  if (isNullBlock(block)) return;
  tarvosaResources_remove(ct, keyOf(block), TARVOSA_RESOURCE_MEMORY);
}

// The process heap is called in native state so that other threads may run meanwhile.
void* tarvosaResources_mallocInVM(TarvosaThreadContext* ct, size_t size, const char* site,
                                  int32_t line) {
  tarvosaThread_enterNative(ct);
  void* block = heapBlock(size);
  tarvosaThread_leaveNative(ct);
  return trackBlock(ct, IN_VM, block, size, site, line);
}

void tarvosaResources_freeInVM(TarvosaThreadContext* ct, void* block) {
  if (isNullBlock(block)) return;
  tarvosaResources_removeInVM(ct, keyOf(block), TARVOSA_RESOURCE_MEMORY);
}

// Java heap memory: zeroed pages of the low region.

// The heap's blocks and group records are reached at random by the collector: huge pages, which
// are given back with the block so that what reuses its range has small pages again.
int64_t tarvosaResources_releaseHeapMemory(int64_t key, int64_t userData) {
  void* block = tarvosaResources_pointerOf(key);
  tarvosaLow_adviseHugePages(block, static_cast<size_t>(userData), 0);
  tarvosaLow_free(block);
  return 0;
}

// Heap memory starts on a page: the page table maps whole pages to chunks.
constexpr size_t HEAP_MEMORY_ALIGNMENT = 4096;

// The native last error of a request the low region cannot hold names the region's limit.
static void refuseHeapMemory(int64_t size) {
  char text[TARVOSA_LAST_ERROR_TEXT_BYTES];
  snprintf(text, sizeof text,
           "%lld bytes of heap memory do not fit the low region (%lluM, %lluM free; set %s)",
           static_cast<long long>(size), static_cast<unsigned long long>(tarvosaLow_size() >> 20),
           static_cast<unsigned long long>(tarvosaLow_largestFree() >> 20),
           TARVOSA_LOW_REGION_SIZE_VARIABLE);
  tarvosaOS_setNativeLastError(ENOMEM, text);
}

static void* zeroedHeapMemory(int64_t size) {
  void* range = NULL;
  if (size > 0 && static_cast<uint64_t>(size) <= UINT32_MAX)
    range = tarvosaLow_allocZeroed(static_cast<size_t>(size), HEAP_MEMORY_ALIGNMENT);
  if (range == NULL) refuseHeapMemory(size);
  return range;
}

static void* trackedHeapMemory(int64_t size, int32_t huge, const char* site, int32_t line) {
  void* range = zeroedHeapMemory(size);
  if (range == NULL) return NULL;
  tarvosaLow_adviseHugePages(range, static_cast<size_t>(size), huge);
  int32_t added = tarvosaResources_addNoCt(keyOf(range), TARVOSA_RESOURCE_JAVA_HEAP,
                                           tarvosaResources_releaseHeapMemory, size, site, line);
  return added ? range : NULL;
}

void* tarvosaResources_allocHeapMemory(int64_t size, const char* site, int32_t line) {
  return trackedHeapMemory(size, 1, site, line);
}

void* tarvosaResources_reserveHeapMemory(int64_t size, const char* site, int32_t line) {
  return trackedHeapMemory(size, 0, site, line);
}

void tarvosaResources_freeHeapMemory(void* block) {
  if (isNullBlock(block)) return;
  tarvosaResources_removeNoCt(keyOf(block), TARVOSA_RESOURCE_JAVA_HEAP);
}

// Executable memory: compiled-code memory paid from the code budget. The entry keeps the size
// asked for, which the release pays back; a refused registration releases the block at once.

int64_t tarvosaResources_releaseExecutableMemory(int64_t key, int64_t userData) {
  return tarvosaResources_freeCodeMemory(tarvosaResources_pointerOf(key),
                                         static_cast<uint64_t>(userData));
}

void* tarvosaResources_allocExecutableMemory(TarvosaThreadContext* ct, size_t size,
                                             const char* site, int32_t line) {
  void* block;
  if (!tarvosaResources_allocCodeMemory(&block, size))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "allocating executable memory failed");
  if (block == NULL) return NULL;
  int32_t added =
      tarvosaResources_addInVM(ct, keyOf(block), TARVOSA_RESOURCE_EXECUTABLE,
                               tarvosaResources_releaseExecutableMemory, size, site, line);
  return added ? block : NULL;
}

int64_t tarvosaResources_freeExecutableMemory(TarvosaThreadContext* ct, void* block) {
  if (isNullBlock(block)) return 0;
  return tarvosaResources_removeInVM(ct, keyOf(block), TARVOSA_RESOURCE_EXECUTABLE);
}

// Files and critical sections.

int64_t tarvosaResources_releaseFile(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(userData);
  return tarvosaOS_fileClose(static_cast<int32_t>(key));
}

int64_t tarvosaResources_semaphoreRelease(int64_t key, int64_t userData) {
  TARVOSA_UNUSED(userData);
  tarvosaOS_semaphoreDestroy(static_cast<TarvosaCriticalSection*>(tarvosaResources_pointerOf(key)));
  return 0;
}

// When registration fails the section has already been deleted by its release function.
int32_t tarvosaResources_semaphoreCreate(TarvosaCriticalSection* section, const char* site,
                                         int32_t line) {
  if (!tarvosaOS_semaphoreInit(section)) return 0;
  return tarvosaResources_addNoCt(keyOf(section), TARVOSA_RESOURCE_SEMAPHORE,
                                  tarvosaResources_semaphoreRelease, 0, site, line);
}

TarvosaCriticalSection* tarvosaResources_semaphoreAlloc(const char* site, int32_t line) {
  void* block =
      tarvosaResources_malloc(sizeof(TarvosaCriticalSection), SEMAPHORE_SITE, SEMAPHORE_LINE);
  if (block == NULL) return NULL;
  TarvosaCriticalSection* section = static_cast<TarvosaCriticalSection*>(block);
  if (tarvosaResources_semaphoreCreate(section, site, line)) return section;
  tarvosaResources_free(block);
  return NULL;
}
