// The process's signals: which ones Java code may handle, the mask every thread starts with, the
// signal thread that takes them all with sigwaitinfo, and the rings through which it hands them
// to the Java threads that run their handlers.
#pragma once

#include "tarvosa/os_thread.h"

// Handler numbers run from 1 to this (Linux numbers; the map is the identity where allowed).
constexpr int32_t TARVOSA_SIGNAL_MAP_LAST = 100;
constexpr int32_t TARVOSA_SIGNAL_LAST = 64;

// The OS number of signal n when Java code may give it a handler, else 0: never 0, the
// synchronous and uncatchable signals (ILL, TRAP, ABRT, BUS, FPE, KILL, SEGV, SYS), PIPE (the
// VM's own), the C library's 32 and 33, 62 (the class library's wake-up of blocked socket
// calls), QUIT (the VM's thread dump) and anything above 64.
int32_t tarvosaSignal_systemNumber(int32_t n);
// 1 when the signal thread takes signal n: the handler numbers and QUIT.
int32_t tarvosaSignal_isTaken(int32_t n);
// Blocks every taken signal in the calling thread, which threads made later inherit; notes the
// signals the process was started with ignored. Called at process entry, before any thread.
int32_t tarvosaSignal_blockAtEntry();
// 1 when signal n was ignored when the process started (it stays ignored).
int32_t tarvosaSignal_ignoredAtEntry(int32_t n);

// ---- Rings ------------------------------------------------------------------------------------

// A ring of signal numbers with one writer (the signal thread) and one reader. It holds at most
// TARVOSA_SIGNAL_RING_SLOTS - 1 numbers; one more is dropped.
constexpr int32_t TARVOSA_SIGNAL_RING_SLOTS = 100;
struct TarvosaSignalRing {
  int32_t slots[TARVOSA_SIGNAL_RING_SLOTS];  // 0: empty
  int32_t read;                              // next slot to take
  int32_t write;                             // next slot to fill
};
void tarvosaSignalRing_clear(TarvosaSignalRing* ring);
// 1, or 0 when the ring is full and n was dropped.
int32_t tarvosaSignalRing_put(TarvosaSignalRing* ring, int32_t n);
// The oldest number, 0 when the ring is empty.
int32_t tarvosaSignalRing_take(TarvosaSignalRing* ring);

// ---- Claims and the signal thread -------------------------------------------------------------

// Who a signal goes to; bits of a signal's claim word.
constexpr int32_t TARVOSA_SIGNAL_JAVA = 1;     // a sun.misc.Signal handler
constexpr int32_t TARVOSA_SIGNAL_IGNORED = 2;  // SIG_IGN set from Java
constexpr int32_t TARVOSA_SIGNAL_POSIX = 4;    // a javax.realtime POSIX signal handler
// The two consumers: each has its ring and its platform signal that wakes the reader.
constexpr int32_t TARVOSA_SIGNAL_CHANNEL_JAVA = 0;
constexpr int32_t TARVOSA_SIGNAL_CHANNEL_POSIX = 1;

// Sets the bits of set and clears those of clear in signal n's claim word; the old word.
int32_t tarvosaSignal_changeClaim(int32_t n, int32_t set, int32_t clear);
int32_t tarvosaSignal_claim(int32_t n);

// Where the signal thread routes signal n with claim word claims: a bit set of channels
// (1 << channel), 0 when nobody claims it and its default action is due, -1 when it is dropped.
// An unclaimed QUIT goes to the Java channel (its reader prints the thread dump).
int32_t tarvosaSignal_route(int32_t n, int32_t claims);

// The "signal" native layer: empties the rings, makes their platform signals and starts the
// signal thread; 1 or 0. Stop ends the thread and frees them.
int32_t tarvosaSignal_startThread();
void tarvosaSignal_stopThread();
// The channel's ring and the platform signal its reader waits on.
TarvosaSignalRing* tarvosaSignal_ring(int32_t channel);
TarvosaNativeSignal* tarvosaSignal_wakeup(int32_t channel);
// Signals the signal thread dropped because a ring was full.
int64_t tarvosaSignal_dropped();
