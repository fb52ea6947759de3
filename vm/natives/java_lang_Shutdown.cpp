// Natives of java.lang.Shutdown: the halt that ends the VM, and running every finalizer.
#include "tarvosa/exception.h"
#include "tarvosa/invoke.h"
#include "tarvosa/launch.h"
#include "tarvosa/loader.h"
#include "tarvosa/vm.h"

// The first exit code recorded stays: an uncaught exception's 1 survives a later exit(0).
extern "C" void Tar_java_lang_Shutdown_halt0(TarvosaThreadContext* ct, int32_t status) {
  TarvosaVMData* vm = ct->vm;
  vm->exitCode = tarvosaJavaThread_exitCodeAfterHalt(vm->exitCode, status);
  tarvosaJavaThread_exitVM(ct, vm->exitCode);
}

// The class library's Finalizer has no runAllFinalizers: every pending finalizer runs.
extern "C" void Tar_java_lang_Shutdown_runAllFinalizers(TarvosaThreadContext* ct) {
  TarvosaObject finalizer = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, "java/lang/ref/Finalizer", &finalizer);
  if (code == 0)
    code = tarvosaInvoke_callStaticMethodByName(ct, finalizer, "runFinalization", "()V");
  tarvosaException_throwOnError(ct, code);
}
