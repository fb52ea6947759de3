// Instance layouts of image classes, each from its super class's layout word.
#include "class_layouts.h"

#include "tarvosa/field_placement.h"

namespace builder {

// The reference map of an instance: bit 1 (the class word) and every reference field's word.
constexpr uint64_t CLASS_WORD_BIT = 2;
// Words the reference map holds.
constexpr int32_t REF_MAP_WORDS = 64;

const ClassLayout& ClassLayouts::of(int32_t index) {
  ClassLayout& l = layouts_[index];
  if (done_[index]) return l;
  done_[index] = true;
  const ImageClass& c = image_.classes[index];
  if (c.cf.isInterface()) return l;
  TarvosaFieldLayout placing = tarvosaFieldLayout_start(false, 0);
  l.refs = CLASS_WORD_BIT;
  if (c.cf.superClass != 0) {
    if (c.superIndex == NO_CLASS) return l;
    const ClassLayout& super = of(c.superIndex);
    if (!super.known) return l;
    placing = tarvosaFieldLayout_start(true, super.word);
    l.refs = super.refs;
  }
  for (const Member& f : c.cf.fields) {
    if (f.access & ACC_STATIC) continue;
    int32_t offset = tarvosaFieldLayout_place(&placing, f.descriptor[0]);
    l.offsets[std::string(f.name) + std::string(f.descriptor)] = offset;
    bool reference = f.descriptor[0] == 'L' || f.descriptor[0] == '[';
    if (reference && offset / 4 < REF_MAP_WORDS) l.refs |= uint64_t{1} << (offset / 4);
  }
  l.word = tarvosaFieldLayout_finish(&placing, 0);
  l.known = true;
  return l;
}

int32_t ClassLayouts::offset(int32_t index, std::string_view name, std::string_view descriptor) {
  const ClassLayout& l = of(index);
  if (!l.known) return -1;
  auto it = l.offsets.find(std::string(name) + std::string(descriptor));
  return it == l.offsets.end() ? -1 : it->second;
}

}  // namespace builder
