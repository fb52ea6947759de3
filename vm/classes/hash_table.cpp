// Hash tables: open addressing by linear probing over slots that hold an element's position in
// the entry array plus one (0: empty), at most half of the slots taken, the slots' key hashes
// beside them. Elements are never removed. Callers hold the record's monitor around a search
// and the add after it where other threads may add.
#include "tarvosa/hash_table.h"
#include "classes_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/monitor.h"

static constexpr int32_t TABLE_COUNT = 3;
static constexpr int32_t TABLE_SLOTS = 4;    // int[]: entry position + 1
static constexpr int32_t TABLE_HASHES = 5;   // int[]: the hash of each taken slot's key
static constexpr int32_t TABLE_ENTRIES = 6;  // the elements in the order of adding
static constexpr int32_t TABLE_WORDS = 7;
static constexpr uint32_t TABLE_REF_MASK = 0x72;  // words 1, 4, 5 and 6

struct TableArrays {
  TarvosaObject slots, hashes, entries;
};

// New arrays for size slots, in the area the table lives in: a table grown while a scope is
// current outlives it.
static int32_t newArrays(TarvosaThreadContext* ct, TarvosaObject table, int32_t size,
                         TableArrays* a) {
  TarvosaObject area = ct->allocationArea;
  TarvosaObject own = tarvosaGC_areaOf(ct->heap, table);
  ct->allocationArea = own == ct->heap->areas[0] ? NULL : own;
  tarvosaGC_pushRoot(ct, table);
  a->slots = tarvosaClasses_newIntArray(ct, size);
  tarvosaGC_pushRoot(ct, a->slots);
  a->hashes = a->slots == NULL ? NULL : tarvosaClasses_newIntArray(ct, size);
  tarvosaGC_pushRoot(ct, a->hashes);
  a->entries = a->hashes == NULL ? NULL : tarvosaAlloc_allocRefArray(ct, size / 2);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaAlloc_restoreArea(ct, area);
  if (a->entries != NULL) return 0;
  return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "classes/strings array");
}

static void setArrays(TarvosaThreadContext* ct, TarvosaObject table, const TableArrays* a) {
  tarvosaGC_setRefField(ct, table, TABLE_SLOTS, a->slots);
  tarvosaGC_setRefField(ct, table, TABLE_HASHES, a->hashes);
  tarvosaGC_setRefField(ct, table, TABLE_ENTRIES, a->entries);
}

TarvosaObject tarvosaHashTable_new(TarvosaThreadContext* ct, int32_t slots) {
  TARVOSA_ASSERT(slots >= 2 && (slots & (slots - 1)) == 0);
  TarvosaObject table = tarvosaAlloc_allocObject(ct, TABLE_REF_MASK, TABLE_WORDS);
  TableArrays a;
  if (table == NULL || newArrays(ct, table, slots, &a) != 0) return NULL;
  setArrays(ct, table, &a);
  return table;
}

static int32_t countOf(TarvosaObject table) {
  return static_cast<int32_t>(tarvosaClass_wordAt(table, TABLE_COUNT));
}

int32_t tarvosaHashTable_size(TarvosaObject table) { return countOf(table); }

TarvosaObject tarvosaHashTable_entryAt(TarvosaObject table, int32_t i) {
  return tarvosaArray_getRef(tarvosaClass_objectAt(table, TABLE_ENTRIES), i);
}

int32_t tarvosaHashTable_probe(TarvosaThreadContext* ct, TarvosaObject table, const void* key,
                               uint32_t hash, TarvosaKeyMatch match, TarvosaObject* found) {
  TarvosaObject slots = tarvosaClass_objectAt(table, TABLE_SLOTS);
  TarvosaObject hashes = tarvosaClass_objectAt(table, TABLE_HASHES);
  uint32_t mask = static_cast<uint32_t>(tarvosaArray_length(slots)) - 1;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    int32_t position = tarvosaArray_getInt(slots, static_cast<int32_t>(i));
    *found = NULL;
    if (position == 0) return static_cast<int32_t>(i);
    if (tarvosaArray_getWord(hashes, static_cast<int32_t>(i)) != hash) continue;
    TarvosaObject candidate = tarvosaHashTable_entryAt(table, position - 1);
    if (!match(ct, key, candidate)) continue;
    *found = candidate;
    return static_cast<int32_t>(i);
  }
}

TarvosaObject tarvosaHashTable_find(TarvosaThreadContext* ct, TarvosaObject table, const void* key,
                                    uint32_t hash, TarvosaKeyMatch match) {
  TarvosaObject found = NULL;
  tarvosaHashTable_probe(ct, table, key, hash, match, &found);
  return found;
}

// Twice the slots, every taken slot put again by its hash; on failure the table stays as it was.
static void growTable(TarvosaThreadContext* ct, TarvosaObject table) {
  TableArrays a;
  int32_t size = 2 * tarvosaArray_length(tarvosaClass_objectAt(table, TABLE_SLOTS));
  if (newArrays(ct, table, size, &a) != 0) {
    tarvosaError_clear(ct);
    return;
  }
  // The poll may hand the CPU to a thread that collects: the new arrays stay rooted.
  tarvosaGC_pushRoot(ct, a.slots);
  tarvosaGC_pushRoot(ct, a.hashes);
  tarvosaGC_pushRoot(ct, a.entries);
  TarvosaObject oldSlots = tarvosaClass_objectAt(table, TABLE_SLOTS);
  TarvosaObject oldHashes = tarvosaClass_objectAt(table, TABLE_HASHES);
  uint32_t mask = static_cast<uint32_t>(size) - 1;
  for (int32_t i = 0; i < size / 2; i++) {
    tarvosaScheduler_poll(ct);
    int32_t position = tarvosaArray_getInt(oldSlots, i);
    if (position == 0) continue;
    TarvosaWord hash = tarvosaArray_getWord(oldHashes, i);
    uint32_t at = hash & mask;
    while (tarvosaArray_getInt(a.slots, static_cast<int32_t>(at)) != 0) at = (at + 1) & mask;
    tarvosaArray_setInt(a.slots, static_cast<int32_t>(at), position);
    tarvosaArray_setWord(a.hashes, static_cast<int32_t>(at), hash);
    tarvosaArray_setRef(ct, a.entries, position - 1, tarvosaHashTable_entryAt(table, position - 1));
  }
  setArrays(ct, table, &a);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

int32_t tarvosaHashTable_addAt(TarvosaThreadContext* ct, TarvosaObject table, int32_t at,
                               uint32_t hash, TarvosaObject element) {
  TarvosaObject entries = tarvosaClass_objectAt(table, TABLE_ENTRIES);
  int32_t count = countOf(table);
  if (count >= tarvosaArray_length(entries)) return -1;
  tarvosaArray_setRef(ct, entries, count, element);
  tarvosaArray_setInt(tarvosaClass_objectAt(table, TABLE_SLOTS), at, count + 1);
  tarvosaArray_setWord(tarvosaClass_objectAt(table, TABLE_HASHES), at, hash);
  tarvosaGC_setField(table, TABLE_COUNT, static_cast<TarvosaWord>(count + 1));
  if (count + 1 == tarvosaArray_length(entries)) growTable(ct, table);
  return 0;
}

TarvosaObject tarvosaHashTable_findOrAddLocked(TarvosaThreadContext* ct, TarvosaObject table,
                                               const void* key, uint32_t hash,
                                               TarvosaKeyMatch match, TarvosaObject element) {
  tarvosaGC_pushRoot(ct, element);
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaObject found = NULL;
  int32_t at = tarvosaHashTable_probe(ct, table, key, hash, match, &found);
  if (found == NULL && tarvosaHashTable_addAt(ct, table, at, hash, element) == 0) found = element;
  tarvosaMonitor_exitChecked(ct, table);
  tarvosaGC_popRoot(ct);
  return found;
}
