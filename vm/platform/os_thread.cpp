// OS threads over pthreads, auto-reset events on futex words, waits that leave a critical
// section, processor pinning and the eventfd signals of the exit wait and the signal handlers.
#include "tarvosa/os_thread.h"

#include <errno.h>
#include <limits.h>
#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "tarvosa/error.h"

// Longest single futex sleep: far beyond any real wait.
constexpr int64_t MAX_SLEEP_NANOS = (int64_t)INT32_MAX * 1000000000;
constexpr int64_t NANOS_PER_MILLI = 1000000;
constexpr int64_t NANOS_PER_SECOND = 1000000000;
// Processors a 64-bit affinity mask of the scheduler can name.
constexpr int32_t MASK_PROCESSORS = 64;
// Time slice that time-shared threads ask for: the shortest the OS grants.
constexpr uint64_t SHORTEST_SLICE_NANOS = 100000;
// Timer slack of the VM's threads: none beyond the nanosecond the OS needs to see a value.
constexpr unsigned long NO_TIMER_SLACK = 1;

// The kernel's sched_attr record of sched_setattr, to its first version's size.
struct SchedAttributes {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};

// Processor the VM's threads are pinned to, and the mask the process had before pinning.
static int32_t vmProcessor = -1;
static cpu_set_t unpinnedMask;

int32_t tarvosaOS_refuseRealtimePriorities;

static int64_t monotonicNanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * NANOS_PER_SECOND + now.tv_nsec;
}

static int64_t saturatingNanos(int64_t millis, int32_t nanos) {
  if (millis < 0) millis = 0;
  if (nanos < 0) nanos = 0;
  if (millis > (INT64_MAX - nanos) / NANOS_PER_MILLI) return INT64_MAX;
  return millis * NANOS_PER_MILLI + nanos;
}

static void futexWait(volatile int32_t* word, int32_t expected, int64_t nanos) {
  struct timespec timeout;
  struct timespec* limit = NULL;
  if (nanos >= 0) {
    if (nanos > MAX_SLEEP_NANOS) nanos = MAX_SLEEP_NANOS;
    timeout.tv_sec = (time_t)(nanos / NANOS_PER_SECOND);
    timeout.tv_nsec = (long)(nanos % NANOS_PER_SECOND);
    limit = &timeout;
  }
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, limit, NULL, 0);
}

// Takes the event if it is set; otherwise marks the owner asleep. True when taken.
static bool takeOrMarkSleeping(TarvosaOSEvent* event) {
  for (;;) {
    int32_t seen = __atomic_load_n(&event->word, __ATOMIC_ACQUIRE);
    if (seen == 1) {
      if (__atomic_compare_exchange_n(&event->word, &seen, 0, false, __ATOMIC_ACQ_REL,
                                      __ATOMIC_ACQUIRE))
        return true;
    } else if (seen == -1 || __atomic_compare_exchange_n(&event->word, &seen, -1, false,
                                                         __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      return false;
    }
  }
}

// Sleeps until the event is set (consuming it) or nanos have passed (nanos < 0: no limit).
static void eventWait(TarvosaOSEvent* event, int64_t nanos) {
  int64_t deadline = nanos < 0 ? -1 : monotonicNanos() + nanos;
  for (;;) {
    if (takeOrMarkSleeping(event)) return;
    int64_t left = -1;
    if (deadline >= 0) {
      left = deadline - monotonicNanos();
      if (left <= 0) break;
    }
    futexWait(&event->word, -1, left);
  }
  int32_t sleeping = -1;
  __atomic_compare_exchange_n(&event->word, &sleeping, 0, false, __ATOMIC_ACQ_REL,
                              __ATOMIC_ACQUIRE);
}

static void eventSet(TarvosaOSEvent* event) {
  if (__atomic_exchange_n(&event->word, 1, __ATOMIC_ACQ_REL) == -1)
    syscall(SYS_futex, &event->word, FUTEX_WAKE_PRIVATE, INT_MAX, NULL, NULL, 0);
}

static void eventReset(TarvosaOSEvent* event) {
  __atomic_store_n(&event->word, 0, __ATOMIC_RELEASE);
}

static int32_t failWith(int32_t code) {
  tarvosaOS_setNativeLastError(code, NULL);
  return 0;
}

// Threads inherit the slack of the thread that creates them.
int32_t tarvosaOS_initThreadSupport(void* unused) {
  TARVOSA_UNUSED(unused);
  prctl(PR_SET_TIMERSLACK, NO_TIMER_SLACK, 0, 0, 0);
  return 1;
}

static int32_t kernelIdOfCaller() { return (int32_t)syscall(SYS_gettid); }

// A new thread publishes its kernel id before it runs its routine.
static void* threadStart(void* argument) {
  TarvosaOSThread* record = (TarvosaOSThread*)argument;
  TarvosaThreadStart start = record->start;
  void* startArgument = record->argument;
  __atomic_store_n(&record->kernelId, kernelIdOfCaller(), __ATOMIC_RELEASE);
  syscall(SYS_futex, &record->kernelId, FUTEX_WAKE_PRIVATE, INT_MAX, NULL, NULL, 0);
  return start(startArgument);
}

int32_t tarvosaOS_threadCreate(TarvosaOSThread* record, int32_t nativePriority, int32_t stackSize,
                               TarvosaThreadStart start, void* argument) {
  eventReset(&record->event);
  record->handle = 0;
  record->threadId = 0;
  record->kernelId = 0;
  if (start == NULL) return 1;
  record->start = start;
  record->argument = argument;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : (size_t)stackSize;
  size *= TARVOSA_SANITIZER_STACK_FACTOR;
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, threadStart, record);
  pthread_attr_destroy(&attr);
  if (rc != 0) return failWith(rc);
  record->handle = thread;
  record->threadId = thread;
  while (__atomic_load_n(&record->kernelId, __ATOMIC_ACQUIRE) == 0)
    futexWait(&record->kernelId, 0, -1);
  tarvosaOS_threadSetPriority(record, nativePriority);
  return 1;
}

int32_t tarvosaOS_threadDestroy(TarvosaOSThread* record) {
  if (record->handle != 0) pthread_detach(record->handle);
  record->handle = 0;
  record->threadId = 0;
  eventReset(&record->event);
  return 1;
}

void tarvosaOS_threadExit(TarvosaOSThread* record) {
  TARVOSA_UNUSED(record);
  pthread_exit(NULL);
}

int32_t tarvosaOS_threadJoin(TarvosaOSThread* record, int32_t ms) {
  if (record->handle == 0) return 1;
  int rc;
  if (ms < 0) {
    rc = pthread_join(record->handle, NULL);
  } else {
    int64_t deadline = monotonicNanos() + (int64_t)ms * NANOS_PER_MILLI;
    struct timespec until;
    until.tv_sec = (time_t)(deadline / NANOS_PER_SECOND);
    until.tv_nsec = (long)(deadline % NANOS_PER_SECOND);
    rc = pthread_clockjoin_np(record->handle, NULL, CLOCK_MONOTONIC, &until);
  }
  if (rc != 0) return failWith(rc);
  record->handle = 0;
  record->threadId = 0;
  return 1;
}

int32_t tarvosaOS_threadAttachCurrent(TarvosaOSThread* record) {
  record->handle = pthread_self();
  record->threadId = record->handle;
  record->kernelId = kernelIdOfCaller();
  return 1;
}

int32_t tarvosaOS_threadDetach(TarvosaOSThread* record) {
  record->handle = 0;
  record->threadId = 0;
  record->kernelId = 0;
  return 1;
}

pthread_t tarvosaOS_currentThreadId() { return pthread_self(); }

// The record's OS thread; the calling thread for NULL or a record without one.
static pthread_t threadOf(const TarvosaOSThread* record) {
  return record != NULL && record->handle != 0 ? record->handle : pthread_self();
}

// The kernel's id of the record's thread; 0 (the caller, for the kernel) for NULL, for a record
// without an OS thread and for the caller's own record; -1 when the id is not known.
static int32_t kernelIdOf(const TarvosaOSThread* record) {
  if (record == NULL || record->handle == 0 || record->handle == pthread_self()) return 0;
  return record->kernelId != 0 ? record->kernelId : -1;
}

// Policies are set and read through the kernel's thread id, never through pthread_setschedparam:
// glibc keeps a copy of what that set and answers later reads from the copy. A time-shared
// thread keeps its nice value and asks for the shortest slice; a kernel that chooses slices
// itself refuses the request, and the thread gets the plain class.
static int32_t setSchedule(const TarvosaOSThread* record, int policy, int32_t priority) {
  int32_t id = kernelIdOf(record);
  if (id < 0) return failWith(ESRCH);
  SchedAttributes attributes = {};
  attributes.size = sizeof attributes;
  attributes.policy = (uint32_t)policy;
  attributes.priority = (uint32_t)priority;
  if (policy == SCHED_OTHER) {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, (id_t)id);
    if (errno != 0) return failWith(errno);
    attributes.nice = nice;
    attributes.runtime = SHORTEST_SLICE_NANOS;
    if (syscall(SYS_sched_setattr, id, &attributes, 0) == 0) return 1;
    attributes.runtime = 0;
  }
  return syscall(SYS_sched_setattr, id, &attributes, 0) == 0 ? 1 : failWith(errno);
}

int32_t tarvosaOS_threadCpuTime(TarvosaOSThread* record, int64_t* nanos) {
  clockid_t clock;
  struct timespec used;
  if (pthread_getcpuclockid(record->handle, &clock) != 0 || clock_gettime(clock, &used) != 0)
    return 0;
  *nanos = (int64_t)used.tv_sec * 1000000000 + used.tv_nsec;
  return 1;
}

int32_t tarvosaOS_threadSetPriority(TarvosaOSThread* record, int32_t nativePriority) {
  if (nativePriority <= TARVOSA_NATIVE_PRIORITY_NORMAL) return setSchedule(record, SCHED_OTHER, 0);
  if (tarvosaOS_refuseRealtimePriorities) return failWith(EPERM);
  int highest = sched_get_priority_max(SCHED_FIFO);
  return setSchedule(record, SCHED_FIFO, nativePriority > highest ? highest : nativePriority);
}

// The map's scale: real-time priorities as they are, the time-shared classes as 0.
static int32_t nativePriorityOf(int policy, const struct sched_param* param) {
  int plain = policy & ~SCHED_RESET_ON_FORK;
  return plain == SCHED_FIFO || plain == SCHED_RR ? param->sched_priority : 0;
}

int32_t tarvosaOS_threadGetPriority(TarvosaOSThread* record, int32_t* out) {
  struct sched_param param;
  int32_t id = kernelIdOf(record);
  if (id < 0) return failWith(ESRCH);
  int policy = sched_getscheduler(id);
  if (policy < 0 || sched_getparam(id, &param) != 0) return failWith(errno);
  *out = nativePriorityOf(policy, &param);
  return 1;
}

int32_t tarvosaOS_threadSetAffinity(TarvosaOSThread* record, const cpu_set_t* mask) {
  int rc = pthread_setaffinity_np(threadOf(record), sizeof(cpu_set_t), mask);
  return rc == 0 ? 1 : failWith(rc);
}

// The nice value is not saved: the VM changes only the policy and its priority.
int32_t tarvosaOS_threadSaveSchedule(TarvosaOSSchedule* saved, int32_t* nativePriority) {
  struct sched_param param;
  int policy;
  saved->hasPolicy = saved->hasAffinity = 0;
  policy = sched_getscheduler(0);
  if (policy < 0 || sched_getparam(0, &param) != 0) return failWith(errno);
  saved->policy = policy;
  saved->schedPriority = param.sched_priority;
  saved->hasPolicy = 1;
  *nativePriority = nativePriorityOf(policy, &param);
  CPU_ZERO(&saved->affinity);
  saved->hasAffinity =
      pthread_getaffinity_np(pthread_self(), sizeof saved->affinity, &saved->affinity) == 0;
  return 1;
}

int32_t tarvosaOS_threadRestorePolicy(TarvosaOSThread* record) {
  TarvosaOSSchedule* saved = &record->saved;
  if (!saved->hasPolicy) return 1;
  saved->hasPolicy = 0;
  struct sched_param param;
  param.sched_priority = saved->schedPriority;
  int32_t id = kernelIdOf(record);
  if (id < 0) return failWith(ESRCH);
  return sched_setscheduler(id, saved->policy, &param) == 0 ? 1 : failWith(errno);
}

int32_t tarvosaOS_threadRestoreAffinity(TarvosaOSThread* record) {
  TarvosaOSSchedule* saved = &record->saved;
  if (!saved->hasAffinity) return 1;
  saved->hasAffinity = 0;
  return tarvosaOS_threadSetAffinity(record, &saved->affinity);
}

int32_t tarvosaOS_threadSignal(TarvosaOSThread* record) {
  eventSet(&record->event);
  return 1;
}

void tarvosaOS_threadSleep(TarvosaOSThread* record, int64_t nanos) {
  eventWait(&record->event, nanos);
  eventReset(&record->event);
}

int32_t tarvosaOS_threadWait(TarvosaOSThread* record, TarvosaCriticalSection* section) {
  tarvosaOS_semaphoreLeave(section);
  eventWait(&record->event, -1);
  tarvosaOS_semaphoreEnter(section);
  eventReset(&record->event);
  return 1;
}

int32_t tarvosaOS_threadWaitRelative(TarvosaOSThread* record, TarvosaCriticalSection* section,
                                     int32_t clock, int64_t millis, int32_t nanos) {
  TARVOSA_UNUSED(clock);
  tarvosaOS_semaphoreLeave(section);
  eventWait(&record->event, saturatingNanos(millis, nanos));
  tarvosaOS_semaphoreEnter(section);
  eventReset(&record->event);
  return 1;
}

int32_t tarvosaOS_threadWaitAbsolute(TarvosaOSThread* record, TarvosaCriticalSection* section,
                                     int32_t clock, int64_t deadlineMillis, int32_t deadlineNanos) {
  int32_t nowNanos;
  int64_t nowMillis = tarvosaTime_get(clock, NULL, &nowNanos);
  int64_t millis = deadlineMillis - nowMillis;
  int32_t nanos = deadlineNanos - nowNanos;
  if (nanos < 0) {
    nanos += (int32_t)NANOS_PER_MILLI;
    millis--;
  }
  if (millis < 0 || (millis == 0 && nanos <= 0)) return -2;
  return tarvosaOS_threadWaitRelative(record, section, clock, millis, nanos);
}

int32_t tarvosaOS_initAffinitySupport() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return failWith(errno);
  int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) return failWith(EINVAL);
  cpu_set_t pinned;
  CPU_ZERO(&pinned);
  CPU_SET(cpu, &pinned);
  if (!tarvosaOS_threadSetAffinity(NULL, &pinned)) return 0;
  unpinnedMask = allowed;
  vmProcessor = cpu;
  return 1;
}

void tarvosaOS_threadPinToVMCpu(TarvosaOSThread* record) {
  if (vmProcessor < 0) return;
  cpu_set_t pinned;
  CPU_ZERO(&pinned);
  CPU_SET(vmProcessor, &pinned);
  tarvosaOS_threadSetAffinity(record, &pinned);
}

void tarvosaOS_threadUnpin(TarvosaOSThread* record) {
  if (vmProcessor < 0) return;
  tarvosaOS_threadSetAffinity(record, &unpinnedMask);
}

int32_t tarvosaOS_vmProcessor() { return vmProcessor; }

int32_t tarvosaOS_currentProcessor() { return sched_getcpu(); }

uint64_t tarvosaOS_vmAffinityMask() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (vmProcessor >= 0) CPU_SET(vmProcessor, &processors);
  else if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 0;
  uint64_t mask = 0;
  for (int32_t n = 0; n < MASK_PROCESSORS; n++) {
    if (CPU_ISSET(n, &processors)) mask |= uint64_t{1} << n;
  }
  return mask;
}

int32_t tarvosaOS_nativeSignalInit() { return 1; }

int32_t tarvosaOS_nativeSignalNew(TarvosaNativeSignal* signal) {
  signal->fd = eventfd(0, EFD_CLOEXEC);
  return signal->fd >= 0 ? 1 : failWith(errno);
}

int32_t tarvosaOS_nativeSignalFree(TarvosaNativeSignal* signal) {
  if (signal->fd >= 0) close(signal->fd);
  signal->fd = -1;
  return 1;
}

// write() on an eventfd is async-signal-safe; the reader resets the count (auto-reset).
int32_t tarvosaOS_nativeSignalSend(TarvosaNativeSignal* signal) {
  uint64_t one = 1;
  ssize_t written;
  do written = write(signal->fd, &one, sizeof one);
  while (written < 0 && errno == EINTR);
  return 1;
}

void tarvosaOS_nativeSignalWait(TarvosaNativeSignal* signal) {
  uint64_t count;
  ssize_t got;
  do got = read(signal->fd, &count, sizeof count);
  while (got < 0 && errno == EINTR);
  if (got != (ssize_t)sizeof count)
    tarvosaError_fatal(TARVOSA_FATAL_HALT, "FAILURE while waiting for exit");
}
