// Generated sources: the assembler file that pulls the image blob in, the root tables of the
// image and its resources, and the configuration initialiser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "image_layout.h"
#include "settings.h"

namespace builder {

// The Java-call signature codes of the adapters, in table order.
const std::vector<int32_t>& javaCallAdapterCodes();
// The adapter function of a code: tarvosaInvoke_javaCall_<arguments>_<result>.
std::string javaCallAdapterName(int32_t code);

std::string generateImageAssembly(const std::string& blobPath);
std::string generateImageTables(const Image& image, const ImageLayout& layout);
std::string generateConfig(const Settings& settings);

// A C string literal of text.
std::string cLiteral(const std::string& text);

}  // namespace builder
