// Start-up arena and path helpers. A request never stops the set-up: it answers NULL and the
// totals keep the shortfall for the one memory-budget check. A release frees each block once.
#include "tarvosa/arena.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// Allocation tag of the arena's blocks.
#define ARENA_TAG "VM"

// Header of a block. Both sources give blocks aligned to 16 bytes, so the header sits at the
// block's start and the caller's area right after it, inside TARVOSA_ARENA_OVERHEAD.
struct TarvosaArenaBlock {
  int32_t kind;
  TarvosaArenaBlock* next;  // the block obtained before this one
  void* block;              // the underlying allocation
  uint64_t size;            // its size, overhead included
};
constexpr uintptr_t AREA_ALIGNMENT = 16;
constexpr size_t AREA_OFFSET =
    (sizeof(TarvosaArenaBlock) + AREA_ALIGNMENT - 1) & ~(AREA_ALIGNMENT - 1);
static_assert(AREA_OFFSET <= TARVOSA_ARENA_OVERHEAD, "the header and the area start fit");

// The parent of the last path component, and what getFullPath needs beside the path's text.
static const char PARENT[] = "..";

uint64_t tarvosaVM_arenaHeaderSize(uint64_t size) {
  return size > UINT64_MAX - TARVOSA_ARENA_OVERHEAD ? UINT64_MAX : size + TARVOSA_ARENA_OVERHEAD;
}

static void* refuse(TarvosaAllocator* arena, uint64_t bytes) {
  arena->failed = 1;
  arena->missingBytes += bytes;
  return NULL;
}

static void* obtain(uint64_t bytes, int32_t kind) {
  if (kind == TARVOSA_ARENA_NATIVE) return tarvosaResources_malloc(bytes, ARENA_TAG, __LINE__);
  if (kind != TARVOSA_ARENA_HEAP_MEMORY) tarvosaError_fatalUnhandledCase();
  void* memory = tarvosaResources_allocHeapMemory(static_cast<int64_t>(bytes), ARENA_TAG, __LINE__);
  if (memory != NULL) memset(memory, 0, bytes);
  return memory;
}

static void pushBlock(TarvosaAllocator* arena, TarvosaArenaBlock* header) {
  TarvosaArenaBlock* head = __atomic_load_n(&arena->blocks, __ATOMIC_ACQUIRE);
  do {
    header->next = head;
  } while (!__atomic_compare_exchange_n(&arena->blocks, &head, header, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE));
}

void* tarvosaVM_arenaAlloc(TarvosaAllocator* arena, uint64_t size, int32_t kind) {
  uint64_t bytes = tarvosaVM_arenaHeaderSize(size);
  if (bytes == UINT64_MAX || static_cast<int64_t>(bytes) < 0) arena->failed = 1;
  if (arena->failed) return refuse(arena, bytes);
  if (kind == TARVOSA_ARENA_NATIVE && bytes > TARVOSA_ARENA_NATIVE_LIMIT)
    return refuse(arena, bytes);
  void* block = obtain(bytes, kind);
  if (block == NULL) {
    arena->missingBytes += bytes;
    return NULL;
  }
  TARVOSA_ASSERT((reinterpret_cast<uintptr_t>(block) & (AREA_ALIGNMENT - 1)) == 0);
  if (__builtin_add_overflow(arena->obtainedBytes, bytes, &arena->obtainedBytes)) arena->failed = 1;
  TarvosaArenaBlock* header = static_cast<TarvosaArenaBlock*>(block);
  header->kind = kind;
  header->block = block;
  header->size = bytes;
  pushBlock(arena, header);
  uint8_t* area = static_cast<uint8_t*>(block) + AREA_OFFSET;
  memset(area, 0, size);
  return area;
}

// Unlinks the newer blocks before freeing them, so that no later walk meets a freed header.
void tarvosaVM_arenaReleaseTo(TarvosaAllocator* arena, TarvosaArenaBlock* mark) {
  TarvosaArenaBlock* block = arena->blocks;
  arena->blocks = mark;
  while (block != mark && block != NULL) {
    TarvosaArenaBlock* next = block->next;
    arena->obtainedBytes -= block->size;
    if (block->kind == TARVOSA_ARENA_NATIVE) tarvosaResources_free(block->block);
    else if (block->kind != TARVOSA_ARENA_HEAP_MEMORY) tarvosaError_fatalUnhandledCase();
    block = next;
  }
}

void tarvosaVM_arenaRelease(TarvosaAllocator* arena) { tarvosaVM_arenaReleaseTo(arena, NULL); }

// ---- Paths --------------------------------------------------------------------------------

int32_t tarvosaVM_pathCopy(char* destination, const char* source, int32_t destinationSize) {
  if (destinationSize <= 0) return 1;
  if (strlen(source) >= static_cast<size_t>(destinationSize)) {
    fprintf(stderr,
            "** ERROR tarvosavm: Path size is set too small. Please use shorter paths or "
            "reconfigure Tarvosa with ./configure --with-TARVOSA_PATH_SIZE=whatever. Current path "
            "size is %i, the path in question is '%s'. The size of the destination buffer is %i\n",
            TARVOSA_PATH_SIZE, source, destinationSize);
    return 0;
  }
  strcpy(destination, source);
  return 1;
}

int32_t tarvosaVM_pathConcat(char* destination, const char* source, int32_t destinationSize) {
  if (source == NULL) return 1;
  size_t have = strlen(destination);
  size_t add = strlen(source);
  if (destinationSize <= 0 || have + add + 1 > static_cast<size_t>(destinationSize)) {
    fprintf(stderr,
            "** ERROR tarvosavm: Path size is set too small (need space for %d additional "
            "chars). Please use shorter pathnames or reconfigure Tarvosa with ./configure "
            "--with-TARVOSA_PATH_SIZE=whatever. Current path size is %i, the conflict occurred "
            "while concatenating '%s' and '%s'. The size of the target buffer was %d\n",
            static_cast<int>(have + add + 1 - static_cast<size_t>(destinationSize)),
            TARVOSA_PATH_SIZE, destination, source, destinationSize);
    return 0;
  }
  memcpy(destination + have, source, add + 1);
  return 1;
}

int32_t tarvosaVM_pathAppendCounted(char* destination, const char* source, int32_t destinationSize,
                                    int32_t* length) {
  if (!tarvosaVM_pathConcat(destination, source, destinationSize)) return 0;
  if (source != NULL) *length += static_cast<int32_t>(strlen(source));
  return 1;
}

void tarvosaVM_copyBounded(char* destination, int32_t destinationSize, const char* source,
                           int32_t maximum) {
  if (destinationSize <= 0) return;
  size_t length = strnlen(source, maximum < 0 ? 0 : static_cast<size_t>(maximum));
  if (length + 1 > static_cast<size_t>(destinationSize)) length = 0;
  memcpy(destination, source, length);
  destination[length] = 0;
}

int32_t tarvosaVM_pathExists(const char* path) { return tarvosaOS_fileExists(path) == 1; }
const char* tarvosaVM_fileSeparator() { return "/"; }
const char* tarvosaVM_pathSeparator() { return ":"; }

// ---- Arena strings ------------------------------------------------------------------------

// An arena copy of text of exactly its size.
static char* arenaString(TarvosaAllocator* arena, const char* text) {
  size_t bytes = strlen(text) + 1;
  char* copy = static_cast<char*>(tarvosaVM_arenaAlloc(arena, bytes, TARVOSA_ARENA_NATIVE));
  if (copy != NULL) memcpy(copy, text, bytes);
  return copy;
}

int32_t tarvosaVM_absoluteParentPath(const char* path, TarvosaAllocator* arena, char separator,
                                     char* output, int32_t outputSize) {
  TarvosaArenaBlock* mark = arena->blocks;
  size_t length = strlen(path);
  char* parent =
      static_cast<char*>(tarvosaVM_arenaAlloc(arena, length + sizeof PARENT, TARVOSA_ARENA_NATIVE));
  if (parent == NULL) return 0;
  memcpy(parent, path, length + 1);
  char* last = strrchr(parent, separator);
  if (last != NULL) memcpy(last + 1, PARENT, sizeof PARENT);
  int32_t fits = outputSize > 0 &&
                 tarvosaOS_getFullPath(parent, output, static_cast<size_t>(outputSize)) != NULL;
  if (!fits) fits = tarvosaVM_pathCopy(output, parent, outputSize);
  tarvosaVM_arenaReleaseTo(arena, mark);
  return fits;
}

// The launcher thread's stack holds the path buffer, so that the result is made in one block.
char* tarvosaVM_absoluteParentPathString(TarvosaAllocator* arena, const char* path,
                                         char separator) {
  char buffer[TARVOSA_PATH_SIZE];
  if (!tarvosaVM_absoluteParentPath(path, arena, separator, buffer, TARVOSA_PATH_SIZE)) return NULL;
  return arenaString(arena, buffer);
}

char* tarvosaVM_vmHomeString(TarvosaAllocator* arena, const char* programPath) {
  char buffer[TARVOSA_PATH_SIZE];
  tarvosaOS_getVMHome(programPath, buffer, TARVOSA_PATH_SIZE);
  return arenaString(arena, buffer);
}

// getenv gives the value in place, so no temporary block is needed to learn its size.
char* tarvosaVM_getEnvString(TarvosaAllocator* arena, const char* name) {
  const char* value = getenv(name);
  if (value == NULL) return NULL;
  char* copy = arenaString(arena, value);
  if (copy == NULL)
    fprintf(stderr, "Failed to allocate %d bytes for var name %s",
            static_cast<int>(strlen(value) + 1), name);
  return copy;
}
