// Class loading: finding or loading a class of a loader by name or image index, the boot loader
// over the image, Java class loaders, definition from a rider and the loaded-class sets.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/hash_table.h"
#include "tarvosa/hooks.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/os.h"
#include "tarvosa/print.h"
#include "tarvosa/rider.h"

// Bytes of the source location a verbose definition prints at most.
static constexpr int32_t SOURCE_LOCATION_BYTES = 512;
// The boot class source's answer for "no class file here" and for a failed allocation.
static constexpr int32_t BOOT_SOURCE_NOT_FOUND = 17;
static constexpr int32_t BOOT_SOURCE_OUT_OF_MEMORY = 2;
// The code source of image classes that Java loaders define.
static const char IMAGE_CODE_SOURCE[] = "tarvosabuiltin:/";

// ---- Loaded-class sets --------------------------------------------------------------------------

// A class set is a hash table by class name; its monitor guards a search and the add after it.
// Sets start small: reflection makes a loader for every accessor class.
static constexpr int32_t CLASS_SET_SLOTS = 16;

// Equality test for the hash table. key is the text of a name, not a class, so a search needs no
// class object.
static int32_t classIsNamed(TarvosaThreadContext* ct, const void* key, TarvosaObject cls) {
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, tarvosaClass_name(cls));
  return tarvosaUTF8_sameText(ct, &name, static_cast<const TarvosaUTF8Text*>(key));
}

TarvosaObject tarvosaLoader_newClassSet(TarvosaThreadContext* ct) {
  return tarvosaHashTable_new(ct, CLASS_SET_SLOTS);
}

// Takes no lock itself; tarvosaLoader_findLoadedClass enters the set's monitor around the call.
TarvosaObject tarvosaLoader_findInClassSet(TarvosaThreadContext* ct, TarvosaObject set,
                                           const TarvosaUTF8Text* name) {
  return tarvosaHashTable_find(ct, set, name, tarvosaUTF8_textHash(name), classIsNamed);
}

// The boot loader, given as NULL, has its set in the VM. A Java loader has it in a field of the
// loader object, found through a slot. The result can be NULL, when the slot is unset or the field
// is empty, and callers have to test for that.
TarvosaObject tarvosaLoader_loadedClassSet(TarvosaThreadContext* ct, TarvosaObject loader) {
  if (loader == NULL) return ct->vm->bootLoadedClasses;
  TarvosaObject field = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_LOADED_CLASSES);
  return field == NULL ? NULL : tarvosaGC_toBlock(*tarvosaClass_fieldAddress(loader, field));
}

// Answers from the set alone and loads nothing. NULL means that the name is not there or that the
// loader has no set.
TarvosaObject tarvosaLoader_findLoadedClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                            TarvosaUTF8 name) {
  TarvosaObject set = tarvosaLoader_loadedClassSet(ct, loader);
  if (set == NULL) return NULL;
  // Entering the monitor can block, so the name's array is rooted before it, and the text is
  // formed once the monitor is held.
  tarvosaGC_pushRoot(ct, name.array);
  tarvosaMonitor_enterChecked(ct, set);
  TarvosaUTF8Text key = tarvosaUTF8_text(ct, name);
  TarvosaObject found = tarvosaLoader_findInClassSet(ct, set, &key);
  tarvosaMonitor_exitChecked(ct, set);
  tarvosaGC_popRoot(ct);
  return found;
}

// loader may be one that was asked for the class without having defined it. Search and insertion
// are one locked step: when two threads add different classes under one name, the second gets the
// first one's class back and fails. Adding the same class again succeeds.
int32_t tarvosaLoader_addLoadedClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                     TarvosaObject loader) {
  TarvosaObject set = tarvosaLoader_loadedClassSet(ct, loader);
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, tarvosaClass_name(cls));
  TarvosaObject element = set == NULL
                              ? NULL
                              : tarvosaHashTable_findOrAddLocked(
                                    ct, set, &name, tarvosaUTF8_textHash(&name), classIsNamed, cls);
  if (element == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "classes/strings array");
  // The table returned the class that already holds the name. If that is not cls, cls is a second
  // definition.
  if (element != cls)
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_REDEFINED, "class '%C' redefined.", cls);
  if (loader == NULL && (tarvosaClass_flags(cls) & ACC_CLASS_OF_BOOTLOADER))
    return tarvosaLoader_addBootPackage(ct, cls);
  return 0;
}

// ---- Loading locks ------------------------------------------------------------------------------

void tarvosaClass_enterClassLock(TarvosaThreadContext* ct) {
  // Without a class lock in the VM, entering and leaving do nothing. The two calls stay balanced
  // as long as the lock is not installed between them.
  if (ct->vm->classLock != NULL) tarvosaMonitor_enterChecked(ct, ct->vm->classLock);
}
void tarvosaClass_exitClassLock(TarvosaThreadContext* ct) {
  if (ct->vm->classLock != NULL) tarvosaMonitor_exitChecked(ct, ct->vm->classLock);
}

// A loader counts as parallel capable when its lock map field is not null. The field is read from
// the object, so loader must not be NULL here.
static int32_t isParallelCapable(TarvosaThreadContext* ct, TarvosaObject loader) {
  TarvosaObject field = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PARALLEL_LOCK_MAP);
  return field != NULL && *tarvosaClass_fieldAddress(loader, field) != 0;
}

// The name as a Java string, made where the loader's tables live: a parallel-capable loader keeps
// it as the key of its lock map, so it outlives any scope the caller runs in.
static TarvosaObject dottedName(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  TarvosaObject dotted = tarvosaString_fromUTF8Ex(ct, 1, name, NULL, 0, -1);
  tarvosaAlloc_restoreArea(ct, area);
  return dotted;
}

// The lock object a parallel-capable loader names for a class: getClassLoadingLock in Java.
static int32_t javaLoadingLock(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                               TarvosaObject* lock) {
  TarvosaObject method = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_GET_CLASS_LOADING_LOCK);
  TarvosaObject dotted = dottedName(ct, name);
  if (method == NULL || dotted == NULL || !tarvosaInterpreter_hasStackRoom(ct, 2)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_MONITOR_ENTER, "getClassLoadingLock");
  }
  // Receiver first, then the argument. The result is popped after a call that returned 0; after a
  // failed call nothing is taken from the stack.
  tarvosaInterpreter_pushRef(ct, loader);
  tarvosaInterpreter_pushRef(ct, dotted);
  // The loader's tables outlive any scope the caller runs in.
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  int32_t code = tarvosaHooks_engine.callMethodChecked(ct, method);
  tarvosaAlloc_restoreArea(ct, area);
  *lock = code == 0 ? tarvosaInterpreter_popRef(ct) : NULL;
  return code;
}

// Chooses a monitor and enters it. The boot loader uses the VM's class lock, and an ordinary Java
// loader is its own lock. For a parallel-capable loader, linking uses the object its
// getClassLoadingLock returns, while loading takes no lock here. After a return of 0, *lock is
// either NULL or held, and goes to tarvosaLoader_unlock; after an error it is NULL.
int32_t tarvosaLoader_lockForLoading(TarvosaThreadContext* ct, TarvosaObject loader,
                                     TarvosaUTF8 name, int32_t rule, TarvosaObject* lock) {
  *lock = loader == NULL ? ct->vm->classLock : loader;
  if (loader != NULL && isParallelCapable(ct, loader)) {
    *lock = NULL;
    if (rule == TARVOSA_LOCK_RULE_LINKING) {
      int32_t code = javaLoadingLock(ct, loader, name, lock);
      if (code != 0) return code;
    }
  }
  // A lock the thread holds already is not entered again, and there is nothing to release.
  if (*lock == NULL || tarvosaMonitor_isOwner(ct, *lock)) {
    *lock = NULL;
    return 0;
  }
  int32_t entered = tarvosaMonitor_enter(ct, *lock);
  if (entered == 0) return 0;
  *lock = NULL;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_MONITOR_ENTER, "monitor enter failed (%d)",
                               entered);
}

// Accepts the NULL that lockForLoading gives when there is nothing to release, so callers pass its
// result on without a test. A nonzero answer from tarvosaMonitor_exit means success.
int32_t tarvosaLoader_unlock(TarvosaThreadContext* ct, TarvosaObject lock) {
  if (lock == NULL || tarvosaMonitor_exit(ct, lock) != 0) return 0;
  return tarvosaError_set(ct, TARVOSA_ERROR_MONITOR_EXIT, "Illegal Monitor State");
}

// ---- Definition ---------------------------------------------------------------------------------

int32_t tarvosaLoader_checkName(TarvosaThreadContext* ct, TarvosaUTF8 expected, TarvosaObject cls) {
  // An empty expected name switches the check off, and the class keeps whatever name its class
  // file holds.
  if (tarvosaUTF8_isEmpty(expected) || tarvosaUTF8_equals(ct, expected, tarvosaClass_name(cls)))
    return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_WRONG_NAME,
                               "class file '%U' contains class with wrong name '%C'",
                               expected.array, expected.index, cls);
}

// A setting of 0 or less falls back to descriptor 1, the standard output.
static int32_t verboseStream(TarvosaThreadContext* ct) {
  return ct->vm->verboseStream > 0 ? ct->vm->verboseStream : 1;
}

// "[Loaded ... from <location>]" for a class with a protection domain, unless it is an image class.
static void printSourceLocation(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaObject cls) {
  TarvosaObject domain = tarvosaClass_objectAt(cls, TARVOSA_CLASS_PROTECTION_DOMAIN);
  TarvosaObject method = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_DEFINE_CLASS_SOURCE_LOCATION);
  // The message is optional. If a piece is missing or the Java stack is full, it is dropped
  // without an error.
  if (domain == NULL || loader == NULL || method == NULL || !tarvosaInterpreter_hasStackRoom(ct, 2))
    return;
  tarvosaInterpreter_pushRef(ct, loader);
  tarvosaInterpreter_pushRef(ct, domain);
  if (tarvosaHooks_engine.callMethodChecked(ct, method) != 0) {
    // The class is already defined at this point, so a failure to find its source must not become
    // a failure of the definition.
    tarvosaError_clear(ct);
    return;
  }
  char location[SOURCE_LOCATION_BYTES];
  TarvosaObject text = tarvosaInterpreter_popRef(ct);
  if (text == NULL || tarvosaString_toUTF8(text, location, sizeof location) < 0) return;
  if (strcmp(location, IMAGE_CODE_SOURCE) == 0) return;
  TarvosaUTF8 name = tarvosaClass_name(cls);
  tarvosaPrint_fd(ct, verboseStream(ct), "[Loaded %U.class from %s]\n", name.array, name.index,
                  location);
}

// Common path for the boot loader's sources and for image classes that a Java loader defines.
// After an error *cls is NULL, even if the class reader had stored something there.
int32_t tarvosaLoader_defineClassFromRider(TarvosaThreadContext* ct, TarvosaObject loader,
                                           TarvosaUTF8 expected, TarvosaObject rider,
                                           TarvosaObject* cls, TarvosaObject protectionDomain) {
  *cls = NULL;
  // Tested before the roots are pushed, so this return has none to pop.
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  tarvosaGC_pushRoot(ct, loader);
  tarvosaGC_pushRoot(ct, expected.array);
  tarvosaGC_pushRoot(ct, rider);
  // The class can outlive the scope the caller runs in, so the caller's allocation area is set
  // aside while it is built.
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  int32_t code =
      tarvosaClassReader_defineClass(ct, rider, loader, expected, 0, NULL, cls, protectionDomain);
  tarvosaAlloc_restoreArea(ct, area);
  if (code == 0) {
    if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.classLoad(ct, *cls);
    if (ct->vm->verbose & 1) printSourceLocation(ct, loader, *cls);
  } else {
    *cls = NULL;
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return code;
}

// ---- The boot loader's sources ------------------------------------------------------------------

static int32_t findImageClass(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  // Gives the image index of the class, or a negative number if the image does not have it.
  // Without image classes the name tables are not touched.
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (config->classCount == 0) return -1;
  return tarvosaClasses_findSortedName(ct, name, static_cast<const int32_t*>(config->classRefs),
                                       config->classNames, config->classCount);
}

static void printLoaded(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  // An image class has no class file to name, so the first VM argument stands in as its location.
  const char* program = ct->vm->vmArgCount > 0 ? ct->vm->vmArgs[0] : "application executable";
  tarvosaPrint_fd(ct, verboseStream(ct), "[Loaded %U.class from %s]\n", name.array, name.index,
                  program);
}

// The class outside the image, through the builder's boot class source (none in this build).
static int32_t bootSourceRider(TarvosaThreadContext* ct, TarvosaUTF8 name, TarvosaObject* rider) {
  // Returns an error code, or 0 with a rider, or 0 with *rider still NULL when the hook says that
  // there is no class file. loadFromBootSource turns the last case into a class-not-found error.
  TarvosaClassLookupHook hook = ct->vm->config.bootClassSource;
  if (hook == NULL)
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
  char text[TARVOSA_MAX_CLASS_NAME_BYTES];
  // A name that does not fit the buffer would be cut short and could then match a different class.
  // Comparing the lengths turns that case into class not found.
  if (tarvosaUTF8_toCString(ct, name, 0, -1, text, sizeof text) != tarvosaUTF8_length(ct, name)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
  }
  int32_t result = hook(ct, text, rider);
  if (result == BOOT_SOURCE_OUT_OF_MEMORY)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "loading class file");
  if (result == BOOT_SOURCE_NOT_FOUND || *rider != NULL) return 0;
  // The hook gave neither a rider nor its "no class file" answer, so the operating system's last
  // error text goes into the message.
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "'%U' (%s)", name.array,
                               name.index, tarvosaOS_getLastErrorString());
}

static int32_t loadFromBootSource(TarvosaThreadContext* ct, TarvosaUTF8 name, int32_t imageIndex,
                                  TarvosaObject* cls) {
  // An index from the caller saves the search by name. The image is tried before the boot class
  // source, so an image class hides one of the same name in that source.
  int32_t index = imageIndex >= 0 ? imageIndex : findImageClass(ct, name);
  TarvosaObject rider = NULL;
  int32_t code = 0;
  if (index >= 0) {
    rider = tarvosaClassReader_createImageRider(ct, index);
    if (rider == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "create rider");
    if (ct->vm->verbose & 1) printLoaded(ct, name);
  } else {
    code = bootSourceRider(ct, name, &rider);
    if (code == 0 && rider == NULL)
      code = tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
    if (code != 0) return code;
  }
  return tarvosaLoader_defineClassFromRider(ct, NULL, name, rider, cls, NULL);
}

// ---- Java class loaders -------------------------------------------------------------------------

static int32_t loadWithJavaLoader(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                                  TarvosaObject* cls) {
  // The loader is Java code and may return null, a class of another name or a class that another
  // loader defined. The first two become errors below; the third is accepted and registered.
  TarvosaObject method = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_LOAD_CLASS_INTERNAL);
  TarvosaObject dotted = dottedName(ct, name);
  if (method == NULL || dotted == NULL)
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
  // Two slots are needed, for the loader and the name, and they are checked before the first push
  // so that nothing is left on the stack.
  if (!tarvosaInterpreter_hasStackRoom(ct, 2))
    return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "loadClassInternal");
  tarvosaInterpreter_pushRef(ct, loader);
  tarvosaInterpreter_pushRef(ct, dotted);
  // The loader's tables outlive any scope the caller runs in.
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  int32_t code = tarvosaHooks_engine.callMethodChecked(ct, method);
  tarvosaAlloc_restoreArea(ct, area);
  *cls = code == 0 ? tarvosaInterpreter_popRef(ct) : NULL;
  if (code == 0 && *cls == NULL)
    code = tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
  if (code == 0) code = tarvosaLoader_checkName(ct, name, *cls);
  // The loader delegated and the class belongs to another one. Entering it in this loader's set as
  // well lets the next request for the name end in tarvosaLoader_findLoadedClass, without another
  // Java call.
  if (code == 0 && tarvosaClass_loader(*cls) != loader)
    code = tarvosaLoader_addLoadedClass(ct, *cls, loader);
  if (code != 0) *cls = NULL;
  return code;
}

// ---- Loading ------------------------------------------------------------------------------------

static TarvosaObject lookupTable(TarvosaThreadContext* ct) {
  return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_LOOKUP_TABLE);
}

// The entry counts only for a request by the loader that defined the class.
static TarvosaObject tableEntry(TarvosaThreadContext* ct, TarvosaObject loader,
                                int32_t imageIndex) {
  // A shortcut that takes no lock. An index outside the table, -1 included, or an entry that
  // another loader defined gives NULL, and tarvosaLoader_loadClass goes on with the full search.
  TarvosaObject table = lookupTable(ct);
  if (table == NULL || imageIndex < 0 || imageIndex >= tarvosaArray_length(table)) return NULL;
  TarvosaObject cls = tarvosaArray_getRef(table, imageIndex);
  return cls != NULL && tarvosaClass_loader(cls) == loader ? cls : NULL;
}

static int32_t loadLocked(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                          int32_t imageIndex, TarvosaObject* cls) {
  *cls = tarvosaLoader_findLoadedClass(ct, loader, name);
  // The set is searched after the locking step, so a class that another thread loaded while this
  // one waited ends the request here and is not loaded twice.
  if (*cls != NULL) return 0;
  int32_t code = 0;
  // Array names begin with '[' and have at least one more character, as in [I. A lone '[' is
  // treated as an ordinary class name.
  if (tarvosaUTF8_length(ct, name) > 1 && tarvosaUTF8_byteAt(ct, name, 0) == '[') {
    code = tarvosaLoader_loadArrayClass(ct, loader, name, cls);
  } else if (loader != NULL) {
    code = loadWithJavaLoader(ct, loader, name, cls);
  } else {
    code = loadFromBootSource(ct, name, imageIndex, cls);
  }
  TarvosaObject table = lookupTable(ct);
  // The entry is written whichever loader defined the class, since tableEntry compares the loader
  // when it reads. A later load of the same index through another loader can replace it; the first
  // loader then loses the shortcut but still finds the class in its set.
  if (code == 0 && imageIndex >= 0 && table != NULL && imageIndex < tarvosaArray_length(table)) {
    tarvosaArray_setRef(ct, table, imageIndex, *cls);
  }
  return code;
}

static int32_t imageName(TarvosaThreadContext* ct, int32_t imageIndex, TarvosaUTF8* name) {
  // Just the upper bound is tested; tarvosaLoader_loadClass calls this with an index of 0 or more.
  if (imageIndex >= ct->vm->config.classCount)
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "bad image class index");
  TarvosaObject bytes = tarvosaClasses_imageClassName(ct, imageIndex);
  if (bytes == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            "alloc class name for optimized class entry");
  *name = TarvosaUTF8{bytes, -1};
  return 0;
}

// Finds or loads a class without linking it. With an image index the name may be empty and is then
// read from the image; an index of -1 means that the name alone identifies the class. On an error
// *cls is NULL.
int32_t tarvosaLoader_loadClass(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                                int32_t imageIndex, TarvosaObject* cls) {
  *cls = tableEntry(ct, loader, imageIndex);
  if (*cls != NULL) return 0;
  tarvosaGC_pushRoot(ct, loader);
  int32_t code =
      imageIndex >= 0 && tarvosaUTF8_isEmpty(name) ? imageName(ct, imageIndex, &name) : 0;
  // Rooted after the line above because imageName may just have put a new array into name. The
  // push happens after an error too, which keeps the pops below balanced.
  tarvosaGC_pushRoot(ct, name.array);
  TarvosaObject lock = NULL;
  if (code == 0)
    code = tarvosaLoader_lockForLoading(ct, loader, name, TARVOSA_LOCK_RULE_LOADING, &lock);
  if (code == 0) {
    // The lock can be an object that a Java loader supplied, so it stays rooted until it has been
    // released.
    tarvosaGC_pushRoot(ct, lock);
    code = loadLocked(ct, loader, name, imageIndex, cls);
    tarvosaGC_popRoot(ct);
    int32_t released = tarvosaLoader_unlock(ct, lock);
    // A loading error takes precedence. If the load worked but the release failed, the caller gets
    // that code and no class.
    if (code == 0) code = released;
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (code != 0) *cls = NULL;
  return code;
}

int32_t tarvosaLoader_loadClassInHeap(TarvosaThreadContext* ct, TarvosaObject loader,
                                      TarvosaUTF8 name, int32_t imageIndex, TarvosaObject* cls) {
  // Same as tarvosaLoader_loadClass, but with the caller's allocation area set aside, so that what
  // the load allocates is not tied to that area.
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  int32_t code = tarvosaLoader_loadClass(ct, loader, name, imageIndex, cls);
  tarvosaAlloc_restoreArea(ct, area);
  return code;
}

int32_t tarvosaLoader_loadAndLinkClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                       TarvosaUTF8 name, int32_t imageIndex, TarvosaObject* cls) {
  int32_t code = tarvosaLoader_loadClass(ct, loader, name, imageIndex, cls);
  // A class that does not link is not handed out: *cls becomes NULL although the load succeeded,
  // and the code is the one from linking.
  if (code == 0) code = tarvosaLoader_linkClass(ct, *cls);
  if (code != 0) *cls = NULL;
  return code;
}

// Copies a C string into a new byte array; message names the allocation in an out-of-memory error.
// The array is not rooted here. tarvosaLoader_loadClass roots the name it is given, and
// tarvosaLoader_defineBootClass roots it on its own.
static int32_t nativeName(TarvosaThreadContext* ct, const char* name, const char* message,
                          TarvosaUTF8* utf8) {
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, reinterpret_cast<const uint8_t*>(name),
                                                    static_cast<int32_t>(strlen(name)));
  if (bytes == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, message);
  *utf8 = TarvosaUTF8{bytes, -1};
  return 0;
}

// Leaves an error to the caller, unlike tarvosaLoader_loadBootClassByName, which also prints it.
int32_t tarvosaLoader_loadBootClass(TarvosaThreadContext* ct, const char* name,
                                    TarvosaObject* cls) {
  TarvosaUTF8 utf8;
  *cls = NULL;
  int32_t code = nativeName(ct, name, "alloc boot class name", &utf8);
  return code != 0 ? code : tarvosaLoader_loadAndLinkClass(ct, NULL, utf8, -1, cls);
}

// Despite its name it takes a loader, with NULL for the boot loader. A failure is printed with the
// class name in front, and the code is returned all the same.
int32_t tarvosaLoader_loadBootClassByName(TarvosaThreadContext* ct, TarvosaObject loader,
                                          const char* name, TarvosaObject* cls) {
  TarvosaUTF8 utf8;
  *cls = NULL;
  int32_t code = nativeName(ct, name, "alloc boot class name", &utf8);
  if (code == 0) code = tarvosaLoader_loadAndLinkClass(ct, loader, utf8, -1, cls);
  if (code != 0) {
    // The fixed text of the prefix is 25 characters, so the 32 extra bytes hold it and the
    // terminator beside a name of the maximum length.
    char prefix[TARVOSA_MAX_CLASS_NAME_BYTES + 32];
    tarvosaPrint_snprintf(ct, prefix, sizeof prefix, "failed to load class '%s': ", name);
    tarvosaError_print(ct, prefix);
  }
  return code;
}

// Stops after loading. The class may still be unlinked on return, and linking it is up to the
// caller.
int32_t tarvosaLoader_loadBootClassNoLink(TarvosaThreadContext* ct, const char* name,
                                          TarvosaObject loader, TarvosaObject* cls) {
  TarvosaUTF8 utf8;
  *cls = NULL;
  int32_t code = nativeName(ct, name, "alloc boot class name", &utf8);
  return code != 0 ? code : tarvosaLoader_loadClass(ct, loader, utf8, -1, cls);
}

// Ends in one of three ways: with the class, with NULL and no exception when the image does not
// have the name, or with a Java exception for other failures. The steps are chained through code,
// so the first error skips the rest.
TarvosaObject tarvosaLoader_defineClassFromImage(TarvosaThreadContext* ct, TarvosaObject loader,
                                                 TarvosaObject name,
                                                 TarvosaObject protectionDomain) {
  TarvosaObject bytes = tarvosaUTF8_fromStringEx(ct, 1, name, NULL);
  int32_t code =
      bytes == NULL ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc utf8 name") : 0;
  int32_t index = code == 0 ? findImageClass(ct, TarvosaUTF8{bytes, -1}) : -1;
  // Nothing has been rooted so far, so this return leaves no root behind.
  if (code == 0 && index < 0) return NULL;
  tarvosaGC_pushRoot(ct, bytes);
  TarvosaObject rider = code == 0 ? tarvosaClassReader_createImageRider(ct, index) : NULL;
  if (code == 0 && rider == NULL)
    code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "create rider");
  TarvosaObject cls = NULL;
  if (code == 0)
    code = tarvosaLoader_defineClassFromRider(ct, loader, TarvosaUTF8{bytes, -1}, rider, &cls,
                                              protectionDomain);
  tarvosaGC_popRoot(ct);
  if (code != 0) tarvosaHooks_throw(ct, tarvosaError_toException(ct));
  return cls;
}

// Parses the boot class name into the record *cls (which the caller keeps alive).
int32_t tarvosaLoader_defineBootClass(TarvosaThreadContext* ct, const char* name,
                                      TarvosaObject* cls) {
  // Starts with a NULL array because the root below is pushed even when nativeName has failed.
  TarvosaUTF8 utf8 = {NULL, -1};
  int32_t code = nativeName(ct, name, "alloc boot class name", &utf8);
  tarvosaGC_pushRoot(ct, utf8.array);
  int32_t index = code == 0 ? findImageClass(ct, utf8) : -1;
  if (code == 0 && index < 0)
    code = tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%s", name);
  TarvosaObject rider = code == 0 ? tarvosaClassReader_createImageRider(ct, index) : NULL;
  if (code == 0 && rider == NULL)
    code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "create rider");
  if (code != 0) {
    tarvosaGC_popRoot(ct);
    return code;
  }
  TarvosaObject lock = NULL;
  code = tarvosaLoader_lockForLoading(ct, NULL, utf8, TARVOSA_LOCK_RULE_LOADING, &lock);
  // The order matters: the record has a name to compare once it is parsed, and a class of the
  // wrong name must fail before it is added to the boot set. All three steps run under the boot
  // loader's loading lock.
  if (code == 0) code = tarvosaClassReader_parseClass(ct, *cls, rider, NULL);
  if (code == 0) code = tarvosaLoader_checkName(ct, utf8, *cls);
  if (code == 0) code = tarvosaLoader_addLoadedClass(ct, *cls, NULL);
  // If the lock could not be entered it is NULL, and the unlock returns 0 without touching a
  // monitor.
  int32_t released = tarvosaLoader_unlock(ct, lock);
  if (code == 0) code = released;
  // Tools hear of the class after the lock has been released, and only if it was parsed, added and
  // unlocked without an error.
  if (code == 0 && tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.classLoad(ct, *cls);
  tarvosaGC_popRoot(ct);
  return code;
}

// ---- Enumeration order --------------------------------------------------------------------------

// Classes are listed as the loaders' sorted sets once listed them: the count split into runs of
// its binary digits, the largest first, each run the next classes in the order of adding, sorted
// by name.
static int32_t nameOrder(TarvosaThreadContext* ct, TarvosaObject array, int32_t i, int32_t j) {
  return tarvosaUTF8_compare(ct, tarvosaClass_name(tarvosaArray_getRef(array, i)),
                             tarvosaClass_name(tarvosaArray_getRef(array, j)));
}

static void swapClasses(TarvosaThreadContext* ct, TarvosaObject array, int32_t i, int32_t j) {
  TarvosaObject held = tarvosaArray_getRef(array, i);
  tarvosaArray_setRef(ct, array, i, tarvosaArray_getRef(array, j));
  tarvosaArray_setRef(ct, array, j, held);
}

// The heap of n classes at array[from...] made whole again below root.
static void siftDown(TarvosaThreadContext* ct, TarvosaObject array, int32_t from, int32_t root,
                     int32_t n) {
  // Heap positions count from 0 and from is added at each access, so the children of root are 2 *
  // root + 1 and the one after it. The loop follows the class downwards until it is in place or
  // has no child left.
  for (int32_t child = 2 * root + 1; child < n; root = child, child = 2 * root + 1) {
    tarvosaScheduler_poll(ct);
    // Picks the child with the greater name. The bound matters for a root whose only child is the
    // last element.
    if (child + 1 < n && nameOrder(ct, array, from + child, from + child + 1) < 0) child++;
    if (nameOrder(ct, array, from + root, from + child) >= 0) return;
    swapClasses(ct, array, from + root, from + child);
  }
}

static void sortByName(TarvosaThreadContext* ct, TarvosaObject array, int32_t from, int32_t n) {
  // An in-place heap sort, so no second array is allocated. Building starts at the last position
  // that has a child: for n = 8 that is 3. For n = 1 neither loop runs.
  for (int32_t i = n / 2 - 1; i >= 0; i--) siftDown(ct, array, from, i, n);
  // The greatest name moves behind the shrinking heap, which leaves the run in ascending order.
  for (int32_t end = n - 1; end > 0; end--) {
    swapClasses(ct, array, from, from + end);
    siftDown(ct, array, from, 0, end);
  }
}

// The set's classes into array from position from on, in the listing order.
static void listClasses(TarvosaThreadContext* ct, TarvosaObject set, TarvosaObject array,
                        int32_t from) {
  // The caller holds the set's monitor, so count stays true during the copy, and array must have
  // room for count entries after from.
  int32_t count = tarvosaHashTable_size(set);
  for (int32_t i = 0; i < count; i++)
    tarvosaArray_setRef(ct, array, from + i, tarvosaHashTable_entryAt(set, i));
  // For 13 classes the runs are 8, 4 and 1, so positions 0 to 7, 8 to 11 and 12 after from are
  // each sorted on their own. The scan starts at 2 to the power 30, the highest bit a positive
  // int32_t count can have.
  for (uint32_t run = 1u << 30; run > 0; run >>= 1) {
    if (!(static_cast<uint32_t>(count) & run)) continue;
    sortByName(ct, array, from, static_cast<int32_t>(run));
    from += static_cast<int32_t>(run);
  }
}

// ---- Enumeration and JVM_FindLoadedClass --------------------------------------------------------

// Start-up reports a missing Class[] class with the first code past the table.
static constexpr int32_t NO_CLASS_ARRAY_CLASS = TARVOSA_ERROR_LAST + 1;
// The primitive array classes lead an enumeration in this order: [Z [B [C [D [F [I [J [S.
static const int32_t enumerationOrder[] = {0, 4, 1, 3, 2, 6, 7, 5};

// Lists what is in the loader's set, which includes classes it got from other loaders.
// withPrimitives puts eight primitive array classes in front of them.
int32_t tarvosaLoader_getLoadedClasses(TarvosaThreadContext* ct, TarvosaObject loader,
                                       TarvosaObject* array, int32_t withPrimitives) {
  *array = NULL;
  TarvosaObject classArray = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_ARRAY);
  // Without a Class[] class in the slot, it is obtained as the array class of Class.
  if (classArray == NULL)
    classArray = tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS));
  TarvosaObject set = tarvosaLoader_loadedClassSet(ct, loader);
  // A loader without a class set gets the same error as a missing Class[] class.
  if (classArray == NULL || set == NULL)
    return tarvosaError_set(ct, NO_CLASS_ARRAY_CLASS, "Class[]");
  tarvosaGC_pushRoot(ct, classArray);
  // Held from reading the size until the last class is copied. A class added in between would make
  // the array too short.
  tarvosaMonitor_enterChecked(ct, set);
  int32_t extra = withPrimitives ? 8 : 0;
  TarvosaObject classes = tarvosaAlloc_allocRefArray(ct, tarvosaHashTable_size(set) + extra);
  if (classes != NULL) {
    tarvosaGC_pushRoot(ct, classes);
    tarvosaGC_setRefField(ct, classes, OBJECT_JAVA_CLASS, classArray);
    for (int32_t i = 0; i < extra; i++) {
      // enumerationOrder turns a position into a slot offset: position 1, for [B, reads offset 4.
      tarvosaArray_setRef(
          ct, classes, i,
          tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + enumerationOrder[i]));
    }
    // Sorting begins after the primitive array classes, so they keep their places at the front.
    listClasses(ct, set, classes, extra);
    tarvosaGC_popRoot(ct);
  }
  tarvosaMonitor_exitChecked(ct, set);
  tarvosaGC_popRoot(ct);
  *array = classes;
  // A failed allocation arrives here too, after the monitor and the root have been released, and
  // *array is NULL then.
  return classes == NULL ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc Class[]") : 0;
}

extern "C" TarvosaObject JVM_FindLoadedClass(void* env, TarvosaObject loader, TarvosaObject name) {
  TarvosaThreadContext* ct = static_cast<TarvosaThreadContext*>(env);
  // Java objects are handled between these two calls, so the thread leaves the native state before
  // the first access and goes back to it just before returning.
  tarvosaThread_leaveNative(ct);
  // A null name, or one that could not be converted, gives NULL just like a class that is not
  // loaded. Nothing is loaded on the way.
  TarvosaObject bytes = name == NULL ? NULL : tarvosaUTF8_fromStringEx(ct, 1, name, NULL);
  TarvosaObject cls =
      bytes == NULL ? NULL : tarvosaLoader_findLoadedClass(ct, loader, TarvosaUTF8{bytes, -1});
  tarvosaThread_enterNative(ct);
  return cls;
}
