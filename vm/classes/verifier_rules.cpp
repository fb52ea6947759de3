// Bytecode verifier, instruction rules: for each instruction the operands and constant-pool
// entries it reads are checked, the types it consumes are popped against the types it requires,
// the types it produces are pushed, and the frame is merged into its branch targets. Operands are
// read big-endian from the code, each byte checked against the code's end.
#include <string.h>

#include "tarvosa/bytecodes.h"
#include "tarvosa/cpool.h"
#include "verifier_internal.h"

// Class-file version from which jsr and jsr_w are gone.
static constexpr int32_t NO_SUBROUTINES_VERSION = 51;
// Class-file version from which invokespecial and invokestatic may name interface methods.
static constexpr int32_t INTERFACE_CALLS_VERSION = 52;
// A descriptor has at most 255 argument slots, so at most 255 parameters.
static constexpr int32_t MAX_PARAMETERS = 255;
static constexpr int32_t MAX_DIMENSIONS = 255;

// Element types of the array loads and stores, iaload/iastore to saload/sastore.
static const TarvosaVerifyType ELEMENT_TYPES[] = {TYPE_ID_INT,    TYPE_ID_LONG,      TYPE_ID_FLOAT,
                                                  TYPE_ID_DOUBLE, TYPE_ID_REFERENCE, TYPE_ID_BYTE,
                                                  TYPE_ID_CHAR,   TYPE_ID_SHORT};
// Types of the load, store and arithmetic families by their column: i, l, f, d, a.
static const TarvosaVerifyType COLUMN_TYPES[] = {TYPE_ID_INT, TYPE_ID_LONG, TYPE_ID_FLOAT,
                                                 TYPE_ID_DOUBLE, TYPE_ID_REFERENCE};
// i2l to d2f: the type popped and the type pushed.
struct Conversion {
  TarvosaVerifyType from, to;
};
// The row is found by opcode minus i2l, so the rows must stay in opcode order: three for int, then
// long, float and double. l2d is five opcodes after i2l and so reads row 5, long to double.
static const Conversion CONVERSIONS[] = {
    {TYPE_ID_INT, TYPE_ID_LONG},   {TYPE_ID_INT, TYPE_ID_FLOAT},   {TYPE_ID_INT, TYPE_ID_DOUBLE},
    {TYPE_ID_LONG, TYPE_ID_INT},   {TYPE_ID_LONG, TYPE_ID_FLOAT},  {TYPE_ID_LONG, TYPE_ID_DOUBLE},
    {TYPE_ID_FLOAT, TYPE_ID_INT},  {TYPE_ID_FLOAT, TYPE_ID_LONG},  {TYPE_ID_FLOAT, TYPE_ID_DOUBLE},
    {TYPE_ID_DOUBLE, TYPE_ID_INT}, {TYPE_ID_DOUBLE, TYPE_ID_LONG}, {TYPE_ID_DOUBLE, TYPE_ID_FLOAT},
};

static const char INIT_NAME[] = "<init>";

// ---- Operands -----------------------------------------------------------------------------------

static int32_t u1(TarvosaVerifier* v, int64_t at) {
  // The position is 64-bit because the switch rules compute it from operands of the code. The test
  // comes before the read, so a truncated instruction fails here instead of reading past the code
  // array.
  if (at < 0 || at >= v->m->codeLength)
    verifierFail(v, "illegal pc index %d", static_cast<int32_t>(at));
  return v->m->code[at];
}
// Both bytes go through u1, so an operand whose second byte lies past the end fails too. The
// result is 0 to 65535; bytes 0x01 0x02 give 258.
static int32_t u2(TarvosaVerifier* v, int64_t at) { return (u1(v, at) << 8) | u1(v, at + 1); }
// The narrowing to 16 bits restores the sign of a branch offset: 0xFFFD becomes -3.
static int32_t s2(TarvosaVerifier* v, int64_t at) { return static_cast<int16_t>(u2(v, at)); }
static int32_t s4(TarvosaVerifier* v, int64_t at) {
  // The halves are joined as unsigned words, so a high half of 0x8000 or more can be shifted into
  // the top bit without signed overflow. Bytes FF FF FF F6 give -10.
  uint32_t high = static_cast<uint32_t>(u2(v, at)), low = static_cast<uint32_t>(u2(v, at + 2));
  return static_cast<int32_t>((high << 16) | low);
}

static void branch(TarvosaVerifier* v, int32_t pc, int32_t delta) {
  // The sum is made in 64 bits because goto_w and the switches supply a full 32-bit delta: pc 10
  // with delta 2147483647 gives 2147483657, which the range test rejects, where a 32-bit sum would
  // overflow.
  int64_t target = int64_t{pc} + delta;
  if (target < 0 || target >= v->m->codeLength)
    verifierFail(v, "Bad relative jump at pc %d delta %d outside bytecode array 0..%d", pc, delta,
                 v->m->codeLength - 1);
  // The whole frame is merged as it stands now, so a caller must pop the instruction's operands
  // before it branches. The narrowing cast relies on the range test above.
  verifierMergeInto(v, static_cast<int32_t>(target), VERIFY_WHOLE_FRAME, pc);
}

// The lengths are compared first, so memcmp reads no further than either text reaches. The texts
// carry a length and need no terminator.
static int32_t textEquals(const uint8_t* a, int32_t la, const uint8_t* b, int32_t lb) {
  return la == lb && memcmp(a, b, static_cast<size_t>(la)) == 0;
}
// Types are compared by the text of their class names, not by their words. If either type has no
// class name the answer is 0, so callers treat it as a mismatch.
static int32_t sameClassName(TarvosaVerifier* v, TarvosaVerifyType a, TarvosaVerifyType b) {
  const uint8_t *na = NULL, *nb = NULL;
  int32_t la = 0, lb = 0;
  return verifierClassNameOf(v, a, &na, &la) && verifierClassNameOf(v, b, &nb, &lb) &&
         textEquals(na, la, nb, lb);
}
static int32_t textIs(const uint8_t* a, int32_t la, const char* b) {
  return textEquals(a, la, reinterpret_cast<const uint8_t*>(b), static_cast<int32_t>(strlen(b)));
}

// ---- Descriptors --------------------------------------------------------------------------------

static int32_t isFieldDescriptor(const uint8_t* text, int32_t length) {
  // The skip answers the position after one field type, so only a text that is exactly one type
  // matches: "I" ends at 1 of 1, while "II" ends at 1 of 2. A malformed type gives a negative
  // position, which equals no length.
  return verifierSkipFieldType(text, length, 0) == length;
}

// Parameter positions of a method descriptor into positions (at most MAX_PARAMETERS); their
// number, or -1 when the descriptor is malformed.
static int32_t parameterPositions(const uint8_t* text, int32_t length, int32_t* positions) {
  // Worked through on "(I[JLa;)V", 9 bytes long: the parameters start at 1, 2 and 4, the scan
  // stops on ')' at 7, and 'V' at 8 is the last byte, so the answer is 3.
  if (length == 0 || text[0] != '(') return -1;
  int32_t at = 1, count = 0;
  while (at < length && text[at] != ')') {
    // The test precedes the write, since the callers' arrays have exactly MAX_PARAMETERS elements.
    if (count == MAX_PARAMETERS) return -1;
    positions[count++] = at;
    at = verifierSkipFieldType(text, length, at);
    if (at < 0) return -1;
  }
  // This catches two cases at once: the scan ran off the end without finding ')', or nothing
  // follows it.
  if (at + 1 >= length) return -1;
  // 'V' is accepted only here, as the return type, and must be the last byte. Any other return
  // type must be one field type that ends the text.
  if (text[at + 1] == 'V') return at + 2 == length ? count : -1;
  return verifierSkipFieldType(text, length, at + 1) == length ? count : -1;
}

static int32_t argumentSlots(const uint8_t* text, const int32_t* positions, int32_t count) {
  // Only the first character of a parameter is looked at, so an array of longs, which starts with
  // '[', takes one slot. "(I[JD)V" gives 1 + 1 + 2 = 4.
  int32_t slots = 0;
  for (int32_t i = 0; i < count; i++)
    slots += text[positions[i]] == 'J' || text[positions[i]] == 'D' ? 2 : 1;
  return slots;
}

// The text of a method descriptor, checked, and its parameters' positions; their number.
static int32_t parametersOf(TarvosaVerifier* v, int32_t descriptor, const uint8_t** text,
                            int32_t* length, int32_t* positions) {
  *text = verifierText(v, descriptor, length);
  int32_t count = parameterPositions(*text, *length, positions);
  // verifierFail does not return, so callers get a count from 0 to MAX_PARAMETERS and a descriptor
  // that has parsed to its end.
  if (count < 0)
    verifierFail(v, "illegal method signature '%.*s'", *length,
                 reinterpret_cast<const char*>(*text));
  return count;
}

// Pops the arguments of a call, the last first, and answers its return type.
static TarvosaVerifyType checkCallArguments(TarvosaVerifier* v, int32_t descriptor) {
  // The whole descriptor is parsed before anything is popped, so the skips in the loop run over
  // text already known to be well formed.
  int32_t length = 0, positions[MAX_PARAMETERS];
  const uint8_t* text = NULL;
  int32_t count = parametersOf(v, descriptor, &text, &length, positions);
  // The last argument is on top of the stack. The receiver, if the call has one, lies below the
  // first argument and is left for the caller to pop.
  for (int32_t i = count - 1; i >= 0; i--) {
    int32_t at = positions[i];
    int32_t end = verifierSkipFieldType(text, length, at);
    if (text[at] != 'L' && text[at] != '[') {
      verifierPop(v, verifierSignatureTypeId(v, descriptor, at));
      continue;
    }
    // The value is first popped as any reference and then compared with the descriptor's text, so
    // its actual type is at hand for the message if it does not fit.
    TarvosaVerifyType value = verifierPop(v, TYPE_ID_REFERENCE);
    if (verifierIsAssignableToDescriptor(v, text, length, at, end - at, value)) continue;
    // For the message a class loses its 'L' and ';', so "La/B;" prints as a/B. An array keeps its
    // descriptor form.
    int32_t name = text[at] == 'L' ? at + 1 : at, nameEnd = text[at] == 'L' ? end - 1 : end;
    verifierFail(v, "Bad type for actual parameter in call: %s cannot be assigned to %.*s",
                 verifierTypeName(v, value, v->nameA, sizeof v->nameA), nameEnd - name,
                 reinterpret_cast<const char*>(text + name));
  }
  // The return type is only answered, not pushed: the caller must still pop the receiver, and the
  // result belongs in its place.
  int32_t start = verifierReturnTypeStart(v, descriptor);
  if (text[start] == 'V') return TYPE_ID_VOID;
  return verifierDescriptorType(v, descriptor, start);
}

// ---- Member references --------------------------------------------------------------------------

struct MemberRef {
  // The class type is what a receiver is popped against. The three integers are constant-pool
  // indexes, and the name's bytes must be read with their length.
  TarvosaVerifyType classType;
  int32_t classIndex, name, descriptor;
  const uint8_t* nameText;
  int32_t nameLength;
};

static MemberRef memberRef(TarvosaVerifier* v, int32_t index) {
  // The caller must have checked the tag of index, since only then does the word have this layout:
  // class index in the high half, name-and-type index in the low half. 0x00050012 names class
  // entry 5 and name-and-type entry 18.
  uint32_t word = verifierWord(v, index);
  MemberRef r = {};
  r.classIndex = static_cast<int32_t>(word >> 16);
  int32_t nameAndType = static_cast<int32_t>(word & 0xFFFF);
  // Each tag is checked before the entry's contents are used, because the same word or text means
  // something else under another tag.
  verifierCheckTag(v, r.classIndex, TARVOSA_CONSTANT_CLASS);
  verifierCheckTag(v, nameAndType, TARVOSA_CONSTANT_NAME_AND_TYPE);
  uint32_t nt = verifierWord(v, nameAndType);
  r.name = static_cast<int32_t>(nt >> 16);
  r.descriptor = static_cast<int32_t>(nt & 0xFFFF);
  verifierCheckTag(v, r.name, TARVOSA_CONSTANT_UTF8);
  verifierCheckTag(v, r.descriptor, TARVOSA_CONSTANT_UTF8);
  r.nameText = verifierText(v, r.name, &r.nameLength);
  // The last argument 0 asks for the class as named; anewarray passes 1 to get an array of it.
  r.classType = verifierCpoolClassType(v, r.classIndex, 0);
  return r;
}

// A protected member of a super class in another runtime package is reached only through an
// object of the verified class or below (JVMS 4.10.1.8). The member's class is loaded only when
// its name is one of the super classes'.
static void checkProtected(TarvosaVerifier* v, const MemberRef* r, int32_t isField,
                           TarvosaVerifyType object, const char* instruction) {
  const uint8_t* name = NULL;
  int32_t length = 0;
  // The rule concerns inherited members only. A class that is not among the super classes, or a
  // type without a class name, ends the check before anything is loaded.
  if (!verifierClassNameOf(v, r->classType, &name, &length) ||
      !verifierIsSuperclassName(v, name, length))
    return;
  void* referenced = verifierLoadClass(v, name, length);
  int32_t descriptorLength = 0;
  const uint8_t* descriptor = verifierText(v, r->descriptor, &descriptorLength);
  uint32_t flags = 0;
  // The search starts at the class the reference names but answers the class that declares the
  // member, and the package test needs that one. The flags are filled in by the same call.
  void* declaring = v->cls->loader->findMember(v, referenced, isField, r->nameText, r->nameLength,
                                               descriptor, descriptorLength, &flags);
  // Nothing is left to check here for a member that was not found, one that is not protected, a
  // static one, or one declared in the verified class's own package.
  if (declaring == NULL || !(flags & ACC_PROTECTED) || (flags & ACC_STATIC) ||
      v->cls->loader->samePackage(v, declaring, v->cls->self))
    return;
  // Arrays answer Object's protected clone publicly.
  TarvosaVerifyType element = 0;
  // Without this exception, clone() on an int array would fail below: clone is protected in
  // Object, and an array is no object of the verified class.
  if (!isField && textIs(r->nameText, r->nameLength, "clone") &&
      verifierArrayView(v, object, NULL, &element))
    return;
  if (!verifierIsAssignable(v, verifierThisType(v), object, 1))
    verifierFail(v, "Bad access to protected data in %s", instruction);
}

// ---- Fields -------------------------------------------------------------------------------------

// An object before its <init> may have fields of its own class set (an inner class's outer
// instance is stored before super() runs).
static int32_t mayPutOnUninitializedThis(TarvosaVerifier* v, const MemberRef* r) {
  // The named class must be this very class. The lookup then has to answer this class as the
  // declaring one, so a field inherited from a super class is refused even when it is named
  // through this class.
  if (!sameClassName(v, verifierThisType(v), r->classType)) return 0;
  int32_t descriptorLength = 0;
  const uint8_t* descriptor = verifierText(v, r->descriptor, &descriptorLength);
  uint32_t flags = 0;
  return v->cls->loader->findMember(v, v->cls->self, 1, r->nameText, r->nameLength, descriptor,
                                    descriptorLength, &flags) == v->cls->self;
}

static void checkField(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  int32_t index = u2(v, pc + 1);
  // The tag is checked before memberRef, which takes it for granted.
  verifierCheckTag(v, index, TARVOSA_CONSTANT_FIELDREF);
  MemberRef r = memberRef(v, index);
  int32_t length = 0;
  const uint8_t* descriptor = verifierText(v, r.descriptor, &length);
  if (!isFieldDescriptor(descriptor, length))
    verifierFail(v, "illegal field signature '%.*s'", length,
                 reinterpret_cast<const char*>(descriptor));
  TarvosaVerifyType field = verifierDescriptorType(v, r.descriptor, 0);
  bool put = op == TARVOSA_OP_PUTSTATIC || op == TARVOSA_OP_PUTFIELD;
  bool instance = op == TARVOSA_OP_GETFIELD || op == TARVOSA_OP_PUTFIELD;
  // The value lies above the object on the stack, so it is popped first. The static forms have no
  // object and skip the next block.
  if (put) verifierPop(v, field);
  if (instance) {
    TarvosaVerifyType object = VERIFY_TYPE_NULL;
    // The frame holds the locals, the flag slot and the stack in one array, so the depth test
    // keeps an empty stack from reading the flag slot as an object. The object is only looked at
    // here, and popped in whichever branch applies.
    if (put && v->top > v->stackStart && v->frame[v->top - 1] == VERIFY_TYPE_UNINITIALIZED_THIS &&
        mayPutOnUninitializedThis(v, &r)) {
      // A raw pop, because the receiver is not yet an object of the field's class. The protected
      // check is skipped since the field is declared by the verified class itself.
      verifierPopRaw(v);
    } else {
      object = verifierPop(v, r.classType);
      checkProtected(v, &r, 1, object, put ? "putfield" : "getfield");
    }
  }
  // The field's type is pushed after the object is gone, so getfield replaces the object with the
  // value.
  if (!put) verifierPush(v, field);
}

// ---- Invocations --------------------------------------------------------------------------------

static void checkInvokeTag(TarvosaVerifier* v, uint32_t op, int32_t index) {
  // A reference to an interface method under invokestatic or invokespecial passes from version 52
  // on; in a class of version 51 the same reference fails. invokevirtual and invokeinterface each
  // take one tag in any version.
  int32_t tag = verifierTag(v, index);
  bool ok =
      op == TARVOSA_OP_INVOKEVIRTUAL ? tag == TARVOSA_CONSTANT_METHODREF
      : op == TARVOSA_OP_INVOKEINTERFACE
          ? tag == TARVOSA_CONSTANT_INTERFACE_METHODREF
          : tag == TARVOSA_CONSTANT_METHODREF || (tag == TARVOSA_CONSTANT_INTERFACE_METHODREF &&
                                                  v->cls->majorVersion >= INTERFACE_CALLS_VERSION);
  if (!ok) verifierFail(v, "wrong cpool tag for invoke: %d", tag);
}

// The count operand equals the argument slots with the receiver, and the byte after it is 0.
static void checkInterfaceOperands(TarvosaVerifier* v, int32_t pc, int32_t descriptor) {
  int32_t length = 0, positions[MAX_PARAMETERS];
  const uint8_t* text = NULL;
  int32_t count = parametersOf(v, descriptor, &text, &length, positions);
  int32_t operand = u1(v, pc + 3);
  // For "(IJ)V" the int takes 1 slot, the long 2 and the receiver 1, so the operand must be 4.
  // With 255 argument slots the sum would be 256, which one byte cannot hold, so such a call is
  // rejected.
  if (operand == 0 || operand != argumentSlots(text, positions, count) + 1)
    verifierFail(v, "inconsistent args count operand in invokeinterface");
  if (u1(v, pc + 4) != 0) verifierFail(v, "fourth operand byte of invokeinterface must be zero");
}

// Names that start with '<' are <init>, through invokespecial returning void, and nothing else.
static int32_t checkInternalName(TarvosaVerifier* v, uint32_t op, const MemberRef* r) {
  // The length test comes first so that an empty name is not read. <clinit> also starts with '<'
  // and therefore fails the test below.
  if (r->nameLength == 0 || r->nameText[0] != '<') return 0;
  if (op != TARVOSA_OP_INVOKESPECIAL || !textIs(r->nameText, r->nameLength, INIT_NAME))
    verifierFail(v, "illegal call to internal method %.*s", r->nameLength,
                 reinterpret_cast<const char*>(r->nameText));
  int32_t length = 0;
  const uint8_t* descriptor = verifierText(v, r->descriptor, &length);
  // Only the last two bytes are compared, with the length tested first, because the descriptor has
  // not been parsed yet; checkCallArguments does that afterwards.
  if (length < 2 || descriptor[length - 2] != ')' || descriptor[length - 1] != 'V')
    verifierFail(v, "<init> must return void");
  return 1;
}

// invokespecial of <init>: the receiver is an object before its <init>, of the method's class
// (new) or of this class or its super class (a constructor's receiver). Afterwards every copy of
// it has its class type.
static void initializeObject(TarvosaVerifier* v, int32_t pc, const MemberRef* r) {
  // The arguments are already popped, so the receiver is on top. It is popped raw because its type
  // is that of an object before its <init>, and this type selects one of the two cases below.
  TarvosaVerifyType receiver = verifierPopRaw(v);
  // The text may lie in nameA, so a message that prints it together with a second type must put
  // the other one in nameB.
  const char* named = verifierTypeName(v, r->classType, v->nameA, sizeof v->nameA);
  if (receiver == VERIFY_TYPE_UNINITIALIZED_THIS) {
    TarvosaVerifyType self = verifierThisType(v);
    // A super class index of 0 means the class has none, and then only a constructor of this class
    // may be called.
    if (!sameClassName(v, r->classType, self) &&
        (v->cls->superClass == 0 ||
         !sameClassName(v, r->classType, verifierCpoolClassType(v, v->cls->superClass, 0))))
      verifierFail(v, "Bad <init> method call: %s is neither this class nor its super class",
                   named);
    // Copies of the receiver in locals and on the stack are changed together, since they all stand
    // for the same object. Setting the flag slot afterwards is what lets checkConstructorDone
    // accept a return.
    verifierReplaceInFrame(v, receiver, self);
    v->frame[v->flagSlot] = VERIFY_FLAG_READY;
    return;
  }
  if (verifyKind(receiver) != VERIFY_TYPE_UNINITIALIZED)
    verifierFail(v, "Bad <init> method call on %s at pc %d",
                 verifierTypeName(v, receiver, v->nameA, sizeof v->nameA), pc);
  // checkNew stores the pc of the new in the type's index, so its class operand can be read again.
  // For a new at pc 4 the type carries 4, and bytes 5 and 6 give the pool index of the class.
  TarvosaVerifyType made = verifierCpoolClassType(v, u2(v, verifyIndex(receiver) + 1), 0);
  if (!sameClassName(v, r->classType, made))
    verifierFail(v, "Bad <init> method call: %s for an object of %s", named,
                 verifierTypeName(v, made, v->nameB, sizeof v->nameB));
  // The object passed is the new one, of exactly the named class. A protected constructor of a
  // super class in another package is thus refused for new, while super() took the branch above
  // and never gets here.
  checkProtected(v, r, 0, made, "invokespecial");
  verifierReplaceInFrame(v, receiver, made);
}

// Whether the host of an anonymous class is of the class that t names (or below it).
static int32_t hostReaches(TarvosaVerifier* v, TarvosaVerifyType t) {
  // Without a host the answer is 0 and no class is looked up. A type that yields no class also
  // counts as not reached.
  void* cls = v->cls->host == NULL ? NULL : verifierClassOfType(v, t);
  return cls != NULL && v->cls->loader->isSubtypeOf(v, v->cls->host, cls);
}

static int32_t namesDirectInterface(TarvosaVerifier* v, TarvosaVerifyType t) {
  // Only the interfaces the class lists itself are compared. An interface that one of them extends
  // does not count.
  for (int32_t i = 0; i < v->cls->interfaceCount; i++) {
    if (sameClassName(v, t, verifierCpoolClassType(v, v->cls->interfaces[i], 0))) return 1;
  }
  return 0;
}

// Whether invokespecial may name t: this class, a super class or a direct super interface.
static int32_t isOwnOrSuper(TarvosaVerifier* v, TarvosaVerifyType t, TarvosaVerifyType self) {
  // The name comparisons come first because they often settle the question without loading a
  // class.
  if (sameClassName(v, t, self) || namesDirectInterface(v, t)) return 1;
  void* cls = verifierClassOfType(v, t);
  // An interface is accepted only by the direct list above, never by assignability. The target is
  // t and the value is this class, so the question is whether this class is t or below it.
  return cls != NULL && !v->cls->loader->isInterface(v, cls) && verifierIsAssignable(v, t, self, 1);
}

// invokespecial of a method that is not <init>: a method of this class, a super class or a
// direct super interface, on this class's objects. An anonymous class stands in for its host:
// its calls may also name the host's methods, and their receivers are the host's objects.
static void checkSpecialCall(TarvosaVerifier* v, const MemberRef* r) {
  TarvosaVerifyType self = verifierThisType(v);
  if (v->cls->host == NULL) {
    if (!isOwnOrSuper(v, r->classType, self))
      verifierFail(v, "Bad invokespecial instruction: %s is no super class of this class",
                   verifierTypeName(v, r->classType, v->nameA, sizeof v->nameA));
    // The receiver is popped against this class, not against the class the call names. For
    // super.toString() an arbitrary Object is not enough; it has to be an object of the verified
    // class.
    TarvosaVerifyType receiver = verifierPop(v, self);
    checkProtected(v, r, 0, receiver, "invokespecial");
    return;
  }
  if (!hostReaches(v, r->classType) && !isOwnOrSuper(v, r->classType, self))
    verifierFail(v, "Bad invokespecial instruction: %s is no super class of the host class",
                 verifierTypeName(v, r->classType, v->nameA, sizeof v->nameA));
  // Popped as any reference because the required class is the host, which is given as a loaded
  // class and not as a type word. The comparison is made on classes below.
  TarvosaVerifyType receiver = verifierPop(v, TYPE_ID_REFERENCE);
  // null has no class of its own, so the host stands in for it and the subtype test passes. Any
  // other type without a class fails.
  void* of = receiver == VERIFY_TYPE_NULL ? v->cls->host : verifierClassOfType(v, receiver);
  if (of == NULL || !v->cls->loader->isSubtypeOf(v, of, v->cls->host))
    verifierFail(v, "Bad type on operand stack: %s is no object of the host class",
                 verifierTypeName(v, receiver, v->nameA, sizeof v->nameA));
}

static void checkInvoke(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  int32_t index = u2(v, pc + 1);
  // The order matters: the tag makes the reference readable, the name decides whether this is
  // <init>, and the operands and arguments are checked before the receiver because they lie above
  // it or leave the stack untouched.
  checkInvokeTag(v, op, index);
  MemberRef r = memberRef(v, index);
  int32_t isInit = checkInternalName(v, op, &r);
  if (op == TARVOSA_OP_INVOKEINTERFACE) checkInterfaceOperands(v, pc, r.descriptor);
  // The result is held back until the receiver is popped, then pushed at the end.
  TarvosaVerifyType result = checkCallArguments(v, r.descriptor);
  if (isInit) {
    initializeObject(v, pc, &r);
  } else if (op == TARVOSA_OP_INVOKESPECIAL) {
    checkSpecialCall(v, &r);
  } else if (op != TARVOSA_OP_INVOKESTATIC) {
    // invokestatic has no receiver and skips this. invokeinterface needs no protected check, as
    // interface methods cannot be protected.
    TarvosaVerifyType receiver = verifierPop(v, r.classType);
    if (op == TARVOSA_OP_INVOKEVIRTUAL) checkProtected(v, &r, 0, receiver, "invokevirtual");
  }
  if (result != TYPE_ID_VOID) verifierPush(v, result);
}

static void checkInvokeDynamic(TarvosaVerifier* v, int32_t pc) {
  int32_t index = u2(v, pc + 1);
  verifierCheckTag(v, index, TARVOSA_CONSTANT_INVOKE_DYNAMIC);
  // The low half of the word is the name-and-type index. The high half is not used by these
  // checks.
  int32_t nameAndType = static_cast<int32_t>(verifierWord(v, index) & 0xFFFF);
  verifierCheckTag(v, nameAndType, TARVOSA_CONSTANT_NAME_AND_TYPE);
  uint32_t nt = verifierWord(v, nameAndType);
  int32_t name = static_cast<int32_t>(nt >> 16), descriptor = static_cast<int32_t>(nt & 0xFFFF);
  verifierCheckTag(v, name, TARVOSA_CONSTANT_UTF8);
  verifierCheckTag(v, descriptor, TARVOSA_CONSTANT_UTF8);
  int32_t length = 0;
  const uint8_t* text = verifierText(v, name, &length);
  if (textIs(text, length, INIT_NAME) || textIs(text, length, "<clinit>"))
    verifierFail(v, "CallSiteName is <init> or <clinit>");
  // The second operand is an index into the method's call sites. The site must record this same
  // pc, so two invokedynamic instructions cannot share one site.
  int32_t site = u2(v, pc + 3);
  if (site >= v->m->siteCount || v->m->sites[site].pc != pc)
    verifierFail(v, "illegal call site %d at pc %d", site, pc);
  TarvosaVerifyType result = checkCallArguments(v, descriptor);
  if (result != TYPE_ID_VOID) verifierPush(v, result);
}

// ---- Objects and arrays -------------------------------------------------------------------------

static void checkNew(TarvosaVerifier* v, int32_t pc) {
  int32_t index = u2(v, pc + 1);
  verifierCheckTag(v, index, TARVOSA_CONSTANT_CLASS);
  TarvosaVerifyType t = verifierCpoolClassType(v, index, 0);
  TarvosaVerifyType element = 0;
  // Arrays are made by newarray, anewarray and multianewarray; an array type here would push an
  // object waiting for an <init> that it does not have.
  if (verifierArrayView(v, t, NULL, &element))
    verifierFail(v, "new of array class %s", verifierTypeName(v, t, v->nameA, sizeof v->nameA));
  // The object an earlier run of this new made is gone from the locals; on the stack it may not be.
  TarvosaVerifyType made = verifierMakeType(v, 0, pc, VERIFY_TYPE_UNINITIALIZED);
  // The type identifies an object only by the pc of its new. With an older one still on the stack,
  // two objects would share one type, and the <init> of one would mark both as initialised.
  for (int32_t i = v->stackStart; i < v->top; i++) {
    if (v->frame[i] == made)
      verifierFail(v, "uninitialized object of pc %d on the stack at new", pc);
  }
  // A copy in a local is made unusable instead of failing. If a loop returns to the new at pc 8
  // while local 1 still holds its last object without <init>, local 1 counts as unset from here
  // on.
  for (int32_t i = 0; i < v->maxLocals; i++) {
    if (v->frame[i] == made) v->frame[i] = VERIFY_TYPE_NOT_INITIALIZED;
  }
  verifierPush(v, made);
}

static TarvosaVerifyType arrayElementType(TarvosaVerifier* v, TarvosaVerifyType expected,
                                          TarvosaVerifyType array) {
  verifierCheckStack(v);
  TarvosaVerifyType high = 0, low = 0, component = 0;
  // A set stands for either of two types, so both members must be arrays that fit, and the loaded
  // value is the merge of their two component types.
  if (verifierSetMembers(v, array, &high, &low))
    return verifierMergeTypes(v, arrayElementType(v, expected, high),
                              arrayElementType(v, expected, low));
  // The access would throw at run time, so the array counts as fitting. aaload then yields null,
  // which fits wherever a reference is wanted, and iaload yields int.
  if (array == VERIFY_TYPE_NULL)
    return expected == TYPE_ID_REFERENCE ? static_cast<TarvosaVerifyType>(VERIFY_TYPE_NULL)
                                         : expected;
  if (verifierArrayView(v, array, NULL, &component)) {
    // baload and bastore serve boolean arrays as well as byte arrays, and the table of element
    // types lists only byte for them.
    if (component == TYPE_ID_BOOLEAN) component = TYPE_ID_BYTE;
    verifierCheckAssignable(v, expected, component, "in array load/store");
    // The component is answered and not the expected type, so aaload from a String array pushes
    // String and not merely a reference.
    return component;
  }
  verifierFail(v, "array load/store bytecode requires array of %s, found %s",
               verifierTypeName(v, expected, v->nameA, sizeof v->nameA),
               verifierTypeName(v, array, v->nameB, sizeof v->nameB));
}

static void arrayAccess(TarvosaVerifier* v, TarvosaVerifyType element, bool store) {
  // A reference stored in an array is an object whose <init> ran.
  if (store) verifierPop(v, element == TYPE_ID_REFERENCE ? VERIFY_TYPE_OBJECT : element);
  // The stack holds array, index and, for a store, the value on top, so they are popped in the
  // reverse of that order.
  verifierPop(v, TYPE_ID_INT);
  TarvosaVerifyType array = verifierPop(v, TYPE_ID_REFERENCE);
  // For aastore the value is not compared with the component type here, since the JVM checks that
  // store at run time. This call still demands an array of references.
  TarvosaVerifyType component = arrayElementType(v, element, array);
  if (!store) verifierPush(v, component);
}

static void checkMultiNewArray(TarvosaVerifier* v, int32_t pc) {
  int32_t index = u2(v, pc + 1), d = u1(v, pc + 3);
  verifierCheckTag(v, index, TARVOSA_CONSTANT_CLASS);
  if (d < 1) verifierFail(v, "illegal dimension count %d in multianewarray", d);
  // One int length is popped for each dimension to be allocated.
  for (int32_t i = 0; i < d; i++) verifierPop(v, TYPE_ID_INT);
  TarvosaVerifyType t = verifierCpoolClassType(v, index, 0);
  int32_t dimensions = 0;
  TarvosaVerifyType element = 0;
  // The type may have more dimensions than lengths given: "[[[I" with d = 2 passes and the full
  // three-dimensional type is pushed, while "[I" with d = 2 fails.
  if (!verifierArrayView(v, t, &dimensions, &element) || dimensions < d)
    verifierFail(v, "array type with %d dimensions required, found %s", d,
                 verifierTypeName(v, t, v->nameA, sizeof v->nameA));
  verifierPush(v, t);
}

static void checkANewArray(TarvosaVerifier* v, int32_t pc) {
  int32_t index = u2(v, pc + 1);
  verifierCheckTag(v, index, TARVOSA_CONSTANT_CLASS);
  verifierPop(v, TYPE_ID_INT);
  // The pool entry names the element class, so the 1 asks for an array of it: an entry for String
  // pushes a String array.
  verifierPush(v, verifierCpoolClassType(v, index, 1));
}

// ---- Constants, returns, locals -----------------------------------------------------------------

static void loadConstant(TarvosaVerifier* v, int32_t index, bool wide) {
  int32_t tag = verifierTag(v, index);
  TarvosaVerifyType t = 0;
  switch (tag) {
    case TARVOSA_CONSTANT_INTEGER:
      t = TYPE_ID_INT;
      break;
    case TARVOSA_CONSTANT_FLOAT:
      t = TYPE_ID_FLOAT;
      break;
    case TARVOSA_CONSTANT_LONG:
      t = TYPE_ID_LONG;
      break;
    case TARVOSA_CONSTANT_DOUBLE:
      t = TYPE_ID_DOUBLE;
      break;
    case TARVOSA_CONSTANT_CLASS:
    case TARVOSA_CONSTANT_ROM_CLASS:
      t = VERIFY_TYPE_CLASS;
      break;
    case TARVOSA_CONSTANT_STRING:
      t = VERIFY_TYPE_STRING;
      break;
    case TARVOSA_CONSTANT_METHOD_HANDLE:
      t = VERIFY_TYPE_METHOD_HANDLE;
      break;
    case TARVOSA_CONSTANT_METHOD_TYPE:
      t = VERIFY_TYPE_METHOD_TYPE;
      break;
    default:
      verifierFail(v, "wrong cpool tag %d", tag);
  }
  // ldc and ldc_w load one-slot constants and ldc2_w two-slot ones, so a long under ldc and an int
  // under ldc2_w both fail. The test has to follow the switch, which sets the type.
  if (verifyIsCategory2(t) != wide)
    verifierFail(v, "wrong cpool tag %d (should %s be 2 slots)", tag, wide ? "" : "not");
  verifierPush(v, t);
}

// A constructor returns only once its receiver's <init> (this or super) has run.
static void checkConstructorDone(TarvosaVerifier* v) {
  // The flag slot is part of the frame and is merged with it, so it speaks for the paths that lead
  // here and not just for the latest one.
  if (v->isConstructor && v->frame[v->flagSlot] != VERIFY_FLAG_READY)
    verifierFail(v, "constructor returns before calling this() or super()");
}

static void checkReturn(TarvosaVerifier* v, uint32_t op) {
  checkConstructorDone(v);
  // return must be handled before the table below is used: it comes right after areturn, so its
  // column would be 5 in a table of five entries.
  if (op == TARVOSA_OP_RETURN) {
    if (v->returnType != TYPE_ID_VOID) verifierFail(v, "return bytecode used in non-void method");
    return;
  }
  TarvosaVerifyType value = verifierPop(v, COLUMN_TYPES[op - TARVOSA_OP_IRETURN]);
  // A method declared boolean, char, byte or short returns an int on the stack, so the declared
  // type is widened before the comparison.
  verifierCheckAssignable(v, verifyComputational(v->returnType), value, "?return bytecode");
}

// astore takes what aload cannot: a return address. Anything else it takes is a reference.
static int32_t astoreTakes(TarvosaVerifier* v, TarvosaVerifyType t) {
  TarvosaVerifyType high = 0, low = 0;
  // When the value is a set, both members must be acceptable, because either may be the one
  // present at run time.
  if (verifierSetMembers(v, t, &high, &low)) return astoreTakes(v, high) && astoreTakes(v, low);
  return verifyKind(t) == VERIFY_TYPE_RETURN_ADDRESS ||
         verifierIsAssignable(v, TYPE_ID_REFERENCE, t, 0);
}

static void store(TarvosaVerifier* v, TarvosaVerifyType type, int32_t index) {
  if (type != TYPE_ID_REFERENCE) {
    verifierStoreLocal(v, verifierPop(v, type), index);
    return;
  }
  TarvosaVerifyType value = verifierPopRaw(v);
  // If the top word is the second half of a long or double, the word below it is taken too, so the
  // test and its message deal with the value's real type and not with a half.
  if (value == VERIFY_TYPE_SECOND_HALF) value = verifierPopRaw(v);
  if (!astoreTakes(v, value))
    verifierFail(v, "Bad type on operand stack: %s cannot be assigned to any reference type",
                 verifierTypeName(v, value, v->nameA, sizeof v->nameA));
  verifierStoreLocal(v, value, index);
}

static void load(TarvosaVerifier* v, TarvosaVerifyType type, int32_t index) {
  // The type pushed is the one the local holds, not the column's general type, so aload of a
  // String keeps String.
  verifierPush(v, verifierLoadLocal(v, index, type));
}

// ---- Switches and wide --------------------------------------------------------------------------

static void checkTableSwitch(TarvosaVerifier* v, int32_t pc) {
  // The key is popped before the first branch, since each target must receive the frame without
  // it.
  verifierPop(v, TYPE_ID_INT);
  int64_t at = tarvosaBytecode_switchOperands(pc);
  branch(v, pc, s4(v, at));
  // The default offset is at +0, low at +4 and high at +8. The count is made in 64 bits because
  // low -2147483648 with high 2147483647 gives 4294967296. For low 1 and high 3 it is 3.
  int64_t n = int64_t{s4(v, at + 8)} - s4(v, at + 4) + 1;
  if (n < 0 || at + TARVOSA_TABLESWITCH_HEAD + 4 * n > v->m->codeLength)
    verifierFail(v, "tableswitch table size out of bounds");
  for (int64_t i = 0; i < n; i++) {
    verifierPoll(v);
    // The offsets are relative to the switch instruction, not to their place in the table, so pc
    // is passed for each of them.
    branch(v, pc, s4(v, at + TARVOSA_TABLESWITCH_HEAD + 4 * i));
  }
}

static void checkLookupSwitch(TarvosaVerifier* v, int32_t pc) {
  verifierPop(v, TYPE_ID_INT);
  int64_t at = tarvosaBytecode_switchOperands(pc);
  branch(v, pc, s4(v, at));
  // Each pair takes 8 bytes, a key and an offset. The size test in 64 bits bounds the loop by the
  // code length, so a huge count fails before any pair is read.
  int64_t pairs = s4(v, at + 4);
  if (pairs < 0 || at + TARVOSA_LOOKUPSWITCH_HEAD + 8 * pairs > v->m->codeLength)
    verifierFail(v, "lookupswitch table size out of bounds");
  for (int64_t i = 0; i < pairs; i++) {
    verifierPoll(v);
    int64_t pair = at + TARVOSA_LOOKUPSWITCH_HEAD + 8 * i;
    // Keys must rise strictly, so 1, 5, 5 fails at the third pair. The first pair is skipped
    // because no key precedes it.
    if (i > 0 && s4(v, pair) <= s4(v, pair - 8)) verifierFail(v, "lookupswitch table not sorted");
    branch(v, pc, s4(v, pair + 4));
  }
}

// The next pc, or -1 after ret.
static int32_t checkWide(TarvosaVerifier* v, int32_t pc) {
  uint32_t op = static_cast<uint32_t>(u1(v, pc + 1));
  // wide gives the local's index two bytes, after the prefix and the opcode it modifies.
  int32_t index = u2(v, pc + 2);
  if (op >= TARVOSA_OP_ILOAD && op <= TARVOSA_OP_ALOAD) {
    load(v, COLUMN_TYPES[op - TARVOSA_OP_ILOAD], index);
  } else if (op >= TARVOSA_OP_ISTORE && op <= TARVOSA_OP_ASTORE) {
    store(v, COLUMN_TYPES[op - TARVOSA_OP_ISTORE], index);
  } else if (op == TARVOSA_OP_IINC) {
    // iinc leaves an int where there was one, so reading the local is the whole check and the
    // frame stays as it is. This form also carries a two-byte constant, hence its own length.
    verifierLoadLocal(v, index, TYPE_ID_INT);
    return pc + TARVOSA_WIDE_IINC_LENGTH;
  } else if (op == TARVOSA_OP_RET) {
    verifierRetFromLocal(v, index);
    // Control goes on at the return address held in the local, not at the following instruction.
    return -1;
  } else {
    verifierFail(v, "illegal second bytecode for wide");
  }
  return pc + TARVOSA_WIDE_LENGTH;
}

// ---- Dispatch -----------------------------------------------------------------------------------

// The class-file opcode an instruction is checked as: its own, or the first instruction's of a
// fused step that the class reader wrote. Opcodes the reader never leaves in the code (the
// interpreter's quick forms, a breakpoint) are unknown here.
static int32_t ruleOpcode(uint32_t op) {
  uint32_t first = tarvosaBytecode_standIn(op);
  return first <= TARVOSA_LAST_CLASS_FILE_OPCODE ? static_cast<int32_t>(first) : -1;
}

static void pushAll(TarvosaVerifier* v, const TarvosaVerifyType* types, int32_t n) {
  // The types are listed from the bottom up and pushed as they are, because half of a long is a
  // separate word here and has to be copied unchanged.
  for (int32_t i = 0; i < n; i++) verifierPushRaw(v, types[i]);
}

// The stack instructions move words without looking at them, but a word never splits a long.
static void stackOps(TarvosaVerifier* v, uint32_t op) {
  TarvosaVerifyType x = 0, y = 0, lo = 0, hi = 0, lo2 = 0, hi2 = 0;
  if (op == TARVOSA_OP_POP) {
    verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
  } else if (op == TARVOSA_OP_POP2) {
    // The pair may be two single words or the two halves of one long or double. lo is the deeper
    // word and hi the one above it, and pushing them in that order keeps a long intact.
    verifierPop2(v, &lo, &hi);
  } else if (op == TARVOSA_OP_DUP) {
    x = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    const TarvosaVerifyType out[] = {x, x};
    pushAll(v, out, 2);
  } else if (op == TARVOSA_OP_DUP_X1) {
    x = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    y = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    const TarvosaVerifyType out[] = {x, y, x};
    pushAll(v, out, 3);
  } else if (op == TARVOSA_OP_DUP_X2) {
    x = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    verifierPop2(v, &lo, &hi);
    // From lo, hi, x with x on top the stack becomes x, lo, hi, x. A long below x stays in one
    // piece because lo and hi are moved together.
    const TarvosaVerifyType out[] = {x, lo, hi, x};
    pushAll(v, out, 4);
  } else if (op == TARVOSA_OP_DUP2) {
    verifierPop2(v, &lo, &hi);
    const TarvosaVerifyType out[] = {lo, hi, lo, hi};
    pushAll(v, out, 4);
  } else if (op == TARVOSA_OP_DUP2_X1) {
    verifierPop2(v, &lo, &hi);
    x = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    const TarvosaVerifyType out[] = {lo, hi, x, lo, hi};
    pushAll(v, out, 5);
  } else if (op == TARVOSA_OP_DUP2_X2) {
    verifierPop2(v, &lo, &hi);
    verifierPop2(v, &lo2, &hi2);
    // From lo2, hi2, lo, hi the stack becomes lo, hi, lo2, hi2, lo, hi: the upper pair is repeated
    // below the lower one.
    const TarvosaVerifyType out[] = {lo, hi, lo2, hi2, lo, hi};
    pushAll(v, out, 6);
  } else {  // swap
    x = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    y = verifierPop(v, VERIFY_TYPE_ANY_SINGLE_SLOT);
    const TarvosaVerifyType out[] = {x, y};
    pushAll(v, out, 2);
  }
}

static void arithmetic(TarvosaVerifier* v, uint32_t op) {
  TarvosaVerifyType t = 0;
  if (op <= TARVOSA_OP_DREM) {
    // These opcodes run int, long, float, double for each operation, so the remainder by 4 is the
    // column: lrem is 17 after iadd, and 17 % 4 = 1 selects long.
    t = COLUMN_TYPES[(op - TARVOSA_OP_IADD) % 4];
    verifierPop(v, t);
    verifierPop(v, t);
  } else if (op <= TARVOSA_OP_DNEG) {
    t = COLUMN_TYPES[(op - TARVOSA_OP_INEG) % 4];
    verifierPop(v, t);
  } else if (op <= TARVOSA_OP_LUSHR) {
    // Shifts alternate between int and long. The shift count on top is an int even for a long, so
    // it is popped separately: lshr is 3 after ishl, odd, and pops an int and then a long.
    t = (op - TARVOSA_OP_ISHL) % 2 == 0 ? TYPE_ID_INT : TYPE_ID_LONG;
    verifierPop(v, TYPE_ID_INT);
    verifierPop(v, t);
  } else {
    // The bitwise operations alternate too, but take two operands of the same type.
    t = (op - TARVOSA_OP_IAND) % 2 == 0 ? TYPE_ID_INT : TYPE_ID_LONG;
    verifierPop(v, t);
    verifierPop(v, t);
  }
  verifierPush(v, t);
}

static void compare(TarvosaVerifier* v, TarvosaVerifyType t) {
  verifierPop(v, t);
  verifierPop(v, t);
  verifierPush(v, TYPE_ID_INT);
}

// Instructions that continue at the next pc; answers 1 when op was one of them.
static int32_t checkSimple(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  if (op == TARVOSA_OP_NOP) return 1;
  // The chain relies on ascending opcodes: each upper bound assumes that the tests before it have
  // taken what is lower, so the order must not change. The short forms come four to a type:
  // aload_2 is 18 after iload_0, and 18 / 4 = 4 selects a reference, 18 % 4 = 2 the local.
  if (op == TARVOSA_OP_ACONST_NULL) verifierPush(v, VERIFY_TYPE_NULL);
  else if (op <= TARVOSA_OP_ICONST_5) verifierPush(v, TYPE_ID_INT);
  else if (op <= TARVOSA_OP_LCONST_1) verifierPush(v, TYPE_ID_LONG);
  else if (op <= TARVOSA_OP_FCONST_2) verifierPush(v, TYPE_ID_FLOAT);
  else if (op <= TARVOSA_OP_DCONST_1) verifierPush(v, TYPE_ID_DOUBLE);
  else if (op <= TARVOSA_OP_SIPUSH) verifierPush(v, TYPE_ID_INT);
  else if (op == TARVOSA_OP_LDC) loadConstant(v, u1(v, pc + 1), false);
  else if (op <= TARVOSA_OP_LDC2_W) loadConstant(v, u2(v, pc + 1), op == TARVOSA_OP_LDC2_W);
  else if (op <= TARVOSA_OP_ALOAD) load(v, COLUMN_TYPES[op - TARVOSA_OP_ILOAD], u1(v, pc + 1));
  else if (op <= TARVOSA_OP_ALOAD_3)
    load(v, COLUMN_TYPES[(op - TARVOSA_OP_ILOAD_0) / 4], (op - TARVOSA_OP_ILOAD_0) % 4);
  else if (op <= TARVOSA_OP_SALOAD) arrayAccess(v, ELEMENT_TYPES[op - TARVOSA_OP_IALOAD], false);
  else if (op <= TARVOSA_OP_ASTORE) store(v, COLUMN_TYPES[op - TARVOSA_OP_ISTORE], u1(v, pc + 1));
  else if (op <= TARVOSA_OP_ASTORE_3)
    store(v, COLUMN_TYPES[(op - TARVOSA_OP_ISTORE_0) / 4], (op - TARVOSA_OP_ISTORE_0) % 4);
  else if (op <= TARVOSA_OP_SASTORE) arrayAccess(v, ELEMENT_TYPES[op - TARVOSA_OP_IASTORE], true);
  else if (op <= TARVOSA_OP_SWAP) stackOps(v, op);
  else if (op <= TARVOSA_OP_LXOR) arithmetic(v, op);
  else if (op == TARVOSA_OP_IINC) verifierLoadLocal(v, u1(v, pc + 1), TYPE_ID_INT);
  else if (op <= TARVOSA_OP_D2F) {
    const Conversion& c = CONVERSIONS[op - TARVOSA_OP_I2L];
    verifierPop(v, c.from);
    verifierPush(v, c.to);
  } else if (op <= TARVOSA_OP_I2S) {
    // i2b, i2c and i2s narrow an int; anything else would pass on as the value it was.
    verifierPop(v, TYPE_ID_INT);
    verifierPush(v, TYPE_ID_INT);
  } else if (op == TARVOSA_OP_LCMP) compare(v, TYPE_ID_LONG);
  else if (op <= TARVOSA_OP_FCMPG) compare(v, TYPE_ID_FLOAT);
  else if (op <= TARVOSA_OP_DCMPG) compare(v, TYPE_ID_DOUBLE);
  else return 0;
  // Reached only when a rule above has applied. For an opcode past the comparisons the 0 sends the
  // caller on to checkComplex, with the frame untouched.
  return 1;
}

// 0 after goto and goto_w, 1 after the conditional branches.
static int32_t checkBranch(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  // checkSimple has taken the lower opcodes and the switch in checkComplex those between, so the
  // first range starts at ifeq. goto and goto_w match none of the cases and pop nothing.
  if (op <= TARVOSA_OP_IFLE) {
    verifierPop(v, TYPE_ID_INT);
  } else if (op <= TARVOSA_OP_IF_ICMPLE) {
    verifierPop(v, TYPE_ID_INT);
    verifierPop(v, TYPE_ID_INT);
  } else if (op <= TARVOSA_OP_IF_ACMPNE) {
    verifierPop(v, TYPE_ID_REFERENCE);
    verifierPop(v, TYPE_ID_REFERENCE);
  } else if (op == TARVOSA_OP_IFNULL || op == TARVOSA_OP_IFNONNULL) {
    verifierPop(v, TYPE_ID_REFERENCE);
  }
  // The operands are gone by now, so the target and the following instruction both see the frame
  // without them. Only goto_w has a four-byte offset.
  branch(v, pc, op == TARVOSA_OP_GOTO_W ? s4(v, pc + 1) : s2(v, pc + 1));
  return op != TARVOSA_OP_GOTO && op != TARVOSA_OP_GOTO_W;
}

static void checkNewArray(TarvosaVerifier* v, int32_t pc) {
  int32_t type = u1(v, pc + 1);
  // The operand byte is itself compared and used as a type id, so the range covers exactly the ids
  // from boolean to long. Anything outside it would make an array type of no primitive.
  if (type < TYPE_ID_BOOLEAN || type > TYPE_ID_LONG)
    verifierFail(v, "invalid primitive array type %d", type);
  verifierPop(v, TYPE_ID_INT);
  verifierPush(v, verifierMakeType(v, 0, type, VERIFY_TYPE_PRIMITIVE_ARRAY));
}

// checkcast keeps null what was null; instanceof answers an int.
static void checkTypeTest(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  int32_t index = u2(v, pc + 1);
  verifierCheckTag(v, index, TARVOSA_CONSTANT_CLASS);
  TarvosaVerifyType t = verifierCpoolClassType(v, index, 0);
  // The value is popped as an object, as aastore does it, and not as any reference.
  TarvosaVerifyType value = verifierPop(v, VERIFY_TYPE_OBJECT);
  // Keeping null after a cast matters for what follows: null still fits other reference types,
  // while the cast's type would not.
  if (op == TARVOSA_OP_INSTANCEOF) verifierPush(v, TYPE_ID_INT);
  else verifierPush(v, value == VERIFY_TYPE_NULL ? value : t);
}

static void checkSubroutineCall(TarvosaVerifier* v, int32_t pc) {
  if (v->cls->majorVersion >= NO_SUBROUTINES_VERSION)
    verifierFail(v, "jsr in a class file of version %d", v->cls->majorVersion);
  verifierJsr(v, pc);
}

// The instructions with operands of their own (wide aside); 0 where the path ends.
static int32_t checkComplex(TarvosaVerifier* v, int32_t pc, uint32_t op) {
  // The three ranges of neighbouring opcodes are taken first, and the remaining ones are told
  // apart singly.
  if (op >= TARVOSA_OP_IRETURN && op <= TARVOSA_OP_RETURN) {
    checkReturn(v, op);
    return 0;
  }
  if (op >= TARVOSA_OP_GETSTATIC && op <= TARVOSA_OP_PUTFIELD) {
    checkField(v, pc, op);
    return 1;
  }
  if (op >= TARVOSA_OP_INVOKEVIRTUAL && op <= TARVOSA_OP_INVOKEINTERFACE) {
    checkInvoke(v, pc, op);
    return 1;
  }
  switch (op) {
    case TARVOSA_OP_JSR:
    case TARVOSA_OP_JSR_W:
      checkSubroutineCall(v, pc);
      // The instruction after a jsr is not reached by falling through but by the subroutine's ret,
      // so the path ends here.
      return 0;
    case TARVOSA_OP_RET:
      verifierRetFromLocal(v, u1(v, pc + 1));
      return 0;
    case TARVOSA_OP_TABLESWITCH:
      checkTableSwitch(v, pc);
      // A switch leaves only through its default or a table entry, and those have been merged
      // already.
      return 0;
    case TARVOSA_OP_LOOKUPSWITCH:
      checkLookupSwitch(v, pc);
      return 0;
    case TARVOSA_OP_ATHROW:
      verifierPop(v, VERIFY_TYPE_THROWABLE);
      return 0;
    case TARVOSA_OP_INVOKEDYNAMIC:
      checkInvokeDynamic(v, pc);
      return 1;
    case TARVOSA_OP_NEW:
      checkNew(v, pc);
      return 1;
    case TARVOSA_OP_NEWARRAY:
      checkNewArray(v, pc);
      return 1;
    case TARVOSA_OP_ANEWARRAY:
      checkANewArray(v, pc);
      return 1;
    case TARVOSA_OP_MULTIANEWARRAY:
      checkMultiNewArray(v, pc);
      return 1;
    case TARVOSA_OP_ARRAYLENGTH:
      verifierPop(v, VERIFY_TYPE_ANY_ARRAY);
      verifierPush(v, TYPE_ID_INT);
      return 1;
    case TARVOSA_OP_CHECKCAST:
    case TARVOSA_OP_INSTANCEOF:
      checkTypeTest(v, pc, op);
      return 1;
    case TARVOSA_OP_MONITORENTER:
    case TARVOSA_OP_MONITOREXIT:
      verifierPop(v, TYPE_ID_REFERENCE);
      return 1;
    default:
      // What is left are the branches, which decide for themselves whether the next instruction
      // can be reached.
      return checkBranch(v, pc, op);
  }
}

int32_t verifierCheckInstruction(TarvosaVerifier* v, int32_t pc) {
  // The next pc answered below is not tested against the code length, so code that runs off its
  // end is caught here when that pc is passed in.
  if (pc < 0 || pc >= v->m->codeLength) verifierFail(v, "illegal pc index %d", pc);
  uint32_t code = v->m->code[pc];
  // The rule uses the class-file opcode, but the message prints the byte actually found in the
  // code.
  int32_t rule = ruleOpcode(code);
  if (rule < 0) verifierFail(v, "unknown bytecode 0x%x at %d", code, pc);
  uint32_t op = static_cast<uint32_t>(rule);
  // wide is taken out first because its length depends on the opcode that follows it, so it has no
  // fixed one.
  if (op == TARVOSA_OP_WIDE) return checkWide(v, pc);
  // The length is that of the class-file opcode. For a fused step this leads to the second
  // instruction it covers, which is then checked by its own rule.
  int32_t next = pc + tarvosaBytecode_fixedLength(op);
  if (checkSimple(v, pc, op)) return next;
  return checkComplex(v, pc, op) ? next : -1;
}
