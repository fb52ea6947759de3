// Constant pools, member side: resolution of field, method and interface-method references, the
// members of a class by name, pushes and patches.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/hooks.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"

// What a member search looks for: the name and descriptor as UTF-8 references or as C text.
struct MemberQuery {
  int32_t kind;
  TarvosaUTF8 name, descriptor;
  const char* cName;
  const char* cDescriptor;
  TarvosaObject accessor;  // the class whose access counts, NULL: any
  int32_t sawInaccessible;
  TarvosaUTF8Text nameText, descriptorText;  // of name and descriptor, read once per search
  int32_t outOfStack;                        // the search gave up: the native stack ran out
  uint32_t nameHash;                         // of the name's text, for the member indexes
};

static int32_t matches(TarvosaThreadContext* ct, const MemberQuery* q, TarvosaObject member) {
  if (q->cName != NULL) {
    if (q->kind != TARVOSA_MEMBER_KIND_FIELD &&
        tarvosaClass_methodArgSlots(ct, member) == TARVOSA_ARG_SLOTS_POLYMORPHIC &&
        q->cDescriptor[0] == '(') {
      TarvosaUTF8 name, signature;
      tarvosaClass_getMemberNameAndSignature(ct, member, &name, &signature);
      return tarvosaUTF8_compareCString(ct, name, q->cName) == 0;
    }
    return tarvosaClass_memberMatches(ct, member, q->cName, q->cDescriptor);
  }
  if (q->kind == TARVOSA_MEMBER_KIND_FIELD)
    return tarvosaClass_hasNameAndSignature(ct, member, &q->nameText, &q->descriptorText);
  return tarvosaClass_methodMatchesTexts(ct, member, &q->nameText, &q->descriptorText);
}

// A superinterface's static and private methods are no members of its subtypes: an interface
// method is looked up past them (a static one there stands in the way of an inherited default).
static bool isInheritedFrom(const MemberQuery* q, TarvosaObject member, int32_t depth) {
  return depth == 0 || q->kind != TARVOSA_MEMBER_KIND_INTERFACE_METHOD ||
         (tarvosaClass_memberFlags(member) & (ACC_STATIC | ACC_PRIVATE)) == 0;
}

// Whether member is the one searched for, the class at the depth of superinterfaces given; an
// inaccessible match is noted and passed.
static bool accepts(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject member, int32_t depth) {
  if (!matches(ct, q, member) || !isInheritedFrom(q, member, depth)) return false;
  if (q->accessor == NULL || tarvosaClass_isMemberAccessible(ct, member, q->accessor)) return true;
  q->sawInaccessible = 1;
  return false;
}

static TarvosaObject firstMember(int32_t kind, TarvosaObject cls) {
  return kind == TARVOSA_MEMBER_KIND_FIELD ? tarvosaClass_firstField(cls)
                                           : tarvosaClass_firstMethod(cls);
}

// ---- Member indexes -----------------------------------------------------------------------------

// A class of many members keeps an index of its lists by name, made at its first search: for
// each list of enough members an open-addressed table probed linearly from the name's hash, at
// most two thirds full. Members of one name lie along one probe run in list order, so a search
// meets them in the order of the list. The index is a word array: the field table's size, the
// field table, the method table, and the class it was made for. Its tables hold addresses, which
// cost the collector no scan: the members and the class live as long as the class's extra record
// that holds the index. A member's address (a block's) carries the top bits of its name's hash in
// its low bits, which pass most other names unread. Redefinition takes the new class's extra
// record, which drops the index; the class word refuses an index made for another class.
constexpr int32_t INDEX_MIN_MEMBERS = 16;
constexpr TarvosaWord INDEX_TAG_MASK = TARVOSA_BLOCK_BYTES - 1;
constexpr int INDEX_TAG_SHIFT = 27;

static TarvosaWord indexTag(uint32_t nameHash) {
  return (nameHash >> INDEX_TAG_SHIFT) & INDEX_TAG_MASK;
}

// The slots of the table of a list that starts at first: 0 for a short list.
static int32_t tableSlots(TarvosaObject first) {
  int32_t count = 0;
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) count++;
  if (count < INDEX_MIN_MEMBERS) return 0;
  int32_t slots = INDEX_MIN_MEMBERS * 2;
  while (slots < count + count / 2) slots *= 2;
  return slots;
}

static void fillTable(TarvosaThreadContext* ct, TarvosaObject index, int32_t at0, int32_t slots,
                      TarvosaObject first) {
  uint32_t mask = static_cast<uint32_t>(slots - 1);
  for (TarvosaObject m = first; slots > 0 && m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    uint32_t hash = tarvosaClass_memberNameHash(ct, m), at = hash & mask;
    while (tarvosaArray_getWord(index, at0 + static_cast<int32_t>(at)) != 0) at = (at + 1) & mask;
    TARVOSA_ASSERT((tarvosaGC_toWord(m) & INDEX_TAG_MASK) == 0);
    tarvosaArray_setWord(index, at0 + static_cast<int32_t>(at),
                         tarvosaGC_toWord(m) | indexTag(hash));
  }
}

// The class's extra record, made when it has none; NULL when memory is short.
static TarvosaObject extraRecord(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject extra = tarvosaClass_objectAt(cls, TARVOSA_CLASS_EXTRA);
  if (extra != NULL) return extra;
  tarvosaGC_pushRoot(ct, cls);
  extra = tarvosaClasses_allocRefRecord(ct, TARVOSA_EXTRA_WORDS, 1);
  tarvosaGC_popRoot(ct);
  if (extra != NULL) tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_EXTRA, extra);
  return extra;
}

// A new index of a class whose lists are complete, when a list is long enough; NULL otherwise or
// when memory is short.
static TarvosaObject newMemberIndex(TarvosaThreadContext* ct, TarvosaObject cls) {
  int32_t state = tarvosaClass_state(cls);
  if (state < TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED || state > TARVOSA_CLASS_STATE_INITIALIZED)
    return NULL;
  int32_t fields = tableSlots(tarvosaClass_firstField(cls));
  int32_t methods = tableSlots(tarvosaClass_firstMethod(cls));
  if (fields == 0 && methods == 0) return NULL;
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject index = tarvosaAlloc_allocIntArray(ct, fields + methods + 2);
  tarvosaGC_pushRoot(ct, index);
  TarvosaObject extra = index == NULL ? NULL : extraRecord(ct, cls);
  tarvosaAlloc_restoreArea(ct, area);
  if (extra != NULL) {
    tarvosaArray_setWord(index, 0, static_cast<TarvosaWord>(fields));
    fillTable(ct, index, 1, fields, tarvosaClass_firstField(cls));
    fillTable(ct, index, 1 + fields, methods, tarvosaClass_firstMethod(cls));
    tarvosaArray_setWord(index, fields + methods + 1, tarvosaGC_toWord(cls));
    tarvosaGC_setRefField(ct, extra, TARVOSA_EXTRA_MEMBER_INDEX, index);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return extra == NULL ? NULL : index;
}

static TarvosaObject memberIndex(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject extra = tarvosaClass_objectAt(cls, TARVOSA_CLASS_EXTRA);
  TarvosaObject index =
      extra == NULL ? NULL : tarvosaClass_objectAt(extra, TARVOSA_EXTRA_MEMBER_INDEX);
  if (index != NULL &&
      tarvosaArray_getWord(index, tarvosaArray_length(index) - 1) == tarvosaGC_toWord(cls))
    return index;
  return newMemberIndex(ct, cls);
}

// The first member of kind's table in index that the search accepts; *searched is 0 when the
// list has no table.
static TarvosaObject searchIndex(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject index,
                                 int32_t depth, int32_t* searched) {
  int32_t fields = static_cast<int32_t>(tarvosaArray_getWord(index, 0));
  bool field = q->kind == TARVOSA_MEMBER_KIND_FIELD;
  int32_t at0 = field ? 1 : 1 + fields;
  int32_t slots = field ? fields : tarvosaArray_length(index) - 2 - fields;
  *searched = slots > 0;
  uint32_t mask = static_cast<uint32_t>(slots - 1);
  TarvosaWord tag = indexTag(q->nameHash);
  TarvosaObject found = NULL;
  tarvosaGC_pushRoot(ct, index);
  for (uint32_t at = q->nameHash & mask; slots > 0; at = (at + 1) & mask) {
    tarvosaScheduler_poll(ct);
    TarvosaWord word = tarvosaArray_getWord(index, at0 + static_cast<int32_t>(at));
    if (word == 0) break;
    if ((word & INDEX_TAG_MASK) != tag) continue;
    TarvosaObject member = tarvosaGC_toBlock(word & ~INDEX_TAG_MASK);
    if (accepts(ct, q, member, depth)) {
      found = member;
      break;
    }
  }
  tarvosaGC_popRoot(ct);
  return found;
}

// The first member of one class's own list that the search accepts (see accepts).
static TarvosaObject searchList(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject cls,
                                int32_t depth) {
  TarvosaObject index = memberIndex(ct, cls);
  int32_t searched = 0;
  TarvosaObject found = index == NULL ? NULL : searchIndex(ct, q, index, depth, &searched);
  if (searched) return found;
  for (TarvosaObject m = firstMember(q->kind, cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    if (accepts(ct, q, m, depth)) return m;
  }
  return NULL;
}

static TarvosaObject searchClass(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject cls,
                                 int32_t depth);

// Declared interfaces, recursively (fields and interface methods).
static TarvosaObject searchInterfaces(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject cls,
                                      int32_t depth) {
  int32_t count = tarvosaClass_numInterfaces(ct, cls);
  for (int32_t i = 0; i < count; i++) {
    TarvosaObject iface = NULL;
    if (tarvosaClass_resolveInterface(ct, cls, i, 0, &iface) != 0) {
      tarvosaError_clear(ct);
      continue;
    }
    TarvosaObject found = searchClass(ct, q, iface, depth + 1);
    if (found != NULL) return found;
  }
  return NULL;
}

// Object's public instance method, which an interface method reference meets before any
// superinterface's method (the super class of an interface is Object).
static TarvosaObject searchObjectOf(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject iface) {
  TarvosaObject object = tarvosaClass_getSuperclassOrNull(ct, iface);
  TarvosaObject found = object == NULL ? NULL : searchList(ct, q, object, 0);
  if (found == NULL || (tarvosaClass_memberFlags(found) & (ACC_PUBLIC | ACC_STATIC)) != ACC_PUBLIC)
    return NULL;
  return found;
}

// The class and its super classes; gives up when the native stack runs out.
static TarvosaObject searchClass(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject cls,
                                 int32_t depth) {
  for (; cls != NULL; cls = tarvosaClass_getSuperclassOrNull(ct, cls)) {
    if (tarvosaThread_nativeStackExhausted(ct)) {
      q->outOfStack = 1;
      return NULL;
    }
    TarvosaObject found = searchList(ct, q, cls, depth);
    if (found == NULL && depth == 0 && q->kind == TARVOSA_MEMBER_KIND_INTERFACE_METHOD)
      found = searchObjectOf(ct, q, cls);
    if (found == NULL && q->kind != TARVOSA_MEMBER_KIND_METHOD)
      found = searchInterfaces(ct, q, cls, depth);
    if (found != NULL) return found;
    // An interface's super class, Object, counts for its public instance methods alone.
    if (q->kind == TARVOSA_MEMBER_KIND_INTERFACE_METHOD && tarvosaClass_isInterface(cls))
      return NULL;
  }
  return NULL;
}

// Default and copied interface methods are found through the method table.
static TarvosaObject searchTable(TarvosaThreadContext* ct, const MemberQuery* q,
                                 TarvosaObject cls) {
  TarvosaObject table = tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
  if (table == NULL || q->cName != NULL) return NULL;
  int32_t at = tarvosaClass_findMethodInTable(ct, table, q->name, q->descriptor);
  return at < 0 ? NULL : tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, at));
}

static TarvosaObject findMember(TarvosaThreadContext* ct, MemberQuery* q, TarvosaObject cls) {
  if (q->cName != NULL) {
    TarvosaUTF8Text text = {reinterpret_cast<const uint8_t*>(q->cName), NULL,
                            static_cast<int32_t>(strlen(q->cName))};
    q->nameHash = tarvosaUTF8_textHash(&text);
  } else {
    q->nameHash = tarvosaUTF8_textHash(&q->nameText);
  }
  TarvosaObject found = searchClass(ct, q, cls, 0);
  if (found == NULL && q->kind != TARVOSA_MEMBER_KIND_FIELD && !q->outOfStack)
    found = searchTable(ct, q, cls);
  return found;
}

// A search the native stack cut short finds nothing, but the member may well be there.
static int32_t notSearched(TarvosaThreadContext* ct) {
  return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, "native stack overflow");
}

// ---- Resolution of references -------------------------------------------------------------------

static int32_t checkKind(TarvosaThreadContext* ct, int32_t kind, TarvosaObject cls) {
  int32_t isInterface = tarvosaClass_isInterface(cls);
  if (kind == TARVOSA_MEMBER_KIND_METHOD && isInterface) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
                                 "Expected %s but found %s %C", "class", "interface", cls);
  }
  if (kind == TARVOSA_MEMBER_KIND_INTERFACE_METHOD && !isInterface) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_INCOMPATIBLE_CLASS_CHANGE,
                                 "Expected %s but found %s %C", "interface", "class", cls);
  }
  return 0;
}

// The class half of a reference: a Class entry, or in the position form an image class.
static int32_t referencedClass(TarvosaThreadContext* ct, TarvosaObject pool, uint32_t classHalf,
                               TarvosaObject* cls) {
  if ((classHalf & TARVOSA_CPOOL_POSITION_FORM) &&
      tarvosaArray_length(pool) < TARVOSA_CPOOL_POSITION_FORM_LIMIT) {
    TarvosaObject owner = tarvosaObject_class(pool);
    return tarvosaLoader_loadClass(ct, tarvosaClass_loader(owner), TarvosaUTF8{NULL, -1},
                                   static_cast<int32_t>(classHalf & 0x7FFF), cls);
  }
  int32_t code = tarvosaCPool_resolveClassEntry(ct, pool, static_cast<int32_t>(classHalf), cls);
  return tarvosaCPool_toNoClassDefFoundError(ct, pool, static_cast<int32_t>(classHalf), code);
}

static TarvosaObject memberAtPosition(TarvosaThreadContext* ct, int32_t kind, TarvosaObject cls,
                                      int32_t position) {
  TARVOSA_UNUSED(ct);
  TarvosaObject member = firstMember(kind, cls);
  for (int32_t i = 0; member != NULL && i < position; i++) member = tarvosaClass_nextMember(member);
  return member;
}

static int32_t polymorphicIndex(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaObject table = ct->vm->polymorphicMethods;
  for (int32_t i = 0; table != NULL && i < tarvosaArray_length(table); i++) {
    if (tarvosaArray_getRef(table, i) == method) return i;
  }
  return -1;
}

// A class the verifier may still read keeps the symbolic form of a member entry aside when the
// entry is resolved before the class is initialised (reflection on the constant pool does that).
// Without room for it the entry stays unknown to the verifier, which then refuses the class.
static void keepSymbolicRef(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  TarvosaObject owner = tarvosaObject_class(pool);
  if (owner == NULL || (tarvosaClass_flags(owner) & ACC_CLASS_IN_ROM) ||
      tarvosaClass_state(owner) >= TARVOSA_CLASS_STATE_INITIALIZING)
    return;
  tarvosaGC_pushRoot(ct, pool);
  TarvosaObject extra = extraRecord(ct, owner);
  TarvosaObject table =
      extra == NULL ? NULL : tarvosaClass_objectAt(extra, TARVOSA_EXTRA_SYMBOLIC_REFS);
  if (extra != NULL && table == NULL) {
    tarvosaGC_pushRoot(ct, extra);
    table = tarvosaClasses_newIntArray(ct, tarvosaCPool_size(pool));
    tarvosaGC_popRoot(ct);
    if (table != NULL) tarvosaGC_setRefField(ct, extra, TARVOSA_EXTRA_SYMBOLIC_REFS, table);
  }
  if (table != NULL)
    tarvosaArray_setInt(table, index, static_cast<int32_t>(tarvosaCPool_raw(pool, index)));
  tarvosaGC_popRoot(ct);
}

int32_t tarvosaCPool_symbolicMemberRef(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                       TarvosaWord* raw) {
  TarvosaWord word = tarvosaCPool_raw(pool, index);
  if (!tarvosaCPool_isResolved(ct, pool, index) &&
      (word < TARVOSA_CPOOL_POLYMORPHIC ||
       tarvosaCPool_size(pool) >= TARVOSA_CPOOL_POLYMORPHIC_LIMIT)) {
    *raw = word;
    return 1;
  }
  TarvosaObject owner = tarvosaObject_class(pool);
  TarvosaObject extra = owner == NULL ? NULL : tarvosaClass_objectAt(owner, TARVOSA_CLASS_EXTRA);
  TarvosaObject table =
      extra == NULL ? NULL : tarvosaClass_objectAt(extra, TARVOSA_EXTRA_SYMBOLIC_REFS);
  *raw = table == NULL ? 0 : static_cast<TarvosaWord>(tarvosaArray_getInt(table, index));
  return *raw != 0;
}

// A signature-polymorphic method keeps its raw form, so that each call site keeps its descriptor.
static void storeResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                          TarvosaObject member, int32_t kind) {
  tarvosaGC_pushRoot(ct, member);
  keepSymbolicRef(ct, pool, index);
  tarvosaGC_popRoot(ct);
  if (kind == TARVOSA_MEMBER_KIND_FIELD) {
    tarvosaCPool_setResolved(ct, pool, index, member);
    return;
  }
  if (tarvosaClass_methodArgSlots(ct, member) != TARVOSA_ARG_SLOTS_POLYMORPHIC) {
    tarvosaCPool_setResolved(ct, pool, index, tarvosaClass_methodWrapper(member));
    return;
  }
  int32_t table = polymorphicIndex(ct, member);
  if (table < 0 || tarvosaCPool_size(pool) >= TARVOSA_CPOOL_POLYMORPHIC_LIMIT) return;
  int32_t words = tarvosaCPool_methodRefArgWords(ct, pool, index);
  if (words < 0 || words > TARVOSA_POLYMORPHIC_MAX_ARG_WORDS)
    words = TARVOSA_POLYMORPHIC_MAX_ARG_WORDS;
  TarvosaWord raw = tarvosaCPool_raw(pool, index);
  tarvosaCPool_setRaw(pool, index,
                      TARVOSA_CPOOL_POLYMORPHIC | (static_cast<uint32_t>(words) << 20) |
                          (static_cast<uint32_t>(table) << 16) | (raw & 0xFFFF));
}

static int32_t notFound(TarvosaThreadContext* ct, const MemberQuery* q, TarvosaObject cls,
                        TarvosaObject owner) {
  int32_t code = q->sawInaccessible                     ? TARVOSA_ERROR_ILLEGAL_ACCESS
                 : q->kind == TARVOSA_MEMBER_KIND_FIELD ? TARVOSA_ERROR_NO_SUCH_FIELD
                                                        : TARVOSA_ERROR_NO_SUCH_METHOD;
  return tarvosaClass_setError(ct, code, "%C.%U %U needed by '%C'", cls, q->name.array,
                               q->name.index, q->descriptor.array, q->descriptor.index, owner);
}

static int32_t resolveRaw(TarvosaThreadContext* ct, int32_t kind, TarvosaObject pool, int32_t index,
                          TarvosaObject* member) {
  if (tarvosaThread_checkCStack(ct) != 0) return ct->vmErrorCode;
  TarvosaWord raw = tarvosaCPool_raw(pool, index);
  TarvosaObject cls = NULL;
  int32_t code = referencedClass(ct, pool, raw >> 16, &cls);
  // A class whose initialiser failed still resolves; initialising it gives the error.
  if (code == 0 && cls != NULL && tarvosaClass_failedLinking(cls))
    code = tarvosaClass_checkErrorState(ct, cls);
  if (code == 0 && cls == NULL)
    code = tarvosaError_set(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "unknown class");
  if (code == 0) code = checkKind(ct, kind, cls);
  if (code != 0) return code;
  if ((raw >> 16) & TARVOSA_CPOOL_POSITION_FORM &&
      tarvosaArray_length(pool) < TARVOSA_CPOOL_POSITION_FORM_LIMIT) {
    *member = memberAtPosition(ct, kind, cls, static_cast<int32_t>(raw & 0xFFFF));
    return *member != NULL ? 0
                           : tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                                   "bad member position in '%C'", cls);
  }
  MemberQuery q = {kind, {NULL, -1}, {NULL, -1}, NULL, NULL, tarvosaObject_class(pool),
                   0,    {},         {},         0,    0};
  tarvosaCPool_getNameAndType(ct, pool, static_cast<int32_t>(raw & 0xFFFF), &q.name, &q.descriptor);
  q.nameText = tarvosaUTF8_text(ct, q.name);
  q.descriptorText = tarvosaUTF8_text(ct, q.descriptor);
  tarvosaGC_pushRoot(ct, cls);
  *member = findMember(ct, &q, cls);
  tarvosaGC_popRoot(ct);
  if (*member != NULL) return 0;
  return q.outOfStack ? notSearched(ct) : notFound(ct, &q, cls, tarvosaObject_class(pool));
}

int32_t tarvosaCPool_resolveMemberRef(TarvosaThreadContext* ct, int32_t kind, TarvosaObject pool,
                                      int32_t index, TarvosaObject* member) {
  *member = NULL;
  if (!tarvosaCPool_hasTag(pool, index, kind)) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                 "bad member entry %d in CPool of '%C'", index,
                                 tarvosaObject_class(pool));
  }
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    TarvosaObject ref = tarvosaCPool_resolvedRef(pool, index);
    *member = kind == TARVOSA_MEMBER_KIND_FIELD ? ref : tarvosaClass_wrapperMethod(ref);
    return 0;
  }
  if (tarvosaCPool_isPolymorphicForm(pool, index)) {
    TarvosaWord raw = tarvosaCPool_raw(pool, index);
    *member = tarvosaArray_getRef(ct->vm->polymorphicMethods, (raw >> 16) & 0xF);
    return 0;
  }
  // As for a class entry: what resolution makes, lasting or not, is the VM's and goes where its
  // lasting objects go, never into a scope the caller runs in.
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  tarvosaGC_pushRoot(ct, pool);
  int32_t code = resolveRaw(ct, kind, pool, index, member);
  if (code == 0) storeResolved(ct, pool, index, *member, kind);
  tarvosaGC_popRoot(ct);
  tarvosaAlloc_restoreArea(ct, area);
  return code;
}

int32_t tarvosaCPool_resolveMemberRefChecked(TarvosaThreadContext* ct, int32_t kind,
                                             TarvosaObject pool, int32_t index,
                                             TarvosaObject* member) {
  int32_t code = tarvosaCPool_resolveMemberRef(ct, kind, pool, index, member);
  if (code != 0) return code;
  TarvosaObject cls = tarvosaClass_memberClass(*member);
  if (cls == NULL) code = tarvosaError_set(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "unknown class");
  else if (tarvosaClass_failedLinking(cls)) code = tarvosaClass_checkErrorState(ct, cls);
  if (code != 0) *member = NULL;
  return code;
}

int32_t tarvosaClass_lookupMember(TarvosaThreadContext* ct, int32_t kind, TarvosaObject cls,
                                  const char* name, const char* signature, TarvosaObject* member) {
  MemberQuery q = {kind, {NULL, -1}, {NULL, -1}, name, signature, NULL, 0, {}, {}, 0, 0};
  *member = findMember(ct, &q, cls);
  if (*member != NULL) return 0;
  if (q.outOfStack) return notSearched(ct);
  int32_t code = kind == TARVOSA_MEMBER_KIND_FIELD ? TARVOSA_ERROR_NO_SUCH_FIELD
                                                   : TARVOSA_ERROR_NO_SUCH_METHOD;
  return tarvosaClass_setError(ct, code, "%C.%s %s", cls, name, signature);
}

// ---- Pushes and patches ----------------------------------------------------------------------

// A reference constant resolved by resolve, or its failure thrown.
typedef int32_t (*TarvosaResolver)(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                   TarvosaObject* ref);
static void pushResolved(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                         TarvosaResolver resolve) {
  TarvosaObject ref = NULL;
  if (resolve(ct, pool, index, &ref) != 0) tarvosaHooks_throw(ct, tarvosaError_toException(ct));
  tarvosaInterpreter_pushRef(ct, ref);
}

int32_t tarvosaCPool_push(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  int32_t tag = index > 0 && index < tarvosaCPool_size(pool) ? tarvosaCPool_getTag(pool, index) : 0;
  switch (tag) {
    case TARVOSA_CONSTANT_INTEGER:
    case TARVOSA_CONSTANT_FLOAT:
      tarvosaInterpreter_pushInt(ct, tarvosaCPool_getInt(pool, index));
      return tag;
    case TARVOSA_CONSTANT_LONG:
    case TARVOSA_CONSTANT_DOUBLE:
      tarvosaInterpreter_pushInt(ct, tarvosaCPool_getInt(pool, index + 1));
      tarvosaInterpreter_pushInt(ct, tarvosaCPool_getInt(pool, index));
      return tag;
    case TARVOSA_CONSTANT_CLASS:
    case TARVOSA_CONSTANT_ROM_CLASS:
      tarvosaInterpreter_pushRef(ct, tarvosaCPool_getLinkedClassOrThrow(ct, pool, index));
      return tag;
    case TARVOSA_CONSTANT_STRING:
      pushResolved(ct, pool, index, tarvosaCPool_resolveString);
      return tag;
    case TARVOSA_CONSTANT_METHOD_HANDLE:
      pushResolved(ct, pool, index, tarvosaHooks_engine.resolveMethodHandle);
      return tag;
    case TARVOSA_CONSTANT_METHOD_TYPE:
      pushResolved(ct, pool, index, tarvosaHooks_engine.resolveMethodType);
      return tag;
    default:
      tarvosaError_setString(
          ct, TARVOSA_ERROR_UNKNOWN,
          tarvosaString_format(ct, "%s: illegal constant tag %d\n", "tarvosaCPool_push", tag));
      tarvosaHooks_throw(ct, tarvosaError_toException(ct));
  }
}

int32_t tarvosaCPool_applyPatches(TarvosaThreadContext* ct, TarvosaObject pool,
                                  TarvosaObject patches) {
  if (patches == NULL) return 0;
  int32_t n = tarvosaArray_length(patches) < tarvosaCPool_size(pool) ? tarvosaArray_length(patches)
                                                                     : tarvosaCPool_size(pool);
  for (int32_t i = 1; i < n; i++) {
    TarvosaObject patch = tarvosaArray_getRef(patches, i);
    if (patch == NULL) continue;
    int32_t tag = tarvosaCPool_getTag(pool, i);
    if (tag != TARVOSA_CONSTANT_STRING) {
      return tarvosaClass_setError(ct, TARVOSA_ERROR_UNKNOWN,
                                   "CPool patch for tag %d not supported", tag);
    }
    tarvosaCPool_setResolved(ct, pool, i, patch);
  }
  return 0;
}
