// Strings through the JNI table: modified UTF-8 decoding (malformed input included), encoding
// and counting, chars handed out in place or copied by the capacity rule, region bounds and
// the arguments that are refused.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "jni/jni_data_fixture.h"

namespace {

using Chars = std::vector<jchar>;

// Creates strings through the JNI table, reads them back as chars or modified UTF-8 and compares
// the result with expected values. Strings come in two shapes, flat and block tree, because the
// shape and the length decide whether chars are handed out in place or copied. Where a test
// obtains a buffer, it checks the copy flag or the tracking of native memory, then releases the
// buffer and checks that the memory is no longer tracked. Error tests clear the pending exception
// between calls, so that each check sees the outcome of its own call.
class JniStrings : public JniDataTest {
 protected:
  jstring fromChars(const Chars& chars) {
    // For an empty vector data() may be null, so NewString has to accept a null pointer with
    // length 0.
    jstring s = env->NewString(chars.data(), static_cast<jsize>(chars.size()));
    EXPECT_NE(s, nullptr);
    return s;
  }
  Chars charsOf(jstring s) {
    Chars chars(static_cast<size_t>(env->GetStringLength(s)));
    env->GetStringRegion(s, 0, static_cast<jsize>(chars.size()), chars.data());
    return chars;
  }
  // A string whose chars are a block tree (long enough to take more than one block).
  jstring treeString(const Chars& chars) {
    // The flag acts on the whole heap, so it is set for this one allocation and reset at once.
    // Otherwise later flat strings would become trees too.
    ct->heap->forceTreeArrays = 1;
    jstring s = fromChars(chars);
    ct->heap->forceTreeArrays = 0;
    // Fails if chars is so short that it fits into a single block, since the tests would then
    // exercise a flat string unnoticed.
    EXPECT_NE(tarvosaArray_depth(tarvosaJNI_object(s)), 0u);
    return s;
  }
};

// ---- Modified UTF-8 ---------------------------------------------------------------------------

TEST_F(JniStrings, NewStringUTFDecodesEveryFormAndTakesMalformedBytesAsChars) {
  // A byte that does not begin a complete, valid sequence becomes a char of its own value, and
  // decoding goes on with the very next byte. So E4 41 gives 0xE4 and 'A', and the 'A' is not
  // swallowed. In the surrogate case ED A0 BD gives 0xD000 + 0x800 + 0x3D = 0xD83D.
  struct Case {
    const char* bytes;
    Chars chars;
  } cases[] = {
      {"", {}},
      {"abc", {'a', 'b', 'c'}},
      {"\xC0\x80", {0}},  // the two-byte zero
      {"\xC3\xA4", {0xE4}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},  // a surrogate pair, char by char
      {"\xFF", {0xFF}},
      {"\xE4\x41", {0xE4, 'A'}},
      {"\xE2\x82", {0xE2, 0x82}},  // cut short by the terminator
      {"\xC3", {0xC3}},
      {"\x80x", {0x80, 'x'}},
      {"\xF0\x9F\x98\x80", {0xF0, 0x9F, 0x98, 0x80}},  // no four-byte form
  };
  for (const Case& c : cases) {
    jstring s = env->NewStringUTF(c.bytes);
    ASSERT_NE(s, nullptr) << c.bytes;
    EXPECT_EQ(charsOf(s), c.chars) << c.bytes;
  }
  // Malformed bytes are ordinary input here: they set neither an exception nor the VM's error
  // code.
  EXPECT_EQ(pendingClassName(), "");
  EXPECT_EQ(ct->vmErrorCode, 0);
}

TEST_F(JniStrings, EncodingAndCountingAgreeForFlatAndTreeStrings) {
  // The cases sit on the edges of the encoded lengths: 0x7F is the last one-byte char, 0x80 to
  // 0x7FF take two bytes, and 0x800 upward take three. Zero takes two bytes, and surrogates are
  // encoded one by one.
  struct Case {
    Chars chars;
    std::string bytes;
  } cases[] = {
      {{0}, "\xC0\x80"},          {{0x7F}, "\x7F"},
      {{0x80}, "\xC2\x80"},       {{0x7FF}, "\xDF\xBF"},
      {{0x800}, "\xE0\xA0\x80"},  {{0x20AC}, "\xE2\x82\xAC"},
      {{0xFFFF}, "\xEF\xBF\xBF"}, {{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
      {{'a', 'b', 'c'}, "abc"},
  };
  // Behind 20 chars of padding, so that the tree strings take more than one block.
  for (const Case& c : cases) {
    Chars chars(20, 'x');
    chars.insert(chars.end(), c.chars.begin(), c.chars.end());
    std::string bytes = std::string(20, 'x') + c.bytes;
    for (jstring s : {fromChars(chars), treeString(chars)}) {
      // The length leaves out the terminator, like the size of the expected string.
      EXPECT_EQ(env->GetStringUTFLength(s), static_cast<jsize>(bytes.size()));
      jboolean isCopy = JNI_FALSE;
      const char* utf = env->GetStringUTFChars(s, &isCopy);
      ASSERT_NE(utf, nullptr);
      EXPECT_EQ(isCopy, JNI_TRUE);
      // Reading up to the first zero byte is enough even for the case with char 0, because that
      // char is encoded as C0 80 and puts no zero byte into the text.
      EXPECT_EQ(std::string(utf), bytes);
      env->ReleaseStringUTFChars(s, utf);
      EXPECT_FALSE(tracked(utf));
    }
  }
}

TEST_F(JniStrings, NewStringsAreRegisteredAsLocalReferences) {
  int32_t top = ct->stackTop;
  jchar chars[3] = {'a', 'b', 'c'};
  EXPECT_TRUE(registeredAbove(top, env->NewString(chars, 3)));
  // The first string has taken the slot at top, so this one is looked for one slot higher.
  EXPECT_TRUE(registeredAbove(top + 1, env->NewStringUTF("abc")));
}

TEST_F(JniStrings, UTFRegionEncodesTheRangeAndATerminator) {
  jstring s = fromChars({'a', 0, 0x20AC, 'z'});
  char buffer[16];
  memset(buffer, 0x55, sizeof buffer);
  // Start and length count chars, not bytes. The two chars take 2 + 3 bytes and the terminator
  // goes to index 5, so index 6 must keep its fill value.
  env->GetStringUTFRegion(s, 1, 2, buffer);
  EXPECT_EQ(std::string(buffer), "\xC0\x80\xE2\x82\xAC");
  EXPECT_EQ(buffer[6], 0x55);
}

TEST_F(JniStrings, MalformedInputInCheckedModeIsReportedAndStillDecoded) {
  setChecked(true);
  ::testing::internal::CaptureStderr();
  jstring s = env->NewStringUTF("\xFFok");
  std::string err = ::testing::internal::GetCapturedStderr();
  // Checked mode ends before the assertions, because a failing ASSERT returns at once and would
  // leave it on.
  setChecked(false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(charsOf(s), (Chars{0xFF, 'o', 'k'}));
  EXPECT_NE(err.find("UTF-8 String: '\xFFok'"), std::string::npos) << err;
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniStrings, NewStringUTFLeavesAPendingExceptionAsItWas) {
  jobject thrown = newObject("java/lang/IllegalStateException");
  inVM([&] { tarvosaException_setPending(ct, tarvosaJNI_object(thrown)); });
  EXPECT_EQ(env->NewStringUTF("abc"), nullptr);
  EXPECT_EQ(tarvosaException_getPending(ct), tarvosaJNI_object(thrown));
  // The exception has to go first, or the null result of the next call could come from it instead
  // of the null argument.
  clearPending();
  EXPECT_EQ(env->NewStringUTF(nullptr), nullptr);
  EXPECT_EQ(pendingClassName(), "");
}

// ---- Chars in place or copied ---------------------------------------------------------------

// A flat string of n chars has capacity K = 2 * (8 * B - 4) with B = ceil((4 + ceil(n / 2)) / 8)
// blocks; it is copied when n is K or K - 2.
TEST_F(JniStrings, FlatStringsAreCopiedOnlyAtTheirCapacityOrTwoBelow) {
  // For n = 6, B = ceil(7 / 8) = 1 and K = 8, so 6 and 8 are copied and 7 is not. For n = 22, B =
  // ceil(15 / 8) = 2 and K = 24, so 22 and 24 are copied. At n = K the blocks have no room left
  // for the terminating zero.
  struct Case {
    int n;
    bool copied;
  } cases[] = {{0, false},  {1, false}, {5, false}, {6, true},   {7, false},
               {8, true},   {9, false}, {22, true}, {23, false}, {24, true},
               {25, false}, {38, true}, {40, true}, {41, false}};
  for (const Case& c : cases) {
    Chars chars(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; i++) chars[static_cast<size_t>(i)] = static_cast<jchar>('A' + i % 26);
    jstring s = fromChars(chars);
    // Neither JNI_TRUE nor JNI_FALSE, so a call that never wrote the flag would fail the check.
    jboolean isCopy = 7;
    const jchar* p = env->GetStringChars(s, &isCopy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(isCopy, c.copied ? JNI_TRUE : JNI_FALSE) << c.n;
    EXPECT_EQ(Chars(p, p + c.n), chars) << c.n;
    // Callers get a zero after the last char in both cases, also when the pointer leads into the
    // string itself.
    EXPECT_EQ(p[c.n], 0) << c.n;
    EXPECT_EQ(tracked(p), c.copied) << c.n;
    env->ReleaseStringChars(s, p);
    // Release is called for in-place pointers too, where there is no native memory to free.
    EXPECT_FALSE(tracked(p)) << c.n;
  }
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
}

TEST_F(JniStrings, TreeStringsAreCopiedAndTheCriticalPairIsTheSame) {
  Chars chars(40, 'q');
  jstring s = treeString(chars);
  jboolean isCopy = JNI_FALSE;
  // The chars of a tree are spread over several blocks, so even the critical call cannot give one
  // pointer into the string and has to copy.
  const jchar* p = env->GetStringCritical(s, &isCopy);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(isCopy, JNI_TRUE);
  EXPECT_EQ(Chars(p, p + 40), chars);
  EXPECT_EQ(p[40], 0);
  env->ReleaseStringCritical(s, p);
  EXPECT_FALSE(tracked(p));
  EXPECT_EQ(env->GetStringChars(nullptr, &isCopy), nullptr);
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniStrings, AFailedCopyMakesOutOfMemoryErrorPending) {
  jstring s = fromChars(Chars(6, 'k'));  // K - 2: copied
  refuseNativeMemory(true);
  jboolean isCopy = 7;
  EXPECT_EQ(env->GetStringChars(s, &isCopy), nullptr);
  // GetStringChars leaves the flag untouched on failure, while GetStringUTFChars below has already
  // set it to JNI_FALSE when it returns null.
  EXPECT_EQ(isCopy, 7);
  EXPECT_EQ(pendingClassName(), "java/lang/OutOfMemoryError");
  clearPending();
  EXPECT_EQ(env->GetStringUTFChars(s, &isCopy), nullptr);
  EXPECT_EQ(isCopy, JNI_FALSE);
  EXPECT_EQ(pendingClassName(), "java/lang/OutOfMemoryError");
  clearPending();
  refuseNativeMemory(false);
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
}

// The releases run with an exception pending, also through a weak reference and in checked
// mode: every copy is freed, the hold on a weak string ends, the exception stays.
TEST_F(JniStrings, ReleasesRunWithAnExceptionPending) {
  TarvosaObject error = tarvosaJNI_object(newObject("java/lang/IllegalArgumentException"));
  jstring copied = fromChars(Chars(6, 'k'));  // K - 2: copied
  jstring tree = treeString(Chars(40, 'q'));
  for (bool checked : {false, true}) {
    for (bool weak : {false, true}) {
      jstring a = weak ? static_cast<jstring>(env->NewWeakGlobalRef(copied)) : copied;
      jstring b = weak ? static_cast<jstring>(env->NewWeakGlobalRef(tree)) : tree;
      // Taken after the weak references are made, so the later comparison covers just what the get
      // and release calls do to the stack.
      int32_t top = ct->stackTop;
      setChecked(checked);
      const jchar* chars = env->GetStringChars(a, nullptr);
      const char* utf = env->GetStringUTFChars(a, nullptr);
      const jchar* critical = env->GetStringCritical(b, nullptr);
      ASSERT_TRUE(chars != nullptr && utf != nullptr && critical != nullptr);
      // Set after the three gets and before the releases, since it is the releases that must work
      // with an exception pending.
      tarvosaException_setPending(ct, error);
      env->ReleaseStringCritical(b, critical);
      env->ReleaseStringUTFChars(a, utf);
      env->ReleaseStringChars(a, chars);
      setChecked(false);
      EXPECT_EQ(tarvosaException_getPending(ct), error) << checked << weak;
      // Clears the exception before the weak references are deleted and the next round makes its
      // gets.
      clearPending();
      EXPECT_FALSE(tracked(chars)) << checked << weak;
      EXPECT_FALSE(tracked(utf)) << checked << weak;
      EXPECT_FALSE(tracked(critical)) << checked << weak;
      EXPECT_EQ(ct->stackTop, top) << checked << weak;
      if (weak) {
        env->DeleteWeakGlobalRef(a);
        env->DeleteWeakGlobalRef(b);
      }
    }
  }
}

// ---- Regions and refused arguments ------------------------------------------------------------

TEST_F(JniStrings, RegionBoundsAreCheckedWithoutOverflow) {
  jstring s = env->NewStringUTF("hello");
  for (const RegionCase& c : regionCases(5)) {
    jchar chars[8] = {0};
    // Zeroed so that a refused call shows up as an empty string: it must not have written any
    // bytes.
    char bytes[24] = {0};
    env->GetStringRegion(s, c.start, c.length, chars);
    EXPECT_EQ(pendingClassName(), c.ok ? "" : "java/lang/StringIndexOutOfBoundsException")
        << c.start << "," << c.length;
    clearPending();
    env->GetStringUTFRegion(s, c.start, c.length, bytes);
    EXPECT_EQ(pendingClassName(), c.ok ? "" : "java/lang/StringIndexOutOfBoundsException");
    EXPECT_EQ(pendingMessage(), c.ok ? "" : "<null>");
    clearPending();
    // substr is evaluated only for valid cases; a start beyond the end would make it throw
    // std::out_of_range.
    EXPECT_EQ(std::string(bytes), c.ok ? std::string("hello").substr(c.start, c.length) : "");
  }
}

TEST_F(JniStrings, NullStringsAndNegativeLengthsAreRefused) {
  char bytes[4];
  env->GetStringUTFRegion(nullptr, 0, 0, bytes);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  // A null string gives length 0 and a NullPointerException, so the return value alone does not
  // tell it from an empty string.
  EXPECT_EQ(env->GetStringLength(nullptr), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  jchar one = 'x';
  EXPECT_EQ(env->NewString(&one, -1), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NegativeArraySizeException");
  clearPending();
  // Unlike the calls above, releasing null for a null string is accepted silently.
  env->ReleaseStringChars(nullptr, nullptr);
  EXPECT_EQ(pendingClassName(), "");
}

}  // namespace
