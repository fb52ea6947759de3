// Natives of java.lang.reflect.Array: length, element access boxed or by the widening primitive
// conversions, and new arrays of one or more dimensions.
#include <bit>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"
#include "tarvosa/reflect.h"
#include "tarvosa/vm.h"

// The most dimensions an array class may have.
constexpr int32_t MAX_ARRAY_DIMENSIONS = 255;

// Bit s of entry t: a value of primitive type id s widens to type id t (identity included).
constexpr uint32_t typeBit(int32_t typeId) { return 1u << typeId; }
// Boolean is left out on purpose of the conversion rules: Java widens it to nothing but itself, so
// it shows up in its own table entry alone.
constexpr uint32_t INT_SOURCES =
    typeBit(TYPE_ID_INT) | typeBit(TYPE_ID_CHAR) | typeBit(TYPE_ID_SHORT) | typeBit(TYPE_ID_BYTE);
// The sets are nested: long takes all int sources plus long, float takes all long sources plus
// float, and the double entry adds double to those.
constexpr uint32_t LONG_SOURCES = typeBit(TYPE_ID_LONG) | INT_SOURCES;
constexpr uint32_t FLOAT_SOURCES = typeBit(TYPE_ID_FLOAT) | LONG_SOURCES;
// Indexed by target type id; the first four entries are no element types and accept nothing. The
// short entry, at 9, holds bits 9 and 8, or 0x300: a byte may widen to a short, but a char, bit 5,
// may not.
constexpr uint32_t WIDENS_TO[TYPE_ID_LONG + 1] = {
    0,
    0,
    0,
    0,
    typeBit(TYPE_ID_BOOLEAN),
    typeBit(TYPE_ID_CHAR),
    FLOAT_SOURCES,
    typeBit(TYPE_ID_DOUBLE) | FLOAT_SOURCES,
    typeBit(TYPE_ID_BYTE),
    typeBit(TYPE_ID_SHORT) | typeBit(TYPE_ID_BYTE),
    INT_SOURCES,
    LONG_SOURCES,
};

// Values travel as raw bits: integral types as their value sign- or zero-extended to 64 bits, a
// float's bit pattern in the low word, a double's bit pattern.
static uint64_t widen(int32_t from, int32_t to, uint64_t bits) {
  // Expects a pair that widens has already accepted; an unlisted pair would yield bits without
  // meaning instead of an error.
  if (from == to) return bits;
  int64_t integral = static_cast<int64_t>(bits);
  // The source is integral here, because float to float returned above. The int value 1 becomes
  // 1.0f, whose pattern 0x3F800000 goes into the low word.
  if (to == TYPE_ID_FLOAT) return std::bit_cast<uint32_t>(static_cast<float>(integral));
  // Between integral types the bits need no change, as they were extended to 64 bits when read:
  // the byte -1 is already all ones, which is also -1 as a short, int or long.
  if (to != TYPE_ID_DOUBLE) return bits;
  if (from == TYPE_ID_FLOAT) {
    // A float source holds a pattern, not a number, so it is turned back into a float before the
    // conversion: 0x3F800000 becomes 1.0 and then 0x3FF0000000000000.
    float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    return std::bit_cast<uint64_t>(static_cast<double>(f));
  }
  return std::bit_cast<uint64_t>(static_cast<double>(integral));
}

static int32_t widens(int32_t from, int32_t to) {
  // The range test on from comes first and keeps the shift in typeBit defined. to is not tested,
  // so callers must pass a valid index; when both arguments are the same id, the test covers both.
  return from >= 0 && from <= TYPE_ID_LONG && (WIDENS_TO[to] & typeBit(from)) != 0;
}

// ---- Checks -------------------------------------------------------------------------------------

static TarvosaObject elementClass(TarvosaObject array) {
  // The slot is the element class just when the object is an array, so checkArray has to come
  // first.
  return tarvosaClass_objectAt(tarvosaObject_class(array), TARVOSA_CLASS_ELEMENT_OR_HOST);
}

static int32_t isReferenceArray(TarvosaObject array) {
  return (tarvosaClass_flags(tarvosaObject_class(array)) & ACC_TARVOSA_REF_ARRAY) != 0;
}

static void checkArray(TarvosaThreadContext* ct, TarvosaObject array) {
  if (array == NULL) tarvosaException_throwNullPointerExceptionText(ct, "array is null");
  if (!tarvosaClass_isArray(tarvosaObject_class(array)))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument must be array");
}

static void checkIndex(TarvosaThreadContext* ct, TarvosaObject array, int32_t index) {
  int32_t length = tarvosaArray_length(array);
  // The message gives the valid range: index 3 in an array of length 3 reads "3 not in 0..2", and
  // an empty array shows "0..-1".
  if (index < 0 || index >= length) {
    tarvosaException_throwArrayIndexOutOfBoundsException(
        ct, tarvosaString_format(ct, "%d not in 0..%d", index, length - 1));
  }
}

// The element type id of a primitive array, after the checks of the typed accessors.
static int32_t checkPrimitiveElement(TarvosaThreadContext* ct, TarvosaObject array, int32_t index) {
  // The order settles which exception wins: null, not an array, array of references, and then the
  // index. A type mismatch is found last, by getAs or setAs.
  checkArray(ct, array);
  if (isReferenceArray(array))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument must be primitive array");
  checkIndex(ct, array, index);
  return tarvosaClass_typeId(elementClass(array));
}

[[noreturn]] static void throwIncompatibleArrayType(TarvosaThreadContext* ct) {
  tarvosaException_throwIllegalArgumentExceptionText(ct, "incompatible array type");
}

// ---- Elements as raw bits -----------------------------------------------------------------------

static uint64_t readElement(TarvosaObject array, int32_t typeId, int32_t index) {
  // Brings an element into the raw form that widen expects, so the extension chosen here decides
  // the value after widening.
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
      return tarvosaArray_getByte(array, index);
    case TYPE_ID_BYTE:
      // The cast to int8_t makes the conversion sign-extend: a stored 0xFF becomes -1, with all 64
      // bits set.
      return static_cast<uint64_t>(static_cast<int8_t>(tarvosaArray_getByte(array, index)));
    case TYPE_ID_CHAR:
      // Chars are unsigned and stay zero-extended, so 0xFFFF reads as 65535; the same 16 bits in a
      // short array become -1 through the int16_t cast below.
      return tarvosaArray_getChar(array, index);
    case TYPE_ID_SHORT:
      return static_cast<uint64_t>(static_cast<int16_t>(tarvosaArray_getChar(array, index)));
    case TYPE_ID_INT:
      return static_cast<uint64_t>(int64_t{tarvosaArray_getInt(array, index)});
    case TYPE_ID_FLOAT:
      return tarvosaArray_getFloat(array, index);
    default:
      // Long and double elements share this branch, since both travel as their full 64 bits.
      return tarvosaArray_getLong(array, index);
  }
}

static void writeElement(TarvosaObject array, int32_t typeId, int32_t index, uint64_t bits) {
  // The low word is enough for all but the 64-bit types; narrower elements use just its lowest
  // bits.
  TarvosaWord low = static_cast<TarvosaWord>(bits);
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      tarvosaArray_setByte(array, index, low);
      break;
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      tarvosaArray_setChar(array, index, low);
      break;
    case TYPE_ID_INT:
    case TYPE_ID_FLOAT:
      // Int and float elements are both 32 raw bits, so one store serves both and no numeric
      // conversion takes place.
      tarvosaArray_setFloat(array, index, low);
      break;
    default:
      // The two halves are passed low word first: 0x100000002 goes in as 2 and then 1.
      tarvosaArray_setLong(array, index, low, static_cast<TarvosaWord>(bits >> 32));
  }
}

// The element widened to type id to.
static uint64_t getAs(TarvosaThreadContext* ct, TarvosaObject array, int32_t index, int32_t to) {
  // The element type is the source here and the accessor's type the target: getInt on a char array
  // works, while getChar on an int array is refused.
  int32_t from = checkPrimitiveElement(ct, array, index);
  if (!widens(from, to)) throwIncompatibleArrayType(ct);
  return widen(from, to, readElement(array, from, index));
}

// Stores a value of type id from, widened to the element type.
static void setAs(TarvosaThreadContext* ct, TarvosaObject array, int32_t index, int32_t from,
                  uint64_t bits) {
  // The roles are reversed from getAs: the value's type is the source and the element type the
  // target. setInt on a long array stores the widened value, while setInt on a short array throws,
  // even if the number would fit.
  int32_t to = checkPrimitiveElement(ct, array, index);
  if (!widens(from, to)) throwIncompatibleArrayType(ct);
  writeElement(array, to, index, widen(from, to, bits));
}

// ---- Natives ------------------------------------------------------------------------------------

extern "C" int32_t Tar_java_lang_reflect_Array_getLength(TarvosaThreadContext* ct,
                                                         TarvosaObject array) {
  checkArray(ct, array);
  return tarvosaArray_length(array);
}

extern "C" TarvosaObject Tar_java_lang_reflect_Array_get(TarvosaThreadContext* ct,
                                                         TarvosaObject array, int32_t index) {
  checkArray(ct, array);
  checkIndex(ct, array, index);
  if (isReferenceArray(array)) return tarvosaArray_getRef(array, index);
  int32_t typeId = tarvosaClass_typeId(elementClass(array));
  // Testing a type against itself asks whether it is a primitive element type at all, because the
  // table entry of each such type includes its own bit.
  if (!widens(typeId, typeId)) tarvosaException_throwInternalErrorNoMessage(ct);
  return tarvosaReflect_boxFromBits(ct, typeId, readElement(array, typeId, index));
}

extern "C" int32_t Tar_java_lang_reflect_Array_getBoolean(TarvosaThreadContext* ct,
                                                          TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(getAs(ct, array, index, TYPE_ID_BOOLEAN));
}
extern "C" int32_t Tar_java_lang_reflect_Array_getByte(TarvosaThreadContext* ct,
                                                       TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(getAs(ct, array, index, TYPE_ID_BYTE));
}
extern "C" uint32_t Tar_java_lang_reflect_Array_getChar(TarvosaThreadContext* ct,
                                                        TarvosaObject array, int32_t index) {
  return static_cast<uint32_t>(getAs(ct, array, index, TYPE_ID_CHAR));
}
extern "C" int32_t Tar_java_lang_reflect_Array_getShort(TarvosaThreadContext* ct,
                                                        TarvosaObject array, int32_t index) {
  return static_cast<int32_t>(getAs(ct, array, index, TYPE_ID_SHORT));
}
extern "C" int32_t Tar_java_lang_reflect_Array_getInt(TarvosaThreadContext* ct, TarvosaObject array,
                                                      int32_t index) {
  // The narrowing cast loses nothing: the sources allowed for int all fit in 32 bits.
  return static_cast<int32_t>(getAs(ct, array, index, TYPE_ID_INT));
}
extern "C" int64_t Tar_java_lang_reflect_Array_getLong(TarvosaThreadContext* ct,
                                                       TarvosaObject array, int32_t index) {
  return static_cast<int64_t>(getAs(ct, array, index, TYPE_ID_LONG));
}
extern "C" float Tar_java_lang_reflect_Array_getFloat(TarvosaThreadContext* ct, TarvosaObject array,
                                                      int32_t index) {
  // The pattern is in the low word, so it is cut to 32 bits and reinterpreted; a numeric cast
  // would turn 1.0f into 1065353216.
  return std::bit_cast<float>(static_cast<uint32_t>(getAs(ct, array, index, TYPE_ID_FLOAT)));
}
extern "C" double Tar_java_lang_reflect_Array_getDouble(TarvosaThreadContext* ct,
                                                        TarvosaObject array, int32_t index) {
  return std::bit_cast<double>(getAs(ct, array, index, TYPE_ID_DOUBLE));
}

static void setReference(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                         TarvosaObject value) {
  // The store reports a failure by returning the exception object instead of throwing it. An
  // ArrayStoreException is replaced by the IllegalArgumentException that reflection promises;
  // another failure is thrown as it came.
  TarvosaObject failure = tarvosaInterpreter_checkedArrayStore(ct, array, index, value);
  if (failure == NULL) return;
  if (tarvosaObject_class(failure) ==
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION)) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "value cannot be assigned to array");
  }
  tarvosaException_throw(ct, failure);
}

extern "C" void Tar_java_lang_reflect_Array_set(TarvosaThreadContext* ct, TarvosaObject array,
                                                int32_t index, TarvosaObject value) {
  checkArray(ct, array);
  // Reference arrays leave before the null test, so null can be handed on as an element, and the
  // index check is left to the checked store.
  if (isReferenceArray(array)) {
    setReference(ct, array, index, value);
    return;
  }
  // Null is refused before the index is looked at, so a null value with a bad index gives
  // IllegalArgumentException and not the index exception.
  if (value == NULL)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "null cannot be unwrapped");
  checkIndex(ct, array, index);
  int32_t typeId = tarvosaClass_typeId(elementClass(array));
  if (!widens(typeId, typeId)) {
    tarvosaException_throwInternalError(
        ct, tarvosaString_format(ct, "strange array class '%C'", tarvosaObject_class(array)));
  }
  uint64_t bits = 0;
  // Unboxing is asked for the element type directly, so bits already has the form writeElement
  // takes and widen is not needed.
  if (!tarvosaReflect_unboxAs(ct, value, typeId, &bits))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "value cannot be assigned to array");
  writeElement(array, typeId, index, bits);
}

extern "C" void Tar_java_lang_reflect_Array_setBoolean(TarvosaThreadContext* ct,
                                                       TarvosaObject array, int32_t index,
                                                       int32_t value) {
  // Any nonzero argument is stored as 1.
  setAs(ct, array, index, TYPE_ID_BOOLEAN, value != 0);
}
extern "C" void Tar_java_lang_reflect_Array_setByte(TarvosaThreadContext* ct, TarvosaObject array,
                                                    int32_t index, int32_t value) {
  // The argument is cut to 8 bits and then sign-extended, the same form readElement gives a byte:
  // 0x1FF becomes -1.
  setAs(ct, array, index, TYPE_ID_BYTE, static_cast<uint64_t>(int64_t{static_cast<int8_t>(value)}));
}
extern "C" void Tar_java_lang_reflect_Array_setChar(TarvosaThreadContext* ct, TarvosaObject array,
                                                    int32_t index, uint32_t value) {
  // Cut to 16 bits without a sign, so 0x10041 is stored as 0x41 and a wider target sees a value
  // from 0 to 65535.
  setAs(ct, array, index, TYPE_ID_CHAR, static_cast<uint16_t>(value));
}
extern "C" void Tar_java_lang_reflect_Array_setShort(TarvosaThreadContext* ct, TarvosaObject array,
                                                     int32_t index, int32_t value) {
  setAs(ct, array, index, TYPE_ID_SHORT,
        static_cast<uint64_t>(int64_t{static_cast<int16_t>(value)}));
}
extern "C" void Tar_java_lang_reflect_Array_setInt(TarvosaThreadContext* ct, TarvosaObject array,
                                                   int32_t index, int32_t value) {
  setAs(ct, array, index, TYPE_ID_INT, static_cast<uint64_t>(int64_t{value}));
}
extern "C" void Tar_java_lang_reflect_Array_setLong(TarvosaThreadContext* ct, TarvosaObject array,
                                                    int32_t index, int64_t value) {
  setAs(ct, array, index, TYPE_ID_LONG, static_cast<uint64_t>(value));
}
extern "C" void Tar_java_lang_reflect_Array_setFloat(TarvosaThreadContext* ct, TarvosaObject array,
                                                     int32_t index, float value) {
  // The float is passed as its pattern, not its number, because widen reinterprets the low word
  // when the target is double.
  setAs(ct, array, index, TYPE_ID_FLOAT, std::bit_cast<uint32_t>(value));
}
extern "C" void Tar_java_lang_reflect_Array_setDouble(TarvosaThreadContext* ct, TarvosaObject array,
                                                      int32_t index, double value) {
  setAs(ct, array, index, TYPE_ID_DOUBLE, std::bit_cast<uint64_t>(value));
}

// ---- New arrays ---------------------------------------------------------------------------------

static int32_t dimensionsOf(TarvosaObject cls) {
  // Follows the element classes down to the first class that is no array: int[][] gives 2 and int
  // gives 0.
  int32_t n = 0;
  for (; tarvosaClass_isArray(cls); n++)
    cls = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST);
  return n;
}

static void checkComponentType(TarvosaThreadContext* ct, TarvosaObject componentType) {
  if (componentType == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "componentType is null");
  if (tarvosaClass_typeId(componentType) == TYPE_ID_VOID)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "component type is Void");
}

static void checkLength(TarvosaThreadContext* ct, int32_t length) {
  // Zero is allowed and makes an empty array.
  if (length < 0)
    tarvosaException_throwNegativeArraySizeException(ct, tarvosaString_format(ct, "%d", length));
}

static TarvosaObject arrayClassOf(TarvosaThreadContext* ct, TarvosaObject componentType) {
  TarvosaObject cls = tarvosaLoader_getArrayClass(ct, componentType);
  if (cls == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return cls;
}

extern "C" TarvosaObject Tar_java_lang_reflect_Array_newArray(TarvosaThreadContext* ct,
                                                              TarvosaObject componentType,
                                                              int32_t length) {
  checkComponentType(ct, componentType);
  checkLength(ct, length);
  // The new array adds one dimension, so a component type with 254 is still accepted and one with
  // 255 is refused.
  if (dimensionsOf(componentType) >= MAX_ARRAY_DIMENSIONS)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "new array exceeds 255 dimensions");
  return tarvosaInterpreter_newArray(ct, length, arrayClassOf(ct, componentType));
}

// Every length is checked and pushed on the Java stack before anything is allocated.
extern "C" TarvosaObject Tar_java_lang_reflect_Array_multiNewArray(TarvosaThreadContext* ct,
                                                                   TarvosaObject componentType,
                                                                   TarvosaObject dimensions) {
  checkComponentType(ct, componentType);
  if (dimensions == NULL) tarvosaException_throwNullPointerExceptionText(ct, "dimensions is null");
  int32_t n = tarvosaArray_length(dimensions);
  // The dimensions asked for are added to those the component type already has: for int[][] a list
  // of 253 lengths reaches exactly 255, and 254 lengths are refused.
  if (n == 0 || n + dimensionsOf(componentType) > MAX_ARRAY_DIMENSIONS)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "dimensions must be 1..255");
  tarvosaGC_pushRoot(ct, dimensions);
  // Remembers where the lengths start on the Java stack; the allocation finds them from here, and
  // the stack is cut back to this point at the end.
  int32_t first = ct->stackTop;
  TarvosaObject cls = componentType;
  for (int32_t i = 0; i < n; i++) {
    tarvosaScheduler_poll(ct);
    int32_t length = tarvosaArray_getInt(dimensions, i);
    checkLength(ct, length);
    tarvosaInterpreter_pushInt(ct, length);
    // Wraps the class once per length: String with two lengths becomes String[] and then
    // String[][], the class of the outermost array.
    cls = arrayClassOf(ct, cls);
  }
  // The finished class is rooted for the allocation, which takes the lengths from the stack
  // beginning at first.
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject array = tarvosaInterpreter_allocMultiArray(ct, ct->stackBase, first, n, cls);
  tarvosaGC_popRoot(ct);
  // Drops the n pushed lengths in one step; without this they would stay on the caller's Java
  // stack.
  ct->stackTop = first;
  tarvosaGC_popRoot(ct);
  return array;
}
