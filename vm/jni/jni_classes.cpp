// JNI class functions: defining and finding classes, superclass and assignability tests, and the
// conversions between reflection objects and member IDs. Every function runs in the JNI frame and
// answers NULL (or 0) with the exception pending when it fails.
#include <string.h>

#include "tarvosa/array.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/loader.h"
#include "tarvosa/reflect.h"
#include "tarvosa/rider.h"
#include "tarvosa/vm.h"

#include "jni_class_group.h"

// Index of byte[] among the primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int BYTE_ARRAY_INDEX = 4;

// The pending VM error becomes the pending exception.
static TarvosaObject failWithError(TarvosaThreadContext* ct) {
  tarvosaException_setPending(ct, tarvosaError_toException(ct));
  return NULL;
}

// ---- DefineClass ----------------------------------------------------------------------------

// The class file in a new byte[], copied in pieces between polls; NULL with the failure pending.
static TarvosaObject copyClassBytes(TarvosaThreadContext* ct, const jbyte* buffer, jsize length) {
  if (length < 0) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION);
    return NULL;
  }
  TarvosaObject byteArrayClass =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + BYTE_ARRAY_INDEX);
  TarvosaObject bytes = tarvosaInterpreter_tryNewArray(ct, length, byteArrayClass);
  if (bytes == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    return NULL;
  }
  tarvosaGC_copyToJavaArrayBytes(ct, buffer, 0, bytes, 0, length);
  return bytes;
}

// Defines the class of bytes for loader; a NULL name accepts the name the class file gives.
static TarvosaObject defineFromBytes(TarvosaThreadContext* ct, const char* name,
                                     TarvosaObject loader, TarvosaObject bytes, jsize length) {
  TarvosaUTF8 expected = TarvosaUTF8{NULL, -1};
  if (name != NULL) {
    TarvosaObject nameBytes = tarvosaUTF8_fromStringEx(ct, 1, NULL, name);
    if (nameBytes == NULL) {
      tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
      return NULL;
    }
    expected.array = nameBytes;
  }
  tarvosaGC_pushRoot(ct, expected.array);
  TarvosaObject rider = tarvosaClassReader_createRider(ct, bytes, 0, length);
  TarvosaObject cls = NULL;
  if (rider == NULL) tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  else if (tarvosaLoader_defineClassFromRider(ct, loader, expected, rider, &cls, NULL) != 0)
    cls = failWithError(ct);
  tarvosaGC_popRoot(ct);
  return tarvosaException_isPending(ct) ? NULL : cls;
}

static jclass JNICALL DefineClass(JNIEnv* env, const char* name, jobject loaderRef,
                                  const jbyte* buffer, jsize length) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject loader = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, loaderRef));
  TarvosaObject bytes = tarvosaGC_pushRoot(ct, copyClassBytes(ct, buffer, length));
  TarvosaObject cls = bytes == NULL ? NULL : defineFromBytes(ct, name, loader, bytes, length);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  jclass result = static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, cls));
  tarvosaJNI_leave(ct);
  return result;
}

// ---- FindClass ------------------------------------------------------------------------------

// The loader of a lookup: the library's loader inside JNI_OnLoad, else that of the innermost
// method on the Java stack, else the system class loader.
static TarvosaObject lookupLoader(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  if (frame != TARVOSA_NO_FRAME) {
    TarvosaObject innermost = tarvosaFrame_method(ct, frame);
    // ClassLoader.load's native frame surrounds a library's JNI_OnLoad.
    if (innermost != NULL &&
        innermost == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_LOADER_LOAD))
      return ct->libraryLoader;
  }
  for (; frame != TARVOSA_NO_FRAME; frame = tarvosaFrame_previous(ct, frame)) {
    TarvosaObject method = tarvosaFrame_method(ct, frame);
    if (method != NULL) return tarvosaClass_loader(tarvosaClass_memberClass(method));
  }
  return ct->vm->systemClassLoader;
}

// A class that no loader defines is a NoClassDefFoundError to JNI callers; the text stays.
static void notFoundAsNoClassDef(TarvosaThreadContext* ct) {
  char text[TARVOSA_ERROR_MESSAGE_BYTES];
  memcpy(text, ct->vmErrorMessage, sizeof text);
  tarvosaError_set(ct, TARVOSA_ERROR_NO_CLASS_DEF_FOUND, text);
}

static TarvosaObject loadInitialized(TarvosaThreadContext* ct, TarvosaObject nameBytes) {
  TarvosaObject loader = tarvosaGC_pushRoot(ct, lookupLoader(ct));
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadAndLinkClass(ct, loader, TarvosaUTF8{nameBytes, -1}, -1, &cls);
  tarvosaGC_popRoot(ct);
  if (code == TARVOSA_ERROR_CLASS_NOT_FOUND) notFoundAsNoClassDef(ct);
  if (code != 0) return failWithError(ct);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED) {
    tarvosaGC_pushRoot(ct, cls);
    tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW);
    tarvosaGC_popRoot(ct);
  }
  return tarvosaException_isPending(ct) ? NULL : cls;
}

static TarvosaObject findClass(TarvosaThreadContext* ct, const char* name) {
  if (name == NULL) {
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
    return NULL;
  }
  TarvosaObject nameBytes = tarvosaUTF8_fromString(ct, NULL, name);
  if (nameBytes == NULL) {
    tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc class name");
    return failWithError(ct);
  }
  tarvosaGC_pushRoot(ct, nameBytes);
  TarvosaObject cls = loadInitialized(ct, nameBytes);
  tarvosaGC_popRoot(ct);
  return cls;
}

static jclass JNICALL FindClass(JNIEnv* env, const char* name) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jclass result = static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, findClass(ct, name)));
  tarvosaJNI_leave(ct);
  return result;
}

// ---- Superclass and assignability -----------------------------------------------------------

static jclass JNICALL GetSuperclass(JNIEnv* env, jclass clazz) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaJNI_resolveIfWeak(ct, clazz);
  TarvosaObject super = NULL;
  if (cls == NULL) tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else if (!tarvosaClass_isInterface(cls)) super = tarvosaClass_getSuperclassOrNull(ct, cls);
  jclass result = static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, super));
  tarvosaJNI_leave(ct);
  return result;
}

static jboolean JNICALL IsAssignableFrom(JNIEnv* env, jclass from, jclass to) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject source = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, from));
  TarvosaObject target = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, to));
  jboolean result = JNI_FALSE;
  if (source != NULL && target != NULL && tarvosaClass_isAssignableTo(ct, source, target))
    result = JNI_TRUE;
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return result;
}

// ---- Reflection -----------------------------------------------------------------------------

// The member record behind a Field, Method or Constructor; NULL with NullPointerException pending
// for a NULL object.
static TarvosaObject reflectedMember(JNIEnv* env, int32_t exceptionTest, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, exceptionTest);
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, handle);
  TarvosaObject member = NULL;
  if (object == NULL) tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else member = tarvosaReflect_getMember(ct, object);
  tarvosaJNI_leave(ct);
  return member;
}

static jmethodID JNICALL FromReflectedMethod(JNIEnv* env, jobject method) {
  return tarvosaJNI_methodToID(reflectedMember(env, 1, method));
}

// May run with an exception pending.
static jfieldID JNICALL FromReflectedField(JNIEnv* env, jobject field) {
  return reinterpret_cast<jfieldID>(reflectedMember(env, 0, field));
}

// A new reflection object of member by make; NULL with the failure pending. The class is only
// tested for NULL: the member record names its class.
static jobject toReflected(JNIEnv* env, jclass clazz, TarvosaObject member,
                           TarvosaObject (*make)(TarvosaThreadContext*, TarvosaObject)) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject object = NULL;
  if (cls == NULL || member == NULL)
    tarvosaJNI_throwNoMessage(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else object = make(ct, member);
  tarvosaGC_popRoot(ct);
  jobject result = tarvosaJNI_makeLocalRef(ct, object);
  tarvosaJNI_leave(ct);
  return result;
}

// The is-static flag changes nothing: the ID names the member.
static jobject JNICALL ToReflectedMethod(JNIEnv* env, jclass cls, jmethodID id, jboolean) {
  return toReflected(env, cls, tarvosaJNI_methodFromID(id), tarvosaReflect_newMethodObject);
}

static jobject JNICALL ToReflectedField(JNIEnv* env, jclass cls, jfieldID id, jboolean) {
  return toReflected(env, cls, reinterpret_cast<TarvosaObject>(id), tarvosaReflect_newFieldObject);
}

void tarvosaJNI_fillClassFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(checked);
  table->DefineClass = DefineClass;
  table->FindClass = FindClass;
  table->FromReflectedMethod = FromReflectedMethod;
  table->FromReflectedField = FromReflectedField;
  table->ToReflectedMethod = ToReflectedMethod;
  table->GetSuperclass = GetSuperclass;
  table->IsAssignableFrom = IsAssignableFrom;
  table->ToReflectedField = ToReflectedField;
  tarvosaJNI_fillNativeFunctions(table);
  tarvosaJNI_fillInvocationFunctions(table);
  tarvosaJNI_fillBufferFunctions(table);
}
