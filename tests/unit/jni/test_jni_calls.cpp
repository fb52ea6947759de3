// JNI calls: the argument pushers, object creation, method IDs and the 90 call functions over
// the jni/Call* test classes.
#include <string.h>

#include <functional>
#include <vector>

#include "jni/jni_fixture.h"
#include "tarvosa/heap.h"
#include "tarvosa/java_stack.h"

namespace {

// The receivers differ on purpose: object is a CallSub, whose overrides a virtual call must find,
// while plain is a CallValues, which does not implement CallGreeter.
class JniCalls : public JniTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function. The macro makes this one
    // return too, so no lookup runs on a VM that is half set up.
    ASSERT_NO_FATAL_FAILURE(JniTest::SetUp());
    values = findClass("jni/CallValues");
    sub = findClass("jni/CallSub");
    greeter = findClass("jni/CallGreeter");
    object = newObject("jni/CallSub");
    plain = newObject("jni/CallValues");
  }

  // A gtest ASSERT cannot be used in a function that returns a value, so a failed lookup is
  // reported with its pending exception and the null ID still goes back to the caller.
  jmethodID method(jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetMethodID(cls, name, signature);
    EXPECT_NE(id, nullptr) << name << signature << " " << pendingClassName();
    return id;
  }
  jmethodID staticMethod(jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    EXPECT_NE(id, nullptr) << name << signature << " " << pendingClassName();
    return id;
  }
  TarvosaObject methodOf(jmethodID id) { return tarvosaJNI_methodFromID(id); }

  // The slots and map entries that a push added above top, which it then drops.
  std::vector<std::pair<uint32_t, uint32_t>> takeSlots(int32_t top) {
    // Each pair is a stack word and its reference map entry. For a reference the map repeats the
    // word, for any other value it is 0, so the comparison also catches an int that is marked as a
    // reference.
    std::vector<std::pair<uint32_t, uint32_t>> slots;
    for (int32_t i = top; i < ct->stackTop; i++)
      slots.emplace_back(ct->stackBase[i], ct->refMap[i]);
    // Dropping the slots puts the stack back to top, so the next pusher in the same test starts
    // from the same place.
    tarvosaInterpreter_truncateStack(ct, top);
    return slots;
  }

  jclass values = NULL, sub = NULL, greeter = NULL;
  jobject object = NULL, plain = NULL;
};

// Turns real variadic arguments into the va_list that the pusher takes. The C promotions apply on
// the way: a float travels as a double, and types narrower than int travel as an int.
int32_t pushList(TarvosaThreadContext* ct, TarvosaObject method, ...) {
  va_list list;
  va_start(list, method);
  int32_t result = tarvosaJNI_pushArgumentList(ct, method, list);
  va_end(list);
  return result;
}

uint32_t floatBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}
uint64_t doubleBits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

using Slots = std::vector<std::pair<uint32_t, uint32_t>>;

// ---- The pushers ----------------------------------------------------------------------------

TEST_F(JniCalls, EveryLetterArrivesInItsSlotFormFromBothSources) {
  // Ten arguments cover each kind of type letter and fill twelve slots, since J and D take two
  // each.
  jmethodID id = staticMethod(values, "every", "(ZBCSIFJDLjava/lang/Object;[I)V");
  jvalue args[10];
  // After this fill, args[0] read as a whole int on a little-endian machine would be 0xABABAB01
  // instead of 1, so the array pusher must read the member that fits the letter.
  memset(args, 0xAB, sizeof args);  // garbage above the sub-word values
  args[0].z = 1;
  args[1].b = -1;
  args[2].c = 0xFFFF;
  args[3].s = -1;
  args[4].i = 0x12345678;
  args[5].f = 1.5f;
  args[6].j = 0x100000002LL;
  args[7].d = 2.5;
  args[8].l = object;
  args[9].l = NULL;
  uint32_t ref = tarvosaGC_toWord(tarvosaJNI_object(object));
  uint64_t d = doubleBits(2.5);
  Slots expected = {{1, 0},
                    {0xFFFFFFFF, 0},
                    {0xFFFF, 0},
                    {0xFFFFFFFF, 0},
                    {0x12345678, 0},
                    {floatBits(1.5f), 0},
                    {2, 0},
                    {1, 0},
                    {static_cast<uint32_t>(d), 0},
                    {static_cast<uint32_t>(d >> 32), 0},
                    {ref, ref},
                    {0, 0}};
  inVM([&] {
    int32_t top = ct->stackTop;
    ASSERT_EQ(tarvosaJNI_pushArgumentArray(ct, methodOf(id), args), 0);
    EXPECT_EQ(takeSlots(top), expected) << "jvalue";
    // The 1.5 is passed as a double and has to be narrowed to the bits of 1.5f before it is
    // pushed. The null needs its cast: a bare NULL in a variadic call may be passed as an integer
    // rather than as a pointer.
    ASSERT_EQ(pushList(ct, methodOf(id), 1, -1, 0xFFFF, -1, 0x12345678, 1.5, 0x100000002LL, 2.5,
                       object, static_cast<jobject>(NULL)),
              0);
    EXPECT_EQ(takeSlots(top), expected) << "va_list";
  });
}

// Each passed value has a bit set above the width of its type. For 0x1FF the low byte is 0xFF: a
// boolean keeps it as 0xFF, neither sign-extended nor turned into 1, while a byte is sign-extended
// to 0xFFFFFFFF. 0x1FFFF gives 0xFFFF as a char and 0xFFFFFFFF as a short.
TEST_F(JniCalls, SubWordValuesAreNarrowedAlikeFromBothSources) {
  struct Case {
    const char* name;
    const char* signature;
    jint passed;
    uint32_t slot;
  } cases[] = {
      {"z1", "(Z)V", 0x1FF, 0xFF},
      {"b1", "(B)V", 0x1FF, 0xFFFFFFFF},
      {"c1", "(C)V", 0x1FFFF, 0xFFFF},
      {"s1", "(S)V", 0x1FFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    jmethodID id = staticMethod(values, c.name, c.signature);
    jvalue arg;
    // Clears the whole union first, so the bits outside the int are known.
    arg.j = 0;
    arg.i = c.passed;
    inVM([&] {
      int32_t top = ct->stackTop;
      ASSERT_EQ(tarvosaJNI_pushArgumentArray(ct, methodOf(id), &arg), 0);
      EXPECT_EQ(takeSlots(top), (Slots{{c.slot, 0}})) << c.signature << " jvalue";
      ASSERT_EQ(pushList(ct, methodOf(id), c.passed), 0);
      EXPECT_EQ(takeSlots(top), (Slots{{c.slot, 0}})) << c.signature << " va_list";
    });
  }
}

TEST_F(JniCalls, LongsTakeTwoSlotsLowWordFirst) {
  // The int after the long checks the advance as well as the split: 0x100000002 becomes 2 and then
  // 1, and the 7 must land in the third slot.
  jmethodID id = staticMethod(values, "ji", "(JI)V");
  jvalue args[2];
  args[0].j = 0x100000002LL;
  args[1].i = 7;
  inVM([&] {
    int32_t top = ct->stackTop;
    ASSERT_EQ(tarvosaJNI_pushArgumentArray(ct, methodOf(id), args), 0);
    EXPECT_EQ(takeSlots(top), (Slots{{2, 0}, {1, 0}, {7, 0}}));
    ASSERT_EQ(pushList(ct, methodOf(id), 0x100000002LL, 7), 0);
    EXPECT_EQ(takeSlots(top), (Slots{{2, 0}, {1, 0}, {7, 0}}));
  });
}

TEST_F(JniCalls, AWeakReferenceArgumentArrivesAsItsObjectOrAsNullOnceCleared) {
  jmethodID id = staticMethod(values, "every", "(ZBCSIFJDLjava/lang/Object;[I)V");
  jweak weak = env->NewWeakGlobalRef(object);
  jweak cleared = env->NewWeakGlobalRef(plain);
  ASSERT_TRUE(weak != NULL && cleared != NULL);
  // The weak handle is a different one from the object's, so the pusher has to look through it to
  // reach the object.
  ASSERT_NE(weak, object);
  // As the collector clears it once nothing else holds the object.
  tarvosaGC_setField(tarvosaJNI_object(cleared), TARVOSA_REFERENCE_REFERENT, 0);
  uint32_t ref = tarvosaGC_toWord(tarvosaJNI_object(object));
  jvalue args[10] = {};
  for (auto [argument, slot] : {std::make_pair(weak, ref), std::make_pair(cleared, 0u)}) {
    args[8].l = argument;
    inVM([&] {
      int32_t top = ct->stackTop;
      ASSERT_EQ(tarvosaJNI_pushArgumentArray(ct, methodOf(id), args), 0);
      EXPECT_EQ(takeSlots(top)[10], std::make_pair(slot, slot));
    });
  }
  // The cleared reference is tested against the class its object had, so the false comes from the
  // clearing and not from a mismatch. A plain NULL answers true instead, as
  // ObjectClassAndInstanceTests shows.
  EXPECT_EQ(env->IsInstanceOf(weak, sub), JNI_TRUE);
  EXPECT_EQ(env->IsInstanceOf(cleared, values), JNI_FALSE);
}

TEST_F(JniCalls, ArgumentsThatDoNotFitAreRefusedWithNothingRun) {
  jmethodID ji = staticMethod(values, "ji", "(JI)V");
  jmethodID sv = staticMethod(values, "sv", "(I)V");
  jmethodID last = staticMethod(values, "staticLast", "()I");
  int32_t capacity = ct->stackCapacity;
  inVM([&] {
    int32_t top = ct->stackTop;
    // Two free slots are one too few for (JI), which needs three. The push has to fail as a whole:
    // the top stays where it was, with no half of the long left behind.
    ct->stackCapacity = top + 2;
    EXPECT_EQ(pushList(ct, methodOf(ji), 0x100000002LL, 7), -1);
    EXPECT_EQ(ct->stackTop, top);
    EXPECT_EQ(pendingClassName(), "java/lang/StackOverflowError");
    clearPending();
  });
  // The call's two roots fill the room, so its argument cannot be pushed.
  ct->stackCapacity = ct->stackTop + 2;
  int32_t top = ct->stackTop;
  env->CallStaticVoidMethod(values, sv, 77);
  // The real capacity comes back before the checks, because the calls that follow need stack room
  // of their own.
  ct->stackCapacity = capacity;
  EXPECT_EQ(ct->stackTop, top);
  EXPECT_EQ(pendingClassName(), "java/lang/StackOverflowError");
  clearPending();
  // staticLast reads back what the static methods stored, so a 77 here would mean that sv ran
  // despite the refused argument.
  EXPECT_NE(env->CallStaticIntMethod(values, last), 77);
}

// ---- The 90 calls ---------------------------------------------------------------------------

// The members of one result type, as the table holds them.
template <typename T>
struct Family {
  // FAMILY fills this aggregate by position, so the order of the fields has to match the order in
  // the macro. Each group of three holds the variadic, the va_list and the array form.
  const char* name;  // the instance method; its static twin has an "s" in front
  const char* signature;
  T(JNICALL* call)(JNIEnv*, jobject, jmethodID, ...);
  T(JNICALL* callV)(JNIEnv*, jobject, jmethodID, va_list);
  T(JNICALL* callA)(JNIEnv*, jobject, jmethodID, const jvalue*);
  // The non-virtual members take the class before the method ID, unlike the virtual ones, which
  // have no class argument.
  T(JNICALL* nonvirtual)(JNIEnv*, jobject, jclass, jmethodID, ...);
  T(JNICALL* nonvirtualV)(JNIEnv*, jobject, jclass, jmethodID, va_list);
  T(JNICALL* nonvirtualA)(JNIEnv*, jobject, jclass, jmethodID, const jvalue*);
  T(JNICALL* callStatic)(JNIEnv*, jclass, jmethodID, ...);
  T(JNICALL* callStaticV)(JNIEnv*, jclass, jmethodID, va_list);
  T(JNICALL* callStaticA)(JNIEnv*, jclass, jmethodID, const jvalue*);
};

// The table entries are found by token pasting, so Int gives CallIntMethod, CallIntMethodV and so
// on. The expansion reads them through a variable named f, which must be in scope where the macro
// is used.
#define FAMILY(Type, ctype, name, signature)                                                \
  Family<ctype> {                                                                           \
    name, signature, f->Call##Type##Method, f->Call##Type##MethodV, f->Call##Type##MethodA, \
        f->CallNonvirtual##Type##Method, f->CallNonvirtual##Type##MethodV,                  \
        f->CallNonvirtual##Type##MethodA, f->CallStatic##Type##Method,                      \
        f->CallStatic##Type##MethodV, f->CallStatic##Type##MethodA                          \
  }

// A result as 64 comparable bits; void results are read back from the field they set.
template <typename T>
uint64_t bitsOf(T value) {
  // Starting from zero gives a value narrower than 64 bits known upper bits, so two equal values
  // always compare equal.
  uint64_t bits = 0;
  memcpy(&bits, &value, sizeof value);
  return bits;
}

// What the test classes' methods answer for k (CallValues.java), as those bits.
template <typename T>
uint64_t expectedBits(int32_t k) {
  // runFamily asks for k from 12 to 19. There k - 30 is negative, from -18 to -11, which tests
  // sign extension for byte and short and wrapping for char, where -18 becomes 65518. The long has
  // bits in both words, so a lost or swapped half shows. The halves and quarters are exact in
  // binary, so comparing bits is sound.
  if constexpr (std::is_same_v<T, jboolean>) return (k & 1) != 0;
  else if constexpr (std::is_same_v<T, jbyte> || std::is_same_v<T, jchar> ||
                     std::is_same_v<T, jshort>)
    return bitsOf(static_cast<T>(k - 30));
  else if constexpr (std::is_same_v<T, jint>) return bitsOf(k * 1000);
  else if constexpr (std::is_same_v<T, jlong>) return bitsOf((static_cast<jlong>(k) << 32) | 2);
  else if constexpr (std::is_same_v<T, jfloat>) return bitsOf(k + 0.5f);
  else if constexpr (std::is_same_v<T, jdouble>) return bitsOf(k + 0.25);
  else return static_cast<uint64_t>(k);  // void: the field the method set
}

// Hands fn a va_list of the arguments after count and answers what fn answers.
template <typename F>
auto withList(F fn, int count, ...) {
  // The count only gives va_start its last named parameter; nothing reads its value. Void needs a
  // branch of its own because its result cannot be stored until va_end has run, and va_end must
  // run on both paths.
  va_list list;
  va_start(list, count);
  if constexpr (std::is_void_v<decltype(fn(list))>) {
    fn(list);
    va_end(list);
  } else {
    auto result = fn(list);
    va_end(list);
    return result;
  }
}

class JniCallFamilies : public JniCalls {
 protected:
  // Runs the nine members of one type, each with its own argument, and compares the results:
  // a virtual call runs CallSub's override (the result for k + 1), a non-virtual one the
  // method of CallValues, a static one CallValues' static twin.
  template <typename T>
  void runFamily(const Family<T>& family) {
    // The ID is looked up in CallValues although the receiver is a CallSub, so a virtual call that
    // ran the ID's own method would give the result for k rather than for k + 1.
    jmethodID id = method(values, family.name, family.signature);
    jmethodID sid =
        staticMethod(values, (std::string("s") + family.name).c_str(), family.signature);
    jmethodID last = method(values, "last", "()I");
    jmethodID staticLast = staticMethod(values, "staticLast", "()I");
    ASSERT_TRUE(id != NULL && sid != NULL);
    // Members 0 to 2 are the virtual forms, 3 to 5 the non-virtual and 6 to 8 the static ones. The
    // tests against 3 and 6 below rely on this order.
    for (int32_t member = 0; member < 9; member++) {
      // Taken anew in each round, because an object result of the round before may have left a
      // local reference on the stack.
      int32_t top = ct->stackTop;
      int32_t k = 11 + member;
      jvalue arg;
      arg.i = k;
      // The stated return type lets the same switch serve void, where returning a void call is
      // allowed.
      auto run = [&]() -> T {
        switch (member) {
          case 0:
            return family.call(env, object, id, k);
          case 1:
            return withList([&](va_list l) { return family.callV(env, object, id, l); }, 1, k);
          case 2:
            return family.callA(env, object, id, &arg);
          case 3:
            return family.nonvirtual(env, object, values, id, k);
          case 4:
            return withList(
                [&](va_list l) { return family.nonvirtualV(env, object, values, id, l); }, 1, k);
          case 5:
            return family.nonvirtualA(env, object, values, id, &arg);
          case 6:
            return family.callStatic(env, values, sid, k);
          case 7:
            return withList([&](va_list l) { return family.callStaticV(env, values, sid, l); }, 1,
                            k);
          default:
            return family.callStaticA(env, values, sid, &arg);
        }
      };
      // Member 2 passes 13 and expects the result for 14, because the override runs; member 3
      // passes 14 and expects the result for 14 from CallValues itself.
      int32_t effective = member < 3 ? k + 1 : k;
      uint64_t got, want = expectedBits<T>(effective);
      if constexpr (std::is_void_v<T>) {
        run();
        // The instance methods and the static twins store their argument in separate places, so
        // each is read back by its own reader. The override stores k + 1, which is why the wanted
        // value still follows effective.
        got = static_cast<uint64_t>(member < 6 ? env->CallIntMethod(object, last)
                                               : env->CallStaticIntMethod(values, staticLast));
      } else if constexpr (std::is_same_v<T, jobject>) {
        // The results become 0 for null, 1 for the receiver and 2 for another object. Member 0
        // passes 11, so 12 is even and gives null; member 1 gives 13 and the receiver; member 6
        // passes 17 and gives a new object. The comparison is of handles, so the receiver has to
        // come back as the very handle that was passed in.
        jobject result = run();
        // Odd arguments give the receiver (a new object for the static twin), even ones null.
        got = result == NULL ? 0 : result == object ? 1 : 2;
        want = (effective & 1) == 0 ? 0 : member < 6 ? 1 : 2;
        // A new local reference may hold the result.
        if (result != NULL && ct->stackTop == top + 1) top++;
      } else {
        got = bitsOf(run());
      }
      EXPECT_EQ(got, want) << family.name << " member " << member;
      EXPECT_EQ(pendingClassName(), "") << family.name << " member " << member;
      EXPECT_EQ(ct->stackTop, top) << family.name << " member " << member;
    }
  }
};

TEST_F(JniCallFamilies, EachMemberRunsItsMethodWithItsArguments) {
  // FAMILY expects the table under this name.
  const JNINativeInterface_* f = env->functions;
  runFamily(FAMILY(Object, jobject, "o", "(I)Ljava/lang/Object;"));
  runFamily(FAMILY(Boolean, jboolean, "z", "(I)Z"));
  runFamily(FAMILY(Byte, jbyte, "b", "(I)B"));
  runFamily(FAMILY(Char, jchar, "c", "(I)C"));
  runFamily(FAMILY(Short, jshort, "s", "(I)S"));
  runFamily(FAMILY(Int, jint, "i", "(I)I"));
  runFamily(FAMILY(Long, jlong, "j", "(I)J"));
  runFamily(FAMILY(Float, jfloat, "f", "(I)F"));
  runFamily(FAMILY(Double, jdouble, "d", "(I)D"));
  runFamily(FAMILY(Void, void, "v", "(I)V"));
}

TEST_F(JniCalls, InterfaceAndDefaultMethodsRunThroughTheReceiversClass) {
  jmethodID greet = method(greeter, "greet", "(I)I");
  jmethodID hello = method(sub, "hello", "()I");  // found in the superinterface
  jmethodID helloInInterface = method(greeter, "hello", "()I");
  // The ID belongs to the interface, so the method that answers 105 has to be found through the
  // class of the receiver.
  EXPECT_EQ(env->CallIntMethod(object, greet, 5), 105);
  EXPECT_EQ(env->CallIntMethod(object, hello), 42);
  // A non-virtual call accepts a class that merely inherits the default method and still runs the
  // interface's body.
  EXPECT_EQ(env->CallNonvirtualIntMethod(object, sub, hello), 42);
  EXPECT_EQ(env->CallIntMethod(object, helloInInterface), 42);
  int32_t top = ct->stackTop;
  // The ID itself is valid and only the receiver is wrong, so the failure comes at the call: a
  // zero result, an exception that names the receiver's class, and a stack put back to its old
  // top.
  EXPECT_EQ(env->CallIntMethod(plain, greet, 5), 0);  // CallValues is no CallGreeter
  EXPECT_EQ(pendingClassName(), "java/lang/AbstractMethodError");
  EXPECT_EQ(pendingMessage(), "jni.CallValues.greet(I)I");
  EXPECT_EQ(ct->stackTop, top);
}

TEST_F(JniCalls, FailuresReturnZeroWithTheStackAsItWas) {
  jmethodID fails = method(values, "fails", "(I)J");
  jmethodID v = method(values, "v", "(I)V");
  jmethodID last = method(values, "last", "()I");
  int32_t top = ct->stackTop;
  EXPECT_EQ(env->CallLongMethod(object, fails, 1), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/IllegalStateException");
  EXPECT_EQ(ct->stackTop, top);
  // An exception pending on entry: nothing runs, the same exception stays.
  TarvosaObject pending = tarvosaException_getPending(ct);
  // The object is compared by identity, so replacing the exception with another of the same class
  // would fail too.
  env->CallVoidMethod(object, v, 9);
  EXPECT_EQ(tarvosaException_getPending(ct), pending);
  clearPending();
  // If v had run, the override would have stored 10. The exception must be cleared first, because
  // a call made with one pending answers 0 without running.
  EXPECT_EQ(env->CallIntMethod(object, last), 0);
  // The ID is of a void method and does not fit this function either, yet the null receiver is
  // what gets reported: it is checked before the result type.
  EXPECT_EQ(env->CallObjectMethod(NULL, v, 9), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  EXPECT_EQ(env->CallIntMethod(object, NULL), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  EXPECT_EQ(ct->stackTop, top);
}

// Each entry pairs a valid ID with a function of the wrong kind: static against instance, a plain
// method as a constructor, or a result type that does not fit. Running such a call could leave the
// wrong number of slots on the stack or treat an int as a reference.
TEST_F(JniCalls, IdsThatDoNotFitTheFunctionAreRefusedBeforeAnythingRuns) {
  jmethodID si = staticMethod(values, "si", "(I)I");
  jmethodID i = method(values, "i", "(I)I");
  jmethodID j = method(values, "j", "(I)J");
  jmethodID v = method(values, "v", "(I)V");
  jmethodID o = method(values, "o", "(I)Ljava/lang/Object;");
  jmethodID last = method(values, "last", "()I");
  jvalue arg;
  arg.i = 3;
  struct Case {
    const char* what;
    // The name expected in the message ends in V even for calls written with variadic arguments,
    // because the C++ wrappers of JNIEnv forward those to the va_list entry.
    const char* function;
    // std::function gives the lambdas, each of a type of its own, one common type for the array.
    std::function<void()> call;
  } cases[] = {
      {"static ID, virtual", "JNI_CallIntMethodV", [&] { env->CallIntMethod(object, si, 3); }},
      {"static ID, non-virtual", "JNI_CallNonvirtualIntMethodA",
       [&] { env->CallNonvirtualIntMethodA(object, values, si, &arg); }},
      {"instance ID, static", "JNI_CallStaticIntMethodV",
       [&] { env->CallStaticIntMethod(values, i, 3); }},
      {"no constructor", "JNI_NewObjectV", [&] { env->NewObject(values, v, 3); }},
      {"no constructor, A", "JNI_NewObjectA", [&] { env->NewObjectA(values, v, &arg); }},
      {"two slots for one", "JNI_CallIntMethodV", [&] { env->CallIntMethod(object, j, 3); }},
      {"a value of void", "JNI_CallLongMethodA", [&] { env->CallLongMethodA(object, v, &arg); }},
      {"a value dropped", "JNI_CallVoidMethodV", [&] { env->CallVoidMethod(object, i, 3); }},
      {"an int as a reference", "JNI_CallObjectMethodV",
       [&] { env->CallObjectMethod(object, i, 3); }},
      {"a reference as an int", "JNI_CallNonvirtualIntMethodV",
       [&] { env->CallNonvirtualIntMethod(object, values, o, 3); }},
  };
  for (const Case& c : cases) {
    int32_t top = ct->stackTop;
    c.call();
    EXPECT_EQ(pendingClassName(), "java/lang/IncompatibleClassChangeError") << c.what;
    EXPECT_NE(pendingMessage().find(c.function), std::string::npos)
        << c.what << ": " << pendingMessage();
    EXPECT_EQ(ct->stackTop, top) << c.what;
    // The order matters: with the exception still pending, the call below would answer 0 without
    // running and the check would pass for nothing.
    clearPending();
    EXPECT_EQ(env->CallIntMethod(object, last), 0) << c.what << " ran";
  }
}

// ---- Checked mode ---------------------------------------------------------------------------

TEST_F(JniCalls, CheckedModeWarnsOfAStaticCallThroughAnotherClass) {
  jmethodID si = staticMethod(values, "si", "(I)I");
  // Checked mode and the capture of stderr surround just the one call, so warnings from the
  // lookups cannot satisfy the search below.
  setChecked(true);
  ::testing::internal::CaptureStderr();
  jint result = env->CallStaticIntMethod(sub, si, 4);
  std::string printed = ::testing::internal::GetCapturedStderr();
  setChecked(false);
  // The class mismatch is only warned about: the call still runs and answers 4 * 1000.
  EXPECT_EQ(result, 4000);
  EXPECT_NE(printed.find("JNI CHECK: Static method si from class"), std::string::npos) << printed;
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and each
// case starts from the same state. Checked mode is set in the parent beforehand, after the
// lookups, and applies to all four cases.
TEST_F(JniCalls, CheckedModeStopsOnAWrongReturnTypeOrAForeignConstructor) {
  jmethodID j = method(values, "j", "(I)J");
  jmethodID v = method(values, "v", "(I)V");
  jmethodID init = method(values, "<init>", "()V");
  jmethodID si = staticMethod(values, "si", "(I)I");
  jvalue arg;
  arg.i = 1;
  setChecked(true);
  EXPECT_EXIT(env->CallIntMethod(object, j, 1), ::testing::ExitedWithCode(1),
              "differs from expected type 'int' in function 'JNI_CallIntMethodV' when calling");
  EXPECT_EXIT(env->CallStaticVoidMethodA(values, si, &arg), ::testing::ExitedWithCode(1),
              "expected type 'void' in function 'JNI_CallStaticVoidMethodA'\n");
  EXPECT_EXIT(env->NewObjectA(values, v, &arg), ::testing::ExitedWithCode(1),
              "Creating instance of class .*CallValues with method v instead of a constructor");
  // This pairing is refused in checked mode only; NewObjectRunsTheConstructorOnANewInstance makes
  // a CallSub with the same constructor of CallValues.
  EXPECT_EXIT(env->NewObject(sub, init), ::testing::ExitedWithCode(1),
              "Creating instance of class .*CallSub with constructor of class .*CallValues");
  setChecked(false);
}

// ---- Objects --------------------------------------------------------------------------------

TEST_F(JniCalls, NewObjectRunsTheConstructorOnANewInstance) {
  // The long is 2 << 32, whose low word is 0, so losing the high word would hand the constructor 0
  // instead of 2. Both sources of arguments must lead to the same 7.
  jmethodID init = method(values, "<init>", "(IJ)V");
  jmethodID built = method(values, "built", "()I");
  jvalue args[2];
  args[0].i = 5;
  args[1].j = 2LL << 32;
  jobject a = env->NewObject(values, init, 5, 2LL << 32);
  jobject b = env->NewObjectA(values, init, args);
  for (jobject made : {a, b}) {
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(env->IsInstanceOf(made, values));
    EXPECT_EQ(env->CallIntMethod(made, built), 7);
  }
  EXPECT_NE(a, b);
  // The 0 from built is the contrast to the 7 above: AllocObject gives an instance with its fields
  // still at their defaults.
  jobject bare = env->AllocObject(values);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(env->CallIntMethod(bare, built), 0);  // no constructor ran
  // A superclass's constructor runs on an instance of the class asked for.
  jobject made = env->NewObject(sub, method(values, "<init>", "()V"));
  ASSERT_NE(made, nullptr);
  // Compares the class objects behind the handles, since two handles to one class need not be
  // equal.
  EXPECT_EQ(tarvosaJNI_object(env->GetObjectClass(made)), tarvosaJNI_object(sub));
}

// A constructor can be looked up on an abstract class, so it is NewObject that has to refuse the
// instance. The constructor that throws fails later, after the instance exists, and even then the
// caller gets null and no reference stays on the stack.
TEST_F(JniCalls, ObjectCreationFailuresLeaveTheirException) {
  jclass shape = findClass("jni/CallShape");
  jmethodID failing = method(values, "<init>", "(Z)V");
  int32_t top = ct->stackTop;
  struct Case {
    const char* what;
    // Deferring each creation to the loop keeps the cases apart: an exception left pending by one
    // would otherwise stop the next.
    std::function<jobject()> make;
    const char* exception;
    const char* message;
  } cases[] = {
      {"abstract", [&] { return env->AllocObject(shape); }, "java/lang/InstantiationException",
       "jni.CallShape"},
      {"abstract, constructed",
       [&] { return env->NewObject(shape, method(shape, "<init>", "()V")); },
       "java/lang/InstantiationException", "jni.CallShape"},
      {"interface", [&] { return env->AllocObject(greeter); }, "java/lang/InstantiationException",
       "jni.CallGreeter"},
      {"throwing constructor", [&] { return env->NewObject(values, failing, JNI_TRUE); },
       "java/lang/IllegalStateException", "<null>"},
      {"null class", [&] { return env->AllocObject(NULL); }, "java/lang/NullPointerException",
       "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.make(), nullptr) << c.what;
    EXPECT_EQ(pendingClassName(), c.exception) << c.what;
    EXPECT_EQ(pendingMessage(), c.message) << c.what;
    EXPECT_EQ(ct->stackTop, top) << c.what;
    clearPending();
  }
}

TEST_F(JniCalls, ObjectClassAndInstanceTests) {
  EXPECT_EQ(tarvosaJNI_object(env->GetObjectClass(object)), tarvosaJNI_object(sub));
  // The null object is an instance of any class and raises nothing. A null class is the opposite
  // case below: it answers false and leaves a NullPointerException.
  struct Case {
    jobject obj;
    jclass cls;
    jboolean is;
  } cases[] = {
      {object, values, JNI_TRUE},  {object, greeter, JNI_TRUE}, {plain, sub, JNI_FALSE},
      {plain, greeter, JNI_FALSE}, {NULL, sub, JNI_TRUE},
  };
  for (const Case& c : cases) EXPECT_EQ(env->IsInstanceOf(c.obj, c.cls), c.is);
  EXPECT_EQ(pendingClassName(), "");
  EXPECT_EQ(env->GetObjectClass(NULL), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  EXPECT_EQ(env->IsInstanceOf(object, NULL), JNI_FALSE);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
}

// ---- Method IDs -----------------------------------------------------------------------------

TEST_F(JniCalls, MethodLookupsFollowTheResolutionOrder) {
  // The rows cover an override, an inherited method, one from a superinterface and an inherited
  // static one. Constructors and class initialisers are not inherited, so CallSub fails for both
  // although CallValues has them. A method of the wrong kind, such as the static si asked for as
  // an instance method, counts as not found.
  struct Case {
    const char* cls;
    const char* name;
    const char* signature;
    bool isStatic;
    const char* declaring;  // the class that declares the method found, or the exception
  } cases[] = {
      {"jni/CallSub", "i", "(I)I", false, "jni/CallSub"},
      {"jni/CallSub", "last", "()I", false, "jni/CallValues"},
      {"jni/CallSub", "hello", "()I", false, "jni/CallGreeter"},
      {"jni/CallSub", "staticLast", "()I", true, "jni/CallValues"},
      {"jni/CallValues", "<init>", "(IJ)V", false, "jni/CallValues"},
      {"jni/CallSub", "<init>", "(IJ)V", false, "java/lang/NoSuchMethodError"},
      {"jni/CallValues", "<clinit>", "()V", true, "jni/CallValues"},
      {"jni/CallSub", "<clinit>", "()V", true, "java/lang/NoSuchMethodError"},
      {"jni/CallSub", "si", "(I)I", false, "java/lang/NoSuchMethodError"},
      {"jni/CallValues", "i", "(I)I", true, "java/lang/NoSuchMethodError"},
      {"jni/CallSub", "greet", "(J)I", false, "java/lang/NoSuchMethodError"},
  };
  for (const Case& c : cases) {
    jclass cls = findClass(c.cls);
    jmethodID id = c.isStatic ? env->GetStaticMethodID(cls, c.name, c.signature)
                              : env->GetMethodID(cls, c.name, c.signature);
    // A found method gives its declaring class and a failed lookup its exception, so one string
    // comparison covers both kinds of row.
    std::string found =
        id == NULL ? pendingClassName() : v.nameOf(tarvosaClass_memberClass(methodOf(id)));
    EXPECT_EQ(found, c.declaring) << c.cls << "." << c.name << c.signature;
    clearPending();
  }
  EXPECT_EQ(env->GetMethodID(sub, "greet", "(J)I"), nullptr);
  EXPECT_EQ(pendingMessage(), "jni.CallSub.greet(J)I");
  clearPending();
  // Looking the same method up twice must give the same ID, so callers may keep IDs and compare
  // them.
  EXPECT_EQ(env->GetMethodID(sub, "i", "(I)I"), env->GetMethodID(sub, "i", "(I)I"));
  // The static lookup gets the null name and the instance lookup the null signature, so each
  // function is tried with one of the two.
  for (bool isStatic : {false, true}) {
    jmethodID id = isStatic ? env->GetStaticMethodID(values, NULL, "()I")
                            : env->GetMethodID(values, "last", NULL);
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
    clearPending();
  }
}

TEST_F(JniCalls, AFailedInitialisationIsNotReplacedByNoSuchMethodError) {
  // The handle is made straight from the class object instead of through findClass, which leaves
  // the initialisation to GetStaticMethodID; JNI has that function initialise the class.
  jclass bad = static_cast<jclass>(
      inVM([&] { return tarvosaJNI_handle(v.programClass("jni/CallBadInit")); }));
  EXPECT_EQ(env->GetStaticMethodID(bad, "run", "()V"), nullptr);
  std::string pending = pendingClassName();
  // Needed beside the check below, which would also pass if no exception were pending at all.
  EXPECT_NE(pending, "");
  EXPECT_NE(pending, "java/lang/NoSuchMethodError");
  clearPending();
}

}  // namespace
