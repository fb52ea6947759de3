// The tool layer's side of the tool hooks: it fills tarvosaHooks_tools with its events. Sites
// post an event only while an agent is loaded; every event then stops the VM as not
// implemented, since the tool interface itself is not part of this build.
#include "tarvosa/jvmti_hooks.h"

#include "tarvosa/class.h"

#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

// Gives the interpreter and the VM a full set of tool entry points that cost little while no tool
// is in use. Most of them pass their name to requireAbsent, which asks this test: tools must be
// enabled for the VM, and events must not be disabled for the calling thread. If either fails, the
// hook does nothing and returns a neutral value such as 0 or NULL. The accessors for method
// wrappers and class data do real work and skip the test. tarvosaJVMTI_fillHooks puts part of the
// functions into a table; the code keeps no state of its own.
static bool active(TarvosaThreadContext* ct) {
  return ct->vm->jvmtiEnabled != 0 && ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] == 0;
}

// A hook whose agent side is missing: reached only when an agent was loaded.
static void requireAbsent(TarvosaThreadContext* ct, const char* hook) {
  // The name is passed on so that the failure tells which hook was reached. Callers can put this
  // test first and then simply return their neutral value.
  if (active(ct)) tarvosaError_fatalNotImplemented(hook);
}

// Without an active tool there is nothing to load, and the result is 0.
int32_t tarvosaJVMTI_loadAgents(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTI_loadAgents");
  return 0;
}

int32_t tarvosaJVMTI_resolveJniIds(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTI_resolveJniIds");
  return 0;
}

// Does nothing in any case; it does not even ask whether a tool is active.
void tarvosaJMM_initialize(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }

// Fits tarvosaJVMTI_getAgentLibrary, which has NULL for every index: a loop bounded by this count
// never asks for a library.
int32_t tarvosaJVMTI_getAgentCount() { return 0; }

void* tarvosaJVMTI_getAgentLibrary(int32_t index) {
  TARVOSA_UNUSED(index);
  return NULL;
}

// The wrapper is the class reader's own record; tools reach it through this name.
int32_t tarvosaJVMTI_newMethodWrapper(TarvosaThreadContext* ct, TarvosaObject method) {
  return tarvosaClass_newMethodWrapper(ct, method);
}

void tarvosaJVMTI_setMethodClassData(TarvosaThreadContext* ct, TarvosaObject member,
                                     TarvosaObject cpool) {
  // The value is an object, so it goes through the setter for references, not the plain
  // tarvosaGC_setField that serves for numbers and flags.
  tarvosaGC_setRefField(ct, member, TARVOSA_MEMBER_CLASS_DATA_WORD, cpool);
}

// Reads back what tarvosaJVMTI_setMethodClassData stored. Both must use the same word of the
// member, and the raw word is turned into an object reference here.
TarvosaObject tarvosaJVMTI_getMethodClassData(TarvosaObject member) {
  return tarvosaGC_toBlock(tarvosaGC_getField(member, TARVOSA_MEMBER_CLASS_DATA_WORD));
}

// NULL tells the caller that there is no breakpoint at this place, whatever the method and the
// index.
void* tarvosaJVMTI_findBreakpoint(TarvosaThreadContext* ct, int32_t bytecodeIndex,
                                  TarvosaObject method) {
  TARVOSA_UNUSED(bytecodeIndex);
  TARVOSA_UNUSED(method);
  requireAbsent(ct, "tarvosaJVMTI_findBreakpoint");
  return NULL;
}

// Hands value back unchanged when no frame pop is asked for, so a caller can pass its value
// through here: 7 comes back as 7.
int32_t tarvosaJVMTI_handlePopFrame(int32_t value, TarvosaThreadContext* ct) {
  // Looks at the thread's own request slot and not at active, so a pending request stops the VM
  // even where events are disabled for the thread.
  if (ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] != 0)
    tarvosaError_fatalNotImplemented("tarvosaJVMTI_handlePopFrame");
  return value;
}

void tarvosaJVMTIevent_checkSingleStep(TarvosaThreadContext* ct, int32_t opcode) {
  TARVOSA_UNUSED(opcode);
  requireAbsent(ct, "tarvosaJVMTIevent_checkSingleStep");
}
void tarvosaJVMTIevent_SingleStep(TarvosaThreadContext* ct, int32_t bytecodeIndex) {
  TARVOSA_UNUSED(bytecodeIndex);
  requireAbsent(ct, "tarvosaJVMTIevent_SingleStep");
}
void tarvosaJVMTIevent_Breakpoint(TarvosaThreadContext* ct, int32_t bytecodeIndex,
                                  void* environment) {
  TARVOSA_UNUSED(bytecodeIndex);
  TARVOSA_UNUSED(environment);
  requireAbsent(ct, "tarvosaJVMTIevent_Breakpoint");
}
void tarvosaJVMTIevent_MethodEntry(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTIevent_MethodEntry");
}
// The flag tells a return from an unwinding; it makes no difference here, nor does it in
// tarvosaJVMTIevent_FramePop.
void tarvosaJVMTIevent_MethodExit(TarvosaThreadContext* ct, bool poppedByException) {
  TARVOSA_UNUSED(poppedByException);
  requireAbsent(ct, "tarvosaJVMTIevent_MethodExit");
}
void tarvosaJVMTIevent_FramePop(TarvosaThreadContext* ct, bool poppedByException) {
  TARVOSA_UNUSED(poppedByException);
  requireAbsent(ct, "tarvosaJVMTIevent_FramePop");
}
// The two field hooks are empty and skip the test for a tool, so they return even while one is
// active.
void tarvosaJVMTIevent_FieldAccess(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }
void tarvosaJVMTIevent_FieldModification(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }
void tarvosaJVMTIevent_Exception(TarvosaThreadContext* ct, TarvosaObject throwable,
                                 TarvosaObject method, int32_t catchLocation) {
  TARVOSA_UNUSED(throwable);
  TARVOSA_UNUSED(method);
  TARVOSA_UNUSED(catchLocation);
  requireAbsent(ct, "tarvosaJVMTIevent_Exception");
}
void tarvosaJVMTIevent_ExceptionCatch(TarvosaThreadContext* ct, TarvosaObject exception) {
  TARVOSA_UNUSED(exception);
  requireAbsent(ct, "tarvosaJVMTIevent_ExceptionCatch");
}
void tarvosaJVMTIevent_ClassLoad(TarvosaThreadContext* ct, TarvosaObject cls) {
  TARVOSA_UNUSED(cls);
  requireAbsent(ct, "tarvosaJVMTIevent_ClassLoad");
}
void tarvosaJVMTIevent_ClassPrepare(TarvosaThreadContext* ct, TarvosaObject cls) {
  TARVOSA_UNUSED(cls);
  requireAbsent(ct, "tarvosaJVMTIevent_ClassPrepare");
}
// Unlike the other thread and VM events this one has a result, which is 0 when no tool is active.
int32_t tarvosaJVMTIevent_ThreadStart(TarvosaThreadContext* ct, TarvosaObject thread) {
  TARVOSA_UNUSED(thread);
  requireAbsent(ct, "tarvosaJVMTIevent_ThreadStart");
  return 0;
}
void tarvosaJVMTIevent_ThreadEnd(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTIevent_ThreadEnd");
}
void tarvosaJVMTIevent_VMStart(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTIevent_VMStart");
}
void tarvosaJVMTIevent_VMInit(TarvosaThreadContext* ct, TarvosaObject thread) {
  TARVOSA_UNUSED(thread);
  requireAbsent(ct, "tarvosaJVMTIevent_VMInit");
}
void tarvosaJVMTIevent_MonitorContendedEnter(TarvosaThreadContext* ct, TarvosaObject object) {
  TARVOSA_UNUSED(object);
  requireAbsent(ct, "tarvosaJVMTIevent_MonitorContendedEnter");
}
void tarvosaJVMTIevent_MonitorContendedEntered(TarvosaThreadContext* ct, TarvosaObject object) {
  TARVOSA_UNUSED(object);
  requireAbsent(ct, "tarvosaJVMTIevent_MonitorContendedEntered");
}
// Neither the object nor the timeout is looked at, so a timeout of any value is accepted.
void tarvosaJVMTIevent_MonitorWait(TarvosaThreadContext* ct, TarvosaObject object,
                                   int64_t timeout) {
  TARVOSA_UNUSED(object);
  TARVOSA_UNUSED(timeout);
  requireAbsent(ct, "tarvosaJVMTIevent_MonitorWait");
}
void tarvosaJVMTIevent_MonitorWaited(TarvosaThreadContext* ct, TarvosaObject object,
                                     bool timedOut) {
  TARVOSA_UNUSED(object);
  TARVOSA_UNUSED(timedOut);
  requireAbsent(ct, "tarvosaJVMTIevent_MonitorWaited");
}

// Each entry must match the signature of its field in TarvosaToolHooks. The thread, VM start and
// VM init events, the agent loading and the class data accessors are not entered here, so they are
// reached by name and not through the table. A field added to the structure needs a line here, or
// it keeps whatever the caller had put in it.
void tarvosaJVMTI_fillHooks(TarvosaToolHooks* hooks) {
  hooks->checkSingleStep = tarvosaJVMTIevent_checkSingleStep;
  hooks->findBreakpoint = tarvosaJVMTI_findBreakpoint;
  hooks->breakpoint = tarvosaJVMTIevent_Breakpoint;
  hooks->handlePopFrame = tarvosaJVMTI_handlePopFrame;
  hooks->methodEntry = tarvosaJVMTIevent_MethodEntry;
  hooks->methodExit = tarvosaJVMTIevent_MethodExit;
  hooks->framePop = tarvosaJVMTIevent_FramePop;
  hooks->fieldAccess = tarvosaJVMTIevent_FieldAccess;
  hooks->fieldModification = tarvosaJVMTIevent_FieldModification;
  hooks->exception = tarvosaJVMTIevent_Exception;
  hooks->exceptionCatch = tarvosaJVMTIevent_ExceptionCatch;
  hooks->classLoad = tarvosaJVMTIevent_ClassLoad;
  hooks->classPrepare = tarvosaJVMTIevent_ClassPrepare;
  hooks->monitorContendedEnter = tarvosaJVMTIevent_MonitorContendedEnter;
  hooks->monitorContendedEntered = tarvosaJVMTIevent_MonitorContendedEntered;
  hooks->monitorWait = tarvosaJVMTIevent_MonitorWait;
  hooks->monitorWaited = tarvosaJVMTIevent_MonitorWaited;
  hooks->agentCount = tarvosaJVMTI_getAgentCount;
  hooks->agentLibrary = tarvosaJVMTI_getAgentLibrary;
}
