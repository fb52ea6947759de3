// Java programs run end to end: each program's static main()I is called from VM code through
// the interpreter, and what it prints through the natives of prog/Out is compared with its
// expected text (java/expected/<name>.txt, ending with the result line).
#include <math.h>
#include <string.h>

#include <iterator>

#include "engine/program_vm.h"
#include "tarvosa/jvmti_hooks.h"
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
// A failing native: its exception is pending when it returns.
void raise(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject message = tarvosaInterpreter_popRef(ct);
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION);
  tarvosaException_setPending(ct, tarvosaException_newException(ct, cls, message));
}
void holdsLock(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject object = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushInt(ct, tarvosaMonitor_isOwner(ct, object) ? 1 : 0);
}
// Java code inside a native call: Out.twice(v), whose natives record their own saved pcs.
void callBack(TarvosaThreadContext* ct, TarvosaObject native) {
  int32_t v = tarvosaInterpreter_popInt(ct);
  TarvosaObject out = tarvosaClass_memberClass(native);
  TarvosaObject twice =
      tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(out), "twice", "(I)I");
  tarvosaInterpreter_pushInt(ct, v);
  tarvosaInvoke_callMethod(ct, twice);
}
void setNoHeap(TarvosaThreadContext* ct, TarvosaObject) {
  ct->noHeap = tarvosaInterpreter_popInt(ct);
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
    {"prog/Out", "raise", "(Ljava/lang/String;)V", raise},
    {"prog/Out", "callBack", "(I)I", callBack},
    {"prog/Out", "noHeap", "(Z)V", setNoHeap},
};

std::string expectedOutput(const std::string& name) {
  std::vector<uint8_t> bytes = readFileBytes(std::string(PROGRAM_EXPECTED) + "/" + name + ".txt");
  return std::string(bytes.begin(), bytes.end());
}

// Where a program's classes come from: the image (code run in place), or class files read at run
// time (code in byte arrays), whose code arrays may be block trees (the other loop).
enum class Form { kImage, kClassFile, kTreeCode };
struct Program {
  const char* name;
  Form form;
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

class Programs : public ::testing::TestWithParam<Program> {
 protected:
  // Deep recursion needs thousands of frames.
  static constexpr int32_t kStackSlots = 1 << 15;

  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
    if (GetParam().form != Form::kImage) {
      ASSERT_EQ(v.defineFromClassFiles("prog", GetParam().form == Form::kTreeCode), 0)
          << v.message();
    }
    ASSERT_EQ(v.bind("prog/Out", kOutNatives, std::size(kOutNatives)),
              static_cast<int32_t>(std::size(kOutNatives)));
    printed.clear();
  }

  // The program's code has the form asked for: in the image, in byte arrays, or (for the
  // methods longer than an array's first block) in block trees.
  void expectForm(const std::string& name) {
    TarvosaObject cls = v.programClass("prog/" + name);
    ASSERT_NE(cls, nullptr);
    Form form = GetParam().form;
    EXPECT_EQ((tarvosaClass_flags(cls) & ACC_CLASS_IN_ROM) != 0, form == Form::kImage);
    if (form == Form::kImage) return;
    bool trees = false;
    for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL;
         m = tarvosaClass_nextMember(m)) {
      TarvosaObject code = tarvosaClass_objectAt(m, TARVOSA_METHOD_BYTECODE);
      ASSERT_NE(code, nullptr);
      trees = trees || tarvosaArray_depth(code) > 0;
    }
    EXPECT_EQ(trees, form == Form::kTreeCode);
  }

  // Runs the program's main()I; its result, or the uncaught exception, is the last line.
  void run(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(expectForm(name));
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
    // No reference is left in the map above the stack top.
    for (int32_t i = base; i < kStackSlots; i++) ASSERT_EQ(ct->refMap[i], 0u) << "map slot " << i;
  }

  ProgramVM v{ClassesVM::kHeapBytes, kStackSlots};
  TarvosaThreadContext* ct = v.ct;
};

TEST_P(Programs, PrintItsExpectedOutput) {
  std::string name = GetParam().name;
  ASSERT_NO_FATAL_FAILURE(run(name));
  EXPECT_EQ(printed, expectedOutput(name));
}

constexpr const char* kNames[] = {"Arith",     "Switches",   "Calls",      "Exceptions",
                                  "InitOrder", "Monitors",   "ArrayKinds", "TypeChecks",
                                  "Recursion", "Fields",     "Garbage",    "NativeCallbacks",
                                  "PoolTwins", "SelfFields", "FusedSteps"};

std::vector<Program> programs() {
  std::vector<Program> all;
  for (Form form : {Form::kImage, Form::kClassFile, Form::kTreeCode})
    for (const char* name : kNames) all.push_back({name, form});
  return all;
}

std::string programName(const ::testing::TestParamInfo<Program>& info) {
  static const char* const forms[] = {"Image", "ClassFile", "TreeCode"};
  return std::string(info.param.name) + "_" + forms[static_cast<int>(info.param.form)];
}

INSTANTIATE_TEST_SUITE_P(Java, Programs, ::testing::ValuesIn(programs()), programName);

// While a tool watches instructions the loop runs each instruction of a fused step on its own,
// the fused opcode as the one it stands for: the output is the same. The tool posts no events.
class UnderATool : public Programs {};

TEST_P(UnderATool, FusedStepsRunOneInstructionAtATime) {
  v.vm->jvmtiEnabled = 1;
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 1;
  ASSERT_NO_FATAL_FAILURE(run(GetParam().name));
  v.vm->jvmtiEnabled = 0;
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 0;
  EXPECT_EQ(printed, expectedOutput(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Java, UnderATool,
                         ::testing::Values(Program{"FusedSteps", Form::kImage},
                                           Program{"FusedSteps", Form::kClassFile},
                                           Program{"FusedSteps", Form::kTreeCode},
                                           Program{"SelfFields", Form::kClassFile},
                                           Program{"Fields", Form::kImage},
                                           Program{"Fields", Form::kClassFile}),
                         programName);

// A no-heap thread's load of the receiver's array throws from every element step, in each form
// of the code; the same steps of another thread load the elements.
class NoHeapThread : public Programs {};

TEST_P(NoHeapThread, ElementStepsCheckTheArrayLoad) {
  v.vm->slots[TARVOSA_SLOT_MEMORY_ACCESS_ERROR] = v.vm->slots[TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR];
  ASSERT_NO_FATAL_FAILURE(expectForm("FusedSteps"));
  ASSERT_EQ(v.callStatic("prog/FusedSteps", "noHeapElements", "()I", 0), nullptr);
  EXPECT_EQ(tarvosaInterpreter_popInt(ct), 0);
  EXPECT_EQ(ct->noHeap, 0);
  const char* const caught = "no-heap caught java/lang/IllegalAccessError: null\n";
  // -1.25, 0.5 - 8, 0 and the element after the one increment that stored: 1.5.
  EXPECT_EQ(printed, std::string("bff4000000000000\n") + caught + "c01e000000000000\n" + caught +
                         "0\n" + caught + "3ff8000000000000\n");
}

INSTANTIATE_TEST_SUITE_P(Java, NoHeapThread,
                         ::testing::Values(Program{"FusedSteps", Form::kImage},
                                           Program{"FusedSteps", Form::kClassFile},
                                           Program{"FusedSteps", Form::kTreeCode}),
                         programName);

}  // namespace
