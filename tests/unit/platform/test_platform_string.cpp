// Strings of the platform layer: number parsing, the command line split at blanks outside
// quotes, UTF-8 to UTF-16 copies and the string heap's limit.
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// Feeds literal bytes and text to the tarvosaOS string calls and compares the exact number,
// argument list or UTF-16 copy that comes back. A narrow command line goes through the VM's shared
// line buffer, a wide one is handed over directly. Results have two owners: decodeArgument's go to
// free, those of utf8ToWide and stringHeapAlloc to stringHeapFree.
TEST(PlatformStrings, ParseInt64) {
  // Reading stops at the first character that is not a digit, so "12abc" gives 12 and a lone "-"
  // gives 0; a number past 63 bits saturates by its sign.
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {{"12abc", 12},
               {"-", 0},
               {"+7", 7},
               {"99999999999999999999", INT64_MAX},
               {"-99999999999999999999", INT64_MIN},
               {"-9223372036854775808", INT64_MIN},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(tarvosaOS_parseInt64(c.text), c.value) << c.text;
  EXPECT_EQ(tarvosaOS_isEmptyString(nullptr), 1);
  EXPECT_EQ(tarvosaOS_isEmptyString(""), 1);
  EXPECT_EQ(tarvosaOS_isEmptyString("x"), 0);
}

// The line must fit the VM's buffer and max may be at most 8, the length of args. The arguments
// are copied out, so a later split that overwrites the buffer cannot change them.
static std::vector<std::string> split(const char* line, int32_t max) {
  strcpy(tarvosaOS_commandLineBuffer(), line);
  char* args[8];
  int32_t count = -1;
  tarvosaOS_splitCommandLine(nullptr, &count, args, max);
  return std::vector<std::string>(args, args + count);
}

TEST(PlatformStrings, CommandLineSplitsAtBlanksOutsideQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split("prog \"a b\" 'c d' e", 8), (V{"prog", "a b", "c d", "e"}));
  EXPECT_EQ(split("prog \"a b\" 'c d' e", 2), (V{"prog", "a b"}));
  // Quotes inside a word join it to its neighbours, a + b c + d, and a quote left open runs to the
  // end of the line.
  EXPECT_EQ(split("  a\"b c\"d  'x", 8), (V{"ab cd", "x"}));
  EXPECT_EQ(split("   ", 8), V{});
  // The last argument is a surrogate pair in UTF-16 and must become one 4-byte sequence, not two
  // of 3 bytes.
  const char16_t wide[] = u"vm caf\u00e9 \U0001F600";
  char* args[4];
  int32_t count = 0;
  tarvosaOS_splitCommandLine(wide, &count, args, 4);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(args[1], "caf\xc3\xa9");
  EXPECT_STREQ(args[2], "\xf0\x9f\x98\x80");
}

// Any bytes at all, decoded as the class library decodes UTF-8: one U+FFFD for each broken
// sequence's valid start or cut-short tail, supplementary characters as two 3-byte surrogates.
TEST(PlatformStrings, ArgumentsDecodeAnyBytes) {
  const std::string fffd = "\xef\xbf\xbd";
  struct Case {
    std::string bytes, decoded;
  } cases[] = {
      {"plain \xc3\xa9\xe2\x82\xac", "plain \xc3\xa9\xe2\x82\xac"},
      {"\xf0\x9f\x98\x80", "\xed\xa0\xbd\xed\xb8\x80"},
      {"Hel\xfflo", "Hel" + fffd + "lo"},
      {"\xc0\x80", fffd + fffd},
      {"\xed\xa0\x80", fffd},
      {"\xed\xa0\xbd\xed\xb8\x80", fffd + fffd},
      {"\xe2\x82", fffd},
      {"\xe2\x82x", fffd + "x"},
      {"\xf0\x9f\x98", fffd},
      {"\xf0\x9fx", fffd + "x"},
      {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xf8\x88\x80", fffd + fffd + fffd},
      {"", ""},
  };
  for (const Case& c : cases) {
    char* decoded = tarvosaOS_decodeArgument(c.bytes.c_str());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(decoded), c.decoded) << c.bytes;
    free(decoded);
  }
}

TEST(PlatformStrings, Utf8ToWideAndTheStringHeapLimit) {
  char16_t* wide = tarvosaOS_utf8ToWide("a\xc3\xa9\xf0\x9f\x98\x80");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), std::u16string(u"a\u00e9\U0001F600"));
  tarvosaOS_stringHeapFree(wide);
  // An overlong slash, a lone surrogate and a cut-short sequence: here broken input fails the
  // whole copy, where decodeArgument puts in U+FFFD.
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82"}) {
    EXPECT_EQ(tarvosaOS_utf8ToWide(bad), nullptr);
    EXPECT_STREQ(tarvosaOS_getLastErrorString(), "Unicode strings cannot be created");
  }
  // Two halves add up to exactly the limit and the second is still refused, so callers cannot
  // count on the full 64 KB for their own bytes.
  void* half = tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2), nullptr)
      << "64 KB at most in use";
  tarvosaOS_stringHeapFree(half);
  half = tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2);
  EXPECT_NE(half, nullptr);
  tarvosaOS_stringHeapFree(half);
}
