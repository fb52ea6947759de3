// JNI function tables, the frame of a JNI function, and the core routines still waiting for
// their implementation (each stops with the not-yet-implemented report).
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"

static_assert(sizeof(JNINativeInterface_) == 233 * sizeof(void*), "JNI 1.6 table layout");

static void buildTable(JNINativeInterface_* table, int32_t checked) {
  tarvosaJNI_fillCoreFunctions(table, checked);
  tarvosaJNI_fillCallFunctions(table, checked);
  tarvosaJNI_fillFieldFunctions(table, checked);
  tarvosaJNI_fillStringFunctions(table, checked);
  tarvosaJNI_fillArrayFunctions(table, checked);
  tarvosaJNI_fillClassFunctions(table, checked);
}

const JNINativeInterface_* tarvosaJNI_getFunctions() {
  static JNINativeInterface_ table = [] {
    JNINativeInterface_ t = {};
    buildTable(&t, 0);
    return t;
  }();
  return &table;
}

const JNINativeInterface_* tarvosaJNI_getCheckedFunctions() {
  static JNINativeInterface_ table = [] {
    JNINativeInterface_ t = {};
    buildTable(&t, 1);
    return t;
  }();
  return &table;
}

void tarvosaJNI_fillCoreFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(table);
  TARVOSA_UNUSED(checked);
}

#define TARVOSA_JNI_NYI(name) tarvosaError_fatalNotImplemented(name)

jmethodID tarvosaJNI_methodToID(TarvosaObject) { TARVOSA_JNI_NYI("tarvosaJNI_methodToID"); }
TarvosaObject tarvosaJNI_methodFromID(jmethodID) { TARVOSA_JNI_NYI("tarvosaJNI_methodFromID"); }
TarvosaThreadContext* tarvosaJNI_enter(JNIEnv*, int32_t) { TARVOSA_JNI_NYI("tarvosaJNI_enter"); }
void tarvosaJNI_leave(TarvosaThreadContext*) { TARVOSA_JNI_NYI("tarvosaJNI_leave"); }
int32_t tarvosaJNI_checked(TarvosaThreadContext*) { TARVOSA_JNI_NYI("tarvosaJNI_checked"); }
void tarvosaJNI_fatal(TarvosaThreadContext*, const char*, ...) {
  TARVOSA_JNI_NYI("tarvosaJNI_fatal");
}
void tarvosaJNI_checkFailed(TarvosaThreadContext*, const char*) {
  TARVOSA_JNI_NYI("tarvosaJNI_checkFailed");
}
TarvosaObject tarvosaJNI_addLocalRef(TarvosaObject, TarvosaThreadContext*, int32_t) {
  TARVOSA_JNI_NYI("tarvosaJNI_addLocalRef");
}
TarvosaObject tarvosaJNI_pushLocalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_pushLocalRef");
}
jobject tarvosaJNI_makeLocalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_makeLocalRef");
}
int32_t tarvosaJNI_findLocalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_findLocalRef");
}
void tarvosaJNI_deleteLocalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_deleteLocalRef");
}
TarvosaObject tarvosaJNI_newGlobalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_newGlobalRef");
}
int32_t tarvosaJNI_findGlobalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_findGlobalRef");
}
void tarvosaJNI_deleteGlobalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_deleteGlobalRef");
}
int32_t tarvosaJNI_isWeakGlobalRefObject(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_isWeakGlobalRefObject");
}
TarvosaObject tarvosaJNI_resolveWeakGlobalRef(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_resolveWeakGlobalRef");
}
TarvosaObject tarvosaJNI_resolveIfWeak(TarvosaThreadContext*, jobject) {
  TARVOSA_JNI_NYI("tarvosaJNI_resolveIfWeak");
}
void tarvosaJNI_throwIfNonePending(TarvosaThreadContext*, TarvosaObject, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_throwIfNonePending");
}
TarvosaObject tarvosaAlloc_newInstanceOrThrow(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject object = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (object == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return object;
}
void tarvosaArray_copyByKind(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject, int32_t,
                             int32_t, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaArray_copyByKind");
}
TarvosaObject tarvosaJNI_newStringObject(TarvosaThreadContext*, int32_t) {
  TARVOSA_JNI_NYI("tarvosaJNI_newStringObject");
}
void tarvosaJNI_pinObject(TarvosaThreadContext*, TarvosaObject) {
  TARVOSA_JNI_NYI("tarvosaJNI_pinObject");
}
int32_t tarvosaJNI_ensureCStack(TarvosaThreadContext*, int32_t) {
  TARVOSA_JNI_NYI("tarvosaJNI_ensureCStack");
}
