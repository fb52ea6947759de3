// Fused steps of image code, method by method, over a copy of the code that the image keeps
// when a step was written.
#include "fused_steps.h"

namespace builder {

namespace {

int32_t fuseMethod(Image& image, Code& code) {
  auto rewritten =
      std::make_shared<std::vector<uint8_t>>(code.bytecode.begin(), code.bytecode.end());
  std::vector<uint8_t> marks = entryMarks(code);
  int32_t steps = tarvosaBytecode_fuseSteps(rewritten->data(),
                                            static_cast<int32_t>(rewritten->size()), marks.data());
  if (steps > 0) {
    code.bytecode = *rewritten;
    image.rewrittenCode.push_back(std::move(rewritten));
  }
  return steps;
}

}  // namespace

int32_t fuseImageSteps(Image& image) {
  int32_t steps = 0;
  for (ImageClass& c : image.classes) {
    for (Member& m : c.cf.methods)
      if (m.code) steps += fuseMethod(image, *m.code);
  }
  return steps;
}

}  // namespace builder
