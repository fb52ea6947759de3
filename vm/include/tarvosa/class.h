// Class, method and field records: heap objects addressed word by word (object.h), the class
// being an instance of java/lang/Class, methods and fields VM-internal records without a class.
#pragma once

#include "tarvosa/field_layout.h"
#include "tarvosa/object.h"
#include "tarvosa/rom.h"
#include "tarvosa/utf8.h"

// The class record's words and the layout word: field_layout.h.

// Layout bits 23-26: class-file major version - 45; a new class starts as version 52.
constexpr int TARVOSA_LAYOUT_VERSION_SHIFT = 23;
constexpr uint32_t TARVOSA_LAYOUT_VERSION_MASK = 0xF;
constexpr int32_t TARVOSA_CLASS_VERSION_BASE = 45;
constexpr uint32_t TARVOSA_LAYOUT_INITIAL = 0x3800000;
// slot_18: the type id in bits 0-3, the initialising thread's index from bit 4.
constexpr uint32_t TARVOSA_CLASS_TYPE_ID_MASK = 0xF;
constexpr int TARVOSA_CLASS_INIT_THREAD_SHIFT = 4;

// Ancestors record: word 1 the depth n, words 2 .. n + 1 the super classes below Object.
constexpr int TARVOSA_ANCESTORS_COUNT = 1;
constexpr int TARVOSA_ANCESTORS_FIRST = 2;

// Class-extra record (7 words, 1-6 references).
constexpr int TARVOSA_EXTRA_ANNOTATIONS = 1;
constexpr int TARVOSA_EXTRA_TYPE_ANNOTATIONS = 2;
constexpr int TARVOSA_EXTRA_FIELD_TABLE = 3;    // 2 entries per field
constexpr int TARVOSA_EXTRA_METHOD_TABLE = 4;   // 4 entries per method
constexpr int TARVOSA_EXTRA_SYMBOLIC_REFS = 5;  // int[] by pool index (cpool.h)
constexpr int TARVOSA_EXTRA_MEMBER_INDEX = 6;   // members by name (cpool_members.cpp)
constexpr int TARVOSA_EXTRA_WORDS = 7;
constexpr int32_t TARVOSA_FIELD_ANNOTATION_KINDS = 2;
constexpr int32_t TARVOSA_METHOD_ANNOTATION_KINDS = 4;
// Kinds of the method annotation table.
constexpr int32_t TARVOSA_ANNOTATION_KIND_ANNOTATIONS = 0;
constexpr int32_t TARVOSA_ANNOTATION_KIND_PARAMETERS = 1;
constexpr int32_t TARVOSA_ANNOTATION_KIND_DEFAULT = 2;
constexpr int32_t TARVOSA_ANNOTATION_KIND_TYPE = 3;

// Class states (bits 20-23 of state_and_access).
constexpr uint32_t TARVOSA_CLASS_STATE_SHIFT = 20;
constexpr uint32_t TARVOSA_CLASS_STATE_MASK = 0xF;
constexpr uint32_t TARVOSA_CLASS_FLAGS_MASK = 0xFFFFF;
constexpr int TARVOSA_CLASS_ERROR_SHIFT = 24;
constexpr int32_t TARVOSA_CLASS_STATE_LOADING = 1;
constexpr int32_t TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED = 2;
constexpr int32_t TARVOSA_CLASS_STATE_LINKING = 3;
constexpr int32_t TARVOSA_CLASS_STATE_LOADED = 4;
constexpr int32_t TARVOSA_CLASS_STATE_INITIALIZING = 5;
constexpr int32_t TARVOSA_CLASS_STATE_INITIALIZED = 6;
constexpr int32_t TARVOSA_CLASS_STATE_ERROR = 7;

// Access flags of class files (classes, methods and fields share the numbering).
constexpr uint32_t ACC_PUBLIC = 0x1;
constexpr uint32_t ACC_PRIVATE = 0x2;
constexpr uint32_t ACC_PROTECTED = 0x4;
constexpr uint32_t ACC_STATIC = 0x8;
constexpr uint32_t ACC_FINAL = 0x10;
constexpr uint32_t ACC_SUPER = 0x20;
constexpr uint32_t ACC_SYNCHRONIZED = 0x20;
constexpr uint32_t ACC_VOLATILE = 0x40;
constexpr uint32_t ACC_BRIDGE = 0x40;
constexpr uint32_t ACC_TRANSIENT = 0x80;
constexpr uint32_t ACC_VARARGS = 0x80;
constexpr uint32_t ACC_NATIVE = 0x100;
constexpr uint32_t ACC_INTERFACE = 0x200;
constexpr uint32_t ACC_ABSTRACT = 0x400;
constexpr uint32_t ACC_STRICT = 0x800;
constexpr uint32_t ACC_SYNTHETIC = 0x1000;
constexpr uint32_t ACC_ANNOTATION = 0x2000;
constexpr uint32_t ACC_ENUM = 0x4000;

// The VM's own class flags.
constexpr uint32_t ACC_CLASS_NO_NEED_TO_INIT = 0x40;
constexpr uint32_t ACC_CLASS_IN_ROM = 0x100;
constexpr uint32_t ACC_CLASS_ALL_STRICT = 0x800;  // every method of the class is strict
constexpr uint32_t ACC_TARVOSA_ARRAY = 0x20000;
constexpr uint32_t ACC_TARVOSA_REF_ARRAY = 0x40000;
constexpr uint32_t ACC_HAS_FINALIZER = 0x80000;
// Class-file flags a class keeps.
constexpr uint32_t TARVOSA_CLASS_FILE_FLAGS = 0x7631;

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
constexpr int TARVOSA_METHOD_INVOKE_ADAPTER = 5;   // or the image position of the code length
constexpr int TARVOSA_METHOD_ARGS_AND_LOCALS = 9;  // argument slots << 16 | max_locals
constexpr int TARVOSA_METHOD_BYTECODE = 10;
constexpr int TARVOSA_METHOD_EXCEPTION_TABLE = 11;
constexpr int TARVOSA_METHOD_LINE_NUMBERS = 12;
constexpr int TARVOSA_METHOD_THROWS = 13;
constexpr int TARVOSA_METHOD_CALL_SITES = 14;           // or a default method's conflict message
constexpr int TARVOSA_METHOD_STACK_AND_SIGNATURE = 15;  // max_stack << 16 | Signature index
constexpr int TARVOSA_METHOD_LOCAL_VARIABLES = 16;
constexpr int TARVOSA_METHOD_IMAGE_LOCAL_VARIABLES = 17;
constexpr int TARVOSA_METHOD_LOCAL_VARIABLE_TYPES = 18;
constexpr int TARVOSA_METHOD_PARAMETERS = 19;
constexpr int TARVOSA_METHOD_WRAPPER = 20;
constexpr int TARVOSA_METHOD_WORDS = 22;
constexpr int TARVOSA_METHOD_SHORT_WORDS = 9;
constexpr int TARVOSA_METHOD_MEDIUM_WORDS = 16;
// Reference words of a method record: 3, 6, 7, 10, 11, 12, 14, 16, 18-21; a native method's
// exception and line-number words hold raw values.
constexpr uint32_t TARVOSA_METHOD_REF_MASK = 0x3D5CC8u;
constexpr uint32_t TARVOSA_NATIVE_METHOD_REF_MASK = 0x3D44C8u;

// Method flags outside the class-file flags (bits 0-15 keep the file's flags masked so).
constexpr uint32_t TARVOSA_METHOD_FILE_FLAGS = 0x1DFF;
constexpr uint32_t ACC_TARVOSA_INTERRUPTIBLE = 0x200;
constexpr uint32_t ACC_TARVOSA_CODE_ENTRY = 0x2000;
constexpr uint32_t ACC_CLASS_INITIALIZER = 0x4000;  // a static <clinit> "()V"
constexpr uint32_t ACC_TARVOSA_CLOSED = 0x8000;     // no class may override the method
// Bits 17-19 cache max_locals 1..7 of image methods.
constexpr int TARVOSA_METHOD_LOCALS_CACHE_SHIFT = 17;
constexpr uint32_t TARVOSA_METHOD_LOCALS_CACHE_MASK = 7;
// Bits 20-31: the method-table index; 0xFFF = none, so slots run from 0 to 4094.
constexpr int TARVOSA_METHOD_TABLE_INDEX_SHIFT = 20;
constexpr uint32_t TARVOSA_METHOD_NO_TABLE_INDEX = 0xFFF;
constexpr int32_t TARVOSA_MAX_TABLE_INDEX = 4094;

// Method wrapper (6 words, 1, 3, 5 references): the method's identity outside its record.
constexpr int TARVOSA_WRAPPER_METHOD = 3;
constexpr int TARVOSA_WRAPPER_SELF = 5;
constexpr int TARVOSA_WRAPPER_WORDS = 6;
constexpr uint32_t TARVOSA_WRAPPER_REF_MASK = 0x2Au;

// TarvosaField words.
constexpr int TARVOSA_FIELD_VALUE = 4;       // byte offset, or a static field's (low) value
constexpr int TARVOSA_FIELD_VALUE_HIGH = 5;  // a static field's reference or high word
constexpr int TARVOSA_FIELD_SIGNATURE = 9;   // generic Signature index, 0 = none
constexpr int TARVOSA_FIELD_WORDS = 10;
constexpr uint32_t TARVOSA_FIELD_FILE_FLAGS = 0x50DF;
// A field's type id sits in flag bits 24-31.
constexpr int TARVOSA_FIELD_TYPE_SHIFT = 24;
// Reference words of a field record; a static reference field adds word 5.
constexpr uint32_t TARVOSA_FIELD_REF_MASK = 0xC8u;
constexpr uint32_t TARVOSA_STATIC_REF_FIELD_REF_MASK = 0xE8u;

// Type ids (constants of the image's java/lang/Class).
constexpr int32_t TYPE_ID_VOID = 1;
constexpr int32_t TYPE_ID_REFERENCE = 2;
constexpr int32_t TYPE_ID_BOOLEAN = 4;
constexpr int32_t TYPE_ID_CHAR = 5;
constexpr int32_t TYPE_ID_FLOAT = 6;
constexpr int32_t TYPE_ID_DOUBLE = 7;
constexpr int32_t TYPE_ID_BYTE = 8;
constexpr int32_t TYPE_ID_SHORT = 9;
constexpr int32_t TYPE_ID_INT = 10;
constexpr int32_t TYPE_ID_LONG = 11;

// ---- Reading records ------------------------------------------------------------------------

inline TarvosaObject tarvosaClass_objectAt(TarvosaObject record, int index) {
  return tarvosaGC_toBlock(tarvosaGC_getField(record, index));
}
inline uint32_t tarvosaClass_wordAt(TarvosaObject record, int index) {
  return tarvosaGC_getField(record, index);
}
inline uint32_t tarvosaClass_flags(TarvosaObject cls) {
  return tarvosaClass_wordAt(cls, TARVOSA_CLASS_STATE_AND_ACCESS) & TARVOSA_CLASS_FLAGS_MASK;
}
inline int32_t tarvosaClass_state(TarvosaObject cls) {
  return static_cast<int32_t>(
      (tarvosaClass_wordAt(cls, TARVOSA_CLASS_STATE_AND_ACCESS) >> TARVOSA_CLASS_STATE_SHIFT) &
      TARVOSA_CLASS_STATE_MASK);
}
inline int32_t tarvosaClass_errorCode(TarvosaObject cls) {
  return static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_STATE_AND_ACCESS) >>
                              TARVOSA_CLASS_ERROR_SHIFT);
}
inline int tarvosaClass_isInterface(TarvosaObject cls) {
  return (tarvosaClass_flags(cls) & ACC_INTERFACE) != 0;
}
inline int tarvosaClass_isArray(TarvosaObject cls) {
  return (tarvosaClass_flags(cls) & ACC_TARVOSA_ARRAY) != 0;
}
inline TarvosaObject tarvosaClass_loader(TarvosaObject cls) {
  return tarvosaClass_objectAt(cls, TARVOSA_CLASS_LOADER);
}
inline TarvosaObject tarvosaClass_cpool(TarvosaObject cls) {
  return tarvosaClass_objectAt(cls, TARVOSA_CLASS_CPOOL_DATA);
}
inline int32_t tarvosaClass_instanceWords(TarvosaObject cls) {
  return static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_LAYOUT) &
                              TARVOSA_LAYOUT_SIZE_MASK);
}
inline int32_t tarvosaClass_typeId(TarvosaObject cls) {
  return static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD) &
                              TARVOSA_CLASS_TYPE_ID_MASK);
}
inline uint32_t tarvosaClass_memberFlags(TarvosaObject member) {
  return tarvosaClass_wordAt(member, TARVOSA_MEMBER_FLAGS);
}
inline TarvosaObject tarvosaClass_memberClass(TarvosaObject member) {
  return tarvosaClass_objectAt(member, TARVOSA_MEMBER_CLASS);
}
inline TarvosaObject tarvosaClass_nextMember(TarvosaObject member) {
  return tarvosaClass_objectAt(member, TARVOSA_MEMBER_NEXT);
}
// The method of a wrapper, and the wrapper of a method.
inline TarvosaObject tarvosaClass_wrapperMethod(TarvosaObject wrapper) {
  return wrapper == NULL ? NULL : tarvosaClass_objectAt(wrapper, TARVOSA_WRAPPER_METHOD);
}
inline TarvosaObject tarvosaClass_methodWrapper(TarvosaObject method) {
  return tarvosaClass_objectAt(method, TARVOSA_METHOD_WRAPPER);
}
// The first method of the class's list (the methods word holds its wrapper).
inline TarvosaObject tarvosaClass_firstMethod(TarvosaObject cls) {
  return tarvosaClass_wrapperMethod(tarvosaClass_objectAt(cls, TARVOSA_CLASS_METHODS));
}
inline TarvosaObject tarvosaClass_firstField(TarvosaObject cls) {
  return tarvosaClass_objectAt(cls, TARVOSA_CLASS_FIELDS);
}

// ---- Class, method and field records --------------------------------------------------------

// Name and descriptor of a method or field record.
void tarvosaClass_getMemberNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                            TarvosaUTF8* name, TarvosaUTF8* signature);
// The class's name in internal form (java/lang/String); 0 while the class has no name yet.
int32_t tarvosaClass_getNameUTF8(TarvosaObject cls, TarvosaUTF8* name);
// The same pair as a value; the empty pair while the class has no name.
TarvosaUTF8 tarvosaClass_name(TarvosaObject cls);

// A new wrapper for a method, stored into its wrapper word; 0 or VM error 2.
int32_t tarvosaClass_newMethodWrapper(TarvosaThreadContext* ct, TarvosaObject method);

int32_t tarvosaClass_methodArgSlots(TarvosaThreadContext* ct, TarvosaObject method);
int32_t tarvosaClass_methodMaxLocals(TarvosaThreadContext* ct, TarvosaObject method);
// A method outside the image keeps max_locals in its record.
inline int32_t tarvosaClass_heapMethodMaxLocals(TarvosaObject method) {
  return static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_ARGS_AND_LOCALS) & 0xFFFF);
}
// methodMaxLocals in line where the record holds it: a heap method's word, or an image method's
// flags once they keep it (the call path's form).
inline int32_t tarvosaClass_methodMaxLocalsCached(TarvosaThreadContext* ct, TarvosaObject method) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (!(flags & ACC_IN_IMAGE)) return tarvosaClass_heapMethodMaxLocals(method);
  uint32_t cached = (flags >> TARVOSA_METHOD_LOCALS_CACHE_SHIFT) & TARVOSA_METHOD_LOCALS_CACHE_MASK;
  if (cached != 0) return static_cast<int32_t>(cached);
  return tarvosaClass_methodMaxLocals(ct, method);
}
// The image position of the method's code length (followed by the bytecode), NULL for heap
// code and methods without code.
const uint8_t* tarvosaClass_methodCodeData(TarvosaThreadContext* ct, TarvosaObject method);
// The first bytecode of an image method, NULL otherwise.
const uint8_t* tarvosaClass_methodBytecode(TarvosaThreadContext* ct, TarvosaObject method);
int32_t tarvosaClass_methodTableIndex(TarvosaObject method);
void tarvosaClass_setMethodTableIndex(TarvosaObject method, int32_t index);
int32_t tarvosaClass_bytecodeAt(TarvosaThreadContext* ct, TarvosaObject method, int32_t pos);
void tarvosaClass_setBytecodeAt(TarvosaObject method, int32_t pos, int32_t value);
int32_t tarvosaClass_isDefaultMethod(TarvosaThreadContext* ct, TarvosaObject method);
int32_t tarvosaClass_lineNumberForPC(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc);
// The line table's entries (line << 16 | start pc) in pc order, the first capacity of them
// written; the number of entries, -1 when the method has no line table.
int32_t tarvosaClass_lineNumberEntries(TarvosaObject method, uint32_t* entries, int32_t capacity);
int32_t tarvosaClass_findLocalVariable(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc,
                                       int32_t slot, TarvosaUTF8* name, TarvosaUTF8* descriptor);
int32_t tarvosaClass_majorVersion(TarvosaObject cls);
// Whether a record reaches word index (records of 9, 16 or 22 words).
int32_t tarvosaClass_recordHasWord(TarvosaObject record, int32_t index);

// ---- Flags, states and errors ---------------------------------------------------------------

void tarvosaClass_setAccessFlags(TarvosaObject cls, uint32_t flags);
void tarvosaClass_addFlags(TarvosaObject cls, uint32_t flags);
void tarvosaClass_clearFlags(TarvosaObject cls, uint32_t flags);
// Writes the state unless the class is in ERROR.
void tarvosaClass_setState(TarvosaObject cls, int32_t state);
// ERROR with the code; stores the exception (code 18) or the message and returns it.
TarvosaObject tarvosaClass_setErrorState(TarvosaThreadContext* ct, TarvosaObject cls, int32_t code,
                                         TarvosaObject message, TarvosaObject exception);
// A non-zero code puts the class into ERROR with the thread's pending error, else the state.
void tarvosaClass_finishLoadState(TarvosaThreadContext* ct, TarvosaObject cls, int32_t code,
                                  int32_t state);
// Re-raises the stored error of a class in ERROR; 0 for any other class.
int32_t tarvosaClass_checkErrorState(TarvosaThreadContext* ct, TarvosaObject cls);
// Records code with a message formatted by tarvosaString_format; the format is also the plain text.
int32_t tarvosaClass_setError(TarvosaThreadContext* ct, int32_t code, const char* format, ...);

// ---- Type ids and signatures ----------------------------------------------------------------

const char* tarvosaClass_typeIdName(int32_t typeId);
int32_t tarvosaClass_typeIdOfSignatureChar(int32_t c);
// 0 for a character that starts no type (the VM-facing form stops the VM instead).
int32_t tarvosaClass_typeIdOfChar(int32_t c);
int32_t tarvosaClass_returnTypeId(TarvosaThreadContext* ct, TarvosaObject method);
// Position after the field type at pos; -1 when the text holds no complete type there.
int32_t tarvosaClass_skipSignatureType(TarvosaThreadContext* ct, TarvosaUTF8 signature,
                                       int32_t pos);

// ---- Member lookups -------------------------------------------------------------------------

int32_t tarvosaClass_findMethod(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                const char* signature, TarvosaObject* method);
int32_t tarvosaClass_findField(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                               const char* signature, TarvosaObject* field);
int32_t tarvosaClass_checkFieldIndex(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                     const char* signature, int32_t wordIndex);
TarvosaObject tarvosaClass_findMemberInList(TarvosaThreadContext* ct, TarvosaObject first,
                                            const char* name, const char* signature);
int32_t tarvosaClass_memberMatches(TarvosaThreadContext* ct, TarvosaObject member, const char* name,
                                   const char* signature);
TarvosaObject tarvosaClass_findMemberInListUTF8(TarvosaThreadContext* ct, TarvosaObject first,
                                                TarvosaUTF8 name, TarvosaUTF8 signature);
int32_t tarvosaClass_findMethodInTable(TarvosaThreadContext* ct, TarvosaObject table,
                                       TarvosaUTF8 name, TarvosaUTF8 signature);
int32_t tarvosaClass_compareMembers(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b);
int32_t tarvosaClass_sameNameAndSignature(TarvosaThreadContext* ct, TarvosaObject a,
                                          TarvosaObject b);
int32_t tarvosaClass_isOverloadedNative(TarvosaThreadContext* ct, TarvosaObject method);
// Whether a method of that name and signature matches; -1 argument slots match any "(...".
int32_t tarvosaClass_methodMatchesUTF8(TarvosaThreadContext* ct, TarvosaObject member,
                                       TarvosaUTF8 name, TarvosaUTF8 signature);

// ---- Subtype, assignability and access ------------------------------------------------------

int32_t tarvosaClass_isSubtypeOf(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t);
int32_t tarvosaClass_implementsInterface(TarvosaThreadContext* ct, TarvosaObject cls,
                                         TarvosaObject iface);
int32_t tarvosaClass_isRefArraySubtype(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t);
int32_t tarvosaClass_isSubtypeOfLinking(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t);
int32_t tarvosaClass_isAssignableTo(TarvosaThreadContext* ct, TarvosaObject s, TarvosaObject t);
int32_t tarvosaClass_isMemberAccessible(TarvosaThreadContext* ct, TarvosaObject member,
                                        TarvosaObject from);
int32_t tarvosaClass_samePackage(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b);
int32_t tarvosaClass_getSuperclass(TarvosaThreadContext* ct, TarvosaObject cls,
                                   TarvosaObject* super);
TarvosaObject tarvosaClass_getSuperclassOrNull(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaClass_resolveInterface(TarvosaThreadContext* ct, TarvosaObject cls, int32_t i,
                                      int32_t link, TarvosaObject* iface);
typedef int32_t (*TarvosaInterfaceVisitor)(TarvosaThreadContext* ct, TarvosaObject a,
                                           TarvosaObject x);
int32_t tarvosaClass_forEachSuperInterface(TarvosaThreadContext* ct, TarvosaInterfaceVisitor visit,
                                           TarvosaObject a, TarvosaObject b);

// ---- Per-member tables ----------------------------------------------------------------------

// Packed lists of 16-bit indexes: a word of up to two, or a short[].
int32_t tarvosaClass_packedCount(TarvosaThreadContext* ct, TarvosaObject record, int32_t word);
int32_t tarvosaClass_packedAt(TarvosaThreadContext* ct, TarvosaObject record, int32_t word,
                              int32_t i);
int32_t tarvosaClass_numDeclaredExceptions(TarvosaThreadContext* ct, TarvosaObject method);
int32_t tarvosaClass_getDeclaredExceptionIndex(TarvosaThreadContext* ct, TarvosaObject method,
                                               int32_t i);
int32_t tarvosaClass_numInterfaces(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaClass_getInterfaceIndex(TarvosaThreadContext* ct, TarvosaObject cls, int32_t i);
// Cursor over an exception table: one entry per call (start, end, handler, catch type).
struct TarvosaExceptionEntry {
  int32_t startPc, endPc, handlerPc, catchType;
};
int32_t tarvosaClass_exceptionTableLength(TarvosaThreadContext* ct, TarvosaObject method,
                                          int32_t* cursor);
void tarvosaClass_nextExceptionTableEntry(TarvosaThreadContext* ct, TarvosaObject method,
                                          int32_t* cursor, TarvosaExceptionEntry* entry);
int32_t tarvosaClass_localVariableTableLength(TarvosaThreadContext* ct, TarvosaObject method,
                                              int32_t* cursor);
int32_t tarvosaClass_nextLocalVariableTableValue(TarvosaThreadContext* ct, TarvosaObject method,
                                                 int32_t* cursor);
int32_t tarvosaClass_codeLength(TarvosaThreadContext* ct, TarvosaObject method);
// A jsr return-address record: branch offset, target pc, pc of the next instruction.
constexpr int TARVOSA_JSR_OFFSET = 1;
constexpr int TARVOSA_JSR_TARGET = 2;
constexpr int TARVOSA_JSR_NEXT = 3;
constexpr int32_t TARVOSA_JSR_RECORD_WORDS = 4;
TarvosaObject tarvosaClass_jsrReturnAddress(TarvosaObject method, int32_t i);
int32_t tarvosaClass_jsrReturnAddressCount(TarvosaObject method);

// ---- Annotations ----------------------------------------------------------------------------

TarvosaObject tarvosaClass_getMethodAnnotationBytes(TarvosaThreadContext* ct, TarvosaObject method,
                                                    int32_t kind);
TarvosaObject tarvosaClass_getFieldAnnotationBytes(TarvosaThreadContext* ct, TarvosaObject field,
                                                   int32_t kind);
int32_t tarvosaClass_isCallerSensitive(TarvosaThreadContext* ct, TarvosaObject method);
int32_t tarvosaClass_isLambdaFormHidden(TarvosaThreadContext* ct, TarvosaObject method);
// 1 when well-formed RuntimeVisibleAnnotations bytes name the type descriptor; never reads past
// the array's end.
int32_t tarvosaClass_annotationsContain(TarvosaThreadContext* ct, TarvosaObject bytes,
                                        TarvosaObject pool, const char* descriptor);

// ---- Objects and records --------------------------------------------------------------------

TarvosaWord* tarvosaClass_fieldAddress(TarvosaObject obj, TarvosaObject field);
TarvosaWord* tarvosaClass_wideFieldAddress(TarvosaObject obj, TarvosaObject field);
void tarvosaClass_copyRecordSlot(TarvosaObject from, TarvosaObject to, int32_t index);
void tarvosaClass_copyRecordRefSlot(TarvosaThreadContext* ct, TarvosaObject from, TarvosaObject to,
                                    int32_t index);
// An instance of cls with its reference map and class word, fields cleared; NULL when short.
TarvosaObject tarvosaClass_allocInstance(TarvosaThreadContext* ct, TarvosaObject cls);

// ---- Strings of classes and members ---------------------------------------------------------

TarvosaObject tarvosaClass_getNameString(TarvosaThreadContext* ct, TarvosaObject cls);
TarvosaObject tarvosaClass_qualifiedMemberString(TarvosaThreadContext* ct, TarvosaObject cls,
                                                 const char* name, const char* signature);
TarvosaObject tarvosaClass_memberNameString(TarvosaThreadContext* ct, TarvosaObject member);

// ---- The heap by class (heap_profile.cpp) -----------------------------------------------------

// The class of the object that starts at block when it lays its instances out as the block is
// laid out, else NULL; ofBlock also wants a class the boot or system loader knows.
TarvosaObject tarvosaClass_ofObjectBlock(TarvosaThreadContext* ct, TarvosaWord* block);
TarvosaObject tarvosaClass_ofBlock(TarvosaThreadContext* ct, TarvosaWord* block);
// The blocks an object of class cls takes, its block tree included; 0 for a damaged array.
int32_t tarvosaClass_objectBlocks(TarvosaThreadContext* ct, TarvosaWord* block, TarvosaObject cls);
// Every block in use, chunk by chunk in address order, with its GC data; the walk does not poll.
typedef void (*TarvosaBlockVisitor)(TarvosaThreadContext* ct, TarvosaWord* block,
                                    TarvosaBlockPlace at, void* arg);
void tarvosaClass_forEachUsedBlock(TarvosaThreadContext* ct, TarvosaBlockVisitor visit, void* arg);
// Prints the live objects and blocks of each class through printer.
typedef int32_t (*TarvosaHeapPrinter)(TarvosaThreadContext* ct, void* arg, const char* format, ...);
int32_t tarvosaClass_reportHeapUse(TarvosaThreadContext* ct, TarvosaHeapPrinter printer,
                                   void* printerArg);
