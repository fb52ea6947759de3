// Laying out the image blob. Class blobs follow each other in name order with 0 to 31 bytes of
// padding, so each decodes to within 31 bytes of the next.
#include "image_layout.h"

#include "bytes.h"
#include "tarvosa/rom.h"

namespace builder {

// The generated tables keep 32-bit offsets, and the image lies below 4 GB with the executable.
constexpr size_t MAX_IMAGE_BYTES = 0x7FFFFFFF;

static uint32_t append(std::vector<uint8_t>& blob, std::span<const uint8_t> bytes, bool terminate) {
  blob.resize((blob.size() + TARVOSA_ROM_ALIGNMENT - 1) &
              ~static_cast<size_t>(TARVOSA_ROM_ALIGNMENT - 1));
  size_t at = blob.size();
  blob.insert(blob.end(), bytes.begin(), bytes.end());
  if (terminate) blob.push_back(0);
  if (blob.size() > MAX_IMAGE_BYTES) throw BuildError("the image exceeds 2 GB");
  return static_cast<uint32_t>(at);
}

static std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

ImageLayout layoutImage(const Image& image, const WriterOptions& options) {
  ImageLayout l;
  for (const ImageClass& c : image.classes)
    l.classNames.push_back(append(l.blob, bytesOf(c.name), true));
  for (size_t i = 0; i < image.classes.size(); i++)
    l.classData.push_back(
        append(l.blob, writeRomClass(image, static_cast<int32_t>(i), options), false));
  for (const ImageResource& r : image.resources)
    l.resourceNames.push_back(append(l.blob, bytesOf(r.name), true));
  for (const ImageResource& r : image.resources)
    l.resourceData.push_back(append(l.blob, r.bytes, false));
  append(l.blob, {}, false);
  return l;
}

}  // namespace builder
