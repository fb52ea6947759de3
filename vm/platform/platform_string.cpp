// The string heap for short-lived copies around OS calls, UTF-8 to UTF-16 conversion, the
// command line split in place, and number parsing for size options.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/platform.h"

// Bytes in use on the string heap; a block carries its size in front of it.
static volatile int32_t stringHeapUsed;
static char commandLine[TARVOSA_COMMAND_LINE_BYTES];

int32_t tarvosaOS_initGeneralSupport() {
  stringHeapUsed = 0;
  return 1;
}

void tarvosaOS_destroyStringHeap() {}

void* tarvosaOS_stringHeapAlloc(size_t bytes) {
  size_t total = bytes + sizeof(size_t);
  if (bytes > TARVOSA_STRING_HEAP_BYTES) return NULL;
  int32_t used = __atomic_add_fetch(&stringHeapUsed, (int32_t)total, __ATOMIC_SEQ_CST);
  size_t* block = used <= (int32_t)TARVOSA_STRING_HEAP_BYTES ? (size_t*)malloc(total) : NULL;
  if (block == NULL) {
    __atomic_sub_fetch(&stringHeapUsed, (int32_t)total, __ATOMIC_SEQ_CST);
    return NULL;
  }
  block[0] = total;
  return block + 1;
}

void tarvosaOS_stringHeapFree(void* block) {
  if (block == NULL) return;
  size_t* start = (size_t*)block - 1;
  __atomic_sub_fetch(&stringHeapUsed, (int32_t)start[0], __ATOMIC_SEQ_CST);
  free(start);
}

// Decodes one UTF-8 sequence at *text; -1 for a malformed, overlong or surrogate sequence.
static int32_t decodeUtf8(const unsigned char** text) {
  const unsigned char* p = *text;
  int32_t first = *p++;
  int extra = first < 0x80 ? 0 : first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : -1;
  if (extra < 0 || first > 0xf4) return -1;
  static const int32_t lowest[] = {0, 0x80, 0x800, 0x10000};
  int32_t code = extra == 0 ? first : first & (0x3f >> extra);
  for (int i = 0; i < extra; i++, p++) {
    if ((*p & 0xc0) != 0x80) return -1;
    code = (code << 6) | (*p & 0x3f);
  }
  if (code < lowest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return -1;
  *text = p;
  return code;
}

// UTF-16 units of text, -1 when it is not valid UTF-8.
static int32_t wideLength(const char* text) {
  const unsigned char* p = (const unsigned char*)text;
  int32_t units = 0;
  while (*p != 0) {
    int32_t code = decodeUtf8(&p);
    if (code < 0) return -1;
    units += code >= 0x10000 ? 2 : 1;
  }
  return units;
}

char16_t* tarvosaOS_utf8ToWide(const char* text) {
  int32_t units = wideLength(text);
  if (units < 0) {
    tarvosaOS_setNativeLastError(EILSEQ, "Unicode strings cannot be created");
    return NULL;
  }
  char16_t* wide = (char16_t*)tarvosaOS_stringHeapAlloc(((size_t)units + 1) * 2);
  if (wide == NULL) return NULL;
  const unsigned char* p = (const unsigned char*)text;
  char16_t* out = wide;
  while (*p != 0) {
    int32_t code = decodeUtf8(&p);
    if (code >= 0x10000) {
      *out++ = (char16_t)(0xd800 + ((code - 0x10000) >> 10));
      *out++ = (char16_t)(0xdc00 + ((code - 0x10000) & 0x3ff));
    } else {
      *out++ = (char16_t)code;
    }
  }
  *out = 0;
  return wide;
}

// UTF-8 bytes of one code point.
static int putUtf8(char* out, int32_t code) {
  if (code < 0x80) {
    out[0] = (char)code;
    return 1;
  }
  if (code < 0x800) {
    out[0] = (char)(0xc0 | (code >> 6));
    out[1] = (char)(0x80 | (code & 0x3f));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = (char)(0xe0 | (code >> 12));
    out[1] = (char)(0x80 | ((code >> 6) & 0x3f));
    out[2] = (char)(0x80 | (code & 0x3f));
    return 3;
  }
  out[0] = (char)(0xf0 | (code >> 18));
  out[1] = (char)(0x80 | ((code >> 12) & 0x3f));
  out[2] = (char)(0x80 | ((code >> 6) & 0x3f));
  out[3] = (char)(0x80 | (code & 0x3f));
  return 4;
}

// ---- Arguments as Java reads them ---------------------------------------------------------

static bool isContinuation(uint8_t b) { return (b & 0xc0) == 0x80; }

// One sequence at p of the n bytes left: its length with the code point in *code, or 0 with
// *bad the bytes that one U+FFFD replaces (a broken sequence's valid start, or all that is left
// of one cut short), as the class library's UTF-8 decoder splits them.
static size_t sequenceAt(const uint8_t* p, size_t n, int32_t* code, size_t* bad) {
  uint32_t b1 = p[0], b2 = n > 1 ? p[1] : 0, b3 = n > 2 ? p[2] : 0;
  *bad = 1;
  if (b1 < 0x80) {
    *code = (int32_t)b1;
    return 1;
  }
  if (b1 >= 0xc2 && b1 <= 0xdf) {
    if (n < 2 || !isContinuation(b2)) return 0;
    *code = (int32_t)(((b1 & 0x1f) << 6) | (b2 & 0x3f));
    return 2;
  }
  if (b1 >= 0xe0 && b1 <= 0xef) {
    if (n > 1 && ((b1 == 0xe0 && (b2 & 0xe0) == 0x80) || !isContinuation(b2))) return 0;
    *bad = n < 3 ? n : 2;
    if (n < 3 || !isContinuation(b3)) return 0;
    *code = (int32_t)(((b1 & 0x0f) << 12) | ((b2 & 0x3f) << 6) | (b3 & 0x3f));
    *bad = 3;
    return *code >= 0xd800 && *code <= 0xdfff ? 0 : 3;
  }
  if (b1 < 0xf0 || b1 > 0xf4) return 0;
  if (n > 1 && ((b1 == 0xf0 && (b2 < 0x90 || b2 > 0xbf)) || (b1 == 0xf4 && (b2 & 0xf0) != 0x80) ||
                !isContinuation(b2)))
    return 0;
  *bad = 2;
  if (n > 2 && !isContinuation(b3)) return 0;
  *bad = n < 4 ? n : 3;
  if (n < 4 || !isContinuation(p[3])) return 0;
  *code = (int32_t)(((b1 & 0x07) << 18) | ((b2 & 0x3f) << 12) | ((b3 & 0x3f) << 6) | (p[3] & 0x3f));
  return 4;
}

int32_t tarvosaOS_decodeArgumentAt(const char* text, size_t length, size_t* at) {
  const uint8_t* p = (const uint8_t*)text + *at;
  int32_t code = 0;
  size_t bad = 0, used = sequenceAt(p, length - *at, &code, &bad);
  *at += used != 0 ? used : bad;
  return used != 0 ? code : 0xfffd;
}

char* tarvosaOS_decodeArgument(const char* text) {
  size_t n = strlen(text);
  // A byte becomes at most three (U+FFFD), four bytes at most six (two surrogates).
  char* out = (char*)malloc(3 * n + 1);
  if (out == NULL) return NULL;
  size_t used = 0;
  for (size_t i = 0; i < n;) {
    int32_t code = tarvosaOS_decodeArgumentAt(text, n, &i);
    if (code >= 0x10000) {
      used += (size_t)putUtf8(out + used, 0xd800 + ((code - 0x10000) >> 10));
      code = 0xdc00 + ((code - 0x10000) & 0x3ff);
    }
    used += (size_t)putUtf8(out + used, code);
  }
  out[used] = 0;
  return out;
}

// Converts into the command-line buffer; a line that does not fit leaves the buffer as it was.
static void wideToCommandLine(const char16_t* wide) {
  static char converted[TARVOSA_COMMAND_LINE_BYTES];
  size_t used = 0;
  for (const char16_t* p = wide; *p != 0; p++) {
    int32_t code = *p;
    if (code >= 0xd800 && code < 0xdc00 && p[1] >= 0xdc00 && p[1] < 0xe000) {
      code = 0x10000 + ((code - 0xd800) << 10) + (p[1] - 0xdc00);
      p++;
    }
    if (used + 4 >= sizeof converted) return;
    used += (size_t)putUtf8(converted + used, code);
  }
  converted[used] = 0;
  memcpy(commandLine, converted, used + 1);
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void tarvosaOS_splitCommandLine(const char16_t* wide, int32_t* count, char** arguments,
                                int32_t maxCount) {
  if (wide != NULL) wideToCommandLine(wide);
  char* read = commandLine;
  int32_t found = 0;
  while (found < maxCount) {
    while (isBlank(*read)) read++;
    if (*read == 0) break;
    char* write = read;
    arguments[found++] = write;
    while (*read != 0 && !isBlank(*read)) {
      char quote = *read;
      if (quote != '"' && quote != '\'') {
        *write++ = *read++;
        continue;
      }
      read++;
      while (*read != 0 && *read != quote) *write++ = *read++;
      if (*read == quote) read++;
    }
    bool more = *read != 0;
    *write = 0;
    if (more) read++;
  }
  *count = found;
}

char* tarvosaOS_commandLineBuffer() { return commandLine; }

int32_t tarvosaOS_isEmptyString(const char* text) { return text == NULL || text[0] == 0 ? 1 : 0; }

int64_t tarvosaOS_parseInt64(const char* text) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  uint64_t limit = negative ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    uint64_t digit = (uint64_t)(*text - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return negative ? (int64_t)(0 - value) : (int64_t)value;
}
