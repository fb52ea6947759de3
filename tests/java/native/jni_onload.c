/* A library loaded by OnLoadUser under a URLClassLoader: JNI_OnLoad finds OnLoadHelper, which
 * only that loader sees, and calls it. */
#include <jni.h>

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  (void)reserved;
  JNIEnv* env;
  if ((*vm)->GetEnv(vm, (void**)&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass helper = (*env)->FindClass(env, "OnLoadHelper");
  if (helper == NULL) return JNI_ERR;
  jmethodID loaded = (*env)->GetStaticMethodID(env, helper, "loaded", "(I)V");
  if (loaded == NULL) return JNI_ERR;
  (*env)->CallStaticVoidMethod(env, helper, loaded, (*env)->GetVersion(env));
  return JNI_VERSION_1_6;
}
