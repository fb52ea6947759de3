// JNI calls and object creation: argument marshalling, method IDs, the Call* family.
#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"

void tarvosaJNI_fillCallFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}
TarvosaObject tarvosaJNI_allocInstance(TarvosaThreadContext*, TarvosaObject) {
  tarvosaError_fatalNotImplemented("tarvosaJNI_allocInstance");
}
TarvosaObject tarvosaJNI_findInstanceMethod(TarvosaThreadContext*, TarvosaObject, const char*,
                                            const char*) {
  tarvosaError_fatalNotImplemented("tarvosaJNI_findInstanceMethod");
}
