// The verifier's working record and the operations its three parts share: the driver
// (verifier.cpp: frame, work list, handlers, subroutines, errors), the types (verifier_types.cpp)
// and the instruction rules (verifier_rules.cpp). Everything lives in native memory of the record,
// so the core touches no heap object and runs without a VM.
#pragma once

#include "tarvosa/class.h"
#include "tarvosa/verifier.h"

// A growable array of ints; offsets into it stay valid when it grows.
struct VerifierInts {
  int32_t* words;
  int32_t used, capacity;
};

// A loaded class by name, for the class's whole verification.
struct VerifierClassEntry {
  uint32_t hash;
  int32_t nameAt, length;  // bytes in the name arena
  void* cls;
};

// Answers of set containment, for one method (entries of older generations count as empty).
struct VerifierCoverEntry {
  uint64_t key;  // set number << 32 | type
  uint32_t generation;
  int32_t covered;
};

struct TarvosaVerifier {
  TarvosaThreadContext* ct;
  int32_t inUse;
  TarvosaVerifierFail fail;
  void* env;
  const TarvosaVerifierClassView* cls;
  const TarvosaVerifierMethodView* m;

  // Class: loaded classes by name, the super class chain of the class (for protected access).
  VerifierClassEntry* classes;
  int32_t classCapacity, classCount;
  uint8_t* names;
  int32_t namesUsed, namesCapacity;
  int32_t chainLength;  // -1 until made
  VerifierInts chain;   // name offset and length per super class, nearest first

  // Method: the abstract frame is locals, the constructor flag, then the operand stack.
  TarvosaVerifyType* frame;
  int32_t frameCapacity;
  int32_t maxLocals, flagSlot, stackStart, stackLimit, top;
  TarvosaVerifyType returnType;
  int32_t isConstructor;
  // Per pc: whether an instruction starts there, the work item (offset + 1), the first handler
  // covering the pc (index + 1).
  uint8_t* starts;
  int32_t* itemAt;
  int32_t* firstHandler;
  int32_t pcCapacity;
  // Work items: pc, pending link (-1 not pending, its own offset at the bottom), n, the stamp of
  // its last change, n types. Saved jsr frames: n, n types. Frame copies of ret over sets.
  VerifierInts items;
  int32_t pending;
  uint32_t stamp;  // the latest item stamp
  // Per handler: the item stamp and catch type of the last feed that changed nothing (0: none),
  // then the locals and flag it was fed; handlers of methods without jsr sites only (0: none).
  int32_t* fed;
  int32_t fedCapacity, fedStride;
  int32_t* siteFrames;  // per site: offset of its saved frame, -1 none
  int32_t siteCapacity;
  VerifierInts copies;
  // Set types: two members each, the larger word first.
  uint32_t* sets;
  int32_t setCount, setCapacity;
  VerifierCoverEntry* covers;
  int32_t coverCapacity, coverCount;
  uint32_t generation;

  char message[768];
  char nameA[256], nameB[256];
};

// Longest class name the verifier copies out of a class.
constexpr int32_t TARVOSA_VERIFIER_NAME_BYTES = 1024;

// Work item layout.
constexpr int32_t ITEM_PC = 0;
constexpr int32_t ITEM_NEXT = 1;
constexpr int32_t ITEM_COUNT = 2;
constexpr int32_t ITEM_STAMP = 3;
constexpr int32_t ITEM_TYPES = 4;
constexpr int32_t ITEM_NOT_PENDING = -1;
// The flag slot's value once the constructor's receiver is initialised (and in every method that
// is not a constructor).
constexpr TarvosaVerifyType VERIFY_FLAG_READY = TYPE_ID_VOID;
// mergeInto's topType for the whole frame.
constexpr TarvosaVerifyType VERIFY_WHOLE_FRAME = TYPE_ID_VOID;

// ---- Type words -------------------------------------------------------------------------------

inline uint32_t verifyKind(TarvosaVerifyType t) { return t & 0xFF; }
inline int32_t verifyIndex(TarvosaVerifyType t) { return static_cast<int32_t>((t >> 8) & 0xFFFF); }
inline int32_t verifyOffset(TarvosaVerifyType t) { return static_cast<int32_t>(t >> 24); }
inline int32_t verifyProtectedPc(TarvosaVerifyType t) { return static_cast<int32_t>(t >> 8); }
inline bool verifyIsCategory2(TarvosaVerifyType t) {
  return t == static_cast<uint32_t>(TYPE_ID_LONG) || t == static_cast<uint32_t>(TYPE_ID_DOUBLE);
}
inline bool verifyIsUninitialized(TarvosaVerifyType t) {
  uint32_t k = verifyKind(t);
  return k == VERIFY_TYPE_UNINITIALIZED || k == VERIFY_TYPE_UNINITIALIZED_THIS;
}
// boolean, char, byte and short are ints in a frame.
inline TarvosaVerifyType verifyComputational(TarvosaVerifyType t) {
  return t == static_cast<uint32_t>(TYPE_ID_BOOLEAN) || t == static_cast<uint32_t>(TYPE_ID_CHAR) ||
                 t == static_cast<uint32_t>(TYPE_ID_BYTE) ||
                 t == static_cast<uint32_t>(TYPE_ID_SHORT)
             ? static_cast<uint32_t>(TYPE_ID_INT)
             : t;
}

// ---- Driver (verifier.cpp) --------------------------------------------------------------------

[[noreturn]] void verifierFail(TarvosaVerifier* v, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void verifierCheckStack(TarvosaVerifier* v);
void verifierPoll(TarvosaVerifier* v);
int32_t verifierGrow(TarvosaVerifier* v, void** block, int32_t* capacity, int32_t needed,
                     size_t elementSize);
int32_t verifierAllocInts(TarvosaVerifier* v, VerifierInts* ints, int32_t n);

void verifierPush(TarvosaVerifier* v, TarvosaVerifyType t);
void verifierPushRaw(TarvosaVerifier* v, TarvosaVerifyType t);
TarvosaVerifyType verifierPop(TarvosaVerifier* v, TarvosaVerifyType expected);
TarvosaVerifyType verifierPopRaw(TarvosaVerifier* v);
void verifierPop2(TarvosaVerifier* v, TarvosaVerifyType* lower, TarvosaVerifyType* upper);
TarvosaVerifyType verifierLoadLocal(TarvosaVerifier* v, int32_t index, TarvosaVerifyType expected);
void verifierStoreLocal(TarvosaVerifier* v, TarvosaVerifyType t, int32_t index);
TarvosaVerifyType verifierResolveLocal(TarvosaVerifier* v, TarvosaVerifyType t, int32_t index);
// Merges the frame into the item of target; a branch backward keeps every uninitialised object.
void verifierMergeInto(TarvosaVerifier* v, int32_t target, TarvosaVerifyType topType, int32_t from);
void verifierJsr(TarvosaVerifier* v, int32_t pc);
void verifierRetFromLocal(TarvosaVerifier* v, int32_t index);
// Replaces every occurrence of an uninitialised type in the frame.
void verifierReplaceInFrame(TarvosaVerifier* v, TarvosaVerifyType from, TarvosaVerifyType to);

// ---- Types (verifier_types.cpp) -------------------------------------------------------------

TarvosaVerifyType verifierMakeType(TarvosaVerifier* v, int32_t offset, int32_t index,
                                   uint32_t kind);
// Pool access, checked: the entry's tag and text.
void verifierCheckIndex(TarvosaVerifier* v, int32_t index);
void verifierCheckTag(TarvosaVerifier* v, int32_t index, int32_t tag);
int32_t verifierTag(TarvosaVerifier* v, int32_t index);
uint32_t verifierWord(TarvosaVerifier* v, int32_t index);
const uint8_t* verifierText(TarvosaVerifier* v, int32_t index, int32_t* length);
// Descriptors.
int32_t verifierSignatureTypeId(TarvosaVerifier* v, int32_t descriptor, int32_t position);
int32_t verifierReturnTypeStart(TarvosaVerifier* v, int32_t descriptor);
TarvosaVerifyType verifierDescriptorType(TarvosaVerifier* v, int32_t descriptor, int32_t position);
TarvosaVerifyType verifierOwnSignatureType(TarvosaVerifier* v, int32_t position);
TarvosaVerifyType verifierCpoolClassType(TarvosaVerifier* v, int32_t index, int32_t asArray);
int32_t verifierSkipFieldType(const uint8_t* text, int32_t length, int32_t position);
// Queries.
int32_t verifierIsReferenceKind(uint32_t kind);
int32_t verifierClassNameOf(TarvosaVerifier* v, TarvosaVerifyType t, const uint8_t** name,
                            int32_t* length);
int32_t verifierArrayView(TarvosaVerifier* v, TarvosaVerifyType t, int32_t* dimensions,
                          TarvosaVerifyType* element);
const char* verifierTypeName(TarvosaVerifier* v, TarvosaVerifyType t, char* buffer, int32_t size);
int32_t verifierSetMembers(TarvosaVerifier* v, TarvosaVerifyType t, TarvosaVerifyType* high,
                           TarvosaVerifyType* low);
void* verifierLoadClass(TarvosaVerifier* v, const uint8_t* name, int32_t length);
void* verifierClassOfType(TarvosaVerifier* v, TarvosaVerifyType t);
// Relations.
int32_t verifierIsAssignable(TarvosaVerifier* v, TarvosaVerifyType target, TarvosaVerifyType value,
                             int32_t mayLoad);
void verifierCheckAssignable(TarvosaVerifier* v, TarvosaVerifyType expected,
                             TarvosaVerifyType value, const char* context);
int32_t verifierCovers(TarvosaVerifier* v, TarvosaVerifyType x, TarvosaVerifyType y);
TarvosaVerifyType verifierMergeTypes(TarvosaVerifier* v, TarvosaVerifyType a, TarvosaVerifyType b);
int32_t verifierIsAssignableToDescriptor(TarvosaVerifier* v, const uint8_t* text, int32_t length,
                                         int32_t at, int32_t fieldLength, TarvosaVerifyType value);
// The verified class's own type and whether a class name is one of its super classes.
TarvosaVerifyType verifierThisType(TarvosaVerifier* v);
int32_t verifierIsSuperclassName(TarvosaVerifier* v, const uint8_t* name, int32_t length);
void verifierResetClass(TarvosaVerifier* v);
void verifierResetMethodTypes(TarvosaVerifier* v);

// ---- Rules (verifier_rules.cpp) -----------------------------------------------------------------

// Checks the instruction at pc against the frame; the next pc, or -1 where the path ends.
int32_t verifierCheckInstruction(TarvosaVerifier* v, int32_t pc);
