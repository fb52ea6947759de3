/*
 * The test agent: loaded with -agentlib:testagent=out=FILE[,brief] or -agentpath:, it checks
 * the tool interface in Agent_OnLoad, records events, and implements the natives of
 * JvmtiProgram, each of which runs one group of checks on the program's threads. Everything goes
 * to FILE, one line per finding, for the test to compare with the expected record. In brief mode
 * only the start, the thread events and the end are recorded.
 */
#include <jvmti.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static jvmtiEnv* jvmti;
static jvmtiEnv* bare; /* an environment that never gets a capability */
static FILE* out;
static int brief;
static pthread_mutex_t outLock = PTHREAD_MUTEX_INITIALIZER;

static void record(const char* format, ...) {
  va_list args;
  va_start(args, format);
  pthread_mutex_lock(&outLock);
  vfprintf(out, format, args);
  fputc('\n', out);
  fflush(out);
  pthread_mutex_unlock(&outLock);
  va_end(args);
}

/* ---- Names ----------------------------------------------------------------------------------- */

/* A class's name through Class.getName, into buffer. */
static const char* className(JNIEnv* jni, jclass cls, char* buffer, size_t size) {
  jclass classClass = (*jni)->FindClass(jni, "java/lang/Class");
  jmethodID getName = (*jni)->GetMethodID(jni, classClass, "getName", "()Ljava/lang/String;");
  jstring name = (jstring)(*jni)->CallObjectMethod(jni, cls, getName);
  buffer[0] = 0;
  if (name != NULL) {
    const char* text = (*jni)->GetStringUTFChars(jni, name, NULL);
    snprintf(buffer, size, "%s", text);
    (*jni)->ReleaseStringUTFChars(jni, name, text);
  }
  (*jni)->ExceptionClear(jni);
  return buffer;
}

static const char* objectClassName(JNIEnv* jni, jobject object, char* buffer, size_t size) {
  return className(jni, (*jni)->GetObjectClass(jni, object), buffer, size);
}

static void threadName(jthread thread, char* buffer, size_t size) {
  jvmtiThreadInfo info;
  buffer[0] = 0;
  if ((*jvmti)->GetThreadInfo(jvmti, thread, &info) != JVMTI_ERROR_NONE) return;
  snprintf(buffer, size, "%s", info.name);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)info.name);
}

/* The methods of JvmtiProgram the events name, found when the method events are switched on. */
enum { SQUARE, GREET, BIG, HALF, NOTHING, CAUGHT, THROWER, CATCHER, KNOWN_METHODS };
static const char* const methodNames[KNOWN_METHODS] = {"square",  "greet",  "big",     "half",
                                                       "nothing", "caught", "thrower", "catcher"};
static const char* const methodSignatures[KNOWN_METHODS] = {
    "(I)I", "(Ljava/lang/String;)Ljava/lang/String;", "()J", "(I)D", "()V", "()I", "()I", "()I"};
static jmethodID knownMethods[KNOWN_METHODS];

static int known(jmethodID method) {
  for (int i = 0; i < KNOWN_METHODS; i++) {
    if (method != NULL && method == knownMethods[i]) return i;
  }
  return -1;
}

static const char* methodName(jmethodID method) {
  int i = known(method);
  return i < 0 ? (method == NULL ? "none" : "another method") : methodNames[i];
}

/* ---- Thread events: counted per thread, reported at VMDeath ---------------------------------- */

#define MAX_COUNTED 64
static char countedNames[MAX_COUNTED][64];
static int starts[MAX_COUNTED], ends[MAX_COUNTED];
static int counted;

static void countThread(jthread thread, int* counts) {
  char name[64];
  threadName(thread, name, sizeof name);
  if (strncmp(name, "jvmti-", 6) != 0 && strcmp(name, "main") != 0) return;
  pthread_mutex_lock(&outLock);
  int i = 0;
  while (i < counted && strcmp(countedNames[i], name) != 0) i++;
  if (i == counted && counted < MAX_COUNTED) snprintf(countedNames[counted++], 64, "%s", name);
  if (i < counted) counts[i]++;
  pthread_mutex_unlock(&outLock);
}

static void JNICALL onThreadStart(jvmtiEnv* env, JNIEnv* jni, jthread thread) {
  (void)env;
  (void)jni;
  countThread(thread, starts);
}

static void JNICALL onThreadEnd(jvmtiEnv* env, JNIEnv* jni, jthread thread) {
  (void)env;
  (void)jni;
  countThread(thread, ends);
}

/* ---- The other events ----------------------------------------------------------------------- */

static void JNICALL onVMStart(jvmtiEnv* env, JNIEnv* jni) {
  (void)env;
  (void)jni;
  jvmtiPhase phase;
  (*jvmti)->GetPhase(jvmti, &phase);
  record("VMStart in phase %d", (int)phase);
}

static void JNICALL onVMInit(jvmtiEnv* env, JNIEnv* jni, jthread thread) {
  (void)env;
  (void)jni;
  char name[64];
  threadName(thread, name, sizeof name);
  jvmtiPhase phase;
  (*jvmti)->GetPhase(jvmti, &phase);
  record("VMInit on %s in phase %d", name, (int)phase);
}

static void JNICALL onVMDeath(jvmtiEnv* env, JNIEnv* jni) {
  (void)env;
  (void)jni;
  record("VMDeath");
  /* Sort the names with their counts. */
  for (int i = 0; i < counted; i++) {
    for (int j = i + 1; j < counted; j++) {
      if (strcmp(countedNames[j], countedNames[i]) >= 0) continue;
      char name[64];
      memcpy(name, countedNames[i], 64);
      memcpy(countedNames[i], countedNames[j], 64);
      memcpy(countedNames[j], name, 64);
      int s = starts[i], e = ends[i];
      starts[i] = starts[j], ends[i] = ends[j];
      starts[j] = s, ends[j] = e;
    }
  }
  for (int i = 0; i < counted; i++)
    record("thread %s: %d start, %d end", countedNames[i], starts[i], ends[i]);
}

static int interesting(JNIEnv* jni, jclass cls) {
  char name[128];
  return strcmp(className(jni, cls, name, sizeof name), "JvmtiProgram$Marker") == 0;
}

static void JNICALL onClassLoad(jvmtiEnv* env, JNIEnv* jni, jthread thread, jclass cls) {
  (void)env;
  (void)thread;
  if (interesting(jni, cls)) record("ClassLoad JvmtiProgram$Marker");
}

static void JNICALL onClassPrepare(jvmtiEnv* env, JNIEnv* jni, jthread thread, jclass cls) {
  (void)env;
  (void)thread;
  if (interesting(jni, cls)) record("ClassPrepare JvmtiProgram$Marker");
}

static void JNICALL onMethodEntry(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method) {
  (void)env;
  (void)jni;
  (void)thread;
  int i = known(method);
  if (i >= 0 && i <= NOTHING) record("MethodEntry %s", methodNames[i]);
}

static void JNICALL onMethodExit(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                 jboolean byException, jvalue value) {
  (void)env;
  (void)thread;
  int i = known(method);
  if (i < 0 || i > NOTHING) return;
  const char* how = byException ? " by exception" : "";
  switch (i) {
    case SQUARE:
      record("MethodExit square%s -> %d", how, (int)value.i);
      break;
    case GREET: {
      const char* text = (*jni)->GetStringUTFChars(jni, (jstring)value.l, NULL);
      record("MethodExit greet%s -> %s", how, text);
      (*jni)->ReleaseStringUTFChars(jni, (jstring)value.l, text);
      break;
    }
    case BIG:
      record("MethodExit big%s -> %lld", how, (long long)value.j);
      break;
    case HALF:
      record("MethodExit half%s -> %.1f", how, value.d);
      break;
    default:
      record("MethodExit %s%s", methodNames[i], how);
  }
}

/* Where the last Exception event of the thread said the exception would be caught. */
static __thread jmethodID announcedMethod;
static __thread jlocation announcedLocation;

static void JNICALL onException(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                jlocation location, jobject exception, jmethodID catchMethod,
                                jlocation catchLocation) {
  (void)env;
  (void)thread;
  (void)location;
  int i = known(method);
  if (i != CAUGHT && i != THROWER) return;
  announcedMethod = catchMethod;
  announcedLocation = catchLocation;
  char name[128];
  record("Exception %s thrown in %s, caught in %s%s",
         objectClassName(jni, exception, name, sizeof name), methodNames[i],
         methodName(catchMethod), catchMethod == NULL && catchLocation == 0 ? " at 0" : "");
}

static void JNICALL onExceptionCatch(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                     jlocation location, jobject exception) {
  (void)env;
  (void)thread;
  int i = known(method);
  if (i != CAUGHT && i != CATCHER) return;
  char name[128];
  int same = method == announcedMethod && location == announcedLocation;
  record("ExceptionCatch %s in %s, %s", objectClassName(jni, exception, name, sizeof name),
         methodNames[i], same ? "where announced" : "NOT where announced");
}

/* The program's lock and wait lock: the monitor events of other objects are not recorded. */
static jobject watchedLock, watchedWaitLock;

static const char* watched(JNIEnv* jni, jobject object) {
  if (watchedLock != NULL && (*jni)->IsSameObject(jni, object, watchedLock)) return "lock";
  if (watchedWaitLock != NULL && (*jni)->IsSameObject(jni, object, watchedWaitLock))
    return "wait lock";
  return NULL;
}

static void JNICALL onContendedEnter(jvmtiEnv* env, JNIEnv* jni, jthread thread, jobject object) {
  (void)env;
  const char* which = watched(jni, object);
  char name[64];
  threadName(thread, name, sizeof name);
  if (which != NULL) record("MonitorContendedEnter %s on %s", name, which);
}

static void JNICALL onContendedEntered(jvmtiEnv* env, JNIEnv* jni, jthread thread, jobject object) {
  (void)env;
  const char* which = watched(jni, object);
  char name[64];
  threadName(thread, name, sizeof name);
  if (which != NULL) record("MonitorContendedEntered %s on %s", name, which);
}

static void JNICALL onWait(jvmtiEnv* env, JNIEnv* jni, jthread thread, jobject object,
                           jlong timeout) {
  (void)env;
  (void)thread;
  const char* which = watched(jni, object);
  if (which != NULL) record("MonitorWait on %s for %lld ms", which, (long long)timeout);
}

static void JNICALL onWaited(jvmtiEnv* env, JNIEnv* jni, jthread thread, jobject object,
                             jboolean timedOut) {
  (void)env;
  (void)thread;
  const char* which = watched(jni, object);
  if (which != NULL) record("MonitorWaited on %s, timed out: %d", which, (int)timedOut);
}

/* ---- Agent_OnLoad's checks ------------------------------------------------------------------ */

static void checkVersions(JavaVM* vm) {
  static const jint versions[] = {0x30010000, 0x30010100, 0x30010200, 0x30010201,
                                  0x30010202, 0x30020000, 0x20010000, JNI_VERSION_1_6};
  jvmtiEnv* envs[16];
  int n = 0;
  for (size_t i = 0; i < sizeof versions / sizeof versions[0]; i++) {
    void* env = NULL;
    jint answer = (*vm)->GetEnv(vm, &env, versions[i]);
    record("GetEnv 0x%08x: %d", (unsigned)versions[i], (int)answer);
    if (answer == JNI_OK && (versions[i] & 0x30000000) == 0x30000000) envs[n++] = env;
  }
  jint answer = JNI_OK;
  while (answer == JNI_OK && n < 16) {
    void* env = NULL;
    answer = (*vm)->GetEnv(vm, &env, JVMTI_VERSION_1_2);
    if (answer == JNI_OK) envs[n++] = env;
  }
  record("environments handed out: %d, the next one: %d", n, (int)answer);
  jvmti = envs[0];
  bare = envs[1];
}

static int capabilityCount(const jvmtiCapabilities* c) {
  const unsigned char* bytes = (const unsigned char*)c;
  int n = 0;
  for (size_t i = 0; i < sizeof *c; i++) n += __builtin_popcount(bytes[i]);
  return n;
}

static void checkCapabilities(void) {
  jvmtiCapabilities potential, held, wanted;
  (*bare)->GetPotentialCapabilities(bare, &potential);
  record("potential capabilities: %d", capabilityCount(&potential));
  memset(&wanted, 0, sizeof wanted);
  wanted.can_suspend = 1;
  wanted.can_signal_thread = 1;
  jvmtiError error = (*bare)->AddCapabilities(bare, &wanted);
  (*bare)->GetCapabilities(bare, &held);
  record("add can_suspend and can_signal_thread: %d, can_suspend held: %d", (int)error,
         (int)held.can_suspend);
  memset(&wanted, 0, sizeof wanted);
  wanted.can_generate_field_access_events = 1;
  record("add can_generate_field_access_events: %d", (int)(*bare)->AddCapabilities(bare, &wanted));
  (*jvmti)->AddCapabilities(jvmti, &potential);
  (*jvmti)->GetCapabilities(jvmti, &held);
  record("all potential added: %d held", capabilityCount(&held));
  jint version = 0;
  jvmtiJlocationFormat format;
  jvmtiPhase phase;
  (*jvmti)->GetVersionNumber(jvmti, &version);
  (*jvmti)->GetJLocationFormat(jvmti, &format);
  (*jvmti)->GetPhase(jvmti, &phase);
  record("version 0x%08x, locations %d, phase %d", (unsigned)version, (int)format, (int)phase);
}

static void checkOnLoadProperties(void) {
  char* value = NULL;
  jvmtiError error = (*jvmti)->GetSystemProperty(jvmti, "jvmti.test.property", &value);
  record("onload property: %d %s", (int)error, error == JVMTI_ERROR_NONE ? value : "-");
  (*jvmti)->Deallocate(jvmti, (unsigned char*)value);
  record("onload missing property: %d",
         (int)(*jvmti)->GetSystemProperty(jvmti, "jvmti.no.such.property", &value));
  jint count = 0;
  char** names = NULL;
  (*jvmti)->GetSystemProperties(jvmti, &count, &names);
  int found = 0;
  for (jint i = 0; i < count; i++) {
    found |= strcmp(names[i], "jvmti.test.property") == 0;
    (*jvmti)->Deallocate(jvmti, (unsigned char*)names[i]);
  }
  (*jvmti)->Deallocate(jvmti, (unsigned char*)names);
  record("onload property listed: %d", found);
  record("set property in onload: %d",
         (int)(*jvmti)->SetSystemProperty(jvmti, "jvmti.set.property", "set-in-onload"));
}

static void enable(jvmtiEvent event) {
  jvmtiError error = (*jvmti)->SetEventNotificationMode(jvmti, JVMTI_ENABLE, event, NULL);
  if (error != JVMTI_ERROR_NONE) record("enabling event %d failed: %d", (int)event, (int)error);
}

static void setCallbacks(void) {
  jvmtiEventCallbacks callbacks;
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.VMStart = onVMStart;
  callbacks.VMInit = onVMInit;
  callbacks.VMDeath = onVMDeath;
  callbacks.ThreadStart = onThreadStart;
  callbacks.ThreadEnd = onThreadEnd;
  callbacks.ClassLoad = onClassLoad;
  callbacks.ClassPrepare = onClassPrepare;
  callbacks.MethodEntry = onMethodEntry;
  callbacks.MethodExit = onMethodExit;
  callbacks.Exception = onException;
  callbacks.ExceptionCatch = onExceptionCatch;
  callbacks.MonitorContendedEnter = onContendedEnter;
  callbacks.MonitorContendedEntered = onContendedEntered;
  callbacks.MonitorWait = onWait;
  callbacks.MonitorWaited = onWaited;
  (*jvmti)->SetEventCallbacks(jvmti, &callbacks, (jint)sizeof callbacks);
  enable(JVMTI_EVENT_VM_INIT);
  enable(JVMTI_EVENT_VM_DEATH);
  enable(JVMTI_EVENT_THREAD_START);
  enable(JVMTI_EVENT_THREAD_END);
  if (brief) return;
  enable(JVMTI_EVENT_VM_START);
  enable(JVMTI_EVENT_CLASS_LOAD);
  enable(JVMTI_EVENT_CLASS_PREPARE);
  enable(JVMTI_EVENT_EXCEPTION);
  enable(JVMTI_EVENT_EXCEPTION_CATCH);
  enable(JVMTI_EVENT_MONITOR_CONTENDED_ENTER);
  enable(JVMTI_EVENT_MONITOR_CONTENDED_ENTERED);
  enable(JVMTI_EVENT_MONITOR_WAIT);
  enable(JVMTI_EVENT_MONITOR_WAITED);
}

JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* reserved) {
  (void)reserved;
  const char* file = options != NULL ? strstr(options, "out=") : NULL;
  if (file == NULL) return JNI_ERR;
  char path[1024];
  snprintf(path, sizeof path, "%s", file + 4);
  char* comma = strchr(path, ',');
  if (comma != NULL) *comma = 0;
  brief = strstr(options, "brief") != NULL;
  out = fopen(path, "w");
  if (out == NULL) return JNI_ERR;
  record("Agent_OnLoad");
  if (brief) {
    (*vm)->GetEnv(vm, (void**)&jvmti, JVMTI_VERSION_1_2);
  } else {
    checkVersions(vm);
    checkCapabilities();
    checkOnLoadProperties();
  }
  setCallbacks();
  return JNI_OK;
}

JNIEXPORT void JNICALL Agent_OnUnload(JavaVM* vm) {
  (void)vm;
  record("Agent_OnUnload");
  fclose(out);
}

/* ---- The natives of JvmtiProgram ------------------------------------------------------------ */
/* In brief mode they do nothing: only the start, the thread events and the end are recorded. */

JNIEXPORT void JNICALL Java_JvmtiProgram_log(JNIEnv* jni, jclass cls, jstring text) {
  if (brief) return;
  (void)cls;
  const char* chars = (*jni)->GetStringUTFChars(jni, text, NULL);
  record("%s", chars);
  (*jni)->ReleaseStringUTFChars(jni, text, chars);
}

/* Method events for the calling thread only. */
JNIEXPORT void JNICALL Java_JvmtiProgram_methodEvents(JNIEnv* jni, jclass cls, jboolean on) {
  if (brief) return;
  for (int i = 0; i < KNOWN_METHODS; i++)
    knownMethods[i] = (*jni)->GetStaticMethodID(jni, cls, methodNames[i], methodSignatures[i]);
  jthread self = NULL;
  (*jvmti)->GetCurrentThread(jvmti, &self);
  jvmtiEventMode mode = on ? JVMTI_ENABLE : JVMTI_DISABLE;
  jvmtiError entry =
      (*jvmti)->SetEventNotificationMode(jvmti, mode, JVMTI_EVENT_METHOD_ENTRY, self);
  jvmtiError exit = (*jvmti)->SetEventNotificationMode(jvmti, mode, JVMTI_EVENT_METHOD_EXIT, self);
  record("method events %s for this thread: %d %d", on ? "on" : "off", (int)entry, (int)exit);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_watch(JNIEnv* jni, jclass cls, jobject lock,
                                               jobject waitLock) {
  if (brief) return;
  (void)cls;
  watchedLock = (*jni)->NewGlobalRef(jni, lock);
  watchedWaitLock = (*jni)->NewGlobalRef(jni, waitLock);
}

static const struct {
  jint bit;
  const char* name;
} stateBits[] = {{JVMTI_THREAD_STATE_ALIVE, "ALIVE"},
                 {JVMTI_THREAD_STATE_TERMINATED, "TERMINATED"},
                 {JVMTI_THREAD_STATE_RUNNABLE, "RUNNABLE"},
                 {JVMTI_THREAD_STATE_BLOCKED_ON_MONITOR_ENTER, "BLOCKED_ON_MONITOR_ENTER"},
                 {JVMTI_THREAD_STATE_WAITING, "WAITING"},
                 {JVMTI_THREAD_STATE_WAITING_INDEFINITELY, "INDEFINITELY"},
                 {JVMTI_THREAD_STATE_WAITING_WITH_TIMEOUT, "WITH_TIMEOUT"},
                 {JVMTI_THREAD_STATE_SLEEPING, "SLEEPING"},
                 {JVMTI_THREAD_STATE_IN_OBJECT_WAIT, "IN_OBJECT_WAIT"},
                 {JVMTI_THREAD_STATE_PARKED, "PARKED"},
                 {JVMTI_THREAD_STATE_SUSPENDED, "SUSPENDED"},
                 {JVMTI_THREAD_STATE_INTERRUPTED, "INTERRUPTED"},
                 {JVMTI_THREAD_STATE_IN_NATIVE, "IN_NATIVE"}};

JNIEXPORT jstring JNICALL Java_JvmtiProgram_state(JNIEnv* jni, jclass cls, jthread thread) {
  if (brief) return NULL;
  (void)cls;
  jint state = 0;
  char text[256] = "";
  jvmtiError error = (*jvmti)->GetThreadState(jvmti, thread, &state);
  if (error != JVMTI_ERROR_NONE) snprintf(text, sizeof text, "error %d", (int)error);
  for (size_t i = 0; error == JVMTI_ERROR_NONE && i < sizeof stateBits / sizeof stateBits[0]; i++) {
    if ((state & stateBits[i].bit) == 0) continue;
    if (text[0] != 0) strcat(text, " ");
    strcat(text, stateBits[i].name);
  }
  if (error == JVMTI_ERROR_NONE && state == 0) snprintf(text, sizeof text, "0");
  return (*jni)->NewStringUTF(jni, text);
}

JNIEXPORT jint JNICALL Java_JvmtiProgram_suspend(JNIEnv* jni, jclass cls, jthread thread) {
  if (brief) return 0;
  (void)jni;
  (void)cls;
  return (jint)(*jvmti)->SuspendThread(jvmti, thread);
}

JNIEXPORT jint JNICALL Java_JvmtiProgram_resume(JNIEnv* jni, jclass cls, jthread thread) {
  if (brief) return 0;
  (void)jni;
  (void)cls;
  return (jint)(*jvmti)->ResumeThread(jvmti, thread);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_contended(JNIEnv* jni, jclass cls, jthread thread,
                                                   jobject lock) {
  if (brief) return;
  (void)cls;
  jobject monitor = NULL;
  jvmtiError error = (*jvmti)->GetCurrentContendedMonitor(jvmti, thread, &monitor);
  record("contended monitor: %d, the lock: %d", (int)error,
         (int)(*jni)->IsSameObject(jni, monitor, lock));
}

JNIEXPORT void JNICALL Java_JvmtiProgram_owned(JNIEnv* jni, jclass cls, jobject lock) {
  if (brief) return;
  (void)cls;
  jint count = 0;
  jvmtiMonitorStackDepthInfo* infos = NULL;
  jvmtiError error = (*jvmti)->GetOwnedMonitorStackDepthInfo(jvmti, NULL, &count, &infos);
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    if ((*jni)->IsSameObject(jni, infos[i].monitor, lock))
      record("owns the lock at depth %d", (int)infos[i].stack_depth);
  }
  (*jvmti)->Deallocate(jvmti, (unsigned char*)infos);
  jobject* monitors = NULL;
  error = (*jvmti)->GetOwnedMonitorInfo(jvmti, NULL, &count, &monitors);
  int found = 0;
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++)
    found |= (*jni)->IsSameObject(jni, monitors[i], lock);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)monitors);
  record("owned monitors: %d, the lock among them: %d", (int)error, found);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_threadInfo(JNIEnv* jni, jclass cls, jthread thread) {
  if (brief) return;
  (void)cls;
  jvmtiThreadInfo info;
  jvmtiError error = (*jvmti)->GetThreadInfo(jvmti, thread, &info);
  if (error != JVMTI_ERROR_NONE) {
    record("thread info: %d", (int)error);
    return;
  }
  jvmtiThreadGroupInfo group;
  (*jvmti)->GetThreadGroupInfo(jvmti, info.thread_group, &group);
  size_t length = strlen(info.name);
  if (length > 40) record("thread info: a name of %d bytes", (int)length);
  else record("thread info: %s", info.name);
  record("  priority %d, daemon %d, group %s, context loader %d", (int)info.priority,
         (int)info.is_daemon, group.name, info.context_class_loader != NULL);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)info.name);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)group.name);
  jint count = 0;
  jthreadGroup* tops = NULL;
  (*jvmti)->GetTopThreadGroups(jvmti, &count, &tops);
  (*jvmti)->GetThreadGroupInfo(jvmti, tops[0], &group);
  jint threads = 0, groups = 0;
  jthread* threadList = NULL;
  jthreadGroup* groupList = NULL;
  error =
      (*jvmti)->GetThreadGroupChildren(jvmti, tops[0], &threads, &threadList, &groups, &groupList);
  int main = 0;
  for (jint i = 0; i < groups; i++) {
    jvmtiThreadGroupInfo child;
    (*jvmti)->GetThreadGroupInfo(jvmti, groupList[i], &child);
    main |= strcmp(child.name, "main") == 0;
    (*jvmti)->Deallocate(jvmti, (unsigned char*)child.name);
  }
  record("  top groups %d: %s, children %d with main %d", (int)count, group.name, (int)error, main);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)group.name);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)tops);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)threadList);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)groupList);
  jthread self = NULL;
  jthread* all = NULL;
  (*jvmti)->GetCurrentThread(jvmti, &self);
  (*jvmti)->GetAllThreads(jvmti, &threads, &all);
  int listed = 0;
  for (jint i = 0; i < threads; i++) listed |= (*jni)->IsSameObject(jni, all[i], self);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)all);
  record("  all threads list this one: %d", listed);
}

/* One row of the event-mode table: mode, event, which thread, the answer expected. */
enum { NO_THREAD, CURRENT, NOT_STARTED, NOT_A_THREAD };
static const struct {
  int mode, event, thread;
  jvmtiError expected;
} modeRows[] = {
    {JVMTI_ENABLE, JVMTI_EVENT_VM_INIT, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_ENABLE, JVMTI_EVENT_VM_INIT, CURRENT, JVMTI_ERROR_ILLEGAL_ARGUMENT},
    {JVMTI_ENABLE, JVMTI_EVENT_THREAD_START, CURRENT, JVMTI_ERROR_ILLEGAL_ARGUMENT},
    {2, JVMTI_EVENT_CLASS_LOAD, NO_THREAD, JVMTI_ERROR_ILLEGAL_ARGUMENT},
    {JVMTI_ENABLE, 72, NO_THREAD, JVMTI_ERROR_INVALID_EVENT_TYPE},
    {JVMTI_ENABLE, 49, NO_THREAD, JVMTI_ERROR_INVALID_EVENT_TYPE},
    {JVMTI_ENABLE, 90, NO_THREAD, JVMTI_ERROR_INVALID_EVENT_TYPE},
    {JVMTI_ENABLE, JVMTI_EVENT_RESOURCE_EXHAUSTED, NO_THREAD, JVMTI_ERROR_NOT_AVAILABLE},
    {JVMTI_ENABLE, JVMTI_EVENT_CLASS_FILE_LOAD_HOOK, NO_THREAD, JVMTI_ERROR_NOT_AVAILABLE},
    {JVMTI_ENABLE, JVMTI_EVENT_GARBAGE_COLLECTION_START, NO_THREAD, JVMTI_ERROR_NOT_AVAILABLE},
    {JVMTI_ENABLE, JVMTI_EVENT_DATA_DUMP_REQUEST, NO_THREAD, JVMTI_ERROR_NOT_AVAILABLE},
    {JVMTI_DISABLE, JVMTI_EVENT_CLASS_FILE_LOAD_HOOK, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_ENABLE, JVMTI_EVENT_FIELD_ACCESS, NO_THREAD, JVMTI_ERROR_MUST_POSSESS_CAPABILITY},
    {JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, NO_THREAD, JVMTI_ERROR_MUST_POSSESS_CAPABILITY},
    {JVMTI_ENABLE, JVMTI_EVENT_VM_OBJECT_ALLOC, NO_THREAD, JVMTI_ERROR_MUST_POSSESS_CAPABILITY},
    {JVMTI_ENABLE, JVMTI_EVENT_COMPILED_METHOD_LOAD, CURRENT, JVMTI_ERROR_ILLEGAL_ARGUMENT},
    {JVMTI_ENABLE, JVMTI_EVENT_COMPILED_METHOD_LOAD, NO_THREAD,
     JVMTI_ERROR_MUST_POSSESS_CAPABILITY},
    {JVMTI_ENABLE, JVMTI_EVENT_THREAD_END, NOT_STARTED, JVMTI_ERROR_THREAD_NOT_ALIVE},
    {JVMTI_ENABLE, JVMTI_EVENT_THREAD_END, NOT_A_THREAD, JVMTI_ERROR_INVALID_THREAD},
    {JVMTI_ENABLE, 90, NOT_A_THREAD, JVMTI_ERROR_INVALID_THREAD},
    {JVMTI_ENABLE, JVMTI_EVENT_CLASS_LOAD, CURRENT, JVMTI_ERROR_NONE},
    {JVMTI_DISABLE, JVMTI_EVENT_CLASS_LOAD, CURRENT, JVMTI_ERROR_NONE},
    {JVMTI_ENABLE, JVMTI_EVENT_EXCEPTION, CURRENT, JVMTI_ERROR_NONE},
    {JVMTI_DISABLE, JVMTI_EVENT_EXCEPTION, CURRENT, JVMTI_ERROR_NONE},
};

JNIEXPORT void JNICALL Java_JvmtiProgram_eventModes(JNIEnv* jni, jclass cls, jthread notStarted,
                                                    jobject notAThread) {
  if (brief) return;
  (void)jni;
  (void)cls;
  jthread self = NULL;
  (*jvmti)->GetCurrentThread(jvmti, &self);
  int failures = 0;
  for (size_t i = 0; i < sizeof modeRows / sizeof modeRows[0]; i++) {
    jthread threads[] = {NULL, self, notStarted, notAThread};
    jvmtiError answer = (*jvmti)->SetEventNotificationMode(jvmti, (jvmtiEventMode)modeRows[i].mode,
                                                           (jvmtiEvent)modeRows[i].event,
                                                           threads[modeRows[i].thread]);
    if (answer == modeRows[i].expected) continue;
    record("event mode row %d: %d, expected %d", (int)i, (int)answer, (int)modeRows[i].expected);
    failures++;
  }
  jvmtiError answer =
      (*bare)->SetEventNotificationMode(bare, JVMTI_ENABLE, JVMTI_EVENT_METHOD_ENTRY, NULL);
  if (answer != JVMTI_ERROR_MUST_POSSESS_CAPABILITY) failures++;
  record("event mode table: %d rows, %d failures", (int)(sizeof modeRows / sizeof modeRows[0]) + 1,
         failures);
}

/* ---- Raw monitors and an agent thread ------------------------------------------------------- */

static jrawMonitorID handshake;
static volatile int started, go, woke;

static void JNICALL agentThread(jvmtiEnv* env, JNIEnv* jni, void* arg) {
  (void)jni;
  (void)arg;
  (*env)->RawMonitorEnter(env, handshake);
  started = 1;
  (*env)->RawMonitorNotifyAll(env, handshake);
  while (!go) (*env)->RawMonitorWait(env, handshake, 0);
  woke = 1;
  (*env)->RawMonitorNotifyAll(env, handshake);
  (*env)->RawMonitorExit(env, handshake);
}

static jthread newThread(JNIEnv* jni, const char* name) {
  jclass threadClass = (*jni)->FindClass(jni, "java/lang/Thread");
  jmethodID init = (*jni)->GetMethodID(jni, threadClass, "<init>", "(Ljava/lang/String;)V");
  return (*jni)->NewObject(jni, threadClass, init, (*jni)->NewStringUTF(jni, name));
}

static void runAgentThread(JNIEnv* jni) {
  jthread thread = newThread(jni, "jvmti-agent-thread");
  record("run agent thread at priority 0: %d",
         (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL, 0));
  record("run agent thread: %d", (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL,
                                                               JVMTI_THREAD_NORM_PRIORITY));
  record("run it again: %d", (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL,
                                                           JVMTI_THREAD_NORM_PRIORITY));
  (*jvmti)->RawMonitorEnter(jvmti, handshake);
  while (!started) (*jvmti)->RawMonitorWait(jvmti, handshake, 0);
  go = 1;
  (*jvmti)->RawMonitorNotify(jvmti, handshake);
  while (!woke) (*jvmti)->RawMonitorWait(jvmti, handshake, 0);
  (*jvmti)->RawMonitorExit(jvmti, handshake);
  jvmtiThreadInfo info;
  (*jvmti)->GetThreadInfo(jvmti, thread, &info);
  record("agent thread woke: %d, daemon %d", woke, (int)info.is_daemon);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)info.name);
  jint state = 0;
  (*jvmti)->RawMonitorEnter(jvmti, handshake);
  while ((*jvmti)->GetThreadState(jvmti, thread, &state) == JVMTI_ERROR_NONE &&
         !(state & JVMTI_THREAD_STATE_TERMINATED))
    (*jvmti)->RawMonitorWait(jvmti, handshake, 2);
  (*jvmti)->RawMonitorExit(jvmti, handshake);
  record("agent thread ended: %d", (state & JVMTI_THREAD_STATE_TERMINATED) != 0);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_rawMonitors(JNIEnv* jni, jclass cls) {
  if (brief) return;
  (void)cls;
  jrawMonitorID m = NULL;
  record("create: %d", (int)(*jvmti)->CreateRawMonitor(jvmti, "jvmti-test", &m));
  jvmtiError first = (*jvmti)->RawMonitorEnter(jvmti, m);
  jvmtiError nested = (*jvmti)->RawMonitorEnter(jvmti, m);
  jvmtiError exits = (*jvmti)->RawMonitorExit(jvmti, m) | (*jvmti)->RawMonitorExit(jvmti, m);
  record("enter %d, nested %d, exits %d, exit again %d", (int)first, (int)nested, (int)exits,
         (int)(*jvmti)->RawMonitorExit(jvmti, m));
  int entered = 0;
  jvmtiError error = JVMTI_ERROR_NONE;
  while (error == JVMTI_ERROR_NONE && entered < 300) {
    error = (*jvmti)->RawMonitorEnter(jvmti, m);
    if (error == JVMTI_ERROR_NONE) entered++;
  }
  record("nested enters: %d, then %d", entered, (int)error);
  while (entered-- > 1) (*jvmti)->RawMonitorExit(jvmti, m);
  record("wait 30 ms: %d", (int)(*jvmti)->RawMonitorWait(jvmti, m, 30));
  record("notify: %d, all: %d", (int)(*jvmti)->RawMonitorNotify(jvmti, m),
         (int)(*jvmti)->RawMonitorNotifyAll(jvmti, m));
  (*jvmti)->RawMonitorExit(jvmti, m);
  record("wait unowned: %d", (int)(*jvmti)->RawMonitorWait(jvmti, m, 1));
  (*jvmti)->CreateRawMonitor(jvmti, "jvmti-handshake", &handshake);
  runAgentThread(jni);
  (*jvmti)->RawMonitorEnter(jvmti, m);
  record("destroy held: %d", (int)(*jvmti)->DestroyRawMonitor(jvmti, m));
  record("after destroy: enter %d exit %d wait %d notify %d all %d destroy %d",
         (int)(*jvmti)->RawMonitorEnter(jvmti, m), (int)(*jvmti)->RawMonitorExit(jvmti, m),
         (int)(*jvmti)->RawMonitorWait(jvmti, m, 1), (int)(*jvmti)->RawMonitorNotify(jvmti, m),
         (int)(*jvmti)->RawMonitorNotifyAll(jvmti, m), (int)(*jvmti)->DestroyRawMonitor(jvmti, m));
  jrawMonitorID other = NULL;
  (*jvmti)->CreateRawMonitor(jvmti, "jvmti-other", &other);
  record("the old handle after a new monitor: %d", (int)(*jvmti)->RawMonitorEnter(jvmti, m));
  record("a NULL monitor: %d", (int)(*jvmti)->RawMonitorEnter(jvmti, NULL));
  (*jvmti)->DestroyRawMonitor(jvmti, other);
  (*jvmti)->DestroyRawMonitor(jvmti, handshake);
}

/* ---- Tags and the heap ---------------------------------------------------------------------- */

static int compareTags(const void* a, const void* b) {
  jlong x = *(const jlong*)a, y = *(const jlong*)b;
  return x < y ? -1 : x > y;
}

static void recordTagged(const char* what, jint n, const jlong* wanted) {
  jint count = 0;
  jobject* objects = NULL;
  jlong* tags = NULL;
  jvmtiError error = (*jvmti)->GetObjectsWithTags(jvmti, n, wanted, &count, &objects, &tags);
  if (error != JVMTI_ERROR_NONE) {
    record("%s: %d", what, (int)error);
    return;
  }
  qsort(tags, (size_t)count, sizeof *tags, compareTags);
  char text[256] = "";
  for (jint i = 0; i < count && i < 8; i++)
    snprintf(text + strlen(text), sizeof text - strlen(text), " %lld", (long long)tags[i]);
  record("%s: %d objects, tags%s", what, (int)count, text);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)objects);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)tags);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_tags(JNIEnv* jni, jclass cls, jobjectArray objects) {
  if (brief) return;
  (void)cls;
  jint n = (*jni)->GetArrayLength(jni, objects);
  int failures = 0;
  for (jint i = 0; i < n; i++) {
    jobject o = (*jni)->GetObjectArrayElement(jni, objects, i);
    failures += (*jvmti)->SetTag(jvmti, o, (jlong)i + 1) != JVMTI_ERROR_NONE;
    (*jni)->DeleteLocalRef(jni, o);
  }
  int wrong = 0;
  for (jint i = 0; i < n; i += 7) {
    jobject o = (*jni)->GetObjectArrayElement(jni, objects, i);
    jlong tag = 0;
    (*jvmti)->GetTag(jvmti, o, &tag);
    wrong += tag != (jlong)i + 1;
    (*jni)->DeleteLocalRef(jni, o);
  }
  record("tagged %d objects: %d failures, %d wrong tags read back", (int)n, failures, wrong);
  jobject sixth = (*jni)->GetObjectArrayElement(jni, objects, 5);
  jlong tag = -1;
  (*jvmti)->SetTag(jvmti, sixth, 0);
  (*jvmti)->GetTag(jvmti, sixth, &tag);
  record("tag removed: %lld", (long long)tag);
  const jlong wanted[] = {1, 5000, 10000, 6};
  recordTagged("objects with tags 1 5000 10000 6", 4, wanted);
  const jlong zero[] = {0};
  recordTagged("a zero tag", 1, zero);
  jlong size = 0;
  jint hash1 = 0, hash2 = 0;
  (*jvmti)->GetObjectSize(jvmti, sixth, &size);
  (*jvmti)->GetObjectHashCode(jvmti, sixth, &hash1);
  (*jvmti)->GetObjectHashCode(jvmti, sixth, &hash2);
  record("size above 0: %d, hash stable: %d", size > 0, hash1 == hash2);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_tagGone(JNIEnv* jni, jclass cls, jlong tag) {
  if (brief) return;
  (void)jni;
  (void)cls;
  record("collect: %d", (int)(*jvmti)->ForceGarbageCollection(jvmti));
  recordTagged("the dropped object's tag", 1, &tag);
}

static jlong markerClassTag = 77;
/* Beyond the tags of the tagged objects. */
#define WALK_TAG 100001

static jint JNICALL countObject(jlong classTag, jlong size, jlong* tag, jint length, void* data) {
  (void)size;
  (void)tag;
  (void)length;
  if (classTag == markerClassTag) ++*(int*)data;
  return JVMTI_VISIT_OBJECTS;
}

static jint JNICALL tagReached(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info,
                               jlong classTag, jlong referrerClassTag, jlong size, jlong* tag,
                               jlong* referrerTag, jint length, void* data) {
  (void)kind;
  (void)info;
  (void)referrerClassTag;
  (void)size;
  (void)referrerTag;
  (void)length;
  if (classTag == markerClassTag && *tag == 0) {
    *tag = WALK_TAG;
    ++*(int*)data;
  }
  return JVMTI_VISIT_OBJECTS;
}

JNIEXPORT void JNICALL Java_JvmtiProgram_heap(JNIEnv* jni, jclass cls, jclass marker) {
  if (brief) return;
  (void)jni;
  (void)cls;
  (*jvmti)->SetTag(jvmti, marker, markerClassTag);
  jvmtiHeapCallbacks callbacks;
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.heap_iteration_callback = countObject;
  int instances = 0;
  jvmtiError error = (*jvmti)->IterateThroughHeap(jvmti, 0, marker, &callbacks, &instances);
  record("iterate through heap: %d, markers %d", (int)error, instances);
  int all = 0;
  error =
      (*jvmti)->IterateThroughHeap(jvmti, JVMTI_HEAP_FILTER_CLASS_UNTAGGED, NULL, &callbacks, &all);
  record("iterate with the class tag filter: %d, markers %d", (int)error, all);
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.heap_reference_callback = tagReached;
  int reached = 0;
  error = (*jvmti)->FollowReferences(jvmti, 0, marker, NULL, &callbacks, &reached);
  record("follow references: %d, markers reached %d", (int)error, reached);
  const jlong wanted[] = {WALK_TAG};
  recordTagged("markers tagged by the walk", 1, wanted);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_properties(JNIEnv* jni, jclass cls) {
  if (brief) return;
  (void)jni;
  (void)cls;
  char* value = NULL;
  jvmtiError error = (*jvmti)->GetSystemProperty(jvmti, "java.vm.name", &value);
  record("live property java.vm.name: %d %s", (int)error, error == JVMTI_ERROR_NONE ? value : "-");
  (*jvmti)->Deallocate(jvmti, (unsigned char*)value);
  record("live missing property: %d",
         (int)(*jvmti)->GetSystemProperty(jvmti, "jvmti.no.such.property", &value));
  jint count = 0;
  char** names = NULL;
  error = (*jvmti)->GetSystemProperties(jvmti, &count, &names);
  int found = 0;
  for (jint i = 0; i < count; i++) {
    found |= strcmp(names[i], "jvmti.set.property") == 0;
    (*jvmti)->Deallocate(jvmti, (unsigned char*)names[i]);
  }
  (*jvmti)->Deallocate(jvmti, (unsigned char*)names);
  record("live properties: %d, more than 20: %d, the set one listed: %d", (int)error, count > 20,
         found);
  record("set property when live: %d", (int)(*jvmti)->SetSystemProperty(jvmti, "jvmti.late", "x"));
}
