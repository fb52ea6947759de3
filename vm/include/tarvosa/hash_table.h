// Hash tables: heap objects found by a key whose hash the caller gives (the interned UTF-8
// arrays, the interned strings, the loaders' class sets), which also keep their elements in the
// order they were added.
#pragma once

#include "tarvosa/object.h"

// 1 when the element is the one the key names.
typedef int32_t (*TarvosaKeyMatch)(TarvosaThreadContext* ct, const void* key,
                                   TarvosaObject element);

// A new empty table of slots slots (a power of two), NULL when memory is short.
TarvosaObject tarvosaHashTable_new(TarvosaThreadContext* ct, int32_t slots);
// The slot of the element that the key of this hash names, or of the empty slot where it would
// go; *found is that element or NULL.
int32_t tarvosaHashTable_probe(TarvosaThreadContext* ct, TarvosaObject table, const void* key,
                               uint32_t hash, TarvosaKeyMatch match, TarvosaObject* found);
TarvosaObject tarvosaHashTable_find(TarvosaThreadContext* ct, TarvosaObject table, const void* key,
                                    uint32_t hash, TarvosaKeyMatch match);
// Puts element into the empty slot at that a probe for hash answered, with nothing added since;
// 0, or -1 (nothing added, no error set) when the table is full because it could not grow.
int32_t tarvosaHashTable_addAt(TarvosaThreadContext* ct, TarvosaObject table, int32_t at,
                               uint32_t hash, TarvosaObject element);
// The element the key names, else element once added (NULL when the table could not grow), with
// the table's monitor held around both; key may point into element.
TarvosaObject tarvosaHashTable_findOrAddLocked(TarvosaThreadContext* ct, TarvosaObject table,
                                               const void* key, uint32_t hash,
                                               TarvosaKeyMatch match, TarvosaObject element);
int32_t tarvosaHashTable_size(TarvosaObject table);
// Element i in the order of adding, i < size.
TarvosaObject tarvosaHashTable_entryAt(TarvosaObject table, int32_t i);
