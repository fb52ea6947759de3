// Instance layouts of the image's classes, placed by the VM's own placement (field_layout.h)
// over the classes' fields as the image writes them, layout rewrites included.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "image.h"

namespace builder {

struct ClassLayout {
  bool known = false;  // false: an interface, or a super class outside the image
  uint32_t word = 0;   // the layout word: size and inherited free slots
  uint64_t refs = 0;   // reference map of the first 64 words
  std::unordered_map<std::string, int32_t> offsets;  // own instance fields by name + descriptor
};

// Layouts computed on demand and kept; the image's fields must not change meanwhile.
class ClassLayouts {
 public:
  explicit ClassLayouts(const Image& image)
      : image_(image), layouts_(image.classes.size()), done_(image.classes.size()) {}
  const ClassLayout& of(int32_t index);
  // Byte offset of an instance field the class declares, -1 when not known.
  int32_t offset(int32_t index, std::string_view name, std::string_view descriptor);

 private:
  const Image& image_;
  std::vector<ClassLayout> layouts_;
  std::vector<bool> done_;
};

}  // namespace builder
