// Virtual method tables of the image, built as the class reader builds them for class files:
// the super class's slots, the class's own overriding and new methods, then the interface
// methods that the class's declared interfaces add (default methods and their conflicts).
#include <unordered_map>

#include "image.h"

namespace builder {

namespace {

// Slots 0 .. 4094: the method flags keep the table index in 12 bits, 0xFFF meaning none.
constexpr size_t MAX_TABLE_SLOTS = 4095;
// accessible() accepts a class that has this name in its super chain when the usual access rules
// refuse it.
constexpr std::string_view MAGIC_ACCESSOR = "sun/reflect/MagicAccessorImpl";

// Constructors and class initializers are left out by the '<' of their names. Final methods do
// count: they can override a slot although assignOwnMethods gives them no new one.
bool isVirtual(const Member& m) {
  return (m.access & (ACC_PRIVATE | ACC_STATIC)) == 0 && !m.name.starts_with('<');
}

// "java/lang/String" gives "java/lang". A name without a slash gives an empty view, so two classes
// of the unnamed package compare equal.
std::string_view packageOf(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

// One builder serves the whole image: compute() finishes a super class before its subclass copies
// the slots, and state_ keeps each class from being built twice.
class TableBuilder {
 public:
  TableBuilder(Image& image, Findings& findings)
      : image_(image), findings_(findings), state_(image.classes.size(), 0) {}
  void compute(int32_t index);

 private:
  const Member& method(MethodRef r) const { return image_.classes[r.owner].cf.methods[r.position]; }
  bool interfacesComplete(int32_t index, int depth = 0);
  bool accessible(MethodRef superMethod, int32_t cls) const;
  bool isSubclassOf(int32_t cls, std::string_view name) const;
  bool extendsOrIs(int32_t iface, int32_t other) const;
  bool isDefault(MethodRef r, bool conflict) const;
  void assignOwnMethods(int32_t cls, MethodTable& t);
  void addInterfaceMethods(int32_t cls, MethodTable& t);
  void visitInterface(int32_t cls, int32_t iface, MethodTable& t, std::vector<bool>& seen);
  void addInterfaceMethod(int32_t cls, MethodRef im, MethodTable& t);
  int32_t findPublicMethod(int32_t cls, const Member& like, int32_t* position) const;

  Image& image_;
  Findings& findings_;
  std::vector<uint8_t> state_;   // 0 new, 1 in progress, 2 done
  // Runs parallel to the table's slots, so whatever appends a slot must append a flag here too. A
  // set flag means that unrelated default methods compete for the slot.
  std::vector<bool> conflicts_;  // per slot of the table being built
  // Finished flags by class index, from which subclasses start; only non-interface classes with a
  // known table have an entry.
  std::unordered_map<int32_t, std::vector<bool>> classConflicts_;
};

void TableBuilder::compute(int32_t index) {
  if (state_[index] == 2) return;
  ImageClass& c = image_.classes[index];
  // Meeting a class in progress again means that the chain of super classes has led back to it.
  if (state_[index] == 1) {
    findings_.add(c.name, "cyclic inheritance");
    return;
  }
  // Must be set before the recursion into the super class, or a cycle would recurse without end.
  state_[index] = 1;
  MethodTable t;
  const MethodTable* super = nullptr;
  bool complete = true;
  // An interface gets no slots of its own; visitInterface() reads its methods directly when an
  // implementing class is built.
  if (c.cf.isInterface()) {
    t.known = true;
  } else {
    if (c.cf.superClass != 0) {
      if (c.superIndex == NO_CLASS) {
        findings_.add(c.name,
                      "super class " + std::string(c.cf.superName) + " is not in the image");
        complete = false;
      } else {
        compute(c.superIndex);
        super = &image_.classes[c.superIndex].table;
        // The interface test is needed besides known, because an interface's table is marked known
        // as well.
        complete = super->known && !image_.classes[c.superIndex].cf.isInterface();
      }
    }
    complete = complete && interfacesComplete(index);
    if (complete) {
      if (super != nullptr) t.slots = super->slots;
      auto inherited = classConflicts_.find(c.superIndex);
      // Set only after compute() has returned for the super class, since that call uses the same
      // conflicts_ member for its own table. A class without a super class starts with no slots
      // and no flags.
      conflicts_ = inherited != classConflicts_.end() && super != nullptr
                       ? inherited->second
                       : std::vector<bool>(t.slots.size());
      // Own methods go first, so that addInterfaceMethod() finds them in their slots and a default
      // method does not displace a concrete one.
      assignOwnMethods(index, t);
      addInterfaceMethods(index, t);
      t.known = t.slots.size() <= MAX_TABLE_SLOTS;
      if (!t.known) findings_.add(c.name, "too many methods (more than 4095) in its method table");
      // Holds when the class neither replaced nor added a slot, for example when it declares only
      // constructors, static and private methods and its interfaces change nothing.
      t.sharesSuper = t.known && super != nullptr && t.slots == super->slots;
      if (t.known) classConflicts_[index] = conflicts_;
    }
  }
  c.table = std::move(t);
  state_[index] = 2;
}

// Every declared interface, and each of theirs, is an interface of the image.
bool TableBuilder::interfacesComplete(int32_t index, int depth) {
  const ImageClass& c = image_.classes[index];
  // Also ends the recursion on interfaces that extend each other in a circle, which state_ does
  // not catch because compute() follows super classes only. extendsOrIs() has no limit of its own
  // and relies on this check.
  if (depth > 64) return false;
  for (size_t i = 0; i < c.interfaceIndexes.size(); i++) {
    int32_t j = c.interfaceIndexes[i];
    if (j == NO_CLASS) {
      findings_.add(c.name,
                    "interface " + std::string(c.cf.interfaceName(i)) + " is not in the image");
      return false;
    }
    if (!image_.classes[j].cf.isInterface()) {
      findings_.add(c.name, "implements " + image_.classes[j].name + ", which is not an interface");
      return false;
    }
    if (!interfacesComplete(j, depth + 1)) return false;
  }
  return true;
}

bool TableBuilder::isSubclassOf(int32_t cls, std::string_view name) const {
  for (int32_t k = cls; k != NO_CLASS; k = image_.classes[k].superIndex)
    if (image_.classes[k].name == name) return true;
  return false;
}

// Access of a super class's method from the class, as the class reader checks it.
bool TableBuilder::accessible(MethodRef r, int32_t cls) const {
  const Member& m = method(r);
  if ((m.access & ACC_PUBLIC) != 0 || r.owner == cls) return true;
  if ((m.access & ACC_PRIVATE) == 0) {
    // Protected access goes by the super chain; failing that, the method is still accessible
    // within its package, as one without access flags is.
    if ((m.access & ACC_PROTECTED) != 0 && isSubclassOf(cls, image_.classes[r.owner].name))
      return true;
    const ImageClass& a = image_.classes[cls];
    const ImageClass& d = image_.classes[r.owner];
    // An equal package name is not enough: a boot class and an application class of the same
    // package name count as different packages.
    if (packageOf(a.name) == packageOf(d.name) && a.boot == d.boot) return true;
  }
  return isSubclassOf(cls, MAGIC_ACCESSOR);
}

// Own methods take the slot of the super method they override (the last accessible one of equal
// name and descriptor) or, unless they or the class are final, a new slot.
void TableBuilder::assignOwnMethods(int32_t cls, MethodTable& t) {
  const ImageClass& c = image_.classes[cls];
  // One key can have several slots, since a package-private method that a class of another package
  // could not override keeps its slot beside the newer one. A descriptor has its one '(' at the
  // start, so the joined key is unambiguous.
  std::unordered_map<std::string, std::vector<size_t>> superSlots;
  for (size_t s = 0; s < t.slots.size(); s++) {
    const Member& m = method(t.slots[s]);
    superSlots[std::string(m.name) + std::string(m.descriptor)].push_back(s);
  }
  // Access is judged against the super class's methods, while t.slots is overwritten in the loop
  // below.
  std::vector<MethodRef> super = t.slots;
  for (size_t pos = 0; pos < c.cf.methods.size(); pos++) {
    const Member& m = c.cf.methods[pos];
    if (!isVirtual(m)) continue;
    MethodRef own{cls, static_cast<int32_t>(pos)};
    auto it = superSlots.find(std::string(m.name) + std::string(m.descriptor));
    // SIZE_MAX means no slot found. The slots are tried in ascending order without stopping: with
    // accessible matches at 3 and 9, slot 9 is replaced and slot 3 keeps the super class's method.
    size_t taken = SIZE_MAX;
    if (it != superSlots.end())
      for (size_t s : it->second)
        if (accessible(super[s], cls)) taken = s;
    if (taken != SIZE_MAX) {
      t.slots[taken] = own;
      // The class's own method settles a conflict inherited for this slot.
      conflicts_[taken] = false;
    } else if (((m.access | c.cf.access) & ACC_FINAL) == 0) {
      t.slots.push_back(own);
      conflicts_.push_back(false);
    }
  }
}

void TableBuilder::addInterfaceMethods(int32_t cls, MethodTable& t) {
  std::vector<bool> seen(image_.classes.size());
  for (int32_t iface : image_.classes[cls].interfaceIndexes) visitInterface(cls, iface, t, seen);
}

void TableBuilder::visitInterface(int32_t cls, int32_t iface, MethodTable& t,
                                  std::vector<bool>& seen) {
  // An interface reached by several paths, as in a diamond, contributes its methods once per
  // class.
  if (seen[iface]) return;
  seen[iface] = true;
  const ImageClass& i = image_.classes[iface];
  for (size_t pos = 0; pos < i.cf.methods.size(); pos++)
    if (isVirtual(i.cf.methods[pos]))
      addInterfaceMethod(cls, {iface, static_cast<int32_t>(pos)}, t);
  // An interface's own methods come before those of its super interfaces, which also fixes the
  // order of the slots they append.
  for (int32_t super : i.interfaceIndexes) visitInterface(cls, super, t, seen);
}

bool TableBuilder::extendsOrIs(int32_t iface, int32_t other) const {
  if (iface == other) return true;
  for (int32_t super : image_.classes[iface].interfaceIndexes)
    if (extendsOrIs(super, other)) return true;
  return false;
}

// A slot in conflict does not count as holding a default method, so addInterfaceMethod() leaves it
// alone for the remaining interfaces.
bool TableBuilder::isDefault(MethodRef r, bool conflict) const {
  const Member& m = method(r);
  return !conflict && image_.classes[r.owner].cf.isInterface() && isVirtual(m) &&
         (m.access & ACC_ABSTRACT) == 0 && m.code.has_value();
}

// Searches the class files from cls upwards, not the table, and so also finds final methods that
// were given no slot. The position is written only when a class is returned.
int32_t TableBuilder::findPublicMethod(int32_t cls, const Member& like, int32_t* position) const {
  for (int32_t k = cls; k != NO_CLASS; k = image_.classes[k].superIndex) {
    const std::vector<Member>& methods = image_.classes[k].cf.methods;
    for (size_t pos = 0; pos < methods.size(); pos++) {
      const Member& m = methods[pos];
      if ((m.access & ACC_PUBLIC) != 0 && isVirtual(m) && m.name == like.name &&
          m.descriptor == like.descriptor) {
        *position = static_cast<int32_t>(pos);
        return k;
      }
    }
  }
  return NO_CLASS;
}

// Merges one interface method into the table: it gets a new slot if no slot has its name and
// descriptor; otherwise only a non-abstract method can change the first matching slot.
void TableBuilder::addInterfaceMethod(int32_t cls, MethodRef im, MethodTable& t) {
  const Member& m = method(im);
  size_t s = 0;
  while (s < t.slots.size()) {
    const Member& other = method(t.slots[s]);
    if (other.name == m.name && other.descriptor == m.descriptor) break;
    s++;
  }
  if (s == t.slots.size()) {
    int32_t position = 0;
    // If a final class has a public run() and its interface declares run(), assignOwnMethods()
    // made no slot for it; the new slot then gets the class's method instead of the interface's.
    int32_t owner = findPublicMethod(cls, m, &position);
    t.slots.push_back(owner == NO_CLASS ? im : MethodRef{owner, position});
    conflicts_.push_back(false);
    return;
  }
  if ((m.access & ACC_ABSTRACT) != 0) return;
  MethodRef a = t.slots[s];
  bool aAbstract = (method(a).access & ACC_ABSTRACT) != 0;
  if (aAbstract && !conflicts_[s]) {
    t.slots[s] = im;
  } else if (!isDefault(a, conflicts_[s]) || extendsOrIs(a.owner, im.owner)) {
    // A concrete class method wins over a default one, and so does a default method from the same
    // or a more specific interface. A slot already in conflict stays so.
    return;
  } else if (extendsOrIs(im.owner, a.owner)) {
    // The new method's interface extends the one in the slot, so the more specific default
    // replaces it.
    t.slots[s] = im;
  } else {
    conflicts_[s] = true;
  }
}

}  // namespace

void computeMethodTables(Image& image, Findings& findings) {
  TableBuilder builder(image, findings);
  // Any index order works, since compute() handles super classes first and returns at once for
  // finished classes.
  for (size_t i = 0; i < image.classes.size(); i++) builder.compute(static_cast<int32_t>(i));
}

}  // namespace builder
