// The priority map parser: the build's own map, spreads, and every refusal with its message.
#include "launcher_fixture.h"
#include "tarvosa/launcher.h"

namespace {

// Feeds map texts to the priority map parser and checks what it leaves in the configuration and
// what it prints. The fixture starts from a cleared configuration with a scheduling policy and a
// nonzero time slice, and parse() returns the captured stderr, so an empty string means silent
// acceptance. Results are then read back through config_. The time slice matters to the outcome,
// since it decides whether a map has to provide for the sync thread.
class PriorityMap : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    config_ = TarvosaBuilderConfig{};
    config_.schedulingPolicy = "OTHER";
    config_.timeSliceNs = 20000000;
  }
  std::string parse(const char* text) {
    return stderrOf([&] { tarvosaVM_parsePriorityMap(&config_, text, storage_); });
  }
  int32_t native(int32_t p) const { return config_.priorityMap[p].nativePriority; }

  TarvosaBuilderConfig config_;
  TarvosaPriorityMap storage_[TARVOSA_PRIORITY_MAP_ENTRIES];
};

}  // namespace

TEST_F(PriorityMap, TheBuildsMapGivesAllPrioritiesAndTheSyncThreadZero) {
  EXPECT_EQ(parse("1..38=0,sync=0"), "");
  EXPECT_EQ(config_.error, 0);
  EXPECT_EQ(config_.maxJavaPriority, 38);
  EXPECT_EQ(config_.priorityTreeHalf, 32);
  EXPECT_EQ(config_.syncPriority.nativePriority, 0);
  EXPECT_STREQ(config_.syncPriority.schedulingPolicyName, "OTHER");
  // The text begins at 1, yet entry 0 must be filled too; a map that leaves out 1 is refused below
  // with a message about priority 0.
  for (int32_t p = 0; p <= 38; p++) EXPECT_EQ(native(p), 0) << p;
  EXPECT_STREQ(config_.priorityMap[0].schedulingPolicyName, "OTHER");
}

TEST_F(PriorityMap, RangesSpreadRoundedAndTheHighestServesTheSyncThread) {
  std::string printed = parse("1..39=1..3");
  EXPECT_EQ(config_.error, 0);
  EXPECT_EQ(printed,
            "** WARNING tarvosavm: priority mapping '1..39=1..3' does not define a native priority "
            "for sync thread.  Using highest Java priority instead.\n");
  // The spread is linear and rounded: priority p gets 1 + (p - 1) * 2 / 38, so 10 gives 1.47 and
  // stays at 1, 11 gives 1.53 and becomes 2, and 30 gives 2.53 and becomes 3.
  for (int32_t p = 1; p <= 39; p++) EXPECT_EQ(native(p), p <= 10 ? 1 : p <= 29 ? 2 : 3) << p;
  EXPECT_EQ(config_.syncPriority.nativePriority, 3);
  EXPECT_EQ(config_.maxJavaPriority, 38);
}

TEST_F(PriorityMap, DecreasingMapsAndPoliciesAreAccepted) {
  EXPECT_EQ(parse("1..20=0,21..38=-1..-5 sync=0"), "");
  EXPECT_EQ(config_.error, 0);
  EXPECT_EQ(native(38), -5);
  // The configuration is not reset between these calls, so each parse must start a new map, or
  // 1..38 would count as mapped twice.
  EXPECT_EQ(parse("1..38=0/OTHER,sync=0"), "");
  EXPECT_EQ(config_.error, 0);
  EXPECT_STREQ(config_.priorityMap[5].schedulingPolicyName, "OTHER");
  // Without a time slice a map that leaves out sync is complete, so no warning is expected.
  config_.timeSliceNs = 0;
  EXPECT_EQ(parse("1..38=0"), "");
  EXPECT_EQ(config_.error, 0);
}

TEST_F(PriorityMap, RefusedMapsPrintWhyAndSetTheErrorWord) {
  struct Case {
    const char* map;
    int64_t timeSlice;
    const char* message;
  };
  const Case cases[] = {
      {"1..37=0", 20000000,
       "** ERROR tarvosavm: priority map must define at least 38 Java priorities and a sync thread "
       "priority.\n"},
      {"1..37=0", 0, "** ERROR tarvosavm: priority map must define at least 38 Java priorities.\n"},
      {"1..38=0,5=1,sync=0", 1,
       "** ERROR tarvosavm: priority map maps priorities multiple times\n"},
      {"1..38=0,sync=0,sync=0", 1,
       "** ERROR tarvosavm: priority map maps priorities multiple times\n"},
      {"1..38=0,sync=1..2", 1,
       "** ERROR tarvosavm: Java priority 0 cannot be mapped to system priority range 1..2\n"},
      {"200=1", 1, "** ERROR tarvosavm: Java priority 200 is out of range (0..127)\n"},
      {"5..3=1", 1, "** ERROR tarvosavm: priority range (5..3) must be increasing (from < to)\n"},
      {"1.38=0", 1,
       "** ERROR tarvosavm: Invalid priority range '1.38'. Must be of form <from>..<to>\n"},
      {"1..20=5,21..38=0..10,sync=0", 1, "** ERROR tarvosavm: priority map is not monotonic\n"},
      {"1..38=0/FIFO", 1,
       "** ERROR tarvosavm: system doesn't support configurable scheduling policy FIFO for map "
       "1..38=0\n"},
      {"2..38=0,sync=0", 1,
       "** ERROR tarvosavm: priority mapping '2..38=0,sync=0' does not define a native priority "
       "for Java priority 0\n"},
      {"", 0, "** ERROR tarvosavm: primap string must be set.\n"},
  };
  for (const Case& c : cases) {
    // A fresh configuration for each case keeps the error word of the case before from satisfying
    // the check below.
    config_ = TarvosaBuilderConfig{};
    config_.schedulingPolicy = "OTHER";
    config_.timeSliceNs = static_cast<int32_t>(c.timeSlice);
    EXPECT_EQ(parse(c.map), c.message) << c.map;
    EXPECT_EQ(config_.error, 1) << c.map;
  }
}

TEST_F(PriorityMap, RangesAreReadAsTheyAreWritten) {
  int32_t from = -1, to = -1;
  EXPECT_EQ(tarvosaVM_parsePriorityRange("12", &from, &to), 1);
  EXPECT_EQ(from, 12);
  EXPECT_EQ(to, 12);
  EXPECT_EQ(tarvosaVM_parsePriorityRange(" -3..+4", &from, &to), 1);
  EXPECT_EQ(from, -3);
  EXPECT_EQ(to, 4);
  // Text that is no number reads as 0; from held -3 before the call, so the 0 was written by it.
  EXPECT_EQ(tarvosaVM_parsePriorityRange("x..7", &from, &to), 1);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 7);
}
