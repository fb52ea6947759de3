// The builder's model of the image: every class parsed and indexed by name in bytewise order,
// its method table, and the resources; plus the findings of the build-time checks.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classfile.h"
#include "classpath.h"

namespace builder {

constexpr int32_t NO_CLASS = -1;

// A method of the image: its declaring class's index and its position in that class's list.
struct MethodRef {
  int32_t owner = NO_CLASS;
  int32_t position = 0;
  bool operator==(const MethodRef&) const = default;
};

// The virtual method table the image carries. Unknown: the builder could not compute it (a class
// of the hierarchy is missing) and writes none, so the VM computes it at load time.
struct MethodTable {
  bool known = false;
  bool sharesSuper = false;
  std::vector<MethodRef> slots;
};

struct ImageClass {
  std::string name;
  ClassFile cf;
  bool boot = true;
  int32_t superIndex = NO_CLASS;          // NO_CLASS: none, or not in the image
  std::vector<int32_t> interfaceIndexes;  // parallel to cf.interfaces
  MethodTable table;
};

struct ImageResource {
  std::string name;
  std::span<const uint8_t> bytes;
};

// What the checks found; each line names the class it concerns.
class Findings {
 public:
  void add(std::string_view className, const std::string& text) {
    lines_.push_back(std::string(className) + ": " + text);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

class Image {
 public:
  std::vector<ImageClass> classes;       // bytewise name order = image index
  std::vector<ImageResource> resources;  // bytewise name order
  // Code rewritten by the builder, which methods' bytecode spans point into.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> rewrittenCode;

  int32_t find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? NO_CLASS : it->second;
  }
  const ImageClass* lookup(std::string_view name) const {
    int32_t i = find(name);
    return i == NO_CLASS ? nullptr : &classes[i];
  }
  void index();

 private:
  std::unordered_map<std::string_view, int32_t> byName_;
};

// Parses every class of the class path (a bad class file throws) and links supers and interfaces.
Image loadImage(const ClassPath& classPath);

// Computes the method tables of all classes; findings for classes whose hierarchy is incomplete.
void computeMethodTables(Image& image, Findings& findings);

}  // namespace builder
