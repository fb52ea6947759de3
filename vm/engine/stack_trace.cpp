// Stack traces: what a throwable records of a thread's frames (method and bytecode index per
// frame), and the VM's own printing of a throwable with its backtrace and chain of causes.
// Recording never raises an exception: when memory is short the arrays already held are reused.
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Index of [I among the primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int INT_ARRAY_CLASS = 6;

static TarvosaObject fieldObject(TarvosaObject obj, int index) {
  return tarvosaGC_toBlock(tarvosaGC_getField(obj, index));
}

// ---- Recording ----------------------------------------------------------------------------

static int isNamed(TarvosaThreadContext* ct, TarvosaObject method, const char* name) {
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, method, &n, &s);
  return tarvosaUTF8_compareCString(ct, n, name) == 0;
}

int32_t tarvosaException_isConstructionFrame(TarvosaThreadContext* targetCt, int32_t frameIndex,
                                             TarvosaObject throwable) {
  TarvosaObject method = tarvosaFrame_method(targetCt, frameIndex);
  if (method == NULL) return 1;
  TarvosaObject declaring = tarvosaClass_memberClass(method);
  if (!tarvosaClass_isSubtypeOf(targetCt, tarvosaObject_class(throwable), declaring)) return 1;
  return !(isNamed(targetCt, method, "<init>") || isNamed(targetCt, method, "fillInStackTrace"));
}

// The first frame to record: below the frames that construct the throwable, unless all of them
// do or only the current one would be left out.
static int32_t firstRecordedFrame(TarvosaThreadContext* ct, TarvosaThreadContext* targetCt,
                                  TarvosaObject throwable) {
  int32_t top = targetCt->frameIndex;
  int32_t f = top;
  while (f != TARVOSA_NO_FRAME && !tarvosaException_isConstructionFrame(targetCt, f, throwable)) {
    f = tarvosaFrame_previous(targetCt, f);
    tarvosaScheduler_poll(ct);
  }
  if (f == TARVOSA_NO_FRAME || f == tarvosaFrame_previous(targetCt, top)) return top;
  return f;
}

// The method a frame records; NULL for a frame without one and for Thread.go, the VM's own entry
// of a started thread (a trace ends at run, as the main thread's ends at main).
static TarvosaObject recordedMethod(TarvosaThreadContext* targetCt, int32_t f) {
  TarvosaObject method = tarvosaFrame_method(targetCt, f);
  return method == targetCt->vm->threadGoMethod ? NULL : method;
}

static int32_t countFrames(TarvosaThreadContext* ct, TarvosaThreadContext* targetCt, int32_t f) {
  int32_t n = 0;
  for (; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(targetCt, f)) {
    if (recordedMethod(targetCt, f) == NULL) continue;
    n++;
    tarvosaScheduler_poll(ct);
  }
  return n;
}

// A new array for the field at index, or the one it holds when allocation fails.
static TarvosaObject traceArray(TarvosaThreadContext* ct, TarvosaObject throwable, int index,
                                int32_t length, TarvosaObject arrayClass) {
  TarvosaObject array = NULL;
  if (arrayClass != NULL) array = tarvosaInterpreter_tryNewArray(ct, length, arrayClass);
  if (array == NULL) return fieldObject(throwable, index);
  tarvosaGC_setRefField(ct, throwable, index, array);
  return array;
}

// A thread without a Java stack (not yet started, or a VM helper) has nothing to record.
void tarvosaException_fillInStackTrace(TarvosaThreadContext* ct, TarvosaThreadContext* targetCt,
                                       TarvosaObject throwable) {
  if (targetCt->stackBase == NULL) return;
  tarvosaGC_pushRoot(ct, throwable);
  int32_t first = firstRecordedFrame(ct, targetCt, throwable);
  int32_t count = countFrames(ct, targetCt, first);
  TarvosaObject object = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT);
  TarvosaObject objectArray = object == NULL ? NULL : tarvosaLoader_getArrayClass(ct, object);
  TarvosaObject methods =
      traceArray(ct, throwable, TARVOSA_THROWABLE_BACKTRACE, count, objectArray);
  TarvosaObject intArray =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + INT_ARRAY_CLASS);
  TarvosaObject pcs = traceArray(ct, throwable, TARVOSA_THROWABLE_PC_TRACE, count, intArray);
  // Both arrays are fields of the rooted throwable from here on.
  int32_t methodsLength = methods == NULL ? 0 : tarvosaArray_length(methods);
  int32_t pcsLength = pcs == NULL ? 0 : tarvosaArray_length(pcs);
  int32_t i = 0;
  for (int32_t f = first; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(targetCt, f)) {
    TarvosaObject method = recordedMethod(targetCt, f);
    if (method == NULL) continue;
    if (i < methodsLength) tarvosaArray_setRef(ct, methods, i, method);
    if (i < pcsLength) tarvosaArray_setInt(pcs, i, tarvosaException_framePc(targetCt, f));
    i++;
    tarvosaScheduler_poll(ct);
  }
  for (; i < methodsLength; i++) {
    tarvosaArray_setRef(ct, methods, i, NULL);
    tarvosaScheduler_poll(ct);
  }
  tarvosaGC_popRoot(ct);
}

// ---- Printing -----------------------------------------------------------------------------

void tarvosaException_printBacktrace(TarvosaObject throwable, TarvosaThreadContext* ct) {
  TarvosaObject methods = fieldObject(throwable, TARVOSA_THROWABLE_BACKTRACE);
  if (methods == NULL) return;
  TarvosaObject pcs = fieldObject(throwable, TARVOSA_THROWABLE_PC_TRACE);
  int32_t pcsLength = pcs == NULL ? 0 : tarvosaArray_length(pcs);
  for (int32_t i = 0; i < tarvosaArray_length(methods); i++) {
    TarvosaObject method = tarvosaArray_getRef(methods, i);
    if (method == NULL) continue;
    int32_t line =
        i < pcsLength ? tarvosaClass_lineNumberForPC(ct, method, tarvosaArray_getInt(pcs, i)) : -1;
    tarvosaPrint_stderr(ct, "\tat %Q [sourceline:%ld]\n", method, static_cast<long>(line));
    tarvosaScheduler_poll(ct);
  }
}

// The cause field as Throwable.getCause reads it: the throwable itself means "no cause yet".
static TarvosaObject causeField(TarvosaObject throwable) {
  TarvosaObject cause = fieldObject(throwable, TARVOSA_THROWABLE_CAUSE);
  return cause == throwable ? NULL : cause;
}

// Before the class library names getCause, the cause field is read as it would.
TarvosaObject tarvosaException_getCause(TarvosaThreadContext* ct, TarvosaObject throwable) {
  TarvosaObject getCause = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_THROWABLE_GET_CAUSE);
  if (getCause == NULL) return causeField(throwable);
  TarvosaObject method = tarvosaInterpreter_selectVirtual(ct, throwable, getCause);
  if (method == NULL || !tarvosaInterpreter_hasStackRoom(ct, 1)) return NULL;
  TarvosaObject saved = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  tarvosaInterpreter_pushRef(ct, throwable);
  TarvosaObject cause = NULL;
  if (tarvosaInvoke_callMethodChecked(ct, method) == 0) cause = tarvosaInterpreter_popRef(ct);
  else tarvosaError_clear(ct);
  tarvosaException_setPending(ct, saved);
  tarvosaGC_popRoot(ct);
  return cause;
}

// One line: prefix, the class, ": " and the message when there is one, suffix.
static void printThrowable(TarvosaThreadContext* ct, const char* prefix, TarvosaObject throwable,
                           const char* suffix) {
  TarvosaObject cls = tarvosaObject_class(throwable);
  TarvosaObject message = fieldObject(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  if (message != NULL) tarvosaPrint_stderr(ct, "%s%C: %J%s", prefix, cls, message, suffix);
  else tarvosaPrint_stderr(ct, "%s%C%s", prefix, cls, suffix);
}

// 1 when t is among the throwables printed, which lie on the root stack from base to the top.
static int alreadyPrinted(TarvosaThreadContext* ct, int32_t base, TarvosaObject t) {
  for (int32_t slot = base; slot < ct->stackTop; slot++) {
    if (tarvosaGC_toBlock(ct->refMap[slot]) == t) return 1;
  }
  return 0;
}

// Every throwable printed stays on the root stack (kept alive, and the list to find a loop in)
// until the chain ends.
void tarvosaException_printStackTrace(TarvosaThreadContext* ct, TarvosaObject throwable) {
  int32_t base = ct->stackTop;
  TarvosaObject t = throwable;
  while (t != NULL) {
    printThrowable(ct, ct->stackTop > base ? "Caused by: " : "", t, "\n");
    tarvosaGC_pushRoot(ct, t);
    tarvosaException_printBacktrace(t, ct);
    tarvosaScheduler_poll(ct);
    t = tarvosaException_getCause(ct, t);
    if (t != NULL && alreadyPrinted(ct, base, t)) {
      printThrowable(ct, "\t[CIRCULAR REFERENCE:", t, "]\n");
      break;
    }
  }
  while (ct->stackTop > base) tarvosaGC_popRoot(ct);
}
