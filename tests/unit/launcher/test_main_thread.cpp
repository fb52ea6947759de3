// Main Java thread start-up over the engine's program image: the argument array, the static calls
// from VM code and their error 18, binding Thread objects to records, the main-method search, and
// the ends of the second phase that need no class library (information option, no main class).
#include <string>
#include <vector>

#include "classes/class_writer.h"
#include "natives/natives_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/launch.h"
#include "tarvosa/main_thread.h"
#include "tarvosa/setup.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"

namespace {

constexpr uint16_t kPublic = 0x0001, kStatic = 0x0008;
constexpr uint8_t kAconstNull = TARVOSA_OP_ACONST_NULL, kAthrow = TARVOSA_OP_ATHROW,
                  kReturn = TARVOSA_OP_RETURN, kPop = TARVOSA_OP_POP;
// Descriptor the launcher looks for: one String array in, nothing out. A method named main with
// another descriptor does not count.
constexpr const char* kMain = "([Ljava/lang/String;)V";

// Adds a method whose body is the given bytecode. The limits are not worked out from the code, so
// the caller must make them fit: aconst_null followed by athrow needs a stack of 1, a static (I)V
// needs one local for its argument, and an instance method needs one more for the receiver.
void addMethod(ClassWriter& w, uint16_t flags, const char* name, const char* descriptor,
               uint16_t maxStack, uint16_t maxLocals, const std::vector<uint8_t>& code) {
  ClassWriter::Attribute body = w.code(maxStack, maxLocals, code);
  w.method(flags, name, descriptor).attributes.push_back(body);
}

class MainThread : public NativesTest {
 protected:
  // Defines the written class in the running VM and returns the kept object. A failure is recorded
  // without ending the test, because GoogleTest's fatal assertions cannot be used in a function
  // that returns a value; the VM's message is added to the report.
  TarvosaObject define(ClassWriter& w) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(w.bytes(), &cls), 0) << v.message();
    return v.keep(cls);
  }
  // Returns a copy, so the text stays readable after the error is cleared.
  std::string errorText() { return ct->vmErrorMessage; }
};

// ---- The argument array ------------------------------------------------------------------------

TEST_F(MainThread, ArgumentsBecomeAStringArrayWithEmptyStringsForNullEntries) {
  char first[] = "first", umlauts[] = "gr\xC3\xBC\xC3\x9F", empty[] = "";
  char* args[] = {first, NULL, umlauts, empty};
  // A count of 0 must give an empty array, not a null reference, although the same four entries
  // are still there. The count of 4 covers plain text, a null entry, multi-byte text and an empty
  // string.
  for (int32_t count : {0, 4}) {
    SCOPED_TRACE(count);
    v.vm->javaArgs = args;
    v.vm->javaArgCount = count;
    // The array is returned on the thread's Java stack, not through a parameter. Success leaves
    // exactly one new slot, and the pop below brings the height back to base for the next round.
    int32_t base = ct->stackTop;
    ASSERT_EQ(tarvosaVM_makeArgsArray(ct), 0) << v.message();
    ASSERT_EQ(ct->stackTop, base + 1);
    TarvosaObject array = tarvosaInterpreter_popRef(ct);
    TarvosaObject stringClass = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_STRING);
    // Classes are compared by identity: the array must have the loader's own String array class,
    // not merely one that looks like it.
    EXPECT_EQ(tarvosaObject_class(array), tarvosaLoader_getArrayClass(ct, stringClass));
    ASSERT_EQ(tarvosaArray_length(array), count);
    // UTF-8 decoded: u-umlaut and sharp s are the characters 0xFC and 0xDF.
    const char* expected[] = {"first", "", "gr\xFC\xDF", ""};
    for (int32_t i = 0; i < count; i++) {
      TarvosaObject s = tarvosaArray_getRef(array, i);
      // A null argument becomes an empty String object, never a null element, so the main method
      // can use each entry without a check.
      ASSERT_NE(s, nullptr) << i;
      EXPECT_EQ(tarvosaObject_class(s), stringClass);
      EXPECT_EQ(ClassesVM::javaString(s), expected[i]) << i;
    }
  }
}

// ---- Static calls from VM code --------------------------------------------------------------

// start/Calls: ok()V returns, boom()V throws NullPointerException, take(I)V pops its argument.
// start/BadInit: its static initializer throws, so no method of it can run.
class StaticCalls : public MainThread {
 protected:
  // Defining BadInit does not run its initializer. That happens at the first call of one of its
  // methods, which is why the definition succeeds here and the failure appears in the test.
  void SetUp() override {
    MainThread::SetUp();
    ClassWriter calls("start/Calls");
    addMethod(calls, kPublic | kStatic, "ok", "()V", 0, 0, {kReturn});
    // Throwing a null reference raises NullPointerException, so no exception class has to be
    // created or named in the bytecode.
    addMethod(calls, kPublic | kStatic, "boom", "()V", 1, 0, {kAconstNull, kAthrow});
    // The one local is the int argument, which the call moves from the caller's stack into the
    // method's frame.
    addMethod(calls, kPublic | kStatic, "take", "(I)V", 0, 1, {kReturn});
    callsClass = define(calls);
    ClassWriter bad("start/BadInit");
    addMethod(bad, kStatic, "<clinit>", "()V", 1, 0, {kAconstNull, kAthrow});
    addMethod(bad, kPublic | kStatic, "take", "(I)V", 0, 1, {kReturn});
    badClass = define(bad);
  }
  TarvosaObject callsClass = NULL, badClass = NULL;
};

// The caller pushes the arguments and the call consumes them, whether the method returns, throws
// or never starts because its class failed to initialize. For "take" the height goes from base to
// base + 1 and back to base. A Java exception is left pending for the caller to deal with, while
// an absent method gives only an error code.
TEST_F(StaticCalls, ResultsErrorsAndTheStackAfterwards) {
  struct Case {
    bool bad;
    const char* name;
    const char* signature;
    int32_t arguments;
    int32_t code;
    bool pending;
  } cases[] = {
      {false, "ok", "()V", 0, 0, false},
      {false, "take", "(I)V", 1, 0, false},
      {false, "boom", "()V", 0, TARVOSA_ERROR_JAVA_EXCEPTION, true},
      // The initializer's failure is the call's: the arguments are gone all the same.
      {true, "take", "(I)V", 1, TARVOSA_ERROR_JAVA_EXCEPTION, true},
      {false, "absent", "()V", 0, TARVOSA_ERROR_NO_SUCH_METHOD, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(c.bad ? " of BadInit" : ""));
    int32_t base = ct->stackTop;
    for (int32_t i = 0; i < c.arguments; i++) tarvosaInterpreter_pushInt(ct, 7);
    int32_t code = tarvosaInvoke_callStaticMethodByName(ct, c.bad ? badClass : callsClass, c.name,
                                                        c.signature);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(tarvosaException_isPending(ct) != 0, c.pending);
    // No height is expected when the method was not found, as no call took place to consume
    // anything.
    if (c.code != TARVOSA_ERROR_NO_SUCH_METHOD) {
      EXPECT_EQ(ct->stackTop, base);
    }
    // The error is also recorded in the thread context, so code further up can read it without the
    // return value.
    if (c.code == TARVOSA_ERROR_JAVA_EXCEPTION) {
      EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_JAVA_EXCEPTION);
    }
    // Both resets are needed before the next case: a leftover slot would shift its base, and a
    // pending exception would be taken for its own result.
    tarvosaInterpreter_truncateStack(ct, base);
    tarvosaError_clear(ct);
  }
}

// The raw call returns a flag, 0 or 1, and no error code. tarvosaError_fromPendingException turns
// the pending exception into an error code, and gives 0 once the exception has been cleared.
TEST_F(StaticCalls, RawCallAnswersWhetherAnExceptionIsPending) {
  TarvosaObject boom = v.findMethod(callsClass, "boom", "()V");
  TarvosaObject ok = v.findMethod(callsClass, "ok", "()V");
  // The returning method goes first, because the exception left by the throwing one would still be
  // pending.
  EXPECT_EQ(tarvosaInvoke_callStaticMethodRaw(ct, ok), 0);
  EXPECT_EQ(tarvosaInvoke_callStaticMethodRaw(ct, boom), 1);
  TarvosaObject thrown = tarvosaException_getPending(ct);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_NULL_POINTER_EXCEPTION));
  EXPECT_EQ(tarvosaError_fromPendingException(ct), TARVOSA_ERROR_JAVA_EXCEPTION);
  tarvosaError_clear(ct);
  EXPECT_EQ(tarvosaError_fromPendingException(ct), 0);
}

// ---- Thread objects and records ---------------------------------------------------------------

constexpr int kInternalThread = 4;

// Reads the record's address back from the Thread object's long field. The step through uintptr_t
// narrows the 64-bit value to the pointer size of the platform, and a zero field comes out as a
// null pointer.
TarvosaThreadContext* boundTo(TarvosaObject thread) {
  return reinterpret_cast<TarvosaThreadContext*>(static_cast<uintptr_t>(
      tarvosaMisc_load64(tarvosaGC_longFieldAddress(thread, kInternalThread))));
}

// The link runs both ways: the record names its object and holds a handle for it, and the object's
// field names the record. Each rebinding must clear the old partner's side too, or a record would
// keep a thread it no longer has. The records are zeroed apart from their VM, and ct only carries
// out the work.
TEST_F(MainThread, BindingMovesAThreadObjectAndItsRootBetweenRecords) {
  TarvosaThreadContext first = {}, second = {};
  first.vm = second.vm = ct->vm;
  TarvosaObject a = v.keep(tarvosaAlloc_allocObject(ct, 0, 8));
  TarvosaObject b = v.keep(tarvosaAlloc_allocObject(ct, 0, 8));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  // The return value is 1 for success here, not the 0 that the error-code functions use.
  ASSERT_EQ(tarvosaJavaThread_setJavaThread(ct, a, &first), 1);
  EXPECT_EQ(first.javaThread, a);
  EXPECT_NE(first.javaThreadHandle, nullptr);
  EXPECT_EQ(boundTo(a), &first);
  // Moving a to second lets first go.
  ASSERT_EQ(tarvosaJavaThread_setJavaThread(ct, a, &second), 1);
  EXPECT_EQ(first.javaThread, nullptr);
  EXPECT_EQ(first.javaThreadHandle, nullptr);
  EXPECT_EQ(second.javaThread, a);
  EXPECT_EQ(boundTo(a), &second);
  // Binding b to second unbinds a.
  ASSERT_EQ(tarvosaJavaThread_setJavaThread(ct, b, &second), 1);
  EXPECT_EQ(second.javaThread, b);
  EXPECT_EQ(boundTo(a), nullptr);
  EXPECT_EQ(boundTo(b), &second);
  // A NULL record unbinds the object. The record is found through the object's own field and is
  // cleared as well.
  ASSERT_EQ(tarvosaJavaThread_setJavaThread(ct, b, NULL), 1);
  EXPECT_EQ(second.javaThread, nullptr);
  EXPECT_EQ(second.javaThreadHandle, nullptr);
  EXPECT_EQ(boundTo(b), nullptr);
}

// ---- The main method ----------------------------------------------------------------------------

TEST_F(MainThread, MainIsTheFirstStaticOneUpTheSuperclasses) {
  ClassWriter base("start/Base");
  addMethod(base, kPublic | kStatic, "main", kMain, 0, 1, {kReturn});
  TarvosaObject baseClass = define(base);
  ClassWriter instance("start/Instance", "start/Base");
  // An instance method with the right name and descriptor must not end the search, so the result
  // for this class is Base's method. Its two locals are the receiver and the argument array.
  addMethod(instance, kPublic, "main", kMain, 0, 2, {kReturn});
  TarvosaObject instanceClass = define(instance);
  ClassWriter own("start/Own", "start/Base");
  addMethod(own, kPublic | kStatic, "main", kMain, 0, 1, {kReturn});
  TarvosaObject ownClass = define(own);
  ClassWriter other("start/Other");
  // Each of the two methods meets only half of the conditions: this one is static with the wrong
  // descriptor, the next has the right descriptor but is not static. The search must not combine
  // them.
  addMethod(other, kPublic | kStatic, "main", "()V", 0, 0, {kReturn});
  addMethod(other, kPublic, "main", kMain, 0, 2, {kReturn});
  TarvosaObject otherClass = define(other);

  struct Case {
    TarvosaObject cls;
    TarvosaObject declaring;  // NULL: none found
  } cases[] = {
      {baseClass, baseClass},
      {instanceClass, baseClass},
      {ownClass, ownClass},
      {otherClass, NULL},
  };
  for (const Case& c : cases) {
    TarvosaObject method = NULL;
    int32_t code = tarvosaVM_findMainMethod(ct, c.cls, &method);
    if (c.declaring == NULL) {
      EXPECT_EQ(code, TARVOSA_ERROR_NO_SUCH_METHOD);
      EXPECT_EQ(method, nullptr);
      // The error text is the bare name of the missing method.
      EXPECT_EQ(errorText(), "main");
      tarvosaError_clear(ct);
      continue;
    }
    ASSERT_EQ(code, 0);
    // The declaring class shows where the search stopped, which the method's name alone would not:
    // Instance must lead to Base, and Own to itself although Base has a main as well.
    EXPECT_EQ(tarvosaClass_memberClass(method), c.declaring);
    EXPECT_NE(tarvosaClass_memberFlags(method) & ACC_STATIC, 0u);
  }
}

// ---- The end of the second phase without a main class -----------------------------------------

TEST_F(MainThread, InformationOptionEndsWithCodeZeroAndNoMainClass) {
  // The main class named here does not exist. The empty error text afterwards shows that it was
  // not looked up, since the information option ends the start-up first.
  for (int32_t option : {1, 2, 3}) {
    v.vm->infoOption = option;
    v.vm->mainClass = "start/NotThere";
    // Set again in each round, because the round before left an exit code of 0 and a requested
    // exit.
    v.vm->exitCode = TARVOSA_EXIT_UNSET;
    v.vm->exitRequested = 0;
    // Starts as some non-null object, so the check below proves that the call clears it.
    TarvosaObject method = ct->javaThread;
    // The return value is non-zero although the recorded exit code is 0: the caller learns that
    // there is no method to run, and the process still ends as a success.
    EXPECT_EQ(tarvosaVM_loadMainMethod(ct, &method), 65) << option;
    EXPECT_EQ(method, nullptr);
    EXPECT_EQ(v.vm->exitCode, 0);
    EXPECT_EQ(v.vm->exitRequested, 1);
    EXPECT_EQ(errorText(), "");
    tarvosaError_clear(ct);
  }
}

TEST_F(MainThread, WithoutMainClassOrJarTheExitCodeIs72) {
  v.vm->infoOption = 0;
  v.vm->mainClass = NULL;
  v.vm->mainJar = NULL;
  // A code is recorded beforehand to show that 72 replaces it.
  v.vm->exitCode = 255;
  TarvosaObject method = NULL;
  EXPECT_EQ(tarvosaVM_loadMainMethod(ct, &method), TARVOSA_ERROR_NO_MAIN_CLASS);
  EXPECT_EQ(method, nullptr);
  EXPECT_EQ(v.vm->exitCode, 72);
  EXPECT_EQ(v.vm->exitRequested, 1);
  EXPECT_EQ(v.vm->priorityWarnings, 0);
}

TEST_F(MainThread, UnknownInformationOptionStopsTheVM) {
  // The options handled above are 1 to 3, so 4 is the first value without a case of its own. The
  // call ends the process, hence the death test.
  v.vm->infoOption = 4;
  TarvosaObject method = NULL;
  EXPECT_DEATH(tarvosaVM_loadMainMethod(ct, &method), "INTERNAL CASE ERROR");
}

}  // namespace
