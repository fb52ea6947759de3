// ClassLoader's and ConstantPool's natives over the engine's program image: definition through a
// Java loader (and the java package refused to it), boot and loaded-class lookup, the assertion
// directives, and the checked reads of a class's constant pool.
#include <set>

#include "natives/natives_fixture.h"
#include "tarvosa/cpool.h"

extern "C" {
// After the loader come the name, the byte array, an offset and a length, as define below passes
// them; the last object is passed as NULL.
TarvosaObject Tar_java_lang_ClassLoader_defineClass0(TarvosaThreadContext*, TarvosaObject,
                                                     TarvosaObject, TarvosaObject, int32_t, int32_t,
                                                     TarvosaObject);
TarvosaObject Tar_java_lang_ClassLoader_findBootClass0(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_ClassLoader_findLoadedClass0(TarvosaThreadContext*, TarvosaObject,
                                                         TarvosaObject);
TarvosaObject Tar_java_lang_ClassLoader_retrieveDirectives(TarvosaThreadContext*);
TarvosaObject Tar_java_lang_ClassLoader_getNewPSArray(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Class_getCpoolData(TarvosaThreadContext*, TarvosaObject);
// The tests give NULL for the first object of these ConstantPool natives and the holder for the
// second, so the pool has to be reached through the holder alone.
int32_t Tar_sun_reflect_ConstantPool_getSize0(TarvosaThreadContext*, TarvosaObject, TarvosaObject);
int32_t Tar_sun_reflect_ConstantPool_getIntAt0(TarvosaThreadContext*, TarvosaObject, TarvosaObject,
                                               int32_t);
int64_t Tar_sun_reflect_ConstantPool_getLongAt0(TarvosaThreadContext*, TarvosaObject, TarvosaObject,
                                                int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getStringAt0(TarvosaThreadContext*, TarvosaObject,
                                                        TarvosaObject, int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getUTF8At0(TarvosaThreadContext*, TarvosaObject,
                                                      TarvosaObject, int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getClassAt0(TarvosaThreadContext*, TarvosaObject,
                                                       TarvosaObject, int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getClassAtIfLoaded0(TarvosaThreadContext*, TarvosaObject,
                                                               TarvosaObject, int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getMemberRefInfoAt0(TarvosaThreadContext*, TarvosaObject,
                                                               TarvosaObject, int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getMethodAtIfLoaded0(TarvosaThreadContext*,
                                                                TarvosaObject, TarvosaObject,
                                                                int32_t);
TarvosaObject Tar_sun_reflect_ConstantPool_getFieldAtIfLoaded0(TarvosaThreadContext*, TarvosaObject,
                                                               TarvosaObject, int32_t);
}

namespace {

// Gives the loader tests Java strings, class bytes as a Java byte[] and a short form of
// defineClass0, so that a test names just the loader, the class name and the bytes.
class LoaderNatives : public NativesTest {
 protected:
  TarvosaObject string(const char* text) { return v.keep(tarvosaString_fromCString(ct, text)); }
  // The name is the slashed form of the test class, such as "cls/Marker", while the loader natives
  // are given the dotted "cls.Marker".
  TarvosaObject bytesOf(const char* name) {
    std::vector<uint8_t> data = testClassBytes(name);
    TarvosaObject array = v.keep(tarvosaAlloc_allocByteArray(ct, int32_t(data.size())));
    // The bytes are copied one by one into the Java array, because defineClass0 takes a Java
    // object and not a native buffer.
    for (size_t i = 0; i < data.size(); i++) tarvosaArray_setByte(array, int32_t(i), data[i]);
    return array;
  }
  // The whole array is defined, from offset 0 to its length. A null name is passed on as a Java
  // null instead of being turned into a string.
  TarvosaObject define(TarvosaObject loader, const char* name, TarvosaObject bytes) {
    return Tar_java_lang_ClassLoader_defineClass0(ct, loader, name ? string(name) : NULL, bytes, 0,
                                                  tarvosaArray_length(bytes), NULL);
  }
};

TEST_F(LoaderNatives, DefinedClassIsFoundThroughItsLoaderOnly) {
  TarvosaObject loader = v.keep(v.newLoader());
  // The lookup has to come before the definition: it shows that the loader doesn't know the class
  // yet, so the later hit can be credited to define.
  EXPECT_EQ(Tar_java_lang_ClassLoader_findLoadedClass0(ct, loader, string("cls.Marker")), nullptr);
  TarvosaObject cls = define(loader, "cls.Marker", bytesOf("cls/Marker"));
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(tarvosaClass_loader(cls), loader);
  EXPECT_EQ(Tar_java_lang_ClassLoader_findLoadedClass0(ct, loader, string("cls.Marker")), cls);
  // A null name is answered with null, like a name that isn't loaded.
  EXPECT_EQ(Tar_java_lang_ClassLoader_findLoadedClass0(ct, loader, NULL), nullptr);
  // The class belongs to the loader that defined it, so the boot lookup must not see it.
  EXPECT_EQ(Tar_java_lang_ClassLoader_findBootClass0(ct, string("cls.Marker")), nullptr);
}

TEST_F(LoaderNatives, OnlyTheBootLoaderDefinesJavaPackages) {
  TarvosaObject loader = v.keep(v.newLoader());
  // The same bytes serve both refusals in this test. They hold cls.Marker, so neither
  // "java.lang.Marker" nor "cls.Other" is the name of the class inside them.
  TarvosaObject bytes = bytesOf("cls/Marker");
  TarvosaObject thrown = thrownBy(ct, [&] { define(loader, "java.lang.Marker", bytes); });
  ASSERT_NE(thrown, nullptr);
  // The message tells the two reasons apart: it has to speak of the java package and not of a name
  // that differs from the bytes.
  TarvosaObject text = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  EXPECT_EQ(ClassesVM::javaString(text),
            "only the boot loader may load classes in package java. ('java.lang.Marker')");
  // The refused definition must leave nothing behind under that name in the loader's table.
  EXPECT_EQ(Tar_java_lang_ClassLoader_findLoadedClass0(ct, loader, string("java.lang.Marker")),
            nullptr);
  // Outside the java package a name that differs from the one in the bytes is refused as well. The
  // kind of exception is left open here.
  EXPECT_NE(thrownBy(ct, [&] { define(loader, "cls.Other", bytes); }), nullptr);
}

TEST_F(LoaderNatives, BootClassLookupAnswersNullForAbsentClasses) {
  // The boot lookup must give the very class object the VM keeps in its String slot, not a second
  // copy.
  EXPECT_EQ(Tar_java_lang_ClassLoader_findBootClass0(ct, string("java.lang.String")),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_STRING));
  // The result is carried out of the lambda through absent. As it starts as NULL, the null check
  // alone would prove little, so thrownBy must also report that nothing was thrown.
  TarvosaObject absent = NULL;
  EXPECT_EQ(thrownBy(ct,
                     [&] {
                       absent = Tar_java_lang_ClassLoader_findBootClass0(ct, string("prog.Absent"));
                     }),
            nullptr);
  EXPECT_EQ(absent, nullptr);
  // An absent class is an ordinary answer for this native, so no pending exception may remain for
  // the next call to trip over.
  EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
}

TEST_F(LoaderNatives, DirectivesAreEmptyWithTheDefaultSwitch) {
  // Both settings run on the same VM, so the native has to read the switch at each call instead of
  // keeping its first answer.
  for (int32_t enabled : {0, 1}) {
    v.vm->config.enableAssertions = enabled;
    TarvosaObject directives = Tar_java_lang_ClassLoader_retrieveDirectives(ct);
    ASSERT_NE(directives, nullptr);
    TarvosaObject cls = tarvosaObject_class(directives);
    struct {
      const char *name, *descriptor;
    } arrays[] = {{"classes", "[Ljava/lang/String;"},
                  {"packages", "[Ljava/lang/String;"},
                  {"classEnabled", "[Z"},
                  {"packageEnabled", "[Z"}};
    for (auto [name, descriptor] : arrays) {
      TarvosaObject field = NULL;
      ASSERT_EQ(tarvosaClass_findField(ct, cls, name, descriptor, &field), 0) << name;
      // A reference field holds a heap word, which tarvosaGC_toBlock turns into an object. The
      // arrays must exist with length 0, since a null would fail the check before the length is
      // read.
      TarvosaObject array = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(directives, field));
      ASSERT_NE(array, nullptr) << name;
      EXPECT_EQ(tarvosaArray_length(array), 0) << name;
    }
    TarvosaObject deflt = NULL;
    ASSERT_EQ(tarvosaClass_findField(ct, cls, "deflt", "Z", &deflt), 0);
    // The boolean field occupies a word of its own, so it is read directly and compared with the 0
    // or 1 put in the configuration.
    EXPECT_EQ(int32_t(*tarvosaClass_fieldAddress(directives, deflt)), enabled);
  }
}

TEST_F(LoaderNatives, NewLoadedClassSetIsAnObject) {
  TarvosaObject set = Tar_java_lang_ClassLoader_getNewPSArray(ct, NULL);
  ASSERT_NE(set, nullptr);
  // The class is compared with Object's slot, so the result must be a plain java.lang.Object and
  // not an instance of a subclass or an array.
  EXPECT_EQ(tarvosaObject_class(set), tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT));
}

// ---- ConstantPool ---------------------------------------------------------------------------

class ConstantPoolNatives : public NativesTest {
 protected:
  // The base set-up must run first, since the other lines use its VM and thread. holder is the
  // Java-side object handed to the natives, and pool is the engine's own view of the same class,
  // which supplies the expected answers.
  void SetUp() override {
    NativesTest::SetUp();
    cls = v.keep(v.programClass("prog/Arith"));
    holder = v.keep(Tar_java_lang_Class_getCpoolData(ct, cls));
    pool = tarvosaClass_cpool(cls);
  }
  // The first entry carrying the tag (or, with tag 0, a class entry of either form); 0: none.
  int32_t firstWithTag(int32_t tag) {
    // Constant pool entries count from 1, which leaves 0 free to mean that none was found. Callers
    // must test for 0 before they use the index.
    for (int32_t i = 1; i < tarvosaCPool_size(pool); i++) {
      int32_t t = tarvosaCPool_getTag(pool, i);
      if (t == tag || (tag == 0 && (t == TARVOSA_CONSTANT_CLASS || t == 13))) return i;
    }
    return 0;
  }
  // Turns the outcome of a call into text, so a missing exception or a missing message shows up as
  // a readable mismatch. The type check uses EXPECT because gtest's ASSERT macros need a function
  // that returns void.
  std::string message(const std::function<void()>& f) {
    TarvosaObject thrown = thrownBy(ct, f);
    if (thrown == NULL) return "<no exception>";
    EXPECT_EQ(tarvosaObject_class(thrown),
              tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION));
    TarvosaObject text = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    return text == NULL ? "<none>" : ClassesVM::javaString(text);
  }

  TarvosaObject cls = NULL, holder = NULL, pool = NULL;
};

TEST_F(ConstantPoolNatives, HolderIndexAndTagAreCheckedFirst) {
  // The size counts the unused entry 0, so the last valid index is n - 1. The table tries 0 and n,
  // the values just outside the range on either side.
  int32_t n = Tar_sun_reflect_ConstantPool_getSize0(ct, NULL, holder);
  ASSERT_EQ(n, tarvosaCPool_size(pool));
  // A class entry is a valid index with the wrong tag for getIntAt0, so that case gets past the
  // range check and fails on the tag.
  int32_t classIndex = firstWithTag(0);
  ASSERT_GT(classIndex, 0);
  std::string last = std::to_string(n - 1);
  struct {
    TarvosaObject holder;
    int32_t index;
    std::string message;
  } cases[] = {
      {NULL, 1, "cpool is null"},
      {holder, 0, "CPool index 0 not in range 1.." + last + "\n"},
      {holder, n, "CPool index " + std::to_string(n) + " not in range 1.." + last + "\n"},
      {holder, classIndex,
       "CPool tag at " + std::to_string(classIndex) + " is " +
           std::to_string(tarvosaCPool_getTag(pool, classIndex)) + ", must be 3\n"},
  };
  // All cases go through getIntAt0, hence "must be 3", the class file tag of an integer constant.
  // The expected texts end in a newline, which belongs to the message.
  for (const auto& c : cases) {
    EXPECT_EQ(message([&] { Tar_sun_reflect_ConstantPool_getIntAt0(ct, NULL, c.holder, c.index); }),
              c.message);
  }
}

// Arith's source holds these constants; the view reads them back by their tags.
TEST_F(ConstantPoolNatives, ConstantsReadBackByTag) {
  std::set<int32_t> ints;
  std::set<int64_t> longs;
  std::set<std::string> strings;
  for (int32_t i = 1; i < tarvosaCPool_size(pool); i++) {
    // The tag decides which native may be asked, because a read with the wrong tag throws. Entries
    // with other tags are passed over.
    switch (tarvosaCPool_getTag(pool, i)) {
      case TARVOSA_CONSTANT_INTEGER:
        ints.insert(Tar_sun_reflect_ConstantPool_getIntAt0(ct, NULL, holder, i));
        break;
      case TARVOSA_CONSTANT_LONG:
        longs.insert(Tar_sun_reflect_ConstantPool_getLongAt0(ct, NULL, holder, i));
        break;
      case TARVOSA_CONSTANT_STRING:
        strings.insert(
            ClassesVM::javaString(Tar_sun_reflect_ConstantPool_getStringAt0(ct, NULL, holder, i)));
        break;
    }
  }
  // The sets are searched for known constants and may hold more. 305419896 is 0x12345678, whose
  // four bytes all differ, so a wrong byte order would show; INT32_MIN tests the sign bit.
  EXPECT_TRUE(ints.count(305419896) && ints.count(INT32_MIN) && ints.count(40000));
  // 4294967297 is 2^32 + 1, so both 32-bit halves are 1 and losing either one changes the value.
  EXPECT_TRUE(longs.count(4294967297LL));
  EXPECT_TRUE(strings.count("ineg") && strings.count("lneg"));
}

TEST_F(ConstantPoolNatives, ClassEntryIfLoadedOnlyOnceResolved) {
  // The search needs a class entry that nothing has resolved yet, as a resolved one would give its
  // class at once. The loop stops at the first hit because index is then no longer 0.
  int32_t index = 0;
  for (int32_t i = 1; i < tarvosaCPool_size(pool) && index == 0; i++) {
    int32_t tag = tarvosaCPool_getTag(pool, i);
    bool isClass = tag == TARVOSA_CONSTANT_CLASS || tag == 13;
    if (isClass && !tarvosaCPool_isResolved(ct, pool, i)) index = i;
  }
  ASSERT_GT(index, 0);
  // This must run before getClassAt0, which resolves the entry. Afterwards the same question has
  // to give the same class object.
  EXPECT_EQ(Tar_sun_reflect_ConstantPool_getClassAtIfLoaded0(ct, NULL, holder, index), nullptr);
  TarvosaObject resolved = Tar_sun_reflect_ConstantPool_getClassAt0(ct, NULL, holder, index);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(Tar_sun_reflect_ConstantPool_getClassAtIfLoaded0(ct, NULL, holder, index), resolved);
}

TEST_F(ConstantPoolNatives, MemberEntriesIfLoadedAreNullUntilResolved) {
  int32_t checked = 0;
  // Methods and fields go through the same steps. A kind whose entries are all resolved is
  // skipped, and the count after the loop makes sure that at least one kind was tested.
  for (int32_t tag : {TARVOSA_CONSTANT_METHODREF, TARVOSA_CONSTANT_FIELDREF}) {
    int32_t index = 0;
    for (int32_t i = 1; i < tarvosaCPool_size(pool) && index == 0; i++) {
      if (tarvosaCPool_getTag(pool, i) == tag && !tarvosaCPool_isResolved(ct, pool, i)) index = i;
    }
    if (index == 0) continue;
    checked++;
    // Null could also accompany an exception, so the call runs inside thrownBy and both are
    // checked: the member is null and nothing was thrown.
    TarvosaObject found = thrownBy(ct, [&] {
      TarvosaObject member =
          tag == TARVOSA_CONSTANT_FIELDREF
              ? Tar_sun_reflect_ConstantPool_getFieldAtIfLoaded0(ct, NULL, holder, index)
              : Tar_sun_reflect_ConstantPool_getMethodAtIfLoaded0(ct, NULL, holder, index);
      EXPECT_EQ(member, nullptr) << tag;
    });
    EXPECT_EQ(found, nullptr) << tag;
  }
  EXPECT_GT(checked, 0);
  // A field entry asked for as a method is refused by its tag.
  int32_t field = firstWithTag(TARVOSA_CONSTANT_FIELDREF);
  // In the class file 9 is the tag of a field reference and 10 that of a method reference. The tag
  // check comes before any question of whether the entry is resolved.
  if (field > 0) {
    EXPECT_EQ(message([&] {
                Tar_sun_reflect_ConstantPool_getMethodAtIfLoaded0(ct, NULL, holder, field);
              }),
              "CPool tag at " + std::to_string(field) + " is 9, must be 10\n");
  }
}

TEST_F(ConstantPoolNatives, MemberRefInfoNamesClassMemberAndDescriptor) {
  int32_t index = firstWithTag(TARVOSA_CONSTANT_METHODREF);
  ASSERT_GT(index, 0);
  TarvosaObject info = Tar_sun_reflect_ConstantPool_getMemberRefInfoAt0(ct, NULL, holder, index);
  ASSERT_NE(info, nullptr);
  // The three strings are the class, the member's name and its descriptor, in that order. The
  // length is asserted because the elements are read by index below.
  ASSERT_EQ(tarvosaArray_length(info), 3);
  TarvosaObject member = NULL;
  // The expected strings come from resolving the same entry through the engine. The class compared
  // is the one that declares the method, so the first method reference in the pool must name the
  // declaring class and not a subclass.
  ASSERT_EQ(tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_METHOD, pool, index, &member), 0);
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  EXPECT_EQ(ClassesVM::javaString(tarvosaArray_getRef(info, 0)),
            v.nameOf(tarvosaClass_memberClass(member)));
  EXPECT_EQ(ClassesVM::javaString(tarvosaArray_getRef(info, 1)), v.text(name));
  EXPECT_EQ(ClassesVM::javaString(tarvosaArray_getRef(info, 2)), v.text(descriptor));
  // Requires a slash in the expected class name, so that together with the comparison above the
  // native must give the slashed form, not the dotted one.
  EXPECT_NE(v.nameOf(tarvosaClass_memberClass(member)).find('/'), std::string::npos);
}

TEST_F(ConstantPoolNatives, Utf8EntriesBecomeStrings) {
  std::set<std::string> texts;
  for (int32_t i = 1; i < tarvosaCPool_size(pool); i++) {
    if (tarvosaCPool_getTag(pool, i) == TARVOSA_CONSTANT_UTF8)
      texts.insert(
          ClassesVM::javaString(Tar_sun_reflect_ConstantPool_getUTF8At0(ct, NULL, holder, i)));
  }
  // "main" is a method name and "()I" a descriptor, so both kinds of text are covered. On failure
  // the number of distinct strings is printed, which tells an empty result from a partial one.
  EXPECT_TRUE(texts.count("main") && texts.count("()I")) << texts.size();
}

}  // namespace
