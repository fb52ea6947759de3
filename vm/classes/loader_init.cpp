// Start of the classes subsystem: the VM's monitors, the bootstrap thread and class records, the
// intern sets, the boot loader's class set and the class lookup table by image index.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/cpool.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"

// Well-known slots that start empty; the loading of the well-known classes fills them.
static const struct {
  int first, last;
} emptySlots[] = {{2, 34}, {36, 115}, {119, 162}, {164, 172}, {180, 219}, {225, 232}};

// The stand-in java.lang.Thread of 18 words: references in words 1, 3, 6, 7, 12, 14, 16 and 17.
static constexpr int32_t BOOT_THREAD_WORDS = 18;
static constexpr uint32_t BOOT_THREAD_REF_MASK = 0x350CAu;

// obj made a permanent root; NULL stays NULL.
static TarvosaObject rooted(TarvosaThreadContext* ct, TarvosaObject obj) {
  return obj != NULL && tarvosaGC_addRoot(ct, obj) != NULL ? obj : NULL;
}

static int32_t makeMonitors(TarvosaVMData* vm, TarvosaThreadContext* ct) {
  vm->classLock = tarvosaAlloc_newMonitorObject(ct);
  vm->internalMonitor = tarvosaAlloc_newMonitorObject(ct);
  if (vm->poolMonitor == NULL) vm->poolMonitor = tarvosaAlloc_newMonitorObject(ct);
  vm->bootPackages = tarvosaAlloc_newMonitorObject(ct);
  return vm->classLock != NULL && vm->internalMonitor != NULL && vm->poolMonitor != NULL &&
         vm->bootPackages != NULL;
}

// The class records of java/lang/Class and java/lang/String exist before their classes are read.
static int32_t makeBootstrapRecords(TarvosaVMData* vm, TarvosaThreadContext* ct) {
  vm->bootThread = tarvosaAlloc_allocRootObject(ct, BOOT_THREAD_REF_MASK, BOOT_THREAD_WORDS);
  if (vm->bootThread != NULL && ct->javaThread == NULL) ct->javaThread = vm->bootThread;
  vm->classRefMap = tarvosaAlloc_allocRootBitSet(ct, TARVOSA_CLASS_WORDS);
  if (vm->bootThread == NULL || vm->classRefMap == NULL) return 0;
  for (uint32_t w = 0; w < TARVOSA_CLASS_WORDS; w++) {
    if ((TARVOSA_CLASS_REF_MASK >> w) & 1) tarvosaArray_setBit(vm->classRefMap, w);
  }
  static const int preallocated[] = {TARVOSA_SLOT_CLASS, TARVOSA_SLOT_STRING};
  for (int slot : preallocated) {
    TarvosaObject record = tarvosaAlloc_allocRootObjectByRefMap(ct, vm->classRefMap);
    if (record == NULL) return 0;
    tarvosaGC_setField(record, TARVOSA_CLASS_TYPE_AND_INIT_THREAD,
                       static_cast<TarvosaWord>(TYPE_ID_REFERENCE));
    vm->slots[slot] = tarvosaGC_toWord(record);
  }
  return 1;
}

static int32_t makeTables(TarvosaVMData* vm, TarvosaThreadContext* ct) {
  vm->internTable = rooted(ct, tarvosaCPool_newInternTable(ct));
  vm->utf8Table = rooted(ct, tarvosaUTF8_newInternTable(ct));
  vm->vmInterning = 1;
  vm->bootLoadedClasses = rooted(ct, tarvosaLoader_newClassSet(ct));
  vm->emptyByteArray = rooted(ct, tarvosaAlloc_allocByteArray(ct, 0));
  vm->emptyShortArray = rooted(ct, tarvosaAlloc_allocCharArray(ct, 0));
  return vm->internTable != NULL && vm->utf8Table != NULL && vm->bootLoadedClasses != NULL &&
         vm->emptyByteArray != NULL && vm->emptyShortArray != NULL;
}

int32_t tarvosaLoader_init(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  for (const auto& range : emptySlots) {
    for (int slot = range.first; slot <= range.last; slot++) vm->slots[slot] = 0;
  }
  vm->finalizeSlot = -1;
  if (!makeMonitors(vm, ct) || !makeBootstrapRecords(vm, ct) || !makeTables(vm, ct)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "preallocated classes");
  }
  int32_t code = tarvosaLoader_initBootPackages(ct);
  if (code == 0)
    code = tarvosaLoader_parseClassPath(ct, vm->bootClassPath, &vm->bootClassPathEntries);
  return code;
}

int32_t tarvosaLoader_initClassLookupTable(TarvosaThreadContext* ct) {
  int32_t count = ct->vm->config.classCount;
  if (count <= 0) return 0;
  TarvosaObject table = rooted(ct, tarvosaAlloc_allocRefArray(ct, count));
  if (table == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc class lookup table");
  ct->vm->slots[TARVOSA_SLOT_CLASS_LOOKUP_TABLE] = tarvosaGC_toWord(table);
  return 0;
}
