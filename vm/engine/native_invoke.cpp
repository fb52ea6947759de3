// Calls of natives and code entries for the interpreter: the native-stack check, the saved pc
// that stack traces see, tool events, and the invoke adapter, or binding from the loaded
// libraries for a native without one. Exceptions of the native come back pending.
#include "tarvosa/native_invoke.h"

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/vm.h"

// The error's stack trace starts at the native, in a frame of its own while there is room.
TarvosaObject tarvosaNative_raiseCallError(TarvosaThreadContext* ct, TarvosaObject method,
                                           int32_t code) {
  int32_t framed = tarvosaInterpreter_hasStackRoom(ct, TARVOSA_NATIVE_FRAME_SLOTS);
  if (framed) tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_VM, method);
  if (code != TARVOSA_ERROR_UNSATISFIED_LINK) {
    TarvosaObject cause = tarvosaGC_pushRoot(ct, tarvosaError_toException(ct));
    tarvosaClass_setError(ct, TARVOSA_ERROR_UNSATISFIED_LINK,
                          "Can not perform a call to method %Q within a dynamic library", method);
    tarvosaException_setPending(ct, cause);
    tarvosaGC_popRoot(ct);
  }
  TarvosaObject error = tarvosaException_setPending(ct, tarvosaError_toException(ct));
  if (framed) tarvosaInterpreter_popNativeFrame(ct);
  return error;
}

// The slots of the native's result, pushed by its adapter: none for void or after an exception.
static uint64_t resultSlots(TarvosaThreadContext* ct, TarvosaObject method) {
  if (tarvosaException_getPending(ct) != NULL) return 0;
  switch (tarvosaClass_returnTypeId(ct, method)) {
    case TYPE_ID_VOID:
      return 0;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      return tarvosaMisc_load64(ct->stackBase + ct->stackTop - 2);
    default:
      return ct->stackBase[ct->stackTop - 1];
  }
}

// A tool event of the native, posted inside a native frame that names it.
static void postToolEvent(TarvosaThreadContext* ct, TarvosaObject method, int32_t exit) {
  uint64_t result = exit ? resultSlots(ct, method) : 0;
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, method);
  if (exit) tarvosaHooks_tools.methodExit(ct, tarvosaException_getPending(ct) != NULL, result);
  else tarvosaHooks_tools.methodEntry(ct);
  tarvosaInterpreter_popNativeFrame(ct);
}

TarvosaObject tarvosaNative_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                   int32_t fromInterpreter) {
  if (tarvosaThread_nativeStackExhausted(ct))
    return tarvosaException_setPending(ct, tarvosaInterpreter_currentStackOverflowError(ct));
  // Java code that the native calls records its own native calls in savedCallMark.
  int32_t pc = ct->savedCallMark;
  if (fromInterpreter)
    ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC] = static_cast<TarvosaWord>(pc);
  int32_t tools = ct->vm->jvmtiEnabled;
  if (tools) postToolEvent(ct, method, 0);
  TarvosaInvokeAdapter adapter = tarvosaWord_toFunction<TarvosaInvokeAdapter>(
      tarvosaClass_wordAt(method, TARVOSA_METHOD_INVOKE_ADAPTER));
  int32_t code = 0;
  if (adapter != NULL) adapter(ct, method);
  else code = tarvosaHooks_jni.bindFromLibraries(ct, method);
  if (tools) postToolEvent(ct, method, 1);
  if (code != 0) return tarvosaNative_raiseCallError(ct, method, code);
  tarvosaInterpreter_setPc(ct, pc);
  return tarvosaException_getPending(ct);
}
