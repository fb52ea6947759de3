// Method tables: overriding by name and descriptor, new slots, shared tables, the finalizer slot,
// default, miranda and conflicting interface methods; from the image and from class files alike.
#include "class_writer.h"
#include "classes_fixture.h"

namespace {

// The class part is the one the method record itself names, not the class whose table was
// searched. That lets the tests tell who owns a slot: slot `b` of cls/Derived reads
// "cls/Derived.b()V" when overridden and would read "cls/Base.b()V" if merely inherited.
std::string methodText(ClassesVM& v, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(v.ct, method, &name, &signature);
  return v.nameOf(tarvosaClass_memberClass(method)) + "." + v.text(name) + v.text(signature);
}

// Scans from slot 0 and returns the lowest match, or -1 if there is none. Where a table holds two
// methods of the same name and descriptor, the super class's earlier slot is the one reported.
int32_t slotOf(ClassesVM& v, TarvosaObject cls, const char* name, const char* signature) {
  for (int32_t s = 0; s < v.tableLength(cls); s++) {
    if (tarvosaClass_memberMatches(v.ct, v.slotMethod(cls, s), name, signature)) return s;
  }
  return -1;
}

// The classes that a stand-in loader knows before a test class is defined from its class file.
const std::vector<std::string> kSeed = {
    "java/lang/Object", "cls/Marker", "cls/Base",     "cls/Derived", "cls/Greeter",
    "cls/Loud",         "cls/Other",  "cls/HasGreet", "cls/Task",    "cls/Miranda"};

}  // namespace

// Each TEST_P body runs once per parameter value with identical expectations, so both ways of
// building a table must give the same layout.
class MethodTableTest : public ClassesTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The class from the image, or (parameter true) from its class file through another loader.
  TarvosaObject classNamed(const std::string& name) {
    if (!GetParam()) return v.linked(name);
    // Created on first use and then kept for the rest of the test, so that a class defined by an
    // earlier call serves as super class or interface of a later one.
    if (loader == NULL) loader = v.newLoader(kSeed);
    TarvosaObject cls = tarvosaLoader_findLoadedClass(ct, loader, v.utf8(name));
    // A name the loader already knows is reused; the others, such as cls/Plain, are defined from
    // their class file bytes.
    if (cls == NULL) {
      EXPECT_EQ(v.define(testClassBytes(name), &cls, loader), 0) << name << ": " << v.message();
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // definition `cls` may still be NULL, so linking is skipped and the caller receives NULL.
    if (cls != NULL) {
      EXPECT_EQ(tarvosaLoader_linkClass(ct, cls), 0) << v.message();
    }
    return cls;
  }
  TarvosaObject loader = NULL;
};

TEST_P(MethodTableTest, OverridesTakeTheSuperSlotAndNewMethodsFollow) {
  TarvosaObject object = v.linked("java/lang/Object");
  TarvosaObject base = classNamed("cls/Base");
  TarvosaObject derived = classNamed("cls/Derived");
  ASSERT_NE(derived, nullptr);
  // The VM records one slot number for finalize()V, taken from Object. An override must land in
  // that same slot, as any table can then be asked for its finalizer by this index.
  EXPECT_EQ(slotOf(v, object, "finalize", "()V"), v.vm->finalizeSlot);
  EXPECT_EQ(slotOf(v, base, "finalize", "()V"), v.vm->finalizeSlot);
  EXPECT_EQ(methodText(v, v.slotMethod(base, v.vm->finalizeSlot)), "cls/Base.finalize()V");
  EXPECT_TRUE(tarvosaClass_flags(base) & ACC_HAS_FINALIZER);
  EXPECT_TRUE(tarvosaClass_flags(derived) & ACC_HAS_FINALIZER)
      << "received from the super class when linked";
  // The index comes from the super class and is then expected in three places: the search of
  // Derived's table, the record stored there, and the index kept in the method record itself.
  int32_t b = slotOf(v, base, "b", "()V");
  EXPECT_EQ(slotOf(v, derived, "b", "()V"), b);
  EXPECT_EQ(methodText(v, v.slotMethod(derived, b)), "cls/Derived.b()V");
  EXPECT_EQ(tarvosaClass_methodTableIndex(v.findMethod(derived, "b", "()V")), b);
  // Slots count from 0, so a super table of n entries uses 0 to n-1 and the first method that
  // overrides nothing goes to slot n.
  EXPECT_EQ(slotOf(v, derived, "c", "()V"), v.tableLength(base));
  // These methods have records, but index -1 says that they take no part in table dispatch. The
  // null check comes first because the index is read from the record.
  for (const char* name : {"fin", "secret", "util", "<init>"}) {
    TarvosaObject m = v.findMethod(base, name, "()V");
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(tarvosaClass_methodTableIndex(m), -1) << name << " has no slot";
  }
}

TEST_P(MethodTableTest, AClassThatAddsNoVirtualMethodSharesItsSuperTable) {
  TarvosaObject derived = classNamed("cls/Derived");
  TarvosaObject plain = classNamed("cls/Plain");
  // Compares the array objects themselves, not their contents: an equal copy would fail here.
  EXPECT_EQ(tarvosaClass_objectAt(plain, TARVOSA_CLASS_MT),
            tarvosaClass_objectAt(derived, TARVOSA_CLASS_MT));
  TarvosaObject finalOnly = classNamed("cls/FinalOnly");
  // With no slot needed for `f`, the class adds nothing to the table, which is why the next check
  // can expect Object's own array.
  EXPECT_EQ(tarvosaClass_methodTableIndex(v.findMethod(finalOnly, "f", "()V")), -1)
      << "a direct call";
  EXPECT_EQ(tarvosaClass_objectAt(finalOnly, TARVOSA_CLASS_MT),
            tarvosaClass_objectAt(v.loaded("java/lang/Object"), TARVOSA_CLASS_MT));
}

TEST_P(MethodTableTest, DefaultMethodsOfSubInterfacesAndClassesWin) {
  TarvosaObject subWins = classNamed("cls/SubWins");
  int32_t s = slotOf(v, subWins, "greet", "()Ljava/lang/String;");
  // A missing method gives -1, which must not reach slotMethod as an index.
  ASSERT_GE(s, 0);
  EXPECT_EQ(methodText(v, v.slotMethod(subWins, s)), "cls/Loud.greet()Ljava/lang/String;");
  EXPECT_TRUE(tarvosaClass_isDefaultMethod(ct, v.slotMethod(subWins, s)));
  EXPECT_EQ(tarvosaClass_methodTableIndex(v.slotMethod(subWins, s)), s)
      << "a private copy carries its slot";
  TarvosaObject classWins = classNamed("cls/ClassWins");
  // The inherited class method is expected in the slot although an interface offers a default for
  // the same name and descriptor.
  s = slotOf(v, classWins, "greet", "()Ljava/lang/String;");
  EXPECT_EQ(methodText(v, v.slotMethod(classWins, s)), "cls/HasGreet.greet()Ljava/lang/String;");
}

TEST_P(MethodTableTest, UnrelatedDefaultsMakeTheSlotAbstractWithTheConflict) {
  TarvosaObject conflict = classNamed("cls/Conflict");
  int32_t s = slotOf(v, conflict, "greet", "()Ljava/lang/String;");
  ASSERT_GE(s, 0);
  TarvosaObject m = v.slotMethod(conflict, s);
  // The slot holds an abstract record, and the text describing the conflict hangs on that record's
  // call sites field, with class names written with dots.
  EXPECT_TRUE(tarvosaClass_memberFlags(m) & ACC_ABSTRACT);
  EXPECT_EQ(ClassesVM::javaString(tarvosaClass_objectAt(m, TARVOSA_METHOD_CALL_SITES)),
            "Conflicting default methods cls.Greeter.greet()Ljava.lang.String; and "
            "cls.Other.greet()Ljava.lang.String;");
  TarvosaObject greeter = v.loaded("cls/Greeter");
  // The flag must be set on the class's copy alone. Marking the interface's record would turn the
  // default abstract for every other class that implements cls/Greeter.
  EXPECT_FALSE(tarvosaClass_memberFlags(v.findMethod(greeter, "greet", "()Ljava/lang/String;")) &
               ACC_ABSTRACT)
      << "the interface's own method is untouched";
}

TEST_P(MethodTableTest, InterfaceMethodsWithoutImplementationGetAbstractCopies) {
  TarvosaObject miranda = classNamed("cls/Miranda");
  int32_t run = slotOf(v, miranda, "run", "()V");
  ASSERT_GE(run, 0);
  TarvosaObject copy = v.slotMethod(miranda, run);
  // The copy still names the interface as its class, so the text alone cannot show that it is a
  // copy; the identity check that follows does.
  EXPECT_EQ(methodText(v, copy), "cls/Task.run()V");
  EXPECT_NE(copy, v.findMethod(v.loaded("cls/Task"), "run", "()V")) << "a record of its own";
  EXPECT_TRUE(tarvosaClass_memberFlags(copy) & ACC_ABSTRACT);
  TarvosaObject twice = classNamed("cls/Twice");
  // The slot number found in cls/Miranda is used unchanged for its subclass: implementing the
  // method replaces the abstract copy in place instead of adding a slot.
  EXPECT_EQ(methodText(v, v.slotMethod(twice, run)), "cls/Twice.run()V");
  EXPECT_EQ(methodText(v, v.slotMethod(miranda, run)), "cls/Task.run()V")
      << "the super class's dispatch stays";
}

INSTANTIATE_TEST_SUITE_P(ImageAndClassFile, MethodTableTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The returned text becomes the suffix of the test name, so one source
                           // can be picked with a filter ending in "/ClassFile".
                           return info.param ? "ClassFile" : "Image";
                         });

TEST_F(ClassesTest, PackagePrivateMethodsOfOtherPackagesAreNotOverridden) {
  TarvosaObject base = v.linked("cls/Base");
  TarvosaObject outsider = v.linked("clsx/Outsider");
  int32_t basePkg = slotOf(v, base, "pkg", "()V");
  EXPECT_EQ(methodText(v, v.slotMethod(outsider, basePkg)), "cls/Base.pkg()V");
  // Both `pkg` methods are in this table and slotOf would stop at the inherited one, so the new
  // slot is addressed by position, the first after the super class's entries.
  EXPECT_EQ(methodText(v, v.slotMethod(outsider, v.tableLength(base))), "clsx/Outsider.pkg()V");
}

TEST_F(ClassesTest, AClosedMethodCannotBeOverridden) {
  TarvosaObject base = v.linked("cls/Base");
  TarvosaObject b = v.findMethod(base, "b", "()V");
  // Sets the flag on the record of the already linked super class, before the subclass is defined,
  // since the check is expected during that definition.
  tarvosaGC_setField(b, TARVOSA_MEMBER_FLAGS, tarvosaClass_memberFlags(b) | ACC_TARVOSA_CLOSED);
  // Knows cls/Base but not cls/Derived, so Derived is built from its class file against the
  // changed super class.
  TarvosaObject loader = v.newLoader({"java/lang/Object", "cls/Base"});
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define(testClassBytes("cls/Derived"), &cls, loader), TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "method 'cls.Derived.b()V' redefines method in closed application.");
}

// A class file that shares its super class's table until default methods are added, and one
// whose default conflicts with a copy its super class owns: the super class keeps its dispatch.
TEST_F(ClassesTest, AddingDefaultMethodsNeverChangesTheSuperClassTable) {
  TarvosaObject base = v.linked("cls/Base");
  TarvosaObject baseTable = tarvosaClass_objectAt(base, TARVOSA_CLASS_MT);
  int32_t baseLength = v.tableLength(base);
  ClassWriter grows("gen/Grows", "cls/Base");
  // The interface brings one method that cls/Base lacks, so the table grows by exactly one slot
  // and can no longer be the shared array.
  grows.addInterface("cls/Greeter");
  TarvosaObject cls = NULL;
  ASSERT_EQ(v.define(grows.bytes(), &cls), 0) << v.message();
  EXPECT_NE(tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT), baseTable);
  EXPECT_EQ(v.tableLength(cls), baseLength + 1);
  EXPECT_EQ(v.tableLength(base), baseLength);
  EXPECT_EQ(tarvosaClass_objectAt(base, TARVOSA_CLASS_MT), baseTable);

  TarvosaObject subWins = v.linked("cls/SubWins");
  int32_t slot = slotOf(v, subWins, "greet", "()Ljava/lang/String;");
  // Remembered before the subclass exists, so that the last check can show that the super class's
  // slot still holds this very record.
  TarvosaObject inherited = v.slotMethod(subWins, slot);
  ClassWriter clash("gen/Clash", "cls/SubWins");
  // The inherited slot already holds a default from cls/Loud; cls/Other supplies an unrelated one
  // for the same slot, which makes the conflict.
  clash.addInterface("cls/Other");
  ASSERT_EQ(v.define(clash.bytes(), &cls), 0) << v.message();
  TarvosaObject conflict = v.slotMethod(cls, slot);
  EXPECT_NE(conflict, inherited) << "the conflict is marked on a copy of the class's own";
  EXPECT_TRUE(tarvosaClass_memberFlags(conflict) & ACC_ABSTRACT);
  EXPECT_FALSE(tarvosaClass_memberFlags(inherited) & ACC_ABSTRACT);
  EXPECT_EQ(v.slotMethod(subWins, slot), inherited);
}
