// Laying out the image blob: class names, class blobs, resource names and resource data, each on
// a 32-byte boundary. What start-up reads comes first, so that the pages it touches lie together:
// the names a binary search for each start-up class compares, the names of the classes with
// native bindings (the binding search compares them for classes outside the image), the names
// the start-up classes' constant pools refer to, and the blobs of the start-up classes in load
// order; then the other names and the other blobs in name order.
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

// Adds i to order unless it is there already.
static void take(std::vector<int32_t>& order, std::vector<bool>& taken, int32_t i) {
  if (taken[i]) return;
  taken[i] = true;
  order.push_back(i);
}

// The indexes of the names the VM's binary search over the sorted names compares for key, in
// the order it compares them (the same midpoints as tarvosaClasses_findSortedName).
static void probeNames(const Image& image, const std::string& key, std::vector<int32_t>& order,
                       std::vector<bool>& taken) {
  int32_t low = 0, high = static_cast<int32_t>(image.classes.size()) - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    take(order, taken, mid);
    int32_t result = key.compare(image.classes[mid].name);
    if (result <= 0) high = mid - 1;
    if (result >= 0) low = mid + 1;
  }
}

// The names of the image classes that the class entries of class i's constant pool name: the
// VM reads such a name when it resolves or inspects the entry, whether or not it loads the class.
static void referencedNames(const Image& image, int32_t i, std::vector<int32_t>& order,
                            std::vector<bool>& taken) {
  const ClassFile& cf = image.classes[i].cf;
  for (size_t k = 1; k < cf.cp.size(); k++) {
    if (cf.cp[k].tag != CONSTANT_Class) continue;
    int32_t target = image.find(cf.className(static_cast<uint16_t>(k)));
    if (target != NO_CLASS) take(order, taken, target);
  }
}

// The class indexes not taken yet, in index order.
static std::vector<int32_t> untaken(const std::vector<bool>& taken) {
  std::vector<int32_t> rest;
  for (size_t i = 0; i < taken.size(); i++)
    if (!taken[i]) rest.push_back(static_cast<int32_t>(i));
  return rest;
}

ImageLayout layoutImage(const Image& image, const WriterOptions& options,
                        const std::vector<std::string>& startupClasses,
                        const std::vector<int32_t>& boundClasses) {
  size_t n = image.classes.size();
  std::vector<bool> nameTaken(n), dataTaken(n);
  std::vector<int32_t> names, blobs;
  for (const std::string& name : startupClasses) {
    probeNames(image, name, names, nameTaken);
    int32_t i = image.find(name);
    if (i != NO_CLASS) take(blobs, dataTaken, i);
  }
  for (int32_t i : boundClasses) take(names, nameTaken, i);
  for (int32_t i : blobs) referencedNames(image, i, names, nameTaken);
  ImageLayout l;
  l.classNames.resize(n);
  l.classData.resize(n);
  auto appendNames = [&](const std::vector<int32_t>& order) {
    for (int32_t i : order) l.classNames[i] = append(l.blob, bytesOf(image.classes[i].name), true);
  };
  auto appendBlobs = [&](const std::vector<int32_t>& order) {
    for (int32_t i : order)
      l.classData[i] = append(l.blob, writeRomClass(image, i, options), false);
  };
  appendNames(names);
  appendBlobs(blobs);
  appendNames(untaken(nameTaken));
  appendBlobs(untaken(dataTaken));
  for (const ImageResource& r : image.resources)
    l.resourceNames.push_back(append(l.blob, bytesOf(r.name), true));
  for (const ImageResource& r : image.resources)
    l.resourceData.push_back(append(l.blob, r.bytes, false));
  append(l.blob, {}, false);
  return l;
}

}  // namespace builder
