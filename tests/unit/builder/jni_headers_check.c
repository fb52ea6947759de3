/* The generated JNI headers compiled as the class library's C sources compile them. */
#include <jni.h>

#include "fixture_Base.h"
#include "java_io_FileInputStream.h"
#include "java_util_zip_Inflater.h"
#include "sun_nio_ch_FileDispatcherImpl.h"

/* Definitions must match the prototypes, or the compiler refuses this file. */
JNIEXPORT jint JNICALL Java_fixture_Base_nativeCount__I_3ILjava_lang_Throwable_2(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jintArray a,
                                                                                 jthrowable t);
/* The suffix after the double underscore spells the parameter types, which keeps overloads apart:
   J is the jlong, and Ljava_lang_String_2 is the String, with _2 standing for the semicolon of its
   descriptor. */
JNIEXPORT jint JNICALL Java_fixture_Base_nativeCount__JLjava_lang_String_2(JNIEnv* env,
                                                                           jobject self, jlong a,
                                                                           jstring s) {
  (void)env, (void)self, (void)a, (void)s;
  return 1;
}
/* A static native method receives its class, so the second parameter is a jclass where the
   overloads above take a jobject. */
JNIEXPORT void JNICALL Java_fixture_Base_reset(JNIEnv* env, jclass cls) { (void)env, (void)cls; }

int jniHeaderConstants(int which) {
  switch (which) {
    case 0:
      return fixture_Base_LIMIT;
    case 1:
      return sun_nio_ch_FileDispatcherImpl_NO_LOCK;
    default:
      /* Null arguments are fine here because the body discards all four and returns 1. */
      return Java_fixture_Base_nativeCount__JLjava_lang_String_2(0, 0, 0, 0);
  }
}
