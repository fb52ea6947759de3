// Sorted sets of heap objects and of integers: one sorted run per binary digit 1 of the count,
// the run of size 2^k at positions 2^k - 1 .. 2^(k+1) - 2; adding merges the small runs upward.
#include "tarvosa/sorted_set.h"
#include "classes_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/monitor.h"

// Words 1 and 5 are the references of both set records.
static constexpr uint32_t SET_REF_MASK = 0x22;
// A new array holds 2c + 1 slots, but never fewer than this.
static constexpr int32_t MIN_SET_SLOTS = 7;

// The element array and how its slots are read, written and ordered.
struct SetAccess {
  TarvosaThreadContext* ct;
  TarvosaObject set;
  // A copy of the set's array word, NULL before the first add. ensureSlots must renew it along
  // with the set's own word, or later writes would go to the outgrown array.
  TarvosaObject array;
  int32_t ints;
  TarvosaElementCompare compare;
};

static SetAccess accessOf(TarvosaThreadContext* ct, TarvosaObject set, int32_t ints) {
  SetAccess a = {ct, set, tarvosaClass_objectAt(set, TARVOSA_SET_ARRAY), ints, NULL};
  // Integer sets get no comparison function; compareSlots orders them itself and leaves compare
  // NULL.
  if (!ints)
    a.compare = tarvosaWord_toFunction<TarvosaElementCompare>(
        tarvosaClass_wordAt(set, TARVOSA_SET_ELEMENT_COMPARE));
  return a;
}
static TarvosaWord slotAt(const SetAccess* a, int32_t i) {
  return tarvosaArray_getWord(a->array, i);
}
static void putSlot(const SetAccess* a, int32_t i, TarvosaWord value) {
  // References are stored through the reference setter, integers as plain words.
  if (a->ints) tarvosaArray_setWord(a->array, i, value);
  else tarvosaArray_setRef(a->ct, a->array, i, tarvosaGC_toBlock(value));
}
static int32_t compareSlots(const SetAccess* a, TarvosaWord x, TarvosaWord y) {
  // The words are compared as signed numbers, so -1 sorts before 0, and without a subtraction,
  // which could overflow for operands far apart.
  if (a->ints)
    return static_cast<int32_t>(x) < static_cast<int32_t>(y)
               ? -1
               : static_cast<int32_t>(x) > static_cast<int32_t>(y);
  return a->compare(a->ct, tarvosaGC_toBlock(x), tarvosaGC_toBlock(y));
}
static int32_t countOf(TarvosaObject set) {
  return static_cast<int32_t>(tarvosaClass_wordAt(set, TARVOSA_SET_COUNT));
}

// ---- Search -------------------------------------------------------------------------------------

// A probe answers the order of the searched key against one element.
struct Probe {
  const SetAccess* access;
  // With no keyCompare this points to a TarvosaWord holding the slot value, which must live as
  // long as the probe.
  const void* key;
  TarvosaKeyCompare keyCompare;  // NULL: the key is an element slot value
};
static int32_t probe(const Probe* p, TarvosaWord element) {
  // Negative means that the key sorts before the element. The key comparison must agree with the
  // element comparison that sorted the runs, or the binary search turns the wrong way.
  if (p->keyCompare != NULL)
    return p->keyCompare(p->access->ct, p->key, tarvosaGC_toBlock(element));
  return compareSlots(p->access, *static_cast<const TarvosaWord*>(p->key), element);
}

// Position of the equal element, or -1; runs from the largest down, binary search in each.
static int32_t search(const Probe* p, int32_t count) {
  // A count of 5 is binary 101: a run of 4 at positions 3..6 and a run of 1 at position 0, with
  // 1..2 empty. The runs overlap in value, so a miss in one says nothing about the next. An empty
  // set enters no run and never touches its array, which may be NULL.
  for (int32_t size = 1 << 30; size > 0; size >>= 1) {
    if (!(count & size)) continue;
    int32_t low = size - 1, high = 2 * size - 2;
    while (low <= high) {
      tarvosaScheduler_poll(p->access->ct);
      int32_t mid = low + (high - low) / 2;
      int32_t order = probe(p, slotAt(p->access, mid));
      if (order == 0) return mid;
      if (order < 0) high = mid - 1;
      else low = mid + 1;
    }
  }
  return -1;
}

// ---- Adding -------------------------------------------------------------------------------------

static int32_t ensureSlots(SetAccess* a, int32_t count) {
  int32_t length = a->array == NULL ? 0 : tarvosaArray_length(a->array);
  // Array lengths go 7, 15, 31 and so on, one less than a power of two, so room for count + 1
  // elements is also room for the largest run. At count 7 the next add builds a run of 8 at 7..14,
  // and the new length of 15 just holds it.
  if (length >= count + 1) return 0;
  int32_t slots = 2 * count <= 4 ? MIN_SET_SLOTS : 2 * count + 1;
  // The array lives where the set does, whatever area the thread allocates in: a class or string
  // table grown inside a scope outlives it.
  TarvosaObject area = a->ct->allocationArea;
  TarvosaObject own = tarvosaGC_areaOf(a->ct->heap, a->set);
  // The heap's first area is expressed as NULL in allocationArea.
  a->ct->allocationArea = own == a->ct->heap->areas[0] ? NULL : own;
  TarvosaObject grown =
      a->ints ? tarvosaClasses_newIntArray(a->ct, slots) : tarvosaAlloc_allocRefArray(a->ct, slots);
  // The thread's own area comes back before the result is tested, so a failed allocation does not
  // leave it switched.
  tarvosaAlloc_restoreArea(a->ct, area);
  if (grown == NULL)
    return tarvosaError_set(a->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "classes/strings array");
  for (int32_t i = 0; i < length; i++) {
    if (a->ints) tarvosaArray_setWord(grown, i, slotAt(a, i));
    else tarvosaArray_setRef(a->ct, grown, i, tarvosaArray_getRef(a->array, i));
  }
  tarvosaGC_setRefField(a->ct, a->set, TARVOSA_SET_ARRAY, grown);
  a->array = grown;
  return 0;
}

// Merges the accumulated run at [start, start + size) with the run of the same size at
// [size - 1, 2 size - 1) into [start, start + 2 size), filling from the end; on equal keys the
// older run's element goes after the accumulated one. Consumed slots are cleared.
static void mergeRun(const SetAccess* a, int32_t start, int32_t size) {
  // Adding 3 to a set holding 5 at position 0 calls this with start 1 and size 1: 5 moves to
  // position 2, 3 stays at 1, and position 0 is cleared. The write position leads the accumulated
  // run by the number of old elements left, so no unread element is overwritten; once the old run
  // is used up, the rest is already in place.
  int32_t acc = start + size - 1, old = 2 * size - 2, out = start + 2 * size - 1;
  while (old >= size - 1) {
    tarvosaScheduler_poll(a->ct);
    if (acc >= start && compareSlots(a, slotAt(a, acc), slotAt(a, old)) > 0)
      putSlot(a, out--, slotAt(a, acc--));
    else putSlot(a, out--, slotAt(a, old--));
  }
  for (int32_t i = size - 1; i <= 2 * size - 2; i++) putSlot(a, i, 0);
}

// The guard is needed because __builtin_clz is undefined for 0. For 6 the result is 4.
static uint32_t highestPowerOfTwo(uint32_t c) { return c == 0 ? 0 : 1u << (31 - __builtin_clz(c)); }

// Does not look for an equal element, so duplicates are kept unless the caller searches first.
// When the array cannot grow, the error code is returned and the set is unchanged.
static int32_t addValue(TarvosaThreadContext* ct, TarvosaObject set, int32_t ints,
                        TarvosaWord value) {
  SetAccess a = accessOf(ct, set, ints);
  int32_t count = countOf(set);
  tarvosaGC_pushRoot(ct, set);
  if (!ints) tarvosaGC_pushRoot(ct, tarvosaGC_toBlock(value));
  int32_t code = ensureSlots(&a, count);
  if (!ints) tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (code != 0) return code;
  uint32_t newCount = static_cast<uint32_t>(count) + 1;
  // From count 3 the new count is 4, with two trailing zeros, so the target is 3. The value goes
  // to position 3, merges with the run at 0 into 3..4, then with the run at 1..2 into 3..6. Each
  // trailing zero of the new count stands for one smaller run absorbed.
  int32_t target = (1 << __builtin_ctz(newCount)) - 1;
  putSlot(&a, target, value);
  for (int32_t size = 1; size <= target; size <<= 1) mergeRun(&a, target, size);
  // Until this write the count still describes the old runs while the merges have moved them, so
  // no lookup in the set may come between.
  tarvosaGC_setField(set, TARVOSA_SET_COUNT, newCount);
  tarvosaGC_setField(set, TARVOSA_SET_LARGEST_RUN, highestPowerOfTwo(newCount));
  return 0;
}

// ---- Sets of objects ----------------------------------------------------------------------------

TarvosaObject tarvosaSortedSet_new(TarvosaThreadContext* ct, TarvosaElementCompare compare,
                                   TarvosaKeyCompare keyCompare) {
  TarvosaObject set = tarvosaAlloc_allocObject(ct, SET_REF_MASK, TARVOSA_SET_WORDS);
  if (set == NULL) return NULL;
  tarvosaGC_setField(set, TARVOSA_SET_ELEMENT_COMPARE, tarvosaWord_fromFunction(compare));
  tarvosaGC_setField(set, TARVOSA_SET_KEY_COMPARE, tarvosaWord_fromFunction(keyCompare));
  return set;
}

TarvosaObject tarvosaSortedSet_find(TarvosaThreadContext* ct, TarvosaObject element,
                                    TarvosaObject set) {
  SetAccess a = accessOf(ct, set, 0);
  TarvosaWord key = tarvosaGC_toWord(element);
  Probe p = {&a, &key, NULL};
  int32_t at = search(&p, countOf(set));
  return at < 0 ? NULL : tarvosaGC_toBlock(slotAt(&a, at));
}

TarvosaObject tarvosaSortedSet_findByKey(TarvosaThreadContext* ct, const void* key,
                                         TarvosaObject set) {
  SetAccess a = accessOf(ct, set, 0);
  Probe p = {
      &a, key,
      tarvosaWord_toFunction<TarvosaKeyCompare>(tarvosaClass_wordAt(set, TARVOSA_SET_KEY_COMPARE))};
  int32_t at = search(&p, countOf(set));
  return at < 0 ? NULL : tarvosaGC_toBlock(slotAt(&a, at));
}

int32_t tarvosaSortedSet_add(TarvosaThreadContext* ct, TarvosaObject element, TarvosaObject set) {
  return addValue(ct, set, 0, tarvosaGC_toWord(element));
}

// On return *element is the equal element already in the set, the given one if it was added, or
// NULL if adding failed.
void tarvosaSortedSet_findOrAdd(TarvosaThreadContext* ct, TarvosaObject* element,
                                TarvosaObject set) {
  TarvosaObject found = tarvosaSortedSet_find(ct, *element, set);
  if (found != NULL) *element = found;
  else if (tarvosaSortedSet_add(ct, *element, set) != 0) *element = NULL;
}

void tarvosaSortedSet_findOrAddLocked(TarvosaThreadContext* ct, TarvosaObject* element,
                                      TarvosaObject set) {
  tarvosaGC_pushRoot(ct, *element);
  // The search and the add share one hold of the monitor; otherwise two threads could both miss
  // and both add equal elements.
  tarvosaMonitor_enterChecked(ct, set);
  tarvosaSortedSet_findOrAdd(ct, element, set);
  tarvosaMonitor_exitChecked(ct, set);
  tarvosaGC_popRoot(ct);
}

static void clearSet(TarvosaThreadContext* ct, TarvosaObject set, int32_t keepLimit) {
  TarvosaObject array = tarvosaClass_objectAt(set, TARVOSA_SET_ARRAY);
  tarvosaGC_setField(set, TARVOSA_SET_COUNT, 0);
  tarvosaGC_setField(set, TARVOSA_SET_LARGEST_RUN, 0);
  if (array == NULL) return;
  // With a keepLimit of 100, an array of 63 slots is kept for reuse and one of 127 is dropped; the
  // next add then starts again from MIN_SET_SLOTS.
  if (tarvosaArray_length(array) > keepLimit) {
    tarvosaGC_setRefField(ct, set, TARVOSA_SET_ARRAY, NULL);
    return;
  }
  // Stale references in a kept array would keep their objects alive.
  for (int32_t i = 0; i < tarvosaArray_length(array); i++) tarvosaArray_setWord(array, i, 0);
}

void tarvosaSortedSet_clear(TarvosaThreadContext* ct, TarvosaObject set, int32_t keepLimit) {
  clearSet(ct, set, keepLimit);
}

int32_t tarvosaSortedSet_size(TarvosaObject set) { return countOf(set); }

void tarvosaSortedSet_forEach(TarvosaThreadContext* ct, TarvosaObject set, TarvosaSetVisitor visit,
                              void* argument) {
  tarvosaGC_pushRoot(ct, set);
  // The order is sorted within each run but not overall: runs {2, 9} and {5} are visited as 2, 9,
  // 5. The count is read once, so the visitor must not add to or clear the set, which would move
  // elements under this loop.
  int32_t count = countOf(set);
  for (int32_t size = 1 << 30; size > 0; size >>= 1) {
    if (!(count & size)) continue;
    for (int32_t i = size - 1; i <= 2 * size - 2; i++) {
      tarvosaScheduler_poll(ct);
      // The array is fetched through the rooted set for each element, so no array reference is
      // held across a visit.
      TarvosaObject array = tarvosaClass_objectAt(set, TARVOSA_SET_ARRAY);
      visit(ct, argument, tarvosaArray_getRef(array, i));
    }
  }
  tarvosaGC_popRoot(ct);
}

// ---- Sets of integers ---------------------------------------------------------------------------

TarvosaObject tarvosaSortedIntSet_new(TarvosaThreadContext* ct) {
  return tarvosaAlloc_allocObject(ct, SET_REF_MASK, TARVOSA_INT_SET_WORDS);
}

void tarvosaSortedIntSet_clear(TarvosaThreadContext* ct, TarvosaObject set, int32_t keepLimit) {
  clearSet(ct, set, keepLimit);
}

int32_t tarvosaSortedIntSet_contains(TarvosaThreadContext* ct, TarvosaObject set, int32_t value) {
  SetAccess a = accessOf(ct, set, 1);
  TarvosaWord key = static_cast<TarvosaWord>(value);
  Probe p = {&a, &key, NULL};
  return search(&p, countOf(set)) >= 0;
}

int32_t tarvosaSortedIntSet_add(TarvosaThreadContext* ct, TarvosaObject set, int32_t value) {
  return addValue(ct, set, 1, static_cast<TarvosaWord>(value));
}

// Returns 0 both when the value was there and when it was added; another result means the array
// could not grow.
int32_t tarvosaSortedIntSet_addIfAbsent(TarvosaThreadContext* ct, TarvosaObject set,
                                        int32_t value) {
  if (tarvosaSortedIntSet_contains(ct, set, value)) return 0;
  return tarvosaSortedIntSet_add(ct, set, value);
}

int32_t tarvosaSortedIntSet_size(TarvosaObject set) { return countOf(set); }
