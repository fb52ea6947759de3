// Whether memory is advised to have transparent huge pages, read from /proc/self/smaps.
#pragma once

#include <stdio.h>
#include <sys/mman.h>

#include <fstream>
#include <sstream>
#include <string>

// Whether the mapping that holds p is advised to have huge pages (flag hg of its VmFlags).
inline bool hugePagesAdvised(const void* p) {
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool holds = false;
  while (std::getline(smaps, line)) {
    unsigned long low, high;
    if (sscanf(line.c_str(), "%lx-%lx ", &low, &high) == 2) {
      holds = at >= low && at < high;
    } else if (holds && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag)
        if (flag == "hg") return true;
      return false;
    }
  }
  return false;
}

// Whether the kernel takes huge-page advice at all (it refuses it without transparent huge pages).
inline bool hugePageAdviceTaken() {
  constexpr size_t bytes = size_t{4} << 20;
  void* p = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  bool taken = madvise(p, bytes, MADV_HUGEPAGE) == 0;
  munmap(p, bytes);
  return taken;
}
