// The VM's open of java.util.zip.ZipFile and the close that zip_util calls: a zip's descriptor
// is a file resource (kind 6) from its open to its close, and is closed exactly once, through
// the registry when it is registered. Every other ZipFile native is OpenJDK's.
#include <errno.h>
#include <jni.h>
#include <stdlib.h>
#include <unistd.h>

#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// The class library's C functions that the open calls (jni_util, io_util, zip_util).
struct jzfile;
extern "C" {
const char* JNU_GetStringPlatformChars(JNIEnv* env, jstring string, jboolean* isCopy);
void JNU_ReleaseStringPlatformChars(JNIEnv* env, jstring string, const char* chars);
jstring JNU_NewStringPlatform(JNIEnv* env, const char* text);
jobject JNU_NewObjectByName(JNIEnv* env, const char* className, const char* constructor, ...);
void JNU_ThrowOutOfMemoryError(JNIEnv* env, const char* message);
void throwFileNotFoundException(JNIEnv* env, jstring path);
jzfile* ZIP_Get_From_Cache(const char* name, char** message, jlong lastModified);
jzfile* ZIP_Put_In_Cache0(const char* name, int fd, char** message, jlong lastModified,
                          jboolean usemmap);
}

// ZipFile's mode bit: the file is deleted once open (unlinked: the open descriptor keeps it).
constexpr jint OPEN_DELETE = 4;
// The registration's site in the resource report.
static constexpr char SITE[] = "ZipFile";
constexpr int32_t OPEN_LINE = 127;

// Nothing is thrown when the text or the exception cannot be made.
static void throwZipException(JNIEnv* env, const char* message) {
  jstring text = JNU_NewStringPlatform(env, message);
  if (text == NULL) return;
  jobject exception =
      JNU_NewObjectByName(env, "java/util/zip/ZipException", "(Ljava/lang/String;)V", text);
  if (exception != NULL) env->Throw(static_cast<jthrowable>(exception));
}

// Opens, registers and reads the zip; NULL with the failure thrown.
static jzfile* openZip(JNIEnv* env, jstring name, const char* path, jint mode, jlong lastModified,
                       jboolean usemmap) {
  // Read-only; a directory fails as a missing file does.
  int32_t flags = (mode & OPEN_DELETE) != 0 ? TARVOSA_OPEN_DELETE_ON_CLOSE : 0;
  int32_t fd = -1;
  if (!tarvosaOS_fileOpen(path, flags, 0, &fd)) {
    throwFileNotFoundException(env, name);
    return NULL;
  }
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  char* message = NULL;
  jzfile* zip = NULL;
  // A refused registration has closed the descriptor already.
  if (tarvosaResources_add(ct, fd, TARVOSA_RESOURCE_FILE, tarvosaResources_releaseFile, 0, SITE,
                           OPEN_LINE))
    zip = ZIP_Put_In_Cache0(path, fd, &message, lastModified, usemmap);
  if (zip != NULL) return zip;
  if (message != NULL) {
    throwZipException(env, message);
    free(message);
  } else if (errno == ENOMEM) {
    JNU_ThrowOutOfMemoryError(env, NULL);
  } else {
    throwZipException(env, "error in opening zip file");
  }
  return NULL;
}

extern "C" JNIEXPORT jlong JNICALL Java_java_util_zip_ZipFile_open(JNIEnv* env, jclass cls,
                                                                   jstring name, jint mode,
                                                                   jlong lastModified,
                                                                   jboolean usemmap) {
  (void)cls;
  const char* path = JNU_GetStringPlatformChars(env, name, NULL);
  if (path == NULL) return 0;
  char* message = NULL;
  jzfile* zip = ZIP_Get_From_Cache(path, &message, lastModified);
  if (zip == NULL && message != NULL) {
    throwZipException(env, message);
    free(message);
  } else if (zip == NULL) {
    zip = openZip(env, name, path, mode, lastModified, usemmap);
  }
  JNU_ReleaseStringPlatformChars(env, name, path);
  return static_cast<jlong>(reinterpret_cast<uintptr_t>(zip));
}

// zip_util's close (by a compile definition): the registration goes, and with it the
// descriptor; one that was never registered is closed here. 0 or -1, as JVM_Close answers.
extern "C" JNIEXPORT jint JNICALL tarvosaZipFile_closeFile(jint fd) {
  if (tarvosaResources_find(TARVOSA_RESOURCE_FILE, fd) == NULL)
    return close(fd) == 0 || errno == EINTR ? 0 : -1;
  return tarvosaResources_removeNoCt(fd, TARVOSA_RESOURCE_FILE) == 1 ? 0 : -1;
}
