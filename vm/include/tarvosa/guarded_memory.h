// Reads, writes, copies and fills of memory that may fault, such as a mapped file cut short
// after it was mapped. A fault inside one of these routines (SIGBUS, or SIGSEGV) makes it answer
// 0 in the thread that made the access; a fault anywhere else keeps the process's handling.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The text of the InternalError that a faulted access on a Java program's behalf throws.
constexpr char TARVOSA_GUARDED_FAULT_MESSAGE[] =
    "a fault occurred in a recent unsafe memory access operation";

// Installs the fault handler once per process; the dispositions found are kept and serve every
// fault outside the routines below. 1, or 0 when the handler could not be installed.
int32_t tarvosaGuarded_install();

// Each answers 1, or 0 when the access faulted (a store or copy may have moved some bytes).
// width is 1, 2, 4 or 8; an aligned value is read or written with one instruction.
extern "C" int32_t tarvosaGuarded_load(const void* at, int32_t width, uint64_t* value);
extern "C" int32_t tarvosaGuarded_store(void* at, int32_t width, uint64_t value);
// As memmove.
extern "C" int32_t tarvosaGuarded_copy(void* to, const void* from, size_t bytes);
// As memset.
extern "C" int32_t tarvosaGuarded_fill(void* to, int32_t value, size_t bytes);
// A processor-atomic compare-and-swap of the aligned value at at (width 4 or 8): 2 when value
// was stored, 1 when at held something other than expected, 0 when the access faulted.
extern "C" int32_t tarvosaGuarded_compareAndSwap(void* at, int32_t width, uint64_t expected,
                                                 uint64_t value);
