// Start-up arena: every block the VM set-up keeps for the life of the process, on one chain that
// one call releases, with the totals the memory-budget check reports; and the bounded path helpers.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The arena, the VM record's field allocator. All zero is the empty arena.
struct TarvosaAllocator {
  uint64_t obtainedBytes;  // sizes, overheads included, of the blocks obtained
  uint64_t missingBytes;   // sizes of the requests that failed
  int32_t failed;          // sticky: a size overflowed or did not fit; every later request fails
  struct TarvosaArenaBlock* volatile blocks;  // newest block; each links to the one before
};

// Where a block comes from: the tracked native heap, or zeroed Java-heap memory.
constexpr int32_t TARVOSA_ARENA_NATIVE = 0;
constexpr int32_t TARVOSA_ARENA_HEAP_MEMORY = 1;

// Bytes each request is enlarged by: the block header and the two alignments.
constexpr uint64_t TARVOSA_ARENA_OVERHEAD = 48;
// The largest block, overhead included, that the tracked native heap is asked for.
constexpr uint64_t TARVOSA_ARENA_NATIVE_LIMIT = 0x7FFFFFFF;

// The VM's fixed size of a path buffer, the NUL included.
constexpr int32_t TARVOSA_PATH_SIZE = 4096;

// A zeroed area of at least size bytes, 16-byte aligned, or NULL (the shortfall is counted).
void* tarvosaVM_arenaAlloc(TarvosaAllocator* arena, uint64_t size, int32_t kind);
// Frees every block newer than mark (a value of blocks read earlier; NULL: all of them) and
// takes their sizes off obtainedBytes. Java-heap memory stays for the resource registry.
void tarvosaVM_arenaReleaseTo(TarvosaAllocator* arena, struct TarvosaArenaBlock* mark);
// Frees every native block of the chain; the VM set-up's undo at the end of the process.
void tarvosaVM_arenaRelease(TarvosaAllocator* arena);
// size + TARVOSA_ARENA_OVERHEAD, or UINT64_MAX when that overflows.
uint64_t tarvosaVM_arenaHeaderSize(uint64_t size);

// Bounded copies of paths: 1, or 0 after an error message on stderr when the result does not
// fit (the destination is then left as it was). A destination size of 0 or less copies nothing.
int32_t tarvosaVM_pathCopy(char* destination, const char* source, int32_t destinationSize);
// Appends source (NULL appends nothing).
int32_t tarvosaVM_pathConcat(char* destination, const char* source, int32_t destinationSize);
// Appends source and adds its length to *length; 1, or 0 as pathConcat.
int32_t tarvosaVM_pathAppendCounted(char* destination, const char* source, int32_t destinationSize,
                                    int32_t* length);
// Copies at most maximum characters of source when they fit with the NUL, else leaves the
// destination empty.
void tarvosaVM_copyBounded(char* destination, int32_t destinationSize, const char* source,
                           int32_t maximum);
int32_t tarvosaVM_pathExists(const char* path);
const char* tarvosaVM_fileSeparator();
const char* tarvosaVM_pathSeparator();

// The path with its last component (after the last separator) replaced by "..", made absolute;
// when that fails the text as built. A path without the separator is made absolute as it is.
// 1, or 0 after a message when the result does not fit.
int32_t tarvosaVM_absoluteParentPath(const char* path, TarvosaAllocator* arena, char separator,
                                     char* output, int32_t outputSize);
// The same as an arena string of exactly its size; NULL when it does not fit or memory is short.
char* tarvosaVM_absoluteParentPathString(TarvosaAllocator* arena, const char* path, char separator);
// The executable's directory without a trailing "bin", as an arena string; NULL as above.
char* tarvosaVM_vmHomeString(TarvosaAllocator* arena, const char* programPath);
// The value of an environment variable as an arena string; NULL when unset or memory is short.
char* tarvosaVM_getEnvString(TarvosaAllocator* arena, const char* name);
