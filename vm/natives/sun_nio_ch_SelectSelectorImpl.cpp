// Natives of sun.nio.ch.SelectSelectorImpl: the selector's wait over three descriptor arrays in
// poll(), and its wake-up handle, a registered eventfd (kind 10) of the socket layer. A handle
// is looked up in the registry before every use: a forged or deleted one is an IOException.
#include <jni.h>

#include "tarvosa/resources.h"
#include "tarvosa/socket.h"

static void throwNew(JNIEnv* env, const char* className, const char* message) {
  jclass cls = env->FindClass(className);
  if (cls != NULL) env->ThrowNew(cls, message);
}

// The native last error's text; fallback when it is empty.
static void throwIOExceptionWithLastError(JNIEnv* env, const char* fallback) {
  const char* text = tarvosaOS_getLastErrorString();
  throwNew(env, "java/io/IOException", text[0] != 0 ? text : fallback);
}

static TarvosaSocket* claimHandle(JNIEnv* env, jlong handle) {
  TarvosaSocket* record = tarvosaResourcesSocket_claim(TARVOSA_RESOURCE_WAKEUP_HANDLE, handle);
  if (record == NULL) throwNew(env, "java/io/IOException", "invalid wake-up handle");
  return record;
}

// The arrays' elements, all three or none (an exception is then pending).
static bool getElements(JNIEnv* env, jintArray const arrays[3], jint* elements[3]) {
  for (int i = 0; i < 3; i++) {
    elements[i] = env->GetIntArrayElements(arrays[i], NULL);
    if (elements[i] != NULL) continue;
    while (--i >= 0) env->ReleaseIntArrayElements(arrays[i], elements[i], JNI_ABORT);
    return false;
  }
  return true;
}

static void releaseElements(JNIEnv* env, jintArray const arrays[3], jint* elements[3], jint mode) {
  for (int i = 0; i < 3; i++) env->ReleaseIntArrayElements(arrays[i], elements[i], mode);
}

// The arrays go to the wait as they are; it marks the entries that are not ready with -1.
static jboolean waitOnArrays(JNIEnv* env, jintArray const arrays[3], jsize count, jlong timeout,
                             const TarvosaSocket* record) {
  jint* elements[3];
  if (!getElements(env, arrays, elements)) return JNI_FALSE;
  int32_t woken = 0;
  int32_t* const fds[3] = {elements[0], elements[1], elements[2]};
  int32_t waited =
      tarvosaResourcesSocket_pollArrays(fds, count, timeout, record->wakeupRead, &woken);
  releaseElements(env, arrays, elements, waited ? 0 : JNI_ABORT);
  if (!waited && tarvosaOS_getNativeLastError() == TARVOSA_SOCKET_ERROR_NO_MEMORY) {
    throwNew(env, "java/lang/OutOfMemoryError", "select: poll entries");
    return JNI_FALSE;
  }
  if (!waited) {
    throwIOExceptionWithLastError(env, "select failed");
    return JNI_FALSE;
  }
  if (!woken) return JNI_FALSE;
  // One count per wake-up: each interrupt0 ends exactly one wait.
  if (!tarvosaResourcesSocket_consumeWakeup(record))
    throwNew(env, "java/io/IOException", tarvosaOS_getLastErrorString());
  return JNI_TRUE;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_nio_ch_SelectSelectorImpl_select0(
    JNIEnv* env, jclass cls, jintArray readFds, jintArray writeFds, jintArray exceptFds,
    jlong timeout, jlong wakeupHandle) {
  (void)cls;
  if (readFds == NULL || writeFds == NULL || exceptFds == NULL) {
    throwNew(env, "java/lang/NullPointerException", "descriptor array");
    return JNI_FALSE;
  }
  jsize count = env->GetArrayLength(readFds);
  if (env->GetArrayLength(writeFds) != count || env->GetArrayLength(exceptFds) != count) {
    throwNew(env, "java/lang/IllegalArgumentException", "descriptor arrays of different lengths");
    return JNI_FALSE;
  }
  TarvosaSocket* record = claimHandle(env, wakeupHandle);
  if (record == NULL) return JNI_FALSE;
  jintArray const arrays[3] = {readFds, writeFds, exceptFds};
  jboolean woken = waitOnArrays(env, arrays, count, timeout, record);
  tarvosaResourcesSocket_unclaim(record);
  return woken;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_nio_ch_SelectSelectorImpl_interrupt0(JNIEnv* env, jclass cls, jlong wakeupHandle) {
  (void)cls;
  TarvosaSocket* record = claimHandle(env, wakeupHandle);
  if (record == NULL) return;
  if (!tarvosaResourcesSocket_signalWakeup(record))
    throwIOExceptionWithLastError(env, "interrupting failed");
  tarvosaResourcesSocket_unclaim(record);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_nio_ch_SelectSelectorImpl_createWakeupHandle(JNIEnv* env, jclass cls) {
  (void)cls;
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  int64_t handle = 0;
  if (tarvosaResourcesSocket_createWakeupHandle(ct, &handle)) return handle;
  throwIOExceptionWithLastError(env, "could not create select interrupt handle");
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_nio_ch_SelectSelectorImpl_deleteWakeupHandle(JNIEnv* env, jclass cls, jlong wakeupHandle) {
  (void)cls;
  if (wakeupHandle == 0) return;
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  int32_t deleted = tarvosaResourcesSocket_deleteWakeupHandle(ct, wakeupHandle);
  if (deleted < 0) throwNew(env, "java/io/IOException", "invalid wake-up handle");
  else if (deleted == 0)
    throwIOExceptionWithLastError(env, "could not delete select interrupt handle");
}
