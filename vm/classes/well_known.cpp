// The well-known classes, methods and fields of the VM record's slots, loaded once at start-up,
// the fixed layouts the VM's code relies on, and the two preallocated exceptions.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/field_layout.h"
#include "tarvosa/hooks.h"
#include "tarvosa/loader.h"
#include "tarvosa/startup.h"

namespace {

// The kind decides which path an entry takes through loadEntry. A class is loaded, checked against
// the fixed field indexes and stored as an object; a method or field is looked up by findMember
// and stored as an object; a word index also finds its field through findMember, but stores a
// plain number in the slot. Code that reads a slot must know which of the two forms it holds.
enum EntryKind : uint8_t { KIND_CLASS, KIND_METHOD, KIND_FIELD, KIND_WORD_INDEX };

// One slot: a class, a member of the named class, or the word index of a field. Optional
// entries that cannot be found leave NULL and no error; a negative slot loads without storing.
struct Entry {
  // Index into the VM record's slots. The numbers are a contract with the code that reads them, so
  // an entry may move to another line or table but must keep its slot. A negative value is only
  // for classes and members, as store checks for it and the word-index path does not.
  int16_t slot;
  EntryKind kind;
  // Only ever set through optional(). For a class in first place it also governs the whole group,
  // as loadEntries then tests for that class before it touches the others.
  bool optional;
  // Class name in the internal form with slashes, and with a dollar sign before a nested class.
  // checkFieldIndexes compares this same string with its table, so a dotted name would not match
  // the slashed form.
  const char* cls;
  // Member name, or NULL for KIND_CLASS, where loadEntry reads only the class name.
  const char* name;
  // JVM descriptor of the member, NULL for a class. It is part of the lookup: the two
  // getCallerClass entries share class and name and differ only here, "()" against "(I)".
  const char* signature;
};

// Builds a required class entry. The builders are constexpr so that the tables below are constants
// and need no code to run before start-up.
constexpr Entry klass(int16_t slot, const char* cls) {
  return {slot, KIND_CLASS, false, cls, 0, 0};
}
// Builds a required method entry; constructors use it too, under the name "<init>".
constexpr Entry method(int16_t slot, const char* cls, const char* name, const char* sig) {
  return {slot, KIND_METHOD, false, cls, name, sig};
}
// Builds a required field entry that stores the field object. The word-index entries have no
// builder and are written out as braces.
constexpr Entry field(int16_t slot, const char* cls, const char* name, const char* sig) {
  return {slot, KIND_FIELD, false, cls, name, sig};
}
// Wraps one of the other builders. The entry comes in by value, so the change is made to a copy
// and the result can still be used in a constant table.
constexpr Entry optional(Entry e) {
  e.optional = true;
  return e;
}

// The argument-slot word of a signature-polymorphic method: -1 slots, no Java-call adapter.
constexpr uint32_t POLYMORPHIC_ARGS_WORD = 0xFFFF0000u;

// The loading order of start-up: each group follows the steps that must come before it.
constexpr Entry CORE_CLASSES[] = {
    klass(5, "java/lang/StackTraceElement"),
    klass(7, "java/lang/System"),
    klass(TARVOSA_SLOT_THROWABLE, "java/lang/Throwable"),
    klass(29, "java/lang/Error"),
    klass(TARVOSA_SLOT_ASSERTION_ERROR, "java/lang/AssertionError"),
    klass(32, "java/io/IOException"),
    klass(TARVOSA_SLOT_THREAD, "java/lang/Thread"),
    klass(70, "java/util/concurrent/atomic/AtomicLong"),
    klass(69, "java/util/concurrent/atomic/AtomicInteger"),
    klass(68, "java/util/concurrent/atomic/AtomicBoolean"),
    klass(4, "java/lang/ClassLoader"),
    klass(TARVOSA_SLOT_WEAK_GLOBAL_REF, "com/orvel/tarvosa/lang/WeakGlobalRef"),
    klass(TARVOSA_SLOT_REFERENCE, "java/lang/ref/Reference"),
    klass(TARVOSA_SLOT_REFERENCE_QUEUE, "java/lang/ref/ReferenceQueue"),
    klass(TARVOSA_SLOT_SOFT_REFERENCE, "java/lang/ref/SoftReference"),
    klass(TARVOSA_SLOT_WEAK_REFERENCE, "java/lang/ref/WeakReference"),
    klass(20, "java/lang/ref/Finalizer"),
    klass(TARVOSA_SLOT_FINAL_REFERENCE, "java/lang/ref/FinalReference"),
    klass(TARVOSA_SLOT_PHANTOM_REFERENCE, "java/lang/ref/PhantomReference"),
    klass(TARVOSA_SLOT_CLEANER, "sun/misc/Cleaner"),
    method(TARVOSA_SLOT_FINALIZER_REGISTER, "java/lang/ref/Finalizer", "register",
           "(Ljava/lang/Object;)V"),
    method(105, "java/lang/ref/Finalizer", "runFinalization", "()V"),
    method(TARVOSA_SLOT_REFERENCE_GET, "java/lang/ref/Reference", "get", "()Ljava/lang/Object;"),
    field(TARVOSA_SLOT_QUEUE_NULL_FIELD, "java/lang/ref/ReferenceQueue", "NULL",
          "Ljava/lang/ref/ReferenceQueue;"),
    field(TARVOSA_SLOT_QUEUE_ENQUEUED_FIELD, "java/lang/ref/ReferenceQueue", "ENQUEUED",
          "Ljava/lang/ref/ReferenceQueue;"),
};

// Every entry is required, so one missing class ends start-up with its error code. Later steps
// read slots filled here: makeArrayClasses needs Parameter, and preallocateExceptions needs
// OutOfMemoryError and InterruptedException. The eight box classes must keep the order of the
// TARVOSA_SLOT_BOX_VALUES fields: offset 4 is Integer here and the "I" field of Integer there.
constexpr Entry REFLECTION_AND_EXCEPTION_CLASSES[] = {
    klass(TARVOSA_SLOT_FIELD, "java/lang/reflect/Field"),
    klass(TARVOSA_SLOT_METHOD, "java/lang/reflect/Method"),
    klass(TARVOSA_SLOT_MAGIC_ACCESSOR, "sun/reflect/MagicAccessorImpl"),
    klass(TARVOSA_SLOT_METHOD_ACCESSOR_IMPL, "sun/reflect/MethodAccessorImpl"),
    klass(15, "sun/reflect/NativeMethodAccessorImpl"),
    klass(16, "sun/reflect/DelegatingMethodAccessorImpl"),
    klass(17, "sun/reflect/Reflection"),
    klass(TARVOSA_SLOT_CONSTRUCTOR, "java/lang/reflect/Constructor"),
    klass(8, "java/lang/reflect/AccessibleObject"),
    klass(TARVOSA_SLOT_PARAMETER, "java/lang/reflect/Parameter"),
    klass(TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "java/lang/NullPointerException"),
    klass(TARVOSA_SLOT_CLASS_CAST_EXCEPTION, "java/lang/ClassCastException"),
    klass(TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION, "java/lang/ClassNotFoundException"),
    klass(TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
          "java/lang/ArrayIndexOutOfBoundsException"),
    klass(TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "java/lang/IndexOutOfBoundsException"),
    klass(TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, "java/lang/OutOfMemoryError"),
    klass(TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, "java/lang/NegativeArraySizeException"),
    klass(TARVOSA_SLOT_ARITHMETIC_EXCEPTION, "java/lang/ArithmeticException"),
    klass(TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "java/lang/IllegalMonitorStateException"),
    klass(TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, "java/lang/ArrayStoreException"),
    klass(TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "java/lang/IllegalArgumentException"),
    klass(TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION, "java/lang/reflect/InvocationTargetException"),
    klass(TARVOSA_SLOT_ABSTRACT_METHOD_ERROR, "java/lang/AbstractMethodError"),
    klass(TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR, "java/lang/IncompatibleClassChangeError"),
    klass(TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR, "java/lang/IllegalAccessError"),
    klass(TARVOSA_SLOT_LINKAGE_ERROR, "java/lang/LinkageError"),
    klass(TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR, "java/lang/NoClassDefFoundError"),
    klass(TARVOSA_SLOT_STACK_OVERFLOW_ERROR, "java/lang/StackOverflowError"),
    klass(TARVOSA_SLOT_UNSATISFIED_LINK_ERROR, "java/lang/UnsatisfiedLinkError"),
    klass(TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR, "java/lang/ExceptionInInitializerError"),
    klass(TARVOSA_SLOT_INSTANTIATION_EXCEPTION, "java/lang/InstantiationException"),
    klass(TARVOSA_SLOT_INTERRUPTED_EXCEPTION, "java/lang/InterruptedException"),
    klass(TARVOSA_SLOT_NO_SUCH_FIELD_ERROR, "java/lang/NoSuchFieldError"),
    klass(TARVOSA_SLOT_NO_SUCH_METHOD_ERROR, "java/lang/NoSuchMethodError"),
    klass(TARVOSA_SLOT_INTERNAL_ERROR, "java/lang/InternalError"),
    klass(TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION,
          "java/lang/StringIndexOutOfBoundsException"),
    klass(TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR, "java/lang/UnsupportedClassVersionError"),
    klass(TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION, "java/lang/UnsupportedOperationException"),
    klass(TARVOSA_SLOT_CLASS_FORMAT_ERROR, "java/lang/ClassFormatError"),
    klass(TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR, "java/lang/ClassCircularityError"),
    klass(TARVOSA_SLOT_ERROR, "java/lang/Error"),
    klass(TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR, "java/lang/BootstrapMethodError"),
    klass(TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, "javax/realtime/IllegalAssignmentError"),
    klass(TARVOSA_SLOT_MEMORY_ACCESS_ERROR, "javax/realtime/MemoryAccessError"),
    klass(83, "com/orvel/tarvosa/lang/BlockingIoInterruptedError"),
    klass(84, "com/orvel/tarvosa/lang/DeadLockError"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 0, "java/lang/Boolean"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 1, "java/lang/Byte"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 2, "java/lang/Character"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 3, "java/lang/Short"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 4, "java/lang/Integer"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 5, "java/lang/Long"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 6, "java/lang/Float"),
    klass(TARVOSA_SLOT_BOX_CLASSES + 7, "java/lang/Double"),
    klass(TARVOSA_SLOT_ASSERTION_STATUS_DIRECTIVES, "java/lang/AssertionStatusDirectives"),
    klass(130, "java/lang/IllegalAccessException"),
};

constexpr const char* ASD = "java/lang/AssertionStatusDirectives";
constexpr const char* MEMBER_NAME = "java/lang/invoke/MemberName";

// The table opens with a required class, so loadEntries never skips it as a group. The one
// optional entry, runAllFinalizers, stands on its own: if the method is missing, slot 184 becomes
// NULL and loading goes on with the next entry. Class entries need not come before their fields,
// because findMember loads the class by name itself.
constexpr Entry METHOD_HANDLE_CLASSES[] = {
    klass(134, "java/lang/invoke/CallSite"),
    klass(135, "java/lang/invoke/DirectMethodHandle"),
    klass(136, "java/lang/invoke/LambdaForm"),
    klass(137, MEMBER_NAME),
    klass(138, "java/lang/invoke/MethodHandle"),
    klass(139, "java/lang/invoke/MethodHandleNatives"),
    klass(140, "java/lang/invoke/MethodType"),
    klass(141, "sun/launcher/LauncherHelper"),
    field(142, ASD, "classes", "[Ljava/lang/String;"),
    field(143, ASD, "classEnabled", "[Z"),
    field(144, ASD, "deflt", "Z"),
    field(145, ASD, "packages", "[Ljava/lang/String;"),
    field(146, ASD, "packageEnabled", "[Z"),
    field(147, "java/lang/invoke/CallSite", "target", "Ljava/lang/invoke/MethodHandle;"),
    field(148, "java/lang/invoke/DirectMethodHandle", "member", "Ljava/lang/invoke/MemberName;"),
    field(149, "java/lang/invoke/LambdaForm", "vmentry", "Ljava/lang/invoke/MemberName;"),
    field(150, MEMBER_NAME, "clazz", "Ljava/lang/Class;"),
    field(151, MEMBER_NAME, "feature", "Ljava/lang/Object;"),
    field(152, MEMBER_NAME, "flags", "I"),
    field(153, MEMBER_NAME, "name", "Ljava/lang/String;"),
    field(154, MEMBER_NAME, "type", "Ljava/lang/Object;"),
    field(155, "java/lang/invoke/MethodHandle", "form", "Ljava/lang/invoke/LambdaForm;"),
    field(156, "java/lang/invoke/MethodType", "ptypes", "[Ljava/lang/Class;"),
    field(157, "java/lang/invoke/MethodType", "rtype", "Ljava/lang/Class;"),
    // Optional: the class library's Finalizer no longer runs finalizers on exit.
    optional(method(184, "java/lang/ref/Finalizer", "runAllFinalizers", "()V")),
    klass(TARVOSA_SLOT_BUFFER, "java/nio/Buffer"),
    klass(TARVOSA_SLOT_DIRECT_BYTE_BUFFER, "java/nio/DirectByteBuffer"),
    klass(TARVOSA_SLOT_SERIALIZABLE, "java/io/Serializable"),
    klass(TARVOSA_SLOT_CLONEABLE, "java/lang/Cloneable"),
    klass(35, "java/lang/CloneNotSupportedException"),
};

constexpr const char* CLASS = "java/lang/Class";
// Shared by the invoke methods of the two accessor classes: the receiver and the argument array go
// in, the boxed result comes out.
constexpr const char* OBJECTS_TO_OBJECT =
    "(Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;";
constexpr const char* LOAD_LIBRARY = "java/lang/LoadLibrary";
constexpr const char* NATIVE_LIBRARY = "java/lang/LoadLibrary$NativeLibrary";
constexpr const char* MODULE_LOADER = "com/orvel/tarvosa/lang/ModuleLoader";
constexpr const char* STUB_GENERATOR = "com/orvel/tarvosa/jit/JNIStubGenerator";

// All but the last entry must be found. The last, ClassLoader.load, takes a
// LoadLibrary$NativeLibrary and is optional, so users of its slot have to expect NULL. Overloads
// are picked by descriptor, as with wait and sleep, where "(JI)V" names the form with milliseconds
// and nanoseconds.
constexpr Entry CORE_METHODS[] = {
    method(87, "java/lang/Object", "<init>", "()V"),
    method(TARVOSA_SLOT_CREATE_FIELD, CLASS, "createField",
           "(Ljava/lang/Object;)Ljava/lang/reflect/Field;"),
    method(TARVOSA_SLOT_CREATE_METHOD, CLASS, "createMethod",
           "(Ljava/lang/Object;)Ljava/lang/reflect/Method;"),
    method(TARVOSA_SLOT_CREATE_CONSTRUCTOR, CLASS, "createConstructor",
           "(Ljava/lang/Object;)Ljava/lang/reflect/Constructor;"),
    method(91, "java/lang/StackTraceElement", "<init>",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"),
    method(TARVOSA_SLOT_STRING_INTERN, "java/lang/String", "intern", "()Ljava/lang/String;"),
    method(93, "java/lang/Object", "wait", "(JI)V"),
    method(TARVOSA_SLOT_THREAD_SLEEP, "java/lang/Thread", "sleep", "(JI)V"),
    method(TARVOSA_SLOT_METHOD_INVOKE, "java/lang/reflect/Method", "invoke",
           "(Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;"),
    method(TARVOSA_SLOT_PARAMETER_INIT, "java/lang/reflect/Parameter", "<init>",
           "(Ljava/lang/String;ILjava/lang/reflect/Executable;I)V"),
    method(TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE0, "sun/reflect/NativeMethodAccessorImpl", "invoke0",
           "(Ljava/lang/reflect/Method;Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;"),
    method(TARVOSA_SLOT_NATIVE_ACCESSOR_INVOKE, "sun/reflect/NativeMethodAccessorImpl", "invoke",
           OBJECTS_TO_OBJECT),
    method(TARVOSA_SLOT_DELEGATING_ACCESSOR_INVOKE, "sun/reflect/DelegatingMethodAccessorImpl",
           "invoke", OBJECTS_TO_OBJECT),
    method(TARVOSA_SLOT_GET_CALLER_CLASS, "sun/reflect/Reflection", "getCallerClass",
           "()Ljava/lang/Class;"),
    method(TARVOSA_SLOT_GET_CALLER_CLASS_DEPTH, "sun/reflect/Reflection", "getCallerClass",
           "(I)Ljava/lang/Class;"),
    method(TARVOSA_SLOT_WEAK_GLOBAL_REF_CREATE, "com/orvel/tarvosa/lang/WeakGlobalRef", "create",
           "(Ljava/lang/Object;)Lcom/orvel/tarvosa/lang/WeakGlobalRef;"),
    method(TARVOSA_SLOT_INVOCATION_TARGET_INIT, "java/lang/reflect/InvocationTargetException",
           "<init>", "(Ljava/lang/Throwable;)V"),
    method(TARVOSA_SLOT_LOAD_CLASS_INTERNAL, "java/lang/ClassLoader", "loadClassInternal",
           "(Ljava/lang/String;)Ljava/lang/Class;"),
    method(TARVOSA_SLOT_DEFINE_CLASS_SOURCE_LOCATION, "java/lang/ClassLoader",
           "defineClassSourceLocation", "(Ljava/security/ProtectionDomain;)Ljava/lang/String;"),
    method(TARVOSA_SLOT_GET_CLASS_LOADING_LOCK, "java/lang/ClassLoader", "getClassLoadingLock",
           "(Ljava/lang/String;)Ljava/lang/Object;"),
    method(TARVOSA_SLOT_DIRECT_BYTE_BUFFER_INIT, "java/nio/DirectByteBuffer", "<init>", "(JI)V"),
    optional(method(TARVOSA_SLOT_CLASS_LOADER_LOAD, "java/lang/ClassLoader", "load",
                    "(Ljava/lang/LoadLibrary$NativeLibrary;Ljava/lang/String;)V")),
};

// Each optional class with the members that must be there when it is.
constexpr Entry MODULE_LOADER_ENTRIES[] = {
    optional(klass(119, MODULE_LOADER)),
    method(TARVOSA_SLOT_MODULE_LOADER_LOAD, MODULE_LOADER, "load", "(Ljava/lang/String;)J"),
};
// The class has slot -1: it is loaded only to decide whether the group applies, and nothing is
// stored for it. If it is absent, slot 116 is set to NULL; if it is present without the method,
// the method's own optional flag gives the same result.
constexpr Entry LOAD_LIBRARY_ENTRIES[] = {
    optional(klass(-1, LOAD_LIBRARY)),
    optional(method(116, LOAD_LIBRARY, "getNativeLibrary",
                    "(Ljava/lang/reflect/Method;)[Ljava/lang/LoadLibrary$NativeLibrary;")),
};
// Works like the group before it, with two members. Each is optional by itself, so slot 117 can be
// filled while slot 118 is NULL, and a user must test the slot it needs.
constexpr Entry NATIVE_LIBRARY_ENTRIES[] = {
    optional(klass(-1, NATIVE_LIBRARY)),
    optional(method(117, NATIVE_LIBRARY, "getFromClass", "()Ljava/lang/Class;")),
    optional(field(118, NATIVE_LIBRARY, "handle", "J")),
};
// Here the class is kept as well, in slot 85. Both slots are NULL when the class is absent, but a
// filled slot 85 does not prove that slot 86 is filled.
constexpr Entry STUB_GENERATOR_ENTRIES[] = {
    optional(klass(85, STUB_GENERATOR)),
    optional(method(86, STUB_GENERATOR, "generateAndRegisterJNIStub",
                    "(Ljava/lang/reflect/AccessibleObject;I)V")),
};

constexpr const char* MH = "java/lang/invoke/MethodHandle";
// Signature-polymorphic methods are declared with one Object array and an Object result, whatever
// types a call site uses, so the lookup goes by this declared descriptor. invokeWithArguments has
// the same descriptor but is an ordinary method, and so is left out of POLYMORPHIC_SOURCES.
constexpr const char* POLYMORPHIC = "([Ljava/lang/Object;)Ljava/lang/Object;";

// Must be loaded before markPolymorphicMethods, which reads the MethodHandle methods back from
// their slots. Each box class's "value" field sits at the same offset as its class in
// TARVOSA_SLOT_BOX_CLASSES, so one type index serves both ranges: offset 5 gives Long and its "J"
// field.
constexpr Entry MEMBER_FIELDS_AND_BOXING[] = {
    field(TARVOSA_SLOT_FIELD_SLOT, "java/lang/reflect/Field", "slot", "I"),
    field(TARVOSA_SLOT_METHOD_SLOT, "java/lang/reflect/Method", "slot", "I"),
    field(TARVOSA_SLOT_METHOD_PARAMETER_TYPES, "java/lang/reflect/Method", "parameterTypes",
          "[Ljava/lang/Class;"),
    field(TARVOSA_SLOT_METHOD_RETURN_TYPE, "java/lang/reflect/Method", "returnType",
          "Ljava/lang/Class;"),
    field(TARVOSA_SLOT_CONSTRUCTOR_SLOT, "java/lang/reflect/Constructor", "slot", "I"),
    field(TARVOSA_SLOT_CONSTRUCTOR_PARAMETER_TYPES, "java/lang/reflect/Constructor",
          "parameterTypes", "[Ljava/lang/Class;"),
    field(TARVOSA_SLOT_THROWABLE_CAUSE, "java/lang/Throwable", "cause", "Ljava/lang/Throwable;"),
    field(TARVOSA_SLOT_BOX_VALUES + 0, "java/lang/Boolean", "value", "Z"),
    field(TARVOSA_SLOT_BOX_VALUES + 1, "java/lang/Byte", "value", "B"),
    field(TARVOSA_SLOT_BOX_VALUES + 2, "java/lang/Character", "value", "C"),
    field(TARVOSA_SLOT_BOX_VALUES + 3, "java/lang/Short", "value", "S"),
    field(TARVOSA_SLOT_BOX_VALUES + 4, "java/lang/Integer", "value", "I"),
    field(TARVOSA_SLOT_BOX_VALUES + 5, "java/lang/Long", "value", "J"),
    field(TARVOSA_SLOT_BOX_VALUES + 6, "java/lang/Float", "value", "F"),
    field(TARVOSA_SLOT_BOX_VALUES + 7, "java/lang/Double", "value", "D"),
    method(158, "java/lang/Double", "valueOf", "(D)Ljava/lang/Double;"),
    method(159, "java/lang/Float", "valueOf", "(F)Ljava/lang/Float;"),
    method(160, "java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;"),
    method(161, "java/lang/Long", "valueOf", "(J)Ljava/lang/Long;"),
    method(TARVOSA_SLOT_THROWABLE_GET_CAUSE, "java/lang/Throwable", "getCause",
           "()Ljava/lang/Throwable;"),
    method(164, MH, "invoke", POLYMORPHIC),
    method(165, MH, "invokeBasic", POLYMORPHIC),
    method(166, MH, "invokeExact", POLYMORPHIC),
    method(TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS, MH, "invokeWithArguments", POLYMORPHIC),
    method(TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS_LIST, MH, "invokeWithArguments",
           "(Ljava/util/List;)Ljava/lang/Object;"),
    method(169, MH, "linkToInterface", POLYMORPHIC),
    method(170, MH, "linkToSpecial", POLYMORPHIC),
    method(171, MH, "linkToStatic", POLYMORPHIC),
    method(172, MH, "linkToVirtual", POLYMORPHIC),
};

// The seven signature-polymorphic methods among slots 164-172, in the order of their copies.
constexpr int16_t POLYMORPHIC_SOURCES[TARVOSA_POLYMORPHIC_METHODS] = {164, 165, 166, 169,
                                                                      170, 171, 172};

constexpr const char* MHN = "java/lang/invoke/MethodHandleNatives";
// These are the Java methods of MethodHandleNatives that find a method type and link constants,
// call sites and methods. All are required and are matched on the full descriptor, so a class
// library that changes one parameter type fails start-up here.
constexpr Entry METHOD_HANDLE_NATIVES[] = {
    method(180, MHN, "findMethodHandleType",
           "(Ljava/lang/Class;[Ljava/lang/Class;)Ljava/lang/invoke/MethodType;"),
    method(181, MHN, "linkMethodHandleConstant",
           "(Ljava/lang/Class;ILjava/lang/Class;Ljava/lang/String;Ljava/lang/Object;)"
           "Ljava/lang/invoke/MethodHandle;"),
    method(182, MHN, "linkCallSite",
           "(Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;"
           "Ljava/lang/Object;[Ljava/lang/Object;)Ljava/lang/invoke/MemberName;"),
    method(183, MHN, "linkMethod",
           "(Ljava/lang/Class;ILjava/lang/Class;Ljava/lang/String;Ljava/lang/Object;"
           "[Ljava/lang/Object;)Ljava/lang/invoke/MemberName;"),
};

constexpr const char* LOADER = "java/lang/ClassLoader";
// callDataList_ is entered twice on purpose: once as the field object, and once as
// KIND_WORD_INDEX, which gives the number of the word inside a ClassLoader instance. Both entries
// name the same field, so a rename has to be made in both.
constexpr Entry BUFFER_AND_LOADER_FIELDS[] = {
    field(TARVOSA_SLOT_BUFFER_ADDRESS, "java/nio/Buffer", "address", "J"),
    field(TARVOSA_SLOT_BUFFER_CAPACITY, "java/nio/Buffer", "capacity", "I"),
    field(TARVOSA_SLOT_PARALLEL_LOCK_MAP, LOADER, "parallelLockMap",
          "Ljava/util/concurrent/ConcurrentHashMap;"),
    field(TARVOSA_SLOT_LOADED_CLASSES, LOADER, "loadedClasses_psArray", "Ljava/lang/Object;"),
    field(TARVOSA_SLOT_CALL_DATA_LIST, LOADER, "callDataList_", "J"),
    {TARVOSA_SLOT_CALL_DATA_LIST_INDEX, KIND_WORD_INDEX, false, LOADER, "callDataList_", "J"},
    field(TARVOSA_SLOT_UNIQUE_LOADER_ID, LOADER, "uniqueClassLoaderID_", "J"),
};

constexpr const char* ACC = "java/security/AccessControlContext";
// Classes come first and members after them, though findMember would also load a member's class on
// demand. The two run methods belong to interfaces, so their slots hold the interface methods and
// not an implementation.
constexpr Entry ACCESS_CONTROL[] = {
    klass(TARVOSA_SLOT_EXCEPTION, "java/lang/Exception"),
    klass(TARVOSA_SLOT_RUNTIME_EXCEPTION, "java/lang/RuntimeException"),
    klass(202, "java/lang/SecurityException"),
    klass(203, "java/lang/VerifyError"),
    klass(TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT, ACC),
    klass(205, "java/security/PrivilegedAction"),
    klass(TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION, "java/security/PrivilegedActionException"),
    klass(TARVOSA_SLOT_PROTECTION_DOMAIN, "java/security/ProtectionDomain"),
    klass(208, "java/security/PrivilegedExceptionAction"),
    method(TARVOSA_SLOT_GET_PROTECTION_DOMAIN, CLASS, "getProtectionDomain0",
           "()Ljava/security/ProtectionDomain;"),
    field(TARVOSA_SLOT_INHERITED_ACCESS_CONTROL_CONTEXT, "java/lang/Thread",
          "inheritedAccessControlContext", "Ljava/security/AccessControlContext;"),
    method(TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT_INIT, ACC, "<init>",
           "([Ljava/security/ProtectionDomain;Z)V"),
    method(TARVOSA_SLOT_PRIVILEGED_ACTION_RUN, "java/security/PrivilegedAction", "run",
           "()Ljava/lang/Object;"),
    method(TARVOSA_SLOT_PRIVILEGED_EXCEPTION_ACTION_RUN, "java/security/PrivilegedExceptionAction",
           "run", "()Ljava/lang/Object;"),
    method(TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION_INIT, "java/security/PrivilegedActionException",
           "<init>", "(Ljava/lang/Exception;)V"),
    field(TARVOSA_SLOT_PRIVILEGED_CONTEXT, ACC, "privilegedContext",
          "Ljava/security/AccessControlContext;"),
};

// clockId_ is stored both as a field object, in slot 217, and as a word index. Nothing here is
// optional, so Clock and its int field must exist for start-up to succeed.
constexpr Entry CLOCK[] = {
    klass(216, "javax/realtime/Clock"),
    field(217, "javax/realtime/Clock", "clockId_", "I"),
    {TARVOSA_SLOT_CLOCK_ID_INDEX, KIND_WORD_INDEX, false, "javax/realtime/Clock", "clockId_", "I"},
};

// Turns the object into the word form that slots hold. Ignoring a negative slot here lets the
// loading code treat entries without a slot like all others.
void store(TarvosaVMData* vm, int32_t slot, TarvosaObject obj) {
  if (slot >= 0) vm->slots[slot] = tarvosaGC_toWord(obj);
}

// The member of an entry; its class is loaded (and linked) first.
int32_t findMember(TarvosaThreadContext* ct, const Entry& e, TarvosaObject* member) {
  // Starts as NULL and is filled by the load; on failure the code is passed up and the member is
  // left as the caller set it.
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, e.cls, &cls);
  if (code != 0) return code;
  if (e.kind == KIND_METHOD) return tarvosaClass_findMethod(ct, cls, e.name, e.signature, member);
  // Serves KIND_WORD_INDEX as well as KIND_FIELD, since loadEntry has to have the field object
  // before it can read the field's position.
  return tarvosaClass_findField(ct, cls, e.name, e.signature, member);
}

// Loads one entry and fills its slot. The steps share one code: each runs only while it is 0, so a
// failed load skips the checks and arrives at the optional test with its error still pending. A
// required entry that fails leaves its slot untouched and returns the code.
int32_t loadEntry(TarvosaThreadContext* ct, const Entry& e) {
  TarvosaObject obj = NULL;
  int32_t code =
      e.kind == KIND_CLASS ? tarvosaLoader_loadBootClass(ct, e.cls, &obj) : findMember(ct, e, &obj);
  // The VM's code reads some fields at fixed word positions, so a class is compared with that
  // table before its slot is filled. For an optional class a mismatch counts like absence.
  if (code == 0 && e.kind == KIND_CLASS) code = tarvosaLoader_checkFieldIndexes(ct, obj, e.cls);
  if (code == 0 && e.kind == KIND_WORD_INDEX) {
    // The value read from the field object is divided by 4, the size of a word, to give an index:
    // 24 becomes word 6. The result goes into the slot as a bare number, without tarvosaGC_toWord,
    // because it is not an object reference.
    ct->vm->slots[e.slot] = tarvosaClass_wordAt(obj, TARVOSA_FIELD_VALUE) / 4;
    return 0;
  }
  // The pending error has to be cleared along with the code, or it would still be set on the
  // thread when the next entry loads. obj is reset so that the slot gets NULL whatever the failed
  // step left in it.
  if (code != 0 && e.optional) {
    tarvosaError_clear(ct);
    obj = NULL;
    code = 0;
  }
  if (code == 0) store(ct->vm, e.slot, obj);
  return code;
}

// Loads entries in order. A group that starts with an optional class is skipped whole, its
// slots NULL, when the class is absent.
int32_t loadEntries(TarvosaThreadContext* ct, const Entry* entries, size_t count) {
  // entries[0] is read without looking at count, so a group must have at least one entry. Only a
  // class in first place makes the group optional; an optional method there is handled by
  // loadEntry alone.
  if (entries[0].optional && entries[0].kind == KIND_CLASS) {
    TarvosaObject cls = NULL;
    // Any failure to load counts as absence, not just a class that cannot be found. When the load
    // succeeds its result is dropped, and the loop below loads the class again through loadEntry
    // to check and store it.
    if (tarvosaLoader_loadBootClass(ct, entries[0].cls, &cls) != 0) {
      tarvosaError_clear(ct);
      // Writes NULL even for members that are not marked optional. With ModuleLoader absent, slot
      // 119 and the slot of its load method both become NULL and start-up goes on; with it
      // present, a missing load method is an error.
      for (size_t i = 0; i < count; i++) store(ct->vm, entries[i].slot, NULL);
      return 0;
    }
  }
  for (size_t i = 0; i < count; i++) {
    int32_t code = loadEntry(ct, entries[i]);
    // Stops at the first failure. Slots filled before it keep their values, so a failed start-up
    // leaves the slots partly set.
    if (code != 0) return code;
  }
  return 0;
}

// Takes the entry count from the array type, so a table can grow or shrink without a number to
// keep in step. An array cannot have zero entries, which also meets the need of loadEntries for a
// first one.
template <size_t N>
int32_t loadAll(TarvosaThreadContext* ct, const Entry (&entries)[N]) {
  return loadEntries(ct, entries, N);
}

// Object loaded but not linked, Class and String parsed into their preallocated records, the
// primitive classes; then Object, Class and String linked, Class's layout checked.
int32_t loadBootstrapClasses(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject object = NULL;
  // Linking Object has to wait, because the records of Class and String are not parsed yet. The
  // slot is filled at once, so Object can be reached through it during the steps that follow.
  int32_t code = tarvosaLoader_loadBootClassNoLink(ct, "java/lang/Object", NULL, &object);
  if (code != 0) return code;
  store(vm, TARVOSA_SLOT_OBJECT, object);
  // The Class and String slots are read here, not filled: the two records must already be in place
  // when start-up gets to this point. They are defined into those records so that references to
  // them stay valid.
  TarvosaObject cls = tarvosaVM_slotObject(vm, TARVOSA_SLOT_CLASS);
  TarvosaObject string = tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING);
  code = tarvosaLoader_defineBootClass(ct, "java/lang/Class", &cls);
  if (code == 0) code = tarvosaLoader_defineBootClass(ct, "java/lang/String", &string);
  if (code == 0) code = tarvosaLoader_initPrimitiveClasses(ct);
  // The second load of Object goes through the linking call, now that Class, String and the
  // primitive classes exist. Class is linked after it, as Object is its superclass.
  if (code == 0) code = tarvosaLoader_loadBootClass(ct, "java/lang/Object", &object);
  if (code == 0) code = tarvosaLoader_linkClass(ct, cls);
  if (code != 0) return code;
  // The layout check returns no code, since a wrong size is fatal. It runs after Class is linked
  // and before String is, so a mismatch shows up before any of the tables is loaded.
  tarvosaLoader_checkClassLayout(ct, cls);
  code = tarvosaLoader_checkFieldIndexes(ct, cls, "java/lang/Class");
  return code != 0 ? code : tarvosaLoader_linkClass(ct, string);
}

// Returns nothing because this class may be missing: the error is cleared and start-up goes on.
// The store runs in both cases and so replaces the TARVOSA_SLOT_NOT_LOOKED_UP mark set in
// runSteps, which separates "not tried yet" from "tried".
void loadAsyncInterrupted(TarvosaThreadContext* ct) {
  TarvosaObject cls = NULL;
  if (tarvosaLoader_loadBootClass(ct, "javax/realtime/AsynchronouslyInterruptedException", &cls))
    tarvosaError_clear(ct);
  store(ct->vm, TARVOSA_SLOT_ASYNC_INTERRUPTED, cls);
}

// Takes each element class from its slot, so it can run only after the bootstrap classes and the
// group with Parameter are loaded. A NULL array class is reported as out of memory, with a message
// that tells which of the four failed.
int32_t makeArrayClasses(TarvosaThreadContext* ct) {
  static const struct {
    int32_t element, slot;
    const char* message;
  } arrays[] = {{TARVOSA_SLOT_CLASS, TARVOSA_SLOT_CLASS_ARRAY, "alloc Class[]"},
                {TARVOSA_SLOT_OBJECT, TARVOSA_SLOT_OBJECT_ARRAY, "alloc Object[]"},
                {TARVOSA_SLOT_STRING, TARVOSA_SLOT_STRING_ARRAY, "alloc String[]"},
                {TARVOSA_SLOT_PARAMETER, TARVOSA_SLOT_PARAMETER_ARRAY, "alloc Parameter[]"}};
  for (const auto& a : arrays) {
    TarvosaObject array = tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, a.element));
    if (array == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, a.message);
    store(ct->vm, a.slot, array);
  }
  return 0;
}

// Creates the exceptions that can be thrown later without allocating, which matters most for
// OutOfMemoryError. The class slots must be filled first. On failure of the second one, the first
// stays rooted and stored.
int32_t preallocateExceptions(TarvosaThreadContext* ct) {
  static const struct {
    int32_t cls, slot;
    const char* message;
  } preallocated[] = {{TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, TARVOSA_SLOT_PREALLOCATED_OOM,
                       "preallocated OutOfMemoryError"},
                      {TARVOSA_SLOT_INTERRUPTED_EXCEPTION, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED,
                       "preallocated InterruptedException"}};
  for (const auto& p : preallocated) {
    // Before the slot is set, a failed allocation answers NULL rather than a shared error.
    TarvosaObject obj =
        tarvosaHooks_engine.newException(ct, tarvosaVM_slotObject(ct->vm, p.cls), NULL);
    // The object is made a GC root before its slot is set. A NULL from tarvosaGC_addRoot is
    // treated like a failed allocation, so an exception that could not be rooted never reaches the
    // slot.
    if (obj == NULL || tarvosaGC_addRoot(ct, obj) == NULL)
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, p.message);
    store(ct->vm, p.slot, obj);
  }
  return 0;
}

// Four separate groups, so that each library class can be absent without affecting the others. An
// error comes back only when a class is there but a required member is not, which of these groups
// can only happen for ModuleLoader's load.
int32_t loadOptionalLibraries(TarvosaThreadContext* ct) {
  int32_t code = loadAll(ct, MODULE_LOADER_ENTRIES);
  if (code == 0) code = loadAll(ct, LOAD_LIBRARY_ENTRIES);
  if (code == 0) code = loadAll(ct, NATIVE_LIBRARY_ENTRIES);
  return code == 0 ? loadAll(ct, STUB_GENERATOR_ENTRIES) : code;
}

// Copies of the seven signature-polymorphic methods, each with argument slots -1, and the table
// that constant pools index. An image method carries its -1 in the image data already.
int32_t markPolymorphicMethods(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  // The table is rooted right after it is allocated, before anything else is done with it, so that
  // it stays alive until vm->polymorphicMethods refers to it and after.
  TarvosaObject table = tarvosaAlloc_allocRefArray(ct, TARVOSA_POLYMORPHIC_METHODS);
  if (table == NULL || tarvosaGC_addRoot(ct, table) == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "polymorphic methods");
  for (int32_t i = 0; i < TARVOSA_POLYMORPHIC_METHODS; i++) {
    TarvosaObject m = tarvosaVM_slotObject(vm, POLYMORPHIC_SOURCES[i]);
    // Copies the slot word, not the method. Both slots then name the same method object, so the
    // argument word set below is seen through either one. For i = 3 the source is slot 169,
    // linkToInterface, as 167 and 168 are not in the list.
    vm->slots[TARVOSA_SLOT_POLYMORPHIC_METHODS + i] = vm->slots[POLYMORPHIC_SOURCES[i]];
    // The upper half of the word is 0xFFFF, which is -1 as a 16-bit number, and the lower half is
    // 0. Methods that lie in the image are not written to.
    if (!(tarvosaClass_memberFlags(m) & ACC_IN_IMAGE))
      tarvosaGC_setField(m, TARVOSA_METHOD_ARGS_AND_LOCALS, POLYMORPHIC_ARGS_WORD);
    tarvosaArray_setRef(ct, table, i, m);
  }
  // Published only once all the entries are set, so a failure above leaves the field as it was.
  vm->polymorphicMethods = table;
  return 0;
}

// Interns the two MethodHandle method names and keeps them in neighbouring slots, "invoke" at
// offset 0 and "invokeExact" at offset 1. Interned strings are unique by content, so a name can be
// compared with these by reference. The order of the array and the loop limit of 2 belong
// together.
int32_t internInvokeNames(TarvosaThreadContext* ct) {
  static const char* const names[] = {"invoke", "invokeExact"};
  for (int32_t i = 0; i < 2; i++) {
    TarvosaObject name = tarvosaCPool_internCString(ct, names[i]);
    if (name == NULL || tarvosaGC_addRoot(ct, name) == NULL)
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, names[i]);
    store(ct->vm, TARVOSA_SLOT_INVOKE_NAME + i, name);
  }
  return 0;
}

// Loads MemoryArea only to check its layout; no slot is filled. The class is required, so a failed
// load ends start-up with a code, while a wrong layout is fatal inside the check.
int32_t checkMemoryArea(TarvosaThreadContext* ct) {
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, "javax/realtime/MemoryArea", &cls);
  if (code == 0) tarvosaLoader_checkMemoryAreaLayout(ct, cls);
  return code;
}

// Runs the steps one after another and returns the first code that is not 0. The order carries the
// dependencies, as many steps read slots that an earlier one has filled and do not test them for
// NULL. A new table may go anywhere after the steps whose slots it needs.
int32_t runSteps(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  // The lookup table is set up only when the configuration has classes, and before the first load
  // by name.
  int32_t code = vm->config.classCount > 0 ? tarvosaLoader_initClassLookupTable(ct) : 0;
  if (code != 0) return code;
  // Set before any class is loaded, so that code which looks at this slot during the bootstrap
  // sees the mark and not a result.
  vm->slots[TARVOSA_SLOT_ASYNC_INTERRUPTED] = TARVOSA_SLOT_NOT_LOOKED_UP;
  code = loadBootstrapClasses(ct);
  if (code != 0) return code;
  loadAsyncInterrupted(ct);
  if ((code = loadAll(ct, CORE_CLASSES)) != 0) return code;
  if ((code = loadAll(ct, REFLECTION_AND_EXCEPTION_CLASSES)) != 0) return code;
  // Needs Class, Object and String from the bootstrap and Parameter from the group just loaded, so
  // it cannot move further up.
  if ((code = makeArrayClasses(ct)) != 0) return code;
  if ((code = loadAll(ct, METHOD_HANDLE_CLASSES)) != 0) return code;
  // The earliest slot-dependent limit is the reflection and exception group, which fills the two
  // class slots this step reads.
  if ((code = preallocateExceptions(ct)) != 0) return code;
  if ((code = loadAll(ct, CORE_METHODS)) != 0) return code;
  if ((code = loadOptionalLibraries(ct)) != 0) return code;
  if ((code = loadAll(ct, MEMBER_FIELDS_AND_BOXING)) != 0) return code;
  // Reads the method slots 164 to 172 that the line above has filled; run earlier, it would work
  // on empty slots.
  if ((code = markPolymorphicMethods(ct)) != 0) return code;
  if ((code = loadAll(ct, METHOD_HANDLE_NATIVES)) != 0) return code;
  if ((code = internInvokeNames(ct)) != 0) return code;
  if ((code = loadAll(ct, BUFFER_AND_LOADER_FIELDS)) != 0) return code;
  if ((code = checkMemoryArea(ct)) != 0) return code;
  if ((code = loadAll(ct, ACCESS_CONTROL)) != 0) return code;
  return loadAll(ct, CLOCK);
}

}  // namespace

// Compares the fixed field positions of one class with the loaded class and returns the first
// error. A class without rows in the table passes with 0, so loadEntry can call this for each
// class it loads.
int32_t tarvosaLoader_checkFieldIndexes(TarvosaThreadContext* ct, TarvosaObject cls,
                                        const char* className) {
  for (const TarvosaFieldIndex& f : TARVOSA_FIXED_FIELD_INDEXES) {
    // Goes on after a match too, since a class may have several rows. The match is on the name
    // passed in and not on the class object, so the caller must pass the name that belongs to cls.
    if (strcmp(f.className, className) != 0) continue;
    int32_t code = tarvosaClass_checkFieldIndex(ct, cls, f.name, f.signature, f.word);
    if (code != 0) return code;
  }
  return 0;
}

// The VM relies on a fixed size for Class instances, so the linked class must have exactly
// TARVOSA_CLASS_WORDS words. A class library that adds or removes an instance field in
// java.lang.Class is stopped here. This is no error code, because the preallocated record could
// not fit another layout.
void tarvosaLoader_checkClassLayout(TarvosaThreadContext* ct, TarvosaObject cls) {
  TARVOSA_UNUSED(ct);
  int32_t size = tarvosaClass_instanceWords(cls);
  if (size != TARVOSA_CLASS_WORDS) {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "java.lang.Class layout changed: size %ld should be %d",
                       static_cast<long>(size), TARVOSA_CLASS_WORDS);
  }
}

// Checks both the size and the reference map, because two layouts can have the same size and still
// hold their references in different words.
void tarvosaLoader_checkMemoryAreaLayout(TarvosaThreadContext* ct, TarvosaObject cls) {
  TARVOSA_UNUSED(ct);
  int32_t size = tarvosaClass_instanceWords(cls);
  // The word is read as a bit mask only while the instance is small enough for one. For a larger
  // class refs becomes -1, a marker that says no mask was read.
  long refs = size <= TARVOSA_CLASS_REFS_MASK_WORDS
                  ? static_cast<long>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_REFS))
                  : -1L;
  if (size != TARVOSA_MEMORY_AREA_WORDS || refs != static_cast<long>(TARVOSA_MEMORY_AREA_REFS)) {
    // The values are cast to long to match the %lx and %ld conversions, as a variable argument
    // list does not convert them.
    tarvosaError_fatal(
        TARVOSA_FATAL_INTERNAL,
        "MemoryArea layout changed refs: %lx (expected %lx) size: %ld (expected %ld)", refs,
        static_cast<long>(TARVOSA_MEMORY_AREA_REFS), static_cast<long>(size),
        static_cast<long>(TARVOSA_MEMORY_AREA_WORDS));
  }
}

// Entry point of the loading. Called once at start-up; a code other than 0 means that slots may be
// only partly filled.
int32_t tarvosaLoader_initWellKnownClasses(TarvosaThreadContext* ct) {
  // The thread's current area is put aside for the whole run, so the steps allocate with none set
  // and the start-up objects are not tied to the caller's area.
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  int32_t code = runSteps(ct);
  // runSteps has many early returns, but all of them come back here, so the area is restored after
  // a failure as well.
  tarvosaAlloc_restoreArea(ct, area);
  return code;
}
