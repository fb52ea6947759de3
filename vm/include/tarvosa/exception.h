// Java exceptions seen from VM code: the thread's pending exception, throwing and unwinding,
// the throw helpers, making exception objects and printing a throwable with its causes.
#pragma once

#include "tarvosa/field_layout.h"
#include "tarvosa/object.h"

// ---- The pending exception -------------------------------------------------------------------
// A word of the thread's java.lang.Thread, read and written inline by every layer from core up.

// The pending exception of the thread, NULL when none (or when the thread has no Java object).
inline TarvosaObject tarvosaException_getPending(TarvosaThreadContext* ct) {
  if (ct->javaThread == NULL) return NULL;
  return tarvosaGC_toBlock(tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_PENDING_EXCEPTION));
}
// Makes throwable (or NULL) the pending exception; answers it.
inline TarvosaObject tarvosaException_setPending(TarvosaThreadContext* ct,
                                                 TarvosaObject throwable) {
  if (ct->javaThread != NULL)
    tarvosaGC_setRefField(ct, ct->javaThread, TARVOSA_THREAD_PENDING_EXCEPTION, throwable);
  return throwable;
}
// 1 when an exception is pending, else 0.
inline int32_t tarvosaException_isPending(TarvosaThreadContext* ct) {
  return tarvosaException_getPending(ct) != NULL;
}

// ---- Throwing and unwinding (unwind.cpp) ----------------------------------------------------
// A throw never returns: it leaves by a long jump to an active catch frame of VM code (the
// exception still pending) or to the interpreter activation that owns a matching handler.
// Unwinding past the thread's last frame without an active catch frame is a fatal report.

// Makes throwable the pending exception and unwinds.
[[noreturn]] void tarvosaException_throw(TarvosaThreadContext* ct, TarvosaObject throwable);
// Unwinds with the exception that is already pending.
[[noreturn]] void tarvosaException_throwPending(TarvosaThreadContext* ct);
// Abandons the current frame, then unwinds.
[[noreturn]] void tarvosaException_popFrameAndThrow(TarvosaThreadContext* ct);
// Pops the current frame while unwinding: releases a synchronized frame's monitor (one it does
// not own makes an IllegalMonitorStateException with the old exception as cause the pending
// one), makes the frame below current and drops the catch frames whose frames are gone.
void tarvosaException_popFrame(TarvosaThreadContext* ct);
// Handler search in the current interpreted frame: empties its operand stack and jumps to the
// innermost catch frame with the pc register at the first matching handler; returns when none
// matches.
void tarvosaException_dispatchToHandler(TarvosaThreadContext* ct);
// The entry at cursor of method's exception table: its handler pc when it covers the pc register
// minus 1 and catches the pending exception, else -1. A catch type that fails to resolve makes
// its resolution error the pending exception (and the answer -1).
int32_t tarvosaException_findHandler(TarvosaThreadContext* ct, TarvosaObject method,
                                     TarvosaObject cpool, int32_t* cursor);
// The interpreter's landing after a jump to a handler: the pending exception moves onto the
// current frame's (empty) operand stack and is no longer pending.
void tarvosaException_landAtHandler(TarvosaThreadContext* ct);
// A bytecode index inside the instruction frame f of ct is at (the one that called out, when
// the frame called another), -1 for a frame that runs no bytecode. Its line is the line of
// that instruction; its start is not known here.
int32_t tarvosaException_framePc(const TarvosaThreadContext* ct, int32_t f);
// Where unwinding will land a throwable thrown now: the method of the first interpreted frame
// whose handler takes it, and that handler's index; NULL and 0 when no frame does, Thread.go's
// catch-all (the VM's own entry of a thread, which hands the throwable to the uncaught handler)
// apart. Resolves,
// loads and throws nothing: an unresolved catch type is compared by name.
TarvosaObject tarvosaException_findCatch(TarvosaThreadContext* ct, TarvosaObject throwable,
                                         int32_t* handlerPc);

// ---- Throw helpers (throw_helpers.cpp) ------------------------------------------------------
// Each makes its exception (tarvosaException_newException) and throws it. A message is a Java
// string or NULL; a Text variant takes C text; a NoMessage variant passes NULL.

[[noreturn]] void tarvosaException_throwNew(TarvosaThreadContext* ct, TarvosaObject cls,
                                            TarvosaObject message);
// The cause (when not NULL) goes into the new exception before the throw.
[[noreturn]] void tarvosaException_throwNewWithCause(TarvosaThreadContext* ct, TarvosaObject cls,
                                                     TarvosaObject message, TarvosaObject cause);
// Code 0 returns; any other code throws the exception that the thread's pending error maps to.
void tarvosaException_throwOnError(TarvosaThreadContext* ct, int32_t code);
// Throws the pending exception again (the tool interface sees it again); returns when none.
void tarvosaException_rethrowPending(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwStackOverflowError(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwStringIndexOutOfBounds(TarvosaThreadContext* ct,
                                                               int32_t index, int32_t low,
                                                               int32_t high);

#define TARVOSA_THROW_HELPER(name)                                                            \
  [[noreturn]] void tarvosaException_##name(TarvosaThreadContext* ct, TarvosaObject message); \
  [[noreturn]] void tarvosaException_##name##NoMessage(TarvosaThreadContext* ct);
TARVOSA_THROW_HELPER(throwNullPointerException)
TARVOSA_THROW_HELPER(throwIncompatibleClassChangeError)
TARVOSA_THROW_HELPER(throwClassCastException)
TARVOSA_THROW_HELPER(throwClassNotFoundException)
TARVOSA_THROW_HELPER(throwArrayIndexOutOfBoundsException)
TARVOSA_THROW_HELPER(throwIndexOutOfBoundsException)
TARVOSA_THROW_HELPER(throwNegativeArraySizeException)
TARVOSA_THROW_HELPER(throwIllegalMonitorStateException)
TARVOSA_THROW_HELPER(throwNoClassDefFoundError)
TARVOSA_THROW_HELPER(throwInternalError)
TARVOSA_THROW_HELPER(throwError)
TARVOSA_THROW_HELPER(throwIllegalArgumentException)
#undef TARVOSA_THROW_HELPER

[[noreturn]] void tarvosaException_throwNullPointerExceptionText(TarvosaThreadContext* ct,
                                                                 const char* text);
[[noreturn]] void tarvosaException_throwInternalErrorText(TarvosaThreadContext* ct,
                                                          const char* text);
[[noreturn]] void tarvosaException_throwIllegalArgumentExceptionText(TarvosaThreadContext* ct,
                                                                     const char* text);
[[noreturn]] void tarvosaException_throwAbstractMethodError(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwOutOfMemoryError(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwArithmeticException(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwArrayStoreException(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwInterruptedException(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwIllegalAssignmentError(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwMemoryAccessError(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaException_throwAssertionError(TarvosaThreadContext* ct,
                                                       TarvosaObject message);
// Throws the asynchronous exception that the interpreter reports; returns when there is none.
void tarvosaException_throwAsyncIfPending(TarvosaThreadContext* ct);

// A new instance of cls with message as its detail message and the current thread's stack
// trace. A NULL class makes an InternalError
// that says so. When memory is short the answer is the VM's preallocated OutOfMemoryError,
// shared by all threads and therefore left unchanged; NULL before that exists.
TarvosaObject tarvosaException_newException(TarvosaThreadContext* ct, TarvosaObject cls,
                                            TarvosaObject message);

// ---- Stack traces (stack_trace.cpp) ---------------------------------------------------------

// Records the frames of targetCt (the current thread, or one that is not running) into the
// throwable's backtrace and pcTrace, leaving out the frames that construct it. When memory is
// short the arrays it holds are reused: a deeper stack is cut, a shallower one leaves nulls.
void tarvosaException_fillInStackTrace(TarvosaThreadContext* ct, TarvosaThreadContext* targetCt,
                                       TarvosaObject throwable);
// 0 for a frame of targetCt that constructs the throwable (a "<init>" or "fillInStackTrace" of
// its class or a superclass), 1 for any other frame, one without a method included.
int32_t tarvosaException_isConstructionFrame(TarvosaThreadContext* targetCt, int32_t frameIndex,
                                             TarvosaObject throwable);
// Prints the recorded frames to stderr, "\tat %Q [sourceline:%ld]" each (-1: no line known).
void tarvosaException_printBacktrace(TarvosaObject throwable, TarvosaThreadContext* ct);
// Throwable.getCause of the throwable; NULL when the call fails. The pending exception is kept.
TarvosaObject tarvosaException_getCause(TarvosaThreadContext* ct, TarvosaObject throwable);
// Prints the throwable and its chain of causes to stderr: "%C: %J" per throwable with its
// backtrace, "Caused by: " before each cause, a "[CIRCULAR REFERENCE:...]" line where the chain
// loops.
void tarvosaException_printStackTrace(TarvosaThreadContext* ct, TarvosaObject throwable);
