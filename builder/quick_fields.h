// Receiver field loads of image code: each aload_0; getfield whose field the builder can place
// for certain becomes the VM's own opcode 0xd7 with the field's form and offset (same length).
#pragma once

#include "image.h"

namespace builder {

// Rewrites the code of every image method where local 0 stays the receiver; the rewritten code
// is kept by the image. Answers the number of sites rewritten.
int32_t quickenSelfFieldLoads(Image& image);

}  // namespace builder
