// The class library's file-descriptor entries and raw monitors: descriptors are the process's own
// file descriptors, registered as file resources while open; errors are errno and its text.
#include <errno.h>
#include <fcntl.h>
#include <jvm.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// Allocation site of descriptors and raw monitors in the resource registry.
static constexpr char COMPAT_SITE[] = "OPENJDK_COMPAT";
constexpr int32_t DESCRIPTOR_LINE = 153;
constexpr int32_t RAW_MONITOR_LINE = 228;

// The class library's own open flag (beside the O_* flags): unlink once opened.
constexpr jint OPEN_DELETE = JVM_O_DELETE;
// Room for an errno text; the C library's longest is well below it.
constexpr size_t ERROR_TEXT_BYTES = 256;

// The failing call's errno becomes the native last error too; both stay for the caller.
static jint failWithErrno() {
  int code = errno;
  tarvosaOS_setNativeLastError(code, NULL);
  errno = code;
  return JVM_IO_ERR;
}

static int openDescriptor(const char* path, jint flags, jint mode) {
  int fd;
  do fd = open(path, (flags & ~OPEN_DELETE) | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  if ((flags & OPEN_DELETE) != 0) unlink(path);
  return fd;
}

JNIEXPORT jint JNICALL JVM_Open(const char* fname, jint flags, jint mode) {
  int fd = openDescriptor(fname, flags, mode);
  if (fd < 0) {
    int code = errno;
    failWithErrno();
    return code == EEXIST && (flags & O_EXCL) != 0 ? JVM_EEXIST : JVM_IO_ERR;
  }
  // A refused registration has closed the descriptor already.
  if (!tarvosaResources_addNoCt(fd, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0,
                                COMPAT_SITE, DESCRIPTOR_LINE))
    return JVM_IO_ERR;
  return fd;
}

JNIEXPORT jint JNICALL JVM_Close(jint fd) {
  if (tarvosaResources_removeNoCt(fd, TARVOSA_RESOURCE_FILE) == 1) return 0;
  // Not one of ours, or the close failed: either way the descriptor is not open for the caller.
  if (tarvosaOS_getNativeLastError() == TARVOSA_RESOURCE_ERROR_NOT_REGISTERED) errno = EBADF;
  return JVM_IO_ERR;
}

JNIEXPORT jint JNICALL JVM_Read(jint fd, char* buf, jint nbytes) {
  int32_t got = 0;
  return tarvosaOS_fileRead(fd, buf, nbytes, &got) ? got : JVM_IO_ERR;
}

JNIEXPORT jint JNICALL JVM_Write(jint fd, char* buf, jint nbytes) {
  int32_t written = 0;
  return tarvosaOS_fileWrite(fd, buf, nbytes, &written) ? written : JVM_IO_ERR;
}

JNIEXPORT jint JNICALL JVM_Available(jint fd, jlong* pbytes) {
  int32_t count = 0;
  if (!tarvosaOS_fileAvailable(fd, &count)) return 0;
  *pbytes = static_cast<jlong>(static_cast<uint32_t>(count));
  return 1;
}

JNIEXPORT jlong JNICALL JVM_Lseek(jint fd, jlong offset, jint whence) {
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return JVM_IO_ERR;
  off64_t position = lseek64(fd, offset, whence);
  if (position < 0) return failWithErrno();
  return position;
}

JNIEXPORT jint JNICALL JVM_Sync(jint fd) { return fsync(fd) == 0 ? 0 : failWithErrno(); }

// Truncation cannot be interrupted; a signal only makes it start again.
JNIEXPORT jint JNICALL JVM_SetLength(jint fd, jlong length) {
  int32_t done;
  do done = tarvosaOS_fileSetLength(fd, length);
  while (!done && tarvosaOS_getNativeLastError() == EINTR);
  return done ? 0 : JVM_IO_ERR;
}

JNIEXPORT char* JNICALL JVM_NativePath(char* path) { return path; }

// The natives report failures of their own system calls through errno, so its text is the one.
JNIEXPORT jint JNICALL JVM_GetLastErrorString(char* buf, int len) {
  int code = errno;
  if (len < 1) return 0;
  buf[0] = 0;
  if (code == 0) return 0;
  char scratch[ERROR_TEXT_BYTES];
  const char* text = strerror_r(code, scratch, sizeof scratch);
  size_t length = strnlen(text, static_cast<size_t>(len) - 1);
  memcpy(buf, text, length);
  buf[length] = 0;
  errno = code;
  return static_cast<jint>(length);
}

// ---- Raw monitors: re-entrant platform locks, never scheduler monitors ----------------------

JNIEXPORT void* JNICALL JVM_RawMonitorCreate(void) {
  return tarvosaResources_semaphoreAlloc(COMPAT_SITE, RAW_MONITOR_LINE);
}

JNIEXPORT void JNICALL JVM_RawMonitorDestroy(void* mon) {
  tarvosaResources_removeNoCt(tarvosaResources_keyOf(mon), TARVOSA_RESOURCE_SEMAPHORE);
  tarvosaResources_free(mon);
}

JNIEXPORT jint JNICALL JVM_RawMonitorEnter(void* mon) {
  tarvosaOS_semaphoreEnter(static_cast<TarvosaCriticalSection*>(mon));
  return 0;
}

JNIEXPORT void JNICALL JVM_RawMonitorExit(void* mon) {
  tarvosaOS_semaphoreLeave(static_cast<TarvosaCriticalSection*>(mon));
}
