// Annotations: the raw annotation bytes of members for reflection, the structure check made when
// a class file is read, and the scan for the annotation types the VM itself asks about.
#include "classes_internal.h"

// Deepest nesting of annotations inside element values that a class file may use.
static constexpr int32_t MAX_ANNOTATION_DEPTH = 64;

// A bounded cursor over annotation bytes; any read past the end clears ok.
struct AnnotationCursor {
  TarvosaObject bytes;
  // The next byte to read and the bound just past the last one; the walk has used up every byte
  // when the two are equal.
  int32_t pos, end;
  // Once cleared it stays cleared: later reads give 0 and do not move pos, so a caller may make
  // several reads and test once.
  int32_t ok;
};

static uint32_t readByte(AnnotationCursor* c) {
  if (!c->ok || c->pos >= c->end) {
    c->ok = 0;
    return 0;
  }
  return tarvosaArray_getByte(c->bytes, c->pos++);
}
// Big-endian, so bytes 0x01 0x02 give 0x102. The high byte is read in a statement of its own
// because C++ does not fix the order in which the operands of | are evaluated.
static uint32_t readU2(AnnotationCursor* c) {
  uint32_t high = readByte(c);
  return (high << 8) | readByte(c);
}

static void skipAnnotation(AnnotationCursor* c, int32_t depth);

// Passes over one value by its tag. Only '@' and '[' recurse, each with depth + 1, which bounds
// the native stack that a nested class file can use.
static void skipElementValue(AnnotationCursor* c, int32_t depth) {
  // No return is needed: with ok cleared readByte gives 0, which is no tag, so the switch ends in
  // its default.
  if (depth > MAX_ANNOTATION_DEPTH) c->ok = 0;
  switch (readByte(c)) {
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'I':
    case 'J':
    case 'S':
    case 'Z':
    case 's':
    case 'c':
      readU2(c);
      return;
    case 'e':
      readU2(c);
      readU2(c);
      return;
    case '@':
      skipAnnotation(c, depth + 1);
      return;
    case '[':
      // The count may be as high as 65535; testing ok ends the loop at the first fault instead of
      // running it out.
      for (uint32_t n = readU2(c); n > 0 && c->ok; n--) skipElementValue(c, depth + 1);
      return;
    default:
      c->ok = 0;
  }
}

// The annotation's type index; its element-value pairs are passed over.
static uint32_t readAnnotation(AnnotationCursor* c, int32_t depth) {
  // The type is returned even when the pairs after it are broken, so a caller that uses it must
  // test ok first.
  uint32_t type = readU2(c);
  for (uint32_t pairs = readU2(c); pairs > 0 && c->ok; pairs--) {
    readU2(c);
    skipElementValue(c, depth);
  }
  return type;
}
static void skipAnnotation(AnnotationCursor* c, int32_t depth) { readAnnotation(c, depth); }

static void skipAnnotationList(AnnotationCursor* c) {
  for (uint32_t n = readU2(c); n > 0 && c->ok; n--) skipAnnotation(c, 0);
}

// Walks the bytes by the layout of their kind and accepts them only if the walk ends exactly at
// their end. For 00 01 00 05 00 00 it reads one annotation of type 5 with no pairs and stops at
// pos 6, the length. Pool indexes are passed over, not checked.
int32_t tarvosaClasses_annotationsWellFormed(TarvosaObject bytes, int32_t kind) {
  AnnotationCursor c = {bytes, 0, tarvosaArray_length(bytes), 1};
  if (kind == TARVOSA_ANNOTATION_KIND_ANNOTATIONS) {
    skipAnnotationList(&c);
  } else if (kind == TARVOSA_ANNOTATION_KIND_PARAMETERS) {
    // The parameter count is a single byte, unlike the two-byte counts of annotations and pairs.
    for (uint32_t n = readByte(&c); n > 0 && c.ok; n--) skipAnnotationList(&c);
  } else if (kind == TARVOSA_ANNOTATION_KIND_DEFAULT) {
    skipElementValue(&c, 0);
  } else {
    return 1;  // type annotations are read by the class library only
  }
  return c.ok && c.pos == c.end;
}

// Answers 1 at the first annotation of the given type, 0 for NULL bytes. Nested annotations do not
// count, as readAnnotation passes over them.
int32_t tarvosaClass_annotationsContain(TarvosaThreadContext* ct, TarvosaObject bytes,
                                        TarvosaObject pool, const char* descriptor) {
  if (bytes == NULL) return 0;
  AnnotationCursor c = {bytes, 0, tarvosaArray_length(bytes), 1};
  for (uint32_t n = readU2(&c); n > 0 && c.ok; n--) {
    uint32_t type = readAnnotation(&c, 0);
    // ok comes first: after a cut read the type may be 0 or half an index and must not be looked
    // up in the pool.
    if (c.ok && tarvosaUTF8_compareCString(ct, TarvosaUTF8{pool, static_cast<int32_t>(type)},
                                           descriptor) == 0)
      return 1;
  }
  return 0;
}

// ---- Annotation bytes of members ----------------------------------------------------------------

static int32_t positionInList(TarvosaObject first, TarvosaObject member) {
  // The position in the member list is the member's row in the annotation table, so reordering the
  // list without the table would give members each other's annotations.
  int32_t position = 0;
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m), position++) {
    if (m == member) return position;
  }
  return -1;
}

// NULL stands for a class without extra data or table, an entry outside the table and an entry
// without bytes.
static TarvosaObject tableEntry(TarvosaThreadContext* ct, TarvosaObject cls, int32_t tableWord,
                                int32_t entry) {
  TarvosaObject extra = tarvosaClass_objectAt(cls, TARVOSA_CLASS_EXTRA);
  TarvosaObject table = extra == NULL ? NULL : tarvosaClass_objectAt(extra, tableWord);
  if (table == NULL || entry < 0 || entry >= tarvosaArray_length(table)) return NULL;
  TarvosaObject bytes = tarvosaArray_getRef(table, entry);
  TarvosaObject byteClass = tarvosaClasses_primitiveArrayClass(ct, 'B');
  if (bytes != NULL && byteClass != NULL) {
    // Set on every fetch, so that the bytes are a byte[] to reflection code.
    tarvosaGC_setObjectClassAndArea(ct, bytes, byteClass, tarvosaAlloc_permanentArea(ct));
  }
  return bytes;
}

// The table holds one row per method, with one entry per kind: with K kinds, kind 1 of the third
// method (position 2) is entry 2K + 1.
TarvosaObject tarvosaClass_getMethodAnnotationBytes(TarvosaThreadContext* ct, TarvosaObject method,
                                                    int32_t kind) {
  TarvosaObject cls = tarvosaClass_memberClass(method);
  int32_t position = positionInList(tarvosaClass_firstMethod(cls), method);
  if (position < 0) return NULL;
  return tableEntry(ct, cls, TARVOSA_EXTRA_METHOD_TABLE,
                    TARVOSA_METHOD_ANNOTATION_KINDS * position + kind);
}

TarvosaObject tarvosaClass_getFieldAnnotationBytes(TarvosaThreadContext* ct, TarvosaObject field,
                                                   int32_t kind) {
  TarvosaObject cls = tarvosaClass_memberClass(field);
  int32_t position = positionInList(tarvosaClass_firstField(cls), field);
  if (position < 0) return NULL;
  return tableEntry(ct, cls, TARVOSA_EXTRA_FIELD_TABLE,
                    TARVOSA_FIELD_ANNOTATION_KINDS * position + kind);
}

static int32_t methodHasAnnotation(TarvosaThreadContext* ct, TarvosaObject method,
                                   const char* descriptor) {
  TarvosaObject bytes =
      tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_ANNOTATIONS);
  return tarvosaClass_annotationsContain(
      ct, bytes, tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL), descriptor);
}

int32_t tarvosaClass_isCallerSensitive(TarvosaThreadContext* ct, TarvosaObject method) {
  // Only classes of the boot loader, whose loader is NULL, may claim this; the annotation has no
  // effect on a method of any other class.
  if (tarvosaClass_loader(tarvosaClass_memberClass(method)) != NULL) return 0;
  return methodHasAnnotation(ct, method, "Lsun/reflect/CallerSensitive;");
}

// Unlike isCallerSensitive, this has no loader test, so the annotation counts in every class.
int32_t tarvosaClass_isLambdaFormHidden(TarvosaThreadContext* ct, TarvosaObject method) {
  return methodHasAnnotation(ct, method, "Ljava/lang/invoke/LambdaForm$Hidden;");
}
