/*
 * The machine's floor for release lateness: a periodic thread released every period to absolute
 * deadlines with clock_nanosleep(TIMER_ABSTIME), beside two threads that only count, all in one
 * process (run it pinned to one processor with taskset, as the VM's threads are).
 *
 * Usage: rt_floor releases periodMicros [fifo]
 *   fifo: the periodic thread runs at SCHED_FIFO priority 50 (the busy threads stay time-shared);
 *   a refusal is reported and the run goes on time-shared.
 * Prints one line in the form of RtPeriodic's: "lateness_us" median p99 p99.9 max, then the
 * missed releases (late by more than a period) and the busy threads' work.
 */
#define _GNU_SOURCE
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile int running = 1;
static volatile long work[2];

static long long nowNanos(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* busy(void* argument) {
  long id = (long)argument;
  unsigned long n = 0;
  while (running) {
    if ((++n & 0xffff) == 0) work[id]++;
  }
  return NULL;
}

static int compareLong(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return x < y ? -1 : x > y;
}

static double at(const long long* sorted, int n, double q) {
  int i = (int)(q * n);
  if (i > n - 1) i = n - 1;
  return sorted[i] / 1000.0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: rt_floor releases periodMicros [fifo]\n");
    return 2;
  }
  int releases = atoi(argv[1]);
  long long period = atoll(argv[2]) * 1000LL;
  long long* late = calloc((size_t)releases, sizeof *late);
  pthread_t threads[2];
  for (long i = 0; i < 2; i++) pthread_create(&threads[i], NULL, busy, (void*)i);
  if (argc > 3 && strcmp(argv[3], "fifo") == 0) {
    struct sched_param param = {.sched_priority = 50};
    int rc = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (rc != 0)
      fprintf(stderr, "rt_floor: SCHED_FIFO refused (%s), running time-shared\n", strerror(rc));
  }
  long long start = nowNanos() + 200000000LL;
  for (int k = 0; k < releases; k++) {
    long long deadline = start + (k + 1) * period;
    struct timespec until = {.tv_sec = deadline / 1000000000LL, .tv_nsec = deadline % 1000000000LL};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) != 0) {}
    late[k] = nowNanos() - deadline;
  }
  running = 0;
  for (int i = 0; i < 2; i++) pthread_join(threads[i], NULL);
  int missed = 0;
  for (int k = 0; k < releases; k++) missed += late[k] > period;
  qsort(late, (size_t)releases, sizeof *late, compareLong);
  printf("lateness_us %.1f %.1f %.1f %.1f missed %d work %ld\n", at(late, releases, 0.5),
         at(late, releases, 0.99), at(late, releases, 0.999), late[releases - 1] / 1000.0, missed,
         work[0] + work[1]);
  free(late);
  return 0;
}
