// Unsafe memory and field access: every (base, offset) pair becomes one slot of an object's block
// tree, of an array's element data (either layout), of a static field record, or raw memory at a
// 64-bit address; compare-and-swap, bulk copy and fill, and native memory blocks.
//
// Offsets follow the 32-bit word layout: an instance field's offset is its byte offset (word
// index * 4 + byte within the word); an array offset is a byte position in the element data
// (base offset 0, index scale the element width, 4 for references); a static field's offset is
// the address of its field record, with unsafeStaticBase as its base.
#include <string.h>
#include <unistd.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/guarded_memory.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/resources.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Allocation tag of the native memory handed to Java.
static const char UNSAFE_TAG[] = "sun_misc_Unsafe";
// A position sum above this lies outside the element data of every array.
constexpr int64_t MAX_POSITION = 0x7FFFFFFF;
// Bytes of element data in one leaf of a block-tree array.
constexpr int64_t LEAF_BYTES = TARVOSA_BLOCK_BYTES;
constexpr int32_t WORD_BYTES = 4;
constexpr int32_t LONG_BYTES = 8;
// A raw side of copyMemory counts as 8 bytes wide: units up to a long.
constexpr int32_t RAW_WIDTH = LONG_BYTES;
// Addresses in Java longs are full 64-bit values.
constexpr int32_t ADDRESS_BYTES = 8;

static const char NOT_INT_ARRAY[] =
    "Unsafe getInt/setInt not supported for arrays other than int[]";
static const char NOT_REF_ARRAY[] = "Unsafe getObject/setObject not supported for non-ref-arrays";
static const char POSITION_OVERFLOW[] = "Overflow when adding offset and pos";

// ---- Element kinds --------------------------------------------------------------------------

static int32_t elementTypeOf(TarvosaObject arrayClass) {
  TarvosaObject element = tarvosaClass_objectAt(arrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST);
  return element == NULL ? 0 : tarvosaClass_typeId(element);
}

// Bytes per element of a primitive type id; 0 for any other id.
static int32_t primitiveWidth(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return 1;
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      return 2;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      return 4;
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      return 8;
    default:
      return 0;
  }
}

static bool isArrayObject(TarvosaObject obj) {
  return tarvosaClass_isArray(tarvosaObject_class(obj)) != 0;
}

// 0 for anything but an array of a primitive type.
static int32_t primitiveArrayWidth(TarvosaObject obj) {
  TarvosaObject cls = tarvosaObject_class(obj);
  return tarvosaClass_isArray(cls) ? primitiveWidth(elementTypeOf(cls)) : 0;
}

// ---- Slots ----------------------------------------------------------------------------------

static uint8_t* rawAddress(int64_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

static bool isStaticBase(TarvosaThreadContext* ct, TarvosaObject base) {
  return base == ct->vm->unsafeStaticBase;
}

// A static field keeps a primitive value (the low word of a long) from word 4 of its record and
// a reference in word 5.
static uint8_t* staticSlot(int64_t offset, bool isRef) {
  TarvosaObject field = reinterpret_cast<TarvosaObject>(rawAddress(offset));
  int word = isRef ? TARVOSA_FIELD_VALUE_HIGH : TARVOSA_FIELD_VALUE;
  return reinterpret_cast<uint8_t*>(tarvosaGC_fieldAddress(field, word));
}

// A narrow value stays inside its word, a long or double is an aligned word pair.
static uint8_t* objectSlot(TarvosaObject obj, int64_t offset, int32_t width) {
  int32_t word = static_cast<int32_t>(offset / WORD_BYTES);
  if (width == LONG_BYTES) return reinterpret_cast<uint8_t*>(tarvosaGC_longFieldAddress(obj, word));
  TARVOSA_ASSERT(offset % WORD_BYTES + width <= WORD_BYTES);
  return reinterpret_cast<uint8_t*>(tarvosaGC_fieldAddress(obj, word)) + offset % WORD_BYTES;
}

// Byte position pos of an array's element data: both layouts address bytes alike.
static uint8_t* arrayByte(TarvosaObject array, int64_t pos) {
  return static_cast<uint8_t*>(tarvosaArray_elementAddress(array, static_cast<uint32_t>(pos), 0));
}

// A value that crosses a leaf of a block tree has no single address: NULL.
static uint8_t* arrayValueAddress(TarvosaObject array, int64_t pos, int32_t width) {
  if (tarvosaArray_depth(array) != 0 && pos % LEAF_BYTES + width > LEAF_BYTES) return NULL;
  return arrayByte(array, pos);
}

// References live only in arrays of references, primitive values only in primitive arrays; the
// caller keeps inside the element data (pos and width serve that assertion only).
static void checkArrayAccess(TarvosaThreadContext* ct, TarvosaObject array,
                             [[maybe_unused]] int64_t pos, [[maybe_unused]] int32_t width,
                             bool isRef) {
  int32_t elementWidth = primitiveArrayWidth(array);
  if (isRef && elementWidth != 0) tarvosaException_throwInternalErrorText(ct, NOT_REF_ARRAY);
  if (!isRef && elementWidth == 0) tarvosaException_throwInternalErrorText(ct, NOT_INT_ARRAY);
  TARVOSA_ASSERT(pos >= 0 && pos + width <= int64_t{tarvosaArray_length(array)} *
                                                (isRef ? WORD_BYTES : elementWidth));
}

// The address of a primitive value at (base, offset); NULL when it crosses a tree leaf.
static uint8_t* valueAddress(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,
                             int32_t width) {
  if (base == NULL) return rawAddress(offset);
  if (isStaticBase(ct, base)) return staticSlot(offset, false);
  if (isArrayObject(base)) {
    checkArrayAccess(ct, base, offset, width, false);
    return arrayValueAddress(base, offset, width);
  }
  return objectSlot(base, offset, width);
}

static TarvosaWord* referenceAddress(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset) {
  if (base == NULL) return reinterpret_cast<TarvosaWord*>(rawAddress(offset));
  if (isStaticBase(ct, base)) return reinterpret_cast<TarvosaWord*>(staticSlot(offset, true));
  if (isArrayObject(base)) {
    checkArrayAccess(ct, base, offset, WORD_BYTES, true);
    return reinterpret_cast<TarvosaWord*>(arrayByte(base, offset));
  }
  return reinterpret_cast<TarvosaWord*>(objectSlot(base, offset, WORD_BYTES));
}

// ---- Loads and stores of primitive values (little-endian, narrow values zero-extended) -------

static uint64_t loadBytes(const uint8_t* at, int32_t width) {
  uint64_t value = 0;
  memcpy(&value, at, static_cast<size_t>(width));
  return value;
}
static void storeBytes(uint8_t* at, int32_t width, uint64_t value) {
  memcpy(at, &value, static_cast<size_t>(width));
}

// Raw memory may fault (a mapped file cut short): the access is guarded and a fault is an
// InternalError in the thread that made it.
[[noreturn]] static void throwAccessFault(TarvosaThreadContext* ct) {
  tarvosaException_throwInternalErrorText(ct, TARVOSA_GUARDED_FAULT_MESSAGE);
}
static uint64_t loadRaw(TarvosaThreadContext* ct, const uint8_t* at, int32_t width) {
  uint64_t value = 0;
  if (tarvosaGuarded_load(at, width, &value) == 0) throwAccessFault(ct);
  return value;
}
static void storeRaw(TarvosaThreadContext* ct, uint8_t* at, int32_t width, uint64_t value) {
  if (tarvosaGuarded_store(at, width, value) == 0) throwAccessFault(ct);
}

// Any position of an array's element data, a value across two leaves byte by byte.
static uint64_t loadArray(TarvosaObject array, int64_t pos, int32_t width) {
  uint8_t* at = arrayValueAddress(array, pos, width);
  if (at != NULL) return loadBytes(at, width);
  uint64_t value = 0;
  for (int32_t i = width - 1; i >= 0; i--) value = (value << 8) | *arrayByte(array, pos + i);
  return value;
}
static void storeArray(TarvosaObject array, int64_t pos, int32_t width, uint64_t value) {
  uint8_t* at = arrayValueAddress(array, pos, width);
  if (at != NULL) return storeBytes(at, width, value);
  for (int32_t i = 0; i < width; i++, value >>= 8)
    *arrayByte(array, pos + i) = static_cast<uint8_t>(value);
}

// A raw read carries the thread's unsafe-access mark.
static uint64_t loadValue(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,
                          int32_t width) {
  uint8_t* at = valueAddress(ct, base, offset, width);
  if (at == NULL) return loadArray(base, offset, width);
  if (base == NULL) return loadRaw(ct, at, width);
  return loadBytes(at, width);
}

// value is the Java value widened to 64 bits; a narrow static field keeps it widened to a word.
static void storeValue(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset, int32_t width,
                       uint64_t value) {
  uint8_t* at = valueAddress(ct, base, offset, width);
  if (at == NULL) return storeArray(base, offset, width, value);
  if (base == NULL) return storeRaw(ct, at, width, value);
  if (isStaticBase(ct, base) && width < WORD_BYTES) width = WORD_BYTES;
  storeBytes(at, width, value);
}

static uint64_t widenByte(int32_t v) { return static_cast<uint64_t>(int64_t{int8_t(v)}); }
static uint64_t widenShort(int32_t v) { return static_cast<uint64_t>(int64_t{int16_t(v)}); }
static uint64_t widenChar(uint32_t v) { return uint64_t{uint16_t(v)}; }
static uint64_t widenInt(int32_t v) { return static_cast<uint64_t>(int64_t{v}); }
static uint64_t floatBits(float v) {
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}
static uint64_t doubleBits(double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}
static float bitsFloat(uint64_t bits) {
  uint32_t low = static_cast<uint32_t>(bits);
  float v;
  memcpy(&v, &low, sizeof v);
  return v;
}
static double bitsDouble(uint64_t bits) {
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// ---- Typed accessors ------------------------------------------------------------------------
// Each Java type has its (Object, long) accessors, their volatile (and ordered) twins, which
// behave alike because only the CPU holder runs VM code, and, for the numeric types, the raw
// (long) forms, which are the same accessor with a null base.

#define TARVOSA_UNSAFE_ACCESSORS(Name, JType, width, toBits, fromBits)                          \
  static JType get##Name##At(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset) {    \
    return static_cast<JType>(fromBits(loadValue(ct, base, offset, width)));                    \
  }                                                                                             \
  static void put##Name##At(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,       \
                            JType value) {                                                      \
    storeValue(ct, base, offset, width, toBits(value));                                         \
  }                                                                                             \
  extern "C" JType Tar_sun_misc_Unsafe_get##Name##Volatile(                                     \
      TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject o, int64_t offset) {          \
    TARVOSA_UNUSED(self);                                                                       \
    return get##Name##At(ct, o, offset);                                                        \
  }                                                                                             \
  extern "C" void Tar_sun_misc_Unsafe_put##Name##Volatile(                                      \
      TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject o, int64_t offset, JType x) { \
    TARVOSA_UNUSED(self);                                                                       \
    put##Name##At(ct, o, offset, x);                                                            \
  }

#define TARVOSA_UNSAFE_PLAIN(Name, JType, plainGet, plainPut)                              \
  extern "C" JType plainGet(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject o, \
                            int64_t offset) {                                              \
    TARVOSA_UNUSED(self);                                                                  \
    return get##Name##At(ct, o, offset);                                                   \
  }                                                                                        \
  extern "C" void plainPut(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject o,  \
                           int64_t offset, JType x) {                                      \
    TARVOSA_UNUSED(self);                                                                  \
    put##Name##At(ct, o, offset, x);                                                       \
  }

#define TARVOSA_UNSAFE_RAW(Name, JType, rawGet, rawPut)                                            \
  extern "C" JType rawGet(TarvosaThreadContext* ct, TarvosaObject self, int64_t address) {         \
    TARVOSA_UNUSED(self);                                                                          \
    return get##Name##At(ct, NULL, address);                                                       \
  }                                                                                                \
  extern "C" void rawPut(TarvosaThreadContext* ct, TarvosaObject self, int64_t address, JType x) { \
    TARVOSA_UNUSED(self);                                                                          \
    put##Name##At(ct, NULL, address, x);                                                           \
  }

static int32_t asBoolean(uint64_t bits) { return (bits & 0xFF) != 0; }
static uint64_t booleanBits(int32_t v) { return v & 0xFF; }

TARVOSA_UNSAFE_ACCESSORS(Boolean, int32_t, 1, booleanBits, asBoolean)
TARVOSA_UNSAFE_ACCESSORS(Byte, int32_t, 1, widenByte, int8_t)
TARVOSA_UNSAFE_ACCESSORS(Short, int32_t, 2, widenShort, int16_t)
TARVOSA_UNSAFE_ACCESSORS(Char, uint32_t, 2, widenChar, uint16_t)
TARVOSA_UNSAFE_ACCESSORS(Int, int32_t, 4, widenInt, int32_t)
TARVOSA_UNSAFE_ACCESSORS(Float, float, 4, floatBits, bitsFloat)
TARVOSA_UNSAFE_ACCESSORS(Long, int64_t, 8, static_cast<uint64_t>, int64_t)
TARVOSA_UNSAFE_ACCESSORS(Double, double, 8, doubleBits, bitsDouble)

TARVOSA_UNSAFE_PLAIN(Boolean, int32_t, Tar_sun_misc_Unsafe_getBoolean,
                     Tar_sun_misc_Unsafe_putBoolean)
TARVOSA_UNSAFE_PLAIN(Byte, int32_t, Tar_sun_misc_Unsafe_getByte__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putByte__Ljava_lang_Object_2JB)
TARVOSA_UNSAFE_PLAIN(Short, int32_t, Tar_sun_misc_Unsafe_getShort__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putShort__Ljava_lang_Object_2JS)
TARVOSA_UNSAFE_PLAIN(Char, uint32_t, Tar_sun_misc_Unsafe_getChar__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putChar__Ljava_lang_Object_2JC)
TARVOSA_UNSAFE_PLAIN(Int, int32_t, Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI)
TARVOSA_UNSAFE_PLAIN(Float, float, Tar_sun_misc_Unsafe_getFloat__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putFloat__Ljava_lang_Object_2JF)
TARVOSA_UNSAFE_PLAIN(Long, int64_t, Tar_sun_misc_Unsafe_getLong__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ)
TARVOSA_UNSAFE_PLAIN(Double, double, Tar_sun_misc_Unsafe_getDouble__Ljava_lang_Object_2J,
                     Tar_sun_misc_Unsafe_putDouble__Ljava_lang_Object_2JD)

TARVOSA_UNSAFE_RAW(Byte, int32_t, Tar_sun_misc_Unsafe_getByte__J, Tar_sun_misc_Unsafe_putByte__JB)
TARVOSA_UNSAFE_RAW(Short, int32_t, Tar_sun_misc_Unsafe_getShort__J,
                   Tar_sun_misc_Unsafe_putShort__JS)
TARVOSA_UNSAFE_RAW(Char, uint32_t, Tar_sun_misc_Unsafe_getChar__J, Tar_sun_misc_Unsafe_putChar__JC)
TARVOSA_UNSAFE_RAW(Int, int32_t, Tar_sun_misc_Unsafe_getInt__J, Tar_sun_misc_Unsafe_putInt__JI)
TARVOSA_UNSAFE_RAW(Float, float, Tar_sun_misc_Unsafe_getFloat__J, Tar_sun_misc_Unsafe_putFloat__JF)
TARVOSA_UNSAFE_RAW(Long, int64_t, Tar_sun_misc_Unsafe_getLong__J, Tar_sun_misc_Unsafe_putLong__JJ)
TARVOSA_UNSAFE_RAW(Double, double, Tar_sun_misc_Unsafe_getDouble__J,
                   Tar_sun_misc_Unsafe_putDouble__JD)

extern "C" void Tar_sun_misc_Unsafe_putOrderedInt(TarvosaThreadContext* ct, TarvosaObject self,
                                                  TarvosaObject o, int64_t offset, int32_t x) {
  TARVOSA_UNUSED(self);
  putIntAt(ct, o, offset, x);
}
extern "C" void Tar_sun_misc_Unsafe_putOrderedLong(TarvosaThreadContext* ct, TarvosaObject self,
                                                   TarvosaObject o, int64_t offset, int64_t x) {
  TARVOSA_UNUSED(self);
  putLongAt(ct, o, offset, x);
}

// Addresses are 64-bit values.
extern "C" int64_t Tar_sun_misc_Unsafe_getAddress(TarvosaThreadContext* ct, TarvosaObject self,
                                                  int64_t address) {
  TARVOSA_UNUSED(self);
  return static_cast<int64_t>(loadRaw(ct, rawAddress(address), ADDRESS_BYTES));
}
extern "C" void Tar_sun_misc_Unsafe_putAddress(TarvosaThreadContext* ct, TarvosaObject self,
                                               int64_t address, int64_t x) {
  TARVOSA_UNUSED(self);
  storeRaw(ct, rawAddress(address), ADDRESS_BYTES, static_cast<uint64_t>(x));
}

// ---- References -----------------------------------------------------------------------------

static TarvosaObject getObjectAt(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset) {
  TarvosaWord* slot = referenceAddress(ct, base, offset);
  ct->inUnsafeAccess = 1;
  TarvosaObject value = tarvosaGC_toBlock(*slot);
  ct->inUnsafeAccess = 0;
  return value;
}

// A store into an object obeys the memory-area rules; static fields have no holder.
static void checkStore(TarvosaThreadContext* ct, TarvosaObject base, TarvosaObject value) {
  if (base == NULL) return;
  tarvosaInterpreter_checkAssignmentOrThrow(ct, isStaticBase(ct, base) ? NULL : base, value);
}

static void putObjectAt(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,
                        TarvosaObject value) {
  checkStore(ct, base, value);
  TarvosaWord* slot = referenceAddress(ct, base, offset);
  ct->inUnsafeAccess = 1;
  tarvosaGC_storeRef(ct, slot, value);
  ct->inUnsafeAccess = 0;
}

extern "C" TarvosaObject Tar_sun_misc_Unsafe_getObject(TarvosaThreadContext* ct, TarvosaObject self,
                                                       TarvosaObject o, int64_t offset) {
  TARVOSA_UNUSED(self);
  return getObjectAt(ct, o, offset);
}
extern "C" TarvosaObject Tar_sun_misc_Unsafe_getObjectVolatile(TarvosaThreadContext* ct,
                                                               TarvosaObject self, TarvosaObject o,
                                                               int64_t offset) {
  TARVOSA_UNUSED(self);
  return getObjectAt(ct, o, offset);
}
extern "C" void Tar_sun_misc_Unsafe_putObject(TarvosaThreadContext* ct, TarvosaObject self,
                                              TarvosaObject o, int64_t offset, TarvosaObject x) {
  TARVOSA_UNUSED(self);
  putObjectAt(ct, o, offset, x);
}
extern "C" void Tar_sun_misc_Unsafe_putObjectVolatile(TarvosaThreadContext* ct, TarvosaObject self,
                                                      TarvosaObject o, int64_t offset,
                                                      TarvosaObject x) {
  TARVOSA_UNUSED(self);
  putObjectAt(ct, o, offset, x);
}
extern "C" void Tar_sun_misc_Unsafe_putOrderedObject(TarvosaThreadContext* ct, TarvosaObject self,
                                                     TarvosaObject o, int64_t offset,
                                                     TarvosaObject x) {
  TARVOSA_UNUSED(self);
  putObjectAt(ct, o, offset, x);
}

// ---- Compare-and-swap -----------------------------------------------------------------------
// Only the CPU holder runs VM code, so the int and reference forms read, compare and store as
// plain operations; the long form is a processor-atomic exchange of the aligned pair.

static uint8_t* casAddress(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,
                           int32_t width) {
  uint8_t* at = valueAddress(ct, base, offset, width);
  TARVOSA_ASSERT(at != NULL && reinterpret_cast<uintptr_t>(at) % width == 0);
  return at;
}

// Raw memory: a processor-atomic exchange, guarded.
static int32_t swapRaw(TarvosaThreadContext* ct, void* at, int32_t width, uint64_t expected,
                       uint64_t x) {
  int32_t outcome = tarvosaGuarded_compareAndSwap(at, width, expected, x);
  if (outcome == 0) throwAccessFault(ct);
  return outcome == 2;
}

extern "C" int32_t Tar_sun_misc_Unsafe_compareAndSwapInt(TarvosaThreadContext* ct,
                                                         TarvosaObject self, TarvosaObject o,
                                                         int64_t offset, int32_t expected,
                                                         int32_t x) {
  TARVOSA_UNUSED(self);
  int32_t* slot = reinterpret_cast<int32_t*>(casAddress(ct, o, offset, WORD_BYTES));
  if (o == NULL)
    return swapRaw(ct, slot, WORD_BYTES, static_cast<uint32_t>(expected), static_cast<uint32_t>(x));
  ct->inUnsafeAccess = 1;
  int32_t swapped = *slot == expected;
  if (swapped) *slot = x;
  ct->inUnsafeAccess = 0;
  return swapped;
}

extern "C" int32_t Tar_sun_misc_Unsafe_compareAndSwapLong(TarvosaThreadContext* ct,
                                                          TarvosaObject self, TarvosaObject o,
                                                          int64_t offset, int64_t expected,
                                                          int64_t x) {
  TARVOSA_UNUSED(self);
  int64_t* slot = reinterpret_cast<int64_t*>(casAddress(ct, o, offset, LONG_BYTES));
  if (o == NULL)
    return swapRaw(ct, slot, LONG_BYTES, static_cast<uint64_t>(expected), static_cast<uint64_t>(x));
  ct->inUnsafeAccess = 1;
  int32_t swapped =
      __atomic_compare_exchange_n(slot, &expected, x, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  ct->inUnsafeAccess = 0;
  return swapped;
}

// The new reference is shaded whether or not it is stored.
extern "C" int32_t Tar_sun_misc_Unsafe_compareAndSwapObject(TarvosaThreadContext* ct,
                                                            TarvosaObject self, TarvosaObject o,
                                                            int64_t offset, TarvosaObject expected,
                                                            TarvosaObject x) {
  TARVOSA_UNUSED(self);
  checkStore(ct, o, x);
  TarvosaWord* slot = referenceAddress(ct, o, offset);
  ct->inUnsafeAccess = 1;
  tarvosaGC_shadeNullable(ct, x);
  int32_t swapped = tarvosaGC_toBlock(*slot) == expected;
  if (swapped) *slot = tarvosaGC_toWord(x);
  ct->inUnsafeAccess = 0;
  return swapped;
}

// ---- Bulk copy and fill ---------------------------------------------------------------------
// Offsets here are byte positions of the element data of arrays (or raw addresses). Blocks
// in one piece are copied and filled in native state, anything else unit by unit; a count of
// 0 or less moves nothing.

// The raw address of (base, offset) when the bytes lie in one piece: raw memory or a contiguous
// primitive array; NULL otherwise.
static uint8_t* contiguousAddress(TarvosaObject base, int64_t offset) {
  if (base == NULL) return rawAddress(offset);
  if (primitiveArrayWidth(base) == 0 || tarvosaArray_depth(base) != 0) return NULL;
  return reinterpret_cast<uint8_t*>(tarvosaArray_elementsAddress(base)) + offset;
}

// The element width of a side copied unit by unit; objects other than primitive arrays are
// refused.
static int32_t elementSize(TarvosaThreadContext* ct, TarvosaObject base) {
  if (base == NULL) return RAW_WIDTH;
  int32_t width = primitiveArrayWidth(base);
  if (width != 0) return width;
  tarvosaException_throwInternalError(
      ct, tarvosaString_format(
              ct, "NYI: UNDER DEVELOPMENT: sun/misc/Unsafe.copyMemory does not support class %C",
              tarvosaObject_class(base)));
}

// Every byte position offset + i (i below bytes) of an array side must lie in 0..MAX_POSITION;
// raw sides take any 64-bit address. Checked before the first unit moves.
static void checkPositions(TarvosaThreadContext* ct, TarvosaObject base, int64_t offset,
                           int64_t bytes) {
  if (base == NULL || bytes <= 0) return;
  int64_t last = 0;
  if (offset >= 0 && !__builtin_add_overflow(offset, bytes - 1, &last) && last <= MAX_POSITION)
    return;
  TarvosaObject cls =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION);
  tarvosaException_throwNew(ct, cls, tarvosaString_fromCString(ct, POSITION_OVERFLOW));
}

static uint64_t loadUnit(TarvosaThreadContext* ct, TarvosaObject base, int64_t pos, int32_t unit) {
  return base == NULL ? loadRaw(ct, rawAddress(pos), unit) : loadArray(base, pos, unit);
}
static void storeUnit(TarvosaThreadContext* ct, TarvosaObject base, int64_t pos, int32_t unit,
                      uint64_t value) {
  if (base == NULL) storeRaw(ct, rawAddress(pos), unit, value);
  else storeArray(base, pos, unit, value);
}

// The largest power of two of at most 8 that divides every value.
static int32_t commonUnit(const int64_t* values, int32_t count) {
  int32_t unit = LONG_BYTES;
  for (int32_t k = 0; k < count; k++) {
    while (values[k] % unit != 0) unit /= 2;
  }
  return unit;
}

// The sides were checked; the bases are roots, for the loop polls the yield point.
static void copyInUnits(TarvosaThreadContext* ct, TarvosaObject src, int64_t srcOffset,
                        TarvosaObject dst, int64_t dstOffset, int64_t bytes, int32_t unit) {
  for (int64_t i = 0; i < bytes; i += unit) {
    storeUnit(ct, dst, dstOffset + i, unit, loadUnit(ct, src, srcOffset + i, unit));
    tarvosaScheduler_poll(ct);
  }
}

extern "C" void Tar_sun_misc_Unsafe_copyMemory(TarvosaThreadContext* ct, TarvosaObject self,
                                               TarvosaObject src, int64_t srcOffset,
                                               TarvosaObject dst, int64_t dstOffset,
                                               int64_t bytes) {
  TARVOSA_UNUSED(self);
  if (bytes <= 0) return;
  uint8_t* from = contiguousAddress(src, srcOffset);
  uint8_t* to = contiguousAddress(dst, dstOffset);
  if (from != NULL && to != NULL) {
    tarvosaThread_enterNative(ct);
    int32_t copied = 1;
    if (src == NULL || dst == NULL)
      copied = tarvosaGuarded_copy(to, from, static_cast<size_t>(bytes));
    else memmove(to, from, static_cast<size_t>(bytes));
    tarvosaThread_leaveNative(ct);
    if (copied == 0) throwAccessFault(ct);
    return;
  }
  int64_t sizes[] = {srcOffset, dstOffset, bytes, elementSize(ct, src), elementSize(ct, dst)};
  checkPositions(ct, src, srcOffset, bytes);
  checkPositions(ct, dst, dstOffset, bytes);
  tarvosaGC_pushRoot(ct, src);
  tarvosaGC_pushRoot(ct, dst);
  copyInUnits(ct, src, srcOffset, dst, dstOffset, bytes, commonUnit(sizes, 5));
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

extern "C" void Tar_sun_misc_Unsafe_setMemory(TarvosaThreadContext* ct, TarvosaObject self,
                                              TarvosaObject o, int64_t offset, int64_t bytes,
                                              int32_t value) {
  TARVOSA_UNUSED(self);
  if (bytes <= 0) return;
  uint8_t* at = contiguousAddress(o, offset);
  if (at != NULL) {
    tarvosaThread_enterNative(ct);
    int32_t filled = 1;
    if (o == NULL) filled = tarvosaGuarded_fill(at, value & 0xFF, static_cast<size_t>(bytes));
    else memset(at, value & 0xFF, static_cast<size_t>(bytes));
    tarvosaThread_leaveNative(ct);
    if (filled == 0) throwAccessFault(ct);
    return;
  }
  elementSize(ct, o);
  checkPositions(ct, o, offset, bytes);
  tarvosaGC_pushRoot(ct, o);
  for (int64_t i = 0; i < bytes; i++) {
    storeArray(o, offset + i, 1, static_cast<uint64_t>(value));
    tarvosaScheduler_poll(ct);
  }
  tarvosaGC_popRoot(ct);
}

// ---- Native memory --------------------------------------------------------------------------
// Blocks of the tracked native heap. A request never answers 0, which a direct buffer would
// write to: an empty block takes one byte, a block that cannot be had is an OutOfMemoryError.
// Addresses handed back must be blocks of the tracked native heap.

static void* allocateBlock(TarvosaThreadContext* ct, int64_t bytes) {
  if (bytes < 0) tarvosaException_throwIllegalArgumentExceptionNoMessage(ct);
  void* block = tarvosaResources_mallocInVM(ct, static_cast<size_t>(bytes == 0 ? 1 : bytes),
                                            UNSAFE_TAG, __LINE__);
  if (block == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return block;
}

// The size of a block handed out before; any other address is refused.
static int64_t blockSize(TarvosaThreadContext* ct, int64_t address) {
  if (tarvosaResources_find(TARVOSA_RESOURCE_MEMORY, address) == NULL)
    tarvosaException_throwIllegalArgumentExceptionNoMessage(ct);
  return tarvosaResources_getUserData(address, TARVOSA_RESOURCE_MEMORY);
}

extern "C" int64_t Tar_sun_misc_Unsafe_allocateMemory(TarvosaThreadContext* ct, TarvosaObject self,
                                                      int64_t bytes) {
  TARVOSA_UNUSED(self);
  return tarvosaResources_keyOf(allocateBlock(ct, bytes));
}

extern "C" void Tar_sun_misc_Unsafe_freeMemory(TarvosaThreadContext* ct, TarvosaObject self,
                                               int64_t address) {
  TARVOSA_UNUSED(self);
  if (address == 0) return;
  blockSize(ct, address);
  tarvosaResources_freeInVM(ct, tarvosaResources_pointerOf(address));
}

// The old block stays as it was when the new one cannot be had.
extern "C" int64_t Tar_sun_misc_Unsafe_reallocateMemory(TarvosaThreadContext* ct,
                                                        TarvosaObject self, int64_t address,
                                                        int64_t bytes) {
  TARVOSA_UNUSED(self);
  if (address == 0) return tarvosaResources_keyOf(allocateBlock(ct, bytes));
  int64_t oldBytes = blockSize(ct, address);
  void* block = allocateBlock(ct, bytes);
  tarvosaThread_enterNative(ct);
  memcpy(block, tarvosaResources_pointerOf(address),
         static_cast<size_t>(oldBytes < bytes ? oldBytes : bytes));
  tarvosaThread_leaveNative(ct);
  tarvosaResources_freeInVM(ct, tarvosaResources_pointerOf(address));
  return tarvosaResources_keyOf(block);
}

// ---- Offsets and sizes ----------------------------------------------------------------------

// The field record behind a java.lang.reflect.Field: its slot field holds the record.
static TarvosaObject fieldRecordOf(TarvosaThreadContext* ct, TarvosaObject field) {
  if (field == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "accessible object is null");
  TarvosaObject slotField = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_FIELD_SLOT);
  int32_t word = static_cast<int32_t>(tarvosaClass_wordAt(slotField, TARVOSA_FIELD_VALUE) / 4);
  return tarvosaClass_objectAt(field, word);
}

extern "C" int64_t Tar_sun_misc_Unsafe_objectFieldOffset(TarvosaThreadContext* ct,
                                                         TarvosaObject self, TarvosaObject field) {
  TARVOSA_UNUSED(self);
  TarvosaObject record = fieldRecordOf(ct, field);
  return static_cast<int32_t>(tarvosaClass_wordAt(record, TARVOSA_FIELD_VALUE));
}

extern "C" int64_t Tar_sun_misc_Unsafe_staticFieldOffset(TarvosaThreadContext* ct,
                                                         TarvosaObject self, TarvosaObject field) {
  TARVOSA_UNUSED(self);
  return tarvosaResources_keyOf(fieldRecordOf(ct, field));
}

extern "C" void Tar_sun_misc_Unsafe_registerNatives(TarvosaThreadContext* ct);

extern "C" TarvosaObject Tar_sun_misc_Unsafe_staticFieldBase(TarvosaThreadContext* ct,
                                                             TarvosaObject self,
                                                             TarvosaObject field) {
  TARVOSA_UNUSED(self);
  fieldRecordOf(ct, field);
  // Unsafe's initialiser may have run when the image was built: make the base here then.
  Tar_sun_misc_Unsafe_registerNatives(ct);
  return ct->vm->unsafeStaticBase;
}

extern "C" int32_t Tar_sun_misc_Unsafe_arrayBaseOffset(TarvosaThreadContext* ct, TarvosaObject self,
                                                       TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  return 0;
}

// The element width; references take a word.
extern "C" int32_t Tar_sun_misc_Unsafe_arrayIndexScale(TarvosaThreadContext* ct, TarvosaObject self,
                                                       TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  int32_t width = primitiveWidth(elementTypeOf(cls));
  return width != 0 ? width : WORD_BYTES;
}

extern "C" int32_t Tar_sun_misc_Unsafe_addressSize(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  return ADDRESS_BYTES;
}

extern "C" int32_t Tar_sun_misc_Unsafe_pageSize(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(self);
  tarvosaThread_enterNative(ct);
  long size = sysconf(_SC_PAGESIZE);
  tarvosaThread_leaveNative(ct);
  return static_cast<int32_t>(size);
}
