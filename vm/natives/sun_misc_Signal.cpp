// Natives of sun.misc.Signal and MessageUtils: signal numbers by name, handlers, raising a
// signal, and messages written as they are. A handler is a claim on the signal thread's signal:
// the signal thread queues a claimed signal for the Signal Dispatcher thread, which calls
// Signal.dispatch. Signals the VM keeps (the synchronous ones, PIPE, QUIT) answer -1, which
// Signal.handle reports as a signal in use.
#include <stdarg.h>

#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/print.h"
#include "tarvosa/signal_thread.h"

// Longer than any signal name.
constexpr int32_t SIGNAL_NAME_BYTES = 32;

extern "C" int32_t Tar_sun_misc_Signal_findSignal(TarvosaThreadContext* ct, TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  char text[SIGNAL_NAME_BYTES];
  if (tarvosaString_toUTF8(name, text, sizeof text) < 0) return -1;
  return tarvosaSignal_findByName(text);
}

// Handler words of Signal: SIG_DFL, SIG_IGN, a Java handler; any other word is a native
// handler's address, which is refused. A signal the process started with ignored stays ignored
// (as under nohup): it answers SIG_IGN and takes no handler.
constexpr int64_t HANDLER_DEFAULT = 0;
constexpr int64_t HANDLER_IGNORE = 1;
constexpr int64_t HANDLER_JAVA = 2;
constexpr int64_t HANDLER_REFUSED = -1;

extern "C" int64_t Tar_sun_misc_Signal_handle0(TarvosaThreadContext* ct, int32_t number,
                                               int64_t handler) {
  TARVOSA_UNUSED(ct);
  if (tarvosaSignal_systemNumber(number) == 0 || handler < HANDLER_DEFAULT ||
      handler > HANDLER_JAVA)
    return HANDLER_REFUSED;
  if (tarvosaSignal_ignoredAtEntry(number)) return HANDLER_IGNORE;
  int32_t claim = handler == HANDLER_JAVA     ? TARVOSA_SIGNAL_JAVA
                  : handler == HANDLER_IGNORE ? TARVOSA_SIGNAL_IGNORED
                                              : 0;
  int32_t old =
      tarvosaSignal_changeClaim(number, claim, TARVOSA_SIGNAL_JAVA | TARVOSA_SIGNAL_IGNORED);
  if (old & TARVOSA_SIGNAL_JAVA) return HANDLER_JAVA;
  return (old & TARVOSA_SIGNAL_IGNORED) ? HANDLER_IGNORE : HANDLER_DEFAULT;
}

extern "C" void Tar_sun_misc_Signal_raise0(TarvosaThreadContext* ct, int32_t number) {
  TARVOSA_UNUSED(ct);
  tarvosaSignal_raise(number);
}

// The text as modified UTF-8, not read as a format; nothing for null.
static void writeMessage(TarvosaThreadContext* ct, TarvosaPrintSink sink, TarvosaObject message,
                         ...) {
  if (message == NULL) return;
  int32_t count = 0;
  va_list args;
  va_start(args, message);
  tarvosaPrint_formatStyled(ct, TARVOSA_PRINT_STYLE_JAVA, sink, &count, "%J", args);
  va_end(args);
}

extern "C" void Tar_sun_misc_MessageUtils_toStderr(TarvosaThreadContext* ct,
                                                   TarvosaObject message) {
  writeMessage(ct, tarvosaPrint_sinkStderr, message, message);
}

extern "C" void Tar_sun_misc_MessageUtils_toStdout(TarvosaThreadContext* ct,
                                                   TarvosaObject message) {
  writeMessage(ct, tarvosaPrint_sinkStdout, message, message);
}
