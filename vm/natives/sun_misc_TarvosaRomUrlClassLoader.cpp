// Native of sun.misc.TarvosaRomUrlClassLoader: image classes defined for the system class
// loader's built-in source.
#include "tarvosa/exception.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"

extern "C" TarvosaObject Tar_sun_misc_TarvosaRomUrlClassLoader_loadClassFromROM0(
    TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject name, TarvosaObject pd) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  return tarvosaLoader_defineClassFromImage(ct, self, name, pd);
}
