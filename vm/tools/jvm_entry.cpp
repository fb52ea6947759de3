// The class library's small VM entries: time, processors, symbols, class flags, signals, the
// version records, the lookup of optional entries and the jio_* printers.
#include <ctype.h>
#include <dlfcn.h>
#include <jvm.h>
#include <math.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/signal_thread.h"

// The class library's private interface as its jdk_util.h declares it (not an exported header).
extern "C" {
JNIEXPORT void JDK_GetVersionInfo0(jdk_version_info* info, size_t info_size);
int JDK_InitJvmHandle();
void* JDK_FindJvmEntry(const char* name);
JNIEXPORT jboolean JNICALL JVM_HandleSignal(jint sig, void* handler);
JNIEXPORT jlong JNICALL JVM_GetOldNativeHandler(JNIEnv* env, jint sig);
}

// Java access flags of a class: public, final, super, interface, abstract, synthetic,
// annotation, enum.
constexpr uint32_t CLASS_ACCESS_FLAGS = 0x7631;

// The VM's version, 8.1.0, and the class library's, 1.8.0 update 102.
constexpr uint32_t VM_MAJOR = 8, VM_MINOR = 1;
constexpr uint32_t JDK_MAJOR = 1, JDK_MINOR = 8, JDK_MICRO = 0;
static constexpr char JDK_UPDATE[] = "102";

JNIEXPORT jlong JNICALL JVM_CurrentTimeMillis(JNIEnv* env, jclass ignored) {
  TARVOSA_UNUSED(env);
  TARVOSA_UNUSED(ignored);
  return tarvosaTime_get(TARVOSA_CLOCK_WALL, NULL, NULL);
}

JNIEXPORT jint JNICALL JVM_ActiveProcessorCount(void) {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1 : static_cast<jint>(online);
}

JNIEXPORT jboolean JNICALL JVM_IsNaN(jdouble d) { return isnan(d) ? JNI_TRUE : JNI_FALSE; }

// Sockets need no start-up on this platform.
JNIEXPORT jint JNICALL JVM_InitializeSocketLibrary(void) { return 0; }

JNIEXPORT void* JNICALL JVM_FindLibraryEntry(void* handle, const char* name) {
  return dlsym(handle, name);
}

// Class records never move and their flags do not change once defined, so no state change.
JNIEXPORT jint JNICALL JVM_GetClassAccessFlags(JNIEnv* env, jclass cls) {
  TARVOSA_UNUSED(env);
  return static_cast<jint>(tarvosaClass_flags(tarvosaJNI_object(cls)) & CLASS_ACCESS_FLAGS);
}

// ---- Signals --------------------------------------------------------------------------------

JNIEXPORT jint JNICALL JVM_FindSignal(const char* name) { return tarvosaSignal_findByName(name); }

JNIEXPORT jboolean JNICALL JVM_RaiseSignal(jint sig) {
  return tarvosaSignal_raise(sig) ? JNI_TRUE : JNI_FALSE;
}

// SIG_DFL or SIG_IGN, taken as a claim on the signal thread's signal as sun.misc.Signal takes
// them; a function address is refused (no native code runs as a handler), and so is a signal the
// VM keeps. A signal ignored when the process started stays ignored.
JNIEXPORT jboolean JNICALL JVM_HandleSignal(jint sig, void* handler) {
  bool ignore = handler == reinterpret_cast<void*>(SIG_IGN);
  if (tarvosaSignal_systemNumber(sig) == 0 || (!ignore && handler != nullptr)) return JNI_FALSE;
  if (tarvosaSignal_ignoredAtEntry(sig)) return ignore ? JNI_TRUE : JNI_FALSE;
  tarvosaSignal_changeClaim(sig, ignore ? TARVOSA_SIGNAL_IGNORED : 0,
                            TARVOSA_SIGNAL_JAVA | TARVOSA_SIGNAL_IGNORED);
  return JNI_TRUE;
}

// SIG_IGN (1) or SIG_DFL (0): no function address leaves the VM.
JNIEXPORT jlong JNICALL JVM_GetOldNativeHandler(JNIEnv* env, jint sig) {
  TARVOSA_UNUSED(env);
  return tarvosaSignal_isIgnored(sig);
}

// ---- Versions -------------------------------------------------------------------------------

// The record's minor version takes bits 8-23, as the class library's JVM_VERSION_MINOR reads it.
JNIEXPORT void JNICALL JVM_GetVersionInfo(JNIEnv* env, jvm_version_info* info, size_t info_size) {
  TARVOSA_UNUSED(env);
  if (info_size != sizeof(jvm_version_info))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "jvm_version_info size wrong");
  info->is_attach_supported = 1;
  info->jvm_version = VM_MAJOR << 24 | VM_MINOR << 8;
  info->update_version = 0;
  info->special_update_version = 0;
  info->reserved1 = 0;
}

// "uu" plus a letter, or three digits.
static void parseUpdate(const char* update, uint32_t* version, uint32_t* special) {
  if (isdigit(static_cast<unsigned char>(update[2]))) {
    *version =
        static_cast<uint32_t>((update[0] - '0') * 100 + (update[1] - '0') * 10 + (update[2] - '0'));
    *special = 0;
    return;
  }
  *version = static_cast<uint32_t>((update[0] - '0') * 10 + (update[1] - '0'));
  *special = static_cast<uint32_t>(update[2]);
}

JNIEXPORT void JDK_GetVersionInfo0(jdk_version_info* info, size_t info_size) {
  uint32_t update = 0, special = 0;
  parseUpdate(JDK_UPDATE, &update, &special);
  memset(info, 0, info_size);
  info->thread_park_blocker = 1;
  info->post_vm_init_hook_enabled = 1;
  info->pending_list_uses_discovered_field = 1;
  info->jdk_version = JDK_MAJOR << 24 | JDK_MINOR << 16 | JDK_MICRO << 8;
  info->update_version = update;
  info->special_update_version = special;
}

// The executable is the VM library itself.
int JDK_InitJvmHandle() { return 1; }

// The executable exports its JVM_* entries, so one that exists is found there; asking for one
// that does not is a build that does not match its class library.
void* JDK_FindJvmEntry(const char* name) {
  if (strcmp(name, "JVM_GetVersionInfo") == 0) return reinterpret_cast<void*>(JVM_GetVersionInfo);
  void* entry = strncmp(name, "JVM_", 4) == 0 ? dlsym(RTLD_DEFAULT, name) : NULL;
  if (entry == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s: Missing function '%s'", "JDK_FindJvmEntry",
                       name);
  return entry;
}

// ---- Printing with the C library's conventions ----------------------------------------------

JNIEXPORT int jio_snprintf(char* str, size_t count, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = vsnprintf(str, count, fmt, args);
  va_end(args);
  return length < 0 || static_cast<size_t>(length) >= count ? -1 : length;
}

// Always the standard error stream, whichever stream is passed.
JNIEXPORT int jio_fprintf(FILE* stream, const char* fmt, ...) {
  TARVOSA_UNUSED(stream);
  va_list args;
  va_start(args, fmt);
  int length = vfprintf(stderr, fmt, args);
  va_end(args);
  return length;
}
