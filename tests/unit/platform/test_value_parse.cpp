// Size and duration parsers: suffixes, units, limits and saturation.
#include <gtest/gtest.h>

#include <string>

#include "tarvosa/launcher.h"

namespace {

// Runs tables of texts through the launcher's value parsers and checks both the value and whether
// the text was accepted. Sizes and durations share one parser signature, so expectParsed serves
// both; raw ranges fill a struct and have their own loop. A value too large for its type saturates
// and still counts as accepted, except as the size of a raw range.
struct Case {
  std::string text;
  bool accepted;
  int64_t value;
};

typedef int64_t (*Parser)(const char* text, int32_t* failed);

// The flag is zeroed for each case because the parsers only ever set it. The value of a refused
// text is not compared, so the 0 in those rows is a filler.
void expectParsed(Parser parse, const Case* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const Case& c = cases[i];
    int32_t failed = 0;
    int64_t v = parse(c.text.c_str(), &failed);
    EXPECT_EQ(failed == 0, c.accepted) << "'" << c.text << "'";
    if (c.accepted) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace

TEST(ValueParse, Sizes) {
  // Holds 29 zeros, so that one more digit makes 30 characters, the longest text accepted. The
  // sign counts too: "-", 28 zeros and "1" are 30 characters and pass, while 31 fail even though
  // the value is just 1.
  const std::string thirty(29, '0');
  const Case cases[] = {
      {"0", true, 0},
      {"-1k", true, -1024},
      {"1kB", true, 1024},
      {"1kb", true, 1024},
      {"64m", true, 67108864},
      {"64mb", true, 67108864},
      {"64MB", true, 67108864},
      {"2G", true, 2147483648LL},
      {"1t", true, 1LL << 40},
      {"3p", true, 3LL << 50},
      {"7E", true, 7LL << 60},
      {"8E", true, INT64_MAX},
      {"-9E", true, INT64_MIN},
      {"-8E", true, INT64_MIN},
      {"12B", true, 12},
      {thirty + "1", true, 1},
      {"-" + std::string(28, '0') + "1", true, -1},
      {thirty + "01", false, 0},
      {"1x", false, 0},
      {"1 k", false, 0},
      {"k", false, 0},
      {"+5", false, 0},
      {"", false, 0},
      {"1kBB", false, 0},
      {"-", false, 0},
      {"1.5k", false, 0},
  };
  expectParsed(tarvosaValue_parseSize, cases, std::size(cases));
}

TEST(ValueParse, Size32Saturates) {
  // 3G is 3221225472, above INT32_MAX, yet clamping is no failure: the flag shared by all three
  // calls is still 0 at the end.
  int32_t failed = 0;
  EXPECT_EQ(tarvosaValue_parseSize32("3G", &failed), INT32_MAX);
  EXPECT_EQ(tarvosaValue_parseSize32("-3G", &failed), INT32_MIN);
  EXPECT_EQ(tarvosaValue_parseSize32("1m", &failed), 1048576);
  EXPECT_EQ(failed, 0);
}

TEST(ValueParse, Durations) {
  // A bare number is in nanoseconds. A year is 31556952 seconds, 365.2425 days, so 300 years come
  // to about 9.47e18 ns, pass INT64_MAX and saturate. Units are matched by case, and "1m" is
  // refused although "1min" and "1ms" have meanings.
  const Case cases[] = {
      {"20ms", true, 20000000},
      {"5", true, 5},
      {"5ns", true, 5},
      {"3us", true, 3000},
      {"2s", true, 2000000000},
      {"1min", true, 60000000000LL},
      {"1h", true, 3600000000000LL},
      {"2days", true, 172800000000000LL},
      {"1d", true, 86400000000000LL},
      {"1a", true, 31556952000000000LL},
      {"1year", true, 31556952000000000LL},
      {"300years", true, INT64_MAX},
      {"-1s", true, -1000000000},
      {"1m", false, 0},
      {"1MS", false, 0},
      {"1 s", false, 0},
      {"ms", false, 0},
      {"", false, 0},
  };
  expectParsed(tarvosaValue_parseDuration, cases, std::size(cases));
}

TEST(ValueParse, FailureFlagIsNeverCleared) {
  int32_t failed = 1;
  EXPECT_EQ(tarvosaValue_parseSize("4k", &failed), 4096);
  EXPECT_EQ(tarvosaValue_parseDuration("4s", &failed), 4000000000LL);
  EXPECT_EQ(failed, 1);
}

TEST(ValueParse, RawRanges) {
  // The text is start:size with an optional :file, and the file keeps any further colons, as in
  // "/tmp/a:b". The end must stay below 2^63: 0x7ffffffffffe0000 plus 64K ends at
  // 0x7fffffffffff0000 and passes, while a start 64K higher would end at 2^63.
  const struct {
    const char* text;
    bool accepted;
    int64_t start, size;
    const char* file;
  } cases[] = {
      {"0x7e0000000000:64K", true, 0x7e0000000000, 65536, nullptr},
      {"4096:1", true, 4096, 1, nullptr},
      {"0:4k:/dev/zero", true, 0, 4096, "/dev/zero"},
      {"0x1000:8K:/tmp/a:b", true, 0x1000, 8192, "/tmp/a:b"},
      {"0x7ffffffffffe0000:64K", true, 0x7ffffffffffe0000, 65536, nullptr},
      {"0x7fffffffffff0000:64K", false, 0, 0, nullptr},  // the end passes 63 bits
      {"0x8000000000000000:1", false, 0, 0, nullptr},
      {"-4096:4K", false, 0, 0, nullptr},
      {"4096:0", false, 0, 0, nullptr},
      {"4096:-1", false, 0, 0, nullptr},
      {"4096:", false, 0, 0, nullptr},
      {":4K", false, 0, 0, nullptr},
      {"4096", false, 0, 0, nullptr},
      {"4096:4K:", false, 0, 0, nullptr},
      {"4096x:4K", false, 0, 0, nullptr},
      {"4096:4Q", false, 0, 0, nullptr},
      {"4096:8E", false, 0, 0, nullptr},  // saturated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled with values that no accepted case expects for start and size, so a field the parser
    // leaves unset shows up.
    TarvosaRawRangeText range = {-1, -1, nullptr};
    ASSERT_EQ(tarvosaValue_parseRawRange(c.text, &range) == 1, c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.size, c.size);
    EXPECT_STREQ(range.file, c.file);
  }
}
