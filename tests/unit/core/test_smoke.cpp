/*
 * Pins jniEnvTable and slots at offset zero of their structures.
 */
#include <gtest/gtest.h>

#include "tarvosa/vm.h"

TEST(Layout, ThreadContextStartsWithJniTable) {
  EXPECT_EQ(offsetof(TarvosaThreadContext, jniEnvTable), 0u);
  EXPECT_EQ(offsetof(TarvosaVMData, slots), 0u);
}
