// Natives of java.lang.Shutdown: the halt that ends the VM, and running every finalizer.
#include "tarvosa/invoke.h"
#include "tarvosa/launch.h"
#include "tarvosa/vm.h"

// The first exit code recorded stays: an uncaught exception's 1 survives a later exit(0).
extern "C" void Tar_java_lang_Shutdown_halt0(TarvosaThreadContext* ct, int32_t status) {
  TarvosaVMData* vm = ct->vm;
  vm->exitCode = tarvosaJavaThread_exitCodeAfterHalt(vm->exitCode, status);
  tarvosaJavaThread_exitVM(ct, vm->exitCode);
}

extern "C" void Tar_java_lang_Shutdown_runAllFinalizers(TarvosaThreadContext* ct) {
  tarvosaInvoke_invokeMethod(
      ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_FINALIZER_RUN_ALL_FINALIZERS));
}
