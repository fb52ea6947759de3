// Layout rewrites: rt.jar classes that need only one more instance field for the VM get it at
// build time, at the word the VM reads, from a small declared table.
#pragma once

#include "image.h"

namespace builder {

struct LayoutRewrite {
  const char* className;
  const char* after;  // the new field follows this instance field
  const char* name;
  const char* descriptor;
  uint16_t access;
};

// The VM's own rewrites: Throwable's pcTrace and MemberName's feature.
std::span<const LayoutRewrite> layoutRewrites();

// Adds each rewrite's field to its class. A class that already declares the field (a replacement
// of the class library) is left alone; one whose anchor field is missing is a finding.
void rewriteLayouts(Image& image, std::span<const LayoutRewrite> rewrites, Findings& findings);

}  // namespace builder
