// Allocation of blocks, objects and arrays in the block heap. Every allocator returns NULL when
// memory or the thread's quota is exhausted; none of them crashes or throws.
#pragma once

#include "tarvosa/thread.h"

// An object of nWords words whose reference words are the set bits of refMask (bit n = word n).
TarvosaObject tarvosaAlloc_allocObject(TarvosaThreadContext* ct, uint32_t refMask, int32_t nWords);
// The same, made a permanent root of the collector.
TarvosaObject tarvosaAlloc_allocRootObject(TarvosaThreadContext* ct, uint32_t refMask, int32_t nWords);

// Arrays without a class word (the caller sets it); length elements of the named kind.
TarvosaObject tarvosaAlloc_allocByteArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocCharArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocIntArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaAlloc_allocRefArray(TarvosaThreadContext* ct, int32_t length);
