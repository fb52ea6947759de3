// Compiled-code memory budget: pages for compiled code taken from the low region and paid from one
// 64-bit byte budget that is set once; all threads share it, native ones included. A block is
// writable until it is made executable, and never both at once.
#include <errno.h>
#include <sys/mman.h>

#include "tarvosa/error.h"
#include "tarvosa/low_region.h"
#include "tarvosa/os.h"

// Until the budget is set it is 0, so no code memory can be had.
static int64_t budgetLeft;
static int32_t budgetUnlimited;
// 1 until the budget was set; it can be set only once.
static int32_t budgetUnset = 1;
// Made at load so that a budget never set still answers every request.
static TarvosaCriticalSection budgetLock = {PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP};

// Code memory is whole pages, since execute rights are given page by page.
constexpr uint32_t CODE_PAGE_BYTES = 4096;

// Callers have refused sizes above TARVOSA_CODE_MEMORY_MAX_BYTES, so this cannot overflow.
static uint64_t pageRounded(uint64_t bytes) {
  return (bytes + CODE_PAGE_BYTES - 1) & ~uint64_t{CODE_PAGE_BYTES - 1};
}

int32_t tarvosaResources_setCodeMemoryBudget(uint32_t low, uint32_t high) {
  int32_t expected = 1;
  if (!__atomic_compare_exchange_n(&budgetUnset, &expected, 0, false, __ATOMIC_SEQ_CST,
                                   __ATOMIC_SEQ_CST))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "memory for JIT compiled code is already initialized");
  if (low == UINT32_MAX && high == UINT32_MAX) {
    budgetUnlimited = 1;
    return 1;
  }
  tarvosaOS_semaphoreEnter(&budgetLock);
  budgetLeft = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  budgetUnlimited = 0;
  tarvosaOS_semaphoreLeave(&budgetLock);
  return 1;
}

int32_t tarvosaResources_takeCodeMemoryBudget(uint64_t bytes) {
  if (budgetUnlimited) return 1;
  tarvosaOS_semaphoreEnter(&budgetLock);
  int32_t taken = budgetLeft >= 0 && static_cast<uint64_t>(budgetLeft) >= bytes;
  if (taken) budgetLeft -= bytes;
  tarvosaOS_semaphoreLeave(&budgetLock);
  return taken;
}

int32_t tarvosaResources_returnCodeMemoryBudget(uint64_t bytes) {
  if (budgetUnlimited) return 1;
  tarvosaOS_semaphoreEnter(&budgetLock);
  budgetLeft += bytes;
  tarvosaOS_semaphoreLeave(&budgetLock);
  return 1;
}

int32_t tarvosaResources_getCodeMemoryBudget(int64_t* out) {
  if (budgetUnlimited) return 1;
  tarvosaOS_semaphoreEnter(&budgetLock);
  *out = budgetLeft;
  tarvosaOS_semaphoreLeave(&budgetLock);
  return 1;
}

int32_t tarvosaResources_allocCodeMemory(void** out, uint64_t bytes) {
  *out = NULL;
  if (bytes == 0 || bytes > TARVOSA_CODE_MEMORY_MAX_BYTES) {
    tarvosaOS_setNativeLastError(EINVAL, NULL);
    return 1;
  }
  if (!tarvosaResources_takeCodeMemoryBudget(bytes)) return 1;
  void* block = tarvosaLow_allocAligned(pageRounded(bytes), CODE_PAGE_BYTES);
  if (block == NULL) {
    tarvosaResources_returnCodeMemoryBudget(bytes);
    return 1;
  }
  *out = block;
  return 1;
}

// Sets the protection of a block's whole pages; 0 with the native last error on failure.
static int32_t protect(void* address, uint64_t bytes, int prot) {
  int error = bytes > TARVOSA_CODE_MEMORY_MAX_BYTES ? EINVAL : 0;
  if (error == 0 && mprotect(address, pageRounded(bytes), prot) == 0) return 1;
  tarvosaOS_setNativeLastError(error != 0 ? error : errno, NULL);
  return 0;
}

int32_t tarvosaResources_makeCodeExecutable(void* address, uint64_t bytes) {
  return protect(address, bytes, PROT_READ | PROT_EXEC);
}

// The pages go back to the region writable, as it hands out every block.
int32_t tarvosaResources_freeCodeMemory(void* address, uint64_t bytes) {
  if (!protect(address, bytes, PROT_READ | PROT_WRITE)) return 0;
  tarvosaLow_free(address);
  tarvosaResources_returnCodeMemoryBudget(bytes);
  return 1;
}
