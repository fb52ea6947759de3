// UTF-8 references and Java strings: encodings, comparisons, JNI names, conversions that never
// drop characters, interned UTF-8 arrays and growing character buffers.
#include "classes_fixture.h"

// The platform's whole-text decoder, whose buffer comes from malloc, refused on request (linked
// with --wrap on its symbol).
static bool refuseDecodeBuffer;
// The asm label gives the declaration the linker's name: "__real_" followed by the mangled symbol
// "_Z24tarvosaOS_decodeArgumentPKc". With --wrap, this name reaches the platform's function, while
// references to the plain symbol go to the "__wrap_" one. A change of the function's name or
// parameters changes the mangled symbol, so these labels and the link option must follow.
char* realDecodeArgument(const char* text) __asm__("__real__Z24tarvosaOS_decodeArgumentPKc");
char* wrapDecodeArgument(const char* text) __asm__("__wrap__Z24tarvosaOS_decodeArgumentPKc");
// Returning nullptr imitates a failed allocation; otherwise the call passes through unchanged.
char* wrapDecodeArgument(const char* text) {
  return refuseDecodeBuffer ? nullptr : realDecodeArgument(text);
}

namespace {

std::vector<uint8_t> bytesOf(TarvosaObject array) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < tarvosaArray_length(array); i++)
    out.push_back(static_cast<uint8_t>(tarvosaArray_getByte(array, i)));
  return out;
}

// Collects UTF-16 units, so a character beyond U+FFFF shows up as its two surrogates.
std::u16string charsOf(TarvosaObject string) {
  std::u16string chars;
  for (int32_t i = 0; i < tarvosaString_length(string); i++)
    chars.push_back(static_cast<char16_t>(tarvosaString_charAt(string, i)));
  return chars;
}

// Writes the characters straight into the string, which is itself the character array. No decoder
// is involved, so a test of the encoder does not depend on the decoder being right.
TarvosaObject stringOfChars(ClassesVM& v, const std::u16string& chars) {
  TarvosaObject s = v.keep(tarvosaString_new(v.ct, static_cast<int32_t>(chars.size())));
  for (size_t i = 0; i < chars.size(); i++)
    tarvosaArray_setChar(s, static_cast<int32_t>(i), chars[i]);
  return s;
}

}  // namespace

TEST_F(ClassesTest, EncodesModifiedUtf8) {
  // The explicit length 4 is needed because the text contains a zero character, at which a plain
  // literal would end.
  TarvosaObject s = stringOfChars(v, std::u16string(u"A\u0000\u0800\u00E9", 4));
  // One byte for A, two for the zero character (C0 80, so that no zero byte appears), three for
  // U+0800 and two for U+00E9: 8 in all.
  EXPECT_EQ(bytesOf(tarvosaUTF8_fromString(ct, s, NULL)),
            (std::vector<uint8_t>{'A', 0xC0, 0x80, 0xE0, 0xA0, 0x80, 0xC3, 0xA9}));
  EXPECT_EQ(tarvosaString_utf8Length(s), 8);
  TarvosaObject bytes = v.keep(tarvosaUTF8_fromString(ct, s, NULL));
  TarvosaObject back = tarvosaString_fromUTF8(ct, TarvosaUTF8{bytes, -1}, NULL, 0, -1);
  EXPECT_EQ(tarvosaString_compare(ct, back, s), 0);
  // The extra argument 1 converts between the dots of Java class names and the slashes of the
  // internal form, here in one direction and below in the other.
  EXPECT_EQ(bytesOf(tarvosaUTF8_fromStringEx(ct, 1, v.string("a.b.C"), NULL)),
            (std::vector<uint8_t>{'a', '/', 'b', '/', 'C'}));
  EXPECT_EQ(ClassesVM::javaString(
                tarvosaString_fromUTF8Ex(ct, 1, v.utf8("java/lang/Object"), NULL, 0, -1)),
            "java.lang.Object");
  EXPECT_TRUE(tarvosaUTF8_isValid(reinterpret_cast<const uint8_t*>("\xC0\x80\xE0\xA0\x80"), 5));
  // In order: a continuation byte alone, two sequences cut short, a four-byte form, which modified
  // UTF-8 does not have, and a lead byte followed by a plain character.
  for (const char* bad : {"\x80", "\xC3", "\xE0\xA0", "\xF0\x90\x80\x80", "a\xC3("}) {
    EXPECT_FALSE(tarvosaUTF8_isValid(reinterpret_cast<const uint8_t*>(bad),
                                     static_cast<int32_t>(strlen(bad))))
        << bad;
  }
  EXPECT_FALSE(tarvosaUTF8_isValid(reinterpret_cast<const uint8_t*>("a\0b"), 3)) << "no zero byte";
  // Long texts: a zero or stray byte anywhere, in or after whole groups of eight, is found.
  std::vector<uint8_t> text(21, 'x');
  // 21 bytes are two groups of eight and a rest of five, so the loop below reaches each position
  // within a group as well as the tail.
  EXPECT_TRUE(tarvosaUTF8_isValid(text.data(), 21));
  for (size_t at = 0; at < text.size(); at++) {
    for (uint8_t bad : {0x00, 0x80, 0xFF}) {
      std::vector<uint8_t> copy = text;
      copy[at] = bad;
      EXPECT_FALSE(tarvosaUTF8_isValid(copy.data(), 21)) << at << " " << int{bad};
    }
    // Moves a valid two-byte character through the text, including across a group boundary at
    // positions 7 and 8. At the last position, 20, the lead byte has no successor and the text is
    // invalid.
    std::vector<uint8_t> pair = text;
    pair[at] = 0xC3;
    if (at + 1 < text.size()) pair[at + 1] = 0xA9;
    EXPECT_EQ(tarvosaUTF8_isValid(pair.data(), 21), at + 1 < text.size()) << at;
  }
}

TEST_F(ClassesTest, ComparesTexts) {
  EXPECT_LT(tarvosaUTF8_compare(ct, v.utf8("abc"), v.utf8("abcd")), 0);
  EXPECT_GT(tarvosaUTF8_compare(ct, v.utf8("b"), v.utf8("a")), 0);
  EXPECT_EQ(tarvosaUTF8_compare(ct, v.utf8("same"), v.utf8("same")), 0);
  // The first byte is 0xC3, 195 unsigned, against 122 for z; as a signed char it would be negative
  // and sort first.
  EXPECT_GT(tarvosaUTF8_compare(ct, v.utf8("\xC3\xA9"), v.utf8("z")), 0)
      << "bytes compare as unsigned values";
  EXPECT_EQ(tarvosaUTF8_compareCString(ct, v.utf8("abc"), "abcd"), -1);
  // An empty array against an empty C string is a boundary case: equal here, and smaller than any
  // longer text below.
  EXPECT_EQ(tarvosaUTF8_compareCString(ct, TarvosaUTF8{tarvosaAlloc_allocByteArray(ct, 0), -1}, ""),
            0);
  EXPECT_EQ(
      tarvosaUTF8_compareCString(ct, TarvosaUTF8{tarvosaAlloc_allocByteArray(ct, 0), -1}, "x"), -1);
  // The slashes are at 1 and 3; a search from 2 skips the first and reports a position counted
  // from the start of the text.
  EXPECT_EQ(tarvosaUTF8_indexOf(ct, v.utf8("a/b/c"), '/', 2), 3);
  TarvosaObject longer = v.string("ab"), shorter = v.string("z");
  // "ab" is greater than "z" although a sorts before z, so this order differs from the UTF-8 one
  // above.
  EXPECT_GT(tarvosaString_compare(ct, longer, shorter), 0) << "length first";
  EXPECT_LT(tarvosaUTF8_compareWithString(ct, v.utf8("z"), longer), 0);
  EXPECT_EQ(tarvosaUTF8_compareWithString(ct, v.utf8("\xC3\xA9"), stringOfChars(v, u"\u00E9")), 0);
  TarvosaObject mixed = v.loaded("cls/Mixed");
  TarvosaUTF8 imageName = tarvosaClass_name(mixed);
  EXPECT_TRUE(tarvosaUTF8_equals(ct, imageName, v.utf8("cls/Mixed")))
      << "image text against heap text";
}

TEST_F(ClassesTest, MakesJniNames) {
  char buffer[64];
  // A slash becomes an underscore, so a real underscore needs the escape _1; a semicolon becomes
  // _2 and, in the next case, an opening bracket _3.
  tarvosaUTF8_toJNIMangledName(ct, v.utf8("java/lang/String_a;"), 0, -1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "java_lang_String_1a_2");
  // The two bytes C3 A9 are one character, U+00E9, written as _0 and four hex digits.
  tarvosaUTF8_toJNIMangledName(ct, v.utf8("caf\xC3\xA9[x"), 0, -1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "caf_000e9_3x") << "one escape per character, not per byte";
  // The range 1 to 3 excludes its end. A buffer of 3 holds the two characters and the terminator,
  // which the result does not count.
  EXPECT_EQ(tarvosaUTF8_toJNIMangledName(ct, v.utf8("abcdef"), 1, 3, buffer, 3), 2);
  EXPECT_STREQ(buffer, "bc");
  EXPECT_EQ(tarvosaUTF8_toCString(ct, v.utf8("abcdef"), 2, -1, buffer, 3), 2);
  EXPECT_STREQ(buffer, "cd");
}

// Copies of a range clamp to the text and to the buffer, from a flat array and from a tree.
TEST_F(ClassesTest, CopiesTextRangesIntoCStrings) {
  const std::string text(100, 'a');  // long enough to be a tree when trees are forced
  // `copied` is the smaller of the clamped range and size - 1. For example, 10 to 60 asks for 50
  // bytes but a buffer of 11 takes 10, and a buffer of 1 has room for the terminator alone. A
  // start past the end or a reversed range copies nothing.
  struct Case {
    int32_t from, to, size, copied;
  } cases[] = {{0, -1, 200, 100},  {-5, 3, 200, 3},   {98, -1, 200, 2},
               {0, 500, 200, 100}, {100, -1, 200, 0}, {120, -1, 200, 0},
               {5, 2, 200, 0},     {10, 60, 11, 10},  {0, -1, 1, 0}};
  for (int tree = 0; tree <= 1; tree++) {
    // Forced just while this one text is allocated, then switched off so that later allocations
    // are ordinary.
    v.t.heap->forceTreeArrays = tree;
    TarvosaUTF8 ref = v.utf8(text);
    v.t.heap->forceTreeArrays = 0;
    if (tree) {
      // Without this check, a text that stayed flat would make the second round repeat the first
      // unnoticed.
      ASSERT_GT(tarvosaArray_depth(ref.array), 0u);
    }
    for (const Case& c : cases) {
      char buffer[200] = {};
      EXPECT_EQ(tarvosaUTF8_toCString(ct, ref, c.from, c.to, buffer, c.size), c.copied)
          << c.from << ".." << c.to << " tree " << tree;
      EXPECT_EQ(std::string(buffer), std::string(static_cast<size_t>(c.copied), 'a'));
    }
  }
}

TEST_F(ClassesTest, ConvertsJavaStringsWithoutDroppingCharacters) {
  char buffer[8];
  TarvosaObject ten = v.string("0123456789");
  // The result 0 reports a cut text, 1 a complete one. Five bytes leave room for four digits and
  // the terminator.
  EXPECT_EQ(tarvosaString_toCString(ten, buffer, 5), 0);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(tarvosaString_toCString(NULL, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "<null>");
  TarvosaObject wide = stringOfChars(v, u"ab\u0800c");
  // After "ab" the next character needs three bytes and does not fit in four with the terminator.
  // The c would fit, but writing it would produce a text with a hole.
  EXPECT_EQ(tarvosaString_toUTF8(wide, buffer, 4), -1) << "the buffer is too small";
  EXPECT_STREQ(buffer, "ab") << "no later, shorter character is written after one that did not fit";
  // 1 + 1 + 3 + 1 bytes, the terminator not counted.
  EXPECT_EQ(tarvosaString_toUTF8(wide, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer,
               "ab\xE0\xA0\x80"
               "c");
  EXPECT_EQ(ClassesVM::javaString(v.string(NULL)), "null");
  EXPECT_EQ(ClassesVM::javaString(tarvosaString_concat(ct, v.string("ab"), v.string("cd"))),
            "abcd");
  TarvosaObject only = v.string("x");
  // Joining with NULL returns the other string itself, not a copy.
  EXPECT_EQ(tarvosaString_concat(ct, NULL, only), only);
  // The stray byte FF counts as a character of its own, in line with the byte-by-byte decoding of
  // malformed text.
  EXPECT_EQ(tarvosaUTF8_cStringCharCount("a\xC3\xA9\xE0\xA0\x80\xFF"), 4);
  // The last two arguments are a start and a count, not an end: three characters from index 2.
  TarvosaObject part = v.keep(tarvosaString_fromUTF8(ct, TarvosaUTF8{NULL, -1}, "abcdef", 2, 3));
  EXPECT_EQ(ClassesVM::javaString(part), "cde");
}

// Each malformed byte records the error, which allocates: the new string must survive that.
TEST_F(ClassesTest, MalformedNativeTextIsDecodedByteByByteWithAnError) {
  // Each byte that is not part of a complete sequence becomes the character of the same value,
  // while valid sequences around it decode normally; E0 A0 at the end gives two characters.
  // Literals are split after \xFF because a hex escape would swallow the following b.
  struct {
    std::string text;
    std::u16string chars;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\u00FFb"},
      {std::string(64, '\xFF'), std::u16string(64, u'\u00FF')},
      {"ok\xFF\xC3\xA9\x80z\xE0\xA0\x80\xE0\xA0", u"ok\u00FF\u00E9\u0080z\u0800\u00E0\u00A0"},
  };
  for (const auto& c : cases) {
    TarvosaObject s =
        v.keep(tarvosaString_fromUTF8(ct, TarvosaUTF8{NULL, -1}, c.text.c_str(), 0, -1));
    // The error is recorded although a usable string is returned, so it has to be cleared before
    // the next case.
    EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_BAD_UTF8) << c.text;
    tarvosaError_clear(ct);
    ASSERT_NE(s, nullptr) << c.text;
    EXPECT_EQ(charsOf(s), c.chars) << c.text;
  }
  TarvosaObject chars = v.keep(tarvosaAlloc_allocCharArray(ct, 4));
  // Skips one character and decodes two into the front of the array: y, then U+00E9 from two
  // bytes.
  EXPECT_EQ(tarvosaUTF8_decodeCString(ct, "xy\xC3\xA9z", chars, 1, 2), 0);
  EXPECT_EQ(tarvosaArray_getChar(chars, 0), uint32_t{'y'});
  EXPECT_EQ(tarvosaArray_getChar(chars, 1), 0xE9u);
}

// Platform text is decoded as the command line is, straight into the string: with no native
// buffer to run short of (the test refuses one), and no VM error left behind.
TEST_F(ClassesTest, DecodesPlatformTextWithoutANativeBuffer) {
  // Malformed text becomes U+FFFD here, unlike above: a sequence cut short gives one replacement,
  // and so does an encoded surrogate (ED A0 80). A four-byte character is accepted and becomes a
  // surrogate pair.
  struct {
    const char* text;
    std::u16string chars;
  } cases[] = {
      {"plain", u"plain"},
      {"", u""},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC3\xA9\xE0\xA0", u"\u00E9\uFFFD"},
      {"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
      {"\xED\xA0\x80", u"\uFFFD"},
  };
  // From here the wrapped decoder returns nullptr, so a conversion that relied on its buffer could
  // not produce the expected characters.
  refuseDecodeBuffer = true;
  for (const auto& c : cases) {
    TarvosaObject s = v.keep(tarvosaString_fromPlatformText(ct, c.text));
    EXPECT_EQ(ct->vmErrorCode, 0) << c.text;
    tarvosaError_clear(ct);
    ASSERT_NE(s, nullptr) << c.text;
    EXPECT_EQ(charsOf(s), c.chars) << c.text;
  }
  refuseDecodeBuffer = false;
  EXPECT_EQ(ClassesVM::javaString(v.keep(tarvosaString_fromPlatformText(ct, NULL))), "null");
}

TEST_F(ClassesTest, FormatsMessagesAsJavaStrings) {
  // A null object formats as "(nil)", while the conversion of a null UTF-8 reference at the end of
  // this test gives "null".
  EXPECT_EQ(ClassesVM::javaString(tarvosaString_format(ct, "%Q", static_cast<TarvosaObject>(NULL))),
            "(nil)");
  EXPECT_EQ(
      ClassesVM::javaString(tarvosaString_format(ct, "%U", static_cast<TarvosaObject>(NULL), -1)),
      "(nil)");
  TarvosaObject derived = v.loaded("cls/Derived");
  EXPECT_EQ(ClassesVM::javaString(tarvosaClass_getNameString(ct, derived)), "cls.Derived");
  EXPECT_EQ(ClassesVM::javaString(tarvosaClass_qualifiedMemberString(ct, derived, "b", "()V")),
            "cls.Derived.b()V");
  EXPECT_EQ(
      ClassesVM::javaString(tarvosaClass_memberNameString(ct, v.findMethod(derived, "c", "()V"))),
      "c");
  EXPECT_EQ(ClassesVM::javaString(tarvosaUTF8_toString(ct, TarvosaUTF8{NULL, -1})), "null");
}

TEST_F(ClassesTest, InternsUtf8Arrays) {
  // Two separate arrays with equal bytes, so the identity checks below show which of them the
  // table holds.
  TarvosaObject a = v.utf8("interned text").array, b = v.utf8("interned text").array;
  // Searching does not add: the intern call that follows is what makes `a` the shared array.
  EXPECT_EQ(tarvosaUTF8_findInterned(ct, a), nullptr);
  EXPECT_EQ(tarvosaUTF8_intern(ct, a), a);
  EXPECT_EQ(tarvosaUTF8_intern(ct, b), a);
  EXPECT_EQ(tarvosaUTF8_findInterned(ct, b), a);
  const uint8_t* text = reinterpret_cast<const uint8_t*>("interned text");
  // The last argument chooses between searching (0) and adding when missing (1). The length 13
  // covers the whole text and 12 leaves out the final t, without a terminator there.
  EXPECT_EQ(tarvosaUTF8_internBytes(ct, text, 13, 0), a);
  EXPECT_EQ(tarvosaUTF8_internBytes(ct, text, 12, 0), nullptr) << "a prefix is another text";
  TarvosaObject prefix = v.keep(tarvosaUTF8_internBytes(ct, text, 12, 1));
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(v.text(TarvosaUTF8{prefix, -1}), "interned tex");
  EXPECT_EQ(tarvosaUTF8_intern(ct, v.utf8("interned tex").array), prefix);
}

// Texts that share a prefix, a length or a hash slot, long texts, and enough texts to grow the
// table several times each keep their own interned array.
TEST_F(ClassesTest, InternedUtf8ArraysStayDistinctAsTheTableGrows) {
  const int kTexts = kStress ? 1200 : 3000;
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; i++) texts.push_back("t" + std::to_string(i));
  // Lengths on both sides of 255 and 256. Each pair has the same length and differs in its last
  // byte alone, so a comparison that stops early would merge them.
  for (size_t n : {254, 255, 256, 300}) {
    texts.push_back(std::string(n, 'x'));
    texts.push_back(std::string(n - 1, 'x') + "y");
  }
  std::vector<TarvosaObject> first;  // interned arrays stay alive in the table
  for (const std::string& text : texts) {
    first.push_back(tarvosaUTF8_intern(ct, tarvosaUTF8_fromString(ct, NULL, text.c_str())));
    ASSERT_EQ(tarvosaUTF8_compareCString(ct, TarvosaUTF8{first.back(), -1}, text.c_str()), 0);
  }
  // Checked after all insertions, when the table has grown: a fresh copy must still lead to the
  // array returned the first time.
  for (size_t i = 0; i < texts.size(); i++) {
    TarvosaObject copy = tarvosaUTF8_fromString(ct, NULL, texts[i].c_str());
    ASSERT_EQ(tarvosaUTF8_findInterned(ct, copy), first[i]) << texts[i];
    ASSERT_EQ(tarvosaUTF8_intern(ct, copy), first[i]) << texts[i];
  }
  // Texts of the same pattern that were not interned must miss, even in a well-filled table.
  for (int i = kTexts; i < kTexts + 100; i++) {
    std::string text = "t" + std::to_string(i);
    EXPECT_EQ(tarvosaUTF8_findInterned(ct, tarvosaUTF8_fromString(ct, NULL, text.c_str())), nullptr)
        << text;
  }
}

TEST_F(ClassesTest, CharacterBuffersGrow) {
  TarvosaCharBuffer buffer;
  tarvosaString_initCharBuffer(ct, &buffer);
  EXPECT_EQ(tarvosaString_appendCString(ct, &buffer, "ab"), 0);
  // A NULL string is appended as the four letters "null" and not skipped.
  EXPECT_EQ(tarvosaString_appendString(ct, &buffer, NULL), 0);
  EXPECT_EQ(tarvosaString_appendChar(ct, &buffer, '-'), 0);
  EXPECT_EQ(tarvosaString_appendUTF8(ct, &buffer, v.utf8("x/y")), 0);
  EXPECT_EQ(ClassesVM::javaString(tarvosaString_fromCharBuffer(ct, &buffer)), "abnull-x/y");
  // Growing replaces the array, so the root slot must be updated with it; a slot left on the old
  // array would not keep the new one alive.
  EXPECT_EQ(ct->refMap[buffer.rootSlot], tarvosaGC_toWord(buffer.chars))
      << "the grown array is the root";
  tarvosaString_releaseCharBuffer(ct, &buffer);
}
