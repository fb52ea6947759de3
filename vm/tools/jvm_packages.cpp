// The packages of the boot loader's classes for java.lang.Package: JVM_GetSystemPackage and
// JVM_GetSystemPackages over the boot packages that the loader records.
#include "tarvosa/jni_internal.h"
#include "tarvosa/loader.h"

extern "C" JNIEXPORT jstring JNICALL JVM_GetSystemPackage(JNIEnv* env, jstring name) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject package = tarvosaJNI_resolveIfWeak(ct, name);
  TarvosaObject location = package == NULL ? NULL : tarvosaLoader_bootPackageLocation(ct, package);
  jstring result =
      static_cast<jstring>(location == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, location));
  tarvosaJNI_leave(ct);
  return result;
}

extern "C" JNIEXPORT jobjectArray JNICALL JVM_GetSystemPackages(JNIEnv* env) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject names = tarvosaLoader_takeNewBootPackages(ct);
  jobjectArray result =
      static_cast<jobjectArray>(names == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, names));
  tarvosaJNI_leave(ct);
  return result;
}
