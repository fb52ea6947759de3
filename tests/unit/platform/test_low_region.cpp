// The low region: where it lies, what its allocator hands out and takes back, and the checked
// conversion of pointers to heap words.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "huge_pages.h"
#include "tarvosa/low_region.h"
#include "tarvosa/os.h"

namespace {

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

bool inRegion(const void* p, size_t bytes) {
  return address(p) >= tarvosaLow_base() &&
         address(p) + bytes <= tarvosaLow_base() + tarvosaLow_size();
}

}  // namespace

TEST(LowRegion, LiesBelow4GAndHandsOutAlignedDistinctBlocks) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  EXPECT_LE(tarvosaLow_base() + tarvosaLow_size(), uint64_t{1} << 32);
  EXPECT_GE(tarvosaLow_size(), TARVOSA_LOW_REGION_MIN_BYTES);
  std::vector<void*> blocks;
  for (size_t bytes : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{511}, size_t{512},
                       size_t{4096}, size_t{100000}, size_t{3} << 20}) {
    void* p = tarvosaLow_alloc(bytes);
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_EQ(address(p) % 16, 0u);
    EXPECT_TRUE(inRegion(p, bytes));
    EXPECT_TRUE(tarvosaLow_contains(p));
    EXPECT_GE(tarvosaLow_blockSize(p), bytes);
    memset(p, 0x5A, bytes);
    blocks.push_back(p);
  }
  for (size_t i = 1; i < blocks.size(); i++) EXPECT_NE(blocks[i], blocks[i - 1]);
  for (void* p : blocks) tarvosaLow_free(p);
  EXPECT_FALSE(tarvosaLow_contains(&blocks));
}

TEST(LowRegion, AlignedBlocksStartOnTheirBoundary) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  for (size_t alignment : {size_t{32}, size_t{4096}, size_t{1} << 20}) {
    void* p = tarvosaLow_allocAligned(1000, alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(address(p) % alignment, 0u) << alignment;
    memset(p, 1, 1000);
    tarvosaLow_free(p);
  }
}

// Freed neighbours merge: after everything is given back, the free bytes and the largest block
// are what they were, whatever the order of the frees.
TEST(LowRegion, FreedBlocksMergeWithBothNeighbours) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  uint64_t freeBefore = tarvosaLow_freeBytes();
  uint64_t largestBefore = tarvosaLow_largestFree();
  std::mt19937 random(7);
  std::vector<std::pair<unsigned char*, size_t>> live;
  for (int round = 0; round < 20000; round++) {
    if (live.empty() || random() % 3 != 0) {
      size_t bytes = 1 + random() % (random() % 8 == 0 ? 300000 : 2000);
      unsigned char* p = static_cast<unsigned char*>(tarvosaLow_alloc(bytes));
      ASSERT_NE(p, nullptr);
      memset(p, static_cast<int>(bytes & 0xFF), bytes);
      live.emplace_back(p, bytes);
    } else {
      size_t i = random() % live.size();
      auto [p, bytes] = live[i];
      // A block of another allocation written over this one would show here.
      ASSERT_EQ(p[0], bytes & 0xFF);
      ASSERT_EQ(p[bytes - 1], bytes & 0xFF);
      tarvosaLow_free(p);
      live[i] = live.back();
      live.pop_back();
    }
  }
  for (auto [p, bytes] : live) tarvosaLow_free(p);
  EXPECT_EQ(tarvosaLow_freeBytes(), freeBefore);
  EXPECT_EQ(tarvosaLow_largestFree(), largestBefore);
}

TEST(LowRegion, ZeroedBlocksAreZeroAfterReuse) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  // Small, between the size zeroed by its pages and the size whose pages a free gives back
  // (its freed pages stay dirty), and large.
  for (size_t bytes : {size_t{100}, size_t{65996}, size_t{5} << 20}) {
    unsigned char* dirty = static_cast<unsigned char*>(tarvosaLow_alloc(bytes));
    ASSERT_NE(dirty, nullptr);
    memset(dirty, 0xFF, bytes);
    tarvosaLow_free(dirty);
    unsigned char* p = static_cast<unsigned char*>(tarvosaLow_allocZeroed(bytes, 4096));
    ASSERT_NE(p, nullptr);
    std::vector<unsigned char> zeros(bytes, 0);
    EXPECT_EQ(memcmp(p, zeros.data(), bytes), 0) << bytes;
    tarvosaLow_free(p);
  }
}

// The advice covers the whole huge pages inside the block and nothing of its neighbours, leaves
// the contents alone, and is taken back.
TEST(LowRegion, HugePageAdviceStaysInsideTheBlock) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  constexpr size_t HUGE = size_t{2} << 20;
  char* room = static_cast<char*>(tarvosaLow_allocAligned(4 * HUGE, HUGE));
  ASSERT_NE(room, nullptr);
  char* block = room + 4096;
  size_t bytes = 3 * HUGE - 4096;  // the huge pages at room + 2 MB and + 4 MB are whole
  memset(room, 0x3C, 4 * HUGE);
  tarvosaLow_adviseHugePages(block, bytes, 1);
  if (!hugePagesAdvised(room + HUGE)) {
    tarvosaLow_free(room);
    GTEST_SKIP() << "the kernel has no transparent huge pages";
  }
  EXPECT_TRUE(hugePagesAdvised(room + 3 * HUGE - 1));
  EXPECT_FALSE(hugePagesAdvised(block));
  EXPECT_FALSE(hugePagesAdvised(room + HUGE - 1));
  EXPECT_FALSE(hugePagesAdvised(room + 3 * HUGE));
  for (size_t at = 0; at < 4 * HUGE; at += 4096) ASSERT_EQ(room[at], 0x3C) << at;
  tarvosaLow_adviseHugePages(block, bytes, 0);
  EXPECT_FALSE(hugePagesAdvised(room + HUGE));
  EXPECT_FALSE(hugePagesAdvised(room + 3 * HUGE - 1));
  tarvosaLow_free(room);
}

TEST(LowRegion, ARequestBeyondTheRegionIsRefused) {
  ASSERT_EQ(tarvosaLow_init(), 1);
  tarvosaOS_setNativeLastError(0, NULL);
  EXPECT_EQ(tarvosaLow_alloc(tarvosaLow_size()), nullptr);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ENOMEM);
  EXPECT_EQ(tarvosaLow_alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(tarvosaLow_allocAligned(SIZE_MAX - 4096, 4096), nullptr);
  void* p = tarvosaLow_alloc(64);
  EXPECT_NE(p, nullptr) << "the region still serves after a refusal";
  tarvosaLow_free(p);
}

// Each case runs in a fresh process: the region is reserved once per process.
TEST(LowRegionDeath, TheSizeSettingIsCheckedAndHonoured) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"lots", "TARVOSA_LOW_REGION_SIZE=lots: the low region takes 256M to 3840M"},
      {"100M", "TARVOSA_LOW_REGION_SIZE=100M: the low region takes 256M to 3840M"},
      {"4G", "TARVOSA_LOW_REGION_SIZE=4G: the low region takes 256M to 3840M"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          setenv(TARVOSA_LOW_REGION_SIZE_VARIABLE, c.value, 1);
          exit(tarvosaLow_init() == 0 && tarvosaLow_alloc(16) == nullptr ? 3 : 0);
        },
        testing::ExitedWithCode(3), c.expected);
  }
  EXPECT_EXIT(
      {
        setenv(TARVOSA_LOW_REGION_SIZE_VARIABLE, "512M", 1);
        exit(tarvosaLow_init() == 1 && tarvosaLow_size() == (uint64_t{512} << 20) ? 3 : 0);
      },
      testing::ExitedWithCode(3), "");
}

#if defined(TARVOSA_ASSERTIONS)
TEST(LowRegionDeath, APointerAbove4GNeverBecomesAWord) {
  void* high = reinterpret_cast<void*>(uintptr_t{0x123456789});
  EXPECT_DEATH(tarvosaWord_fromPointer(high),
               "INTERNAL ERROR: address 0x123456789 does not fit a 32-bit word");
  EXPECT_EQ(tarvosaWord_fromPointer(reinterpret_cast<void*>(uintptr_t{0xFFFFFFF0})), 0xFFFFFFF0u);
}
#endif
