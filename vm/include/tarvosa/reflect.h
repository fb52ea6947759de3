// Reflective invocation: the reflection objects of member records and the records behind them,
// boxing and unboxing with the widening conversions of the language, and reflective calls.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// ---- Reflection objects and member records --------------------------------------------------

// The value of the slot field of a reflection object: a method's wrapper (whose word 3 is the
// method), a field's record itself. NULL gives NULL.
TarvosaObject tarvosaReflect_methodSlot(TarvosaObject method);
TarvosaObject tarvosaReflect_fieldSlot(TarvosaObject field);
// A new Method, or a Constructor for "<init>", made by the declaring class's factory; NULL with
// the factory's exception pending.
TarvosaObject tarvosaReflect_newMethodObject(TarvosaThreadContext* ct, TarvosaObject method);
TarvosaObject tarvosaReflect_newFieldObject(TarvosaThreadContext* ct, TarvosaObject field);
// The record behind a Field, Method or Constructor; NULL when its slot is empty.
TarvosaObject tarvosaReflect_getMember(TarvosaThreadContext* ct, TarvosaObject object);
// The same; a NULL object throws NullPointerException "accessible object is null".
TarvosaObject tarvosaReflect_getMemberOrThrow(TarvosaThreadContext* ct, TarvosaObject object);

// Records checked against their classes: a slot word or an object from Java is accepted only
// when it is found among the members of its declaring class, and is never followed before.
// The record behind a Field, Method or Constructor (the caller has checked the class): the member
// of the object's clazz whose record (field) or wrapper (method) is the slot's word; NULL when
// none is.
TarvosaObject tarvosaReflect_getVerifiedMember(TarvosaThreadContext* ct, TarvosaObject object);
// Whether an object from Java is a method record: one of the methods of the class in its word 3.
int32_t tarvosaReflect_isMethodRecord(TarvosaThreadContext* ct, TarvosaObject object);
// The Method or Constructor of such a record; NULL for NULL and for a class initializer. Any
// other object throws IllegalArgumentException "argument is not a method record"; the factory's
// exception is thrown on.
TarvosaObject tarvosaReflect_methodObjectOfRecord(TarvosaThreadContext* ct, TarvosaObject object);

// ---- Reflective calls -----------------------------------------------------------------------

// Calls method with the boxed arguments (NULL: none) converted to the parameter types; answers
// the boxed result, NULL for void or without a result type (a constructor). Argument errors
// throw IllegalArgumentException before the call; the callee's exception is thrown wrapped in
// an InvocationTargetException.
TarvosaObject tarvosaReflect_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                    TarvosaObject receiver, TarvosaObject arguments,
                                    TarvosaObject parameterTypes, TarvosaObject resultType);
// Unwraps argument for a parameter of class type and pushes it on the Java stack.
void tarvosaReflect_pushArgument(TarvosaObject argument, TarvosaObject type,
                                 TarvosaThreadContext* ct);
// Pops a result of class type from the Java stack, boxed; NULL for void.
TarvosaObject tarvosaReflect_boxResult(TarvosaObject type, TarvosaThreadContext* ct);

// ---- Unboxing and boxing --------------------------------------------------------------------
// An unboxing answers 1 with the value widened into *out when the object's class allows the
// conversion, else 0; the object is not NULL. A boxing makes a new wrapper object every time.

int32_t tarvosaReflect_unboxBoolean(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out);
int32_t tarvosaReflect_unboxByte(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out);
int32_t tarvosaReflect_unboxChar(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out);
int32_t tarvosaReflect_unboxShort(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out);
int32_t tarvosaReflect_unboxInt(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out);
int32_t tarvosaReflect_unboxLong(TarvosaThreadContext* ct, TarvosaObject object, int64_t* out);
int32_t tarvosaReflect_unboxFloat(TarvosaThreadContext* ct, TarvosaObject object, float* out);
int32_t tarvosaReflect_unboxDouble(TarvosaThreadContext* ct, TarvosaObject object, double* out);

// By a primitive type id: the value unboxed and widened to that type as raw bits (a float's or
// double's bit pattern, narrow types in the low word); 0 when refused.
int32_t tarvosaReflect_unboxAs(TarvosaThreadContext* ct, TarvosaObject object, int32_t typeId,
                               uint64_t* bits);
// A new wrapper of the primitive type id holding the raw bits; InternalError "unexpected
// primitive type" for any other type id.
TarvosaObject tarvosaReflect_boxFromBits(TarvosaThreadContext* ct, int32_t typeId, uint64_t bits);

TarvosaObject tarvosaReflect_boxBoolean(TarvosaThreadContext* ct, int32_t value);
TarvosaObject tarvosaReflect_boxByte(TarvosaThreadContext* ct, int32_t value);
TarvosaObject tarvosaReflect_boxChar(TarvosaThreadContext* ct, int32_t value);
TarvosaObject tarvosaReflect_boxShort(TarvosaThreadContext* ct, int32_t value);
TarvosaObject tarvosaReflect_boxInt(TarvosaThreadContext* ct, int32_t value);
TarvosaObject tarvosaReflect_boxLong(TarvosaThreadContext* ct, int64_t value);
TarvosaObject tarvosaReflect_boxFloat(TarvosaThreadContext* ct, float value);
TarvosaObject tarvosaReflect_boxDouble(TarvosaThreadContext* ct, double value);
