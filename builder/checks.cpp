// Build-time checks. Field layouts are computed with the VM's own placement (field_placement.h)
// and compared with the fixed layouts the VM relies on (field_layout.h); every field, method and
// interface method reference between image classes is resolved by the JVM's rules.
#include "checks.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "class_layouts.h"
#include "tarvosa/field_layout.h"

namespace builder {

namespace {

// Compares the computed layouts with two fixed tables, one of single field positions and one of
// whole instance sizes with their reference maps. Both passes share one ClassLayouts, so a class
// named in both tables is laid out once. Differences are collected as findings and do not stop the
// run.
class LayoutCheck {
 public:
  LayoutCheck(const Image& image, Findings& findings)
      : image_(image), findings_(findings), layouts_(image) {}
  void run();

 private:
  void checkField(const TarvosaFieldIndex& c);
  void checkSize(const TarvosaFixedSize& c);

  const Image& image_;
  Findings& findings_;
  ClassLayouts layouts_;
};

void LayoutCheck::checkField(const TarvosaFieldIndex& c) {
  int32_t index = image_.find(c.className);
  // A class that is not in the image is passed over without a finding, and so is one whose layout
  // is not known, because there is nothing to compare.
  if (index == NO_CLASS) return;
  const ClassLayout& l = layouts_.of(index);
  if (!l.known) return;
  // The key is name and descriptor joined without a separator, exactly as ClassLayouts builds it.
  // The map holds only fields the class itself declares, so an inherited field counts as missing
  // here.
  auto it = l.offsets.find(std::string(c.name) + c.signature);
  if (it == l.offsets.end()) {
    findings_.add(c.className, std::string("instance field ") + c.name + " " + c.signature +
                                   " is missing (the VM reads it at word " +
                                   std::to_string(c.word) + ")");
  } else if (it->second / 4 != c.word) {
    // Offsets are in bytes and the table counts 4-byte words: offset 12 is word 3.
    findings_.add(c.className, std::string(c.name) + " offset is " +
                                   std::to_string(it->second / 4) + ", expected " +
                                   std::to_string(c.word));
  }
}

// A larger instance keeps its map in a bit set, which counts as -1 here.
void LayoutCheck::checkSize(const TarvosaFixedSize& c) {
  int32_t index = image_.find(c.className);
  if (index == NO_CLASS) return;
  const ClassLayout& l = layouts_.of(index);
  if (!l.known) return;
  // The layout word also carries the inherited free slots, so the mask is needed to get the size
  // alone.
  int32_t words = static_cast<int32_t>(l.word & TARVOSA_LAYOUT_SIZE_MASK);
  int64_t refs = words <= TARVOSA_CLASS_REFS_MASK_WORDS ? static_cast<int64_t>(l.refs) : -1;
  if (words != c.words || refs != c.refs)
    findings_.add(c.className, "layout changed: size " + std::to_string(words) + " (expected " +
                                   std::to_string(c.words) + "), refs " + std::to_string(refs) +
                                   " (expected " + std::to_string(c.refs) + ")");
}

void LayoutCheck::run() {
  for (const TarvosaFieldIndex& c : TARVOSA_FIXED_FIELD_INDEXES) checkField(c);
  for (const TarvosaFixedSize& c : TARVOSA_FIXED_SIZES) checkSize(c);
}

// Resolution of member references between image classes. A lookup that meets a class outside
// the image cannot decide and reports nothing.
class LinkCheck {
 public:
  LinkCheck(const Image& image, Findings& findings) : image_(image), findings_(findings) {}
  void run();

 private:
  // No is an answer only when the whole hierarchy could be searched. Unknown means that a class
  // outside the image or the depth limit cut the search short.
  enum class Found { Yes, No, Unknown };
  void checkReference(const ImageClass& from, const CpEntry& ref);
  Found findField(int32_t cls, const std::string& key, int depth);
  Found findMethod(int32_t cls, const std::string& name, const std::string& key, bool interfaces,
                   int depth);
  // Looks only at the interfaces above cls, not at cls itself; callers test cls with declares
  // first.
  Found findInSuperInterfaces(int32_t cls, const std::string& key, bool fields, int depth);
  bool declares(int32_t cls, const std::string& key, bool fields);
  // Joins the results of two branches: a hit in one settles it, and otherwise one undecided branch
  // keeps the whole undecided. Treating Unknown as No would report references that may well
  // resolve.
  static Found either(Found a, Found b) {
    return a == Found::Yes || b == Found::Yes           ? Found::Yes
           : a == Found::Unknown || b == Found::Unknown ? Found::Unknown
                                                        : Found::No;
  }

  const Image& image_;
  Findings& findings_;
  // Member keys of each class asked about so far, as name:descriptor, filled by declares on first
  // use.
  std::unordered_map<int32_t, std::unordered_set<std::string>> fields_, methods_;
};

// Hierarchies deeper than this are cycles, which the method tables already reported.
constexpr int MAX_DEPTH = 256;
constexpr std::string_view METHOD_HANDLE = "java/lang/invoke/MethodHandle";
constexpr std::string_view OBJECT = "java/lang/Object";

// The class's set is created even when it has no members, so an empty class is not scanned again.
// cls must be a real index, since it goes straight into image_.classes.
bool LinkCheck::declares(int32_t cls, const std::string& key, bool fields) {
  auto& table = fields ? fields_ : methods_;
  auto it = table.find(cls);
  if (it == table.end()) {
    std::unordered_set<std::string>& keys = table[cls];
    for (const Member& m : fields ? image_.classes[cls].cf.fields : image_.classes[cls].cf.methods)
      keys.insert(std::string(m.name) + ":" + std::string(m.descriptor));
    it = table.find(cls);
  }
  return it->second.count(key) != 0;
}

LinkCheck::Found LinkCheck::findInSuperInterfaces(int32_t cls, const std::string& key, bool fields,
                                                  int depth) {
  Found result = Found::No;
  const ImageClass& c = image_.classes[cls];
  for (int32_t i : c.interfaceIndexes) {
    // Interfaces can form a cycle as well, so the depth limit is what ends this recursion.
    if (i == NO_CLASS || depth > MAX_DEPTH) return Found::Unknown;
    if (declares(i, key, fields)) return Found::Yes;
    result = either(result, findInSuperInterfaces(i, key, fields, depth + 1));
    if (result == Found::Yes) return result;
  }
  return result;
}

LinkCheck::Found LinkCheck::findField(int32_t cls, const std::string& key, int depth) {
  if (depth > MAX_DEPTH) return Found::Unknown;
  if (declares(cls, key, true)) return Found::Yes;
  // Superinterfaces come before the super class, which is the order the JVM prescribes for fields.
  Found inInterfaces = findInSuperInterfaces(cls, key, true, depth + 1);
  if (inInterfaces == Found::Yes) return Found::Yes;
  const ImageClass& c = image_.classes[cls];
  // A superClass of 0 is the true top of the hierarchy, so the search is complete. A nonzero one
  // without an image index means that the chain goes on outside the image.
  if (c.cf.superClass == 0) return inInterfaces;
  if (c.superIndex == NO_CLASS) return Found::Unknown;
  return either(inInterfaces, findField(c.superIndex, key, depth + 1));
}

// Classes, then (for interfaces) java/lang/Object, then the superinterfaces.
LinkCheck::Found LinkCheck::findMethod(int32_t cls, const std::string& name, const std::string& key,
                                       bool interfaceRef, int depth) {
  Found result = Found::No;
  for (int32_t k = cls; k != NO_CLASS && depth < MAX_DEPTH;
       k = image_.classes[k].superIndex, depth++) {
    const ImageClass& c = image_.classes[k];
    if (declares(k, key, false)) return Found::Yes;
    // MethodHandle's invoke methods are signature-polymorphic: a call site may use its own
    // descriptor, so invokeExact:(I)V must match the method declared with Object[] and returning
    // Object.
    if (c.name == METHOD_HANDLE &&
        declares(k, name + ":([Ljava/lang/Object;)Ljava/lang/Object;", false))
      return Found::Yes;
    // The gap is only noted, because an interface searched below may still turn the result into
    // Yes.
    if (c.cf.superClass != 0 && c.superIndex == NO_CLASS) result = Found::Unknown;
  }
  if (interfaceRef) {
    int32_t object = image_.find(OBJECT);
    if (object == NO_CLASS) result = Found::Unknown;
    else if (declares(object, key, false)) return Found::Yes;
  }
  // depth carries on from the first loop, which leaves it at 256 or less, so the doubled limit
  // gives this second walk at least 256 steps and still ends it on a cycle.
  for (int32_t k = cls; k != NO_CLASS && depth < 2 * MAX_DEPTH;
       k = image_.classes[k].superIndex, depth++) {
    result = either(result, findInSuperInterfaces(k, key, false, 0));
    if (result == Found::Yes) return result;
  }
  return result;
}

void LinkCheck::checkReference(const ImageClass& from, const CpEntry& ref) {
  std::string_view owner = from.cf.className(ref.a);
  int32_t target = image_.find(owner);
  // References to classes outside the image are not judged at all.
  if (target == NO_CLASS) return;
  const CpEntry& nat = from.cf.cp[ref.b];
  std::string name(from.cf.utf8(nat.a));
  std::string key = name + ":" + std::string(from.cf.utf8(nat.b));
  const ImageClass& t = image_.classes[target];
  Found found;
  std::string kind;
  if (ref.tag == CONSTANT_Fieldref) {
    kind = "field";
    found = findField(target, key, 0);
  } else {
    bool interfaceRef = ref.tag == CONSTANT_InterfaceMethodref;
    kind = interfaceRef ? "interface method" : "method";
    // The JVM refuses a method reference of the wrong kind even if the name would be found, so
    // this is reported by itself and the lookup is skipped.
    if (interfaceRef != t.cf.isInterface()) {
      findings_.add(from.name,
                    kind + " reference to " + t.name +
                        (interfaceRef ? ", which is a class" : ", which is an interface"));
      return;
    }
    found = findMethod(target, name, key, interfaceRef, 0);
  }
  if (found == Found::No)
    findings_.add(from.name, kind + " " + t.name + "." + key + " does not resolve");
}

void LinkCheck::run() {
  // Goes through the constant pool, not the bytecode, so a reference that no instruction uses is
  // checked too.
  for (const ImageClass& c : image_.classes)
    for (const CpEntry& e : c.cf.cp)
      if (e.tag == CONSTANT_Fieldref || e.tag == CONSTANT_Methodref ||
          e.tag == CONSTANT_InterfaceMethodref)
        checkReference(c, e);
}

}  // namespace

void checkImage(const Image& image, Findings& findings) {
  LayoutCheck(image, findings).run();
  LinkCheck(image, findings).run();
}

}  // namespace builder
