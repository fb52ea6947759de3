// Native of com.orvel.tarvosa.lang.Environment: one variable of the process environment.
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/platform.h"
#include "tarvosa/thread.h"

// Room for a name or a value with its NUL; a longer value comes back in a block of its own.
constexpr int32_t ENV_BUFFER_BYTES = 4096;

// The value, or null when the variable is unset or the name does not fit the buffer. The name
// goes to the system as UTF-8; the value comes back decoded as UTF-8, whatever its bytes.
extern "C" TarvosaObject Tar_com_orvel_tarvosa_lang_Environment_nativeGetEnv(
    TarvosaThreadContext* ct, TarvosaObject name) {
  char nameBuffer[ENV_BUFFER_BYTES];
  char valueBuffer[ENV_BUFFER_BYTES];
  uintptr_t name0 = reinterpret_cast<uintptr_t>(nameBuffer);
  uintptr_t value0 = reinterpret_cast<uintptr_t>(valueBuffer);
  if ((name0 < value0 ? name0 : value0) <= ct->nativeStackLimit) {
    tarvosaException_throwStackOverflowError(ct);
  }
  if (name == NULL) tarvosaException_throwNullPointerExceptionText(ct, "name is null");
  if (tarvosaString_toUTF8(name, nameBuffer, ENV_BUFFER_BYTES) < 0) return NULL;
  char* value = tarvosaEnv_getInVM(ct, nameBuffer, valueBuffer, ENV_BUFFER_BYTES);
  if (value == NULL) return NULL;
  TarvosaObject result = tarvosaString_fromPlatformText(ct, value);
  tarvosaEnv_freeInVM(ct, value, valueBuffer);
  if (result == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return result;
}
