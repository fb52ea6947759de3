// Constant pools: the int[] of entries and packed tags, reading raw and resolved entries, names of
// class and member references, and the resolution of classes and strings.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"

// ---- The pool array ----------------------------------------------------------------------------

TarvosaObject tarvosaCPool_new(TarvosaThreadContext* ct, int32_t n, uint32_t imageIndex) {
  TarvosaObject pool = tarvosaClasses_newIntArray(ct, tarvosaCPool_wordsFor(n));
  // Word 0 is taken by the image index, so real entries start at 1; index 0 therefore means no
  // entry.
  if (pool != NULL) tarvosaArray_setWord(pool, 0, imageIndex);
  return pool;
}

// Tags are only ever ORed in.
void tarvosaCPool_setTag(TarvosaObject pool, int32_t index, int32_t tag) {
  // The tag words lie behind the entries in the same array, several tags to a word. Setting a tag
  // twice is harmless, but setting a different one would mix the bits of both.
  int32_t word = tarvosaCPool_size(pool) + index / TARVOSA_CPOOL_TAGS_PER_WORD;
  uint32_t bits = static_cast<uint32_t>(tag)
                  << (TARVOSA_CPOOL_TAG_BITS * (index % TARVOSA_CPOOL_TAGS_PER_WORD));
  tarvosaArray_setWord(pool, word, tarvosaArray_getWord(pool, word) | bits);
}

int32_t tarvosaCPool_isResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  // Whether an entry is resolved is not in its tag but in the reference bit of its slot. The tag
  // stays as it was, so the kind of a resolved entry can still be read.
  return tarvosaClasses_isRefSlot(ct, pool, index);
}
void tarvosaCPool_setRaw(TarvosaObject pool, int32_t index, TarvosaWord value) {
  tarvosaArray_setWord(pool, index, value);
}
void tarvosaCPool_setResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                              TarvosaObject ref) {
  tarvosaArray_setSlotRef(ct, pool, index, ref);
}

int32_t tarvosaCPool_getInt(TarvosaObject pool, int32_t index) {
  return static_cast<int32_t>(tarvosaArray_getWord(pool, index));
}
uint32_t tarvosaCPool_getFloat(TarvosaObject pool, int32_t index) {
  return tarvosaArray_getWord(pool, index);
}
int64_t tarvosaCPool_getLong(TarvosaObject pool, int32_t index) {
  // Long and double share one layout, so the bits are read once and just reinterpreted.
  return static_cast<int64_t>(tarvosaCPool_getDouble(pool, index));
}
uint64_t tarvosaCPool_getDouble(TarvosaObject pool, int32_t index) {
  // The high word comes first: words 1 and 2 give 0x100000002, which is 4294967298. The second
  // word belongs to the next index.
  return (uint64_t{tarvosaArray_getWord(pool, index)} << 32) |
         tarvosaArray_getWord(pool, index + 1);
}

// ---- Names of entries ---------------------------------------------------------------------------

void tarvosaCPool_getNameAndType(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                 TarvosaUTF8* name, TarvosaUTF8* descriptor) {
  TARVOSA_UNUSED(ct);
  // The name index is in the upper half and the descriptor index in the lower: 0x00050007 means
  // entries 5 and 7. An entry with another tag yields index 0 for both, which reads as empty text.
  TarvosaWord packed = tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_NAME_AND_TYPE)
                           ? tarvosaCPool_raw(pool, index)
                           : 0;
  *name = TarvosaUTF8{pool, static_cast<int32_t>(packed >> 16)};
  *descriptor = TarvosaUTF8{pool, static_cast<int32_t>(packed & 0xFFFF)};
}

// Gives the name of a class entry without loading the class. An index out of range or an entry of
// another kind yields the empty reference with code 0, so callers must test for an empty name; the
// one error is running out of memory.
int32_t tarvosaCPool_classEntryName(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                    TarvosaUTF8* name) {
  *name = TarvosaUTF8{NULL, -1};
  if (index <= 0 || index >= tarvosaCPool_size(pool)) return 0;
  // This must come before the raw word is read: once resolved, the slot holds a reference and no
  // longer an index.
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *name = tarvosaClass_name(tarvosaCPool_resolvedRef(pool, index));
    return 0;
  }
  int32_t tag = tarvosaCPool_getTag(pool, index);
  if (tag == TARVOSA_CONSTANT_CLASS)
    *name = TarvosaUTF8{pool, static_cast<int32_t>(tarvosaCPool_raw(pool, index))};
  if (tag != TARVOSA_CONSTANT_ROM_CLASS) return 0;
  int32_t imageIndex = static_cast<int32_t>(tarvosaCPool_raw(pool, index));
  if (imageIndex < 0 || imageIndex >= ct->vm->config.classCount) return 0;
  // Image names are C strings outside the pool, so a byte[] is made to carry the name; index -1
  // tells that the array itself is the text.
  TarvosaObject bytes = tarvosaClasses_imageClassName(ct, imageIndex);
  if (bytes == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc class name");
  *name = TarvosaUTF8{bytes, -1};
  return 0;
}

// An unresolved image class entry is compared with the image's name of the class, which needs
// no byte[].
int32_t tarvosaCPool_classEntryNameIs(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                      const char* expected, int32_t* code) {
  if (index > 0 && index < tarvosaCPool_size(pool) && !tarvosaCPool_isResolved(ct, pool, index) &&
      tarvosaCPool_getTag(pool, index) == TARVOSA_CONSTANT_ROM_CLASS) {
    int32_t imageIndex = static_cast<int32_t>(tarvosaCPool_raw(pool, index));
    // An image index out of range compares as different, as an entry without a name does below.
    return imageIndex >= 0 && imageIndex < ct->vm->config.classCount &&
           strcmp(ct->vm->config.classNames[imageIndex], expected) == 0;
  }
  TarvosaUTF8 name;
  *code = tarvosaCPool_classEntryName(ct, pool, index, &name);
  return *code == 0 && !tarvosaUTF8_isEmpty(name) &&
         tarvosaUTF8_compareCString(ct, name, expected) == 0;
}

int32_t tarvosaCPool_classEntriesEqual(TarvosaThreadContext* ct, TarvosaObject pool1,
                                       int32_t index1, TarvosaObject pool2, int32_t index2) {
  int32_t resolved1 = tarvosaCPool_isResolved(ct, pool1, index1),
          resolved2 = tarvosaCPool_isResolved(ct, pool2, index2);
  if (resolved1 && resolved2) {
    return tarvosaString_compare(ct, tarvosaCPool_resolvedRef(pool1, index1),
                                 tarvosaCPool_resolvedRef(pool2, index2)) == 0;
  }
  // Unresolved entries hold the index of their text, each in its own pool, so the texts must be
  // compared: equal indexes in two pools mean nothing.
  if (!resolved1 && !resolved2) {
    TarvosaUTF8 a = {pool1, static_cast<int32_t>(tarvosaCPool_raw(pool1, index1))};
    TarvosaUTF8 b = {pool2, static_cast<int32_t>(tarvosaCPool_raw(pool2, index2))};
    return tarvosaUTF8_equals(ct, a, b);
  }
  // Swapping the sides leaves one mixed case to write. The second call finds the unresolved entry
  // first, so the recursion goes one level deep.
  if (resolved1) return tarvosaCPool_classEntriesEqual(ct, pool2, index2, pool1, index1);
  TarvosaUTF8 text = {pool1, static_cast<int32_t>(tarvosaCPool_raw(pool1, index1))};
  return tarvosaUTF8_compareWithString(ct, text, tarvosaCPool_resolvedRef(pool2, index2)) == 0;
}

// Handles the forms a member reference can take: resolved, polymorphic, with an image class
// position, or with the index of a class entry. The tests must run in this order, since each later
// one reads the raw word on the assumption that the earlier forms are ruled out.
int32_t tarvosaCPool_memberRefClassName(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                        TarvosaUTF8* name) {
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    TarvosaObject member = tarvosaCPool_resolvedRef(pool, index);
    // A resolved field entry refers to the field itself, while the other kinds refer to a wrapper
    // from which the method must be taken first.
    if (tarvosaCPool_getTag(pool, index) != TARVOSA_CONSTANT_FIELDREF)
      member = tarvosaClass_wrapperMethod(member);
    *name = tarvosaClass_name(tarvosaClass_memberClass(member));
    return 0;
  }
  TarvosaWord raw = tarvosaCPool_raw(pool, index);
  if (raw >= TARVOSA_CPOOL_POLYMORPHIC) {
    // The four bits from 16 up select the method in the VM's table; its declaring class supplies
    // the name.
    TarvosaObject method = tarvosaArray_getRef(ct->vm->polymorphicMethods, (raw >> 16) & 0xF);
    *name = tarvosaClass_name(tarvosaClass_memberClass(method));
    return 0;
  }
  uint32_t classHalf = raw >> 16;
  // The upper half can name an image class directly instead of a pool entry. In a pool of
  // TARVOSA_CPOOL_POSITION_FORM_LIMIT words or more the same bit can be part of an ordinary index,
  // so the form is not recognised there.
  if ((classHalf & TARVOSA_CPOOL_POSITION_FORM) &&
      tarvosaArray_length(pool) < TARVOSA_CPOOL_POSITION_FORM_LIMIT) {
    *name = TarvosaUTF8{NULL, -1};
    int32_t imageIndex = static_cast<int32_t>(classHalf & 0x7FFF);
    if (imageIndex >= ct->vm->config.classCount) return 0;
    TarvosaObject bytes = tarvosaClasses_imageClassName(ct, imageIndex);
    if (bytes == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc class name");
    *name = TarvosaUTF8{bytes, -1};
    return 0;
  }
  // The plain form: the upper half is the index of a class entry in this pool, which may itself be
  // resolved or not.
  return tarvosaCPool_classEntryName(ct, pool, static_cast<int32_t>(classHalf), name);
}

void tarvosaCPool_memberRefNameAndType(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaUTF8* name, TarvosaUTF8* descriptor) {
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    TarvosaObject member = tarvosaCPool_resolvedRef(pool, index);
    if (tarvosaCPool_getTag(pool, index) != TARVOSA_CONSTANT_FIELDREF)
      member = tarvosaClass_wrapperMethod(member);
    tarvosaClass_getMemberNameAndSignature(ct, member, name, descriptor);
    return;
  }
  // The lower half is the index of the name-and-type entry in every unresolved form.
  tarvosaCPool_getNameAndType(
      ct, pool, static_cast<int32_t>(tarvosaCPool_raw(pool, index) & 0xFFFF), name, descriptor);
}

// Argument words of a method descriptor: J and D two, every other argument one.
int32_t tarvosaCPool_argWordsOfSignature(TarvosaThreadContext* ct, TarvosaUTF8 descriptor) {
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, descriptor);
  int32_t length = text.length;
  // A descriptor that does not begin with a parenthesis, such as that of a field, gives -1, as
  // does any malformed argument list.
  if (length == 0 || tarvosaUTF8_textByte(&text, 0) != '(') return -1;
  int32_t words = 0, pos = 1;
  while (pos < length && tarvosaUTF8_textByte(&text, pos) != ')') {
    int32_t c = static_cast<int32_t>(tarvosaUTF8_textByte(&text, pos));
    int32_t next = tarvosaClass_skipTypeInText(&text, pos);
    if (next < 0 || c == 'V') return -1;
    // The first character decides the size: "(IJ)V" gives 1 + 2 = 3, while "([J)V" gives 1,
    // because an array is one reference whatever its elements are.
    words += c == 'J' || c == 'D' ? 2 : 1;
    pos = next;
  }
  // Running off the end without the closing parenthesis is an error; "()V" stops at once and gives
  // 0. The return type is not examined.
  return pos < length ? words : -1;
}

int32_t tarvosaCPool_methodRefArgWords(TarvosaThreadContext* ct, TarvosaObject pool,
                                       int32_t index) {
  if (!tarvosaCPool_isResolved(ct, pool, index)) {
    TarvosaWord raw = tarvosaCPool_raw(pool, index);
    // An unresolved polymorphic reference carries its argument words in bits 20 to 23, next to the
    // method number: hex digits 32 above the lower half mean 3 words and method 2. The largest
    // count stands for "too many to encode", and the descriptor is then read instead.
    int32_t words = static_cast<int32_t>((raw >> 20) & 0xF);
    if (raw >= TARVOSA_CPOOL_POLYMORPHIC && words != TARVOSA_POLYMORPHIC_MAX_ARG_WORDS)
      return words;
  }
  TarvosaUTF8 name, descriptor;
  tarvosaCPool_memberRefNameAndType(ct, pool, index, &name, &descriptor);
  return tarvosaCPool_argWordsOfSignature(ct, descriptor);
}

// ---- Classes ------------------------------------------------------------------------------------

// When memory runs out, the classes that every program has loaded already are taken as they are.
static TarvosaObject preloadedOnOutOfMemory(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  static const struct {
    const char* name;
    int slot;
  } preloaded[] = {{"java/lang/Throwable", TARVOSA_SLOT_THROWABLE},
                   {"java/lang/OutOfMemoryError", TARVOSA_SLOT_OUT_OF_MEMORY_ERROR},
                   {"java/lang/Error", TARVOSA_SLOT_ERROR},
                   {"java/lang/RuntimeException", TARVOSA_SLOT_RUNTIME_EXCEPTION},
                   {"java/lang/Object", TARVOSA_SLOT_OBJECT}};
  for (const auto& p : preloaded) {
    // The slot is read as it is and nothing is allocated, which is what makes this usable when
    // memory is short.
    if (tarvosaUTF8_compareCString(ct, name, p.name) == 0)
      return tarvosaVM_slotObject(ct->vm, p.slot);
  }
  return NULL;
}

// Loads the class of an unresolved entry through the loader of the pool's owner. The raw word is
// read as a number, so a resolved entry must not come here.
static int32_t loadEntryClass(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                              TarvosaObject* cls) {
  TarvosaObject owner = tarvosaObject_class(pool);
  // A pool that has no owner yet is served with a NULL loader.
  TarvosaObject loader = owner == NULL ? NULL : tarvosaClass_loader(owner);
  int32_t tag = tarvosaCPool_getTag(pool, index);
  int32_t raw = static_cast<int32_t>(tarvosaCPool_raw(pool, index));
  // The tag decides what the raw word means: an image class index, passed with an empty name, or
  // the index of the name's text, passed with -1 for the image index.
  if (tag == TARVOSA_CONSTANT_ROM_CLASS)
    return tarvosaLoader_loadClass(ct, loader, TarvosaUTF8{NULL, -1}, raw, cls);
  // The name index comes from the class file, so its target is checked before it is used as text.
  if (!tarvosaCPool_hasTag(pool, raw, TARVOSA_CONSTANT_UTF8)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad class name in CPool of '%C'",
                                 owner);
  }
  return tarvosaLoader_loadClass(ct, loader, TarvosaUTF8{pool, raw}, -1, cls);
}

// Returns the class of an entry and loads it on first use; the result is stored in the pool, so
// later calls take the short way out. The class need not be linked or free of errors: callers
// check that themselves.
int32_t tarvosaCPool_resolveClassEntry(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaObject* cls) {
  *cls = NULL;
  if (!tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_CLASS) &&
      !tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_ROM_CLASS)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 "bad class entry %d in CPool of '%C'", index,
                                 tarvosaObject_class(pool));
  }
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *cls = tarvosaCPool_resolvedRef(pool, index);
    return 0;
  }
  // Loading allocates and may run Java code, and the pool is written to afterwards.
  tarvosaGC_pushRoot(ct, pool);
  int32_t code = loadEntryClass(ct, pool, index, cls);
  // Throwing an OutOfMemoryError needs classes too, so a lack of memory while resolving one of
  // them must not fail in turn. If even the name cannot be made, the error stands.
  if (code == TARVOSA_ERROR_OUT_OF_MEMORY) {
    TarvosaUTF8 name;
    if (tarvosaCPool_classEntryName(ct, pool, index, &name) == 0)
      *cls = preloadedOnOutOfMemory(ct, name);
    if (*cls != NULL) code = tarvosaError_clear(ct);
  }
  // Failures are not stored: the entry stays unresolved and the next call tries again.
  if (code == 0) tarvosaCPool_setResolved(ct, pool, index, *cls);
  tarvosaGC_popRoot(ct);
  if (code != 0) *cls = NULL;
  return code;
}

// Resolving and linking allocate where the VM's lasting objects go: what they make outlives any
// scope the caller runs in, and a full scope must not keep a class from resolving.
int32_t tarvosaCPool_getLinkedClass(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                    TarvosaObject* cls) {
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  int32_t code = tarvosaCPool_resolveClassEntry(ct, pool, index, cls);
  // The resolved class may already be linked or in ERROR; linking is asked for up to LINKING, and
  // later states are returned unchanged.
  if (code == 0 && tarvosaClass_state(*cls) <= TARVOSA_CLASS_STATE_LINKING)
    code = tarvosaLoader_linkClass(ct, *cls);
  // The caller's area comes back on the failing path too, so there must be no return between the
  // switch and this line.
  tarvosaAlloc_restoreArea(ct, area);
  if (code != 0) *cls = NULL;
  return code;
}

TarvosaObject tarvosaCPool_getLinkedClassOrThrow(TarvosaThreadContext* ct, TarvosaObject pool,
                                                 int32_t index) {
  TarvosaObject cls = NULL;
  int32_t code = tarvosaCPool_getLinkedClass(ct, pool, index, &cls);
  // The conversion needs the original code and must come before the error is turned into an
  // exception; other errors and 0 pass through it unchanged.
  code = tarvosaCPool_toNoClassDefFoundError(ct, pool, index, code);
  if (code != 0) tarvosaHooks_throw(ct, tarvosaError_toException(ct));
  return cls;
}

// Replaces a pending ClassNotFoundException by a NoClassDefFoundError for the named class, with
// the old exception as its cause. Any other pending exception is left as it is and just reported.
int32_t tarvosaCPool_wrapClassNotFound(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  TarvosaObject pending = tarvosaException_getPending(ct);
  TarvosaObject notFound = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION);
  if (pending == NULL || notFound == NULL ||
      !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(pending), notFound)) {
    return pending != NULL ? tarvosaError_fromPendingException(ct) : TARVOSA_ERROR_JAVA_EXCEPTION;
  }
  tarvosaGC_pushRoot(ct, pending);
  // The old exception is taken off the thread while the new one is built, since creating it must
  // not start with an exception pending. The root above keeps it alive meanwhile.
  tarvosaException_setPending(ct, NULL);
  TarvosaObject message = tarvosaString_fromUTF8(ct, name, NULL, 0, -1);
  TarvosaObject error = tarvosaHooks_engine.newException(
      ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR), message);
  // The preallocated OutOfMemoryError is shared by all threads: it never gets a cause.
  if (error != NULL && error != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM)) {
    tarvosaGC_setRefField(ct, error, TARVOSA_THROWABLE_CAUSE, pending);
  }
  // If the error object could not be made, the original exception is put back, so the failure is
  // still reported.
  tarvosaException_setPending(ct, error != NULL ? error : pending);
  tarvosaGC_popRoot(ct);
  return tarvosaError_fromPendingException(ct);
}

// Java code that uses a class expects NoClassDefFoundError, not the loader's report that a name
// was not found. Call it with the code of the failed step, while that step's error is still
// pending; codes of other kinds, and 0, come back unchanged.
int32_t tarvosaCPool_toNoClassDefFoundError(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index, int32_t code) {
  if (code != TARVOSA_ERROR_CLASS_NOT_FOUND && code != TARVOSA_ERROR_JAVA_EXCEPTION) return code;
  TarvosaUTF8 name;
  // Making the name may itself fail for want of memory, and that failure then takes the place of
  // the original one.
  if (tarvosaCPool_classEntryName(ct, pool, index, &name) != 0) return TARVOSA_ERROR_OUT_OF_MEMORY;
  if (code == TARVOSA_ERROR_JAVA_EXCEPTION) return tarvosaCPool_wrapClassNotFound(ct, name);
  // The %U format takes two arguments, the array and the index of a text reference.
  return tarvosaClass_setError(ct, TARVOSA_ERROR_NO_CLASS_DEF_FOUND, "%U", name.array, name.index);
}
