// Natives of java.lang.Double: the IEEE 754 bits, NaN payloads and signalling NaNs unchanged.
#include <string.h>

#include "tarvosa/types.h"

struct TarvosaThreadContext;

extern "C" int64_t Tar_java_lang_Double_doubleToRawLongBits(TarvosaThreadContext* ct,
                                                            double value) {
  TARVOSA_UNUSED(ct);
  int64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

extern "C" double Tar_java_lang_Double_longBitsToDouble(TarvosaThreadContext* ct, int64_t bits) {
  TARVOSA_UNUSED(ct);
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
