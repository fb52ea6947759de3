// The compact class writer: the constant pool rewritten in place (class-file indexes kept,
// member NameAndTypes appended, image classes by index), members, code blocks, attributes and
// the method table.
#include "rom_writer.h"

#include <algorithm>
#include <map>

#include "bytes.h"
#include "tarvosa/rom.h"

namespace builder {

// Constant-pool indexes are u2 in member headers and bytecode.
constexpr size_t MAX_POOL_ENTRIES = 65535;
// Tag 13 stores the image index as a plain u2.
constexpr int32_t MAX_TAG13_INDEX = 0xFFFF;
// A method with more argument words than this (receiver included) has no signature code.
constexpr int MAX_SIGNATURE_ARGS = 11;
constexpr std::string_view METHOD_HANDLE = "java/lang/invoke/MethodHandle";

// Base-5 digit of an argument type for signatureCode(). The integer types up to 32 bits share one
// digit, as do objects and arrays; -1 marks a character that starts no argument type.
static int signatureDigit(char c) {
  switch (c) {
    case 'L':
    case '[':
      return 0;
    case 'B':
    case 'C':
    case 'I':
    case 'S':
    case 'Z':
      return 1;
    case 'F':
      return 2;
    case 'J':
      return 3;
    case 'D':
      return 4;
    default:
      return -1;
  }
}

// The results 1 to 6 fit the three low bits that signatureCode() leaves free by multiplying by 8.
// -1 marks an unknown return type.
static int returnKind(char c) {
  switch (c) {
    case 'V':
      return 1;
    case 'L':
    case '[':
      return 2;
    case 'F':
      return 4;
    case 'J':
      return 5;
    case 'D':
      return 6;
    default:
      return signatureDigit(c) == 1 ? 3 : -1;
  }
}

// Calls visit(first character) once per argument type of a method descriptor.
template <typename Visit>
static bool eachArgument(std::string_view d, Visit visit) {
  // Starts behind the opening parenthesis. For (I[JLjava/lang/String;)V the visits are I, [ and L.
  size_t i = 1;
  while (i < d.size() && d[i] != ')') {
    // Visited before the brackets are skipped, so an array of long counts as a reference and not
    // as a long.
    visit(d[i]);
    while (i < d.size() && d[i] == '[') i++;
    if (i < d.size() && d[i] == 'L') i = d.find(';', i);
    // Must come before the increment: npos + 1 wraps to 0 and the scan would start again.
    if (i == std::string_view::npos) return false;
    i++;
  }
  // True when the closing parenthesis was reached, false when the text ended first.
  return i < d.size();
}

// Builds a base-5 number from the argument digits, then adds the return kind in the low three
// bits. The leading 1 keeps different argument counts apart, and an instance method starts at 5,
// which is that 1 followed by the receiver's reference digit 0. Static (IJ)V goes 1, 6, 33 and
// gives 33 * 8 + 1 = 265. Instance ()V gives 41, the same as a static method taking one object,
// since both pass one reference.
int32_t signatureCode(std::string_view d, bool isStatic) {
  int64_t code = isStatic ? 1 : 5;
  int args = isStatic ? 0 : 1;
  bool digitsOk = true;
  bool ok = eachArgument(d, [&](char c) {
    digitsOk = digitsOk && signatureDigit(c) >= 0;
    // Past the limit the code is refused anyway; stop before it overflows.
    if (args < MAX_SIGNATURE_ARGS) code = code * 5 + std::max(signatureDigit(c), 0);
    args++;
  });
  size_t close = d.find(')');
  if (!ok || !digitsOk || close == std::string_view::npos || close + 1 >= d.size()) return -1;
  int kind = returnKind(d[close + 1]);
  if (args > MAX_SIGNATURE_ARGS || kind < 0) return -1;
  // With at most eleven digits after the leading 1, the code stays below 2 * 5^11 = 97,656,250, so
  // eight times that still fits an int32_t.
  return static_cast<int32_t>(code * 8 + kind);
}

// For (JI[D)V this gives 2 + 1 + 1 = 4. A malformed descriptor yields the slots counted up to the
// break.
int32_t argumentSlots(std::string_view d) {
  int32_t slots = 0;
  eachArgument(d, [&](char c) { slots += c == 'J' || c == 'D' ? 2 : 1; });
  return slots;
}

bool isSignaturePolymorphic(std::string_view className, const Member& m) {
  static constexpr std::string_view NAMES[] = {"invokeExact",    "invoke",       "invokeBasic",
                                               "linkToVirtual",  "linkToStatic", "linkToSpecial",
                                               "linkToInterface"};
  // The class and the native flag are tested as well as the name, so a method called invoke in
  // another class keeps its ordinary slot count.
  return className == METHOD_HANDLE && (m.access & ACC_NATIVE) != 0 &&
         std::find(std::begin(NAMES), std::end(NAMES), m.name) != std::end(NAMES);
}

int32_t countCallSites(const Code& code, const std::string& where) {
  int32_t n = 0;
  // Steps from instruction to instruction because an operand byte can have the same value as the
  // opcode looked for.
  for (size_t pc = 0; pc < code.bytecode.size();
       pc += imageInstructionLength(code.bytecode, pc, where))
    if (code.bytecode[pc] == TARVOSA_OP_INVOKEDYNAMIC) n++;
  return n;
}

bool hasSubroutines(const Code& code, const std::string& where) {
  for (size_t pc = 0; pc < code.bytecode.size();
       pc += imageInstructionLength(code.bytecode, pc, where))
    if (code.bytecode[pc] == TARVOSA_OP_JSR || code.bytecode[pc] == TARVOSA_OP_JSR_W) return true;
  return false;
}

namespace {

// Writes one class and is then used up. write() completes a private copy of the constant pool and
// emits the parts in the order in which Decoder::decode() reads them, so a change to either side
// needs the same change in the other. The image, its class and the options are held by reference
// and must outlive the writer.
class ClassWriter {
 public:
  ClassWriter(const Image& image, int32_t index, const WriterOptions& options)
      : image_(image), index_(index), c_(image.classes[index]), cf_(c_.cf), options_(options) {}
  std::vector<uint8_t> write();

 private:
  void appendNameAndTypes();
  void constantPool();
  void poolEntry(uint32_t i);
  void field(const Member& f);
  void method(const Member& m);
  void code(const Member& m, const Code& c);
  void localVariables(const std::vector<LocalVariable>& table);
  void classAttributes();
  void methodTable();
  int32_t adapterIndex(const Member& m) const;

  const Image& image_;
  int32_t index_;
  const ImageClass& c_;
  const ClassFile& cf_;
  const WriterOptions& options_;
  // The class file's pool with new entries only at the end, since bytecode and attributes refer to
  // the old ones by index.
  std::vector<CpEntry> pool_;
  // Pool index for each pair of name and descriptor index. field() and method() look members up
  // with at(), so it must be complete before they run.
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> nameAndTypes_;
  ByteWriter w_;
};

std::vector<uint8_t> ClassWriter::write() {
  // Has to come first: constantPool() writes the size and entries of the finished pool.
  appendNameAndTypes();
  constantPool();
  // The boot mark travels within the u2 of access flags and takes no field of its own.
  w_.u2(cf_.access | (c_.boot ? ACC_CLASS_OF_BOOTLOADER : 0));
  w_.compressed(cf_.thisClass);
  w_.compressed(cf_.superClass);
  w_.compressed(static_cast<int32_t>(cf_.interfaces.size()));
  for (uint16_t i : cf_.interfaces) w_.compressed(i);
  w_.compressed(static_cast<int32_t>(cf_.fields.size()));
  for (const Member& f : cf_.fields) field(f);
  w_.compressed(static_cast<int32_t>(cf_.methods.size()));
  for (const Member& m : cf_.methods) method(m);
  classAttributes();
  methodTable();
  return std::move(w_.buffer());
}

// Every member gets a NameAndType entry: an equal one of the class file, else a new one.
void ClassWriter::appendNameAndTypes() {
  pool_ = cf_.cp;
  // emplace() keeps the first of several equal entries.
  for (size_t i = 1; i < pool_.size(); i++)
    if (pool_[i].tag == CONSTANT_NameAndType)
      nameAndTypes_.emplace(std::pair{pool_[i].a, pool_[i].b}, static_cast<uint16_t>(i));
  auto add = [this](const Member& m) {
    // Compares indexes, not texts, so equal names stored under two Utf8 entries count as
    // different.
    std::pair key{m.nameIndex, m.descriptorIndex};
    if (nameAndTypes_.count(key) != 0) return;
    // The current size is the index the new entry would get. The last one accepted has index
    // 65,534 and brings the count to 65,535, which still fits a u2.
    if (pool_.size() >= MAX_POOL_ENTRIES)
      throw BuildError(cf_.origin + ": the constant pool would exceed 65,535 entries");
    CpEntry e;
    e.tag = CONSTANT_NameAndType;
    e.a = m.nameIndex;
    e.b = m.descriptorIndex;
    nameAndTypes_.emplace(key, static_cast<uint16_t>(pool_.size()));
    pool_.push_back(e);
  };
  for (const Member& f : cf_.fields) add(f);
  for (const Member& m : cf_.methods) add(m);
}

void ClassWriter::constantPool() {
  w_.compressed(static_cast<int32_t>(pool_.size()));
  for (uint32_t i = 1; i < pool_.size(); i++) {
    poolEntry(i);
    // The second index of an 8-byte constant has no bytes in the blob; the reader steps over it in
    // the same way.
    if (pool_[i].tag == CONSTANT_Long || pool_[i].tag == CONSTANT_Double) i++;
  }
}

void ClassWriter::poolEntry(uint32_t i) {
  const CpEntry& e = pool_[i];
  if (e.tag == CONSTANT_Class) {
    std::string_view name = pool_[e.a].text;
    int32_t target = image_.find(name);
    // Classes of the image are referred to by image index. The class's own entry, arrays and
    // classes outside the image fall through and keep their name index.
    if (i != cf_.thisClass && !name.starts_with('[') && target != NO_CLASS) {
      if (target > MAX_TAG13_INDEX)
        throw BuildError(cf_.origin + ": image index of " + std::string(name) + " exceeds 65,535");
      w_.u1(TARVOSA_CONSTANT_ROM_CLASS);
      w_.u2(target);
      return;
    }
  }
  w_.u1(e.tag);
  switch (e.tag) {
    case CONSTANT_Utf8:
      w_.u2(static_cast<uint32_t>(e.text.size()));
      w_.bytes({reinterpret_cast<const uint8_t*>(e.text.data()), e.text.size()});
      break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
      w_.u4(e.value);
      break;
    case CONSTANT_Long:
    case CONSTANT_Double:
      w_.u4(e.value);
      w_.u4(e.low);
      break;
    case CONSTANT_Class:
    case CONSTANT_MethodType:
      w_.compressed(e.a);
      break;
    case CONSTANT_String:
      w_.u2(e.a);
      break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
      // Both indexes go into one word: class 5 and NameAndType 18 become 0x00050012.
      w_.u4(static_cast<uint32_t>(e.a) << 16 | e.b);
      break;
    case CONSTANT_NameAndType:
    case CONSTANT_InvokeDynamic:
      w_.compressed(e.a);
      w_.compressed(e.b);
      break;
    case CONSTANT_MethodHandle:
      // CpEntry has the kind in b and the index in a, the opposite of the reader's RomEntry; the
      // kind is written first.
      w_.u1(e.b);
      w_.compressed(e.a);
      break;
  }
}

void ClassWriter::field(const Member& f) {
  // The bits must rest on the same conditions as the writes below, or the reader would lose its
  // place. An index of 0 means absent, as entry 0 of a pool is never used.
  uint32_t bits = (f.constantValue != 0 ? TARVOSA_FIELD_ATTR_CONSTANT_VALUE : 0) |
                  (f.signature != 0 ? TARVOSA_FIELD_ATTR_SIGNATURE : 0) |
                  (f.annotations ? TARVOSA_FIELD_ATTR_ANNOTATIONS : 0) |
                  (f.typeAnnotations ? TARVOSA_FIELD_ATTR_TYPE_ANNOTATIONS : 0);
  w_.compressed(f.access);
  w_.u2(nameAndTypes_.at({f.nameIndex, f.descriptorIndex}));
  w_.compressed(static_cast<int32_t>(bits));
  if (f.constantValue != 0) w_.compressed(f.constantValue);
  if (f.signature != 0) w_.compressed(f.signature);
  if (f.annotations) w_.lengthAndBytes(*f.annotations);
  if (f.typeAnnotations) w_.lengthAndBytes(*f.typeAnnotations);
}

// The index is the position of the method's code in the table: with codes {41, 265}, a static
// (IJ)V gets 1.
int32_t ClassWriter::adapterIndex(const Member& m) const {
  if (options_.adapterCodes.empty()) return TARVOSA_NO_ADAPTER;
  int32_t code = signatureCode(m.descriptor, (m.access & ACC_STATIC) != 0);
  auto it = std::find(options_.adapterCodes.begin(), options_.adapterCodes.end(), code);
  // A signature without a code is refused even if the table happens to contain -1.
  if (code < 0 || it == options_.adapterCodes.end()) return TARVOSA_NO_ADAPTER;
  return static_cast<int32_t>(it - options_.adapterCodes.begin());
}

void ClassWriter::method(const Member& m) {
  std::string where = cf_.origin + " method " + std::string(m.name);
  // Counted before the bits are formed, because a count of 0 clears its bit and is not written.
  // Methods without code, such as abstract ones, have none.
  int32_t callSites = m.code ? countCallSites(*m.code, where) : 0;
  uint32_t bits = (m.code ? TARVOSA_METHOD_ATTR_CODE : 0) |
                  (m.exceptions ? TARVOSA_METHOD_ATTR_EXCEPTIONS : 0) |
                  (m.signature != 0 ? TARVOSA_METHOD_ATTR_SIGNATURE : 0) |
                  (m.annotations ? TARVOSA_METHOD_ATTR_ANNOTATIONS : 0) |
                  (m.parameterAnnotations ? TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS : 0) |
                  (m.typeAnnotations ? TARVOSA_METHOD_ATTR_TYPE_ANNOTATIONS : 0) |
                  (m.annotationDefault ? TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT : 0) |
                  (callSites > 0 ? TARVOSA_METHOD_ATTR_CALL_SITES : 0) |
                  (m.parameters ? TARVOSA_METHOD_ATTR_PARAMETERS : 0) |
                  (m.code && hasSubroutines(*m.code, where) ? TARVOSA_METHOD_ATTR_SUBROUTINES : 0);
  w_.compressed(m.access);
  w_.u2(nameAndTypes_.at({m.nameIndex, m.descriptorIndex}));
  // The arguments of a signature-polymorphic method depend on the call, so a mark replaces the
  // count from its descriptor.
  w_.compressed(isSignaturePolymorphic(cf_.name, m) ? TARVOSA_ARG_SLOTS_POLYMORPHIC
                                                    : argumentSlots(m.descriptor));
  w_.compressed(adapterIndex(m));
  w_.compressed(static_cast<int32_t>(bits));
  if (m.code) code(m, *m.code);
  if (m.exceptions) {
    w_.compressed(static_cast<int32_t>(m.exceptions->size()));
    for (uint16_t e : *m.exceptions) w_.compressed(e);
  }
  if (m.signature != 0) w_.compressed(m.signature);
  if (m.annotations) w_.lengthAndBytes(*m.annotations);
  if (m.parameterAnnotations) w_.lengthAndBytes(*m.parameterAnnotations);
  if (m.typeAnnotations) w_.lengthAndBytes(*m.typeAnnotations);
  if (m.annotationDefault) w_.lengthAndBytes(*m.annotationDefault);
  if (callSites > 0) w_.compressed(callSites);
  if (m.parameters) {
    // The count is stored in one byte.
    if (m.parameters->size() > 0xFF) throw BuildError(where + ": more than 255 parameters");
    w_.u1(static_cast<uint32_t>(m.parameters->size()));
    for (const MethodParameter& p : *m.parameters) {
      w_.compressed(p.nameIndex);
      w_.compressed(p.flags);
    }
  }
}

void ClassWriter::code(const Member&, const Code& c) {
  w_.compressed(c.maxLocals);
  w_.compressed(static_cast<int32_t>(c.bytecode.size()));
  w_.bytes(c.bytecode);
  w_.compressed(static_cast<int32_t>(c.handlers.size()));
  for (const ExceptionHandler& h : c.handlers) {
    w_.compressed(h.startPc);
    w_.compressed(h.endPc);
    w_.compressed(h.handlerPc);
    w_.compressed(h.catchType);
  }
  uint32_t bits = (c.lines ? TARVOSA_CODE_ATTR_LINE_NUMBERS : 0) |
                  (c.locals ? TARVOSA_CODE_ATTR_LOCAL_VARIABLES : 0) |
                  (c.localTypes ? TARVOSA_CODE_ATTR_LOCAL_VARIABLE_TYPES : 0);
  w_.compressed(static_cast<int32_t>(bits));
  if (c.lines) {
    // Sorts a copy, as a class file may list its lines in any order. The sort is stable, so
    // entries with the same pc keep their order: (8,20), (0,10), (8,21) becomes (0,10), (8,20),
    // (8,21).
    std::vector<LineNumber> lines = *c.lines;
    std::stable_sort(lines.begin(), lines.end(), [](const LineNumber& x, const LineNumber& y) {
      return x.startPc < y.startPc;
    });
    // One more than the entries, for the sentinel pair that closes the list.
    w_.compressed(static_cast<int32_t>(lines.size() + 1));
    for (const LineNumber& l : lines) {
      w_.compressed(l.startPc);
      w_.compressed(l.line);
    }
    w_.compressed(TARVOSA_LINE_SENTINEL_PC);
    w_.compressed(TARVOSA_LINE_SENTINEL_LINE);
  }
  if (c.locals) localVariables(*c.locals);
  if (c.localTypes) localVariables(*c.localTypes);
}

void ClassWriter::localVariables(const std::vector<LocalVariable>& table) {
  w_.compressed(static_cast<int32_t>(table.size()));
  for (const LocalVariable& v : table) {
    w_.compressed(v.startPc);
    w_.compressed(v.length);
    w_.compressed(v.nameIndex);
    w_.compressed(v.typeIndex);
    w_.compressed(v.slot);
  }
}

void ClassWriter::classAttributes() {
  uint32_t bits = (cf_.sourceFile != 0 ? TARVOSA_CLASS_ATTR_SOURCE_FILE : 0) |
                  (cf_.signature != 0 ? TARVOSA_CLASS_ATTR_SIGNATURE : 0) |
                  (cf_.annotations ? TARVOSA_CLASS_ATTR_ANNOTATIONS : 0) |
                  (cf_.typeAnnotations ? TARVOSA_CLASS_ATTR_TYPE_ANNOTATIONS : 0) |
                  (cf_.innerClasses ? TARVOSA_CLASS_ATTR_INNER_CLASSES : 0) |
                  (cf_.enclosingMethod ? TARVOSA_CLASS_ATTR_ENCLOSING_METHOD : 0) |
                  (cf_.bootstrapMethods ? TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS : 0);
  w_.compressed(static_cast<int32_t>(bits));
  if (cf_.sourceFile != 0) w_.compressed(cf_.sourceFile);
  if (cf_.signature != 0) w_.compressed(cf_.signature);
  if (cf_.annotations) w_.lengthAndBytes(*cf_.annotations);
  if (cf_.typeAnnotations) w_.lengthAndBytes(*cf_.typeAnnotations);
  if (cf_.innerClasses) {
    // Count and flags are u2 as in the class file. Outer and name may be 0, for instance in an
    // anonymous class.
    w_.u2(static_cast<uint32_t>(cf_.innerClasses->size()));
    for (const InnerClass& ic : *cf_.innerClasses) {
      w_.compressed(ic.inner);
      w_.compressed(ic.outer);
      w_.compressed(ic.name);
      w_.u2(ic.flags);
    }
  }
  if (cf_.enclosingMethod) {
    w_.compressed(cf_.enclosingMethod->first);
    w_.compressed(cf_.enclosingMethod->second);
  }
  if (cf_.bootstrapMethods) {
    w_.compressed(static_cast<int32_t>(cf_.bootstrapMethods->size()));
    for (const BootstrapMethod& b : *cf_.bootstrapMethods) {
      w_.compressed(b.methodHandle);
      w_.compressed(static_cast<int32_t>(b.arguments.size()));
      for (uint16_t a : b.arguments) w_.compressed(a);
    }
  }
}

// Slots equal to the super class's at the same position travel as runs.
void ClassWriter::methodTable() {
  const MethodTable& t = c_.table;
  // An unknown table and an empty one are both written as 0, so a reader cannot tell them apart.
  if (!t.known || (t.slots.empty() && !t.sharesSuper)) {
    w_.compressed(0);
    return;
  }
  if (t.sharesSuper) {
    w_.compressed(TARVOSA_MT_SHARE_SUPER);
    return;
  }
  // Stands in for the table of a missing super class, so every slot is then written out. Being
  // static, it can be bound by reference like the real one.
  static const std::vector<MethodRef> none;
  const std::vector<MethodRef>& super =
      c_.superIndex == NO_CLASS ? none : image_.classes[c_.superIndex].table.slots;
  w_.compressed(static_cast<int32_t>(t.slots.size()));
  int32_t run = 0;
  // Runs one step past the last slot so that a run at the end is written too. With super slots A,
  // B, C and own slots A, X, C, D the output is 4, -2, X, -2, D.
  for (size_t s = 0; s <= t.slots.size(); s++) {
    bool inherited = s < t.slots.size() && s < super.size() && t.slots[s] == super[s];
    if (inherited) {
      run++;
      continue;
    }
    // The pending run must be written before the slot that ends it, since items have no positions
    // of their own.
    if (run > 0) w_.compressed(-run - 1);
    run = 0;
    if (s == t.slots.size()) break;
    // An owner number below -1 would be read as a run. The class refers to itself by a mark
    // instead of its image index.
    w_.compressed(t.slots[s].owner == index_ ? TARVOSA_MT_OWNER_SELF : t.slots[s].owner);
    w_.compressed(t.slots[s].position);
  }
}

}  // namespace

std::vector<uint8_t> writeRomClass(const Image& image, int32_t index,
                                   const WriterOptions& options) {
  return ClassWriter(image, index, options).write();
}

}  // namespace builder
