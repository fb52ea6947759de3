// The class reader: instance layouts shared with the builder, image and class-file readings that
// agree, and class files that are refused with the error and message they deserve.
#include "class_writer.h"
#include "classes_fixture.h"
#include "tarvosa/bytecodes.h"

namespace {

// Code bytes of an array that no longer fits the header block of a block tree.
constexpr size_t kTreeCodeBytes = 64;

int32_t offsetOf(ClassesVM& v, TarvosaObject cls, const char* name, const char* descriptor) {
  TarvosaObject field = v.findField(cls, name, descriptor);
  EXPECT_NE(field, nullptr) << name;
  return field == NULL ? -1 : static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE));
}

// A method "m()V" with the given code, in a fresh class of the boot loader.
std::vector<uint8_t> classWithCode(const std::string& name, const std::vector<uint8_t>& code) {
  ClassWriter w(name);
  ClassWriter::Attribute body = w.code(1, 1, code);
  w.method(0x0009, "m", "()V").attributes.push_back(body);
  return w.bytes();
}

}  // namespace

TEST_F(ClassesTest, LaysOutMixedFieldsWithLongsAtBlockBoundaries) {
  TarvosaObject mixed = v.loaded("cls/Mixed");
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(offsetOf(v, mixed, "a", "B"), 12);
  EXPECT_EQ(offsetOf(v, mixed, "b", "I"), 16);
  EXPECT_EQ(offsetOf(v, mixed, "c", "B"), 13);
  EXPECT_EQ(offsetOf(v, mixed, "d", "S"), 14);
  EXPECT_EQ(offsetOf(v, mixed, "e", "J"), 28) << "words 6 and 7 lie in different blocks";
  uint32_t layout = tarvosaClass_wordAt(mixed, TARVOSA_CLASS_LAYOUT);
  EXPECT_EQ(layout & 0xFFFF, 9u);
  EXPECT_EQ(layout & 0x7F0000u, 0u) << "no free slot is inherited";
  EXPECT_EQ(tarvosaClass_wordAt(mixed, TARVOSA_CLASS_REFS), 2u);

  TarvosaObject child = v.loaded("cls/MixedChild");
  EXPECT_EQ(offsetOf(v, child, "f", "B"), 36);
  EXPECT_EQ(offsetOf(v, child, "g", "Ljava/lang/Object;"), 40);
  EXPECT_EQ(offsetOf(v, child, "h", "J"), 44);
  EXPECT_EQ(tarvosaClass_instanceWords(child), 13);
  EXPECT_EQ(tarvosaClass_wordAt(child, TARVOSA_CLASS_REFS), (1u << 1) | (1u << 10));
}

TEST_F(ClassesTest, InstancesBeyond32WordsGetAReferenceBitSet) {
  TarvosaObject wide = v.loaded("cls/Wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(tarvosaClass_instanceWords(wide), 35);
  ASSERT_TRUE(tarvosaGC_isRefField(ct->heap, wide, TARVOSA_CLASS_REFS));
  TarvosaObject bits = tarvosaClass_objectAt(wide, TARVOSA_CLASS_REFS);
  std::vector<int> set;
  for (uint32_t w = 0; w < 35; w++) {
    if (tarvosaArray_testBit(bits, w)) set.push_back(static_cast<int>(w));
  }
  EXPECT_EQ(set, (std::vector<int>{1, 33, 34}));
  TarvosaObject obj = tarvosaClass_allocInstance(ct, wide);
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(tarvosaGC_isRefField(ct->heap, obj, 33));
  EXPECT_FALSE(tarvosaGC_isRefField(ct->heap, obj, 32));
}

// The same class read from its class file (by another loader) and from the image.
TEST_F(ClassesTest, ClassFileAndImageReadingsAgree) {
  TarvosaObject loader = v.newLoader({"java/lang/Object", "cls/Mixed", "cls/Base", "cls/Marker"});
  for (const char* name : {"cls/MixedChild", "cls/Derived", "cls/Wide"}) {
    TarvosaObject fromFile = NULL;
    ASSERT_EQ(v.define(testClassBytes(name), &fromFile, loader), 0) << name << ": " << v.message();
    TarvosaObject fromImage = v.loaded(name);
    EXPECT_EQ(tarvosaClass_flags(fromImage) & ~(ACC_CLASS_IN_ROM | ACC_CLASS_OF_BOOTLOADER),
              tarvosaClass_flags(fromFile) & ~ACC_CLASS_OF_BOOTLOADER);
    EXPECT_EQ(tarvosaClass_wordAt(fromImage, TARVOSA_CLASS_LAYOUT),
              tarvosaClass_wordAt(fromFile, TARVOSA_CLASS_LAYOUT));
    TarvosaObject a = tarvosaClass_firstField(fromImage), b = tarvosaClass_firstField(fromFile);
    for (; a != NULL && b != NULL; a = tarvosaClass_nextMember(a), b = tarvosaClass_nextMember(b)) {
      EXPECT_EQ(tarvosaClass_wordAt(a, TARVOSA_FIELD_VALUE),
                tarvosaClass_wordAt(b, TARVOSA_FIELD_VALUE));
    }
    EXPECT_EQ(a, b) << "same number of fields";
    ASSERT_EQ(v.tableLength(fromImage), v.tableLength(fromFile)) << name;
    for (int32_t s = 0; s < v.tableLength(fromImage); s++) {
      EXPECT_TRUE(tarvosaClass_sameNameAndSignature(ct, v.slotMethod(fromImage, s),
                                                    v.slotMethod(fromFile, s)))
          << name << " slot " << s;
    }
  }
}

TEST_F(ClassesTest, ReadsVersionsUpTo52Minor0) {
  struct Case {
    uint16_t minor, major;
    int32_t code;
  } cases[] = {{0, 52, 0},
               {1, 52, TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION},
               {7, 51, 0},
               {0, 45, 0},
               {0, 44, TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION},
               {0, 53, TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION}};
  int n = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ClassWriter("gen/Version" + std::to_string(n++)).bytes();
    bytes[4] = static_cast<uint8_t>(c.minor >> 8);
    bytes[5] = static_cast<uint8_t>(c.minor);
    bytes[6] = static_cast<uint8_t>(c.major >> 8);
    bytes[7] = static_cast<uint8_t>(c.major);
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(bytes, &cls), c.code) << c.major << "." << c.minor;
    if (c.code != 0) {
      EXPECT_EQ(v.message(), "class file version not supported");
    }
    if (c.code == 0) {
      EXPECT_EQ(tarvosaClass_majorVersion(cls), c.major);
    }
  }
  std::vector<uint8_t> bytes = ClassWriter("gen/Magic").bytes();
  bytes[3] = 0xBF;
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define(bytes, &cls), TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "magic number incorrect");
}

TEST_F(ClassesTest, RefusesAClassFileOneByteTooLongOrTooShort) {
  std::vector<uint8_t> bytes = ClassWriter("gen/Exact").bytes();
  for (int delta : {+1, -1}) {
    std::vector<uint8_t> changed = bytes;
    if (delta > 0) changed.push_back(0);
    else changed.pop_back();
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(changed, &cls), TARVOSA_ERROR_CLASS_FORMAT);
    EXPECT_EQ(v.message(), "class file too short or too long for 'gen.Exact'");
    EXPECT_EQ(cls, nullptr);
  }
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define(bytes, &cls), 0);
}

TEST_F(ClassesTest, RefusesAnInterfaceWith4096Methods) {
  // Some 25,000 allocations: in the stress build each of them is a whole collector cycle.
  if (kStress) GTEST_SKIP() << "too slow with a collection at every allocation";
  for (int methods : {4095, 4096}) {
    std::string name = "gen/Big" + std::to_string(methods);
    ClassWriter w(name);
    w.access = 0x0601;
    for (int i = 0; i < methods; i++) w.method(0x0401, "m" + std::to_string(i), "()V");
    TarvosaObject cls = NULL;
    int32_t code = v.define(w.bytes(), &cls);
    if (methods == 4095) {
      EXPECT_EQ(code, 0) << v.message();
      continue;
    }
    EXPECT_EQ(code, TARVOSA_ERROR_CLASS_FORMAT);
    EXPECT_EQ(v.message(), " too many methods (more than 4095) in class 'gen.Big4096'");
  }
}

TEST_F(ClassesTest, PreparesJsrWithAReturnAddressRecord) {
  std::vector<uint8_t> code(10, 0x00);  // nop x 10
  code.insert(code.end(), {0xA8, 0x00, 0x14});
  code.insert(code.end(), 17, 0x00);
  code.push_back(0xB1);  // return
  TarvosaObject cls = NULL;
  ASSERT_EQ(v.define(classWithCode("gen/Jsr", code), &cls), 0) << v.message();
  TarvosaObject m = v.findMethod(cls, "m", "()V");
  ASSERT_EQ(tarvosaClass_jsrReturnAddressCount(m), 1);
  TarvosaObject record = tarvosaClass_jsrReturnAddress(m, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(tarvosaClass_wordAt(record, 1), 20u);
  EXPECT_EQ(tarvosaClass_wordAt(record, 2), 30u);
  EXPECT_EQ(tarvosaClass_wordAt(record, 3), 13u);
  EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 11), 0);
  EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 12), 0);
  EXPECT_EQ(tarvosaClass_jsrReturnAddress(m, 1), nullptr) << "an index equal to the count";
}

// The steps dload_0; dload_2; dadd at 0 and dadd; dstore_0 at 4: the second is fused unless a
// handler range ends on its dstore_0. Code in a block tree is rewritten as in one piece.
TEST_F(ClassesTest, ClassFileCodeGetsTheFusedStepsThatNoHandlerBoundSplits) {
  std::vector<uint8_t> code = {TARVOSA_OP_DLOAD_0,  TARVOSA_OP_DLOAD_2, TARVOSA_OP_DADD,
                               TARVOSA_OP_DCONST_1, TARVOSA_OP_DADD,    TARVOSA_OP_DSTORE_0,
                               TARVOSA_OP_DLOAD_0,  TARVOSA_OP_DRETURN, TARVOSA_OP_POP,
                               TARVOSA_OP_DCONST_0, TARVOSA_OP_DRETURN};
  struct Case {
    const char* name;
    std::vector<uint16_t> handlers;
    bool tree;
    uint8_t at4;
  } cases[] = {
      {"gen/Fused", {}, false, TARVOSA_OP_DADD_STORE},
      {"gen/FusedTree", {}, true, TARVOSA_OP_DADD_STORE},
      {"gen/Split", {0, 5, 8, 0}, false, TARVOSA_OP_DADD},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = code;
    if (c.tree) bytes.resize(kTreeCodeBytes, TARVOSA_OP_NOP);
    ClassWriter w(c.name);
    w.method(0x0009, "m", "(DD)D").attributes.push_back(w.code(4, 4, bytes, c.handlers));
    TarvosaObject cls = NULL;
    v.t.heap->forceTreeArrays = c.tree;
    ASSERT_EQ(v.define(w.bytes(), &cls), 0) << v.message();
    v.t.heap->forceTreeArrays = 0;
    TarvosaObject m = v.findMethod(cls, "m", "(DD)D");
    TarvosaObject array = tarvosaClass_objectAt(m, TARVOSA_METHOD_BYTECODE);
    EXPECT_EQ(tarvosaArray_depth(array) > 0, c.tree) << c.name;
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 0), TARVOSA_OP_DLOAD_0_PAIR_ARITH) << c.name;
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 1), TARVOSA_OP_DLOAD_2) << c.name;
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 2), TARVOSA_OP_DADD) << c.name;
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 4), c.at4) << c.name;
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, m, 5), TARVOSA_OP_DSTORE_0) << c.name;
  }
}

TEST_F(ClassesTest, RefusesCodeThatHoldsNoValidInstructions) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
  } cases[] = {
      {"gen/VmOpcode", {TARVOSA_OP_DADD_STORE, 0xB1}},  // an opcode only the VM writes
      {"gen/CutOperand", {0x11, 0x00}},                 // sipush without its second byte
      {"gen/Switch", {0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1}},  // high < low
      {"gen/Wide", {0xC4, 0xB1, 0xB1}},                                        // wide before return
  };
  for (const Case& c : cases) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(classWithCode(c.name, c.code), &cls), TARVOSA_ERROR_CLASS_FORMAT) << c.name;
    EXPECT_EQ(v.message(), std::string("illegal bytecode in 'gen.") + (c.name + 4) + "'") << c.name;
  }
}

TEST_F(ClassesTest, SortsLineNumbersThatAClassFileListsOutOfOrder) {
  ClassWriter w("gen/Lines");
  std::vector<uint8_t> code(12, 0x00);
  code.push_back(0xB1);
  ClassWriter::Attribute lines = ClassWriter::lineNumbers({{8, 30}, {0, 10}, {4, 20}});
  w.method(0x0009, "m", "()V").attributes.push_back(w.code(1, 1, code, {}, {lines}));
  TarvosaObject cls = NULL;
  ASSERT_EQ(v.define(w.bytes(), &cls), 0) << v.message();
  TarvosaObject m = v.findMethod(cls, "m", "()V");
  EXPECT_EQ(tarvosaClass_lineNumberForPC(ct, m, 0), 10);
  EXPECT_EQ(tarvosaClass_lineNumberForPC(ct, m, 5), 20);
  EXPECT_EQ(tarvosaClass_lineNumberForPC(ct, m, 9), 30);
  EXPECT_EQ(tarvosaClass_lineNumberForPC(ct, m, -1), -1);
}

// Utf8 entries of the boot and system loaders' class files share one array per text, short
// texts found without a copy of their own and long ones through a copy; another loader's class
// reuses the shared arrays but adds none of its own.
TEST_F(ClassesTest, ClassFilesShareTheInternedArraysOfTheirTexts) {
  const std::string shortText = "gen/shared/Text", longText(600, 'L'), ownText = "gen/own/Text";
  auto entries = [&](const std::string& name, const std::vector<std::string>& texts,
                     TarvosaObject loader) {
    ClassWriter w(name);
    std::vector<uint16_t> at;
    for (const std::string& t : texts) at.push_back(w.utf8(t));
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(w.bytes(), &cls, loader), 0) << v.message();
    std::vector<TarvosaObject> arrays;
    for (uint16_t i : at) {
      arrays.push_back(cls == NULL ? NULL : tarvosaCPool_resolvedRef(tarvosaClass_cpool(cls), i));
    }
    return arrays;
  };
  std::vector<TarvosaObject> a = entries("gen/ShareA", {shortText, longText}, NULL);
  std::vector<TarvosaObject> b = entries("gen/ShareB", {shortText, longText}, NULL);
  ASSERT_EQ(a.size(), 2u);
  for (size_t i = 0; i < a.size(); i++) {
    ASSERT_NE(a[i], nullptr);
    EXPECT_EQ(a[i], b[i]) << "entry " << i;
    EXPECT_EQ(tarvosaUTF8_findInterned(ct, a[i]), a[i]);
  }
  EXPECT_EQ(v.text(TarvosaUTF8{a[0], -1}), shortText);
  EXPECT_EQ(v.text(TarvosaUTF8{a[1], -1}), longText);
  std::vector<TarvosaObject> c =
      entries("gen/ShareC", {shortText, longText, ownText}, v.newLoader());
  EXPECT_EQ(c[0], a[0]);
  EXPECT_EQ(c[1], a[1]);
  ASSERT_NE(c[2], nullptr);
  EXPECT_EQ(v.text(TarvosaUTF8{c[2], -1}), ownText);
  EXPECT_EQ(tarvosaUTF8_findInterned(ct, c[2]), nullptr) << "not shared by another loader";
}

TEST_F(ClassesTest, RefusesDefectsOfOneClassFileWithAFormatError) {
  struct Case {
    const char* name;
    void (*change)(ClassWriter& w);
    const char* message;
  } cases[] = {
      {"gen/BadUtf8",
       [](ClassWriter& w) {
         w.raw({1, 0, 2, 0xC3, 0x28});
       },
       "illegal UTF8 string in CPool"},
      {"gen/ZeroByte",
       [](ClassWriter& w) {
         w.raw({1, 0, 1, 0x00});
       },
       "illegal UTF8 string in CPool"},
      {"gen/LongBadUtf8",
       [](ClassWriter& w) {
         std::vector<uint8_t> entry = {1, 0x02, 0x58};
         entry.resize(3 + 0x258, 'x');
         entry.back() = 0xC3;
         w.raw(entry);
       },
       "illegal UTF8 string in CPool"},
      {"gen/Handle",
       [](ClassWriter& w) {
         w.raw({15, 6, 0, 1});
       },
       "CONSTANT_MethodHandle tag not supported in CPool"},
      {"gen/Internal",
       [](ClassWriter& w) {
         w.raw({13, 0, 1});
       },
       "illegal internal tag in CPool"},
      {"gen/Tag2",
       [](ClassWriter& w) {
         w.raw({2, 0, 1});
       },
       "illegal tag in CPool"},
      {"gen/Annotation",
       [](ClassWriter& w) {
         w.utf8("LFoo;");
         w.classAttributes.push_back(
             {"RuntimeVisibleAnnotations", {0, 1, 0, 1, 0, 1, 0, 1, '?', 0, 0}});
       },
       "malformed annotations in 'gen.Annotation'"},
      {"gen/FieldType", [](ClassWriter& w) { w.field(0x0001, "x", "Q"); },
       "bad field descriptor in 'gen.FieldType'"},
      {"gen/MethodType", [](ClassWriter& w) { w.method(0x0401, "m", "(V)V"); },
       "bad method descriptor in 'gen.MethodType'"},
      {"gen/NoCode", [](ClassWriter& w) { w.method(0x0001, "m", "()V"); },
       "no Code attribute in method m of 'gen.NoCode'"},
      {"gen/AngleName", [](ClassWriter& w) { w.method(0x0401, "<foo>", "()V"); },
       "bad method name <foo> in 'gen.AngleName'"},
      {"gen/SlashName", [](ClassWriter& w) { w.method(0x0401, "a;b", "()V"); },
       "bad method name a;b in 'gen.SlashName'"},
      {"gen/Twice",
       [](ClassWriter& w) {
         w.method(0x0401, "m", "()V");
         w.method(0x0401, "m", "(I)V");
         w.method(0x0401, "m", "()V");
       },
       "method m ()V declared twice in 'gen.Twice'"},
      // Classes of many methods: the second declaration is far from the first, which comes
      // early or late in the class.
      {"gen/TwiceEarly",
       [](ClassWriter& w) {
         for (int i = 0; i < 300; i++) w.method(0x0401, "m" + std::to_string(i), "()V");
         w.method(0x0401, "m3", "()V");
       },
       "method m3 ()V declared twice in 'gen.TwiceEarly'"},
      {"gen/TwiceLate",
       [](ClassWriter& w) {
         for (int i = 0; i < 300; i++) w.method(0x0401, "m" + std::to_string(i), "()V");
         w.method(0x0401, "m280", "()V");
       },
       "method m280 ()V declared twice in 'gen.TwiceLate'"},
      {"gen/SyntheticLength",
       [](ClassWriter& w) {
         w.classAttributes.push_back({"Synthetic", {0}});
       },
       "bad attribute length in 'gen.SyntheticLength'"},
      {"gen/DeprecatedLength",
       [](ClassWriter& w) {
         w.field(0x0001, "x", "I").attributes.push_back({"Deprecated", {1, 2}});
       },
       "bad attribute length in 'gen.DeprecatedLength'"},
      {"gen/AttributeName",
       [](ClassWriter& w) {
         w.classAttributes.push_back({"", {}, w.cls("x")});
       },
       "bad attribute name in 'gen.AttributeName'"},
      {"gen/NotAbstract", [](ClassWriter& w) { w.access = 0x0201; },
       "illegal class modifiers 0x201"},
      {"gen/FinalInterface", [](ClassWriter& w) { w.access = 0x0611; },
       "illegal class modifiers 0x611"},
      {"gen/FinalAbstract", [](ClassWriter& w) { w.access = 0x0431; },
       "illegal class modifiers 0x431"},
      {"gen/AnnotationClass", [](ClassWriter& w) { w.access = 0x2021; },
       "illegal class modifiers 0x2021"},
  };
  for (const Case& c : cases) {
    ClassWriter w(c.name, "java/lang/Object", 50);
    c.change(w);
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(w.bytes(), &cls), TARVOSA_ERROR_CLASS_FORMAT) << c.name;
    EXPECT_EQ(v.message(), c.message) << c.name;
  }
  // A file that ends inside its head is cut short, whatever version it would have had.
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define({0xCA, 0xFE, 0xBA, 0xBE}, &cls), TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "truncated class file");
}

// Each bootstrap method names a method handle, and its static arguments are loadable constants.
TEST_F(ClassesTest, RefusesBootstrapMethodsOfOtherConstants) {
  struct Case {
    const char* name;
    bool handle;  // the method's entry is a method handle, else a Utf8 entry
    uint16_t (*argument)(ClassWriter& w);
  } cases[] = {
      {"gen/BootInt", true, [](ClassWriter& w) { return w.integer(7); }},
      {"gen/BootText", false, [](ClassWriter& w) { return w.string("s"); }},
      {"gen/BootNameType", true, [](ClassWriter& w) { return w.nameAndType("n", "I"); }},
      {"gen/BootUtf8", true, [](ClassWriter& w) { return w.utf8("u"); }},
      {"gen/BootPast", true, [](ClassWriter&) { return static_cast<uint16_t>(0xFFFF); }},
  };
  for (const Case& c : cases) {
    ClassWriter w(c.name, "java/lang/Object", 51);
    uint16_t target = w.memberRef(10, "java/lang/Object", "toString", "()Ljava/lang/String;");
    uint16_t handle =
        c.handle ? w.raw({15, 5, static_cast<uint8_t>(target >> 8), static_cast<uint8_t>(target)})
                 : w.utf8("h");
    uint16_t argument = c.argument(w);
    ClassWriter::Attribute methods{"BootstrapMethods", {}};
    for (uint16_t value : {uint16_t{1}, handle, uint16_t{1}, argument})
      ClassWriter::put2(methods.payload, value);
    w.classAttributes.push_back(methods);
    TarvosaObject cls = NULL;
    bool good = std::string(c.name) == "gen/BootInt";
    EXPECT_EQ(v.define(w.bytes(), &cls), good ? 0 : TARVOSA_ERROR_CLASS_FORMAT) << c.name;
    if (!good) {
      EXPECT_EQ(v.message(), "bad bootstrap method in 'gen." + std::string(c.name + 4) + "'");
    }
  }
}

TEST_F(ClassesTest, ChecksTheSuperClass) {
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define(ClassWriter("gen/NoSuper", "").bytes(), &cls), TARVOSA_ERROR_CLASS_FORMAT);
  EXPECT_EQ(v.message(), "class has no super class: 'gen.NoSuper'");
  EXPECT_EQ(v.define(ClassWriter("gen/FromInterface", "cls/Marker").bytes(), &cls),
            TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE);
  EXPECT_EQ(v.message(), "interface 'cls.Marker' can not be super class of 'gen.FromInterface'");
  EXPECT_EQ(v.define(ClassWriter("gen/SubString", "java/lang/String").bytes(), &cls),
            TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE);
  EXPECT_EQ(v.message(),
            "final class 'java.lang.String' can not be super class of 'gen.SubString'");
  EXPECT_EQ(v.define(ClassWriter("gen/Orphan", "gen/Missing").bytes(), &cls),
            TARVOSA_ERROR_NO_CLASS_DEF_FOUND);
  EXPECT_EQ(v.message(), "gen.Missing");
  // A class file named like an image class, extending that name: reading the image class finds
  // the same name already being read by this thread.
  EXPECT_EQ(v.define(ClassWriter("cls/Priv", "cls/Priv").bytes(), &cls),
            TARVOSA_ERROR_CLASS_CIRCULARITY);
  EXPECT_EQ(v.message(), "cls.Priv");
  EXPECT_EQ(ct->loadingClassCount, 0) << "the reading list is cut back";
}

TEST_F(ClassesTest, ASuperClassInErrorFailsItsSubclasses) {
  TarvosaObject broken = NULL;
  ClassWriter w("gen/Broken");
  w.field(0x0001, "x", "I");
  std::vector<uint8_t> bytes = w.bytes();
  ASSERT_EQ(v.define(bytes, &broken), 0);
  tarvosaClass_setErrorState(ct, broken, TARVOSA_ERROR_CLASS_FORMAT,
                             tarvosaString_fromCString(ct, "stored"), NULL);
  TarvosaObject cls = NULL;
  EXPECT_EQ(v.define(ClassWriter("gen/Heir", "gen/Broken").bytes(), &cls),
            TARVOSA_ERROR_SUPER_CLASS_STATE);
  EXPECT_EQ(v.message(), "'gen.Broken'");
}
