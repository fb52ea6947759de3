// The class library's file-descriptor entries over a temporary directory, their error texts, and
// raw monitors.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jvm.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/registry_fixture.h"

// Gives each test its own directory on top of the resource registry fixture, whose liveEntries
// shows whether descriptors and monitors are registered and released.
class JvmFileTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    char pattern[] = "/tmp/tarvosa_jvm_io_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so pattern must be a writable array
    // and is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf " + dir_;
    ASSERT_EQ(system(command.c_str()), 0);
    RegistryTest::TearDown();
  }
  std::string path(const char* name) { return dir_ + "/" + name; }
  // The text follows errno, so call this directly after the failing entry, before another call can
  // change it.
  static std::string lastError() {
    char text[256];
    JVM_GetLastErrorString(text, sizeof text);
    return text;
  }

  std::string dir_;
};

TEST_F(JvmFileTest, RoundTripThroughEveryEntry) {
  std::string file = path("data");
  jint fd = JVM_Open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << lastError();
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_FILE), 1);

  char text[] = "0123456789";
  EXPECT_EQ(JVM_Write(fd, text, 10), 10);
  EXPECT_EQ(JVM_Lseek(fd, 0, SEEK_CUR), 10);
  EXPECT_EQ(JVM_Lseek(fd, 2, SEEK_SET), 2);
  jlong available = -1;
  // The answer 1 means success; the count comes through the pointer. With 10 bytes written and the
  // offset at 2, it is 8.
  EXPECT_EQ(JVM_Available(fd, &available), 1);
  EXPECT_EQ(available, 8);

  char got[16] = {};
  EXPECT_EQ(JVM_Read(fd, got, 3), 3);
  EXPECT_STREQ(got, "234");
  // One before the end of 10 bytes is offset 9.
  EXPECT_EQ(JVM_Lseek(fd, -1, SEEK_END), 9);

  // Leaves "0123". Growing to 6 then adds two zero bytes, so a read from offset 3 finds "3" and
  // two zeros, three bytes of the 16 asked for.
  EXPECT_EQ(JVM_SetLength(fd, 4), 0);
  EXPECT_EQ(JVM_Lseek(fd, 0, SEEK_END), 4);
  EXPECT_EQ(JVM_SetLength(fd, 6), 0);  // extends with zero bytes
  EXPECT_EQ(JVM_Lseek(fd, 3, SEEK_SET), 3);
  // Overwritten so that the zeros compared below can only come from the file.
  memset(got, 'x', sizeof got);
  EXPECT_EQ(JVM_Read(fd, got, 16), 3);
  // Both strings are built with an explicit length, as they contain zero bytes.
  EXPECT_EQ(std::string(got, 3), std::string("3\0\0", 3));
  EXPECT_EQ(JVM_Read(fd, got, 16), 0);  // end of file
  EXPECT_EQ(JVM_Sync(fd), 0);

  EXPECT_EQ(JVM_Close(fd), 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_FILE), 0);
  EXPECT_EQ(JVM_Close(fd), -1);  // once only
  EXPECT_EQ(lastError(), "Bad file descriptor");
}

// The flags are the system's O_* flags plus the class library's delete-on-close bit.
TEST_F(JvmFileTest, OpenFlagsAndFailures) {
  std::string file = path("once");
  jint fd = JVM_Open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // An existing file under O_EXCL has its own answer, JVM_EEXIST, while the failures below give -1
  // and leave their reason to the error text.
  EXPECT_EQ(JVM_Open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), JVM_EEXIST);
  EXPECT_EQ(JVM_Close(fd), 0);

  EXPECT_EQ(JVM_Open(path("missing").c_str(), O_RDONLY, 0), -1);
  EXPECT_EQ(lastError(), "No such file or directory");
  // Linux itself opens a directory for reading, so this refusal has to come from the entry.
  EXPECT_EQ(JVM_Open(dir_.c_str(), O_RDONLY, 0), -1);
  EXPECT_EQ(lastError(), "Is a directory");

  fd = JVM_Open(file.c_str(), O_RDONLY | JVM_O_DELETE, 0);
  ASSERT_GE(fd, 0);
  EXPECT_NE(access(file.c_str(), F_OK), 0);  // gone from the directory, still readable
  EXPECT_EQ(JVM_Close(fd), 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_FILE), 0);
}

TEST_F(JvmFileTest, FailedRegistrationClosesTheDescriptor) {
  tarvosaResourceRegistry.refuseNewEntries = 1;
  // O_CREAT makes the file before the registration is refused. The later open of the same path
  // relies on that, as it does not pass O_CREAT.
  EXPECT_EQ(JVM_Open(path("refused").c_str(), O_RDWR | O_CREAT, 0600), -1);
  tarvosaResourceRegistry.refuseNewEntries = 0;
  // The lowest free descriptor would be the refused one had it stayed open.
  int probe = open("/dev/null", O_RDONLY);
  jint fd = JVM_Open(path("refused").c_str(), O_RDONLY, 0);
  EXPECT_EQ(fd, probe + 1);
  close(probe);
  EXPECT_EQ(JVM_Close(fd), 0);
}

TEST_F(JvmFileTest, SeekEdges) {
  jint fd = JVM_Open(path("sparse").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // As a 32-bit number this offset would be -1, the failure answer, so it shows that offsets keep
  // their full 64 bits.
  const jlong fourGiBLess1 = 0xFFFFFFFFLL;
  EXPECT_EQ(JVM_Lseek(fd, fourGiBLess1, SEEK_SET), fourGiBLess1);
  // Cleared first, so that a 0 afterwards proves the refused whence left errno untouched. The
  // negative offset below does set it.
  errno = 0;
  EXPECT_EQ(JVM_Lseek(fd, 0, 3), -1);  // no such whence: nothing recorded
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(JVM_Lseek(fd, -5, SEEK_SET), -1);
  EXPECT_EQ(lastError(), "Invalid argument");
  EXPECT_EQ(JVM_Close(fd), 0);
  EXPECT_EQ(JVM_Lseek(fd, 0, SEEK_SET), -1);
  EXPECT_EQ(JVM_Sync(fd), -1);
  EXPECT_EQ(lastError(), "Bad file descriptor");
}

TEST(JvmLastError, BufferLimits) {
  char text[8];
  memset(text, 'x', sizeof text);
  // Set once for the three calls that follow, so the entry must not disturb errno itself.
  errno = ENOENT;
  EXPECT_EQ(JVM_GetLastErrorString(text, 0), 0);
  EXPECT_EQ(text[0], 'x');
  // One byte has room only for the terminator, so the length is 0. Eight bytes hold seven
  // characters, "No such".
  EXPECT_EQ(JVM_GetLastErrorString(text, 1), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(JVM_GetLastErrorString(text, sizeof text), 7);
  EXPECT_STREQ(text, "No such");
  errno = 0;
  // With no error the old text must be replaced by an empty string, not left in the buffer.
  EXPECT_EQ(JVM_GetLastErrorString(text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(RegistryTest, RawMonitorIsReentrantAndExcludesOthers) {
  void* monitor = JVM_RawMonitorCreate();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SEMAPHORE), 1);
  EXPECT_EQ(JVM_RawMonitorEnter(monitor), 0);
  EXPECT_EQ(JVM_RawMonitorEnter(monitor), 0);
  int shared = 0;
  // Started while this thread holds the monitor twice, so the write of 2 must wait for both exits.
  // The first exit leaves one hold, and shared still reads 1.
  std::thread other([&] {
    JVM_RawMonitorEnter(monitor);
    shared = 2;
    JVM_RawMonitorExit(monitor);
  });
  shared = 1;
  JVM_RawMonitorExit(monitor);
  EXPECT_EQ(shared, 1);  // the owner still holds it once
  JVM_RawMonitorExit(monitor);
  // Joined before shared is read and the monitor destroyed, since the other thread uses both.
  other.join();
  EXPECT_EQ(shared, 2);
  JVM_RawMonitorDestroy(monitor);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SEMAPHORE), 0);
}

TEST_F(RegistryTest, RawMonitorRefusedRegistrationGivesNull) {
  tarvosaResourceRegistry.refuseNewEntries = 1;
  // A monitor that cannot be registered is not handed out.
  EXPECT_EQ(JVM_RawMonitorCreate(), nullptr);
}

TEST_F(RegistryTest, DestroyingAnUnknownRawMonitorStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Never registered as a monitor, so destroying it must end the process with a message instead of
  // returning.
  static char notAMonitor[64];
  EXPECT_DEATH(JVM_RawMonitorDestroy(notAMonitor),
               "INTERNAL ERROR: .*not allocated or already freed");
}
