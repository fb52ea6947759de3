// Global and weak global references: the VM's one table of registered objects, the weak
// references (WeakGlobalRef objects registered there), their resolution, and the JNI functions
// that manage them. The table only grows; every change holds globalRefsMonitor.
#include "jni_core.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

// Entries of the first table array; each full array is replaced by one twice as long.
constexpr int32_t FIRST_TABLE_LENGTH = 1024;

// ---- Weak global references ---------------------------------------------------------------

int32_t tarvosaJNI_isWeakGlobalRefObject(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject weakClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_WEAK_GLOBAL_REF);
  return object != NULL && weakClass != NULL && tarvosaObject_class(object) == weakClass;
}

// The Java calls made for weak references post no tool events on this thread.
static void disableEvents(TarvosaThreadContext* ct) {
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED]++;
}
static void enableEvents(TarvosaThreadContext* ct) {
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED]--;
}

// The functions allowed with an exception pending (the releases, MonitorExit) resolve too: the
// exception is set aside while Reference.get runs, then pending again.
TarvosaObject tarvosaJNI_resolveWeakGlobalRef(TarvosaThreadContext* ct, TarvosaObject weak) {
  TarvosaObject referent = NULL;
  disableEvents(ct);
  TarvosaObject saved = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  tarvosaInterpreter_pushRef(ct, weak);
  TarvosaObject get = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_REFERENCE_GET);
  if (tarvosaInvoke_callMethodChecked(ct, get) == TARVOSA_ERROR_NONE)
    referent = tarvosaInterpreter_popRef(ct);
  if (saved != NULL) tarvosaException_setPending(ct, saved);
  tarvosaGC_popRoot(ct);
  enableEvents(ct);
  return referent;
}

TarvosaObject tarvosaJNI_resolveIfWeak(TarvosaThreadContext* ct, jobject handle) {
  TarvosaObject object = tarvosaJNI_object(handle);
  if (!tarvosaJNI_isWeakGlobalRefObject(ct, object)) return object;
  return tarvosaJNI_resolveWeakGlobalRef(ct, object);
}

// ---- The table ----------------------------------------------------------------------------

// Start-up normally makes the monitor; a VM without it gets one on first use. NULL when memory
// is short.
static TarvosaObject tableMonitor(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm->globalRefsMonitor == NULL) {
    TarvosaObject monitor = tarvosaAlloc_newMonitorObject(ct);
    if (vm->globalRefsMonitor == NULL) vm->globalRefsMonitor = monitor;
  }
  return vm->globalRefsMonitor;
}

// A rooted array of length entries, or NULL with nothing left rooted.
static TarvosaObject newTableArray(TarvosaThreadContext* ct, int32_t length,
                                   TarvosaObject* rootNode) {
  TarvosaObject array = tarvosaAlloc_allocRefArray(ct, length);
  if (array == NULL) return NULL;
  tarvosaGC_pushRoot(ct, array);
  *rootNode = tarvosaGC_addRoot(ct, array);
  tarvosaGC_popRoot(ct);
  return *rootNode == NULL ? NULL : array;
}

// Room for one more entry: 1, or 0 with the table as it was. The monitor is held.
static int32_t ensureRoom(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject node = NULL;
  if (vm->globalRefs == NULL) {
    TarvosaObject array = newTableArray(ct, FIRST_TABLE_LENGTH, &node);
    if (array == NULL) return 0;
    vm->globalRefs = array;
    vm->globalRefsRoot = node;
    return 1;
  }
  int32_t length = tarvosaArray_length(vm->globalRefs);
  if (vm->globalRefCount < length) return 1;
  TarvosaObject bigger = newTableArray(ct, 2 * length, &node);
  if (bigger == NULL) return 0;
  for (int32_t i = 0; i < vm->globalRefCount; i++) {
    tarvosaScheduler_poll(ct);
    tarvosaArray_setRef(ct, bigger, i, tarvosaArray_getRef(vm->globalRefs, i));
  }
  tarvosaGC_removeRoot(ct, vm->globalRefsRoot);
  vm->globalRefs = bigger;
  vm->globalRefsRoot = node;
  return 1;
}

TarvosaObject tarvosaJNI_newGlobalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return NULL;
  tarvosaGC_pushRoot(ct, object);
  TarvosaObject monitor = tableMonitor(ct);
  TarvosaObject result = NULL;
  if (monitor != NULL) {
    tarvosaMonitor_enterChecked(ct, monitor);
    // The table lives in the heap whatever area the thread allocates in.
    TarvosaObject area = ct->allocationArea;
    ct->allocationArea = NULL;
    TarvosaVMData* vm = ct->vm;
    if (ensureRoom(ct)) {
      tarvosaArray_setRef(ct, vm->globalRefs, vm->globalRefCount++, object);
      result = object;
    }
    ct->allocationArea = area;
    tarvosaMonitor_exitChecked(ct, monitor);
  }
  tarvosaGC_popRoot(ct);
  return result;
}

// The most recent registration is found first.
int32_t tarvosaJNI_findGlobalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return -1;
  TarvosaVMData* vm = ct->vm;
  for (int32_t i = vm->globalRefCount - 1; i >= 0; i--) {
    tarvosaScheduler_poll(ct);
    if (tarvosaArray_getRef(vm->globalRefs, i) == object) return i;
  }
  return -1;
}

// The last entry fills the hole.
void tarvosaJNI_deleteGlobalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return;
  TarvosaObject monitor = tableMonitor(ct);
  if (monitor == NULL) return;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaVMData* vm = ct->vm;
  int32_t last = vm->globalRefCount - 1;
  int32_t i = tarvosaJNI_findGlobalRef(ct, object);
  if (i >= 0) {
    if (i < last)
      tarvosaArray_setRef(ct, vm->globalRefs, i, tarvosaArray_getRef(vm->globalRefs, last));
    tarvosaArray_setRef(ct, vm->globalRefs, last, NULL);
    vm->globalRefCount = last;
  }
  tarvosaMonitor_exitChecked(ct, monitor);
}

// ---- JNI functions ------------------------------------------------------------------------

// A table that cannot grow answers NULL without an exception.
static jobject JNICALL NewGlobalRef(JNIEnv* env, jobject ref) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, ref);
  TarvosaObject global = tarvosaJNI_newGlobalRef(ct, object);
  tarvosaJNI_leave(ct);
  return tarvosaJNI_handle(global);
}

static void JNICALL DeleteGlobalRef(JNIEnv* env, jobject ref) {
  if (ref == NULL) return;
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_deleteGlobalRef(ct, tarvosaJNI_object(ref));
  tarvosaJNI_leave(ct);
}

// A new WeakGlobalRef from the class's factory, registered; NULL with an exception pending.
static TarvosaObject newWeakGlobalRef(TarvosaThreadContext* ct, TarvosaObject referent) {
  TarvosaObject create = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_WEAK_GLOBAL_REF_CREATE);
  tarvosaInterpreter_pushRef(ct, referent);
  if (tarvosaInvoke_callMethodChecked(ct, create) != TARVOSA_ERROR_NONE) return NULL;
  TarvosaObject weak = tarvosaInterpreter_popRef(ct);
  if (tarvosaJNI_newGlobalRef(ct, weak) != NULL) return weak;
  TarvosaObject oom = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  tarvosaJNI_throwIfNonePending(ct, oom, NULL);
  return NULL;
}

// An exception already pending answers NULL, with or without checked mode.
static jweak JNICALL NewWeakGlobalRef(JNIEnv* env, jobject ref) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject referent = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, ref));
  TarvosaObject weak = NULL;
  if (referent != NULL && !tarvosaException_isPending(ct)) {
    disableEvents(ct);
    weak = newWeakGlobalRef(ct, referent);
    enableEvents(ct);
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return tarvosaJNI_handle(weak);
}

// The WeakGlobalRef object itself is unregistered; nothing keeps it alive afterwards.
static void JNICALL DeleteWeakGlobalRef(JNIEnv* env, jweak ref) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_deleteGlobalRef(ct, tarvosaJNI_object(ref));
  tarvosaJNI_leave(ct);
}

// A jweak whose referent is gone equals NULL.
static jboolean JNICALL IsSameObject(JNIEnv* env, jobject ref1, jobject ref2) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject a = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, ref1));
  TarvosaObject b = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, ref2));
  jboolean same = a == b ? JNI_TRUE : JNI_FALSE;
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return same;
}

// Neither weak nor global: a local reference when the current local frame holds it, else
// invalid. The native method's reference arguments lie below the frame and answer invalid.
static jobjectRefType refTypeOf(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return JNIInvalidRefType;
  if (tarvosaJNI_isWeakGlobalRefObject(ct, object)) return JNIWeakGlobalRefType;
  TarvosaObject monitor = tableMonitor(ct);
  int32_t found = -1;
  if (monitor != NULL) {
    tarvosaGC_pushRoot(ct, object);
    tarvosaMonitor_enterChecked(ct, monitor);
    found = tarvosaJNI_findGlobalRef(ct, object);
    tarvosaMonitor_exitChecked(ct, monitor);
    tarvosaGC_popRoot(ct);
  }
  if (found >= 0) return JNIGlobalRefType;
  return tarvosaJNI_findLocalRef(ct, object) >= 0 ? JNILocalRefType : JNIInvalidRefType;
}

static jobjectRefType JNICALL GetObjectRefType(JNIEnv* env, jobject ref) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jobjectRefType type = refTypeOf(ct, tarvosaJNI_object(ref));
  tarvosaJNI_leave(ct);
  return type;
}

void tarvosaJNI_fillGlobalRefFunctions(JNINativeInterface_* table) {
  table->NewGlobalRef = NewGlobalRef;
  table->DeleteGlobalRef = DeleteGlobalRef;
  table->NewWeakGlobalRef = NewWeakGlobalRef;
  table->DeleteWeakGlobalRef = DeleteWeakGlobalRef;
  table->IsSameObject = IsSameObject;
  table->GetObjectRefType = GetObjectRefType;
}
