// Parsers of size and duration texts. They use only the C library, so the builder checks its
// option values with the same code as the launcher and the low region read them.
#pragma once

#include <stdint.h>

// Parsers of option and environment values. A rejected text sets *failed to 1 (never clears
// it) and its result is meaningless. Sizes take K, M, G, T, P, E (powers of 1,024) and an
// optional B; durations a unit from years down to ns. Results saturate.
int64_t tarvosaValue_parseSize(const char* text, int32_t* failed);
int32_t tarvosaValue_parseSize32(const char* text, int32_t* failed);
int64_t tarvosaValue_parseDuration(const char* text, int32_t* failed);

// A 64-bit value saturated to the signed 32-bit range.
inline int32_t tarvosaValue_saturate32(int64_t value) {
  return value > INT32_MAX   ? INT32_MAX
         : value < INT32_MIN ? INT32_MIN
                             : static_cast<int32_t>(value);
}
