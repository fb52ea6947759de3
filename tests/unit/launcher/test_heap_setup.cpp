// Corrections of the set-up: heap sizes against the address space and the growth rule, the
// thread counts against the thread table, and the memory budget's one report.
#include <string>

#include "launcher_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/setup.h"

namespace {

// Feeds tables of small configurations to the checks that correct or refuse settings before the VM
// starts. Each case begins with a zeroed record and sets only the fields it needs; the correcting
// checks then change that record in place and print what they changed. Status 0 means that
// start-up may go on. Where a result depends on the address space of the machine, the tests
// compare it with tarvosaVM_heapRoom and tarvosaVM_heapBytesNeeded instead of a fixed number.
constexpr int64_t MB = int64_t{1} << 20;

struct HeapCase {
  const char* name;
  int64_t heap, maxHeap, increment;
  // A negative wantHeap means that the resulting sizes depend on the machine and are not compared.
  int64_t wantHeap, wantMax, wantIncrement;
  const char* warning;  // the start of what is printed, "" for nothing
};

TEST(HeapSizes, Corrections) {
  // A heap that cannot grow ends with increment 0, so the fixed heap loses its 4 MB increment
  // without a warning. Growing from 2 MB to 256 MB in steps of 65536 would take 4064 steps; the
  // raised increment of 1044480 needs 255. A maximum below the initial size is raised to it, which
  // again makes the heap fixed.
  const HeapCase cases[] = {
      {"too small", 1000, 1000, 0, 65536, 65536, 0,
       "** WARNING : heap size 1000 is too small, using min chunk size 65536!\n"},
      {"increment kept", 2 * MB, 256 * MB, 4 * MB, 2 * MB, 256 * MB, 4 * MB, ""},
      {"increment raised", 2 * MB, 256 * MB, 64 * 1024, 2 * MB, 256 * MB, 1044480,
       "** WARNING : heap size increment 65536 too small, using 1044480!\n"},
      {"max below heap", 2 * MB, 1 * MB, 4 * MB, 2 * MB, 2 * MB, 0,
       "** WARNING : max heap size 1048576 less than heap size 2097152, using heap size.\n"},
      {"fixed heap", 8 * MB, 8 * MB, 4 * MB, 8 * MB, 8 * MB, 0, ""},
      {"reduced to the address space", 8000 * MB, 8000 * MB, 0, -1, -1, 0,
       "** WARNING : reduced heap size 8388608000 to "},
  };
  for (const HeapCase& c : cases) {
    SCOPED_TRACE(c.name);
    TarvosaBuilderConfig config = {};
    config.heapSize = c.heap;
    config.maxHeapSize = c.maxHeap;
    config.heapSizeIncrement = c.increment;
    int32_t result = 0;
    std::string err = stderrOf([&] { result = tarvosaVM_checkHeapSizes(&config); });
    EXPECT_EQ(result, 0);
    // Only the start is compared, because the reduced size at the end of one warning varies.
    EXPECT_EQ(err.rfind(c.warning, 0), 0u) << err;
    // An empty text is a prefix of any output, so silence needs a check of its own.
    if (c.warning[0] == '\0') {
      EXPECT_EQ(err, "");
    }
    if (c.wantHeap >= 0) {
      EXPECT_EQ(config.heapSize, c.wantHeap);
      EXPECT_EQ(config.maxHeapSize, c.wantMax);
      EXPECT_EQ(config.heapSizeIncrement, c.wantIncrement);
    }
  }
}

// Sizes beyond the low region are lowered to the most it holds, so the maximum the heap reports
// is one it can reach: every start, whatever the size or its overflow, gets the same heap.
TEST(HeapSizes, SizesBeyondTheRegionAreLoweredToWhatItHolds) {
  const int64_t room = tarvosaVM_heapRoom();
  // A guard for the cases below: their 16 MB of immortal memory and 2 MB initial heaps must fit
  // easily.
  ASSERT_GT(room, 64 * MB);
  struct {
    const char* name;
    int64_t heap, maxHeap, immortal;
    const char* warning;
  } cases[] = {
      {"fixed 8000 MB", 8000 * MB, 8000 * MB, 16 * MB,
       "** WARNING : reduced heap size 8388608000 to "},
      {"maximum 5 GB", 2 * MB, 5120 * MB, 0, "** WARNING : reduced max heap size 5368709120 to "},
      {"maximum that overflows", 2 * MB, INT64_MAX, 0,
       "** WARNING : reduced max heap size 9223372036854775807 to "},
      {"initial above the region", 3000 * MB, 3000 * MB, 0,
       "** WARNING : reduced max heap size 3145728000 to "},
  };
  // Stays -1 until the first case without immortal memory has run. The later ones must then arrive
  // at the same maximum, whether they asked for 3000 MB, 5 GB or INT64_MAX.
  int64_t largestWithout = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TarvosaBuilderConfig config = {};
    config.heapSize = c.heap;
    config.maxHeapSize = c.maxHeap;
    config.immortalMemorySize = c.immortal;
    config.heapSizeIncrement = 4 * MB;
    std::string err = stderrOf([&] { EXPECT_EQ(tarvosaVM_checkHeapSizes(&config), 0); });
    EXPECT_EQ(err.rfind(c.warning, 0), 0u) << err;
    // Even INT64_MAX has to be lowered before sizes are added up, so no overflow may be reported.
    EXPECT_EQ(err.find("overflow"), std::string::npos) << err;
    // The second argument selects the maximum size instead of the initial one, so this is the
    // block that the fully grown heap needs.
    int64_t block = tarvosaVM_heapBytesNeeded(&config, 1);
    ASSERT_GT(block, 0);
    EXPECT_LE(block, room);
    // Lowered no further than the collector data's rounding needs.
    EXPECT_GT(block, room - room / 64);
    EXPECT_LE(config.heapSize, config.maxHeapSize);
    // The increment matters only while there is room to grow; it must then be at least one minimum
    // chunk of 65536 bytes.
    if (config.heapSize < config.maxHeapSize) {
      EXPECT_GE(config.heapSizeIncrement, 65536);
    }
    if (c.immortal == 0) {
      if (largestWithout < 0) largestWithout = config.maxHeapSize;
      EXPECT_EQ(config.maxHeapSize, largestWithout);
    }
  }
}

TEST(HeapSizes, AMaximumTooSmallToStartInIsRefused) {
  struct {
    int64_t heap, maxHeap;
    int32_t result;
  } cases[] = {{2 * MB, 1, 2},
               {2 * MB, 3 * MB, 2},
               {1000, 1000, 2},
               {2 * MB, 4 * MB, 0},
               {8 * MB, 1 * MB, 0}};
  for (const auto& c : cases) {
    TarvosaBuilderConfig config = {};
    config.heapSize = c.heap;
    config.maxHeapSize = c.maxHeap;
    std::string err = stderrOf([&] { EXPECT_EQ(tarvosaVM_checkStartHeap(&config), c.result); });
    if (c.result == 0) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "** ERROR tarvosavm: maximum heap too small (current " +
                         std::to_string(c.maxHeap) + " bytes, min. 4194304 bytes)\n");
    }
  }
}

TEST(HeapSizes, ImmortalMemoryThatLeavesNoHeapIsAnError) {
  TarvosaBuilderConfig config = {};
  config.heapSize = config.maxHeapSize = 4 * MB;
  // Immortal memory is not reduced to make room. When it leaves nothing for the heap, the check
  // returns an error instead of lowering the heap size.
  config.immortalMemorySize = 4000 * MB;
  std::string err =
      stderrOf([&] { EXPECT_EQ(tarvosaVM_checkHeapSizes(&config), TARVOSA_ERROR_OUT_OF_MEMORY); });
  // The comparison stops before the amount of collector data, which is computed.
  EXPECT_EQ(err.rfind("** ERROR : heap size 4194304 immortal size 4194304000, scoped size 0 and "
                      "gc data ",
                      0),
            0u)
      << err;
}

TEST(HeapSizes, BytesNeededCountsGCDataAndOverflows) {
  TarvosaBuilderConfig config = {};
  config.heapSize = 1 * MB;
  config.maxHeapSize = 4 * MB;
  // 32,768 blocks in 4,096 groups of 272 bytes, the chunk descriptor and the alignment slack.
  EXPECT_EQ(tarvosaVM_heapBytesNeeded(&config, 0), 4096 * 272 + 28 + 31);
  // A group covers eight blocks of 32 bytes, 256 in all, and 16 bytes more for the collector,
  // which makes 272. A heap of 4 MB has four times as many groups as one of 1 MB, while the 28 and
  // 31 bytes are added once.
  EXPECT_EQ(tarvosaVM_heapBytesNeeded(&config, 1), 4 * 4096 * 272 + 28 + 31);
  config.maxHeapSize = INT64_MAX;
  // Overflow is reported as -1, so a caller must test the sign before using the size.
  EXPECT_EQ(tarvosaVM_heapBytesNeeded(&config, 1), -1);
  // Each half fits by itself and their sum is INT64_MAX - 1; adding the heap is what overflows.
  // The argument 0 keeps the huge maximum out of this calculation.
  config.scopedMemorySize = INT64_MAX / 2;
  config.immortalMemorySize = INT64_MAX / 2;
  EXPECT_EQ(tarvosaVM_heapBytesNeeded(&config, 0), -1);
}

TEST(MemoryBudget, OneReportOfEveryShortfall) {
  TarvosaBuilderConfig config = {};
  // The numbers are the bytes obtained, the bytes missing and an overflow flag. Nothing missing
  // and no overflow means no output.
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(tarvosaVM_checkMemoryBudget(&config, 100, 0, 0), 0); }), "");
  // The needed amount is the sum of both: 100 obtained and 50 missing give 150.
  std::string missing =
      stderrOf([&] { EXPECT_EQ(tarvosaVM_checkMemoryBudget(&config, 100, 50, 0), 2); });
  EXPECT_EQ(missing,
            "** ERROR tarvosavm: insufficient memory for starting up (needed 150 bytes, managed "
            "to allocate only 100) - please reduce configured heap size via Builder option "
            "-heapSize, reduce stack sizes or number of threads or increase free memory on "
            "target!\n");
  // Names of environment variables are added to the advice only where one is set: HEAP and SCOPED
  // appear, but -immortalMemorySize stands alone. The closing sentence about the two memory sizes
  // is absent from the first report, where both are 0.
  config.heapSizeFromEnv = "HEAP";
  config.immortalMemorySize = 1;
  config.scopedMemorySizeFromEnv = "SCOPED";
  std::string overflow =
      stderrOf([&] { EXPECT_EQ(tarvosaVM_checkMemoryBudget(&config, 0, 0, 1), 2); });
  EXPECT_EQ(overflow,
            "** ERROR tarvosavm: integer overflow while determining heap allocation size - please "
            "reduce configured heap size via Builder option -heapSize (or environment variable "
            "HEAP), reduce stack sizes or number of threads or increase free memory on target! "
            "Also check settings of -immortalMemorySize and -scopedMemorySize (SCOPED)!\n\n");
}

struct ThreadCase {
  int32_t maxThreads, numThreads, attachable;
  int32_t wantMax, wantNum, wantAttachable;
  const char* warning;
};

TEST(ThreadCounts, LimitsOfTheThreadTable) {
  // The table holds 511 threads. A maximum below the thread count is raised to it without a
  // warning, as with 8 and 9. Attachable threads get what the others leave: 511 - 500 = 11, so 20
  // is reduced.
  const ThreadCase cases[] = {
      {16, 0, 0, 16, 1, 0, "** WARNING : number of threads is 0. At least one is needed.\n"},
      {511, 600, 0, 511, 511, 0, "** WARNING : number of threads 600 too large, using 511!\n"},
      {600, 4, 0, 511, 4, 0, "** WARNING : max number of threads 600 too large, using 511!\n"},
      {8, 9, 0, 9, 9, 0, ""},
      {8, 4, 2, 8, 4, 2, ""},
      {511, 500, 20, 511, 500, 11,
       "** WARNING : max number of JNI attachable threads 20 too large, using 11!\n"},
  };
  for (const ThreadCase& c : cases) {
    TarvosaBuilderConfig config = {};
    config.maxThreads = c.maxThreads;
    config.numThreads = c.numThreads;
    config.numJniAttachableThreads = c.attachable;
    std::string err = stderrOf([&] { tarvosaVM_checkThreadCounts(&config); });
    SCOPED_TRACE(std::to_string(c.maxThreads) + "/" + std::to_string(c.numThreads));
    EXPECT_EQ(config.maxThreads, c.wantMax);
    EXPECT_EQ(config.numThreads, c.wantNum);
    EXPECT_EQ(config.numJniAttachableThreads, c.wantAttachable);
    // The whole output is compared, so an empty text demands silence and a second warning would
    // fail the case.
    EXPECT_EQ(err, c.warning);
  }
}

}  // namespace
