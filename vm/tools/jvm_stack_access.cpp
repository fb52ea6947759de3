// Stack inspection and access control for the class library: caller classes, class contexts and
// loaders read from the calling thread's own Java stack, privileged actions and the access
// control context of the stack.
//
// Every entry is called from a JNI native in native state with env, the thread's context. The
// innermost frame is that native's frame. Only the thread itself changes its stack, so frames
// are read in native state; class tests, marks and local references are made in VM state, and
// Java code is reached only through the JNI functions.
#include <jvm.h>

#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/vm.h"

// Slots a privileged context takes above the native's frame: the context and the previous
// privilegedIndex.
constexpr int32_t PRIVILEGED_CONTEXT_SLOTS = 2;

static TarvosaThreadContext* contextOf(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env);
}

static TarvosaObject wellKnown(TarvosaThreadContext* ct, int slot) {
  return tarvosaVM_slotObject(ct->vm, slot);
}
static jclass wellKnownClass(TarvosaThreadContext* ct, int slot) {
  return static_cast<jclass>(tarvosaJNI_handle(wellKnown(ct, slot)));
}
static jmethodID wellKnownMethod(TarvosaThreadContext* ct, int slot) {
  return tarvosaJNI_methodToID(wellKnown(ct, slot));
}
// A jfieldID is the field record.
static jfieldID wellKnownField(TarvosaThreadContext* ct, int slot) {
  return reinterpret_cast<jfieldID>(wellKnown(ct, slot));
}

// The declaring class of a frame's method, NULL for a frame without one.
static TarvosaObject frameClass(TarvosaThreadContext* ct, int32_t frame) {
  TarvosaObject method = tarvosaFrame_method(ct, frame);
  return method == NULL ? NULL : tarvosaClass_memberClass(method);
}

// In VM state: 1 when cls is the well-known class of slot or below it.
static int isSubclassOf(TarvosaThreadContext* ct, TarvosaObject cls, int slot) {
  TarvosaObject base = wellKnown(ct, slot);
  return base != NULL && tarvosaClass_isSubtypeOf(ct, cls, base);
}

// The object as a local reference of the native's frame; NULL stays NULL.
static jobject localRef(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return NULL;
  tarvosaThread_leaveNative(ct);
  jobject ref = tarvosaJNI_makeLocalRef(ct, object);
  tarvosaThread_enterNative(ct);
  return ref;
}

static void throwNew(JNIEnv* env, const char* className, const char* message) {
  jclass cls = env->FindClass(className);
  if (cls != NULL) env->ThrowNew(cls, message);
}

// ---- Caller classes -------------------------------------------------------------------------

static int isMethodOf(TarvosaThreadContext* ct, TarvosaObject method, int slot) {
  return method != NULL && method == wellKnown(ct, slot);
}

// The frames that reflection puts between a caller-sensitive method and its caller. In VM state.
static int isReflectionFrame(TarvosaThreadContext* ct, TarvosaObject method) {
  if (method == NULL || isMethodOf(ct, method, TARVOSA_SLOT_METHOD_INVOKE)) return 1;
  if (isMethodOf(ct, method, TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS)) return 1;
  if (isMethodOf(ct, method, TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS_LIST)) return 1;
  if (isSubclassOf(ct, tarvosaClass_memberClass(method), TARVOSA_SLOT_METHOD_ACCESSOR_IMPL))
    return 1;
  return tarvosaClass_isLambdaFormHidden(ct, method);
}

// Reflection.getCallerClass(): frame 0 is that native, frame 1 the caller-sensitive method
// that called it, and the first frame from 2 on that reflection did not add is the answer.
static jclass callerOfCallerSensitive(JNIEnv* env, TarvosaThreadContext* ct) {
  int32_t position = 0;
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME;
       frame = tarvosaFrame_previous(ct, frame), position++) {
    TarvosaObject method = tarvosaFrame_method(ct, frame);
    tarvosaThread_leaveNative(ct);
    int sensitive = method != NULL && tarvosaClass_isCallerSensitive(ct, method);
    int skipped = isReflectionFrame(ct, method);
    tarvosaThread_enterNative(ct);
    if (position == 0 && !isMethodOf(ct, method, TARVOSA_SLOT_GET_CALLER_CLASS) &&
        !isMethodOf(ct, method, TARVOSA_SLOT_GET_CALLER_CLASS_DEPTH)) {
      throwNew(env, "java/lang/InternalError",
               "JVM_GetCallerClass not called from Reflection.getCallerClass");
      return NULL;
    }
    if (position < 2 && !sensitive) {
      throwNew(env, "java/lang/InternalError",
               "Caller of Reflection.getCallerClass not @CallerSensitive");
      return NULL;
    }
    if (position >= 2 && !skipped)
      return static_cast<jclass>(localRef(ct, tarvosaClass_memberClass(method)));
  }
  return NULL;
}

// The frames of Method.invoke and its accessors do not count.
static int isInvokeFrame(TarvosaThreadContext* ct, TarvosaObject method) {
  return isMethodOf(ct, method, TARVOSA_SLOT_METHOD_INVOKE) ||
         isMethodOf(ct, method, TARVOSA_SLOT_DELEGATING_ACCESSOR_INVOKE) ||
         isMethodOf(ct, method, TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE) ||
         isMethodOf(ct, method, TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE0);
}

JNIEXPORT jclass JNICALL JVM_GetCallerClass(JNIEnv* env, int depth) {
  TarvosaThreadContext* ct = contextOf(env);
  if (depth == -1) return callerOfCallerSensitive(env, ct);
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME;
       frame = tarvosaFrame_previous(ct, frame)) {
    TarvosaObject method = tarvosaFrame_method(ct, frame);
    if (method == NULL || isInvokeFrame(ct, method)) continue;
    if (depth == 0) return static_cast<jclass>(localRef(ct, tarvosaClass_memberClass(method)));
    depth--;
  }
  return NULL;
}

// ---- Class contexts and loaders -------------------------------------------------------------

// The classes of the method frames below the native's own, innermost first.
JNIEXPORT jobjectArray JNICALL JVM_GetClassContext(JNIEnv* env) {
  TarvosaThreadContext* ct = contextOf(env);
  int32_t count = -1;
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME;
       frame = tarvosaFrame_previous(ct, frame))
    count += frameClass(ct, frame) != NULL;
  if (count < 0) count = 0;
  jobjectArray classes = env->NewObjectArray(count, wellKnownClass(ct, TARVOSA_SLOT_CLASS), NULL);
  if (classes == NULL) return NULL;
  int32_t index = -1;
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME && index < count;
       frame = tarvosaFrame_previous(ct, frame)) {
    TarvosaObject cls = frameClass(ct, frame);
    if (cls == NULL) continue;
    if (index >= 0) env->SetObjectArrayElement(classes, index, tarvosaJNI_handle(cls));
    index++;
  }
  return classes;
}

JNIEXPORT jobject JNICALL JVM_CurrentClassLoader(JNIEnv* env) {
  TarvosaThreadContext* ct = contextOf(env);
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME;
       frame = tarvosaFrame_previous(ct, frame)) {
    TarvosaObject cls = frameClass(ct, frame);
    TarvosaObject loader = cls == NULL ? NULL : tarvosaClass_loader(cls);
    if (loader != NULL) return localRef(ct, loader);
  }
  return NULL;
}

// Reflection's generated accessors (MagicAccessorImpl) are not user code.
JNIEXPORT jobject JNICALL JVM_LatestUserDefinedLoader(JNIEnv* env) {
  TarvosaThreadContext* ct = contextOf(env);
  jobject result = NULL;
  tarvosaThread_leaveNative(ct);
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME;
       frame = tarvosaFrame_previous(ct, frame)) {
    tarvosaScheduler_poll(ct);
    TarvosaObject cls = frameClass(ct, frame);
    TarvosaObject loader = cls == NULL ? NULL : tarvosaClass_loader(cls);
    if (loader == NULL || isSubclassOf(ct, cls, TARVOSA_SLOT_MAGIC_ACCESSOR)) continue;
    result = tarvosaJNI_makeLocalRef(ct, loader);
    break;
  }
  tarvosaThread_enterNative(ct);
  return result;
}

JNIEXPORT jint JNICALL JVM_ClassDepth(JNIEnv* env, jstring name) {
  TARVOSA_UNUSED(name);
  throwNew(env, "java/lang/InternalError", "NYI: JVM_ClassDepth not implemented");
  return 0;
}

JNIEXPORT jint JNICALL JVM_ClassLoaderDepth(JNIEnv* env) {
  throwNew(env, "java/lang/InternalError", "NYI: JVM_ClassLoaderDepth not implemented");
  return 0;
}

JNIEXPORT jclass JNICALL JVM_CurrentLoadedClass(JNIEnv* env) {
  throwNew(env, "java/lang/InternalError", "NYI: JVM_CurrentLoadedClass not implemented");
  return NULL;
}

// ---- Privileged actions ---------------------------------------------------------------------

// What JVM_DoPrivileged changed, to be undone when the action returns.
struct PrivilegedMark {
  int32_t frame;       // the frame marked privileged, TARVOSA_NO_FRAME when none
  int32_t wasMarked;   // it carried the mark already
  int32_t contextTop;  // stack index of the pushed context, -1 when none was given
};

// The frame of the method that called the native: the frame whose protection domain the mark
// covers, so that the caller cannot lend itself privileges it does not have.
static int32_t callerFrame(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  if (frame == TARVOSA_NO_FRAME) return frame;
  do frame = tarvosaFrame_previous(ct, frame);
  while (frame != TARVOSA_NO_FRAME && tarvosaFrame_method(ct, frame) == NULL);
  return frame;
}

// In VM state. 0 with a StackOverflowError pending when the context does not fit.
static int32_t pushContext(TarvosaThreadContext* ct, TarvosaObject context, PrivilegedMark* mark) {
  if (!tarvosaInterpreter_hasStackRoom(ct, PRIVILEGED_CONTEXT_SLOTS)) {
    tarvosaException_setPending(ct, tarvosaInterpreter_currentStackOverflowError(ct));
    return 0;
  }
  mark->contextTop = ct->stackTop;
  tarvosaInterpreter_pushRef(ct, context);
  tarvosaInterpreter_pushInt(ct, ct->privilegedIndex);
  ct->privilegedIndex = mark->contextTop;
  return 1;
}

static int32_t markPrivileged(TarvosaThreadContext* ct, jobject context, PrivilegedMark* mark) {
  tarvosaThread_leaveNative(ct);
  mark->frame = callerFrame(ct);
  mark->wasMarked = 0;
  mark->contextTop = -1;
  int32_t done = context == NULL || pushContext(ct, tarvosaJNI_resolveIfWeak(ct, context), mark);
  if (done && mark->frame != TARVOSA_NO_FRAME) {
    mark->wasMarked = (tarvosaFrame_link(ct, mark->frame) & TARVOSA_FRAME_PRIVILEGED) != 0;
    ct->stackBase[mark->frame + TARVOSA_FRAME_LINK] |= TARVOSA_FRAME_PRIVILEGED;
  }
  tarvosaThread_enterNative(ct);
  return done;
}

// The pushed slots stay until the native's stub drops its frame; the context slot lets go of
// the context at once.
static void unmarkPrivileged(TarvosaThreadContext* ct, const PrivilegedMark* mark) {
  tarvosaThread_leaveNative(ct);
  if (mark->frame != TARVOSA_NO_FRAME && !mark->wasMarked)
    ct->stackBase[mark->frame + TARVOSA_FRAME_LINK] &= ~TARVOSA_FRAME_PRIVILEGED;
  if (mark->contextTop >= 0) {
    ct->privilegedIndex = static_cast<int32_t>(ct->stackBase[mark->contextTop + 1]);
    tarvosaInterpreter_setRefSlot(ct, mark->contextTop, NULL);
  }
  tarvosaThread_enterNative(ct);
}

// A checked exception of run() travels as the cause of a PrivilegedActionException; unchecked
// exceptions and errors pass as they are.
static void wrapCheckedException(JNIEnv* env, TarvosaThreadContext* ct) {
  jthrowable pending = env->ExceptionOccurred();
  if (pending == NULL) return;
  env->ExceptionClear();
  if (env->IsInstanceOf(pending, wellKnownClass(ct, TARVOSA_SLOT_EXCEPTION)) &&
      !env->IsInstanceOf(pending, wellKnownClass(ct, TARVOSA_SLOT_RUNTIME_EXCEPTION))) {
    jobject wrapped =
        env->NewObject(wellKnownClass(ct, TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION),
                       wellKnownMethod(ct, TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION_INIT), pending);
    if (wrapped == NULL) return;  // the failure to make it is pending instead
    pending = static_cast<jthrowable>(wrapped);
  }
  env->Throw(pending);
}

JNIEXPORT jobject JNICALL JVM_DoPrivileged(JNIEnv* env, jclass cls, jobject action, jobject context,
                                           jboolean wrapException) {
  TARVOSA_UNUSED(cls);
  TarvosaThreadContext* ct = contextOf(env);
  if (action == NULL) {
    throwNew(env, "java/lang/NullPointerException", NULL);
    return NULL;
  }
  PrivilegedMark mark;
  if (!markPrivileged(ct, context, &mark)) return NULL;
  int runSlot = wrapException ? TARVOSA_SLOT_PRIVILEGED_EXCEPTION_ACTION_RUN
                              : TARVOSA_SLOT_PRIVILEGED_ACTION_RUN;
  jobject result = env->CallObjectMethod(action, wellKnownMethod(ct, runSlot));
  if (wrapException) wrapCheckedException(env, ct);
  unmarkPrivileged(ct, &mark);
  return result;
}

// ---- Access control contexts ----------------------------------------------------------------

// What the two walks of the stack's access control context gather.
struct AccessWalk {
  int32_t count;         // domains visited
  jobjectArray domains;  // the second walk fills it; NULL during the first
  jobject context;       // the privileged frame's context, NULL when none
  int32_t privileged;    // a privileged frame ended the walk
};

static void visitDomain(JNIEnv* env, int32_t stop, jobject domain, jobject context,
                        AccessWalk* walk) {
  if (walk->domains != NULL && walk->count < env->GetArrayLength(walk->domains))
    env->SetObjectArrayElement(walk->domains, walk->count, domain);
  walk->count++;
  if (stop) {
    walk->privileged = 1;
    walk->context = context;
  }
}

// The privileged context of a marked frame: the innermost pushed context, when it was pushed
// above that frame.
static TarvosaObject contextAbove(TarvosaThreadContext* ct, int32_t frame) {
  if (ct->privilegedIndex <= frame) return NULL;
  return tarvosaGC_toBlock(ct->stackBase[ct->privilegedIndex]);
}

// Visits the domain of each method frame from the innermost, up to and including the first
// privileged frame; frames whose class has no domain are left out unless privileged. 0 when a
// pending exception ended the walk.
static int32_t walkDomains(JNIEnv* env, TarvosaThreadContext* ct, AccessWalk* walk) {
  jmethodID getDomain = wellKnownMethod(ct, TARVOSA_SLOT_GET_PROTECTION_DOMAIN);
  int32_t stop = 0, failed = 0;
  tarvosaThread_leaveNative(ct);
  for (int32_t frame = ct->frameIndex; frame != TARVOSA_NO_FRAME && !stop && !failed;
       frame = tarvosaFrame_previous(ct, frame)) {
    TarvosaObject cls = frameClass(ct, frame);
    if (cls != NULL) {
      TarvosaObject context = NULL;
      if (tarvosaFrame_link(ct, frame) & TARVOSA_FRAME_PRIVILEGED) {
        stop = 1;
        context = contextAbove(ct, frame);
      }
      tarvosaThread_enterNative(ct);
      jobject domain = env->CallObjectMethod(tarvosaJNI_handle(cls), getDomain);
      failed = env->ExceptionCheck();
      if (!failed && (domain != NULL || stop))
        visitDomain(env, stop, domain, tarvosaJNI_handle(context), walk);
      if (domain != NULL) env->DeleteLocalRef(domain);
      tarvosaThread_leaveNative(ct);
    }
    tarvosaScheduler_poll(ct);
  }
  tarvosaThread_enterNative(ct);
  return !failed;
}

JNIEXPORT jobject JNICALL JVM_GetStackAccessControlContext(JNIEnv* env, jclass cls) {
  TARVOSA_UNUSED(cls);
  TarvosaThreadContext* ct = contextOf(env);
  AccessWalk walk = {0, NULL, NULL, 0};
  if (!walkDomains(env, ct, &walk) || walk.count == 0) return NULL;
  walk.domains =
      env->NewObjectArray(walk.count, wellKnownClass(ct, TARVOSA_SLOT_PROTECTION_DOMAIN), NULL);
  if (walk.domains == NULL) return NULL;
  walk.count = 0;
  if (!walkDomains(env, ct, &walk)) return NULL;
  jobject result = env->NewObject(wellKnownClass(ct, TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT),
                                  wellKnownMethod(ct, TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT_INIT),
                                  walk.domains, walk.privileged ? JNI_TRUE : JNI_FALSE);
  if (result == NULL) return NULL;
  env->SetObjectField(result, wellKnownField(ct, TARVOSA_SLOT_PRIVILEGED_CONTEXT), walk.context);
  return result;
}

JNIEXPORT jobject JNICALL JVM_GetInheritedAccessControlContext(JNIEnv* env, jclass cls) {
  TARVOSA_UNUSED(cls);
  TarvosaThreadContext* ct = contextOf(env);
  return env->GetObjectField(tarvosaJNI_handle(ct->javaThread),
                             wellKnownField(ct, TARVOSA_SLOT_INHERITED_ACCESS_CONTROL_CONTEXT));
}
