// JNI method IDs: GetMethodID and GetStaticMethodID, the instance-method lookup that ThrowNew
// shares, and the selection of the method a virtual call runs. An ID is the method's wrapper;
// its kind is tested when it is made and again by the functions that run it.
#include <string.h>

#include "jni_calls_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/vm.h"

// Initialises cls unless it is; 0 with an exception pending when that failed or one was
// pending before (class initialisation never runs under a pending exception).
static int32_t initialize(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaException_isPending(ct)) return 0;
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED)
    tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW);
  return !tarvosaException_isPending(ct);
}

static int32_t isStatic(TarvosaObject method) {
  return (tarvosaClass_memberFlags(method) & ACC_STATIC) != 0;
}

// The first match in cls and up its superclass chain; *cut = 1 when the native stack cut the
// search short.
static TarvosaObject findInClasses(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                   const char* signature, int32_t* cut) {
  TarvosaObject method = NULL;
  int32_t code =
      tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_METHOD, cls, name, signature, &method);
  if (code == TARVOSA_ERROR_JAVA_STACK_OVERFLOW) *cut = 1;
  if (code != 0) tarvosaError_clear(ct);
  return method;
}

// A method that an interface and its superinterfaces give their implementors (neither static
// nor private): the first with a body, else the first abstract one (in *declared).
static TarvosaObject findInInterface(TarvosaThreadContext* ct, TarvosaObject iface,
                                     const char* name, const char* signature,
                                     TarvosaObject* declared, int32_t* cut);

static TarvosaObject findInSuperInterfaces(TarvosaThreadContext* ct, TarvosaObject cls,
                                           const char* name, const char* signature,
                                           TarvosaObject* declared, int32_t* cut) {
  int32_t count = tarvosaClass_numInterfaces(ct, cls);
  for (int32_t i = 0; i < count; i++) {
    TarvosaObject iface = NULL;
    if (tarvosaClass_resolveInterface(ct, cls, i, 0, &iface) != 0) {
      tarvosaError_clear(ct);
      continue;
    }
    TarvosaObject found = findInInterface(ct, iface, name, signature, declared, cut);
    if (found != NULL) return found;
  }
  return NULL;
}

static TarvosaObject findInInterface(TarvosaThreadContext* ct, TarvosaObject iface,
                                     const char* name, const char* signature,
                                     TarvosaObject* declared, int32_t* cut) {
  if (tarvosaThread_nativeStackExhausted(ct)) {
    *cut = 1;
    return NULL;
  }
  TarvosaObject m =
      tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(iface), name, signature);
  if (m != NULL && !(tarvosaClass_memberFlags(m) & (ACC_STATIC | ACC_PRIVATE))) {
    if (!(tarvosaClass_memberFlags(m) & ACC_ABSTRACT)) return m;
    if (*declared == NULL) *declared = m;
  }
  return findInSuperInterfaces(ct, iface, name, signature, declared, cut);
}

// The lookup of instance and static methods: the class, its superclasses, and for instance
// methods then the superinterfaces (so default methods are found). Constructors and class
// initialisers are searched in the class itself only: whether a class has its own initialiser
// is what the serialisation's default UID asks. A match of the wrong kind is no match. A search
// the native stack cut short finds nothing (*cut = 1).
static TarvosaObject findMethod(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                const char* signature, int32_t wantStatic, int32_t* cut) {
  bool ownOnly = strcmp(name, "<init>") == 0 || strcmp(name, "<clinit>") == 0;
  TarvosaObject method =
      ownOnly ? tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(cls), name, signature)
              : findInClasses(ct, cls, name, signature, cut);
  if (method == NULL && !wantStatic && !*cut) {
    TarvosaObject declared = NULL;
    for (TarvosaObject c = cls; c != NULL && method == NULL && !*cut;
         c = tarvosaClass_getSuperclassOrNull(ct, c)) {
      method = findInSuperInterfaces(ct, c, name, signature, &declared, cut);
    }
    if (method == NULL) method = declared;
  }
  if (*cut) return NULL;
  return method != NULL && isStatic(method) == wantStatic ? method : NULL;
}

static void noSuchMethod(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                         const char* signature) {
  if (tarvosaException_isPending(ct)) return;
  tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NO_SUCH_METHOD_ERROR,
                       tarvosaClass_qualifiedMemberString(ct, cls, name, signature));
}

static TarvosaObject findKind(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                              const char* signature, int32_t wantStatic) {
  if (!initialize(ct, cls)) return NULL;
  int32_t cut = 0;
  TarvosaObject method = findMethod(ct, cls, name, signature, wantStatic, &cut);
  if (cut) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_STACK_OVERFLOW_ERROR, NULL);
  else if (method == NULL) noSuchMethod(ct, cls, name, signature);
  return method;
}

TarvosaObject tarvosaJNI_findInstanceMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                            const char* name, const char* signature) {
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject method = findKind(ct, cls, name, signature, 0);
  tarvosaGC_popRoot(ct);
  return method;
}

static jmethodID getMethodID(JNIEnv* env, jclass clazz, const char* name, const char* signature,
                             int32_t wantStatic) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject method = NULL;
  if (cls == NULL || name == NULL || signature == NULL)
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
  else method = findKind(ct, cls, name, signature, wantStatic);
  tarvosaGC_popRoot(ct);
  jmethodID id = tarvosaJNI_methodToID(method);
  tarvosaJNI_leave(ct);
  return id;
}

static jmethodID JNICALL GetMethodID(JNIEnv* env, jclass clazz, const char* name,
                                     const char* signature) {
  return getMethodID(env, clazz, name, signature, 0);
}

static jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass clazz, const char* name,
                                           const char* signature) {
  return getMethodID(env, clazz, name, signature, 1);
}

TarvosaObject tarvosaJNI_selectVirtualMethod(TarvosaThreadContext* ct, TarvosaObject receiver,
                                             TarvosaObject method) {
  if (receiver == NULL || method == NULL) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
    return NULL;
  }
  TarvosaObject selected = tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method);
  if (selected == NULL && !tarvosaException_isPending(ct)) {
    tarvosaGC_pushRoot(ct, receiver);
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ABSTRACT_METHOD_ERROR,
                         tarvosaString_format(ct, "%C.%M", tarvosaObject_class(receiver), method));
    tarvosaGC_popRoot(ct);
  }
  return selected;
}

void tarvosaJNI_fillMethodIDFunctions(JNINativeInterface_* table) {
  table->GetMethodID = GetMethodID;
  table->GetStaticMethodID = GetStaticMethodID;
}
