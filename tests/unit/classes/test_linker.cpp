// Linking: constant values, implements arrays and their sharing, failures that propagate, and
// the subtype and assignability tests that linked classes answer.
#include "class_writer.h"
#include "classes_fixture.h"

namespace {

TarvosaObject staticRef(ClassesVM& v, TarvosaObject cls, const char* name, const char* descriptor) {
  // A static field of reference type keeps its value in the high value word, the same word that
  // holds the upper half of a long or double.
  return tarvosaClass_objectAt(v.findField(cls, name, descriptor), TARVOSA_FIELD_VALUE_HIGH);
}

// The pair of iface in the class's implements array: its table, or NULL when absent.
TarvosaObject implementsTable(TarvosaObject cls, TarvosaObject iface, int* pairs) {
  TarvosaObject impls = tarvosaClass_objectAt(cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
  TarvosaObject found = NULL;
  *pairs = 0;
  // Pairs lie flat: the interface at an even index, its table right after it. A NULL interface
  // ends the used part, and i + 1 keeps the table's index inside the array. The loop goes on after
  // a match so that a duplicate pair shows in the count.
  for (int32_t i = 0; i + 1 < tarvosaArray_length(impls) && tarvosaArray_getRef(impls, i) != NULL;
       i += 2) {
    if (tarvosaArray_getRef(impls, i) == iface) {
      found = tarvosaArray_getRef(impls, i + 1);
      (*pairs)++;
    }
  }
  return found;
}

}  // namespace

TEST_F(ClassesTest, StoresConstantValuesOfStaticFields) {
  TarvosaObject base = v.linked("cls/Base");
  TarvosaObject constants = v.linked("cls/Constants");
  TarvosaObject text = staticRef(v, base, "TEXT", "Ljava/lang/String;");
  EXPECT_EQ(ClassesVM::javaString(text), "shared text");
  EXPECT_EQ(staticRef(v, constants, "SAME", "Ljava/lang/String;"), text)
      << "one interned string for equal constants";
  TarvosaObject big = v.findField(base, "BIG", "J");
  // A long spans two words: 0x12 high and 0x3456789A low make 0x123456789A.
  EXPECT_EQ(tarvosaClass_wordAt(big, TARVOSA_FIELD_VALUE), 0x3456789Au);
  EXPECT_EQ(tarvosaClass_wordAt(big, TARVOSA_FIELD_VALUE_HIGH), 0x12u);
  TarvosaObject half = v.findField(base, "HALF", "D");
  // 0x3FE00000 is the upper half of the IEEE 754 double 0.5; the float below, 0x3FC00000, is 1.5
  // and fits the one low word.
  EXPECT_EQ(tarvosaClass_wordAt(half, TARVOSA_FIELD_VALUE_HIGH), 0x3FE00000u);
  EXPECT_EQ(tarvosaClass_wordAt(v.findField(base, "SEVEN", "I"), TARVOSA_FIELD_VALUE), 7u);
  EXPECT_EQ(tarvosaClass_wordAt(v.findField(constants, "FLOAT", "F"), TARVOSA_FIELD_VALUE),
            0x3FC00000u);
  EXPECT_EQ(staticRef(v, base, "nothing", "Ljava/lang/Object;"), nullptr);
  EXPECT_EQ(tarvosaClass_state(base), TARVOSA_CLASS_STATE_LOADED);
}

TEST_F(ClassesTest, BuildsOnePairPerInterfaceAndSharesEqualArrays) {
  TarvosaObject twice = v.linked("cls/Twice");
  TarvosaObject task = v.loaded("cls/Task");
  int pairs = 0;
  TarvosaObject table = implementsTable(twice, task, &pairs);
  EXPECT_EQ(pairs, 1) << "Task through two paths is one pair";
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(tarvosaArray_length(table), 2);
  // Table entries follow the interface's method order, run at 0 and size at 1. They hold wrappers,
  // so the method has to be taken out before comparing; size is found in cls/Miranda, not in the
  // class itself.
  EXPECT_EQ(tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, 0)),
            v.findMethod(twice, "run", "()V"));
  EXPECT_EQ(tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, 1)),
            v.findMethod(v.loaded("cls/Miranda"), "size", "()I"));
  EXPECT_TRUE(tarvosaClass_implementsInterface(ct, twice, task));
  EXPECT_FALSE(tarvosaClass_implementsInterface(ct, twice, v.loaded("cls/Greeter")));

  TarvosaObject base = v.linked("cls/Base"), derived = v.linked("cls/Derived"),
                plain = v.linked("cls/Plain");
  // Comparing the array objects themselves proves sharing, where equal contents would not.
  EXPECT_EQ(tarvosaClass_objectAt(derived, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT),
            tarvosaClass_objectAt(base, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT));
  EXPECT_EQ(tarvosaClass_objectAt(plain, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT),
            tarvosaClass_objectAt(base, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT));
  EXPECT_EQ(tarvosaClass_objectAt(v.linked("cls/Mixed"), TARVOSA_CLASS_IMPLS_OR_LINK_NEXT),
            v.vm->emptyByteArray);
}

TEST_F(ClassesTest, AnInterfaceMethodWithoutImplementationHasNoTableEntry) {
  ClassWriter i("gen/WithStatic");
  // In class file flags 0x0601 is a public abstract interface, 0x0401 a public abstract method and
  // 0x0009 a public static one, whose body is the single opcode 0xB1, return.
  i.access = 0x0601;
  i.method(0x0401, "m", "()V");
  i.method(0x0009, "s", "()V").attributes.push_back(i.code(0, 0, {0xB1}));
  TarvosaObject iface = NULL, cls = NULL;
  ASSERT_EQ(v.define(i.bytes(), &iface), 0) << v.message();
  ClassWriter c("gen/Implementor");
  // Public, super and abstract: being abstract lets the class leave m without a body.
  c.access = 0x0421;
  c.addInterface("gen/WithStatic");
  ASSERT_EQ(v.define(c.bytes(), &cls), 0) << v.message();
  ASSERT_EQ(tarvosaLoader_linkClass(ct, cls), 0) << v.message();
  int pairs = 0;
  TarvosaObject table = implementsTable(cls, iface, &pairs);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(tarvosaArray_getRef(table, 0), nullptr) << "m: the abstract copy in the class's table";
  EXPECT_EQ(tarvosaArray_getRef(table, 1), nullptr) << "s: nothing implements it";
}

TEST_F(ClassesTest, ASuperClassThatFailedFailsTheLinkOfItsSubclass) {
  TarvosaObject broken = NULL, heir = NULL;
  ASSERT_EQ(v.define(ClassWriter("gen/Broken").bytes(), &broken), 0);
  // The heir is defined while its super class is still intact, so the stored error can first show
  // up when it is linked.
  ASSERT_EQ(v.define(ClassWriter("gen/Heir", "gen/Broken").bytes(), &heir), 0) << v.message();
  tarvosaClass_setErrorState(ct, broken, TARVOSA_ERROR_CLASS_FORMAT,
                             tarvosaString_fromCString(ct, "stored"), NULL);
  EXPECT_EQ(tarvosaLoader_linkClass(ct, heir), TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "stored");
  EXPECT_EQ(tarvosaClass_state(heir), TARVOSA_CLASS_STATE_ERROR);
  EXPECT_EQ(tarvosaClass_errorCode(heir), TARVOSA_ERROR_CLASS_FORMAT);
  tarvosaClass_setState(heir, TARVOSA_CLASS_STATE_LOADED);
  EXPECT_EQ(tarvosaClass_state(heir), TARVOSA_CLASS_STATE_ERROR) << "ERROR is final";
  EXPECT_EQ(tarvosaLoader_linkClass(ct, heir), TARVOSA_ERROR_CLASS_FORMAT)
      << "re-raised on every link";
}

TEST_F(ClassesTest, AClassWhoseInitialisationFailedCountsAsLinked) {
  TarvosaObject cls = v.linked("cls/Mixed");
  // An initialiser runs after linking, so this error code, unlike the class format error above,
  // must not make the link fail or raise anything.
  tarvosaClass_setErrorState(ct, cls, TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER,
                             tarvosaString_fromCString(ct, "x"), NULL);
  EXPECT_EQ(tarvosaLoader_linkClass(ct, cls), 0);
  EXPECT_EQ(ct->vmErrorCode, 0);
}

// Defined before or after its super class failed to initialise, a subclass links; only its own
// initialisation meets the super class's error.
TEST_F(ClassesTest, ASuperClassWhoseInitialisationFailedLinksItsSubclass) {
  for (bool definedFirst : {true, false}) {
    // Each round needs its own names, since defining a second class of the same name is refused.
    std::string base = definedFirst ? "gen/FailedBaseA" : "gen/FailedBaseB";
    TarvosaObject failed = NULL, heir = NULL;
    ASSERT_EQ(v.define(ClassWriter(base).bytes(), &failed), 0) << v.message();
    ASSERT_EQ(tarvosaLoader_linkClass(ct, failed), 0);
    ClassWriter heirClass(base + "Heir", base);
    if (definedFirst) {
      ASSERT_EQ(v.define(heirClass.bytes(), &heir), 0) << v.message();
    }
    tarvosaClass_setErrorState(ct, failed, TARVOSA_ERROR_EXCEPTION_IN_INITIALIZER,
                               tarvosaString_fromCString(ct, "x"), NULL);
    if (!definedFirst) {
      ASSERT_EQ(v.define(heirClass.bytes(), &heir), 0) << v.message();
    }
    EXPECT_EQ(tarvosaLoader_linkClass(ct, heir), 0) << base << ": " << v.message();
    EXPECT_EQ(tarvosaClass_state(heir), TARVOSA_CLASS_STATE_LOADED) << base;
  }
}

TEST_F(ClassesTest, MarksInterruptibleMethods) {
  v.vm->slots[TARVOSA_SLOT_ASYNC_INTERRUPTED] = static_cast<TarvosaWord>(-1);
  ClassWriter w("gen/Interruptible");
  // The payload of an Exceptions attribute is a two-byte count followed by that many two-byte
  // constant pool indices. The class looked for is the second of the two, so looking at the first
  // alone would miss it.
  ClassWriter::Attribute throws{"Exceptions", {}};
  ClassWriter::put2(throws.payload, 2);
  ClassWriter::put2(throws.payload, w.cls("java/io/IOException"));
  ClassWriter::put2(throws.payload, w.cls("javax/realtime/AsynchronouslyInterruptedException"));
  w.method(0x0401, "waits", "()V").attributes.push_back(throws);
  w.method(0x0401, "plain", "()V");
  // Both methods are abstract and carry no code, so the class must be abstract too; the flag has
  // to be set before bytes() writes the class.
  w.access = 0x0421;
  TarvosaObject cls = v.defineAndLink(w.bytes());
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(tarvosaClass_memberFlags(v.findMethod(cls, "waits", "()V")) &
              ACC_TARVOSA_INTERRUPTIBLE);
  EXPECT_FALSE(tarvosaClass_memberFlags(v.findMethod(cls, "plain", "()V")) &
               ACC_TARVOSA_INTERRUPTIBLE);
}

TEST_F(ClassesTest, AnswersSubtypeAndAssignabilityQuestions) {
  TarvosaObject object = v.linked("java/lang/Object");
  // The slots are filled before the cases run, with the classes that the first three cases name as
  // targets of an array.
  v.vm->slots[TARVOSA_SLOT_OBJECT] = tarvosaGC_toWord(object);
  v.vm->slots[TARVOSA_SLOT_CLONEABLE] = tarvosaGC_toWord(v.linked("java/lang/Cloneable"));
  v.vm->slots[TARVOSA_SLOT_SERIALIZABLE] = tarvosaGC_toWord(v.linked("java/io/Serializable"));
  // The primitive slots run boolean, char, float, double, byte, short, int, long, so 6 is int and
  // 7 is long.
  TarvosaObject intArray = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 6);
  TarvosaObject longArray = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 7);
  // Arrays of references convert by element: String[][] goes to Object[] because a String[] is
  // itself an Object, while Object[] does not go to String[].
  struct Case {
    const char* s;
    const char* t;
    int32_t assignable;
  } cases[] = {
      {"[I", "java/lang/Object", 1},
      {"[I", "java/lang/Cloneable", 1},
      {"[I", "java/io/Serializable", 1},
      {"[[Ljava/lang/String;", "[[Ljava/lang/Object;", 1},
      {"[[Ljava/lang/String;", "[Ljava/lang/Object;", 1},
      {"[Ljava/lang/Object;", "[Ljava/lang/String;", 0},
      {"cls/Plain", "cls/Base", 1},
      {"cls/Base", "cls/Plain", 0},
      {"cls/Plain", "cls/Marker", 1},
      {"cls/Loud", "cls/Greeter", 1},
      {"cls/Loud", "java/lang/Object", 1},
      {"cls/Greeter", "cls/Base", 0},
      {"cls/Twice", "cls/Task", 1},
      {"cls/Mixed", "cls/Task", 0},
  };
  for (const Case& c : cases) {
    TarvosaObject s = v.linked(c.s), t = v.linked(c.t);
    EXPECT_EQ(tarvosaClass_isAssignableTo(ct, s, t), c.assignable) << c.s << " to " << c.t;
    // An interface as source, such as cls/Greeter, is asked about assignability alone; for the
    // other sources both questions must give the same answer.
    if (!tarvosaClass_isInterface(s)) {
      EXPECT_EQ(tarvosaClass_isSubtypeOf(ct, s, t), c.assignable) << c.s << " <: " << c.t;
    }
  }
  // Arrays of primitives do not convert into each other, and the primitive class int is not
  // assignable even to Object.
  EXPECT_EQ(tarvosaClass_isAssignableTo(ct, intArray, longArray), 0);
  EXPECT_EQ(tarvosaClass_isAssignableTo(
                ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + 6), object),
            0);
}
