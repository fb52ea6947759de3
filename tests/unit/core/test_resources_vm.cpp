// Registering from VM code: entries in the VM heap, the thread-state changes around the work,
// the tracked heap's VM and native variants, executable memory and the dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/registry_fixture.h"
#include "heap/heap_fixture.h"
#include "tarvosa/low_region.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"

namespace {

// Filled in by recordingRelease; only the arguments of the latest call are kept.
int releases;
int64_t lastKey, lastData;

// Answers a fixed 42, so a removal that passes the release's result on can be recognized.
int64_t recordingRelease(int64_t key, int64_t userData) {
  releases++;
  lastKey = key;
  lastData = userData;
  return 42;
}

// A test heap with a fresh registry; the registry goes before the heap it points into.
class RegistryInVM : public HeapTest {
 protected:
  // The heap has to exist before entries can be made in it. The release counter is global and
  // starts each test at 0.
  void SetUp() override {
    HeapTest::SetUp();
    tarvosaResources_init();
    releases = 0;
  }
  void TearDown() override {
    // Cleared here so that a refusal switched on by a test cannot carry over into the next one.
    tarvosaResourceRegistry.refuseNewEntries = 0;
    tarvosaResources_destroy();
  }
};

// Wider than 32 bits, so a user datum cut to its low word would show.
constexpr int64_t kWideData = 0x123456789ALL;

// Also uses a negative key, which must come back to the release with its sign.
TEST_F(RegistryInVM, EntriesLiveInTheHeapAndAreReused) {
  ASSERT_EQ(tarvosaResources_addInVM(ct, -7, TARVOSA_RESOURCE_SOCKET, recordingRelease, kWideData,
                                     "RSRC_SCKT", 61),
            1);
  EXPECT_EQ(tarvosaResourceRegistry.state, TARVOSA_RESOURCES_VMRUNNING);
  TarvosaResource* e = tarvosaResources_find(TARVOSA_RESOURCE_SOCKET, -7);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->inVMHeap, 1);
  // The entry is a heap object that the registry points to, so it must be a root, or a collection
  // could reclaim it while it is registered.
  EXPECT_TRUE(t.isRooted(reinterpret_cast<TarvosaObject>(e)));
  EXPECT_EQ(tarvosaResources_getUserData(-7, TARVOSA_RESOURCE_SOCKET), kWideData);

  EXPECT_EQ(tarvosaResources_removeInVM(ct, -7, TARVOSA_RESOURCE_SOCKET), 42);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(lastKey, -7);
  EXPECT_EQ(lastData, kWideData);
  // Whatever state the thread had during the release, it must be running in the VM again
  // afterwards.
  EXPECT_EQ(ct->state, TARVOSA_STATE_RUNNING);

  // Taken after the removal, so the next add must manage with the freed entry: the same address
  // again and an unchanged free list.
  int64_t freeBlocks = t.freeListBlocks();
  ASSERT_EQ(tarvosaResources_addInVM(ct, 8, TARVOSA_RESOURCE_SOCKET, recordingRelease, 1, "S", 1),
            1);
  EXPECT_EQ(tarvosaResources_find(TARVOSA_RESOURCE_SOCKET, 8), e);
  EXPECT_EQ(t.freeListBlocks(), freeBlocks);
}

// With the heap full no entry can be made: the file is closed at once.
TEST_F(RegistryInVM, FullHeapReleasesAtOnce) {
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  t.exhaust();
  EXPECT_EQ(tarvosaResources_addInVM(ct, fd, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0,
                                     "LOAD_CLASS", 3),
            0);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 8);
  EXPECT_EQ(ct->state, TARVOSA_STATE_RUNNING);
}

// The dump lists the file but leaves out the Java heap entry, and it changes nothing: shutdown
// still finds and releases both.
TEST_F(RegistryInVM, DumpAndShutdownReadHeapEntries) {
  ScopedEnv show("TARVOSA_SHOW_RESOURCES", "yes");
  tarvosaResources_addInVM(ct, 1, TARVOSA_RESOURCE_FILE, recordingRelease, 77, "LOAD_CLASS", 12);
  tarvosaResources_addInVM(ct, 2, TARVOSA_RESOURCE_JAVA_HEAP, recordingRelease, 4096, "VM", 1);
  testing::internal::CaptureStderr();
  tarvosaResources_dump(ct);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Resource: type 'file'  data '77' allocated at LOAD_CLASS:12\n");
  // The dump must leave preemption as it found it, or the thread could not be switched away from
  // afterwards.
  EXPECT_EQ(ct->noPreemptDepth, 0);
  testing::internal::CaptureStderr();
  tarvosaResources_shutdown(0);
  // The malloced column tells the two sorts of entry apart: 0 for the file, whose entry lies in
  // the VM heap, and 1 for the Java heap entry, which is native even when added from VM code.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** warning: Resource not explictly freed by the application: type 'file' data '77' "
            "allocated at LOAD_CLASS:12\n"
            "        1 creations of resource (len     1, malloced     0) 'file'\n"
            "        1 creations of resource (len     1, malloced     1) 'Java heap memory'\n");
  EXPECT_EQ(releases, 2);
}

TEST_F(RegistryInVM, MallocAndFreeInVMKeepTheThreadInVMState) {
  void* block = tarvosaResources_mallocInVM(ct, 40, "JNI", 4073);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ct->state, TARVOSA_STATE_RUNNING);
  // The size requested is kept as the user datum of the block.
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(block), TARVOSA_RESOURCE_MEMORY),
            40);
  tarvosaResources_freeInVM(ct, block);
  EXPECT_EQ(ct->state, TARVOSA_STATE_RUNNING);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 0);
}

TEST_F(RegistryInVM, NativeVariantsKeepTheThreadInNativeState) {
  // The native variants expect a caller already in native state and must leave it there, on
  // success as well as on failure.
  tarvosaThread_enterNative(ct);
  void* block = tarvosaResources_mallocInNative(ct, 24, "JNI_UTIL", 1);
  auto* zeroed = static_cast<char*>(tarvosaResources_callocInNative(ct, 4, 6, "JNI_UTIL", 2));
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(std::string(zeroed, 24), std::string(24, '\0'));
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(zeroed), TARVOSA_RESOURCE_MEMORY),
            24);
  // The product is 2^32 bytes, whose low 32 bits are 0. It must be refused and not pass as a tiny
  // block.
  EXPECT_EQ(tarvosaResources_callocInNative(ct, 0x10000, 0x10000, "JNI_UTIL", 3), nullptr);
  tarvosaResources_freeInNative(ct, block);
  tarvosaResources_freeInNative(ct, zeroed);
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 0);
  // Back to VM state, which matches the enterNative at the start of the test.
  tarvosaThread_leaveNative(ct);
}

TEST_F(RegistryInVM, ExecutableMemoryIsPaidFromTheCodeBudget) {
  setTestCodeBudget();
  int64_t left = 0;
  uintptr_t low = tarvosaLow_base(), high = low + tarvosaLow_size();
  // The mappings and the free bytes of the low region are noted before the failing call, so that a
  // block left mapped or not given back would show.
  std::string mappings = mappingsIn(low, high);
  uint64_t free = tarvosaLow_freeBytes();
  // A block that cannot be registered goes back to the budget and the region at once.
  tarvosaResourceRegistry.refuseNewEntries = 1;
  // The block is obtained first and registered second, so this failure has to undo both the
  // payment and the mapping.
  EXPECT_EQ(tarvosaResources_allocExecutableMemory(ct, 1, "JIT", 1), nullptr);
  tarvosaResources_getCodeMemoryBudget(&left);
  EXPECT_EQ(left, kTestCodeBudget);
  EXPECT_EQ(tarvosaLow_freeBytes(), free);
  EXPECT_EQ(mappingsIn(low, high), mappings);
  tarvosaResourceRegistry.refuseNewEntries = 0;
  // A size above 4 GB is refused, not paid as the 1 byte of its low word.
  EXPECT_EQ(tarvosaResources_allocExecutableMemory(ct, (size_t{1} << 32) + 1, "JIT", 4), nullptr);
  tarvosaResources_getCodeMemoryBudget(&left);
  EXPECT_EQ(left, kTestCodeBudget);

  // One block takes the whole budget, so the request for 1 byte further down must fail. Freeing
  // the block brings the full amount back.
  void* code = tarvosaResources_allocExecutableMemory(ct, kTestCodeBudget, "JIT", 2);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(code), TARVOSA_RESOURCE_EXECUTABLE),
            kTestCodeBudget);
  EXPECT_EQ(tarvosaResources_allocExecutableMemory(ct, 1, "JIT", 3), nullptr);
  EXPECT_EQ(tarvosaResources_freeExecutableMemory(ct, code), 1);
  tarvosaResources_getCodeMemoryBudget(&left);
  EXPECT_EQ(left, kTestCodeBudget);
}

}  // namespace
