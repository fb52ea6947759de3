// Unsafe's natives besides memory access, on one thread: the park permit, the cases in which park
// does not block, unpark, monitor operations, class initialisation and allocation, throwing, and
// the static field base.
#include <gtest/gtest.h>

#include "natives/natives_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/monitor.h"

using Obj = TarvosaObject;
using Ct = TarvosaThreadContext*;

extern "C" {
// Apart from registerNatives, these take the context, then the Unsafe receiver, then the Java
// arguments. The tests pass NULL as the receiver, so the first NULL in a call is never the value
// under test.
void Tar_sun_misc_Unsafe_park(Ct, Obj, int32_t, int64_t);
void Tar_sun_misc_Unsafe_unpark(Ct, Obj, Obj);
void Tar_sun_misc_Unsafe_monitorEnter(Ct, Obj, Obj);
void Tar_sun_misc_Unsafe_monitorExit(Ct, Obj, Obj);
int32_t Tar_sun_misc_Unsafe_tryMonitorEnter(Ct, Obj, Obj);
Obj Tar_sun_misc_Unsafe_allocateInstance(Ct, Obj, Obj);
void Tar_sun_misc_Unsafe_ensureClassInitialized(Ct, Obj, Obj);
int32_t Tar_sun_misc_Unsafe_shouldBeInitialized(Ct, Obj, Obj);
void Tar_sun_misc_Unsafe_throwException(Ct, Obj, Obj);
int32_t Tar_sun_misc_Unsafe_getLoadAverage(Ct, Obj, Obj, int32_t);
void Tar_sun_misc_Unsafe_registerNatives(Ct);
}

// Words of the VM's java.lang.Thread used here.
constexpr int kInternalThread = 4;
// The last word of the object: with kThreadWords at 18, the valid indexes run from 0 to 17. A
// field added above it needs a larger count.
constexpr int kThrowOnStop = 17;
constexpr int kThreadWords = 18;

// Adds to the base fixture a current thread whose object points back to ct, so an unpark aimed at
// ct->javaThread reaches the same context that then parks.
class UnsafeThreads : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    // This has to follow the base SetUp, because newThread allocates through ct.
    ct->javaThread = newThread(ct);
  }
  // A java.lang.Thread stand-in bound to record (NULL: not started).
  Obj newThread(Ct record) {
    // One bit for each word that holds a reference: 3, 6, 16 and 17. Words 4 and 5 are left out
    // because they carry a native address, which the collector must not follow as an object.
    uint32_t refs = (1u << 3) | (1u << 6) | (1u << 16) | (1u << kThrowOnStop);
    Obj thread = v.keep(tarvosaAlloc_allocObject(ct, refs, kThreadWords));
    uint64_t address = reinterpret_cast<uintptr_t>(record);
    // The 64-bit address is passed as two 32-bit words, low half first. A NULL record gives zero
    // in both, the state of a thread that has no context.
    tarvosaGC_setLongField(thread, kInternalThread, static_cast<TarvosaWord>(address),
                           static_cast<TarvosaWord>(address >> 32));
    return thread;
  }
  // An Error without a message. The tests compare it by identity, and the monitor test uses it
  // simply as an object to lock.
  Obj newThrowable() {
    return v.keep(
        tarvosaException_newException(ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ERROR), NULL));
  }
};

// The permit lets one park return at once; the cases that never block need no permit.
TEST_F(UnsafeThreads, ParkReturnsAtOnceWithAPermitAnInterruptOrANegativeTime) {
  Tar_sun_misc_Unsafe_unpark(ct, NULL, ct->javaThread);
  EXPECT_EQ(ct->parkPermit, 1);
  // A relative time of 0 means no timeout, so this call returns only because it takes the permit.
  // Without the unpark above the test would hang here.
  Tar_sun_misc_Unsafe_park(ct, NULL, 0, 0);
  EXPECT_EQ(ct->parkPermit, 0);
  // The permit is already used up, so the negative time alone has to make this return.
  Tar_sun_misc_Unsafe_park(ct, NULL, 0, -1);
  Obj interrupt = newThrowable();
  // With an exception pending, neither the untimed park nor the one with the farthest absolute
  // deadline may wait. Both must leave the exception in place for whoever handles the interrupt.
  ct->asyncException = interrupt;
  Tar_sun_misc_Unsafe_park(ct, NULL, 0, 0);
  Tar_sun_misc_Unsafe_park(ct, NULL, 1, INT64_MAX);
  EXPECT_EQ(ct->asyncException, interrupt);
  ct->asyncException = NULL;
  // No park may leave the thread marked as blocked, whichever way it returned.
  EXPECT_EQ(ct->blockingReasons, 0u);
}

TEST_F(UnsafeThreads, UnparkIgnoresThreadsWithoutAContext) {
  Tar_sun_misc_Unsafe_unpark(ct, NULL, NULL);
  Tar_sun_misc_Unsafe_unpark(ct, NULL, newThread(NULL));
  // Neither call may fall back on the calling thread: its own permit stays 0.
  EXPECT_EQ(ct->parkPermit, 0);
}

// A stop request is thrown after the park and stays set.
TEST_F(UnsafeThreads, ParkThrowsAStopRequest) {
  Obj stop = newThrowable();
  tarvosaGC_setRefField(ct, ct->javaThread, kThrowOnStop, stop);
  // The permit is set directly so that the park cannot block. It must be 0 afterwards even though
  // the call left by throwing.
  ct->parkPermit = 1;
  EXPECT_EQ(thrownBy(ct, [&] { Tar_sun_misc_Unsafe_park(ct, NULL, 0, 0); }), stop);
  EXPECT_EQ(ct->parkPermit, 0);
  // Thrown once: the next park (a finally that takes a lock) goes on.
  EXPECT_EQ(tarvosaClass_objectAt(ct->javaThread, kThrowOnStop), nullptr);
  ct->parkPermit = 1;
  EXPECT_EQ(thrownBy(ct, [&] { Tar_sun_misc_Unsafe_park(ct, NULL, 0, 0); }), nullptr);
}

TEST_F(UnsafeThreads, MonitorsEnterAgainAndExitOnce) {
  Obj lock = newThrowable();
  // Three enters by two routes bring the count to 3. The loop then checks ownership before each of
  // three exits, and only the last one releases the lock.
  EXPECT_EQ(Tar_sun_misc_Unsafe_tryMonitorEnter(ct, NULL, lock), 1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_tryMonitorEnter(ct, NULL, lock), 1);
  Tar_sun_misc_Unsafe_monitorEnter(ct, NULL, lock);
  for (int k = 0; k < 3; k++) {
    EXPECT_TRUE(tarvosaMonitor_isOwner(ct, lock));
    Tar_sun_misc_Unsafe_monitorExit(ct, NULL, lock);
  }
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, lock));
  // A fourth exit, by a thread that no longer owns the monitor, must throw instead of taking the
  // count below zero.
  Obj thrown = thrownBy(ct, [&] { Tar_sun_misc_Unsafe_monitorExit(ct, NULL, lock); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION));
  const int npe = TARVOSA_SLOT_NULL_POINTER_EXCEPTION;
  expectThrows([&] { Tar_sun_misc_Unsafe_monitorEnter(ct, NULL, NULL); }, npe,
               "Unsafe.monitorEnter");
  expectThrows([&] { Tar_sun_misc_Unsafe_monitorExit(ct, NULL, NULL); }, npe, "Unsafe.monitorExit");
  expectThrows([&] { Tar_sun_misc_Unsafe_tryMonitorEnter(ct, NULL, NULL); }, npe,
               "Unsafe.tryMonitorEnter");
  expectThrows([&] { Tar_sun_misc_Unsafe_shouldBeInitialized(ct, NULL, NULL); }, npe,
               "Unsafe.shouldBeInitialized");
}

TEST_F(UnsafeThreads, ClassesAreInitialisedOnDemandAndInstancesMadeWithoutConstructor) {
  Obj cls = v.programClass("prog/Fields$Base");
  ASSERT_NE(cls, nullptr);
  // Looking the class up must not initialise it. This has to be asked before the allocation, which
  // is what turns the answer from 1 to 0.
  EXPECT_EQ(Tar_sun_misc_Unsafe_shouldBeInitialized(ct, NULL, cls), 1);
  Obj instance = Tar_sun_misc_Unsafe_allocateInstance(ct, NULL, cls);
  EXPECT_EQ(Tar_sun_misc_Unsafe_shouldBeInitialized(ct, NULL, cls), 0);
  EXPECT_EQ(tarvosaObject_class(instance), cls);
  // The constructor would have set shadow to 1.
  Obj shadow = v.findField(cls, "shadow", "I");
  // The field's value is divided by 4 because getField counts in words: a value of 8 would be word
  // 2.
  EXPECT_EQ(tarvosaGC_getField(instance, tarvosaClass_wordAt(shadow, TARVOSA_FIELD_VALUE) / 4), 0u);
  Obj derived = v.programClass("prog/Fields$Derived");
  // Here initialisation is asked for directly, with no instance made.
  Tar_sun_misc_Unsafe_ensureClassInitialized(ct, NULL, derived);
  EXPECT_EQ(Tar_sun_misc_Unsafe_shouldBeInitialized(ct, NULL, derived), 0);
}

TEST_F(UnsafeThreads, ThrowExceptionThrowsItsArgumentAndNullAsNullPointerException) {
  Obj t = newThrowable();
  EXPECT_EQ(thrownBy(ct, [&] { Tar_sun_misc_Unsafe_throwException(ct, NULL, t); }), t);
  Obj thrown = thrownBy(ct, [&] { Tar_sun_misc_Unsafe_throwException(ct, NULL, NULL); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_NULL_POINTER_EXCEPTION));
  // The NULL array is not an error here: the expected answer is -1, with nothing stored.
  EXPECT_EQ(Tar_sun_misc_Unsafe_getLoadAverage(ct, NULL, NULL, 3), -1);
}

TEST_F(UnsafeThreads, RegisterNativesMakesOnePlainStaticBase) {
  Tar_sun_misc_Unsafe_registerNatives(ct);
  Obj staticBase = v.vm->unsafeStaticBase;
  ASSERT_NE(staticBase, nullptr);
  EXPECT_EQ(tarvosaObject_class(staticBase), tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT));
  // The base is not handed to v.keep, so the VM's own field has to hold it through this
  // collection. Registering again must then keep the same object, since a second one would differ
  // from a base already given to Java code.
  tarvosaGC_collect(ct);
  Tar_sun_misc_Unsafe_registerNatives(ct);
  EXPECT_EQ(v.vm->unsafeStaticBase, staticBase);
  EXPECT_EQ(tarvosaObject_class(staticBase), tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT));
}
