// Hand-over costs of the VM's single CPU and Java monitors, each beside the same pattern done
// with a plain pthread mutex and condition variable in the same run.
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <vector>

#include "tarvosa/hooks.h"
#include "tarvosa/low_region.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

namespace {

// Rounds of each thread: a two-thread pattern makes 2 * 20000 = 40000 turns, by which its time is
// divided.
constexpr int kRounds = 20000;
constexpr int kUncontended = 1000000;

double nowSeconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// A monitor word set without a heap: word 0 marks it as outside the collected heap.
struct alignas(32) FakeObject {
  TarvosaWord words[8] = {1, 0, 0, 0, 0, 0, 0, 0};
};

// The VM record, its thread tables and the VM threads running C++ bodies.
class BenchVM {
 public:
  // The configuration keeps a pointer to this object's map, so a BenchVM must stay where it was
  // constructed.
  BenchVM() {
    tarvosaResources_init();
    tarvosaVM_fillHooks();  // as start-up fills them before the VM record
    vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
    // All priorities share one native priority and policy, so a thread's Java priority makes no
    // difference to the operating system.
    for (TarvosaPriorityMap& entry : map)
      entry = TarvosaPriorityMap{TARVOSA_NATIVE_PRIORITY_NORMAL, "OTHER", 0};
    TarvosaBuilderConfig& c = vm->config;
    c.priorityMap = map;
    c.syncPriority = map[0];
    // The last index of map, which has 39 entries.
    c.maxJavaPriority = 38;
    c.priorityTreeHalf = 32;
    c.priorityCeilingEnabled = 1;
    c.maxThreads = 16;
    c.nativeStackSize = 256 * 1024;
    c.minNativeStackSize = 16 * 1024;
    vm->realtimeClock = TARVOSA_CLOCK_TICKS;
    tarvosaScheduler_initLocks(vm);
    tarvosaThread_createThreadTables(vm);
  }

  // Prepares a thread that stays blocked until startAndJoin lifts TARVOSA_BLOCKED_UNUSED. The body
  // is stored before the native thread is created, because run looks it up by threadIndex - 1.
  // Bodies and table indexes must therefore grow in step: the first pattern's threads use bodies 0
  // and 1, the next pattern's thread body 2. Don't spawn while bodies run, as push_back may move
  // them.
  TarvosaThreadContext* spawn(int32_t priority, std::function<void(TarvosaThreadContext*)> body) {
    TarvosaThreadContext* r = tarvosaThread_newContext(vm, vm->threadTableUsed + 1, 1024);
    r->heap = &vm->heap;
    r->refMap = static_cast<TarvosaWord*>(tarvosaLow_allocZeroed(64 * sizeof(TarvosaWord), 0));
    r->basePriority = r->dynamicPriority = priority;
    bodies.push_back(std::move(body));
    records.push_back(r);
    tarvosaThread_addToTable(vm, r);
    tarvosaScheduler_registerThread(vm, r, TARVOSA_BLOCKED_UNUSED);
    tarvosaJavaThread_createNativeThread(vm, r, "Tar_bench", &map[TARVOSA_NORM_PRIORITY], run);
    return r;
  }

  // Unblocks the threads only when all of a pattern are spawned, and returns after all have ended,
  // so bodies may capture the caller's locals by reference. The records are cleared so that the
  // next pattern starts and joins just its own threads; bodies stays, since its positions match
  // the thread indexes.
  void startAndJoin() {
    for (TarvosaThreadContext* r : records)
      tarvosaScheduler_unblockFromNoThread(vm, r, TARVOSA_BLOCKED_UNUSED);
    for (TarvosaThreadContext* r : records) tarvosaOS_threadJoin(&r->osThread, -1);
    records.clear();
  }

  TarvosaVMData* vm;
  TarvosaPriorityMap map[39];
  std::vector<std::function<void(TarvosaThreadContext*)>> bodies;
  std::vector<TarvosaThreadContext*> records;
  // Leads the static run, which gets only the thread context, to the bodies; it must be set before
  // the first spawn.
  static BenchVM* current;

 private:
  static void* run(void* argument) {
    TarvosaThreadContext* ct = static_cast<TarvosaThreadContext*>(argument);
    tarvosaScheduler_enterVMLockNoThread(ct->vm);
    tarvosaScheduler_exitVMLockNoThread(ct->vm);
    tarvosaThread_leaveNative(ct);
    current->bodies[ct->threadIndex - 1](ct);
    ct->terminate = 1;
    tarvosaScheduler_enterVMLockOrTerminate(ct);
    return nullptr;
  }
};
BenchVM* BenchVM::current;

// Two threads take turns through a monitor with wait and notify.
double vmPingPong(BenchVM& b) {
  // Static storage lets the lambdas use the monitor word and turn without capturing them.
  static FakeObject m;
  static int turn = 0;
  double start = 0, end = 0;
  for (int me = 0; me < 2; me++) {
    b.spawn(5, [me, &start, &end](TarvosaThreadContext* ct) {
      // Thread 0 has the first turn, so it starts the clock. Both threads store end and the later
      // store stands, which leaves thread creation and joining out of the time.
      if (me == 0) start = nowSeconds();
      tarvosaMonitor_enter(ct, m.words);
      for (int i = 0; i < kRounds; i++) {
        while (turn != me) tarvosaMonitor_wait(ct, m.words, TARVOSA_CLOCK_TICKS, 0, 0, false);
        // The turn changes with the monitor held, so the partner cannot miss the notify between
        // testing turn and waiting. After the last round turn is 0 again.
        turn = 1 - me;
        tarvosaMonitor_notify(ct, m.words, false);
      }
      tarvosaMonitor_exit(ct, m.words);
      end = nowSeconds();
    });
  }
  b.startAndJoin();
  // Each round of each thread is one hand-over: 0.2 s in all would give 0.2 / 40000 s, or 5 us.
  return (end - start) / (2.0 * kRounds);
}

// Runs body on two pthreads (argument: a pointer to 0 and to 1) and answers the seconds until
// both ended.
double runTwoPthreads(void* (*body)(void*)) {
  // Static, though the joins below would also keep the ids alive long enough for the threads.
  static int ids[2] = {0, 1};
  // Creation and joining count here, unlike in the VM patterns; they are spread over all 40000
  // rounds.
  double start = nowSeconds();
  pthread_t threads[2];
  for (int me = 0; me < 2; me++) pthread_create(&threads[me], nullptr, body, &ids[me]);
  for (pthread_t t : threads) pthread_join(t, nullptr);
  return nowSeconds() - start;
}

double pthreadPingPong() {
  static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  static int turn = 0;
  // Without captures the lambda converts to the plain function pointer that pthread_create needs,
  // so the shared state is static.
  auto body = [](void* argument) -> void* {
    int me = *static_cast<int*>(argument);
    pthread_mutex_lock(&lock);
    for (int i = 0; i < kRounds; i++) {
      while (turn != me) pthread_cond_wait(&changed, &lock);
      turn = 1 - me;
      // One signal is enough, as only the other thread can be waiting.
      pthread_cond_signal(&changed);
    }
    pthread_mutex_unlock(&lock);
    return nullptr;
  };
  return runTwoPthreads(body) / (2.0 * kRounds);
}

double vmUncontended(BenchVM& b) {
  static FakeObject m;
  double elapsed = 0;
  b.spawn(5, [&elapsed](TarvosaThreadContext* ct) {
    // The clock runs inside the body, so the figure covers enter and exit pairs and the loop, not
    // the thread's start.
    double start = nowSeconds();
    for (int i = 0; i < kUncontended; i++) {
      tarvosaMonitor_enter(ct, m.words);
      tarvosaMonitor_exit(ct, m.words);
    }
    elapsed = nowSeconds() - start;
  });
  b.startAndJoin();
  return elapsed / kUncontended;
}

double pthreadUncontended() {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  double start = nowSeconds();
  for (int i = 0; i < kUncontended; i++) {
    pthread_mutex_lock(&lock);
    pthread_mutex_unlock(&lock);
  }
  return (nowSeconds() - start) / kUncontended;
}

// Two threads each take the monitor and give up the processor inside it, so that the other
// blocks on it and is handed the monitor at the exit.
double vmContended(BenchVM& b) {
  static FakeObject m;
  double start = 0, end = 0;
  for (int me = 0; me < 2; me++) {
    b.spawn(5, [me, &start, &end](TarvosaThreadContext* ct) {
      if (me == 0) start = nowSeconds();
      for (int i = 0; i < kRounds; i++) {
        tarvosaMonitor_enter(ct, m.words);
        tarvosaScheduler_yield(ct);
        tarvosaMonitor_exit(ct, m.words);
      }
      end = nowSeconds();
    });
  }
  b.startAndJoin();
  return (end - start) / (2.0 * kRounds);
}

double pthreadContended() {
  static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  auto body = [](void*) -> void* {
    for (int i = 0; i < kRounds; i++) {
      pthread_mutex_lock(&lock);
      // The mutex stays held across the yield, so the other thread can get no further than its
      // lock call.
      sched_yield();
      pthread_mutex_unlock(&lock);
    }
    return nullptr;
  };
  return runTwoPthreads(body) / (2.0 * kRounds);
}

}  // namespace

int main() {
  BenchVM vm;
  BenchVM::current = &vm;
  printf("%-40s %12s %12s\n", "pattern", "VM (us)", "pthread (us)");
  // One VM serves all three patterns, using five of its 16 thread slots. The order in which the
  // two measurements of a line run is unspecified, but each joins its threads before returning, so
  // they never overlap. The factor 1e6 turns seconds into microseconds.
  printf("%-40s %12.3f %12.3f\n", "CPU hand-over, monitor ping-pong", vmPingPong(vm) * 1e6,
         pthreadPingPong() * 1e6);
  printf("%-40s %12.3f %12.3f\n", "uncontended enter/exit", vmUncontended(vm) * 1e6,
         pthreadUncontended() * 1e6);
  printf("%-40s %12.3f %12.3f\n", "contended hand-over (yield inside)", vmContended(vm) * 1e6,
         pthreadContended() * 1e6);
  return 0;
}
