/* Natives of the JNI benchmark: a call back into Java, and a 4 KiB region copy. */
#include <jni.h>

JNIEXPORT jint JNICALL Java_bench_JniCall_callPlus(JNIEnv* env, jclass cls, jobject target,
                                                   jint i) {
  static jmethodID plus;
  if (plus == NULL)
    plus = (*env)->GetMethodID(env, (*env)->GetObjectClass(env, target), "plus", "(I)I");
  (void)cls;
  return (*env)->CallIntMethod(env, target, plus, i);
}

JNIEXPORT jint JNICALL Java_bench_JniRegion_copyOut(JNIEnv* env, jclass cls, jintArray array,
                                                    jint round) {
  jint copy[1024];
  (void)cls;
  (*env)->GetIntArrayRegion(env, array, 0, 1024, copy);
  return copy[round & 1023];
}
