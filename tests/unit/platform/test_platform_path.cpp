// Paths and system information: the home of the executable, absolute and normalised paths, the
// default library path, symbol lookup in loaded libraries and the OS version text.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tarvosa/platform.h"

TEST(PlatformPaths, HomeOfExecutable) {
  struct Case {
    const char* exe;
    const char* home;
  } cases[] = {{"/opt/vm/bin/tarvosavm", "/opt/vm"},
               {"/opt/vm/tarvosavm", "/opt/vm/"},
               {"tarvosavm", "."},
               {"/bin/tarvosavm", "/"},
               {"bin/tarvosavm", "."},
               {"/opt/cabin/vm", "/opt/cabin/"}};
  char home[64];
  // A last directory named bin is dropped with the slash before it; another directory keeps its
  // trailing slash. The whole name has to match: /opt/cabin/vm gives /opt/cabin/, although cabin
  // ends in bin.
  for (const Case& c : cases) {
    tarvosaOS_homeOfExecutable(c.exe, home, sizeof home);
    EXPECT_STREQ(home, c.home) << c.exe;
  }
  // "/opt/vm" takes 8 bytes with its terminator, so 7 is one too few.
  tarvosaOS_homeOfExecutable("/opt/vm/bin/tarvosavm", home, 7);
  EXPECT_STREQ(home, "") << "too small a buffer is left empty";
  char subdir[4];
  EXPECT_EQ(tarvosaOS_getLibrarySubdir(subdir, 3), 0);
  EXPECT_EQ(tarvosaOS_getLibrarySubdir(subdir, 4), 1);
}

TEST(PlatformPaths, FullPathsAreAbsoluteAndNormalised) {
  char cwd[512];
  ASSERT_EQ(tarvosaOS_getCurrentDirectory(cwd, sizeof cwd), 1);
  char full[512];
  // The ".." takes off the b before it, and the empty part between the two slashes is dropped.
  EXPECT_STREQ(tarvosaOS_getFullPath("/a/./b/../c//d", full, sizeof full), "/a/c/d");
  // There is nothing above the root, so ".." stays there.
  EXPECT_STREQ(tarvosaOS_getFullPath("/..", full, sizeof full), "/");
  // A relative path is put behind the current directory. If that is "/", the expected text leaves
  // it out, or it would begin with two slashes.
  EXPECT_STREQ(tarvosaOS_getFullPath("x/y", full, sizeof full),
               (std::string(cwd == std::string("/") ? "" : cwd) + "/x/y").c_str());
  EXPECT_EQ(tarvosaOS_getFullPath("/a/long/path", full, 5), nullptr);
  EXPECT_STREQ(full, "");
  size_t required = 0;
  char small[2];
  // The call fails for lack of room but still reports the size needed, which the second call then
  // finds sufficient.
  EXPECT_EQ(tarvosaOS_getDefaultLibraryPath(small, sizeof small, &required), 0);
  std::vector<char> path(required);
  EXPECT_EQ(tarvosaOS_getDefaultLibraryPath(path.data(), required, &required), 1);
  EXPECT_EQ(std::string(path.data()).substr(strlen(path.data()) - 2), ":.");
}

TEST(PlatformPaths, SymbolsAndModules) {
  void* libc = dlopen("libc.so.6", RTLD_NOW);
  ASSERT_NE(libc, nullptr);
  void* found = tarvosaOS_findLibrarySymbol(libc, "strlen", 4);
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(tarvosaOS_findLibrarySymbol(libc, "no_such_symbol_here", 4), nullptr);
  char module[512];
  // The address lies in the C library, so the path has to name that library and not the test
  // executable.
  ASSERT_EQ(tarvosaOS_getModulePath(found, module, sizeof module), 1);
  EXPECT_NE(std::string(module).find("libc"), std::string::npos);
  dlclose(libc);
  char version[64];
  tarvosaOS_getOSVersionString(version, sizeof version);
  EXPECT_EQ(std::string(version).substr(0, 5), "Linux");
}
