// The class reader: member headers, field records with their attributes, the instance layout
// (the field-layout rules shared with the builder) and the instance reference map.
#include "reader_internal.h"
#include "tarvosa/field_placement.h"

// Turns the field section of one class into field records, for image data and class files alike.
// tarvosaClassReader_readFields takes the count and runs readField per field, which reads the
// header, makes the record, links it to the class and reads the attributes. Instance fields are
// placed in a layout that starts from the superclass's, so the superclass must already be
// resolved. When the last field is placed, the layout word is stored and makeReferenceMap walks
// the finished list, so it relies on the offsets being set by then.
static const TarvosaAttributeBits fieldAttributes[] = {
    {"ConstantValue", TARVOSA_FIELD_ATTR_CONSTANT_VALUE},
    {"Signature", TARVOSA_FIELD_ATTR_SIGNATURE},
    {"RuntimeVisibleAnnotations", TARVOSA_FIELD_ATTR_ANNOTATIONS},
    {"RuntimeVisibleTypeAnnotations", TARVOSA_FIELD_ATTR_TYPE_ANNOTATIONS},
    {"Deprecated", TARVOSA_ATTR_EMPTY},
    {"Synthetic", TARVOSA_ATTR_EMPTY},
    {NULL, TARVOSA_ATTR_SKIP},
};
// Image payloads carry no names, so their sequence alone tells them apart. Reordering these
// entries would make existing image data be read wrongly.
static const uint32_t fieldAttributeOrder[] = {
    TARVOSA_FIELD_ATTR_CONSTANT_VALUE, TARVOSA_FIELD_ATTR_SIGNATURE, TARVOSA_FIELD_ATTR_ANNOTATIONS,
    TARVOSA_FIELD_ATTR_TYPE_ANNOTATIONS, 0};

// ---- Member headers -----------------------------------------------------------------------------

int32_t tarvosaClassReader_readMemberHeader(TarvosaClassParse* p, TarvosaMemberHeader* h) {
  TarvosaObject pool = tarvosaClassReader_pool(p);
  h->flags = static_cast<uint32_t>(tarvosaClassReader_short(p));
  int32_t nameIndex = 0, descriptorIndex = 0;
  if (p->image) {
    // The address has to be taken before the index is read, because the read moves the position.
    // The record keeps this address, not the index itself.
    const uint8_t* at =
        tarvosaClassReader_imageData(p->rider) + tarvosaClassReader_position(p->rider);
    int32_t natIndex = static_cast<int32_t>(tarvosaClassReader_readPlainU2(p->ct, p->rider));
    // An index that names no name-and-type entry gives 0 here, so both indexes become 0 and the
    // Utf8 test below decides about them.
    TarvosaWord packed = tarvosaCPool_hasTag(pool, natIndex, TARVOSA_CONSTANT_NAME_AND_TYPE)
                             ? tarvosaCPool_raw(pool, natIndex)
                             : 0;
    // The name is in the upper half and the descriptor in the lower: 0x00050007 means name 5,
    // descriptor 7.
    nameIndex = static_cast<int32_t>(packed >> 16);
    descriptorIndex = static_cast<int32_t>(packed & 0xFFFF);
    h->nameAndType = tarvosaGC_toWord(at);
  } else {
    nameIndex = tarvosaClassReader_short(p);
    descriptorIndex = tarvosaClassReader_short(p);
    // A class file gives the two indexes separately, so they are packed as in the pool: name 5 and
    // descriptor 7 make 0x00050007.
    h->nameAndType =
        (static_cast<uint32_t>(nameIndex) << 16) | static_cast<uint32_t>(descriptorIndex);
  }
  // The reads above are not checked one by one; running past the end of the data is caught here,
  // before name and descriptor are handed out.
  if (!tarvosaClassReader_isUtf8(p, nameIndex) || !tarvosaClassReader_isUtf8(p, descriptorIndex) ||
      tarvosaClassReader_overrun(p->rider)) {
    return tarvosaClassReader_formatError(p, "bad member name or descriptor in '%C'");
  }
  h->name = TarvosaUTF8{pool, nameIndex};
  h->descriptor = TarvosaUTF8{pool, descriptorIndex};
  return 0;
}

// ---- Fields -------------------------------------------------------------------------------------

struct FieldTarget {
  // Passed through the attribute loop's untyped target to readFieldAttribute, which writes
  // straight into this record.
  TarvosaObject field;
  // Index of the field in declaration order, which picks its entries in the annotation table.
  int32_t position;
  int32_t typeId;
};

// The constant's tag a ConstantValue of each field type needs.
static int32_t constantTagFor(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_LONG:
      return TARVOSA_CONSTANT_LONG;
    case TYPE_ID_FLOAT:
      return TARVOSA_CONSTANT_FLOAT;
    case TYPE_ID_DOUBLE:
      return TARVOSA_CONSTANT_DOUBLE;
    case TYPE_ID_REFERENCE:
      return TARVOSA_CONSTANT_STRING;
    // The types stored as int (boolean, byte, char, short and int) share the Integer constant.
    default:
      return TARVOSA_CONSTANT_INTEGER;
  }
}

static int32_t readFieldAttribute(TarvosaClassParse* p, void* target, uint32_t bit,
                                  int32_t length) {
  FieldTarget* t = static_cast<FieldTarget*>(target);
  uint32_t flags = tarvosaClass_memberFlags(t->field);
  TarvosaObject bytes = NULL;
  int32_t value = 0, code = 0;
  switch (bit) {
    case TARVOSA_FIELD_ATTR_CONSTANT_VALUE:
      // The index is read before the static test so that the payload is used up even for an
      // instance field, whose ConstantValue is ignored.
      value = tarvosaClassReader_short(p);
      if (!(flags & ACC_STATIC)) return 0;
      if (!tarvosaCPool_hasTag(tarvosaClassReader_pool(p), value, constantTagFor(t->typeId))) {
        return tarvosaClassReader_formatError(p, "bad ConstantValue in '%C'");
      }
      // A static field keeps the constant's pool index here, not the constant. In an instance
      // field the same word takes the offset, which readField stores later.
      tarvosaGC_setField(t->field, TARVOSA_FIELD_VALUE, static_cast<TarvosaWord>(value));
      return 0;
    case TARVOSA_FIELD_ATTR_SIGNATURE:
      tarvosaGC_setField(t->field, TARVOSA_FIELD_SIGNATURE,
                         static_cast<TarvosaWord>(tarvosaClassReader_short(p)));
      return 0;
    default: {
      int32_t kind = bit == TARVOSA_FIELD_ATTR_ANNOTATIONS ? TARVOSA_ANNOTATION_KIND_ANNOTATIONS
                                                           : TARVOSA_ANNOTATION_KIND_TYPE;
      code = tarvosaClassReader_readAnnotation(p, length, kind, &bytes);
      // Each field owns a group of neighbouring entries, annotations first and type annotations
      // second. The field at position 3 uses 3 * TARVOSA_FIELD_ANNOTATION_KINDS and the entry
      // after it.
      int32_t entry = TARVOSA_FIELD_ANNOTATION_KINDS * t->position +
                      (bit == TARVOSA_FIELD_ATTR_ANNOTATIONS ? 0 : 1);
      if (code == 0)
        code = tarvosaClassReader_storeAnnotation(p, TARVOSA_EXTRA_FIELD_TABLE,
                                                  TARVOSA_FIELD_ANNOTATION_KINDS * p->fieldCount,
                                                  entry, bytes);
      return code;
    }
  }
}

// A field's descriptor is one complete type other than void.
// Image data was checked when the image was built: its first letter is enough.
static int32_t fieldTypeId(TarvosaClassParse* p, const TarvosaMemberHeader* h) {
  // Returns 0 for a malformed descriptor. Void is still let through here and refused by readField.
  TarvosaUTF8Text d = tarvosaUTF8_text(p->ct, h->descriptor);
  if (d.length == 0) return 0;
  // The one type must end where the text ends: in "II" the first type ends at 1, not at 2, so the
  // descriptor is refused.
  if (!p->image && tarvosaClass_skipTypeInText(&d, 0) != d.length) return 0;
  return tarvosaClass_typeIdOfChar(static_cast<int32_t>(tarvosaUTF8_textByte(&d, 0)));
}

static int32_t newField(TarvosaClassParse* p, const TarvosaMemberHeader* h, int32_t typeId,
                        TarvosaObject* field) {
  uint32_t flags = h->flags & TARVOSA_FIELD_FILE_FLAGS;
  // The value word of a static reference field is to hold an object, so the record needs a
  // reference mask of its own.
  int32_t staticRef = (flags & ACC_STATIC) && typeId == TYPE_ID_REFERENCE;
  *field = tarvosaAlloc_allocObject(
      p->ct, staticRef ? TARVOSA_STATIC_REF_FIELD_REF_MASK : TARVOSA_FIELD_REF_MASK,
      TARVOSA_FIELD_WORDS);
  if (*field == NULL) return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc field");
  if (p->image) flags |= ACC_IN_IMAGE;
  // The type id fills the bits from TARVOSA_FIELD_TYPE_SHIFT up. isInstanceReference compares that
  // whole upper part, so no other flag may be put there.
  tarvosaGC_setField(*field, TARVOSA_MEMBER_FLAGS,
                     flags | (static_cast<uint32_t>(typeId) << TARVOSA_FIELD_TYPE_SHIFT));
  tarvosaGC_setField(*field, TARVOSA_MEMBER_NAME_AND_TYPE, h->nameAndType);
  tarvosaGC_setRefField(p->ct, *field, TARVOSA_MEMBER_CLASS, p->cls);
  tarvosaGC_setRefField(p->ct, *field, TARVOSA_MEMBER_CPOOL, tarvosaClassReader_pool(p));
  return 0;
}

// The field list is appended in declaration order; last is reached from the class.
static void appendField(TarvosaClassParse* p, TarvosaObject* last, TarvosaObject field) {
  if (*last == NULL) tarvosaGC_setRefField(p->ct, p->cls, TARVOSA_CLASS_FIELDS, field);
  else tarvosaGC_setRefField(p->ct, *last, TARVOSA_MEMBER_NEXT, field);
  *last = field;
}

// Reads one field completely; layout and last carry the state from one field to the next.
static int32_t readField(TarvosaClassParse* p, int32_t position, TarvosaFieldLayout* layout,
                         TarvosaObject* last) {
  TarvosaMemberHeader h;
  int32_t code = tarvosaClassReader_readMemberHeader(p, &h);
  if (code != 0) return code;
  int32_t typeId = fieldTypeId(p, &h);
  if (typeId == 0 || typeId == TYPE_ID_VOID)
    return tarvosaClassReader_formatError(p, "bad field descriptor in '%C'");
  TarvosaObject field = NULL;
  code = newField(p, &h, typeId, &field);
  if (code != 0) return code;
  // Linking comes before the attributes because storing annotations can allocate, and from here on
  // the record is reached from the class.
  appendField(p, last, field);
  FieldTarget target = {field, position, typeId};
  code = tarvosaClassReader_readAttributes(p, fieldAttributes, fieldAttributeOrder,
                                           readFieldAttribute, &target);
  if (code == 0 && !(h.flags & ACC_STATIC)) {
    // Instance fields are placed one by one as they are read, and the first letter of the
    // descriptor tells the layout what kind of value to make room for. Static fields take no room
    // in the instance.
    int32_t offset = tarvosaFieldLayout_place(
        layout, static_cast<char>(tarvosaUTF8_byteAt(p->ct, h.descriptor, 0)));
    tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, static_cast<TarvosaWord>(offset));
  }
  return code;
}

// ---- Layout and reference map -------------------------------------------------------------------

static int32_t isInstanceReference(TarvosaObject field) {
  uint32_t flags = tarvosaClass_memberFlags(field);
  return !(flags & ACC_STATIC) &&
         (flags >> TARVOSA_FIELD_TYPE_SHIFT) == static_cast<uint32_t>(TYPE_ID_REFERENCE);
}

static int32_t superHasReference(TarvosaObject super, int32_t word) {
  // Without a superclass the inherited part is just the object header, where the class word is the
  // one reference.
  if (super == NULL) return word == OBJECT_JAVA_CLASS;
  // This word is either a mask or a pointer to a bit set. The superclass's own size decides which,
  // whatever the size of the class being read. The test for 32 keeps the shift defined.
  TarvosaWord refs = tarvosaClass_wordAt(super, TARVOSA_CLASS_REFS);
  if (tarvosaClass_instanceWords(super) <= TARVOSA_CLASS_REFS_MASK_WORDS)
    return word < 32 && ((refs >> word) & 1);
  return word < tarvosaClass_instanceWords(super) &&
         tarvosaArray_testBit(tarvosaGC_toBlock(refs), static_cast<uint32_t>(word));
}

// Bit 1 (the class word) and every reference field of the class and its super classes.
static int32_t makeReferenceMap(TarvosaClassParse* p, TarvosaObject super, int32_t words) {
  // Number of leading words whose bits come from the superclass; the fields of the class itself
  // add theirs separately.
  int32_t superWords =
      super == NULL ? TARVOSA_OBJECT_HEADER_WORDS : tarvosaClass_instanceWords(super);
  if (words <= TARVOSA_CLASS_REFS_MASK_WORDS) {
    uint32_t mask = 0;
    for (int32_t w = 0; w < superWords; w++) mask |= superHasReference(super, w) ? 1u << w : 0;
    for (TarvosaObject f = tarvosaClass_firstField(p->cls); f != NULL;
         f = tarvosaClass_nextMember(f)) {
      // Offsets are in bytes and bits stand for words: a reference at offset 12 sets bit 3. With
      // the class word's bit 1, a direct subclass of the root class gets 0x8 | 0x2 = 0xA if the
      // root has no fields.
      if (isInstanceReference(f)) mask |= 1u << (tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE) / 4);
    }
    tarvosaGC_setField(p->cls, TARVOSA_CLASS_REFS, mask);
    return 0;
  }
  // super is used again after the allocation, which may start a collection, so it is on the root
  // stack meanwhile.
  tarvosaGC_pushRoot(p->ct, super);
  TarvosaObject map = tarvosaAlloc_allocBitSet(p->ct, words);
  tarvosaGC_popRoot(p->ct);
  if (map == NULL) return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "DefineObject");
  // The map is held by nothing but a local until it is stored in the class, so nothing that can
  // allocate belongs in these loops.
  for (int32_t w = 0; w < superWords; w++) {
    if (superHasReference(super, w)) tarvosaArray_setBit(map, static_cast<uint32_t>(w));
  }
  for (TarvosaObject f = tarvosaClass_firstField(p->cls); f != NULL;
       f = tarvosaClass_nextMember(f)) {
    if (isInstanceReference(f))
      tarvosaArray_setBit(map, tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE) / 4);
  }
  tarvosaGC_setFieldRef(p->ct, p->cls, TARVOSA_CLASS_REFS, map);
  return 0;
}

int32_t tarvosaClassReader_readFields(TarvosaClassParse* p) {
  TarvosaObject super = NULL;
  // While the class is being read this word holds a pool index, not an object; 0 means there is no
  // superclass.
  int32_t superIndex = static_cast<int32_t>(tarvosaClass_wordAt(p->cls, TARVOSA_CLASS_SUPER));
  if (superIndex != 0) super = tarvosaCPool_resolvedRef(tarvosaClassReader_pool(p), superIndex);
  p->fieldCount = tarvosaClassReader_short(p);
  // A class file's u2 cannot be negative, so this guards against a bad compressed number.
  if (p->fieldCount < 0) return tarvosaClassReader_formatError(p, "bad field count in '%C'");
  TarvosaFieldLayout layout = tarvosaFieldLayout_start(
      super != NULL, super == NULL ? 0 : tarvosaClass_wordAt(super, TARVOSA_CLASS_LAYOUT));
  TarvosaObject last = NULL;
  for (int32_t i = 0; i < p->fieldCount; i++) {
    // Polling per field keeps a class with many fields from holding up other threads.
    tarvosaScheduler_poll(p->ct);
    int32_t code = readField(p, i, &layout, &last);
    if (code != 0) return code;
    // The size must fit the size bits of the layout word. Testing after each field stops the
    // reading at the first one that goes over, before the word is put together.
    if (layout.words > static_cast<int32_t>(TARVOSA_LAYOUT_SIZE_MASK))
      return tarvosaClassReader_formatError(p, "too many fields in '%C'");
  }
  uint32_t word =
      tarvosaFieldLayout_finish(&layout, tarvosaClass_wordAt(p->cls, TARVOSA_CLASS_LAYOUT));
  tarvosaGC_setField(p->cls, TARVOSA_CLASS_LAYOUT, word);
  // layout.words is taken after the finish call, which works on the same layout, so the map covers
  // the final size.
  return makeReferenceMap(p, super, layout.words);
}
