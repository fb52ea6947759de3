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

constexpr uint8_t OP_ALOAD_0 = 0x2A;
constexpr uint8_t OP_GETFIELD = 0xB4;
constexpr uint8_t OP_ISTORE = 0x36, OP_ASTORE = 0x3A;  // istore to astore with an index byte
constexpr uint8_t OP_ISTORE_0 = 0x3B, OP_ASTORE_0 = 0x4B;
constexpr uint8_t STORE_0_STEP = 4;  // istore_0, lstore_0, fstore_0, dstore_0, astore_0
constexpr uint8_t OP_IINC = 0x84;
constexpr uint8_t OP_IFEQ = 0x99, OP_JSR = 0xA8;  // the two-byte branches between them
constexpr uint8_t OP_TABLESWITCH = 0xAA, OP_LOOKUPSWITCH = 0xAB;
constexpr uint8_t OP_WIDE = 0xC4;
constexpr uint8_t OP_IFNULL = 0xC6, OP_IFNONNULL = 0xC7;
constexpr uint8_t OP_GOTO_W = 0xC8, OP_JSR_W = 0xC9;
// Forms of 0xd7 by field type.
constexpr uint8_t FORM_BYTE = 0xD1, FORM_CHAR = 0xD2, FORM_SHORT = 0xD3, FORM_WORD = 0xD4;
constexpr uint8_t FORM_PAIR = 0xD5, FORM_REF = 0xD6;
// The operand is a u2.
constexpr int32_t MAX_OPERAND = 0xFFFF;
// aload_0 + getfield u2 are as long as the quick load.
static_assert(QUICK_SELF_LENGTH == 4);
// Hierarchies deeper than this are cycles, which the method tables report.
constexpr int MAX_DEPTH = 256;

int32_t u2(std::span<const uint8_t> c, size_t at) { return c[at] << 8 | c[at + 1]; }
int32_t s2(std::span<const uint8_t> c, size_t at) { return static_cast<int16_t>(u2(c, at)); }
int32_t s4(std::span<const uint8_t> c, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(c[at]) << 24 | c[at + 1] << 16 |
                              c[at + 2] << 8 | c[at + 3]);
}

// What the code does to local 0 and where control may arrive other than by falling through.
struct CodeFacts {
  std::vector<size_t> starts;  // instruction starts in order
  std::vector<bool> target;    // by pc: a branch, switch or handler target, or a handler bound
  bool storesLocal0 = false;
};

bool storesLocal0(std::span<const uint8_t> c, size_t pc) {
  uint8_t op = c[pc];
  if (op >= OP_ISTORE_0 && op <= OP_ASTORE_0) return (op - OP_ISTORE_0) % STORE_0_STEP == 0;
  if ((op >= OP_ISTORE && op <= OP_ASTORE) || op == OP_IINC) return c[pc + 1] == 0;
  if (op == OP_WIDE) {
    uint8_t sub = c[pc + 1];
    return ((sub >= OP_ISTORE && sub <= OP_ASTORE) || sub == OP_IINC) && u2(c, pc + 2) == 0;
  }
  return false;
}

void markTargets(std::span<const uint8_t> c, size_t pc, std::vector<bool>& target) {
  auto mark = [&](int64_t at) {
    if (at >= 0 && static_cast<size_t>(at) < target.size()) target[at] = true;
  };
  int64_t here = static_cast<int64_t>(pc);
  uint8_t op = c[pc];
  if ((op >= OP_IFEQ && op <= OP_JSR) || op == OP_IFNULL || op == OP_IFNONNULL) {
    mark(here + s2(c, pc + 1));
  } else if (op == OP_GOTO_W || op == OP_JSR_W) {
    mark(here + s4(c, pc + 1));
  } else if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
    size_t base = (pc + 4) & ~size_t{3};  // operands at the next multiple of four
    mark(here + s4(c, base));
    int64_t n =
        op == OP_TABLESWITCH ? int64_t{s4(c, base + 8)} - s4(c, base + 4) + 1 : s4(c, base + 4);
    // Offsets from base + 12: tableswitch's one by one, lookupswitch's after each match.
    size_t step = op == OP_TABLESWITCH ? 4 : 8;
    for (int64_t i = 0; i < n; i++) mark(here + s4(c, base + 12 + static_cast<size_t>(i) * step));
  }
}

CodeFacts scanCode(const Code& code, const std::string& where) {
  std::span<const uint8_t> c = code.bytecode;
  CodeFacts facts;
  facts.target.assign(c.size() + 1, false);
  // The length first: it refuses an instruction whose operands run past the code.
  for (size_t pc = 0, length; pc < c.size(); pc += length) {
    length = instructionLength(c, pc, where);
    facts.starts.push_back(pc);
    facts.storesLocal0 = facts.storesLocal0 || storesLocal0(c, pc);
    markTargets(c, pc, facts.target);
  }
  for (const ExceptionHandler& h : code.handlers)
    for (uint16_t at : {h.startPc, h.endPc, h.handlerPc})
      if (at < facts.target.size()) facts.target[at] = true;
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
      return {FORM_BYTE, offset};
    case 'C':
      return {FORM_CHAR, offset / 2};
    case 'S':
      return {FORM_SHORT, offset / 2};
    case 'I':
    case 'F':
      return {FORM_WORD, offset / 4};
    case 'J':
    case 'D':
      return {FORM_PAIR, offset / 4};
    default:
      return {FORM_REF, offset / 4};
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
    if (b[pc] != OP_ALOAD_0 || b[pc + 1] != OP_GETFIELD || facts.target[pc + 1]) continue;
    Site s;
    if (!site(owner, static_cast<uint16_t>(u2(b, pc + 2)), &s)) continue;
    if (!rewritten) rewritten = std::make_shared<std::vector<uint8_t>>(b.begin(), b.end());
    uint8_t* at = rewritten->data() + pc;
    const uint8_t quick[QUICK_SELF_LENGTH] = {OP_QUICK_SELF, s.form,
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
