// The boot class path in a temporary directory: directories and jars (stored and deflated entries,
// made here) searched in order through the boot class source, entries that are missing, empty or
// corrupt, and names and files that must not be read.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "class_writer.h"
#include "classes_fixture.h"
#include "tarvosa/vm.h"

namespace {

struct ZipEntry {
  std::string name;
  std::vector<uint8_t> data;
  bool deflate;
};

void put2(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put4(std::vector<uint8_t>& v, uint32_t x) {
  put2(v, x & 0xFFFF);
  put2(v, x >> 16);
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
  z_stream z = {};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, data.size()));
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A zip file: local headers with the data, the central directory, its end record.
std::vector<uint8_t> zipOf(const std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> out, directory;
  for (const ZipEntry& e : entries) {
    std::vector<uint8_t> body = e.deflate ? deflated(e.data) : e.data;
    uint32_t crc = static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    uint32_t offset = static_cast<uint32_t>(out.size());
    auto header = [&](std::vector<uint8_t>& v, bool central) {
      put4(v, central ? 0x02014b50 : 0x04034b50);
      if (central) put2(v, 20);
      put2(v, 20);
      put2(v, 0);
      put2(v, e.deflate ? 8 : 0);
      put4(v, 0);  // time and date
      put4(v, crc);
      put4(v, static_cast<uint32_t>(body.size()));
      put4(v, static_cast<uint32_t>(e.data.size()));
      put2(v, static_cast<uint32_t>(e.name.size()));
      put2(v, 0);
      if (central) {
        for (int i = 0; i < 4; i++) put2(v, 0);  // comment, disk, attributes
        put2(v, 0);
        put4(v, offset);
      }
      v.insert(v.end(), e.name.begin(), e.name.end());
    };
    header(out, false);
    out.insert(out.end(), body.begin(), body.end());
    header(directory, true);
  }
  uint32_t start = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put4(out, 0x06054b50);
  put4(out, 0);
  put2(out, static_cast<uint32_t>(entries.size()));
  put2(out, static_cast<uint32_t>(entries.size()));
  put4(out, static_cast<uint32_t>(directory.size()));
  put4(out, start);
  put2(out, 0);
  return out;
}

// A class with one field, whose name tells which copy was read.
std::vector<uint8_t> classFile(const std::string& name, const std::string& field = "f") {
  ClassWriter w(name);
  w.field(0x0001, field, "I");
  return w.bytes();
}

class ClassPath : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    char pattern[] = "/tmp/tarvosa-classpath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    v.vm->config.bootClassSource = tarvosaLoader_findOnClassPath;
  }
  void TearDown() override {
    v.vm->bootClassPathEntries = NULL;
    ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    ClassesTest::TearDown();
  }

  std::string path(const std::string& relative) { return root + "/" + relative; }
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::string full = path(relative);
    ASSERT_EQ(system(("mkdir -p \"$(dirname '" + full + "')\"").c_str()), 0);
    std::ofstream(full, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void usePath(const std::string& text) {
    TarvosaObject list = NULL;
    ASSERT_EQ(tarvosaLoader_parseClassPath(ct, text.c_str(), &list), 0);
    v.vm->bootClassPathEntries = v.keep(list);
  }
  int entries() {
    int n = 0;
    TarvosaObject list = v.vm->bootClassPathEntries;
    for (TarvosaObject e = tarvosaGC_listFirst(list); e != NULL; e = tarvosaGC_listNext(list, e))
      n++;
    return n;
  }
  // Whether the boot class source finds a class file of the name.
  bool found(const char* name) {
    TarvosaObject rider = NULL;
    EXPECT_EQ(tarvosaLoader_findOnClassPath(ct, name, &rider), 0) << name << v.message();
    return rider != NULL;
  }
  // The field name of the class the boot loader defined from the path, "" when none.
  std::string loadedField(const std::string& name) {
    TarvosaObject cls = NULL;
    if (v.load(name, &cls) != 0) return "";
    TarvosaUTF8 fieldName, descriptor;
    tarvosaClass_getMemberNameAndSignature(ct, tarvosaClass_firstField(cls), &fieldName,
                                           &descriptor);
    return v.text(fieldName);
  }

  std::string root;
};

TEST_F(ClassPath, JarsWithStoredAndDeflatedEntries) {
  write("app.jar", zipOf({{"a/Stored.class", classFile("a/Stored", "stored"), false},
                          {"a/Deflated.class", classFile("a/Deflated", "deflated"), true}}));
  usePath(path("app.jar"));
  EXPECT_EQ(loadedField("a/Stored"), "stored");
  EXPECT_EQ(loadedField("a/Deflated"), "deflated");
  EXPECT_FALSE(found("a/Missing"));
}

TEST_F(ClassPath, TheFirstEntryWins) {
  write("one/p/C.class", classFile("p/C", "one"));
  write("two/p/C.class", classFile("p/C", "two"));
  write("two/p/D.class", classFile("p/D", "two"));
  write("lib.JAR", zipOf({{"p/D.class", classFile("p/D", "jar"), true}}));
  usePath(path("one") + ":" + path("two") + ":" + path("lib.JAR"));
  EXPECT_EQ(loadedField("p/C"), "one");
  EXPECT_EQ(loadedField("p/D"), "two");
}

TEST_F(ClassPath, MissingDirectoriesAndEmptySegmentsAreSkipped) {
  write("dir/Q.class", classFile("Q", "dir"));
  usePath("::" + path("missing") + "::" + path("dir") + ":");
  EXPECT_EQ(entries(), 2);
  EXPECT_EQ(loadedField("Q"), "dir");
}

TEST_F(ClassPath, ACorruptJarIsDisabledAfterItsFirstFailure) {
  write("bad.jar", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  write("dir/X.class", classFile("X"));
  usePath(path("bad.jar") + ":" + path("dir"));
  EXPECT_TRUE(found("X"));
  // A good jar in its place later is not read: the entry stays disabled.
  write("bad.jar", zipOf({{"Y.class", classFile("Y"), false}}));
  EXPECT_FALSE(found("Y"));
  EXPECT_TRUE(found("X"));
}

TEST_F(ClassPath, NamesOutsideTheirDirectoryAndFilesThatAreNoClassFilesAreNotRead) {
  write("outside.class", classFile("outside"));
  write("dir/a/b.class", classFile("a/b"));
  write("other/A.class", classFile("A", "other"));
  ASSERT_EQ(mkfifo(path("dir/A.class").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(path("dir/Dir.class").c_str(), 0700), 0);
  usePath(path("dir") + ":" + path("other"));
  EXPECT_TRUE(found("a/b"));
  for (const char* name : {"../outside", "a/../a/b", "a/./b", "a//b", "/a/b", "a/b/", "a\\b", "."})
    EXPECT_FALSE(found(name)) << name;
  EXPECT_FALSE(found("Dir"));
  // The FIFO is passed over without blocking, and the next entry's class file is read.
  EXPECT_EQ(loadedField("A"), "other");
}

TEST_F(ClassPath, AJoinedPathThatDoesNotFitIsNotFound) {
  std::string longDirectory = path("dir");
  while (longDirectory.size() < 3900) longDirectory += "/.";
  std::string name(200, 'n');
  write("dir/" + name + ".class", classFile(name));
  usePath(longDirectory);
  EXPECT_FALSE(found(name.c_str()));
  usePath(path("dir"));
  EXPECT_TRUE(found(name.c_str()));
}

}  // namespace
