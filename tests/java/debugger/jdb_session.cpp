// Drives the JDK's jdb against the VM's debug agent through a script of commands, each followed
// by text that jdb's answer must contain, with every wait bounded:
//   listen-suspend: the VM listens (server=y, suspend=y), jdb attaches and runs the session of
//                   breakpoint, where, locals, print, step, set, threads, caught and uncaught
//                   exceptions and the program's end;
//   attach-running: the VM runs (suspend=n) and jdb attaches to it;
//   jdb-listens:    jdb listens and the VM connects to it (server=n); jdb's exit lets the
//                   program run to its end;
//   redefine:       jdb stops HotSwapTarget after its warm calls, replaces the class with the
//                   class file NEW (another body of greeting) and the next call runs it.
// Usage: jdb_session MODE JDB VM CLASSPATH [NEW]. Prints the transcript; exit 0 when every answer
// came.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStepMs = 120000;  // long: a loaded machine runs the stress build slowly

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input, or -1
  int out = -1;  // its standard output and error
  std::string text;
  size_t seen = 0;  // text before this was matched already
};

Child vm, jdb;

[[noreturn]] void giveUp(const std::string& why) {
  printf("---- jdb transcript\n%s\n---- VM output\n%s\n", jdb.text.c_str(), vm.text.c_str());
  printf("FAIL %s\n", why.c_str());
  for (Child* c : {&vm, &jdb}) {
    if (c->pid > 0) kill(c->pid, SIGKILL);
  }
  exit(1);
}

Child start(const std::vector<std::string>& argv, bool input) {
  int out[2], in[2];
  if (pipe(out) != 0 || (input && pipe(in) != 0)) giveUp("pipe");
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (input) dup2(in[0], 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  c.out = out[0];
  if (input) {
    close(in[0]);
    c.in = in[1];
  }
  return c;
}

// Reads what both children wrote until c's new output holds the text; false at the time-out.
bool waitFor(Child* c, const std::string& text, int ms = kStepMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    size_t at = c->text.find(text, c->seen);
    if (at != std::string::npos) {
      c->seen = at + text.size();
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd fds[2] = {{vm.out, POLLIN, 0}, {jdb.out, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    Child* children[2] = {&vm, &jdb};
    bool ended = false;
    for (int i = 0; i < 2; i++) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) children[i]->text.append(buffer, static_cast<size_t>(n));
      else if (children[i] == c) ended = true;
    }
    if (ended && c->text.find(text, c->seen) == std::string::npos) return false;
  }
}

void expect(Child* c, const std::string& text) {
  if (!waitFor(c, text)) giveUp("no \"" + text + "\"");
}

// One step: a jdb command and the texts its answer must contain, in order. jdb may print a prompt
// in the middle of an event's line ("Step completed: main[1] \"thread=main\", ..."), so an
// event's heading and its location are separate texts.
struct Step {
  const char* command;  // NULL: nothing sent, only waited for
  std::vector<const char*> answers;
};

void run(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.command != nullptr) {
      std::string line = std::string(s.command) + "\n";
      if (write(jdb.in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        giveUp("jdb took no input");
    }
    for (const char* answer : s.answers) expect(&jdb, answer);
  }
}

// The port after the text in c's output, up to the line's end.
int portAfter(Child* c, const std::string& text) {
  expect(c, text);
  size_t at = c->seen;
  if (!waitFor(c, "\n")) giveUp("no end of the address line");
  std::string rest = c->text.substr(at, c->seen - at);
  size_t colon = rest.rfind(':');
  return atoi(rest.c_str() + (colon == std::string::npos ? 0 : colon + 1));
}

int finish(Child* c) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
  while (std::chrono::steady_clock::now() < end) {
    waitFor(c, "\x01", 100);  // collects output meanwhile
    int status = 0;
    if (waitpid(c->pid, &status, WNOHANG) == c->pid) {
      c->pid = -1;
      while (waitFor(c, "\x01", 50)) {}
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  giveUp("a process did not end");
}

const char kListening[] = "Listening for transport dt_socket at address: ";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr, "usage: jdb_session MODE JDB VM CLASSPATH [NEW]\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGPIPE, SIG_IGN);
  std::string mode = argv[1], jdbPath = argv[2], vmPath = argv[3], classpath = argv[4];
  std::string vmOutput;
  if (mode == "listen-suspend") {
    vm = start({vmPath, "-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0",
                "-cp", classpath, "JdwpTarget", "uncaught"},
               false);
    int port = portAfter(&vm, kListening);
    jdb = start({jdbPath, "-attach", "127.0.0.1:" + std::to_string(port)}, true);
    run({
        {nullptr, {"VM Started:", "main[1] "}},
        {"stop at JdwpTarget:8", {"Set breakpoint JdwpTarget:8"}},
        {"catch java.lang.IllegalStateException", {"Set all java.lang.IllegalStateException"}},
        {"run", {"Breakpoint hit:", "\"thread=main\", JdwpTarget.compute(), line=8", "main[1] "}},
        {"where",
         {"[1] JdwpTarget.compute (JdwpTarget.java:8)",
          "[2] JdwpTarget.main (JdwpTarget.java:27)"}},
        {"locals", {"Method arguments:", "x = 41"}},
        {"print JdwpTarget.total", {"JdwpTarget.total = 7"}},
        {"step", {"Step completed:", "\"thread=main\", JdwpTarget.compute(), line=9", "main[1] "}},
        {"set doubled = 100", {"doubled = 100 = 100"}},
        {"locals", {"doubled = 100"}},
        {"threads", {"Group main:", "main", "running"}},
        {"cont",
         {"Exception occurred: java.lang.IllegalStateException (to be caught at: "
          "JdwpTarget.main(), line=31",
          "main[1] "}},
        {"cont", {"Exception occurred: java.lang.IllegalStateException (uncaught)", "main[1] "}},
        {"cont", {"The application exited"}},
    });
    vmOutput = "result 100 total 107\ncaught caught\n";
  } else if (mode == "attach-running") {
    vm = start({vmPath, "-agentlib:jdwp=transport=dt_socket,server=y,suspend=n,address=127.0.0.1:0",
                "-cp", classpath, "JdwpTarget", "wait"},
               false);
    int port = portAfter(&vm, kListening);
    jdb = start({jdbPath, "-attach", "127.0.0.1:" + std::to_string(port)}, true);
    run({
        {nullptr, {"> "}},
        {"stop in JdwpTarget.tick", {"Set breakpoint JdwpTarget.tick"}},
        {nullptr, {"Breakpoint hit:", "\"thread=main\", JdwpTarget.tick(), line=14", "main[1] "}},
        {"clear JdwpTarget.tick", {"Removed: breakpoint JdwpTarget.tick"}},
        {"set JdwpTarget.done = true", {"JdwpTarget.done = true = true"}},
        {"cont", {"The application exited"}},
    });
    vmOutput = "done true\n";
  } else if (mode == "jdb-listens") {
    jdb = start({jdbPath, "-listen", "0"}, true);
    int port = portAfter(&jdb, "Listening at address: ");
    vm = start({vmPath,
                "-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:" +
                    std::to_string(port),
                "-cp", classpath, "JdwpTarget"},
               false);
    run({
        {nullptr, {"VM Started:", "main[1] "}},
        {"stop at JdwpTarget:9", {"Set breakpoint JdwpTarget:9"}},
        {"cont", {"Breakpoint hit:", "\"thread=main\", JdwpTarget.compute(), line=9", "main[1] "}},
        {"print doubled", {"doubled = 82", "main[1] "}},
        {"exit", {}},
    });
    vmOutput = "result 82 total 89\ncaught caught\n";
  } else if (mode == "redefine" && argc == 6) {
    vm = start({vmPath, "-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0",
                "-cp", classpath, "HotSwapTarget"},
               false);
    int port = portAfter(&vm, kListening);
    jdb = start({jdbPath, "-attach", "127.0.0.1:" + std::to_string(port)}, true);
    std::string redefine = std::string("redefine HotSwapTarget ") + argv[5];
    run({
        {nullptr, {"VM Started:", "main[1] "}},
        {"stop in HotSwapTarget.pause", {"Set breakpoint HotSwapTarget.pause"}},
        {"run", {"Breakpoint hit:", "\"thread=main\", HotSwapTarget.pause()", "main[1] "}},
        {redefine.c_str(), {"main[1] "}},
        {"print HotSwapTarget.calls", {"HotSwapTarget.calls = 3", "main[1] "}},
        {"cont", {"The application exited"}},
    });
    vmOutput = "old greeting 3!\nnew greeting 13!!\n";
  } else {
    fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  int vmCode = finish(&vm);
  finish(&jdb);
  if (vm.text.find(vmOutput) == std::string::npos) giveUp("the program's output is missing");
  int expectedCode = mode == "listen-suspend" ? 1 : 0;  // the uncaught exception ends it with 1
  if (vmCode != expectedCode) giveUp("the VM's exit code is " + std::to_string(vmCode));
  printf("---- jdb transcript\n%s\nok %s\n", jdb.text.c_str(), mode.c_str());
  return 0;
}
