/*
 * The machine's floor for RtJitter: a C thread that sleeps to absolute deadlines with
 * clock_nanosleep(TIMER_ABSTIME) on CLOCK_MONOTONIC, with the same report.
 * Usage: floor releases periodMicros
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <time.h>

static int64_t now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* Comparing instead of subtracting keeps the sign right, since a 64-bit difference may not fit the
   int that qsort expects. */
static int compare(const void* a, const void* b) {
  int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor releases periodMicros\n");
    return 2;
  }
  int releases = atoi(argv[1]);
  int64_t period = atoll(argv[2]) * 1000;
  if (releases <= 0 || period <= 0) return 2;
  int64_t* late = malloc(sizeof *late * (size_t)releases);
  if (late == NULL) return 1;
  /* A time-shared thread's sleeps may by default be stretched by the kernel's timer slack; 1 ns
     keeps that out of the measured lateness. */
  prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
  int missed = 0;
  /* Ten periods of lead put the first deadline in the future. */
  int64_t start = now() + 10 * period;
  for (int k = 0; k < releases; k++) {
    /* Each deadline counts from start, not from the last wake-up, so one late release does not
       shift those after it. */
    int64_t due = start + k * period;
    struct timespec at = {(time_t)(due / 1000000000), (long)(due % 1000000000)};
    /* An interrupted sleep is simply repeated, as the deadline is absolute. */
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {}
    late[k] = now() - due;
    if (late[k] >= period) missed++;
  }
  qsort(late, (size_t)releases, sizeof *late, compare);
  /* With 1000 releases this is index 999, the maximum itself. */
  int p9999 = (int)(releases * 0.9999);
  if (p9999 >= releases) p9999 = releases - 1;
  printf("floor releases %d lateness_us median %.1f p99 %.1f p99.99 %.1f max %.1f missed %d\n",
         releases, late[releases / 2] / 1e3, late[(int)(releases * 0.99)] / 1e3, late[p9999] / 1e3,
         late[releases - 1] / 1e3, missed);
  free(late);
  return 0;
}
