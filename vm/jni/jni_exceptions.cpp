// Pending exceptions for native code: the helper every JNI function raises with, and the JNI
// functions Throw, ThrowNew, ExceptionOccurred/Describe/Clear/Check and FatalError. An
// exception is never thrown here: it stays pending until the native method returns.
#include "jni_core.h"
#include "tarvosa/exception.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/vm.h"

// An exception already pending wins: it is neither replaced nor chained.
void tarvosaJNI_throwIfNonePending(TarvosaThreadContext* ct, TarvosaObject cls,
                                   TarvosaObject message) {
  tarvosaGC_pushRoot(ct, message);
  if (!tarvosaException_isPending(ct))
    tarvosaException_setPending(ct, tarvosaException_newException(ct, cls, message));
  tarvosaGC_popRoot(ct);
}

static TarvosaThreadContext* threadOf(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env);
}

// NULL, or a jweak whose referent is gone, changes nothing.
static jint JNICALL Throw(JNIEnv* env, jthrowable throwable) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, throwable);
  if (object != NULL) tarvosaException_setPending(ct, object);
  tarvosaJNI_leave(ct);
  return object != NULL ? JNI_OK : JNI_ERR;
}

// A new instance of cls constructed by its (String) constructor, or NULL with the exception
// of the failed step pending. cls and message are rooted by the caller.
static TarvosaObject constructThrowable(TarvosaThreadContext* ct, TarvosaObject cls,
                                        TarvosaObject message) {
  TarvosaObject object = tarvosaJNI_allocInstance(ct, cls);
  if (object == NULL) return NULL;
  tarvosaGC_pushRoot(ct, object);
  TarvosaObject init = tarvosaJNI_findInstanceMethod(ct, cls, "<init>", "(Ljava/lang/String;)V");
  if (init != NULL) {
    tarvosaInterpreter_pushRef(ct, object);
    tarvosaInterpreter_pushRef(ct, message);
    tarvosaInvoke_callMethod(ct, init);
  }
  tarvosaGC_popRoot(ct);
  return tarvosaException_isPending(ct) ? NULL : object;
}

static jint JNICALL ThrowNew(JNIEnv* env, jclass clazz, const char* text) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaJNI_resolveIfWeak(ct, clazz);
  jint result = JNI_ERR;
  if (cls == NULL) {
    TarvosaObject npe = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
    tarvosaJNI_throwIfNonePending(ct, npe, NULL);
  } else {
    tarvosaGC_pushRoot(ct, cls);
    TarvosaObject message = text == NULL ? NULL : tarvosaString_fromCString(ct, text);
    tarvosaGC_pushRoot(ct, message);
    TarvosaObject object = constructThrowable(ct, cls, message);
    if (object != NULL) {
      tarvosaException_setPending(ct, object);
      result = JNI_OK;
    }
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
  }
  tarvosaJNI_leave(ct);
  return result;
}

// Nothing pending: no state change at all.
static jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
  if (!tarvosaException_isPending(threadOf(env))) return NULL;
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  jobject local = tarvosaJNI_makeLocalRef(ct, tarvosaException_getPending(ct));
  tarvosaJNI_leave(ct);
  return static_cast<jthrowable>(local);
}

// The exception stays pending.
static void JNICALL ExceptionDescribe(JNIEnv* env) {
  if (!tarvosaException_isPending(threadOf(env))) return;
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaException_printStackTrace(ct, tarvosaException_getPending(ct));
  tarvosaJNI_leave(ct);
}

static void JNICALL ExceptionClear(JNIEnv* env) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaException_setPending(ct, NULL);
  tarvosaJNI_leave(ct);
}

// No state change: native code may poll without giving the scheduler a chance.
static jboolean JNICALL ExceptionCheck(JNIEnv* env) {
  return tarvosaException_isPending(threadOf(env)) ? JNI_TRUE : JNI_FALSE;
}

static void JNICALL FatalError(JNIEnv* env, const char* message) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_fatal(ct, "FATAL ERROR in native method: %s\n", message);
}

void tarvosaJNI_fillExceptionFunctions(JNINativeInterface_* table) {
  table->Throw = Throw;
  table->ThrowNew = ThrowNew;
  table->ExceptionOccurred = ExceptionOccurred;
  table->ExceptionDescribe = ExceptionDescribe;
  table->ExceptionClear = ExceptionClear;
  table->ExceptionCheck = ExceptionCheck;
  table->FatalError = FatalError;
}
