// Routines for compiled code: each is the interpreter's own helper (arith.h, array.h, the
// interface-method lookup, class initialisation, the store check) or a thin call of it, so that
// compiled and interpreted code follow one rule. Only the compiler interface's address natives and
// the tests reach them.
#include "tarvosa/compiled_routines.h"

#include <math.h>
#include <signal.h>
#include <stdio.h>

#include "tarvosa/arith.h"
#include "tarvosa/array.h"
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/os.h"

// ---- VM services ----------------------------------------------------------------------------

const char* tarvosaCompiled_isInvalidReference(const TarvosaHeap* heap, const void* address) {
  return tarvosaGC_checkPointer(heap, address);
}

// Detaching is the same step as entering native code and attaching the same as leaving it, so the
// two calls belong in pairs on the same thread record.
void tarvosaCompiled_schedulerDetach(TarvosaThreadContext* ct) { tarvosaThread_enterNative(ct); }

void tarvosaCompiled_schedulerAttach(TarvosaThreadContext* ct) { tarvosaThread_leaveNative(ct); }

// The shared lookup takes the method first and the receiver second, the reverse of this signature;
// keep the swap when editing the call.
TarvosaObject tarvosaCompiled_getInterfaceMethod(TarvosaThreadContext* ct, TarvosaObject object,
                                                 TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  return tarvosaInterpreter_findInterfaceMethod(method, object);
}

// pc -1: no instruction is current, so a failure is thrown as the exception itself.
int32_t tarvosaCompiled_initializeClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  // Gives 1 when the class is ready and also when this same thread is already initialising it, so
  // a 1 does not prove that the initializer has finished. A 0 comes back after the failure has
  // gone through tarvosaException_rethrowPending.
  return tarvosaInterpreter_initializeClass(ct, cls, -1);
}

// The 1 is a fixed result and no verdict on the assignment: what the check finds is reported by
// the helper, not by this value.
int32_t tarvosaCompiled_checkAssign(TarvosaThreadContext* ct, TarvosaObject holder,
                                    TarvosaObject value) {
  tarvosaInterpreter_checkAssignmentOrThrow(ct, holder, value);
  return 1;
}

// Drops the current frame. Its predecessor is looked up while the frame is still on the stack, and
// the old index is kept in a local because it is the point at which the stack is then cut. A
// current frame must exist.
void tarvosaCompiled_cleanSavedRefs(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  ct->frameIndex = tarvosaFrame_previous(ct, frame);
  tarvosaInterpreter_truncateStack(ct, frame);
}

void tarvosaCompiled_printInt32(int32_t value) {
  // The cast to uint32_t before widening keeps the hexadecimal part at 32 bits: -1 prints as "-1
  // (0xffffffff)", where a direct cast would sign-extend wherever long has 64 bits.
  fprintf(stderr, "%ld (0x%lx)\n", static_cast<long>(value),
          static_cast<unsigned long>(static_cast<uint32_t>(value)));
}

// The text is written as it stands: percent signs are not interpreted and no newline is added.
void tarvosaCompiled_print(const char* text) { fputs(text, stderr); }

void tarvosaCompiled_haltNullPointerDetected(const void* address) {
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                     "nativeRoutine halt null pointer detected at address %lx",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
}

void tarvosaCompiled_halt(TarvosaThreadContext* ct, const char* text) {
  TARVOSA_UNUSED(ct);
  // The text is passed as an argument and not as the format, so percent signs in it are printed
  // literally.
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s", text);
}

void tarvosaCompiled_debugBreak() {
  // The default action of SIGTRAP ends the process, hence the signal is raised only when a
  // debugger is there to catch it.
  if (tarvosaOS_debuggerAttached()) raise(SIGTRAP);
}

// Process-wide: compiled stubs would set them from any thread.
static int32_t jniStubUsed, jniReverseStubUsed;

// The flag stays 1 until it is taken, however often it is set. Relaxed order is enough for the
// flag itself, but it publishes no other data written by the setting thread.
void tarvosaCompiled_setJNIStubUsed() { __atomic_store_n(&jniStubUsed, 1, __ATOMIC_RELAXED); }
void tarvosaCompiled_setJNIReverseStubUsed() {
  __atomic_store_n(&jniReverseStubUsed, 1, __ATOMIC_RELAXED);
}
int32_t tarvosaCompiled_takeJNIStubUsed() {
  // Reading and clearing are one atomic step: of two threads taking at once only one gets the 1,
  // and a set that arrives just after stays for the next take.
  return __atomic_exchange_n(&jniStubUsed, 0, __ATOMIC_RELAXED);
}
int32_t tarvosaCompiled_takeJNIReverseStubUsed() {
  return __atomic_exchange_n(&jniReverseStubUsed, 0, __ATOMIC_RELAXED);
}

// ---- Array elements -------------------------------------------------------------------------

int32_t tarvosaCompiled_loadBooleanArray(TarvosaObject array, int32_t index) {
  // The cast sign-extends the element, which is what lets the byte load below share this routine:
  // a stored 0xFF is returned as -1, a stored 1 as 1.
  return static_cast<int8_t>(tarvosaArray_getByte(array, index));
}
void tarvosaCompiled_storeBooleanArray(TarvosaObject array, int32_t index, int32_t value) {
  tarvosaArray_setByte(array, index, static_cast<uint32_t>(value));
}
int32_t tarvosaCompiled_getArrayByte(TarvosaThreadContext* ct, TarvosaObject array, int32_t index) {
  TARVOSA_UNUSED(ct);
  return tarvosaCompiled_loadBooleanArray(array, index);
}
void tarvosaCompiled_setArrayByte(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                  int32_t value) {
  TARVOSA_UNUSED(ct);
  tarvosaCompiled_storeBooleanArray(array, index, value);
}
int32_t tarvosaCompiled_getArrayChar(TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(tarvosaArray_getChar(array, index));
}
int32_t tarvosaCompiled_getArrayShort(TarvosaObject array, int32_t index) {
  // Chars and shorts share one 16-bit getter, and only this cast makes the element signed: 0xFFFF
  // becomes -1, while 0x7FFF stays 32767.
  return static_cast<int16_t>(tarvosaArray_getChar(array, index));
}
void tarvosaCompiled_setArrayChar(TarvosaObject array, int32_t index, int32_t value) {
  tarvosaArray_setChar(array, index, static_cast<uint32_t>(value));
}
void tarvosaCompiled_setArrayShort(TarvosaObject array, int32_t index, int32_t value) {
  tarvosaArray_setChar(array, index, static_cast<uint32_t>(value));
}
int32_t tarvosaCompiled_getArrayInteger(TarvosaObject array, int32_t index) {
  return tarvosaArray_getInt(array, index);
}
void tarvosaCompiled_setArrayInteger(TarvosaObject array, int32_t index, int32_t value) {
  tarvosaArray_setInt(array, index, value);
}
// Floats cross this interface as raw bits in an integer, 1.0f being 0x3F800000, so no numeric
// conversion takes place.
uint32_t tarvosaCompiled_getArrayFloat(TarvosaObject array, int32_t index) {
  return tarvosaArray_getFloat(array, index);
}
void tarvosaCompiled_setArrayFloat(TarvosaObject array, int32_t index, uint32_t bits) {
  tarvosaArray_setFloat(array, index, bits);
}
int64_t tarvosaCompiled_getArrayLong(TarvosaObject array, int32_t index) {
  return static_cast<int64_t>(tarvosaArray_getLong(array, index));
}
void tarvosaCompiled_setArrayLong(TarvosaObject array, int32_t index, int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value);
  // The low word goes first, then the high one: 0x100000002 is handed over as 2 and 1.
  tarvosaArray_setLong(array, index, static_cast<TarvosaWord>(bits),
                       static_cast<TarvosaWord>(bits >> 32));
}
uint64_t tarvosaCompiled_getArrayDouble(TarvosaObject array, int32_t index) {
  return tarvosaArray_getDouble(array, index);
}
void tarvosaCompiled_setArrayDouble(TarvosaObject array, int32_t index, uint64_t bits) {
  // The cast only relabels the 64 bits, so the long store can split them without changing the
  // double.
  tarvosaCompiled_setArrayLong(array, index, static_cast<int64_t>(bits));
}
TarvosaObject tarvosaCompiled_getArrayRef(TarvosaObject array, int32_t index) {
  return tarvosaArray_getRef(array, index);
}
TarvosaObject tarvosaCompiled_setArrayRef(TarvosaThreadContext* ct, TarvosaObject array,
                                          int32_t index, TarvosaObject ref) {
  // The helper's result is returned unexamined and nothing is made pending here, so it is for the
  // caller to look at it.
  return tarvosaArray_setRef(ct, array, index, ref);
}

// ---- Comparisons ----------------------------------------------------------------------------

int32_t tarvosaCompiled_cmpLong(int64_t a, int64_t b) {
  return tarvosaInterpreter_compareLong(a, b);
}
int32_t tarvosaCompiled_cmpFloatModeL(float a, float b) {
  // The last argument is the answer when either operand is NaN, and is all that separates the two
  // modes: -1 here, 1 in the G variant.
  return tarvosaInterpreter_compareFloating(a, b, -1);
}
int32_t tarvosaCompiled_cmpFloatModeG(float a, float b) {
  return tarvosaInterpreter_compareFloating(a, b, 1);
}
int32_t tarvosaCompiled_cmpDoubleModeL(double a, double b) {
  return tarvosaInterpreter_compareFloating(a, b, -1);
}
int32_t tarvosaCompiled_cmpDoubleModeG(double a, double b) {
  return tarvosaInterpreter_compareFloating(a, b, 1);
}

// ---- Arithmetic -----------------------------------------------------------------------------

float tarvosaCompiled_negFloat(float x) { return -x; }
// Unary minus also flips the sign of zero: 0.0 becomes -0.0, which 0 - x would not give.
double tarvosaCompiled_negDouble(double x) { return -x; }
// Not written as a / b, because C++ leaves a zero divisor and INT32_MIN / -1 undefined; both cases
// rest with the interpreter's helper.
int32_t tarvosaCompiled_div32(int32_t a, int32_t b) { return tarvosaInterpreter_intDivide(a, b); }
int32_t tarvosaCompiled_mod32(int32_t a, int32_t b) {
  return tarvosaInterpreter_intRemainder(a, b);
}
int64_t tarvosaCompiled_div64(int64_t a, int64_t b) { return tarvosaInterpreter_longDivide(a, b); }
int64_t tarvosaCompiled_mod64(int64_t a, int64_t b) {
  return tarvosaInterpreter_longRemainder(a, b);
}
// Unsigned, so that an overflow wraps as the language's does.
int64_t tarvosaCompiled_mul64(int64_t a, int64_t b) {
  // INT64_MAX * 2, for example, gives -2; as a signed product it would be undefined in C++.
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
float tarvosaCompiled_addFloat(float a, float b) { return a + b; }
float tarvosaCompiled_subFloat(float a, float b) { return a - b; }
float tarvosaCompiled_mulFloat(float a, float b) { return a * b; }
// No test for a zero divisor: under IEEE 754 the quotient is an infinity or NaN, not an error.
float tarvosaCompiled_divFloat(float a, float b) { return a / b; }
float tarvosaCompiled_modFloat(float a, float b) { return tarvosaInterpreter_floatRemainder(a, b); }
double tarvosaCompiled_addDouble(double a, double b) { return a + b; }
double tarvosaCompiled_subDouble(double a, double b) { return a - b; }
double tarvosaCompiled_mulDouble(double a, double b) { return a * b; }
double tarvosaCompiled_divDouble(double a, double b) { return a / b; }
// fmod takes the sign of the dividend, as Java's % does: -5.5 by 2.0 gives -1.5. The C function
// remainder rounds the quotient to nearest and would give 0.5.
double tarvosaCompiled_modDouble(double a, double b) { return fmod(a, b); }

// ---- Conversions ----------------------------------------------------------------------------

float tarvosaCompiled_intToFloat(int32_t x) { return static_cast<float>(x); }
// Converted in one step, since going through double could round twice. Large values lose low bits:
// 16777217 becomes 16777216.0f.
float tarvosaCompiled_longToFloat(int64_t x) { return static_cast<float>(x); }
float tarvosaCompiled_doubleToFloat(double x) { return static_cast<float>(x); }
double tarvosaCompiled_intToDouble(int32_t x) { return static_cast<double>(x); }
double tarvosaCompiled_longToDouble(int64_t x) { return static_cast<double>(x); }
double tarvosaCompiled_floatToDouble(float x) { return static_cast<double>(x); }
// Each float is exactly representable as a double, so the double helper serves both types. A bare
// cast would be undefined in C++ for NaN or for values outside the int range, such as 1e10f.
int32_t tarvosaCompiled_floatToInt(float x) { return tarvosaInterpreter_doubleToInt(x); }
int32_t tarvosaCompiled_doubleToInt(double x) { return tarvosaInterpreter_doubleToInt(x); }
int64_t tarvosaCompiled_floatToLong(float x) { return tarvosaInterpreter_doubleToLong(x); }
int64_t tarvosaCompiled_doubleToLong(double x) { return tarvosaInterpreter_doubleToLong(x); }

// ---- Shifts and tests -----------------------------------------------------------------------

// Counts from 64 up shift every bit out; the language's own shifts pass counts masked to 0..63.
constexpr uint32_t SHIFT_COUNT_MASK = 0xFF;
// Counts from this value up need a branch of their own, as C++ does not define a shift by the full
// width or more.
constexpr uint32_t LONG_BITS = 64;

int64_t tarvosaCompiled_shiftLongL(int64_t value, int32_t count) {
  // Only the low byte of the count matters: -1 becomes 255 and gives 0, while 256 becomes 0 and
  // leaves the value unchanged.
  uint32_t c = static_cast<uint32_t>(count) & SHIFT_COUNT_MASK;
  return c >= LONG_BITS ? 0 : static_cast<int64_t>(static_cast<uint64_t>(value) << c);
}
int64_t tarvosaCompiled_shiftLongR(int64_t value, int32_t count) {
  uint32_t c = static_cast<uint32_t>(count) & SHIFT_COUNT_MASK;
  // Large counts are cut to 63, which leaves nothing but copies of the sign bit: -8 shifted by 70
  // gives -1, and 8 gives 0.
  return value >> (c >= LONG_BITS ? LONG_BITS - 1 : c);
}
int64_t tarvosaCompiled_ushiftLongR(int64_t value, int32_t count) {
  uint32_t c = static_cast<uint32_t>(count) & SHIFT_COUNT_MASK;
  // Shifting the unsigned form brings in zeros at the top: -1 shifted by 60 gives 15.
  return c >= LONG_BITS ? 0 : static_cast<int64_t>(static_cast<uint64_t>(value) >> c);
}
// isnan promises only some nonzero value, so the result is reduced to exactly 1 or 0.
int32_t tarvosaCompiled_isNanFloat(float x) { return isnan(x) ? 1 : 0; }
int32_t tarvosaCompiled_isNanDouble(double x) { return isnan(x) ? 1 : 0; }
