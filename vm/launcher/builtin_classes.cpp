// The start-up pass over the builder's tables: the classes with statically bound natives that
// must be there from the start are loaded, linked and bound for their loader, then the start-up
// tables are applied in their fixed order and the builder's hook runs last. The first failure
// ends the pass with its VM error.
#include "tarvosa/alloc.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/loader.h"
#include "tarvosa/native_binding.h"
#include "tarvosa/vm.h"

// Words of a constant object: the header and one free word; none holds a reference.
constexpr int32_t CONSTANT_OBJECT_WORDS = 4;

static int32_t loadAndBind(TarvosaThreadContext* ct, TarvosaObject loader,
                           const TarvosaNativeClassBinding* record) {
  TarvosaUTF8 name = {NULL, -1};
  int32_t index = record->boundClassIndex;
  if (record->boundClassName != NULL) {
    name.array = tarvosaUTF8_fromString(ct, NULL, record->boundClassName);
    if (name.array == NULL)
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
    index = -1;
  }
  TarvosaObject cls = NULL;
  tarvosaGC_pushRoot(ct, name.array);
  int32_t code = tarvosaLoader_loadAndLinkClass(ct, loader, name, index, &cls);
  tarvosaGC_popRoot(ct);
  return code != 0 ? code : tarvosaNative_bindClass(ct, cls, record);
}

// A boot class is bound as it is read (tarvosaNative_bindBootClass), so start-up loads only those
// whose binding stores the class or a member somewhere, or that ask for the first pass. Classes
// of other loaders are all loaded here.
static int32_t neededAtStart(const TarvosaNativeClassBinding* record) {
  if (!(record->bindingFlags & TARVOSA_BINDING_BOOT_LOADER)) return 1;
  if ((record->bindingFlags & TARVOSA_BINDING_FIRST_PASS) || record->boundClassSlot != NULL)
    return 1;
  for (int32_t i = 0; i < record->bindingCount; i++) {
    if (record->firstBinding[i].boundMemberSlot != NULL) return 1;
  }
  return 0;
}

// Pass 0 takes the first-pass records, pass 1 the others; each only those of the loader's kind.
static int32_t bindRecords(TarvosaThreadContext* ct, TarvosaObject loader) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  int32_t boot = loader == NULL;
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t i = 0; i < config->nativeClassCount; i++) {
      const TarvosaNativeClassBinding* record = &config->nativeClasses[i];
      int32_t firstPass = (record->bindingFlags & TARVOSA_BINDING_FIRST_PASS) != 0;
      int32_t bootRecord = (record->bindingFlags & TARVOSA_BINDING_BOOT_LOADER) != 0;
      if (firstPass != (pass == 0) || bootRecord != boot || !neededAtStart(record)) continue;
      int32_t code = loadAndBind(ct, loader, record);
      if (code != 0) return code;
    }
  }
  return 0;
}

template <typename Entry>
static const Entry* tableEntries(TarvosaThreadContext* ct, int table, int32_t* count) {
  const TarvosaStartupTable* t = &ct->vm->config.startupTables[table];
  *count = t->entries == NULL ? 0 : t->count;
  return static_cast<const Entry*>(t->entries);
}

static int32_t preloadClasses(TarvosaThreadContext* ct, TarvosaObject loader) {
  int32_t n = 0;
  const auto* e = tableEntries<TarvosaPreloadedClass>(ct, TARVOSA_STARTUP_PRELOADED_CLASSES, &n);
  for (int32_t i = 0; i < n; i++) {
    if (e[i].bootFlag != (loader == NULL)) continue;
    int32_t code = tarvosaLoader_loadBootClassByName(ct, loader, e[i].className, e[i].classSlot);
    if (code != 0) return code;
  }
  return 0;
}

static void patchConstants(TarvosaThreadContext* ct) {
  int32_t n = 0;
  const auto* longs = tableEntries<TarvosaLongPatch>(ct, TARVOSA_STARTUP_LONG_PATCHES, &n);
  for (int32_t i = 0; i < n; i++) {
    longs[i].target[0] = longs[i].low;
    longs[i].target[1] = longs[i].high;
  }
  const auto* floats = tableEntries<TarvosaFloatPatch>(ct, TARVOSA_STARTUP_FLOAT_PATCHES, &n);
  for (int32_t i = 0; i < n; i++) *floats[i].target = floats[i].bits;
}

static int32_t patchStrings(TarvosaThreadContext* ct, TarvosaObject loader) {
  int32_t n = 0;
  const auto* e = tableEntries<TarvosaStringPatch>(ct, TARVOSA_STARTUP_STRING_PATCHES, &n);
  for (int32_t i = 0; i < n; i++) {
    if (e[i].bootFlag != (loader == NULL)) continue;
    TarvosaObject cls = *e[i].classSlot;
    int32_t code = tarvosaNative_expectClassInROM(ct, cls);
    if (code == 0)
      code = tarvosaCPool_resolveString(ct, tarvosaClass_cpool(cls), e[i].cpIndex, e[i].resultSlot);
    if (code != 0) return code;
  }
  return 0;
}

static int32_t makeConstantObjects(TarvosaThreadContext* ct) {
  int32_t n = 0;
  const auto* e = tableEntries<TarvosaConstantObject>(ct, TARVOSA_STARTUP_CONSTANT_OBJECTS, &n);
  for (int32_t i = 0; i < n; i++) {
    TarvosaObject object = tarvosaAlloc_allocRootObject(ct, 0, CONSTANT_OBJECT_WORDS);
    if (object == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "pcconst");
    *e[i].slot = object;
    tarvosaGC_setField(object, OBJECT_JAVA_CLASS, e[i].classWord);
  }
  return 0;
}

// The image's code hook; a program linked without an image has no code to set up.
__attribute__((weak)) int32_t tarvosa_initCode(TarvosaThreadContext*, TarvosaObject) { return 1; }

int32_t tarvosaVM_initBuiltInClasses(TarvosaThreadContext* ct, TarvosaObject loader) {
  int32_t code = loader == NULL ? tarvosaNative_bindLoadedBootClasses(ct) : 0;
  if (code == 0) code = bindRecords(ct, loader);
  if (code == 0) code = preloadClasses(ct, loader);
  if (code == 0) {
    patchConstants(ct);
    code = patchStrings(ct, loader);
  }
  if (code == 0 && loader == NULL) code = makeConstantObjects(ct);
  if (code != 0) return code;
  if (tarvosa_initCode(ct, loader) == 0)
    return tarvosaError_set(ct, TARVOSA_ERROR_BUILDER_HOOK, "tarvosa_initCode failed");
  return 0;
}

int32_t tarvosaVM_initLoaderBuiltInClasses(TarvosaThreadContext* ct, TarvosaObject loader) {
  return ct->vm->config.classCount > 0 ? tarvosaVM_initBuiltInClasses(ct, loader) : 0;
}
