// Java-call adapters: native functions through which native code calls an interpreted method as
// if it were an ordinary function of the method's shape. The builder lists them by signature code
// in the configuration record; the class reader makes the one that fits a method's code entry.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// The shapes in the order of the builder's list: arguments (L a reference, the receiver
// included; I an int-like value; 0 none), an underscore, the result (V none). Each entry gives
// the result type, the parameters after ct and the arguments.
// clang-format off
#define TARVOSA_JAVA_CALL_SHAPES(X) \
  X(L_L, L, (L a), (a)) \
  X(L_I, I, (L a), (a)) \
  X(LL_L, L, (L a, L b), (a, b)) \
  X(LL_V, V, (L a, L b), (a, b)) \
  X(LI_L, L, (L a, I b), (a, b)) \
  X(L_V, V, (L a), (a)) \
  X(LL_I, I, (L a, L b), (a, b)) \
  X(LI_I, I, (L a, I b), (a, b)) \
  X(LI_V, V, (L a, I b), (a, b)) \
  X(LLL_V, V, (L a, L b, L c), (a, b, c)) \
  X(LLL_L, L, (L a, L b, L c), (a, b, c)) \
  X(I_V, V, (I a), (a)) \
  X(LLI_V, V, (L a, L b, I c), (a, b, c)) \
  X(LILII_V, V, (L a, I b, L c, I d, I e), (a, b, c, d, e)) \
  X(LII_L, L, (L a, I b, I c), (a, b, c)) \
  X(LII_V, V, (L a, I b, I c), (a, b, c)) \
  X(II_I, I, (I a, I b), (a, b)) \
  X(LLL_I, I, (L a, L b, L c), (a, b, c)) \
  X(II_V, V, (I a, I b), (a, b)) \
  X(LLLL_V, V, (L a, L b, L c, L d), (a, b, c, d)) \
  X(LII_I, I, (L a, I b, I c), (a, b, c)) \
  X(LLII_V, V, (L a, L b, I c, I d), (a, b, c, d)) \
  X(LIL_V, V, (L a, I b, L c), (a, b, c)) \
  X(0_L, L, (), ()) \
  X(LLLI_L, L, (L a, L b, L c, I d), (a, b, c, d)) \
  X(LLIILL_V, V, (L a, L b, I c, I d, L e, L f), (a, b, c, d, e, f)) \
  X(LLI_I, I, (L a, L b, I c), (a, b, c)) \
  X(IIL_V, V, (I a, I b, L c), (a, b, c)) \
  X(LLI_L, L, (L a, L b, I c), (a, b, c))
// clang-format on

// The number of adapters, and of signature codes in the builder's list.
constexpr int32_t TARVOSA_JAVA_CALL_ADAPTER_COUNT = 29;

// The types of the shape letters.
namespace tarvosa_java_call {
using L = TarvosaObject;
using I = int32_t;
using V = void;
}  // namespace tarvosa_java_call

#define TARVOSA_JAVA_CALL_PARAMS(...) TarvosaThreadContext* ct __VA_OPT__(, ) __VA_ARGS__

// tarvosa_java_call::tarvosaInvoke_javaCall_<shape>(ct, arguments...) (C linkage): runs the
// method in ct->calleeMethod with the arguments pushed on the Java stack and answers its result;
// an exception that the method does not catch unwinds past the adapter to the caller's catch
// point.
#define TARVOSA_DECLARE_JAVA_CALL_ADAPTER(shape, result, params, args) \
  extern "C" result tarvosaInvoke_javaCall_##shape(TARVOSA_JAVA_CALL_PARAMS params);
namespace tarvosa_java_call {
TARVOSA_JAVA_CALL_SHAPES(TARVOSA_DECLARE_JAVA_CALL_ADAPTER)
}  // namespace tarvosa_java_call
#undef TARVOSA_DECLARE_JAVA_CALL_ADAPTER
