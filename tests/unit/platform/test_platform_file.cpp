// Files over descriptors: the class library's open flags, reads, writes and lengths, a closed
// pipe's end of data, and disk space.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tarvosa/platform.h"

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the Xs, so this has to be a writable array.
    char pattern[] = "/tmp/tarvosa-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Takes away whatever the test left behind; each test has a directory of its own, so file
    // names cannot clash.
    std::string command = "rm -rf " + dir;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string file(const char* name) { return dir + "/" + name; }
  std::string dir;
};

TEST_F(PlatformFiles, OpenFlags) {
  int32_t fd = -1;
  EXPECT_EQ(tarvosaOS_fileOpen(file("missing").c_str(), 0, 0, &fd), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ENOENT);
  ASSERT_EQ(
      tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_CREATE | TARVOSA_OPEN_EXCLUSIVE, 0, &fd),
      1);
  int32_t count = 0;
  ASSERT_EQ(tarvosaOS_fileWrite(fd, "hello", 5, &count), 1);
  tarvosaOS_fileClose(fd);
  // The same flags as before, but now the file is there, so exclusive creation fails.
  EXPECT_EQ(
      tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_CREATE | TARVOSA_OPEN_EXCLUSIVE, 0, &fd),
      0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EEXIST);
  // Append puts the "!" behind "hello" although the file is opened anew, which gives the 6 bytes
  // counted below.
  ASSERT_EQ(tarvosaOS_fileOpen(file("f").c_str(), TARVOSA_OPEN_APPEND, 0, &fd), 1);
  tarvosaOS_fileWrite(fd, "!", 1, &count);
  tarvosaOS_fileClose(fd);
  ASSERT_EQ(tarvosaOS_fileOpen(file("f").c_str(), 0, 0, &fd), 1);
  // Zero-filled, so that the 6 bytes read end in a terminator for the string comparison.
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
  // Setting the length also moves the position to the new end, from 0 after the opening to 100.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 100);
  tarvosaOS_fileClose(fd);
  ASSERT_EQ(tarvosaOS_fileOpen(file("tmp").c_str(),
                               TARVOSA_OPEN_CREATE | TARVOSA_OPEN_DELETE_ON_CLOSE, 0, &fd),
            1);
  // The name is gone while the descriptor is still open, not only after the close.
  EXPECT_EQ(tarvosaOS_fileExists(file("tmp").c_str()), 0);
  tarvosaOS_fileClose(fd);
  // POSIX open lets a directory be opened for reading; this function has to refuse it.
  EXPECT_EQ(tarvosaOS_fileOpen(dir.c_str(), 0, 0, &fd), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EISDIR);
}

TEST_F(PlatformFiles, ClosedPipeReadsAsEndOfData) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With the only write end closed and the pipe empty, a read finds the end of data instead of
  // blocking.
  close(ends[1]);
  char byte;
  // A start value no read gives, so the 0 below must have been written by the call.
  int32_t count = -5;
  EXPECT_EQ(tarvosaOS_fileRead(ends[0], &byte, 1, &count), 1);
  EXPECT_EQ(count, 0);
  close(ends[0]);
  int64_t free = 0, total = 0, totalFree = 0;
  ASSERT_EQ(tarvosaOS_getDiskSpace(dir.c_str(), &free, &total, &totalFree), 1);
  EXPECT_GT(total, 0);
  EXPECT_LE(free, totalFree);
}
