// The VM record: one per process, also the JavaVM (word 0 points to the invocation interface).
// Its first words are the numbered slots of the well-known classes, fields and methods.
#pragma once

#include "tarvosa/arena.h"
#include "tarvosa/config.h"
#include "tarvosa/heap.h"
#include "tarvosa/thread.h"

// Slots are words of the record numbered from its start; word 0 is the invocation interface.
constexpr int TARVOSA_VM_SLOT_COUNT = 1120;

// Well-known class slots used by the runtime core.
constexpr int TARVOSA_SLOT_OBJECT = 2;
constexpr int TARVOSA_SLOT_CLASS = 3;
constexpr int TARVOSA_SLOT_STRING = 6;
constexpr int TARVOSA_SLOT_THROWABLE = 28;
constexpr int TARVOSA_SLOT_THREAD = 30;
constexpr int TARVOSA_SLOT_SERIALIZABLE = 33;
constexpr int TARVOSA_SLOT_CLONEABLE = 34;
constexpr int TARVOSA_SLOT_ASYNC_INTERRUPTED = 73;  // -1 before the lookup, NULL when absent
constexpr int TARVOSA_SLOT_PRIMITIVE_CLASSES =
    74;  // boolean char float double byte short int long void
constexpr int TARVOSA_SLOT_MAGIC_ACCESSOR = 13;
constexpr int TARVOSA_SLOT_STRING_INTERN = 92;
constexpr int TARVOSA_SLOT_THROWABLE_CAUSE = 109;
constexpr int TARVOSA_SLOT_FIELD_SLOT = 110;  // java/lang/reflect/Field.slot: the field record
constexpr int TARVOSA_SLOT_THROWABLE_GET_CAUSE = 162;  // getCause "()Ljava/lang/Throwable;"
constexpr int TARVOSA_SLOT_ASSERTION_ERROR = 31;
constexpr int TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR = 71;  // javax/realtime
constexpr int TARVOSA_SLOT_MEMORY_ACCESS_ERROR = 72;       // javax/realtime
constexpr int TARVOSA_SLOT_CLASS_ARRAY = 131;
constexpr int TARVOSA_SLOT_RUNTIME_EXCEPTION = 201;
constexpr int TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES = 225;  // [Z [C [F [D [B [S [I [J
constexpr int TARVOSA_SLOT_CLASS_LOOKUP_TABLE = 1110;
constexpr int TARVOSA_SLOT_LOAD_CLASS_INTERNAL = 1111;
constexpr int TARVOSA_SLOT_DEFINE_CLASS_SOURCE_LOCATION = 1112;
constexpr int TARVOSA_SLOT_GET_CLASS_LOADING_LOCK = 1113;
constexpr int TARVOSA_SLOT_PARALLEL_LOCK_MAP = 1114;
constexpr int TARVOSA_SLOT_LOADED_CLASSES = 1115;
// Field record of ClassLoader.callDataList_ "J", the head of the loader's generic calls.
constexpr int TARVOSA_SLOT_CALL_DATA_LIST = 1116;
// Field record of ClassLoader.uniqueClassLoaderID_ "J", the loader's own number.
constexpr int TARVOSA_SLOT_UNIQUE_LOADER_ID = 1118;
// Native libraries: LoadLibrary$NativeLibrary.getFromClass()Ljava/lang/Class;, its handle "J",
// and ClassLoader.load, the method the loading native's frame names.
constexpr int TARVOSA_SLOT_NATIVE_LIBRARY_FROM_CLASS = 117;
constexpr int TARVOSA_SLOT_NATIVE_LIBRARY_HANDLE = 118;
constexpr int TARVOSA_SLOT_CLASS_LOADER_LOAD = 1119;
// ModuleLoader.load, the method the module loading native's frame names.
constexpr int TARVOSA_SLOT_MODULE_LOADER_LOAD = 120;
constexpr int TARVOSA_SLOT_PREALLOCATED_OOM = 1085;
constexpr int TARVOSA_SLOT_PREALLOCATED_INTERRUPTED = 1086;
// Reference processing: the reference classes and ReferenceQueue's static fields NULL and
// ENQUEUED, whose values mark a queue that takes nothing.
constexpr int TARVOSA_SLOT_SOFT_REFERENCE = 18;
constexpr int TARVOSA_SLOT_WEAK_REFERENCE = 19;
constexpr int TARVOSA_SLOT_FINAL_REFERENCE = 21;
constexpr int TARVOSA_SLOT_PHANTOM_REFERENCE = 22;
constexpr int TARVOSA_SLOT_CLEANER = 23;
constexpr int TARVOSA_SLOT_REFERENCE = 26;
// JNI weak global references: the class, its factory create(Object) and Reference.get().
constexpr int TARVOSA_SLOT_WEAK_GLOBAL_REF = 25;
constexpr int TARVOSA_SLOT_WEAK_GLOBAL_REF_CREATE = 102;
constexpr int TARVOSA_SLOT_REFERENCE_GET = 103;
constexpr int TARVOSA_SLOT_REFERENCE_QUEUE = 27;
constexpr int TARVOSA_SLOT_QUEUE_NULL_FIELD = 106;
constexpr int TARVOSA_SLOT_QUEUE_ENQUEUED_FIELD = 107;
// Finalizer.register(Object), called for each new object whose class has a finalizer.
constexpr int TARVOSA_SLOT_FINALIZER_REGISTER = 104;
// Finalizer.runFinalization() and Finalizer.runAllFinalizers(), for the Runtime and Shutdown
// natives.
constexpr int TARVOSA_SLOT_FINALIZER_RUN_FINALIZATION = 105;
constexpr int TARVOSA_SLOT_FINALIZER_RUN_ALL_FINALIZERS = 184;
// Reflection: the member classes, the factories of java/lang/Class that make their objects,
// the fields that hold a member's record and types, and the boxing classes with their values.
constexpr int TARVOSA_SLOT_FIELD = 9;
constexpr int TARVOSA_SLOT_METHOD = 10;
constexpr int TARVOSA_SLOT_PARAMETER = 11;
constexpr int TARVOSA_SLOT_PARAMETER_ARRAY = 12;
constexpr int TARVOSA_SLOT_CONSTRUCTOR = 24;
constexpr int TARVOSA_SLOT_CREATE_FIELD = 88;
constexpr int TARVOSA_SLOT_CREATE_METHOD = 89;
constexpr int TARVOSA_SLOT_CREATE_CONSTRUCTOR = 90;
constexpr int TARVOSA_SLOT_PARAMETER_INIT = 96;
constexpr int TARVOSA_SLOT_INVOCATION_TARGET_INIT = 108;
constexpr int TARVOSA_SLOT_METHOD_SLOT = 111;
constexpr int TARVOSA_SLOT_METHOD_PARAMETER_TYPES = 112;
constexpr int TARVOSA_SLOT_METHOD_RETURN_TYPE = 113;
constexpr int TARVOSA_SLOT_CONSTRUCTOR_SLOT = 114;
constexpr int TARVOSA_SLOT_CONSTRUCTOR_PARAMETER_TYPES = 115;
// Boolean, Byte, Character, Short, Integer, Long, Float, Double, and their value fields.
constexpr int TARVOSA_SLOT_BOX_CLASSES = 121;
constexpr int TARVOSA_SLOT_BOX_VALUES = 187;

// Stack inspection and access control: reflection frames to skip, and the classes, methods and
// fields of privileged actions and access control contexts.
constexpr int TARVOSA_SLOT_METHOD_ACCESSOR_IMPL = 14;
constexpr int TARVOSA_SLOT_METHOD_INVOKE = 95;
constexpr int TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE0 = 97;
constexpr int TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE = 98;
constexpr int TARVOSA_SLOT_DELEGATING_ACCESSOR_INVOKE = 99;
constexpr int TARVOSA_SLOT_GET_CALLER_CLASS = 100;        // Reflection.getCallerClass()
constexpr int TARVOSA_SLOT_GET_CALLER_CLASS_DEPTH = 101;  // Reflection.getCallerClass(int)
constexpr int TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS = 167;   // MethodHandle, Object[]
constexpr int TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS_LIST = 168;
// Method handles: the java/lang/invoke classes, the fields the VM reads, the seven
// signature-polymorphic methods (slots 173-179, also the polymorphicMethods array), the upcalls
// of MethodHandleNatives and the interned names "invoke" and "invokeExact".
constexpr int TARVOSA_SLOT_OBJECT_ARRAY = 132;
constexpr int TARVOSA_SLOT_CALL_SITE = 134;
constexpr int TARVOSA_SLOT_DIRECT_METHOD_HANDLE = 135;
constexpr int TARVOSA_SLOT_LAMBDA_FORM = 136;
constexpr int TARVOSA_SLOT_MEMBER_NAME = 137;
constexpr int TARVOSA_SLOT_METHOD_HANDLE = 138;
constexpr int TARVOSA_SLOT_METHOD_HANDLE_NATIVES = 139;
constexpr int TARVOSA_SLOT_METHOD_TYPE = 140;
constexpr int TARVOSA_SLOT_CALL_SITE_TARGET = 147;
constexpr int TARVOSA_SLOT_DIRECT_METHOD_HANDLE_MEMBER = 148;
constexpr int TARVOSA_SLOT_LAMBDA_FORM_VMENTRY = 149;
constexpr int TARVOSA_SLOT_MEMBER_NAME_CLAZZ = 150;
constexpr int TARVOSA_SLOT_MEMBER_NAME_FEATURE = 151;
constexpr int TARVOSA_SLOT_MEMBER_NAME_FLAGS = 152;
constexpr int TARVOSA_SLOT_MEMBER_NAME_NAME = 153;
constexpr int TARVOSA_SLOT_MEMBER_NAME_TYPE = 154;
constexpr int TARVOSA_SLOT_METHOD_HANDLE_FORM = 155;
constexpr int TARVOSA_SLOT_METHOD_TYPE_PTYPES = 156;
constexpr int TARVOSA_SLOT_METHOD_TYPE_RTYPE = 157;
constexpr int TARVOSA_SLOT_POLYMORPHIC_METHODS = 173;
constexpr int TARVOSA_SLOT_FIND_METHOD_HANDLE_TYPE = 180;
constexpr int TARVOSA_SLOT_LINK_METHOD_HANDLE_CONSTANT = 181;
constexpr int TARVOSA_SLOT_LINK_CALL_SITE = 182;
constexpr int TARVOSA_SLOT_LINK_METHOD = 183;
constexpr int TARVOSA_SLOT_INVOKE_NAME = 185;
constexpr int TARVOSA_SLOT_INVOKE_EXACT_NAME = 186;
constexpr int TARVOSA_SLOT_EXCEPTION = 200;
constexpr int TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT = 204;
constexpr int TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION = 206;
constexpr int TARVOSA_SLOT_PROTECTION_DOMAIN = 207;
constexpr int TARVOSA_SLOT_GET_PROTECTION_DOMAIN = 209;             // Class.getProtectionDomain0
constexpr int TARVOSA_SLOT_INHERITED_ACCESS_CONTROL_CONTEXT = 210;  // field of Thread
constexpr int TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT_INIT = 211;       // (ProtectionDomain[], boolean)
constexpr int TARVOSA_SLOT_PRIVILEGED_CONTEXT = 212;                // field of AccessControlContext
constexpr int TARVOSA_SLOT_PRIVILEGED_ACTION_RUN = 213;
constexpr int TARVOSA_SLOT_PRIVILEGED_EXCEPTION_ACTION_RUN = 214;
constexpr int TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION_INIT = 215;  // (Exception)

// Start-up's well-known entries that code reads by slot (tarvosaLoader_initWellKnownClasses).
constexpr TarvosaWord TARVOSA_SLOT_NOT_LOOKED_UP = 0xFFFFFFFFu;  // slot 73 before its lookup
constexpr int TARVOSA_SLOT_ASSERTION_STATUS_DIRECTIVES = 129;
constexpr int TARVOSA_SLOT_STRING_ARRAY = 133;
constexpr int TARVOSA_SLOT_BUFFER = 195;
constexpr int TARVOSA_SLOT_BUFFER_ADDRESS = 196;   // field Buffer.address "J"
constexpr int TARVOSA_SLOT_BUFFER_CAPACITY = 197;  // field Buffer.capacity "I"
constexpr int TARVOSA_SLOT_DIRECT_BYTE_BUFFER = 198;
constexpr int TARVOSA_SLOT_DIRECT_BYTE_BUFFER_INIT = 199;  // <init>(JI)V
constexpr int TARVOSA_SLOT_CLOCK_ID_INDEX = 218;           // word index of Clock.clockId_
constexpr int TARVOSA_SLOT_CALL_DATA_LIST_INDEX = 1117;    // word index of callDataList_
constexpr int TARVOSA_SLOT_THREAD_SLEEP = 94;              // Thread.sleep(JI)V

// The VM's exception classes, slots 36-67 in this order.
enum TarvosaExceptionSlot {
  TARVOSA_SLOT_NULL_POINTER_EXCEPTION = 36,
  TARVOSA_SLOT_CLASS_CAST_EXCEPTION,
  TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION,
  TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
  TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION,
  TARVOSA_SLOT_OUT_OF_MEMORY_ERROR,
  TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION,
  TARVOSA_SLOT_ARITHMETIC_EXCEPTION,
  TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION,
  TARVOSA_SLOT_ARRAY_STORE_EXCEPTION,
  TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
  TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION,
  TARVOSA_SLOT_ABSTRACT_METHOD_ERROR,
  TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR,
  TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR,
  TARVOSA_SLOT_LINKAGE_ERROR,
  TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR,
  TARVOSA_SLOT_STACK_OVERFLOW_ERROR,
  TARVOSA_SLOT_UNSATISFIED_LINK_ERROR,
  TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR,
  TARVOSA_SLOT_INSTANTIATION_EXCEPTION,
  TARVOSA_SLOT_INTERRUPTED_EXCEPTION,
  TARVOSA_SLOT_NO_SUCH_FIELD_ERROR,
  TARVOSA_SLOT_NO_SUCH_METHOD_ERROR,
  TARVOSA_SLOT_INTERNAL_ERROR,
  TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION,
  TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR,
  TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION,
  TARVOSA_SLOT_CLASS_FORMAT_ERROR,
  TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR,
  TARVOSA_SLOT_ERROR,
  TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR,
};
static_assert(TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR == 67);

// Pairs in the memo of in-place methods; a power of two.
constexpr int32_t TARVOSA_INTRINSIC_MEMO_SIZE = 512;
// The interpreter's resolution table: entries of 64 bytes (a power of two of them), call records
// of 32 bytes (a power of two), interface selections of 16 bytes (a power of two) and its
// counters. javac's pool entries overflow smaller tables: it keeps some 26000 over its run, and
// refills 1.2 million entries at 8192, 260000 at 32768.
constexpr int32_t TARVOSA_RESOLUTION_ENTRIES = 32768;
constexpr int32_t TARVOSA_RESOLUTION_CALL_RECORDS = 2048;
constexpr int32_t TARVOSA_RESOLUTION_SELECTIONS = 1024;
constexpr int32_t TARVOSA_RESOLUTION_TABLE_BYTES = TARVOSA_RESOLUTION_ENTRIES * 64 +
                                                   TARVOSA_RESOLUTION_CALL_RECORDS * 32 +
                                                   TARVOSA_RESOLUTION_SELECTIONS * 16 + 16;

struct TarvosaVMData {
  TarvosaWord slots[TARVOSA_VM_SLOT_COUNT];  // word 0: invocation interface; 2..: well-known

  // Threads and their tables.
  TarvosaThreadContext** threads;  // entry i = record with thread index i + 1
  volatile int32_t threadTableUsed;
  TarvosaThreadContext* freeThreads;
  TarvosaThreadContext* freeAttachThreads;
  int32_t threadCount, maxThreadCount, peakThreadCount;
  volatile int32_t nonDaemonCount;
  TarvosaThreadContext* allThreads;
  TarvosaThreadContext* syncThread;
  volatile int32_t syncThreadRunning;

  // Exit.
  TarvosaThreadContext* volatile shutdownStarted;
  volatile int32_t exitRequested;
  volatile int32_t exitCode;  // TARVOSA_EXIT_UNSET = not yet set

  // Memory: the embedded heap record and the heap memory description written by start-up.
  TarvosaHeap heap;
  uint8_t* heapStart;
  uint8_t* heapCapacityEnd;
  uint8_t* heapInitialEnd;
  uint8_t* pageTableBuffer;
  uint32_t pageTableLow, pageTableHigh;
  int64_t currentHeapSize;          // bytes, raised by heap growth
  TarvosaObject heapGrowthMonitor;  // one thread at a time grows the heap; NULL before it exists

  // Scheduler (threadLock may be held while lock is taken, never the other way round).
  TarvosaCriticalSection lock;        // the VM lock
  volatile intptr_t lockOwner;        // holding ct, TARVOSA_LOCK_NO_THREAD, or 0
  TarvosaCriticalSection threadLock;  // blocking-I/O words and base priorities
  TarvosaObject poolMonitor;          // guards freeThreads
  struct TarvosaCpu* cpus;
  int32_t cpuCount;
  struct TarvosaCpu** cpuList;
  uint64_t defaultAffinity;
  TarvosaThreadContext** readyQueue;  // maxThreads entries, readyCount used
  int32_t readyCount;
  int32_t tickCounter;
  uint64_t queueSeqCounter;
  uint32_t dispatchCount, releaseCount;
  int32_t maxNonStrictPriority;  // aging limit of the ready queue
  int32_t maxIgnorePriority;     // floor of non-strict threads
  int32_t defaultCeilingPriority;
  int32_t firstUnusablePriority;  // -1 until probed
  char unusablePriorityCause[TARVOSA_LAST_ERROR_TEXT_BYTES];
  int32_t priorityWarnings;
  int32_t osPriorityWarned;  // the refusal of OS priorities was reported
  // Monitors: the wait list of Object.wait.
  TarvosaThreadContext* waitListHead;
  TarvosaThreadContext* waitListTail;
  int32_t deadlockDetection;
  // Scheduler event recorder, changed under the VM lock.
  TarvosaObject recorderBuffer;
  uint32_t recorderMask;
  int32_t recorderLength;
  int64_t recorderTimeBase;
  uint64_t recorderLastStamp;
  TarvosaObject recorderRoot;  // the permanent root node that keeps the buffer
  // Exit event and clocks.
  TarvosaNativeSignal exitEvent;
  int32_t clockMillis, clockNanos, realtimeClock;
  int64_t clockOffset;

  // Start-up values.
  int32_t jvmtiEnabled;
  int32_t toolsReadLocals;    // a tool holds can_access_local_variables or can_pop_frame
  void* localLiveness;        // the liveness of methods' locals at their calls (engine)
  int32_t verbose;            // bit 0: class-loading messages
  int32_t verboseStream;      // file descriptor of those messages
  const char* const* vmArgs;  // the launcher's argument vector
  int32_t vmArgCount;

  // Classes and strings (made by tarvosaLoader_init).
  TarvosaObject classLock;          // monitor of the boot loader and of class data
  TarvosaObject internalMonitor;    // the VM's own use
  TarvosaObject bootPackages;       // guards the two boot package lists
  TarvosaObject bootLoadedClasses;  // hash table of the boot loader's classes, by name
  TarvosaObject internTable;        // hash table of interned strings, its monitor
  int32_t vmInterning;              // 1 while the VM interns by itself
  TarvosaObject utf8Table;          // hash table of interned UTF-8 byte[], its monitor
  TarvosaObject emptyByteArray;
  TarvosaObject emptyShortArray;  // the shared empty exception table
  TarvosaObject systemClassLoader;
  TarvosaObject bootThread;          // stand-in java.lang.Thread before that class exists
  TarvosaObject classRefMap;         // bootstrap reference map of a class record
  int32_t finalizeSlot;              // method-table slot of Object.finalize, -1 unknown
  TarvosaObject polymorphicMethods;  // the seven signature-polymorphic methods
  TarvosaObject unsafeStaticBase;    // Unsafe's base object of every static field, a root
  TarvosaObject linkedCalls;         // invoke/invokeExact call sites linked, a root
  TarvosaObject profilerSamples;     // the compiler interface's samples, a root; NULL before
  int32_t newBootPackageCount;
  // Boot packages: lists of TarvosaBootPackage nodes, guarded by bootPackages; made by
  // tarvosaLoader_init.
  TarvosaObject reportedBootPackages;            // already answered by JVM_GetSystemPackages
  TarvosaObject newBootPackages;                 // recorded since then, newBootPackageCount nodes
  struct TarvosaNativeLibrary* nativeLibraries;  // loaded native libraries, in load order
  int32_t bindBootClassesAtRead;  // 1 once start-up bound the boot classes loaded before it

  // JNI global references: a rooted reference array, slots 0..globalRefCount-1 in use, guarded
  // by globalRefsMonitor (made on first use when start-up has not made it).
  TarvosaObject globalRefs;
  int32_t globalRefCount;
  TarvosaObject globalRefsRoot;  // root node of globalRefs
  TarvosaObject globalRefsMonitor;

  // The Thread methods that every pooled thread runs, looked up by the main thread.
  TarvosaObject threadGoMethod;                // Thread.go()V
  TarvosaObject threadExitVMMethod;            // Thread.exitVM()V, the class library's shutdown
  TarvosaObject threadDispatchUncaughtMethod;  // Thread.dispatchUncaughtException(Throwable)

  // Static methods of image classes that the interpreter asked about computing in place
  // (engine/intrinsics.cpp): pairs of a method and its TarvosaIntrinsic, by a hash of the method.
  TarvosaWord intrinsicMemo[2 * TARVOSA_INTRINSIC_MEMO_SIZE];
  // The interpreter's lasting resolution table (engine/loop.cpp), made empty by zeroing; its
  // entries are dropped by tarvosaInterpreter_dropResolutions.
  alignas(8) uint8_t resolutionTable[TARVOSA_RESOLUTION_TABLE_BYTES];

  // The builder's configuration, filled by the generated initialiser.
  TarvosaBuilderConfig config;

  // Launch: the start-up arena, the process entry's words, the option results that decide
  // whether the main thread starts (infoOption 1-3: an information option was given), the
  // monotonic clock at creation and the mark of an activated VM (TARVOSA_CLASS_FILE_MAGIC).
  TarvosaAllocator allocator;
  struct TarvosaLauncherArgs* launcherArgs;
  uint64_t startCounterNs;
  uint32_t classFileMagic;

  // Launcher results and class paths, written by the set-up steps. Texts live to the end.
  const char* mainClass;  // "/" as separator, NULL = none
  const char* mainJar;
  struct TarvosaJavaAgent* agents;  // most recent first
  char** javaArgs;                  // arguments of main
  int32_t javaArgCount;
  int32_t infoOption;  // 1 version, 2 help, 3 extended help printed
  const char* showSettings;
  int32_t profile;
  int64_t maxDirectMemorySize;         // -1 = not given
  int64_t startTime;                   // wall-clock milliseconds
  const char* const* propertyDefines;  // texts of the -D arguments ("name=value" or "name")
  int32_t propertyDefineCount;
  char* vmHome;                        // NULL when not used
  char* executableHome;                // directory of the executable without a trailing "bin"
  char* classPath;                     // ':'-separated, NULL when none
  char* bootClassPath;                 // ':'-separated, never NULL after set-up
  TarvosaObject bootClassPathEntries;  // its entries (class_path.cpp), a list head
  int64_t initialHeapBytes;
  // Set-up memory: obtained and missing bytes and an impossible size, for the budget check.
  uint64_t setupObtainedBytes, setupMissingBytes;
  int32_t setupSizeOverflow;
};

// The process's VM record, NULL until start-up has made it.
extern TarvosaVMData* tarvosaJNI_createdVM;

inline TarvosaWord tarvosaVM_slot(const TarvosaVMData* vm, int slot) { return vm->slots[slot]; }
inline TarvosaObject tarvosaVM_slotObject(const TarvosaVMData* vm, int slot) {
  return tarvosaWord_toPointer<TarvosaWord>(vm->slots[slot]);
}
