// Layout rewrites. A new field's name and descriptor are Utf8 entries of the class's own pool,
// reused when the pool has them, so the image writer treats the field like any other.
#include "layout_rewrite.h"

#include <algorithm>

#include "bytes.h"

namespace builder {

namespace {

// Fields the VM alone writes: private, and transient so that serialisation skips them.
constexpr uint16_t ACC_TRANSIENT = 0x80;
constexpr uint16_t ACC_PRIVATE_TRANSIENT = ACC_PRIVATE | ACC_TRANSIENT;

constexpr LayoutRewrite REWRITES[] = {
    // The bytecode index of each frame in backtrace, word 5, ahead of cause.
    {"java/lang/Throwable", "detailMessage", "pcTrace", "[I", ACC_PRIVATE_TRANSIENT},
    // The VM's member record of a resolved member name.
    {"java/lang/invoke/MemberName", "resolution", "feature", "Ljava/lang/Object;",
     ACC_PRIVATE_TRANSIENT},
};

// Class files index their pool with 16 bits, entry 0 unused.
constexpr size_t MAX_POOL_ENTRIES = 65535;

uint16_t utf8Index(ClassFile& cf, std::string_view text) {
  for (size_t i = 1; i < cf.cp.size(); i++)
    if (cf.cp[i].tag == CONSTANT_Utf8 && cf.cp[i].text == text) return static_cast<uint16_t>(i);
  if (cf.cp.size() >= MAX_POOL_ENTRIES)
    throw BuildError(cf.origin + ": no room in the constant pool for a rewritten field");
  CpEntry e;
  e.tag = CONSTANT_Utf8;
  e.text = text;
  cf.cp.push_back(e);
  return static_cast<uint16_t>(cf.cp.size() - 1);
}

void rewrite(ImageClass& c, const LayoutRewrite& r, Findings& findings) {
  std::vector<Member>& fields = c.cf.fields;
  auto named = [](std::string_view name) {
    return [name](const Member& f) { return (f.access & ACC_STATIC) == 0 && f.name == name; };
  };
  if (std::any_of(fields.begin(), fields.end(), named(r.name))) return;
  auto anchor = std::find_if(fields.begin(), fields.end(), named(r.after));
  if (anchor == fields.end()) {
    findings.add(c.name, std::string("layout rewrite: no instance field ") + r.after + " to put " +
                             r.name + " after");
    return;
  }
  Member f;
  f.access = r.access;
  f.name = r.name;
  f.descriptor = r.descriptor;
  f.nameIndex = utf8Index(c.cf, f.name);
  f.descriptorIndex = utf8Index(c.cf, f.descriptor);
  fields.insert(anchor + 1, f);
}

}  // namespace

std::span<const LayoutRewrite> layoutRewrites() { return REWRITES; }

void rewriteLayouts(Image& image, std::span<const LayoutRewrite> rewrites, Findings& findings) {
  for (const LayoutRewrite& r : rewrites) {
    int32_t index = image.find(r.className);
    if (index != NO_CLASS) rewrite(image.classes[index], r, findings);
  }
}

}  // namespace builder
