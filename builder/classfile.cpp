// Class-file parsing: constant pool, members, the attributes the image keeps, and the checks
// that make every index safe to follow.
#include "classfile.h"

#include "bytes.h"

namespace builder {

namespace {

// One reader, r_, walks the file from front to back, while each attribute's content gets a reader
// of its own, bounded by the attribute's length. The handlers fill cf_ and check each pool index
// through index or loadableIndex as they read it.
class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, ClassFile& cf) : r_(bytes, cf.origin), cf_(cf) {}
  void parse();

 private:
  void header();
  void constantPool();
  void checkConstantPool();
  void members(std::vector<Member>& out, bool methods);
  void fieldAttribute(std::string_view name, ByteReader& a, Member& m);
  void methodAttribute(std::string_view name, ByteReader& a, Member& m);
  void classAttribute(std::string_view name, ByteReader& a);
  Code code(ByteReader& a);
  void codeAttribute(std::string_view name, ByteReader& a, Code& c);
  std::vector<LocalVariable> localVariables(ByteReader& a, size_t codeLength);
  template <typename Visit>
  void attributes(ByteReader& in, Visit visit);

  // Reports the position of r_. Inside an attribute that is already the byte after the outermost
  // attribute, because its content was taken from r_ before being parsed.
  [[noreturn]] void corrupt(const std::string& what) { r_.fail("corrupt class file: " + what); }
  uint16_t index(ByteReader& in, uint8_t tag, bool zeroAllowed = false);
  uint16_t loadableIndex(ByteReader& in);
  std::span<const uint8_t> rest(ByteReader& a) { return a.bytes(a.remaining()); }

  ByteReader r_;
  ClassFile& cf_;
};

// Reads a pool index and accepts it only if the entry has the wanted tag. With zeroAllowed, 0
// passes as "none", so callers must test for it before following the index.
uint16_t Parser::index(ByteReader& in, uint8_t tag, bool zeroAllowed) {
  uint16_t i = in.u2();
  if (i == 0 && zeroAllowed) return 0;
  if (i == 0 || i >= cf_.cp.size() || cf_.cp[i].tag != tag)
    corrupt("constant-pool index " + std::to_string(i) + " is not of tag " + std::to_string(tag));
  return i;
}

// ConstantValue may name one of five kinds of entry, which index with its single tag cannot
// express. The kind is not compared with the field's descriptor here.
uint16_t Parser::loadableIndex(ByteReader& in) {
  uint16_t i = in.u2();
  uint8_t t = i < cf_.cp.size() ? cf_.cp[i].tag : 0;
  if (i == 0 || !(t == CONSTANT_Integer || t == CONSTANT_Float || t == CONSTANT_Long ||
                  t == CONSTANT_Double || t == CONSTANT_String))
    corrupt("bad ConstantValue index " + std::to_string(i));
  return i;
}

void Parser::parse() {
  header();
  // The pool has to be complete before anything below, since every later index is checked against
  // it.
  constantPool();
  cf_.access = r_.u2();
  cf_.thisClass = index(r_, CONSTANT_Class);
  // Zero means no super class, as in java/lang/Object.
  cf_.superClass = index(r_, CONSTANT_Class, true);
  cf_.name = cf_.className(cf_.thisClass);
  if (cf_.superClass != 0) cf_.superName = cf_.className(cf_.superClass);
  uint16_t n = r_.u2();
  for (uint16_t i = 0; i < n; i++) cf_.interfaces.push_back(index(r_, CONSTANT_Class));
  members(cf_.fields, false);
  members(cf_.methods, true);
  attributes(r_, [this](std::string_view name, ByteReader& a) { classAttribute(name, a); });
  if (!r_.atEnd()) corrupt(std::to_string(r_.remaining()) + " bytes after the last attribute");
}

void Parser::header() {
  if (r_.u4() != 0xCAFEBABE) corrupt("bad magic number");
  cf_.minor = r_.u2();
  cf_.major = r_.u2();
  // The highest major version is accepted only with minor 0: 52.0 passes and 52.1 is refused.
  bool tooNew = cf_.major > MAX_MAJOR_VERSION || (cf_.major == MAX_MAJOR_VERSION && cf_.minor > 0);
  if (tooNew || cf_.major < MIN_MAJOR_VERSION)
    throw BuildError(cf_.origin + ": class file version " + std::to_string(cf_.major) + "." +
                     std::to_string(cf_.minor) + " is not supported (at most 52.0, Java 8)");
}

void Parser::constantPool() {
  uint16_t count = r_.u2();
  if (count < 1) corrupt("empty constant pool");
  // Slot 0 stays an empty entry, so pool indexes can be used directly without subtracting one.
  cf_.cp.assign(count, CpEntry{});
  for (uint32_t i = 1; i < count; i++) {
    CpEntry& e = cf_.cp[i];
    e.tag = r_.u1();
    switch (e.tag) {
      case CONSTANT_Utf8:
        e.text = asText(r_.bytes(r_.u2()));
        break;
      case CONSTANT_Integer:
      case CONSTANT_Float:
        e.value = r_.u4();
        break;
      case CONSTANT_Long:
      case CONSTANT_Double:
        // A long or double takes two slots. With a count of 5, one at index 4 would need slot 5,
        // which does not exist.
        if (i + 1 >= count) corrupt("8-byte constant in the last constant-pool entry");
        e.value = r_.u4();
        e.low = r_.u4();
        // Skips the second slot, which keeps its empty entry, so an index pointing at it fails the
        // tag checks.
        i++;
        break;
      case CONSTANT_Class:
      case CONSTANT_String:
      case CONSTANT_MethodType:
        e.a = r_.u2();
        break;
      case CONSTANT_Fieldref:
      case CONSTANT_Methodref:
      case CONSTANT_InterfaceMethodref:
      case CONSTANT_NameAndType:
      case CONSTANT_InvokeDynamic:
        e.a = r_.u2();
        e.b = r_.u2();
        break;
      case CONSTANT_MethodHandle:
        // The one-byte kind comes first in the file but goes into b, which leaves a for the pool
        // index.
        e.b = r_.u1();
        e.a = r_.u2();
        break;
      default:
        corrupt("illegal constant-pool tag " + std::to_string(e.tag));
    }
  }
  // Entries may refer to later ones, so references can be checked only once all entries are read.
  checkConstantPool();
}

// Every reference inside the pool points at an entry of the right kind.
void Parser::checkConstantPool() {
  auto is = [this](uint16_t i, uint8_t tag) {
    return i > 0 && i < cf_.cp.size() && cf_.cp[i].tag == tag;
  };
  for (size_t i = 1; i < cf_.cp.size(); i++) {
    const CpEntry& e = cf_.cp[i];
    bool ok = true;
    switch (e.tag) {
      case CONSTANT_Class:
      case CONSTANT_String:
      case CONSTANT_MethodType:
        ok = is(e.a, CONSTANT_Utf8);
        break;
      case CONSTANT_Fieldref:
      case CONSTANT_Methodref:
      case CONSTANT_InterfaceMethodref:
        ok = is(e.a, CONSTANT_Class) && is(e.b, CONSTANT_NameAndType);
        break;
      case CONSTANT_NameAndType:
        ok = is(e.a, CONSTANT_Utf8) && is(e.b, CONSTANT_Utf8);
        break;
      case CONSTANT_InvokeDynamic:
        ok = is(e.b, CONSTANT_NameAndType);
        break;
      case CONSTANT_MethodHandle:
        // b is the reference kind, from 1 (REF_getField) to 9 (REF_invokeInterface), and a must
        // name a field or method reference.
        ok = e.b >= 1 && e.b <= 9 &&
             (is(e.a, CONSTANT_Fieldref) || is(e.a, CONSTANT_Methodref) ||
              is(e.a, CONSTANT_InterfaceMethodref));
        break;
      default:
        break;
    }
    if (!ok) corrupt("constant-pool entry " + std::to_string(i) + " refers to a wrong entry");
  }
}

// Reads an attribute table and hands each name and bounded reader to visit. The visitor must
// consume the content completely, which is why the handlers call rest even for attributes they
// drop.
template <typename Visit>
void Parser::attributes(ByteReader& in, Visit visit) {
  uint16_t n = in.u2();
  for (uint16_t i = 0; i < n; i++) {
    std::string_view name = cf_.utf8(index(in, CONSTANT_Utf8));
    uint32_t length = in.u4();
    // A read beyond the declared length throws as truncated instead of running into the next
    // attribute; together with the atEnd test below, the content must fit exactly.
    ByteReader a(in.bytes(length), cf_.origin + " (attribute " + std::string(name) + ")");
    visit(name, a);
    if (!a.atEnd()) corrupt("attribute " + std::string(name) + " is longer than its content");
  }
}

void Parser::members(std::vector<Member>& out, bool methods) {
  uint16_t n = r_.u2();
  out.resize(n);
  for (Member& m : out) {
    m.access = r_.u2();
    m.nameIndex = index(r_, CONSTANT_Utf8);
    m.descriptorIndex = index(r_, CONSTANT_Utf8);
    m.name = cf_.utf8(m.nameIndex);
    m.descriptor = cf_.utf8(m.descriptorIndex);
    // Besides refusing malformed members, this guarantees a non-empty descriptor, whose first
    // character ClassLayouts reads without a test.
    if (!(methods ? isMethodDescriptor(m.descriptor) : isFieldDescriptor(m.descriptor)))
      corrupt("bad descriptor " + std::string(m.descriptor) + " of member " + std::string(m.name));
    attributes(r_, [&](std::string_view name, ByteReader& a) {
      if (methods) methodAttribute(name, a, m);
      else fieldAttribute(name, a, m);
    });
  }
}

void Parser::fieldAttribute(std::string_view name, ByteReader& a, Member& m) {
  if (name == "ConstantValue") m.constantValue = loadableIndex(a);
  else if (name == "Signature") m.signature = index(a, CONSTANT_Utf8);
  else if (name == "RuntimeVisibleAnnotations") m.annotations = rest(a);
  else if (name == "RuntimeVisibleTypeAnnotations") m.typeAnnotations = rest(a);
  else rest(a);
}

void Parser::methodAttribute(std::string_view name, ByteReader& a, Member& m) {
  if (name == "Code") {
    // A second Code attribute would silently replace the first, so it is refused.
    if (m.code) corrupt("two Code attributes in method " + std::string(m.name));
    m.code = code(a);
  } else if (name == "Exceptions") {
    // Created before the loop, so that an attribute with no entries stays distinct from a missing
    // one.
    m.exceptions.emplace();
    for (uint16_t n = a.u2(); n > 0; n--) m.exceptions->push_back(index(a, CONSTANT_Class));
  } else if (name == "Signature") {
    m.signature = index(a, CONSTANT_Utf8);
  } else if (name == "RuntimeVisibleAnnotations") {
    m.annotations = rest(a);
  } else if (name == "RuntimeVisibleParameterAnnotations") {
    m.parameterAnnotations = rest(a);
  } else if (name == "RuntimeVisibleTypeAnnotations") {
    m.typeAnnotations = rest(a);
  } else if (name == "AnnotationDefault") {
    m.annotationDefault = rest(a);
  } else if (name == "MethodParameters") {
    m.parameters.emplace();
    for (uint8_t n = a.u1(); n > 0; n--) {
      uint16_t nameIndex = index(a, CONSTANT_Utf8, true);
      m.parameters->push_back({nameIndex, a.u2()});
    }
  } else {
    rest(a);
  }
}

Code Parser::code(ByteReader& a) {
  Code c;
  c.maxStack = a.u2();
  c.maxLocals = a.u2();
  uint32_t length = a.u4();
  // The class-file format limits code to 65535 bytes, which also lets 16-bit positions reach every
  // instruction.
  if (length == 0 || length > 0xFFFF) corrupt("code length " + std::to_string(length));
  c.bytecode = a.bytes(length);
  for (uint16_t n = a.u2(); n > 0; n--) {
    ExceptionHandler h;
    h.startPc = a.u2();
    h.endPc = a.u2();
    h.handlerPc = a.u2();
    // Zero stands for a handler that catches everything, as a finally block needs.
    h.catchType = index(a, CONSTANT_Class, true);
    // endPc is exclusive and may equal the length, but the handler must start inside the code:
    // with 10 bytes, the range 0 to 10 is accepted and a handler at 10 is not.
    if (h.startPc >= h.endPc || h.endPc > length || h.handlerPc >= length)
      corrupt("exception handler out of the code");
    c.handlers.push_back(h);
  }
  // Must follow the reading of the bytecode, because local variable ranges are checked against its
  // size.
  attributes(a, [&](std::string_view name, ByteReader& sub) { codeAttribute(name, sub, c); });
  return c;
}

void Parser::codeAttribute(std::string_view name, ByteReader& a, Code& c) {
  if (name == "LineNumberTable") {
    // The format allows several of these tables in one method, so later ones are appended to the
    // first. The two local variable tables below work the same way.
    if (!c.lines) c.lines.emplace();
    for (uint16_t n = a.u2(); n > 0; n--) {
      uint16_t pc = a.u2();
      c.lines->push_back({pc, a.u2()});
    }
  } else if (name == "LocalVariableTable") {
    if (!c.locals) c.locals.emplace();
    for (const LocalVariable& v : localVariables(a, c.bytecode.size())) c.locals->push_back(v);
  } else if (name == "LocalVariableTypeTable") {
    if (!c.localTypes) c.localTypes.emplace();
    for (const LocalVariable& v : localVariables(a, c.bytecode.size())) c.localTypes->push_back(v);
  } else {
    rest(a);
  }
}

std::vector<LocalVariable> Parser::localVariables(ByteReader& a, size_t codeLength) {
  std::vector<LocalVariable> out;
  for (uint16_t n = a.u2(); n > 0; n--) {
    LocalVariable v;
    v.startPc = a.u2();
    v.length = a.u2();
    v.nameIndex = index(a, CONSTANT_Utf8);
    // A descriptor in one table and a generic signature in the other; both are Utf8 entries, so
    // one function serves both. The text itself is not checked.
    v.typeIndex = index(a, CONSTANT_Utf8);
    v.slot = a.u2();
    // The sum is wider than 16 bits, so start 60000 with length 10000 gives 70000 and is refused
    // instead of wrapping. A range may end exactly at the end of the code.
    if (static_cast<size_t>(v.startPc) + v.length > codeLength)
      corrupt("local variable out of the code");
    out.push_back(v);
  }
  return out;
}

void Parser::classAttribute(std::string_view name, ByteReader& a) {
  if (name == "SourceFile") {
    cf_.sourceFile = index(a, CONSTANT_Utf8);
  } else if (name == "Signature") {
    cf_.signature = index(a, CONSTANT_Utf8);
  } else if (name == "RuntimeVisibleAnnotations") {
    cf_.annotations = rest(a);
  } else if (name == "RuntimeVisibleTypeAnnotations") {
    cf_.typeAnnotations = rest(a);
  } else if (name == "InnerClasses") {
    cf_.innerClasses.emplace();
    for (uint16_t n = a.u2(); n > 0; n--) {
      InnerClass c;
      c.inner = index(a, CONSTANT_Class);
      // outer is 0 for a class that is not a member, such as a local one, and name is 0 for an
      // anonymous class.
      c.outer = index(a, CONSTANT_Class, true);
      c.name = index(a, CONSTANT_Utf8, true);
      c.flags = a.u2();
      cf_.innerClasses->push_back(c);
    }
  } else if (name == "EnclosingMethod") {
    uint16_t cls = index(a, CONSTANT_Class);
    // The method is 0 when the class is not directly enclosed by one, for example in a field
    // initializer.
    cf_.enclosingMethod = {cls, index(a, CONSTANT_NameAndType, true)};
  } else if (name == "BootstrapMethods") {
    cf_.bootstrapMethods.emplace();
    for (uint16_t n = a.u2(); n > 0; n--) {
      BootstrapMethod b;
      b.methodHandle = index(a, CONSTANT_MethodHandle);
      for (uint16_t k = a.u2(); k > 0; k--) {
        uint16_t arg = a.u2();
        // Entries of several kinds are allowed here, so only empty slots are refused: slot 0 and
        // the second half of a long or double.
        if (arg == 0 || arg >= cf_.cp.size() || cf_.cp[arg].tag == 0) corrupt("bootstrap argument");
        b.arguments.push_back(arg);
      }
      cf_.bootstrapMethods->push_back(std::move(b));
    }
  } else {
    rest(a);
  }
}

}  // namespace

// Length of the field type at d[i..], 0 when there is none.
static size_t fieldTypeLength(std::string_view d, size_t i) {
  size_t start = i;
  while (i < d.size() && d[i] == '[') i++;
  // 255 is the JVM's limit on array dimensions. Brackets with no element type after them are no
  // type either.
  if (i - start > 255 || i >= d.size()) return 0;
  if (d[i] == 'L') {
    // The class name runs to the next semicolon; a missing semicolon or the empty name in "L;"
    // gives 0.
    size_t end = d.find(';', i);
    return end == std::string_view::npos || end == i + 1 ? 0 : end + 1 - start;
  }
  return std::string_view("BCDFIJSZ").find(d[i]) == std::string_view::npos ? 0 : i + 1 - start;
}

bool isFieldDescriptor(std::string_view d) {
  // One type must fill the whole string: "II" has a first type of length 1 and is refused. The
  // empty string needs its own test, since its length 0 would equal its size.
  return !d.empty() && fieldTypeLength(d, 0) == d.size();
}

bool isMethodDescriptor(std::string_view d) {
  if (d.empty() || d[0] != '(') return false;
  // Steps from one parameter to the next. For "(I[J)V", i goes 1, 2, 4, finds the bracket there,
  // and leaves "V" as the return type.
  size_t i = 1;
  while (i < d.size() && d[i] != ')') {
    size_t n = fieldTypeLength(d, i);
    if (n == 0) return false;
    i += n;
  }
  if (i >= d.size()) return false;
  std::string_view ret = d.substr(i + 1);
  return ret == "V" || isFieldDescriptor(ret);
}

// The length of the instruction at pc; known: whether its opcode may stand in this code.
static size_t lengthOf(std::span<const uint8_t> code, size_t pc, const std::string& where,
                       bool known) {
  uint8_t op = code[pc];
  // Comes before the length is asked for, so an opcode that is not allowed gets its own message.
  if (!known)
    throw BuildError(where + ": unknown opcode " + std::to_string(op) + " at pc " +
                     std::to_string(pc));
  int64_t length = tarvosaBytecode_lengthAt(
      TarvosaCodeBytes{code.data()}, static_cast<int64_t>(code.size()), static_cast<int64_t>(pc));
  if (length <= 0)
    throw BuildError(where + ": instruction at pc " + std::to_string(pc) +
                     " runs past the code or is out of form");
  return static_cast<size_t>(length);
}

// pc must lie inside the code, because the opcode is read before any bounds test.
size_t instructionLength(std::span<const uint8_t> code, size_t pc, const std::string& where) {
  return lengthOf(code, pc, where, code[pc] <= TARVOSA_LAST_CLASS_FILE_OPCODE);
}

// Image code holds the class file's opcodes and the receiver loads and fused steps the builder
// writes.
size_t imageInstructionLength(std::span<const uint8_t> code, size_t pc, const std::string& where) {
  // An opcode above the class-file range counts as a fused step when tarvosaBytecode_standIn maps
  // it to a different opcode; one mapped to itself is refused as unknown.
  uint8_t op = code[pc];
  return lengthOf(code, pc, where,
                  op <= TARVOSA_LAST_CLASS_FILE_OPCODE || op == TARVOSA_OP_QUICK_SELF ||
                      tarvosaBytecode_standIn(op) != op);
}

std::vector<uint8_t> entryMarks(const Code& code) {
  std::span<const uint8_t> c = code.bytecode;
  // One mark more than there are bytes, because a handler's endPc may be the code's size: 10 bytes
  // of code need marks[10].
  std::vector<uint8_t> marks(c.size() + 1, 0);
  tarvosaBytecode_markTargets(c.data(), static_cast<int32_t>(c.size()), marks.data());
  for (const ExceptionHandler& h : code.handlers)
    for (uint16_t at : {h.startPc, h.endPc, h.handlerPc})
      if (at < marks.size()) marks[at] = 1;
  return marks;
}

ClassFile parseClassFile(std::span<const uint8_t> bytes, std::string origin) {
  ClassFile cf;
  // Must be set before the Parser is built, since its constructor copies the origin into the
  // reader's error context.
  cf.origin = std::move(origin);
  // The result keeps views into these bytes, among them bytecode and annotations, so the caller
  // must keep the buffer alive as long as the ClassFile is used.
  cf.bytes = bytes;
  Parser(bytes, cf).parse();
  return cf;
}

}  // namespace builder
