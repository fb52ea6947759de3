// A VM over the engine's program image for the natives' tests: the well-known classes, a Java
// thread that can have a pending exception, and the exception a native throws caught at a catch
// frame.
#pragma once

#include <functional>
#include <iterator>
#include <string>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/alloc.h"

class NativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_GT(v.setWellKnownClasses(), 0);
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
    if (ct->javaThread == NULL) {
      ASSERT_TRUE(bindStandInJavaThread(ct));
    }
  }

  // f throws an exception of the class in slot with that message.
  void expectThrows(const std::function<void()>& f, int slot, const std::string& message) {
    TarvosaObject thrown = thrownBy(ct, f);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(tarvosaObject_class(thrown), tarvosaVM_slotObject(v.vm, slot));
    TarvosaObject text = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    EXPECT_EQ(text == NULL ? "<none>" : ClassesVM::javaString(text), message);
  }

  // Makes area index 2 a scoped memory area, cleared at TearDown.
  void makeScopedArea() {
    TarvosaObject area = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_AREA_INDEX + 1));
    ASSERT_NE(area, nullptr);
    tarvosaGC_setField(area, TARVOSA_AREA_SCOPE_STACK_INDEX, kScopedArea);
    tarvosaGC_setField(area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX, kScopedArea);
    tarvosaGC_setField(area, TARVOSA_AREA_INDEX, kScopedArea);
    ct->heap->areas[kScopedArea] = area;
  }
  // The object claims to lie in the scoped area.
  static void placeInScope(TarvosaObject obj) {
    obj[OBJECT_MONITOR] = (obj[OBJECT_MONITOR] & ~TarvosaWord{0xFF}) | kScopedArea;
  }
  void TearDown() override { ct->heap->areas[kScopedArea] = NULL; }

  static constexpr int32_t kScopedArea = 2;
  ProgramVM v{ClassesVM::kHeapBytes, ClassesVM::kStackSlots};
  TarvosaThreadContext* ct = v.ct;
};
