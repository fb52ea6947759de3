// Interned strings: the VM's own intern table while it interns by itself, the hand-over to
// String.intern afterwards, and the String constants of constant pools.
#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/hooks.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/sorted_set.h"

static TarvosaObject internTable(TarvosaThreadContext* ct) { return ct->vm->internTable; }

static TarvosaObject lookupString(TarvosaThreadContext* ct, TarvosaObject string) {
  TarvosaObject table = internTable(ct);
  if (table == NULL) return NULL;
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaObject found = tarvosaSortedSet_find(ct, string, table);
  tarvosaMonitor_exitChecked(ct, table);
  return found;
}

static TarvosaObject lookupText(TarvosaThreadContext* ct, TarvosaUTF8 text) {
  TarvosaObject table = internTable(ct);
  if (table == NULL) return NULL;
  tarvosaMonitor_enterChecked(ct, table);
  TarvosaUTF8Text key = tarvosaUTF8_text(ct, text);
  TarvosaObject found = tarvosaSortedSet_findByKey(ct, &key, table);
  tarvosaMonitor_exitChecked(ct, table);
  return found;
}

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
  if (!tarvosaInterpreter_hasStackRoom(ct, 1))
    return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "intern");
  tarvosaInterpreter_pushRef(ct, string);
  int32_t code = tarvosaHooks_engine.callMethodChecked(ct, intern);
  *canonical = code == 0 ? tarvosaInterpreter_popRef(ct) : NULL;
  return code;
}

int32_t tarvosaCPool_intern(TarvosaThreadContext* ct, TarvosaObject string,
                            TarvosaObject* canonical) {
  *canonical = NULL;
  if (string == NULL) return 0;
  tarvosaClass_enterClassLock(ct);
  int32_t byVM = ct->vm->vmInterning;
  if (byVM && internTable(ct) != NULL) {
    *canonical = string;
    tarvosaSortedSet_findOrAddLocked(ct, canonical, internTable(ct));
  }
  tarvosaClass_exitClassLock(ct);
  if (!byVM || internTable(ct) == NULL) return internInJava(ct, string, canonical);
  if (*canonical == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
  return 0;
}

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
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *string = tarvosaCPool_resolvedRef(pool, index);
    return 0;
  }
  int32_t text = static_cast<int32_t>(tarvosaCPool_raw(pool, index));
  if (!tarvosaCPool_hasTag(pool, text, TARVOSA_CONSTANT_UTF8)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad String entry in CPool");
  }
  tarvosaGC_pushRoot(ct, pool);
  int32_t code = tarvosaCPool_internUTF8(ct, TarvosaUTF8{pool, text}, string);
  if (code == 0) tarvosaCPool_setResolved(ct, pool, index, *string);
  tarvosaGC_popRoot(ct);
  return code;
}
