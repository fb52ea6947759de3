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

// Incremental decoder of modified UTF-8: 1-, 2- and 3-byte forms; a byte that begins no valid
// sequence is taken as the character of its value. Feed bytes one by one, then finish.
struct TarvosaUTF8Decoder {
  uint32_t value;       // bits gathered of the sequence being read
  int32_t missing;      // continuation bytes still expected
  int32_t held;         // bytes of the sequence read so far
  uint8_t bytes[2];     // those bytes, given back as characters when the sequence breaks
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
