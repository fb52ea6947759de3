// The generated configuration of the fixture image, the builder-constant check and the search
// of the sorted name tables.
#include <cstring>
#include <string>

#include "launcher_fixture.h"
#include "tarvosa/builder_constants.h"
#include "tarvosa/launcher.h"
#include "tarvosa/loader.h"
#include "tarvosa/rom.h"

namespace {

// Compares the record written by tarvosaVM_initBuilderConfig with the values of the default test
// image, then changes single constants to see which ones the compatibility check notices. SetUp
// fills config_ anew for each test, so a test may alter it freely. The SortedNames test needs no
// fixture: find() wraps a C string in a hand-built heap array and passes it to the binary search.
class BuilderConfig : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    config_ = TarvosaBuilderConfig{};
    tarvosaVM_initBuilderConfig(&config_);
  }
  TarvosaBuilderConfig config_;
};

// A flat byte[] as the heap lays it out: header words 0-3, elements from word 4.
class ByteArray {
 public:
  // The text has to fit in the 60 words behind the header; nothing here checks that.
  explicit ByteArray(const char* text) {
    size_t n = strlen(text);
    // The length is stored shifted left by four bits: the 16 bytes of "java/lang/Object" are
    // stored as 256.
    words_[3] = static_cast<TarvosaWord>(n << 4);
    memcpy(&words_[4], text, n);
  }
  // The reference points into this object, so the ByteArray must outlive its use.
  TarvosaUTF8 ref() { return TarvosaUTF8{words_, -1}; }

 private:
  alignas(32) TarvosaWord words_[64] = {};
};

// Gives the index of the key in names, or -1. The array lives until the call has returned.
int32_t find(const char* key, const char* const* names, int32_t count) {
  ByteArray array(key);
  return tarvosaClasses_findSortedName(nullptr, array.ref(), nullptr, names, count);
}

}  // namespace

TEST_F(BuilderConfig, TheInitialiserFillsTheRecordOfTheDefaultExecutable) {
  EXPECT_EQ(config_.error, 0);
  // Asserted, not just expected, because the next line indexes the table; the same holds for
  // propertyCount below.
  ASSERT_EQ(config_.classCount, 11);
  EXPECT_STREQ(config_.classNames[0], "fixture/Base");
  EXPECT_EQ(config_.resourceCount, 0);
  // Sizes are in bytes: a heap of 2 MB that may grow to 256 MB, with stacks of 512 KB and 80 KB.
  EXPECT_EQ(config_.heapSize, 2097152);
  EXPECT_EQ(config_.maxHeapSize, 268435456);
  EXPECT_EQ(config_.javaStackSize, 524288);
  EXPECT_EQ(config_.nativeStackSize, 81920);
  EXPECT_EQ(config_.numThreads, 9);
  EXPECT_EQ(config_.maxThreads, 511);
  EXPECT_EQ(config_.timeSliceNs, 20000000);
  EXPECT_EQ(config_.maxJavaPriority, 38);
  EXPECT_EQ(config_.syncPriority.nativePriority, 0);
  EXPECT_STREQ(config_.schedulingPolicy, "OTHER");
  EXPECT_EQ(config_.mainClass, nullptr);
  EXPECT_EQ(config_.argParser, nullptr);
  EXPECT_EQ(config_.yieldBackoffTable[2].backoffNanos, 100000);
  EXPECT_EQ(config_.verifyClasses, 1);
  EXPECT_STREQ(config_.verifyClassesEnvVar, "TARVOSA_VERIFY_CLASSES");
  EXPECT_EQ(config_.compiledMethodIds[0], -1);
  EXPECT_EQ(config_.compiledCode, nullptr);
  ASSERT_EQ(config_.propertyCount, 7);
  EXPECT_STREQ(config_.propertyNames[0], "awt.toolkit");
  EXPECT_STREQ(config_.propertyValues[0], "sun.awt.X11.XToolkit");
  EXPECT_EQ(config_.lazyLinking, 1);
  EXPECT_EQ(tarvosaVM_builderConstantMismatch(&config_), 0);
  // Returns quietly when the constants match; on a mismatch it would end the process and so the
  // test.
  tarvosaVM_checkBuilderConstants(&config_);
}

TEST_F(BuilderConfig, VerificationFollowsItsEnvironmentVariable) {
  ScopedEnv off("TARVOSA_VERIFY_CLASSES", "off");
  // The variable is read during initialisation, so the record filled by SetUp has to be filled
  // again.
  tarvosaVM_initBuilderConfig(&config_);
  EXPECT_EQ(config_.verifyClasses, 0);
}

TEST_F(BuilderConfig, ConstantsOutsideTheComparedWordsMayDiffer) {
  config_.builderConstants[35] = 99;
  config_.builderConstants[36] = 98;
  EXPECT_EQ(tarvosaVM_builderConstantMismatch(&config_), 0);
  config_.builderConstants[9] = 99;
  // The result is the index of the differing word plus one, which keeps 0 free for "no mismatch":
  // word 9 gives 10.
  EXPECT_EQ(tarvosaVM_builderConstantMismatch(&config_), 10);
}

TEST_F(BuilderConfig, MismatchedConstantsStopTheVM) {
  TarvosaBuilderConfig thread = config_;
  thread.builderConstants[1] = 16;
  // The expected text is a regular expression, so its parentheses are escaped. The size is taken
  // from sizeof because it depends on the platform.
  std::string expected = "INTERNAL ERROR: invalid size of thread structure \\(expected " +
                         std::to_string(sizeof(TarvosaOSThread)) + ", got 16\\)";
  EXPECT_DEATH(tarvosaVM_checkBuilderConstants(&thread), expected);
  TarvosaBuilderConfig frame = config_;
  // A difference in this word gives the general message, not one about a particular structure.
  frame.builderConstants[39] = 6;
  EXPECT_DEATH(
      tarvosaVM_checkBuilderConstants(&frame),
      "Builder and tarvosa library are incompatible!  Check Builder and VM library version");
}

TEST(SortedNames, BinarySearchFindsExactNamesOnly) {
  // The table must stay in ascending order or the binary search misses entries.
  const char* const names[] = {"a", "java/lang/Object", "java/lang/String",
                               "java/lang/StringBuilder", "z\xC3\xA9"};
  const int32_t count = 5;
  EXPECT_EQ(find("a", names, 0), -1);
  EXPECT_EQ(find("a", names, count), 0);
  EXPECT_EQ(find("z\xC3\xA9", names, count), 4);
  EXPECT_EQ(find("java/lang/String", names, count), 2);
  EXPECT_EQ(find("java/lang/StringBuilder", names, count), 3);
  // A key that is a prefix of an entry, or an entry with one more character as below, must not
  // match, so the lengths have to agree as well as the bytes.
  EXPECT_EQ(find("java/lang/Strin", names, count), -1);
  EXPECT_EQ(find("java/lang/StringBuilderX", names, count), -1);
  EXPECT_EQ(find("java/lang/Q", names, count), -1);
  EXPECT_EQ(find("", names, count), -1);
  EXPECT_EQ(find("zz", names, count), -1);
}
