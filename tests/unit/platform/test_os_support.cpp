// Platform layer under the registry: the per-thread native last error and its text,
// environment reads into buffers or tracked blocks, file close.
#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/registry_fixture.h"
#include "tarvosa/os.h"
#include "tarvosa/resources.h"

namespace {

TEST(NativeLastError, TextComesFromMessageOrCode) {
  std::string longMessage(300, 'x');
  struct Case {
    int32_t code;
    const char* message;
    std::string text;
  } cases[] = {
      {ENOENT, nullptr, "No such file or directory"},
      {10061, nullptr, "connection refused"},
      {10054, nullptr, "connection reset by peer"},
      {123456, nullptr, "Win32 error code 123456"},
      {6, "Socket closed.", "Socket closed."},
      {8, longMessage.c_str(), std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    tarvosaOS_setNativeLastError(c.code, c.message);
    EXPECT_EQ(tarvosaOS_getNativeLastError(), c.code);
    EXPECT_EQ(tarvosaOS_getLastErrorString(), c.text);
  }
}

TEST(NativeLastError, IsPerThread) {
  tarvosaOS_setNativeLastError(6, "mine");
  std::thread other([] {
    EXPECT_EQ(tarvosaOS_getNativeLastError(), 0);
    tarvosaOS_setNativeLastError(8, "theirs");
  });
  other.join();
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 6);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(), "mine");
}

TEST(NativeLastError, FileCloseOfABadHandleSetsIt) {
  tarvosaOS_setNativeLastError(0, "stale");
  EXPECT_EQ(tarvosaOS_fileClose(-1), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EBADF);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(), "Bad file descriptor");
}

using EnvGet = RegistryTest;

// Where a value lands: in the buffer when it fits, else in a tracked block of exactly its size,
// or of 4096 bytes when no buffer was given.
TEST_F(EnvGet, ValueGoesToBufferOrTrackedBlock) {
  std::string big(5000, 'v');
  struct Case {
    const char* value;
    bool withBuffer;
    int64_t blockBytes;  // 0: the buffer itself
  } cases[] = {
      {"short", true, 0},
      {"a value longer than sixteen", true, 28},
      {"short", false, 4096},
      {big.c_str(), false, 5001},
  };
  for (const Case& c : cases) {
    ScopedEnv env("TARVOSA_TEST_VAR", c.value);
    char buffer[16];
    char* value =
        tarvosaEnv_get("TARVOSA_TEST_VAR", c.withBuffer ? buffer : nullptr, sizeof buffer);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, c.value);
    if (c.blockBytes == 0) EXPECT_EQ(value, buffer);
    else
      EXPECT_EQ(
          tarvosaResources_getUserData(tarvosaResources_keyOf(value), TARVOSA_RESOURCE_MEMORY),
          c.blockBytes);
    tarvosaEnv_free(value, buffer);
    EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 0);
  }
}

TEST_F(EnvGet, UnsetOrEmptyGivesNull) {
  char buffer[16];
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv env("TARVOSA_TEST_VAR", value);
    EXPECT_EQ(tarvosaEnv_get("TARVOSA_TEST_VAR", buffer, sizeof buffer), nullptr);
    EXPECT_EQ(tarvosaEnv_get("TARVOSA_TEST_VAR", nullptr, 0), nullptr);
  }
}

}  // namespace
