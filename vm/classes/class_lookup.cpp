// Class helpers: type ids and signatures, members by name and signature, the packed per-member
// tables (throws clauses, interfaces, exception and local-variable tables), and names as strings.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/jstring.h"

// ---- Type ids and signatures --------------------------------------------------------------------

struct TypeIdRow {
  // This is one of the TYPE_ID constants and not a unique key, since two rows carry
  // TYPE_ID_REFERENCE.
  int32_t id;
  const char* javaName;
  char letter;
};
// Lookup by letter needs separate rows for 'L' and '[', as both begin a reference type. Lookup by
// id stops at the first of the two, which does no harm because their javaName is the same.
static const TypeIdRow typeIds[] = {
    {TYPE_ID_VOID, "void", 'V'},
    {TYPE_ID_REFERENCE, "<reference>", 'L'},
    {TYPE_ID_REFERENCE, "<reference>", '['},
    {TYPE_ID_BOOLEAN, "boolean", 'Z'},
    {TYPE_ID_CHAR, "char", 'C'},
    {TYPE_ID_FLOAT, "float", 'F'},
    {TYPE_ID_DOUBLE, "double", 'D'},
    {TYPE_ID_BYTE, "byte", 'B'},
    {TYPE_ID_SHORT, "short", 'S'},
    {TYPE_ID_INT, "int", 'I'},
    {TYPE_ID_LONG, "long", 'J'},
};

const char* tarvosaClass_typeIdName(int32_t typeId) {
  for (const TypeIdRow& row : typeIds) {
    if (row.id == typeId) return row.javaName;
  }
  tarvosaError_fatalUnhandledCase();
}

// Returns 0 for a character that starts no type, so 0 must not become a type id in the table. 'V'
// is accepted here; callers that allow no void have to exclude it themselves, as
// tarvosaClass_skipTypeInText does.
int32_t tarvosaClass_typeIdOfChar(int32_t c) {
  for (const TypeIdRow& row : typeIds) {
    if (row.letter == c) return row.id;
  }
  return 0;
}

// For signatures already known to be well formed: an unknown character is a fatal error here,
// where tarvosaClass_typeIdOfChar reports it as 0.
int32_t tarvosaClass_typeIdOfSignatureChar(int32_t c) {
  int32_t id = tarvosaClass_typeIdOfChar(c);
  if (id == 0) tarvosaError_fatalUnhandledCase();
  return id;
}

// Returns the position just after the type that starts at pos, or -1 if no complete type starts
// there. In "(I[J)V", position 1 gives 2, and position 2 passes the '[' and the 'J' and gives 4.
// Void is rejected because it is neither a parameter type nor an array element.
int32_t tarvosaClass_skipTypeInText(const TarvosaUTF8Text* signature, int32_t pos) {
  int32_t length = signature->length;
  while (pos < length && tarvosaUTF8_textByte(signature, pos) == '[') pos++;
  // Reached with pos at the end for an empty rest or for brackets with no element type, such as
  // "[[".
  if (pos >= length) return -1;
  int32_t c = static_cast<int32_t>(tarvosaUTF8_textByte(signature, pos));
  if (c != 'L') return tarvosaClass_typeIdOfChar(c) != 0 && c != 'V' ? pos + 1 : -1;
  int32_t end = pos + 1;
  // With the bytes directly at hand, memchr finds the semicolon in one call and leaves the loop
  // below nothing to do. Without them, that loop searches byte by byte through
  // tarvosaUTF8_textByte.
  if (signature->bytes != NULL) {
    const void* semicolon = memchr(signature->bytes + end, ';', static_cast<size_t>(length - end));
    end = semicolon == NULL
              ? length
              : static_cast<int32_t>(static_cast<const uint8_t*>(semicolon) - signature->bytes);
  }
  while (end < length && tarvosaUTF8_textByte(signature, end) != ';') end++;
  // A missing semicolon leaves end at length, and an empty class name, "L;", leaves it at pos + 1.
  // Both are malformed. Otherwise the result lies one past the semicolon.
  return end >= length || end == pos + 1 ? -1 : end + 1;
}

int32_t tarvosaClass_skipSignatureType(TarvosaThreadContext* ct, TarvosaUTF8 signature,
                                       int32_t pos) {
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, signature);
  return tarvosaClass_skipTypeInText(&text, pos);
}

// Steps over the parameters type by type, starting behind the opening parenthesis, and then
// classifies the first character of the return type. For "(I[J)V" the position goes 1, 2, 4, finds
// ')' there and reads 'V' at 5. An array result such as "()[I" gives TYPE_ID_REFERENCE from its
// '['.
int32_t tarvosaClass_returnTypeId(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, signature);
  int32_t pos = 1, length = text.length;
  while (pos < length && tarvosaUTF8_textByte(&text, pos) != ')') {
    pos = tarvosaClass_skipTypeInText(&text, pos);
    if (pos < 0) tarvosaError_fatalUnhandledCase();
  }
  // Catches both a signature with no closing parenthesis and one that ends right after it, before
  // the next character is read.
  if (pos + 1 >= length) tarvosaError_fatalUnhandledCase();
  return tarvosaClass_typeIdOfSignatureChar(
      static_cast<int32_t>(tarvosaUTF8_textByte(&text, pos + 1)));
}

// ---- Members by name ----------------------------------------------------------------------------

int32_t tarvosaClass_memberMatches(TarvosaThreadContext* ct, TarvosaObject member, const char* name,
                                   const char* signature) {
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, member, &n, &s);
  return tarvosaUTF8_compareCString(ct, n, name) == 0 &&
         tarvosaUTF8_compareCString(ct, s, signature) == 0;
}

TarvosaObject tarvosaClass_findMemberInList(TarvosaThreadContext* ct, TarvosaObject first,
                                            const char* name, const char* signature) {
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    // The comparison is exact, so a signature-polymorphic method is found here only by its own
    // declared descriptor. tarvosaClass_findMemberInListUTF8 is the scan that applies the
    // polymorphic rule.
    if (tarvosaClass_memberMatches(ct, m, name, signature)) return m;
  }
  return NULL;
}

// A signature-polymorphic method (argument slots -1) matches every method descriptor. Scans read
// the texts of what they look for once.
int32_t tarvosaClass_methodMatchesTexts(TarvosaThreadContext* ct, TarvosaObject member,
                                        const TarvosaUTF8Text* name,
                                        const TarvosaUTF8Text* signature) {
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, member, &n, &s);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, n);
  // Comparing lengths first rejects most names cheaply, before any text is compared and before the
  // signature is looked at.
  if (nt.length != name->length || !tarvosaUTF8_sameText(ct, &nt, name)) return 0;
  TarvosaUTF8Text st = tarvosaUTF8_text(ct, s);
  // Fields can be passed too. Only a descriptor that starts with '(' belongs to a method, and only
  // then are the argument slots asked for.
  int32_t isMethod = st.length > 0 && tarvosaUTF8_textByte(&st, 0) == '(';
  if (isMethod && tarvosaClass_methodArgSlots(ct, member) == TARVOSA_ARG_SLOTS_POLYMORPHIC)
    return signature->length > 0 && tarvosaUTF8_textByte(signature, 0) == '(';
  return tarvosaUTF8_sameText(ct, &st, signature);
}

int32_t tarvosaClass_methodMatchesUTF8(TarvosaThreadContext* ct, TarvosaObject member,
                                       TarvosaUTF8 name, TarvosaUTF8 signature) {
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  return tarvosaClass_methodMatchesTexts(ct, member, &nt, &st);
}

TarvosaObject tarvosaClass_findMemberInListUTF8(TarvosaThreadContext* ct, TarvosaObject first,
                                                TarvosaUTF8 name, TarvosaUTF8 signature) {
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    if (tarvosaClass_methodMatchesTexts(ct, m, &nt, &st)) return m;
  }
  return NULL;
}

int32_t tarvosaClass_findMethodInHashedTable(TarvosaThreadContext* ct, TarvosaObject table,
                                             TarvosaUTF8 name, TarvosaUTF8 signature,
                                             TarvosaTableHashes* hashes) {
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, name), st = tarvosaUTF8_text(ct, signature);
  // Setting the low bit keeps a real hash from being 0, the value used when the caller gives no
  // hashes. Without hashes, each non-empty slot goes straight to the text comparison.
  uint32_t nameHash = hashes == NULL ? 0 : tarvosaUTF8_textHash(&nt) | 1u;
  for (int32_t i = 0; table != NULL && i < tarvosaArray_length(table); i++) {
    tarvosaScheduler_poll(ct);
    // Slots can hold wrappers, so the method is unwrapped before it is compared, and slots that
    // yield no method are skipped. The result is the slot's index in the table, not the method,
    // and is -1 if nothing matches or the table is NULL.
    TarvosaObject method = tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, i));
    if (method == NULL ||
        (hashes != NULL && !tarvosaClass_slotMayMatch(ct, hashes, i, method, nameHash)))
      continue;
    // Passing the hash filter only makes a slot a candidate, since different names can share a
    // hash and the hash leaves out the signature. The texts decide.
    if (tarvosaClass_methodMatchesTexts(ct, method, &nt, &st)) return i;
  }
  return -1;
}

int32_t tarvosaClass_findMethodInTable(TarvosaThreadContext* ct, TarvosaObject table,
                                       TarvosaUTF8 name, TarvosaUTF8 signature) {
  return tarvosaClass_findMethodInHashedTable(ct, table, name, signature, NULL);
}

int32_t tarvosaClass_findMethod(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                const char* signature, TarvosaObject* method) {
  *method = tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(cls), name, signature);
  // On failure *method has been set to NULL and the error is pending in the thread context, so
  // callers can test either the code or the result.
  if (*method != NULL) return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_NO_SUCH_METHOD, "%C.%s%s", cls, name, signature);
}

int32_t tarvosaClass_findField(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                               const char* signature, TarvosaObject* field) {
  *field = tarvosaClass_findMemberInList(ct, tarvosaClass_firstField(cls), name, signature);
  if (*field != NULL) return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_NO_SUCH_FIELD, "%C.%s %s", cls, name, signature);
}

int32_t tarvosaClass_checkFieldIndex(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                     const char* signature, int32_t wordIndex) {
  TarvosaObject field = NULL;
  int32_t code = tarvosaClass_findField(ct, cls, name, signature, &field);
  if (code != 0) return code;
  // The field's value word counts bytes while the caller counts 4-byte words: a stored 12 is word
  // index 3. The error message below gives both numbers as word indices.
  int32_t actual = static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE) / 4);
  if (actual == wordIndex) return 0;
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASSES_INIT, "%N offset is %d, expected %d",
                               field, actual, wordIndex);
}

int32_t tarvosaClass_compareMembers(TarvosaThreadContext* ct, TarvosaObject a, TarvosaObject b) {
  TarvosaUTF8 na, sa, nb, sb;
  tarvosaClass_getMemberNameAndSignature(ct, a, &na, &sa);
  tarvosaClass_getMemberNameAndSignature(ct, b, &nb, &sb);
  int32_t order = tarvosaUTF8_compare(ct, na, nb);
  // The signature only breaks ties between equal names, so overloads end up next to each other in
  // an ordering built on this.
  return order != 0 ? order : tarvosaUTF8_compare(ct, sa, sb);
}

// The strict counterpart of tarvosaClass_methodMatchesTexts: a signature-polymorphic method gets
// no special treatment and must have exactly this descriptor.
int32_t tarvosaClass_hasNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                         const TarvosaUTF8Text* name,
                                         const TarvosaUTF8Text* signature) {
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, member, &n, &s);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, n);
  if (nt.length != name->length || !tarvosaUTF8_sameText(ct, &nt, name)) return 0;
  TarvosaUTF8Text st = tarvosaUTF8_text(ct, s);
  return tarvosaUTF8_sameText(ct, &st, signature);
}

// Hashes the name alone, so all overloads share one value. tarvosaClass_findMethodInHashedTable
// also sets the low bit of its hash, so the two are comparable only after the same change here.
uint32_t tarvosaClass_memberNameHash(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &signature);
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, name);
  return tarvosaUTF8_textHash(&text);
}

// Compares texts instead of pool indices, because a and b may belong to classes with different
// constant pools, where equal indices mean nothing.
int32_t tarvosaClass_sameNameAndSignature(TarvosaThreadContext* ct, TarvosaObject a,
                                          TarvosaObject b) {
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, b, &n, &s);
  TarvosaUTF8Text nt = tarvosaUTF8_text(ct, n), st = tarvosaUTF8_text(ct, s);
  return tarvosaClass_hasNameAndSignature(ct, a, &nt, &st);
}

// Returns 1 if another native method of the same class has this name, whatever its signature.
// Overloads that are not native do not count.
int32_t tarvosaClass_isOverloadedNative(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  for (TarvosaObject m = tarvosaClass_firstMethod(tarvosaClass_memberClass(method)); m != NULL;
       m = tarvosaClass_nextMember(m)) {
    // Without the identity test a native method would match itself and always appear overloaded.
    if (m == method || !(tarvosaClass_memberFlags(m) & ACC_NATIVE)) continue;
    TarvosaUTF8 n, s;
    tarvosaClass_getMemberNameAndSignature(ct, m, &n, &s);
    if (tarvosaUTF8_equals(ct, n, name)) return 1;
  }
  return 0;
}

// ---- Packed lists and per-member tables ---------------------------------------------------------

int32_t tarvosaClass_packedCount(TarvosaThreadContext* ct, TarvosaObject record, int32_t word) {
  // The word has two forms. A reference leads to a char array with one index per element; a plain
  // word holds up to two 16-bit indices itself. The field's kind must be tested first, as the bits
  // alone do not tell them apart.
  if (tarvosaClasses_isRefField(ct, record, word)) {
    TarvosaObject array = tarvosaClass_objectAt(record, word);
    return array == NULL ? 0 : tarvosaArray_length(array);
  }
  uint32_t packed = tarvosaClass_wordAt(record, word);
  // The first index sits in the low half and 0 means no index: 0 counts as none, 0x00000005 as one
  // and 0x00070005 as two, with 5 first and 7 second.
  return packed == 0 ? 0 : packed < 0x10000 && (packed & 0xFFFF) != 0 ? 1 : 2;
}

int32_t tarvosaClass_packedAt(TarvosaThreadContext* ct, TarvosaObject record, int32_t word,
                              int32_t i) {
  if (tarvosaClasses_isRefField(ct, record, word)) {
    return static_cast<int32_t>(tarvosaArray_getChar(tarvosaClass_objectAt(record, word), i));
  }
  uint32_t packed = tarvosaClass_wordAt(record, word);
  // There is no range check in the packed form, where every i other than 0 selects the high half.
  // i must therefore be below tarvosaClass_packedCount.
  return static_cast<int32_t>(i == 0 ? packed & 0xFFFF : packed >> 16);
}

int32_t tarvosaClass_numDeclaredExceptions(TarvosaThreadContext* ct, TarvosaObject method) {
  // A shortened record without this word counts as declaring no exceptions, and its throws word is
  // not read.
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return 0;
  return tarvosaClass_packedCount(ct, method, TARVOSA_METHOD_THROWS);
}
int32_t tarvosaClass_getDeclaredExceptionIndex(TarvosaThreadContext* ct, TarvosaObject method,
                                               int32_t i) {
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return 0;
  return tarvosaClass_packedAt(ct, method, TARVOSA_METHOD_THROWS, i);
}
int32_t tarvosaClass_numInterfaces(TarvosaThreadContext* ct, TarvosaObject cls) {
  return tarvosaClass_packedCount(ct, cls, TARVOSA_CLASS_INTERFACES);
}
int32_t tarvosaClass_getInterfaceIndex(TarvosaThreadContext* ct, TarvosaObject cls, int32_t i) {
  return tarvosaClass_packedAt(ct, cls, TARVOSA_CLASS_INTERFACES, i);
}

// Heap code keeps a short[] of 4 per entry; image code the compressed numbers after the bytecode.
// The cursor is an index into the short[], or the position in the image code data.
int32_t tarvosaClass_exceptionTableLength(TarvosaThreadContext* ct, TarvosaObject method,
                                          int32_t* cursor) {
  *cursor = 0;
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & ACC_NATIVE) return 0;
  // Records made at run time have every word; an image record may end before the tables.
  const uint8_t* code = NULL;
  if (flags & ACC_IN_IMAGE) {
    if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return 0;
    code = tarvosaClass_methodCodeData(ct, method);
  }
  // Bytecode on the heap takes precedence even for a method from the image, and its exception
  // table is then taken from the heap as well.
  if (code == NULL || tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) != NULL) {
    TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_EXCEPTION_TABLE);
    return table == NULL ? 0 : tarvosaArray_length(table) / 4;
  }
  // The image data starts with the bytecode length, followed by the bytecode and the entry count.
  // If the length is 10 and takes one byte, the cursor goes to 1, then to 11, where the count is
  // read. It is left on the first value of the first entry.
  int32_t length = tarvosaClassReader_readCompressedNumber(cursor, code);
  *cursor += length;
  return tarvosaClassReader_readCompressedNumber(cursor, code);
}

// Needs the cursor that tarvosaClass_exceptionTableLength set, and may be called at most as many
// times as the count it returned. Each call moves the cursor past four values.
void tarvosaClass_nextExceptionTableEntry(TarvosaThreadContext* ct, TarvosaObject method,
                                          int32_t* cursor, TarvosaExceptionEntry* entry) {
  int32_t values[4];
  const uint8_t* code = tarvosaClass_methodCodeData(ct, method);
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_EXCEPTION_TABLE);
  // This must choose the same source as tarvosaClass_exceptionTableLength, because the cursor is
  // an array index for one and a byte position for the other.
  int32_t heapCode = code == NULL || tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) != NULL;
  for (int32_t k = 0; k < 4; k++) {
    values[k] = heapCode ? static_cast<int32_t>(tarvosaArray_getChar(table, (*cursor)++))
                         : tarvosaClassReader_readCompressedNumber(cursor, code);
  }
  *entry = TarvosaExceptionEntry{values[0], values[1], values[2], values[3]};
}

int32_t tarvosaClass_localVariableTableLength(TarvosaThreadContext* ct, TarvosaObject method,
                                              int32_t* cursor) {
  *cursor = 0;
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_LOCAL_VARIABLE_TYPES)) return 0;
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_LOCAL_VARIABLES);
  // A heap table has five chars per variable, so 10 elements are 2 variables. The cursor stays 0,
  // the index of the first value.
  if (table != NULL) return tarvosaArray_length(table) / 5;
  int32_t offset =
      static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_IMAGE_LOCAL_VARIABLES));
  // Offset 0 means that the image has no table for this method. Other offsets count from the start
  // of the class's image data, not from the method's code.
  if (offset == 0) return 0;
  *cursor = offset;
  const uint8_t* data =
      tarvosaCPool_romClassData(ct, tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL));
  return tarvosaClassReader_readCompressedNumber(cursor, data);
}

// Hands out single values, not whole entries: a heap table takes five calls per variable.
// tarvosaClass_localVariableTableLength must have set the cursor first.
int32_t tarvosaClass_nextLocalVariableTableValue(TarvosaThreadContext* ct, TarvosaObject method,
                                                 int32_t* cursor) {
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_LOCAL_VARIABLES);
  if (table != NULL) return static_cast<int32_t>(tarvosaArray_getChar(table, (*cursor)++));
  const uint8_t* data =
      tarvosaCPool_romClassData(ct, tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL));
  return tarvosaClassReader_readCompressedNumber(cursor, data);
}

int32_t tarvosaClass_codeLength(TarvosaThreadContext* ct, TarvosaObject method) {
  // -1 means that there is no bytecode to measure, which keeps such methods distinct from a length
  // of 0.
  if (tarvosaClass_memberFlags(method) & (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY)) return -1;
  TarvosaObject code = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  if (code != NULL) return tarvosaArray_length(code);
  const uint8_t* data = tarvosaClass_methodCodeData(ct, method);
  if (data == NULL) return -1;
  int32_t pos = 0;
  // The image data opens with the bytecode length, the same number that
  // tarvosaClass_exceptionTableLength uses to step over the code.
  return tarvosaClassReader_readCompressedNumber(&pos, data);
}

// The call-site array of word 14 holds the jsr return-address records, made by the class reader's
// tarvosaClassReader_prepareJsrAndCallSites.
TarvosaObject tarvosaClass_jsrReturnAddress(TarvosaObject method, int32_t i) {
  // The count is 0 when the record has no call-site array, so this test also keeps a NULL array
  // from being indexed.
  if (i < 0 || i >= tarvosaClass_jsrReturnAddressCount(method)) return NULL;
  return tarvosaArray_getRef(tarvosaClass_objectAt(method, TARVOSA_METHOD_CALL_SITES), i);
}

int32_t tarvosaClass_jsrReturnAddressCount(TarvosaObject method) {
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return 0;
  // An abstract method is answered before its call-site word is read, so that word is never taken
  // for an array here.
  if (tarvosaClass_memberFlags(method) & ACC_ABSTRACT) return 0;
  TarvosaObject sites = tarvosaClass_objectAt(method, TARVOSA_METHOD_CALL_SITES);
  return sites == NULL ? 0 : tarvosaArray_length(sites);
}

// ---- Names as strings ---------------------------------------------------------------------------

TarvosaObject tarvosaClass_getNameString(TarvosaThreadContext* ct, TarvosaObject cls) {
  return tarvosaString_fromUTF8Ex(ct, 1, tarvosaClass_name(cls), NULL, 0, -1);
}

TarvosaObject tarvosaClass_qualifiedMemberString(TarvosaThreadContext* ct, TarvosaObject cls,
                                                 const char* name, const char* signature) {
  // Name and signature are joined without a separator: "run" and "()V" become "run()V" after the
  // class and the dot.
  return tarvosaString_format(ct, "%C.%s%s", cls, name, signature);
}

TarvosaObject tarvosaClass_memberNameString(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaUTF8 name, signature;
  // A NULL member gives the text "null", so callers can put the result in a message without a test
  // of their own.
  if (member == NULL) return tarvosaString_fromCString(ct, "null");
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &signature);
  return tarvosaUTF8_toString(ct, name);
}
