// VM errors: the table of codes with their texts and Java classes, recording an error in the
// thread, and turning it into a Java throwable or a printed report.
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Codes whose error is a Java exception already, or no error at all, make no throwable.
static constexpr int NO_CLASS = 0;

// A row does not hold its own code: its position in the table is the code.
struct TarvosaErrorRow {
  const char* name;
  // Zero doubles as "no class" here, so a row can't name a class slot numbered 0.
  int classSlot;  // well-known class slot of the VM record, or NO_CLASS
};

// Indexed directly by error code, so the rows must stay in the order of the codes: counting from
// 0, "Java exception" is row 18, the code that marks a pending exception as the error. Inserting
// or moving a row shifts the text and class of each code after it. The fixed size turns a surplus
// row into a compile error, but a row left out would pass, leaving a zeroed row with a NULL name
// at the end.
static const TarvosaErrorRow errorTable[TARVOSA_ERROR_LAST + 1] = {
    {"none", NO_CLASS},
    {"unknown", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Not enough memory", TARVOSA_SLOT_OUT_OF_MEMORY_ERROR},
    {"Lock memory failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing native code failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"ROM init error", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing arguments failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Invalid argument", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing profiling failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing classes failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing VM scheduler failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing VM exit signal failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"C stack overflow", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Failed to start sync thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Failed to start VM thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Failed to terminate sync thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Failed to terminate VM thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Java stack overflow", TARVOSA_SLOT_STACK_OVERFLOW_ERROR},
    {"Java exception", NO_CLASS},
    {"No main class", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Class not found", TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION},
    {"Incompatible class change error", TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR},
    {"Illegal access error", TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR},
    {"Class format error", TARVOSA_SLOT_CLASS_FORMAT_ERROR},
    {"Unsupported class version", TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR},
    {"No class def found", TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
    {"State of super class is ERROR", TARVOSA_SLOT_LINKAGE_ERROR},
    {"Class redefined", TARVOSA_SLOT_LINKAGE_ERROR},
    {"Class has wrong name", TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
    {"Class circularity", TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR},
    {"Too many dynamic types, try option -large or a higher value for -numDynamicTypes",
     TARVOSA_SLOT_INTERNAL_ERROR},
    {"LINK ERROR: Could not find class referenced in constant pool",
     TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
    {"LINK ERROR: Recursive link failure", TARVOSA_SLOT_LINKAGE_ERROR},
    {"Input/Output error", TARVOSA_SLOT_INTERNAL_ERROR},
    {"File not found", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Exception in initializer", TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
    {"Exception occurred in handler of an uncaught Java exception", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Unknown input/output stream", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Could not find field", TARVOSA_SLOT_NO_SUCH_FIELD_ERROR},
    {"Could not find method", TARVOSA_SLOT_NO_SUCH_METHOD_ERROR},
    {"Unsatisfied linkage", TARVOSA_SLOT_UNSATISFIED_LINK_ERROR},
    {"Global Java strings are not sorted", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Illegal byte code", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Unknown Java type", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Error while creating Java thread object of type java.lang.Thread",
     TARVOSA_SLOT_INTERNAL_ERROR},
    {"Initializing compiled code failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Fatal error occurred in JNI code", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Attaching Java thread to native thread failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Tried to use a thread that is not in state UNUSED or UNUSED_AND_SLEEPING",
     TARVOSA_SLOT_INTERNAL_ERROR},
    {"Native method did not clean up Java stack properly", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Tried to get data from empty scope stack", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Unaligned block in compiled code", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Accessed block in compiled code is outside of heap memory", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Accessed block in compiled code is NULL", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Block index in compiled code is out of range", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Accessed block in compiled code must be a reference", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Accessed block in compiled code must not be a reference", TARVOSA_SLOT_INTERNAL_ERROR},
    {"system failure", TARVOSA_SLOT_INTERNAL_ERROR},
    {"No running thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Unexcepted terminatation of VM", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Terminating thread", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Error in JVMTI", TARVOSA_SLOT_INTERNAL_ERROR},
    {"UTF-8 data is either broken or contains chars that do not fit in 16bit",
     TARVOSA_SLOT_INTERNAL_ERROR},
    {"Enter monitor failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"Exit monitor failed", TARVOSA_SLOT_INTERNAL_ERROR},
    {"", TARVOSA_SLOT_INTERNAL_ERROR},
};

// Both ends count as valid, since the table has TARVOSA_ERROR_LAST + 1 rows. The code is signed,
// so negative values need their own check before it serves as an index.
static int32_t inTable(int32_t code) { return code >= 0 && code <= TARVOSA_ERROR_LAST; }

// A code outside the table reads as "unknown", the same text as row 1. The text belongs to the
// table, so callers must not free it.
const char* tarvosaError_name(int32_t code) {
  return inTable(code) ? errorTable[code].name : "unknown";
}

// ---- Recording ---------------------------------------------------------------------------------

// Only a thread with a heap and a Java thread object keeps the Java side of its error.
static int32_t hasJavaSide(const TarvosaThreadContext* ct) {
  // Both are needed: the detail message is a field of the Java thread object, and storing it is a
  // heap reference write.
  return ct->heap != NULL && ct->javaThread != NULL;
}

// The detail lives on the Java thread object until the next recording or clearing replaces it, so
// it has to be read before tarvosaError_clear. NULL means either no Java side or no message.
static TarvosaObject detailOf(TarvosaThreadContext* ct) {
  if (!hasJavaSide(ct)) return NULL;
  return tarvosaGC_toBlock(tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_DETAIL_ERROR_MSG));
}

// Uses the thread object unchecked; the caller must have tested hasJavaSide first.
static void setDetail(TarvosaThreadContext* ct, TarvosaObject message) {
  tarvosaGC_setRefField(ct, ct->javaThread, TARVOSA_THREAD_DETAIL_ERROR_MSG, message);
}

// The detail is overwritten even by NULL, so an earlier error's message does not stay attached to
// a new code. Only TARVOSA_ERROR_NONE drops the pending exception; with another code it stays, and
// tarvosaError_toException later makes it the cause. Without a Java side just the code is stored.
// The code is handed back so that a caller can record and return it in one statement.
int32_t tarvosaError_setString(TarvosaThreadContext* ct, int32_t code, TarvosaObject message) {
  if (hasJavaSide(ct)) {
    setDetail(ct, message);
    if (code == TARVOSA_ERROR_NONE) tarvosaException_setPending(ct, NULL);
  }
  ct->vmErrorCode = code;
  return code;
}

// Text that does not fit is cut: in a buffer of 8 bytes, a text of 10 keeps its first 7 and the
// terminator goes to index 7. NULL is stored as an empty text, which printErrorLine takes as no
// text.
void tarvosaError_setPlainText(TarvosaThreadContext* ct, const char* text) {
  if (text == NULL) text = "";
  size_t n = strnlen(text, TARVOSA_ERROR_MESSAGE_BYTES - 1);
  memcpy(ct->vmErrorMessage, text, n);
  ct->vmErrorMessage[n] = '\0';
}

// The text may come from outside the VM (a file name, a system message): it is copied, never
// read as a format.
int32_t tarvosaError_set(TarvosaThreadContext* ct, int32_t code, const char* message) {
  TarvosaObject string = NULL;
  // This asks for less than hasJavaSide: with a heap but no thread object yet, the string is made
  // and then dropped by tarvosaError_setString, and the plain text carries the message.
  if (ct->heap != NULL && message != NULL)
    string = tarvosaHooks_classes.stringFormat(ct, "%s", message);
  // Kept in addition to the Java string, so a message recorded before the heap exists, or whose
  // string could not be made, can still be printed.
  tarvosaError_setPlainText(ct, message);
  return tarvosaError_setString(ct, code, string);
}

// With a Java side this drops the detail and the pending exception along with the code, so whoever
// still needs either must fetch it first.
int32_t tarvosaError_clear(TarvosaThreadContext* ct) {
  return tarvosaError_setString(ct, TARVOSA_ERROR_NONE, NULL);
}

// ---- Throwables --------------------------------------------------------------------------------

TarvosaObject tarvosaError_newThrowable(TarvosaThreadContext* ct, int32_t code) {
  // A code outside the table still gets a throwable, an internal error, rather than being lost.
  int slot = inTable(code) ? errorTable[code].classSlot : TARVOSA_SLOT_INTERNAL_ERROR;
  if (slot == NO_CLASS) return NULL;
  // The slot may still be empty; then there is no class to instantiate and the caller gets NULL.
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, slot);
  if (cls == NULL) return NULL;
  return tarvosaHooks_engine.newException(ct, cls, detailOf(ct));
}

// The preallocated OutOfMemoryError is shared by all threads, so it never takes a cause.
static void setCause(TarvosaThreadContext* ct, TarvosaObject throwable, TarvosaObject cause) {
  // Either the new throwable could not be made or nothing was pending; in both cases there is
  // nothing to link.
  if (throwable == NULL || cause == NULL) return;
  if (throwable == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM)) return;
  tarvosaGC_setRefField(ct, throwable, TARVOSA_THROWABLE_CAUSE, cause);
}

// Hands the thread's error over as a throwable and leaves the thread without one. Code 18 returns
// the pending exception itself; another code gets a new throwable with the pending exception as
// its cause. For example, code 20 with exception X pending gives a ClassNotFoundException caused
// by X. The result can be NULL, as when there is no heap or the class slot is empty.
TarvosaObject tarvosaError_toException(TarvosaThreadContext* ct) {
  // Before the heap exists there are no Java objects, pending or new.
  if (ct->heap == NULL) {
    tarvosaError_clear(ct);
    return NULL;
  }
  TarvosaObject pending = tarvosaException_getPending(ct);
  // A failed Java call leaves its exception pending with no VM error recorded: it is the error.
  if (ct->vmErrorCode == TARVOSA_ERROR_NONE && pending != NULL)
    tarvosaError_fromPendingException(ct);
  // With a heap, callers must come with a recorded code or a pending exception; with neither there
  // is nothing to convert.
  TARVOSA_ASSERT(ct->vmErrorCode != TARVOSA_ERROR_NONE);
  int32_t code = ct->vmErrorCode;
  // Stands for code 18 only. If that code was recorded with nothing pending, the result is NULL.
  TarvosaObject result = pending;
  if (code != TARVOSA_ERROR_JAVA_EXCEPTION) {
    // The next line takes the exception off the thread, so this root keeps it reachable while the
    // new throwable is allocated. NULL is pushed too, which keeps push and pop paired.
    tarvosaGC_pushRoot(ct, pending);
    tarvosaException_setPending(ct, NULL);
    // Must come before the clear below, because the new throwable takes its message from the
    // recorded detail.
    result = tarvosaError_newThrowable(ct, code);
    setCause(ct, result, pending);
    tarvosaGC_popRoot(ct);
  }
  // For code 18 the clear removes the thread's own hold on this very object, so it is rooted
  // across that call.
  tarvosaGC_pushRoot(ct, result);
  tarvosaError_clear(ct);
  tarvosaGC_popRoot(ct);
  return result;
}

// ---- Printing ----------------------------------------------------------------------------------

// The report's first line is lead and prefix ("** ERROR: shutdown failed: " or nothing), the
// code's name and the error's text. A pending exception's text reads as a Java string shows it.
static void printExceptionLine(TarvosaThreadContext* ct, const char* lead, const char* prefix,
                               TarvosaObject exception) {
  const char* name = tarvosaError_name(TARVOSA_ERROR_JAVA_EXCEPTION);
  TarvosaObject cls = tarvosaObject_class(exception);
  TarvosaObject message =
      tarvosaGC_toBlock(tarvosaGC_getField(exception, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  // If the combined string cannot be made, the same class and message are printed piece by piece
  // instead.
  TarvosaObject text = tarvosaHooks_classes.stringFormat(ct, "%C: %J", cls, message);
  if (text != NULL) tarvosaPrint_stderr(ct, "%s%s%s: %J\n", lead, prefix, name, text);
  else tarvosaPrint_stderr(ct, "%s%s%s: %C: %J\n", lead, prefix, name, cls, message);
}

// Uses the Java detail first, then the plain text, which may have been cut, then the name alone.
// With prefix "load: ", code 20 and detail "Foo" the line is "** ERROR: load: Class not found:
// Foo".
static void printErrorLine(TarvosaThreadContext* ct, const char* lead, const char* prefix) {
  const char* name = tarvosaError_name(ct->vmErrorCode);
  TarvosaObject detail = detailOf(ct);
  if (detail != NULL) {
    tarvosaPrint_stderr(ct, "%s%s%s: %J\n", lead, prefix, name, detail);
  } else if (ct->vmErrorMessage[0] != '\0') {
    tarvosaPrint_stderr(ct, "%s%s%s: %s\n", lead, prefix, name, ct->vmErrorMessage);
  } else {
    tarvosaPrint_stderr(ct, "%s%s%s\n", lead, prefix, name);
  }
}

// Printing uses up the error: the closing clear resets it, so a caller that also wants the
// throwable cannot get it afterwards.
void tarvosaError_print(TarvosaThreadContext* ct, const char* prefix) {
  const char* lead = prefix != NULL ? "** ERROR: " : "";
  if (prefix == NULL) prefix = "";
  // Nothing here takes the exception off the thread before the final clear, unlike in
  // tarvosaError_toException, so no root is pushed.
  TarvosaObject pending = tarvosaException_getPending(ct);
  // As when it becomes an exception: a failed Java call's pending exception is the error.
  if (ct->vmErrorCode == TARVOSA_ERROR_NONE && pending != NULL)
    tarvosaError_fromPendingException(ct);
  // Tested after the step above, which may just have changed the code from none to 18.
  int32_t isException = ct->vmErrorCode == TARVOSA_ERROR_JAVA_EXCEPTION;
  if (isException && pending != NULL) {
    printExceptionLine(ct, lead, prefix, pending);
  } else if (isException) {
    // Code 18 was recorded but no exception is pending, so there is only the name to show.
    tarvosaPrint_stderr(ct, "%s%s%s\n", lead, prefix, tarvosaError_name(ct->vmErrorCode));
  } else {
    printErrorLine(ct, lead, prefix);
  }
  if (pending != NULL) {
    // Here the pending exception is not the error itself but what led to it, matching the cause
    // link that tarvosaError_toException sets. There is no line break, so the trace continues on
    // this line.
    if (!isException) tarvosaPrint_stderr(ct, "Caused by: ");
    tarvosaHooks_engine.printStackTrace(ct, pending);
  }
  tarvosaError_clear(ct);
}

// Overwrites whatever code is recorded, so both callers in this file first check that it is none.
// With nothing pending the recorded code stays as it is, and the returned none says only that no
// exception was found.
int32_t tarvosaError_fromPendingException(TarvosaThreadContext* ct) {
  if (!tarvosaException_isPending(ct)) return TARVOSA_ERROR_NONE;
  // The exception itself is the error's detail: recording 18 keeps it pending.
  return tarvosaError_setString(ct, TARVOSA_ERROR_JAVA_EXCEPTION, NULL);
}
