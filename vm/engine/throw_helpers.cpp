// The throw helpers: one per exception class that VM code raises, each making the exception
// with tarvosaException_newException and throwing it. None returns except the conditional ones
// (throwOnError, rethrowPending) when there is nothing to throw.
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/vm.h"

// Leaves by tarvosaException_throw, which makes the exception pending and unwinds by long jump, so
// nothing after a call to this runs in the caller. Native memory must be freed beforehand or be
// owned by a function with a catch frame, as tarvosaVerifier_verifyClassNow does for its views.
void tarvosaException_throwNew(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject message) {
  tarvosaException_throw(ct, tarvosaException_newException(ct, cls, message));
}

// A NULL cause makes this the same as throwNew. A cause that is stored is what printStackTrace can
// later follow to its "Caused by: " line.
void tarvosaException_throwNewWithCause(TarvosaThreadContext* ct, TarvosaObject cls,
                                        TarvosaObject message, TarvosaObject cause) {
  // Making the exception allocates, and until it is stored in the new exception the cause may be
  // held by this C variable alone; the root keeps it alive meanwhile.
  tarvosaGC_pushRoot(ct, cause);
  TarvosaObject exception = tarvosaException_newException(ct, cls, message);
  // Popped here because the throw below does not come back to do it.
  tarvosaGC_popRoot(ct);
  // The preallocated OutOfMemoryError is shared by every thread: it takes no cause.
  if (cause != NULL && exception != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM))
    tarvosaGC_setRefField(ct, exception, TARVOSA_THROWABLE_CAUSE, cause);
  tarvosaException_throw(ct, exception);
}

// The code only decides whether to throw and names the error in the fatal message. The exception
// itself is made from the error recorded in ct, so that record must still be in place when this is
// called.
void tarvosaException_throwOnError(TarvosaThreadContext* ct, int32_t code) {
  if (code == TARVOSA_ERROR_NONE) return;
  TarvosaObject exception = tarvosaError_toException(ct);
  // tarvosaException_throw would also stop on NULL, but without saying which error was being
  // reported.
  if (exception == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s before its exception class exists",
                       tarvosaError_name(code));
  tarvosaException_throw(ct, exception);
}

// Does nothing when no exception is pending; tarvosaException_throw treats a NULL throwable as
// fatal.
void tarvosaException_rethrowPending(TarvosaThreadContext* ct) {
  TarvosaObject pending = tarvosaException_getPending(ct);
  if (pending == NULL) return;
  // Cleared first so that the tools' exception hook, which throw calls before setting the pending
  // exception again, does not run with one pending. Throw pushes the object on the Java stack as a
  // root before that hook.
  tarvosaException_setPending(ct, NULL);
  tarvosaException_throw(ct, pending);
}

// The interpreter supplies the throwable, so neither a class slot nor newException is used here.
void tarvosaException_throwStackOverflowError(TarvosaThreadContext* ct) {
  tarvosaException_throw(ct, tarvosaInterpreter_currentStackOverflowError(ct));
}

// The well-known class in slot: a missing one makes newException's InternalError instead.
[[noreturn]] static void throwBySlot(TarvosaThreadContext* ct, int slot, TarvosaObject message) {
  tarvosaException_throwNew(ct, tarvosaVM_slotObject(ct->vm, slot), message);
}

// C text becomes the message as it is, never read as a format.
[[noreturn]] static void throwBySlotText(TarvosaThreadContext* ct, int slot, const char* text) {
  // A text of "bad %d" stays "bad %d"; used as the format itself, it would read an argument nobody
  // passed.
  throwBySlot(ct, slot, tarvosaString_format(ct, "%s", text));
}

// Does no range check of its own. Index 7 with low 0 and high 4 gives "7, expected [0..4]", so
// high should be the last index allowed, not a length.
void tarvosaException_throwStringIndexOutOfBounds(TarvosaThreadContext* ct, int32_t index,
                                                  int32_t low, int32_t high) {
  TarvosaObject message = tarvosaString_format(ct, "%d, expected [%d..%d]", index, low, high);
  throwBySlot(ct, TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION, message);
}

// Each use defines two functions: throwError, for example, gives tarvosaException_throwError,
// which takes a message object, and tarvosaException_throwErrorNoMessage. A search for the full
// names does not find them here.
#define TARVOSA_THROW_HELPER(name, slot)                                          \
  void tarvosaException_##name(TarvosaThreadContext* ct, TarvosaObject message) { \
    throwBySlot(ct, slot, message);                                               \
  }                                                                               \
  void tarvosaException_##name##NoMessage(TarvosaThreadContext* ct) { throwBySlot(ct, slot, NULL); }
TARVOSA_THROW_HELPER(throwNullPointerException, TARVOSA_SLOT_NULL_POINTER_EXCEPTION)
TARVOSA_THROW_HELPER(throwIncompatibleClassChangeError,
                     TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR)
TARVOSA_THROW_HELPER(throwClassCastException, TARVOSA_SLOT_CLASS_CAST_EXCEPTION)
TARVOSA_THROW_HELPER(throwClassNotFoundException, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION)
TARVOSA_THROW_HELPER(throwArrayIndexOutOfBoundsException,
                     TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION)
TARVOSA_THROW_HELPER(throwIndexOutOfBoundsException, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION)
TARVOSA_THROW_HELPER(throwNegativeArraySizeException, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION)
TARVOSA_THROW_HELPER(throwIllegalMonitorStateException,
                     TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION)
TARVOSA_THROW_HELPER(throwNoClassDefFoundError, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR)
TARVOSA_THROW_HELPER(throwInternalError, TARVOSA_SLOT_INTERNAL_ERROR)
TARVOSA_THROW_HELPER(throwError, TARVOSA_SLOT_ERROR)
TARVOSA_THROW_HELPER(throwIllegalArgumentException, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION)
#undef TARVOSA_THROW_HELPER

void tarvosaException_throwNullPointerExceptionText(TarvosaThreadContext* ct, const char* text) {
  throwBySlotText(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, text);
}
void tarvosaException_throwInternalErrorText(TarvosaThreadContext* ct, const char* text) {
  throwBySlotText(ct, TARVOSA_SLOT_INTERNAL_ERROR, text);
}
void tarvosaException_throwIllegalArgumentExceptionText(TarvosaThreadContext* ct,
                                                        const char* text) {
  throwBySlotText(ct, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, text);
}

void tarvosaException_throwAbstractMethodError(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_ABSTRACT_METHOD_ERROR, NULL);
}
// Callers such as buildPool go on after a failed allocation check without a return, relying on
// this not coming back. Throwing an exception of exactly this slot's class also makes throwPending
// set ct->gcFinishRequest.
void tarvosaException_throwOutOfMemoryError(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, NULL);
}
void tarvosaException_throwArithmeticException(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_ARITHMETIC_EXCEPTION, NULL);
}
void tarvosaException_throwArrayStoreException(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, NULL);
}
void tarvosaException_throwInterruptedException(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_INTERRUPTED_EXCEPTION, NULL);
}
void tarvosaException_throwIllegalAssignmentError(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, NULL);
}
void tarvosaException_throwMemoryAccessError(TarvosaThreadContext* ct) {
  throwBySlot(ct, TARVOSA_SLOT_MEMORY_ACCESS_ERROR, NULL);
}
// Written out rather than made by the macro, so it has no NoMessage twin; the message is passed on
// as given.
void tarvosaException_throwAssertionError(TarvosaThreadContext* ct, TarvosaObject message) {
  throwBySlot(ct, TARVOSA_SLOT_ASSERTION_ERROR, message);
}

// The interpreter's check decides whether anything is thrown; no class slot or message is chosen
// here.
void tarvosaException_throwAsyncIfPending(TarvosaThreadContext* ct) {
  tarvosaInterpreter_checkAsyncInterrupt(ct);
}
