// The invocation interface: the JavaVM (the VM record) and its function table, GetEnv, attaching
// native threads to the VM and detaching them, the exported JNI_* functions and the supported
// JNI versions. A VM is made only by its own launcher; the creation functions refuse.
#include <stddef.h>
#include <string.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/print.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

#include "jni_class_group.h"

TarvosaVMData* tarvosaJNI_createdVM = NULL;

// The family of a version (bits 28-30); the tool interface answers for its own family.
constexpr jint VERSION_FAMILY_MASK = 0x70000000;
constexpr jint VERSION_FAMILY_JNI = 0;
constexpr jint VERSION_FAMILY_JVMTI = 0x30000000;

// Words of the VM's java.lang.Thread that attaching writes besides those of the life cycle.
constexpr int THREAD_GROUP = 9;
constexpr int THREAD_CONTEXT_CLASS_LOADER = 13;
// Java priority of an attached thread.
constexpr TarvosaWord ATTACHED_PRIORITY = 5;
// A name longer than the buffer is cut; "<Attached>" always fits.
constexpr size_t THREAD_NAME_BYTES = 16;

// The JavaVM's first two words hold the address of the invocation table.
static_assert(TARVOSA_SLOT_OBJECT * sizeof(TarvosaWord) >= sizeof(void*),
              "the invocation table's address needs words 0 and 1 of the VM record");
static_assert(offsetof(TarvosaVMData, slots) == 0, "a JavaVM is the VM record");

int32_t tarvosaJNI_isSupportedVersion(jint version) {
  switch (version) {
    case JNI_VERSION_1_1:
    case JNI_VERSION_1_2:
    case JNI_VERSION_1_4:
    case JNI_VERSION_1_6:
    case JNI_VERSION_1_8:
      return 1;
    default:
      return 0;
  }
}

static TarvosaVMData* vmOf(JavaVM* jvm) { return reinterpret_cast<TarvosaVMData*>(jvm); }

static int32_t exitRequested(TarvosaVMData* vm) {
  return __atomic_load_n(&vm->exitRequested, __ATOMIC_ACQUIRE) != 0;
}

// ---- GetEnv ---------------------------------------------------------------------------------

// Takes no lock and leaves the thread state alone.
static jint JNICALL GetEnv(JavaVM* jvm, void** penv, jint version) {
  *penv = NULL;
  TarvosaThreadContext* ct = tarvosaThread_getCurrent(vmOf(jvm));
  if (ct == NULL) return JNI_EDETACHED;
  jint family = version & VERSION_FAMILY_MASK;
  if (family == VERSION_FAMILY_JVMTI) return tarvosaHooks_tools.getEnv(vmOf(jvm), version, penv);
  if (family != VERSION_FAMILY_JNI) return JNI_EINVAL;
  if (!tarvosaJNI_isSupportedVersion(version)) return JNI_EVERSION;
  *penv = ct;
  return JNI_OK;
}

// ---- Attach records -------------------------------------------------------------------------

// A record for the calling thread, attached and in native state; NULL when none can be had.
static TarvosaThreadContext* takeAttachRecord(TarvosaVMData* vm) {
  TarvosaThreadContext* record = tarvosaJavaThread_attachCurrent(vm);
  if (record != NULL) record->jniEnvTable = tarvosaJNI_getFunctions();
  return record;
}

// ---- The Thread object of an attached thread ------------------------------------------------

static TarvosaObject threadName(TarvosaThreadContext* ct, const JavaVMAttachArgs* args) {
  char name[THREAD_NAME_BYTES];
  const char* given = args != NULL && args->name != NULL ? args->name : "<Attached>";
  strncpy(name, given, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  return tarvosaString_fromCString(ct, name);
}

// A fresh java.lang.Thread for the record, kept by a permanent root; 0 when memory is short or
// its constructor failed. The VM's own constructor gives it an id, its monitors and the group
// (the one asked for, else the main group), which it joins; the attach then sets the rest.
// Runs in VM state.
static int32_t makeThreadObject(TarvosaThreadContext* ct, const JavaVMAttachArgs* args,
                                int32_t daemon) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject thread =
      tarvosaClass_allocInstance(ct, tarvosaVM_slotObject(vm, TARVOSA_SLOT_THREAD));
  TarvosaObject root = thread == NULL ? NULL : tarvosaGC_addRoot(ct, thread);
  if (root == NULL) return 0;
  ct->javaThread = thread;
  ct->javaThreadHandle = root;
  uint64_t address = reinterpret_cast<uintptr_t>(ct);
  tarvosaGC_setLongField(thread, TARVOSA_THREAD_INTERNAL_THREAD, static_cast<TarvosaWord>(address),
                         static_cast<TarvosaWord>(address >> 32));
  // The constructor takes the group of the current thread, this one.
  if (args != NULL && args->group != NULL)
    tarvosaGC_setRefField(ct, thread, THREAD_GROUP, tarvosaJNI_resolveIfWeak(ct, args->group));
  TarvosaObject constructor = tarvosaJavaThread_javaMethod(ct, "<init>", "(Z)V");
  if (constructor == NULL || !tarvosaInterpreter_hasStackRoom(ct, 2)) return 0;
  tarvosaInterpreter_pushRef(ct, thread);
  tarvosaInterpreter_pushInt(ct, 0);
  if (tarvosaInvoke_callMethodChecked(ct, constructor) != TARVOSA_ERROR_NONE) return 0;
  TarvosaObject name = threadName(ct, args);
  if (name == NULL) return 0;
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_NAME, name);
  tarvosaGC_setRefField(ct, thread, THREAD_CONTEXT_CLASS_LOADER, vm->systemClassLoader);
  tarvosaGC_setField(thread, TARVOSA_THREAD_PRIORITY, ATTACHED_PRIORITY);
  tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS,
                     TARVOSA_THREAD_FLAG_STARTED | (daemon ? TARVOSA_THREAD_FLAG_DAEMON : 0));
  return 1;
}

// Thread.exit: the thread leaves its group. Runs in VM state with nothing pending.
static void exitThreadObject(TarvosaThreadContext* ct) {
  TarvosaObject exit = tarvosaJavaThread_javaMethod(ct, "exit", "()V");
  if (ct->javaThread == NULL || exit == NULL || !tarvosaInterpreter_hasStackRoom(ct, 1)) return;
  tarvosaInterpreter_pushRef(ct, ct->javaThread);
  tarvosaInvoke_callMethod(ct, exit);
  tarvosaException_setPending(ct, NULL);
}

// Ends the Thread object as a finished thread and wakes its joiners. Runs in VM state.
static void endThreadObject(TarvosaThreadContext* ct) {
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL) return;
  uint32_t flags = tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS);
  tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS, flags | TARVOSA_THREAD_FLAG_DIED);
  tarvosaGC_setLongField(thread, TARVOSA_THREAD_INTERNAL_THREAD, 0, 0);
  TarvosaObject joined = tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_JOINED));
  if (joined != NULL) {
    tarvosaMonitor_enterChecked(ct, joined);
    tarvosaMonitor_notify(ct, joined, true);
    tarvosaMonitor_exitChecked(ct, joined);
  }
  tarvosaJavaThread_nonDaemonEnded(ct);
  ct->javaThread = NULL;
  if (ct->javaThreadHandle != NULL) tarvosaGC_removeRoot(ct, ct->javaThreadHandle);
  ct->javaThreadHandle = NULL;
}

// The monitors a detaching thread still holds. They go after its Thread has ended, so that a
// thread that takes one over sees the holder dead, as a joiner does. Runs in VM state.
static void releaseMonitors(TarvosaThreadContext* ct) {
  TarvosaWord* owned = tarvosaJVMTI_ownedMonitors(ct);
  for (int32_t i = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] - 1; i >= 0; i--)
    tarvosaMonitor_doExit(ct, tarvosaGC_toBlock(owned[2 * i]), true, true);
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] = 0;
}

// The rest a detaching thread leaves behind: its pending exception and its Java stack (with the
// local references on it). Runs in VM state.
static void releaseThreadState(TarvosaThreadContext* ct) {
  tarvosaException_setPending(ct, NULL);
  ct->asyncException = NULL;
  ct->asyncWakeTaken = 0;
  tarvosaInterpreter_truncateStack(ct, 0);
}

// ---- Attach and detach ----------------------------------------------------------------------

static jint attachFailed(TarvosaVMData* vm, void** penv) {
  if (vm->config.checkJNI) {
    tarvosaPrint_stderr(NULL,
                        "**TarvosaVM warning: Failed to attach a thread to the VM\n"
                        "  (Increasing the number of JNI attachable threads may help)\n");
  }
  *penv = NULL;
  return JNI_ERR;
}

// What detach undoes, from VM state: the record goes back to the free list in native state.
// A failed attach leaves its Thread out of Thread.exit, whose constructor may not have run.
static void undoAttach(TarvosaThreadContext* ct, int32_t leaveGroup) {
  releaseThreadState(ct);
  if (leaveGroup) exitThreadObject(ct);
  endThreadObject(ct);
  releaseMonitors(ct);
  tarvosaJavaThread_resetRecord(ct);
  tarvosaThread_enterNative(ct);
  tarvosaJavaThread_detach(ct->vm, ct);
}

static jint attachCurrentThread(JavaVM* jvm, void** penv, void* argument, int32_t daemon) {
  TarvosaVMData* vm = vmOf(jvm);
  const JavaVMAttachArgs* args = static_cast<const JavaVMAttachArgs*>(argument);
  if (args != NULL && !tarvosaJNI_isSupportedVersion(args->version)) return JNI_ERR;
  if (exitRequested(vm)) return attachFailed(vm, penv);
  TarvosaThreadContext* ct = tarvosaThread_getCurrent(vm);
  if (ct != NULL) {
    *penv = ct;
    return JNI_OK;
  }
  ct = takeAttachRecord(vm);
  if (ct == NULL) return attachFailed(vm, penv);
  tarvosaThread_leaveNative(ct);
  int32_t made = makeThreadObject(ct, args, daemon);
  if (!made || exitRequested(vm)) {
    undoAttach(ct, 0);
    return attachFailed(vm, penv);
  }
  if (!daemon) tarvosaJavaThread_addNonDaemonCount(ct, 1);
  tarvosaJavaThread_adoptNativePriority(ct);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.threadStart(ct);
  tarvosaThread_enterNative(ct);
  *penv = ct;
  return JNI_OK;
}

static jint JNICALL AttachCurrentThread(JavaVM* jvm, void** penv, void* args) {
  return attachCurrentThread(jvm, penv, args, 0);
}

static jint JNICALL AttachCurrentThreadAsDaemon(JavaVM* jvm, void** penv, void* args) {
  return attachCurrentThread(jvm, penv, args, 1);
}

// Refused while Java frames are on the thread's stack: they would lose their thread.
static jint JNICALL DetachCurrentThread(JavaVM* jvm) {
  TarvosaThreadContext* ct = tarvosaThread_getCurrent(vmOf(jvm));
  if (ct == NULL || !ct->attached || ct->frameIndex != TARVOSA_NO_FRAME) return JNI_ERR;
  tarvosaThread_leaveNative(ct);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.threadEnd(ct);
  undoAttach(ct, 1);
  return JNI_OK;
}

// ---- The JavaVM and the exported functions --------------------------------------------------

static jint JNICALL DestroyJavaVM(JavaVM*) { return JNI_ERR; }

// Slots 0-2 stay reserved.
static const JNIInvokeInterface_ invokeInterface = {NULL,
                                                    NULL,
                                                    NULL,
                                                    DestroyJavaVM,
                                                    AttachCurrentThread,
                                                    DetachCurrentThread,
                                                    GetEnv,
                                                    AttachCurrentThreadAsDaemon};

// Writes the same address every time, so concurrent callers leave it consistent.
void tarvosaJNI_fillInvokeInterface(TarvosaVMData* vm) {
  const JNIInvokeInterface_* table = &invokeInterface;
  memcpy(vm->slots, &table, sizeof table);
}

static jint JNICALL GetJavaVM(JNIEnv* env, JavaVM** out) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  tarvosaJNI_fillInvokeInterface(ct->vm);
  *out = reinterpret_cast<JavaVM*>(ct->vm);
  tarvosaJNI_leave(ct);
  return JNI_OK;
}

void tarvosaJNI_fillInvocationFunctions(JNINativeInterface_* table) {
  table->GetJavaVM = GetJavaVM;
}

extern "C" JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM** buffer, jsize length,
                                                        jsize* count) {
  TarvosaVMData* vm = tarvosaJNI_createdVM;
  if (vm == NULL || length < 1) {
    *count = 0;
    return JNI_OK;
  }
  tarvosaJNI_fillInvokeInterface(vm);
  buffer[0] = reinterpret_cast<JavaVM*>(vm);
  *count = 1;
  return JNI_OK;
}

extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM**, void**, void*) {
  return tarvosaJNI_createdVM != NULL ? JNI_EEXIST : JNI_ERR;
}

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) { return JNI_ERR; }
