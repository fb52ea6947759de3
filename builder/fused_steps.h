// Fused steps of image code: the class reader's rewrite (vm/classes/bytecodes.cpp), which the
// VM gives class files at load time, written into the image's code by the builder.
#pragma once

#include "image.h"

namespace builder {

// Writes the fused steps over the code of every image method, after the receiver loads that
// some steps begin with; the rewritten code is kept by the image. Answers the number of steps.
int32_t fuseImageSteps(Image& image);

}  // namespace builder
