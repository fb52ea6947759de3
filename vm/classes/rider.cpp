// The rider: a cursor over the bytes of one class, either image data (no end of its own) or a
// range of a byte[] holding a class file. No read ever passes the end of a class file's range.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/rider.h"

// Word 1, the class file's byte[], is the rider's one reference.
static constexpr uint32_t RIDER_REF_MASK = 0x2;

// The creators fill in only the words they need: the image creator leaves the position and the
// overrun flag as allocated, the array creator leaves the image data and the flag.
static TarvosaObject newRider(TarvosaThreadContext* ct) {
  return tarvosaAlloc_allocObject(ct, RIDER_REF_MASK, TARVOSA_RIDER_WORDS);
}

TarvosaObject tarvosaClassReader_createRider(TarvosaThreadContext* ct, TarvosaObject bytes,
                                             int32_t offset, int32_t length) {
  // The length is taken from the array length instead of being added to the offset, so the test
  // cannot overflow: for offset 10, length 2147483647 and a 20-byte array, 10 exceeds a negative
  // number and the range is refused. Past this line offset + length lies within the array.
  if (bytes == NULL || offset < 0 || length < 0 || offset > tarvosaArray_length(bytes) - length)
    return NULL;
  // The allocation may collect, and until the rider refers to the array this frame holds it, so it
  // is a root meanwhile.
  tarvosaGC_pushRoot(ct, bytes);
  TarvosaObject rider = newRider(ct);
  tarvosaGC_popRoot(ct);
  if (rider == NULL) return NULL;
  tarvosaGC_setRefField(ct, rider, TARVOSA_RIDER_ARRAY, bytes);
  tarvosaGC_setField(rider, TARVOSA_RIDER_IMAGE_INDEX, static_cast<TarvosaWord>(-1));
  tarvosaGC_setField(rider, TARVOSA_RIDER_POSITION, static_cast<TarvosaWord>(offset));
  // The end is a position in the array, not a length: offset 4 and length 10 give 14.
  tarvosaGC_setField(rider, TARVOSA_RIDER_END, static_cast<TarvosaWord>(offset + length));
  return rider;
}

TarvosaObject tarvosaClassReader_createImageRider(TarvosaThreadContext* ct, int32_t imageIndex) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (imageIndex < 0 || imageIndex >= config->classCount) return NULL;
  TarvosaObject rider = newRider(ct);
  if (rider == NULL) return NULL;
  // The image address goes into a word outside RIDER_REF_MASK, so the collector does not follow
  // it.
  tarvosaGC_setField(rider, TARVOSA_RIDER_IMAGE_DATA,
                     tarvosaGC_toWord(config->classData[imageIndex]));
  tarvosaGC_setField(rider, TARVOSA_RIDER_IMAGE_INDEX, static_cast<TarvosaWord>(imageIndex));
  // An image has no known length, so its end word holds a marker that must not be used as a
  // position; skip leaves it alone for that reason.
  tarvosaGC_setField(rider, TARVOSA_RIDER_END, static_cast<TarvosaWord>(TARVOSA_RIDER_NO_END));
  return rider;
}

// ---- Reads --------------------------------------------------------------------------------------

static void setPosition(TarvosaObject rider, int32_t position) {
  tarvosaGC_setField(rider, TARVOSA_RIDER_POSITION, static_cast<TarvosaWord>(position));
}
static void markOverrun(TarvosaObject rider) {
  // No read clears the flag, so a caller can make a series of reads, take zeros for the missing
  // ones, and ask once at the end through checkLength.
  tarvosaGC_setField(rider, TARVOSA_RIDER_OVERRUN, 1);
}

// 1 when n more bytes are there; else the overrun flag is set.
static int32_t have(TarvosaObject rider, int32_t n) {
  // A failed test does not move the position: with one byte left, a two-byte read gives 0 and sets
  // the flag, yet a one-byte read after it still gets that byte.
  if (tarvosaClassReader_remaining(rider) >= n) return 1;
  markOverrun(rider);
  return 0;
}

// Does no range check; the callers ask have first.
static uint32_t byteAt(TarvosaObject rider, int32_t position) {
  const uint8_t* image = tarvosaClassReader_imageData(rider);
  if (image != NULL) return image[position];
  return tarvosaArray_getByte(tarvosaClass_objectAt(rider, TARVOSA_RIDER_ARRAY), position);
}

// Bytes of one leaf of a byte[] block tree (tarvosaArray_elementAddress: 2^5 one-byte elements).
static constexpr int32_t TREE_LEAF_BYTES = 32;

// The address of the n bytes at position when they lie in one run: image data, a class file in a
// contiguous array, or n > 0 bytes in one leaf of a block tree; else NULL.
static const uint8_t* runAt(TarvosaObject rider, int32_t position, int32_t n) {
  const uint8_t* image = tarvosaClassReader_imageData(rider);
  if (image != NULL) return image + position;
  TarvosaObject array = tarvosaClass_objectAt(rider, TARVOSA_RIDER_ARRAY);
  // In a tree, four bytes at position 28 end exactly at the leaf's 32 and qualify, while four at
  // position 30 would need 34. An empty run is refused because its position may be the array's
  // end, where there is no element to address.
  if (tarvosaArray_depth(array) != 0 &&
      (n <= 0 || position % TREE_LEAF_BYTES + n > TREE_LEAF_BYTES))
    return NULL;
  return static_cast<const uint8_t*>(
      tarvosaArray_elementAddress(array, static_cast<uint32_t>(position), 0));
}

// Bytes 0x12 0x34 build 0x12 and then 0x1234. With n up to 4 the value fits its 32 bits.
static uint32_t readBigEndian(TarvosaObject rider, int32_t n) {
  if (!have(rider, n)) return 0;
  int32_t position = tarvosaClassReader_position(rider);
  const uint8_t* flat = runAt(rider, position, n);
  uint32_t value = 0;
  for (int32_t i = 0; i < n; i++)
    value = (value << 8) | (flat != NULL ? flat[i] : byteAt(rider, position + i));
  setPosition(rider, position + n);
  return value;
}

uint32_t tarvosaClassReader_readU1(TarvosaThreadContext* ct, TarvosaObject rider) {
  TARVOSA_UNUSED(ct);
  return readBigEndian(rider, 1);
}
uint32_t tarvosaClassReader_readU2(TarvosaThreadContext* ct, TarvosaObject rider) {
  TARVOSA_UNUSED(ct);
  return readBigEndian(rider, 2);
}
uint32_t tarvosaClassReader_readPlainU2(TarvosaThreadContext* ct, TarvosaObject rider) {
  return tarvosaClassReader_readU2(ct, rider);
}
uint32_t tarvosaClassReader_readU4(TarvosaThreadContext* ct, TarvosaObject rider) {
  TARVOSA_UNUSED(ct);
  return readBigEndian(rider, 4);
}

// Needs an image rider, which both callers test first. The helper moves the local position past
// the number, whose length shows only in decoding, so have is not asked beforehand.
static int32_t readCompressed(TarvosaObject rider) {
  int32_t position = tarvosaClassReader_position(rider);
  int32_t value =
      tarvosaClassReader_readCompressedNumber(&position, tarvosaClassReader_imageData(rider));
  setPosition(rider, position);
  return value;
}

int32_t tarvosaClassReader_readU2OrCompressed(TarvosaThreadContext* ct, TarvosaObject rider) {
  if (tarvosaClassReader_isImage(rider)) return readCompressed(rider);
  return static_cast<int32_t>(tarvosaClassReader_readU2(ct, rider));
}

// A class file's u4 above 0x7FFFFFFF comes back negative: 0xFFFFFFFF is -1.
int32_t tarvosaClassReader_readU4OrCompressed(TarvosaThreadContext* ct, TarvosaObject rider) {
  if (tarvosaClassReader_isImage(rider)) return readCompressed(rider);
  return static_cast<int32_t>(tarvosaClassReader_readU4(ct, rider));
}

void tarvosaClassReader_skip(TarvosaThreadContext* ct, TarvosaObject rider, int32_t n) {
  TARVOSA_UNUSED(ct);
  if (n >= 0 && have(rider, n)) {
    setPosition(rider, tarvosaClassReader_position(rider) + n);
    return;
  }
  // A negative n never reached have, so the flag is set here too. Moving a class file's position
  // to its end makes every later read of at least one byte fail as well.
  markOverrun(rider);
  if (!tarvosaClassReader_isImage(rider))
    setPosition(rider, static_cast<int32_t>(tarvosaGC_getField(rider, TARVOSA_RIDER_END)));
}

TarvosaObject tarvosaClassReader_readBytes(TarvosaThreadContext* ct, TarvosaObject rider,
                                           int32_t count) {
  if (count < 0 || !have(rider, count)) {
    markOverrun(rider);
    return NULL;
  }
  tarvosaGC_pushRoot(ct, rider);
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, NULL, count);
  tarvosaGC_popRoot(ct);
  // NULL also stands for an overrun, but a failed allocation leaves the overrun flag as it was,
  // which lets a caller tell the two apart.
  if (bytes == NULL) return NULL;
  int32_t position = tarvosaClassReader_position(rider);
  const uint8_t* flat = runAt(rider, position, count);
  if (flat != NULL) {
    tarvosaGC_copyToJavaArrayBytesRaw(NULL, flat, 0, bytes, 0, count);
  } else {
    for (int32_t i = 0; i < count; i++) tarvosaArray_setByte(bytes, i, byteAt(rider, position + i));
  }
  setPosition(rider, position + count);
  return bytes;
}

// Returns 1 with count bytes in out, which must have room for them, or 0 with neither out nor the
// position changed.
int32_t tarvosaClassReader_readInto(TarvosaThreadContext* ct, TarvosaObject rider, uint8_t* out,
                                    int32_t count) {
  TARVOSA_UNUSED(ct);
  if (count < 0 || !have(rider, count)) {
    markOverrun(rider);
    return 0;
  }
  int32_t position = tarvosaClassReader_position(rider);
  const uint8_t* image = tarvosaClassReader_imageData(rider);
  if (image != NULL) memcpy(out, image + position, static_cast<size_t>(count));
  else
    tarvosaGC_copyToCArrayBytesRaw(NULL, tarvosaClass_objectAt(rider, TARVOSA_RIDER_ARRAY),
                                   position, out, 0, count);
  setPosition(rider, position + count);
  return 1;
}

// Returns 0 or an error code. No values leave the record untouched, one or two are packed into
// word, and more go into a new char array at arrayWord.
int32_t tarvosaClassReader_readPacked16Array(TarvosaThreadContext* ct, TarvosaObject rider,
                                             TarvosaObject record, int32_t word,
                                             int32_t arrayWord) {
  int32_t count = tarvosaClassReader_readU2OrCompressed(ct, rider);
  if (count <= 0 || count > 0xFFFF)
    return count == 0
               ? 0
               : tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad count in class data");
  // Each class-file value takes two bytes, so a count the data cannot satisfy is refused before
  // anything is allocated for it. Image values vary in size and get no such test.
  if (!tarvosaClassReader_isImage(rider) && 2 * count > tarvosaClassReader_remaining(rider)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad count in class data");
  }
  if (count <= 2) {
    uint32_t first =
        static_cast<uint32_t>(tarvosaClassReader_readU2OrCompressed(ct, rider)) & 0xFFFF;
    uint32_t second =
        count == 2
            ? static_cast<uint32_t>(tarvosaClassReader_readU2OrCompressed(ct, rider)) & 0xFFFF
            : 0;
    // Values 7 and 9 give 0x00090007; a lone 7 leaves the high half 0. The masks above keep one
    // value from spilling into the other's half.
    tarvosaGC_setField(record, word, first | (second << 16));
    return 0;
  }
  tarvosaGC_pushRoot(ct, rider);
  tarvosaGC_pushRoot(ct, record);
  TarvosaObject values = tarvosaClasses_newShortArray(ct, count);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (values == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc packed 16 array");
  for (int32_t i = 0; i < count; i++) {
    tarvosaArray_setChar(values, i,
                         static_cast<uint32_t>(tarvosaClassReader_readU2OrCompressed(ct, rider)));
  }
  tarvosaGC_setFieldRef(ct, record, arrayWord, values);
  return 0;
}

int32_t tarvosaClassReader_checkLength(TarvosaThreadContext* ct, TarvosaObject rider,
                                       TarvosaObject cls) {
  // A class file must be used up to its last byte. The flag is tested besides, since a skip past
  // the end also leaves nothing remaining.
  int32_t exact = tarvosaClassReader_isImage(rider) || tarvosaClassReader_remaining(rider) == 0;
  if (!tarvosaClassReader_overrun(rider) && exact) return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                               "class file too short or too long for '%C'", cls);
}
