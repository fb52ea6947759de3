// Natives of com.orvel.tarvosa.lang.Debug called as the generic invoke adapters call them: the
// console line buffer, the formats accepted from Java, time stamps, the free-range histogram and
// the native stack trace.
#include <sstream>
#include <string>

#include "natives/natives_fixture.h"
#include "tarvosa/debug.h"

extern "C" {
// Calls the Debug class's natives directly and checks their text on stderr, the count of buffered
// characters, the exceptions they throw and the arrays they fill. The console buffer outlives a
// single test, so the fixture empties it first and discards what comes out. Plain prints and
// formatted prints share that buffer but treat a full one differently, and println empties it. The
// format check, the time stamp and the free-range bucket are also tested as plain functions
// without a VM.
void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2(TarvosaThreadContext*,
                                                                         TarvosaObject);
void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2I(TarvosaThreadContext*,
                                                                          TarvosaObject, int32_t);
void Tar_com_orvel_tarvosa_lang_Debug_native_1println(TarvosaThreadContext*);
int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(TarvosaThreadContext*,
                                                                 TarvosaObject);
void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpNativeStack(TarvosaThreadContext*);
}

namespace {

class DebugNatives : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    testing::internal::CaptureStderr();
    // The flush happens inside a capture, so the leftover text neither reaches the real stderr nor
    // counts as output of the test.
    tarvosaDebug_flushConsole();  // whatever an earlier test left
    testing::internal::GetCapturedStderr();
  }
  TarvosaObject string(const std::string& text) { return v.string(text.c_str()); }
  void print(const std::string& text) {
    Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2(ct, string(text));
  }
  void printInt(const char* format, int32_t value) {
    Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2I(ct, string(format), value);
  }
};

// A plain print goes out whenever 256 characters are buffered and keeps the rest.
TEST_F(DebugNatives, AFullBufferGoesOutAndTheRestStays) {
  std::string text;
  for (int i = 0; i < 300; i++) text += static_cast<char>('a' + i % 26);
  testing::internal::CaptureStderr();
  print(text);
  // Of the 300 characters the first 256 fill the buffer and go out, which leaves 44 for println.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text.substr(0, 256));
  EXPECT_EQ(tarvosaDebug_consoleBuffered(), 44);
  testing::internal::CaptureStderr();
  Tar_com_orvel_tarvosa_lang_Debug_native_1println(ct);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text.substr(256) + "\n");
  EXPECT_EQ(tarvosaDebug_consoleBuffered(), 0);
}

// Formatted results are cut to 127 characters and dropped where the buffer is full; println on
// a full buffer writes it without a newline.
TEST_F(DebugNatives, FormattedPrintsAreCutAndDroppedThenPrintlnFlushes) {
  testing::internal::CaptureStderr();
  // This formats to 128 characters, 127 digits and a percent sign, so the cut removes the percent
  // sign.
  printInt("%0127d%%", 7);
  printInt("%0127d", 8);
  // The two results before this one take 254 places, so of 009 only the two zeros fit and the 9 is
  // dropped.
  printInt("%03d", 9);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing goes out while it fills";
  EXPECT_EQ(tarvosaDebug_consoleBuffered(), 256);
  testing::internal::CaptureStderr();
  Tar_com_orvel_tarvosa_lang_Debug_native_1println(ct);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(126, '0') + "7" + std::string(126, '0') + "8" + "00");
}

TEST_F(DebugNatives, RefusedFormatsThrowAndPrintNothing) {
  expectThrows([&] { printInt("[%s]", 1); }, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
               "format must hold exactly one conversion of the value's type");
  // SetUp left the buffer empty, so 0 shows that the refused format added nothing.
  EXPECT_EQ(tarvosaDebug_consoleBuffered(), 0);
}

TEST(DebugFormats, OneConversionOfTheValuesTypeIsAccepted) {
  const struct {
    const char* format;
    TarvosaDebugValue value;
    // The rules the cases cover: exactly one conversion, where %% does not count as one; width and
    // precision of at most 127 and written as digits, since a star would take a further argument;
    // l or ll required for a long and refused for the other types. A format that ends inside a
    // conversion is refused, and so is a width too large for 32 bits.
    bool accepted;
  } cases[] = {
      {"%d", TARVOSA_DEBUG_INT, true},        {"x=%i;", TARVOSA_DEBUG_INT, true},
      {"%u %% %%", TARVOSA_DEBUG_INT, true},  {"%-+ #0127.127x", TARVOSA_DEBUG_INT, true},
      {"%X", TARVOSA_DEBUG_INT, true},        {"%o", TARVOSA_DEBUG_INT, true},
      {"%c", TARVOSA_DEBUG_INT, true},        {"%ld", TARVOSA_DEBUG_LONG, true},
      {"%llx", TARVOSA_DEBUG_LONG, true},     {"%08lu", TARVOSA_DEBUG_LONG, true},
      {"%.3f", TARVOSA_DEBUG_FLOATING, true}, {"%e %%", TARVOSA_DEBUG_FLOATING, true},
      {"%E", TARVOSA_DEBUG_FLOATING, true},   {"%g", TARVOSA_DEBUG_FLOATING, true},
      {"%G", TARVOSA_DEBUG_FLOATING, true},   {"", TARVOSA_DEBUG_INT, false},
      {"plain %%", TARVOSA_DEBUG_INT, false}, {"%d%d", TARVOSA_DEBUG_INT, false},
      {"%n", TARVOSA_DEBUG_INT, false},       {"%s", TARVOSA_DEBUG_INT, false},
      {"%p", TARVOSA_DEBUG_LONG, false},      {"%*d", TARVOSA_DEBUG_INT, false},
      {"%.*d", TARVOSA_DEBUG_INT, false},     {"%128d", TARVOSA_DEBUG_INT, false},
      {"%.128d", TARVOSA_DEBUG_INT, false},   {"%99999999999d", TARVOSA_DEBUG_INT, false},
      {"%ld", TARVOSA_DEBUG_INT, false},      {"%hd", TARVOSA_DEBUG_INT, false},
      {"%d", TARVOSA_DEBUG_LONG, false},      {"%lc", TARVOSA_DEBUG_LONG, false},
      {"%lf", TARVOSA_DEBUG_FLOATING, false}, {"%d", TARVOSA_DEBUG_FLOATING, false},
      {"%f", TARVOSA_DEBUG_INT, false},       {"%", TARVOSA_DEBUG_INT, false},
      {"%5", TARVOSA_DEBUG_INT, false},
  };
  // Letters refused for both integer types even though each stands alone as a single conversion.
  for (const char* vmConversion : {"%C", "%M", "%N", "%Q", "%J", "%U", "%V"}) {
    EXPECT_FALSE(tarvosaDebug_checkFormat(vmConversion, TARVOSA_DEBUG_INT)) << vmConversion;
    EXPECT_FALSE(tarvosaDebug_checkFormat(vmConversion, TARVOSA_DEBUG_LONG)) << vmConversion;
  }
  for (auto c : cases)
    EXPECT_EQ(tarvosaDebug_checkFormat(c.format, c.value) != 0, c.accepted)
        << "\"" << c.format << "\" as " << c.value;
}

TEST(DebugTimeStamp, SecondsModulo10000AndMicroseconds) {
  char stamp[TARVOSA_TIME_STAMP_BYTES];
  tarvosaDebug_formatTimeStamp(stamp, 1500000000500LL, 0);
  EXPECT_STREQ(stamp, "0000.500000 ");
  // The time is 1500000012 seconds and 345 milliseconds, and the seconds modulo 10000 give 0012.
  // The last argument adds nanoseconds: 678901 contributes 678 microseconds, and the remaining 901
  // are dropped, not rounded up.
  tarvosaDebug_formatTimeStamp(stamp, 1500000012345LL, 678901);
  EXPECT_STREQ(stamp, "0012.345678 ");
}

TEST(DebugFreeRanges, ASizeCountsInTheSmallestBucketThatHoldsIt) {
  // Bucket b holds sizes up to 2 to the power b: 5 does not fit in bucket 2, which ends at 4, and
  // goes to bucket 3. One more than 2 to the power 30 fits no bucket and gives -1.
  const std::pair<uint32_t, int32_t> cases[] = {
      {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1u << 30, 30}, {(1u << 30) + 1, -1},
  };
  for (auto [blocks, bucket] : cases) EXPECT_EQ(tarvosaDebug_freeRangeBucket(blocks), bucket);
}

// The histogram of the heap's free ranges; an array shorter than the buckets is refused before
// anything is written.
TEST_F(DebugNatives, FreeRangeHistogramNeedsAllItsBuckets) {
  TarvosaObject shortArray = v.keep(tarvosaAlloc_allocIntArray(ct, 31));
  // The 5 is a marker: if the native wrote counts before it checked the length, entry 0 would
  // change.
  tarvosaArray_setInt(shortArray, 0, 5);
  expectThrows([&] { Tar_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(ct, shortArray); },
               TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>");
  EXPECT_EQ(tarvosaArray_getInt(shortArray, 0), 5);

  // The 32 entries are 31 buckets and, at index 31, the length of the largest range.
  TarvosaObject histogram = v.keep(tarvosaAlloc_allocIntArray(ct, 32));
  int32_t ranges = Tar_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(ct, histogram);
  // With NULL the native only returns the number of ranges, which must match the count made with
  // an array.
  EXPECT_EQ(ranges, Tar_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(ct, NULL));
  int32_t counted = 0;
  uint32_t largest = 0;
  // The test's own walk of the free list gives the largest length independently. The test
  // allocates nothing between the native's count and this walk, as that could change the list.
  for (TarvosaWord* r = ct->heap->freeHead; r != NULL;
       r = tarvosaGC_toBlock(r[TARVOSA_FREE_RANGE_NEXT])) {
    largest = std::max(largest, r[TARVOSA_FREE_RANGE_LENGTH]);
  }
  for (int32_t i = 0; i < 31; i++) counted += tarvosaArray_getInt(histogram, i);
  EXPECT_GT(ranges, 0);
  // Equality also shows that each range found a bucket, since one without a bucket would be
  // missing from the sum.
  EXPECT_EQ(counted, ranges);
  EXPECT_EQ(tarvosaArray_getInt(histogram, 31), static_cast<int32_t>(largest));
}

// "n: symbol [0xaddress]".
bool isFrameLine(const std::string& line) {
  const std::string digits = "0123456789", hex = "0123456789abcdef";
  size_t colon = line.find(": ");
  size_t open = line.find(" [0x");
  if (colon == 0 || colon == std::string::npos || line.find_first_not_of(digits) != colon)
    return false;
  if (open == std::string::npos || open <= colon + 2 || line.find(' ', colon + 2) != open)
    return false;
  return line.size() > open + 5 && line.back() == ']' &&
         line.find_first_not_of(hex, open + 4) == line.size() - 1;
}

// "C stack trace:", then a line for each frame with a symbol.
TEST_F(DebugNatives, TheNativeStackNamesItsFrames) {
  testing::internal::CaptureStderr();
  Tar_com_orvel_tarvosa_lang_Debug_nativeDumpNativeStack(ct);
  std::istringstream lines(testing::internal::GetCapturedStderr());
  std::string line;
  // The heading is taken off first, because it would not pass as a frame line.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "C stack trace:");
  int frames = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(isFrameLine(line)) << line;
    frames++;
  }
  // The depth of the stack is not fixed, so the test asks only for at least one frame.
  EXPECT_GT(frames, 0);
}

}  // namespace
