// Java strings seen from VM code: a java.lang.String is a char[] whose class word is
// java/lang/String; conversions to and from UTF-8, comparison, concatenation and growing buffers.
#pragma once

#include "tarvosa/object.h"
#include "tarvosa/utf8.h"

inline int32_t tarvosaString_length(TarvosaObject string) { return tarvosaArray_length(string); }

// The storage of a string is allocated in whole blocks; when its last word lies past the
// characters, it keeps the hash (character positions 2W - 2 and 2W - 1 of W storage words, 0
// until hashCode computed it). The first of the two positions, or -1 when there is no room.
inline int32_t tarvosaString_hashCharPosition(TarvosaObject string) {
  int32_t n = tarvosaArray_length(string);
  int32_t header = tarvosaArray_depth(string) == 0 ? ARRAY_ELEMENTS : 0;
  int32_t dataWords = (2 * n + 3) / 4;
  int32_t blockWords = static_cast<int32_t>(TARVOSA_BLOCK_WORDS);
  int32_t storage = (header + dataWords + blockWords - 1) / blockWords * blockWords - header;
  return 2 * storage - 2 >= n ? 2 * storage - 2 : -1;
}
uint32_t tarvosaString_charAt(TarvosaObject string, int32_t i);

// A new string of length characters (not yet filled), or NULL; needs java/lang/String.
TarvosaObject tarvosaString_new(TarvosaThreadContext* ct, int32_t length);
// A new string of NUL-terminated modified UTF-8 text; "null" for a NULL pointer.
TarvosaObject tarvosaString_fromCString(TarvosaThreadContext* ct, const char* text);
// A new string of text the platform gave (a path, an environment value, any bytes at all),
// decoded as the command line is: each malformed UTF-8 sequence one U+FFFD. NULL without memory.
TarvosaObject tarvosaString_fromPlatformText(TarvosaThreadContext* ct, const char* text);
// Characters [start, start + length) of UTF-8 text: of the reference, or, when native is not
// NULL, of that NUL-terminated text (length -1: to the end). With dots every '/' becomes '.'.
// A malformed sequence in native text records VM error 62 for the caller to clear.
TarvosaObject tarvosaString_fromUTF8Ex(TarvosaThreadContext* ct, int32_t dots, TarvosaUTF8 ref,
                                       const char* native, int32_t start, int32_t length);
TarvosaObject tarvosaString_fromUTF8(TarvosaThreadContext* ct, TarvosaUTF8 ref, const char* native,
                                     int32_t start, int32_t length);
// Both strings in one; when one is NULL the other.
TarvosaObject tarvosaString_concat(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b);

// Bytes of the string's modified UTF-8 (without the NUL).
int32_t tarvosaString_utf8Length(TarvosaObject string);
// Writes the modified UTF-8 and a 0 into buffer; the bytes written without the 0, or -1 when the
// buffer is too small (then it holds the characters that fit before the first that did not).
int32_t tarvosaString_toUTF8(TarvosaObject string, char* buffer, int32_t size);
// The low byte of every character, at most size - 1, and a 0 ("<null>" for NULL); 1 when all fit.
int32_t tarvosaString_toCString(TarvosaObject string, char* buffer, int32_t size);

// Order of the intern table: length first, then the first differing character.
int32_t tarvosaString_compare(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b);
// The same order between decoded UTF-8 text and a string.
int32_t tarvosaUTF8_compareWithString(TarvosaThreadContext* ct, TarvosaUTF8 ref,
                                      TarvosaObject string);

// A growing char array: append helpers grow it to length + max(length, needed) when full. The
// array lives in a slot of the root stack from init to release (pushes and pops pair up).
struct TarvosaCharBuffer {
  TarvosaObject chars;  // char[], NULL until the first append
  int32_t used;
  int32_t rootSlot;  // root-stack slot that keeps chars alive
};
void tarvosaString_initCharBuffer(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer);
void tarvosaString_releaseCharBuffer(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer);
// 0, or VM error 2 when the array cannot grow.
int32_t tarvosaString_appendChar(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer, uint32_t c);
int32_t tarvosaString_appendCString(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                    const char* text);
int32_t tarvosaString_appendString(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                   TarvosaObject string);
int32_t tarvosaString_appendUTF8(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                 TarvosaUTF8 ref);
// The used part as a new string, or NULL.
TarvosaObject tarvosaString_fromCharBuffer(TarvosaThreadContext* ct,
                                           const TarvosaCharBuffer* buffer);
