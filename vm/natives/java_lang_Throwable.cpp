// Natives of java.lang.Throwable: recording the stack trace, and StackTraceElement objects made
// from the recorded methods and pcs one at a time, when the class library asks.
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/thread.h"
#include "tarvosa/utf8.h"

// Line numbers of a StackTraceElement: unknown, and the mark of a native method.
constexpr int32_t UNKNOWN_LINE = -1;
constexpr int32_t NATIVE_METHOD_LINE = -2;

static TarvosaObject traceArray(TarvosaObject throwable, int index) {
  return tarvosaGC_toBlock(throwable[index]);
}

// The recorded frames. Arrays reused for a shallower stack (memory was short) end in nulls,
// which are no frames: StackTraceElement takes no null class name.
static int32_t depthOf(TarvosaObject throwable) {
  TarvosaObject backtrace = traceArray(throwable, TARVOSA_THROWABLE_BACKTRACE);
  if (backtrace == NULL) return 0;
  int32_t depth = tarvosaArray_length(backtrace);
  while (depth > 0 && tarvosaArray_getRef(backtrace, depth - 1) == NULL) depth--;
  return depth;
}

extern "C" TarvosaObject Tar_java_lang_Throwable_fillInStackTrace(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  int32_t unused) {
  TARVOSA_UNUSED(unused);
  tarvosaGC_pushRoot(ct, self);
  tarvosaException_fillInStackTrace(ct, ct, self);
  tarvosaGC_popRoot(ct);
  return self;
}

extern "C" int32_t Tar_java_lang_Throwable_getStackTraceDepth(TarvosaThreadContext* ct,
                                                              TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return depthOf(self);
}

static TarvosaObject sourceFileOf(TarvosaThreadContext* ct, TarvosaObject cls) {
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SOURCE_FILE));
  if (index <= 0) return NULL;
  return tarvosaUTF8_toString(ct, TarvosaUTF8{tarvosaClass_cpool(cls), index});
}

static int32_t lineOf(TarvosaThreadContext* ct, TarvosaObject throwable, TarvosaObject method,
                      int32_t index) {
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) return NATIVE_METHOD_LINE;
  TarvosaObject pcTrace = traceArray(throwable, TARVOSA_THROWABLE_PC_TRACE);
  if (pcTrace == NULL || tarvosaArray_length(pcTrace) <= index) return UNKNOWN_LINE;
  return tarvosaClass_lineNumberForPC(ct, method, tarvosaArray_getInt(pcTrace, index));
}

// Pushes the constructor's four arguments for a recorded frame: class name with dots, method
// name, source file and line.
static void pushElementArguments(TarvosaThreadContext* ct, TarvosaObject throwable, int32_t index) {
  TarvosaObject backtrace = traceArray(throwable, TARVOSA_THROWABLE_BACKTRACE);
  TarvosaObject method = tarvosaArray_getRef(backtrace, index);
  // The method stays reachable through the rooted throwable's backtrace; each string is on the
  // Java stack before the next allocation.
  TarvosaObject cls = tarvosaClass_memberClass(method);
  tarvosaInterpreter_pushRef(ct, tarvosaClass_getNameString(ct, cls));
  tarvosaInterpreter_pushRef(ct, tarvosaClass_memberNameString(ct, method));
  tarvosaInterpreter_pushRef(ct, sourceFileOf(ct, cls));
  tarvosaInterpreter_pushInt(ct, lineOf(ct, throwable, method, index));
}

extern "C" TarvosaObject Tar_java_lang_Throwable_getStackTraceElement(TarvosaThreadContext* ct,
                                                                      TarvosaObject self,
                                                                      int32_t index) {
  int32_t depth = depthOf(self);
  if (index < 0 || index >= depth) {
    tarvosaException_throwIndexOutOfBoundsException(
        ct,
        tarvosaString_format(ct, "stack trace index %d for stack trace depth %d", index, depth));
  }
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject cls = NULL, constructor = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "java/lang/StackTraceElement", &cls));
  tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
  tarvosaException_throwOnError(
      ct, tarvosaClass_findMethod(ct, cls, "<init>",
                                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                                  &constructor));
  TarvosaObject element = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (element == NULL) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  tarvosaGC_pushRoot(ct, element);
  tarvosaInterpreter_pushRef(ct, element);
  pushElementArguments(ct, self, index);
  tarvosaInvoke_invokeMethod(ct, constructor);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return element;
}
