// Basic types of the runtime: 32-bit heap words in a 64-bit process, assertions.
// Everything a word can point to lies below 4 GB (the executable and the low region).
#pragma once

#include <stddef.h>
#include <stdint.h>

static_assert(sizeof(void*) == 8, "Tarvosa VM runs as a 64-bit process");

// One heap word. Objects, records and reference maps are arrays of these.
typedef uint32_t TarvosaWord;

// An object in the heap: a pointer to its first block, addressed word by word.
typedef TarvosaWord* TarvosaObject;

// Stops the VM with a fatal report naming an address that a 32-bit word cannot hold.
[[noreturn]] void tarvosaError_fatalWordOverflow(const void* address);

// The one place a pointer narrows to a word. Everything a word may point to lies below 4 GB; a
// higher address is a fault of the caller, caught in every build with assertions.
inline uint32_t tarvosaWord_fromPointer(const void* p) {
  uintptr_t address = reinterpret_cast<uintptr_t>(p);
#if defined(TARVOSA_ASSERTIONS)
  if (address > UINT32_MAX) tarvosaError_fatalWordOverflow(p);
#endif
  return static_cast<uint32_t>(address);
}
template <typename T>
inline T* tarvosaWord_toPointer(uint32_t word) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

// Functions of the executable lie below 4 GB too: it is linked without PIE.
template <typename F>
inline uint32_t tarvosaWord_fromFunction(F function) {
  return tarvosaWord_fromPointer(reinterpret_cast<const void*>(function));
}
template <typename F>
inline F tarvosaWord_toFunction(uint32_t word) {
  return reinterpret_cast<F>(static_cast<uintptr_t>(word));
}

// A 4-byte link to a low address, for records whose layout gives a pointer one word.
template <typename T>
struct TarvosaLowPtr {
  uint32_t word;

  T* get() const { return tarvosaWord_toPointer<T>(word); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  TarvosaLowPtr& operator=(T* p) {
    word = tarvosaWord_fromPointer(p);
    return *this;
  }
};

#if defined(TARVOSA_ASSERTIONS)
#define TARVOSA_ASSERT(cond) \
  ((cond) ? (void)0 : tarvosaError_assertFailed(#cond, __FILE__, __LINE__))
#else
#define TARVOSA_ASSERT(cond) ((void)0)
#endif

[[noreturn]] void tarvosaError_assertFailed(const char* condition, const char* file, int line);

#define TARVOSA_UNUSED(x) ((void)(x))
