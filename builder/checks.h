// Build-time checks of what would otherwise fail at start-up: the fixed field layouts the VM
// relies on, and a closed-world link check of every member reference between image classes.
#pragma once

#include "image.h"

namespace builder {

void checkImage(const Image& image, Findings& findings);

}  // namespace builder
