// Natives of sun.misc.Signal and MessageUtils: signal numbers by name, raising a signal, and
// messages written as they are. Java-level
// handlers are not registered with the OS here: handle0 answers -1, which Signal.handle reports
// as a signal in use and which the class library's shutdown set-up (Terminator) expects.
#include <stdarg.h>

#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/print.h"

// Longer than any signal name.
constexpr int32_t SIGNAL_NAME_BYTES = 32;

extern "C" int32_t Tar_sun_misc_Signal_findSignal(TarvosaThreadContext* ct, TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  char text[SIGNAL_NAME_BYTES];
  if (tarvosaString_toUTF8(name, text, sizeof text) < 0) return -1;
  return tarvosaSignal_findByName(text);
}

extern "C" int64_t Tar_sun_misc_Signal_handle0(TarvosaThreadContext* ct, int32_t number,
                                               int64_t handler) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(number);
  TARVOSA_UNUSED(handler);
  return -1;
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
