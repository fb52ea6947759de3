// Guarded memory access: values, copies and fills where the memory is there; 0 and the process
// still running where a mapped file was cut short or nothing is mapped; any other fault keeps
// the process's own handling.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "tarvosa/guarded_memory.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kMapped = 4 * kPage;

// A file of kMapped bytes mapped shared, then cut to one page: the pages after the first fault
// with SIGBUS.
class GuardedMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tarvosaGuarded_install(), 1);
    char path[] = "/tmp/guardedXXXXXX";
    fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    ASSERT_EQ(ftruncate(fd, kMapped), 0);
    void* at = mmap(NULL, kMapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(at, MAP_FAILED);
    base = static_cast<uint8_t*>(at);
    for (size_t i = 0; i < kPage; i++) base[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(ftruncate(fd, kPage), 0);
  }
  void TearDown() override {
    munmap(base, kMapped);
    close(fd);
  }
  int fd = -1;
  uint8_t* base = nullptr;
};

TEST_F(GuardedMemory, LoadsAndStoresOfEachWidth) {
  for (int32_t width : {1, 2, 4, 8}) {
    SCOPED_TRACE(width);
    uint64_t value = 0;
    uint64_t mask = width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    // Aligned and not: the value is zero-extended, little-endian.
    for (size_t at : {size_t{16}, size_t{17}}) {
      EXPECT_EQ(tarvosaGuarded_load(base + at, width, &value), 1);
      uint64_t expected = 0;
      for (int32_t i = width - 1; i >= 0; i--) expected = expected << 8 | base[at + i];
      EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(tarvosaGuarded_store(base + 64, width, 0x1122334455667788ull), 1);
    EXPECT_EQ(tarvosaGuarded_load(base + 64, width, &value), 1);
    EXPECT_EQ(value, 0x1122334455667788ull & mask);
    EXPECT_EQ(base[64 + width], static_cast<uint8_t>(64 + width));  // nothing past the width

    // Past the end of the file, and at an address nothing is mapped at.
    for (uint8_t* at : {base + kPage, base + 3 * kPage + 5, static_cast<uint8_t*>(NULL) + 8}) {
      value = 7;
      EXPECT_EQ(tarvosaGuarded_load(at, width, &value), 0);
      EXPECT_EQ(value, 7u);
      EXPECT_EQ(tarvosaGuarded_store(at, width, 1), 0);
    }
  }
}

TEST_F(GuardedMemory, CopiesAndFills) {
  uint8_t local[256];
  EXPECT_EQ(tarvosaGuarded_copy(local, base, sizeof local), 1);
  for (size_t i = 0; i < sizeof local; i++) ASSERT_EQ(local[i], static_cast<uint8_t>(i));
  // Overlapping either way moves as memmove does.
  EXPECT_EQ(tarvosaGuarded_copy(local + 1, local, 100), 1);
  EXPECT_EQ(local[1], 0);
  EXPECT_EQ(local[100], 99);
  EXPECT_EQ(tarvosaGuarded_copy(local, local + 2, 100), 1);
  EXPECT_EQ(local[0], 1);
  EXPECT_EQ(local[98], 99);
  EXPECT_EQ(local[99], 101);
  EXPECT_EQ(tarvosaGuarded_copy(local, local, 10), 1);
  EXPECT_EQ(tarvosaGuarded_fill(base + 10, 0xAB, 20), 1);
  EXPECT_EQ(base[9], 9);
  EXPECT_EQ(base[10], 0xAB);
  EXPECT_EQ(base[29], 0xAB);
  EXPECT_EQ(base[30], 30);
  EXPECT_EQ(tarvosaGuarded_copy(local, base, 0), 1);

  // Across the end of the file either way, and backwards (the direction flag is restored: the
  // forward copy after it works).
  EXPECT_EQ(tarvosaGuarded_copy(local, base + kPage - 16, 64), 0);
  EXPECT_EQ(tarvosaGuarded_copy(base + kPage - 16, local, 64), 0);
  EXPECT_EQ(tarvosaGuarded_copy(base + kPage + 8, base + kPage, 64), 0);
  EXPECT_EQ(tarvosaGuarded_fill(base + kPage - 1, 0, 2), 0);
  EXPECT_EQ(tarvosaGuarded_copy(local, base, 16), 1);
  EXPECT_EQ(local[9], 9);
  EXPECT_EQ(local[10], 0xAB);
}

TEST_F(GuardedMemory, CompareAndSwap) {
  uint64_t value = 0;
  EXPECT_EQ(tarvosaGuarded_store(base + 128, 8, 5), 1);
  EXPECT_EQ(tarvosaGuarded_compareAndSwap(base + 128, 8, 4, 9), 1);
  EXPECT_EQ(tarvosaGuarded_compareAndSwap(base + 128, 8, 5, 0x100000009ull), 2);
  EXPECT_EQ(tarvosaGuarded_load(base + 128, 8, &value), 1);
  EXPECT_EQ(value, 0x100000009ull);
  EXPECT_EQ(tarvosaGuarded_compareAndSwap(base + 128, 4, 9, 3), 2);
  EXPECT_EQ(tarvosaGuarded_load(base + 128, 8, &value), 1);
  EXPECT_EQ(value, 0x100000003ull);
  EXPECT_EQ(tarvosaGuarded_compareAndSwap(base + 2 * kPage, 4, 0, 1), 0);
  EXPECT_EQ(tarvosaGuarded_compareAndSwap(base + 2 * kPage, 8, 0, 1), 0);
}

// A fault outside the guarded routines ends the process as before.
TEST_F(GuardedMemory, OtherFaultsAreNotCaught) {
  EXPECT_DEATH(
      {
        volatile uint8_t* at = base + 2 * kPage;
        at[0] = 1;
      },
      "");
  EXPECT_DEATH({ raise(SIGBUS); }, "");
}

}  // namespace
