// Natives of com.orvel.tarvosa.lang.VMInterface: facts of this build.
#include "tarvosa/jstring.h"
#include "tarvosa/thread.h"

// The platform this VM runs on.
static const char* const TARGET_NAME = "linux-x86_64";

// Defines a native without arguments that returns a constant; the name given must match the Java
// method, as it ends the exported symbol.
#define TARVOSA_BUILD_FACT(name, value)                                                        \
  extern "C" int32_t Tar_com_orvel_tarvosa_lang_VMInterface_##name(TarvosaThreadContext* ct) { \
    TARVOSA_UNUSED(ct);                                                                        \
    return value;                                                                              \
  }
// The flags answer 0 or 1 as Java booleans, while getMajorVersion returns a plain number.
TARVOSA_BUILD_FACT(isDebug, 0)
TARVOSA_BUILD_FACT(isProfile, 0)
TARVOSA_BUILD_FACT(isMulticore, 0)
TARVOSA_BUILD_FACT(hasJVMTI, 1)
TARVOSA_BUILD_FACT(getMajorVersion, 8)
#undef TARVOSA_BUILD_FACT

extern "C" TarvosaObject Tar_com_orvel_tarvosa_lang_VMInterface_getTarget(
    TarvosaThreadContext* ct) {
  return tarvosaString_fromCString(ct, TARGET_NAME);
}
