// Java programs run end to end: each program's static main()I is called from VM code through
// the interpreter, and what it prints through the natives of prog/Out is compared with its
// expected text (java/expected/<name>.txt, ending with the result line).
#include <math.h>
#include <string.h>

#include <iterator>

#include "engine/program_vm.h"
#include "tarvosa/monitor.h"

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
const TestNativeBinding kOutNatives[] = {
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
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_EQ(v.bind("prog/Out", kOutNatives, std::size(kOutNatives)),
              static_cast<int32_t>(std::size(kOutNatives)));
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
    printed.clear();
  }

  // Runs the program's main()I; its result, or the uncaught exception, is the last line.
  void run(const std::string& name) {
    int32_t base = ct->stackTop;
    TarvosaObject uncaught = v.callStatic("prog/" + name, "main", "()I", 0);
    if (uncaught != NULL) {
      TarvosaObject message = tarvosaClass_objectAt(uncaught, TARVOSA_THROWABLE_DETAIL_MESSAGE);
      printed +=
          "uncaught " + classNameOf(ct, uncaught) + ": " + ClassesVM::javaString(message) + "\n";
    } else {
      ASSERT_EQ(ct->stackTop, base + 1) << "the int result";
      printed += "result " + std::to_string(tarvosaInterpreter_popInt(ct)) + "\n";
    }
    EXPECT_EQ(ct->stackTop, base);
    EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  }

  ProgramVM v{ClassesVM::kHeapBytes, kStackSlots};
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
