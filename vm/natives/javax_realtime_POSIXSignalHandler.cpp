// Natives of javax.realtime.POSIXSignalHandler: its map of signal numbers (Linux numbers, the
// identity where a handler is allowed, 0 elsewhere), its claims on the signal thread's signals
// and their release, and the ring the signal thread fills for the one Java thread that reads it.
#include "signal_wait.h"
#include "tarvosa/signal_thread.h"

// Takes what an earlier user of the ring left: the reader empties it, the writer stays alone.
extern "C" int32_t Tar_javax_realtime_POSIXSignalHandler_init(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  TarvosaSignalRing* ring = tarvosaSignal_ring(TARVOSA_SIGNAL_CHANNEL_POSIX);
  while (tarvosaSignalRing_take(ring) != 0) {}
  return 1;
}

// 1 when the signal is claimed; 0 for a number the map refuses.
extern "C" int32_t Tar_javax_realtime_POSIXSignalHandler_HandleSignal(TarvosaThreadContext* ct,
                                                                      int32_t number) {
  TARVOSA_UNUSED(ct);
  if (tarvosaSignal_systemNumber(number) == 0) return 0;
  tarvosaSignal_changeClaim(number, TARVOSA_SIGNAL_POSIX, 0);
  return 1;
}

// Gives up the claim: without other claims the signal gets its default action again.
extern "C" void Tar_javax_realtime_POSIXSignalHandler_unclaimSignal(TarvosaThreadContext* ct,
                                                                    int32_t number) {
  TARVOSA_UNUSED(ct);
  tarvosaSignal_changeClaim(number, 0, TARVOSA_SIGNAL_POSIX);
}

extern "C" int32_t Tar_javax_realtime_POSIXSignalHandler_waitForSignal(TarvosaThreadContext* ct) {
  return tarvosaSignalWait_await(ct, TARVOSA_SIGNAL_CHANNEL_POSIX, 1);
}

extern "C" int32_t Tar_javax_realtime_POSIXSignalHandler_getNextSignal(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return tarvosaSignalRing_take(tarvosaSignal_ring(TARVOSA_SIGNAL_CHANNEL_POSIX));
}

extern "C" int32_t Tar_javax_realtime_POSIXSignalHandler_getSystemSignal(TarvosaThreadContext* ct,
                                                                         int32_t number) {
  TARVOSA_UNUSED(ct);
  return number >= 1 && number <= TARVOSA_SIGNAL_MAP_LAST ? tarvosaSignal_systemNumber(number) : 0;
}
