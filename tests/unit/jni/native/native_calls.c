/* Natives of prog/NativeCalls for the tests of loaded libraries. JNI_OnLoad answers
 * ONLOAD_VERSION, so the same source makes a library whose version the VM refuses; with
 * ONLOAD_THROWS it also leaves an IllegalStateException pending. */
#include <jni.h>

#include "tarvosa/native_module.h"

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  (void)reserved;
  if (vm == NULL) return JNI_ERR;
#ifdef ONLOAD_THROWS
  JNIEnv* env = NULL;
  if ((*vm)->GetEnv(vm, (void**)&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  (*env)->ThrowNew(env, (*env)->FindClass(env, "java/lang/IllegalStateException"),
                   "thrown by JNI_OnLoad");
#endif
  return ONLOAD_VERSION;
}

JNIEXPORT jboolean JNICALL Java_prog_NativeCalls_not(JNIEnv* env, jclass cls, jboolean z) {
  (void)env, (void)cls;
  return z ? JNI_FALSE : JNI_TRUE;
}

JNIEXPORT jbyte JNICALL Java_prog_NativeCalls_negate__B(JNIEnv* env, jclass cls, jbyte b) {
  (void)env, (void)cls;
  return (jbyte)-b;
}

JNIEXPORT jchar JNICALL Java_prog_NativeCalls_next(JNIEnv* env, jclass cls, jchar c) {
  (void)env, (void)cls;
  return (jchar)(c + 1);
}

JNIEXPORT jshort JNICALL Java_prog_NativeCalls_negate__S(JNIEnv* env, jclass cls, jshort s) {
  (void)env, (void)cls;
  return (jshort)-s;
}

JNIEXPORT jint JNICALL Java_prog_NativeCalls_add__II(JNIEnv* env, jclass cls, jint a, jint b) {
  (void)env, (void)cls;
  return a + b;
}

JNIEXPORT jlong JNICALL Java_prog_NativeCalls_add__JJ(JNIEnv* env, jclass cls, jlong a, jlong b) {
  (void)env, (void)cls;
  return a + b;
}

JNIEXPORT jfloat JNICALL Java_prog_NativeCalls_half(JNIEnv* env, jclass cls, jfloat f) {
  (void)env, (void)cls;
  return f / 2;
}

JNIEXPORT jdouble JNICALL Java_prog_NativeCalls_sum(JNIEnv* env, jclass cls, jint i, jlong j,
                                                    jfloat f, jdouble d, jbyte b, jchar c, jshort s,
                                                    jboolean z) {
  (void)env, (void)cls;
  return i + j + f + d + b + c + s + (z ? 1000 : 0);
}

JNIEXPORT jobject JNICALL Java_prog_NativeCalls_same(JNIEnv* env, jclass cls, jobject o) {
  (void)env, (void)cls;
  return o;
}

JNIEXPORT jclass JNICALL Java_prog_NativeCalls_classArgument(JNIEnv* env, jclass cls) {
  (void)env;
  return cls;
}

JNIEXPORT jobject JNICALL Java_prog_NativeCalls_receiver(JNIEnv* env, jobject self) {
  (void)env;
  return self;
}

JNIEXPORT jint JNICALL Java_prog_NativeCalls_longNameOnly__I(JNIEnv* env, jclass cls, jint a) {
  (void)env, (void)cls;
  return a * 3;
}

JNIEXPORT jbyte JNICALL Java_prog_NativeCalls_byteFF(JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  return (jbyte)0xFF;
}

JNIEXPORT jshort JNICALL Java_prog_NativeCalls_shortFFFF(JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  return (jshort)0xFFFF;
}

JNIEXPORT jchar JNICALL Java_prog_NativeCalls_charFFFF(JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  return (jchar)0xFFFF;
}

JNIEXPORT void JNICALL Java_prog_NativeCalls_rethrow(JNIEnv* env, jclass cls, jthrowable t) {
  (void)cls;
  (*env)->Throw(env, t);
}

JNIEXPORT jobject JNICALL Java_prog_NativeCalls_manyRefs(JNIEnv* env, jclass cls, jobject o,
                                                         jint count) {
  jobject last = o;
  (void)cls;
  for (jint i = 0; i < count; i++) last = (*env)->NewLocalRef(env, o);
  return last;
}

/* A native whose JNI name is longer than 256 bytes. */
JNIEXPORT jint JNICALL
Java_prog_NativeCalls_longJniNamexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx(
    JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  return 256;
}

/* The first 255 bytes of the JNI name of another such native: no JNI name of any method. */
JNIEXPORT jint JNICALL
Java_prog_NativeCalls_cutJniNameyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy(
    JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  return 255;
}

/* Declared with the jint that the caller's extension of a jchar makes: the argument's upper
 * bits show how it was extended. */
JNIEXPORT jint JNICALL Java_prog_NativeCalls_charBits(JNIEnv* env, jclass cls, jint c) {
  (void)env, (void)cls;
  return c;
}

/* Bound to add(II) by the tests as RegisterNatives binds a function: its name is no JNI name. */
JNIEXPORT jint JNICALL registeredMultiply(JNIEnv* env, jclass cls, jint a, jint b) {
  (void)env, (void)cls;
  return a * b;
}

/* The library as a module: a table that binds add(II) and missing() of prog/NativeCalls by their
 * positions in its method list, and one binding of prog/Out that names its constructor. */
static jint moduleSubtract(JNIEnv* env, jclass cls, jint a, jint b) {
  (void)env, (void)cls;
  return a - b;
}

static void moduleNothing(JNIEnv* env, jclass cls) { (void)env, (void)cls; }

static const TarvosaModuleBinding nativeCallsBindings[] = {{5, (void*)moduleSubtract},
                                                           {16, (void*)moduleNothing}};
static const TarvosaModuleBinding outBindings[] = {{0, (void*)moduleNothing}};

static const TarvosaModuleClass moduleClasses[] = {
    {"prog/Absent", outBindings, 1},
    {"prog/NativeCalls", nativeCallsBindings, 2},
    {"prog/Out", outBindings, 1},
};

JNIEXPORT const TarvosaModuleTable tarvosaModuleTable = {moduleClasses, 3};
