/* The test library of the static binding tests: Java_ functions of bind/Natives. */
#include <jni.h>

/* Calls of pick, so that a test can tell whether the native ran. */
int bindingPickCalls = 0;

/* The suffix after the double underscore is the JNI-mangled argument list, which tells this
   overload of add from the one taking two longs. */
JNIEXPORT jint JNICALL Java_bind_Natives_add__II(JNIEnv* env, jclass cls, jint a, jint b) {
  (void)env;
  (void)cls;
  return a + b;
}

JNIEXPORT jlong JNICALL Java_bind_Natives_add__JJ(JNIEnv* env, jclass cls, jlong a, jlong b) {
  (void)env;
  (void)cls;
  return a + b;
}

JNIEXPORT jdouble JNICALL Java_bind_Natives_mix(JNIEnv* env, jclass cls, jlong l, jdouble d,
                                                jfloat f, jint i) {
  (void)env;
  (void)cls;
  /* The shift drops the low half of l: with l = 3 << 32, d = 2.0, f = 0.5 and i = 4 the result is
     3 + 1 + 4 = 8. */
  return (jdouble)(l >> 32) + d * f + i;
}

JNIEXPORT jfloat JNICALL Java_bind_Natives_third(JNIEnv* env, jclass cls, jfloat f) {
  (void)env;
  (void)cls;
  return f / 3;
}

JNIEXPORT jobject JNICALL Java_bind_Natives_self(JNIEnv* env, jobject self, jint unused) {
  (void)env;
  (void)unused;
  /* For an instance native the second argument is the receiver, not the class. */
  return self;
}

JNIEXPORT jobject JNICALL Java_bind_Natives_pick(JNIEnv* env, jclass cls, jobject a, jobject b,
                                                 jboolean second) {
  (void)env;
  (void)cls;
  bindingPickCalls++;
  return second ? b : a;
}

JNIEXPORT jclass JNICALL Java_bind_Natives_declaringClass(JNIEnv* env, jclass cls) {
  (void)env;
  return cls;
}

/* The upper bits of a narrow result are left as they fall. */
JNIEXPORT jboolean JNICALL Java_bind_Natives_truth(JNIEnv* env, jclass cls, jint bits) {
  (void)env;
  (void)cls;
  /* The cast keeps the low eight bits, so 0x100 gives 0 and 2 stays 2 instead of becoming 1. */
  return (jboolean)bits;
}

JNIEXPORT jbyte JNICALL Java_bind_Natives_minusOne(JNIEnv* env, jclass cls) {
  (void)env;
  (void)cls;
  return -1;
}

JNIEXPORT jshort JNICALL Java_bind_Natives_minusOneShort(JNIEnv* env, jclass cls) {
  (void)env;
  (void)cls;
  return -1;
}

JNIEXPORT jchar JNICALL Java_bind_Natives_maxChar(JNIEnv* env, jclass cls) {
  (void)env;
  (void)cls;
  return 0xFFFF;
}

JNIEXPORT jlong JNICALL Java_bind_Natives_highAndLow(JNIEnv* env, jclass cls) {
  (void)env;
  (void)cls;
  /* The cast must come before the shift, as an int cannot be shifted by 32. The value is
     4294967298, with both halves nonzero. */
  return ((jlong)1 << 32) | 2;
}

/* Makes count local references of keep and answers the last. */
JNIEXPORT jobject JNICALL Java_bind_Natives_manyLocals(JNIEnv* env, jclass cls, jobject keep,
                                                       jint count) {
  /* With a count of zero or less the loop is skipped and keep itself is returned. */
  jobject last = keep;
  (void)cls;
  for (jint i = 0; i < count; i++) {
    (*env)->PushLocalFrame(env, 1);
    last = (*env)->NewLocalRef(env, keep);
  }
  return last;
}

JNIEXPORT jint JNICALL Java_bind_Natives_fail(JNIEnv* env, jclass cls, jthrowable e) {
  (void)cls;
  (*env)->Throw(env, e);
  /* Throw only leaves e pending and C code runs on, so this return is reached, but the Java caller
     gets the exception instead of 42. */
  return 42;
}

JNIEXPORT jstring JNICALL Java_bind_Natives_failWithResult(JNIEnv* env, jclass cls, jthrowable e) {
  (*env)->Throw(env, e);
  /* This is a class reference, not a string; the pending exception keeps Java from receiving it as
     a result. */
  return (jstring)cls;
}
