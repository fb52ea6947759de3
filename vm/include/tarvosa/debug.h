// The natives of com.orvel.tarvosa.lang.Debug: what other units and the tests reach of them (the
// console line buffer, the checks of formats from Java, time stamps, thread ticks, free-range
// statistics and the reachability table).
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaHeap;

// ---- Console output -------------------------------------------------------------------------

// The process-wide line buffer of the print natives; it goes to stderr at a newline, when full
// (plain prints) or when flushed.
constexpr int32_t TARVOSA_CONSOLE_BYTES = 256;
// Characters buffered now.
int32_t tarvosaDebug_consoleBuffered();
// Writes what is buffered to stderr and empties the buffer (also at VM exit).
void tarvosaDebug_flushConsole();

// What a formatted print's value is in Java.
enum TarvosaDebugValue { TARVOSA_DEBUG_INT, TARVOSA_DEBUG_LONG, TARVOSA_DEBUG_FLOATING };
// 1 when format is plain text and "%%" with exactly one standard conversion of the value's
// type: d i u x X o c for int, the same after "l" or "ll" for long, f e E g G for float and
// double; flags, and a width and a precision of at most 127, may come with it.
int32_t tarvosaDebug_checkFormat(const char* format, TarvosaDebugValue value);

// "ssss.uuuuuu " of a time in milliseconds and nanoseconds since 1970: whole seconds modulo
// 10,000 and the microseconds within the second. buffer holds TARVOSA_TIME_STAMP_BYTES.
constexpr int32_t TARVOSA_TIME_STAMP_BYTES = 16;
void tarvosaDebug_formatTimeStamp(char* buffer, int64_t millis, int32_t nanos);

// ---- Threads --------------------------------------------------------------------------------

// Ticks (nanoseconds of the monotonic clock) since thread started, and the same without the
// ticks excluded from its execution; caller's own stamp is brought up to date first.
uint64_t tarvosaDebug_totalExecutionTicks(TarvosaThreadContext* thread,
                                          TarvosaThreadContext* caller);
uint64_t tarvosaDebug_executionTicks(TarvosaThreadContext* thread, TarvosaThreadContext* caller);

// ---- Heap statistics ------------------------------------------------------------------------

// Buckets of the free-range histogram: sizes up to 2^0 .. 2^30 blocks, then the largest size.
constexpr int32_t TARVOSA_FREE_RANGE_BUCKETS = 32;
// The bucket of a free range of blocks (1 or more): the smallest i with blocks <= 2^i; -1 above
// 2^30, which no bucket counts.
int32_t tarvosaDebug_freeRangeBucket(uint32_t blocks);
// The number of free ranges; with a histogram, also their counts by bucket and the largest size.
int32_t tarvosaDebug_freeRangeStats(const TarvosaHeap* heap, int32_t* histogram);

// The reachability table of one investigation: for every block by global index (chunks in list
// order) the block it was reached from, the work-list link and the distance from the root.
struct TarvosaReachability {
  uint32_t blocks;
  uint32_t* parent;
  int32_t* link;
  int32_t* distance;
  size_t bytes;  // of the mapping that holds the three arrays
};
// Parent marks.
constexpr uint32_t TARVOSA_REACH_UNVISITED = 0xC0000000u;
constexpr uint32_t TARVOSA_REACH_ROOT = 0xC0000001u;
// Blocks that are no roots of the walk and are never entered: thread reference maps.
constexpr uint32_t TARVOSA_REACH_EXCLUDED = 0xC0000002u;

// Builds the table from the permanent root list; NULL after "Out of memory!" on stderr.
TarvosaReachability* tarvosaDebug_reachability(TarvosaThreadContext* ct);
void tarvosaDebug_releaseReachability(TarvosaThreadContext* ct, TarvosaReachability* table);
