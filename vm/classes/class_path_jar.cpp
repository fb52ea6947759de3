// The boot class source over the boot class path: jar and zip entries read through OpenJDK's
// zip library (called in native state). Only executables whose configuration connects the source
// link this file, and with it the zip library.
#include <string.h>

#include "class_path_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/error.h"
#include "tarvosa/loader.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/vm.h"

// The zip library's entries (zip_util.h of the class library's sources).
struct jzfile;
struct jzentry;
extern "C" {
jzfile* ZIP_Open(const char* name, char** message);
void ZIP_Close(jzfile* zip);
jzentry* ZIP_FindEntry(jzfile* zip, const char* name, int32_t* size, int32_t* nameLength);
// Reads the entry's bytes and name and frees the entry; 0 (the entry kept) when it fails.
uint8_t ZIP_ReadEntry(jzfile* zip, jzentry* entry, uint8_t* buffer, char* entryName);
void ZIP_FreeEntry(jzfile* zip, jzentry* entry);
}

// Native stack the zip library may take for one read.
static constexpr int32_t ZIP_NATIVE_STACK_BYTES = 4096;

static void closeJar(void* handle) { ZIP_Close(static_cast<jzfile*>(handle)); }

static int32_t disabled(TarvosaThreadContext* ct, TarvosaObject entry) {
  tarvosaGC_setField(entry, TARVOSA_CLASS_PATH_ERROR,
                     static_cast<TarvosaWord>(TARVOSA_ERROR_FILE_NOT_FOUND));
  return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "zip file");
}

// The entry's open zip file; a file that does not open disables the entry for good.
static int32_t openJar(TarvosaThreadContext* ct, TarvosaObject entry, jzfile** zip) {
  *zip = static_cast<jzfile*>(tarvosaLoader_jarHandle(entry));
  if (*zip != NULL) return 0;
  TarvosaObject path = tarvosaClass_objectAt(entry, TARVOSA_CLASS_PATH_PATH);
  int32_t length = tarvosaArray_length(path);
  char* name = static_cast<char*>(
      tarvosaResources_malloc(static_cast<size_t>(length) + 1, "LOAD_CLASS", __LINE__));
  if (name == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "file name in tryLoadFromZip");
  tarvosaGC_copyToCArrayBytes(ct, path, 0, name, 0, length);
  name[length] = '\0';
  char* message = NULL;
  tarvosaThread_enterNative(ct);
  *zip = ZIP_Open(name, &message);
  tarvosaThread_leaveNative(ct);
  if (*zip != NULL && (ct->vm->verbose & TARVOSA_VERBOSE_CLASS)) {
    int32_t stream = ct->vm->verboseStream > 0 ? ct->vm->verboseStream : 1;
    tarvosaPrint_fd(ct, stream, "[Opened %s]\n", name);
  }
  tarvosaResources_free(name);
  if (*zip == NULL) return disabled(ct, entry);
  tarvosaLoader_setJarHandle(entry, *zip);
  tarvosaLoader_setJarCloser(closeJar);
  return 0;
}

// Reads the found entry into data in native state; 1 when it was read. The entry is freed.
static int32_t readEntry(TarvosaThreadContext* ct, jzfile* zip, jzentry* found, int32_t nameLength,
                         uint8_t* data) {
  char* name = static_cast<char*>(tarvosaResources_malloc(nameLength + 1u, "LOAD_CLASS", __LINE__));
  tarvosaThread_enterNative(ct);
  int32_t read = name != NULL && data != NULL && ZIP_ReadEntry(zip, found, data, name) != 0;
  if (!read) ZIP_FreeEntry(zip, found);
  tarvosaThread_leaveNative(ct);
  if (name != NULL) tarvosaResources_free(name);
  return read;
}

static int32_t readJar(TarvosaThreadContext* ct, TarvosaObject entry, const char* fileName,
                       TarvosaObject* bytes) {
  if (tarvosaGC_getField(entry, TARVOSA_CLASS_PATH_ERROR) != 0)
    return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "zip not enabled");
  if (tarvosaThread_nativeStackLeft(ct) <= ZIP_NATIVE_STACK_BYTES)
    return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "native stack overflow");
  jzfile* zip = NULL;
  int32_t code = openJar(ct, entry, &zip);
  if (code != 0) return code;
  int32_t size = 0, nameLength = 0;
  tarvosaThread_enterNative(ct);
  jzentry* found = ZIP_FindEntry(zip, fileName, &size, &nameLength);
  int32_t usable = found != NULL && size >= 0 && nameLength >= 0;
  if (found != NULL && !usable) ZIP_FreeEntry(zip, found);
  tarvosaThread_leaveNative(ct);
  if (found == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "zip entry");
  if (!usable) return tarvosaError_set(ct, TARVOSA_ERROR_IO, "zip entry size");
  uint8_t* data = static_cast<uint8_t*>(tarvosaResources_malloc(size + 1u, "LOAD_CLASS", __LINE__));
  int32_t read = readEntry(ct, zip, found, nameLength, data);
  if (read) {
    *bytes = tarvosaAlloc_allocByteArray(ct, size);
    if (*bytes != NULL) tarvosaGC_copyToJavaArrayBytes(ct, data, 0, *bytes, 0, size);
  }
  if (data != NULL) tarvosaResources_free(data);
  if (data == NULL || (read && *bytes == NULL))
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "zip entry data");
  return read ? 0 : tarvosaError_set(ct, TARVOSA_ERROR_FILE_NOT_FOUND, "ZIP_ReadEntry failed");
}

int32_t tarvosaLoader_findOnClassPath(TarvosaThreadContext* ct, const char* name, void* rider) {
  return tarvosaLoader_searchClassPath(ct, name, readJar, static_cast<TarvosaObject*>(rider));
}
