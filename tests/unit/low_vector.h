// Vectors in the low region, for test data that the VM reaches through 32-bit words (image
// blobs stand in the executable, below 4 GB, in a real VM).
#pragma once

#include <new>
#include <vector>

#include "tarvosa/low_region.h"

template <typename T>
struct LowAllocator {
  using value_type = T;
  LowAllocator() = default;
  template <typename U>
  LowAllocator(const LowAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = tarvosaLow_alloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { tarvosaLow_free(p); }
  bool operator==(const LowAllocator&) const { return true; }
};

template <typename T>
using LowVector = std::vector<T, LowAllocator<T>>;
