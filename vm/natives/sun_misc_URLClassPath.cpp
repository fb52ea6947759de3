// Native of sun.misc.URLClassPath: the shared lookup cache of class-path URLs, which this VM
// does not keep.
#include "tarvosa/object.h"
#include "tarvosa/thread.h"

// No cache: the class path answers NULL, and URLClassPath turns its lookup caches off.
extern "C" TarvosaObject Tar_sun_misc_URLClassPath_getLookupCacheURLs(TarvosaThreadContext* ct,
                                                                      TarvosaObject loader) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(loader);
  return NULL;
}
