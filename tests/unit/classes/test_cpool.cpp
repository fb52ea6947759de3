// Constant pools: packed tags and sizes, every tag's raw and resolved form, member resolution
// with its errors, signature-polymorphic methods, string interning and NoClassDefFoundError.
#include <string>
#include <vector>

#include "class_writer.h"
#include "classes_fixture.h"

namespace {

// The first entry of the pool carrying tag, 0 when there is none.
int32_t entryWithTag(TarvosaObject pool, int32_t tag, int32_t from = 1) {
  // Pool index 0 is never an entry, which is why the scan starts at 1 and 0 is free to mean that
  // nothing was found.
  for (int32_t i = from; i < tarvosaCPool_size(pool); i++) {
    if (tarvosaCPool_getTag(pool, i) == tag) return i;
  }
  return 0;
}

// An entry of tag whose member or class name is name.
int32_t memberEntry(ClassesVM& v, TarvosaObject pool, int32_t tag, const std::string& name) {
  // Visits the entries of this tag one after another by restarting the scan just behind the last
  // hit. A hit in the last entry restarts at the pool's size, which gives 0 and ends the loop.
  for (int32_t i = entryWithTag(pool, tag); i != 0; i = entryWithTag(pool, tag, i + 1)) {
    TarvosaUTF8 n, d;
    tarvosaCPool_memberRefNameAndType(v.ct, pool, i, &n, &d);
    if (v.text(n) == name) return i;
  }
  return 0;
}

}  // namespace

// A pool of n entries takes n words plus one tag word for each started group of six: 6 entries
// need 6 + 1 = 7 words, 7 need 7 + 2 = 9. A total of 8 therefore never occurs, and the entry count
// can be recovered from the size alone, which the loop checks for every n below 2000.
TEST(CPoolLayout, PacksSixTagsPerWordBehindTheEntries) {
  EXPECT_EQ(tarvosaCPool_wordsFor(6), 7);
  EXPECT_EQ(tarvosaCPool_wordsFor(7), 9);
  for (int32_t n = 1; n < 2000; n++)
    ASSERT_EQ(tarvosaCPool_entriesOf(tarvosaCPool_wordsFor(n)), n) << n;
}

// Runs each test twice over the same class, once read from the image and once defined from its
// class file, because the two pools may hold different entries for the same constants. Tests
// therefore look entries up by tag and name instead of using fixed indexes.
class CPoolTest : public ClassesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    if (GetParam()) {
      // The class is defined under its own loader, since the image has one of the same name. The
      // tests compare what the pool resolves to with classes taken from the VM, such as cls/Task,
      // so the seeded names have to stand for those same class objects and not for copies.
      TarvosaObject loader = v.newLoader({"java/lang/Object", "java/io/Serializable", "cls/Base",
                                          "cls/Marker", "cls/Derived", "cls/Task"});
      ASSERT_EQ(v.define(testClassBytes("cls/Constants"), &constants, loader), 0) << v.message();
    } else {
      constants = v.loaded("cls/Constants");
    }
    pool = tarvosaClass_cpool(constants);
  }
  TarvosaObject constants = NULL;
  TarvosaObject pool = NULL;
};

TEST_P(CPoolTest, ReadsEveryKindOfEntry) {
  int32_t longEntry = entryWithTag(pool, TARVOSA_CONSTANT_LONG);
  int32_t floatEntry = entryWithTag(pool, TARVOSA_CONSTANT_FLOAT);
  ASSERT_NE(longEntry, 0);
  // The value is negative, so a high word that is lost or not sign-correct would show.
  EXPECT_EQ(tarvosaCPool_getLong(pool, longEntry), -2);
  EXPECT_EQ(tarvosaCPool_getTag(pool, longEntry + 1), 0) << "a long takes two entries";
  // Floats come back as their raw bits: 0x3FC00000 is 1.5.
  EXPECT_EQ(tarvosaCPool_getFloat(pool, floatEntry), 0x3FC00000u);
  ASSERT_NE(entryWithTag(pool, TARVOSA_CONSTANT_METHOD_HANDLE), 0);
  ASSERT_NE(entryWithTag(pool, TARVOSA_CONSTANT_METHOD_TYPE), 0);
  int32_t indy = entryWithTag(pool, TARVOSA_CONSTANT_INVOKE_DYNAMIC);
  ASSERT_NE(indy, 0);
  TarvosaUTF8 name, descriptor;
  // The low half of a raw invokedynamic entry is the index of its name and type; the mask drops
  // the high half, which is not part of that index.
  tarvosaCPool_getNameAndType(ct, pool, static_cast<int32_t>(tarvosaCPool_raw(pool, indy) & 0xFFFF),
                              &name, &descriptor);
  EXPECT_EQ(v.text(name), "run");
  EXPECT_EQ(v.text(descriptor), "(Lcls/Constants;)Ljava/lang/Runnable;");
  // The class's own name is recorded as the index of a UTF-8 entry, not of a class entry, so it
  // can be read without resolving anything.
  EXPECT_EQ(tarvosaCPool_getTag(pool, static_cast<int32_t>(tarvosaClass_wordAt(
                                          constants, TARVOSA_CLASS_THIS_CLASS))),
            TARVOSA_CONSTANT_UTF8);
  TarvosaObject bootstraps = tarvosaClass_objectAt(constants, TARVOSA_CLASS_BOOTSTRAP_METHODS);
  ASSERT_NE(bootstraps, nullptr);
  EXPECT_EQ(tarvosaArray_length(bootstraps), 1);
}

TEST_P(CPoolTest, ResolvesClassesStringsFieldsAndMethods) {
  int32_t classEntry = 0;
  // A reference to a class may carry either of two tags, so both are searched. The condition on
  // classEntry ends the inner loop at the first match and keeps the second round from replacing
  // it.
  for (int32_t tag : {TARVOSA_CONSTANT_CLASS, int32_t{TARVOSA_CONSTANT_ROM_CLASS}}) {
    for (int32_t i = entryWithTag(pool, tag); i != 0 && classEntry == 0;
         i = entryWithTag(pool, tag, i + 1)) {
      TarvosaUTF8 n;
      ASSERT_EQ(tarvosaCPool_classEntryName(ct, pool, i, &n), 0);
      if (v.text(n) == "cls/Derived") classEntry = i;
    }
  }
  ASSERT_NE(classEntry, 0);
  TarvosaObject derived = NULL;
  ASSERT_EQ(tarvosaCPool_resolveClassEntry(ct, pool, classEntry, &derived), 0) << v.message();
  EXPECT_EQ(v.nameOf(derived), "cls/Derived");
  // Resolution is remembered in the pool entry itself.
  EXPECT_TRUE(tarvosaCPool_isResolved(ct, pool, classEntry));

  TarvosaObject string = NULL;
  ASSERT_EQ(
      tarvosaCPool_resolveString(ct, pool, entryWithTag(pool, TARVOSA_CONSTANT_STRING), &string),
      0);
  // The string constant resolved above belongs to cls/Constants and the field to cls/Base. They
  // are compared by identity, so both must have gone through the same interning.
  TarvosaObject base = v.linked("cls/Base");
  EXPECT_EQ(tarvosaClass_objectAt(v.findField(base, "TEXT", "Ljava/lang/String;"),
                                  TARVOSA_FIELD_VALUE_HIGH),
            string)
      << "equal constants of two classes are one string";

  TarvosaObject member = NULL;
  int32_t counter = memberEntry(v, pool, TARVOSA_CONSTANT_FIELDREF, "counter");
  ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_FIELD, pool, counter, &member), 0)
      << v.message();
  EXPECT_EQ(member, v.findField(constants, "counter", "I"));
  int32_t b = memberEntry(v, pool, TARVOSA_CONSTANT_METHODREF, "b");
  ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_METHOD, pool, b, &member), 0)
      << v.message();
  EXPECT_EQ(member, v.findMethod(derived, "b", "()V"));
  // A resolved method entry does not hold the method record directly but its wrapper, so code that
  // reads the entry has to unwrap it first.
  EXPECT_EQ(tarvosaClass_wrapperMethod(tarvosaCPool_resolvedRef(pool, b)), member)
      << "stored as its wrapper";
  int32_t run = memberEntry(v, pool, TARVOSA_CONSTANT_INTERFACE_METHODREF, "run");
  ASSERT_EQ(
      tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_INTERFACE_METHOD, pool, run, &member),
      0)
      << v.message();
  EXPECT_EQ(member, v.findMethod(v.loaded("cls/Task"), "run", "()V"));
  // The entry was resolved just before, yet asking for it with the wrong kind still fails: the tag
  // is checked even when a result is already stored.
  EXPECT_EQ(tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_METHOD, pool, run, &member),
            TARVOSA_ERROR_CLASS_FORMAT)
      << "an entry of another tag";
}

// The long is -2, or 0xFFFFFFFFFFFFFFFE. Its low word 0xFFFFFFFE goes to the lower stack index and
// the high word 0xFFFFFFFF above it. The string pushed next therefore lands at top + 2.
TEST_P(CPoolTest, PushesLongsLowWordFirst) {
  int32_t top = ct->stackTop;
  EXPECT_EQ(tarvosaCPool_push(ct, pool, entryWithTag(pool, TARVOSA_CONSTANT_LONG)),
            TARVOSA_CONSTANT_LONG);
  ASSERT_EQ(ct->stackTop, top + 2);
  EXPECT_EQ(ct->stackBase[top], 0xFFFFFFFEu);
  EXPECT_EQ(ct->stackBase[top + 1], 0xFFFFFFFFu);
  EXPECT_EQ(tarvosaCPool_push(ct, pool, entryWithTag(pool, TARVOSA_CONSTANT_STRING)),
            TARVOSA_CONSTANT_STRING);
  EXPECT_NE(ct->refMap[top + 2], 0u) << "a reference goes into the reference map";
  // The pushes are undone by hand: the stack top goes back, and the marks of all three slots are
  // cleared so that none of them still claims a reference in an unused slot.
  ct->stackTop = top;
  for (int32_t i = top; i < top + 3; i++) ct->refMap[i] = 0;
}

// The false run is named Image and the true run ClassFile, so a failure shows which form of the
// pool is wrong.
INSTANTIATE_TEST_SUITE_P(ImageAndClassFile, CPoolTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ClassFile" : "Image";
                         });

TEST_F(ClassesTest, MemberResolutionReportsWhatItCannotFindOrReach) {
  // The caller extends cls/Priv, which puts prot within its reach while secret stays out of it.
  // The tag numbers are those of the class file format: 9 for a field, 10 for a method and 11 for
  // an interface method.
  ClassWriter w("gen/Caller", "cls/Priv");
  uint16_t secret = w.memberRef(10, "cls/Priv", "secret", "()V");
  uint16_t missing = w.memberRef(10, "cls/Priv", "missing", "(I)V");
  uint16_t noField = w.memberRef(9, "cls/Priv", "nothing", "J");
  uint16_t prot = w.memberRef(10, "cls/Priv", "prot", "()V");
  // These two entries name members that exist, but with the tag for the other sort of owner. The
  // error is about the class and does not claim that the method is missing.
  uint16_t onInterface = w.memberRef(10, "cls/Task", "run", "()V");
  uint16_t onClass = w.memberRef(11, "cls/Priv", "prot", "()V");
  TarvosaObject cls = NULL, member = NULL;
  // Defining succeeds although most of these references are bad: members are looked up only when
  // an entry is resolved.
  ASSERT_EQ(v.define(w.bytes(), &cls), 0) << v.message();
  TarvosaObject pool = tarvosaClass_cpool(cls);
  struct Case {
    int32_t kind;
    uint16_t index;
    int32_t code;
    const char* message;
  } cases[] = {
      {10, secret, TARVOSA_ERROR_ILLEGAL_ACCESS, "cls.Priv.secret ()V needed by 'gen.Caller'"},
      {10, missing, TARVOSA_ERROR_NO_SUCH_METHOD, "cls.Priv.missing (I)V needed by 'gen.Caller'"},
      {9, noField, TARVOSA_ERROR_NO_SUCH_FIELD, "cls.Priv.nothing J needed by 'gen.Caller'"},
      {10, prot, 0, ""},
      {10, onInterface, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
       "Expected class but found interface cls.Task"},
      {11, onClass, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
       "Expected interface but found class cls.Priv"},
  };
  // The error is not cleared between cases, so each failing call must replace the message left by
  // an earlier one.
  for (const Case& c : cases) {
    EXPECT_EQ(tarvosaCPool_resolveMemberRef(ct, c.kind, pool, c.index, &member), c.code)
        << c.message;
    if (c.code != 0) {
      EXPECT_EQ(v.message(), c.message);
    }
    // Because a failed entry is not marked resolved, a later attempt searches again instead of
    // taking a bad result from the pool.
    if (c.code != 0) {
      EXPECT_FALSE(tarvosaCPool_isResolved(ct, pool, c.index)) << "a failed entry stays raw";
    }
  }
}

// Classes with many members are searched by name through an index: each reference resolves to the
// member a scan of the list finds (overloads, two fields of one name, a field and a method of one
// name, a member of the super class), and what is absent or out of reach fails as before.
TEST_F(ClassesTest, ResolutionInClassesOfManyMembersFindsWhatTheListHolds) {
  ClassWriter many("gen/Many");
  // The flags 0x0109 make the methods public, static and native, so 300 of them can be added
  // without a body.
  for (int i = 0; i < 300; i++) {
    many.field(0x0009, "f" + std::to_string(i), "I");
    many.method(0x0109, "m" + std::to_string(i), "()V");
  }
  // Four members share the name x: two fields that differ in type and two overloaded methods. A
  // hit by name alone is thus not enough; the kind and the descriptor must be compared as well.
  many.field(0x0009, "x", "I");
  many.field(0x0009, "x", "J");
  many.method(0x0109, "x", "()V");
  many.method(0x0109, "x", "(I)V");
  // Flags 0x010A make this method private: the search will find it, and then access from another
  // class must be refused.
  many.method(0x010A, "hidden", "()V");
  TarvosaObject base = v.defineAndLink(many.bytes());
  // The subclass declares x0 to x19 but no plain x, so a search for x must not stop at a similar
  // name and has to go on to the super class. The super class is defined first, since this one
  // refers to it.
  ClassWriter sub("gen/ManySub", "gen/Many");
  for (int i = 0; i < 20; i++) sub.field(0x0009, "x" + std::to_string(i), "I");
  TarvosaObject derived = v.defineAndLink(sub.bytes());
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);

  struct Case {
    int32_t kind;
    const char* owner;
    const char* name;
    const char* descriptor;
    int32_t code;
  } cases[] = {
      {9, "gen/Many", "f0", "I", 0},
      {9, "gen/Many", "f299", "I", 0},
      {9, "gen/Many", "x", "I", 0},
      {9, "gen/Many", "x", "J", 0},
      {10, "gen/Many", "x", "()V", 0},
      {10, "gen/Many", "x", "(I)V", 0},
      {10, "gen/Many", "m150", "()V", 0},
      {9, "gen/ManySub", "x", "J", 0},
      {10, "gen/ManySub", "m7", "()V", 0},
      {9, "gen/Many", "x", "Z", TARVOSA_ERROR_NO_SUCH_FIELD},
      {9, "gen/Many", "m1", "()V", TARVOSA_ERROR_NO_SUCH_FIELD},
      {10, "gen/Many", "f1", "I", TARVOSA_ERROR_NO_SUCH_METHOD},
      {10, "gen/Many", "x", "(J)V", TARVOSA_ERROR_NO_SUCH_METHOD},
      {10, "gen/Many", "hidden", "()V", TARVOSA_ERROR_ILLEGAL_ACCESS},
  };
  ClassWriter w("gen/ManyCaller");
  std::vector<uint16_t> refs;
  // The references are added in the order of the table, so refs[i] belongs to cases[i] in the loop
  // below.
  for (const Case& c : cases)
    refs.push_back(w.memberRef(static_cast<uint8_t>(c.kind), c.owner, c.name, c.descriptor));
  TarvosaObject caller = NULL;
  ASSERT_EQ(v.define(w.bytes(), &caller), 0) << v.message();
  TarvosaObject pool = tarvosaClass_cpool(caller);
  for (size_t i = 0; i < refs.size(); i++) {
    const Case& c = cases[i];
    std::string what = std::string(c.owner) + "." + c.name + " " + c.descriptor;
    TarvosaObject member = NULL, byText = NULL;
    ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, c.kind, pool, refs[i], &member), c.code) << what;
    if (c.code != 0) {
      // The error is dropped here so that the next case starts without one; the comparisons below
      // apply only to members that were found.
      tarvosaError_clear(ct);
      continue;
    }
    bool field = c.kind == TARVOSA_MEMBER_KIND_FIELD;
    // The expected member is looked up in gen/Many even when the reference names gen/ManySub,
    // because the subclass inherits both of the members asked for through it.
    EXPECT_EQ(member, field ? v.findField(base, c.name, c.descriptor)
                            : v.findMethod(base, c.name, c.descriptor))
        << what;
    // The second route starts from the class the reference names and searches by C strings,
    // without a pool. Both routes must end at the very same record.
    TarvosaObject owner = std::string(c.owner) == "gen/Many" ? base : derived;
    EXPECT_EQ(tarvosaClass_lookupMember(ct, c.kind, owner, c.name, c.descriptor, &byText), 0);
    EXPECT_EQ(byText, member) << what << " by C text";
  }
}

// A search that the native stack stops finds nothing, but says so: the member may be there.
TEST_F(ClassesTest, AMemberSearchCutShortByTheNativeStackIsAStackOverflow) {
  TarvosaObject priv = v.linked("cls/Priv");
  TarvosaObject member = NULL;
  // The real limit is saved, since it has to be put back before anything else needs the native
  // stack.
  uintptr_t limit = ct->nativeStackLimit;
  volatile char here = 0;
  // The address of a local shows roughly where the stack is now. On a stack that grows downwards,
  // a limit 64 KB above it has already been passed, so the search is stopped at once and no deep
  // recursion is needed to get there.
  ct->nativeStackLimit = reinterpret_cast<uintptr_t>(&here) + 65536;
  int32_t method =
      tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_METHOD, priv, "prot", "()V", &member);
  // This field really is absent, but a search that was cut short cannot know that. It must report
  // the overflow and not a missing field.
  int32_t field =
      tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_FIELD, priv, "absent", "I", &member);
  // Restored before the checks, so that they and the lookups after them run under the true limit.
  ct->nativeStackLimit = limit;
  EXPECT_EQ(method, TARVOSA_ERROR_JAVA_STACK_OVERFLOW);
  EXPECT_EQ(field, TARVOSA_ERROR_JAVA_STACK_OVERFLOW);
  // The same two searches now give their real answers, which shows that the stopped attempts left
  // no lasting result behind.
  EXPECT_EQ(tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_METHOD, priv, "prot", "()V", &member),
            0);
  EXPECT_EQ(tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_FIELD, priv, "absent", "I", &member),
            TARVOSA_ERROR_NO_SUCH_FIELD);
  tarvosaError_clear(ct);
}

TEST_F(ClassesTest, ResolvesSignaturePolymorphicMethodsToTheirRawForm) {
  ClassWriter h("gen/Handle");
  h.method(0x0111, "invokeExact", "([Ljava/lang/Object;)Ljava/lang/Object;");
  TarvosaObject handle = NULL, caller = NULL, member = NULL;
  ASSERT_EQ(v.define(h.bytes(), &handle), 0) << v.message();
  TarvosaObject invokeExact =
      v.findMethod(handle, "invokeExact", "([Ljava/lang/Object;)Ljava/lang/Object;");
  tarvosaGC_setField(invokeExact, TARVOSA_METHOD_ARGS_AND_LOCALS, 0xFFFF0000u);
  v.vm->polymorphicMethods = v.keep(tarvosaAlloc_allocRefArray(ct, TARVOSA_POLYMORPHIC_METHODS));
  // The method's place in this array, 2, is the number that the raw entry must carry below.
  tarvosaArray_setRef(ct, v.vm->polymorphicMethods, 2, invokeExact);
  ClassWriter w("gen/Invoker");
  // The call site's descriptor differs from the declared one, so an ordinary lookup by name and
  // descriptor would not match. Its arguments take 1 + 2 + 1 = 4 words.
  uint16_t ref = w.memberRef(10, "gen/Handle", "invokeExact", "(IJLjava/lang/String;)V");
  ASSERT_EQ(v.define(w.bytes(), &caller), 0) << v.message();
  TarvosaObject pool = tarvosaClass_cpool(caller);
  ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, 10, pool, ref, &member), 0) << v.message();
  EXPECT_EQ(member, invokeExact) << "any descriptor that begins with '('";
  // The resolved entry packs what a call needs: 0xFF in the top byte marks the form, the next four
  // bits hold the 4 argument words and the four after them the method's index 2, so the upper half
  // reads 0xFF42.
  TarvosaWord raw = tarvosaCPool_raw(pool, ref);
  EXPECT_EQ(raw >> 24, 0xFFu);
  EXPECT_EQ((raw >> 20) & 0xF, 4u) << "argument words of the call site";
  EXPECT_EQ((raw >> 16) & 0xF, 2u);
  // The count has to come from the entry: the declared method takes a single array, which says
  // nothing about the words this call site pushes.
  EXPECT_EQ(tarvosaCPool_methodRefArgWords(ct, pool, ref), 4);
  // Cleared first, so the check proves that resolving an entry already in raw form writes the
  // result again.
  member = NULL;
  ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, 10, pool, ref, &member), 0);
  EXPECT_EQ(member, invokeExact);
}

TEST_F(ClassesTest, MethodHandleConstantsCheckTheirTarget) {
  ClassWriter w("gen/Handles");
  w.field(0x0009, "f", "I");
  // This method is static but not native, so it needs a body: the single byte 0xB1, a return.
  w.method(0x0009, "m", "()V").attributes.push_back(w.code(0, 0, {0xB1}));
  uint16_t field = w.memberRef(9, "gen/Handles", "f", "I");
  uint16_t method = w.memberRef(10, "gen/Handles", "m", "()V");
  uint16_t init = w.memberRef(10, "java/lang/Object", "<init>", "()V");
  // A method handle constant is the tag 15, a kind and a two-byte reference index. The kinds run
  // from 1 to 9, so 10 is illegal whatever it refers to. Kind 8 creates an object and must name a
  // constructor, but gets m; kind 6 is a static call and must not name one, but gets <init>.
  uint16_t badKind = w.raw({15, 10, static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field)});
  uint16_t newSpecial =
      w.raw({15, 8, static_cast<uint8_t>(method >> 8), static_cast<uint8_t>(method)});
  uint16_t invokeInit = w.raw({15, 6, static_cast<uint8_t>(init >> 8), static_cast<uint8_t>(init)});
  TarvosaObject cls = NULL, handle = NULL;
  // The class with all three bad constants can still be defined; their kinds and targets are
  // checked when the constants are resolved.
  ASSERT_EQ(v.define(w.bytes(), &cls), 0) << v.message();
  TarvosaObject pool = tarvosaClass_cpool(cls);
  EXPECT_EQ(tarvosaMethodHandle_resolveConstant(ct, pool, badKind, &handle),
            TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "illegal MethodHandle kind");
  EXPECT_EQ(tarvosaMethodHandle_resolveConstant(ct, pool, newSpecial, &handle),
            TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "executable must be <init>");
  EXPECT_EQ(tarvosaMethodHandle_resolveConstant(ct, pool, invokeInit, &handle),
            TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "executable must not be <init> nor <clinit>");
}

TEST_F(ClassesTest, InternsByItselfUntilTheClassLibraryTakesOver) {
  // Two objects with equal text: the first to be interned becomes the canonical one, and the
  // second is answered with the first.
  TarvosaObject a = v.string("interned once");
  TarvosaObject b = v.string("interned once");
  TarvosaObject canonical = NULL;
  ASSERT_EQ(tarvosaCPool_intern(ct, a, &canonical), 0);
  EXPECT_EQ(canonical, a);
  ASSERT_EQ(tarvosaCPool_intern(ct, b, &canonical), 0);
  EXPECT_EQ(canonical, a);
  EXPECT_EQ(tarvosaCPool_internCString(ct, "interned once"), a);
  // The order matters: this call still finds the earlier string but also switches the VM's own
  // interning off, so everything that relies on strings being added has to come before it.
  EXPECT_EQ(tarvosaCPool_internString(ct, b), a);
  EXPECT_EQ(v.vm->vmInterning, 0)
      << "the first findInternedSystemString ends the VM's own interning";
  // From here on a lookup only searches. The second call with the same text would find the string
  // if the first had added it.
  EXPECT_EQ(tarvosaCPool_internString(ct, tarvosaString_fromCString(ct, "never added")), nullptr);
  EXPECT_EQ(tarvosaCPool_internString(ct, tarvosaString_fromCString(ct, "never added")), nullptr);
}

TEST_F(ClassesTest, ClassNotFoundBecomesNoClassDefFoundError) {
  ClassWriter w("gen/Refers");
  uint16_t entry = w.cls("gen/Absent");
  TarvosaObject cls = NULL, found = NULL;
  // A reference to a class that does not exist does no harm until it is resolved, so the
  // definition succeeds.
  ASSERT_EQ(v.define(w.bytes(), &cls), 0);
  TarvosaObject pool = tarvosaClass_cpool(cls);
  int32_t code = tarvosaCPool_resolveClassEntry(ct, pool, entry, &found);
  EXPECT_EQ(code, TARVOSA_ERROR_CLASS_NOT_FOUND);
  // No exception object is pending here, so the conversion works on the error code alone, and its
  // message is the class name with dots.
  EXPECT_EQ(tarvosaCPool_toNoClassDefFoundError(ct, pool, entry, code),
            TARVOSA_ERROR_NO_CLASS_DEF_FOUND);
  EXPECT_EQ(v.message(), "gen.Absent");
}

// Throwable-shaped test classes: backtrace, detailMessage, pcTrace and cause in words 3-6.
class ThrowablesTest : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    // The order of these four calls fixes the layout: the tests read the cause and the message
    // back by word position, not by field name.
    ClassWriter t("gen/Throwable");
    t.field(0x0001, "backtrace", "Ljava/lang/Object;");
    t.field(0x0001, "detailMessage", "Ljava/lang/String;");
    t.field(0x0001, "pcTrace", "[I");
    t.field(0x0001, "cause", "Ljava/lang/Object;");
    TarvosaObject throwable = NULL;
    ASSERT_EQ(v.define(t.bytes(), &throwable), 0);
    // The three subclasses go into the VM's class slots, so that an error raised by the VM is an
    // instance of one of them. They add no fields and thus keep the layout of the base class.
    for (auto [name, slot] :
         {std::pair<const char*, int>{"gen/ClassNotFound", TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION},
          {"gen/NoClassDef", TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR},
          {"gen/OutOfMemory", TARVOSA_SLOT_OUT_OF_MEMORY_ERROR}}) {
      TarvosaObject cls = v.defineAndLink(ClassWriter(name, "gen/Throwable").bytes());
      ASSERT_NE(cls, nullptr);
      v.vm->slots[slot] = tarvosaGC_toWord(cls);
    }
    ClassWriter w("gen/Refers");
    // The class this entry names is never defined; it is the one the tests report as missing.
    entry = w.cls("gen/Absent");
    TarvosaObject cls = NULL;
    ASSERT_EQ(v.define(w.bytes(), &cls), 0);
    pool = tarvosaClass_cpool(cls);
  }
  TarvosaObject pending() { return tarvosaException_getPending(ct); }
  uint16_t entry = 0;
  TarvosaObject pool = NULL;
};

TEST_F(ThrowablesTest, AClassNotFoundExceptionBecomesTheCause) {
  TarvosaObject notFound = v.keep(tarvosaClass_allocInstance(
      ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION)));
  tarvosaException_setPending(ct, notFound);
  // Reset so that the check below proves the conversion itself sets the code.
  ct->vmErrorCode = TARVOSA_ERROR_NONE;
  // The pending exception is replaced by a new one that keeps the old as its cause. The returned
  // code still only says that a Java exception is pending, and here the detail message has the
  // class name with slashes.
  EXPECT_EQ(tarvosaCPool_toNoClassDefFoundError(ct, pool, entry, TARVOSA_ERROR_JAVA_EXCEPTION),
            TARVOSA_ERROR_JAVA_EXCEPTION);
  EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_JAVA_EXCEPTION) << "the new error is the VM's error";
  ASSERT_NE(pending(), nullptr);
  EXPECT_EQ(v.nameOf(tarvosaObject_class(pending())), "gen/NoClassDef");
  EXPECT_EQ(tarvosaClass_objectAt(pending(), TARVOSA_THROWABLE_CAUSE), notFound);
  EXPECT_EQ(
      ClassesVM::javaString(tarvosaClass_objectAt(pending(), TARVOSA_THROWABLE_DETAIL_MESSAGE)),
      "gen/Absent");
}

TEST_F(ThrowablesTest, AnotherPendingExceptionStaysAndIsTheVMError) {
  TarvosaObject oom = v.keep(
      tarvosaClass_allocInstance(ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR)));
  tarvosaException_setPending(ct, oom);
  ct->vmErrorCode = TARVOSA_ERROR_NONE;
  // Only a class-not-found exception is converted. Any other pending one stays the same object,
  // and just the VM's error code is brought in line with it.
  EXPECT_EQ(tarvosaCPool_toNoClassDefFoundError(ct, pool, entry, TARVOSA_ERROR_JAVA_EXCEPTION),
            TARVOSA_ERROR_JAVA_EXCEPTION);
  EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_JAVA_EXCEPTION);
  EXPECT_EQ(pending(), oom);
}

TEST_F(ThrowablesTest, ThePreallocatedOutOfMemoryErrorIsNeverChanged) {
  TarvosaObject oom = v.keep(
      tarvosaClass_allocInstance(ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR)));
  // This object is what the VM falls back on when no new error can be allocated.
  v.vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] = tarvosaGC_toWord(oom);
  TarvosaObject notFound = v.keep(tarvosaClass_allocInstance(
      ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION)));
  tarvosaException_setPending(ct, notFound);
  // Everything the test needs is allocated before this point. With the heap full, the new error
  // for the missing class cannot be created, so the preallocated one becomes pending in its place.
  v.t.exhaust();
  EXPECT_EQ(tarvosaCPool_toNoClassDefFoundError(ct, pool, entry, TARVOSA_ERROR_JAVA_EXCEPTION),
            TARVOSA_ERROR_JAVA_EXCEPTION);
  EXPECT_EQ(pending(), oom);
  // One object serves every such failure, so a cause or message written to it would show up in
  // later, unrelated errors.
  EXPECT_EQ(tarvosaClass_objectAt(oom, TARVOSA_THROWABLE_CAUSE), nullptr);
  EXPECT_EQ(tarvosaClass_objectAt(oom, TARVOSA_THROWABLE_DETAIL_MESSAGE), nullptr);
}

// A malformed MethodType descriptor in a class file is the reader's ClassFormatError.
TEST_F(ClassesTest, MethodTypeDescriptorsAreCheckedWhenRead) {
  // The refused forms are a missing closing parenthesis, no return type, text after the return
  // type, a void parameter and no parameter list at all.
  const std::pair<const char*, int32_t> cases[] = {
      {"(I)V", 0},
      {"([Ljava/lang/String;J)Ljava/lang/Object;", 0},
      {"(I", TARVOSA_ERROR_CLASS_FORMAT},
      {"(I)", TARVOSA_ERROR_CLASS_FORMAT},
      {"(I)VV", TARVOSA_ERROR_CLASS_FORMAT},
      {"(V)V", TARVOSA_ERROR_CLASS_FORMAT},
      {"I", TARVOSA_ERROR_CLASS_FORMAT},
  };
  int n = 0;
  for (const auto& [descriptor, code] : cases) {
    // The classes go to the same loader, so each needs a name of its own; a repeated name could
    // fail for a reason other than the descriptor.
    ClassWriter w("gen/Types" + std::to_string(n++));
    uint16_t text = w.utf8(descriptor);
    // Tag 16 is a method type, followed by the two-byte index of its descriptor. Nothing refers to
    // the constant, so only a check made while reading the pool can refuse it.
    w.raw({16, static_cast<uint8_t>(text >> 8), static_cast<uint8_t>(text)});
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(w.bytes(), &cls), code) << descriptor << ": " << v.message();
    tarvosaError_clear(ct);
  }
}
