// VM threads for tests: a test heap's VM record with thread tables, the scheduler's locks and
// optionally the time-slice thread and pooled records; C++ bodies run on VM thread records as
// their Java code would.
#pragma once

#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "heap/heap_fixture.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/startup.h"

// Generous limit for a VM thread to finish: a hang guard only, never a timing check.
constexpr int32_t kHangGuardMs = 60000;
constexpr int32_t kTestMaxThreads = 64;
constexpr int32_t kTestMaxJavaPriority = 38;
constexpr int32_t kTestTreeHalf = 32;
constexpr int32_t kRefMapSlots = 64;

typedef std::function<void(TarvosaThreadContext*)> VMBody;

class VMThreads {
 public:
  // pooled: records on the free list, with reference maps but no native threads yet.
  explicit VMThreads(int32_t timeSliceNs = 0, int32_t pooled = 0) {
    ensureResourceRegistry();
    vm = heap.vm;
    bodies.reserve(kTestMaxThreads);
    records.reserve(kTestMaxThreads);
    TarvosaBuilderConfig& config = vm->config;
    for (TarvosaPriorityMap& entry : map)
      entry = TarvosaPriorityMap{TARVOSA_NATIVE_PRIORITY_NORMAL, "OTHER", 0};
    config.priorityMap = map;
    config.syncPriority = map[0];
    config.maxJavaPriority = kTestMaxJavaPriority;
    config.priorityTreeHalf = kTestTreeHalf;
    config.priorityCeilingEnabled = 1;
    config.maxThreads = kTestMaxThreads;
    config.javaStackSize = 1024;
    config.nativeStackSize = 256 * 1024;
    config.minNativeStackSize = 16 * 1024;
    config.timeSliceNs = timeSliceNs;
    config.numThreads = pooled;
    vm->realtimeClock = TARVOSA_CLOCK_TICKS;
    vm->clockNanos = TARVOSA_CLOCK_TICKS;
    interruptMarker = tarvosaAlloc_newMonitorObject(heap.ct);
    vm->slots[TARVOSA_SLOT_PREALLOCATED_INTERRUPTED] = tarvosaGC_toWord(interruptMarker);
    EXPECT_EQ(tarvosaScheduler_initLocks(vm), 0);
    EXPECT_EQ(tarvosaThread_createThreadTables(vm), 0);
    vm->poolMonitor = tarvosaAlloc_newMonitorObject(heap.ct);
    for (TarvosaThreadContext* r = vm->freeThreads; r != NULL; r = r->nextFree) {
      r->heap = &vm->heap;
      r->refMap =
          static_cast<TarvosaWord*>(tarvosaLow_allocZeroed(kRefMapSlots * sizeof(TarvosaWord), 0));
      pooledMaps.push_back(r->refMap);
    }
    EXPECT_EQ(tarvosaJavaThread_startSyncThread(vm), 0);
    current() = this;
  }

  ~VMThreads() {
    joinAll();
    terminateOthers();
    vm->exitRequested = 1;
    EXPECT_EQ(tarvosaJavaThread_stopSyncThread(vm), 0);
    for (TarvosaThreadContext* r : records) tarvosaLow_free(r->refMap);
    for (TarvosaWord* m : pooledMaps) tarvosaLow_free(m);
    tarvosaThread_freeThreadTables(vm);
    tarvosaScheduler_destroyLocks(vm);
    current() = nullptr;
  }

  // A VM thread of Java priority p, registered and created but not started.
  TarvosaThreadContext* spawn(int32_t p, VMBody body) {
    TarvosaThreadContext* r = tarvosaThread_newContext(vm, vm->threadTableUsed + 1, 1024);
    r->heap = &vm->heap;
    r->refMap =
        static_cast<TarvosaWord*>(tarvosaLow_allocZeroed(kRefMapSlots * sizeof(TarvosaWord), 0));
    r->basePriority = r->dynamicPriority = p;
    r->isUnused = 1;
    bodies.push_back(std::move(body));
    records.push_back(r);
    tarvosaThread_addToTable(vm, r);
    tarvosaScheduler_registerThread(vm, r, TARVOSA_BLOCKED_UNUSED);
    std::string name = "Tar_" + std::to_string(r->threadIndex);
    EXPECT_EQ(tarvosaJavaThread_createNativeThread(vm, r, name.c_str(), &map[TARVOSA_NORM_PRIORITY],
                                                   body_),
              0);
    // Wait until its native thread has reached the scheduler (RELEASED -> BLOCKED), so that the
    // tests decide the order in which threads become ready, not the OS.
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (__atomic_load_n(&r->state, __ATOMIC_SEQ_CST) == TARVOSA_STATE_RELEASED) {
      EXPECT_LT(std::chrono::steady_clock::now(), guard) << "thread never reached the scheduler";
      if (std::chrono::steady_clock::now() >= guard) break;
      usleep(100);
    }
    return r;
  }

  // Starts a spawned thread from outside the VM (no caller), as start-up does.
  void start(TarvosaThreadContext* r) {
    r->isUnused = 0;
    tarvosaScheduler_unblockFromNoThread(vm, r, TARVOSA_BLOCKED_UNUSED);
  }
  // Starts a spawned thread from a running VM thread, as Thread.start does.
  static void startFrom(TarvosaThreadContext* caller, TarvosaThreadContext* r, bool mayYield) {
    r->isUnused = 0;
    tarvosaScheduler_unblock(caller, r, TARVOSA_BLOCKED_UNUSED, mayYield);
  }

  TarvosaThreadContext* run(int32_t p, VMBody body) {
    TarvosaThreadContext* r = spawn(p, std::move(body));
    start(r);
    return r;
  }

  void joinAll() {
    for (TarvosaThreadContext* r : records) {
      if (r->osThread.handle == 0) continue;
      if (!tarvosaOS_threadJoin(&r->osThread, kHangGuardMs)) {
        fprintf(stderr, "VM thread %d did not end (state %d, reasons 0x%x)\n", r->threadIndex,
                r->state, r->blockingReasons);
        abort();
      }
    }
  }

  // Ends the native threads of the table's records that the test did not spawn (pooled ones).
  void terminateOthers() {
    for (int32_t i = 0; i < vm->threadTableUsed; i++) {
      TarvosaThreadContext* r = vm->threads[i];
      if (r == NULL || r->osThread.handle == 0) continue;
      if (std::find(records.begin(), records.end(), r) != records.end()) continue;
      EXPECT_EQ(tarvosaJavaThread_terminate(vm, r), 0) << "thread " << r->threadIndex;
    }
  }

  // Sleeps the calling VM thread in short timed waits on a private object until done() holds.
  template <typename Done>
  static void waitUntil(TarvosaThreadContext* ct, TarvosaObject pause, Done done) {
    ASSERT_EQ(tarvosaMonitor_enter(ct, pause), 0);
    while (!done()) tarvosaMonitor_wait(ct, pause, TARVOSA_CLOCK_TICKS, 5, 0, false);
    tarvosaMonitor_exit(ct, pause);
  }
  // The same for a thread outside the VM, with the hang guard.
  template <typename Done>
  static void waitOutside(Done done) {
    auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << "condition never held";
      usleep(200);
    }
  }

  // A small heap object to use as a monitor.
  TarvosaObject newObject() { return tarvosaAlloc_newMonitorObject(heap.ct); }

  // Asserts that the caller alone runs VM code now; pair with leaveVM before any yield point.
  void enterVM(TarvosaThreadContext* ct) {
    EXPECT_EQ(inVM.fetch_add(1), 0) << "two threads in VM code";
    EXPECT_EQ(vm->cpus->runningThread, ct);
    EXPECT_TRUE(tarvosaScheduler_isOnCpu(ct));
  }
  void leaveVM() { inVM.fetch_sub(1); }
  // A stretch of VM work ending at a yield point.
  void work(TarvosaThreadContext* ct, int spins = 200) {
    enterVM(ct);
    for (int i = 0; i < spins; i++) asm volatile("" ::: "memory");
    leaveVM();
    tarvosaScheduler_poll(ct);
  }

  void log(const std::string& event) {
    std::lock_guard<std::mutex> guard(logLock);
    events.push_back(event);
  }
  std::vector<std::string> logged() {
    std::lock_guard<std::mutex> guard(logLock);
    return events;
  }

  TestHeap heap;
  TarvosaVMData* vm = nullptr;
  TarvosaPriorityMap map[kTestMaxJavaPriority + 1];
  TarvosaObject interruptMarker = nullptr;
  std::vector<TarvosaThreadContext*> records;
  std::vector<TarvosaWord*> pooledMaps;
  std::atomic<int> inVM{0};

 private:
  static VMThreads*& current() {
    static VMThreads* fixture = nullptr;
    return fixture;
  }

  // The body of every test thread: wait for the start like a pooled thread, run, then end.
  static void* body_(void* argument) {
    TarvosaThreadContext* ct = static_cast<TarvosaThreadContext*>(argument);
    VMThreads* self = current();
    tarvosaScheduler_enterVMLockNoThread(ct->vm);
    tarvosaScheduler_exitVMLockNoThread(ct->vm);
    tarvosaThread_initNativeStack(ct);
    tarvosaThread_leaveNative(ct);
    size_t index =
        std::find(self->records.begin(), self->records.end(), ct) - self->records.begin();
    self->bodies[index](ct);
    ct->terminate = 1;
    tarvosaScheduler_enterVMLockOrTerminate(ct);
    return nullptr;
  }

  std::vector<VMBody> bodies;
  std::mutex logLock;
  std::vector<std::string> events;
};
