// The cache of linked invoke and invokeExact call sites: an open-addressing table of entries
// keyed by (caller method, constant-pool index), held by a permanent root of the VM record.
// Objects never move, so a method's address is a stable key; the entry keeps its method alive.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/method_handles.h"

// Holder: word 1 the table (a reference array whose length is a power of two), word 2 the
// number of entries in it.
static constexpr int HOLDER_TABLE = 1;
static constexpr int HOLDER_COUNT = 2;
static constexpr int32_t HOLDER_WORDS = 3;
static constexpr uint32_t HOLDER_REF_MASK = 0x2;
// Entry: word 1 the caller method, 2 the MemberName, 3 the appendix, 4 the constant-pool index.
static constexpr int ENTRY_CALLER = 1;
static constexpr int ENTRY_MEMBER = 2;
static constexpr int ENTRY_APPENDIX = 3;
static constexpr int ENTRY_INDEX = 4;
static constexpr int32_t ENTRY_WORDS = 5;
static constexpr uint32_t ENTRY_REF_MASK = 0xE;
// A new table's length; a table grows to twice its length once it is half full, which keeps
// probe sequences short.
static constexpr int32_t FIRST_TABLE_LENGTH = 64;

static uint32_t hashOf(TarvosaObject caller, int32_t index, int32_t length) {
  uint32_t h = tarvosaGC_toWord(caller) * 0x9E3779B1u ^ static_cast<uint32_t>(index) * 0x85EBCA77u;
  return (h ^ (h >> 15)) & static_cast<uint32_t>(length - 1);
}

// The entry of the key, or the free slot where it belongs (*slot); NULL when absent.
static TarvosaObject probe(TarvosaObject table, TarvosaObject caller, int32_t index,
                           int32_t* slot) {
  int32_t length = tarvosaArray_length(table);
  for (uint32_t i = hashOf(caller, index, length);; i = (i + 1) & (length - 1)) {
    TarvosaObject entry = tarvosaArray_getRef(table, static_cast<int32_t>(i));
    *slot = static_cast<int32_t>(i);
    if (entry == NULL) return NULL;
    if (tarvosaClass_objectAt(entry, ENTRY_CALLER) == caller &&
        static_cast<int32_t>(tarvosaClass_wordAt(entry, ENTRY_INDEX)) == index)
      return entry;
  }
}

static TarvosaObject tableOf(TarvosaThreadContext* ct) {
  TarvosaObject holder = ct->vm->linkedCalls;
  return holder == NULL ? NULL : tarvosaClass_objectAt(holder, HOLDER_TABLE);
}

int32_t tarvosaMethodHandle_findLinkedCall(TarvosaThreadContext* ct, TarvosaObject caller,
                                           int32_t index, TarvosaObject* memberName,
                                           TarvosaObject* appendix) {
  TarvosaObject table = tableOf(ct);
  int32_t slot = 0;
  TarvosaObject entry = table == NULL ? NULL : probe(table, caller, index, &slot);
  if (entry == NULL) return 0;
  *memberName = tarvosaClass_objectAt(entry, ENTRY_MEMBER);
  *appendix = tarvosaClass_objectAt(entry, ENTRY_APPENDIX);
  return 1;
}

// A table of twice the length (or the first one) holding the old entries; 0 when short.
static int32_t grow(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm->linkedCalls == NULL) {
    TarvosaObject holder = tarvosaAlloc_allocRootHeapObject(ct, HOLDER_REF_MASK, HOLDER_WORDS);
    if (holder == NULL) return 0;
    vm->linkedCalls = holder;
  }
  TarvosaObject old = tableOf(ct);
  int32_t length = old == NULL ? FIRST_TABLE_LENGTH : 2 * tarvosaArray_length(old);
  TarvosaObject table = tarvosaAlloc_allocRefArray(ct, length);
  if (table == NULL) return 0;
  old = tableOf(ct);
  for (int32_t i = 0; old != NULL && i < tarvosaArray_length(old); i++) {
    TarvosaObject entry = tarvosaArray_getRef(old, i);
    if (entry == NULL) continue;
    int32_t slot = 0;
    probe(table, tarvosaClass_objectAt(entry, ENTRY_CALLER),
          static_cast<int32_t>(tarvosaClass_wordAt(entry, ENTRY_INDEX)), &slot);
    tarvosaArray_setRef(ct, table, slot, entry);
  }
  tarvosaGC_setRefField(ct, vm->linkedCalls, HOLDER_TABLE, table);
  return 1;
}

static int32_t isFull(TarvosaThreadContext* ct) {
  TarvosaObject table = tableOf(ct);
  return table == NULL ||
         2 * (static_cast<int32_t>(tarvosaClass_wordAt(ct->vm->linkedCalls, HOLDER_COUNT)) + 1) >
             tarvosaArray_length(table);
}

// Allocation may yield: the table and its entries are read again after it.
void tarvosaMethodHandle_storeLinkedCall(TarvosaThreadContext* ct, TarvosaObject caller,
                                         int32_t index, TarvosaObject* memberName,
                                         TarvosaObject* appendix) {
  tarvosaGC_pushRoot(ct, caller);
  tarvosaGC_pushRoot(ct, *memberName);
  tarvosaGC_pushRoot(ct, *appendix);
  TarvosaObject entry = tarvosaAlloc_allocHeapObject(ct, ENTRY_REF_MASK, ENTRY_WORDS);
  int32_t ready = entry != NULL;
  if (ready) {
    tarvosaGC_setRefField(ct, entry, ENTRY_CALLER, caller);
    tarvosaGC_setRefField(ct, entry, ENTRY_MEMBER, *memberName);
    tarvosaGC_setRefField(ct, entry, ENTRY_APPENDIX, *appendix);
    tarvosaGC_setField(entry, ENTRY_INDEX, static_cast<TarvosaWord>(index));
    tarvosaGC_pushRoot(ct, entry);
    if (isFull(ct)) ready = grow(ct);
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (!ready) return;
  int32_t slot = 0;
  TarvosaObject winner = probe(tableOf(ct), caller, index, &slot);
  if (winner != NULL) {
    tarvosaMethodHandle_findLinkedCall(ct, caller, index, memberName, appendix);
    return;
  }
  tarvosaArray_setRef(ct, tableOf(ct), slot, entry);
  TarvosaObject holder = ct->vm->linkedCalls;
  tarvosaGC_setField(holder, HOLDER_COUNT, tarvosaClass_wordAt(holder, HOLDER_COUNT) + 1);
}
