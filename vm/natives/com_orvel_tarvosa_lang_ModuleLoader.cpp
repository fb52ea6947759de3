// Natives of com.orvel.tarvosa.lang.ModuleLoader: loadable native modules, libraries loaded for
// the boot loader. A handle that comes back from Java is used only when it names such a module.
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/vm.h"

// The module behind handle; anything else throws.
static TarvosaNativeLibrary* checkedModule(TarvosaThreadContext* ct, int64_t handle) {
  TarvosaNativeLibrary* lib = tarvosaNative_findLibrary(ct, handle);
  if (lib == NULL || lib->loader != NULL) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a loaded module");
  }
  return lib;
}

// Module natives take the place of image natives, whose binding keeps a function of the
// executable in a method word; a loaded module's functions lie above what a word can hold.
extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(
    TarvosaThreadContext* ct, int64_t module, TarvosaObject cls) {
  TARVOSA_UNUSED(cls);
  checkedModule(ct, module);
  tarvosaError_fatalNotImplemented("Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass");
}

// Runs inside a native frame of ModuleLoader.load, so that JNI_OnLoad's stack shows the load.
extern "C" int64_t Tar_com_orvel_tarvosa_lang_ModuleLoader_load(TarvosaThreadContext* ct,
                                                                TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionText(ct, "module name is null");
  if (!tarvosaInterpreter_hasStackRoom(ct, TARVOSA_NATIVE_FRAME_SLOTS + 1))
    tarvosaException_throwStackOverflowError(ct);
  int32_t savedFrame = ct->frameIndex;
  tarvosaJNI_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH,
                             tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_MODULE_LOADER_LOAD));
  int64_t handle = tarvosaNative_loadLibrary(ct, name, NULL);
  tarvosaJNI_popNativeFrame(ct);
  ct->frameIndex = savedFrame;
  return handle;
}

extern "C" void Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(TarvosaThreadContext* ct,
                                                               int64_t module) {
  checkedModule(ct, module);
  tarvosaNative_unloadLibrary(ct, module);
}
