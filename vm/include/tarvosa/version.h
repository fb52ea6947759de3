// The VM's version, maker and build: the build sets them on the files that include this header
// (TARVOSA_VERSION_DEFINITIONS); these defaults serve builds without git.
#pragma once

#include <stdint.h>

#ifndef TARVOSA_VENDOR
#define TARVOSA_VENDOR "Orvel"
#endif
#ifndef TARVOSA_VENDOR_URL
#define TARVOSA_VENDOR_URL "https://www.orvel.com/"
#endif
#ifndef TARVOSA_VENDOR_BUG_URL
#define TARVOSA_VENDOR_BUG_URL "https://www.orvel.com/support/"
#endif
#ifndef TARVOSA_VERSION
#define TARVOSA_VERSION "8.1.0-dev"
#endif
#ifndef TARVOSA_RELEASE
#define TARVOSA_RELEASE "0"
#endif
#ifndef TARVOSA_COMMIT
#define TARVOSA_COMMIT "unknown"
#endif
#ifndef TARVOSA_COMMIT_DATE
#define TARVOSA_COMMIT_DATE "unknown"
#endif

// The class library's version, of the rt.jar the image is built from.
#define TARVOSA_CLASS_LIBRARY_VERSION "1.8.0_102"

// The fixed VM properties with this build's values, in the order System reads them first
// (java_lang_System_properties.cpp); the launcher warns when -D redefines one.
struct TarvosaFixedProperty {
  const char* name;
  const char* value;
};
extern const TarvosaFixedProperty tarvosaSystem_fixedProperties[];
extern const int32_t tarvosaSystem_fixedPropertyCount;
