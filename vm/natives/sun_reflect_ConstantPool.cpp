// Natives of sun.reflect.ConstantPool: a reflective view of a class's constant pool, reached
// through the one-element holder that Class.getCpoolData makes. Every native checks the holder,
// the index and the entry's tag before it reads anything.
#include <string.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/reflect.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// The holder's word that keeps the pool (the word after the object header).
constexpr int32_t HOLDER_POOL = 3;
// A tag requirement: the entry must carry one of the two (the same tag twice for one).
struct TagRule {
  // Order matters to the reader of the error: checkedPool accepts either tag but names only first
  // in its message, so the expected tag belongs there. The remaining tests treat both fields
  // alike.
  int32_t first, second;
};

// Takes the result of tarvosaString_format directly, so a NULL message means that the text itself
// could not be made, and the caller gets an OutOfMemoryError instead. checkedPool depends on this
// not returning: after a failed range test it would otherwise go on to read a tag at the bad
// index.
[[noreturn]] static void throwIllegalArgument(TarvosaThreadContext* ct, TarvosaObject message) {
  if (message == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaException_throwIllegalArgumentException(ct, message);
}

// The checked pool of holder with index in 1 .. n - 1 and a tag that rule allows.
static TarvosaObject checkedPool(TarvosaThreadContext* ct, TarvosaObject holder, int32_t index,
                                 TagRule rule) {
  // The three tests build on each other: the holder is needed to reach the pool, the pool to know
  // the range, and a valid index to read the tag. Keep this order.
  if (holder == NULL) tarvosaException_throwIllegalArgumentExceptionText(ct, "cpool is null");
  TarvosaObject pool = tarvosaClass_objectAt(holder, HOLDER_POOL);
  // The size counts entry 0, which is never usable. With n = 5 the indexes 1 to 4 pass, while 0, 5
  // and negative ones are refused.
  int32_t n = tarvosaCPool_size(pool);
  if (index < 1 || index > n - 1) {
    throwIllegalArgument(
        ct, tarvosaString_format(ct, "CPool index %d not in range 1..%d\n", index, n - 1));
  }
  int32_t tag = tarvosaCPool_getTag(pool, index);
  // For a one-tag rule both comparisons are the same. For METHOD_TAGS a mismatch reports just the
  // method reference tag, although an interface method reference would have been accepted too.
  if (tag != rule.first && tag != rule.second) {
    throwIllegalArgument(ct, tarvosaString_format(ct, "CPool tag at %d is %d, must be %d\n", index,
                                                  tag, rule.first));
  }
  // Handing the pool back lets callers go straight to the entry without reading the holder again.
  return pool;
}

// Turns the NULL of a failed string creation into an OutOfMemoryError, so that natives returning
// text never hand a NULL to Java as if it were a result.
static TarvosaObject stringOrThrow(TarvosaThreadContext* ct, TarvosaObject string) {
  if (string == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return string;
}

// With no index to test, this does the holder check by itself instead of going through
// checkedPool. The result includes entry 0, so the highest index the other natives accept is one
// less.
extern "C" int32_t Tar_sun_reflect_ConstantPool_getSize0(TarvosaThreadContext* ct,
                                                         TarvosaObject self, TarvosaObject holder) {
  TARVOSA_UNUSED(self);
  if (holder == NULL) tarvosaException_throwIllegalArgumentExceptionText(ct, "cpool is null");
  return tarvosaCPool_size(tarvosaClass_objectAt(holder, HOLDER_POOL));
}

// ---- Classes --------------------------------------------------------------------------------

constexpr TagRule CLASS_TAGS{TARVOSA_CONSTANT_CLASS, 13};

// The error code of the lookup becomes a Java exception here, so cls is returned only after a
// lookup that reported no error. The caller must have checked the index and the tag already.
static TarvosaObject linkedClass(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(ct, tarvosaCPool_getLinkedClass(ct, pool, index, &cls));
  return cls;
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getClassAt0(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  TarvosaObject holder,
                                                                  int32_t index) {
  TARVOSA_UNUSED(self);
  // checkedPool runs as an argument, so a bad holder, index or tag throws before any linking is
  // tried.
  return linkedClass(ct, checkedPool(ct, holder, index, CLASS_TAGS), index);
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getClassAtIfLoaded0(TarvosaThreadContext* ct,
                                                                          TarvosaObject self,
                                                                          TarvosaObject holder,
                                                                          int32_t index) {
  TARVOSA_UNUSED(self);
  TarvosaObject pool = checkedPool(ct, holder, index, CLASS_TAGS);
  // This must precede linkedClass, which would otherwise go on to link the class. An unresolved
  // entry is an ordinary NULL result, whereas a bad index or a wrong tag has already thrown above.
  if (!tarvosaCPool_isResolved(ct, pool, index)) return NULL;
  return linkedClass(ct, pool, index);
}

// ---- Members --------------------------------------------------------------------------------

constexpr TagRule METHOD_TAGS{TARVOSA_CONSTANT_METHODREF, TARVOSA_CONSTANT_INTERFACE_METHODREF};
constexpr TagRule FIELD_TAGS{TARVOSA_CONSTANT_FIELDREF, TARVOSA_CONSTANT_FIELDREF};

// The member of a checked reference as a Method, Constructor or Field; with ifLoaded NULL while
// the entry is not resolved yet.
static TarvosaObject memberObject(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                  int32_t ifLoaded) {
  // Tested before the resolution below, because the IfLoaded natives must not cause one.
  if (ifLoaded && !tarvosaCPool_isResolved(ct, pool, index)) return NULL;
  // The entry's tag doubles as the member kind: it is passed to the resolver and compared with
  // TARVOSA_MEMBER_KIND_FIELD. This holds only while the kind constants equal the matching
  // constant pool tags.
  int32_t kind = tarvosaCPool_getTag(pool, index);
  TarvosaObject member = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaCPool_resolveMemberRefChecked(ct, kind, pool, index, &member));
  TarvosaObject object = kind == TARVOSA_MEMBER_KIND_FIELD
                             ? tarvosaReflect_newFieldObject(ct, member)
                             : tarvosaReflect_newMethodObject(ct, member);
  // A NULL object may come with an exception already pending, which takes precedence. The
  // OutOfMemoryError is reached only if rethrowPending found nothing to throw.
  if (object == NULL) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  return object;
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getMethodAt0(TarvosaThreadContext* ct,
                                                                   TarvosaObject self,
                                                                   TarvosaObject holder,
                                                                   int32_t index) {
  TARVOSA_UNUSED(self);
  // The 0 asks memberObject to resolve the entry if needed, so this call can throw resolution
  // errors that the IfLoaded variant avoids by returning NULL.
  return memberObject(ct, checkedPool(ct, holder, index, METHOD_TAGS), index, 0);
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getMethodAtIfLoaded0(TarvosaThreadContext* ct,
                                                                           TarvosaObject self,
                                                                           TarvosaObject holder,
                                                                           int32_t index) {
  TARVOSA_UNUSED(self);
  return memberObject(ct, checkedPool(ct, holder, index, METHOD_TAGS), index, 1);
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getFieldAt0(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  TarvosaObject holder,
                                                                  int32_t index) {
  TARVOSA_UNUSED(self);
  return memberObject(ct, checkedPool(ct, holder, index, FIELD_TAGS), index, 0);
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getFieldAtIfLoaded0(TarvosaThreadContext* ct,
                                                                          TarvosaObject self,
                                                                          TarvosaObject holder,
                                                                          int32_t index) {
  TARVOSA_UNUSED(self);
  return memberObject(ct, checkedPool(ct, holder, index, FIELD_TAGS), index, 1);
}

// A field reference, else a method or interface method reference.
static TarvosaObject memberRefPool(TarvosaThreadContext* ct, TarvosaObject holder, int32_t index,
                                   int32_t* kind) {
  // A null holder is not reported here but falls through to checkedPool, which throws for it.
  if (holder != NULL) {
    TarvosaObject pool = tarvosaClass_objectAt(holder, HOLDER_POOL);
    // Fields are tried first since checkedPool with METHOD_TAGS would throw on a field reference.
    if (tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_FIELDREF)) {
      *kind = TARVOSA_MEMBER_KIND_FIELD;
      return pool;
    }
  }
  // Everything that is not a field reference ends here, so the exceptions for a bad index or a
  // wrong tag are the same as for getMethodAt0.
  TarvosaObject pool = checkedPool(ct, holder, index, METHOD_TAGS);
  *kind = tarvosaCPool_getTag(pool, index);
  return pool;
}

// String[3]: the resolved member's class name (internal form), name and descriptor.
extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getMemberRefInfoAt0(TarvosaThreadContext* ct,
                                                                          TarvosaObject self,
                                                                          TarvosaObject holder,
                                                                          int32_t index) {
  TARVOSA_UNUSED(self);
  int32_t kind = 0;
  TarvosaObject pool = memberRefPool(ct, holder, index, &kind);
  TarvosaObject member = NULL;
  // There is no IfLoaded form of this query: the entry is always resolved, and a failure throws
  // before the array is made.
  tarvosaException_throwOnError(
      ct, tarvosaCPool_resolveMemberRefChecked(ct, kind, pool, index, &member));
  TarvosaObject arrayClass =
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING));
  if (arrayClass == NULL) tarvosaException_throwOutOfMemoryError(ct);
  TarvosaObject info = tarvosaInterpreter_newArray(ct, 3, arrayClass);
  // Each string made in the loop is a new allocation that may start a collection, and until the
  // return only this root keeps the array alive.
  tarvosaGC_pushRoot(ct, info);
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  // The class name comes from the resolved member, not from the reference. If resolution finds the
  // member in a superclass, that superclass is named.
  TarvosaUTF8 texts[] = {tarvosaClass_name(tarvosaClass_memberClass(member)), name, descriptor};
  // Array positions follow texts: 0 is the class, 1 the member's name, 2 its descriptor.
  for (int32_t i = 0; i < 3; i++)
    tarvosaArray_setRef(ct, info, i, stringOrThrow(ct, tarvosaUTF8_toString(ct, texts[i])));
  tarvosaGC_popRoot(ct);
  return info;
}

// ---- Constants ------------------------------------------------------------------------------

extern "C" int32_t Tar_sun_reflect_ConstantPool_getIntAt0(TarvosaThreadContext* ct,
                                                          TarvosaObject self, TarvosaObject holder,
                                                          int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_INTEGER, TARVOSA_CONSTANT_INTEGER};
  return tarvosaCPool_getInt(checkedPool(ct, holder, index, rule), index);
}

extern "C" float Tar_sun_reflect_ConstantPool_getFloatAt0(TarvosaThreadContext* ct,
                                                          TarvosaObject self, TarvosaObject holder,
                                                          int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_FLOAT, TARVOSA_CONSTANT_FLOAT};
  // The pool delivers the float as its raw 32 bits, not as a number.
  uint32_t bits = tarvosaCPool_getFloat(checkedPool(ct, holder, index, rule), index);
  float value;
  // Copies the bits instead of converting the value: 0x3F800000 becomes 1.0f, where a cast would
  // give 1065353216.0f.
  memcpy(&value, &bits, sizeof value);
  return value;
}

extern "C" int64_t Tar_sun_reflect_ConstantPool_getLongAt0(TarvosaThreadContext* ct,
                                                           TarvosaObject self, TarvosaObject holder,
                                                           int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_LONG, TARVOSA_CONSTANT_LONG};
  // A long takes up two indexes in the class-file format; index is the first of them.
  return tarvosaCPool_getLong(checkedPool(ct, holder, index, rule), index);
}

extern "C" double Tar_sun_reflect_ConstantPool_getDoubleAt0(TarvosaThreadContext* ct,
                                                            TarvosaObject self,
                                                            TarvosaObject holder, int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_DOUBLE, TARVOSA_CONSTANT_DOUBLE};
  uint64_t bits = tarvosaCPool_getDouble(checkedPool(ct, holder, index, rule), index);
  double value;
  // As for floats, the bit pattern is kept: 0x3FF0000000000000 becomes 1.0, not the huge number
  // that a numeric conversion would give.
  memcpy(&value, &bits, sizeof value);
  return value;
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getStringAt0(TarvosaThreadContext* ct,
                                                                   TarvosaObject self,
                                                                   TarvosaObject holder,
                                                                   int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_STRING, TARVOSA_CONSTANT_STRING};
  TarvosaObject pool = checkedPool(ct, holder, index, rule);
  TarvosaObject string = NULL;
  // Resolution may fail, and its error code is thrown as an exception, so string is returned only
  // on success.
  tarvosaException_throwOnError(ct, tarvosaCPool_resolveString(ct, pool, index, &string));
  return string;
}

extern "C" TarvosaObject Tar_sun_reflect_ConstantPool_getUTF8At0(TarvosaThreadContext* ct,
                                                                 TarvosaObject self,
                                                                 TarvosaObject holder,
                                                                 int32_t index) {
  TARVOSA_UNUSED(self);
  constexpr TagRule rule{TARVOSA_CONSTANT_UTF8, TARVOSA_CONSTANT_UTF8};
  TarvosaObject pool = checkedPool(ct, holder, index, rule);
  // The pair of pool and index names the entry's text in place, and toString makes the Java string
  // from it. Unlike getStringAt0, no entry is resolved here; the failure handled is a string that
  // could not be created.
  return stringOrThrow(ct, tarvosaUTF8_toString(ct, TarvosaUTF8{pool, index}));
}
