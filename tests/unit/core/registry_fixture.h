// A fresh resource registry for every test: initialised before it, torn down after it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tarvosa/resources.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvosaResources_init(); }
  void TearDown() override {
    tarvosaResourceRegistry.refuseNewEntries = 0;
    tarvosaResources_destroy();
  }
};

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (value == nullptr) unsetenv(name);
    else setenv(name, value, 1);
  }
  ~ScopedEnv() { unsetenv(name_.c_str()); }

 private:
  std::string name_;
};

// Entries of a kind that are live.
inline int liveEntries(int32_t kind) {
  static int count;
  count = 0;
  tarvosaResources_forEach(kind, [](int64_t, int64_t) { count++; });
  return count;
}

// The compiled-code budget can be set once per process: every test that needs it takes 4096.
constexpr uint32_t kTestCodeBudget = 4096;
inline void setTestCodeBudget() {
  static const int32_t set = tarvosaResources_setCodeMemoryBudget(kTestCodeBudget, 0);
  ASSERT_EQ(set, 1);
}

// The mappings of /proc/self/maps that overlap [low, high), one "start-end perms" line each.
inline std::string mappingsIn(uintptr_t low, uintptr_t high) {
  std::ifstream maps("/proc/self/maps");
  std::string line, out;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    if (start < high && end > low) out += range + " " + perms + "\n";
  }
  return out;
}
// The permissions of the mapping that holds address ("r-xp"), "" when none does.
inline std::string protectionOf(const void* address) {
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  std::string line = mappingsIn(a, a + 1);
  return line.empty() ? "" : line.substr(line.find(' ') + 1, 4);
}
// Whether any mapping of [low, high) is writable and executable at once.
inline bool anyWritableAndExecutable(uintptr_t low, uintptr_t high) {
  std::istringstream lines(mappingsIn(low, high));
  std::string range, perms;
  while (lines >> range >> perms)
    if (perms[1] == 'w' && perms[2] == 'x') return true;
  return false;
}
