// Thread and class dumps against golden text: the blocking state line of a thread, and the
// slot-by-slot dump of hand-built stacks (none, a native frame, an interpreted instance method
// with its arguments and a local); the class dump of no class.
#include <stdarg.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/dumps.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kPublic = 0x0001;

// gen/Dump.work(II)V: maxLocals 4 (this, two ints, sum), lines 20 and 21 from pc 0 and 2, and
// local-variable names for this and sum.
std::vector<uint8_t> dumpClass() {
  ClassWriter w("gen/Dump");
  ClassWriter::Attribute locals{"LocalVariableTable", {}};
  ClassWriter::put2(locals.payload, 2);
  for (auto [name, descriptor, slot] :
       {std::tuple<const char*, const char*, uint16_t>{"this", "Lgen/Dump;", 0}, {"sum", "I", 3}}) {
    ClassWriter::put2(locals.payload, 0);
    ClassWriter::put2(locals.payload, 4);
    ClassWriter::put2(locals.payload, w.utf8(name));
    ClassWriter::put2(locals.payload, w.utf8(descriptor));
    ClassWriter::put2(locals.payload, slot);
  }
  std::vector<uint8_t> code = {0x00, 0x00, 0x00, 0xB1};  // nop, nop, nop, return
  w.method(kPublic, "work", "(II)V")
      .attributes.push_back(
          w.code(2, 4, code, {}, {ClassWriter::lineNumbers({{0, 20}, {2, 21}}), locals}));
  return w.bytes();
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  char buffer[512];
  va_list args;
  va_start(args, f);
  vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}

unsigned long word(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// One line of a slot: marker, number, kind, map entry, value, then the label.
std::string slot(char marker, int number, const char* kind, unsigned long map, unsigned long value,
                 const std::string& label) {
  return format("%c[%04d]%s:0x%08lx,%10lu: ", marker, number, kind, map, value) + label + "\n";
}

class Dumps : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_EQ(v.define(dumpClass(), &cls), 0) << v.message();
    v.keep(cls);
    work = v.findMethod(cls, "work", "(II)V");
    ASSERT_NE(work, nullptr);
    target.vm = v.vm;
    target.heap = ct->heap;
    target.threadIndex = 3;
    target.callMark = -1;
  }

  // A stack of the target thread: slot values and their map entries, from slot 0 up.
  void stack(const std::vector<std::pair<TarvosaWord, TarvosaWord>>& slots, int32_t frame) {
    values.clear();
    map.clear();
    for (auto [value, entry] : slots) {
      values.push_back(value);
      map.push_back(entry);
    }
    target.stackBase = values.data();
    target.refMap = map.data();
    target.stackTop = static_cast<int32_t>(slots.size());
    target.frameIndex = frame;
  }

  std::string dump() {
    testing::internal::CaptureStderr();
    tarvosaMisc_dumpThread(ct, &target);
    return testing::internal::GetCapturedStderr();
  }

  std::string header(int32_t pc, int32_t line, int32_t frame) {
    return format("Current thread pointer: 0x%lx java name:'<null>'\n", word(&target)) +
           format("Current pc: %d (0x%x) [current source line:%d]\n", pc, pc, line) +
           format("Current frame: %d\nSystem thread ID: 0\nJava stack contents:\n", frame);
  }

  TarvosaObject cls = NULL, work = NULL;
  TarvosaThreadContext target = {};
  std::vector<TarvosaWord> values, map;
};

TEST(DumpThreadState, NamesEachReasonOrGivesItsValue) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x208, "blocked due to MONITOR_ENTER MONITOR_TIMED_WAIT \n"},
      {0x80, "blocked due to 80 \n"},
      {0, "not blocked \n"},
      {1, "*** unused ***\n"},
      {0x80000010, "blocked due to MONITOR_WAIT 80000000 \n"},
  };
  for (auto [reasons, text] : cases) {
    TarvosaThreadContext thread = {};
    thread.threadIndex = 7;
    thread.blockingReasons = reasons;
    testing::internal::CaptureStderr();
    tarvosaMisc_dumpThreadState(nullptr, &thread);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("\n\n thread #7: ") + text)
        << std::hex << reasons;
  }
}

TEST_F(Dumps, AThreadWithoutFramesPrintsOneLine) {
  EXPECT_EQ(dump(), "Java stack is empty.\n");
  stack({{5, 0}}, TARVOSA_NO_FRAME);
  EXPECT_EQ(dump(), "Java stack top frame is LAST_FRAME\n");
}

// A native frame: its jump-buffer slot, no locals, and the caller's line right after its link.
TEST_F(Dumps, ANativeFrameHasNoLocals) {
  TarvosaWord m = tarvosaGC_toWord(work);
  stack({{TARVOSA_NO_FRAME, 0}, {0xFFFFFFFFu, 0}, {m, m}, {0, 0}}, 0);
  std::string expected =
      header(-1, -1, 0) + slot(' ', 3, " nul ", 0, 0, "                        ") +
      slot(' ', 2, "frame", m, m,
           "[METHOD][method: gen/Dump.work(II)V] [non-object block: has null class reference]") +
      slot(' ', 1, "frame", 0, 0xFFFFFFFFu, "[JUMPBUF]") +
      slot('>', 0, "frame", 0, TARVOSA_NO_FRAME, "[CALLER_FRAME interpreted caller]") +
      "-------\n\n";
  EXPECT_EQ(dump(), expected);
}

// The current frame of work(5, 6) at pc 2 with sum unset and one operand: the four local slots
// labelled from the top down, names from the local-variable table, the receiver's class guessed.
TEST_F(Dumps, AnInstanceMethodLabelsItsLocalsAndArguments) {
  TarvosaObject receiver = v.keep(tarvosaClass_allocInstance(ct, cls));
  ASSERT_NE(receiver, nullptr);
  TarvosaWord r = tarvosaGC_toWord(receiver), m = tarvosaGC_toWord(work);
  TarvosaWord link = TARVOSA_NO_FRAME | TARVOSA_FRAME_INTERPRETED | TARVOSA_FRAME_NATIVE_CALLER;
  stack({{r, r}, {5, 0}, {6, 0}, {0, 0}, {link, 0}, {2, 0}, {m, m}, {0, 0}, {9, 0}}, 4);
  target.callMark = 2;
  std::string expected =
      header(2, 21, 4) + slot(' ', 8, " int ", 0, 9, "                        ") +
      slot(' ', 7, "frame", 0, 0, "[METHOD_CODE]") +
      slot(' ', 6, "frame", m, m,
           "[METHOD][method: gen/Dump.work(II)V] [non-object block: has null class reference]") +
      slot(' ', 5, "frame", 0, 2, "[PC 2       ] [source line:21]") +
      slot('>', 4, "frame", 0, link, "[CALLER_FRAME native caller]") +
      slot(' ', 3, " nul ", 0, 0, " [local 3]               'sum I'") +
      slot(' ', 2, " int ", 0, 6, " [local 2 == argument 1]") +
      slot(' ', 1, " int ", 0, 5, " [local 1 == argument 0]") +
      slot(' ', 0, " ref ", r, r,
           " [local 0 == this]       'this Lgen/Dump;' [class guess: gen/Dump]") +
      "-------\n\n";
  EXPECT_EQ(dump(), expected);
}

// A caller's pc slot shows the line of the instruction it called out of, however short: work
// called work again from the 2-byte instruction at 0 (an ldc whose class a loader loads), so
// its saved pc 2 is the first of line 21 but the call stands on line 20.
TEST_F(Dumps, ACallerShowsTheLineOfTheInstructionItCalledOutOf) {
  TarvosaObject receiver = v.keep(tarvosaClass_allocInstance(ct, cls));
  ASSERT_NE(receiver, nullptr);
  TarvosaWord r = tarvosaGC_toWord(receiver), m = tarvosaGC_toWord(work);
  TarvosaWord callerLink = TARVOSA_NO_FRAME | TARVOSA_FRAME_INTERPRETED;
  TarvosaWord calleeLink = 4 | TARVOSA_FRAME_INTERPRETED | TARVOSA_FRAME_NATIVE_CALLER;
  stack({{r, r},
         {5, 0},
         {6, 0},
         {0, 0},
         {callerLink, 0},
         {2, 0},
         {m, m},
         {0, 0},
         {r, r},
         {7, 0},
         {8, 0},
         {0, 0},
         {calleeLink, 0},
         {0, 0},
         {m, m},
         {0, 0}},
        12);
  target.callMark = 3;
  std::string dumped = dump();
  EXPECT_NE(dumped.find(slot(' ', 5, "frame", 0, 2, "[PC 2       ] [source line:20]")),
            std::string::npos)
      << dumped;
}

TEST_F(Dumps, NoClassGivesTheHeadingAndAZeroReference) {
  testing::internal::CaptureStderr();
  tarvosaMisc_dumpClass(ct, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ">>>> Class Dump <<<<\nClass Reference  : 0x0\n");
}

// A class with fields and a method reference: the record's parts, and one line per pool entry
// that names its kind (the unresolved method reference by its class and NameAndType).
TEST_F(Dumps, AClassAndItsPoolAreDumpedPartByPart) {
  ClassWriter w("gen/Fields");
  w.memberRef(10, "java/lang/Object", "hashCode", "()I");
  w.field(kPublic, "count", "I");
  w.field(kPublic | 0x0008, "shared", "Ljava/lang/Object;");
  TarvosaObject fields = NULL;
  ASSERT_EQ(v.define(w.bytes(), &fields), 0) << v.message();
  v.keep(fields);

  testing::internal::CaptureStderr();
  tarvosaMisc_dumpClass(ct, fields);
  std::string dumped = testing::internal::GetCapturedStderr();
  for (const char* part : {
           "Class Name       : gen/Fields\n",
           " \n  Access flags:\n    ACC_PUBLIC\n",
           "\n  Super Class: java/lang/Object\n",
           "\n  Implements:\n    [no interfaces implemented]\n",
           "\n  Inner Classes Info   :\n    [No inner classes info]\n",
           "\n  Methods   :\n    [no methods]\n",
           "\n  Static Fields   :\n    shared",
           "\n  Non-Static Fields   :\n    [byteoffset=",
       })
    EXPECT_NE(dumped.find(part), std::string::npos) << part << "\nin:\n" << dumped;
  EXPECT_EQ(dumped.rfind("\n\n"), dumped.size() - 2) << dumped;

  testing::internal::CaptureStderr();
  tarvosaMisc_dumpCPool(ct, fields);
  std::string pool = testing::internal::GetCapturedStderr();
  std::istringstream lines(pool);
  std::string line;
  int entries = 0;
  while (std::getline(lines, line)) {
    entries++;
    size_t close = line.find("] ");
    bool numbered = line.size() > 6 && line[0] == '[' && line[5] == ' ' &&
                    line.find_first_not_of("0123456789", 1) == 5;
    std::string kind = close != std::string::npos ? line.substr(6, close - 6) : "";
    EXPECT_TRUE(numbered &&
                (kind == "Utf8" || kind == "Class" || kind == "Methodref" || kind == "NameAndType"))
        << line;
  }
  EXPECT_GT(entries, 5);
  bool resolved = pool.find("Methodref] reference:0x") != std::string::npos &&
                  pool.find(" [hashCode") != std::string::npos;
  bool unresolved = pool.find("Methodref] Class index:") != std::string::npos &&
                    pool.find(" : NameAndType index:") != std::string::npos;
  EXPECT_TRUE(resolved || unresolved) << pool;
}

}  // namespace
