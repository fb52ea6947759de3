// Native of java.lang.reflect.Proxy: a generated proxy class is defined through JNI's DefineClass
// for the given loader, without a protection domain.
#include <stdlib.h>
#include <string.h>

#include "tarvosa/jni_internal.h"

// Copies the class bytes and the name out of the Java heap, defines the class from the copies, and
// frees both on one path whether or not that succeeded.
extern "C" JNIEXPORT jclass JNICALL
Java_java_lang_reflect_Proxy_defineClass0(JNIEnv* env, jclass proxyClass, jobject loader,
                                          jstring name, jbyteArray bytes, jint off, jint len) {
  (void)proxyClass;
  if (bytes == NULL) {
    env->ThrowNew(env->FindClass("java/lang/NullPointerException"), NULL);
    return NULL;
  }
  // malloc(0) may return NULL, which would pass for out of memory; a negative len also gets one
  // byte and is left for GetByteArrayRegion to reject.
  jbyte* buffer = static_cast<jbyte*>(malloc(len > 0 ? static_cast<size_t>(len) : 1));
  if (buffer == NULL) {
    env->ThrowNew(env->FindClass("java/lang/OutOfMemoryError"), NULL);
    return NULL;
  }
  env->GetByteArrayRegion(bytes, off, len, buffer);
  char* internal = NULL;
  if (!env->ExceptionCheck() && name != NULL) {
    const char* text = env->GetStringUTFChars(name, NULL);
    if (text != NULL) {
      internal = strdup(text);
      env->ReleaseStringUTFChars(name, text);
      if (internal == NULL) env->ThrowNew(env->FindClass("java/lang/OutOfMemoryError"), NULL);
      // JNI wants the internal form: a.b.C becomes a/b/C.
      for (char* c = internal; c != NULL && *c != '\0'; c++) {
        if (*c == '.') *c = '/';
      }
    }
  }
  // A bad range or a failed name copy is still pending here; a NULL name leaves the class named by
  // its bytes.
  jclass cls = env->ExceptionCheck() ? NULL : env->DefineClass(internal, loader, buffer, len);
  free(internal);
  free(buffer);
  return cls;
}
