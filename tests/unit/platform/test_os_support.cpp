// The per-thread native last error and its text, and file close.
#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tarvosa/os.h"

namespace {

TEST(NativeLastError, TextComesFromMessageOrCode) {
  // Longer than the text that is kept: the last case expects only the first 255 of these 300
  // characters.
  std::string longMessage(300, 'x');
  struct Case {
    int32_t code;
    const char* message;
    std::string text;
  } cases[] = {
      {ENOENT, nullptr, "No such file or directory"},
      {10061, nullptr, "connection refused"},
      {10054, nullptr, "connection reset by peer"},
      {123456, nullptr, "Win32 error code 123456"},
      {6, "Socket closed.", "Socket closed."},
      {8, longMessage.c_str(), std::string(255, 'x')},
  };
  // A null message takes the text from the code; a given one wins over it, as 6 with "Socket
  // closed." shows.
  for (const Case& c : cases) {
    tarvosaOS_setNativeLastError(c.code, c.message);
    EXPECT_EQ(tarvosaOS_getNativeLastError(), c.code);
    EXPECT_EQ(tarvosaOS_getLastErrorString(), c.text);
  }
}

TEST(NativeLastError, IsPerThread) {
  tarvosaOS_setNativeLastError(6, "mine");
  std::thread other([] {
    // Starts at 0 although the creating thread has already set 6.
    EXPECT_EQ(tarvosaOS_getNativeLastError(), 0);
    tarvosaOS_setNativeLastError(8, "theirs");
  });
  other.join();
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 6);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(), "mine");
}

TEST(NativeLastError, FileCloseOfABadHandleSetsIt) {
  // The stale message shows that a failing close replaces the text along with the code.
  tarvosaOS_setNativeLastError(0, "stale");
  EXPECT_EQ(tarvosaOS_fileClose(-1), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EBADF);
  EXPECT_STREQ(tarvosaOS_getLastErrorString(), "Bad file descriptor");
}

}  // namespace
