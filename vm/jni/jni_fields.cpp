// JNI field access, strings and arrays.
#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"

void tarvosaJNI_fillFieldFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}
void tarvosaJNI_fillStringFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}
void tarvosaJNI_fillArrayFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}
