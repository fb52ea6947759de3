// The debug agent's launch= option forks and execs the debugger. When the exec fails, the child
// is a copy of the whole VM process: it must leave at once, running none of the exit handlers
// and flushing none of the stdio buffers it inherited.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern "C" {
int dbgsysExec(char* cmdLine);

// The agent's allocator, which the launcher alone needs from the rest of the agent.
void* jvmtiAllocate(jint bytes) { return malloc(static_cast<size_t>(bytes)); }
void jvmtiDeallocate(void* buffer) { free(buffer); }
}

namespace {

pid_t testProcess;
char marker[256];

// Leaves a file behind when a process other than the test's runs the exit handlers.
void markForeignExit() {
  if (getpid() != testProcess) close(open(marker, O_CREAT | O_WRONLY, 0600));
}

TEST(JdwpLaunch, ChildWhoseExecFailsRunsNoExitHandler) {
  testProcess = getpid();
  snprintf(marker, sizeof marker, "%s/jdwp-launch-%d", P_tmpdir, static_cast<int>(testProcess));
  unlink(marker);
  ASSERT_EQ(atexit(markForeignExit), 0);

  char command[] = "/nonexistent/debugger -attach 8000";
  ASSERT_EQ(dbgsysExec(command), 0);
  int status = 0;
  pid_t child;
  do {
    child = waitpid(-1, &status, 0);
  } while (child < 0 && errno == EINTR);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  struct stat info;
  EXPECT_NE(stat(marker, &info), 0) << "the child ran the exit handlers";
  unlink(marker);
}

}  // namespace
