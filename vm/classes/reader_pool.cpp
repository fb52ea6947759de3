// The class reader: constant pools of image data and of class files, the attribute loop of both
// sources, and annotation payloads kept in the class-extra record.
#include "reader_internal.h"

// ---- Image constant pools -----------------------------------------------------------------------

// Payload readers of image entries, chosen by tag (Utf8, u4, two u4, one compressed number, plain
// u2, u4 of two halves, two compressed numbers, kind and number, refused).
enum ImageEntryReader { R0, R1, R2, R3, R4, R5, R6, R7, R8 };
// Indexed by the tag byte, so the position of each row matters: tag 1 picks R0, tags 5 and 6 pick
// R2, tag 18 picks R6. Tags 0, 2, 14 and 17 have no image form and land on R8.
static const ImageEntryReader imageReaders[] = {R8, R0, R8, R1, R1, R2, R2, R3, R4, R5,
                                                R5, R5, R6, R4, R8, R7, R3, R8, R6};
// Must equal the number of rows in imageReaders; readImagePool compares the tag with it before
// indexing, so a tag byte of 19 or more is refused without touching the table.
static constexpr int32_t IMAGE_TAG_COUNT = 19;

// Image pools are read straight from the class data: entries are written leaf by leaf and the
// tags of a fresh pool word by word.
struct ImagePoolWriter {
  TarvosaObject pool;
  TarvosaWord* leaf;  // the 8 words from entry leafStart on
  int32_t leafStart, tagWordIndex;
  // Tag bits gathered for word tagWordIndex but not yet in the pool; flushTags has to run before
  // the index changes and once after the last entry.
  uint32_t tagWord;
};

// Stores one entry word through the cached leaf address and looks the address up again only when i
// falls outside the cached eight words. Entry 13 gives leafStart 8 and slot 5. The test covers
// both directions because a two-word entry at 15 writes 16 first, then steps back to 15.
static void putRaw(ImagePoolWriter* w, int32_t i, TarvosaWord value) {
  if (w->leaf == NULL || i - w->leafStart >= 8 || i < w->leafStart) {
    w->leafStart = i & ~7;
    w->leaf = tarvosaArray_wordAddress(w->pool, w->leafStart);
  }
  w->leaf[i - w->leafStart] = value;
}

// The tag words lie behind the entry words in the same array, hence the pool size as base. The
// bits are merged with OR, which gives the right tags only while the tag positions being written
// are still zero, as in a fresh pool.
static void flushTags(ImagePoolWriter* w) {
  if (w->tagWord == 0) return;
  int32_t word = tarvosaCPool_size(w->pool) + w->tagWordIndex;
  tarvosaArray_setWord(w->pool, word, tarvosaArray_getWord(w->pool, word) | w->tagWord);
  w->tagWord = 0;
}

static void putTag(ImagePoolWriter* w, int32_t i, int32_t tag) {
  int32_t word = i / TARVOSA_CPOOL_TAGS_PER_WORD;
  if (word != w->tagWordIndex) {
    // flushTags writes to the word named by tagWordIndex, so the old word must go out before the
    // index moves on.
    flushTags(w);
    w->tagWordIndex = word;
  }
  w->tagWord |= static_cast<uint32_t>(tag)
                << (TARVOSA_CPOOL_TAG_BITS * (i % TARVOSA_CPOOL_TAGS_PER_WORD));
}

// Decodes all entries with a local position and moves the reader itself only once, at the end.
// Slot 0 is never filled; entries run from 1 to n - 1.
static int32_t readImagePool(TarvosaClassParse* p, TarvosaObject pool, int32_t n) {
  TarvosaThreadContext* ct = p->ct;
  const uint8_t* data = tarvosaClassReader_imageData(p->rider);
  int32_t start = tarvosaClassReader_position(p->rider), pos = start, code = 0;
  ImagePoolWriter w = {pool, NULL, 0, 0, 0};
  for (int32_t i = 1; i < n && code == 0; i++) {
    tarvosaScheduler_poll(ct);
    int32_t tag = static_cast<int32_t>(tarvosaClassReader_readDataU1(&pos, data));
    ImageEntryReader reader = tag < IMAGE_TAG_COUNT ? imageReaders[tag] : R8;
    TarvosaWord value = 0;
    switch (reader) {
      case R0:
        // The entry keeps the position of the text's length field, not a copy of the text. With
        // the field at 100 and a length of 5, the value is 100 and pos ends at 107.
        value = static_cast<TarvosaWord>(pos);
        // The right side of += is evaluated first, so the step over the length field itself is
        // counted as well as the text bytes.
        pos += static_cast<int32_t>(tarvosaClassReader_readDataU2(&pos, data));
        break;
      case R1:
      case R5:
        value = tarvosaClassReader_readDataU4(&pos, data);
        break;
      case R2:
        // A two-word entry also occupies slot i + 1, which must still be inside the pool: in a
        // pool of 10, such an entry at 9 is refused. The break here leaves only the switch; the
        // code check after it ends the loop.
        if (i + 1 >= tarvosaCPool_size(pool)) {
          code = tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal tag in CPool");
          break;
        }
        value = tarvosaClassReader_readDataU4(&pos, data);
        // The first u4 belongs to slot i and the second to slot i + 1. The second slot gets no tag
        // of its own.
        putRaw(&w, i + 1, tarvosaClassReader_readDataU4(&pos, data));
        break;
      case R3:
        value = static_cast<TarvosaWord>(tarvosaClassReader_readCompressedNumber(&pos, data));
        break;
      case R4:
        value = tarvosaClassReader_readDataU2(&pos, data);
        break;
      case R6: {
        // The first number is read in its own statement because the operands of + have no fixed
        // evaluation order, and both reads advance pos. Numbers 3 and 7 give 0x30007.
        uint32_t a = static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(&pos, data));
        value =
            (a << 16) + static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(&pos, data));
        break;
      }
      case R7: {
        uint32_t kind = tarvosaClassReader_readDataU1(&pos, data);
        value = (kind << 16) +
                static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(&pos, data));
        break;
      }
      case R8:
        code = tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal tag in CPool");
        break;
    }
    // A refused entry leaves neither a value nor a tag behind.
    if (code != 0) break;
    putRaw(&w, i, value);
    putTag(&w, i, tag);
    // Steps over the second slot, in addition to the loop's own increment.
    if (reader == R2) i++;
  }
  // The tags of the last word are still pending here, also when the loop stopped on an error.
  flushTags(&w);
  tarvosaClassReader_skip(ct, p->rider, pos - start);
  return code;
}

// ---- Class-file constant pools ------------------------------------------------------------------

static int32_t classFileMajor(const TarvosaClassParse* p) {
  return tarvosaClass_majorVersion(p->cls);
}

// Utf8 text of the boot and system loaders is shared through utf8Table; other loaders only reuse
// it. Short texts are looked up before any array is made for them.
static constexpr int32_t LOOKUP_TEXT_BYTES = 512;

// Reads one text and stores it as a resolved entry; the tag is set afterwards by readFileEntry.
// Short texts go through a stack buffer, so a text that is already interned costs no new array,
// while longer ones are read into an array first.
static int32_t readUtf8(TarvosaClassParse* p, TarvosaObject pool, int32_t i) {
  TarvosaThreadContext* ct = p->ct;
  int32_t length = static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
  // Checked before any text byte is read or an array is made, since the length comes from the
  // file.
  if (tarvosaClassReader_remaining(p->rider) < length)
    return tarvosaClassReader_formatError(p, "class file too short or too long for '%C'");
  int32_t share = p->loader == NULL || p->loader == ct->vm->systemClassLoader;
  TarvosaObject bytes = NULL;
  if (length <= LOOKUP_TEXT_BYTES) {
    uint8_t text[LOOKUP_TEXT_BYTES];
    tarvosaClassReader_readInto(ct, p->rider, text, length);
    if (!tarvosaUTF8_isValid(text, length))
      return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal UTF8 string in CPool");
    bytes = tarvosaUTF8_internBytes(ct, text, length, share);
    // Without sharing, a null result just means the text was not found, so the class gets its own
    // array. With sharing, null is a failure and falls through to the out-of-memory error.
    if (bytes == NULL && !share) bytes = tarvosaClasses_newByteArray(ct, text, length);
    if (bytes == NULL)
      return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc utf8 string");
    tarvosaCPool_setResolved(ct, pool, i, bytes);
    return 0;
  }
  bytes = tarvosaClassReader_readBytes(ct, p->rider, length);
  if (bytes == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc utf8 string");
  if (!tarvosaUTF8_isValidArray(bytes))
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal UTF8 string in CPool");
  TarvosaObject shared =
      share ? tarvosaUTF8_intern(ct, bytes) : tarvosaUTF8_findInterned(ct, bytes);
  // An already interned array replaces the one just read. If the table yields nothing, the entry
  // keeps its own array and parsing goes on.
  tarvosaCPool_setResolved(ct, pool, i, shared != NULL ? shared : bytes);
  return 0;
}

// Returns 0 or the code of the error it has set. Callers go on to read the operands and return the
// code only after the switch, before anything is stored.
static int32_t needsVersion51(TarvosaClassParse* p, const char* message) {
  if (classFileMajor(p) >= TARVOSA_INVOKE_DYNAMIC_VERSION) return 0;
  return tarvosaError_set(p->ct, TARVOSA_ERROR_CLASS_FORMAT, message);
}

// Reads the payload of one entry whose tag has already been consumed. The index is passed by
// pointer because long and double take two slots: it is then raised by one, and the caller's loop
// continues behind the second slot.
static int32_t readFileEntry(TarvosaClassParse* p, TarvosaObject pool, int32_t* index,
                             int32_t tag) {
  TarvosaThreadContext* ct = p->ct;
  TarvosaObject r = p->rider;
  int32_t i = *index, code = 0;
  TarvosaWord value = 0;
  switch (tag) {
    case TARVOSA_CONSTANT_UTF8:
      code = readUtf8(p, pool, i);
      break;
    case TARVOSA_CONSTANT_INTEGER:
    case TARVOSA_CONSTANT_FLOAT:
      value = tarvosaClassReader_readU4(ct, r);
      break;
    case TARVOSA_CONSTANT_LONG:
    case TARVOSA_CONSTANT_DOUBLE:
      // The second word goes to slot i + 1, so a long or double in the last slot is refused before
      // its payload is read.
      if (i + 1 >= tarvosaCPool_size(pool))
        return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal tag in CPool");
      value = tarvosaClassReader_readU4(ct, r);
      tarvosaCPool_setRaw(pool, i + 1, tarvosaClassReader_readU4(ct, r));
      *index = i + 1;
      break;
    case TARVOSA_CONSTANT_METHOD_TYPE:
      code = needsVersion51(p, "CONSTANT_MethodType tag not supported in CPool");
      [[fallthrough]];
    case TARVOSA_CONSTANT_CLASS:
    case TARVOSA_CONSTANT_STRING:
      value = tarvosaClassReader_readPlainU2(ct, r);
      break;
    case TARVOSA_CONSTANT_INVOKE_DYNAMIC:
      code = needsVersion51(p, "CONSTANT_InvokeDynamic tag not supported in CPool");
      [[fallthrough]];
    case TARVOSA_CONSTANT_FIELDREF:
    case TARVOSA_CONSTANT_METHODREF:
    case TARVOSA_CONSTANT_INTERFACE_METHODREF:
    case TARVOSA_CONSTANT_NAME_AND_TYPE:
      // Two indexes share one word, the first in the upper half: 5 and 9 become 0x50009. Separate
      // statements keep the reads in file order.
      value = tarvosaClassReader_readPlainU2(ct, r) << 16;
      value |= tarvosaClassReader_readPlainU2(ct, r);
      break;
    case TARVOSA_CONSTANT_METHOD_HANDLE:
      code = needsVersion51(p, "CONSTANT_MethodHandle tag not supported in CPool");
      value = tarvosaClassReader_readU1(ct, r) << 16;
      value |= tarvosaClassReader_readPlainU2(ct, r);
      break;
    case TARVOSA_CONSTANT_ROM_CLASS:
      return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal internal tag in CPool");
    default:
      return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal tag in CPool");
  }
  if (code != 0) return code;
  // readUtf8 has already stored the array; writing the raw value here would overwrite it with 0.
  if (tag != TARVOSA_CONSTANT_UTF8) tarvosaCPool_setRaw(pool, i, value);
  tarvosaCPool_setTag(pool, i, tag);
  return 0;
}

// A method descriptor: parameters in parentheses, then one return type (or V) to the end.
static int32_t isMethodDescriptor(TarvosaThreadContext* ct, TarvosaUTF8 text) {
  // A negative word count means the parameter part is malformed, so the search for the closing
  // parenthesis below relies on this test.
  if (tarvosaCPool_argWordsOfSignature(ct, text) < 0) return 0;
  int32_t length = tarvosaUTF8_length(ct, text);
  // Index of the first return type character. For "(I)V" it is 3, and 3 + 1 equals the length 4;
  // for "(I)VV" the length is 5 and the descriptor is refused.
  int32_t at = tarvosaUTF8_indexOf(ct, text, ')', 0) + 1;
  if (at < length && tarvosaUTF8_byteAt(ct, text, at) == 'V') return at + 1 == length;
  return tarvosaClass_skipSignatureType(ct, text, at) == length;
}

// A class file's MethodType entries name well-formed method descriptors: a malformed one is the
// class's format error, found before any code resolves it.
static int32_t checkMethodTypes(TarvosaClassParse* p, TarvosaObject pool) {
  // Runs only after all entries are in place, because a MethodType entry may name a Utf8 entry
  // that comes later in the pool.
  for (int32_t i = 1; i < tarvosaCPool_size(pool); i++) {
    if (tarvosaCPool_getTag(pool, i) != TARVOSA_CONSTANT_METHOD_TYPE) continue;
    int32_t text = static_cast<int32_t>(tarvosaCPool_raw(pool, i));
    // The entry must be Utf8 before it is wrapped as text, so the order of the two tests matters.
    if (!tarvosaClassReader_isUtf8(p, text) || !isMethodDescriptor(p->ct, TarvosaUTF8{pool, text}))
      return tarvosaClassReader_formatError(p, "bad MethodType descriptor in '%C'");
  }
  return 0;
}

// Reads the entry count, attaches an empty pool to the class and then fills it from either source.
// If an entry fails, the partly filled pool stays attached to the class.
int32_t tarvosaClassReader_readPool(TarvosaClassParse* p) {
  TarvosaThreadContext* ct = p->ct;
  int32_t n = p->image ? tarvosaClassReader_readU2OrCompressed(ct, p->rider)
                       : static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
  // The count includes the unused entry 0, so 1 is a valid, empty pool and 0 is not.
  if (n < 1 || tarvosaClassReader_overrun(p->rider))
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "CPool too small");
  uint32_t imageIndex = p->image ? static_cast<uint32_t>(tarvosaClassReader_imageIndex(p->rider))
                                 : TARVOSA_CPOOL_IMAGE_INDEX_MASK;
  TarvosaObject pool = tarvosaCPool_new(ct, n, imageIndex);
  if (pool == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc CPool");
  tarvosaGC_setRefField(ct, pool, OBJECT_JAVA_CLASS, p->cls);
  // Linked to the class before the entries are read, so the class already refers to the pool while
  // text arrays are being allocated for it.
  tarvosaGC_setRefField(ct, p->cls, TARVOSA_CLASS_CPOOL_DATA, pool);
  if (p->image) return readImagePool(p, pool, n);
  for (int32_t i = 1; i < n; i++) {
    tarvosaScheduler_poll(ct);
    int32_t tag = static_cast<int32_t>(tarvosaClassReader_readU1(ct, p->rider));
    // Tested before the tag is used, so a truncated file is reported as such and not as an illegal
    // tag.
    if (tarvosaClassReader_overrun(p->rider))
      return tarvosaClassReader_formatError(p, "class file too short or too long for '%C'");
    // The address of the loop variable is passed so that a two-word entry can advance it.
    int32_t code = readFileEntry(p, pool, &i, tag);
    if (code != 0) return code;
  }
  return checkMethodTypes(p, pool);
}

// ---- Attributes ---------------------------------------------------------------------------------

static uint32_t attributeBit(TarvosaClassParse* p, const TarvosaAttributeBits* names,
                             int32_t nameIndex) {
  if (!tarvosaClassReader_isUtf8(p, nameIndex)) return TARVOSA_ATTR_SKIP;
  TarvosaUTF8 name = {tarvosaClassReader_pool(p), nameIndex};
  // The table ends with a row whose name is NULL, and the first matching row wins. Unknown names
  // give the skip value, so unfamiliar attributes are passed over rather than refused.
  for (const TarvosaAttributeBits* row = names; row->name != NULL; row++) {
    if (tarvosaUTF8_compareCString(p->ct, name, row->name) == 0) return row->bit;
  }
  return TARVOSA_ATTR_SKIP;
}

// Each attribute's stated length is checked twice: against the remaining data before the callback
// runs, and against the bytes the callback actually consumed.
static int32_t readFileAttributes(TarvosaClassParse* p, const TarvosaAttributeBits* names,
                                  TarvosaAttributeReader read, void* target) {
  TarvosaThreadContext* ct = p->ct;
  int32_t count = static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
  for (int32_t k = 0; k < count && !tarvosaClassReader_overrun(p->rider); k++) {
    tarvosaScheduler_poll(ct);
    int32_t nameIndex = static_cast<int32_t>(tarvosaClassReader_readPlainU2(ct, p->rider));
    int32_t length = static_cast<int32_t>(tarvosaClassReader_readU4(ct, p->rider));
    // The length is an unsigned u4 in the file, so values from 0x80000000 on turn negative in the
    // cast and are caught by the first test.
    if (length < 0 || length > tarvosaClassReader_remaining(p->rider)) {
      return tarvosaClassReader_formatError(p, "class file too short or too long for '%C'");
    }
    if (!tarvosaClassReader_isUtf8(p, nameIndex) && !tarvosaClassReader_overrun(p->rider))
      return tarvosaClassReader_formatError(p, "bad attribute name in '%C'");
    uint32_t bit = attributeBit(p, names, nameIndex);
    // Fixed before the callback moves the reader, to compare with the final position.
    int32_t end = tarvosaClassReader_position(p->rider) + length;
    if (bit == TARVOSA_ATTR_EMPTY && length != 0)
      return tarvosaClassReader_formatError(p, "bad attribute length in '%C'");
    // Attributes marked empty are checked for length 0 and then passed over; they never reach the
    // callback.
    if (bit == TARVOSA_ATTR_SKIP || bit == TARVOSA_ATTR_EMPTY) {
      tarvosaClassReader_skip(ct, p->rider, length);
      continue;
    }
    int32_t code = read(p, target, bit, length);
    if (code != 0) return code;
    if (tarvosaClassReader_position(p->rider) != end)
      return tarvosaClassReader_formatError(p, "bad attribute length in '%C'");
  }
  return 0;
}

// In an image, one bit mask replaces names and lengths. The payloads follow in the order of
// imageOrder, a list ended by 0, not in the order of the bits: with mask 5 and the order 4, 1, 2,
// the callback gets 4 and then 1.
int32_t tarvosaClassReader_readAttributes(TarvosaClassParse* p, const TarvosaAttributeBits* names,
                                          const uint32_t* imageOrder, TarvosaAttributeReader read,
                                          void* target) {
  if (!p->image) return readFileAttributes(p, names, read, target);
  uint32_t bits = static_cast<uint32_t>(tarvosaClassReader_readU2OrCompressed(p->ct, p->rider));
  for (const uint32_t* bit = imageOrder; *bit != 0; bit++) {
    if (!(bits & *bit)) continue;
    // There is no stored length to pass on, hence -1. A callback must find the end of its payload
    // itself, as readAnnotation does by reading a u4 first.
    int32_t code = read(p, target, *bit, -1);
    if (code != 0) return code;
  }
  return 0;
}

// ---- Annotations --------------------------------------------------------------------------------

int32_t tarvosaClassReader_readAnnotation(TarvosaClassParse* p, int32_t length, int32_t kind,
                                          TarvosaObject* bytes) {
  if (p->image) length = static_cast<int32_t>(tarvosaClassReader_readU4(p->ct, p->rider));
  *bytes = tarvosaClassReader_readBytes(p->ct, p->rider, length);
  // A null array has two causes: data that ended too early, which is a format error, or a failed
  // allocation. The overrun state tells them apart.
  if (*bytes == NULL && tarvosaClassReader_overrun(p->rider)) {
    return tarvosaClassReader_formatError(p, "class file too short or too long for '%C'");
  }
  if (*bytes == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc annotation");
  // Only payloads from class files have their structure checked; image payloads are stored as
  // read.
  if (!p->image && !tarvosaClasses_annotationsWellFormed(*bytes, kind)) {
    return tarvosaClassReader_formatError(p, "malformed annotations in '%C'");
  }
  return 0;
}

static int32_t classExtra(TarvosaClassParse* p, TarvosaObject* extra) {
  *extra = tarvosaClass_objectAt(p->cls, TARVOSA_CLASS_EXTRA);
  // The record is made on first need and shared by all later annotations of the class.
  if (*extra != NULL) return 0;
  *extra = tarvosaClasses_allocRefRecord(p->ct, TARVOSA_EXTRA_WORDS, 1);
  if (*extra == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc classextra");
  tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_EXTRA, *extra);
  return 0;
}

// Stores a payload in one of two shapes. A negative entry puts the bytes directly into the record
// at tableWord; otherwise that word holds a table of references and entry selects the slot. The
// size counts only when the table is first created, so calls for the same word must agree on it,
// and entry must be below it.
int32_t tarvosaClassReader_storeAnnotation(TarvosaClassParse* p, int32_t tableWord, int32_t size,
                                           int32_t entry, TarvosaObject bytes) {
  TarvosaThreadContext* ct = p->ct;
  // The bytes are referenced by nothing else the collector is told of here, and both the record
  // and the table may still be allocated below.
  tarvosaGC_pushRoot(ct, bytes);
  TarvosaObject extra = NULL;
  int32_t code = classExtra(p, &extra);
  TarvosaObject table = code == 0 && entry >= 0 ? tarvosaClass_objectAt(extra, tableWord) : NULL;
  if (code == 0 && entry >= 0 && table == NULL) {
    table = tarvosaAlloc_allocRefArray(ct, size);
    if (table == NULL)
      code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc annotation table");
    else tarvosaGC_setRefField(ct, extra, tableWord, table);
  }
  // From here on, the code tests replace early returns, so that the root pushed above is popped on
  // each path.
  if (code == 0 && entry < 0) tarvosaGC_setRefField(ct, extra, tableWord, bytes);
  if (code == 0 && entry >= 0) tarvosaArray_setRef(ct, table, entry, bytes);
  tarvosaGC_popRoot(ct);
  return code;
}
