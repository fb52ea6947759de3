// JNI direct byte buffers. The three functions have no frame of their own: they call JNI
// functions through the env's own table, so those functions' frames, checks and exceptions apply.
// A buffer's address field holds the full 64-bit native address.
#include <stdint.h>

#include "tarvosa/jni_internal.h"

#include "jni_class_group.h"

// The largest capacity a buffer can have: Integer.MAX_VALUE.
constexpr jlong MAX_CAPACITY = INT32_MAX;

static jobject JNICALL NewDirectByteBuffer(JNIEnv* env, void* address, jlong capacity) {
  // A capacity the int field cannot hold is refused, never cut.
  if (capacity < 0 || capacity > MAX_CAPACITY) {
    jclass refused = env->FindClass("java/lang/IllegalArgumentException");
    if (refused != NULL) env->ThrowNew(refused, NULL);
    env->DeleteLocalRef(refused);
    return NULL;
  }
  jclass cls = env->FindClass("java/nio/DirectByteBuffer");
  if (cls == NULL) return NULL;
  jobject buffer = NULL;
  jmethodID constructor = env->GetMethodID(cls, "<init>", "(JI)V");
  if (constructor != NULL) {
    jlong wide = static_cast<jlong>(reinterpret_cast<uintptr_t>(address));
    buffer = env->NewObject(cls, constructor, wide, static_cast<jint>(capacity));
  }
  env->DeleteLocalRef(cls);
  return buffer;
}

// 1 when object is a java/nio/Buffer implementing sun/nio/ch/DirectBuffer.
static int32_t isDirectBuffer(JNIEnv* env, jobject object) {
  if (object == NULL) return 0;
  int32_t direct = 0;
  jclass buffer = env->FindClass("java/nio/Buffer");
  jclass marker = buffer == NULL ? NULL : env->FindClass("sun/nio/ch/DirectBuffer");
  if (marker != NULL)
    direct = env->IsInstanceOf(object, buffer) && env->IsInstanceOf(object, marker);
  env->DeleteLocalRef(marker);
  env->DeleteLocalRef(buffer);
  return direct;
}

// The field of java/nio/Buffer; NULL with the lookup's exception pending.
static jfieldID bufferField(JNIEnv* env, const char* name, const char* signature) {
  jclass buffer = env->FindClass("java/nio/Buffer");
  if (buffer == NULL) return NULL;
  jfieldID field = env->GetFieldID(buffer, name, signature);
  env->DeleteLocalRef(buffer);
  return field;
}

static void* JNICALL GetDirectBufferAddress(JNIEnv* env, jobject buffer) {
  if (!isDirectBuffer(env, buffer)) return NULL;
  jfieldID address = bufferField(env, "address", "J");
  if (address == NULL) return NULL;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(env->GetLongField(buffer, address)));
}

static jlong JNICALL GetDirectBufferCapacity(JNIEnv* env, jobject buffer) {
  if (!isDirectBuffer(env, buffer)) return -1;
  jfieldID capacity = bufferField(env, "capacity", "I");
  if (capacity == NULL) return -1;
  return env->GetIntField(buffer, capacity);
}

void tarvosaJNI_fillBufferFunctions(JNINativeInterface_* table) {
  table->NewDirectByteBuffer = NewDirectByteBuffer;
  table->GetDirectBufferAddress = GetDirectBufferAddress;
  table->GetDirectBufferCapacity = GetDirectBufferCapacity;
}
