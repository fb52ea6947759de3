// Class, method and field records: packed index lists, derived method values from the image and
// from class files, lines and local variables, code copied to the heap, annotations, the rider.
#include "../compressed_number_vectors.h"
#include "class_writer.h"
#include "classes_fixture.h"
#include "low_vector.h"

namespace {

// The same class from the image and from its class file.
struct Pair {
  TarvosaObject image, file;
};
// Loads the image copy through the VM and defines the class file under a fresh loader, so that two
// classes of one name can exist side by side. A failed define is only an EXPECT: the pair is still
// returned and file may then be NULL.
Pair bothForms(ClassesVM& v, const std::string& name, const std::vector<std::string>& seed) {
  TarvosaObject loader = v.newLoader(seed);
  Pair p = {v.loaded(name), NULL};
  EXPECT_EQ(v.define(testClassBytes(name), &p.file, loader), 0) << v.message();
  return p;
}

}  // namespace

// The interfaces word has two forms, told apart by whether the heap treats the word as a
// reference: two interfaces leave it a plain number, a third turns it into a reference to an
// array.
TEST_F(ClassesTest, KeepsUpToTwoIndexesInTheWordAndMoreInAShortArray) {
  TarvosaObject two = v.loaded("cls/TwoIfaces"), three = v.loaded("cls/ThreeIfaces");
  EXPECT_FALSE(tarvosaGC_isRefField(ct->heap, two, TARVOSA_CLASS_INTERFACES));
  EXPECT_EQ(tarvosaClass_numInterfaces(ct, two), 2);
  EXPECT_TRUE(tarvosaGC_isRefField(ct->heap, three, TARVOSA_CLASS_INTERFACES));
  EXPECT_EQ(tarvosaClass_numInterfaces(ct, three), 3);
  // Index 2 is the third interface, so this lookup has to go through the array form.
  TarvosaObject iface = NULL;
  ASSERT_EQ(tarvosaClass_resolveInterface(ct, three, 2, 0, &iface), 0);
  EXPECT_EQ(v.nameOf(iface), "cls/Marker");
  TarvosaObject plain = v.findMethod(v.loaded("cls/Uses"), "plain", "()V");
  EXPECT_EQ(tarvosaClass_numDeclaredExceptions(ct, plain), 3);

  // A bare record of method size is enough here, because the exception count and indexes are
  // derived from its throws word alone.
  TarvosaObject record = tarvosaAlloc_allocObject(ct, 0, TARVOSA_METHOD_WORDS);
  struct Case {
    uint32_t word;
    std::vector<int32_t> indexes;
  } cases[] = {{0x00070005u, {5, 7}}, {0x00000005u, {5}}, {0, {}}};
  // The low half holds the first index and the high half the second: 0x00070005 gives 5, then 7. A
  // zero half means no entry, so 0x00000005 is a list of one and 0 an empty list.
  for (const Case& c : cases) {
    tarvosaGC_setField(record, TARVOSA_METHOD_THROWS, c.word);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < tarvosaClass_numDeclaredExceptions(ct, record); i++)
      got.push_back(tarvosaClass_getDeclaredExceptionIndex(ct, record, i));
    EXPECT_EQ(got, c.indexes) << std::hex << c.word;
  }
}

// Both forms must give the same derived values. The receiver is not counted among the argument
// slots: lines(I) has one, yet its first instruction loads slot 1, because slot 0 is the receiver.
TEST_F(ClassesTest, DerivesMethodValuesFromTheImageAndCachesSmallMaxLocals) {
  Pair constants = bothForms(v, "cls/Constants", {"java/lang/Object", "java/io/Serializable"});
  for (TarvosaObject cls : {constants.image, constants.file}) {
    TarvosaObject lines = v.findMethod(cls, "lines", "(I)I");
    EXPECT_EQ(tarvosaClass_methodArgSlots(ct, lines), 1);
    EXPECT_EQ(tarvosaClass_methodMaxLocals(ct, lines), 4);
    EXPECT_EQ(tarvosaClass_codeLength(ct, lines), 12);
    EXPECT_EQ(tarvosaClass_bytecodeAt(ct, lines, 0), 0x1B) << "iload_1";
  }
  TarvosaObject lines = v.findMethod(constants.image, "lines", "(I)I");
  // The loop above already asked for the maximum, and that call left it in three bits of the flags
  // word. Three bits hold at most 7, so only small values can be kept there.
  EXPECT_EQ((tarvosaClass_memberFlags(lines) >> TARVOSA_METHOD_LOCALS_CACHE_SHIFT) & 7, 4u)
      << "cached";
  // A maximum of 0 would look the same as an empty cache field, so asking for it must leave the
  // flags word as it was.
  TarvosaObject util = v.findMethod(v.loaded("cls/Base"), "util", "()V");
  uint32_t flags = tarvosaClass_memberFlags(util);
  EXPECT_EQ(tarvosaClass_methodMaxLocals(ct, util), 0);
  EXPECT_EQ(tarvosaClass_memberFlags(util), flags) << "0 is read from the image every time";

  // The table index fills the top twelve bits of the flags word. All ones, 0xFFF or 4095, stands
  // for -1, which leaves 4094 as the largest index that can be stored.
  tarvosaClass_setMethodTableIndex(util, 4094);
  EXPECT_EQ(tarvosaClass_methodTableIndex(util), 4094);
  tarvosaClass_setMethodTableIndex(util, -1);
  EXPECT_EQ(tarvosaClass_memberFlags(util) >> TARVOSA_METHOD_TABLE_INDEX_SHIFT, 0xFFFu);
  EXPECT_EQ(tarvosaClass_methodTableIndex(util), -1);
  // Setting the index twice must not disturb the low twenty bits, which hold the other flags.
  EXPECT_EQ(tarvosaClass_memberFlags(util) & 0xFFFFF, flags & 0xFFFFF);
}

TEST_F(ClassesTest, LinesLocalsAndHandlersAgreeBetweenImageAndClassFile) {
  Pair p = bothForms(v, "cls/Constants", {"java/lang/Object", "java/io/Serializable"});
  TarvosaObject a = v.findMethod(p.image, "lines", "(I)I"),
                b = v.findMethod(p.file, "lines", "(I)I");
  // Image lines are read where they are: past a handler table, and in code copied to the heap.
  struct Lines {
    const char *name, *descriptor;
  } methods[] = {{"lines", "(I)I"},
                 {"guarded", "([I)I"},
                 {"use", "(Lcls/Derived;Lcls/Task;Ljava/lang/Object;)I"}};
  for (const Lines& m : methods) {
    TarvosaObject ma = v.findMethod(p.image, m.name, m.descriptor),
                  mb = v.findMethod(p.file, m.name, m.descriptor);
    // Without this check the two forms could agree merely by both answering -1 for every pc.
    ASSERT_NE(tarvosaClass_lineNumberForPC(ct, mb, 0), -1) << m.name;
    // The range runs well beyond the 12 bytes of lines, so the two forms must also agree on pcs
    // after the end of the code.
    for (int32_t pc = 0; pc < 80; pc++)
      EXPECT_EQ(tarvosaClass_lineNumberForPC(ct, ma, pc), tarvosaClass_lineNumberForPC(ct, mb, pc))
          << m.name << " " << pc;
  }
  // Guards against a table that maps every pc to one line: the last pc of the method must be on a
  // later line than the first.
  EXPECT_GT(tarvosaClass_lineNumberForPC(ct, a, 11), tarvosaClass_lineNumberForPC(ct, a, 0));
  for (TarvosaObject m : {a, b}) {
    TarvosaUTF8 name, descriptor;
    // Slot 1 is the int parameter, which is alive from pc 0 on.
    ASSERT_TRUE(tarvosaClass_findLocalVariable(ct, m, 0, 1, &name, &descriptor));
    EXPECT_EQ(v.text(name), "k");
    EXPECT_EQ(v.text(descriptor), "I");
    EXPECT_FALSE(tarvosaClass_findLocalVariable(ct, m, 0, 3, &name, &descriptor))
        << "b is not alive at pc 0";
    // A pc of -1 drops the liveness test, so b is found in slot 3 although the same question for
    // pc 0 fails.
    EXPECT_TRUE(tarvosaClass_findLocalVariable(ct, m, -1, 3, &name, &descriptor));
    EXPECT_EQ(v.text(name), "b");
  }
  // Flattens a handler table to start, end and handler pc per entry. The length call must come
  // first: it also places the cursor on the first entry, and each later call moves it on by one.
  auto handlers = [&](TarvosaObject m) {
    std::vector<int32_t> all;
    int32_t cursor = 0;
    for (int32_t n = tarvosaClass_exceptionTableLength(ct, m, &cursor); n > 0; n--) {
      TarvosaExceptionEntry e;
      tarvosaClass_nextExceptionTableEntry(ct, m, &cursor, &e);
      all.insert(all.end(), {e.startPc, e.endPc, e.handlerPc});
    }
    return all;
  };
  TarvosaObject ga = v.findMethod(p.image, "guarded", "([I)I"),
                gb = v.findMethod(p.file, "guarded", "([I)I");
  std::vector<int32_t> expected = handlers(gb);
  // One handler gives three numbers; this keeps the comparison from passing on two empty tables.
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(handlers(ga), expected);
  // The bytes are read before the copy, because afterwards the same accessor reads the heap copy
  // and there would be nothing to compare it with.
  int32_t length = tarvosaClass_codeLength(ct, ga);
  std::vector<int32_t> code;
  for (int32_t i = 0; i < length; i++) code.push_back(tarvosaClass_bytecodeAt(ct, ga, i));
  // After the copy the method's bytecode field refers to a heap object and its invoke adapter word
  // is zero. Handlers and code must read back unchanged through the same accessors.
  ASSERT_EQ(tarvosaClassReader_copyMethodCodeFromROM2RAM(ct, ga, length), 0);
  EXPECT_NE(tarvosaClass_objectAt(ga, TARVOSA_METHOD_BYTECODE), nullptr);
  EXPECT_EQ(tarvosaClass_wordAt(ga, TARVOSA_METHOD_INVOKE_ADAPTER), 0u);
  EXPECT_EQ(handlers(ga), expected) << "the copied table";
  for (int32_t i = 0; i < length; i++) EXPECT_EQ(tarvosaClass_bytecodeAt(ct, ga, i), code[i]);
}

// Annotation bytes are kept raw, at class, method and field level; a member without annotations
// answers null instead of an empty array.
TEST_F(ClassesTest, KeepsAnnotationBytesForReflection) {
  TarvosaObject uses = v.loaded("cls/Uses");
  TarvosaObject extra = tarvosaClass_objectAt(uses, TARVOSA_CLASS_EXTRA);
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(tarvosaClass_objectAt(extra, TARVOSA_EXTRA_ANNOTATIONS), nullptr);
  TarvosaObject method = v.findMethod(uses, "method", "(I)V");
  TarvosaObject bytes =
      tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_ANNOTATIONS);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(tarvosaObject_class(bytes),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 4))
      << "a byte[]";
  // The raw bytes name annotation types by constant pool index, so the search needs the pool of
  // the class that declares the method.
  EXPECT_TRUE(
      tarvosaClass_annotationsContain(ct, bytes, tarvosaClass_cpool(uses), "Lcls/Annotated;"));
  EXPECT_NE(tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_PARAMETERS),
            nullptr);
  EXPECT_EQ(tarvosaClass_getMethodAnnotationBytes(ct, v.findMethod(uses, "plain", "()V"),
                                                  TARVOSA_ANNOTATION_KIND_ANNOTATIONS),
            nullptr);
  EXPECT_NE(tarvosaClass_getFieldAnnotationBytes(ct, v.findField(uses, "field", "I"), 0), nullptr);
}

TEST_F(ClassesTest, OnlyBootClassesAreCallerSensitive) {
  // Flags 0x0109 are public, static and native, so the methods need no Code attribute. The
  // attribute body reads: one annotation, the two-byte index of its type, then zero element pairs.
  auto build = [](const char* name) {
    ClassWriter w(name);
    uint16_t type = w.utf8("Lsun/reflect/CallerSensitive;");
    ClassWriter::Member& m = w.method(0x0109, "sensitive", "()V");
    m.attributes.push_back(
        {"RuntimeVisibleAnnotations",
         {0, 1, static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0, 0}});
    w.method(0x0109, "plain", "()V");
    return w.bytes();
  };
  TarvosaObject boot = NULL, app = NULL;
  ASSERT_EQ(v.define(build("gen/Sensitive"), &boot), 0) << v.message();
  // The same bytes are defined again under another loader, so the defining loader is the only
  // difference between the two sensitive methods.
  ASSERT_EQ(v.define(build("gen/Sensitive"), &app, v.newLoader()), 0) << v.message();
  EXPECT_TRUE(tarvosaClass_isCallerSensitive(ct, v.findMethod(boot, "sensitive", "()V")));
  EXPECT_FALSE(tarvosaClass_isCallerSensitive(ct, v.findMethod(boot, "plain", "()V")));
  EXPECT_FALSE(tarvosaClass_isCallerSensitive(ct, v.findMethod(app, "sensitive", "()V")));
  // The two annotations are told apart: one that marks a caller-sensitive method does not make it
  // hidden.
  EXPECT_FALSE(tarvosaClass_isLambdaFormHidden(ct, v.findMethod(boot, "sensitive", "()V")));
}

TEST_F(ClassesTest, TellsDefaultMethodsAndTypeIds) {
  EXPECT_TRUE(tarvosaClass_isDefaultMethod(
      ct, v.findMethod(v.loaded("cls/Greeter"), "greet", "()Ljava/lang/String;")));
  EXPECT_FALSE(tarvosaClass_isDefaultMethod(ct, v.findMethod(v.loaded("cls/Task"), "run", "()V")));
  EXPECT_FALSE(tarvosaClass_isDefaultMethod(
      ct, v.findMethod(v.loaded("cls/HasGreet"), "greet", "()Ljava/lang/String;")));
  EXPECT_EQ(tarvosaClass_returnTypeId(ct, v.findMethod(v.loaded("cls/Base"), "a", "()V")),
            TYPE_ID_VOID);
  TarvosaObject uses = v.loaded("cls/Uses");
  // A field keeps its type id in the upper bits of its flags word, so the type is known without
  // parsing the descriptor.
  EXPECT_EQ(tarvosaClass_memberFlags(v.findField(uses, "field", "I")) >> TARVOSA_FIELD_TYPE_SHIFT,
            uint32_t{TYPE_ID_INT});
  TarvosaUTF8 signature = v.utf8("[[Ljava/lang/Object;I");
  EXPECT_EQ(tarvosaClass_skipSignatureType(ct, signature, 0), 20);
  EXPECT_EQ(tarvosaClass_skipSignatureType(ct, signature, 20), 21);
  EXPECT_EQ(tarvosaClass_skipSignatureType(ct, v.utf8("[[L"), 0), -1);
  // Longs take two words and references one, arrays included: I, J, [D and String make 1 + 2 + 1 +
  // 1 = 5. The -1 rows are a void parameter, an empty class name, a missing closing or opening
  // parenthesis, a class name without its semicolon and an array without an element type.
  const std::pair<const char*, int32_t> argWords[] = {{"(IJ[DLjava/lang/String;)V", 5},
                                                      {"()V", 0},
                                                      {"(V)V", -1},
                                                      {"(L;)V", -1},
                                                      {"(I", -1},
                                                      {"I", -1},
                                                      {"(Ljava/lang/Object)V", -1},
                                                      {"([)V", -1}};
  for (const auto& [descriptor, words] : argWords)
    EXPECT_EQ(tarvosaCPool_argWordsOfSignature(ct, v.utf8(descriptor)), words) << descriptor;
  EXPECT_STREQ(tarvosaClass_typeIdName(TYPE_ID_LONG), "long");
  EXPECT_EQ(tarvosaClass_typeIdOfSignatureChar('['), TYPE_ID_REFERENCE);
}

TEST_F(ClassesTest, TheRiderNeverReadsPastItsRange) {
  TarvosaObject bytes = v.keep(tarvosaAlloc_allocByteArray(ct, 20));
  // Each byte is its index plus one, so a value read back shows where it came from.
  for (int32_t i = 0; i < 20; i++) tarvosaArray_setByte(bytes, i, static_cast<uint32_t>(i + 1));
  // The range starts at 2 and is 10 long, so it ends at 12 while the array goes on to 20.
  // Positions count from the start of the array, not of the range.
  TarvosaObject rider = v.keep(tarvosaClassReader_createRider(ct, bytes, 2, 10));
  ASSERT_NE(rider, nullptr);
  tarvosaClassReader_skip(ct, rider, 7);
  EXPECT_EQ(tarvosaClassReader_position(rider), 9);
  // Only the bytes at 9, 10 and 11 are left in the range. Four are asked for, so the read gives 0
  // and sets the overrun mark, although the array itself has more.
  EXPECT_EQ(tarvosaClassReader_readU4(ct, rider), 0u);
  EXPECT_TRUE(tarvosaClassReader_overrun(rider));
  EXPECT_EQ(tarvosaClassReader_position(rider), 9) << "a failed read does not move";
  // Two bytes still fit: those at 9 and 10 hold 0x0A and 0x0B, read high byte first.
  EXPECT_EQ(tarvosaClassReader_readU2(ct, rider), 0x0A0Bu);
  tarvosaClassReader_skip(ct, rider, 100);
  EXPECT_EQ(tarvosaClassReader_position(rider), 12) << "clamped to the end";
  EXPECT_EQ(tarvosaClassReader_createRider(ct, bytes, 15, 6), nullptr)
      << "a range beyond the array";
  EXPECT_EQ(tarvosaClassReader_createRider(ct, bytes, -1, 2), nullptr);
}

TEST_F(ClassesTest, ImageRidersDecodeCompressedNumbers) {
  LowVector<uint8_t> blob;
  for (const CompressedNumberVector& c : compressedNumberVectors())
    blob.insert(blob.end(), c.bytes.begin(), c.bytes.end());
  // The pointer is taken only after the last insert, since growing the vector may move its
  // storage.
  const uint8_t* data[] = {blob.data()};
  v.vm->config.classData = data;
  v.vm->config.classCount = 1;
  TarvosaObject rider = tarvosaClassReader_createImageRider(ct, 0);
  ASSERT_NE(rider, nullptr);
  // The numbers lie back to back without separators, so a decoder that takes one byte too many or
  // too few spoils the values after it. The final position confirms that the whole blob was
  // consumed.
  for (const CompressedNumberVector& c : compressedNumberVectors())
    EXPECT_EQ(tarvosaClassReader_readU4OrCompressed(ct, rider), c.value);
  EXPECT_EQ(tarvosaClassReader_position(rider), static_cast<int32_t>(blob.size()));
  EXPECT_FALSE(tarvosaClassReader_overrun(rider));
  // With a class count of 1 the only valid index is 0.
  EXPECT_EQ(tarvosaClassReader_createImageRider(ct, 1), nullptr);
}
