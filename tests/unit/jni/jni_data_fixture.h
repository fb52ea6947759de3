// The fixture of the field, string and array tests: the JNI fixture with a fresh registry of
// tracked resources, since native copies are tracked; the registry goes before the VM's heap,
// which holds its entries.
#pragma once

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
  // While set, no tracked block can be had, as when memory runs out.
  static void refuseNativeMemory(bool on) { tarvosaResourceRegistry.refuseNewEntries = on; }
};
