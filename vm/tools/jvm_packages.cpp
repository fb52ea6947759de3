// The packages of the boot loader's classes for java.lang.Package (JVM_GetSystemPackage and
// JVM_GetSystemPackages). They are derived from the classes the boot loader has loaded; a
// package's location is its own name, as the class library only tests it for NULL.
#include <string.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Longest package name compared, in bytes of modified UTF-8.
constexpr int32_t MAX_PACKAGE_BYTES = 1024;

// The package of a class in internal form with its trailing '/' into buffer; 0 when the class
// has none (an array, or a class of the unnamed package).
static int32_t packageOf(TarvosaThreadContext* ct, TarvosaObject cls, char* buffer) {
  TarvosaUTF8 name = tarvosaClass_name(cls);
  if (tarvosaUTF8_byteAt(ct, name, 0) == '[') return 0;
  int32_t n = tarvosaUTF8_toCString(ct, name, 0, -1, buffer, MAX_PACKAGE_BYTES);
  while (n > 0 && buffer[n - 1] != '/') n--;
  buffer[n] = 0;
  return n;
}

// The boot loader's classes, rooted; NULL with the exception pending when they cannot be listed.
static TarvosaObject bootClasses(TarvosaThreadContext* ct) {
  TarvosaObject classes = NULL;
  int32_t code = tarvosaLoader_getLoadedClasses(ct, NULL, &classes, 0);
  if (code != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return NULL;
  }
  return classes;
}

extern "C" JNIEXPORT jstring JNICALL JVM_GetSystemPackage(JNIEnv* env, jstring name) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject wanted = tarvosaJNI_resolveIfWeak(ct, name);
  jstring result = NULL;
  char asked[MAX_PACKAGE_BYTES], package[MAX_PACKAGE_BYTES];
  if (wanted != NULL && tarvosaString_toUTF8(wanted, asked, sizeof asked) > 0) {
    tarvosaGC_pushRoot(ct, wanted);
    TarvosaObject classes = bootClasses(ct);
    tarvosaGC_pushRoot(ct, classes);
    int32_t found = 0;
    for (int32_t i = 0; classes != NULL && i < tarvosaArray_length(classes) && !found; i++) {
      found = packageOf(ct, tarvosaArray_getRef(classes, i), package) > 0 &&
              strcmp(package, asked) == 0;
      tarvosaScheduler_poll(ct);
    }
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
    if (found) result = static_cast<jstring>(tarvosaJNI_makeLocalRef(ct, wanted));
  }
  tarvosaJNI_leave(ct);
  return result;
}

// Each package once per run of same-package classes; the set is ordered by name, and the class
// library files the names into a map, so a package met again later does no harm.
extern "C" JNIEXPORT jobjectArray JNICALL JVM_GetSystemPackages(JNIEnv* env) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject exact = NULL;
  TarvosaObject classes = bootClasses(ct);
  tarvosaGC_pushRoot(ct, classes);
  TarvosaObject stringArray =
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING));
  int32_t n = classes == NULL ? 0 : tarvosaArray_length(classes);
  TarvosaObject names = classes == NULL || stringArray == NULL
                            ? NULL
                            : tarvosaInterpreter_tryNewArray(ct, n, stringArray);
  if (classes != NULL && names == NULL && !tarvosaException_isPending(ct))
    tarvosaException_setPending(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM));
  if (names != NULL) {
    tarvosaGC_pushRoot(ct, names);
    char previous[MAX_PACKAGE_BYTES] = "", package[MAX_PACKAGE_BYTES];
    int32_t count = 0;
    for (int32_t i = 0; i < n; i++) {
      if (packageOf(ct, tarvosaArray_getRef(classes, i), package) == 0) continue;
      if (strcmp(package, previous) == 0) continue;
      strcpy(previous, package);
      TarvosaObject string = tarvosaString_fromCString(ct, package);
      if (string == NULL) break;
      tarvosaArray_setRef(ct, names, count++, string);
      tarvosaScheduler_poll(ct);
    }
    exact = tarvosaInterpreter_tryNewArray(ct, count, stringArray);
    if (exact != NULL) tarvosaGC_copyArrayReferences(ct, names, 0, exact, 0, count);
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  // A local reference takes the next stack slot: registered once the roots are gone.
  jobjectArray result =
      static_cast<jobjectArray>(exact == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, exact));
  tarvosaJNI_leave(ct);
  return result;
}
