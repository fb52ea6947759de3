// Reflective invocation: reflection objects made by java/lang/Class's factories, the member
// records behind them, boxing and unboxing by the widening conversions, and reflective calls
// whose callee's exception comes back wrapped in an InvocationTargetException.
#include "tarvosa/reflect.h"

#include <bit>

#include "tarvosa/array.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/vm.h"

// Position of each wrapper class among the boxing slots (and of its value field).
enum BoxKind {
  // These values are added to both TARVOSA_SLOT_BOX_CLASSES and TARVOSA_SLOT_BOX_VALUES, so the
  // order here has to match both runs of slots; reordering one alone would pair a wrapper class
  // with another wrapper's value field.
  BOX_BOOLEAN,
  BOX_BYTE,
  BOX_CHAR,
  BOX_SHORT,
  BOX_INT,
  BOX_LONG,
  BOX_FLOAT,
  BOX_DOUBLE
};

// "<init>": the one method name of 6 bytes that starts with '<'.
constexpr int32_t CONSTRUCTOR_NAME_BYTES = 6;

static TarvosaObject slotObject(TarvosaThreadContext* ct, int slot) {
  return tarvosaVM_slotObject(ct->vm, slot);
}

// ---- Reflection objects and member records ----------------------------------------------------

TarvosaObject tarvosaReflect_methodSlot(TarvosaObject method) {
  // A method is represented in Java by its wrapper rather than by the record itself;
  // tarvosaReflect_getMember reverses this with tarvosaClass_wrapperMethod.
  return method == NULL ? NULL : tarvosaClass_methodWrapper(method);
}

// Unlike a method, a field record goes into the slot as it is, so getMember returns the slot word
// with no further step.
TarvosaObject tarvosaReflect_fieldSlot(TarvosaObject field) { return field; }

static int32_t isConstructorRecord(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  // Both tests are needed: "<clinit>" also starts with '<' but has 8 bytes, and an ordinary name
  // such as "append" has 6 bytes but another first character.
  return tarvosaUTF8_length(ct, name) == CONSTRUCTOR_NAME_BYTES &&
         tarvosaUTF8_byteAt(ct, name, 0) == '<';
}

// Calls factory on the member's declaring class; NULL with its exception pending.
static TarvosaObject callFactory(TarvosaThreadContext* ct, int factorySlot, TarvosaObject member) {
  // The member stays rooted while the factory runs Java code. The root lies below the two
  // arguments and the result, so it can be popped only after the result has been taken.
  tarvosaGC_pushRoot(ct, member);
  tarvosaInterpreter_pushRef(ct, tarvosaClass_memberClass(member));
  tarvosaInterpreter_pushRef(ct, member);
  tarvosaInvoke_callMethod(ct, slotObject(ct, factorySlot));
  TarvosaObject object = NULL;
  // A factory that ended with an exception left no result on the stack, so popping is done only
  // when nothing is pending.
  if (tarvosaException_getPending(ct) == NULL) object = tarvosaInterpreter_popRef(ct);
  tarvosaGC_popRoot(ct);
  return object;
}

TarvosaObject tarvosaReflect_newMethodObject(TarvosaThreadContext* ct, TarvosaObject method) {
  int factory = isConstructorRecord(ct, method) ? TARVOSA_SLOT_CREATE_CONSTRUCTOR
                                                : TARVOSA_SLOT_CREATE_METHOD;
  return callFactory(ct, factory, method);
}

TarvosaObject tarvosaReflect_newFieldObject(TarvosaThreadContext* ct, TarvosaObject field) {
  return callFactory(ct, TARVOSA_SLOT_CREATE_FIELD, field);
}

// fieldSlot is the number of the VM slot that holds the field's record, not an offset into the
// object; the record then gives the address of the word.
static TarvosaWord fieldWord(TarvosaThreadContext* ct, TarvosaObject object, int fieldSlot) {
  return *tarvosaClass_fieldAddress(object, slotObject(ct, fieldSlot));
}

// Follows the slot word of a reflection object straight to its record, with no check against the
// class's members. Any class other than Field and Constructor is read as a Method, so the caller
// must pass one of these three; for an object of unknown origin use
// tarvosaReflect_getVerifiedMember.
TarvosaObject tarvosaReflect_getMember(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject cls = tarvosaObject_class(object);
  if (cls == slotObject(ct, TARVOSA_SLOT_FIELD))
    return tarvosaGC_toBlock(fieldWord(ct, object, TARVOSA_SLOT_FIELD_SLOT));
  int slotField = cls == slotObject(ct, TARVOSA_SLOT_CONSTRUCTOR) ? TARVOSA_SLOT_CONSTRUCTOR_SLOT
                                                                  : TARVOSA_SLOT_METHOD_SLOT;
  return tarvosaClass_wrapperMethod(tarvosaGC_toBlock(fieldWord(ct, object, slotField)));
}

TarvosaObject tarvosaReflect_getMemberOrThrow(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "accessible object is null");
  return tarvosaReflect_getMember(ct, object);
}

// ---- Records checked against their classes -------------------------------------------------
// An object from Java is followed as a record only once it is found among its class's members:
// a slot word is compared with the members' words, never used as an address.

// The class that declared a reflection object's member (its clazz field); NULL when the field
// holds no class.
static TarvosaObject declaringClassOf(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject cls = tarvosaObject_class(object);
  // The field is looked up by name and descriptor in the object's own class, so one function
  // serves fields, methods and constructors alike; an object whose class lists no such field is
  // turned down with NULL.
  TarvosaObject field =
      tarvosaClass_findMemberInList(ct, tarvosaClass_firstField(cls), "clazz", "Ljava/lang/Class;");
  if (field == NULL) return NULL;
  TarvosaObject declaring = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(object, field));
  // The value must itself be an instance of Class before the callers walk it as a class with
  // member lists.
  if (declaring == NULL || tarvosaObject_class(declaring) != slotObject(ct, TARVOSA_SLOT_CLASS))
    return NULL;
  return declaring;
}

// Finds the record by walking the declaring class's members and comparing words, so a made-up slot
// value merely matches nothing and gives NULL. The pointer returned comes from the member list,
// never from the slot.
TarvosaObject tarvosaReflect_getVerifiedMember(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject declaring = declaringClassOf(ct, object);
  if (declaring == NULL) return NULL;
  if (tarvosaObject_class(object) == slotObject(ct, TARVOSA_SLOT_FIELD)) {
    TarvosaWord slot = fieldWord(ct, object, TARVOSA_SLOT_FIELD_SLOT);
    for (TarvosaObject f = tarvosaClass_firstField(declaring); f != NULL;
         f = tarvosaClass_nextMember(f)) {
      // A field's slot holds the record itself, so the address of each listed record is what is
      // compared.
      if (tarvosaGC_toWord(f) == slot) return f;
    }
    return NULL;
  }
  int slotField = tarvosaObject_class(object) == slotObject(ct, TARVOSA_SLOT_CONSTRUCTOR)
                      ? TARVOSA_SLOT_CONSTRUCTOR_SLOT
                      : TARVOSA_SLOT_METHOD_SLOT;
  TarvosaWord slot = fieldWord(ct, object, slotField);
  for (TarvosaObject m = tarvosaClass_firstMethod(declaring); m != NULL;
       m = tarvosaClass_nextMember(m)) {
    // A method's slot holds the wrapper, so the comparison is with the wrapper word of each
    // record. A slot of 0 is excluded first; otherwise it would match a record whose wrapper word
    // is 0.
    if (slot != 0 && tarvosaClass_wordAt(m, TARVOSA_METHOD_WRAPPER) == slot) return m;
  }
  return NULL;
}

// A method record is an object without a class word whose word 3 holds its declaring class by
// reference; it must then be one of that class's methods. Only heap blocks have reference bits.
int32_t tarvosaReflect_isMethodRecord(TarvosaThreadContext* ct, TarvosaObject object) {
  // The pointer check comes before anything is read through object, and the reference bit is
  // tested before word 3 is followed as a class. Each later test relies on the earlier ones, so
  // their order must stay.
  if (object == NULL || tarvosaGC_checkPointer(ct->heap, object) != NULL) return 0;
  if (!tarvosaGC_isRefField(ct->heap, object, TARVOSA_MEMBER_CLASS)) return 0;
  TarvosaObject cls = tarvosaClass_memberClass(object);
  if (cls == NULL || tarvosaObject_class(cls) != slotObject(ct, TARVOSA_SLOT_CLASS)) return 0;
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    if (m == object) return 1;
  }
  return 0;
}

// Three outcomes besides success: NULL for a null argument, NULL for a class initializer, which
// has no reflection object, and an IllegalArgumentException for anything that is not a method
// record. The flags are read only after the record has been verified.
TarvosaObject tarvosaReflect_methodObjectOfRecord(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) return NULL;
  if (!tarvosaReflect_isMethodRecord(ct, object))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument is not a method record");
  if (tarvosaClass_memberFlags(object) & ACC_CLASS_INITIALIZER) return NULL;
  TarvosaObject reflected = tarvosaReflect_newMethodObject(ct, object);
  // The factory leaves its exception pending and returns NULL; here that is turned into a throw,
  // so a NULL from this function never means a failed factory.
  if (reflected == NULL) tarvosaException_throwPending(ct);
  return reflected;
}

// ---- Unboxing -----------------------------------------------------------------------------------

// The value word of a wrapper of kind, 0 when the object is of another class.
static int32_t valueOf(TarvosaThreadContext* ct, TarvosaObject object, BoxKind kind,
                       TarvosaWord* out) {
  // Comparing for the exact class is enough because the wrapper classes are final. On a mismatch
  // out is left untouched, which lets the unboxing functions try one kind after another.
  if (tarvosaObject_class(object) != slotObject(ct, TARVOSA_SLOT_BOX_CLASSES + kind)) return 0;
  *out = fieldWord(ct, object, TARVOSA_SLOT_BOX_VALUES + kind);
  return 1;
}

// The counterpart of valueOf for Long and Double, whose value fills two words and is read as one
// 64-bit quantity.
static int32_t wideValueOf(TarvosaThreadContext* ct, TarvosaObject object, BoxKind kind,
                           uint64_t* out) {
  if (tarvosaObject_class(object) != slotObject(ct, TARVOSA_SLOT_BOX_CLASSES + kind)) return 0;
  *out = tarvosaMisc_load64(
      tarvosaClass_wideFieldAddress(object, slotObject(ct, TARVOSA_SLOT_BOX_VALUES + kind)));
  return 1;
}

// Boolean takes no part in widening: only a Boolean is accepted here, and no other unboxing
// function accepts one. Just the lowest bit of the word counts.
int32_t tarvosaReflect_unboxBoolean(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out) {
  TarvosaWord w = 0;
  if (!valueOf(ct, object, BOX_BOOLEAN, &w)) return 0;
  *out = static_cast<int32_t>(w & 1);
  return 1;
}

// The low 8 bits are sign-extended, so a value word ending in 0xFF gives -1. Nothing widens to
// byte, hence no fallback.
int32_t tarvosaReflect_unboxByte(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out) {
  TarvosaWord w = 0;
  if (!valueOf(ct, object, BOX_BYTE, &w)) return 0;
  *out = static_cast<int8_t>(w);
  return 1;
}

// Char is unsigned: the low 16 bits 0xFFFF give 65535, not -1. A Byte or Short is refused, as Java
// has no widening conversion to char.
int32_t tarvosaReflect_unboxChar(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out) {
  TarvosaWord w = 0;
  if (!valueOf(ct, object, BOX_CHAR, &w)) return 0;
  *out = static_cast<uint16_t>(w);
  return 1;
}

// Accepts a Short or, by widening, a Byte. A Character is refused, since its range does not fit a
// short.
int32_t tarvosaReflect_unboxShort(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out) {
  TarvosaWord w = 0;
  if (!valueOf(ct, object, BOX_SHORT, &w)) return tarvosaReflect_unboxByte(ct, object, out);
  *out = static_cast<int16_t>(w);
  return 1;
}

int32_t tarvosaReflect_unboxInt(TarvosaThreadContext* ct, TarvosaObject object, int32_t* out) {
  TarvosaWord w = 0;
  if (valueOf(ct, object, BOX_INT, &w)) {
    *out = static_cast<int32_t>(w);
    return 1;
  }
  // Short covers Byte through its own fallback, and char is tried separately because it widens to
  // int but not to short. A Character 'A' therefore yields 65 here.
  return tarvosaReflect_unboxShort(ct, object, out) || tarvosaReflect_unboxChar(ct, object, out);
}

// Reads a Long directly, or any kind that unboxInt accepts; the assignment from the signed narrow
// value extends the sign, so an Integer -1 becomes a long -1.
int32_t tarvosaReflect_unboxLong(TarvosaThreadContext* ct, TarvosaObject object, int64_t* out) {
  uint64_t bits = 0;
  if (wideValueOf(ct, object, BOX_LONG, &bits)) {
    *out = static_cast<int64_t>(bits);
    return 1;
  }
  int32_t narrow = 0;
  if (!tarvosaReflect_unboxInt(ct, object, &narrow)) return 0;
  *out = narrow;
  return 1;
}

// Accepts a Float or any integral wrapper, Long included, as Java widens long to float even though
// digits may be lost: 16777217 becomes 16777216.0f. A Double is refused.
int32_t tarvosaReflect_unboxFloat(TarvosaThreadContext* ct, TarvosaObject object, float* out) {
  TarvosaWord w = 0;
  if (valueOf(ct, object, BOX_FLOAT, &w)) {
    *out = std::bit_cast<float>(w);
    return 1;
  }
  int64_t integral = 0;
  if (!tarvosaReflect_unboxLong(ct, object, &integral)) return 0;
  *out = static_cast<float>(integral);
  return 1;
}

int32_t tarvosaReflect_unboxDouble(TarvosaThreadContext* ct, TarvosaObject object, double* out) {
  uint64_t bits = 0;
  if (wideValueOf(ct, object, BOX_DOUBLE, &bits)) {
    *out = std::bit_cast<double>(bits);
    return 1;
  }
  int64_t integral = 0;
  // Integral kinds must be tried before float. unboxFloat accepts them too, but would round first:
  // an Integer 16777217 would arrive as 16777216.0 instead of 16777217.0.
  if (tarvosaReflect_unboxLong(ct, object, &integral)) {
    *out = static_cast<double>(integral);
    return 1;
  }
  // Only a Float can still succeed at this point, and its widening to double is exact.
  float narrow = 0;
  if (!tarvosaReflect_unboxFloat(ct, object, &narrow)) return 0;
  *out = narrow;
  return 1;
}

// Unboxes to the primitive type typeId and returns the value as raw bits: integers sign-extended
// from 32 to 64 bits, a float as its 32-bit pattern with zeros above, long and double in full. A
// byte -1 gives all ones, a float 1.0 gives 0x3F800000. Returns 0, with bits unwritten, when the
// wrapper does not widen to the type or typeId is not primitive.
int32_t tarvosaReflect_unboxAs(TarvosaThreadContext* ct, TarvosaObject object, int32_t typeId,
                               uint64_t* bits) {
  int32_t narrow = 0, done = 0;
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
      done = tarvosaReflect_unboxBoolean(ct, object, &narrow);
      break;
    case TYPE_ID_BYTE:
      done = tarvosaReflect_unboxByte(ct, object, &narrow);
      break;
    case TYPE_ID_CHAR:
      done = tarvosaReflect_unboxChar(ct, object, &narrow);
      break;
    case TYPE_ID_SHORT:
      done = tarvosaReflect_unboxShort(ct, object, &narrow);
      break;
    case TYPE_ID_INT:
      done = tarvosaReflect_unboxInt(ct, object, &narrow);
      break;
    case TYPE_ID_FLOAT: {
      float f = 0;
      if (!tarvosaReflect_unboxFloat(ct, object, &f)) return 0;
      *bits = std::bit_cast<uint32_t>(f);
      return 1;
    }
    case TYPE_ID_LONG: {
      int64_t l = 0;
      if (!tarvosaReflect_unboxLong(ct, object, &l)) return 0;
      *bits = static_cast<uint64_t>(l);
      return 1;
    }
    case TYPE_ID_DOUBLE: {
      double d = 0;
      if (!tarvosaReflect_unboxDouble(ct, object, &d)) return 0;
      *bits = std::bit_cast<uint64_t>(d);
      return 1;
    }
    default:
      return 0;
  }
  // narrow holds a value only when an unboxing above succeeded, so bits is written only then.
  if (done) *bits = static_cast<uint64_t>(int64_t{narrow});
  return done;
}

// ---- Boxing -------------------------------------------------------------------------------------

static TarvosaObject newBox(TarvosaThreadContext* ct, BoxKind kind) {
  return tarvosaInterpreter_newInstanceOrThrow(ct, slotObject(ct, TARVOSA_SLOT_BOX_CLASSES + kind));
}

// The value field is written directly into a fresh instance and no constructor or valueOf is
// called, so equal values boxed twice are two distinct objects. The value is a plain word, so
// nothing needs rooting across the allocation.
static TarvosaObject box(TarvosaThreadContext* ct, BoxKind kind, TarvosaWord value) {
  TarvosaObject object = newBox(ct, kind);
  *tarvosaClass_fieldAddress(object, slotObject(ct, TARVOSA_SLOT_BOX_VALUES + kind)) = value;
  return object;
}

// The low word is passed first: for the bits 0x100000002 the store receives 2 and then 1.
static TarvosaObject boxWide(TarvosaThreadContext* ct, BoxKind kind, uint64_t bits) {
  TarvosaObject object = newBox(ct, kind);
  tarvosaMisc_store64(
      tarvosaClass_wideFieldAddress(object, slotObject(ct, TARVOSA_SLOT_BOX_VALUES + kind)),
      static_cast<TarvosaWord>(bits), static_cast<TarvosaWord>(bits >> 32));
  return object;
}

// Any nonzero value is stored as 1, so 2 boxes as true although its lowest bit is 0.
TarvosaObject tarvosaReflect_boxBoolean(TarvosaThreadContext* ct, int32_t value) {
  return box(ct, BOX_BOOLEAN, value != 0);
}
// The value is cut to 8 bits and sign-extended over the whole word: 200 is stored as 0xFFFFFFC8,
// which is -56.
TarvosaObject tarvosaReflect_boxByte(TarvosaThreadContext* ct, int32_t value) {
  return box(ct, BOX_BYTE, static_cast<TarvosaWord>(static_cast<int8_t>(value)));
}
TarvosaObject tarvosaReflect_boxChar(TarvosaThreadContext* ct, int32_t value) {
  return box(ct, BOX_CHAR, static_cast<uint16_t>(value));
}
TarvosaObject tarvosaReflect_boxShort(TarvosaThreadContext* ct, int32_t value) {
  return box(ct, BOX_SHORT, static_cast<TarvosaWord>(static_cast<int16_t>(value)));
}
TarvosaObject tarvosaReflect_boxInt(TarvosaThreadContext* ct, int32_t value) {
  return box(ct, BOX_INT, static_cast<TarvosaWord>(value));
}
TarvosaObject tarvosaReflect_boxLong(TarvosaThreadContext* ct, int64_t value) {
  return boxWide(ct, BOX_LONG, static_cast<uint64_t>(value));
}
TarvosaObject tarvosaReflect_boxFloat(TarvosaThreadContext* ct, float value) {
  return box(ct, BOX_FLOAT, std::bit_cast<uint32_t>(value));
}
TarvosaObject tarvosaReflect_boxDouble(TarvosaThreadContext* ct, double value) {
  return boxWide(ct, BOX_DOUBLE, std::bit_cast<uint64_t>(value));
}

// ---- Arguments and results ----------------------------------------------------------------------

[[noreturn]] static void throwIncompatibleArgument(TarvosaThreadContext* ct) {
  tarvosaException_throwIllegalArgumentExceptionText(
      ct, "incompatible argument passed to called method");
}

// Relies on the type ids running without a gap from TYPE_ID_BOOLEAN to TYPE_ID_LONG, with the
// reference and void ids outside that range.
static int32_t isPrimitiveTypeId(int32_t typeId) {
  return typeId >= TYPE_ID_BOOLEAN && typeId <= TYPE_ID_LONG;
}

// Pushes one argument the way the callee expects it. A reference must be null or an instance of
// type; a primitive type needs a wrapper that widens to it, so null is refused there. An Integer
// passed for a long parameter is pushed as a long, while a Long passed for an int raises the
// IllegalArgumentException.
void tarvosaReflect_pushArgument(TarvosaObject argument, TarvosaObject type,
                                 TarvosaThreadContext* ct) {
  int32_t typeId = tarvosaClass_typeId(type);
  if (typeId == TYPE_ID_REFERENCE) {
    if (argument != NULL && !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(argument), type))
      throwIncompatibleArgument(ct);
    tarvosaInterpreter_pushRef(ct, argument);
    return;
  }
  if (typeId == TYPE_ID_VOID) tarvosaException_throwInternalErrorText(ct, "formal arg type void");
  if (!isPrimitiveTypeId(typeId))
    tarvosaException_throwInternalErrorText(ct, "unexpected primitive type");
  uint64_t bits = 0;
  if (argument == NULL || !tarvosaReflect_unboxAs(ct, argument, typeId, &bits))
    throwIncompatibleArgument(ct);
  if (typeId == TYPE_ID_LONG || typeId == TYPE_ID_DOUBLE) {
    tarvosaInterpreter_pushLong(ct, static_cast<int64_t>(bits));
  } else {
    // A float also goes this way, as its 32-bit pattern; a negative int survives the cut to the
    // low half because its bits were sign-extended.
    tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(bits));
  }
}

// The inverse of tarvosaReflect_unboxAs. For kinds narrower than 64 bits only the low word is
// looked at, so the upper half may hold sign bits or zeros.
TarvosaObject tarvosaReflect_boxFromBits(TarvosaThreadContext* ct, int32_t typeId, uint64_t bits) {
  TarvosaWord low = static_cast<TarvosaWord>(bits);
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
      return tarvosaReflect_boxBoolean(ct, static_cast<int32_t>(low));
    case TYPE_ID_BYTE:
      return tarvosaReflect_boxByte(ct, static_cast<int32_t>(low));
    case TYPE_ID_CHAR:
      return tarvosaReflect_boxChar(ct, static_cast<int32_t>(low));
    case TYPE_ID_SHORT:
      return tarvosaReflect_boxShort(ct, static_cast<int32_t>(low));
    case TYPE_ID_INT:
      return tarvosaReflect_boxInt(ct, static_cast<int32_t>(low));
    case TYPE_ID_FLOAT:
      // The pattern is stored as it stands, without a detour through a float value, so the bits of
      // a NaN are kept.
      return box(ct, BOX_FLOAT, low);
    case TYPE_ID_LONG:
      return tarvosaReflect_boxLong(ct, static_cast<int64_t>(bits));
    case TYPE_ID_DOUBLE:
      return boxWide(ct, BOX_DOUBLE, bits);
    default:
      tarvosaException_throwInternalErrorText(ct, "unexpected primitive type");
  }
}

// Takes the callee's result off the stack according to type, so it must run exactly once, while
// that result is on top. A void type pops nothing and gives NULL, which the caller cannot tell
// from a null reference.
TarvosaObject tarvosaReflect_boxResult(TarvosaObject type, TarvosaThreadContext* ct) {
  int32_t typeId = tarvosaClass_typeId(type);
  if (typeId == TYPE_ID_VOID) return NULL;
  if (typeId == TYPE_ID_REFERENCE) return tarvosaInterpreter_popRef(ct);
  uint64_t bits = 0;
  if (typeId == TYPE_ID_LONG || typeId == TYPE_ID_DOUBLE) {
    bits = static_cast<uint64_t>(tarvosaInterpreter_popLong(ct));
  } else {
    bits = static_cast<uint32_t>(tarvosaInterpreter_popInt(ct));
  }
  return tarvosaReflect_boxFromBits(ct, typeId, bits);
}

// ---- Reflective calls ---------------------------------------------------------------------------

// Roots of a reflective call, pushed in this order from the height base.
enum CallRoot { ROOT_METHOD, ROOT_RECEIVER, ROOT_ARGUMENTS, ROOT_TYPES, ROOT_RESULT, ROOT_COUNT };

// The implementation of method for the receiver, pushed as the call's receiver.
static TarvosaObject pushReceiver(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaObject receiver) {
  // The null test has to come before the receiver's class is read in the next check.
  if (receiver == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "target of reflective call");
  if (!tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(receiver),
                                tarvosaClass_memberClass(method)))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "target of call has wrong time");
  TarvosaObject target = tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method);
  // An interface method the receiver's class does not implement has no implementation.
  if (target == NULL) tarvosaException_throwAbstractMethodError(ct);
  tarvosaInterpreter_pushRef(ct, receiver);
  return target;
}

static void pushArguments(TarvosaThreadContext* ct, TarvosaObject arguments,
                          TarvosaObject parameterTypes) {
  int32_t n = tarvosaArray_length(parameterTypes);
  // A null array counts as no arguments. It passes only when the method has no parameters, and
  // then the loop never touches the array.
  int32_t count = arguments == NULL ? 0 : tarvosaArray_length(arguments);
  if (count < n) tarvosaException_throwIllegalArgumentExceptionText(ct, "too few actual arguments");
  if (count > n)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "too many actual arguments");
  for (int32_t i = 0; i < n; i++) {
    // Each element is read from its array after the poll rather than before it; both arrays are
    // kept alive by the roots that tarvosaReflect_invoke pushed.
    tarvosaScheduler_poll(ct);
    tarvosaReflect_pushArgument(tarvosaArray_getRef(arguments, i),
                                tarvosaArray_getRef(parameterTypes, i), ct);
  }
}

// Wraps the pending exception of the callee into an InvocationTargetException and throws that;
// when the wrapper cannot be made, the callee's exception itself is thrown.
[[noreturn]] static void throwWrapped(TarvosaThreadContext* ct) {
  TarvosaObject cause = tarvosaException_getPending(ct);
  // Once the pending exception is cleared, this root is what keeps the cause alive while the
  // wrapper is allocated and its constructor runs.
  tarvosaGC_pushRoot(ct, cause);
  // Cleared so that whatever is pending after the constructor call below can only come from that
  // call, not from the callee.
  tarvosaException_setPending(ct, NULL);
  TarvosaObject wrapper = tarvosaInterpreter_newInstanceOrThrow(
      ct, slotObject(ct, TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION));
  tarvosaInterpreter_pushRef(ct, wrapper);
  tarvosaInterpreter_pushRef(ct, cause);
  tarvosaInvoke_callMethod(ct, slotObject(ct, TARVOSA_SLOT_INVOCATION_TARGET_INIT));
  // When the constructor fails, its own exception is dropped and the callee's is thrown unwrapped.
  if (tarvosaException_getPending(ct) != NULL) {
    tarvosaException_setPending(ct, NULL);
    wrapper = cause;
  }
  tarvosaGC_popRoot(ct);
  tarvosaException_throw(ct, wrapper);
}

// Runs in a fixed order: root the five values, initialize the declaring class, push receiver and
// arguments, call, box the result, drop the roots. Only an exception pending after the call itself
// is wrapped; a bad receiver or argument is thrown earlier and reaches the caller as it is.
TarvosaObject tarvosaReflect_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                    TarvosaObject receiver, TarvosaObject arguments,
                                    TarvosaObject parameterTypes, TarvosaObject resultType) {
  int32_t base = ct->stackTop;
  tarvosaGC_pushRoot(ct, method);
  tarvosaGC_pushRoot(ct, receiver);
  tarvosaGC_pushRoot(ct, arguments);
  tarvosaGC_pushRoot(ct, parameterTypes);
  tarvosaGC_pushRoot(ct, resultType);
  tarvosaInterpreter_ensureInitialized(ct, tarvosaClass_memberClass(method), ct->callMark);
  TarvosaObject target = method;
  // For a static method the receiver is ignored, even when one is given. Otherwise the target may
  // be an override in the receiver's class, and the receiver must be pushed before the arguments.
  if (!(tarvosaClass_memberFlags(method) & ACC_STATIC)) target = pushReceiver(ct, method, receiver);
  pushArguments(ct, arguments, parameterTypes);
  // The call holds what it needs; the receiver, when there is one, lies in its slot.
  ct->refMap[base + ROOT_METHOD] = 0;
  // These two slots only lose their reference mark. They cannot be popped, since the call's
  // operands already lie above them, and they still count among the ROOT_COUNT pops at the end.
  ct->refMap[base + ROOT_RECEIVER] = 0;
  tarvosaInvoke_callMethod(ct, target);
  if (tarvosaException_getPending(ct) != NULL) throwWrapped(ct);
  // The result lies above the roots, so it is taken before they are popped. With a NULL resultType
  // nothing is popped, so the callee must not leave a value behind.
  TarvosaObject result = resultType == NULL ? NULL : tarvosaReflect_boxResult(resultType, ct);
  for (int32_t i = 0; i < ROOT_COUNT; i++) tarvosaGC_popRoot(ct);
  return result;
}
