// Natives of com.orvel.tarvosa.lang.ModuleLoader: loadable native modules. Loading and binding
// come with the VM's library loading, which does not exist yet; each reports that it is missing.
#include "tarvosa/error.h"
#include "tarvosa/thread.h"

extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(
    TarvosaThreadContext* ct, int64_t module, TarvosaObject cls) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(module);
  TARVOSA_UNUSED(cls);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass");
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_ModuleLoader_load(TarvosaThreadContext* ct,
                                                                TarvosaObject name) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(name);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_lang_ModuleLoader_load");
}

extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(TarvosaThreadContext* ct,
                                                               int64_t module) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(module);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_lang_ModuleLoader_unload");
}
