// The JNI layer's own face: the function tables and how each group of functions fills them, the
// frame every JNI function runs in, local, global and weak references, pending exceptions and
// the routines the JNI functions share.
#pragma once

#include <jni.h>

#include <cstdarg>

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaVMData;

// ---- Handles --------------------------------------------------------------------------------
// Objects never move: a handle is the object's address. A jmethodID is the method's wrapper
// object, a jfieldID the field record.

inline TarvosaObject tarvosaJNI_object(jobject handle) {
  return reinterpret_cast<TarvosaObject>(handle);
}
inline jobject tarvosaJNI_handle(TarvosaObject object) { return reinterpret_cast<jobject>(object); }
jmethodID tarvosaJNI_methodToID(TarvosaObject method);
TarvosaObject tarvosaJNI_methodFromID(jmethodID id);

// ---- Tables ---------------------------------------------------------------------------------
// Built once from the groups' fill functions; slots 0-3 stay NULL.
const JNINativeInterface_* tarvosaJNI_getFunctions();
const JNINativeInterface_* tarvosaJNI_getCheckedFunctions();

// Each group writes its slots; checked is 1 for the checked table.
void tarvosaJNI_fillCoreFunctions(JNINativeInterface_* table, int32_t checked);
void tarvosaJNI_fillCallFunctions(JNINativeInterface_* table, int32_t checked);
void tarvosaJNI_fillFieldFunctions(JNINativeInterface_* table, int32_t checked);
void tarvosaJNI_fillStringFunctions(JNINativeInterface_* table, int32_t checked);
void tarvosaJNI_fillArrayFunctions(JNINativeInterface_* table, int32_t checked);
void tarvosaJNI_fillClassFunctions(JNINativeInterface_* table, int32_t checked);

// ---- The frame of a JNI function ------------------------------------------------------------
// In checked mode tests that env is the calling thread's, leaves native state and, when
// exceptionTest is 1, stops the VM if an exception is pending. Answers the thread context.
TarvosaThreadContext* tarvosaJNI_enter(JNIEnv* env, int32_t exceptionTest);
// Enters native state again; the last step of every JNI function that ran tarvosaJNI_enter.
void tarvosaJNI_leave(TarvosaThreadContext* ct);
// 1 when the VM runs with checked JNI.
int32_t tarvosaJNI_checked(TarvosaThreadContext* ct);

// The fatal JNI report: prints, dumps the thread, ends the VM with status 1.
[[noreturn]] void tarvosaJNI_fatal(TarvosaThreadContext* ct, const char* format, ...);
// The short fatal report of the array checks.
[[noreturn]] void tarvosaJNI_checkFailed(TarvosaThreadContext* ct, const char* message);

// ---- Native frames and local references -----------------------------------------------------
// tarvosaInterpreter_pushNativeFrame/popNativeFrame are in java_stack.h.
TarvosaObject tarvosaJNI_addLocalRef(TarvosaObject object, TarvosaThreadContext* ct, int32_t reuse);
TarvosaObject tarvosaJNI_pushLocalRef(TarvosaThreadContext* ct, TarvosaObject object);
jobject tarvosaJNI_makeLocalRef(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaJNI_findLocalRef(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaJNI_deleteLocalRef(TarvosaThreadContext* ct, TarvosaObject object);

// ---- Global and weak global references ------------------------------------------------------
TarvosaObject tarvosaJNI_newGlobalRef(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaJNI_findGlobalRef(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaJNI_deleteGlobalRef(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaJNI_isWeakGlobalRefObject(TarvosaThreadContext* ct, TarvosaObject object);
TarvosaObject tarvosaJNI_resolveWeakGlobalRef(TarvosaThreadContext* ct, TarvosaObject weak);
// An object argument as the functions use it: a jweak becomes its referent, NULL stays NULL.
TarvosaObject tarvosaJNI_resolveIfWeak(TarvosaThreadContext* ct, jobject handle);

// ---- Exceptions -----------------------------------------------------------------------------
// Makes a new exception of cls with message (a Java string or NULL) pending, unless one is.
void tarvosaJNI_throwIfNonePending(TarvosaThreadContext* ct, TarvosaObject cls,
                                   TarvosaObject message);

// ---- Shared routines ------------------------------------------------------------------------
TarvosaObject tarvosaJNI_newStringObject(TarvosaThreadContext* ct, int32_t length);
void tarvosaJNI_pinObject(TarvosaThreadContext* ct, TarvosaObject object);
// Called in native state: 0 when bytes of native stack are left, else 1 with an exception pending.
int32_t tarvosaJNI_ensureCStack(TarvosaThreadContext* ct, int32_t bytes);

// ---- Object creation and method IDs used across groups ------------------------------------------
// A new instance without a constructor run; NULL with an exception pending.
TarvosaObject tarvosaJNI_allocInstance(TarvosaThreadContext* ct, TarvosaObject cls);
// The instance method name/signature of cls (initialised first); NULL with NoSuchMethodError.
TarvosaObject tarvosaJNI_findInstanceMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                            const char* name, const char* signature);
// The method that a virtual call runs for receiver; NULL with an exception pending.
TarvosaObject tarvosaJNI_selectVirtualMethod(TarvosaThreadContext* ct, TarvosaObject receiver,
                                             TarvosaObject method);
// Push the method's parameters behind its receiver (already pushed): 0, or -1 with
// StackOverflowError pending and nothing pushed when they would not fit.
int32_t tarvosaJNI_pushArgumentArray(TarvosaThreadContext* ct, TarvosaObject method,
                                     const jvalue* args);
int32_t tarvosaJNI_pushArgumentList(TarvosaThreadContext* ct, TarvosaObject method, va_list args);

// ---- Native registration and the invocation interface ---------------------------------------
// What UnregisterNatives binds every native of a class to: makes InternalError pending.
void JNICALL tarvosaJNI_throwUnregisteredNative(JNIEnv* env);
// JNI 1.1, 1.2, 1.4, 1.6 and 1.8.
int32_t tarvosaJNI_isSupportedVersion(jint version);
// Points the JavaVM (the VM record) at its invocation table.
void tarvosaJNI_fillInvokeInterface(TarvosaVMData* vm);
