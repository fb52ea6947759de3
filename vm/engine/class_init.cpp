// Class initialisation: the class monitor serialises it between threads, the class state records
// its progress, and a failure leaves the class in ERROR. A class never stays in state 5 (being
// initialised) once its initialising thread has left the procedure.
#include "tarvosa/alloc.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/verifier.h"
#include "tarvosa/vm.h"

// The initialising thread's index lies in bits 4-12 of slot_18: as many bits as a monitor owner.
constexpr uint32_t INIT_THREAD_MASK = TARVOSA_LOCK_OWNER_MASK;
// Class flag of image classes: the interface declares a method that forces its initialisation.
constexpr uint32_t ACC_CLASS_FORCES_INIT = 0x8000;
// The message of every NoClassDefFoundError for a class whose initialisation failed.
static const char COULD_NOT_INITIALIZE[] = "Could not initialize class %C";

static int32_t initThreadOf(TarvosaObject cls) {
  uint32_t word = tarvosaClass_wordAt(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD);
  return static_cast<int32_t>((word >> TARVOSA_CLASS_INIT_THREAD_SHIFT) & INIT_THREAD_MASK);
}

// Records the initialising thread (0: none) beside the type id.
static void setInitThread(TarvosaObject cls, int32_t threadIndex) {
  uint32_t word = tarvosaClass_wordAt(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD);
  word =
      (word & TARVOSA_CLASS_TYPE_ID_MASK) |
      ((static_cast<uint32_t>(threadIndex) & INIT_THREAD_MASK) << TARVOSA_CLASS_INIT_THREAD_SHIFT);
  tarvosaGC_setField(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD, word);
}

static int isInitializedByMe(TarvosaThreadContext* ct, TarvosaObject cls) {
  return tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZING &&
         initThreadOf(cls) == ct->threadIndex;
}

// ---- Routines of the procedure ------------------------------------------------------------

TarvosaObject tarvosaInterpreter_findStaticInitializer(TarvosaThreadContext* ct,
                                                       TarvosaObject cls) {
  TARVOSA_UNUSED(ct);
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    if (tarvosaClass_memberFlags(m) & ACC_CLASS_INITIALIZER) return m;
  }
  return NULL;
}

// Only the holder of the class monitor gets here. An interrupt that arrives while waiting is kept
// for later; any other failure of the wait ends it (the caller sees the state as it is).
void tarvosaInterpreter_waitForInitializer(TarvosaThreadContext* ct, TarvosaObject cls) {
  int interrupted = 0;
  while (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZING &&
         initThreadOf(cls) != ct->threadIndex) {
    int32_t result = tarvosaMonitor_wait(ct, cls, 0, 0, 0, false);
    if (result == TARVOSA_WAIT_INTERRUPTED) interrupted = 1;
    else if (result != TARVOSA_WAIT_NOTIFIED && result != TARVOSA_WAIT_TIMED_OUT) break;
  }
  // A plain interrupt is posted again; an asynchronous exception gets its wake-up back.
  if (interrupted) {
    tarvosaThread_interruptContext(
        ct, ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED));
  }
}

// The new state (4, 6 or ERROR) with no initialising thread; waiters are woken when the monitor
// is held.
static void changeState(TarvosaThreadContext* ct, TarvosaObject cls, int32_t state, int held) {
  if (state == TARVOSA_CLASS_STATE_ERROR) {
    TarvosaObject message = tarvosaString_format(ct, COULD_NOT_INITIALIZE, cls);
    tarvosaClass_setErrorState(ct, cls, TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER, message, NULL);
  } else {
    tarvosaClass_setState(cls, state);
  }
  setInitThread(cls, 0);
  if (held) tarvosaMonitor_notify(ct, cls, true);
}

// The state changes under the class monitor when it can be had. The initialising thread alone
// changes a class in state 5, so the change is made even when the monitor cannot be entered;
// only the wake-up needs the monitor.
static void settle(TarvosaThreadContext* ct, TarvosaObject cls, int32_t state) {
  int entered = tarvosaMonitor_enter(ct, cls) == TARVOSA_MONITOR_ENTERED;
  changeState(ct, cls, state, entered || tarvosaMonitor_isOwner(ct, cls));
  if (entered) tarvosaMonitor_exit(ct, cls);
}

void tarvosaInterpreter_markInitializationError(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaGC_pushRoot(ct, cls);
  settle(ct, cls, TARVOSA_CLASS_STATE_ERROR);
  tarvosaGC_popRoot(ct);
}

void tarvosaInterpreter_noClassDefFound(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaGC_pushRoot(ct, cls);
  const char* format =
      tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR ? COULD_NOT_INITIALIZE : "%C";
  TarvosaObject message = tarvosaGC_pushRoot(ct, tarvosaString_format(ct, format, cls));
  TarvosaObject error = tarvosaException_newException(
      ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR), message);
  tarvosaException_setPending(ct, error);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

// Static initializers run with an empty area stack, in immortal memory when the real-time memory
// areas are on. The thread keeps no area stack of its own yet: its depth is always 0.
void tarvosaInterpreter_enterInitializerArea(TarvosaThreadContext* ct, int32_t* depth,
                                             TarvosaObject* area) {
  *depth = 0;
  *area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
}

void tarvosaInterpreter_leaveInitializerArea(TarvosaThreadContext* ct, TarvosaObject area,
                                             int32_t depth) {
  TARVOSA_UNUSED(depth);
  ct->allocationArea = area;
}

// ---- Superinterfaces ----------------------------------------------------------------------

static int32_t initialize(TarvosaThreadContext* ct, TarvosaObject cls, int32_t pc);

// Whether initialising a class initialises this superinterface: it declares a method that is
// neither abstract nor static.
static int forcesInitialization(TarvosaThreadContext* ct, TarvosaObject iface) {
  if (tarvosaClass_flags(iface) & ACC_CLASS_IN_ROM)
    return (tarvosaClass_flags(iface) & ACC_CLASS_FORCES_INIT) != 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(iface); m != NULL;
       m = tarvosaClass_nextMember(m)) {
    int isDefault = tarvosaClass_isDefaultMethod(ct, m);
    tarvosaScheduler_poll(ct);
    if (isDefault) return 1;
  }
  return 0;
}

// One direct superinterface: its own superinterfaces first, then itself when it must be.
static int32_t initializeInterface(TarvosaThreadContext* ct, TarvosaObject cls, int32_t i,
                                   int32_t pc) {
  TarvosaObject iface = NULL;
  int32_t index = tarvosaClass_getInterfaceIndex(ct, cls, i);
  if (tarvosaCPool_getLinkedClass(ct, tarvosaClass_cpool(cls), index, &iface) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return 0;
  }
  tarvosaGC_pushRoot(ct, iface);
  int32_t ok = tarvosaInterpreter_initializeSuperInterfaces(ct, iface, pc);
  if (ok && tarvosaClass_state(iface) != TARVOSA_CLASS_STATE_INITIALIZED &&
      forcesInitialization(ct, iface)) {
    ok = initialize(ct, iface, pc);
    if (!ok) tarvosaInterpreter_markInitializationError(ct, cls);
  }
  tarvosaGC_popRoot(ct);
  return ok;
}

int32_t tarvosaInterpreter_initializeSuperInterfaces(TarvosaThreadContext* ct, TarvosaObject cls,
                                                     int32_t pc) {
  if (tarvosaThread_checkCStack(ct) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return 0;
  }
  tarvosaGC_pushRoot(ct, cls);
  int32_t ok = 1;
  int32_t count = tarvosaClass_numInterfaces(ct, cls);
  for (int32_t i = 0; ok && i < count; i++) {
    ok = initializeInterface(ct, cls, i, pc);
    tarvosaScheduler_poll(ct);
  }
  tarvosaGC_popRoot(ct);
  return ok;
}

// ---- The procedure ------------------------------------------------------------------------

// Steps 1-9 under the class monitor: 1 when the class is this thread's to initialise (state 4,
// or 5 with this thread recorded), 0 when it failed (exception pending), 2 when there is
// nothing to do.
constexpr int32_t NOTHING_TO_DO = 2;

static int32_t claim(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject* initializer) {
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR) {
    tarvosaInterpreter_noClassDefFound(ct, cls);
    return 0;
  }
  if (tarvosaLoader_linkIfNeeded(ct, cls) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return 0;
  }
  // A failed enter is this thread's failure (its priority, its nesting): the class is unchanged.
  TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, cls);
  if (failure != NULL) {
    tarvosaException_setPending(ct, failure);
    return 0;
  }
  tarvosaInterpreter_waitForInitializer(ct, cls);
  int32_t state = tarvosaClass_state(cls);
  int32_t result = 1;
  if (state == TARVOSA_CLASS_STATE_INITIALIZED || isInitializedByMe(ct, cls)) {
    result = NOTHING_TO_DO;
  } else if (state != TARVOSA_CLASS_STATE_LOADED) {
    tarvosaInterpreter_noClassDefFound(ct, cls);
    result = 0;
  } else if (ct->vm->config.lazyLinking) {
    failure = tarvosaVerifier_verifyClass(ct, cls);
    if (failure != NULL) {
      tarvosaException_setPending(ct, failure);
      result = 0;
    }
  }
  if (result == 1) {
    *initializer = tarvosaInterpreter_findStaticInitializer(ct, cls);
    if (*initializer != NULL) {
      tarvosaClass_setState(cls, TARVOSA_CLASS_STATE_INITIALIZING);
      setInitThread(cls, ct->threadIndex);
    }
  }
  tarvosaMonitor_exit(ct, cls);
  return result;
}

// Steps 10 and 11: the superclass, then the superinterfaces; a failure marks the class.
static int32_t initializeSupers(TarvosaThreadContext* ct, TarvosaObject cls, int32_t pc) {
  if (tarvosaClass_isInterface(cls))
    return tarvosaInterpreter_initializeSuperInterfaces(ct, cls, pc);
  TarvosaObject super = NULL;
  if (tarvosaClass_getSuperclass(ct, cls, &super) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    tarvosaInterpreter_markInitializationError(ct, cls);
    return 0;
  }
  if (super != NULL && tarvosaClass_state(super) != TARVOSA_CLASS_STATE_INITIALIZED &&
      !initialize(ct, super, pc)) {
    tarvosaInterpreter_markInitializationError(ct, cls);
    return 0;
  }
  return tarvosaInterpreter_initializeSuperInterfaces(ct, cls, pc);
}

// Step 12: <clinit> in its own memory area.
static void runInitializer(TarvosaThreadContext* ct, TarvosaObject initializer) {
  int32_t depth = 0;
  TarvosaObject area = NULL;
  tarvosaInterpreter_enterInitializerArea(ct, &depth, &area);
  tarvosaGC_pushRoot(ct, area);
  tarvosaInvoke_callMethod(ct, initializer);
  tarvosaGC_popRoot(ct);
  tarvosaInterpreter_leaveInitializerArea(ct, area, depth);
}

// An ExceptionInInitializerError made with cause as its constructor argument; when that cannot
// be done, the exception of the attempt.
static TarvosaObject wrapInInitializerError(TarvosaThreadContext* ct, TarvosaObject cause) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR);
  TarvosaObject error = tarvosaGC_pushRoot(ct, tarvosaException_newException(ct, cls, NULL));
  TarvosaObject constructor = NULL;
  if (error == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM) || error == NULL) {
    // Nothing to construct: the shared error stands as it is.
  } else if (tarvosaClass_findMethod(ct, cls, "<init>", "(Ljava/lang/Throwable;)V", &constructor) !=
             0) {
    error = tarvosaError_toException(ct);
  } else if (!tarvosaInterpreter_hasStackRoom(ct, 2)) {
    error = tarvosaInterpreter_currentStackOverflowError(ct);
  } else {
    tarvosaInterpreter_pushRef(ct, error);
    tarvosaInterpreter_pushRef(ct, cause);
    if (tarvosaInvoke_callMethodChecked(ct, constructor) != 0) {
      error = tarvosaException_getPending(ct);
      tarvosaException_setPending(ct, NULL);
    }
  }
  tarvosaGC_popRoot(ct);
  return error;
}

// Step 13 after the initializer ran (or was absent): 1 with the class initialised, else 0 with
// the class marked and its failure pending.
static int32_t conclude(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject thrown = tarvosaException_getPending(ct);
  if (thrown == NULL) {
    TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, cls);
    if (failure == NULL) {
      changeState(ct, cls, TARVOSA_CLASS_STATE_INITIALIZED, 1);
      tarvosaMonitor_exit(ct, cls);
      return 1;
    }
    // Nobody can be told that the class is ready: it fails with the monitor's error.
    tarvosaException_setPending(ct, failure);
  } else if (!tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(thrown),
                                       tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ERROR))) {
    tarvosaGC_pushRoot(ct, thrown);
    tarvosaException_setPending(ct, NULL);
    tarvosaException_setPending(ct, wrapInInitializerError(ct, thrown));
    tarvosaGC_popRoot(ct);
  }
  tarvosaInterpreter_markInitializationError(ct, cls);
  return 0;
}

// The whole procedure without the final throw: 1 or 0 with the failure pending.
static int32_t initialize(TarvosaThreadContext* ct, TarvosaObject cls, int32_t pc) {
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZED) return 1;
  // A request made with an exception pending fails with it; the class is left as it is.
  if (tarvosaException_isPending(ct)) return 0;
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject initializer = NULL;
  int32_t result = claim(ct, cls, &initializer);
  if (result == 1) {
    tarvosaGC_pushRoot(ct, initializer);
    int32_t savedPc = ct->callMark;
    tarvosaInterpreter_setPc(ct, pc == TARVOSA_INIT_NO_THROW ? -1 : pc);
    result = initializeSupers(ct, cls, pc);
    // An exception that is no failure of the supers: the class is not tried.
    if (result && tarvosaException_isPending(ct)) result = 0;
    if (result && initializer != NULL) runInitializer(ct, initializer);
    // Not tried after all: back to state 4, and another thread may try.
    if (!result && isInitializedByMe(ct, cls)) settle(ct, cls, TARVOSA_CLASS_STATE_LOADED);
    tarvosaInterpreter_setPc(ct, savedPc);
    if (result) result = conclude(ct, cls);
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  return result != 0;
}

int32_t tarvosaInterpreter_initializeClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                           int32_t pc) {
  if (initialize(ct, cls, pc)) return 1;
  if (pc == TARVOSA_INIT_NO_THROW) return 0;
  // The failure is thrown anew at the instruction that asked: tools see it there, an Error of
  // the initialiser included.
  tarvosaInterpreter_setPc(ct, pc);
  tarvosaException_rethrowPending(ct);
  return 0;
}

int32_t tarvosaInterpreter_ensureInitialized(TarvosaThreadContext* ct, TarvosaObject cls,
                                             int32_t pc) {
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZED) return 1;
  return tarvosaInterpreter_initializeClass(ct, cls, pc);
}
