// Java exceptions seen from VM code: the thread's pending exception, making exception objects
// and printing a throwable with its causes.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// Words of the VM's java.lang.Thread that hold a thread's pending exception and the Java string
// of its pending VM error.
constexpr int TARVOSA_THREAD_PENDING_EXCEPTION = 3;
constexpr int TARVOSA_THREAD_DETAIL_ERROR_MSG = 6;
// Word of java.lang.Thread: the method that each object the interpreter makes is passed to.
constexpr int TARVOSA_THREAD_ALLOC_HANDLER = 16;
// Words of java.lang.Throwable read and written by VM code.
constexpr int TARVOSA_THROWABLE_DETAIL_MESSAGE = 4;
constexpr int TARVOSA_THROWABLE_CAUSE = 6;

// The pending exception of the thread, NULL when none (or when the thread has no Java object).
TarvosaObject tarvosaException_getPending(TarvosaThreadContext* ct);
// Makes throwable (or NULL) the pending exception; answers it.
TarvosaObject tarvosaException_setPending(TarvosaThreadContext* ct, TarvosaObject throwable);

// Throws throwable: unwinds to the nearest handler or catch frame; never returns.
[[noreturn]] void tarvosaException_throw(TarvosaThreadContext* ct, TarvosaObject throwable);

// A new instance of cls with message as its detail message. A NULL class makes an InternalError
// that says so. When memory is short the answer is the VM's preallocated OutOfMemoryError,
// shared by all threads and therefore left unchanged; NULL before that exists.
TarvosaObject tarvosaException_newException(TarvosaThreadContext* ct, TarvosaObject cls,
                                            TarvosaObject message);

// Prints the throwable and its chain of causes to stderr: "%C: %J" per throwable, "Caused by: "
// before each cause, a "[CIRCULAR REFERENCE:...]" line where the chain loops.
void tarvosaException_printStackTrace(TarvosaThreadContext* ct, TarvosaObject throwable);
