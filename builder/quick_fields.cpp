// Receiver field loads. A site is rewritten only when the VM would do the same at run time:
// local 0 is the receiver throughout the method, no jump lands between aload_0 and getfield,
// the field resolves to an instance field of the method's class or a super class, access is
// certain, and the whole chain is defined by the boot loader from the image (so every name
// means the image's class). The offset comes from the VM's own placement.
#include "quick_fields.h"

#include <algorithm>

#include "class_layouts.h"

namespace builder {

namespace {

// istore_0, lstore_0, fstore_0, dstore_0 and astore_0 are this far apart.
constexpr uint8_t STORE_0_STEP = TARVOSA_OP_LSTORE_0 - TARVOSA_OP_ISTORE_0;
// The operand is a u2.
constexpr int32_t MAX_OPERAND = 0xFFFF;
// aload_0 + getfield u2 are as long as the quick load.
constexpr size_t QUICK_SELF_LENGTH = 4;
static_assert(tarvosaBytecode_fixedLength(TARVOSA_OP_QUICK_SELF) == QUICK_SELF_LENGTH);
static_assert(tarvosaBytecode_fixedLength(TARVOSA_OP_ALOAD_0) +
                  tarvosaBytecode_fixedLength(TARVOSA_OP_GETFIELD) ==
              QUICK_SELF_LENGTH);
// Hierarchies deeper than this are cycles, which the method tables report.
constexpr int MAX_DEPTH = 256;

int32_t u2(std::span<const uint8_t> c, size_t at) { return c[at] << 8 | c[at + 1]; }

// What the code does to local 0 and where control may arrive other than by falling through.
struct CodeFacts {
  std::vector<size_t> starts;   // instruction starts in order
  std::vector<uint8_t> target;  // by pc: a jump or handler target, or a handler bound
  bool storesLocal0 = false;
};

bool storesLocal0(std::span<const uint8_t> c, size_t pc) {
  uint8_t op = c[pc];
  if (op >= TARVOSA_OP_ISTORE_0 && op <= TARVOSA_OP_ASTORE_0)
    return (op - TARVOSA_OP_ISTORE_0) % STORE_0_STEP == 0;
  auto storesTo = [](uint8_t o) {
    return (o >= TARVOSA_OP_ISTORE && o <= TARVOSA_OP_ASTORE) || o == TARVOSA_OP_IINC;
  };
  if (storesTo(op)) return c[pc + 1] == 0;
  if (op == TARVOSA_OP_WIDE) return storesTo(c[pc + 1]) && u2(c, pc + 2) == 0;
  return false;
}

CodeFacts scanCode(const Code& code, const std::string& where) {
  std::span<const uint8_t> c = code.bytecode;
  CodeFacts facts;
  // The length first: it refuses an instruction whose operands run past the code.
  for (size_t pc = 0, length; pc < c.size(); pc += length) {
    length = instructionLength(c, pc, where);
    facts.starts.push_back(pc);
    facts.storesLocal0 = facts.storesLocal0 || storesLocal0(c, pc);
  }
  facts.target = entryMarks(code);
  return facts;
}

struct Site {
  uint8_t form;
  int32_t operand;
};

// The form by field type, and its operand: a byte offset, a halfword or a word index.
Site siteOf(char type, int32_t offset) {
  switch (type) {
    case 'Z':
    case 'B':
      return {TARVOSA_OP_QUICK_BYTE, offset};
    case 'C':
      return {TARVOSA_OP_QUICK_CHAR, offset / 2};
    case 'S':
      return {TARVOSA_OP_QUICK_SHORT, offset / 2};
    case 'I':
    case 'F':
      return {TARVOSA_OP_QUICK_INT, offset / 4};
    case 'J':
    case 'D':
      return {TARVOSA_OP_QUICK_LONG, offset / 4};
    default:
      return {TARVOSA_OP_QUICK_REF, offset / 4};
  }
}

std::string_view packageOf(std::string_view className) {
  size_t slash = className.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : className.substr(0, slash);
}

class SelfFieldQuickener {
 public:
  explicit SelfFieldQuickener(Image& image) : image_(image), layouts_(image) {}
  int32_t run();

 private:
  int32_t quickenMethod(int32_t owner, Member& m);
  bool site(int32_t owner, uint16_t fieldref, Site* out);
  std::vector<int32_t> bootChain(int32_t index) const;
  bool interfacesDeclare(int32_t index, std::string_view name, std::string_view descriptor,
                         int depth) const;
  static const Member* declared(const ImageClass& c, std::string_view name,
                                std::string_view descriptor);

  Image& image_;
  ClassLayouts layouts_;
};

// The class and its super classes while they are boot classes of the image; empty when the
// class itself is not one.
std::vector<int32_t> SelfFieldQuickener::bootChain(int32_t index) const {
  std::vector<int32_t> chain;
  for (int32_t k = index; k != NO_CLASS && image_.classes[k].boot && chain.size() < MAX_DEPTH;
       k = image_.classes[k].superIndex)
    chain.push_back(k);
  return chain;
}

const Member* SelfFieldQuickener::declared(const ImageClass& c, std::string_view name,
                                           std::string_view descriptor) {
  for (const Member& f : c.cf.fields)
    if (f.name == name && f.descriptor == descriptor) return &f;
  return nullptr;
}

// Whether a superinterface declares the field, or one is outside the image (cannot tell).
bool SelfFieldQuickener::interfacesDeclare(int32_t index, std::string_view name,
                                           std::string_view descriptor, int depth) const {
  if (depth > MAX_DEPTH) return true;
  for (int32_t i : image_.classes[index].interfaceIndexes) {
    if (i == NO_CLASS || declared(image_.classes[i], name, descriptor) != nullptr) return true;
    if (interfacesDeclare(i, name, descriptor, depth + 1)) return true;
  }
  return false;
}

// The form and operand of a getfield of `this` in a method of class owner, by the JVM's field
// resolution from the named class; false when any step is not certain.
bool SelfFieldQuickener::site(int32_t owner, uint16_t fieldref, Site* out) {
  const ClassFile& cf = image_.classes[owner].cf;
  if (fieldref == 0 || fieldref >= cf.cp.size() || cf.cp[fieldref].tag != CONSTANT_Fieldref)
    return false;
  const CpEntry& ref = cf.cp[fieldref];
  const CpEntry& nat = cf.cp[ref.b];
  std::string_view name = cf.utf8(nat.a), descriptor = cf.utf8(nat.b);
  std::vector<int32_t> chain = bootChain(owner);
  auto named = std::find(chain.begin(), chain.end(), image_.find(cf.className(ref.a)));
  if (named == chain.end()) return false;
  const Member* field = nullptr;
  auto k = named;
  for (; k != chain.end(); ++k) {
    field = declared(image_.classes[*k], name, descriptor);
    if (field != nullptr) break;
    if (interfacesDeclare(*k, name, descriptor, 0)) return false;
  }
  if (field == nullptr || (field->access & ACC_STATIC) != 0) return false;
  int32_t declarer = *k;
  bool accessible = declarer == owner || (field->access & (ACC_PUBLIC | ACC_PROTECTED)) != 0 ||
                    ((field->access & ACC_PRIVATE) == 0 &&
                     packageOf(image_.classes[declarer].name) == packageOf(cf.name));
  if (!accessible) return false;
  int32_t offset = layouts_.offset(declarer, name, descriptor);
  if (offset < 0) return false;
  *out = siteOf(descriptor[0], offset);
  return out->operand <= MAX_OPERAND;
}

// Every method's code is scanned: class-file code holding the VM's own opcodes is refused here,
// before the rewritten code is written beside it.
int32_t SelfFieldQuickener::quickenMethod(int32_t owner, Member& m) {
  const Code& code = *m.code;
  const ImageClass& c = image_.classes[owner];
  std::string where = c.name + "." + std::string(m.name);
  CodeFacts facts = scanCode(code, where);
  bool receiverStays = c.boot && !c.cf.isInterface() && (m.access & ACC_STATIC) == 0;
  if (!receiverStays || facts.storesLocal0) return 0;
  std::shared_ptr<std::vector<uint8_t>> rewritten;
  std::span<const uint8_t> b = code.bytecode;
  int32_t sites = 0;
  for (size_t i = 0; i + 1 < facts.starts.size(); i++) {
    size_t pc = facts.starts[i];
    if (b[pc] != TARVOSA_OP_ALOAD_0 || b[pc + 1] != TARVOSA_OP_GETFIELD || facts.target[pc + 1])
      continue;
    Site s;
    if (!site(owner, static_cast<uint16_t>(u2(b, pc + 2)), &s)) continue;
    if (!rewritten) rewritten = std::make_shared<std::vector<uint8_t>>(b.begin(), b.end());
    uint8_t* at = rewritten->data() + pc;
    const uint8_t quick[QUICK_SELF_LENGTH] = {TARVOSA_OP_QUICK_SELF, s.form,
                                              static_cast<uint8_t>(s.operand >> 8),
                                              static_cast<uint8_t>(s.operand)};
    std::copy(std::begin(quick), std::end(quick), at);
    sites++;
  }
  if (rewritten) {
    m.code->bytecode = *rewritten;
    image_.rewrittenCode.push_back(std::move(rewritten));
  }
  return sites;
}

int32_t SelfFieldQuickener::run() {
  int32_t sites = 0;
  for (size_t i = 0; i < image_.classes.size(); i++) {
    for (Member& m : image_.classes[i].cf.methods)
      if (m.code) sites += quickenMethod(static_cast<int32_t>(i), m);
  }
  return sites;
}

}  // namespace

int32_t quickenSelfFieldLoads(Image& image) { return SelfFieldQuickener(image).run(); }

}  // namespace builder
