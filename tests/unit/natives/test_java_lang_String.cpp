// String's natives on the VM's strings (char arrays with the class word String), flat and as
// block trees.
#include "natives/natives_fixture.h"
#include "tarvosa/jstring.h"

extern "C" {
// These are declared by hand with C linkage, so the linker matches them by name alone: a parameter
// list that drifts from the definition still links and then passes wrong arguments.
void Tar_java_lang_String_copyChars(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject,
                                    int32_t, int32_t);
TarvosaObject Tar_java_lang_String_cast2string(TarvosaThreadContext*, TarvosaObject, int32_t);
uint32_t Tar_java_lang_String_charAt(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_String_hashCode(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_String_equals(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
int32_t Tar_java_lang_String_indexOf(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject,
                                     int32_t);
void Tar_java_lang_String_setCharacter(TarvosaThreadContext*, TarvosaObject, int32_t, uint32_t);
int32_t Tar_java_lang_String_compareTo(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
}

namespace {

// Each test body runs twice, with GetParam() false for flat strings and true for block trees, so
// the expected values must not depend on the layout.
class StringNatives : public NativesTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A kept string; a block tree when the test runs with trees.
  TarvosaObject str(const std::string& text) {
    // The flag is on for this one allocation only. Objects made later by other calls in a test are
    // then allocated with it off, which lets the tree run mix the two layouts.
    v.vm->heap.forceTreeArrays = GetParam();
    TarvosaObject s = v.keep(tarvosaString_fromCString(ct, text.c_str()));
    v.vm->heap.forceTreeArrays = false;
    EXPECT_NE(s, nullptr);
    return s;
  }
  std::string text(TarvosaObject s) { return ClassesVM::javaString(s); }
};

// Java's own hash: h = 31 * h + c with 32-bit wrap-around.
int32_t javaHash(const std::string& text) {
  // Unsigned arithmetic makes the wrap-around well defined, and the uint8_t cast keeps a char from
  // being sign-extended. For "ab" the steps give 97, then 31 * 97 + 98 = 3105.
  uint32_t h = 0;
  for (char c : text) h = 31 * h + static_cast<uint8_t>(c);
  return static_cast<int32_t>(h);
}

TEST_P(StringNatives, HashIsJavasAndStaysTheSameOnceCached) {
  const std::string texts[] = {"", "a", "hello", "abcdefghijklmnopqrstuvwxyz0123456789",
                               std::string(300, 'q')};
  for (const std::string& t : texts) {
    TarvosaObject s = str(t);
    EXPECT_EQ(Tar_java_lang_String_hashCode(ct, s), javaHash(t)) << t;
    // The second call may be answered from the cache, so it must agree with the first. The text is
    // read back afterwards to show that storing the hash changed no character.
    EXPECT_EQ(Tar_java_lang_String_hashCode(ct, s), javaHash(t)) << t;
    EXPECT_EQ(text(s), t) << "the cache lies past the characters";
  }
}

TEST_P(StringNatives, EqualsComparesClassLengthAndCharacters) {
  TarvosaObject abc = str("abc");
  // The cases are the same object, an equal copy, a different last character, a shorter and a
  // longer string, null, and a string allocated with the tree flag off.
  struct {
    TarvosaObject other;
    int32_t equal;
  } cases[] = {{abc, 1},         {str("abc"), 1}, {str("abd"), 0},     {str("ab"), 0},
               {str("abcd"), 0}, {NULL, 0},       {v.string("abc"), 1}};
  for (const auto& c : cases) EXPECT_EQ(Tar_java_lang_String_equals(ct, abc, c.other), c.equal);
  // The same characters in a char[] are no string.
  TarvosaObject chars = v.keep(tarvosaAlloc_allocCharArray(ct, 3));
  // The char[] now holds the same three characters, so only its class can make the comparison
  // fail.
  Tar_java_lang_String_copyChars(ct, abc, 0, chars, 0, 3);
  EXPECT_EQ(Tar_java_lang_String_equals(ct, abc, chars), 0);
}

TEST_P(StringNatives, IndexOfAndCompareTo) {
  TarvosaObject hello = str("hello, hello");
  // The count limits how much of the string is searched. "ll" stands at 2 and 9, but with count 10
  // the second match would need index 10 and is refused. A negative start acts as 0, and an empty
  // needle is found where the search starts.
  struct {
    int32_t count;
    const char* needle;
    int32_t from, expected;
  } found[] = {{12, "ll", 0, 2},  {12, "ll", 3, 9}, {12, "ll", -5, 2}, {12, "lo", 11, -1},
               {10, "ll", 3, -1}, {12, "", 7, 7},   {12, "xyz", 0, -1}};
  for (const auto& c : found) {
    EXPECT_EQ(Tar_java_lang_String_indexOf(ct, hello, c.count, str(c.needle), c.from), c.expected)
        << c.needle << " from " << c.from;
  }
  // The result is the difference of the first unequal characters, or of the lengths if there are
  // none: 'c' - 'd' = -1, 2 - 4 = -2, and 'b' - 'a' = 1 although "b" is shorter.
  struct {
    const char *a, *b;
    int32_t expected;
  } order[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"ab", "abcd", -2}, {"b", "abc", 1}};
  for (const auto& c : order)
    EXPECT_EQ(Tar_java_lang_String_compareTo(ct, str(c.a), str(c.b)), c.expected);
  // Long strings compare leaf by leaf: a difference at either edge of a leaf, in a last partial
  // leaf, or none up to the shorter length.
  const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  // The text has 40 characters and no '#', so each round makes exactly one difference. At 0 the
  // result is 'a' - '#' = 97 - 35 = 62.
  for (size_t at : {0, 15, 16, 31, 33, 39}) {
    std::string other = chars;
    other[at] = '#';
    EXPECT_EQ(Tar_java_lang_String_compareTo(ct, str(chars), str(other)), chars[at] - '#') << at;
  }
  // With no difference in the shared part the lengths decide: 40 - 17 = 23 here, and 32 - 40 = -8
  // below, where the shorter string ends exactly at a leaf edge.
  EXPECT_EQ(Tar_java_lang_String_compareTo(ct, str(chars), str(chars.substr(0, 17))), 23);
  EXPECT_EQ(Tar_java_lang_String_compareTo(ct, str(chars.substr(0, 32)), str(chars)), -8);
}

TEST_P(StringNatives, CopiesAndStoresStayInsideTheStrings) {
  TarvosaObject s = str("abcdef");
  // The source range 0..3 and the target range 2..5 share two characters. A plain forward copy
  // would read its own output and leave "ababab".
  Tar_java_lang_String_copyChars(ct, s, 0, s, 2, 4);  // overlapping
  EXPECT_EQ(text(s), "ababcd");
  Tar_java_lang_String_setCharacter(ct, s, 5, 'z');
  EXPECT_EQ(text(s), "ababcz");
  const int SIOOBE = TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION;
  expectThrows([&] { Tar_java_lang_String_copyChars(ct, NULL, 0, s, 0, 1); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "String.copyChars: src");
  expectThrows([&] { Tar_java_lang_String_copyChars(ct, s, 0, NULL, 0, 1); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "String.copyChars: dst");
  // The range in the message is that of valid start positions, 0 to length - count: 6 - 4 = 2
  // here, and 6 - 2 = 4 for the negative target below.
  expectThrows([&] { Tar_java_lang_String_copyChars(ct, s, 3, s, 0, 4); }, SIOOBE,
               "3, expected [0..2]");
  expectThrows([&] { Tar_java_lang_String_copyChars(ct, s, 0, s, -1, 2); }, SIOOBE,
               "-1, expected [0..4]");
  // For a single character the last valid index is length - 1, so 6 is refused in a string of six.
  expectThrows([&] { Tar_java_lang_String_setCharacter(ct, s, 6, 'x'); }, SIOOBE,
               "6, expected [0..5]");
  expectThrows([&] { Tar_java_lang_String_setCharacter(ct, s, -1, 'x'); }, SIOOBE,
               "-1, expected [0..5]");
  expectThrows([&] { Tar_java_lang_String_charAt(ct, str("abc"), -1); }, SIOOBE,
               "-1, expected [0..2]");
  // None of the refused calls may have written anything before throwing.
  EXPECT_EQ(text(s), "ababcz");
}

TEST_P(StringNatives, CastToStringCutsInPlace) {
  // The array is allocated directly, because str() would already return a String and leave nothing
  // to cast.
  v.vm->heap.forceTreeArrays = GetParam();
  TarvosaObject chars = v.keep(tarvosaAlloc_allocCharArray(ct, 10));
  v.vm->heap.forceTreeArrays = false;
  for (int32_t i = 0; i < 10; i++) tarvosaArray_setChar(chars, i, 'a' + i);
  // The cast returns the object it was given, with its class changed to String and its length cut
  // to 3, so no copy is made.
  EXPECT_EQ(Tar_java_lang_String_cast2string(ct, chars, 3), chars);
  EXPECT_EQ(tarvosaObject_class(chars), tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_STRING));
  EXPECT_EQ(text(chars), "abc");
  // The seven cut-off characters, 'd' to 'j', must have been overwritten with zeros.
  for (int32_t i = 3; i < 10; i++) EXPECT_EQ(tarvosaArray_getChar(chars, i), 0u) << i;
}

// Bool() supplies false and then true. A parameterized suite runs only through such an
// instantiation.
INSTANTIATE_TEST_SUITE_P(FlatAndTree, StringNatives, ::testing::Bool());

}  // namespace
