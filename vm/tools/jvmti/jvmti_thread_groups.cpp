// Thread groups through the class library's ThreadGroup, and the one-time resolution of the JNI
// identifiers that this and the property functions use. These functions stay in native state
// and call the JNI functions as an agent would, inside a section that sets the pending
// exception aside and posts no events for the VM's own calls.
#include "jvmti_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/print.h"

// Local references the resolution needs at once.
constexpr jint RESOLVE_LOCAL_REFS = 10;

// ---- JNI sections ----------------------------------------------------------------------------

TarvosaJvmtiJniSection tarvosaJVMTI_beginJniSection(TarvosaThreadContext* ct) {
  JNIEnv* jni = reinterpret_cast<JNIEnv*>(ct);
  // Events go off before the first JNI call and come back on in tarvosaJVMTI_endJniSection, so a
  // path that opens a section has to close it, whatever its error.
  tarvosaJVMTIevent_disableForThread(ct);
  // JNI allows few calls while an exception is pending, so the caller's exception is held as a
  // local reference and cleared. From here on, a pending exception can only come from the
  // section's own calls.
  jthrowable saved = jni->ExceptionOccurred();
  if (saved != NULL) jni->ExceptionClear();
  return {ct, jni, saved};
}

// Relies on the section having cleared the caller's exception at its start: what is pending here
// was raised by the section. It is printed and cleared, so the caller can go on making JNI calls,
// and the Java error comes back as JVMTI_ERROR_INTERNAL.
jvmtiError tarvosaJVMTI_checkJniException(const TarvosaJvmtiJniSection* s) {
  if (!s->jni->ExceptionCheck()) return JVMTI_ERROR_NONE;
  tarvosaPrint_stderr(NULL, "jvmti: exception occurred during jvmti call\n");
  s->jni->ExceptionDescribe();
  s->jni->ExceptionClear();
  return JVMTI_ERROR_INTERNAL;
}

// The section's own exception is handled before the saved one is thrown again; in the other order
// the caller's exception would be reported and cleared as if the section had raised it. An error
// passed in wins over a raised one: JVMTI_ERROR_NONE with an exception pending gives
// JVMTI_ERROR_INTERNAL, while JVMTI_ERROR_INVALID_THREAD_GROUP stays as it is.
jvmtiError tarvosaJVMTI_endJniSection(const TarvosaJvmtiJniSection* s, jvmtiError error) {
  jvmtiError raised = tarvosaJVMTI_checkJniException(s);
  if (s->saved != NULL) {
    s->jni->Throw(s->saved);
    s->jni->DeleteLocalRef(s->saved);
  }
  // Comes after Throw, so that putting the caller's exception back still falls within the part
  // that posts no events.
  tarvosaJVMTIevent_enableForThread(s->ct);
  return error != JVMTI_ERROR_NONE ? error : raised;
}

// ---- Resolution ------------------------------------------------------------------------------

// Each lookup runs only while the ones before succeeded.
static bool lookUpIds(JNIEnv* jni, TarvosaJvmtiJniIds* ids) {
  jclass group = jni->FindClass("java/lang/ThreadGroup");
  jclass thread = group == NULL ? NULL : jni->FindClass("java/lang/Thread");
  jclass system = thread == NULL ? NULL : jni->FindClass("java/lang/System");
  // A failed lookup passes its NULL down the chain, so this one test covers all three classes.
  if (system == NULL) return false;
  // The local references end with the frame that tarvosaJVMTI_resolveJniIds pops. The global ones
  // keep the classes usable from later calls and, by keeping them loaded, keep their field and
  // method IDs valid.
  ids->threadGroupClass = static_cast<jclass>(jni->NewGlobalRef(group));
  ids->threadClass = static_cast<jclass>(jni->NewGlobalRef(thread));
  ids->systemClass = static_cast<jclass>(jni->NewGlobalRef(system));
  ids->systemThreadGroup = jni->GetStaticFieldID(thread, "systemGroup", "Ljava/lang/ThreadGroup;");
  ids->groupParent = jni->GetFieldID(group, "parent", "Ljava/lang/ThreadGroup;");
  ids->groupName = jni->GetFieldID(group, "name", "Ljava/lang/String;");
  ids->groupMaxPriority = jni->GetFieldID(group, "maxPriority", "I");
  ids->groupDaemon = jni->GetFieldID(group, "daemon", "Z");
  // The signature selects the overload with the recurse flag, which children() needs in order to
  // ask for direct members only.
  ids->groupEnumerateThreads = jni->GetMethodID(group, "enumerate", "([Ljava/lang/Thread;Z)I");
  ids->groupEnumerateGroups = jni->GetMethodID(group, "enumerate", "([Ljava/lang/ThreadGroup;Z)I");
  ids->groupActiveCount = jni->GetMethodID(group, "activeCount", "()I");
  ids->groupActiveGroupCount = jni->GetMethodID(group, "activeGroupCount", "()I");
  ids->getProperty =
      jni->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  ids->getProperties = jni->GetStaticMethodID(system, "getProperties", "()Ljava/util/Properties;");
  // NewGlobalRef reports a lack of memory by returning NULL, which the exception check alone could
  // miss, so the three classes are tested too.
  return !jni->ExceptionCheck() && ids->threadGroupClass != NULL && ids->threadClass != NULL &&
         ids->systemClass != NULL;
}

// Entered and left in VM state, with native state in between for the JNI calls. When JVMTI is not
// enabled it succeeds without looking anything up.
int32_t tarvosaJVMTI_resolveJniIds(TarvosaThreadContext* ct) {
  if (!ct->vm->jvmtiEnabled) return TARVOSA_ERROR_NONE;
  TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  // Cleared first and set only at the end, so after a failure tarvosaJVMTI_requireJniIds keeps
  // turning callers away from half-filled identifiers.
  ids->resolved = 0;
  tarvosaThread_enterNative(ct);
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  bool found = s.jni->PushLocalFrame(RESOLVE_LOCAL_REFS) == JNI_OK && lookUpIds(s.jni, ids);
  // Describing the exception here shows which lookup failed. Once it is cleared, the end of the
  // section finds nothing to report, and its result can be ignored because found carries the
  // outcome.
  if (!found && s.jni->ExceptionCheck()) {
    s.jni->ExceptionDescribe();
    s.jni->ExceptionClear();
  }
  s.jni->PopLocalFrame(NULL);
  tarvosaJVMTI_endJniSection(&s, JVMTI_ERROR_NONE);
  tarvosaThread_leaveNative(ct);
  if (!found)
    return tarvosaError_set(ct, TARVOSA_ERROR_JVMTI, "could not find everything needed for jvmti");
  ids->resolved = 1;
  return TARVOSA_ERROR_NONE;
}

jvmtiError tarvosaJVMTI_requireJniIds() {
  return tarvosaJVMTI_state.ids.resolved ? JVMTI_ERROR_NONE : JVMTI_ERROR_INTERNAL;
}

// ---- Thread groups ---------------------------------------------------------------------------

static jvmtiError checkGroup(const TarvosaJvmtiJniSection* s, jthreadGroup group) {
  // The NULL test has to come first: JNI's IsInstanceOf answers true for a NULL object of whatever
  // class.
  if (group == NULL || !s->jni->IsInstanceOf(group, tarvosaJVMTI_state.ids.threadGroupClass))
    return JVMTI_ERROR_INVALID_THREAD_GROUP;
  return JVMTI_ERROR_NONE;
}

// The entry check, the LIVE phase and the identifiers.
static jvmtiError enterGroupFunction(jvmtiEnv* jenv, TarvosaThreadContext** ct) {
  // Opens no section, so callers can return its error directly; a section begins only after their
  // argument checks.
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE) error = tarvosaJVMTI_requireJniIds();
  return error;
}

static jvmtiError JNICALL GetTopThreadGroups(jvmtiEnv* jenv, jint* count, jthreadGroup** groups) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterGroupFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && (count == NULL || groups == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  const TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  jobject top = s.jni->GetStaticObjectField(ids->threadClass, ids->systemThreadGroup);
  jthreadGroup* array = static_cast<jthreadGroup*>(tarvosaJVMTI_allocZeroed(sizeof(jthreadGroup)));
  // Both the lookup and the allocation have been made by now, so a missing group can leave an
  // array behind, which the else branch below gives back.
  if (top == NULL) error = JVMTI_ERROR_INTERNAL;
  else if (array == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
  if (error == JVMTI_ERROR_NONE) {
    // The element is a local reference that is deliberately not deleted: it passes to the agent
    // along with the array.
    array[0] = static_cast<jthreadGroup>(top);
    *count = 1;
    *groups = array;
  } else if (array != NULL) {
    jenv->Deallocate(reinterpret_cast<unsigned char*>(array));
  }
  return tarvosaJVMTI_endJniSection(&s, error);
}

// The name as modified UTF-8 in result memory, every character kept.
static char* groupName(const TarvosaJvmtiJniSection* s, jthreadGroup group) {
  jstring name =
      static_cast<jstring>(s->jni->GetObjectField(group, tarvosaJVMTI_state.ids.groupName));
  jsize bytes = name == NULL ? 0 : s->jni->GetStringUTFLength(name);
  // The extra byte is the terminator, already zero. A group without a name gives an empty string,
  // so a NULL return means only that memory ran out.
  char* text = static_cast<char*>(tarvosaJVMTI_allocZeroed(bytes + 1));
  // The buffer is sized in bytes but the region is counted in UTF-16 units: a name of one accented
  // letter such as é has length 1, takes 2 bytes and gets 3.
  if (text != NULL && name != NULL)
    s->jni->GetStringUTFRegion(name, 0, s->jni->GetStringLength(name), text);
  if (name != NULL) s->jni->DeleteLocalRef(name);
  return text;
}

static jvmtiError JNICALL GetThreadGroupInfo(jvmtiEnv* jenv, jthreadGroup group,
                                             jvmtiThreadGroupInfo* info) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterGroupFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && info == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  const TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  error = checkGroup(&s, group);
  if (error == JVMTI_ERROR_NONE) {
    info->parent = static_cast<jthreadGroup>(s.jni->GetObjectField(group, ids->groupParent));
    info->name = groupName(&s, group);
    info->max_priority = s.jni->GetIntField(group, ids->groupMaxPriority);
    info->is_daemon = s.jni->GetBooleanField(group, ids->groupDaemon);
    if (info->name == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
  }
  return tarvosaJVMTI_endJniSection(&s, error);
}

// The direct members of one kind: the count method sizes a Java array, enumerate fills it
// without recursing, and the elements go into result memory.
static jvmtiError children(const TarvosaJvmtiJniSection* s, jthreadGroup group,
                           jmethodID countMethod, jclass elementClass, jmethodID enumerate,
                           jint* count, jobject** result) {
  *count = 0;
  *result = NULL;
  // The count methods include subgroups, so n is an upper estimate: with 2 threads in the group
  // and 3 in a subgroup, n is 5 and filled becomes 2.
  jint n = s->jni->CallIntMethod(group, countMethod);
  jvmtiError error = tarvosaJVMTI_checkJniException(s);
  // An empty group succeeds here with a count of 0 and a NULL array.
  if (error != JVMTI_ERROR_NONE || n <= 0) return error;
  jobjectArray array = s->jni->NewObjectArray(n, elementClass, NULL);
  // A pending exception is taken as the sign of exhausted memory; NULL without one is an internal
  // error.
  if (array == NULL)
    return tarvosaJVMTI_checkJniException(s) == JVMTI_ERROR_NONE ? JVMTI_ERROR_INTERNAL
                                                                 : JVMTI_ERROR_OUT_OF_MEMORY;
  jint filled = s->jni->CallIntMethod(group, enumerate, array, JNI_FALSE);
  error = tarvosaJVMTI_checkJniException(s);
  // filled bounds the copy loop below, so a value outside 0 to n is refused before it is used.
  if (error == JVMTI_ERROR_NONE && (filled < 0 || filled > n)) error = JVMTI_ERROR_INTERNAL;
  jobject* elements =
      error != JVMTI_ERROR_NONE || filled == 0
          ? NULL
          : static_cast<jobject*>(tarvosaJVMTI_allocZeroed(sizeof(jobject) * filled));
  // elements is also NULL when nothing was filled, so only a positive count makes it an allocation
  // failure.
  if (error == JVMTI_ERROR_NONE && filled > 0 && elements == NULL)
    error = JVMTI_ERROR_OUT_OF_MEMORY;
  // Each element gets its own local reference, which stays valid for the agent after the Java
  // array's reference is deleted.
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < filled; i++)
    elements[i] = s->jni->GetObjectArrayElement(array, i);
  s->jni->DeleteLocalRef(array);
  if (error != JVMTI_ERROR_NONE) return error;
  *count = filled;
  *result = elements;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetThreadGroupChildren(jvmtiEnv* jenv, jthreadGroup group,
                                                 jint* threadCount, jthread** threads,
                                                 jint* groupCount, jthreadGroup** groups) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterGroupFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE &&
      (threadCount == NULL || threads == NULL || groupCount == NULL || groups == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  const TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  error = checkGroup(&s, group);
  // Both start as NULL and children() sets them only on success, so the failure path can hand both
  // to Deallocate, which in JVMTI ignores NULL.
  jobject* t = NULL;
  jobject* g = NULL;
  jint nt = 0, ng = 0;
  if (error == JVMTI_ERROR_NONE)
    error = children(&s, group, ids->groupActiveCount, ids->threadClass, ids->groupEnumerateThreads,
                     &nt, &t);
  if (error == JVMTI_ERROR_NONE)
    error = children(&s, group, ids->groupActiveGroupCount, ids->threadGroupClass,
                     ids->groupEnumerateGroups, &ng, &g);
  // The agent's variables are written only once both lists exist. If the groups fail after the
  // threads succeeded, the thread array is freed and none of the four results is touched.
  if (error == JVMTI_ERROR_NONE) {
    *threadCount = nt;
    *threads = t;
    *groupCount = ng;
    *groups = g;
  } else {
    jenv->Deallocate(reinterpret_cast<unsigned char*>(t));
    jenv->Deallocate(reinterpret_cast<unsigned char*>(g));
  }
  return tarvosaJVMTI_endJniSection(&s, error);
}

// Called from tarvosaJVMTI_buildFunctionTable. None of its fixed-answer fills covers these three
// slots, so this is where they get their functions.
void tarvosaJVMTI_fillThreadGroupFunctions(jvmtiInterface_1* t) {
  t->GetTopThreadGroups = GetTopThreadGroups;
  t->GetThreadGroupInfo = GetThreadGroupInfo;
  t->GetThreadGroupChildren = GetThreadGroupChildren;
}
