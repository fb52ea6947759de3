// The language's arithmetic where the processor's differs: floating values converted to integers,
// comparisons with NaN, division by -1 and the float remainder. The interpreter's handlers and the
// routines for compiled code both use these; no other copy of the rules exists.
#pragma once

#include <emmintrin.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

// From the IEEE bits: NaN is 0, values outside the long range saturate, the rest truncate.
inline int64_t tarvosaInterpreter_doubleToLong(double d) {
  constexpr int32_t kBias = 1023, kFractionBits = 52, kExponentMask = 0x7ff;
  uint64_t bits;
  memcpy(&bits, &d, sizeof bits);
  int32_t exponent = static_cast<int32_t>((bits >> kFractionBits) & kExponentMask);
  uint64_t fraction = bits & ((uint64_t{1} << kFractionBits) - 1);
  bool negative = (bits >> 63) != 0;
  if (exponent == kExponentMask && fraction != 0) return 0;
  if (exponent < kBias) return 0;
  if (exponent >= kBias + 63) return negative ? INT64_MIN : INT64_MAX;
  uint64_t mantissa = fraction | (uint64_t{1} << kFractionBits);
  int32_t shift = exponent - kBias - kFractionBits;
  uint64_t magnitude = shift >= 0 ? mantissa << shift : mantissa >> -shift;
  return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// The same rules for the int range; a float is widened to double first, which is exact.
inline int32_t tarvosaInterpreter_doubleToInt(double d) {
  int64_t v = tarvosaInterpreter_doubleToLong(d);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// lcmp.
inline int32_t tarvosaInterpreter_compareLong(int64_t a, int64_t b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// fcmpl, fcmpg, dcmpl and dcmpg: an unordered pair gives nanResult (-1 for the l forms, 1 for
// the g forms); 0.0 and -0.0 are equal.
inline int32_t tarvosaInterpreter_compareFloating(double a, double b, int32_t nanResult) {
  return a < b ? -1 : a > b ? 1 : a == b ? 0 : nanResult;
}

// The minimum divided by -1 gives the minimum: no hardware division by -1, which traps. The
// divisor is not 0 (the caller throws ArithmeticException first).
inline int32_t tarvosaInterpreter_intDivide(int32_t a, int32_t b) {
  return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
}
inline int32_t tarvosaInterpreter_intRemainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int64_t tarvosaInterpreter_longDivide(int64_t a, int64_t b) {
  return b == -1 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(a)) : a / b;
}
inline int64_t tarvosaInterpreter_longRemainder(int64_t a, int64_t b) {
  return b == -1 ? 0 : a % b;
}

// frem: the platform's fmod on the values widened to double, rounded back to float.
inline float tarvosaInterpreter_floatRemainder(float a, float b) {
  return static_cast<float>(fmod(static_cast<double>(a), static_cast<double>(b)));
}

// ---- Static methods of the class library computed in place ---------------------------------

// The square root, correctly rounded: the processor's instruction gives the bits of the class
// library's software root, NaN payloads and -0.0 included.
inline double tarvosaInterpreter_sqrt(double a) {
  return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(a)));
}

// Math.abs, min and max as the class library's Java code computes them. abs of the minimum is the
// minimum; abs of a NaN keeps its bits, sign included; min and max answer a NaN first argument
// itself, a NaN second argument from the comparison, and order -0.0 below 0.0.
inline int32_t tarvosaInterpreter_absInt(int32_t a) {
  return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}
inline int64_t tarvosaInterpreter_absLong(int64_t a) {
  return a < 0 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(a)) : a;
}
template <class T>
inline T tarvosaInterpreter_absFloating(T a) {
  return a <= T{0} ? T{0} - a : a;
}
template <class T>
inline T tarvosaInterpreter_minFloating(T a, T b) {
  if (a != a) return a;
  if (a == T{0} && b == T{0} && signbit(b)) return b;
  return a <= b ? a : b;
}
template <class T>
inline T tarvosaInterpreter_maxFloating(T a, T b) {
  if (a != a) return a;
  if (a == T{0} && b == T{0} && signbit(a)) return b;
  return a >= b ? a : b;
}
