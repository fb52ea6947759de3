// Method handles over the stand-ins of prog/Handles: types from descriptors, MemberName
// resolution by the JVM's rules, member lists, offsets, named constants, the chain behind a
// handle, the linkers, and invokeExact linked once per call site through linkMethod.
#include "classes/class_writer.h"
#include "natives/reflect_fixture.h"
#include "tarvosa/cpool.h"
#include "tarvosa/method_handles.h"
#include "tarvosa/resources.h"

extern "C" {
TarvosaObject Tar_java_lang_invoke_MethodHandleNatives_resolve(TarvosaThreadContext*, TarvosaObject,
                                                               TarvosaObject);
// In the order the tests use them: the class, a name or NULL, a type or NULL, match flags, a
// caller, the number of matches to skip, and the array to fill.
int32_t Tar_java_lang_invoke_MethodHandleNatives_getMembers(TarvosaThreadContext*, TarvosaObject,
                                                            TarvosaObject, TarvosaObject, int32_t,
                                                            TarvosaObject, int32_t, TarvosaObject);
void Tar_java_lang_invoke_MethodHandleNatives_expand(TarvosaThreadContext*, TarvosaObject);
int64_t Tar_java_lang_invoke_MethodHandleNatives_objectFieldOffset(TarvosaThreadContext*,
                                                                   TarvosaObject);
int64_t Tar_java_lang_invoke_MethodHandleNatives_staticFieldOffset(TarvosaThreadContext*,
                                                                   TarvosaObject);
int32_t Tar_java_lang_invoke_MethodHandleNatives_getNamedCon(TarvosaThreadContext*, int32_t,
                                                             TarvosaObject);
void Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetNormal(TarvosaThreadContext*,
                                                                      TarvosaObject, TarvosaObject);
}

namespace {

// Handles.resolve(Member, Class) as an invoke adapter calls it.
void resolveAdapter(TarvosaThreadContext* ct, TarvosaObject) {
  // Arguments are popped in reverse: the caller class was pushed last and comes off first. The
  // method has no receiver beneath them, and the result takes their place on the stack.
  TarvosaObject caller = tarvosaInterpreter_popRef(ct);
  TarvosaObject m = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushRef(ct, Tar_java_lang_invoke_MethodHandleNatives_resolve(ct, m, caller));
}
constexpr TestNativeBinding kHandlesNatives[] = {
    {"prog/Handles", "resolve", "(Lprog/Handles$Member;Ljava/lang/Class;)Lprog/Handles$Member;",
     resolveAdapter}};

// The reference kind sits in a MemberName's flags from bit 24 upwards: kind 6 becomes 0x06000000.
// Reading it back shifts down and masks with 0xF.
constexpr int32_t kKindShift = 24;

class MethodHandles : public ReflectTest {
 protected:
  // The base set-up comes first because the slots and the heap belong to its VM. The slots are
  // then filled in full before any test calls a method handle function, as those functions find
  // fields through them.
  void SetUp() override {
    ReflectTest::SetUp();
    setClass(TARVOSA_SLOT_MEMBER_NAME, "prog/Handles$Member");
    setClass(TARVOSA_SLOT_METHOD_TYPE, "prog/Handles$MType");
    // Each entry joins a field's name and descriptor with a colon, which the loop splits at the
    // first one: "flags:I" gives the field "flags" of type "I".
    const std::pair<int, const char*> memberFields[] = {
        {TARVOSA_SLOT_MEMBER_NAME_CLAZZ, "clazz:Ljava/lang/Class;"},
        {TARVOSA_SLOT_MEMBER_NAME_NAME, "name:Ljava/lang/String;"},
        {TARVOSA_SLOT_MEMBER_NAME_TYPE, "type:Ljava/lang/Object;"},
        {TARVOSA_SLOT_MEMBER_NAME_FLAGS, "flags:I"},
        {TARVOSA_SLOT_MEMBER_NAME_FEATURE, "feature:Ljava/lang/Object;"}};
    for (const auto& [slot, spec] : memberFields) {
      std::string s = spec;
      size_t colon = s.find(':');
      setField(slot, "prog/Handles$Member", s.substr(0, colon).c_str(),
               s.substr(colon + 1).c_str());
    }
    setField(TARVOSA_SLOT_METHOD_TYPE_PTYPES, "prog/Handles$MType", "ptypes", "[Ljava/lang/Class;");
    setField(TARVOSA_SLOT_METHOD_TYPE_RTYPE, "prog/Handles$MType", "rtype", "Ljava/lang/Class;");
    setField(TARVOSA_SLOT_METHOD_HANDLE_FORM, "prog/Handles$Handle", "form", "Lprog/Handles$Form;");
    setField(TARVOSA_SLOT_LAMBDA_FORM_VMENTRY, "prog/Handles$Form", "vmentry",
             "Lprog/Handles$Member;");
    setField(TARVOSA_SLOT_CALL_SITE_TARGET, "prog/Handles$Site", "target", "Lprog/Handles$Handle;");
    // The two array classes are stored as heap words, the form in which slots hold references, and
    // go through v.keep on the way.
    vm()->slots[TARVOSA_SLOT_CLASS_ARRAY] =
        tarvosaGC_toWord(v.keep(tarvosaLoader_getArrayClass(ct, classObject())));
    vm()->slots[TARVOSA_SLOT_OBJECT_ARRAY] =
        tarvosaGC_toWord(v.keep(tarvosaLoader_getArrayClass(ct, objectClass())));
    TarvosaObject handles = v.programClass("prog/Handles");
    vm()->slots[TARVOSA_SLOT_FIND_METHOD_HANDLE_TYPE] =
        tarvosaGC_toWord(v.findMethod(handles, "findMethodHandleType",
                                      "(Ljava/lang/Class;[Ljava/lang/Class;)Lprog/Handles$MType;"));
    vm()->slots[TARVOSA_SLOT_LINK_METHOD] = tarvosaGC_toWord(v.findMethod(
        handles, "linkMethod",
        "(Ljava/lang/Class;ILjava/lang/Class;Ljava/lang/String;Ljava/lang/Object;[Ljava/lang/"
        "Object;)Lprog/Handles$Member;"));
    vm()->slots[TARVOSA_SLOT_LINK_METHOD_HANDLE_CONSTANT] = tarvosaGC_toWord(v.findMethod(
        handles, "linkMethodHandleConstant",
        "(Ljava/lang/Class;ILjava/lang/Class;Ljava/lang/String;Ljava/lang/Object;)Lprog/"
        "Handles$Handle;"));
    vm()->slots[TARVOSA_SLOT_LINK_CALL_SITE] = tarvosaGC_toWord(v.findMethod(
        handles, "linkCallSite",
        "(Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/"
        "Object;[Ljava/lang/Object;)Lprog/Handles$Member;"));
    vm()->slots[TARVOSA_SLOT_INVOKE_EXACT_NAME] = tarvosaGC_toWord(v.string("invokeExact"));
    // The table has one entry, and bind has to report exactly that one as bound. If it doesn't,
    // the ASSERT leaves SetUp before the polymorphic methods are marked.
    ASSERT_EQ(v.bind("prog/Handles", kHandlesNatives, std::size(kHandlesNatives)), 1);
    markPolymorphic();
  }
  // Both tables refer to objects of this test's heap, so the pointers are cleared while the VM is
  // still there, before the base class takes it down.
  void TearDown() override {
    vm()->polymorphicMethods = NULL;
    vm()->linkedCalls = NULL;
    ReflectTest::TearDown();
  }

  // The stand-in Handle's natives take the places of invokeBasic, invokeExact and two linkers.
  void markPolymorphic() {
    // The array is indexed by the TARVOSA_POLY constants, and poly reads it back by the same
    // constants. Just the five entries listed below are filled.
    vm()->polymorphicMethods = v.keep(tarvosaAlloc_allocRefArray(ct, TARVOSA_POLYMORPHIC_METHODS));
    TarvosaObject handle = v.programClass("prog/Handles$Handle");
    const std::pair<int32_t, const char*> methods[] = {
        {TARVOSA_POLY_INVOKE_BASIC, "invokeBasic"},
        {TARVOSA_POLY_INVOKE_EXACT, "invokeExact"},
        {TARVOSA_POLY_LINK_TO_STATIC, "linkToStatic"},
        {TARVOSA_POLY_LINK_TO_VIRTUAL, "linkToVirtual"},
        {TARVOSA_POLY_LINK_TO_INTERFACE, "linkToInterface"}};
    for (const auto& [index, name] : methods) {
      TarvosaObject m = v.findMethod(handle, name, "([Ljava/lang/Object;)Ljava/lang/Object;");
      ASSERT_NE(m, nullptr) << name;
      tarvosaGC_setField(m, TARVOSA_METHOD_ARGS_AND_LOCALS, 0xFFFF0000u);
      tarvosaArray_setRef(ct, vm()->polymorphicMethods, index, m);
    }
  }
  TarvosaObject poly(int32_t index) { return tarvosaArray_getRef(vm()->polymorphicMethods, index); }

  TarvosaObject cls(const char* name) {
    return v.programClass(std::string("prog/Handles$") + name);
  }
  // Allocates the object without calling a constructor, so a test sets the fields it needs. The
  // invokeBasic test relies on the others being null at first. The overload for a name takes a
  // class nested in prog/Handles.
  TarvosaObject newOf(int slot) {
    return v.keep(tarvosaInterpreter_allocJavaObject(ct, tarvosaVM_slotObject(vm(), slot)));
  }
  TarvosaObject newOf(const char* name) {
    return v.keep(tarvosaInterpreter_allocJavaObject(ct, cls(name)));
  }
  TarvosaObject ref(TarvosaObject o, int slot) { return tarvosaMethodHandle_getRef(ct, o, slot); }
  // The field record in the slot gives the address of the flags word within the object, so this
  // reads the raw bits as the natives left them.
  int32_t flags(TarvosaObject m) {
    return static_cast<int32_t>(
        *tarvosaClass_fieldAddress(m, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_MEMBER_NAME_FLAGS)));
  }

  TarvosaObject methodType(const char* descriptor) {
    TarvosaObject type = NULL;
    EXPECT_EQ(
        tarvosaMethodHandle_methodTypeFromSignature(ct, objectClass(), v.utf8(descriptor), &type),
        0)
        << v.message();
    return v.keep(type);
  }
  // Parsing starts at position 0 and the new position is ignored, so text after the first type
  // would go unnoticed; callers pass a single field descriptor.
  TarvosaObject fieldType(const char* descriptor) {
    TarvosaObject type = NULL;
    int32_t position = 0;
    EXPECT_EQ(tarvosaMethodHandle_classFromSignature(ct, objectClass(), v.utf8(descriptor),
                                                     &position, &type),
              0)
        << descriptor;
    return type;
  }
  // A symbolic MemberName: a method type for "(...", else the class of a field type.
  TarvosaObject member(TarvosaObject clazz, const char* name, const char* type, int32_t kind) {
    // Clazz, name, type and kind are all that resolve starts from. The feature is left unset,
    // which marks the member as not yet resolved.
    TarvosaObject m = newOf(TARVOSA_SLOT_MEMBER_NAME);
    tarvosaMethodHandle_setRef(ct, m, TARVOSA_SLOT_MEMBER_NAME_CLAZZ, clazz);
    tarvosaMethodHandle_setRef(ct, m, TARVOSA_SLOT_MEMBER_NAME_NAME, v.string(name));
    tarvosaMethodHandle_setRef(ct, m, TARVOSA_SLOT_MEMBER_NAME_TYPE,
                               type[0] == '(' ? methodType(type) : fieldType(type));
    *tarvosaClass_fieldAddress(m, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_MEMBER_NAME_FLAGS)) =
        static_cast<TarvosaWord>(kind << kKindShift);
    return m;
  }
  // resolve fills in the object it is given and returns that same object, so m can be handed back
  // after the call. The NULL stands for no caller class.
  TarvosaObject resolved(TarvosaObject clazz, const char* name, const char* type, int32_t kind) {
    TarvosaObject m = member(clazz, name, type, kind);
    EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_resolve(ct, m, NULL), m);
    return m;
  }
};

TEST_F(MethodHandles, ClassesComeFromDescriptors) {
  TarvosaObject intArray = tarvosaLoader_getArrayClass(ct, primitive('I'));
  // code is the expected error, with 0 for success, and end is the position just after the parsed
  // type. -1 means that the position isn't compared, as in the failing cases.
  struct Case {
    const char* text;
    TarvosaObject expected;
    int32_t code, end;
  } cases[] = {
      {"[[I", tarvosaLoader_getArrayClass(ct, intArray), 0, 3},
      {"Ljava/lang/String;J", tarvosaVM_slotObject(vm(), TARVOSA_SLOT_STRING), 0, 18},
      {"V", primitive('V'), 0, 1},
      {"[V", NULL, TARVOSA_ERROR_CLASS_FORMAT, -1},
      {"Q", NULL, TARVOSA_ERROR_CLASS_FORMAT, -1},
      {"Ljava/lang/String", NULL, TARVOSA_ERROR_CLASS_FORMAT, -1},
      {"Lno/Such;", NULL, TARVOSA_ERROR_CLASS_NOT_FOUND, -1},
  };
  // "Ljava/lang/String;J" must stop at 18, the length of the first type with its semicolon, and
  // leave the J for the next call. "V" alone is accepted, as a return type needs it, but an array
  // of it is not.
  for (const Case& c : cases) {
    TarvosaObject out = NULL;
    int32_t position = 0;
    EXPECT_EQ(
        tarvosaMethodHandle_classFromSignature(ct, objectClass(), v.utf8(c.text), &position, &out),
        c.code)
        << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
    if (c.end >= 0) {
      EXPECT_EQ(position, c.end) << c.text;
    }
    // The failing cases leave an error pending, which has to be cleared before the next descriptor
    // is tried.
    tarvosaError_clear(ct);
  }
}

TEST_F(MethodHandles, MethodTypesComeFromFindMethodHandleType) {
  // The parameters mix a primitive, an array of references and a long, so the parser has to
  // advance by one, nineteen and one characters. The long counts as one parameter here, not as two
  // stack words.
  TarvosaObject type = methodType("(I[Ljava/lang/String;J)V");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(tarvosaObject_class(type), cls("MType"));
  EXPECT_EQ(ref(type, TARVOSA_SLOT_METHOD_TYPE_RTYPE), primitive('V'));
  TarvosaObject ptypes = ref(type, TARVOSA_SLOT_METHOD_TYPE_PTYPES);
  ASSERT_EQ(tarvosaArray_length(ptypes), 3);
  EXPECT_EQ(tarvosaArray_getRef(ptypes, 0), primitive('I'));
  EXPECT_EQ(tarvosaArray_getRef(ptypes, 1),
            tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_STRING)));
  EXPECT_EQ(tarvosaArray_getRef(ptypes, 2), primitive('J'));
  TarvosaObject none = NULL;
  // The list is never closed, so this is a format error in the descriptor itself. It is cleared so
  // that it isn't left pending at the end of the test.
  EXPECT_EQ(tarvosaMethodHandle_methodTypeFromSignature(ct, objectClass(), v.utf8("(I"), &none),
            TARVOSA_ERROR_CLASS_FORMAT);
  tarvosaError_clear(ct);
}

// Superclasses and superinterfaces are searched as the JVM's resolution searches them: an
// inherited default method, an inherited constant, a static field of a superclass.
TEST_F(MethodHandles, ResolveFindsMembersByTheJvmRules) {
  // clazz is where the search starts and declaring is where the member must be found. "twice"
  // asked of Sub leads to Base, whereas "virt" asked of Sub stops at Sub's own version.
  struct Case {
    const char* clazz;
    const char* name;
    const char* type;
    int32_t kind;
    const char* declaring;
  } cases[] = {
      {"Base", "twice", "(I)I", TARVOSA_REF_INVOKE_STATIC, "Base"},
      {"Sub", "twice", "(I)I", TARVOSA_REF_INVOKE_STATIC, "Base"},
      {"Sub", "virt", "()I", TARVOSA_REF_INVOKE_VIRTUAL, "Sub"},
      {"Lst", "size2", "()I", TARVOSA_REF_INVOKE_INTERFACE, "Coll"},
      {"Sub", "C", "I", TARVOSA_REF_GET_STATIC, "Konst"},
      {"Sub", "counter", "I", TARVOSA_REF_GET_STATIC, "Base"},
      {"Sub", "f", "I", TARVOSA_REF_GET_FIELD, "Base"},
  };
  for (const Case& c : cases) {
    TarvosaObject m = resolved(cls(c.clazz), c.name, c.type, c.kind);
    TarvosaObject feature = ref(m, TARVOSA_SLOT_MEMBER_NAME_FEATURE);
    ASSERT_NE(feature, nullptr) << c.name;
    // The feature is the method or field record itself, so its member class tells where the search
    // ended.
    EXPECT_EQ(tarvosaClass_memberClass(feature), cls(c.declaring)) << c.name;
    // Resolution adds bits to the flags but must keep the requested kind.
    EXPECT_EQ((flags(m) >> kKindShift) & 0xF, c.kind) << c.name;
  }
  TarvosaObject twice = resolved(cls("Base"), "twice", "(I)I", TARVOSA_REF_INVOKE_STATIC);
  // The mask covers three neighbouring bits and just the lowest may be set, so the member counts
  // as a method and as neither of the other kinds. ACC_STATIC is copied from the method's own
  // modifiers.
  EXPECT_EQ(flags(twice) & 0x70000, 0x10000) << "IS_METHOD";
  EXPECT_EQ(flags(twice) & ACC_STATIC, ACC_STATIC);
  // With its name removed the member could not be resolved again, as a null name is refused.
  // Getting it back without an exception shows that a set feature ends the work early.
  tarvosaMethodHandle_setRef(ct, twice, TARVOSA_SLOT_MEMBER_NAME_NAME, NULL);
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_resolve(ct, twice, NULL), twice)
      << "a resolved MemberName comes back unchecked";
}

TEST_F(MethodHandles, ResolveFailuresThrowTheirErrors) {
  // Each row gives a request, the error class expected and, where it is fixed, the message.
  // withCaller passes Sub as the calling class, which the access check of the private "secret"
  // needs.
  struct Case {
    const char* clazz;
    const char* name;
    const char* type;
    int32_t kind;
    bool withCaller;
    int slot;
    const char* message;  // NULL: not compared
  } cases[] = {
      {"Base", "twice", "(I)I", TARVOSA_REF_INVOKE_VIRTUAL, false,
       TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR,
       "Expecting non-static method twice in prog.Handles$Base"},
      {"Base", "nope", "()V", TARVOSA_REF_INVOKE_VIRTUAL, false, TARVOSA_SLOT_NO_SUCH_METHOD_ERROR,
       "Expecting non-static method nope in prog.Handles$Base"},
      {"Base", "counter", "J", TARVOSA_REF_GET_STATIC, false, TARVOSA_SLOT_NO_SUCH_FIELD_ERROR,
       "Expecting static field counter in prog.Handles$Base"},
      {"Sub", "twice", "(I)I", TARVOSA_REF_INVOKE_SPECIAL, false, TARVOSA_SLOT_NO_SUCH_METHOD_ERROR,
       NULL},
      {"Base", "secret", "()I", TARVOSA_REF_INVOKE_SPECIAL, true, TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR,
       NULL},
      {"Base", "twice", "(I)I", 12, false, TARVOSA_SLOT_INTERNAL_ERROR, "bad reference kind 12"},
      {"Base", "twice", "(I)I", 0, false, TARVOSA_SLOT_INTERNAL_ERROR, "bad reference kind 0"},
  };
  for (const Case& c : cases) {
    // The member is built outside thrownBy, so an error from making its type would not be mistaken
    // for the one that resolve must throw.
    TarvosaObject m = member(cls(c.clazz), c.name, c.type, c.kind);
    TarvosaObject caller = c.withCaller ? cls("Sub") : NULL;
    TarvosaObject thrown =
        thrownBy(ct, [&] { Tar_java_lang_invoke_MethodHandleNatives_resolve(ct, m, caller); });
    ASSERT_NE(thrown, nullptr) << c.name;
    // A static method asked for as virtual and a missing method share the same wording, so the
    // class of the exception is what tells them apart. "counter" with type J is a missing field,
    // because the type is part of the lookup. Kinds 0 and 12 lie outside the JVM's range of 1 to
    // 9.
    EXPECT_EQ(tarvosaObject_class(thrown), tarvosaVM_slotObject(vm(), c.slot)) << c.name;
    if (c.message != NULL) {
      TarvosaObject text = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
      EXPECT_EQ(ClassesVM::javaString(text), c.message);
    }
  }
  TarvosaObject bare = member(cls("Base"), "twice", "(I)I", TARVOSA_REF_INVOKE_STATIC);
  // The class is swapped for int after the member was built in full, so the primitive class is the
  // sole reason for the refusal, although the message also covers nulls.
  tarvosaMethodHandle_setRef(ct, bare, TARVOSA_SLOT_MEMBER_NAME_CLAZZ, primitive('I'));
  expectThrows([&] { Tar_java_lang_invoke_MethodHandleNatives_resolve(ct, bare, NULL); },
               TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
               "clazz, name or type is null or class is primitive type");
}

TEST_F(MethodHandles, GetMembersCountsBeyondTheResultSlots) {
  // The array has a single slot, yet the native must return the full number of matches, from which
  // a caller can tell how large an array it needs.
  TarvosaObject results = arrayOf(cls("Member"), 1);
  // The native fills MemberName objects that already stand in the array and makes none itself, so
  // the slot needs one beforehand. The last check in this test leaves it empty.
  tarvosaArray_setRef(ct, results, 0, newOf(TARVOSA_SLOT_MEMBER_NAME));
  TarvosaObject base = cls("Base");
  // Base: <init>, twice, echo, virt, secret (no <clinit>), then counter and f.
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_getMembers(ct, base, NULL, NULL, 0, NULL, 0,
                                                                results),
            7);
  // Skipping 2 of the 7 matches leaves 5: the return value counts the matches after the skipped
  // ones.
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_getMembers(ct, base, NULL, NULL, 0, NULL, 2,
                                                                results),
            5);
  TarvosaObject name = v.string("twice");
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_getMembers(ct, base, name, NULL, 0, NULL, 0,
                                                                results),
            1);
  // The name filter matched one method, so the object placed in slot 0 at the start must now refer
  // to twice.
  TarvosaObject filled = tarvosaArray_getRef(results, 0);
  EXPECT_EQ(ref(filled, TARVOSA_SLOT_MEMBER_NAME_FEATURE), v.findMethod(base, "twice", "(I)I"));
  // Base has two fields, counter and f. With the field bit alone in the flags its five methods are
  // left out of the count.
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_getMembers(ct, base, NULL, NULL, 0x40000, NULL,
                                                                0, results),
            2)
      << "IS_FIELD";
  // The count alone would be fine here, but the first match has no object to be written into, so
  // the call ends in a NullPointerException.
  TarvosaObject empty = arrayOf(cls("Member"), 1);
  expectThrows(
      [&] {
        Tar_java_lang_invoke_MethodHandleNatives_getMembers(ct, base, NULL, NULL, 0, NULL, 0,
                                                            empty);
      },
      TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
}

TEST_F(MethodHandles, FieldsGiveOffsetsAndExpandGivesNames) {
  // The member is asked of Sub, but the field is declared in Base, so the offset must come from
  // Base's field record.
  TarvosaObject f = resolved(cls("Sub"), "f", "I", TARVOSA_REF_GET_FIELD);
  TarvosaObject record = v.findField(cls("Base"), "f", "I");
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_objectFieldOffset(ct, f),
            static_cast<int32_t>(tarvosaClass_wordAt(record, TARVOSA_FIELD_VALUE)));
  TarvosaObject counter = resolved(cls("Base"), "counter", "I", TARVOSA_REF_GET_STATIC);
  // For a static field the answer is not an offset within an object but the key that
  // tarvosaResources_keyOf gives for the field's record.
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_staticFieldOffset(ct, counter),
            tarvosaResources_keyOf(v.findField(cls("Base"), "counter", "I")));
  TarvosaObject unresolved = newOf(TARVOSA_SLOT_MEMBER_NAME);
  // Without a feature there is no field to ask about. Both natives answer -1 for such input, be it
  // an unresolved member or NULL, and don't throw.
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_objectFieldOffset(ct, unresolved), -1);
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_staticFieldOffset(ct, NULL), -1);
  // The reverse of resolving: just the feature is set, and expand has to fill in the name and the
  // type from it.
  TarvosaObject fresh = newOf(TARVOSA_SLOT_MEMBER_NAME);
  tarvosaMethodHandle_setRef(ct, fresh, TARVOSA_SLOT_MEMBER_NAME_FEATURE,
                             v.findMethod(cls("Base"), "twice", "(I)I"));
  Tar_java_lang_invoke_MethodHandleNatives_expand(ct, fresh);
  EXPECT_EQ(ClassesVM::javaString(ref(fresh, TARVOSA_SLOT_MEMBER_NAME_NAME)), "twice");
  EXPECT_EQ(ClassesVM::javaString(ref(fresh, TARVOSA_SLOT_MEMBER_NAME_TYPE)), "(I)I");
  // The type is a method descriptor, its class names written with slashes.
  tarvosaMethodHandle_setRef(
      ct, fresh, TARVOSA_SLOT_MEMBER_NAME_FEATURE,
      v.findMethod(cls("Base"), "echo", "(Ljava/lang/Object;)Ljava/lang/Object;"));
  // The member still holds the type "(I)I" from the first call, so this also shows that expand
  // replaces a type that is already there.
  Tar_java_lang_invoke_MethodHandleNatives_expand(ct, fresh);
  EXPECT_EQ(ClassesVM::javaString(ref(fresh, TARVOSA_SLOT_MEMBER_NAME_TYPE)),
            "(Ljava/lang/Object;)Ljava/lang/Object;");
}

TEST_F(MethodHandles, NamedConstantsAndCallSiteTargets) {
  TarvosaObject one = arrayOf(objectClass(), 1), two = arrayOf(objectClass(), 2);
  // The box is made to hold a reference to itself, simply so that it isn't null beforehand. The
  // call then has to clear it and return 0, meaning there is no constant with that number.
  tarvosaArray_setRef(ct, one, 0, one);
  EXPECT_EQ(Tar_java_lang_invoke_MethodHandleNatives_getNamedCon(ct, 0, one), 0);
  EXPECT_EQ(tarvosaArray_getRef(one, 0), nullptr);
  // One condition is broken per row: a negative number, a box of length 2, and no box at all. The
  // message is the same for the three.
  const std::pair<int32_t, TarvosaObject> refused[] = {{-1, one}, {0, two}, {0, NULL}};
  for (const auto& [which, box] : refused) {
    expectThrows([&] { Tar_java_lang_invoke_MethodHandleNatives_getNamedCon(ct, which, box); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "i<0 or box not Object[1]");
  }
  // A plain store is enough here: the site's target field must afterwards hold the very handle
  // that was passed.
  TarvosaObject site = newOf("Site"), handle = newOf("Handle");
  Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetNormal(ct, site, handle);
  EXPECT_EQ(ref(site, TARVOSA_SLOT_CALL_SITE_TARGET), handle);
  expectThrows(
      [&] { Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetNormal(ct, NULL, handle); },
      TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
}

// The chain from handle to form to vmentry to feature is built one link at a time, and after each
// step the call must complain about the next missing link. The order of the stores therefore has
// to follow the order of the messages.
TEST_F(MethodHandles, InvokeBasicFollowsFormAndVmentry) {
  TarvosaObject handle = newOf("Handle"), form = newOf("Form");
  TarvosaObject entry = newOf(TARVOSA_SLOT_MEMBER_NAME);
  TarvosaObject twice = v.findMethod(cls("Base"), "twice", "(I)I");
  const char* messages[] = {"invokeBasic MethodHandle is null",
                            "invokeBasic MethodHandle.form is null",
                            "invokeBasic MethodHandle.form.vmentry is null",
                            "invokeBasic MethodHandle.form.vmentry.feature is null"};
  expectThrows([&] { tarvosaMethodHandle_invokeBasic(ct, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, messages[0]);
  expectThrows([&] { tarvosaMethodHandle_invokeBasic(ct, handle); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, messages[1]);
  tarvosaMethodHandle_setRef(ct, handle, TARVOSA_SLOT_METHOD_HANDLE_FORM, form);
  expectThrows([&] { tarvosaMethodHandle_invokeBasic(ct, handle); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, messages[2]);
  tarvosaMethodHandle_setRef(ct, form, TARVOSA_SLOT_LAMBDA_FORM_VMENTRY, entry);
  expectThrows([&] { tarvosaMethodHandle_invokeBasic(ct, handle); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, messages[3]);
  tarvosaMethodHandle_setRef(ct, entry, TARVOSA_SLOT_MEMBER_NAME_FEATURE, twice);
  // With the chain complete the function returns the method to run and doesn't run it.
  EXPECT_EQ(tarvosaMethodHandle_invokeBasic(ct, handle), twice);
}

TEST_F(MethodHandles, LinkersPopTheirMemberNameAndSelect) {
  TarvosaObject handles = v.programClass("prog/Handles");
  TarvosaObject caller = v.findMethod(handles, "call", "(Lprog/Handles$Handle;)Ljava/lang/Object;");
  TarvosaObject pool = tarvosaClass_cpool(handles);
  int32_t index = 0;
  // Looks for the method reference to invokeExact in the pool of the class that holds call. Its
  // index stands for the call site, whose descriptor tells how many stack words the arguments
  // take.
  for (int32_t i = 1; i < tarvosaCPool_size(pool) && index == 0; i++) {
    if (tarvosaCPool_getTag(pool, i) != TARVOSA_CONSTANT_METHODREF) continue;
    TarvosaUTF8 name, descriptor;
    tarvosaCPool_memberRefNameAndType(ct, pool, i, &name, &descriptor);
    if (tarvosaUTF8_compareCString(ct, name, "invokeExact") == 0) index = i;
  }
  ASSERT_GT(index, 0);
  // linkToVirtual(receiver, MemberName of Base.virt) selects Sub.virt; the name is popped.
  TarvosaObject virt = resolved(cls("Base"), "virt", "()I", TARVOSA_REF_INVOKE_VIRTUAL);
  TarvosaObject sub = newOf("Sub");
  // The stack height is remembered before anything is pushed, so the checks and the cleaning up
  // below are relative to it.
  int32_t top = ct->stackTop;
  tarvosaInterpreter_pushRef(ct, sub);
  tarvosaInterpreter_pushRef(ct, virt);
  TarvosaObject appendix = NULL;
  // The call site's words come from the Methodref (one Object[]), the linker is static.
  EXPECT_EQ(tarvosaMethodHandle_invokePolymorphic(ct, caller, poly(TARVOSA_POLY_LINK_TO_VIRTUAL),
                                                  index, &appendix),
            v.findMethod(cls("Sub"), "virt", "()I"));
  // Two references were pushed and the linker took off its trailing MemberName, so the receiver
  // alone remains for the selected method.
  EXPECT_EQ(ct->stackTop, top + 1);
  // The receiver left by the first call is overwritten with null and the MemberName is pushed
  // again, so the next call sees the same layout with a null receiver.
  tarvosaInterpreter_setRefSlot(ct, top, NULL);
  tarvosaInterpreter_pushRef(ct, virt);
  expectThrows(
      [&] {
        tarvosaMethodHandle_invokePolymorphic(ct, caller, poly(TARVOSA_POLY_LINK_TO_VIRTUAL), index,
                                              &appendix);
      },
      TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "linkToVirtual/Interface: target is null");
  // The failed call may leave words behind, so the stack is cut back to its first height before
  // the invokeExact part begins.
  tarvosaInterpreter_truncateStack(ct, top);

  // invokeExact links through linkMethod once for the call site, then from the cache.
  TarvosaObject handle = newOf("Handle");
  TarvosaObject links = v.findField(handles, "links", "I");
  for (int32_t round = 0; round < 2; round++) {
    tarvosaInterpreter_pushRef(ct, handle);
    // The call site's descriptor has one Object[] argument, so the handle is followed by one
    // reference, whatever the array holds.
    tarvosaInterpreter_pushRef(ct, arrayOf(objectClass(), 2));
    // The appendix is reset in each round, so the one seen in the second round must have been
    // delivered again from the cache.
    appendix = NULL;
    EXPECT_EQ(tarvosaMethodHandle_invokePolymorphic(ct, caller, poly(TARVOSA_POLY_INVOKE_EXACT),
                                                    index, &appendix),
              v.findMethod(cls("Base"), "echo", "(Ljava/lang/Object;)Ljava/lang/Object;"))
        << v.message();
    ASSERT_NE(appendix, nullptr);
    EXPECT_EQ(ClassesVM::javaString(appendix), "appendix");
    EXPECT_EQ(tarvosaClass_wordAt(links, TARVOSA_FIELD_VALUE), 1u) << "round " << round;
    tarvosaInterpreter_truncateStack(ct, top);
  }
}

// The linkers' selection fails as the invoke instructions do: an abstract selection (an
// instance of a class that lacks the implementation) is AbstractMethodError, a receiver outside
// the interface IncompatibleClassChangeError; nothing is entered.
TEST_F(MethodHandles, LinkersRefuseWhatTheInvokeInstructionsRefuse) {
  TarvosaObject handles = v.programClass("prog/Handles");
  TarvosaObject caller = v.findMethod(handles, "call", "(Lprog/Handles$Handle;)Ljava/lang/Object;");
  TarvosaObject pool = tarvosaClass_cpool(handles);
  int32_t index = 0;
  for (int32_t i = 1; i < tarvosaCPool_size(pool) && index == 0; i++) {
    if (tarvosaCPool_getTag(pool, i) != TARVOSA_CONSTANT_METHODREF) continue;
    TarvosaUTF8 name, descriptor;
    tarvosaCPool_memberRefNameAndType(ct, pool, i, &name, &descriptor);
    if (tarvosaUTF8_compareCString(ct, name, "invokeExact") == 0) index = i;
  }
  ASSERT_GT(index, 0);
  // owner, name and kind describe the member to resolve, and receiver is the class of the object
  // it is then called on. Resolution has to succeed in the three rows, as the failure belongs to
  // the selection.
  struct Case {
    int32_t linker;
    const char* owner;
    const char* name;
    int32_t kind;
    const char* receiver;
    int slot;
    const char* message;
  } cases[] = {
      {TARVOSA_POLY_LINK_TO_INTERFACE, "Countable", "count", TARVOSA_REF_INVOKE_INTERFACE,
       "Counted", TARVOSA_SLOT_ABSTRACT_METHOD_ERROR,
       "prog.Handles$Countable.count()I called on instance of prog.Handles$Counted"},
      {TARVOSA_POLY_LINK_TO_VIRTUAL, "Counted", "tally", TARVOSA_REF_INVOKE_VIRTUAL, "Counted",
       TARVOSA_SLOT_ABSTRACT_METHOD_ERROR,
       "prog.Handles$Counted.tally()I called on instance of prog.Handles$Counted"},
      {TARVOSA_POLY_LINK_TO_INTERFACE, "Countable", "count", TARVOSA_REF_INVOKE_INTERFACE, "Base",
       TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR,
       "Class prog.Handles$Base does not implement the interface method "
       "prog.Handles$Countable.count()I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + "." + c.name + " on " + c.receiver);
    // Linking is asserted separately, so a class that fails to link is reported with its own
    // message and isn't taken for the error under test.
    ASSERT_EQ(tarvosaLoader_linkIfNeeded(ct, cls(c.receiver)), 0) << v.message();
    TarvosaObject target = resolved(cls(c.owner), c.name, "()I", c.kind);
    int32_t top = ct->stackTop;
    // The layout is that of a linker call, the receiver first and the MemberName on top.
    tarvosaInterpreter_pushRef(ct, newOf(c.receiver));
    tarvosaInterpreter_pushRef(ct, target);
    TarvosaObject appendix = NULL;
    expectThrows(
        [&] {
          tarvosaMethodHandle_invokePolymorphic(ct, caller, poly(c.linker), index, &appendix);
        },
        c.slot, c.message);
    // Cuts the stack back whatever the refused call left on it, so that each row starts from the
    // same height.
    tarvosaInterpreter_truncateStack(ct, top);
  }
}

// A class with three invokedynamic call sites, "ok", "fail" and "iae", each bootstrapped by a
// static method handle with the static arguments "s" and 7.
TEST_F(MethodHandles, CallSitesBootstrapOnceAndWrapLinkageErrors) {
  ClassWriter w("prog/Indy");
  uint16_t target =
      w.memberRef(10, "prog/Handles", "call", "(Lprog/Handles$Handle;)Ljava/lang/Object;");
  // A MethodHandle constant in the class file: tag 15, kind 6 for invokeStatic, then the index of
  // the method reference with its high byte first.
  uint16_t handle = w.raw({15, 6, static_cast<uint8_t>(target >> 8), static_cast<uint8_t>(target)});
  uint16_t text = w.string("s"), seven = w.integer(7);
  uint16_t sites[3];
  const char* names[] = {"ok", "fail", "iae"};
  for (int i = 0; i < 3; i++) {
    uint16_t nt = w.nameAndType(names[i], "()Ljava/lang/Object;");
    // An InvokeDynamic constant: tag 18, two bytes for the bootstrap method, here number 0, and
    // two for the name and type. The three sites differ in their names alone.
    sites[i] = w.raw({18, 0, 0, static_cast<uint8_t>(nt >> 8), static_cast<uint8_t>(nt)});
  }
  std::vector<uint8_t> code;
  // Each site takes six bytes: invokedynamic (0xBA) with its index and two zero bytes that the
  // format demands, then pop (0x57), so the stack never holds more than one reference.
  for (uint16_t site : sites) {
    code.insert(code.end(),
                {0xBA, static_cast<uint8_t>(site >> 8), static_cast<uint8_t>(site), 0, 0, 0x57});
  }
  // The last pop is replaced by areturn (0xB0), so the method returns the third site's result and
  // its code doesn't run off the end.
  code.back() = 0xB0;
  w.method(0x0009, "m", "()Ljava/lang/Object;").attributes.push_back(w.code(1, 0, code));
  std::vector<uint8_t> bootstrap;
  // The attribute holds one bootstrap method: the count 1, its handle, the number of arguments 2,
  // then the indexes of "s" and 7, two bytes each. The casts to int give the braced list a single
  // element type.
  for (uint16_t x :
       {1, static_cast<int>(handle), 2, static_cast<int>(text), static_cast<int>(seven)})
    ClassWriter::put2(bootstrap, static_cast<uint16_t>(x));
  w.classAttributes.push_back({"BootstrapMethods", bootstrap});
  TarvosaObject indy = NULL;
  ASSERT_EQ(v.define(w.bytes(), &indy), 0) << v.message();
  v.keep(indy);
  TarvosaObject m = v.findMethod(indy, "m", "()Ljava/lang/Object;");
  TarvosaObject echo = v.findMethod(cls("Base"), "echo", "(Ljava/lang/Object;)Ljava/lang/Object;");
  TarvosaObject links = v.findField(v.programClass("prog/Handles"), "links", "I");
  // The counter is compared with its value at this point, so the check holds whatever was linked
  // earlier.
  uint32_t before = tarvosaClass_wordAt(links, TARVOSA_FIELD_VALUE);
  TarvosaObject first = NULL;
  for (int round = 0; round < 2; round++) {
    TarvosaObject appendix = NULL;
    // The last number is the position of the call site within the method, the index of its entry
    // in the method's call site table; sites[0] is its constant pool index.
    EXPECT_EQ(tarvosaMethodHandle_callSiteTarget(ct, m, sites[0], 0, &appendix), echo)
        << v.message();
    ASSERT_NE(appendix, nullptr);
    ASSERT_EQ(tarvosaArray_length(appendix), 2) << "the static arguments";
    EXPECT_EQ(ClassesVM::javaString(tarvosaArray_getRef(appendix, 0)), "s");
    // The integer constant 7 must arrive boxed, as the static arguments are passed in an array of
    // references.
    EXPECT_EQ(tarvosaObject_class(tarvosaArray_getRef(appendix, 1)), boxClass(4));
    EXPECT_EQ(boxed(tarvosaArray_getRef(appendix, 1), 4), 7);
    // The first appendix is kept for comparison by reference. The second round must return the
    // same array, and the link count must not rise above before + 1.
    if (round == 0) first = v.keep(appendix);
    EXPECT_EQ(appendix, first) << "the call site is linked once";
    EXPECT_EQ(tarvosaClass_wordAt(links, TARVOSA_FIELD_VALUE), before + 1);
  }
  TarvosaObject appendix = NULL;
  TarvosaObject wrapped =
      thrownBy(ct, [&] { tarvosaMethodHandle_callSiteTarget(ct, m, sites[1], 1, &appendix); });
  ASSERT_NE(wrapped, nullptr);
  // The linkage error raised while bootstrapping "fail" has to arrive wrapped in a
  // BootstrapMethodError, with the original NoClassDefFoundError as its cause.
  EXPECT_EQ(tarvosaObject_class(wrapped),
            tarvosaVM_slotObject(vm(), TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR));
  TarvosaObject cause = tarvosaClass_objectAt(wrapped, TARVOSA_THROWABLE_CAUSE);
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(tarvosaObject_class(cause),
            tarvosaVM_slotObject(vm(), TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR));
  // Entry 1 belongs to "fail". As it stays null, a later call would try to link the site again and
  // not find a half-made result.
  EXPECT_EQ(tarvosaArray_getRef(tarvosaClass_objectAt(m, TARVOSA_METHOD_CALL_SITES), 1), nullptr)
      << "a failed site stays unlinked";
  // An exception that isn't an Error is expected to come through as it was thrown, without the
  // wrapper used for the linkage error above.
  expectThrows([&] { tarvosaMethodHandle_callSiteTarget(ct, m, sites[2], 2, &appendix); },
               TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "iae");
}

}  // namespace
