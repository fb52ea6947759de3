// Instance field placement: where each instance field of a class goes, in declaration order,
// filling the free byte, half-word and word slots and keeping longs and doubles in aligned word
// pairs. The class reader and the builder's layout check both place fields with these functions.
#pragma once

#include "tarvosa/field_layout.h"
#include "tarvosa/object.h"

// The placement state while one class's fields are laid out. Slots are byte offsets, 0 = none.
struct TarvosaFieldLayout {
  int32_t words;  // next free word index: the instance size so far
  int32_t freeByte;
  int32_t freeHalf;
  int32_t freeWord;
};

// Words l and l + 1 are positions 2k and 2k + 1 of one block of the object's block tree.
inline bool tarvosaFieldLayout_isWordPair(int32_t l) {
  if (l % 2 != 0 && l < TARVOSA_FIRST_BLOCK_FIELDS) return false;
  if (l + 1 < TARVOSA_FIRST_BLOCK_FIELDS) return true;
  if (l < TARVOSA_FIRST_BLOCK_FIELDS) return false;
  if (l + 1 <= 12) return (l - 5) % 2 == 0;
  if (l <= 12) return false;
  uint32_t d = tarvosaGC_objectTreeDepth(l);
  if (tarvosaGC_objectTreeDepth(l + 1) != d) return false;
  uint32_t t = tarvosaGC_treePosition(l, d);
  return t % 2 == 0 && tarvosaGC_treePosition(l + 1, d) == t + 1;
}

// Starts from the super class's layout word; a class without a super class starts after the
// object header.
inline TarvosaFieldLayout tarvosaFieldLayout_start(bool hasSuper, uint32_t superLayout) {
  if (!hasSuper) return TarvosaFieldLayout{TARVOSA_OBJECT_HEADER_WORDS, 0, 0, 0};
  int32_t half =
      static_cast<int32_t>((superLayout >> TARVOSA_LAYOUT_HALF_SHIFT) & TARVOSA_LAYOUT_HALF_MASK);
  int32_t byte =
      static_cast<int32_t>((superLayout >> TARVOSA_LAYOUT_BYTE_SHIFT) & TARVOSA_LAYOUT_BYTE_MASK);
  return TarvosaFieldLayout{static_cast<int32_t>(superLayout & TARVOSA_LAYOUT_SIZE_MASK), byte,
                            half * 2, 0};
}

// A new word at the end of the instance; its byte offset.
inline int32_t tarvosaFieldLayout_newWord(TarvosaFieldLayout* l) { return 4 * l->words++; }

// The free word slot if there is one, else a new word.
inline int32_t tarvosaFieldLayout_takeWord(TarvosaFieldLayout* l) {
  if (l->freeWord == 0) return tarvosaFieldLayout_newWord(l);
  int32_t at = l->freeWord;
  l->freeWord = 0;
  return at;
}

inline int32_t tarvosaFieldLayout_placeByte(TarvosaFieldLayout* l) {
  int32_t at = l->freeByte;
  if (at != 0) {
    l->freeByte = 0;
  } else if (l->freeHalf != 0) {
    at = l->freeHalf;
    l->freeHalf = 0;
    l->freeByte = at + 1;
  } else {
    at = tarvosaFieldLayout_takeWord(l);
    l->freeByte = at + 1;
    l->freeHalf = at + 2;
  }
  return at;
}

inline int32_t tarvosaFieldLayout_placeHalf(TarvosaFieldLayout* l) {
  int32_t at = l->freeHalf;
  if (at != 0) {
    l->freeHalf = 0;
  } else {
    at = tarvosaFieldLayout_takeWord(l);
    l->freeHalf = at + 2;
  }
  return at;
}

// Words passed over on the way to an aligned pair become the free word slot, the last one winning.
inline int32_t tarvosaFieldLayout_placePair(TarvosaFieldLayout* l) {
  while (!tarvosaFieldLayout_isWordPair(l->words)) l->freeWord = tarvosaFieldLayout_newWord(l);
  int32_t at = 4 * l->words;
  l->words += 2;
  return at;
}

// The byte offset of the next instance field whose descriptor starts with type; -1 for a
// character that starts no field type.
inline int32_t tarvosaFieldLayout_place(TarvosaFieldLayout* l, char type) {
  switch (type) {
    case 'B':
    case 'Z':
      return tarvosaFieldLayout_placeByte(l);
    case 'C':
    case 'S':
      return tarvosaFieldLayout_placeHalf(l);
    case 'F':
    case 'I':
    case 'L':
    case '[':
      return tarvosaFieldLayout_takeWord(l);
    case 'D':
    case 'J':
      return tarvosaFieldLayout_placePair(l);
    default:
      return -1;
  }
}

// The class's layout word: the size, the free slots a subclass may use, and the kept bits of
// layout (its version bits).
inline uint32_t tarvosaFieldLayout_finish(const TarvosaFieldLayout* l, uint32_t layout) {
  uint32_t word = (layout & TARVOSA_LAYOUT_KEPT_BITS) | static_cast<uint32_t>(l->words);
  if (l->freeHalf != 0 && l->freeHalf < TARVOSA_LAYOUT_INHERITED_BYTES)
    word |= static_cast<uint32_t>(l->freeHalf / 2) << TARVOSA_LAYOUT_HALF_SHIFT;
  if (l->freeByte != 0 && l->freeByte < TARVOSA_LAYOUT_INHERITED_BYTES)
    word |= static_cast<uint32_t>(l->freeByte) << TARVOSA_LAYOUT_BYTE_SHIFT;
  return word;
}
