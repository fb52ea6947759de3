// Natives of java.lang.invoke.MethodHandleNatives: MemberNames filled from the VM's member
// records, symbolic MemberNames resolved by the JVM's resolution rules, members listed, field
// offsets in the Unsafe scheme and call-site targets.
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/method_handles.h"
#include "tarvosa/reflect.h"
#include "tarvosa/resources.h"

// MemberName flags above the modifiers.
constexpr int32_t IS_METHOD = 0x10000;
// The kind-of-member bits sit above the 16 modifier bits of a class file, so modifiers and kind
// bits can be or-ed into one word without touching each other.
constexpr int32_t IS_CONSTRUCTOR = 0x20000;
constexpr int32_t IS_FIELD = 0x40000;
constexpr int32_t CALLER_SENSITIVE = 0x100000;
// The reference kind fills bits 24 to 27 of the flags word: kind 6 is stored as 0x6000000, and
// shifting right by 24 and masking with 0xF gives 6 back. The mask is applied after the shift,
// which also drops any sign bits the shift brought in.
constexpr int REFERENCE_KIND_SHIFT = 24;
constexpr int32_t REFERENCE_KIND_MASK = 0xF;
// boolean, char, float, double, byte, short, int, long and void.
constexpr int32_t PRIMITIVE_CLASS_COUNT = 9;
// A signature-polymorphic method shows as native and varargs, never as transient.
constexpr uint32_t POLYMORPHIC_SET = ACC_NATIVE | ACC_SYNTHETIC | ACC_VARARGS;

// The feature slot holds the VM's member record. NULL means the MemberName is still symbolic;
// resolve, expand and the field natives all use that as their test.
static TarvosaObject featureOf(TarvosaThreadContext* ct, TarvosaObject memberName) {
  return tarvosaMethodHandle_getRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_FEATURE);
}
static int32_t flagsOf(TarvosaThreadContext* ct, TarvosaObject memberName) {
  return static_cast<int32_t>(*tarvosaClass_fieldAddress(
      memberName, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_MEMBER_NAME_FLAGS)));
}
// Walks the class's method list and compares by identity, so a copy with the same name and
// descriptor does not count as being in the list.
static int32_t inOwnList(TarvosaObject method, TarvosaObject cls) {
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    if (m == method) return 1;
  }
  return 0;
}

// 1 when the method is not in its declaring class's own list (a copy made for a method table).
static int32_t tarvosaMHN_isInheritedMethod(TarvosaObject method) {
  return !inOwnList(method, tarvosaClass_memberClass(method));
}

static int32_t nameIs(TarvosaThreadContext* ct, TarvosaObject member, const char* text) {
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  return tarvosaUTF8_compareCString(ct, name, text) == 0;
}

// Picks the reference kind for a method; the order of the tests matters. Static is decided by the
// method alone, whatever kind was requested. A request for invokespecial wins over dispatch, while
// a request for a virtual or interface call is not taken at its word: the table index and the
// declaring class decide.
static int32_t methodKind(TarvosaThreadContext* ct, TarvosaObject method, int32_t requested,
                          int32_t polymorphic) {
  TarvosaObject cls = tarvosaClass_memberClass(method);
  if (tarvosaClass_memberFlags(method) & ACC_STATIC) return TARVOSA_REF_INVOKE_STATIC;
  if (nameIs(ct, method, "<init>") || requested == TARVOSA_REF_INVOKE_SPECIAL || polymorphic)
    return TARVOSA_REF_INVOKE_SPECIAL;
  // A method with no table index is never dispatched (private, final, or of a final class): it
  // is called directly.
  if (tarvosaClass_methodTableIndex(method) < 0) return TARVOSA_REF_INVOKE_SPECIAL;
  // An interface's method counts as an interface call only while it is the record in the
  // interface's own list. A copy made for a method table names the interface as its declaring
  // class too, but falls through to a virtual call.
  if (tarvosaClass_isInterface(cls) && inOwnList(method, cls)) return TARVOSA_REF_INVOKE_INTERFACE;
  return TARVOSA_REF_INVOKE_VIRTUAL;
}

// Builds the whole flags word: modifiers, member kind, caller-sensitive bit and reference kind.
// For a field a nonzero requested kind is used as it is, so a put kind survives; 0 gives one of
// the two get kinds. For a method the requested kind is just a hint to methodKind.
static int32_t tarvosaMHN_memberFlags(TarvosaThreadContext* ct, TarvosaObject member, int32_t field,
                                      int32_t requested) {
  uint32_t access = tarvosaClass_memberFlags(member);
  if (field) {
    int32_t kind = requested != 0          ? requested
                   : (access & ACC_STATIC) ? TARVOSA_REF_GET_STATIC
                                           : TARVOSA_REF_GET_FIELD;
    return static_cast<int32_t>(access & TARVOSA_FIELD_FILE_FLAGS) | IS_FIELD |
           (kind << REFERENCE_KIND_SHIFT);
  }
  int32_t polymorphic = tarvosaInterpreter_isSignaturePolymorphic(member);
  // The transient bit is cleared before the polymorphic set is added, because in class files the
  // varargs flag of a method and the transient flag of a field share one bit value. Clearing
  // afterwards would remove varargs again.
  if (polymorphic) access = (access & ~ACC_TRANSIENT) | POLYMORPHIC_SET;
  int32_t flags = static_cast<int32_t>(access & TARVOSA_METHOD_FILE_FLAGS);
  flags |= nameIs(ct, member, "<init>") ? IS_CONSTRUCTOR : IS_METHOD;
  if (tarvosaClass_isCallerSensitive(ct, member)) flags |= CALLER_SENSITIVE;
  return flags | (methodKind(ct, member, requested, polymorphic) << REFERENCE_KIND_SHIFT);
}

// invoke and invokeExact of MethodHandle are linked by linkMethod: their MemberNames stay as
// they are.
static void tarvosaMHN_initMemberName(TarvosaThreadContext* ct, TarvosaObject member,
                                      TarvosaObject memberName, int32_t field, int32_t requested) {
  // A field skips the polymorphic lookup, which is meant for methods, and takes -1 instead. The
  // early return below leaves the feature slot unset, so such a MemberName still looks unresolved
  // to expand and to a later resolve.
  int32_t poly = field ? -1 : tarvosaMethodHandle_polymorphicIndex(ct, member);
  if (poly == TARVOSA_POLY_INVOKE || poly == TARVOSA_POLY_INVOKE_EXACT) return;
  // This overwrites the whole flags word, including the reference kind the class library put
  // there. A caller that needs the old kind must read it first and pass it as requested, as
  // resolve does.
  int32_t flags = tarvosaMHN_memberFlags(ct, member, field, requested);
  *tarvosaClass_fieldAddress(memberName,
                             tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_MEMBER_NAME_FLAGS)) =
      static_cast<TarvosaWord>(flags);
  // Storing the member record is what marks the MemberName as resolved. The declaring class goes
  // in beside it; resolve may replace that class afterwards for a method found as a table copy.
  tarvosaMethodHandle_setRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_FEATURE, member);
  tarvosaMethodHandle_setRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_CLAZZ,
                             tarvosaClass_memberClass(member));
}

// ---- init and expand ------------------------------------------------------------------------

extern "C" void Tar_java_lang_invoke_MethodHandleNatives_init(TarvosaThreadContext* ct,
                                                              TarvosaObject memberName,
                                                              TarvosaObject ref) {
  // Both arguments are checked before the class of ref is read, since reading it needs an object.
  if (memberName == NULL || ref == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaObject cls = tarvosaObject_class(ref);
  // The class is compared by identity with Field, Method and Constructor; anything else is refused
  // with an IllegalArgumentException naming the class.
  int32_t field = cls == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_FIELD);
  if (!field && cls != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_METHOD) &&
      cls != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CONSTRUCTOR)) {
    tarvosaException_throwIllegalArgumentException(
        ct, tarvosaString_format(ct, "arg must be Member, but is %C", cls));
  }
  TarvosaObject member = tarvosaReflect_getMemberOrThrow(ct, ref);
  // Requested kind 0 lets tarvosaMHN_memberFlags choose from the member itself, so a reflected
  // Field becomes a getter. With no member record the MemberName is left untouched.
  if (member != NULL) tarvosaMHN_initMemberName(ct, member, memberName, field, 0);
}

extern "C" void Tar_java_lang_invoke_MethodHandleNatives_expand(TarvosaThreadContext* ct,
                                                                TarvosaObject memberName) {
  // A null or still symbolic MemberName is accepted and left as it is, without an exception.
  TarvosaObject member = memberName == NULL ? NULL : featureOf(ct, memberName);
  if (member == NULL) return;
  // The two strings made below are allocations, so the MemberName is rooted across them; the
  // member record stays reachable through its feature slot.
  tarvosaGC_pushRoot(ct, memberName);
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  TarvosaObject nameString = tarvosaString_format(ct, "%U", name.array, name.index);
  if (nameString == NULL) tarvosaException_throwOutOfMemoryError(ct);
  // The name is stored before the type string is allocated, so it is reachable through the rooted
  // MemberName during that allocation.
  tarvosaMethodHandle_setRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_NAME, nameString);
  // Name and descriptor are fetched anew because making the name string was an allocation, and a
  // TarvosaUTF8 holds a reference to the array its text lives in.
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  // The descriptor keeps its slashes: MethodType parses it.
  TarvosaObject type = tarvosaUTF8_toString(ct, descriptor);
  if (type == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaMethodHandle_setRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_TYPE, type);
  tarvosaGC_popRoot(ct);
}

// Relies on the primitive classes filling nine consecutive slots, starting at
// TARVOSA_SLOT_PRIMITIVE_CLASSES.
static int32_t isPrimitiveClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  for (int32_t i = 0; i < PRIMITIVE_CLASS_COUNT; i++) {
    if (tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i) == cls) return 1;
  }
  return 0;
}

// ---- resolve --------------------------------------------------------------------------------

// What a resolution looks for and what it saw on the way. References are read again from the
// rooted MemberName wherever an allocation came between.
struct MemberSearch {
  // Must be rooted by whoever builds the search: name and type are read through it again and again
  // while classes may be loaded.
  TarvosaObject memberName;
  TarvosaObject caller;  // NULL: no access check
  // Both are exactly 0 or 1. acceptable compares expectStatic with a normalised 0 or 1 using !=,
  // so another nonzero value would reject static members.
  int32_t field, expectStatic;
  // The first match refused for its static bit and the first refused for access; NULL while there
  // is none. They don't stop the search and matter only in throwNotFound, when nothing acceptable
  // turned up.
  TarvosaObject wrongStatic, inaccessible;
};

static TarvosaObject nameOf(TarvosaThreadContext* ct, const MemberSearch* s) {
  return tarvosaMethodHandle_getRef(ct, s->memberName, TARVOSA_SLOT_MEMBER_NAME_NAME);
}
static TarvosaObject typeOf(TarvosaThreadContext* ct, const MemberSearch* s) {
  return tarvosaMethodHandle_getRef(ct, s->memberName, TARVOSA_SLOT_MEMBER_NAME_TYPE);
}

// The type object must be an instance of the class in slot: NPE when null, else CCE.
static TarvosaObject checkedType(TarvosaThreadContext* ct, const MemberSearch* s, int slot) {
  // The type slot can hold different kinds of object, so the check runs before any use: a field
  // search needs a Class here, a method search a MethodType. The class must be exactly the one in
  // the slot; a subclass is refused as well.
  TarvosaObject type = typeOf(ct, s);
  if (type == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaObject cls = tarvosaObject_class(type);
  if (cls != tarvosaVM_slotObject(ct->vm, slot))
    tarvosaException_throwClassCastException(ct, tarvosaString_format(ct, "%C", cls));
  return type;
}

// The class of the descriptor's type at *position equals expected; load failures are thrown.
static int32_t typeAtIs(TarvosaThreadContext* ct, TarvosaObject owner, TarvosaUTF8 descriptor,
                        int32_t* position, TarvosaObject expected) {
  // Loading goes through the member's declaring class, passed as owner. The lookup is expected to
  // move *position past the type it read, and methodTypeMatches depends on that to step through
  // the parameters. Classes are compared by identity, not by name.
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaMethodHandle_classFromSignature(ct, owner, descriptor, position, &cls));
  return cls == expected;
}

// Walks the descriptor beside the MethodType's parameter array. For "(ILjava/lang/String;)V" with
// two parameter types, position 1 is matched with entry 0 and position 2 with entry 1; the ')' at
// position 20 ends the loop with i = 2, equal to count, and position 21, the V, is matched with
// the return type.
static int32_t methodTypeMatches(TarvosaThreadContext* ct, const MemberSearch* s,
                                 TarvosaObject member, TarvosaUTF8 descriptor) {
  TarvosaObject owner = tarvosaClass_memberClass(member);
  TarvosaObject type = checkedType(ct, s, TARVOSA_SLOT_METHOD_TYPE);
  TarvosaObject ptypes = tarvosaMethodHandle_getRef(ct, type, TARVOSA_SLOT_METHOD_TYPE_PTYPES);
  // Position 1 skips the opening parenthesis. A missing parameter array counts as no parameters.
  int32_t count = ptypes == NULL ? 0 : tarvosaArray_length(ptypes), position = 1, i = 0;
  for (; tarvosaUTF8_byteAt(ct, descriptor, position) != ')'; i++) {
    // Type and parameter array are read again in each round, because typeAtIs may have loaded a
    // class in the round before and so allocated.
    type = checkedType(ct, s, TARVOSA_SLOT_METHOD_TYPE);
    ptypes = tarvosaMethodHandle_getRef(ct, type, TARVOSA_SLOT_METHOD_TYPE_PTYPES);
    // The bound is tested first: it keeps the array read in range, and with a count of 0 the
    // possibly null array is not read at all.
    if (i >= count || !typeAtIs(ct, owner, descriptor, &position, tarvosaArray_getRef(ptypes, i)))
      return 0;
  }
  // The descriptor ended before the MethodType's parameters did, so the shapes differ. More
  // descriptor parameters than entries were already refused inside the loop.
  if (i != count) return 0;
  position++;
  type = checkedType(ct, s, TARVOSA_SLOT_METHOD_TYPE);
  return typeAtIs(ct, owner, descriptor, &position,
                  tarvosaMethodHandle_getRef(ct, type, TARVOSA_SLOT_METHOD_TYPE_RTYPE));
}

// Tells whether name and type fit, without looking at static or access. It can throw as well as
// return 0: a class that fails to load or a type object of the wrong class ends the whole
// resolution.
static int32_t tarvosaMHN_matchMember(TarvosaThreadContext* ct, const MemberSearch* s,
                                      TarvosaObject member) {
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  // The name is compared first, so classes in the descriptor are loaded just for members with the
  // right name.
  if (tarvosaUTF8_compareWithString(ct, name, nameOf(ct, s)) != 0) return 0;
  // The type comparison may load classes, so the member is rooted until it is done.
  tarvosaGC_pushRoot(ct, member);
  int32_t match;
  if (s->field) {
    TarvosaObject expected = checkedType(ct, s, TARVOSA_SLOT_CLASS);
    // A field's descriptor is the type itself with no parenthesis in front, so reading starts at
    // 0.
    int32_t position = 0;
    match = typeAtIs(ct, tarvosaClass_memberClass(member), descriptor, &position, expected);
  } else {
    // A signature-polymorphic method fits by name alone: its declared descriptor says nothing
    // about the call's types, and the MethodType is not looked at.
    match = tarvosaInterpreter_isSignaturePolymorphic(member) ||
            methodTypeMatches(ct, s, member, descriptor);
  }
  tarvosaGC_popRoot(ct);
  return match;
}

// A name-and-type match is taken when its static bit and access are right; else the first of
// each kind of refusal is remembered for the error.
static int32_t acceptable(TarvosaThreadContext* ct, MemberSearch* s, TarvosaObject member) {
  if (!tarvosaMHN_matchMember(ct, s, member)) return 0;
  int32_t isStatic = (tarvosaClass_memberFlags(member) & ACC_STATIC) != 0;
  // The static bit is tested before access, so a match failing both is remembered as wrongStatic
  // and not as inaccessible. The search goes on after either refusal, since a later member may
  // still fit.
  if (isStatic != s->expectStatic) {
    if (s->wrongStatic == NULL) s->wrongStatic = member;
    return 0;
  }
  if (s->caller != NULL && !tarvosaClass_isMemberAccessible(ct, member, s->caller)) {
    if (s->inaccessible == NULL) s->inaccessible = member;
    return 0;
  }
  return 1;
}

// The class's own fields, or its methods and then its method table.
static TarvosaObject searchClass(TarvosaThreadContext* ct, MemberSearch* s, TarvosaObject cls) {
  TarvosaObject first = s->field ? tarvosaClass_firstField(cls) : tarvosaClass_firstMethod(cls);
  for (TarvosaObject m = first; m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaScheduler_poll(ct);
    if (acceptable(ct, s, m)) return m;
  }
  // The method table can hold methods that are not in the class's own list, such as the copies
  // tarvosaMHN_isInheritedMethod detects. Fields have no such table. An entry without a wrapped
  // method is passed over.
  TarvosaObject table = s->field ? NULL : tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
  for (int32_t i = 0; table != NULL && i < tarvosaArray_length(table); i++) {
    tarvosaScheduler_poll(ct);
    TarvosaObject m = tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, i));
    if (m != NULL && acceptable(ct, s, m)) return m;
  }
  return NULL;
}

// Goes depth first in declaration order: an interface's own members, then its superinterfaces,
// then the next interface. The first acceptable member wins, even if a later interface has one
// too.
static TarvosaObject searchInterfaces(TarvosaThreadContext* ct, MemberSearch* s,
                                      TarvosaObject cls) {
  int32_t n = tarvosaClass_numInterfaces(ct, cls);
  for (int32_t i = 0; i < n; i++) {
    TarvosaObject iface = NULL;
    tarvosaException_throwOnError(ct, tarvosaClass_resolveInterface(ct, cls, i, 1, &iface));
    // The interface stays rooted while it and its superinterfaces are searched, since matching can
    // load classes. The pop comes before the result is tested, so both ways out leave the root
    // stack balanced.
    tarvosaGC_pushRoot(ct, iface);
    TarvosaObject found = searchClass(ct, s, iface);
    if (found == NULL) found = searchInterfaces(ct, s, iface);
    tarvosaGC_popRoot(ct);
    if (found != NULL) return found;
  }
  return NULL;
}

// The class and (when asked) its superclasses; then, as the JVM's resolution does, the
// superinterfaces for methods and static fields, and Object for an interface's methods.
static TarvosaObject tarvosaMHN_findMember(TarvosaThreadContext* ct, MemberSearch* s,
                                           TarvosaObject cls, int32_t supers) {
  // With supers 0 the loop ends after cls itself.
  for (TarvosaObject c = cls; c != NULL;
       c = supers ? tarvosaClass_getSuperclassOrNull(ct, c) : NULL) {
    TarvosaObject found = searchClass(ct, s, c);
    if (found != NULL) return found;
  }
  // Interface fields are always static in Java, so a search for an instance field has nothing to
  // gain from the superinterfaces.
  if (!supers || (s->field && !s->expectStatic)) return NULL;
  // A second walk up the same chain: all superclasses have been tried before any interface, so a
  // method from a class wins over one from an interface.
  for (TarvosaObject c = cls; c != NULL; c = tarvosaClass_getSuperclassOrNull(ct, c)) {
    TarvosaObject found = searchInterfaces(ct, s, c);
    if (found != NULL) return found;
  }
  // An interface's callers may use Object's public methods, so hashCode asked of an interface that
  // doesn't declare it is still found here.
  if (s->field || !tarvosaClass_isInterface(cls)) return NULL;
  return searchClass(ct, s, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT));
}

// Picks the error by how near the search came: a match refused for access gives
// IllegalAccessError, one with the wrong static bit IncompatibleClassChangeError, and no match at
// all NoSuchFieldError or NoSuchMethodError. resolve relies on this not returning, since it uses
// the found member right afterwards.
[[noreturn]] static void throwNotFound(TarvosaThreadContext* ct, const MemberSearch* s,
                                       TarvosaObject cls) {
  if (s->inaccessible != NULL) {
    tarvosaException_throwNew(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR),
                              tarvosaString_format(ct, "field/method %Q is not accessible by %C",
                                                   s->inaccessible, s->caller));
  }
  int slot = s->wrongStatic != NULL ? TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR
             : s->field             ? TARVOSA_SLOT_NO_SUCH_FIELD_ERROR
                                    : TARVOSA_SLOT_NO_SUCH_METHOD_ERROR;
  tarvosaException_throwNew(
      ct, tarvosaVM_slotObject(ct->vm, slot),
      tarvosaString_format(ct, "Expecting %s %s %J in %C",
                           s->expectStatic ? "static" : "non-static", s->field ? "field" : "method",
                           nameOf(ct, s), cls));
}

extern "C" TarvosaObject Tar_java_lang_invoke_MethodHandleNatives_resolve(TarvosaThreadContext* ct,
                                                                          TarvosaObject memberName,
                                                                          TarvosaObject caller) {
  if (memberName == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // An already resolved MemberName comes back unchanged, and the caller's access is not checked
  // again.
  if (featureOf(ct, memberName) != NULL) return memberName;
  TarvosaObject cls = tarvosaMethodHandle_getRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_CLAZZ);
  if (cls == NULL ||
      tarvosaMethodHandle_getRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_NAME) == NULL ||
      tarvosaMethodHandle_getRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_TYPE) == NULL ||
      isPrimitiveClass(ct, cls)) {
    tarvosaException_throwIllegalArgumentExceptionText(
        ct, "clazz, name or type is null or class is primitive type");
  }
  // The kind is read now because tarvosaMHN_initMemberName later replaces the flags. Flags of
  // 0x6010000 give kind 6.
  int32_t kind = (flagsOf(ct, memberName) >> REFERENCE_KIND_SHIFT) & REFERENCE_KIND_MASK;
  if (kind < TARVOSA_REF_GET_FIELD || kind > TARVOSA_REF_INVOKE_INTERFACE) {
    tarvosaException_throwInternalError(ct,
                                        tarvosaString_format(ct, "bad reference kind %d", kind));
  }
  // The split into fields and methods leans on the order of the reference kinds, in which the four
  // field kinds come first and end with TARVOSA_REF_PUT_STATIC.
  MemberSearch s = {memberName,
                    caller,
                    kind <= TARVOSA_REF_PUT_STATIC,
                    kind == TARVOSA_REF_GET_STATIC || kind == TARVOSA_REF_PUT_STATIC ||
                        kind == TARVOSA_REF_INVOKE_STATIC,
                    NULL,
                    NULL};
  // Special calls and constructors are looked up in the named class alone, through its method list
  // and its method table; superclasses and interfaces are not walked.
  int32_t supers = kind != TARVOSA_REF_INVOKE_SPECIAL && kind != TARVOSA_REF_NEW_INVOKE_SPECIAL;
  tarvosaGC_pushRoot(ct, memberName);
  tarvosaGC_pushRoot(ct, caller);
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject found = tarvosaMHN_findMember(ct, &s, cls, supers);
  if (found == NULL) throwNotFound(ct, &s, cls);
  tarvosaMHN_initMemberName(ct, found, memberName, s.field, kind);
  // A table copy names the class or interface it was declared in. The class the search began with
  // is put back as clazz, so the MemberName refers to the class whose table holds the method.
  if (!s.field && tarvosaMHN_isInheritedMethod(found))
    tarvosaMethodHandle_setRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_CLAZZ, cls);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return memberName;
}

// ---- getMembers -----------------------------------------------------------------------------

struct MemberList {
  // A NULL matchName or matchSignature fits any text, and a NULL caller switches the access check
  // off. results holds MemberNames the caller created, which are filled in place.
  TarvosaObject cls, matchName, matchSignature, caller, results;
  // count runs over all matches, including those skipped and those for which results has no room.
  int32_t matchFlags, skip, count;
};

static int32_t stringMatches(TarvosaThreadContext* ct, TarvosaUTF8 text, TarvosaObject wanted) {
  return wanted == NULL || tarvosaUTF8_compareWithString(ct, text, wanted) == 0;
}

static void tarvosaMHN_collectMember(TarvosaThreadContext* ct, MemberList* l, TarvosaObject member,
                                     int32_t field) {
  tarvosaScheduler_poll(ct);
  if (l->caller != NULL && !tarvosaClass_isMemberAccessible(ct, member, l->caller)) return;
  if (!field && nameIs(ct, member, "<clinit>")) return;
  // One shared bit is enough to pass; not all of matchFlags must be present. A mask of IS_FIELD
  // (0x40000) lets fields through and drops methods and constructors, and a mask of 0 turns the
  // filter off.
  if (l->matchFlags != 0 && (tarvosaMHN_memberFlags(ct, member, field, 0) & l->matchFlags) == 0)
    return;
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  if (!stringMatches(ct, name, l->matchName) || !stringMatches(ct, descriptor, l->matchSignature))
    return;
  // With skip 2 and three result slots, matches 0 and 1 give a negative index and are just
  // counted, matches 2 to 4 go to slots 0 to 2, and match 5 is counted without being stored.
  int32_t at = l->count - l->skip;
  if (at >= 0 && at < tarvosaArray_length(l->results)) {
    TarvosaObject memberName = tarvosaArray_getRef(l->results, at);
    if (memberName == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
    tarvosaMHN_initMemberName(ct, member, memberName, field, 0);
  }
  l->count++;
}

extern "C" int32_t Tar_java_lang_invoke_MethodHandleNatives_getMembers(
    TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject matchName,
    TarvosaObject matchSignature, int32_t matchFlags, TarvosaObject caller, int32_t skip,
    TarvosaObject results) {
  if (cls == NULL || results == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaGC_pushRoot(ct, cls);
  tarvosaGC_pushRoot(ct, matchName);
  tarvosaGC_pushRoot(ct, matchSignature);
  tarvosaGC_pushRoot(ct, caller);
  tarvosaGC_pushRoot(ct, results);
  MemberList l = {cls, matchName, matchSignature, caller, results, matchFlags, skip, 0};
  // Methods come before fields and share one count, so skip runs across both lists. Superclasses
  // and interfaces are not visited: the members listed are those of cls itself.
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m))
    tarvosaMHN_collectMember(ct, &l, m, 0);
  for (TarvosaObject f = tarvosaClass_firstField(cls); f != NULL; f = tarvosaClass_nextMember(f))
    tarvosaMHN_collectMember(ct, &l, f, 1);
  for (int32_t i = 0; i < 5; i++) tarvosaGC_popRoot(ct);
  // The number of matches past the skipped ones, which can be larger than results: six matches
  // with skip 2 return 4 even if there are three slots, which tells the caller that one is left to
  // fetch.
  return l.count - skip;
}

// ---- Fields in the Unsafe scheme ------------------------------------------------------------

// The field record of a resolved MemberName, NULL when there is none.
static TarvosaObject fieldOf(TarvosaThreadContext* ct, TarvosaObject memberName) {
  return memberName == NULL ? NULL : featureOf(ct, memberName);
}

extern "C" int64_t Tar_java_lang_invoke_MethodHandleNatives_objectFieldOffset(
    TarvosaThreadContext* ct, TarvosaObject memberName) {
  TarvosaObject field = fieldOf(ct, memberName);
  return field == NULL ? -1 : static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE));
}

extern "C" int64_t Tar_java_lang_invoke_MethodHandleNatives_staticFieldOffset(
    TarvosaThreadContext* ct, TarvosaObject memberName) {
  // A static field is identified by a key instead of an offset. It has meaning together with the
  // base from staticFieldBase, and getMemberVMInfo reports the same key.
  TarvosaObject field = fieldOf(ct, memberName);
  return field == NULL ? -1 : tarvosaResources_keyOf(field);
}

extern "C" void Tar_sun_misc_Unsafe_registerNatives(TarvosaThreadContext* ct);

extern "C" TarvosaObject Tar_java_lang_invoke_MethodHandleNatives_staticFieldBase(
    TarvosaThreadContext* ct, TarvosaObject memberName) {
  // All static fields share one base object, so the MemberName plays no part; the key from
  // staticFieldOffset tells the fields apart. The Unsafe registration runs before the base is read
  // from the VM.
  TARVOSA_UNUSED(memberName);
  Tar_sun_misc_Unsafe_registerNatives(ct);
  return ct->vm->unsafeStaticBase;
}

// What MemberName's consistency check reads: {Long vmindex, vmtarget}. A field gives its offset
// and declaring class; a method its table index (-1 for a static or direct call) and the
// MemberName itself.
extern "C" TarvosaObject Tar_java_lang_invoke_MethodHandleNatives_getMemberVMInfo(
    TarvosaThreadContext* ct, TarvosaObject memberName) {
  TarvosaObject member = fieldOf(ct, memberName);
  if (member == NULL) return NULL;
  int64_t index;
  TarvosaObject target;
  if (flagsOf(ct, memberName) & IS_FIELD) {
    index = (tarvosaClass_memberFlags(member) & ACC_STATIC)
                ? tarvosaResources_keyOf(member)
                : static_cast<int32_t>(tarvosaClass_wordAt(member, TARVOSA_FIELD_VALUE));
    target = tarvosaClass_memberClass(member);
  } else {
    int32_t kind = (flagsOf(ct, memberName) >> REFERENCE_KIND_SHIFT) & REFERENCE_KIND_MASK;
    int32_t dispatched = kind == TARVOSA_REF_INVOKE_VIRTUAL || kind == TARVOSA_REF_INVOKE_INTERFACE;
    index = dispatched ? tarvosaClass_methodTableIndex(member) : -1;
    target = memberName;
  }
  // The array and the boxed Long are both allocated below, so the target is rooted first and the
  // array as soon as it exists.
  tarvosaGC_pushRoot(ct, target);
  TarvosaObject info =
      tarvosaInterpreter_newArray(ct, 2, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  tarvosaGC_pushRoot(ct, info);
  TarvosaObject boxed = tarvosaReflect_boxLong(ct, index);
  if (boxed == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaArray_setRef(ct, info, 0, boxed);
  tarvosaArray_setRef(ct, info, 1, target);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return info;
}

// ---- Call sites and constants ---------------------------------------------------------------

extern "C" void Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetNormal(
    TarvosaThreadContext* ct, TarvosaObject site, TarvosaObject target) {
  if (site == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaMethodHandle_setRef(ct, site, TARVOSA_SLOT_CALL_SITE_TARGET, target);
}

extern "C" void Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetVolatile(
    TarvosaThreadContext* ct, TarvosaObject site, TarvosaObject target) {
  Tar_java_lang_invoke_MethodHandleNatives_setCallSiteTargetNormal(ct, site, target);
}

extern "C" void Tar_java_lang_invoke_MethodHandleNatives_registerNatives(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

// No VM constant is offered: the class library's defaults stand.
extern "C" int32_t Tar_java_lang_invoke_MethodHandleNatives_getConstant(TarvosaThreadContext* ct,
                                                                        int32_t which) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(which);
  return 0;
}

extern "C" int32_t Tar_java_lang_invoke_MethodHandleNatives_getNamedCon(TarvosaThreadContext* ct,
                                                                        int32_t which,
                                                                        TarvosaObject box) {
  // The box is tested for null before its class is read, and its class before its length is taken.
  if (which < 0 || box == NULL ||
      tarvosaObject_class(box) != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY) ||
      tarvosaArray_length(box) != 1) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "i<0 or box not Object[1]");
  }
  // Whatever the index, the box gets a null name and the value is 0: no named constant is offered.
  tarvosaArray_setRef(ct, box, 0, NULL);
  return 0;
}
