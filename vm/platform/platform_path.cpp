// Paths and system information: the VM home, the default library path, the OS version text,
// symbol lookup in loaded libraries, absolute paths and the current directory.
#define _GNU_SOURCE 1
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "tarvosa/platform.h"

// Longest executable path read from the system.
constexpr size_t EXECUTABLE_PATH_BYTES = 4096;
// Room of the decorated name beyond the plain one: "_", "@" and up to four digits.
constexpr size_t DECORATION_BYTES = 6;
// The system's library directories, searched after the VM's own.
static const char SYSTEM_LIBRARY_DIRS[] = "/lib:/usr/lib";

// Text that does not fit with its terminator yields an empty string, not a cut path that could
// name something else. With size 0 the buffer is not touched.
static void copyOrEmpty(char* buffer, size_t size, const char* text, size_t length) {
  if (length + 1 > size) {
    if (size > 0) buffer[0] = 0;
    return;
  }
  memcpy(buffer, text, length);
  buffer[length] = 0;
}

// Drops the file name, and also the directory when it is called "bin": "/opt/vm/bin/java" gives
// "/opt/vm". Without "bin" the trailing slash stays: "/opt/vm/java" gives "/opt/vm/". Both "java"
// and "bin/java" give ".".
void tarvosaOS_homeOfExecutable(const char* path, char* buffer, size_t size) {
  const char* slash = strrchr(path, '/');
  if (slash == NULL) {
    copyOrEmpty(buffer, size, ".", 1);
    return;
  }
  size_t dirLength = (size_t)(slash - path) + 1;
  const char* previous = slash;
  while (previous > path && previous[-1] != '/') previous--;
  if (slash - previous == 3 && strncmp(previous, "bin", 3) == 0) {
    if (previous == path) {
      copyOrEmpty(buffer, size, ".", 1);
      return;
    }
    // Leaves out the slash before "bin". For "/bin/java" that makes the length 0, which the next
    // step turns into "/".
    dirLength = (size_t)(previous - path) - 1;
    if (dirLength == 0) dirLength = 1;  // the parent is the root
  }
  copyOrEmpty(buffer, size, path, dirLength);
}

void tarvosaOS_executablePath(const char* fallback, char* buffer, size_t size) {
  if (size == 0) return;
  ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
  // readlink neither terminates its result nor reports truncation, so a result that fills all size
  // - 1 bytes may be cut and the fallback is used instead.
  if (length > 0 && static_cast<size_t>(length) < size - 1) {
    buffer[length] = 0;
    return;
  }
  if (fallback == NULL) fallback = "";
  copyOrEmpty(buffer, size, fallback, strlen(fallback));
}

void tarvosaOS_getVMHome(const char* fallback, char* buffer, size_t size) {
  char path[EXECUTABLE_PATH_BYTES];
  tarvosaOS_executablePath(fallback, path, sizeof path);
  tarvosaOS_homeOfExecutable(path, buffer, size);
}

int32_t tarvosaOS_getLibrarySubdir(char* buffer, size_t size) {
  if (size < 4) return 0;
  memcpy(buffer, "bin", 4);
  return 1;
}

// Joins the executable's directory, LD_LIBRARY_PATH, the system directories and "." in search
// order. For /opt/vm/bin/java with the variable set to /x the result is
// "/opt/vm/bin:/x:/lib:/usr/lib:.". If the buffer is too small the result is 0, and required holds
// the size to retry with, terminator included.
int32_t tarvosaOS_getDefaultLibraryPath(char* buffer, size_t size, size_t* required) {
  char exe[EXECUTABLE_PATH_BYTES];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length < 0) length = 0;
  exe[length] = 0;
  char* slash = strrchr(exe, '/');
  if (slash != NULL) *slash = 0;
  const char* extra = getenv("LD_LIBRARY_PATH");
  // An empty variable is treated as unset, so that no empty entry appears between two colons.
  bool withExtra = extra != NULL && extra[0] != 0;
  int needed = snprintf(NULL, 0, "%s:%s%s%s:.", exe, withExtra ? extra : "", withExtra ? ":" : "",
                        SYSTEM_LIBRARY_DIRS);
  *required = (size_t)needed + 1;
  if (*required > size) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  snprintf(buffer, size, "%s:%s%s%s:.", exe, withExtra ? extra : "", withExtra ? ":" : "",
           SYSTEM_LIBRARY_DIRS);
  return 1;
}

void tarvosaOS_getOSVersionString(char* buffer, size_t size) {
  struct utsname name;
  if (uname(&name) != 0) snprintf(buffer, size, "Linux");
  else snprintf(buffer, size, "%s %s", name.sysname, name.release);
}

// The plain name wins; the decorated form is tried after it fails, so "Add" with 8 argument bytes
// is looked up as "_Add@8". NULL means neither was found or the temporary name could not be
// allocated.
void* tarvosaOS_findLibrarySymbol(void* library, const char* name, int32_t argumentBytes) {
  void* address = dlsym(library, name);
  if (address != NULL) return address;
  size_t size = strlen(name) + DECORATION_BYTES;
  char* decorated = (char*)tarvosaOS_stringHeapAlloc(size);
  if (decorated == NULL) return NULL;
  snprintf(decorated, size, "_%s@%d", name, (int)argumentBytes);
  address = dlsym(library, decorated);
  tarvosaOS_stringHeapFree(decorated);
  return address;
}

// Appends one path component to out (length *used), resolving "." and "..".
static bool appendComponent(char* out, size_t* used, size_t size, const char* part, size_t length) {
  if (length == 0 || (length == 1 && part[0] == '.')) return true;
  if (length == 2 && part[0] == '.' && part[1] == '.') {
    while (*used > 1 && out[*used - 1] != '/') (*used)--;
    // Drops the slash before the removed component: "/a/b" becomes "/a/" and then "/a". The root's
    // own slash is kept, so ".." at "/" stays at "/".
    if (*used > 1) (*used)--;
    return true;
  }
  // Counts a separator, which the root does not need because it already ends in a slash, and one
  // byte for the terminator that tarvosaOS_getFullPath adds last.
  if (*used + (*used > 1 ? 1 : 0) + length + 1 > size) return false;
  if (*used > 1) out[(*used)++] = '/';
  memcpy(out + *used, part, length);
  *used += length;
  return true;
}

// Repeated or trailing slashes produce components of length 0, which appendComponent ignores.
static bool appendPath(char* out, size_t* used, size_t size, const char* path) {
  while (*path != 0) {
    const char* end = strchr(path, '/');
    size_t length = end != NULL ? (size_t)(end - path) : strlen(path);
    if (!appendComponent(out, used, size, path, length)) return false;
    path += length;
    if (*path == '/') path++;
  }
  return true;
}

// Works on the text alone: the path need not exist and symbolic links are not resolved. A relative
// path is appended to the current directory, so "../x" in /home/u gives "/home/x". On failure the
// result is NULL and the buffer is empty, or untouched when size is below 2.
char* tarvosaOS_getFullPath(const char* path, char* buffer, size_t size) {
  if (size < 2) return NULL;
  buffer[0] = '/';
  size_t used = 1;
  bool fits = true;
  if (path[0] != '/') {
    char cwd[EXECUTABLE_PATH_BYTES];
    fits = getcwd(cwd, sizeof cwd) != NULL && appendPath(buffer, &used, size, cwd);
  }
  if (fits) fits = appendPath(buffer, &used, size, path);
  if (!fits) {
    buffer[0] = 0;
    return NULL;
  }
  buffer[used] = 0;
  return buffer;
}

int32_t tarvosaOS_getCurrentDirectory(char* buffer, size_t size) {
  if (getcwd(buffer, size) != NULL) return 1;
  // A buffer that is too small gives 0 and an empty string without setting the last error; other
  // failures record theirs.
  if (errno == ERANGE) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  tarvosaOS_setNativeLastError(errno, NULL);
  return 0;
}

int32_t tarvosaOS_getModulePath(const void* address, char* buffer, size_t size) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == NULL) return 0;
  copyOrEmpty(buffer, size, info.dli_fname, strlen(info.dli_fname));
  // copyOrEmpty leaves an empty string when the path does not fit, which becomes 0 here. Size is
  // tested first because with size 0 the buffer was never written.
  return size > 0 && buffer[0] != 0 ? 1 : 0;
}
