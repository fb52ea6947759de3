// The management interface: the table JVM_GetManagement hands out, the version, the input
// arguments, the long and boolean attributes, the statistics and the slots this VM lacks, which
// throw UnsupportedOperationException naming themselves.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <jvm.h>

#include "jmm_internal.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/management.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/setup.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// The management natives' cached interface and version (management.c); absent from programs
// that do not link them.
extern "C" const JmmInterface* jmm_interface __attribute__((weak));
extern "C" jint jmm_version __attribute__((weak));

// The version this interface implements; JVM_GetManagement hands it out for JMM_VERSION_1_0 only.
constexpr jint JMM_IMPLEMENTED_VERSION = 0x20010203;
// Failure answer of the slots that return a count or a value.
constexpr jint JMM_FAILED = -1;
// The longest message of a missing slot.
constexpr size_t MESSAGE_BYTES = 128;

void tarvosaJMM_throwUnsupported(JNIEnv* env, const char* text) {
  jclass cls = env->FindClass("java/lang/UnsupportedOperationException");
  if (cls != NULL) env->ThrowNew(cls, text);
}

static void missing(JNIEnv* env, const char* function) {
  char text[MESSAGE_BYTES];
  snprintf(text, sizeof text, "*** missing JmmInterface function tarvosaJMM_%s", function);
  tarvosaJMM_throwUnsupported(env, text);
}

static TarvosaThreadContext* contextOf(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env);
}

// ---- Version, optional support, input arguments -----------------------------------------------

static jint JNICALL GetVersion(JNIEnv*) { return JMM_IMPLEMENTED_VERSION; }

// Only the boot class path is supported; the answer is -1 whatever the record.
static jint JNICALL GetOptionalSupport(JNIEnv*, jmmOptionalSupport* support) {
  if (support != NULL) {
    memset(support, 0, sizeof *support);
    support->isBootClassPathSupported = 1;
  }
  return JMM_FAILED;
}

// The class path and its value reach the class library as a property, not as an option.
static bool isClassPathOption(const char* arg) {
  return strcmp(arg, "-cp") == 0 || strcmp(arg, "-classpath") == 0 ||
         strcmp(arg, "--class-path") == 0;
}

// A boot class path option whose value may follow as the next argument.
static bool takesNextValue(const char* arg) {
  return strcmp(arg, "-Xbootclasspath") == 0 || strcmp(arg, "-Xbootclasspath/a") == 0 ||
         strcmp(arg, "-Xbootclasspath/p") == 0;
}

// The options before the main class or jar, without the class path: stored into result from
// index 0 (when result is not NULL); answers how many there are, or -1 when storing failed.
static jint inputArguments(JNIEnv* env, jobjectArray result) {
  TarvosaVMData* vm = contextOf(env)->vm;
  jint kept = 0;
  for (int32_t i = 1; i < vm->vmArgCount; i++) {
    const char* arg = vm->vmArgs[i];
    if (arg[0] != '-' || strcmp(arg, "-jar") == 0) break;
    if (isClassPathOption(arg)) {
      i++;
      continue;
    }
    int32_t parts = takesNextValue(arg) && i + 1 < vm->vmArgCount ? 2 : 1;
    for (int32_t k = 0; k < parts; k++, kept++) {
      if (result == NULL) continue;
      jstring text = env->NewStringUTF(vm->vmArgs[i + k]);
      if (text == NULL) return -1;
      env->SetObjectArrayElement(result, kept, text);
      env->DeleteLocalRef(text);
    }
    i += parts - 1;
  }
  return kept;
}

// The options the launcher recorded; NULL when there are none.
static jobjectArray JNICALL GetInputArgumentArray(JNIEnv* env) {
  jint count = inputArguments(env, NULL);
  if (count == 0) return NULL;
  // The element class is a string's own: no lookup by name.
  jstring empty = env->NewStringUTF("");
  if (empty == NULL) return NULL;
  jobjectArray result = env->NewObjectArray(count, env->GetObjectClass(empty), NULL);
  if (result == NULL || inputArguments(env, result) < 0) return NULL;
  return result;
}

// The processors Runtime.availableProcessors reports: the VM runs every Java thread on one CPU.
extern "C" jint tarvosaJMM_availableProcessors() { return 1; }

// ---- Long attributes --------------------------------------------------------------------------

struct UnsupportedAttribute {
  jint attribute;
  const char* name;
};
// The attributes without a figure, each reported as "<name> attribute not supported".
static constexpr UnsupportedAttribute UNSUPPORTED_ATTRIBUTES[] = {
    {JMM_CLASS_LOADED_COUNT, "JMM_CLASS_LOADED_COUNT"},
    {JMM_CLASS_UNLOADED_COUNT, "JMM_CLASS_UNLOADED_COUNT"},
    {JMM_THREAD_TOTAL_COUNT, "JMM_THREAD_TOTAL_COUNT"},
    {JMM_COMPILE_TOTAL_TIME_MS, "JMM_COMPILE_TOTAL_TIME_MS"},
    {JMM_INTERNAL_ATTRIBUTE_INDEX, "JMM_INTERNAL_ATTRIBUTE_INDEX"},
    {JMM_CLASS_LOADED_BYTES, "JMM_CLASS_LOADED_BYTES"},
    {JMM_CLASS_UNLOADED_BYTES, "JMM_CLASS_UNLOADED_BYTES"},
    {JMM_TOTAL_CLASSLOAD_TIME_MS, "JMM_TOTAL_CLASSLOAD_TIME_MS"},
    {JMM_VM_GLOBAL_COUNT, "JMM_VM_GLOBAL_COUNT"},
    {JMM_SAFEPOINT_COUNT, "JMM_SAFEPOINT_COUNT"},
    {JMM_TOTAL_SAFEPOINTSYNC_TIME_MS, "JMM_TOTAL_SAFEPOINTSYNC_TIME_MS"},
    {JMM_TOTAL_STOPPED_TIME_MS, "JMM_TOTAL_STOPPED_TIME_MS"},
    {JMM_TOTAL_APP_TIME_MS, "JMM_TOTAL_APP_TIME_MS"},
    {JMM_VM_THREAD_COUNT, "JMM_VM_THREAD_COUNT"},
    {JMM_CLASS_INIT_TOTAL_COUNT, "JMM_CLASS_INIT_TOTAL_COUNT"},
    {JMM_CLASS_INIT_TOTAL_TIME_MS, "JMM_CLASS_INIT_TOTAL_TIME_MS"},
    {JMM_METHOD_DATA_SIZE_BYTES, "JMM_METHOD_DATA_SIZE_BYTES"},
    {JMM_CLASS_VERIFY_TOTAL_TIME_MS, "JMM_CLASS_VERIFY_TOTAL_TIME_MS"},
    {JMM_SHARED_CLASS_LOADED_COUNT, "JMM_SHARED_CLASS_LOADED_COUNT"},
    {JMM_SHARED_CLASS_UNLOADED_COUNT, "JMM_SHARED_CLASS_UNLOADED_COUNT"},
    {JMM_SHARED_CLASS_LOADED_BYTES, "JMM_SHARED_CLASS_LOADED_BYTES"},
    {JMM_SHARED_CLASS_UNLOADED_BYTES, "JMM_SHARED_CLASS_UNLOADED_BYTES"},
    {JMM_OS_ATTRIBUTE_INDEX, "JMM_OS_ATTRIBUTE_INDEX"},
    {JMM_OS_MEM_TOTAL_PHYSICAL_BYTES, "JMM_OS_MEM_TOTAL_PHYSICAL_BYTES"},
    {JMM_GC_EXT_ATTRIBUTE_INFO_SIZE, "JMM_GC_EXT_ATTRIBUTE_INFO_SIZE"},
};

// Daemon threads: the live ones that are not counted as non-daemon, read under the pool's
// monitor, which guards the live count.
static jlong daemonThreads(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  tarvosaMonitor_enterChecked(ct, vm->poolMonitor);
  jlong daemons = vm->threadCount - __atomic_load_n(&vm->nonDaemonCount, __ATOMIC_SEQ_CST);
  tarvosaMonitor_exitChecked(ct, vm->poolMonitor);
  return daemons;
}

// The figures of the VM record, read in VM state; false for an attribute it does not hold.
static bool vmFigure(TarvosaThreadContext* ct, jint attribute, jlong* value) {
  TarvosaVMData* vm = ct->vm;
  switch (attribute) {
    case JMM_THREAD_LIVE_COUNT:
      *value = vm->threadCount;
      return true;
    case JMM_THREAD_PEAK_COUNT:
      *value = vm->peakThreadCount;
      return true;
    case JMM_THREAD_DAEMON_COUNT:
      *value = daemonThreads(ct);
      return true;
    case JMM_JVM_INIT_DONE_TIME_MS:
      *value = vm->startTime;
      return true;
    case JMM_JVM_UPTIME_MS:
      *value = tarvosaTime_currentTimeMillis(ct) - vm->startTime;
      return true;
    default:
      return false;
  }
}

static jlong JNICALL GetLongAttribute(JNIEnv* env, jobject, jmmLongAttribute attribute) {
  TarvosaThreadContext* ct = contextOf(env);
  jlong value = 0;
  tarvosaThread_leaveNative(ct);
  bool found = vmFigure(ct, attribute, &value);
  tarvosaThread_enterNative(ct);
  if (found) return value;
  if (attribute == JMM_GC_COUNT) return tarvosaJMM_collectionCount(env);
  if (attribute == JMM_GC_TIME_MS) return tarvosaJMM_collectionMillis(env);
  if (attribute == JMM_OS_PROCESS_ID) return getpid();
  for (const UnsupportedAttribute& u : UNSUPPORTED_ATTRIBUTES) {
    if (u.attribute != attribute) continue;
    char text[MESSAGE_BYTES];
    snprintf(text, sizeof text, "%s attribute not supported", u.name);
    tarvosaJMM_throwUnsupported(env, text);
    return JMM_FAILED;
  }
  tarvosaJMM_throwUnsupported(env, "Attribute unknown");
  return JMM_FAILED;
}

// Stops at the first attribute that throws (answer 0); else how many values are not -1.
static jint JNICALL GetLongAttributes(JNIEnv* env, jobject object, jmmLongAttribute* attributes,
                                      jint count, jlong* results) {
  jint answered = 0;
  for (jint i = 0; i < count; i++) {
    results[i] = GetLongAttribute(env, object, attributes[i]);
    if (env->ExceptionCheck()) return 0;
    if (results[i] != JMM_FAILED) answered++;
  }
  return answered;
}

// ---- Boolean attributes -----------------------------------------------------------------------

// The verbose word's bits of the switches that are not the launcher's own.
constexpr int32_t VERBOSE_THREAD_CONTENTION = 0x8;
constexpr int32_t VERBOSE_THREAD_CPU_TIME = 0x10;
constexpr int32_t VERBOSE_THREAD_ALLOCATED_MEMORY = 0x20;

int32_t tarvosaJMM_boolAttributeBit(jint attribute) {
  switch (attribute) {
    case JMM_VERBOSE_GC:
      return TARVOSA_VERBOSE_GC;
    case JMM_VERBOSE_CLASS:
      return TARVOSA_VERBOSE_CLASS;
    case JMM_THREAD_CONTENTION_MONITORING:
      return VERBOSE_THREAD_CONTENTION;
    case JMM_THREAD_CPU_TIME:
      return VERBOSE_THREAD_CPU_TIME;
    case JMM_THREAD_ALLOCATED_MEMORY:
      return VERBOSE_THREAD_ALLOCATED_MEMORY;
    default:
      return 0;
  }
}

static jboolean JNICALL GetBoolAttribute(JNIEnv* env, jmmBoolAttribute attribute) {
  int32_t bit = tarvosaJMM_boolAttributeBit(attribute);
  if (bit == 0) {
    tarvosaJMM_throwUnsupported(env, "unsupported JMM bool attribute");
    return JNI_FALSE;
  }
  return (contextOf(env)->vm->verbose & bit) != 0 ? JNI_TRUE : JNI_FALSE;
}

// The bit changes under the class-data monitor; the answer is whether it was set before.
static jboolean JNICALL SetBoolAttribute(JNIEnv* env, jmmBoolAttribute attribute, jboolean flag) {
  int32_t bit = tarvosaJMM_boolAttributeBit(attribute);
  if (bit == 0) {
    tarvosaJMM_throwUnsupported(env, "unsupported JMM bool attribute");
    return JNI_FALSE;
  }
  TarvosaThreadContext* ct = contextOf(env);
  TarvosaVMData* vm = ct->vm;
  tarvosaThread_leaveNative(ct);
  tarvosaMonitor_enterChecked(ct, vm->classLock);
  int32_t before = vm->verbose;
  vm->verbose = flag ? before | bit : before & ~bit;
  tarvosaMonitor_exitChecked(ct, vm->classLock);
  tarvosaThread_enterNative(ct);
  return (before & bit) != 0 ? JNI_TRUE : JNI_FALSE;
}

// ---- Statistics -------------------------------------------------------------------------------

// Only the peak thread count can be reset: to the live count.
static jboolean JNICALL ResetStatistic(JNIEnv* env, jvalue, jmmStatisticType type) {
  if (type != JMM_STAT_PEAK_THREAD_COUNT) {
    tarvosaJMM_throwUnsupported(
        env,
        "*** The following options in tarvosaJMM_ResetStatistic are not supported: "
        "JMM_STAT_THREAD_CONTENTION_COUNT,JMM_STAT_THREAD_CONTENTION_TIME, "
        "JMM_STAT_PEAK_POOL_USAGE, JMM_STAT_GC_STAT");
    return JNI_FALSE;
  }
  TarvosaThreadContext* ct = contextOf(env);
  tarvosaThread_leaveNative(ct);
  ct->vm->peakThreadCount = ct->vm->threadCount;
  tarvosaThread_enterNative(ct);
  return JNI_TRUE;
}

// ---- The slots this VM lacks ------------------------------------------------------------------

static jlong JNICALL GetTotalThreadAllocatedMemory(JNIEnv* env) {
  missing(env, "GetTotalThreadAllocatedMemory");
  return JMM_FAILED;
}
static jlong JNICALL GetOneThreadAllocatedMemory(JNIEnv* env, jlong) {
  missing(env, "GetOneThreadAllocatedMemory");
  return JMM_FAILED;
}
static jobject JNICALL GetInputArguments(JNIEnv* env) {
  missing(env, "GetInputArguments");
  return NULL;
}
static void JNICALL GetThreadAllocatedMemory(JNIEnv* env, jlongArray, jlongArray) {
  missing(env, "GetThreadAllocatedMemory");
}
static jobjectArray JNICALL FindCircularBlockedThreads(JNIEnv* env) {
  missing(env, "FindCircularBlockedThreads");
  return NULL;
}
static jlong JNICALL GetThreadCpuTime(JNIEnv* env, jlong) {
  missing(env, "GetThreadCpuTime");
  return JMM_FAILED;
}
static jobjectArray JNICALL GetVMGlobalNames(JNIEnv* env) {
  missing(env, "GetVMGlobalNames");
  return NULL;
}
static jint JNICALL GetVMGlobals(JNIEnv* env, jobjectArray, jmmVMGlobal*, jint) {
  missing(env, "GetVMGlobals");
  return JMM_FAILED;
}
static jint JNICALL GetInternalThreadTimes(JNIEnv* env, jobjectArray, jlongArray) {
  missing(env, "GetInternalThreadTimes");
  return JMM_FAILED;
}
static void JNICALL SetPoolSensor(JNIEnv* env, jobject, jmmThresholdType, jobject) {
  missing(env, "SetPoolSensor");
}
static jlong JNICALL SetPoolThreshold(JNIEnv* env, jobject, jmmThresholdType, jlong) {
  missing(env, "SetPoolThreshold");
  return JMM_FAILED;
}
static jint JNICALL GetGCExtAttributeInfo(JNIEnv* env, jobject, jmmExtAttributeInfo*, jint) {
  missing(env, "GetGCExtAttributeInfo");
  return JMM_FAILED;
}
static void JNICALL GetLastGCStat(JNIEnv* env, jobject, jmmGCStat*) {
  missing(env, "GetLastGCStat");
}
static jlong JNICALL GetThreadCpuTimeWithKind(JNIEnv* env, jlong, jboolean) {
  missing(env, "GetThreadCpuTimeWithKind");
  return JMM_FAILED;
}
static void JNICALL GetThreadCpuTimesWithKind(JNIEnv* env, jlongArray, jlongArray, jboolean) {
  missing(env, "GetThreadCpuTimesWithKind");
}
static jint JNICALL DumpHeap0(JNIEnv* env, jstring, jboolean) {
  missing(env, "DumpHeap0");
  return JMM_FAILED;
}
static jobjectArray JNICALL FindDeadlocks(JNIEnv* env, jboolean) {
  missing(env, "FindDeadlocks");
  return NULL;
}
static void JNICALL SetVMGlobal(JNIEnv* env, jstring, jvalue) { missing(env, "SetVMGlobal"); }
static void JNICALL SetGCNotificationEnabled(JNIEnv* env, jobject, jboolean) {
  missing(env, "SetGCNotificationEnabled");
}
static jobjectArray JNICALL GetDiagnosticCommands(JNIEnv* env) {
  missing(env, "GetDiagnosticCommands");
  return NULL;
}
static void JNICALL GetDiagnosticCommandInfo(JNIEnv* env, jobjectArray, dcmdInfo*) {
  missing(env, "GetDiagnosticCommandInfo");
}
static void JNICALL GetDiagnosticCommandArgumentsInfo(JNIEnv* env, jstring, dcmdArgInfo*) {
  missing(env, "GetDiagnosticCommandArgumentsInfo");
}
static jstring JNICALL ExecuteDiagnosticCommand(JNIEnv* env, jstring) {
  missing(env, "ExecuteDiagnosticCommand");
  return NULL;
}
static void JNICALL SetDiagnosticFrameworkNotificationEnabled(JNIEnv* env, jboolean) {
  missing(env, "SetDiagnosticFrameworkNotificationEnabled");
}

// ---- The table --------------------------------------------------------------------------------

// In the class library's order. The first two slots and DumpThreadsMaxDepth are called by its
// natives, so none is left empty.
static const JmmInterface JMM_TABLE = {
    GetTotalThreadAllocatedMemory,
    GetOneThreadAllocatedMemory,
    GetVersion,
    GetOptionalSupport,
    GetInputArguments,
    tarvosaJMM_GetThreadInfo,
    GetInputArgumentArray,
    tarvosaJMM_GetMemoryPools,
    tarvosaJMM_GetMemoryManagers,
    tarvosaJMM_GetMemoryPoolUsage,
    tarvosaJMM_GetPeakMemoryPoolUsage,
    GetThreadAllocatedMemory,
    tarvosaJMM_GetMemoryUsage,
    GetLongAttribute,
    GetBoolAttribute,
    SetBoolAttribute,
    GetLongAttributes,
    FindCircularBlockedThreads,
    GetThreadCpuTime,
    GetVMGlobalNames,
    GetVMGlobals,
    GetInternalThreadTimes,
    ResetStatistic,
    SetPoolSensor,
    SetPoolThreshold,
    tarvosaJMM_GetPoolCollectionUsage,
    GetGCExtAttributeInfo,
    GetLastGCStat,
    GetThreadCpuTimeWithKind,
    GetThreadCpuTimesWithKind,
    DumpHeap0,
    FindDeadlocks,
    SetVMGlobal,
    tarvosaJMM_DumpThreadsMaxDepth,
    tarvosaJMM_DumpThreads,
    SetGCNotificationEnabled,
    GetDiagnosticCommands,
    GetDiagnosticCommandInfo,
    GetDiagnosticCommandArgumentsInfo,
    ExecuteDiagnosticCommand,
    SetDiagnosticFrameworkNotificationEnabled,
};

JNIEXPORT void* JNICALL JVM_GetManagement(jint version) {
  if (version != JMM_VERSION_1_0) return NULL;
  return const_cast<JmmInterface*>(&JMM_TABLE);
}

void tarvosaJMM_initialize(TarvosaThreadContext* ct) {
  if (&jmm_interface == NULL || &jmm_version == NULL) return;
  jmm_interface = &JMM_TABLE;
  tarvosaThread_enterNative(ct);
  jmm_version = JMM_TABLE.GetVersion(reinterpret_cast<JNIEnv*>(ct));
  tarvosaThread_leaveNative(ct);
}
