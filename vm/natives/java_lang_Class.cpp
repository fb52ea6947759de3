// Natives of java.lang.Class: names, super classes and interfaces, modifiers, inner-class data,
// the member walk the Java side of reflection builds on, primitive classes, forName0 and verify.
#include "natives_realtime.h"

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/reflect.h"
#include "tarvosa/thread.h"
#include "tarvosa/utf8.h"
#include "tarvosa/verifier.h"
#include "tarvosa/vm.h"

// Class-file flags that getModifiers reports: public, final, interface, abstract, synthetic,
// annotation, enum.
constexpr uint32_t CLASS_MODIFIER_MASK = 0x7611;
// An inner-class entry of the class itself decides every bit: these and private, protected and
// static (an anonymous class's entry may lack the final or enum bit of its class-file flags).
constexpr uint32_t INNER_MODIFIER_MASK = CLASS_MODIFIER_MASK | 0xE;

// Inner-class data (int[]): enclosing-method class and NameAndType, one unused word, then four
// words per entry: inner class, outer class, inner name, inner access flags.
constexpr int32_t INNER_ENCLOSING_CLASS = 0;
// Zero when the enclosing class is known but no method directly encloses this one, as for a class
// in a field initializer.
constexpr int32_t INNER_ENCLOSING_NAME_AND_TYPE = 1;
constexpr int32_t INNER_HEADER_WORDS = 3;
// Word w of entry e lies at 3 + 4 * e + w, so the flags of entry 1 are at index 3 + 4 + 3 = 10.
constexpr int32_t INNER_ENTRY_WORDS = 4;
// This and INNER_FLAGS are offsets within one entry, unlike the two INNER_ENCLOSING constants,
// which index the array from its start.
constexpr int32_t INNER_OUTER = 1;
constexpr int32_t INNER_FLAGS = 3;

// NULL when the class carries no inner-class data; innerEntryCount and enclosingWord turn that
// into 0.
static TarvosaObject innerData(TarvosaObject cls) {
  return tarvosaClass_objectAt(cls, TARVOSA_CLASS_INNER_CLASSES);
}

// An array of 11 words gives (11 - 3) / 4 = 2 entries; one with only the header gives 0.
static int32_t innerEntryCount(TarvosaObject cls) {
  TarvosaObject data = innerData(cls);
  return data == NULL ? 0 : (tarvosaArray_length(data) - INNER_HEADER_WORDS) / INNER_ENTRY_WORDS;
}

// Does not test for missing data, so the entry must be below innerEntryCount, which is 0 in that
// case.
static int32_t innerWord(TarvosaObject cls, int32_t entry, int32_t word) {
  return tarvosaArray_getInt(innerData(cls), INNER_HEADER_WORDS + entry * INNER_ENTRY_WORDS + word);
}

// False for primitive classes; loadNamed tests for arrays separately.
static int isReferenceClass(TarvosaObject cls) {
  return tarvosaClass_typeId(cls) == TYPE_ID_REFERENCE;
}

// What a class keeps goes in the class's own area, the heap or immortal memory, whatever area
// the thread allocates in: every area may refer to it.
static TarvosaObject enterOwnArea(TarvosaThreadContext* ct, TarvosaObject cls) {
  // The area in use before is returned, and the caller must hand it to tarvosaAlloc_restoreArea,
  // also before it throws.
  TarvosaObject current = ct->allocationArea;
  TarvosaObject own = tarvosaGC_areaOf(ct->heap, cls);
  // The heap's own area object is the current area NULL.
  if (own == ct->heap->areas[0] || (own != NULL && tarvosaAlloc_isScopedArea(own))) own = NULL;
  ct->allocationArea = own;
  return current;
}

// The class's name in its own area; OutOfMemoryError when short.
static TarvosaObject nameString(TarvosaThreadContext* ct, TarvosaObject cls) {
  // The area is restored before the NULL test, because the throw would skip the restore and leave
  // the thread allocating in the class's area.
  TarvosaObject area = enterOwnArea(ct, cls);
  TarvosaObject name = tarvosaClass_getNameString(ct, cls);
  tarvosaAlloc_restoreArea(ct, area);
  if (name == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return name;
}

// Turns the NULL of a failed string construction into a thrown OutOfMemoryError, so callers can
// store or return the result without a test.
static TarvosaObject checkedString(TarvosaThreadContext* ct, TarvosaObject string) {
  if (string == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return string;
}

// The linked class of a pool entry; a resolution that gives no class is NoClassDefFoundError.
static TarvosaObject linkedClassAt(TarvosaThreadContext* ct, TarvosaObject cls, int32_t index) {
  TarvosaObject found = NULL;
  // A resolution that fails with an error code throws that error; the test below is for one that
  // succeeds without a class.
  tarvosaException_throwOnError(
      ct, tarvosaCPool_getLinkedClass(ct, tarvosaClass_cpool(cls), index, &found));
  if (found == NULL) tarvosaException_throwNoClassDefFoundErrorNoMessage(ct);
  return found;
}

// A new array of element's array class, length n; failures thrown.
static TarvosaObject newRefArray(TarvosaThreadContext* ct, TarvosaObject element, int32_t n) {
  TarvosaObject arrayClass = tarvosaLoader_getArrayClass(ct, element);
  if (arrayClass == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return tarvosaInterpreter_newArray(ct, n, arrayClass);
}

// ---- Names and flags ------------------------------------------------------------------------

// The access bits of the class's own inner-class entry replace the file's, found by name without
// resolving anything.
extern "C" int32_t Tar_java_lang_Class_getModifiers0(TarvosaThreadContext* ct, TarvosaObject self) {
  // These flags are only the fallback, for a class without an entry for itself.
  uint32_t flags = tarvosaClass_flags(self) & CLASS_MODIFIER_MASK;
  TarvosaObject pool = tarvosaClass_cpool(self);
  for (int32_t i = 0, n = innerEntryCount(self); i < n; i++) {
    int32_t inner = innerWord(self, i, 0);
    TarvosaUTF8 name;
    // An entry with index 0, or whose name cannot be read, is skipped rather than reported, so one
    // bad entry does not fail the query.
    if (inner == 0 || tarvosaCPool_classEntryName(ct, pool, inner, &name) != 0) continue;
    if (tarvosaUTF8_equals(ct, name, tarvosaClass_name(self))) {
      uint32_t access = static_cast<uint32_t>(innerWord(self, i, INNER_FLAGS));
      // The entry's bits are returned alone, not merged with the file's: a private static member
      // class with access 0x000A answers 0x000A, although CLASS_MODIFIER_MASK would drop both
      // bits.
      return static_cast<int32_t>(access & INNER_MODIFIER_MASK);
    }
  }
  return static_cast<int32_t>(flags);
}

extern "C" TarvosaObject Tar_java_lang_Class_getName0(TarvosaThreadContext* ct,
                                                      TarvosaObject self) {
  return nameString(ct, self);
}

extern "C" TarvosaObject Tar_java_lang_Class_getGenericSignature0(TarvosaThreadContext* ct,
                                                                  TarvosaObject self) {
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(self, TARVOSA_CLASS_GENERIC_SIGNATURE));
  // Index 0 is never a valid pool entry and here means that the class has no generic signature.
  if (index == 0) return NULL;
  return checkedString(ct, tarvosaUTF8_toString(ct, TarvosaUTF8{tarvosaClass_cpool(self), index}));
}

extern "C" int32_t Tar_java_lang_Class_getTypeId(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return tarvosaClass_typeId(self);
}

extern "C" int32_t Tar_java_lang_Class_inError(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return tarvosaClass_state(self) == TARVOSA_CLASS_STATE_ERROR;
}

// ---- Super classes and interfaces -----------------------------------------------------------

extern "C" TarvosaObject Tar_java_lang_Class_getSuperclass(TarvosaThreadContext* ct,
                                                           TarvosaObject self) {
  // Primitive classes and interfaces have no superclass in reflection. The test comes first
  // because a class file names Object as the superclass of an interface.
  if (!isReferenceClass(self) || tarvosaClass_isInterface(self)) return NULL;
  TarvosaObject super = NULL;
  tarvosaException_throwOnError(ct, tarvosaClass_getSuperclass(ct, self, &super));
  return super;
}

extern "C" int32_t Tar_java_lang_Class_numInterfaces(TarvosaThreadContext* ct, TarvosaObject self) {
  return tarvosaClass_numInterfaces(ct, self);
}

// Resolves the interface at index i of the class. A resolution error is thrown, but an interface
// already in the error state is answered with NULL, so the Java caller must expect both.
extern "C" TarvosaObject Tar_java_lang_Class_getInterface(TarvosaThreadContext* ct,
                                                          TarvosaObject self, int32_t i) {
  TarvosaObject iface = NULL;
  tarvosaException_throwOnError(ct, tarvosaClass_resolveInterface(ct, self, i, 1, &iface));
  if (iface == NULL || tarvosaClass_state(iface) == TARVOSA_CLASS_STATE_ERROR) return NULL;
  return iface;
}

// The arguments change places: other is the candidate subtype and self the target. Unlike
// isAssignableFrom below, this one makes no null check of its own.
extern "C" int32_t Tar_java_lang_Class_compatibleClass(TarvosaThreadContext* ct, TarvosaObject self,
                                                       TarvosaObject other) {
  return tarvosaClass_isSubtypeOfLinking(ct, other, self);
}

extern "C" int32_t Tar_java_lang_Class_isAssignableFrom(TarvosaThreadContext* ct,
                                                        TarvosaObject self, TarvosaObject other) {
  if (other == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // Java asks whether self can hold a value of type other, so other goes first as the source type.
  return tarvosaClass_isAssignableTo(ct, other, self);
}

// ---- Inner classes and enclosing methods ----------------------------------------------------

extern "C" int32_t Tar_java_lang_Class_getInnerClassInfoEntryCount(TarvosaThreadContext* ct,
                                                                   TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return innerEntryCount(self);
}

// Resolves one class word of an entry, which can load and link that class and so throw. Index 0
// gives NULL without resolving, as for the outer class of a local or anonymous class.
static TarvosaObject innerEntryClass(TarvosaThreadContext* ct, TarvosaObject cls, int32_t entry,
                                     int32_t word) {
  int32_t index = innerWord(cls, entry, word);
  return index == 0 ? NULL : linkedClassAt(ct, cls, index);
}

extern "C" TarvosaObject Tar_java_lang_Class_getInnerClassInfoInnerClass(TarvosaThreadContext* ct,
                                                                         TarvosaObject self,
                                                                         int32_t i) {
  return innerEntryClass(ct, self, i, 0);
}

extern "C" TarvosaObject Tar_java_lang_Class_getInnerClassInfoOuterClass(TarvosaThreadContext* ct,
                                                                         TarvosaObject self,
                                                                         int32_t i) {
  return innerEntryClass(ct, self, i, INNER_OUTER);
}

// Reads a header word by its absolute index; 0 stands both for an absent attribute and for missing
// data, so callers need one test only.
static int32_t enclosingWord(TarvosaObject cls, int32_t word) {
  TarvosaObject data = innerData(cls);
  return data == NULL ? 0 : tarvosaArray_getInt(data, word);
}

// Object[3]: the enclosing class, the method's name and descriptor (NULL without NameAndType).
extern "C" TarvosaObject Tar_java_lang_Class_getEnclosingMethod0(TarvosaThreadContext* ct,
                                                                 TarvosaObject self) {
  if (!isReferenceClass(self)) return NULL;
  int32_t classIndex = enclosingWord(self, INNER_ENCLOSING_CLASS);
  if (classIndex == 0) return NULL;
  // Creating the array, resolving the class and building the strings can all allocate, so self and
  // the result stay rooted until the end.
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject result = newRefArray(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT), 3);
  tarvosaGC_pushRoot(ct, result);
  // The class is resolved even when no method is recorded; elements 1 and 2 then stay NULL.
  tarvosaArray_setRef(ct, result, 0, linkedClassAt(ct, self, classIndex));
  int32_t nameAndType = enclosingWord(self, INNER_ENCLOSING_NAME_AND_TYPE);
  if (nameAndType != 0) {
    TarvosaUTF8 name, descriptor;
    tarvosaCPool_getNameAndType(ct, tarvosaClass_cpool(self), nameAndType, &name, &descriptor);
    tarvosaArray_setRef(ct, result, 1, checkedString(ct, tarvosaUTF8_toString(ct, name)));
    // The pair is read again because building the name string allocates, and a descriptor kept
    // only in a local variable is not rooted across that.
    tarvosaCPool_getNameAndType(ct, tarvosaClass_cpool(self), nameAndType, &name, &descriptor);
    tarvosaArray_setRef(ct, result, 2, checkedString(ct, tarvosaUTF8_toString(ct, descriptor)));
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return result;
}

// Finds the entry that describes self and answers its outer class. Entries are compared by class
// identity, so each inner class up to the match gets resolved, and a failure there is thrown even
// if that entry is about another class.
extern "C" TarvosaObject Tar_java_lang_Class_getDeclaringClass0(TarvosaThreadContext* ct,
                                                                TarvosaObject self) {
  if (!isReferenceClass(self) || innerData(self) == NULL) return NULL;
  // A recorded enclosing class marks a local or anonymous class, which is a member of no class;
  // getEnclosingMethod0 serves those.
  if (enclosingWord(self, INNER_ENCLOSING_CLASS) != 0) return NULL;
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject outer = NULL;
  for (int32_t i = 0, n = innerEntryCount(self); i < n; i++) {
    if (innerEntryClass(ct, self, i, 0) != self) continue;
    // May be NULL when the matching entry names no outer class; the search ends here all the same.
    outer = innerEntryClass(ct, self, i, INNER_OUTER);
    break;
  }
  tarvosaGC_popRoot(ct);
  return outer;
}

// ---- Features: the member walk --------------------------------------------------------------

// Generic Signature index of a method, in the low half of a word short records lack.
constexpr uint32_t METHOD_SIGNATURE_MASK = 0xFFFF;

extern "C" TarvosaObject Tar_java_lang_Class_getNextRoutine(TarvosaThreadContext* ct,
                                                            TarvosaObject self,
                                                            TarvosaObject feature) {
  TARVOSA_UNUSED(ct);
  // The walk keeps no state in the VM: the caller starts with NULL and passes back the record it
  // got last. self matters only for the first step.
  return feature == NULL ? tarvosaClass_firstMethod(self) : tarvosaClass_nextMember(feature);
}

extern "C" TarvosaObject Tar_java_lang_Class_getNextField(TarvosaThreadContext* ct,
                                                          TarvosaObject self,
                                                          TarvosaObject feature) {
  TARVOSA_UNUSED(ct);
  // Works like getNextRoutine but starts from the field list; the step to the next record is the
  // same for both kinds.
  return feature == NULL ? tarvosaClass_firstField(self) : tarvosaClass_nextMember(feature);
}

extern "C" TarvosaObject Tar_java_lang_Class_getFeatureName(TarvosaThreadContext* ct,
                                                            TarvosaObject self,
                                                            TarvosaObject feature) {
  TARVOSA_UNUSED(self);
  return checkedString(ct, tarvosaClass_memberNameString(ct, feature));
}

extern "C" TarvosaObject Tar_java_lang_Class_getFeatureDescriptor(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  TarvosaObject feature) {
  TARVOSA_UNUSED(self);
  TarvosaUTF8 name, descriptor;
  // The lookup delivers name and descriptor together; only the descriptor is wanted here.
  tarvosaClass_getMemberNameAndSignature(ct, feature, &name, &descriptor);
  return checkedString(ct, tarvosaUTF8_toString(ct, descriptor));
}

// Finds the pool index of a member's generic signature, 0 for none. A field has a word of its own
// for it, a method shares one, so isMethod must match the kind of record or the wrong word is
// read.
static int32_t genericSignatureIndex(TarvosaObject feature, int32_t isMethod) {
  if (!isMethod) return static_cast<int32_t>(tarvosaClass_wordAt(feature, TARVOSA_FIELD_SIGNATURE));
  // The length test must come before the read, since the word would lie past the end of a short
  // record.
  if (!tarvosaClass_recordHasWord(feature, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return 0;
  // The upper half belongs to other data and is cut off: a word of 0x00050012 gives index 0x12,
  // that is 18.
  return static_cast<int32_t>(tarvosaClass_wordAt(feature, TARVOSA_METHOD_STACK_AND_SIGNATURE) &
                              METHOD_SIGNATURE_MASK);
}

extern "C" TarvosaObject Tar_java_lang_Class_getGenericFeatureDescriptor(TarvosaThreadContext* ct,
                                                                         TarvosaObject self,
                                                                         TarvosaObject feature,
                                                                         int32_t isMethod) {
  TARVOSA_UNUSED(self);
  int32_t index = genericSignatureIndex(feature, isMethod);
  if (index == 0) return NULL;
  // The index counts in the member's own constant pool, so the pool is taken from the record and
  // not from self.
  TarvosaObject pool = tarvosaClass_objectAt(feature, TARVOSA_MEMBER_CPOOL);
  return checkedString(ct, tarvosaUTF8_toString(ct, TarvosaUTF8{pool, index}));
}

extern "C" TarvosaObject Tar_java_lang_Class_getFeatureExceptionTypes(TarvosaThreadContext* ct,
                                                                      TarvosaObject self,
                                                                      TarvosaObject method) {
  TARVOSA_UNUSED(self);
  int32_t n = tarvosaClass_numDeclaredExceptions(ct, method);
  // Without declared exceptions no empty array is made; the Java side receives NULL.
  if (n == 0) return NULL;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject types = newRefArray(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS), n);
  tarvosaGC_pushRoot(ct, types);
  // The exception indices belong to the pool of the class that declares the method, so that class
  // resolves them.
  TarvosaObject declaring = tarvosaClass_memberClass(method);
  for (int32_t i = 0; i < n; i++) {
    TarvosaObject cls =
        linkedClassAt(ct, declaring, tarvosaClass_getDeclaredExceptionIndex(ct, method, i));
    // A class that links but is in the error state ends the call with an exception instead of
    // appearing in the result.
    tarvosaException_throwOnError(ct, tarvosaClass_checkErrorState(ct, cls));
    tarvosaArray_setRef(ct, types, i, cls);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return types;
}

extern "C" int32_t Tar_java_lang_Class_getFeatureAccessFlags(TarvosaThreadContext* ct,
                                                             TarvosaObject self,
                                                             TarvosaObject feature,
                                                             int32_t isMethod) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  // Member flags are cut down to those of the class file for this kind of member. The kind is not
  // checked against the record, so the caller must pass the right isMethod.
  uint32_t mask = isMethod ? TARVOSA_METHOD_FILE_FLAGS : TARVOSA_FIELD_FILE_FLAGS;
  return static_cast<int32_t>(tarvosaClass_memberFlags(feature) & mask);
}

// The field record itself identifies the field to the reflection natives.
extern "C" int32_t Tar_java_lang_Class_getFieldSlot(TarvosaThreadContext* ct, TarvosaObject self,
                                                    TarvosaObject field) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  return static_cast<int32_t>(tarvosaGC_toWord(field));
}

// A method's wrapper identifies it to reflective invocation; one is made when it has none yet.
extern "C" int32_t Tar_java_lang_Class_getMethodSlot(TarvosaThreadContext* ct, TarvosaObject self,
                                                     TarvosaObject method) {
  TARVOSA_UNUSED(self);
  if (method == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // An existing wrapper is kept, so repeated calls for a method do not make a new one each time.
  if (tarvosaReflect_methodSlot(method) == NULL)
    tarvosaException_throwOnError(ct, tarvosaClass_newMethodWrapper(ct, method));
  // The slot is read again because the wrapper may have been made just above.
  return static_cast<int32_t>(tarvosaGC_toWord(tarvosaReflect_methodSlot(method)));
}

// ---- Annotations ----------------------------------------------------------------------------

extern "C" TarvosaObject Tar_java_lang_Class_getMethodAnnotations(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  TarvosaObject method) {
  TARVOSA_UNUSED(self);
  // The annotation natives for methods and fields return undecoded bytes; they differ in the kind
  // they ask for and in the lookup for methods or fields.
  return tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_ANNOTATIONS);
}

extern "C" TarvosaObject Tar_java_lang_Class_getMethodParameterAnnotations(TarvosaThreadContext* ct,
                                                                           TarvosaObject self,
                                                                           TarvosaObject method) {
  TARVOSA_UNUSED(self);
  return tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_PARAMETERS);
}

extern "C" TarvosaObject Tar_java_lang_Class_getMethodAnnotationDefault(TarvosaThreadContext* ct,
                                                                        TarvosaObject self,
                                                                        TarvosaObject method) {
  TARVOSA_UNUSED(self);
  return tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_DEFAULT);
}

extern "C" TarvosaObject Tar_java_lang_Class_getFieldAnnotations(TarvosaThreadContext* ct,
                                                                 TarvosaObject self,
                                                                 TarvosaObject field) {
  TARVOSA_UNUSED(self);
  return tarvosaClass_getFieldAnnotationBytes(ct, field, TARVOSA_ANNOTATION_KIND_ANNOTATIONS);
}

// Index of byte[] among the primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int32_t BYTE_ARRAY_CLASS_INDEX = 4;

// The class reader's stored bytes, handed out as a byte[].
static TarvosaObject rawAnnotations(TarvosaThreadContext* ct, TarvosaObject cls, int32_t word) {
  // The extra record is optional, and so is each item in it; either one missing gives NULL.
  TarvosaObject extra = tarvosaClass_objectAt(cls, TARVOSA_CLASS_EXTRA);
  TarvosaObject bytes = extra == NULL ? NULL : tarvosaClass_objectAt(extra, word);
  if (bytes == NULL) return NULL;
  TarvosaObject byteClass =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + BYTE_ARRAY_CLASS_INDEX);
  // The object itself is returned, not a copy. It needs its class set before Java sees it as a
  // byte[], and setting the same class again on a later call does no harm.
  tarvosaGC_setObjectClassAndArea(ct, bytes, byteClass, tarvosaAlloc_permanentArea(ct));
  return bytes;
}

extern "C" TarvosaObject Tar_java_lang_Class_getRawAnnotations(TarvosaThreadContext* ct,
                                                               TarvosaObject self) {
  return rawAnnotations(ct, self, TARVOSA_EXTRA_ANNOTATIONS);
}

extern "C" TarvosaObject Tar_java_lang_Class_getRawTypeAnnotations(TarvosaThreadContext* ct,
                                                                   TarvosaObject self) {
  return rawAnnotations(ct, self, TARVOSA_EXTRA_TYPE_ANNOTATIONS);
}

// ---- Primitive classes, assertions, constant pool -------------------------------------------

// Descriptor letters in the order of the primitive-class slots.
static const char PRIMITIVE_LETTERS[] = "ZCFDBSIJV";

extern "C" TarvosaObject Tar_java_lang_Class_getPrimitiveClass(TarvosaThreadContext* ct,
                                                               uint32_t letter) {
  // The position of the letter is also the offset of its slot: 'I' is at index 6 and gives slot
  // base + 6. An unknown letter ends the loop and gives NULL, so this string and the slot order
  // must change together.
  for (int32_t i = 0; PRIMITIVE_LETTERS[i] != '\0'; i++) {
    if (static_cast<uint32_t>(PRIMITIVE_LETTERS[i]) == letter)
      return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i);
  }
  return NULL;
}

extern "C" int32_t Tar_java_lang_Class_desiredAssertionStatus0(TarvosaThreadContext* ct,
                                                               TarvosaObject cls) {
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (!isReferenceClass(cls)) return 0;
  const TarvosaBuilderConfig& config = ct->vm->config;
  // A class without a loader object comes from the boot loader and follows the setting for system
  // classes; all others follow the general one.
  return tarvosaClass_loader(cls) != NULL ? config.enableAssertions != 0
                                          : config.enableSystemAssertions != 0;
}

// Words of the holder: the object header and the pool.
constexpr int32_t HOLDER_POOL = 3;
// Words 0 to 2 are the header and word 3 is the pool, which makes four.
constexpr int32_t HOLDER_WORDS = 4;
// Bit n marks word n as a reference for the garbage collector; the pool at word 3 adds 1 << 3 = 8.
// Without its bit the collector would not see the pool through the holder.
constexpr uint32_t HOLDER_REF_MASK = (1u << OBJECT_JAVA_CLASS) | (1u << HOLDER_POOL);

// Wraps the constant pool in a small object of class Object, so that Java code can hold and pass
// on a reference to it without seeing its layout.
extern "C" TarvosaObject Tar_java_lang_Class_getCpoolData(TarvosaThreadContext* ct,
                                                          TarvosaObject self) {
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject holder = tarvosaAlloc_allocObject(ct, HOLDER_REF_MASK, HOLDER_WORDS);
  tarvosaGC_popRoot(ct);
  if (holder == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaGC_setObjectClassAndArea(ct, holder, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT),
                                  tarvosaAlloc_permanentArea(ct));
  tarvosaGC_setRefField(ct, holder, HOLDER_POOL, tarvosaClass_cpool(self));
  return holder;
}

extern "C" void Tar_java_lang_Class_nativeThrowException(TarvosaThreadContext* ct,
                                                         TarvosaObject exception) {
  if (exception == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // The given object is thrown as it is, without wrapping, so a checked exception can leave a Java
  // method that does not declare it.
  tarvosaException_throw(ct, exception);
}

// ---- forName0 and verify --------------------------------------------------------------------

// A binary name holds dots; a slash would pass as a package separator after the conversion.
static bool hasSlash(TarvosaObject name) {
  for (int32_t i = 0; i < tarvosaString_length(name); i++) {
    if (tarvosaString_charAt(name, i) == '/') return true;
  }
  return false;
}

// Loads and links the class in the heap; primitive type names are no class names here.
static TarvosaObject loadNamed(TarvosaThreadContext* ct, TarvosaObject name, TarvosaObject loader,
                               int32_t dotted) {
  // With dotted set, "java/lang/String" is refused here and "java.lang.String" goes on; without
  // it, slashes are accepted.
  if (dotted && hasSlash(name)) tarvosaException_throwClassNotFoundException(ct, name);
  // Clearing the area sends what loading allocates to the heap, so a class loaded from within a
  // scope does not end with that scope.
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  TarvosaObject cls = NULL;
  TarvosaObject bytes = tarvosaUTF8_fromStringEx(ct, dotted, name, NULL);
  // Failed name conversion becomes an error code like a failed load, so both pass through the one
  // restore below.
  int32_t code =
      bytes == NULL
          ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "Class.forName0 alloc utf8 name")
          : tarvosaLoader_loadAndLinkClass(ct, loader, TarvosaUTF8{bytes, -1}, -1, &cls);
  // Must come before the throws that follow, which would otherwise leave the thread with its area
  // cleared.
  tarvosaAlloc_restoreArea(ct, area);
  tarvosaException_throwOnError(ct, code);
  // Arrays pass this test, so a name such as "[I" can be loaded, while a name that leads to a
  // primitive class is reported as not found.
  if (!isReferenceClass(cls) && !tarvosaClass_isArray(cls))
    tarvosaException_throwClassNotFoundException(ct, name);
  return cls;
}

extern "C" TarvosaObject Tar_java_lang_Class_forName0(TarvosaThreadContext* ct, TarvosaObject name,
                                                      int32_t initialize, TarvosaObject loader,
                                                      int32_t dotted) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // Loading allocates and can run Java code in a class loader, so both arguments need roots; the
  // name is used again for the error message.
  tarvosaGC_pushRoot(ct, name);
  tarvosaGC_pushRoot(ct, loader);
  TarvosaObject cls = loadNamed(ct, name, loader, dotted);
  // Comes after loading and linking are complete; it can run the static initializer, so an
  // exception may leave from here too.
  if (initialize) tarvosaInterpreter_ensureInitialized(ct, cls, ct->callMark);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return cls;
}

// Runs the verification hook under the class's monitor while the class is still LOADED.
static void verifyLoaded(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaInterpreter_monitorEnterOrThrow(ct, cls);
  TarvosaObject failure = NULL;
  // The state is tested again under the monitor, since another thread may have moved the class on
  // after the caller looked. Without lazy linking the hook is not run here.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LOADED && ct->vm->config.lazyLinking)
    failure = tarvosaVerifier_verifyClass(ct, cls);
  tarvosaInterpreter_monitorExit(ct, cls);
  // The failure is thrown only after the monitor is released, because the throw does not return
  // and would leave the class locked.
  if (failure != NULL) tarvosaException_throw(ct, failure);
}

// Never returns: if VerifyError itself cannot be loaded, that error is thrown in its place.
[[noreturn]] static void throwNotLinked(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject errorClass = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "java/lang/VerifyError", &errorClass));
  tarvosaException_throwNew(
      ct, errorClass,
      tarvosaString_format(ct, "cannot verify class %C, it is not fully loaded and linked", cls));
}

// Links the class if needed, verifies it if it is still only loaded, and then judges by the state
// reached. It returns normally or throws; there is no result to test.
extern "C" void Tar_java_lang_Class_verify(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaGC_pushRoot(ct, cls);
  tarvosaException_throwOnError(ct, tarvosaLoader_linkIfNeeded(ct, cls));
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LOADED) verifyLoaded(ct, cls);
  // The state is read afresh, as linking and verification may have changed it. A class still
  // LOADED here has passed verifyLoaded without a failure and is accepted.
  switch (tarvosaClass_state(cls)) {
    case TARVOSA_CLASS_STATE_LOADED:
    case TARVOSA_CLASS_STATE_INITIALIZING:
    case TARVOSA_CLASS_STATE_INITIALIZED:
      break;
    case TARVOSA_CLASS_STATE_ERROR:
      tarvosaException_throwNoClassDefFoundError(ct, tarvosaString_format(ct, "%C", cls));
    default:
      throwNotLinked(ct, cls);
  }
  tarvosaGC_popRoot(ct);
}

// The record of the class's own area goes on the thread's area stack, so that every area change
// made meanwhile (a scope entered and left by code the fill runs) comes back to it.
extern "C" int32_t Tar_java_lang_Class_enterOwnArea(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaObject own = tarvosaGC_areaOf(ct->heap, self);
  // No area and a scoped area both count as the heap, written here as its area object so that it
  // can be compared with current.
  if (own == NULL || tarvosaAlloc_isScopedArea(own)) own = ct->heap->areas[0];
  TarvosaObject current = ct->allocationArea != NULL ? ct->allocationArea : ct->heap->areas[0];
  // -1 tells the Java side that nothing was entered, either because the thread already allocates
  // there or because it has no Java thread object; leaveOwnArea ignores that value.
  if (own == current || ct->javaThread == NULL) return -1;
  // The depth is taken before the area is entered, so setting it back removes that entry and
  // whatever was left above it.
  int32_t depth = tarvosaAlloc_areaStackDepth(ct);
  tarvosaAlloc_enterArea(ct, tarvosaRealtime_classedArea(ct, own));
  return depth;
}

// Must get the value enterOwnArea returned. With 2 returned and a stack now 4 deep, the depth goes
// back to 2; if the stack is already at 2 or lower, nothing happens.
extern "C" void Tar_java_lang_Class_leaveOwnArea(TarvosaThreadContext* ct, int32_t depth) {
  if (depth >= 0 && depth < tarvosaAlloc_areaStackDepth(ct))
    tarvosaAlloc_setAreaStackDepth(ct, depth);
}

extern "C" TarvosaObject Tar_java_lang_Class_newInOwnArea(TarvosaThreadContext* ct,
                                                          TarvosaObject self, TarvosaObject c) {
  if (c == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // self only chooses the area, while the second argument is the class to instantiate. This
  // changes the area field directly instead of using the area stack, which suffices for a single
  // allocation.
  TarvosaObject area = enterOwnArea(ct, self);
  TarvosaObject made = tarvosaClass_allocInstance(ct, c);
  // Restored before the test for NULL, so an OutOfMemoryError leaves the thread in its former
  // area.
  tarvosaAlloc_restoreArea(ct, area);
  if (made == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return made;
}
