// The rider: the cursor through which the class reader reads a class of the image or a class
// file held in a byte[]. Every read past the end sets the overrun flag and yields 0.
#pragma once

#include "tarvosa/object.h"

// TarvosaRider: an 8-word VM-internal object, word 1 a reference.
constexpr int TARVOSA_RIDER_ARRAY = 1;        // the class file's byte[], NULL for image data
constexpr int TARVOSA_RIDER_IMAGE_DATA = 2;   // the image class data, NULL for a class file
constexpr int TARVOSA_RIDER_IMAGE_INDEX = 4;  // -1 for a class file
constexpr int TARVOSA_RIDER_POSITION = 5;
constexpr int TARVOSA_RIDER_END = 6;  // offset + length; no end for image data
constexpr int TARVOSA_RIDER_OVERRUN = 7;
constexpr int TARVOSA_RIDER_WORDS = 8;
// Image data has no end: only its own counts bound the reading.
constexpr int32_t TARVOSA_RIDER_NO_END = 0x7FFFFFFF;

// A class-file rider over bytes [offset, offset + length) of the array; NULL when memory is
// short or the range does not lie within the array.
TarvosaObject tarvosaClassReader_createRider(TarvosaThreadContext* ct, TarvosaObject bytes,
                                             int32_t offset, int32_t length);
// An image rider over class i of the image; NULL when memory is short or there is no such class.
TarvosaObject tarvosaClassReader_createImageRider(TarvosaThreadContext* ct, int32_t imageIndex);

uint32_t tarvosaClassReader_readU1(TarvosaThreadContext* ct, TarvosaObject rider);
uint32_t tarvosaClassReader_readU2(TarvosaThreadContext* ct, TarvosaObject rider);
uint32_t tarvosaClassReader_readPlainU2(TarvosaThreadContext* ct, TarvosaObject rider);
uint32_t tarvosaClassReader_readU4(TarvosaThreadContext* ct, TarvosaObject rider);
// Image data: a compressed number; a class file: u2 or u4.
int32_t tarvosaClassReader_readU2OrCompressed(TarvosaThreadContext* ct, TarvosaObject rider);
int32_t tarvosaClassReader_readU4OrCompressed(TarvosaThreadContext* ct, TarvosaObject rider);
// Advances by n; past the end the overrun flag is set and the position stays at the end.
void tarvosaClassReader_skip(TarvosaThreadContext* ct, TarvosaObject rider, int32_t n);
// A count and that many 16-bit values: none stores nothing, one or two go into the record's
// word (first in the low half), more into a new short[] stored in arrayWord. 0 or VM error 2.
int32_t tarvosaClassReader_readPacked16Array(TarvosaThreadContext* ct, TarvosaObject rider,
                                             TarvosaObject record, int32_t word, int32_t arrayWord);
// VM error 23 "class file too short or too long for '%C'" when the rider overran, or when a
// class-file rider did not stop exactly at its end.
int32_t tarvosaClassReader_checkLength(TarvosaThreadContext* ct, TarvosaObject rider,
                                       TarvosaObject cls);
// Copies count bytes at the position into a new byte[] and advances; NULL (rider unchanged but
// for the overrun flag) when they are not there or memory is short.
TarvosaObject tarvosaClassReader_readBytes(TarvosaThreadContext* ct, TarvosaObject rider,
                                           int32_t count);
// The same into native memory: 0 (rider unchanged but for the overrun flag) when the bytes are
// not there.
int32_t tarvosaClassReader_readInto(TarvosaThreadContext* ct, TarvosaObject rider, uint8_t* out,
                                    int32_t count);

inline int32_t tarvosaClassReader_isImage(TarvosaObject rider) {
  return tarvosaGC_getField(rider, TARVOSA_RIDER_ARRAY) == 0;
}
inline int32_t tarvosaClassReader_position(TarvosaObject rider) {
  return static_cast<int32_t>(tarvosaGC_getField(rider, TARVOSA_RIDER_POSITION));
}
inline int32_t tarvosaClassReader_overrun(TarvosaObject rider) {
  return tarvosaGC_getField(rider, TARVOSA_RIDER_OVERRUN) != 0;
}
inline int32_t tarvosaClassReader_remaining(TarvosaObject rider) {
  return static_cast<int32_t>(tarvosaGC_getField(rider, TARVOSA_RIDER_END)) -
         tarvosaClassReader_position(rider);
}
inline int32_t tarvosaClassReader_done(TarvosaObject rider) {
  return tarvosaClassReader_overrun(rider) || tarvosaClassReader_remaining(rider) == 0;
}
// The image class data of an image rider (NULL for a class file), and its image index.
inline const uint8_t* tarvosaClassReader_imageData(TarvosaObject rider) {
  return tarvosaWord_toPointer<const uint8_t>(tarvosaGC_getField(rider, TARVOSA_RIDER_IMAGE_DATA));
}
inline int32_t tarvosaClassReader_imageIndex(TarvosaObject rider) {
  return static_cast<int32_t>(tarvosaGC_getField(rider, TARVOSA_RIDER_IMAGE_INDEX));
}
