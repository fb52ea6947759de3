// Array element access in both layouts (contiguous runs and block trees), reference stores with
// their write barrier, and bulk copies between arrays and to and from native buffers.
#pragma once

#include "tarvosa/object.h"

// Element kinds: log2 of the element width in bits. A tree leaf holds 2^(8 - kind) elements.
constexpr uint32_t TARVOSA_KIND_BYTE = 3;
constexpr uint32_t TARVOSA_KIND_SHORT = 4;
constexpr uint32_t TARVOSA_KIND_INT = 5;
constexpr uint32_t TARVOSA_KIND_LONG = 6;
// Word 3 keeps a depth of at most 15, so a cursor needs at most 16 levels.
constexpr int TARVOSA_CURSOR_LEVELS = 16;
// Contiguous copies move at most this many bytes between two polls of the yield point.
constexpr uint32_t TARVOSA_COPY_PIECE_BYTES = 1024;

// ---- Element access (both layouts) --------------------------------------------------------

inline uint32_t tarvosaArray_getByte(TarvosaObject array, int32_t index) {
  return *static_cast<const uint8_t*>(tarvosaArray_elementAddress(array, index, 0));
}
inline void tarvosaArray_setByte(TarvosaObject array, int32_t index, uint32_t value) {
  *static_cast<uint8_t*>(tarvosaArray_elementAddress(array, index, 0)) =
      static_cast<uint8_t>(value);
}
inline uint32_t tarvosaArray_getChar(TarvosaObject array, int32_t index) {
  return *static_cast<const uint16_t*>(tarvosaArray_elementAddress(array, index, 1));
}
inline void tarvosaArray_setChar(TarvosaObject array, int32_t index, uint32_t value) {
  *static_cast<uint16_t*>(tarvosaArray_elementAddress(array, index, 1)) =
      static_cast<uint16_t>(value);
}
inline TarvosaWord* tarvosaArray_wordAddress(TarvosaObject array, int32_t index) {
  return static_cast<TarvosaWord*>(tarvosaArray_elementAddress(array, index, 2));
}
inline int32_t tarvosaArray_getInt(TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(*tarvosaArray_wordAddress(array, index));
}
inline void tarvosaArray_setInt(TarvosaObject array, int32_t index, int32_t value) {
  *tarvosaArray_wordAddress(array, index) = static_cast<TarvosaWord>(value);
}
// The VM's own int arrays (constant pools, UTF-8 tables).
inline TarvosaWord tarvosaArray_getWord(TarvosaObject array, int32_t index) {
  return *tarvosaArray_wordAddress(array, index);
}
inline void tarvosaArray_setWord(TarvosaObject array, int32_t index, TarvosaWord value) {
  *tarvosaArray_wordAddress(array, index) = value;
}
// The bits of a float element.
inline uint32_t tarvosaArray_getFloat(TarvosaObject array, int32_t index) {
  return *tarvosaArray_wordAddress(array, index);
}
inline void tarvosaArray_setFloat(TarvosaObject array, int32_t index, uint32_t bits) {
  *tarvosaArray_wordAddress(array, index) = bits;
}
inline TarvosaObject tarvosaArray_getRef(TarvosaObject array, int32_t index) {
  return tarvosaGC_toBlock(*tarvosaArray_wordAddress(array, index));
}
// The stored reference is shaded first (write barrier).
inline TarvosaObject tarvosaArray_setRef(TarvosaThreadContext* ct, TarvosaObject array,
                                         int32_t index, TarvosaObject ref) {
  tarvosaGC_storeRef(ct, tarvosaArray_wordAddress(array, index), ref);
  return ref;
}
// The aligned word pair of a long or double element (4 per leaf).
inline TarvosaWord* tarvosaArray_longAddress(TarvosaObject array, int32_t index) {
  return static_cast<TarvosaWord*>(tarvosaArray_elementAddress(array, index, 3));
}
inline uint64_t tarvosaArray_getLong(TarvosaObject array, int32_t index) {
  return tarvosaMisc_load64(tarvosaArray_longAddress(array, index));
}
inline void tarvosaArray_setLong(TarvosaObject array, int32_t index, TarvosaWord low,
                                 TarvosaWord high) {
  tarvosaMisc_store64(tarvosaArray_longAddress(array, index), low, high);
}
inline uint64_t tarvosaArray_getDouble(TarvosaObject array, int32_t index) {
  return tarvosaArray_getLong(array, index);
}
inline void tarvosaArray_setDouble(TarvosaObject array, int32_t index, TarvosaWord low,
                                   TarvosaWord high) {
  tarvosaArray_setLong(array, index, low, high);
}

// Makes word element index of a VM-internal int array a traced reference holding ref.
void tarvosaArray_setSlotRef(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                             TarvosaObject ref);
// The same for word index of a plain object; a word not yet traced is cleared before its bit is
// set.
void tarvosaGC_setFieldRef(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index,
                           TarvosaObject ref);
// A plain value into word index of a plain object; a traced word stops being traced first, so the
// value is never followed.
void tarvosaGC_setFieldWord(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index,
                            TarvosaWord value);

// ---- Segment-wise walks -------------------------------------------------------------------

// A position inside one array: the block at each level (level 0 the header, or for depth 0 the
// address of the first element word) and the slot taken there (at the last level the element
// inside the leaf, or for depth 0 the start index).
struct TarvosaArrayCursor {
  TarvosaWord* node[TARVOSA_CURSOR_LEVELS];
  uint32_t index[TARVOSA_CURSOR_LEVELS];
  uint32_t length;  // elements of a depth-0 array
  uint32_t depth;
};

void tarvosaArray_cursorInit(TarvosaObject array, TarvosaArrayCursor* cursor, uint32_t startIndex,
                             uint32_t kind);
// The current segment: its address and the elements left in it (to the end of the leaf, or of
// a contiguous array).
uint8_t* tarvosaArray_cursorSegment(const TarvosaArrayCursor* cursor, uint32_t kind,
                                    uint32_t* count);
// Moves to the next leaf and answers it as the new segment.
uint8_t* tarvosaArray_cursorNext(TarvosaArrayCursor* cursor, uint32_t kind, uint32_t* count);

// ---- Copies (positions and counts in elements; the caller checked bounds, types and null) ----

// Copies count elements of the arrays of arrayClass with the copier of its element kind
// (references with the write barrier).
void tarvosaArray_copyByKind(TarvosaThreadContext* ct, TarvosaObject source, int32_t sourcePos,
                             TarvosaObject dest, int32_t destPos, int32_t count,
                             TarvosaObject arrayClass);
// System.arraycopy of each element kind; overlap-safe within one array.
void tarvosaGC_copyArrayBytes(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                              TarvosaObject dst, int32_t dstPos, int32_t n);
void tarvosaGC_copyArrayShorts(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                               TarvosaObject dst, int32_t dstPos, int32_t n);
void tarvosaGC_copyArrayInts(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                             TarvosaObject dst, int32_t dstPos, int32_t n);
void tarvosaGC_copyArrayLongs(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                              TarvosaObject dst, int32_t dstPos, int32_t n);
// References: every stored element shaded.
void tarvosaGC_copyArrayReferences(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                                   TarvosaObject dst, int32_t dstPos, int32_t n);

// Array -> native buffer, copied in native state; the Raw forms change no thread state and take
// no root when given no context (NULL), as callers already in native state do.
void tarvosaGC_copyToCArrayBytes(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                 void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayShorts(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                  void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayInts(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayLongs(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                 void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayBytesRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                    void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayShortsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                     void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayIntsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                   void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToCArrayLongsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                    void* cbuf, int32_t cpos, int32_t n);

// Native buffer -> array, in VM state polling between pieces; the Raw forms do not poll.
void tarvosaGC_copyToJavaArrayBytes(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                    TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayShorts(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                     TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayInts(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                   TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayLongs(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                    TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayBytesRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                       TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayShortsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                        TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayIntsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                      TarvosaObject array, int32_t index, int32_t n);
void tarvosaGC_copyToJavaArrayLongsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                       TarvosaObject array, int32_t index, int32_t n);

// Not provided: each stops the VM with the not-yet-implemented report.
void tarvosaGC_copyToCArrayReferences(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                      void* cbuf, int32_t cpos, int32_t n);
void tarvosaGC_copyToJavaArrayReferences(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                         TarvosaObject array, int32_t index, int32_t n);
