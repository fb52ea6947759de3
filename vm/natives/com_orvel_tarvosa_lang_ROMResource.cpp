// Native of com.orvel.tarvosa.lang.ROMResource: the image's built-in resources as read-only
// direct buffers over the image itself; nothing is copied.
#include "tarvosa/jni_internal.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// The resource's index, or -1 (with OutOfMemoryError pending when the name could not be
// converted). In VM state.
static int32_t resourceIndex(TarvosaThreadContext* ct, TarvosaObject name) {
  TarvosaObject bytes = tarvosaUTF8_fromString(ct, name, NULL);
  if (bytes == NULL) {
    TarvosaObject oom = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    tarvosaJNI_throwIfNonePending(ct, oom, NULL);
    return -1;
  }
  return tarvosaClasses_findResource(ct, TarvosaUTF8{bytes, -1});
}

// The image lies in read-only memory, where a write through the buffer would fault: the caller
// gets a view that refuses writes with ReadOnlyBufferException.
static jobject readOnlyView(JNIEnv* env, jobject buffer) {
  jclass cls = env->FindClass("java/nio/ByteBuffer");
  jmethodID asReadOnly =
      cls == NULL ? NULL : env->GetMethodID(cls, "asReadOnlyBuffer", "()Ljava/nio/ByteBuffer;");
  jobject view = asReadOnly == NULL ? NULL : env->CallObjectMethod(buffer, asReadOnly);
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(buffer);
  return view;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_ROMResource_getROMResource(JNIEnv* env, jclass cls, jstring name) {
  (void)cls;
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (config->resourceCount == 0) return NULL;
  if (name == NULL) {
    jclass npe = env->FindClass("java/lang/NullPointerException");
    if (npe != NULL) env->ThrowNew(npe, "name is null");
    return NULL;
  }
  tarvosaThread_leaveNative(ct);
  int32_t index = resourceIndex(ct, tarvosaJNI_object(name));
  tarvosaThread_enterNative(ct);
  if (index < 0) return NULL;
  void* data = const_cast<uint8_t*>(config->resourceData[index]);
  jobject buffer = env->NewDirectByteBuffer(data, config->resourceSizes[index]);
  return buffer == NULL ? NULL : readOnlyView(env, buffer);
}
