// RandomAccessFile's bulk read and write: OpenJDK's, after a check that their 8 KB stack buffer
// fits the native stack. The other RandomAccessFile natives are OpenJDK's as they are.
#include "tarvosa/jni_internal.h"

// Room the class library's transfers need: their 8,192-byte buffer on the native stack.
constexpr int32_t TRANSFER_STACK_BYTES = 8192;

// libjava's functions, renamed by compile definitions (thirdparty/CMakeLists.txt).
extern "C" {
jint JNICALL tarvosaLibjava_randomAccessFileReadBytes(JNIEnv* env, jobject self, jbyteArray bytes,
                                                      jint off, jint len);
void JNICALL tarvosaLibjava_randomAccessFileWriteBytes(JNIEnv* env, jobject self, jbyteArray bytes,
                                                       jint off, jint len);
}

extern "C" JNIEXPORT jint JNICALL Java_java_io_RandomAccessFile_readBytes(JNIEnv* env, jobject self,
                                                                          jbyteArray bytes,
                                                                          jint off, jint len) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  if (tarvosaJNI_ensureCStack(ct, TRANSFER_STACK_BYTES) != 0) return 0;
  return tarvosaLibjava_randomAccessFileReadBytes(env, self, bytes, off, len);
}

extern "C" JNIEXPORT void JNICALL Java_java_io_RandomAccessFile_writeBytes(JNIEnv* env,
                                                                           jobject self,
                                                                           jbyteArray bytes,
                                                                           jint off, jint len) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  if (tarvosaJNI_ensureCStack(ct, TRANSFER_STACK_BYTES) != 0) return;
  tarvosaLibjava_randomAccessFileWriteBytes(env, self, bytes, off, len);
}
