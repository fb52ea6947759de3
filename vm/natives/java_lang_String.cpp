// Natives of java.lang.String, whose objects are the VM's char arrays with the class word
// String: storage, character copies, comparison, search, hashing with a cached hash, interning.
// Character loops poll the yield point with their strings on the root stack.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/jstring.h"
#include "tarvosa/object.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Characters handled between two polls of the yield point.
constexpr int32_t POLL_CHARS = 256;

static int32_t lengthOf(TarvosaObject chars) { return tarvosaArray_length(chars); }

static void pollEvery(TarvosaThreadContext* ct, int32_t i) {
  if (i % POLL_CHARS == POLL_CHARS - 1) tarvosaScheduler_poll(ct);
}

extern "C" void Tar_java_lang_String_allocString(TarvosaThreadContext* ct, TarvosaObject self,
                                                 int32_t length) {
  if (tarvosaAlloc_initCharArray(ct, self, length) == NULL)
    tarvosaException_throwOutOfMemoryError(ct);
}

extern "C" int32_t Tar_java_lang_String_length(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return lengthOf(self);
}

// A range of n characters from pos must lie inside chars.
static void checkRange(TarvosaThreadContext* ct, TarvosaObject chars, int32_t pos, int32_t n) {
  int32_t length = lengthOf(chars);
  if (pos < 0 || pos > length - n)
    tarvosaException_throwStringIndexOutOfBounds(ct, pos, 0, length - n);
}

extern "C" void Tar_java_lang_String_copyChars(TarvosaThreadContext* ct, TarvosaObject src,
                                               int32_t srcPos, TarvosaObject dst, int32_t dstPos,
                                               int32_t n) {
  if (src == NULL) tarvosaException_throwNullPointerExceptionText(ct, "String.copyChars: src");
  if (dst == NULL) tarvosaException_throwNullPointerExceptionText(ct, "String.copyChars: dst");
  if (n <= 0) return;
  checkRange(ct, src, srcPos, n);
  checkRange(ct, dst, dstPos, n);
  tarvosaGC_copyArrayShorts(ct, src, srcPos, dst, dstPos, n);
}

// In place: the characters past length become 0 and the array becomes the string.
extern "C" TarvosaObject Tar_java_lang_String_cast2string(TarvosaThreadContext* ct,
                                                          TarvosaObject array, int32_t length) {
  if (array == NULL) tarvosaException_throwInternalErrorNoMessage(ct);
  int32_t total = lengthOf(array);
  for (int32_t i = length; i < total; i++) {
    tarvosaArray_setChar(array, i, 0);
    pollEvery(ct, i);
  }
  TarvosaObject stringClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING);
  tarvosaGC_storeRef(ct, array + OBJECT_JAVA_CLASS, stringClass);
  array[ARRAY_LENGTH_DEPTH] = (static_cast<TarvosaWord>(length) << 4) |
                              (array[ARRAY_LENGTH_DEPTH] & TARVOSA_ARRAY_DEPTH_MASK);
  return array;
}

extern "C" TarvosaObject Tar_java_lang_String_makeImmortal0(TarvosaThreadContext* ct,
                                                            TarvosaObject object) {
  if (object == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaGC_setAreaIndex(object, tarvosaAlloc_permanentArea(ct));
  return object;
}

extern "C" uint32_t Tar_java_lang_String_charAt(TarvosaThreadContext* ct, TarvosaObject self,
                                                int32_t index) {
  int32_t length = lengthOf(self);
  if (index < 0 || index >= length)
    tarvosaException_throwStringIndexOutOfBounds(ct, index, 0, length - 1);
  return tarvosaArray_getChar(self, index);
}

static int32_t computeHash(TarvosaThreadContext* ct, TarvosaObject chars) {
  uint32_t h = 0;
  tarvosaGC_pushRoot(ct, chars);
  for (int32_t i = 0, n = lengthOf(chars); i < n; i++) {
    h = 31 * h + tarvosaArray_getChar(chars, i);
    pollEvery(ct, i);
  }
  tarvosaGC_popRoot(ct);
  return static_cast<int32_t>(h);
}

extern "C" int32_t Tar_java_lang_String_hashCode(TarvosaThreadContext* ct, TarvosaObject self) {
  int32_t at = tarvosaString_hashCharPosition(self);
  if (at < 0) return computeHash(ct, self);
  uint32_t cached = tarvosaArray_getChar(self, at) | (tarvosaArray_getChar(self, at + 1) << 16);
  if (cached != 0) return static_cast<int32_t>(cached);
  int32_t h = computeHash(ct, self);
  tarvosaArray_setChar(self, at, static_cast<uint32_t>(h) & 0xFFFF);
  tarvosaArray_setChar(self, at + 1, static_cast<uint32_t>(h) >> 16);
  return h;
}

// Two characters per word, the 0 that pads an odd length included, from the end.
extern "C" int32_t Tar_java_lang_String_equals(TarvosaThreadContext* ct, TarvosaObject self,
                                               TarvosaObject other) {
  if (other == self) return 1;
  if (other == NULL ||
      tarvosaObject_class(other) != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING))
    return 0;
  int32_t n = lengthOf(self);
  if (lengthOf(other) != n) return 0;
  tarvosaGC_pushRoot(ct, self);
  tarvosaGC_pushRoot(ct, other);
  int32_t equal = 1;
  for (int32_t w = (n + 1) / 2 - 1; w >= 0 && equal; w--) {
    equal = *tarvosaArray_wordAddress(self, w) == *tarvosaArray_wordAddress(other, w);
    pollEvery(ct, w);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return equal;
}

static int32_t matchesAt(TarvosaObject chars, int32_t p, TarvosaObject str, int32_t m) {
  for (int32_t k = 0; k < m; k++) {
    if (tarvosaArray_getChar(chars, p + k) != tarvosaArray_getChar(str, k)) return 0;
  }
  return 1;
}

extern "C" int32_t Tar_java_lang_String_indexOf(TarvosaThreadContext* ct, TarvosaObject chars,
                                                int32_t count, TarvosaObject str, int32_t from) {
  if (str == NULL) tarvosaException_throwNullPointerExceptionText(ct, "String.indexOf: string");
  if (chars == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (count > lengthOf(chars)) tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage(ct);
  if (from < 0) from = 0;
  int32_t m = lengthOf(str);
  if (m == 0) return from;
  tarvosaGC_pushRoot(ct, chars);
  tarvosaGC_pushRoot(ct, str);
  int32_t found = -1;
  for (int32_t p = from; p <= count - m && found < 0; p++) {
    if (matchesAt(chars, p, str, m)) found = p;
    pollEvery(ct, p);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return found;
}

extern "C" TarvosaObject Tar_java_lang_String_findInternedSystemString(TarvosaThreadContext* ct,
                                                                       TarvosaObject self) {
  // A lookup: not found is NULL, never an error (a VM error left by earlier work is not this
  // call's).
  return tarvosaCPool_internString(ct, self);
}

extern "C" void Tar_java_lang_String_setCharacter(TarvosaThreadContext* ct, TarvosaObject self,
                                                  int32_t index, uint32_t c) {
  int32_t length = lengthOf(self);
  if (index < 0 || index >= length)
    tarvosaException_throwStringIndexOutOfBounds(ct, index, 0, length - 1);
  tarvosaArray_setChar(self, index, c);
}

// Characters of a tree leaf: 32 bytes. Both strings start at a leaf's start, so their leaves
// line up; a contiguous string's characters follow each other all the way.
constexpr int32_t LEAF_CHARS = TARVOSA_BLOCK_WORDS * 2;
static_assert(POLL_CHARS % LEAF_CHARS == 0, "polls fall at the end of a leaf");

// Leaf by leaf, polling after the same characters as a walk of one character at a time.
extern "C" int32_t Tar_java_lang_String_compareTo(TarvosaThreadContext* ct, TarvosaObject self,
                                                  TarvosaObject other) {
  if (other == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  int32_t n = lengthOf(self), m = lengthOf(other);
  int32_t limit = n < m ? n : m;
  tarvosaGC_pushRoot(ct, self);
  tarvosaGC_pushRoot(ct, other);
  int32_t difference = n - m;
  for (int32_t i = 0; i < limit; i += LEAF_CHARS) {
    auto a = static_cast<const uint16_t*>(tarvosaArray_elementAddress(self, i, 1));
    auto b = static_cast<const uint16_t*>(tarvosaArray_elementAddress(other, i, 1));
    int32_t count = limit - i < LEAF_CHARS ? limit - i : LEAF_CHARS;
    int32_t k = 0;
    while (k < count && a[k] == b[k]) k++;
    if (k < count) {
      difference = a[k] - b[k];
      break;
    }
    pollEvery(ct, i + count - 1);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return difference;
}
