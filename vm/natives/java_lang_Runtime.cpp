// Natives of java.lang.Runtime: the heap's sizes, a collection, running the pending finalizers,
// and the tracing switches this VM does not have.
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

extern "C" int64_t Tar_java_lang_Runtime_freeMemory(TarvosaThreadContext* ct) {
  const TarvosaHeap& heap = ct->vm->heap;
  return (static_cast<int64_t>(heap.freeBlocks) + heap.reserveHeld) * TARVOSA_BLOCK_BYTES;
}

extern "C" int64_t Tar_java_lang_Runtime_totalMemory(TarvosaThreadContext* ct) {
  return ct->vm->currentHeapSize;
}

// The heap may have grown past the configured maximum.
extern "C" int64_t Tar_java_lang_Runtime_maxMemory(TarvosaThreadContext* ct) {
  int64_t configured = ct->vm->config.maxHeapSize;
  int64_t current = ct->vm->currentHeapSize;
  return configured > current ? configured : current;
}

extern "C" void Tar_java_lang_Runtime_gc(TarvosaThreadContext* ct) { tarvosaGC_collect(ct); }

extern "C" void Tar_java_lang_Runtime_runFinalization0(TarvosaThreadContext* ct) {
  tarvosaInvoke_invokeMethod(ct,
                             tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_FINALIZER_RUN_FINALIZATION));
}

// UnsupportedOperationException, looked up by name; a failed lookup throws its own error.
[[noreturn]] static void throwNotImplemented(TarvosaThreadContext* ct, const char* text) {
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "java/lang/UnsupportedOperationException", &cls));
  tarvosaException_throwNew(ct, cls, tarvosaString_fromCString(ct, text));
}

extern "C" void Tar_java_lang_Runtime_traceInstructions(TarvosaThreadContext* ct, int32_t on) {
  TARVOSA_UNUSED(on);
  throwNotImplemented(ct, "Native method Tar_java_lang_Runtime_traceInstructions not implemented");
}

extern "C" void Tar_java_lang_Runtime_traceMethodCalls(TarvosaThreadContext* ct, int32_t on) {
  TARVOSA_UNUSED(on);
  throwNotImplemented(ct, "Native method Tar_java_lang_Runtime_traceMethodCalls not implemented");
}
