// Throwing and unwinding: the pending exception travels down the thread's Java stack frame by
// frame until an interpreted frame's handler matches or an active catch frame of VM code is
// reached, and leaves by a long jump. Nothing here allocates except the exceptions that replace
// the pending one (a monitor not owned, a catch type that fails to resolve).
#include "tarvosa/catch_frame.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

// Only a thread with a java.lang.Thread has a place for its pending exception.
static void requireJavaThread(TarvosaThreadContext* ct) {
  if (ct->javaThread == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "exception thrown by a thread without a Thread");
}

// The collector finishes its cycle soon when memory ran out.
static void noteOutOfMemory(TarvosaThreadContext* ct, TarvosaObject exception) {
  TarvosaObject oom = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  if (oom != NULL && exception != NULL && tarvosaObject_class(exception) == oom)
    ct->gcFinishRequest = 1;
}

void tarvosaException_throw(TarvosaThreadContext* ct, TarvosaObject throwable) {
  requireJavaThread(ct);
  // Unwinding without an exception would look like success to the catch point.
  if (throwable == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "exception thrown without a throwable");
  tarvosaInterpreter_pushRef(ct, throwable);  // a root while tools look at it
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.exception(ct, throwable);
  throwable = tarvosaInterpreter_popRef(ct);
  tarvosaException_setPending(ct, throwable);
  tarvosaException_throwPending(ct);
}

// Nothing below the last frame takes the exception: report it and stop.
[[noreturn]] static void unwoundPastLastFrame(TarvosaThreadContext* ct) {
  tarvosaException_printStackTrace(ct, tarvosaException_getPending(ct));
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                     "uncaught exception unwound past the last frame with no catch frame");
}

// A frame that is not interpreted and names a catch point: its owner takes the exception.
static void jumpToNativeCatchPoint(TarvosaThreadContext* ct) {
  int32_t marker = static_cast<int32_t>(ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC]);
  if (marker == TARVOSA_NATIVE_FRAME_VM || marker == TARVOSA_NATIVE_FRAME_NO_CATCH) return;
  TarvosaCatchFrame* cf = tarvosaCatchFrame_find(ct, ct->frameIndex);
  if (cf == NULL)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "native frame %d names a catch point it lacks",
                       ct->frameIndex);
  tarvosaCatchFrame_jump(cf);
}

void tarvosaException_throwPending(TarvosaThreadContext* ct) {
  requireJavaThread(ct);
  // The frame was calling native code: its pc register is in its saved-pc slot.
  if (ct->frameIndex != TARVOSA_NO_FRAME && tarvosaFrame_isInterpreted(ct, ct->frameIndex) &&
      ct->callMark == -1)
    tarvosaInterpreter_resumeFrame(ct);
  for (;;) {
    noteOutOfMemory(ct, tarvosaException_getPending(ct));
    TarvosaCatchFrame* cf = ct->catchFrame;
    if (cf != NULL && cf->frameIndex == ct->frameIndex && cf->active) tarvosaCatchFrame_jump(cf);
    if (ct->frameIndex == TARVOSA_NO_FRAME) unwoundPastLastFrame(ct);
    if (tarvosaFrame_isInterpreted(ct, ct->frameIndex)) tarvosaException_dispatchToHandler(ct);
    else jumpToNativeCatchPoint(ct);
    tarvosaException_popFrame(ct);
    tarvosaScheduler_poll(ct);
  }
}

void tarvosaException_popFrameAndThrow(TarvosaThreadContext* ct) {
  tarvosaException_popFrame(ct);
  tarvosaException_throwPending(ct);
}

// ---- Popping frames -----------------------------------------------------------------------

// The exception that unwinding carries on with when a synchronized frame's monitor is not the
// thread's: an IllegalMonitorStateException caused by the exception that was pending.
static void replaceByMonitorError(TarvosaThreadContext* ct) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION);
  TarvosaObject message = tarvosaString_format(ct, "While throwing exception.");
  TarvosaObject error = tarvosaException_newException(ct, cls, message);
  if (error == NULL) return;
  TarvosaObject pending = tarvosaException_getPending(ct);
  if (error != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM))
    tarvosaGC_setRefField(ct, error, TARVOSA_THROWABLE_CAUSE, pending);
  tarvosaException_setPending(ct, error);
}

// A synchronized frame gives its monitor back exactly once.
static void releaseFrameMonitor(TarvosaThreadContext* ct, int32_t frame, TarvosaObject method) {
  if (!(tarvosaClass_memberFlags(method) & ACC_SYNCHRONIZED)) return;
  TarvosaObject monitor = tarvosaGC_toBlock(ct->stackBase[frame + TARVOSA_FRAME_MONITOR]);
  if (monitor == NULL) return;
  if (tarvosaMonitor_exit(ct, monitor) != 0) tarvosaMonitor_popOwned(ct, monitor, true);
  else replaceByMonitorError(ct);
}

void tarvosaException_popFrame(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  TARVOSA_ASSERT(frame != TARVOSA_NO_FRAME);
  int interpreted = tarvosaFrame_isInterpreted(ct, frame);
  if (interpreted) {
    releaseFrameMonitor(ct, frame, tarvosaFrame_method(ct, frame));
    if (tarvosaHooks_toolsActive(ct)) {
      tarvosaHooks_tools.methodExit(ct, true, 0);
      tarvosaHooks_tools.framePop(ct, true);
    }
  }
  ct->frameIndex = tarvosaFrame_previous(ct, frame);
  if (ct->frameIndex == TARVOSA_NO_FRAME) {
    tarvosaInterpreter_setPc(ct, -1);
  } else if (tarvosaFrame_isInterpreted(ct, ct->frameIndex)) {
    tarvosaInterpreter_resumeFrame(ct);
  } else {
    tarvosaInterpreter_setPc(ct, -1);
  }
  tarvosaCatchFrame_unlinkGone(ct);
}

// ---- Handler search -----------------------------------------------------------------------

// An AsynchronouslyInterruptedException never reaches a handler that lies inside its own range
// (the handler that releases a synchronized block's monitor) in an interruptible method.
static int passesOwnHandler(TarvosaThreadContext* ct, TarvosaObject method,
                            const TarvosaExceptionEntry* e, TarvosaObject exception) {
  if (e->handlerPc < e->startPc || e->handlerPc >= e->endPc) return 0;
  if (!(tarvosaClass_memberFlags(method) & ACC_TARVOSA_INTERRUPTIBLE)) return 0;
  TarvosaWord known = tarvosaVM_slot(ct->vm, TARVOSA_SLOT_ASYNC_INTERRUPTED);
  if (known == 0 || known == static_cast<TarvosaWord>(-1)) return 0;
  return tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(exception), tarvosaGC_toBlock(known));
}

// Whether the catch type at index takes the exception; a resolution failure makes its error
// the pending exception and answers 0.
static int catchTypeTakes(TarvosaThreadContext* ct, TarvosaObject cpool, int32_t index,
                          TarvosaObject exception) {
  tarvosaException_setPending(ct, NULL);
  TarvosaObject type = NULL;
  if (tarvosaCPool_getLinkedClass(ct, cpool, index, &type) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return 0;
  }
  tarvosaException_setPending(ct, exception);
  return tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(exception), type);
}

int32_t tarvosaException_findHandler(TarvosaThreadContext* ct, TarvosaObject method,
                                     TarvosaObject cpool, int32_t* cursor) {
  TarvosaExceptionEntry e;
  tarvosaClass_nextExceptionTableEntry(ct, method, cursor, &e);
  int32_t pc = ct->callMark - 1;  // the register points after the raising opcode
  if (pc < e.startPc || pc >= e.endPc) return -1;
  TarvosaObject exception = tarvosaException_getPending(ct);
  tarvosaGC_pushRoot(ct, exception);
  int32_t result = -1;
  if (!passesOwnHandler(ct, method, &e, exception)) {
    if (e.catchType == 0 || catchTypeTakes(ct, cpool, e.catchType, exception)) result = e.handlerPc;
  }
  tarvosaGC_popRoot(ct);
  return result;
}

void tarvosaException_dispatchToHandler(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  TarvosaObject method = tarvosaFrame_method(ct, frame);
  int32_t height = frame + tarvosaFrame_headerSlots(tarvosaClass_memberFlags(method));
  tarvosaInterpreter_truncateStack(ct, height);
  int32_t cursor = 0;
  int32_t count = tarvosaClass_exceptionTableLength(ct, method, &cursor);
  TarvosaObject cpool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  for (int32_t i = 0; i < count; i++) {
    int32_t handler = tarvosaException_findHandler(ct, method, cpool, &cursor);
    if (handler < 0) continue;
    tarvosaInterpreter_setPc(ct, handler);
    TarvosaObject exception = tarvosaException_getPending(ct);
    if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.exceptionCatch(ct, exception);
    noteOutOfMemory(ct, exception);
    if (ct->catchFrame == NULL)
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "handler found with no interpreter to run it");
    tarvosaCatchFrame_jump(ct->catchFrame);
  }
}

void tarvosaException_landAtHandler(TarvosaThreadContext* ct) {
  tarvosaInterpreter_pushRef(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
}

// ---- Where a throw will land ----------------------------------------------------------------

// The pc register and a saved pc stand past an instruction's opcode and at most at its end, so
// one byte back lies inside it whatever its length: a 2-byte ldc that ran a class loader, a
// 5-byte invokeinterface, a new that ran a class initialiser.
int32_t tarvosaException_framePc(const TarvosaThreadContext* ct, int32_t f) {
  if (!tarvosaFrame_isInterpreted(ct, f)) return -1;
  if (f == ct->frameIndex && ct->callMark > 0) return ct->callMark - 1;
  int32_t saved = static_cast<int32_t>(ct->stackBase[f + TARVOSA_FRAME_SAVED_PC]);
  return saved > 0 ? saved - 1 : -1;
}

// Whether the catch type at index takes cls: a resolved entry by subtype, an unresolved one by
// the names of cls and its superclasses, so that nothing is loaded.
static int takesWithoutResolving(TarvosaThreadContext* ct, TarvosaObject cpool, int32_t index,
                                 TarvosaObject cls) {
  if (index == 0) return 1;
  if (tarvosaCPool_isResolved(ct, cpool, index))
    return tarvosaClass_isSubtypeOf(ct, cls, tarvosaCPool_resolvedRef(cpool, index));
  TarvosaUTF8 wanted;
  if (tarvosaCPool_classEntryName(ct, cpool, index, &wanted) != 0) {
    tarvosaError_clear(ct);
    return 0;
  }
  for (TarvosaObject c = cls; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    TarvosaUTF8 name;
    if (tarvosaClass_getNameUTF8(c, &name) && tarvosaUTF8_equals(ct, wanted, name)) return 1;
  }
  return 0;
}

// The handler of method that covers pc and takes cls, -1 when none does.
static int32_t handlerWithoutResolving(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc,
                                       TarvosaObject cls) {
  int32_t cursor = 0;
  int32_t count = tarvosaClass_exceptionTableLength(ct, method, &cursor);
  TarvosaObject cpool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  for (int32_t i = 0; i < count; i++) {
    TarvosaExceptionEntry e;
    tarvosaClass_nextExceptionTableEntry(ct, method, &cursor, &e);
    if (pc >= e.startPc && pc < e.endPc && takesWithoutResolving(ct, cpool, e.catchType, cls))
      return e.handlerPc;
  }
  return -1;
}

// The throwable is a root of the caller's; frames do not move while the search polls.
TarvosaObject tarvosaException_findCatch(TarvosaThreadContext* ct, TarvosaObject throwable,
                                         int32_t* handlerPc) {
  TarvosaObject cls = tarvosaObject_class(throwable);
  for (int32_t f = ct->frameIndex; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(ct, f)) {
    int32_t pc = tarvosaException_framePc(ct, f);
    // Thread.go, the VM's own entry of a thread, hands what it catches to the uncaught handler.
    if (pc < 0 || tarvosaFrame_method(ct, f) == ct->vm->threadGoMethod) continue;
    TarvosaObject method = tarvosaFrame_method(ct, f);
    int32_t handler = handlerWithoutResolving(ct, method, pc, cls);
    if (handler >= 0) {
      *handlerPc = handler;
      return method;
    }
    tarvosaScheduler_poll(ct);
  }
  *handlerPc = 0;
  return NULL;
}
