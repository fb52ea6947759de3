// Generic invoke adapters: one template, instantiated for every shape of the VM's natives. They
// allocate and check nothing: the interpreter has counted the arguments, the native checks them.
#include "tarvosa/invoke_adapters.h"

#include <string.h>

#include <utility>

#include "tarvosa/class.h"
#include "tarvosa/java_stack.h"

namespace {

// What one letter of a shape means on the Java stack and in the native's signature.
template <char Letter>
struct Kind;

template <>
struct Kind<'I'> {
  using Type = int32_t;
  static constexpr int32_t kSlots = 1;
  static Type read(TarvosaThreadContext* ct, int32_t slot) {
    return static_cast<int32_t>(ct->stackBase[slot]);
  }
  static void push(TarvosaThreadContext* ct, Type value) { tarvosaInterpreter_pushInt(ct, value); }
};

template <>
struct Kind<'J'> {
  using Type = int64_t;
  static constexpr int32_t kSlots = 2;
  static Type read(TarvosaThreadContext* ct, int32_t slot) {
    return static_cast<int64_t>(tarvosaMisc_load64(ct->stackBase + slot));
  }
  static void push(TarvosaThreadContext* ct, Type value) { tarvosaInterpreter_pushLong(ct, value); }
};

// float and double travel as the bit patterns of an int and a long.
template <typename T, char BitsLetter>
struct FloatingKind {
  using Type = T;
  using Bits = Kind<BitsLetter>;
  static constexpr int32_t kSlots = Bits::kSlots;
  static Type read(TarvosaThreadContext* ct, int32_t slot) {
    typename Bits::Type bits = Bits::read(ct, slot);
    T value;
    memcpy(&value, &bits, sizeof value);
    return value;
  }
  static void push(TarvosaThreadContext* ct, Type value) {
    typename Bits::Type bits;
    memcpy(&bits, &value, sizeof bits);
    Bits::push(ct, bits);
  }
};
template <>
struct Kind<'F'> : FloatingKind<float, 'I'> {};
template <>
struct Kind<'D'> : FloatingKind<double, 'J'> {};

// A reference argument leaves the reference map as it is read.
template <>
struct Kind<'L'> {
  using Type = TarvosaObject;
  static constexpr int32_t kSlots = 1;
  static Type read(TarvosaThreadContext* ct, int32_t slot) {
    ct->refMap[slot] = 0;
    return tarvosaGC_toBlock(ct->stackBase[slot]);
  }
  static void push(TarvosaThreadContext* ct, Type value) { tarvosaInterpreter_pushRef(ct, value); }
};

template <>
struct Kind<'V'> {
  using Type = void;
};

// A shape's text ("LJ_I"), usable as a template argument.
template <size_t N>
struct ShapeText {
  char text[N];
  constexpr ShapeText(const char (&shape)[N]) {
    for (size_t i = 0; i < N; i++) text[i] = shape[i];
  }
  // Argument letters before the underscore; "0" counts none.
  constexpr size_t argumentCount() const { return text[0] == '0' ? 0 : N - 3; }
  constexpr char result() const { return text[N - 2]; }
};

// Slot offsets of the arguments from the deepest one, and the slots they take together.
template <char... Args>
struct Layout {
  static constexpr int32_t kSlots[] = {Kind<Args>::kSlots..., 0};
  static constexpr int32_t offset(size_t index) {
    int32_t sum = 0;
    for (size_t i = 0; i < index; i++) sum += kSlots[i];
    return sum;
  }
  static constexpr int32_t kTotal = offset(sizeof...(Args));
};

template <char Result, char... Args, size_t... Is>
void invoke(TarvosaThreadContext* ct, TarvosaObject method, std::index_sequence<Is...>) {
  using L = Layout<Args...>;
  using Native =
      typename Kind<Result>::Type (*)(TarvosaThreadContext*, typename Kind<Args>::Type...);
  Native native =
      tarvosaWord_toFunction<Native>(tarvosaClass_wordAt(method, TARVOSA_METHOD_CODE_ENTRY));
  int32_t base = ct->stackTop - L::kTotal;
  ct->stackTop = base;
  // The arguments are read before the native's frame takes their slots; stack traces and
  // tools see the native in that frame, and unwinding pops it as it passes.
  auto call = [ct, method, native](typename Kind<Args>::Type... args) {
    tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_VM, method);
    if constexpr (Result == 'V') {
      native(ct, args...);
      tarvosaInterpreter_popNativeFrame(ct);
    } else {
      typename Kind<Result>::Type result = native(ct, args...);
      tarvosaInterpreter_popNativeFrame(ct);
      Kind<Result>::push(ct, result);
    }
  };
  call(Kind<Args>::read(ct, base + L::offset(Is))...);
}

template <ShapeText Shape, size_t... Is>
void invokeShape(TarvosaThreadContext* ct, TarvosaObject method, std::index_sequence<Is...>) {
  invoke<Shape.result(), Shape.text[Is]...>(ct, method, std::make_index_sequence<sizeof...(Is)>());
}

}  // namespace

#define TARVOSA_DEFINE_INVOKE_ADAPTER(shape)                                             \
  void tarvosaInvoke_adapter_##shape(TarvosaThreadContext* ct, TarvosaObject method) {   \
    constexpr ShapeText kShape(#shape);                                                  \
    invokeShape<kShape>(ct, method, std::make_index_sequence<kShape.argumentCount()>()); \
  }
TARVOSA_INVOKE_ADAPTER_SHAPES(TARVOSA_DEFINE_INVOKE_ADAPTER)
