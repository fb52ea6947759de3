// The event hooks: what the runtime reports, posted to every environment that enabled the event
// for all threads or for the current one. A hook runs on the thread that caused the event, in
// VM state; it keeps the references it passes on the root stack, enters native state, and
// calls each callback inside a JNI local frame with the pending exception set aside, which is
// pending again afterwards (whatever a callback leaves pending is dropped).
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/object.h"

// Java-stack slots a posting needs free: the roots, the local frame's marker and the callback's
// own local references. With fewer the event is not posted.
constexpr int32_t EVENT_STACK_SLOTS = 12;
// Local references a callback may make without asking for more.
constexpr jint CALLBACK_LOCAL_REFS = 10;

// What a callback receives besides its environment and JNI environment.
struct EventData {
  jint type;
  TarvosaObject thread;
  TarvosaObject method;  // method record; the callback gets its jmethodID
  jlocation location;
  TarvosaObject object;  // the class, exception or monitor object
  TarvosaObject catchMethod;
  jlocation catchLocation;
  TarvosaObject result;  // MethodExit's value when it is a reference
  jvalue value;
  jboolean flag;  // popped by exception, timed out
  jlong timeout;
  TarvosaJvmtiEnv* only;  // the one environment to post to, NULL for all that want it
};

static jint phase() { return __atomic_load_n(&tarvosaJVMTI_state.phase, __ATOMIC_ACQUIRE); }
static void setPhase(jint p) { __atomic_store_n(&tarvosaJVMTI_state.phase, p, __ATOMIC_RELEASE); }

static jmethodID methodId(TarvosaObject method) { return tarvosaJVMTI_frameMethodId(method); }

// ---- Calling one environment (native state) --------------------------------------------------

static void callCallback(TarvosaJvmtiEnv* env, JNIEnv* jni, const EventData* d) {
  jvmtiEnv* e = reinterpret_cast<jvmtiEnv*>(env);
  const jvmtiEventCallbacks* c = &env->callbacks;
  jthread thread = tarvosaJNI_handle(d->thread);
  jobject object = tarvosaJNI_handle(d->object);
  switch (d->type) {
    case JVMTI_EVENT_VM_START:
      return c->VMStart(e, jni);
    case JVMTI_EVENT_VM_INIT:
      return c->VMInit(e, jni, thread);
    case JVMTI_EVENT_VM_DEATH:
      return c->VMDeath(e, jni);
    case JVMTI_EVENT_THREAD_START:
      return c->ThreadStart(e, jni, thread);
    case JVMTI_EVENT_THREAD_END:
      return c->ThreadEnd(e, jni, thread);
    case JVMTI_EVENT_CLASS_LOAD:
      return c->ClassLoad(e, jni, thread, static_cast<jclass>(object));
    case JVMTI_EVENT_CLASS_PREPARE:
      return c->ClassPrepare(e, jni, thread, static_cast<jclass>(object));
    case JVMTI_EVENT_EXCEPTION:
      return c->Exception(e, jni, thread, methodId(d->method), d->location, object,
                          methodId(d->catchMethod), d->catchLocation);
    case JVMTI_EVENT_EXCEPTION_CATCH:
      return c->ExceptionCatch(e, jni, thread, methodId(d->method), d->location, object);
    case JVMTI_EVENT_METHOD_ENTRY:
      return c->MethodEntry(e, jni, thread, methodId(d->method));
    case JVMTI_EVENT_METHOD_EXIT:
      return c->MethodExit(e, jni, thread, methodId(d->method), d->flag, d->value);
    case JVMTI_EVENT_SINGLE_STEP:
      return c->SingleStep(e, jni, thread, methodId(d->method), d->location);
    case JVMTI_EVENT_BREAKPOINT:
      return c->Breakpoint(e, jni, thread, methodId(d->method), d->location);
    case JVMTI_EVENT_FRAME_POP:
      return c->FramePop(e, jni, thread, methodId(d->method), d->flag);
    case JVMTI_EVENT_MONITOR_WAIT:
      return c->MonitorWait(e, jni, thread, object, d->timeout);
    case JVMTI_EVENT_MONITOR_WAITED:
      return c->MonitorWaited(e, jni, thread, object, d->flag);
    case JVMTI_EVENT_MONITOR_CONTENDED_ENTER:
      return c->MonitorContendedEnter(e, jni, thread, object);
    case JVMTI_EVENT_MONITOR_CONTENDED_ENTERED:
      return c->MonitorContendedEntered(e, jni, thread, object);
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// The event's slot of jvmtiEventCallbacks, whose slots follow the event numbers.
static void* callbackOf(const TarvosaJvmtiEnv* env, jint type) {
  void* const* slots = reinterpret_cast<void* const*>(&env->callbacks);
  return slots[type - JVMTI_MIN_EVENT_TYPE_VAL];
}

// The pending exception is set aside in VM state; a local frame holds what the callback makes.
static void callInFrame(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, const EventData* d) {
  TarvosaObject pending = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  tarvosaThread_enterNative(ct);
  JNIEnv* jni = reinterpret_cast<JNIEnv*>(ct);
  if (jni->PushLocalFrame(CALLBACK_LOCAL_REFS) == JNI_OK) {
    callCallback(env, jni, d);
    jni->PopLocalFrame(NULL);
  }
  tarvosaThread_leaveNative(ct);
  tarvosaException_setPending(ct, pending);
  tarvosaGC_popRoot(ct);
}

// ---- Posting (VM state) ----------------------------------------------------------------------

static bool wants(const TarvosaJvmtiEnv* env, const TarvosaJvmtiThreadRecord* record,
                  uint64_t bit) {
  if (env->functions == NULL) return false;
  if (env->enabled & bit) return true;
  return record != NULL && (record->enabled[env->index] & bit) != 0;
}

// To every environment that wants the event; evenDisabled keeps posting when the thread's events
// are off (ThreadEnd, which turns them off for good first).
static void post(TarvosaThreadContext* ct, EventData* d, bool evenDisabled) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  uint64_t bit = tarvosaJVMTI_eventBit(d->type);
  if ((s->eventsInUse & bit) == 0 || !tarvosaInterpreter_hasStackRoom(ct, EVENT_STACK_SLOTS))
    return;
  d->thread = ct->javaThread;
  int32_t height = ct->stackTop;
  tarvosaGC_pushRoot(ct, d->thread);
  tarvosaGC_pushRoot(ct, d->method);
  tarvosaGC_pushRoot(ct, d->object);
  tarvosaGC_pushRoot(ct, d->catchMethod);
  tarvosaGC_pushRoot(ct, d->result);
  int32_t count = __atomic_load_n(&s->environmentCount, __ATOMIC_ACQUIRE);
  for (int32_t i = 0; i < count; i++) {
    TarvosaJvmtiEnv* env = &s->environments[i];
    if (!evenDisabled && ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] != 0) break;
    if (d->only != NULL && env != d->only) continue;
    if (callbackOf(env, d->type) == NULL || !wants(env, tarvosaJVMTI_threadRecord(ct), bit))
      continue;
    callInFrame(ct, env, d);
  }
  while (ct->stackTop > height) tarvosaGC_popRoot(ct);
}

static EventData event(jint type) {
  EventData d;
  memset(&d, 0, sizeof d);
  d.type = type;
  return d;
}

// The phases in which a thread's events count: START or LIVE, the thread's events on.
static bool startOrLive(const TarvosaThreadContext* ct) {
  jint p = phase();
  return (p == JVMTI_PHASE_START || p == JVMTI_PHASE_LIVE) &&
         ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] == 0 && ct->javaThread != NULL;
}

// The check of the events of running code. A hook outside VM state is a fault of the VM. Inside
// an atomic section the thread may not go native, so the event is dropped there.
static bool live(const TarvosaThreadContext* ct) {
  if ((ct->state & TARVOSA_STATE_OFF_CPU_MASK) != 0)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "event sent when not attached");
  return phase() == JVMTI_PHASE_LIVE && ct->noPreemptDepth <= 0 &&
         ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] == 0 && ct->javaThread != NULL;
}

// The method of the top frame and the bytecode index it is at (-1 for a native method).
static TarvosaObject topMethod(const TarvosaThreadContext* ct, jlocation* location) {
  int32_t top = ct->frameIndex;
  if (top == TARVOSA_NO_FRAME) return NULL;
  if (location != NULL) *location = tarvosaException_framePc(ct, top);
  return tarvosaFrame_method(ct, top);
}

// ---- The hooks -------------------------------------------------------------------------------

void tarvosaJVMTIevent_VMStart(TarvosaThreadContext* ct) {
  if (!ct->vm->jvmtiEnabled) return;
  setPhase(JVMTI_PHASE_START);
  EventData d = event(JVMTI_EVENT_VM_START);
  if (startOrLive(ct)) post(ct, &d, false);
}

static void vmInit(TarvosaThreadContext* ct) {
  setPhase(JVMTI_PHASE_LIVE);
  EventData d = event(JVMTI_EVENT_VM_INIT);
  if (live(ct)) post(ct, &d, false);
}

// The exiting thread's events are on again for VMDeath; the agents are unloaded afterwards.
static void vmDeath(TarvosaThreadContext* ct) {
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 0;
  EventData d = event(JVMTI_EVENT_VM_DEATH);
  if (live(ct)) post(ct, &d, false);
  setPhase(JVMTI_PHASE_DEAD);
  tarvosaJVMTI_unloadAgents(ct);
}

static int32_t threadStart(TarvosaThreadContext* ct) {
  EventData d = event(JVMTI_EVENT_THREAD_START);
  if (startOrLive(ct)) post(ct, &d, false);
  return tarvosaJVMTI_runAgentThread(ct);
}

// Nothing more is posted for the ending thread, and its tool record goes.
static void threadEnd(TarvosaThreadContext* ct) {
  bool post_ = startOrLive(ct);
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 1;
  EventData d = event(JVMTI_EVENT_THREAD_END);
  if (post_) post(ct, &d, true);
  tarvosaJVMTI_dropThreadRecord(ct);
}

// An event whose one argument is an object (a class, a monitor).
static void postWithObject(TarvosaThreadContext* ct, jint type, TarvosaObject object) {
  EventData d = event(type);
  d.object = object;
  post(ct, &d, false);
}

// Array classes are never reported.
static void classEvent(TarvosaThreadContext* ct, jint type, TarvosaObject cls) {
  if (startOrLive(ct) && !tarvosaClass_isArray(cls)) postWithObject(ct, type, cls);
}
static void classLoad(TarvosaThreadContext* ct, TarvosaObject cls) {
  classEvent(ct, JVMTI_EVENT_CLASS_LOAD, cls);
}
static void classPrepare(TarvosaThreadContext* ct, TarvosaObject cls) {
  classEvent(ct, JVMTI_EVENT_CLASS_PREPARE, cls);
}

// Where the throw happens, and where unwinding will land it.
static void exception(TarvosaThreadContext* ct, TarvosaObject throwable) {
  if (!live(ct) || !(tarvosaJVMTI_state.eventsInUse & tarvosaJVMTI_eventBit(JVMTI_EVENT_EXCEPTION)))
    return;
  EventData d = event(JVMTI_EVENT_EXCEPTION);
  d.object = throwable;
  // The pc stands somewhere inside the instruction that threw, not at its start.
  d.method = topMethod(ct, NULL);
  d.location = d.method == NULL ? -1 : tarvosaJVMTI_frameLocation(ct, ct, ct->frameIndex, d.method);
  int32_t handler = 0;
  d.catchMethod = tarvosaException_findCatch(ct, throwable, &handler);
  d.catchLocation = handler;
  post(ct, &d, false);
}

// The pc register already holds the handler's index. Thread.go's catch-all is the VM's own
// handling of an uncaught exception, not a catch.
static void exceptionCatch(TarvosaThreadContext* ct, TarvosaObject exception) {
  if (!live(ct)) return;
  EventData d = event(JVMTI_EVENT_EXCEPTION_CATCH);
  d.object = exception;
  d.method = topMethod(ct, NULL);
  if (d.method == ct->vm->threadGoMethod) return;
  d.location = ct->callMark;
  post(ct, &d, false);
}

static bool methodEventsWanted(TarvosaThreadContext* ct) {
  return live(ct) && tarvosaJVMTI_isAlive(ct->javaThread, ct);
}

static void methodEntry(TarvosaThreadContext* ct) {
  if (!methodEventsWanted(ct)) return;
  EventData d = event(JVMTI_EVENT_METHOD_ENTRY);
  d.method = topMethod(ct, NULL);
  post(ct, &d, false);
}

// The result's slots as the value of the method's return type; a reference is also kept in
// result, which the posting keeps on the root stack.
static jvalue resultValue(TarvosaThreadContext* ct, EventData* d, uint64_t slots) {
  jvalue v;
  v.j = 0;
  uint32_t low = static_cast<uint32_t>(slots);
  switch (tarvosaClass_returnTypeId(ct, d->method)) {
    case TYPE_ID_REFERENCE:
      d->result = tarvosaGC_toBlock(low);
      v.l = tarvosaJNI_handle(d->result);
      break;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      v.j = static_cast<jlong>(slots);
      break;
    case TYPE_ID_VOID:
      break;
    default:
      v.i = static_cast<jint>(low);
  }
  return v;
}

static void methodExit(TarvosaThreadContext* ct, bool poppedByException, uint64_t result) {
  if (!methodEventsWanted(ct)) return;
  EventData d = event(JVMTI_EVENT_METHOD_EXIT);
  d.method = topMethod(ct, NULL);
  d.flag = poppedByException ? JNI_TRUE : JNI_FALSE;
  if (!poppedByException && d.method != NULL) d.value = resultValue(ct, &d, result);
  post(ct, &d, false);
}

// The VM's own monitors (the class-data lock, class-less objects such as raw monitors) are not
// reported.
static bool monitorWanted(TarvosaThreadContext* ct, TarvosaObject object) {
  return object != ct->vm->classLock && tarvosaObject_class(object) != NULL && live(ct);
}

static void monitorEvent(TarvosaThreadContext* ct, jint type, TarvosaObject object) {
  if (monitorWanted(ct, object)) postWithObject(ct, type, object);
}
static void monitorContendedEnter(TarvosaThreadContext* ct, TarvosaObject object) {
  monitorEvent(ct, JVMTI_EVENT_MONITOR_CONTENDED_ENTER, object);
}
static void monitorContendedEntered(TarvosaThreadContext* ct, TarvosaObject object) {
  monitorEvent(ct, JVMTI_EVENT_MONITOR_CONTENDED_ENTERED, object);
}

static void monitorWait(TarvosaThreadContext* ct, TarvosaObject object, int64_t timeout) {
  if (!monitorWanted(ct, object)) return;
  EventData d = event(JVMTI_EVENT_MONITOR_WAIT);
  d.object = object;
  d.timeout = timeout;
  post(ct, &d, false);
}

static void monitorWaited(TarvosaThreadContext* ct, TarvosaObject object, bool timedOut) {
  if (!monitorWanted(ct, object)) return;
  EventData d = event(JVMTI_EVENT_MONITOR_WAITED);
  d.object = object;
  d.flag = timedOut ? JNI_TRUE : JNI_FALSE;
  post(ct, &d, false);
}

// ---- Stepping, breakpoints and popped frames -------------------------------------------------

// Before each instruction; the breakpoint instruction posts its own step first.
static void checkSingleStep(TarvosaThreadContext* ct, int32_t opcode) {
  constexpr int32_t OP_BREAKPOINT = 202;
  uint64_t bit = tarvosaJVMTI_eventBit(JVMTI_EVENT_SINGLE_STEP);
  if (opcode == OP_BREAKPOINT || (tarvosaJVMTI_state.eventsInUse & bit) == 0 || !live(ct)) return;
  EventData d = event(JVMTI_EVENT_SINGLE_STEP);
  d.method = topMethod(ct, &d.location);
  post(ct, &d, false);
}

static void breakpoint(TarvosaThreadContext* ct, int32_t location, void* environment) {
  if (!live(ct)) return;
  EventData d = event(JVMTI_EVENT_BREAKPOINT);
  d.method = topMethod(ct, NULL);
  d.location = location;
  d.only = static_cast<TarvosaJvmtiEnv*>(environment);
  post(ct, &d, false);
}

// The requests for the popping frame (the top one) are taken off their lists, then posted.
static void framePop(TarvosaThreadContext* ct, bool poppedByException) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  if ((s->eventsInUse & tarvosaJVMTI_eventBit(JVMTI_EVENT_FRAME_POP)) == 0 || !live(ct)) return;
  TarvosaObject method = topMethod(ct, NULL);
  if (method == NULL) return;
  int32_t depth = tarvosaJVMTI_javaFrameCount(ct, ct);
  jmethodID id = methodId(method);
  int32_t count = __atomic_load_n(&s->environmentCount, __ATOMIC_ACQUIRE);
  for (int32_t i = 0; i < count; i++) {
    TarvosaJvmtiEnv* env = &s->environments[i];
    bool found = false;
    for (TarvosaJvmtiFramePopRequest** at = &env->framePops; *at != NULL;) {
      TarvosaJvmtiFramePopRequest* r = *at;
      if (r->thread == ct->javaThread && r->depth == depth && r->method == id) {
        *at = r->next;
        tarvosaJVMTI_free(r);
        found = true;
      } else {
        at = &r->next;
      }
    }
    if (!found) continue;
    EventData d = event(JVMTI_EVENT_FRAME_POP);
    d.method = method;
    d.flag = poppedByException ? JNI_TRUE : JNI_FALSE;
    d.only = env;
    post(ct, &d, false);
  }
}

// The field hooks post nothing: their capabilities are never given.
static void fieldEvent(TarvosaThreadContext*) {}

void tarvosaJVMTI_fillHooks(TarvosaToolHooks* hooks) {
  tarvosaJVMTI_buildFunctionTable();
  hooks->checkSingleStep = checkSingleStep;
  hooks->findBreakpoint = tarvosaJVMTI_findBreakpoint;
  hooks->breakpoint = breakpoint;
  hooks->handlePopFrame = tarvosaJVMTI_handlePopFrame;
  hooks->methodEntry = methodEntry;
  hooks->methodExit = methodExit;
  hooks->framePop = framePop;
  hooks->fieldAccess = fieldEvent;
  hooks->fieldModification = fieldEvent;
  hooks->exception = exception;
  hooks->exceptionCatch = exceptionCatch;
  hooks->classLoad = classLoad;
  hooks->classPrepare = classPrepare;
  hooks->monitorContendedEnter = monitorContendedEnter;
  hooks->monitorContendedEntered = monitorContendedEntered;
  hooks->monitorWait = monitorWait;
  hooks->monitorWaited = monitorWaited;
  hooks->threadStart = threadStart;
  hooks->threadEnd = threadEnd;
  hooks->vmInit = vmInit;
  hooks->vmDeath = vmDeath;
  hooks->getEnv = tarvosaJVMTI_getEnv;
  hooks->agentCount = tarvosaJVMTI_getAgentCount;
  hooks->agentLibrary = tarvosaJVMTI_getAgentLibrary;
}
