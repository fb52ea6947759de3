// UTF-8 text references: finding the bytes behind a (array, index) pair, and the incremental
// decoder of modified UTF-8 into UTF-16 characters.
#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Where the bytes of a reference are: in the image (bytes) or in a heap byte[] (array).
struct TarvosaUTF8Text {
  const uint8_t* bytes;
  TarvosaObject array;
  int32_t length;
};

static TarvosaUTF8Text emptyText() { return TarvosaUTF8Text{NULL, NULL, 0}; }

static TarvosaUTF8Text heapText(TarvosaObject byteArray) {
  return TarvosaUTF8Text{NULL, byteArray, tarvosaArray_length(byteArray)};
}

// An image Utf8 entry is the offset of a big-endian u2 length inside its class's blob.
static TarvosaUTF8Text imageText(TarvosaThreadContext* ct, uint32_t poolFlags, TarvosaWord offset) {
  uint32_t imageIndex = poolFlags & TARVOSA_CPOOL_IMAGE_INDEX_MASK;
  const TarvosaBuilderConfig* config = &ct->vm->config;
  TARVOSA_ASSERT(imageIndex < static_cast<uint32_t>(config->classCount));
  const uint8_t* entry = config->classData[imageIndex] + offset;
  return TarvosaUTF8Text{entry + 2, NULL, (entry[0] << 8) | entry[1]};
}

static TarvosaUTF8Text poolText(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  TarvosaWord flags = 0, raw = 0;
  TarvosaObject ref = NULL;
  tarvosaArray_getSlot(ct->heap, pool, 0, &flags, &ref);
  // Images of this build keep their own texts; the shared global-string blob is not read.
  if (flags & TARVOSA_CPOOL_GLOBAL_STRINGS) tarvosaError_fatalNotImplemented("global strings");
  if (tarvosaArray_getSlot(ct->heap, pool, index, &raw, &ref)) return heapText(ref);
  return imageText(ct, flags, raw);
}

static TarvosaUTF8Text textOf(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
  if (tarvosaUTF8_isEmpty(ref)) return emptyText();
  if (ref.array == NULL) tarvosaError_fatalNotImplemented("global strings");
  if (ref.index < 0) return heapText(ref.array);
  return poolText(ct, ref.array, ref.index);
}

int32_t tarvosaUTF8_length(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
  return textOf(ct, ref).length;
}

int32_t tarvosaUTF8_byteAt(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t i) {
  TarvosaUTF8Text text = textOf(ct, ref);
  TARVOSA_ASSERT(i >= 0 && i < text.length);
  if (text.bytes != NULL) return text.bytes[i];
  return *static_cast<const uint8_t*>(tarvosaArray_elementAddress(text.array, i, 0));
}

// ---- Decoding ----------------------------------------------------------------------------------

static int32_t releaseHeld(TarvosaUTF8Decoder* d, uint16_t* out) {
  int32_t n = d->held;
  for (int32_t i = 0; i < n; i++) out[i] = d->bytes[i];
  d->missing = 0;
  d->held = 0;
  return n;
}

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
  if (d->missing == 0) return startSequence(d, byte, out);
  if ((byte & 0xC0) != 0x80) {
    // A broken sequence: its bytes count as characters, and this byte starts afresh.
    int32_t n = releaseHeld(d, out);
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

int32_t tarvosaUTF8_decodeFinish(TarvosaUTF8Decoder* d, uint16_t* out) {
  return releaseHeld(d, out);
}
