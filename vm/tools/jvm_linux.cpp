// The VM entries that only the Linux natives of the class library call: sockets, the host name,
// byte-swapping copies, the interface version and the agent's properties. Sockets are native
// descriptors and failures leave errno for the caller, as the natives expect.
//
// The natives call these entries in native state, so a blocking socket call holds up no other
// thread; none of them touches the heap but JVM_CopySwapMemory, which leaves native state for it.
#include <errno.h>
#include <jvm.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tarvosa/array.h"
#include "tarvosa/guarded_memory.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/resources.h"
#include "tarvosa/types.h"
#include "tarvosa/vm.h"

// ---- Sockets --------------------------------------------------------------------------------

JNIEXPORT jint JNICALL JVM_Socket(jint domain, jint type, jint protocol) {
  return socket(domain, type, protocol);
}

JNIEXPORT jint JNICALL JVM_SocketClose(jint fd) { return close(fd); }

JNIEXPORT jint JNICALL JVM_SocketShutdown(jint fd, jint howto) { return shutdown(fd, howto); }

// A send cut short by a signal before it moved any data is started again.
JNIEXPORT jint JNICALL JVM_Send(jint fd, char* buf, jint nBytes, jint flags) {
  ssize_t sent;
  do sent = send(fd, buf, static_cast<size_t>(nBytes), flags);
  while (sent < 0 && errno == EINTR);
  return static_cast<jint>(sent);
}

JNIEXPORT jint JNICALL JVM_Listen(jint fd, jint count) { return listen(fd, count); }

// Not repeated after EINTR: the connection goes on being made, and the caller sees EINTR.
JNIEXPORT jint JNICALL JVM_Connect(jint fd, struct sockaddr* him, jint len) {
  return connect(fd, him, static_cast<socklen_t>(len));
}

// 1 with the bytes ready to read in *result, 0 on failure.
JNIEXPORT jint JNICALL JVM_SocketAvailable(jint fd, jint* result) {
  int ready = 0;
  if (ioctl(fd, FIONREAD, &ready) < 0) return 0;
  *result = ready;
  return 1;
}

JNIEXPORT jint JNICALL JVM_GetSockName(jint fd, struct sockaddr* him, int* len) {
  socklen_t size = static_cast<socklen_t>(*len);
  int rc = getsockname(fd, him, &size);
  *len = static_cast<int>(size);
  return rc;
}

JNIEXPORT jint JNICALL JVM_GetSockOpt(jint fd, int level, int optname, char* optval, int* optlen) {
  socklen_t size = static_cast<socklen_t>(*optlen);
  int rc = getsockopt(fd, level, optname, optval, &size);
  *optlen = static_cast<int>(size);
  return rc;
}

JNIEXPORT jint JNICALL JVM_SetSockOpt(jint fd, int level, int optname, const char* optval,
                                      int optlen) {
  return setsockopt(fd, level, optname, optval, static_cast<socklen_t>(optlen));
}

// 0 with the terminated name, -1 when it does not fit the buffer (errno ENAMETOOLONG).
JNIEXPORT int JNICALL JVM_GetHostName(char* name, int namelen) {
  if (namelen < 1) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (gethostname(name, static_cast<size_t>(namelen)) != 0) return -1;
  if (memchr(name, '\0', static_cast<size_t>(namelen)) == NULL) {
    name[namelen - 1] = '\0';
    errno = ENAMETOOLONG;
    return -1;
  }
  return 0;
}

// ---- Memory ---------------------------------------------------------------------------------

// Bytes swapped per step of JVM_CopySwapMemory: a multiple of every element size.
constexpr int32_t SWAP_CHUNK_BYTES = 512;

static void swapElements(uint8_t* bytes, int32_t count, int32_t elemSize) {
  for (int32_t i = 0; i < count; i++, bytes += elemSize) {
    for (int32_t lo = 0, hi = elemSize - 1; lo < hi; lo++, hi--) {
      uint8_t b = bytes[lo];
      bytes[lo] = bytes[hi];
      bytes[hi] = b;
    }
  }
}

// Raw memory may fault (a mapped file cut short): such a copy answers false, and the caller
// throws InternalError.
static void throwAccessFault(JNIEnv* env) {
  jclass cls = env->FindClass("java/lang/InternalError");
  if (cls != NULL) env->ThrowNew(cls, TARVOSA_GUARDED_FAULT_MESSAGE);
}

// One chunk of elements of elemSize bytes (2, 4 or 8) from an array, or from memory when the
// array is NULL, into buffer; in VM state.
static bool readChunk(TarvosaThreadContext* ct, TarvosaObject array, jlong offset, uint8_t* buffer,
                      int32_t count, jlong elemSize) {
  int32_t index = static_cast<int32_t>(offset / elemSize);
  if (array == NULL)
    return tarvosaGuarded_copy(buffer, reinterpret_cast<uint8_t*>(offset),
                               static_cast<size_t>(count * elemSize)) != 0;
  if (elemSize == 2) tarvosaGC_copyToCArrayShorts(ct, array, index, buffer, 0, count);
  else if (elemSize == 4) tarvosaGC_copyToCArrayInts(ct, array, index, buffer, 0, count);
  else tarvosaGC_copyToCArrayLongs(ct, array, index, buffer, 0, count);
  return true;
}

static bool writeChunk(TarvosaThreadContext* ct, const uint8_t* buffer, TarvosaObject array,
                       jlong offset, int32_t count, jlong elemSize) {
  int32_t index = static_cast<int32_t>(offset / elemSize);
  if (array == NULL)
    return tarvosaGuarded_copy(reinterpret_cast<uint8_t*>(offset), buffer,
                               static_cast<size_t>(count * elemSize)) != 0;
  if (elemSize == 2) tarvosaGC_copyToJavaArrayShorts(ct, buffer, 0, array, index, count);
  else if (elemSize == 4) tarvosaGC_copyToJavaArrayInts(ct, buffer, 0, array, index, count);
  else tarvosaGC_copyToJavaArrayLongs(ct, buffer, 0, array, index, count);
  return true;
}

// Copies size bytes of elements of elemSize bytes, swapping each one's byte order. A NULL
// object makes its offset a native address; otherwise the object is a primitive array whose
// elements start at offset 0 and the offset counts bytes. The caller checked the bounds.
JNIEXPORT void JNICALL JVM_CopySwapMemory(JNIEnv* env, jobject srcObj, jlong srcOffset,
                                          jobject dstObj, jlong dstOffset, jlong size,
                                          jlong elemSize) {
  if (srcObj == NULL && dstObj == NULL) {
    uint8_t* src = reinterpret_cast<uint8_t*>(srcOffset);
    uint8_t* dst = reinterpret_cast<uint8_t*>(dstOffset);
    if (tarvosaGuarded_copy(dst, src, static_cast<size_t>(size)) == 0) return throwAccessFault(env);
    swapElements(dst, static_cast<int32_t>(size / elemSize), static_cast<int32_t>(elemSize));
    return;
  }
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject src = tarvosaJNI_resolveIfWeak(ct, srcObj);
  TarvosaObject dst = tarvosaJNI_resolveIfWeak(ct, dstObj);
  uint8_t chunk[SWAP_CHUNK_BYTES];
  bool moved = true;
  for (jlong done = 0; done < size && moved; done += SWAP_CHUNK_BYTES) {
    jlong bytes = size - done < SWAP_CHUNK_BYTES ? size - done : SWAP_CHUNK_BYTES;
    int32_t count = static_cast<int32_t>(bytes / elemSize);
    moved = readChunk(ct, src, srcOffset + done, chunk, count, elemSize);
    swapElements(chunk, count, static_cast<int32_t>(elemSize));
    moved = moved && writeChunk(ct, chunk, dst, dstOffset + done, count, elemSize);
  }
  tarvosaJNI_leave(ct);
  if (!moved) throwAccessFault(env);
}

// ---- The interface and the agent ------------------------------------------------------------

JNIEXPORT jint JNICALL JVM_GetInterfaceVersion(void) { return JVM_INTERFACE_VERSION; }

// The VM reads no container limits: the class library's container metrics stay off.
JNIEXPORT jboolean JNICALL JVM_IsUseContainerSupport(void) { return JNI_FALSE; }

// The directory where tools find the VM's performance and attach files.
JNIEXPORT jstring JNICALL JVM_GetTemporaryDirectory(JNIEnv* env) {
  return env->NewStringUTF("/tmp");
}

// Joins the texts, each behind prefix, behind lead with single spaces, '/' of lead as '.' when
// dots is set; a tracked block, NULL when it cannot be had.
static char* joinTexts(const char* lead, const char* prefix, const char* const* texts,
                       int32_t count, bool dots) {
  size_t bytes = (lead != NULL ? strlen(lead) : 0) + 1;
  for (int32_t i = 0; i < count; i++) bytes += strlen(prefix) + strlen(texts[i]) + 1;
  char* out = static_cast<char*>(tarvosaResources_malloc(bytes, "agentProperties", __LINE__));
  if (out == NULL) return NULL;
  char* end = out;
  *end = '\0';
  if (lead != NULL) {
    end = stpcpy(end, lead);
    for (char* c = out; dots && c < end; c++) {
      if (*c == '/') *c = '.';
    }
  }
  for (int32_t i = 0; i < count; i++) {
    if (end != out) *end++ = ' ';
    end = stpcpy(stpcpy(end, prefix), texts[i]);
  }
  return out;
}

static void setAgentProperty(JNIEnv* env, jobject props, jmethodID set, const char* name,
                             char* value) {
  if (value == NULL || env->ExceptionCheck()) {
    tarvosaResources_free(value);
    return;
  }
  jstring key = env->NewStringUTF(name);
  jstring text = key != NULL ? env->NewStringUTF(value) : NULL;
  if (text != NULL) env->CallObjectMethod(props, set, key, text);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(text);
  tarvosaResources_free(value);
}

// The properties tools read of a running VM: the command (main class or jar and main's
// arguments), the VM's -D arguments, and no flags file.
JNIEXPORT jobject JNICALL JVM_InitAgentProperties(JNIEnv* env, jobject agent_props) {
  TarvosaVMData* vm = reinterpret_cast<TarvosaThreadContext*>(env)->vm;
  jclass type = env->GetObjectClass(agent_props);
  jmethodID set = env->GetMethodID(type, "setProperty",
                                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Object;");
  if (set == NULL) return NULL;
  const char* command = vm->mainJar != NULL ? vm->mainJar : vm->mainClass;
  setAgentProperty(env, agent_props, set, "sun.java.command",
                   joinTexts(command, "", vm->javaArgs, vm->javaArgCount, vm->mainJar == NULL));
  setAgentProperty(env, agent_props, set, "sun.jvm.args",
                   joinTexts(NULL, "-D", vm->propertyDefines, vm->propertyDefineCount, false));
  setAgentProperty(env, agent_props, set, "sun.jvm.flags", joinTexts("", "", NULL, 0, false));
  return env->ExceptionCheck() ? NULL : agent_props;
}
