// The management interface's table: the versions it is handed out for, the long and boolean
// attributes, the statistics, the input arguments and the slots this VM lacks, called as the
// management natives call them, in native state.
#include <jmm.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jni/jni_fixture.h"
#include "tarvosa/management.h"

// Returns an untyped pointer, which table() casts to the interface. Every fixture reaches the
// management functions through that pointer, not by linking to them one by one.
extern "C" void* JNICALL JVM_GetManagement(jint version);

static const JmmInterface* table() {
  return static_cast<const JmmInterface*>(JVM_GetManagement(JMM_VERSION_1_0));
}

TEST(JmmVersion, HandedOutForVersion1_0Only) {
  // Asserted rather than expected, because the next line calls through the pointer.
  ASSERT_NE(table(), nullptr);
  // The table reports 0x20010203 although it was requested as JMM_VERSION_1_0. Requesting the
  // reported number itself gives null, as JvmMisc.SmallEntries checks.
  EXPECT_EQ(table()->GetVersion(nullptr), 0x20010203);
  const jint others[] = {JMM_VERSION_1_1, JMM_VERSION_1_2, JMM_VERSION, 0x30010000, 0, -1};
  for (jint version : others) EXPECT_EQ(JVM_GetManagement(version), nullptr) << std::hex << version;
}

class JmmTest : public JniTest {
 protected:
  // Set while the fixture is constructed, so it is ready before SetUp runs.
  const JmmInterface* jmm = table();

  // The pending exception as "Class: message", cleared; "" when none is pending.
  std::string takeException() {
    // Class name and message are both read before clearPending, since they describe the exception
    // that call removes. Clearing lets the next row of a table-driven test start with none
    // pending.
    std::string thrown = pendingClassName();
    if (thrown.empty()) return thrown;
    thrown += ": " + pendingMessage();
    clearPending();
    return thrown;
  }
};

TEST_F(JmmTest, LongAttributesAnswerTheVMsFiguresOrThrow) {
  vm->threadCount = 7;
  vm->peakThreadCount = 12;
  // With 7 live threads, 3 of them non-daemon, the daemon count must come out as 7 - 3 = 4.
  vm->nonDaemonCount = 3;
  vm->heap.cyclesCompleted = 5;
  // One nanosecond short of 4 ms: the GC time is cut to whole milliseconds, so 3 is expected and
  // rounding up to 4 would fail.
  vm->heap.counters.workNanos = 3999999;
  const struct {
    // A plain jint, cast at the call, as in the second table, which also holds the numbers 12 and
    // -1.
    jint attribute;
    jlong value;
  } figures[] = {{JMM_THREAD_LIVE_COUNT, 7},
                 {JMM_THREAD_PEAK_COUNT, 12},
                 {JMM_THREAD_DAEMON_COUNT, 4},
                 {JMM_JVM_INIT_DONE_TIME_MS, vm->startTime},
                 {JMM_GC_COUNT, 5},
                 {JMM_GC_TIME_MS, 3},
                 {JMM_OS_PROCESS_ID, getpid()}};
  for (const auto& f : figures) {
    EXPECT_EQ(jmm->GetLongAttribute(env, nullptr, static_cast<jmmLongAttribute>(f.attribute)),
              f.value)
        << f.attribute;
    EXPECT_EQ(takeException(), "") << f.attribute;
  }
  // Uptime moves between calls, so only its lower bound can be checked.
  EXPECT_GE(jmm->GetLongAttribute(env, nullptr, JMM_JVM_UPTIME_MS), 0);

  const struct {
    jint attribute;
    const char* message;
  } refused[] = {
      {JMM_CLASS_LOADED_COUNT, "JMM_CLASS_LOADED_COUNT attribute not supported"},
      {JMM_THREAD_TOTAL_COUNT, "JMM_THREAD_TOTAL_COUNT attribute not supported"},
      {JMM_COMPILE_TOTAL_TIME_MS, "JMM_COMPILE_TOTAL_TIME_MS attribute not supported"},
      {JMM_SHARED_CLASS_UNLOADED_BYTES, "JMM_SHARED_CLASS_UNLOADED_BYTES attribute not supported"},
      {JMM_OS_MEM_TOTAL_PHYSICAL_BYTES, "JMM_OS_MEM_TOTAL_PHYSICAL_BYTES attribute not supported"},
      {JMM_GC_EXT_ATTRIBUTE_INFO_SIZE, "JMM_GC_EXT_ATTRIBUTE_INFO_SIZE attribute not supported"},
      {12, "Attribute unknown"},
      {-1, "Attribute unknown"},
  };
  // A named attribute without support is refused by its name, a number with no attribute behind it
  // as unknown. Both answer -1, so the exception has to be taken in each round to tell them apart.
  for (const auto& r : refused) {
    EXPECT_EQ(jmm->GetLongAttribute(env, nullptr, static_cast<jmmLongAttribute>(r.attribute)), -1);
    EXPECT_EQ(takeException(),
              std::string("java/lang/UnsupportedOperationException: ") + r.message);
  }
}

TEST_F(JmmTest, LongAttributesStopAtTheFirstThatThrows) {
  vm->threadCount = 2;
  vm->peakThreadCount = 9;
  jmmLongAttribute supported[] = {JMM_THREAD_LIVE_COUNT, JMM_THREAD_PEAK_COUNT, JMM_OS_PROCESS_ID};
  jlong results[3] = {};
  EXPECT_EQ(jmm->GetLongAttributes(env, nullptr, supported, 3, results), 3);
  EXPECT_EQ(results[0], 2);
  EXPECT_EQ(results[1], 9);
  EXPECT_EQ(results[2], getpid());
  // The unsupported attribute comes first, so the count is 0. A loop that skipped it and went on
  // would have counted the live threads and answered 1.
  jmmLongAttribute failing[] = {JMM_CLASS_LOADED_COUNT, JMM_THREAD_LIVE_COUNT};
  EXPECT_EQ(jmm->GetLongAttributes(env, nullptr, failing, 2, results), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/UnsupportedOperationException");
}

TEST_F(JmmTest, BoolAttributesMapToVerboseBitsAndAnswerThePreviousState) {
  const struct {
    jmmBoolAttribute attribute;
    int32_t bit;
  } bits[] = {{JMM_VERBOSE_GC, 0x2},
              {JMM_VERBOSE_CLASS, 0x1},
              {JMM_THREAD_CONTENTION_MONITORING, 0x8},
              {JMM_THREAD_CPU_TIME, 0x10},
              {JMM_THREAD_ALLOCATED_MEMORY, 0x20}};
  for (const auto& b : bits) {
    EXPECT_EQ(tarvosaJMM_boolAttributeBit(b.attribute), b.bit);
    // 0x40 lies outside the five bits of the table, so it shows that setting and clearing leave
    // other bits alone. For JMM_VERBOSE_GC the word goes from 0x40 to 0x42 and back to 0x40.
    vm->verbose = 0x40;
    // The answer is the state before the call: false when first switched on, then true for the
    // repeated switch-on, and true again for the switch-off.
    EXPECT_FALSE(jmm->SetBoolAttribute(env, b.attribute, JNI_TRUE));
    EXPECT_EQ(vm->verbose, 0x40 | b.bit);
    EXPECT_TRUE(jmm->GetBoolAttribute(env, b.attribute));
    EXPECT_TRUE(jmm->SetBoolAttribute(env, b.attribute, JNI_TRUE));
    EXPECT_TRUE(jmm->SetBoolAttribute(env, b.attribute, JNI_FALSE));
    EXPECT_EQ(vm->verbose, 0x40);
    EXPECT_FALSE(jmm->GetBoolAttribute(env, b.attribute));
    EXPECT_EQ(takeException(), "");
  }
  // All six low bits are on, so clearing any of them for an unknown attribute would change the
  // word. The false answer alone could also mean "was off"; the exception marks the refusal.
  vm->verbose = 0x3F;
  EXPECT_FALSE(jmm->SetBoolAttribute(env, static_cast<jmmBoolAttribute>(26), JNI_FALSE));
  EXPECT_EQ(takeException(),
            "java/lang/UnsupportedOperationException: unsupported JMM bool attribute");
  EXPECT_EQ(vm->verbose, 0x3F);
  EXPECT_FALSE(jmm->GetBoolAttribute(env, static_cast<jmmBoolAttribute>(20)));
  EXPECT_EQ(takeException(),
            "java/lang/UnsupportedOperationException: unsupported JMM bool attribute");
}

TEST_F(JmmTest, ResetStatisticResetsOnlyThePeakThreadCount) {
  vm->threadCount = 5;
  vm->peakThreadCount = 12;
  jvalue none = {};
  // Resetting brings the peak down to the current live count, 5, not to zero.
  EXPECT_TRUE(jmm->ResetStatistic(env, none, JMM_STAT_PEAK_THREAD_COUNT));
  EXPECT_EQ(jmm->GetLongAttribute(env, nullptr, JMM_THREAD_PEAK_COUNT), 5);
  for (jmmStatisticType type :
       {JMM_STAT_THREAD_CONTENTION_COUNT, JMM_STAT_PEAK_POOL_USAGE, JMM_STAT_GC_STAT}) {
    // Raised above the live count of 5 again, so that a reset done despite the refusal would show.
    vm->peakThreadCount = 12;
    EXPECT_FALSE(jmm->ResetStatistic(env, none, type));
    EXPECT_EQ(takeException(),
              "java/lang/UnsupportedOperationException: *** The following options in "
              "tarvosaJMM_ResetStatistic are not supported: JMM_STAT_THREAD_CONTENTION_COUNT,"
              "JMM_STAT_THREAD_CONTENTION_TIME, JMM_STAT_PEAK_POOL_USAGE, JMM_STAT_GC_STAT");
    EXPECT_EQ(vm->peakThreadCount, 12);
  }
}

TEST_F(JmmTest, InputArgumentsAreTheOptionsWithoutTheClassPath) {
  auto texts = [&](std::vector<const char*> argv) {
    // vmArgs points into the storage of argv, which ends with this lambda, so the arguments are
    // fetched and copied into strings before it returns.
    vm->vmArgs = argv.data();
    vm->vmArgCount = static_cast<int32_t>(argv.size());
    std::vector<std::string> result;
    jobjectArray args = jmm->GetInputArgumentArray(env);
    if (args == nullptr) {
      EXPECT_EQ(takeException(), "");
      return result;
    }
    for (jsize i = 0; i < env->GetArrayLength(args); i++) {
      jstring text = static_cast<jstring>(env->GetObjectArrayElement(args, i));
      result.push_back(inVM([&] { return ClassesVM::javaString(tarvosaJNI_object(text)); }));
    }
    // Keeps a zero-length array apart from null, which gives an empty vector. The calls below that
    // expect Texts{} thus demand null.
    if (result.empty()) result.push_back("<empty array>");
    return result;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(texts({"tarvosavm"}), Texts{});
  EXPECT_EQ(texts({"tarvosavm", "Main"}), Texts{});
  EXPECT_EQ(texts({"tarvosavm", "-cp", "classes", "Main"}), Texts{});
  // The launcher's count takes in the main class; a boot class path may come in two parts.
  EXPECT_EQ(texts({"tarvosavm", "-cp", "classes", "-Dk=v", "-classpath", "x", "-Xmx64m",
                   "-Xbootclasspath/a", "y.jar", "Main"}),
            (Texts{"-Dk=v", "-Xmx64m", "-Xbootclasspath/a", "y.jar"}));
  // With -jar, both the option and the file after it are left out.
  EXPECT_EQ(texts({"tarvosavm", "-ea", "-jar", "app.jar"}), Texts{"-ea"});
}

TEST_F(JmmTest, OptionalSupportAnnouncesTheBootClassPathOnly) {
  jmmOptionalSupport support;
  // Filled with ones so that every bit the call fails to clear shows up in the comparison.
  memset(&support, 0xFF, sizeof support);
  EXPECT_EQ(jmm->GetOptionalSupport(env, &support), -1);
  jmmOptionalSupport expected;
  // Cleared by memset because memcmp below compares the whole record, unused bits included.
  memset(&expected, 0, sizeof expected);
  expected.isBootClassPathSupported = 1;
  EXPECT_EQ(memcmp(&support, &expected, sizeof support), 0);
  EXPECT_EQ(jmm->GetOptionalSupport(env, nullptr), -1);
}

TEST_F(JmmTest, MissingSlotsThrowNamingThemselves) {
  const std::string prefix =
      "java/lang/UnsupportedOperationException: *** missing JmmInterface function tarvosaJMM_";
  // A missing slot still returns: -1 for numbers, null for objects. The exception is taken after
  // each call, so each message belongs to the slot just called.
  EXPECT_EQ(jmm->DumpHeap0(env, nullptr, JNI_TRUE), -1);
  EXPECT_EQ(takeException(), prefix + "DumpHeap0");
  EXPECT_EQ(jmm->FindDeadlocks(env, JNI_TRUE), nullptr);
  EXPECT_EQ(takeException(), prefix + "FindDeadlocks");
  EXPECT_EQ(jmm->GetTotalThreadAllocatedMemory(env), -1);
  EXPECT_EQ(takeException(), prefix + "GetTotalThreadAllocatedMemory");
  EXPECT_EQ(jmm->GetThreadCpuTimeWithKind(env, 1, JNI_TRUE), -1);
  EXPECT_EQ(takeException(), prefix + "GetThreadCpuTimeWithKind");
  jmm->SetVMGlobal(env, nullptr, jvalue{});
  EXPECT_EQ(takeException(), prefix + "SetVMGlobal");
  // Every slot the class library's natives may call is filled.
  const void* const* slots = reinterpret_cast<const void* const*>(jmm);
  // Walks the table as an array of pointers, which holds only while JmmInterface consists of
  // pointer-sized members.
  for (size_t i = 0; i < sizeof(JmmInterface) / sizeof(void*); i++)
    EXPECT_NE(slots[i], nullptr) << "slot " << i;
}
