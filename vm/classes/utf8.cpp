// UTF-8 text references: finding the bytes behind a (array, index) pair, comparing and copying
// them, JNI name mangling, the incremental decoder of modified UTF-8 and the set of interned
// arrays.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/hash_table.h"
#include "tarvosa/jstring.h"
#include "tarvosa/monitor.h"

// With length 0, no loop over such a text reads a byte, so the two NULLs are harmless.
static TarvosaUTF8Text emptyText() { return TarvosaUTF8Text{NULL, NULL, 0}; }

// A contiguous array gives a direct address, and loops can then use memcmp and memcpy; a block
// tree has no single address, so the text keeps the array and is read byte by byte. The text does
// not keep the array alive: callers that allocate must root it.
static TarvosaUTF8Text heapText(TarvosaObject byteArray) {
  if (tarvosaArray_depth(byteArray) == 0) {
    const uint8_t* bytes =
        reinterpret_cast<const uint8_t*>(tarvosaArray_elementsAddress(byteArray));
    return TarvosaUTF8Text{bytes, NULL, tarvosaArray_length(byteArray)};
  }
  return TarvosaUTF8Text{NULL, byteArray, tarvosaArray_length(byteArray)};
}

// The image data of the class whose pool has this head word (element 0), or NULL.
static const uint8_t* imageDataOf(TarvosaThreadContext* ct, TarvosaWord head) {
  // An index field of all ones marks a pool that belongs to no image class; an index beyond the
  // class table is treated the same way.
  uint32_t imageIndex = head & TARVOSA_CPOOL_IMAGE_INDEX_MASK;
  if (imageIndex == TARVOSA_CPOOL_IMAGE_INDEX_MASK ||
      imageIndex >= static_cast<uint32_t>(ct->vm->config.classCount))
    return NULL;
  return ct->vm->config.classData[imageIndex];
}

const uint8_t* tarvosaCPool_romClassData(TarvosaThreadContext* ct, TarvosaObject pool) {
  return imageDataOf(ct, tarvosaArray_getWord(pool, 0));
}

// An image Utf8 entry is the offset of a big-endian u2 length inside its class's blob.
static TarvosaUTF8Text imageText(const uint8_t* data, TarvosaWord offset) {
  // Length bytes 0x01 0x2C mean 300 bytes of text, starting two bytes into the entry. The text
  // points into the image and is not copied.
  const uint8_t* entry = data + offset;
  return TarvosaUTF8Text{entry + 2, NULL, (entry[0] << 8) | entry[1]};
}

// A reference to an entry that holds no text reads as empty text. Utf8 entries of image pools
// keep their offsets in the image; those of class-file pools hold byte[]s. A contiguous pool (the
// usual layout) is read in place; a tree pool walks the tree per word.
static TarvosaUTF8Text poolText(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  int32_t size = tarvosaCPool_size(pool);
  const TarvosaWord* words = tarvosaArray_elementsAddress(pool);
  int32_t flat = tarvosaArray_depth(pool) == 0;
  TarvosaWord head = flat ? words[0] : tarvosaArray_getWord(pool, 0);
  // Images of this build keep their own texts; the shared global-string blob is not read.
  if (head & TARVOSA_CPOOL_GLOBAL_STRINGS) tarvosaError_fatalNotImplemented("global strings");
  // Element 0 is the head word, so entries start at 1; the packed tags follow the entries, from
  // element size on.
  if (index <= 0 || index >= size) return emptyText();
  // If a word held four tags, index 6 would have its tag in word size + 1, field 2, and the shift
  // would bring that field down to the lowest bits.
  int32_t tagAt = size + index / TARVOSA_CPOOL_TAGS_PER_WORD;
  TarvosaWord tags = flat ? words[tagAt] : tarvosaArray_getWord(pool, tagAt);
  uint32_t tag = (tags >> (TARVOSA_CPOOL_TAG_BITS * (index % TARVOSA_CPOOL_TAGS_PER_WORD))) &
                 TARVOSA_CPOOL_TAG_MASK;
  if (tag != TARVOSA_CONSTANT_UTF8) return emptyText();
  const TarvosaWord* entry = flat ? words + index : tarvosaArray_wordAddress(pool, index);
  const uint8_t* data = imageDataOf(ct, head);
  if (data != NULL) {
    // An image entry is a plain offset; marked as a reference, it would be followed by the
    // collector as if it were an address.
    TARVOSA_ASSERT(!tarvosaGC_isRefWord(ct->heap, entry));
    return imageText(data, *entry);
  }
  if (tarvosaGC_isRefWord(ct->heap, entry)) return heapText(tarvosaGC_toBlock(*entry));
  return emptyText();
}

TarvosaUTF8Text tarvosaUTF8_text(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
  if (tarvosaUTF8_isEmpty(ref)) return emptyText();
  if (ref.array == NULL) tarvosaError_fatalNotImplemented("global strings");
  // A negative index means that the array is itself the byte[] with the text; otherwise the array
  // is a constant pool and the index names an entry.
  if (ref.index < 0) return heapText(ref.array);
  return poolText(ct, ref.array, ref.index);
}

int32_t tarvosaUTF8_length(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
  return tarvosaUTF8_text(ct, ref).length;
}

// Resolves the reference anew on each call, so a loop over many bytes does better to fetch the
// text once and use tarvosaUTF8_textByte.
int32_t tarvosaUTF8_byteAt(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t i) {
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, ref);
  TARVOSA_ASSERT(i >= 0 && i < text.length);
  return static_cast<int32_t>(tarvosaUTF8_textByte(&text, i));
}

int32_t tarvosaUTF8_globalIndex(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(pool);
  TARVOSA_UNUSED(index);
  return -1;
}

// ---- Comparison and copies ----------------------------------------------------------------------

// Flat texts compare a run of bytes at a time, polling between runs as the byte loop does;
// a comparison without a thread context (the image's name lookups before threads) does not poll.
static constexpr int32_t COMPARE_RUN = 256;

static int32_t compareFlat(TarvosaThreadContext* ct, const uint8_t* a, const uint8_t* b,
                           int32_t n) {
  for (int32_t at = 0; at < n; at += COMPARE_RUN) {
    if (at > 0 && ct != NULL) tarvosaScheduler_poll(ct);
    int32_t run = n - at < COMPARE_RUN ? n - at : COMPARE_RUN;
    // memcmp only tells whether the run differs. The loop below needs no bound, because a nonzero
    // result guarantees a differing byte within the run.
    if (memcmp(a + at, b + at, static_cast<size_t>(run)) == 0) continue;
    for (int32_t i = at;; i++) {
      if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
    }
  }
  return 0;
}

// Orders by unsigned byte values, then by length, so "ab" precedes "abc" with a result of -1. The
// flat path and the byte path must agree, since one text may be stored either way.
int32_t tarvosaUTF8_compareTexts(TarvosaThreadContext* ct, const TarvosaUTF8Text* a,
                                 const TarvosaUTF8Text* b) {
  int32_t n = a->length < b->length ? a->length : b->length;
  if (a->bytes != NULL && b->bytes != NULL) {
    int32_t d = compareFlat(ct, a->bytes, b->bytes, n);
    return d != 0 ? d : a->length - b->length;
  }
  for (int32_t i = 0; i < n; i++) {
    if ((i & 255) == 255 && ct != NULL) tarvosaScheduler_poll(ct);
    int32_t d = static_cast<int32_t>(tarvosaUTF8_textByte(a, i)) -
                static_cast<int32_t>(tarvosaUTF8_textByte(b, i));
    if (d != 0) return d;
  }
  return a->length - b->length;
}

int32_t tarvosaUTF8_compare(TarvosaThreadContext* ct, TarvosaUTF8 a, TarvosaUTF8 b) {
  // The same array and index name the same text, so nothing need be resolved.
  if (a.array == b.array && a.index == b.index) return 0;
  TarvosaUTF8Text ta = tarvosaUTF8_text(ct, a), tb = tarvosaUTF8_text(ct, b);
  return tarvosaUTF8_compareTexts(ct, &ta, &tb);
}

int32_t tarvosaUTF8_sameText(TarvosaThreadContext* ct, const TarvosaUTF8Text* a,
                             const TarvosaUTF8Text* b) {
  // Unlike an ordering, equality can be refused by length alone. The lengths must match before the
  // storage test below, which looks at addresses but not at lengths.
  if (a->length != b->length) return 0;
  // One interned array on both sides, or the same image text.
  if (a->bytes == b->bytes && a->array == b->array) return 1;
  return tarvosaUTF8_compareTexts(ct, a, b) == 0;
}

int32_t tarvosaUTF8_equals(TarvosaThreadContext* ct, TarvosaUTF8 a, TarvosaUTF8 b) {
  if (a.array == b.array && a.index == b.index) return 1;
  TarvosaUTF8Text ta = tarvosaUTF8_text(ct, a), tb = tarvosaUTF8_text(ct, b);
  return tarvosaUTF8_sameText(ct, &ta, &tb);
}

int32_t tarvosaUTF8_compareCString(TarvosaThreadContext* ct, TarvosaUTF8 ref, const char* text) {
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  TarvosaUTF8Text c = {reinterpret_cast<const uint8_t*>(text), NULL,
                       static_cast<int32_t>(strlen(text))};
  int32_t d = tarvosaUTF8_compareTexts(ct, &t, &c);
  // Reduces the byte or length difference to -1, 0 or 1, unlike tarvosaUTF8_compare, which returns
  // the difference itself.
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int32_t tarvosaUTF8_indexOf(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t byte,
                            int32_t start) {
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  for (int32_t i = start < 0 ? 0 : start; i < t.length; i++) {
    // Bytes are compared as 0 to 255, so a negative value, such as a signed char above 0x7F,
    // matches nothing. The result is a byte index, not a character index.
    if (static_cast<int32_t>(tarvosaUTF8_textByte(&t, i)) == byte) return i;
  }
  return -1;
}

static int32_t clampEnd(const TarvosaUTF8Text* t, int32_t to) {
  // A negative end means the end of the text, and a larger one is cut back to it.
  return to < 0 || to > t->length ? t->length : to;
}

int32_t tarvosaUTF8_toCString(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from, int32_t to,
                              char* buffer, int32_t size) {
  if (size <= 0) return 0;
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  int32_t start = from < 0 ? 0 : from, end = clampEnd(&t, to);
  // One byte is kept for the terminator: a buffer of 4 takes at most 3 bytes of text. The cut
  // counts bytes, so it may fall inside a multi-byte character.
  int32_t n = end - start < size - 1 ? end - start : size - 1;
  // A start beyond the end makes the difference negative; the result is then an empty string.
  if (n <= 0) {
    n = 0;
  } else if (t.bytes != NULL) {
    memcpy(buffer, t.bytes + start, static_cast<size_t>(n));
  } else {
    for (int32_t i = 0; i < n; i++)
      buffer[i] = static_cast<char>(tarvosaUTF8_textByte(&t, start + i));
  }
  buffer[n] = '\0';
  return n;
}

// ---- JNI names ----------------------------------------------------------------------------------

struct MangleOut {
  char* buffer;
  int32_t size, used;
};

static void putText(MangleOut* out, const char* text) {
  // Stops one short of size so that the caller can add the terminator. An escape may be cut in the
  // middle, so a result of size - 1 characters may be incomplete.
  for (; *text != '\0' && out->used < out->size - 1; text++) out->buffer[out->used++] = *text;
}

static void mangleChar(MangleOut* out, uint32_t c) {
  static const char hex[] = "0123456789abcdef";
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    char one[2] = {static_cast<char>(c), '\0'};
    putText(out, one);
  } else if (c == '/') {
    // A slash becomes a plain underscore, which is why a real underscore needs the escape "_1"
    // below.
    putText(out, "_");
  } else if (c == '_') {
    putText(out, "_1");
  } else if (c == ';') {
    putText(out, "_2");
  } else if (c == '[') {
    putText(out, "_3");
  } else {
    // Four hex digits suffice because c is a 16-bit unit: 0xE9 becomes "_000e9".
    char escape[7] = {'_',         '0', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15],
                      hex[c & 15], '\0'};
    putText(out, escape);
  }
}

int32_t tarvosaUTF8_toJNIMangledName(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from,
                                     int32_t to, char* buffer, int32_t size) {
  if (size <= 0) return 0;
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  MangleOut out = {buffer, size, 0};
  TarvosaUTF8Decoder d;
  tarvosaUTF8_decoderInit(&d);
  uint16_t chars[TARVOSA_UTF8_DECODE_MAX_CHARS];
  // The bytes are decoded first because the escapes apply to characters: two bytes of one
  // character must yield one escape, not two.
  for (int32_t i = from < 0 ? 0 : from; i < clampEnd(&t, to); i++) {
    int32_t n =
        tarvosaUTF8_decodeByte(&d, static_cast<uint8_t>(tarvosaUTF8_textByte(&t, i)), chars);
    for (int32_t k = 0; k < n; k++) mangleChar(&out, chars[k]);
  }
  // If the range ends inside a sequence, the bytes held back are mangled as one character each.
  int32_t n = tarvosaUTF8_decodeFinish(&d, chars);
  for (int32_t k = 0; k < n; k++) mangleChar(&out, chars[k]);
  buffer[out.used] = '\0';
  return out.used;
}

// ---- New arrays and strings ---------------------------------------------------------------------

TarvosaObject tarvosaUTF8_rangeToByteArray(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t start,
                                           int32_t end) {
  tarvosaGC_pushRoot(ct, ref.array);
  TarvosaUTF8Text t = tarvosaUTF8_text(ct, ref);
  // The start is limited to the end, so the size below is never negative: for a 10-byte text,
  // start 12 and end -1 give 10 and 10, an empty array.
  int32_t to = clampEnd(&t, end), from = start < 0 ? 0 : start > to ? to : start;
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, NULL, to - from);
  if (bytes != NULL) {
    t = tarvosaUTF8_text(ct, ref);  // an image text stays put; a heap array is still the same array
    for (int32_t i = from; i < to; i++)
      tarvosaArray_setByte(bytes, i - from, tarvosaUTF8_textByte(&t, i));
  }
  tarvosaGC_popRoot(ct);
  return bytes;
}

TarvosaObject tarvosaUTF8_toByteArray(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from,
                                      int32_t count) {
  // From 2 with a count of 3 is the range 2 to 5. A count of -1 reaches the end of the text when
  // from is 0, since the sum is then negative, but gives an empty array when from is 2.
  return tarvosaUTF8_rangeToByteArray(ct, ref, from, from + count);
}

TarvosaObject tarvosaUTF8_toString(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
  // An empty reference becomes the four characters "null", not a NULL result.
  if (tarvosaUTF8_isEmpty(ref)) return tarvosaString_fromCString(ct, "null");
  return tarvosaString_fromUTF8(ct, ref, NULL, 0, -1);
}

// Modified UTF-8 of one character.
static int32_t encodeChar(uint32_t c, uint8_t* out) {
  // Zero is left out here and takes the two-byte form 0xC0 0x80, so encoded text never contains a
  // zero byte.
  if (c >= 1 && c <= 0x7F) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  // 0xE9 becomes 0xC3 0xA9.
  if (c <= 0x7FF) {
    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  // Takes 16-bit units, so each half of a surrogate pair becomes three bytes of its own. 0x20AC
  // becomes 0xE2 0x82 0xAC.
  out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
  out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return 3;
}

static TarvosaObject bytesOfString(TarvosaThreadContext* ct, int32_t slashes,
                                   TarvosaObject string) {
  tarvosaGC_pushRoot(ct, string);
  // The array is sized before encoding, so tarvosaString_utf8Length must count just what
  // encodeChar writes. Replacing a dot with a slash swaps one byte for one and leaves the size
  // right.
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, NULL, tarvosaString_utf8Length(string));
  int32_t at = 0;
  for (int32_t i = 0; bytes != NULL && i < tarvosaString_length(string); i++) {
    uint32_t c = tarvosaString_charAt(string, i);
    if (slashes && c == '.') c = '/';
    uint8_t encoded[3];
    int32_t n = encodeChar(c, encoded);
    for (int32_t k = 0; k < n; k++) tarvosaArray_setByte(bytes, at++, encoded[k]);
  }
  tarvosaGC_popRoot(ct);
  return bytes;
}

TarvosaObject tarvosaUTF8_fromStringEx(TarvosaThreadContext* ct, int32_t slashes,
                                       TarvosaObject string, const char* text) {
  // A string takes precedence over text; text must be a valid C string when string is NULL.
  if (string != NULL) return bytesOfString(ct, slashes, string);
  int32_t length = static_cast<int32_t>(strlen(text));
  TarvosaObject bytes =
      tarvosaClasses_newByteArray(ct, reinterpret_cast<const uint8_t*>(text), length);
  for (int32_t i = 0; bytes != NULL && slashes && i < length; i++) {
    // Bytes of multi-byte sequences are all 0x80 or more, so a dot found bytewise is a real dot.
    if (text[i] == '.') tarvosaArray_setByte(bytes, i, '/');
  }
  return bytes;
}

TarvosaObject tarvosaUTF8_fromString(TarvosaThreadContext* ct, TarvosaObject string,
                                     const char* text) {
  return tarvosaUTF8_fromStringEx(ct, 0, string, text);
}

// ---- Decoding ----------------------------------------------------------------------------------

// The length of the leading run of whole eight-byte groups all of 0x01-0x7F.
static int32_t plainPrefix(const uint8_t* bytes, int32_t length) {
  constexpr uint64_t ONES = 0x0101010101010101ull, HIGH_BITS = 0x8080808080808080ull;
  int32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t group;
    // Copied because the bytes need not be aligned for a 64-bit load.
    memcpy(&group, bytes + i, sizeof group);
    // A byte of 0 borrows and one of 0x80 or more shows its own high bit.
    if (((group | (group - ONES)) & HIGH_BITS) != 0) break;
  }
  // The result is a multiple of 8. Stopping early is harmless, as the caller checks the remaining
  // bytes one sequence at a time.
  return i;
}

// Checks the form of the sequences, not their values: a character written with more bytes than it
// needs passes. Empty input is valid.
int32_t tarvosaUTF8_isValid(const uint8_t* bytes, int32_t length) {
  for (int32_t i = plainPrefix(bytes, length); i < length;) {
    uint32_t b = bytes[i];
    // A raw zero, a stray continuation byte and anything from 0xF0 up get -1, since modified UTF-8
    // has neither zero bytes nor four-byte sequences.
    int32_t extra = b >= 0x01 && b <= 0x7F   ? 0
                    : b >= 0xC0 && b <= 0xDF ? 1
                    : b >= 0xE0 && b <= 0xEF ? 2
                                             : -1;
    // A sequence cut off by the end is invalid: with length 5, a two-byte lead at 4 would need
    // byte 5.
    if (extra < 0 || i + extra >= length) return 0;
    for (int32_t k = 1; k <= extra; k++) {
      if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    }
    i += extra + 1;
  }
  return 1;
}

int32_t tarvosaUTF8_isValidArray(TarvosaObject bytes) {
  TarvosaUTF8Text t = heapText(bytes);
  if (t.bytes != NULL) return tarvosaUTF8_isValid(t.bytes, t.length);
  for (int32_t i = 0; i < t.length;) {
    // Three bytes hold the longest sequence, so a tree array is checked without being flattened.
    uint8_t window[3];
    int32_t available = t.length - i < 3 ? t.length - i : 3, n = 0, malformed = 0;
    for (int32_t k = 0; k < available; k++)
      window[k] = static_cast<uint8_t>(tarvosaUTF8_textByte(&t, i + k));
    tarvosaUTF8_decodeAt(window, available, &n, &malformed);
    // decodeAt accepts a zero byte as a character, so the window goes through isValid as well,
    // which refuses it.
    if (malformed || !tarvosaUTF8_isValid(window, n)) return 0;
    i += n;
  }
  return 1;
}

uint32_t tarvosaUTF8_decodeAt(const uint8_t* p, int32_t available, int32_t* length,
                              int32_t* malformed) {
  // At least one byte must be available. 0xC3 0xA9 gives 3 << 6 | 0x29, which is 0xE9, with length
  // 2.
  uint32_t b = p[0];
  *malformed = 0;
  if (b >= 0xC0 && b <= 0xDF && available >= 2 && (p[1] & 0xC0) == 0x80) {
    *length = 2;
    return ((b & 0x1F) << 6) | (p[1] & 0x3F);
  }
  if (b >= 0xE0 && b <= 0xEF && available >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    *length = 3;
    return ((b & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3F);
  }
  *malformed = b >= 0x80;
  *length = 1;
  // A malformed byte stands for itself with length 1, so callers move forward on bad input and
  // their loops end.
  return b;
}

// Uses the same decoding step as decodeCString, so a char array of this size holds everything that
// function writes for the whole text.
int32_t tarvosaUTF8_cStringCharCount(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  int32_t available = static_cast<int32_t>(strlen(text)), count = 0;
  for (int32_t i = 0, n = 0, bad = 0; i < available; i += n, count++)
    tarvosaUTF8_decodeAt(p + i, available - i, &n, &bad);
  return count;
}

// Gives back the bytes of an unfinished sequence as one character each, at most two, and leaves
// the decoder ready for a new sequence.
static int32_t releaseHeld(TarvosaUTF8Decoder* d, uint16_t* out) {
  int32_t n = d->held;
  for (int32_t i = 0; i < n; i++) out[i] = d->bytes[i];
  d->missing = 0;
  d->held = 0;
  return n;
}

// Returns how many characters were written: 0 for a lead byte, which is also held in case the
// sequence breaks off, and 1 for any other byte, taken as it is.
static int32_t startSequence(TarvosaUTF8Decoder* d, uint8_t byte, uint16_t* out) {
  if (byte >= 0xC0 && byte <= 0xDF) {
    d->value = byte & 0x1F;
    d->missing = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    d->value = byte & 0x0F;
    d->missing = 2;
  } else {
    out[0] = byte;
    return 1;
  }
  d->bytes[0] = byte;
  d->held = 1;
  return 0;
}

int32_t tarvosaUTF8_decodeByte(TarvosaUTF8Decoder* d, uint8_t byte, uint16_t* out) {
  // For 0xE2 0x82 0xAC the value goes from 2 to 0x82 to 0x20AC, and the first two calls return 0.
  if (d->missing == 0) return startSequence(d, byte, out);
  if ((byte & 0xC0) != 0x80) {
    // A broken sequence: its bytes count as characters, and this byte starts afresh.
    int32_t n = releaseHeld(d, out);
    // The worst case fills three characters: 0xE2 0x82 followed by 'A' yields 0xE2, 0x82 and 'A'.
    return n + startSequence(d, byte, out + n);
  }
  d->value = (d->value << 6) | (byte & 0x3F);
  if (--d->missing > 0) {
    d->bytes[d->held++] = byte;
    return 0;
  }
  d->held = 0;
  out[0] = static_cast<uint16_t>(d->value);
  return 1;
}

// To be called once after the last byte, or a sequence cut off at the end is lost; returns 0 when
// the text ended on a whole character.
int32_t tarvosaUTF8_decodeFinish(TarvosaUTF8Decoder* d, uint16_t* out) {
  return releaseHeld(d, out);
}

// Skip and count are in characters, not bytes, and a negative count means all the rest. The array
// must have room for what is written from index 0.
int32_t tarvosaUTF8_decodeCString(TarvosaThreadContext* ct, const char* text, TarvosaObject chars,
                                  int32_t skip, int32_t count) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  int32_t available = static_cast<int32_t>(strlen(text)), code = 0, written = 0;
  for (int32_t i = 0, seen = 0, n = 0; i < available && (count < 0 || written < count);
       i += n, seen++) {
    int32_t malformed = 0;
    uint32_t c = tarvosaUTF8_decodeAt(p + i, available - i, &n, &malformed);
    // Decoding goes on after a malformed byte, which is stored as a character; the error code
    // comes back at the end. Bytes in the skipped part are checked too, those after the last
    // wanted character are not.
    if (malformed) code = tarvosaError_set(ct, TARVOSA_ERROR_BAD_UTF8, text);
    if (seen >= skip) tarvosaArray_setChar(chars, written++, c);
  }
  return code;
}

// ---- Interned UTF-8 arrays ----------------------------------------------------------------------

// The interned arrays live in a hash table; its monitor guards a search and the add after it.
static constexpr int32_t FIRST_TABLE_SLOTS = 1024;

// Both branches must compute the same value, because an array stored as a tree and a contiguous
// copy of its text have to meet in the table.
uint32_t tarvosaUTF8_textHash(const TarvosaUTF8Text* t) {
  uint32_t h = 2166136261u;  // FNV-1a
  if (t->bytes != NULL) {
    for (int32_t i = 0; i < t->length; i++) h = (h ^ t->bytes[i]) * 16777619u;
  } else {
    for (int32_t i = 0; i < t->length; i++) h = (h ^ tarvosaUTF8_textByte(t, i)) * 16777619u;
  }
  return h;
}

static int32_t arrayHoldsText(TarvosaThreadContext* ct, const void* key, TarvosaObject bytes) {
  TarvosaUTF8Text t = heapText(bytes);
  return tarvosaUTF8_sameText(ct, &t, static_cast<const TarvosaUTF8Text*>(key));
}

TarvosaObject tarvosaUTF8_newInternTable(TarvosaThreadContext* ct) {
  return tarvosaHashTable_new(ct, FIRST_TABLE_SLOTS);
}

// A new byte array holding length bytes of native text, or NULL.
static TarvosaObject newTextArray(TarvosaThreadContext* ct, const uint8_t* bytes, int32_t length) {
  TarvosaObject array = tarvosaClasses_newByteArray(ct, NULL, length);
  if (array != NULL) tarvosaGC_copyToJavaArrayBytesRaw(ct, bytes, 0, array, 0, length);
  return array;
}

// The interned array of the text. When there is none and add is set, bytes (or, when bytes is
// NULL, a new array of the text) becomes the interned one and is the answer, also when the
// table is full; NULL when there is none and add is clear, or the new array cannot be made.
static TarvosaObject findOrAdd(TarvosaThreadContext* ct, const TarvosaUTF8Text* text,
                               TarvosaObject bytes, int32_t add) {
  TarvosaObject table = ct->vm->utf8Table;
  uint32_t hash = tarvosaUTF8_textHash(text);
  // When bytes is given, the text may point into it, so it must stay alive for the whole search.
  tarvosaGC_pushRoot(ct, bytes);
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaObject found = NULL;
  // The slot found is good only while the table does not change, so the monitor is held until the
  // add is done.
  int32_t at = tarvosaHashTable_probe(ct, table, text, hash, arrayHoldsText, &found);
  if (found == NULL && add) {
    // Only internBytes comes here without an array, and its text has a direct address, as the copy
    // needs.
    if (bytes == NULL) bytes = newTextArray(ct, text->bytes, text->length);
    // A full table that could not grow leaves the array unshared.
    if (bytes != NULL) tarvosaHashTable_addAt(ct, table, at, hash, bytes);
    found = bytes;
  }
  tarvosaMonitor_exitChecked(ct, table);
  tarvosaGC_popRoot(ct);
  return found;
}

TarvosaObject tarvosaUTF8_findInterned(TarvosaThreadContext* ct, TarvosaObject bytes) {
  if (ct->vm->utf8Table == NULL) return NULL;
  TarvosaUTF8Text text = heapText(bytes);
  // The array is passed along with add clear, so it is rooted during the search but never added.
  return findOrAdd(ct, &text, bytes, 0);
}

// The answer may be another array with the same text; callers that rely on sharing must go on with
// the returned one. Without a table the given array comes back unshared.
TarvosaObject tarvosaUTF8_intern(TarvosaThreadContext* ct, TarvosaObject bytes) {
  if (ct->vm->utf8Table == NULL) return bytes;
  TarvosaUTF8Text text = heapText(bytes);
  return findOrAdd(ct, &text, bytes, 1);
}

TarvosaObject tarvosaUTF8_internBytes(TarvosaThreadContext* ct, const uint8_t* bytes,
                                      int32_t length, int32_t add) {
  TarvosaUTF8Text text = {bytes, NULL, length};
  if (ct->vm->utf8Table != NULL) return findOrAdd(ct, &text, NULL, add);
  // Before the table exists, a request to add still gets an array, but equal texts then get
  // separate ones.
  return add ? newTextArray(ct, bytes, length) : NULL;
}
