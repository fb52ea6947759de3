// Build-time checks: the shared instance layout and the closed-world link check.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder_fixture.h"
#include "checks.h"
#include "image.h"
#include "tarvosa/field_layout.h"

namespace {

std::vector<int32_t> place(TarvosaFieldLayout* l, const char* types) {
  std::vector<int32_t> offsets;
  for (const char* t = types; *t != 0; t++) offsets.push_back(tarvosaFieldLayout_place(l, *t));
  return offsets;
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
  builder::ClassPath path(nullptr);
  path.addEntry(FIXTURE_CLASSES, true);
  builder::Image image = builder::loadImage(path);
  builder::Findings clean;
  builder::checkImage(image, clean);
  EXPECT_FALSE(hasFinding(clean, "does not resolve"));
  // Base as the root of its hierarchy, without its field count and its constructor.
  builder::ImageClass& base = image.classes[image.find("fixture/Base")];
  base.cf.superClass = 0;
  base.superIndex = builder::NO_CLASS;
  std::erase_if(base.cf.fields, [](const builder::Member& m) { return m.name == "count"; });
  std::erase_if(base.cf.methods, [](const builder::Member& m) { return m.name == "<init>"; });
  builder::Findings findings;
  builder::checkImage(image, findings);
  EXPECT_TRUE(
      hasFinding(findings, "fixture/Circle: field fixture/Circle.count:I does not resolve"));
  EXPECT_TRUE(hasFinding(findings, "fixture/Base: field fixture/Base.count:I does not resolve"));
  EXPECT_TRUE(
      hasFinding(findings, "fixture/Circle: method fixture/Base.<init>:()V does not resolve"));
}
