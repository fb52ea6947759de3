// The class library's initialisation on the default image, as the main thread runs it: System's
// init and initOptional, the system class loader, module loading, then the launcher helper
// loads a program's main class from the class path and its main runs. Each program runs in a
// child process whose standard output is compared with what the program prints.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "classlib_vm.h"

namespace {

// Exit codes of the child: the program ran, or start-up failed before or in it.
constexpr int kRan = 0;
constexpr int kFailed = 3;

// Runs the start-up sequence and the program's main; "" or the step that failed.
std::string startAndRun(ClassLibraryVM& v, const char* mainClass) {
  std::string failed = v.prepare();
  if (!failed.empty()) return failed;
  if (!(failed = v.call("java/lang/System", "init", "()V", 0)).empty()) return failed;
  if (!(failed = v.call("java/lang/System", "initOptional", "()V", 0)).empty()) return failed;
  const char* getLoader = "()Ljava/lang/ClassLoader;";
  if (!(failed = v.call("java/lang/ClassLoader", "getSystemClassLoader", getLoader, 0)).empty())
    return failed;
  TarvosaThreadContext* ct = v.ct;
  TarvosaObject loader = tarvosaInterpreter_popRef(ct);
  if (loader == NULL) return "systemClassLoader is null";
  ct->vm->systemClassLoader = v.keep(loader);
  if (tarvosaVM_initLoaderBuiltInClasses(ct, loader) != 0) return "bind natives: " + v.message();
  if (!(failed = v.call("java/lang/System", "enableModuleLoading", "()V", 0)).empty())
    return failed;
  tarvosaInterpreter_pushInt(ct, 0);
  tarvosaInterpreter_pushInt(ct, 1);
  tarvosaInterpreter_pushRef(ct, v.string(mainClass));
  failed = v.call("sun/launcher/LauncherHelper", "checkAndLoadMain",
                  "(ZILjava/lang/String;)Ljava/lang/Class;", 3);
  if (!failed.empty()) return failed;
  TarvosaObject cls = v.keep(tarvosaInterpreter_popRef(ct));
  if (cls == NULL) return "no main class found";
  TarvosaObject main = v.findMethod(cls, "main", "([Ljava/lang/String;)V");
  if (main == NULL) return "main";
  TarvosaObject args = tarvosaAlloc_allocRefArray(ct, 0);
  TarvosaObject stringArray = tarvosaVM_slotObject(ct->vm, 133);
  tarvosaGC_storeRef(ct, args + OBJECT_JAVA_CLASS, stringArray);
  tarvosaInterpreter_pushRef(ct, args);
  if (tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW) != 1)
    return "initialise " + v.nameOf(cls);
  tarvosaInvoke_callMethod(ct, main);
  TarvosaObject pending = tarvosaException_getPending(ct);
  return pending == NULL ? "" : "main: " + v.describe(pending);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ChildResult {
  int status;
  std::string out, err;
};

// Runs mainClass of the test programs in a child; its standard streams go to files.
ChildResult runInChild(const char* mainClass) {
  std::string base = testing::TempDir() + "classlib_start_" + mainClass;
  std::string outPath = base + ".out", errPath = base + ".err";
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    // The properties that the launcher's class paths and home give.
    ClassLibraryVM v({std::string("-Djava.class.path=") + TEST_PROGRAMS,
                      std::string("-Djava.home=") + TEST_JAVA_HOME});
    std::string failed = startAndRun(v, mainClass);
    fflush(stdout);
    if (!failed.empty()) fprintf(stderr, "start-up failed: %s\n", failed.c_str());
    fflush(stderr);
    _exit(failed.empty() ? kRan : kFailed);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {status, readAll(outPath), readAll(errPath)};
}

}  // namespace

// Programs of java/, each with what it prints.
struct ProgramCase {
  const char* mainClass;
  const char* output;
};
constexpr ProgramCase kPrograms[] = {
    {"Hello", "Hello, World!\n"},
    // Formatting, collections, and a stack trace with files and lines.
    {"Features",
     "42-text-3.14-ff\n"
     "[item0, item1, item2, item3, item4] 50 5\n"
     "java.lang.IllegalStateException: deep 0\n"
     "\tat Features.fail(Features.java:9)\n"
     "\tat Features.fail(Features.java:11)\n"
     "\tat Features.fail(Features.java:11)\n"
     "\tat Features.main(Features.java:26)\n"},
};

TEST(ClassLibraryStart, ProgramsPrintTheirOutput) {
  // A collection cycle and a heap check at each of the start's allocations would take hours.
  if (kStress) GTEST_SKIP() << "the class library's start under the collector stress mode";
  for (const ProgramCase& c : kPrograms) {
    ChildResult r = runInChild(c.mainClass);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == kRan)
        << c.mainClass << ": status " << r.status << "\n"
        << r.err;
    EXPECT_EQ(r.out, c.output) << c.mainClass << "\n" << r.err;
  }
}
