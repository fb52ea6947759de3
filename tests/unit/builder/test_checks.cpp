// Build-time checks: the shared instance layout, the fixed layouts of the VM's own classes and
// the closed-world link check.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder_fixture.h"
#include "checks.h"
#include "image.h"
#include "tarvosa/field_layout.h"
#include "tarvosa/field_placement.h"

namespace {

std::vector<int32_t> place(TarvosaFieldLayout* l, const char* types) {
  std::vector<int32_t> offsets;
  for (const char* t = types; *t != 0; t++) offsets.push_back(tarvosaFieldLayout_place(l, *t));
  return offsets;
}

// The classes of one directory; the image reads its class files from the class path.
struct DirectoryImage {
  explicit DirectoryImage(const char* directory) {
    path.addEntry(directory, true);
    image = builder::loadImage(path);
  }
  builder::ClassPath path{nullptr};
  builder::Image image;
};

builder::Findings findingsOf(const builder::Image& image) {
  builder::Findings findings;
  builder::checkImage(image, findings);
  return findings;
}

bool hasFinding(const builder::Findings& f, const std::string& text) {
  return std::any_of(f.lines().begin(), f.lines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace

TEST(FieldLayout, SmallFieldsFillFreeSlotsAndLongsTakeAlignedPairs) {
  // Word 5 sits at an odd position and words 6 and 7 lie in different blocks.
  TarvosaFieldLayout l = tarvosaFieldLayout_start(false, 0);
  EXPECT_EQ(place(&l, "BIBSJ"), (std::vector<int32_t>{12, 16, 13, 14, 28}));
  uint32_t layout = tarvosaFieldLayout_finish(&l, 0x3800000);
  EXPECT_EQ(layout, 0x3800000u | 9);
  // A subclass inherits free slots that lie within the first 16 bytes.
  TarvosaFieldLayout s = tarvosaFieldLayout_start(false, 0);
  place(&s, "B");
  uint32_t superLayout = tarvosaFieldLayout_finish(&s, 0);
  EXPECT_EQ(superLayout,
            4u | (7u << TARVOSA_LAYOUT_HALF_SHIFT) | (13u << TARVOSA_LAYOUT_BYTE_SHIFT));
  TarvosaFieldLayout sub = tarvosaFieldLayout_start(true, superLayout);
  EXPECT_EQ(place(&sub, "ZCI"), (std::vector<int32_t>{13, 14, 16}));
  EXPECT_EQ(tarvosaFieldLayout_place(&sub, 'V'), -1);
}

TEST(FieldLayout, WordPairsFollowTheBlockTree) {
  const int32_t pairs[] = {4, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 31, 33};
  const int32_t notPairs[] = {3, 5, 6, 8, 10, 12, 14, 20, 22, 24, 26, 32, 48};
  for (int32_t l : pairs) EXPECT_TRUE(tarvosaFieldLayout_isWordPair(l)) << l;
  for (int32_t l : notPairs) EXPECT_FALSE(tarvosaFieldLayout_isWordPair(l)) << l;
}

TEST(Checks, ReferencesThatNoLongerResolveAreReported) {
  DirectoryImage fixture(FIXTURE_CLASSES);
  builder::Image& image = fixture.image;
  EXPECT_FALSE(hasFinding(findingsOf(image), "does not resolve"));
  // Base as the root of its hierarchy, without its field count and its constructor.
  builder::ImageClass& base = image.classes[image.find("fixture/Base")];
  base.cf.superClass = 0;
  base.superIndex = builder::NO_CLASS;
  std::erase_if(base.cf.fields, [](const builder::Member& m) { return m.name == "count"; });
  std::erase_if(base.cf.methods, [](const builder::Member& m) { return m.name == "<init>"; });
  builder::Findings findings = findingsOf(image);
  EXPECT_TRUE(
      hasFinding(findings, "fixture/Circle: field fixture/Circle.count:I does not resolve"));
  EXPECT_TRUE(hasFinding(findings, "fixture/Base: field fixture/Base.count:I does not resolve"));
  EXPECT_TRUE(
      hasFinding(findings, "fixture/Circle: method fixture/Base.<init>:()V does not resolve"));
}

// The VM's own classes as compiled: a field that moved, one that is gone and a class whose size
// or reference map changed are each reported against the fixed layouts.
TEST(Checks, FixedLayoutsThatChangedAreReported) {
  DirectoryImage classlib(CLASSLIB_CLASSES);
  builder::Image& image = classlib.image;
  builder::Findings clean = findingsOf(image);
  for (const char* text : {"offset is", "is missing", "layout changed"})
    EXPECT_FALSE(hasFinding(clean, text)) << text;
  auto fields = [&](const char* name) -> std::vector<builder::Member>& {
    return image.classes[image.find(name)].cf.fields;
  };
  auto drop = [&](const char* cls, const char* field) {
    std::erase_if(fields(cls), [&](const builder::Member& m) { return m.name == field; });
  };
  // Thread's name one word later; MemoryArea without its last field, ReferenceQueue without its
  // head; Class with one reference word fewer.
  std::vector<builder::Member>& thread = fields("java/lang/Thread");
  auto name = std::find_if(thread.begin(), thread.end(),
                           [](const builder::Member& m) { return m.name == "name"; });
  ASSERT_NE(name, thread.end());
  std::iter_swap(name, name + 1);
  drop("javax/realtime/MemoryArea", "isStacked");
  drop("java/lang/ref/ReferenceQueue", "head");
  for (builder::Member& m : fields("java/lang/Class"))
    if (m.name == "cache") m.descriptor = "I";
  builder::Findings findings = findingsOf(image);
  for (const char* text : {
           "java/lang/Thread: name offset is 8, expected 7",
           "javax/realtime/MemoryArea: layout changed: size 24 (expected 25), refs 15636514",
           "java/lang/ref/ReferenceQueue: instance field head Ljava/lang/ref/Reference; is missing",
           "java/lang/Class: instance field cache Ljava/lang/Object; is missing",
           "java/lang/Class: layout changed: size 28 (expected 28), refs 57324762 (expected "
           "65713370)",
       })
    EXPECT_TRUE(hasFinding(findings, text)) << text;
}
