// Compare-and-swap loops over 32-bit words that count their attempts for the caller's
// statistics.
#include <stdio.h>

#include "tarvosa/os_thread.h"

// A failed exchange stores the word's current value in seen, so the next try computes from that
// without a reload. The sum is made in unsigned arithmetic, where overflow wraps: INT32_MAX plus 1
// gives INT32_MIN. The successful exchange counts as an attempt, so an uncontended call reports 1.
static int32_t addLoop(volatile int32_t* word, int32_t delta, int32_t* attempts, int32_t* result) {
  int32_t seen = __atomic_load_n(word, __ATOMIC_RELAXED);
  int32_t tries = 1;
  while (!__atomic_compare_exchange_n(word, &seen, (int32_t)((uint32_t)seen + (uint32_t)delta),
                                      false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
    tries++;
  *attempts = tries;
  *result = (int32_t)((uint32_t)seen + (uint32_t)delta);
  return seen;
}

int32_t tarvosaOS_atomicGetAndAdd(volatile int32_t* word, int32_t delta, int32_t* attempts) {
  int32_t updated;
  return addLoop(word, delta, attempts, &updated);
}

int32_t tarvosaOS_atomicAddAndGet(volatile int32_t* word, int32_t delta, int32_t* attempts) {
  int32_t updated;
  addLoop(word, delta, attempts, &updated);
  return updated;
}

int32_t tarvosaOS_atomicGetAndIncrement(volatile int32_t* word, int32_t* attempts) {
  return tarvosaOS_atomicGetAndAdd(word, 1, attempts);
}

// Treats the word as unsigned and refuses a sum outside 0 to UINT32_MAX: the word then stays as it
// was, the result is 0, and attempts is still reported.
int32_t tarvosaOS_atomicAddBounded(volatile uint32_t* word, int32_t delta, int32_t* attempts) {
  uint32_t seen = __atomic_load_n(word, __ATOMIC_RELAXED);
  int32_t tries = 0;
  for (;;) {
    tries++;
    // Widened to 64 bits so that a crossed bound shows instead of wrapping: 3 with delta -5 gives
    // -2.
    int64_t sum = (int64_t)seen + delta;
    if (sum < 0 || sum > (int64_t)UINT32_MAX) {
      *attempts = tries;
      return 0;
    }
    if (__atomic_compare_exchange_n(word, &seen, (uint32_t)sum, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_RELAXED))
      break;
  }
  *attempts = tries;
  return 1;
}

void tarvosaOS_printCasStatistics() {
  fputs("No CAS-retry statistics available, must #define TARVOSA_COLLECT_CAS_RETRY_STATISTICS\n",
        stdout);
}

void tarvosaOS_resetCasStatistics() {}
