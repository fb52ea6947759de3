// Start-up's well-known classes over the default image: the slots other code reads, the fixed
// layouts and how a mismatch is reported, the signature-polymorphic copies, and the boot packages
// recorded as the boot loader defines classes.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "classes_fixture.h"
#include "tarvosa/interpreter.h"

namespace {

// Loading the well-known classes reads some 250 classes; the stress build collects at every
// allocation, so its heap stays small.
constexpr uint32_t kHeapBytes = kStress ? 6u << 20 : 48u << 20;

// GoogleTest builds a new fixture object for each test, so each one starts its own VM, and what a
// test changes in slots or heap objects does not reach the next.
class WellKnown : public ::testing::Test {
 protected:
  WellKnown() : v(tarvosaImage_classes, kHeapBytes, ClassesVM::kStackSlots, true) {}
  // The outcome of the start is checked here because a fatal assertion cannot be used in a
  // constructor; when it fails in SetUp, the test body is skipped.
  void SetUp() override { ASSERT_EQ(v.startResult, 0) << v.message(); }

  TarvosaObject slot(int s) { return tarvosaVM_slotObject(v.vm, s); }
  std::string className(int s) { return v.nameOf(slot(s)); }
  // Class, name and signature are joined with no mark between name and signature, so a field reads
  // "java/nio/Buffer.addressJ" and a method "java/lang/String.intern()Ljava/lang/String;".
  std::string memberName(TarvosaObject member) {
    TarvosaUTF8 name, signature;
    tarvosaClass_getMemberNameAndSignature(v.ct, member, &name, &signature);
    return v.nameOf(tarvosaClass_memberClass(member)) + "." + v.text(name) + v.text(signature);
  }
  std::string memberName(int s) { return memberName(slot(s)); }
  std::string text(TarvosaObject string) { return ClassesVM::javaString(string); }

  ClassesVM v;
  // Initialised from v, so it has to stay declared after it: members are initialised in the order
  // of their declaration.
  TarvosaThreadContext* ct = v.ct;
};

// Pairs a slot with the text expected for it, which is what className gives for a class and what
// memberName gives for a method or field.
struct SlotName {
  int slot;
  const char* name;
};

TEST_F(WellKnown, ClassSlotsHoldTheirClasses) {
  const SlotName classes[] = {
      {TARVOSA_SLOT_OBJECT, "java/lang/Object"},
      {TARVOSA_SLOT_CLASS, "java/lang/Class"},
      {TARVOSA_SLOT_STRING, "java/lang/String"},
      {TARVOSA_SLOT_THREAD, "java/lang/Thread"},
      {TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "java/lang/NullPointerException"},
      {TARVOSA_SLOT_ERROR, "java/lang/Error"},
      {TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR, "java/lang/BootstrapMethodError"},
      {TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, "javax/realtime/IllegalAssignmentError"},
      {TARVOSA_SLOT_BOX_CLASSES + 7, "java/lang/Double"},
      {TARVOSA_SLOT_DIRECT_BYTE_BUFFER, "java/nio/DirectByteBuffer"},
      {TARVOSA_SLOT_WEAK_GLOBAL_REF, "com/orvel/tarvosa/lang/WeakGlobalRef"},
      {141, "sun/launcher/LauncherHelper"},
      {TARVOSA_SLOT_PRIVILEGED_ACTION_EXCEPTION, "java/security/PrivilegedActionException"},
      {216, "javax/realtime/Clock"},
      {TARVOSA_SLOT_CLASS_ARRAY, "[Ljava/lang/Class;"},
      {TARVOSA_SLOT_STRING_ARRAY, "[Ljava/lang/String;"},
      {TARVOSA_SLOT_PARAMETER_ARRAY, "[Ljava/lang/reflect/Parameter;"},
      {TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 1, "[C"},
      {TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 7, "[J"},
  };
  for (const SlotName& c : classes) {
    // An empty slot ends the test here, before className would look at the null object.
    ASSERT_NE(slot(c.slot), nullptr) << c.slot;
    EXPECT_EQ(className(c.slot), c.name) << c.slot;
  }
  EXPECT_GE(tarvosaClass_state(slot(TARVOSA_SLOT_THREAD)), TARVOSA_CLASS_STATE_LOADED) << "linked";
  // Every slot of 2-218 is set but 163, which names nothing, the stub generator's and
  // Finalizer.runAllFinalizers, which this class library lacks.
  const int absent[] = {85, 86, 163, 184};
  for (int s = 2; s <= 218; s++) {
    // The listed slots are skipped, not checked to be empty, so filling one of them later does not
    // fail this test.
    if (std::find(std::begin(absent), std::end(absent), s) != std::end(absent)) continue;
    // A non-fatal check, so that one run names every slot that was left empty.
    EXPECT_NE(v.vm->slots[s], 0u) << "slot " << s;
  }
  EXPECT_EQ(className(TARVOSA_SLOT_ASYNC_INTERRUPTED),
            "javax/realtime/AsynchronouslyInterruptedException");
}

TEST_F(WellKnown, MemberSlotsHoldTheNamedMembers) {
  const SlotName members[] = {
      {TARVOSA_SLOT_STRING_INTERN, "java/lang/String.intern()Ljava/lang/String;"},
      {TARVOSA_SLOT_REFERENCE_GET, "java/lang/ref/Reference.get()Ljava/lang/Object;"},
      {TARVOSA_SLOT_BUFFER_ADDRESS, "java/nio/Buffer.addressJ"},
      {TARVOSA_SLOT_BUFFER_CAPACITY, "java/nio/Buffer.capacityI"},
      {TARVOSA_SLOT_CLASS_LOADER_LOAD,
       "java/lang/ClassLoader.load(Ljava/lang/LoadLibrary$NativeLibrary;Ljava/lang/String;)V"},
      {120, "com/orvel/tarvosa/lang/ModuleLoader.load(Ljava/lang/String;)J"},
      {TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS_LIST,
       "java/lang/invoke/MethodHandle.invokeWithArguments(Ljava/util/List;)Ljava/lang/Object;"},
      {TARVOSA_SLOT_BOX_VALUES + 5, "java/lang/Long.valueJ"},
      {217, "javax/realtime/Clock.clockId_I"},
  };
  for (const SlotName& m : members) {
    ASSERT_NE(slot(m.slot), nullptr) << m.slot;
    EXPECT_EQ(memberName(m.slot), m.name) << m.slot;
  }
  // Word indexes: the field's byte offset / 4.
  TarvosaObject clockId = slot(217);
  // The index slot holds a plain number, so it is read from the raw slot words and not through
  // slot(). A field at byte offset 28, for example, has word index 7.
  EXPECT_EQ(v.vm->slots[TARVOSA_SLOT_CLOCK_ID_INDEX],
            tarvosaClass_wordAt(clockId, TARVOSA_FIELD_VALUE) / 4);
  TarvosaObject callData = slot(TARVOSA_SLOT_CALL_DATA_LIST);
  EXPECT_EQ(v.vm->slots[TARVOSA_SLOT_CALL_DATA_LIST_INDEX],
            tarvosaClass_wordAt(callData, TARVOSA_FIELD_VALUE) / 4);
  EXPECT_EQ(text(slot(TARVOSA_SLOT_INVOKE_NAME)), "invoke");
  EXPECT_EQ(text(slot(TARVOSA_SLOT_INVOKE_NAME + 1)), "invokeExact");
  // This compares references, not text: a second string with the same characters would pass the
  // check above and fail here.
  EXPECT_EQ(slot(TARVOSA_SLOT_INVOKE_NAME), tarvosaCPool_internCString(ct, "invoke"))
      << "the interned instance";
}

TEST_F(WellKnown, ThePolymorphicCopiesAreTheSevenMethodsWithArgumentSlotsMinusOne) {
  // Entry i is the slot whose method must also stand at polymorphic slot i, so the order matters:
  // 167 and 168 are left out, and i = 3 therefore pairs with slot 169. The list needs as many
  // entries as TARVOSA_POLYMORPHIC_METHODS.
  const int sources[] = {164, 165, 166, 169, 170, 171, 172};
  ASSERT_NE(v.vm->polymorphicMethods, nullptr);
  for (int i = 0; i < TARVOSA_POLYMORPHIC_METHODS; i++) {
    TarvosaObject m = slot(TARVOSA_SLOT_POLYMORPHIC_METHODS + i);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m, slot(sources[i])) << i;
    EXPECT_EQ(tarvosaArray_getRef(v.vm->polymorphicMethods, i), m) << i;
    EXPECT_EQ(tarvosaClass_methodArgSlots(ct, m), TARVOSA_ARG_SLOTS_POLYMORPHIC) << memberName(m);
  }
  // The counterexample: an ordinary method of the same family must keep a real slot count, which
  // shows that the marker is not given to everything.
  EXPECT_NE(tarvosaClass_methodArgSlots(ct, slot(TARVOSA_SLOT_INVOKE_WITH_ARGUMENTS)),
            TARVOSA_ARG_SLOTS_POLYMORPHIC);
}

TEST_F(WellKnown, PreallocatedExceptionsAreInstancesOfTheirClasses) {
  TarvosaObject oom = slot(TARVOSA_SLOT_PREALLOCATED_OOM);
  TarvosaObject interrupted = slot(TARVOSA_SLOT_PREALLOCATED_INTERRUPTED);
  ASSERT_NE(oom, nullptr);
  ASSERT_NE(interrupted, nullptr);
  EXPECT_EQ(tarvosaObject_class(oom), slot(TARVOSA_SLOT_OUT_OF_MEMORY_ERROR));
  EXPECT_EQ(tarvosaObject_class(interrupted), slot(TARVOSA_SLOT_INTERRUPTED_EXCEPTION));
  // The collection runs between two reads through the same pointer, so the second read checks that
  // the preallocated object outlived it.
  tarvosaGC_collect(ct);
  EXPECT_EQ(tarvosaObject_class(oom), slot(TARVOSA_SLOT_OUT_OF_MEMORY_ERROR)) << "still alive";
}

// A field the VM reads at a fixed word index that has moved is error 9 naming it.
TEST_F(WellKnown, AMovedFieldOfAFixedLayoutIsReportedByName) {
  TarvosaObject thread = slot(TARVOSA_SLOT_THREAD);
  // The unchanged layout has to pass first; otherwise the error further down could not be put down
  // to the moved field.
  EXPECT_EQ(tarvosaLoader_checkFieldIndexes(ct, thread, "java/lang/Thread"), 0) << v.message();
  TarvosaObject name = v.findField(thread, "name", "Ljava/lang/String;");
  ASSERT_NE(name, nullptr);
  TarvosaWord offset = tarvosaClass_wordAt(name, TARVOSA_FIELD_VALUE);
  // The field record holds a byte offset while the check reports word indexes: 9 * 4 = 36 bytes is
  // reported as 9, and the expected 7 stands for byte 28.
  tarvosaGC_setField(name, TARVOSA_FIELD_VALUE, 9 * 4);
  EXPECT_EQ(tarvosaLoader_checkFieldIndexes(ct, thread, "java/lang/Thread"),
            TARVOSA_ERROR_CLASSES_INIT);
  EXPECT_EQ(v.message(), "name offset is 9, expected 7");
  // The true offset goes back and the error is cleared, so that whatever still runs on this VM,
  // its teardown included, sees the real layout.
  tarvosaGC_setField(name, TARVOSA_FIELD_VALUE, offset);
  tarvosaError_clear(ct);
}

using WellKnownDeath = WellKnown;

TEST_F(WellKnownDeath, AChangedClassOrMemoryAreaLayoutStopsTheVM) {
  TarvosaObject object = slot(TARVOSA_SLOT_OBJECT);
  // EXPECT_DEATH runs its statement in a child process, so the VM of this process lives on and the
  // second check can run too. java/lang/Object serves as the wrong class in both; its size of 3 is
  // the one in the messages.
  EXPECT_DEATH(tarvosaLoader_checkClassLayout(ct, object),
               "INTERNAL ERROR: java.lang.Class layout changed: size 3 should be 28");
  EXPECT_DEATH(tarvosaLoader_checkMemoryAreaLayout(ct, object),
               "MemoryArea layout changed refs: 2 \\(expected ee9822\\) size: 3 \\(expected 25\\)");
}

// ---- Boot packages ---------------------------------------------------------------------------

class BootPackages : public WellKnown {
 protected:
  // The package names JVM_GetSystemPackages would answer now.
  std::vector<std::string> takeNew() {
    // Taking the names also empties the list of new ones, so two calls in a row do not give the
    // same answer.
    TarvosaObject names = tarvosaLoader_takeNewBootPackages(ct);
    std::vector<std::string> out;
    // A fatal assertion needs a function returning void, so the failure is recorded here and the
    // null array is handled by the early return.
    EXPECT_NE(names, nullptr);
    if (names == NULL) return out;
    EXPECT_EQ(tarvosaObject_class(names), slot(TARVOSA_SLOT_STRING_ARRAY));
    for (int32_t i = 0; i < tarvosaArray_length(names); i++)
      out.push_back(text(tarvosaArray_getRef(names, i)));
    return out;
  }
  // A package without a location comes back as the text "<null>", which lets the tests compare
  // plain strings for both outcomes.
  std::string location(const char* package) {
    return text(tarvosaLoader_bootPackageLocation(ct, v.string(package)));
  }
};

TEST_F(BootPackages, EachPackageOfABootClassIsReportedOnce) {
  std::vector<std::string> first = takeNew();
  auto has = [](const std::vector<std::string>& names, const std::string& name) {
    // Gives the number of occurrences, not a yes or no, so that comparing with 1 also rules out
    // duplicates.
    return std::count(names.begin(), names.end(), name);
  };
  EXPECT_EQ(has(first, "java/lang/"), 1);
  EXPECT_EQ(has(first, "java/lang/ref/"), 1);
  EXPECT_EQ(has(first, "javax/realtime/"), 1);
  // A set drops duplicates, so equal sizes mean that no package at all was named twice.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
  EXPECT_EQ(v.vm->newBootPackageCount, 0);
  EXPECT_TRUE(takeNew().empty()) << "nothing new since";
  // A class of a known package adds nothing; one of a new package is reported next time.
  v.loaded("java/lang/StringBuilder");
  // StringBuilder lies in java/lang/, which the first call already reported.
  EXPECT_TRUE(takeNew().empty());
  v.loaded("java/util/zip/CRC32");
  std::vector<std::string> later = takeNew();
  EXPECT_EQ(has(later, "java/util/zip/"), 1);
  // Makes sure the package really was new when CRC32 was loaded; had start-up recorded it, the
  // check above would prove nothing.
  EXPECT_EQ(has(first, "java/util/zip/"), 0);
}

TEST_F(BootPackages, ALocationIsFoundForExactlyThePackageOfABootClass) {
  EXPECT_EQ(location("java/lang/"), "java/lang/");
  EXPECT_EQ(location("java/lang/ref/"), "java/lang/ref/");
  EXPECT_EQ(location("java/"), "<null>") << "no boot class lies directly in java/";
  // A bare prefix of a known package, without the closing slash, must not match.
  EXPECT_EQ(location("java/lan"), "<null>");
  EXPECT_EQ(location("no/such/"), "<null>");
}

}  // namespace
