// Natives that loadable modules bring for classes of the boot loader, bound from the module's
// table through generic calls (a module's functions do not fit a method word).
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/loader.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/native_module.h"
#include "tarvosa/object.h"
#include "tarvosa/platform.h"
#include "tarvosa/utf8.h"

const TarvosaModuleTable* tarvosaJNI_moduleTable(void* library) {
  return static_cast<const TarvosaModuleTable*>(
      tarvosaOS_findLibrarySymbol(library, TARVOSA_MODULE_TABLE_SYMBOL, 0));
}

// The table's entry for the class named name; NULL when it has none.
static const TarvosaModuleClass* findModuleClass(TarvosaThreadContext* ct,
                                                 const TarvosaModuleTable* table,
                                                 TarvosaUTF8 name) {
  int32_t low = 0;
  int32_t high = table->classCount - 1;
  while (low <= high) {
    tarvosaScheduler_poll(ct);
    int32_t mid = (low + high) / 2;
    int32_t order = tarvosaUTF8_compareCString(ct, name, table->classes[mid].className);
    if (order == 0) return &table->classes[mid];
    if (order > 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return NULL;
}

// Calls visit(binding, method) for each binding of entry with the native method it names, or
// with NULL when the class has no native method at that position.
template <typename Visit>
static void forEachBinding(TarvosaObject cls, const TarvosaModuleClass* entry, Visit visit) {
  TarvosaObject method = tarvosaClass_firstMethod(cls);
  int32_t index = 0;
  for (int32_t i = 0; i < entry->bindingCount; i++) {
    const TarvosaModuleBinding* binding = &entry->bindings[i];
    while (method != NULL && index < binding->memberIndex) {
      method = tarvosaClass_nextMember(method);
      index++;
    }
    int32_t found = method != NULL && index == binding->memberIndex &&
                    (tarvosaClass_memberFlags(method) & ACC_NATIVE) != 0;
    visit(binding, found ? method : NULL);
  }
}

void tarvosaJNI_bindModuleClass(TarvosaThreadContext* ct, const TarvosaModuleTable* table,
                                TarvosaObject cls) {
  tarvosaGC_pushRoot(ct, cls);
  const TarvosaModuleClass* entry = findModuleClass(ct, table, tarvosaClass_name(cls));
  if (entry != NULL) {
    forEachBinding(cls, entry, [&](const TarvosaModuleBinding* binding, TarvosaObject method) {
      if (method == NULL) {
        tarvosaException_throwOnError(
            ct, tarvosaClass_setError(ct, TARVOSA_ERROR_UNSATISFIED_LINK,
                                      "module binding %d names no native method of %C",
                                      binding->memberIndex, cls));
      }
      tarvosaException_throwOnError(
          ct, tarvosaJNI_bindLibraryFunction(ct, method, binding->implementation));
    });
  }
  tarvosaGC_popRoot(ct);
}

void tarvosaJNI_unbindModuleClasses(TarvosaThreadContext* ct, const TarvosaModuleTable* table) {
  for (int32_t i = 0; i < table->classCount; i++) {
    const TarvosaModuleClass* entry = &table->classes[i];
    TarvosaObject bytes = tarvosaUTF8_fromString(ct, NULL, entry->className);
    if (bytes == NULL) tarvosaException_throwOutOfMemoryError(ct);
    TarvosaObject cls = tarvosaLoader_findLoadedClass(ct, NULL, TarvosaUTF8{bytes, -1});
    if (cls == NULL) continue;
    forEachBinding(cls, entry, [&](const TarvosaModuleBinding* binding, TarvosaObject method) {
      if (method != NULL && tarvosaJNI_libraryFunction(method) == binding->implementation)
        tarvosaJNI_bindLibraryFunction(ct, method, NULL);
    });
  }
}
