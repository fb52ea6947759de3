// JNI native registration and monitors: RegisterNatives and UnregisterNatives bind the natives of
// classes outside the image (image classes keep their start-up binding), MonitorEnter and
// MonitorExit use the Java monitors that synchronized uses.
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/vm.h"

#include "jni_class_group.h"

// The natives of image classes are bound once at start-up and never through JNI.
static int32_t refuseImageClass(TarvosaThreadContext* ct, TarvosaObject cls, const char* format) {
  // Returns 1 for an image class even when an earlier exception is pending and no new one is made,
  // so a caller must stop on the result and not look for an UnsupportedOperationException.
  if ((tarvosaClass_flags(cls) & ACC_CLASS_IN_ROM) == 0) return 0;
  if (!tarvosaException_isPending(ct)) {
    // Nothing else refers to the new message, so it stays rooted while the exception that will
    // carry it is made.
    TarvosaObject message = tarvosaGC_pushRoot(ct, tarvosaString_format(ct, format, cls));
    tarvosaJNI_throwIfNonePending(
        ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION), message);
    tarvosaGC_popRoot(ct);
  }
  return 1;
}

// Binds one entry; JNI_ERR with the failure pending.
static jint registerOne(TarvosaThreadContext* ct, TarvosaObject cls, const JNINativeMethod* entry) {
  TarvosaObject method = NULL;
  // A failed lookup leaves its reason in the thread's error state, which has to be turned into a
  // pending exception here for the JNI caller to see it.
  if (tarvosaClass_findMethod(ct, cls, entry->name, entry->signature, &method) != 0) {
    tarvosaException_setPending(ct, tarvosaError_toException(ct));
    return JNI_ERR;
  }
  // A Java method with a matching name and signature counts as not found: it raises
  // NoSuchMethodError, unless an earlier exception is pending, which is then kept. JNI_ERR is
  // returned in both cases.
  if ((tarvosaClass_memberFlags(method) & ACC_NATIVE) == 0) {
    if (!tarvosaException_isPending(ct)) {
      TarvosaObject message = tarvosaGC_pushRoot(
          ct, tarvosaClass_qualifiedMemberString(ct, cls, entry->name, entry->signature));
      tarvosaJNI_throwIfNonePending(
          ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NO_SUCH_METHOD_ERROR), message);
      tarvosaGC_popRoot(ct);
    }
    return JNI_ERR;
  }
  tarvosaJNI_bindLibraryFunction(ct, method, entry->fnPtr);
  return JNI_OK;
}

static jint registerAll(TarvosaThreadContext* ct, TarvosaObject cls, const JNINativeMethod* methods,
                        jint count) {
  // This test has to come first, because refuseImageClass reads the flags of cls.
  if (cls == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
    return JNI_ERR;
  }
  if (refuseImageClass(ct, cls, "JNI_RegisterNatives called for built in class %C")) return JNI_ERR;
  // Entries bound before a failing one stay bound.
  for (jint i = 0; i < count; i++) {
    // With three entries of which the second fails, the first is bound, the third is never looked
    // up, and the caller gets JNI_ERR.
    if (registerOne(ct, cls, &methods[i]) != JNI_OK) return JNI_ERR;
    tarvosaScheduler_poll(ct);
  }
  // A count of zero or less also ends here, without methods being read.
  return JNI_OK;
}

static jint JNICALL RegisterNatives(JNIEnv* env, jclass clazz, const JNINativeMethod* methods,
                                    jint count) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  // The root keeps cls valid across the polls in registerAll, where the collector may run. The
  // early returns are all inside registerAll, so the pop below matches this push on every path.
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  jint result = registerAll(ct, cls, methods, count);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return result;
}

// UnregisterNatives installs this as the implementation of each native it unbinds, so a later call
// raises InternalError instead of entering the old function. An exception already pending is left
// in place.
void JNICALL tarvosaJNI_throwUnregisteredNative(JNIEnv* env) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  if (!tarvosaException_isPending(ct)) {
    TarvosaObject message =
        tarvosaGC_pushRoot(ct, tarvosaString_format(ct, "Call to unregistered native method."));
    tarvosaJNI_throwIfNonePending(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_INTERNAL_ERROR),
                                  message);
    tarvosaGC_popRoot(ct);
  }
  tarvosaJNI_leave(ct);
}

static jint JNICALL UnregisterNatives(JNIEnv* env, jclass clazz) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  // Stays JNI_ERR for a null class and for a refused image class; a class without any native
  // methods still yields JNI_OK.
  jint result = JNI_ERR;
  if (cls == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else if (!refuseImageClass(ct, cls, "JNI_UnregisterNatives called for built in class %C")) {
    void* thrower = reinterpret_cast<void*>(tarvosaJNI_throwUnregisteredNative);
    // Only methods declared by cls itself are walked, so natives inherited from a superclass keep
    // their binding. RegisterNatives can later replace the thrower, as it binds through the same
    // call.
    for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL;
         m = tarvosaClass_nextMember(m)) {
      if (tarvosaClass_memberFlags(m) & ACC_NATIVE) tarvosaJNI_bindLibraryFunction(ct, m, thrower);
    }
    result = JNI_OK;
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return result;
}

// ---- Monitors -------------------------------------------------------------------------------
// Monitors entered here join the thread's owned-monitor list (without a frame), so that a
// detaching thread can release them.

static jint JNICALL MonitorEnter(JNIEnv* env, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
  jint result = JNI_ERR;
  if (object == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else {
    // A failure comes back as an exception object, not as a pending exception, so it must be set
    // here.
    TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, object);
    if (failure != NULL) {
      tarvosaException_setPending(ct, failure);
    } else {
      // Recorded only once the monitor is held; otherwise a detaching thread would try to release
      // one it never entered. Entering twice adds two records, which two MonitorExit calls take
      // off again.
      tarvosaMonitor_pushOwned(ct, object, false);
      result = JNI_OK;
    }
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return result;
}

static jint JNICALL MonitorExit(JNIEnv* env, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
  jint result = JNI_ERR;
  if (object == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else if (tarvosaMonitor_exit(ct, object) == 0) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION);
  } else {
    // Runs only after a successful exit, so a refused one leaves the owned list unchanged. The
    // last argument must match the one MonitorEnter passes to tarvosaMonitor_pushOwned.
    tarvosaMonitor_popOwned(ct, object, false);
    result = JNI_OK;
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return result;
}

// The thrower for unregistered natives has no entry here, since it is reached only as a method's
// bound implementation.
void tarvosaJNI_fillNativeFunctions(JNINativeInterface_* table) {
  table->RegisterNatives = RegisterNatives;
  table->UnregisterNatives = UnregisterNatives;
  table->MonitorEnter = MonitorEnter;
  table->MonitorExit = MonitorExit;
}
