// Natives of sun.misc.Signal: signal numbers by name and raising a signal. Java-level handlers
// are not registered with the OS here: handle0 answers -1, which Signal.handle reports as a
// signal in use and which the class library's shutdown set-up (Terminator) expects.
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/os_thread.h"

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
