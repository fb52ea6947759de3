// Class's natives over the engine's program image: primitive classes, names and modifiers (with
// the inner-class entry's access bits), super types, inner-class data, the member walk,
// forName0, verify, assertion status and the constant-pool holder.
#include <algorithm>
#include <vector>

#include "natives/natives_fixture.h"
#include "tarvosa/cpool.h"

extern "C" {
// The argument after the context is the receiver for an instance method such as getSuperclass, and
// the first Java argument for a static one such as forName0. C linkage does not check these types,
// so they have to be kept in step with the definitions by hand.
TarvosaObject Tar_java_lang_Class_getPrimitiveClass(TarvosaThreadContext*, uint32_t);
TarvosaObject Tar_java_lang_Class_getName0(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_Class_getModifiers0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getSuperclass(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_Class_isAssignableFrom(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
int32_t Tar_java_lang_Class_numInterfaces(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getInterface(TarvosaThreadContext*, TarvosaObject, int32_t);
TarvosaObject Tar_java_lang_Class_getDeclaringClass0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getEnclosingMethod0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getNextField(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getNextRoutine(TarvosaThreadContext*, TarvosaObject,
                                                 TarvosaObject);
TarvosaObject Tar_java_lang_Class_getFeatureName(TarvosaThreadContext*, TarvosaObject,
                                                 TarvosaObject);
TarvosaObject Tar_java_lang_Class_getFeatureDescriptor(TarvosaThreadContext*, TarvosaObject,
                                                       TarvosaObject);
int32_t Tar_java_lang_Class_getFeatureAccessFlags(TarvosaThreadContext*, TarvosaObject,
                                                  TarvosaObject, int32_t);
TarvosaObject Tar_java_lang_Class_getFeatureExceptionTypes(TarvosaThreadContext*, TarvosaObject,
                                                           TarvosaObject);
TarvosaObject Tar_java_lang_Class_forName0(TarvosaThreadContext*, TarvosaObject, int32_t,
                                           TarvosaObject, int32_t);
void Tar_java_lang_Class_verify(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_Class_desiredAssertionStatus0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getCpoolData(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Class_nativeThrowException(TarvosaThreadContext*, TarvosaObject);
int32_t Tar_java_lang_Class_getMethodSlot(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
}

namespace {

// cls and string pass what they return through v.keep, so a test can hold several objects while it
// allocates more.
class ClassNatives : public NativesTest {
 protected:
  TarvosaObject cls(const char* name) { return v.keep(v.programClass(name)); }
  TarvosaObject string(const char* text) { return v.keep(tarvosaString_fromCString(ct, text)); }
  // Writes a missing class as "<null>", so the tables can state a null result as text beside real
  // names.
  std::string name(TarvosaObject c) {
    return c == NULL ? "<null>" : ClassesVM::javaString(Tar_java_lang_Class_getName0(ct, c));
  }
};

TEST_F(ClassNatives, PrimitiveClassesByDescriptorLetter) {
  const char* letters = "ZCFDBSIJV";
  for (int32_t i = 0; letters[i] != '\0'; i++) {
    EXPECT_EQ(Tar_java_lang_Class_getPrimitiveClass(ct, letters[i]),
              tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i))
        << letters[i];
  }
  TarvosaObject voidClass = Tar_java_lang_Class_getPrimitiveClass(ct, 'V');
  ASSERT_NE(voidClass, nullptr);
  EXPECT_EQ(tarvosaClass_typeId(voidClass), TYPE_ID_VOID);
  // The last value is 0x149, whose low byte is 'I'. A lookup that cut its argument to eight bits
  // would wrongly answer int for it.
  for (uint32_t other : {uint32_t('L'), uint32_t('['), uint32_t('X'), 0u, 0x100u + 'I'})
    EXPECT_EQ(Tar_java_lang_Class_getPrimitiveClass(ct, other), nullptr) << other;
}

// A nested class's public, private, protected and static come from its inner-class entry.
TEST_F(ClassNatives, ModifiersTakeAccessBitsFromTheInnerClassEntry) {
  // A class file's own access flags have no private or static, so Hidden can report them just from
  // its inner-class entry. The comparison is exact: a bit like ACC_SUPER, which is no Java
  // modifier, would fail the row for TypeChecks.
  struct {
    const char* cls;
    int32_t modifiers;
  } cases[] = {
      {"prog/TypeChecks", int32_t(ACC_FINAL)},
      {"prog/TypeChecks$Dog", int32_t(ACC_STATIC)},
      {"prog/TypeChecks$Hidden", int32_t(ACC_PRIVATE | ACC_STATIC | ACC_FINAL)},
      {"prog/TypeChecks$Animal", int32_t(ACC_STATIC | ACC_INTERFACE | ACC_ABSTRACT)},
      {"java/lang/Object", int32_t(ACC_PUBLIC)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tar_java_lang_Class_getModifiers0(ct, cls(c.cls)), c.modifiers) << c.cls;
}

TEST_F(ClassNatives, NamesAreDottedHeapStrings) {
  // Slashes become dots, while the $ between outer and nested class stays.
  EXPECT_EQ(name(cls("prog/TypeChecks$Dog")), "prog.TypeChecks$Dog");
  EXPECT_EQ(name(Tar_java_lang_Class_getPrimitiveClass(ct, 'I')), "int");
}

TEST_F(ClassNatives, SuperclassesAndInterfaces) {
  TarvosaObject dog = cls("prog/TypeChecks$Dog");
  // Pet is an interface. Its class file has to name java/lang/Object as the super class, but
  // Java's getSuperclass answers null for an interface, as it does for Object and for primitive
  // types.
  struct {
    TarvosaObject cls;
    const char* super;
  } cases[] = {
      {cls("prog/TypeChecks$Puppy"), "prog.TypeChecks$Dog"},
      {dog, "java.lang.Object"},
      {cls("prog/TypeChecks$Pet"), "<null>"},
      {cls("java/lang/Object"), "<null>"},
      {Tar_java_lang_Class_getPrimitiveClass(ct, 'I'), "<null>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(name(Tar_java_lang_Class_getSuperclass(ct, c.cls)), c.super) << name(c.cls);
  // An ASSERT, because the next line asks for interface 0 and needs it to exist.
  ASSERT_EQ(Tar_java_lang_Class_numInterfaces(ct, dog), 1);
  EXPECT_EQ(name(Tar_java_lang_Class_getInterface(ct, dog, 0)), "prog.TypeChecks$Pet");
}

TEST_F(ClassNatives, AssignabilityAndItsNullCheck) {
  TarvosaObject animal = cls("prog/TypeChecks$Animal"), dog = cls("prog/TypeChecks$Dog");
  TarvosaObject puppy = cls("prog/TypeChecks$Puppy"), rock = cls("prog/TypeChecks$Rock");
  // The first class is the target and the second the source: a Puppy may be stored in an Animal.
  // The swapped pair below, Puppy from Dog, has to be false.
  EXPECT_TRUE(Tar_java_lang_Class_isAssignableFrom(ct, animal, puppy));
  EXPECT_TRUE(Tar_java_lang_Class_isAssignableFrom(ct, dog, dog));
  EXPECT_FALSE(Tar_java_lang_Class_isAssignableFrom(ct, puppy, dog));
  EXPECT_FALSE(Tar_java_lang_Class_isAssignableFrom(ct, animal, rock));
  // A null argument is an exception, not a plain false.
  expectThrows([&] { Tar_java_lang_Class_isAssignableFrom(ct, dog, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
}

TEST_F(ClassNatives, DeclaringClassComesFromTheOwnInnerClassEntry) {
  EXPECT_EQ(name(Tar_java_lang_Class_getDeclaringClass0(ct, cls("prog/TypeChecks$Hidden"))),
            "prog.TypeChecks");
  EXPECT_EQ(Tar_java_lang_Class_getDeclaringClass0(ct, cls("prog/TypeChecks")), nullptr);
  // Dog is a member class. An enclosing method is recorded for local and anonymous classes, so
  // there is none to report here.
  EXPECT_EQ(Tar_java_lang_Class_getEnclosingMethod0(ct, cls("prog/TypeChecks$Dog")), nullptr);
}

TEST_F(ClassNatives, MemberWalkGivesEveryFieldAndMethod) {
  TarvosaObject base = cls("prog/Fields$Base");
  std::vector<std::string> fields;
  // Passing NULL starts the walk, passing the last record continues it, and a NULL result ends it.
  // The walk keeps no other position, so the record handed back has to be one that it gave out for
  // this class.
  for (TarvosaObject f = Tar_java_lang_Class_getNextField(ct, base, NULL); f != NULL;
       f = Tar_java_lang_Class_getNextField(ct, base, f)) {
    fields.push_back(ClassesVM::javaString(Tar_java_lang_Class_getFeatureName(ct, base, f)) + " " +
                     ClassesVM::javaString(Tar_java_lang_Class_getFeatureDescriptor(ct, base, f)));
  }
  // Sorted so that the test does not depend on the order in which the class links its fields. "s
  // S" comes before "shadow I" because a space sorts before a letter.
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ(fields, (std::vector<std::string>{"b B", "c C", "d D", "f F", "i I", "j J",
                                              "o Ljava/lang/Object;", "s S", "shadow I", "z Z"}));
  // The constructor is the one routine of Base, so the second step already ends the walk. It also
  // shows that <init> is handed out here along with ordinary methods.
  TarvosaObject method = Tar_java_lang_Class_getNextRoutine(ct, base, NULL);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(ClassesVM::javaString(Tar_java_lang_Class_getFeatureName(ct, base, method)), "<init>");
  EXPECT_EQ(Tar_java_lang_Class_getNextRoutine(ct, base, method), nullptr);
}

// A Method's slot, as reflective invocation reads it back, names the method it was made for.
TEST_F(ClassNatives, MethodSlotsReadBackAsTheirMethod) {
  TarvosaObject calls = cls("prog/Calls");
  int32_t count = 0;
  for (TarvosaObject m = Tar_java_lang_Class_getNextRoutine(ct, calls, NULL); m != NULL;
       m = Tar_java_lang_Class_getNextRoutine(ct, calls, m)) {
    // The slot is an int in Java, so the wrapper's reference has to survive as 32 bits. It is read
    // back as an unsigned word, turned into a block and followed to the method.
    int32_t slot = Tar_java_lang_Class_getMethodSlot(ct, calls, m);
    EXPECT_EQ(tarvosaClass_wrapperMethod(tarvosaGC_toBlock(static_cast<TarvosaWord>(slot))), m);
    count++;
  }
  // An empty walk would pass the loop without checking anything, so the number of methods is
  // tested too.
  EXPECT_GT(count, 2);
}

// Flags reach Java masked: a field loses native and strict but keeps enum; a method loses the
// VM's own bits.
TEST_F(ClassNatives, FeatureAccessFlagsAreMaskedPerKind) {
  // One record serves both kinds, because the flags word and isMethod decide the result in these
  // cases. The class argument can therefore be NULL.
  TarvosaObject record = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_FIELD_WORDS));
  struct {
    uint32_t flags;
    // Chooses the mask. ACC_STRICT and ACC_NATIVE are dropped in the first row, where it is 0, and
    // kept in the third, where it is 1. In the second row the field's type id shares the flags
    // word and has to vanish from the result.
    int32_t isMethod, reported;
  } cases[] = {
      {ACC_ENUM | ACC_STRICT | ACC_NATIVE | ACC_PRIVATE, 0, int32_t(ACC_ENUM | ACC_PRIVATE)},
      {(TYPE_ID_INT << TARVOSA_FIELD_TYPE_SHIFT) | ACC_VOLATILE, 0, int32_t(ACC_VOLATILE)},
      {ACC_STRICT | ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY | ACC_IN_IMAGE, 1,
       int32_t(ACC_STRICT | ACC_NATIVE)},
      {ACC_TARVOSA_INTERRUPTIBLE | ACC_SYNTHETIC | ACC_VARARGS, 1,
       int32_t(ACC_SYNTHETIC | ACC_VARARGS)},
  };
  for (const auto& c : cases) {
    tarvosaGC_setField(record, TARVOSA_MEMBER_FLAGS, c.flags);
    EXPECT_EQ(Tar_java_lang_Class_getFeatureAccessFlags(ct, NULL, record, c.isMethod), c.reported)
        << std::hex << c.flags;
  }
}

TEST_F(ClassNatives, DeclaredExceptionTypesAreResolvedClasses) {
  TarvosaObject exceptions = cls("prog/Exceptions");
  TarvosaObject checked = v.findMethod(exceptions, "checked", "(Z)V");
  ASSERT_NE(checked, nullptr);
  // The names in the throws clause come back as classes and not as strings, so this call may have
  // to load them.
  TarvosaObject types = Tar_java_lang_Class_getFeatureExceptionTypes(ct, exceptions, checked);
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(tarvosaArray_length(types), 1);
  EXPECT_EQ(name(tarvosaArray_getRef(types, 0)), "prog.Exceptions$Checked");
  TarvosaObject main = v.findMethod(cls("prog/Arith"), "main", "()I");
  // A method that declares no exceptions gives null and not an empty array, so callers have to
  // test for it.
  EXPECT_EQ(Tar_java_lang_Class_getFeatureExceptionTypes(ct, NULL, main), nullptr);
}

TEST_F(ClassNatives, ForNameFindsClassesButNoPrimitiveTypes) {
  TarvosaObject found = Tar_java_lang_Class_forName0(ct, string("java.lang.String"), 0, NULL, 1);
  // Compared by identity: the lookup has to return the VM's own String class and not load a second
  // one.
  EXPECT_EQ(found, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_STRING));
  // "int" is looked up like any other class name. Primitive classes are reached through
  // getPrimitiveClass instead.
  expectThrows([&] { Tar_java_lang_Class_forName0(ct, string("int"), 0, NULL, 1); },
               TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION, "int");
  expectThrows([&] { Tar_java_lang_Class_forName0(ct, NULL, 0, NULL, 1); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
  // Asks for some exception and leaves its class open.
  EXPECT_NE(
      thrownBy(ct, [&] { Tar_java_lang_Class_forName0(ct, string("prog.Absent"), 0, NULL, 1); }),
      nullptr);
}

TEST_F(ClassNatives, ForNameInitialisesOnlyWhenAsked) {
  TarvosaObject rock = Tar_java_lang_Class_forName0(ct, string("prog.TypeChecks$Rock"), 0, NULL, 1);
  ASSERT_NE(rock, nullptr);
  // The first call passed 0 for initialisation, so the class stops at loaded. This holds as long
  // as nothing earlier in the test has used Rock.
  EXPECT_EQ(tarvosaClass_state(rock), TARVOSA_CLASS_STATE_LOADED);
  // Uses a name with slashes and a last argument of 0, where the first call used dots and 1. It
  // has to find the same class object and, this time, initialise it.
  EXPECT_EQ(Tar_java_lang_Class_forName0(ct, string("prog/TypeChecks$Rock"), 1, NULL, 0), rock);
  EXPECT_EQ(tarvosaClass_state(rock), TARVOSA_CLASS_STATE_INITIALIZED);
}

TEST_F(ClassNatives, VerifyAcceptsLinkedClassesAndNamesAClassInError) {
  TarvosaObject dog = cls("prog/TypeChecks$Dog");
  EXPECT_EQ(thrownBy(ct, [&] { Tar_java_lang_Class_verify(ct, dog); }), nullptr);
  // The state is set by hand, so no failing static initialiser is needed. The class itself is
  // sound, which shows that verify goes by the state.
  tarvosaClass_setState(dog, TARVOSA_CLASS_STATE_ERROR);
  expectThrows([&] { Tar_java_lang_Class_verify(ct, dog); }, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR,
               "prog.TypeChecks$Dog");
}

TEST_F(ClassNatives, AssertionStatusFollowsTheLoaderSwitch) {
  TarvosaObject boot = cls("prog/TypeChecks");
  TarvosaObject loaded = NULL;
  // Defined through a loader of its own, while TypeChecks comes from the program image. The two
  // switches below are told apart by that difference.
  ASSERT_EQ(v.define(testClassBytes("cls/Marker"), &loaded, v.keep(v.newLoader())), 0);
  // enableAssertions governs the class with a loader and enableSystemAssertions the other one.
  // They start out different, so reading the wrong switch would turn both results around.
  v.vm->config.enableAssertions = 1;
  v.vm->config.enableSystemAssertions = 0;
  EXPECT_TRUE(Tar_java_lang_Class_desiredAssertionStatus0(ct, loaded));
  EXPECT_FALSE(Tar_java_lang_Class_desiredAssertionStatus0(ct, boot));
  v.vm->config.enableSystemAssertions = 1;
  EXPECT_TRUE(Tar_java_lang_Class_desiredAssertionStatus0(ct, boot));
  // Both switches are on by now, and a primitive class still answers false.
  EXPECT_FALSE(Tar_java_lang_Class_desiredAssertionStatus0(
      ct, Tar_java_lang_Class_getPrimitiveClass(ct, 'I')));
}

TEST_F(ClassNatives, CpoolHolderIsAnObjectKeepingThePool) {
  TarvosaObject dog = cls("prog/TypeChecks$Dog");
  TarvosaObject holder = Tar_java_lang_Class_getCpoolData(ct, dog);
  ASSERT_NE(holder, nullptr);
  // Java code sees a plain java.lang.Object. That class declares no fields, so the pool in word 3
  // is reachable by native code that knows the position, and not through Java field access.
  EXPECT_EQ(tarvosaObject_class(holder), tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT));
  EXPECT_EQ(tarvosaClass_objectAt(holder, 3), tarvosaClass_cpool(dog));
}

TEST_F(ClassNatives, ThrowingNullIsANullPointerException) {
  // Matches Java's throw statement, where throwing null raises a NullPointerException in its
  // place.
  expectThrows([&] { Tar_java_lang_Class_nativeThrowException(ct, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
}

}  // namespace
