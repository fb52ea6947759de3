// Tracked native heap: blocks registered with their size and site, double frees, calloc's size
// limit, realloc, Java heap memory, critical sections and the compiled-code budget.
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/registry_fixture.h"
#include "tarvosa/low_region.h"
#include "tarvosa/os.h"
#include "tarvosa/resources.h"

namespace {

using NativeHeap = RegistryTest;

// Exercises allocations that are entered in the resource registry and the separate budget for
// compiled code. A block's address becomes its key through tarvosaResources_keyOf, and an entry is
// found by kind and key together, so one address can carry entries of two kinds. The NativeHeap
// tests get a fresh registry each, which lets them compare absolute counts of live entries. The
// CodeBudget tests share one budget for the whole process, so each has to give back what it takes
// or the next one fails.
TEST_F(NativeHeap, MallocRegistersSizeAndSite) {
  void* block = tarvosaResources_malloc(100, "VM", 292);
  ASSERT_NE(block, nullptr);
  TarvosaResource* e =
      tarvosaResources_find(TARVOSA_RESOURCE_MEMORY, tarvosaResources_keyOf(block));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->userData, 100);
  EXPECT_STREQ(e->site, "VM");
  EXPECT_EQ(e->line, 292);
  tarvosaResources_free(block);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 0);
}

TEST_F(NativeHeap, FreeingTwiceIsFatalNamingTheAddress) {
  void* block = tarvosaResources_malloc(16, "VM", 1);
  // The key is taken while the block is live, because the fatal message names it as a decimal
  // number.
  std::string key = std::to_string(tarvosaResources_keyOf(block));
  tarvosaResources_free(block);
  EXPECT_DEATH(
      tarvosaResources_free(block),
      "INTERNAL ERROR: Resource " + key + " of type 'memory' not allocated or already freed");
}

TEST_F(NativeHeap, FreeingNullOnlyWarns) {
  testing::internal::CaptureStderr();
  tarvosaResources_free(nullptr);
  // Freeing Java heap memory prints the same text as a plain free, so the expected output is two
  // identical lines.
  tarvosaResources_freeHeapMemory(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** warning: free() called with NULL argument\n"
            "*** warning: free() called with NULL argument\n");
}

TEST_F(NativeHeap, CallocZeroFillsAndRefusesSizesBeyond32Bits) {
  auto* bytes = static_cast<unsigned char*>(tarvosaResources_calloc(3, 5, "npt", 10));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 15), std::vector<unsigned char>(15, 0));
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(bytes), TARVOSA_RESOURCE_MEMORY),
            15);
  tarvosaResources_free(bytes);
  // 0x10000 * 0x10000 is exactly 2^32, whose low 32 bits are 0. The second refused product is 2^32
  // + 2, which would shrink to a 2-byte block if it were cut to 32 bits.
  EXPECT_EQ(tarvosaResources_calloc(0x10000, 0x10000, "npt", 11), nullptr);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), ENOMEM);
  EXPECT_EQ(tarvosaResources_calloc(0x80000001u, 2, "npt", 12), nullptr);
  // Creations are counted, not live entries: the first block still counts after its free, and the
  // two refused calls add nothing.
  EXPECT_EQ(tarvosaResourceRegistry.creations[TARVOSA_RESOURCE_MEMORY], 1);
}

TEST_F(NativeHeap, ReallocCopiesTheSmallerSizeAndFreesTheOldBlock) {
  // Covers growing, shrinking and a null old block, where realloc acts like malloc. For 16 to 8,
  // the bytes 'a' to 'h' remain.
  struct Case {
    size_t oldSize, newSize;
  } cases[] = {{8, 16}, {16, 8}, {0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize));
    char* old = nullptr;
    if (c.oldSize > 0) {
      old = static_cast<char*>(tarvosaResources_malloc(c.oldSize, "VM", 1));
      for (size_t i = 0; i < c.oldSize; i++) old[i] = static_cast<char>('a' + i);
    }
    char* block = static_cast<char*>(tarvosaResources_realloc(old, c.oldSize, c.newSize, "VM", 2));
    ASSERT_NE(block, nullptr);
    size_t kept = std::min(c.oldSize, c.newSize);
    for (size_t i = 0; i < kept; i++) EXPECT_EQ(block[i], static_cast<char>('a' + i));
    EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(block), TARVOSA_RESOURCE_MEMORY),
              static_cast<int64_t>(c.newSize));
    // One live entry shows that the old block was released and not left beside the new one.
    EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 1);
    tarvosaResources_free(block);
  }
}

TEST_F(NativeHeap, FailedReallocLeavesTheOldBlock) {
  char* old = static_cast<char*>(tarvosaResources_malloc(4, "VM", 1));
  memcpy(old, "abc", 4);
  // Set after the malloc, which needs a new entry itself. Nothing has been freed yet, so realloc
  // finds no entry to recycle and has to fail.
  tarvosaResourceRegistry.refuseNewEntries = 1;
  EXPECT_EQ(tarvosaResources_realloc(old, 4, 64, "VM", 2), nullptr);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 8);
  EXPECT_STREQ(old, "abc");
  EXPECT_EQ(tarvosaResources_getUserData(tarvosaResources_keyOf(old), TARVOSA_RESOURCE_MEMORY), 4);
  // After a failure the old block still belongs to the caller, with its contents and recorded size
  // unchanged.
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 1);
}

TEST_F(NativeHeap, HeapMemoryIsWritableAndRegisteredAsKind1) {
  auto* memory = static_cast<char*>(tarvosaResources_allocHeapMemory(1 << 20, "VM", 5));
  ASSERT_NE(memory, nullptr);
  memory[0] = 1;
  // Touching the first and the last byte shows that the whole 1 MiB is mapped.
  memory[(1 << 20) - 1] = 2;
  EXPECT_EQ(
      tarvosaResources_getUserData(tarvosaResources_keyOf(memory), TARVOSA_RESOURCE_JAVA_HEAP),
      1 << 20);
  tarvosaResources_freeHeapMemory(memory);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_JAVA_HEAP), 0);
  // 2^32 would become 0 if cut to 32 bits. It is refused just like a real size of zero, and
  // neither request leaves an entry.
  EXPECT_EQ(tarvosaResources_allocHeapMemory(int64_t{1} << 32, "VM", 6), nullptr);
  EXPECT_EQ(tarvosaResources_allocHeapMemory(0, "VM", 7), nullptr);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_JAVA_HEAP), 0);
}

TEST_F(NativeHeap, SemaphoresAreRecursiveKind5Resources) {
  TarvosaCriticalSection* section = tarvosaResources_semaphoreAlloc("OPENJDK_COMPAT", 228);
  ASSERT_NE(section, nullptr);
  // The allocation makes two entries under one key: a semaphore entry with the caller's site, and
  // a memory entry for the block with the site "RSRC_SEM".
  TarvosaResource* e =
      tarvosaResources_find(TARVOSA_RESOURCE_SEMAPHORE, tarvosaResources_keyOf(section));
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->site, "OPENJDK_COMPAT");
  EXPECT_STREQ(
      tarvosaResources_find(TARVOSA_RESOURCE_MEMORY, tarvosaResources_keyOf(section))->site,
      "RSRC_SEM");
  tarvosaOS_semaphoreEnter(section);
  // The same thread enters a second time; a lock that is not recursive would hang here. Each enter
  // needs its own leave.
  tarvosaOS_semaphoreEnter(section);
  tarvosaOS_semaphoreLeave(section);
  tarvosaOS_semaphoreLeave(section);
  // The semaphore entry goes first, while its memory still exists, and the block is freed
  // afterwards.
  EXPECT_EQ(
      tarvosaResources_removeNoCt(tarvosaResources_keyOf(section), TARVOSA_RESOURCE_SEMAPHORE), 0);
  tarvosaResources_free(section);

  // Here the caller supplies the memory, so there is just a semaphore entry and nothing to free.
  // It has to be removed before this local variable goes out of scope.
  TarvosaCriticalSection own;
  ASSERT_EQ(tarvosaResources_semaphoreCreate(&own, "VM", 9), 1);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SEMAPHORE), 1);
  tarvosaResources_removeNoCt(tarvosaResources_keyOf(&own), TARVOSA_RESOURCE_SEMAPHORE);
}

// The block comes from a recycled memory entry; only the semaphore's registration fails.
TEST_F(NativeHeap, SemaphoreAllocGivesItsBlockBackWhenRegistrationFails) {
  // Leaves one freed memory entry for reuse. Without it the block's own registration would be
  // refused, and the path that gives the block back would not run.
  tarvosaResources_free(tarvosaResources_malloc(8, "VM", 1));
  tarvosaResourceRegistry.refuseNewEntries = 1;
  EXPECT_EQ(tarvosaResources_semaphoreAlloc("OPENJDK_COMPAT", 228), nullptr);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), 8);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_MEMORY), 0);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_SEMAPHORE), 0);
}

TEST(CodeBudget, TakesAndReturnsBytes) {
  setTestCodeBudget();
  void* code;
  ASSERT_EQ(tarvosaResources_allocCodeMemory(&code, kTestCodeBudget), 1);
  ASSERT_NE(code, nullptr);
  // The byte has to be written before makeCodeExecutable, which takes write access away.
  static_cast<unsigned char*>(code)[0] = 0xC3;  // ret
  void* more;
  // The first block used up the budget. The call still returns 1 and reports the refusal through a
  // null pointer, so callers have to check the pointer too.
  EXPECT_EQ(tarvosaResources_allocCodeMemory(&more, 1), 1);
  EXPECT_EQ(more, nullptr);
  EXPECT_EQ(tarvosaResources_makeCodeExecutable(code, kTestCodeBudget), 1);
  EXPECT_EQ(tarvosaResources_freeCodeMemory(code, kTestCodeBudget), 1);
  int64_t left = -1;
  EXPECT_EQ(tarvosaResources_getCodeMemoryBudget(&left), 1);
  EXPECT_EQ(left, kTestCodeBudget);
  // A commit the system refuses leaves the budget as it was.
  EXPECT_EQ(tarvosaResources_allocCodeMemory(&more, 0), 1);
  EXPECT_EQ(more, nullptr);
  tarvosaResources_getCodeMemoryBudget(&left);
  EXPECT_EQ(left, kTestCodeBudget);
  // A second setting is fatal even with the same value, which is why tests go through
  // setTestCodeBudget.
  EXPECT_DEATH(tarvosaResources_setCodeMemoryBudget(4096, 0),
               "INTERNAL ERROR: memory for JIT compiled code is already initialized!");
}

// A block is read-write until made executable, then read-execute: never both. It lies in the
// low region, whose mappings never allow writing and executing at once.
TEST(CodeBudget, BlocksLieLowAndAreWritableOrExecutable) {
  setTestCodeBudget();
  void* code;
  ASSERT_EQ(tarvosaResources_allocCodeMemory(&code, 100), 1);
  ASSERT_NE(code, nullptr);
  uintptr_t at = reinterpret_cast<uintptr_t>(code);
  uintptr_t low = tarvosaLow_base(), high = low + tarvosaLow_size();
  // The whole 4096-byte page, not just its start, has to lie below 4 GB.
  EXPECT_LT(at + 4096, uint64_t{1} << 32);
  EXPECT_EQ(at % 4096, 0u);
  EXPECT_EQ(protectionOf(code), "rw-p");
  ASSERT_EQ(tarvosaResources_makeCodeExecutable(code, 100), 1);
  EXPECT_EQ(protectionOf(code), "r-xp");
  EXPECT_FALSE(anyWritableAndExecutable(low, high));
  EXPECT_EQ(tarvosaResources_freeCodeMemory(code, 100), 1);
  // Freeing keeps the page mapped but turns it back to read-write, ready to be filled again.
  EXPECT_EQ(protectionOf(code), "rw-p");
  EXPECT_FALSE(anyWritableAndExecutable(low, high));
}

// Sizes are 64-bit: a request above 4 GB is refused whole, never paid or mapped as its low word.
TEST(CodeBudget, SizesAboveFourGigabytesAreRefused) {
  setTestCodeBudget();
  // Cut to 32 bits, the first two sizes would be 1 and 4096, which both fit the budget. UINT64_MAX
  // would wrap around if it were rounded up to a page.
  const uint64_t sizes[] = {(uint64_t{1} << 32) + 1, (uint64_t{1} << 32) + 4096, UINT64_MAX};
  for (uint64_t size : sizes) {
    // Starts as a non-null pointer, so the null checked below must have been written by the call.
    void* code = &code;
    EXPECT_EQ(tarvosaResources_allocCodeMemory(&code, size), 1);
    EXPECT_EQ(code, nullptr) << size;
    int64_t left = -1;
    tarvosaResources_getCodeMemoryBudget(&left);
    EXPECT_EQ(left, kTestCodeBudget) << size;
  }
  void* code;
  ASSERT_EQ(tarvosaResources_allocCodeMemory(&code, 1), 1);
  // The low word of this size is 1, the block's real size, so a truncated size would succeed and
  // change the page's protection.
  EXPECT_EQ(tarvosaResources_makeCodeExecutable(code, (uint64_t{1} << 32) + 1), 0);
  EXPECT_EQ(tarvosaOS_getNativeLastError(), EINVAL);
  EXPECT_EQ(protectionOf(code), "rw-p");
  EXPECT_EQ(tarvosaResources_freeCodeMemory(code, 1), 1);
}

}  // namespace
