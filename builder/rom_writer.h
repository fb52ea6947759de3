// Writes one class of the image in the compact class format.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "image.h"

namespace builder {

struct WriterOptions {
  // Java-call signature codes in the order of the configuration's adapter table; a method's
  // adapter index is the position of its code here. Empty: no adapters, every index -1.
  std::vector<int32_t> adapterCodes;
};

// The Java-call signature code of a method descriptor, or -1 beyond 11 argument words.
int32_t signatureCode(std::string_view descriptor, bool isStatic);
// Argument slots without the receiver; long and double count two.
int32_t argumentSlots(std::string_view descriptor);
// -1 for the seven signature-polymorphic natives of java/lang/invoke/MethodHandle.
bool isSignaturePolymorphic(std::string_view className, const Member& method);
// Number of invokedynamic instructions of the code.
int32_t countCallSites(const Code& code, const std::string& where);
// Whether the code holds jsr or jsr_w.
bool hasSubroutines(const Code& code, const std::string& where);

// The blob of class index; throws BuildError when the class cannot be represented.
std::vector<uint8_t> writeRomClass(const Image& image, int32_t index, const WriterOptions& options);

}  // namespace builder
