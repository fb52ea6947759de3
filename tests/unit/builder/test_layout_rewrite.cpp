// Layout rewrites: the declared fields land after their anchors, in the written image too, and
// the layout check sees them at the VM's words.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder_fixture.h"
#include "checks.h"
#include "layout_rewrite.h"
#include "rom_reader.h"
#include "rom_writer.h"

namespace {

// Two tests run rewriteLayouts over a loaded image and compare the resulting field order by name.
// The first applies a small table to the fixture classes, then writes one class out and decodes it
// again. The second applies the builder's own table to the runtime jar and runs checkImage on the
// result. Both read the order through instanceFields, which skips static fields.
std::vector<std::string> instanceFields(const builder::ClassFile& cf) {
  std::vector<std::string> names;
  for (const builder::Member& f : cf.fields)
    if ((f.access & builder::ACC_STATIC) == 0) names.push_back(std::string(f.name));
  return names;
}

// Columns are class, anchor, field to place after it, descriptor and access. Only the third row
// yields a finding; the second is passed over silently, so flags stays ahead of count.
constexpr builder::LayoutRewrite FIXTURE_REWRITES[] = {
    {"fixture/Base", "flags", "extra", "[I", builder::ACC_PRIVATE},
    {"fixture/Base", "count", "flags", "B", builder::ACC_PRIVATE},          // declared already
    {"fixture/Circle", "noSuchField", "other", "I", builder::ACC_PRIVATE},  // no anchor
};

}  // namespace

TEST(LayoutRewrite, FieldFollowsItsAnchorAndSurvivesTheImageWriter) {
  builder::ClassPath path(nullptr);  // holds the bytes the image's classes point into
  path.addEntry(FIXTURE_CLASSES, true);
  builder::Image image = builder::loadImage(path);
  builder::Findings findings;
  builder::rewriteLayouts(image, FIXTURE_REWRITES, findings);
  int32_t base = image.find("fixture/Base");
  EXPECT_EQ(instanceFields(image.classes[base].cf),
            (std::vector<std::string>{"flags", "extra", "count", "total", "names"}));
  ASSERT_EQ(findings.lines().size(), 1u);
  EXPECT_EQ(findings.lines()[0],
            "fixture/Circle: layout rewrite: no instance field noSuchField to put other after");

  builder::Findings tables;
  builder::computeMethodTables(image, tables);
  std::vector<uint8_t> blob = builder::writeRomClass(image, base, {});  // rom points into it
  builder::RomClass rom = builder::decodeRomClass(blob, "fixture/Base");
  std::vector<std::pair<std::string_view, std::string_view>> written;
  for (const builder::RomMember& f : rom.fields) written.push_back(rom.nameAndType(f.nameAndType));
  // The pair may stand at any position here; order was compared on the class file above.
  EXPECT_NE(std::find(written.begin(), written.end(),
                      std::pair<std::string_view, std::string_view>{"extra", "[I"}),
            written.end());
}

TEST(LayoutRewrite, TheVMsRewritesNameRtJarFieldsAfterTheirAnchors) {
  builder::ClassPath path(nullptr);
  path.addPath(TARVOSA_RT_JAR, true);
  builder::Image image = builder::loadImage(path);
  builder::Findings findings;
  builder::rewriteLayouts(image, builder::layoutRewrites(), findings);
  // Must hold before checkImage adds its lines to the same list: a missing anchor would show up
  // here.
  EXPECT_TRUE(findings.lines().empty());
  builder::checkImage(image, findings);
  // Findings about other classes are tolerated.
  for (const std::string& line : findings.lines()) {
    EXPECT_FALSE(line.starts_with("java/lang/Throwable:")) << line;
    EXPECT_FALSE(line.starts_with("java/lang/invoke/MemberName:")) << line;
  }
  std::vector<std::string> member =
      instanceFields(image.classes[image.find("java/lang/invoke/MemberName")].cf);
  auto resolution = std::find(member.begin(), member.end(), "resolution");
  // Stops the test here, since the next line dereferences past this iterator.
  ASSERT_NE(resolution, member.end());
  EXPECT_EQ(*(resolution + 1), "feature");
}
