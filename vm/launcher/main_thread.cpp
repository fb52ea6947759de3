// Main Java thread start-up: on the first pooled thread, before any application code, the VM's
// own initialisation, then the class library's, then the main class and its main method.
// A failure of the first phase ends the process with 68; a failure of the second runs the class
// library's shutdown and ends it with the exit code recorded by then.
#include "tarvosa/main_thread.h"
#include "tarvosa/alloc.h"
#include "tarvosa/setup.h"
#include "tarvosa/thread_life.h"

#include "tarvosa/array.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/launch.h"
#include "tarvosa/loader.h"
#include "tarvosa/management.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_binding.h"
#include "tarvosa/os.h"
#include "tarvosa/platform.h"
#include "tarvosa/print.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/startup.h"

// A thread's reference map holds its Java stack and the VM's own roots pushed beside it.
constexpr int32_t REF_MAP_EXTRA_SLOTS = 32;
// Words of java.lang.Thread that start-up writes: flags and its daemon bit.
constexpr int THREAD_FLAGS = 11;
constexpr uint32_t THREAD_FLAG_DAEMON = 0x1;
// Exit codes of a failed start: the first phase, and a Java shutdown that returned.
constexpr int32_t EXIT_INIT_FAILED = 68;
constexpr int32_t EXIT_SHUTDOWN_RETURNED = 70;
// The codes start-up records itself.
constexpr int32_t EXIT_CODE_UNCAUGHT = 1;
constexpr int32_t EXIT_CODE_NO_MAIN_CLASS = 72;
// infoOption values: version, help and extended help were printed.
constexpr int32_t INFO_OPTION_LAST = 3;
// The error of a handled information option: nothing failed, the VM ends with 0.
constexpr int32_t INFO_OPTION_HANDLED = TARVOSA_ERROR_LAST;
// LauncherHelper.checkAndLoadMain's modes.
constexpr int32_t LAUNCH_MODE_CLASS = 1;
constexpr int32_t LAUNCH_MODE_JAR = 2;

constexpr const char* MAIN_SIGNATURE = "([Ljava/lang/String;)V";
constexpr const char* LAUNCHER_HELPER = "sun/launcher/LauncherHelper";

// A static method of a boot class by name.
static int32_t callBootMethod(TarvosaThreadContext* ct, const char* className, const char* name,
                              const char* signature) {
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, className, &cls);
  return code != 0 ? code : tarvosaInvoke_callStaticMethodByName(ct, cls, name, signature);
}

// A Java string of UTF-8 text; NULL when it cannot be made.
static TarvosaObject javaString(TarvosaThreadContext* ct, const char* text) {
  TarvosaObject string = tarvosaString_fromUTF8(ct, TarvosaUTF8{NULL, -1}, text, 0, -1);
  if (string == NULL) tarvosaException_setPending(ct, NULL);
  return string;
}

// ---- The argument array ---------------------------------------------------

// Each element is stored as soon as it is made: the array on the Java stack keeps them all.
int32_t tarvosaVM_makeArgsArray(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject arrayClass =
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING));
  TarvosaObject array = NULL;
  if (arrayClass != NULL && tarvosaInterpreter_hasStackRoom(ct, 1))
    array = tarvosaInterpreter_tryNewArray(ct, vm->javaArgCount, arrayClass);
  if (array == NULL) {
    tarvosaException_setPending(ct, NULL);
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "args array");
  }
  tarvosaInterpreter_pushRef(ct, array);
  for (int32_t i = 0; i < vm->javaArgCount; i++) {
    const char* text = vm->javaArgs[i];
    TarvosaObject string = javaString(ct, text != NULL ? text : "");
    if (string == NULL) {
      tarvosaInterpreter_popRef(ct);
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "args array");
    }
    tarvosaArray_setRef(ct, array, i, string);
  }
  return TARVOSA_ERROR_NONE;
}

// ---- The first phase: the VM on the main thread ----------------------------------------------

void tarvosaVM_useImmortalArea(TarvosaThreadContext* ct) {
  if (!ct->vm->config.strictRTSJ) return;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  ct->quotaUnlimited = 0;
}

static int32_t initCollector(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  const TarvosaBuilderConfig* config = &vm->config;
  TarvosaHeapSetup setup = {};
  setup.start = vm->heapStart;
  setup.capacityEnd = vm->heapCapacityEnd;
  setup.initialEnd = vm->heapInitialEnd;
  setup.pageTableBuffer = vm->pageTableBuffer;
  setup.pageLow = vm->pageTableLow;
  setup.pageHigh = vm->pageTableHigh;
  setup.fixedRate = config->gcFixedRate > 0 ? config->gcFixedRate : 0;
  setup.incrementMode = config->gcWorkPerBlock;
  setup.constantWork = config->gcConstantWork;
  setup.reservePercent = config->preallocatedMemoryPercentage;
  setup.refMapSlots = ct->stackCapacity + REF_MAP_EXTRA_SLOTS;
  setup.immortalBytes = config->immortalMemorySize;
  setup.scopedBytes = config->scopedMemorySize;
  setup.lowMemoryHook = tarvosaGC_growHeapHook;
  if (tarvosaGC_init(ct, &vm->heap, &setup)) return TARVOSA_ERROR_NONE;
  return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "Insufficient heap to initialize GC");
}

// The main thread got its map from the collector's set-up; a pooled record gets its own when it
// first runs a Java thread (the pool's allocation), so that deep stacks cost no heap unused.
int32_t tarvosaVM_initThreadHeaps(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  int32_t code = tarvosaLoader_init(ct);
  if (code != 0) return code;
  vm->globalRefsMonitor = tarvosaAlloc_newMonitorObject(ct);
  if (vm->globalRefsMonitor == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "globalRefs monitor");
  // Until now only this thread allocates; from here on growth is one thread at a time.
  vm->heapGrowthMonitor = tarvosaAlloc_newMonitorObject(ct);
  if (vm->heapGrowthMonitor == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "heap growth monitor");
  return TARVOSA_ERROR_NONE;
}

static int32_t findThreadMethod(TarvosaThreadContext* ct, const char* name, const char* signature,
                                TarvosaObject* method) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_THREAD);
  if (cls == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_CLASSES_INIT, "java/lang/Thread");
  return tarvosaClass_findMethod(ct, cls, name, signature, method);
}

int32_t tarvosaVM_initThreadMethods(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  int32_t code = findThreadMethod(ct, "go", "()V", &vm->threadGoMethod);
  if (code == 0) code = findThreadMethod(ct, "exitVM", "()V", &vm->threadExitVMMethod);
  if (code == 0) {
    code = findThreadMethod(ct, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V",
                            &vm->threadDispatchUncaughtMethod);
  }
  if (code == 0) code = tarvosaVM_makeArgsArray(ct);
  if (code == 0) code = tarvosaVM_initLoaderBuiltInClasses(ct, NULL);
  if (code == 0) code = tarvosaJavaThread_newThreadObject(ct, ct, 1);
  return code;
}

// Records that JNI attaching threads take first; every failure is recorded, the rest still made.
static int32_t makeAttachRecords(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  int32_t code = TARVOSA_ERROR_NONE;
  for (int32_t i = 0; i < vm->config.numJniAttachableThreads; i++) {
    TarvosaThreadContext* record = tarvosaJavaThread_makeAttachRecord(ct, vm);
    if (record == NULL) {
      code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                              "Initialization of pre-allocated JNI attached threads failed");
      continue;
    }
    tarvosaScheduler_enterVMLock(ct);
    TarvosaObject thread = record->javaThread;
    if (thread != NULL) {
      tarvosaGC_setField(thread, THREAD_FLAGS,
                         tarvosaGC_getField(thread, THREAD_FLAGS) & ~THREAD_FLAG_DAEMON);
    }
    record->nextFree = vm->freeAttachThreads;
    vm->freeAttachThreads = record;
    tarvosaScheduler_exitVMLock(ct);
  }
  return code;
}

int32_t tarvosaVM_initOnMainThread(TarvosaThreadContext* ct) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (config->strictRTSJ && config->immortalMemorySize == 0) {
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            "Immortal memory is 0 bytes.\nSet value via Builder option "
                            "-immortalMemorySize or VM environment variable "
                            "TARVOSAVM_IMMORTALSIZE.");
  }
  int32_t code = initCollector(ct);
  if (code == 0) code = tarvosaVM_initThreadHeaps(ct);
  if (code != 0) return code;
  tarvosaGC_start(ct, tarvosaTime_currentTimeMillis(ct));
  code = tarvosaJVMTI_loadAgents(ct);
  if (code != 0) return code;
  tarvosaVM_useImmortalArea(ct);
  code = tarvosaLoader_initWellKnownClasses(ct);
  if (code == 0) code = tarvosaVM_initThreadMethods(ct);
  if (code == 0) code = makeAttachRecords(ct);
  return code;
}

// ---- The second phase: the class library and the main method ---------------------------------

// A jar that cannot be read is named as such, before its path is taken for a class name.
static int32_t openAgentJar(TarvosaThreadContext* ct, const char* path) {
  int32_t handle = -1;
  int64_t size = 0;
  int32_t opened = tarvosaOS_openRegularFile(path, &handle, &size);
  if (opened == 1) tarvosaOS_fileClose(handle);
  if (opened == 1) return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_FILE_NOT_FOUND,
                               "cannot open the Java agent's jar file %s", path);
}

int32_t tarvosaVM_startJavaAgents(TarvosaThreadContext* ct) {
  int32_t count = 0;
  for (TarvosaJavaAgent* a = ct->vm->agents; a != NULL; a = a->next) {
    int32_t code = openAgentJar(ct, a->jarPath);
    if (code != 0) return code;
    count++;
  }
  if (count == 0) return TARVOSA_ERROR_NONE;
  int32_t code = tarvosaInterpreter_requireStackRoom(ct, 2 * count, "javaagent");
  if (code != 0) return code;
  // Everything above base is the agents' pairs, pushed most recent first so that the calls,
  // each taking the pair on top, run them in command-line order.
  int32_t base = ct->stackTop;
  for (TarvosaJavaAgent* a = ct->vm->agents; a != NULL && code == 0; a = a->next) {
    TarvosaObject name = javaString(ct, a->jarPath);
    if (name != NULL) tarvosaInterpreter_pushRef(ct, name);
    TarvosaObject options = a->options == NULL ? NULL : javaString(ct, a->options);
    if (name == NULL || (a->options != NULL && options == NULL))
      code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "javaagent");
    else tarvosaInterpreter_pushRef(ct, options);
    tarvosaScheduler_poll(ct);
  }
  for (int32_t i = 0; i < count && code == 0; i++) {
    code = callBootMethod(ct, "java/lang/System", "startJavaAgent",
                          "(Ljava/lang/String;Ljava/lang/String;)V");
  }
  if (code != 0) tarvosaInterpreter_truncateStack(ct, base);
  return code;
}

static int32_t initSystemClassLoader(TarvosaThreadContext* ct) {
  int32_t code = callBootMethod(ct, "java/lang/ClassLoader", "getSystemClassLoader",
                                "()Ljava/lang/ClassLoader;");
  if (code != 0) return code;
  TarvosaObject loader = tarvosaInterpreter_popRef(ct);
  if (loader == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_NATIVE_INIT, "systemClassLoader is null");
  ct->vm->systemClassLoader = loader;
  return tarvosaVM_initLoaderBuiltInClasses(ct, loader);
}

static int32_t initClassLibrary(TarvosaThreadContext* ct) {
  int32_t code = callBootMethod(ct, "java/lang/System", "init", "()V");
  if (code == 0) code = callBootMethod(ct, "java/lang/System", "initOptional", "()V");
  if (code == 0) tarvosaJMM_initialize(ct);
  if (code == 0) code = tarvosaJVMTI_resolveJniIds(ct);
  if (code == 0) code = initSystemClassLoader(ct);
  if (code == 0) {
    tarvosaScheduler_poll(ct);
    code = callBootMethod(ct, "java/lang/System", "enableModuleLoading", "()V");
  }
  if (code == 0) code = tarvosaVM_startJavaAgents(ct);
  return code;
}

// -XshowSettings: LauncherHelper.showSettings(printToStderr, option, initial heap, maximum heap,
// stack size, isServer).
static int32_t showSettings(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm->showSettings == NULL) return TARVOSA_ERROR_NONE;
  int32_t code = tarvosaInterpreter_requireStackRoom(ct, 9, "showSettings");
  if (code != 0) return code;
  TarvosaObject option = javaString(ct, vm->showSettings);
  if (option == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "showSettings");
  tarvosaInterpreter_pushInt(ct, 1);
  tarvosaInterpreter_pushRef(ct, option);
  tarvosaInterpreter_pushLong(ct, vm->config.heapSize);
  tarvosaInterpreter_pushLong(ct, vm->config.maxHeapSize);
  tarvosaInterpreter_pushLong(ct, vm->config.javaStackSize);
  tarvosaInterpreter_pushInt(ct, 0);
  return callBootMethod(ct, LAUNCHER_HELPER, "showSettings", "(ZLjava/lang/String;JJJZ)V");
}

int32_t tarvosaVM_initClassLibraryAndMain(TarvosaThreadContext* ct, TarvosaObject* method) {
  *method = NULL;
  int32_t code = initClassLibrary(ct);
  if (code == 0) code = showSettings(ct);
  if (code == 0) code = tarvosaVM_loadMainMethod(ct, method);
  return code;
}

int32_t tarvosaVM_findMainMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                 TarvosaObject* method) {
  for (TarvosaObject c = cls; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    TarvosaObject m =
        tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(c), "main", MAIN_SIGNATURE);
    if (m != NULL && (tarvosaClass_memberFlags(m) & ACC_STATIC)) {
      *method = m;
      return TARVOSA_ERROR_NONE;
    }
  }
  *method = NULL;
  return tarvosaError_set(ct, TARVOSA_ERROR_NO_SUCH_METHOD, "main");
}

// An uncaught exception of the main thread's start is reported as main's would be.
static void reportUncaught(TarvosaThreadContext* ct) {
  if (tarvosaException_isPending(ct)) tarvosaJavaThread_handleUncaughtException(ct, 1);
}

// LauncherHelper.checkAndLoadMain(printToStderr, mode, name): the main class, or NULL with the
// exception pending.
static int32_t checkAndLoadMain(TarvosaThreadContext* ct, TarvosaObject* cls) {
  TarvosaVMData* vm = ct->vm;
  *cls = NULL;
  TarvosaObject helper = NULL, method = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, LAUNCHER_HELPER, &helper);
  if (code == 0) {
    code = tarvosaClass_findMethod(ct, helper, "checkAndLoadMain",
                                   "(ZILjava/lang/String;)Ljava/lang/Class;", &method);
  }
  if (code == 0) code = tarvosaInterpreter_requireStackRoom(ct, 3, "checkAndLoadMain");
  if (code != 0) return code;
  TarvosaObject name = javaString(ct, vm->mainJar != NULL ? vm->mainJar : vm->mainClass);
  if (name == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "checkAndLoadMain");
  tarvosaInterpreter_pushInt(ct, 1);
  tarvosaInterpreter_pushInt(ct, vm->mainJar != NULL ? LAUNCH_MODE_JAR : LAUNCH_MODE_CLASS);
  tarvosaInterpreter_pushRef(ct, name);
  if (!tarvosaInvoke_callStaticMethodRaw(ct, method)) *cls = tarvosaInterpreter_popRef(ct);
  return TARVOSA_ERROR_NONE;
}

// A jar that does not open, or lists no manifest, ends the start with Java's launcher's
// message and exit code, before the class library looks into it.
static int32_t checkMainJar(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  tarvosaThread_enterNative(ct);
  int32_t found = tarvosaVM_checkJar(vm->mainJar);
  tarvosaThread_leaveNative(ct);
  if (found == TARVOSA_JAR_USABLE) return 0;
  tarvosaPrint_stderr(ct,
                      found == TARVOSA_JAR_UNREADABLE ? "Error: Unable to access jarfile %s\n"
                                                      : "Error: Invalid or corrupt jarfile %s\n",
                      vm->mainJar);
  vm->exitCode = EXIT_CODE_UNCAUGHT;
  return tarvosaError_set(ct, TARVOSA_ERROR_NO_MAIN_CLASS, "");
}

// The class stays on the root stack while it is initialised.
static int32_t initializeMainClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaGC_pushRoot(ct, cls);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED) {
    tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW);
    reportUncaught(ct);
  }
  tarvosaGC_popRoot(ct);
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZED) return TARVOSA_ERROR_NONE;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%C", cls);
}

int32_t tarvosaVM_loadMainMethod(TarvosaThreadContext* ct, TarvosaObject* method) {
  TarvosaVMData* vm = ct->vm;
  *method = NULL;
  if (vm->infoOption != 0) {
    if (vm->infoOption < 0 || vm->infoOption > INFO_OPTION_LAST) tarvosaError_fatalUnhandledCase();
    vm->exitCode = 0;
    vm->exitRequested = 1;
    return tarvosaError_set(ct, INFO_OPTION_HANDLED, "");
  }
  if (vm->mainClass == NULL && vm->mainJar == NULL) {
    vm->exitCode = EXIT_CODE_NO_MAIN_CLASS;
    vm->exitRequested = 1;
    return tarvosaError_set(ct, TARVOSA_ERROR_NO_MAIN_CLASS, "");
  }
  vm->priorityWarnings = 1;
  int32_t code = vm->mainJar != NULL ? checkMainJar(ct) : 0;
  if (code != 0) return code;
  TarvosaObject cls = NULL;
  code = checkAndLoadMain(ct, &cls);
  if (code != 0) return code;
  reportUncaught(ct);
  if (cls == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_NO_MAIN_CLASS, "no main class found");
  code = initializeMainClass(ct, cls);
  return code != 0 ? code : tarvosaVM_findMainMethod(ct, cls, method);
}

// ---- Failure handling and the thread's entry -------------------------------------------------

// Reports the failure of the second phase, runs the class library's shutdown (whose halt ends
// the process with the code recorded by then) and ends the VM when that returns.
static void endFailedStart(TarvosaThreadContext* ct, int32_t code) {
  TarvosaVMData* vm = ct->vm;
  if (code == TARVOSA_ERROR_NO_MAIN_CLASS) {
    // A main class that was named and not loaded: the launcher helper reported why.
    if (vm->mainClass == NULL && vm->mainJar == NULL)
      tarvosaPrint_stderr(ct, "** ERROR tarvosavm: no main class given!\n");
    else if (vm->exitCode == TARVOSA_EXIT_UNSET || vm->exitCode == 0)
      vm->exitCode = EXIT_CODE_UNCAUGHT;
    tarvosaError_clear(ct);
  } else if (code == INFO_OPTION_HANDLED) {
    tarvosaError_clear(ct);
  } else {
    tarvosaError_print(ct, "initialization failed: ");
    if (vm->exitCode == TARVOSA_EXIT_UNSET || vm->exitCode == 0) vm->exitCode = EXIT_CODE_UNCAUGHT;
  }
  tarvosaException_setPending(ct, NULL);
  if (ct->javaThread != NULL && vm->threadExitVMMethod != NULL &&
      tarvosaInterpreter_hasStackRoom(ct, 1)) {
    tarvosaInterpreter_pushRef(ct, ct->javaThread);
    tarvosaInvoke_callMethod(ct, vm->threadExitVMMethod);
    if (tarvosaError_fromPendingException(ct) != 0) tarvosaError_print(ct, "shutdown failed: ");
  }
  tarvosaJavaThread_exitVM(ct, EXIT_SHUTDOWN_RETURNED);
}

TarvosaObject tarvosaVM_prepareMainThread(TarvosaThreadContext* ct) {
  if (tarvosaVM_initOnMainThread(ct) != 0) {
    tarvosaError_print(ct, "initialization failed: ");
    tarvosaJavaThread_exitVM(ct, EXIT_INIT_FAILED);
    return NULL;
  }
  tarvosaJVMTIevent_VMStart(ct);
  TarvosaObject method = NULL;
  int32_t code = tarvosaVM_initClassLibraryAndMain(ct, &method);
  if (code == 0) return method;
  endFailedStart(ct, code);
  return NULL;
}
