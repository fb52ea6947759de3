// Stack inspection and access control over a small program: its natives stand in for the JNI
// stubs of the class library's natives and call the VM's entries; the reflection and security
// classes that the entries know by well-known slot are the program's own stand-ins.
#include <stddef.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/jni_internal.h"

// The entries as the class library's jvm.h declares them; that header cannot be included next
// to the loader's own declaration of JVM_FindLoadedClass.
extern "C" {
// A depth of -1 asks for the caller of a caller-sensitive method; depths from 0 up select a frame
// by number.
jclass JNICALL JVM_GetCallerClass(JNIEnv* env, int depth);
jobjectArray JNICALL JVM_GetClassContext(JNIEnv* env);
jobject JNICALL JVM_CurrentClassLoader(JNIEnv* env);
jobject JNICALL JVM_LatestUserDefinedLoader(JNIEnv* env);
jint JNICALL JVM_ClassDepth(JNIEnv* env, jstring name);
jint JNICALL JVM_ClassLoaderDepth(JNIEnv* env);
jclass JNICALL JVM_CurrentLoadedClass(JNIEnv* env);
jobject JNICALL JVM_DoPrivileged(JNIEnv* env, jclass cls, jobject action, jobject context,
                                 jboolean wrapException);
jobject JNICALL JVM_GetStackAccessControlContext(JNIEnv* env, jclass cls);
}

namespace {

// Class -> domain, filled by Probe.setDomain; the program's statics keep the domains alive.
std::map<TarvosaObject, TarvosaObject> domains;

// Runs entry as a JNI native's stub does: the arguments stay registered below a native frame of
// the native's method, the entry runs in native state, and its local references go with the
// frame; the arguments are dropped afterwards.
TarvosaObject asNative(TarvosaThreadContext* ct, TarvosaObject method, int32_t argumentSlots,
                       const std::function<jobject(JNIEnv*)>& entry) {
  // Taken while the arguments are still on the stack, so the native frame begins right above them.
  // With three arguments and a top of 20, the frame starts at 20 and the last truncation leaves
  // the top at 17, where the result is then pushed.
  int32_t base = ct->stackTop;
  // Java code that the entry runs through JNI makes calls of its own, which reuse the register
  // that the interpreter resumes the native's caller from.
  int32_t resumePc = ct->savedCallMark;
  // From here the stack walks see the native's method as the newest frame, which is what the
  // entries under test expect to start from.
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, method);
  tarvosaThread_enterNative(ct);
  // The thread context itself serves as the JNI environment, which is why SetUp has to fill in its
  // function table first.
  jobject result = entry(reinterpret_cast<JNIEnv*>(ct));
  tarvosaThread_leaveNative(ct);
  ct->savedCallMark = resumePc;
  // Whatever the entry left above the frame, its local references included, has to go before the
  // pop, which expects the frame on top of the stack.
  tarvosaInterpreter_truncateStack(ct, base + TARVOSA_NATIVE_FRAME_SLOTS);
  tarvosaInterpreter_popNativeFrame(ct);
  tarvosaInterpreter_truncateStack(ct, base - argumentSlots);
  return tarvosaJNI_object(result);
}

// The argument at position from the top of the operand stack (0 = the last).
TarvosaObject refArgument(TarvosaThreadContext* ct, int32_t fromTop) {
  // Only reads the slot: with a top of 10, position 2 is slot 7. The argument stays on the stack
  // for asNative to drop.
  return tarvosaGC_toBlock(ct->stackBase[ct->stackTop - 1 - fromTop]);
}

void callerSensitive(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_pushRef(
      ct, asNative(ct, method, 0, [](JNIEnv* env) { return JVM_GetCallerClass(env, -1); }));
}
void callerAtDepth(TarvosaThreadContext* ct, TarvosaObject method) {
  // Read before asNative pushes its frame, since afterwards the top of the stack is no longer the
  // argument. It is not popped here; the count of 1 passed below makes asNative remove it.
  int depth = static_cast<int>(ct->stackBase[ct->stackTop - 1]);
  tarvosaInterpreter_pushRef(
      ct, asNative(ct, method, 1, [=](JNIEnv* env) { return JVM_GetCallerClass(env, depth); }));
}
void classContext(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_pushRef(ct, asNative(ct, method, 0, JVM_GetClassContext));
}
void currentLoader(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_pushRef(ct, asNative(ct, method, 0, JVM_CurrentClassLoader));
}
void latestUserLoader(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_pushRef(ct, asNative(ct, method, 0, JVM_LatestUserDefinedLoader));
}
void doPrivileged(TarvosaThreadContext* ct, TarvosaObject method) {
  // The arguments were pushed as action, context, flag, so the flag is on top, the context one
  // below and the action two below. All three remain on the stack during the call, and asNative
  // drops them by the count of 3, which must match the signature in kNatives.
  jboolean wrap = ct->stackBase[ct->stackTop - 1] != 0;
  jobject context = tarvosaJNI_handle(refArgument(ct, 1));
  jobject action = tarvosaJNI_handle(refArgument(ct, 2));
  tarvosaInterpreter_pushRef(ct, asNative(ct, method, 3, [=](JNIEnv* env) {
                               return JVM_DoPrivileged(env, NULL, action, context, wrap);
                             }));
}
void stackContext(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_pushRef(ct, asNative(ct, method, 0, [](JNIEnv* env) {
                               return JVM_GetStackAccessControlContext(env, NULL);
                             }));
}
void privilegedIndex(TarvosaThreadContext* ct, TarvosaObject) {
  // Calls no VM entry and so needs no native frame; it hands the program the thread's current
  // index so that Java code can record it at different points.
  tarvosaInterpreter_pushInt(ct, ct->privilegedIndex);
}
void setDomain(TarvosaThreadContext* ct, TarvosaObject) {
  // Arguments come off in reverse order, the domain first and then the class that becomes the key.
  TarvosaObject domain = tarvosaInterpreter_popRef(ct);
  domains[tarvosaInterpreter_popRef(ct)] = domain;
}
// Class.getProtectionDomain0, reached through the JNI call of the access-control walk.
void protectionDomain(TarvosaThreadContext* ct, TarvosaObject) {
  // A class that was never given a domain answers null rather than failing.
  auto found = domains.find(tarvosaInterpreter_popRef(ct));
  tarvosaInterpreter_pushRef(ct, found == domains.end() ? NULL : found->second);
}

// SetUp offers this whole table once for each of three classes and wants at least one binding from
// each. The two getCallerClass rows differ only in their signature, so the signature decides which
// of them asks with -1 and which with a depth.
const TestNativeBinding kNatives[] = {
    {"stack/Probe", "callerClass", "(I)Ljava/lang/Class;", callerAtDepth},
    {"stack/Probe", "classContext", "()[Ljava/lang/Class;", classContext},
    {"stack/Probe", "currentLoader", "()Ljava/lang/Object;", currentLoader},
    {"stack/Probe", "latestUserLoader", "()Ljava/lang/Object;", latestUserLoader},
    {"stack/Probe", "doPrivileged", "(Ljava/lang/Object;Lstack/Context;Z)Ljava/lang/Object;",
     doPrivileged},
    {"stack/Probe", "stackContext", "()Lstack/Context;", stackContext},
    {"stack/Probe", "privilegedIndex", "()I", privilegedIndex},
    {"stack/Probe", "setDomain", "(Ljava/lang/Class;Lstack/Domain;)V", setDomain},
    {"stack/Reflection", "getCallerClass", "()Ljava/lang/Class;", callerSensitive},
    {"stack/Reflection", "getCallerClass", "(I)Ljava/lang/Class;", callerAtDepth},
    {"java/lang/Class", "getProtectionDomain0", "()Ljava/security/ProtectionDomain;",
     protectionDomain},
};

// Ties one entry of the VM's slot table to a class or method of the program. SetUp looks each one
// up and stores it, so a renamed class or changed signature in the program fails there, before any
// test body runs.
struct Member {
  int slot;
  const char* cls;
  const char* name;  // NULL for the class itself
  // Selects among overloads, as with the two getCallerClass methods; NULL when the row stands for
  // a class.
  const char* signature;
};

// The program's stand-ins in the slots of the class library's classes and members.
const Member kStandIns[] = {
    {TARVOSA_SLOT_MAGIC_ACCESSOR, "stack/AccessorBase", NULL, NULL},
    {TARVOSA_SLOT_METHOD_ACCESSOR_IMPL, "stack/AccessorBase", NULL, NULL},
    {TARVOSA_SLOT_METHOD_INVOKE, "stack/Invoker", "invoke", "()Ljava/lang/Class;"},
    {TARVOSA_SLOT_DELEGATING_ACCESSOR_INVOKE, "stack/Invoker", "depth", "(I)Ljava/lang/Class;"},
    {TARVOSA_SLOT_GET_CALLER_CLASS, "stack/Reflection", "getCallerClass", "()Ljava/lang/Class;"},
    {TARVOSA_SLOT_GET_CALLER_CLASS_DEPTH, "stack/Reflection", "getCallerClass",
     "(I)Ljava/lang/Class;"},
    {TARVOSA_SLOT_EXCEPTION, "java/lang/Exception", NULL, NULL},
    {TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT, "stack/Context", NULL, NULL},
    {TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION, "stack/Wrapped", NULL, NULL},
    {TARVOSA_SLOT_PROTECTION_DOMAIN, "stack/Domain", NULL, NULL},
    {TARVOSA_SLOT_GET_PROTECTION_DOMAIN, "java/lang/Class", "getProtectionDomain0",
     "()Ljava/security/ProtectionDomain;"},
    {TARVOSA_SLOT_ACCESS_CONTROL_CONTEXT_INIT, "stack/Context", "<init>", "([Lstack/Domain;Z)V"},
    {TARVOSA_SLOT_PRIVILEGED_ACTION_RUN, "stack/Action", "run", "()Ljava/lang/Object;"},
    {TARVOSA_SLOT_PRIVILEGED_EXCEPTION_ACTION_RUN, "stack/ExceptionAction", "run",
     "()Ljava/lang/Object;"},
    {TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION_INIT, "stack/Wrapped", "<init>",
     "(Ljava/lang/Exception;)V"},
};

// 1 when every JNI function named (by its slot's offset) has been built by its group: the
// entries reach Java only through them.
#define JNI_SLOT(name) offsetof(JNINativeInterface_, name)
bool jniBuilt(std::initializer_list<size_t> slots) {
  // Filled once, on the first call, and shared by later tests. It starts out all NULL and each
  // group writes its own functions, so an entry that is still NULL afterwards belongs to a
  // function that no group has supplied.
  static const JNINativeInterface_ table = [] {
    JNINativeInterface_ t = {};
    tarvosaJNI_fillCoreFunctions(&t, 0);
    tarvosaJNI_fillCallFunctions(&t, 0);
    tarvosaJNI_fillFieldFunctions(&t, 0);
    tarvosaJNI_fillStringFunctions(&t, 0);
    tarvosaJNI_fillArrayFunctions(&t, 0);
    tarvosaJNI_fillClassFunctions(&t, 0);
    return t;
  }();
  for (size_t slot : slots) {
    // The offset counts bytes, so it is added to a char pointer before the entry is read as a
    // pointer.
    if (*reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&table) + slot) == NULL)
      return false;
  }
  return true;
}
// Local references come with the JNI core, NewLocalRef among them.
#define REQUIRE_JNI(...)                                                 \
  do {                                                                   \
    if (!jniBuilt({JNI_SLOT(NewLocalRef), __VA_ARGS__}))                 \
      GTEST_SKIP() << "JNI functions this test needs are not built yet"; \
  } while (0)

// Gives each test a VM of its own running the small Java program. A test calls a static method of
// the program, which reaches a native bound from kNatives, which in turn runs the entry under test
// through asNative; the answer travels back the same way and is compared by class name or by
// object.
class StackInspection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_GT(v.setWellKnownClasses(), 0);
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
    ASSERT_EQ(v.defineFromClassFiles("user", false), 0) << v.message();
    for (const char* cls : {"stack/Probe", "stack/Reflection", "java/lang/Class"})
      ASSERT_GT(v.bind(cls, kNatives, std::size(kNatives)), 0) << cls;
    for (const Member& m : kStandIns) {
      TarvosaObject cls = v.programClass(m.cls);
      ASSERT_NE(cls, nullptr) << m.cls;
      // A row without a member name stands for the class itself; the others are looked up as
      // methods.
      TarvosaObject member = m.name == NULL ? cls : v.findMethod(cls, m.name, m.signature);
      ASSERT_NE(member, nullptr) << m.cls << "." << m.name;
      vm->slots[m.slot] = tarvosaGC_toWord(member);
    }
    // kStandIns covers only classes and methods, so the one field slot is resolved by hand.
    TarvosaObject context = v.programClass("stack/Context");
    TarvosaObject field = v.findField(context, "privilegedContext", "Lstack/Context;");
    ASSERT_NE(field, nullptr);
    vm->slots[TARVOSA_SLOT_PRIVILEGED_CONTEXT] = tarvosaGC_toWord(field);
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ct->osThread.threadId = pthread_self();
    ct->jniEnvTable = tarvosaJNI_getFunctions();
    // -1 stands for no privileged call in progress; several tests check that the index returns to
    // it.
    ct->privilegedIndex = -1;
    // The map outlives a test while the VM does not, so entries left by an earlier test would be
    // pointers into a heap that is gone.
    domains.clear();
  }

  // Calls the static method; answers its object result, or NULL with *thrown set.
  TarvosaObject call(const char* cls, const char* name, const char* signature,
                     TarvosaObject* thrown = nullptr, int32_t argumentSlots = 0) {
    TarvosaObject uncaught = v.callStatic(cls, name, signature, argumentSlots);
    // Without a place to store it, an exception fails the test; a test that expects one passes
    // thrown and judges it itself.
    if (thrown != nullptr) *thrown = uncaught;
    else EXPECT_EQ(uncaught, nullptr) << cls << "." << name << ": " << describe(uncaught);
    // A method that threw left no result to pop. NULL can also be a genuine null result, so only
    // *thrown tells the two apart.
    if (uncaught != NULL) return NULL;
    return v.keep(tarvosaInterpreter_popRef(ct));
  }
  // The same for methods without arguments that return an int. -1000 marks a call that threw and
  // differs from the 0 the tests expect, so a failure cannot pass for a result.
  int32_t callInt(const char* cls, const char* name) {
    TarvosaObject uncaught = v.callStatic(cls, name, "()I", 0);
    EXPECT_EQ(uncaught, nullptr) << cls << "." << name << ": " << describe(uncaught);
    return uncaught == NULL ? tarvosaInterpreter_popInt(ct) : -1000;
  }
  // Builds "class: message", with class names in slash form and the word null for an absent
  // message, as in "java/lang/NullPointerException: null". The expected texts in the tests follow
  // this form exactly.
  std::string describe(TarvosaObject throwable) {
    if (throwable == NULL) return "nothing thrown";
    TarvosaObject message = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    return nameOf(tarvosaObject_class(throwable)) + ": " +
           (message == NULL ? "null" : ClassesVM::javaString(message));
  }
  std::string nameOf(TarvosaObject cls) {
    return cls == NULL ? "null" : ClassesVM::text(ct, tarvosaClass_name(cls));
  }

  // Must stay ahead of ct and vm: members are initialised in the order of declaration, and those
  // two copy their pointers out of it.
  ProgramVM v{ClassesVM::kHeapBytes, ClassesVM::kStackSlots};
  TarvosaThreadContext* ct = v.ct;
  TarvosaVMData* vm = v.vm;
};

TEST_F(StackInspection, CallerOfCallerSensitiveSkipsReflection) {
  REQUIRE_JNI(JNI_SLOT(NewLocalRef));
  EXPECT_EQ(nameOf(call("stack/Callers", "direct", "()Ljava/lang/Class;")), "stack/Callers");
  // Method.invoke's and an accessor's frames lie between Front and the caller-sensitive method.
  EXPECT_EQ(nameOf(call("stack/Front", "reflected", "()Ljava/lang/Class;")), "stack/Front");
}

TEST_F(StackInspection, CallerSensitiveProtocolViolations) {
  REQUIRE_JNI(JNI_SLOT(FindClass), JNI_SLOT(ThrowNew));
  struct Case {
    const char* method;
    const char* thrown;
  } cases[] = {
      {"unmarked",
       "java/lang/InternalError: Caller of Reflection.getCallerClass not @CallerSensitive"},
      {"notFromReflection",
       "java/lang/InternalError: JVM_GetCallerClass not called from Reflection.getCallerClass"},
  };
  for (const Case& c : cases) {
    TarvosaObject thrown = NULL;
    // The result is ignored because it is NULL whenever something was thrown; the whole check
    // rests on the exception's class and message.
    call("stack/Callers", c.method, "()Ljava/lang/Class;", &thrown);
    EXPECT_EQ(describe(thrown), c.thrown) << c.method;
  }
}

TEST_F(StackInspection, CallerAtDepthSkipsInvokeFrames) {
  REQUIRE_JNI(JNI_SLOT(NewLocalRef));
  // Depth 0 is the class whose native asks, depth 1 the program's method, with no entry for
  // stack/Invoker. Depth 2 lies past the last Java frame and gives null instead of an exception.
  const char* expected[] = {"stack/Reflection", "stack/Callers", "null"};
  for (int32_t depth = 0; depth < 3; depth++) {
    // The argument has to be on the operand stack before the call, and the trailing 1 tells
    // callStatic how many slots belong to it.
    tarvosaInterpreter_pushInt(ct, depth);
    TarvosaObject cls = call("stack/Callers", "depth", "(I)Ljava/lang/Class;", nullptr, 1);
    EXPECT_EQ(nameOf(cls), expected[depth]) << "depth " << depth;
  }
}

TEST_F(StackInspection, ClassContextStartsBelowTheNative) {
  REQUIRE_JNI(JNI_SLOT(NewObjectArray), JNI_SLOT(SetObjectArrayElement));
  TarvosaObject classes = call("stack/Callers", "context", "()[Ljava/lang/Class;");
  ASSERT_NE(classes, nullptr);
  // The native's own class, stack/Probe, does not appear. The array runs from the newest frame to
  // the oldest, so its direct caller comes first.
  ASSERT_EQ(tarvosaArray_length(classes), 2);
  EXPECT_EQ(nameOf(tarvosaArray_getRef(classes, 0)), "stack/Invoker");
  EXPECT_EQ(nameOf(tarvosaArray_getRef(classes, 1)), "stack/Callers");
}

TEST_F(StackInspection, ClassLoadersOfTheStack) {
  REQUIRE_JNI(JNI_SLOT(NewLocalRef));
  struct Case {
    const char* cls;
    const char* method;
    bool userLoader;
  } cases[] = {
      {"user/User", "current", true},
      {"user/User", "latest", true},
      {"stack/Callers", "currentLoader", false},
      // A generated accessor is not user code, even under a user loader.
      {"user/GeneratedAccessor", "latest", false},
  };
  for (const Case& c : cases) {
    TarvosaObject loader = call(c.cls, c.method, "()Ljava/lang/Object;");
    // Compares the object itself, not its class: the answer must be the very loader that the
    // program uses, or null where no user loader is found.
    EXPECT_EQ(loader, c.userLoader ? v.programLoader : nullptr) << c.cls << "." << c.method;
  }
}

TEST_F(StackInspection, AccessControlContextOfTheStack) {
  REQUIRE_JNI(JNI_SLOT(CallObjectMethod), JNI_SLOT(ExceptionCheck), JNI_SLOT(DeleteLocalRef),
              JNI_SLOT(GetArrayLength), JNI_SLOT(NewObjectArray), JNI_SLOT(SetObjectArrayElement),
              JNI_SLOT(NewObject), JNI_SLOT(SetObjectField));
  // SetUp emptied the domain map, and only the program's calls of Probe.setDomain fill it, so this
  // runs before the contexts are asked for.
  ASSERT_EQ(v.callStatic("stack/Access", "setUp", "()V", 0), nullptr);
  // The contexts are inspected by the program's own Java code, which reports its verdict as a
  // number; 0 is the one that passes.
  EXPECT_EQ(callInt("stack/Access", "plain"), 0);
  EXPECT_EQ(callInt("stack/Access", "privileged"), 0);
  EXPECT_EQ(callInt("stack/Access", "privilegedWithContext"), 0);
  EXPECT_EQ(ct->privilegedIndex, -1);
}

TEST_F(StackInspection, NestedContextsRestoreInOrder) {
  REQUIRE_JNI(JNI_SLOT(CallObjectMethod));
  // The program samples the index four times: outside, in the outer privileged call, in the inner
  // one, and after both. Values such as -1, 30, 75, -1 pass; -1, 30, 30, -1 would mean that the
  // inner call did not set an index of its own.
  TarvosaObject indices = call("stack/Access", "nested", "()[I");
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(tarvosaArray_getInt(indices, 0), -1);
  EXPECT_GE(tarvosaArray_getInt(indices, 1), 0);
  EXPECT_GT(tarvosaArray_getInt(indices, 2), tarvosaArray_getInt(indices, 1));
  EXPECT_EQ(tarvosaArray_getInt(indices, 3), -1);
}

TEST_F(StackInspection, PrivilegedExceptionsAndWrapping) {
  REQUIRE_JNI(JNI_SLOT(CallObjectMethod), JNI_SLOT(ExceptionOccurred), JNI_SLOT(ExceptionClear),
              JNI_SLOT(IsInstanceOf), JNI_SLOT(NewObject), JNI_SLOT(Throw));
  // With wrapping on, a checked exception arrives inside stack/Wrapped with the original as its
  // cause, while a runtime exception and an error come through as they are.
  struct Case {
    // Passed to the program as the argument that selects what the action throws; 0, used after the
    // loop, makes it return normally.
    int32_t kind;
    const char* thrown;
    const char* cause;
  } cases[] = {
      {1, "stack/Wrapped", "stack/Checked"},
      {2, "java/lang/IllegalStateException", NULL},
      {3, "java/lang/InternalError", NULL},
  };
  for (const Case& c : cases) {
    tarvosaInterpreter_pushInt(ct, c.kind);
    TarvosaObject thrown = NULL;
    call("stack/Access", "wrapped", "(I)Ljava/lang/Object;", &thrown, 1);
    ASSERT_NE(thrown, nullptr) << c.kind;
    EXPECT_EQ(nameOf(tarvosaObject_class(thrown)), c.thrown);
    TarvosaObject cause = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_CAUSE);
    // A NULL in the table means that the cause is not looked at, not that there must be none.
    if (c.cause != NULL) {
      EXPECT_EQ(nameOf(cause == NULL ? NULL : tarvosaObject_class(cause)), c.cause);
    }
  }
  tarvosaInterpreter_pushInt(ct, 0);
  TarvosaObject done = call("stack/Access", "wrapped", "(I)Ljava/lang/Object;", nullptr, 1);
  EXPECT_EQ(done == NULL ? "" : ClassesVM::javaString(done), "done");
  // Checked after three exits by exception and one normal return, so an exit that failed to
  // restore the index would show here.
  EXPECT_EQ(ct->privilegedIndex, -1);
}

TEST_F(StackInspection, NullActionThrowsNullPointerException) {
  REQUIRE_JNI(JNI_SLOT(FindClass), JNI_SLOT(ThrowNew));
  TarvosaObject thrown = NULL;
  call("stack/Access", "noAction", "()Ljava/lang/Object;", &thrown);
  EXPECT_EQ(describe(thrown), "java/lang/NullPointerException: null");
}

TEST_F(StackInspection, UnsupportedQueriesThrowInternalError) {
  REQUIRE_JNI(JNI_SLOT(FindClass), JNI_SLOT(ThrowNew));
  struct Case {
    // One function type for entries with different results: the two depth queries return a jint,
    // which is widened and cast to a reference. That works only because a failing query answers 0,
    // which reads as null; another number would be taken for a handle.
    std::function<jobject(JNIEnv*)> entry;
    const char* thrown;
  } cases[] = {
      {[](JNIEnv* env) { return jobject(intptr_t(JVM_ClassDepth(env, NULL))); },
       "java/lang/InternalError: NYI: JVM_ClassDepth not implemented"},
      {[](JNIEnv* env) { return jobject(intptr_t(JVM_ClassLoaderDepth(env))); },
       "java/lang/InternalError: NYI: JVM_ClassLoaderDepth not implemented"},
      {[](JNIEnv* env) { return jobject(JVM_CurrentLoadedClass(env)); },
       "java/lang/InternalError: NYI: JVM_CurrentLoadedClass not implemented"},
  };
  // Only lends the native frame a method to name. Its bound function is not run; the entry is
  // called directly in its place.
  TarvosaObject method =
      v.findMethod(v.programClass("stack/Probe"), "classContext", "()[Ljava/lang/Class;");
  for (const Case& c : cases) {
    EXPECT_EQ(asNative(ct, method, 0, c.entry), nullptr);
    // No Java code lies between the test and the entry, so the exception stays pending on the
    // thread and is fetched from there.
    TarvosaObject thrown = tarvosaException_getPending(ct);
    // Cleared before the next round, which would otherwise start with this exception still
    // pending.
    tarvosaException_setPending(ct, NULL);
    EXPECT_EQ(describe(thrown), c.thrown);
  }
}

}  // namespace
