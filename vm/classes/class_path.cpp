// The boot class path: the directories and jar or zip files where the boot loader looks for the
// class files the image lacks, as a list built once at start-up, and the search along it with the
// reading of class files from directories. Jars are read by class_path_jar.cpp, which only
// executables that connect the boot class source link.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "class_path_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/error.h"
#include "tarvosa/heap.h"
#include "tarvosa/loader.h"
#include "tarvosa/os.h"
#include "tarvosa/platform.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"
#include "tarvosa/rider.h"
#include "tarvosa/setup.h"
#include "tarvosa/vm.h"

static const char CLASS_SUFFIX[] = ".class";
// A file name: the longest class name the boot loader hands over and ".class".
static constexpr int32_t FILE_NAME_BYTES = TARVOSA_MAX_CLASS_NAME_BYTES + sizeof CLASS_SUFFIX;
// A directory and a file name joined: what the platform takes as a path.
static constexpr int32_t JOINED_PATH_BYTES = 4096;
static constexpr int32_t EXTENSION_BYTES = 4;  // ".jar", ".zip"

static TarvosaJarCloser jarCloser;

void tarvosaLoader_setJarCloser(TarvosaJarCloser close) { jarCloser = close; }

// ---- The list -----------------------------------------------------------------------------------

// A path longer than three bytes whose last four are ".jar" or ".zip" in any case.
static int32_t isArchive(const char* path, size_t length) {
  if (length < EXTENSION_BYTES || path[length - EXTENSION_BYTES] != '.') return 0;
  const char* extension = path + length - EXTENSION_BYTES + 1;
  return strncasecmp(extension, "jar", 3) == 0 || strncasecmp(extension, "zip", 3) == 0;
}

// The native last error when the directory does not exist, else 0.
static int32_t missingDirectory(TarvosaThreadContext* ct, const char* path) {
  struct stat info;
  tarvosaThread_enterNative(ct);
  int32_t error = stat(path, &info) == 0 ? 0 : errno != 0 ? errno : ENOENT;
  tarvosaThread_leaveNative(ct);
  return error;
}

static int32_t appendEntry(TarvosaThreadContext* ct, TarvosaObject list, const char* path,
                           size_t length) {
  int32_t jar = isArchive(path, length);
  int32_t slash = !jar && path[length - 1] != '/';
  TarvosaObject entry = tarvosaAlloc_allocObject(
      ct, TARVOSA_CLASS_PATH_REF_MASK,
      jar ? TARVOSA_CLASS_PATH_JAR_WORDS : TARVOSA_CLASS_PATH_DIRECTORY_WORDS);
  if (entry == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating classpath entry");
  tarvosaGC_listInsertLast(ct, list, entry);
  tarvosaGC_setField(entry, TARVOSA_CLASS_PATH_IS_JAR, static_cast<TarvosaWord>(jar));
  int32_t bytes = static_cast<int32_t>(length) + slash;
  TarvosaObject text = tarvosaAlloc_allocByteArray(ct, bytes);
  if (text == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating classpath entry");
  tarvosaGC_copyToJavaArrayBytes(ct, path, 0, text, 0, static_cast<int32_t>(length));
  if (slash) tarvosaArray_setByte(text, bytes - 1, '/');
  tarvosaGC_setRefField(ct, entry, TARVOSA_CLASS_PATH_PATH, text);
  if (!jar)
    tarvosaGC_setField(entry, TARVOSA_CLASS_PATH_ERROR,
                       static_cast<TarvosaWord>(missingDirectory(ct, path)));
  return 0;
}

int32_t tarvosaLoader_parseClassPath(TarvosaThreadContext* ct, const char* path,
                                     TarvosaObject* list) {
  *list = tarvosaGC_listNewHead(ct);
  if (*list == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating classpath list");
  for (const char* p = path; p != NULL && *p != '\0';) {
    const char* end = strchr(p, TARVOSA_PATH_SEPARATOR);
    size_t length = end != NULL ? static_cast<size_t>(end - p) : strlen(p);
    // Empty segments name nothing (an empty directory would be the root).
    if (length > 0) {
      char* copy = static_cast<char*>(tarvosaResources_malloc(length + 1, "LOAD_CLASS", __LINE__));
      if (copy == NULL)
        return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating classpath copy");
      memcpy(copy, p, length);
      copy[length] = '\0';
      int32_t code = appendEntry(ct, *list, copy, length);
      tarvosaResources_free(copy);
      if (code != 0) return code;
    }
    p += length;
    if (*p == TARVOSA_PATH_SEPARATOR) p++;
  }
  return 0;
}

void tarvosaLoader_closeClassPathJars(TarvosaVMData* vm) {
  TarvosaObject list = vm->bootClassPathEntries;
  for (TarvosaObject e = list == NULL ? NULL : tarvosaGC_listFirst(list); e != NULL;
       e = tarvosaGC_listNext(list, e)) {
    void* handle =
        tarvosaGC_getField(e, TARVOSA_CLASS_PATH_IS_JAR) ? tarvosaLoader_jarHandle(e) : NULL;
    if (handle == NULL) continue;
    tarvosaLoader_setJarHandle(e, NULL);
    jarCloser(handle);
  }
}

// ---- Class files in directories -----------------------------------------------------------------

// A class name is a path below its directory: no empty, "." or ".." component and no '\'.
static int32_t isRelativeName(const char* name) {
  for (const char* part = name;;) {
    const char* end = strchr(part, '/');
    size_t length = end != NULL ? static_cast<size_t>(end - part) : strlen(part);
    if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.'))))
      return 0;
    if (memchr(part, '\\', length) != NULL) return 0;
    if (end == NULL) return 1;
    part = end + 1;
  }
}

static int32_t notFound(TarvosaThreadContext* ct, const char* message) {
  return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, message);
}

static int32_t readFailed(TarvosaThreadContext* ct, int32_t handle, const char* message) {
  if (handle >= 0) {
    tarvosaResources_removeNoCt(handle, TARVOSA_RESOURCE_FILE);
    tarvosaOS_fileClose(handle);
  }
  tarvosaThread_leaveNative(ct);
  return tarvosaError_set(ct, TARVOSA_ERROR_IO, message);
}

// Opens and reads the whole regular file in native state into a native block (*data, *size).
static int32_t readNative(TarvosaThreadContext* ct, const char* path, uint8_t** data,
                          int32_t* size) {
  int32_t handle = -1;
  int64_t length = 0;
  tarvosaThread_enterNative(ct);
  int32_t opened = tarvosaOS_openRegularFile(path, &handle, &length);
  if (opened != 1) {
    int32_t error = tarvosaOS_getNativeLastError();
    tarvosaThread_leaveNative(ct);
    // Something else of that name (a FIFO, a directory) holds no class file either.
    if (opened == TARVOSA_OS_NOT_REGULAR || error == ENOENT || error == ENOTDIR)
      return notFound(ct, "in loadFile()");
    return tarvosaError_set(ct, TARVOSA_ERROR_IO, tarvosaOS_getLastErrorString());
  }
  if (!tarvosaResources_addNoCt(handle, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0,
                                "LOAD_CLASS", __LINE__)) {
    tarvosaOS_fileClose(handle);
    return readFailed(ct, -1, "in loadFile()");
  }
  if (length > INT32_MAX) return readFailed(ct, handle, "class file larger than a byte[]");
  *size = static_cast<int32_t>(length);
  *data = static_cast<uint8_t*>(tarvosaResources_malloc(*size + 1u, "LOAD_CLASS", __LINE__));
  if (*data == NULL) return readFailed(ct, handle, "filedata");
  if (!tarvosaOS_fileReadFully(handle, *data, *size)) {
    tarvosaResources_free(*data);
    return readFailed(ct, handle, "FILE_READ() failed in loadFile()");
  }
  tarvosaResources_removeNoCt(handle, TARVOSA_RESOURCE_FILE);
  tarvosaOS_fileClose(handle);
  tarvosaThread_leaveNative(ct);
  return 0;
}

// The class file at path in a new byte[].
static int32_t loadClassFile(TarvosaThreadContext* ct, const char* path, TarvosaObject* bytes) {
  uint8_t* data = NULL;
  int32_t size = 0;
  int32_t code = readNative(ct, path, &data, &size);
  if (code != 0) return code;
  *bytes = tarvosaAlloc_allocByteArray(ct, size);
  if (*bytes != NULL) tarvosaGC_copyToJavaArrayBytes(ct, data, 0, *bytes, 0, size);
  tarvosaResources_free(data);
  return *bytes != NULL ? 0 : tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "filedata");
}

// The directory's path and the file name joined; a path that does not fit is not there.
static int32_t readFromDirectory(TarvosaThreadContext* ct, TarvosaObject entry,
                                 const char* fileName, TarvosaObject* bytes) {
  TarvosaObject directory = tarvosaClass_objectAt(entry, TARVOSA_CLASS_PATH_PATH);
  int32_t length = tarvosaArray_length(directory);
  int32_t nameLength = static_cast<int32_t>(strlen(fileName));
  if (length + nameLength >= JOINED_PATH_BYTES) return notFound(ct, "path too long");
  char path[JOINED_PATH_BYTES];
  tarvosaGC_copyToCArrayBytes(ct, directory, 0, path, 0, length);
  memcpy(path + length, fileName, static_cast<size_t>(nameLength) + 1);
  return loadClassFile(ct, path, bytes);
}

// ---- The search ---------------------------------------------------------------------------------

static void printLoaded(TarvosaThreadContext* ct, const char* name, TarvosaObject entry) {
  int32_t stream = ct->vm->verboseStream > 0 ? ct->vm->verboseStream : 1;
  TarvosaObject path = tarvosaClass_objectAt(entry, TARVOSA_CLASS_PATH_PATH);
  tarvosaPrint_fd(ct, stream, "[Loaded %s.class from %U]\n", name, path, -1);
}

// Not found and unreadable files of one entry never end the search; other failures do.
static int32_t searchEntries(TarvosaThreadContext* ct, const char* name, const char* fileName,
                             TarvosaJarReader readJar, TarvosaObject* bytes) {
  TarvosaObject list = ct->vm->bootClassPathEntries;
  for (TarvosaObject e = tarvosaGC_listFirst(list); e != NULL; e = tarvosaGC_listNext(list, e)) {
    tarvosaScheduler_poll(ct);
    if (!tarvosaGC_getField(e, TARVOSA_CLASS_PATH_IS_JAR) &&
        tarvosaGC_getField(e, TARVOSA_CLASS_PATH_ERROR) != 0)
      continue;
    tarvosaGC_pushRoot(ct, e);
    int32_t code = tarvosaGC_getField(e, TARVOSA_CLASS_PATH_IS_JAR)
                       ? readJar(ct, e, fileName, bytes)
                       : readFromDirectory(ct, e, fileName, bytes);
    tarvosaGC_popRoot(ct);
    if (code == TARVOSA_ERROR_IO || code == TARVOSA_ERROR_FILE_NOT_FOUND) {
      tarvosaError_clear(ct);
      continue;
    }
    if (code == 0 && (ct->vm->verbose & TARVOSA_VERBOSE_CLASS)) printLoaded(ct, name, e);
    return code;
  }
  return 0;
}

int32_t tarvosaLoader_searchClassPath(TarvosaThreadContext* ct, const char* name,
                                      TarvosaJarReader readJar, TarvosaObject* rider) {
  *rider = NULL;
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  TarvosaObject list = ct->vm->bootClassPathEntries;
  if (list == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "classpathArray is null");
  if (tarvosaGC_listIsEmpty(list))
    return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "classpathArray is empty");
  size_t length = strlen(name);
  if (!isRelativeName(name) || length + sizeof CLASS_SUFFIX > FILE_NAME_BYTES) return 0;
  char fileName[FILE_NAME_BYTES];
  memcpy(fileName, name, length);
  memcpy(fileName + length, CLASS_SUFFIX, sizeof CLASS_SUFFIX);
  TarvosaObject bytes = NULL;
  int32_t code = searchEntries(ct, name, fileName, readJar, &bytes);
  if (code != 0 || bytes == NULL) return code;
  *rider = tarvosaClassReader_createRider(ct, bytes, 0, tarvosaArray_length(bytes));
  return *rider != NULL ? 0 : tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "createRider");
}
