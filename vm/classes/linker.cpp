// Class linking: the classes of one loader that a link request reaches are queued super types
// first, prepared (finalizer flag, constant values, interruptible methods) and given their
// implements arrays.

#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/loader.h"

// The classes queued in one link run, chained through their impls_or_link_next word.
struct TarvosaPendingLink {
  // Loader of the class the run started from. queueForLinking does not chain classes of another
  // loader; it hands them to tarvosaLoader_linkIfNeeded, which takes the lock that belongs to
  // them.
  TarvosaObject loader;
  // head and tail are both NULL or both set. linkQueued restores this when it takes the last
  // class, because queueForLinking looks at tail alone to decide whether a new chain begins.
  TarvosaObject head;
  TarvosaObject tail;
};

// Implements arrays start with two pairs and grow by four pairs.
static constexpr int32_t IMPLEMENTS_FIRST_ENTRIES = 4;
static constexpr int32_t IMPLEMENTS_GROWTH = 8;
static const char ASYNC_INTERRUPTED_NAME[] = "javax/realtime/AsynchronouslyInterruptedException";

// ERROR with the thread's pending error (its message, or the exception for code 18).
static void failClass(TarvosaThreadContext* ct, TarvosaObject cls, int32_t code) {
  tarvosaClass_finishLoadState(ct, cls, code, TARVOSA_CLASS_STATE_ERROR);
}

// ---- Queueing -----------------------------------------------------------------------------------

static int32_t queueForLinking(TarvosaThreadContext* ct, TarvosaObject cls,
                               TarvosaPendingLink* list);

// The superclass goes first, then the interfaces in their declared order, so the recursion has
// dealt with them before cls itself is appended. The first error stops the walk; super types
// queued before it stay in the list.
static int32_t queueSuperTypes(TarvosaThreadContext* ct, TarvosaObject cls,
                               TarvosaPendingLink* list) {
  TarvosaObject super = NULL;
  int32_t code = tarvosaClass_getSuperclass(ct, cls, &super);
  if (code == 0 && super != NULL) code = queueForLinking(ct, super, list);
  for (int32_t i = 0; code == 0 && i < tarvosaClass_numInterfaces(ct, cls); i++) {
    TarvosaObject iface = NULL;
    code = tarvosaClass_resolveInterface(ct, cls, i, 0, &iface);
    if (code == 0) code = queueForLinking(ct, iface, list);
  }
  return code;
}

// Appends cls behind its super types, depth first. For C extends B extends A, none of them linked,
// the list becomes A, B, C, so a superclass has had its turn before its subclass is prepared. A
// class of this loader in another state than LOADED_BUT_NOT_LINKED is accepted with code 0.
static int32_t queueForLinking(TarvosaThreadContext* ct, TarvosaObject cls,
                               TarvosaPendingLink* list) {
  if (tarvosaClass_loader(cls) != list->loader) return tarvosaLoader_linkIfNeeded(ct, cls);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED) return 0;
  // Checked before the state changes: when the stack is too deep, the class keeps its unlinked
  // state and is not left LINKING outside the list.
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  // Set before the recursion, so a class reached again through a cycle or a shared interface takes
  // the early return above and is not queued twice.
  tarvosaClass_setState(cls, TARVOSA_CLASS_STATE_LINKING);
  tarvosaGC_pushRoot(ct, cls);
  int32_t code = queueSuperTypes(ct, cls, list);
  tarvosaGC_popRoot(ct);
  // cls is not in the list yet and linkQueued would not reach it, so it gets its ERROR state here.
  // The code travels up the recursion, and the subtypes waiting for cls fail the same way.
  if (code != 0) {
    failClass(ct, cls, code);
    return code;
  }
  // The word that later holds the implements array serves as the chain link for now. cls becomes
  // the tail, so the link must be NULL for linkQueued to see the end.
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, NULL);
  if (list->tail == NULL) list->head = cls;
  else tarvosaGC_setRefField(ct, list->tail, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, cls);
  list->tail = cls;
  return 0;
}

// ---- Preparation --------------------------------------------------------------------------------

// Verification and eager resolution, when linking is not lazy: Class and String entries must
// resolve, member references are tried.
static int32_t resolveConstantPool(TarvosaThreadContext* ct, TarvosaObject cls,
                                   TarvosaPendingLink* list) {
  // The verifier answers with an exception object, not a code. Making it the pending exception
  // lets failClass record it with the class.
  TarvosaObject failure = tarvosaHooks_engine.verifyClass(ct, cls);
  if (failure != NULL) {
    tarvosaException_setPending(ct, failure);
    return tarvosaError_setString(ct, TARVOSA_ERROR_JAVA_EXCEPTION, NULL);
  }
  TarvosaObject pool = tarvosaClass_cpool(cls);
  // Entry 0 of a constant pool is unused in the class file format, so the scan starts at 1.
  for (int32_t i = 1; i < tarvosaCPool_size(pool); i++) {
    tarvosaScheduler_poll(ct);
    int32_t tag = tarvosaCPool_getTag(pool, i), code = 0;
    TarvosaObject resolved = NULL;
    if (tag == TARVOSA_CONSTANT_CLASS || tag == TARVOSA_CONSTANT_ROM_CLASS) {
      code = tarvosaCPool_resolveClassEntry(ct, pool, i, &resolved);
      // A class of the same loader joins the end of the current run, and linkQueued gets to it
      // after the class being prepared now.
      if (code == 0) code = queueForLinking(ct, resolved, list);
    } else if (tag == TARVOSA_CONSTANT_STRING) {
      code = tarvosaCPool_resolveString(ct, pool, i, &resolved);
    } else if (tag >= TARVOSA_CONSTANT_FIELDREF && tag <= TARVOSA_CONSTANT_INTERFACE_METHODREF) {
      // A member that does not resolve now does not fail the class. Its error is cleared so that
      // it is not still pending when the next entry is handled.
      if (tarvosaCPool_resolveMemberRef(ct, tag, pool, i, &resolved) != 0) tarvosaError_clear(ct);
    }
    if (code != 0) return code;
  }
  return 0;
}

// Until this runs, the value word of a static field with a constant holds the constant's pool
// index; 0 or less means there is none. It must run once per class: when an int field's index 12
// has been replaced by the value 5, a second pass would take 5 for an index.
int32_t tarvosaLoader_setConstantValues(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject pool = tarvosaClass_cpool(cls);
  for (TarvosaObject f = tarvosaClass_firstField(cls); f != NULL; f = tarvosaClass_nextMember(f)) {
    uint32_t flags = tarvosaClass_memberFlags(f);
    int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE));
    if (!(flags & ACC_STATIC) || index <= 0) continue;
    int32_t typeId = static_cast<int32_t>(flags >> TARVOSA_FIELD_TYPE_SHIFT);
    if (typeId == TYPE_ID_LONG || typeId == TYPE_ID_DOUBLE) {
      // A long or double takes two pool entries, the high half first. With index 7 the value word
      // gets entry 8 and the high word gets entry 7. The index is in a local by now, so the word
      // that held it can be overwritten.
      tarvosaGC_setField(f, TARVOSA_FIELD_VALUE, tarvosaCPool_raw(pool, index + 1));
      tarvosaGC_setField(f, TARVOSA_FIELD_VALUE_HIGH, tarvosaCPool_raw(pool, index));
    } else if (typeId == TYPE_ID_REFERENCE) {
      TarvosaObject string = NULL;
      int32_t code = tarvosaCPool_resolveString(ct, pool, index, &string);
      if (code != 0) return code;
      // A reference is kept in the high word. The value word is zeroed so that the pool index does
      // not stay behind in it.
      tarvosaGC_setField(f, TARVOSA_FIELD_VALUE, 0);
      tarvosaGC_setRefField(ct, f, TARVOSA_FIELD_VALUE_HIGH, string);
    } else {
      tarvosaGC_setField(f, TARVOSA_FIELD_VALUE, tarvosaCPool_raw(pool, index));
    }
  }
  return 0;
}

// Whether a throws-clause entry names AsynchronouslyInterruptedException: by name first, then,
// once the class is known, by identity. Classes that cannot be found are passed over.
static int32_t throwsAsyncInterrupt(TarvosaThreadContext* ct, TarvosaObject method, int32_t i,
                                    int32_t* code) {
  TarvosaObject pool = tarvosaClass_cpool(tarvosaClass_memberClass(method));
  int32_t index = tarvosaClass_getDeclaredExceptionIndex(ct, method, i);
  // An entry with another name is dismissed here without being resolved. If the comparison itself
  // fails, the answer is 0 as well and the caller has to look at *code.
  if (!tarvosaCPool_classEntryNameIs(ct, pool, index, ASYNC_INTERRUPTED_NAME, code)) return 0;
  TarvosaObject known = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ASYNC_INTERRUPTED);
  // A slot value of -1 stands for a class that is not known yet; the matching name is then enough.
  if (tarvosaGC_toWord(known) == static_cast<TarvosaWord>(-1)) return 1;
  TarvosaObject cls = NULL;
  *code = tarvosaCPool_resolveClassEntry(ct, pool, index, &cls);
  // A missing class can show up as the plain code or as a pending ClassNotFoundException, and both
  // are cleared. The exception's class is compared exactly, so other exceptions go back to the
  // caller.
  TarvosaObject pending = tarvosaException_getPending(ct);
  TarvosaObject notFound = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION);
  if (*code == TARVOSA_ERROR_CLASS_NOT_FOUND ||
      (*code == TARVOSA_ERROR_JAVA_EXCEPTION && pending != NULL &&
       tarvosaObject_class(pending) == notFound)) {
    *code = tarvosaError_clear(ct);
  }
  return *code == 0 && cls == known;
}

// The first matching throws entry settles a method. An error ends the whole pass, and flags set on
// earlier methods stay set.
int32_t tarvosaLoader_markInterruptibleMethods(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (!ct->vm->config.applicationLoaderCheck) return 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    int32_t interruptible = 0, code = 0;
    for (int32_t i = 0; !interruptible && i < tarvosaClass_numDeclaredExceptions(ct, m); i++) {
      interruptible = throwsAsyncInterrupt(ct, m, i, &code);
      if (code != 0) return code;
    }
    if (interruptible)
      tarvosaGC_setField(m, TARVOSA_MEMBER_FLAGS,
                         tarvosaClass_memberFlags(m) | ACC_TARVOSA_INTERRUPTIBLE);
  }
  return 0;
}

// Expects the superclass to have been prepared before: the finalizer flag moves down one level at
// a time, so A marks B and B then marks C. It may append classes to list while linkQueued is
// consuming it.
static int32_t prepareClass(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaPendingLink* list) {
  TarvosaObject super = NULL;
  int32_t code = tarvosaClass_getSuperclass(ct, cls, &super);
  if (code != 0) return code;
  if (super != NULL && (tarvosaClass_flags(super) & ACC_HAS_FINALIZER))
    tarvosaClass_addFlags(cls, ACC_HAS_FINALIZER);
  TarvosaObject host = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST);
  if (host != NULL) code = queueForLinking(ct, host, list);
  if (code == 0 && ct->vm->config.lazyLinking == 0) code = resolveConstantPool(ct, cls, list);
  if (code == 0) code = tarvosaLoader_setConstantValues(ct, cls);
  // With a NULL slot there is nothing to compare throws clauses with. The value -1 passes this
  // test and leads to matching by name.
  if (code == 0 && tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ASYNC_INTERRUPTED) != NULL) {
    code = tarvosaLoader_markInterruptibleMethods(ct, cls);
  }
  return code;
}

// ---- Implements arrays --------------------------------------------------------------------------

static TarvosaObject implementsOf(TarvosaObject cls) {
  return tarvosaClass_objectAt(cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
}

// The pair of iface in k's array, or the first free pair (-1 when the array is full).
static int32_t findPair(TarvosaThreadContext* ct, TarvosaObject k, TarvosaObject iface,
                        int32_t* present) {
  TarvosaObject impls = implementsOf(k);
  *present = 0;
  // The shared empty array is a byte array, so it is recognised by identity before a reference is
  // read from it. It counts as full.
  if (impls == ct->vm->emptyByteArray) return -1;
  for (int32_t i = 0; i + 1 < tarvosaArray_length(impls); i += 2) {
    TarvosaObject entry = tarvosaArray_getRef(impls, i);
    // Pairs are filled from the front without gaps, so the first NULL proves that iface is not
    // further on.
    if (entry == NULL) return i;
    if (entry == iface) {
      *present = 1;
      return i;
    }
  }
  return -1;
}

// Returns the first new pair in *pair. The shared empty array becomes 4 entries with pair 0, a
// full array of 4 becomes 12 with pair 4, and the next step is 20 with pair 12. When the
// allocation fails, k keeps its old array.
static int32_t growImplements(TarvosaThreadContext* ct, TarvosaObject k, int32_t* pair) {
  TarvosaObject impls = implementsOf(k);
  int32_t empty = impls == ct->vm->emptyByteArray;
  int32_t length = empty ? 0 : tarvosaArray_length(impls);
  TarvosaObject grown =
      tarvosaAlloc_allocRefArray(ct, empty ? IMPLEMENTS_FIRST_ENTRIES : length + IMPLEMENTS_GROWTH);
  if (grown == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            empty ? "alloc implements array" : "realloc implements array");
  for (int32_t i = 0; i < length; i++)
    tarvosaArray_setRef(ct, grown, i, tarvosaArray_getRef(impls, i));
  tarvosaGC_setRefField(ct, k, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, grown);
  *pair = length;
  return 0;
}

// The method-table entry of the method of k or its nearest super class that matches im.
static TarvosaObject implementation(TarvosaThreadContext* ct, TarvosaObject k, TarvosaObject im,
                                    TarvosaTableHashes* hashes) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, im, &name, &signature);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  uint32_t nameHash = tarvosaUTF8_textHash(&nt) | 1u;
  // hashes describes the table of k alone, so the filter applies while c == k; tables further up
  // are compared by name and signature directly. Going from k upwards makes the nearest class win.
  for (TarvosaObject c = k; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    TarvosaObject table = tarvosaClass_objectAt(c, TARVOSA_CLASS_MT);
    for (int32_t s = table == NULL ? -1 : tarvosaArray_length(table) - 1; s >= 0; s--) {
      TarvosaObject wrapper = tarvosaArray_getRef(table, s);
      TarvosaObject m = tarvosaClass_wrapperMethod(wrapper);
      if (m == NULL || (c == k && !tarvosaClass_slotMayMatch(ct, hashes, s, m, nameHash))) continue;
      if (tarvosaClass_hasNameAndSignature(ct, m, &nt, &st)) return wrapper;
    }
  }
  return NULL;
}

// Entry i of the table belongs to method i of iface's member list, and is NULL where neither k nor
// a super class has a match. For an interface k no lookup is made and the shared empty array
// stands in.
static int32_t interfaceTable(TarvosaThreadContext* ct, TarvosaObject k, TarvosaObject iface,
                              TarvosaTableHashes* hashes, TarvosaObject* table) {
  if (tarvosaClass_isInterface(k)) {
    *table = ct->vm->emptyByteArray;
    return 0;
  }
  int32_t count = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(iface); m != NULL; m = tarvosaClass_nextMember(m))
    count++;
  *table = tarvosaAlloc_allocRefArray(ct, count);
  if (*table == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc implements array");
  // No object refers to the table yet, so it is rooted across a loop that polls the scheduler.
  tarvosaGC_pushRoot(ct, *table);
  int32_t i = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(iface); m != NULL;
       m = tarvosaClass_nextMember(m), i++) {
    tarvosaScheduler_poll(ct);
    tarvosaArray_setRef(ct, *table, i, implementation(ct, k, m, hashes));
  }
  tarvosaGC_popRoot(ct);
  return 0;
}

// An interface reached along several paths gets one pair, at the place where it was met first. The
// pair is written after its table exists, so findPair does not come across an interface without
// one.
static int32_t addPair(TarvosaThreadContext* ct, TarvosaObject k, TarvosaObject t,
                       TarvosaTableHashes* hashes) {
  int32_t present = 0;
  int32_t pair = findPair(ct, k, t, &present);
  if (present) return 0;
  int32_t code = pair < 0 ? growImplements(ct, k, &pair) : 0;
  TarvosaObject table = NULL;
  if (code == 0) code = interfaceTable(ct, k, t, hashes, &table);
  if (code != 0) return code;
  // Read again because growImplements may have replaced the array.
  TarvosaObject impls = implementsOf(k);
  tarvosaArray_setRef(ct, impls, pair, t);
  tarvosaArray_setRef(ct, impls, pair + 1, table);
  return 0;
}

static int32_t buildImplements(TarvosaThreadContext* ct, TarvosaObject k, TarvosaObject t,
                               TarvosaTableHashes* hashes, int32_t depth) {
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  int32_t code = 0;
  // An interface k lists itself when it has super interfaces; without them it gets no pair of its
  // own.
  if (tarvosaClass_isInterface(t) && (t != k || tarvosaClass_numInterfaces(ct, k) > 0))
    code = addPair(ct, k, t, hashes);
  TarvosaObject super = NULL;
  if (code == 0) code = tarvosaClass_getSuperclass(ct, t, &super);
  if (code == 0 && super != NULL) code = buildImplements(ct, k, super, hashes, depth + 1);
  for (int32_t i = 0; code == 0 && i < tarvosaClass_numInterfaces(ct, t); i++) {
    TarvosaObject iface = NULL;
    code = tarvosaClass_resolveInterface(ct, t, i, 1, &iface);
    if (code == 0) code = buildImplements(ct, k, iface, hashes, depth + 1);
  }
  return code;
}

// Elements are compared by identity, and free pairs at the end count as well.
static int32_t sameArrays(TarvosaObject a, TarvosaObject b) {
  if (tarvosaArray_length(a) != tarvosaArray_length(b)) return 0;
  for (int32_t i = 0; i < tarvosaArray_length(a); i++) {
    if (tarvosaArray_getRef(a, i) != tarvosaArray_getRef(b, i)) return 0;
  }
  return 1;
}

// Tables equal to the super class's at the same position are the super class's tables; an array
// equal to the super class's is the super class's array.
static void shareWithSuper(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject super) {
  TarvosaObject mine = implementsOf(cls), theirs = super == NULL ? NULL : implementsOf(super);
  TarvosaObject empty = ct->vm->emptyByteArray;
  if (theirs == NULL || theirs == empty || mine == empty) return;
  // Tables sit at the odd positions. Say B has I, T1 and its subclass C has I, T2 with the same
  // entries in both tables: position 1 of C becomes T1, the arrays are now equal, and C takes over
  // B's array. Without this loop the comparison below would stop at T2.
  for (int32_t i = 1; i < tarvosaArray_length(mine) && i < tarvosaArray_length(theirs); i += 2) {
    TarvosaObject a = tarvosaArray_getRef(mine, i), b = tarvosaArray_getRef(theirs, i);
    if (a != NULL && b != NULL && a != b && sameArrays(a, b)) tarvosaArray_setRef(ct, mine, i, b);
  }
  if (sameArrays(mine, theirs))
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, theirs);
}

// The superclass's word must hold its finished array by now, not a chain link; the queue order
// provides for that. After an error nothing is shared.
int32_t tarvosaLoader_shareImplements(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, ct->vm->emptyByteArray);
  TarvosaTableHashes hashes = {};
  int32_t code = buildImplements(ct, cls, cls, &hashes, 0);
  if (code == 0) shareWithSuper(ct, cls, tarvosaClass_getSuperclassOrNull(ct, cls));
  return code;
}

// ---- Link runs ----------------------------------------------------------------------------------

static void linkQueued(TarvosaThreadContext* ct, TarvosaPendingLink* list) {
  // Takes classes from the front while prepareClass may append at the back, so classes discovered
  // during the run are linked by the same loop.
  while (list->head != NULL) {
    TarvosaObject cls = list->head;
    // The link has to be read before the word is cleared, and prepareClass may already need the
    // list in a consistent state.
    list->head = implementsOf(cls);
    if (list->head == NULL) list->tail = NULL;
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, NULL);
    tarvosaGC_pushRoot(ct, cls);
    int32_t code = prepareClass(ct, cls, list);
    if (code == 0) code = tarvosaLoader_shareImplements(ct, cls);
    if (code != 0) {
      failClass(ct, cls, code);
      // The ERROR state keeps the failure with its class. The thread's error is cleared so that
      // the next class starts without it.
      tarvosaError_clear(ct);
    } else {
      int32_t final = (tarvosaClass_flags(cls) & ACC_CLASS_NO_NEED_TO_INIT)
                          ? TARVOSA_CLASS_STATE_INITIALIZED
                          : TARVOSA_CLASS_STATE_LOADED;
      tarvosaClass_setState(cls, final);
      // Tools are told after the state has changed, so a handler sees the class as linked.
      if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.classPrepare(ct, cls);
    }
    tarvosaGC_popRoot(ct);
  }
}

int32_t tarvosaLoader_linkClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject lock = NULL;
  int32_t code = tarvosaLoader_lockForLoading(ct, tarvosaClass_loader(cls), tarvosaClass_name(cls),
                                              TARVOSA_LOCK_RULE_LINKING, &lock);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, cls);
  tarvosaGC_pushRoot(ct, lock);
  // Read under the lock, since another thread may have linked the class while this one waited.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED) {
    // The arrays made during the run stay with the classes, so the caller's allocation area is set
    // aside until it ends.
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    TarvosaPendingLink list = {tarvosaClass_loader(cls), NULL, NULL};
    // Classes queued before a queueing error are linked all the same; none stays LINKING.
    code = queueForLinking(ct, cls, &list);
    linkQueued(ct, &list);
    tarvosaAlloc_restoreArea(ct, area);
  }
  // linkQueued clears errors as it goes, so a failure of cls is read back from its state,
  // including one left by an earlier attempt. A recorded initializer error does not count as a
  // link failure.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR) {
    code = tarvosaClass_checkErrorState(ct, cls);
    if (code == TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER) code = tarvosaError_clear(ct);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  int32_t released = tarvosaLoader_unlock(ct, lock);
  return code != 0 ? code : released;
}

int32_t tarvosaLoader_linkIfNeeded(TarvosaThreadContext* ct, TarvosaObject cls) {
  int32_t state = tarvosaClass_state(cls);
  // Read without the lock, as a shortcut for classes that need no linking. The state is tested
  // again once the lock is held.
  if (state < TARVOSA_CLASS_STATE_LOADING || state > TARVOSA_CLASS_STATE_LINKING) return 0;
  TarvosaObject lock = NULL;
  int32_t code = tarvosaLoader_lockForLoading(ct, tarvosaClass_loader(cls), tarvosaClass_name(cls),
                                              TARVOSA_LOCK_RULE_LINKING, &lock);
  if (code != 0) return code;
  // linkClass asks for the same lock. This thread owns it by then, so lockForLoading gives back
  // NULL, the inner unlock does nothing, and the release below ends the hold.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED)
    code = tarvosaLoader_linkClass(ct, cls);
  int32_t released = tarvosaLoader_unlock(ct, lock);
  return code != 0 ? code : released;
}
