// Class, method and field records: names of classes and members, method wrappers, and the derived
// values of a method (argument slots, max_locals, code, table index, lines, local variables).
#include "classes_internal.h"

// ---- Names --------------------------------------------------------------------------------------

// An image member points at the big-endian NameAndType index of its entry in the image; that
// pool entry holds name << 16 | descriptor. A heap member holds the pair itself.
void tarvosaClass_getMemberNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                            TarvosaUTF8* name, TarvosaUTF8* signature) {
  TarvosaObject pool = tarvosaClass_objectAt(member, TARVOSA_MEMBER_CPOOL);
  TarvosaWord packed = tarvosaClass_wordAt(member, TARVOSA_MEMBER_NAME_AND_TYPE);
  // For an image member the word is an address, not the pair. Image bytes 01 2C give pool index
  // 300; a pool word of 0x00050009 there means name 5 and descriptor 9.
  if (tarvosaClass_memberFlags(member) & ACC_IN_IMAGE) {
    const uint8_t* image = tarvosaWord_toPointer<const uint8_t>(packed);
    packed = tarvosaArray_getWord(pool, (image[0] << 8) | image[1]);
  }
  TARVOSA_UNUSED(ct);
  *name = TarvosaUTF8{pool, static_cast<int32_t>(packed >> 16)};
  *signature = TarvosaUTF8{pool, static_cast<int32_t>(packed & 0xFFFF)};
}

// Returns 0 and leaves *name untouched when the class has no pool or no positive this_class index;
// tarvosaClass_name relies on this to keep its default.
int32_t tarvosaClass_getNameUTF8(TarvosaObject cls, TarvosaUTF8* name) {
  TarvosaObject pool = tarvosaClass_cpool(cls);
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_THIS_CLASS));
  if (pool == NULL || index <= 0) return 0;
  *name = TarvosaUTF8{pool, index};
  return 1;
}

// Gives {NULL, -1} for a null class or one without a name, so callers need not test the class
// first.
TarvosaUTF8 tarvosaClass_name(TarvosaObject cls) {
  TarvosaUTF8 name = {NULL, -1};
  if (cls != NULL) tarvosaClass_getNameUTF8(cls, &name);
  return name;
}

// A null method is accepted and does nothing. The method is a root during the allocation, which
// may collect garbage.
int32_t tarvosaClass_newMethodWrapper(TarvosaThreadContext* ct, TarvosaObject method) {
  if (method == NULL) return 0;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject wrapper =
      tarvosaAlloc_allocObject(ct, TARVOSA_WRAPPER_REF_MASK, TARVOSA_WRAPPER_WORDS);
  tarvosaGC_popRoot(ct);
  if (wrapper == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc method wrapper");
  tarvosaGC_setRefField(ct, wrapper, TARVOSA_WRAPPER_METHOD, method);
  // The wrapper refers to itself and to the method, and the method refers back to the wrapper.
  tarvosaGC_setRefField(ct, wrapper, TARVOSA_WRAPPER_SELF, wrapper);
  tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_WRAPPER, wrapper);
  return 0;
}

// ---- Image methods ------------------------------------------------------------------------------

// The compressed numbers after an image method's NameAndType index: 1 argument slots, 2 adapter
// index, 3 attribute bits, 4 max_locals (the first item of the code block).
static const uint8_t* imageMethodData(TarvosaObject method) {
  // The two bytes stepped over are the NameAndType index.
  return tarvosaWord_toPointer<const uint8_t>(
             tarvosaClass_wordAt(method, TARVOSA_MEMBER_NAME_AND_TYPE)) +
         2;
}
// The numbers vary in length, so the one asked for is reached by reading those before it. With
// which = 3 the argument slots and the adapter index are read and dropped, the attribute bits are
// returned, and endPos is left at number 4. Ask for number 4 only when the bits contain
// TARVOSA_METHOD_ATTR_CODE.
static int32_t imageMethodNumber(TarvosaObject method, int32_t which, int32_t* endPos) {
  const uint8_t* data = imageMethodData(method);
  int32_t pos = 0, value = 0;
  for (int32_t i = 0; i < which; i++) value = tarvosaClassReader_readCompressedNumber(&pos, data);
  if (endPos != NULL) *endPos = pos;
  return value;
}
uint32_t tarvosaClass_imageMethodBits(TarvosaObject method) {
  return static_cast<uint32_t>(imageMethodNumber(method, 3, NULL));
}
static int32_t isImageMethod(TarvosaObject method) {
  return (tarvosaClass_memberFlags(method) & ACC_IN_IMAGE) != 0;
}

int32_t tarvosaClass_methodArgSlots(TarvosaThreadContext* ct, TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  if (isImageMethod(method)) return imageMethodNumber(method, 1, NULL);
  // A heap method keeps the argument slots in the upper half of the word, as a signed 16-bit
  // value.
  return static_cast<int16_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_ARGS_AND_LOCALS) >> 16);
}

int32_t tarvosaClass_methodMaxLocals(TarvosaThreadContext* ct, TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (!(flags & ACC_IN_IMAGE)) return tarvosaClass_heapMethodMaxLocals(method);
  // An image method's max_locals is cached in spare bits of its flags word. 0 there means not
  // cached yet, so a method with no locals is decoded again on each call.
  uint32_t cached = (flags >> TARVOSA_METHOD_LOCALS_CACHE_SHIFT) & TARVOSA_METHOD_LOCALS_CACHE_MASK;
  if (cached != 0) return static_cast<int32_t>(cached);
  // Without a code block there is no number 4 to read.
  if (!(imageMethodNumber(method, 3, NULL) & TARVOSA_METHOD_ATTR_CODE)) return 0;
  int32_t locals = imageMethodNumber(method, 4, NULL);
  // A value wider than the cache field would spill into the neighbouring flag bits, so it is
  // returned without being stored. The OR is enough because the field is known to be 0 here.
  if (locals > 0 && static_cast<uint32_t>(locals) <= TARVOSA_METHOD_LOCALS_CACHE_MASK) {
    tarvosaGC_setField(
        method, TARVOSA_MEMBER_FLAGS,
        flags | (static_cast<uint32_t>(locals) << TARVOSA_METHOD_LOCALS_CACHE_SHIFT));
  }
  return locals;
}

// Finds the code block of an image method just behind max_locals, at the compressed code length.
// The result is NULL for a heap method and for an image method whose attribute bits show no code.
const uint8_t* tarvosaClass_methodCodeData(TarvosaThreadContext* ct, TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (!(flags & ACC_IN_IMAGE)) return NULL;
  // Without this flag the invoke adapter word itself holds the address of the code data, and no
  // decoding is needed.
  if (!(flags & ACC_TARVOSA_CODE_ENTRY)) {
    return tarvosaWord_toPointer<const uint8_t>(
        tarvosaClass_wordAt(method, TARVOSA_METHOD_INVOKE_ADAPTER));
  }
  int32_t pos = 0;
  if (!(imageMethodNumber(method, 3, &pos) & TARVOSA_METHOD_ATTR_CODE)) return NULL;
  const uint8_t* data = imageMethodData(method);
  // Read to be skipped: pos stood at max_locals and now stands at the code length.
  tarvosaClassReader_readCompressedNumber(&pos, data);
  return data + pos;
}

const uint8_t* tarvosaClass_methodBytecode(TarvosaThreadContext* ct, TarvosaObject method) {
  const uint8_t* codeData = tarvosaClass_methodCodeData(ct, method);
  if (codeData == NULL) return NULL;
  int32_t pos = 0;
  // Steps over the code length, however many bytes it takes, to the first bytecode.
  tarvosaClassReader_readCompressedNumber(&pos, codeData);
  return codeData + pos;
}

// ---- Table index, bytecode ----------------------------------------------------------------------

int32_t tarvosaClass_methodTableIndex(TarvosaObject method) {
  // The index fills the top bits of the flags word, so the shift alone isolates it. The marker
  // value for no index is reported as -1.
  uint32_t index = tarvosaClass_memberFlags(method) >> TARVOSA_METHOD_TABLE_INDEX_SHIFT;
  return index == TARVOSA_METHOD_NO_TABLE_INDEX ? -1 : static_cast<int32_t>(index);
}

// Any negative index is stored as the marker. The index must stay below the marker value, or it
// would read back as -1 or lose its upper bits in the shift.
void tarvosaClass_setMethodTableIndex(TarvosaObject method, int32_t index) {
  uint32_t bits = index < 0 ? TARVOSA_METHOD_NO_TABLE_INDEX : static_cast<uint32_t>(index);
  // Keeps the bits below the index, where the access flags are.
  uint32_t keep = tarvosaClass_memberFlags(method) & ((1u << TARVOSA_METHOD_TABLE_INDEX_SHIFT) - 1);
  tarvosaGC_setField(method, TARVOSA_MEMBER_FLAGS,
                     keep | (bits << TARVOSA_METHOD_TABLE_INDEX_SHIFT));
}

// A bytecode array in the record takes precedence over the code in the image. The method must have
// code in one of the two forms, and pos must lie inside it. The image form is located anew on each
// call.
int32_t tarvosaClass_bytecodeAt(TarvosaThreadContext* ct, TarvosaObject method, int32_t pos) {
  TarvosaObject code = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  if (code != NULL) return static_cast<int32_t>(tarvosaArray_getByte(code, pos));
  return tarvosaClass_methodBytecode(ct, method)[pos];
}

void tarvosaClass_setBytecodeAt(TarvosaObject method, int32_t pos, int32_t value) {
  TarvosaObject code = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  // Only the array form can be written; a method whose code stays in the image must not get here.
  TARVOSA_ASSERT(code != NULL);
  tarvosaArray_setByte(code, pos, static_cast<uint32_t>(value));
}

// A default method is an interface method that is neither private nor static, has an ordinary name
// and has code. The result is zero or non-zero, not strictly 1, because the last test returns a
// masked bit.
int32_t tarvosaClass_isDefaultMethod(TarvosaThreadContext* ct, TarvosaObject method) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & (ACC_PRIVATE | ACC_STATIC)) return 0;
  if (!tarvosaClass_isInterface(tarvosaClass_memberClass(method))) return 0;
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  // Leaves out the special names <init> and <clinit>.
  if (tarvosaUTF8_length(ct, name) > 0 && tarvosaUTF8_byteAt(ct, name, 0) == '<') return 0;
  // Code may show as an array in the record, as the code entry flag, or as the code bit of an
  // image method. An abstract method has none of them and gives 0.
  if (tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) != NULL) return 1;
  if (flags & ACC_TARVOSA_CODE_ENTRY) return 1;
  return (flags & ACC_IN_IMAGE) && (imageMethodNumber(method, 3, NULL) & TARVOSA_METHOD_ATTR_CODE);
}

int32_t tarvosaClass_recordHasWord(TarvosaObject record, int32_t index) {
  return tarvosaGC_hasFieldAt(record, index);
}

// The inverse of what readVersion stores: a field value of 5 means TARVOSA_CLASS_VERSION_BASE + 5.
int32_t tarvosaClass_majorVersion(TarvosaObject cls) {
  uint32_t layout = tarvosaClass_wordAt(cls, TARVOSA_CLASS_LAYOUT);
  return static_cast<int32_t>((layout >> TARVOSA_LAYOUT_VERSION_SHIFT) &
                              TARVOSA_LAYOUT_VERSION_MASK) +
         TARVOSA_CLASS_VERSION_BASE;
}

// ---- Lines and local variables ------------------------------------------------------------------

// An image method's line table stays in its class data (entries sorted by pc, a closing entry
// beyond any code last): the position of its count after the code block, or -1.
static int32_t imageLinesAt(TarvosaObject method) {
  // Walks the code block in its stored order: max_locals, code length, the bytecode, handler
  // count, handlers, attribute bits. Nothing in the block gives the position of the lines
  // directly.
  int32_t pos = 0;
  if (!(imageMethodNumber(method, 3, &pos) & TARVOSA_METHOD_ATTR_CODE)) return -1;
  const uint8_t* data = imageMethodData(method);
  tarvosaClassReader_readCompressedNumber(&pos, data);  // max_locals
  int32_t codeLength = tarvosaClassReader_readCompressedNumber(&pos, data);
  // The bytecode is raw bytes and can be jumped over, unlike the compressed numbers around it.
  pos += codeLength;
  int32_t handlers = tarvosaClassReader_readCompressedNumber(&pos, data);
  // Each handler is four compressed numbers, so 2 handlers mean 8 reads.
  for (int32_t i = 0; i < 4 * handlers; i++) tarvosaClassReader_readCompressedNumber(&pos, data);
  uint32_t bits = static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(&pos, data));
  return (bits & TARVOSA_CODE_ATTR_LINE_NUMBERS) ? pos : -1;
}

// The entries of either form in pc order, line << 16 | start pc; start pcs beyond 16 bits are
// left out as the reader leaves them out of heap tables.
struct LineCursor {
  // After openLines succeeds exactly one of table and image is set. The position pos matters for
  // the image form; index counts the entries consumed in either form, including those left out.
  TarvosaObject table;
  const uint8_t* image;
  int32_t pos, index, count;
};
static int32_t nextLine(LineCursor* c, uint32_t* entry) {
  while (c->index < c->count) {
    c->index++;
    if (c->table != NULL) {
      *entry = static_cast<uint32_t>(tarvosaArray_getInt(c->table, c->index - 1));
      return 1;
    }
    // Both numbers are read before the pc is judged, so that pos is at the next entry even when
    // this one is left out.
    int32_t pc = tarvosaClassReader_readCompressedNumber(&c->pos, c->image);
    uint32_t line =
        static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(&c->pos, c->image));
    if (pc < 0 || pc > 0xFFFF) continue;
    *entry = (line << 16) | static_cast<uint32_t>(pc);
    return 1;
  }
  return 0;
}

// A cursor over the method's line table; false when it has none.
static bool openLines(TarvosaObject method, LineCursor* c) {
  *c = LineCursor{NULL, NULL, 0, 0, 0};
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) return false;
  // Not every method record is long enough to have the later words, so this is asked before the
  // line table word is read.
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return false;
  c->table = tarvosaClass_objectAt(method, TARVOSA_METHOD_LINE_NUMBERS);
  if (c->table != NULL) {
    c->count = tarvosaArray_length(c->table);
    return true;
  }
  // imageLinesAt counts from the same start as imageMethodData, so its result can be used as a
  // position in c->image. It points at the entry count, which is read next.
  if (!isImageMethod(method) || (c->pos = imageLinesAt(method)) < 0) return false;
  c->image = imageMethodData(method);
  c->count = tarvosaClassReader_readCompressedNumber(&c->pos, c->image);
  return true;
}

// Returns the number of entries even if it exceeds capacity, and -1 for a method without a table.
// Entries beyond capacity are counted but not stored, so a call with capacity 0 tells the size
// needed.
int32_t tarvosaClass_lineNumberEntries(TarvosaObject method, uint32_t* entries, int32_t capacity) {
  LineCursor c;
  if (!openLines(method, &c)) return -1;
  int32_t n = 0;
  uint32_t entry = 0;
  for (; nextLine(&c, &entry); n++) {
    if (n < capacity) entries[n] = entry;
  }
  return n;
}

// The line of the last entry at or below pc (the first entry's line below them all).
int32_t tarvosaClass_lineNumberForPC(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc) {
  TARVOSA_UNUSED(ct);
  LineCursor c;
  if (pc < 0 || !openLines(method, &c)) return -1;
  uint32_t entry = 0;
  if (!nextLine(&c, &entry)) return -1;
  // Entries carry 16-bit pcs, so the pc is cut to the same width before comparing. The line starts
  // as that of the first entry, which is the answer for a pc below them all.
  uint32_t at = static_cast<uint32_t>(pc) & 0xFFFF, line = entry >> 16;
  do {
    if ((entry & 0xFFFF) > at) break;
    line = entry >> 16;
  } while (nextLine(&c, &entry));
  return static_cast<int32_t>(line);
}

// The fields stand in the order of the five stored numbers, which readLocal depends on.
struct LocalVariable {
  int32_t start, length, name, descriptor, slot;
};

// Entries with no name or no descriptor are passed over. A pc of -1 means any position, so the
// first usable entry for the slot matches.
static int32_t localMatches(const LocalVariable* v, int32_t pc, int32_t slot) {
  if (v->slot != slot || v->name == 0 || v->descriptor == 0) return 0;
  return pc == -1 || (pc >= v->start && pc <= v->start + v->length);
}

// One entry of either form: a short[] of 5 per entry, or compressed numbers in the image.
static void readLocal(TarvosaObject table, const uint8_t* image, int32_t* pos, int32_t i,
                      LocalVariable* v) {
  // The image form ignores i and advances *pos, so entries must be read one after another from the
  // first. The heap form uses i: entry 2 is at elements 10 to 14, read as chars and therefore not
  // negative.
  int32_t values[5];
  for (int32_t k = 0; k < 5; k++) {
    values[k] = image != NULL ? tarvosaClassReader_readCompressedNumber(pos, image)
                              : static_cast<int32_t>(tarvosaArray_getChar(table, 5 * i + k));
  }
  *v = LocalVariable{values[0], values[1], values[2], values[3], values[4]};
}

int32_t tarvosaClass_findLocalVariable(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc,
                                       int32_t slot, TarvosaUTF8* name, TarvosaUTF8* descriptor) {
  // A record without this word has no local variable words to look at, so nothing is found.
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_LOCAL_VARIABLE_TYPES)) return 0;
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_LOCAL_VARIABLES);
  const uint8_t* image = NULL;
  int32_t pos = 0, count = table == NULL ? 0 : tarvosaArray_length(table) / 5;
  int32_t offset =
      static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_IMAGE_LOCAL_VARIABLES));
  TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  // The heap table is preferred. The image offset counts from the start of the ROM class data, not
  // from the method's own data as in the line table; 0 means that there is none.
  if (table == NULL && offset != 0) {
    image = tarvosaCPool_romClassData(ct, pool);
    pos = offset;
    count = tarvosaClassReader_readCompressedNumber(&pos, image);
  }
  for (int32_t i = 0; i < count; i++) {
    LocalVariable v;
    readLocal(table, image, &pos, i, &v);
    // The entry has been read in full before it is rejected, so pos is right for the next one.
    if (!localMatches(&v, pc, slot)) continue;
    *name = TarvosaUTF8{pool, v.name};
    *descriptor = TarvosaUTF8{pool, v.descriptor};
    return 1;
  }
  return 0;
}

// Other code reaches these functions through the table. Only the members set here are changed; a
// changed signature above has to match the type of its hook.
void tarvosaClass_fillHooks(TarvosaClassHooks* hooks) {
  hooks->utf8Length = tarvosaUTF8_length;
  hooks->utf8ByteAt = tarvosaUTF8_byteAt;
  hooks->utf8ToCString = tarvosaUTF8_toCString;
  hooks->getNameUTF8 = tarvosaClass_getNameUTF8;
  hooks->getMemberNameAndSignature = tarvosaClass_getMemberNameAndSignature;
  hooks->stringFormat = tarvosaString_format;
}
