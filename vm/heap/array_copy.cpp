// Array copies: System.arraycopy for every element kind, segment-wise walks of tree arrays, and
// copies between arrays and native buffers. Reference stores into heap words go through here too.
#include <string.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"

// Reference copies store at most this many elements between polls (each store is shaded).
static constexpr uint32_t REF_PIECE = TARVOSA_COPY_PIECE_BYTES / 4;

// Kinds are log2 of the element width in bits, so subtracting 3 gives log2 of the bytes: kind 5
// gives 1 << 2 = 4 bytes, kind 3 gives 1 byte.
static uint32_t widthOf(uint32_t kind) { return 1u << (kind - 3); }
// Log2 of the elements in one tree leaf. Together with widthOf this makes a leaf 32 bytes for
// every kind: kind 5 has 1 << 3 = 8 elements of 4 bytes, kind 6 has 1 << 2 = 4 elements of 8
// bytes.
static uint32_t leafShift(uint32_t kind) { return 8 - kind; }

// ---- Reference stores that set reference bits ---------------------------------------------

static void traceWord(TarvosaHeap* heap, TarvosaWord* word) {
  // Reference bits are kept as one byte per block, one bit per word, so the block's place selects
  // the byte and the word's position in the block selects the bit.
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, word);
  // Shifting by 2 drops the byte offset within a 4-byte word, and the remainder is the word's
  // position in its block. With 8 words to a block, an address ending in 0x34 gives 13 % 8 = 5,
  // hence mask 0x20.
  uint32_t bit = (tarvosaGC_toWord(word) >> 2) % TARVOSA_BLOCK_WORDS;
  // The old byte is read and merged because the write replaces the marks of all the block's words
  // at once.
  tarvosaGC_setRefByte(at, static_cast<uint8_t>(tarvosaGC_refByte(at) | (1u << bit)));
}

// Stores a reference into an array slot and marks the slot as traced. The bit is set whether or
// not it was set before, and only after the store, so the word already holds the new reference
// when it becomes traced.
void tarvosaArray_setSlotRef(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                             TarvosaObject ref) {
  TarvosaWord* word = tarvosaArray_wordAddress(array, index);
  tarvosaGC_storeRef(ct, word, ref);
  traceWord(ct->heap, word);
}

// A word that was raw data is cleared before it becomes traced, so no stale value is followed.
void tarvosaGC_setFieldRef(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index,
                           TarvosaObject ref) {
  TarvosaWord* word = tarvosaGC_fieldAddress(obj, index);
  // Only a word not yet marked takes the clearing path. One that is already a reference keeps its
  // old value up to the store below, and its bit needs no change.
  if (!tarvosaGC_isRefWord(ct->heap, word)) {
    *word = 0;
    traceWord(ct->heap, word);
  }
  // Both paths end here, so the new reference goes through the barrier whether or not the word was
  // traced before.
  tarvosaGC_storeRef(ct, word, ref);
}

// Stores raw data in a field that may have held a reference. The reference bit is cleared before
// the value is written, the mirror of tarvosaGC_setFieldRef, so the raw value is not put into a
// word still marked as a reference.
void tarvosaGC_setFieldWord(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index,
                            TarvosaWord value) {
  TarvosaWord* word = tarvosaGC_fieldAddress(obj, index);
  if (tarvosaGC_isRefWord(ct->heap, word)) {
    TarvosaBlockPlace at = tarvosaGC_blockPlace(ct->heap, word);
    uint32_t bit = (tarvosaGC_toWord(word) >> 2) % TARVOSA_BLOCK_WORDS;
    // The inverted mask clears this word's bit alone; the other words of the block keep their
    // marks.
    tarvosaGC_setRefByte(at, static_cast<uint8_t>(tarvosaGC_refByte(at) & ~(1u << bit)));
  }
  *word = value;
}

// ---- Cursors ------------------------------------------------------------------------------

void tarvosaArray_cursorInit(TarvosaObject array, TarvosaArrayCursor* cursor, uint32_t startIndex,
                             uint32_t kind) {
  // After this call, node[k] and index[k] for k below the depth name the pointer block and the
  // slot taken at each level, while node[depth] and index[depth] name the run of elements and the
  // position in it. The other cursor functions rely on that.
  uint32_t d = tarvosaArray_depth(array);
  cursor->length = static_cast<uint32_t>(tarvosaArray_length(array));
  cursor->depth = d;
  // At depth 0 the elements lie directly behind the header, so there is no pointer level to walk
  // and the single index is the element index itself.
  if (d == 0) {
    cursor->node[0] = array + ARRAY_ELEMENTS;
    cursor->index[0] = startIndex;
    return;
  }
  // The top pointers are header words 4-7: the walk starts 4 top slots further on.
  uint32_t shift = 3 * d + leafShift(kind) - 3;
  // The shift is log2 of the elements under one top slot. For 4-byte elements at depth 2 it is 6,
  // so start index 100 becomes 100 + (4 << 6) = 356. The sum is made in 64 bits because the added
  // offset grows with the depth and could outgrow 32 bits.
  uint64_t position = startIndex + (uint64_t{ARRAY_ELEMENTS} << shift);
  TarvosaWord* block = array;
  // Each level takes three bits fewer, as a block holds 8 pointers. Continuing with 356: slot 356
  // >> 6 = 5 leaves 36, then slot 36 >> 3 = 4 leaves 4, the element's index in the leaf. For
  // 8-byte elements the last decrement wraps below zero, but the loop ends before that shift is
  // used.
  for (uint32_t k = 0; k < d; k++, shift -= 3) {
    cursor->node[k] = block;
    cursor->index[k] = static_cast<uint32_t>(position >> shift);
    position -= uint64_t{cursor->index[k]} << shift;
    block = tarvosaGC_toBlock(block[cursor->index[k]]);
  }
  cursor->node[d] = block;
  cursor->index[d] = static_cast<uint32_t>(position);
}

// Returns the address of the cursor's current element and sets count to the elements that follow
// in one piece, itself included. That is the rest of the array at depth 0, or the rest of the leaf
// in a tree: index 2 in a leaf of 8 gives 6. The tree count ignores the array's length, so callers
// must also limit each step by what they still have to copy.
uint8_t* tarvosaArray_cursorSegment(const TarvosaArrayCursor* cursor, uint32_t kind,
                                    uint32_t* count) {
  uint32_t d = cursor->depth;
  uint32_t start = cursor->index[d];
  *count = d == 0 ? cursor->length - start : (1u << leafShift(kind)) - start;
  return reinterpret_cast<uint8_t*>(cursor->node[d]) + start * widthOf(kind);
}

// Moves a tree cursor to the start of the next leaf, whatever its position in the current one.
// Call it only while elements remain: the climb stops at level 0 without checking that the top
// block has a further slot. A contiguous array has no next segment, hence the assertion.
uint8_t* tarvosaArray_cursorNext(TarvosaArrayCursor* cursor, uint32_t kind, uint32_t* count) {
  uint32_t d = cursor->depth;
  TARVOSA_ASSERT(d > 0);
  // Climbs from the lowest pointer level past each block whose last slot is in use. At depth 2
  // with indexes 5 and 7, level 1 is exhausted, so level 0 moves on to slot 6.
  int32_t k = static_cast<int32_t>(d) - 1;
  while (k > 0 && cursor->index[k] >= TARVOSA_BLOCK_WORDS - 1) k--;
  cursor->index[k]++;
  // Everything below the advanced level is reloaded from the top down, since each node is read
  // through the slot chosen in its parent. All these levels restart at slot 0, so the new segment
  // is a whole leaf.
  for (uint32_t level = static_cast<uint32_t>(k) + 1; level <= d; level++) {
    cursor->node[level] = tarvosaGC_toBlock(cursor->node[level - 1][cursor->index[level - 1]]);
    cursor->index[level] = 0;
  }
  return tarvosaArray_cursorSegment(cursor, kind, count);
}

// ---- Copies between two arrays ------------------------------------------------------------

// Piece by piece between polls; the caller holds both arrays as roots across the polls. Within
// one array the pieces go in the direction that reads every byte before it is overwritten.
static void copyContiguous(uint32_t kind, TarvosaObject dst, TarvosaThreadContext* ct,
                           TarvosaObject src, uint32_t srcPos, uint32_t dstPos, uint32_t n) {
  // Note the parameter order: dst comes ahead of src here and in copyTrees, the reverse of
  // arrayCopy. Both have the same type, so the compiler does not catch a swap.
  uint32_t width = widthOf(kind);
  // Both addresses are computed once and used across all polls, which works only because the
  // rooted arrays stay where they are.
  uint8_t* from = reinterpret_cast<uint8_t*>(src + ARRAY_ELEMENTS) + srcPos * width;
  uint8_t* to = reinterpret_cast<uint8_t*>(dst + ARRAY_ELEMENTS) + dstPos * width;
  uint32_t bytes = n * width;
  // Copying towards higher addresses must start at the end, or an early piece would overwrite
  // source bytes that a later piece still has to read. For two different arrays either direction
  // gives the same result.
  int backwards = to > from;
  for (uint32_t done = 0; done < bytes;) {
    // The first piece starts without a poll, so a copy that fits in one piece does not poll at
    // all.
    if (done > 0) tarvosaScheduler_poll(ct);
    uint32_t piece = bytes - done;
    if (piece > TARVOSA_COPY_PIECE_BYTES) piece = TARVOSA_COPY_PIECE_BYTES;
    // Backward pieces are counted from the end. For 2.5 pieces of data they start at 1.5, 0.5 and
    // 0 pieces, so the short one comes last, at the lowest address.
    uint32_t at = backwards ? bytes - done - piece : done;
    // The direction of the loop protects one piece from another; memmove handles the overlap of
    // source and target inside a single piece.
    memmove(to + at, from + at, piece);
    done += piece;
  }
}

// Primitive elements between two different arrays of the given kind, at least one a tree;
// both are held as roots.
static void copyTrees(uint32_t kind, TarvosaObject dst, TarvosaThreadContext* ct, TarvosaObject src,
                      uint32_t srcPos, uint32_t dstPos, uint32_t n) {
  TarvosaArrayCursor from, to;
  tarvosaArray_cursorInit(src, &from, srcPos, kind);
  tarvosaArray_cursorInit(dst, &to, dstPos, kind);
  uint32_t fromLeft, toLeft, width = widthOf(kind);
  uint8_t* a = tarvosaArray_cursorSegment(&from, kind, &fromLeft);
  uint8_t* b = tarvosaArray_cursorSegment(&to, kind, &toLeft);
  for (;;) {
    // A step ends at whichever comes first: the end of the request, of the source segment or of
    // the target segment. As at least one side is a tree, it covers at most one 32-byte leaf, so
    // no further piece limit is needed between polls.
    uint32_t c = n < fromLeft ? n : fromLeft;
    if (toLeft < c) c = toLeft;
    memcpy(b, a, c * width);
    n -= c;
    // Leaving before the cursors advance matters: stepping on after the last element could run
    // past a tree's last leaf or trip the assertion for a contiguous array. A contiguous side runs
    // out only together with n, provided the range lies within the array.
    if (n == 0) break;
    tarvosaScheduler_poll(ct);
    // Each side advances on its own, as their leaf boundaries need not line up. With 2 elements
    // left in the source leaf and 8 in the target leaf, 2 are copied, the source moves to its next
    // leaf, and the target continues in the same leaf with 6 left.
    a = (fromLeft -= c) == 0 ? tarvosaArray_cursorNext(&from, kind, &fromLeft) : a + c * width;
    b = (toLeft -= c) == 0 ? tarvosaArray_cursorNext(&to, kind, &toLeft) : b + c * width;
  }
}

// Within one tree array, or references within one array: element by element in the direction
// that keeps overlapping ranges intact.
static void copyWithin(uint32_t kind, TarvosaThreadContext* ct, TarvosaObject array,
                       uint32_t srcPos, uint32_t dstPos, uint32_t n, int refs) {
  uint32_t sizeLog2 = kind - 3;
  for (uint32_t i = 0; i < n; i++) {
    // Moving 3 elements from 0 to 1 visits offsets 2, 1, 0, so element 2 is saved into slot 3
    // before slot 2 is overwritten. When the target lies lower, ascending order does the same.
    uint32_t e = srcPos < dstPos ? n - 1 - i : i;
    // Addresses are looked up again for every element, because a cursor can only move forward and
    // this loop may have to run backwards.
    void* from = tarvosaArray_elementAddress(array, srcPos + e, sizeLog2);
    void* to = tarvosaArray_elementAddress(array, dstPos + e, sizeLog2);
    // References go through the store barrier one at a time; primitive elements are copied as
    // plain bytes of the kind's width.
    if (refs)
      tarvosaGC_storeRef(ct, static_cast<TarvosaWord*>(to),
                         tarvosaGC_toBlock(*static_cast<TarvosaWord*>(from)));
    else memcpy(to, from, widthOf(kind));
    tarvosaScheduler_poll(ct);
  }
}

// The System.arraycopy entry of every primitive kind.
static void arrayCopy(uint32_t kind, TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                      TarvosaObject dst, int32_t dstPos, int32_t n) {
  // An empty or negative count returns before any root is pushed. Positions are not checked here:
  // they are converted to unsigned, so the caller must have verified that both ranges lie within
  // their arrays.
  if (n <= 0) return;
  tarvosaGC_pushRoot(ct, src);
  tarvosaGC_pushRoot(ct, dst);
  uint32_t from = static_cast<uint32_t>(srcPos), to = static_cast<uint32_t>(dstPos);
  // Two contiguous arrays take the fast path even when they are the same array, since
  // copyContiguous copes with overlap. copyTrees does not, as it uses memcpy and runs forwards, so
  // a tree copied onto itself has to go to copyWithin.
  int contiguous = tarvosaArray_depth(src) == 0 && tarvosaArray_depth(dst) == 0;
  if (contiguous) copyContiguous(kind, dst, ct, src, from, to, n);
  else if (src != dst) copyTrees(kind, dst, ct, src, from, to, n);
  else copyWithin(kind, ct, src, from, to, n, 0);
  // These two pops match the two pushes above; a new exit between them would leave the root stack
  // unbalanced.
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

void tarvosaGC_copyArrayBytes(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                              TarvosaObject dst, int32_t dstPos, int32_t n) {
  arrayCopy(TARVOSA_KIND_BYTE, ct, src, srcPos, dst, dstPos, n);
}
void tarvosaGC_copyArrayShorts(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                               TarvosaObject dst, int32_t dstPos, int32_t n) {
  arrayCopy(TARVOSA_KIND_SHORT, ct, src, srcPos, dst, dstPos, n);
}
void tarvosaGC_copyArrayInts(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                             TarvosaObject dst, int32_t dstPos, int32_t n) {
  arrayCopy(TARVOSA_KIND_INT, ct, src, srcPos, dst, dstPos, n);
}
void tarvosaGC_copyArrayLongs(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                              TarvosaObject dst, int32_t dstPos, int32_t n) {
  arrayCopy(TARVOSA_KIND_LONG, ct, src, srcPos, dst, dstPos, n);
}

// Every element is stored with the write barrier, piece by piece between polls.
static void copyReferencesBetween(TarvosaThreadContext* ct, TarvosaObject src, uint32_t srcPos,
                                  TarvosaObject dst, uint32_t dstPos, uint32_t n) {
  TarvosaArrayCursor from, to;
  // References are walked with the int kind because both are 4 bytes wide, which gives 8 to a
  // leaf.
  tarvosaArray_cursorInit(src, &from, srcPos, TARVOSA_KIND_INT);
  tarvosaArray_cursorInit(dst, &to, dstPos, TARVOSA_KIND_INT);
  uint32_t fromLeft, toLeft;
  TarvosaWord* a = reinterpret_cast<TarvosaWord*>(
      tarvosaArray_cursorSegment(&from, TARVOSA_KIND_INT, &fromLeft));
  TarvosaWord* b =
      reinterpret_cast<TarvosaWord*>(tarvosaArray_cursorSegment(&to, TARVOSA_KIND_INT, &toLeft));
  for (;;) {
    uint32_t c = n < fromLeft ? n : fromLeft;
    if (toLeft < c) c = toLeft;
    // This limit matters when both arrays are contiguous and a segment can be the whole range; it
    // bounds the number of barrier stores between two polls.
    if (REF_PIECE < c) c = REF_PIECE;
    // The words are not copied in bulk, since each one has to pass through tarvosaGC_storeRef.
    for (uint32_t i = 0; i < c; i++) tarvosaGC_storeRef(ct, b + i, tarvosaGC_toBlock(a[i]));
    n -= c;
    if (n == 0) break;
    tarvosaScheduler_poll(ct);
    // A step cut short by the piece limit leaves both counts above zero, so the pointers simply
    // move on within the same segments. A new segment is fetched only when a count reaches zero.
    a = (fromLeft -= c) == 0 ? reinterpret_cast<TarvosaWord*>(
                                   tarvosaArray_cursorNext(&from, TARVOSA_KIND_INT, &fromLeft))
                             : a + c;
    b = (toLeft -= c) == 0 ? reinterpret_cast<TarvosaWord*>(
                                 tarvosaArray_cursorNext(&to, TARVOSA_KIND_INT, &toLeft))
                           : b + c;
  }
}

void tarvosaGC_copyArrayReferences(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                                   TarvosaObject dst, int32_t dstPos, int32_t n) {
  if (n <= 0) return;
  tarvosaGC_pushRoot(ct, src);
  tarvosaGC_pushRoot(ct, dst);
  // Unlike the primitive copy, this choice does not look at the depth: cursors serve contiguous
  // arrays and trees alike, but run only forwards. A copy inside one array therefore goes to
  // copyWithin, which picks its direction.
  if (src != dst) {
    copyReferencesBetween(ct, src, static_cast<uint32_t>(srcPos), dst,
                          static_cast<uint32_t>(dstPos), n);
  } else {
    copyWithin(TARVOSA_KIND_INT, ct, src, static_cast<uint32_t>(srcPos),
               static_cast<uint32_t>(dstPos), n, 1);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

// ---- Copies to and from native buffers ----------------------------------------------------

// Which way a segment goes: from the array into the buffer, or from the buffer into the array.
enum { TO_BUFFER, TO_ARRAY };

// Segment by segment; polls between segments when asked (always in VM state then).
static void copySegments(TarvosaThreadContext* ct, uint32_t kind, int direction,
                         TarvosaObject array, uint32_t index, uint8_t* buffer, uint32_t n,
                         int poll) {
  uint32_t width = widthOf(kind);
  TarvosaArrayCursor cursor;
  tarvosaArray_cursorInit(array, &cursor, index, kind);
  uint32_t left;
  uint8_t* segment = tarvosaArray_cursorSegment(&cursor, kind, &left);
  for (;;) {
    uint32_t c = n < left ? n : left;
    // Only a contiguous array can offer a segment larger than a piece, as tree leaves are 32
    // bytes. Without polling there is no reason to split, and the whole range is copied in one
    // memcpy.
    if (poll && cursor.depth == 0 && c * width > TARVOSA_COPY_PIECE_BYTES) {
      c = TARVOSA_COPY_PIECE_BYTES / width;
    }
    if (direction == TO_BUFFER) memcpy(buffer, segment, c * width);
    else memcpy(segment, buffer, c * width);
    n -= c;
    buffer += c * width;
    // The return comes before the poll and the cursor step, so no segment beyond the requested
    // range is looked up.
    if (n == 0) return;
    if (poll) tarvosaScheduler_poll(ct);
    segment =
        (left -= c) == 0 ? tarvosaArray_cursorNext(&cursor, kind, &left) : segment + c * width;
  }
}

// The array stays rooted, so it neither moves nor goes while the copy runs off the CPU. A caller
// in native state passes no context: it holds a reference to the array itself.
static void copyToBuffer(TarvosaThreadContext* ct, uint32_t kind, TarvosaObject array,
                         int32_t index, void* cbuf, int32_t cpos, int32_t n, int changeState) {
  if (n <= 0) return;
  // The buffer position counts elements, not bytes: position 3 with 4-byte elements starts 12
  // bytes in.
  uint8_t* buffer = static_cast<uint8_t*>(cbuf) + static_cast<uint32_t>(cpos) * widthOf(kind);
  if (ct != NULL) tarvosaGC_pushRoot(ct, array);
  // The order is nested on purpose: the root is pushed before the thread enters native state and
  // popped after it has left, so the array is covered for the whole time. Polling is off for the
  // copy, as it is allowed only in VM state.
  if (changeState) tarvosaThread_enterNative(ct);
  copySegments(ct, kind, TO_BUFFER, array, static_cast<uint32_t>(index), buffer,
               static_cast<uint32_t>(n), 0);
  if (changeState) tarvosaThread_leaveNative(ct);
  if (ct != NULL) tarvosaGC_popRoot(ct);
}

// The counterpart of copyToBuffer, but without a change of thread state: long copies into the heap
// poll between segments instead, with the array rooted meanwhile. Polling needs a context, so ct
// may be null only when poll is 0.
static void copyFromBuffer(TarvosaThreadContext* ct, uint32_t kind, const void* cbuf, int32_t cpos,
                           TarvosaObject array, int32_t index, int32_t n, int poll) {
  if (n <= 0) return;
  const uint8_t* buffer =
      static_cast<const uint8_t*>(cbuf) + static_cast<uint32_t>(cpos) * widthOf(kind);
  if (ct != NULL) tarvosaGC_pushRoot(ct, array);
  // Casting away const is harmless here, because with TO_ARRAY copySegments only reads from the
  // buffer.
  copySegments(ct, kind, TO_ARRAY, array, static_cast<uint32_t>(index),
               const_cast<uint8_t*>(buffer), static_cast<uint32_t>(n), poll);
  if (ct != NULL) tarvosaGC_popRoot(ct);
}

// The four entries without Raw in their names switch to native state around the copy and therefore
// need a context.
void tarvosaGC_copyToCArrayBytes(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                 void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_BYTE, array, index, cbuf, cpos, n, 1);
}
void tarvosaGC_copyToCArrayShorts(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                  void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_SHORT, array, index, cbuf, cpos, n, 1);
}
void tarvosaGC_copyToCArrayInts(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_INT, array, index, cbuf, cpos, n, 1);
}
void tarvosaGC_copyToCArrayLongs(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                 void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_LONG, array, index, cbuf, cpos, n, 1);
}
// The Raw entries leave the thread state alone, so they also serve callers already in native
// state, which may pass a null context.
void tarvosaGC_copyToCArrayBytesRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                    void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_BYTE, array, index, cbuf, cpos, n, 0);
}
void tarvosaGC_copyToCArrayShortsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                     void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_SHORT, array, index, cbuf, cpos, n, 0);
}
void tarvosaGC_copyToCArrayIntsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                   void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_INT, array, index, cbuf, cpos, n, 0);
}
void tarvosaGC_copyToCArrayLongsRaw(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                    void* cbuf, int32_t cpos, int32_t n) {
  copyToBuffer(ct, TARVOSA_KIND_LONG, array, index, cbuf, cpos, n, 0);
}

// These four entries poll during the copy, so they must be called in VM state with a context.
void tarvosaGC_copyToJavaArrayBytes(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                    TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_BYTE, cbuf, cpos, array, index, n, 1);
}
void tarvosaGC_copyToJavaArrayShorts(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                     TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_SHORT, cbuf, cpos, array, index, n, 1);
}
void tarvosaGC_copyToJavaArrayInts(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                   TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_INT, cbuf, cpos, array, index, n, 1);
}
void tarvosaGC_copyToJavaArrayLongs(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                    TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_LONG, cbuf, cpos, array, index, n, 1);
}
// Raw copies into an array run from start to end without a poll, which lets a caller in native
// state use them without a context.
void tarvosaGC_copyToJavaArrayBytesRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                       TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_BYTE, cbuf, cpos, array, index, n, 0);
}
void tarvosaGC_copyToJavaArrayShortsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                        TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_SHORT, cbuf, cpos, array, index, n, 0);
}
void tarvosaGC_copyToJavaArrayIntsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                      TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_INT, cbuf, cpos, array, index, n, 0);
}
void tarvosaGC_copyToJavaArrayLongsRaw(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                       TarvosaObject array, int32_t index, int32_t n) {
  copyFromBuffer(ct, TARVOSA_KIND_LONG, cbuf, cpos, array, index, n, 0);
}

void tarvosaGC_copyToCArrayReferences(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                      void* cbuf, int32_t cpos, int32_t n) {
  TARVOSA_UNUSED(ct), TARVOSA_UNUSED(array), TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(cbuf), TARVOSA_UNUSED(cpos), TARVOSA_UNUSED(n);
  tarvosaError_fatalNotImplemented("tarvosaGC_copyToCArrayReferences");
}
void tarvosaGC_copyToJavaArrayReferences(TarvosaThreadContext* ct, const void* cbuf, int32_t cpos,
                                         TarvosaObject array, int32_t index, int32_t n) {
  TARVOSA_UNUSED(ct), TARVOSA_UNUSED(cbuf), TARVOSA_UNUSED(cpos);
  TARVOSA_UNUSED(array), TARVOSA_UNUSED(index), TARVOSA_UNUSED(n);
  tarvosaError_fatalNotImplemented("tarvosaGC_copyToJavaArrayReferences");
}

// ---- Copies by element kind ------------------------------------------------------------------

using ArrayCopier = void (*)(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject, int32_t,
                             int32_t);

// The copier of an element type id: one per element size, references with the barrier.
static ArrayCopier copierOf(int32_t typeId) {
  // Types of equal width share a copier because elements are moved as raw bytes; a float or double
  // keeps its exact bit pattern. References need their own case although they are as wide as an
  // int, since their stores need the barrier.
  switch (typeId) {
    case TYPE_ID_REFERENCE:
      return tarvosaGC_copyArrayReferences;
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return tarvosaGC_copyArrayBytes;
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      return tarvosaGC_copyArrayShorts;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      return tarvosaGC_copyArrayInts;
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      return tarvosaGC_copyArrayLongs;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// Picks the copier from the element type of arrayClass alone and does not compare it with the two
// arrays, so both must really have elements of that type. A wrong class would apply the wrong
// width, or skip the barrier for references.
void tarvosaArray_copyByKind(TarvosaThreadContext* ct, TarvosaObject source, int32_t sourcePos,
                             TarvosaObject dest, int32_t destPos, int32_t count,
                             TarvosaObject arrayClass) {
  TarvosaObject element = tarvosaClass_objectAt(arrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST);
  copierOf(tarvosaClass_typeId(element))(ct, source, sourcePos, dest, destPos, count);
}
