// The class reader: method records with their attributes and Java-call adapters, and the class
// attributes (source file, signature, annotations, inner classes, bootstrap methods).
#include <string.h>

#include "reader_internal.h"

// Reads the methods of one class, then, through a separate entry point, its class attributes. For
// each method readMethod checks the header (class files only), makes the record, lets
// readMethodBody fill it from the attributes and add the wrapper, table index and code entry, and
// appends it to the class's list. Attributes of both kinds go through the shared attribute loop,
// which calls back with one bit per attribute. Results are stored in the method record, the class
// or the class-extra record. The annotation table is sized from methodCount, so the count must be
// set before the first method is read.
static const TarvosaAttributeBits methodAttributes[] = {
    {"Code", TARVOSA_METHOD_ATTR_CODE},
    {"Exceptions", TARVOSA_METHOD_ATTR_EXCEPTIONS},
    {"Signature", TARVOSA_METHOD_ATTR_SIGNATURE},
    {"RuntimeVisibleAnnotations", TARVOSA_METHOD_ATTR_ANNOTATIONS},
    {"RuntimeVisibleParameterAnnotations", TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS},
    {"RuntimeVisibleTypeAnnotations", TARVOSA_METHOD_ATTR_TYPE_ANNOTATIONS},
    {"AnnotationDefault", TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT},
    {"Deprecated", TARVOSA_ATTR_EMPTY},
    {"Synthetic", TARVOSA_ATTR_EMPTY},
    {"MethodParameters", TARVOSA_METHOD_ATTR_PARAMETERS},
    {NULL, TARVOSA_ATTR_SKIP},
};
// Payload order in image data, so it must agree with the data already written. Call sites have a
// bit here but no name in the table above, so they can come from image data alone.
static const uint32_t methodAttributeOrder[] = {TARVOSA_METHOD_ATTR_CODE,
                                                TARVOSA_METHOD_ATTR_EXCEPTIONS,
                                                TARVOSA_METHOD_ATTR_SIGNATURE,
                                                TARVOSA_METHOD_ATTR_ANNOTATIONS,
                                                TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS,
                                                TARVOSA_METHOD_ATTR_TYPE_ANNOTATIONS,
                                                TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT,
                                                TARVOSA_METHOD_ATTR_CALL_SITES,
                                                TARVOSA_METHOD_ATTR_PARAMETERS,
                                                0};

// In a class file these may come in any order. That matters for InnerClasses and EnclosingMethod,
// which fill parts of the same array.
static const TarvosaAttributeBits classAttributes[] = {
    {"SourceFile", TARVOSA_CLASS_ATTR_SOURCE_FILE},
    {"InnerClasses", TARVOSA_CLASS_ATTR_INNER_CLASSES},
    {"EnclosingMethod", TARVOSA_CLASS_ATTR_ENCLOSING_METHOD},
    {"Signature", TARVOSA_CLASS_ATTR_SIGNATURE},
    {"RuntimeVisibleAnnotations", TARVOSA_CLASS_ATTR_ANNOTATIONS},
    {"RuntimeVisibleTypeAnnotations", TARVOSA_CLASS_ATTR_TYPE_ANNOTATIONS},
    {"BootstrapMethods", TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS},
    {"Deprecated", TARVOSA_ATTR_EMPTY},
    {"Synthetic", TARVOSA_ATTR_EMPTY},
    {NULL, TARVOSA_ATTR_SKIP},
};
// The inner classes come before the enclosing method here, so with image data the shared table
// already has its full size when readEnclosingMethod asks for it.
static const uint32_t classAttributeOrder[] = {
    TARVOSA_CLASS_ATTR_SOURCE_FILE,       TARVOSA_CLASS_ATTR_SIGNATURE,
    TARVOSA_CLASS_ATTR_ANNOTATIONS,       TARVOSA_CLASS_ATTR_TYPE_ANNOTATIONS,
    TARVOSA_CLASS_ATTR_INNER_CLASSES,     TARVOSA_CLASS_ATTR_ENCLOSING_METHOD,
    TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS, 0};

// Inner-class table: enclosing class and method, one unused element, then 4 per inner class.
static constexpr int32_t INNER_CLASSES_HEAD = 3;
static constexpr int32_t INNER_CLASS_ELEMENTS = 4;
// A parameter has a name index and access flags, kept side by side in one flat array.
static constexpr int32_t METHOD_PARAMETER_ELEMENTS = 2;

// ---- Method attributes --------------------------------------------------------------------------

struct MethodTarget {
  // On the root stack while its attributes are read, because it is not in the class's list yet.
  TarvosaObject method;
  // Index of the method among all methods of the class, which picks its group of annotation
  // entries.
  int32_t position;
};

// Gives the entry's place within the method's group and, through kind, the format the annotation
// reader should expect. The places 0 to 3 must stay distinct and below
// TARVOSA_METHOD_ANNOTATION_KINDS, or entries of neighbouring methods would overlap.
static int32_t annotationEntry(uint32_t bit, int32_t* kind) {
  switch (bit) {
    case TARVOSA_METHOD_ATTR_ANNOTATIONS:
      *kind = TARVOSA_ANNOTATION_KIND_ANNOTATIONS;
      return 0;
    case TARVOSA_METHOD_ATTR_PARAMETER_ANNOTATIONS:
      *kind = TARVOSA_ANNOTATION_KIND_PARAMETERS;
      return 1;
    case TARVOSA_METHOD_ATTR_ANNOTATION_DEFAULT:
      *kind = TARVOSA_ANNOTATION_KIND_DEFAULT;
      return 2;
    // readMethodAttribute handles the other bits itself, so type annotations are what is left for
    // this case.
    default:
      *kind = TARVOSA_ANNOTATION_KIND_TYPE;
      return 3;
  }
}

static int32_t readMethodAnnotation(TarvosaClassParse* p, const MethodTarget* t, uint32_t bit,
                                    int32_t length) {
  int32_t kind = 0;
  int32_t slot = annotationEntry(bit, &kind);
  TarvosaObject bytes = NULL;
  int32_t code = tarvosaClassReader_readAnnotation(p, length, kind, &bytes);
  if (code != 0) return code;
  // With four kinds, the AnnotationDefault of the method at position 2 goes to entry 4 * 2 + 2 =
  // 10. The table is sized for all methods, whichever of them is the first to have an annotation.
  return tarvosaClassReader_storeAnnotation(
      p, TARVOSA_EXTRA_METHOD_TABLE, TARVOSA_METHOD_ANNOTATION_KINDS * p->methodCount,
      TARVOSA_METHOD_ANNOTATION_KINDS * t->position + slot, bytes);
}

// The payload is just a count: the array is made with that many empty elements and nothing more is
// read.
static int32_t readCallSites(TarvosaClassParse* p, TarvosaObject method) {
  int32_t count = tarvosaClassReader_short(p);
  if (count < 0) return tarvosaClassReader_formatError(p, "bad call-site count in '%C'");
  TarvosaObject sites = tarvosaAlloc_allocRefArray(p->ct, count);
  if (sites == NULL) return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc call site");
  tarvosaGC_setRefField(p->ct, method, TARVOSA_METHOD_CALL_SITES, sites);
  return 0;
}

static int32_t readParameters(TarvosaClassParse* p, TarvosaObject method) {
  int32_t count = static_cast<int32_t>(tarvosaClassReader_readU1(p->ct, p->rider));
  // The count is one byte, and each parameter takes 4 bytes in a class file. Testing first means
  // no table is made for a count the data cannot back.
  int32_t code = tarvosaClassReader_needItems(p, count, 4);
  if (code != 0) return code;
  TarvosaObject table = tarvosaClasses_newShortArray(p->ct, METHOD_PARAMETER_ELEMENTS * count);
  if (table == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc method parameters");
  // Runs over the flat array, not over parameters: 3 parameters give 6 elements, with parameter i
  // at 2 * i and 2 * i + 1.
  for (int32_t i = 0; i < METHOD_PARAMETER_ELEMENTS * count; i++) {
    tarvosaArray_setChar(table, i, static_cast<uint32_t>(tarvosaClassReader_short(p)));
  }
  tarvosaGC_setRefField(p->ct, method, TARVOSA_METHOD_PARAMETERS, table);
  return 0;
}

static int32_t readMethodAttribute(TarvosaClassParse* p, void* target, uint32_t bit,
                                   int32_t length) {
  const MethodTarget* t = static_cast<const MethodTarget*>(target);
  TarvosaObject m = t->method;
  switch (bit) {
    case TARVOSA_METHOD_ATTR_CODE:
      // Native and abstract methods have no bytecode, so a Code attribute on one makes the class
      // malformed. The opposite case, a missing Code, is caught in readMethodBody once all
      // attributes are read.
      if (tarvosaClass_memberFlags(m) & (ACC_NATIVE | ACC_ABSTRACT))
        return tarvosaClassReader_formatError(p, "code in native or abstract method of '%C'");
      return tarvosaClassReader_readCode(p, m, length);
    case TARVOSA_METHOD_ATTR_EXCEPTIONS:
      return tarvosaClassReader_readPacked16Array(p->ct, p->rider, m, TARVOSA_METHOD_THROWS,
                                                  TARVOSA_METHOD_THROWS);
    case TARVOSA_METHOD_ATTR_SIGNATURE: {
      // The signature index shares its word with another value in the upper half. Code and
      // Signature can come in either order, so that half is kept: 0x00040000 with index 9 becomes
      // 0x00040009.
      uint32_t word = tarvosaClass_wordAt(m, TARVOSA_METHOD_STACK_AND_SIGNATURE) & 0xFFFF0000u;
      tarvosaGC_setField(m, TARVOSA_METHOD_STACK_AND_SIGNATURE,
                         word | (static_cast<uint32_t>(tarvosaClassReader_short(p)) & 0xFFFF));
      return 0;
    }
    case TARVOSA_METHOD_ATTR_CALL_SITES:
      return readCallSites(p, m);
    case TARVOSA_METHOD_ATTR_PARAMETERS:
      return readParameters(p, m);
    default:
      return readMethodAnnotation(p, t, bit, length);
  }
}

// ---- Methods ------------------------------------------------------------------------------------

// A method descriptor: "(", complete argument types other than void, ")", then V or one type.
static int32_t methodDescriptorOk(TarvosaThreadContext* ct, TarvosaUTF8 d) {
  int32_t length = tarvosaUTF8_length(ct, d);
  // A negative word count means the argument part is malformed, so the steps below deal with the
  // return type alone.
  if (tarvosaCPool_argWordsOfSignature(ct, d) < 0) return 0;
  int32_t close = tarvosaUTF8_indexOf(ct, d, ')', 0);
  // For "()V" the bracket is at 1 and the length is 3, so 1 + 2 matches and the V is accepted.
  if (close + 2 == length && tarvosaUTF8_byteAt(ct, d, close + 1) == 'V') return 1;
  // Any other return type must end exactly at the end: in "()I" the type starts at 2 and ends at
  // 3, the length. Text left over after the type fails the comparison.
  return tarvosaClass_skipSignatureType(ct, d, close + 1) == length;
}

// A NULL descriptor means that the name alone decides.
static int32_t isNamed(TarvosaThreadContext* ct, const TarvosaMemberHeader* h, const char* name,
                       const char* descriptor) {
  return tarvosaUTF8_compareCString(ct, h->name, name) == 0 &&
         (descriptor == NULL || tarvosaUTF8_compareCString(ct, h->descriptor, descriptor) == 0);
}

static int32_t newMethod(TarvosaClassParse* p, const TarvosaMemberHeader* h,
                         TarvosaObject* method) {
  TarvosaThreadContext* ct = p->ct;
  // Masking keeps bits of the file from being taken for the VM's own flags, which share the word.
  uint32_t flags = (h->flags & TARVOSA_METHOD_FILE_FLAGS) | (p->image ? ACC_IN_IMAGE : 0);
  *method = tarvosaAlloc_allocObject(
      ct, (flags & ACC_NATIVE) ? TARVOSA_NATIVE_METHOD_REF_MASK : TARVOSA_METHOD_REF_MASK,
      TARVOSA_METHOD_WORDS);
  if (*method == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc method");
  // The name is not enough: a <clinit> that is not static or has another descriptor does not
  // become the class initializer.
  if ((flags & ACC_STATIC) && isNamed(ct, h, "<clinit>", "()V")) flags |= ACC_CLASS_INITIALIZER;
  // The index starts out as "none". interfaceTableIndex replaces it for the interface methods that
  // need one.
  tarvosaGC_setField(*method, TARVOSA_MEMBER_FLAGS,
                     flags | (TARVOSA_METHOD_NO_TABLE_INDEX << TARVOSA_METHOD_TABLE_INDEX_SHIFT));
  tarvosaGC_setField(*method, TARVOSA_MEMBER_NAME_AND_TYPE, h->nameAndType);
  tarvosaGC_setRefField(ct, *method, TARVOSA_MEMBER_CLASS, p->cls);
  tarvosaGC_setRefField(ct, *method, TARVOSA_MEMBER_CPOOL, tarvosaClassReader_pool(p));
  // Other methods start with the shared empty table, so the word is not null even for an abstract
  // method, which gets no Code. A native record has its own reference mask and is left out.
  if (!(flags & ACC_NATIVE))
    tarvosaGC_setRefField(ct, *method, TARVOSA_METHOD_EXCEPTION_TABLE, ct->vm->emptyShortArray);
  return 0;
}

// Interface methods other than private, static and initializer methods take their position.
static int32_t interfaceTableIndex(TarvosaClassParse* p, const TarvosaMemberHeader* h,
                                   TarvosaObject method, int32_t position) {
  // Returning 0 means no error, not that an index was given: methods that need none leave here or
  // at the next test.
  if (!tarvosaClass_isInterface(p->cls)) return 0;
  uint32_t flags = tarvosaClass_memberFlags(method);
  // A leading "<" is enough to find the initializers, since methodNameOk refuses that character in
  // other names.
  if ((flags & (ACC_PRIVATE | ACC_STATIC)) || tarvosaUTF8_byteAt(p->ct, h->name, 0) == '<')
    return 0;
  // The position counts the skipped methods too, so indexes can have gaps: with a static method at
  // 0, an abstract one after it gets 1. The limit is tested just for methods that take an index,
  // so static methods beyond it do no harm.
  if (position > TARVOSA_MAX_TABLE_INDEX) {
    return tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 " too many methods (more than %d) in class '%C'",
                                 TARVOSA_MAX_TABLE_INDEX + 1, p->cls);
  }
  tarvosaClass_setMethodTableIndex(method, position);
  return 0;
}

// An adapter of -1, a VM without compiled code or a number outside the table leaves the code entry
// as it was, and none of these is an error.
static void setCodeEntry(TarvosaClassParse* p, TarvosaObject method, int32_t adapter) {
  const TarvosaBuilderConfig* config = &p->ct->vm->config;
  if (adapter < 0 || config->compiledCode == NULL || adapter >= config->compiledCodeCount) return;
  tarvosaGC_setField(method, TARVOSA_METHOD_CODE_ENTRY,
                     tarvosaGC_toWord(config->compiledCode[adapter]));
}

// The class's word takes the wrapper of the first method, while later methods are linked record to
// record. The wrapper must therefore exist before the method is appended.
static void appendMethod(TarvosaClassParse* p, TarvosaObject* last, TarvosaObject method) {
  if (*last == NULL)
    tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_METHODS, tarvosaClass_methodWrapper(method));
  else tarvosaGC_setRefField(p->ct, *last, TARVOSA_MEMBER_NEXT, method);
  *last = method;
}

static int32_t readMethodBody(TarvosaClassParse* p, const TarvosaMemberHeader* h,
                              TarvosaObject method, int32_t position) {
  TarvosaThreadContext* ct = p->ct;
  int32_t argSlots = 0, adapter = -1;
  if (p->image) {
    // Image data carries the argument slots and the adapter number, so neither is worked out from
    // the descriptor. They come before the attributes and must be read in this order.
    argSlots = tarvosaClassReader_short(p);
    adapter = tarvosaClassReader_long(p);
  } else {
    argSlots = tarvosaCPool_argWordsOfSignature(ct, h->descriptor);
    int32_t code =
        tarvosaClassReader_signatureCode(ct, (h->flags & ACC_STATIC) != 0, h->descriptor);
    // A signature without a code has no adapter, and -1 makes setCodeEntry do nothing.
    adapter = code < 0 ? -1 : tarvosaClassReader_compiledCodeIndex(ct, code);
  }
  // Three argument slots give 0x00030000. The store clears the lower half, so it has to come
  // before the attributes, or it would wipe what reading the Code attribute puts there.
  tarvosaGC_setField(method, TARVOSA_METHOD_ARGS_AND_LOCALS, static_cast<uint32_t>(argSlots) << 16);
  MethodTarget target = {method, position};
  int32_t code = tarvosaClassReader_readAttributes(p, methodAttributes, methodAttributeOrder,
                                                   readMethodAttribute, &target);
  // Absence can be told just after the last attribute. Image data is exempt from this test, as are
  // native and abstract methods.
  if (code == 0 && !p->image && !(h->flags & (ACC_NATIVE | ACC_ABSTRACT)) &&
      tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) == NULL) {
    code = tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 "no Code attribute in method %U of '%C'", h->name.array,
                                 h->name.index, p->cls);
  }
  // From here on each step runs only if the ones before it succeeded, and the first error is what
  // the caller gets.
  if (code == 0) code = tarvosaClass_newMethodWrapper(ct, method);
  if (code == 0) code = interfaceTableIndex(p, h, method, position);
  if (code == 0) setCodeEntry(p, method, adapter);
  return code;
}

// A method name other than <init> and <clinit> holds none of . ; [ / < >.
static int32_t methodNameOk(TarvosaThreadContext* ct, const TarvosaMemberHeader* h) {
  // The two special names are accepted with any descriptor here.
  if (isNamed(ct, h, "<init>", NULL) || isNamed(ct, h, "<clinit>", NULL)) return 1;
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, h->name);
  for (int32_t i = 0; i < name.length; i++) {
    // strchr also finds the terminating zero of its string, so a zero byte in the name is refused
    // too. The bytes of multi-byte characters are above 0x7F and cannot match.
    if (strchr(".;[/<>", static_cast<int>(tarvosaUTF8_textByte(&name, i))) != NULL) return 0;
  }
  // An empty name passes the loop untested and is refused here.
  return name.length > 0;
}

// Hashes of the names and descriptors of the first methods read, in the order of the list.
static constexpr int32_t HASHED_METHODS = 256;
using MethodKeys = uint32_t[HASHED_METHODS];

// Whether a method read before has the same name and descriptor; only methods with the same
// hash, or past the hashed ones, are compared.
static int32_t isDeclaredTwice(TarvosaClassParse* p, const TarvosaMemberHeader* h, int32_t position,
                               MethodKeys keys) {
  TarvosaThreadContext* ct = p->ct;
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, h->name);
  TarvosaUTF8Text descriptor = tarvosaUTF8_text(ct, h->descriptor);
  // The factor makes the order count: hashes 2 and 5 give 2 * 31 + 5 = 67, but 5 and 2 give 157.
  // The sum may wrap, which is well defined for unsigned numbers.
  uint32_t key = tarvosaUTF8_textHash(&name) * 31u + tarvosaUTF8_textHash(&descriptor);
  // Methods are appended in reading order, so keys[i] belongs to the i-th method of the list. The
  // current method is not in the list yet and cannot match itself.
  if (position < HASHED_METHODS) keys[position] = key;
  int32_t i = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(p->cls); m != NULL;
       m = tarvosaClass_nextMember(m), i++) {
    // Different keys prove that the methods differ; equal keys prove nothing, so the texts are
    // compared as well. Listed methods past the first 256 have no key and are compared in full.
    if (i < HASHED_METHODS && keys[i] != key) continue;
    if (tarvosaClass_hasNameAndSignature(ct, m, &name, &descriptor)) return 1;
  }
  return 0;
}

static int32_t readMethod(TarvosaClassParse* p, int32_t position, TarvosaObject* last,
                          MethodKeys keys) {
  TarvosaMemberHeader h;
  // Nothing is allocated for the method until header, descriptor, name and uniqueness have passed,
  // and the first failed check decides the message.
  int32_t code = tarvosaClassReader_readMemberHeader(p, &h);
  // Image data was checked when the image was built.
  if (code == 0 && !p->image) {
    if (!methodDescriptorOk(p->ct, h.descriptor)) {
      code = tarvosaClassReader_formatError(p, "bad method descriptor in '%C'");
    } else if (!methodNameOk(p->ct, &h)) {
      code = tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT, "bad method name %U in '%C'",
                                   h.name.array, h.name.index, p->cls);
    } else if (isDeclaredTwice(p, &h, position, keys)) {
      code = tarvosaClass_setError(p->ct, TARVOSA_ERROR_CLASS_FORMAT,
                                   "method %U %U declared twice in '%C'", h.name.array,
                                   h.name.index, h.descriptor.array, h.descriptor.index, p->cls);
    }
  }
  TarvosaObject method = NULL;
  if (code == 0) code = newMethod(p, &h, &method);
  if (code != 0) return code;
  // Unlike a field, a method is linked only when it is complete, so the root stack has to hold it
  // while its attributes and wrapper are allocated.
  tarvosaGC_pushRoot(p->ct, method);
  code = readMethodBody(p, &h, method, position);
  // The pop comes before the result is looked at, so that a failed body leaves the root stack
  // balanced too.
  tarvosaGC_popRoot(p->ct);
  if (code == 0) appendMethod(p, last, method);
  return code;
}

int32_t tarvosaClassReader_readMethods(TarvosaClassParse* p) {
  p->methodCount = tarvosaClassReader_short(p);
  if (p->methodCount < 0) return tarvosaClassReader_formatError(p, "bad method count in '%C'");
  // The list has to be empty at the start because isDeclaredTwice walks it from the class, even
  // for the first method.
  tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_METHODS, NULL);
  TarvosaObject last = NULL;
  // A class without methods does not count as all strict; otherwise one method without the flag is
  // enough to clear this.
  int32_t allStrict = p->methodCount > 0;
  // Left unset on purpose: isDeclaredTwice writes an element before any later method reads it, and
  // image data does not use the keys.
  MethodKeys keys;
  for (int32_t i = 0; i < p->methodCount; i++) {
    tarvosaScheduler_poll(p->ct);
    int32_t code = readMethod(p, i, &last, keys);
    if (code != 0) return code;
    // readMethod has just set last to the method it appended, so this looks at the current one.
    if (!(tarvosaClass_memberFlags(last) & ACC_STRICT)) allStrict = 0;
  }
  if (allStrict) tarvosaClass_addFlags(p->cls, ACC_CLASS_ALL_STRICT);
  return 0;
}

// ---- Class attributes ---------------------------------------------------------------------------

// The inner-class table with room for n inner classes, keeping an enclosing method read before.
static int32_t innerClassTable(TarvosaClassParse* p, int32_t n, TarvosaObject* table) {
  // Two attributes share this array. If EnclosingMethod came first there is a table of length 3;
  // two inner classes then need 3 + 4 * 2 = 11, so a longer one is made.
  TarvosaObject old = tarvosaClass_objectAt(p->cls, TARVOSA_CLASS_INNER_CLASSES);
  if (old != NULL && tarvosaArray_length(old) == INNER_CLASSES_HEAD + INNER_CLASS_ELEMENTS * n) {
    *table = old;
    return 0;
  }
  *table = tarvosaClasses_newIntArray(p->ct, INNER_CLASSES_HEAD + INNER_CLASS_ELEMENTS * n);
  if (*table == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc inner classes");
  // The three head elements are carried over, so an enclosing method read earlier is not lost when
  // the new table takes the old one's place.
  for (int32_t i = 0; old != NULL && i < INNER_CLASSES_HEAD; i++)
    tarvosaArray_setInt(*table, i, tarvosaArray_getInt(old, i));
  tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_INNER_CLASSES, *table);
  return 0;
}

static int32_t readInnerClasses(TarvosaClassParse* p) {
  // A plain u2 in image data as well, unlike most counts here, so it cannot be negative.
  int32_t n = static_cast<int32_t>(tarvosaClassReader_readPlainU2(p->ct, p->rider));
  TarvosaObject table = NULL;
  // An inner class is four u2 items in a class file, which makes 8 bytes.
  int32_t code = tarvosaClassReader_needItems(p, n, 8);
  if (code == 0) code = innerClassTable(p, n, &table);
  // The second inner class starts at 3 + 4 * 1 = 7. Its first three elements are pool indexes,
  // compressed in image data; the fourth, the access flags, is a plain u2 in both forms.
  for (int32_t i = 0; code == 0 && i < n; i++) {
    int32_t at = INNER_CLASSES_HEAD + INNER_CLASS_ELEMENTS * i;
    for (int32_t k = 0; k < INNER_CLASS_ELEMENTS - 1; k++)
      tarvosaArray_setInt(table, at + k, tarvosaClassReader_short(p));
    tarvosaArray_setInt(table, at + 3,
                        static_cast<int32_t>(tarvosaClassReader_readPlainU2(p->ct, p->rider)));
  }
  return code;
}

static int32_t readEnclosingMethod(TarvosaClassParse* p) {
  TarvosaObject old = tarvosaClass_objectAt(p->cls, TARVOSA_CLASS_INNER_CLASSES);
  // The number is worked back from the length, so that innerClassTable returns an existing table
  // as it is: length 11 gives (11 - 3) / 4 = 2. Without a table, one with just the head is made.
  int32_t n =
      old == NULL ? 0 : (tarvosaArray_length(old) - INNER_CLASSES_HEAD) / INNER_CLASS_ELEMENTS;
  TarvosaObject table = NULL;
  int32_t code = innerClassTable(p, n, &table);
  if (code != 0) return code;
  // Class index first, then the index for the method. The third head element is not touched.
  tarvosaArray_setInt(table, 0, tarvosaClassReader_short(p));
  tarvosaArray_setInt(table, 1, tarvosaClassReader_short(p));
  return 0;
}

// Static arguments are loadable constants: numbers, strings, classes, method handles and types.
static bool isStaticArgument(TarvosaObject pool, int32_t index) {
  // A class constant can carry either of two tags, so both are listed.
  static const int32_t tags[] = {
      TARVOSA_CONSTANT_INTEGER, TARVOSA_CONSTANT_FLOAT,         TARVOSA_CONSTANT_LONG,
      TARVOSA_CONSTANT_DOUBLE,  TARVOSA_CONSTANT_CLASS,         TARVOSA_CONSTANT_ROM_CLASS,
      TARVOSA_CONSTANT_STRING,  TARVOSA_CONSTANT_METHOD_HANDLE, TARVOSA_CONSTANT_METHOD_TYPE};
  for (int32_t tag : tags) {
    if (tarvosaCPool_hasTag(pool, index, tag)) return true;
  }
  return false;
}

static int32_t readBootstrapMethods(TarvosaClassParse* p) {
  TarvosaThreadContext* ct = p->ct;
  int32_t n = tarvosaClassReader_short(p);
  // A class-file entry has at least a handle and an argument count, 4 bytes, so a count the data
  // cannot hold is refused before the array is made.
  int32_t code = n < 0 ? tarvosaClassReader_formatError(p, "bad bootstrap method in '%C'")
                       : tarvosaClassReader_needItems(p, n, 4);
  if (code != 0) return code;
  TarvosaObject methods = tarvosaAlloc_allocRefArray(ct, n);
  if (methods == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc bootstrap methods");
  // Stored in the class before it is filled, so that it stays reachable while the entries are
  // allocated.
  tarvosaGC_setRefField(ct, p->cls, TARVOSA_CLASS_BOOTSTRAP_METHODS, methods);
  // Running past the end stops the loop without an error of its own and leaves the remaining
  // elements empty.
  for (int32_t i = 0; i < n && !tarvosaClassReader_overrun(p->rider); i++) {
    int32_t handle = tarvosaClassReader_short(p);
    int32_t count = tarvosaClassReader_short(p);
    // The argument count is tested for both forms, the handle's tag for class files alone.
    bool bad = count < 0 || (!p->image && !tarvosaCPool_hasTag(tarvosaClassReader_pool(p), handle,
                                                               TARVOSA_CONSTANT_METHOD_HANDLE));
    int32_t code = bad ? tarvosaClassReader_formatError(p, "bad bootstrap method in '%C'")
                       : tarvosaClassReader_needItems(p, count, 2);
    if (code != 0) return code;
    // The handle comes first and the arguments follow, so two arguments make an array of 3 and
    // argument k is at index k, counted from 1.
    TarvosaObject entry = tarvosaClasses_newShortArray(ct, count + 1);
    if (entry == NULL)
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc bootstrap methods");
    tarvosaArray_setChar(entry, 0, static_cast<uint32_t>(handle));
    for (int32_t k = 1; k <= count; k++) {
      int32_t argument = tarvosaClassReader_short(p);
      if (!p->image && !isStaticArgument(tarvosaClassReader_pool(p), argument))
        return tarvosaClassReader_formatError(p, "bad bootstrap method in '%C'");
      tarvosaArray_setChar(entry, k, static_cast<uint32_t>(argument));
    }
    // Storing comes last, so an entry with a bad argument does not get into the class's array.
    tarvosaArray_setRef(ct, tarvosaClass_objectAt(p->cls, TARVOSA_CLASS_BOOTSTRAP_METHODS), i,
                        entry);
  }
  return 0;
}

static int32_t readClassAttribute(TarvosaClassParse* p, void* target, uint32_t bit,
                                  int32_t length) {
  TARVOSA_UNUSED(target);
  TarvosaObject bytes = NULL;
  int32_t code = 0;
  switch (bit) {
    case TARVOSA_CLASS_ATTR_SOURCE_FILE:
      tarvosaGC_setField(p->cls, TARVOSA_CLASS_SOURCE_FILE,
                         static_cast<TarvosaWord>(tarvosaClassReader_short(p)));
      return 0;
    case TARVOSA_CLASS_ATTR_SIGNATURE:
      tarvosaGC_setField(p->cls, TARVOSA_CLASS_GENERIC_SIGNATURE,
                         static_cast<TarvosaWord>(tarvosaClassReader_short(p)));
      return 0;
    case TARVOSA_CLASS_ATTR_INNER_CLASSES:
      return readInnerClasses(p);
    case TARVOSA_CLASS_ATTR_ENCLOSING_METHOD:
      return readEnclosingMethod(p);
    case TARVOSA_CLASS_ATTR_BOOTSTRAP_METHODS:
      return readBootstrapMethods(p);
    default: {
      int32_t annotations = bit == TARVOSA_CLASS_ATTR_ANNOTATIONS;
      code = tarvosaClassReader_readAnnotation(
          p, length,
          annotations ? TARVOSA_ANNOTATION_KIND_ANNOTATIONS : TARVOSA_ANNOTATION_KIND_TYPE, &bytes);
      // Annotations of the class itself have a word each in the class-extra record, so no table
      // size is given and -1 stands in for the entry.
      int32_t word = annotations ? TARVOSA_EXTRA_ANNOTATIONS : TARVOSA_EXTRA_TYPE_ANNOTATIONS;
      return code != 0 ? code : tarvosaClassReader_storeAnnotation(p, word, 0, -1, bytes);
    }
  }
}

// No target is passed because these attributes are stored in the class, which p already holds.
int32_t tarvosaClassReader_readClassAttributes(TarvosaClassParse* p) {
  return tarvosaClassReader_readAttributes(p, classAttributes, classAttributeOrder,
                                           readClassAttribute, NULL);
}
