// Class paths of the set-up: the boot class path of a home, the launcher's class path with its
// empty components dropped, paths too long for the buffers, and the Java agents' jar files.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "launcher_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/setup.h"
#include "tarvosa/vm.h"

namespace {

// Gives each test a temporary home directory and checks which home and class paths result from its
// files, the options, the environment and the image configuration. makeFile() adds files one after
// another, so later expectations in a test build on earlier ones. bootPath() asks for the boot
// class path directly, while the launcher tests call tarvosaVM_setupClassPaths and read vmHome,
// classPath and bootClassPath from vm_. SetUp clears the two environment variables that would
// otherwise influence the results.
class ClassPaths : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tarvosa_cp_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    // calloc leaves the pointers in the record null and pairs with the free() in the deleter
    // below.
    vm_.reset(static_cast<TarvosaVMData*>(calloc(1, sizeof(TarvosaVMData))));
    unsetenv("CLASSPATH");
    unsetenv("TARVOSA");
  }
  void TearDown() override {
    std::string command = "rm -rf " + home_;
    EXPECT_EQ(system(command.c_str()), 0);
    LauncherTest::TearDown();
  }
  void makeFile(const std::string& relative) {
    std::string path = home_ + "/" + relative;
    std::string directory = path.substr(0, path.rfind('/'));
    // Creates one directory level only. The result is ignored because the directory often exists
    // already, as for "rt.jar", where it is the home itself.
    mkdir(directory.c_str(), 0700);
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  std::string bootPath(const TarvosaLauncherOptions& options, const char* home) {
    // The first call has no buffer and only measures; a negative length means failure. The second
    // call writes the text, and the extra byte for its terminator is cut off afterwards.
    int64_t length = tarvosaVM_composeBootClassPath(&options, home, nullptr, 0);
    if (length < 0) return "<too long>";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    tarvosaVM_composeBootClassPath(&options, home, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
  }

  struct Free {
    void operator()(TarvosaVMData* p) const { free(p); }
  };
  std::string home_;
  std::unique_ptr<TarvosaVMData, Free> vm_;
  TarvosaLauncherOptions options_ = {};
  TarvosaBuilderConfig config_ = {};
};

TEST_F(ClassPaths, DefaultEntriesOfAHome) {
  EXPECT_EQ(bootPath(options_, home_.c_str()), "");
  makeFile("rt.jar");
  EXPECT_EQ(bootPath(options_, home_.c_str()), home_ + "/rt.jar");
  makeFile("classes/A.class");
  // The classes directory takes the place of rt.jar in the home; further down, lib/rt.jar in turn
  // takes the place of classes.
  EXPECT_EQ(bootPath(options_, home_.c_str()), home_ + "/classes");
  makeFile("lib/jsse.jar");
  makeFile("lib/jce.jar");
  // jce.jar comes before jsse.jar although it was created later: the order is fixed and does not
  // follow the directory.
  EXPECT_EQ(bootPath(options_, home_.c_str()),
            home_ + "/classes:" + home_ + "/lib/jce.jar:" + home_ + "/lib/jsse.jar");
  makeFile("lib/rt.jar");
  options_.bootClassPathPrepend = "pre";
  options_.bootClassPathAppend = "post";
  EXPECT_EQ(bootPath(options_, home_.c_str()), "pre:" + home_ + "/lib/rt.jar:" + home_ +
                                                   "/lib/jce.jar:" + home_ + "/lib/jsse.jar:post");
}

TEST_F(ClassPaths, OptionsWithoutAHome) {
  options_.bootClassPathAppend = "a.jar";
  EXPECT_EQ(bootPath(options_, nullptr), "a.jar");
  options_.bootClassPath = "b";
  options_.bootClassPathPrepend = "p";
  // The prepended and appended parts surround the given path, and no default entries are looked
  // for without a home.
  EXPECT_EQ(bootPath(options_, nullptr), "p:b:a.jar");
}

TEST_F(ClassPaths, AHomeTooLongForThePathBufferIsAnError) {
  std::string home(TARVOSA_PATH_BYTES + 10, 'h');
  std::string err = stderrOf([&] { EXPECT_EQ(bootPath(options_, home.c_str()), "<too long>"); });
  // rfind with position 0 tests that the message starts with this text; the long home that follows
  // is not compared in full.
  EXPECT_EQ(err.rfind("** ERROR tarvosavm: path longer than 4095 bytes: 'hhh", 0), 0u);
  int32_t error = 0;
  // Captured only to keep the expected error out of the test's output; the status code is what
  // counts here.
  stderrOf([&] {
    EXPECT_EQ(tarvosaVM_buildBootClassPath(vm_.get(), &options_, home.c_str(), &error), nullptr);
  });
  EXPECT_EQ(error, TARVOSA_ERROR_INVALID_ARGUMENT);
}

TEST_F(ClassPaths, EmptyComponentsAreDropped) {
  // A list of nothing but separators gives an empty string, not NULL. A leading slash is no
  // separator and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"a::b:", "a:b"}, {"::a", "a"}, {":", ""}, {"", ""}, {"a", "a"}, {"/x:/y", "/x:/y"},
  };
  for (const auto& [list, expected] : cases) {
    char* result = tarvosaVM_dropEmptyPathComponents(list);
    EXPECT_STREQ(result, expected) << list;
    // The result is a new string owned by the caller, even when nothing was dropped.
    tarvosaResources_free(result);
  }
}

TEST_F(ClassPaths, LauncherClassPathSources) {
  struct Case {
    const char* jarFile;
    const char* classPath;
    const char* variable;
    const char* expected;
  };
  // A jar file wins over the class path option, which wins over CLASSPATH; "." is used when
  // nothing is left. The option "::" consists of empty components only and so ends up as "." too.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "."},   {nullptr, nullptr, "env::dir", "env:dir"},
      {nullptr, "a::b:", "env", "a:b"},   {nullptr, "::", nullptr, "."},
      {"app.jar", "a", "env", "app.jar"},
  };
  std::string program = home_ + "/bin/tarvosavm";
  for (const Case& c : cases) {
    if (c.variable != nullptr) setenv("CLASSPATH", c.variable, 1);
    else unsetenv("CLASSPATH");
    options_.jarFile = c.jarFile;
    options_.classPath = c.classPath;
    // The same record is reused for each case, so a call must replace the class path left by the
    // one before.
    EXPECT_EQ(tarvosaVM_setupClassPaths(vm_.get(), &options_, program.c_str(), &config_), 0);
    EXPECT_STREQ(vm_->classPath, c.expected);
    EXPECT_NE(vm_->vmHome, nullptr);
    EXPECT_NE(vm_->bootClassPath, nullptr);
  }
  unsetenv("CLASSPATH");
}

TEST_F(ClassPaths, TheHomeComesFromTarvosaElseFromTheExecutable) {
  std::string program = home_ + "/bin/tarvosavm";
  makeFile("bin/tarvosavm");
  ASSERT_EQ(tarvosaVM_setupClassPaths(vm_.get(), &options_, program.c_str(), &config_), 0);
  // Two levels are removed from the executable: home/bin/tarvosavm gives home.
  EXPECT_EQ(vm_->vmHome, home_);
  // The variable takes precedence over the executable, here with a directory that the test does
  // not create.
  ScopedEnv variable("TARVOSA", "/elsewhere");
  ASSERT_EQ(tarvosaVM_setupClassPaths(vm_.get(), &options_, program.c_str(), &config_), 0);
  EXPECT_STREQ(vm_->vmHome, "/elsewhere");
}

TEST_F(ClassPaths, AnApplicationMainClassRunsFromTheImageAlone) {
  ScopedEnv classPath("CLASSPATH", "env");
  ScopedEnv home("TARVOSA", home_.c_str());
  makeFile("lib/rt.jar");
  // With a main class in the image, CLASSPATH, TARVOSA and the existing lib/rt.jar are all
  // disregarded. The boot class path is then empty but not null, while the other two are null.
  config_.mainClass = "com/orvel/xlet/manager/Emulator";
  ASSERT_EQ(tarvosaVM_setupClassPaths(vm_.get(), &options_, "/x/bin/vm", &config_), 0);
  EXPECT_EQ(vm_->vmHome, nullptr);
  EXPECT_EQ(vm_->classPath, nullptr);
  EXPECT_STREQ(vm_->bootClassPath, "");
}

TEST_F(ClassPaths, JavaAgentsFollowTheClassPathInListOrder) {
  TarvosaJavaAgent a = {const_cast<char*>("a.jar"), nullptr, nullptr};
  // The last member links to the next agent, so the list reads b, a and the jars are appended in
  // that order.
  TarvosaJavaAgent b = {const_cast<char*>("b.jar"), nullptr, &a};
  // Both agents live on the stack; the deleter of vm_ frees only the record itself.
  vm_->agents = &b;
  options_.classPath = "cp";
  ASSERT_EQ(tarvosaVM_setupClassPaths(vm_.get(), &options_, "/x/bin/vm", &config_), 0);
  EXPECT_STREQ(vm_->classPath, "cp:b.jar:a.jar");
}

}  // namespace
