// Natives of java.lang.Runtime: the heap's sizes, a collection, running the pending finalizers,
// the tracing switches this VM does not have, and the start of the native libraries linked into
// the executable.
#include <atomic>

#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jni_internal.h"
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

// ---- Built-in libraries ---------------------------------------------------------------------

// Runtime's numbers of the libraries linked into the executable (mapJNILib2Int).
constexpr int32_t LIB_FREETYPE = 1;
constexpr int32_t LIB_NET = 7;
constexpr int32_t LIB_IMAGE = 9;
constexpr int32_t LIB_DTSHMEM = 14;
// Numbers whose library has a JNI_OnLoad of its own: colour management, JPEG, the toolkit and
// PKCS#11. None of them is linked here, so they load as any other library (and fail there).
constexpr int32_t UNLINKED_LIBRARIES[] = {2, 3, 4, 13};

// The network library's start (its JNI_OnLoad renamed when linked in); absent from programs
// that do not link it.
extern "C" jint JNI_OnLoad_net(JavaVM* vm, void* reserved) __attribute__((weak));

// Whether the library counts as loaded once its own start, if any, ran.
static jboolean startBuiltinLibrary(JavaVM* jvm, int32_t library) {
  if (library < LIB_FREETYPE || library > LIB_DTSHMEM || library == LIB_IMAGE) return JNI_FALSE;
  for (int32_t unlinked : UNLINKED_LIBRARIES) {
    if (library == unlinked) return JNI_FALSE;
  }
  if (library == LIB_NET) {
    if (JNI_OnLoad_net == NULL) return JNI_FALSE;
    // Every class that needs the library loads it, but its start runs once per process: a second
    // run overruns the interface table it built the first time.
    static std::atomic<bool> netStarted{false};
    if (!netStarted.exchange(true)) JNI_OnLoad_net(jvm, NULL);  // its JNI version is not examined
  }
  return JNI_TRUE;
}

// In native state, inside a local frame, as a library's JNI_OnLoad expects; an exception left
// pending is thrown into the caller.
extern "C" int32_t Tar_java_lang_Runtime_JNIOnLoad0(TarvosaThreadContext* ct, int32_t library) {
  tarvosaThread_enterNative(ct);
  JNIEnv* env = reinterpret_cast<JNIEnv*>(ct);
  JavaVM* jvm = NULL;
  env->GetJavaVM(&jvm);
  env->PushLocalFrame(0);
  jboolean loaded = JNI_TRUE;
  if (!env->ExceptionCheck()) loaded = startBuiltinLibrary(jvm, library);
  env->PopLocalFrame(NULL);
  tarvosaThread_leaveNative(ct);
  TarvosaObject pending = tarvosaException_getPending(ct);
  if (pending != NULL) {
    tarvosaException_setPending(ct, NULL);
    tarvosaException_throw(ct, pending);
  }
  return loaded;
}
