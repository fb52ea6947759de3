// Java strings made and read by VM code: from UTF-8 text and class names, to UTF-8 and C text,
// the intern table's order, concatenation and growing character buffers.
#include <stdlib.h>
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/jstring.h"
#include "tarvosa/platform.h"

// Makes, converts, compares and hashes strings that are character arrays with the String class set
// in their header. Making one from text takes two passes of the same decoder: the first, without a
// target, counts the characters, and the second fills a string of just that length, so both passes
// must agree. Comparing and hashing work on decoded characters, which lets the intern table be
// searched by string or by text. Character buffers collect characters in a growing array kept
// alive by one root slot, from tarvosaString_initCharBuffer to tarvosaString_releaseCharBuffer,
// and are copied out as a string in between.
uint32_t tarvosaString_charAt(TarvosaObject string, int32_t i) {
  return tarvosaArray_getChar(string, i);
}

TarvosaObject tarvosaString_new(TarvosaThreadContext* ct, int32_t length) {
  TarvosaObject stringClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING);
  // NULL stands for a missing String class and a negative length as well as for failed allocation;
  // no error is recorded here.
  if (stringClass == NULL || length < 0) return NULL;
  TarvosaObject string = tarvosaAlloc_allocCharArray(ct, length);
  // Setting the class is what turns the character array into a string, so the array accessors keep
  // working on it.
  if (string != NULL) tarvosaGC_setRefField(ct, string, OBJECT_JAVA_CLASS, stringClass);
  return string;
}

// ---- From UTF-8 --------------------------------------------------------------------------------

// Characters of native text from character start on, at most length (-1: all); VM error 62 is
// recorded for a malformed sequence. Without chars only counts them.
static int32_t decodeNative(TarvosaThreadContext* ct, const char* text, int32_t start,
                            int32_t length, int32_t dots, TarvosaObject chars) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  int32_t available = static_cast<int32_t>(strlen(text)), written = 0;
  // i counts bytes, seen the characters decoded and written those kept. With "a/b/c", start 2,
  // length 2 and dots set, a and the first slash are skipped and "b." is kept.
  for (int32_t i = 0, seen = 0, n = 0; i < available && (length < 0 || written < length);
       i += n, seen++) {
    int32_t malformed = 0;
    uint32_t c = tarvosaUTF8_decodeAt(p + i, available - i, &n, &malformed);
    // Only the filling pass records the error, otherwise each malformed sequence would be reported
    // twice. Decoding goes on after it.
    if (malformed && chars != NULL) tarvosaError_set(ct, TARVOSA_ERROR_BAD_UTF8, text);
    // start counts characters, not bytes, so skipped ones must still be decoded to learn their
    // width.
    if (seen < start) continue;
    if (chars != NULL) tarvosaArray_setChar(chars, written, dots && c == '/' ? '.' : c);
    written++;
  }
  return written;
}

// The character whose bytes start at byte i of the text, and their count in *n.
static uint32_t charAt(const TarvosaUTF8Text* t, int32_t i, int32_t* n) {
  // A character of this encoding takes at most three bytes; near the end of the text only the
  // remaining ones are offered to the decoder.
  int32_t available = t->length - i < 3 ? t->length - i : 3, malformed = 0;
  // Names are mostly ASCII: a byte below 0x80 is its own character.
  if (t->bytes != NULL && t->bytes[i] < 0x80) {
    *n = 1;
    return t->bytes[i];
  }
  if (t->bytes != NULL) return tarvosaUTF8_decodeAt(t->bytes + i, available, n, &malformed);
  // Without a direct pointer to the bytes, they are fetched one by one into a small window that
  // the same decoder can read.
  uint8_t window[3];
  for (int32_t k = 0; k < available; k++)
    window[k] = static_cast<uint8_t>(tarvosaUTF8_textByte(t, i + k));
  return tarvosaUTF8_decodeAt(window, available, n, &malformed);
}

// The decoded characters of a reference; without chars only counts them.
static int32_t decodeRef(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t dots,
                         TarvosaObject chars) {
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  int32_t written = 0;
  for (int32_t i = 0, n = 0; i < t.length; i += n) {
    // Polls where a character starts at byte 255, 511 and so on, so the caller must keep the text
    // and the target rooted.
    if ((i & 255) == 255) tarvosaScheduler_poll(ct);
    uint32_t c = charAt(&t, i, &n);
    if (chars != NULL) tarvosaArray_setChar(chars, written, dots && c == '/' ? '.' : c);
    written++;
  }
  return written;
}

// Decoding native text records an error per malformed byte, which allocates: the string is rooted.
TarvosaObject tarvosaString_fromUTF8Ex(TarvosaThreadContext* ct, int32_t dots, TarvosaUTF8 ref,
                                       const char* native, int32_t start, int32_t length) {
  // Native text wins over the reference when both are given. start and length apply only to native
  // text; a reference is decoded whole. With dots set, "java/lang/String" becomes
  // "java.lang.String".
  tarvosaGC_pushRoot(ct, ref.array);
  int32_t count = native != NULL ? decodeNative(ct, native, start, length, dots, NULL)
                                 : decodeRef(ct, ref, dots, NULL);
  TarvosaObject string = tarvosaString_new(ct, count);
  tarvosaGC_pushRoot(ct, string);
  // The filling pass must get the same arguments as the counting pass, or it would write a
  // different number of characters than the string holds.
  if (string != NULL && native != NULL) decodeNative(ct, native, start, length, dots, string);
  if (string != NULL && native == NULL) decodeRef(ct, ref, dots, string);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return string;
}

TarvosaObject tarvosaString_fromUTF8(TarvosaThreadContext* ct, TarvosaUTF8 ref, const char* native,
                                     int32_t start, int32_t length) {
  return tarvosaString_fromUTF8Ex(ct, 0, ref, native, start, length);
}

TarvosaObject tarvosaString_fromCString(TarvosaThreadContext* ct, const char* text) {
  // The reference is a mere placeholder, as native text is always given. A NULL text yields the
  // four characters "null".
  return tarvosaString_fromUTF8(ct, TarvosaUTF8{NULL, -1}, text == NULL ? "null" : text, 0, -1);
}

// Decoded straight into the string, so that nothing but the string itself can run short; without
// chars only counts the characters.
static int32_t decodePlatform(const char* text, size_t length, TarvosaObject chars) {
  int32_t written = 0;
  for (size_t at = 0; at < length;) {
    int32_t code = tarvosaOS_decodeArgumentAt(text, length, &at);
    // A code point from 0x10000 on takes two characters, a surrogate pair, and is counted as two
    // in both passes. 0x1F600 leaves 0xF600, whose upper bits give 0xD83D and whose low ten bits
    // give 0xDE00.
    if (code >= 0x10000) {
      if (chars != NULL)
        tarvosaArray_setChar(chars, written,
                             static_cast<uint32_t>(0xd800 + ((code - 0x10000) >> 10)));
      written++;
      // The second half goes through the common write below.
      code = 0xdc00 + ((code - 0x10000) & 0x3ff);
    }
    if (chars != NULL) tarvosaArray_setChar(chars, written, static_cast<uint32_t>(code));
    written++;
  }
  return written;
}

TarvosaObject tarvosaString_fromPlatformText(TarvosaThreadContext* ct, const char* text) {
  if (text == NULL) return tarvosaString_fromCString(ct, NULL);
  size_t length = strlen(text);
  TarvosaObject string = tarvosaString_new(ct, decodePlatform(text, length, NULL));
  if (string != NULL) decodePlatform(text, length, string);
  return string;
}

TarvosaObject tarvosaString_concat(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b) {
  // A NULL operand adds nothing and the other one is returned itself, not a copy;
  // tarvosaString_appendString instead writes "null".
  if (a == NULL) return b;
  if (b == NULL) return a;
  // Both operands are read after the new string is allocated, so they stay rooted until the
  // copying is done.
  tarvosaGC_pushRoot(ct, a);
  tarvosaGC_pushRoot(ct, b);
  int32_t la = tarvosaString_length(a), lb = tarvosaString_length(b);
  TarvosaObject string = tarvosaString_new(ct, la + lb);
  for (int32_t i = 0; string != NULL && i < la; i++)
    tarvosaArray_setChar(string, i, tarvosaString_charAt(a, i));
  for (int32_t i = 0; string != NULL && i < lb; i++)
    tarvosaArray_setChar(string, la + i, tarvosaString_charAt(b, i));
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return string;
}

// ---- To UTF-8 and C text ------------------------------------------------------------------------

static int32_t utf8Width(uint32_t c) { return c >= 1 && c <= 0x7F ? 1 : c <= 0x7FF ? 2 : 3; }

// The terminating zero is not counted: tarvosaString_toUTF8 needs a buffer one byte larger.
// Character 0 counts as two bytes, and each half of a surrogate pair as three.
int32_t tarvosaString_utf8Length(TarvosaObject string) {
  int32_t bytes = 0;
  for (int32_t i = 0; i < tarvosaString_length(string); i++)
    bytes += utf8Width(tarvosaString_charAt(string, i));
  return bytes;
}

// Every character whole: a buffer that cannot take all of them is an error (-1), never a shorter
// text.
int32_t tarvosaString_toUTF8(TarvosaObject string, char* buffer, int32_t size) {
  // Without room for the terminator the buffer is left untouched.
  if (size <= 0) return -1;
  int32_t used = 0;
  for (int32_t i = 0; i < tarvosaString_length(string); i++) {
    uint32_t c = tarvosaString_charAt(string, i);
    int32_t width = utf8Width(c);
    // One byte stays reserved for the terminator: a two-byte character fits a buffer of 3 but not
    // of 2. On failure the buffer holds the whole characters that did fit, terminated.
    if (used + width > size - 1) {
      buffer[used] = '\0';
      return -1;
    }
    if (width == 1) {
      buffer[used] = static_cast<char>(c);
    } else if (width == 2) {
      // 0xE9 becomes C3 A9. Character 0 also comes here and becomes C0 80, so the text never
      // contains a zero byte before its end.
      buffer[used] = static_cast<char>(0xC0 | (c >> 6));
      buffer[used + 1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // 0x20AC becomes E2 82 AC. Surrogate halves are written separately, so a pair takes six
      // bytes.
      buffer[used] = static_cast<char>(0xE0 | (c >> 12));
      buffer[used + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buffer[used + 2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    used += width;
  }
  buffer[used] = '\0';
  return used;
}

// Returns 1 when the whole string fitted and 0 when it was cut, not a length. Each character is
// reduced to its low byte, so only those up to 0xFF keep their value.
int32_t tarvosaString_toCString(TarvosaObject string, char* buffer, int32_t size) {
  if (size <= 0) return 0;
  if (string == NULL) {
    strncpy(buffer, "<null>", static_cast<size_t>(size - 1));
    // strncpy writes no terminator when the text fills its limit.
    buffer[size - 1] = '\0';
    // "<null>" takes six characters and a terminator, so it is whole from size 7 on.
    return size > 6;
  }
  int32_t length = tarvosaString_length(string);
  int32_t n = length < size - 1 ? length : size - 1;
  for (int32_t i = 0; i < n; i++) buffer[i] = static_cast<char>(tarvosaString_charAt(string, i));
  buffer[n] = '\0';
  return n == length;
}

// ---- Order of the intern table ------------------------------------------------------------------

int32_t tarvosaString_compare(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b) {
  int32_t la = tarvosaString_length(a), lb = tarvosaString_length(b);
  // A shorter string comes first whatever it holds, so "b" sorts before "aa"; this is not
  // alphabetical order.
  if (la != lb) return la - lb;
  for (int32_t i = 0; i < la; i++) {
    if ((i & 255) == 255) tarvosaScheduler_poll(ct);
    int32_t d = static_cast<int32_t>(tarvosaString_charAt(a, i)) -
                static_cast<int32_t>(tarvosaString_charAt(b, i));
    if (d != 0) return d;
  }
  return 0;
}

// One pass: the character counts decide first, then the first differing character.
int32_t tarvosaUTF8_compareTextWithString(TarvosaThreadContext* ct, const TarvosaUTF8Text* text,
                                          TarvosaObject string) {
  // A string whose array has depth 0 can be read by the contiguous accessor, which the loop uses
  // for speed.
  int32_t length = tarvosaString_length(string), flat = tarvosaArray_depth(string) == 0;
  const TarvosaUTF8Text& t = *text;
  int32_t k = 0, d = 0;
  for (int32_t i = 0, n = 1; i < t.length; i += n, k++) {
    if ((i & 255) == 255) tarvosaScheduler_poll(ct);
    uint32_t c = 0;
    if (t.bytes != NULL && t.bytes[i] < 0x80) {
      c = t.bytes[i];
      n = 1;
    } else {
      c = charAt(&t, i, &n);
    }
    // After a difference, or past the string's end, the loop runs on only to count the text's
    // characters, since its byte length does not tell their number.
    if (d != 0 || k >= length) continue;
    uint32_t other =
        flat ? tarvosaArray_getCharContiguous(string, k) : tarvosaString_charAt(string, k);
    d = static_cast<int32_t>(c) - static_cast<int32_t>(other);
  }
  // Same order as tarvosaString_compare: "b" against "aa" gives -1 from the counts although the
  // first characters differ by 1, and "abd" against "abc" gives 1.
  return k != length ? k - length : d;
}

int32_t tarvosaUTF8_compareWithString(TarvosaThreadContext* ct, TarvosaUTF8 ref,
                                      TarvosaObject string) {
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  return tarvosaUTF8_compareTextWithString(ct, &t, string);
}

// Hashes of a text's characters and of a string's, equal for a text and a string that compare
// equal: a table of strings is searched by either.
static uint32_t hashStep(uint32_t h, uint32_t c) { return 31 * h + c; }

// Hashes decoded characters, not bytes, wrapping at 32 bits: "ab" gives 31 * 97 + 98 = 3105, and
// an empty text gives 0.
uint32_t tarvosaUTF8_textCharHash(TarvosaThreadContext* ct, const TarvosaUTF8Text* text) {
  uint32_t h = 0;
  for (int32_t i = 0, n = 1, k = 0; i < text->length; i += n, k++) {
    if ((k & 255) == 255) tarvosaScheduler_poll(ct);
    h = hashStep(h, charAt(text, i, &n));
  }
  return h;
}

// Must take the same steps as tarvosaUTF8_textCharHash; if only one of them changed, a search by
// text would miss strings that are in the table.
uint32_t tarvosaString_charHash(TarvosaThreadContext* ct, TarvosaObject string) {
  uint32_t h = 0;
  for (int32_t i = 0; i < tarvosaString_length(string); i++) {
    if ((i & 255) == 255) tarvosaScheduler_poll(ct);
    h = hashStep(h, tarvosaString_charAt(string, i));
  }
  return h;
}

// ---- Character buffers --------------------------------------------------------------------------

void tarvosaString_initCharBuffer(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer) {
  *buffer = TarvosaCharBuffer{NULL, 0, ct->stackTop};
  // The NULL root reserves the slot noted in rootSlot, which ensureRoom later fills with the
  // current array.
  tarvosaGC_pushRoot(ct, NULL);
}

void tarvosaString_releaseCharBuffer(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer) {
  // Roots pushed since the buffer was set up must be popped first, so nested buffers are released
  // in reverse order.
  TARVOSA_ASSERT(ct->stackTop == buffer->rootSlot + 1);
  tarvosaGC_popRoot(ct);
  buffer->chars = NULL;
}

// Makes room for needed more characters; on failure the buffer keeps its old array and contents.
static int32_t ensureRoom(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer, int32_t needed) {
  int32_t length = buffer->chars == NULL ? 0 : tarvosaArray_length(buffer->chars);
  if (buffer->used + needed <= length) return 0;
  // Adds the larger of the old length and needed: single appends go 1, 2, 4, 8, while length 4
  // with 10 needed gives 14. As used never exceeds the length, that is enough.
  int32_t grown = length + (length > needed ? length : needed);
  TarvosaObject chars = tarvosaAlloc_allocCharArray(ct, grown);
  if (chars == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
  for (int32_t i = 0; i < buffer->used; i++)
    tarvosaArray_setChar(chars, i, tarvosaArray_getChar(buffer->chars, i));
  // The root slot is overwritten in place, because other roots may lie above it, as in
  // tarvosaString_appendString. No push happens for the new array, so it is shaded explicitly
  // before it goes into the slot.
  tarvosaGC_shadeObject(ct->heap, chars);
  ct->refMap[buffer->rootSlot] = tarvosaGC_toWord(chars);
  buffer->chars = chars;
  return 0;
}

int32_t tarvosaString_appendChar(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer, uint32_t c) {
  int32_t code = ensureRoom(ct, buffer, 1);
  if (code == 0) tarvosaArray_setChar(buffer->chars, buffer->used++, c);
  return code;
}

int32_t tarvosaString_appendCString(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                    const char* text) {
  // Room for the whole text is made at once, so the appends below need not grow the array.
  int32_t code = ensureRoom(ct, buffer, static_cast<int32_t>(strlen(text)));
  // Each byte becomes one character without UTF-8 decoding; the unsigned cast keeps bytes from
  // 0x80 on from turning into huge values.
  for (; code == 0 && *text != '\0'; text++)
    code = tarvosaString_appendChar(ct, buffer, static_cast<uint8_t>(*text));
  return code;
}

int32_t tarvosaString_appendString(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                   TarvosaObject string) {
  if (string == NULL) return tarvosaString_appendCString(ct, buffer, "null");
  // Growing the buffer allocates while the string is still to be read.
  tarvosaGC_pushRoot(ct, string);
  int32_t code = ensureRoom(ct, buffer, tarvosaString_length(string));
  for (int32_t i = 0; code == 0 && i < tarvosaString_length(string); i++) {
    code = tarvosaString_appendChar(ct, buffer, tarvosaString_charAt(string, i));
  }
  tarvosaGC_popRoot(ct);
  return code;
}

int32_t tarvosaString_appendUTF8(TarvosaThreadContext* ct, TarvosaCharBuffer* buffer,
                                 TarvosaUTF8 ref) {
  // Goes through a temporary string, which tarvosaString_appendString roots while it copies.
  TarvosaObject string = tarvosaString_fromUTF8(ct, ref, NULL, 0, -1);
  if (string == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
  return tarvosaString_appendString(ct, buffer, string);
}

// Copies only the used characters, so spare room does not reach the string. The buffer stays as it
// was and must still be released; an empty one gives an empty string.
TarvosaObject tarvosaString_fromCharBuffer(TarvosaThreadContext* ct,
                                           const TarvosaCharBuffer* buffer) {
  TarvosaObject string = tarvosaString_new(ct, buffer->used);
  for (int32_t i = 0; string != NULL && i < buffer->used; i++) {
    tarvosaArray_setChar(string, i, tarvosaArray_getChar(buffer->chars, i));
  }
  return string;
}
