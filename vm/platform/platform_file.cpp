// Files over descriptors: the descriptor limit, open with the class library's flags, read,
// write, length, bytes available, existence, disk space and mapping.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tarvosa/platform.h"

// Permissions of created files before the process's umask.
constexpr mode_t CREATED_FILE_MODE = 0666;

// Call it before anything else that may change errno, such as close(). The 0 it returns is the
// failure result of its callers.
static int32_t fail() {
  tarvosaOS_setNativeLastError(errno, NULL);
  return 0;
}

// The "file" layer: descriptors up to the hard limit, as the java launcher allows on Linux (the
// soft limit is often 1,024). A limit that cannot be raised is kept: it is no reason to stop.
int32_t tarvosaOS_initFileSupport() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return 1;
}

// Fills closed standard descriptors with /dev/null, so that a later open cannot receive number 0,
// 1 or 2 and have standard output land in an unrelated file. The loop must count upwards because
// open() returns the lowest free number: with 0 and 1 both closed, 0 is filled first and the next
// open then yields 1.
void tarvosaOS_reserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // A descriptor with another number does not fill this slot, so it is closed rather than
    // leaked.
    if (opened != fd && opened != -1) close(opened);
  }
}

// Access and disposition as the flag table gives them; later dispositions override earlier.
static int openFlagsFor(int32_t flags) {
  int access = (flags & TARVOSA_OPEN_WRITE_ONLY) != 0 ? O_WRONLY : O_RDONLY;
  if ((flags & TARVOSA_OPEN_READ_WRITE) != 0) access = O_RDWR;
  bool addsWrite =
      (flags & (TARVOSA_OPEN_APPEND | TARVOSA_OPEN_CREATE | TARVOSA_OPEN_TRUNCATE)) != 0;
  // These dispositions need write access, so a read-only request is widened: the create flag alone
  // gives O_RDWR | O_CREAT.
  if (addsWrite && access == O_RDONLY) access = O_RDWR;
  int disposition = 0;
  if ((flags & TARVOSA_OPEN_CREATE) != 0)
    disposition = (flags & TARVOSA_OPEN_EXCLUSIVE) != 0 ? O_CREAT | O_EXCL : O_CREAT;
  if ((flags & TARVOSA_OPEN_TRUNCATE) != 0) disposition = O_CREAT | O_TRUNC;
  // Append replaces what was chosen above, dropping O_TRUNC and O_EXCL so that existing content is
  // kept. The position at the end comes from the lseek in tarvosaOS_fileOpen, as O_APPEND is not
  // set.
  if ((flags & TARVOSA_OPEN_APPEND) != 0) disposition = O_CREAT;
  return access | disposition | O_CLOEXEC;
}

int32_t tarvosaOS_fileOpen(const char* path, int32_t flags, int32_t mode, int32_t* handle) {
  TARVOSA_UNUSED(mode);
  int fd;
  do fd = open(path, openFlagsFor(flags), CREATED_FILE_MODE);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail();
  struct stat info;
  // Linux lets a directory be opened read-only, so the type is checked on the open descriptor.
  // errno is set after close(), which could overwrite it.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return fail();
  }
  // Removes the name at once; the data lives on until the last descriptor or mapping of the file
  // is gone.
  if ((flags & TARVOSA_OPEN_DELETE_ON_CLOSE) != 0) unlink(path);
  if ((flags & TARVOSA_OPEN_APPEND) != 0) lseek(fd, 0, SEEK_END);
  *handle = fd;
  return 1;
}

// End of file is a success with 0 bytes, and a broken pipe is reported the same way. Other errors
// give -1 bytes and the result 0.
int32_t tarvosaOS_fileRead(int32_t handle, void* buffer, int32_t count, int32_t* read) {
  ssize_t got;
  do got = ::read(handle, buffer, (size_t)count);
  while (got < 0 && errno == EINTR);
  if (got >= 0 || errno == EPIPE) {
    *read = got >= 0 ? (int32_t)got : 0;
    return 1;
  }
  *read = -1;
  return fail();
}

// write() may accept just part of the data, so the loop continues from where it stopped. On an
// error written still tells how much went out: if 4 of 10 bytes were taken before the failure, it
// holds 4.
int32_t tarvosaOS_fileWrite(int32_t handle, const void* buffer, int32_t count, int32_t* written) {
  const char* next = (const char*)buffer;
  int32_t done = 0;
  while (done < count) {
    ssize_t put = write(handle, next + done, (size_t)(count - done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      *written = done;
      return fail();
    }
    done += (int32_t)put;
  }
  *written = done;
  return 1;
}

// Also moves the file position, which is left at the new end.
int32_t tarvosaOS_fileSetLength(int32_t handle, int64_t length) {
  if (lseek64(handle, length, SEEK_SET) < 0 || ftruncate64(handle, length) != 0) return fail();
  return 1;
}

int32_t tarvosaOS_fileAvailable(int32_t handle, int32_t* count) {
  *count = 0;
  if (handle == 0) return 1;
  struct stat64 info;
  if (fstat64(handle, &info) != 0) return fail();
  if (!S_ISREG(info.st_mode)) {
    int pending = 0;
    if (ioctl(handle, FIONREAD, &pending) != 0) return fail();
    *count = pending;
    return 1;
  }
  int64_t position = lseek64(handle, 0, SEEK_CUR);
  if (position < 0) return fail();
  // The position may lie beyond the end, which counts as 0 bytes left; more than INT32_MAX, such
  // as 3 GiB, is reported as INT32_MAX.
  int64_t left = info.st_size - position;
  *count = left < 0 ? 0 : left > INT32_MAX ? INT32_MAX : (int32_t)left;
  return 1;
}

// O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. Handle and size are set
// just on success; on the other paths the descriptor is already closed here.
int32_t tarvosaOS_openRegularFile(const char* path, int32_t* handle, int64_t* size) {
  int fd;
  do fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail();
  struct stat64 info;
  if (fstat64(fd, &info) != 0) {
    // Records errno before close() can change it.
    fail();
    close(fd);
    return 0;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return TARVOSA_OS_NOT_REGULAR;
  }
  *handle = fd;
  *size = info.st_size;
  return 1;
}

int32_t tarvosaOS_fileReadFully(int32_t handle, void* buffer, int32_t count) {
  for (int32_t done = 0, got = 0; done < count; done += got) {
    if (!tarvosaOS_fileRead(handle, static_cast<char*>(buffer) + done, count - done, &got))
      return 0;
    if (got == 0) {
      // The data ended before count bytes. A last error of 0 lets the caller tell this from a
      // failed read, which leaves its own code.
      tarvosaOS_setNativeLastError(0, NULL);
      return 0;
    }
  }
  return 1;
}

// Follows symbolic links, so a dangling link counts as missing, as does a path that stat cannot
// reach for lack of permission.
int32_t tarvosaOS_fileExists(const char* path) {
  struct stat64 info;
  return stat64(path, &info) == 0 ? 1 : 0;
}

// Block counts are in units of f_frsize. The caller's share uses f_bavail, which leaves out blocks
// reserved for privileged users and so can be below totalFree.
int32_t tarvosaOS_getDiskSpace(const char* directory, int64_t* freeForCaller, int64_t* total,
                               int64_t* totalFree) {
  struct statvfs64 info;
  if (statvfs64(directory, &info) != 0) return fail();
  *freeForCaller = (int64_t)info.f_bavail * (int64_t)info.f_frsize;
  *total = (int64_t)info.f_blocks * (int64_t)info.f_frsize;
  *totalFree = (int64_t)info.f_bfree * (int64_t)info.f_frsize;
  return 1;
}

// MAP_SHARED carries writes through to the file. The offset must be a multiple of the page size
// and the length above 0, or mmap fails and NULL is returned.
void* tarvosaOS_mapFile(int32_t handle, int32_t writable, int64_t offset, size_t length) {
  int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap64(NULL, length, protection, MAP_SHARED, handle, offset);
  if (view == MAP_FAILED) {
    fail();
    return NULL;
  }
  return view;
}
