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

// Turns what the tool interface answers into lines of text. Agent_OnLoad opens the output before
// anything records, obtains the environments, runs the start-up checks unless in brief mode and
// installs the callbacks. From then on control enters from two sides: event callbacks, which
// mostly filter for known methods, classes and locks, and natives that the Java programs call.
// Both sides share the file-level variables, so a native that fills one must run before the events
// that read it. JvmtiProgram's natives use this environment, while the debugging and redefining
// ones mainly use the lazily made debugger. Agent_OnUnload closes the file, so it must come last.
static jvmtiEnv* jvmti;
// Set by checkVersions, so it stays NULL in brief mode; the code that uses it does not run in that
// mode.
static jvmtiEnv* bare; /* an environment that never gets a capability */
static FILE* out;
static int brief;
// Guards the output file and also the table of thread counts. It is not recursive, so code that
// holds it must not call record.
static pthread_mutex_t outLock = PTHREAD_MUTEX_INITIALIZER;

// Writes one whole line under the lock, so lines from several threads do not mix. The flush after
// each line keeps the findings so far if the process ends abruptly. The format needs no newline of
// its own.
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
  // Goes through Java code, so it needs a VM that can run methods. Class.getName gives the form
  // "JvmtiProgram$Marker", without the L and the semicolon of a signature, and that is the form
  // callers compare with.
  jclass classClass = (*jni)->FindClass(jni, "java/lang/Class");
  jmethodID getName = (*jni)->GetMethodID(jni, classClass, "getName", "()Ljava/lang/String;");
  jstring name = (jstring)(*jni)->CallObjectMethod(jni, cls, getName);
  // An empty string is the answer when getName gives no name.
  buffer[0] = 0;
  if (name != NULL) {
    const char* text = (*jni)->GetStringUTFChars(jni, name, NULL);
    snprintf(buffer, size, "%s", text);
    (*jni)->ReleaseStringUTFChars(jni, name, text);
  }
  (*jni)->ExceptionClear(jni);
  return buffer;
}

// Returns buffer, so the call can stand among the arguments of record. Two such calls in one
// record need separate buffers.
static const char* objectClassName(JNIEnv* jni, jobject object, char* buffer, size_t size) {
  return className(jni, (*jni)->GetObjectClass(jni, object), buffer, size);
}

static void threadName(jthread thread, char* buffer, size_t size) {
  jvmtiThreadInfo info;
  buffer[0] = 0;
  // On an error the caller gets an empty name, which countThread then ignores. On success the name
  // is copied, because the interface's own block is given back right after.
  if ((*jvmti)->GetThreadInfo(jvmti, thread, &info) != JVMTI_ERROR_NONE) return;
  snprintf(buffer, size, "%s", info.name);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)info.name);
}

/* The methods of JvmtiProgram the events name, found when the method events are switched on. */
enum { SQUARE, GREET, BIG, HALF, NOTHING, CAUGHT, THROWER, CATCHER, COPIER, KNOWN_METHODS };
// Indexed by the enum above, as are the signatures below, so all three must keep the same order.
// The first five, up to NOTHING, are the ones the entry and exit events report; the rest serve the
// exception events.
static const char* const methodNames[KNOWN_METHODS] = {
    "square", "greet", "big", "half", "nothing", "caught", "thrower", "catcher", "copier"};
static const char* const methodSignatures[KNOWN_METHODS] = {
    "(I)I", "(Ljava/lang/String;)Ljava/lang/String;", "()J", "(I)D", "()V", "()I", "()I", "()I",
    "()I"};
// All NULL until methodEvents fills it, so before that call known finds nothing and the callbacks
// that depend on it stay silent.
static jmethodID knownMethods[KNOWN_METHODS];

static int known(jmethodID method) {
  for (int i = 0; i < KNOWN_METHODS; i++) {
    // The NULL test matters: entries not yet filled are NULL as well, and a missing catch method
    // would otherwise match the first of them.
    if (method != NULL && method == knownMethods[i]) return i;
  }
  return -1;
}

static const char* methodName(jmethodID method) {
  int i = known(method);
  // The exception events pass a NULL method when nothing will catch the exception, which gives
  // "none".
  return i < 0 ? (method == NULL ? "none" : "another method") : methodNames[i];
}

/* ---- Thread events: counted per thread, reported at VMDeath ---------------------------------- */

#define MAX_COUNTED 64
// Row i of the names belongs to starts[i] and ends[i]. The rows are filled under outLock.
static char countedNames[MAX_COUNTED][64];
static int starts[MAX_COUNTED], ends[MAX_COUNTED];
static int counted;

static void countThread(jthread thread, int* counts) {
  char name[64];
  // Asked before the lock is taken, so no call into the VM is made while other threads may be
  // waiting to record.
  threadName(thread, name, sizeof name);
  // The VM's own threads differ from run to run, so only main and the threads whose names begin
  // with "jvmti-" count.
  if (strncmp(name, "jvmti-", 6) != 0 && strcmp(name, "main") != 0) return;
  pthread_mutex_lock(&outLock);
  int i = 0;
  while (i < counted && strcmp(countedNames[i], name) != 0) i++;
  // A new name gets the next row while there is room. With two rows used, i is 2, counted becomes
  // 3 and counts[2] goes up. With all 64 rows used, a new name leaves i equal to counted and is
  // not counted.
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

/* The tags ObjectFree reported, in the order it did. */
static jlong freedTags[4];
// Goes on counting past 4, so the total is right even when only the first four tags are kept.
static int freedCount;

static void JNICALL onObjectFree(jvmtiEnv* env, jlong tag) {
  (void)env;
  // This event may arrive while the collector is at work, when JNI calls are not allowed. The
  // callback therefore only stores numbers, and tagGone records them later.
  if (freedCount < 4) freedTags[freedCount] = tag;
  freedCount++;
}

static void JNICALL onVMStart(jvmtiEnv* env, JNIEnv* jni) {
  (void)env;
  (void)jni;
  jvmtiPhase phase;
  (*jvmti)->GetPhase(jvmti, &phase);
  // The phase is written as the interface's own number, 6 for the start phase and 4 for the live
  // phase.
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
    // An exchange sort on the names. "main", "jvmti-b", "jvmti-a" becomes "jvmti-a", "main",
    // "jvmti-b" after the first round and is in order after the second. Threads start in varying
    // order, so without it the lines could not be compared.
    for (int j = i + 1; j < counted; j++) {
      if (strcmp(countedNames[j], countedNames[i]) >= 0) continue;
      char name[64];
      memcpy(name, countedNames[i], 64);
      memcpy(countedNames[i], countedNames[j], 64);
      memcpy(countedNames[j], name, 64);
      // The counts move together with the name, or a row would report another thread's numbers.
      int s = starts[i], e = ends[i];
      starts[i] = starts[j], ends[i] = ends[j];
      starts[j] = s, ends[j] = e;
    }
  }
  // record takes outLock itself, so this loop must not run with the lock held.
  for (int i = 0; i < counted; i++)
    record("thread %s: %d start, %d end", countedNames[i], starts[i], ends[i]);
}

static int interesting(JNIEnv* jni, jclass cls) {
  char name[128];
  // Class events arrive for whatever the program loads, so just this one nested class is let
  // through.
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
  // The methods after NOTHING are known too, but only for the exception events, so their entries
  // are passed over.
  if (i >= 0 && i <= NOTHING) record("MethodEntry %s", methodNames[i]);
}

static void JNICALL onMethodExit(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                 jboolean byException, jvalue value) {
  (void)env;
  (void)thread;
  int i = known(method);
  if (i < 0 || i > NOTHING) return;
  const char* how = byException ? " by exception" : "";
  // Each case reads the member of the jvalue union that fits the return type in methodSignatures:
  // i for square, l for greet, j for big, d for half. Changing a signature means changing its case
  // too.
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
      // After the range test above, only nothing gets here: it returns void and has no value to
      // show.
      record("MethodExit %s%s", methodNames[i], how);
  }
}

/* An exception thrown inside a native that copier called: the stack shows the native's frame
 * on top, where the event says the exception was thrown, and copier below it. */
static void recordNativeThrow(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                              jlocation location, jobject exception, jmethodID catchMethod) {
  // Two frames are enough: the native that threw and the method that called it.
  jvmtiFrameInfo frames[2];
  jint count = 0;
  // With fewer than two frames, or a caller other than copier, the exception is not one of this
  // test's and leaves no line.
  if ((*env)->GetStackTrace(env, thread, 0, 2, frames, &count) != JVMTI_ERROR_NONE || count < 2 ||
      known(frames[1].method) != COPIER)
    return;
  char* name = NULL;
  jboolean isNative = JNI_FALSE;
  (*env)->GetMethodName(env, method, &name, NULL, NULL);
  (*env)->IsMethodNative(env, method, &isNative);
  char className[128];
  record("Exception %s thrown in %s (native %d, location %d), %s, caught in %s",
         objectClassName(jni, exception, className, sizeof className), name ? name : "?", isNative,
         (int)location,
         frames[0].method == method && frames[0].location == location ? "the top frame"
                                                                      : "NOT the top frame",
         methodName(catchMethod));
  (*env)->Deallocate(env, (unsigned char*)name);
}

/* The names of the opcodes the events in JvmtiProgram.Faults and JvmtiProgram.Inits stand at. */
static const struct {
  // The four short forms 0x4b to 0x4e share the name of the long one, so the recorded text does
  // not depend on which local slot the compiler chose.
  int opcode;
  const char* name;
} opcodes[] = {{0x12, "ldc"},
               {0x32, "aaload"},
               {0x3a, "astore"},
               {0x4b, "astore"},
               {0x4c, "astore"},
               {0x4d, "astore"},
               {0x4e, "astore"},
               {0xb2, "getstatic"},
               {0xb3, "putstatic"},
               {0xb4, "getfield"},
               {0xb6, "invokevirtual"},
               {0xb8, "invokestatic"},
               {0xb9, "invokeinterface"},
               {0xbb, "new"},
               {0xbc, "newarray"},
               {0xbf, "athrow"},
               {0xc0, "checkcast"},
               {0xc5, "multianewarray"}};

static const char* opcodeName(int opcode) {
  for (size_t i = 0; i < sizeof opcodes / sizeof opcodes[0]; i++) {
    if (opcodes[i].opcode == opcode) return opcodes[i].name;
  }
  return "another opcode";
}

/* The name of the opcode at location in method's code. */
static const char* opcodeAt(jvmtiEnv* env, jmethodID method, jlocation location) {
  // Answers "no instruction" in three cases: no method, as for an uncaught exception; a method
  // whose bytecodes cannot be had, such as a native one; and a location outside the code, such as
  // the -1 of a native frame.
  jint count = 0;
  unsigned char* code = NULL;
  if (method == NULL || (*env)->GetBytecodes(env, method, &count, &code) != JVMTI_ERROR_NONE)
    return "no instruction";
  // opcodeName returns a string constant, so the name stays valid after the code is given back
  // below.
  const char* name =
      location >= 0 && location < count ? opcodeName(code[location]) : "no instruction";
  (*env)->Deallocate(env, code);
  return name;
}

/* The signature of method's class without the program's name ("Faults", "Inits$AtNew"); empty
 * for a class that is not the program's nested one. */
static const char* nestedClass(jvmtiEnv* env, jmethodID method, char* buffer, size_t size) {
  static const char program[] = "LJvmtiProgram$";
  jclass declaring = NULL;
  char* signature = NULL;
  // Emptied first, so every early return and every class of another name gives the empty string
  // that callers test for.
  buffer[0] = 0;
  if (method == NULL ||
      (*env)->GetMethodDeclaringClass(env, method, &declaring) != JVMTI_ERROR_NONE ||
      (*env)->GetClassSignature(env, declaring, &signature, NULL) != JVMTI_ERROR_NONE)
    return buffer;
  // sizeof program is 15, 14 letters and the closing zero. For "LJvmtiProgram$Faults;", 21 letters
  // long, the copy starts at letter 14 and takes 21 - 15 = 6 letters, "Faults". The counted zero
  // makes up for the semicolon that is left out.
  if (strncmp(signature, program, sizeof program - 1) == 0)
    snprintf(buffer, size, "%.*s", (int)(strlen(signature) - sizeof program),
             signature + sizeof program - 1);
  (*env)->Deallocate(env, (unsigned char*)signature);
  return buffer;
}

/* "Class.method" of a method of the program's nested classes, the name alone of another one,
 * "none" without a method. */
static const char* nestedMethod(jvmtiEnv* env, jmethodID method, char* buffer, size_t size) {
  char cls[128];
  char* name = NULL;
  // Without a method, or without its name, the text is "none" and there is nothing to give back.
  if (method == NULL || (*env)->GetMethodName(env, method, &name, NULL, NULL) != JVMTI_ERROR_NONE) {
    snprintf(buffer, size, "none");
    return buffer;
  }
  if (nestedClass(env, method, cls, sizeof cls)[0] == 0) snprintf(buffer, size, "%s", name);
  else snprintf(buffer, size, "%s.%s", cls, name);
  (*env)->Deallocate(env, (unsigned char*)name);
  return buffer;
}

static const char* topFrame(jvmtiEnv* env, jthread thread, jmethodID method, jlocation location) {
  // The starting values belong to no real frame, so if the question fails the answer for an
  // ordinary method is "NOT the top frame".
  jmethodID topMethod = NULL;
  jlocation topLocation = -1;
  (*env)->GetFrameLocation(env, thread, 0, &topMethod, &topLocation);
  return topMethod == method && topLocation == location ? "the top frame" : "NOT the top frame";
}

/* An exception thrown by one instruction of JvmtiProgram.Faults: the opcode at the event's
 * location, which must be the instruction that threw, and whether the top frame stands there. */
static int recordFault(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                       jlocation location, jobject exception) {
  char cls[128];
  // Returns 0 for a method outside Faults, so onException goes on with its other filters. 1 means
  // that the event has been dealt with.
  if (strcmp(nestedClass(env, method, cls, sizeof cls), "Faults") != 0) return 0;
  char* name = NULL;
  (*env)->GetMethodName(env, method, &name, NULL, NULL);
  char className[128];
  record("fault %s: %s at %s, %s", name ? name : "?",
         objectClassName(jni, exception, className, sizeof className),
         opcodeAt(env, method, location), topFrame(env, thread, method, location));
  (*env)->Deallocate(env, (unsigned char*)name);
  return 1;
}

static int inInits(jvmtiEnv* env, jmethodID method) {
  char cls[128];
  // Compares five letters only, so "Inits" and its nested "Inits$AtNew" both pass. A NULL method
  // gives an empty name and fails.
  return strncmp(nestedClass(env, method, cls, sizeof cls), "Inits", 5) == 0;
}

/* Where the last Exception event of the thread said the exception would be caught. */
static __thread jmethodID announcedMethod;
// Kept per thread, so exceptions in other threads cannot replace it before the catch event
// compares it. Only the latest announcement of a thread is remembered.
static __thread jlocation announcedLocation;

/* An exception of a failed class initialiser in JvmtiProgram.Inits: thrown at the instruction
 * that ran the initialiser, in the initialiser, or in the native that ran it for Inits, and
 * announced with the handler's start. */
static int recordInit(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                      jlocation location, jobject exception, jmethodID catchMethod,
                      jlocation catchLocation) {
  // Either end is enough: the exception may start in a native that Inits called and be caught in
  // Inits, or start in Inits and be caught elsewhere.
  if (!inInits(env, method) && !inInits(env, catchMethod)) return 0;
  // Stored before the line is written, for onExceptionCatch to compare with when the handler is
  // reached.
  announcedMethod = catchMethod;
  announcedLocation = catchLocation;
  // Three texts go into one line, so each needs a buffer of its own.
  char where[256], catcher[256], className[128];
  record("init %s: %s at %s, %s, caught in %s at %s",
         nestedMethod(env, method, where, sizeof where),
         objectClassName(jni, exception, className, sizeof className),
         opcodeAt(env, method, location), topFrame(env, thread, method, location),
         nestedMethod(env, catchMethod, catcher, sizeof catcher),
         opcodeAt(env, catchMethod, catchLocation));
  return 1;
}

static void JNICALL onException(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                jlocation location, jobject exception, jmethodID catchMethod,
                                jlocation catchLocation) {
  // The filters run in order and the first that claims the event ends the callback, so an
  // exception gives at most one line here.
  if (recordFault(env, jni, thread, method, location, exception)) return;
  if (recordInit(env, jni, thread, method, location, exception, catchMethod, catchLocation)) return;
  int i = known(method);
  // Natives such as the one copier calls are not in the table, so they come out as -1. After this
  // attempt the next line returns, since -1 is neither CAUGHT nor THROWER.
  if (i < 0) recordNativeThrow(env, jni, thread, method, location, exception, catchMethod);
  if (i != CAUGHT && i != THROWER) return;
  announcedMethod = catchMethod;
  announcedLocation = catchLocation;
  char name[128];
  // When nothing catches the exception, the catch location must be 0 as well; " at 0" is added
  // only if both hold.
  record("Exception %s thrown in %s, caught in %s%s",
         objectClassName(jni, exception, name, sizeof name), methodNames[i],
         methodName(catchMethod), catchMethod == NULL && catchLocation == 0 ? " at 0" : "");
}

static void JNICALL onExceptionCatch(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                     jlocation location, jobject exception) {
  (void)thread;
  // Compares with what this thread's last recorded Exception event promised. Both the method and
  // the location must agree, so a handler in the right method but at another instruction counts as
  // different.
  int same = method == announcedMethod && location == announcedLocation;
  const char* announced = same ? "where announced" : "NOT where announced";
  char name[128];
  // The class initialiser cases get a line of their own kind, with the opcode at the handler's
  // start, and return before the table of known methods is asked.
  if (inInits(env, method)) {
    char where[256];
    record("init catch %s in %s at %s, %s", objectClassName(jni, exception, name, sizeof name),
           nestedMethod(env, method, where, sizeof where), opcodeAt(env, method, location),
           announced);
    return;
  }
  int i = known(method);
  if (i != CAUGHT && i != CATCHER) return;
  record("ExceptionCatch %s in %s, %s", objectClassName(jni, exception, name, sizeof name),
         methodNames[i], announced);
}

/* The program's lock and wait lock: the monitor events of other objects are not recorded. */
static jobject watchedLock, watchedWaitLock;

static const char* watched(JNIEnv* jni, jobject object) {
  // Two references to one object can have different values, so IsSameObject must compare them. The
  // NULL tests keep everything out until the watch native has set the locks.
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
  // A time of 0 ms is a wait without a time limit, as in Object.wait.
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
  // Different versions of the tool interface, then two values that are not versions of it, to see
  // which of them GetEnv accepts.
  static const jint versions[] = {0x30010000, 0x30010100, 0x30010200, 0x30010201,
                                  0x30010202, 0x30020000, 0x20010000, JNI_VERSION_1_6};
  jvmtiEnv* envs[16];
  int n = 0;
  for (size_t i = 0; i < sizeof versions / sizeof versions[0]; i++) {
    void* env = NULL;
    jint answer = (*vm)->GetEnv(vm, &env, versions[i]);
    record("GetEnv 0x%08x: %d", (unsigned)versions[i], (int)answer);
    // Only values with both top bits 0x30000000 can give a tool environment. JNI_VERSION_1_6 is
    // answered with a JNI environment, and 0x20010000 has just one of the bits, so neither may
    // enter the list.
    if (answer == JNI_OK && (versions[i] & 0x30000000) == 0x30000000) envs[n++] = env;
  }
  jint answer = JNI_OK;
  // Goes on asking until the VM refuses or 16 environments are held, the size of the array. The
  // last answer is recorded, so the line tells a refusal from a full array.
  while (answer == JNI_OK && n < 16) {
    void* env = NULL;
    answer = (*vm)->GetEnv(vm, &env, JVMTI_VERSION_1_2);
    if (answer == JNI_OK) envs[n++] = env;
  }
  record("environments handed out: %d, the next one: %d", n, (int)answer);
  // The first two environments become the agent's own, so the VM must have handed out at least
  // two. The others are not used again.
  jvmti = envs[0];
  bare = envs[1];
}

static int capabilityCount(const jvmtiCapabilities* c) {
  // Each capability is one bit of the structure, so counting bits needs no list of names. Bytes
  // 0x05 and 0x80 would give 2 + 1 = 3.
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
  // Both capabilities go in one request. Asking afterwards what is held shows whether can_suspend
  // was granted, whatever the request as a whole answered.
  jvmtiError error = (*bare)->AddCapabilities(bare, &wanted);
  (*bare)->GetCapabilities(bare, &held);
  record("add can_suspend and can_signal_thread: %d, can_suspend held: %d", (int)error,
         (int)held.can_suspend);
  // Cleared again so that this request carries one bit and its answer speaks for that capability
  // alone.
  memset(&wanted, 0, sizeof wanted);
  wanted.can_generate_field_access_events = 1;
  record("add can_generate_field_access_events: %d", (int)(*bare)->AddCapabilities(bare, &wanted));
  (*jvmti)->AddCapabilities(jvmti, &potential);
  (*jvmti)->GetCapabilities(jvmti, &held);
  // The potential set was read through bare but is added to the main environment. The later events
  // and natives need these capabilities, so this must happen before setCallbacks.
  record("all potential added: %d held", capabilityCount(&held));
  /* Field watches are not offered: each request is refused, none is kept. */
  record(
      "field watches: set access %d, clear access %d, set modification %d, "
      "clear modification %d",
      (int)(*jvmti)->SetFieldAccessWatch(jvmti, NULL, NULL),
      (int)(*jvmti)->ClearFieldAccessWatch(jvmti, NULL, NULL),
      (int)(*jvmti)->SetFieldModificationWatch(jvmti, NULL, NULL),
      (int)(*jvmti)->ClearFieldModificationWatch(jvmti, NULL, NULL));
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
  // The value is printed only after a success; the dash keeps the line's form the same otherwise.
  record("onload property: %d %s", (int)error, error == JVMTI_ERROR_NONE ? value : "-");
  (*jvmti)->Deallocate(jvmti, (unsigned char*)value);
  record("onload missing property: %d",
         (int)(*jvmti)->GetSystemProperty(jvmti, "jvmti.no.such.property", &value));
  jint count = 0;
  char** names = NULL;
  (*jvmti)->GetSystemProperties(jvmti, &count, &names);
  int found = 0;
  // Runs through the whole list even after a match, because each name is a block of its own that
  // has to be given back.
  for (jint i = 0; i < count; i++) {
    found |= strcmp(names[i], "jvmti.test.property") == 0;
    (*jvmti)->Deallocate(jvmti, (unsigned char*)names[i]);
  }
  (*jvmti)->Deallocate(jvmti, (unsigned char*)names);
  record("onload property listed: %d", found);
  // Set while the phase still allows it. The properties native looks for this name in the live
  // phase.
  record("set property in onload: %d",
         (int)(*jvmti)->SetSystemProperty(jvmti, "jvmti.set.property", "set-in-onload"));
}

static void enable(jvmtiEvent event) {
  jvmtiError error = (*jvmti)->SetEventNotificationMode(jvmti, JVMTI_ENABLE, event, NULL);
  // Silent on success, so a refusal shows up as an additional line in the record.
  if (error != JVMTI_ERROR_NONE) record("enabling event %d failed: %d", (int)event, (int)error);
}

static void setCallbacks(void) {
  jvmtiEventCallbacks callbacks;
  // Entries left at zero mean no callback. The table itself is copied by the VM, so it may live on
  // the stack.
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.ObjectFree = onObjectFree;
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
  // A callback alone receives nothing; its event must also be switched on, here for all threads.
  enable(JVMTI_EVENT_VM_INIT);
  enable(JVMTI_EVENT_VM_DEATH);
  enable(JVMTI_EVENT_THREAD_START);
  enable(JVMTI_EVENT_THREAD_END);
  // Brief mode keeps to these four events, which need no capability, since none is added in that
  // mode.
  if (brief) return;
  // Method entry and exit and ObjectFree have callbacks but are not switched on here. methodEvents
  // and tagGone do that for a limited time, because such events are costly or would come from
  // unrelated code.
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
  // The file name is what follows "out=", four letters on, up to the next comma:
  // "out=/tmp/x,brief" gives "/tmp/x". Without it the agent refuses to load.
  const char* file = options != NULL ? strstr(options, "out=") : NULL;
  if (file == NULL) return JNI_ERR;
  char path[1024];
  snprintf(path, sizeof path, "%s", file + 4);
  char* comma = strchr(path, ',');
  if (comma != NULL) *comma = 0;
  brief = strstr(options, "brief") != NULL;
  // Must come before the first record, which writes to out without testing it.
  out = fopen(path, "w");
  if (out == NULL) return JNI_ERR;
  record("Agent_OnLoad");
  // One plain environment is enough for the thread events, so the checks and their lines are left
  // out.
  if (brief) {
    (*vm)->GetEnv(vm, (void**)&jvmti, JVMTI_VERSION_1_2);
  } else {
    checkVersions(vm);
    checkCapabilities();
    checkOnLoadProperties();
  }
  // Last, because enabling an event needs the environment and, in full mode, the capabilities that
  // checkCapabilities added.
  setCallbacks();
  return JNI_OK;
}

JNIEXPORT void JNICALL Agent_OnUnload(JavaVM* vm) {
  (void)vm;
  record("Agent_OnUnload");
  // record must not be called after this, as it would write to a closed file.
  fclose(out);
}

/* ---- The natives of JvmtiProgram ------------------------------------------------------------ */
/* In brief mode they do nothing: only the start, the thread events and the end are recorded. */

JNIEXPORT void JNICALL Java_JvmtiProgram_log(JNIEnv* jni, jclass cls, jstring text) {
  if (brief) return;
  (void)cls;
  const char* chars = (*jni)->GetStringUTFChars(jni, text, NULL);
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // is.
  record("%s", chars);
  (*jni)->ReleaseStringUTFChars(jni, text, chars);
}

/* Method events for the calling thread only. */
JNIEXPORT void JNICALL Java_JvmtiProgram_methodEvents(JNIEnv* jni, jclass cls, jboolean on) {
  if (brief) return;
  // Looked up before the events go on, so that the very first event finds its method in the table.
  // The lookup wants static methods of the calling class.
  for (int i = 0; i < KNOWN_METHODS; i++)
    knownMethods[i] = (*jni)->GetStaticMethodID(jni, cls, methodNames[i], methodSignatures[i]);
  // The thread must be named: a NULL thread would switch the events for all threads.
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
  // Global references, because the monitor events arrive on other threads and after this native
  // has returned, when its local references no longer hold.
  watchedLock = (*jni)->NewGlobalRef(jni, lock);
  watchedWaitLock = (*jni)->NewGlobalRef(jni, waitLock);
}

// The words appear in the order of this table, so a new entry changes the texts the program
// compares where it stands.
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
  // All 13 names with the spaces between them take 147 letters, so 256 bytes are enough for
  // strcat. A longer table needs a new count.
  char text[256] = "";
  jvmtiError error = (*jvmti)->GetThreadState(jvmti, thread, &state);
  if (error != JVMTI_ERROR_NONE) snprintf(text, sizeof text, "error %d", (int)error);
  for (size_t i = 0; error == JVMTI_ERROR_NONE && i < sizeof stateBits / sizeof stateBits[0]; i++) {
    // Each bit that is set adds one word. A sleeping thread, for instance, reads "ALIVE WAITING
    // WITH_TIMEOUT SLEEPING".
    if ((state & stateBits[i].bit) == 0) continue;
    if (text[0] != 0) strcat(text, " ");
    strcat(text, stateBits[i].name);
  }
  // A state without bits belongs to a thread that has not been started. The "0" tells it from an
  // empty text.
  if (error == JVMTI_ERROR_NONE && state == 0) snprintf(text, sizeof text, "0");
  return (*jni)->NewStringUTF(jni, text);
}

JNIEXPORT jint JNICALL Java_JvmtiProgram_suspend(JNIEnv* jni, jclass cls, jthread thread) {
  if (brief) return 0;
  (void)jni;
  (void)cls;
  // The error number goes back to the program instead of into the record, and likewise for resume
  // below.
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
  // Stays NULL when the thread is not blocked on a monitor, which then compares as different from
  // the lock.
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
  // A NULL thread asks about the caller. The same state is then asked for again through the plain
  // monitor list, so the two functions can be checked against each other.
  jvmtiError error = (*jvmti)->GetOwnedMonitorStackDepthInfo(jvmti, NULL, &count, &infos);
  // The error is tested in the loop condition, because the count and the list mean nothing after a
  // failure.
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
  // Only whether the lock is there is recorded, so other monitors the thread may hold do not
  // change the line.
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
  // A very long name is reported by its length in bytes, which keeps the line readable and still
  // shows whether the name was cut.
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
    // Collected with |= and no early exit, since each child's name has to be given back.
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
  // Only membership is recorded, because the number of threads in the VM varies.
  for (jint i = 0; i < threads; i++) listed |= (*jni)->IsSameObject(jni, all[i], self);
  (*jvmti)->Deallocate(jvmti, (unsigned char*)all);
  record("  all threads list this one: %d", listed);
}

/* One row of the event-mode table: mode, event, which thread, the answer expected. */
enum { NO_THREAD, CURRENT, NOT_STARTED, NOT_A_THREAD };
// The thread column is an index into the array in eventModes, so the enum and that array must keep
// the same order. Apart from VM_INIT, which is on already, each row that switches an event on is
// followed by one that switches it off, so the table leaves no events behind. The row with event
// 90 and an object that is no thread expects the thread error, which fixes the order of the two
// checks.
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
    {JVMTI_ENABLE, JVMTI_EVENT_GARBAGE_COLLECTION_START, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_DISABLE, JVMTI_EVENT_GARBAGE_COLLECTION_START, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_ENABLE, JVMTI_EVENT_DATA_DUMP_REQUEST, NO_THREAD, JVMTI_ERROR_NOT_AVAILABLE},
    {JVMTI_DISABLE, JVMTI_EVENT_CLASS_FILE_LOAD_HOOK, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_ENABLE, JVMTI_EVENT_FIELD_ACCESS, NO_THREAD, JVMTI_ERROR_MUST_POSSESS_CAPABILITY},
    {JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, NO_THREAD, JVMTI_ERROR_NONE},
    {JVMTI_DISABLE, JVMTI_EVENT_OBJECT_FREE, NO_THREAD, JVMTI_ERROR_NONE},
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
    // In the order of the enum: no thread, the caller, one not started, one that is no thread.
    jthread threads[] = {NULL, self, notStarted, notAThread};
    jvmtiError answer = (*jvmti)->SetEventNotificationMode(jvmti, (jvmtiEventMode)modeRows[i].mode,
                                                           (jvmtiEvent)modeRows[i].event,
                                                           threads[modeRows[i].thread]);
    // Only a row that answers wrongly gets its own line; the summary covers the rest.
    if (answer == modeRows[i].expected) continue;
    record("event mode row %d: %d, expected %d", (int)i, (int)answer, (int)modeRows[i].expected);
    failures++;
  }
  // One more case that the table cannot hold: bare has no capability, while the rows go through
  // the main environment, which has them.
  jvmtiError answer =
      (*bare)->SetEventNotificationMode(bare, JVMTI_ENABLE, JVMTI_EVENT_METHOD_ENTRY, NULL);
  if (answer != JVMTI_ERROR_MUST_POSSESS_CAPABILITY) failures++;
  // The one added is the check through bare: the 26 rows of the table make 27.
  record("event mode table: %d rows, %d failures", (int)(sizeof modeRows / sizeof modeRows[0]) + 1,
         failures);
}

/* ---- Raw monitors and an agent thread ------------------------------------------------------- */

static jrawMonitorID handshake;
// The steps of the handshake, changed and read under the monitor while both sides wait for each
// other. They are not set back to 0, so the exchange works once in a VM's life.
static volatile int started, go, woke;

static void JNICALL agentThread(jvmtiEnv* env, JNIEnv* jni, void* arg) {
  (void)jni;
  (void)arg;
  (*env)->RawMonitorEnter(env, handshake);
  // Set before the notify and under the monitor, so the other side sees it whether it is already
  // waiting or arrives later. The wait then stands in a loop, because a wake-up alone does not
  // prove that go is set.
  started = 1;
  (*env)->RawMonitorNotifyAll(env, handshake);
  while (!go) (*env)->RawMonitorWait(env, handshake, 0);
  // The starter waits for this on the same monitor, hence the notify that follows.
  woke = 1;
  (*env)->RawMonitorNotifyAll(env, handshake);
  (*env)->RawMonitorExit(env, handshake);
}

static jthread newThread(JNIEnv* jni, const char* name) {
  jclass threadClass = (*jni)->FindClass(jni, "java/lang/Thread");
  jmethodID init = (*jni)->GetMethodID(jni, threadClass, "<init>", "(Ljava/lang/String;)V");
  // Only the Java object is made here; RunAgentThread starts it. The name decides whether
  // countThread counts the thread, which it does for names beginning with "jvmti-".
  return (*jni)->NewObject(jni, threadClass, init, (*jni)->NewStringUTF(jni, name));
}

static void runAgentThread(JNIEnv* jni) {
  jthread thread = newThread(jni, "jvmti-agent-thread");
  // Priority 0 lies below the lowest allowed, 1. The refused call must not start the thread,
  // because the same object is used for the real start next.
  record("run agent thread at priority 0: %d",
         (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL, 0));
  record("run agent thread: %d", (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL,
                                                               JVMTI_THREAD_NORM_PRIORITY));
  // The thread has been started by now, and a thread object cannot be started a second time.
  record("run it again: %d", (int)(*jvmti)->RunAgentThread(jvmti, thread, agentThread, NULL,
                                                           JVMTI_THREAD_NORM_PRIORITY));
  (*jvmti)->RawMonitorEnter(jvmti, handshake);
  while (!started) (*jvmti)->RawMonitorWait(jvmti, handshake, 0);
  // Set while holding the monitor, which the waits give up so that the agent thread can get in.
  // The caller then waits for woke, so the line below is written only after the agent thread has
  // gone on.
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
  // The monitor serves as a clock here: each wait lasts at most 2 ms, then the state is asked for
  // again. The loop ends with the TERMINATED bit or with an error.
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
  // The two answers are joined with |, so the result is 0 only if both exits succeeded. Two enters
  // need two exits, and the further exit below finds the monitor no longer owned.
  jvmtiError exits = (*jvmti)->RawMonitorExit(jvmti, m) | (*jvmti)->RawMonitorExit(jvmti, m);
  record("enter %d, nested %d, exits %d, exit again %d", (int)first, (int)nested, (int)exits,
         (int)(*jvmti)->RawMonitorExit(jvmti, m));
  int entered = 0;
  jvmtiError error = JVMTI_ERROR_NONE;
  // Looks for a limit on nesting but gives up after 300. Only successful enters are counted, so
  // that they can be undone exactly.
  while (error == JVMTI_ERROR_NONE && entered < 300) {
    error = (*jvmti)->RawMonitorEnter(jvmti, m);
    if (error == JVMTI_ERROR_NONE) entered++;
  }
  // The loop after this line leaves one enter in place: from 300 it makes 299 exits. The wait and
  // the notifies that follow need the monitor to be owned.
  record("nested enters: %d, then %d", entered, (int)error);
  while (entered-- > 1) (*jvmti)->RawMonitorExit(jvmti, m);
  // Nobody else knows this monitor, so the wait runs to its time limit.
  record("wait 30 ms: %d", (int)(*jvmti)->RawMonitorWait(jvmti, m, 30));
  record("notify: %d, all: %d", (int)(*jvmti)->RawMonitorNotify(jvmti, m),
         (int)(*jvmti)->RawMonitorNotifyAll(jvmti, m));
  (*jvmti)->RawMonitorExit(jvmti, m);
  // The last enter has been given back, so the caller does not own the monitor now.
  record("wait unowned: %d", (int)(*jvmti)->RawMonitorWait(jvmti, m, 1));
  (*jvmti)->CreateRawMonitor(jvmti, "jvmti-handshake", &handshake);
  runAgentThread(jni);
  (*jvmti)->RawMonitorEnter(jvmti, m);
  // The calling thread owns the monitor at this moment, and its handle is used again below to see
  // how a dead handle is answered.
  record("destroy held: %d", (int)(*jvmti)->DestroyRawMonitor(jvmti, m));
  record("after destroy: enter %d exit %d wait %d notify %d all %d destroy %d",
         (int)(*jvmti)->RawMonitorEnter(jvmti, m), (int)(*jvmti)->RawMonitorExit(jvmti, m),
         (int)(*jvmti)->RawMonitorWait(jvmti, m, 1), (int)(*jvmti)->RawMonitorNotify(jvmti, m),
         (int)(*jvmti)->RawMonitorNotifyAll(jvmti, m), (int)(*jvmti)->DestroyRawMonitor(jvmti, m));
  // A new monitor may take over the old one's place in memory. The old handle must still not pass
  // for the new monitor.
  jrawMonitorID other = NULL;
  (*jvmti)->CreateRawMonitor(jvmti, "jvmti-other", &other);
  record("the old handle after a new monitor: %d", (int)(*jvmti)->RawMonitorEnter(jvmti, m));
  record("a NULL monitor: %d", (int)(*jvmti)->RawMonitorEnter(jvmti, NULL));
  (*jvmti)->DestroyRawMonitor(jvmti, other);
  (*jvmti)->DestroyRawMonitor(jvmti, handshake);
}

/* ---- Tags and the heap ---------------------------------------------------------------------- */

static int compareTags(const void* a, const void* b) {
  // Compared, not subtracted: the difference of two 64-bit tags need not fit into the int that
  // qsort wants.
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
  // The interface promises no order for the objects, so the tags are sorted to make the line
  // repeatable. This parts them from their objects, which are not looked at afterwards.
  qsort(tags, (size_t)count, sizeof *tags, compareTags);
  char text[256] = "";
  // Eight tags at most, each a space and up to 20 letters, make 168 letters and fit the buffer.
  // The count in the line still covers all objects.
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
    // Object i gets tag i + 1, because tag 0 means no tag. The local reference goes at the end of
    // each round, or thousands would pile up until the native returns.
    failures += (*jvmti)->SetTag(jvmti, o, (jlong)i + 1) != JVMTI_ERROR_NONE;
    (*jni)->DeleteLocalRef(jni, o);
  }
  int wrong = 0;
  // A sample is enough: elements 0, 7, 14 and so on must read back 1, 8, 15.
  for (jint i = 0; i < n; i += 7) {
    jobject o = (*jni)->GetObjectArrayElement(jni, objects, i);
    jlong tag = 0;
    (*jvmti)->GetTag(jvmti, o, &tag);
    wrong += tag != (jlong)i + 1;
    (*jni)->DeleteLocalRef(jni, o);
  }
  record("tagged %d objects: %d failures, %d wrong tags read back", (int)n, failures, wrong);
  // Element 5 carries tag 6. Setting it to 0 takes the tag away, and reading it must then give 0
  // instead of the -1 it starts from.
  jobject sixth = (*jni)->GetObjectArrayElement(jni, objects, 5);
  jlong tag = -1;
  (*jvmti)->SetTag(jvmti, sixth, 0);
  (*jvmti)->GetTag(jvmti, sixth, &tag);
  record("tag removed: %lld", (long long)tag);
  // Tag 6 was just removed, so it is asked for but must be missing from the answer.
  const jlong wanted[] = {1, 5000, 10000, 6};
  recordTagged("objects with tags 1 5000 10000 6", 4, wanted);
  // 0 marks an untagged object and is not a tag one can search for.
  const jlong zero[] = {0};
  recordTagged("a zero tag", 1, zero);
  jlong size = 0;
  jint hash1 = 0, hash2 = 0;
  (*jvmti)->GetObjectSize(jvmti, sixth, &size);
  (*jvmti)->GetObjectHashCode(jvmti, sixth, &hash1);
  (*jvmti)->GetObjectHashCode(jvmti, sixth, &hash2);
  // Size and hash differ between VMs and runs, so only the properties they must have are recorded.
  record("size above 0: %d, hash stable: %d", size > 0, hash1 == hash2);
}

JNIEXPORT void JNICALL Java_JvmtiProgram_tagGone(JNIEnv* jni, jclass cls, jlong tag) {
  if (brief) return;
  (void)jni;
  (void)cls;
  // ObjectFree is on only around this one collection, so objects freed at other times are not
  // counted. The program must have let go of the object before calling.
  jvmtiError enabled =
      (*jvmti)->SetEventNotificationMode(jvmti, JVMTI_ENABLE, JVMTI_EVENT_OBJECT_FREE, NULL);
  record("collect: %d", (int)(*jvmti)->ForceGarbageCollection(jvmti));
  recordTagged("the dropped object's tag", 1, &tag);
  (*jvmti)->SetEventNotificationMode(jvmti, JVMTI_DISABLE, JVMTI_EVENT_OBJECT_FREE, NULL);
  // The first tag is read only if an event came; 0 stands for none.
  record("ObjectFree enabled: %d, freed tags: %d, the first %lld", (int)enabled, freedCount,
         (long long)(freedCount > 0 ? freedTags[0] : 0));
}

// The heap callbacks see no references, only tags, so the class object gets this tag to be
// recognised as classTag.
static jlong markerClassTag = 77;
/* Beyond the tags of the tagged objects. */
#define WALK_TAG 100001

static jint JNICALL countObject(jlong classTag, jlong size, jlong* tag, jint length, void* data) {
  (void)size;
  (void)tag;
  (void)length;
  // data is the counter that the caller handed to the heap walk.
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
  // An object can be reached by several references. Writing the tag marks it as seen, so the next
  // visit finds it non-zero and does not count it again.
  if (classTag == markerClassTag && *tag == 0) {
    *tag = WALK_TAG;
    ++*(int*)data;
  }
  // Asks the walk to go on into the object, so markers that hang on other objects are reached too.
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
  // Narrowed to the marker class by the class argument. This walk goes over the heap itself, so it
  // can also meet objects that nothing refers to any more.
  jvmtiError error = (*jvmti)->IterateThroughHeap(jvmti, 0, marker, &callbacks, &instances);
  record("iterate through heap: %d, markers %d", (int)error, instances);
  int all = 0;
  // No class argument this time: the filter leaves out objects whose class has no tag, and the
  // callback picks the markers by theirs.
  error =
      (*jvmti)->IterateThroughHeap(jvmti, JVMTI_HEAP_FILTER_CLASS_UNTAGGED, NULL, &callbacks, &all);
  record("iterate with the class tag filter: %d, markers %d", (int)error, all);
  // Cleared again, so the earlier callback does not remain in the table for the reference walk.
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.heap_reference_callback = tagReached;
  int reached = 0;
  // The NULL start object means from the roots, so only objects still reachable count.
  error = (*jvmti)->FollowReferences(jvmti, 0, marker, NULL, &callbacks, &reached);
  record("follow references: %d, markers reached %d", (int)error, reached);
  const jlong wanted[] = {WALK_TAG};
  // The objects found by their tag should be as many as the walk says it reached, which shows that
  // writing through the tag pointer really tagged them.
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
    // Set by checkOnLoadProperties in the OnLoad phase; it must still be there now.
    found |= strcmp(names[i], "jvmti.set.property") == 0;
    (*jvmti)->Deallocate(jvmti, (unsigned char*)names[i]);
  }
  (*jvmti)->Deallocate(jvmti, (unsigned char*)names);
  // The exact number depends on the VM, so only a lower bound is recorded.
  record("live properties: %d, more than 20: %d, the set one listed: %d", (int)error, count > 20,
         found);
  // Properties may be set only while the agent is loading, so this call is there for its refusal.
  record("set property when live: %d", (int)(*jvmti)->SetSystemProperty(jvmti, "jvmti.late", "x"));
}

/* ---- The natives of JvmtiDebugProgram ------------------------------------------------------- */
/* A debugger's questions, asked through an environment of their own that holds every capability
 * the VM offers. */

static jvmtiEnv* debugger;

static jvmtiEnv* debuggerEnv(JNIEnv* jni) {
  // Made on the first call and kept. Helpers such as release, lineOf and frameText use the
  // variable directly, so a native must come through here before it calls them.
  if (debugger != NULL) return debugger;
  JavaVM* vm = NULL;
  (*jni)->GetJavaVM(jni, &vm);
  (*vm)->GetEnv(vm, (void**)&debugger, JVMTI_VERSION_1_2);
  jvmtiCapabilities potential;
  (*debugger)->GetPotentialCapabilities(debugger, &potential);
  (*debugger)->AddCapabilities(debugger, &potential);
  return debugger;
}

// For blocks that this environment allocated. NULL is accepted, so callers need not test results
// of calls that failed.
static void release(void* block) { (*debugger)->Deallocate(debugger, (unsigned char*)block); }

// The natives of this program do not ask for brief mode, unlike those above.
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_log(JNIEnv* jni, jclass cls, jstring text) {
  (void)cls;
  const char* chars = (*jni)->GetStringUTFChars(jni, text, NULL);
  record("%s", chars);
  (*jni)->ReleaseStringUTFChars(jni, text, chars);
}

/* The signature of a class, "-" with the error when there is none. */
static const char* signatureOf(jclass cls, char* buffer, size_t size) {
  char* signature = NULL;
  jvmtiError error = (*debugger)->GetClassSignature(debugger, cls, &signature, NULL);
  // The error stands inside the text, as in "-(21)", so a failure shows up in whichever line uses
  // it.
  if (error != JVMTI_ERROR_NONE) snprintf(buffer, size, "-(%d)", (int)error);
  else snprintf(buffer, size, "%s", signature);
  release(signature);
  return buffer;
}

static int listed(jclass* classes, jint count, JNIEnv* jni, jclass wanted) {
  for (jint i = 0; i < count; i++) {
    // Both lists hold references of their own, so the class has to be compared as an object.
    if ((*jni)->IsSameObject(jni, classes[i], wanted)) return 1;
  }
  return 0;
}

static void recordMembers(JNIEnv* jni, jclass cls) {
  jint count = 0;
  jmethodID* methods = NULL;
  jvmtiError error = (*debugger)->GetClassMethods(debugger, cls, &count, &methods);
  char line[512] = "";
  // On failure the loop does not run and the line shows just the number. Testing the error matters
  // in the later loops too, where count may still hold the length of the list before.
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    char* method = NULL;
    (*debugger)->GetMethodName(debugger, methods[i], &method, NULL, NULL);
    snprintf(line + strlen(line), sizeof line - strlen(line), " %s", method);
    release(method);
  }
  release(methods);
  record("  methods %d:%s", (int)error, line);
  jfieldID* fields = NULL;
  error = (*debugger)->GetClassFields(debugger, cls, &count, &fields);
  line[0] = 0;
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    char *field = NULL, *signature = NULL;
    jint modifiers = 0;
    jclass declaring = NULL;
    (*debugger)->GetFieldName(debugger, cls, fields[i], &field, &signature, NULL);
    (*debugger)->GetFieldModifiers(debugger, cls, fields[i], &modifiers);
    (*debugger)->GetFieldDeclaringClass(debugger, cls, fields[i], &declaring);
    // Each field is written as name, signature and modifiers, such as " size I 0x2" for a private
    // int. " elsewhere" marks a field whose declaring class is not the one asked.
    snprintf(line + strlen(line), sizeof line - strlen(line), " %s %s 0x%x%s", field, signature,
             (unsigned)modifiers, (*jni)->IsSameObject(jni, declaring, cls) ? "" : " elsewhere");
    release(field);
    release(signature);
  }
  release(fields);
  record("  fields %d:%s", (int)error, line);
  jclass* interfaces = NULL;
  error = (*debugger)->GetImplementedInterfaces(debugger, cls, &count, &interfaces);
  line[0] = 0;
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    char signature[128];
    snprintf(line + strlen(line), sizeof line - strlen(line), " %s",
             signatureOf(interfaces[i], signature, sizeof signature));
  }
  release(interfaces);
  record("  interfaces %d:%s", (int)error, line);
}

/* java/lang/Class shows none of the fields only the VM uses. */
static void recordClassFields(JNIEnv* jni) {
  static const char* const hidden[] = {"mt", "ancestors", "cpool_data", "methods", "extra"};
  jclass classClass = (*jni)->FindClass(jni, "java/lang/Class");
  jint count = 0;
  jfieldID* fields = NULL;
  jvmtiError error = (*debugger)->GetClassFields(debugger, classClass, &count, &fields);
  int shown = 0;
  for (jint i = 0; i < count; i++) {
    char* name = NULL;
    (*debugger)->GetFieldName(debugger, classClass, fields[i], &name, NULL, NULL);
    // Any match in any round leaves shown at 1, so the line holds one answer for the whole list.
    for (size_t k = 0; k < sizeof hidden / sizeof hidden[0]; k++) shown |= !strcmp(name, hidden[k]);
    release(name);
  }
  release(fields);
  record("Class fields %d, VM fields shown: %d", (int)error, shown);
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_classes(JNIEnv* jni, jclass self,
                                                      jobjectArray classes) {
  debuggerEnv(jni);
  jint loadedCount = 0, bootCount = 0;
  jclass *loaded = NULL, *boot = NULL;
  jvmtiError loadedError = (*debugger)->GetLoadedClasses(debugger, &loadedCount, &loaded);
  jvmtiError bootError = (*debugger)->GetClassLoaderClasses(debugger, NULL, &bootCount, &boot);
  jclass stringClass = (*jni)->FindClass(jni, "java/lang/String");
  // The program belongs in the list of all loaded classes but not in the boot loader's, while
  // String belongs in both.
  record("loaded %d: program %d, String %d; boot %d: String %d, program %d", (int)loadedError,
         listed(loaded, loadedCount, jni, self), listed(loaded, loadedCount, jni, stringClass),
         (int)bootError, listed(boot, bootCount, jni, stringClass),
         listed(boot, bootCount, jni, self));
  release(loaded);
  release(boot);
  recordClassFields(jni);
  for (jsize i = 0; i < (*jni)->GetArrayLength(jni, classes); i++) {
    jclass cls = (jclass)(*jni)->GetObjectArrayElement(jni, classes, i);
    char signature[256], *source = NULL, *extension = NULL;
    // The version numbers start at -1, which no class file holds, so a call that writes nothing
    // can be told from a real 0.
    jint status = 0, modifiers = 0, minor = -1, major = -1;
    jboolean interface = 0, array = 0, modifiable = 0;
    jobject loader = NULL;
    signatureOf(cls, signature, sizeof signature);
    jvmtiError sourceError = (*debugger)->GetSourceFileName(debugger, cls, &source);
    (*debugger)->GetClassStatus(debugger, cls, &status);
    (*debugger)->GetClassModifiers(debugger, cls, &modifiers);
    (*debugger)->IsInterface(debugger, cls, &interface);
    (*debugger)->IsArrayClass(debugger, cls, &array);
    (*debugger)->IsModifiableClass(debugger, cls, &modifiable);
    (*debugger)->GetClassLoader(debugger, cls, &loader);
    jvmtiError versionError = (*debugger)->GetClassVersionNumbers(debugger, cls, &minor, &major);
    jvmtiError extensionError = (*debugger)->GetSourceDebugExtension(debugger, cls, &extension);
    // Source and version may fail on their own, for an array class for instance, so each has its
    // error in the line. A NULL loader is the boot loader.
    record(
        "%s: source %s, status %d, modifiers 0x%x, interface %d, array %d, modifiable %d, "
        "loader %s, version %d %d.%d, debug extension %d",
        signature, sourceError == JVMTI_ERROR_NONE ? source : "-", (int)status, (unsigned)modifiers,
        interface, array, modifiable, loader == NULL ? "boot" : "app", (int)versionError,
        (int)major, (int)minor, (int)extensionError);
    release(source);
    // Only the fifth class of the program's array gets its members listed, so the order of that
    // array matters.
    if (i == 4) recordMembers(jni, cls);
  }
  // The unnamed jint gives the first call a valid place to write, so its answer can only be about
  // the class. The second call has a valid class and no place.
  record("null class: %d, null pointer: %d",
         (int)(*debugger)->GetClassStatus(debugger, NULL, &(jint){0}),
         (int)(*debugger)->GetClassStatus(debugger, self, NULL));
}

static void recordLines(jmethodID method) {
  jint count = 0;
  jvmtiLineNumberEntry* lines = NULL;
  jvmtiError error = (*debugger)->GetLineNumberTable(debugger, method, &count, &lines);
  char line[512] = "";
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    snprintf(line + strlen(line), sizeof line - strlen(line), " %d@%d", (int)lines[i].line_number,
             (int)lines[i].start_location);
  }
  release(lines);
  record("  lines %d:%s", (int)error, line);
}

static void recordLocals(jmethodID method) {
  jint count = 0;
  jvmtiLocalVariableEntry* locals = NULL;
  jvmtiError error = (*debugger)->GetLocalVariableTable(debugger, method, &count, &locals);
  char line[512] = "";
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    jvmtiLocalVariableEntry* v = &locals[i];
    // Each entry reads name:signature@slot[start+length], such as " n:I@0[0+14]" for an int in
    // slot 0 that is valid for the first 14 bytes. A generic signature follows after another
    // colon.
    snprintf(line + strlen(line), sizeof line - strlen(line), " %s:%s@%d[%d+%d]%s%s", v->name,
             v->signature, (int)v->slot, (int)v->start_location, (int)v->length,
             v->generic_signature != NULL ? ":" : "",
             v->generic_signature != NULL ? v->generic_signature : "");
    // The strings are separate blocks, so they go one by one before the table itself.
    release(v->name);
    release(v->signature);
    release(v->generic_signature);
  }
  release(locals);
  record("  locals %d:%s", (int)error, line);
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_methods(JNIEnv* jni, jclass self, jclass owner,
                                                      jobjectArray namesAndSignatures) {
  (void)self;
  debuggerEnv(jni);
  // The array holds names and signatures in turn; a last name without a signature is passed over.
  for (jsize i = 0; i + 1 < (*jni)->GetArrayLength(jni, namesAndSignatures); i += 2) {
    jstring n = (jstring)(*jni)->GetObjectArrayElement(jni, namesAndSignatures, i);
    jstring s = (jstring)(*jni)->GetObjectArrayElement(jni, namesAndSignatures, i + 1);
    const char* name = (*jni)->GetStringUTFChars(jni, n, NULL);
    const char* signature = (*jni)->GetStringUTFChars(jni, s, NULL);
    jmethodID method = (*jni)->GetMethodID(jni, owner, name, signature);
    // Instance methods are tried first. A failed lookup leaves an exception pending, which must be
    // cleared before the static lookup may be made.
    if (method == NULL) {
      (*jni)->ExceptionClear(jni);
      method = (*jni)->GetStaticMethodID(jni, owner, name, signature);
    }
    char* generic = NULL;
    // The starting values are ones a correct answer does not give, and obsolete starts at 1 as
    // well, so a call that writes nothing is visible in the line.
    jint modifiers = 0, argumentsSize = -2, maxLocals = -2, codeLength = 0;
    jlocation start = -1, end = -1;
    jboolean isNative = 0, obsolete = 1;
    jclass declaring = NULL;
    unsigned char* code = NULL;
    (*debugger)->GetMethodName(debugger, method, NULL, NULL, &generic);
    (*debugger)->GetMethodModifiers(debugger, method, &modifiers);
    (*debugger)->GetMethodDeclaringClass(debugger, method, &declaring);
    jvmtiError sizeError = (*debugger)->GetArgumentsSize(debugger, method, &argumentsSize);
    jvmtiError localsError = (*debugger)->GetMaxLocals(debugger, method, &maxLocals);
    jvmtiError locationError = (*debugger)->GetMethodLocation(debugger, method, &start, &end);
    jvmtiError codeError = (*debugger)->GetBytecodes(debugger, method, &codeLength, &code);
    (*debugger)->IsMethodNative(debugger, method, &isNative);
    (*debugger)->IsMethodObsolete(debugger, method, &obsolete);
    char declaringName[128];
    signatureOf(declaring, declaringName, sizeof declaringName);
    // A short method's code whole: it must be the class file's, whatever the VM runs.
    char bytes[3 * 24 + 1] = "";
    // Each byte takes a space and two digits, so 24 bytes need 72 letters and the closing zero.
    // Every snprintf writes over the zero of the one before.
    for (jint k = 0; codeError == JVMTI_ERROR_NONE && codeLength <= 24 && k < codeLength; k++)
      snprintf(bytes + 3 * k, 4, " %02x", code[k]);
    record(
        "%s%s: generic %s, modifiers 0x%x, in %s, arguments %d/%d, max locals %d/%d, "
        "location %d %d-%d, code %d first 0x%02x%s, native %d, obsolete %d",
        name, signature, generic != NULL ? generic : "-", (unsigned)modifiers, declaringName,
        (int)sizeError, (int)argumentsSize, (int)localsError, (int)maxLocals, (int)locationError,
        (int)start, (int)end, (int)codeError,
        codeError == JVMTI_ERROR_NONE && codeLength > 0 ? code[0] : 0, bytes, isNative, obsolete);
    release(generic);
    release(code);
    recordLines(method);
    recordLocals(method);
    (*jni)->ReleaseStringUTFChars(jni, n, name);
    (*jni)->ReleaseStringUTFChars(jni, s, signature);
  }
}

/* The line of a location in a method, -1 when the method has no line table. */
static int lineOf(jmethodID method, jlocation location) {
  jint count = 0;
  jvmtiLineNumberEntry* lines = NULL;
  int line = -1;
  if ((*debugger)->GetLineNumberTable(debugger, method, &count, &lines) != JVMTI_ERROR_NONE)
    return -1;
  // Takes the last entry that starts at or before the location, relying on a table sorted by
  // location. With 10@0, 11@4 and 12@9, location 6 gives 11. The location -1 of a native frame
  // matches nothing and gives -1.
  for (jint i = 0; i < count; i++) {
    if (lines[i].start_location <= location) line = (int)lines[i].line_number;
  }
  release(lines);
  return line;
}

static void methodLabel(jmethodID method, char* buffer, size_t size) {
  char* name = NULL;
  (*debugger)->GetMethodName(debugger, method, &name, NULL, NULL);
  // A dash stands for a method whose name cannot be had, so callers can compare the text without
  // testing for NULL.
  snprintf(buffer, size, "%s", name != NULL ? name : "-");
  release(name);
}

static void frameText(jmethodID method, jlocation location, char* buffer, size_t size) {
  char *name = NULL, *classSignature = NULL;
  jclass declaring = NULL;
  (*debugger)->GetMethodName(debugger, method, &name, NULL, NULL);
  (*debugger)->GetMethodDeclaringClass(debugger, method, &declaring);
  (*debugger)->GetClassSignature(debugger, declaring, &classSignature, NULL);
  // Gives for instance "LFoo;.bar:12". Callers search this text for ".main:", ".stepped:" or
  // ".sum:", so the dot before the name and the colon after it must stay.
  snprintf(buffer, size, "%s.%s:%d", classSignature, name, lineOf(method, location));
  release(name);
  release(classSignature);
}

/* The calling thread's frames down to main, each as class, method and line. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_where(JNIEnv* jni, jclass self, jstring label) {
  (void)self;
  debuggerEnv(jni);
  jvmtiFrameInfo frames[16];
  jint count = 0, total = 0;
  jvmtiError error = (*debugger)->GetStackTrace(debugger, NULL, 0, 16, frames, &count);
  (*debugger)->GetFrameCount(debugger, NULL, &total);
  const char* text = (*jni)->GetStringUTFChars(jni, label, NULL);
  // The array takes 16 frames. Comparing with the frame count shows whether that was the whole
  // stack.
  record("where %s: %d, all frames listed %d", text, (int)error, count == total);
  (*jni)->ReleaseStringUTFChars(jni, label, text);
  for (jint i = 0; i < count; i++) {
    char line[256];
    frameText(frames[i].method, frames[i].location, line, sizeof line);
    // Each frame is asked for a second time by its depth; both ways must name the same method and
    // location.
    jmethodID method = NULL;
    jlocation location = -2;
    (*debugger)->GetFrameLocation(debugger, NULL, i, &method, &location);
    record("  %s%s", line,
           method == frames[i].method && location == frames[i].location ? "" : " (differs)");
    // What lies below main belongs to how the program was launched and is left out of the record.
    if (strstr(line, ".main:") != NULL) break;
  }
  jvmtiFrameInfo bottom[2];
  jint bottomCount = 0;
  // A negative start counts from the oldest frame, so -1 leaves one frame to return even though
  // two are asked for.
  jvmtiError bottomError = (*debugger)->GetStackTrace(debugger, NULL, -1, 2, bottom, &bottomCount);
  char bottomText[256] = "-";
  if (bottomError == JVMTI_ERROR_NONE && bottomCount > 0)
    frameText(bottom[0].method, bottom[0].location, bottomText, sizeof bottomText);
  jmethodID method = NULL;
  jlocation location = 0;
  // Depths run from 0 to total - 1, so total itself is the first depth with no frame.
  record("  from -1: %d %d %s; from the count: %d; past the end: %d; negative max: %d",
         (int)bottomError, (int)bottomCount, bottomText,
         (int)(*debugger)->GetStackTrace(debugger, NULL, total, 2, bottom, &bottomCount),
         (int)(*debugger)->GetFrameLocation(debugger, NULL, total, &method, &location),
         (int)(*debugger)->GetStackTrace(debugger, NULL, 0, -1, bottom, &bottomCount));
}

/* The locals of inspect, the native's caller, read and one of them changed. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_locals(JNIEnv* jni, jclass self, jobject text) {
  (void)self;
  debuggerEnv(jni);
  jint count = 0, scale = 0;
  jlong big = 0;
  jfloat f = 0;
  jdouble d = 0;
  jobject object = NULL, instance = NULL, selfLocal = NULL;
  jvmtiError errors[7];
  // Depth 1 is inspect, as depth 0 is this native. Slot 0 holds this. The long takes slots 2 and 3
  // and the double 5 and 6, which is why the numbers go 1, 2, 4, 5, 7, 8.
  errors[0] = (*debugger)->GetLocalInt(debugger, NULL, 1, 1, &count);
  errors[1] = (*debugger)->GetLocalLong(debugger, NULL, 1, 2, &big);
  errors[2] = (*debugger)->GetLocalFloat(debugger, NULL, 1, 4, &f);
  errors[3] = (*debugger)->GetLocalDouble(debugger, NULL, 1, 5, &d);
  errors[4] = (*debugger)->GetLocalObject(debugger, NULL, 1, 7, &object);
  errors[5] = (*debugger)->GetLocalInstance(debugger, NULL, 1, &instance);
  errors[6] = (*debugger)->GetLocalObject(debugger, NULL, 1, 8, &selfLocal);
  // Reading a field through the returned instance shows that it is a usable reference to the right
  // kind of object.
  jclass cls = (*jni)->GetObjectClass(jni, instance);
  jfieldID scaleField = (*jni)->GetFieldID(jni, cls, "scale", "I");
  scale = (*jni)->GetIntField(jni, instance, scaleField);
  record(
      "locals %d %d %d %d %d %d %d: count %d, big %lld, f %.2f, d %.2f, text %s, this %d, "
      "self %d, scale %d",
      errors[0], errors[1], errors[2], errors[3], errors[4], errors[5], errors[6], (int)count,
      (long long)big, (double)f, d, (*jni)->IsSameObject(jni, object, text) ? "same" : "other",
      instance != NULL, (*jni)->IsSameObject(jni, selfLocal, instance), (int)scale);
  // Four questions that should each fail in a different way: the wrong type for slot 2, a slot
  // past the frame's locals, a frame without Java locals, and a depth the stack does not have.
  record("  int from long: %d, slot beyond: %d, native frame: %d, no such frame: %d",
         (int)(*debugger)->GetLocalInt(debugger, NULL, 1, 2, &count),
         (int)(*debugger)->GetLocalInt(debugger, NULL, 1, 99, &count),
         (int)(*debugger)->GetLocalInt(debugger, NULL, 0, 0, &count),
         (int)(*debugger)->GetLocalInt(debugger, NULL, 1000, 0, &count));
  // The 14 is written into the running caller, so inspect sees it as count once this native
  // returns. A long does not fit the int in slot 1.
  record("  set count: %d, set long into it: %d",
         (int)(*debugger)->SetLocalInt(debugger, NULL, 1, 1, 14),
         (int)(*debugger)->SetLocalLong(debugger, NULL, 1, 1, 7));
}

/* Local 0 of holdDeadLocal, two frames down, which nothing reads after its call. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_deadLocal(JNIEnv* jni, jclass self, jint hash) {
  debuggerEnv(jni);
  jobject dead = NULL;
  jvmtiError error = (*debugger)->GetLocalObject(debugger, NULL, 2, 0, &dead);
  jclass system = (*jni)->FindClass(jni, "java/lang/System");
  jmethodID identity =
      (*jni)->GetStaticMethodID(jni, system, "identityHashCode", "(Ljava/lang/Object;)I");
  // The program passes only the hash. Handing over the object itself would keep it alive and spoil
  // the question whether the dead local still does. 0 stands for no object.
  jint seen = dead == NULL ? 0 : (*jni)->CallStaticIntMethod(jni, system, identity, dead);
  (void)self;
  record("dead local after a collection: %d, same object %d", (int)error, seen == hash);
}

/* A thread suspended in a tight loop stands at the loop's line. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_suspendedAt(JNIEnv* jni, jclass self,
                                                          jthread thread) {
  (void)self;
  debuggerEnv(jni);
  // Suspended first, so the frame stands still between the questions that follow. The thread is
  // let go again at the end.
  jvmtiError suspendError = (*debugger)->SuspendThread(debugger, thread);
  jmethodID method = NULL;
  jlocation location = -1;
  jvmtiError error = (*debugger)->GetFrameLocation(debugger, thread, 0, &method, &location);
  char text[256] = "-";
  if (error == JVMTI_ERROR_NONE) frameText(method, location, text, sizeof text);
  record("suspended spinner %d: %d %s", (int)suspendError, (int)error, text);
  jthread threads[2] = {thread, NULL};
  (*debugger)->GetCurrentThread(debugger, &threads[1]);
  jvmtiStackInfo* infos = NULL;
  // One frame for each thread. The answers come in the order of the list, so infos[0] is the
  // spinner and infos[1] the caller.
  error = (*debugger)->GetThreadListStackTraces(debugger, 2, threads, 1, &infos);
  if (error == JVMTI_ERROR_NONE) {
    frameText(infos[0].frame_buffer[0].method, infos[0].frame_buffer[0].location, text,
              sizeof text);
    char name[64];
    methodLabel(infos[1].frame_buffer[0].method, name, sizeof name);
    record("  thread list: %s, suspended %d, %d frame; caller %s, %d frame", text,
           (infos[0].state & JVMTI_THREAD_STATE_SUSPENDED) != 0, (int)infos[0].frame_count, name,
           (int)infos[1].frame_count);
    // The frame buffers lie in the same block as the list, so one call gives everything back.
    release(infos);
  } else {
    record("  thread list: %d", (int)error);
  }
  (*debugger)->ResumeThread(debugger, thread);
}

/* The monitors the calling thread took before an environment made now asks for them, with the
 * capability added in the live phase, and one it takes through JNI: each candidate found by its
 * name with its depth, in the order they are listed. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_ownedMonitors(JNIEnv* jni, jclass self,
                                                            jobjectArray candidates) {
  // In the order of the candidates array: name k belongs to candidate k, so the program must pass
  // four objects in this order.
  static const char* const names[] = {"block", "instance", "class", "jni"};
  (void)self;
  JavaVM* vm = NULL;
  (*jni)->GetJavaVM(jni, &vm);
  // A fresh environment, not the debugger's, since the point is that the capability is missing
  // while the program takes its monitors.
  jvmtiEnv* late = NULL;
  (*vm)->GetEnv(vm, (void**)&late, JVMTI_VERSION_1_2);
  jvmtiCapabilities wanted;
  memset(&wanted, 0, sizeof wanted);
  wanted.can_get_owned_monitor_stack_depth_info = 1;
  jvmtiError added = (*late)->AddCapabilities(late, &wanted);
  jobject viaJni = (*jni)->GetObjectArrayElement(jni, candidates, 3);
  (*jni)->MonitorEnter(jni, viaJni);
  jint count = 0;
  jvmtiMonitorStackDepthInfo* infos = NULL;
  // Asked while the JNI monitor is still held; it is given back right after, before anything is
  // recorded.
  jvmtiError error = (*late)->GetOwnedMonitorStackDepthInfo(late, NULL, &count, &infos);
  (*jni)->MonitorExit(jni, viaJni);
  record("owned monitors asked late: capability %d, answer %d, %d listed", (int)added, (int)error,
         (int)count);
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++) {
    // A monitor that is none of the candidates is still listed, as "other", so nothing the VM
    // reports gets lost.
    const char* name = "other";
    for (jint k = 0; k < 4; k++) {
      jobject candidate = (*jni)->GetObjectArrayElement(jni, candidates, k);
      if ((*jni)->IsSameObject(jni, infos[i].monitor, candidate)) name = names[k];
    }
    record("  %s at depth %d", name, (int)infos[i].stack_depth);
  }
  (*late)->Deallocate(late, (unsigned char*)infos);
  (*late)->DisposeEnvironment(late);
}

/* ---- Breakpoints, stepping and popped frames ------------------------------------------------ */

static jvmtiEnv* second; /* a second environment that sets breakpoints too */
enum { MAX_BREAKPOINTS = 8 };
// What breakAt has set, for clearBreakpoints to go through. It has room for 8, so a program must
// not rely on more being cleared.
static struct {
  jmethodID method;
  jlocation location;
} breakpoints[MAX_BREAKPOINTS];
static int breakpointCount;
// The location where onBreakpoint changes the total. -1 matches no instruction, so nothing is
// changed until breakAt is called with changing.
static jlocation changingLocation = -1;
// Gathers the notes of noteStep while stepping is on. Writing each step to the record at once
// would put lines between those of the program.
static char steppedLines[256];
static int lastSteppedLine = -1;

static jlocation lastSteppedLocation = -1;

/* Lines of stepped as they change; a second step at one location is noted, as is a breakpoint. */
static void noteStep(jmethodID method, jlocation location, const char* what) {
  char name[64];
  methodLabel(method, name, sizeof name);
  // Stepping is on for all threads and all code, so only the method called stepped is followed.
  if (strcmp(name, "stepped") != 0) return;
  int line = lineOf(method, location);
  const char* note = "";
  if (*what == 0 && location == lastSteppedLocation) note = " again";
  else if (*what == 0 && line == lastSteppedLine) return;
  // Breakpoints set these as well, which is what makes a step at the same location show up as
  // "again".
  lastSteppedLine = line;
  lastSteppedLocation = location;
  snprintf(steppedLines + strlen(steppedLines), sizeof steppedLines - strlen(steppedLines),
           " %s%d%s", what, line, note);
}

/* A breakpoint in a method of JvmtiRedefineProgram's may redefine the method's class, once. */
static jclass redefineOnBreak;
static char redefineOnBreakTo[64];
// Declared ahead because onBreakpoint calls it, while its body stands with the natives of the
// redefining program.
static void redefineAtBreakpoint(JNIEnv* jni, const char* text);

/* At the sum loop's body the locals are read; at its return the total is changed. */
static void JNICALL onBreakpoint(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                 jlocation location) {
  char text[256];
  frameText(method, location, text, sizeof text);
  // Both environments share this callback, and each gets an event of its own for a breakpoint it
  // has set.
  const char* who = env == debugger ? "first" : "second";
  if (strstr(text, ".stepped:") != NULL) {
    // Goes into the list of steps instead of a line of its own, so that its place among the steps
    // can be seen.
    noteStep(method, location, "breakpoint ");
    return;
  }
  if (strstr(text, ".sum:") == NULL) {
    record("breakpoint (%s) %s", who, text);
    redefineAtBreakpoint(jni, text);
    return;
  }
  // The thread is stopped in sum itself, so its locals are at depth 0: n in slot 0, total in 1 and
  // i in 2.
  jint n = -1, total = -1, i = -1;
  (*debugger)->GetLocalInt(debugger, thread, 0, 0, &n);
  (*debugger)->GetLocalInt(debugger, thread, 0, 1, &total);
  jvmtiError iError = (*debugger)->GetLocalInt(debugger, thread, 0, 2, &i);
  // Writes 100 over the total just before sum returns it, so the program can tell from the result
  // whether the change took effect. Elsewhere in sum the locals are only read.
  if (location == changingLocation) {
    record("breakpoint (%s) %s n %d total %d, set total: %d", who, text, (int)n, (int)total,
           (int)(*debugger)->SetLocalInt(debugger, thread, 0, 1, 100));
  } else {
    record("breakpoint (%s) %s n %d total %d i %d (%d)", who, text, (int)n, (int)total, (int)i,
           (int)iError);
  }
}

static void JNICALL onSingleStep(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                                 jlocation location) {
  (void)env;
  (void)jni;
  (void)thread;
  noteStep(method, location, "");
}

static void JNICALL onFramePop(jvmtiEnv* env, JNIEnv* jni, jthread thread, jmethodID method,
                               jboolean byException) {
  (void)env;
  (void)jni;
  (void)thread;
  char name[64];
  methodLabel(method, name, sizeof name);
  record("frame pop of %s, by exception %d", name, byException);
}

static void debuggerEvents(JNIEnv* jni) {
  static int ready;
  debuggerEnv(jni);
  // The callbacks and the second environment are set up once, although several natives come
  // through here.
  if (ready) return;
  ready = 1;
  jvmtiEventCallbacks callbacks;
  memset(&callbacks, 0, sizeof callbacks);
  // The second environment gets the same table but only the breakpoint event, so stepping and
  // frame pops come from the debugger alone. Single steps are switched on later, by step.
  callbacks.Breakpoint = onBreakpoint;
  callbacks.SingleStep = onSingleStep;
  callbacks.FramePop = onFramePop;
  (*debugger)->SetEventCallbacks(debugger, &callbacks, (jint)sizeof callbacks);
  (*debugger)->SetEventNotificationMode(debugger, JVMTI_ENABLE, JVMTI_EVENT_BREAKPOINT, NULL);
  (*debugger)->SetEventNotificationMode(debugger, JVMTI_ENABLE, JVMTI_EVENT_FRAME_POP, NULL);
  JavaVM* vm = NULL;
  (*jni)->GetJavaVM(jni, &vm);
  (*vm)->GetEnv(vm, (void**)&second, JVMTI_VERSION_1_2);
  jvmtiCapabilities wanted;
  memset(&wanted, 0, sizeof wanted);
  wanted.can_generate_breakpoint_events = 1;
  (*second)->AddCapabilities(second, &wanted);
  (*second)->SetEventCallbacks(second, &callbacks, (jint)sizeof callbacks);
  (*second)->SetEventNotificationMode(second, JVMTI_ENABLE, JVMTI_EVENT_BREAKPOINT, NULL);
}

/* The first location of a line in a method. */
static jlocation lineStart(jmethodID method, jint line) {
  jint count = 0;
  jvmtiLineNumberEntry* lines = NULL;
  jlocation location = -1;
  (*debugger)->GetLineNumberTable(debugger, method, &count, &lines);
  for (jint i = 0; i < count; i++) {
    if (lines[i].line_number == line && (location < 0 || lines[i].start_location < location))
      location = lines[i].start_location;
  }
  release(lines);
  return location;
}

static int patched(jmethodID method, jlocation location) {
  jint count = 0;
  unsigned char* code = NULL;
  (*debugger)->GetBytecodes(debugger, method, &count, &code);
  // 0xca is the opcode the Java class file format reserves for breakpoints. If it shows here, the
  // VM has let its own change of the code through to the caller.
  int shows = location < count && code[location] == 0xca;
  release(code);
  return shows;
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_breakAt(JNIEnv* jni, jclass self, jclass owner,
                                                      jstring name, jstring signature, jint line,
                                                      jboolean changing) {
  (void)self;
  debuggerEvents(jni);
  const char* n = (*jni)->GetStringUTFChars(jni, name, NULL);
  const char* s = (*jni)->GetStringUTFChars(jni, signature, NULL);
  jmethodID method = (*jni)->GetMethodID(jni, owner, n, s);
  if (method == NULL) {
    (*jni)->ExceptionClear(jni);
    method = (*jni)->GetStaticMethodID(jni, owner, n, s);
  }
  jlocation location = lineStart(method, line);
  jvmtiError error = (*debugger)->SetBreakpoint(debugger, method, location);
  jlocation start = 0, end = 0;
  (*debugger)->GetMethodLocation(debugger, method, &start, &end);
  // The breakpoint is in place by now, so the repeated call asks about a duplicate, and end + 1
  // lies outside the method. The last number must be 0, as a debugger should see the original
  // code.
  record("break at %s:%d (%d): %d, again: %d, past the end: %d, shown as breakpoint: %d", n,
         (int)line, (int)location, (int)error,
         (int)(*debugger)->SetBreakpoint(debugger, method, location),
         (int)(*debugger)->SetBreakpoint(debugger, method, end + 1), patched(method, location));
  if (breakpointCount < MAX_BREAKPOINTS) {
    breakpoints[breakpointCount].method = method;
    breakpoints[breakpointCount++].location = location;
  }
  (*jni)->ReleaseStringUTFChars(jni, name, n);
  (*jni)->ReleaseStringUTFChars(jni, signature, s);
  // The second environment sets the same breakpoint, so later one of them can clear it while the
  // other still holds it.
  if (changing) {
    changingLocation = location;
    record("second environment sets it: %d",
           (int)(*second)->SetBreakpoint(second, method, location));
  }
}

/* One environment clears its breakpoints, then the other: the opcode is back only after the
 * last one. */
JNIEXPORT void JNICALL Java_JvmtiDebugProgram_clearBreakpoints(JNIEnv* jni, jclass self,
                                                               jboolean inSecond) {
  (void)self;
  jvmtiEnv* env = inSecond ? second : debugger;
  for (int i = 0; i < breakpointCount; i++) {
    jmethodID method = breakpoints[i].method;
    jlocation location = breakpoints[i].location;
    char name[64];
    methodLabel(method, name, sizeof name);
    jvmtiError error = (*env)->ClearBreakpoint(env, method, location);
    // The second environment holds only some of the breakpoints, so a "not found" from it is
    // expected and left out. In the first pass every answer is recorded, and each clear is tried
    // again.
    if (error != JVMTI_ERROR_NOT_FOUND || !inSecond)
      record("clear %s@%d in the %s: %d, again: %d", name, (int)location,
             inSecond ? "second" : "first", (int)error,
             (int)(*env)->ClearBreakpoint(env, method, location));
  }
  // The list is emptied only after the second environment's pass, so the program must call for the
  // first environment before it.
  if (inSecond) {
    breakpointCount = 0;
    return;
  }
  // A native method has no bytecode to stop at. This native serves as the example itself, so the
  // name and signature here must follow its declaration.
  jmethodID nativeMethod = (*jni)->GetStaticMethodID(jni, self, "clearBreakpoints", "(Z)V");
  record("native method: %d", (int)(*debugger)->SetBreakpoint(debugger, nativeMethod, 0));
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_step(JNIEnv* jni, jclass self, jboolean on) {
  (void)self;
  debuggerEvents(jni);
  jvmtiError error = (*debugger)->SetEventNotificationMode(
      debugger, on ? JVMTI_ENABLE : JVMTI_DISABLE, JVMTI_EVENT_SINGLE_STEP, NULL);
  // Switching off writes all the lines gathered in between. Switching on writes a line only if it
  // fails.
  if (!on) record("stepped lines%s (%d)", steppedLines, (int)error);
  else if (error != JVMTI_ERROR_NONE) record("stepping: %d", (int)error);
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_notifyPop(JNIEnv* jni, jclass self) {
  (void)self;
  debuggerEvents(jni);
  // Depth 1 is the method that called this native, and its pop event comes when it returns. The
  // other three are a repeated request, the native's own frame and a depth the stack does not
  // have.
  record("notify pop: %d, again: %d, of the native frame: %d, beyond: %d",
         (int)(*debugger)->NotifyFramePop(debugger, NULL, 1),
         (int)(*debugger)->NotifyFramePop(debugger, NULL, 1),
         (int)(*debugger)->NotifyFramePop(debugger, NULL, 0),
         (int)(*debugger)->NotifyFramePop(debugger, NULL, 1000));
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_popFrame(JNIEnv* jni, jclass self, jthread thread,
                                                       jboolean suspend) {
  (void)self;
  debuggerEnv(jni);
  if (!suspend) {
    // The thread has not been suspended, which popping a frame requires, so both calls are there
    // for their answers.
    record("pop a running thread: %d, the calling thread: %d",
           (int)(*debugger)->PopFrame(debugger, thread),
           (int)(*debugger)->PopFrame(debugger, NULL));
    return;
  }
  // A thread must be suspended before its frame can be popped. It remains so when this native
  // returns, and the program has to call resume.
  jvmtiError suspendError = (*debugger)->SuspendThread(debugger, thread);
  jmethodID method = NULL;
  jlocation location = 0;
  (*debugger)->GetFrameLocation(debugger, thread, 0, &method, &location);
  char text[256];
  // The text is made before the pop, since afterwards the top frame is another one.
  frameText(method, location, text, sizeof text);
  jvmtiError error = (*debugger)->PopFrame(debugger, thread);
  record("pop %s (suspended %d): %d, again: %d", text, (int)suspendError, (int)error,
         (int)(*debugger)->PopFrame(debugger, thread));
}

JNIEXPORT void JNICALL Java_JvmtiDebugProgram_resume(JNIEnv* jni, jclass self, jthread thread) {
  (void)self;
  debuggerEnv(jni);
  (*debugger)->ResumeThread(debugger, thread);
}

/* ---- The natives of JvmtiRedefineProgram ---------------------------------------------------- */

JNIEXPORT void JNICALL Java_JvmtiRedefineProgram_log(JNIEnv* jni, jclass cls, jstring text) {
  Java_JvmtiDebugProgram_log(jni, cls, text);
}

/* A class file of the program's class path, whole; NULL when it cannot be read. */
static unsigned char* readClassFile(JNIEnv* jni, const char* name, jint* length) {
  jclass system = (*jni)->FindClass(jni, "java/lang/System");
  jmethodID getProperty = (*jni)->GetStaticMethodID(jni, system, "getProperty",
                                                    "(Ljava/lang/String;)Ljava/lang/String;");
  jstring path = (jstring)(*jni)->CallStaticObjectMethod(
      jni, system, getProperty, (*jni)->NewStringUTF(jni, "java.class.path"));
  const char* dir = (*jni)->GetStringUTFChars(jni, path, NULL);
  char file[1024];
  // The class path is used as one directory, so the program must be started with a path of exactly
  // one entry that is not an archive.
  snprintf(file, sizeof file, "%s/%s.class", dir, name);
  (*jni)->ReleaseStringUTFChars(jni, path, dir);
  FILE* in = fopen(file, "rb");
  if (in == NULL) return NULL;
  // The length is found by going to the end, so the position must go back to the start before
  // reading.
  fseek(in, 0, SEEK_END);
  *length = (jint)ftell(in);
  fseek(in, 0, SEEK_SET);
  unsigned char* bytes = malloc((size_t)*length);
  // A short read counts as no file, so callers get either the whole class or NULL. The caller
  // frees the bytes.
  if (bytes != NULL && fread(bytes, 1, (size_t)*length, in) != (size_t)*length) {
    free(bytes);
    bytes = NULL;
  }
  fclose(in);
  return bytes;
}

/* Every occurrence of from in the bytes becomes to (of the same length): the variant's name
 * becomes its target's in the class file, which stays valid. */
static void renameIn(unsigned char* bytes, jint length, const char* from, const char* to) {
  size_t n = strlen(from);
  for (jint i = 0; i + (jint)n <= length; i++) {
    // "RedefBody" becomes "RedefOrig" also inside longer texts such as "LRedefBody;". A class file
    // stores the length in front of each text, so names of different length would break it.
    if (memcmp(bytes + i, from, n) == 0) memcpy(bytes + i, to, n);
  }
}

/* An environment without capabilities, made once. */
static jvmtiEnv* plainEnv(JNIEnv* jni) {
  // Kept apart from the debugger, so redefinition and the other questions can be asked without the
  // capability they need.
  static jvmtiEnv* plain;
  if (plain != NULL) return plain;
  JavaVM* vm = NULL;
  (*jni)->GetJavaVM(jni, &vm);
  (*vm)->GetEnv(vm, (void**)&plain, JVMTI_VERSION_1_2);
  return plain;
}

static jclass intClass(JNIEnv* jni) {
  jclass integer = (*jni)->FindClass(jni, "java/lang/Integer");
  // FindClass does not know the primitive types; the class of int is had through the static field
  // TYPE of Integer.
  jfieldID type = (*jni)->GetStaticFieldID(jni, integer, "TYPE", "Ljava/lang/Class;");
  return (jclass)(*jni)->GetStaticObjectField(jni, integer, type);
}

/* The definition of cls from variant: "!" before the name keeps the variant's own name, "#"
 * cuts the file in half. */
static int defineFrom(JNIEnv* jni, jclass cls, const char* variant, jvmtiClassDefinition* d) {
  int keepName = variant[0] == '!', cut = variant[0] == '#';
  // Skips the one mark letter, if there is one, to reach the file's name.
  const char* name = variant + (keepName || cut);
  jint length = 0;
  unsigned char* bytes = readClassFile(jni, name, &length);
  if (bytes == NULL) return 0;
  char target[128];
  char* signature = NULL;
  (*debugger)->GetClassSignature(debugger, cls, &signature, NULL);
  // From "LRedefOrig;", 11 letters, it takes 9 from the second on, "RedefOrig", leaving out the L
  // and the semicolon.
  snprintf(target, sizeof target, "%.*s", (int)strlen(signature) - 2, signature + 1);
  release(signature);
  // Renaming needs equal lengths, so the variants' names must be as long as the target's.
  if (!keepName && strlen(target) == strlen(name)) renameIn(bytes, length, name, target);
  d->klass = cls;
  // Only the stated length is halved. The buffer stays whole and belongs to the caller, who frees
  // class_bytes after the redefinition.
  d->class_byte_count = cut ? length / 2 : length;
  d->class_bytes = bytes;
  return 1;
}

JNIEXPORT jint JNICALL Java_JvmtiRedefineProgram_redefine(JNIEnv* jni, jclass self,
                                                          jobjectArray classes,
                                                          jobjectArray variants) {
  (void)self;
  debuggerEnv(jni);
  jint count = (*jni)->GetArrayLength(jni, classes);
  jvmtiClassDefinition definitions[4];
  // Zeroed so that the frees below meet NULL for a definition whose file could not be read.
  memset(definitions, 0, sizeof definitions);
  jint ready = 0;
  for (jint i = 0; i < count && i < 4; i++) {
    jstring variant = (jstring)(*jni)->GetObjectArrayElement(jni, variants, i);
    const char* text = (*jni)->GetStringUTFChars(jni, variant, NULL);
    ready += defineFrom(jni, (*jni)->GetObjectArrayElement(jni, classes, i), text, &definitions[i]);
    (*jni)->ReleaseStringUTFChars(jni, variant, text);
  }
  // All or nothing: if one file is missing, or more than the 4 classes the array holds are passed,
  // ready stays below count and the VM is not asked.
  jvmtiError error = ready == count ? (*debugger)->RedefineClasses(debugger, count, definitions)
                                    : JVMTI_ERROR_INTERNAL;
  for (jint i = 0; i < count && i < 4; i++) free((void*)definitions[i].class_bytes);
  return (jint)error;
}

/* The calling thread's frames in the redefined class: their methods' obsolete marks, and the
 * mark of the method the class lists now under the same name. */
JNIEXPORT void JNICALL Java_JvmtiRedefineProgram_versions(JNIEnv* jni, jclass self) {
  (void)self;
  debuggerEnv(jni);
  jvmtiFrameInfo frames[16];
  jint count = 0;
  (*debugger)->GetStackTrace(debugger, NULL, 0, 16, frames, &count);
  for (jint i = 0; i < count; i++) {
    char text[256];
    frameText(frames[i].method, frames[i].location, text, sizeof text);
    // Frames of other classes, this native's among them, are passed over.
    if (strstr(text, "LRedefOrig;") == NULL) continue;
    jboolean obsolete = JNI_FALSE, listedObsolete = JNI_TRUE;
    (*debugger)->IsMethodObsolete(debugger, frames[i].method, &obsolete);
    jclass declaring = NULL;
    char *name = NULL, *signature = NULL;
    (*debugger)->GetMethodDeclaringClass(debugger, frames[i].method, &declaring);
    (*debugger)->GetMethodName(debugger, frames[i].method, &name, &signature, NULL);
    // Looked up by name in the class as it is now. If the frame runs code from before a
    // redefinition, this should be another method than the frame's. The lookup finds only static
    // methods.
    jmethodID listed = (*jni)->GetStaticMethodID(jni, declaring, name, signature);
    (*debugger)->IsMethodObsolete(debugger, listed, &listedObsolete);
    record("  frame %s: obsolete %d, the class's method %s obsolete %d", text, obsolete,
           listed == frames[i].method ? "is the frame's," : "is another,", listedObsolete);
    release(name);
    release(signature);
  }
}

static void redefineAtBreakpoint(JNIEnv* jni, const char* text) {
  if (redefineOnBreak == NULL) return;
  jvmtiClassDefinition d;
  // Reported if the class file cannot be read and the VM is never asked.
  jvmtiError error = JVMTI_ERROR_INTERNAL;
  if (defineFrom(jni, redefineOnBreak, redefineOnBreakTo, &d)) {
    error = (*debugger)->RedefineClasses(debugger, 1, &d);
    free((void*)d.class_bytes);
  }
  record("  %s redefined at the breakpoint: %d", text, (int)error);
  (*jni)->DeleteGlobalRef(jni, redefineOnBreak);
  // Cleared after the first use, whether it worked or not, so later breakpoints do not redefine
  // again.
  redefineOnBreak = NULL;
}

JNIEXPORT void JNICALL Java_JvmtiRedefineProgram_breakAtStart(JNIEnv* jni, jclass self,
                                                              jclass owner, jstring name,
                                                              jstring signature,
                                                              jstring redefineTo) {
  (void)self;
  debuggerEvents(jni);
  const char* to = (*jni)->GetStringUTFChars(jni, redefineTo, NULL);
  // Copied, because the Java string's characters are given back long before the breakpoint is
  // reached.
  snprintf(redefineOnBreakTo, sizeof redefineOnBreakTo, "%s", to);
  (*jni)->ReleaseStringUTFChars(jni, redefineTo, to);
  // Set before the breakpoint, which may be hit as soon as it exists. The reference must be
  // global, since the callback uses it after this native has returned.
  redefineOnBreak = (jclass)(*jni)->NewGlobalRef(jni, owner);
  const char* n = (*jni)->GetStringUTFChars(jni, name, NULL);
  const char* s = (*jni)->GetStringUTFChars(jni, signature, NULL);
  jmethodID method = (*jni)->GetMethodID(jni, owner, n, s);
  record("break at the start of %s: %d", n, (int)(*debugger)->SetBreakpoint(debugger, method, 0));
  (*jni)->ReleaseStringUTFChars(jni, name, n);
  (*jni)->ReleaseStringUTFChars(jni, signature, s);
}

/* Each refused redefinition of the table, then the argument errors. */
JNIEXPORT void JNICALL Java_JvmtiRedefineProgram_refusals(JNIEnv* jni, jclass self, jclass target) {
  (void)self;
  debuggerEnv(jni);
  // The names have nine letters like RedefOrig, so defineFrom can give each variant the target's
  // name. Then only the change named beside it is left to refuse. The one marked "!" keeps its own
  // name on purpose.
  static const char* const variants[][2] = {
      {"RedefAddM", "a method added"},        {"RedefDelM", "a method deleted"},
      {"RedefModM", "a method made private"}, {"RedefAddF", "a field added"},
      {"RedefSupr", "another superclass"},    {"RedefIntf", "an interface added"},
      {"RedefFinl", "the class made final"},  {"!RedefBody", "another class's name"},
      {"#RedefBody", "half a class file"},
  };
  for (size_t i = 0; i < sizeof variants / sizeof variants[0]; i++) {
    jvmtiClassDefinition d;
    if (!defineFrom(jni, target, variants[i][0], &d)) {
      record("%s: no class file", variants[i][1]);
      continue;
    }
    record("%s: %d", variants[i][1], (int)(*debugger)->RedefineClasses(debugger, 1, &d));
    free((void*)d.class_bytes);
  }
  jvmtiClassDefinition d;
  // A definition that is right in itself. Each copy below differs from it in one field, so each
  // answer speaks for that one mistake.
  defineFrom(jni, target, "RedefOrig", &d);
  jvmtiClassDefinition noClass = d, noBytes = d, primitive = d, array = d;
  noClass.klass = NULL;
  noBytes.class_bytes = NULL;
  primitive.klass = intClass(jni);
  array.klass = (*jni)->FindClass(jni, "[I");
  record("no definitions: %d, a negative count: %d, no array: %d, no class: %d, no bytes: %d",
         (int)(*debugger)->RedefineClasses(debugger, 0, &d),
         (int)(*debugger)->RedefineClasses(debugger, -1, &d),
         (int)(*debugger)->RedefineClasses(debugger, 1, NULL),
         (int)(*debugger)->RedefineClasses(debugger, 1, &noClass),
         (int)(*debugger)->RedefineClasses(debugger, 1, &noBytes));
  jvmtiEnv* plain = plainEnv(jni);
  record("int: %d, int[]: %d, without the capability: %d",
         (int)(*debugger)->RedefineClasses(debugger, 1, &primitive),
         (int)(*debugger)->RedefineClasses(debugger, 1, &array),
         (int)(*plain)->RedefineClasses(plain, 1, &d));
  // The copies share these bytes, so they are freed once.
  free((void*)d.class_bytes);
}

/* Walks a pool in class-file form: 1 when every entry has a known tag and every index it holds
 * names an entry of the right kind; *found when a UTF-8 entry equals text. */
static int wellFormedPool(const unsigned char* p, jint bytes, jint count, const char* text,
                          int* found) {
  enum { MAX_ENTRIES = 8192 };
  // Both tables are static because of their size, about 72 KB together, so two walks must not run
  // at the same time.
  static unsigned char tags[MAX_ENTRIES];
  static unsigned refs[MAX_ENTRIES][2];
  // Entry 0 of a pool is not used. Its tag stays 0, so an index of 0 fails the comparisons below.
  jint at = 0, i = 1;
  *found = 0;
  if (count > MAX_ENTRIES) return 0;
  // The references of an earlier walk would otherwise remain for entries that hold none. The tags
  // need no clearing, as each is written before it is read.
  memset(refs, 0, sizeof refs);
  for (; i < count && at < bytes; i++) {
    // Numbers in a class file have the high byte first: 0x01 0x02 is 258. Near the end of the pool
    // the missing number is taken as 0 instead of being read past it.
    unsigned tag = p[at], u2 = at + 2 < bytes ? (unsigned)(p[at + 1] << 8 | p[at + 2]) : 0;
    unsigned second = at + 4 < bytes ? (unsigned)(p[at + 3] << 8 | p[at + 4]) : 0;
    tags[i] = (unsigned char)tag;
    if (tag == 1) {
      *found |= u2 == strlen(text) && memcmp(p + at + 3, text, u2) == 0;
      // A text takes its tag, two bytes of length and the letters: four letters make 7 bytes.
      at += 3 + (jint)u2;
    } else if (tag == 3 || tag == 4) {
      at += 5;
    } else if (tag == 5 || tag == 6) {
      // A long or a double takes 9 bytes but also two indexes. The second gets tag 0, so a
      // reference to it is found to be wrong.
      at += 9;
      tags[++i] = 0;
    } else if (tag == 7 || tag == 8 || tag == 16) {
      refs[i][0] = u2;
      at += 3;
    } else if (tag == 9 || tag == 10 || tag == 11 || tag == 12) {
      refs[i][0] = u2;
      refs[i][1] = second;
      at += 5;
    } else if (tag == 15) {
      at += 4;
    } else if (tag == 18) {
      refs[i][1] = second;
      at += 5;
    } else {
      // The size of an unknown entry is not known, so the walk cannot find the next one.
      return 0;
    }
  }
  // Bytes and entries must run out together; anything left over on either side means that the
  // lengths do not fit.
  if (at != bytes || i != count) return 0;
  // A second pass, because an entry may refer to one that comes later, whose tag is not known
  // during the first.
  for (jint k = 1; k < count; k++) {
    unsigned t = tags[k], a = refs[k][0], b = refs[k][1];
    // These kinds must name a text first. A name-and-type entry, 12, must name a second text too,
    // and the member references 9 to 11 must name a class, 7, and a name-and-type.
    int textFirst = t == 7 || t == 8 || t == 16 || t == 12;
    if (textFirst && (a == 0 || a >= (unsigned)count || tags[a] != 1)) return 0;
    if (t == 12 && (b == 0 || b >= (unsigned)count || tags[b] != 1)) return 0;
    if ((t == 9 || t == 10 || t == 11) &&
        (a >= (unsigned)count || tags[a] != 7 || b >= (unsigned)count || tags[b] != 12))
      return 0;
  }
  return 1;
}

static void recordPool(jvmtiEnv* env, jclass cls, const char* label, const char* text) {
  jint count = 0, bytes = 0;
  unsigned char* pool = NULL;
  jvmtiError error = (*env)->GetConstantPool(env, cls, &count, &bytes, &pool);
  int found = 0;
  // The pool is walked only if the VM gave one; otherwise both answers in the line are 0.
  int formed = error == JVMTI_ERROR_NONE && wellFormedPool(pool, bytes, count, text, &found);
  record("constant pool of %s: %d, well formed %d, holds \"%s\" %d", label, (int)error, formed,
         text, found);
  if (pool != NULL) (*env)->Deallocate(env, pool);
}

/* The synthetic members of a class, then the errors. */
static void recordSynthetic(JNIEnv* jni, jvmtiEnv* plain, jclass cls) {
  jint count = 0;
  jmethodID* methods = NULL;
  char line[512] = "";
  (*debugger)->GetClassMethods(debugger, cls, &count, &methods);
  for (jint i = 0; i < count; i++) {
    jboolean synthetic = JNI_FALSE;
    (*debugger)->IsMethodSynthetic(debugger, methods[i], &synthetic);
    char* name = NULL;
    (*debugger)->GetMethodName(debugger, methods[i], &name, NULL, NULL);
    // Only the methods marked synthetic are listed here, whereas the fields below are all listed,
    // each with its mark as 0 or 1.
    if (synthetic) snprintf(line + strlen(line), sizeof line - strlen(line), " %s", name);
    release(name);
  }
  jboolean flag = JNI_FALSE;
  // Uses methods[0] for the error cases, so the list can be given back only after this line.
  record("synthetic methods:%s; without the capability: %d, no method: %d, no pointer: %d", line,
         (int)(*plain)->IsMethodSynthetic(plain, methods[0], &flag),
         (int)(*debugger)->IsMethodSynthetic(debugger, NULL, &flag),
         (int)(*debugger)->IsMethodSynthetic(debugger, methods[0], NULL));
  release(methods);
  jclass holder = (*jni)->FindClass(jni, "JvmtiRedefineProgram$Holder");
  jfieldID* fields = NULL;
  line[0] = 0;
  (*debugger)->GetClassFields(debugger, holder, &count, &fields);
  for (jint i = 0; i < count; i++) {
    jboolean synthetic = JNI_FALSE;
    char* name = NULL;
    (*debugger)->IsFieldSynthetic(debugger, holder, fields[i], &synthetic);
    (*debugger)->GetFieldName(debugger, holder, fields[i], &name, NULL, NULL);
    snprintf(line + strlen(line), sizeof line - strlen(line), " %s %d", name, synthetic);
    release(name);
  }
  record("fields of Holder:%s; without the capability: %d, no field: %d", line,
         (int)(*plain)->IsFieldSynthetic(plain, holder, fields[0], &flag),
         (int)(*debugger)->IsFieldSynthetic(debugger, holder, NULL, &flag));
  release(fields);
}

JNIEXPORT void JNICALL Java_JvmtiRedefineProgram_pools(JNIEnv* jni, jclass self, jclass target) {
  // Must come before the rest: recordPool is handed the variable debugger itself, which is NULL
  // until this call.
  debuggerEnv(jni);
  jvmtiEnv* plain = plainEnv(jni);
  // Looks for a text in the pool of the class as it stands after the redefinitions, to show which
  // constants the VM hands out.
  recordPool(debugger, target, "the redefined class", "old message");
  recordPool(debugger, (*jni)->FindClass(jni, "java/lang/String"), "String", "java/lang/String");
  recordPool(debugger, self, "the program, its method handles resolved", "");
  // A primitive type has no class file behind it, so this asks how the VM answers where there is
  // no pool.
  recordPool(debugger, intClass(jni), "int", "");
  recordPool(plain, target, "the class without the capability", "");
  recordSynthetic(jni, plain, self);
}
