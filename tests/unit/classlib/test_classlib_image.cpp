// The replaced and added classes of the default image, read into the VM's records and linked:
// the fields the VM reads by word index, instance sizes and reference maps, natives bound by
// their member position, and the members the VM looks up by name.
#include <string>
#include <vector>

#include "classes/classes_fixture.h"
#include "tarvosa/field_layout.h"

namespace {

// Tables of expected names, positions and layouts drive four tests over the linked classes of the
// default image. A fixture starts a VM for each test, links the class a row names and hands its
// record to the VM's own query functions, whose answers are compared with the row. The tests share
// no state, so they can run in any order. A class that can't be linked stops its test, while a
// wrong value is recorded and the loop goes on to the next row.
struct Member {
  // Internal form with slashes, not dots; a nested class takes a dollar sign, as in
  // java/lang/LoadLibrary$NativeLibrary.
  const char* className;
  const char* name;
  // A JVM descriptor, which tells overloads apart and fixes the types. For a method, (JI)V takes a
  // long and an int and returns nothing; for a field it is just the type, such as J for a long.
  const char* signature;
};

// Members the VM finds by name: well-known methods and fields, and the thread entry points.
constexpr Member NAMED_METHODS[] = {
    {"java/lang/Object", "wait", "(JI)V"},
    {"java/lang/Class", "createField", "(Ljava/lang/Object;)Ljava/lang/reflect/Field;"},
    {"java/lang/Class", "createMethod", "(Ljava/lang/Object;)Ljava/lang/reflect/Method;"},
    {"java/lang/Class", "createConstructor", "(Ljava/lang/Object;)Ljava/lang/reflect/Constructor;"},
    {"java/lang/Class", "getProtectionDomain0", "()Ljava/security/ProtectionDomain;"},
    {"java/lang/Thread", "<init>", "(Z)V"},
    {"java/lang/Thread", "go", "()V"},
    {"java/lang/Thread", "exitVM", "()V"},
    {"java/lang/Thread", "dispatchUncaughtException", "(Ljava/lang/Throwable;)V"},
    {"java/lang/Thread", "sleep", "(JI)V"},
    {"java/lang/System", "init", "()V"},
    {"java/lang/System", "initOptional", "()V"},
    {"java/lang/System", "enableModuleLoading", "()V"},
    {"java/lang/System", "startJavaAgent", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"java/lang/ClassLoader", "loadClassInternal", "(Ljava/lang/String;)Ljava/lang/Class;"},
    {"java/lang/ClassLoader", "defineClassSourceLocation",
     "(Ljava/security/ProtectionDomain;)Ljava/lang/String;"},
    {"java/lang/ClassLoader", "getClassLoadingLock", "(Ljava/lang/String;)Ljava/lang/Object;"},
    {"java/lang/ClassLoader", "load", "(Ljava/lang/LoadLibrary$NativeLibrary;Ljava/lang/String;)V"},
    {"java/lang/ClassLoader", "getNewPSArray", "()Ljava/lang/Object;"},
    {"java/lang/LoadLibrary", "getNativeLibrary",
     "(Ljava/lang/reflect/Method;)[Ljava/lang/LoadLibrary$NativeLibrary;"},
    {"java/lang/LoadLibrary$NativeLibrary", "getFromClass", "()Ljava/lang/Class;"},
    {"java/lang/ref/Reference", "get", "()Ljava/lang/Object;"},
    {"java/lang/ref/Reference", "pending", "(Z)Ljava/lang/ref/Reference;"},
    {"java/lang/ref/Reference", "activate", "()V"},
    {"sun/misc/TarvosaRomUrlClassLoader", "loadClassFromROM0",
     "(Ljava/lang/String;Ljava/security/ProtectionDomain;)Ljava/lang/Class;"},
    {"java/lang/String", "intern", "()Ljava/lang/String;"},
    {"java/lang/String", "length", "()I"},
    {"java/lang/String", "allocString", "(I)V"},
    {"java/lang/String", "<init>", "([CZ)V"},
    {"java/lang/String", "getChars", "([CI)V"},
    {"java/lang/String", "indexOf", "([CIILjava/lang/String;I)I"},
    {"java/lang/String", "lastIndexOf", "([CII[CIII)I"},
    {"com/orvel/tarvosa/lang/WeakGlobalRef", "create",
     "(Ljava/lang/Object;)Lcom/orvel/tarvosa/lang/WeakGlobalRef;"},
    {"com/orvel/tarvosa/lang/ModuleLoader", "load", "(Ljava/lang/String;)J"},
};
// Rows reuse Member with a field type as the signature, so a field that keeps its name but changes
// type must fail too: milli is expected as J, a long, and nano as I, an int.
constexpr Member NAMED_FIELDS[] = {
    {"java/lang/ref/ReferenceQueue", "NULL", "Ljava/lang/ref/ReferenceQueue;"},
    {"java/lang/ref/ReferenceQueue", "ENQUEUED", "Ljava/lang/ref/ReferenceQueue;"},
    {"java/lang/invoke/MemberName", "feature", "Ljava/lang/Object;"},
    {"java/lang/Thread", "inheritedAccessControlContext", "Ljava/security/AccessControlContext;"},
    {"javax/realtime/Clock", "clockId_", "I"},
    {"java/lang/ClassLoader", "parallelLockMap", "Ljava/util/concurrent/ConcurrentHashMap;"},
    {"java/lang/ClassLoader", "loadedClasses_psArray", "Ljava/lang/Object;"},
    {"java/lang/ClassLoader", "callDataList_", "J"},
    {"java/lang/ClassLoader", "uniqueClassLoaderID_", "J"},
    {"java/lang/LoadLibrary$NativeLibrary", "handle", "J"},
    {"javax/realtime/HighResolutionTime", "milli", "J"},
    {"javax/realtime/HighResolutionTime", "nano", "I"},
};

// Ties a place in a class's method list to the method expected there. Adding, removing or
// reordering methods in a listed class moves the ones behind: a new method ahead of clone in
// java/lang/Object would push it from 4 to 5, and its row would fail. Such a change has to be made
// together with the binding table and these rows.
struct Position {
  const char* className;
  // Counts from zero over the whole method list, not over the natives alone, hence the gaps
  // between rows. 0 is the first method, and 4 is reached by four steps from it.
  int32_t index;
  const char* name;
  // Needed beside the name because overloads occur in one class: com/orvel/tarvosa/lang/Debug has
  // native_print at 1 taking a String and at 7 taking a char array and two ints.
  const char* signature;
};

// Natives the binding table names by their position in the class's method list.
constexpr Position NATIVE_POSITIONS[] = {
    {"java/lang/Object", 1, "getClass", "()Ljava/lang/Class;"},
    {"java/lang/Object", 4, "clone", "()Ljava/lang/Object;"},
    {"java/lang/Object", 6, "notify", "()V"},
    {"java/lang/Object", 7, "notifyAll", "()V"},
    {"java/lang/Object", 9, "wait", "(JI)V"},
    {"java/lang/Thread", 0, "getNumberOfThreads", "()I"},
    {"java/lang/Thread", 1, "getMaxNumberOfThreads", "()I"},
    {"java/lang/Thread", 2, "nativeGetThreadAt", "(I)Ljava/lang/Thread;"},
    {"java/lang/Thread", 3, "start0", "(ZI)I"},
    {"java/lang/Thread", 4, "interrupted0", "(Z)Z"},
    {"java/lang/Thread", 5, "setPriority0", "()V"},
    {"java/lang/Thread", 6, "getMaxPriority", "()I"},
    {"java/lang/Thread", 7, "nativeHoldsLock", "(Ljava/lang/Object;)Z"},
    {"java/lang/Thread", 8, "countStackFrames0", "()I"},
    {"java/lang/Thread", 9, "nativeFillInStackTraceFor",
     "(Ljava/lang/Thread;Ljava/lang/Throwable;)Ljava/lang/Throwable;"},
    {"java/lang/Thread", 13, "currentThread", "()Ljava/lang/Thread;"},
    {"java/lang/Thread", 14, "yield", "()V"},
    {"java/lang/Thread", 77, "getState0", "()I"},
    {"java/lang/Thread", 84, "suspend0", "()V"},
    {"java/lang/Thread", 85, "resume0", "()V"},
    {"java/lang/Thread", 86, "interrupt0", "()V"},
    {"java/lang/Thread", 87, "setNativeName", "()V"},
    {"java/lang/Runtime", 17, "freeMemory", "()J"},
    {"java/lang/Runtime", 18, "totalMemory", "()J"},
    {"java/lang/Runtime", 19, "maxMemory", "()J"},
    {"java/lang/Runtime", 20, "gc", "()V"},
    {"java/lang/Runtime", 21, "runFinalization0", "()V"},
    {"java/lang/Runtime", 23, "traceInstructions", "(Z)V"},
    {"java/lang/Runtime", 24, "traceMethodCalls", "(Z)V"},
    {"java/lang/Runtime", 30, "JNIOnLoad0", "(I)Z"},
    {"java/lang/Shutdown", 5, "halt0", "(I)V"},
    {"java/lang/Shutdown", 6, "runAllFinalizers", "()V"},
    {"java/lang/Float", 24, "floatToRawIntBits", "(F)I"},
    {"java/lang/Float", 25, "intBitsToFloat", "(I)F"},
    {"java/lang/Double", 23, "doubleToRawLongBits", "(D)J"},
    {"java/lang/Double", 24, "longBitsToDouble", "(J)D"},
    {"java/lang/System", 7, "setStatic", "(ILjava/lang/Object;)V"},
    {"java/lang/System", 8, "nativeGetFixedSystemProperties", "()[[Ljava/lang/Object;"},
    {"java/lang/System", 9, "nativeGetSystemProperties", "()[[Ljava/lang/Object;"},
    {"java/lang/System", 10, "nativeGetUserDefinedProperties", "()[[Ljava/lang/Object;"},
    {"java/lang/System", 11, "identityHashCode", "(Ljava/lang/Object;)I"},
    {"java/lang/System", 12, "nativeCurrentTimeMillis", "()J"},
    {"java/lang/System", 13, "set_oom", "(Ljava/lang/Throwable;)V"},
    {"java/lang/System", 14, "setSoftRefMinFree", "(I)V"},
    {"java/lang/System", 15, "useDebugInterface", "()Z"},
    {"java/lang/System", 24, "arraycopy", "(Ljava/lang/Object;ILjava/lang/Object;II)V"},
    {"java/lang/System", 47, "nativeNanoTime", "()J"},
    {"com/orvel/tarvosa/realtime/AllocationScopeStack", 1, "getDepth", "()I"},
    {"com/orvel/tarvosa/realtime/AllocationScopeStack", 2, "reset", "(I)I"},
    {"com/orvel/tarvosa/realtime/AllocationScopeStack", 8, "getOuter0",
     "(I)Ljavax/realtime/MemoryArea;"},
    {"com/orvel/tarvosa/realtime/AllocationScopeStack", 9, "pop0",
     "(Ljavax/realtime/MemoryArea;)Ljavax/realtime/MemoryArea;"},
    {"com/orvel/tarvosa/realtime/AllocationScopeStack", 10, "push0",
     "(Ljavax/realtime/MemoryArea;)Ljavax/realtime/MemoryArea;"},
    {"com/orvel/tarvosa/realtime/LowLevelRTSJ", 1, "blockSize", "()I"},
    {"com/orvel/tarvosa/realtime/LowLevelRTSJ", 2, "setIsNoHeapThread", "(Z)Z"},
    {"com/orvel/tarvosa/realtime/LowLevelRTSJ", 3, "getMemoryArea",
     "()Ljavax/realtime/MemoryArea;"},
    {"com/orvel/tarvosa/realtime/LowLevelRTSJ", 5, "wait0",
     "(Ljava/lang/Object;Ljavax/realtime/Clock;JIZ)Z"},
    {"com/orvel/tarvosa/realtime/LowLevelRTSJ", 6, "throwPendingAsynchronouslyInterruptedException",
     "()V"},
    {"com/orvel/tarvosa/lang/VMInterface", 1, "isDebug", "()Z"},
    {"com/orvel/tarvosa/lang/VMInterface", 4, "hasJVMTI", "()Z"},
    {"com/orvel/tarvosa/lang/VMInterface", 5, "getTarget", "()Ljava/lang/String;"},
    {"com/orvel/tarvosa/lang/VMInterface", 6, "getMajorVersion", "()I"},
    {"com/orvel/tarvosa/lang/Profile", 1, "dumpProfileData", "(Ljava/lang/String;)V"},
    {"com/orvel/tarvosa/lang/Profile", 7, "forceDumpAtTerminationOfVM", "(Z)V"},
    {"com/orvel/tarvosa/lang/Scheduler", 1, "recordTo0", "([BI)I"},
    {"com/orvel/tarvosa/lang/Scheduler", 6, "microAdjustPriority0", "(Ljava/lang/Thread;I)I"},
    {"com/orvel/tarvosa/lang/Scheduler", 8, "interruptBlockingIO0", "(Ljava/lang/Thread;)V"},
    {"com/orvel/tarvosa/lang/CpuTime", 7, "nativeGetCpuRate", "()J"},
    {"com/orvel/tarvosa/lang/CpuTime", 17, "nativeGetAccurateCpuTime",
     "(Ljava/lang/Thread;Ljavax/realtime/RelativeTime;)Z"},
    {"com/orvel/tarvosa/lang/ModuleLoader", 7, "registerLoadedClass", "(JLjava/lang/Class;)V"},
    {"com/orvel/tarvosa/lang/ModuleLoader", 8, "load", "(Ljava/lang/String;)J"},
    {"com/orvel/tarvosa/lang/ModuleLoader", 9, "unload", "(J)V"},
    {"com/orvel/tarvosa/lang/JitVmInterface", 1, "TARVOSAGC_HEAD_COLOR", "()I"},
    {"com/orvel/tarvosa/lang/JitVmInterface", 11, "ARRAY64_ALIGNED", "()Z"},
    {"com/orvel/tarvosa/lang/JitVmInterface", 20, "FIELD_OFFSET", "()I"},
    {"com/orvel/tarvosa/lang/JitVmInterface", 42, "FRAME_SIZE_WITH_SYNC_OBJECT", "()I"},
    {"com/orvel/tarvosa/lang/Environment", 2, "nativeGetEnv",
     "(Ljava/lang/String;)Ljava/lang/String;"},
    {"com/orvel/tarvosa/lang/MemoryReservationThread", 0, "reservedMemoryPercentage", "()I"},
    {"com/orvel/tarvosa/lang/MemoryReservationThread", 2, "minReservedMemory", "(Z)I"},
    {"com/orvel/tarvosa/lang/MemoryReservationThread", 3, "performReservation", "(Z)V"},
    {"com/orvel/tarvosa/lang/MemoryReservationThread", 4, "registerPriority", "(I)V"},
    {"com/orvel/tarvosa/lang/AllocationHandler", 3, "setAllocationHandler0",
     "(Ljava/lang/Thread;Ljava/lang/reflect/Method;)V"},
    {"com/orvel/tarvosa/lang/AllocationHandler", 8, "getObjectSize0", "(Ljava/lang/Object;)J"},
    {"com/orvel/tarvosa/lang/AllocationHandler", 10, "partialGC0", "(D)Z"},
    {"com/orvel/tarvosa/lang/PriorityMap", 13, "nativeGetDomainSize", "()I"},
    {"com/orvel/tarvosa/lang/PriorityMap", 14, "nativeGetPriMap", "([I[Ljava/lang/String;[I)V"},
    {"com/orvel/tarvosa/lang/Debug", 1, "native_print", "(Ljava/lang/String;)V"},
    {"com/orvel/tarvosa/lang/Debug", 7, "native_print", "([CII)V"},
    {"com/orvel/tarvosa/lang/Debug", 32, "nativeFillMethodList",
     "([Ljava/lang/Thread;[Ljava/lang/Object;[I)V"},
    {"com/orvel/tarvosa/lang/Debug", 44, "nativeTraceEvent", "(ILjava/lang/String;)Z"},
    {"com/orvel/tarvosa/lang/Debug", 99, "verify", "(Ljava/lang/Class;)V"},
    {"com/orvel/tarvosa/lang/ThreadPool", 12, "nativeGetThreadPool", "([Ljava/lang/Object;)I"},
    {"com/orvel/tarvosa/lang/ThreadPool", 13, "nativeGetMaxNumThreads", "()I"},
    {"com/orvel/java/net/protocol/rom/ROMInputStream", 0, "nativeInit", "(Ljava/lang/String;)I"},
    {"com/orvel/java/net/protocol/rom/ROMInputStream", 1, "nativeReadOneByte", "(II)I"},
    {"com/orvel/java/net/protocol/rom/ROMInputStream", 2, "nativeRead", "(I[BIII)I"},
    {"com/orvel/java/net/protocol/rom/ROMInputStream", 3, "nativeAvailable", "(II)I"},
};

// The stress build completes a collection cycle at every allocation: a small heap keeps it short.
constexpr uint32_t kHeapBytes = kStress ? 4u << 20 : 32u << 20;

// GoogleTest builds a new fixture object for each test, so every test gets its own VM and heap,
// and classes linked by one test are not there for the next.
class ClasslibImage : public ::testing::Test {
 protected:
  // The outcome of the start can't be asserted here, since a fatal assertion returns from its
  // function and so doesn't compile in a constructor. Each test therefore checks startResult as
  // its first step, before it uses the VM.
  ClasslibImage() : v(tarvosaImage_classes, kHeapBytes) {}

  // Links the class and passes the reference through keep before the caller sees it. Callers go on
  // to make more VM calls with it, and in the stress build any allocation among them completes a
  // collection cycle. The null check is left to the caller, so a failed link also passes through
  // keep.
  TarvosaObject linked(const char* name) { return v.keep(v.linked(name)); }
  // Joins name and signature with no separator, giving for instance getClass()Ljava/lang/Class;
  // for a method. The result stays unambiguous because a method signature starts with a
  // parenthesis, which can't occur in a method name.
  std::string memberName(TarvosaObject member) {
    TarvosaUTF8 name, signature;
    tarvosaClass_getMemberNameAndSignature(v.ct, member, &name, &signature);
    return v.text(name) + v.text(signature);
  }

  ClassesVM v;
};

}  // namespace

TEST_F(ClasslibImage, FieldsTheVMReadsByWordIndexAreThere) {
  // A VM that failed to start can't link anything, so the test ends here with the VM's message
  // instead of reporting each row. The text after the stream operator is evaluated only when the
  // assertion fails.
  ASSERT_EQ(v.startResult, 0) << v.message();
  for (const TarvosaFieldIndex& f : TARVOSA_FIXED_FIELD_INDEXES) {
    TarvosaObject cls = linked(f.className);
    ASSERT_NE(cls, nullptr) << f.className;
    // The check gets name, type and word index together, so a field that exists but sits at
    // another word fails as well. Zero means that all of them agree.
    EXPECT_EQ(tarvosaClass_checkFieldIndex(v.ct, cls, f.name, f.signature, f.word), 0)
        << f.className << "." << f.name << ": " << v.message();
  }
}

// Size and map are compared separately, so a class wrong in both reports both. Moving a reference
// field among plain ones can leave the size unchanged and alter only the map.
TEST_F(ClasslibImage, InstanceSizesAndReferenceMapsMatchTheVMsRecords) {
  ASSERT_EQ(v.startResult, 0) << v.message();
  for (const TarvosaFixedSize& s : TARVOSA_FIXED_SIZES) {
    TarvosaObject cls = linked(s.className);
    ASSERT_NE(cls, nullptr) << s.className;
    EXPECT_EQ(tarvosaClass_instanceWords(cls), s.words) << s.className;
    // The map is compared as one raw word. Bits stand for instance words: the throwable classes of
    // records_fixture.h use 0xFA, binary 11111010, which marks words 1 and 3 to 7 of their eight
    // words.
    EXPECT_EQ(tarvosaClass_wordAt(cls, TARVOSA_CLASS_REFS), s.refs) << s.className;
  }
}

TEST_F(ClasslibImage, NativesSitAtTheMemberPositionsTheBindingTableNames) {
  ASSERT_EQ(v.startResult, 0) << v.message();
  // Each row walks the list again from the first method, so rows need no particular order and a
  // class may appear in many of them.
  for (const Position& p : NATIVE_POSITIONS) {
    TarvosaObject cls = linked(p.className);
    ASSERT_NE(cls, nullptr) << p.className;
    TarvosaObject m = tarvosaClass_firstMethod(cls);
    // The null test ends the walk when the list is shorter than the index. With nine methods,
    // index 9 takes its ninth step off the end, and the assertion below reports the missing member
    // instead of memberName being given null.
    for (int32_t i = 0; i < p.index && m != NULL; i++) m = tarvosaClass_nextMember(m);
    ASSERT_NE(m, nullptr) << p.className << " has no member " << p.index;
    // One of the two texts has to be a std::string, as two C string pointers can't be added. On a
    // mismatch the output shows which method holds the position now.
    EXPECT_EQ(memberName(m), std::string(p.name) + p.signature) << p.className << " " << p.index;
  }
}

TEST_F(ClasslibImage, MembersTheVMLooksUpByNameAreDeclared) {
  ASSERT_EQ(v.startResult, 0) << v.message();
  for (const Member& m : NAMED_METHODS) {
    TarvosaObject cls = linked(m.className);
    ASSERT_NE(cls, nullptr) << m.className;
    // Only receives the out parameter of the lookup; the test judges by the return code and
    // doesn't look at the record found.
    TarvosaObject method = NULL;
    // The signature is printed here, unlike for fields below, since the name alone would not tell
    // which overload is missing.
    EXPECT_EQ(tarvosaClass_findMethod(v.ct, cls, m.name, m.signature, &method), 0)
        << m.className << "." << m.name << m.signature << ": " << v.message();
  }
  // Fields need a loop of their own because they are found by a different lookup; a class named in
  // both tables, such as java/lang/ClassLoader, is simply requested again.
  for (const Member& m : NAMED_FIELDS) {
    TarvosaObject cls = linked(m.className);
    ASSERT_NE(cls, nullptr) << m.className;
    TarvosaObject field = NULL;
    EXPECT_EQ(tarvosaClass_findField(v.ct, cls, m.name, m.signature, &field), 0)
        << m.className << "." << m.name << ": " << v.message();
  }
}
