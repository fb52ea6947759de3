// The signal thread: every signal Java code may handle, and QUIT, is blocked in every thread from
// process entry on, and one thread takes them with sigwaitinfo. It is the only writer of the
// rings of the Java threads that run handlers; a signal nobody claims gets its default action
// on this thread. The one signal handler the VM installs is guarded memory's fault handler
// (guarded_memory.cpp): it moves a faulting thread's instruction pointer or hands the fault on.
#include "tarvosa/signal_thread.h"

#include <errno.h>
#include <signal.h>
#include <string.h>

// The C library's own signals between the classic ones and the real-time ones.
constexpr int32_t LIBC_FIRST = 32;
constexpr int32_t LIBC_LAST = 33;
// The class library's socket and channel code wakes a thread blocked in a call with this signal
// when another thread closes the descriptor: it must reach that thread.
constexpr int32_t CLASS_LIBRARY_WAKEUP = __SIGRTMAX - 2;
constexpr int32_t CHANNELS = 2;

struct SignalThreadState {
  pthread_t thread;
  int32_t running;
  int32_t stopping;
  int64_t dropped;
  TarvosaSignalRing rings[CHANNELS];
  TarvosaNativeSignal wakeups[CHANNELS];
};

static SignalThreadState state;
static int32_t claims[TARVOSA_SIGNAL_LAST + 1];
static uint8_t ignoredOnEntry[TARVOSA_SIGNAL_LAST + 1];

// ---- The map -------------------------------------------------------------------------------

static bool refused(int32_t n) {
  switch (n) {
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGKILL:
    case SIGSEGV:
    case SIGPIPE:
    case SIGSTOP:
    case SIGSYS:
      return true;
    default:
      return n <= 0 || n > TARVOSA_SIGNAL_LAST || (n >= LIBC_FIRST && n <= LIBC_LAST) ||
             n == CLASS_LIBRARY_WAKEUP;
  }
}

int32_t tarvosaSignal_isTaken(int32_t n) { return refused(n) ? 0 : 1; }

int32_t tarvosaSignal_systemNumber(int32_t n) { return refused(n) || n == SIGQUIT ? 0 : n; }

static void takenSet(sigset_t* set) {
  sigemptyset(set);
  for (int32_t n = 1; n <= TARVOSA_SIGNAL_LAST; n++)
    if (tarvosaSignal_isTaken(n)) sigaddset(set, n);
}

int32_t tarvosaSignal_blockAtEntry() {
  for (int32_t n = 1; n <= TARVOSA_SIGNAL_LAST; n++) {
    struct sigaction current;
    ignoredOnEntry[n] = tarvosaSignal_isTaken(n) && sigaction(n, NULL, &current) == 0 &&
                        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
  }
  sigset_t set;
  takenSet(&set);
  return pthread_sigmask(SIG_BLOCK, &set, NULL) == 0 ? 1 : 0;
}

int32_t tarvosaSignal_ignoredAtEntry(int32_t n) {
  return n > 0 && n <= TARVOSA_SIGNAL_LAST ? ignoredOnEntry[n] : 0;
}

// ---- Rings ---------------------------------------------------------------------------------

void tarvosaSignalRing_clear(TarvosaSignalRing* ring) { memset(ring, 0, sizeof *ring); }

int32_t tarvosaSignalRing_put(TarvosaSignalRing* ring, int32_t n) {
  int32_t w = __atomic_load_n(&ring->write, __ATOMIC_RELAXED);
  int32_t next = (w + 1) % TARVOSA_SIGNAL_RING_SLOTS;
  if (next == __atomic_load_n(&ring->read, __ATOMIC_ACQUIRE)) return 0;
  __atomic_store_n(&ring->slots[w], n, __ATOMIC_RELAXED);
  __atomic_store_n(&ring->write, next, __ATOMIC_RELEASE);
  return 1;
}

int32_t tarvosaSignalRing_take(TarvosaSignalRing* ring) {
  int32_t r = __atomic_load_n(&ring->read, __ATOMIC_RELAXED);
  if (r == __atomic_load_n(&ring->write, __ATOMIC_ACQUIRE)) return 0;
  int32_t n = __atomic_load_n(&ring->slots[r], __ATOMIC_RELAXED);
  __atomic_store_n(&ring->slots[r], 0, __ATOMIC_RELAXED);
  __atomic_store_n(&ring->read, (r + 1) % TARVOSA_SIGNAL_RING_SLOTS, __ATOMIC_RELEASE);
  return n;
}

// ---- Claims and routes ---------------------------------------------------------------------

int32_t tarvosaSignal_changeClaim(int32_t n, int32_t set, int32_t clear) {
  if (n <= 0 || n > TARVOSA_SIGNAL_LAST) return 0;
  int32_t old = __atomic_load_n(&claims[n], __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&claims[n], &old, (old & ~clear) | set, false,
                                      __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {}
  return old;
}

int32_t tarvosaSignal_claim(int32_t n) {
  return n > 0 && n <= TARVOSA_SIGNAL_LAST ? __atomic_load_n(&claims[n], __ATOMIC_ACQUIRE) : 0;
}

int32_t tarvosaSignal_route(int32_t n, int32_t claimWord) {
  int32_t channels = 0;
  if (claimWord & TARVOSA_SIGNAL_JAVA) channels |= 1 << TARVOSA_SIGNAL_CHANNEL_JAVA;
  if (claimWord & TARVOSA_SIGNAL_POSIX) channels |= 1 << TARVOSA_SIGNAL_CHANNEL_POSIX;
  if (channels != 0) return channels;
  if (n == SIGQUIT) return 1 << TARVOSA_SIGNAL_CHANNEL_JAVA;
  if ((claimWord & TARVOSA_SIGNAL_IGNORED) || tarvosaSignal_ignoredAtEntry(n)) return -1;
  return 0;
}

// ---- The thread ----------------------------------------------------------------------------

static bool ignoredByDefault(int32_t n) {
  return n == SIGCHLD || n == SIGCONT || n == SIGURG || n == SIGWINCH;
}

// What the signal would have done without the VM: it is sent to this thread again and let through
// once, so it ends or stops the process, or runs a handler that a native library installed.
static void takeDefaultAction(int32_t n) {
  struct sigaction current;
  if (sigaction(n, NULL, &current) != 0) return;
  bool plain = (current.sa_flags & SA_SIGINFO) == 0;
  if (plain && current.sa_handler == SIG_IGN) return;
  if (plain && current.sa_handler == SIG_DFL && ignoredByDefault(n)) return;
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, n);
  if (pthread_kill(pthread_self(), n) != 0) return;
  pthread_sigmask(SIG_UNBLOCK, &one, NULL);
  pthread_sigmask(SIG_BLOCK, &one, NULL);
}

static void deliver(int32_t n) {
  int32_t channels = tarvosaSignal_route(n, tarvosaSignal_claim(n));
  if (channels == 0) takeDefaultAction(n);
  if (channels <= 0) return;
  for (int32_t c = 0; c < CHANNELS; c++) {
    if (!(channels & (1 << c))) continue;
    if (!tarvosaSignalRing_put(&state.rings[c], n))
      __atomic_add_fetch(&state.dropped, 1, __ATOMIC_RELAXED);
    tarvosaOS_nativeSignalSend(&state.wakeups[c]);
  }
}

static void* signalThreadMain(void*) {
  sigset_t taken;
  takenSet(&taken);
  pthread_sigmask(SIG_BLOCK, &taken, NULL);
  for (;;) {
    siginfo_t info;
    int n = sigwaitinfo(&taken, &info);
    if (__atomic_load_n(&state.stopping, __ATOMIC_ACQUIRE)) return NULL;
    if (n > 0) deliver(n);
  }
}

static void freeWakeups() {
  for (TarvosaNativeSignal& wakeup : state.wakeups) tarvosaOS_nativeSignalFree(&wakeup);
}

int32_t tarvosaSignal_startThread() {
  if (state.running) return 1;
  state.stopping = 0;
  state.dropped = 0;
  for (int32_t c = 0; c < CHANNELS; c++) {
    tarvosaSignalRing_clear(&state.rings[c]);
    state.wakeups[c].fd = -1;
  }
  for (TarvosaNativeSignal& wakeup : state.wakeups) {
    if (!tarvosaOS_nativeSignalNew(&wakeup)) {
      freeWakeups();
      return 0;
    }
  }
  int rc = pthread_create(&state.thread, NULL, signalThreadMain, NULL);
  if (rc != 0) {
    freeWakeups();
    tarvosaOS_setNativeLastError(rc, NULL);
    return 0;
  }
  pthread_setname_np(state.thread, "Tar_Signal");
  state.running = 1;
  return 1;
}

// The thread is woken by a signal sent to it alone; it sees the stop request and ends.
void tarvosaSignal_stopThread() {
  if (!state.running) return;
  __atomic_store_n(&state.stopping, 1, __ATOMIC_RELEASE);
  pthread_kill(state.thread, SIGWINCH);
  pthread_join(state.thread, NULL);
  state.running = 0;
  freeWakeups();
}

TarvosaSignalRing* tarvosaSignal_ring(int32_t channel) { return &state.rings[channel]; }
TarvosaNativeSignal* tarvosaSignal_wakeup(int32_t channel) { return &state.wakeups[channel]; }
int64_t tarvosaSignal_dropped() { return __atomic_load_n(&state.dropped, __ATOMIC_RELAXED); }
