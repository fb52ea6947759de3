// Calls of natives and code entries for the interpreter: the native-stack check, the saved pc
// that stack traces see, and the invoke adapter. Exceptions of the native come back pending.
#include "tarvosa/native_invoke.h"

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"

// No adapter: binding from libraries does not exist, so the method cannot be linked.
static TarvosaObject unsatisfiedLink(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaClass_setError(ct, TARVOSA_ERROR_UNSATISFIED_LINK, "%Q", method);
  return tarvosaException_setPending(ct, tarvosaError_toException(ct));
}

TarvosaObject tarvosaNative_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                   int32_t fromInterpreter) {
  if (tarvosaThread_nativeStackExhausted(ct))
    return tarvosaException_setPending(ct, tarvosaInterpreter_currentStackOverflowError(ct));
  if (fromInterpreter)
    ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC] =
        static_cast<TarvosaWord>(ct->savedCallMark);
  TarvosaInvokeAdapter adapter = tarvosaWord_toFunction<TarvosaInvokeAdapter>(
      tarvosaClass_wordAt(method, TARVOSA_METHOD_INVOKE_ADAPTER));
  if (adapter == NULL) return unsatisfiedLink(ct, method);
  adapter(ct, method);
  tarvosaInterpreter_setPc(ct, ct->savedCallMark);
  return tarvosaException_getPending(ct);
}
