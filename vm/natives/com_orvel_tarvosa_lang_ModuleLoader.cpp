// Natives of com.orvel.tarvosa.lang.ModuleLoader: loadable native modules, libraries loaded for
// the boot loader. A handle that comes back from Java is used only when it names such a module.
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/native_module.h"
#include "tarvosa/vm.h"

// The module behind handle; anything else throws.
static TarvosaNativeLibrary* checkedModule(TarvosaThreadContext* ct, int64_t handle) {
  TarvosaNativeLibrary* lib = tarvosaJNI_findLibrary(ct, handle);
  if (lib == NULL || lib->loader != NULL) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a loaded module");
  }
  return lib;
}

// The table of the module behind handle; a module without one throws.
static const TarvosaModuleTable* checkedTable(TarvosaThreadContext* ct, int64_t handle) {
  const TarvosaModuleTable* table = tarvosaJNI_moduleTable(checkedModule(ct, handle)->handle);
  if (table == NULL) {
    tarvosaException_throwOnError(ct,
                                  tarvosaError_set(ct, TARVOSA_ERROR_UNSATISFIED_LINK,
                                                   "module has no " TARVOSA_MODULE_TABLE_SYMBOL));
  }
  return table;
}

// Only classes of the boot loader: they outlive the module, whose unloading unbinds them.
extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(
    TarvosaThreadContext* ct, int64_t module, TarvosaObject cls) {
  const TarvosaModuleTable* table = checkedTable(ct, module);
  if (cls == NULL) tarvosaException_throwNullPointerExceptionText(ct, "class is null");
  if (tarvosaClass_loader(cls) != NULL)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a class of the boot loader");
  tarvosaJNI_bindModuleClass(ct, table, cls);
}

// Runs inside its own native frame, so that JNI_OnLoad's stack shows the load.
extern "C" int64_t Tar_com_orvel_tarvosa_lang_ModuleLoader_load(TarvosaThreadContext* ct,
                                                                TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionText(ct, "module name is null");
  return tarvosaJNI_loadLibrary(ct, name, NULL);
}

extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(TarvosaThreadContext* ct,
                                                               int64_t module) {
  TarvosaNativeLibrary* lib = checkedModule(ct, module);
  const TarvosaModuleTable* table = tarvosaJNI_moduleTable(lib->handle);
  if (table != NULL) tarvosaJNI_unbindModuleClasses(ct, table);
  tarvosaJNI_unloadLibrary(ct, module);
}
