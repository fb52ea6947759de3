// The fixture of the field, string and array tests: the JNI fixture with a fresh registry of
// tracked resources, since native copies are tracked; the registry goes before the VM's heap,
// which holds its entries.
#pragma once

#include <climits>
#include <vector>

#include "jni/jni_fixture.h"
#include "tarvosa/resources.h"

class JniDataTest : public JniTest {
 protected:
  void SetUp() override {
    if (tarvosaResourceRegistry.state == TARVOSA_RESOURCES_UNINITIALIZED) tarvosaResources_init();
    JniTest::SetUp();
  }
  void TearDown() override {
    tarvosaResourceRegistry.refuseNewEntries = 0;
    JniTest::TearDown();
    tarvosaResources_destroy();
  }

  // Whether p is a live block of the tracked native heap.
  static bool tracked(const void* p) {
    return tarvosaResources_find(TARVOSA_RESOURCE_MEMORY, tarvosaResources_keyOf(p)) != NULL;
  }
  // Whether a call that found the stack at top registered result in one new local slot.
  ::testing::AssertionResult registeredAbove(int32_t top, jobject result) {
    if (ct->stackTop != top + 1)
      return ::testing::AssertionFailure() << "stackTop " << ct->stackTop;
    if (ct->refMap[top] != tarvosaWord_fromPointer(result) || ct->stackBase[top] != 1)
      return ::testing::AssertionFailure() << "slot " << top << " holds another object";
    return ::testing::AssertionSuccess();
  }
  // While set, no tracked block can be had, as when memory runs out.
  static void refuseNativeMemory(bool on) { tarvosaResourceRegistry.refuseNewEntries = on; }
};

// Region bounds against n elements: start = n with length 0 passes, and no start or length near
// 2^31 may overflow into a pass.
struct RegionCase {
  jsize start, length;
  bool ok;
};
inline std::vector<RegionCase> regionCases(jsize n) {
  return {{n, 0, true},        {0, n, true},
          {n - 1, 1, true},    {n - 1, 2, false},
          {-1, 1, false},      {0, -1, false},
          {n + 1, 0, false},   {INT_MAX, 1, false},
          {1, INT_MAX, false}, {INT_MAX, INT_MAX, false}};
}
