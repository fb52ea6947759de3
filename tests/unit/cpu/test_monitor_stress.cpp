// Fifty VM threads of mixed priorities contend for a few monitors under time slicing: one CPU
// holder at a time, one owner per monitor, no lost wake-up (consumers wait without time-out),
// deadlocks between nested enters detected and backed out.
#include <random>

#include "cpu/thread_fixture.h"

namespace {

constexpr int kMonitors = 4;
constexpr int kProducers = 16;
constexpr int kConsumers = 16;
constexpr int kLockers = 18;
constexpr int kItemsPerProducer = 400;
constexpr int kLockerRounds = 1000;

struct Queue {
  TarvosaObject monitor;
  int items = 0;          // guarded by the monitor
  int producersLeft = 0;  // guarded by the monitor
  std::atomic<TarvosaThreadContext*> holder{nullptr};
  std::atomic<long> consumed{0};
};

class Stress {
 public:
  explicit Stress(VMThreads& t) : t(t) {
    for (Queue& q : queues) {
      q.monitor = t.newObject();
      q.producersLeft = kProducers / kMonitors;
    }
  }

  // Enters q's monitor and checks that nobody else owns it.
  int32_t enter(TarvosaThreadContext* ct, Queue& q) {
    int32_t result = tarvosaMonitor_enter(ct, q.monitor);
    if (result == 0) {
      EXPECT_EQ(q.holder.exchange(ct), nullptr) << "two owners of one monitor";
    }
    return result;
  }
  void exit(TarvosaThreadContext* ct, Queue& q) {
    EXPECT_EQ(q.holder.exchange(nullptr), ct);
    EXPECT_EQ(tarvosaMonitor_exit(ct, q.monitor), 1);
  }
  // Releases the monitor around a wait, as the monitor itself does.
  int32_t wait(TarvosaThreadContext* ct, Queue& q) {
    EXPECT_EQ(q.holder.exchange(nullptr), ct);
    int32_t result = tarvosaMonitor_wait(ct, q.monitor, TARVOSA_CLOCK_TICKS, 0, 0, false);
    EXPECT_EQ(q.holder.exchange(ct), nullptr);
    return result;
  }

  void produce(TarvosaThreadContext* ct, Queue& q) {
    for (int i = 0; i < kItemsPerProducer; i++) {
      ASSERT_EQ(enter(ct, q), 0);
      q.items++;
      EXPECT_EQ(tarvosaMonitor_notify(ct, q.monitor, false), 1);
      t.work(ct, 50);
      exit(ct, q);
      t.work(ct, 100);
    }
    ASSERT_EQ(enter(ct, q), 0);
    if (--q.producersLeft == 0) tarvosaMonitor_notify(ct, q.monitor, true);
    exit(ct, q);
  }

  void consume(TarvosaThreadContext* ct, Queue& q) {
    for (;;) {
      ASSERT_EQ(enter(ct, q), 0);
      while (q.items == 0 && q.producersLeft > 0) EXPECT_EQ(wait(ct, q), TARVOSA_WAIT_NOTIFIED);
      if (q.items == 0) {
        exit(ct, q);
        return;
      }
      q.items--;
      q.consumed++;
      exit(ct, q);
      t.work(ct, 100);
    }
  }

  // Nested enters in random order: a deadlock result backs out and tries again.
  void lock(TarvosaThreadContext* ct, unsigned seed) {
    std::minstd_rand random(seed);
    for (int round = 0; round < kLockerRounds; round++) {
      Queue& first = queues[random() % kMonitors];
      Queue& second = queues[random() % kMonitors];
      ASSERT_EQ(enter(ct, first), 0);
      if (&second != &first) {
        int32_t result = enter(ct, second);
        if (result == 0) {
          t.work(ct, 50);
          exit(ct, second);
        } else {
          EXPECT_EQ(result, TARVOSA_MONITOR_DEADLOCK);
        }
      }
      t.work(ct, 50);
      exit(ct, first);
      t.work(ct, 100);
    }
  }

  VMThreads& t;
  Queue queues[kMonitors];
};

}  // namespace

TEST(MonitorStress, FiftyThreadsOfMixedPriorities) {
  VMThreads t(20 * 1000 * 1000);
  Stress s(t);
  int index = 0;
  std::vector<TarvosaThreadContext*> threads;
  for (int i = 0; i < kConsumers; i++, index++)
    threads.push_back(t.spawn(1 + index % 14, [&s, i](TarvosaThreadContext* ct) {
      s.consume(ct, s.queues[i % kMonitors]);
    }));
  for (int i = 0; i < kProducers; i++, index++)
    threads.push_back(t.spawn(1 + index % 14, [&s, i](TarvosaThreadContext* ct) {
      s.produce(ct, s.queues[i % kMonitors]);
    }));
  for (int i = 0; i < kLockers; i++, index++)
    threads.push_back(
        t.spawn(1 + index % 14, [&s, i](TarvosaThreadContext* ct) { s.lock(ct, 1234u + i); }));
  ASSERT_EQ(threads.size(), 50u);
  for (TarvosaThreadContext* r : threads) t.start(r);
  t.joinAll();
  long consumed = 0;
  for (Queue& q : s.queues) {
    consumed += q.consumed;
    EXPECT_EQ(q.items, 0);
    EXPECT_EQ(tarvosaMonitor_getOwnerOf(t.vm, q.monitor), nullptr);
  }
  EXPECT_EQ(consumed, kProducers * kItemsPerProducer);
  EXPECT_EQ(t.inVM.load(), 0);
}
