// FileInputStream's bulk read: OpenJDK's, after a check that its 8 KB stack buffer fits the
// native stack. The other FileInputStream natives are OpenJDK's as they are.
#include "tarvosa/jni_internal.h"

// Room the class library's transfer needs: its 8,192-byte buffer on the native stack.
constexpr int32_t TRANSFER_STACK_BYTES = 8192;

// libjava's function, renamed by a compile definition (thirdparty/CMakeLists.txt).
extern "C" jint JNICALL tarvosaLibjava_fileInputStreamReadBytes(JNIEnv* env, jobject self,
                                                                jbyteArray bytes, jint off,
                                                                jint len);

extern "C" JNIEXPORT jint JNICALL Java_java_io_FileInputStream_readBytes(JNIEnv* env, jobject self,
                                                                         jbyteArray bytes, jint off,
                                                                         jint len) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  if (tarvosaJNI_ensureCStack(ct, TRANSFER_STACK_BYTES) != 0) return 0;
  return tarvosaLibjava_fileInputStreamReadBytes(env, self, bytes, off, len);
}
