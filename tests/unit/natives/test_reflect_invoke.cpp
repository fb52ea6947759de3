// Reflective calls through Method.invoke's and Constructor.newInstance's natives: arguments
// unboxed by the widening conversions, results boxed anew, receivers checked and dispatched,
// the callee's exception wrapped in an InvocationTargetException, classes initialised first.
#include "natives/reflect_fixture.h"

extern "C" {
TarvosaObject Tar_sun_reflect_NativeMethodAccessorImpl_invoke0(TarvosaThreadContext*, TarvosaObject,
                                                               TarvosaObject, TarvosaObject);
TarvosaObject Tar_java_lang_reflect_Executable_getParameters0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_sun_reflect_NativeConstructorAccessorImpl_newInstance0(TarvosaThreadContext*,
                                                                         TarvosaObject,
                                                                         TarvosaObject);
}

namespace {

// Kinds as box numbers them. Byte is 1 and short is 3; they have no constant here, so the case
// tables write them as plain numbers.
constexpr int kBoolean = 0, kChar = 2, kInt = 4, kLong = 5, kFloat = 6, kDouble = 7;

// Tests look up a method of the prog classes, turn its record into a reflected object, box the
// arguments into an Object[] and hand all of it straight to the native. Calls that should return
// go through invoke; calls that should throw go through call with an array made earlier.
class ReflectInvoke : public ReflectTest {
 protected:
  // The parameter and result classes are given beside the descriptor and must describe the same
  // types in the same order. The null check does not stop the test, so after a misspelt name
  // reflected still runs, with a null record.
  TarvosaObject method(const char* cls, const char* name, const char* signature,
                       const std::vector<TarvosaObject>& parameters, TarvosaObject result) {
    TarvosaObject record = v.findMethod(v.programClass(cls), name, signature);
    EXPECT_NE(record, nullptr) << cls << "." << name;
    return reflected(record, parameters, result);
  }
  // An Object[] of the arguments. Calls that throw get theirs made beforehand: the throw jumps
  // past the destructors of the caller's temporaries.
  TarvosaObject args(const std::vector<TarvosaObject>& arguments) {
    return objects(arguments, objectClass());
  }
  TarvosaObject call(TarvosaObject m, TarvosaObject receiver, TarvosaObject arguments) {
    return Tar_sun_reflect_NativeMethodAccessorImpl_invoke0(ct, m, receiver, arguments);
  }
  // Only for calls expected to return, since it builds the array from a vector that is still alive
  // during the call.
  TarvosaObject invoke(TarvosaObject m, TarvosaObject receiver,
                       const std::vector<TarvosaObject>& arguments) {
    return call(m, receiver, args(arguments));
  }
  // Takes every value as an integer and converts it to the kind, so a Float or Double box holds
  // whole numbers only: box(kFloat, 3) is 3.0f. Boxes are kept because further ones may be
  // allocated before args stores them in an array. Any kind outside 0 to 6 gives a Double.
  TarvosaObject box(int kind, int64_t value) {
    switch (kind) {
      case 0:
        return v.keep(tarvosaReflect_boxBoolean(ct, static_cast<int32_t>(value)));
      case 1:
        return v.keep(tarvosaReflect_boxByte(ct, static_cast<int32_t>(value)));
      case 2:
        return v.keep(tarvosaReflect_boxChar(ct, static_cast<int32_t>(value)));
      case 3:
        return v.keep(tarvosaReflect_boxShort(ct, static_cast<int32_t>(value)));
      case 4:
        return v.keep(tarvosaReflect_boxInt(ct, static_cast<int32_t>(value)));
      case 5:
        return v.keep(tarvosaReflect_boxLong(ct, value));
      case 6:
        return v.keep(tarvosaReflect_boxFloat(ct, static_cast<float>(value)));
      default:
        return v.keep(tarvosaReflect_boxDouble(ct, static_cast<double>(value)));
    }
  }
  // A static method of an int and a long, so one call covers two parameter widths. The result is
  // not kept here; callers that go on to allocate boxes wrap it in v.keep themselves.
  TarvosaObject sum() {
    return method("prog/Reflected", "sum", "(IJ)J", {primitive('I'), primitive('J')},
                  primitive('J'));
  }
  TarvosaObject newObject(const char* cls) {
    return v.keep(tarvosaInterpreter_allocJavaObject(ct, v.programClass(cls)));
  }
  TarvosaObject valueField() { return v.findField(v.programClass("prog/Reflected"), "value", "I"); }
  // The field is read as a whole word and cut to 32 signed bits, so a negative int keeps its sign.
  int32_t valueOf(TarvosaObject object) {
    return static_cast<int32_t>(*tarvosaClass_fieldAddress(object, valueField()));
  }
  // Stores straight into the field, which gives a receiver a known value without a reflective
  // constructor call, and returns the object so that it can wrap newObject.
  TarvosaObject withValue(TarvosaObject object, int32_t value) {
    *tarvosaClass_fieldAddress(object, valueField()) = static_cast<TarvosaWord>(value);
    return object;
  }
  // The exception f throws: an InvocationTargetException whose target has the class in slot.
  void expectWrapped(const std::function<void()>& f, int causeSlot) {
    TarvosaObject thrown = thrownBy(ct, f);
    // A failed assertion leaves only this helper, not the calling test; it keeps the lines below
    // from reading through a null exception.
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(tarvosaObject_class(thrown),
              tarvosaVM_slotObject(vm(), TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION));
    TarvosaObject target =
        v.findField(tarvosaObject_class(thrown), "target", "Ljava/lang/Throwable;");
    // The field holds the reference as a heap word, which has to become a block pointer before its
    // class can be compared.
    TarvosaObject cause = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(thrown, target));
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(tarvosaObject_class(cause), tarvosaVM_slotObject(vm(), causeSlot));
  }
};

// Each byte, short, char and int box widens into an int and a long parameter; a char is
// zero-extended.
TEST_F(ReflectInvoke, IntegralArgumentsWiden) {
  TarvosaObject m = v.keep(sum());
  // The char rows tell the two extensions apart: 0xFFFF + 1 is 65536 when zero-extended, but would
  // be 0 if the char were taken as -1. The byte and short rows need the sign kept, -2 + -5 = -7,
  // and the last row needs all 64 bits of the long, as 1 << 40 has nothing in its low half.
  struct {
    int kindA;
    int64_t a;
    int kindB;
    int64_t b;
    int64_t expected;
  } cases[] = {
      {kInt, 2, kLong, 3, 5},
      {3, -2, 1, -5, -7},
      {kChar, 0xFFFF, kInt, 1, 65536},
      {1, -1, kChar, 65, 64},
      {kInt, -1, kLong, 1LL << 40, (1LL << 40) - 1},
  };
  for (const auto& c : cases) {
    TarvosaObject result = invoke(m, NULL, {box(c.kindA, c.a), box(c.kindB, c.b)});
    ASSERT_NE(result, nullptr);
    // The box follows the declared result type J, whatever kinds the arguments had.
    EXPECT_EQ(tarvosaObject_class(result), boxClass(kLong));
    EXPECT_EQ(boxed(result, kLong), c.expected);
  }
}

// A double parameter takes a Long converted and a Float widened; a float one takes a Long.
TEST_F(ReflectInvoke, FloatingArgumentsConvert) {
  TarvosaObject half =
      v.keep(method("prog/Reflected", "half", "(D)D", {primitive('D')}, primitive('D')));
  // The odd inputs make the result depend on a real numeric conversion: 9 becomes 9.0 and halves
  // to 4.5, and 'A' is 65 and gives 32.5. Passing on the bits of the long unconverted would give
  // neither.
  EXPECT_EQ(boxedDouble(invoke(half, NULL, {box(kLong, 9)})), 4.5);
  EXPECT_EQ(boxedDouble(invoke(half, NULL, {box(kFloat, 3)})), 1.5);
  EXPECT_EQ(boxedDouble(invoke(half, NULL, {box(kChar, 'A')})), 32.5);
  TarvosaObject twice =
      v.keep(method("prog/Reflected", "twice", "(F)F", {primitive('F')}, primitive('F')));
  EXPECT_EQ(boxedFloat(invoke(twice, NULL, {box(kLong, 21)})), 42.0f);
}

TEST_F(ReflectInvoke, RefusedArguments) {
  const std::string incompatible = "incompatible argument passed to called method";
  TarvosaObject next =
      v.keep(method("prog/Reflected", "next", "(C)C", {primitive('C')}, primitive('C')));
  TarvosaObject negate =
      v.keep(method("prog/Reflected", "not", "(Z)Z", {primitive('Z')}, primitive('Z')));
  TarvosaObject m = v.keep(sum());
  TarvosaObject half =
      v.keep(method("prog/Reflected", "half", "(D)D", {primitive('D')}, primitive('D')));
  // The refusals go by the type of the box, not by its value: an Integer 65 would fit a char and
  // is refused all the same, as is a Long 1 for an int. Null cannot stand for a primitive, and the
  // count must match exactly. The arrays are built here, before the first call that throws.
  struct {
    TarvosaObject method;
    TarvosaObject arguments;
    std::string message;
  } cases[] = {
      {next, args({box(kInt, 65)}), incompatible},
      {negate, args({box(kInt, 1)}), incompatible},
      {m, args({box(kLong, 1), box(kLong, 2)}), incompatible},
      {m, args({NULL, box(kLong, 2)}), incompatible},
      {half, args({v.string("x")}), incompatible},
      {m, args({box(kInt, 1)}), "too few actual arguments"},
      {half, args({box(kDouble, 1), box(kDouble, 2)}), "too many actual arguments"},
  };
  for (const auto& c : cases) {
    expectThrows([&] { call(c.method, NULL, c.arguments); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, c.message);
  }
  // The same two methods accept boxes of their exact type, so the refusals above come from the
  // arguments and not from how the methods were set up.
  EXPECT_EQ(boxed(invoke(next, NULL, {box(kChar, 'a')}), kChar), 'b');
  EXPECT_EQ(boxed(invoke(negate, NULL, {box(kBoolean, 0)}), kBoolean), 1);
  // A null method object is a different failure from a null receiver and has its own message.
  expectThrows([&] { Tar_sun_reflect_NativeMethodAccessorImpl_invoke0(ct, NULL, NULL, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "accessible object is null");
}

// References pass unchanged, null included; every primitive result is a new box.
TEST_F(ReflectInvoke, ResultsAreBoxedAnew) {
  TarvosaObject same =
      v.keep(method("prog/Reflected", "same", "(Ljava/lang/Object;)Ljava/lang/Object;",
                    {objectClass()}, objectClass()));
  TarvosaObject s = v.string("text");
  // Compares pointers, not contents: the very object passed in has to come back.
  EXPECT_EQ(invoke(same, NULL, {s}), s);
  EXPECT_EQ(invoke(same, NULL, {NULL}), nullptr);
  TarvosaObject divide = v.keep(method("prog/Reflected", "divide", "(II)I",
                                       {primitive('I'), primitive('I')}, primitive('I')));
  // Kept because the second call allocates. If this box were collected, its memory could be used
  // again and the comparison of the two addresses would mean nothing. The value 2 also lies in the
  // range Integer.valueOf caches, so two distinct boxes show that no cache is used.
  TarvosaObject first = v.keep(invoke(divide, NULL, {box(kInt, 6), box(kInt, 3)}));
  TarvosaObject second = invoke(divide, NULL, {box(kInt, 6), box(kInt, 3)});
  EXPECT_NE(first, second);
  EXPECT_EQ(boxed(first, kInt), 2);
  EXPECT_EQ(boxed(second, kInt), 2);
}

TEST_F(ReflectInvoke, CalleeExceptionIsWrapped) {
  TarvosaObject divide = v.keep(method("prog/Reflected", "divide", "(II)I",
                                       {primitive('I'), primitive('I')}, primitive('I')));
  // Dividing 1 by 0 makes the callee itself throw, after its arguments were accepted; that is what
  // separates a wrapped exception from the refusals, which arrive unwrapped.
  TarvosaObject byZero = args({box(kInt, 1), box(kInt, 0)});
  expectWrapped([&] { call(divide, NULL, byZero); }, TARVOSA_SLOT_ARITHMETIC_EXCEPTION);
}

// Instance methods dispatch on the receiver; a static method ignores its receiver.
TEST_F(ReflectInvoke, Receivers) {
  TarvosaObject plus =
      v.keep(method("prog/Reflected", "plus", "(I)I", {primitive('I')}, primitive('I')));
  // Both receivers hold the value 2 and get the argument 5, and the method object is the one found
  // in prog/Reflected. The answers 7 and 205 can therefore differ only by the receiver's class.
  TarvosaObject base = withValue(newObject("prog/Reflected"), 2);
  TarvosaObject child = withValue(newObject("prog/ReflectedChild"), 2);
  EXPECT_EQ(boxed(invoke(plus, base, {box(kInt, 5)}), kInt), 7);
  EXPECT_EQ(boxed(invoke(plus, child, {box(kInt, 5)}), kInt), 205);
  // Made outside the lambdas, so that nothing with a destructor is alive in them when the native
  // throws.
  TarvosaObject five = args({box(kInt, 5)});
  TarvosaObject text = v.string("x");
  expectThrows([&] { call(plus, NULL, five); }, TARVOSA_SLOT_NULL_POINTER_EXCEPTION,
               "target of reflective call");
  expectThrows([&] { call(plus, text, five); }, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
               "target of call has wrong time");
  // A String is no instance of prog/Reflected and would be refused by an instance method; here the
  // call just answers 1 + 2.
  EXPECT_EQ(boxed(invoke(v.keep(sum()), v.string("ignored"), {box(kInt, 1), box(kInt, 2)}), kLong),
            3);
}

// The first reflective call initialises the class; an initializer's failure is not wrapped.
TEST_F(ReflectInvoke, ClassIsInitialisedFirst) {
  TarvosaObject get =
      v.keep(method("prog/Reflected", "initializedValue", "()I", {}, primitive('I')));
  EXPECT_EQ(boxed(invoke(get, NULL, {}), kInt), 7);
  TarvosaObject failing = v.keep(method("prog/ReflectedFailing", "get", "()I", {}, primitive('I')));
  TarvosaObject none = args({});
  TarvosaObject thrown = thrownBy(ct, [&] { call(failing, NULL, none); });
  // expectWrapped does not fit here: the error itself must arrive, with no
  // InvocationTargetException around it.
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(vm(), TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR));
}

TEST_F(ReflectInvoke, NewInstanceRunsTheConstructor) {
  TarvosaObject cls = v.programClass("prog/Reflected");
  // Inside this test the name hides the fixture's withValue helper. Constructors are reflected
  // with a null result class.
  TarvosaObject withValue =
      v.keep(reflected(v.findMethod(cls, "<init>", "(I)V"), {primitive('I')}, NULL));
  TarvosaObject object = Tar_sun_reflect_NativeConstructorAccessorImpl_newInstance0(
      ct, withValue, args({box(kInt, 5)}));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(tarvosaObject_class(object), cls);
  EXPECT_EQ(valueOf(object), 5);
  TarvosaObject plain = v.keep(reflected(v.findMethod(cls, "<init>", "()V"), {}, NULL));
  // A constructor without parameters accepts a null argument array as well as an empty one. The
  // value 1 checked next is not the zero of a fresh field, so it shows that the constructor ran.
  object = Tar_sun_reflect_NativeConstructorAccessorImpl_newInstance0(ct, plain, NULL);
  EXPECT_EQ(valueOf(object), 1);
  // With -1 the constructor throws an ArithmeticException, which is wrapped just as one thrown by
  // a method is.
  TarvosaObject negative = args({box(kInt, -1)});
  expectWrapped(
      [&] { Tar_sun_reflect_NativeConstructorAccessorImpl_newInstance0(ct, withValue, negative); },
      TARVOSA_SLOT_ARITHMETIC_EXCEPTION);
}

// Parameter objects come from the method's MethodParameters table; index 0 names no parameter.
TEST_F(ReflectInvoke, ParametersFromTheTable) {
  TarvosaObject parameterClass = v.programClass("java/lang/reflect/Parameter");
  // Parameter's class, its array class and its constructor go into their well-known slots before
  // the native is first called, as it has to produce an array of such objects.
  vm()->slots[TARVOSA_SLOT_PARAMETER] = tarvosaGC_toWord(parameterClass);
  vm()->slots[TARVOSA_SLOT_PARAMETER_ARRAY] =
      tarvosaGC_toWord(tarvosaLoader_getArrayClass(ct, parameterClass));
  vm()->slots[TARVOSA_SLOT_PARAMETER_INIT] = tarvosaGC_toWord(v.findMethod(
      parameterClass, "<init>", "(Ljava/lang/String;ILjava/lang/reflect/Executable;I)V"));
  TarvosaObject record = v.findMethod(v.programClass("prog/Reflected"), "sum", "(IJ)J");
  TarvosaObject m = v.keep(reflected(record, {primitive('I'), primitive('J')}, primitive('J')));
  // Without a table the answer is null, not an empty array. The table is attached to the record
  // only later, while m stays the same object, so the second call shows that it is looked up on
  // each call.
  EXPECT_EQ(Tar_java_lang_reflect_Executable_getParameters0(ct, m), nullptr);

  // Table entries name parameters by index, so the test borrows one known to exist: that of the
  // method's own name. This is why the first parameter is expected to be called "sum".
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, record, &name, &signature);
  // Two entries of two values each, a name index and the access flags, which make the two
  // parameters expected below. The second has index 0 and no flags.
  const uint32_t entries[] = {static_cast<uint32_t>(name.index), ACC_FINAL, 0, 0};
  TarvosaObject table = arrayOf(primitive('S'), 4);
  for (int32_t i = 0; i < 4; i++) tarvosaArray_setChar(table, i, entries[i]);
  tarvosaGC_setRefField(ct, record, TARVOSA_METHOD_PARAMETERS, table);
  TarvosaObject parameters = Tar_java_lang_reflect_Executable_getParameters0(ct, m);
  ASSERT_NE(parameters, nullptr);
  ASSERT_EQ(tarvosaArray_length(parameters), 2);
  // Answers the raw word of the field; reference fields need tarvosaGC_toBlock before use, while
  // int fields can be compared as they are.
  auto field = [&](TarvosaObject p, const char* fieldName, const char* descriptor) {
    return *tarvosaClass_fieldAddress(p, v.findField(parameterClass, fieldName, descriptor));
  };
  for (int32_t i = 0; i < 2; i++) {
    TarvosaObject p = tarvosaArray_getRef(parameters, i);
    ASSERT_NE(p, nullptr);
    // Index 0 leaves the name field null, which javaString shows as "<null>"; it is not replaced
    // by a made-up name.
    EXPECT_EQ(ClassesVM::javaString(tarvosaGC_toBlock(field(p, "name", "Ljava/lang/String;"))),
              i == 0 ? "sum" : "<null>");
    EXPECT_EQ(field(p, "modifiers", "I"), i == 0 ? ACC_FINAL : 0u);
    // Each parameter points back to the very method object that was passed in, not to a copy or to
    // the record behind it.
    EXPECT_EQ(tarvosaGC_toBlock(field(p, "executable", "Ljava/lang/reflect/Executable;")), m);
    EXPECT_EQ(field(p, "index", "I"), static_cast<uint32_t>(i));
  }
}

}  // namespace
