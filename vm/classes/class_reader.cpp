// The class reader's driver: one class from a rider into a class record, step by step (version,
// constant pool, flags, name, circularity, super class, interfaces, members, method table).
#include "reader_internal.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_binding.h"

// The per-thread list of classes being read grows by doubling from this size.
static constexpr int32_t READING_LIST_START = 8;

int32_t tarvosaClassReader_formatError(const TarvosaClassParse* p, const char* message) {
  return tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT, message, p->cls);
}

// Holds a count read from the file against the bytes left before its items are read. The product
// is taken in 64 bits, so a large count cannot wrap: 65535 items of 8 bytes ask for 524280 bytes.
// An image is not measured.
int32_t tarvosaClassReader_needItems(const TarvosaClassParse* p, int32_t count, int32_t itemBytes) {
  if (p->image || int64_t{count} * itemBytes <= tarvosaClassReader_remaining(p->rider)) return 0;
  return tarvosaClassReader_formatError(p, "class file too short or too long for '%C'");
}

// ---- Version, flags and name --------------------------------------------------------------------

// Magic and versions, then the pool's count. The versions are checked before anything else is
// read: a file of an unsupported version is refused as such, however short it is.
static constexpr int32_t CLASS_FILE_VERSION_BYTES = 8;
static constexpr int32_t CLASS_FILE_POOL_COUNT_BYTES = 2;

// Runs before the constant pool is read, when the class has no name to print; that is why its
// message has no '%C', unlike the one in needItems.
static int32_t needHead(TarvosaClassParse* p, int32_t bytes) {
  if (p->image || tarvosaClassReader_remaining(p->rider) >= bytes) return 0;
  return tarvosaError_set(p->ct, TARVOSA_ERROR_CLASS_FORMAT, "truncated class file");
}

static int32_t readVersion(TarvosaClassParse* p) {
  TarvosaThreadContext* ct = p->ct;
  int32_t error = needHead(p, CLASS_FILE_VERSION_BYTES);
  if (error != 0) return error;
  if (tarvosaClassReader_readU4(ct, p->rider) != TARVOSA_CLASS_FILE_MAGIC) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "magic number incorrect");
  }
  // A class file stores minor before major, so the order of these two reads matters.
  int32_t minor = static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
  int32_t major = static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
  // The highest supported major is accepted with minor 0 alone; lower majors in the range pass
  // with any minor.
  if (major < TARVOSA_MIN_CLASS_VERSION || major > TARVOSA_MAX_CLASS_VERSION ||
      (major == TARVOSA_MAX_CLASS_VERSION && minor != 0)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION,
                            "class file version not supported");
  }
  // A file of exactly 8 bytes with good versions passes the first length check and is refused
  // here.
  error = needHead(p, CLASS_FILE_POOL_COUNT_BYTES);
  if (error != 0) return error;
  uint32_t layout = tarvosaClass_wordAt(p->cls, TARVOSA_CLASS_LAYOUT);
  // The layout word shares its bits with other values, so the version field is cleared and
  // refilled while the rest stays. It holds the distance from TARVOSA_CLASS_VERSION_BASE, which
  // tarvosaClass_majorVersion adds back.
  uint32_t versionBits = TARVOSA_LAYOUT_VERSION_MASK << TARVOSA_LAYOUT_VERSION_SHIFT;
  layout = (layout & ~versionBits) | (static_cast<uint32_t>(major - TARVOSA_CLASS_VERSION_BASE)
                                      << TARVOSA_LAYOUT_VERSION_SHIFT);
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_LAYOUT, layout);
  return 0;
}

// An image brings flags that are taken over as they stand, plus the ROM bit. The flags of a class
// file are checked first and then masked to TARVOSA_CLASS_FILE_FLAGS.
static int32_t readFlags(TarvosaClassParse* p) {
  uint32_t flags = tarvosaClassReader_readPlainU2(p->ct, p->rider);
  if (p->image) {
    // A null loader is the boot loader; it refuses an image class that is not marked as belonging
    // to it.
    if (p->loader == NULL && !(flags & ACC_CLASS_OF_BOOTLOADER)) {
      return tarvosaError_set(p->ct, TARVOSA_ERROR_CLASS_NOT_FOUND,
                              "bootclassloader must not load application classes from ROM");
    }
    flags |= ACC_CLASS_IN_ROM;
  } else {
    // An interface is abstract and neither final nor an enum; only interfaces are annotations;
    // a class is not both final and abstract.
    int32_t bad = (flags & ACC_INTERFACE)
                      ? (flags & (ACC_ABSTRACT | ACC_FINAL | ACC_ENUM)) != ACC_ABSTRACT
                      : (flags & ACC_ANNOTATION) || ((flags & ACC_ABSTRACT) && (flags & ACC_FINAL));
    // With the class file format's values, 0x0200 (an interface not marked abstract) and 0x0410
    // (an abstract final class) are refused, while 0x0600 (an abstract interface) passes.
    if (bad) {
      return tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT,
                                   "illegal class modifiers 0x%x", flags);
    }
    // The mask comes after the check, so the check and its message see the flags as the file has
    // them. The loader then decides whether the boot loader bit is added.
    flags = (flags & TARVOSA_CLASS_FILE_FLAGS) | (p->loader == NULL ? ACC_CLASS_OF_BOOTLOADER : 0);
  }
  tarvosaClass_setAccessFlags(p->cls, flags);
  return 0;
}

// Called twice: by readClass before anything is read, and by readThisClass once the name and the
// LOADING state are stored. Each call takes the slot's current object.
static void setClassWordAndArea(TarvosaClassParse* p) {
  TarvosaThreadContext* ct = p->ct;
  tarvosaGC_setObjectClassAndArea(ct, p->cls, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS),
                                  tarvosaAlloc_permanentArea(ct));
}

// The raw value of a CLASS entry is used as the index of its UTF-8 name. A wrong tag is turned
// into index 0, so the one isUtf8 test below deals with both kinds of bad entry.
static int32_t readThisClass(TarvosaClassParse* p) {
  TarvosaObject pool = tarvosaClassReader_pool(p);
  int32_t index = tarvosaClassReader_short(p);
  int32_t name = tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_CLASS)
                     ? static_cast<int32_t>(tarvosaCPool_raw(pool, index))
                     : 0;
  if (!tarvosaClassReader_isUtf8(p, name))
    return tarvosaError_set(p->ct, TARVOSA_ERROR_CLASS_FORMAT, "bad this_class");
  // From here on tarvosaClass_name finds a name for the record. The circularity check,
  // mayLackSuper and the '%C' messages of the later steps depend on it.
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_THIS_CLASS, static_cast<TarvosaWord>(name));
  // checkSuper recognises a class that is still being read by this state.
  tarvosaClass_setState(p->cls, TARVOSA_CLASS_STATE_LOADING);
  setClassWordAndArea(p);
  return 0;
}

// ---- The classes this thread is reading ---------------------------------------------------------

// The thread's list lives in a permanent root node (word 3: a reference array).
static TarvosaObject readingList(TarvosaThreadContext* ct) {
  // NULL until the first pushReading on this thread has made the list, so callers must cope with
  // that.
  return ct->loadingClasses == NULL ? NULL : tarvosaGC_rootNodeObject(ct->loadingClasses);
}

// A class counts as being read when both loader and name match; the same name under another loader
// is a different class. Just the first loadingClassCount slots are looked at, since the slots
// behind them are free.
static int32_t isBeingRead(TarvosaClassParse* p) {
  TarvosaObject list = readingList(p->ct);
  TarvosaUTF8 name = tarvosaClass_name(p->cls);
  for (int32_t i = 0; list != NULL && i < p->ct->loadingClassCount; i++) {
    TarvosaObject other = tarvosaArray_getRef(list, i);
    if (tarvosaClass_loader(other) == p->loader &&
        tarvosaUTF8_equals(p->ct, tarvosaClass_name(other), name))
      return 1;
  }
  return 0;
}

// Makes room for one more entry and returns 1 when memory runs out. With no list the length is 0,
// so the first call falls through to the allocation of 8 slots; with 8 entries in 8 slots the next
// call allocates 16.
static int32_t growReadingList(TarvosaThreadContext* ct) {
  TarvosaObject list = readingList(ct);
  int32_t length = list == NULL ? 0 : tarvosaArray_length(list);
  if (ct->loadingClassCount < length) return 0;
  TarvosaObject grown =
      tarvosaAlloc_allocRefArray(ct, length == 0 ? READING_LIST_START : 2 * length);
  if (grown == NULL) return 1;
  for (int32_t i = 0; i < length; i++)
    tarvosaArray_setRef(ct, grown, i, tarvosaArray_getRef(list, i));
  // The first list gets a new root node. Later lists replace the object inside that node, so
  // ct->loadingClasses stays the same pointer for the thread.
  if (ct->loadingClasses == NULL) {
    ct->loadingClasses = tarvosaGC_addRoot(ct, grown);
    return ct->loadingClasses == NULL;
  }
  tarvosaGC_setRefField(ct, ct->loadingClasses, TARVOSA_ROOT_NODE_OBJECT, grown);
  return 0;
}

// The search must come before the entry is added, or the class would find itself and be reported
// as circular.
static int32_t pushReading(TarvosaClassParse* p) {
  if (isBeingRead(p))
    return tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_CIRCULARITY, "%C", p->cls);
  if (growReadingList(p->ct) != 0) {
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            "failed allocating loading classes data structure");
  }
  // growReadingList has made sure that the slot at loadingClassCount exists. The count goes up
  // with the store, which makes the entry visible to isBeingRead.
  tarvosaArray_setRef(p->ct, readingList(p->ct), p->ct->loadingClassCount++, p->cls);
  return 0;
}

// Shortens the list to count entries. The dropped slots are set to NULL because the list hangs on
// a permanent root and would otherwise keep the class records reachable. After a failed push there
// is nothing to drop, and the list itself may still be NULL.
static void cutReading(TarvosaThreadContext* ct, int32_t count) {
  TarvosaObject list = readingList(ct);
  for (int32_t i = count; list != NULL && i < ct->loadingClassCount; i++)
    tarvosaArray_setRef(ct, list, i, NULL);
  ct->loadingClassCount = count;
}

// ---- Super class and interfaces -----------------------------------------------------------------

static int32_t mayLackSuper(TarvosaClassParse* p) {
  // The decision rests on the name alone; the loader is not asked.
  TarvosaUTF8 name = tarvosaClass_name(p->cls);
  return tarvosaUTF8_compareCString(p->ct, name, "java/lang/Object") == 0 ||
         tarvosaUTF8_compareCString(p->ct, name, "$template$") == 0;
}

// The state is tested before the kind of class: a super class still in LOADING, or one whose
// linking failed, is refused before its interface and final flags matter.
static int32_t checkSuper(TarvosaClassParse* p, TarvosaObject super) {
  TarvosaThreadContext* ct = p->ct;
  int32_t state = tarvosaClass_state(super);
  if (state == TARVOSA_CLASS_STATE_LOADING) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 "cyclic inheritance: '%C' parent or '%C'", super, p->cls);
  }
  if (tarvosaClass_failedLinking(super))
    return tarvosaClass_setError(ct, TARVOSA_ERROR_SUPER_CLASS_STATE, "'%C'", super);
  if (tarvosaClass_isInterface(super)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
                                 "interface '%C' can not be super class of '%C'", super, p->cls);
  }
  if (tarvosaClass_flags(super) & ACC_FINAL) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
                                 "final class '%C' can not be super class of '%C'", super, p->cls);
  }
  return 0;
}

// The superclass display: the super's display and the super itself (none below a root class).
static int32_t makeAncestors(TarvosaClassParse* p, TarvosaObject super) {
  // A super class whose own super index is 0 is a root, and its direct subclasses get no display.
  // With Object, A, B and C each extending the one before, A has none, B has {A} and C has {A, B}.
  if (tarvosaClass_wordAt(super, TARVOSA_CLASS_SUPER) == 0) return 0;
  TarvosaObject display = tarvosaClass_objectAt(super, TARVOSA_CLASS_ANCESTORS);
  int32_t n = display == NULL
                  ? 0
                  : static_cast<int32_t>(tarvosaClass_wordAt(display, TARVOSA_ANCESTORS_COUNT));
  // The allocation may collect garbage, so super is kept as a root during it; the display copied
  // below is reachable through super.
  tarvosaGC_pushRoot(p->ct, super);
  // The record has TARVOSA_ANCESTORS_FIRST leading words, then n + 1 references: the n copied ones
  // and super.
  TarvosaObject ancestors = tarvosaClasses_allocRefRecord(p->ct, TARVOSA_ANCESTORS_FIRST + n + 1,
                                                          TARVOSA_ANCESTORS_FIRST);
  tarvosaGC_popRoot(p->ct);
  if (ancestors == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc ancestors array");
  tarvosaGC_setField(ancestors, TARVOSA_ANCESTORS_COUNT, static_cast<TarvosaWord>(n + 1));
  for (int32_t i = 0; i < n; i++) {
    tarvosaGC_setRefField(p->ct, ancestors, TARVOSA_ANCESTORS_FIRST + i,
                          tarvosaClass_objectAt(display, TARVOSA_ANCESTORS_FIRST + i));
  }
  // Putting super last gives an ancestor the same position in the displays of all classes below
  // it: A is at 0 for both B and C.
  tarvosaGC_setRefField(p->ct, ancestors, TARVOSA_ANCESTORS_FIRST + n, super);
  tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_ANCESTORS, ancestors);
  return 0;
}

static int32_t readSuper(TarvosaClassParse* p) {
  TarvosaObject pool = tarvosaClassReader_pool(p);
  int32_t index = tarvosaClassReader_short(p);
  // Stored before the test for 0, because makeAncestors reads this word of a super class to
  // recognise a root.
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_SUPER, static_cast<TarvosaWord>(index));
  if (index == 0) {
    if (mayLackSuper(p)) return 0;
    return tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 "class has no super class: '%C'", p->cls);
  }
  TarvosaObject super = NULL;
  // Resolving may have to read the super class on this same thread. This class is already on the
  // reading list then, so a chain that leads back to it is caught by isBeingRead.
  int32_t code = tarvosaCPool_resolveClassEntry(p->ct, pool, index, &super);
  code = tarvosaCPool_toNoClassDefFoundError(p->ct, pool, index, code);
  if (code == 0) code = checkSuper(p, super);
  return code != 0 ? code : makeAncestors(p, super);
}

// Reads and checks the pool indices without loading an interface; resolveInterfaces does that
// after the members and the length check.
static int32_t readInterfaces(TarvosaClassParse* p) {
  int32_t code = tarvosaClassReader_readPacked16Array(
      p->ct, p->rider, p->cls, TARVOSA_CLASS_INTERFACES, TARVOSA_CLASS_INTERFACES);
  TarvosaObject pool = tarvosaClassReader_pool(p);
  for (int32_t i = 0; code == 0 && i < tarvosaClass_numInterfaces(p->ct, p->cls); i++) {
    int32_t index = tarvosaClass_getInterfaceIndex(p->ct, p->cls, i);
    // An entry may be a plain CLASS constant or a ROM class constant; any other tag is a format
    // error, which also ends the loop through code.
    if (!tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_CLASS) &&
        !tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_ROM_CLASS)) {
      code = tarvosaClassReader_formatError(p, "bad interface index in '%C'");
    }
  }
  return code;
}

// Called while the class is still on the reading list, so an interface that leads back to it can
// be noticed. The resolved class itself is not needed here, and the first failure ends the loop.
static int32_t resolveInterfaces(TarvosaClassParse* p) {
  for (int32_t i = 0; i < tarvosaClass_numInterfaces(p->ct, p->cls); i++) {
    TarvosaObject iface = NULL;
    int32_t code = tarvosaClass_resolveInterface(p->ct, p->cls, i, 0, &iface);
    if (code != 0) return code;
  }
  return 0;
}

// ---- The steps ----------------------------------------------------------------------------------

// Members, attributes and the method table change shared data: they run under the class-data
// monitor.
static int32_t readMembers(TarvosaClassParse* p) {
  // A failing step skips the ones after it but still reaches the exit below, so enter and exit
  // stay paired. No early return may be added between them.
  tarvosaClass_enterClassLock(p->ct);
  int32_t code = tarvosaClassReader_readFields(p);
  if (code == 0) code = tarvosaClassReader_readMethods(p);
  if (code == 0) code = tarvosaClassReader_readClassAttributes(p);
  if (code == 0 && p->image)
    code = tarvosaClassReader_readImageMethodTable(p->ct, p->cls, p->rider);
  // Builds a table for a class that has none yet, which includes an image class whose image step
  // left the word NULL. Interfaces get no table here.
  if (code == 0 && !tarvosaClass_isInterface(p->cls) &&
      tarvosaClass_objectAt(p->cls, TARVOSA_CLASS_MT) == NULL) {
    code = tarvosaClassReader_buildMethodTable(p->ct, p->cls);
  }
  tarvosaClass_exitClassLock(p->ct);
  return code;
}

// Steps after the name: the circularity entry is taken out again whatever happens.
static int32_t readNamedClass(TarvosaClassParse* p) {
  // Taken before the push, so the cut at the end restores the list whether or not the push
  // succeeded, and leaves the entries of outer reads on this thread alone.
  int32_t entryCount = p->ct->loadingClassCount;
  int32_t code = pushReading(p);
  if (code == 0) code = readSuper(p);
  if (code == 0) code = readInterfaces(p);
  if (code == 0) code = readMembers(p);
  // Comes after readMembers because that step provides the method table of a class, and runs with
  // the class-data monitor already released.
  if (code == 0 && !tarvosaClass_isInterface(p->cls))
    code = tarvosaClassReader_addDefaultMethods(p->ct, p->cls);
  // The rider has been read to its end by now, so its length can be judged. Doing this before
  // resolveInterfaces means that a file of the wrong length is refused without loading its
  // interfaces.
  if (code == 0) code = tarvosaClassReader_checkLength(p->ct, p->rider, p->cls);
  if (code == 0) code = resolveInterfaces(p);
  cutReading(p->ct, entryCount);
  return code;
}

// Runs the steps in the order of the class file, each one only if those before it succeeded. An
// image has no version step.
static int32_t readClass(TarvosaClassParse* p) {
  setClassWordAndArea(p);
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_LAYOUT, TARVOSA_LAYOUT_INITIAL);
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_SOURCE_FILE, static_cast<TarvosaWord>(-1));
  // A failure here returns to parseClass, which still hands the class to
  // tarvosaClass_finishLoadState.
  if (tarvosaThread_checkCStack(p->ct) != 0) return p->ct->vmErrorCode;
  int32_t code = p->image ? 0 : readVersion(p);
  if (code == 0) code = tarvosaClassReader_readPool(p);
  if (code == 0) code = readFlags(p);
  if (code == 0) code = readThisClass(p);
  if (code == 0) code = readNamedClass(p);
  // Called for a class of any loader, once it has been read completely.
  if (code == 0) code = tarvosaHooks_engine.bindBootClass(p->ct, p->cls);
  return code;
}

// The first stack check returns before a root is pushed, so it needs no pops. After that there is
// a single way out, which pops the three roots.
int32_t tarvosaClassReader_parseClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                      TarvosaObject rider, TarvosaObject loader) {
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  // Reading allocates and can load other classes, so the record, the rider and the loader are kept
  // as roots for its whole length.
  tarvosaGC_pushRoot(ct, cls);
  tarvosaGC_pushRoot(ct, rider);
  tarvosaGC_pushRoot(ct, loader);
  tarvosaGC_setField(cls, TARVOSA_CLASS_REFS, 2);
  TarvosaClassParse p = {ct, cls, rider, loader, tarvosaClassReader_isImage(rider), 0, 0};
  int32_t code = readClass(&p);
  // Told of success and failure alike, while the class is still a root.
  tarvosaClass_finishLoadState(ct, cls, code, TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return code;
}

// A class record: a java/lang/Class instance laid out by the class record's reference map.
static TarvosaObject allocClassRecord(TarvosaThreadContext* ct) {
  return tarvosaAlloc_allocObject(ct, TARVOSA_CLASS_REF_MASK, TARVOSA_CLASS_WORDS);
}

// Rider and loader are rooted for the allocation alone, as parseClass roots them again together
// with the new record.
int32_t tarvosaClassReader_newClass(TarvosaThreadContext* ct, TarvosaObject rider,
                                    TarvosaObject loader, TarvosaObject* cls) {
  tarvosaGC_pushRoot(ct, rider);
  tarvosaGC_pushRoot(ct, loader);
  *cls = allocClassRecord(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (*cls == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocate class");
  // The loader must be in the record before parsing, because isBeingRead compares the loaders of
  // the listed classes.
  tarvosaGC_setRefField(ct, *cls, TARVOSA_CLASS_LOADER, loader);
  tarvosaGC_setField(*cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD,
                     static_cast<TarvosaWord>(TYPE_ID_REFERENCE));
  int32_t code = tarvosaClassReader_parseClass(ct, *cls, rider, loader);
  // A caller does not get to see a half-read record.
  if (code != 0) *cls = NULL;
  return code;
}

// Under the loader's loading lock: read, patch, check the name, protection domain, record in the
// loader's set. A class of the wrong name never enters the set.
static int32_t defineLocked(TarvosaThreadContext* ct, TarvosaObject rider, TarvosaObject loader,
                            TarvosaUTF8 expected, TarvosaObject patches, TarvosaObject* cls,
                            TarvosaObject protectionDomain) {
  int32_t code = tarvosaClassReader_newClass(ct, rider, loader, cls);
  // The code test also protects the access to the pool, since *cls is NULL after a failed read.
  if (code == 0) code = tarvosaCPool_applyPatches(ct, tarvosaClass_cpool(*cls), patches);
  if (code == 0) code = tarvosaLoader_checkName(ct, expected, *cls);
  if (code != 0) return code;
  // Set before the class enters the loader's set, so that a class found there already has its
  // protection domain.
  tarvosaGC_setRefField(ct, *cls, TARVOSA_CLASS_PROTECTION_DOMAIN, protectionDomain);
  return tarvosaLoader_addLoadedClass(ct, *cls, loader);
}

// Takes the loader's loading lock around defineLocked. The lock is asked for with the empty name
// {NULL, -1}, as the class's own name is known only after reading.
int32_t tarvosaClassReader_defineClass(TarvosaThreadContext* ct, TarvosaObject rider,
                                       TarvosaObject loader, TarvosaUTF8 expected,
                                       int32_t allowRedefinition, TarvosaObject patches,
                                       TarvosaObject* cls, TarvosaObject protectionDomain) {
  TarvosaObject lock = NULL;
  // Patches and protection domain are used after the class has been read, which allocates, so they
  // are kept as roots from the start.
  tarvosaGC_pushRoot(ct, rider);
  tarvosaGC_pushRoot(ct, patches);
  tarvosaGC_pushRoot(ct, protectionDomain);
  int32_t code = tarvosaLoader_lockForLoading(ct, loader, TarvosaUTF8{NULL, -1},
                                              TARVOSA_LOCK_RULE_LOADING, &lock);
  if (code == 0) {
    tarvosaGC_pushRoot(ct, lock);
    code = defineLocked(ct, rider, loader, expected, patches, cls, protectionDomain);
    tarvosaGC_popRoot(ct);
    int32_t released = tarvosaLoader_unlock(ct, lock);
    // An error from the definition wins over one from the unlock.
    if (code == 0) code = released;
  }
  // With allowRedefinition, a class that is already defined is no failure: the pending error is
  // cleared and the result of the clearing is returned.
  if (code == TARVOSA_ERROR_CLASS_REDEFINED && allowRedefinition) code = tarvosaError_clear(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return code;
}
