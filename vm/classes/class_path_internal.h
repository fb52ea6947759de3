// The boot class path's entries, shared by the list and directories (class_path.cpp) and the jar
// reader (class_path_jar.cpp). An entry is a heap object on the VM's list: 6 words for a
// directory, 8 for a jar or zip file.
#pragma once

#include "tarvosa/object.h"

constexpr int TARVOSA_CLASS_PATH_IS_JAR = 3;  // 1 for a jar or zip file, 0 for a directory
constexpr int TARVOSA_CLASS_PATH_PATH = 4;    // byte[] of the path; a directory's ends in '/'
// Directory: 0, or the native last error when it did not exist when the list was built (the
// entry is skipped). Jar: 0, or 34 after a failed open (every later search fails at once).
constexpr int TARVOSA_CLASS_PATH_ERROR = 5;
constexpr int TARVOSA_CLASS_PATH_HANDLE = 6;  // jar: the zip handle, 64 bits in words 6 and 7
constexpr int32_t TARVOSA_CLASS_PATH_DIRECTORY_WORDS = 6;
constexpr int32_t TARVOSA_CLASS_PATH_JAR_WORDS = 8;
constexpr uint32_t TARVOSA_CLASS_PATH_REF_MASK = 0x16u;  // the list links and the path

// Reads the file name (a class name with ".class") of a jar entry into a new byte[]: 0, 34
// (not there), 33 (unreadable) or another VM error code.
typedef int32_t (*TarvosaJarReader)(TarvosaThreadContext* ct, TarvosaObject entry,
                                    const char* fileName, TarvosaObject* bytes);
// Closes a jar's zip handle.
typedef void (*TarvosaJarCloser)(void* handle);

// Searches the VM's boot class path for the class name (internal form); jars through readJar.
int32_t tarvosaLoader_searchClassPath(TarvosaThreadContext* ct, const char* name,
                                      TarvosaJarReader readJar, TarvosaObject* rider);
// The jar reader makes itself known when it opens its first jar, for closing them at VM exit.
void tarvosaLoader_setJarCloser(TarvosaJarCloser close);

inline void* tarvosaLoader_jarHandle(TarvosaObject entry) {
  uint64_t low = tarvosaGC_getField(entry, TARVOSA_CLASS_PATH_HANDLE),
           high = tarvosaGC_getField(entry, TARVOSA_CLASS_PATH_HANDLE + 1);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(high << 32 | low));
}
inline void tarvosaLoader_setJarHandle(TarvosaObject entry, void* handle) {
  uint64_t bits = reinterpret_cast<uintptr_t>(handle);
  tarvosaGC_setField(entry, TARVOSA_CLASS_PATH_HANDLE, static_cast<TarvosaWord>(bits));
  tarvosaGC_setField(entry, TARVOSA_CLASS_PATH_HANDLE + 1, static_cast<TarvosaWord>(bits >> 32));
}
