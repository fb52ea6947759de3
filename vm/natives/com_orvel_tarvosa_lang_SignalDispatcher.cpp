// Natives of com.orvel.tarvosa.lang.SignalDispatcher: the Java thread that takes the signals the
// signal thread queued for sun.misc.Signal handlers, and prints the thread dump for QUIT; and
// the wait on the signal thread that the POSIX signal handler's thread shares.
#include <signal.h>

#include "signal_wait.h"
#include "tarvosa/dumps.h"
#include "tarvosa/exception.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/signal_thread.h"
#include "tarvosa/thread_life.h"

// An interrupter (the VM's exit, a blocking-I/O interrupt) wakes the wait through the channel's
// platform signal.
static int32_t wakeReader(void* data, int32_t* mustWait) {
  tarvosaOS_nativeSignalSend(static_cast<TarvosaNativeSignal*>(data));
  *mustWait = 1;
  return 1;
}

int32_t tarvosaSignalWait_await(TarvosaThreadContext* ct, int32_t channel, int32_t throwing) {
  TarvosaNativeSignal* wakeup = tarvosaSignal_wakeup(channel);
  tarvosaThread_enterNative(ct);
  if (tarvosaThread_beginBlockingIO(ct, wakeReader, wakeup)) tarvosaOS_nativeSignalWait(wakeup);
  int32_t allowed =
      throwing ? tarvosaThread_endBlockingIOOrThrow(ct) : tarvosaThread_endBlockingIO(ct);
  tarvosaThread_leaveNative(ct);
  if (!allowed && throwing && tarvosaException_isPending(ct)) tarvosaException_throwPending(ct);
  return allowed;
}

// signals.dispatch(n); an exception it throws (no memory for the handler's thread) is dropped.
static void dispatch(TarvosaThreadContext* ct, TarvosaObject signals, int32_t n) {
  if (tarvosaInterpreter_requireStackRoom(ct, 1, "signal dispatch") != 0) {
    tarvosaException_setPending(ct, NULL);
    return;
  }
  tarvosaInterpreter_pushInt(ct, n);
  if (tarvosaInvoke_callStaticMethodByName(ct, signals, "dispatch", "(I)V") != 0)
    tarvosaException_setPending(ct, NULL);
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_SignalDispatcher_dispatch0(TarvosaThreadContext* ct,
                                                                         TarvosaObject signals) {
  if (signals == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaSignalRing* ring = tarvosaSignal_ring(TARVOSA_SIGNAL_CHANNEL_JAVA);
  for (;;) {
    int32_t n = tarvosaSignalRing_take(ring);
    if (n == 0) return tarvosaSignalWait_await(ct, TARVOSA_SIGNAL_CHANNEL_JAVA, 0);
    // The claim may have gone meanwhile: QUIT and unclaimed signals dump or are dropped.
    if (tarvosaSignal_claim(n) & TARVOSA_SIGNAL_JAVA) dispatch(ct, signals, n);
    else if (n == SIGQUIT) tarvosaMisc_dumpAllThreads(ct);
  }
}
