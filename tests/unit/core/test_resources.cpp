// Resource registry: registering, removing exactly once, tolerated and fatal double removals,
// entry exhaustion, the state machine and the shutdown report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/registry_fixture.h"
#include "tarvosa/resources.h"

namespace {

// The number of counters, and so the bound on keys: countingRelease indexes with the key
// unchecked, so keys given to it must lie in 0 to 9999.
constexpr int kKeys = 10000;
// Atomic because the concurrent test releases from two threads.
std::atomic<int> releaseCalls[kKeys];

// Counts its calls per key and answers key + 1000, so results can be told apart.
int64_t countingRelease(int64_t key, int64_t) {
  releaseCalls[key].fetch_add(1);
  return key + 1000;
}

// For tests whose keys go beyond the counters, such as block addresses up to 9998 * 16.
int64_t ignoringRelease(int64_t, int64_t) { return 0; }

void resetCounts() {
  for (auto& c : releaseCalls) c.store(0);
}

// The counters are global and outlive a test, so they are cleared before each one; otherwise a key
// used by two tests would be counted twice.
class Registry : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    resetCounts();
  }
};

// Runs the same life cycle for seven kinds: add, look up, remove, look up again. The user datum is
// key * 3 and the release answers key + 1000, so a mix-up of key, datum and result would show.
TEST_F(Registry, RemoveRunsReleaseOnceAndAnswersItsResult) {
  const int32_t kinds[] = {TARVOSA_RESOURCE_MEMORY,       TARVOSA_RESOURCE_EXECUTABLE,
                           TARVOSA_RESOURCE_SIGNAL,       TARVOSA_RESOURCE_SEMAPHORE,
                           TARVOSA_RESOURCE_FILE,         TARVOSA_RESOURCE_SOCKET,
                           TARVOSA_RESOURCE_WAKEUP_HANDLE};
  // A new key for each kind keeps the expected release count at exactly 1.
  int64_t key = 1;
  for (int32_t kind : kinds) {
    SCOPED_TRACE(tarvosaResources_kindName(kind));
    ASSERT_EQ(tarvosaResources_addNoCt(key, kind, countingRelease, key * 3, "TEST", 7), 1);
    TarvosaResource* e = tarvosaResources_find(kind, key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->site, std::string("TEST"));
    EXPECT_EQ(e->line, 7);
    EXPECT_EQ(tarvosaResources_getUserData(key, kind), key * 3);
    EXPECT_EQ(tarvosaResources_removeNoCt(key, kind), key + 1000);
    EXPECT_EQ(releaseCalls[key].load(), 1);
    EXPECT_EQ(tarvosaResources_find(kind, key), nullptr);
    // Asking for the user datum of a missing entry answers 0 and is not an error.
    EXPECT_EQ(tarvosaResources_getUserData(key, kind), 0);
    key++;
  }
}

// Kind and key together identify an entry: key 5 exists once as memory and once as a file, and
// removing the file leaves the memory entry with its datum 1. The counters know only the key, so
// both releases add up to 2.
TEST_F(Registry, KeysAreSeparatePerKind) {
  ASSERT_EQ(tarvosaResources_addNoCt(5, TARVOSA_RESOURCE_MEMORY, countingRelease, 1, "A", 1), 1);
  ASSERT_EQ(tarvosaResources_addNoCt(5, TARVOSA_RESOURCE_FILE, countingRelease, 2, "B", 2), 1);
  EXPECT_EQ(tarvosaResources_removeNoCt(5, TARVOSA_RESOURCE_FILE), 1005);
  EXPECT_EQ(tarvosaResources_getUserData(5, TARVOSA_RESOURCE_MEMORY), 1);
  EXPECT_EQ(tarvosaResources_removeNoCt(5, TARVOSA_RESOURCE_MEMORY), 1005);
  EXPECT_EQ(releaseCalls[5].load(), 2);
}

TEST_F(Registry, ForEachVisitsLiveEntriesNewestFirst) {
  for (int64_t key = 1; key <= 3; key++)
    tarvosaResources_addNoCt(key, TARVOSA_RESOURCE_SOCKET, countingRelease, key * 10, "S", 1);
  tarvosaResources_removeNoCt(2, TARVOSA_RESOURCE_SOCKET);
  // Static, because forEach takes a plain function: a lambda that captures nothing can become one,
  // and it may still use a static local.
  static std::vector<std::pair<int64_t, int64_t>> seen;
  // A static keeps its contents when the test is repeated in the same process.
  seen.clear();
  tarvosaResources_forEach(TARVOSA_RESOURCE_SOCKET,
                           [](int64_t key, int64_t data) { seen.emplace_back(key, data); });
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, int64_t>>{{3, 30}, {1, 10}}));
}

// Two threads remove each key at the same moment. Round r registers key r in the entry that
// key r - 1 left, so a remover that lags behind meets its entry reused for the next key.
TEST_F(Registry, ConcurrentRemovalsReleaseEachKeyOnce) {
  // One round per key, so each release counter must end at exactly 1.
  constexpr int kRounds = kKeys;
  std::vector<int64_t> results[2] = {std::vector<int64_t>(kRounds), std::vector<int64_t>(kRounds)};
  std::atomic<int> arrived{0};
  auto remover = [&](int which) {
    for (int round = 0; round < kRounds; round++) {
      // Only thread 0 registers, and it does so before counting itself as arrived. The key is
      // therefore in place before either thread can get past the wait.
      if (which == 0)
        tarvosaResources_addNoCt(round, TARVOSA_RESOURCE_FILE, countingRelease, 0, "T", 1);
      arrived.fetch_add(1);
      // A barrier that needs no reset: each thread adds one per round, so the total reaches 2 *
      // (round + 1) only when both are there, 2 in round 0 and 4 in round 1. It spins rather than
      // sleeps to bring the two removals close together.
      while (arrived.load() < 2 * (round + 1)) {}
      // The file kind is used because the thread that comes second must get 0 back; for a kind
      // such as memory a second removal ends the process.
      results[which][round] = tarvosaResources_removeNoCt(round, TARVOSA_RESOURCE_FILE);
    }
  };
  std::thread a(remover, 0), b(remover, 1);
  a.join();
  b.join();
  for (int64_t key = 0; key < kRounds; key++) {
    ASSERT_EQ(releaseCalls[key].load(), 1) << "key " << key;
    // One thread got key + 1000 and the other 0, so the sum shows a single winner without caring
    // which. For key 0 the sum is 1000.
    ASSERT_EQ(results[0][key] + results[1][key], key + 1000) << "key " << key;
  }
}

// More memory keys than hints, as block addresses, with every other one removed and its entry
// reused for a new key: each key finds its own live entry or none.
TEST_F(Registry, MemoryKeysFindTheirOwnEntries) {
  // Half the keys, 5000, are registered at first. The loops then remove the 2500 even ones and add
  // the 2500 even ones from 5000 on, so as many entries are freed as are needed again.
  constexpr int64_t kLive = kKeys / 2;
  for (int64_t key = 0; key < kLive; key++)
    ASSERT_EQ(
        tarvosaResources_addNoCt(key * 16, TARVOSA_RESOURCE_MEMORY, ignoringRelease, key, "M", 1),
        1);
  for (int64_t key = 0; key < kLive; key += 2)
    tarvosaResources_removeNoCt(key * 16, TARVOSA_RESOURCE_MEMORY);
  for (int64_t key = kLive; key < kKeys; key += 2)
    tarvosaResources_addNoCt(key * 16, TARVOSA_RESOURCE_MEMORY, ignoringRelease, key, "M", 1);
  for (int64_t key = 0; key < kKeys; key++) {
    // Below 5000 the odd numbers survived, from 5000 on only the even ones were added: 5 and 5000
    // are live, 4 was removed and 5001 was never registered.
    bool live = key < kLive ? key % 2 == 1 : key % 2 == 0;
    TarvosaResource* e = tarvosaResources_find(TARVOSA_RESOURCE_MEMORY, key * 16);
    if (!live) {
      ASSERT_EQ(e, nullptr) << "key " << key;
      continue;
    }
    ASSERT_NE(e, nullptr) << "key " << key;
    // Finding some entry is not enough, as a reused one could still answer for its former key; key
    // and datum must both belong to the number asked for.
    ASSERT_EQ(e->key, key * 16);
    ASSERT_EQ(e->userData, key);
  }
}

// The first removal closes the descriptor and answers the release's 1. The second finds no entry,
// answers 0 and sets an error that names the descriptor and the kind.
TEST_F(Registry, ClosingAFileTwiceIsToleratedWithLastError6) {
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(tarvosaResources_addNoCt(fd, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0,
                                     "OPENJDK_COMPAT", 153),
            1);
  EXPECT_EQ(tarvosaResources_removeNoCt(fd, TARVOSA_RESOURCE_FILE), 1);
  // F_GETFD fails on a closed descriptor, which shows that the release really closed it.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(tarvosaResources_removeNoCt(fd, TARVOSA_RESOURCE_FILE), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 6);
  EXPECT_EQ(std::string(tarvosaOS_getLastErrorString()),
            "Resource " + std::to_string(fd) + " of type 'file' not allocated or already freed");
}

TEST_F(Registry, UnknownKeysOfTolerantKindsSetLastError6) {
  struct Case {
    int32_t kind;
    const char* text;
  } cases[] = {
      {TARVOSA_RESOURCE_FILE, "Resource -42 of type 'file' not allocated or already freed"},
      {TARVOSA_RESOURCE_DIR, "Resource -42 of type 'dir' not allocated or already freed"},
      {TARVOSA_RESOURCE_SOCKET, "Resource -42 of type 'socket' not allocated or already freed"},
  };
  for (const Case& c : cases) {
    // Cleared in each round, so an error 6 left by the previous kind cannot make this one pass.
    tarvosaOS_setNativeLastError(0, nullptr);
    EXPECT_EQ(tarvosaResources_removeNoCt(-42, c.kind), 0);
    EXPECT_EQ(tarvosaOS_getNativeLastError(), 6);
    EXPECT_STREQ(tarvosaOS_getLastErrorString(), c.text);
  }
}

// For memory and semaphores an unknown key ends the process instead of setting an error.
// EXPECT_DEATH makes the call in a child, so the registry of this process stays as it was.
TEST_F(Registry, UnknownKeysOfOtherKindsAreFatal) {
  EXPECT_DEATH(tarvosaResources_removeNoCt(12345, TARVOSA_RESOURCE_MEMORY),
               "INTERNAL ERROR: Resource 12345 of type 'memory' not allocated or already freed!");
  EXPECT_DEATH(tarvosaResources_removeNoCt(7, TARVOSA_RESOURCE_SEMAPHORE),
               "Resource 7 of type 'semaphore' not allocated or already freed");
}

// Without an entry the file is closed at once and the add fails with last error 8.
TEST_F(Registry, NoEntryReleasesAtOnce) {
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  // Makes the registry act as if it had no memory for another entry.
  tarvosaResourceRegistry.refuseNewEntries = 1;
  EXPECT_EQ(tarvosaResources_addNoCt(fd, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0,
                                     "LOAD_CLASS", 1),
            0);
  // The caller gets 0 and no longer owns the file, so it must not close the descriptor again after
  // a failed add.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 8);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(), "could not allocate resource structure");
  EXPECT_EQ(tarvosaResources_find(TARVOSA_RESOURCE_FILE, fd), nullptr);
  // An add that failed is not counted as a creation.
  EXPECT_EQ(tarvosaResourceRegistry.creations[TARVOSA_RESOURCE_FILE], 0);
}

// A freed entry serves the next registration of its kind without a new allocation.
TEST_F(Registry, FreedEntriesAreReused) {
  tarvosaResources_addNoCt(1, TARVOSA_RESOURCE_SOCKET, countingRelease, 0, "S", 1);
  tarvosaResources_removeNoCt(1, TARVOSA_RESOURCE_SOCKET);
  // Set only after the first entry was freed: from here on an add can succeed only by taking that
  // entry.
  tarvosaResourceRegistry.refuseNewEntries = 1;
  EXPECT_EQ(tarvosaResources_addNoCt(2, TARVOSA_RESOURCE_SOCKET, countingRelease, 0, "S", 2), 1);
  EXPECT_EQ(tarvosaResources_getUserData(2, TARVOSA_RESOURCE_SOCKET), 0);
  // A datum of 0 is also the answer for a missing entry, so the entry itself has to be looked up.
  EXPECT_NE(tarvosaResources_find(TARVOSA_RESOURCE_SOCKET, 2), nullptr);
}

// The counter starts one below the largest int32_t. The first add brings it to 2147483647 and the
// next two must leave it there, where a plain increment would overflow.
TEST_F(Registry, CreationCounterSaturates) {
  tarvosaResourceRegistry.creations[TARVOSA_RESOURCE_FILE] = 2147483646;
  for (int64_t key = 1; key <= 3; key++)
    tarvosaResources_addNoCt(key, TARVOSA_RESOURCE_FILE, countingRelease, 0, "F", 1);
  EXPECT_EQ(tarvosaResourceRegistry.creations[TARVOSA_RESOURCE_FILE], 2147483647);
}

// Walks the registry through its states in order. The first add from VM code moves it from
// INITIALIZED to VMRUNNING, shutdown moves it on, and only destroy leads back to UNINITIALIZED,
// from where init is allowed again.
TEST_F(Registry, StatesFollowInitAddInVMAndShutdown) {
  EXPECT_EQ(tarvosaResourceRegistry.state, TARVOSA_RESOURCES_INITIALIZED);
  // A Java-heap entry is a native one, so a bare context in VM state is enough.
  TarvosaThreadContext ct{};
  EXPECT_EQ(
      tarvosaResources_addInVM(&ct, 1, TARVOSA_RESOURCE_JAVA_HEAP, countingRelease, 0, "VM", 1), 1);
  EXPECT_EQ(tarvosaResourceRegistry.state, TARVOSA_RESOURCES_VMRUNNING);
  EXPECT_EQ(tarvosaResources_find(TARVOSA_RESOURCE_JAVA_HEAP, 1)->inVMHeap, 0);
  EXPECT_EQ(ct.state, TARVOSA_STATE_RUNNING);
  tarvosaResources_shutdown(14);
  EXPECT_EQ(tarvosaResourceRegistry.state, TARVOSA_RESOURCES_SHUTDOWN);
  // The argument of shutdown is kept as the set of active kinds.
  EXPECT_EQ(tarvosaResourceRegistry.activeKinds, 14);
  // Start-up and stop code may still register without a context.
  EXPECT_EQ(tarvosaResources_addNoCt(2, TARVOSA_RESOURCE_FILE, countingRelease, 0, "F", 1), 1);
  // After shutdown, adding from VM code is fatal, while the add without a context just above still
  // worked.
  EXPECT_DEATH(tarvosaResources_addInVM(&ct, 3, TARVOSA_RESOURCE_FILE, countingRelease, 0, "F", 1),
               "INTERNAL ERROR: resources management must be in state INITIALIZED or VMRUNNING!");
  // Shutdown alone does not permit a new init; the registry has to be destroyed first.
  EXPECT_DEATH(tarvosaResources_init(), "resources already initialized");
  tarvosaResources_destroy();
  EXPECT_EQ(tarvosaResourceRegistry.state, TARVOSA_RESOURCES_UNINITIALIZED);
  // Counted after shutdown and destroy together: by then both leftovers have been released, and
  // neither one twice.
  EXPECT_EQ(releaseCalls[1].load(), 1);
  EXPECT_EQ(releaseCalls[2].load(), 1);
  // The test found an initialized registry, so it leaves one behind.
  tarvosaResources_init();
}

// The report: leaks of every kind but the Java heap, then one count line per kind used.
TEST_F(Registry, ShutdownReleasesLeftoversAndReportsWhenAsked) {
  ScopedEnv show("TARVOSA_SHOW_RESOURCES", "1");
  void* block = tarvosaResources_malloc(100, "VM", 292);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(tarvosaResources_allocHeapMemory(65536, "VM", 300), nullptr);
  tarvosaResources_addNoCt(1, TARVOSA_RESOURCE_FILE, countingRelease, 0, "F", 1);
  tarvosaResources_removeNoCt(1, TARVOSA_RESOURCE_FILE);
  tarvosaResources_addNoCt(2, TARVOSA_RESOURCE_FILE, countingRelease, 77, "zip_util", 88);
  testing::internal::CaptureStderr();
  tarvosaResources_shutdown(0);
  std::string out = testing::internal::GetCapturedStderr();
  // The kinds come in a fixed order that differs from the order of registration, each with its
  // leaks before its count. The file line shows 2 creations but a length of 1, because key 2 took
  // over the entry that key 1 had freed. For memory the datum is the block's size, 100.
  EXPECT_EQ(out,
            "*** warning: Resource not explictly freed by the application: type 'file' data '77' "
            "allocated at zip_util:88\n"
            "        2 creations of resource (len     1, malloced     1) 'file'\n"
            "*** warning: Resource not explictly freed by the application: type 'memory' data "
            "'100' allocated at VM:292\n"
            "        1 creations of resource (len     1, malloced     1) 'memory'\n"
            "        1 creations of resource (len     1, malloced     1) 'Java heap memory'\n");
  EXPECT_EQ(releaseCalls[2].load(), 1);
  EXPECT_EQ(tarvosaResourceRegistry.activeKinds, 0);
}

// A variable that is set but empty counts as not asking, just like a null value.
TEST_F(Registry, ShutdownIsSilentUnlessAsked) {
  const char* values[] = {nullptr, ""};
  for (const char* value : values) {
    ScopedEnv show("TARVOSA_SHOW_RESOURCES", value);
    tarvosaResources_addNoCt(3, TARVOSA_RESOURCE_FILE, countingRelease, 0, "F", 1);
    testing::internal::CaptureStderr();
    tarvosaResources_shutdown(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Shutdown is final for a registry, so each round needs a new one.
    tarvosaResources_destroy();
    tarvosaResources_init();
  }
  // Silence concerns only the report: key 3 was still released once in each of the two rounds.
  EXPECT_EQ(releaseCalls[3].load(), 2);
}

}  // namespace
