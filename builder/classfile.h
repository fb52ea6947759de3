// Class files parsed into the parts the image keeps. Every index is checked against the
// constant pool, so later stages may follow indexes without further tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvosa/bytecodes.h"

namespace builder {

// Constant-pool tags of class files.
enum : uint8_t {
  CONSTANT_Utf8 = 1,
  CONSTANT_Integer = 3,
  CONSTANT_Float = 4,
  CONSTANT_Long = 5,
  CONSTANT_Double = 6,
  CONSTANT_Class = 7,
  CONSTANT_String = 8,
  CONSTANT_Fieldref = 9,
  CONSTANT_Methodref = 10,
  CONSTANT_InterfaceMethodref = 11,
  CONSTANT_NameAndType = 12,
  CONSTANT_MethodHandle = 15,
  CONSTANT_MethodType = 16,
  CONSTANT_InvokeDynamic = 18,
};

// Access flags the builder looks at.
enum : uint16_t {
  ACC_PUBLIC = 0x1,
  ACC_PRIVATE = 0x2,
  ACC_PROTECTED = 0x4,
  ACC_STATIC = 0x8,
  ACC_FINAL = 0x10,
  ACC_NATIVE = 0x100,
  ACC_INTERFACE = 0x200,
  ACC_ABSTRACT = 0x400,
};

// The newest class-file version the builder reads (Java 8).
constexpr uint16_t MAX_MAJOR_VERSION = 52;
constexpr uint16_t MIN_MAJOR_VERSION = 45;

// One constant-pool entry. Utf8: text; Integer, Float: value; Long, Double: high and low words
// (the following entry has tag 0); references: a and b (b = second index or MethodHandle kind).
struct CpEntry {
  uint8_t tag = 0;
  uint32_t value = 0;
  uint32_t low = 0;
  uint16_t a = 0;
  uint16_t b = 0;
  std::string_view text;
};

struct ExceptionHandler {
  uint16_t startPc, endPc, handlerPc, catchType;
};
struct LineNumber {
  uint16_t startPc, line;
};
struct LocalVariable {
  uint16_t startPc, length, nameIndex, typeIndex, slot;
};

struct Code {
  uint16_t maxStack = 0;
  uint16_t maxLocals = 0;
  std::span<const uint8_t> bytecode;
  std::vector<ExceptionHandler> handlers;
  // Tables in file order; a method may carry several of each, concatenated here.
  std::optional<std::vector<LineNumber>> lines;
  std::optional<std::vector<LocalVariable>> locals;
  std::optional<std::vector<LocalVariable>> localTypes;
};

struct MethodParameter {
  uint16_t nameIndex, flags;
};

// A field or a method; the method-only parts stay empty for fields.
struct Member {
  uint16_t access = 0;
  uint16_t nameIndex = 0;
  uint16_t descriptorIndex = 0;
  std::string_view name;
  std::string_view descriptor;
  uint16_t constantValue = 0;  // fields: ConstantValue index, 0 = none
  uint16_t signature = 0;      // Signature index, 0 = none
  std::optional<std::span<const uint8_t>> annotations;
  std::optional<std::span<const uint8_t>> typeAnnotations;
  std::optional<std::span<const uint8_t>> parameterAnnotations;
  std::optional<std::span<const uint8_t>> annotationDefault;
  std::optional<Code> code;
  std::optional<std::vector<uint16_t>> exceptions;
  std::optional<std::vector<MethodParameter>> parameters;
};

struct InnerClass {
  uint16_t inner, outer, name, flags;
};
struct BootstrapMethod {
  uint16_t methodHandle;
  std::vector<uint16_t> arguments;
};

struct ClassFile {
  std::string origin;  // where it came from, for messages
  std::span<const uint8_t> bytes;
  uint16_t minor = 0, major = 0;
  uint16_t access = 0;
  uint16_t thisClass = 0, superClass = 0;
  std::string_view name;       // internal form, java/lang/Object
  std::string_view superName;  // empty when there is none
  std::vector<CpEntry> cp;     // cp[0] unused
  std::vector<uint16_t> interfaces;
  std::vector<Member> fields;
  std::vector<Member> methods;
  uint16_t sourceFile = 0;
  uint16_t signature = 0;
  std::optional<std::span<const uint8_t>> annotations;
  std::optional<std::span<const uint8_t>> typeAnnotations;
  std::optional<std::vector<InnerClass>> innerClasses;
  std::optional<std::pair<uint16_t, uint16_t>> enclosingMethod;
  std::optional<std::vector<BootstrapMethod>> bootstrapMethods;

  bool isInterface() const { return (access & ACC_INTERFACE) != 0; }
  std::string_view utf8(uint16_t index) const { return cp[index].text; }
  // Name of the class entry at index.
  std::string_view className(uint16_t index) const { return cp[cp[index].a].text; }
  std::string_view interfaceName(size_t i) const { return className(interfaces[i]); }
};

// Parses and checks one class file; any fault throws BuildError naming origin.
ClassFile parseClassFile(std::span<const uint8_t> bytes, std::string origin);

// Descriptor syntax of the JVM specification.
bool isFieldDescriptor(std::string_view descriptor);
bool isMethodDescriptor(std::string_view descriptor);

// The length of the instruction at pc (tableswitch, lookupswitch and wide included);
// refuses opcodes outside class files and instructions that run past the code or are out of
// form (a wide before an opcode it cannot modify, a switch with its bounds out of order).
size_t instructionLength(std::span<const uint8_t> code, size_t pc, const std::string& where);
// The same for image code, which also holds the builder's rewrites.
size_t imageInstructionLength(std::span<const uint8_t> code, size_t pc, const std::string& where);
// A mark per pc and one past the end of whole code: 1 where control may arrive other than by
// falling through (a jump target, a handler) and where a handler range starts or ends.
std::vector<uint8_t> entryMarks(const Code& code);

}  // namespace builder
