// The collector with real VM threads: the memory-reservation thread refills the reserve when a
// thread of high priority has drawn it, the reference handler waiting for references is woken
// by the sweep, and a collection with preemption disabled asks for a reschedule afterwards.
#include "cpu/thread_fixture.h"

namespace {

// Waits (outside the VM) until the thread is blocked for the reason.
void waitBlocked(TarvosaThreadContext* thread, uint32_t reason) {
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(__atomic_load_n(&thread->blockingReasons, __ATOMIC_SEQ_CST) & reason) ||
         __atomic_load_n(&thread->state, __ATOMIC_SEQ_CST) != TARVOSA_STATE_BLOCKED) {
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "thread never blocked";
    usleep(1000);
  }
}

}  // namespace

TEST(CollectorThreads, ReservationThreadRefillsWhatAHighPriorityThreadDrew) {
  VMThreads t;
  TarvosaHeap* heap = &t.vm->heap;
  tarvosaGC_start(t.heap.ct, 0);
  int32_t target = heap->reserveTarget;
  ASSERT_GT(target, 0);
  TarvosaThreadContext* reserver =
      t.run(20, [&](TarvosaThreadContext* ct) { tarvosaGC_runMemoryReservation(ct, 1); });
  waitBlocked(reserver, TARVOSA_BLOCKED_WAIT_FOR_RESERVED_MEMORY);
  EXPECT_EQ(heap->reserveHeld, target);
  EXPECT_EQ(heap->reserveWaiter, reserver);
  EXPECT_EQ(heap->allocStep, tarvosaGC_stepReserved);

  TarvosaThreadContext* drawer = t.run(30, [&](TarvosaThreadContext* ct) {
    ct->usesReservedMemory = 1;
    ASSERT_EQ(tarvosaGC_pay(ct, target + 3), 1);  // the whole reserve and three blocks more
    t.log("drew");
    tarvosaScheduler_poll(ct);
  });
  ASSERT_TRUE(tarvosaOS_threadJoin(&drawer->osThread, kHangGuardMs));
  waitBlocked(reserver,
              TARVOSA_BLOCKED_WAIT_FOR_RESERVED_MEMORY);  // blocked again, having refilled
  EXPECT_EQ(heap->reserveHeld, target);
  EXPECT_EQ(heap->reserveWaiter, reserver);
  EXPECT_EQ(heap->allocStep, tarvosaGC_stepReserved);
  EXPECT_EQ(t.logged(), std::vector<std::string>{"drew"});
  tarvosaScheduler_requestTermination(nullptr, reserver);
}

TEST(CollectorThreads, SweepWakesTheThreadWaitingForReferences) {
  VMThreads t;
  TarvosaHeap* heap = &t.vm->heap;
  tarvosaGC_start(t.heap.ct, 0);
  TarvosaThreadContext* handler = t.run(15, [&](TarvosaThreadContext* ct) {
    heap->finalizerWaiter = ct;
    tarvosaScheduler_blockSelfOrOther(ct, ct, TARVOSA_BLOCKED_WAIT_FOR_FINALIZABLE);
    t.log("handler woken");
  });
  waitBlocked(handler, TARVOSA_BLOCKED_WAIT_FOR_FINALIZABLE);
  t.run(10, [&](TarvosaThreadContext* ct) {
    tarvosaGC_collect(ct);
    t.log("collected");
  });
  t.joinAll();
  EXPECT_EQ(heap->finalizerWaiter, nullptr);
  EXPECT_EQ(t.logged(), (std::vector<std::string>{"handler woken", "collected"}))
      << "the woken handler runs first";
}

// Mode -2: the collection runs with preemption disabled and ends with a reschedule request.
TEST(CollectorThreads, AtomicCollectionAsksForARescheduleAfterwards) {
  VMThreads t;
  TarvosaHeap* heap = &t.vm->heap;
  heap->gcMode = -2;
  heap->allocStep = tarvosaGC_stepNonIncremental;
  tarvosaGC_updateFreeFloor(heap);
  tarvosaGC_start(t.heap.ct, 0);
  ASSERT_EQ(heap->phase, GC_PHASE_STOPPED);
  std::atomic<int32_t> stateAfter{-1}, depthAfter{-1};
  t.run(10, [&](TarvosaThreadContext* ct) {
    int32_t cycles = heap->cycleCount;
    tarvosaGC_collect(ct);
    stateAfter = ct->state;
    depthAfter = ct->noPreemptDepth;
    EXPECT_EQ(heap->cycleCount, cycles + 1);
    EXPECT_EQ(heap->phase, GC_PHASE_STOPPED);
    tarvosaScheduler_poll(ct);
  });
  t.joinAll();
  EXPECT_EQ(stateAfter.load(), TARVOSA_STATE_RESCHEDULE);
  EXPECT_EQ(depthAfter.load(), 0);
}
