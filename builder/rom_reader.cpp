// Decoding compact class blobs, and their readable listing for --dump.
#include "rom_reader.h"

#include "bytes.h"
#include "classfile.h"
#include "tarvosa/rom.h"

namespace builder {

namespace {

// Decodes one class blob front to back with a single ByteReader and prints the result as text. The
// blob gives no offsets to its parts, so decode() must call the part readers in exactly the order
// written, and one wrong read shifts everything after it. Optional parts are announced by a bit
// mask read before them. RomClass holds spans and string views, not copies, so the bytes given to
// decodeRomClass() must outlive it.
class Decoder {
 public:
  Decoder(std::span<const uint8_t> data, const std::string& name)
      : r_(data, "image class " + name) {}
  RomClass decode();

 private:
  void constantPool();
  void field(RomMember& f);
  void method(RomMember& m);
  RomCode code();
  std::vector<std::array<int32_t, 5>> localVariables();
  void classAttributes();
  void methodTable();
  std::span<const uint8_t> lengthAndBytes() { return r_.bytes(r_.u4()); }
  // Counts drive resize() and count-down loops. A negative one would become a huge size in
  // resize() and be skipped silently by a loop testing n > 0, so it is refused here.
  int32_t count() {
    int32_t n = r_.compressed();
    if (n < 0) r_.fail("negative count");
    return n;
  }

  ByteReader r_;
  RomClass c_;
};

RomClass Decoder::decode() {
  constantPool();
  c_.access = r_.u2();
  c_.thisClass = r_.compressed();
  c_.superClass = r_.compressed();
  for (int32_t n = count(); n > 0; n--) c_.interfaces.push_back(r_.compressed());
  c_.fields.resize(count());
  for (RomMember& f : c_.fields) field(f);
  c_.methods.resize(count());
  for (RomMember& m : c_.methods) method(m);
  classAttributes();
  methodTable();
  // The data may run on beyond the blob, so the position after the last item is what tells its
  // size.
  c_.length = r_.position();
  // c_ is a member, so without the move it would be copied. The Decoder is used up afterwards:
  // decode() runs once.
  return std::move(c_);
}

void Decoder::constantPool() {
  int32_t n = count();
  // The count includes the unused entry 0, so n = 5 describes entries 1 to 4. Entry 0 is kept even
  // when the count is 0.
  c_.cp.assign(std::max(n, 1), RomEntry{});
  for (int32_t i = 1; i < n; i++) {
    RomEntry& e = c_.cp[i];
    e.tag = r_.u1();
    switch (e.tag) {
      case CONSTANT_Utf8:
        // Taken before the length is read, so that it points to the u2 length and not to the first
        // character.
        e.offset = r_.position();
        e.text = asText(r_.bytes(r_.u2()));
        break;
      case CONSTANT_Integer:
      case CONSTANT_Float:
        e.value = r_.u4();
        break;
      case CONSTANT_Long:
      case CONSTANT_Double:
        // A Long or Double takes two indexes. With n = 5 one at index 4 is refused, while one at
        // index 3 leaves entry 4 with tag 0 and the loop steps over it.
        if (i + 1 >= n) r_.fail("8-byte constant in the last entry");
        e.value = r_.u4();
        e.low = r_.u4();
        i++;
        break;
      case CONSTANT_Class:
      case CONSTANT_MethodType:
        e.a = r_.compressed();
        break;
      case CONSTANT_String:
        // A String index is a plain u2, unlike the compressed index of Class and MethodType.
        e.a = r_.u2();
        break;
      case TARVOSA_CONSTANT_ROM_CLASS:
        e.value = r_.u2();
        break;
      case CONSTANT_Fieldref:
      case CONSTANT_Methodref:
      case CONSTANT_InterfaceMethodref: {
        // The class index is in the upper half and the NameAndType index in the lower: 0x00050012
        // gives a = 5 and b = 18.
        uint32_t v = r_.u4();
        e.a = static_cast<int32_t>(v >> 16);
        e.b = static_cast<int32_t>(v & 0xFFFF);
        break;
      }
      case CONSTANT_NameAndType:
      case CONSTANT_InvokeDynamic:
        e.a = r_.compressed();
        e.b = r_.compressed();
        break;
      case CONSTANT_MethodHandle:
        e.a = r_.u1();
        e.b = r_.compressed();
        break;
      default:
        // The size of an unknown entry cannot be told, so nothing after it could be read.
        r_.fail("illegal tag in CPool: " + std::to_string(e.tag));
    }
  }
}

// The optional values follow in the order of these tests, the same as in the writer's field(). An
// absent constant value or signature stays 0, which is no usable pool index, and absent
// annotations stay empty optionals, distinct from a block of length 0.
void Decoder::field(RomMember& f) {
  f.access = r_.compressed();
  f.nameAndType = r_.u2();
  f.bits = static_cast<uint32_t>(r_.compressed());
  if (f.bits & TARVOSA_FIELD_ATTR_CONSTANT_VALUE) f.constantValue = r_.compressed();
  if (f.bits & TARVOSA_FIELD_ATTR_SIGNATURE) f.signature = r_.compressed();
  if (f.bits & TARVOSA_FIELD_ATTR_ANNOTATIONS) f.annotations = lengthAndBytes();
  if (f.bits & TARVOSA_FIELD_ATTR_TYPE_ANNOTATIONS) f.typeAnnotations = lengthAndBytes();
}

// Each bit tested here has data of its own. The writer also sets a subroutines bit, which is only
// a flag and needs no read.
void Decoder::method(RomMember& m) {
  m.access = r_.compressed();
  m.nameAndType = r_.u2();
  m.argSlots = r_.compressed();
  m.adapter = r_.compressed();
  m.bits = static_cast<uint32_t>(r_.compressed());
  if (m.bits & TARVOSA_METHOD_ATTR_CODE) m.code = code();
  if (m.bits & TARVOSA_METHOD_ATTR_EXCEPTIONS) {
    // Created before the loop, so a list with count 0 remains distinct from no list at all.
    m.exceptions.emplace();
    for (int32_t n = count(); n > 0; n--) m.exceptions->push_back(r_.compressed());
  }
  if (m.bits & TARVOSA_METHOD_ATTR_SIGNATURE) m.signature = r_.compressed();
  if (m.bits & TARVOSA_METHOD_ATTR_ANNOTATIONS) m.annotations = lengthAndBytes();
  if (m.bits & TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS) m.parameterAnnotations = lengthAndBytes();
  if (m.bits & TARVOSA_METHOD_ATTR_TYPE_ANNOTATIONS) m.typeAnnotations = lengthAndBytes();
  if (m.bits & TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT) m.annotationDefault = lengthAndBytes();
  if (m.bits & TARVOSA_METHOD_ATTR_CALL_SITES) m.callSites = r_.compressed();
  if (m.bits & TARVOSA_METHOD_ATTR_PARAMETERS) {
    m.parameters.emplace();
    for (int n = r_.u1(); n > 0; n--) {
      int32_t name = r_.compressed();
      m.parameters->push_back({name, r_.compressed()});
    }
  }
}

RomCode Decoder::code() {
  RomCode c;
  c.maxLocals = r_.compressed();
  c.bytecode = r_.bytes(count());
  // Four numbers per handler: start, end, handler pc and catch type.
  for (int32_t n = count(); n > 0; n--) {
    std::array<int32_t, 4> h;
    for (int32_t& v : h) v = r_.compressed();
    c.handlers.push_back(h);
  }
  uint32_t bits = static_cast<uint32_t>(r_.compressed());
  if (bits & TARVOSA_CODE_ATTR_LINE_NUMBERS) {
    c.lines.emplace();
    // The count includes the closing sentinel, so a method with 3 line entries yields 4 pairs.
    for (int32_t n = count(); n > 0; n--) {
      int32_t pc = r_.compressed();
      c.lines->push_back({pc, r_.compressed()});
    }
  }
  if (bits & TARVOSA_CODE_ATTR_LOCAL_VARIABLES) c.locals = localVariables();
  if (bits & TARVOSA_CODE_ATTR_LOCAL_VARIABLE_TYPES) c.localTypes = localVariables();
  return c;
}

// Five numbers per entry: start pc, length, name, type and slot. Both local variable tables use
// this layout.
std::vector<std::array<int32_t, 5>> Decoder::localVariables() {
  std::vector<std::array<int32_t, 5>> out;
  for (int32_t n = count(); n > 0; n--) {
    std::array<int32_t, 5> v;
    for (int32_t& x : v) x = r_.compressed();
    out.push_back(v);
  }
  return out;
}

void Decoder::classAttributes() {
  c_.bits = static_cast<uint32_t>(r_.compressed());
  if (c_.bits & TARVOSA_CLASS_ATTR_SOURCE_FILE) c_.sourceFile = r_.compressed();
  if (c_.bits & TARVOSA_CLASS_ATTR_SIGNATURE) c_.signature = r_.compressed();
  if (c_.bits & TARVOSA_CLASS_ATTR_ANNOTATIONS) c_.annotations = lengthAndBytes();
  if (c_.bits & TARVOSA_CLASS_ATTR_TYPE_ANNOTATIONS) c_.typeAnnotations = lengthAndBytes();
  if (c_.bits & TARVOSA_CLASS_ATTR_INNER_CLASSES) {
    c_.innerClasses.emplace();
    // The number of inner classes and their flags are plain u2 values; the three indexes between
    // them are compressed.
    for (int n = r_.u2(); n > 0; n--) {
      std::array<int32_t, 4> ic;
      for (int k = 0; k < 3; k++) ic[k] = r_.compressed();
      ic[3] = r_.u2();
      c_.innerClasses->push_back(ic);
    }
  }
  if (c_.bits & TARVOSA_CLASS_ATTR_ENCLOSING_METHOD) {
    int32_t cls = r_.compressed();
    c_.enclosingMethod = {cls, r_.compressed()};
  }
  if (c_.bits & TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS) {
    c_.bootstrapMethods.emplace();
    for (int32_t n = count(); n > 0; n--) {
      // Handle and arguments share one vector: handle 7 with arguments 9 and 12 becomes {7, 9,
      // 12}.
      std::vector<int32_t> b{r_.compressed()};
      for (int32_t k = count(); k > 0; k--) b.push_back(r_.compressed());
      c_.bootstrapMethods->push_back(std::move(b));
    }
  }
}

// Reads items until they cover tableCount slots. A count of 5 followed by -4, then 12 and 3, then
// -2 means three inherited slots, one slot with owner 12 and position 3, and one more inherited
// slot.
void Decoder::methodTable() {
  c_.tableCount = r_.compressed();
  // The share-super mark itself is negative too, so it skips the loop and leaves the table without
  // items.
  if (c_.tableCount < TARVOSA_MT_SHARE_SUPER) r_.fail("bad method table count");
  int32_t described = 0;
  while (described < c_.tableCount) {
    RomTableItem item;
    int32_t v = r_.compressed();
    // Owners are -1 or more, which leaves -2 and below for runs: a run of n is stored as -n - 1.
    if (v < -1) {
      item.runLength = -v - 1;
      described += item.runLength;
    } else {
      item.owner = v;
      item.position = r_.compressed();
      described++;
    }
    c_.table.push_back(item);
  }
  // A run can overshoot: with count 4, runs of 3 and 2 describe 5 slots. The first test exempts
  // the share-super mark, where nothing is described.
  if (c_.tableCount > 0 && described != c_.tableCount)
    r_.fail("method table items exceed its count");
}

const char* tagName(uint8_t tag) {
  switch (tag) {
    case CONSTANT_Utf8:
      return "Utf8";
    case CONSTANT_Integer:
      return "Integer";
    case CONSTANT_Float:
      return "Float";
    case CONSTANT_Long:
      return "Long";
    case CONSTANT_Double:
      return "Double";
    case CONSTANT_Class:
      return "Class";
    case CONSTANT_String:
      return "String";
    case CONSTANT_Fieldref:
      return "Fieldref";
    case CONSTANT_Methodref:
      return "Methodref";
    case CONSTANT_InterfaceMethodref:
      return "InterfaceMethodref";
    case CONSTANT_NameAndType:
      return "NameAndType";
    case TARVOSA_CONSTANT_ROM_CLASS:
      return "ImageClass";
    case CONSTANT_MethodHandle:
      return "MethodHandle";
    case CONSTANT_MethodType:
      return "MethodType";
    case CONSTANT_InvokeDynamic:
      return "InvokeDynamic";
    default:
      // Tag 0 ends up here, the entry after a Long or Double; constantPool() refuses other unknown
      // tags.
      return "(second word)";
  }
}

void dumpEntry(const RomEntry& e, const std::vector<std::string>& names, std::ostream& out) {
  out << tagName(e.tag);
  switch (e.tag) {
    case CONSTANT_Utf8:
      out << " \"" << e.text << "\"";
      break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
      // The hex setting sticks to the stream, so it is reset or the indexes printed later would
      // come out in hex.
      out << " 0x" << std::hex << e.value << std::dec;
      break;
    case CONSTANT_Long:
    case CONSTANT_Double:
      // The words are printed apart and without padding: 0x100000002 appears as 0x1:2.
      out << " 0x" << std::hex << e.value << ":" << e.low << std::dec;
      break;
    case TARVOSA_CONSTANT_ROM_CLASS:
      // The list may be shorter than the image index needs, in which case a question mark replaces
      // the name.
      out << " " << e.value << " " << (e.value < names.size() ? names[e.value] : "?");
      break;
    case CONSTANT_Class:
    case CONSTANT_String:
    case CONSTANT_MethodType:
      out << " #" << e.a;
      break;
    case 0:
      break;
    default:
      out << " #" << e.a << " #" << e.b;
      break;
  }
}

void dumpMember(const RomClass& c, const RomMember& m, bool isMethod, std::ostream& out) {
  // The lookups use at(), so a bad index throws std::out_of_range rather than reading outside the
  // pool.
  auto [name, descriptor] = c.nameAndType(m.nameAndType);
  out << "  " << name << " " << descriptor << " flags 0x" << std::hex << m.access
      << " attributes 0x" << m.bits << std::dec;
  if (isMethod) out << " argSlots " << m.argSlots << " adapter " << m.adapter;
  out << "\n";
  if (m.code) {
    out << "    code " << m.code->bytecode.size() << " bytes, maxLocals " << m.code->maxLocals
        << ", " << m.code->handlers.size() << " handlers";
    if (m.code->lines) out << ", " << m.code->lines->size() << " line entries";
    if (m.code->locals) out << ", " << m.code->locals->size() << " locals";
    out << "\n";
  }
  if (m.callSites > 0) out << "    call sites " << m.callSites << "\n";
}

}  // namespace

// The name only labels the reader; it is not compared with the name inside the blob.
RomClass decodeRomClass(std::span<const uint8_t> data, const std::string& name) {
  return Decoder(data, name).decode();
}

void dumpRomClass(const RomClass& c, const std::vector<std::string>& names, std::ostream& out) {
  out << "constant pool (" << c.cp.size() << " entries)\n";
  // Second words are listed as well, so the printed numbers remain the real pool indexes.
  for (size_t i = 1; i < c.cp.size(); i++) {
    out << "  #" << i << " ";
    dumpEntry(c.cp[i], names, out);
    out << "\n";
  }
  out << "flags 0x" << std::hex << c.access << std::dec << " this #" << c.thisClass << " super #"
      << c.superClass << " interfaces";
  for (int32_t i : c.interfaces) out << " #" << i;
  out << "\nfields (" << c.fields.size() << ")\n";
  for (const RomMember& f : c.fields) dumpMember(c, f, false, out);
  out << "methods (" << c.methods.size() << ")\n";
  for (const RomMember& m : c.methods) dumpMember(c, m, true, out);
  out << "class attributes 0x" << std::hex << c.bits << std::dec << "\n";
  out << "method table " << c.tableCount;
  for (const RomTableItem& t : c.table) {
    if (t.runLength > 0) out << " [super x" << t.runLength << "]";
    else out << " (" << t.owner << "," << t.position << ")";
  }
  out << "\nsize " << c.length << " bytes\n";
}

}  // namespace builder
