// VM errors: the table of texts and classes, recording with and without a heap, turning errors into
// throwables, the printed report, the printing of causes and the fatal report.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/records_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/vm.h"

namespace {

// Follows a VM error from its code to its report or throwable, in three stages: the name lookup
// without a thread, a thread whose VM has no heap or classes, and a thread with both. Apart from
// the table and fatal tests, the state under test lives in the thread context: the error code, a
// plain text buffer, a pending exception and, with a heap, a Java string in the Java thread
// object. A test records with tarvosaError_set or sets a pending exception, then consumes that
// state through tarvosaError_print or tarvosaError_toException. Consuming resets the code to
// TARVOSA_ERROR_NONE, so the recording has to be repeated before another report.
TEST(ErrorName, EveryCode) {
  // The position in this table is the error code: index 2 is "Not enough memory", 18 is "Java
  // exception" and 34 is "File not found". A text inserted in the middle shifts the codes of those
  // after it, including the plain numbers in the rows of ThrowableClassPerCode.
  const char* const expected[] = {
      "none",
      "unknown",
      "Not enough memory",
      "Lock memory failed",
      "Initializing native code failed",
      "ROM init error",
      "Initializing arguments failed",
      "Invalid argument",
      "Initializing profiling failed",
      "Initializing classes failed",
      "Initializing VM scheduler failed",
      "Initializing VM exit signal failed",
      "C stack overflow",
      "Failed to start sync thread",
      "Failed to start VM thread",
      "Failed to terminate sync thread",
      "Failed to terminate VM thread",
      "Java stack overflow",
      "Java exception",
      "No main class",
      "Class not found",
      "Incompatible class change error",
      "Illegal access error",
      "Class format error",
      "Unsupported class version",
      "No class def found",
      "State of super class is ERROR",
      "Class redefined",
      "Class has wrong name",
      "Class circularity",
      "Too many dynamic types, try option -large or a higher value for -numDynamicTypes",
      "LINK ERROR: Could not find class referenced in constant pool",
      "LINK ERROR: Recursive link failure",
      "Input/Output error",
      "File not found",
      "Exception in initializer",
      "Exception occurred in handler of an uncaught Java exception",
      "Unknown input/output stream",
      "Could not find field",
      "Could not find method",
      "Unsatisfied linkage",
      "Global Java strings are not sorted",
      "Illegal byte code",
      "Unknown Java type",
      "Error while creating Java thread object of type java.lang.Thread",
      "Initializing compiled code failed",
      "Fatal error occurred in JNI code",
      "Attaching Java thread to native thread failed",
      "Tried to use a thread that is not in state UNUSED or UNUSED_AND_SLEEPING",
      "Native method did not clean up Java stack properly",
      "Tried to get data from empty scope stack",
      "Unaligned block in compiled code",
      "Accessed block in compiled code is outside of heap memory",
      "Accessed block in compiled code is NULL",
      "Block index in compiled code is out of range",
      "Accessed block in compiled code must be a reference",
      "Accessed block in compiled code must not be a reference",
      "system failure",
      "No running thread",
      "Unexcepted terminatation of VM",
      "Terminating thread",
      "Error in JVMTI",
      "UTF-8 data is either broken or contains chars that do not fit in 16bit",
      "Enter monitor failed",
      "Exit monitor failed",
      ""};
  // Fails the build when a code is added or removed without its text, so the loop below cannot
  // read past the table.
  static_assert(sizeof expected / sizeof expected[0] == TARVOSA_ERROR_LAST + 1);
  for (int32_t code = 0; code <= TARVOSA_ERROR_LAST; code++) {
    EXPECT_STREQ(expected[code], tarvosaError_name(code)) << "code " << code;
  }
  // A code outside the table gives the same text as code 1 instead of an invalid read. INT32_MIN
  // is the extreme case: negating it would overflow.
  EXPECT_STREQ("unknown", tarvosaError_name(TARVOSA_ERROR_BUILDER_HOOK));
  EXPECT_STREQ("unknown", tarvosaError_name(-1));
  EXPECT_STREQ("unknown", tarvosaError_name(INT32_MIN));
}

// A thread before the heap and the well-known classes exist.
struct BareThread : testing::Test {
  // The empty parentheses value-initialise the VM data, so in a plain struct the class slots start
  // out as zero. NoThrowableWhileClassesAreMissing relies on that.
  std::unique_ptr<TarvosaVMData> vm{new TarvosaVMData()};
  TarvosaThreadContext ct{};
  // The context borrows the VM data that the fixture owns. gtest builds a new fixture for each
  // test, so no recorded error carries over to the next one.
  void SetUp() override { ct.vm = vm.get(); }
};

TEST_F(BareThread, RecordingKeepsCodeAndPlainText) {
  // The recorded code is also the return value, which lets a caller record an error and return it
  // in one statement.
  EXPECT_EQ(TARVOSA_ERROR_OUT_OF_MEMORY,
            tarvosaError_set(&ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string"));
  EXPECT_EQ(TARVOSA_ERROR_OUT_OF_MEMORY, ct.vmErrorCode);
  EXPECT_STREQ("alloc string", ct.vmErrorMessage);

  EXPECT_EQ(TARVOSA_ERROR_IO, tarvosaError_setString(&ct, TARVOSA_ERROR_IO, NULL));
  EXPECT_EQ(TARVOSA_ERROR_IO, ct.vmErrorCode);
  EXPECT_STREQ("alloc string", ct.vmErrorMessage);  // setString leaves the text alone

  EXPECT_EQ(0, tarvosaError_clear(&ct));
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct.vmErrorCode);
}

// The caller's text may be a stack buffer that is gone or reused before the error is printed.
TEST_F(BareThread, RecordingCopiesTheTextAndCutsItToTheBuffer) {
  char text[32];
  snprintf(text, sizeof text, "file %s", "a.jar");
  tarvosaError_set(&ct, TARVOSA_ERROR_FILE_NOT_FOUND, text);
  // Overwriting the caller's buffer after recording would show up in the next check if the context
  // had kept the pointer instead of a copy.
  memset(text, 'x', sizeof text - 1);
  EXPECT_STREQ("file a.jar", ct.vmErrorMessage);
  testing::internal::CaptureStderr();
  tarvosaError_print(&ct, NULL);
  EXPECT_EQ("File not found: file a.jar\n", testing::internal::GetCapturedStderr());

  // The text is 10 characters longer than the buffer. One byte goes to the terminator, so the last
  // 11 characters are lost and TARVOSA_ERROR_MESSAGE_BYTES - 1 remain.
  std::string longer(TARVOSA_ERROR_MESSAGE_BYTES + 10, 'y');
  tarvosaError_set(&ct, TARVOSA_ERROR_IO, longer.c_str());
  EXPECT_EQ(longer.substr(0, TARVOSA_ERROR_MESSAGE_BYTES - 1), ct.vmErrorMessage);
  // In contrast to tarvosaError_setString, a NULL text here empties the buffer, so the old message
  // cannot be printed beside the new code.
  tarvosaError_set(&ct, TARVOSA_ERROR_IO, NULL);
  EXPECT_STREQ("", ct.vmErrorMessage);
}

// With the class slots empty there is no class to instantiate, so each code from -1 upwards gives
// null instead of a crash.
TEST_F(BareThread, NoThrowableWhileClassesAreMissing) {
  for (int32_t code = -1; code <= TARVOSA_ERROR_BUILDER_HOOK; code++) {
    EXPECT_EQ(nullptr, tarvosaError_newThrowable(&ct, code)) << "code " << code;
  }
  tarvosaError_set(&ct, TARVOSA_ERROR_CLASS_FORMAT, "bad class");
  EXPECT_EQ(nullptr, tarvosaError_toException(&ct));
  // The error is consumed even though no throwable came of it. A caller that gets null back can no
  // longer read the code from the context.
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct.vmErrorCode);
}

TEST_F(BareThread, PrintWritesOneLineAndClears) {
  struct Case {
    int32_t code;
    const char* message;
    const char* prefix;
    const char* line;
  };
  // The line is built from optional parts: a prefix brings "** ERROR: " in front of it, and a
  // message brings ": " before it. TARVOSA_ERROR_IO with a prefix and no message therefore ends
  // right after "Input/Output error". The text "a%sb%n" has to come out unchanged; used as a
  // format string, its %s would read an argument that was not passed.
  const Case cases[] = {
      {TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string",
       "shutdown failed: ", "** ERROR: shutdown failed: Not enough memory: alloc string\n"},
      {TARVOSA_ERROR_IO, NULL,
       "initialization failed: ", "** ERROR: initialization failed: Input/Output error\n"},
      {TARVOSA_ERROR_FILE_NOT_FOUND, "a%sb%n", NULL, "File not found: a%sb%n\n"},
      {TARVOSA_ERROR_JAVA_EXCEPTION, NULL,
       "NewStringUTF8: ", "** ERROR: NewStringUTF8: Java exception\n"},
  };
  for (const Case& c : cases) {
    tarvosaError_set(&ct, c.code, c.message);
    testing::internal::CaptureStderr();
    tarvosaError_print(&ct, c.prefix);
    EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
    EXPECT_EQ(TARVOSA_ERROR_NONE, ct.vmErrorCode);
  }
}

// EXPECT_DEATH runs the call in a child process, so the abort does not end the test run, and
// matches the pattern against the child's stderr. The ^ demands that the report is the first thing
// written.
TEST(ErrorFatal, ReportTextThenAbort) {
  EXPECT_DEATH(tarvosaError_fatal(TARVOSA_FATAL_HALT, "Cannot create Win32 string heap"),
               "^HALT: Cannot create Win32 string heap!\nTarvosa Aborted.\n");
  EXPECT_DEATH(tarvosaError_fatalNotImplemented("JNI_CreateJavaVM"),
               "^INTERNAL NYI ERROR: function 'JNI_CreateJavaVM' not yet implemented!\n");
  EXPECT_DEATH(tarvosaError_fatalUnhandledCase(), "^INTERNAL CASE ERROR: unhandled switch-case!\n");
}

// ---- Errors of a thread with a heap and a Java thread object ----------------------------------

class ErrorHeap : public RecordsTest {
 protected:
  // The base class has to set up first, because the Java thread object bound afterwards is itself
  // an object on the heap.
  void SetUp() override {
    RecordsTest::SetUp();
    bindJavaThread();
  }

  // The Java form of the error text, kept in the Java thread object. It is null after a clear, and
  // also when the string could not be allocated.
  TarvosaObject detail() { return fieldObject(javaThread, TARVOSA_THREAD_DETAIL_ERROR_MSG); }

  // A NULL message gives a throwable without a detail message, which the printer shows as the bare
  // class name with no colon.
  TarvosaObject makeThrowable(const char* className, const char* message) {
    TarvosaObject text = message != NULL ? makeString(message) : NULL;
    return tarvosaException_newException(ct, makeClass(className), text);
  }

  // Fills the well-known exception class slots with classes of their own.
  void loadExceptionClasses() {
    // Walks the slot numbers between the two names, so the exception slots have to stay
    // contiguous. Each slot gets a class of its own, so that picking a wrong slot shows as a
    // different class.
    for (int slot = TARVOSA_SLOT_NULL_POINTER_EXCEPTION;
         slot <= TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR; slot++) {
      // A slot stores an encoded word, not a pointer, so the object is converted here and read
      // back through slotClass.
      t.vm->slots[slot] = tarvosaGC_toWord(makeClass("slot" + std::to_string(slot)));
    }
  }
  TarvosaObject slotClass(int slot) { return tarvosaVM_slotObject(t.vm, slot); }

  // Recording a non-zero code leaves a pending exception in place, so a test can set one before
  // calling this and see it in the report.
  std::string printed(int32_t code, const char* message, const char* prefix) {
    tarvosaError_set(ct, code, message);
    testing::internal::CaptureStderr();
    tarvosaError_print(ct, prefix);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(ErrorHeap, ThrowableClassPerCode) {
  loadExceptionClasses();
  struct Row {
    int32_t code;
    int slot;
  };
  // Lists the codes that have a class of their own; the numbers are positions in the text table of
  // EveryCode. Code 17, "Java stack overflow", is here, while code 12, "C stack overflow", is not
  // and so expects InternalError.
  const Row rows[] = {
      {1, TARVOSA_SLOT_INTERNAL_ERROR},
      {2, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR},
      {17, TARVOSA_SLOT_STACK_OVERFLOW_ERROR},
      {20, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION},
      {21, TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR},
      {22, TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR},
      {23, TARVOSA_SLOT_CLASS_FORMAT_ERROR},
      {24, TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR},
      {25, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
      {26, TARVOSA_SLOT_LINKAGE_ERROR},
      {27, TARVOSA_SLOT_LINKAGE_ERROR},
      {28, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
      {29, TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR},
      {31, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
      {32, TARVOSA_SLOT_LINKAGE_ERROR},
      {35, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
      {38, TARVOSA_SLOT_NO_SUCH_FIELD_ERROR},
      {39, TARVOSA_SLOT_NO_SUCH_METHOD_ERROR},
      {40, TARVOSA_SLOT_UNSATISFIED_LINK_ERROR},
  };
  for (int32_t code = -1; code <= TARVOSA_ERROR_BUILDER_HOOK; code++) {
    // Codes without a row fall back to InternalError, and that includes -1 and the codes beyond
    // the text table.
    int expectedSlot = TARVOSA_SLOT_INTERNAL_ERROR;
    for (const Row& row : rows) {
      if (row.code == code) expectedSlot = row.slot;
    }
    // The throwable takes its class from the code argument but its message from the thread, so the
    // text has to be recorded first.
    tarvosaError_set(ct, code, "why");
    TarvosaObject throwable = tarvosaError_newThrowable(ct, code);
    // These two codes give no new throwable: NONE is no error, and JAVA_EXCEPTION stands for the
    // exception that is already pending.
    if (code == TARVOSA_ERROR_NONE || code == TARVOSA_ERROR_JAVA_EXCEPTION) {
      EXPECT_EQ(nullptr, throwable) << "code " << code;
      continue;
    }
    ASSERT_NE(nullptr, throwable) << "code " << code;
    EXPECT_EQ(slotClass(expectedSlot), tarvosaObject_class(throwable)) << "code " << code;
    EXPECT_EQ(u"why", charsOf(fieldObject(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE)));
  }
}

TEST_F(ErrorHeap, SetKeepsTheTextAsJavaStringLiterally) {
  // The text is data, not a format. Both the plain copy and the Java string have to keep the
  // percent sequences as they are.
  const char* text = "bad %s %n %C arg";
  EXPECT_EQ(TARVOSA_ERROR_INVALID_ARGUMENT,
            tarvosaError_set(ct, TARVOSA_ERROR_INVALID_ARGUMENT, text));
  EXPECT_STREQ(text, ct->vmErrorMessage);
  ASSERT_NE(nullptr, detail());
  EXPECT_EQ(u"bad %s %n %C arg", charsOf(detail()));

  TarvosaObject given = makeString("given");
  tarvosaError_setString(ct, TARVOSA_ERROR_IO, given);
  // The given string object itself is stored. The plain buffer still holds the previous text, so
  // after setString the two forms can differ.
  EXPECT_EQ(given, detail());
  EXPECT_STREQ(text, ct->vmErrorMessage);
}

TEST_F(ErrorHeap, SetOfCodeZeroClearsPendingExceptionAndText) {
  tarvosaError_set(ct, TARVOSA_ERROR_IO, "io");
  tarvosaException_setPending(ct, makeThrowable("java/lang/Foo", "msg"));
  // Code zero acts as a full clear: the pending exception and the Java string go together with the
  // code.
  EXPECT_EQ(0, tarvosaError_set(ct, TARVOSA_ERROR_NONE, NULL));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));
  EXPECT_EQ(nullptr, detail());
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct->vmErrorCode);
}

TEST_F(ErrorHeap, SetWithoutMemoryKeepsPlainText) {
  // Leaves a Java string behind, so that the next recording has an old one to get rid of.
  tarvosaError_set(ct, TARVOSA_ERROR_IO, "earlier");
  t.exhaust();
  EXPECT_EQ(TARVOSA_ERROR_OUT_OF_MEMORY,
            tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string"));
  // No string can be allocated for the new text. The old one must be dropped, or "earlier" would
  // be reported for the out-of-memory error; the plain copy carries the text instead.
  EXPECT_EQ(nullptr, detail());
  EXPECT_STREQ("alloc string", ct->vmErrorMessage);
  EXPECT_EQ(TARVOSA_ERROR_OUT_OF_MEMORY, ct->vmErrorCode);
}

TEST_F(ErrorHeap, ToExceptionWrapsPendingExceptionAsCause) {
  loadExceptionClasses();
  TarvosaObject pending = makeThrowable("java/lang/Foo", "msg");
  tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string");
  tarvosaException_setPending(ct, pending);
  TarvosaObject result = tarvosaError_toException(ct);
  ASSERT_NE(nullptr, result);
  EXPECT_EQ(slotClass(TARVOSA_SLOT_OUT_OF_MEMORY_ERROR), tarvosaObject_class(result));
  // The recorded error becomes the outer throwable and the pending exception its cause, the very
  // same object, so neither of the two failures is lost.
  EXPECT_EQ(pending, fieldObject(result, TARVOSA_THROWABLE_CAUSE));
  EXPECT_EQ(u"alloc string", charsOf(fieldObject(result, TARVOSA_THROWABLE_DETAIL_MESSAGE)));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));
  EXPECT_EQ(nullptr, detail());
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct->vmErrorCode);
}

TEST_F(ErrorHeap, ToExceptionOfJavaExceptionIsThePendingOne) {
  loadExceptionClasses();
  TarvosaObject pending = makeThrowable("java/lang/Foo", "msg");
  tarvosaError_set(ct, TARVOSA_ERROR_JAVA_EXCEPTION, NULL);
  tarvosaException_setPending(ct, pending);
  // This code only says that an exception is pending, so that object is returned as it is, without
  // a wrapper around it.
  EXPECT_EQ(pending, tarvosaError_toException(ct));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct->vmErrorCode);
}

TEST_F(ErrorHeap, OutOfMemoryLeavesThePreallocatedErrorAlone) {
  loadExceptionClasses();
  TarvosaObject shared = makeThrowable("java/lang/OutOfMemoryError", "shared");
  TarvosaObject sharedMessage = fieldObject(shared, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  t.vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] = tarvosaGC_toWord(shared);
  TarvosaObject pending = makeThrowable("java/lang/Foo", "msg");
  tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad class");
  tarvosaException_setPending(ct, pending);
  // The heap is exhausted last because the throwables, the class and the strings above all need
  // memory.
  t.exhaust();
  // The recorded code asks for a ClassFormatError, but with no memory for a new object the
  // preallocated error is returned in its place.
  EXPECT_EQ(shared, tarvosaError_toException(ct));
  EXPECT_EQ(sharedMessage, fieldObject(shared, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  // The preallocated object is shared between failures. Attaching the pending exception as its
  // cause would make later out-of-memory errors report this one.
  EXPECT_EQ(nullptr, fieldObject(shared, TARVOSA_THROWABLE_CAUSE));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct->vmErrorCode);
}

TEST_F(ErrorHeap, NewExceptionWithoutClassMakesInternalError) {
  loadExceptionClasses();
  // A null class falls back to InternalError, which needs the slots loaded above. The caller's
  // message is quoted inside the new one, so it still reaches the reader.
  TarvosaObject throwable = tarvosaException_newException(ct, NULL, makeString("x"));
  ASSERT_NE(nullptr, throwable);
  EXPECT_EQ(slotClass(TARVOSA_SLOT_INTERNAL_ERROR), tarvosaObject_class(throwable));
  EXPECT_EQ(u"newException called with null class argument, msg=='x'",
            charsOf(fieldObject(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE)));
}

TEST_F(ErrorHeap, PrintReportsTextAndExceptions) {
  EXPECT_EQ("** ERROR: shutdown failed: Not enough memory: alloc string\n",
            printed(TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string", "shutdown failed: "));
  EXPECT_EQ("File not found: a%sb%n\n", printed(TARVOSA_ERROR_FILE_NOT_FOUND, "a%sb%n", NULL));

  // With JAVA_EXCEPTION the pending exception is the error itself. It appears on the error line
  // with dots in its class name, and then as a stack trace with slashes.
  tarvosaException_setPending(ct, makeThrowable("java/lang/Foo", "msg"));
  EXPECT_EQ(
      "** ERROR: initialization failed: Java exception: java.lang.Foo: msg\njava/lang/Foo: msg\n",
      printed(TARVOSA_ERROR_JAVA_EXCEPTION, NULL, "initialization failed: "));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));

  // A failed Java call leaves its exception pending with no VM error recorded: it is the error.
  tarvosaException_setPending(ct, makeThrowable("java/lang/Foo", "late"));
  testing::internal::CaptureStderr();
  // The print before this one reset the code to NONE, so only the pending exception tells this
  // call that there is something to report.
  tarvosaError_print(ct, "failed to load class 'a': ");
  EXPECT_EQ(
      "** ERROR: failed to load class 'a': Java exception: java.lang.Foo: late\n"
      "java/lang/Foo: late\n",
      testing::internal::GetCapturedStderr());
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));

  // Beside a different error, the pending exception is printed as "Caused by:".
  tarvosaException_setPending(ct, makeThrowable("java/lang/Foo", NULL));
  EXPECT_EQ(
      "** ERROR: shutdown failed: Not enough memory: alloc string\nCaused by: java/lang/Foo\n",
      printed(TARVOSA_ERROR_OUT_OF_MEMORY, "alloc string", "shutdown failed: "));
  EXPECT_EQ(nullptr, tarvosaException_getPending(ct));
  EXPECT_EQ(TARVOSA_ERROR_NONE, ct->vmErrorCode);
}

TEST_F(ErrorHeap, StackTraceFollowsCausesAndStopsAtALoop) {
  TarvosaObject a = makeThrowable("java/lang/A", "top");
  TarvosaObject b = makeThrowable("java/lang/B", NULL);
  TarvosaObject c = makeThrowable("java/lang/C", "inner");
  tarvosaGC_setRefField(ct, a, TARVOSA_THROWABLE_CAUSE, b);
  tarvosaGC_setRefField(ct, b, TARVOSA_THROWABLE_CAUSE, c);
  // Closes the loop a, b, c, a. The printer has to notice that it has already shown a and end with
  // the marker line; following the causes blindly would not terminate.
  tarvosaGC_setRefField(ct, c, TARVOSA_THROWABLE_CAUSE, a);
  testing::internal::CaptureStderr();
  tarvosaException_printStackTrace(ct, a);
  EXPECT_EQ(
      "java/lang/A: top\nCaused by: java/lang/B\nCaused by: java/lang/C: inner\n"
      "\t[CIRCULAR REFERENCE:java/lang/A: top]\n",
      testing::internal::GetCapturedStderr());

  // A cause field holding the throwable itself means no cause.
  tarvosaGC_setRefField(ct, c, TARVOSA_THROWABLE_CAUSE, c);
  testing::internal::CaptureStderr();
  tarvosaException_printStackTrace(ct, c);
  // Neither a "Caused by:" line nor the circular marker may appear for a throwable that is its own
  // cause.
  EXPECT_EQ("java/lang/C: inner\n", testing::internal::GetCapturedStderr());
}

}  // namespace
