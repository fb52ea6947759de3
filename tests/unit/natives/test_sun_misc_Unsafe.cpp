// Unsafe's memory and field access over the program image: offsets in the 32-bit word layout,
// typed access to object fields, static fields, arrays of both layouts and raw memory,
// compare-and-swap, bulk copy and fill, and native memory blocks with their refusals.
#include <gtest/gtest.h>

#include "natives/natives_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/resources.h"

using Obj = TarvosaObject;
using Ct = TarvosaThreadContext*;

extern "C" {
// The Obj right after the context is the Unsafe receiver, which the cases pass as NULL.
// registerNatives has no such argument, so its context stands alone.
int32_t Tar_sun_misc_Unsafe_addressSize(Ct, Obj);
int32_t Tar_sun_misc_Unsafe_arrayBaseOffset(Ct, Obj, Obj);
int32_t Tar_sun_misc_Unsafe_arrayIndexScale(Ct, Obj, Obj);
int64_t Tar_sun_misc_Unsafe_objectFieldOffset(Ct, Obj, Obj);
int64_t Tar_sun_misc_Unsafe_staticFieldOffset(Ct, Obj, Obj);
Obj Tar_sun_misc_Unsafe_staticFieldBase(Ct, Obj, Obj);
void Tar_sun_misc_Unsafe_registerNatives(Ct);
int32_t Tar_sun_misc_Unsafe_getBoolean(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putBoolean(Ct, Obj, Obj, int64_t, int32_t);
// Overloaded natives carry their argument types after a double underscore, JNI style, where _2
// stands for the semicolon that ends a class name. __Ljava_lang_Object_2J therefore takes an
// object and a long offset, while the plain __J forms further down take one raw address.
int32_t Tar_sun_misc_Unsafe_getByte__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putByte__Ljava_lang_Object_2JB(Ct, Obj, Obj, int64_t, int32_t);
int32_t Tar_sun_misc_Unsafe_getShort__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putShort__Ljava_lang_Object_2JS(Ct, Obj, Obj, int64_t, int32_t);
// Char values travel as uint32_t and the signed narrow types as int32_t, so 0xBEEF comes back
// positive while a byte of 0xFE comes back as -2.
uint32_t Tar_sun_misc_Unsafe_getChar__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putChar__Ljava_lang_Object_2JC(Ct, Obj, Obj, int64_t, uint32_t);
int32_t Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(Ct, Obj, Obj, int64_t, int32_t);
float Tar_sun_misc_Unsafe_getFloat__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putFloat__Ljava_lang_Object_2JF(Ct, Obj, Obj, int64_t, float);
int64_t Tar_sun_misc_Unsafe_getLong__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ(Ct, Obj, Obj, int64_t, int64_t);
double Tar_sun_misc_Unsafe_getDouble__Ljava_lang_Object_2J(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putDouble__Ljava_lang_Object_2JD(Ct, Obj, Obj, int64_t, double);
int32_t Tar_sun_misc_Unsafe_getIntVolatile(Ct, Obj, Obj, int64_t);
Obj Tar_sun_misc_Unsafe_getObject(Ct, Obj, Obj, int64_t);
void Tar_sun_misc_Unsafe_putObject(Ct, Obj, Obj, int64_t, Obj);
void Tar_sun_misc_Unsafe_putOrderedObject(Ct, Obj, Obj, int64_t, Obj);
int32_t Tar_sun_misc_Unsafe_getByte__J(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putByte__JB(Ct, Obj, int64_t, int32_t);
uint32_t Tar_sun_misc_Unsafe_getChar__J(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putChar__JC(Ct, Obj, int64_t, uint32_t);
int32_t Tar_sun_misc_Unsafe_getInt__J(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putInt__JI(Ct, Obj, int64_t, int32_t);
int64_t Tar_sun_misc_Unsafe_getLong__J(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putLong__JJ(Ct, Obj, int64_t, int64_t);
double Tar_sun_misc_Unsafe_getDouble__J(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putDouble__JD(Ct, Obj, int64_t, double);
int64_t Tar_sun_misc_Unsafe_getAddress(Ct, Obj, int64_t);
void Tar_sun_misc_Unsafe_putAddress(Ct, Obj, int64_t, int64_t);
// Returns 1 when the expected value matched and the new one was stored, 0 when the memory was left
// as it was. The expected value comes before the new one.
int32_t Tar_sun_misc_Unsafe_compareAndSwapInt(Ct, Obj, Obj, int64_t, int32_t, int32_t);
int32_t Tar_sun_misc_Unsafe_compareAndSwapLong(Ct, Obj, Obj, int64_t, int64_t, int64_t);
int32_t Tar_sun_misc_Unsafe_compareAndSwapObject(Ct, Obj, Obj, int64_t, Obj, Obj);
// The order is source object, source offset, destination object, destination offset, length in
// bytes. A NULL object turns its offset into an absolute address.
void Tar_sun_misc_Unsafe_copyMemory(Ct, Obj, Obj, int64_t, Obj, int64_t, int64_t);
// The length comes before the fill value. Both are integers, so swapping them would still compile.
void Tar_sun_misc_Unsafe_setMemory(Ct, Obj, Obj, int64_t, int64_t, int32_t);
int64_t Tar_sun_misc_Unsafe_allocateMemory(Ct, Obj, int64_t);
int64_t Tar_sun_misc_Unsafe_reallocateMemory(Ct, Obj, int64_t, int64_t);
void Tar_sun_misc_Unsafe_freeMemory(Ct, Obj, int64_t);
}

// These texts are compared with the thrown message, so they must match the natives' wording. This
// one names int[] alone, yet byte[] and long[] accesses pass in the cases below; what it answers
// here is a numeric access to a reference array.
static const char kNotIntArray[] = "Unsafe getInt/setInt not supported for arrays other than int[]";
static const char kNotRefArray[] = "Unsafe getObject/setObject not supported for non-ref-arrays";

// Gives each case a class with instance fields to work on, a fake reflection Field the natives can
// look through, and arrays in a chosen layout. A case gets an offset by wrapping a field record in
// a fake Field and asking the natives, then checks the result through the runtime's own accessors.
class UnsafeMemory : public NativesTest {
 protected:
  // The base fixture has to come up first, because the lines after it allocate through ct and
  // write to the VM's slots.
  void SetUp() override {
    NativesTest::SetUp();
    tarvosaResources_init();
    // A stand-in for java.lang.reflect.Field: its word 3 (the slot) holds the field record.
    Obj slotField = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_FIELD_WORDS));
    // The value is a byte offset: word 3 times 4 bytes is 12. It has to agree with the word
    // reflectField stores the record in, or the natives would look for the record in the wrong
    // place.
    tarvosaGC_setField(slotField, TARVOSA_FIELD_VALUE, 3 * 4);
    // The slot table holds references in their word form, hence the conversion from a pointer.
    v.vm->slots[TARVOSA_SLOT_FIELD_SLOT] = tarvosaGC_toWord(slotField);
    base = v.programClass("prog/Fields$Base");
    ASSERT_NE(base, nullptr);
  }

  // The registry goes before the heap that holds its entries.
  void TearDown() override { tarvosaResources_destroy(); }

  // Builds the least a Field needs here: an object of four words whose word 3 refers to the field
  // record. Bit 3 of the allocation mask corresponds to that word. A misspelt name or signature is
  // reported by the EXPECT before the missing record is used.
  Obj reflectField(Obj cls, const char* name, const char* signature) {
    Obj record = v.findField(cls, name, signature);
    EXPECT_NE(record, nullptr) << name;
    Obj field = v.keep(tarvosaAlloc_allocObject(ct, 1u << 3, 4));
    tarvosaGC_setRefField(ct, field, 3, record);
    return field;
  }
  // Looks only in prog/Fields$Base, so it serves the instance fields. Static fields live in
  // prog/Fields and go through staticFieldOffset instead.
  int64_t offsetOf(const char* name, const char* signature) {
    return Tar_sun_misc_Unsafe_objectFieldOffset(ct, NULL, reflectField(base, name, signature));
  }
  Obj arrayClass(const char* name) { return v.loaded(name); }
  // Allocates an array in the layout asked for. The force flag belongs to the whole heap, so it is
  // put back to 0 right after the allocation and later arrays are not affected by it.
  Obj newArray(const char* cls, int32_t length, bool tree) {
    v.vm->heap.forceTreeArrays = tree;
    Obj array = tarvosaInterpreter_newArray(ct, length, arrayClass(cls));
    v.vm->heap.forceTreeArrays = 0;
    // A depth of 0 means contiguous. Without this check a case looping over both layouts could
    // test the same one twice and still pass.
    EXPECT_EQ(tarvosaArray_depth(array) != 0, tree);
    return v.keep(array);
  }
  Obj newBase() { return v.keep(tarvosaInterpreter_allocJavaObject(ct, base)); }

  // The class prog/Fields$Base itself, set in SetUp. Besides being the class to instantiate, it
  // serves as a ready reference value in the static field case.
  Obj base = NULL;
};

TEST_F(UnsafeMemory, OffsetsFollowTheWordLayout) {
  // Native addresses are 8 bytes wide although a reference in the heap takes 4, as the first row
  // of the table shows.
  EXPECT_EQ(Tar_sun_misc_Unsafe_addressSize(ct, NULL), 8);
  struct {
    const char* cls;
    int32_t scale;
  } arrays[] = {{"[Ljava/lang/Object;", 4},
                {"[Z", 1},
                {"[B", 1},
                {"[C", 2},
                {"[S", 2},
                {"[I", 4},
                {"[F", 4},
                {"[J", 8},
                {"[D", 8}};
  for (const auto& a : arrays) {
    // With a base of 0, element i lies at i * scale, counted from the first element and not from
    // the object's header. Element 37 of an int[] is thus at 148, the form the array cases below
    // rely on.
    EXPECT_EQ(Tar_sun_misc_Unsafe_arrayBaseOffset(ct, NULL, arrayClass(a.cls)), 0) << a.cls;
    EXPECT_EQ(Tar_sun_misc_Unsafe_arrayIndexScale(ct, NULL, arrayClass(a.cls)), a.scale) << a.cls;
  }
  Obj record = v.findField(base, "j", "J");
  // The native must hand out the offset kept in the field record unchanged, already in bytes.
  EXPECT_EQ(offsetOf("j", "J"), tarvosaClass_wordAt(record, TARVOSA_FIELD_VALUE));
  expectThrows([&] { Tar_sun_misc_Unsafe_objectFieldOffset(ct, NULL, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "accessible object is null");
}

// Each value lands at the field's byte offset inside its word, little-endian.
TEST_F(UnsafeMemory, EveryTypeOnObjectFields) {
  // The values are picked to expose wrong widening: negative byte and short need sign extension,
  // 0xBEEF has its top bit set but must stay unsigned, and the long does not fit in one 32-bit
  // word.
  Obj o = newBase();
  int64_t z = offsetOf("z", "Z"), b = offsetOf("b", "B"), c = offsetOf("c", "C");
  int64_t s = offsetOf("s", "S"), i = offsetOf("i", "I"), j = offsetOf("j", "J");
  int64_t f = offsetOf("f", "F"), d = offsetOf("d", "D");
  Tar_sun_misc_Unsafe_putBoolean(ct, NULL, o, z, 1);
  Tar_sun_misc_Unsafe_putByte__Ljava_lang_Object_2JB(ct, NULL, o, b, -2);
  Tar_sun_misc_Unsafe_putChar__Ljava_lang_Object_2JC(ct, NULL, o, c, 0xBEEF);
  Tar_sun_misc_Unsafe_putShort__Ljava_lang_Object_2JS(ct, NULL, o, s, -3);
  Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(ct, NULL, o, i, -123456);
  Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ(ct, NULL, o, j, INT64_C(-0x123456789));
  Tar_sun_misc_Unsafe_putFloat__Ljava_lang_Object_2JF(ct, NULL, o, f, 1.5f);
  Tar_sun_misc_Unsafe_putDouble__Ljava_lang_Object_2JD(ct, NULL, o, d, -2.25);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getBoolean(ct, NULL, o, z), 1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getByte__Ljava_lang_Object_2J(ct, NULL, o, b), -2);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getChar__Ljava_lang_Object_2J(ct, NULL, o, c), 0xBEEFu);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getShort__Ljava_lang_Object_2J(ct, NULL, o, s), -3);
  // The volatile read must find what the plain putInt above stored.
  EXPECT_EQ(Tar_sun_misc_Unsafe_getIntVolatile(ct, NULL, o, i), -123456);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getLong__Ljava_lang_Object_2J(ct, NULL, o, j),
            INT64_C(-0x123456789));
  EXPECT_EQ(Tar_sun_misc_Unsafe_getFloat__Ljava_lang_Object_2J(ct, NULL, o, f), 1.5f);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getDouble__Ljava_lang_Object_2J(ct, NULL, o, d), -2.25);
  // What the interpreter's field access sees.
  auto byteAt = [&](int64_t off) {
    // Divides the offset into a word and a byte within it, lowest byte first. Offset 14, for
    // example, is word 3 shifted right by 16 bits.
    return (tarvosaGC_getField(o, off / 4) >> (8 * (off % 4))) & 0xFF;
  };
  EXPECT_EQ(byteAt(b), 0xFEu);
  // The low byte 0xEF sits at c and the high byte 0xBE at c + 1; the shift binds tighter than the
  // or, so they join to 0xBEEF.
  EXPECT_EQ(byteAt(c) | byteAt(c + 1) << 8, 0xBEEFu);
  // Dividing by 4 loses nothing only because an int field starts on a word boundary; the same
  // holds for the first word of the long below.
  EXPECT_EQ(static_cast<int32_t>(tarvosaGC_getField(o, static_cast<int32_t>(i / 4))), -123456);
  EXPECT_EQ(tarvosaMisc_load64(tarvosaGC_longFieldAddress(o, static_cast<int32_t>(j / 4))),
            static_cast<uint64_t>(INT64_C(-0x123456789)));
}

TEST_F(UnsafeMemory, ReferencesInObjectFieldsAndArrays) {
  Obj o = newBase();
  Obj value = newBase();
  int64_t field = offsetOf("o", "Ljava/lang/Object;");
  Tar_sun_misc_Unsafe_putObject(ct, NULL, o, field, value);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getObject(ct, NULL, o, field), value);
  for (bool tree : {false, true}) {
    Obj refs = newArray("[Ljava/lang/Object;", 40, tree);
    // Writes through the ordered variant and reads back twice, by the runtime's getter and by
    // getObject, so an error shared by both natives would still show. Element 37 is at byte 148.
    Tar_sun_misc_Unsafe_putOrderedObject(ct, NULL, refs, 37 * 4, value);
    EXPECT_EQ(tarvosaArray_getRef(refs, 37), value);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getObject(ct, NULL, refs, 37 * 4), value);
    // The mark for an access in progress must be back at 0 once the natives have returned.
    EXPECT_EQ(ct->inUnsafeAccess, 0);
  }
}

// Static fields: a narrow value fills word 4 widened, a long words 4-5, a reference word 5.
TEST_F(UnsafeMemory, StaticFieldsThroughTheStaticBase) {
  Obj fields = v.programClass("prog/Fields");
  Tar_sun_misc_Unsafe_registerNatives(ct);
  // The base obtained for si is used for the other static fields too. One base thus has to serve
  // them all, and the offset alone must lead to the right field's record.
  Obj staticBase = Tar_sun_misc_Unsafe_staticFieldBase(ct, NULL, reflectField(fields, "si", "I"));
  ASSERT_NE(staticBase, nullptr);
  auto offset = [&](const char* name, const char* sig) {
    return Tar_sun_misc_Unsafe_staticFieldOffset(ct, NULL, reflectField(fields, name, sig));
  };
  auto record = [&](const char* name, const char* sig) { return v.findField(fields, name, sig); };
  Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(ct, NULL, staticBase, offset("si", "I"), 77);
  Tar_sun_misc_Unsafe_putByte__Ljava_lang_Object_2JB(ct, NULL, staticBase, offset("sb", "B"), -2);
  Tar_sun_misc_Unsafe_putChar__Ljava_lang_Object_2JC(ct, NULL, staticBase, offset("sc", "C"),
                                                     0xFFFF);
  Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ(ct, NULL, staticBase, offset("sj", "J"),
                                                     INT64_C(0x1122334455667788));
  Tar_sun_misc_Unsafe_putObject(ct, NULL, staticBase, offset("so", "Ljava/lang/Object;"), base);
  EXPECT_EQ(tarvosaClass_wordAt(record("si", "I"), TARVOSA_FIELD_VALUE), 77u);
  // The byte -2 fills the whole word by sign extension, while the char 0xFFFF below is extended
  // with zeros.
  EXPECT_EQ(tarvosaClass_wordAt(record("sb", "B"), TARVOSA_FIELD_VALUE), 0xFFFFFFFEu);
  EXPECT_EQ(tarvosaClass_wordAt(record("sc", "C"), TARVOSA_FIELD_VALUE), 0xFFFFu);
  // The long is split with its low half in the value word and its high half in the word after it.
  EXPECT_EQ(tarvosaClass_wordAt(record("sj", "J"), TARVOSA_FIELD_VALUE), 0x55667788u);
  EXPECT_EQ(tarvosaClass_wordAt(record("sj", "J"), TARVOSA_FIELD_VALUE_HIGH), 0x11223344u);
  EXPECT_EQ(tarvosaClass_objectAt(record("so", "Ljava/lang/Object;"), TARVOSA_FIELD_VALUE_HIGH),
            base);
  EXPECT_EQ(
      Tar_sun_misc_Unsafe_getByte__Ljava_lang_Object_2J(ct, NULL, staticBase, offset("sb", "B")),
      -2);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getObject(ct, NULL, staticBase, offset("so", "Ljava/lang/Object;")),
            base);
}

// Element i of every primitive array at offset i * scale, in both layouts.
TEST_F(UnsafeMemory, EveryTypeOnPrimitiveArrays) {
  for (bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree" : "contiguous");
    // The lengths leave room for the indexes used below, among them 65 in the byte array and 39,
    // the last element, in the long and double arrays.
    Obj bytes = newArray("[B", 70, tree), chars = newArray("[C", 40, tree);
    Obj shorts = newArray("[S", 40, tree), ints = newArray("[I", 40, tree);
    Obj floats = newArray("[F", 40, tree), longs = newArray("[J", 40, tree);
    Obj doubles = newArray("[D", 40, tree), booleans = newArray("[Z", 40, tree);
    Tar_sun_misc_Unsafe_putByte__Ljava_lang_Object_2JB(ct, NULL, bytes, 65, -7);
    Tar_sun_misc_Unsafe_putBoolean(ct, NULL, booleans, 33, 1);
    Tar_sun_misc_Unsafe_putChar__Ljava_lang_Object_2JC(ct, NULL, chars, 2 * 35, 0xABCD);
    Tar_sun_misc_Unsafe_putShort__Ljava_lang_Object_2JS(ct, NULL, shorts, 2 * 35, -9);
    Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(ct, NULL, ints, 4 * 37, 0x5A5A1234);
    Tar_sun_misc_Unsafe_putFloat__Ljava_lang_Object_2JF(ct, NULL, floats, 4 * 37, -0.5f);
    Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ(ct, NULL, longs, 8 * 39, INT64_C(-5));
    Tar_sun_misc_Unsafe_putDouble__Ljava_lang_Object_2JD(ct, NULL, doubles, 8 * 39, 3.75);
    // The runtime's getters return raw unsigned bits, so signed elements are cast back first: byte
    // 0xF9 becomes -7. Shorts are read with the char getter, as both are 16 bits wide.
    EXPECT_EQ(static_cast<int8_t>(tarvosaArray_getByte(bytes, 65)), -7);
    EXPECT_EQ(tarvosaArray_getByte(booleans, 33), 1u);
    EXPECT_EQ(tarvosaArray_getChar(chars, 35), 0xABCDu);
    EXPECT_EQ(static_cast<int16_t>(tarvosaArray_getChar(shorts, 35)), -9);
    EXPECT_EQ(tarvosaArray_getInt(ints, 37), 0x5A5A1234);
    EXPECT_EQ(tarvosaArray_getLong(longs, 39), static_cast<uint64_t>(-5));
    EXPECT_EQ(Tar_sun_misc_Unsafe_getByte__Ljava_lang_Object_2J(ct, NULL, bytes, 65), -7);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getShort__Ljava_lang_Object_2J(ct, NULL, shorts, 70), -9);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, ints, 4 * 37), 0x5A5A1234);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getFloat__Ljava_lang_Object_2J(ct, NULL, floats, 4 * 37), -0.5f);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getDouble__Ljava_lang_Object_2J(ct, NULL, doubles, 8 * 39), 3.75);
    // Wider reads of byte data, the tree's leaf boundary (byte 32) crossed.
    for (int32_t k = 0; k < 8; k++) tarvosaArray_setByte(bytes, 29 + k, 0x10 + k);
    // Bytes 29 to 36 now hold 0x10 to 0x17. An int at offset 30 takes 0x11 to 0x14 with the lowest
    // address as the low byte, giving 0x14131211; the offset is also not a multiple of 4.
    EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, bytes, 30), 0x14131211);
    EXPECT_EQ(Tar_sun_misc_Unsafe_getLong__Ljava_lang_Object_2J(ct, NULL, bytes, 29),
              INT64_C(0x1716151413121110));
    // The write covers bytes 31 to 34, one before the leaf boundary and three after it, so
    // checking both ends shows that the value was split correctly.
    Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(ct, NULL, bytes, 31, 0x44332211);
    EXPECT_EQ(tarvosaArray_getByte(bytes, 31), 0x11u);
    EXPECT_EQ(tarvosaArray_getByte(bytes, 34), 0x44u);
  }
}

TEST_F(UnsafeMemory, ArraysOfTheWrongKindAreRefused) {
  Obj ints = newArray("[I", 4, false), refs = newArray("[Ljava/lang/Object;", 4, false);
  const int internal = TARVOSA_SLOT_INTERNAL_ERROR;
  expectThrows([&] { Tar_sun_misc_Unsafe_getObject(ct, NULL, ints, 0); }, internal, kNotRefArray);
  expectThrows([&] { Tar_sun_misc_Unsafe_putObject(ct, NULL, ints, 0, ints); }, internal,
               kNotRefArray);
  expectThrows([&] { Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, refs, 0); },
               internal, kNotIntArray);
  expectThrows([&] { Tar_sun_misc_Unsafe_putLong__Ljava_lang_Object_2JJ(ct, NULL, refs, 0, 1); },
               internal, kNotIntArray);
  // The expected 0 could match an empty element, so it is the refusal of the array's kind that has
  // to stop this swap.
  expectThrows([&] { Tar_sun_misc_Unsafe_compareAndSwapInt(ct, NULL, refs, 0, 0, 1); }, internal,
               kNotIntArray);
  // None of the refused writes may have touched the array: a putLong of 1 or a completed swap
  // would leave something other than null here.
  EXPECT_EQ(tarvosaArray_getRef(refs, 0), nullptr);
}

TEST_F(UnsafeMemory, RawMemoryHoldsEveryTypeAndFullAddresses) {
  // The block is laid out by hand with each value aligned to its own size: byte at 0, char at 2,
  // int at 4, then 8-byte values at 8, 16 and 24.
  int64_t a = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 64);
  ASSERT_NE(a, 0);
  Tar_sun_misc_Unsafe_putByte__JB(ct, NULL, a, -1);
  Tar_sun_misc_Unsafe_putChar__JC(ct, NULL, a + 2, 0xFEDC);
  Tar_sun_misc_Unsafe_putInt__JI(ct, NULL, a + 4, -42);
  Tar_sun_misc_Unsafe_putLong__JJ(ct, NULL, a + 8, INT64_MIN + 3);
  Tar_sun_misc_Unsafe_putDouble__JD(ct, NULL, a + 16, 0.125);
  // An address with bits set above the low 32 shows that nothing is cut down to the heap's word
  // size.
  Tar_sun_misc_Unsafe_putAddress(ct, NULL, a + 24, INT64_C(0x7F123456789ABCDE));
  EXPECT_EQ(Tar_sun_misc_Unsafe_getByte__J(ct, NULL, a), -1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getChar__J(ct, NULL, a + 2), 0xFEDCu);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__J(ct, NULL, a + 4), -42);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getLong__J(ct, NULL, a + 8), INT64_MIN + 3);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getDouble__J(ct, NULL, a + 16), 0.125);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getAddress(ct, NULL, a + 24), INT64_C(0x7F123456789ABCDE));
  // With a NULL object the offset is taken as the absolute address, so this reads the same int as
  // the one-address form above.
  EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, NULL, a + 4), -42);
  EXPECT_EQ(ct->inUnsafeAccess, 0);
  Tar_sun_misc_Unsafe_freeMemory(ct, NULL, a);
}

TEST_F(UnsafeMemory, CompareAndSwapStoresOnlyOnAMatch) {
  Obj o = newBase();
  int64_t i = offsetOf("i", "I"), o_ = offsetOf("o", "Ljava/lang/Object;");
  Tar_sun_misc_Unsafe_putInt__Ljava_lang_Object_2JI(ct, NULL, o, i, 5);
  // The field holds 5, so expecting 4 must fail and leave the 5 in place; expecting 5 then
  // succeeds and stores 9.
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapInt(ct, NULL, o, i, 4, 9), 0);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, o, i), 5);
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapInt(ct, NULL, o, i, 5, 9), 1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getInt__Ljava_lang_Object_2J(ct, NULL, o, i), 9);
  Obj longs = newArray("[J", 40, true);
  // A new array holds zeros, so expecting 1 fails and expecting 0 succeeds. INT64_MAX then shows
  // that both halves of the element were swapped.
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapLong(ct, NULL, longs, 8 * 38, 1, 2), 0);
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapLong(ct, NULL, longs, 8 * 38, 0, INT64_MAX), 1);
  EXPECT_EQ(tarvosaArray_getLong(longs, 38), static_cast<uint64_t>(INT64_MAX));
  // The reference field of a new object is null. Expecting o therefore fails, and the read after
  // it confirms that longs was not stored; NULL is the value that matches.
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapObject(ct, NULL, o, o_, o, longs), 0);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getObject(ct, NULL, o, o_), nullptr);
  EXPECT_EQ(Tar_sun_misc_Unsafe_compareAndSwapObject(ct, NULL, o, o_, NULL, longs), 1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getObject(ct, NULL, o, o_), longs);
  EXPECT_EQ(ct->inUnsafeAccess, 0);
}

TEST_F(UnsafeMemory, CopyMemoryBetweenArraysAndRawMemory) {
  int64_t raw = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 64);
  Obj bytes = newArray("[B", 64, false);
  for (int32_t k = 0; k < 64; k++) tarvosaArray_setByte(bytes, k, k);
  Tar_sun_misc_Unsafe_copyMemory(ct, NULL, bytes, 3, NULL, raw, 40);
  // Byte k of the source holds k and the copy began at index 3, so the fortieth byte copied is 3 +
  // 39 = 42.
  EXPECT_EQ(Tar_sun_misc_Unsafe_getByte__J(ct, NULL, raw + 39), 42);
  // A tree int[] into a byte[]: little-endian bytes, unit by unit.
  Obj ints = newArray("[I", 40, true);
  // The multiplier gives the four bytes of an element different values with no carry between them,
  // as the largest is 4 * 40 = 160. Element 7 is 0x08101820, so its bytes in memory order are
  // 0x20, 0x18, 0x10, 0x08.
  for (int32_t k = 0; k < 40; k++) tarvosaArray_setInt(ints, k, 0x01020304 * (k + 1));
  Obj out = newArray("[B", 64, true);
  // Copies elements 7 to 11, 20 bytes, to offset 2, which is not a multiple of the source's
  // element size.
  Tar_sun_misc_Unsafe_copyMemory(ct, NULL, ints, 4 * 7, out, 2, 20);
  for (int32_t k = 0; k < 20; k++) {
    uint32_t element = static_cast<uint32_t>(tarvosaArray_getInt(ints, 7 + k / 4));
    EXPECT_EQ(tarvosaArray_getByte(out, 2 + k), (element >> (8 * (k % 4))) & 0xFF) << k;
  }
  // Raw memory back into a tree long[].
  Obj longs = newArray("[J", 8, true);
  // Raw memory still starts with 3, 4, 5 and so on from the first copy. Destination offset 8 is
  // element 1, whose low byte becomes 3 and whose high byte becomes 0x0A.
  Tar_sun_misc_Unsafe_copyMemory(ct, NULL, NULL, raw, longs, 8, 16);
  EXPECT_EQ(tarvosaArray_getLong(longs, 1), 0x0A09080706050403u);
  Tar_sun_misc_Unsafe_freeMemory(ct, NULL, raw);
}

TEST_F(UnsafeMemory, CopyAndFillRefusals) {
  Obj ints = newArray("[I", 8, true), o = newBase();
  expectThrows([&] { Tar_sun_misc_Unsafe_copyMemory(ct, NULL, ints, -8, ints, 0, 8); },
               TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
               "Overflow when adding offset and pos");
  // An ordinary object is refused as a copy source although single accesses to its fields work.
  // The message gives the class name with dots.
  expectThrows([&] { Tar_sun_misc_Unsafe_copyMemory(ct, NULL, o, 0, ints, 0, 4); },
               TARVOSA_SLOT_INTERNAL_ERROR,
               "NYI: UNDER DEVELOPMENT: sun/misc/Unsafe.copyMemory does not support class "
               "prog.Fields$Base");
  // The refusals must leave nothing behind on the thread's stack.
  EXPECT_EQ(ct->stackTop, 0);
  Obj bytes = newArray("[B", 8, false);
  // Negative lengths are not refused like the calls above: copy and fill are expected to return
  // quietly without writing. Had the fill run, byte 0 would hold 7.
  Tar_sun_misc_Unsafe_copyMemory(ct, NULL, bytes, 0, bytes, 4, -4);
  Tar_sun_misc_Unsafe_setMemory(ct, NULL, bytes, 0, -1, 7);
  EXPECT_EQ(tarvosaArray_getByte(bytes, 0), 0u);
}

TEST_F(UnsafeMemory, SetMemoryFillsRawMemoryAndTrees) {
  Obj chars = newArray("[C", 40, true);
  // 70 bytes from offset 2 cover bytes 2 to 71, which are chars 1 to 35. Chars 0 and 36 are the
  // untouched neighbours on either side.
  Tar_sun_misc_Unsafe_setMemory(ct, NULL, chars, 2, 70, 0xAB);
  EXPECT_EQ(tarvosaArray_getChar(chars, 0), 0u);
  EXPECT_EQ(tarvosaArray_getChar(chars, 1), 0xABABu);
  EXPECT_EQ(tarvosaArray_getChar(chars, 35), 0xABABu);
  EXPECT_EQ(tarvosaArray_getChar(chars, 36), 0u);
  int64_t raw = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 16);
  // Only the low byte of the value is used, so -1 fills with 0xFF and any long read from the block
  // is -1.
  Tar_sun_misc_Unsafe_setMemory(ct, NULL, NULL, raw, 16, -1);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getLong__J(ct, NULL, raw + 8), -1);
  Tar_sun_misc_Unsafe_freeMemory(ct, NULL, raw);
}

// Never 0: an empty request takes a byte, exhaustion throws; unknown addresses are refused.
TEST_F(UnsafeMemory, NativeBlocksAndTheirRefusals) {
  int64_t empty = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 0);
  EXPECT_NE(empty, 0);
  int64_t a = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 8);
  Tar_sun_misc_Unsafe_putLong__JJ(ct, NULL, a, INT64_C(0x0102030405060708));
  // Growing a block keeps its contents but may move it, so from here b replaces a, and a must not
  // be used or freed again.
  int64_t b = Tar_sun_misc_Unsafe_reallocateMemory(ct, NULL, a, 4096);
  EXPECT_EQ(Tar_sun_misc_Unsafe_getLong__J(ct, NULL, b), INT64_C(0x0102030405060708));
  // Reallocating address 0 acts as a plain allocation.
  int64_t c = Tar_sun_misc_Unsafe_reallocateMemory(ct, NULL, 0, 16);
  EXPECT_NE(c, 0);
  const int illegal = TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION;
  expectThrows([&] { Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, -1); }, illegal, "<none>");
  // A refused resize must leave b allocated, since it is still used below and freed at the end.
  expectThrows([&] { Tar_sun_misc_Unsafe_reallocateMemory(ct, NULL, b, -1); }, illegal, "<none>");
  int64_t freed = Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, 8);
  Tar_sun_misc_Unsafe_freeMemory(ct, NULL, freed);
  // Nothing is allocated between the two frees, so the address cannot have been given out again
  // and the second free meets an unknown block.
  expectThrows([&] { Tar_sun_misc_Unsafe_freeMemory(ct, NULL, freed); }, illegal, "<none>");
  // An address inside a live block is refused as well; only the start of a block can be freed.
  expectThrows([&] { Tar_sun_misc_Unsafe_freeMemory(ct, NULL, b + 8); }, illegal, "<none>");
  // A request of 2 to the 50th bytes is far more than can be met, so it takes the path of a failed
  // allocation. Only the class of the exception is compared, hence thrownBy in place of
  // expectThrows.
  Obj thrown =
      thrownBy(ct, [&] { Tar_sun_misc_Unsafe_allocateMemory(ct, NULL, INT64_C(1) << 50); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR));
  // Freeing address 0 does nothing and does not throw, unlike the unknown addresses above.
  Tar_sun_misc_Unsafe_freeMemory(ct, NULL, 0);
  for (int64_t block : {empty, b, c}) Tar_sun_misc_Unsafe_freeMemory(ct, NULL, block);
}
