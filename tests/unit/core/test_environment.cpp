// Environment reads: a value copied into the caller's buffer or a tracked block, unset and
// empty variables, and the environment block listed entry by entry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/registry_fixture.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

namespace {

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

TEST(PlatformEnvironment, IteratorListsEveryEntry) {
  setenv("TARVOSA_ITERATOR_PROBE", "found", 1);
  TarvosaEnvIterator iterator;
  tarvosaEnv_begin(&iterator);
  char small[4];
  bool seen = false;
  char entry[4096];
  int32_t flags;
  do {
    flags = tarvosaEnv_next(&iterator, small, sizeof small);
    if (flags == TARVOSA_ENV_BUFFER_TOO_SMALL)
      flags = tarvosaEnv_next(&iterator, entry, sizeof entry);
    else memcpy(entry, small, sizeof small);
    if (strcmp(entry, "TARVOSA_ITERATOR_PROBE=found") == 0) seen = true;
  } while (flags == TARVOSA_ENV_MORE);
  tarvosaEnv_end(&iterator);
  EXPECT_TRUE(seen);
  unsetenv("TARVOSA_ITERATOR_PROBE");
}

}  // namespace
