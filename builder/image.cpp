// Loading the image model: parsing the class path's classes and linking them by image index.
#include "image.h"

#include "bytes.h"
#include "tarvosa/rom.h"

namespace builder {

// The keys are views into the names held by classes, so index must run again after anything that
// adds, moves or renames an element.
void Image::index() {
  byName_.clear();
  byName_.reserve(classes.size());
  for (size_t i = 0; i < classes.size(); i++)
    byName_.emplace(classes[i].name, static_cast<int32_t>(i));
}

static void linkClass(Image& image, ImageClass& c) {
  if (c.cf.superClass != 0) c.superIndex = image.find(c.cf.superName);
  // An interface outside the image is pushed as NO_CLASS instead of being skipped, which keeps the
  // two lists parallel.
  for (size_t i = 0; i < c.cf.interfaces.size(); i++)
    c.interfaceIndexes.push_back(image.find(c.cf.interfaceName(i)));
}

Image loadImage(const ClassPath& classPath) {
  Image image;
  if (classPath.classes().size() > static_cast<size_t>(TARVOSA_ROM_MAX_CLASSES))
    throw BuildError("too many classes for one image: " +
                     std::to_string(classPath.classes().size()));
  image.classes.reserve(classPath.classes().size());
  for (const auto& [name, file] : classPath.classes()) {
    ImageClass c;
    c.name = name;
    c.boot = file.boot;
    c.cf = parseClassFile(file.bytes, file.origin);
    if (c.cf.name != name)
      throw BuildError(file.origin + ": the file holds class " + std::string(c.cf.name));
    image.classes.push_back(std::move(c));
  }
  // Linking waits until every class is in place: a super may sort after its subclass, as b/Base
  // does after a/Sub, and find knows nothing before index has run.
  image.index();
  for (ImageClass& c : image.classes) linkClass(image, c);
  for (const auto& [name, file] : classPath.resources())
    image.resources.push_back({name, file.bytes});
  return image;
}

}  // namespace builder
