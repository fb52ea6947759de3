// Value parsers: sizes with power-of-two suffixes and durations with a unit. They use only the
// C library, so the builder checks its option values with the same code.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/value_parse.h"

// Sign and digits of one number take at most this many characters.
constexpr size_t MAX_NUMBER_CHARS = 30;

struct SizeSuffix {
  char letter;
  int shift;
};
// Multipliers of size suffixes, powers of 1,024.
static constexpr SizeSuffix SIZE_SUFFIXES[] = {{'K', 10}, {'M', 20}, {'G', 30},
                                               {'T', 40}, {'P', 50}, {'E', 60}};

struct DurationUnit {
  const char* text;
  int64_t nanos;
};
// A year is 365.2425 days; no unit means nanoseconds.
static constexpr DurationUnit DURATION_UNITS[] = {
    {"a", 31556952000000000LL},
    {"year", 31556952000000000LL},
    {"years", 31556952000000000LL},
    {"d", 86400000000000LL},
    {"day", 86400000000000LL},
    {"days", 86400000000000LL},
    {"h", 3600000000000LL},
    {"min", 60000000000LL},
    {"s", 1000000000LL},
    {"ms", 1000000LL},
    {"us", 1000LL},
    {"ns", 1},
    {"", 1},
};

// Reads "-"? digits+ from *text; the value saturates like a 64-bit conversion would.
static int64_t parseNumber(const char** text, int32_t* failed) {
  const char* start = *text;
  const char* p = start;
  if (*p == '-') p++;
  if (*p < '0' || *p > '9') {
    *failed = 1;
    return 0;
  }
  while (*p >= '0' && *p <= '9') p++;
  // The length counts the minus sign and leading zeros, so 31 zeros fail although their value
  // would fit.
  size_t length = static_cast<size_t>(p - start);
  *text = p;
  if (length > MAX_NUMBER_CHARS) {
    *failed = 1;
    return 0;
  }
  char digits[MAX_NUMBER_CHARS + 1];
  memcpy(digits, start, length);
  digits[length] = 0;
  return strtoll(digits, NULL, 10);
}

// The multiplier must be positive, since it divides the limits before anything is multiplied. With
// 2^60 the upper quotient is 7, so 8E gives INT64_MAX, while -8E is exactly INT64_MIN and still
// passes.
static int64_t saturatingProduct(int64_t value, int64_t multiplier) {
  if (value > INT64_MAX / multiplier) return INT64_MAX;
  if (value < INT64_MIN / multiplier) return INT64_MIN;
  return value * multiplier;
}

// Sets *failed to 1 on bad text but never clears it, so the caller zeroes it first. One suffix
// letter and then one B may follow the number: 4k, 4K and 4KB all give 4 * 1024 = 4096.
int64_t tarvosaValue_parseSize(const char* text, int32_t* failed) {
  int32_t bad = 0;
  int64_t value = parseNumber(&text, &bad);
  int64_t multiplier = 1;
  if (!bad) {
    // Clearing bit 0x20 in the comparison lets lower-case letters match the table.
    for (const SizeSuffix& s : SIZE_SUFFIXES)
      if ((*text & ~0x20) == s.letter) {
        multiplier = int64_t{1} << s.shift;
        text++;
        break;
      }
    if (*text == 'B' || *text == 'b') text++;
    if (*text != 0) bad = 1;
  }
  if (bad) {
    *failed = 1;
    return 0;
  }
  return saturatingProduct(value, multiplier);
}

int32_t tarvosaValue_parseSize32(const char* text, int32_t* failed) {
  return tarvosaValue_saturate32(tarvosaValue_parseSize(text, failed));
}

// All text after the number must equal a table entry, case included, so 1500us gives 1500000 while
// "5 s" and 5m fail. As in the size parser, *failed is only ever set.
int64_t tarvosaValue_parseDuration(const char* text, int32_t* failed) {
  int32_t bad = 0;
  int64_t value = parseNumber(&text, &bad);
  if (!bad)
    for (const DurationUnit& u : DURATION_UNITS)
      if (strcmp(text, u.text) == 0) return saturatingProduct(value, u.nanos);
  *failed = 1;
  return 0;
}

// Reads start:size with an optional :file, and writes *out only once every check has passed.
int32_t tarvosaValue_parseRawRange(const char* text, TarvosaRawRangeText* out) {
  const char* colon = strchr(text, ':');
  if (colon == NULL || colon == text || (colon - text) > static_cast<ptrdiff_t>(MAX_NUMBER_CHARS))
    return 0;
  char number[MAX_NUMBER_CHARS + 1];
  memcpy(number, text, static_cast<size_t>(colon - text));
  number[colon - text] = 0;
  // strtoull would also take leading blanks or a sign and wrap a negative number around, so a
  // digit must come first.
  if (number[0] < '0' || number[0] > '9') return 0;
  char* end = NULL;
  errno = 0;
  // Base 0 accepts 0x for hexadecimal and a leading 0 for octal, so 010 is 8; the size is always
  // read as decimal.
  unsigned long long start = strtoull(number, &end, 0);
  if (*end != 0 || errno != 0 || start > static_cast<unsigned long long>(INT64_MAX)) return 0;
  const char* sizeText = colon + 1;
  const char* fileColon = strchr(sizeText, ':');
  size_t sizeLength =
      fileColon != NULL ? static_cast<size_t>(fileColon - sizeText) : strlen(sizeText);
  if (sizeLength == 0 || sizeLength > MAX_NUMBER_CHARS) return 0;
  memcpy(number, sizeText, sizeLength);
  number[sizeLength] = 0;
  int32_t failed = 0;
  int64_t size = tarvosaValue_parseSize(number, &failed);
  // INT64_MAX is also the result of a saturated size, so it counts as overflow.
  if (failed || size <= 0 || size == INT64_MAX) return 0;
  // Subtracting keeps the test itself from overflowing, as size is positive here.
  if (static_cast<int64_t>(start) > INT64_MAX - size) return 0;
  if (fileColon != NULL && fileColon[1] == 0) return 0;
  out->start = static_cast<int64_t>(start);
  out->size = size;
  // The file name points into the caller's text, which must outlive its use; further colons belong
  // to the name.
  out->file = fileColon != NULL ? fileColon + 1 : NULL;
  return 1;
}
