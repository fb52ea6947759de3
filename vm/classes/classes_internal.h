// Helpers shared by the units of the classes subsystem: records sized at run time, byte arrays
// of class data, and the reference test of words that may hold raw values or references.
#pragma once

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/vm.h"

inline int tarvosaClasses_isRefField(TarvosaThreadContext* ct, TarvosaObject obj, int32_t index) {
  return tarvosaGC_isRefField(ct->heap, obj, index);
}
// Word element index of an int array holds a reference (its block's reference bit).
inline int tarvosaClasses_isRefSlot(TarvosaThreadContext* ct, TarvosaObject array, int32_t index) {
  return tarvosaGC_isRefWord(ct->heap, tarvosaArray_wordAddress(array, index));
}

// Where the bytes of a UTF-8 reference are: in the image or a flat heap byte[] (bytes), or in a
// heap byte[] read element by element (array). Neither moves while the reference lives.
struct TarvosaUTF8Text {
  const uint8_t* bytes;
  TarvosaObject array;
  int32_t length;
};
// The text of a reference; a reference to an entry that holds no text reads as empty text.
TarvosaUTF8Text tarvosaUTF8_text(TarvosaThreadContext* ct, TarvosaUTF8 ref);
inline uint32_t tarvosaUTF8_textByte(const TarvosaUTF8Text* text, int32_t i) {
  if (text->bytes != NULL) return text->bytes[i];
  return tarvosaArray_getByte(text->array, i);
}
int32_t tarvosaUTF8_sameText(TarvosaThreadContext* ct, const TarvosaUTF8Text* a,
                             const TarvosaUTF8Text* b);
// The hash of a text's bytes, by which hash tables of texts and classes find it.
uint32_t tarvosaUTF8_textHash(const TarvosaUTF8Text* text);
// The hash of a member's name text.
uint32_t tarvosaClass_memberNameHash(TarvosaThreadContext* ct, TarvosaObject member);
// Name hashes (| 1) of the first slots of a method table, each computed when a scan first meets
// it (0: not yet), so that repeated scans of one table for methods by name read the texts of the
// slots whose names may match only.
constexpr int32_t TARVOSA_HASHED_TABLE_SLOTS = 256;
struct TarvosaTableHashes {
  uint32_t of[TARVOSA_HASHED_TABLE_SLOTS];
};
inline bool tarvosaClass_slotMayMatch(TarvosaThreadContext* ct, TarvosaTableHashes* hashes,
                                      int32_t slot, TarvosaObject method, uint32_t nameHash) {
  if (slot >= TARVOSA_HASHED_TABLE_SLOTS) return true;
  if (hashes->of[slot] == 0) hashes->of[slot] = tarvosaClass_memberNameHash(ct, method) | 1u;
  return hashes->of[slot] == nameHash;
}
// tarvosaClass_findMethodInTable over a table whose slots keep their names between scans.
int32_t tarvosaClass_findMethodInHashedTable(TarvosaThreadContext* ct, TarvosaObject table,
                                             TarvosaUTF8 name, TarvosaUTF8 signature,
                                             TarvosaTableHashes* hashes);
// The class of that name in a loader's class set, or NULL.
TarvosaObject tarvosaLoader_findInClassSet(TarvosaThreadContext* ct, TarvosaObject set,
                                           const TarvosaUTF8Text* name);
// Order of two texts (tarvosaUTF8_compare) and of a text against a string's characters
// (tarvosaUTF8_compareWithString), for searches that read their key's text once.
int32_t tarvosaUTF8_compareTexts(TarvosaThreadContext* ct, const TarvosaUTF8Text* a,
                                 const TarvosaUTF8Text* b);
int32_t tarvosaUTF8_compareTextWithString(TarvosaThreadContext* ct, const TarvosaUTF8Text* text,
                                          TarvosaObject string);
// Hashes of a text's characters and of a string's, the same when the two compare equal.
uint32_t tarvosaUTF8_textCharHash(TarvosaThreadContext* ct, const TarvosaUTF8Text* text);
uint32_t tarvosaString_charHash(TarvosaThreadContext* ct, TarvosaObject string);
// 1 when the class is in ERROR because it failed to load or link; a class whose static
// initialiser failed had been linked and serves its subtypes as a super type all the same.
int32_t tarvosaClass_failedLinking(TarvosaObject cls);
// Two class names share their package when neither holds a '/' past their common prefix.
int32_t tarvosaClass_namesSamePackage(const TarvosaUTF8Text& ta, const TarvosaUTF8Text& tb);
// tarvosaClass_skipSignatureType over a text read once by a caller that walks a signature.
int32_t tarvosaClass_skipTypeInText(const TarvosaUTF8Text* signature, int32_t pos);
// tarvosaClass_methodMatchesUTF8 over texts read once by a caller that scans.
int32_t tarvosaClass_methodMatchesTexts(TarvosaThreadContext* ct, TarvosaObject member,
                                        const TarvosaUTF8Text* name,
                                        const TarvosaUTF8Text* signature);
// 1 when the member's name and signature are the texts, read once by a caller that scans.
int32_t tarvosaClass_hasNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                         const TarvosaUTF8Text* name,
                                         const TarvosaUTF8Text* signature);

// The attribute bits of an image method (TARVOSA_METHOD_ATTR_*).
uint32_t tarvosaClass_imageMethodBits(TarvosaObject method);

// A record of words words whose words from firstRef on are references (any size); NULL when
// memory is short.
TarvosaObject tarvosaClasses_allocRefRecord(TarvosaThreadContext* ct, int32_t words,
                                            int32_t firstRef);
// A byte[] holding count bytes of data (its class word set once [B exists); NULL when short.
TarvosaObject tarvosaClasses_newByteArray(TarvosaThreadContext* ct, const uint8_t* data,
                                          int32_t count);
// A short[] or int[] of length elements with its class word, or NULL.
TarvosaObject tarvosaClasses_newShortArray(TarvosaThreadContext* ct, int32_t length);
TarvosaObject tarvosaClasses_newIntArray(TarvosaThreadContext* ct, int32_t length);
// The name of image class index as a new byte[]; NULL for an index outside the image or when
// memory is short.
TarvosaObject tarvosaClasses_imageClassName(TarvosaThreadContext* ct, int32_t index);
// Primitive array class by its type letter once the primitive classes exist, else NULL.
TarvosaObject tarvosaClasses_primitiveArrayClass(TarvosaThreadContext* ct, char letter);

// 1 when annotation bytes of the kind (annotations, parameter annotations, default) have their
// structure; reads never pass the array's end.
int32_t tarvosaClasses_annotationsWellFormed(TarvosaObject bytes, int32_t kind);
