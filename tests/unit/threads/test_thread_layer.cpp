// The platform layer: string heap and UTF-16 copies, the command line, number parsing, paths,
// symbol lookup, files with the class library's open flags, the environment block.
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// Calls the platform layer directly and checks its results against literals, the C library and the
// kernel's own error numbers. Most calls answer 1 or 0 and hand their data back through pointers
// or caller-sized buffers, so the tests also pass buffers that are just too small. The file tests
// run in a fresh temporary directory for each test, and follow one file through creation,
// appending, reading and truncation, where each open depends on the state the last one left.
TEST(PlatformStrings, ParseInt64) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {{"12abc", 12},
               {"-", 0},
               {"+7", 7},
               {"99999999999999999999", INT64_MAX},
               {"-99999999999999999999", INT64_MIN},
               {"-9223372036854775808", INT64_MIN},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(tarvosaOS_parseInt64(c.text), c.value) << c.text;
  EXPECT_EQ(tarvosaOS_isEmptyString(nullptr), 1);
  EXPECT_EQ(tarvosaOS_isEmptyString(""), 1);
  EXPECT_EQ(tarvosaOS_isEmptyString("x"), 0);
}

static std::vector<std::string> split(const char* line, int32_t max) {
  strcpy(tarvosaOS_commandLineBuffer(), line);
  char* args[8];
  // Starts at an impossible count, so a split that fails to store its result cannot pass for an
  // empty line.
  int32_t count = -1;
  tarvosaOS_splitCommandLine(nullptr, &count, args, max);
  return std::vector<std::string>(args, args + count);
}

TEST(PlatformStrings, CommandLineSplitsAtBlanksOutsideQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split("prog \"a b\" 'c d' e", 8), (V{"prog", "a b", "c d", "e"}));
  // With room for two arguments the rest of the line is dropped and the count stays at 2.
  EXPECT_EQ(split("prog \"a b\" 'c d' e", 2), (V{"prog", "a b"}));
  EXPECT_EQ(split("  a\"b c\"d  'x", 8), (V{"ab cd", "x"}));
  EXPECT_EQ(split("   ", 8), V{});
  const char16_t wide[] = u"vm caf\u00e9 \U0001F600";
  char* args[4];
  int32_t count = 0;
  tarvosaOS_splitCommandLine(wide, &count, args, 4);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(args[1], "caf\xc3\xa9");
  EXPECT_STREQ(args[2], "\xf0\x9f\x98\x80");
}

TEST(PlatformStrings, Utf8ToWideAndTheStringHeapLimit) {
  char16_t* wide = tarvosaOS_utf8ToWide("a\xc3\xa9\xf0\x9f\x98\x80");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), std::u16string(u"a\u00e9\U0001F600"));
  tarvosaOS_stringHeapFree(wide);
  // Each of these must also leave its message as the last error, since a null result alone does
  // not tell the caller why.
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82"}) {
    EXPECT_EQ(tarvosaOS_utf8ToWide(bad), nullptr);
    EXPECT_STREQ(tarvosaOS_getLastErrorString(), "Unicode strings cannot be created");
  }
  void* half = tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2);
  ASSERT_NE(half, nullptr);
  // The first half is still held, so this request would bring the total to the limit; after the
  // free below the same size fits again.
  EXPECT_EQ(tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2), nullptr)
      << "64 KB at most in use";
  tarvosaOS_stringHeapFree(half);
  half = tarvosaOS_stringHeapAlloc(TARVOSA_STRING_HEAP_BYTES / 2);
  EXPECT_NE(half, nullptr);
  tarvosaOS_stringHeapFree(half);
}

TEST(PlatformPaths, HomeOfExecutable) {
  // A last directory named exactly bin is dropped with its slash, and any other directory is kept
  // with its slash; "cabin" merely ends in bin and stays. An executable directly in /bin has the
  // root as its home, and a path with no directory left gives ".".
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
  for (const Case& c : cases) {
    tarvosaOS_homeOfExecutable(c.exe, home, sizeof home);
    EXPECT_STREQ(home, c.home) << c.exe;
  }
  // "/opt/vm" has 7 characters and needs 8 bytes with its terminator, so a size of 7 is one short.
  tarvosaOS_homeOfExecutable("/opt/vm/bin/tarvosavm", home, 7);
  EXPECT_STREQ(home, "") << "too small a buffer is left empty";
  char subdir[4];
  // Three bytes are refused and four are enough, so the size has to count the terminator.
  EXPECT_EQ(tarvosaOS_getLibrarySubdir(subdir, 3), 0);
  EXPECT_EQ(tarvosaOS_getLibrarySubdir(subdir, 4), 1);
}

TEST(PlatformPaths, FullPathsAreAbsoluteAndNormalised) {
  char cwd[512];
  ASSERT_EQ(tarvosaOS_getCurrentDirectory(cwd, sizeof cwd), 1);
  char full[512];
  // The "." goes, "b/.." cancels out and the double slash counts as one. In the next case ".." at
  // the root stays at the root.
  EXPECT_STREQ(tarvosaOS_getFullPath("/a/./b/../c//d", full, sizeof full), "/a/c/d");
  EXPECT_STREQ(tarvosaOS_getFullPath("/..", full, sizeof full), "/");
  // When the tests run in the root directory its own slash is left out of the expected text, which
  // would otherwise begin with two.
  EXPECT_STREQ(tarvosaOS_getFullPath("x/y", full, sizeof full),
               (std::string(cwd == std::string("/") ? "" : cwd) + "/x/y").c_str());
  EXPECT_EQ(tarvosaOS_getFullPath("/a/long/path", full, 5), nullptr);
  EXPECT_STREQ(full, "");
  size_t required = 0;
  char small[2];
  // The usual pair of calls: the first fails for lack of room but still stores the size needed,
  // terminator included, and the second succeeds with a buffer of exactly that size.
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
  // The module is found from an address inside it, here that of strlen, and not from the dlopen
  // handle.
  ASSERT_EQ(tarvosaOS_getModulePath(found, module, sizeof module), 1);
  EXPECT_NE(std::string(module).find("libc"), std::string::npos);
  dlclose(libc);
  char version[64];
  tarvosaOS_getOSVersionString(version, sizeof version);
  EXPECT_EQ(std::string(version).substr(0, 5), "Linux");
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char pattern[] = "/tmp/tarvosa-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf " + dir;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string file(const char* name) { return dir + "/" + name; }
  std::string dir;
};

TEST_F(PlatformFiles, OpenFlags) {
  int32_t fd = -1;
  // Flags of 0 open an existing file for reading and create nothing, hence ENOENT.
  EXPECT_EQ(tarvosaOS_fileOpen(file("missing").c_str(), 0, 0, &fd), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ENOENT);
  ASSERT_EQ(
      tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_CREATE | TARVOSA_OPEN_EXCLUSIVE, 0, &fd),
      1);
  int32_t count = 0;
  ASSERT_EQ(tarvosaOS_fileWrite(fd, "hello", 5, &count), 1);
  tarvosaOS_fileClose(fd);
  // The same flags now fail, since exclusive creation demands that the name is not there yet.
  EXPECT_EQ(
      tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_CREATE | TARVOSA_OPEN_EXCLUSIVE, 0, &fd),
      0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EEXIST);
  ASSERT_EQ(tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_APPEND, 0, &fd), 1);
  tarvosaOS_fileWrite(fd, "!", 1, &count);
  tarvosaOS_fileClose(fd);
  ASSERT_EQ(tarvosaOS_fileOpen(file("f").c_str(), 0, 0, &fd), 1);
  // Zeroed, so the 6 bytes read from "hello!" are followed by a terminator that the read itself
  // does not supply.
  char text[16] = {};
  ASSERT_EQ(tarvosaOS_fileAvailable(fd, &count), 1);
  EXPECT_EQ(count, 6);
  ASSERT_EQ(tarvosaOS_fileRead(fd, text, sizeof text, &count), 1);
  EXPECT_STREQ(text, "hello!");
  EXPECT_EQ(tarvosaOS_fileWrite(fd, "x", 1, &count), 0) << "opened for reading only";
  tarvosaOS_fileClose(fd);
  ASSERT_EQ(tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_TRUNCATE, 0, &fd), 1);
  ASSERT_EQ(tarvosaOS_fileAvailable(fd, &count), 1);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(tarvosaOS_fileSetLength(fd, 100), 1);
  // The file was just opened at position 0, so setting the length has also moved the position to
  // the new end.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 100);
  tarvosaOS_fileClose(fd);
  ASSERT_EQ(tarvosaOS_fileOpen(file("tmp").c_str(),
                               TARVOSA_OPEN_CREATE | TARVOSA_OPEN_DELETE_ON_CLOSE, 0, &fd),
            1);
  // The name is gone while the descriptor is still open: the file lives on without a name until
  // the close.
  EXPECT_EQ(tarvosaOS_fileExists(file("tmp").c_str()), 0);
  tarvosaOS_fileClose(fd);
  // A plain read-only open of a directory succeeds on Linux, so the refusal with EISDIR has to
  // come from the platform layer.
  EXPECT_EQ(tarvosaOS_fileOpen(dir.c_str(), 0, 0, &fd), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EISDIR);
}

TEST_F(PlatformFiles, ClosedPipeReadsAsEndOfData) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[1]);
  char byte;
  // Starts at a value no read returns, so the 0 below must have been stored by the call. End of
  // data is a success with a count of 0, not an error.
  int32_t count = -5;
  EXPECT_EQ(tarvosaOS_fileRead(ends[0], &byte, 1, &count), 1);
  EXPECT_EQ(count, 0);
  close(ends[0]);
  int64_t free = 0, total = 0, totalFree = 0;
  ASSERT_EQ(tarvosaOS_getDiskSpace(dir.c_str(), &free, &total, &totalFree), 1);
  EXPECT_GT(total, 0);
  // A file system may hold back blocks from ordinary users, so the two figures can differ and just
  // their order is checked.
  EXPECT_LE(free, totalFree);
}

TEST(PlatformEnvironment, IteratorListsEveryEntry) {
  setenv("TARVOSA_ITERATOR_PROBE", "found", 1);
  TarvosaEnvIterator iterator;
  tarvosaEnv_begin(&iterator);
  // Too short for the probe's 28 characters, which forces the second call with the large buffer.
  // That call must get the same entry, so a refusal for lack of room may not move the iterator on.
  char small[4];
  bool seen = false;
  char entry[4096];
  int32_t flags;
  do {
    flags = tarvosaEnv_next(&iterator, small, sizeof small);
    if (flags == TARVOSA_ENV_BUFFER_TOO_SMALL)
      flags = tarvosaEnv_next(&iterator, entry, sizeof entry);
    else memcpy(entry, small, sizeof small);
    // Compared before the loop condition, because the last entry arrives with a flag other than
    // TARVOSA_ENV_MORE.
    if (strcmp(entry, "TARVOSA_ITERATOR_PROBE=found") == 0) seen = true;
  } while (flags == TARVOSA_ENV_MORE);
  tarvosaEnv_end(&iterator);
  EXPECT_TRUE(seen);
  unsetenv("TARVOSA_ITERATOR_PROBE");
}
