// The image data as one blob: class names, class blobs, resource names and resource data, each
// on a 32-byte boundary, with the offsets the generated root tables point at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "rom_writer.h"

namespace builder {

struct ImageLayout {
  std::vector<uint8_t> blob;
  std::vector<uint32_t> classNames;  // offsets, parallel to Image::classes
  std::vector<uint32_t> classData;
  std::vector<uint32_t> resourceNames;  // parallel to Image::resources
  std::vector<uint32_t> resourceData;
};

// Writes every class; a class that cannot be written throws BuildError naming it. The names and
// blobs that start-up reads for startupClasses (in load order; names not in the image are
// looked up all the same) come first, with the names of boundClasses (image indexes of the
// classes that have native binding records) among the names.
ImageLayout layoutImage(const Image& image, const WriterOptions& options,
                        const std::vector<std::string>& startupClasses = {},
                        const std::vector<int32_t>& boundClasses = {});

}  // namespace builder
