// Natives of java.lang.Float: the IEEE 754 bits, NaN payloads and signalling NaNs unchanged.
#include <string.h>

#include "tarvosa/types.h"

struct TarvosaThreadContext;

extern "C" int32_t Tar_java_lang_Float_floatToRawIntBits(TarvosaThreadContext* ct, float value) {
  TARVOSA_UNUSED(ct);
  int32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

extern "C" float Tar_java_lang_Float_intBitsToFloat(TarvosaThreadContext* ct, int32_t bits) {
  TARVOSA_UNUSED(ct);
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
