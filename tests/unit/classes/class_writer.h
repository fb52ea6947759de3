// Writes small class files for the reader's tests: a constant pool, flags, names, fields, methods
// with code, line numbers and raw attributes, exactly as laid out in a class file.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

// Builds a class file in memory. The pool helpers append finished constant pool entries to pool_
// and return their indexes, which tests can put into bytecode or attribute payloads; count_ is the
// index the next entry will get. Fields, methods and class attributes are kept as plain values
// until bytes() encodes them and adds the names they need to the pool. Call bytes() last, since it
// adds entries itself and a second call would add them again. Equal entries are not merged.
class ClassWriter {
 public:
  struct Attribute {
    std::string name;
    std::vector<uint8_t> payload;
    uint16_t nameIndex = 0;  // when not 0, written in place of the name's index
  };
  struct Member {
    uint16_t flags = 0x0001;
    std::string name, descriptor;
    std::vector<Attribute> attributes;
  };

  ClassWriter(std::string name, std::string super = "java/lang/Object", uint16_t major = 52)
      : name_(std::move(name)), super_(std::move(super)), major_(major) {}

  // The text's bytes are copied unchanged after a 16-bit length, so it can be at most 65535 bytes
  // long.
  uint16_t utf8(const std::string& text) {
    std::vector<uint8_t> e = {1};
    put2(e, static_cast<uint16_t>(text.size()));
    e.insert(e.end(), text.begin(), text.end());
    return add(e);
  }
  // The name's entry is added first, so on a new writer the name gets index 1 and the returned
  // class entry 2.
  uint16_t cls(const std::string& name) { return add2(7, utf8(name)); }
  uint16_t string(const std::string& text) { return add2(8, utf8(text)); }
  uint16_t integer(uint32_t value) {
    std::vector<uint8_t> e = {3};
    put4(e, value);
    return add(e);
  }
  uint16_t longValue(uint64_t value) {
    std::vector<uint8_t> e = {5};
    put4(e, static_cast<uint32_t>(value >> 32));
    put4(e, static_cast<uint32_t>(value));
    uint16_t index = add(e);
    // A long takes up two indexes though only one entry is written: when this returns 1, the next
    // entry gets 3.
    count_++;  // the second entry of a long
    return index;
  }
  uint16_t nameAndType(const std::string& name, const std::string& descriptor) {
    // Both names must be in the pool before this entry is added, because their indexes are part of
    // its bytes.
    uint16_t n = utf8(name), d = utf8(descriptor);
    std::vector<uint8_t> e = {12};
    put2(e, n);
    put2(e, d);
    return add(e);
  }
  // The tag picks the kind: 9 for a field, 10 for a method, 11 for an interface method. On a new
  // writer the owner takes indexes 1 and 2, the name and descriptor 3 and 4, their pair 5, and the
  // returned entry 6.
  uint16_t memberRef(uint8_t tag, const std::string& owner, const std::string& name,
                     const std::string& descriptor) {
    uint16_t c = cls(owner), nt = nameAndType(name, descriptor);
    std::vector<uint8_t> e = {tag};
    put2(e, c);
    put2(e, nt);
    return add(e);
  }
  // Any entry, written as given (tag included).
  uint16_t raw(const std::vector<uint8_t>& entry) { return add(entry); }

  void addInterface(const std::string& name) { interfaces_.push_back(name); }
  // The reference points into a vector, so finish with it before adding another field, which may
  // move the members. The same holds for method().
  Member& field(uint16_t flags, const std::string& name, const std::string& descriptor) {
    fields_.push_back(Member{flags, name, descriptor, {}});
    return fields_.back();
  }
  Member& method(uint16_t flags, const std::string& name, const std::string& descriptor) {
    methods_.push_back(Member{flags, name, descriptor, {}});
    return methods_.back();
  }
  // A Code attribute: max stack, max locals, the code, handlers (start, end, handler, type) and
  // code attributes.
  Attribute code(uint16_t maxStack, uint16_t maxLocals, const std::vector<uint8_t>& bytes,
                 const std::vector<uint16_t>& handlers = {},
                 const std::vector<Attribute>& attributes = {}) {
    Attribute a{"Code", {}};
    put2(a.payload, maxStack);
    put2(a.payload, maxLocals);
    put4(a.payload, static_cast<uint32_t>(bytes.size()));
    a.payload.insert(a.payload.end(), bytes.begin(), bytes.end());
    // The handlers come as one flat list with four values each, so eight values are written as a
    // count of 2.
    put2(a.payload, static_cast<uint16_t>(handlers.size() / 4));
    for (uint16_t h : handlers) put2(a.payload, h);
    put2(a.payload, static_cast<uint16_t>(attributes.size()));
    for (const Attribute& c : attributes) {
      // Names of nested attributes enter the pool here, which is why this method needs a writer
      // while lineNumbers can be static.
      put2(a.payload, utf8(c.name));
      put4(a.payload, static_cast<uint32_t>(c.payload.size()));
      a.payload.insert(a.payload.end(), c.payload.begin(), c.payload.end());
    }
    return a;
  }
  static Attribute lineNumbers(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
    Attribute a{"LineNumberTable", {}};
    put2(a.payload, static_cast<uint16_t>(entries.size()));
    for (auto& e : entries) {
      put2(a.payload, e.first);
      put2(a.payload, e.second);
    }
    return a;
  }
  std::vector<Attribute> classAttributes;
  uint16_t access = 0x0021;

  std::vector<uint8_t> bytes() {
    uint16_t thisIndex = cls(name_);
    // An empty super name gives index 0, the form java/lang/Object itself has, and adds no pool
    // entry.
    uint16_t superIndex = super_.empty() ? 0 : cls(super_);
    std::vector<uint16_t> ifaces;
    for (auto& i : interfaces_) ifaces.push_back(cls(i));
    // The body is built apart from the header because writing members and attributes still adds
    // names to the pool. Only afterwards are the pool and its count final, though both come
    // earlier in the file.
    std::vector<uint8_t> body;
    put2(body, access);
    put2(body, thisIndex);
    put2(body, superIndex);
    put2(body, static_cast<uint16_t>(ifaces.size()));
    for (uint16_t i : ifaces) put2(body, i);
    writeMembers(body, fields_);
    writeMembers(body, methods_);
    writeAttributes(body, classAttributes);
    std::vector<uint8_t> out = {0xCA, 0xFE, 0xBA, 0xBE};
    put2(out, 0);
    put2(out, major_);
    // The format wants the highest index plus one, which is just what count_ holds.
    put2(out, count_);
    out.insert(out.end(), pool_.begin(), pool_.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  // Class files are big-endian: 0x1234 is written as 0x12, 0x34.
  static void put2(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
  }
  static void put4(std::vector<uint8_t>& v, uint32_t x) {
    put2(v, static_cast<uint16_t>(x >> 16));
    put2(v, static_cast<uint16_t>(x));
  }

 private:
  // Returns the new entry's index and moves count_ on by one, whatever the tag; longValue adds the
  // extra step itself.
  uint16_t add(const std::vector<uint8_t>& entry) {
    pool_.insert(pool_.end(), entry.begin(), entry.end());
    return count_++;
  }
  uint16_t add2(uint8_t tag, uint16_t index) {
    std::vector<uint8_t> e = {tag};
    put2(e, index);
    return add(e);
  }
  void writeAttributes(std::vector<uint8_t>& out, const std::vector<Attribute>& attributes) {
    put2(out, static_cast<uint16_t>(attributes.size()));
    for (const Attribute& a : attributes) {
      // A nonzero nameIndex goes out unchecked and adds no entry, so a test can point an
      // attribute's name at any index, even one that holds no text.
      put2(out, a.nameIndex != 0 ? a.nameIndex : utf8(a.name));
      put4(out, static_cast<uint32_t>(a.payload.size()));
      out.insert(out.end(), a.payload.begin(), a.payload.end());
    }
  }
  void writeMembers(std::vector<uint8_t>& out, const std::vector<Member>& members) {
    put2(out, static_cast<uint16_t>(members.size()));
    for (const Member& m : members) {
      put2(out, m.flags);
      put2(out, utf8(m.name));
      put2(out, utf8(m.descriptor));
      writeAttributes(out, m.attributes);
    }
  }

  std::string name_, super_;
  uint16_t major_;
  // Index 0 is reserved, so the first entry gets 1. The count can't be worked out from pool_,
  // whose entries differ in length.
  uint16_t count_ = 1;
  std::vector<uint8_t> pool_;
  std::vector<std::string> interfaces_;
  std::vector<Member> fields_, methods_;
};
