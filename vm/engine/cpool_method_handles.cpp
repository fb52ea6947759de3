// Constant pools, java.lang.invoke side: MethodHandle and MethodType constants, the MethodType of
// a method reference, and the operands of an invokedynamic bootstrap.
#include <string.h>

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/method_handles.h"
#include "tarvosa/reflect.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Bootstrap entry (a short[] of the class's bootstrap methods): element 0 the MethodHandle
// index, then the static arguments' indexes.
static constexpr int32_t BOOTSTRAP_HANDLE = 0;
// Doubles as the size of the entry's head: an entry's length less this value is its number of
// static arguments.
static constexpr int32_t BOOTSTRAP_FIRST_ARGUMENT = 1;

// Bridges the two ways of failing here: the resolve functions return a code with the error
// recorded in ct, while the invokedynamic side throws. Callers carry on as if the step had
// succeeded, so they rely on the throw leaving them.
static void throwOnError(TarvosaThreadContext* ct, int32_t code) {
  if (code != 0) tarvosaException_throw(ct, tarvosaError_toException(ct));
}

// ---- MethodHandle constants -----------------------------------------------------------------

static int32_t checkHandleTarget(TarvosaThreadContext* ct, int32_t kind, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  int32_t init = tarvosaUTF8_compareCString(ct, name, "<init>") == 0;
  int32_t clinit = tarvosaUTF8_compareCString(ct, name, "<clinit>") == 0;
  // Kind and name must agree both ways: only a constructor kind may name <init>, and the other
  // kinds may name neither initialiser.
  if (kind == TARVOSA_REF_NEW_INVOKE_SPECIAL && !init) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "executable must be <init>");
  }
  if (kind != TARVOSA_REF_NEW_INVOKE_SPECIAL && (init || clinit)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT,
                            "executable must not be <init> nor <clinit>");
  }
  return 0;
}

// The member a MethodHandle constant names, resolved and checked; *ref its reference entry.
static int32_t handleMember(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                            TarvosaObject* member, int32_t* kind, int32_t* ref) {
  // The raw word packs the kind in its high half and the pool index of the member reference in its
  // low half: 0x0006002A is kind 6 and entry 42.
  TarvosaWord raw = tarvosaCPool_raw(pool, index);
  *kind = static_cast<int32_t>(raw >> 16);
  *ref = static_cast<int32_t>(raw & 0xFFFF);
  if (*kind < TARVOSA_REF_GET_FIELD || *kind > TARVOSA_REF_INVOKE_INTERFACE)
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal MethodHandle kind");
  // The range tests here and in handleType need the kinds in order, with the field kinds first and
  // TARVOSA_REF_PUT_STATIC the last of them.
  if (*kind <= TARVOSA_REF_PUT_STATIC)
    return tarvosaCPool_resolveMemberRef(ct, TARVOSA_MEMBER_KIND_FIELD, pool, *ref, member);
  // For methods, the tag of the referenced entry selects what to resolve, not the handle's kind.
  int32_t refKind = tarvosaCPool_getTag(pool, *ref);
  int32_t code = tarvosaCPool_resolveMemberRef(ct, refKind, pool, *ref, member);
  // The name check reads the member, so it runs only once resolution has succeeded.
  return code != 0 ? code : checkHandleTarget(ct, *kind, *member);
}

// The type linkMethodHandleConstant takes: a field's Class, else the MethodType of the method's
// descriptor (of the reference's own descriptor for a signature-polymorphic method).
static int32_t handleType(TarvosaThreadContext* ct, TarvosaObject pool, int32_t kind,
                          TarvosaObject member, int32_t ref, TarvosaObject* type) {
  TarvosaUTF8 name, descriptor;
  // MethodHandle.invokeExact, for example, is declared to take Object[] and return Object, but a
  // reference to it with descriptor (I)V must yield the type (I)V. The member's own signature
  // would lose that.
  if (kind > TARVOSA_REF_PUT_STATIC && tarvosaInterpreter_isSignaturePolymorphic(member))
    tarvosaCPool_memberRefNameAndType(ct, pool, ref, &name, &descriptor);
  else tarvosaClass_getMemberNameAndSignature(ct, member, &name, &descriptor);
  // Descriptors name classes by text only, so they are looked up on behalf of the class that owns
  // the pool, not the member's class.
  TarvosaObject owner = tarvosaObject_class(pool);
  if (kind > TARVOSA_REF_PUT_STATIC)
    return tarvosaMethodHandle_methodTypeFromSignature(ct, owner, descriptor, type);
  // A field descriptor holds a single type, so parsing starts at its first character and the
  // advanced position is not needed afterwards.
  int32_t position = 0;
  return tarvosaMethodHandle_classFromSignature(ct, owner, descriptor, &position, type);
}

// Field handles are MethodHandles too, made by the same upcall with the field's type.
int32_t tarvosaMethodHandle_resolveConstant(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index, TarvosaObject* handle) {
  *handle = NULL;
  if (!tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_METHOD_HANDLE)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad MethodHandle entry");
  }
  // A resolved entry holds the handle itself, so later calls get the same object and make no
  // upcall.
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *handle = tarvosaCPool_resolvedRef(pool, index);
    return 0;
  }
  TarvosaObject member = NULL, type = NULL, name = NULL;
  int32_t kind = 0, ref = 0;
  int32_t code = handleMember(ct, pool, index, &member, &kind, &ref);
  if (code != 0) return code;
  // Building the type, interning the name and the upcall can all allocate, so pool, member and
  // type are rooted until the end.
  tarvosaGC_pushRoot(ct, pool);
  tarvosaGC_pushRoot(ct, member);
  code = handleType(ct, pool, kind, member, ref, &type);
  // Rooted even when handleType failed and type is NULL, so that the three pops below balance on
  // both outcomes.
  tarvosaGC_pushRoot(ct, type);
  TarvosaUTF8 memberName, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, member, &memberName, &descriptor);
  // Skipped after an earlier failure, which keeps the first error recorded in ct from being
  // replaced.
  if (code == 0 && tarvosaCPool_internUTF8(ct, memberName, &name) != 0) {
    code = tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            "failed to alloc Java String for MethodHandle name");
  }
  if (code == 0) {
    // The five arguments go on the operand stack in the order linkMethodHandleConstant declares
    // them: caller class, kind, defining class, name, type. The upcall leaves its result there for
    // the pop that follows.
    tarvosaInterpreter_pushRef(ct, tarvosaObject_class(pool));
    tarvosaInterpreter_pushInt(ct, kind);
    // The class comes from the resolved member, so for an inherited method it is the declaring
    // class and not the one the reference names.
    tarvosaInterpreter_pushRef(ct, tarvosaClass_memberClass(member));
    tarvosaInterpreter_pushRef(ct, name);
    tarvosaInterpreter_pushRef(ct, type);
    tarvosaMethodHandle_upcall(ct, TARVOSA_SLOT_LINK_METHOD_HANDLE_CONSTANT);
    *handle = tarvosaInterpreter_popRef(ct);
    // Stored only on success; after an error code the entry stays unresolved and *handle stays
    // NULL.
    tarvosaCPool_setResolved(ct, pool, index, *handle);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return code;
}

// ---- MethodType constants and method-reference types ----------------------------------------

int32_t tarvosaMethodHandle_resolveTypeConstant(TarvosaThreadContext* ct, TarvosaObject pool,
                                                int32_t index, TarvosaObject* type) {
  *type = NULL;
  if (!tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_METHOD_TYPE)) {
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad MethodType entry");
  }
  // As with handles, the first successful resolution is stored in the entry and answered from then
  // on.
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *type = tarvosaCPool_resolvedRef(pool, index);
    return 0;
  }
  // The raw word of an unresolved MethodType entry is the index of its descriptor text in the same
  // pool; pool and index together make the UTF8 reference.
  TarvosaUTF8 descriptor = {pool, static_cast<int32_t>(tarvosaCPool_raw(pool, index))};
  tarvosaGC_pushRoot(ct, pool);
  int32_t code =
      tarvosaMethodHandle_methodTypeFromSignature(ct, tarvosaObject_class(pool), descriptor, type);
  if (code == 0) tarvosaCPool_setResolved(ct, pool, index, *type);
  tarvosaGC_popRoot(ct);
  return code;
}

TarvosaObject tarvosaMethodHandle_typeOfRef(TarvosaThreadContext* ct, TarvosaObject pool,
                                            int32_t index) {
  TarvosaUTF8 name, descriptor;
  // Only the reference's name and descriptor are read; the member itself is not resolved. Nothing
  // is stored in the pool here, so a caller that wants to keep the type must do so itself.
  tarvosaCPool_memberRefNameAndType(ct, pool, index, &name, &descriptor);
  TarvosaObject type = NULL;
  throwOnError(ct, tarvosaMethodHandle_methodTypeFromSignature(ct, tarvosaObject_class(pool),
                                                               descriptor, &type));
  return type;
}

// ---- invokedynamic --------------------------------------------------------------------------

// A static argument as linkCallSite takes it: numbers boxed, references as they are.
static TarvosaObject staticArgument(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  // The push leaves the constant on the operand stack and answers its tag. Each case must pop
  // exactly that width, one slot for int and float or two for long and double, or the array below
  // would no longer be where pushStaticArguments expects it.
  int32_t tag = tarvosaCPool_push(ct, pool, index);
  switch (tag) {
    case TARVOSA_CONSTANT_INTEGER:
      return tarvosaReflect_boxInt(ct, tarvosaInterpreter_popInt(ct));
    case TARVOSA_CONSTANT_FLOAT: {
      // The slot holds the float's bit pattern, so it is copied and not converted: 0x3F800000
      // becomes 1.0f, where a cast would give 1065353216.
      uint32_t bits = static_cast<uint32_t>(tarvosaInterpreter_popInt(ct));
      float f;
      memcpy(&f, &bits, sizeof f);
      return tarvosaReflect_boxFloat(ct, f);
    }
    case TARVOSA_CONSTANT_LONG:
      return tarvosaReflect_boxLong(ct, tarvosaInterpreter_popLong(ct));
    case TARVOSA_CONSTANT_DOUBLE: {
      uint64_t bits = static_cast<uint64_t>(tarvosaInterpreter_popLong(ct));
      double d;
      memcpy(&d, &bits, sizeof d);
      return tarvosaReflect_boxDouble(ct, d);
    }
    // The remaining loadable constants, such as strings, classes, method types and method handles,
    // are single references.
    default:
      return tarvosaInterpreter_popRef(ct);
  }
}

// The static arguments' array is pushed first and filled in place, so it stays rooted.
static void pushStaticArguments(TarvosaThreadContext* ct, TarvosaObject pool, TarvosaObject entry) {
  // An entry of length 3 has two static arguments; one of length 1 has none and still pushes an
  // empty array.
  int32_t count = tarvosaArray_length(entry) - BOOTSTRAP_FIRST_ARGUMENT;
  tarvosaGC_pushRoot(ct, entry);
  TarvosaObject array = tarvosaInterpreter_newArray(
      ct, count, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  tarvosaGC_popRoot(ct);
  tarvosaInterpreter_pushRef(ct, array);
  // Remembers the array's slot, since staticArgument pushes and pops above it while the loop runs.
  int32_t at = ct->stackTop - 1;
  for (int32_t i = 0; i < count; i++) {
    // Pool indexes are unsigned 16-bit values in a short[]; reading them as char keeps 40000 from
    // turning into -25536.
    int32_t index = static_cast<int32_t>(tarvosaArray_getChar(entry, BOOTSTRAP_FIRST_ARGUMENT + i));
    TarvosaObject value = staticArgument(ct, pool, index);
    if (value == NULL) tarvosaException_throwOutOfMemoryError(ct);
    // The array is taken from its stack slot each time, because boxing the value may have
    // allocated since the last round.
    tarvosaArray_setRef(ct, tarvosaGC_toBlock(ct->stackBase[at]), i, value);
  }
}

// The pool and its bootstrap entries stay alive with the class of the calling method.
void tarvosaMethodHandle_pushInvokeDynamic(TarvosaThreadContext* ct, TarvosaObject pool,
                                           int32_t index) {
  // On return the operand stack holds, from the bottom up, the bootstrap handle, the name, the
  // MethodType and the array of static arguments.
  TarvosaObject owner = tarvosaObject_class(pool);
  // The bootstrap index in the entry has meaning only against the methods array of the class this
  // pool belongs to, so a mismatch ends the VM instead of linking with another class's entry.
  if (tarvosaClass_cpool(owner) != pool) {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "bootstrap methods array out of sync with CPool due to replaced class");
  }
  TarvosaWord raw = tarvosaCPool_raw(pool, index);
  TarvosaObject methods = tarvosaClass_objectAt(owner, TARVOSA_CLASS_BOOTSTRAP_METHODS);
  // The high half selects the bootstrap entry and the low half the NameAndType: 0x0002001F is
  // entry 2 with NameAndType 31.
  int32_t which = static_cast<int32_t>(raw >> 16);
  // With two bootstrap methods, 0 and 1 pass and 2 is a class format error, as is a class that has
  // none.
  if (methods == NULL || which >= tarvosaArray_length(methods)) {
    throwOnError(ct, tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT,
                                           "bad bootstrap method in '%C'", owner));
  }
  TarvosaObject entry = tarvosaArray_getRef(methods, which);
  int32_t handle = static_cast<int32_t>(tarvosaArray_getChar(entry, BOOTSTRAP_HANDLE));
  // Checked before the push, which also accepts other kinds of constant.
  if (!tarvosaCPool_hasTag(pool, handle, TARVOSA_CONSTANT_METHOD_HANDLE))
    throwOnError(ct, tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "bad MethodHandle entry"));
  tarvosaCPool_push(ct, pool, handle);
  TarvosaUTF8 name, descriptor;
  tarvosaCPool_getNameAndType(ct, pool, static_cast<int32_t>(raw & 0xFFFF), &name, &descriptor);
  TarvosaObject nameString = NULL, type = NULL;
  throwOnError(ct, tarvosaCPool_internUTF8(ct, name, &nameString));
  // Pushed before the type is built, so the stack keeps the string reachable during that
  // allocation.
  tarvosaInterpreter_pushRef(ct, nameString);
  throwOnError(ct, tarvosaMethodHandle_methodTypeFromSignature(ct, owner, descriptor, &type));
  tarvosaInterpreter_pushRef(ct, type);
  pushStaticArguments(ct, pool, entry);
}
