// The VM's clocks: calendar time with its nanoseconds, monotonic ticks and timestamps, the time
// zone's id, and a clock the VM does not know.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "tarvosa/os_thread.h"

TEST(Clock, WallClockIsCalendarTimeAndTicksAreMonotonic) {
  int32_t nanos = -1;
  int64_t wall = tarvosaTime_get(TARVOSA_CLOCK_WALL, nullptr, &nanos);
  EXPECT_NEAR(static_cast<double>(wall / 1000), static_cast<double>(time(nullptr)), 5.0);
  EXPECT_GE(nanos, 0);
  EXPECT_LT(nanos, 1000000);
  int64_t first = tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr);
  uint64_t stamp1 = 0, stamp2 = 0;
  ASSERT_EQ(tarvosaTime_getHighResolutionTimestamp(&stamp1), 1);
  ASSERT_EQ(tarvosaTime_getHighResolutionTimestamp(&stamp2), 1);
  EXPECT_LE(stamp1, stamp2);
  EXPECT_LE(first, tarvosaTime_get(TARVOSA_CLOCK_TICKS, nullptr, nullptr));
  char zone[16];
  ASSERT_EQ(tarvosaTime_getTimeZoneId(zone, sizeof zone), 1);
  EXPECT_EQ(std::string(zone).substr(0, 3), "GMT");
  EXPECT_EQ(tarvosaTime_getTimeZoneId(zone, 5), 0);
}

TEST(Clock, UnknownClockStopsTheVM) {
  EXPECT_DEATH(tarvosaTime_get(2, nullptr, nullptr), "INTERNAL CASE ERROR: unhandled switch-case");
}
