// Verification types: their words, how constant-pool entries and descriptors make them, their
// names in messages, assignability (which may load classes), set containment and the merge.
// A reference type points at text that exists already (a pool entry, a descriptor, the method's
// own descriptor); classes are loaded only when two different names must be compared, and a merge
// of two unrelated references makes a set type instead of looking for a common super class.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "tarvosa/cpool.h"
#include "tarvosa/resources.h"
#include "verifier_internal.h"

// Array dimensions a type can hold (its 8-bit offset), and the largest set number.
static constexpr int32_t MAX_DIMENSIONS = 255;
// makeSet refuses once setCount has reached this value, so the numbers in use run from 0 to 65534
// and fit the 16-bit index of a type word.
static constexpr int32_t MAX_SETS = 65535;
static constexpr int32_t MAX_PROTECTED_PC = 0xFFFFFF;
// Sizes of the class cache and of the answer cache when they are first made (powers of two).
static constexpr int32_t FIRST_CLASS_SLOTS = 64;
static constexpr int32_t FIRST_COVER_SLOTS = 256;

// Declared as an array, not a pointer, so that sizeof minus one gives the length without the
// closing zero byte.
static const char OBJECT_NAME[] = "java/lang/Object";
// The class names of the kinds that stand for one well-known class, from VERIFY_TYPE_THROWABLE.
static const char* const WELL_KNOWN_NAMES[] = {"java/lang/Throwable",
                                               "java/lang/invoke/MethodHandle",
                                               "java/lang/invoke/MethodType",
                                               "java/lang/Class",
                                               "java/lang/Object",
                                               "java/lang/String"};

// Packs a type word: offset in bits 24 to 31, index in bits 8 to 23, kind in the low byte. Offset
// 3 and index 0x12 give 0x03001200 with the kind or-ed in. The kind itself is not checked, so a
// caller must pass one that fits in 8 bits.
TarvosaVerifyType verifierMakeType(TarvosaVerifier* v, int32_t offset, int32_t index,
                                   uint32_t kind) {
  // Both ranges are checked before the shifts, since an index above 0xFFFF would spill into the
  // offset bits and yield a word that names another place.
  if (index < 0 || index > 0xFFFF) verifierFail(v, "illegal 16-bit index %x in type", index);
  if (offset < 0 || offset > 0xFF) verifierFail(v, "illegal 8-bit offset %x in type", offset);
  return (static_cast<uint32_t>(offset) << 24) | (static_cast<uint32_t>(index) << 8) | kind;
}

// The last clause is a numeric range, so a constant added between VERIFY_TYPE_THROWABLE and
// VERIFY_TYPE_CPOOL_DESCRIPTOR counts as a reference here. verifierIsAssignable tests
// VERIFY_TYPE_NULL beside this function wherever null should pass too.
int32_t verifierIsReferenceKind(uint32_t kind) {
  return kind == TYPE_ID_REFERENCE || kind == VERIFY_TYPE_ARRAY_OF_CPOOL_CLASS ||
         kind == VERIFY_TYPE_CPOOL_CLASS || kind == VERIFY_TYPE_PRIMITIVE_ARRAY ||
         (kind >= VERIFY_TYPE_THROWABLE && kind <= VERIFY_TYPE_CPOOL_DESCRIPTOR);
}

// ---- The constant pool --------------------------------------------------------------------------

void verifierCheckIndex(TarvosaVerifier* v, int32_t index) {
  // Entry 0 is refused and size is exclusive: a pool of size 10 has the usable indexes 1 to 9. The
  // accessors below read the pool arrays straight after this check, so they count on verifierFail
  // not returning.
  int32_t size = v->cls->pool->size;
  if (index < 1 || index >= size) verifierFail(v, "wrong cpool index %d size %d", index, size);
}

int32_t verifierTag(TarvosaVerifier* v, int32_t index) {
  verifierCheckIndex(v, index);
  return v->cls->pool->tags[index];
}

void verifierCheckTag(TarvosaVerifier* v, int32_t index, int32_t tag) {
  int32_t actual = verifierTag(v, index);
  if (actual != tag) verifierFail(v, "cpool at %d tag should be %d but is %d", index, tag, actual);
}

uint32_t verifierWord(TarvosaVerifier* v, int32_t index) {
  verifierCheckIndex(v, index);
  return v->cls->pool->words[index];
}

// Gives the bytes and length of an entry without copying them. The tag is not looked at while a
// text is present, which lets verifierCpoolClassType read the name of a class entry through the
// same call.
const uint8_t* verifierText(TarvosaVerifier* v, int32_t index, int32_t* length) {
  verifierCheckIndex(v, index);
  const uint8_t* text = v->cls->pool->texts[index];
  // For an entry without text the tag check comes first because its message is more exact; the
  // next line is left for a Utf8 entry that has no text.
  if (text == NULL) verifierCheckTag(v, index, TARVOSA_CONSTANT_UTF8);
  if (text == NULL) verifierFail(v, "cpool at %d holds no text", index);
  *length = v->cls->pool->lengths[index];
  return text;
}

// A byte of a text, checked: "illegal index %d in string '%U'".
static int32_t byteAt(TarvosaVerifier* v, const uint8_t* text, int32_t length, int32_t at) {
  // Texts are carried with a length and are not taken to end in a zero byte, hence the bounded
  // %.*s in the messages.
  if (at < 0 || at >= length)
    verifierFail(v, "illegal index %d in string '%.*s'", at, length,
                 reinterpret_cast<const char*>(text));
  return text[at];
}

// ---- Descriptors --------------------------------------------------------------------------------

static int32_t typeIdOfChar(int32_t c) {
  // Zero means that no field type starts with this character. 'V' is among those, so void has to
  // be recognized by the caller before it asks for a type at a return position, or typeIdAt fails.
  switch (c) {
    case 'B':
      return TYPE_ID_BYTE;
    case 'C':
      return TYPE_ID_CHAR;
    case 'D':
      return TYPE_ID_DOUBLE;
    case 'F':
      return TYPE_ID_FLOAT;
    case 'I':
      return TYPE_ID_INT;
    case 'J':
      return TYPE_ID_LONG;
    case 'S':
      return TYPE_ID_SHORT;
    case 'Z':
      return TYPE_ID_BOOLEAN;
    // Classes and arrays share one id; code that must tell them apart looks at the text again.
    case 'L':
    case '[':
      return TYPE_ID_REFERENCE;
    default:
      return 0;
  }
}

// Returns the position just after the field type that starts at position, or -1 if none is
// complete there. "[[I" from 0 gives 3 and "Ljava/lang/String;" gives 18. The position must not be
// negative, as only the upper end is checked.
int32_t verifierSkipFieldType(const uint8_t* text, int32_t length, int32_t position) {
  int32_t at = position;
  while (at < length && text[at] == '[') at++;
  if (at >= length) return -1;
  if (text[at] != 'L') return typeIdOfChar(text[at]) != 0 ? at + 1 : -1;
  // The search covers just the bytes after the 'L', so a class type cut off before its ';' gives
  // -1 instead of a read past the text.
  const void* found = memchr(text + at + 1, ';', static_cast<size_t>(length - at - 1));
  if (found == NULL) return -1;
  int32_t end = static_cast<int32_t>(static_cast<const uint8_t*>(found) - text);
  // "L;" has an empty class name: the ';' is found at at + 1 and the answer is -1.
  return end > at + 1 ? end + 1 : -1;
}

static int32_t typeIdAt(TarvosaVerifier* v, const uint8_t* text, int32_t length, int32_t position) {
  int32_t id = typeIdOfChar(byteAt(v, text, length, position));
  if (id == 0)
    verifierFail(v, "illegal type string %.*s at %d", length, reinterpret_cast<const char*>(text),
                 position);
  return id;
}

int32_t verifierSignatureTypeId(TarvosaVerifier* v, int32_t descriptor, int32_t position) {
  int32_t length = 0;
  const uint8_t* text = verifierText(v, descriptor, &length);
  return typeIdAt(v, text, length, position);
}

// Finds where the return type starts. "(I)V" gives 3; a text that does not open with '(' is a
// field descriptor or class name and gives 0. With no ')' or nothing behind it, as in "(I" or
// "(I)", the position reaches length and the check fails.
static int32_t returnStartOf(TarvosaVerifier* v, const uint8_t* text, int32_t length) {
  if (length == 0 || text[0] != '(') return 0;
  const void* close = memchr(text, ')', static_cast<size_t>(length));
  int32_t at =
      close == NULL ? length : static_cast<int32_t>(static_cast<const uint8_t*>(close) - text) + 1;
  if (at >= length)
    verifierFail(v, "illegal method signature '%.*s'", length, reinterpret_cast<const char*>(text));
  return at;
}

int32_t verifierReturnTypeStart(TarvosaVerifier* v, int32_t descriptor) {
  int32_t length = 0;
  const uint8_t* text = verifierText(v, descriptor, &length);
  return returnStartOf(v, text, length);
}

// Primitives become their bare type id. A reference becomes the pool index plus an offset counted
// from the return type, which keeps the offset small however long the parameters are: in
// "(I)Ljava/lang/String;" position 3 is stored as 0.
TarvosaVerifyType verifierDescriptorType(TarvosaVerifier* v, int32_t descriptor, int32_t position) {
  int32_t length = 0;
  const uint8_t* text = verifierText(v, descriptor, &length);
  int32_t id = typeIdAt(v, text, length, position);
  if (id != TYPE_ID_REFERENCE) return static_cast<TarvosaVerifyType>(id);
  int32_t offset = position - returnStartOf(v, text, length);
  // A reference among the parameters lies before the return type, so its offset is negative and is
  // refused here. Array dimensions move the offset on by one each, which is how it can grow
  // towards 255.
  if (offset < 0 || offset > 0xFF)
    verifierFail(v, "illegal type index %d in '%.*s', must be at most 255", offset, length,
                 reinterpret_cast<const char*>(text));
  return verifierMakeType(v, offset, descriptor, VERIFY_TYPE_CPOOL_DESCRIPTOR);
}

// The position itself goes into the 16-bit index, so parameters can be named as well as the return
// type. The word holds no descriptor index: it has meaning only while v->m is the same method.
TarvosaVerifyType verifierOwnSignatureType(TarvosaVerifier* v, int32_t position) {
  if (position >= 0x10000) verifierFail(v, "index %d in signature is too large", position);
  int32_t id = verifierSignatureTypeId(v, v->m->descriptorIndex, position);
  if (id != TYPE_ID_REFERENCE) return static_cast<TarvosaVerifyType>(id);
  return verifierMakeType(v, 0, position, VERIFY_TYPE_SIGNATURE_REFERENCE);
}

TarvosaVerifyType verifierCpoolClassType(TarvosaVerifier* v, int32_t index, int32_t asArray) {
  int32_t tag = verifierTag(v, index);
  // Any other tag reaches verifierCheckTag, which is bound to fail there and is called for its
  // message.
  if (tag != TARVOSA_CONSTANT_UTF8 && tag != TARVOSA_CONSTANT_CLASS &&
      tag != TARVOSA_CONSTANT_ROM_CLASS)
    verifierCheckTag(v, index, TARVOSA_CONSTANT_CLASS);
  // An unresolved Class entry is named by its Utf8 entry, so that both give one word.
  int32_t named = index;
  // A Class entry whose word is 0 keeps its own index and its text is read from the entry itself,
  // as it is for the ROM class tag.
  if (tag == TARVOSA_CONSTANT_CLASS && verifierWord(v, index) != 0) {
    named = static_cast<int32_t>(verifierWord(v, index));
    verifierCheckTag(v, named, TARVOSA_CONSTANT_UTF8);
  }
  int32_t length = 0;
  const uint8_t* text = verifierText(v, named, &length);
  // The array about to be made counts as one dimension on top of those in the name, so "[[I" taken
  // as an array has 3. The limit is tested on the total.
  int32_t dimensions = asArray ? 1 : 0;
  for (int32_t i = 0; i < length && text[i] == '['; i++) dimensions++;
  if (dimensions > MAX_DIMENSIONS)
    verifierFail(v, "max 255 array dimensions. Found %d in cpool at %d", dimensions, index);
  return verifierMakeType(v, 0, named,
                          asArray ? VERIFY_TYPE_ARRAY_OF_CPOOL_CLASS : VERIFY_TYPE_CPOOL_CLASS);
}

// Where a descriptor-kind type is written: its text and the position of its field type.
static const uint8_t* descriptorPlace(TarvosaVerifier* v, TarvosaVerifyType t, int32_t* length,
                                      int32_t* at) {
  // The two descriptor kinds locate their field type differently. This one holds an absolute
  // position in the method's own descriptor; the other holds an offset from the return type, so
  // offset 1 in "()[[I" means position 2 + 1 = 3.
  if (verifyKind(t) == VERIFY_TYPE_SIGNATURE_REFERENCE) {
    *at = verifyIndex(t);
    return verifierText(v, v->m->descriptorIndex, length);
  }
  const uint8_t* text = verifierText(v, verifyIndex(t), length);
  *at = returnStartOf(v, text, *length) + verifyOffset(t);
  return text;
}

// ---- Queries ------------------------------------------------------------------------------------

int32_t verifierClassNameOf(TarvosaVerifier* v, TarvosaVerifyType t, const uint8_t** name,
                            int32_t* length) {
  // The name is a pointer into existing text, without 'L' and ';', and is not zero-terminated in
  // general. Arrays, primitives, null and sets have no class name and give 0. After a 0 the
  // outputs must not be used, since the class-entry case below writes them before it decides.
  uint32_t kind = verifyKind(t);
  if (kind >= VERIFY_TYPE_THROWABLE && kind <= VERIFY_TYPE_STRING) {
    *name = reinterpret_cast<const uint8_t*>(WELL_KNOWN_NAMES[kind - VERIFY_TYPE_THROWABLE]);
    *length = static_cast<int32_t>(strlen(WELL_KNOWN_NAMES[kind - VERIFY_TYPE_THROWABLE]));
    return 1;
  }
  if (kind == VERIFY_TYPE_CPOOL_CLASS) {
    *name = verifierText(v, verifyIndex(t), length);
    return *length > 0 && (*name)[0] != '[';
  }
  if (kind != VERIFY_TYPE_CPOOL_DESCRIPTOR && kind != VERIFY_TYPE_SIGNATURE_REFERENCE) return 0;
  int32_t textLength = 0, at = 0;
  const uint8_t* text = descriptorPlace(v, t, &textLength, &at);
  int32_t end = verifierSkipFieldType(text, textLength, at);
  // The shortest class type is "LA;", three bytes, with a name of one. The name length is end - at
  // - 2: for "Ljava/lang/String;" that is 18 - 2 = 16.
  if (at >= textLength || text[at] != 'L' || end < 0 || end - at < 3) return 0;
  *name = text + at + 1;
  *length = end - at - 2;
  return 1;
}

int32_t verifierArrayView(TarvosaVerifier* v, TarvosaVerifyType t, int32_t* dimensions,
                          TarvosaVerifyType* element) {
  // Works in two ways. With a dimensions pointer it counts them all and gives the innermost
  // element, so "[[I" yields 2 and int. With NULL it peels off one dimension, and the element of
  // "[[I" is the array "[I". Zero means that t is not an array.
  uint32_t kind = verifyKind(t);
  // The index field of this kind holds the type id of the element, not a pool index, and there is
  // exactly one dimension.
  if (kind == VERIFY_TYPE_PRIMITIVE_ARRAY) {
    if (dimensions != NULL) *dimensions = 1;
    *element = static_cast<TarvosaVerifyType>(verifyIndex(t));
    return 1;
  }
  if (kind == VERIFY_TYPE_ARRAY_OF_CPOOL_CLASS) {
    // Swapping the kind byte turns the array word into the word of its element class, with the
    // index kept. If that entry is itself an array such as "[I" and a full count is wanted, the
    // inner view gives 1 and int, and the total is 2.
    TarvosaVerifyType named = (t & ~0xFFu) | VERIFY_TYPE_CPOOL_CLASS;
    int32_t inner = 0;
    if (dimensions == NULL || !verifierArrayView(v, named, &inner, element)) *element = named;
    if (dimensions != NULL) *dimensions = inner + 1;
    return 1;
  }
  int32_t length = 0, at = 0;
  const uint8_t* text = NULL;
  if (kind == VERIFY_TYPE_CPOOL_CLASS) {
    text = verifierText(v, verifyIndex(t), &length);
  } else if (kind == VERIFY_TYPE_CPOOL_DESCRIPTOR || kind == VERIFY_TYPE_SIGNATURE_REFERENCE) {
    text = descriptorPlace(v, t, &length, &at);
  } else {
    return 0;
  }
  if (at >= length || text[at] != '[') return 0;
  int32_t d = 0;
  while (at + d < length && text[at + d] == '[') d++;
  // A text that ends after its brackets, such as "[[", puts this position at the end when all
  // dimensions are counted, and the bounds check in byteAt then fails.
  int32_t position = at + (dimensions != NULL ? d : 1);
  if (dimensions != NULL) *dimensions = d;
  // The element keeps the addressing of its array. A parameter of the method's own descriptor lies
  // before the return type, so verifierDescriptorType would refuse its position.
  if (kind == VERIFY_TYPE_SIGNATURE_REFERENCE) *element = verifierOwnSignatureType(v, position);
  else *element = verifierDescriptorType(v, verifyIndex(t), position);
  return 1;
}

int32_t verifierSetMembers(TarvosaVerifier* v, TarvosaVerifyType t, TarvosaVerifyType* high,
                           TarvosaVerifyType* low) {
  if (verifyKind(t) != VERIFY_TYPE_SET) return 0;
  int32_t set = verifyIndex(t);
  // Set numbers start again for each method, so a set word kept past verifierResetMethodTypes may
  // fail here or name a different pair.
  if (set >= v->setCount) verifierFail(v, "unknown set type %d", set);
  *high = v->sets[2 * set];
  *low = v->sets[2 * set + 1];
  return 1;
}

// ---- Names --------------------------------------------------------------------------------------

// Appends to a bounded text; what does not fit is cut.
struct NameText {
  char* buffer;
  int32_t size, used;
};
static void put(NameText* n, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void put(NameText* n, const char* format, ...) {
  // One byte is held back for the closing zero, so used stays at size - 1 or below and later calls
  // on a full buffer do nothing.
  if (n->used >= n->size - 1) return;
  va_list args;
  va_start(args, format);
  int32_t written =
      vsnprintf(n->buffer + n->used, static_cast<size_t>(n->size - n->used), format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not what it wrote. With size 10, used 8 and a 3-byte
  // text, 8 + 3 is past the end, so used becomes 9, the place of the closing zero.
  if (written > 0) n->used = n->used + written < n->size ? n->used + written : n->size - 1;
}

static const char* primitiveName(TarvosaVerifyType t) {
  switch (t) {
    case TYPE_ID_BOOLEAN:
      return "boolean";
    case TYPE_ID_CHAR:
      return "char";
    case TYPE_ID_FLOAT:
      return "float";
    case TYPE_ID_DOUBLE:
      return "double";
    case TYPE_ID_BYTE:
      return "byte";
    case TYPE_ID_SHORT:
      return "short";
    case TYPE_ID_INT:
      return "int";
    case TYPE_ID_LONG:
      return "long";
    default:
      return NULL;
  }
}

static void putName(TarvosaVerifier* v, NameText* n, TarvosaVerifyType t);

static void putClassOrArray(TarvosaVerifier* v, NameText* n, TarvosaVerifyType t) {
  int32_t dimensions = 0;
  TarvosaVerifyType element = 0;
  const uint8_t* name = NULL;
  int32_t length = 0;
  // The array test goes first because an array has no class name. Its element is the innermost one
  // and so no array, which keeps the call back into putName from looping between the two
  // functions.
  if (verifierArrayView(v, t, &dimensions, &element)) {
    putName(v, n, element);
    for (int32_t i = 0; i < dimensions; i++) put(n, "[]");
  } else if (verifierClassNameOf(v, t, &name, &length)) {
    put(n, "%.*s", length, reinterpret_cast<const char*>(name));
  } else {
    put(n, "type %x", t);
  }
}

static void putName(TarvosaVerifier* v, NameText* n, TarvosaVerifyType t) {
  // Members of a set can be sets again, as in {A,{B,C}}, and the recursion goes as deep as they
  // nest.
  verifierCheckStack(v);
  const char* primitive = primitiveName(t);
  TarvosaVerifyType high = 0, low = 0;
  uint32_t kind = verifyKind(t);
  if (primitive != NULL) {
    put(n, "%s", primitive);
  } else if (kind >= VERIFY_TYPE_THROWABLE && kind <= VERIFY_TYPE_STRING && t == kind) {
    const char* name = WELL_KNOWN_NAMES[kind - VERIFY_TYPE_THROWABLE];
    for (const char* c = name; *c != 0; c++) put(n, "%c", *c == '/' ? '.' : *c);
  } else if (verifierSetMembers(v, t, &high, &low)) {
    put(n, "{");
    putName(v, n, high);
    put(n, ",");
    putName(v, n, low);
    put(n, "}");
  } else if (kind == VERIFY_TYPE_ARRAY_OF_CPOOL_CLASS || kind == VERIFY_TYPE_CPOOL_CLASS ||
             kind == VERIFY_TYPE_SIGNATURE_REFERENCE || kind == VERIFY_TYPE_CPOOL_DESCRIPTOR ||
             kind == VERIFY_TYPE_PRIMITIVE_ARRAY) {
    putClassOrArray(v, n, t);
  } else if (t == TYPE_ID_VOID) {
    put(n, "void");
  } else if (t == TYPE_ID_REFERENCE) {
    put(n, "any reference type");
  } else if (kind == VERIFY_TYPE_PROTECTED_LOCAL) {
    put(n, "protected local var target pc %d", verifyProtectedPc(t));
  } else if (kind == VERIFY_TYPE_RETURN_ADDRESS) {
    put(n, "jsr/ret pc #%d", verifyIndex(t));
  } else if (t == VERIFY_TYPE_ANY_SINGLE_SLOT) {
    put(n, "any single slot value");
  } else if (t == VERIFY_TYPE_SECOND_HALF) {
    put(n, "second part of long/double");
  } else if (t == VERIFY_TYPE_NULL) {
    put(n, "null-type");
  } else if (t == VERIFY_TYPE_NOT_INITIALIZED) {
    put(n, "not initialized");
  } else if (t == VERIFY_TYPE_UNINITIALIZED_THIS) {
    put(n, "uninitializedThis");
  } else if (kind == VERIFY_TYPE_UNINITIALIZED) {
    put(n, "uninitialized(%d)", verifyIndex(t));
  } else {
    put(n, "unknown type %x", t);
  }
}

const char* verifierTypeName(TarvosaVerifier* v, TarvosaVerifyType t, char* buffer, int32_t size) {
  // The text is built in the caller's buffer, whose size must be at least 1. Two names in one
  // message need two buffers, as in verifierCheckAssignable.
  NameText n = {buffer, size, 0};
  buffer[0] = 0;
  putName(v, &n, t);
  return buffer;
}

// ---- Classes ------------------------------------------------------------------------------------

static uint32_t hashName(const uint8_t* name, int32_t length) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (int32_t i = 0; i < length; i++) h = (h ^ name[i]) * 16777619u;
  return h;
}

// Keeps length bytes in the name arena; their offset.
static int32_t keepName(TarvosaVerifier* v, const uint8_t* name, int32_t length) {
  // Growing may replace the block, so users of the arena store the returned offset and not a
  // pointer. With 40 bytes used, a name of 16 is copied to 40 and leaves 56 used.
  void* block = v->names;
  if (!verifierGrow(v, &block, &v->namesCapacity, v->namesUsed + length, 1))
    verifierFail(v, "out of memory");
  v->names = static_cast<uint8_t*>(block);
  memcpy(v->names + v->namesUsed, name, static_cast<size_t>(length));
  v->namesUsed += length;
  return v->namesUsed - length;
}

static VerifierClassEntry* classSlot(TarvosaVerifier* v, const uint8_t* name, int32_t length,
                                     uint32_t hash) {
  // The mask works only for a capacity that is a power of two and not zero. Linear probing ends at
  // the name or at a free slot, and the half-full limit guarantees that a free one exists.
  uint32_t mask = static_cast<uint32_t>(v->classCapacity - 1);
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    VerifierClassEntry* e = &v->classes[i];
    if (e->cls == NULL) return e;
    if (e->hash == hash && e->length == length &&
        memcmp(v->names + e->nameAt, name, static_cast<size_t>(length)) == 0)
      return e;
  }
}

// A zeroed hash table twice as large as the one of capacity slots (first slots for none); the
// tables stay at most half full.
static void* biggerTable(TarvosaVerifier* v, int32_t* capacity, int32_t first, size_t slotSize) {
  // Doubling from a power of two keeps the capacity a power of two, which the masks in classSlot
  // and coverSlot need. The caller has to move the entries over and free the old table.
  int32_t grown = *capacity == 0 ? first : 2 * *capacity;
  void* table = tarvosaResources_calloc(static_cast<size_t>(grown), slotSize, "VERIFY", __LINE__);
  if (table == NULL) verifierFail(v, "out of memory");
  *capacity = grown;
  return table;
}

static void growClassTable(TarvosaVerifier* v) {
  // The old table is held in locals because classSlot probes v->classes: the new table and its
  // capacity must both be in place before the first entry is moved. Names stay where they are in
  // the arena, and the stored hashes save computing them again.
  VerifierClassEntry* old = v->classes;
  int32_t oldCapacity = v->classCapacity;
  v->classes = static_cast<VerifierClassEntry*>(
      biggerTable(v, &v->classCapacity, FIRST_CLASS_SLOTS, sizeof(VerifierClassEntry)));
  for (int32_t i = 0; i < oldCapacity; i++) {
    if (old[i].cls == NULL) continue;
    *classSlot(v, v->names + old[i].nameAt, old[i].length, old[i].hash) = old[i];
  }
  if (old != NULL) tarvosaResources_free(old);
}

void* verifierLoadClass(TarvosaVerifier* v, const uint8_t* name, int32_t length) {
  // Growth comes before the slot is looked up, since it would leave the slot pointer aimed at a
  // freed table. A table of 64 takes 32 classes and doubles for the next; a capacity of 0 makes
  // the first one.
  if (2 * (v->classCount + 1) > v->classCapacity) growClassTable(v);
  uint32_t hash = hashName(name, length);
  VerifierClassEntry* e = classSlot(v, name, length, hash);
  // A name found here is not asked of the loader again until verifierResetClass empties the table.
  if (e->cls != NULL) return e->cls;
  // A nested verification that the load starts has a verifier of its own.
  void* cls = v->cls->loader->load(v, name, length);
  *e = VerifierClassEntry{hash, keepName(v, name, length), length, cls};
  v->classCount++;
  return cls;
}

void* verifierClassOfType(TarvosaVerifier* v, TarvosaVerifyType t) {
  const uint8_t* name = NULL;
  int32_t length = 0;
  if (!verifierClassNameOf(v, t, &name, &length)) return NULL;
  return verifierLoadClass(v, name, length);
}

TarvosaVerifyType verifierThisType(TarvosaVerifier* v) {
  return verifierCpoolClassType(v, v->cls->thisClass, 0);
}

// The names of the super classes, nearest first, made once per class.
static void makeChain(TarvosaVerifier* v) {
  v->chainLength = 0;
  // Starting the block again from 0 puts pair i at words 2 * i and 2 * i + 1, the layout
  // verifierIsSuperclassName reads. The class's own name is not part of the chain.
  v->chain.used = 0;
  uint8_t name[TARVOSA_VERIFIER_NAME_BYTES];
  for (void* c = v->cls->loader->superclass(v, v->cls->self); c != NULL;
       c = v->cls->loader->superclass(v, c)) {
    verifierPoll(v);
    int32_t length = v->cls->loader->name(v, c, name, sizeof name);
    if (length < 0) verifierFail(v, "class name too long");
    int32_t at = verifierAllocInts(v, &v->chain, 2);
    // The local buffer is reused for the next super class, so each name is copied to the arena and
    // noted by offset and length.
    v->chain.words[at] = keepName(v, name, length);
    v->chain.words[at + 1] = length;
    v->chainLength++;
  }
}

int32_t verifierIsSuperclassName(TarvosaVerifier* v, const uint8_t* name, int32_t length) {
  // A length of -1 means not made yet, while 0 is a finished chain of a class without a super
  // class, so that one is not built again.
  if (v->chainLength < 0) makeChain(v);
  for (int32_t i = 0; i < v->chainLength; i++) {
    int32_t at = v->chain.words[2 * i], n = v->chain.words[2 * i + 1];
    if (n == length && memcmp(v->names + at, name, static_cast<size_t>(length)) == 0) return 1;
  }
  return 0;
}

void verifierResetClass(TarvosaVerifier* v) {
  // Entries and chain both hold offsets into the name arena. Once namesUsed is 0 those bytes get
  // overwritten, so table, arena and chain have to be reset together. The memory itself is kept
  // for the next class.
  if (v->classes != NULL) memset(v->classes, 0, sizeof(VerifierClassEntry) * v->classCapacity);
  v->classCount = 0;
  v->namesUsed = 0;
  v->chainLength = -1;
}

// ---- Assignability ------------------------------------------------------------------------------

static int32_t sameName(TarvosaVerifier* v, TarvosaVerifyType a, TarvosaVerifyType b) {
  // Compares names as text and loads nothing. Two words can differ and still name one class, for
  // instance a pool entry and a descriptor.
  const uint8_t *na = NULL, *nb = NULL;
  int32_t la = 0, lb = 0;
  return verifierClassNameOf(v, a, &na, &la) && verifierClassNameOf(v, b, &nb, &lb) && la == lb &&
         memcmp(na, nb, static_cast<size_t>(la)) == 0;
}

// Whether a value of type value may stand where class c is expected. The verifier treats
// interfaces as java/lang/Object: the instructions that use them check at run time.
static int32_t checkClassAssignable(TarvosaVerifier* v, TarvosaVerifyType value, void* c) {
  void* object =
      verifierLoadClass(v, reinterpret_cast<const uint8_t*>(OBJECT_NAME), sizeof OBJECT_NAME - 1);
  // Any reference kind passes here, arrays included, and no class is loaded for the value.
  if (c == object || v->cls->loader->isInterface(v, c))
    return verifierIsReferenceKind(verifyKind(value));
  // An array value has no class name, so NULL comes back and the answer is no: past the test
  // above, no class takes an array.
  void* of = verifierClassOfType(v, value);
  return of != NULL && v->cls->loader->isSubtypeOf(v, of, c);
}

static int32_t isPrimitive(TarvosaVerifyType t) {
  return t >= TYPE_ID_BOOLEAN && t <= TYPE_ID_LONG;
}

static int32_t arraysAssignable(TarvosaVerifier* v, TarvosaVerifyType target,
                                TarvosaVerifyType value, int32_t mayLoad) {
  // Both types must be arrays. With equal dimensions the elements decide, and primitive elements
  // must be identical, so byte[] does not pass for int[]. A target with more dimensions than the
  // value never fits.
  int32_t dt = 0, dv = 0;
  TarvosaVerifyType et = 0, ev = 0;
  verifierArrayView(v, target, &dt, &et);
  verifierArrayView(v, value, &dv, &ev);
  if (dt > dv) return 0;
  if (dt == dv) {
    if (et == ev) return 1;
    if (isPrimitive(et) || isPrimitive(ev)) return 0;
    return verifierIsAssignable(v, et, ev, mayLoad);
  }
  // Object[] and Cloneable[] take arrays of arrays.
  return !isPrimitive(et) && verifierIsAssignable(v, et, VERIFY_TYPE_OBJECT, mayLoad);
}

// The target comes first, the value second. Tests on the words and names run before anything that
// needs a class, and with mayLoad 0 a question that only loading could settle is answered no.
int32_t verifierIsAssignable(TarvosaVerifier* v, TarvosaVerifyType target, TarvosaVerifyType value,
                             int32_t mayLoad) {
  if (value == target) return 1;
  uint32_t tk = verifyKind(target), vk = verifyKind(value);
  int32_t valueIsReference = verifierIsReferenceKind(vk);
  if (value == VERIFY_TYPE_NULL && verifierIsReferenceKind(tk)) return 1;
  if (target == VERIFY_TYPE_ANY_SINGLE_SLOT) return !verifyIsCategory2(value);
  // Objects before their <init> pass where any reference does, but are no java/lang/Object.
  if (target == TYPE_ID_REFERENCE &&
      (valueIsReference || value == VERIFY_TYPE_NULL || verifyIsUninitialized(value)))
    return 1;
  if (target == VERIFY_TYPE_OBJECT && (valueIsReference || value == VERIFY_TYPE_NULL)) return 1;
  TarvosaVerifyType element = 0;
  if (target == VERIFY_TYPE_ANY_ARRAY &&
      (value == VERIFY_TYPE_NULL || verifierArrayView(v, value, NULL, &element)))
    return 1;
  // No value is found assignable to a set from here on. Whether a set contains a type is answered
  // by verifierCovers, which verifierMergeTypes asks after this function.
  if (tk == VERIFY_TYPE_SET) return 0;
  TarvosaVerifyType high = 0, low = 0;
  // A set stands for a value that may be either member, so both have to fit the target.
  if (verifierSetMembers(v, value, &high, &low)) {
    verifierCheckStack(v);
    return verifierIsAssignable(v, target, high, mayLoad) &&
           verifierIsAssignable(v, target, low, mayLoad);
  }
  if (!valueIsReference || !verifierIsReferenceKind(tk)) return 0;
  if (target == TYPE_ID_REFERENCE || target == VERIFY_TYPE_OBJECT) return 1;
  // Array values have already been accepted above, so what is left is no array.
  if (target == VERIFY_TYPE_ANY_ARRAY) return 0;
  if (sameName(v, target, value)) return 1;
  // Only the fact that both are arrays counts here, hence NULL for the dimensions;
  // arraysAssignable takes the full views itself.
  if (verifierArrayView(v, target, NULL, &element) && verifierArrayView(v, value, NULL, &element)) {
    verifierCheckStack(v);
    return arraysAssignable(v, target, value, mayLoad);
  }
  // An array target has no class to load, so a plain class value is refused through the NULL.
  void* c = mayLoad ? verifierClassOfType(v, target) : NULL;
  return c != NULL && checkClassAssignable(v, value, c);
}

void verifierCheckAssignable(TarvosaVerifier* v, TarvosaVerifyType expected,
                             TarvosaVerifyType value, const char* context) {
  if (verifierIsAssignable(v, expected, value, 1)) return;
  verifierFail(v, "Bad type %s: %s cannot be assigned to %s", context,
               verifierTypeName(v, value, v->nameA, sizeof v->nameA),
               verifierTypeName(v, expected, v->nameB, sizeof v->nameB));
}

// ---- Sets and the merge ---------------------------------------------------------------------

static VerifierCoverEntry* coverSlot(TarvosaVerifier* v, uint64_t key) {
  uint32_t mask = static_cast<uint32_t>(v->coverCapacity - 1);
  // The low byte of the key is the kind of a type word and repeats in many keys. The
  // multiplication spreads the set number and the word over the upper half, which is then used as
  // the hash.
  uint32_t h = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
  for (uint32_t i = h & mask;; i = (i + 1) & mask) {
    VerifierCoverEntry* e = &v->covers[i];
    // An entry of another generation counts as free, so old answers are overwritten without being
    // cleared first.
    if (e->generation != v->generation || e->key == key) return e;
  }
}

static void growCoverTable(TarvosaVerifier* v) {
  VerifierCoverEntry* old = v->covers;
  int32_t oldCapacity = v->coverCapacity;
  v->covers = static_cast<VerifierCoverEntry*>(
      biggerTable(v, &v->coverCapacity, FIRST_COVER_SLOTS, sizeof(VerifierCoverEntry)));
  for (int32_t i = 0; i < oldCapacity; i++) {
    // Answers of earlier methods are dropped here, so only live entries take up room in the new
    // table.
    if (old[i].generation == v->generation) *coverSlot(v, old[i].key) = old[i];
  }
  if (old != NULL) tarvosaResources_free(old);
}

// Tells whether each plain type inside y also occurs inside x, by equal words and not by
// assignability. {A,{B,C}} covers {A,C}, but {A,B} does not.
int32_t verifierCovers(TarvosaVerifier* v, TarvosaVerifyType x, TarvosaVerifyType y) {
  verifierCheckStack(v);
  verifierPoll(v);
  TarvosaVerifyType high = 0, low = 0;
  if (verifierSetMembers(v, y, &high, &low))
    return verifierCovers(v, x, high) && verifierCovers(v, x, low);
  if (!verifierSetMembers(v, x, &high, &low)) return x == y;
  // Here y is no longer a set and x is one, so the set number of x with the word of y identifies
  // the question. Shared members are thus searched once per y, not once per path that leads to
  // them.
  uint64_t key = (static_cast<uint64_t>(verifyIndex(x)) << 32) | y;
  if (v->coverCapacity > 0) {
    VerifierCoverEntry* e = coverSlot(v, key);
    if (e->generation == v->generation) return e->covered;
  }
  int32_t covered = verifierCovers(v, high, y) || verifierCovers(v, low, y);
  if (2 * (v->coverCount + 1) > v->coverCapacity) growCoverTable(v);
  // The slot is looked up afresh: the recursive calls may have filled slots, and they or the line
  // above may have replaced the table.
  VerifierCoverEntry* e = coverSlot(v, key);
  if (e->generation != v->generation) v->coverCount++;
  *e = VerifierCoverEntry{key, v->generation, covered};
  return covered;
}

static TarvosaVerifyType makeSet(TarvosaVerifier* v, TarvosaVerifyType high,
                                 TarvosaVerifyType low) {
  if (v->setCount >= MAX_SETS) verifierFail(v, "too many set types");
  void* block = v->sets;
  if (!verifierGrow(v, &block, &v->setCapacity, 2 * (v->setCount + 1), sizeof(uint32_t)))
    verifierFail(v, "out of memory");
  v->sets = static_cast<uint32_t*>(block);
  v->sets[2 * v->setCount] = high;
  v->sets[2 * v->setCount + 1] = low;
  // Members exist before the set that holds them, so a nested set has a lower number than its
  // parent and walks over sets come to an end.
  return verifierMakeType(v, 0, v->setCount++, VERIFY_TYPE_SET);
}

TarvosaVerifyType verifierMergeTypes(TarvosaVerifier* v, TarvosaVerifyType a, TarvosaVerifyType b) {
  // Equal words must return before the test for uninitialized objects, so that the same object
  // arriving on both paths keeps its type.
  if (a == b) return a;
  // Ordering the pair makes the result independent of the argument order: a with b and b with a
  // build the same members in the same places.
  TarvosaVerifyType high = static_cast<int32_t>(a) > static_cast<int32_t>(b) ? a : b;
  TarvosaVerifyType low = high == a ? b : a;
  // An object before its <init> is one object: two of them, or one and anything else, are none.
  if (a == VERIFY_TYPE_NOT_INITIALIZED || b == VERIFY_TYPE_NOT_INITIALIZED ||
      verifyIsUninitialized(a) || verifyIsUninitialized(b))
    return VERIFY_TYPE_NOT_INITIALIZED;
  // Classes are not loaded in a merge, so two different class names become {high,low} even if one
  // extends the other; the members are tested when the value is used. Merging that set with one of
  // its members again returns the set itself, so repeated merges settle.
  if (verifierIsAssignable(v, low, high, 0) || verifierCovers(v, low, high)) return low;
  if (verifierIsAssignable(v, high, low, 0) || verifierCovers(v, high, low)) return high;
  return makeSet(v, high, low);
}

void verifierResetMethodTypes(TarvosaVerifier* v) {
  // Numbers are handed out from 0 again, which makes cached answers about the old sets wrong.
  // Raising the generation voids them all at once and spares clearing the table for each method.
  v->setCount = 0;
  v->coverCount = 0;
  v->generation++;
  // Generation 0 marks the empty entries of a fresh table.
  if (v->generation == 0) {
    // After the counter wraps, entries left from the earlier generation 1, 2 and so on would look
    // current again, so they are wiped.
    if (v->covers != NULL) memset(v->covers, 0, sizeof(VerifierCoverEntry) * v->coverCapacity);
    v->generation = 1;
  }
}

// ---- Descriptor assignability -------------------------------------------------------------------

// Whether the class named at text[at] (an 'L' field type) takes value, loading it when the names
// differ.
static int32_t classFieldTakes(TarvosaVerifier* v, const uint8_t* text, int32_t at, int32_t end,
                               TarvosaVerifyType value) {
  const uint8_t* name = NULL;
  int32_t length = 0;
  // The end is exclusive and includes the ';'. "LA;" from 0 has end 3 and a name of 1 byte, while
  // "L;" is turned down for its empty name.
  if (end - at <= 2 || text[end - 1] != ';') return 0;
  if (verifierClassNameOf(v, value, &name, &length) && length == end - at - 2 &&
      memcmp(name, text + at + 1, static_cast<size_t>(length)) == 0)
    return 1;
  void* c = verifierLoadClass(v, text + at + 1, end - at - 2);
  return checkClassAssignable(v, value, c);
}

int32_t verifierIsAssignableToDescriptor(TarvosaVerifier* v, const uint8_t* text, int32_t length,
                                         int32_t at, int32_t fieldLength, TarvosaVerifyType value) {
  // The target is the stretch of text from at to at + fieldLength and not a type word, so the
  // offset limit of a word does not apply to it.
  verifierCheckStack(v);
  TarvosaVerifyType high = 0, low = 0;
  if (verifierSetMembers(v, value, &high, &low))
    return verifierIsAssignableToDescriptor(v, text, length, at, fieldLength, high) &&
           verifierIsAssignableToDescriptor(v, text, length, at, fieldLength, low);
  // Null passes before the text is looked at, so it falls to the caller to ask only about
  // reference fields.
  if (value == VERIFY_TYPE_NULL) return 1;
  int32_t end = at + fieldLength;
  if (at >= length || end > length) return 0;
  if (text[at] == 'L') return classFieldTakes(v, text, at, end, value);
  if (text[at] != '[') return 0;
  int32_t dv = 0;
  TarvosaVerifyType ev = 0;
  if (!verifierArrayView(v, value, &dv, &ev)) return 0;
  // The loop leaves at least one byte of the field for the element, so text[element] is inside the
  // field even if it consists of brackets alone.
  int32_t d = 0;
  while (at + d + 1 < end && text[at + d] == '[') d++;
  int32_t element = at + d;
  if (d == dv) {
    // A primitive element needs the very same id in the value, so "[I" takes int[] and no other
    // array of one dimension.
    if (text[element] != 'L' && text[element] != '[')
      return isPrimitive(ev) && typeIdOfChar(text[element]) == static_cast<int32_t>(ev);
    return !isPrimitive(ev) &&
           verifierIsAssignableToDescriptor(v, text, length, element, end - element, ev);
  }
  // The value has more dimensions, so its elements at this depth are arrays. "[Ljava/lang/Object;"
  // against int[][] compares 1 with 2 and then asks whether the element class takes
  // java/lang/Object; "[I" is refused.
  if (d > dv || text[element] != 'L') return 0;
  return classFieldTakes(v, text, element, end, VERIFY_TYPE_OBJECT);
}
