// Java programs run end to end: each program's static main()I is called from VM code through
// the interpreter, and what it prints through the natives of prog/Out is compared with its
// expected text (java/expected/<name>.txt, ending with the result line).
#include <math.h>
#include <string.h>

#include "classes/classes_fixture.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

// What the running program printed; the adapters run on the test's only thread.
std::string printed;

std::string hex(uint64_t value) {
  char text[24];
  snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string classNameOf(TarvosaThreadContext* ct, TarvosaObject object) {
  return ClassesVM::text(ct, tarvosaClass_name(tarvosaObject_class(object)));
}

// ---- Invoke adapters: each pops its arguments (the last first) and pushes its result --------

void printString(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject text = tarvosaInterpreter_popRef(ct);
  printed += text == NULL ? "null" : ClassesVM::javaString(text);
}
void printInt(TarvosaThreadContext* ct, TarvosaObject) {
  printed += std::to_string(tarvosaInterpreter_popInt(ct));
}
void printLong(TarvosaThreadContext* ct, TarvosaObject) {
  printed += std::to_string(tarvosaInterpreter_popLong(ct));
}
void printFloat(TarvosaThreadContext* ct, TarvosaObject) {
  uint32_t bits = static_cast<uint32_t>(tarvosaInterpreter_popInt(ct));
  float value;
  memcpy(&value, &bits, sizeof value);
  printed += isnan(value) ? "NaN" : hex(bits);
}
void printDouble(TarvosaThreadContext* ct, TarvosaObject) {
  uint64_t bits = static_cast<uint64_t>(tarvosaInterpreter_popLong(ct));
  double value;
  memcpy(&value, &bits, sizeof value);
  printed += isnan(value) ? "NaN" : hex(bits);
}
void printBoolean(TarvosaThreadContext* ct, TarvosaObject) {
  printed += tarvosaInterpreter_popInt(ct) != 0 ? "true" : "false";
}
void printChar(TarvosaThreadContext* ct, TarvosaObject) {
  printed += static_cast<char>(tarvosaInterpreter_popInt(ct));
}
void printClass(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject object = tarvosaInterpreter_popRef(ct);
  printed += object == NULL ? "null" : classNameOf(ct, object);
}
void printNewline(TarvosaThreadContext*, TarvosaObject) { printed += "\n"; }
void holdsLock(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject object = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushInt(ct, tarvosaMonitor_isOwner(ct, object) ? 1 : 0);
}
void nothing(TarvosaThreadContext*, TarvosaObject) {}

using TestAdapter = void (*)(TarvosaThreadContext*, TarvosaObject);
struct Binding {
  const char* cls;
  const char* name;
  const char* signature;
  TestAdapter adapter;
};
const Binding kBindings[] = {
    {"prog/Out", "print", "(Ljava/lang/String;)V", printString},
    {"prog/Out", "print", "(I)V", printInt},
    {"prog/Out", "print", "(J)V", printLong},
    {"prog/Out", "print", "(F)V", printFloat},
    {"prog/Out", "print", "(D)V", printDouble},
    {"prog/Out", "print", "(Z)V", printBoolean},
    {"prog/Out", "print", "(C)V", printChar},
    {"prog/Out", "printClass", "(Ljava/lang/Object;)V", printClass},
    {"prog/Out", "println", "()V", printNewline},
    {"prog/Out", "holds", "(Ljava/lang/Object;)Z", holdsLock},
    {"java/lang/Object", "registerNatives", "()V", nothing},
};

// The classes that VM code throws or tests against, by their slots of the VM record.
const std::pair<int, const char*> kWellKnown[] = {
    {TARVOSA_SLOT_OBJECT, "java/lang/Object"},
    {TARVOSA_SLOT_THROWABLE, "java/lang/Throwable"},
    {TARVOSA_SLOT_SERIALIZABLE, "java/io/Serializable"},
    {TARVOSA_SLOT_CLONEABLE, "java/lang/Cloneable"},
    {TARVOSA_SLOT_RUNTIME_EXCEPTION, "java/lang/RuntimeException"},
    {TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "java/lang/NullPointerException"},
    {TARVOSA_SLOT_CLASS_CAST_EXCEPTION, "java/lang/ClassCastException"},
    {TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION, "java/lang/ClassNotFoundException"},
    {TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "java/lang/ArrayIndexOutOfBoundsException"},
    {TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "java/lang/IndexOutOfBoundsException"},
    {TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, "java/lang/OutOfMemoryError"},
    {TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, "java/lang/NegativeArraySizeException"},
    {TARVOSA_SLOT_ARITHMETIC_EXCEPTION, "java/lang/ArithmeticException"},
    {TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "java/lang/IllegalMonitorStateException"},
    {TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, "java/lang/ArrayStoreException"},
    {TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "java/lang/IllegalArgumentException"},
    {TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION, "java/lang/reflect/InvocationTargetException"},
    {TARVOSA_SLOT_ABSTRACT_METHOD_ERROR, "java/lang/AbstractMethodError"},
    {TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR, "java/lang/IncompatibleClassChangeError"},
    {TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR, "java/lang/IllegalAccessError"},
    {TARVOSA_SLOT_LINKAGE_ERROR, "java/lang/LinkageError"},
    {TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR, "java/lang/NoClassDefFoundError"},
    {TARVOSA_SLOT_STACK_OVERFLOW_ERROR, "java/lang/StackOverflowError"},
    {TARVOSA_SLOT_UNSATISFIED_LINK_ERROR, "java/lang/UnsatisfiedLinkError"},
    {TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR, "java/lang/ExceptionInInitializerError"},
    {TARVOSA_SLOT_INSTANTIATION_EXCEPTION, "java/lang/InstantiationException"},
    {TARVOSA_SLOT_INTERRUPTED_EXCEPTION, "java/lang/InterruptedException"},
    {TARVOSA_SLOT_NO_SUCH_FIELD_ERROR, "java/lang/NoSuchFieldError"},
    {TARVOSA_SLOT_NO_SUCH_METHOD_ERROR, "java/lang/NoSuchMethodError"},
    {TARVOSA_SLOT_INTERNAL_ERROR, "java/lang/InternalError"},
    {TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION,
     "java/lang/StringIndexOutOfBoundsException"},
    {TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR, "java/lang/UnsupportedClassVersionError"},
    {TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION, "java/lang/UnsupportedOperationException"},
    {TARVOSA_SLOT_CLASS_FORMAT_ERROR, "java/lang/ClassFormatError"},
    {TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR, "java/lang/ClassCircularityError"},
    {TARVOSA_SLOT_ERROR, "java/lang/Error"},
    {TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR, "java/lang/BootstrapMethodError"},
};

std::string expectedOutput(const std::string& name) {
  std::vector<uint8_t> bytes = readFileBytes(std::string(PROGRAM_EXPECTED) + "/" + name + ".txt");
  return std::string(bytes.begin(), bytes.end());
}

class Programs : public ::testing::TestWithParam<const char*> {
 protected:
  // Deep recursion needs thousands of frames.
  static constexpr int32_t kStackSlots = 1 << 15;

  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ct->callMark = -1;
    for (const auto& [slot, name] : kWellKnown) {
      TarvosaObject cls = v.loaded(name);
      ASSERT_NE(cls, nullptr) << name;
      v.vm->slots[slot] = tarvosaGC_toWord(cls);
    }
    for (const char* cls : {"prog/Out", "java/lang/Object"}) ASSERT_NO_FATAL_FAILURE(bind(cls));
    printed.clear();
  }

  // Stores the test adapters in the native method records of the class.
  void bind(const char* className) {
    TarvosaObject cls = v.loaded(className);
    ASSERT_NE(cls, nullptr);
    int32_t bound = 0;
    for (const Binding& b : kBindings) {
      if (strcmp(b.cls, className) != 0) continue;
      TarvosaObject method = v.findMethod(cls, b.name, b.signature);
      ASSERT_NE(method, nullptr) << b.name << b.signature;
      ASSERT_NE(tarvosaClass_memberFlags(method) & ACC_NATIVE, 0u) << b.name << b.signature;
      tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER,
                         tarvosaWord_fromFunction(b.adapter));
      bound++;
    }
    EXPECT_GT(bound, 0);
  }

  // Initialises the program's class and calls its main()I; prints the result, or the uncaught
  // exception, as the last line.
  void run(const std::string& name) {
    TarvosaObject cls = v.loaded("prog/" + name);
    ASSERT_NE(cls, nullptr);
    TarvosaObject main = v.findMethod(cls, "main", "()I");
    ASSERT_NE(main, nullptr);
    int32_t base = ct->stackTop;
    if (tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW) == 1)
      tarvosaInvoke_callMethod(ct, main);
    TarvosaObject pending = tarvosaException_getPending(ct);
    if (pending != NULL) {
      TarvosaObject message = tarvosaClass_objectAt(pending, TARVOSA_THROWABLE_DETAIL_MESSAGE);
      printed +=
          "uncaught " + classNameOf(ct, pending) + ": " + ClassesVM::javaString(message) + "\n";
      tarvosaException_setPending(ct, NULL);
    } else {
      ASSERT_EQ(ct->stackTop, base + 1) << "the int result";
      printed += "result " + std::to_string(tarvosaInterpreter_popInt(ct)) + "\n";
    }
    EXPECT_EQ(ct->stackTop, base);
    EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  }

  ClassesVM v{tarvosaImage_classes, ClassesVM::kHeapBytes, kStackSlots};
  TarvosaThreadContext* ct = v.ct;
};

TEST_P(Programs, PrintItsExpectedOutput) {
  std::string name = GetParam();
  ASSERT_NO_FATAL_FAILURE(run(name));
  EXPECT_EQ(printed, expectedOutput(name));
}

INSTANTIATE_TEST_SUITE_P(Java, Programs,
                         ::testing::Values("Arith", "Switches", "Calls", "Exceptions", "InitOrder",
                                           "Monitors", "ArrayKinds", "TypeChecks", "Recursion"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
