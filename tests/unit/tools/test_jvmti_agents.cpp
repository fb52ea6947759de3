// The agent table: what each kind of agent argument records, the limit of ten agents, the
// builder's agent option, and the switch that turns the tool interface on.
#include <gtest/gtest.h>

#include <string>

#include "jvmti/jvmti_internal.h"
#include "tarvosa/low_region.h"

namespace {

// The agents live in the global tarvosaJVMTI_state, not in the VM data, so what one test records
// would be visible to the next. Each test therefore starts by initialising the table again.
class AgentTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zeroed memory means no builder's option and an interface that is switched off, which the
    // tests rely on as their starting point.
    vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
    ASSERT_EQ(tarvosaJVMTI_initAgentTable(vm), 0);
  }
  void TearDown() override {
    // Has to come before the free, since the initialisation takes the VM data as its input.
    tarvosaJVMTI_initAgentTable(vm);
    tarvosaLow_free(vm);
  }
  const TarvosaJvmtiAgent& agent(int32_t i) { return tarvosaJVMTI_state.agents[i]; }

  TarvosaVMData* vm = nullptr;
};

TEST_F(AgentTable, EachArgumentRecordsItsNameOptionsAndKind) {
  // The first equals sign ends the name, so "foo=a=b,c" gives "foo" and "a=b,c". For -agentlib a
  // name that merely begins with jdwp counts as built in, as jdwpfoo shows, while a path keeps its
  // own kind even when the file is called jdwp.so.
  struct Case {
    const char* argument;
    const char* prefix;
    const char* name;
    const char* options;  // NULL: none
    int32_t kind;
  } cases[] = {
      {"-agentlib:foo", "-agentlib:", "foo", nullptr, TARVOSA_JVMTI_AGENT_LIBRARY},
      {"-agentlib:foo=a=b,c", "-agentlib:", "foo", "a=b,c", TARVOSA_JVMTI_AGENT_LIBRARY},
      {"-agentlib:foo=", "-agentlib:", "foo", "", TARVOSA_JVMTI_AGENT_LIBRARY},
      {"-agentpath:/x/liby.so=opt", "-agentpath:", "/x/liby.so", "opt", TARVOSA_JVMTI_AGENT_PATH},
      {"-agentpath:/x/jdwp.so", "-agentpath:", "/x/jdwp.so", nullptr, TARVOSA_JVMTI_AGENT_PATH},
      {"-agentlib:jdwp=transport=dt_socket", "-agentlib:", "jdwp", "transport=dt_socket",
       TARVOSA_JVMTI_AGENT_BUILT_IN},
      {"-agentlib:jdwpfoo", "-agentlib:", "jdwpfoo", nullptr, TARVOSA_JVMTI_AGENT_BUILT_IN},
      {"-agentlib:BuiltInAgentX=s", "-agentlib:", "BuiltInAgentX", "s",
       TARVOSA_JVMTI_AGENT_BUILT_IN},
      {"-Xrunjdwp:transport=dt_socket,server=y", "-Xrunjdwp:", "jdwp",
       "transport=dt_socket,server=y", TARVOSA_JVMTI_AGENT_BUILT_IN},
  };
  // Agents are appended and the table is not reset between cases, so this is also the next index.
  // The nine cases stay below the limit of ten.
  int32_t i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ASSERT_EQ(tarvosaJVMTI_addAgentOption(c.argument, c.prefix), 1);
    EXPECT_STREQ(agent(i).name, c.name);
    if (c.options == nullptr) EXPECT_EQ(agent(i).options, nullptr);
    else EXPECT_STREQ(agent(i).options, c.options);
    EXPECT_EQ(agent(i).kind, c.kind);
    i++;
  }
  EXPECT_EQ(tarvosaJVMTI_getAgentCount(), i);
}

TEST_F(AgentTable, TheEleventhAgentIsRefused) {
  for (int32_t i = 0; i < TARVOSA_JVMTI_MAX_AGENTS; i++)
    ASSERT_EQ(tarvosaJVMTI_addAgentOption("-agentlib:a", "-agentlib:"), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tarvosaJVMTI_addAgentOption("-agentlib:b", "-agentlib:"), 0);
  // The text contains the number itself, so a change of TARVOSA_JVMTI_MAX_AGENTS has to be carried
  // over here.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "not more than 10 agentlibs supported\n");
  EXPECT_EQ(tarvosaJVMTI_getAgentCount(), TARVOSA_JVMTI_MAX_AGENTS);
}

// The builder's option comes with or without its prefix; only a recorded agent switches the
// interface on.
TEST_F(AgentTable, TheBuildersOptionAndTheSwitch) {
  tarvosaJVMTI_activateIfAgents(vm);
  EXPECT_EQ(vm->jvmtiEnabled, 0);
  for (const char* option : {"-agentlib:BuiltInAgent=transport=dt_socket", "BuiltInAgent=x"}) {
    vm->config.agentOptions = option;
    // Starts the table over, which is why the count is 1 in the second round too and not 2.
    ASSERT_EQ(tarvosaJVMTI_initAgentTable(vm), 0);
    EXPECT_EQ(tarvosaJVMTI_getAgentCount(), 1);
    EXPECT_STREQ(agent(0).name, "BuiltInAgent");
    EXPECT_EQ(agent(0).kind, TARVOSA_JVMTI_AGENT_BUILT_IN);
  }
  tarvosaJVMTI_activateIfAgents(vm);
  EXPECT_EQ(vm->jvmtiEnabled, 1);
}

}  // namespace
