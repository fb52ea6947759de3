// Environment readers: each kind of value, its warning and its fallback.
#include "launcher_fixture.h"
#include "tarvosa/launcher.h"

namespace {

// Puts texts into one environment variable and compares what each reader returns and prints.
// Expected warnings are compared in full, so their wording is fixed by these tests. The defaults
// passed in are chosen to differ from the parsed values where a silent fallback could otherwise go
// unnoticed.
constexpr char VARIABLE[] = "TARVOSA_TEST_SETTING";

}  // namespace

using EnvSettings = LauncherTest;

TEST_F(EnvSettings, UnsetOrEmptyGivesTheDefaultQuietly) {
  unsetenv(VARIABLE);
  std::string printed = stderrOf([] {
    EXPECT_EQ(tarvosaVM_envInt(VARIABLE, 7), 7);
    EXPECT_EQ(tarvosaVM_envBool(VARIABLE, 1), 1);
    EXPECT_EQ(tarvosaVM_envSize(VARIABLE, 5), 5);
    EXPECT_STREQ(tarvosaVM_envString(VARIABLE, "d"), "d");
  });
  // An empty value counts as unset. Both outputs are joined so that one comparison proves that
  // neither printed anything.
  ScopedEnv empty(VARIABLE, "");
  printed += stderrOf([] { EXPECT_EQ(tarvosaVM_envDuration32(VARIABLE, 9), 9); });
  EXPECT_EQ(printed, "");
}

TEST_F(EnvSettings, Integers) {
  struct Case {
    const char* text;
    int32_t value;
    bool warns;
  };
  // The prefix selects the base: 0x10 is 16 and 010 is octal 8. A number too large is limited to
  // INT32_MAX without a warning. Text with anything but a number gives 0 and not the default of 5,
  // even if it starts with digits as "12abc" does.
  const Case cases[] = {{"0x10", 16, false},  {"010", 8, false},
                        {" -42", -42, false}, {"99999999999", INT32_MAX, false},
                        {"12abc", 0, true},   {"abc", 0, true}};
  for (const Case& c : cases) {
    ScopedEnv env(VARIABLE, c.text);
    std::string printed =
        stderrOf([&] { EXPECT_EQ(tarvosaVM_envInt(VARIABLE, 5), c.value) << c.text; });
    std::string warning = std::string("** WARNING : Environment variable ") + VARIABLE +
                          " does not contain integer, but '" + c.text + "'. Using 0.\n";
    EXPECT_EQ(printed, c.warns ? warning : "") << c.text;
  }
}

TEST_F(EnvSettings, Booleans) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"true", 1},  {"on", 1},  {"yes", 1}, {"1", 1},
                        {"false", 0}, {"off", 0}, {"no", 0},  {"0", 0}};
  for (const Case& c : cases) {
    ScopedEnv env(VARIABLE, c.text);
    // The default is the opposite of the expected value, so a word that was not recognised would
    // fail the test.
    EXPECT_EQ(tarvosaVM_envBool(VARIABLE, 1 - c.value), c.value) << c.text;
  }
  // The words are case-sensitive: "TRUE" is not among them and leads to the default.
  ScopedEnv env(VARIABLE, "TRUE");
  std::string printed = stderrOf([] { EXPECT_EQ(tarvosaVM_envBool(VARIABLE, 0), 0); });
  EXPECT_EQ(
      printed,
      std::string("** WARNING: boolean option ") + VARIABLE +
          " is none of true, on, yes, 1, false, off, no, 0. Falling back to default (false).\n");
}

TEST_F(EnvSettings, SizesAndDurations) {
  {
    ScopedEnv env(VARIABLE, "64m");
    // 64 * 1,048,576 bytes.
    EXPECT_EQ(tarvosaVM_envSize(VARIABLE, 1), 67108864);
  }
  {
    // 3 GB is 3,221,225,472 and beyond an int32_t, so the 32-bit reader returns the largest value
    // it can hold.
    ScopedEnv env(VARIABLE, "3G");
    EXPECT_EQ(tarvosaVM_envSize32(VARIABLE, 1), INT32_MAX);
  }
  {
    ScopedEnv env(VARIABLE, "20ms");
    // Durations are returned in nanoseconds: 20 * 1,000,000.
    EXPECT_EQ(tarvosaVM_envDuration32(VARIABLE, 1), 20000000);
  }
  ScopedEnv env(VARIABLE, "lots");
  std::string printed = stderrOf([] {
    EXPECT_EQ(tarvosaVM_envSize(VARIABLE, 11), 11);
    EXPECT_EQ(tarvosaVM_envDuration32(VARIABLE, 12), 12);
  });
  // Unlike the integer reader, these two return the default for text they cannot parse, and each
  // call prints its own warning.
  std::string warning = std::string("** WARNING: the value 'lots' of the environment variable '") +
                        VARIABLE + "' cannot be parsed. The value is ignored.\n";
  EXPECT_EQ(printed, warning + warning);
}

TEST_F(EnvSettings, StringsAreCopiedIntoTrackedMemory) {
  std::string longValue(5000, 'x');
  ScopedEnv env(VARIABLE, longValue.c_str());
  const char* copy = tarvosaVM_envString(VARIABLE, "d");
  EXPECT_EQ(std::string(copy), longValue);
  // The copy has its own address, so a later change of the environment does not alter it.
  EXPECT_NE(copy, getenv(VARIABLE));
  char* argument = tarvosaVM_copyArgument("-Xmx4m");
  EXPECT_STREQ(argument, "-Xmx4m");
}
