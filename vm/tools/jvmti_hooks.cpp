// The tool-interface hooks the runtime calls: the per-thread tool state and the owned-monitor
// list are kept here; every event hook returns at once while no agent is loaded, and stops the
// VM as not implemented when one is, since the tool interface itself is not part of this build.
#include "tarvosa/jvmti_hooks.h"

#include "tarvosa/class.h"

#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

// Bytes of one owned-monitor entry: the object and the frame index.
constexpr int32_t OWNED_MONITOR_ENTRY_WORDS = 2;

static bool active(TarvosaThreadContext* ct) {
  return ct->vm->jvmtiEnabled != 0 && ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] == 0;
}

// A hook whose agent side is missing: reached only when an agent was loaded.
static void requireAbsent(TarvosaThreadContext* ct, const char* hook) {
  if (active(ct)) tarvosaError_fatalNotImplemented(hook);
}

// Clears the tool state of a record; the owned-monitor array is kept for the next run.
void tarvosaJVMTI_initThreadState(TarvosaThreadContext* ct) {
  int32_t owned = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS];
  int32_t capacity = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY];
  for (int i = 0; i < TARVOSA_JVMTI_STATE_WORDS; i++) ct->jvmtiState[i] = 0;
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS] = owned;
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY] = capacity;
}

int32_t tarvosaJVMTI_loadAgents(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTI_loadAgents");
  return 0;
}

int32_t tarvosaJVMTI_resolveJniIds(TarvosaThreadContext* ct) {
  requireAbsent(ct, "tarvosaJVMTI_resolveJniIds");
  return 0;
}

void tarvosaJMM_initialize(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }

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
  tarvosaGC_setRefField(ct, member, TARVOSA_MEMBER_CLASS_DATA_WORD, cpool);
}

TarvosaObject tarvosaJVMTI_getMethodClassData(TarvosaObject member) {
  return tarvosaGC_toBlock(tarvosaGC_getField(member, TARVOSA_MEMBER_CLASS_DATA_WORD));
}

void* tarvosaJVMTI_findBreakpoint(TarvosaThreadContext* ct, int32_t bytecodeIndex,
                                  TarvosaObject method) {
  TARVOSA_UNUSED(bytecodeIndex);
  TARVOSA_UNUSED(method);
  requireAbsent(ct, "tarvosaJVMTI_findBreakpoint");
  return NULL;
}

int32_t tarvosaJVMTI_handlePopFrame(int32_t value, TarvosaThreadContext* ct) {
  if (ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] != 0)
    tarvosaError_fatalNotImplemented("tarvosaJVMTI_handlePopFrame");
  return value;
}

void tarvosaJVMTI_pushOwnedMonitor(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame) {
  if (object == NULL) return;
  int32_t count = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
  int32_t capacity = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY];
  TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(ct);
  if (count == capacity) {
    size_t entryBytes = OWNED_MONITOR_ENTRY_WORDS * sizeof(TarvosaWord);
    entries = (TarvosaWord*)tarvosaResources_realloc(
        entries, (size_t)capacity * entryBytes,
        (size_t)(capacity + TARVOSA_JVMTI_OWNED_MONITOR_GROWTH) * entryBytes, "JVMTI", __LINE__);
    if (entries == NULL)
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "could not allocate memory for monitorInfoArray");
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS] =
        static_cast<int32_t>(tarvosaWord_fromPointer(entries));
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY] =
        capacity + TARVOSA_JVMTI_OWNED_MONITOR_GROWTH;
  }
  entries[2 * count] = tarvosaGC_toWord(object);
  entries[2 * count + 1] = (TarvosaWord)(withFrame ? ct->frameIndex : TARVOSA_NO_FRAME);
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] = count + 1;
}

void tarvosaJVMTI_popOwnedMonitor(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame) {
  if (object == NULL) return;
  int32_t count = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
  TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(ct);
  TarvosaWord frame = (TarvosaWord)(withFrame ? ct->frameIndex : TARVOSA_NO_FRAME);
  for (int32_t i = count - 1; i >= 0; i--) {
    if (entries[2 * i] != tarvosaGC_toWord(object) || entries[2 * i + 1] != frame) continue;
    for (int32_t j = 2 * i; j < 2 * (count - 1); j++) entries[j] = entries[j + 2];
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] = count - 1;
    return;
  }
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
void tarvosaJVMTIevent_MethodExit(TarvosaThreadContext* ct, bool poppedByException) {
  TARVOSA_UNUSED(poppedByException);
  requireAbsent(ct, "tarvosaJVMTIevent_MethodExit");
}
void tarvosaJVMTIevent_FramePop(TarvosaThreadContext* ct, bool poppedByException) {
  TARVOSA_UNUSED(poppedByException);
  requireAbsent(ct, "tarvosaJVMTIevent_FramePop");
}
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
