/* Natives of NativeCalls: results and arguments of every type, an instance native, calls back
 * into Java (also into the native again), exceptions left pending, and many local references. */
#include <jni.h>

JNIEXPORT jboolean JNICALL Java_NativeCalls_flip(JNIEnv* env, jclass self, jboolean z) {
  (void)env;
  (void)self;
  return z ? JNI_FALSE : JNI_TRUE;
}

JNIEXPORT jbyte JNICALL Java_NativeCalls_negByte(JNIEnv* env, jclass self, jbyte b) {
  (void)env;
  (void)self;
  return (jbyte)-b;
}

JNIEXPORT jchar JNICALL Java_NativeCalls_nextChar(JNIEnv* env, jclass self, jchar c) {
  (void)env;
  (void)self;
  return (jchar)(c + 1);
}

JNIEXPORT jshort JNICALL Java_NativeCalls_negShort(JNIEnv* env, jclass self, jshort s) {
  (void)env;
  (void)self;
  return (jshort)-s;
}

JNIEXPORT jint JNICALL Java_NativeCalls_mix(JNIEnv* env, jclass self, jint i, jlong j, jfloat f,
                                            jdouble d, jbyte b, jchar c, jshort s, jboolean z) {
  (void)env;
  (void)self;
  return i + (jint)(j >> 32) + (jint)f + (jint)d + b + c + s + (z ? 1000 : 0);
}

JNIEXPORT jlong JNICALL Java_NativeCalls_twice(JNIEnv* env, jclass self, jlong j) {
  (void)env;
  (void)self;
  return j * 2;
}

JNIEXPORT jfloat JNICALL Java_NativeCalls_halfF(JNIEnv* env, jclass self, jfloat f) {
  (void)env;
  (void)self;
  return f / 2;
}

JNIEXPORT jdouble JNICALL Java_NativeCalls_halfD(JNIEnv* env, jclass self, jdouble d) {
  (void)env;
  (void)self;
  return d / 2;
}

JNIEXPORT jobject JNICALL Java_NativeCalls_same(JNIEnv* env, jclass self, jobject o) {
  (void)env;
  (void)self;
  return o;
}

JNIEXPORT void JNICALL Java_NativeCalls_store(JNIEnv* env, jclass self, jintArray a, jint i,
                                              jint v) {
  (void)self;
  (*env)->SetIntArrayRegion(env, a, i, 1, &v);
}

JNIEXPORT jint JNICALL Java_NativeCalls_plus(JNIEnv* env, jobject self, jint x) {
  jfieldID base = (*env)->GetFieldID(env, (*env)->GetObjectClass(env, self), "base", "I");
  return (*env)->GetIntField(env, self, base) + x;
}

/* NativeCalls.down(depth), which calls this native again one level lower. */
JNIEXPORT jint JNICALL Java_NativeCalls_callBack(JNIEnv* env, jclass self, jint depth) {
  jmethodID down = (*env)->GetStaticMethodID(env, self, "down", "(I)I");
  if (down == NULL) return -1;
  return (*env)->CallStaticIntMethod(env, self, down, depth) + 1;
}

/* NativeCalls.boom(), which throws: its exception stays pending as the native returns. */
JNIEXPORT jint JNICALL Java_NativeCalls_throwFromCallback(JNIEnv* env, jclass self) {
  jmethodID boom = (*env)->GetStaticMethodID(env, self, "boom", "()V");
  if (boom == NULL) return -1;
  (*env)->CallStaticVoidMethod(env, self, boom);
  return 7;
}

JNIEXPORT void JNICALL Java_NativeCalls_throwNew(JNIEnv* env, jclass self, jstring message) {
  (void)self;
  const char* text = (*env)->GetStringUTFChars(env, message, NULL);
  jclass cls = (*env)->FindClass(env, "java/lang/IllegalStateException");
  if (text != NULL && cls != NULL) (*env)->ThrowNew(env, cls, text);
  if (text != NULL) (*env)->ReleaseStringUTFChars(env, message, text);
}

/* n strings kept as local references until the native returns; answers the last one. */
JNIEXPORT jstring JNICALL Java_NativeCalls_manyLocals(JNIEnv* env, jclass self, jint n) {
  (void)self;
  if ((*env)->EnsureLocalCapacity(env, n) != 0) return NULL;
  jstring last = NULL;
  for (jint i = 0; i < n; i++) {
    char text[16] = "local ";
    text[6] = (char)('0' + i % 10);
    text[7] = 0;
    last = (*env)->NewStringUTF(env, text);
    if (last == NULL) return NULL;
  }
  return last;
}

/* ---- NativeFrames --------------------------------------------------------------------------- */

static void throwIllegalState(JNIEnv* env, const char* text) {
  jclass cls = (*env)->FindClass(env, "java/lang/IllegalStateException");
  if (cls != NULL) (*env)->ThrowNew(env, cls, text);
}

JNIEXPORT void JNICALL Java_NativeFrames_throwNew(JNIEnv* env, jclass self) {
  (void)self;
  throwIllegalState(env, "from a native");
}

JNIEXPORT void JNICALL Java_NativeFrames_throwNewSynchronized(JNIEnv* env, jclass self) {
  (void)self;
  throwIllegalState(env, "from a synchronized native");
}

/* One JNI lookup of the given kind in NativeFrames; 0 with an exception pending when it fails. */
static int lookup(JNIEnv* env, jclass self, jint kind) {
  switch (kind) {
    case 0:
      return (*env)->GetStaticMethodID(env, self, "nestBack", "(II)I") != NULL;
    case 1:
      return (*env)->GetMethodID(env, self, "instanceMethod", "()V") != NULL;
    case 2:
      return (*env)->GetMethodID(env, self, "greet", "()V") != NULL;
    case 3:
      return (*env)->GetFieldID(env, self, "instanceField", "I") != NULL;
    case 4:
      return (*env)->GetStaticFieldID(env, self, "deepest", "I") != NULL;
    default:
      return (*env)->FindClass(env, "NativeFramesGreeter") != NULL;
  }
}

/* The lookup made under some more C frames, so that it is the deepest point of each level. */
static int lookupBelow(JNIEnv* env, jclass self, jint kind, int frames) {
  volatile char pad[512];
  pad[0] = (char)frames;
  if (frames > 0) return lookupBelow(env, self, kind, frames - 1) + pad[0] - frames;
  return lookup(env, self, kind);
}

static jmethodID nestBack;

/* A lookup, then NativeFrames.nestBack(kind, depth + 1), which calls this native again. */
JNIEXPORT jint JNICALL Java_NativeFrames_nest(JNIEnv* env, jclass self, jint kind, jint depth) {
  if (nestBack == NULL) nestBack = (*env)->GetStaticMethodID(env, self, "nestBack", "(II)I");
  if (nestBack == NULL || !lookupBelow(env, self, kind, 8)) return -1;
  return (*env)->CallStaticIntMethod(env, self, nestBack, kind, depth + 1);
}
