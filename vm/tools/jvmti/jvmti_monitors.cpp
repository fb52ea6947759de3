// Monitors: raw monitors, which are Java monitors of small class-less heap objects (so they
// share priority inheritance, the nesting limit and deadlock detection), and what a thread owns
// or waits for. A raw monitor's handle names a slot and its generation: a destroyed monitor's
// handle matches nothing, and no freed memory is ever read through it.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/resources.h"

// A raw monitor's object: three words, only the class word traced, and it stays NULL.
constexpr uint32_t RAW_MONITOR_REF_MASK = 2;
constexpr int32_t RAW_MONITOR_WORDS = 3;
// Slots of the first raw-monitor table; a full table doubles.
constexpr int32_t FIRST_RAW_MONITOR_SLOTS = 16;
// Handles: the slot plus one in the low half, the generation in the high half.
constexpr int RAW_MONITOR_GENERATION_SHIFT = 32;
// A monitor entry of the owned-monitor array made without a frame.
constexpr jint NO_DEPTH = -1;

// ---- Raw monitor slots (VM state) ------------------------------------------------------------

static jrawMonitorID handleOf(int32_t slot, uint32_t generation) {
  uint64_t handle = (uint64_t{generation} << RAW_MONITOR_GENERATION_SHIFT) | uint64_t(slot + 1);
  return reinterpret_cast<jrawMonitorID>(static_cast<uintptr_t>(handle));
}

// The live monitor a handle names, NULL for any other handle.
static TarvosaJvmtiRawMonitor* monitorOf(jrawMonitorID id) {
  const TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  uint64_t handle = reinterpret_cast<uintptr_t>(id);
  int64_t slot = static_cast<int64_t>(handle & 0xFFFFFFFFu) - 1;
  if (slot < 0 || slot >= s->rawMonitorCapacity) return NULL;
  TarvosaJvmtiRawMonitor* m = &s->rawMonitors[slot];
  uint32_t generation = static_cast<uint32_t>(handle >> RAW_MONITOR_GENERATION_SHIFT);
  return m->rootNode != NULL && m->generation == generation ? m : NULL;
}

static TarvosaObject objectOf(const TarvosaJvmtiRawMonitor* m) {
  return tarvosaGC_rootNodeObject(m->rootNode);
}

// A free slot, the table doubled when it is full; -1 when memory is short.
static int32_t freeSlot() {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  for (int32_t i = 0; i < s->rawMonitorCapacity; i++) {
    int32_t slot = (s->rawMonitorFree + i) % s->rawMonitorCapacity;
    if (s->rawMonitors[slot].rootNode == NULL) return slot;
  }
  int32_t slot = s->rawMonitorCapacity;
  void* table = s->rawMonitors;
  bool room = tarvosaJVMTI_ensureRoom(&table, slot, &s->rawMonitorCapacity,
                                      sizeof(TarvosaJvmtiRawMonitor), FIRST_RAW_MONITOR_SLOTS);
  s->rawMonitors = static_cast<TarvosaJvmtiRawMonitor*>(table);
  return room ? slot : -1;
}

// The monitor's object lives in the heap whatever area the caller allocates in, kept by a root
// node; the pending exception is set aside meanwhile.
static jvmtiError createMonitor(TarvosaThreadContext* ct, const char* name, jrawMonitorID* result) {
  TarvosaObject pending = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  int32_t slot = freeSlot();
  size_t length = strlen(name);
  char* copy =
      slot < 0
          ? NULL
          : static_cast<char*>(tarvosaResources_malloc(length + 1, TARVOSA_JVMTI_TAG, __LINE__));
  TarvosaObject object =
      copy == NULL ? NULL
                   : tarvosaAlloc_allocHeapObject(ct, RAW_MONITOR_REF_MASK, RAW_MONITOR_WORDS);
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  TarvosaObject node = object == NULL ? NULL : tarvosaGC_addRoot(ct, object);
  tarvosaAlloc_restoreArea(ct, area);
  tarvosaException_setPending(ct, pending);
  tarvosaGC_popRoot(ct);
  if (node == NULL) {
    tarvosaJVMTI_free(copy);
    *result = NULL;
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  memcpy(copy, name, length + 1);
  TarvosaJvmtiRawMonitor* m = &tarvosaJVMTI_state.rawMonitors[slot];
  m->rootNode = node;
  m->name = copy;
  m->generation++;
  tarvosaJVMTI_state.rawMonitorFree = slot + 1;
  *result = handleOf(slot, m->generation);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL CreateRawMonitor(jvmtiEnv* jenv, const char* name,
                                           jrawMonitorID* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && (name == NULL || result == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  error = createMonitor(ct, name, result);
  tarvosaThread_enterNative(ct);
  return error;
}

// A monitor the caller holds is let go with all its nesting; one another thread holds stays.
static jvmtiError destroyMonitor(TarvosaThreadContext* ct, jrawMonitorID id) {
  TarvosaJvmtiRawMonitor* m = monitorOf(id);
  if (m == NULL) return JVMTI_ERROR_INVALID_MONITOR;
  TarvosaObject object = objectOf(m);
  TarvosaThreadContext* owner = tarvosaMonitor_getOwner(ct, object);
  if (owner != NULL && owner != ct) return JVMTI_ERROR_NOT_MONITOR_OWNER;
  if (owner == ct) tarvosaMonitor_doExit(ct, object, true, false);
  // Threads still queued or waiting keep the object on their own root stacks.
  tarvosaGC_removeRoot(ct, m->rootNode);
  tarvosaJVMTI_free(m->name);
  m->rootNode = NULL;
  m->name = NULL;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL DestroyRawMonitor(jvmtiEnv* jenv, jrawMonitorID id) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  error = destroyMonitor(ct, id);
  tarvosaThread_enterNative(ct);
  return error;
}

enum RawOperation { RAW_ENTER, RAW_EXIT, RAW_WAIT, RAW_NOTIFY, RAW_NOTIFY_ALL };

// One operation on a live monitor, in VM state. The object stays on the root stack while the
// thread may block, so that destroying the monitor meanwhile frees nothing it still uses.
static jvmtiError operate(TarvosaThreadContext* ct, jrawMonitorID id, RawOperation op,
                          jlong millis) {
  TarvosaJvmtiRawMonitor* m = monitorOf(id);
  if (m == NULL) return JVMTI_ERROR_INVALID_MONITOR;
  TarvosaObject object = tarvosaGC_pushRoot(ct, objectOf(m));
  jvmtiError error = JVMTI_ERROR_NONE;
  switch (op) {
    case RAW_ENTER:
      if (tarvosaMonitor_enter(ct, object) != TARVOSA_MONITOR_ENTERED) error = JVMTI_ERROR_INTERNAL;
      break;
    case RAW_EXIT:
      if (tarvosaMonitor_exit(ct, object) == 0) error = JVMTI_ERROR_NOT_MONITOR_OWNER;
      break;
    case RAW_WAIT:
      if (tarvosaMonitor_wait(ct, object, ct->vm->clockNanos, millis < 0 ? 0 : millis, 0, false) ==
          TARVOSA_WAIT_NOT_OWNER)
        error = JVMTI_ERROR_NOT_MONITOR_OWNER;
      break;
    case RAW_NOTIFY:
    case RAW_NOTIFY_ALL:
      // While the VM exits, waiters are being ended and nothing is woken.
      if (!__atomic_load_n(&ct->vm->exitRequested, __ATOMIC_ACQUIRE) &&
          tarvosaMonitor_notify(ct, object, op == RAW_NOTIFY_ALL) == 0)
        error = JVMTI_ERROR_NOT_MONITOR_OWNER;
      break;
  }
  tarvosaGC_popRoot(ct);
  return error;
}

// Every operation but create and destroy works in every phase that has environments.
static jvmtiError rawOperation(jvmtiEnv* jenv, jrawMonitorID id, RawOperation op, jlong millis) {
  if (id == NULL) return JVMTI_ERROR_INVALID_MONITOR;
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  error = operate(ct, id, op, millis);
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL RawMonitorEnter(jvmtiEnv* jenv, jrawMonitorID id) {
  return rawOperation(jenv, id, RAW_ENTER, 0);
}
static jvmtiError JNICALL RawMonitorExit(jvmtiEnv* jenv, jrawMonitorID id) {
  return rawOperation(jenv, id, RAW_EXIT, 0);
}
static jvmtiError JNICALL RawMonitorWait(jvmtiEnv* jenv, jrawMonitorID id, jlong millis) {
  return rawOperation(jenv, id, RAW_WAIT, millis);
}
static jvmtiError JNICALL RawMonitorNotify(jvmtiEnv* jenv, jrawMonitorID id) {
  return rawOperation(jenv, id, RAW_NOTIFY, 0);
}
static jvmtiError JNICALL RawMonitorNotifyAll(jvmtiEnv* jenv, jrawMonitorID id) {
  return rawOperation(jenv, id, RAW_NOTIFY_ALL, 0);
}

// ---- Owned and contended monitors (VM state) -------------------------------------------------

// The depth of frame, counted from the top frame as 0 over the frames that have a method; -1
// when it is not on the stack.
static jint depthOf(const TarvosaThreadContext* target, int32_t frame) {
  jint depth = 0;
  for (int32_t f = target->frameIndex; f != TARVOSA_NO_FRAME;
       f = tarvosaFrame_previous(target, f)) {
    if (f == frame) return depth;
    if (tarvosaFrame_method(target, f) != NULL) depth++;
  }
  return NO_DEPTH;
}

// The monitors the target owns now, each once, latest first, with the depth of the frame that
// entered it; the monitor it waits on or waits to enter again is not its own now.
static jvmtiError ownedMonitors(TarvosaThreadContext* ct, TarvosaThreadContext* target, jint* count,
                                jvmtiMonitorStackDepthInfo** result) {
  int32_t n = target->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
  TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(target);
  jvmtiMonitorStackDepthInfo* infos = static_cast<jvmtiMonitorStackDepthInfo*>(
      tarvosaJVMTI_allocZeroed(sizeof(jvmtiMonitorStackDepthInfo) * (n > 0 ? n : 1)));
  if (infos == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  jint found = 0;
  for (int32_t i = n - 1; i >= 0; i--) {
    TarvosaObject object = tarvosaGC_toBlock(entries[2 * i]);
    if (object == target->waitObject || object == target->enteringMonitor) continue;
    bool seen = false;
    for (jint j = 0; j < found && !seen; j++) seen = infos[j].monitor == tarvosaJNI_handle(object);
    if (seen) continue;
    int32_t frame = static_cast<int32_t>(entries[2 * i + 1]);
    infos[found].stack_depth = frame == TARVOSA_NO_FRAME ? NO_DEPTH : depthOf(target, frame);
    infos[found++].monitor = tarvosaJNI_handle(object);
  }
  for (jint j = 0; j < found; j++)
    infos[j].monitor = tarvosaJNI_makeLocalRef(ct, tarvosaJNI_object(infos[j].monitor));
  *count = found;
  *result = infos;
  return JVMTI_ERROR_NONE;
}

// The common part: the LIVE phase, a live thread and its monitors.
static jvmtiError ownedMonitorInfo(jvmtiEnv* jenv, TarvosaThreadContext* ct, jthread thread,
                                   jint* count, jvmtiMonitorStackDepthInfo** result) {
  jvmtiError error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && (count == NULL || result == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  TARVOSA_UNUSED(jenv);
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  error = tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target);
  if (error == JVMTI_ERROR_NONE) error = ownedMonitors(ct, target, count, result);
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL GetOwnedMonitorStackDepthInfo(jvmtiEnv* jenv, jthread thread, jint* count,
                                                        jvmtiMonitorStackDepthInfo** result) {
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  if (env != NULL && !env->capabilities.can_get_owned_monitor_stack_depth_info)
    return JVMTI_ERROR_MUST_POSSESS_CAPABILITY;
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  return ownedMonitorInfo(jenv, ct, thread, count, result);
}

static jvmtiError JNICALL GetOwnedMonitorInfo(jvmtiEnv* jenv, jthread thread, jint* count,
                                              jobject** monitors) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && monitors == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_get_owned_monitor_info);
  jvmtiMonitorStackDepthInfo* infos = NULL;
  if (error == JVMTI_ERROR_NONE) error = ownedMonitorInfo(jenv, ct, thread, count, &infos);
  if (error != JVMTI_ERROR_NONE) return error;
  jobject* objects =
      static_cast<jobject*>(tarvosaJVMTI_allocZeroed(sizeof(jobject) * (*count > 0 ? *count : 1)));
  if (objects != NULL) {
    for (jint i = 0; i < *count; i++) objects[i] = infos[i].monitor;
  }
  tarvosaJVMTI_free(infos);
  if (objects == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  *monitors = objects;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetCurrentContendedMonitor(jvmtiEnv* jenv, jthread thread,
                                                     jobject* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_get_current_contended_monitor);
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  error = tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target);
  if (error == JVMTI_ERROR_NONE) {
    TarvosaObject monitor =
        target->waitObject != NULL ? target->waitObject : target->enteringMonitor;
    *result = tarvosaJNI_makeLocalRef(ct, monitor);
  }
  tarvosaThread_enterNative(ct);
  return error;
}

void tarvosaJVMTI_fillMonitorFunctions(jvmtiInterface_1* t) {
  t->CreateRawMonitor = CreateRawMonitor;
  t->DestroyRawMonitor = DestroyRawMonitor;
  t->RawMonitorEnter = RawMonitorEnter;
  t->RawMonitorExit = RawMonitorExit;
  t->RawMonitorWait = RawMonitorWait;
  t->RawMonitorNotify = RawMonitorNotify;
  t->RawMonitorNotifyAll = RawMonitorNotifyAll;
  t->GetOwnedMonitorInfo = GetOwnedMonitorInfo;
  t->GetCurrentContendedMonitor = GetCurrentContendedMonitor;
  t->GetOwnedMonitorStackDepthInfo = GetOwnedMonitorStackDepthInfo;
}
