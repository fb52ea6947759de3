// A fresh resource registry for every test: initialised before it, torn down after it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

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
