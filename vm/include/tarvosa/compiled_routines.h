// Routines for compiled code: what compiled Java code would call by address, for the VM services
// it needs and for the operations the processor does not do the way the language defines them.
// No Java method is compiled in this build and nothing in the VM calls these; the compiler
// interface only hands out their addresses. Each is the interpreter's own helper or a thin call
// of it, and none checks its arguments: compiled code tests references, indexes and divisors
// itself. All but schedulerAttach run on the thread that holds the CPU.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaHeap;

// ---- VM services ----------------------------------------------------------------------------

// NULL when address is a block inside the used part of a chunk, else "unaligned" or "does not
// point into chunk".
const char* tarvosaCompiled_isInvalidReference(const TarvosaHeap* heap, const void* address);
// The enter-native and leave-native transitions, each a routine of its own.
void tarvosaCompiled_schedulerDetach(TarvosaThreadContext* ct);
void tarvosaCompiled_schedulerAttach(TarvosaThreadContext* ct);
// The method that implements the interface method for the object's class, NULL when none.
TarvosaObject tarvosaCompiled_getInterfaceMethod(TarvosaThreadContext* ct, TarvosaObject object,
                                                 TarvosaObject method);
// 1 when the class is initialised or being initialised by this thread; a failure is thrown.
int32_t tarvosaCompiled_initializeClass(TarvosaThreadContext* ct, TarvosaObject cls);
// 1 when the memory areas allow the store; otherwise IllegalAssignmentError is thrown.
int32_t tarvosaCompiled_checkAssign(TarvosaThreadContext* ct, TarvosaObject holder,
                                    TarvosaObject value);
// Drops the innermost native frame with the local references above it.
void tarvosaCompiled_cleanSavedRefs(TarvosaThreadContext* ct);
// Debug output on the standard error stream: "%ld (0x%lx)\n", or the text unchanged.
void tarvosaCompiled_printInt32(int32_t value);
void tarvosaCompiled_print(const char* text);
// Fatal internal errors; the first argument of halt is not used.
[[noreturn]] void tarvosaCompiled_haltNullPointerDetected(const void* address);
[[noreturn]] void tarvosaCompiled_halt(TarvosaThreadContext* ct, const char* text);
// SIGTRAP while a debugger is attached, else nothing.
void tarvosaCompiled_debugBreak();
// The stub-used flags: set by compiled stubs, read and cleared by the compiler interface.
void tarvosaCompiled_setJNIStubUsed();
void tarvosaCompiled_setJNIReverseStubUsed();
int32_t tarvosaCompiled_takeJNIStubUsed();
int32_t tarvosaCompiled_takeJNIReverseStubUsed();

// ---- Array elements, both layouts; no type, bound, area or store check -----------------------

int32_t tarvosaCompiled_loadBooleanArray(TarvosaObject array, int32_t index);
void tarvosaCompiled_storeBooleanArray(TarvosaObject array, int32_t index, int32_t value);
int32_t tarvosaCompiled_getArrayByte(TarvosaThreadContext* ct, TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayByte(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                  int32_t value);
int32_t tarvosaCompiled_getArrayChar(TarvosaObject array, int32_t index);
int32_t tarvosaCompiled_getArrayShort(TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayChar(TarvosaObject array, int32_t index, int32_t value);
void tarvosaCompiled_setArrayShort(TarvosaObject array, int32_t index, int32_t value);
int32_t tarvosaCompiled_getArrayInteger(TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayInteger(TarvosaObject array, int32_t index, int32_t value);
// Floats and doubles move as their bits.
uint32_t tarvosaCompiled_getArrayFloat(TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayFloat(TarvosaObject array, int32_t index, uint32_t bits);
int64_t tarvosaCompiled_getArrayLong(TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayLong(TarvosaObject array, int32_t index, int64_t value);
uint64_t tarvosaCompiled_getArrayDouble(TarvosaObject array, int32_t index);
void tarvosaCompiled_setArrayDouble(TarvosaObject array, int32_t index, uint64_t bits);
TarvosaObject tarvosaCompiled_getArrayRef(TarvosaObject array, int32_t index);
// The store with the write barrier; answers the reference.
TarvosaObject tarvosaCompiled_setArrayRef(TarvosaThreadContext* ct, TarvosaObject array,
                                          int32_t index, TarvosaObject ref);

// ---- Comparisons: the results of lcmp, fcmpl, fcmpg, dcmpl and dcmpg --------------------------

int32_t tarvosaCompiled_cmpLong(int64_t a, int64_t b);
int32_t tarvosaCompiled_cmpFloatModeL(float a, float b);
int32_t tarvosaCompiled_cmpFloatModeG(float a, float b);
int32_t tarvosaCompiled_cmpDoubleModeL(double a, double b);
int32_t tarvosaCompiled_cmpDoubleModeG(double a, double b);

// ---- Arithmetic, rounded as SSE2 rounds (to nearest); divisors are not 0 ----------------------

float tarvosaCompiled_negFloat(float x);
double tarvosaCompiled_negDouble(double x);
int32_t tarvosaCompiled_div32(int32_t a, int32_t b);
int32_t tarvosaCompiled_mod32(int32_t a, int32_t b);
int64_t tarvosaCompiled_div64(int64_t a, int64_t b);
int64_t tarvosaCompiled_mod64(int64_t a, int64_t b);
int64_t tarvosaCompiled_mul64(int64_t a, int64_t b);
float tarvosaCompiled_addFloat(float a, float b);
float tarvosaCompiled_subFloat(float a, float b);
float tarvosaCompiled_mulFloat(float a, float b);
float tarvosaCompiled_divFloat(float a, float b);
float tarvosaCompiled_modFloat(float a, float b);
double tarvosaCompiled_addDouble(double a, double b);
double tarvosaCompiled_subDouble(double a, double b);
double tarvosaCompiled_mulDouble(double a, double b);
double tarvosaCompiled_divDouble(double a, double b);
double tarvosaCompiled_modDouble(double a, double b);

// ---- Conversions ----------------------------------------------------------------------------

float tarvosaCompiled_intToFloat(int32_t x);
float tarvosaCompiled_longToFloat(int64_t x);
float tarvosaCompiled_doubleToFloat(double x);
double tarvosaCompiled_intToDouble(int32_t x);
double tarvosaCompiled_longToDouble(int64_t x);
double tarvosaCompiled_floatToDouble(float x);
int32_t tarvosaCompiled_floatToInt(float x);
int32_t tarvosaCompiled_doubleToInt(double x);
int64_t tarvosaCompiled_floatToLong(float x);
int64_t tarvosaCompiled_doubleToLong(double x);

// ---- Shifts and tests -----------------------------------------------------------------------

// The low 8 bits of count: 64 to 255 shift every bit out (the sign fills an arithmetic shift).
int64_t tarvosaCompiled_shiftLongL(int64_t value, int32_t count);
int64_t tarvosaCompiled_shiftLongR(int64_t value, int32_t count);
int64_t tarvosaCompiled_ushiftLongR(int64_t value, int32_t count);
int32_t tarvosaCompiled_isNanFloat(float x);
int32_t tarvosaCompiled_isNanDouble(double x);
