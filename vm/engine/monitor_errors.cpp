// Monitor instructions and monitor errors: monitor enter results become Java exceptions, and
// every enter and exit done by bytecode keeps the owned-monitor list and the deferral count.
#include "tarvosa/bytecodes.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Turns the result codes of monitor enter, exit and wait into Java exceptions, and carries out the
// two monitor bytecodes. An instruction pops its object, finds the frame's deferral slot and then
// enters or exits; only after the monitor operation succeeds are the deferral count and the
// owned-monitor list changed. Entering builds its exception as a value that callers throw, while
// exit and wait failures are thrown on the spot.
static TarvosaObject ceilingMessage(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaString_format(
      ct,
      "Ceiling priority %d too low (must be >= thread's dynamic pri %d, base pri %d, ceil pri=%d)",
      tarvosaMonitor_getCeiling(ct, object), ct->dynamicPriority, ct->basePriority,
      ct->ceilingPriority);
}

// The deadlock report needs com/orvel/tarvosa/lang/DeadLockError and the Thread name word,
// which the VM record and the Thread layout do not define yet.
[[noreturn]] static void deadlockNotBuilt() {
  tarvosaError_fatal(TARVOSA_FATAL_NYI, "monitor deadlock: no DeadLockError class");
}

// Answers NULL only for a successful enter. Both callers root the object first, because formatting
// a message allocates. A code without a case here stops the VM.
static TarvosaObject messageOf(TarvosaThreadContext* ct, TarvosaObject object, int32_t code) {
  switch (code) {
    case TARVOSA_MONITOR_ENTERED:
      return NULL;
    case TARVOSA_MONITOR_NO_HEAP_OWNER:
      return tarvosaString_format(
          ct, "No-Heap thread must not enter monitor owned by thread that can access heap");
    case TARVOSA_MONITOR_NEST_OVERFLOW:
      return tarvosaString_format(ct, "Max. monitor nest count reached (%d)",
                                  TARVOSA_MONITOR_MAX_NEST);
    case TARVOSA_MONITOR_CEILING_VIOLATION:
      return ceilingMessage(ct, object);
    case TARVOSA_MONITOR_DEADLOCK:
      deadlockNotBuilt();
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

TarvosaObject tarvosaInterpreter_monitorErrorMessage(TarvosaThreadContext* ct, TarvosaObject object,
                                                     int32_t code) {
  tarvosaGC_pushRoot(ct, object);
  TarvosaObject message = messageOf(ct, object, code);
  tarvosaGC_popRoot(ct);
  return message;
}

// Any code not named here maps to InternalError, which covers the no-heap owner and the nest
// overflow. monitorEnter calls messageOf first, so an unknown code has already stopped the VM
// before it could be reported as InternalError.
static int exceptionSlotOf(int32_t code) {
  if (code == TARVOSA_MONITOR_CEILING_VIOLATION)
    return TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION;
  if (code == TARVOSA_MONITOR_DEADLOCK) deadlockNotBuilt();
  return TARVOSA_SLOT_INTERNAL_ERROR;
}

// Returns the exception instead of throwing it, NULL meaning the monitor is now held. The caller
// must check the result before it touches anything the monitor guards.
TarvosaObject tarvosaInterpreter_monitorEnter(TarvosaThreadContext* ct, TarvosaObject object) {
  tarvosaGC_pushRoot(ct, object);
  int32_t code = tarvosaMonitor_enter(ct, object);
  TarvosaObject exception = NULL;
  if (code != TARVOSA_MONITOR_ENTERED) {
    // The message stays rooted while the exception is allocated. Roots come off in reverse order:
    // this one inside the branch, then the object's.
    TarvosaObject message = tarvosaGC_pushRoot(ct, messageOf(ct, object, code));
    TarvosaObject cls = tarvosaVM_slotObject(ct->vm, exceptionSlotOf(code));
    exception = tarvosaException_newException(ct, cls, message);
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  return exception;
}

void tarvosaInterpreter_monitorEnterOrThrow(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject exception = tarvosaInterpreter_monitorEnter(ct, object);
  if (exception != NULL) tarvosaException_throw(ct, exception);
}

[[noreturn]] static void throwNotOwner(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject message = tarvosaString_format(ct, "tried to exit monitor we do not own (%C)",
                                               tarvosaObject_class(object));
  tarvosaException_throwIllegalMonitorStateException(ct, message);
}

// A zero from the exit means the thread does not own the monitor; the throw then comes before
// popOwned, so the owned-monitor list keeps its entries.
void tarvosaInterpreter_monitorExit(TarvosaThreadContext* ct, TarvosaObject object) {
  if (tarvosaMonitor_exit(ct, object) == 0) throwNotOwner(ct, object);
  tarvosaMonitor_popOwned(ct, object, true);
}

// Slot of the current frame's deferral count, -1 when its method is not interruptible.
static int32_t deferralSlot(TarvosaThreadContext* ct) {
  // The result is an index into stackBase, not a pointer, and is applied to ct->stackBase only
  // after the monitor operation.
  int32_t frame = ct->frameIndex;
  uint32_t flags = tarvosaClass_memberFlags(tarvosaFrame_method(ct, frame));
  return (flags & ACC_TARVOSA_INTERRUPTIBLE) ? frame + TARVOSA_FRAME_DEFERRAL : -1;
}

static void enterByBytecode(TarvosaThreadContext* ct, TarvosaObject object, int32_t deferral) {
  TarvosaObject exception = tarvosaInterpreter_monitorEnter(ct, object);
  if (exception != NULL) tarvosaException_throw(ct, exception);
  // Counts the monitors this frame holds through bytecode: from 0, two enters give 2 and two exits
  // bring it back to 0. A failed enter has thrown by now and leaves the count alone.
  if (deferral >= 0) ct->stackBase[deferral]++;
  tarvosaMonitor_pushOwned(ct, object, true);
}

static void exitByBytecode(TarvosaThreadContext* ct, TarvosaObject object, int32_t deferral) {
  if (tarvosaMonitor_exit(ct, object) == 0) throwNotOwner(ct, object);
  tarvosaMonitor_popOwned(ct, object, true);
  if (deferral >= 0) ct->stackBase[deferral]--;
}

void tarvosaInterpreter_monitorInstruction(TarvosaThreadContext* ct, int32_t opcode) {
  // The operand is off the stack before the null check, so a NullPointerException leaves it
  // popped. Any opcode other than MONITORENTER is handled as an exit, so callers must pass only
  // the two monitor opcodes.
  TarvosaObject object = tarvosaInterpreter_popRef(ct);
  if (object == NULL) tarvosaException_throwNullPointerExceptionText(ct, "monitor_enter/exit");
  int32_t deferral = deferralSlot(ct);
  if (opcode == TARVOSA_OP_MONITORENTER) enterByBytecode(ct, object, deferral);
  else exitByBytecode(ct, object, deferral);
}

[[noreturn]] static void throwWaitDeadlock(TarvosaThreadContext* ct, TarvosaObject monitor) {
  // The monitor is read again for the message, after class loading, so it must stay reachable
  // until then.
  tarvosaGC_pushRoot(ct, monitor);
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "com/orvel/tarvosa/lang/DeadLockError", &cls));
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject name =
      ct->javaThread == NULL
          ? NULL
          : tarvosaGC_toBlock(tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_NAME));
  // A String used as the monitor is shown by its text, any other object by its class name.
  TarvosaObject message =
      tarvosaObject_class(monitor) == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING)
          ? tarvosaString_format(ct, "Thread %p ('%J') would have deadlocked. (Monitor:'%J')",
                                 static_cast<void*>(ct), name, monitor)
          : tarvosaString_format(
                ct, "Thread %p ('%J') would have deadlocked. (Class of monitor-object:'%C')",
                static_cast<void*>(ct), name, tarvosaObject_class(monitor));
  tarvosaException_throwNew(ct, cls, message);
}

// The first three cases have no break because their calls never return; if one did, control would
// fall into the next case. Timed out, notified and deadline passed are normal ends of a wait, and
// their code goes back unchanged.
int32_t tarvosaInterpreter_checkWaitResult(TarvosaThreadContext* ct, TarvosaObject monitor,
                                           int32_t result) {
  switch (result) {
    case TARVOSA_WAIT_INTERRUPTED:
      tarvosaException_throwInterruptedException(ct);
    case TARVOSA_WAIT_NOT_OWNER:
      tarvosaException_throwIllegalMonitorStateExceptionNoMessage(ct);
    case TARVOSA_WAIT_DEADLOCK:
      throwWaitDeadlock(ct, monitor);
    case TARVOSA_WAIT_TIMED_OUT:
    case TARVOSA_WAIT_NOTIFIED:
    case TARVOSA_WAIT_DEADLINE_PASSED:
      return result;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}
