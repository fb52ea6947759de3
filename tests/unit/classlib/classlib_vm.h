// A VM over the default image, set up in-process as start-up does before the class library
// runs: the loader tables, the collector, the well-known classes filled by hand, the image's
// natives bound, the VM record and the thread current, and the main java.lang.Thread made by
// its own constructor. Then the class library's initialisation runs step by step.
#pragma once

#include <pthread.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/cpool.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/launch.h"

int32_t tarvosaVM_initLoaderBuiltInClasses(TarvosaThreadContext* ct, TarvosaObject loader);
// The tables of the default image; configure() stores pointers to them in the VM's configuration
// and copies no contents.
extern const TarvosaRomResourceTable tarvosaImage_resources;
extern const TarvosaNativeClassBinding* const tarvosaImage_nativeClasses;
extern const int32_t tarvosaImage_nativeClassCount;

// A well-known entry: a class, the array class of a class, a method or a field.
enum class Known { kClass, kArray, kMethod, kField };
// One row of the table that fillWellKnown works through. For kArray, cls names the element class,
// not the array; for kClass and kArray, name and signature are NULL.
struct WellKnownEntry {
  int slot;
  Known kind;
  const char* cls;
  const char* name;  // member name (methods and fields)
  const char* signature;
};

// The well-known classes, methods and fields that the class library's start reaches.
inline const std::vector<WellKnownEntry>& wellKnownEntries() {
  // The lambda runs once, on the first call, and later calls return the same vector. Rows are
  // stored in the order they are added here, so if two rows name the same slot, the later one
  // stays.
  static const std::vector<WellKnownEntry> entries = [] {
    std::vector<WellKnownEntry> e;
    auto cls = [&](int slot, const char* name) {
      e.push_back({slot, Known::kClass, name, NULL, NULL});
    };
    auto method = [&](int slot, const char* c, const char* n, const char* s) {
      e.push_back({slot, Known::kMethod, c, n, s});
    };
    auto field = [&](int slot, const char* c, const char* n, const char* s) {
      e.push_back({slot, Known::kField, c, n, s});
    };
    // The position decides the slot: index i goes to slot 2 + i, from Object in slot 2 to
    // CloneNotSupportedException in slot 35. Removing or inserting a name shifts all that follow,
    // so a slot that is not a plain class keeps its place with NULL.
    const char* classes[] = {"java/lang/Object",
                             "java/lang/Class",
                             "java/lang/ClassLoader",
                             "java/lang/StackTraceElement",
                             "java/lang/String",
                             "java/lang/System",
                             "java/lang/reflect/AccessibleObject",
                             "java/lang/reflect/Field",
                             "java/lang/reflect/Method",
                             "java/lang/reflect/Parameter",
                             NULL,
                             "sun/reflect/MagicAccessorImpl",
                             "sun/reflect/MethodAccessorImpl",
                             "sun/reflect/NativeMethodAccessorImpl",
                             "sun/reflect/DelegatingMethodAccessorImpl",
                             "sun/reflect/Reflection",
                             "java/lang/ref/SoftReference",
                             "java/lang/ref/WeakReference",
                             "java/lang/ref/Finalizer",
                             "java/lang/ref/FinalReference",
                             "java/lang/ref/PhantomReference",
                             "sun/misc/Cleaner",
                             "java/lang/reflect/Constructor",
                             "com/orvel/tarvosa/lang/WeakGlobalRef",
                             "java/lang/ref/Reference",
                             "java/lang/ref/ReferenceQueue",
                             "java/lang/Throwable",
                             "java/lang/Error",
                             "java/lang/Thread",
                             "java/lang/AssertionError",
                             "java/io/IOException",
                             "java/io/Serializable",
                             "java/lang/Cloneable",
                             "java/lang/CloneNotSupportedException"};
    for (int i = 0; i < static_cast<int>(std::size(classes)); i++) {
      if (classes[i] != NULL) cls(2 + i, classes[i]);
    }
    // Fills the gap that the NULL at index 10 left (2 + 10 = 12) with the array class of
    // Parameter.
    e.push_back({12, Known::kArray, "java/lang/reflect/Parameter", NULL, NULL});
    for (const auto& [slot, name] : kWellKnownClasses) cls(slot, name);
    cls(68, "java/util/concurrent/atomic/AtomicBoolean");
    cls(69, "java/util/concurrent/atomic/AtomicInteger");
    cls(70, "java/util/concurrent/atomic/AtomicLong");
    cls(71, "javax/realtime/IllegalAssignmentError");
    cls(72, "javax/realtime/MemoryAccessError");
    cls(73, "javax/realtime/AsynchronouslyInterruptedException");
    cls(83, "com/orvel/tarvosa/lang/BlockingIoInterruptedError");
    cls(84, "com/orvel/tarvosa/lang/DeadLockError");
    method(87, "java/lang/Object", "<init>", "()V");
    method(88, "java/lang/Class", "createField", "(Ljava/lang/Object;)Ljava/lang/reflect/Field;");
    method(89, "java/lang/Class", "createMethod", "(Ljava/lang/Object;)Ljava/lang/reflect/Method;");
    method(90, "java/lang/Class", "createConstructor",
           "(Ljava/lang/Object;)Ljava/lang/reflect/Constructor;");
    method(91, "java/lang/StackTraceElement", "<init>",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    method(92, "java/lang/String", "intern", "()Ljava/lang/String;");
    method(93, "java/lang/Object", "wait", "(JI)V");
    method(94, "java/lang/Thread", "sleep", "(JI)V");
    // Shared by Method.invoke and the invoke of both accessors: the receiver and an argument array
    // go in, an object comes out.
    const char* invokeSignature = "(Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;";
    method(95, "java/lang/reflect/Method", "invoke", invokeSignature);
    method(96, "java/lang/reflect/Parameter", "<init>",
           "(Ljava/lang/String;ILjava/lang/reflect/Executable;I)V");
    method(97, "sun/reflect/NativeMethodAccessorImpl", "invoke0",
           "(Ljava/lang/reflect/Method;Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;");
    method(98, "sun/reflect/NativeMethodAccessorImpl", "invoke", invokeSignature);
    method(99, "sun/reflect/DelegatingMethodAccessorImpl", "invoke", invokeSignature);
    // The two getCallerClass rows differ only in their signature, which is why a lookup by name
    // alone would not do.
    method(100, "sun/reflect/Reflection", "getCallerClass", "()Ljava/lang/Class;");
    method(101, "sun/reflect/Reflection", "getCallerClass", "(I)Ljava/lang/Class;");
    method(102, "com/orvel/tarvosa/lang/WeakGlobalRef", "create",
           "(Ljava/lang/Object;)Lcom/orvel/tarvosa/lang/WeakGlobalRef;");
    method(103, "java/lang/ref/Reference", "get", "()Ljava/lang/Object;");
    method(104, "java/lang/ref/Finalizer", "register", "(Ljava/lang/Object;)V");
    method(105, "java/lang/ref/Finalizer", "runFinalization", "()V");
    // The slot takes the field record that findField returns, not the queue stored in that field;
    // the same holds for the other field rows.
    field(106, "java/lang/ref/ReferenceQueue", "NULL", "Ljava/lang/ref/ReferenceQueue;");
    field(107, "java/lang/ref/ReferenceQueue", "ENQUEUED", "Ljava/lang/ref/ReferenceQueue;");
    method(108, "java/lang/reflect/InvocationTargetException", "<init>",
           "(Ljava/lang/Throwable;)V");
    field(109, "java/lang/Throwable", "cause", "Ljava/lang/Throwable;");
    field(110, "java/lang/reflect/Field", "slot", "I");
    field(111, "java/lang/reflect/Method", "slot", "I");
    field(112, "java/lang/reflect/Method", "parameterTypes", "[Ljava/lang/Class;");
    field(113, "java/lang/reflect/Method", "returnType", "Ljava/lang/Class;");
    field(114, "java/lang/reflect/Constructor", "slot", "I");
    field(115, "java/lang/reflect/Constructor", "parameterTypes", "[Ljava/lang/Class;");
    method(116, "java/lang/LoadLibrary", "getNativeLibrary",
           "(Ljava/lang/reflect/Method;)[Ljava/lang/LoadLibrary$NativeLibrary;");
    method(117, "java/lang/LoadLibrary$NativeLibrary", "getFromClass", "()Ljava/lang/Class;");
    field(118, "java/lang/LoadLibrary$NativeLibrary", "handle", "J");
    cls(119, "com/orvel/tarvosa/lang/ModuleLoader");
    method(120, "com/orvel/tarvosa/lang/ModuleLoader", "load", "(Ljava/lang/String;)J");
    const char* boxes[][2] = {{"java/lang/Boolean", "Z"},   {"java/lang/Byte", "B"},
                              {"java/lang/Character", "C"}, {"java/lang/Short", "S"},
                              {"java/lang/Integer", "I"},   {"java/lang/Long", "J"},
                              {"java/lang/Float", "F"},     {"java/lang/Double", "D"}};
    // One index serves both runs, so the order of boxes must match the slots: Long, at i = 5, has
    // its class in slot 126 and its value field in slot 192.
    for (int i = 0; i < 8; i++) {
      cls(121 + i, boxes[i][0]);
      field(187 + i, boxes[i][0], "value", boxes[i][1]);
    }
    cls(129, "java/lang/AssertionStatusDirectives");
    cls(130, "java/lang/IllegalAccessException");
    e.push_back({131, Known::kArray, "java/lang/Class", NULL, NULL});
    e.push_back({132, Known::kArray, "java/lang/Object", NULL, NULL});
    e.push_back({133, Known::kArray, "java/lang/String", NULL, NULL});
    cls(141, "sun/launcher/LauncherHelper");
    const char* directives = "java/lang/AssertionStatusDirectives";
    field(142, directives, "classes", "[Ljava/lang/String;");
    field(143, directives, "classEnabled", "[Z");
    field(144, directives, "deflt", "Z");
    field(145, directives, "packages", "[Ljava/lang/String;");
    field(146, directives, "packageEnabled", "[Z");
    method(158, "java/lang/Double", "valueOf", "(D)Ljava/lang/Double;");
    method(159, "java/lang/Float", "valueOf", "(F)Ljava/lang/Float;");
    method(160, "java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;");
    method(161, "java/lang/Long", "valueOf", "(J)Ljava/lang/Long;");
    method(162, "java/lang/Throwable", "getCause", "()Ljava/lang/Throwable;");
    // Slot 184, Finalizer.runAllFinalizers, is not in the class library of the image.
    cls(195, "java/nio/Buffer");
    field(196, "java/nio/Buffer", "address", "J");
    field(197, "java/nio/Buffer", "capacity", "I");
    cls(198, "java/nio/DirectByteBuffer");
    method(199, "java/nio/DirectByteBuffer", "<init>", "(JI)V");
    const char* security[] = {"java/lang/Exception",
                              "java/lang/RuntimeException",
                              "java/lang/SecurityException",
                              "java/lang/VerifyError",
                              "java/security/AccessControlContext",
                              "java/security/PrivilegedAction",
                              "java/security/PrivilegedActionException",
                              "java/security/ProtectionDomain",
                              "java/security/PrivilegedExceptionAction"};
    // The nine names fill slots 200 to 208 in order, VerifyError for example taking 203; the bound
    // has to change together with the list.
    for (int i = 0; i < 9; i++) cls(200 + i, security[i]);
    method(209, "java/lang/Class", "getProtectionDomain0", "()Ljava/security/ProtectionDomain;");
    field(210, "java/lang/Thread", "inheritedAccessControlContext",
          "Ljava/security/AccessControlContext;");
    method(211, "java/security/AccessControlContext", "<init>",
           "([Ljava/security/ProtectionDomain;Z)V");
    field(212, "java/security/AccessControlContext", "privilegedContext",
          "Ljava/security/AccessControlContext;");
    method(213, "java/security/PrivilegedAction", "run", "()Ljava/lang/Object;");
    method(214, "java/security/PrivilegedExceptionAction", "run", "()Ljava/lang/Object;");
    method(215, "java/security/PrivilegedActionException", "<init>", "(Ljava/lang/Exception;)V");
    method(TARVOSA_SLOT_LOAD_CLASS_INTERNAL, "java/lang/ClassLoader", "loadClassInternal",
           "(Ljava/lang/String;)Ljava/lang/Class;");
    method(TARVOSA_SLOT_DEFINE_CLASS_SOURCE_LOCATION, "java/lang/ClassLoader",
           "defineClassSourceLocation", "(Ljava/security/ProtectionDomain;)Ljava/lang/String;");
    method(TARVOSA_SLOT_GET_CLASS_LOADING_LOCK, "java/lang/ClassLoader", "getClassLoadingLock",
           "(Ljava/lang/String;)Ljava/lang/Object;");
    field(TARVOSA_SLOT_PARALLEL_LOCK_MAP, "java/lang/ClassLoader", "parallelLockMap",
          "Ljava/util/concurrent/ConcurrentHashMap;");
    field(TARVOSA_SLOT_LOADED_CLASSES, "java/lang/ClassLoader", "loadedClasses_psArray",
          "Ljava/lang/Object;");
    field(TARVOSA_SLOT_CALL_DATA_LIST, "java/lang/ClassLoader", "callDataList_", "J");
    return e;
  }();
  return entries;
}

// Thread.start0 while the pooled threads are not part of the fixture: the thread counts as
// started (START_OK) and never runs, so the class library's daemon threads stay idle.
inline void standInThreadStart0(TarvosaThreadContext* ct, TarvosaObject) {
  // A native takes its own arguments off the stack, last one first: the int, the boolean, then the
  // receiver. All three must go before the result is pushed, or the caller finds the stack out of
  // balance.
  tarvosaInterpreter_popInt(ct);
  tarvosaInterpreter_popInt(ct);
  tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushInt(ct, 0);
}
// Signal.findSignal while sun/misc/Signal's natives are unbound: every signal is unknown, so
// the class library installs no handlers.
inline void standInFindSignal(TarvosaThreadContext* ct, TarvosaObject) {
  // The name string is the only thing to pop, as no receiver is passed; the -1 is the answer for
  // an unknown signal.
  tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushInt(ct, -1);
}
constexpr TestNativeBinding kStandInNatives[] = {
    {"java/lang/Thread", "start0", "(ZI)I", standInThreadStart0},
    {"sun/misc/Signal", "findSignal", "(Ljava/lang/String;)I", standInFindSignal}};

// Construct it with the VM arguments, then run prepare() once and go on only if it returns "".
// After that, push the arguments of each Java method and run it with call(). Failures are reported
// as text, so a test can print them directly.
class ClassLibraryVM : public ProgramVM {
 public:
  // The class library's start and a small program fit with room to spare.
  static constexpr uint32_t kHeapBytes = 64u << 20;
  // Counted in slots of four bytes: configure() passes 16384 * 4 = 65536 as the stack size in
  // bytes.
  static constexpr int32_t kStackSlots = 16384;

  explicit ClassLibraryVM(std::vector<std::string> vmArgs)
      : ProgramVM(kHeapBytes, kStackSlots), args(std::move(vmArgs)) {
    // The loop runs over the member args, not the parameter, which has been moved from. The
    // pointers lead into those strings, so args must not be changed or resized from here on.
    for (const std::string& a : args) {
      argPointers.push_back(a.c_str());
      // rfind with position 0 is a test for the prefix. "-Da=b" is kept whole in argPointers and
      // also added here from its third character on, as "a=b".
      if (a.rfind("-D", 0) == 0) definePointers.push_back(a.c_str() + 2);
    }
  }

  // The steps before any Java code of the class library runs; "" or what failed.
  std::string prepare() {
    if (startResult != 0) return "start: " + message();
    ensureResourceRegistry();
    configure(&vm->config);
    // The VM gets the address of the vector's own buffer. Adding an argument after this point
    // could move the buffer and leave the VM with a stale pointer; the same goes for the defines
    // below.
    vm->vmArgs = argPointers.data();
    vm->vmArgCount = static_cast<int32_t>(argPointers.size());
    // The -D arguments as the launcher's parser hands them to the properties.
    vm->propertyDefines = definePointers.data();
    vm->propertyDefineCount = static_cast<int32_t>(definePointers.size());
    vm->exitCode = TARVOSA_EXIT_UNSET;
    tarvosaJNI_fillInvokeInterface(vm);
    tarvosaJNI_createdVM = vm;
    tarvosaThread_setCurrent(ct);
    // The context is tied to the thread that calls prepare(), so later calls into the VM belong on
    // that same thread.
    ct->osThread.threadId = pthread_self();
    ct->jniEnvTable = tarvosaJNI_getFunctions();
    ct->quotaUnlimited = 1;
    // A substitute for the time the well-known classes are being loaded; makeMainThread later puts
    // the real java.lang.Thread into the context.
    if (!bindStandInJavaThread(ct)) return "stand-in thread";
    // Has to come before makeMainThread, which takes the Thread class from its slot.
    std::string failed = fillWellKnown();
    if (!failed.empty()) return failed;
    if (tarvosaVM_initLoaderBuiltInClasses(ct, NULL) != 0) return "bind natives: " + message();
    // These go in before makeMainThread runs Thread's initialiser and constructor, so Java code
    // started from there on already finds them.
    for (const TestNativeBinding& b : kStandInNatives) {
      // bind returns how many natives it bound. Each entry is bound on its own, so a count other
      // than 1 can be traced to one class and method.
      if (bind(b.cls, &b, 1) != 1) return std::string("stand-in ") + b.cls + "." + b.name;
    }
    return makeMainThread();
  }

  // Calls a static method with its arguments pushed; "" or the exception or error it left.
  std::string call(const char* cls, const char* name, const char* signature, int32_t slots) {
    // slots is the number of stack slots the caller has already pushed, a receiver included:
    // makeMainThread pushes the thread and an int and passes 2. The result is the pending
    // throwable, or NULL when the method ended normally.
    TarvosaObject pending = callStatic(cls, name, signature, slots);
    if (pending == NULL) return "";
    return std::string(cls) + "." + name + ": " + describe(pending);
  }

  // The class and message of a throwable, with its cause's.
  std::string describe(TarvosaObject throwable) {
    std::string text = nameOf(tarvosaObject_class(throwable));
    // The message is read straight from the object and no Java method such as getMessage is
    // called, so describing a throwable cannot raise another one.
    TarvosaObject detail = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    if (detail != NULL) text += ": " + javaString(detail);
    // Holds for throwables that keep their cause in Throwable's own field, which is read at a
    // fixed word index.
    TarvosaObject cause = tarvosaClass_objectAt(throwable, kThrowableCause);
    TarvosaObject cls = tarvosaObject_class(throwable);
    // ExceptionInInitializerError keeps its cause in a field of its own, named exception, so the
    // value read above is replaced. The field record gives a byte offset, and dividing by 4 makes
    // it the word index that objectAt takes.
    if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR)) {
      TarvosaObject field = findField(cls, "exception", "Ljava/lang/Throwable;");
      cause = tarvosaClass_objectAt(throwable, tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE) / 4);
    }
    // In Java a throwable whose cause was never set refers to itself, so without the second test
    // this would recurse without end. A chain comes out as "A: x / caused by B: y", outermost
    // first.
    if (cause != NULL && cause != throwable) text += " / caused by " + describe(cause);
    return text;
  }

 private:
  // The default image's configuration as its generated initialiser gives it, but for the
  // Java-call adapters: the fixture calls Java through the interpreter.
  static void configure(TarvosaBuilderConfig* config) {
    // From here to the native class count, only pointers and counts of the image's static tables
    // are stored, so nothing has to be freed.
    config->resourceCount = tarvosaImage_resources.resourceCount;
    config->resourceNames = tarvosaImage_resources.resourceNames;
    config->resourceData = tarvosaImage_resources.resourceData;
    config->resourceSizes = tarvosaImage_resources.resourceSizes;
    config->nativeClasses = tarvosaImage_nativeClasses;
    config->nativeClassCount = tarvosaImage_nativeClassCount;
    config->maxHeapSize = kHeapBytes;
    config->javaStackSize = kStackSlots * 4;
    config->verifyClasses = 1;
    config->verifyOnInit = 1;
    config->jniTable = tarvosaJNI_getFunctions();
    config->checkedJniTable = tarvosaJNI_getCheckedFunctions();
  }

  std::string fillWellKnown() {
    // Class and String go ahead of the table. Their slots already hold a record, whose address is
    // passed to defineBootClass, and each is linked at once, where the plain class rows of the
    // table are only loaded.
    for (auto [name, slot] : {std::pair<const char*, int>{"java/lang/Class", TARVOSA_SLOT_CLASS},
                              {"java/lang/String", TARVOSA_SLOT_STRING}}) {
      TarvosaObject record = tarvosaVM_slotObject(vm, slot);
      // Both calls return 0 on success, and linking is tried only once defining has worked, so
      // message() describes the step that failed.
      if (tarvosaLoader_defineBootClass(ct, name, &record) != 0 ||
          tarvosaLoader_linkClass(ct, record) != 0) {
        return std::string(name) + ": " + message();
      }
    }
    // Stops at the first row that fails. The slots before it are then filled and the rest are not,
    // so a VM whose prepare() returned a text should not be used further.
    for (const WellKnownEntry& e : wellKnownEntries()) {
      TarvosaObject cls = NULL;
      if (load(e.cls, &cls) != 0) return std::string("well-known ") + e.cls + ": " + message();
      TarvosaObject value = cls;
      // A failure here leaves value NULL, which the common check below reports.
      if (e.kind == Known::kArray) value = tarvosaLoader_getArrayClass(ct, cls);
      if (e.kind == Known::kMethod || e.kind == Known::kField) {
        // The class that declares a member is linked before the member is looked up, so the slot
        // gets a record of the linked class.
        if (tarvosaLoader_linkClass(ct, cls) != 0) return std::string(e.cls) + ": " + message();
        value = e.kind == Known::kMethod ? findMethod(cls, e.name, e.signature)
                                         : findField(cls, e.name, e.signature);
      }
      // One check for a missing array class, method or field. Array rows have no name, and adding
      // a NULL pointer to a std::string is undefined, hence the fallback to "".
      if (value == NULL) return std::string("well-known ") + e.cls + "." + (e.name ? e.name : "");
      vm->slots[e.slot] = tarvosaGC_toWord(value);
    }
    // The class is taken from its slot, so both preallocated exceptions have to wait until the
    // loop has stored the table.
    TarvosaObject oom = tarvosaVM_slotObject(vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] =
        tarvosaGC_toWord(keep(tarvosaException_newException(ct, oom, NULL)));
    TarvosaObject interrupted = tarvosaVM_slotObject(vm, TARVOSA_SLOT_INTERRUPTED_EXCEPTION);
    vm->slots[TARVOSA_SLOT_PREALLOCATED_INTERRUPTED] =
        tarvosaGC_toWord(keep(tarvosaException_newException(ct, interrupted, NULL)));
    // Drops any error left over from the steps above, so that a later message() does not report
    // something from here.
    tarvosaError_clear(ct);
    return "";
  }

  // The main thread's java.lang.Thread, bound to the context before its constructor runs.
  std::string makeMainThread() {
    TarvosaObject threadClass = tarvosaVM_slotObject(vm, TARVOSA_SLOT_THREAD);
    // Success is 1 here, unlike the loader calls above, which return 0. On failure there may be a
    // Java exception or only a VM error, so the text comes from whichever is present.
    if (tarvosaInterpreter_initializeClass(ct, threadClass, TARVOSA_INIT_NO_THROW) != 1) {
      TarvosaObject pending = tarvosaException_getPending(ct);
      return "Thread init: " + (pending == NULL ? message() : describe(pending));
    }
    // This only allocates the object; its constructor runs in the last line, after the object and
    // the context have been tied together.
    TarvosaObject thread = keep(tarvosaInterpreter_allocJavaObject(ct, threadClass));
    if (thread == NULL) return "alloc thread instance";
    // The context's address is stored in a Java long as two 32-bit words, low word first:
    // 0x00007F1234567890 is passed as 0x34567890 and 0x00007F12. Widening to 64 bits first keeps
    // the shift by 32 defined where pointers have 32 bits.
    uint64_t address = reinterpret_cast<uintptr_t>(ct);
    tarvosaGC_setLongField(thread, kThreadInternalThread, static_cast<TarvosaWord>(address),
                           static_cast<TarvosaWord>(address >> 32));
    // Set before the constructor is called, so that the context already refers to this thread
    // while its Java code runs.
    ct->javaThread = thread;
    // The constructor is an instance method run through callStatic, so its receiver is pushed by
    // hand as the first argument, followed by 1 for the boolean. Together they make the 2 slots
    // passed below.
    tarvosaInterpreter_pushRef(ct, thread);
    tarvosaInterpreter_pushInt(ct, 1);
    return call("java/lang/Thread", "<init>", "(Z)V", 2);
  }

  // Both constants are word indexes into the object and must follow the layout of the class
  // library. The long at 4 also takes word 5, and the cause at 6 lies at byte 24; if a field
  // moved, another one would be read or overwritten.
  static constexpr int32_t kThreadInternalThread = 4;
  static constexpr int32_t kThrowableCause = 6;
  // Owns the characters that both pointer vectors refer to; a -D argument appears in each of them,
  // in the second without its first two characters.
  std::vector<std::string> args;
  std::vector<const char*> argPointers;
  std::vector<const char*> definePointers;
};
