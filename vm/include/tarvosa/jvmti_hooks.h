// The tool interface as the runtime sees it: the thread's tool state, which the CPU layer keeps
// (cpu/tool_state.cpp), and the events, which sites post through tarvosaHooks_tools only while
// tarvosaHooks_toolsActive holds. The tool layer (tools/jvmti_hooks.cpp) fills the record.
#pragma once

#include "tarvosa/hooks.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Words of the thread's jvmtiState.
constexpr int TARVOSA_JVMTI_EVENTS_DISABLED = 0;
constexpr int TARVOSA_JVMTI_POP_FRAME_REQUEST = 5;
constexpr int TARVOSA_JVMTI_OWNED_MONITORS = 6;  // array of (object, frame index) pairs
constexpr int TARVOSA_JVMTI_OWNED_MONITOR_COUNT = 7;
constexpr int TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY = 8;
// The owned-monitor array grows by this many entries.
constexpr int32_t TARVOSA_JVMTI_OWNED_MONITOR_GROWTH = 50;
// Word of a method record holding its method wrapper, and of a member record holding its pool.
constexpr int TARVOSA_METHOD_WRAPPER_WORD = 20;
constexpr int TARVOSA_MEMBER_CLASS_DATA_WORD = 7;

// The owned-monitor array, a block of the tracked native heap (below 4 GB), or NULL.
inline TarvosaWord* tarvosaJVMTI_ownedMonitors(TarvosaThreadContext* ct) {
  return tarvosaWord_toPointer<TarvosaWord>(
      static_cast<uint32_t>(ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS]));
}

// The one test before every event: an agent is loaded and the thread's events are enabled.
inline bool tarvosaHooks_toolsActive(const TarvosaThreadContext* ct) {
  return ct->vm->jvmtiEnabled != 0 && ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] == 0;
}

// ---- Tool state of the thread record (cpu/tool_state.cpp) ------------------------------------

// Clears the tool state of a record; the owned-monitor array is kept for the next run.
void tarvosaThread_initToolState(TarvosaThreadContext* ct);
// The monitors the thread owns, each with the frame that entered it (withFrame) or none.
void tarvosaMonitor_pushOwned(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame);
void tarvosaMonitor_popOwned(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame);

// ---- The tool layer (tools/jvmti_hooks.cpp) ----------------------------------------------------

int32_t tarvosaJVMTI_loadAgents(TarvosaThreadContext* ct);
int32_t tarvosaJVMTI_resolveJniIds(TarvosaThreadContext* ct);
void tarvosaJMM_initialize(TarvosaThreadContext* ct);
int32_t tarvosaJVMTI_getAgentCount();
void* tarvosaJVMTI_getAgentLibrary(int32_t index);
int32_t tarvosaJVMTI_newMethodWrapper(TarvosaThreadContext* ct, TarvosaObject method);
void tarvosaJVMTI_setMethodClassData(TarvosaThreadContext* ct, TarvosaObject member,
                                     TarvosaObject cpool);
TarvosaObject tarvosaJVMTI_getMethodClassData(TarvosaObject member);
// A breakpoint: the breakpoint opcode replaced replacedOpcode at location of method; every
// environment that set it is in the list.
struct TarvosaJvmtiBreakpointEnv {
  void* environment;
  TarvosaJvmtiBreakpointEnv* next;
};
struct TarvosaJvmtiBreakpoint {
  TarvosaObject method;
  int32_t location;
  int32_t replacedOpcode;
  TarvosaJvmtiBreakpointEnv* environments;
  TarvosaJvmtiBreakpoint* next;
};
// The TarvosaJvmtiBreakpoint of the location in method, NULL when none.
void* tarvosaJVMTI_findBreakpoint(TarvosaThreadContext* ct, int32_t bytecodeIndex,
                                  TarvosaObject method);
int32_t tarvosaJVMTI_handlePopFrame(int32_t value, TarvosaThreadContext* ct);

void tarvosaJVMTIevent_checkSingleStep(TarvosaThreadContext* ct, int32_t opcode);
void tarvosaJVMTIevent_SingleStep(TarvosaThreadContext* ct, int32_t bytecodeIndex);
void tarvosaJVMTIevent_Breakpoint(TarvosaThreadContext* ct, int32_t bytecodeIndex,
                                  void* environment);
void tarvosaJVMTIevent_MethodEntry(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_MethodExit(TarvosaThreadContext* ct, bool poppedByException);
void tarvosaJVMTIevent_FramePop(TarvosaThreadContext* ct, bool poppedByException);
void tarvosaJVMTIevent_FieldAccess(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_FieldModification(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_Exception(TarvosaThreadContext* ct, TarvosaObject throwable,
                                 TarvosaObject method, int32_t catchLocation);
void tarvosaJVMTIevent_ExceptionCatch(TarvosaThreadContext* ct, TarvosaObject exception);
void tarvosaJVMTIevent_ClassLoad(TarvosaThreadContext* ct, TarvosaObject cls);
void tarvosaJVMTIevent_ClassPrepare(TarvosaThreadContext* ct, TarvosaObject cls);
// 0, or a VM error code when an agent's callback failed.
int32_t tarvosaJVMTIevent_ThreadStart(TarvosaThreadContext* ct, TarvosaObject thread);
void tarvosaJVMTIevent_ThreadEnd(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_VMStart(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_VMInit(TarvosaThreadContext* ct, TarvosaObject thread);
void tarvosaJVMTIevent_MonitorContendedEnter(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaJVMTIevent_MonitorContendedEntered(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaJVMTIevent_MonitorWait(TarvosaThreadContext* ct, TarvosaObject object, int64_t timeout);
void tarvosaJVMTIevent_MonitorWaited(TarvosaThreadContext* ct, TarvosaObject object, bool timedOut);
