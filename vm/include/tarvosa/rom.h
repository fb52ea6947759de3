// The built-in image: root tables, the compact class format's tags and attribute bits, the
// compressed numbers, the resource table and the static native binding records.
#pragma once

#include "tarvosa/types.h"

// Every class name, class blob and resource in the image starts on this boundary.
constexpr int32_t TARVOSA_ROM_ALIGNMENT = 32;
// The constant pool keeps an image index in 24 bits; 0xffffff means "no image class".
constexpr int32_t TARVOSA_ROM_MAX_CLASSES = 0xfffffe;
constexpr int32_t TARVOSA_ROM_NO_CLASS = 0xffffff;
// An image class counts as this class-file major version (Java 8).
constexpr int32_t TARVOSA_ROM_CLASS_VERSION = 52;

// Compressed numbers. First byte b: b <= 0x7F is the value itself; 0x80..0xDF takes one more
// byte c for (b - 0x80) * 256 + c, but 0x80 with c <= 0x7F is c - 128; b >= 0xE0 is followed by a
// big-endian signed 32-bit value.
constexpr uint32_t TARVOSA_COMPRESSED_ONE_BYTE_MAX = 0x7F;
constexpr uint32_t TARVOSA_COMPRESSED_TWO_BYTE_MAX = 0xDF;
constexpr uint32_t TARVOSA_COMPRESSED_TWO_BYTE_BASE = 0x80;
constexpr uint32_t TARVOSA_COMPRESSED_FIVE_BYTE_MARK = 0xE0;
// Largest value with a two-byte form: (0xDF - 0x80) * 256 + 0xFF.
constexpr int32_t TARVOSA_COMPRESSED_TWO_BYTE_LIMIT = 0x5FFF;
// Most compressed number takes one mark byte and four value bytes.
constexpr int TARVOSA_COMPRESSED_MAX_BYTES = 5;

// Constant-pool tags of the image that class files do not have: a class by image index.
constexpr uint8_t TARVOSA_CONSTANT_ROM_CLASS = 13;

// Class flag of image classes that the boot loader may define.
constexpr uint32_t ACC_CLASS_OF_BOOTLOADER = 0x80;

// Attribute bit sets of the image; payloads follow in the order the bits are listed here.
constexpr uint32_t TARVOSA_FIELD_ATTR_CONSTANT_VALUE = 0x1;
constexpr uint32_t TARVOSA_FIELD_ATTR_SIGNATURE = 0x4;
constexpr uint32_t TARVOSA_FIELD_ATTR_ANNOTATIONS = 0x2;
constexpr uint32_t TARVOSA_FIELD_ATTR_TYPE_ANNOTATIONS = 0x8;

constexpr uint32_t TARVOSA_METHOD_ATTR_CODE = 0x1;
constexpr uint32_t TARVOSA_METHOD_ATTR_EXCEPTIONS = 0x2;
constexpr uint32_t TARVOSA_METHOD_ATTR_SIGNATURE = 0x20;
constexpr uint32_t TARVOSA_METHOD_ATTR_ANNOTATIONS = 0x4;
constexpr uint32_t TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS = 0x8;
constexpr uint32_t TARVOSA_METHOD_ATTR_TYPE_ANNOTATIONS = 0x40;
constexpr uint32_t TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT = 0x10;
constexpr uint32_t TARVOSA_METHOD_ATTR_CALL_SITES = 0x80;
constexpr uint32_t TARVOSA_METHOD_ATTR_PARAMETERS = 0x100;
// No payload: the code holds jsr or jsr_w, which the reader prepares as it does invokedynamic.
constexpr uint32_t TARVOSA_METHOD_ATTR_SUBROUTINES = 0x200;

constexpr uint32_t TARVOSA_CODE_ATTR_LINE_NUMBERS = 0x1;
constexpr uint32_t TARVOSA_CODE_ATTR_LOCAL_VARIABLES = 0x2;
constexpr uint32_t TARVOSA_CODE_ATTR_LOCAL_VARIABLE_TYPES = 0x4;

constexpr uint32_t TARVOSA_CLASS_ATTR_SOURCE_FILE = 0x1;
constexpr uint32_t TARVOSA_CLASS_ATTR_SIGNATURE = 0x10;
constexpr uint32_t TARVOSA_CLASS_ATTR_ANNOTATIONS = 0x2;
constexpr uint32_t TARVOSA_CLASS_ATTR_TYPE_ANNOTATIONS = 0x20;
constexpr uint32_t TARVOSA_CLASS_ATTR_INNER_CLASSES = 0x4;
constexpr uint32_t TARVOSA_CLASS_ATTR_ENCLOSING_METHOD = 0x8;
constexpr uint32_t TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS = 0x40;

// The line-number table of an image method ends with this entry (start pc, line).
constexpr int32_t TARVOSA_LINE_SENTINEL_PC = 0x7FFFFFFF;
constexpr int32_t TARVOSA_LINE_SENTINEL_LINE = -1;

// Argument slots of the signature-polymorphic natives of java/lang/invoke/MethodHandle.
constexpr int32_t TARVOSA_ARG_SLOTS_POLYMORPHIC = -1;
// Java-call adapter index of a method without an adapter.
constexpr int32_t TARVOSA_NO_ADAPTER = -1;

// Method table: -1 = the super class's table unchanged, 0 = none; a run item v < -1 copies
// the next -v - 1 slots of the super class; a slot owner of -1 is the class itself.
constexpr int32_t TARVOSA_MT_SHARE_SUPER = -1;
constexpr int32_t TARVOSA_MT_OWNER_SELF = -1;

// The compact data of one image class. Its bytes have no fixed layout that C++ could describe:
// a constant pool, the flags, names, members, attributes and the method table, read in order.
struct TarvosaRomClass;

// The image's root tables (fields of the builder's configuration record).
struct TarvosaRomImage {
  int32_t classCount;
  const char* const* classNames;    // ascending bytewise; each name 32-byte aligned
  const uint8_t* const* classData;  // parallel: the TarvosaRomClass blobs, 32-byte aligned
  const void* classRefs;            // global-string variant only, else NULL
};

// The built-in resources, all tables parallel and sorted by name.
struct TarvosaRomResourceTable {
  int32_t resourceCount;
  const void* resourceNameStrings;     // global-string variant only, else NULL
  const char* const* resourceNames;    // class-path-relative, or "${java.home}/lib/..."
  const uint8_t* const* resourceData;  // 32-byte aligned
  const int32_t* resourceSizes;
};

// Prefix of the names of resources taken from the runtime's lib/ directory.
#define TARVOSA_ROM_JAVA_HOME_LIB "${java.home}/lib/"

struct TarvosaThreadContext;
struct TarvosaMethod;

// One statically bound member of an image class.
struct TarvosaNativeBinding {
  int32_t bindingKind;          // TARVOSA_BINDING_METHOD, else a field
  void** boundMemberSlot;       // receives the member record, or NULL
  const char* boundMemberName;  // NULL: bound by boundMemberIndex
  const char* boundMemberSignature;
  int32_t boundMemberIndex;    // position in the class's method (field) list
  void* invokeAdapter;         // NULL leaves the method unchanged
  void* nativeImplementation;  // NULL leaves the code entry unchanged
  int32_t reserved;
};
constexpr int32_t TARVOSA_BINDING_METHOD = 1;

// The bindings of one class; records are sorted by class name and their entries consecutive.
struct TarvosaNativeClassBinding {
  void** boundClassSlot;       // receives the class object, or NULL
  const char* boundClassName;  // NULL: the class is boundClassIndex of the image
  int32_t boundClassIndex;
  const TarvosaNativeBinding* firstBinding;
  int32_t bindingCount;
  int32_t bindingFlags;  // TARVOSA_BINDING_BOOT_LOADER, TARVOSA_BINDING_FIRST_PASS
};
constexpr int32_t TARVOSA_BINDING_BOOT_LOADER = 0x80;
constexpr int32_t TARVOSA_BINDING_FIRST_PASS = 0x200;
