// JNI headers in the form the class library's native sources include: one file per class,
// named like java_io_FileDescriptor.h, with the class's primitive constants as macros and the
// prototypes of its native methods.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image.h"

namespace builder {

// A name in JNI's mangling: '/' as '_', then "_1" '_', "_2" ';', "_3" '[', "_0xxxx" others.
std::string jniMangle(std::string_view modifiedUtf8);
// The same with '_' kept: header file names and constant macros.
std::string jniMangleIdentifier(std::string_view modifiedUtf8);

// The field types of a well-formed method descriptor's arguments.
std::vector<std::string_view> descriptorArguments(std::string_view descriptor);

// (file name, text) for each class that declares natives and each extra class named.
std::vector<std::pair<std::string, std::string>> generateJniHeaders(
    const Image& image, const std::vector<std::string>& extraClasses);

}  // namespace builder
