// The verifier's core over hand-made method views, without a VM: a tiny assembler writes the
// code, a pool builder the constant pool, and a small world of classes answers the loading
// callbacks. Each row expects a message (without the method's name) or "accepted".
#include <gtest/gtest.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/registry_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/thread.h"
#include "tarvosa/verifier.h"

namespace {

// ---- The constant pool ----------------------------------------------------------------------

class Pool {
 public:
  // Interns the text: a repeated string gets its first entry's index back and only a new one grows
  // the pool. The map remembers the index that add returns.
  int utf8(const std::string& text) {
    auto found = utf8s_.find(text);
    if (found != utf8s_.end()) return found->second;
    return utf8s_[text] = add(TARVOSA_CONSTANT_UTF8, 0, text);
  }
  // Interned by name like utf8, so when run() asks for this class after the row's code has been
  // written, it gets the entry the code already uses. The name's text is added first because the
  // class entry's word is that text's index.
  int cls(const std::string& name) {
    auto found = classes_.find(name);
    if (found != classes_.end()) return found->second;
    int n = utf8(name);
    return classes_[name] = add(TARVOSA_CONSTANT_CLASS, static_cast<uint32_t>(n));
  }
  // Packs two indexes into one word, the name's in the high 16 bits and the descriptor's in the
  // low 16. Name 3 and descriptor 4 give 0x30004. Not interned, so asking twice makes two entries
  // over the same two texts.
  int nat(const std::string& name, const std::string& descriptor) {
    uint32_t n = static_cast<uint32_t>(utf8(name)), d = static_cast<uint32_t>(utf8(descriptor));
    return add(TARVOSA_CONSTANT_NAME_AND_TYPE, n << 16 | d);
  }
  // A member reference has the same packing, with the owner's class in the high half and the
  // name-and-type in the low half. In a fresh pool, method("t/Other", "m", "()V") adds text 1,
  // class 2, texts 3 and 4, name-and-type 5 and reference 6, whose word is 0x20005.
  int ref(int tag, const std::string& owner, const std::string& name,
          const std::string& descriptor) {
    uint32_t c = static_cast<uint32_t>(cls(owner)),
             nt = static_cast<uint32_t>(nat(name, descriptor));
    return add(tag, c << 16 | nt);
  }
  int field(const std::string& o, const std::string& n, const std::string& d) {
    return ref(TARVOSA_CONSTANT_FIELDREF, o, n, d);
  }
  int method(const std::string& o, const std::string& n, const std::string& d) {
    return ref(TARVOSA_CONSTANT_METHODREF, o, n, d);
  }
  int interfaceMethod(const std::string& o, const std::string& n, const std::string& d) {
    return ref(TARVOSA_CONSTANT_INTERFACE_METHODREF, o, n, d);
  }
  int integer() { return add(TARVOSA_CONSTANT_INTEGER, 7); }
  // A long takes two pool indexes in the class file format, so a filler follows and later entries
  // keep the right numbers. The index returned is the first of the two.
  int longValue() {
    int at = add(TARVOSA_CONSTANT_LONG, 0);
    add(0, 0);  // a long's second entry
    return at;
  }
  int string(const std::string& text) {
    return add(TARVOSA_CONSTANT_STRING, static_cast<uint32_t>(utf8(text)));
  }

  // Flattens the entries into parallel arrays indexed by pool index. The result owns nothing: it
  // points into this Pool's vectors and into the entries' strings, so it is good only until the
  // next entry is added, the next view() call or the Pool's end. Call it after the last entry is
  // in.
  TarvosaVerifierPool view() {
    tags_.clear();
    words_.clear();
    texts_.clear();
    lengths_.clear();
    for (const Entry& e : entries_) {
      tags_.push_back(e.tag);
      words_.push_back(e.word);
      bool text = e.tag == TARVOSA_CONSTANT_UTF8;
      // Points straight at the entry's characters. A short string may keep them inside the Entry
      // itself, so growth of entries_ would move them.
      texts_.push_back(text ? reinterpret_cast<const uint8_t*>(e.text.data()) : nullptr);
      lengths_.push_back(text ? static_cast<int32_t>(e.text.size()) : 0);
    }
    return TarvosaVerifierPool{static_cast<int32_t>(entries_.size()), tags_.data(), words_.data(),
                               texts_.data(), lengths_.data()};
  }

 private:
  // The word holds whatever the tag needs: a value, one index or two packed ones. The text is
  // filled for UTF8 entries only.
  struct Entry {
    uint8_t tag;
    uint32_t word;
    std::string text;
  };
  // Appends without looking for duplicates and returns the new entry's index; the callers that
  // want sharing keep their own maps.
  int add(int tag, uint32_t word, const std::string& text = "") {
    entries_.push_back(Entry{static_cast<uint8_t>(tag), word, text});
    return static_cast<int>(entries_.size()) - 1;
  }
  // Entry 0 is a placeholder, since a class file numbers its constants from 1. The first add
  // therefore returns 1, and 0 stays free to mean "no class", as in a handler that catches
  // anything.
  std::vector<Entry> entries_{Entry{0, 0, ""}};
  std::map<std::string, int> utf8s_, classes_;
  // Storage behind view(), rebuilt on each call; they are members so that the pointers outlive the
  // call.
  std::vector<uint8_t> tags_;
  std::vector<uint32_t> words_;
  std::vector<const uint8_t*> texts_;
  std::vector<int32_t> lengths_;
};

// ---- A tiny assembler -----------------------------------------------------------------------

class Asm {
 public:
  // Keeps the low 8 bits only. The wider writers rely on this and pass their values unmasked.
  Asm& op(int o) {
    code.push_back(static_cast<uint8_t>(o));
    return *this;
  }
  Asm& u1(int v) { return op(v); }
  // High byte first, as bytecode operands are stored: 0x1234 becomes 12 34.
  Asm& u2(int v) { return op(v >> 8).op(v); }
  // Also high half first. The casts drop the sign extension, so -2 is written as FF FF FF FE.
  Asm& s4(int32_t v) { return u2(static_cast<uint16_t>(v >> 16)).u2(static_cast<uint16_t>(v)); }
  // Takes opcodes and one-byte operands alike, as in BIPUSH, 10; nothing checks that an
  // instruction is complete, which lets a row write broken code.
  Asm& ops(std::initializer_list<int> os) {
    for (int o : os) op(o);
    return *this;
  }
  Asm& with(int o, int index) { return op(o).u2(index); }
  // Binds the name to the position of the next byte. Branches may name a label before it is bound,
  // because offsets are filled in by finish().
  Asm& label(const std::string& name) {
    labels_[name] = pc();
    return *this;
  }
  // A branch with a 16-bit (or goto_w's 32-bit) offset from the instruction to a label.
  Asm& branch(int o, const std::string& target) {
    // The offset counts from the opcode, not from its operand, so the opcode's position is taken
    // before it is written.
    int at = pc();
    op(o);
    // size() is now the operand's position, one past the opcode. For a goto at 9 the operand is at
    // 10 and 11, and the zeros written next hold its place.
    fixups_.push_back(Fixup{size(), at, target, o == TARVOSA_OP_GOTO_W});
    return o == TARVOSA_OP_GOTO_W ? s4(0) : u2(0);
  }
  // As the class reader leaves it: the operand is the site's number.
  Asm& jsr(const std::string& target) {
    // A site records the jsr's pc, its target and the pc to return to. A jsr at 4 becomes {4, -1,
    // 7}, as the instruction is 3 bytes long, and finish() replaces the -1.
    int at = pc();
    op(TARVOSA_OP_JSR).u2(static_cast<int>(sites.size()));
    sites.push_back(TarvosaVerifierSite{at, -1, at + 3});
    // Runs parallel to sites: entry i names the label for site i, so the two must grow together.
    siteTargets_.push_back(target);
    return *this;
  }
  // The number of targets is not checked against low and high, so that a row can state bounds such
  // as 5 and 3 with no targets.
  Asm& tableSwitch(const std::string& fallback, int32_t low, int32_t high,
                   const std::vector<std::string>& targets) {
    int at = switchHead(TARVOSA_OP_TABLESWITCH, fallback);
    s4(low).s4(high);
    for (const std::string& t : targets) offset(at, t);
    return *this;
  }
  // Pairs are written in the order given, without sorting or dropping duplicates; the row with
  // keys 1, 3, 3 depends on it.
  Asm& lookupSwitch(const std::string& fallback,
                    const std::vector<std::pair<int32_t, std::string>>& pairs) {
    int at = switchHead(TARVOSA_OP_LOOKUPSWITCH, fallback);
    s4(static_cast<int32_t>(pairs.size()));
    // With a key, offset() writes the key before the jump, which is the layout of a lookupswitch
    // pair.
    for (const auto& [key, target] : pairs) offset(at, target, key);
    return *this;
  }
  Asm& handler(const std::string& start, const std::string& end, const std::string& at,
               int catchType) {
    // The labels are kept apart and the three pcs stay 0 until finish(), so a handler can be
    // declared before or after its code. The order of the calls is the order of the handler table.
    handlerLabels_.push_back({start, end, at});
    handlers.push_back(TarvosaVerifierHandler{0, 0, 0, catchType});
    return *this;
  }
  int pc() const { return static_cast<int>(code.size()); }

  // Turns label names into numbers and must run after the last instruction and before code, sites
  // or handlers are read. A name that was never bound makes at() throw std::out_of_range.
  void finish() {
    for (const Fixup& f : fixups_) {
      // Negative for a jump back: a goto at 9 to a label at 5 gives -4, stored as FF FC.
      int32_t delta = labels_.at(f.target) - f.from;
      if (f.wide) {
        // Shifts of 24, 16, 8 and 0 write the four bytes, highest first.
        for (int i = 0; i < 4; i++) code[f.at + i] = static_cast<uint8_t>(delta >> (24 - 8 * i));
      } else {
        code[f.at] = static_cast<uint8_t>(delta >> 8);
        code[f.at + 1] = static_cast<uint8_t>(delta);
      }
    }
    // Sites and handlers hold absolute pcs, unlike the branch operands above, so the label's
    // position is stored as it is.
    for (size_t i = 0; i < sites.size(); i++) sites[i].target = labels_.at(siteTargets_[i]);
    for (size_t i = 0; i < handlers.size(); i++) {
      handlers[i].startPc = labels_.at(handlerLabels_[i][0]);
      handlers[i].endPc = labels_.at(handlerLabels_[i][1]);
      handlers[i].handlerPc = labels_.at(handlerLabels_[i][2]);
    }
  }

  // run() hands pointers into these three vectors to the verifier, so the Asm must outlive the
  // verification and must not be added to meanwhile.
  std::vector<uint8_t> code;
  std::vector<TarvosaVerifierSite> sites;
  std::vector<TarvosaVerifierHandler> handlers;

 private:
  // One operand still to be filled: where its bytes are, the pc of the instruction its offset
  // counts from, the label, and whether it has 4 bytes or 2.
  struct Fixup {
    int at, from;
    std::string target;
    bool wide;
  };
  int size() const { return static_cast<int>(code.size()); }
  // Writes what both switches share and returns the opcode's pc, the base for the offsets that
  // follow. Zeros pad the operands to a multiple of 4 from the start of the code: for an opcode at
  // 1, bytes 2 and 3 are padding and the default offset is at 4.
  int switchHead(int o, const std::string& fallback) {
    int at = pc();
    op(o);
    while (pc() % 4 != 0) op(0);
    offset(at, fallback);
    return at;
  }
  void offset(int from, const std::string& target, int32_t key) {
    s4(key);
    offset(from, target);
  }
  // Switch offsets are 4 bytes, hence the wide fixup. It is recorded before the zeros are written,
  // while size() is still the operand's position.
  void offset(int from, const std::string& target) {
    fixups_.push_back(Fixup{size(), from, target, true});
    s4(0);
  }
  std::map<std::string, int> labels_;
  std::vector<Fixup> fixups_;
  std::vector<std::string> siteTargets_;
  std::vector<std::vector<std::string>> handlerLabels_;
};

// ---- A world of classes ---------------------------------------------------------------------

struct FakeMember {
  std::string name, descriptor;
  // Tells a field from a method; findMember compares it along with the name and descriptor.
  bool field;
  uint32_t flags;
};
struct FakeClass {
  // Names are in the internal form with slashes and double as keys of world(). An empty super
  // marks the root, java/lang/Object.
  std::string name, super;
  bool isInterface = false;
  std::vector<std::string> interfaces = {};
  std::vector<FakeMember> members = {};
};

// Built on the first call and shared by the tests from then on. A std::map does not move its
// elements, so the address of a FakeClass can serve as the class handle given to the verifier.
std::map<std::string, FakeClass>& world() {
  static std::map<std::string, FakeClass> classes = [] {
    std::map<std::string, FakeClass> w;
    auto add = [&w](FakeClass c) { w[c.name] = c; };
    // The root has to keep its empty super, because the walks up the hierarchy stop on it.
    add({"java/lang/Object",
         "",
         false,
         {},
         {{"clone", "()Ljava/lang/Object;", false, ACC_PROTECTED}}});
    add({"java/lang/Throwable", "java/lang/Object"});
    add({"java/lang/RuntimeException", "java/lang/Throwable"});
    add({"java/lang/String",
         "java/lang/Object",
         false,
         {"java/lang/CharSequence"},
         {{"length", "()I", false, ACC_PUBLIC}}});
    add({"java/lang/CharSequence", "java/lang/Object", true});
    add({"java/lang/Cloneable", "java/lang/Object", true});
    add({"java/io/Serializable", "java/lang/Object", true});
    // Has a field but no methods: the rows that call t/Self.take get null from findMember and are
    // still expected to be accepted.
    add({"t/Self", "java/lang/Object", false, {}, {{"x", "I", true, ACC_PUBLIC}}});
    add({"t/Other",
         "java/lang/Object",
         false,
         {},
         {{"m", "()V", false, ACC_PUBLIC}, {"y", "I", true, ACC_PUBLIC}}});
    add({"t/I", "java/lang/Object", true, {}, {{"m", "()V", false, ACC_PUBLIC | ACC_ABSTRACT}}});
    // The protected members sit in package q and the two subclasses in package p, so package
    // access cannot stand in for the protected rules in the rows about q/Base.
    add({"q/Base",
         "java/lang/Object",
         false,
         {},
         {{"f", "I", true, ACC_PROTECTED}, {"<init>", "()V", false, ACC_PROTECTED}}});
    add({"p/Sub", "q/Base"});
    add({"p/Sibling", "q/Base"});
    return w;
  }();
  return classes;
}

FakeClass* fake(void* cls) { return static_cast<FakeClass*>(cls); }

// "java/lang/String" gives "java/lang", and a name without a slash gives the empty, unnamed
// package.
std::string packageOf(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

// Searches upwards, the class itself first, then the superclass branch, then each direct
// interface. String reaches CharSequence through the last step, after the branch through Object
// has failed.
bool subtype(FakeClass* a, FakeClass* b) {
  if (a == b) return true;
  // The empty check ends the recursion at the root; without it, world()[""] would add a nameless
  // class. The lookup with [] needs the superclass to be listed in world().
  if (!a->super.empty() && subtype(&world()[a->super], b)) return true;
  for (const std::string& i : a->interfaces) {
    if (subtype(&world()[i], b)) return true;
  }
  return false;
}

// The test's way out of a verification: the failure's text and a long jump.
jmp_buf failed;
// Static storage, so the text is still there after the jump has dropped the stack frames. Each
// failure overwrites the one before.
char failure[1024];

// Does not return to the verifier: it saves the message and jumps to the setjmp in run(). longjmp
// runs no destructors, so no object that needs one may be live here.
[[noreturn]] void failTest(TarvosaVerifier*, const char* message) {
  snprintf(failure, sizeof failure, "%s", message);
  longjmp(failed, 1);
}

// The name comes with a length, so the copy is bounded by it instead of relying on a terminator.
// The lookup uses find, as [] would add the unknown class and hide the failure.
void* load(TarvosaVerifier*, const uint8_t* name, int32_t length) {
  char text[512];
  snprintf(text, sizeof text, "%.*s", length, reinterpret_cast<const char*>(name));
  auto found = world().find(text);
  if (found != world().end()) return &found->second;
  // An unknown class ends the run just as a failed check does, with its own text: t/Missing yields
  // "no class t/Missing".
  snprintf(failure, sizeof failure, "no class %s", text);
  longjmp(failed, 1);
}
// Null for the root and also for an interface, although world() lists Object as an interface's
// super. subtype() reads the field directly, so an interface still counts as a subtype of Object.
void* superclass(TarvosaVerifier*, void* cls) {
  const std::string& super = fake(cls)->super;
  return super.empty() || fake(cls)->isInterface ? nullptr : &world()[super];
}
int32_t isInterface(TarvosaVerifier*, void* cls) { return fake(cls)->isInterface; }
int32_t isSubtypeOf(TarvosaVerifier*, void* cls, void* of) { return subtype(fake(cls), fake(of)); }
// Returns the length, or -1 when the name does not leave at least one byte of the buffer spare:
// "t/Self" with its 6 characters needs a size of 7. No terminator is written.
int32_t nameOf(TarvosaVerifier*, void* cls, uint8_t* buffer, int32_t size) {
  const std::string& name = fake(cls)->name;
  if (static_cast<int32_t>(name.size()) >= size) return -1;
  memcpy(buffer, name.data(), name.size());
  return static_cast<int32_t>(name.size());
}
// Looks in the class and then up its superclasses, not in its interfaces, and the nearest match
// wins. For an interface superclass() gives null at once, so only its own members are searched.
void* findMember(TarvosaVerifier* v, void* cls, int32_t isField, const uint8_t* name,
                 int32_t nameLength, const uint8_t* descriptor, int32_t descriptorLength,
                 uint32_t* flags) {
  for (FakeClass* c = fake(cls); c != nullptr; c = fake(superclass(v, c))) {
    for (const FakeMember& m : c->members) {
      if (m.field == (isField != 0) &&
          m.name == std::string(reinterpret_cast<const char*>(name), nameLength) &&
          m.descriptor ==
              std::string(reinterpret_cast<const char*>(descriptor), descriptorLength)) {
        *flags = m.flags;
        // The declaring class is returned, not the one asked about: looking up f in p/Sub gives
        // q/Base, together with the flags of q/Base's field.
        return c;
      }
    }
  }
  // Not found is no failure here: flags is left untouched and no jump is made. Rows calling
  // Object's <init> or hashCode, which world() does not list, come this way.
  return nullptr;
}
int32_t samePackage(TarvosaVerifier*, void* a, void* b) {
  return packageOf(fake(a)->name) == packageOf(fake(b)->name);
}
// Filled by position, so the order must follow the fields of TarvosaVerifierLoader.
const TarvosaVerifierLoader kLoader = {load,   superclass, isInterface, isSubtypeOf,
                                       nameOf, findMember, samePackage};

// ---- The table ------------------------------------------------------------------------------

struct Case {
  // Rows are filled by position. To change a late field such as version, a row has to spell out
  // the ones before it, which is why many repeat "()V", ACC_STATIC, 4, 4.
  const char* name;
  std::function<void(Asm&, Pool&)> code;
  const char* expected;
  const char* descriptor = "()V";
  // Static by default, so local 0 is the first parameter; rows that need a this in local 0 pass
  // ACC_PUBLIC.
  uint32_t flags = ACC_STATIC;
  int maxStack = 4, maxLocals = 4;
  // Rows that use jsr set 49 here, because the instruction is refused from version 51 on.
  int version = 52;
  const char* self = "t/Self";
  const char* method = "m";
};

class VerifierCore : public RegistryTest {
 protected:
  // The context is zeroed memory and nothing more, with no thread started behind it. The base
  // fixture is set up first and torn down last.
  void SetUp() override {
    RegistryTest::SetUp();
    ct = static_cast<TarvosaThreadContext*>(calloc(1, sizeof(TarvosaThreadContext)));
  }
  void TearDown() override {
    free(ct);
    RegistryTest::TearDown();
  }

  // Verifies one row with a pool, assembler and verifier of its own and returns the failure text
  // or "accepted". With withCode false the row's function is not called, so it may be empty, and
  // the method is presented with null code of length 0.
  std::string run(const Case& c, bool withCode = true) {
    Pool pool;
    Asm a;
    if (withCode) c.code(a, pool);
    a.finish();
    FakeClass* self = &world()[c.self];
    // The class, name and descriptor join the pool after the row's code, and entries the code
    // already made are reused. They must be in before view(), whose pointers a later entry could
    // leave dangling.
    int thisClass = pool.cls(self->name);
    int superClass = pool.cls(self->super);
    int name = pool.utf8(c.method), descriptor = pool.utf8(c.descriptor);
    TarvosaVerifierPool pv = pool.view();
    TarvosaVerifierClassView view = {&pv,       thisClass, superClass, nullptr, 0,
                                     c.version, self,      nullptr,    &kLoader};
    TarvosaVerifierMethodView m = {withCode ? a.code.data() : nullptr,
                                   static_cast<int32_t>(a.code.size()),
                                   c.maxLocals,
                                   c.maxStack,
                                   c.flags,
                                   name,
                                   descriptor,
                                   a.handlers.data(),
                                   static_cast<int32_t>(a.handlers.size()),
                                   a.sites.data(),
                                   static_cast<int32_t>(a.sites.size())};
    TarvosaVerifier* v = tarvosaVerifier_new(ct);
    tarvosaVerifier_beginClass(v, &view, failTest, nullptr);
    // Holds the outcome for a run that comes back normally. volatile applies to the pointer
    // itself, so its value does not depend on a register that the jump may have restored.
    const char* volatile result = "accepted";
    // setjmp returns 0 when first called, and the verification starts. A longjmp from failTest or
    // load comes back here with 1 and takes the else branch. v and m were set before and not
    // changed since, so they are still valid.
    if (setjmp(failed) == 0) tarvosaVerifier_verifyMethod(v, &m);
    else result = failure;
    // Copied into a string of its own, since the next failing row overwrites the buffer. The
    // verifier is then freed on both ways out.
    std::string text = result;
    tarvosaVerifier_free(v);
    return text;
  }

  TarvosaThreadContext* ct = nullptr;
};

using A = Asm;
using P = Pool;
constexpr int kNewArrayBoolean = TYPE_ID_BOOLEAN, kNewArrayInt = TYPE_ID_INT;

// The edge cases of the instruction rules, the types and the method walk.
const Case kPartCases[] = {
    {"iadd of an int and a float",
     [](A& a, P&) {
       a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_FCONST_0, TARVOSA_OP_IADD, TARVOSA_OP_POP,
              TARVOSA_OP_RETURN});
     },
     "Bad type on operand stack: float cannot be assigned to int"},
    {"pop of a long",
     [](A& a, P&) {
       a.ops({TARVOSA_OP_LCONST_0, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad type on operand stack: long cannot be assigned to any single slot value"},
    {"pop2 of a long",
     [](A& a, P&) {
       a.ops({TARVOSA_OP_LCONST_0, TARVOSA_OP_POP2, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"pop2 over the upper half of a long",
     [](A& a, P&) {
       // The int is on top with the long's upper half right below it, so the pop2 would split the
       // long.
       a.ops({TARVOSA_OP_LCONST_0, TARVOSA_OP_ICONST_0, TARVOSA_OP_POP2, TARVOSA_OP_RETURN});
     },
     "pop2 detected unaligned two slot value on stack"},
    {"ldc of a long",
     [](A& a, P& p) { a.op(TARVOSA_OP_LDC).u1(p.longValue()).op(TARVOSA_OP_RETURN); },
     "wrong cpool tag 5 (should not be 2 slots)"},
    {"ldc2_w of an int",
     [](A& a, P& p) { a.with(TARVOSA_OP_LDC2_W, p.integer()).op(TARVOSA_OP_RETURN); },
     "wrong cpool tag 3 (should  be 2 slots)"},
    {"lookupswitch with keys 1, 3, 3",
     [](A& a, P&) {
       // Keys have to rise strictly: the repeated 3 is enough to make the table count as unsorted.
       a.op(TARVOSA_OP_ICONST_0).lookupSwitch("end", {{1, "end"}, {3, "end"}, {3, "end"}});
       a.label("end").op(TARVOSA_OP_RETURN);
     },
     "lookupswitch table not sorted"},
    {"tableswitch with high below low - 1",
     [](A& a, P&) { a.label("top").op(TARVOSA_OP_ICONST_0).tableSwitch("top", 5, 3, {}); },
     "tableswitch table size out of bounds"},
    {"baload of a boolean array",
     [](A& a, P&) {
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_NEWARRAY, kNewArrayBoolean, TARVOSA_OP_ICONST_0,
              TARVOSA_OP_BALOAD, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"iaload of null pushes an int",
     [](A& a, P&) {
       // The ineg is there to check the result, as it accepts nothing but an int.
       a.ops({TARVOSA_OP_ACONST_NULL, TARVOSA_OP_ICONST_0, TARVOSA_OP_IALOAD, TARVOSA_OP_INEG,
              TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"aaload of null pushes null",
     [](A& a, P&) {
       // The iaload uses the aaload's result as an int array. Null fits there, while an ordinary
       // object type would not.
       a.ops({TARVOSA_OP_ACONST_NULL, TARVOSA_OP_ICONST_0, TARVOSA_OP_AALOAD, TARVOSA_OP_ICONST_0,
              TARVOSA_OP_IALOAD, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"checkcast of null leaves null",
     [](A& a, P& p) {
       // Same trick as above: were the result typed as String after the cast, the iaload would
       // refuse it.
       a.op(TARVOSA_OP_ACONST_NULL).with(TARVOSA_OP_CHECKCAST, p.cls("java/lang/String"));
       a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_IALOAD, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"invokevirtual of an InterfaceMethodref",
     [](A& a, P& p) {
       a.op(TARVOSA_OP_ACONST_NULL)
           .with(TARVOSA_OP_INVOKEVIRTUAL, p.interfaceMethod("t/I", "m", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "wrong cpool tag for invoke: 11"},
    {"invokestatic of an InterfaceMethodref before version 52",
     [](A& a, P& p) {
       a.with(TARVOSA_OP_INVOKESTATIC, p.interfaceMethod("t/I", "m", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "wrong cpool tag for invoke: 11", "()V", ACC_STATIC, 4, 4, 51},
    {"code that runs off its end",
     [](A& a, P&) {
       // Two one-byte instructions fill pcs 0 and 1, so control would go on at 2, past the end.
       a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_POP});
     },
     "illegal pc index 2"},
    {"the breakpoint opcode without a breakpoint", [](A& a, P&) { a.op(0xca); },
     "unknown bytecode 0xca at 0"},
    {"an unassigned opcode", [](A& a, P&) { a.op(0xcb); }, "unknown bytecode 0xcb at 0"},
    {"an opcode of the interpreter's own",
     [](A& a, P&) {
       a.ops({0xd7, 0, 0, 0});
     },
     "unknown bytecode 0xd7 at 0"},
    {"multianewarray of 3 dimensions on int[][]",
     [](A& a, P& p) {
       // Three counts are pushed to match the operand 3, so the class's two dimensions are the
       // only mismatch.
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_ICONST_1, TARVOSA_OP_ICONST_1});
       a.with(TARVOSA_OP_MULTIANEWARRAY, p.cls("[[I")).u1(3).op(TARVOSA_OP_RETURN);
     },
     "array type with 3 dimensions required, found int[][]"},
    {"a local that holds an int or a float",
     [](A& a, P&) {
       // Local 0 is the int parameter and local 1 the float. Each path copies one of them to local
       // 2, and at "use" the merged type holds both, which iload_2 cannot take.
       a.op(TARVOSA_OP_ILOAD_0).branch(TARVOSA_OP_IFEQ, "float");
       a.ops({TARVOSA_OP_ILOAD_0, TARVOSA_OP_ISTORE_2}).branch(TARVOSA_OP_GOTO, "use");
       a.label("float").ops({TARVOSA_OP_FLOAD_1, TARVOSA_OP_FSTORE_2});
       a.label("use").ops({TARVOSA_OP_ILOAD_2, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad type in local variable: {int,float} cannot be assigned to int", "(IF)V"},
    {"a local set on one path only",
     [](A& a, P&) {
       // The ifeq jumps past the store, so at "use" local 1 is an int on one path and unset on the
       // other.
       a.op(TARVOSA_OP_ILOAD_0).branch(TARVOSA_OP_IFEQ, "use");
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_ISTORE_1});
       a.label("use").ops({TARVOSA_OP_ILOAD_1, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad type in local variable: not initialized cannot be assigned to int", "(I)V"},
    {"Object[] takes String[][]",
     [](A& a, P& p) {
       // anewarray names the element class, here String[], so the result is String[][]. Its
       // elements are arrays, and an array is an Object.
       a.op(TARVOSA_OP_ICONST_1).with(TARVOSA_OP_ANEWARRAY, p.cls("[Ljava/lang/String;"));
       a.with(TARVOSA_OP_INVOKESTATIC, p.method("t/Self", "take", "([Ljava/lang/Object;)V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "accepted"},
    {"Cloneable takes an int[]",
     [](A& a, P& p) {
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_NEWARRAY, kNewArrayInt});
       a.with(TARVOSA_OP_INVOKESTATIC, p.method("t/Self", "take", "(Ljava/lang/Cloneable;)V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "accepted"},
    {"String takes no int[]",
     [](A& a, P& p) {
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_NEWARRAY, kNewArrayInt});
       a.with(TARVOSA_OP_INVOKESTATIC, p.method("t/Self", "take", "(Ljava/lang/String;)V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "Bad type for actual parameter in call: int[] cannot be assigned to java/lang/String"},
    {"a class name with 256 dimensions",
     [](A& a, P& p) {
       // In the fresh pool the name takes entry 1 and its class entry 2.
       a.op(TARVOSA_OP_ACONST_NULL).with(TARVOSA_OP_CHECKCAST, p.cls(std::string(256, '[') + "I"));
       a.op(TARVOSA_OP_RETURN);
     },
     "max 255 array dimensions. Found 256 in cpool at 2"},
    {"a class name with 255 dimensions",
     [](A& a, P& p) {
       // 255 is the largest number of dimensions the class file format allows.
       a.op(TARVOSA_OP_ACONST_NULL).with(TARVOSA_OP_CHECKCAST, p.cls(std::string(255, '[') + "I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted"},
    {"a return address is no array",
     [](A& a, P&) { a.jsr("sub").op(TARVOSA_OP_RETURN).label("sub").op(TARVOSA_OP_ARRAYLENGTH); },
     "Bad type on operand stack: jsr/ret pc #0 cannot be assigned to unknown type f2", "()V",
     ACC_STATIC, 4, 4, 49},
    {"a loop whose head keeps its types",
     [](A& a, P&) {
       // Local 0 is an int both on entry and on the jump back, so the merge at "head" changes
       // nothing and the walk can end.
       a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_ISTORE_0}).label("head");
       a.op(TARVOSA_OP_IINC).u1(0).u1(1).ops({TARVOSA_OP_ILOAD_0, TARVOSA_OP_BIPUSH, 10});
       a.branch(TARVOSA_OP_IF_ICMPLT, "head").op(TARVOSA_OP_RETURN);
     },
     "accepted"},
    {"two paths with different stack depths",
     [](A& a, P&) {
       // The branch reaches "join" at pc 5 with an empty stack, the fall-through with one int on
       // it.
       a.op(TARVOSA_OP_ICONST_0).branch(TARVOSA_OP_IFEQ, "join").op(TARVOSA_OP_ICONST_1);
       a.label("join").op(TARVOSA_OP_RETURN);
     },
     "different stack depths at PC 5"},
    {"a subroutine reading a local that holds a String or an int",
     [](A& a, P& p) {
       // The first call enters with a String in local 0, the second with an int. The aload_0
       // inside "sub" has to hold for both callers.
       a.with(TARVOSA_OP_LDC_W, p.string("s")).op(TARVOSA_OP_ASTORE_0).jsr("sub");
       a.ops({TARVOSA_OP_ICONST_1, TARVOSA_OP_ISTORE_0}).jsr("sub").op(TARVOSA_OP_RETURN);
       a.label("sub").ops(
           {TARVOSA_OP_ASTORE_1, TARVOSA_OP_ALOAD_0, TARVOSA_OP_POP, TARVOSA_OP_RET, 1});
     },
     "Bad type in local variable: {java.lang.String,int} cannot be assigned to any reference type",
     "()V", ACC_STATIC, 4, 4, 49},
    {"a subroutine leaving a local to each caller's type",
     [](A& a, P& p) {
       // "sub" does not touch local 0, so after each return it must have that caller's type again:
       // a String for length() after the first call, an int for iload_0 after the second. Merging
       // both callers' types into the return would break the row.
       a.with(TARVOSA_OP_LDC_W, p.string("s")).op(TARVOSA_OP_ASTORE_0).jsr("sub");
       a.op(TARVOSA_OP_ALOAD_0)
           .with(TARVOSA_OP_INVOKEVIRTUAL, p.method("java/lang/String", "length", "()I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_ICONST_1, TARVOSA_OP_ISTORE_0}).jsr("sub");
       a.ops({TARVOSA_OP_ILOAD_0, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
       a.label("sub").ops({TARVOSA_OP_ASTORE_1, TARVOSA_OP_RET, 1});
     },
     "accepted", "()V", ACC_STATIC, 4, 4, 49},
    {"a method with max_stack 0 that pushes", [](A& a, P&) { a.op(TARVOSA_OP_ICONST_0); },
     "More than max_stack stack slots used", "()V", ACC_STATIC, 0},
    {"code in an abstract method", [](A& a, P&) { a.op(TARVOSA_OP_RETURN); },
     "found code in native or abstract method", "()V", ACC_ABSTRACT},
};

// Local 0 holds a String before the body, whose "start" to "end" the handler covers; the handler
// calls length() on local 0.
void withStringLocalHandler(A& a, P& p, const std::function<void(A&)>& body) {
  // These two instructions take 4 bytes, so the body starts at pc 4. It must bind "start" and
  // "end" and must not fall through into the handler below.
  a.with(TARVOSA_OP_LDC_W, p.string("s")).op(TARVOSA_OP_ASTORE_0);
  body(a);
  // On entry the stack holds just the exception, so it is popped before local 0 is read.
  a.label("handler").ops({TARVOSA_OP_POP, TARVOSA_OP_ALOAD_0});
  a.with(TARVOSA_OP_INVOKEVIRTUAL, p.method("java/lang/String", "length", "()I"));
  a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
  a.handler("start", "end", "handler", 0);
}

// The verifier's mends: handlers, objects before <init>, invokespecial, protected access, the
// frame's size, subroutines re-verified, JVMS 4.9 static checks, safe forms of the rules.
const Case kMendCases[] = {
    {"bad code in a second overlapping handler",
     [](A& a, P& p) {
       // Both handlers cover the same range. The first catches anything and is valid; the second
       // must be checked all the same, and its ineg meets the exception.
       a.label("start").ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_POP}).label("end");
       a.op(TARVOSA_OP_RETURN);
       a.label("first").ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
       a.label("second").ops({TARVOSA_OP_INEG, TARVOSA_OP_RETURN});
       a.handler("start", "end", "first", 0);
       a.handler("start", "end", "second", p.cls("java/lang/RuntimeException"));
     },
     "Bad type on operand stack: java/lang/RuntimeException cannot be assigned to int"},
    {"a call before <init>",
     [](A& a, P& p) {
       a.with(TARVOSA_OP_NEW, p.cls("t/Other")).op(TARVOSA_OP_DUP);
       a.with(TARVOSA_OP_INVOKEVIRTUAL, p.method("t/Other", "m", "()V")).op(TARVOSA_OP_RETURN);
     },
     "Bad type on operand stack: uninitialized(0) cannot be assigned to t/Other"},
    {"an object before <init> stored in an array",
     [](A& a, P& p) {
       // The array takes pcs 0 to 3 and its index 4, so the new is at 5, the number in the
       // message.
       a.op(TARVOSA_OP_ICONST_1).with(TARVOSA_OP_ANEWARRAY, p.cls("java/lang/Object"));
       a.op(TARVOSA_OP_ICONST_0).with(TARVOSA_OP_NEW, p.cls("t/Other"));
       a.ops({TARVOSA_OP_AASTORE, TARVOSA_OP_RETURN});
     },
     "Bad type on operand stack: uninitialized(5) cannot be assigned to java.lang.Object"},
    {"an object made and initialised",
     [](A& a, P& p) {
       // Three references to one object: <init> uses up one, and the other two must then count as
       // initialised, one for the call to m and one for the pop.
       a.with(TARVOSA_OP_NEW, p.cls("t/Other")).op(TARVOSA_OP_DUP).op(TARVOSA_OP_DUP);
       a.with(TARVOSA_OP_INVOKESPECIAL, p.method("t/Other", "<init>", "()V"));
       a.with(TARVOSA_OP_INVOKEVIRTUAL, p.method("t/Other", "m", "()V"));
       a.op(TARVOSA_OP_POP).op(TARVOSA_OP_RETURN);
     },
     "accepted"},
    {"<init> of another class than new's",
     [](A& a, P& p) {
       a.with(TARVOSA_OP_NEW, p.cls("t/Other")).op(TARVOSA_OP_DUP);
       a.with(TARVOSA_OP_INVOKESPECIAL, p.method("java/lang/Object", "<init>", "()V"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad <init> method call: java/lang/Object for an object of t/Other"},
    {"a local changed late in a handler's range",
     [](A& a, P& p) {
       withStringLocalHandler(a, p, [](A& a) {
         // The store comes after several covered instructions, and the nop behind it runs with an
         // int in local 0. The handler must therefore allow for the types at each covered
         // instruction, not just at "start".
         a.label("start").ops({TARVOSA_OP_NOP, TARVOSA_OP_NOP, TARVOSA_OP_NOP});
         a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_ISTORE_0, TARVOSA_OP_NOP}).label("end");
         a.op(TARVOSA_OP_RETURN);
       });
     },
     "Bad type in local variable: {java.lang.String,int} cannot be assigned to any reference type"},
    {"a local changed only on a later walk of a handler's range",
     [](A& a, P& p) {
       withStringLocalHandler(a, p, [](A& a) {
         // The range is pcs 4 and 5 and the store is at 11, outside it. Only the jump back to
         // "top" brings the int into the range, so the handler's types have to be merged again on
         // the second walk.
         a.label("top").label("start").ops({TARVOSA_OP_NOP, TARVOSA_OP_NOP}).label("end");
         a.op(TARVOSA_OP_ACONST_NULL).branch(TARVOSA_OP_IFNULL, "done");
         a.ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_ISTORE_0}).branch(TARVOSA_OP_GOTO, "top");
         a.label("done").op(TARVOSA_OP_RETURN);
       });
     },
     "Bad type in local variable: {java.lang.String,int} cannot be assigned to any reference type"},
    {"a local kept through a handler's range",
     [](A& a, P& p) {
       withStringLocalHandler(a, p, [](A& a) {
         // Local 1 changes inside the range but the handler reads only local 0, which stays a
         // String throughout.
         a.label("start").ops({TARVOSA_OP_NOP, TARVOSA_OP_ICONST_0, TARVOSA_OP_ISTORE_1});
         a.ops({TARVOSA_OP_NOP, TARVOSA_OP_NOP}).label("end").op(TARVOSA_OP_RETURN);
       });
     },
     "accepted"},
    {"a constructor without super()", [](A& a, P&) { a.op(TARVOSA_OP_RETURN); },
     "constructor returns before calling this() or super()", "()V", ACC_PUBLIC, 4, 4, 52, "t/Self",
     "<init>"},
    {"a constructor that calls super()",
     [](A& a, P& p) {
       a.op(TARVOSA_OP_ALOAD_0)
           .with(TARVOSA_OP_INVOKESPECIAL, p.method("java/lang/Object", "<init>", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "accepted", "()V", ACC_PUBLIC, 4, 4, 52, "t/Self", "<init>"},
    {"a constructor that leaves this() to one path",
     [](A& a, P& p) {
       // When the parameter is zero the branch skips super(), so at "end" this is initialised on
       // one path only, and the return is refused.
       a.op(TARVOSA_OP_ILOAD_1).branch(TARVOSA_OP_IFEQ, "end");
       a.op(TARVOSA_OP_ALOAD_0)
           .with(TARVOSA_OP_INVOKESPECIAL, p.method("java/lang/Object", "<init>", "()V"));
       a.label("end").op(TARVOSA_OP_RETURN);
     },
     "constructor returns before calling this() or super()", "(I)V", ACC_PUBLIC, 4, 4, 52, "t/Self",
     "<init>"},
    {"a field of its own set before super()",
     [](A& a, P& p) {
       // The JVM specification lets a constructor set a field declared in its own class before
       // super(), and x is declared in t/Self.
       a.ops({TARVOSA_OP_ALOAD_0, TARVOSA_OP_ILOAD_1})
           .with(TARVOSA_OP_PUTFIELD, p.field("t/Self", "x", "I"));
       a.op(TARVOSA_OP_ALOAD_0)
           .with(TARVOSA_OP_INVOKESPECIAL, p.method("java/lang/Object", "<init>", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "accepted", "(I)V", ACC_PUBLIC, 4, 4, 52, "t/Self", "<init>"},
    {"another class's field set on this before super()",
     [](A& a, P& p) {
       a.ops({TARVOSA_OP_ALOAD_0, TARVOSA_OP_ILOAD_1})
           .with(TARVOSA_OP_PUTFIELD, p.field("t/Other", "y", "I"));
       a.op(TARVOSA_OP_RETURN);
     },
     "Bad type on operand stack: uninitializedThis cannot be assigned to t/Other", "(I)V",
     ACC_PUBLIC, 4, 4, 52, "t/Self", "<init>"},
    {"an object before <init> across a backward branch",
     [](A& a, P& p) {
       // The loop starts at 5 with the new, and the goto is at 9. Local 0 is given a null first,
       // so that it holds a reference on the first entry as well.
       a.ops({TARVOSA_OP_ACONST_NULL, TARVOSA_OP_ASTORE_0}).branch(TARVOSA_OP_GOTO, "loop");
       a.label("loop").with(TARVOSA_OP_NEW, p.cls("t/Other")).op(TARVOSA_OP_ASTORE_0);
       a.branch(TARVOSA_OP_GOTO, "loop");
     },
     "uninitialized object in a backward branch from 9 to 5"},
    {"new again while its object is on the stack",
     [](A& a, P& p) {
       // The jump back reaches the new at pc 0 with its earlier object still on the stack. An
       // uninitialised object is known by its pc alone, so the two could not be told apart.
       a.label("loop").with(TARVOSA_OP_NEW, p.cls("t/Other")).branch(TARVOSA_OP_GOTO, "loop");
     },
     "uninitialized object of pc 0 on the stack at new", "()V", ACC_STATIC, 4},
    {"new of an array class", [](A& a, P& p) { a.with(TARVOSA_OP_NEW, p.cls("[I")); },
     "new of array class int[]"},
    {"invokespecial of an unrelated class's method",
     [](A& a, P& p) {
       a.op(TARVOSA_OP_ALOAD_0).with(TARVOSA_OP_INVOKESPECIAL, p.method("t/Other", "m", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "Bad invokespecial instruction: t/Other is no super class of this class", "()V", ACC_PUBLIC},
    {"invokespecial on another object than this class's",
     [](A& a, P& p) {
       // Object is a superclass of t/Self, so the method reference passes; it is the String under
       // the call that is refused.
       a.with(TARVOSA_OP_LDC_W, p.string("s"));
       a.with(TARVOSA_OP_INVOKESPECIAL, p.method("java/lang/Object", "hashCode", "()I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad type on operand stack: java.lang.String cannot be assigned to t/Self", "()V", ACC_PUBLIC},
    {"a protected field of a sibling's object",
     [](A& a, P& p) {
       // The code belongs to p/Sub and local 0 is a p/Sibling. Both inherit f from q/Base in
       // another package, but p/Sub may reach it only through objects of its own class or a
       // subclass.
       a.op(TARVOSA_OP_ALOAD_0).with(TARVOSA_OP_GETFIELD, p.field("q/Base", "f", "I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad access to protected data in getfield", "(Lp/Sibling;)V", ACC_STATIC, 4, 4, 52, "p/Sub"},
    {"a protected field of its own class's object",
     [](A& a, P& p) {
       a.op(TARVOSA_OP_ALOAD_0).with(TARVOSA_OP_GETFIELD, p.field("q/Base", "f", "I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "accepted", "(Lp/Sub;)V", ACC_STATIC, 4, 4, 52, "p/Sub"},
    {"a protected constructor of another package through new",
     [](A& a, P& p) {
       // From another package a protected constructor may be called by a subclass as super(), not
       // to create a separate object, even though p/Sub extends q/Base.
       a.with(TARVOSA_OP_NEW, p.cls("q/Base")).op(TARVOSA_OP_DUP);
       a.with(TARVOSA_OP_INVOKESPECIAL, p.method("q/Base", "<init>", "()V"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad access to protected data in invokespecial", "()V", ACC_STATIC, 4, 4, 52, "p/Sub"},
    {"a frame larger than any Java stack", [](A& a, P&) { a.op(TARVOSA_OP_RETURN); }, "accepted",
     "()V", ACC_STATIC, 65535, 65535},
    {"a jsr site reached again with other types",
     [](A& a, P& p) {
       // One path leaves the String parameter in local 2, the other an int, and both meet at the
       // same jsr. The site is reached a second time with changed types, so "sub" has to be
       // checked again with them.
       a.op(TARVOSA_OP_ILOAD_0).branch(TARVOSA_OP_IFEQ, "int");
       a.ops({TARVOSA_OP_ALOAD_1, TARVOSA_OP_ASTORE_2}).branch(TARVOSA_OP_GOTO, "call");
       a.label("int").ops({TARVOSA_OP_ICONST_0, TARVOSA_OP_ISTORE_2});
       a.label("call").jsr("sub").op(TARVOSA_OP_RETURN);
       a.label("sub").ops({TARVOSA_OP_ASTORE_3, TARVOSA_OP_ALOAD_2});
       a.with(TARVOSA_OP_INVOKEVIRTUAL, p.method("java/lang/String", "length", "()I"));
       a.ops({TARVOSA_OP_POP, TARVOSA_OP_RET, 3});
     },
     "Bad type in local variable: {java/lang/String,int} cannot be assigned to any reference type",
     "(ILjava/lang/String;)V", ACC_STATIC, 4, 4, 49},
    {"jsr in a version 51 class file",
     [](A& a, P&) { a.jsr("sub").op(TARVOSA_OP_RETURN).label("sub").op(TARVOSA_OP_RETURN); },
     "jsr in a class file of version 51", "()V", ACC_STATIC, 4, 4, 51},
    {"a return address loaded as a reference",
     [](A& a, P&) {
       // astore accepts a return address, as each subroutine must save its own, but aload does
       // not.
       a.jsr("sub")
           .op(TARVOSA_OP_RETURN)
           .label("sub")
           .ops({TARVOSA_OP_ASTORE_0, TARVOSA_OP_ALOAD_0});
     },
     "Bad type in local variable: jsr/ret pc #0 cannot be assigned to any reference type", "()V",
     ACC_STATIC, 4, 4, 49},
    {"a wrong invokeinterface count",
     [](A& a, P& p) {
       // The method has no parameters, so the count, which includes the object, should be 1; the
       // row writes 2.
       a.op(TARVOSA_OP_ACONST_NULL)
           .with(TARVOSA_OP_INVOKEINTERFACE, p.interfaceMethod("t/I", "m", "()V"));
       a.u1(2).u1(0).op(TARVOSA_OP_RETURN);
     },
     "inconsistent args count operand in invokeinterface"},
    {"a non-zero fourth invokeinterface byte",
     [](A& a, P& p) {
       // Here the count of 1 is right, which leaves the last byte as the only thing to refuse.
       a.op(TARVOSA_OP_ACONST_NULL)
           .with(TARVOSA_OP_INVOKEINTERFACE, p.interfaceMethod("t/I", "m", "()V"));
       a.u1(1).u1(1).op(TARVOSA_OP_RETURN);
     },
     "fourth operand byte of invokeinterface must be zero"},
    {"<init> through invokevirtual",
     [](A& a, P& p) {
       a.op(TARVOSA_OP_ACONST_NULL)
           .with(TARVOSA_OP_INVOKEVIRTUAL, p.method("t/Other", "<init>", "()V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "illegal call to internal method <init>"},
    {"<clinit> invoked",
     [](A& a, P& p) {
       a.with(TARVOSA_OP_INVOKESTATIC, p.method("t/Other", "<clinit>", "()V"))
           .op(TARVOSA_OP_RETURN);
     },
     "illegal call to internal method <clinit>"},
    {"i2b of a reference",
     [](A& a, P&) {
       a.ops({TARVOSA_OP_ALOAD_0, TARVOSA_OP_I2B, TARVOSA_OP_POP, TARVOSA_OP_RETURN});
     },
     "Bad type on operand stack: java/lang/String cannot be assigned to int",
     "(Ljava/lang/String;)V"},
    {"a branch into an instruction",
     [](A& a, P&) {
       // The offset is written by hand: the sipush is at 3 with its operand at 4 and 5, so the
       // goto lands on the operand's first byte.
       a.op(TARVOSA_OP_GOTO).u2(4).op(TARVOSA_OP_SIPUSH).u2(0).op(TARVOSA_OP_RETURN);
     },
     "jump to 4 inside an instruction at pc 0"},
    {"a type check that loads a missing class",
     [](A& a, P& p) {
       // Passing a String where t/Missing is wanted makes the verifier ask for that class, so this
       // failure comes from load() and not from failTest.
       a.with(TARVOSA_OP_LDC_W, p.string("s"));
       a.with(TARVOSA_OP_INVOKESTATIC, p.method("t/Self", "take", "(Lt/Missing;)V"));
       a.op(TARVOSA_OP_RETURN);
     },
     "no class t/Missing"},
};

// EXPECT_EQ does not stop the loop, so one failing row does not hide the rest, and the row's name
// is printed with it.
TEST_F(VerifierCore, PartEdgeCases) {
  for (const Case& c : kPartCases) EXPECT_EQ(run(c), c.expected) << c.name;
}

TEST_F(VerifierCore, Mends) {
  for (const Case& c : kMendCases) EXPECT_EQ(run(c), c.expected) << c.name;
}

// Methods without code: skipped when abstract or native, refused otherwise.
TEST_F(VerifierCore, MethodsWithoutCode) {
  // The function is null in these rows; run() is given false and does not call it.
  Case abstractMethod = {"abstract", nullptr, "accepted", "()V", ACC_ABSTRACT};
  Case nativeMethod = {"native", nullptr, "accepted", "()V", ACC_NATIVE};
  Case plain = {"plain", nullptr, "no code found", "()V", ACC_PUBLIC};
  for (const Case& c : {abstractMethod, nativeMethod, plain})
    EXPECT_EQ(run(c, false), c.expected) << c.name;
}

}  // namespace
