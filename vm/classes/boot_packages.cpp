// Boot packages: every package from which the boot loader defined a class, recorded once, for
// java.lang.Package's questions about boot classes. The monitor bootPackages guards both lists;
// it is taken after the boot loader's loading lock.
#include "classes_internal.h"
#include "tarvosa/array.h"
#include "tarvosa/hooks.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"

// TarvosaBootPackage: a node of an object list (words 1 and 2 are its links).
constexpr int32_t BOOT_PACKAGE_CLASS = 3;     // the first class recorded from the package
// Filled on first need, either by packageName or with the string bootPackageLocation was asked by.
constexpr int32_t BOOT_PACKAGE_NAME = 4;      // internal form with a trailing '/', or NULL
// Once set it is never replaced, so later questions about the package get the same String object.
constexpr int32_t BOOT_PACKAGE_LOCATION = 5;  // answer of JVM_GetSystemPackage, or NULL
constexpr int32_t BOOT_PACKAGE_WORDS = 6;
// Bit i marks word i as a reference: 0x3E is binary 111110, which leaves out word 0. A new
// reference word needs its bit here as well as a larger BOOT_PACKAGE_WORDS.
constexpr uint32_t BOOT_PACKAGE_REF_MASK = 0x3Eu;  // words 1-5

static TarvosaUTF8 nodeClassName(TarvosaObject node) {
  return tarvosaClass_name(tarvosaGC_toBlock(node[BOOT_PACKAGE_CLASS]));
}

static int32_t hasSlashFrom(const TarvosaUTF8Text* name, int32_t from) {
  for (int32_t i = from; i < name->length; i++) {
    if (tarvosaUTF8_textByte(name, i) == '/') return 1;
  }
  return 0;
}

// Skips the common start of both names; they share a package when neither rest holds a '/'.
// java/lang/String and java/lang/System leave "tring" and "ystem", so they match; java/util/List
// and java/util/zip/ZipFile leave "List" and "zip/ZipFile", so they do not.
int32_t tarvosaClass_namesSamePackage(const TarvosaUTF8Text& ta, const TarvosaUTF8Text& tb) {
  int32_t i = 0;
  while (i < ta.length && i < tb.length &&
         tarvosaUTF8_textByte(&ta, i) == tarvosaUTF8_textByte(&tb, i))
    i++;
  return !hasSlashFrom(&ta, i) && !hasSlashFrom(&tb, i);
}

// The package name (bytes with the trailing '/') names the node's package.
static int32_t namesPackageOf(TarvosaThreadContext* ct, TarvosaUTF8 package, TarvosaObject node) {
  TarvosaUTF8Text tp = tarvosaUTF8_text(ct, package),
                  tn = tarvosaUTF8_text(ct, nodeClassName(node));
  // A class name has at least one character after its package, so an equal length is no match
  // either.
  if (tp.length >= tn.length) return 0;
  for (int32_t i = 0; i < tp.length; i++) {
    if (tarvosaUTF8_textByte(&tp, i) != tarvosaUTF8_textByte(&tn, i)) return 0;
  }
  // A '/' in the rest means a deeper package: "java/" starts java/lang/String but leaves
  // "lang/String". The name "java/lang" without its last '/' fails here too, as it leaves
  // "/String".
  return !hasSlashFrom(&tn, tp.length);
}

// The first node of either list, reported first, that match accepts.
template <typename Match>
static TarvosaObject findNode(TarvosaThreadContext* ct, Match match) {
  // The caller holds the monitor, which keeps the links in place during the walk.
  TarvosaVMData* vm = ct->vm;
  const TarvosaObject heads[] = {vm->reportedBootPackages, vm->newBootPackages};
  for (TarvosaObject head : heads) {
    for (TarvosaObject n = tarvosaGC_listFirst(head); n != NULL; n = tarvosaGC_listNext(head, n)) {
      tarvosaScheduler_poll(ct);
      if (match(n)) return n;
    }
  }
  return NULL;
}

// On a nonzero answer the monitor is not held, so the caller must not go on to leave.
static int32_t enter(TarvosaThreadContext* ct) {
  if (tarvosaMonitor_enter(ct, ct->vm->bootPackages) == 0) return 0;
  return tarvosaError_set(ct, TARVOSA_ERROR_MONITOR_ENTER, "boot packages monitor");
}
static int32_t leave(TarvosaThreadContext* ct, int32_t code) {
  if (tarvosaMonitor_exit(ct, ct->vm->bootPackages) == 0 && code == 0)
    return tarvosaError_set(ct, TARVOSA_ERROR_MONITOR_EXIT, "Illegal Monitor State");
  return code;
}

int32_t tarvosaLoader_initBootPackages(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  vm->reportedBootPackages = tarvosaGC_listNewHead(ct);
  vm->newBootPackages = tarvosaGC_listNewHead(ct);
  // The length of newBootPackages: it must change together with that list, because takeNewPackages
  // sizes its array by it.
  vm->newBootPackageCount = 0;
  if (vm->reportedBootPackages != NULL && vm->newBootPackages != NULL) return 0;
  return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                          "failed allocating loading boot package list data structure");
}

// Runs under the monitor, so that the search and the insertion are one step and two threads cannot
// both add a package. Both lists are searched, so a package already reported is not recorded as
// new again.
static int32_t recordPackage(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, tarvosaClass_name(cls));
  if (findNode(ct, [&](TarvosaObject n) {
        return tarvosaClass_namesSamePackage(tarvosaUTF8_text(ct, nodeClassName(n)), name);
      }))
    return 0;
  // The allocation may start a collection, so cls is rooted across it.
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject node = tarvosaAlloc_allocHeapObject(ct, BOOT_PACKAGE_REF_MASK, BOOT_PACKAGE_WORDS);
  tarvosaGC_popRoot(ct);
  if (node == NULL) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                                 "allocating boot package node for class '%C'", cls);
  }
  tarvosaGC_setRefField(ct, node, BOOT_PACKAGE_CLASS, cls);
  ct->vm->newBootPackageCount++;
  tarvosaGC_listInsertLast(ct, ct->vm->newBootPackages, node);
  return 0;
}

int32_t tarvosaLoader_addBootPackage(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, tarvosaClass_name(cls));
  // The length is tested before byte 0 is read. Array names need their own test, as
  // "[Ljava/lang/String;" does hold a '/'; names without one belong to the unnamed package, which
  // is not recorded.
  if (name.length == 0 || tarvosaUTF8_textByte(&name, 0) == '[' || !hasSlashFrom(&name, 0))
    return 0;
  int32_t code = enter(ct);
  if (code != 0) return code;
  return leave(ct, recordPackage(ct, cls));
}

// NULL means that no boot class came from the package, but also that the conversion or the monitor
// failed: errors are cleared, not passed on.
TarvosaObject tarvosaLoader_bootPackageLocation(TarvosaThreadContext* ct, TarvosaObject package) {
  TarvosaObject bytes = tarvosaGC_pushRoot(ct, tarvosaUTF8_fromStringEx(ct, 0, package, NULL));
  TarvosaObject location = NULL;
  if (bytes != NULL && enter(ct) == 0) {
    TarvosaUTF8 wanted = {bytes, -1};
    TarvosaObject node =
        findNode(ct, [&](TarvosaObject n) { return namesPackageOf(ct, wanted, n); });
    if (node != NULL) {
      // The location of a package is the name it was first asked by.
      static const int32_t words[] = {BOOT_PACKAGE_NAME, BOOT_PACKAGE_LOCATION};
      for (int32_t word : words) {
        // Only unset words are filled, so a name that packageName made earlier stays, and
        // packageName will in turn reuse a string stored here.
        if (node[word] == 0) tarvosaGC_setRefField(ct, node, word, package);
      }
      location = tarvosaGC_toBlock(node[BOOT_PACKAGE_LOCATION]);
    }
    leave(ct, 0);
  }
  tarvosaError_clear(ct);
  tarvosaGC_popRoot(ct);
  return location;
}

// The class name's characters up to and with its last '/'.
static TarvosaObject packagePart(TarvosaThreadContext* ct, TarvosaUTF8 className) {
  TarvosaObject full = tarvosaString_fromUTF8Ex(ct, 0, className, NULL, 0, -1);
  if (full == NULL) return NULL;
  // Counts back to just after the last '/': for java/lang/String it goes from 16 down to 10, and
  // the copy is "java/lang/".
  int32_t end = tarvosaString_length(full);
  while (end > 0 && tarvosaString_charAt(full, end - 1) != '/') end--;
  // Making the second string may collect the first, which is still needed for the copy.
  tarvosaGC_pushRoot(ct, full);
  TarvosaObject package = tarvosaString_new(ct, end);
  tarvosaGC_popRoot(ct);
  for (int32_t i = 0; package != NULL && i < end; i++)
    tarvosaArray_setChar(package, i, tarvosaString_charAt(full, i));
  return package;
}

// The node's package name, made from its class name when not made yet.
static TarvosaObject packageName(TarvosaThreadContext* ct, TarvosaObject node) {
  if (node[BOOT_PACKAGE_NAME] == 0) {
    TarvosaObject string = packagePart(ct, nodeClassName(node));
    if (string == NULL) return NULL;
    tarvosaGC_setRefField(ct, node, BOOT_PACKAGE_NAME, string);
  }
  return tarvosaGC_toBlock(node[BOOT_PACKAGE_NAME]);
}

// Runs under the monitor. Nodes move to the reported list only after every name is in the array,
// so after a failure they are still new and the next call tries them again. NULL means failure;
// with nothing new the array has length 0.
static TarvosaObject takeNewPackages(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject arrayClass = tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING_ARRAY);
  if (arrayClass == NULL)
    arrayClass = tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING));
  TarvosaObject names =
      arrayClass == NULL ? NULL
                         : tarvosaHooks_engine.tryNewArray(ct, vm->newBootPackageCount, arrayClass);
  if (names == NULL) return NULL;
  // packageName allocates strings while the array is being filled, so the array must be rooted.
  tarvosaGC_pushRoot(ct, names);
  int32_t i = 0;
  for (TarvosaObject n = tarvosaGC_listFirst(vm->newBootPackages); n != NULL;
       n = tarvosaGC_listNext(vm->newBootPackages, n)) {
    TarvosaObject name = packageName(ct, n);
    if (name == NULL) {
      // Leaves the loop instead of returning, so that the root pushed above is still popped.
      names = NULL;
      break;
    }
    tarvosaArray_setRef(ct, names, i++, name);
  }
  tarvosaGC_popRoot(ct);
  if (names == NULL) return NULL;
  // The nodes are moved, not dropped: findNode must still find them to answer locations and to
  // keep their packages from being recorded twice. The count goes back to 0 with the emptied list.
  tarvosaGC_listAppendAll(ct, vm->reportedBootPackages, vm->newBootPackages);
  vm->newBootPackageCount = 0;
  return names;
}

// Hands out each new package once. A failure shows as NULL alone, since its error is cleared
// before the return.
TarvosaObject tarvosaLoader_takeNewBootPackages(TarvosaThreadContext* ct) {
  if (enter(ct) != 0) {
    tarvosaError_clear(ct);
    return NULL;
  }
  TarvosaObject names = takeNewPackages(ct);
  leave(ct, 0);
  tarvosaError_clear(ct);
  return names;
}
