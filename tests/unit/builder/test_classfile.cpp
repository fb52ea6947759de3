// Bad input to the builder: versions, truncated and corrupt class files, constant pools that
// would overflow, jars that are not zips, duplicate names. Each gets a clear error, no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "builder_fixture.h"
#include "bytes.h"
#include "classes/class_writer.h"
#include "classfile.h"
#include "image.h"
#include "rom_reader.h"
#include "rom_writer.h"
#include "tarvosa/rom.h"

using builder::BuildError;

namespace {

// Returns the message of the BuildError, or an empty string if the bytes parse. Another kind of
// exception is not caught and fails the test that called this.
std::string errorOf(const std::vector<uint8_t>& bytes) {
  try {
    builder::parseClassFile(bytes, "test.class");
  } catch (const BuildError& e) {
    return e.what();
  }
  return "";
}

// Makes the parent directories, so tests can name a class by its package path. The temporary
// stream closes the file before the function returns.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The image blob of the one class; throws BuildError on refusal.
std::vector<uint8_t> romBlobOf(const std::vector<uint8_t>& bytes) {
  builder::Image image;
  builder::ImageClass c;
  c.cf = builder::parseClassFile(bytes, "test.class");
  c.name = std::string(c.cf.name);
  image.classes.push_back(std::move(c));
  image.index();
  return builder::writeRomClass(image, 0, {});
}

// The class written alone and decoded again: the length of its blob.
size_t writeAlone(const std::vector<uint8_t>& bytes) {
  // Decoding the blob, and not just measuring it, also checks that the reader accepts what the
  // writer produced.
  return builder::decodeRomClass(romBlobOf(bytes), "test").length;
}

// A class "Big" with one int field "f" and a constant pool of count entries (padding Utf8s).
std::vector<uint8_t> classWithPool(uint32_t count) {
  // The count goes into the file as given and includes the unused entry 0, as the format wants: a
  // count of 65,534 means entries 1 to 65,533. It must be at least 7, because six entries are
  // written in any case.
  builder::ByteWriter w;
  w.u4(0xCAFEBABE);
  w.u2(0);
  w.u2(52);
  w.u2(count);
  auto utf8 = [&](const std::string& s) {
    w.u1(1);
    w.u2(static_cast<uint32_t>(s.size()));
    w.bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
  };
  // The order fixes the indexes used further down: 1 is the text Big, 2 its Class entry, 3 the
  // text java/lang/Object, 4 its Class entry, 5 the field name and 6 its descriptor.
  utf8("Big");
  w.u1(7), w.u2(1);
  utf8("java/lang/Object");
  w.u1(7), w.u2(3);
  utf8("f");
  utf8("I");
  // Each padding text contains its index, so no two are alike and merging equal strings could not
  // shrink the pool.
  for (uint32_t i = 7; i < count; i++) utf8("x" + std::to_string(i));
  // Access flags public and super, this class at entry 2, superclass at entry 4, no interfaces.
  w.u2(0x21), w.u2(2), w.u2(4), w.u2(0);
  // One field: no access flags, name at entry 5, descriptor at entry 6, no attributes. The line
  // after it gives zero methods and zero class attributes.
  w.u2(1), w.u2(0), w.u2(5), w.u2(6), w.u2(0);
  w.u2(0), w.u2(0);
  return std::move(w.buffer());
}

}  // namespace

TEST(ClassFile, VersionsUpToJava8AreRead) {
  struct Case {
    uint16_t major, minor;
    bool accepted;
  };
  // The minor version counts at the top of the range, where 52.1 is already above 52.0, while 51.3
  // is accepted. 45 is the oldest major version taken.
  const Case cases[] = {{52, 0, true},  {51, 3, true},  {45, 0, true},
                        {52, 1, false}, {53, 0, false}, {44, 0, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = fixtureBytes("fixture/Shape");
    bytes[4] = static_cast<uint8_t>(c.minor >> 8), bytes[5] = static_cast<uint8_t>(c.minor);
    bytes[6] = static_cast<uint8_t>(c.major >> 8), bytes[7] = static_cast<uint8_t>(c.major);
    std::string error = errorOf(bytes);
    EXPECT_EQ(error.empty(), c.accepted) << c.major << "." << c.minor << ": " << error;
    // A version that is too old, such as 44.0, gets the same wording as one that is too new.
    if (!c.accepted) {
      EXPECT_NE(error.find("is not supported (at most 52.0"), std::string::npos) << error;
    }
  }
}

TEST(ClassFile, EveryTruncationAndTrailingByteIsRefused) {
  std::vector<uint8_t> bytes = fixtureBytes("fixture/Circle");
  // Starts with an empty file and stops one byte short of the full length, so each cut really
  // lacks something.
  for (size_t n = 0; n < bytes.size(); n++) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_NE(errorOf(cut), "") << n;
  }
  bytes.push_back(0);
  EXPECT_NE(errorOf(bytes).find("1 bytes after the last attribute"), std::string::npos);
}

// Each corruption of Circle is either refused with its own message or written as a class that
// still reads back, carrying exactly the changed value.
TEST(ClassFile, CorruptBytesAreRefusedOrWrittenSafely) {
  const std::vector<uint8_t> original = fixtureBytes("fixture/Circle");
  using Check = std::function<bool(const builder::RomClass&)>;
  // The returned function keeps a view of the text and not a copy, so the text must outlive the
  // table of cases; string literals do.
  auto hasUtf8 = [](std::string_view text) {
    return [text](const builder::RomClass& rom) {
      for (const builder::RomEntry& e : rom.cp)
        if (e.tag == 1 && e.text == text) return true;
      return false;
    };
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> at;  // the first place holding these bytes
    int offset;               // from there to the changed byte
    uint8_t value;
    std::string refusal;  // empty: written
    Check written;
  };
  // The offset may point outside the pattern. For the pool count it is 5, the byte just after the
  // five searched; for the code length it is -1, the low byte of the length in front of the first
  // opcode. In name() the return at pc 2 becomes 0x11, sipush, whose two operand bytes would lie
  // beyond the code.
  const Case cases[] = {
      {"magic", {0xCA, 0xFE}, 0, 0x00, "corrupt class file: bad magic number at byte 4", {}},
      {"pool count below 256 made 0",
       {0x00, 0x00, 0x00, 0x34, 0x00},
       5,
       0x00,
       "corrupt class file: empty constant pool",
       {}},
      {"tag of entry 1",
       {0x0A, 0x00, 0x02, 0x00, 0x03},
       0,
       0xAF,
       "corrupt class file: illegal constant-pool tag 175",
       {}},
      {"class of Methodref 1 is a Utf8",
       {0x0A, 0x00, 0x02, 0x00, 0x03},
       2,
       0x04,
       "corrupt class file: constant-pool entry 1 refers to a wrong entry",
       {}},
      {"this class is a Utf8",
       {0x00, 0x31, 0x00, 0x08, 0x00, 0x02},
       3,
       0x04,
       "corrupt class file: constant-pool index 4 is not of tag 7",
       {}},
      {"field descriptor",
       {0x01, 0x00, 0x01, 'D'},
       3,
       'Q',
       "corrupt class file: bad descriptor Q of member radius",
       {}},
      {"code length of <init>",
       {0x2A, 0xB7, 0x00, 0x01},
       -1,
       0x00,
       "corrupt class file: code length 0",
       {}},
      {"opcode in <init>", {0x2A, 0xB7, 0x00, 0x01}, 1, 0xCB, "unknown opcode 203 at pc 1", {}},
      {"last opcode of name() wants operands",
       {0x12, 0x11, 0xB0},
       2,
       0x11,
       "instruction at pc 2 runs past the code",
       {}},
      {"text of a string constant", {'c', 'i', 'r', 'c', 'l', 'e'}, 5, 'E', "", hasUtf8("circlE")},
      {"class no longer final",
       {0x00, 0x31, 0x00, 0x08, 0x00, 0x02},
       1,
       0x21,
       "",
       [](const builder::RomClass& rom) { return (rom.access & 0x0011) == 0x0001; }},
  };
  for (const Case& c : cases) {
    auto found = std::search(original.begin(), original.end(), c.at.begin(), c.at.end());
    // The patterns rely on how javac lays out Circle, so after a change to that class a pattern
    // may no longer be found, and the case stops here before the position is used.
    ASSERT_NE(found, original.end()) << c.what;
    std::vector<uint8_t> bytes = original;
    bytes[static_cast<size_t>(found - original.begin() + c.offset)] = c.value;
    std::string refusal;
    try {
      std::vector<uint8_t> blob = romBlobOf(bytes);
      // Reached only if the bytes were parsed and written. A case that expects a refusal has no
      // check set, so c.written is false and the case fails here.
      EXPECT_TRUE(c.written && c.written(builder::decodeRomClass(blob, "test"))) << c.what;
    } catch (const BuildError& e) {
      refusal = e.what();
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "") << c.what;
    } else {
      // Searching backwards from position 0 can match only at the start, so the message has to
      // begin with the name of the class file.
      EXPECT_EQ(refusal.rfind("test.class", 0), 0u) << c.what << ": " << refusal;
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    }
  }
}

// javac writes line tables in pc order, so only a hand-made class shows that the writer sorts.
TEST(ClassFile, LineNumbersOutOfPcOrderAreWrittenSorted) {
  ClassWriter w("Lines");
  // Six nops and a return occupy pcs 0 to 6, so the four pcs of the line table are all starts of
  // instructions.
  const std::vector<uint8_t> nops = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb1};
  ClassWriter::Attribute table = ClassWriter::lineNumbers({{4, 30}, {0, 10}, {6, 40}, {2, 20}});
  w.method(0x0009, "run", "()V").attributes.push_back(w.code(0, 0, nops, {}, {table}));
  std::vector<uint8_t> blob = romBlobOf(w.bytes());
  builder::RomClass rom = builder::decodeRomClass(blob, "Lines");
  ASSERT_EQ(rom.methods.size(), 1u);
  // Both the code and its line table may be absent, so they are checked before the next line
  // dereferences them.
  ASSERT_TRUE(rom.methods[0].code && rom.methods[0].code->lines);
  std::vector<std::pair<int32_t, int32_t>> lines = *rom.methods[0].code->lines;
  ASSERT_EQ(lines.size(), 5u);  // and the sentinel
  lines.pop_back();
  EXPECT_EQ(lines, (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {2, 20}, {4, 30}, {6, 40}}));
}

// The reader prepares only image methods whose bits say they hold jsr (or invokedynamic).
TEST(ClassFile, MethodsWithJsrCarryTheSubroutinesBit) {
  ClassWriter w("Subroutines");
  // The jsr at pc 0 is three bytes long and jumps by 4, over the return at pc 3, to a subroutine
  // that stores the return address in local 1 and goes back through ret. The wide form is five
  // bytes long, so its return is at pc 5 and its offset is 6.
  const std::vector<uint8_t> jsr = {0xA8, 0x00, 0x04, 0xB1, 0x4C, 0xA9, 0x01},
                             jsrW = {0xC9, 0x00, 0x00, 0x00, 0x06, 0xB1, 0x4C, 0xA9, 0x01},
                             plain = {0x00, 0xB1};
  w.method(0x0009, "jsr", "()V").attributes.push_back(w.code(1, 2, jsr));
  w.method(0x0009, "jsrW", "()V").attributes.push_back(w.code(1, 2, jsrW));
  w.method(0x0009, "plain", "()V").attributes.push_back(w.code(0, 0, plain));
  builder::RomClass rom = builder::decodeRomClass(romBlobOf(w.bytes()), "Subroutines");
  ASSERT_EQ(rom.methods.size(), 3u);
  uint32_t expected[] = {TARVOSA_METHOD_ATTR_SUBROUTINES, TARVOSA_METHOD_ATTR_SUBROUTINES, 0};
  // The mask leaves other attribute bits out of the comparison.
  for (size_t i = 0; i < 3; i++)
    EXPECT_EQ(rom.methods[i].bits & TARVOSA_METHOD_ATTR_SUBROUTINES, expected[i]) << i;
}

TEST(ClassFile, ConstantPoolMayNotOutgrowSixteenBits) {
  // The field needs a NameAndType entry of its own: 65,534 entries leave room for it.
  EXPECT_GT(writeAlone(classWithPool(65534)), 0u);
  try {
    // A count of 65,535 is the largest that two bytes hold, so the class file itself is still
    // legal. The additional NameAndType entry would be number 65,536 and must be refused rather
    // than wrap to 0.
    writeAlone(classWithPool(65535));
    FAIL() << "the pool grew past 65,535 entries";
  } catch (const BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("would exceed 65,535 entries"), std::string::npos)
        << e.what();
  }
}

TEST(ClassPath, JarThatIsNoZipIsRefused) {
  ScratchDir dir("nozip");
  // The first four bytes are the signature of a zip directory entry, so a look at the opening
  // letters alone would take the file for a zip; the rest of the structure is absent.
  writeFile(dir.file("broken.jar"), {'P', 'K', 1, 2, 'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  builder::ClassPath path(nullptr);
  try {
    path.addEntry(dir.file("broken.jar"), true);
    FAIL() << "no error";
  } catch (const BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("broken.jar: not a zip file"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(path.addEntry(dir.file("missing.jar"), true), BuildError);
}

TEST(ClassPath, DeflatedJarHoldsTheSameClassesAsTheDirectory) {
  builder::ClassPath fromDir(nullptr), fromJar(nullptr);
  fromDir.addEntry(FIXTURE_CLASSES, true);
  fromJar.addEntry(FIXTURE_JAR, true);
  // With equal sizes, finding each name of the directory in the jar shows that both hold the same
  // set. A name the jar lacks makes at() throw, which fails the test.
  ASSERT_EQ(fromDir.classes().size(), fromJar.classes().size());
  for (const auto& [name, file] : fromDir.classes()) {
    const builder::SourceFile& other = fromJar.classes().at(name);
    EXPECT_TRUE(
        std::equal(file.bytes.begin(), file.bytes.end(), other.bytes.begin(), other.bytes.end()))
        << name;
  }
  // An entry that is not a class file is kept as a resource under its path in the jar.
  EXPECT_EQ(fromJar.resources().count("META-INF/MANIFEST.MF"), 1u);
}

TEST(ClassPath, FirstOfTwoClassesWinsAndVerboseSaysSo) {
  ScratchDir first("first"), second("second");
  std::vector<uint8_t> shape = fixtureBytes("fixture/Shape");
  writeFile(first.file("fixture/Shape.class"), shape);
  // The second Shape.class gets other contents, those of Named, so the length of the bytes kept
  // can tell which entry won. The mismatch goes unnoticed here, since the name inside the file is
  // checked when an image is loaded.
  writeFile(second.file("fixture/Shape.class"), fixtureBytes("fixture/Named"));
  std::ostringstream log;
  builder::ClassPath path(&log);
  path.addPath(first.path() + ":" + second.path(), true);
  ASSERT_EQ(path.classes().size(), 1u);
  EXPECT_EQ(path.classes().at("fixture/Shape").bytes.size(), shape.size());
  EXPECT_NE(
      log.str().find("duplicate class fixture/Shape in " + second.file("fixture/Shape.class") +
                     " ignored: first found in " + first.file("fixture/Shape.class")),
      std::string::npos)
      << log.str();
}

// A replaced class takes its nested classes along; the same nested classes stay when their outer
// class comes from their own entry.
TEST(ClassPath, NestedClassesOfAReplacedClassAreIgnored) {
  ScratchDir replacement("replacement"), library("library");
  // The replacement has Both without its nested class. Taking Both$1 from the library would pair
  // it with an outer class it was not compiled with.
  writeFile(replacement.file("fixture/Both.class"), fixtureBytes("fixture/Both"));
  for (const char* name : {"fixture/Both", "fixture/Both$1", "fixture/Shape"})
    writeFile(library.file(std::string(name) + ".class"), fixtureBytes(name));
  std::ostringstream log;
  builder::ClassPath replaced(&log);
  replaced.addPath(replacement.path() + ":" + library.path(), true);
  EXPECT_EQ(replaced.classes().count("fixture/Both$1"), 0u);
  EXPECT_EQ(replaced.classes().count("fixture/Shape"), 1u);
  EXPECT_EQ(replaced.classes().at("fixture/Both").origin, replacement.file("fixture/Both.class"));
  EXPECT_NE(
      log.str().find("nested class fixture/Both$1 in " + library.file("fixture/Both$1.class") +
                     " ignored: its outer class was replaced"),
      std::string::npos)
      << log.str();
  // The control: the same library without a replacement in front keeps Both$1, so it was the
  // replaced outer class that made it go.
  builder::ClassPath alone(nullptr);
  alone.addPath(library.path(), true);
  EXPECT_EQ(alone.classes().count("fixture/Both$1"), 1u);
}

TEST(ClassPath, ClassFileUnderAnotherNameIsRefused) {
  ScratchDir dir("misplaced");
  writeFile(dir.file("fixture/Other.class"), fixtureBytes("fixture/Shape"));
  builder::ClassPath path(nullptr);
  // Adding the directory must succeed, as it stands outside the expectation; the refusal comes
  // from loadImage, which compares the name in the class file with its path.
  path.addEntry(dir.path(), true);
  EXPECT_THROW(builder::loadImage(path), BuildError);
}
