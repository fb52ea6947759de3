// Reads a compact class blob back into its parts: the --dump listing and the round-trip tests
// use it to see exactly what the VM's class reader will see.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace builder {

struct RomEntry {
  uint8_t tag = 0;     // 0 for the second entry of a Long or Double
  uint32_t value = 0;  // Integer, Float, high word; tag 13: image index
  uint32_t low = 0;
  int32_t a = 0, b = 0;   // the entry's one or two indexes (MethodHandle: a = kind)
  std::string_view text;  // Utf8
  size_t offset = 0;      // Utf8: offset of its length field from the blob's start
};

struct RomCode {
  int32_t maxLocals = 0;
  std::span<const uint8_t> bytecode;
  std::vector<std::array<int32_t, 4>> handlers;
  std::optional<std::vector<std::pair<int32_t, int32_t>>> lines;  // sentinel included
  std::optional<std::vector<std::array<int32_t, 5>>> locals;
  std::optional<std::vector<std::array<int32_t, 5>>> localTypes;
};

struct RomMember {
  int32_t access = 0;
  uint16_t nameAndType = 0;
  int32_t argSlots = 0;  // methods only
  int32_t adapter = 0;   // methods only
  uint32_t bits = 0;
  int32_t constantValue = 0;
  int32_t signature = 0;
  std::optional<std::span<const uint8_t>> annotations, parameterAnnotations, typeAnnotations,
      annotationDefault;
  std::optional<RomCode> code;
  std::optional<std::vector<int32_t>> exceptions;
  int32_t callSites = 0;
  std::optional<std::vector<std::pair<int32_t, int32_t>>> parameters;
};

// One item of the method table: a run of inherited slots (runLength > 0) or a slot.
struct RomTableItem {
  int32_t runLength = 0;
  int32_t owner = 0;
  int32_t position = 0;
};

struct RomClass {
  std::vector<RomEntry> cp;
  uint16_t access = 0;
  int32_t thisClass = 0, superClass = 0;
  std::vector<int32_t> interfaces;
  std::vector<RomMember> fields, methods;
  uint32_t bits = 0;
  int32_t sourceFile = 0, signature = 0;
  std::optional<std::span<const uint8_t>> annotations, typeAnnotations;
  std::optional<std::vector<std::array<int32_t, 4>>> innerClasses;
  std::optional<std::pair<int32_t, int32_t>> enclosingMethod;
  std::optional<std::vector<std::vector<int32_t>>> bootstrapMethods;  // handle, then arguments
  int32_t tableCount = 0;  // -1 shares the super class's table, 0 none
  std::vector<RomTableItem> table;
  size_t length = 0;  // bytes the blob takes

  std::string_view utf8(int32_t i) const { return cp.at(i).text; }
  // Name and descriptor of a NameAndType entry.
  std::pair<std::string_view, std::string_view> nameAndType(int32_t i) const {
    return {utf8(cp.at(i).a), utf8(cp.at(i).b)};
  }
};

// Decodes the blob at data (which may run on beyond it); a malformed blob throws BuildError.
RomClass decodeRomClass(std::span<const uint8_t> data, const std::string& name);

// Readable listing of a decoded class; classNames resolves image indexes of tag 13.
void dumpRomClass(const RomClass& c, const std::vector<std::string>& classNames, std::ostream& out);

}  // namespace builder
