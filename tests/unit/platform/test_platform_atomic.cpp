// Compare-and-swap loops that count their attempts, the bounded add, and the statistics report.
#include <gtest/gtest.h>

#include "tarvosa/os_thread.h"

TEST(Atomics, CountedLoops) {
  volatile int32_t word = 5;
  int32_t attempts = 0;
  EXPECT_EQ(tarvosaOS_atomicGetAndAdd(&word, 3, &attempts), 5);
  EXPECT_EQ(attempts, 1);
  // Gives the value after the add: 5 + 3 is 8, and 8 - 10 is -2. The increment below gives the
  // value before it, so -2 again.
  EXPECT_EQ(tarvosaOS_atomicAddAndGet(&word, -10, &attempts), -2);
  EXPECT_EQ(tarvosaOS_atomicGetAndIncrement(&word, &attempts), -2);
  struct Case {
    uint32_t start;
    int32_t delta;
    int32_t added;
    uint32_t after;
  } cases[] = {{0xfffffff0u, 0x0f, 1, 0xffffffffu},
               {0xfffffff0u, 0x10, 0, 0xfffffff0u},
               {5, -5, 1, 0},
               {5, -6, 0, 5}};
  // An add that would leave the unsigned 32-bit range is refused and the word stays as it was:
  // 0xfffffff0 + 0x0f just fits, + 0x10 would wrap to 0, and 5 - 6 would fall below 0.
  for (const Case& c : cases) {
    volatile uint32_t bounded = c.start;
    EXPECT_EQ(tarvosaOS_atomicAddBounded(&bounded, c.delta, &attempts), c.added);
    EXPECT_EQ(bounded, c.after);
  }
  testing::internal::CaptureStdout();
  tarvosaOS_printCasStatistics();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "No CAS-retry statistics available, must #define TARVOSA_COLLECT_CAS_RETRY_STATISTICS\n");
}
