// The memory and stack analysis reports that the VM prints at exit when the configuration asks
// for them: the Java heap the application needed and the heap to configure for a worst-case
// collector overhead, and how deep the Java and native stacks went.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// Rows of the worst-case overhead table.
constexpr int32_t TARVOSA_OVERHEAD_ROWS = 23;

// Heap size in bytes for usedBlocks blocks of reachable objects at the fill limit of row (0 to
// TARVOSA_OVERHEAD_ROWS - 1), with the row's dynamic and constant collector work: 0 past the
// last row, -1 when the reserved memory leaves the row no room.
void tarvosaVM_heapSizeForRow(int64_t usedBlocks, TarvosaThreadContext* ct, int32_t row,
                              int64_t* heapSize, int32_t* dynamicWork, int32_t* constantWork);
// value in the unit the reports use: " " below 40,960, else K or M (rounded up); *unit names it.
int64_t tarvosaVM_scaleSize(int64_t value, const char** unit);
// The Java stack to configure for a measured use, the reserve for system calls included.
int32_t tarvosaVM_recommendedJavaStack(int32_t measured);

void tarvosaVM_printMemoryReport(TarvosaThreadContext* ct);
void tarvosaVM_printStackReport(TarvosaThreadContext* ct);
// Both reports under their switches of the configuration; what the VM's exit runs.
void tarvosaVM_printAnalysisReports(TarvosaThreadContext* ct);
