// Invocation and the interpreter driver: every call enters here, bytecode methods get a frame and
// run in the loops of the current activation, natives are called for the loops, and one catch
// frame per activation serves every handler found in it. Calls from bytecode use no native stack.
#include <string.h>

#include "tarvosa/catch_frame.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/vm.h"

static TarvosaObject slotObject(TarvosaThreadContext* ct, int32_t slot) {
  return tarvosaGC_toBlock(ct->stackBase[slot]);
}

// The object whose monitor a synchronized call holds: the class, or the receiver.
static TarvosaObject monitorObjectOf(TarvosaThreadContext* ct, TarvosaObject method, uint32_t flags,
                                     int32_t slots) {
  if (flags & ACC_STATIC) return tarvosaClass_memberClass(method);
  return slotObject(ct, ct->stackTop - slots);
}

void tarvosaInterpreter_throwIfSet(TarvosaThreadContext* ct, TarvosaObject throwable) {
  if (throwable == NULL) return;
  tarvosaException_setPending(ct, NULL);
  tarvosaException_throw(ct, throwable);
}

// ---- Asynchronous interrupts --------------------------------------------------------------

TarvosaObject tarvosaInterpreter_pendingAsyncException(TarvosaThreadContext* ct) {
  TarvosaObject e = ct->asyncException;
  if (e == NULL || e == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED))
    return NULL;
  return e;
}

// Only interruptible code is interrupted, and never inside its synchronized regions. A native
// (Object.wait) checks for its caller: a native frame has no deferral count, so the count is
// the calling frame's, which must be an interruptible method's.
TarvosaObject tarvosaInterpreter_asyncExceptionToThrow(TarvosaThreadContext* ct) {
  TarvosaObject e = tarvosaInterpreter_pendingAsyncException(ct);
  if (e == NULL || !ct->methodFlagBit9) return NULL;
  int32_t frame = ct->frameIndex;
  if (!tarvosaFrame_isInterpreted(ct, frame)) {
    frame = tarvosaFrame_previous(ct, frame);
    if (frame == TARVOSA_NO_FRAME || !tarvosaFrame_isInterpreted(ct, frame)) return NULL;
    uint32_t flags = tarvosaClass_memberFlags(tarvosaFrame_method(ct, frame));
    if (!(flags & ACC_TARVOSA_INTERRUPTIBLE)) return NULL;
  }
  return ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL] == 0 ? e : NULL;
}

// A stop request leaves its throwable in the thread object and posts a plain interrupt, so that
// every check point looks here; the throwable is taken out once.
TarvosaObject tarvosaInterpreter_takePostedStop(TarvosaThreadContext* ct) {
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL) return NULL;
  TarvosaObject posted =
      tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_THROW_ON_STOP));
  if (posted != NULL) tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_THROW_ON_STOP, NULL);
  return posted;
}

void tarvosaInterpreter_throwPostedStop(TarvosaThreadContext* ct) {
  TarvosaObject posted = tarvosaInterpreter_takePostedStop(ct);
  if (posted != NULL) tarvosaException_throw(ct, posted);
}

// A stop is thrown wherever the thread stands; other asynchronous exceptions only where they
// are allowed.
void tarvosaInterpreter_checkAsyncInterrupt(TarvosaThreadContext* ct) {
  tarvosaInterpreter_throwPostedStop(ct);
  TarvosaObject e = tarvosaInterpreter_asyncExceptionToThrow(ct);
  if (e != NULL) tarvosaException_throw(ct, e);
}

// ---- Errors of calls ----------------------------------------------------------------------

TarvosaObject tarvosaInterpreter_newAbstractMethodError(TarvosaThreadContext* ct,
                                                        TarvosaObject method,
                                                        TarvosaObject receiver) {
  TarvosaObject recorded = NULL;
  if (tarvosaClass_recordHasWord(method, TARVOSA_METHOD_CALL_SITES))
    recorded = tarvosaClass_objectAt(method, TARVOSA_METHOD_CALL_SITES);
  if (recorded != NULL) {
    TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR);
    return tarvosaException_newException(ct, cls, recorded);
  }
  TarvosaObject receiverClass = receiver != NULL ? tarvosaObject_class(receiver) : NULL;
  TarvosaObject message =
      tarvosaString_format(ct, "%Q called on instance of %C", method, receiverClass);
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ABSTRACT_METHOD_ERROR);
  return tarvosaException_newException(ct, cls, message);
}

// A method's exception table is fixed when its class is read, so the answer "none" is kept per
// thread for the methods it calls, in the collector cycle it was found.
int32_t tarvosaInterpreter_hasExceptionHandlers(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaWord word = tarvosaGC_toWord(method);
  TarvosaWord* memo =
      &ct->noHandlerMethods[(word / TARVOSA_BLOCK_BYTES) % TARVOSA_NO_HANDLER_METHODS];
  if (ct->noHandlerCycle != ct->heap->cycleCount) {
    memset(ct->noHandlerMethods, 0, sizeof ct->noHandlerMethods);
    ct->noHandlerCycle = ct->heap->cycleCount;
  } else if (*memo == word) {
    return 0;
  }
  int32_t cursor = 0;
  if (tarvosaClass_exceptionTableLength(ct, method, &cursor) > 0) return 1;
  *memo = word;
  return 0;
}

// ---- Entering and leaving bytecode methods ------------------------------------------------

TarvosaObject tarvosaInterpreter_enterMethod(uint32_t flags, TarvosaThreadContext* ct,
                                             TarvosaObject method, int32_t argumentSlots,
                                             int32_t fromInterpreter) {
  int32_t maxLocals = tarvosaClass_methodMaxLocalsCached(ct, method);
  if (ct->stackTop + maxLocals > ct->stackCapacity) {
    TarvosaObject error = tarvosaInterpreter_newStackOverflowError(ct, maxLocals, 0);
    return tarvosaException_setPending(ct, error);
  }
  TarvosaObject monitor = NULL;
  if (flags & ACC_SYNCHRONIZED) {
    monitor = monitorObjectOf(ct, method, flags, argumentSlots);
    TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, monitor);
    if (failure != NULL) return tarvosaException_setPending(ct, failure);
  }
  ct->stackTop += maxLocals - argumentSlots;
  tarvosaInterpreter_pushFrame(ct, method, monitor, fromInterpreter);
  if (monitor != NULL) tarvosaMonitor_pushOwned(ct, monitor, true);
  // Tools see the entry at index 1, past the frame's start.
  ct->callMark++;
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.methodEntry(ct);
  ct->callMark--;
  return NULL;
}

// The slots of the result on top of the operand stack, the lower slot in the low half.
static uint64_t resultSlots(const TarvosaThreadContext* ct, int32_t resultTypeId) {
  if (resultTypeId == TYPE_ID_VOID) return 0;
  if (resultTypeId == TYPE_ID_LONG || resultTypeId == TYPE_ID_DOUBLE)
    return tarvosaMisc_load64(ct->stackBase + ct->stackTop - 2);
  return ct->stackBase[ct->stackTop - 1];
}

void tarvosaInterpreter_exitFrameMonitor(TarvosaThreadContext* ct, int32_t frame) {
  TarvosaObject monitor = slotObject(ct, frame + TARVOSA_FRAME_MONITOR);
  // An earlier exit failed and a handler of the frame returns again: it still holds nothing.
  if (monitor == NULL) tarvosaException_throwIllegalMonitorStateExceptionNoMessage(ct);
  // Given back once: a failed exit leaves nothing for unwinding to release again.
  ct->stackBase[frame + TARVOSA_FRAME_MONITOR] = 0;
  ct->refMap[frame + TARVOSA_FRAME_MONITOR] = 0;
  tarvosaInterpreter_monitorExit(ct, monitor);
}

void tarvosaInterpreter_returnFromMethod(TarvosaThreadContext* ct, int32_t resultTypeId) {
  int32_t frame = ct->frameIndex;
  if (tarvosaHooks_toolsActive(ct)) {
    tarvosaHooks_tools.methodExit(ct, false, resultSlots(ct, resultTypeId));
    tarvosaHooks_tools.framePop(ct, false);
  }
  if (tarvosaClass_memberFlags(tarvosaFrame_method(ct, frame)) & ACC_SYNCHRONIZED)
    tarvosaInterpreter_exitFrameMonitor(ct, frame);
  tarvosaInterpreter_popFrame(ct, resultTypeId);
  if (ct->callMark >= 0) tarvosaInterpreter_checkAsyncInterrupt(ct);
}

// ---- Native calls -------------------------------------------------------------------------

static TarvosaObject callNative(TarvosaThreadContext* ct, TarvosaObject method,
                                int32_t fromInterpreter) {
  int32_t inJavaCall = ct->inJavaCall;
  TarvosaObject thrown = tarvosaNative_invoke(ct, method, fromInterpreter);
  ct->inJavaCall = inJavaCall;
  return thrown;
}

// A synchronized native holds its monitor for the whole call, code entries included. A VM native
// that throws unwinds to the catch frame here first, so the monitor is released before the
// exception goes on into the caller's frames.
static TarvosaObject callSynchronizedNative(TarvosaThreadContext* ct, TarvosaObject method,
                                            TarvosaObject monitor, int32_t fromInterpreter) {
  TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, monitor);
  if (failure != NULL) {
    tarvosaInterpreter_setPc(ct, ct->savedCallMark);  // the call did not start
    return tarvosaException_setPending(ct, failure);
  }
  tarvosaMonitor_pushOwned(ct, monitor, false);
  int32_t inJavaCall = ct->inJavaCall;
  TarvosaObject thrown = NULL;
  int threw = 0;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    thrown = tarvosaNative_invoke(ct, method, fromInterpreter);
  } else {
    threw = 1;
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  ct->inJavaCall = inJavaCall;
  if (threw) thrown = tarvosaException_getPending(ct);
  if (tarvosaMonitor_exit(ct, monitor) != 0) {
    tarvosaMonitor_popOwned(ct, monitor, false);
  } else if (thrown == NULL) {
    TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION);
    thrown = tarvosaException_setPending(ct, tarvosaException_newException(ct, cls, NULL));
  }
  if (threw) tarvosaException_throwPending(ct);
  return thrown;
}

TarvosaObject tarvosaInterpreter_invokeNative(TarvosaThreadContext* ct, int32_t fromInterpreter) {
  TarvosaObject method = static_cast<TarvosaObject>(ct->nativeMethod);
  ct->nativeMethod = NULL;
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (!(flags & ACC_SYNCHRONIZED)) return callNative(ct, method, fromInterpreter);
  TarvosaObject monitor =
      monitorObjectOf(ct, method, flags, tarvosaInterpreter_argumentSlotsWithReceiver(method));
  return callSynchronizedNative(ct, method, monitor, fromInterpreter);
}

// ---- Invoking -----------------------------------------------------------------------------

// From bytecode the loop returns to its driver, which makes the call; VM code makes it now.
static void recordNativeCall(TarvosaThreadContext* ct, TarvosaObject method,
                             int32_t fromInterpreter, int32_t pc) {
  ct->nativeMethod = method;
  ct->savedCallMark = pc;
  tarvosaInterpreter_setPc(ct, -1);
  if (fromInterpreter) return;
  tarvosaInterpreter_throwIfSet(ct, tarvosaInterpreter_invokeNative(ct, 0));
  tarvosaInterpreter_setPc(ct, pc);
}

// From bytecode answers the new frame's max-locals count (its locals start where the arguments
// did), from VM code -1.
static int32_t enterBytecodeMethod(TarvosaThreadContext* ct, TarvosaObject method, uint32_t flags,
                                   int32_t slots, int32_t fromInterpreter, int32_t longInvoke,
                                   int32_t pc) {
  int32_t localsBase = ct->stackTop - slots;
  tarvosaInterpreter_throwIfSet(
      ct, tarvosaInterpreter_enterMethod(flags, ct, method, slots, fromInterpreter));
  if (longInvoke) ct->stackBase[ct->frameIndex + TARVOSA_FRAME_LINK] |= TARVOSA_FRAME_LONG_INVOKE;
  // The activation's loop returns once and restarts the method under a new catch frame.
  if ((!fromInterpreter || !ct->inJavaCall) &&
      tarvosaInterpreter_hasExceptionHandlers(ct, method)) {
    ct->inJavaCall = 1;
    tarvosaInterpreter_setPc(ct, -1);
  }
  if (fromInterpreter) return ct->frameIndex - localsBase;
  tarvosaInterpreter_executeActivation(ct);
  tarvosaInterpreter_throwIfSet(ct, tarvosaException_getPending(ct));
  tarvosaInterpreter_setPc(ct, pc);
  return -1;
}

void tarvosaInterpreter_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                               int32_t fromInterpreter, int32_t longInvoke) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & ACC_TARVOSA_INTERRUPTIBLE) {
    TarvosaObject e = tarvosaInterpreter_pendingAsyncException(ct);
    tarvosaInterpreter_throwIfSet(ct, tarvosaException_setPending(ct, e));
  }
  int32_t slots = tarvosaInterpreter_argumentSlotsWithReceiver(method);
  int32_t pc = ct->callMark;
  if (flags & ACC_ABSTRACT) {
    TarvosaObject receiver = slotObject(ct, ct->stackTop - slots);
    TarvosaObject error = tarvosaInterpreter_newAbstractMethodError(ct, method, receiver);
    tarvosaInterpreter_throwIfSet(ct, tarvosaException_setPending(ct, error));
  }
  if (flags & (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY)) {
    recordNativeCall(ct, method, fromInterpreter, pc);
  } else {
    int32_t maxLocals =
        enterBytecodeMethod(ct, method, flags, slots, fromInterpreter, longInvoke, pc);
    if (maxLocals >= 0) {
      TARVOSA_ASSERT(tarvosaFrame_method(ct, ct->frameIndex) == method);
      tarvosaInterpreter_loadEnteredState(ct, method, maxLocals);
      return;
    }
  }
  if (ct->frameIndex != TARVOSA_NO_FRAME && tarvosaFrame_isInterpreted(ct, ct->frameIndex))
    tarvosaInterpreter_reloadFrame(ct);
}

void tarvosaInterpreter_invokePlain(TarvosaThreadContext* ct, TarvosaObject method,
                                    int32_t fromInterpreter) {
  tarvosaInterpreter_invoke(ct, method, fromInterpreter, 0);
}

// ---- The driver ---------------------------------------------------------------------------

void tarvosaInterpreter_run(TarvosaThreadContext* ct) {
  if (ct->asyncException != NULL) tarvosaInterpreter_checkAsyncInterrupt(ct);
  while (ct->callMark >= 0) {
    if (ct->codeBase == NULL) tarvosaInterpreter_runSlow(ct);
    if (ct->codeBase != NULL && ct->callMark >= 0) tarvosaInterpreter_runFast(ct);
  }
}

// The pc register is -1 when the activation's bottom frame returned, a native call waits, or a
// catch frame was requested; only the native call is served here.
void tarvosaInterpreter_execute(TarvosaThreadContext* ct) {
  if (tarvosaThread_nativeStackExhausted(ct))
    tarvosaException_throw(ct, tarvosaInterpreter_newStackOverflowError(ct, 0, 0));
  while (ct->callMark >= 0) {
    tarvosaInterpreter_reloadFrame(ct);
    tarvosaInterpreter_run(ct);
    if (ct->nativeMethod != NULL)
      tarvosaInterpreter_throwIfSet(ct, tarvosaInterpreter_invokeNative(ct, 1));
  }
}

void tarvosaInterpreter_executeActivation(TarvosaThreadContext* ct) {
  int32_t frameIndex = ct->frameIndex;
  tarvosaInterpreter_execute(ct);
  if (ct->inJavaCall) tarvosaInterpreter_executeWithCatchFrame(ct, frameIndex);
}

// Every handler found while this activation runs lands here with the pc register at the
// handler and the handler frame's operand stack empty.
void tarvosaInterpreter_executeWithCatchFrame(TarvosaThreadContext* ct, int32_t frameIndex) {
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, frameIndex, 0);
  if (_setjmp(cf.jumpBuffer) == 0) {
    tarvosaInterpreter_setPc(ct, 0);
  } else {
    tarvosaException_landAtHandler(ct);
    ct->inJavaCall = 1;
  }
  tarvosaInterpreter_execute(ct);
  tarvosaCatchFrame_unlink(ct, &cf);
}
