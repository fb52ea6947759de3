// The printf engine: standard conversions, sinks, truncation and argument sizes; the VM
// conversions raw without a thread context and over hand-built records; Java string formatting.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/records_fixture.h"
#include "tarvosa/print.h"

namespace {

// Formats without a thread context and checks that the count answered equals the length of the
// text. That holds only while the text fits the 8192 bytes and contains no zero byte, since the
// engine answers the full length even when it cuts the text.
std::string fmt(const char* format, ...) {
  char buffer[8192];
  va_list args;
  va_start(args, format);
  int32_t n = tarvosaPrint_vsnprintf(nullptr, buffer, sizeof buffer, format, args);
  va_end(args);
  EXPECT_EQ(static_cast<size_t>(n), strlen(buffer)) << format;
  return buffer;
}

// The address is made up, so such an object may only go to conversions that print the address and
// do not read the record behind it.
TarvosaObject fakeObject(uintptr_t address) { return reinterpret_cast<TarvosaObject>(address); }

// The actual text is held as a std::string, because the buffer it was formatted in is gone once
// fmt or print returns.
struct Case {
  const char* expected;
  std::string actual;
};

// Covers flags, width, precision and size prefixes. The sign counts towards a zero-padded width
// (-42 in five places is -0042), %hd keeps the low 16 bits (65537 gives 1), %hhx the low 8 (0x1ff
// gives ff), and a lone % at the end of the format prints nothing.
TEST(PrintFormat, StandardConversions) {
  const Case cases[] = {
      {"42", fmt("%d", 42)},
      {"   42|", fmt("%5d|", 42)},
      {"42   |", fmt("%-5d|", 42)},
      {"-0042", fmt("%05d", -42)},
      {"+5| 5", fmt("%+d|% d", 5, 5)},
      {"007", fmt("%.3d", 7)},
      {"ff 0XFF 10", fmt("%x %#X %o", 255, 255, 8)},
      {"4294967295", fmt("%u", 0xFFFFFFFFu)},
      {"A", fmt("%c", 'A')},
      {"1 ff", fmt("%hd %hhx", 65537, 0x1ff)},
      {"7 -1", fmt("%zu %ld", static_cast<size_t>(7), -1L)},
      {"1.500000", fmt("%f", 1.5)},
      {"   3.142|", fmt("%8.3f|", 3.14159)},
      {"1.234500e+04 0.0001 0x1p+0", fmt("%e %g %a", 12345.0, 0.0001, 1.0)},
      {"abc|  abc|abc  |ab", fmt("%s|%5s|%-5s|%.2s", "abc", "abc", "abc", "abc")},
      {"(null)", fmt("%s", static_cast<const char*>(nullptr))},
      {"100% sure", fmt("100%% sure")},
      {"0x1234", fmt("%p", reinterpret_cast<void*>(0x1234))},
      {"abc", fmt("abc%")},
  };
  // One side is a std::string, so this compares the characters and not the pointers.
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// The small number after each wide argument is the real probe: if the engine took too few or too
// many bytes for the first conversion, the following %d would print something other than 7 (or 6).
// Values such as 1LL << 40, whose low half is 0, also show a lost high half.
TEST(PrintFormat, WideArgumentsAreConsumedWhole) {
  const Case cases[] = {
      {"-1 7", fmt("%lld %d", -1LL, 7)},
      {"1099511627776 7", fmt("%lld %d", 1LL << 40, 7)},
      {"18446744073709551615 7", fmt("%llu %d", UINT64_MAX, 7)},
      {"-9223372036854775808 7", fmt("%jd %d", INT64_MIN, 7)},
      {"4294967296 7", fmt("%qd %d", 1LL << 32, 7)},
      {"ffffffffff 7", fmt("%llx %d", 0xFFFFFFFFFFLL, 7)},
      {"5 6", fmt("%ld %d", 5L, 6)},
      // Pointer- and long-sized arguments are read whole, wherever their high half lies.
      {"123456789a 7", fmt("%lx %d", 0x123456789aL, 7)},
      {"-4294967296 7", fmt("%ld %d", -(1L << 32), 7)},
      {"8589934592 -3 7", fmt("%zu %td %d", size_t{1} << 33, ptrdiff_t{-3}, 7)},
      {"0x7fff12345678 7", fmt("%p %d", reinterpret_cast<void*>(0x7fff12345678), 7)},
      {"ab 7", fmt("%s %d", "ab", 7)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// An unknown conversion is printed as written and leaves the argument list alone, so in "%y%d" the
// 3 still reaches %d. A * width is not supported and comes out as text, %n prints nothing, and a
// specification that ends before its conversion letter is dropped.
TEST(PrintFormat, OddSpecificationsTakeNoArgument) {
  int32_t stored = -1;
  const Case cases[] = {
      {"%y3", fmt("%y%d", 3)}, {"%*d", fmt("%*d")}, {"ab", fmt("a%nb", &stored)},
      {"%5k", fmt("%5k")},     {"x", fmt("x%.3q")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
  // A standard %n would have stored 1 here, the count of characters before it; this engine must
  // leave the target untouched.
  EXPECT_EQ(-1, stored);
  // A specification too long to keep is printed as far as it was kept.
  std::string longSpec = "%" + std::string(70, '0') + "d%d";
  // The long specification has 72 characters, of which 63 are kept: the % and 62 zeros. Its own d
  // is lost with the rest, so it takes no argument and the 5 goes to the %d that follows.
  EXPECT_EQ("%" + std::string(62, '0') + "5", fmt(longSpec.c_str(), 5));
}

// The y in the last place shows that the tail of a 5000-character argument arrives. The second
// case pads 2 characters to a width of 3000, which makes 2998 blanks.
TEST(PrintFormat, LongTextsNeedNoTemporaryMemory) {
  std::string text(5000, 'x');
  text[4999] = 'y';
  EXPECT_EQ(text + "|", fmt("%s|", text.c_str()));
  EXPECT_EQ("ab" + std::string(2998, ' ') + "|", fmt("%-3000s|", "ab"));
}

// With no thread context the engine prints addresses in place of names. %U and %V each take two
// arguments, an object and an index, and print them as address:index; the trailing 7 shows that
// both were consumed.
TEST(PrintFormat, RawVMConversionsWithoutThreadContext) {
  const Case cases[] = {
      {"0x1000", fmt("%C", fakeObject(0x1000))},
      {"0x0", fmt("%C", fakeObject(0))},
      {"0x2000 0x2040 0x2080",
       fmt("%N %M %Q", fakeObject(0x2000), fakeObject(0x2040), fakeObject(0x2080))},
      {"0x3000:-1 7", fmt("%U %d", fakeObject(0x3000), -1, 7)},
      {"0x0:12 7", fmt("%V %d", fakeObject(0), 12, 7)},
      {"<null>", fmt("%J", fakeObject(0))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// The answer is the length the whole text would have, while the size given includes the
// terminator: size 4 stores "123" and a zero but still answers 5.
TEST(PrintSnprintf, TruncatesAndAlwaysTerminates) {
  char buffer[8];
  // The fill makes a stray write visible, as untouched bytes still read '#'.
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(5, tarvosaPrint_snprintf(nullptr, buffer, 4, "%d", 12345));
  EXPECT_STREQ("123", buffer);
  EXPECT_EQ('#', buffer[4]);  // nothing written past the given size

  // Size 1 has room for the terminator alone, and size 0 with a null buffer only counts.
  EXPECT_EQ(5, tarvosaPrint_snprintf(nullptr, buffer, 1, "%d", 12345));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(5, tarvosaPrint_snprintf(nullptr, nullptr, 0, "%d", 12345));

  // Thread names are made this way: the rest of the buffer is zero.
  char name[16];
  // Filled with '#' first, so the zeros checked below must come from the call and not from what
  // the stack held.
  memset(name, '#', sizeof name);
  EXPECT_EQ(5, tarvosaPrint_snprintf(nullptr, name, sizeof name, "Tar_%d", 3));
  // All 16 bytes are compared through an explicit length, 5 of text and 11 zeros; a C string
  // comparison would stop at the first zero.
  EXPECT_EQ(std::string("Tar_3") + std::string(11, '\0'), std::string(name, sizeof name));
}

struct Recorder {
  std::vector<std::string> pieces;
};

// The sink gets a pointer and a length, so the piece is copied by length. Answering n reports the
// whole piece as taken.
int32_t recordPiece(void* state, const char* bytes, int32_t n) {
  static_cast<Recorder*>(state)->pieces.emplace_back(bytes, n);
  return n;
}

// Returns the text cut up as the sink received it, which shows where the engine hands its buffer
// on.
std::vector<std::string> pieces(const char* format, ...) {
  Recorder recorder;
  va_list args;
  va_start(args, format);
  tarvosaPrint_format(nullptr, recordPiece, &recorder, format, args);
  va_end(args);
  return recorder.pieces;
}

// A piece ends at a newline, at a full buffer or at the end of the text. Several conversions on
// one line arrive together, and a newline that comes from a %c argument ends a piece just like one
// in the format.
TEST(PrintSink, GetsWholeLinesAndFullBuffers) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{"abc\n", "def"}), pieces("abc\ndef"));
  EXPECT_EQ((std::vector<std::string>{"x=5 y=ok\n"}), pieces("x=%d y=%s\n", 5, "ok"));
  EXPECT_EQ((std::vector<std::string>{"a\n", "\n", "b"}), pieces("a\n%c%s", '\n', "b"));

  // Ten characters more than the buffer holds: the first piece fills it exactly, and the second
  // carries the ten left over and the '!'.
  std::string text(TARVOSA_PRINT_BUFFER_BYTES + 10, 'z');
  std::vector<std::string> got = pieces("%s!", text.c_str());
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(static_cast<size_t>(TARVOSA_PRINT_BUFFER_BYTES), got[0].size());
  EXPECT_EQ(std::string(10, 'z') + "!", got[1]);
}

TEST(PrintSink, StreamCountsAndFileDescriptors) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  EXPECT_EQ(9, tarvosaPrint_fd(nullptr, fds[1], "fd %s %d\n", "ok", 42));
  // With the write end closed, the read below meets end of file instead of blocking if nothing was
  // written.
  close(fds[1]);
  char got[32] = {};
  EXPECT_EQ(9, read(fds[0], got, sizeof got - 1));
  close(fds[0]);
  EXPECT_STREQ("fd ok 42\n", got);

  testing::internal::CaptureStderr();
  EXPECT_EQ(6, tarvosaPrint_stderr(nullptr, "e%d%s\n", 12, "ab"));
  EXPECT_EQ("e12ab\n", testing::internal::GetCapturedStderr());
  testing::internal::CaptureStdout();
  EXPECT_EQ(3, tarvosaPrint_stdout(nullptr, "o%c\n", 'k'));
  EXPECT_EQ("ok\n", testing::internal::GetCapturedStdout());
}

// The first 0 is taken as the zero-pad flag and the 12 after it as the width. The text kept is
// also 12 characters long, so length and width agree here by chance.
TEST(PrintParse, SpecificationFields) {
  TarvosaPrintSpec spec;
  const char* format = "%-+#012.5llx rest";
  const char* after = tarvosaPrint_parseSpec(format, &spec);
  EXPECT_STREQ(" rest", after);
  EXPECT_STREQ("%-+#012.5llx", spec.text);
  EXPECT_EQ(12, spec.length);
  EXPECT_TRUE(spec.leftAlign && spec.sign && spec.alternate && spec.zeroPad);
  EXPECT_EQ(12, spec.width);
  EXPECT_EQ(5, spec.precision);
  EXPECT_EQ(TARVOSA_PRINT_SIZE_LONG_LONG, spec.size);
  EXPECT_EQ('x', spec.conversion);

  // The same structure is parsed into again, so fields left from the first call would show. A
  // missing precision is -1, which keeps it apart from an explicit precision of 0; a missing width
  // is 0.
  tarvosaPrint_parseSpec("%s", &spec);
  EXPECT_EQ(-1, spec.precision);
  EXPECT_EQ(0, spec.width);
}

// INT64_MIN is the hard case, because its magnitude does not fit an int64_t and plain negation
// would overflow. The calls share one buffer, so each result is compared before the next call.
TEST(PrintInt64, DecimalText) {
  char buffer[TARVOSA_INT64_TEXT_BYTES];
  EXPECT_STREQ("-9223372036854775808", tarvosaPrint_int64ToString(INT64_MIN, buffer));
  EXPECT_STREQ("9223372036854775807", tarvosaPrint_int64ToString(INT64_MAX, buffer));
  EXPECT_STREQ("0", tarvosaPrint_int64ToString(0, buffer));
  EXPECT_STREQ("-1", tarvosaPrint_int64ToString(-1, buffer));
  EXPECT_STREQ("1000", tarvosaPrint_int64ToString(1000, buffer));
}

// ---- VM conversions over hand-built records ---------------------------------------------------

const TarvosaObject kNull = nullptr;

using PrintVM = RecordsTest;

// Image and heap records must print alike. %N gives the bare name, %M adds the descriptor (after a
// blank for a field), and %Q puts the class in front. A null takes exactly one argument, as the
// final 7 shows.
TEST_F(PrintVM, ClassesMembersAndStrings) {
  for (bool inImage : {true, false}) {
    SCOPED_TRACE(inImage ? "image records" : "heap records");
    TarvosaObject cls = makeClass("java/lang/Thread", inImage);
    TarvosaObject method = makeMember(cls, "run", "()V", inImage);
    TarvosaObject field = makeMember(cls, "count", "I", inImage);
    // A class-sized object with no name set, for the text printed while a class has no name yet.
    TarvosaObject unnamed = tarvosaAlloc_allocObject(ct, 0, TARVOSA_CLASS_WORDS);
    const Case cases[] = {
        {"java/lang/Thread", print("%C", cls)},
        {"TARVOSA_NULL", print("%C", kNull)},
        {"<Class name not loaded yet>", print("%C", unnamed)},
        {"run|run()V|count I", print("%N|%M|%M", method, method, field)},
        {"java/lang/Thread.run()V|java/lang/Thread.count I", print("%Q|%Q", method, field)},
        {"(nil)|(nil)|(nil) 7", print("%N|%M|%Q %d", kNull, kNull, kNull, 7)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
  }
}

// The bytes C5 81 are U+0141, and %J prints only the low byte of the character, 0x41, which is
// 'A'. For %U an index of -1 means the object is the text itself, while 2 selects the second entry
// of a pool.
TEST_F(PrintVM, JavaStringsAndUTF8) {
  TarvosaObject name = makeByteArray("main([Ljava/lang/String;)V");
  TarvosaObject pool = makePool({{"first"}, {"second"}}, true);
  const Case cases[] = {
      {"ab|A|<null>", print("%J|%J|%J", makeString("ab"), makeString("\xC5\x81"), kNull)},
      {"main([Ljava/lang/String;)V 7", print("%U %d", name, -1, 7)},
      {"second|(nil)", print("%U|%U", pool, 2, kNull, -1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// Texts longer than the pieces they are copied out in, with lengths at the pieces' bounds.
TEST_F(PrintVM, LongUTF8TextsComeOutWhole) {
  for (size_t length : {126, 127, 128, 254, 255, 400}) {
    SCOPED_TRACE(length);
    std::string text;
    // Letters repeat after 26 places and the slash after 10, so the whole pattern repeats only
    // after 130. A piece copied from a slightly wrong offset therefore changes the text.
    for (size_t i = 0; i < length; i++) text += i % 10 == 9 ? '/' : static_cast<char>('a' + i % 26);
    EXPECT_EQ(text + "|", print("%U|", makeByteArray(text.c_str()), -1));
  }
}

// The array marks move behind the element type as [], the L and ; disappear and slashes become
// dots. Two descriptors in a row are printed without a separator, so IJ gives intlong.
TEST_F(PrintVM, DescriptorsAsJavaTypes) {
  const Case cases[] = {
      {"java.lang.String[]", print("%V", makeByteArray("[Ljava/lang/String;"), -1)},
      {"intlong", print("%V", makeByteArray("IJ"), -1)},
      {"int[][]|boolean|byte|char|short|float|double",
       print("%V|%V|%V|%V|%V|%V|%V", makeByteArray("[[I"), -1, makeByteArray("Z"), -1,
             makeByteArray("B"), -1, makeByteArray("C"), -1, makeByteArray("S"), -1,
             makeByteArray("F"), -1, makeByteArray("D"), -1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
  TarvosaObject voidType = makeByteArray("V");
  // V is no known type letter here and ends the process, so the call runs in a child. The leading
  // ^ requires the message to come first in the output.
  EXPECT_DEATH(print("%V", voidType, -1),
               "^INTERNAL ERROR: Unknown Java datatype specifier 'V'!\n");
}

// The null texts differ from those of the printing functions: (nil) for a class and null for a
// string, where print gives TARVOSA_NULL and <null>. Slashes become dots in descriptors too, and
// %J keeps the full 16-bit character.
TEST_F(PrintVM, JavaStringFormat) {
  TarvosaObject cls = makeClass("java/lang/Thread");
  TarvosaObject method = makeMember(cls, "join", "(Ljava/lang/Object;)V", false);
  struct StringCase {
    // A UTF-16 string with its own length, because one expected text contains U+0000. Its bytes C5
    // 81, C0 80, FF and x decode to four characters, the stray FF standing for itself as U+00FF.
    std::u16string expected;
    TarvosaObject actual;
  };
  const StringCase cases[] = {
      {u"java.lang.Thread: 42", tarvosaString_format(ct, "%C: %d", cls, 42)},
      {u"java.lang.Thread.join(Ljava.lang.Object;)V", tarvosaString_format(ct, "%Q", method)},
      {u"(nil) (nil) null (nil)",
       tarvosaString_format(ct, "%C %Q %J %U", kNull, kNull, kNull, kNull, -1)},
      {std::u16string(u"\u0141\u0000\u00FFx", 4),
       tarvosaString_format(ct, "%s", "\xC5\x81\xC0\x80\xFFx")},
      {u"<\u0141>", tarvosaString_format(ct, "<%J>", makeString("\xC5\x81"))},
      {u"100%", tarvosaString_format(ct, "100%%%")},
  };
  for (const StringCase& c : cases) {
    ASSERT_NE(nullptr, c.actual);
    EXPECT_EQ(stringClass, tarvosaObject_class(c.actual));
    EXPECT_EQ(c.expected, charsOf(c.actual));
  }
}

TEST_F(PrintVM, JavaStringFormatWithoutStringClassOrMemory) {
  t.vm->slots[TARVOSA_SLOT_STRING] = 0;
  EXPECT_EQ(nullptr, tarvosaString_format(ct, "text"));
  // The class is put back first, so the second failure can come only from the exhausted heap.
  t.vm->slots[TARVOSA_SLOT_STRING] = tarvosaGC_toWord(stringClass);
  int32_t stackTop = ct->stackTop;
  t.exhaust();
  EXPECT_EQ(nullptr, tarvosaString_format(ct, "%C %s", stringClass, "text"));
  EXPECT_EQ(stackTop, ct->stackTop);  // the argument roots are gone again
}

}  // namespace
