// Loading: image classes by name and index, array and primitive classes, definition errors,
// loaded-class sets, enumeration and the loading locks.
#include "class_writer.h"
#include "classes_fixture.h"
#include "tarvosa/hash_table.h"
#include "tarvosa/monitor.h"

namespace {

int32_t imageIndexOf(const char* name) {
  // The position found here is both the class index that loadClass takes and the index into the
  // lookup table; an unknown name gives -1.
  for (int32_t i = 0; i < tarvosaImage_classes.classCount; i++) {
    if (std::string(tarvosaImage_classes.classNames[i]) == name) return i;
  }
  return -1;
}

}  // namespace

TEST_F(ClassesTest, LoadsImageClassesByNameAndByIndex) {
  TarvosaObject byName = v.loaded("cls/Mixed");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(v.nameOf(byName), "cls/Mixed");
  EXPECT_EQ(tarvosaClass_state(byName), TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED);
  EXPECT_EQ(tarvosaClass_flags(byName) & (ACC_CLASS_IN_ROM | ACC_CLASS_OF_BOOTLOADER),
            ACC_CLASS_IN_ROM | ACC_CLASS_OF_BOOTLOADER);
  EXPECT_EQ(tarvosaClass_loader(byName), nullptr);
  EXPECT_EQ(v.loaded("cls/Mixed"), byName) << "found in the boot loader's set";

  int32_t index = imageIndexOf("cls/Derived");
  TarvosaObject byIndex = NULL;
  // With a NULL name of length -1 the index alone picks the class.
  ASSERT_EQ(tarvosaLoader_loadClass(ct, NULL, TarvosaUTF8{NULL, -1}, index, &byIndex), 0)
      << v.message();
  EXPECT_EQ(v.nameOf(byIndex), "cls/Derived");
  EXPECT_EQ(v.loaded("cls/Derived"), byIndex);
  TarvosaObject table = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_CLASS_LOOKUP_TABLE);
  EXPECT_EQ(tarvosaArray_getRef(table, index), byIndex);

  TarvosaObject missing = NULL;
  EXPECT_EQ(v.load("cls/Nowhere", &missing), TARVOSA_ERROR_CLASS_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(ClassesTest, TheLookupTableServesOnlyTheLoaderThatDefinedTheClass) {
  int32_t index = imageIndexOf("cls/Mixed");
  TarvosaObject boot = NULL;
  ASSERT_EQ(tarvosaLoader_loadClass(ct, NULL, TarvosaUTF8{NULL, -1}, index, &boot), 0);
  TarvosaObject loader = v.newLoader({"java/lang/Object"});
  TarvosaObject own = NULL;
  ASSERT_EQ(v.define(testClassBytes("cls/Mixed"), &own, loader), 0) << v.message();
  TarvosaObject table = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_CLASS_LOOKUP_TABLE);
  // Planting a class of another loader under the index of a boot class makes the entry wrong for
  // the boot loader. The load must notice whose class it is and return the one that the boot
  // loader already has.
  tarvosaArray_setRef(ct, table, index, own);
  TarvosaObject again = NULL;
  ASSERT_EQ(tarvosaLoader_loadClass(ct, NULL, TarvosaUTF8{NULL, -1}, index, &again), 0);
  EXPECT_EQ(again, boot) << "the entry of another loader does not count";
}

TEST_F(ClassesTest, MakesPrimitiveClassesAndTheirArrays) {
  // Both lists follow the order of the slots. void comes last and has no array class, so the array
  // loop below stops at 8.
  const char* names[] = {"boolean", "char", "float", "double", "byte",
                         "short",   "int",  "long",  "void"};
  const int32_t ids[] = {TYPE_ID_BOOLEAN, TYPE_ID_CHAR, TYPE_ID_FLOAT, TYPE_ID_DOUBLE, TYPE_ID_BYTE,
                         TYPE_ID_SHORT,   TYPE_ID_INT,  TYPE_ID_LONG,  TYPE_ID_VOID};
  for (int i = 0; i < 9; i++) {
    TarvosaObject cls = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(v.nameOf(cls), names[i]);
    EXPECT_EQ(tarvosaClass_typeId(cls), ids[i]);
    EXPECT_EQ(tarvosaClass_state(cls), TARVOSA_CLASS_STATE_INITIALIZED);
  }
  const char* arrays[] = {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
  for (int i = 0; i < 8; i++) {
    TarvosaObject cls = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + i);
    EXPECT_EQ(v.nameOf(cls), arrays[i]);
    EXPECT_EQ(tarvosaClass_state(cls), TARVOSA_CLASS_STATE_INITIALIZED);
    // An array of primitives carries the array flag without the reference array flag.
    EXPECT_EQ(tarvosaClass_flags(cls) & (ACC_TARVOSA_ARRAY | ACC_TARVOSA_REF_ARRAY),
              ACC_TARVOSA_ARRAY);
    // Element and array class point at each other: following the element and then its array link
    // must lead back to where it began.
    EXPECT_EQ(tarvosaClass_objectAt(tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST),
                                    TARVOSA_CLASS_ARRAY_OF),
              cls);
  }
  TarvosaObject array = NULL;
  ASSERT_EQ(tarvosaLoader_getLoadedClasses(ct, NULL, &array, 1), 0);
  std::vector<std::string> first;
  for (int i = 0; i < 8; i++) first.push_back(v.nameOf(tarvosaArray_getRef(array, i)));
  // The final argument 1 puts the eight primitive array classes in front. Their order is that of
  // the element names (boolean, byte, char, double and so on), not of the descriptors, so [Z comes
  // first; the boot loader's set makes up the rest of the length.
  EXPECT_EQ(first, (std::vector<std::string>{"[Z", "[B", "[C", "[D", "[F", "[I", "[J", "[S"}));
  EXPECT_EQ(tarvosaArray_length(array), tarvosaHashTable_size(v.vm->bootLoadedClasses) + 8);
}

TEST_F(ClassesTest, LoadsArrayClassesByNameOncePerElement) {
  TarvosaObject intArray = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 6);
  TarvosaObject twoDims = v.loaded("[[I");
  ASSERT_NE(twoDims, nullptr);
  EXPECT_EQ(tarvosaClass_objectAt(intArray, TARVOSA_CLASS_ARRAY_OF), twoDims);
  TarvosaObject loader = v.newLoader();
  TarvosaObject viaLoader = NULL;
  ASSERT_EQ(v.load("[[I", &viaLoader, loader), 0) << v.message();
  EXPECT_EQ(viaLoader, twoDims) << "any loader gets the same class";

  TarvosaObject strings = v.loaded("[Ljava/lang/String;");
  ASSERT_NE(strings, nullptr);
  // In turn: void has no arrays, Q is no type, the semicolon is missing, the name is empty, an
  // array stands inside L and ;, no element follows, text follows a complete element. The last
  // name is well formed, but its innermost class does not exist.
  for (const char* bad :
       {"[V", "[Q", "[Ljava/lang/String", "[L;", "[L[I;", "[", "[II", "[[Lcls/Nowhere;"}) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.load(bad, &cls), TARVOSA_ERROR_CLASS_NOT_FOUND) << bad;
    EXPECT_EQ(cls, nullptr) << bad;
  }
  EXPECT_EQ(tarvosaClass_objectAt(v.loaded("java/lang/String"), TARVOSA_CLASS_ARRAY_OF), strings);
}

// An array class is public, private or protected as its element is, always final and abstract,
// never an interface.
TEST_F(ClassesTest, ArrayClassesTakeTheAccessibilityOfTheirElement) {
  // Just these bits are compared, so other flags an array class may carry do not matter; a wrongly
  // set interface, private or protected bit would still show.
  constexpr uint32_t kShown = ACC_PUBLIC | ACC_PRIVATE | ACC_PROTECTED | ACC_INTERFACE | ACC_FINAL |
                              ACC_ABSTRACT | ACC_TARVOSA_REF_ARRAY;
  constexpr uint32_t kArray = ACC_FINAL | ACC_ABSTRACT;
  struct {
    const char* name;
    uint32_t flags;
  } cases[] = {
      {"[Ljava/lang/String;", ACC_PUBLIC | kArray | ACC_TARVOSA_REF_ARRAY},
      {"[Lcls/Priv;", ACC_PUBLIC | kArray | ACC_TARVOSA_REF_ARRAY},
      {"[Lcls/Marker;", ACC_PUBLIC | kArray | ACC_TARVOSA_REF_ARRAY},
      {"[Lcls/Internal;", kArray | ACC_TARVOSA_REF_ARRAY},
      {"[[Lcls/Internal;", kArray | ACC_TARVOSA_REF_ARRAY},
      {"[I", ACC_PUBLIC | kArray},
  };
  ASSERT_EQ(tarvosaClass_flags(v.loaded("cls/Internal")) & ACC_PUBLIC, 0u);
  for (const auto& c : cases) {
    TarvosaObject cls = v.loaded(c.name);
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_EQ(tarvosaClass_flags(cls) & kShown, c.flags) << c.name;
  }
}

TEST_F(ClassesTest, ArraysHaveAtMost255Dimensions) {
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.load(std::string(255, '[') + "I", &cls), 0) << v.message();
  EXPECT_EQ(v.load(std::string(256, '[') + "I", &cls), TARVOSA_ERROR_CLASS_NOT_FOUND);
  EXPECT_EQ(v.message(), "max array dimension is 255");
}

TEST_F(ClassesTest, AFailedArrayCreationLeavesNoBrokenClass) {
  TarvosaObject priv = v.loaded("cls/Priv");
  // A class named like the array is in the set already: entering the new array class fails.
  TarvosaObject impostor = NULL;
  ASSERT_EQ(v.define(ClassWriter("gen/Impostor").bytes(), &impostor), 0);
  // The class's name is the resolved constant pool entry at its THIS_CLASS index, so overwriting
  // that entry renames gen/Impostor. Adding it afterwards enters it under the array's name, which
  // the array class then collides with.
  tarvosaCPool_setResolved(
      ct, tarvosaClass_cpool(impostor),
      static_cast<int32_t>(tarvosaClass_wordAt(impostor, TARVOSA_CLASS_THIS_CLASS)),
      v.utf8("[Lcls/Priv;").array);
  ASSERT_EQ(tarvosaLoader_addLoadedClass(ct, impostor, NULL), 0);
  EXPECT_EQ(tarvosaLoader_getArrayClassEx(ct, priv, 0), nullptr);
  // The element must not keep a link to an array class that did not get into the set, or later
  // lookups would hand it out.
  EXPECT_EQ(tarvosaClass_objectAt(priv, TARVOSA_CLASS_ARRAY_OF), nullptr);
  EXPECT_EQ(ct->vmErrorCode, 0) << "the error is cleared";
}

TEST_F(ClassesTest, RefusesASecondClassOfTheSameNameAndAWrongName) {
  ClassWriter w("gen/Twice");
  std::vector<uint8_t> bytes = w.bytes();
  TarvosaObject first = NULL, second = NULL;
  ASSERT_EQ(v.define(bytes, &first), 0);
  EXPECT_EQ(v.define(bytes, &second), TARVOSA_ERROR_CLASS_REDEFINED);
  // v.message() gives the name with dots, while the raw vmErrorMessage keeps the slash.
  EXPECT_EQ(v.message(), "class 'gen.Twice' redefined.");
  EXPECT_STREQ(ct->vmErrorMessage, "class 'gen/Twice' redefined.") << "plain text is formatted too";
  EXPECT_EQ(v.loaded("gen/Twice"), first) << "the first class stays";

  TarvosaObject rider = NULL, cls = NULL;
  TarvosaObject array = v.keep(tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size())));
  for (size_t i = 0; i < bytes.size(); i++)
    tarvosaArray_setByte(array, static_cast<int32_t>(i), bytes[i]);
  // gen/Other has the same length as gen/Twice and differs in its letters; gen/Twice2 has it as a
  // prefix and differs in length. A check of length or of prefix alone would let one of them
  // through.
  for (std::string expected : {"gen/Other", "gen/Twice2"}) {
    TarvosaUTF8 name = v.utf8(expected);
    rider = tarvosaClassReader_createRider(ct, array, 0, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(tarvosaLoader_defineClassFromRider(ct, NULL, name, rider, &cls, NULL),
              TARVOSA_ERROR_CLASS_WRONG_NAME);
    expected[3] = '.';
    EXPECT_EQ(v.message(),
              "class file '" + expected + "' contains class with wrong name 'gen.Twice'");
    EXPECT_EQ(cls, nullptr);
  }
}

// A class refused for its name is not defined: it is not found, and its own name defines it.
TEST_F(ClassesTest, AClassOfTheWrongNameIsNotDefined) {
  std::vector<uint8_t> bytes = ClassWriter("gen/Fresh").bytes();
  TarvosaObject array = v.keep(tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size())));
  for (size_t i = 0; i < bytes.size(); i++)
    tarvosaArray_setByte(array, static_cast<int32_t>(i), bytes[i]);
  TarvosaObject cls = NULL;
  // The wrong name goes first: had that round left the class behind, the second, with the same
  // bytes, would fail as a redefinition.
  for (const char* expected : {"gen/Other", "gen/Fresh"}) {
    // Nothing may allocate between the rider's creation and the call that roots it.
    TarvosaUTF8 name = v.utf8(expected);
    TarvosaObject rider =
        tarvosaClassReader_createRider(ct, array, 0, static_cast<int32_t>(bytes.size()));
    int32_t code = tarvosaLoader_defineClassFromRider(ct, NULL, name, rider, &cls, NULL);
    if (std::string(expected) == "gen/Other") {
      EXPECT_EQ(code, TARVOSA_ERROR_CLASS_WRONG_NAME);
      EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, NULL, v.utf8("gen/Fresh")), nullptr);
      tarvosaError_clear(ct);
    } else {
      ASSERT_EQ(code, 0) << v.message();
      EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, NULL, v.utf8("gen/Fresh")), cls);
    }
  }
}

TEST_F(ClassesTest, LoadingLocksAlreadyHeldAreNotReleasedByTheInnerCaller) {
  TarvosaObject lock = NULL;
  ASSERT_EQ(tarvosaLoader_lockForLoading(ct, NULL, v.utf8("x"), TARVOSA_LOCK_RULE_LOADING, &lock),
            0);
  EXPECT_EQ(lock, v.vm->classLock);
  TarvosaObject inner = NULL;
  ASSERT_EQ(tarvosaLoader_lockForLoading(ct, NULL, v.utf8("x"), TARVOSA_LOCK_RULE_LOADING, &inner),
            0);
  // A thread that already owns the lock gets NULL, and unlocking NULL succeeds without releasing
  // anything. Callers can therefore pair each lock with an unlock, and the lock stays held until
  // the outer caller gives back what it received.
  EXPECT_EQ(inner, nullptr) << "nothing to release";
  EXPECT_EQ(tarvosaLoader_unlock(ct, inner), 0);
  EXPECT_TRUE(tarvosaMonitor_isOwner(ct, v.vm->classLock));
  EXPECT_EQ(tarvosaLoader_unlock(ct, lock), 0);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, v.vm->classLock));
  EXPECT_EQ(tarvosaLoader_unlock(ct, lock), TARVOSA_ERROR_MONITOR_EXIT);
  EXPECT_EQ(v.message(), "Illegal Monitor State");
}

TEST_F(ClassesTest, FindLoadedClassTakesDottedNamesAndDoesNotLoad) {
  TarvosaObject mixed = v.loaded("cls/Mixed");
  // The strings are made before the switch to native state, where JVM_FindLoadedClass is called;
  // the plain lookup at the end runs after the switch back and takes slashes.
  TarvosaObject dotted = v.string("cls.Mixed"), other = v.string("cls.Wide");
  tarvosaThread_enterNative(ct);
  EXPECT_EQ(JVM_FindLoadedClass(ct, NULL, dotted), mixed);
  EXPECT_EQ(JVM_FindLoadedClass(ct, NULL, other), nullptr);
  tarvosaThread_leaveNative(ct);
  EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, NULL, v.utf8("cls/Wide")), nullptr) << "not loaded";
}

TEST_F(ClassesTest, DefinesClassAndStringIntoTheirPreallocatedRecords) {
  for (auto [name, slot] : {std::pair<const char*, int>{"java/lang/Class", TARVOSA_SLOT_CLASS},
                            {"java/lang/String", TARVOSA_SLOT_STRING}}) {
    TarvosaObject record = tarvosaVM_slotObject(v.vm, slot);
    ASSERT_NE(record, nullptr);
    // cls is both input and output: the record passed in is filled in place, so the pointer must
    // come back the same.
    TarvosaObject cls = record;
    ASSERT_EQ(tarvosaLoader_defineBootClass(ct, name, &cls), 0) << name << ": " << v.message();
    EXPECT_EQ(cls, record);
    EXPECT_EQ(v.nameOf(record), name);
    EXPECT_EQ(tarvosaClass_state(record), TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED);
    EXPECT_EQ(v.loaded(name), record) << "recorded in the boot loader's set";
    EXPECT_EQ(tarvosaLoader_linkClass(ct, record), 0) << v.message();
  }
  EXPECT_EQ(tarvosaObject_class(v.loaded("cls/Mixed")),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_CLASS))
      << "classes are instances of Class";
  // This record has the shape of a class, so the unknown name is what makes the definition fail.
  TarvosaObject missing =
      v.keep(tarvosaAlloc_allocObject(ct, TARVOSA_CLASS_REF_MASK, TARVOSA_CLASS_WORDS));
  EXPECT_EQ(tarvosaLoader_defineBootClass(ct, "java/lang/Nowhere", &missing),
            TARVOSA_ERROR_CLASS_NOT_FOUND);
}

TEST_F(ClassesTest, LoadersKeepTheirOwnClassOfASharedName) {
  TarvosaObject loaders[] = {v.newLoader(), v.newLoader()};
  TarvosaObject classes[2] = {NULL, NULL};
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(v.define(ClassWriter("gen/Shared").bytes(), &classes[i], loaders[i]), 0)
        << v.message();
    v.keep(classes[i]);
  }
  EXPECT_NE(classes[0], classes[1]);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, loaders[i], v.utf8("gen/Shared")), classes[i]);
    // Loader 0 is offered loader 1's class and the reverse. The name alone decides: it is a
    // different class object, yet the set refuses it because its name is taken.
    EXPECT_EQ(tarvosaLoader_addLoadedClass(ct, classes[1 - i], loaders[i]),
              TARVOSA_ERROR_CLASS_REDEFINED);
  }
  EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, NULL, v.utf8("gen/Shared")), nullptr);
}

TEST_F(ClassesTest, ClassSetsFindEveryClassAsTheyGrowAndNoOther) {
  TarvosaObject loader = v.newLoader({});
  std::vector<TarvosaObject> added;
  for (int32_t i = 0; i < 300; i++) {
    TarvosaObject cls = NULL;
    // The classes are defined without this loader and then entered into its set by hand, so the
    // set starts empty and holds these 300 and nothing else.
    ASSERT_EQ(v.define(ClassWriter("gen/Grown" + std::to_string(i)).bytes(), &cls), 0)
        << v.message();
    added.push_back(v.keep(cls));
    ASSERT_EQ(tarvosaLoader_addLoadedClass(ct, cls, loader), 0) << i;
  }
  // Searching starts after the last add, so classes entered early must have survived the growth.
  for (int32_t i = 0; i < 300; i++) {
    EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, loader, v.utf8("gen/Grown" + std::to_string(i))),
              added[i])
        << i;
  }
  // Near misses of names in the set: empty, a bare prefix, the first number not used, a trailing
  // space, a different case.
  for (const char* missing : {"", "gen/Grown", "gen/Grown300", "gen/Grown1 ", "gen/grown1"})
    EXPECT_EQ(tarvosaLoader_findLoadedClass(ct, loader, v.utf8(missing)), nullptr) << missing;
}

// A listing splits the count into runs of its binary digits, largest first: each run the next
// classes in the order of adding, sorted by name.
TEST_F(ClassesTest, ListsALoadersClassesInRunsSortedByName) {
  TarvosaObject loader = v.newLoader({});
  // Seven classes are 4 + 2 + 1: G, C, E, A sort to A, C, E, G, then F, B to B, F, and D stands
  // alone.
  for (const char* name : {"gen/G", "gen/C", "gen/E", "gen/A", "gen/F", "gen/B", "gen/D"}) {
    TarvosaObject cls = NULL;
    ASSERT_EQ(v.define(ClassWriter(name).bytes(), &cls), 0) << v.message();
    ASSERT_EQ(tarvosaLoader_addLoadedClass(ct, v.keep(cls), loader), 0);
  }
  TarvosaObject array = NULL;
  // The final argument 0 leaves out the primitive array classes, so the listing holds just the
  // seven names.
  ASSERT_EQ(tarvosaLoader_getLoadedClasses(ct, loader, &array, 0), 0);
  std::vector<std::string> names;
  for (int32_t i = 0; i < tarvosaArray_length(array); i++)
    names.push_back(v.nameOf(tarvosaArray_getRef(array, i)));
  EXPECT_EQ(names, (std::vector<std::string>{"gen/A", "gen/C", "gen/E", "gen/G", "gen/B", "gen/F",
                                             "gen/D"}));
}
