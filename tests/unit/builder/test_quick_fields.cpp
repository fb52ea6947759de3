// Quick loads of the receiver's fields: the form and offset of each field type, the sites left
// alone (local 0 no receiver, a jump or handler at the getfield, classes the boot loader does
// not define), and the rewritten code in the written image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <list>

#include "builder_fixture.h"
#include "bytes.h"
#include "quick_fields.h"
#include "rom_reader.h"
#include "rom_writer.h"

namespace {

// Each test loads an image, lets one call of builder::quickenSelfFieldLoads rewrite it in place,
// then looks at the bytes of chosen fixture methods. A site is an aload_0 followed by a getfield;
// when quickened, its four bytes become TARVOSA_OP_QUICK_SELF, a form and a 16-bit operand, so no
// later pc moves. Tests that need special code give methods new bytes between load and the
// rewrite, one method per case, so that a single pass covers all their cases. The last test
// follows a rewritten method through the ROM writer and reader.
class QuickFields : public ::testing::Test {
 protected:
  // The fixtures, boot classes or not, over rt.jar's classes (Object above all).
  void load(bool boot) {
    path.addEntry(FIXTURE_CLASSES, boot);
    path.addPath(TARVOSA_RT_JAR, true);
    image = builder::loadImage(path);
    // readA starts with aload_0, getfield and the index's high and low bytes, so bytes 2 and 3 are
    // the Fieldref index. It must be taken here, before quickening puts a field offset in the same
    // two bytes.
    std::span<const uint8_t> readA = code("fixture/Quick", "readA");
    fieldA = {readA[2], readA[3]};
  }
  // Finds a method by name alone, so the first of several overloads wins. A name the class lacks
  // throws, which fails the test instead of checking nothing.
  builder::Member& method(const char* cls, const char* name) {
    for (builder::Member& m : image.classes[image.find(cls)].cf.methods)
      if (m.name == name) return m;
    throw std::runtime_error(name);
  }
  std::span<const uint8_t> code(const char* cls, const char* name) {
    return method(cls, name).code->bytecode;
  }
  // Gives the method new code: prefix, then aload_0; getfield a; ireturn.
  size_t replaceCode(const char* name, std::vector<uint8_t> prefix) {
    std::vector<uint8_t>& bytes = codes.emplace_back(std::move(prefix));
    // The pc of the aload_0: a two-byte prefix gives 2, an empty one 0. Only field a is loaded,
    // whichever method's code is replaced.
    size_t site = bytes.size();
    bytes.insert(bytes.end(), {TARVOSA_OP_ALOAD_0, TARVOSA_OP_GETFIELD, fieldA[0], fieldA[1],
                               TARVOSA_OP_IRETURN});
    method("fixture/Quick", name).code->bytecode = bytes;
    return site;
  }

  builder::ClassPath path{nullptr};
  builder::Image image;
  std::array<uint8_t, 2> fieldA;  // readA's Fieldref index
  // A list never moves its elements, so a span over one method's bytes stays valid while code for
  // further methods is added.
  std::list<std::vector<uint8_t>> codes;
};

TEST_F(QuickFields, EachFieldTypeTakesItsFormAndItsPlacedOffset) {
  load(true);
  builder::quickenSelfFieldLoads(image);
  // Placed as the VM places them: c 12, a word 4, d 14, f 20, b words 7-8, e word 6 (passed
  // over for b), g 13, h word 9, k words 11-12, p word 10; Sub's s word 13.
  struct Case {
    const char* cls;
    const char* method;
    uint8_t form;
    // Counted in units that depend on the form: bytes for BYTE, two-byte units for CHAR and SHORT,
    // four-byte words for INT, LONG and REF. So d at byte 14 gives 7 and f at byte 20 gives 10,
    // while the long b gives its first word, 7.
    int32_t operand;
  } cases[] = {
      {"fixture/Quick", "readC", TARVOSA_OP_QUICK_BYTE, 12},
      {"fixture/Quick", "readA", TARVOSA_OP_QUICK_INT, 4},
      {"fixture/Quick", "readD", TARVOSA_OP_QUICK_CHAR, 7},
      {"fixture/Quick", "readF", TARVOSA_OP_QUICK_SHORT, 10},
      {"fixture/Quick", "readB", TARVOSA_OP_QUICK_LONG, 7},
      {"fixture/Quick", "readE", TARVOSA_OP_QUICK_REF, 6},
      {"fixture/Quick", "readG", TARVOSA_OP_QUICK_BYTE, 13},
      {"fixture/Quick", "readH", TARVOSA_OP_QUICK_INT, 9},
      {"fixture/Quick", "readK", TARVOSA_OP_QUICK_LONG, 11},
      {"fixture/Quick", "readP", TARVOSA_OP_QUICK_INT, 10},
      {"fixture/Quick$Sub", "readS", TARVOSA_OP_QUICK_INT, 13},
      {"fixture/Quick$Sub", "readInherited", TARVOSA_OP_QUICK_INT, 4},
  };
  for (const Case& c : cases) {
    std::span<const uint8_t> b = code(c.cls, c.method);
    // The operand is stored high byte first: 12 becomes 0, 12. readInherited must get the same 4
    // as readA, since a subclass keeps the offsets of inherited fields.
    EXPECT_EQ(
        std::vector<uint8_t>(b.begin(), b.begin() + 4),
        (std::vector<uint8_t>{TARVOSA_OP_QUICK_SELF, c.form, static_cast<uint8_t>(c.operand >> 8),
                              static_cast<uint8_t>(c.operand)}))
        << c.method;
  }
}

TEST_F(QuickFields, SitesWhereLocal0IsNoReceiverOrAJumpLandsOnTheGetfieldStay) {
  load(true);
  builder::quickenSelfFieldLoads(image);
  for (const char* name : {"either", "peek", "other"}) {
    std::span<const uint8_t> b = code("fixture/Quick", name);
    EXPECT_EQ(std::count(b.begin(), b.end(), TARVOSA_OP_QUICK_SELF), 0) << name;
    // The getfield must still be there, otherwise the zero count above would also hold for a
    // method that loads no field.
    EXPECT_NE(std::find(b.begin(), b.end(), TARVOSA_OP_GETFIELD), b.end()) << name;
  }
}

TEST_F(QuickFields, AnyStoreToLocal0KeepsTheMethodsCode) {
  load(true);
  struct Case {
    const char* what;
    // Instructions placed before the site, as class-file opcodes. In the wide astore 256 case the
    // index bytes are 1, 0: a scan that looked at the low byte alone would take it for local 0.
    std::vector<uint8_t> prefix;
    bool quick;
  } cases[] = {
      {"astore_0", {0x2B, 0x4B}, false},
      {"astore 0", {0x2B, 0x3A, 0}, false},
      {"wide astore 0", {0x2B, 0xC4, 0x3A, 0, 0}, false},
      {"istore_0", {0x03, 0x3B}, false},
      {"lstore_0", {0x09, 0x3F}, false},
      {"dstore 0", {0x0E, 0x39, 0}, false},
      {"iinc 0", {0x84, 0, 1}, false},
      {"wide iinc 0", {0xC4, 0x84, 0, 0, 0, 1}, false},
      {"astore_1", {0x2B, 0x4C}, true},
      {"wide astore 256", {0x2B, 0xC4, 0x3A, 1, 0}, true},
      {"iinc 1", {0x84, 1, 1}, true},
  };
  std::vector<size_t> sites;
  const char* methods[] = {"readC", "readA", "readD", "readF", "readB", "readE",
                           "readG", "readH", "readK", "readP", "either"};
  // Each case needs a method of its own, because all the replaced codes are in place before the
  // single rewrite.
  ASSERT_LE(std::size(cases), std::size(methods));
  for (size_t i = 0; i < std::size(cases); i++)
    sites.push_back(replaceCode(methods[i], cases[i].prefix));
  builder::quickenSelfFieldLoads(image);
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(code("fixture/Quick", methods[i])[sites[i]] == TARVOSA_OP_QUICK_SELF, cases[i].quick)
        << cases[i].what;
}

TEST_F(QuickFields, HandlerBoundsAndSwitchTargetsAtTheGetfieldKeepTheSite) {
  load(true);
  struct HandlerCase {
    // The replaced code has aload_0 at 0, getfield at 1 and ireturn at 4. The last three rows put
    // the start, the end and the handler in turn on pc 1, which a quick load would turn into the
    // middle of one instruction; the first row touches only 0 and 4.
    uint16_t start, end, handler;
    bool quick;
  } handlers[] = {{0, 4, 4, true}, {1, 4, 4, false}, {0, 1, 4, false}, {0, 4, 1, false}};
  const char* methods[] = {"readC", "readA", "readD", "readF"};
  for (size_t i = 0; i < std::size(handlers); i++) {
    replaceCode(methods[i], {});
    const HandlerCase& h = handlers[i];
    method("fixture/Quick", methods[i]).code->handlers = {{h.start, h.end, h.handler, 0}};
  }
  // iconst_0; a switch at pc 1 whose operands start at pc 4 and end at 20; the site at 20.
  struct SwitchCase {
    uint8_t op;
    // Offsets count from the switch's own pc, 1: 19 leads to 20, the aload_0, and 20 leads to 21,
    // the getfield. Default and case target are tried separately, as either alone must keep the
    // site.
    int32_t defaultOffset, caseOffset;
    bool quick;
  } switches[] = {{0xAA, 19, 19, true}, {0xAA, 19, 20, false}, {0xAA, 20, 19, false},
                  {0xAB, 19, 19, true}, {0xAB, 19, 20, false}, {0xAB, 20, 19, false}};
  const char* switchMethods[] = {"readB", "readE", "readG", "readH", "readK", "readP"};
  auto be = [](int32_t v) {
    return std::vector<uint8_t>{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  };
  for (size_t i = 0; i < std::size(switches); i++) {
    const SwitchCase& s = switches[i];
    // tableswitch: default, low 0, high 0, one offset; lookupswitch: default, one pair (0, offset).
    std::vector<uint8_t> prefix = {0x03, s.op, 0, 0};
    // Four words follow the padding. The second is the low bound 0 for tableswitch but the pair
    // count 1 for lookupswitch; the third is the high bound 0 or the key 0.
    for (int32_t word : {s.defaultOffset, s.op == 0xAA ? 0 : 1, 0, s.caseOffset}) {
      std::vector<uint8_t> bytes = be(word);
      prefix.insert(prefix.end(), bytes.begin(), bytes.end());
    }
    // One iconst_0, the opcode, two padding bytes and four words make 20 bytes. The offsets in the
    // table above are right only for a site at 20.
    ASSERT_EQ(replaceCode(switchMethods[i], prefix), 20u);
  }
  builder::quickenSelfFieldLoads(image);
  for (size_t i = 0; i < std::size(handlers); i++)
    EXPECT_EQ(code("fixture/Quick", methods[i])[0] == TARVOSA_OP_QUICK_SELF, handlers[i].quick)
        << i;
  for (size_t i = 0; i < std::size(switches); i++)
    EXPECT_EQ(code("fixture/Quick", switchMethods[i])[20] == TARVOSA_OP_QUICK_SELF,
              switches[i].quick)
        << i;
}

// A switch cut short: its operands are never read past the code.
TEST_F(QuickFields, CodeEndingInsideASwitchIsRefused) {
  load(true);
  // A lone tableswitch opcode: the code ends before its padding and operands.
  method("fixture/Quick", "readA").code->bytecode = codes.emplace_back(std::vector<uint8_t>{0xAA});
  try {
    builder::quickenSelfFieldLoads(image);
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    ADD_FAILURE() << "accepted";
  } catch (const builder::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("runs past the code"), std::string::npos) << e.what();
  }
}

TEST_F(QuickFields, ClassesOutsideTheBootLoaderKeepTheirCode) {
  load(false);
  // A count above zero shows that the pass did rewrite sites, so the unchanged fixture code below
  // is due to its loader and not to a pass that did nothing.
  EXPECT_GT(builder::quickenSelfFieldLoads(image), 0);  // rt.jar's
  EXPECT_EQ(code("fixture/Quick", "readA")[0], TARVOSA_OP_ALOAD_0);
  EXPECT_EQ(code("fixture/Quick$Sub", "readInherited")[0], TARVOSA_OP_ALOAD_0);
}

TEST_F(QuickFields, TheWrittenImageHoldsTheQuickLoad) {
  load(true);
  EXPECT_GT(builder::quickenSelfFieldLoads(image), 0);
  builder::Findings findings;
  builder::computeMethodTables(image, findings);
  int32_t quick = image.find("fixture/Quick");
  std::vector<uint8_t> blob = builder::writeRomClass(image, quick, {});
  builder::RomClass rom = builder::decodeRomClass(blob, "fixture/Quick");
  // Stays false when no method is named readA, so a method missing from the decoded class fails
  // the test too. The code pointer is tested before its bytes are read.
  bool found = false;
  for (const builder::RomMember& m : rom.methods)
    if (rom.nameAndType(m.nameAndType).first == "readA")
      found = m.code && m.code->bytecode[0] == TARVOSA_OP_QUICK_SELF &&
              m.code->bytecode[1] == TARVOSA_OP_QUICK_INT;
  EXPECT_TRUE(found);
}

}  // namespace
