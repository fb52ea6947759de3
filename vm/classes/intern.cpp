// Interned strings: the VM's own intern table while it interns by itself, the hand-over to
// String.intern afterwards, and the String constants of constant pools.
#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/hash_table.h"
#include "tarvosa/hooks.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"

// The intern table is a hash table of strings by their characters, searched by a string or by
// a text; its monitor guards a search and the add after it.
static constexpr int32_t INTERN_TABLE_SLOTS = 1024;

static TarvosaObject internTable(TarvosaThreadContext* ct) { return ct->vm->internTable; }

// The slot count must be a power of two. 1024 slots go with room for 512 entries, and adding the
// 512th makes the table double. The table is only returned here, and is NULL when memory runs out.
TarvosaObject tarvosaCPool_newInternTable(TarvosaThreadContext* ct) {
  return tarvosaHashTable_new(ct, INTERN_TABLE_SLOTS);
}

// Match callback for a key that is itself a string object. The probe calls it only for entries
// with an equal hash.
static int32_t sameString(TarvosaThreadContext* ct, const void* key, TarvosaObject string) {
  TarvosaObject other = static_cast<TarvosaObject>(const_cast<void*>(key));
  return tarvosaString_compare(ct, other, string) == 0;
}
// Match callback for a TarvosaUTF8Text key, whose hash has to come from tarvosaUTF8_textCharHash
// to lead to the same slots.
static int32_t stringHoldsText(TarvosaThreadContext* ct, const void* key, TarvosaObject string) {
  return tarvosaUTF8_compareTextWithString(ct, static_cast<const TarvosaUTF8Text*>(key), string) ==
         0;
}

// Searches without adding; NULL means no table yet or no equal string. The monitor is held because
// comparing long strings polls, and another thread could add or grow the table meanwhile.
static TarvosaObject lookupString(TarvosaThreadContext* ct, TarvosaObject string) {
  TarvosaObject table = internTable(ct);
  if (table == NULL) return NULL;
  uint32_t hash = tarvosaString_charHash(ct, string);
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaObject found = tarvosaHashTable_find(ct, table, string, hash, sameString);
  tarvosaMonitor_exitChecked(ct, table);
  return found;
}

static TarvosaObject lookupText(TarvosaThreadContext* ct, TarvosaUTF8 text) {
  TarvosaObject table = internTable(ct);
  if (table == NULL) return NULL;
  TarvosaUTF8Text key = tarvosaUTF8_text(ct, text);
  uint32_t hash = tarvosaUTF8_textCharHash(ct, &key);
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaObject found = tarvosaHashTable_find(ct, table, &key, hash, stringHoldsText);
  tarvosaMonitor_exitChecked(ct, table);
  return found;
}

// Hands interning over: once the flag is cleared, tarvosaCPool_intern goes to String.intern. The
// result is the equal string the VM interned earlier, or NULL, and the argument is not added. The
// class lock lets an add already under way finish before the flag changes.
TarvosaObject tarvosaCPool_internString(TarvosaThreadContext* ct, TarvosaObject string) {
  tarvosaClass_enterClassLock(ct);
  ct->vm->vmInterning = 0;
  TarvosaObject found = lookupString(ct, string);
  tarvosaClass_exitClassLock(ct);
  return found;
}

// String.intern of the class library, once it has taken over.
static int32_t internInJava(TarvosaThreadContext* ct, TarvosaObject string,
                            TarvosaObject* canonical) {
  TarvosaObject intern = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING_INTERN);
  if (intern == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_NO_SUCH_METHOD, "java.lang.String.intern()");
  // The argument takes one stack slot, so room is checked before the push.
  if (!tarvosaInterpreter_hasStackRoom(ct, 1))
    return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "intern");
  tarvosaInterpreter_pushRef(ct, string);
  int32_t code = tarvosaHooks_engine.callMethodChecked(ct, intern);
  *canonical = code == 0 ? tarvosaInterpreter_popRef(ct) : NULL;
  return code;
}

// On success *canonical is the one string equal to the argument, possibly the argument itself. A
// NULL string succeeds with NULL.
int32_t tarvosaCPool_intern(TarvosaThreadContext* ct, TarvosaObject string,
                            TarvosaObject* canonical) {
  *canonical = NULL;
  if (string == NULL) return 0;
  tarvosaClass_enterClassLock(ct);
  // The flag is read once under the lock and kept, because the choice below is made after the lock
  // is released.
  int32_t byVM = ct->vm->vmInterning;
  if (byVM && internTable(ct) != NULL) {
    uint32_t hash = tarvosaString_charHash(ct, string);
    *canonical =
        tarvosaHashTable_findOrAddLocked(ct, internTable(ct), string, hash, sameString, string);
  }
  tarvosaClass_exitClassLock(ct);
  if (!byVM || internTable(ct) == NULL) return internInJava(ct, string, canonical);
  // The VM's table gives NULL only when it is full: if growing failed at the 512th entry, a 513th
  // distinct string ends here, while strings already present are still found.
  if (*canonical == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
  return 0;
}

// Searches by the text first, so that a string the VM has already interned is found without making
// a new one. After the hand-over a string is made on each call and String.intern decides.
int32_t tarvosaCPool_internUTF8(TarvosaThreadContext* ct, TarvosaUTF8 text,
                                TarvosaObject* canonical) {
  tarvosaGC_pushRoot(ct, text.array);
  tarvosaClass_enterClassLock(ct);
  *canonical = ct->vm->vmInterning ? lookupText(ct, text) : NULL;
  tarvosaClass_exitClassLock(ct);
  int32_t code = 0;
  if (*canonical == NULL) {
    // The string and the intern table's entries outlive any scope the caller runs in.
    TarvosaObject area = ct->allocationArea;
    ct->allocationArea = tarvosaAlloc_permanentArea(ct);
    TarvosaObject string = tarvosaString_fromUTF8(ct, text, NULL, 0, -1);
    code = string == NULL ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string")
                          : tarvosaCPool_intern(ct, string, canonical);
    ct->allocationArea = area;
  }
  tarvosaGC_popRoot(ct);
  return code;
}

// Each failure is reported as out of memory with a NULL result. A NULL text interns the string
// "null".
TarvosaObject tarvosaCPool_internCString(TarvosaThreadContext* ct, const char* text) {
  TarvosaObject string = tarvosaString_fromCString(ct, text);
  TarvosaObject canonical = NULL;
  if (string == NULL || tarvosaCPool_intern(ct, string, &canonical) != 0 || canonical == NULL) {
    tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "tarvosaCPool_internCString");
    return NULL;
  }
  return canonical;
}

int32_t tarvosaCPool_resolveString(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                   TarvosaObject* string) {
  *string = NULL;
  if (!tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_STRING)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad String entry in CPool");
  }
  // A resolved entry holds the string itself, so later calls return the same object without
  // interning again.
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *string = tarvosaCPool_resolvedRef(pool, index);
    return 0;
  }
  // Until it is resolved, the entry holds the pool index of its UTF-8 text.
  int32_t text = static_cast<int32_t>(tarvosaCPool_raw(pool, index));
  if (!tarvosaCPool_hasTag(pool, text, TARVOSA_CONSTANT_UTF8)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad String entry in CPool");
  }
  // tarvosaCPool_internUTF8 drops its own root of the pool before it returns; this one lasts until
  // the result is recorded.
  tarvosaGC_pushRoot(ct, pool);
  int32_t code = tarvosaCPool_internUTF8(ct, TarvosaUTF8{pool, text}, string);
  // Recorded only on success, so a failed entry stays unresolved and can be tried again.
  if (code == 0) tarvosaCPool_setResolved(ct, pool, index, *string);
  tarvosaGC_popRoot(ct);
  return code;
}
