// Natives of sun.net.spi.DefaultProxySelector: this VM reads no system proxy settings, so a
// selector asked to use them finds none and goes direct.
#include <jni.h>

extern "C" JNIEXPORT jboolean JNICALL Java_sun_net_spi_DefaultProxySelector_init(JNIEnv* env,
                                                                                 jclass cls) {
  (void)env;
  (void)cls;
  return JNI_FALSE;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_net_spi_DefaultProxySelector_getSystemProxy(
    JNIEnv* env, jobject self, jstring protocol, jstring host) {
  (void)env;
  (void)self;
  (void)protocol;
  (void)host;
  return NULL;
}
