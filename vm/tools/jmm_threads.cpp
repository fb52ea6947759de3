// The management interface's threads: the live threads, ThreadInfo of threads by id with their
// JVMTI state bits, the monitor they wait for and their stack, and the thread dump.
#include <jvm.h>

#include "jmm_internal.h"
#include "jvmti/jvmti_internal.h"
#include "tarvosa/monitor.h"
#include "tarvosa/thread_life.h"

// The members ThreadInfo needs, looked up once per call.
struct ThreadMembers {
  jclass threadClass;
  jmethodID getId;
  jmethodID getStackTrace;
  jclass infoClass;
  jmethodID infoConstructor;
  jclass elementClass;
  jfieldID parkBlocker;
};

// No exception is pending when every member was found.
static bool findMembers(JNIEnv* env, ThreadMembers* m) {
  m->threadClass = env->FindClass("java/lang/Thread");
  if (m->threadClass == NULL) return false;
  m->getId = env->GetMethodID(m->threadClass, "getId", "()J");
  if (m->getId == NULL) return false;
  m->getStackTrace =
      env->GetMethodID(m->threadClass, "getStackTrace", "()[Ljava/lang/StackTraceElement;");
  if (m->getStackTrace == NULL) return false;
  m->infoClass = env->FindClass("java/lang/management/ThreadInfo");
  if (m->infoClass == NULL) return false;
  m->infoConstructor = env->GetMethodID(m->infoClass, "<init>",
                                        "(Ljava/lang/Thread;ILjava/lang/Object;Ljava/lang/"
                                        "Thread;JJJJ[Ljava/lang/StackTraceElement;)V");
  if (m->infoConstructor == NULL) return false;
  m->elementClass = env->FindClass("java/lang/StackTraceElement");
  if (m->elementClass == NULL) return false;
  m->parkBlocker = env->GetFieldID(m->threadClass, "parkBlocker", "Ljava/lang/Object;");
  return m->parkBlocker != NULL;
}

// A new array of cls holding the first n elements of from.
static jobjectArray firstElements(JNIEnv* env, jobjectArray from, jsize n, jclass cls) {
  jobjectArray result = env->NewObjectArray(n, cls, NULL);
  for (jsize i = 0; result != NULL && i < n; i++) {
    jobject element = env->GetObjectArrayElement(from, i);
    env->SetObjectArrayElement(result, i, element);
    env->DeleteLocalRef(element);
  }
  return result;
}

// Threads that have started and not yet ended, as the class library's Thread lists them.
JNIEXPORT jobjectArray JNICALL JVM_GetAllThreads(JNIEnv* env, jclass) {
  jclass threadClass = env->FindClass("java/lang/Thread");
  if (threadClass == NULL) return NULL;
  jmethodID getThreads = env->GetStaticMethodID(threadClass, "getThreads", "()[Ljava/lang/Thread;");
  jmethodID isAlive = env->GetMethodID(threadClass, "isAlive", "()Z");
  if (getThreads == NULL || isAlive == NULL) return NULL;
  jobjectArray all =
      static_cast<jobjectArray>(env->CallStaticObjectMethod(threadClass, getThreads));
  if (all == NULL) return NULL;
  jsize n = env->GetArrayLength(all);
  jsize alive = 0;
  for (jsize i = 0; i < n; i++) {
    jobject t = env->GetObjectArrayElement(all, i);
    if (env->CallBooleanMethod(t, isAlive)) env->SetObjectArrayElement(all, alive++, t);
    env->DeleteLocalRef(t);
    if (env->ExceptionCheck()) return NULL;
  }
  return firstElements(env, all, alive, threadClass);
}

// What the thread waits for, read in VM state: its JVMTI state bits (which sun.misc.VM decodes),
// the monitor it enters or waits on and that monitor's owner, or what it parks for.
struct WaitState {
  jint state;
  jobject lock;
  jobject owner;
};

static WaitState waitStateOf(JNIEnv* env, const ThreadMembers* m, jobject thread) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  WaitState w = {0, NULL, NULL};
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = tarvosaJNI_object(thread);
  TarvosaThreadContext* target = tarvosaJavaThread_ofJavaThread(object);
  w.state = tarvosaJVMTI_threadState(ct, object, target);
  TarvosaObject lock = NULL;
  if (w.state & JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER) lock = target->enteringMonitor;
  else if (w.state & JVMTI_THREAD_STATE_IN_OBJECT_WAIT) lock = target->waitObject;
  if (lock != NULL) {
    w.lock = tarvosaJNI_makeLocalRef(ct, lock);
    TarvosaThreadContext* owner = tarvosaMonitor_getOwnerOf(ct->vm, lock);
    if (owner != NULL && owner->javaThread != NULL)
      w.owner = tarvosaJNI_makeLocalRef(ct, owner->javaThread);
  }
  tarvosaThread_enterNative(ct);
  if (w.state & JVMTI_THREAD_STATE_PARKED) w.lock = env->GetObjectField(thread, m->parkBlocker);
  return w;
}

// The thread's stack, its top maxDepth frames when maxDepth is not negative.
static jobjectArray stackOf(JNIEnv* env, const ThreadMembers* m, jobject thread, jint maxDepth) {
  jobjectArray trace = static_cast<jobjectArray>(env->CallObjectMethod(thread, m->getStackTrace));
  if (trace == NULL || maxDepth < 0 || env->GetArrayLength(trace) <= maxDepth) return trace;
  jobjectArray top = firstElements(env, trace, maxDepth, m->elementClass);
  env->DeleteLocalRef(trace);
  return top;
}

// Counts and times of blocking and waiting, which this VM does not keep.
constexpr jlong NOT_COUNTED = -1;

static jobject newInfo(JNIEnv* env, const ThreadMembers* m, jobject thread, jint maxDepth) {
  WaitState w = waitStateOf(env, m, thread);
  jobjectArray trace = stackOf(env, m, thread, maxDepth);
  jobject info = trace == NULL ? NULL
                               : env->NewObject(m->infoClass, m->infoConstructor, thread, w.state,
                                                w.lock, w.owner, NOT_COUNTED, NOT_COUNTED,
                                                NOT_COUNTED, NOT_COUNTED, trace);
  // A dump of many threads makes these for each: none outlives its thread's turn.
  jobject made[] = {trace, w.lock, w.owner};
  for (jobject ref : made) {
    if (ref != NULL) env->DeleteLocalRef(ref);
  }
  return info;
}

static jobject threadWithId(JNIEnv* env, const ThreadMembers* m, jobjectArray threads, jlong id) {
  jsize n = env->GetArrayLength(threads);
  for (jsize i = 0; i < n; i++) {
    jobject t = env->GetObjectArrayElement(threads, i);
    if (env->CallLongMethod(t, m->getId) == id) return t;
    env->DeleteLocalRef(t);
    if (env->ExceptionCheck()) return NULL;
  }
  return NULL;
}

// Fills infoArray[i] for each id of a live thread; positions of other ids stay as they were.
jint JNICALL tarvosaJMM_GetThreadInfo(JNIEnv* env, jlongArray ids, jint maxDepth,
                                      jobjectArray infoArray) {
  ThreadMembers m;
  if (ids == NULL || infoArray == NULL) {
    jclass npe = env->FindClass("java/lang/NullPointerException");
    if (npe != NULL) env->ThrowNew(npe, NULL);
    return -1;
  }
  if (!findMembers(env, &m)) return -1;
  jobjectArray threads = JVM_GetAllThreads(env, NULL);
  if (threads == NULL) return -1;
  jsize n = env->GetArrayLength(ids);
  if (env->GetArrayLength(infoArray) < n) n = env->GetArrayLength(infoArray);
  for (jsize i = 0; i < n; i++) {
    jlong id = 0;
    env->GetLongArrayRegion(ids, i, 1, &id);
    jobject thread = threadWithId(env, &m, threads, id);
    if (env->ExceptionCheck()) return -1;
    if (thread == NULL) continue;
    jobject info = newInfo(env, &m, thread, maxDepth);
    if (info == NULL || env->ExceptionCheck()) return -1;
    env->SetObjectArrayElement(infoArray, i, info);
    env->DeleteLocalRef(info);
    env->DeleteLocalRef(thread);
  }
  return 0;
}

// The ids of every live thread.
static jlongArray allIds(JNIEnv* env, const ThreadMembers* m) {
  jobjectArray threads = JVM_GetAllThreads(env, NULL);
  if (threads == NULL) return NULL;
  jsize n = env->GetArrayLength(threads);
  jlongArray ids = env->NewLongArray(n);
  for (jsize i = 0; ids != NULL && i < n; i++) {
    jobject t = env->GetObjectArrayElement(threads, i);
    jlong id = env->CallLongMethod(t, m->getId);
    env->DeleteLocalRef(t);
    if (env->ExceptionCheck()) return NULL;
    env->SetLongArrayRegion(ids, i, 1, &id);
  }
  return ids;
}

// The infos that are not NULL: a thread listed may end before its info is made.
static jobjectArray withoutEnded(JNIEnv* env, const ThreadMembers* m, jobjectArray infos) {
  jsize n = env->GetArrayLength(infos);
  jsize kept = 0;
  for (jsize i = 0; i < n; i++) {
    jobject info = env->GetObjectArrayElement(infos, i);
    if (info != NULL) env->SetObjectArrayElement(infos, kept++, info);
    env->DeleteLocalRef(info);
  }
  return kept == n ? infos : firstElements(env, infos, kept, m->infoClass);
}

// Infos of the threads by id (NULL: every live thread), with maxDepth frames each (negative:
// all). Locked monitors and synchronizers are not reported: the class library asks for them
// only where the optional support says it may, and it does not.
jobjectArray JNICALL tarvosaJMM_DumpThreadsMaxDepth(JNIEnv* env, jlongArray ids, jboolean, jboolean,
                                                    jint maxDepth) {
  ThreadMembers m;
  if (!findMembers(env, &m)) return NULL;
  jlongArray wanted = ids != NULL ? ids : allIds(env, &m);
  if (wanted == NULL) return NULL;
  jobjectArray infos = env->NewObjectArray(env->GetArrayLength(wanted), m.infoClass, NULL);
  if (infos == NULL || tarvosaJMM_GetThreadInfo(env, wanted, maxDepth, infos) != 0) return NULL;
  return ids != NULL ? infos : withoutEnded(env, &m, infos);
}

jobjectArray JNICALL tarvosaJMM_DumpThreads(JNIEnv* env, jlongArray ids, jboolean lockedMonitors,
                                            jboolean lockedSynchronizers) {
  return tarvosaJMM_DumpThreadsMaxDepth(env, ids, lockedMonitors, lockedSynchronizers, -1);
}
