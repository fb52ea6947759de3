// The VM's version, maker and build: the build sets them on the files that include this header
// (TARVOSA_VERSION_DEFINITIONS); these defaults serve builds without git.
#pragma once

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
