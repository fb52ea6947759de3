// The image of rt.jar and the fixture classes, as linked into this program: every blob decoded
// and compared with its class file, the table order and alignment, the method tables, and the
// JNI headers compiled with the class library's jni.h (jni_headers_check.c).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "builder_fixture.h"
#include "classfile.h"
#include "rom_reader.h"
#include "tarvosa/rom.h"
#include "zip.h"

// Looks classes up by name with imageIndex, bounds each blob with blobRange and decodes it with
// builder::decodeRomClass. ClassComparison then sets the decoded class beside the parsed class
// file, going from constant pool to members to class attributes. While it compares bytecode it
// adds to two counters shared by all comparisons, which the test over every class reads at its
// end. Method tables are expanded by slotsOf and tableOf, which call each other up the chain of
// super classes. The remaining tests look at addresses and order in the linked image itself.
extern const TarvosaRomImage tarvosaImage_classes;
extern const TarvosaRomResourceTable tarvosaImage_resources;
extern "C" const uint8_t tarvosaImage_end[];
extern "C" int jniHeaderConstants(int which);

using builder::ClassFile;
using builder::RomClass;

namespace {

// The Java-call signature codes the image was built with (-javaCallAdapters 1), in table order.
const int32_t ADAPTER_CODES[] = {42,   43,   202,  201,   210,  41,     203,  211,  209, 1001,
                                 1002, 49,   1009, 26049, 1050, 1049,   251,  1003, 249, 5001,
                                 1051, 5049, 1041, 10,    5010, 126201, 1011, 1241, 1010};

// Argument types of a descriptor by their first character.
std::vector<char> argumentKinds(std::string_view d) {
  std::vector<char> kinds;
  // Starts after the "(". For "([[IJ)V" it records '[' at 1, skips to the 'I' at 3, steps over it,
  // records 'J' at 4 and stops at the ")".
  for (size_t i = 1; d[i] != ')';) {
    kinds.push_back(d[i]);
    while (d[i] == '[') i++;
    // A class name is skipped through its ";", so that letters inside the name are not taken for
    // further arguments.
    i = d[i] == 'L' ? d.find(';', i) + 1 : i + 1;
  }
  return kinds;
}

// Works out a method's signature code independently of the builder and returns its position in
// ADAPTER_CODES, or -1 when no adapter was built for it. For an instance method with "(I)V" the
// code goes 5, then 5 * 5 + 1 = 26, then 26 * 8 + 1 = 209, which is at position 8.
int32_t expectedAdapter(const builder::Member& m) {
  std::vector<char> kinds = argumentKinds(m.descriptor);
  bool isStatic = (m.access & builder::ACC_STATIC) != 0;
  // The receiver counts as an argument. With 11 arguments the largest code is 781249998, which
  // still fits an int32_t; a twelfth could exceed that.
  if (kinds.size() + (isStatic ? 0 : 1) > 11) return -1;
  // The leading 1 keeps reference arguments, whose digit is 0, from vanishing: no arguments give
  // 1, one reference gives 5. An instance method starts at 5 because its receiver is such a
  // reference, so it shares its code with a static method that takes the receiver first.
  int64_t code = isStatic ? 1 : 5;
  for (char k : kinds)
    code = code * 5 + (k == 'L' || k == '[' ? 0 : k == 'F' ? 2 : k == 'J' ? 3 : k == 'D' ? 4 : 1);
  char r = m.descriptor[m.descriptor.find(')') + 1];
  int kind = r == 'V'               ? 1
             : r == 'L' || r == '[' ? 2
             : r == 'F'             ? 4
             : r == 'J'             ? 5
             : r == 'D'             ? 6
                                    : 3;
  // The return kind runs from 1 to 6, so it fits below the factor 8 and cannot run into the
  // argument digits.
  code = code * 8 + kind;
  const int32_t* at = std::find(std::begin(ADAPTER_CODES), std::end(ADAPTER_CODES), code);
  return at == std::end(ADAPTER_CODES) ? -1 : static_cast<int32_t>(at - std::begin(ADAPTER_CODES));
}

// Counts the slots of the declared arguments without the receiver, so "(IJ)V" gives 3 for static
// and instance methods alike.
int32_t expectedArgSlots(std::string_view className, const builder::Member& m) {
  static const char* const POLYMORPHIC[] = {"invokeExact",    "invoke",       "invokeBasic",
                                            "linkToVirtual",  "linkToStatic", "linkToSpecial",
                                            "linkToInterface"};
  // What these natives are passed depends on the call site and not on their declared descriptor,
  // so no fixed count applies and -1 is expected.
  if (className == "java/lang/invoke/MethodHandle" && (m.access & builder::ACC_NATIVE) &&
      std::find(std::begin(POLYMORPHIC), std::end(POLYMORPHIC), m.name) != std::end(POLYMORPHIC))
    return -1;
  int32_t slots = 0;
  for (char k : argumentKinds(m.descriptor)) slots += k == 'J' || k == 'D' ? 2 : 1;
  return slots;
}

// Needs classNames in ascending byte order, which the first test below checks. Returns -1 for a
// name the image does not hold.
int32_t imageIndex(std::string_view name) {
  const char* const* names = tarvosaImage_classes.classNames;
  const char* const* end = names + tarvosaImage_classes.classCount;
  const char* const* at = std::lower_bound(
      names, end, name, [](const char* a, std::string_view b) { return std::string_view(a) < b; });
  // lower_bound gives the first name not below the one sought, which may be a different name or
  // the end, so both are ruled out before the position counts as a match.
  return at != end && std::string_view(*at) == name ? static_cast<int32_t>(at - names) : -1;
}

bool sameBytes(const std::optional<std::span<const uint8_t>>& a,
               const std::optional<std::span<const uint8_t>>& b) {
  // An attribute that is absent differs from one that is present but empty.
  if (a.has_value() != b.has_value()) return false;
  return !a || std::equal(a->begin(), a->end(), b->begin(), b->end());
}

// Compares one decoded class with its class file; failures name the class.
// Quick loads and fused steps met by the comparisons.
size_t quickLoads = 0, fusedSteps = 0;

// Holds references to both forms of the class, so they must outlive the call of run().
class ClassComparison {
 public:
  ClassComparison(const ClassFile& cf, const RomClass& rom, int32_t index)
      : cf_(cf), rom_(rom), index_(index) {}
  void run();

 private:
  void constantPool();
  void classEntry(size_t i);
  void member(const builder::Member& m, const builder::RomMember& r, bool isMethod);
  void code(const builder::Code& c, const builder::RomCode& r);
  void locals(const std::optional<std::vector<builder::LocalVariable>>& a,
              const std::optional<std::vector<std::array<int32_t, 5>>>& b);
  void classAttributes();
  void nameAndType(uint16_t nat, const builder::Member& m);

  const ClassFile& cf_;
  const RomClass& rom_;
  int32_t index_;
};

// An ASSERT in a helper leaves only that helper, so a mismatch in the constant pool does not keep
// the later parts from being compared.
void ClassComparison::run() {
  constantPool();
  // The image adds this flag to the access flags of each class, fixtures included.
  EXPECT_EQ(rom_.access, cf_.access | ACC_CLASS_OF_BOOTLOADER);
  EXPECT_EQ(rom_.thisClass, cf_.thisClass);
  EXPECT_EQ(rom_.superClass, cf_.superClass);
  EXPECT_EQ(rom_.interfaces, std::vector<int32_t>(cf_.interfaces.begin(), cf_.interfaces.end()));
  // Stops here on different counts, since the loop below indexes both vectors with the same i.
  ASSERT_EQ(rom_.fields.size(), cf_.fields.size());
  for (size_t i = 0; i < cf_.fields.size(); i++) member(cf_.fields[i], rom_.fields[i], false);
  ASSERT_EQ(rom_.methods.size(), cf_.methods.size());
  for (size_t i = 0; i < cf_.methods.size(); i++) member(cf_.methods[i], rom_.methods[i], true);
  classAttributes();
}

// The image keeps the file's entries at their old indices and may append more. That is why indices
// in code and attributes can be compared directly elsewhere in this class.
void ClassComparison::constantPool() {
  ASSERT_GE(rom_.cp.size(), cf_.cp.size());
  for (size_t i = 1; i < cf_.cp.size(); i++) {
    const builder::CpEntry& e = cf_.cp[i];
    const builder::RomEntry& r = rom_.cp[i];
    // Class entries go first because the image may give them another tag, which the tag check
    // below would reject.
    if (e.tag == builder::CONSTANT_Class) {
      classEntry(i);
      continue;
    }
    ASSERT_EQ(r.tag, e.tag) << "entry " << i;
    switch (e.tag) {
      case builder::CONSTANT_Utf8:
        EXPECT_EQ(r.text, e.text);
        break;
      case builder::CONSTANT_Integer:
      case builder::CONSTANT_Float:
        EXPECT_EQ(r.value, e.value);
        break;
      case builder::CONSTANT_Long:
      case builder::CONSTANT_Double:
        EXPECT_EQ(r.value, e.value);
        EXPECT_EQ(r.low, e.low);
        // The slot after a long or double stays empty, so the entries behind it keep their
        // indices.
        EXPECT_EQ(rom_.cp[i + 1].tag, 0);
        break;
      case builder::CONSTANT_MethodHandle:
        // The image stores the two operands of a method handle the other way round.
        EXPECT_EQ(r.a, e.b);
        EXPECT_EQ(r.b, e.a);
        break;
      default:
        EXPECT_EQ(r.a, e.a) << "entry " << i;
        EXPECT_EQ(r.b, e.b) << "entry " << i;
        break;
    }
  }
  // Appended entries may only be NameAndType pairs, and both halves must point into the file's own
  // part of the pool; at() throws if one points beyond it.
  for (size_t i = cf_.cp.size(); i < rom_.cp.size(); i++) {
    ASSERT_EQ(rom_.cp[i].tag, builder::CONSTANT_NameAndType);
    EXPECT_EQ(cf_.cp.at(rom_.cp[i].a).tag, builder::CONSTANT_Utf8);
    EXPECT_EQ(cf_.cp.at(rom_.cp[i].b).tag, builder::CONSTANT_Utf8);
  }
}

// this_class, array classes and classes outside the image stay by name; the rest by index.
void ClassComparison::classEntry(size_t i) {
  const builder::RomEntry& r = rom_.cp[i];
  std::string_view name = cf_.className(static_cast<uint16_t>(i));
  int32_t target = imageIndex(name);
  // this_class needs its own condition: its name is found in the image, so target alone would
  // wrongly call for an index.
  bool byName = i == cf_.thisClass || name.starts_with('[') || target < 0;
  if (byName) {
    EXPECT_EQ(r.tag, builder::CONSTANT_Class) << name;
    EXPECT_EQ(r.a, cf_.cp[i].a);
  } else {
    EXPECT_EQ(r.tag, TARVOSA_CONSTANT_ROM_CLASS) << name;
    // The value is a position in the image's class table, not a constant pool index.
    EXPECT_EQ(static_cast<int32_t>(r.value), target) << name;
  }
}

// Compares text rather than indices, because the pair may be an entry the builder appended and
// then has no counterpart in the class file.
void ClassComparison::nameAndType(uint16_t nat, const builder::Member& m) {
  auto [name, descriptor] = rom_.nameAndType(nat);
  EXPECT_EQ(name, m.name);
  EXPECT_EQ(descriptor, m.descriptor);
}

void ClassComparison::member(const builder::Member& m, const builder::RomMember& r, bool isMethod) {
  EXPECT_EQ(r.access, m.access);
  nameAndType(r.nameAndType, m);
  EXPECT_EQ(r.signature, m.signature);
  EXPECT_TRUE(sameBytes(r.annotations, m.annotations)) << m.name;
  EXPECT_TRUE(sameBytes(r.typeAnnotations, m.typeAnnotations)) << m.name;
  // The checks below this point concern methods; a field ends with its constant value.
  if (!isMethod) {
    EXPECT_EQ(r.constantValue, m.constantValue);
    return;
  }
  EXPECT_EQ(r.argSlots, expectedArgSlots(cf_.name, m)) << m.name;
  EXPECT_EQ(r.adapter, expectedAdapter(m)) << m.name << m.descriptor;
  EXPECT_TRUE(sameBytes(r.parameterAnnotations, m.parameterAnnotations));
  EXPECT_TRUE(sameBytes(r.annotationDefault, m.annotationDefault));
  // Must agree before the next line dereferences both; abstract and native methods have no code on
  // either side.
  ASSERT_EQ(r.code.has_value(), m.code.has_value()) << m.name;
  if (m.code) code(*m.code, *r.code);
  // Counts invokedynamic by stepping over whole instructions, since an operand byte may happen to
  // equal the opcode. The class file's code is used because the image's opcodes may be fused ones.
  int32_t callSites = 0;
  if (m.code)
    for (size_t pc = 0; pc < m.code->bytecode.size();
         pc += builder::instructionLength(m.code->bytecode, pc, ""))
      callSites += m.code->bytecode[pc] == TARVOSA_OP_INVOKEDYNAMIC;
  EXPECT_EQ(r.callSites, callSites) << m.name;
  // A missing exception list and an empty one are different results, so presence is compared
  // before content.
  ASSERT_EQ(r.exceptions.has_value(), m.exceptions.has_value());
  if (m.exceptions) {
    EXPECT_EQ(*r.exceptions, std::vector<int32_t>(m.exceptions->begin(), m.exceptions->end()));
  }
  ASSERT_EQ(r.parameters.has_value(), m.parameters.has_value());
  if (m.parameters) {
    ASSERT_EQ(r.parameters->size(), m.parameters->size());
    for (size_t i = 0; i < m.parameters->size(); i++) {
      EXPECT_EQ((*r.parameters)[i].first, (*m.parameters)[i].nameIndex);
      EXPECT_EQ((*r.parameters)[i].second, (*m.parameters)[i].flags);
    }
  }
}

// The image's code is the class file's but where the builder turned aload_0; getfield into a
// quick load of the receiver's field, and where a fused step stands for the opcode it replaced.
bool sameCodeButRewrites(std::span<const uint8_t> image, std::span<const uint8_t> file) {
  // Rewriting must not change the length, as the handler and line tables are compared by the
  // file's own pc values.
  if (image.size() != file.size()) return false;
  for (size_t pc = 0, n = 0; pc < file.size(); pc += n) {
    // The length is taken from the file, whose opcodes are the original ones.
    n = builder::instructionLength(file, pc, "");
    uint8_t op = static_cast<uint8_t>(tarvosaBytecode_standIn(image[pc]));
    if (op != image[pc]) fusedSteps++;
    if (op == TARVOSA_OP_QUICK_SELF) {
      if (file[pc] != TARVOSA_OP_ALOAD_0 || file[pc + 1] != TARVOSA_OP_GETFIELD) return false;
      quickLoads++;
      // n so far covers only aload_0, one byte. It is replaced by the quick load's length so that
      // the next round does not look for getfield inside the rewritten instruction.
      n = static_cast<size_t>(tarvosaBytecode_fixedLength(TARVOSA_OP_QUICK_SELF));
    } else if (op != file[pc] ||
               !std::equal(file.begin() + pc + 1, file.begin() + pc + n, image.begin() + pc + 1)) {
      return false;
    }
  }
  return true;
}

// Sizes are asserted before elements are read, here and for the line table, so a mismatch ends the
// comparison of this method's code.
void ClassComparison::code(const builder::Code& c, const builder::RomCode& r) {
  EXPECT_EQ(r.maxLocals, c.maxLocals);
  EXPECT_TRUE(sameCodeButRewrites(r.bytecode, c.bytecode));
  ASSERT_EQ(r.handlers.size(), c.handlers.size());
  for (size_t i = 0; i < c.handlers.size(); i++) {
    const builder::ExceptionHandler& h = c.handlers[i];
    EXPECT_EQ(r.handlers[i],
              (std::array<int32_t, 4>{h.startPc, h.endPc, h.handlerPc, h.catchType}));
  }
  ASSERT_EQ(r.lines.has_value(), c.lines.has_value());
  if (c.lines) {
    // The image closes the table with a sentinel pair, so three line entries in the file decode to
    // four.
    ASSERT_EQ(r.lines->size(), c.lines->size() + 1);
    EXPECT_EQ(r.lines->back(),
              (std::pair<int32_t, int32_t>{TARVOSA_LINE_SENTINEL_PC, TARVOSA_LINE_SENTINEL_LINE}));
    std::vector<std::pair<int32_t, int32_t>> decoded(r.lines->begin(), r.lines->end() - 1),
        original;
    for (const builder::LineNumber& l : *c.lines) original.emplace_back(l.startPc, l.line);
    // The image must be ordered by pc, while a class file may list its lines in any order. This
    // check runs before the sort below, which would hide a wrong order.
    EXPECT_TRUE(std::is_sorted(decoded.begin(), decoded.end(),
                               [](auto& a, auto& b) { return a.first < b.first; }));
    // Sorting both by pc and line makes entries that share a pc comparable, whatever order they
    // had.
    std::sort(decoded.begin(), decoded.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(decoded, original);
  }
  locals(c.locals, r.locals);
  locals(c.localTypes, r.localTypes);
}

void ClassComparison::locals(const std::optional<std::vector<builder::LocalVariable>>& a,
                             const std::optional<std::vector<std::array<int32_t, 5>>>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  ASSERT_EQ(a->size(), b->size());
  // Unlike line numbers, local variables must keep the order of the class file.
  for (size_t i = 0; i < a->size(); i++) {
    const builder::LocalVariable& v = (*a)[i];
    EXPECT_EQ((*b)[i],
              (std::array<int32_t, 5>{v.startPc, v.length, v.nameIndex, v.typeIndex, v.slot}));
  }
}

void ClassComparison::classAttributes() {
  EXPECT_EQ(rom_.sourceFile, cf_.sourceFile);
  EXPECT_EQ(rom_.signature, cf_.signature);
  EXPECT_TRUE(sameBytes(rom_.annotations, cf_.annotations));
  EXPECT_TRUE(sameBytes(rom_.typeAnnotations, cf_.typeAnnotations));
  ASSERT_EQ(rom_.innerClasses.has_value(), cf_.innerClasses.has_value());
  if (cf_.innerClasses) {
    ASSERT_EQ(rom_.innerClasses->size(), cf_.innerClasses->size());
    for (size_t i = 0; i < cf_.innerClasses->size(); i++) {
      const builder::InnerClass& ic = (*cf_.innerClasses)[i];
      EXPECT_EQ((*rom_.innerClasses)[i],
                (std::array<int32_t, 4>{ic.inner, ic.outer, ic.name, ic.flags}));
    }
  }
  ASSERT_EQ(rom_.enclosingMethod.has_value(), cf_.enclosingMethod.has_value());
  if (cf_.enclosingMethod) {
    EXPECT_EQ(rom_.enclosingMethod->first, cf_.enclosingMethod->first);
    EXPECT_EQ(rom_.enclosingMethod->second, cf_.enclosingMethod->second);
  }
  // As with the other optional attributes, presence is settled first, so that the dereferences
  // below are valid on both sides.
  ASSERT_EQ(rom_.bootstrapMethods.has_value(), cf_.bootstrapMethods.has_value());
  if (cf_.bootstrapMethods) {
    ASSERT_EQ(rom_.bootstrapMethods->size(), cf_.bootstrapMethods->size());
    for (size_t i = 0; i < cf_.bootstrapMethods->size(); i++) {
      const builder::BootstrapMethod& b = (*cf_.bootstrapMethods)[i];
      // The image flattens each bootstrap method into one list with the handle first: handle 20
      // with arguments 21 and 22 becomes {20, 21, 22}.
      std::vector<int32_t> expected{b.methodHandle};
      expected.insert(expected.end(), b.arguments.begin(), b.arguments.end());
      EXPECT_EQ((*rom_.bootstrapMethods)[i], expected);
    }
  }
}

// The bytes an image class blob may take: up to whatever follows it in the image (a blob or a
// name: neither need lie in name order), or the end of the image.
std::span<const uint8_t> blobRange(int32_t i) {
  // Built once, on the first call, and reused, since this function runs at least once for each
  // class.
  static const std::vector<const uint8_t*> starts = [] {
    int32_t n = tarvosaImage_classes.classCount;
    std::vector<const uint8_t*> v(tarvosaImage_classes.classData,
                                  tarvosaImage_classes.classData + n);
    for (int32_t k = 0; k < n; k++)
      v.push_back(reinterpret_cast<const uint8_t*>(tarvosaImage_classes.classNames[k]));
    std::sort(v.begin(), v.end());
    return v;
  }();
  const uint8_t* start = tarvosaImage_classes.classData[i];
  // upper_bound looks for a start strictly beyond this one, so the blob's own address is passed
  // over. With starts at offsets 0, 64 and 160, the blob at 64 gets 96 bytes, padding included.
  auto next = std::upper_bound(starts.begin(), starts.end(), start);
  const uint8_t* end = next == starts.end() ? tarvosaImage_end : *next;
  return {start, static_cast<size_t>(end - start)};
}

RomClass decode(const char* name) {
  int32_t i = imageIndex(name);
  // The name must be in the image, as i goes straight on to blobRange. EXPECT is used because an
  // ASSERT cannot leave a function that returns a value.
  EXPECT_GE(i, 0) << name;
  return builder::decodeRomClass(blobRange(i), name);
}

// The slots a method table describes: (owner name, method name) per slot; runs are resolved
// against the super class's table.
std::vector<std::pair<std::string, std::string>> tableOf(const char* name);

// Expands the run-length form of a table into one pair per slot. self is the image index of c,
// needed for items that name their owner as the class itself.
std::vector<std::pair<std::string, std::string>> slotsOf(const RomClass& c, int32_t self) {
  std::vector<std::pair<std::string, std::string>> slots;
  std::vector<std::pair<std::string, std::string>> super;
  // A super class of 0 marks the root, where the recursion ends with an empty super table.
  if (c.superClass != 0) {
    const builder::RomEntry& e = c.cp[c.superClass];
    // A super class referred to by name has no index to follow; the empty string makes tableOf
    // return an empty table.
    super = tableOf(e.tag == TARVOSA_CONSTANT_ROM_CLASS ? tarvosaImage_classes.classNames[e.value]
                                                        : "");
  }
  if (c.tableCount == TARVOSA_MT_SHARE_SUPER) return super;
  for (const builder::RomTableItem& item : c.table) {
    // slots.size() is the next slot to fill, so a run copies the super class's entries at the same
    // slot numbers. A run of 3, one own item and a run of 1 take super slots 0 to 2, fill slot 3
    // anew and take super slot 4.
    for (int32_t k = 0; k < item.runLength; k++) slots.push_back(super.at(slots.size()));
    if (item.runLength > 0) continue;
    int32_t owner = item.owner == TARVOSA_MT_OWNER_SELF ? self : item.owner;
    // The owner need not be c or a super class: a default method's slot names the interface. Its
    // blob is decoded to turn the position into a method name.
    RomClass o = builder::decodeRomClass(blobRange(owner), "owner");
    slots.emplace_back(tarvosaImage_classes.classNames[owner],
                       std::string(o.nameAndType(o.methods.at(item.position).nameAndType).first));
  }
  return slots;
}

std::vector<std::pair<std::string, std::string>> tableOf(const char* name) {
  if (name[0] == 0) return {};
  return slotsOf(decode(name), imageIndex(name));
}

}  // namespace

TEST(Image, NamesAreSortedAlignedAndBlobsFollowEachOther) {
  int32_t n = tarvosaImage_classes.classCount;
  ASSERT_GT(n, 19000);
  for (int32_t i = 0; i < n; i++) {
    const char* name = tarvosaImage_classes.classNames[i];
    const uint8_t* data = tarvosaImage_classes.classData[i];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(name) % TARVOSA_ROM_ALIGNMENT, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % TARVOSA_ROM_ALIGNMENT, 0u);
    if (i > 0) {
      // Strictly ascending order also rules out duplicate names.
      ASSERT_LT(strcmp(tarvosaImage_classes.classNames[i - 1], name), 0) << name;
    }
    RomClass c = builder::decodeRomClass(blobRange(i), name);
    size_t room = blobRange(i).size();
    ASSERT_LE(c.length, room) << name;
    if (i + 1 < n) {
      // The space left after a blob is less than one alignment step, so it can be no more than
      // padding.
      EXPECT_LT(room - c.length, static_cast<size_t>(TARVOSA_ROM_ALIGNMENT)) << name;
    }
  }
}

// The image was built with startup_fixture.txt: the listed classes' blobs come first in list
// order, the names a binary search compares for each listed name (found or not) lie before
// every other name, and the names the listed classes' constant pools refer to follow them.
TEST(Image, StartUpClassesAndTheNamesTheirLookupsCompareComeFirst) {
  const std::vector<std::string> listed = {"java/lang/String", "fixture/Circle", "java/lang/Object",
                                           "no/such/Class", "java/util/HashMap"};
  int32_t n = tarvosaImage_classes.classCount;
  std::vector<bool> probed(n);
  std::vector<const uint8_t*> firstBlobs;
  for (const std::string& name : listed) {
    // Repeats the binary search and marks each midpoint it compares, including those met on the
    // way to a name that is not there.
    int32_t low = 0, high = n - 1;
    while (low <= high) {
      int32_t mid = (low + high) / 2;
      probed[mid] = true;
      int32_t result = strcmp(name.c_str(), tarvosaImage_classes.classNames[mid]);
      // An equal name meets both conditions, which leaves low above high and ends the loop.
      if (result <= 0) high = mid - 1;
      if (result >= 0) low = mid + 1;
    }
    if (imageIndex(name) >= 0)
      firstBlobs.push_back(tarvosaImage_classes.classData[imageIndex(name)]);
  }
  // Four of the five listed names are in the image; no/such/Class is not, yet its probes still
  // count.
  ASSERT_EQ(firstBlobs.size(), 4u);
  EXPECT_TRUE(std::is_sorted(firstBlobs.begin(), firstBlobs.end()));
  const char* lastProbed = nullptr;
  const char* firstOther = nullptr;
  const uint8_t* firstOtherBlob = nullptr;
  for (int32_t i = 0; i < n; i++) {
    const char* name = tarvosaImage_classes.classNames[i];
    const uint8_t* data = tarvosaImage_classes.classData[i];
    // These comparisons are of addresses, not text: the aim is the highest name of one group and
    // the lowest of the other.
    if (probed[i] && (lastProbed == nullptr || name > lastProbed)) lastProbed = name;
    if (!probed[i] && (firstOther == nullptr || name < firstOther)) firstOther = name;
    if (std::find(firstBlobs.begin(), firstBlobs.end(), data) == firstBlobs.end() &&
        (firstOtherBlob == nullptr || data < firstOtherBlob))
      firstOtherBlob = data;
  }
  EXPECT_LT(lastProbed, firstOther);
  EXPECT_LT(firstBlobs.back(), firstOtherBlob);

  // Extends the probed names by the classes that the listed ones refer to by image index.
  std::vector<bool> early = probed;
  for (const std::string& name : listed) {
    int32_t i = imageIndex(name);
    if (i < 0) continue;
    for (const builder::RomEntry& e : builder::decodeRomClass(blobRange(i), name).cp)
      if (e.tag == TARVOSA_CONSTANT_ROM_CLASS) early[e.value] = true;
  }
  const char* lastEarly = nullptr;
  const char* firstLate = nullptr;
  for (int32_t i = 0; i < n; i++) {
    const char* name = tarvosaImage_classes.classNames[i];
    if (early[i] && (lastEarly == nullptr || name > lastEarly)) lastEarly = name;
    if (!early[i] && (firstLate == nullptr || name < firstLate)) firstLate = name;
  }
  // Makes sure the referred classes add something beyond the probed names; otherwise the last
  // check would only repeat the earlier one.
  EXPECT_GT(lastEarly, lastProbed) << "the listed classes refer to classes not probed";
  EXPECT_LT(lastEarly, firstLate);
}

TEST(Image, EveryClassOfRtJarAndTheFixturesDecodesToItsClassFile) {
  builder::ZipArchive jar(TARVOSA_RT_JAR);
  builder::ClassPath fixtures(nullptr);
  fixtures.addEntry(FIXTURE_CLASSES, true);
  size_t compared = 0;
  std::vector<uint8_t> scratch;
  for (const builder::ZipEntry& e : jar.entries()) {
    if (!e.name.ends_with(".class")) continue;
    // Drops the six characters of ".class", so "java/lang/String.class" becomes
    // "java/lang/String".
    std::string name = e.name.substr(0, e.name.size() - 6);
    std::span<const uint8_t> bytes = jar.read(e, &scratch);
    int32_t i = imageIndex(name);
    ASSERT_GE(i, 0) << name;
    ClassFile cf = builder::parseClassFile(bytes, name);
    SCOPED_TRACE(name);
    // The decoded class is a temporary that lives to the end of this statement, long enough for
    // run() to use the reference to it.
    ClassComparison(cf, builder::decodeRomClass(blobRange(i), name), i).run();
    compared++;
  }
  for (const auto& [name, file] : fixtures.classes()) {
    SCOPED_TRACE(name);
    ClassFile cf = builder::parseClassFile(file.bytes, name);
    ClassComparison(cf, decode(name.c_str()), imageIndex(name)).run();
    compared++;
  }
  // Each compared name was looked up in the image, so equal counts show that the image holds no
  // further classes.
  EXPECT_EQ(compared, static_cast<size_t>(tarvosaImage_classes.classCount));
  // Shows that the exceptions allowed by sameCodeButRewrites were really met; with none, the
  // comparisons would say nothing about rewritten code.
  EXPECT_GT(quickLoads, 0u);
  EXPECT_GT(fusedSteps, 0u);
}

TEST(Image, MethodTablesFollowOverridingAndDefaultMethods) {
  using Slots = std::vector<std::pair<std::string, std::string>>;
  Slots object = tableOf("java/lang/Object");
  // Final methods such as getClass and wait cannot be overridden and take no slot.
  EXPECT_EQ(object, (Slots{{"java/lang/Object", "hashCode"},
                           {"java/lang/Object", "equals"},
                           {"java/lang/Object", "clone"},
                           {"java/lang/Object", "toString"},
                           {"java/lang/Object", "finalize"}}));
  Slots base = tableOf("fixture/Base");
  ASSERT_GE(base.size(), 5u);
  // An override takes over the slot it inherits: toString stays at 3 and only the owner changes.
  EXPECT_EQ(base[3], (std::pair<std::string, std::string>{"fixture/Base", "toString"}));
  // Counter overrides Base's package-private method in its own package and finalize.
  Slots counter = tableOf("fixture/Counter");
  // Equal sizes show that Counter's overrides replaced slots and added none.
  ASSERT_EQ(counter.size(), base.size());
  EXPECT_EQ(counter[4], (std::pair<std::string, std::string>{"fixture/Counter", "finalize"}));
  size_t packageSlot =
      std::find(base.begin(), base.end(),
                std::pair<std::string, std::string>{"fixture/Base", "packageMethod"}) -
      base.begin();
  ASSERT_LT(packageSlot, base.size());
  // The slot number comes from Base's table, so this shows that the override sits where callers
  // through Base look.
  EXPECT_EQ(counter[packageSlot].first, "fixture/Counter");
  // Both gets describe() of Fancy, the sub-interface, not of Shape.
  Slots both = tableOf("fixture/Both");
  EXPECT_NE(std::find(both.begin(), both.end(),
                      std::pair<std::string, std::string>{"fixture/Fancy", "describe"}),
            both.end());
  EXPECT_EQ(std::find(both.begin(), both.end(),
                      std::pair<std::string, std::string>{"fixture/Shape", "describe"}),
            both.end());
  // A final class adds no slot for its own new methods.
  Slots circle = tableOf("fixture/Circle");
  EXPECT_EQ(
      std::count_if(circle.begin(), circle.end(), [](auto& s) { return s.second == "classify"; }),
      0);
  EXPECT_EQ(decode("fixture/Shape").tableCount, 0);
}

TEST(Image, ResourcesAreSortedAndAligned) {
  const TarvosaRomResourceTable& r = tarvosaImage_resources;
  ASSERT_GE(r.resourceCount, 1);
  for (int32_t i = 0; i < r.resourceCount; i++) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.resourceData[i]) % TARVOSA_ROM_ALIGNMENT, 0u);
    if (i > 0) {
      EXPECT_LT(strcmp(r.resourceNames[i - 1], r.resourceNames[i]), 0);
    }
  }
  const char* const* at =
      std::find_if(r.resourceNames, r.resourceNames + r.resourceCount,
                   [](const char* n) { return strcmp(n, "${java.home}/lib/net.properties") == 0; });
  ASSERT_NE(at, r.resourceNames + r.resourceCount);
  std::vector<uint8_t> file =
      builder::readWholeFile(std::string(TARVOSA_JRE_LIB) + "/net.properties");
  int32_t i = static_cast<int32_t>(at - r.resourceNames);
  // Equal sizes must hold before memcmp reads that many bytes from both sides.
  ASSERT_EQ(r.resourceSizes[i], static_cast<int32_t>(file.size()));
  EXPECT_EQ(memcmp(r.resourceData[i], file.data(), file.size()), 0);
}

// The values come from a C function compiled with the generated headers, so this program links
// only if they compile; the calls then check the constants.
TEST(Image, JniHeadersCompileWithTheClassLibrarysJniH) {
  EXPECT_EQ(jniHeaderConstants(0), 7);   // fixture_Base_LIMIT
  EXPECT_EQ(jniHeaderConstants(1), -1);  // sun_nio_ch_FileDispatcherImpl_NO_LOCK
  EXPECT_EQ(jniHeaderConstants(2), 1);   // the long form of an overloaded native is declared
}
