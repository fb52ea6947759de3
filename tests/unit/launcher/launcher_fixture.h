// Helpers of the launcher tests: the resource registry the parsers allocate from, environment
// variables set for one test, and what a call printed on stderr.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tarvosa/resources.h"

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvosaResources_init(); }
  void TearDown() override { tarvosaResources_destroy(); }
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_.c_str()); }

 private:
  std::string name_;
};

template <typename Call>
std::string stderrOf(Call call) {
  ::testing::internal::CaptureStderr();
  call();
  return ::testing::internal::GetCapturedStderr();
}
