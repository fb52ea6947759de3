// Class, method and field records: heap objects addressed word by word (object.h), the class
// being an instance of java/lang/Class, methods and fields VM-internal records without a class.
#pragma once

#include "tarvosa/utf8.h"

// TarvosaClass: words 0-2 are the object header, 3-27 the fields of the image's java/lang/Class.
constexpr int TARVOSA_CLASS_MT = 3;                  // virtual method table
constexpr int TARVOSA_CLASS_ANCESTORS = 4;           // superclass display, NULL below Object
constexpr int TARVOSA_CLASS_STATE_AND_ACCESS = 5;    // flags 0-19, state 20-23, error code 24-31
constexpr int TARVOSA_CLASS_IMPLS_OR_LINK_NEXT = 6;  // implements table once linked
constexpr int TARVOSA_CLASS_CPOOL_DATA = 7;          // the class's constant pool
constexpr int TARVOSA_CLASS_THIS_CLASS = 8;          // Utf8 index of the class name
constexpr int TARVOSA_CLASS_SUPER = 9;               // Class entry of the super class, 0 = none
constexpr int TARVOSA_CLASS_LOADER = 10;             // defining loader, NULL = boot loader
constexpr int TARVOSA_CLASS_INTERFACES = 11;         // two inline indexes or a short[]
constexpr int TARVOSA_CLASS_FIELDS = 12;             // first TarvosaField
constexpr int TARVOSA_CLASS_METHODS = 13;            // wrapper of the first TarvosaMethod
constexpr int TARVOSA_CLASS_REFS = 14;               // instance reference mask or bit set
constexpr int TARVOSA_CLASS_ELEMENT_OR_HOST = 15;    // element class, or host of an anonymous class
constexpr int TARVOSA_CLASS_LAYOUT = 16;             // instance words in bits 0-15 (below)
constexpr int TARVOSA_CLASS_BOOTSTRAP_METHODS = 17;
constexpr int TARVOSA_CLASS_TYPE_AND_INIT_THREAD = 18;  // type id 0-3, initialising thread 4-12
constexpr int TARVOSA_CLASS_ARRAY_OF = 19;
constexpr int TARVOSA_CLASS_SOURCE_FILE = 20;        // Utf8 index, -1 = none
constexpr int TARVOSA_CLASS_INNER_CLASSES = 21;
constexpr int TARVOSA_CLASS_ERROR_OR_EXCEPTION = 22; // ERROR state's message, or its exception
constexpr int TARVOSA_CLASS_CACHE = 23;
constexpr int TARVOSA_CLASS_EXTRA = 24;
constexpr int TARVOSA_CLASS_PROTECTION_DOMAIN = 25;
constexpr int TARVOSA_CLASS_UNUSED = 26;
constexpr int TARVOSA_CLASS_GENERIC_SIGNATURE = 27;  // Utf8 index, 0 = none
constexpr int TARVOSA_CLASS_WORDS = 28;

// The instance size in words (header included) sits in the low half of the layout word.
constexpr uint32_t TARVOSA_CLASS_LAYOUT_SIZE_MASK = 0xFFFF;
// Instances of up to 32 words keep their reference map as a mask in the refs word.
constexpr int32_t TARVOSA_CLASS_REFS_MASK_WORDS = 32;

// Class states (bits 20-23 of state_and_access).
constexpr uint32_t TARVOSA_CLASS_STATE_SHIFT = 20;
constexpr uint32_t TARVOSA_CLASS_STATE_MASK = 0xF;
constexpr int32_t TARVOSA_CLASS_STATE_LOADING = 1;
constexpr int32_t TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED = 2;
constexpr int32_t TARVOSA_CLASS_STATE_LINKING = 3;
constexpr int32_t TARVOSA_CLASS_STATE_LOADED = 4;
constexpr int32_t TARVOSA_CLASS_STATE_INITIALIZING = 5;
constexpr int32_t TARVOSA_CLASS_STATE_INITIALIZED = 6;
constexpr int32_t TARVOSA_CLASS_STATE_ERROR = 7;

// Words that methods and fields share.
constexpr int TARVOSA_MEMBER_FLAGS = 1;
constexpr int TARVOSA_MEMBER_NAME_AND_TYPE = 2;  // image pointer, or name << 16 | descriptor
constexpr int TARVOSA_MEMBER_CLASS = 3;          // declaring class
constexpr int TARVOSA_MEMBER_NEXT = 6;           // next member of the class's list
constexpr int TARVOSA_MEMBER_CPOOL = 7;          // the declaring class's constant pool

// Member flag bit 16: the member belongs to an image class and its name-and-type word points
// at the two big-endian bytes of its NameAndType index in the image.
constexpr uint32_t ACC_IN_IMAGE = 0x10000;

// TarvosaMethod words (22; records of 9 and 16 words end early).
constexpr int TARVOSA_METHOD_CODE_ENTRY = 4;
constexpr int TARVOSA_METHOD_INVOKE_ADAPTER = 5;
constexpr int TARVOSA_METHOD_ARGS_AND_LOCALS = 9;     // argument slots << 16 | max_locals
constexpr int TARVOSA_METHOD_BYTECODE = 10;
constexpr int TARVOSA_METHOD_EXCEPTION_TABLE = 11;
constexpr int TARVOSA_METHOD_LINE_NUMBERS = 12;
constexpr int TARVOSA_METHOD_THROWS = 13;
constexpr int TARVOSA_METHOD_CALL_SITES = 14;
constexpr int TARVOSA_METHOD_STACK_AND_SIGNATURE = 15; // max_stack << 16 | Signature index
constexpr int TARVOSA_METHOD_LOCAL_VARIABLES = 16;
constexpr int TARVOSA_METHOD_IMAGE_LOCAL_VARIABLES = 17;
constexpr int TARVOSA_METHOD_LOCAL_VARIABLE_TYPES = 18;
constexpr int TARVOSA_METHOD_PARAMETERS = 19;
constexpr int TARVOSA_METHOD_WRAPPER = 20;
constexpr int TARVOSA_METHOD_WORDS = 22;
constexpr int TARVOSA_METHOD_SHORT_WORDS = 9;
constexpr int TARVOSA_METHOD_MEDIUM_WORDS = 16;

// Method flags outside the class-file flags.
constexpr uint32_t ACC_TARVOSA_INTERRUPTIBLE = 0x200;
constexpr uint32_t ACC_TARVOSA_CODE_ENTRY = 0x2000;

// TarvosaField words.
constexpr int TARVOSA_FIELD_VALUE = 4;       // byte offset, or a static field's (low) value
constexpr int TARVOSA_FIELD_VALUE_HIGH = 5;  // a static field's reference or high word
constexpr int TARVOSA_FIELD_SIGNATURE = 9;   // generic Signature index, 0 = none
constexpr int TARVOSA_FIELD_WORDS = 10;

// Name and descriptor of a method or field record.
void tarvosaClass_getMemberNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                            TarvosaUTF8* name, TarvosaUTF8* signature);
// The class's name in internal form (java/lang/String); 0 while the class has no name yet.
int32_t tarvosaClass_getNameUTF8(TarvosaObject cls, TarvosaUTF8* name);
