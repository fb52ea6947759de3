// VM error codes, error recording and the fatal report.
// Errors travel as codes (0 = success) with a message recorded in the thread.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// VM error codes. Each has a fixed text (tarvosaError_name) and a Java class that
// tarvosaError_newThrowable instantiates for it; codes outside 0..65 read as "unknown".
constexpr int32_t TARVOSA_ERROR_NONE = 0;
constexpr int32_t TARVOSA_ERROR_UNKNOWN = 1;
constexpr int32_t TARVOSA_ERROR_OUT_OF_MEMORY = 2;
constexpr int32_t TARVOSA_ERROR_LOCK_MEMORY = 3;
constexpr int32_t TARVOSA_ERROR_NATIVE_INIT = 4;
constexpr int32_t TARVOSA_ERROR_ROM_INIT = 5;
constexpr int32_t TARVOSA_ERROR_ARGS_INIT = 6;
constexpr int32_t TARVOSA_ERROR_INVALID_ARGUMENT = 7;
constexpr int32_t TARVOSA_ERROR_PROFILE_INIT = 8;
constexpr int32_t TARVOSA_ERROR_CLASSES_INIT = 9;
constexpr int32_t TARVOSA_ERROR_SCHEDULER_INIT = 10;
constexpr int32_t TARVOSA_ERROR_EXIT_SIGNAL_INIT = 11;
constexpr int32_t TARVOSA_ERROR_C_STACK_OVERFLOW = 12;
constexpr int32_t TARVOSA_ERROR_SYNC_THREAD_START = 13;
constexpr int32_t TARVOSA_ERROR_VM_THREAD_START = 14;
constexpr int32_t TARVOSA_ERROR_SYNC_THREAD_TERMINATE = 15;
constexpr int32_t TARVOSA_ERROR_VM_THREAD_TERMINATE = 16;
constexpr int32_t TARVOSA_ERROR_JAVA_STACK_OVERFLOW = 17;
// A Java exception is pending; the exception object is the error and carries its own text.
constexpr int32_t TARVOSA_ERROR_JAVA_EXCEPTION = 18;
constexpr int32_t TARVOSA_ERROR_NO_MAIN_CLASS = 19;
constexpr int32_t TARVOSA_ERROR_CLASS_NOT_FOUND = 20;
constexpr int32_t TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE = 21;
constexpr int32_t TARVOSA_ERROR_ILLEGAL_ACCESS = 22;
constexpr int32_t TARVOSA_ERROR_CLASS_FORMAT = 23;
constexpr int32_t TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION = 24;
constexpr int32_t TARVOSA_ERROR_NO_CLASS_DEF_FOUND = 25;
constexpr int32_t TARVOSA_ERROR_SUPER_CLASS_STATE = 26;
constexpr int32_t TARVOSA_ERROR_CLASS_REDEFINED = 27;
constexpr int32_t TARVOSA_ERROR_CLASS_WRONG_NAME = 28;
constexpr int32_t TARVOSA_ERROR_CLASS_CIRCULARITY = 29;
constexpr int32_t TARVOSA_ERROR_TOO_MANY_DYNAMIC_TYPES = 30;
constexpr int32_t TARVOSA_ERROR_LINK_CLASS_NOT_FOUND = 31;
constexpr int32_t TARVOSA_ERROR_LINK_RECURSIVE = 32;
constexpr int32_t TARVOSA_ERROR_IO = 33;
constexpr int32_t TARVOSA_ERROR_FILE_NOT_FOUND = 34;
constexpr int32_t TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER = 35;
constexpr int32_t TARVOSA_ERROR_UNCAUGHT_HANDLER = 36;
constexpr int32_t TARVOSA_ERROR_UNKNOWN_STREAM = 37;
constexpr int32_t TARVOSA_ERROR_NO_SUCH_FIELD = 38;
constexpr int32_t TARVOSA_ERROR_NO_SUCH_METHOD = 39;
constexpr int32_t TARVOSA_ERROR_UNSATISFIED_LINK = 40;
constexpr int32_t TARVOSA_ERROR_STRINGS_NOT_SORTED = 41;
constexpr int32_t TARVOSA_ERROR_ILLEGAL_BYTECODE = 42;
constexpr int32_t TARVOSA_ERROR_UNKNOWN_JAVA_TYPE = 43;
constexpr int32_t TARVOSA_ERROR_THREAD_OBJECT = 44;
constexpr int32_t TARVOSA_ERROR_COMPILED_CODE_INIT = 45;
constexpr int32_t TARVOSA_ERROR_JNI_FATAL = 46;
constexpr int32_t TARVOSA_ERROR_ATTACH_THREAD = 47;
constexpr int32_t TARVOSA_ERROR_THREAD_NOT_UNUSED = 48;
constexpr int32_t TARVOSA_ERROR_NATIVE_STACK_NOT_CLEAN = 49;
constexpr int32_t TARVOSA_ERROR_EMPTY_SCOPE_STACK = 50;
constexpr int32_t TARVOSA_ERROR_CC_UNALIGNED_BLOCK = 51;
constexpr int32_t TARVOSA_ERROR_CC_BLOCK_OUTSIDE_HEAP = 52;
constexpr int32_t TARVOSA_ERROR_CC_BLOCK_NULL = 53;
constexpr int32_t TARVOSA_ERROR_CC_BLOCK_INDEX = 54;
constexpr int32_t TARVOSA_ERROR_CC_BLOCK_NOT_REFERENCE = 55;
constexpr int32_t TARVOSA_ERROR_CC_BLOCK_IS_REFERENCE = 56;
constexpr int32_t TARVOSA_ERROR_SYSTEM = 57;
constexpr int32_t TARVOSA_ERROR_NO_RUNNING_THREAD = 58;
constexpr int32_t TARVOSA_ERROR_UNEXPECTED_TERMINATION = 59;
constexpr int32_t TARVOSA_ERROR_TERMINATING_THREAD = 60;
constexpr int32_t TARVOSA_ERROR_JVMTI = 61;
constexpr int32_t TARVOSA_ERROR_BAD_UTF8 = 62;
constexpr int32_t TARVOSA_ERROR_MONITOR_ENTER = 63;
constexpr int32_t TARVOSA_ERROR_MONITOR_EXIT = 64;
constexpr int32_t TARVOSA_ERROR_LAST = 65;
// Start-up reports a failing builder hook with the first code past the table.
constexpr int32_t TARVOSA_ERROR_BUILDER_HOOK = 66;

// Records a failure in the thread: code, a copy of the plain text and, when the thread has a heap
// and a Java thread object, the text as a Java string in its detailErrorMsg.
// The text is copied as it is, never read as a format. Code 0 also clears a pending exception.
// Returns code.
int32_t tarvosaError_set(TarvosaThreadContext* ct, int32_t code, const char* message);
// The same with a ready Java string (may be NULL); the plain text is left as it was.
int32_t tarvosaError_setString(TarvosaThreadContext* ct, int32_t code, TarvosaObject message);
// Copies text (NULL: none) into the thread's plain text, cut to TARVOSA_ERROR_MESSAGE_BYTES - 1.
void tarvosaError_setPlainText(TarvosaThreadContext* ct, const char* text);
// Forgets the pending error, its detail text and the pending exception. Returns 0.
int32_t tarvosaError_clear(TarvosaThreadContext* ct);
// The code's fixed text; any code is accepted.
const char* tarvosaError_name(int32_t code);
// A new throwable of the code's Java class with the thread's detail text; NULL for codes 0 and
// 18, and while that class is not loaded yet.
TarvosaObject tarvosaError_newThrowable(TarvosaThreadContext* ct, int32_t code);
// Turns the pending error (code not 0) into the throwable to throw and clears it: code 18 gives
// the pending exception itself, any other code a new throwable whose cause is the exception
// that was pending.
TarvosaObject tarvosaError_toException(TarvosaThreadContext* ct);
// Prints the pending error as one line to stderr ("** ERROR: " and prefix when prefix is not
// NULL), then the stack traces of the exceptions involved, and clears it.
void tarvosaError_print(TarvosaThreadContext* ct, const char* prefix);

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

// 18 recorded when an exception is pending, else 0.
int32_t tarvosaError_fromPendingException(TarvosaThreadContext* ct);
