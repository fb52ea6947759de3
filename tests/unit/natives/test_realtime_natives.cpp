// Natives of the real-time support classes: the thread's stack of memory areas, timed waits on
// a real-time clock, the raw memory check, monitor ceilings and the priority scheduler's check of
// usable priorities.
#include <gtest/gtest.h>

#include "natives/natives_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/raw_memory.h"
#include "tarvosa/vm.h"

extern "C" {
int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getDepth(TarvosaThreadContext*);
int32_t Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(TarvosaThreadContext*, int32_t);
TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getOuter0(TarvosaThreadContext*,
                                                                            int32_t);
TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_pop0(TarvosaThreadContext*,
                                                                       TarvosaObject);
TarvosaObject Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_push0(TarvosaThreadContext*,
                                                                        TarvosaObject);
int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_wait0(TarvosaThreadContext*, TarvosaObject,
                                                          TarvosaObject, int64_t, int32_t, int32_t);
int32_t Tar_javax_realtime_MemoryArea_getMonitorControl(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_javax_realtime_PriorityScheduler_checkPriority(TarvosaThreadContext*, int32_t);
int32_t Tar_javax_realtime_MemoryArea_setMonitorControl(TarvosaThreadContext*, TarvosaObject,
                                                        int32_t);
void Tar_javax_realtime_StackedMemory_createChild(TarvosaThreadContext*, TarvosaObject);
void Tar_javax_realtime_StackedMemory_freeChild(TarvosaThreadContext*, TarvosaObject);
}

namespace {

// Words of a stand-in Thread that has an area stack: 14 (the array, traced) and 15 (its top).
constexpr int32_t kThreadWords = TARVOSA_THREAD_SCOPE_STACK_TOP + 3;
constexpr uint32_t kThreadRefs = (1u << 3) | (1u << 6) | (1u << TARVOSA_THREAD_SCOPE_STACK) |
                                 (1u << TARVOSA_THREAD_ALLOC_HANDLER);

class RealtimeNatives : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    saved = ct->javaThread;
    ct->javaThread = tarvosaAlloc_allocRootObject(ct, kThreadRefs, kThreadWords);
    ASSERT_NE(ct->javaThread, nullptr);
    // Start-up keeps Object[] here; the stack arrays are made of it.
    TarvosaObject objects = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT);
    v.vm->slots[TARVOSA_SLOT_OBJECT_ARRAY] =
        tarvosaGC_toWord(v.keep(tarvosaLoader_getArrayClass(ct, objects)));
  }
  void TearDown() override {
    ct->allocationArea = NULL;
    ct->javaThread = saved;
    NativesTest::TearDown();
  }
  // Objects standing for areas: the stack only keeps them. Made before any is entered, since a
  // current area would take the allocations.
  std::vector<TarvosaObject> areas(int32_t n) {
    std::vector<TarvosaObject> made;
    for (int32_t i = 0; i < n; i++) made.push_back(v.keep(tarvosaAlloc_allocIntArray(ct, 1)));
    return made;
  }
  int32_t depth() { return Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getDepth(ct); }
  TarvosaObject outer(int32_t i) {
    return Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_getOuter0(ct, i);
  }
  TarvosaObject push(TarvosaObject a) {
    return Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_push0(ct, a);
  }
  TarvosaObject pop(TarvosaObject a) {
    return Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_pop0(ct, a);
  }
  TarvosaObject stackArray() {
    return tarvosaGC_toBlock(tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_SCOPE_STACK));
  }

  TarvosaObject saved = NULL;
};

}  // namespace

// The array grows to 2 * length + 3 whenever it is full, keeping every entry; the top is the
// current area, and leaving the last one allocates in the heap again.
TEST_F(RealtimeNatives, AreaStackGrowsAndUnwindsInOrder) {
  std::vector<TarvosaObject> a = areas(5);
  EXPECT_EQ(depth(), 0);
  EXPECT_EQ(outer(0), nullptr);  // no array yet
  const int32_t lengths[] = {3, 3, 3, 9, 9};
  for (int32_t i = 0; i < 5; i++) {
    EXPECT_EQ(push(a[i]), nullptr);  // the slot was empty
    EXPECT_EQ(depth(), i + 1);
    EXPECT_EQ(ct->allocationArea, a[i]);
    EXPECT_EQ(tarvosaArray_length(stackArray()), lengths[i]);
    for (int32_t k = 0; k <= i; k++) ASSERT_EQ(outer(k), a[k]) << i << " " << k;
  }
  EXPECT_EQ(outer(-1), nullptr);
  EXPECT_EQ(outer(9), nullptr);
  for (int32_t i = 4; i >= 0; i--) {
    EXPECT_EQ(pop(a[i]), a[i]);
    EXPECT_EQ(depth(), i);
    EXPECT_EQ(ct->allocationArea, i == 0 ? nullptr : a[i - 1]);
  }
  // The popped slot keeps what pop left there; the next push answers it.
  EXPECT_EQ(push(a[1]), a[0]);
  EXPECT_EQ(pop(a[1]), a[1]);
}

// The heap's own area on the stack means the heap: no allocation area, and leaving it restores
// the area below.
TEST_F(RealtimeNatives, HeapAreaOnTheStackAllocatesOnTheHeap) {
  std::vector<TarvosaObject> a = areas(1);
  TarvosaObject heapArea = ct->heap->areas[0];
  ASSERT_NE(heapArea, nullptr);
  push(a[0]);
  EXPECT_EQ(ct->allocationArea, a[0]);
  push(heapArea);
  EXPECT_EQ(ct->allocationArea, nullptr);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(pop(heapArea), heapArea);
  EXPECT_EQ(ct->allocationArea, a[0]);
  EXPECT_EQ(pop(a[0]), a[0]);
  EXPECT_EQ(ct->allocationArea, nullptr);
}
// Leaving an empty stack and depths the array cannot hold are refused without a change.
TEST_F(RealtimeNatives, AreaStackRefusesWhatItCannotHold) {
  std::vector<TarvosaObject> a = areas(2);
  expectThrows([&] { pop(a[0]); }, TARVOSA_SLOT_INTERNAL_ERROR, "scope stack is empty");
  // Null entries on top keep the heap current, where the exceptions are made.
  for (TarvosaObject area : {a[0], a[1], TarvosaObject{NULL}, TarvosaObject{NULL}}) push(area);
  for (int32_t bad : {-1, 10}) {
    expectThrows([&] { Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(ct, bad); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "invalid scope stack depth");
    EXPECT_EQ(depth(), 4);
  }
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(ct, 2), 4);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(ct->allocationArea, a[1]);
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_AllocationScopeStack_reset(ct, 0), 2);
  EXPECT_EQ(ct->allocationArea, nullptr);
  expectThrows([&] { pop(a[0]); }, TARVOSA_SLOT_INTERNAL_ERROR, "scope stack is empty");
}

// A stacked area without a stacked host with backing memory has no place to take, and one
// never placed has none to give back: both natives refuse and leave the area as it was.
TEST_F(RealtimeNatives, StackedNativesRefuseAnAreaWithoutAHost) {
  TarvosaObject area = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_AREA_STACKED_SIZE + 1));
  ASSERT_NE(area, nullptr);
  tarvosaGC_setField(area, TARVOSA_AREA_IS_STACKED, 1);
  tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(-1));
  tarvosaGC_setField(area, TARVOSA_AREA_NUM_BLOCKS, 4);
  tarvosaGC_setField(area, TARVOSA_AREA_STACKED_CONTAINER_OFFSET, static_cast<TarvosaWord>(-1));
  // A plain scoped area, registered but not stacked.
  TarvosaObject plain = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_MEMORY_AREA_WORDS));
  ASSERT_NE(plain, nullptr);
  tarvosaGC_setField(plain, TARVOSA_AREA_INDEX, kScopedArea);
  ct->heap->areas[kScopedArea] = plain;
  for (TarvosaObject parent : {TarvosaObject{NULL}, plain}) {
    tarvosaGC_setField(area, TARVOSA_AREA_PARENT, tarvosaGC_toWord(parent));
    expectThrows([&] { Tar_javax_realtime_StackedMemory_createChild(ct, area); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "stacked memory does not fit its host");
    expectThrows([&] { Tar_javax_realtime_StackedMemory_freeChild(ct, area); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "not a stacked memory inside a host");
    EXPECT_EQ(tarvosaGC_getField(area, TARVOSA_AREA_INDEX), static_cast<TarvosaWord>(-1));
    EXPECT_EQ(tarvosaGC_getField(area, TARVOSA_AREA_FIRST_BLOCK), 0u);
  }
}

// ---- Timed waits ------------------------------------------------------------------------------

TEST_F(RealtimeNatives, WaitChecksItsArgumentsAndTheMonitor) {
  TarvosaObject lock = v.string("lock");
  // Clock stand-in: its id word is the one the well-known slot names.
  TarvosaObject clock = v.keep(tarvosaAlloc_allocObject(ct, 0, 4));
  v.vm->slots[TARVOSA_SLOT_CLOCK_ID_INDEX] = 3;
  tarvosaGC_setField(clock, 3, static_cast<TarvosaWord>(v.vm->clockNanos));
  auto wait = [&](TarvosaObject m, TarvosaObject c, int64_t millis, int32_t nanos, int abs) {
    return [=, this] {
      Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_wait0(ct, m, c, millis, nanos, abs);
    };
  };
  expectThrows(wait(lock, NULL, 1, 0, 0), TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "clock is null");
  expectThrows(wait(NULL, clock, 1, 0, 0), TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
  const struct {
    int64_t millis;
    int32_t nanos;
    int absolute;
  } bad[] = {{-1, 0, 0}, {0, -1, 0}, {0, 1000000, 0}, {0, 1000000, 1}};
  for (const auto& c : bad) {
    expectThrows(wait(lock, clock, c.millis, c.nanos, c.absolute),
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "wait time out of range");
  }
  expectThrows(wait(lock, clock, 1, 0, 0), TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "<none>");
  // An interrupt posted before the wait ends it at once, consumed.
  TarvosaObject marker = v.keep(tarvosaException_newException(
      ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_INTERRUPTED_EXCEPTION), NULL));
  v.vm->slots[TARVOSA_SLOT_PREALLOCATED_INTERRUPTED] = tarvosaGC_toWord(marker);
  ASSERT_EQ(tarvosaMonitor_enter(ct, lock), 0);
  ct->asyncException = marker;
  TarvosaObject thrown = thrownBy(ct, wait(lock, clock, 1, 0, 0));
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_INTERRUPTED_EXCEPTION));
  EXPECT_EQ(ct->asyncException, nullptr);
  EXPECT_TRUE(tarvosaMonitor_isOwner(ct, lock));
  tarvosaMonitor_exit(ct, lock);
  v.vm->slots[TARVOSA_SLOT_CLOCK_ID_INDEX] = 0;
}

// ---- Raw memory and monitor ceilings ------------------------------------------------------

TEST(RawMemoryCheck, AcceptsOnlyRangesInsideOneRegion) {
  const int64_t starts[] = {0x1000, INT64_MAX - 0xFF, 0x7e0000000000};
  // The second region's end does not fit 64 bits; the third lies far above 4 GB.
  const int64_t sizes[] = {0x100, 0x100, 0x1000};
  TarvosaBuilderConfig config = {};
  const struct {
    const char* what;
    int32_t count;
    int64_t base, size;
    int32_t expected;
  } cases[] = {
      {"any region: yes", 2, -1, -1, 1},
      {"any region: none", 0, -1, -1, 0},
      {"no regions", 0, 0x1000, 1, 0},
      {"whole region", 2, 0x1000, 0x100, 1},
      {"ends at the region's end", 2, 0x10F8, 8, 1},
      {"one byte beyond", 2, 0x10F9, 8, 0},
      {"starts below", 2, 0xFFF, 2, 0},
      {"empty range inside", 2, 0x1080, 0, 1},
      {"negative base", 2, -8, 8, 0},
      {"negative size", 2, 0x1010, -1, 0},
      {"only the base is -1", 2, -1, 8, 0},
      {"sum beyond 64 bits", 2, INT64_MAX - 4, 8, 0},
      {"inside a region whose end overflows", 2, INT64_MAX - 0x80, 8, 0},
      {"a full 64-bit address", 3, 0x7e0000000ff8, 8, 1},
      {"its low 32 bits alone", 3, 0xff8, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    config.rawMemoryRangeCount = c.count;
    config.rawMemoryRangeStarts = starts;
    config.rawMemoryRangeSizes = sizes;
    EXPECT_EQ(tarvosaRawMemory_checkAccess(&config, c.base, c.size), c.expected);
  }
}

TEST_F(RealtimeNatives, MonitorControlTakesOnlyCeilingsInRangeOnFreeMonitors) {
  TarvosaObject object = v.keep(tarvosaAlloc_allocIntArray(ct, 1));
  v.vm->config.priorityCeilingEnabled = 1;
  int32_t top = 38;
  v.vm->config.maxJavaPriority = top;
  object[OBJECT_MONITOR] |= 0x5;  // its area index stays
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_setMonitorControl(ct, object, top), 1);
  EXPECT_EQ(object[OBJECT_MONITOR], (static_cast<TarvosaWord>(top) << 25) | 0x5);
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_getMonitorControl(ct, object), top);
  for (int32_t bad : {-1, top + 1, 127}) {
    SCOPED_TRACE(bad);
    expectThrows([&] { Tar_javax_realtime_MemoryArea_setMonitorControl(ct, object, bad); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "ceiling priority out of range");
  }
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_getMonitorControl(ct, object), top);
  TarvosaObject held = v.keep(tarvosaAlloc_allocIntArray(ct, 1));
  ASSERT_EQ(tarvosaMonitor_enter(ct, held), 0);
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_setMonitorControl(ct, held, top), 0) << "in use";
  tarvosaMonitor_exit(ct, held);
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_getMonitorControl(ct, held), 0);
  v.vm->config.priorityCeilingEnabled = 0;
  expectThrows([&] { Tar_javax_realtime_MemoryArea_setMonitorControl(ct, object, 1); },
               TARVOSA_SLOT_ERROR, "priority ceiling protocol disabled");
  EXPECT_EQ(Tar_javax_realtime_MemoryArea_setMonitorControl(ct, object, 0), 1);
}

// A priority below the first one the OS refused is usable; before the probe every one is. The
// first refusal after the main class started loading warns, once.
TEST_F(RealtimeNatives, CheckPriorityWarnsOnceAboutUnusablePriorities) {
  TarvosaVMData* vm = v.vm;
  int32_t savedFirst = vm->firstUnusablePriority;
  int32_t savedWarnings = vm->priorityWarnings;
  snprintf(vm->unusablePriorityCause, sizeof vm->unusablePriorityCause, "%s", "no permission");
  const struct {
    int32_t first, warnings, priority;
    int32_t usable;
    bool warns;
  } cases[] = {
      {-1, 1, 30, 1, false},  // not probed
      {20, 1, 19, 1, false},  // below the first refused
      {20, 0, 25, 0, false},  // before the main class
      {20, 1, 25, 0, true},   // the warning
      {20, 0, 30, 0, false},  // given once already
  };
  for (const auto& c : cases) {
    vm->firstUnusablePriority = c.first;
    vm->priorityWarnings = c.warnings;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tar_javax_realtime_PriorityScheduler_checkPriority(ct, c.priority), c.usable)
        << c.priority;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.warns ? "*** warning: Java real-time priorities >=20 not usable, using "
                             "priority 19 (cause: no permission)\n"
                           : "")
        << c.priority;
    EXPECT_EQ(vm->priorityWarnings, c.warns ? 0 : c.warnings) << c.priority;
  }
  vm->firstUnusablePriority = savedFirst;
  vm->priorityWarnings = savedWarnings;
}
