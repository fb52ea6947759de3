// The start-up arena (requests, shortfalls, releases to a mark) and the bounded path helpers.
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "launcher/launcher_fixture.h"
#include "tarvosa/arena.h"

// Checks an allocator that hands out zeroed areas and counts their bytes, then the path and
// environment helpers, some of which draw on it. Each fixture test starts with a zero-initialised
// arena, makes requests, and compares obtainedBytes, missingBytes, failed and the block list with
// totals worked out by hand. A mark is a saved value of arena.blocks, and a release to it undoes
// what was requested since. The PathHelpers tests use no arena and work on small stack buffers, so
// their limits can be counted by eye.
class ArenaTest : public LauncherTest {
 protected:
  void* alloc(uint64_t size) { return tarvosaVM_arenaAlloc(&arena, size, TARVOSA_ARENA_NATIVE); }
  TarvosaAllocator arena{};
};

TEST_F(ArenaTest, AreasAreZeroedAlignedAndCountedWithTheirOverhead) {
  uint64_t expected = 0;
  // Zero is a valid request and still yields a non-null area; 15, 16 and 17 lie on both sides of
  // the 16-byte alignment.
  for (uint64_t size : {0, 1, 15, 16, 17, 100, 4096}) {
    uint8_t* area = static_cast<uint8_t*>(alloc(size));
    ASSERT_NE(area, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(area) % 16, 0u) << size;
    for (uint64_t i = 0; i < size; i++) ASSERT_EQ(area[i], 0) << size;
    // Leaves the area dirty, so a later area that overlapped it without being cleared would fail
    // its own zero check.
    memset(area, 0xAB, size);
    // The count takes the size as requested, without rounding: a request for 1 byte adds 1 plus
    // the overhead.
    expected += size + TARVOSA_ARENA_OVERHEAD;
  }
  EXPECT_EQ(arena.obtainedBytes, expected);
  EXPECT_EQ(arena.missingBytes, 0u);
  EXPECT_EQ(arena.failed, 0);
}

TEST_F(ArenaTest, AnOversizedNativeRequestFailsEveryLaterOne) {
  constexpr uint64_t THREE_GB = uint64_t{3} << 30;
  EXPECT_EQ(alloc(THREE_GB), nullptr);
  EXPECT_EQ(arena.failed, 1);
  // 32 bytes would be a modest request, but the failed flag is already set and the arena refuses
  // it.
  EXPECT_EQ(alloc(32), nullptr);
  // Refused requests are still summed, each with its overhead, so the total shortfall is known
  // after the last request and not just the first one.
  EXPECT_EQ(arena.missingBytes, THREE_GB + 32 + 2 * TARVOSA_ARENA_OVERHEAD);
  EXPECT_EQ(arena.obtainedBytes, 0u);
}

TEST_F(ArenaTest, ASizeThatOverflowsFailsAsSticky) {
  // The header size saturates at UINT64_MAX. A sum that wrapped round would look like a small
  // request and give a block far shorter than asked for.
  EXPECT_EQ(tarvosaVM_arenaHeaderSize(UINT64_MAX - 10), UINT64_MAX);
  EXPECT_EQ(alloc(UINT64_MAX - 10), nullptr);
  EXPECT_EQ(arena.failed, 1);
  EXPECT_EQ(alloc(1), nullptr);
}

TEST_F(ArenaTest, ReleaseToAMarkFreesExactlyTheNewerBlocks) {
  char* kept = static_cast<char*>(alloc(64));
  strcpy(kept, "kept");
  uint64_t obtainedAtMark = arena.obtainedBytes;
  // The mark is the newest block at this moment; it belongs to the part that survives the release.
  TarvosaArenaBlock* mark = arena.blocks;
  for (int i = 0; i < 3; i++) ASSERT_NE(alloc(100), nullptr);
  tarvosaVM_arenaReleaseTo(&arena, mark);
  EXPECT_EQ(arena.obtainedBytes, obtainedAtMark);
  EXPECT_EQ(arena.blocks, mark);
  // Reads the older area after the release, so freeing the marked block as well would show here.
  EXPECT_STREQ(kept, "kept");
}

// Releasing everything twice, or releasing after a release to NULL, frees no block twice (the
// sanitizer build catches a second free).
TEST_F(ArenaTest, ReleasingEverythingTwiceFreesEachBlockOnce) {
  for (int i = 0; i < 3; i++) ASSERT_NE(alloc(10), nullptr);
  tarvosaVM_arenaReleaseTo(&arena, NULL);
  EXPECT_EQ(arena.blocks, nullptr);
  EXPECT_EQ(arena.obtainedBytes, 0u);
  tarvosaVM_arenaReleaseTo(&arena, NULL);
  tarvosaVM_arenaRelease(&arena);
  // A full release leaves the arena usable: the next request starts a new block list.
  EXPECT_NE(alloc(10), nullptr);
  tarvosaVM_arenaRelease(&arena);
  EXPECT_EQ(arena.blocks, nullptr);
}

TEST_F(ArenaTest, HeapMemoryBlocksAreZeroedAndLeftToTheRegistry) {
  uint8_t* area =
      static_cast<uint8_t*>(tarvosaVM_arenaAlloc(&arena, 8192, TARVOSA_ARENA_HEAP_MEMORY));
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < 8192; i++) ASSERT_EQ(area[i], 0);
  // For this kind the release must not unmap the area, or the write below would fault.
  tarvosaVM_arenaRelease(&arena);
  area[0] = 1;  // still mapped: the registry's teardown releases it
}

using ArenaDeathTest = ArenaTest;
// Kind 7 ends the process. The death test runs the call in a child process, so the parent's arena
// is untouched.
TEST_F(ArenaDeathTest, AnUnknownKindIsAnUnhandledCase) {
  EXPECT_DEATH(tarvosaVM_arenaAlloc(&arena, 8, 7), "unhandled switch-case");
}

// ---- Paths --------------------------------------------------------------------------------

TEST(PathHelpers, CopyAndConcatWithinTheBuffer) {
  char buffer[8] = "old";
  // Seven characters and the terminator fill the eight bytes exactly.
  EXPECT_EQ(tarvosaVM_pathCopy(buffer, "1234567", sizeof buffer), 1);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(tarvosaVM_pathCopy(buffer, "abc", sizeof buffer), 1);
  EXPECT_EQ(tarvosaVM_pathConcat(buffer, "/de", sizeof buffer), 1);
  EXPECT_STREQ(buffer, "abc/de");
  // A NULL suffix counts as success and changes nothing, as does a copy with size 0 below.
  EXPECT_EQ(tarvosaVM_pathConcat(buffer, NULL, sizeof buffer), 1);
  EXPECT_EQ(tarvosaVM_pathCopy(buffer, "ignored", 0), 1);
  EXPECT_STREQ(buffer, "abc/de");
  // The caller passes the current length, 6 for "abc/de", and gets it back updated. With the
  // terminator, the new length of 7 fills the buffer.
  int32_t length = 6;
  EXPECT_EQ(tarvosaVM_pathAppendCounted(buffer, "f", sizeof buffer, &length), 1);
  EXPECT_EQ(length, 7);
  EXPECT_STREQ(buffer, "abc/def");
}

// A path longer than its buffer is an error message; the buffer keeps what it held.
TEST(PathHelpers, APathThatDoesNotFitIsAnErrorNotAFatalReport) {
  char buffer[8] = "abc";
  std::string copy = stderrOf([&] { EXPECT_EQ(tarvosaVM_pathCopy(buffer, "12345678", 8), 0); });
  EXPECT_NE(copy.find("Path size is set too small. Please use shorter paths"), std::string::npos);
  EXPECT_NE(
      copy.find("the path in question is '12345678'. The size of the destination buffer is 8"),
      std::string::npos);
  // 3 + 5 characters and the terminator need 9 bytes where 8 exist, hence the 1 additional char in
  // the message.
  std::string concat = stderrOf([&] { EXPECT_EQ(tarvosaVM_pathConcat(buffer, "/defg", 8), 0); });
  EXPECT_NE(concat.find("(need space for 1 additional chars)"), std::string::npos);
  EXPECT_NE(concat.find("concatenating 'abc' and '/defg'. The size of the target buffer was 8"),
            std::string::npos);
  EXPECT_STREQ(buffer, "abc");
}

TEST(PathHelpers, CopyBoundedTakesAtMostTheMaximumOrNothing) {
  struct Case {
    int32_t size, maximum;
    // The text to copy is the shorter of the source and the maximum, and it must fit with its
    // terminator. With size 4 and maximum 100 the six characters do not fit, so the result is
    // empty and not cut off; with maximum 3 "abc" just fits.
    const char* expected;
  } cases[] = {{8, 3, "abc"}, {8, 100, "abcdef"}, {4, 100, ""}, {4, 3, "abc"}, {1, 0, ""}};
  for (const Case& c : cases) {
    // The filler makes a missing terminator visible, also where the expected result is empty.
    char buffer[8] = "zzzzzzz";
    tarvosaVM_copyBounded(buffer, c.size, "abcdef", c.maximum);
    EXPECT_STREQ(buffer, c.expected) << c.size << " " << c.maximum;
  }
}

TEST_F(ArenaTest, AbsoluteParentPathReplacesTheLastComponentAndGivesBackItsBlock) {
  char out[TARVOSA_PATH_SIZE];
  uint64_t obtained = arena.obtainedBytes;
  ASSERT_EQ(tarvosaVM_absoluteParentPath("/vm/bin/prog", &arena, '/', out, sizeof out), 1);
  EXPECT_STREQ(out, "/vm");
  EXPECT_EQ(arena.obtainedBytes, obtained);
  EXPECT_EQ(arena.blocks, nullptr);
  char cwd[TARVOSA_PATH_SIZE];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A bare name has no directory part to remove, so it is only made absolute against the working
  // directory, whereas "/vm/bin/prog" loses both its file name and "bin".
  ASSERT_EQ(tarvosaVM_absoluteParentPath("prog", &arena, '/', out, sizeof out), 1);
  EXPECT_EQ(std::string(out), std::string(cwd) + "/prog");
  char* string = tarvosaVM_absoluteParentPathString(&arena, "/vm/bin/prog", '/');
  ASSERT_NE(string, nullptr);
  EXPECT_STREQ(string, "/vm");
  // Only the returned string stays allocated: three characters and the terminator. Working space
  // has been given back.
  EXPECT_EQ(arena.obtainedBytes, 4 + TARVOSA_ARENA_OVERHEAD);
}

// "/vm" and its terminator would fit in four bytes, yet the call fails, so a caller cannot size
// the output by the final result alone. The arena must be empty after the failure too.
TEST_F(ArenaTest, AbsoluteParentPathTooLongForTheOutputIsAnError) {
  char out[4];
  std::string text = stderrOf(
      [&] { EXPECT_EQ(tarvosaVM_absoluteParentPath("/vm/bin/prog", &arena, '/', out, 4), 0); });
  EXPECT_NE(text.find("Path size is set too small"), std::string::npos);
  EXPECT_EQ(arena.blocks, nullptr);
}

TEST_F(ArenaTest, EnvironmentStringsAreExactlySizedAndWhole) {
  std::string longValue(5000, 'x');
  ScopedEnv set("TARVOSA_TEST_ARENA_VALUE", longValue.c_str());
  char* value = tarvosaVM_getEnvString(&arena, "TARVOSA_TEST_ARENA_VALUE");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), longValue);
  EXPECT_EQ(arena.obtainedBytes, 5001 + TARVOSA_ARENA_OVERHEAD);
  EXPECT_EQ(tarvosaVM_getEnvString(&arena, "TARVOSA_TEST_ARENA_UNSET"), nullptr);
}
