// Memory and stack analysis reports at VM exit, on stderr: the recommendation of a heap size from
// the most blocks reachable objects used (kept by the collector) and the worst-case overhead
// table, and the deepest Java and native stack use of the VM's threads.
#include "tarvosa/analysis_reports.h"

#include "tarvosa/heap.h"
#include "tarvosa/print.h"
#include "tarvosa/vm.h"

// The collector's worst case by heap fill: the fill limit in per mille and the dynamic work per
// allocated block that it costs.
struct OverheadRow {
  int32_t fillLimit;
  int32_t dynamicWork;
};
static const OverheadRow OVERHEAD_ROWS[TARVOSA_OVERHEAD_ROWS] = {
    {289, 6},  {346, 7},  {396, 8},  {439, 9},   {477, 10},  {540, 12},  {589, 14},  {630, 16},
    {663, 18}, {691, 20}, {735, 24}, {768, 28},  {793, 32},  {814, 36},  {831, 40},  {857, 48},
    {876, 56}, {890, 64}, {925, 96}, {943, 128}, {962, 192}, {971, 256}, {980, 384},
};

constexpr int64_t PER_MILLE = 1000;
constexpr int64_t CONSTANT_WORK_SCALE = 2000000;
// A recommended heap keeps the dynamic work per block at or below this.
constexpr int32_t RECOMMENDED_MAX_WORK = 20;
// Values from here on are shown in the next larger unit.
constexpr int64_t UNIT_LIMIT = 40960;
constexpr int64_t UNIT_STEP = 1024;
// The Java stack's reserve for system calls, and the granularity of a stack size.
constexpr int32_t JAVA_STACK_RESERVE = 128;
constexpr int32_t STACK_ALIGNMENT = 16;

void tarvosaVM_heapSizeForRow(int64_t usedBlocks, TarvosaThreadContext* ct, int32_t row,
                              int64_t* heapSize, int32_t* dynamicWork, int32_t* constantWork) {
  *dynamicWork = *constantWork = 0;
  if (row < 0 || row >= TARVOSA_OVERHEAD_ROWS) {
    *heapSize = 0;
    return;
  }
  const OverheadRow& r = OVERHEAD_ROWS[row];
  int64_t room = r.fillLimit - int64_t{ct->heap->reservePercent} * 10;
  if (room <= 0) {
    *heapSize = -1;
    return;
  }
  *heapSize = usedBlocks * PER_MILLE / room * TARVOSA_BLOCK_BYTES;
  *dynamicWork = r.dynamicWork;
  *constantWork =
      static_cast<int32_t>((CONSTANT_WORK_SCALE / (PER_MILLE - r.fillLimit) + 999) / PER_MILLE);
}

static int64_t divideRoundingUp(int64_t value) { return (value + UNIT_STEP - 1) / UNIT_STEP; }

int64_t tarvosaVM_scaleSize(int64_t value, const char** unit) {
  *unit = " ";
  if (value < UNIT_LIMIT) return value;
  value = divideRoundingUp(value);
  *unit = "K";
  if (value < UNIT_LIMIT) return value;
  *unit = "M";
  return divideRoundingUp(value);
}

int32_t tarvosaVM_recommendedJavaStack(int32_t measured) {
  return (measured + JAVA_STACK_RESERVE + STACK_ALIGNMENT - 1) & ~(STACK_ALIGNMENT - 1);
}

// The smallest usable heap whose dynamic work stays at the recommended bound; 0 for none.
static int64_t recommendedHeap(TarvosaThreadContext* ct, int64_t used) {
  int64_t best = 0;
  for (int32_t row = 0; row < TARVOSA_OVERHEAD_ROWS; row++) {
    int64_t size;
    int32_t dynamicWork, constantWork;
    tarvosaVM_heapSizeForRow(used, ct, row, &size, &dynamicWork, &constantWork);
    if (size > 0 && dynamicWork <= RECOMMENDED_MAX_WORK && (best == 0 || size < best)) best = size;
  }
  return best;
}

static void printOverheadTable(TarvosaThreadContext* ct, int64_t used) {
  tarvosaPrint_stderr(NULL, "### Worst case allocation overhead:\n");
  tarvosaPrint_stderr(NULL, "###\theapSize\tdynamic GC\tconst GC work\n");
  for (int32_t row = 0; row < TARVOSA_OVERHEAD_ROWS; row++) {
    int64_t size;
    int32_t dynamicWork, constantWork;
    tarvosaVM_heapSizeForRow(used, ct, row, &size, &dynamicWork, &constantWork);
    if (size < 0) continue;
    const char* unit;
    int64_t scaled = tarvosaVM_scaleSize(size, &unit);
    tarvosaPrint_stderr(NULL, "###\t%ld%s\t\t%ld\t\t%ld\n", static_cast<long>(scaled), unit,
                        static_cast<long>(dynamicWork), static_cast<long>(constantWork));
  }
}

void tarvosaVM_printMemoryReport(TarvosaThreadContext* ct) {
  const TarvosaHeap* heap = ct->heap;
  int64_t used = heap->maxUsedBlocks;
  int64_t recommended = recommendedHeap(ct, used);
  tarvosaPrint_stderr(NULL, "\n");
  if (recommended > 0) {
    const char* unit;
    int64_t scaled = tarvosaVM_scaleSize(recommended, &unit);
    tarvosaPrint_stderr(NULL, "### Recommended heap size: %ld%s (contiguous memory).\n",
                        static_cast<long>(scaled), unit);
  }
  tarvosaPrint_stderr(NULL,
                      "### Application used at most %ld bytes for reachable objects on the Java "
                      "heap\n",
                      static_cast<long>(used * TARVOSA_BLOCK_BYTES));
  tarvosaPrint_stderr(NULL, "### (accuracy %ld%%).\n",
                      static_cast<long>(ct->vm->config.memoryAnalysisAccuracy));
  tarvosaPrint_stderr(NULL, "###\n");
  if (heap->reservePercent > 0) {
    tarvosaPrint_stderr(NULL,
                        "### Reserved memory is set to %ld%%.  To obtain lower memory bounds\n",
                        static_cast<long>(heap->reservePercent));
    tarvosaPrint_stderr(NULL, "### or worst-case GC overhead, set reserved memory to 0.\n");
    tarvosaPrint_stderr(NULL, "###\n");
  }
  printOverheadTable(ct, used);
}

// The deepest use of a stack over the thread table's entries.
static int32_t deepest(TarvosaVMData* vm, int32_t (*used)(TarvosaThreadContext*)) {
  int32_t most = 0;
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* t = vm->threads[i];
    if (t == NULL) continue;
    int32_t bytes = used(t);
    if (bytes > most) most = bytes;
  }
  return most;
}

void tarvosaVM_printStackReport(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  int32_t native = deepest(vm, tarvosaThread_nativeStackUsed);
  if (native != 0) {
    int32_t reserve = vm->config.minNativeStackSize;
    tarvosaPrint_stderr(NULL, "######## NATIVE STACK ANALYSIS ######################\n");
    tarvosaPrint_stderr(NULL, "### Measured native stack size: %d bytes.\n", native);
    tarvosaPrint_stderr(NULL,
                        "### Recommended native stack size (including %d bytes reserved buffer "
                        "for system calls): %d bytes (contiguous memory).\n",
                        reserve, reserve + native);
  } else {
    tarvosaPrint_stderr(NULL,
                        "### Measuring the native stack size is not supported on your "
                        "platform.\n");
  }
  int32_t java = deepest(vm, tarvosaThread_javaStackUsed);
  int32_t recommended = tarvosaVM_recommendedJavaStack(java);
  tarvosaPrint_stderr(NULL, "######## JAVA STACK ANALYSIS ######################\n");
  tarvosaPrint_stderr(NULL, "### Measured java stack size: %d bytes.\n", java);
  tarvosaPrint_stderr(NULL,
                      "### Recommended java stack size (including %d bytes reserved buffer for "
                      "system calls): %d bytes (contiguous memory).\n",
                      recommended - java, recommended);
  tarvosaPrint_stderr(NULL, "#####################################################\n\n");
}

// A program that ends before the collector's first cycle has completed would report nothing:
// one more collection counts what is reachable at exit.
void tarvosaVM_printAnalysisReports(TarvosaThreadContext* ct) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (config->memoryAnalysisAccuracy != 0) {
    tarvosaGC_collect(ct);
    tarvosaVM_printMemoryReport(ct);
  }
  if (config->analyzeStacks) tarvosaVM_printStackReport(ct);
}
