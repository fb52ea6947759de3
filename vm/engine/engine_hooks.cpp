// The engine's entries that the class layer, the heap and core reach through tarvosaHooks_engine
// (throwing, making and printing exceptions, calls into Java, arrays, native binding and thread
// dumps), and the tool events of the interpreter's attention path.
#include "tarvosa/cpool.h"
#include "tarvosa/dumps.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/native_binding.h"
#include "tarvosa/verifier.h"

void tarvosaInterpreter_fillHooks(TarvosaEngineHooks* hooks) {
  hooks->throwException = tarvosaException_throw;
  hooks->throwOutOfMemoryError = tarvosaException_throwOutOfMemoryError;
  hooks->newException = tarvosaException_newException;
  hooks->printStackTrace = tarvosaException_printStackTrace;
  hooks->callMethodChecked = tarvosaInvoke_callMethodChecked;
  hooks->tryNewArray = tarvosaInterpreter_tryNewArray;
  hooks->bindBootClass = tarvosaNative_bindBootClass;
  hooks->resolveMethodHandle = tarvosaMethodHandle_resolveConstant;
  hooks->resolveMethodType = tarvosaMethodHandle_resolveTypeConstant;
  hooks->verifyClass = tarvosaVerifier_verifyClass;
  hooks->dumpThread = tarvosaMisc_dumpThread;
  hooks->dropDeadLocals = tarvosaInterpreter_dropDeadLocals;
}

// Kept out of the loop's code, which calls them directly as it called the tool layer before.
void tarvosaInterpreter_postSingleStep(TarvosaThreadContext* ct, int32_t opcode) {
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.checkSingleStep(ct, opcode);
}

int32_t tarvosaInterpreter_servePopFrame(int32_t value, TarvosaThreadContext* ct) {
  return tarvosaHooks_tools.handlePopFrame(value, ct);
}
