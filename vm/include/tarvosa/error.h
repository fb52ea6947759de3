// VM error codes, error recording and the fatal report.
// Errors travel as codes (0 = success) with a message recorded in the thread.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// Prefixes of the fatal report.
#define TARVOSA_FATAL_INTERNAL "INTERNAL ERROR: "
#define TARVOSA_FATAL_HALT "HALT: "
#define TARVOSA_FATAL_NYI "INTERNAL NYI ERROR: "
#define TARVOSA_FATAL_CASE "INTERNAL CASE ERROR: "
#define TARVOSA_FATAL_SYNCHRONIZATION "INTERNAL SYNCHRONIZATION ERROR: "

// Writes prefix, the message formatted by the C library and "!\n" to stderr, then stops the
// process (a debugger, when attached, gets a break first). Never returns.
[[noreturn]] void tarvosaError_fatal(const char* prefix, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void tarvosaError_fatalNotImplemented(const char* functionName);
[[noreturn]] void tarvosaError_fatalUnhandledCase();
[[noreturn]] void tarvosaError_fatalSynchronization(const char* functionName);
