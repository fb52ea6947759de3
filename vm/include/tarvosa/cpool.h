// Constant pools: an int[] of the entries followed by their packed 5-bit tags, filled raw by the
// class reader and resolved entry by entry on first use; and the interning of Java strings.
#pragma once

#include "tarvosa/array.h"
#include "tarvosa/class.h"

// Tags of entries (class-file numbering; 13 is the image's class by image index).
constexpr int32_t TARVOSA_CONSTANT_UTF8 = 1;
constexpr int32_t TARVOSA_CONSTANT_INTEGER = 3;
constexpr int32_t TARVOSA_CONSTANT_FLOAT = 4;
constexpr int32_t TARVOSA_CONSTANT_LONG = 5;
constexpr int32_t TARVOSA_CONSTANT_DOUBLE = 6;
constexpr int32_t TARVOSA_CONSTANT_CLASS = 7;
constexpr int32_t TARVOSA_CONSTANT_STRING = 8;
constexpr int32_t TARVOSA_CONSTANT_FIELDREF = 9;
constexpr int32_t TARVOSA_CONSTANT_METHODREF = 10;
constexpr int32_t TARVOSA_CONSTANT_INTERFACE_METHODREF = 11;
constexpr int32_t TARVOSA_CONSTANT_NAME_AND_TYPE = 12;
constexpr int32_t TARVOSA_CONSTANT_METHOD_HANDLE = 15;
constexpr int32_t TARVOSA_CONSTANT_METHOD_TYPE = 16;
constexpr int32_t TARVOSA_CONSTANT_INVOKE_DYNAMIC = 18;
// Tags are 5 bits wide, six of them packed into a word behind the entries.
constexpr int32_t TARVOSA_CPOOL_TAG_BITS = 5;
constexpr int32_t TARVOSA_CPOOL_TAGS_PER_WORD = 6;
constexpr uint32_t TARVOSA_CPOOL_TAG_MASK = 0x1F;
// A member reference whose class half has bit 15 set names an image class by its low 15 bits and
// the member by its position; honoured only in pools below this many words.
constexpr uint32_t TARVOSA_CPOOL_POSITION_FORM = 0x8000;
constexpr int32_t TARVOSA_CPOOL_POSITION_FORM_LIMIT = 32768;
// Resolved signature-polymorphic methods keep a raw form: 0xFF000000 + argument words << 20 +
// table index << 16 + NameAndType index; only pools below this many entries keep it.
constexpr uint32_t TARVOSA_CPOOL_POLYMORPHIC = 0xFF000000u;
constexpr int32_t TARVOSA_CPOOL_POLYMORPHIC_LIMIT = 65280;
constexpr int32_t TARVOSA_POLYMORPHIC_METHODS = 7;
// Polymorphic form: argument words capped at this value (15 means "count from the descriptor").
constexpr int32_t TARVOSA_POLYMORPHIC_MAX_ARG_WORDS = 15;
// Member kinds of reference resolution.
constexpr int32_t TARVOSA_MEMBER_KIND_FIELD = 9;
constexpr int32_t TARVOSA_MEMBER_KIND_METHOD = 10;
constexpr int32_t TARVOSA_MEMBER_KIND_INTERFACE_METHOD = 11;

// Words of an int[] pool for n entries (entry 0 included), and entries of a pool of that length.
inline int32_t tarvosaCPool_wordsFor(int32_t n) {
  return n + (n + TARVOSA_CPOOL_TAGS_PER_WORD - 1) / TARVOSA_CPOOL_TAGS_PER_WORD;
}
inline int32_t tarvosaCPool_entriesOf(int32_t words) {
  return static_cast<int32_t>((6LL * words) / 7);
}

// A new pool of n entries with word 0 = image index (0xffffff none); NULL when memory is short.
TarvosaObject tarvosaCPool_new(TarvosaThreadContext* ct, int32_t n, uint32_t imageIndex);
inline int32_t tarvosaCPool_size(TarvosaObject pool) {
  return tarvosaCPool_entriesOf(tarvosaArray_length(pool));
}
inline int32_t tarvosaCPool_getTag(TarvosaObject pool, int32_t index) {
  TarvosaWord tags =
      tarvosaArray_getWord(pool, tarvosaCPool_size(pool) + index / TARVOSA_CPOOL_TAGS_PER_WORD);
  return static_cast<int32_t>(
      (tags >> (TARVOSA_CPOOL_TAG_BITS * (index % TARVOSA_CPOOL_TAGS_PER_WORD))) &
      TARVOSA_CPOOL_TAG_MASK);
}
void tarvosaCPool_setTag(TarvosaObject pool, int32_t index, int32_t tag);
// The owning class's image index, -1 for a class that is not in the image.
inline int32_t tarvosaCPool_imageIndex(TarvosaObject pool) {
  uint32_t index = tarvosaArray_getWord(pool, 0) & TARVOSA_CPOOL_IMAGE_INDEX_MASK;
  return index == TARVOSA_CPOOL_IMAGE_INDEX_MASK ? -1 : static_cast<int32_t>(index);
}
// Whether entry index holds a resolved reference, and the reference or raw value.
int32_t tarvosaCPool_isResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index);
inline TarvosaWord tarvosaCPool_raw(TarvosaObject pool, int32_t index) {
  return tarvosaArray_getWord(pool, index);
}
inline TarvosaObject tarvosaCPool_resolvedRef(TarvosaObject pool, int32_t index) {
  return tarvosaArray_getRef(pool, index);
}
// Whether entry index holds the raw form of a resolved signature-polymorphic method, which it
// keeps (every call of it goes through its handler).
inline int32_t tarvosaCPool_isPolymorphicForm(TarvosaObject pool, int32_t index) {
  return tarvosaCPool_raw(pool, index) >= TARVOSA_CPOOL_POLYMORPHIC &&
         tarvosaCPool_size(pool) < TARVOSA_CPOOL_POLYMORPHIC_LIMIT;
}
void tarvosaCPool_setRaw(TarvosaObject pool, int32_t index, TarvosaWord value);
void tarvosaCPool_setResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                              TarvosaObject ref);
// 1 when index names an entry of the pool carrying tag.
inline int32_t tarvosaCPool_hasTag(TarvosaObject pool, int32_t index, int32_t tag) {
  return index > 0 && index < tarvosaCPool_size(pool) && tarvosaCPool_getTag(pool, index) == tag;
}

int32_t tarvosaCPool_getInt(TarvosaObject pool, int32_t index);
uint32_t tarvosaCPool_getFloat(TarvosaObject pool, int32_t index);
int64_t tarvosaCPool_getLong(TarvosaObject pool, int32_t index);
uint64_t tarvosaCPool_getDouble(TarvosaObject pool, int32_t index);
void tarvosaCPool_getNameAndType(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                 TarvosaUTF8* name, TarvosaUTF8* descriptor);
// Name of a class entry (resolved, by name or by image index). 0 or VM error 2.
int32_t tarvosaCPool_classEntryName(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                    TarvosaUTF8* name);
// Whether class entry index names the class expected (internal form); a failure to read the
// name sets *code.
int32_t tarvosaCPool_classEntryNameIs(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                      const char* expected, int32_t* code);
int32_t tarvosaCPool_classEntriesEqual(TarvosaThreadContext* ct, TarvosaObject pool1,
                                       int32_t index1, TarvosaObject pool2, int32_t index2);
int32_t tarvosaCPool_memberRefClassName(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                        TarvosaUTF8* name);
void tarvosaCPool_memberRefNameAndType(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaUTF8* name, TarvosaUTF8* descriptor);
int32_t tarvosaCPool_methodRefArgWords(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index);
// Argument words of a method descriptor (J and D two); -1 when the descriptor is malformed.
int32_t tarvosaCPool_argWordsOfSignature(TarvosaThreadContext* ct, TarvosaUTF8 descriptor);

// Resolution; results through out parameters, NULL on failure.
int32_t tarvosaCPool_resolveClassEntry(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaObject* cls);
int32_t tarvosaCPool_getLinkedClass(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                    TarvosaObject* cls);
TarvosaObject tarvosaCPool_getLinkedClassOrThrow(TarvosaThreadContext* ct, TarvosaObject pool,
                                                 int32_t index);
int32_t tarvosaCPool_resolveMemberRef(TarvosaThreadContext* ct, int32_t kind, TarvosaObject pool,
                                      int32_t index, TarvosaObject* member);
int32_t tarvosaCPool_resolveMemberRefChecked(TarvosaThreadContext* ct, int32_t kind,
                                             TarvosaObject pool, int32_t index,
                                             TarvosaObject* member);
// The symbolic form (class << 16 | NameAndType) of a member entry, also after its resolution
// when the class kept it aside for the verifier; 0 when it is not known any more.
int32_t tarvosaCPool_symbolicMemberRef(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaWord* raw);
int32_t tarvosaCPool_resolveString(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                   TarvosaObject* string);
// A MethodHandle or MethodType constant (through Java code of java/lang/invoke).
int32_t tarvosaMethodHandle_resolveConstant(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index, TarvosaObject* handle);
int32_t tarvosaMethodHandle_resolveTypeConstant(TarvosaThreadContext* ct, TarvosaObject pool,
                                                int32_t index, TarvosaObject* type);
// The MethodType of a method reference's descriptor; failures are thrown.
TarvosaObject tarvosaMethodHandle_typeOfRef(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index);
// Pushes what linkCallSite takes of an InvokeDynamic entry: the bootstrap method handle, the
// name, the MethodType and the Object[] of static arguments; failures are thrown.
void tarvosaMethodHandle_pushInvokeDynamic(TarvosaThreadContext* ct, TarvosaObject pool,
                                           int32_t index);
// A ClassNotFoundException pending from a Java loader becomes the cause of a NoClassDefFoundError
// named name (internal form). The pending exception is recorded as the VM error.
int32_t tarvosaCPool_wrapClassNotFound(TarvosaThreadContext* ct, TarvosaUTF8 name);
// Turns a class-not-found result into NoClassDefFoundError; other codes pass.
int32_t tarvosaCPool_toNoClassDefFoundError(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index, int32_t code);
// Pushes the entry on the Java stack (references in the stack's reference map); its tag.
int32_t tarvosaCPool_push(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index);
// Applies the constant-pool patches of an anonymous class; 0, or InternalError as error 18.
int32_t tarvosaCPool_applyPatches(TarvosaThreadContext* ct, TarvosaObject pool,
                                  TarvosaObject patches);

// Member of a class by native name and descriptor, kind 9 field, 10 method, 11 interface method.
int32_t tarvosaClass_lookupMember(TarvosaThreadContext* ct, int32_t kind, TarvosaObject cls,
                                  const char* name, const char* signature, TarvosaObject* member);

// ---- Interning ----------------------------------------------------------------------------------

// A new empty intern table (TarvosaVMData.internTable), NULL when memory is short.
TarvosaObject tarvosaCPool_newInternTable(TarvosaThreadContext* ct);
// The canonical string equal to string, or NULL; never adds (findInternedSystemString).
TarvosaObject tarvosaCPool_internString(TarvosaThreadContext* ct, TarvosaObject string);
// The canonical string for string: the VM's own table while it interns by itself, else the
// string's intern method. 0 or a VM error.
int32_t tarvosaCPool_intern(TarvosaThreadContext* ct, TarvosaObject string,
                            TarvosaObject* canonical);
// The interned string of UTF-8 text (made in the immortal area when it is new).
int32_t tarvosaCPool_internUTF8(TarvosaThreadContext* ct, TarvosaUTF8 text,
                                TarvosaObject* canonical);
// Formats text into a Java string and interns it; NULL with VM error 2 when it cannot be made.
TarvosaObject tarvosaCPool_internCString(TarvosaThreadContext* ct, const char* text);
