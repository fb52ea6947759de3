// java.lang.reflect.Array's natives: the argument checks, typed access by the widening primitive
// conversions in both directions, boxed get and set, and new arrays of one or more dimensions.
#include <cmath>

#include "natives/reflect_fixture.h"

extern "C" {
// The natives are declared by hand with C linkage, so their symbols carry no parameter types. A
// prototype that drifts from its definition still links and then passes wrong values, so change
// the two together.
int32_t Tar_java_lang_reflect_Array_getLength(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_reflect_Array_get(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_reflect_Array_getBoolean(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_reflect_Array_getByte(TarvosaThreadContext*, TarvosaObject, int32_t);
// The char getter and setter use uint32_t while the other small types use int32_t, so a char of
// 0xFFFF travels as 65535 and not as -1.
uint32_t Tar_java_lang_reflect_Array_getChar(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_reflect_Array_getShort(TarvosaThreadContext*, TarvosaObject, int32_t);
int32_t Tar_java_lang_reflect_Array_getInt(TarvosaThreadContext*, TarvosaObject, int32_t);
int64_t Tar_java_lang_reflect_Array_getLong(TarvosaThreadContext*, TarvosaObject, int32_t);
float Tar_java_lang_reflect_Array_getFloat(TarvosaThreadContext*, TarvosaObject, int32_t);
double Tar_java_lang_reflect_Array_getDouble(TarvosaThreadContext*, TarvosaObject, int32_t);
void Tar_java_lang_reflect_Array_set(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject);
void Tar_java_lang_reflect_Array_setBoolean(TarvosaThreadContext*, TarvosaObject, int32_t, int32_t);
void Tar_java_lang_reflect_Array_setByte(TarvosaThreadContext*, TarvosaObject, int32_t, int32_t);
void Tar_java_lang_reflect_Array_setChar(TarvosaThreadContext*, TarvosaObject, int32_t, uint32_t);
void Tar_java_lang_reflect_Array_setShort(TarvosaThreadContext*, TarvosaObject, int32_t, int32_t);
void Tar_java_lang_reflect_Array_setInt(TarvosaThreadContext*, TarvosaObject, int32_t, int32_t);
void Tar_java_lang_reflect_Array_setLong(TarvosaThreadContext*, TarvosaObject, int32_t, int64_t);
void Tar_java_lang_reflect_Array_setFloat(TarvosaThreadContext*, TarvosaObject, int32_t, float);
void Tar_java_lang_reflect_Array_setDouble(TarvosaThreadContext*, TarvosaObject, int32_t, double);
TarvosaObject Tar_java_lang_reflect_Array_newArray(TarvosaThreadContext*, TarvosaObject, int32_t);
TarvosaObject Tar_java_lang_reflect_Array_multiNewArray(TarvosaThreadContext*, TarvosaObject,
                                                        TarvosaObject);
}

namespace {

// A letter's position here is its index into kValues, so both must keep the same order and length:
// 'C' is at 2 and picks 65535, 'J' is at 5 and picks -4. The access test also walks this string as
// its list of element types.
const std::string kLetters = "ZBCSIJFD";
// A value of each type that shows sign, zero extension and fractions after any widening.
constexpr double kValues[] = {1, -1, 65535, -2, -3, -4, 1.5, 2.5};

// Lets a test name a primitive type by its descriptor letter, so that one loop can drive the eight
// typed getters and setters. Results are compared as doubles, which hold each of kValues exactly.
class ReflectArray : public ReflectTest {
 protected:
  // An array of the type of the letter with three elements.
  TarvosaObject array(char letter) { return arrayOf(primitive(letter), 3); }

  // The typed getter of letter, its result as a double.
  double get(char letter, TarvosaObject a, int32_t i) {
    // The letter picks the native, not the array's element type, so a mismatched pair reaches the
    // native and its check is what gets tested. The default arm stands for 'D' but would also take
    // an unknown letter.
    switch (letter) {
      case 'Z':
        return Tar_java_lang_reflect_Array_getBoolean(ct, a, i);
      case 'B':
        return Tar_java_lang_reflect_Array_getByte(ct, a, i);
      case 'C':
        return Tar_java_lang_reflect_Array_getChar(ct, a, i);
      case 'S':
        return Tar_java_lang_reflect_Array_getShort(ct, a, i);
      case 'I':
        return Tar_java_lang_reflect_Array_getInt(ct, a, i);
      case 'J':
        // A double has 53 bits of precision, so a long beyond that would be rounded here. The long
        // values read through this helper are small enough to be exact.
        return static_cast<double>(Tar_java_lang_reflect_Array_getLong(ct, a, i));
      case 'F':
        return Tar_java_lang_reflect_Array_getFloat(ct, a, i);
      default:
        return Tar_java_lang_reflect_Array_getDouble(ct, a, i);
    }
  }
  // The value is first converted to the C parameter type of the setter the letter names. The
  // widening to the array's element type is left to the native.
  void set(char letter, TarvosaObject a, int32_t i, double x) {
    switch (letter) {
      case 'Z':
        return Tar_java_lang_reflect_Array_setBoolean(ct, a, i, static_cast<int32_t>(x));
      case 'B':
        return Tar_java_lang_reflect_Array_setByte(ct, a, i, static_cast<int32_t>(x));
      case 'C':
        // Converting a negative double to an unsigned integer is undefined in C++, so the value
        // passed for 'C' must not be negative; kValues gives 65535.
        return Tar_java_lang_reflect_Array_setChar(ct, a, i, static_cast<uint32_t>(x));
      case 'S':
        return Tar_java_lang_reflect_Array_setShort(ct, a, i, static_cast<int32_t>(x));
      case 'I':
        return Tar_java_lang_reflect_Array_setInt(ct, a, i, static_cast<int32_t>(x));
      case 'J':
        return Tar_java_lang_reflect_Array_setLong(ct, a, i, static_cast<int64_t>(x));
      case 'F':
        return Tar_java_lang_reflect_Array_setFloat(ct, a, i, static_cast<float>(x));
      default:
        return Tar_java_lang_reflect_Array_setDouble(ct, a, i, x);
    }
  }
  // The letter must occur in kLetters: for another one find gives npos, which is no index into
  // kValues.
  double valueOf(char letter) { return kValues[kLetters.find(letter)]; }
  TarvosaObject classOf(TarvosaObject object) { return tarvosaObject_class(object); }
  // The class of n dimensions over element.
  TarvosaObject arrayClass(TarvosaObject element, int32_t n) {
    // Each pass wraps the class in one more dimension, so 'I' with n = 2 gives the class of
    // int[][], and n = 0 gives element back unchanged.
    for (int32_t i = 0; i < n; i++) element = tarvosaLoader_getArrayClass(ct, element);
    return element;
  }
};

// Each typed getter reads the element types whose values widen to its own type; each typed
// setter writes into the element types its own type widens to.
TEST_F(ReflectArray, TypedAccessFollowsWidening) {
  // Each pair is a getter and the element types it accepts. The short getter takes "SB", but the
  // char getter takes just "C", because Java has no widening from byte or short to char.
  const std::pair<char, std::string> getters[] = {{'Z', "Z"},      {'B', "B"},      {'C', "C"},
                                                  {'S', "SB"},     {'I', "ICSB"},   {'J', "JICSB"},
                                                  {'F', "FJICSB"}, {'D', "DFJICSB"}};
  // This is the getter table turned around: the int getter's row "ICSB" holds 'S', so the short
  // setter's row holds 'I'. An edit to one table needs the matching edit in the other.
  const std::pair<char, std::string> setters[] = {{'Z', "Z"},     {'B', "BSIJFD"}, {'S', "SIJFD"},
                                                  {'C', "CIJFD"}, {'I', "IJFD"},   {'J', "JFD"},
                                                  {'F', "FD"},    {'D', "D"}};
  // Eight element types meet eight getters and eight setters, so 64 pairs are tried in each
  // direction, accepted or refused.
  for (char element : kLetters) {
    TarvosaObject a = array(element);
    set(element, a, 1, valueOf(element));
    // The getters read index 1, which the element type's own setter filled. The setters below
    // write to index 2, so the two halves don't disturb each other.
    for (const auto& [getter, accepted] : getters) {
      SCOPED_TRACE(std::string("get") + getter + " on " + element);
      if (accepted.find(element) != std::string::npos) {
        // Equality is exact because each value survives its widenings: a char of 65535 read as an
        // int must be 65535, where a sign extension would give -1.
        EXPECT_EQ(get(getter, a, 1), valueOf(element));
      } else {
        // An accepted type is judged by its value, a refused one by its exception, so what get
        // returns here is dropped.
        expectThrows([&] { get(getter, a, 1); }, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
                     "incompatible array type");
      }
    }
    for (const auto& [setter, accepted] : setters) {
      SCOPED_TRACE(std::string("set") + setter + " on " + element);
      if (accepted.find(element) != std::string::npos) {
        set(setter, a, 2, valueOf(setter));
        // Reading back with the element type's own getter needs no further widening, so a wrong
        // value points to the setter: setByte of -1 into a double array must read back as -1.0.
        EXPECT_EQ(get(element, a, 2), valueOf(setter));
      } else {
        expectThrows([&] { set(setter, a, 2, valueOf(setter)); },
                     TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "incompatible array type");
      }
    }
  }
  // A long too wide for a float's mantissa is converted, rounded to nearest.
  TarvosaObject floats = array('F');
  // A float has 24 significant bits, so near 2^40 its neighbours lie 2^17 = 131072 apart. 2^40 + 1
  // is therefore rounded down to 2^40, which is what ldexp(1.0f, 40) gives.
  Tar_java_lang_reflect_Array_setLong(ct, floats, 0, (1LL << 40) + 1);
  EXPECT_EQ(Tar_java_lang_reflect_Array_getFloat(ct, floats, 0), std::ldexp(1.0f, 40));
}

// The cases pin the exact exception and text. An index out of range has two wordings: a primitive
// array gives "5 not in 0..2", while set on a reference array gives "index: 3 len: 3".
TEST_F(ReflectArray, ArgumentChecks) {
  TarvosaObject ints = array('I');
  TarvosaObject refs = arrayOf(objectClass(), 3);
  TarvosaObject notArray = v.string("x");
  const int npe = TARVOSA_SLOT_NULL_POINTER_EXCEPTION,
            iae = TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
            bounds = TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION;
  // The lambdas capture the arrays by reference and run in the loop below, so the locals must
  // outlive the table. A box written inside a lambda is allocated when its case runs.
  struct {
    std::function<void()> call;
    int slot;
    std::string message;
  } cases[] = {
      {[&] { Tar_java_lang_reflect_Array_getLength(ct, NULL); }, npe, "array is null"},
      {[&] { Tar_java_lang_reflect_Array_getLength(ct, notArray); }, iae, "argument must be array"},
      {[&] { Tar_java_lang_reflect_Array_getInt(ct, refs, 0); }, iae,
       "argument must be primitive array"},
      {[&] { Tar_java_lang_reflect_Array_getInt(ct, ints, 3); }, bounds, "3 not in 0..2"},
      {[&] { Tar_java_lang_reflect_Array_get(ct, ints, -1); }, bounds, "-1 not in 0..2"},
      {[&] { Tar_java_lang_reflect_Array_get(ct, NULL, 0); }, npe, "array is null"},
      {[&] { Tar_java_lang_reflect_Array_set(ct, notArray, 0, NULL); }, iae,
       "argument must be array"},
      {[&] { Tar_java_lang_reflect_Array_set(ct, ints, 0, NULL); }, iae,
       "null cannot be unwrapped"},
      {[&] { Tar_java_lang_reflect_Array_set(ct, ints, 5, tarvosaReflect_boxInt(ct, 1)); }, bounds,
       "5 not in 0..2"},
      {[&] { Tar_java_lang_reflect_Array_set(ct, ints, 0, tarvosaReflect_boxLong(ct, 1)); }, iae,
       "value cannot be assigned to array"},
      {[&] { Tar_java_lang_reflect_Array_set(ct, refs, 3, NULL); }, bounds, "index: 3 len: 3"},
  };
  for (const auto& c : cases) expectThrows(c.call, c.slot, c.message);
  // After the refused calls the int array still answers its length, the one call here that must
  // succeed.
  EXPECT_EQ(Tar_java_lang_reflect_Array_getLength(ct, ints), 3);
}

// get boxes a primitive element anew each time and gives a reference element unchanged; set
// unboxes by the element type and stores references through the checked store.
TEST_F(ReflectArray, BoxedGetAndSet) {
  // A Character of 0xFFFF stored into an int array is unboxed and zero-extended to 65535. It comes
  // back as the box of the element type, not as the Character that went in.
  TarvosaObject ints = array('I');
  Tar_java_lang_reflect_Array_set(ct, ints, 0, v.keep(tarvosaReflect_boxChar(ct, 0xFFFF)));
  TarvosaObject first = v.keep(Tar_java_lang_reflect_Array_get(ct, ints, 0));
  TarvosaObject second = Tar_java_lang_reflect_Array_get(ct, ints, 0);
  // The comparison is by reference: two reads of the same element must give two distinct boxes,
  // though both hold 65535.
  EXPECT_NE(first, second);
  EXPECT_EQ(classOf(first), boxClass(4));
  EXPECT_EQ(boxed(first, 4), 65535);
  TarvosaObject longs = array('J');
  // A Byte of -1 must be sign-extended over the whole long, so the read expects -1 and not 255.
  Tar_java_lang_reflect_Array_set(ct, longs, 1, v.keep(tarvosaReflect_boxByte(ct, -1)));
  EXPECT_EQ(boxed(Tar_java_lang_reflect_Array_get(ct, longs, 1), 5), -1);
  TarvosaObject doubles = array('D');
  // 0.25 is a power of two and thus exact as a float, so the widened double can be compared with
  // plain equality.
  Tar_java_lang_reflect_Array_set(ct, doubles, 2, v.keep(tarvosaReflect_boxFloat(ct, 0.25f)));
  EXPECT_EQ(boxedDouble(Tar_java_lang_reflect_Array_get(ct, doubles, 2)), 0.25);

  // The elements of this array are references to boxes, so set must store the given object itself
  // and get must return that same reference; no unboxing takes place.
  TarvosaObject integers = arrayOf(boxClass(4), 2);
  TarvosaObject boxedOne = v.keep(tarvosaReflect_boxInt(ct, 1));
  Tar_java_lang_reflect_Array_set(ct, integers, 1, boxedOne);
  EXPECT_EQ(Tar_java_lang_reflect_Array_get(ct, integers, 1), boxedOne);
  // Index 0 is valid, so the refusal comes from the checked store alone. A string in an array of
  // boxes gives the same message as a Long offered to an int array.
  expectThrows([&] { Tar_java_lang_reflect_Array_set(ct, integers, 0, v.string("x")); },
               TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "value cannot be assigned to array");
}

TEST_F(ReflectArray, NewArray) {
  TarvosaObject ints = Tar_java_lang_reflect_Array_newArray(ct, primitive('I'), 4);
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(classOf(ints), arrayClass(primitive('I'), 1));
  EXPECT_EQ(tarvosaArray_length(ints), 4);
  // 255 dimensions is the JVM's limit for an array type. The class at the limit can be made, and
  // an array of that class is still allowed as the result of newArray.
  TarvosaObject deep = arrayClass(objectClass(), 255);
  ASSERT_NE(deep, nullptr);
  TarvosaObject below = arrayClass(objectClass(), 254);
  // The component has 254 dimensions, so the new array has 255. Comparing class references also
  // shows that the same class object is found again.
  EXPECT_EQ(classOf(Tar_java_lang_reflect_Array_newArray(ct, below, 0)), deep);
  const int iae = TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION;
  // The last row is one step over the limit: a component of 255 dimensions would need an array of
  // 256. A negative length is reported with the bare number as its message.
  struct {
    TarvosaObject type;
    int32_t length;
    int slot;
    std::string message;
  } refused[] = {
      {NULL, 1, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "componentType is null"},
      {primitive('V'), 1, iae, "component type is Void"},
      {primitive('I'), -1, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, "-1"},
      {deep, 1, iae, "new array exceeds 255 dimensions"},
  };
  for (const auto& c : refused) {
    expectThrows([&] { Tar_java_lang_reflect_Array_newArray(ct, c.type, c.length); }, c.slot,
                 c.message);
  }
}

TEST_F(ReflectArray, MultiNewArray) {
  // Builds the int[] of lengths that multiNewArray takes. An empty list gives an array of length
  // 0, which the table below uses for the case of no dimensions.
  auto dimensions = [&](std::vector<int32_t> lengths) {
    TarvosaObject a = arrayOf(primitive('I'), static_cast<int32_t>(lengths.size()));
    for (size_t i = 0; i < lengths.size(); i++)
      tarvosaArray_setInt(a, static_cast<int32_t>(i), lengths[i]);
    return a;
  };
  // The height is taken before the call and compared after it, since multiNewArray must leave the
  // interpreter stack as it found it. The lengths array is built in between and so has to be
  // neutral as well.
  int32_t height = ct->stackTop;
  TarvosaObject grid =
      Tar_java_lang_reflect_Array_multiNewArray(ct, primitive('J'), dimensions({2, 3}));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(ct->stackTop, height);
  EXPECT_EQ(classOf(grid), arrayClass(primitive('J'), 2));
  ASSERT_EQ(tarvosaArray_length(grid), 2);
  // Lengths {2, 3} mean an outer array of two rows, each a separate long[3]; checking the rows
  // shows that the inner dimension was allocated too.
  for (int32_t i = 0; i < 2; i++) {
    TarvosaObject row = tarvosaArray_getRef(grid, i);
    EXPECT_EQ(classOf(row), arrayClass(primitive('J'), 1));
    EXPECT_EQ(tarvosaArray_length(row), 3);
  }
  const int iae = TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION;
  // With 254 dimensions in the component, one more reaches 255 and is accepted at the end of the
  // test, while {1, 1} would make 256 and is refused.
  TarvosaObject deep = arrayClass(objectClass(), 254);
  // In {2, -5} the first length is valid and the second is not; the message names the offending
  // -5, so the lengths after the first are checked too.
  struct {
    TarvosaObject type, dimensions;
    int slot;
    std::string message;
  } refused[] = {
      {NULL, dimensions({1}), TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "componentType is null"},
      {primitive('V'), dimensions({1}), iae, "component type is Void"},
      {primitive('I'), NULL, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "dimensions is null"},
      {primitive('I'), dimensions({}), iae, "dimensions must be 1..255"},
      {deep, dimensions({1, 1}), iae, "dimensions must be 1..255"},
      {primitive('I'), dimensions({2, -5}), TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, "-5"},
  };
  for (const auto& c : refused) {
    expectThrows([&] { Tar_java_lang_reflect_Array_multiNewArray(ct, c.type, c.dimensions); },
                 c.slot, c.message);
  }
  // A length of 0 still yields an array of the full 255-dimensional class.
  EXPECT_EQ(classOf(Tar_java_lang_reflect_Array_multiNewArray(ct, deep, dimensions({0}))),
            arrayClass(objectClass(), 255));
}

}  // namespace
