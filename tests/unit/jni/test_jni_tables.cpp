// The JNI function tables: one of each, the JNI 1.6 layout with the reserved slots empty.
#include <gtest/gtest.h>

#include "tarvosa/jni_internal.h"

TEST(JniTables, EachTableIsBuiltOnceWithItsReservedSlotsEmpty) {
  for (auto get : {&tarvosaJNI_getFunctions, &tarvosaJNI_getCheckedFunctions}) {
    const JNINativeInterface_* table = get();
    EXPECT_EQ(table, get());
    EXPECT_EQ(table->reserved0, nullptr);
    EXPECT_EQ(table->reserved3, nullptr);
  }
  EXPECT_NE(tarvosaJNI_getFunctions(), tarvosaJNI_getCheckedFunctions());
}
