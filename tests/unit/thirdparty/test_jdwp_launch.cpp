// The debug agent's launch= option forks and execs the debugger. The command line is split at
// blanks; when the exec fails, the child is a copy of the whole VM process: it must leave at
// once, running none of the exit handlers and flushing none of the stdio buffers it inherited.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern "C" int dbgsysExec(char* cmdLine);

namespace {

pid_t testProcess;
char marker[256];

// Leaves a file behind when a process other than the test's runs the exit handlers.
void markForeignExit() {
  if (getpid() != testProcess) close(open(marker, O_CREAT | O_WRONLY, 0600));
}

TEST(JdwpLaunch, ChildRunsTheCommandOrLeavesWithoutExitHandlers) {
  testProcess = getpid();
  snprintf(marker, sizeof marker, "%s/jdwp-launch-%d", P_tmpdir, static_cast<int>(testProcess));
  unlink(marker);
  ASSERT_EQ(atexit(markForeignExit), 0);
  struct {
    const char* command;
    int status;
  } cases[] = {
      {"/nonexistent/debugger -attach 8000", 255},
      {"  /bin/sh  -c  exit  ", 0},
      {"/bin/false", 1},
  };
  for (const auto& c : cases) {
    std::string command = c.command;
    ASSERT_EQ(dbgsysExec(&command[0]), 0) << c.command;
    int status = 0;
    pid_t child;
    do {
      child = waitpid(-1, &status, 0);
    } while (child < 0 && errno == EINTR);
    ASSERT_GT(child, 0) << c.command;
    ASSERT_TRUE(WIFEXITED(status)) << c.command;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command;
    struct stat info;
    EXPECT_NE(stat(marker, &info), 0) << c.command << ": the child ran the exit handlers";
    unlink(marker);
  }
  char blank[] = "   ";
  EXPECT_NE(dbgsysExec(blank), 0) << "nothing to run";
}

}  // namespace
