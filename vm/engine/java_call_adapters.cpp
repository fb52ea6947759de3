// Java-call adapters: each pushes its native arguments on the Java stack, runs ct->calleeMethod
// in the interpreter without a catch frame of its own and returns the result as a native value.
#include "tarvosa/java_call_adapters.h"

#include <type_traits>

#include "tarvosa/invoke.h"

namespace {

void pushArgument(TarvosaThreadContext* ct, TarvosaObject ref) {
  tarvosaInterpreter_pushRef(ct, ref);
}
void pushArgument(TarvosaThreadContext* ct, int32_t value) {
  tarvosaInterpreter_pushInt(ct, value);
}

// The method left its result in the top slot; a reference leaves the reference map with it.
template <typename Result, typename... Args>
Result javaCall(TarvosaThreadContext* ct, Args... args) {
  (pushArgument(ct, args), ...);
  tarvosaInvoke_invokeMethod(ct, static_cast<TarvosaObject>(ct->calleeMethod));
  if constexpr (std::is_same_v<Result, TarvosaObject>) return tarvosaInterpreter_popRef(ct);
  else if constexpr (std::is_same_v<Result, int32_t>) return tarvosaInterpreter_popInt(ct);
}

}  // namespace

namespace tarvosa_java_call {

#define TARVOSA_JAVA_CALL_ARGUMENTS(...) ct __VA_OPT__(, ) __VA_ARGS__
#define TARVOSA_DEFINE_JAVA_CALL_ADAPTER(shape, result, params, args)                 \
  extern "C" result tarvosaInvoke_javaCall_##shape(TARVOSA_JAVA_CALL_PARAMS params) { \
    return javaCall<result>(TARVOSA_JAVA_CALL_ARGUMENTS args);                        \
  }
TARVOSA_JAVA_CALL_SHAPES(TARVOSA_DEFINE_JAVA_CALL_ADAPTER)
#undef TARVOSA_DEFINE_JAVA_CALL_ADAPTER
#undef TARVOSA_JAVA_CALL_ARGUMENTS

}  // namespace tarvosa_java_call
