// Field IDs and field accessors through the JNI table: lookup order, kinds and failures,
// sub-word instance fields and fields in the object's block tree, static values and their
// widening, and the arguments that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "jni/jni_data_fixture.h"
#include "tarvosa/class.h"

namespace {

// Gives each field test a new jni/FieldHolder instance and its class, plus lookup helpers that
// report a failed lookup at once. Tests go through the JNI table for the access and through
// record() when they need to see the stored words themselves.
class JniFields : public JniDataTest {
 protected:
  // A fatal failure inside the base SetUp only returns from that function. The wrapper makes this
  // one return too, so findClass and newObject do not run on a fixture that failed to start.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JniDataTest::SetUp());
    holderClass = findClass("jni/FieldHolder");
    holder = newObject("jni/FieldHolder");
  }

  // A failed lookup is recorded with the pending exception's class, but the test goes on with a
  // null ID.
  jfieldID field(const char* name, const char* signature) {
    jfieldID id = env->GetFieldID(holderClass, name, signature);
    EXPECT_NE(id, nullptr) << name << " " << pendingClassName();
    return id;
  }
  jfieldID staticField(const char* name, const char* signature) {
    jfieldID id = env->GetStaticFieldID(holderClass, name, signature);
    EXPECT_NE(id, nullptr) << name << " " << pendingClassName();
    return id;
  }
  // A jfieldID is the field record itself, cast without a handle in between, so the class and
  // value words can be read from it directly.
  TarvosaObject record(jfieldID id) { return reinterpret_cast<TarvosaObject>(id); }

  jclass holderClass = nullptr;
  jobject holder = nullptr;
};

// ---- Field IDs ------------------------------------------------------------------------------

TEST_F(JniFields, LookupFollowsFieldResolutionOrder) {
  // FieldHolder declares none of these: a superinterface comes before the superclass.
  struct Case {
    const char* name;
    const char* signature;
    bool isStatic;
    // The class whose declaration should win, which can differ from the class asked.
    const char* declaring;
  } cases[] = {
      {"i", "I", false, "jni/FieldHolder"},
      {"inherited", "I", false, "jni/FieldBase"},
      {"shared", "I", true, "jni/FieldConstants"},
      {"si", "I", true, "jni/FieldHolder"},
  };
  for (const Case& c : cases) {
    jfieldID id = c.isStatic ? env->GetStaticFieldID(holderClass, c.name, c.signature)
                             : env->GetFieldID(holderClass, c.name, c.signature);
    ASSERT_NE(id, nullptr) << c.name;
    // The ID is the declaring class's own record, not a copy for the class asked. For example,
    // shared is requested on FieldHolder but its record belongs to FieldConstants.
    EXPECT_EQ(v.nameOf(tarvosaClass_memberClass(record(id))), c.declaring) << c.name;
  }
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniFields, TheWrongKindOrNoMatchGivesNoSuchFieldErrorNamingTheMember) {
  struct Case {
    const char* name;
    const char* signature;
    bool isStatic;
    // The message is the dotted class name, a dot, the field name and the signature with nothing
    // between the last two: i asked for as J gives "jni.FieldHolder.iJ".
    const char* message;
  } cases[] = {
      {"si", "I", false, "jni.FieldHolder.siI"},
      {"i", "I", true, "jni.FieldHolder.iI"},
      // The first match decides: the instance field hides FieldBase's static one.
      {"hidden", "I", true, "jni.FieldHolder.hiddenI"},
      {"i", "J", false, "jni.FieldHolder.iJ"},
      {"missing", "Ljava/lang/Object;", false, "jni.FieldHolder.missingLjava/lang/Object;"},
  };
  for (const Case& c : cases) {
    jfieldID id = c.isStatic ? env->GetStaticFieldID(holderClass, c.name, c.signature)
                             : env->GetFieldID(holderClass, c.name, c.signature);
    EXPECT_EQ(id, nullptr) << c.name;
    EXPECT_EQ(pendingClassName(), "java/lang/NoSuchFieldError") << c.name;
    EXPECT_EQ(pendingMessage(), c.message);
    // Needed before the next row, since a lookup with an exception pending stops and leaves the
    // old exception in place.
    clearPending();
  }
}

TEST_F(JniFields, NullArgumentsGiveNullPointerException) {
  jclass cls = holderClass;
  // One argument is null per round: the class in round 0, the name in round 1, the signature in
  // round 2. The other two are valid, so the null alone causes the failure.
  for (int which = 0; which < 3; which++) {
    jclass c = which == 0 ? nullptr : cls;
    const char* name = which == 1 ? nullptr : "i";
    const char* signature = which == 2 ? nullptr : "I";
    EXPECT_EQ(env->GetFieldID(c, name, signature), nullptr);
    EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
    clearPending();
    // The static lookup needs its own field name, because "i" is an instance field and would raise
    // NoSuchFieldError instead. A null name is passed on as null.
    EXPECT_EQ(env->GetStaticFieldID(c, name == nullptr ? nullptr : "si", signature), nullptr);
    EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
    clearPending();
  }
}

TEST_F(JniFields, APendingExceptionStopsTheLookupAndStays) {
  jthrowable thrown = static_cast<jthrowable>(newObject("java/lang/IllegalStateException"));
  inVM([&] { tarvosaException_setPending(ct, tarvosaJNI_object(thrown)); });
  // This lookup succeeds when nothing is pending, so the null result comes from the pending
  // exception alone.
  EXPECT_EQ(env->GetFieldID(holderClass, "i", "I"), nullptr);
  EXPECT_EQ(tarvosaException_getPending(ct), tarvosaJNI_object(thrown));
}

TEST_F(JniFields, AFailingInitializerIsReportedThenTheClassIsInError) {
  jclass cls = static_cast<jclass>(
      inVM([&] { return tarvosaJNI_handle(v.programClass("jni/FailingInit")); }));
  // The lookup initializes the class, so the exception its initializer throws surfaces here,
  // wrapped in ExceptionInInitializerError.
  EXPECT_EQ(env->GetFieldID(cls, "field", "I"), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/ExceptionInInitializerError");
  clearPending();
  // The first failure leaves the class in the error state. The initializer is not run a second
  // time, and each later use that needs initialization gets NoClassDefFoundError.
  EXPECT_EQ(env->GetFieldID(cls, "field", "I"), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NoClassDefFoundError");
  clearPending();
}

// ---- Instance fields --------------------------------------------------------------------------

// Each sub-word store changes only its own bytes, near the header and deep in the block tree.
TEST_F(JniFields, SubWordStoresLeaveTheirNeighboursAlone) {
  jfieldID z = field("z", "Z"), b = field("b", "B"), c = field("c", "C"), s = field("s", "S");
  jfieldID farB = field("farB", "B"), farC = field("farC", "C");
  env->SetBooleanField(holder, z, 2);  // not made 0 or 1
  // The values have their top bits set so that mistakes show. A byte -1 stored as a whole word
  // would fill its neighbours with ones, and the char 0xFFFE read back with a sign would be -2.
  // All stores come before the first read, so a later store that damages an earlier field is
  // caught too.
  env->SetByteField(holder, b, -1);
  env->SetCharField(holder, c, 0xFFFE);
  env->SetShortField(holder, s, -2);
  env->SetByteField(holder, farB, -128);
  env->SetCharField(holder, farC, 0x8001);
  EXPECT_EQ(env->GetBooleanField(holder, z), 2);
  EXPECT_EQ(env->GetByteField(holder, b), -1);
  EXPECT_EQ(env->GetCharField(holder, c), 0xFFFE);
  EXPECT_EQ(env->GetShortField(holder, s), -2);
  EXPECT_EQ(env->GetByteField(holder, farB), -128);
  EXPECT_EQ(env->GetCharField(holder, farC), 0x8001);
  // The int field was never written, so anything but 0 means that a sub-word store spilled into
  // it.
  EXPECT_EQ(env->GetIntField(holder, field("i", "I")), 0);
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniFields, WideAndReferenceFieldsRoundTripInTheFirstBlockAndTheTree) {
  jobject value = newString("value");
  jfieldID j = field("j", "J"), farJ = field("farJ", "J");
  // The two halves differ, 0x80000000 and 0x00000005, so a lost or swapped half changes the
  // result. In the farJ value the low half 0x89ABCDEF has its top bit set, so sign-extending it
  // would spoil the high half.
  env->SetLongField(holder, j, INT64_MIN + 5);
  env->SetLongField(holder, farJ, 0x0123456789ABCDEF);
  env->SetFloatField(holder, field("f", "F"), -1.5f);
  env->SetDoubleField(holder, field("d", "D"), 1e300);
  env->SetObjectField(holder, field("farO", "Ljava/lang/Object;"), value);
  env->SetObjectField(holder, field("o", "Ljava/lang/Object;"), value);
  EXPECT_EQ(env->GetLongField(holder, j), INT64_MIN + 5);
  EXPECT_EQ(env->GetLongField(holder, farJ), 0x0123456789ABCDEF);
  EXPECT_EQ(env->GetFloatField(holder, field("f", "F")), -1.5f);
  EXPECT_EQ(env->GetDoubleField(holder, field("d", "D")), 1e300);
  EXPECT_EQ(env->GetObjectField(holder, field("farO", "Ljava/lang/Object;")), value);
  EXPECT_EQ(env->GetObjectField(holder, field("o", "Ljava/lang/Object;")), value);
  // A long that no store touched must still be 0 after the wide and reference stores around it.
  EXPECT_EQ(env->GetLongField(holder, field("pad8", "J")), 0);
}

TEST_F(JniFields, ReferenceReadsAreRegisteredAsLocalReferences) {
  jobject value = newObject("java/lang/Object");
  jfieldID o = field("o", "Ljava/lang/Object;"), so = staticField("so", "Ljava/lang/Object;");
  env->SetObjectField(holder, o, value);
  // Taken after the store, so an entry for value at or above this index can only come from the
  // read that follows.
  int32_t top = ct->stackTop;
  EXPECT_TRUE(registeredAbove(top, env->GetObjectField(holder, o)));
  jobject other = newObject("java/lang/Object");
  env->SetStaticObjectField(holderClass, so, other);
  // The first read took the slot at top, so the search starts one higher. A new object is stored
  // for the static read, because value is already registered and would not need a new entry.
  EXPECT_TRUE(registeredAbove(top + 1, env->GetStaticObjectField(holderClass, so)));
}

TEST_F(JniFields, ANullObjectGivesNullPointerExceptionAndTheFailureValue) {
  // The IDs are valid, so the null object is the only reason for the failures below.
  jfieldID i = field("i", "I"), o = field("o", "Ljava/lang/Object;");
  EXPECT_EQ(env->GetIntField(nullptr, i), 0);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  EXPECT_EQ(env->GetObjectField(nullptr, o), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  // A setter has no result to report failure with; the pending exception is the only sign that
  // nothing was stored.
  env->SetIntField(nullptr, i, 1);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
}

// ---- Static fields ----------------------------------------------------------------------------

// The record's value word holds sub-word values widened by their own signedness.
TEST_F(JniFields, StaticSubWordValuesAreWidenedInTheRecord) {
  jfieldID z = staticField("sz", "Z"), b = staticField("sb", "B");
  jfieldID c = staticField("sc", "C"), s = staticField("ss", "S");
  // The same eight bits widen differently by type: 0xFF as a boolean becomes 0x000000FF, while -1
  // as a byte becomes 0xFFFFFFFF. Likewise 0xFFFF stays 0x0000FFFF as a char but fills the word as
  // a short.
  env->SetStaticBooleanField(holderClass, z, 0xFF);
  env->SetStaticByteField(holderClass, b, -1);
  env->SetStaticCharField(holderClass, c, 0xFFFF);
  env->SetStaticShortField(holderClass, s, -1);
  // The words are read from the record because the typed getters narrow their result and would
  // hide a wrong widening: a byte stored as 0xFF would still come back as -1.
  EXPECT_EQ(tarvosaClass_wordAt(record(z), TARVOSA_FIELD_VALUE), 0xFFu);
  EXPECT_EQ(tarvosaClass_wordAt(record(b), TARVOSA_FIELD_VALUE), 0xFFFFFFFFu);
  EXPECT_EQ(tarvosaClass_wordAt(record(c), TARVOSA_FIELD_VALUE), 0xFFFFu);
  EXPECT_EQ(tarvosaClass_wordAt(record(s), TARVOSA_FIELD_VALUE), 0xFFFFFFFFu);
  EXPECT_EQ(env->GetStaticBooleanField(holderClass, z), 0xFF);
  EXPECT_EQ(env->GetStaticByteField(holderClass, b), -1);
  EXPECT_EQ(env->GetStaticCharField(holderClass, c), 0xFFFF);
  EXPECT_EQ(env->GetStaticShortField(holderClass, s), -1);
}

TEST_F(JniFields, StaticWideAndReferenceValuesRoundTrip) {
  jobject value = newString("static");
  jfieldID j = staticField("sj", "J");
  env->SetStaticLongField(holderClass, j, 0x1122334455667788);
  // A long takes two words of the record, low half first: 0x1122334455667788 splits into
  // 0x55667788 and 0x11223344.
  EXPECT_EQ(tarvosaClass_wordAt(record(j), TARVOSA_FIELD_VALUE), 0x55667788u);
  EXPECT_EQ(tarvosaClass_wordAt(record(j), TARVOSA_FIELD_VALUE_HIGH), 0x11223344u);
  EXPECT_EQ(env->GetStaticLongField(holderClass, j), 0x1122334455667788);
  env->SetStaticIntField(holderClass, staticField("si", "I"), -7);
  EXPECT_EQ(env->GetStaticIntField(holderClass, staticField("si", "I")), -7);
  env->SetStaticFloatField(holderClass, staticField("sf", "F"), 0.25f);
  EXPECT_EQ(env->GetStaticFloatField(holderClass, staticField("sf", "F")), 0.25f);
  env->SetStaticDoubleField(holderClass, staticField("sd", "D"), -2.5e-300);
  EXPECT_EQ(env->GetStaticDoubleField(holderClass, staticField("sd", "D")), -2.5e-300);
  jfieldID o = staticField("so", "Ljava/lang/Object;");
  env->SetStaticObjectField(holderClass, o, value);
  EXPECT_EQ(env->GetStaticObjectField(holderClass, o), value);
  EXPECT_EQ(pendingClassName(), "");
}

TEST_F(JniFields, StaticReferenceAccessWithNullArgumentsGivesNullPointerException) {
  jfieldID o = staticField("so", "Ljava/lang/Object;");
  EXPECT_EQ(env->GetStaticObjectField(holderClass, nullptr), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  // The null value is legal for a reference field; the null class is what gets refused.
  env->SetStaticObjectField(nullptr, o, nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  // The primitive setter checks its field ID as well, although no reference is stored.
  env->SetStaticIntField(holderClass, nullptr, 1);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
}

// ---- Memory areas ---------------------------------------------------------------------------

// A scoped area (index 2, scope level 2) and a value that lives in it: neither a static field
// nor a heap object may refer to it.
class JniFieldAreas : public JniFields {
 protected:
  // Builds on a fully started JniFields fixture, since the area object, the error class and the
  // scoped object all need the running VM and its heap.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JniFields::SetUp());
    inVM([&] {
      // The size makes TARVOSA_AREA_INDEX the last word of the object, so an area field with a
      // higher index would not fit. The object is kept because it must outlive this block.
      TarvosaObject area = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_AREA_INDEX + 1));
      tarvosaGC_setField(area, TARVOSA_AREA_SCOPE_STACK_INDEX, 2);
      tarvosaGC_setField(area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX, 2);
      tarvosaGC_setField(area, TARVOSA_AREA_INDEX, 2);
      // Objects carry only an area index, so the table entry is what links index 2 to the scope
      // levels set above.
      ct->heap->areas[2] = area;
      // A refused store raises the class found in this slot, so the slot must be filled before the
      // first such store.
      vm->slots[TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR] =
          tarvosaGC_toWord(v.programClass("jni/AssignmentError"));
    });
    scoped = newObject("java/lang/Object");
    TarvosaObject object = tarvosaJNI_object(scoped);
    // The low byte of the monitor word holds the object's area index. It is replaced by 2 and the
    // upper 24 bits are kept; the object itself stays where it was allocated and only counts as
    // scoped.
    object[OBJECT_MONITOR] = (object[OBJECT_MONITOR] & ~0xFFu) | 2;
  }
  void TearDown() override {
    // The entry goes before the base teardown runs, so that the teardown does not meet the area
    // added here.
    ct->heap->areas[2] = NULL;
    JniFields::TearDown();
  }
  jobject scoped = nullptr;
};

TEST_F(JniFieldAreas, ReferenceStoresFollowTheAssignmentRule) {
  jfieldID o = field("o", "Ljava/lang/Object;"), so = staticField("so", "Ljava/lang/Object;");
  jobject before = newObject("java/lang/Object");
  // An allowed store goes first in both fields, so a refused one can be told apart from one that
  // stored null: before must still be there at the end.
  env->SetObjectField(holder, o, before);
  env->SetStaticObjectField(holderClass, so, before);
  env->SetObjectField(holder, o, scoped);
  EXPECT_EQ(pendingClassName(), "jni/AssignmentError");
  clearPending();
  env->SetStaticObjectField(holderClass, so, scoped);
  EXPECT_EQ(pendingClassName(), "jni/AssignmentError");
  clearPending();
  EXPECT_EQ(env->GetObjectField(holder, o), before);
  EXPECT_EQ(env->GetStaticObjectField(holderClass, so), before);
  // The initial element is subject to the same rule, because the new array would refer to it. The
  // call returns null, not an array with empty elements.
  EXPECT_EQ(env->NewObjectArray(4, findClass("java/lang/Object"), scoped), nullptr);
  EXPECT_EQ(pendingClassName(), "jni/AssignmentError");
  clearPending();
}

// ---- Checked mode ---------------------------------------------------------------------------

using JniFieldsDeathTest = JniFields;

// googletest runs suites whose names end in DeathTest before the others, which is why these checks
// use an alias of the fixture.
TEST_F(JniFieldsDeathTest, CheckedAccessorsStopOnTheWrongTypeAndOnStaticFields) {
  // The IDs are found before checked mode is switched on, so the accessors alone are under test.
  jfieldID j = field("j", "J");
  jfieldID so = staticField("so", "Ljava/lang/Object;");
  setChecked(true);
  // EXPECT_EXIT runs its statement in a child process. The exit with code 1 ends only the child,
  // and the fixture here stays usable for the next checks.
  EXPECT_EXIT(env->GetIntField(holder, j), ::testing::ExitedWithCode(1),
              "field has wrong type, found 'long' expected 'int'");
  EXPECT_EXIT(env->GetObjectField(holder, so), ::testing::ExitedWithCode(1),
              "field must not be static");
  EXPECT_EXIT(env->GetStaticIntField(nullptr, staticField("si", "I")), ::testing::ExitedWithCode(1),
              "FATAL ERROR while loading reference.");
  // An accessor of the right type still works in checked mode; j was never written, so it reads 0.
  EXPECT_EQ(env->GetLongField(holder, j), 0);
}

}  // namespace
