// Calls from VM code into Java: with a catch frame of their own, which gives the exception back
// pending with the stack cut to its height before the arguments, or without, when the exception
// is to go on into the caller's frames.
#include "tarvosa/invoke.h"

#include "tarvosa/catch_frame.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"

void tarvosaInvoke_invokeMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  int32_t inJavaCall = ct->inJavaCall;
  ct->inJavaCall = 0;
  tarvosaInterpreter_invoke(ct, method, 0, 0);
  ct->inJavaCall = inJavaCall;
}

void tarvosaInvoke_callMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  int32_t base = ct->stackTop - tarvosaInterpreter_argumentSlotsWithReceiver(method);
  int32_t pc = ct->callMark;
  int32_t inJavaCall = ct->inJavaCall;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    ct->inJavaCall = 0;
    tarvosaInterpreter_invoke(ct, method, 0, 0);
  } else {
    TARVOSA_ASSERT(ct->stackTop >= base);
    tarvosaInterpreter_truncateStack(ct, base);
    tarvosaInterpreter_setPc(ct, pc);
  }
  ct->inJavaCall = inJavaCall;
  tarvosaCatchFrame_unlink(ct, &cf);
}

int32_t tarvosaInvoke_callMethodChecked(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInvoke_callMethod(ct, method);
  return tarvosaException_getPending(ct) != NULL ? TARVOSA_ERROR_JAVA_EXCEPTION
                                                 : TARVOSA_ERROR_NONE;
}

// ---- Static calls from VM code ---------------------------------------------------------------

int32_t tarvosaInvoke_callStaticMethodRaw(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaObject cls = tarvosaClass_memberClass(method);
  if (tarvosaInterpreter_ensureInitialized(ct, cls, TARVOSA_INIT_NO_THROW)) {
    tarvosaInvoke_callMethod(ct, method);
  } else {
    tarvosaInterpreter_truncateStack(
        ct, ct->stackTop - tarvosaInterpreter_argumentSlotsWithReceiver(method));
  }
  return tarvosaException_isPending(ct) ? 1 : 0;
}

int32_t tarvosaInvoke_callStaticMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  if (!tarvosaInvoke_callStaticMethodRaw(ct, method)) return TARVOSA_ERROR_NONE;
  return tarvosaError_fromPendingException(ct);
}

int32_t tarvosaInvoke_callStaticMethodByName(TarvosaThreadContext* ct, TarvosaObject cls,
                                             const char* name, const char* signature) {
  TarvosaObject method = NULL;
  int32_t code = tarvosaClass_findMethod(ct, cls, name, signature, &method);
  return code != 0 ? code : tarvosaInvoke_callStaticMethod(ct, method);
}
