// The low region: one reservation below 4 GB from which comes everything a 32-bit word may point
// to (the heap, executable memory, thread records and stacks, the tracked native heap), with a
// two-level segregated-fit allocator whose every operation takes bounded time.
#pragma once

#include "tarvosa/types.h"

// The environment variable that sets the region's size (a size such as "3G").
#define TARVOSA_LOW_REGION_SIZE_VARIABLE "TARVOSA_LOW_REGION_SIZE"
// Room for a 2 GB heap beside the VM's native records, stacks and code.
constexpr uint64_t TARVOSA_LOW_REGION_DEFAULT_BYTES = uint64_t{3} << 30;
// The smallest region the default falls back to where less room is free below 4 GB.
constexpr uint64_t TARVOSA_LOW_REGION_MIN_BYTES = uint64_t{256} << 20;

// Reserves the region once; later calls answer at once. 1, or 0 after printing why on stderr
// (no room below 4 GB, or a bad size setting). Every allocation calls it first.
int32_t tarvosaLow_init();
// Lowest address and size of the region (0 before it exists).
uintptr_t tarvosaLow_base();
uint64_t tarvosaLow_size();
int32_t tarvosaLow_contains(const void* address);

// Blocks of the region, 16-byte aligned; NULL with the native last error ENOMEM when the
// region has no room. Any thread may allocate and free.
void* tarvosaLow_alloc(size_t bytes);
// alignment is a power of two of at most 1 GB.
void* tarvosaLow_allocAligned(size_t bytes, size_t alignment);
void* tarvosaLow_allocZeroed(size_t bytes, size_t alignment);
void tarvosaLow_free(void* block);
// Asks for huge pages (or, huge 0, for none) over the whole huge pages of bytes at block: fewer
// TLB misses and page faults where memory is touched at random and mostly used. Only a hint.
void tarvosaLow_adviseHugePages(void* block, size_t bytes, int32_t huge);
// Asks for huge pages over the whole huge pages of the first capacityBytes at block that hold any
// of its first usedBytes: the one at the end of the used part too, so that its coming use gets a
// huge page at once. The capacity beyond keeps its advice.
void tarvosaLow_adviseUsedHugePages(void* block, size_t usedBytes, size_t capacityBytes);
// Usable bytes of a block of the region.
size_t tarvosaLow_blockSize(const void* block);
// Bytes neither allocated nor lost to headers; the largest block that can be had (a diagnostic:
// it walks one list).
uint64_t tarvosaLow_freeBytes();
uint64_t tarvosaLow_largestFree();
