// Sorted sets: the VM's ordered collections of heap objects (interned strings, class tables)
// and of 32-bit integers (the verifier), kept as sorted runs of power-of-two sizes.
#pragma once

#include "tarvosa/object.h"

// Compare functions answer < 0, 0, > 0. Element order, and a key against an element.
typedef int32_t (*TarvosaElementCompare)(TarvosaThreadContext* ct, TarvosaObject a,
                                         TarvosaObject b);
typedef int32_t (*TarvosaKeyCompare)(TarvosaThreadContext* ct, const void* key,
                                     TarvosaObject element);

// TarvosaSortedSet: 8 words, 1 and 5 references. The run of size 2^k lies at array positions
// 2^k - 1 .. 2^(k+1) - 2, one run for every binary digit 1 of the count.
constexpr int TARVOSA_SET_COUNT = 3;
constexpr int TARVOSA_SET_LARGEST_RUN = 4;
constexpr int TARVOSA_SET_ARRAY = 5;
constexpr int TARVOSA_SET_ELEMENT_COMPARE = 6;
constexpr int TARVOSA_SET_KEY_COMPARE = 7;
constexpr int TARVOSA_SET_WORDS = 8;
// TarvosaSortedIntSet: the same words 3-5 over an int[].
constexpr int TARVOSA_INT_SET_WORDS = 6;

TarvosaObject tarvosaSortedSet_new(TarvosaThreadContext* ct, TarvosaElementCompare compare,
                                   TarvosaKeyCompare keyCompare);
TarvosaObject tarvosaSortedSet_find(TarvosaThreadContext* ct, TarvosaObject element,
                                    TarvosaObject set);
TarvosaObject tarvosaSortedSet_findByKey(TarvosaThreadContext* ct, const void* key,
                                         TarvosaObject set);
// 0 or VM error 2 "classes/strings array"; duplicates are not checked.
int32_t tarvosaSortedSet_add(TarvosaThreadContext* ct, TarvosaObject element, TarvosaObject set);
// *element becomes the equal element when there is one, else the given one is added; NULL when
// the add failed. The Locked form holds the set's monitor around it.
void tarvosaSortedSet_findOrAdd(TarvosaThreadContext* ct, TarvosaObject* element,
                                TarvosaObject set);
void tarvosaSortedSet_findOrAddLocked(TarvosaThreadContext* ct, TarvosaObject* element,
                                      TarvosaObject set);
void tarvosaSortedSet_clear(TarvosaThreadContext* ct, TarvosaObject set, int32_t keepLimit);
int32_t tarvosaSortedSet_size(TarvosaObject set);
typedef void (*TarvosaSetVisitor)(TarvosaThreadContext* ct, void* argument, TarvosaObject element);
// Runs from the largest down, each in ascending order.
void tarvosaSortedSet_forEach(TarvosaThreadContext* ct, TarvosaObject set, TarvosaSetVisitor visit,
                              void* argument);

TarvosaObject tarvosaSortedIntSet_new(TarvosaThreadContext* ct);
void tarvosaSortedIntSet_clear(TarvosaThreadContext* ct, TarvosaObject set, int32_t keepLimit);
int32_t tarvosaSortedIntSet_contains(TarvosaThreadContext* ct, TarvosaObject set, int32_t value);
int32_t tarvosaSortedIntSet_add(TarvosaThreadContext* ct, TarvosaObject set, int32_t value);
// 0 when present or added, else the error code.
int32_t tarvosaSortedIntSet_addIfAbsent(TarvosaThreadContext* ct, TarvosaObject set, int32_t value);
int32_t tarvosaSortedIntSet_size(TarvosaObject set);
