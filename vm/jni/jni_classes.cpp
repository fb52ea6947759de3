// JNI classes and reflection, native registration and monitors, the invocation interface and
// direct buffers.
#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"

void tarvosaJNI_fillClassFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}
int32_t tarvosaJNI_isSupportedVersion(jint) {
  tarvosaError_fatalNotImplemented("tarvosaJNI_isSupportedVersion");
}
