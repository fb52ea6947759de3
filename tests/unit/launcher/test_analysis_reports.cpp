// The analysis reports at exit: heap size, dynamic and constant work of the overhead table's rows
// under reserved memory, the units of the sizes, the recommended Java stack, and the memory
// report's recommendation and table for reserved memory that leaves some rows or none.
#include <stdlib.h>

#include <memory>
#include <string>

#include "launcher/launcher_fixture.h"
#include "tarvosa/analysis_reports.h"
#include "tarvosa/vm.h"

namespace {

struct FreeDeleter {
  void operator()(void* p) const { free(p); }
};

// A VM record with nothing but its heap's figures, and a thread on it.
struct ReportVM {
  ReportVM(int32_t reservePercent, int32_t maxUsedBlocks) {
    vm.reset(static_cast<TarvosaVMData*>(calloc(1, sizeof(TarvosaVMData))));
    ct.reset(static_cast<TarvosaThreadContext*>(calloc(1, sizeof(TarvosaThreadContext))));
    vm->heap.reservePercent = reservePercent;
    vm->heap.maxUsedBlocks = maxUsedBlocks;
    vm->config.memoryAnalysisAccuracy = 5;
    ct->vm = vm.get();
    ct->heap = &vm->heap;
  }
  std::unique_ptr<TarvosaVMData, FreeDeleter> vm;
  std::unique_ptr<TarvosaThreadContext, FreeDeleter> ct;
};

TEST(AnalysisReports, RowsGiveHeapSizeAndWorkUnderReservedMemory) {
  struct Case {
    int32_t reserved, row;
    int64_t heapSize;
    int32_t dynamicWork, constantWork;
  };
  // U = 1000 blocks: heap = (U * 1000 / (limit - 10 * reserved)) * 32.
  const Case cases[] = {
      {0, 0, 3460 * 32, 6, 3},       // limit 289
      {0, 9, 1447 * 32, 20, 7},      // limit 691
      {0, 22, 1020 * 32, 384, 100},  // limit 980
      {0, 23, 0, 0, 0},              // past the last row
      {30, 0, -1, 0, 0},             // 289 - 300: no room
      {30, 1, 21739 * 32, 7, 4},     // 346 - 300 = 46
      {100, 22, -1, 0, 0},           // nothing is left for any row
  };
  for (const Case& c : cases) {
    ReportVM r(c.reserved, 0);
    int64_t heapSize = 0;
    int32_t dynamicWork = -7, constantWork = -7;
    tarvosaVM_heapSizeForRow(1000, r.ct.get(), c.row, &heapSize, &dynamicWork, &constantWork);
    EXPECT_EQ(heapSize, c.heapSize) << c.reserved << "% row " << c.row;
    if (heapSize > 0) {
      EXPECT_EQ(dynamicWork, c.dynamicWork) << c.row;
      EXPECT_EQ(constantWork, c.constantWork) << c.row;
    }
  }
}

TEST(AnalysisReports, SizesScaleToKAndMRoundingUp) {
  const struct {
    int64_t value, scaled;
    const char* unit;
  } cases[] = {
      {30000, 30000, " "},    {40959, 40959, " "}, {40960, 40, "K"},    {50000, 49, "K"},
      {41942016, 40959, "K"}, {41943040, 40, "M"}, {41943041, 41, "M"},
  };
  for (auto c : cases) {
    const char* unit = nullptr;
    EXPECT_EQ(tarvosaVM_scaleSize(c.value, &unit), c.scaled) << c.value;
    EXPECT_STREQ(unit, c.unit) << c.value;
  }
}

TEST(AnalysisReports, TheJavaStackKeepsAReserveAndAlignment) {
  EXPECT_EQ(tarvosaVM_recommendedJavaStack(1000), 1136);
  EXPECT_EQ(tarvosaVM_recommendedJavaStack(0), 128);
  EXPECT_EQ(tarvosaVM_recommendedJavaStack(16), 144);
}

// Reserved memory of 30%: the first row is left out and the recommendation is the smallest heap
// whose dynamic work stays at 20 (the row of limit 691).
TEST(AnalysisReports, TheMemoryReportLeavesOutRowsWithoutRoom) {
  ReportVM r(30, 1000);
  std::string report = stderrOf([&] { tarvosaVM_printMemoryReport(r.ct.get()); });
  EXPECT_EQ(report.rfind("\n### Recommended heap size: 80K (contiguous memory).\n"
                         "### Application used at most 32000 bytes for reachable objects on the "
                         "Java heap\n### (accuracy 5%).\n###\n"
                         "### Reserved memory is set to 30%.  To obtain lower memory bounds\n"
                         "### or worst-case GC overhead, set reserved memory to 0.\n###\n"
                         "### Worst case allocation overhead:\n"
                         "###\theapSize\tdynamic GC\tconst GC work\n"
                         "###\t680K\t\t7\t\t4\n",
                         0),
            0u)
      << report;
  EXPECT_EQ(report.find("\t\t6\t\t"), std::string::npos) << "the row of limit 289 has no room";
  EXPECT_NE(report.find("###\t46K\t\t384\t\t100\n"), std::string::npos) << report;
}

TEST(AnalysisReports, WithAllMemoryReservedThereIsNoRecommendationAndNoRow) {
  ReportVM r(100, 1000);
  std::string report = stderrOf([&] { tarvosaVM_printMemoryReport(r.ct.get()); });
  EXPECT_EQ(report,
            "\n### Application used at most 32000 bytes for reachable objects on the Java heap\n"
            "### (accuracy 5%).\n###\n"
            "### Reserved memory is set to 100%.  To obtain lower memory bounds\n"
            "### or worst-case GC overhead, set reserved memory to 0.\n###\n"
            "### Worst case allocation overhead:\n"
            "###\theapSize\tdynamic GC\tconst GC work\n");
}

}  // namespace
