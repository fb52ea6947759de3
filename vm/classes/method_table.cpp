// Virtual method tables: read from the image or built for a class file (overriding by name and
// descriptor, new slots, the finalizer slot), and the default and miranda methods of interfaces.
#include "classes_internal.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/rider.h"

// The super word holds an index into the class's own constant pool, not a reference. Index 0 gives
// NULL, and since tableOf accepts NULL, callers can chain tableOf(superOf(cls)) for a class
// without a super class.
static TarvosaObject superOf(TarvosaObject cls) {
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SUPER));
  return index == 0 ? NULL : tarvosaCPool_resolvedRef(tarvosaClass_cpool(cls), index);
}
static TarvosaObject tableOf(TarvosaObject cls) {
  return cls == NULL ? NULL : tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
}
// A missing table counts as length 0, so loops over a super table do nothing for a class without
// one, and its first new slot is 0.
static int32_t lengthOf(TarvosaObject table) {
  return table == NULL ? 0 : tarvosaArray_length(table);
}
// Table elements are method wrappers, not method records. Comparing or flagging a method goes
// through this unwrapping, while storing into a table needs tarvosaClass_methodWrapper.
static TarvosaObject slotMethod(TarvosaObject table, int32_t slot) {
  return tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, slot));
}

// Private and static methods and those whose name starts with '<', such as constructors and class
// initializers, take no slot. Final methods still answer 1 here; assignSlots decides about them
// separately. The length test comes first so that byte 0 is not read from an empty name.
static int32_t isVirtual(TarvosaThreadContext* ct, TarvosaObject method) {
  if (tarvosaClass_memberFlags(method) & (ACC_PRIVATE | ACC_STATIC)) return 0;
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  return tarvosaUTF8_length(ct, name) > 0 && tarvosaUTF8_byteAt(ct, name, 0) != '<';
}
// This compares only name and descriptor. Callers combine it with a missing super table to
// recognise the method that fixes the VM-wide finalizer slot.
static int32_t isFinalize(TarvosaThreadContext* ct, TarvosaObject method) {
  return tarvosaClass_memberMatches(ct, method, "finalize", "()V");
}
static int32_t tooManySlots(TarvosaThreadContext* ct, TarvosaObject cls) {
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                               " too many methods (more than %d) in class '%C'",
                               TARVOSA_MAX_TABLE_INDEX + 1, cls);
}

// A copy of table with length slots (the rest empty); NULL when memory is short.
static TarvosaObject copyTable(TarvosaThreadContext* ct, TarvosaObject table, int32_t length) {
  // The allocation below can start a collection, so the source table stays rooted until its
  // elements have been copied.
  tarvosaGC_pushRoot(ct, table);
  TarvosaObject copy = tarvosaAlloc_allocRefArray(ct, length);
  // Both lengths bound the loop. Growing a table of 11 to 13 copies slots 0 to 10 and leaves 11
  // and 12 empty; a NULL table copies nothing.
  for (int32_t i = 0; copy != NULL && i < lengthOf(table) && i < length; i++) {
    tarvosaArray_setRef(ct, copy, i, tarvosaArray_getRef(table, i));
  }
  tarvosaGC_popRoot(ct);
  return copy;
}

// Slots are compared by wrapper identity, so a single override or private copy makes the tables
// differ. A missing table is never equal, which keeps shareWithSuper from storing NULL.
static int32_t sameTables(TarvosaObject a, TarvosaObject b) {
  if (a == NULL || b == NULL || lengthOf(a) != lengthOf(b)) return 0;
  for (int32_t i = 0; i < lengthOf(a); i++) {
    if (tarvosaArray_getRef(a, i) != tarvosaArray_getRef(b, i)) return 0;
  }
  return 1;
}

// A table equal slot by slot to the super class's is replaced by the super class's table object.
static void shareWithSuper(TarvosaThreadContext* ct, TarvosaObject cls) {
  // After sharing, one table object serves both classes. Whoever then writes to a slot of this
  // class must go through ownTable first, or the super class's dispatch would change too.
  TarvosaObject superTable = tableOf(superOf(cls));
  if (superTable != tableOf(cls) && sameTables(superTable, tableOf(cls)))
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_MT, superTable);
}

// ---- Private copies of interface methods --------------------------------------------------------

// Words a copy takes over: name, class, pool, argument slots and the code words of a default
// method.
static const int copiedWords[] = {2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// The slot number is stored in the method record itself, so one interface method cannot serve
// several classes that place it in different slots. The copy gets its own number and its own
// wrapper. On failure *copy is NULL and the error is set.
int32_t tarvosaClassReader_copyInterfaceMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                               TarvosaObject method, int32_t slot,
                                               TarvosaObject* copy) {
  TARVOSA_UNUSED(cls);
  tarvosaGC_pushRoot(ct, method);
  *copy = tarvosaAlloc_allocObject(ct, TARVOSA_METHOD_REF_MASK, TARVOSA_METHOD_WORDS);
  if (*copy != NULL) {
    tarvosaGC_setField(*copy, TARVOSA_MEMBER_FLAGS, tarvosaClass_memberFlags(method));
    for (int w : copiedWords) {
      // References are stored through the reference setter and everything else as plain words, so
      // each word must be classified by the source record before it is moved.
      if (tarvosaClasses_isRefField(ct, method, w))
        tarvosaGC_setFieldRef(ct, *copy, w, tarvosaClass_objectAt(method, w));
      else tarvosaGC_setField(*copy, w, tarvosaClass_wordAt(method, w));
    }
    tarvosaClass_setMethodTableIndex(*copy, slot);
  }
  int32_t code = *copy == NULL
                     ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc abstract method")
                     : tarvosaClass_newMethodWrapper(ct, *copy);
  tarvosaGC_popRoot(ct);
  // A copy without a wrapper could not be put in a table, so the caller gets NULL rather than a
  // half-made record.
  if (code != 0) *copy = NULL;
  return code;
}

// This writes straight into the class's current table. The table must therefore belong to this
// class alone and be longer than slot; callers ensure that with ownTable or a freshly allocated
// image table. On an error the slot keeps its old content.
static int32_t putCopy(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject method,
                       int32_t slot) {
  TarvosaObject copy = NULL;
  int32_t code = tarvosaClassReader_copyInterfaceMethod(ct, cls, method, slot, &copy);
  if (code == 0) tarvosaArray_setRef(ct, tableOf(cls), slot, tarvosaClass_methodWrapper(copy));
  return code;
}

// ---- The image's tables -------------------------------------------------------------------------

// The owner of a slot item: the class itself, a class already read for this loader, or loaded now.
static int32_t slotOwner(TarvosaThreadContext* ct, TarvosaObject cls, int32_t owner,
                         TarvosaObject* found) {
  if (owner == TARVOSA_MT_OWNER_SELF) {
    *found = cls;
    return 0;
  }
  // No name is passed here: the class is identified by its number, and it is looked up with the
  // loader of the class being read.
  return tarvosaLoader_loadClass(ct, tarvosaClass_loader(cls), TarvosaUTF8{NULL, -1}, owner, found);
}

// Position 0 is the first method in the member list. A position past the end gives NULL, which
// placeImageSlot turns into a class format error.
static TarvosaObject methodAt(TarvosaObject cls, int32_t position) {
  TarvosaObject m = tarvosaClass_firstMethod(cls);
  for (int32_t i = 0; m != NULL && i < position; i++) m = tarvosaClass_nextMember(m);
  return m;
}

// A slot item (owner, position); owner was read already.
static int32_t placeImageSlot(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject rider,
                              int32_t slot, int32_t owner) {
  // The item is read to its end before the owner is loaded, so the rider already stands at the
  // next item whatever the loading does.
  int32_t position = tarvosaClassReader_readU2OrCompressed(ct, rider);
  TarvosaObject ownerClass = NULL;
  int32_t code = slotOwner(ct, cls, owner, &ownerClass);
  TarvosaObject method = code == 0 ? methodAt(ownerClass, position) : NULL;
  if (code != 0) return code;
  if (method == NULL)
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad method table of '%C'", cls);
  TarvosaObject superTable = tableOf(superOf(cls));
  // A class without a super table sets the VM-wide finalizer slot; classes below it are compared
  // with that number. Slots inherited in a run do not come through here, so the flag is added only
  // for an entry the class lists itself.
  if (superTable == NULL && isFinalize(ct, method)) ct->vm->finalizeSlot = slot;
  if (superTable != NULL && slot == ct->vm->finalizeSlot)
    tarvosaClass_addFlags(cls, ACC_HAS_FINALIZER);
  if (tarvosaClass_isInterface(ownerClass)) return putCopy(ct, cls, method, slot);
  // For an inherited slot the method takes the number carried by the super class's method there,
  // not the slot itself. Beyond the super table, only a non-final method of this very class,
  // itself not final, is numbered with the new slot.
  if (slot < lengthOf(superTable)) {
    tarvosaClass_setMethodTableIndex(method,
                                     tarvosaClass_methodTableIndex(slotMethod(superTable, slot)));
  } else if (ownerClass == cls &&
             !((tarvosaClass_memberFlags(method) | tarvosaClass_flags(cls)) & ACC_FINAL)) {
    tarvosaClass_setMethodTableIndex(method, slot);
  }
  tarvosaArray_setRef(ct, tableOf(cls), slot, tarvosaClass_methodWrapper(method));
  return 0;
}

// The table is a length followed by items. A value below -1 is a run of -v - 1 slots taken from
// the super class; any other value is an owner, followed by a method position. With length 5 and
// first value -4, slots 0 to 2 are inherited and two owner items fill slots 3 and 4.
int32_t tarvosaClassReader_readImageMethodTable(TarvosaThreadContext* ct, TarvosaObject cls,
                                                TarvosaObject rider) {
  int32_t n = tarvosaClassReader_readU2OrCompressed(ct, rider);
  TarvosaObject superTable = tableOf(superOf(cls));
  if (n == TARVOSA_MT_SHARE_SUPER) tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_MT, superTable);
  if (n <= 0) return 0;
  TarvosaObject table = tarvosaAlloc_allocRefArray(ct, n);
  if (table == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc method table");
  // The table is attached before it is filled because placeImageSlot and putCopy find it through
  // the class.
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_MT, table);
  for (int32_t slot = 0; slot < n;) {
    tarvosaScheduler_poll(ct);
    int32_t v = tarvosaClassReader_readU2OrCompressed(ct, rider);
    // The run also stops at n, so a run longer than the table writes nothing past its end. Slots
    // the super table does not have stay empty.
    for (int32_t run = v < -1 ? -v - 1 : 0; run > 0 && slot < n; run--, slot++) {
      if (slot < lengthOf(superTable))
        tarvosaArray_setRef(ct, table, slot, tarvosaArray_getRef(superTable, slot));
    }
    if (v < -1) continue;
    int32_t code = placeImageSlot(ct, cls, rider, slot++, v);
    if (code != 0) return code;
  }
  return 0;
}

// ---- Tables of class files ----------------------------------------------------------------------

// The slot an own method overrides: the last accessible super method of equal name and
// descriptor, or -1. A closed method may not be overridden.
static int32_t overriddenSlot(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject method,
                              TarvosaObject superTable, TarvosaTableHashes* hashes, int32_t* slot) {
  *slot = -1;
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  // Setting the low bit keeps the hash from being 0. It serves only to pass over slots quickly;
  // the full comparison of name and descriptor decides.
  uint32_t nameHash = tarvosaUTF8_textHash(&nt) | 1u;
  // The search goes from the highest slot down. If slots 4 and 9 both match, 9 is taken, unless
  // its method is not accessible from this class, in which case the search goes on to 4.
  for (int32_t s = lengthOf(superTable) - 1; s >= 0; s--) {
    tarvosaScheduler_poll(ct);
    TarvosaObject super = slotMethod(superTable, s);
    if (super == NULL || !tarvosaClass_slotMayMatch(ct, hashes, s, super, nameHash) ||
        !tarvosaClass_hasNameAndSignature(ct, super, &nt, &st))
      continue;
    if (!tarvosaClass_isMemberAccessible(ct, super, cls)) continue;
    if (tarvosaClass_memberFlags(super) & ACC_TARVOSA_CLOSED) {
      return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                   "method '%C.%M' redefines method in closed application.", cls,
                                   method);
    }
    *slot = s;
    return 0;
  }
  return 0;
}

// Own methods take the slot they override, else (unless they or the class are final) the next
// new one. Answers the table's length.
static int32_t assignSlots(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject superTable,
                           int32_t* length) {
  *length = lengthOf(superTable);
  // The hashes belong to the slots of superTable, which does not change during the loop, so one
  // cache serves every own method.
  TarvosaTableHashes hashes = {};
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    // Each method starts at -1, and buildMethodTable later skips those still at -1. Without this
    // reset, a method that takes no slot could be stored under a stale number.
    tarvosaClass_setMethodTableIndex(m, -1);
    if (!isVirtual(ct, m)) continue;
    int32_t slot = -1;
    int32_t code = overriddenSlot(ct, cls, m, superTable, &hashes, &slot);
    if (code != 0) return code;
    // Without a super table nothing can be overridden, so *length is the number a non-final
    // finalize gets just below.
    if (superTable == NULL && isFinalize(ct, m)) ct->vm->finalizeSlot = *length;
    // A final method that overrides nothing needs no slot, as no subclass can replace it; one that
    // overrides keeps the inherited slot. With a super table of 11, an override of slot 4, a new
    // method and a new final method get 4, 11 and -1, and the length becomes 12.
    if (slot < 0 && ((tarvosaClass_memberFlags(m) | tarvosaClass_flags(cls)) & ACC_FINAL)) continue;
    if (slot < 0) slot = (*length)++;
    if (slot > TARVOSA_MAX_TABLE_INDEX) return tooManySlots(ct, cls);
    if (superTable != NULL && slot == ct->vm->finalizeSlot)
      tarvosaClass_addFlags(cls, ACC_HAS_FINALIZER);
    tarvosaClass_setMethodTableIndex(m, slot);
  }
  return 0;
}

// Two passes are needed: assignSlots numbers the methods and so finds the length, then the super
// table is copied at that length and own methods are stored over it. The super class's table must
// be complete by then, since it is copied as it stands. A class that already has a table is left
// alone.
int32_t tarvosaClassReader_buildMethodTable(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaClass_isInterface(cls) || tableOf(cls) != NULL) return 0;
  TarvosaObject superTable = tableOf(superOf(cls));
  int32_t length = 0;
  int32_t code = assignSlots(ct, cls, superTable, &length);
  if (code != 0) return code;
  TarvosaObject table = copyTable(ct, superTable, length);
  if (table == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc method table");
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    int32_t slot = tarvosaClass_methodTableIndex(m);
    if (slot >= 0) tarvosaArray_setRef(ct, table, slot, tarvosaClass_methodWrapper(m));
  }
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_MT, table);
  shareWithSuper(ct, cls);
  return 0;
}

// ---- Default and miranda methods ----------------------------------------------------------------

// The class's own table, copied first when it is still its super class's (copy on write).
static int32_t ownTable(TarvosaThreadContext* ct, TarvosaObject cls, int32_t length) {
  TarvosaObject table = tableOf(cls);
  // The table is kept only if it exists, is not the super class's object and already has the
  // wanted length. Callers pass the present length to make a shared table private, or one more to
  // append a slot.
  if (table != NULL && table != tableOf(superOf(cls)) && lengthOf(table) == length) return 0;
  TarvosaObject copy = copyTable(ct, table, length);
  if (copy == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "re-alloc method table");
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_MT, copy);
  return 0;
}

// An interface extends itself by this test, which makes meeting the same interface twice harmless
// in defaultAction. The depth limit ends the walk on circular interfaces.
static int32_t interfaceExtends(TarvosaThreadContext* ct, TarvosaObject iface, TarvosaObject other,
                                int32_t depth) {
  if (iface == other) return 1;
  if (depth > TARVOSA_MAX_TABLE_INDEX) return 0;
  for (int32_t i = 0; i < tarvosaClass_numInterfaces(ct, iface); i++) {
    TarvosaObject super = NULL;
    if (tarvosaClass_resolveInterface(ct, iface, i, 0, &super) != 0) {
      // A super interface that cannot be resolved counts as not matching, and its error is cleared
      // so that it does not stay pending after an answer that is only yes or no.
      tarvosaError_clear(ct);
      continue;
    }
    if (interfaceExtends(ct, super, other, depth + 1)) return 1;
  }
  return 0;
}

static int32_t isDefault(TarvosaThreadContext* ct, TarvosaObject method) {
  return !(tarvosaClass_memberFlags(method) & ACC_ABSTRACT) &&
         tarvosaClass_isDefaultMethod(ct, method);
}
// The call-site word has two uses: call sites for methods with code to prepare, and the conflict
// text for abstract ones. The abstract flag tells them apart.
static int32_t hasConflictMessage(TarvosaObject method) {
  return tarvosaClass_objectAt(method, TARVOSA_METHOD_CALL_SITES) != NULL &&
         (tarvosaClass_memberFlags(method) & ACC_ABSTRACT);
}

// The first public virtual method of that name and descriptor in the class or a super class.
static TarvosaObject findPublicMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                      TarvosaObject like) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, like, &name, &signature);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  // This looks at member lists rather than at the table, because a public final method may have no
  // slot and yet implement the interface method.
  for (TarvosaObject c = cls; c != NULL; c = superOf(c)) {
    for (TarvosaObject m = tarvosaClass_firstMethod(c); m != NULL; m = tarvosaClass_nextMember(m)) {
      if ((tarvosaClass_memberFlags(m) & ACC_PUBLIC) && isVirtual(ct, m) &&
          tarvosaClass_hasNameAndSignature(ct, m, &nt, &st))
        return m;
    }
  }
  return NULL;
}

// No slot yet: a new one, filled by a public class method or else by a copy of the interface
// method.
static int32_t addSlot(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject im) {
  int32_t slot = lengthOf(tableOf(cls));
  if (slot > TARVOSA_MAX_TABLE_INDEX) return tooManySlots(ct, cls);
  int32_t code = ownTable(ct, cls, slot + 1);
  if (code != 0) return code;
  TarvosaObject found = findPublicMethod(ct, cls, im);
  if (found == NULL) return putCopy(ct, cls, im, slot);
  // Only the table entry is set; the method's own slot number stays as it was, for example -1 for
  // a final method.
  tarvosaArray_setRef(ct, tableOf(cls), slot, tarvosaClass_methodWrapper(found));
  return 0;
}

// Two unrelated defaults: the slot's method becomes abstract and keeps the conflict; a method the
// super class's table holds is copied first, so that the super class's dispatch stays as it was.
static int32_t markConflict(TarvosaThreadContext* ct, TarvosaObject cls, int32_t slot,
                            TarvosaObject a, TarvosaObject im) {
  TarvosaObject superTable = tableOf(superOf(cls));
  // By now the table is private to the class, but the method in it may still be the super class's
  // record. The copy replaces it in this table, and a is read again so that the flag and message
  // go to the copy.
  if (slot < lengthOf(superTable) && slotMethod(superTable, slot) == a) {
    int32_t code = putCopy(ct, cls, a, slot);
    if (code != 0) return code;
    a = slotMethod(tableOf(cls), slot);
  }
  tarvosaGC_pushRoot(ct, a);
  TarvosaObject message = tarvosaString_format(ct, "Conflicting default methods %Q and %Q", a, im);
  tarvosaGC_popRoot(ct);
  if (message == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc abstract method");
  // The message is allocated before the flag changes, so a lack of memory does not leave an
  // abstract method without its text.
  tarvosaGC_setField(a, TARVOSA_MEMBER_FLAGS, tarvosaClass_memberFlags(a) | ACC_ABSTRACT);
  tarvosaGC_setFieldRef(ct, a, TARVOSA_METHOD_CALL_SITES, message);
  return 0;
}

// What a default method of iface does to the slot whose method is a.
enum DefaultAction { KEEP, COPY, CONFLICT };
static DefaultAction defaultAction(TarvosaThreadContext* ct, TarvosaObject iface, TarvosaObject im,
                                   TarvosaObject a) {
  if (!isDefault(ct, im)) return KEEP;
  // An abstract slot takes the default body unless it holds a conflict. A marked conflict fails
  // this test, and being abstract it is no default either, so the next line keeps it however many
  // interfaces follow.
  if ((tarvosaClass_memberFlags(a) & ACC_ABSTRACT) && !hasConflictMessage(a)) return COPY;
  if (!isDefault(ct, a)) return KEEP;
  TarvosaObject owner = tarvosaClass_memberClass(a);
  // Copies keep the class word of their interface, so owner is the interface that declared the
  // default. If B extends A and both have a default m, a slot holding A's m is replaced when B is
  // visited, while one holding B's m is kept when A is visited. Neither extending the other is a
  // conflict.
  if (interfaceExtends(ct, owner, iface, 0)) return KEEP;
  return interfaceExtends(ct, iface, owner, 0) ? COPY : CONFLICT;
}

static int32_t addInterfaceMethod(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject iface,
                                  TarvosaObject im, TarvosaTableHashes* hashes) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, im, &name, &signature);
  int32_t slot = tarvosaClass_findMethodInHashedTable(ct, tableOf(cls), name, signature, hashes);
  if (slot < 0) return addSlot(ct, cls, im);
  TarvosaObject a = slotMethod(tableOf(cls), slot);
  DefaultAction action = defaultAction(ct, iface, im, a);
  if (action == KEEP) return 0;
  // The table is made private only once a write is certain, so a class whose interfaces change
  // nothing goes on sharing its super class's table.
  int32_t code = ownTable(ct, cls, lengthOf(tableOf(cls)));
  if (code != 0) return code;
  return action == COPY ? putCopy(ct, cls, im, slot) : markConflict(ct, cls, slot, a, im);
}

// An interface's own methods are handled before those of its super interfaces, depth first, and
// the first error ends the walk. The depth limit turns circular interfaces into a class format
// error instead of endless recursion.
static int32_t visitInterface(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject iface,
                              TarvosaTableHashes* hashes, int32_t depth) {
  if (depth > TARVOSA_MAX_TABLE_INDEX) return tooManySlots(ct, cls);
  tarvosaGC_pushRoot(ct, iface);
  int32_t code = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(iface); code == 0 && m != NULL;
       m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    if (isVirtual(ct, m)) code = addInterfaceMethod(ct, cls, iface, m, hashes);
  }
  for (int32_t i = 0; code == 0 && i < tarvosaClass_numInterfaces(ct, iface); i++) {
    TarvosaObject super = NULL;
    code = tarvosaClass_resolveInterface(ct, iface, i, 0, &super);
    if (code == 0) code = visitInterface(ct, cls, super, hashes, depth + 1);
  }
  tarvosaGC_popRoot(ct);
  return code;
}

int32_t tarvosaClassReader_addDefaultMethods(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaClass_isInterface(cls)) return 0;
  // A slot keeps its method's name: a copy or a conflict replaces it by one of the same name,
  // a new slot comes after the others.
  TarvosaTableHashes hashes = {};
  // Only interfaces the class names itself and their super interfaces are visited. The class's
  // table must be in place before this runs, because a method not found there is appended as a new
  // slot.
  for (int32_t i = 0; i < tarvosaClass_numInterfaces(ct, cls); i++) {
    TarvosaObject iface = NULL;
    int32_t code = tarvosaClass_resolveInterface(ct, cls, i, 0, &iface);
    if (code == 0) code = visitInterface(ct, cls, iface, &hashes, 0);
    if (code != 0) return code;
  }
  shareWithSuper(ct, cls);
  return 0;
}
