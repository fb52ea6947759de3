// The raw-memory check against the configured regions.
#include "tarvosa/raw_memory.h"

// Answers 1 when [base, base + size) lies inside one configured range, or, for the pair -1, -1,
// when at least one range is configured; adjoining ranges are not joined.
int32_t tarvosaRawMemory_checkAccess(const TarvosaBuilderConfig* config, int64_t base,
                                     int64_t size) {
  int32_t count = config->rawMemoryRangeCount;
  if (base == -1 && size == -1) return count > 0;
  // Subtracting here keeps base + size below from overflowing.
  if (base < 0 || size < 0 || base > INT64_MAX - size) return 0;
  for (int32_t i = 0; i < count; i++) {
    int64_t start = config->rawMemoryRangeStarts[i];
    int64_t length = config->rawMemoryRangeSizes[i];
    if (start < 0 || length < 0 || start > INT64_MAX - length) continue;
    if (start <= base && base + size <= start + length) return 1;
  }
  return 0;
}
