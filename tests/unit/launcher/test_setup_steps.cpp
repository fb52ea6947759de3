// The set-up steps over the fixture image's configuration: a command line through the parser
// into the configuration and the VM record, and the first failing step ending the phase.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "huge_pages.h"
#include "launcher_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/low_region.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/setup.h"
#include "tarvosa/startup.h"
#include "tarvosa/vm.h"

namespace {

// Runs the launcher's set-up phase on a VM record in the low region and inspects the
// configuration, heap, thread tables and mappings it produces. run() turns a list of words into an
// argv and starts the steps; the parser installed in SetUp carries the words into the
// configuration, and later steps act on it. The tests release the heap and page table blocks
// themselves, while TearDown frees the thread tables, runs the steps in their stop mode and only
// then gives up the locks and the record. A test that runs the phase more than once has to free
// the results of each round before the next.
class SetupSteps : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    vm_ = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
    // The defaults go in first; the assignments after this would be lost if the order were
    // reversed.
    tarvosaVM_initBuilderConfig(&vm_->config);
    vm_->config.argParser = tarvosaVM_parseLauncherOptions;
    vm_->config.timeSliceNs = 0;
    vm_->config.numThreads = 2;
    vm_->config.maxThreads = 8;
    ASSERT_EQ(tarvosaScheduler_initLocks(vm_), 0);
  }
  void TearDown() override {
    freeThreadTables();
    // The stop phase works on vm_, so it has to come before the locks are destroyed and the record
    // is freed.
    EXPECT_EQ(tarvosaVM_runSetupSteps(vm_, 0, nullptr, TARVOSA_STEPS_STOP), 0);
    tarvosaScheduler_destroyLocks(vm_);
    tarvosaLow_free(vm_);
    LauncherTest::TearDown();
  }
  // Tests call this between runs and TearDown calls it again, so the null check depends on threads
  // being null once the tables are gone.
  void freeThreadTables() {
    if (vm_->threads != nullptr) tarvosaThread_freeThreadTables(vm_);
  }
  // argv_ points into the strings of args_, and both are members so that the words outlive the
  // call and can still be read through the VM record. The pointers hold until the next run()
  // replaces the words.
  int32_t run(std::vector<std::string> words) {
    args_ = std::move(words);
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    // The null entry ends the vector as in a C main and is not part of the count passed on.
    argv_.push_back(nullptr);
    return tarvosaVM_runSetupSteps(vm_, static_cast<int32_t>(args_.size()), argv_.data(),
                                   TARVOSA_STEPS_START);
  }

  TarvosaVMData* vm_ = nullptr;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

TEST_F(SetupSteps, TheCommandLineReachesTheConfigurationAndTheVMRecord) {
  ASSERT_EQ(run({"/opt/vm/bin/tarvosavm", "-Xms1m", "-Xmx8m", "-Xss128k", "-cp", "a::b", "-ea",
                 "-Dk=v", "-verbose:class", "app.Main", "x", "-Dy=z"}),
            0);
  const TarvosaBuilderConfig& config = vm_->config;
  EXPECT_EQ(config.heapSize, 1 << 20);
  EXPECT_EQ(config.maxHeapSize, 8 << 20);
  EXPECT_EQ(config.javaStackSize, 128 << 10);
  EXPECT_EQ(config.enableAssertions, 1);
  EXPECT_STREQ(vm_->mainClass, "app/Main");
  ASSERT_EQ(vm_->javaArgCount, 2);
  EXPECT_STREQ(vm_->javaArgs[0], "x");
  // A -D word after the main class belongs to the program, which is why only one property is
  // counted below.
  EXPECT_STREQ(vm_->javaArgs[1], "-Dy=z");
  // Of the twelve words, the ten from the program name to the main class count as the VM's; the
  // two after it are the program's.
  EXPECT_EQ(vm_->vmArgCount, 10);
  ASSERT_EQ(vm_->propertyDefineCount, 1);
  EXPECT_STREQ(vm_->propertyDefines[0], "k=v");
  EXPECT_EQ(vm_->verbose, TARVOSA_VERBOSE_CLASS);
  // The empty entry between the two colons of a::b is dropped.
  EXPECT_STREQ(vm_->classPath, "a:b");
  EXPECT_NE(vm_->bootClassPath, nullptr);
  EXPECT_GT(vm_->startTime, 0);
  // The heap block holds the initial heap and its GC data, reserved up to the maximum heap; the
  // page table covers the reserve.
  ASSERT_NE(vm_->heapStart, nullptr);
  EXPECT_EQ(vm_->heapInitialEnd - vm_->heapStart, tarvosaVM_heapBytesNeeded(&config, 0));
  EXPECT_GE(vm_->heapCapacityEnd - vm_->heapStart, tarvosaVM_heapBytesNeeded(&config, 1));
  EXPECT_TRUE(tarvosaLow_contains(vm_->heapStart));
  EXPECT_LE(vm_->pageTableLow, tarvosaGC_toWord(vm_->heapStart));
  EXPECT_GE(uint64_t{vm_->pageTableHigh}, tarvosaGC_toWord(vm_->heapCapacityEnd));
  EXPECT_EQ(vm_->initialHeapBytes, 1 << 20);
  ASSERT_NE(vm_->threads, nullptr);
  EXPECT_NE(vm_->threads[1], nullptr);
  // numThreads is 2, so entry 1 is in use and entry 2, still below maxThreads, is empty.
  EXPECT_EQ(vm_->threads[2], nullptr);
  tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
  tarvosaResources_freeHeapMemory(vm_->heapStart);
}

// The configuration's verification switch (TARVOSA_VERIFY_CLASSES) is what -Xverify:remote
// defaults to; -Xverify:all adds the boot loader's classes without turning the other on.
TEST_F(SetupSteps, TheEnvironmentsVerificationSwitchIsTheDefaultOfTheOptions) {
  // Written after the defaults and before the parser runs, which is where a setting from the
  // environment would already be in place.
  vm_->config.verifyClasses = 0;
  ASSERT_EQ(run({"tarvosavm", "-Xverify:all", "Main"}), 0);
  EXPECT_EQ(vm_->config.verifyAll, 1);
  EXPECT_EQ(vm_->config.verifyClasses, 0);
  tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
  tarvosaResources_freeHeapMemory(vm_->heapStart);
}

TEST_F(SetupSteps, TheFirstFailingStepEndsThePhase) {
  struct Case {
    std::vector<std::string> words;
    bool lockMemory;
    int32_t result;
  };
  const Case cases[] = {
      {{"tarvosavm", "-Xmx1q", "Main"}, false, TARVOSA_ERROR_INVALID_ARGUMENT},
      {{"tarvosavm", "Main"}, true, TARVOSA_ERROR_LOCK_MEMORY},
  };
  for (const Case& c : cases) {
    vm_->config.lockMemory = c.lockMemory;
    int32_t result = 0;
    stderrOf([&] { result = run(c.words); });
    EXPECT_EQ(result, c.result);
    // Both failures must come before the heap is set up, so there is no heap block to free in this
    // loop.
    EXPECT_EQ(vm_->heapStart, nullptr);
    freeThreadTables();
  }
}

// -XX:+PrefaultHeap gives the initial heap (its blocks and their group records) every page at
// start-up; without it pages come on first use. The reserve for growth stays untouched.
TEST_F(SetupSteps, PrefaultHeapMakesTheInitialHeapResident) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t hugePage = uintptr_t{2} << 20;  // a touch may bring in a whole huge page
  // Resident and all pages of [from, to).
  auto resident = [&](uintptr_t from, uintptr_t to) {
    from = (from + page - 1) & ~(page - 1);
    to &= ~(page - 1);
    // If rounding leaves nothing, the end can lie below the start, and the unsigned difference
    // would wrap to a huge size.
    std::vector<unsigned char> pages(to > from ? (to - from) / page : 0);
    if (!pages.empty()) {
      EXPECT_EQ(mincore(reinterpret_cast<void*>(from), to - from, pages.data()), 0);
    }
    size_t count = 0;
    // Only the lowest bit of each mincore byte tells whether the page is resident.
    for (unsigned char p : pages) count += p & 1;
    return std::make_pair(count, pages.size());
  };
  for (const char* option : {"-XX:-PrefaultHeap", "-XX:+PrefaultHeap"}) {
    SCOPED_TRACE(option);
    ASSERT_EQ(run({"tarvosavm", "-Xms16m", "-Xmx64m", option, "Main"}), 0);
    uintptr_t start = reinterpret_cast<uintptr_t>(vm_->heapStart);
    int64_t capacity = vm_->heapCapacityEnd - vm_->heapStart;
    ASSERT_GT(capacity, vm_->heapInitialEnd - vm_->heapStart) << "reserved up to the maximum";
    // The chunk's layout: blocks, then their group records, then the descriptor.
    uintptr_t groups =
        static_cast<uintptr_t>(capacity - TARVOSA_CHUNK_DESCRIPTOR_BYTES) / TARVOSA_GROUP_COST;
    uintptr_t initialGroups =
        static_cast<uintptr_t>(vm_->heapInitialEnd - vm_->heapStart) / TARVOSA_GROUP_COST;
    const uintptr_t groupBytes = TARVOSA_GROUP_BLOCKS * TARVOSA_BLOCK_BYTES;
    uintptr_t blocksEnd = start + initialGroups * groupBytes;
    // The records follow the blocks of all reserved groups, not just the initial ones. The initial
    // heap is therefore two separate pieces with the reserve's blocks between them, and each piece
    // is checked by itself.
    uintptr_t records = start + groups * groupBytes;
    auto blocks = resident(start, blocksEnd);
    auto groupRecords = resident(records, records + initialGroups * sizeof(TarvosaBlockGroup));
    if (vm_->config.prefaultHeap) {
      EXPECT_EQ(blocks.first, blocks.second);
      EXPECT_EQ(groupRecords.first, groupRecords.second);
    } else {
      // The bound is half rather than zero, so that pages written during set-up do not fail the
      // test.
      EXPECT_LT(blocks.first, blocks.second / 2) << "no page is touched before its first use";
    }
    // The edges are drawn in to 2 MB boundaries, because a huge page across an edge may be
    // resident through a touch on the other side. A blocks' end at 17 MB, for example, moves the
    // start of the check to 18 MB.
    auto reserve =
        resident((blocksEnd + hugePage - 1) & ~(hugePage - 1), records & ~(hugePage - 1));
    EXPECT_GT(reserve.second, 0u);
    EXPECT_EQ(reserve.first, 0u) << "the reserve's pages stay untouched";
    EXPECT_FALSE(hugePagesAdvised(reinterpret_cast<void*>(blocksEnd + hugePage)))
        << "the reserve asks for huge pages only as the heap comes to use it";
    tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
    tarvosaResources_freeHeapMemory(vm_->heapStart);
    freeThreadTables();
  }
}

TEST_F(SetupSteps, WithoutAParserEveryArgumentGoesToMain) {
  vm_->config.argParser = nullptr;
  ASSERT_EQ(run({"tarvosavm", "-cp", "x"}), 0);
  // Only the program name counts as the VM's word here.
  EXPECT_EQ(vm_->vmArgCount, 1);
  ASSERT_EQ(vm_->javaArgCount, 2);
  EXPECT_STREQ(vm_->javaArgs[0], "-cp");
  tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
  tarvosaResources_freeHeapMemory(vm_->heapStart);
}

// Raw memory ranges: mapped at their start, a file shared; a range that cannot be mapped stops
// the start and names itself.
TEST_F(SetupSteps, RawMemoryRangesAreMappedAtTheirStart) {
  const long page = sysconf(_SC_PAGESIZE);
  // Addresses the kernel gives and takes back are free.
  void* probe = mmap(nullptr, 4 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  munmap(probe, 4 * page);
  // Of the four pages at base, the first takes the anonymous range and the third the file; the
  // second and fourth stay free.
  uintptr_t base = reinterpret_cast<uintptr_t>(probe);
  char path[] = "/tmp/raw-range-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The new file is empty, and it must be as long as its range to be accepted.
  ASSERT_EQ(ftruncate(fd, page), 0);
  char anon[64], file[128], shortFile[128];
  snprintf(anon, sizeof anon, "-XX:RawMemoryRange=0x%lx:100", (unsigned long)base);
  snprintf(file, sizeof file, "-XX:RawMemoryRange=0x%lx:%ld:%s", (unsigned long)(base + 2 * page),
           page, path);
  ASSERT_EQ(run({"tarvosavm", anon, file, "Main"}), 0);
  const TarvosaBuilderConfig& config = vm_->config;
  ASSERT_EQ(config.rawMemoryRangeCount, 2);
  EXPECT_EQ(config.rawMemoryRangeStarts[0], static_cast<int64_t>(base));
  EXPECT_EQ(config.rawMemoryRangeSizes[0], 100);
  EXPECT_EQ(config.rawMemoryRangeSizes[1], page);
  // The range asks for 100 bytes, but mapping works in whole pages, so the last byte of the page
  // can be written although the recorded size stays 100.
  reinterpret_cast<volatile char*>(base)[page - 1] = 1;  // the whole page is there
  reinterpret_cast<volatile char*>(base + 2 * page)[7] = 'x';
  char seen = 0;
  // Reading through the descriptor sees the byte only if the store went to the file and not to a
  // private copy.
  EXPECT_EQ(pread(fd, &seen, 1, 7), 1);
  EXPECT_EQ(seen, 'x') << "the file is mapped shared";
  tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
  tarvosaResources_freeHeapMemory(vm_->heapStart);
  freeThreadTables();

  // Refused: the same addresses again, a file shorter than its range, a start off a page.
  snprintf(shortFile, sizeof shortFile, "-XX:RawMemoryRange=0x%lx:%ld:%s",
           (unsigned long)(base + page), page + 1, path);
  char offPage[64];
  snprintf(offPage, sizeof offPage, "-XX:RawMemoryRange=0x%lx:8", (unsigned long)(base + 8));
  const struct {
    const char* option;
    const char* message;
  } refusals[] = {
      {anon, "the addresses are in use"},
      {shortFile, "the file is shorter than the range"},
      {offPage, "the start is not page-aligned"},
      {"-XX:RawMemoryRange=0x1000", "requires <start>:<size>[:<file>]"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.option);
    testing::internal::CaptureStderr();
    EXPECT_NE(run({"tarvosavm", r.option, "Main"}), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(r.message), std::string::npos);
    if (vm_->heapStart != nullptr) {
      tarvosaResources_freeHeapMemory(vm_->pageTableBuffer);
      tarvosaResources_freeHeapMemory(vm_->heapStart);
      // Cleared so that a later round stopping before the heap is set up does not free this block
      // a second time.
      vm_->heapStart = nullptr;
    }
    freeThreadTables();
  }
  // One call covers all four pages, since munmap accepts a range with unmapped pages in it.
  munmap(reinterpret_cast<void*>(base), 4 * page);
  close(fd);
  unlink(path);
}

}  // namespace
