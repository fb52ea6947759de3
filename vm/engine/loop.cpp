// The bytecode loops. One body, a template over the code reader, runs code through codeBase and
// code in a block-tree byte array, and executes a breakpoint's hidden instruction once. The pc
// register, the stack top and the locals base live in locals between instructions and are
// written back before every call-out, yield point and throw.
#include <math.h>
#include <string.h>

#include "tarvosa/arith.h"
#include "tarvosa/array.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/vm.h"

// Result type ids of ireturn, lreturn, freturn, dreturn, areturn and return.
static const int8_t returnTypeIds[] = {TYPE_ID_INT,    TYPE_ID_LONG,      TYPE_ID_FLOAT,
                                       TYPE_ID_DOUBLE, TYPE_ID_REFERENCE, TYPE_ID_VOID};

// ---- Code readers -------------------------------------------------------------------------

// Code through codeBase: the image, or a byte array in one piece. Both readers are made from
// the context, or from a frame's code pointer and array (of) once isFormOf says they fit; save
// writes the reader's code back to the context.
struct DirectCode {
  const uint8_t* base;
  explicit DirectCode(const TarvosaThreadContext* ct) : base(ct->codeBase) {}
  explicit DirectCode(const uint8_t* code) : base(code) {}
  static bool isForm(const TarvosaThreadContext* ct) { return ct->codeBase != NULL; }
  static bool isFormOf(const uint8_t* code) { return code != NULL; }
  static DirectCode of(const uint8_t* code, TarvosaObject) { return DirectCode(code); }
  void save(TarvosaThreadContext* ct) const { ct->codeBase = const_cast<uint8_t*>(base); }
  uint32_t u1(intptr_t pc) const { return base[pc]; }
  uint32_t u2(intptr_t pc) const {
    uint16_t v;
    memcpy(&v, base + pc, sizeof v);
    return __builtin_bswap16(v);
  }
  uint32_t u4(intptr_t pc) const {
    uint32_t v;
    memcpy(&v, base + pc, sizeof v);
    return __builtin_bswap32(v);
  }
};

// The current frame's code array, the map entry of its header's code slot (the context keeps no
// copy); NULL when no frame is left.
static inline TarvosaObject frameCodeArray(const TarvosaThreadContext* ct) {
  if (ct->frameIndex == TARVOSA_NO_FRAME) return NULL;
  return tarvosaGC_toBlock(ct->refMap[ct->frameIndex + TARVOSA_FRAME_CODE]);
}

// Code in a block-tree byte array, element by element.
struct TreeCode {
  TarvosaObject array;
  explicit TreeCode(const TarvosaThreadContext* ct) : array(frameCodeArray(ct)) {}
  explicit TreeCode(TarvosaObject codeArray) : array(codeArray) {}
  static bool isForm(const TarvosaThreadContext* ct) { return ct->codeBase == NULL; }
  static bool isFormOf(const uint8_t* code) { return code == NULL; }
  static TreeCode of(const uint8_t*, TarvosaObject codeArray) { return TreeCode(codeArray); }
  void save(TarvosaThreadContext* ct) const { ct->codeBase = NULL; }
  uint32_t u1(intptr_t pc) const { return tarvosaArray_getByte(array, static_cast<int32_t>(pc)); }
  uint32_t u2(intptr_t pc) const { return (u1(pc) << 8) | u1(pc + 1); }
  uint32_t u4(intptr_t pc) const { return (u2(pc) << 16) | u2(pc + 2); }
};

// Big-endian operands.
template <class Code>
static inline int32_t u2(const Code& code, intptr_t pc) {
  return static_cast<int32_t>(code.u2(pc));
}
template <class Code>
static inline int32_t s2(const Code& code, intptr_t pc) {
  return static_cast<int16_t>(u2(code, pc));
}
template <class Code>
static inline int32_t s4(const Code& code, intptr_t pc) {
  return static_cast<int32_t>(code.u4(pc));
}

// ---- Slot values --------------------------------------------------------------------------

static inline float slotFloat(TarvosaWord w) {
  float f;
  memcpy(&f, &w, sizeof f);
  return f;
}
static inline TarvosaWord floatSlot(float f) {
  TarvosaWord w;
  memcpy(&w, &f, sizeof w);
  return w;
}
// long and double: the low word in the lower slot.
static inline int64_t slotLong(const TarvosaWord* p) {
  int64_t value;
  memcpy(&value, p, sizeof value);
  return value;
}
static inline void setSlotLong(TarvosaWord* p, int64_t value) { memcpy(p, &value, sizeof value); }
static inline double slotDouble(const TarvosaWord* p) {
  uint64_t bits = static_cast<uint64_t>(slotLong(p));
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}
static inline void setSlotDouble(TarvosaWord* p, double d) {
  int64_t bits;
  memcpy(&bits, &d, sizeof bits);
  setSlotLong(p, bits);
}

// Two slots as one 64-bit move: a long or double stored in one piece is loaded in one piece
// again without a stall.
static inline void copyPair(TarvosaWord* to, const TarvosaWord* from) {
  uint64_t bits;
  memcpy(&bits, from, sizeof bits);
  memcpy(to, &bits, sizeof bits);
}

// Inline at every push: an out-of-line part would cost a call per pushed reference.
__attribute__((always_inline)) static inline void shadeWord(TarvosaHeap* heap, TarvosaWord ref) {
  if (ref != 0) tarvosaGC_shadeObject(heap, tarvosaGC_toBlock(ref));
}

// ---- The VM's own field opcodes -----------------------------------------------------------

// A field's word: the first two blocks, where most fields lie, inline; deeper words through the
// tree, out of line so that the handlers stay small.
__attribute__((noinline)) static TarvosaWord* treeFieldWord(TarvosaObject obj, int32_t index) {
  return tarvosaGC_treeFieldAddress(tarvosaGC_toBlock(obj[TARVOSA_FIRST_BLOCK_FIELDS]), index);
}
__attribute__((always_inline)) static inline TarvosaWord* fieldWord(TarvosaObject obj,
                                                                    int32_t index) {
  if (__builtin_expect(index < TARVOSA_FIRST_BLOCK_FIELDS, 1)) return obj + index;
  if (index <= TARVOSA_SECOND_BLOCK_LAST_FIELD)
    return tarvosaGC_toBlock(obj[TARVOSA_FIRST_BLOCK_FIELDS]) +
           (index - TARVOSA_SECOND_BLOCK_OFFSET);
  return treeFieldWord(obj, index);
}

// Byte or halfword of a quick field operand (a byte offset or halfword index).
static inline uint8_t* quickByte(TarvosaObject obj, int32_t operand) {
  return reinterpret_cast<uint8_t*>(fieldWord(obj, operand / 4)) + operand % 4;
}
static inline uint16_t* quickHalf(TarvosaObject obj, int32_t operand) {
  return reinterpret_cast<uint16_t*>(fieldWord(obj, operand / 2)) + operand % 2;
}

// The one-slot value of quick load form 0xd0 to 0xd4.
static inline int32_t quickLoad(TarvosaObject obj, int32_t form, int32_t operand) {
  switch (form) {
    case TARVOSA_OP_QUICK_BOOLEAN:
      return *quickByte(obj, operand) & 1;
    case TARVOSA_OP_QUICK_BYTE:
      return static_cast<int8_t>(*quickByte(obj, operand));
    case TARVOSA_OP_QUICK_CHAR:
      return *quickHalf(obj, operand);
    case TARVOSA_OP_QUICK_SHORT:
      return static_cast<int16_t>(*quickHalf(obj, operand));
    default:
      return static_cast<int32_t>(*fieldWord(obj, operand));
  }
}

// Quick store opcodes 0xdb to 0xdf.
static inline void quickStore(TarvosaObject obj, int32_t opcode, int32_t operand, TarvosaWord v) {
  switch (opcode) {
    case TARVOSA_OP_QUICK_PUT_BOOLEAN:
    case TARVOSA_OP_QUICK_PUT_BYTE:
      *quickByte(obj, operand) = static_cast<uint8_t>(v);
      return;
    case TARVOSA_OP_QUICK_PUT_CHAR:
    case TARVOSA_OP_QUICK_PUT_SHORT:
      *quickHalf(obj, operand) = static_cast<uint16_t>(v);
      return;
    default:
      *fieldWord(obj, operand) = v;
  }
}

// ---- Array and pool words ----------------------------------------------------------------

// Address of element index of (1 << sizeLog2)-byte elements: a contiguous array's in place, a
// tree's through the general path.
static inline void* elementAt(TarvosaObject array, int32_t index, uint32_t sizeLog2) {
  if (tarvosaArray_depth(array) == 0)
    return reinterpret_cast<uint8_t*>(array + ARRAY_ELEMENTS) +
           (static_cast<uint32_t>(index) << sizeLog2);
  return tarvosaArray_elementAddress(array, static_cast<uint32_t>(index), sizeLog2);
}
static inline TarvosaWord* wordAt(TarvosaObject array, int32_t index) {
  return static_cast<TarvosaWord*>(elementAt(array, index, 2));
}

// The tag of entry index of pool, 0 for an index outside it.
static inline int32_t poolTag(TarvosaObject pool, int32_t index) {
  int32_t n = tarvosaCPool_entriesOf(tarvosaArray_length(pool));
  if (index <= 0 || index >= n) return 0;
  TarvosaWord tags = *wordAt(pool, n + index / TARVOSA_CPOOL_TAGS_PER_WORD);
  return static_cast<int32_t>(
      (tags >> (TARVOSA_CPOOL_TAG_BITS * (index % TARVOSA_CPOOL_TAGS_PER_WORD))) &
      TARVOSA_CPOOL_TAG_MASK);
}

// ---- Instance fields ----------------------------------------------------------------------

// The instance field that resolved entry index of pool names, when the loop loads and stores it
// itself: no tool watching field events. NULL sends the instruction to its handler (entry not
// resolved, static field, tool events).
static inline TarvosaObject quickField(TarvosaThreadContext* ct, TarvosaObject pool, int32_t hooks,
                                       int32_t index, int32_t* typeId) {
  if (hooks != 0) return NULL;
  TarvosaWord* slot = wordAt(pool, index);
  if (!tarvosaGC_isRefWord(ct->heap, slot)) return NULL;
  TarvosaObject field = tarvosaGC_toBlock(*slot);
  uint32_t flags = tarvosaClass_memberFlags(field);
  *typeId = static_cast<int32_t>(flags >> TARVOSA_FIELD_TYPE_SHIFT);
  return (flags & ACC_STATIC) ? NULL : field;
}

// The lasting resolution table: entries of every pool by (pool, constant-pool index), in sets of
// two ways half the table apart, a power of two.
constexpr int32_t RESOLUTION_TABLE_SIZE = TARVOSA_RESOLUTION_ENTRIES;
constexpr int32_t RESOLUTION_TABLE_BITS = __builtin_ctz(RESOLUTION_TABLE_SIZE);
static_assert(RESOLUTION_TABLE_SIZE == 1 << RESOLUTION_TABLE_BITS);
// An entry's key: the constant-pool index (below 65536) in bits 0-15, the pool's word in bits
// 16-47, the table's generation in bits 48-62, and bit 63 for entries made while a tool hook was
// on, which only such lookups see. 0 is no entry's key.
constexpr int32_t KEY_POOL_SHIFT = 16;
constexpr int32_t KEY_GENERATION_SHIFT = 48;
constexpr uint64_t KEY_GENERATION_MASK = 0x7fffull << KEY_GENERATION_SHIFT;
constexpr uint64_t KEY_TOOL_BIT = 1ull << 63;
// The bits of a key that name the pool and the index.
constexpr uint64_t KEY_PLACE_MASK = (1ull << KEY_GENERATION_SHIFT) - 1;

// The table index of index 0 of the pool in word.
static inline uint32_t poolBase(TarvosaWord word) {
  constexpr uint32_t kGoldenRatio = 0x9E3779B1u;
  return (word * kGoldenRatio) >> (32 - RESOLUTION_TABLE_BITS);
}

// Kinds of cached entries: an instance field of one word, of a word pair, of a reference, of a
// byte (boolean or byte), of a char or of a short, a long or double constant, and a static
// method of an initialised class. The field kinds come first, up to ENTRY_SHORT.
enum PoolEntryKind : uint32_t {
  ENTRY_WORD,
  ENTRY_PAIR,
  ENTRY_REF,
  ENTRY_BYTE,
  ENTRY_CHAR,
  ENTRY_SHORT,
  ENTRY_CONSTANT2,
  ENTRY_STATIC_METHOD,
  ENTRY_INSTANCE_METHOD,
  // A resolved method whose every call the handler makes (signature polymorphic): the entry names
  // nothing but its pool and sends each call there at once.
  ENTRY_HANDLER_CALL,
  // A resolved and linked class (checkcast, instanceof, ldc, new, anewarray), an interned string
  // constant, an int or float constant, and a static field of an initialised class of one word,
  // a word pair or a reference.
  ENTRY_CLASS,
  ENTRY_STRING,
  ENTRY_CONSTANT1,
  ENTRY_STATIC_WORD,
  ENTRY_STATIC_PAIR,
  ENTRY_STATIC_REF
};

// The value of a byte, char or short field as an int, and a store of one; at is its first byte.
static inline int32_t narrowLoad(uint32_t kind, const uint8_t* at) {
  if (kind == ENTRY_BYTE) return *reinterpret_cast<const int8_t*>(at);
  uint16_t half = *reinterpret_cast<const uint16_t*>(at);
  return kind == ENTRY_CHAR ? half : static_cast<int16_t>(half);
}
static inline void narrowStore(uint32_t kind, uint8_t* at, TarvosaWord v) {
  if (kind == ENTRY_BYTE) *at = static_cast<uint8_t>(v);
  else *reinterpret_cast<uint16_t*>(at) = static_cast<uint16_t>(v);
}

// The entry kind of an instance field of type typeId.
static uint32_t fieldKind(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_REFERENCE:
      return ENTRY_REF;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      return ENTRY_PAIR;
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return ENTRY_BYTE;
    case TYPE_ID_CHAR:
      return ENTRY_CHAR;
    case TYPE_ID_SHORT:
      return ENTRY_SHORT;
    default:
      return ENTRY_WORD;
  }
}

struct PoolEntry {
  uint64_t key;
  uint32_t kind;
  TarvosaWord a;  // a field's object word (the low word of a pair), a constant's low word, a method
  TarvosaWord b;  // a narrow field's byte in its word; a constant's high word; a method's argument
                  // slots and max locals (PlainCall)
  // An instance method's native target that the loop computes (TarvosaIntrinsic), or a method's
  // body that it runs (bodyOf); the pool of a method that the loop enters (calleePool).
  uint32_t inPlace;
  const uint8_t* code;    // a plain method's code, NULL when its calls go through the driver
  TarvosaWord codeArray;  // the code's byte array, 0 for image code
  uint16_t callFlags;     // CALL_HANDLERS, CALL_GUARDED, CALL_NATIVE, ...
  uint16_t intrinsic;     // a static method that the loop computes in place (TarvosaIntrinsic)
                          // or, for an instance method, 1 when it is Object's constructor
  // An instance method's last receiver class and the method selected for it, which the code
  // fields describe; a static method's target is the method. A class entry's last object class
  // that passed its type check, and b non-zero once new may allocate it without initialising.
  TarvosaWord receiverClass;
  TarvosaWord target;
  // A method's pool as the loop's pool register takes it after a plain call: its key (of index
  // 0, with the entry's generation and tool bit) and its table index (poolBase).
  uint64_t calleeKey;
  uint32_t calleeBase;
  // An instance method's receiver class before the last when it selects target too, else 0: a
  // site whose receivers take turns between two classes of one implementation does not miss.
  TarvosaWord otherClass;
};
static_assert(sizeof(PoolEntry) == 64);

// A method's argument slots and max locals, both below 65536, in one word.
constexpr int32_t PLAIN_LOCALS_SHIFT = 16;
constexpr uint32_t PLAIN_ARGS_MASK = 0xffff;
// Methods the loop enters and leaves without the driver have bytecode.
constexpr uint32_t NOT_PLAIN = ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY | ACC_ABSTRACT;
// A call's flags: the method has exception handlers; it holds a monitor or counts interrupt
// deferrals in its frame, so entering it takes more than a frame (enterGuarded); a native or code
// entry that is neither synchronized nor interruptible, which callNative calls; a guarded method
// that is synchronized and not interruptible, whose monitor enterLocked may take in its lock word;
// a plain method whose body the loop runs in place (bodyOf), off the plain call's path; a method
// without code that the loop runs (abstract, a guarded native, code not in one piece), which the
// driver calls; a static method that the loop computes in place (its entry's intrinsic). So 0, or
// CALL_HANDLERS alone, is a call that enterPlain serves.
constexpr uint16_t CALL_HANDLERS = 1;
constexpr uint16_t CALL_GUARDED = 2;
constexpr uint16_t CALL_NATIVE = 4;
constexpr uint16_t CALL_LOCKED = 8;
constexpr uint16_t CALL_IN_PLACE = 16;
constexpr uint16_t CALL_DRIVER = 32;
constexpr uint16_t CALL_COMPUTED = 64;

// A method's decoded call: its argument slots and max locals (PlainCall), its code and whether it
// has exception handlers, kept per method in the table so that a receiver-class miss or a new
// pool entry does not decode the method record and its code again. code is NULL when the loop
// does not enter the method itself (not plain, or its code not in one piece).
struct CallRecord {
  uint64_t key;  // the table's generation | the method's word; 0 is no record's key
  const uint8_t* code;
  TarvosaWord codeArray;  // the code's byte array, 0 for image code
  TarvosaWord b;
  uint32_t inPlace;  // a native that the loop computes in place (TarvosaIntrinsic), or the
                     // body that it runs in place of the call (bodyOf)
  uint16_t callFlags;
  uint8_t traits;  // METHOD_POLYMORPHIC, METHOD_OBJECT_INIT
};
// What a new pool entry asks of its method, kept in its call record so that refilling an entry
// does not ask again: signature polymorphic (the handler's), Object's constructor (whose
// handler makes objects with a finalizer finalizable).
constexpr uint8_t METHOD_POLYMORPHIC = 1;
constexpr uint8_t METHOD_OBJECT_INIT = 2;
constexpr int32_t CALL_RECORD_COUNT = TARVOSA_RESOLUTION_CALL_RECORDS;
constexpr int32_t CALL_RECORD_BITS = __builtin_ctz(CALL_RECORD_COUNT);

// What a receiver-class miss asks of a class, kept by (class, what it asks of): the method an
// interface method selects for it, so that an invokeinterface miss does not scan the class's
// implements array again, or whether it passes a type check against a class, so that checkcast
// and instanceof do not test it again. A site whose receivers take turns between implementations
// misses at every call. A class's answers change only where the table is dropped (redefinition).
struct SelectionRecord {
  uint64_t key;        // the table's generation | the interface method's or checked class's word,
                       // with SELECTION_TYPE_CHECK for a type check; 0 is no record's key
  TarvosaWord cls;     // the receiver or object class
  TarvosaWord target;  // the method selected for it; the checked class when it passes, else 0
};
constexpr uint64_t SELECTION_TYPE_CHECK = 1ull << 32;
constexpr int32_t SELECTION_RECORD_COUNT = TARVOSA_RESOLUTION_SELECTIONS;
constexpr int32_t SELECTION_RECORD_BITS = __builtin_ctz(SELECTION_RECORD_COUNT);

// ---- Bodies run in place -------------------------------------------------------------------

// A body that the loop runs at the call site in place of a plain call: empty, a constant, a
// load or store of a field of this that the method's own pool has resolved, or a constructor
// that only calls Object's, with no exception handler. Nothing in it can throw, block or reach a
// yield point (the call's receiver is not null; a receiver with a finalizer enters the
// constructor, whose call of Object's makes it finalizable), so no frame of it could ever be
// seen. Its kind in bits 0-3; a field's entry kind in bits 4-6, its byte in the word in bits 7-8
// and its word index from bit 9; a constant from bit 9, signed. 0: the method is entered. A body
// whose field or constructor its pool had not resolved when the call was decoded is pending: the
// call enters the method, whose first run resolves it, and settles the body again (settleBody).
enum BodyKind : uint32_t {
  BODY_NONE,
  BODY_EMPTY,
  BODY_INT,
  BODY_FLOAT,
  BODY_NULL,
  BODY_GET,
  BODY_SET,
  BODY_INIT,
  BODY_PENDING
};
constexpr uint32_t BODY_KIND_MASK = 15;
constexpr int32_t BODY_FIELD_SHIFT = 4;
constexpr uint32_t BODY_FIELD_MASK = 7;
constexpr int32_t BODY_BYTE_SHIFT = 7;
constexpr int32_t BODY_VALUE_SHIFT = 9;
// Word indexes below this fit above the kind bits.
constexpr uint32_t BODY_WORD_LIMIT = 1u << (32 - BODY_VALUE_SHIFT);
// The operand stack slot kinds of the typed loads and returns (i, l, f, d, a), four opcodes
// apart for the loads of one local.
constexpr uint32_t LOAD_TYPE_STEP = TARVOSA_OP_LLOAD_1 - TARVOSA_OP_ILOAD_1;
constexpr uint32_t SLOT_TYPES = 5;
// A method with code and no body run in place has no intrinsic either.
static_assert(static_cast<uint32_t>(BODY_NONE) == TARVOSA_INTRINSIC_NONE);

static uint32_t constantBody(BodyKind kind, int32_t value) {
  return kind | static_cast<uint32_t>(value) << BODY_VALUE_SHIFT;
}

// Whether a value of slot type (0 to 4: i, l, f, d, a) is a field of entry kind.
static bool slotTypeFits(uint32_t type, uint32_t kind) {
  if (type >= SLOT_TYPES) return false;
  if (kind == ENTRY_REF) return type == 4;
  return kind == ENTRY_PAIR ? type % 2 == 1 : type % 2 == 0 && type < 4;
}

// What the code of a field body tells of its field.
enum FieldState { FIELD_NONE, FIELD_RESOLVED, FIELD_UNRESOLVED };

// The entry kind and byte offset of the instance field at entry index of pool, or of the field
// of a QUICK_SELF form with its operand.
static FieldState resolvedField(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                uint32_t* kind, uint32_t* offset) {
  if (poolTag(pool, index) != TARVOSA_CONSTANT_FIELDREF) return FIELD_NONE;
  if (!tarvosaGC_isRefWord(ct->heap, wordAt(pool, index))) return FIELD_UNRESOLVED;
  int32_t typeId;
  TarvosaObject field = quickField(ct, pool, 0, index, &typeId);
  if (field == NULL) return FIELD_NONE;
  *kind = fieldKind(typeId);
  *offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
  return FIELD_RESOLVED;
}
static FieldState selfField(TarvosaThreadContext* ct, TarvosaObject pool, uint32_t form,
                            int32_t operand, uint32_t* kind, uint32_t* offset) {
  uint32_t unit = operand;
  switch (form) {
    case TARVOSA_OP_GETFIELD:
      return resolvedField(ct, pool, operand, kind, offset);
    case TARVOSA_OP_QUICK_BOOLEAN:
    case TARVOSA_OP_QUICK_BYTE:
      *kind = ENTRY_BYTE;
      break;
    case TARVOSA_OP_QUICK_CHAR:
    case TARVOSA_OP_QUICK_SHORT:
      *kind = form == TARVOSA_OP_QUICK_CHAR ? ENTRY_CHAR : ENTRY_SHORT;
      unit *= 2;
      break;
    case TARVOSA_OP_QUICK_INT:
    case TARVOSA_OP_QUICK_LONG:
    case TARVOSA_OP_QUICK_REF:
      *kind = form == TARVOSA_OP_QUICK_INT    ? ENTRY_WORD
              : form == TARVOSA_OP_QUICK_LONG ? ENTRY_PAIR
                                              : ENTRY_REF;
      unit *= 4;
      break;
    default:
      return FIELD_NONE;
  }
  *offset = unit;
  return FIELD_RESOLVED;
}

// What the code of a constructor body tells of the constructor it calls: BODY_INIT when the
// invokespecial at entry index of pool calls Object's.
static uint32_t initBody(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  if (poolTag(pool, index) != TARVOSA_CONSTANT_METHODREF) return BODY_NONE;
  TarvosaWord* slot = wordAt(pool, index);
  if (!tarvosaGC_isRefWord(ct->heap, slot)) return BODY_PENDING;
  TarvosaObject method = tarvosaClass_objectAt(tarvosaGC_toBlock(*slot), TARVOSA_WRAPPER_METHOD);
  return tarvosaInterpreter_isObjectConstructor(ct, method) ? BODY_INIT : BODY_NONE;
}

static uint32_t fieldBody(BodyKind body, uint32_t kind, uint32_t offset) {
  if (offset / 4 >= BODY_WORD_LIMIT) return BODY_NONE;
  return body | kind << BODY_FIELD_SHIFT | (offset % 4) << BODY_BYTE_SHIFT |
         (offset / 4) << BODY_VALUE_SHIFT;
}

// The body of method (flags, its code, argument slots with the receiver) that the loop runs in
// place, BODY_NONE when it enters the method.
static uint32_t bodyOf(TarvosaThreadContext* ct, TarvosaObject method, uint32_t flags,
                       const uint8_t* c, uint32_t args) {
  int32_t length = tarvosaClass_codeLength(ct, method);
  auto at = [&](int32_t pc) { return pc < length ? static_cast<uint32_t>(c[pc]) : 0u; };
  auto operand = [&](int32_t pc) { return static_cast<int32_t>(at(pc) << 8 | at(pc + 1)); };
  // A fused step at 0 stands for its first instruction.
  uint32_t op = tarvosaBytecode_standIn(at(0));
  if (op == TARVOSA_OP_RETURN) return BODY_EMPTY;
  if (op >= TARVOSA_OP_ICONST_M1 && op <= TARVOSA_OP_ICONST_5 && at(1) == TARVOSA_OP_IRETURN)
    return constantBody(BODY_INT, static_cast<int32_t>(op) - TARVOSA_OP_ICONST_0);
  if (op == TARVOSA_OP_BIPUSH && at(2) == TARVOSA_OP_IRETURN)
    return constantBody(BODY_INT, static_cast<int8_t>(at(1)));
  if (op == TARVOSA_OP_SIPUSH && at(3) == TARVOSA_OP_IRETURN)
    return constantBody(BODY_INT, static_cast<int16_t>(operand(1)));
  if (op >= TARVOSA_OP_FCONST_0 && op <= TARVOSA_OP_FCONST_2 && at(1) == TARVOSA_OP_FRETURN)
    return constantBody(BODY_FLOAT, static_cast<int32_t>(op - TARVOSA_OP_FCONST_0));
  if (op == TARVOSA_OP_ACONST_NULL && at(1) == TARVOSA_OP_ARETURN) return BODY_NULL;
  // Fields: local 0 is this, which the call checked.
  if (flags & ACC_STATIC) return BODY_NONE;
  TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  if (op == TARVOSA_OP_ALOAD_0 && at(1) == TARVOSA_OP_INVOKESPECIAL && at(4) == TARVOSA_OP_RETURN &&
      args == 1)
    return initBody(ct, pool, operand(2));
  uint32_t kind = 0, offset = 0, type = at(4) - TARVOSA_OP_IRETURN,
           load = at(1) - TARVOSA_OP_ILOAD_1;
  BodyKind body = BODY_GET;
  FieldState state = FIELD_NONE;
  if (op == TARVOSA_OP_QUICK_SELF && args == 1) {
    state = selfField(ct, pool, at(1), operand(2), &kind, &offset);
  } else if (op == TARVOSA_OP_ALOAD_0 && at(1) == TARVOSA_OP_GETFIELD && args == 1) {
    state = resolvedField(ct, pool, operand(2), &kind, &offset);
  } else if (op == TARVOSA_OP_ALOAD_0 && at(2) == TARVOSA_OP_PUTFIELD &&
             at(5) == TARVOSA_OP_RETURN && load % LOAD_TYPE_STEP == 0) {
    state = resolvedField(ct, pool, operand(3), &kind, &offset);
    body = BODY_SET;
    type = load / LOAD_TYPE_STEP;
  }
  if (state == FIELD_UNRESOLVED) return BODY_PENDING;
  if (state == FIELD_NONE || !slotTypeFits(type, kind)) return BODY_NONE;
  if (body == BODY_SET && args != (kind == ENTRY_PAIR ? 3u : 2u)) return BODY_NONE;
  return fieldBody(body, kind, offset);
}

// The constant pool of a method that the loop enters, for its frame's pool register.
static uint32_t calleePool(TarvosaObject method) {
  return tarvosaGC_toWord(tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL));
}

// Out of line: notePlainCall, on every receiver-class miss, saves no registers for it.
__attribute__((noinline)) static void decodeCall(TarvosaThreadContext* ct, CallRecord* r,
                                                 TarvosaObject method) {
  r->code = NULL;
  r->codeArray = 0;
  r->callFlags = CALL_DRIVER;
  r->inPlace = TARVOSA_INTRINSIC_NONE;
  r->b = static_cast<uint32_t>(tarvosaInterpreter_argumentSlotsWithReceiver(method));
  uint32_t flags = tarvosaClass_memberFlags(method);
  r->traits = tarvosaInterpreter_isSignaturePolymorphic(method) ? METHOD_POLYMORPHIC : 0;
  if (tarvosaInterpreter_isObjectConstructor(ct, method)) r->traits |= METHOD_OBJECT_INIT;
  if ((flags & (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY)) &&
      !(flags & (ACC_ABSTRACT | ACC_SYNCHRONIZED | ACC_TARVOSA_INTERRUPTIBLE))) {
    r->callFlags = CALL_NATIVE;
    int32_t id = tarvosaInterpreter_intrinsicOf(ct, method);
    if (id >= TARVOSA_INTRINSIC_FIRST_NATIVE) r->inPlace = static_cast<uint16_t>(id);
  }
  if (flags & NOT_PLAIN) return;
  const uint8_t* code = tarvosaClass_methodBytecode(ct, method);
  TarvosaWord codeArray = 0;
  if (code == NULL) {
    if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_BYTECODE)) return;
    TarvosaObject array = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
    if (array == NULL || tarvosaArray_depth(array) != 0) return;
    code = reinterpret_cast<const uint8_t*>(tarvosaArray_elementsAddress(array));
    codeArray = tarvosaGC_toWord(array);
  }
  r->b |= static_cast<uint32_t>(tarvosaClass_methodMaxLocalsCached(ct, method))
          << PLAIN_LOCALS_SHIFT;
  r->callFlags = 0;
  int32_t cursor;
  if (tarvosaClass_exceptionTableLength(ct, method, &cursor) > 0) r->callFlags |= CALL_HANDLERS;
  if (flags & (ACC_SYNCHRONIZED | ACC_TARVOSA_INTERRUPTIBLE)) r->callFlags |= CALL_GUARDED;
  if ((flags & (ACC_SYNCHRONIZED | ACC_TARVOSA_INTERRUPTIBLE)) == ACC_SYNCHRONIZED)
    r->callFlags |= CALL_LOCKED;
  if (r->callFlags == 0) r->inPlace = bodyOf(ct, method, flags, code, r->b & PLAIN_ARGS_MASK);
  if (r->inPlace != BODY_NONE) r->callFlags = CALL_IN_PLACE;
  else r->inPlace = calleePool(method);
  r->codeArray = codeArray;
  r->code = code;
}

// The table with its generation and the collector cycle its entries are from. It lies in the VM
// record and serves every thread: one thread at a time runs Java code (the VM has one CPU), and
// a thread meets the entries again only after the loop's LOAD, which sees every drop.
struct ResolutionTable {
  PoolEntry entries[RESOLUTION_TABLE_SIZE];
  CallRecord calls[CALL_RECORD_COUNT];                 // by a hash of the method
  SelectionRecord selections[SELECTION_RECORD_COUNT];  // by a hash of the class and word
  uint64_t generation;                                 // shifted into place
  uint32_t epoch;  // the collector's epoch its entries are from (collectorEpoch)
  // While the collector marks: the generation of the cycle before, xor the current one, in the
  // high word of a key; an entry with that key may be revived. 0 while none may.
  uint32_t reviving;
};
static_assert(sizeof(ResolutionTable) <= sizeof(TarvosaVMData::resolutionTable));
static_assert(alignof(ResolutionTable) <= alignof(TarvosaVMData));

static inline ResolutionTable* resolutionTable(TarvosaVMData* vm) {
  return reinterpret_cast<ResolutionTable*>(vm->resolutionTable);
}

// Changes as a sweep starts and as a cycle starts. The sweep frees what the marking left, and
// its freed blocks are reused at once, also by a pool or class at the address of a freed one:
// an entry from before the sweep could match it. What entries made during the sweep name was
// reachable, hence marked (or new) and kept by that sweep.
static inline uint32_t collectorEpoch(const TarvosaHeap* heap) {
  return static_cast<uint32_t>(heap->cycleCount) * 2 + (heap->phase == GC_PHASE_SWEEP ? 1 : 0);
}

// A new generation: no entry's key matches any more. Every 32768 drops the keys are cleared,
// since those of a former round of generations could match again.
static void dropEntries(ResolutionTable* t) {
  t->reviving = 0;
  t->generation += 1ull << KEY_GENERATION_SHIFT;
  if ((t->generation & KEY_GENERATION_MASK) != 0) return;
  for (PoolEntry& e : t->entries) e.key = 0;
  for (CallRecord& r : t->calls) r.key = 0;
  for (SelectionRecord& r : t->selections) r.key = 0;
  t->generation = 1ull << KEY_GENERATION_SHIFT;
}

void tarvosaInterpreter_dropResolutions(TarvosaVMData* vm) { dropEntries(resolutionTable(vm)); }

// The key bits by which a key of the cycle before differs from one of the current generation.
static inline uint64_t revivingBits(const ResolutionTable* t) {
  return uint64_t{t->reviving} << 32;
}

// The loop saw the collector's epoch change. The entries of a cycle's marking stay through its
// sweep: they shaded what they name and their pool, which that sweep keeps. As the next cycle
// starts marking they become the cycle before's, which a lookup revives by shading the same
// again; those not revived before its sweep are dropped. Any other change (a cycle that passed
// unseen, a stopped collector) drops them all.
__attribute__((noinline)) static void passEpoch(ResolutionTable* t, const TarvosaHeap* heap,
                                                uint32_t epoch) {
  uint32_t last = t->epoch;
  t->epoch = epoch;
  t->reviving = 0;
  if (epoch == last + 1 && (epoch & 1) != 0) return;
  uint64_t previous = t->generation;
  dropEntries(t);
  if (epoch == last + 1 && heap->phase == GC_PHASE_MARK)
    t->reviving = static_cast<uint32_t>((previous ^ t->generation) >> 32);
}

// The call record of the method in word.
static inline CallRecord* recordOf(ResolutionTable* t, TarvosaWord word) {
  constexpr uint32_t kGoldenRatio = 0x9E3779B1u;
  return &t->calls[(word * kGoldenRatio) >> (32 - CALL_RECORD_BITS)];
}

// The decoded call of method: how the loop enters it itself, when it can (plain, and its code in
// the image or in a byte array of one piece), and its traits. The record serves while the
// table's generation lasts: a method or its code changes or goes only where the table is dropped.
// A record made or revived shades the method and its code, which then outlive the cycle.
static const CallRecord* callRecord(TarvosaThreadContext* ct, ResolutionTable* t,
                                    TarvosaObject method) {
  TarvosaWord word = tarvosaGC_toWord(method);
  CallRecord* r = recordOf(t, word);
  uint64_t key = t->generation | word;
  if (r->key != key) {
    if (r->key != (key ^ revivingBits(t))) decodeCall(ct, r, method);
    r->key = key;
    shadeWord(ct->heap, word);
    shadeWord(ct->heap, r->codeArray);
  }
  return r;
}

// The selection record of class cls and the method or class in word.
static inline SelectionRecord* selectionOf(ResolutionTable* t, TarvosaWord cls, TarvosaWord word) {
  constexpr uint32_t kGoldenRatio = 0x9E3779B1u;
  return &t->selections[((word ^ cls * kGoldenRatio) * kGoldenRatio) >>
                        (32 - SELECTION_RECORD_BITS)];
}
// Whether r holds the answer for cls under key: made in this generation, or in the cycle before
// (then keepRecord revives it).
static inline bool answers(const ResolutionTable* t, const SelectionRecord* r, TarvosaWord cls,
                           uint64_t key) {
  return r->cls == cls && (r->key == key || r->key == (key ^ revivingBits(t)));
}
// r takes key, made or revived: it shades the class, what it asks of and the answer, which then
// outlive the cycle, as an entry's do.
static inline void keepRecord(TarvosaHeap* heap, SelectionRecord* r, uint64_t key) {
  if (r->key == key) return;
  r->key = key;
  shadeWord(heap, r->cls);
  shadeWord(heap, static_cast<TarvosaWord>(key));
  shadeWord(heap, r->target);
}

// The method that interface method (or a method of Object named through an interface) selects
// for receiver, NULL when none does (the handler throws).
static TarvosaObject selectInterface(TarvosaThreadContext* ct, ResolutionTable* t,
                                     TarvosaObject receiver, TarvosaObject method) {
  TarvosaWord cls = tarvosaGC_toWord(tarvosaObject_class(receiver));
  TarvosaWord word = tarvosaGC_toWord(method);
  SelectionRecord* r = selectionOf(t, cls, word);
  uint64_t key = t->generation | word;
  if (!answers(t, r, cls, key)) {
    TarvosaObject target = tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method);
    if (target == NULL) return NULL;
    r->key = 0;
    r->cls = cls;
    r->target = tarvosaGC_toWord(target);
  }
  keepRecord(ct->heap, r, key);
  return tarvosaGC_toBlock(r->target);
}

// e's inPlace, when it is the pool of the method that a plain call enters, as the pool register
// takes it; e's key is made.
static void setCalleePool(PoolEntry* e, uint32_t inPlace) {
  e->inPlace = inPlace;
  e->calleeKey = (e->key & ~KEY_PLACE_MASK) | (uint64_t{inPlace} << KEY_POOL_SHIFT);
  e->calleeBase = poolBase(inPlace);
}

// Records in e how the loop enters the method of r; e's key is made.
static void copyCall(PoolEntry* e, const CallRecord* r) {
  e->code = r->code;
  e->codeArray = r->codeArray;
  e->b = r->b;
  e->callFlags = r->callFlags;
  setCalleePool(e, r->inPlace);
}
// Shades the method of e and its code array as e takes them. Both then outlive the collector's
// cycle, and the entry is dropped or revived (shading them again) as the next one marks: the
// frames that calls through e push need not shade them again while it lasts.
static void shadeCall(TarvosaHeap* heap, const PoolEntry* e) {
  shadeWord(heap, e->target);
  shadeWord(heap, e->codeArray);
}
static void notePlainCall(TarvosaThreadContext* ct, ResolutionTable* t, PoolEntry* e,
                          TarvosaObject method) {
  copyCall(e, callRecord(ct, t, method));
}

// The pending body of e's target once its pool has resolved the field: the entry and the
// method's call record take it. The entry lies in the table, which the loop may change. Answers
// -1: this call enters the method.
__attribute__((noinline)) static intptr_t settleBody(TarvosaThreadContext* ct, ResolutionTable* t,
                                                     const PoolEntry* e) {
  TarvosaObject method = tarvosaGC_toBlock(e->target);
  uint32_t body =
      bodyOf(ct, method, tarvosaClass_memberFlags(method), e->code, e->b & PLAIN_ARGS_MASK);
  if (body == BODY_PENDING) return -1;
  uint16_t callFlags = body != BODY_NONE ? CALL_IN_PLACE : 0;
  uint32_t inPlace = body != BODY_NONE ? body : calleePool(method);
  setCalleePool(const_cast<PoolEntry*>(e), inPlace);
  const_cast<PoolEntry*>(e)->callFlags = callFlags;
  CallRecord* r = recordOf(t, e->target);
  if (r->key != (t->generation | e->target)) return -1;
  r->inPlace = inPlace;
  r->callFlags = callFlags;
  return -1;
}

static inline bool hasFinalizer(TarvosaObject object) {
  return (tarvosaClass_flags(tarvosaObject_class(object)) & ACC_HAS_FINALIZER) != 0;
}

// How an invoke selects the method it calls for its receiver.
enum Selection { SELECT_SPECIAL, SELECT_VIRTUAL, SELECT_INTERFACE };

// The loop's view of the table for the current pool. A resolved constant-pool entry keeps its
// member and a constant never changes, so an entry stays true as long as its pool lives and its
// class keeps its code. A pool is freed only by a sweep, which keeps the pools (and receiver
// classes, which nothing else keeps) of the entries made or revived while that cycle marked,
// and drops all others (passEpoch); a class changes its code only through
// tarvosaInterpreter_dropResolutions. The pool of the frame the
// loop runs is alive: one that a call-out leaves in place (a callee of the same class, the
// caller, a handler's frame) was alive all through the call, so an equal pool after a call-out is
// the same pool.
struct PoolCache {
  ResolutionTable* table;
  PoolEntry* entries;
  TarvosaObject pool;
  uint64_t poolKey;  // the key of the pool's index 0
  uint32_t base;     // the table index of the pool's index 0
  int32_t hooks;     // the tool switches when the loop last read them
  // All ones, or 0 while the thread is a no-heap thread: a reference anded with it is null where
  // a load must take the no-heap check. Read with the hooks: the flag changes only in a native.
  uint32_t heapLoads;
  // The frame that last made a plain call and its locals base (callerBase), which the return to
  // it takes from here, not from its method's code. Until the return to it the loop only pushes
  // frames above it through plain calls, which replace these, or pops them, so a return to that
  // frame index returns to that frame. Forgotten (-1) at every call-out, after which the frame
  // could be another. Not next to each other: the call stores two plain words.
  intptr_t callerFrame;
  uint64_t keyBase;  // the key bits that every pool shares: the generation and the tool bit
  intptr_t callerBase;

  explicit PoolCache(TarvosaVMData* vm)
      : table(resolutionTable(vm)),
        entries(table->entries),
        pool(NULL),
        poolKey(0),
        base(0),
        hooks(0),
        heapLoads(0),
        callerFrame(-1),
        keyBase(0),
        callerBase(0) {}

  // After a call-out: the tool switches, the collector's epoch or the table's generation may
  // have changed.
  void reload(TarvosaObject current, int32_t toolHooks, const TarvosaHeap* heap, int32_t noHeap) {
    hooks = toolHooks;
    heapLoads = noHeap ? 0 : ~0u;
    callerFrame = -1;
    uint32_t gcEpoch = collectorEpoch(heap);
    if (__builtin_expect(gcEpoch != table->epoch, 0)) passEpoch(table, heap, gcEpoch);
    keyBase = table->generation | (hooks ? KEY_TOOL_BIT : 0);
    setPool(current);
  }

  // After a plain call or return, which leave the switches and the table as they were.
  __attribute__((always_inline)) void switchTo(TarvosaObject current) {
    if (__builtin_expect(current != pool, 0)) setPool(current);
  }

  __attribute__((always_inline)) void setPool(TarvosaObject current) {
    TarvosaWord word = tarvosaGC_toWord(current);
    pool = current;
    poolKey = keyBase | (uint64_t{word} << KEY_POOL_SHIFT);
    base = poolBase(word);
  }
  // After a plain call through e, whose key matched, into a method of pool current: the key and
  // index that e keeps of it.
  __attribute__((always_inline)) void switchToCallee(TarvosaObject current, const PoolEntry* e) {
    if (__builtin_expect(current != pool, 0)) {
      pool = current;
      poolKey = e->calleeKey;
      base = e->calleeBase;
    }
  }

  PoolEntry* at(int32_t cpIndex) {
    return &entries[(base + static_cast<uint32_t>(cpIndex)) & (RESOLUTION_TABLE_SIZE - 1)];
  }
  uint64_t key(int32_t cpIndex) const { return poolKey | static_cast<uint32_t>(cpIndex); }

  // The slot of the other way of e's set: the slot half the table away.
  PoolEntry* otherWay(PoolEntry* e) {
    return &entries[(e - entries) ^ (RESOLUTION_TABLE_SIZE / 2)];
  }
  // Keys e as the entry of cpIndex. While the collector marks, the pool is shaded: the entry
  // may outlive the cycle (passEpoch).
  void keep(TarvosaHeap* heap, PoolEntry* e, int32_t cpIndex) {
    e->key = key(cpIndex);
    e->calleeKey = keyBase | (e->calleeKey & KEY_PLACE_MASK);
    tarvosaGC_shadeObject(heap, pool);
  }
  // keep for a new entry, before any of its fields is written: e's entry, made in this
  // generation or the cycle before's, takes the other way of the set, whose entry goes.
  void take(TarvosaHeap* heap, PoolEntry* e, int32_t cpIndex) {
    uint64_t age = (e->key ^ keyBase) & KEY_GENERATION_MASK;
    if (age == 0 || age == (revivingBits(table) & KEY_GENERATION_MASK)) *otherWay(e) = *e;
    keep(heap, e, cpIndex);
  }
  // e takes the entry of method entry cpIndex that sends every call to the handler: a resolved
  // signature-polymorphic method, whose pool keeps its raw form (or, in a pool too large for
  // that form, the method).
  void takeHandlerCall(TarvosaHeap* heap, PoolEntry* e, int32_t cpIndex) {
    take(heap, e, cpIndex);
    e->kind = ENTRY_HANDLER_CALL;
  }
  // Whether e holds the entry of cpIndex, after a miss in the set's first way: the other way's,
  // which trades places with e's, or the cycle before's, revived: it shades what it names. An
  // entry lies in one way only, so the other way is read only when e holds another entry.
  __attribute__((noinline)) bool found(TarvosaHeap* heap, PoolEntry* e, int32_t cpIndex) {
    uint64_t current = key(cpIndex), before = current ^ revivingBits(table);
    if (e->key != before) {
      PoolEntry* other = otherWay(e);
      if (other->key != current && other->key != before) return false;
      PoolEntry first = *e;
      *e = *other;
      *other = first;
      if (e->key == current) return true;
    }
    if (e->kind == ENTRY_INSTANCE_METHOD || e->kind == ENTRY_STATIC_METHOD) shadeCall(heap, e);
    if (e->kind == ENTRY_INSTANCE_METHOD || e->kind == ENTRY_CLASS)
      shadeWord(heap, e->receiverClass);
    if (e->kind == ENTRY_INSTANCE_METHOD) shadeWord(heap, e->otherClass);
    keep(heap, e, cpIndex);
    return true;
  }

  // The entry of quick field cpIndex, NULL for the handler.
  const PoolEntry* field(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = at(cpIndex);
    if (__builtin_expect(e->key == key(cpIndex), 1)) return e->kind <= ENTRY_SHORT ? e : NULL;
    return fillField(ct, e, cpIndex);
  }
  __attribute__((noinline)) const PoolEntry* fillField(TarvosaThreadContext* ct, PoolEntry* e,
                                                       int32_t cpIndex) {
    if (found(ct->heap, e, cpIndex)) return e->kind <= ENTRY_SHORT ? e : NULL;
    int32_t typeId;
    TarvosaObject member = quickField(ct, pool, hooks, cpIndex, &typeId);
    if (member == NULL) return NULL;
    TarvosaWord offset = tarvosaClass_wordAt(member, TARVOSA_FIELD_VALUE);
    take(ct->heap, e, cpIndex);
    e->a = offset / 4;
    e->b = offset % 4;
    e->kind = fieldKind(typeId);
    return e;
  }

  // The entry of the static method that resolved entry cpIndex names once its class is
  // initialised (the state stays), NULL for the handler: not resolved, a signature-polymorphic
  // method in its raw form, not static, or the class not initialised yet.
  const PoolEntry* staticMethod(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = at(cpIndex);
    if (__builtin_expect(e->key == key(cpIndex), 1))
      return e->kind == ENTRY_STATIC_METHOD ? e : NULL;
    return fillStaticMethod(ct, e, cpIndex);
  }
  __attribute__((noinline)) const PoolEntry* fillStaticMethod(TarvosaThreadContext* ct,
                                                              PoolEntry* e, int32_t cpIndex) {
    if (found(ct->heap, e, cpIndex)) return e->kind == ENTRY_STATIC_METHOD ? e : NULL;
    TarvosaWord* slot = wordAt(pool, cpIndex);
    if (!tarvosaGC_isRefWord(ct->heap, slot)) {
      if (tarvosaCPool_isPolymorphicForm(pool, cpIndex)) takeHandlerCall(ct->heap, e, cpIndex);
      return NULL;
    }
    TarvosaObject method = tarvosaClass_objectAt(tarvosaGC_toBlock(*slot), TARVOSA_WRAPPER_METHOD);
    if (!(tarvosaClass_memberFlags(method) & ACC_STATIC) ||
        tarvosaClass_state(tarvosaClass_memberClass(method)) != TARVOSA_CLASS_STATE_INITIALIZED)
      return NULL;
    const CallRecord* r = callRecord(ct, table, method);
    if (r->traits & METHOD_POLYMORPHIC) {
      takeHandlerCall(ct->heap, e, cpIndex);
      return NULL;
    }
    take(ct->heap, e, cpIndex);
    copyCall(e, r);
    int32_t id = tarvosaInterpreter_intrinsicOf(ct, method);
    e->intrinsic =
        static_cast<uint16_t>(id < TARVOSA_INTRINSIC_FIRST_NATIVE ? id : TARVOSA_INTRINSIC_NONE);
    if (e->intrinsic != TARVOSA_INTRINSIC_NONE) e->callFlags |= CALL_COMPUTED;
    e->kind = ENTRY_STATIC_METHOD;
    e->a = tarvosaGC_toWord(method);
    e->target = e->a;
    shadeCall(ct->heap, e);
    return e;
  }

  // Fills e with the instance method that resolved entry cpIndex names, its receiver not yet
  // known; false for the handler. Out of line, as the other fills.
  __attribute__((noinline)) bool fillInstanceMethod(TarvosaThreadContext* ct, PoolEntry* e,
                                                    int32_t cpIndex) {
    if (found(ct->heap, e, cpIndex)) return e->kind == ENTRY_INSTANCE_METHOD;
    TarvosaWord* slot = wordAt(pool, cpIndex);
    if (!tarvosaGC_isRefWord(ct->heap, slot)) {
      if (tarvosaCPool_isPolymorphicForm(pool, cpIndex)) takeHandlerCall(ct->heap, e, cpIndex);
      return false;
    }
    TarvosaObject method = tarvosaClass_objectAt(tarvosaGC_toBlock(*slot), TARVOSA_WRAPPER_METHOD);
    if (tarvosaClass_memberFlags(method) & ACC_STATIC) return false;
    const CallRecord* r = callRecord(ct, table, method);
    if (r->traits & METHOD_POLYMORPHIC) {
      takeHandlerCall(ct->heap, e, cpIndex);
      return false;
    }
    take(ct->heap, e, cpIndex);
    copyCall(e, r);
    e->intrinsic = (r->traits & METHOD_OBJECT_INIT) != 0;
    e->kind = ENTRY_INSTANCE_METHOD;
    e->a = tarvosaGC_toWord(method);
    e->receiverClass = 0;
    e->otherClass = 0;
    e->target = e->a;
    shadeCall(ct->heap, e);
    return true;
  }

  // instanceMethod's entry when the table serves the call as it stands, its receiver in s below
  // sp: the entry made, the receiver not null and (special) the method itself or (virtual,
  // interface) of a class the entry names (receiverClass, otherClass); else NULL: instanceMethod
  // looks further. Nothing here calls out, so the loop's registers need not be saved before it.
  const PoolEntry* selected(const TarvosaWord* s, int32_t cpIndex, intptr_t sp,
                            Selection selection) {
    PoolEntry* e = at(cpIndex);
    if (e->key != key(cpIndex) || e->kind != ENTRY_INSTANCE_METHOD) return NULL;
    TarvosaObject receiver =
        tarvosaGC_toBlock(s[sp - static_cast<int32_t>(e->b & PLAIN_ARGS_MASK)]);
    if (receiver == NULL) return NULL;
    if (selection == SELECT_SPECIAL)
      return e->target == e->a && !(e->intrinsic && hasFinalizer(receiver)) ? e : NULL;
    TarvosaWord cls = tarvosaGC_toWord(tarvosaObject_class(receiver));
    return cls == e->receiverClass || cls == e->otherClass ? e : NULL;
  }

  // The entry of the instance method that resolved entry cpIndex names, its receiver present,
  // with the method that selection gives for the receiver's class (special: the method itself);
  // NULL for the handler: not resolved, a signature-polymorphic method, static, a null receiver
  // or no method selected.
  const PoolEntry* instanceMethod(TarvosaThreadContext* ct, int32_t cpIndex, int32_t sp,
                                  Selection selection) {
    PoolEntry* e = at(cpIndex);
    if (e->key != key(cpIndex)) {
      if (!fillInstanceMethod(ct, e, cpIndex)) return NULL;
    } else if (e->kind != ENTRY_INSTANCE_METHOD) {
      return NULL;
    }
    TarvosaObject receiver =
        tarvosaGC_toBlock(ct->stackBase[sp - static_cast<int32_t>(e->b & PLAIN_ARGS_MASK)]);
    if (receiver == NULL) return NULL;
    // The handler makes a receiver with a finalizer finalizable as Object's constructor runs.
    if (selection == SELECT_SPECIAL)
      return e->target == e->a && !(e->intrinsic && hasFinalizer(receiver)) ? e : NULL;
    TarvosaWord cls = tarvosaGC_toWord(tarvosaObject_class(receiver));
    if (__builtin_expect(cls == e->receiverClass, 1) || cls == e->otherClass) return e;
    TarvosaObject method = tarvosaGC_toBlock(e->a);
    TarvosaObject target = selection == SELECT_VIRTUAL
                               ? tarvosaInterpreter_selectVirtual(ct, receiver, method)
                               : selectInterface(ct, table, receiver, method);
    if (target == NULL) return NULL;
    // Shaded, the class outlives this cycle; the next one revives (shades) or drops the entry.
    shadeWord(ct->heap, cls);
    // Another class that inherits e->target needs none of this: the code fields describe it, and
    // the entry shaded it and its code as it took them. The class it replaces becomes the other.
    if (tarvosaGC_toWord(target) != e->target) {
      notePlainCall(ct, table, e, target);
      e->target = tarvosaGC_toWord(target);
      shadeCall(ct->heap, e);
      e->otherClass = 0;
    } else {
      e->otherClass = e->receiverClass;
    }
    e->receiverClass = cls;
    return e;
  }

  // The entry of ldc's constant cpIndex: an int or float, or a class or string once the handler
  // has resolved it (a class also linked); NULL for the handler. The pool keeps what the entry
  // names.
  PoolEntry* constant1(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = at(cpIndex);
    if (__builtin_expect(e->key == key(cpIndex), 1))
      return e->kind >= ENTRY_CLASS && e->kind <= ENTRY_CONSTANT1 ? e : NULL;
    return fillConstant1(ct, e, cpIndex);
  }
  __attribute__((noinline)) PoolEntry* fillConstant1(TarvosaThreadContext* ct, PoolEntry* e,
                                                     int32_t cpIndex) {
    if (found(ct->heap, e, cpIndex))
      return e->kind >= ENTRY_CLASS && e->kind <= ENTRY_CONSTANT1 ? e : NULL;
    int32_t tag = poolTag(pool, cpIndex);
    TarvosaWord* slot = wordAt(pool, cpIndex);
    uint32_t kind;
    if (tag == TARVOSA_CONSTANT_INTEGER || tag == TARVOSA_CONSTANT_FLOAT) {
      kind = ENTRY_CONSTANT1;
    } else if (!tarvosaGC_isRefWord(ct->heap, slot)) {
      return NULL;
    } else if (tag == TARVOSA_CONSTANT_STRING) {
      kind = ENTRY_STRING;
    } else if (tag == TARVOSA_CONSTANT_CLASS || tag == TARVOSA_CONSTANT_ROM_CLASS) {
      if (tarvosaClass_state(tarvosaGC_toBlock(*slot)) < TARVOSA_CLASS_STATE_LOADED) return NULL;
      kind = ENTRY_CLASS;
    } else {
      return NULL;
    }
    take(ct->heap, e, cpIndex);
    e->kind = kind;
    e->b = 0;
    e->receiverClass = 0;
    e->a = *slot;
    return e;
  }

  // The entry of the class that class constant cpIndex names, NULL for the handler.
  PoolEntry* cls(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = constant1(ct, cpIndex);
    return e != NULL && e->kind == ENTRY_CLASS ? e : NULL;
  }

  // The entry of static field cpIndex of an initialised class (the state stays) once the
  // handler has resolved it, with no tool hook on; NULL for the handler.
  const PoolEntry* staticField(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = at(cpIndex);
    if (__builtin_expect(e->key == key(cpIndex), 1)) return e->kind >= ENTRY_STATIC_WORD ? e : NULL;
    return fillStaticField(ct, e, cpIndex);
  }
  __attribute__((noinline)) const PoolEntry* fillStaticField(TarvosaThreadContext* ct, PoolEntry* e,
                                                             int32_t cpIndex) {
    if (hooks != 0) return NULL;
    if (found(ct->heap, e, cpIndex)) return e->kind >= ENTRY_STATIC_WORD ? e : NULL;
    TarvosaWord* slot = wordAt(pool, cpIndex);
    if (poolTag(pool, cpIndex) != TARVOSA_CONSTANT_FIELDREF || !tarvosaGC_isRefWord(ct->heap, slot))
      return NULL;
    TarvosaObject field = tarvosaGC_toBlock(*slot);
    uint32_t flags = tarvosaClass_memberFlags(field);
    if (!(flags & ACC_STATIC) ||
        tarvosaClass_state(tarvosaClass_memberClass(field)) != TARVOSA_CLASS_STATE_INITIALIZED)
      return NULL;
    int32_t typeId = static_cast<int32_t>(flags >> TARVOSA_FIELD_TYPE_SHIFT);
    take(ct->heap, e, cpIndex);
    e->kind = typeId == TYPE_ID_REFERENCE                          ? ENTRY_STATIC_REF
              : typeId == TYPE_ID_LONG || typeId == TYPE_ID_DOUBLE ? ENTRY_STATIC_PAIR
                                                                   : ENTRY_STATIC_WORD;
    e->a = *slot;
    return e;
  }

  // The entry of long or double constant cpIndex, NULL for the handler.
  const PoolEntry* constant2(TarvosaThreadContext* ct, int32_t cpIndex) {
    PoolEntry* e = at(cpIndex);
    if (__builtin_expect(e->key == key(cpIndex), 1)) return e->kind == ENTRY_CONSTANT2 ? e : NULL;
    return fillConstant2(ct, e, cpIndex);
  }
  // Out of line: the handler keeps no value of the miss path in its registers.
  __attribute__((noinline)) const PoolEntry* fillConstant2(TarvosaThreadContext* ct, PoolEntry* e,
                                                           int32_t cpIndex) {
    if (found(ct->heap, e, cpIndex)) return e->kind == ENTRY_CONSTANT2 ? e : NULL;
    int32_t tag = poolTag(pool, cpIndex);
    if (tag != TARVOSA_CONSTANT_LONG && tag != TARVOSA_CONSTANT_DOUBLE) return NULL;
    // The entry holds the high word, the one after it the low word.
    take(ct->heap, e, cpIndex);
    e->kind = ENTRY_CONSTANT2;
    e->a = *wordAt(pool, cpIndex + 1);
    e->b = *wordAt(pool, cpIndex);
    return e;
  }
};

// ---- Type checks --------------------------------------------------------------------------

// Whether objects of the class in word objectClass pass the type check against class entry e:
// the same class, the last class that passed, else the kept answer or the full test, whose yes
// the entry remembers.
__attribute__((noinline)) static bool subtypeMiss(TarvosaThreadContext* ct, ResolutionTable* t,
                                                  PoolEntry* e, TarvosaWord objectClass) {
  SelectionRecord* r = selectionOf(t, objectClass, e->a);
  uint64_t key = t->generation | SELECTION_TYPE_CHECK | e->a;
  if (!answers(t, r, objectClass, key)) {
    bool passes =
        tarvosaClass_isSubtypeOf(ct, tarvosaGC_toBlock(objectClass), tarvosaGC_toBlock(e->a));
    r->key = 0;
    r->cls = objectClass;
    r->target = passes ? e->a : 0;
  }
  keepRecord(ct->heap, r, key);
  if (r->target == 0) return false;
  // Shaded, the class outlives this cycle; the next one revives (shades) or drops the entry.
  shadeWord(ct->heap, objectClass);
  e->receiverClass = objectClass;
  return true;
}
static inline bool passesCheck(TarvosaThreadContext* ct, ResolutionTable* t, PoolEntry* e,
                               TarvosaObject object) {
  TarvosaWord objectClass = tarvosaGC_toWord(tarvosaObject_class(object));
  if (__builtin_expect(objectClass == e->a || objectClass == e->receiverClass, 1)) return true;
  return subtypeMiss(ct, t, e, objectClass);
}

// The array class of class entry e's class when anewarray may allocate it at once (made and
// linked), else NULL. The element class keeps it.
static inline TarvosaObject readyArrayClass(const PoolEntry* e) {
  TarvosaObject arrayClass = tarvosaClass_objectAt(tarvosaGC_toBlock(e->a), TARVOSA_CLASS_ARRAY_OF);
  if (arrayClass == NULL || tarvosaClass_state(arrayClass) <= TARVOSA_CLASS_STATE_LOADED)
    return NULL;
  return arrayClass;
}

// Whether new may allocate an object of class entry e's class at once: initialised (the state
// stays) and neither abstract nor an interface. Remembered once true.
static inline bool readyToAllocate(PoolEntry* e) {
  if (__builtin_expect(e->b != 0, 1)) return true;
  TarvosaObject cls = tarvosaGC_toBlock(e->a);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED ||
      (tarvosaClass_flags(cls) & (ACC_ABSTRACT | ACC_INTERFACE)))
    return false;
  e->b = 1;
  return true;
}

// ---- Array elements -----------------------------------------------------------------------

// The address of element index of (1 << sizeLog2)-byte elements when the loop may reach it
// itself; NULL (a null array, an index out of range) sends the instruction to its handler, which
// throws.
__attribute__((always_inline)) static inline void* elementIfInRange(TarvosaObject array,
                                                                    int32_t index,
                                                                    uint32_t sizeLog2) {
  if (array == NULL) return NULL;
  uint32_t lengthAndDepth = tarvosaArray_lengthAndDepth(array);
  if (static_cast<uint32_t>(index) >= (lengthAndDepth >> 4)) return NULL;
  if (__builtin_expect((lengthAndDepth & TARVOSA_ARRAY_DEPTH_MASK) != 0, 0))
    return tarvosaArray_elementAddress(array, static_cast<uint32_t>(index), sizeLog2);
  return reinterpret_cast<uint8_t*>(array + ARRAY_ELEMENTS) +
         (static_cast<uint32_t>(index) << sizeLog2);
}

// Whether aastore may store value (not null) into array itself: an object of the heap (others
// take the memory-area rule of the handler) whose class is the element class or a subtype of it.
// No answers send the store to the handler, which throws.
static inline bool storableInPlace(TarvosaThreadContext* ct, TarvosaObject array,
                                   TarvosaObject value) {
  if (tarvosaGC_areaIndexOf(value) != 0) return false;
  TarvosaObject element =
      tarvosaClass_objectAt(tarvosaObject_class(array), TARVOSA_CLASS_ELEMENT_OR_HOST);
  TarvosaObject cls = tarvosaObject_class(value);
  return cls == element || element == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT) ||
         tarvosaClass_isSubtypeOf(ct, cls, element);
}

// ---- Intrinsics ---------------------------------------------------------------------------

// Computes intrinsic id over its arguments on top of the stack; answers the new stack top. The
// arguments and results are primitive: their map entries stay 0.
static inline intptr_t runIntrinsic(int32_t id, TarvosaWord* s, intptr_t sp) {
  TarvosaWord* d = s + sp - 2;   // a double or long argument, the last
  TarvosaWord* d1 = s + sp - 4;  // the first of two
  switch (id) {
    case TARVOSA_INTRINSIC_SQRT:
      setSlotDouble(d, tarvosaInterpreter_sqrt(slotDouble(d)));
      return sp;
    case TARVOSA_INTRINSIC_ABS_INT:
      s[sp - 1] =
          static_cast<TarvosaWord>(tarvosaInterpreter_absInt(static_cast<int32_t>(s[sp - 1])));
      return sp;
    case TARVOSA_INTRINSIC_ABS_LONG:
      setSlotLong(d, tarvosaInterpreter_absLong(slotLong(d)));
      return sp;
    case TARVOSA_INTRINSIC_ABS_FLOAT:
      s[sp - 1] = floatSlot(tarvosaInterpreter_absFloating(slotFloat(s[sp - 1])));
      return sp;
    case TARVOSA_INTRINSIC_ABS_DOUBLE:
      setSlotDouble(d, tarvosaInterpreter_absFloating(slotDouble(d)));
      return sp;
    case TARVOSA_INTRINSIC_MIN_INT:
    case TARVOSA_INTRINSIC_MAX_INT: {
      int32_t a = static_cast<int32_t>(s[sp - 2]), b = static_cast<int32_t>(s[sp - 1]);
      bool min = id == TARVOSA_INTRINSIC_MIN_INT;
      s[sp - 2] = static_cast<TarvosaWord>(min ? (a <= b ? a : b) : (a >= b ? a : b));
      return sp - 1;
    }
    case TARVOSA_INTRINSIC_MIN_LONG:
    case TARVOSA_INTRINSIC_MAX_LONG: {
      int64_t a = slotLong(d1), b = slotLong(d);
      bool min = id == TARVOSA_INTRINSIC_MIN_LONG;
      setSlotLong(d1, min ? (a <= b ? a : b) : (a >= b ? a : b));
      return sp - 2;
    }
    case TARVOSA_INTRINSIC_MIN_FLOAT:
    case TARVOSA_INTRINSIC_MAX_FLOAT: {
      float a = slotFloat(s[sp - 2]), b = slotFloat(s[sp - 1]);
      s[sp - 2] =
          floatSlot(id == TARVOSA_INTRINSIC_MIN_FLOAT ? tarvosaInterpreter_minFloating(a, b)
                                                      : tarvosaInterpreter_maxFloating(a, b));
      return sp - 1;
    }
    case TARVOSA_INTRINSIC_MIN_DOUBLE:
    case TARVOSA_INTRINSIC_MAX_DOUBLE: {
      double a = slotDouble(d1), b = slotDouble(d);
      setSlotDouble(d1, id == TARVOSA_INTRINSIC_MIN_DOUBLE ? tarvosaInterpreter_minFloating(a, b)
                                                           : tarvosaInterpreter_maxFloating(a, b));
      return sp - 2;
    }
    default:
      TARVOSA_ASSERT(id == TARVOSA_INTRINSIC_RAW_BITS);
      return sp;
  }
}

// Characters that equals compares in place; longer strings go to the native, which polls.
constexpr int32_t EQUALS_IN_PLACE_CHARS = 512;

// String.hashCode of the receiver (not null) on top of the stack; -1 while no hash is kept.
// Out of line, like runStringEquals: length and charAt, the most frequent, then need no frame.
__attribute__((noinline)) static intptr_t runStringHash(TarvosaWord* s, TarvosaWord* m,
                                                        intptr_t sp) {
  TarvosaObject self = tarvosaGC_toBlock(s[sp - 1]);
  int32_t at = tarvosaString_hashCharPosition(self);
  if (at < 0) return -1;
  uint32_t kept = tarvosaArray_getChar(self, at) | (tarvosaArray_getChar(self, at + 1) << 16);
  if (kept == 0) return -1;
  s[sp - 1] = kept;
  m[sp - 1] = 0;
  return sp;
}

// String.equals over the receiver (not null) and its argument on top of the stack; -1 for long
// strings.
__attribute__((noinline)) static intptr_t runStringEquals(TarvosaVMData* vm, TarvosaWord* s,
                                                          TarvosaWord* m, intptr_t sp) {
  TarvosaObject self = tarvosaGC_toBlock(s[sp - 2]), other = tarvosaGC_toBlock(s[sp - 1]);
  int32_t equal = other == self;
  if (!equal && other != NULL &&
      tarvosaObject_class(other) == tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING)) {
    int32_t n = tarvosaString_length(self);
    if (tarvosaString_length(other) == n) {
      if (n > EQUALS_IN_PLACE_CHARS) return -1;
      // Two characters per word, the 0 that pads an odd length included.
      equal = 1;
      for (int32_t w = (n + 1) / 2 - 1; w >= 0 && equal; w--)
        equal = *tarvosaArray_wordAddress(self, w) == *tarvosaArray_wordAddress(other, w);
    }
  }
  s[sp - 2] = static_cast<TarvosaWord>(equal);
  m[sp - 2] = m[sp - 1] = 0;
  return sp - 1;
}

// Element sizes (log2 of bytes) of primitive arrays by their element type id.
static constexpr uint8_t ELEMENT_SIZE_LOG2[] = {0, 0, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3};
static_assert(sizeof ELEMENT_SIZE_LOG2 == TYPE_ID_LONG + 1);

// Copies n elements of (1 << log2) bytes between contiguous arrays when both ranges lie inside
// them and the bytes are no more than the natives copy without a poll; false (nothing done)
// leaves the copy to the native, which checks and throws.
static inline bool copyInPlace(TarvosaObject src, int32_t srcPos, TarvosaObject dst, int32_t dstPos,
                               int32_t n, uint32_t log2) {
  uint32_t srcWord = tarvosaArray_lengthAndDepth(src), dstWord = tarvosaArray_lengthAndDepth(dst);
  if (((srcWord | dstWord) & TARVOSA_ARRAY_DEPTH_MASK) != 0) return false;
  if (srcPos < 0 || dstPos < 0 || n < 0 || srcPos > static_cast<int32_t>(srcWord >> 4) - n ||
      dstPos > static_cast<int32_t>(dstWord >> 4) - n)
    return false;
  uint32_t bytes = static_cast<uint32_t>(n) << log2;
  if (bytes > TARVOSA_COPY_PIECE_BYTES) return false;
  memmove(
      reinterpret_cast<uint8_t*>(dst + ARRAY_ELEMENTS) + (static_cast<uint32_t>(dstPos) << log2),
      reinterpret_cast<uint8_t*>(src + ARRAY_ELEMENTS) + (static_cast<uint32_t>(srcPos) << log2),
      bytes);
  return true;
}

// System.arraycopy and String.copyChars over their five arguments (source, position,
// destination, position, count) on top of the stack: arraycopy of primitive elements between
// arrays of one class, copyChars of characters, each as copyInPlace takes them; -1 sends every
// other call to the native.
__attribute__((noinline)) static intptr_t runCopy(int32_t id, TarvosaWord* s, TarvosaWord* m,
                                                  intptr_t sp) {
  TarvosaObject src = tarvosaGC_toBlock(s[sp - 5]), dst = tarvosaGC_toBlock(s[sp - 3]);
  int32_t srcPos = static_cast<int32_t>(s[sp - 4]), dstPos = static_cast<int32_t>(s[sp - 2]);
  int32_t n = static_cast<int32_t>(s[sp - 1]);
  if (src == NULL || dst == NULL) return -1;
  uint32_t log2 = 1;
  if (id == TARVOSA_INTRINSIC_ARRAY_COPY) {
    TarvosaObject cls = tarvosaObject_class(src);
    if (tarvosaObject_class(dst) != cls || !tarvosaClass_isArray(cls)) return -1;
    int32_t type = tarvosaClass_typeId(tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST));
    if (type == TYPE_ID_REFERENCE) return -1;
    log2 = ELEMENT_SIZE_LOG2[type];
  }
  // copyChars copies nothing and checks no range for a count of at most 0.
  if (n > 0 || id == TARVOSA_INTRINSIC_ARRAY_COPY) {
    if (!copyInPlace(src, srcPos, dst, dstPos, n, log2)) return -1;
  }
  m[sp - 5] = m[sp - 3] = 0;
  return sp - 5;
}

// Computes native id over its arguments (a receiver not null) on top of the stack as
// the native does; answers the new stack top, or -1 when the native must run (an index out of
// range, a hash not kept yet, long strings, a copy it does not make). Out of line: the call
// handlers keep their registers.
__attribute__((noinline)) static intptr_t runNativeIntrinsic(TarvosaVMData* vm, int32_t id,
                                                             TarvosaWord* s, TarvosaWord* m,
                                                             intptr_t sp) {
  switch (id) {
    case TARVOSA_INTRINSIC_STRING_LENGTH:
      s[sp - 1] = static_cast<TarvosaWord>(tarvosaString_length(tarvosaGC_toBlock(s[sp - 1])));
      m[sp - 1] = 0;
      return sp;
    case TARVOSA_INTRINSIC_STRING_CHAR_AT: {
      const void* at =
          elementIfInRange(tarvosaGC_toBlock(s[sp - 2]), static_cast<int32_t>(s[sp - 1]), 1);
      if (at == NULL) return -1;
      s[sp - 2] = *static_cast<const uint16_t*>(at);
      m[sp - 2] = 0;
      return sp - 1;
    }
    case TARVOSA_INTRINSIC_STRING_HASH_CODE:
      return runStringHash(s, m, sp);
    case TARVOSA_INTRINSIC_STRING_COPY_CHARS:
    case TARVOSA_INTRINSIC_ARRAY_COPY:
      return runCopy(id, s, m, sp);
    default:
      TARVOSA_ASSERT(id == TARVOSA_INTRINSIC_STRING_EQUALS);
      return runStringEquals(vm, s, m, sp);
  }
}

// ---- Stack shapes -------------------------------------------------------------------------

// dup_x1, dup_x2, dup2_x1 and dup2_x2 (dup and dup2 have handlers of their own): copies of the
// top n slots go below the top depth slots. Map entries go with their slots.
__attribute__((always_inline)) static inline void dupBelow(TarvosaHeap* heap, TarvosaWord* s,
                                                           TarvosaWord* m, int32_t sp, int32_t n,
                                                           int32_t depth) {
  for (int32_t i = sp - 1; i >= sp - depth; i--) {
    s[i + n] = s[i];
    m[i + n] = m[i];
  }
  for (int32_t i = 0; i < n; i++) {
    s[sp - depth + i] = s[sp + i];
    m[sp - depth + i] = m[sp + i];
    shadeWord(heap, m[sp + i]);
  }
}

// The record of a jsr return address, kept in the method's table.
static inline TarvosaObject jsrRecord(TarvosaThreadContext* ct, int32_t index) {
  return tarvosaClass_jsrReturnAddress(tarvosaFrame_method(ct, ct->frameIndex), index);
}
static inline int32_t jsrWord(TarvosaWord record, int word) {
  return static_cast<int32_t>(tarvosaGC_getField(tarvosaGC_toBlock(record), word));
}

static inline int popFramePending(const TarvosaThreadContext* ct) {
  return ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] != 0;
}

// The tool switches and the PopFrame request, non-zero when any is on. They change only while
// this thread is off the CPU (parked at a yield point or in a call-out), so the loop reads them
// again after each of those and runs the copy that matches them; the state word, which other
// threads set, the plain copy tests where it dispatches with NEXT_TESTED.
static inline int32_t toolHooks(const TarvosaThreadContext* ct, const TarvosaVMData* vm) {
  return ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] | vm->jvmtiEnabled;
}

// ---- Plain calls --------------------------------------------------------------------------

// Frames of plain methods, pushed and popped by the loop itself with the layout and registers
// that the driver's pushFrame and popFrame give. Tool hooks, natives, a first handler of the
// activation and a stack overflow go through the driver. top: the caller's stack top.
static inline bool canEnterPlain(const TarvosaThreadContext* ct, const PoolEntry* e, int32_t hooks,
                                 intptr_t top) {
  return hooks == 0 && (e->callFlags == 0 || (e->callFlags == CALL_HANDLERS && ct->inJavaCall)) &&
         top + static_cast<int32_t>(e->b >> PLAIN_LOCALS_SHIFT) <= ct->stackCapacity;
}

// Whether runBody may run e's body in the plain copy: with the room its frame would take, so a
// call at the end of the stack throws as before; when it does not, the driver enters it.
static inline bool canRunInPlace(const TarvosaThreadContext* ct, const PoolEntry* e, intptr_t top) {
  return e->callFlags == CALL_IN_PLACE &&
         top + static_cast<int32_t>(e->b >> PLAIN_LOCALS_SHIFT) <= ct->stackCapacity;
}

// The same for a synchronized or interruptible method with bytecode, which enterGuarded enters.
static inline bool canEnterGuarded(const TarvosaThreadContext* ct, const PoolEntry* e,
                                   int32_t hooks, intptr_t top) {
  return e->code != NULL && hooks == 0 && (e->callFlags & CALL_GUARDED) &&
         (!(e->callFlags & CALL_HANDLERS) || ct->inJavaCall) &&
         top + static_cast<int32_t>(e->b >> PLAIN_LOCALS_SHIFT) <= ct->stackCapacity;
}

// Runs body over the arguments in the slots from base to sp, as the call and return would: its
// result takes the first argument's slot; word is a get's or set's field word. Answers the new
// stack top, or -1 (nothing done) when the method must be entered: a reference load of a thread
// without heap access, or a store of a reference that the memory-area rule checks. A get or a
// constructor has the receiver alone (bodyOf); the other bodies clear the few map entries of
// their arguments in a loop of plain stores (BODY_LOOPS: no call of memset, no vector loop).
__attribute__((always_inline)) static inline intptr_t runBodyOn(TarvosaThreadContext* ct,
                                                                uint32_t body, intptr_t base,
                                                                intptr_t sp, TarvosaWord* word) {
  TarvosaWord* s = ct->stackBase;
  TarvosaWord* m = ct->refMap;
  uint32_t kind = (body >> BODY_FIELD_SHIFT) & BODY_FIELD_MASK;
  switch (body & BODY_KIND_MASK) {
    case BODY_INIT:
      TARVOSA_ASSERT(sp == base + 1);
      if (hasFinalizer(tarvosaGC_toBlock(s[base]))) return -1;
      m[base] = 0;
      return base;
    case BODY_EMPTY:
      for (intptr_t i = base; i < sp; i++) m[i] = 0;
      return base;
    case BODY_INT:
    case BODY_FLOAT:
    case BODY_NULL: {
      int32_t value = static_cast<int32_t>(body) >> BODY_VALUE_SHIFT;
      for (intptr_t i = base; i < sp; i++) m[i] = 0;
      s[base] = (body & BODY_KIND_MASK) == BODY_FLOAT ? floatSlot(static_cast<float>(value))
                                                      : static_cast<TarvosaWord>(value);
      return base + 1;
    }
    case BODY_GET:
      TARVOSA_ASSERT(sp == base + 1);
      if (kind == ENTRY_REF) {
        if (ct->noHeap) return -1;
        shadeWord(ct->heap, *word);
        s[base] = m[base] = *word;
        return base + 1;
      }
      m[base] = 0;
      if (kind == ENTRY_PAIR) {
        copyPair(s + base, word);
        return base + 2;
      }
      s[base] =
          kind == ENTRY_WORD
              ? *word
              : static_cast<TarvosaWord>(narrowLoad(
                    kind, reinterpret_cast<uint8_t*>(word) + ((body >> BODY_BYTE_SHIFT) & 3)));
      return base + 1;
    case BODY_SET:
      if (kind == ENTRY_REF) {
        TarvosaObject ref = tarvosaGC_toBlock(s[base + 1]);
        if (ref != NULL && tarvosaGC_areaIndexOf(ref) != 0) return -1;
        tarvosaGC_storeRef(ct, word, ref);
      } else if (kind == ENTRY_PAIR) {
        copyPair(word, s + base + 1);
      } else if (kind == ENTRY_WORD) {
        *word = s[base + 1];
      } else {
        narrowStore(kind, reinterpret_cast<uint8_t*>(word) + ((body >> BODY_BYTE_SHIFT) & 3),
                    s[base + 1]);
      }
      for (intptr_t i = base; i < sp; i++) m[i] = 0;
      return base;
    default:
      return -1;
  }
}

// The loops of runBodyOn clear one to three slots: a vector loop's set-up would cost more.
#define BODY_LOOPS optimize("no-tree-loop-distribute-patterns", "no-tree-vectorize")

// runBodyOn for a get or set of a field word past the second block, reached through the tree.
__attribute__((noinline, BODY_LOOPS)) static intptr_t runDeepBody(TarvosaThreadContext* ct,
                                                                  uint32_t body, intptr_t base,
                                                                  intptr_t sp) {
  TarvosaWord* word = treeFieldWord(tarvosaGC_toBlock(ct->stackBase[base]),
                                    static_cast<int32_t>(body >> BODY_VALUE_SHIFT));
  return runBodyOn(ct, body, base, sp, word);
}

// The commonest bodies, run in line as runBody would run them: a get of a word or reference field
// in the receiver's first two blocks, a constructor that only calls Object's, and an empty method
// or an int or null constant of at most two argument slots, whose map entries two plain stores
// clear. Answers the new stack top, or -1 for runBody.
__attribute__((always_inline)) static inline intptr_t commonBody(TarvosaThreadContext* ct,
                                                                 TarvosaHeap* heap, TarvosaWord* s,
                                                                 TarvosaWord* m, const PoolEntry* e,
                                                                 intptr_t sp) {
  constexpr uint32_t kGetWord = BODY_GET | ENTRY_WORD << BODY_FIELD_SHIFT;
  constexpr uint32_t kGetRef = BODY_GET | ENTRY_REF << BODY_FIELD_SHIFT;
  uint32_t body = e->inPlace;
  if (ct->asyncException != NULL) return -1;
  uint32_t head = body & ((1u << BODY_VALUE_SHIFT) - 1);
  if (head == kGetWord || head == kGetRef) {
    int32_t index = static_cast<int32_t>(body >> BODY_VALUE_SHIFT);
    if (index > TARVOSA_SECOND_BLOCK_LAST_FIELD) return -1;
    // A get has the receiver alone, which the call checked.
    intptr_t base = sp - 1;
    TarvosaWord value = *fieldWord(tarvosaGC_toBlock(s[base]), index);
    if (head == kGetRef) {
      if (ct->noHeap) return -1;
      shadeWord(heap, value);
      s[base] = m[base] = value;
      return sp;
    }
    s[base] = value;
    m[base] = 0;
    return sp;
  }
  uint32_t what = body & BODY_KIND_MASK;
  if (what == BODY_INIT) {
    if (hasFinalizer(tarvosaGC_toBlock(s[sp - 1]))) return -1;
    m[sp - 1] = 0;
    return sp - 1;
  }
  if (what != BODY_EMPTY && what != BODY_INT && what != BODY_NULL) return -1;
  uint32_t args = e->b & PLAIN_ARGS_MASK;
  if (args > 2) return -1;
  intptr_t base = sp - static_cast<intptr_t>(args);
  if (args != 0) {
    m[base] = 0;
    m[sp - 1] = 0;
  }
  if (what == BODY_EMPTY) return base;
  s[base] = static_cast<TarvosaWord>(static_cast<int32_t>(body) >> BODY_VALUE_SHIFT);
  return base + 1;
}

// Runs the body (bodyOf) of e's target over its arguments, the slots below sp (runBodyOn);
// -1 also when an asynchronous interrupt is pending or the body is pending (settled here once
// its field is resolved). Out of line: the invoke handlers keep their registers for the calls
// they make. It calls nothing but in its tail, so it saves few registers of its own.
__attribute__((noinline, BODY_LOOPS)) static intptr_t runBody(TarvosaThreadContext* ct,
                                                              ResolutionTable* t,
                                                              const PoolEntry* e, intptr_t sp) {
  uint32_t body = e->inPlace;
  if (ct->asyncException != NULL) return -1;
  if (body == BODY_PENDING) return settleBody(ct, t, e);
  intptr_t base = sp - static_cast<intptr_t>(e->b & PLAIN_ARGS_MASK);
  uint32_t what = body & BODY_KIND_MASK;
  TarvosaWord* word = NULL;
  if (what == BODY_GET || what == BODY_SET) {
    int32_t index = static_cast<int32_t>(body >> BODY_VALUE_SHIFT);
    if (index > TARVOSA_SECOND_BLOCK_LAST_FIELD) return runDeepBody(ct, body, base, sp);
    word = fieldWord(tarvosaGC_toBlock(ct->stackBase[base]), index);
  }
  return runBodyOn(ct, body, base, sp, word);
}

// Enters the method of e, its arguments below top on the stack s (map m); callerPc is the pc the
// caller resumes at. linkFlags mark a call from a five-byte invoke. What it reads of e is read
// before the frame is written: the compiler cannot tell the table from the stack. e's method and
// code array are shaded (shadeCall) since the last call-out. Answers the new frame's registers.
// Of them the context gets the frame index alone: the callee starts at pc 0
// with its stack top past the header, and the loop holds its locals base, code and pool in
// registers, which SAVE writes before anything reads them (enterFrame writes them at once).
struct PlainFrame {
  intptr_t h;
  intptr_t lb;
  uint8_t* code;
  TarvosaObject cpool;
};
__attribute__((always_inline)) static inline PlainFrame enterPlain(TarvosaThreadContext* ct,
                                                                   TarvosaWord* s, TarvosaWord* m,
                                                                   const PoolEntry* e, intptr_t top,
                                                                   intptr_t callerPc,
                                                                   uint32_t linkFlags) {
  const uint8_t* code = e->code;
  TarvosaWord codeArray = e->codeArray, target = e->target, b = e->b;
  TarvosaObject cpool = tarvosaGC_toBlock(e->inPlace);
  intptr_t caller = ct->frameIndex;
  intptr_t locals = top - static_cast<intptr_t>(b & PLAIN_ARGS_MASK);
  intptr_t h = locals + static_cast<intptr_t>(b >> PLAIN_LOCALS_SHIFT);
  s[caller + TARVOSA_FRAME_SAVED_PC] = static_cast<TarvosaWord>(callerPc);
  s[h + TARVOSA_FRAME_LINK] = static_cast<uint32_t>(caller) | TARVOSA_FRAME_INTERPRETED | linkFlags;
  s[h + TARVOSA_FRAME_SAVED_PC] = 0;
  s[h + TARVOSA_FRAME_METHOD] = m[h + TARVOSA_FRAME_METHOD] = target;
  s[h + TARVOSA_FRAME_CODE] = tarvosaGC_toWord(code);
  m[h + TARVOSA_FRAME_CODE] = codeArray;
  ct->frameIndex = static_cast<int32_t>(h);
  return {h, locals, const_cast<uint8_t*>(code), cpool};
}

// enterPlain with the frame's registers in the context, for the guarded entries, after which the
// loop reads them from there (LOAD_FRAME). Answers the frame index.
static int32_t enterFrame(TarvosaThreadContext* ct, const PoolEntry* e, uint32_t linkFlags) {
  PlainFrame f =
      enterPlain(ct, ct->stackBase, ct->refMap, e, ct->stackTop, ct->callMark, linkFlags);
  ct->callMark = 0;
  ct->localsBase = static_cast<int32_t>(f.lb);
  ct->codeBase = f.code;
  ct->cpool = f.cpool;
  return static_cast<int32_t>(f.h);
}

// The object whose monitor a synchronized call of e's method (of flags) takes: the method's class
// when it is static, else the receiver below the arguments on top of the stack.
static inline TarvosaObject monitorOfCall(const TarvosaThreadContext* ct, const PoolEntry* e,
                                          uint32_t flags) {
  if (flags & ACC_STATIC) return tarvosaClass_memberClass(tarvosaGC_toBlock(e->target));
  return tarvosaGC_toBlock(
      ct->stackBase[ct->stackTop - static_cast<int32_t>(e->b & PLAIN_ARGS_MASK)]);
}

// Puts monitor (or none) in the monitor slot of frame h, a reference the collector sees there.
static inline void setFrameMonitor(TarvosaThreadContext* ct, int32_t h, TarvosaObject monitor) {
  TarvosaWord word = tarvosaGC_toWord(monitor);
  shadeWord(ct->heap, word);
  ct->stackBase[h + TARVOSA_FRAME_MONITOR] = ct->refMap[h + TARVOSA_FRAME_MONITOR] = word;
}

// Enters the synchronized or interruptible method of e as the driver does (the asynchronous
// exception an interruptible method takes at its call, the monitor, the frame's monitor slot and
// deferral count, the owned monitor, the entry event) in a frame that enterPlain pushes. The
// monitor may be awaited: the loop loads its state again after.
__attribute__((noinline)) static void enterGuarded(TarvosaThreadContext* ct, const PoolEntry* e,
                                                   uint32_t linkFlags) {
  PoolEntry call = *e;  // other threads may change the table while this one waits
  TarvosaObject method = tarvosaGC_toBlock(call.target);
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & ACC_TARVOSA_INTERRUPTIBLE) {
    TarvosaObject pending = tarvosaInterpreter_pendingAsyncException(ct);
    tarvosaInterpreter_throwIfSet(ct, tarvosaException_setPending(ct, pending));
  }
  TarvosaObject monitor = NULL;
  if (flags & ACC_SYNCHRONIZED) {
    monitor = monitorOfCall(ct, &call, flags);
    // The call runs the code it was selected with; a redefinition while the monitor is awaited
    // may leave that code's array to the collector, so it stays rooted meanwhile.
    bool rooted = call.codeArray != 0 && ct->stackTop < ct->stackCapacity;
    if (rooted) tarvosaGC_pushRoot(ct, tarvosaGC_toBlock(call.codeArray));
    TarvosaObject failure = tarvosaInterpreter_monitorEnter(ct, monitor);
    if (rooted) tarvosaGC_popRoot(ct);
    if (failure != NULL)
      tarvosaInterpreter_throwIfSet(ct, tarvosaException_setPending(ct, failure));
    // A new cycle may have started while the monitor was awaited.
    shadeCall(ct->heap, &call);
  }
  if (monitor != NULL) linkFlags |= TARVOSA_FRAME_SYNCHRONIZED;
  int32_t h = enterFrame(ct, &call, linkFlags);
  int32_t size = tarvosaFrame_headerSlots(flags);
  if (size > TARVOSA_FRAME_HEADER_SLOTS) setFrameMonitor(ct, h, monitor);
  // A synchronized method's body is one synchronized region: interrupts wait for its return.
  if (size == TARVOSA_FRAME_INTERRUPTIBLE_HEADER_SLOTS)
    ct->stackBase[h + TARVOSA_FRAME_DEFERRAL] = monitor != NULL ? 1 : 0;
  ct->stackTop = h + size;
  ct->methodFlagBit9 = (flags & ACC_TARVOSA_INTERRUPTIBLE) != 0;
  if (monitor != NULL) tarvosaMonitor_pushOwned(ct, monitor, true);
  // Tools see the entry at index 1, past the frame's start.
  if (tarvosaHooks_toolsActive(ct)) {
    ct->callMark++;
    tarvosaHooks_tools.methodEntry(ct);
    ct->callMark--;
  }
}

// Enters the synchronized method of e when its monitor is taken in the lock word alone: a frame
// of enterPlain's with the monitor in its slot, as enterGuarded makes it. Only while no tool hook
// is on, so no agent lists owned monitors and no entry event is due. Nothing blocks or lets
// another thread run, so e stays as it is; false (nothing done) when enterGuarded must enter.
__attribute__((noinline)) static bool enterLocked(TarvosaThreadContext* ct, const PoolEntry* e,
                                                  uint32_t linkFlags) {
  uint32_t flags = tarvosaClass_memberFlags(tarvosaGC_toBlock(e->target));
  TarvosaObject monitor = monitorOfCall(ct, e, flags);
  if (!tarvosaMonitor_enterInWord(ct, monitor)) return false;
  int32_t h = enterFrame(ct, e, linkFlags | TARVOSA_FRAME_SYNCHRONIZED);
  setFrameMonitor(ct, h, monitor);
  ct->stackTop = h + TARVOSA_FRAME_SYNC_HEADER_SLOTS;
  return true;
}

// Calls the native or code entry of e, its arguments on top of the stack, as the driver does
// (the pc register -1 and the call's pc in savedCallMark, the activation's catch-frame flag kept)
// without leaving the loop. Java code that the native runs leaves its own registers: the frame's
// come back as they were. Throws what the native left pending, then a pending asynchronous
// interrupt as the driver's loop does before it runs the caller again.
__attribute__((noinline)) static void callNative(TarvosaThreadContext* ct, const PoolEntry* e) {
  uint8_t* codeBase = ct->codeBase;
  TarvosaObject cpool = ct->cpool;
  int32_t localsBase = ct->localsBase;
  int32_t flagBit9 = ct->methodFlagBit9;
  int32_t inJavaCall = ct->inJavaCall;
  ct->savedCallMark = ct->callMark;
  tarvosaInterpreter_setPc(ct, -1);
  TarvosaObject thrown = tarvosaNative_invoke(ct, tarvosaGC_toBlock(e->target), 1);
  ct->inJavaCall = inJavaCall;
  ct->codeBase = codeBase;
  ct->cpool = cpool;
  ct->localsBase = localsBase;
  ct->methodFlagBit9 = flagBit9;
  tarvosaInterpreter_throwIfSet(ct, thrown);
  if (ct->asyncException != NULL) tarvosaInterpreter_checkAsyncInterrupt(ct);
}

// Zeroes the map entries of slots [from, to), at least 4 of them: 16-byte stores in line, one at
// from and one ending at to (they may overlap), then those between them, none for up to 8 slots;
// no call of memset.
static inline void clearMap(TarvosaWord* m, intptr_t from, intptr_t to) {
  constexpr int32_t kStoreSlots = 4;
  TarvosaWord* last = m + to - kStoreSlots;
  memset(m + from, 0, 16);
  memset(last, 0, 16);
  for (TarvosaWord* p = m + from + kStoreSlots; p < last; p += kStoreSlots) memset(p, 0, 16);
}

// Slots a plain return drops without a yield point between them; a larger frame goes through the
// driver, which polls while it drops.
constexpr int32_t PLAIN_DROP_SLOTS = 64;

// The max locals of an image method whose flags do not keep them (more than 7), from its call
// record while the table holds one, else from its code. Out of line: the return's path stays short.
__attribute__((noinline)) static int32_t recordMaxLocals(TarvosaThreadContext* ct,
                                                         ResolutionTable* t, TarvosaWord method) {
  const CallRecord* r = recordOf(t, method);
  if (r->key == (t->generation | method) && r->code != NULL)
    return static_cast<int32_t>(r->b >> PLAIN_LOCALS_SHIFT);
  return tarvosaClass_methodMaxLocals(ct, tarvosaGC_toBlock(method));
}

// The max locals of the method of a caller's frame that the caller cache missed, its flags read:
// a heap method's record or an image method's flags hold them, else its call record.
static inline int32_t callerMaxLocals(TarvosaThreadContext* ct, ResolutionTable* t,
                                      TarvosaObject method, uint32_t flags) {
  if (!(flags & ACC_IN_IMAGE)) return tarvosaClass_heapMethodMaxLocals(method);
  uint32_t cached = (flags >> TARVOSA_METHOD_LOCALS_CACHE_SHIFT) & TARVOSA_METHOD_LOCALS_CACHE_MASK;
  if (cached != 0) return static_cast<int32_t>(cached);
  return recordMaxLocals(ct, t, tarvosaGC_toWord(method));
}

// Whether the method of the current frame (the context's frame index, on the stack s) is
// interruptible. The context's flag says so from a SAVE on: plain calls and returns leave it.
static inline int32_t frameInterruptible(const TarvosaThreadContext* ct, const TarvosaWord* s) {
  TarvosaObject method = tarvosaGC_toBlock(s[ct->frameIndex + TARVOSA_FRAME_METHOD]);
  return (tarvosaClass_memberFlags(method) & ACC_TARVOSA_INTERRUPTIBLE) != 0;
}

// The loop's registers of a frame, as the thread context holds them.
struct FrameRegisters {
  intptr_t pc;
  intptr_t sp;
  intptr_t lb;
  uint8_t* code;
  TarvosaObject cpool;
};

// Leaves a plain method called from bytecode, its result of resultTypeId on top of the stack s
// (map m) at top, its locals from r, the return at pc; false (nothing done) when the driver must
// do it. The context's registers need not hold the callee's: the caller's go to regs, and of
// them only the frame index to the context (SAVE writes the others before anything reads
// them). A synchronized method's frame gives back its monitor in the lock word
// alone (no tool hook is on: no agent lists it), else leaveSynchronized does it; monitorGiven: it
// has done so.
__attribute__((always_inline)) static inline bool leavePlain(
    TarvosaThreadContext* ct, TarvosaHeap* heap, TarvosaWord* s, TarvosaWord* m, intptr_t pc,
    intptr_t top, intptr_t r, int32_t resultTypeId, const PoolCache* cache, bool monitorGiven,
    FrameRegisters* regs) {
  intptr_t frame = ct->frameIndex;
  uint32_t link = s[frame + TARVOSA_FRAME_LINK];
  // One test of the link word for both: a caller in VM code, a monitor to give back.
  uint32_t notPlain = TARVOSA_FRAME_NATIVE_CALLER | (monitorGiven ? 0 : TARVOSA_FRAME_SYNCHRONIZED);
  if (top - r > PLAIN_DROP_SLOTS) return false;
  if (__builtin_expect((link & notPlain) != 0, 0)) {
    if (link & TARVOSA_FRAME_NATIVE_CALLER) return false;
    // The exit may record an event under the VM lock, which others see the frame through.
    ct->callMark = static_cast<int32_t>(pc);
    ct->stackTop = static_cast<int32_t>(top);
    // A frame whose earlier exit failed has no monitor left: leaveSynchronized throws again.
    if (s[frame + TARVOSA_FRAME_MONITOR] == 0 ||
        !tarvosaMonitor_exitInWord(ct, tarvosaGC_toBlock(s[frame + TARVOSA_FRAME_MONITOR])))
      return false;
  }
  // The caller's header, read before the result and the map are written.
  intptr_t caller = link & TARVOSA_FRAME_INDEX_MASK;
  TarvosaWord callerWord = s[caller + TARVOSA_FRAME_METHOD];
  intptr_t callerPc = static_cast<int32_t>(s[caller + TARVOSA_FRAME_SAVED_PC]);
  uint8_t* callerCode = tarvosaWord_toPointer<uint8_t>(s[caller + TARVOSA_FRAME_CODE]);
  switch (resultTypeId) {
    case TYPE_ID_VOID:
      break;
    case TYPE_ID_REFERENCE:
      shadeWord(heap, s[top - 1]);
      s[r] = m[r] = s[top - 1];
      r++;
      break;
    case TYPE_ID_INT:
    case TYPE_ID_FLOAT:
      s[r] = s[top - 1];
      m[r++] = 0;
      break;
    default:
      copyPair(s + r, s + top - 2);
      m[r++] = 0;
      m[r++] = 0;
  }
  // Map entries above the stack top stay zero: those of the callee's locals, its header and its
  // operand stack. A header's link and saved pc never hold references, so their entries were 0.
  clearMap(m, r, top);
  TarvosaObject callerMethod = tarvosaGC_toBlock(callerWord);
  ct->frameIndex = static_cast<int32_t>(caller);
  intptr_t lb = caller == cache->callerFrame
                    ? cache->callerBase
                    : caller - callerMaxLocals(ct, cache->table, callerMethod,
                                               tarvosaClass_memberFlags(callerMethod));
  *regs = {callerPc, r, lb, callerCode, tarvosaClass_objectAt(callerMethod, TARVOSA_MEMBER_CPOOL)};
  return true;
}

// Leaves a synchronized method called from bytecode as leavePlain does, after giving back its
// monitor as the driver does (which may let other threads run: the loop loads its state again);
// false (nothing done) when the driver must do it.
__attribute__((noinline)) static bool leaveSynchronized(TarvosaThreadContext* ct,
                                                        int32_t resultTypeId,
                                                        const PoolCache* cache) {
  int32_t frame = ct->frameIndex;
  TarvosaObject method = tarvosaGC_toBlock(ct->stackBase[frame + TARVOSA_FRAME_METHOD]);
  if (!(tarvosaClass_memberFlags(method) & ACC_SYNCHRONIZED) ||
      (ct->stackBase[frame + TARVOSA_FRAME_LINK] & TARVOSA_FRAME_NATIVE_CALLER) ||
      ct->stackTop - ct->localsBase > PLAIN_DROP_SLOTS)
    return false;
  tarvosaInterpreter_exitFrameMonitor(ct, frame);
  // Other threads may have run: the caller's locals come from its method.
  PoolCache after = *cache;
  after.callerFrame = -1;
  FrameRegisters regs;
  if (!leavePlain(ct, ct->heap, ct->stackBase, ct->refMap, ct->callMark, ct->stackTop,
                  ct->localsBase, resultTypeId, &after, true, &regs))
    return false;
  ct->callMark = static_cast<int32_t>(regs.pc);
  ct->stackTop = static_cast<int32_t>(regs.sp);
  ct->localsBase = static_cast<int32_t>(regs.lb);
  ct->codeBase = regs.code;
  ct->cpool = regs.cpool;
  ct->methodFlagBit9 = frameInterruptible(ct, ct->stackBase);
  return true;
}

// ---- The loop body ------------------------------------------------------------------------

// Registers in locals: pc, sp (stack top) and lb (locals base), the code reader and the pool.
// SAVE writes them, and the interruptible flag of the frame's method, to the thread context;
// LOAD reads them back. A call-out may change the frame
// or the tool switches: after it the loop returns when LEFT says so.
#define SAVE()                                                                       \
  (ct->callMark = static_cast<int32_t>(pc), ct->stackTop = static_cast<int32_t>(sp), \
   ct->localsBase = static_cast<int32_t>(lb), code.save(ct), ct->cpool = pool.pool,  \
   ct->methodFlagBit9 = frameInterruptible(ct, s))
// The part of SAVE that the plain call's other ways read before they SAVE or LOAD: the pc and the
// stack top (the entries of synchronized methods in the lock word, the table's fills).
#define SAVE_TOP() \
  (ct->callMark = static_cast<int32_t>(pc), ct->stackTop = static_cast<int32_t>(sp))
// SAVE for a frame that a plain call or return has just made current, whose code (a pointer;
// the array is in its frame) and pool are given: before the loop leaves for the other form.
#define SAVE_FRAME(codePointer, cp)                                                           \
  (ct->callMark = static_cast<int32_t>(pc), ct->stackTop = static_cast<int32_t>(sp),          \
   ct->localsBase = static_cast<int32_t>(lb), ct->codeBase = (codePointer), ct->cpool = (cp), \
   ct->methodFlagBit9 = frameInterruptible(ct, s))
#define LOAD()                                                                 \
  (pc = ct->callMark, sp = ct->stackTop, lb = ct->localsBase, code = Code(ct), \
   pool.reload(ct->cpool, toolHooks(ct, vm), heap, ct->noHeap))
// LOAD after a guarded call, which leaves the tool switches as they were.
#define LOAD_FRAME()                                                           \
  (pc = ct->callMark, sp = ct->stackTop, lb = ct->localsBase, code = Code(ct), \
   pool.switchTo(ct->cpool))
// After a LOAD: whether the loop returns to the driver, which runs the loop again, because the
// frame is gone (the pc register negative), its code has the other form, or the tool switches
// no longer match this copy.
#define LEFT() (pc < 0 || !Code::isForm(ct) || (!kSingle && (pool.hooks != 0) == kPlain))
// The tool switches as the handlers see them: never on in the plain copy.
#define HOOKS() (kPlain ? 0 : pool.hooks)
// The attention test as one compare of the thread's state word in memory with zero and a branch.
#define ATTENTION_TEST() \
  asm goto("cmpl $0, %0\n\tjne %l[attention]" : : "m"(ct->state) : "cc" : attention)
// Each handler ends in a dispatch of its own (threaded code): the fetch and the table jump in the
// plain copy, the attention code before every instruction in the tool copy.
#define NEXT                     \
  do {                           \
    if (kSingle) {               \
      SAVE();                    \
      return;                    \
    }                            \
    if (!kPlain) goto attention; \
    goto* table[code.u1(pc++)];  \
  } while (0)
// The dispatch where the plain copy tests the state word: after a taken branch (every loop of the
// code passes one), a call, a return and a call-out. Between two of them the code runs forward.
#define NEXT_TESTED               \
  do {                            \
    if (kPlain) ATTENTION_TEST(); \
    NEXT;                         \
  } while (0)
// The opcode of the running instruction, read again from the code (no register holds it across
// the dispatch) before the pc register moves past the operands.
#define OPCODE() (kSingle ? opcode : static_cast<int32_t>(code.u1(pc - 1)))
#define CALL(call)      \
  do {                  \
    SAVE();             \
    call;               \
    LOAD();             \
    if (LEFT()) return; \
    NEXT_TESTED;        \
  } while (0)
#define THROW(call) \
  do {              \
    SAVE();         \
    call;           \
  } while (0)
// The u2 operand after the opcode, the pc register moved past it.
#define OPERAND_U2(var)       \
  int32_t var = u2(code, pc); \
  pc += 2
#define PUSH(v) (s[sp++] = static_cast<TarvosaWord>(v))
#define POP() (static_cast<int32_t>(s[--sp]))
#define PUSH_REF(w)       \
  do {                    \
    TarvosaWord r_ = (w); \
    shadeWord(heap, r_);  \
    s[sp] = r_;           \
    m[sp] = r_;           \
    sp++;                 \
  } while (0)
// A reference that a local or a lower stack slot holds, pushed without a shade. A reference in a
// stack slot is in the slot's map entry too. The marker scans the map, one run, a block at a time
// from its first block up (a scanned block greys the next), so the blocks scanned in a cycle are a
// prefix of the run, and none holds a white reference that is not queued: a scan shades or queues
// what it finds, and a later store into the map shades what it stores or copies it upwards, as
// here. The slot read lies below m[sp]: if m[sp]'s block is scanned, so is the slot's, whose
// reference is grey, black or queued; if not, its scan will find the reference there or stored.
#define PUSH_LOCAL_REF(w) \
  do {                    \
    TarvosaWord r_ = (w); \
    s[sp] = r_;           \
    m[sp] = r_;           \
    sp++;                 \
  } while (0)
#define POP_REF() (--sp, m[sp] = 0, s[sp])
// A taken branch checks for an asynchronous interrupt (not ifnull, ifnonnull, wide ret). What
// it throws is thrown by the branch, whose handlers take it, not by the target's predecessor.
#define BRANCH(target)                            \
  do {                                            \
    intptr_t to_ = (target);                      \
    if (ct->asyncException != NULL) {             \
      SAVE();                                     \
      tarvosaInterpreter_checkAsyncInterrupt(ct); \
    }                                             \
    pc = to_;                                     \
    NEXT_TESTED;                                  \
  } while (0)
#define IF(cond)                             \
  do {                                       \
    if (cond) BRANCH(pc - 1 + s2(code, pc)); \
    pc += 2;                                 \
    NEXT;                                    \
  } while (0)
#define INT_OP(expr)                            \
  do {                                          \
    uint32_t b = s[sp - 1];                     \
    uint32_t a = s[sp - 2];                     \
    sp--;                                       \
    s[sp - 1] = static_cast<TarvosaWord>(expr); \
    NEXT;                                       \
  } while (0)
#define LONG_OP(expr)                                         \
  do {                                                        \
    uint64_t b = static_cast<uint64_t>(slotLong(s + sp - 2)); \
    uint64_t a = static_cast<uint64_t>(slotLong(s + sp - 4)); \
    sp -= 2;                                                  \
    setSlotLong(s + sp - 2, static_cast<int64_t>(expr));      \
    NEXT;                                                     \
  } while (0)
#define LONG_SHIFT(expr)                                      \
  do {                                                        \
    int32_t c = POP() & 63;                                   \
    uint64_t a = static_cast<uint64_t>(slotLong(s + sp - 2)); \
    setSlotLong(s + sp - 2, static_cast<int64_t>(expr));      \
    NEXT;                                                     \
  } while (0)
#define FLOAT_OP(expr)              \
  do {                              \
    float b = slotFloat(s[sp - 1]); \
    float a = slotFloat(s[sp - 2]); \
    sp--;                           \
    s[sp - 1] = floatSlot(expr);    \
    NEXT;                           \
  } while (0)
// Pushes the pair at p, a long or a double.
#define PUSH_PAIR(p)       \
  do {                     \
    copyPair(s + sp, (p)); \
    sp += 2;               \
    NEXT;                  \
  } while (0)
#define DOUBLE_OP(expr)                \
  do {                                 \
    double b = slotDouble(s + sp - 2); \
    double a = slotDouble(s + sp - 4); \
    sp -= 2;                           \
    setSlotDouble(s + sp - 2, expr);   \
    NEXT;                              \
  } while (0)
// Fused steps (bytecodes.h) read the opcodes of the instructions after their first as operands.
// The double at p as the right operand of the dadd, dsub, dmul or ddiv at pc, which the pc
// register moves past.
#define ARITH_WITH(p)                                     \
  do {                                                    \
    double b = slotDouble(p), a = slotDouble(s + sp - 2); \
    uint32_t arith_ = code.u1(pc++);                      \
    /* Products first: the most common. */                \
    if (arith_ == TARVOSA_OP_DMUL) {                      \
      setSlotDouble(s + sp - 2, a * b);                   \
      NEXT;                                               \
    }                                                     \
    if (arith_ == TARVOSA_OP_DADD) {                      \
      setSlotDouble(s + sp - 2, a + b);                   \
      NEXT;                                               \
    }                                                     \
    if (arith_ == TARVOSA_OP_DSUB) {                      \
      setSlotDouble(s + sp - 2, a - b);                   \
      NEXT;                                               \
    }                                                     \
    TARVOSA_ASSERT(arith_ == TARVOSA_OP_DDIV);            \
    setSlotDouble(s + sp - 2, a / b);                     \
    NEXT;                                                 \
  } while (0)
// The double in local slot, then the one in the dload or dload_<n> at pc as the right operand
// of the arithmetic after it.
#define DLOAD_PAIR_ARITH(slot)                                                                 \
  do {                                                                                         \
    copyPair(s + sp, s + (slot));                                                              \
    sp += 2;                                                                                   \
    uint32_t load_ = code.u1(pc);                                                              \
    intptr_t second_ = load_ == TARVOSA_OP_DLOAD ? code.u1(++pc) : load_ - TARVOSA_OP_DLOAD_0; \
    pc++;                                                                                      \
    ARITH_WITH(s + lb + second_);                                                              \
  } while (0)
// Double arithmetic whose result the dstore, dstore_<n>, dastore or store back at pc takes. An
// element store that would throw is left to its own handler.
#define ARITH_STORE(expr)                                                                       \
  do {                                                                                          \
    double b = slotDouble(s + sp - 2), a = slotDouble(s + sp - 4);                              \
    uint32_t store_ = code.u1(pc);                                                              \
    if (store_ <= TARVOSA_OP_DSTORE_3) {                                                        \
      intptr_t local_ =                                                                         \
          store_ == TARVOSA_OP_DSTORE ? code.u1(++pc) : store_ - TARVOSA_OP_DSTORE_0;           \
      setSlotDouble(s + lb + local_, expr);                                                     \
      sp -= 4;                                                                                  \
      pc++;                                                                                     \
      NEXT;                                                                                     \
    }                                                                                           \
    void* at_ = back;                                                                           \
    if (store_ != TARVOSA_OP_DASTORE_BACK || at_ == NULL)                                       \
      at_ = elementIfInRange(tarvosaGC_toBlock(s[sp - 6]), static_cast<int32_t>(s[sp - 5]), 3); \
    if (at_ == NULL) {                                                                          \
      sp -= 2;                                                                                  \
      setSlotDouble(s + sp - 2, expr);                                                          \
      NEXT;                                                                                     \
    }                                                                                           \
    setSlotDouble(static_cast<TarvosaWord*>(at_), expr);                                        \
    sp -= 6;                                                                                    \
    m[sp] = 0;                                                                                  \
    pc++;                                                                                       \
    NEXT;                                                                                       \
  } while (0)
// Takes the branch of the if<cond> or if_icmp<cond> whose operand is at pc (condition 0 to 5:
// eq to le) when it holds for order (0: below, 1: equal, 2: above), else moves past it. Three
// bits per condition say whether it holds for each order.
#define BRANCH_IF_ORDER(condition, order)                                 \
  do {                                                                    \
    if ((0x1cc6au >> ((condition)*3 + static_cast<uint32_t>(order))) & 1) \
      BRANCH(pc - 1 + s2(code, pc));                                      \
    pc += 2;                                                              \
    NEXT;                                                                 \
  } while (0)
// The int a compared with the constant or int local at pc by the if_icmp<cond> after it, the
// pc register moved past what it reads.
#define INT_TEST(a)                                                     \
  do {                                                                  \
    int32_t a_ = static_cast<int32_t>(a), b_;                           \
    uint32_t operand_ = code.u1(pc);                                    \
    if (operand_ <= TARVOSA_OP_ICONST_5) {                              \
      b_ = static_cast<int32_t>(operand_) - TARVOSA_OP_ICONST_0;        \
    } else if (operand_ == TARVOSA_OP_ILOAD) {                          \
      b_ = static_cast<int32_t>(s[lb + code.u1(++pc)]);                 \
    } else {                                                            \
      b_ = static_cast<int32_t>(s[lb + operand_ - TARVOSA_OP_ILOAD_0]); \
    }                                                                   \
    uint32_t condition_ = code.u1(pc + 1) - TARVOSA_OP_IF_ICMPEQ;       \
    pc += 2;                                                            \
    /* A for loop's exit test, the common one, without the table. */    \
    if (condition_ == TARVOSA_OP_IF_ICMPGE - TARVOSA_OP_IF_ICMPEQ) {    \
      if (a_ >= b_) BRANCH(pc - 1 + s2(code, pc));                      \
      pc += 2;                                                          \
      NEXT;                                                             \
    }                                                                   \
    BRANCH_IF_ORDER(condition_, (a_ > b_) - (a_ < b_) + 1);             \
  } while (0)
// Runs the frame that a plain call or return has just made current, its registers set but for
// its code (a pointer; the array is in its frame) and pool: in this loop when its code has
// this loop's form, else the driver runs the other loop. switchPool makes cp the pool register's.
#define RUN_FRAME(codePointer, cp, switchPool)        \
  do {                                                \
    if (!Code::isFormOf(codePointer)) {               \
      SAVE_FRAME(codePointer, cp);                    \
      return;                                         \
    }                                                 \
    code = Code::of(codePointer, frameCodeArray(ct)); \
    switchPool;                                       \
    NEXT_TESTED;                                      \
  } while (0)
// Calls the target of e: in the loop when it is plain, else through the driver. longInvoke: the
// call comes from a five-byte invoke; staticCall: from invokestatic, whose entry may be a method
// computed in place. A plain call saves no registers (SAVE): the caller's pc goes to its frame,
// and the callee's registers are the loop's.
#define PLAIN_CALL(e, longInvoke, staticCall)                                                      \
  do {                                                                                             \
    if (!canEnterPlain(ct, e, HOOKS(), sp)) {                                                      \
      if ((staticCall) && (e->callFlags & CALL_COMPUTED) && HOOKS() == 0) {                        \
        sp = runIntrinsic(e->intrinsic, s, sp);                                                    \
        NEXT;                                                                                      \
      }                                                                                            \
      if (kPlain && canRunInPlace(ct, e, sp)) {                                                    \
        intptr_t top_ = commonBody(ct, heap, s, m, e, sp);                                         \
        if (top_ < 0) top_ = runBody(ct, pool.table, e, sp);                                       \
        if (top_ >= 0) {                                                                           \
          sp = top_;                                                                               \
          NEXT_TESTED;                                                                             \
        }                                                                                          \
        CALL(tarvosaInterpreter_invoke(ct, tarvosaGC_toBlock(e->target), 1, longInvoke));          \
      }                                                                                            \
      SAVE_TOP();                                                                                  \
      if (canEnterGuarded(ct, e, HOOKS(), sp)) {                                                   \
        uint32_t link_ = (longInvoke) ? TARVOSA_FRAME_LONG_INVOKE : 0;                             \
        pool.callerFrame = ct->frameIndex;                                                         \
        pool.callerBase = lb;                                                                      \
        if (!(e->callFlags & CALL_LOCKED) || !enterLocked(ct, e, link_))                           \
          CALL(enterGuarded(ct, e, link_));                                                        \
        LOAD_FRAME();                                                                              \
        if (!Code::isForm(ct)) return;                                                             \
        NEXT_TESTED;                                                                               \
      }                                                                                            \
      if (e->callFlags == CALL_NATIVE && HOOKS() == 0) {                                           \
        intptr_t top_ = e->inPlace != TARVOSA_INTRINSIC_NONE                                       \
                            ? runNativeIntrinsic(vm, e->inPlace, s, m, sp)                         \
                            : -1;                                                                  \
        if (top_ >= 0) {                                                                           \
          sp = top_;                                                                               \
          NEXT;                                                                                    \
        }                                                                                          \
        CALL(callNative(ct, e));                                                                   \
      }                                                                                            \
      CALL(tarvosaInterpreter_invoke(ct, tarvosaGC_toBlock(e->target), 1, longInvoke));            \
    }                                                                                              \
    pool.callerFrame = ct->frameIndex;                                                             \
    pool.callerBase = lb;                                                                          \
    PlainFrame f_ = enterPlain(ct, s, m, e, sp, pc, (longInvoke) ? TARVOSA_FRAME_LONG_INVOKE : 0); \
    pc = 0, sp = f_.h + TARVOSA_FRAME_HEADER_SLOTS, lb = f_.lb;                                    \
    /* callFlags 0 or CALL_HANDLERS: the method has code (decodeCall). */                          \
    TARVOSA_ASSERT(f_.code != NULL);                                                               \
    if (f_.code == NULL) __builtin_unreachable();                                                  \
    RUN_FRAME(f_.code, f_.cpool, pool.switchToCallee(f_.cpool, e));                                \
  } while (0)
// Calls the instance method of pool entry index as selection selects it for the receiver below
// the arguments: through the table's entry (PLAIN_CALL), else the handler's call.
#define INSTANCE_CALL(index, selection, handlerCall, longInvoke)               \
  do {                                                                         \
    const PoolEntry* e = pool.selected(s, index, sp, selection);               \
    if (e == NULL) {                                                           \
      SAVE_TOP();                                                              \
      e = pool.instanceMethod(ct, index, static_cast<int32_t>(sp), selection); \
      if (e == NULL) CALL(handlerCall);                                        \
    }                                                                          \
    PLAIN_CALL(e, longInvoke, false);                                          \
  } while (0)
// Returns a result of kind (one type id of each result size and kind) to the caller: in the loop
// when the frame is plain, else through the driver with the opcode's own result type.
#define DRIVER_RETURN() \
  CALL(tarvosaInterpreter_returnFromMethod(ct, returnTypeIds[OPCODE() - TARVOSA_OP_IRETURN]))
#define RETURN(kind)                                                              \
  do {                                                                            \
    if (HOOKS() != 0) DRIVER_RETURN();                                            \
    FrameRegisters to_;                                                           \
    if (!leavePlain(ct, heap, s, m, pc, sp, lb, kind, &pool, false, &to_)) {      \
      SAVE();                                                                     \
      if (!leaveSynchronized(ct, kind, &pool)) DRIVER_RETURN();                   \
      if (ct->asyncException != NULL) tarvosaInterpreter_checkAsyncInterrupt(ct); \
      LOAD();                                                                     \
      if (LEFT()) return;                                                         \
      NEXT_TESTED;                                                                \
    }                                                                             \
    pc = to_.pc, sp = to_.sp, lb = to_.lb;                                        \
    if (ct->asyncException != NULL) {                                             \
      SAVE_FRAME(to_.code, to_.cpool);                                            \
      tarvosaInterpreter_checkAsyncInterrupt(ct);                                 \
      LOAD();                                                                     \
      if (LEFT()) return;                                                         \
      NEXT_TESTED;                                                                \
    }                                                                             \
    RUN_FRAME(to_.code, to_.cpool, pool.switchTo(to_.cpool));                     \
  } while (0)
// ldc of constant index: an int or float, or a reference.
#define LDC(index)                                                   \
  do {                                                               \
    const PoolEntry* e = pool.constant1(ct, index);                  \
    if (e == NULL) CALL(tarvosaInterpreter_pushConstant(ct, index)); \
    if (e->kind == ENTRY_CONSTANT1) PUSH(e->a);                      \
    else PUSH_REF(e->a);                                             \
    NEXT;                                                            \
  } while (0)
// monitorenter or monitorexit (opcode): one level in the lock word alone (inWord) while no tool
// hook is on (no agent lists owned monitors) and the frame counts no interrupt deferrals; null,
// a monitor the word alone cannot take or give back, and the rest go the general way.
#define MONITOR(inWord, opcode)                                    \
  do {                                                             \
    TarvosaWord ref_ = s[sp - 1];                                  \
    if (HOOKS() == 0 && ref_ != 0 && !frameInterruptible(ct, s) && \
        inWord(ct, tarvosaGC_toBlock(ref_))) {                     \
      m[--sp] = 0;                                                 \
      NEXT;                                                        \
    }                                                              \
    CALL(tarvosaInterpreter_monitorInstruction(ct, opcode));       \
  } while (0)
#define NULL_CHECK(ref) \
  if ((ref) == NULL) THROW(tarvosaException_throwNullPointerExceptionNoMessage(ct))
// ref: the reference in local 0's field that QUICK_SELF's operands (form, u2 word index) name,
// the pc register moved past them.
#define SELF_REF(ref)                                               \
  int32_t field_ = u2(code, pc + 1);                                \
  pc += 3;                                                          \
  TarvosaObject self_ = tarvosaGC_toBlock(s[lb]);                   \
  NULL_CHECK(self_);                                                \
  TarvosaWord ref = *fieldWord(self_, field_);                      \
  if (ct->noHeap) {                                                 \
    SAVE();                                                         \
    tarvosaInterpreter_checkHeapAccess(ct, tarvosaGC_toBlock(ref)); \
  }

// The copies of the loop: plain while no tool hook is on, which tests the thread's state word only
// at NEXT_TESTED; tool, which goes to the attention code before every instruction (single steps,
// a PopFrame request); single, which executes one instruction under a breakpoint.
enum LoopMode { LOOP_PLAIN, LOOP_TOOL, LOOP_SINGLE };

// Runs instructions of the current frame while its code has the reader's form and the tool
// switches match kMode; LOOP_SINGLE executes only opcode and returns.
// Cross-jumping would merge the handlers' dispatches into one shared jump; global common
// subexpressions across the handlers take registers from the loop's state (the locals base and
// the reference map were kept on the native stack and read again in every handler).
template <class Code, LoopMode kMode>
__attribute__((optimize("no-crossjumping", "no-gcse"))) static void interpret(
    TarvosaThreadContext* ct, int32_t opcode) {
  constexpr bool kPlain = kMode == LOOP_PLAIN;
  constexpr bool kSingle = kMode == LOOP_SINGLE;
  // clang-format off
  static const void* const table[256] = {
      /* 0x00 */ &&op_nop, &&op_aconst_null, &&op_iconst, &&op_iconst,
      /* 0x04 */ &&op_iconst, &&op_iconst, &&op_iconst, &&op_iconst,
      /* 0x08 */ &&op_iconst, &&op_lconst, &&op_lconst, &&op_fconst,
      /* 0x0c */ &&op_fconst, &&op_fconst, &&op_dconst_0, &&op_dconst_1,
      /* 0x10 */ &&op_bipush, &&op_sipush, &&op_ldc, &&op_ldc_w,
      /* 0x14 */ &&op_ldc2_w, &&op_load1, &&op_load2, &&op_load1,
      /* 0x18 */ &&op_load2, &&op_aload, &&op_load1_0, &&op_load1_1,
      /* 0x1c */ &&op_load1_2, &&op_load1_3, &&op_load2_0, &&op_load2_1,
      /* 0x20 */ &&op_load2_2, &&op_load2_3, &&op_load1_0, &&op_load1_1,
      /* 0x24 */ &&op_load1_2, &&op_load1_3, &&op_load2_0, &&op_load2_1,
      /* 0x28 */ &&op_load2_2, &&op_load2_3, &&op_aload_0, &&op_aload_1,
      /* 0x2c */ &&op_aload_2, &&op_aload_3, &&op_iaload, &&op_laload,
      /* 0x30 */ &&op_iaload, &&op_laload, &&op_aaload, &&op_baload,
      /* 0x34 */ &&op_caload, &&op_saload, &&op_store1, &&op_store2,
      /* 0x38 */ &&op_store1, &&op_store2, &&op_astore, &&op_store1_0,
      /* 0x3c */ &&op_store1_1, &&op_store1_2, &&op_store1_3, &&op_store2_0,
      /* 0x40 */ &&op_store2_1, &&op_store2_2, &&op_store2_3, &&op_store1_0,
      /* 0x44 */ &&op_store1_1, &&op_store1_2, &&op_store1_3, &&op_store2_0,
      /* 0x48 */ &&op_store2_1, &&op_store2_2, &&op_store2_3, &&op_astore_0,
      /* 0x4c */ &&op_astore_1, &&op_astore_2, &&op_astore_3, &&op_iastore,
      /* 0x50 */ &&op_lastore, &&op_iastore, &&op_lastore, &&op_aastore,
      /* 0x54 */ &&op_bastore, &&op_castore, &&op_castore, &&op_pop,
      /* 0x58 */ &&op_pop2, &&op_dup, &&op_dup_x1, &&op_dup_x2,
      /* 0x5c */ &&op_dup2, &&op_dup2_x1, &&op_dup2_x2, &&op_swap,
      /* 0x60 */ &&op_iadd, &&op_ladd, &&op_fadd, &&op_dadd,
      /* 0x64 */ &&op_isub, &&op_lsub, &&op_fsub, &&op_dsub,
      /* 0x68 */ &&op_imul, &&op_lmul, &&op_fmul, &&op_dmul,
      /* 0x6c */ &&op_idiv, &&op_ldiv, &&op_fdiv, &&op_ddiv,
      /* 0x70 */ &&op_irem, &&op_lrem, &&op_frem, &&op_drem,
      /* 0x74 */ &&op_ineg, &&op_lneg, &&op_fneg, &&op_dneg,
      /* 0x78 */ &&op_ishl, &&op_lshl, &&op_ishr, &&op_lshr,
      /* 0x7c */ &&op_iushr, &&op_lushr, &&op_iand, &&op_land,
      /* 0x80 */ &&op_ior, &&op_lor, &&op_ixor, &&op_lxor,
      /* 0x84 */ &&op_iinc, &&op_i2l, &&op_i2f, &&op_i2d,
      /* 0x88 */ &&op_l2i, &&op_l2f, &&op_l2d, &&op_f2i,
      /* 0x8c */ &&op_f2l, &&op_f2d, &&op_d2i, &&op_d2l,
      /* 0x90 */ &&op_d2f, &&op_i2b, &&op_i2c, &&op_i2s,
      /* 0x94 */ &&op_lcmp, &&op_fcmp, &&op_fcmp, &&op_dcmpl,
      /* 0x98 */ &&op_dcmpg, &&op_ifeq, &&op_ifne, &&op_iflt,
      /* 0x9c */ &&op_ifge, &&op_ifgt, &&op_ifle, &&op_if_icmpeq,
      /* 0xa0 */ &&op_if_icmpne, &&op_if_icmplt, &&op_if_icmpge, &&op_if_icmpgt,
      /* 0xa4 */ &&op_if_icmple, &&op_if_acmpeq, &&op_if_acmpne, &&op_goto_,
      /* 0xa8 */ &&op_jsr, &&op_ret, &&op_tableswitch, &&op_lookupswitch,
      /* 0xac */ &&op_ireturn, &&op_lreturn, &&op_ireturn, &&op_lreturn,
      /* 0xb0 */ &&op_areturn, &&op_return_, &&op_getstatic, &&op_putstatic,
      /* 0xb4 */ &&op_getfield, &&op_putfield, &&op_invokevirtual, &&op_invokespecial,
      /* 0xb8 */ &&op_invokestatic, &&op_invokeinterface, &&op_invokedynamic, &&op_new_,
      /* 0xbc */ &&op_newarray, &&op_anewarray, &&op_arraylength, &&op_athrow,
      /* 0xc0 */ &&op_checkcast, &&op_instanceof, &&op_monitorenter, &&op_monitorexit,
      /* 0xc4 */ &&op_wide, &&op_multianewarray, &&op_ifnull, &&op_ifnonnull,
      /* 0xc8 */ &&op_goto_w, &&op_jsr, &&op_breakpoint, &&op_illegal,
      /* 0xcc */ &&op_aload_0_getfield, &&op_dastore_back, &&op_aload_element,
      /* 0xcf */ &&op_aload_element_plus,
      /* 0xd0 */ &&op_quick_load, &&op_quick_load, &&op_quick_load, &&op_quick_load,
      /* 0xd4 */ &&op_quick_load, &&op_quick_load2, &&op_quick_aload, &&op_quick_self,
      /* 0xd8 */ &&op_chknull, &&op_init_pop, &&op_init_pop, &&op_quick_store,
      /* 0xdc */ &&op_quick_store, &&op_quick_store, &&op_quick_store, &&op_quick_store,
      /* 0xe0 */ &&op_quick_store2, &&op_quick_astore, &&op_dload_arith, &&op_dload_arith_2,
      /* 0xe4 */ &&op_dload_arith_3, &&op_dadd_store, &&op_dsub_store, &&op_dmul_store,
      /* 0xe8 */ &&op_ddiv_store, &&op_self_laload, &&op_self_dup2_daload, &&op_self_daload_arith,
      /* 0xec */ &&op_iinc_goto, &&op_iload_if, &&op_iload_if_0, &&op_iload_if_1,
      /* 0xf0 */ &&op_iload_if_2, &&op_iload_if_3, &&op_ldc2_w_dload, &&op_dload_pair,
      /* 0xf4 */ &&op_dload_pair_0, &&op_dload_pair_1, &&op_dload_pair_3, &&op_dconst_0_cmp_if,
      /* 0xf8 */ &&op_aload_0_getfield_getfield, &&op_aload_0_increment, &&op_aload_n_getfield,
      /* 0xfb */ &&op_aload_n_getfield, &&op_aload_n_getfield, &&op_aload_getfield,
      /* 0xfe */ &&op_iload_element, &&op_aload_0_self_element,
  };
  // clang-format on
  TarvosaVMData* vm = ct->vm;
  // The thread's heap is the VM's own (ct->heap): reached from vm, it takes no register of its own.
  TarvosaHeap* heap = &vm->heap;
  TARVOSA_ASSERT(heap == ct->heap);
  TarvosaWord* s = ct->stackBase;
  TarvosaWord* m = ct->refMap;
  intptr_t pc, sp, lb;
  // The element that the last step with a dup2 before its daload in this run of the loop read, for
  // the store back that its code reaches from it alone (bytecodes.cpp); NULL before any.
  TarvosaWord* back = NULL;
  PoolCache pool(vm);
  Code code(ct);
  LOAD();
  if (kSingle) goto* table[opcode];
  if (LEFT()) return;

next:
  NEXT_TESTED;

attention:
  SAVE();
  // The tool copy's last LOAD saw the hooks off: the plain copy runs on from here.
  if (!kPlain && pool.hooks == 0) return;
  // A fused step runs as the instruction it stands for, alone: in the tool copy the attention
  // code comes before each one of its instructions. The handlers of those stand-ins never read
  // OPCODE().
  if (!popFramePending(ct)) {
    int32_t nextOp = static_cast<int32_t>(tarvosaBytecode_standIn(code.u1(pc)));
    ct->callMark = ++pc;
    tarvosaScheduler_poll(ct);
    // Hooks came on while the thread was off the CPU: the tool copy runs the instruction.
    if (kPlain && toolHooks(ct, vm) != 0) {
      ct->callMark--;
      return;
    }
    if (!kPlain) tarvosaInterpreter_postSingleStep(ct, nextOp);
    if (!popFramePending(ct)) {
      LOAD();
      goto* table[tarvosaBytecode_standIn(code.u1(pc - 1))];
    }
  }
  tarvosaInterpreter_servePopFrame(0, ct);
  LOAD();
  if (LEFT()) return;
  goto next;

  // Constants.
op_nop:
  NEXT;
op_aconst_null:
  s[sp] = 0;
  m[sp++] = 0;
  NEXT;
op_iconst:
  PUSH(OPCODE() - TARVOSA_OP_ICONST_0);
  NEXT;
op_lconst:
  setSlotLong(s + sp, OPCODE() - TARVOSA_OP_LCONST_0);
  sp += 2;
  NEXT;
op_fconst:
  PUSH(floatSlot(static_cast<float>(OPCODE() - TARVOSA_OP_FCONST_0)));
  NEXT;
  // One handler each: dconst_0 is also the stand-in of a fused step, whose opcode it must not read.
op_dconst_0:
  setSlotDouble(s + sp, 0.0);
  sp += 2;
  NEXT;
op_dconst_1:
  setSlotDouble(s + sp, 1.0);
  sp += 2;
  NEXT;
op_bipush:
  PUSH(static_cast<int8_t>(code.u1(pc)));
  pc++;
  NEXT;
op_sipush:
  PUSH(s2(code, pc));
  pc += 2;
  NEXT;
op_ldc : {
  int32_t index = static_cast<int32_t>(code.u1(pc++));
  LDC(index);
}
op_ldc_w : {
  OPERAND_U2(index);
  LDC(index);
}
op_ldc2_w : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.constant2(ct, index);
  if (e == NULL) CALL(tarvosaInterpreter_pushConstant(ct, index));
  setSlotLong(s + sp, static_cast<int64_t>(uint64_t{e->a} | (uint64_t{e->b} << 32)));
  sp += 2;
  NEXT;
}

  // Locals.
op_load1:
  PUSH(s[lb + code.u1(pc++)]);
  NEXT;
op_load2 : {
  intptr_t slot = lb + code.u1(pc++);
  PUSH_PAIR(s + slot);
}
op_aload:
  PUSH_LOCAL_REF(s[lb + code.u1(pc++)]);
  NEXT;
  // The _0 to _3 forms: one handler per local.
#define LOAD_N(n)                             \
  op_load1_##n : PUSH(s[lb + (n)]);           \
  NEXT;                                       \
  op_load2_##n : PUSH_PAIR(s + lb + (n));     \
  op_aload_##n : PUSH_LOCAL_REF(s[lb + (n)]); \
  NEXT;
  LOAD_N(0)
  LOAD_N(1)
  LOAD_N(2)
  LOAD_N(3)
#undef LOAD_N
op_store1:
  s[lb + code.u1(pc++)] = s[--sp];
  NEXT;
op_store2 : {
  intptr_t slot = lb + code.u1(pc++);
  sp -= 2;
  copyPair(s + slot, s + sp);
  NEXT;
}
op_astore : {
  intptr_t slot = lb + code.u1(pc++);
  TarvosaWord ref = POP_REF();
  shadeWord(heap, ref);
  s[slot] = m[slot] = ref;
  NEXT;
}
#define STORE_N(n)                       \
  op_store1_##n : s[lb + (n)] = s[--sp]; \
  NEXT;                                  \
  op_store2_##n : sp -= 2;               \
  copyPair(s + lb + (n), s + sp);        \
  NEXT;                                  \
  op_astore_##n : {                      \
    TarvosaWord ref = POP_REF();         \
    shadeWord(heap, ref);                \
    s[lb + (n)] = m[lb + (n)] = ref;     \
    NEXT;                                \
  }
  STORE_N(0)
  STORE_N(1)
  STORE_N(2)
  STORE_N(3)
#undef STORE_N
op_iinc : {
  intptr_t slot = lb + code.u1(pc);
  s[slot] += static_cast<TarvosaWord>(static_cast<int8_t>(code.u1(pc + 1)));
  pc += 2;
  NEXT;
}
op_wide : {
  int32_t modified = static_cast<int32_t>(code.u1(pc));
  int32_t slot = lb + u2(code, pc + 1);
  pc += 3;
  switch (modified) {
    case TARVOSA_OP_ILOAD:
    case TARVOSA_OP_FLOAD:
      PUSH(s[slot]);
      NEXT;
    case TARVOSA_OP_LLOAD:
    case TARVOSA_OP_DLOAD:
      copyPair(s + sp, s + slot);
      sp += 2;
      NEXT;
    case TARVOSA_OP_ALOAD:
      PUSH_LOCAL_REF(s[slot]);
      NEXT;
    case TARVOSA_OP_ISTORE:
    case TARVOSA_OP_FSTORE:
      s[slot] = s[--sp];
      NEXT;
    case TARVOSA_OP_LSTORE:
    case TARVOSA_OP_DSTORE:
      sp -= 2;
      copyPair(s + slot, s + sp);
      NEXT;
    case TARVOSA_OP_ASTORE: {
      TarvosaWord ref = POP_REF();
      shadeWord(heap, ref);
      s[slot] = m[slot] = ref;
      NEXT;
    }
    case TARVOSA_OP_IINC:
      s[slot] += static_cast<TarvosaWord>(s2(code, pc));
      pc += 2;
      NEXT;
    case TARVOSA_OP_RET:
      pc = jsrWord(s[slot], TARVOSA_JSR_NEXT);
      NEXT_TESTED;
    default:
      SAVE();
      tarvosaError_fatalUnhandledCase();
  }
}

// Arrays. The handler of an array instruction throws for a null array or an index out of
// range; aastore checks the element type there too.
#define ARRAY_LOAD(sizeLog2, push)                                                   \
  do {                                                                               \
    TarvosaObject array = tarvosaGC_toBlock(s[sp - 2]);                              \
    void* at = elementIfInRange(array, static_cast<int32_t>(s[sp - 1]), (sizeLog2)); \
    if (at == NULL) CALL(tarvosaInterpreter_arrayLoad(ct, OPCODE()));                \
    sp -= 2;                                                                         \
    m[sp] = 0;                                                                       \
    push;                                                                            \
    NEXT;                                                                            \
  } while (0)
op_iaload:
  ARRAY_LOAD(2, PUSH(*static_cast<const TarvosaWord*>(at)));
op_laload:
  ARRAY_LOAD(3, (copyPair(s + sp, static_cast<const TarvosaWord*>(at)), sp += 2));
op_baload:
  ARRAY_LOAD(0, PUSH(static_cast<int8_t>(*static_cast<const uint8_t*>(at))));
op_caload:
  ARRAY_LOAD(1, PUSH(*static_cast<const uint16_t*>(at)));
op_saload:
  ARRAY_LOAD(1, PUSH(static_cast<int16_t>(*static_cast<const uint16_t*>(at))));
op_aaload:
  if (ct->noHeap) CALL(tarvosaInterpreter_arrayLoad(ct, OPCODE()));
  ARRAY_LOAD(2, PUSH_REF(*static_cast<const TarvosaWord*>(at)));
#undef ARRAY_LOAD
#define ARRAY_STORE(sizeLog2, valueSlots, store)                                                  \
  do {                                                                                            \
    TarvosaObject array = tarvosaGC_toBlock(s[sp - (valueSlots)-2]);                              \
    void* at = elementIfInRange(array, static_cast<int32_t>(s[sp - (valueSlots)-1]), (sizeLog2)); \
    if (at == NULL) CALL(tarvosaInterpreter_arrayStore(ct, OPCODE()));                            \
    sp -= (valueSlots) + 2;                                                                       \
    m[sp] = 0;                                                                                    \
    const TarvosaWord* value = s + sp + 2;                                                        \
    store;                                                                                        \
    NEXT;                                                                                         \
  } while (0)
op_iastore:
  ARRAY_STORE(2, 1, *static_cast<TarvosaWord*>(at) = value[0]);
op_lastore:
  ARRAY_STORE(3, 2, copyPair(static_cast<TarvosaWord*>(at), value));
op_bastore:
  ARRAY_STORE(0, 1, *static_cast<uint8_t*>(at) = static_cast<uint8_t>(value[0]));
op_castore:
  ARRAY_STORE(1, 1, *static_cast<uint16_t*>(at) = static_cast<uint16_t>(value[0]));
#undef ARRAY_STORE
op_aastore : {
  TarvosaObject array = tarvosaGC_toBlock(s[sp - 3]);
  TarvosaObject value = tarvosaGC_toBlock(s[sp - 1]);
  void* at = elementIfInRange(array, static_cast<int32_t>(s[sp - 2]), 2);
  if (at == NULL || (value != NULL && !storableInPlace(ct, array, value)))
    CALL(tarvosaInterpreter_arrayStore(ct, OPCODE()));
  tarvosaGC_storeRef(ct, static_cast<TarvosaWord*>(at), value);
  sp -= 3;
  m[sp] = m[sp + 2] = 0;
  NEXT;
}
op_arraylength : {
  TarvosaObject array = tarvosaGC_toBlock(s[sp - 1]);
  if (array == NULL) CALL(tarvosaInterpreter_arraylength(ct));
  m[sp - 1] = 0;
  s[sp - 1] = static_cast<TarvosaWord>(tarvosaArray_length(array));
  NEXT;
}

  // Stack shapes.
op_pop:
  m[--sp] = 0;
  NEXT;
op_pop2:
  m[--sp] = 0;
  m[--sp] = 0;
  NEXT;
  // Copies upwards: no shade (PUSH_LOCAL_REF).
op_dup:
  s[sp] = s[sp - 1];
  m[sp] = m[sp - 1];
  sp++;
  NEXT;
op_dup2:
  s[sp] = s[sp - 2];
  s[sp + 1] = s[sp - 1];
  m[sp] = m[sp - 2];
  m[sp + 1] = m[sp - 1];
  sp += 2;
  NEXT;
  // Each shape its own handler: with n and depth constant the copies are a few moves.
#define DUP_BELOW(n, depth)                 \
  do {                                      \
    dupBelow(heap, s, m, sp, (n), (depth)); \
    sp += (n);                              \
    NEXT;                                   \
  } while (0)
op_dup_x1:
  DUP_BELOW(1, 2);
op_dup_x2:
  DUP_BELOW(1, 3);
op_dup2_x1:
  DUP_BELOW(2, 3);
op_dup2_x2:
  DUP_BELOW(2, 4);
#undef DUP_BELOW
  // The top reference moves down: shaded (PUSH_LOCAL_REF).
op_swap : {
  TarvosaWord v = s[sp - 1], r = m[sp - 1];
  shadeWord(heap, r);
  s[sp - 1] = s[sp - 2];
  m[sp - 1] = m[sp - 2];
  s[sp - 2] = v;
  m[sp - 2] = r;
  NEXT;
}

  // Arithmetic.
op_iadd:
  INT_OP(a + b);
op_isub:
  INT_OP(a - b);
op_imul:
  INT_OP(a * b);
op_idiv:
  if (s[sp - 1] == 0) THROW(tarvosaException_throwArithmeticException(ct));
  INT_OP(tarvosaInterpreter_intDivide(static_cast<int32_t>(a), static_cast<int32_t>(b)));
op_irem:
  if (s[sp - 1] == 0) THROW(tarvosaException_throwArithmeticException(ct));
  INT_OP(tarvosaInterpreter_intRemainder(static_cast<int32_t>(a), static_cast<int32_t>(b)));
op_iand:
  INT_OP(a & b);
op_ior:
  INT_OP(a | b);
op_ixor:
  INT_OP(a ^ b);
op_ishl:
  INT_OP(a << (b & 31));
op_ishr:
  INT_OP(static_cast<int32_t>(a) >> (b & 31));
op_iushr:
  INT_OP(a >> (b & 31));
op_ineg:
  s[sp - 1] = 0u - s[sp - 1];
  NEXT;
op_ladd:
  LONG_OP(a + b);
op_lsub:
  LONG_OP(a - b);
op_lmul:
  LONG_OP(a * b);
op_ldiv:
  if (slotLong(s + sp - 2) == 0) THROW(tarvosaException_throwArithmeticException(ct));
  LONG_OP(tarvosaInterpreter_longDivide(static_cast<int64_t>(a), static_cast<int64_t>(b)));
op_lrem:
  if (slotLong(s + sp - 2) == 0) THROW(tarvosaException_throwArithmeticException(ct));
  LONG_OP(tarvosaInterpreter_longRemainder(static_cast<int64_t>(a), static_cast<int64_t>(b)));
op_land:
  LONG_OP(a & b);
op_lor:
  LONG_OP(a | b);
op_lxor:
  LONG_OP(a ^ b);
op_lneg:
  setSlotLong(s + sp - 2, static_cast<int64_t>(0ull - static_cast<uint64_t>(slotLong(s + sp - 2))));
  NEXT;
op_lshl:
  LONG_SHIFT(a << c);
op_lshr:
  LONG_SHIFT(static_cast<int64_t>(a) >> c);
op_lushr:
  LONG_SHIFT(a >> c);
op_fadd:
  FLOAT_OP(a + b);
op_fsub:
  FLOAT_OP(a - b);
op_fmul:
  FLOAT_OP(a * b);
op_fdiv:
  FLOAT_OP(a / b);
op_frem:
  FLOAT_OP(tarvosaInterpreter_floatRemainder(a, b));
op_fneg:
  s[sp - 1] = floatSlot(-slotFloat(s[sp - 1]));
  NEXT;
op_dadd:
  DOUBLE_OP(a + b);
op_dsub:
  DOUBLE_OP(a - b);
op_dmul:
  DOUBLE_OP(a * b);
op_ddiv:
  DOUBLE_OP(a / b);
op_drem:
  DOUBLE_OP(fmod(a, b));
op_dneg:
  setSlotDouble(s + sp - 2, -slotDouble(s + sp - 2));
  NEXT;

  // Conversions.
op_i2l:
  setSlotLong(s + sp - 1, static_cast<int32_t>(s[sp - 1]));
  sp++;
  NEXT;
op_i2f:
  s[sp - 1] = floatSlot(static_cast<float>(static_cast<int32_t>(s[sp - 1])));
  NEXT;
op_i2d:
  setSlotDouble(s + sp - 1, static_cast<double>(static_cast<int32_t>(s[sp - 1])));
  sp++;
  NEXT;
op_l2i:
  sp--;
  NEXT;
op_l2f:
  sp--;
  s[sp - 1] = floatSlot(static_cast<float>(slotLong(s + sp - 1)));
  NEXT;
op_l2d:
  setSlotDouble(s + sp - 2, static_cast<double>(slotLong(s + sp - 2)));
  NEXT;
op_f2i:
  s[sp - 1] = static_cast<TarvosaWord>(tarvosaInterpreter_doubleToInt(slotFloat(s[sp - 1])));
  NEXT;
op_f2l:
  setSlotLong(s + sp - 1, tarvosaInterpreter_doubleToLong(slotFloat(s[sp - 1])));
  sp++;
  NEXT;
op_f2d:
  setSlotDouble(s + sp - 1, static_cast<double>(slotFloat(s[sp - 1])));
  sp++;
  NEXT;
op_d2i:
  sp--;
  s[sp - 1] = static_cast<TarvosaWord>(tarvosaInterpreter_doubleToInt(slotDouble(s + sp - 1)));
  NEXT;
op_d2l:
  setSlotLong(s + sp - 2, tarvosaInterpreter_doubleToLong(slotDouble(s + sp - 2)));
  NEXT;
op_d2f:
  sp--;
  s[sp - 1] = floatSlot(static_cast<float>(slotDouble(s + sp - 1)));
  NEXT;
op_i2b:
  s[sp - 1] = static_cast<TarvosaWord>(static_cast<int32_t>(static_cast<int8_t>(s[sp - 1])));
  NEXT;
op_i2c:
  s[sp - 1] &= 0xffff;
  NEXT;
op_i2s:
  s[sp - 1] = static_cast<TarvosaWord>(static_cast<int32_t>(static_cast<int16_t>(s[sp - 1])));
  NEXT;

  // Comparisons and branches.
op_lcmp : {
  int64_t b = slotLong(s + sp - 2), a = slotLong(s + sp - 4);
  sp -= 4;
  PUSH(tarvosaInterpreter_compareLong(a, b));
  NEXT;
}
op_fcmp : {
  float b = slotFloat(s[sp - 1]), a = slotFloat(s[sp - 2]);
  sp -= 2;
  PUSH(tarvosaInterpreter_compareFloating(a, b, OPCODE() == TARVOSA_OP_FCMPL ? -1 : 1));
  NEXT;
}
op_dcmpl:
op_dcmpg : {
  double b = slotDouble(s + sp - 2), a = slotDouble(s + sp - 4);
  sp -= 4;
  PUSH(tarvosaInterpreter_compareFloating(a, b, OPCODE() == TARVOSA_OP_DCMPL ? -1 : 1));
  NEXT;
}
op_ifeq:
  IF(POP() == 0);
op_ifne:
  IF(POP() != 0);
op_iflt:
  IF(POP() < 0);
op_ifge:
  IF(POP() >= 0);
op_ifgt:
  IF(POP() > 0);
op_ifle:
  IF(POP() <= 0);
op_if_icmpeq:
  sp -= 2;
  IF(s[sp] == s[sp + 1]);
op_if_icmpne:
  sp -= 2;
  IF(s[sp] != s[sp + 1]);
op_if_icmplt:
  sp -= 2;
  IF(static_cast<int32_t>(s[sp]) < static_cast<int32_t>(s[sp + 1]));
op_if_icmpge:
  sp -= 2;
  IF(static_cast<int32_t>(s[sp]) >= static_cast<int32_t>(s[sp + 1]));
op_if_icmpgt:
  sp -= 2;
  IF(static_cast<int32_t>(s[sp]) > static_cast<int32_t>(s[sp + 1]));
op_if_icmple:
  sp -= 2;
  IF(static_cast<int32_t>(s[sp]) <= static_cast<int32_t>(s[sp + 1]));
op_if_acmpeq:
  sp -= 2;
  m[sp] = m[sp + 1] = 0;
  IF(s[sp] == s[sp + 1]);
op_if_acmpne:
  sp -= 2;
  m[sp] = m[sp + 1] = 0;
  IF(s[sp] != s[sp + 1]);
  // One handler each: the opcode is not read again.
op_ifnull:
  if (POP_REF() == 0) {
    pc = pc - 1 + s2(code, pc);
    NEXT_TESTED;
  }
  pc += 2;
  NEXT;
op_ifnonnull:
  if (POP_REF() != 0) {
    pc = pc - 1 + s2(code, pc);
    NEXT_TESTED;
  }
  pc += 2;
  NEXT;
op_goto_:
  BRANCH(pc - 1 + s2(code, pc));
op_goto_w:
  BRANCH(pc - 1 + s4(code, pc));
op_jsr : {
  int32_t at = pc - 1;
  TarvosaObject record = jsrRecord(ct, u2(code, pc));
  PUSH_REF(tarvosaGC_toWord(record));
  BRANCH(at + jsrWord(tarvosaGC_toWord(record), TARVOSA_JSR_OFFSET));
}
op_ret:
  BRANCH(jsrWord(s[lb + code.u1(pc)], TARVOSA_JSR_NEXT));
op_tableswitch : {
  int32_t at = pc - 1;
  int32_t p = static_cast<int32_t>(tarvosaBytecode_switchOperands(at));
  int32_t low = s4(code, p + 4), high = s4(code, p + 8);
  int32_t key = POP();
  int32_t offset = key >= low && key <= high ? s4(code, p + 12 + 4 * (key - low)) : s4(code, p);
  BRANCH(at + offset);
}
op_lookupswitch : {
  int32_t at = pc - 1;
  int32_t p = static_cast<int32_t>(tarvosaBytecode_switchOperands(at));
  int32_t offset = s4(code, p);
  int32_t lower = 0, upper = s4(code, p + 4) - 1;
  int32_t key = POP();
  while (lower <= upper) {
    int32_t middle = (lower + upper) / 2;
    int32_t match = s4(code, p + 8 + 8 * middle);
    if (key == match) {
      offset = s4(code, p + 12 + 8 * middle);
      break;
    }
    if (key < match) upper = middle - 1;
    else lower = middle + 1;
  }
  BRANCH(at + offset);
}

  // Calls, returns and members.
  // ireturn and freturn, lreturn and dreturn, areturn, return: the result moves as its kind
  // says; the driver and the tools get the opcode's own type.
op_ireturn:
  RETURN(TYPE_ID_INT);
op_lreturn:
  RETURN(TYPE_ID_LONG);
op_areturn:
  RETURN(TYPE_ID_REFERENCE);
op_return_:
  RETURN(TYPE_ID_VOID);
op_getstatic : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.staticField(ct, index);
  if (e == NULL || (e->kind == ENTRY_STATIC_REF && ct->noHeap))
    CALL(tarvosaInterpreter_getstatic(ct, index));
  TarvosaObject field = tarvosaGC_toBlock(e->a);
  if (e->kind == ENTRY_STATIC_REF) {
    PUSH_REF(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE_HIGH));
    NEXT;
  }
  PUSH(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE));
  if (e->kind == ENTRY_STATIC_PAIR) PUSH(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE_HIGH));
  NEXT;
}
op_putstatic : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.staticField(ct, index);
  if (e == NULL) CALL(tarvosaInterpreter_putstatic(ct, index));
  TarvosaObject field = tarvosaGC_toBlock(e->a);
  if (e->kind == ENTRY_STATIC_REF) {
    // A value of immortal or scoped memory needs the memory-area rule: the handler's.
    TarvosaObject value = tarvosaGC_toBlock(s[sp - 1]);
    if (value != NULL && tarvosaGC_areaIndexOf(value) != 0)
      CALL(tarvosaInterpreter_putstatic(ct, index));
    tarvosaGC_setRefField(ct, field, TARVOSA_FIELD_VALUE_HIGH, value);
    m[--sp] = 0;
    NEXT;
  }
  if (e->kind == ENTRY_STATIC_PAIR) tarvosaGC_setField(field, TARVOSA_FIELD_VALUE_HIGH, s[--sp]);
  tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, s[--sp]);
  NEXT;
}
// getfield's value from entry e of pool index in the slot below sp, which held the object.
#define FIELD_VALUE(object, e, index)                                                             \
  do {                                                                                            \
    if (e->kind == ENTRY_REF) {                                                                   \
      TarvosaWord ref_ = *fieldWord(object, static_cast<int32_t>(e->a));                          \
      /* The shade's null test also sends a no-heap thread's loads to their check. */             \
      TarvosaWord heapRef_ = ref_ & pool.heapLoads;                                               \
      if (heapRef_ != 0) {                                                                        \
        tarvosaGC_shadeObject(heap, tarvosaGC_toBlock(heapRef_));                                 \
      } else if (ref_ != 0) {                                                                     \
        SAVE();                                                                                   \
        tarvosaInterpreter_checkHeapAccess(ct, tarvosaGC_toBlock(ref_));                          \
        shadeWord(heap, ref_);                                                                    \
      }                                                                                           \
      s[sp - 1] = m[sp - 1] = ref_;                                                               \
      NEXT;                                                                                       \
    }                                                                                             \
    if (e->kind == ENTRY_WORD) {                                                                  \
      s[sp - 1] = *fieldWord(object, static_cast<int32_t>(e->a));                                 \
      m[sp - 1] = 0;                                                                              \
      NEXT;                                                                                       \
    }                                                                                             \
    if (e->kind == ENTRY_PAIR) {                                                                  \
      copyPair(s + sp - 1, fieldWord(object, static_cast<int32_t>(e->a)));                        \
      m[sp - 1] = 0;                                                                              \
      sp++;                                                                                       \
      NEXT;                                                                                       \
    }                                                                                             \
    if (e->kind <= ENTRY_SHORT) {                                                                 \
      const uint8_t* at_ =                                                                        \
          reinterpret_cast<const uint8_t*>(fieldWord(object, static_cast<int32_t>(e->a))) + e->b; \
      s[sp - 1] = static_cast<TarvosaWord>(narrowLoad(e->kind, at_));                             \
      m[sp - 1] = 0;                                                                              \
      NEXT;                                                                                       \
    }                                                                                             \
    m[--sp] = 0;                                                                                  \
    CALL(tarvosaInterpreter_getfield(ct, index, object));                                         \
  } while (0)
op_getfield : {
  int32_t index = u2(code, pc);
  pc += 2;
  TarvosaObject object = tarvosaGC_toBlock(s[sp - 1]);
  const PoolEntry* e = pool.at(index);
  if (__builtin_expect(e->key != pool.key(index) || object == NULL, 0)) {
    e = object != NULL ? pool.field(ct, index) : NULL;
    if (e == NULL) {
      m[--sp] = 0;
      CALL(tarvosaInterpreter_getfield(ct, index, object));
    }
  }
  FIELD_VALUE(object, e, index);
}
// A field of the object in a local, read from the local; the getfield at pc (after aload's
// operand) runs alone, with no dispatch of its own, until its entry is resolved and while
// the local is null.
#define LOCAL_FIELD(slot, getfieldPc)                                       \
  do {                                                                      \
    intptr_t at_ = (getfieldPc);                                            \
    TarvosaWord local_ = s[slot];                                           \
    int32_t index = u2(code, at_ + 1);                                      \
    TarvosaObject object = tarvosaGC_toBlock(local_);                       \
    const PoolEntry* e = pool.at(index);                                    \
    if (__builtin_expect(e->key != pool.key(index) || object == NULL, 0)) { \
      PUSH_LOCAL_REF(local_);                                               \
      pc = at_ + 1;                                                         \
      goto op_getfield;                                                     \
    }                                                                       \
    pc = at_ + 3;                                                           \
    sp++;                                                                   \
    FIELD_VALUE(object, e, index);                                          \
  } while (0)
op_aload_0_getfield:
  LOCAL_FIELD(lb, pc);
op_aload_n_getfield:
  LOCAL_FIELD(lb + OPCODE() - (TARVOSA_OP_ALOAD_1_GETFIELD - 1), pc);
op_aload_getfield:
  LOCAL_FIELD(lb + code.u1(pc), pc + 1);
#undef LOCAL_FIELD
  // A field of the object in local 0's reference field, which takes no slot on the way (nor its
  // shade). Both getfields run as the aload_0_getfield step does until their entries are
  // resolved, while local 0 or its field is null, and where a no-heap thread checks its loads.
op_aload_0_getfield_getfield : {
  int32_t index = u2(code, pc + 1), second = u2(code, pc + 4);
  TarvosaObject self = tarvosaGC_toBlock(s[lb]);
  const PoolEntry* e = pool.at(index);
  const PoolEntry* f = pool.at(second);
  if (__builtin_expect(e->key != pool.key(index) || f->key != pool.key(second) || self == NULL ||
                           e->kind != ENTRY_REF || ct->noHeap,
                       0))
    goto op_aload_0_getfield;
  TarvosaObject object = tarvosaGC_toBlock(*fieldWord(self, static_cast<int32_t>(e->a)));
  if (object == NULL) goto op_aload_0_getfield;
  pc += 6;
  sp++;
  FIELD_VALUE(object, f, second);
}
#undef FIELD_VALUE
  // this.x += k on an int field (dup, getfield, iconst_<k>, iadd or isub, putfield after the
  // aload_0), which leaves the stack as it was. The dup at pc runs alone, leaving the rest to
  // their own handlers, until both entries are resolved to int fields and while local 0 is null.
op_aload_0_increment : {
  int32_t get = u2(code, pc + 2), put = u2(code, pc + 7);
  TarvosaObject object = tarvosaGC_toBlock(s[lb]);
  const PoolEntry* e = pool.at(get);
  const PoolEntry* f = pool.at(put);
  if (__builtin_expect(e->key != pool.key(get) || f->key != pool.key(put) ||
                           e->kind != ENTRY_WORD || f->kind != ENTRY_WORD || object == NULL,
                       0)) {
    PUSH_LOCAL_REF(s[lb]);
    NEXT;
  }
  uint32_t k = code.u1(pc + 4) - TARVOSA_OP_ICONST_0;
  if (code.u1(pc + 5) == TARVOSA_OP_ISUB) k = 0 - k;
  TarvosaWord value = *fieldWord(object, static_cast<int32_t>(e->a)) + k;
  *fieldWord(object, static_cast<int32_t>(f->a)) = value;
  pc += 9;
  NEXT;
}
op_putfield : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.field(ct, index);
  if (e == NULL) CALL(tarvosaInterpreter_putfield(ct, index));
  if (e->kind == ENTRY_REF) {
    TarvosaObject object = tarvosaGC_toBlock(s[sp - 2]);
    // A value of immortal or scoped memory needs the memory-area rule: the handler's.
    TarvosaObject value = tarvosaGC_toBlock(s[sp - 1]);
    if (object == NULL || (value != NULL && tarvosaGC_areaIndexOf(value) != 0))
      CALL(tarvosaInterpreter_putfield(ct, index));
    tarvosaGC_storeRef(ct, fieldWord(object, static_cast<int32_t>(e->a)), value);
    m[--sp] = 0;
    m[--sp] = 0;
    NEXT;
  }
  if (e->kind == ENTRY_PAIR) {
    TarvosaObject object = tarvosaGC_toBlock(s[sp - 3]);
    if (object == NULL) CALL(tarvosaInterpreter_putfield(ct, index));
    copyPair(fieldWord(object, static_cast<int32_t>(e->a)), s + sp - 2);
    sp -= 2;
    m[--sp] = 0;
    NEXT;
  }
  TarvosaObject object = tarvosaGC_toBlock(s[sp - 2]);
  if (object == NULL) CALL(tarvosaInterpreter_putfield(ct, index));
  TarvosaWord* word = fieldWord(object, static_cast<int32_t>(e->a));
  if (e->kind == ENTRY_WORD) *word = s[sp - 1];
  else narrowStore(e->kind, reinterpret_cast<uint8_t*>(word) + e->b, s[sp - 1]);
  sp--;
  m[--sp] = 0;
  NEXT;
}
op_invokevirtual : {
  OPERAND_U2(index);
  INSTANCE_CALL(index, SELECT_VIRTUAL, tarvosaInterpreter_invokevirtual(ct, index), 0);
}
op_invokespecial : {
  OPERAND_U2(index);
  INSTANCE_CALL(index, SELECT_SPECIAL, tarvosaInterpreter_invokespecial(ct, index), 0);
}
op_invokestatic : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.staticMethod(ct, index);
  if (e == NULL) CALL(tarvosaInterpreter_invokestatic(ct, index));
  PLAIN_CALL(e, 0, true);
}
op_invokeinterface : {
  int32_t index = u2(code, pc);
  pc += 4;
  INSTANCE_CALL(index, SELECT_INTERFACE, tarvosaInterpreter_invokeinterface(ct, index), 1);
}
op_invokedynamic : {
  int32_t index = u2(code, pc), site = u2(code, pc + 2);
  pc += 4;
  CALL(tarvosaInterpreter_invokedynamic(ct, index, site));
}

  // Objects.
op_new_ : {
  OPERAND_U2(index);
  PoolEntry* e = pool.cls(ct, index);
  if (e == NULL || !readyToAllocate(e)) CALL(tarvosaInterpreter_new(ct, index));
  CALL(tarvosaInterpreter_newObject(ct, tarvosaGC_toBlock(e->a)));
}
op_newarray : {
  int32_t type = static_cast<int32_t>(code.u1(pc++));
  CALL(tarvosaInterpreter_newarray(ct, type));
}
op_anewarray : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.cls(ct, index);
  TarvosaObject arrayClass = e != NULL ? readyArrayClass(e) : NULL;
  if (arrayClass == NULL) CALL(tarvosaInterpreter_anewarray(ct, index));
  CALL(tarvosaInterpreter_newArrayOf(ct, arrayClass));
}
op_multianewarray : {
  int32_t index = u2(code, pc), dimensions = static_cast<int32_t>(code.u1(pc + 2));
  pc += 3;
  CALL(tarvosaInterpreter_multianewarray(ct, index, dimensions));
}
op_checkcast : {
  OPERAND_U2(index);
  TarvosaObject object = tarvosaGC_toBlock(s[sp - 1]);
  if (object == NULL) NEXT;
  PoolEntry* e = pool.cls(ct, index);
  if (e == NULL || !passesCheck(ct, pool.table, e, object))
    CALL(tarvosaInterpreter_checkcast(ct, index));
  NEXT;
}
op_instanceof : {
  OPERAND_U2(index);
  TarvosaObject object = tarvosaGC_toBlock(s[sp - 1]);
  m[sp - 1] = 0;
  if (object == NULL) NEXT;
  PoolEntry* e = pool.cls(ct, index);
  if (e == NULL) {
    m[sp - 1] = s[sp - 1];
    CALL(tarvosaInterpreter_instanceof(ct, index));
  }
  s[sp - 1] = passesCheck(ct, pool.table, e, object) ? 1 : 0;
  NEXT;
}
op_monitorenter:
  MONITOR(tarvosaMonitor_enterInWord, TARVOSA_OP_MONITORENTER);
op_monitorexit:
  MONITOR(tarvosaMonitor_exitInWord, TARVOSA_OP_MONITOREXIT);
op_athrow:
  THROW(tarvosaInterpreter_athrow(ct));
op_breakpoint:
  CALL(tarvosaInterpreter_executeBreakpoint(ct));
op_illegal:
  THROW(tarvosaInterpreter_illegalBytecode(ct, OPCODE()));

  // The VM's own field opcodes.
op_quick_load : {
  int32_t op = OPCODE();
  OPERAND_U2(operand);
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  PUSH(quickLoad(object, op, operand));
  NEXT;
}
op_quick_load2 : {
  OPERAND_U2(operand);
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  const TarvosaWord* pair = fieldWord(object, operand);
  s[sp] = pair[0];
  s[sp + 1] = pair[1];
  sp += 2;
  NEXT;
}
op_quick_aload : {
  OPERAND_U2(operand);
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  TarvosaWord ref = *fieldWord(object, operand);
  if (ct->noHeap) {
    SAVE();
    tarvosaInterpreter_checkHeapAccess(ct, tarvosaGC_toBlock(ref));
  }
  PUSH_REF(ref);
  NEXT;
}
op_quick_self : {
  if (__builtin_expect(code.u1(pc) == TARVOSA_OP_QUICK_REF, 1)) {
    SELF_REF(ref);
    PUSH_REF(ref);
    NEXT;
  }
  int32_t form = static_cast<int32_t>(code.u1(pc));
  int32_t operand = u2(code, pc + 1);
  pc += 3;
  TarvosaObject object = tarvosaGC_toBlock(s[lb]);
  NULL_CHECK(object);
  // A dense switch: one jump through a table; 0xd0 is not masked in this form.
  switch (form) {
    case TARVOSA_OP_QUICK_BOOLEAN:
    case TARVOSA_OP_QUICK_BYTE:
      PUSH(static_cast<int8_t>(*quickByte(object, operand)));
      NEXT;
    case TARVOSA_OP_QUICK_CHAR:
      PUSH(*quickHalf(object, operand));
      NEXT;
    case TARVOSA_OP_QUICK_SHORT:
      PUSH(static_cast<int16_t>(*quickHalf(object, operand)));
      NEXT;
    case TARVOSA_OP_QUICK_INT:
      PUSH(*fieldWord(object, operand));
      NEXT;
    case TARVOSA_OP_QUICK_LONG:
      copyPair(s + sp, fieldWord(object, operand));
      sp += 2;
      NEXT;
    case TARVOSA_OP_GETFIELD:
      CALL(tarvosaInterpreter_getfield(ct, operand, object));
    default:
      NEXT;
  }
}
op_chknull:
  if (POP_REF() == 0) THROW(tarvosaException_throwNullPointerExceptionText(ct, "chknull bytecode"));
  NEXT;
op_init_pop : {
  int32_t op = OPCODE();
  OPERAND_U2(index);
  m[--sp] = 0;
  if (op != TARVOSA_OP_INIT_POP) m[--sp] = 0;
  SAVE();
  TarvosaObject cls = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
  CALL(tarvosaInterpreter_ensureInitialized(ct, cls, pc));
}
op_quick_store : {
  int32_t op = OPCODE();
  OPERAND_U2(operand);
  TarvosaWord value = s[--sp];
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  quickStore(object, op, operand, value);
  NEXT;
}
op_quick_store2 : {
  OPERAND_U2(operand);
  sp -= 2;
  TarvosaWord low = s[sp], high = s[sp + 1];
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  TarvosaWord* pair = fieldWord(object, operand);
  pair[0] = low;
  pair[1] = high;
  NEXT;
}
op_quick_astore : {
  OPERAND_U2(operand);
  TarvosaObject value = tarvosaGC_toBlock(POP_REF());
  TarvosaObject object = tarvosaGC_toBlock(POP_REF());
  NULL_CHECK(object);
  SAVE();
  tarvosaInterpreter_checkAssignmentOrThrow(ct, object, value);
  tarvosaGC_storeRef(ct, fieldWord(object, operand), value);
  NEXT;
}

  // Fused steps: each runs the instructions it stands for (bytecodes.h) with one dispatch.
op_dload_arith : {
  intptr_t slot = lb + code.u1(pc++);
  ARITH_WITH(s + slot);
}
op_dload_pair : {
  intptr_t slot = lb + code.u1(pc++);
  DLOAD_PAIR_ARITH(slot);
}
op_dload_arith_2:
  ARITH_WITH(s + lb + 2);
op_dload_arith_3:
  ARITH_WITH(s + lb + 3);
op_dload_pair_0:
  DLOAD_PAIR_ARITH(lb);
op_dload_pair_1:
  DLOAD_PAIR_ARITH(lb + 1);
op_dload_pair_3:
  DLOAD_PAIR_ARITH(lb + 3);
op_dadd_store:
  ARITH_STORE(a + b);
op_dsub_store:
  ARITH_STORE(a - b);
op_dmul_store:
  ARITH_STORE(a * b);
op_ddiv_store:
  ARITH_STORE(a / b);
  // this.array[i]: local 0's reference field, the index in the iload_<n> after it and the
  // element load after that, whose address the element's own size makes one add. A null local 0
  // or array, an index out of range and every array of a no-heap thread (whose load is checked)
  // leave the instructions to their own handlers, from slow. The field is the word index field;
  // QUICK_SELF's operands or getfield's opcode and index lie at pc, the iload_<n> at pc + 3.
#define SELF_ELEMENT(field, slow, sizeLog2, skip, push)                                 \
  do {                                                                                  \
    int32_t index = static_cast<int32_t>(s[lb + code.u1(pc + 3) - TARVOSA_OP_ILOAD_0]); \
    TarvosaObject self_ = tarvosaGC_toBlock(s[lb]);                                     \
    if (__builtin_expect(self_ == NULL, 0)) goto slow;                                  \
    TarvosaWord ref = *fieldWord(self_, (field)) & pool.heapLoads;                      \
    void* at = elementIfInRange(tarvosaGC_toBlock(ref), index, (sizeLog2));             \
    if (__builtin_expect(at == NULL, 0)) goto slow;                                     \
    pc += 3 + (skip);                                                                   \
    push;                                                                               \
  } while (0)
#define PUSH_PAIR_ELEMENT (copyPair(s + sp, static_cast<const TarvosaWord*>(at)), sp += 2)
  // The array and the index stay below the element for the dastore after it, the element's
  // address for its store back.
#define PUSH_DUP2_ELEMENT                 \
  do {                                    \
    PUSH_REF(ref);                        \
    PUSH(index);                          \
    back = static_cast<TarvosaWord*>(at); \
    copyPair(s + sp, back);               \
    sp += 2;                              \
  } while (0)
op_self_laload:
  SELF_ELEMENT(u2(code, pc + 1), op_quick_self, 3, 2, PUSH_PAIR_ELEMENT);
  NEXT;
op_self_dup2_daload:
  SELF_ELEMENT(u2(code, pc + 1), op_quick_self, 3, 3, PUSH_DUP2_ELEMENT);
  NEXT;
op_self_daload_arith:
  SELF_ELEMENT(u2(code, pc + 1), op_quick_self, 3, 2,
               ARITH_WITH(static_cast<const TarvosaWord*>(at)));
  // The same from aload_0 and the getfield at pc, with or without the dup2 at pc + 4, once the
  // getfield's entry is resolved to a reference field; until then aload_0 and getfield run as
  // their step does.
op_aload_0_self_element : {
  int32_t fieldIndex = u2(code, pc + 1);
  const PoolEntry* e = pool.at(fieldIndex);
  if (__builtin_expect(e->key != pool.key(fieldIndex) || e->kind != ENTRY_REF, 0)) {
    // The dastore after the dup2 must not take an element that an earlier step read.
    back = NULL;
    goto op_aload_0_getfield;
  }
  int32_t field = static_cast<int32_t>(e->a);
  if (code.u1(pc + 4) == TARVOSA_OP_DUP2) {
    SELF_ELEMENT(field, op_aload_0_getfield, 3, 3, PUSH_DUP2_ELEMENT);
    NEXT;
  }
  SELF_ELEMENT(field, op_aload_0_getfield, 3, 2, PUSH_PAIR_ELEMENT);
  NEXT;
}
#undef PUSH_DUP2_ELEMENT
#undef PUSH_PAIR_ELEMENT
#undef SELF_ELEMENT
  // A dastore whose array and index that step left: a store at the element it read, checked
  // where this entry into the loop came after the step.
op_dastore_back:
  if (back == NULL) goto op_lastore;
  sp -= 4;
  copyPair(back, s + sp + 2);
  m[sp] = 0;
  NEXT;
  // a[i] and a[i + k]: the array in aload's local, the index in the iload or iload_<n> at pc,
  // plus the iconst_<k> before the iadd when plus, then the element load, each element size with
  // its own address (a long or double element only where not plus). A null array or an index
  // out of range leaves the instructions after the aload to their own handlers.
#define LOCAL_ELEMENT(plus)                                                                    \
  do {                                                                                         \
    TarvosaWord array_ = s[lb + code.u1(pc++)];                                                \
    uint32_t load_ = code.u1(pc);                                                              \
    intptr_t at_ = pc + 1;                                                                     \
    intptr_t local_ = load_ == TARVOSA_OP_ILOAD ? code.u1(at_++) : load_ - TARVOSA_OP_ILOAD_0; \
    uint32_t index_ = s[lb + local_];                                                          \
    if (plus) {                                                                                \
      index_ += static_cast<uint32_t>(code.u1(at_) - TARVOSA_OP_ICONST_0);                     \
      at_ += 2;                                                                                \
    }                                                                                          \
    uint32_t element_ = code.u1(at_);                                                          \
    if (!(plus) && (element_ == TARVOSA_OP_LALOAD || element_ == TARVOSA_OP_DALOAD))           \
      PUSH_ELEMENT(3, TarvosaWord);                                                            \
    switch (element_) {                                                                        \
      case TARVOSA_OP_BALOAD:                                                                  \
        PUSH_ELEMENT(0, int8_t);                                                               \
      case TARVOSA_OP_CALOAD:                                                                  \
        PUSH_ELEMENT(1, uint16_t);                                                             \
      case TARVOSA_OP_SALOAD:                                                                  \
        PUSH_ELEMENT(1, int16_t);                                                              \
      default:                                                                                 \
        PUSH_ELEMENT(2, TarvosaWord);                                                          \
    }                                                                                          \
  } while (0)
#define PUSH_ELEMENT(sizeLog2, type)                                                         \
  do {                                                                                       \
    const void* p_ =                                                                         \
        elementIfInRange(tarvosaGC_toBlock(array_), static_cast<int32_t>(index_), sizeLog2); \
    if (p_ == NULL) {                                                                        \
      PUSH_REF(array_);                                                                      \
      NEXT;                                                                                  \
    }                                                                                        \
    pc = at_ + 1;                                                                            \
    if ((sizeLog2) == 3) {                                                                   \
      copyPair(s + sp, static_cast<const TarvosaWord*>(p_));                                 \
      sp += 2;                                                                               \
      NEXT;                                                                                  \
    }                                                                                        \
    PUSH(*static_cast<const type*>(p_));                                                     \
    NEXT;                                                                                    \
  } while (0)
op_aload_element:
  LOCAL_ELEMENT(false);
op_aload_element_plus:
  LOCAL_ELEMENT(true);
#undef PUSH_ELEMENT
#undef LOCAL_ELEMENT
  // a[i] with the array on the stack: the index in iload's local, the element load at pc + 1. A
  // null array, an index out of range or a reference element that a no-heap thread loads leaves
  // the element load to its own handler.
op_iload_element : {
  uint32_t index = s[lb + code.u1(pc)];
  uint32_t element = code.u1(pc + 1);
#define STACK_ELEMENT(sizeLog2, push)                                                            \
  do {                                                                                           \
    void* at =                                                                                   \
        elementIfInRange(tarvosaGC_toBlock(s[sp - 1]), static_cast<int32_t>(index), (sizeLog2)); \
    if (at == NULL) break;                                                                       \
    pc += 2;                                                                                     \
    m[--sp] = 0;                                                                                 \
    push;                                                                                        \
    NEXT;                                                                                        \
  } while (0)
  if (__builtin_expect(element == TARVOSA_OP_DALOAD, 1) || element == TARVOSA_OP_LALOAD) {
    STACK_ELEMENT(3, (copyPair(s + sp, static_cast<const TarvosaWord*>(at)), sp += 2));
  } else if (element == TARVOSA_OP_AALOAD) {
    if (!ct->noHeap) STACK_ELEMENT(2, PUSH_REF(*static_cast<const TarvosaWord*>(at)));
  } else if (element == TARVOSA_OP_BALOAD) {
    STACK_ELEMENT(0, PUSH(static_cast<int8_t>(*static_cast<const uint8_t*>(at))));
  } else if (element == TARVOSA_OP_CALOAD) {
    STACK_ELEMENT(1, PUSH(*static_cast<const uint16_t*>(at)));
  } else if (element == TARVOSA_OP_SALOAD) {
    STACK_ELEMENT(1, PUSH(static_cast<int16_t>(*static_cast<const uint16_t*>(at))));
  } else {
    STACK_ELEMENT(2, PUSH(*static_cast<const TarvosaWord*>(at)));
  }
#undef STACK_ELEMENT
  PUSH(index);
  pc++;
  NEXT;
}
  // A loop's step: iinc, then the goto after it, from whose pc its branch is taken.
op_iinc_goto:
  s[lb + code.u1(pc)] += static_cast<TarvosaWord>(static_cast<int8_t>(code.u1(pc + 1)));
  pc += 3;
  BRANCH(pc - 1 + s2(code, pc));
  // A loop's test: an int local against a constant or another int local.
op_iload_if : {
  intptr_t slot = lb + code.u1(pc++);
  INT_TEST(s[slot]);
}
#define ILOAD_IF_N(n) op_iload_if_##n : INT_TEST(s[lb + (n)]);
  ILOAD_IF_N(0)
  ILOAD_IF_N(1)
  ILOAD_IF_N(2)
  ILOAD_IF_N(3)
#undef ILOAD_IF_N
  // A double against zero: dcmpl or dcmpg at pc, then the if<cond>; NaN is below zero for
  // dcmpl and above it for dcmpg, -0.0 equal to it.
op_dconst_0_cmp_if : {
  double a = slotDouble(s + sp - 2);
  sp -= 2;
  int32_t nan = code.u1(pc) == TARVOSA_OP_DCMPL ? -1 : 1;
  uint32_t condition = code.u1(pc + 1) - TARVOSA_OP_IFEQ;
  pc += 2;
  BRANCH_IF_ORDER(condition, tarvosaInterpreter_compareFloating(a, 0.0, nan) + 1);
}
  // A double constant and a double local.
op_ldc2_w_dload : {
  OPERAND_U2(index);
  const PoolEntry* e = pool.constant2(ct, index);
  if (e == NULL) CALL(tarvosaInterpreter_pushConstant(ct, index));
  setSlotLong(s + sp, static_cast<int64_t>(uint64_t{e->a} | (uint64_t{e->b} << 32)));
  uint32_t load = code.u1(pc);
  intptr_t slot = load == TARVOSA_OP_DLOAD ? code.u1(++pc) : load - TARVOSA_OP_DLOAD_0;
  pc++;
  copyPair(s + sp + 2, s + lb + slot);
  sp += 4;
  NEXT;
}
}

#undef SAVE
#undef SAVE_FRAME
#undef SAVE_TOP
#undef RUN_FRAME
#undef LOAD
#undef NEXT
#undef ATTENTION_TEST
#undef NEXT_TESTED
#undef LEFT
#undef HOOKS
#undef CALL
#undef THROW
#undef OPERAND_U2
#undef PUSH
#undef POP
#undef PUSH_REF
#undef POP_REF
#undef BRANCH
#undef IF
#undef INT_OP
#undef LONG_OP
#undef LONG_SHIFT
#undef FLOAT_OP
#undef DOUBLE_OP
#undef PUSH_PAIR
#undef ARITH_WITH
#undef ARITH_STORE
#undef DLOAD_PAIR_ARITH
#undef INT_TEST
#undef BRANCH_IF_ORDER
#undef PLAIN_CALL
#undef INSTANCE_CALL
#undef DRIVER_RETURN
#undef RETURN
#undef LDC
#undef NULL_CHECK
#undef SELF_REF

// ---- Entries ------------------------------------------------------------------------------

// The copy that matches the tool switches; it returns to the driver once they change.
template <class Code>
static void run(TarvosaThreadContext* ct) {
  if (toolHooks(ct, ct->vm) != 0) interpret<Code, LOOP_TOOL>(ct, 0);
  else interpret<Code, LOOP_PLAIN>(ct, 0);
}

void tarvosaInterpreter_runFast(TarvosaThreadContext* ct) { run<DirectCode>(ct); }

void tarvosaInterpreter_runSlow(TarvosaThreadContext* ct) { run<TreeCode>(ct); }

// The tool interface keeps the replaced opcode in the breakpoint's record. A breakpoint cleared
// while this thread waited for the record leaves another instruction there: it runs instead.
void tarvosaInterpreter_executeBreakpoint(TarvosaThreadContext* ct) {
  int32_t at = ct->callMark - 1;
  TarvosaObject method = tarvosaFrame_method(ct, ct->frameIndex);
  void* found = ct->vm->jvmtiEnabled ? tarvosaHooks_tools.findBreakpoint(ct, at, method) : NULL;
  TarvosaJvmtiBreakpoint* record = static_cast<TarvosaJvmtiBreakpoint*>(found);
  if (record == NULL) {
    if (tarvosaClass_bytecodeAt(ct, method, at) == TARVOSA_OP_BREAKPOINT)
      tarvosaError_fatalNotImplemented("do_breakpoint");
    tarvosaInterpreter_setPc(ct, at);
    return;
  }
  // A callback may clear the breakpoint or redefine its class, which frees the record: its
  // opcode and environments are taken before the first one runs. The opcode stays the one this
  // frame's code had there (a redefined method's frame keeps the old code).
  int32_t replaced = record->replacedOpcode;
  void* environments[TARVOSA_JVMTI_MAX_ENVIRONMENTS];
  int32_t n = 0;
  for (TarvosaJvmtiBreakpointEnv* e = record->environments;
       e != NULL && n < TARVOSA_JVMTI_MAX_ENVIRONMENTS; e = e->next)
    environments[n++] = e->environment;
  if (tarvosaHooks_toolsActive(ct)) {
    tarvosaHooks_tools.checkSingleStep(ct, replaced);
    for (int32_t i = 0; i < n; i++) tarvosaHooks_tools.breakpoint(ct, at, environments[i]);
  }
  if (popFramePending(ct)) return;
  // A fused step runs its first instruction alone, as under a tool watching instructions.
  int32_t opcode = static_cast<int32_t>(tarvosaBytecode_standIn(replaced));
  if (ct->codeBase != NULL) interpret<DirectCode, LOOP_SINGLE>(ct, opcode);
  else interpret<TreeCode, LOOP_SINGLE>(ct, opcode);
}

void tarvosaInterpreter_pushConstant(TarvosaThreadContext* ct, int32_t index) {
  tarvosaCPool_push(ct, ct->cpool, index);
}

void tarvosaInterpreter_athrow(TarvosaThreadContext* ct) {
  TarvosaObject throwable = tarvosaInterpreter_popRef(ct);
  if (throwable == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "Tried to throw <null>.");
  tarvosaException_throw(ct, throwable);
}

void tarvosaInterpreter_illegalBytecode(TarvosaThreadContext* ct, int32_t opcode) {
  tarvosaException_throwInternalError(ct,
                                      tarvosaString_format(ct, "illegal bytecode %d\n", opcode));
}
