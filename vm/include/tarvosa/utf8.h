// UTF-8 text references (TarvosaUTF8) and Java strings: reading modified UTF-8 wherever it lives,
// decoding it to UTF-16, and formatting a message into a new java.lang.String.
#pragma once

#include <stdarg.h>

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// A view of modified UTF-8 text without a copy:
//   (byte[], index < 0)          the array's bytes
//   (constant pool, index >= 0)  the Utf8 entry: a byte[] it holds, or the image text it names
//   (NULL, index < 0)            no text; printed as "(nil)"
//   (NULL, index >= 0)           a global string of the image (not in images of this build)
struct TarvosaUTF8 {
  TarvosaObject array;
  int32_t index;
};

inline int32_t tarvosaUTF8_isEmpty(TarvosaUTF8 ref) { return ref.array == NULL && ref.index < 0; }

// Element 0 of a constant pool: the owning class's image index in bits 0-23, and bit 24 when the
// pool's Utf8 entries are global string indexes.
constexpr uint32_t TARVOSA_CPOOL_IMAGE_INDEX_MASK = 0xFFFFFF;
constexpr uint32_t TARVOSA_CPOOL_GLOBAL_STRINGS = 0x1000000;

int32_t tarvosaUTF8_length(TarvosaThreadContext* ct, TarvosaUTF8 ref);
// Byte i (0 <= i < length) as an unsigned value.
int32_t tarvosaUTF8_byteAt(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t i);
// The global string index behind a reference; -1 (images of this build have no global strings).
int32_t tarvosaUTF8_globalIndex(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index);
// Start of the image data of the pool's class; NULL for a class that is not in the image.
const uint8_t* tarvosaCPool_romClassData(TarvosaThreadContext* ct, TarvosaObject pool);

// Bytewise order as unsigned values, then length; equal when both texts are equal.
int32_t tarvosaUTF8_compare(TarvosaThreadContext* ct, TarvosaUTF8 a, TarvosaUTF8 b);
int32_t tarvosaUTF8_equals(TarvosaThreadContext* ct, TarvosaUTF8 a, TarvosaUTF8 b);
int32_t tarvosaUTF8_compareCString(TarvosaThreadContext* ct, TarvosaUTF8 ref, const char* text);
int32_t tarvosaUTF8_indexOf(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t byte, int32_t start);
// Bytes [from, to) (to < 0: to the end), at most size - 1 of them and a 0; the count copied.
int32_t tarvosaUTF8_toCString(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from, int32_t to,
                              char* buffer, int32_t size);
// The characters of [from, to) in JNI name mangling, at most size - 1 and a 0; the count written.
int32_t tarvosaUTF8_toJNIMangledName(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from,
                                     int32_t to, char* buffer, int32_t size);
// New arrays and strings of the text; NULL when memory is short.
TarvosaObject tarvosaUTF8_toString(TarvosaThreadContext* ct, TarvosaUTF8 ref);
TarvosaObject tarvosaUTF8_toByteArray(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from,
                                      int32_t count);
// Bytes [start, end) (end < 0: to the end) as a new byte[].
TarvosaObject tarvosaUTF8_rangeToByteArray(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t start,
                                           int32_t end);
// A byte[] of the modified UTF-8 of string, or (string NULL) of the NUL-terminated text; with
// slashes set every '.' becomes '/'.
TarvosaObject tarvosaUTF8_fromString(TarvosaThreadContext* ct, TarvosaObject string,
                                     const char* text);
TarvosaObject tarvosaUTF8_fromStringEx(TarvosaThreadContext* ct, int32_t slashes,
                                       TarvosaObject string, const char* text);
// Characters of NUL-terminated modified UTF-8 text.
int32_t tarvosaUTF8_cStringCharCount(const char* text);
// Decodes text into the char array from character skip on, at most count characters (count < 0:
// all); a malformed byte is taken as its own character and VM error 62 is recorded.
int32_t tarvosaUTF8_decodeCString(TarvosaThreadContext* ct, const char* text, TarvosaObject chars,
                                  int32_t skip, int32_t count);
// Decodes one character of the 1-, 2- or 3-byte forms at p (available bytes there); a byte that
// begins no complete sequence is taken as its own character and, from 0x80 on, marked malformed.
uint32_t tarvosaUTF8_decodeAt(const uint8_t* p, int32_t available, int32_t* length,
                              int32_t* malformed);
// 1 when bytes are well-formed modified UTF-8: no zero byte, every sequence complete.
int32_t tarvosaUTF8_isValid(const uint8_t* bytes, int32_t length);
int32_t tarvosaUTF8_isValidArray(TarvosaObject bytes);

// The table of interned UTF-8 byte arrays (TarvosaVMData.utf8Table): a new empty one, lookup,
// and find-or-add (the array itself stays unshared when the table cannot grow).
TarvosaObject tarvosaUTF8_newInternTable(TarvosaThreadContext* ct);
TarvosaObject tarvosaUTF8_findInterned(TarvosaThreadContext* ct, TarvosaObject bytes);
TarvosaObject tarvosaUTF8_intern(TarvosaThreadContext* ct, TarvosaObject bytes);
// The same for text in native memory: the interned array equal to it, else (add set) a new
// array of it, interned; NULL when there is none (add clear) or memory is short.
TarvosaObject tarvosaUTF8_internBytes(TarvosaThreadContext* ct, const uint8_t* bytes,
                                      int32_t length, int32_t add);

// Incremental decoder of modified UTF-8: 1-, 2- and 3-byte forms; a byte that begins no valid
// sequence is taken as the character of its value. Feed bytes one by one, then finish.
struct TarvosaUTF8Decoder {
  uint32_t value;    // bits gathered of the sequence being read
  int32_t missing;   // continuation bytes still expected
  int32_t held;      // bytes of the sequence read so far
  uint8_t bytes[2];  // those bytes, given back as characters when the sequence breaks
};
// Room for the characters one step can produce: two held bytes and the new one.
constexpr int32_t TARVOSA_UTF8_DECODE_MAX_CHARS = 3;
inline void tarvosaUTF8_decoderInit(TarvosaUTF8Decoder* d) { *d = TarvosaUTF8Decoder{}; }
// Takes one byte and stores the characters it completes into out; answers their number.
int32_t tarvosaUTF8_decodeByte(TarvosaUTF8Decoder* d, uint8_t byte, uint16_t* out);
// Gives back an unfinished sequence as characters; answers their number.
int32_t tarvosaUTF8_decodeFinish(TarvosaUTF8Decoder* d, uint16_t* out);

// A new java.lang.String of the formatted text (the printf engine's conversions in their Java
// style); NULL when java/lang/String is not loaded yet, there is no heap, or memory runs out.
TarvosaObject tarvosaString_format(TarvosaThreadContext* ct, const char* format, ...);
TarvosaObject tarvosaString_vformat(TarvosaThreadContext* ct, const char* format, va_list args);
