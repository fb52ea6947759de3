// Class redefinition: new class files for loaded classes whose shape stays (name, modifiers,
// supertypes, fields and methods). Every method record keeps its place and identity and takes
// the new code and constant pool in place, so resolved call sites, method tables, reflection
// and jmethodIDs go on naming it. A frame still running a method moves to a copy of the record
// as it was (its code, pool, tables and max locals together); when the code really changed the
// copy is the method's obsolete version with an identity of its own.
#include "jvmti_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/rider.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/utf8.h"
#include "tarvosa/verifier.h"

// [B among the VM's primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int BYTE_ARRAY_INDEX = 4;
// The layout word's class-file version bits, which the new class file gives.
constexpr uint32_t VERSION_BITS = TARVOSA_LAYOUT_VERSION_MASK << TARVOSA_LAYOUT_VERSION_SHIFT;
// The method-table index in a method's flags: it stays with the record, as do the closed mark
// (both the class's tables decided) and a native's bound code entry.
constexpr uint32_t TABLE_INDEX_BITS = TARVOSA_METHOD_NO_TABLE_INDEX
                                      << TARVOSA_METHOD_TABLE_INDEX_SHIFT;
// Words a method takes from its new version: name and type, the code entries, the pool, the
// argument and local counts and every code word. A native keeps its binding (words 4 and 5) and
// has no code words but the declared exceptions, the generic signature and the parameters.
static const int newCodeWords[] = {2, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
static const int newNativeWords[] = {2, 7, 9, 13, 15, 19, 21};
// Class words taken from the new class: pool-index words (this class, super class, source file,
// generic signature) and the records read with the pool (inner classes, bootstrap methods, the
// class-extra record with annotations and symbolic references). Interfaces follow their form.
static const int newClassWords[] = {TARVOSA_CLASS_THIS_CLASS,    TARVOSA_CLASS_SUPER,
                                    TARVOSA_CLASS_SOURCE_FILE,   TARVOSA_CLASS_GENERIC_SIGNATURE,
                                    TARVOSA_CLASS_INNER_CLASSES, TARVOSA_CLASS_BOOTSTRAP_METHODS,
                                    TARVOSA_CLASS_EXTRA,         TARVOSA_CLASS_INTERFACES};
// Field words: flags, name and type, generic signature and the pool; the value stays.
static const int newFieldWords[] = {TARVOSA_MEMBER_FLAGS, TARVOSA_MEMBER_NAME_AND_TYPE,
                                    TARVOSA_FIELD_SIGNATURE, TARVOSA_MEMBER_CPOOL};

// ---- Shared steps ------------------------------------------------------------------------------

// Word w of from into to, as a reference when from holds one there, else as a plain value.
static void copyWord(TarvosaThreadContext* ct, TarvosaObject to, TarvosaObject from, int w) {
  if (tarvosaGC_isRefField(ct->heap, from, w))
    tarvosaGC_setFieldRef(ct, to, w, tarvosaClass_objectAt(from, w));
  else tarvosaGC_setFieldWord(ct, to, w, tarvosaClass_wordAt(from, w));
}

static int32_t memberCount(TarvosaObject first) {
  int32_t n = 0;
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) n++;
  return n;
}

// The member of list first with the name and signature of member, NULL when there is none.
static TarvosaObject counterpart(TarvosaThreadContext* ct, TarvosaObject first,
                                 TarvosaObject member) {
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) {
    if (tarvosaClass_sameNameAndSignature(ct, m, member)) return m;
  }
  return NULL;
}

static bool isNative(TarvosaObject method) {
  return (tarvosaClass_memberFlags(method) & ACC_NATIVE) != 0;
}

// ---- Reading the new class file
// ------------------------------------------------------------------

static jvmtiError readError(int32_t code) {
  switch (code) {
    case TARVOSA_ERROR_OUT_OF_MEMORY:
      return JVMTI_ERROR_OUT_OF_MEMORY;
    case TARVOSA_ERROR_CLASS_FORMAT:
      return JVMTI_ERROR_INVALID_CLASS_FORMAT;
    case TARVOSA_ERROR_UNSUPPORTED_CLASS_VERSION:
      return JVMTI_ERROR_UNSUPPORTED_VERSION;
    default:
      return JVMTI_ERROR_INTERNAL;
  }
}

// Reads the definition's bytes as a class of old's loader, not entered in the loader's set.
static jvmtiError readClass(TarvosaThreadContext* ct, const jvmtiClassDefinition* d,
                            TarvosaObject old, TarvosaObject* cls) {
  *cls = NULL;
  if (d->class_byte_count < 0) return JVMTI_ERROR_INVALID_CLASS_FORMAT;
  TarvosaObject byteArrayClass =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + BYTE_ARRAY_INDEX);
  TarvosaObject bytes = tarvosaInterpreter_tryNewArray(ct, d->class_byte_count, byteArrayClass);
  if (bytes == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  tarvosaGC_pushRoot(ct, bytes);
  tarvosaGC_copyToJavaArrayBytes(ct, d->class_bytes, 0, bytes, 0, d->class_byte_count);
  TarvosaObject rider = tarvosaClassReader_createRider(ct, bytes, 0, d->class_byte_count);
  jvmtiError error = JVMTI_ERROR_OUT_OF_MEMORY;
  if (rider != NULL) {
    int32_t code = tarvosaClassReader_newClass(ct, rider, tarvosaClass_loader(old), cls);
    error = code == 0 ? JVMTI_ERROR_NONE : readError(code);
    if (code != 0) tarvosaError_clear(ct);
  }
  tarvosaGC_popRoot(ct);
  return error;
}

// ---- Comparing the classes
// -----------------------------------------------------------------------

// Whether class entry a of pool pa and b of pb name the same class; an entry index of 0 (none)
// matches only 0. *missing when an entry has no name.
static bool sameClassEntry(TarvosaThreadContext* ct, TarvosaObject pa, int32_t a, TarvosaObject pb,
                           int32_t b, bool* missing) {
  if (a == 0 || b == 0) return a == b;
  // An image class's name is a new byte[], kept while the other name is made.
  TarvosaUTF8 na, nb = {NULL, -1};
  int32_t code = tarvosaCPool_classEntryName(ct, pa, a, &na);
  tarvosaGC_pushRoot(ct, na.array);
  if (code == 0) code = tarvosaCPool_classEntryName(ct, pb, b, &nb);
  tarvosaGC_popRoot(ct);
  if (code != 0 || tarvosaUTF8_isEmpty(na) || tarvosaUTF8_isEmpty(nb)) {
    tarvosaError_clear(ct);
    *missing = true;
    return false;
  }
  return tarvosaUTF8_equals(ct, na, nb) != 0;
}

static int32_t superEntry(TarvosaObject cls) {
  return static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SUPER));
}

// The same number of interfaces, each old one among the new ones.
static jvmtiError checkInterfaces(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls) {
  int32_t n = tarvosaClass_numInterfaces(ct, old);
  if (n != tarvosaClass_numInterfaces(ct, cls))
    return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_HIERARCHY_CHANGED;
  bool missing = false;
  for (int32_t i = 0; i < n; i++) {
    int32_t a = tarvosaClass_getInterfaceIndex(ct, old, i);
    bool found = false;
    for (int32_t k = 0; k < n && !found; k++) {
      found = sameClassEntry(ct, tarvosaClass_cpool(old), a, tarvosaClass_cpool(cls),
                             tarvosaClass_getInterfaceIndex(ct, cls, k), &missing);
    }
    if (missing) return JVMTI_ERROR_OUT_OF_MEMORY;
    if (!found) return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_HIERARCHY_CHANGED;
  }
  return JVMTI_ERROR_NONE;
}

static jvmtiError checkFields(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls) {
  TarvosaObject first = tarvosaClass_firstField(cls);
  for (TarvosaObject f = tarvosaClass_firstField(old); f != NULL; f = tarvosaClass_nextMember(f)) {
    TarvosaObject g = counterpart(ct, first, f);
    if (g == NULL || ((tarvosaClass_memberFlags(f) ^ tarvosaClass_memberFlags(g)) &
                      TARVOSA_FIELD_FILE_FLAGS) != 0)
      return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_SCHEMA_CHANGED;
  }
  if (memberCount(tarvosaClass_firstField(old)) != memberCount(first))
    return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_SCHEMA_CHANGED;
  return JVMTI_ERROR_NONE;
}

// Every old method kept, and with the new version's native bit a record laid out alike.
static jvmtiError checkMethods(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls) {
  TarvosaObject first = tarvosaClass_firstMethod(cls);
  for (TarvosaObject m = tarvosaClass_firstMethod(old); m != NULL; m = tarvosaClass_nextMember(m)) {
    TarvosaObject n = counterpart(ct, first, m);
    if (n == NULL) return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_METHOD_DELETED;
    if ((tarvosaClass_memberFlags(m) ^ tarvosaClass_memberFlags(n)) & TARVOSA_METHOD_FILE_FLAGS)
      return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_METHOD_MODIFIERS_CHANGED;
    if (!tarvosaClass_recordHasWord(m, TARVOSA_METHOD_WORDS - 1))
      return JVMTI_ERROR_UNMODIFIABLE_CLASS;
  }
  if (memberCount(tarvosaClass_firstMethod(old)) != memberCount(first))
    return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_METHOD_ADDED;
  return JVMTI_ERROR_NONE;
}

jvmtiError tarvosaJVMTI_checkRedefinition(TarvosaThreadContext* ct, TarvosaObject old,
                                          TarvosaObject cls) {
  if (!tarvosaUTF8_equals(ct, tarvosaClass_name(old), tarvosaClass_name(cls)))
    return JVMTI_ERROR_NAMES_DONT_MATCH;
  if ((tarvosaClass_flags(old) ^ tarvosaClass_flags(cls)) & TARVOSA_CLASS_FILE_FLAGS)
    return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_CLASS_MODIFIERS_CHANGED;
  bool missing = false;
  bool sameSuper = sameClassEntry(ct, tarvosaClass_cpool(old), superEntry(old),
                                  tarvosaClass_cpool(cls), superEntry(cls), &missing);
  if (missing) return JVMTI_ERROR_OUT_OF_MEMORY;
  if (!sameSuper) return JVMTI_ERROR_UNSUPPORTED_REDEFINITION_HIERARCHY_CHANGED;
  jvmtiError error = checkInterfaces(ct, old, cls);
  if (error == JVMTI_ERROR_NONE) error = checkFields(ct, old, cls);
  if (error == JVMTI_ERROR_NONE) error = checkMethods(ct, old, cls);
  return error;
}

// ---- Equivalent code
// -----------------------------------------------------------------------------

// The two operands of an instruction, each with its method's pool.
struct Operands {
  TarvosaThreadContext* ct;
  TarvosaObject newMethod, oldMethod;
  TarvosaObject newPool, oldPool;
};

static int32_t byteAt(const Operands* o, TarvosaObject method, int32_t pc) {
  return tarvosaClass_bytecodeAt(o->ct, method, pc);
}
static int32_t u2At(const Operands* o, TarvosaObject method, int32_t pc) {
  return byteAt(o, method, pc) << 8 | byteAt(o, method, pc + 1);
}

static bool sameEntry(const Operands* o, int32_t n, int32_t k);

// Member references: the class names and the names and signatures.
static bool sameMemberRef(const Operands* o, int32_t n, int32_t k) {
  TarvosaThreadContext* ct = o->ct;
  TarvosaUTF8 cn, ck = {NULL, -1}, nn, nk, sn, sk;
  int32_t code = tarvosaCPool_memberRefClassName(ct, o->newPool, n, &cn);
  tarvosaGC_pushRoot(ct, cn.array);
  if (code == 0) code = tarvosaCPool_memberRefClassName(ct, o->oldPool, k, &ck);
  tarvosaGC_popRoot(ct);
  if (code != 0) {
    tarvosaError_clear(ct);
    return false;
  }
  if (tarvosaUTF8_isEmpty(cn) || tarvosaUTF8_isEmpty(ck) || !tarvosaUTF8_equals(ct, cn, ck))
    return false;
  tarvosaCPool_memberRefNameAndType(ct, o->newPool, n, &nn, &sn);
  tarvosaCPool_memberRefNameAndType(ct, o->oldPool, k, &nk, &sk);
  return tarvosaUTF8_equals(ct, nn, nk) && tarvosaUTF8_equals(ct, sn, sk);
}

// Method types by their descriptors, method handles by kind and member; either resolved already
// counts as different (its text is gone), so such a method only ever turns obsolete.
static bool sameHandleOrType(const Operands* o, int32_t tag, int32_t n, int32_t k) {
  TarvosaThreadContext* ct = o->ct;
  if (tarvosaCPool_isResolved(ct, o->newPool, n) || tarvosaCPool_isResolved(ct, o->oldPool, k))
    return false;
  uint32_t rn = tarvosaCPool_raw(o->newPool, n), rk = tarvosaCPool_raw(o->oldPool, k);
  if (tag == TARVOSA_CONSTANT_METHOD_TYPE) {
    return tarvosaUTF8_equals(ct, TarvosaUTF8{o->newPool, static_cast<int32_t>(rn)},
                              TarvosaUTF8{o->oldPool, static_cast<int32_t>(rk)});
  }
  return (rn >> 16) == (rk >> 16) &&
         sameEntry(o, static_cast<int32_t>(rn & 0xFFFF), static_cast<int32_t>(rk & 0xFFFF));
}

static bool isClassTag(int32_t tag) {
  return tag == TARVOSA_CONSTANT_CLASS || tag == TARVOSA_CONSTANT_ROM_CLASS;
}

// Entry n of the new pool and k of the old one denote the same constant.
static bool sameEntry(const Operands* o, int32_t n, int32_t k) {
  TarvosaThreadContext* ct = o->ct;
  if (n <= 0 || k <= 0 || n >= tarvosaCPool_size(o->newPool) || k >= tarvosaCPool_size(o->oldPool))
    return false;
  int32_t tag = tarvosaCPool_getTag(o->newPool, n), oldTag = tarvosaCPool_getTag(o->oldPool, k);
  if (tag != oldTag && !(isClassTag(tag) && isClassTag(oldTag))) return false;
  bool missing = false;
  switch (tag) {
    case TARVOSA_CONSTANT_INTEGER:
      return tarvosaCPool_getInt(o->newPool, n) == tarvosaCPool_getInt(o->oldPool, k);
    case TARVOSA_CONSTANT_LONG:
      return tarvosaCPool_getLong(o->newPool, n) == tarvosaCPool_getLong(o->oldPool, k);
    case TARVOSA_CONSTANT_FLOAT:
      // As numbers: NaN never matches, 0.0 matches -0.0.
      return __builtin_bit_cast(float, tarvosaCPool_getFloat(o->newPool, n)) ==
             __builtin_bit_cast(float, tarvosaCPool_getFloat(o->oldPool, k));
    case TARVOSA_CONSTANT_DOUBLE:
      return __builtin_bit_cast(double, tarvosaCPool_getDouble(o->newPool, n)) ==
             __builtin_bit_cast(double, tarvosaCPool_getDouble(o->oldPool, k));
    case TARVOSA_CONSTANT_CLASS:
    case TARVOSA_CONSTANT_ROM_CLASS:
      return sameClassEntry(ct, o->newPool, n, o->oldPool, k, &missing);
    case TARVOSA_CONSTANT_STRING:
      return tarvosaCPool_classEntriesEqual(ct, o->newPool, n, o->oldPool, k) != 0;
    case TARVOSA_CONSTANT_FIELDREF:
    case TARVOSA_CONSTANT_METHODREF:
    case TARVOSA_CONSTANT_INTERFACE_METHODREF:
      return sameMemberRef(o, n, k);
    case TARVOSA_CONSTANT_METHOD_TYPE:
    case TARVOSA_CONSTANT_METHOD_HANDLE:
      return sameHandleOrType(o, tag, n, k);
    default:
      // InvokeDynamic is reached only through invokedynamic, whose code never counts as the same.
      return false;
  }
}

static bool sameConstantU1(const Operands* o, int32_t pc) {
  return sameEntry(o, byteAt(o, o->newMethod, pc), byteAt(o, o->oldMethod, pc));
}
static bool sameConstantU2(const Operands* o, int32_t pc) {
  return sameEntry(o, u2At(o, o->newMethod, pc), u2At(o, o->oldMethod, pc));
}

// Bytes [from, to) of both codes are equal.
static bool sameBytes(const Operands* o, int32_t from, int32_t to) {
  for (int32_t pc = from; pc < to; pc++) {
    if (byteAt(o, o->newMethod, pc) != byteAt(o, o->oldMethod, pc)) return false;
  }
  return true;
}

// The instruction at pc (of length bytes, the opcode op as it stands in both codes) is the same.
static bool sameInstruction(const Operands* o, int32_t op, int32_t pc, int32_t length) {
  switch (op) {
    case TARVOSA_OP_LDC:
      return sameConstantU1(o, pc + 1);
    case TARVOSA_OP_LDC_W:
    case TARVOSA_OP_LDC2_W:
    case TARVOSA_OP_NEW:
    case TARVOSA_OP_ANEWARRAY:
    case TARVOSA_OP_CHECKCAST:
    case TARVOSA_OP_INSTANCEOF:
      return sameConstantU2(o, pc + 1);
    case TARVOSA_OP_INVOKEINTERFACE:
    case TARVOSA_OP_MULTIANEWARRAY:
      return sameConstantU2(o, pc + 1) && sameBytes(o, pc + 3, pc + length);
    case TARVOSA_OP_JSR:
    case TARVOSA_OP_RET:
    case TARVOSA_OP_INVOKEDYNAMIC:
    case TARVOSA_OP_JSR_W:
      return false;
    default:
      if (op >= TARVOSA_OP_GETSTATIC && op <= TARVOSA_OP_INVOKESTATIC)
        return sameConstantU2(o, pc + 1);
      // Operands that are no constants (indexes, increments, branch offsets, switch tables, the
      // widened instruction) must be equal byte for byte.
      return op < TARVOSA_OP_BREAKPOINT && sameBytes(o, pc + 1, pc + length);
  }
}

jboolean tarvosaJVMTI_sameBytecode(TarvosaThreadContext* ct, TarvosaObject newMethod,
                                   TarvosaObject oldMethod) {
  int32_t length = tarvosaClass_codeLength(ct, newMethod);
  if (length != tarvosaClass_codeLength(ct, oldMethod)) return JNI_FALSE;
  Operands o = {ct, newMethod, oldMethod, tarvosaClass_objectAt(newMethod, TARVOSA_MEMBER_CPOOL),
                tarvosaClass_objectAt(oldMethod, TARVOSA_MEMBER_CPOOL)};
  for (int32_t pc = 0; pc < length;) {
    // A fused step stands for its first instruction; the instructions after it follow as usual.
    int32_t op = static_cast<int32_t>(tarvosaBytecode_standIn(byteAt(&o, newMethod, pc)));
    if (op != static_cast<int32_t>(tarvosaBytecode_standIn(byteAt(&o, oldMethod, pc))))
      return JNI_FALSE;
    int32_t size = tarvosaClassReader_instructionLength(ct, newMethod, pc);
    if (size <= 0 || size != tarvosaClassReader_instructionLength(ct, oldMethod, pc) ||
        !sameInstruction(&o, op, pc, size))
      return JNI_FALSE;
    pc += size;
  }
  return JNI_TRUE;
}

// ---- The exchange
// --------------------------------------------------------------------------------

// What the exchange of one class needs made before anything changes: per method of the old
// class, in its order, a blank record for the version that running frames keep (NULL for methods
// without code) and whether the new code is equivalent.
struct Prepared {
  TarvosaObject versions;  // Object[] by method position
  uint8_t* equivalent;     // by method position, tracked memory
};

static bool hasCode(TarvosaThreadContext* ct, TarvosaObject method) {
  return !isNative(method) && tarvosaClass_codeLength(ct, method) > 0;
}

static int32_t versionSlot(int32_t definitions, int32_t i) { return definitions + i; }

// Blank records and the equivalence of every method of old against its new version; 0 or
// JVMTI_ERROR_OUT_OF_MEMORY. The array of versions is stored at slot i's place in roots.
static jvmtiError prepareClass(TarvosaThreadContext* ct, TarvosaObject roots, int32_t count,
                               int32_t i, TarvosaObject old, uint8_t** equivalent) {
  TarvosaObject cls = tarvosaArray_getRef(roots, i);
  int32_t n = memberCount(tarvosaClass_firstMethod(old));
  TarvosaObject versions = tarvosaInterpreter_tryNewArray(
      ct, n, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  *equivalent = static_cast<uint8_t*>(tarvosaJVMTI_allocZeroed(n > 0 ? n : 1));
  if (versions == NULL || *equivalent == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  tarvosaArray_setRef(ct, roots, versionSlot(count, i), versions);
  int32_t k = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(old); m != NULL;
       m = tarvosaClass_nextMember(m), k++) {
    if (!hasCode(ct, m)) continue;
    TarvosaObject copy =
        tarvosaAlloc_allocObject(ct, TARVOSA_METHOD_REF_MASK, TARVOSA_METHOD_WORDS);
    if (copy == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
    tarvosaArray_setRef(ct, versions, k, copy);
    TarvosaObject other = counterpart(ct, tarvosaClass_firstMethod(cls), m);
    (*equivalent)[k] = tarvosaJVMTI_sameBytecode(ct, other, m);
  }
  return JVMTI_ERROR_NONE;
}

// Frames of every thread that run method run version from now on. Only the CPU holder in VM
// state gets here, so no thread's stack changes meanwhile; a thread's registers for its top frame
// (pool, code) are the old version's already.
static void moveFrames(TarvosaThreadContext* ct, TarvosaObject method, TarvosaObject version) {
  TarvosaWord word = tarvosaGC_toWord(method);
  tarvosaScheduler_enterVMLock(ct);
  for (TarvosaThreadContext* t = ct->vm->allThreads; t != NULL; t = t->allThreadsNext) {
    if (t->stackBase == NULL) continue;
    for (int32_t f = t->frameIndex; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(t, f)) {
      if (!tarvosaFrame_isInterpreted(t, f) || t->stackBase[f + TARVOSA_FRAME_METHOD] != word)
        continue;
      tarvosaGC_shadeNullable(ct, version);
      t->stackBase[f + TARVOSA_FRAME_METHOD] = t->refMap[f + TARVOSA_FRAME_METHOD] =
          tarvosaGC_toWord(version);
    }
  }
  tarvosaScheduler_exitVMLock(ct);
}

// FramePop requests name the method of their frame: those for the frames that moved to the old
// code's own identity name it too, as the event will.
static void renameFramePops(jmethodID from, jmethodID to) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  for (int32_t i = 0; i < s->environmentCount; i++) {
    for (TarvosaJvmtiFramePopRequest* r = s->environments[i].framePops; r != NULL; r = r->next) {
      if (r->method == from) r->method = to;
    }
  }
}

// version becomes the record method was; the identity of the old code is the method's own when
// the new code is equivalent, else the new version's wrapper turned obsolete.
static void keepOldVersion(TarvosaThreadContext* ct, TarvosaObject method, TarvosaObject other,
                           TarvosaObject version, bool equivalent) {
  tarvosaGC_setField(version, TARVOSA_MEMBER_FLAGS, tarvosaClass_memberFlags(method));
  for (int w = TARVOSA_MEMBER_NAME_AND_TYPE; w < TARVOSA_METHOD_WORDS; w++) {
    if (w != TARVOSA_MEMBER_NEXT) copyWord(ct, version, method, w);
  }
  TarvosaObject identity = tarvosaClass_methodWrapper(method);
  if (!equivalent) {
    TarvosaObject obsolete = tarvosaClass_methodWrapper(other);
    tarvosaGC_setRefField(ct, obsolete, TARVOSA_WRAPPER_METHOD, version);
    tarvosaGC_setRefField(ct, obsolete, TARVOSA_WRAPPER_SELF, identity);
    renameFramePops(reinterpret_cast<jmethodID>(identity), reinterpret_cast<jmethodID>(obsolete));
    identity = obsolete;
  }
  tarvosaGC_setRefField(ct, version, TARVOSA_METHOD_WRAPPER, identity);
  moveFrames(ct, method, version);
}

// method takes the name, pool, counts and code of other in place.
static void takeNewVersion(TarvosaThreadContext* ct, TarvosaObject method, TarvosaObject other) {
  bool native = isNative(method);
  uint32_t keep = TABLE_INDEX_BITS | ACC_TARVOSA_CLOSED | (native ? ACC_TARVOSA_CODE_ENTRY : 0);
  uint32_t flags = (tarvosaClass_memberFlags(method) & keep) |
                   (tarvosaClass_memberFlags(other) & ~keep & ~TABLE_INDEX_BITS);
  if (native) {
    for (int w : newNativeWords) copyWord(ct, method, other, w);
  } else {
    for (int w : newCodeWords) copyWord(ct, method, other, w);
  }
  tarvosaGC_setField(method, TARVOSA_MEMBER_FLAGS, flags);
}

static void takeNewFields(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls) {
  for (TarvosaObject f = tarvosaClass_firstField(old); f != NULL; f = tarvosaClass_nextMember(f)) {
    TarvosaObject g = counterpart(ct, tarvosaClass_firstField(cls), f);
    for (int w : newFieldWords) copyWord(ct, f, g, w);
  }
}

static void takeNewClassWords(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls) {
  TarvosaObject pool = tarvosaClass_cpool(cls);
  tarvosaGC_setRefField(ct, pool, OBJECT_JAVA_CLASS, old);
  tarvosaGC_setRefField(ct, old, TARVOSA_CLASS_CPOOL_DATA, pool);
  for (int w : newClassWords) copyWord(ct, old, cls, w);
  uint32_t layout = tarvosaClass_wordAt(old, TARVOSA_CLASS_LAYOUT) & ~VERSION_BITS;
  tarvosaGC_setField(old, TARVOSA_CLASS_LAYOUT,
                     layout | (tarvosaClass_wordAt(cls, TARVOSA_CLASS_LAYOUT) & VERSION_BITS));
  uint32_t state = tarvosaClass_wordAt(old, TARVOSA_CLASS_STATE_AND_ACCESS);
  tarvosaGC_setField(old, TARVOSA_CLASS_STATE_AND_ACCESS, state & ~ACC_CLASS_IN_ROM);
  // Reflection drops what it read from the old class file when the count moves.
  tarvosaGC_setField(old, TARVOSA_CLASS_REDEFINED_COUNT,
                     tarvosaClass_wordAt(old, TARVOSA_CLASS_REDEFINED_COUNT) + 1);
}

// The exchange of one class, which nothing interrupts: no allocation and no yield point, so no
// thread runs a method between its new code and the move of its frames.
void tarvosaJVMTI_replaceClass(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls,
                               TarvosaObject versions, const uint8_t* equivalent) {
  int32_t k = 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(old); m != NULL;
       m = tarvosaClass_nextMember(m), k++) {
    TarvosaObject other = counterpart(ct, tarvosaClass_firstMethod(cls), m);
    TarvosaObject version = tarvosaArray_getRef(versions, k);
    if (version != NULL) keepOldVersion(ct, m, other, version, equivalent[k] != 0);
    takeNewVersion(ct, m, other);
  }
  takeNewFields(ct, old, cls);
  takeNewClassWords(ct, old, cls);
}

// ---- RedefineClasses
// -----------------------------------------------------------------------------

static TarvosaObject definedClass(TarvosaThreadContext* ct, const jvmtiClassDefinition* d) {
  return tarvosaJNI_resolveIfWeak(ct, d->klass);
}

// Reads and checks every definition; roots receives each new class at its position.
static jvmtiError readAll(TarvosaThreadContext* ct, TarvosaObject roots, jint count,
                          const jvmtiClassDefinition* definitions) {
  for (jint i = 0; i < count; i++) {
    const jvmtiClassDefinition* d = &definitions[i];
    if (d->klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
    if (d->class_bytes == NULL) return JVMTI_ERROR_NULL_POINTER;
    TarvosaObject old = definedClass(ct, d);
    if (!tarvosaJVMTI_isModifiableClass(old)) return JVMTI_ERROR_UNMODIFIABLE_CLASS;
    TarvosaObject cls = NULL;
    jvmtiError error = readClass(ct, d, old, &cls);
    if (error != JVMTI_ERROR_NONE) return error;
    tarvosaArray_setRef(ct, roots, i, cls);
    // Verified as a class file of its loader would be: the new code runs in the old class.
    if (tarvosaVerifier_verifyClass(ct, cls) != NULL) return JVMTI_ERROR_FAILS_VERIFICATION;
    // The mark that linking gives methods of the old class (interruptible ones) is made again.
    int32_t code = tarvosaLoader_markInterruptibleMethods(ct, cls);
    if (code != 0) {
      tarvosaError_clear(ct);
      return readError(code);
    }
    error = tarvosaJVMTI_checkRedefinition(ct, old, cls);
    if (error != JVMTI_ERROR_NONE) return error;
    // A yield point between definitions.
    tarvosaThread_enterNative(ct);
    tarvosaThread_leaveNative(ct);
  }
  return JVMTI_ERROR_NONE;
}

// Under the breakpoint monitor, so that no breakpoint is set in the old code meanwhile: clears
// the classes' breakpoints, prepares every class, then exchanges them all.
static jvmtiError exchangeAll(TarvosaThreadContext* ct, TarvosaObject roots, jint count,
                              const jvmtiClassDefinition* definitions) {
  TarvosaObject monitor = tarvosaJVMTI_lazyMonitor(ct, &tarvosaJVMTI_state.breakpointMonitor);
  if (monitor == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  uint8_t** equivalent =
      static_cast<uint8_t**>(tarvosaJVMTI_allocZeroed(count * static_cast<jlong>(sizeof(void*))));
  if (equivalent == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  tarvosaMonitor_enterChecked(ct, monitor);
  for (jint i = 0; i < count; i++)
    tarvosaJVMTI_clearClassBreakpoints(ct, definedClass(ct, &definitions[i]));
  jvmtiError error = JVMTI_ERROR_NONE;
  for (jint i = 0; i < count && error == JVMTI_ERROR_NONE; i++)
    error = prepareClass(ct, roots, count, i, definedClass(ct, &definitions[i]), &equivalent[i]);
  for (jint i = 0; i < count && error == JVMTI_ERROR_NONE; i++) {
    tarvosaJVMTI_replaceClass(ct, definedClass(ct, &definitions[i]), tarvosaArray_getRef(roots, i),
                              tarvosaArray_getRef(roots, versionSlot(count, i)), equivalent[i]);
  }
  if (error == JVMTI_ERROR_NONE) tarvosaInterpreter_dropResolutions(ct->vm);
  tarvosaMonitor_exitChecked(ct, monitor);
  for (jint i = 0; i < count; i++) tarvosaJVMTI_free(equivalent[i]);
  tarvosaJVMTI_free(equivalent);
  return error;
}

static jvmtiError JNICALL RedefineClasses(jvmtiEnv* jenv, jint count,
                                          const jvmtiClassDefinition* definitions) {
  if (count < 0) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE)
    error =
        tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_redefine_classes);
  if (error == JVMTI_ERROR_NONE && definitions == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE || count == 0) return error;
  tarvosaThread_leaveNative(ct);
  // The agent's pending exception, if any, is set aside while the class reader runs.
  TarvosaObject pending = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  TarvosaObject roots = tarvosaInterpreter_tryNewArray(
      ct, 2 * count, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  if (roots == NULL) {
    error = JVMTI_ERROR_OUT_OF_MEMORY;
  } else {
    tarvosaGC_pushRoot(ct, roots);
    error = readAll(ct, roots, count, definitions);
    if (error == JVMTI_ERROR_NONE) error = exchangeAll(ct, roots, count, definitions);
    tarvosaGC_popRoot(ct);
  }
  tarvosaException_setPending(ct, pending);
  tarvosaGC_popRoot(ct);
  tarvosaThread_enterNative(ct);
  return error;
}

void tarvosaJVMTI_fillRedefineFunctions(jvmtiInterface_1* t) {
  t->RedefineClasses = RedefineClasses;
}
