// Basic types of the runtime: 32-bit heap words and addresses, assertions.
// Every record of the VM assumes a 32-bit process; this header refuses anything else.
#pragma once

#include <stddef.h>
#include <stdint.h>

static_assert(sizeof(void*) == 4, "Tarvosa VM runs as a 32-bit process");

// One heap word. Objects, records and reference maps are arrays of these.
typedef uint32_t TarvosaWord;

// An object in the heap: a pointer to its first block, addressed word by word.
typedef TarvosaWord* TarvosaObject;

#if defined(TARVOSA_ASSERTIONS)
#define TARVOSA_ASSERT(cond) \
  ((cond) ? (void)0 : tarvosaError_assertFailed(#cond, __FILE__, __LINE__))
#else
#define TARVOSA_ASSERT(cond) ((void)0)
#endif

[[noreturn]] void tarvosaError_assertFailed(const char* condition, const char* file, int line);

#define TARVOSA_UNUSED(x) ((void)(x))
