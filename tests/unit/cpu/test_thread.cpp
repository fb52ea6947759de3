// Thread records and tables, the ready-queue key, the ceiling count trees and the priority map.
#include <errno.h>
#include <string.h>

#include <thread>

#include "cpu/thread_fixture.h"

class ThreadTables : public ::testing::Test {
 protected:
  VMThreads t;
  TarvosaVMData* vm = t.vm;
};

TEST_F(ThreadTables, NewRecordsWithAndWithoutStackAndCounts) {
  TarvosaThreadContext* pooled = tarvosaThread_newContext(vm, 1, 1024);
  ASSERT_NE(pooled, nullptr);
  EXPECT_EQ(pooled->stackCapacity, 256);
  EXPECT_NE(pooled->stackBase, nullptr);
  EXPECT_NE(pooled->priorityCounts, nullptr);
  EXPECT_EQ(pooled->frameIndex, TARVOSA_NO_FRAME);
  EXPECT_EQ(pooled->callMark, -1);
  EXPECT_EQ(pooled->basePriority, 1);
  EXPECT_EQ(pooled->osPriority, -1);
  EXPECT_EQ(pooled->affinity, vm->defaultAffinity);
  EXPECT_EQ(tarvosaThread_javaStackUsed(pooled), 0);
  // The counts follow the stack inside the same block.
  EXPECT_GE(reinterpret_cast<uint8_t*>(pooled->priorityCounts),
            reinterpret_cast<uint8_t*>(pooled->stackBase) + 1024 + TARVOSA_JAVA_STACK_EXTRA_BYTES);

  vm->config.priorityCeilingEnabled = 0;
  TarvosaThreadContext* bare = tarvosaThread_newContext(vm, 0, -1);
  EXPECT_EQ(bare->stackBase, nullptr);
  EXPECT_EQ(bare->stackCapacity, 0);
  EXPECT_EQ(bare->priorityCounts, nullptr);
  EXPECT_EQ(tarvosaThread_javaStackUsed(bare), 0);
  vm->config.priorityCeilingEnabled = 1;

  vm->config.analyzeStacks = 1;
  TarvosaThreadContext* analysed = tarvosaThread_newContext(vm, 2, 1024);
  EXPECT_EQ(analysed->stackBase[0], TARVOSA_STACK_FILL_WORD);
  analysed->stackBase[9] = 0;
  EXPECT_EQ(tarvosaThread_javaStackUsed(analysed), 40);
  vm->config.analyzeStacks = 0;

  TarvosaThreadContext dummy = {};
  vm->shutdownStarted = &dummy;
  EXPECT_EQ(tarvosaThread_newContext(vm, 3, 1024), nullptr);
  vm->shutdownStarted = nullptr;
  for (TarvosaThreadContext* r : {pooled, bare, analysed}) tarvosaThread_freeContext(r);
}

// The peak can be reset to the live count (the management interface does); a record taken
// afterwards raises it again even below the run's maximum.
TEST_F(ThreadTables, PoolCountsLiveRecordsTheirPeakAndMaximum) {
  TarvosaThreadContext records[3] = {};
  TarvosaThreadContext* fixtureRecords = vm->freeThreads;
  for (TarvosaThreadContext& r : records) tarvosaThread_addToPool(vm, &r);
  int32_t live = vm->threadCount;
  ASSERT_NE(tarvosaThread_popFree(vm), nullptr);
  ASSERT_NE(tarvosaThread_popFree(vm), nullptr);
  EXPECT_EQ(vm->threadCount, live + 2);
  EXPECT_EQ(vm->peakThreadCount, live + 2);
  vm->threadCount -= 2;  // both came back
  vm->peakThreadCount = vm->threadCount;
  ASSERT_NE(tarvosaThread_popFree(vm), nullptr);
  EXPECT_EQ(vm->peakThreadCount, live + 1);
  EXPECT_EQ(vm->maxThreadCount, live + 2);
  vm->threadCount = live;
  EXPECT_EQ(vm->freeThreads, fixtureRecords);
}

TEST_F(ThreadTables, GetCurrentFindsOnlyRegisteredOSThreads) {
  EXPECT_EQ(tarvosaThread_getCurrent(vm), nullptr);
  TarvosaThreadContext* mine = tarvosaThread_newContext(vm, vm->threadTableUsed + 1, 1024);
  tarvosaThread_addToTable(vm, mine);
  EXPECT_EQ(tarvosaThread_getCurrent(vm), nullptr);
  tarvosaOS_threadAttachCurrent(&mine->osThread);
  EXPECT_EQ(tarvosaThread_getCurrent(vm), mine);
  TarvosaThreadContext* seenElsewhere = mine;
  std::thread([&] { seenElsewhere = tarvosaThread_getCurrent(vm); }).join();
  EXPECT_EQ(seenElsewhere, nullptr);
  tarvosaOS_threadDetach(&mine->osThread);
}

TEST_F(ThreadTables, LimitsAndTheTimeSliceRecord) {
  EXPECT_EQ(vm->maxNonStrictPriority, 10);
  EXPECT_EQ(vm->maxIgnorePriority, 0);
  EXPECT_EQ(vm->firstUnusablePriority, -1);
  EXPECT_EQ(vm->cpuCount, 1);
  EXPECT_EQ(vm->cpus->nextCpu, vm->cpus);
  EXPECT_EQ(vm->syncThread, nullptr) << "no time slices, no time-slice thread";
  EXPECT_EQ(tarvosaJavaThread_stopSyncThread(vm), 0);
  EXPECT_STREQ(tarvosaScheduler_blockingReasonName(TARVOSA_BLOCKED_MONITOR_TIMED_WAIT),
               "MONITOR_TIMED_WAIT");
  EXPECT_STREQ(tarvosaScheduler_blockingReasonName(0x80), "");
}

TEST_F(ThreadTables, CpuMasks) {
  TarvosaThreadContext* ct = tarvosaThread_newContext(vm, 1, -1);
  uint8_t cpus[2] = {7, 7};
  EXPECT_EQ(tarvosaScheduler_cpuMaskFor(ct, 0, cpus), 1u);
  EXPECT_EQ(cpus[0], 1);
  EXPECT_EQ(tarvosaScheduler_cpuMaskFor(ct, 1, cpus), vm->defaultAffinity)
      << "n == count: every CPU";
  EXPECT_EQ(cpus[0], 1);
  EXPECT_EQ(tarvosaScheduler_cpuMaskFor(ct, 2, cpus), 0u);
  EXPECT_EQ(cpus[0], 0);
  EXPECT_EQ(tarvosaScheduler_cpuMaskFor(ct, -1, nullptr), 0u);
  tarvosaThread_freeContext(ct);
}

TEST_F(ThreadTables, ReadyKeys) {
  TarvosaThreadContext* ct = tarvosaThread_newContext(vm, 1, -1);
  // Age is the sequence numbers passed since the thread last became ready; its own sequence
  // number, which orders it among its equals, lies 1000 back in every case.
  struct Case {
    int32_t dynamic, micro, strict, state;
    uint64_t waited;
    int32_t key;
  } cases[] = {
      {0, 1, 0, TARVOSA_STATE_READY, 0, 0},          // priority 0 ignores the micro adjustment
      {5, 1, 0, TARVOSA_STATE_READY, 0, 21},         //
      {5, -1, 0, TARVOSA_STATE_READY, 25, 27},       // aged two steps
      {5, 0, 0, TARVOSA_STATE_READY, 1000, 40},      // aged up to the limit of normal priorities
      {5, 0, 1, TARVOSA_STATE_READY, 1000, 20},      // strict threads do not age
      {20, 0, 0, TARVOSA_STATE_READY, 1000, 80},     // real-time priorities do not age
      {5, 0, 0, TARVOSA_STATE_READY, 5, 20},         // kept its place: its time before is no wait
      {5, 0, 0, TARVOSA_STATE_RUNNING, 1000, 20},    // on the CPU: no age at all
      {5, 0, 0, TARVOSA_STATE_RESCHEDULE, 1000, 20}  //
  };
  for (const Case& c : cases) {
    ct->dynamicPriority = c.dynamic;
    ct->microAdjust = c.micro;
    ct->strictPriority = c.strict;
    ct->state = c.state;
    vm->queueSeqCounter = 2000;
    ct->queueSeq = 1000;
    ct->readySince = 2000 - c.waited;
    EXPECT_EQ(tarvosaScheduler_readyKey(ct), c.key) << c.dynamic << " " << c.waited;
    EXPECT_EQ(ct->readyKeyCache, c.key);
  }
  tarvosaThread_freeContext(ct);
}

TEST_F(ThreadTables, CeilingCountTree) {
  TarvosaThreadContext* ct = tarvosaThread_newContext(vm, 1, -1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), -1);
  EXPECT_EQ(tarvosaThread_uncountPriority(ct, vm, 15), 0);
  ASSERT_EQ(tarvosaThread_countPriority(ct, vm, 15), 1);
  ASSERT_EQ(tarvosaThread_countPriority(ct, vm, 20), 1);
  ASSERT_EQ(tarvosaThread_countPriority(ct, vm, 20), 1);
  ASSERT_EQ(tarvosaThread_countPriority(ct, vm, kTestMaxJavaPriority), 1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), kTestMaxJavaPriority);
  EXPECT_EQ(tarvosaThread_uncountPriority(ct, vm, kTestMaxJavaPriority), 1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), 20);
  EXPECT_EQ(tarvosaThread_uncountPriority(ct, vm, 20), 1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), 20) << "counted twice";
  EXPECT_EQ(tarvosaThread_uncountPriority(ct, vm, 20), 1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), 15);
  EXPECT_EQ(tarvosaThread_uncountPriority(ct, vm, 15), 1);
  EXPECT_EQ(tarvosaThread_highestCountedPriority(ct, vm), -1);
  ct->priorityCounts[0] = 0xffff;
  EXPECT_EQ(tarvosaThread_countPriority(ct, vm, 3), 0) << "a full root refuses";
  ct->priorityCounts[0] = 0;
  tarvosaThread_freeContext(ct);
}

TEST_F(ThreadTables, MapPriorityDown) {
  EXPECT_EQ(tarvosaScheduler_mapPriorityDown(vm, 10), 10);
  EXPECT_EQ(tarvosaScheduler_mapPriorityDown(vm, 0), 0);
  t.map[9].nativePriority = 3;
  t.map[10].nativePriority = 3;
  EXPECT_EQ(tarvosaScheduler_mapPriorityDown(vm, 10), 8);
}

// Without the right to real-time priorities: the probe degrades a refused entry to the one
// below it, an entry the probe does not cover is refused where it is applied with one warning
// (verbose), and every thread runs to its end in the time-shared class.
TEST_F(ThreadTables, RefusedOSPrioritiesAreProbedAndNeverFatal) {
  t.map[30].nativePriority = 50;
  t.map[7].nativePriority = 5;
  vm->verbose = 1;
  std::atomic<int> realtimeSeen{0};
  VMBody body = [&](TarvosaThreadContext* c) {
    t.work(c);
    int32_t priority = -1;
    if (!tarvosaOS_threadGetPriority(&c->osThread, &priority) || priority != 0) realtimeSeen++;
  };
  tarvosaOS_refuseRealtimePriorities = 1;
  testing::internal::CaptureStderr();
  std::vector<TarvosaThreadContext*> threads = {t.run(30, body), t.run(7, body), t.run(7, body)};
  t.joinAll();
  std::string warnings = testing::internal::GetCapturedStderr();
  tarvosaOS_refuseRealtimePriorities = 0;
  EXPECT_EQ(vm->firstUnusablePriority, 30);
  EXPECT_EQ(t.map[30].nativePriority, 0) << "degraded to the entry below";
  EXPECT_EQ(t.map[7].nativePriority, 5) << "below the probe";
  std::string cause = strerror(EPERM);
  EXPECT_EQ(vm->unusablePriorityCause, cause);
  EXPECT_EQ(warnings,
            "*** warning: native thread priority 5 not permitted, continuing without it (" + cause +
                ")\n");
  EXPECT_EQ(realtimeSeen.load(), 0);
  for (TarvosaThreadContext* ct : threads) EXPECT_EQ(ct->state, TARVOSA_STATE_TERMINATED);
}

// FIFO priorities: Java priority p at FIFO p, the time-slice thread above, priority 0 time-shared
// and normal priorities no longer aged (each has its own OS priority). A process that may not
// use FIFO is told once and keeps its map.
TEST_F(ThreadTables, FifoPrioritiesOrOneWarningWhenTheOSRefusesThem) {
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "granted");
    tarvosaOS_refuseRealtimePriorities = refused;
    testing::internal::CaptureStderr();
    int32_t mapped = tarvosaThread_mapFifoPriorities(vm);
    std::string warning = testing::internal::GetCapturedStderr();
    tarvosaOS_refuseRealtimePriorities = 0;
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "the probe leaves the caller time-shared";
    if (refused) {
      EXPECT_EQ(mapped, 0);
      EXPECT_EQ(warning,
                "** WARNING tarvosavm: the OS refuses SCHED_FIFO priorities to this process (" +
                    std::string(strerror(EPERM)) + "), Java threads stay time-shared\n");
      for (const TarvosaPriorityMap& entry : t.map)
        EXPECT_EQ(entry.nativePriority, TARVOSA_NATIVE_PRIORITY_NORMAL);
      continue;
    }
    if (!mapped) GTEST_SKIP() << "this process may not use SCHED_FIFO: " << warning;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(t.map[0].nativePriority, TARVOSA_NATIVE_PRIORITY_NORMAL);
    for (int32_t p : {1, 5, 10, 11, 38}) EXPECT_EQ(t.map[p].nativePriority, p);
    EXPECT_STREQ(t.map[10].schedulingPolicyName, "FIFO");
    EXPECT_EQ(vm->config.syncPriority.nativePriority, 39);
    EXPECT_EQ(tarvosaScheduler_mapPriorityDown(vm, 10), 1);
  }
}

TEST(ThreadTablesDeath, OnlyOneCpu) {
  TarvosaVMData* vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
  TarvosaCpu cpus[2];
  TarvosaCpu* list[2];
  EXPECT_DEATH(tarvosaScheduler_initCpus(vm, cpus, list, 2, 3),
               "INTERNAL ERROR: This is a single CPU VM, cannot initialize 2 CPUs");
  tarvosaLow_free(vm);
}
