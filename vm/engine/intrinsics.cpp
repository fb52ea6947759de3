// The methods of the class library that the loop computes in place, found by class, name and
// descriptor. Only image classes qualify: a class put ahead of the image on the boot class
// path keeps its own code.
#include "tarvosa/class.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/object.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

namespace {

struct IntrinsicMethod {
  const char* name;
  const char* descriptor;
  TarvosaIntrinsic id;
};

// Math's; StrictMath's abs, min and max are Math's, and its sqrt is the same root.
constexpr IntrinsicMethod MATH_METHODS[] = {
    {"sqrt", "(D)D", TARVOSA_INTRINSIC_SQRT},       {"abs", "(I)I", TARVOSA_INTRINSIC_ABS_INT},
    {"abs", "(J)J", TARVOSA_INTRINSIC_ABS_LONG},    {"abs", "(F)F", TARVOSA_INTRINSIC_ABS_FLOAT},
    {"abs", "(D)D", TARVOSA_INTRINSIC_ABS_DOUBLE},  {"min", "(II)I", TARVOSA_INTRINSIC_MIN_INT},
    {"min", "(JJ)J", TARVOSA_INTRINSIC_MIN_LONG},   {"min", "(FF)F", TARVOSA_INTRINSIC_MIN_FLOAT},
    {"min", "(DD)D", TARVOSA_INTRINSIC_MIN_DOUBLE}, {"max", "(II)I", TARVOSA_INTRINSIC_MAX_INT},
    {"max", "(JJ)J", TARVOSA_INTRINSIC_MAX_LONG},   {"max", "(FF)F", TARVOSA_INTRINSIC_MAX_FLOAT},
    {"max", "(DD)D", TARVOSA_INTRINSIC_MAX_DOUBLE},
};
constexpr IntrinsicMethod FLOAT_METHODS[] = {
    {"floatToRawIntBits", "(F)I", TARVOSA_INTRINSIC_RAW_BITS},
    {"intBitsToFloat", "(I)F", TARVOSA_INTRINSIC_RAW_BITS},
};
constexpr IntrinsicMethod DOUBLE_METHODS[] = {
    {"doubleToRawLongBits", "(D)J", TARVOSA_INTRINSIC_RAW_BITS},
    {"longBitsToDouble", "(J)D", TARVOSA_INTRINSIC_RAW_BITS},
};

// The VM's own String's natives.
constexpr IntrinsicMethod STRING_METHODS[] = {
    {"length", "()I", TARVOSA_INTRINSIC_STRING_LENGTH},
    {"charAt", "(I)C", TARVOSA_INTRINSIC_STRING_CHAR_AT},
    {"hashCode", "()I", TARVOSA_INTRINSIC_STRING_HASH_CODE},
    {"equals", "(Ljava/lang/Object;)Z", TARVOSA_INTRINSIC_STRING_EQUALS},
    {"copyChars", "(Ljava/lang/Object;ILjava/lang/Object;II)V",
     TARVOSA_INTRINSIC_STRING_COPY_CHARS},
};

constexpr IntrinsicMethod SYSTEM_METHODS[] = {
    {"arraycopy", "(Ljava/lang/Object;ILjava/lang/Object;II)V", TARVOSA_INTRINSIC_ARRAY_COPY},
};

struct IntrinsicClass {
  const char* name;
  const IntrinsicMethod* methods;
  int32_t count;
};

template <int32_t N>
constexpr IntrinsicClass intrinsicClass(const char* name, const IntrinsicMethod (&methods)[N]) {
  return {name, methods, N};
}

constexpr IntrinsicClass INTRINSIC_CLASSES[] = {
    intrinsicClass("java/lang/Math", MATH_METHODS),
    intrinsicClass("java/lang/StrictMath", MATH_METHODS),
    intrinsicClass("java/lang/Float", FLOAT_METHODS),
    intrinsicClass("java/lang/Double", DOUBLE_METHODS),
    intrinsicClass("java/lang/String", STRING_METHODS),
    intrinsicClass("java/lang/System", SYSTEM_METHODS),
};

}  // namespace

// By class, name and descriptor.
static int32_t findIntrinsic(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 className = tarvosaClass_name(tarvosaClass_memberClass(method));
  for (const IntrinsicClass& c : INTRINSIC_CLASSES) {
    if (tarvosaUTF8_compareCString(ct, className, c.name) != 0) continue;
    for (int32_t i = 0; i < c.count; i++) {
      if (tarvosaClass_memberMatches(ct, method, c.methods[i].name, c.methods[i].descriptor))
        return c.methods[i].id;
    }
    return TARVOSA_INTRINSIC_NONE;
  }
  return TARVOSA_INTRINSIC_NONE;
}

// Image classes are the boot loader's and never unloaded, so a method's answer holds for the VM's
// life; the memo spares the name comparisons whenever the loop's pool cache is filled again.
int32_t tarvosaInterpreter_intrinsicOf(TarvosaThreadContext* ct, TarvosaObject method) {
  if (!(tarvosaClass_memberFlags(method) & ACC_IN_IMAGE)) return TARVOSA_INTRINSIC_NONE;
  constexpr uint32_t kGoldenRatio = 0x9E3779B1u;
  constexpr int kMemoBits = __builtin_ctz(TARVOSA_INTRINSIC_MEMO_SIZE);
  static_assert(TARVOSA_INTRINSIC_MEMO_SIZE == 1 << kMemoBits);
  TarvosaWord word = tarvosaGC_toWord(method);
  TarvosaWord* pair = ct->vm->intrinsicMemo + 2 * ((word * kGoldenRatio) >> (32 - kMemoBits));
  if (pair[0] == word) return static_cast<int32_t>(pair[1]);
  int32_t id = findIntrinsic(ct, method);
  pair[0] = word;
  pair[1] = static_cast<TarvosaWord>(id);
  return id;
}
