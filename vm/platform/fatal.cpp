// Fatal reports: the last resort when the VM cannot go on. They use only the C library's
// stream output, so they work before the VM exists and while it is broken.
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/os.h"

// The text a desktop build shows in its message box; here it is the report's last line.
static const char ABORT_NOTICE[] = "Tarvosa Aborted.\n";

int32_t tarvosaOS_debuggerAttached() {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == NULL) return 0;
  char line[128];
  int traced = 0;
  while (fgets(line, sizeof line, f) != NULL) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      traced = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(f);
  return traced;
}

[[noreturn]] static void stopProcess() {
  fputs(ABORT_NOTICE, stderr);
  fflush(stderr);
  if (tarvosaOS_debuggerAttached()) raise(SIGTRAP);
  abort();
}

void tarvosaError_fatal(const char* prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs(prefix, stderr);
  vfprintf(stderr, format, args);
  fputs("!\n", stderr);
  va_end(args);
  stopProcess();
}

void tarvosaError_fatalNotImplemented(const char* functionName) {
  fprintf(stderr, "%sfunction '%s' not yet implemented!\n", TARVOSA_FATAL_NYI, functionName);
  stopProcess();
}

void tarvosaError_fatalUnhandledCase() {
  fprintf(stderr, "%sunhandled switch-case!\n", TARVOSA_FATAL_CASE);
  stopProcess();
}

void tarvosaError_fatalSynchronization(const char* functionName) {
  fprintf(stderr, "%sfunction '%s'!\n", TARVOSA_FATAL_SYNCHRONIZATION, functionName);
  stopProcess();
}

void tarvosaError_assertFailed(const char* condition, const char* file, int line) {
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "assertion '%s' failed at %s:%d", condition, file,
                     line);
}

void tarvosaError_fatalWordOverflow(const void* address) {
  fprintf(stderr, "%saddress %p does not fit a 32-bit word!\n", TARVOSA_FATAL_INTERNAL, address);
  stopProcess();
}
