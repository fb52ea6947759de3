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

// A raw memory range "START:SIZE[:FILE]": START a decimal or 0x hexadecimal address, SIZE a
// positive size, FILE (pointing into text) the file or device mapped there, NULL for anonymous
// memory. 1 when the text is one; start + size stays within 63 bits.
struct TarvosaRawRangeText {
  int64_t start;
  int64_t size;
  const char* file;
};
int32_t tarvosaValue_parseRawRange(const char* text, TarvosaRawRangeText* out);

// A 64-bit value saturated to the signed 32-bit range.
inline int32_t tarvosaValue_saturate32(int64_t value) {
  return value > INT32_MAX   ? INT32_MAX
         : value < INT32_MIN ? INT32_MIN
                             : static_cast<int32_t>(value);
}
