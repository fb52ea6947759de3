// Class helpers: the subtype test over the ancestors display and the implements arrays,
// assignability without linking, Java access checks, runtime packages and super types.
#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/loader.h"

// Number of proper ancestors recorded for a class, 0 when it has no display. That count is also
// the position at which the class appears in the displays of its subclasses.
static int32_t depthOf(TarvosaObject cls) {
  TarvosaObject ancestors = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ANCESTORS);
  return ancestors == NULL
             ? 0
             : static_cast<int32_t>(tarvosaClass_wordAt(ancestors, TARVOSA_ANCESTORS_COUNT));
}

int32_t tarvosaClass_implementsInterface(TarvosaThreadContext* ct, TarvosaObject cls,
                                         TarvosaObject iface) {
  TarvosaObject impls = tarvosaClass_objectAt(cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
  // The word doubles as a link while the class is still loading, so it may be read as an
  // implements array from LOADED on. The shared empty byte array holds no references and must not
  // be scanned either.
  if (impls == NULL || tarvosaClass_state(cls) < TARVOSA_CLASS_STATE_LOADED ||
      impls == ct->vm->emptyByteArray)
    return 0;
  // Entries come in pairs with the interface first, hence the step of two; a NULL interface ends
  // the list early.
  for (int32_t i = 0; i + 1 < tarvosaArray_length(impls); i += 2) {
    TarvosaObject entry = tarvosaArray_getRef(impls, i);
    if (entry == NULL) return 0;
    if (entry == iface) return 1;
  }
  return 0;
}

// Expects t to be a reference array, which tarvosaClass_isSubtypeOf checks before calling. The two
// recurse into each other one dimension at a time: String[][] against Object[][] becomes String[]
// against Object[], then String against Object, which holds.
int32_t tarvosaClass_isRefArraySubtype(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t) {
  if (!(tarvosaClass_flags(s) & ACC_TARVOSA_REF_ARRAY)) return 0;
  TarvosaObject se = tarvosaClass_objectAt(s, TARVOSA_CLASS_ELEMENT_OR_HOST);
  TarvosaObject te = tarvosaClass_objectAt(t, TARVOSA_CLASS_ELEMENT_OR_HOST);
  return se != NULL && te != NULL && tarvosaClass_isSubtypeOf(ct, se, te);
}

// Needs both classes linked far enough to have their displays and implements arrays;
// tarvosaClass_isSubtypeOfLinking sees to that. Every s passes against Object, even a primitive
// class, so callers that may hold one must test for it first.
int32_t tarvosaClass_isSubtypeOf(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t) {
  if (s == t || t == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT)) return 1;
  if (tarvosaClass_isInterface(t)) return tarvosaClass_implementsInterface(ct, s, t);
  if (tarvosaClass_isArray(t)) {
    // A primitive array class has no subtype but itself, and the identity test above has already
    // dealt with that case.
    return (tarvosaClass_flags(t) & ACC_TARVOSA_REF_ARRAY)
               ? tarvosaClass_isRefArraySubtype(ct, s, t)
               : 0;
  }
  TarvosaObject ancestors = tarvosaClass_objectAt(s, TARVOSA_CLASS_ANCESTORS);
  if (ancestors == NULL) return 0;
  int32_t d = depthOf(t);
  // A constant-time test: if t is an ancestor of s, it stands in s's display at t's own depth.
  // With Object at 0, Number at 1 and Integer at 2, position 1 of Integer's display is Number. The
  // depth comparison keeps the read inside the display and rejects classes of equal depth.
  return d < depthOf(s) &&
         tarvosaGC_toBlock(tarvosaGC_getField(ancestors, TARVOSA_ANCESTORS_FIRST + d)) == t;
}

int32_t tarvosaClass_isSubtypeOfLinking(TarvosaThreadContext* ct, TarvosaObject s,
                                        TarvosaObject t) {
  if (s == t) return 1;
  // A class that cannot be linked gives 0 as well, so the result alone does not tell a failure
  // from a plain no.
  if (tarvosaLoader_linkIfNeeded(ct, s) != 0 || tarvosaLoader_linkIfNeeded(ct, t) != 0) return 0;
  return tarvosaClass_isSubtypeOf(ct, s, t);
}

// An interface is assignable to T through its super-interfaces, last to first.
static int32_t interfaceAssignable(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t) {
  if (!tarvosaClass_isInterface(t)) return 0;
  for (int32_t i = tarvosaClass_numInterfaces(ct, s) - 1; i >= 0; i--) {
    TarvosaObject super = NULL;
    // A super-interface that cannot be resolved is skipped and its error cleared, so that one
    // broken branch neither hides a match in another nor leaves an error behind.
    if (tarvosaClass_resolveInterface(ct, s, i, 1, &super) != 0) {
      tarvosaError_clear(ct);
      continue;
    }
    // The recursion covers the direct match as well as the interfaces further up.
    if (tarvosaClass_isAssignableTo(ct, super, t)) return 1;
  }
  return 0;
}

int32_t tarvosaClass_isAssignableTo(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t) {
  if (s == NULL || t == NULL) return 0;
  if (s == t) return 1;
  // A primitive class is assignable just to itself. This stands before the Object test because
  // array elements arrive here too: int[] to Object[] compares int with Object and must fail.
  if (tarvosaClass_typeId(s) != TYPE_ID_REFERENCE) return 0;
  if (t == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT)) return 1;
  if (tarvosaClass_isArray(s)) {
    if (tarvosaClass_isArray(t)) {
      // Arrays are compared by element, one dimension per call: int[][] to Object[] compares int[]
      // with Object and succeeds, while int[] to long[] ends at two different primitives and
      // fails.
      return tarvosaClass_isAssignableTo(ct,
                                         tarvosaClass_objectAt(s, TARVOSA_CLASS_ELEMENT_OR_HOST),
                                         tarvosaClass_objectAt(t, TARVOSA_CLASS_ELEMENT_OR_HOST));
    }
    // Apart from Object, handled above, these two interfaces are the only non-array types an array
    // can be assigned to.
    return t == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_SERIALIZABLE) ||
           t == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLONEABLE);
  }
  if (tarvosaClass_isInterface(s)) return interfaceAssignable(ct, s, t);
  return tarvosaClass_isSubtypeOfLinking(ct, s, t);
}

// ---- Access -------------------------------------------------------------------------------------

int32_t tarvosaClass_samePackage(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b) {
  // A runtime package is the loader together with the package name; equal names under two loaders
  // are different packages.
  if (tarvosaClass_loader(a) != tarvosaClass_loader(b)) return 0;
  return tarvosaClass_namesSamePackage(tarvosaUTF8_text(ct, tarvosaClass_name(a)),
                                       tarvosaUTF8_text(ct, tarvosaClass_name(b)));
}

// Counts a class as its own superclass. A superclass that fails to resolve ends the walk like the
// top of the chain does, so the answer is then 0. The walk may load classes.
static int32_t isSuperClassOf(TarvosaThreadContext* ct, TarvosaObject d, TarvosaObject a) {
  for (TarvosaObject c = a; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    if (c == d) return 1;
  }
  return 0;
}

// Tries the cheap rules first: public or same class, then protected through the superclass chain,
// then the runtime package. Private members skip the middle rules and can pass by the last two
// alone.
int32_t tarvosaClass_isMemberAccessible(TarvosaThreadContext* ct, TarvosaObject member,
                                        TarvosaObject from) {
  uint32_t flags = tarvosaClass_memberFlags(member);
  TarvosaObject d = tarvosaClass_memberClass(member);
  if ((flags & ACC_PUBLIC) || from == d) return 1;
  if (!(flags & ACC_PRIVATE)) {
    if ((flags & ACC_PROTECTED) && isSuperClassOf(ct, d, from)) return 1;
    if (tarvosaClass_samePackage(ct, from, d)) return 1;
  }
  TarvosaObject magic = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_MAGIC_ACCESSOR);
  // Subclasses of this class pass every access check, private members included.
  if (magic != NULL && isSuperClassOf(ct, magic, from)) return 1;
  // For an array class the word read next holds the element class, not a host, and would wrongly
  // grant access to the element's private members.
  if (tarvosaClass_flags(from) & ACC_TARVOSA_REF_ARRAY) return 0;
  return tarvosaClass_objectAt(from, TARVOSA_CLASS_ELEMENT_OR_HOST) == d;
}

// ---- Super types --------------------------------------------------------------------------------

int32_t tarvosaClass_failedLinking(TarvosaObject cls) {
  return tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR &&
         tarvosaClass_errorCode(cls) != TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER;
}

// Only initialising a subtype meets the error of a super type whose initialiser failed.
static int32_t checkSuperTypeState(TarvosaThreadContext* ct, TarvosaObject super) {
  return tarvosaClass_failedLinking(super) ? tarvosaClass_checkErrorState(ct, super) : 0;
}

// Returns an error code and hands the class out through super. NULL with code 0 is a normal
// answer, for a class without a superclass; with any other code NULL means that resolution failed.
int32_t tarvosaClass_getSuperclass(TarvosaThreadContext* ct, TarvosaObject cls,
                                   TarvosaObject* super) {
  *super = NULL;
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SUPER));
  if (index == 0) {
    // Arrays have no pool entry for their superclass, so it is supplied here.
    if (tarvosaClass_isArray(cls)) *super = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT);
    return 0;
  }
  TarvosaObject pool = tarvosaClass_cpool(cls);
  TarvosaObject found = NULL;
  int32_t code = 0;
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LOADING &&
      !tarvosaCPool_isResolved(ct, pool, index)) {
    // Resolving for a class that is still loading can load the superclass, so the current
    // allocation area is set aside for that call and put back whatever the outcome.
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    code = tarvosaCPool_resolveClassEntry(ct, pool, index, &found);
    tarvosaAlloc_restoreArea(ct, area);
  } else {
    code = tarvosaCPool_resolveClassEntry(ct, pool, index, &found);
  }
  // A superclass can resolve and still have failed to link; its recorded error is then raised
  // again for this class.
  if (code == 0) code = checkSuperTypeState(ct, found);
  code = tarvosaCPool_toNoClassDefFoundError(ct, pool, index, code);
  if (code == 0) *super = found;
  return code;
}

// For callers that just walk the chain: a failure is cleared and looks the same as having no
// superclass.
TarvosaObject tarvosaClass_getSuperclassOrNull(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject super = NULL;
  if (tarvosaClass_getSuperclass(ct, cls, &super) != 0) tarvosaError_clear(ct);
  return super;
}

// With link set the interface is linked as well as resolved. As in tarvosaClass_getSuperclass, the
// out parameter is filled on success and stays NULL otherwise.
int32_t tarvosaClass_resolveInterface(TarvosaThreadContext* ct, TarvosaObject cls, int32_t i,
                                      int32_t link, TarvosaObject* iface) {
  *iface = NULL;
  TarvosaObject pool = tarvosaClass_cpool(cls);
  int32_t index = tarvosaClass_getInterfaceIndex(ct, cls, i);
  TarvosaObject found = NULL;
  int32_t code = link ? tarvosaCPool_getLinkedClass(ct, pool, index, &found)
                      : tarvosaCPool_resolveClassEntry(ct, pool, index, &found);
  // Class files may name an ordinary class as an interface, so the kind is checked after
  // resolution, before the class is handed out.
  if (code == 0 && !tarvosaClass_isInterface(found)) {
    code = tarvosaError_set(ct, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE, "Implementing class");
  }
  if (code == 0) code = checkSuperTypeState(ct, found);
  code = tarvosaCPool_toNoClassDefFoundError(ct, pool, index, code);
  if (code == 0) *iface = found;
  return code;
}

// Visits b if it is an interface, then its superclass if that is one, then recurses into b's
// interfaces. The first nonzero result stops the walk and is returned. Nothing records what was
// visited, so an interface reached by two paths is visited twice. Interfaces of an ordinary
// superclass are not followed.
int32_t tarvosaClass_forEachSuperInterface(TarvosaThreadContext* ct, TarvosaInterfaceVisitor visit,
                                           TarvosaObject a, TarvosaObject b) {
  if (tarvosaClass_isInterface(b)) {
    int32_t result = visit(ct, a, b);
    if (result != 0) return result;
  }
  TarvosaObject super = tarvosaClass_getSuperclassOrNull(ct, b);
  if (super != NULL && tarvosaClass_isInterface(super)) {
    int32_t result = visit(ct, a, super);
    if (result != 0) return result;
  }
  for (int32_t i = 0; i < tarvosaClass_numInterfaces(ct, b); i++) {
    TarvosaObject iface = NULL;
    if (tarvosaClass_resolveInterface(ct, b, i, 0, &iface) != 0) {
      tarvosaError_clear(ct);
      continue;
    }
    int32_t result = tarvosaClass_forEachSuperInterface(ct, visit, a, iface);
    if (result != 0) return result;
  }
  return 0;
}
