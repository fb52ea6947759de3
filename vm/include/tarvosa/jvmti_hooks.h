// The tool interface as the runtime sees it: the thread's tool state, which the CPU layer keeps
// (cpu/tool_state.cpp), and the events, which sites post through tarvosaHooks_tools only while
// tarvosaHooks_toolsActive holds. The tool layer (tools/jvmti/) fills the record.
#pragma once

#include "tarvosa/hooks.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Words of the thread's jvmtiState.
constexpr int TARVOSA_JVMTI_EVENTS_DISABLED = 0;
constexpr int TARVOSA_JVMTI_THREAD_RECORD = 2;  // the tool layer's per-thread record, or 0
constexpr int TARVOSA_JVMTI_POP_FRAME_REQUEST = 5;
constexpr int TARVOSA_JVMTI_OWNED_MONITORS = 6;  // array of (object, frame index) pairs
constexpr int TARVOSA_JVMTI_OWNED_MONITOR_COUNT = 7;
constexpr int TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY = 8;
// The owned-monitor array grows by this many entries.
constexpr int32_t TARVOSA_JVMTI_OWNED_MONITOR_GROWTH = 50;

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

// ---- The tool layer (tools/jvmti/) ------------------------------------------------------------

// Set-up (launcher): the agent table with the builder's agent option, each -agentlib:,
// -agentpath: and -Xrunjdwp: argument (1 recorded, 0 refused with its message), and JVMTI
// switched on when an agent is recorded.
int32_t tarvosaJVMTI_initAgentTable(TarvosaVMData* vm);
int32_t tarvosaJVMTI_addAgentOption(const char* argument, const char* prefix);
void tarvosaJVMTI_activateIfAgents(TarvosaVMData* vm);
// The agents recorded, and the library of agent index (NULL for one not loaded from a library).
int32_t tarvosaJVMTI_getAgentCount();
void* tarvosaJVMTI_getAgentLibrary(int32_t index);
// The main thread: the agents before the first class is loaded, the JNI identifiers once the
// class library runs, and the VMStart event; each a VM error code or nothing.
int32_t tarvosaJVMTI_loadAgents(TarvosaThreadContext* ct);
int32_t tarvosaJVMTI_resolveJniIds(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_VMStart(TarvosaThreadContext* ct);

// JVMTI environments the VM hands out at most.
constexpr int32_t TARVOSA_JVMTI_MAX_ENVIRONMENTS = 10;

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
