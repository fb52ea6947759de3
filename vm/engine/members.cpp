// Field and invoke instructions: members named through the current constant pool, the checks in
// their order with their exceptions, loads and stores of instance and static fields, and the
// selection of the implementation that a call reaches (method table, interface table).
#include "tarvosa/array.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/method_handles.h"

// Resolution kind of invokespecial and invokestatic: the entry's own tag (method or interface
// method), read only when the entry is not resolved yet.
constexpr int32_t KIND_OF_ENTRY = 0;

static const char* const EXPECTED_INSTANCE_FIELD = "Expected non-static field %Q";
static const char* const EXPECTED_STATIC_FIELD = "Expected static field %Q";
static const char* const EXPECTED_INSTANCE_METHOD = "Expected non-static method %Q";
static const char* const EXPECTED_STATIC_METHOD = "Expected static method %Q";

// ---- Member lookup -------------------------------------------------------------------------

// The member of an entry that holds none yet, from the resolver; a failure is thrown.
static TarvosaObject resolveAt(TarvosaThreadContext* ct, int32_t kind, int32_t index) {
  if (kind == KIND_OF_ENTRY) kind = tarvosaCPool_getTag(ct->cpool, index);
  TarvosaObject member = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaCPool_resolveMemberRefChecked(ct, kind, ct->cpool, index, &member));
  return member;
}

// The member that a resolved entry holds (a field record, or a method's wrapper); NULL for an
// entry not resolved, or a signature-polymorphic method, which keeps its raw form.
static inline TarvosaObject resolvedMember(TarvosaThreadContext* ct, int32_t kind, int32_t index) {
  TarvosaWord raw;
  TarvosaObject ref;
  if (!tarvosaArray_getSlot(ct->heap, ct->cpool, index, &raw, &ref)) return NULL;
  return kind == TARVOSA_MEMBER_KIND_FIELD ? ref
                                           : tarvosaClass_objectAt(ref, TARVOSA_WRAPPER_METHOD);
}

static inline TarvosaObject memberAt(TarvosaThreadContext* ct, int32_t kind, int32_t index) {
  TarvosaObject member = resolvedMember(ct, kind, index);
  return member != NULL ? member : resolveAt(ct, kind, index);
}

static TarvosaObject currentMethod(TarvosaThreadContext* ct) {
  return tarvosaFrame_method(ct, ct->frameIndex);
}

// The declaring class of a static member, initialised first when it is not; 0 when its
// initialisation failed.
static inline int32_t classReady(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaObject cls = tarvosaClass_memberClass(member);
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZED) return 1;
  return tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
}

// ---- Exceptions ----------------------------------------------------------------------------

[[noreturn]] static void throwIncompatible(TarvosaThreadContext* ct, const char* format,
                                           TarvosaObject member) {
  tarvosaException_throwIncompatibleClassChangeError(ct, tarvosaString_format(ct, format, member));
}

[[noreturn]] static void throwNullField(TarvosaThreadContext* ct, TarvosaObject field) {
  tarvosaException_throwNullPointerException(ct, tarvosaString_format(ct, "<null>.%N", field));
}

[[noreturn]] static void throwNullReceiver(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaException_throwNullPointerException(ct, tarvosaString_format(ct, "<null>.%M", method));
}

// ---- Field values --------------------------------------------------------------------------

static inline int32_t typeIdOf(uint32_t fieldFlags) {
  return static_cast<int32_t>(fieldFlags >> TARVOSA_FIELD_TYPE_SHIFT);
}
// long and double: type ids whose low two bits are 3.
static inline int32_t isTwoSlot(int32_t typeId) { return (typeId & 3) == 3; }

// The word that holds byte offset d of an instance field: word d / 4, through the block tree.
static inline TarvosaWord* fieldWord(TarvosaObject object, uint32_t offset) {
  return tarvosaGC_fieldAddress(object, static_cast<int32_t>(offset / 4));
}

// A loaded reference goes onto the stack with its map entry; a no-heap thread may not take one
// that points into the heap.
static inline void pushLoadedRef(TarvosaThreadContext* ct, TarvosaObject ref) {
  if (ct->noHeap) tarvosaInterpreter_checkHeapAccess(ct, ref);
  tarvosaInterpreter_pushRef(ct, ref);
}

// Null and heap values (allocation-area byte 0) may be stored anywhere; the memory-area rule
// decides for values of immortal and scoped memory.
static inline void checkStore(TarvosaThreadContext* ct, TarvosaObject holder, TarvosaObject value) {
  if (value != NULL && tarvosaGC_areaIndexOf(value) != 0)
    tarvosaInterpreter_checkAssignmentOrThrow(ct, holder, value);
}

// Drops n operand slots with their map entries.
static inline void dropOperands(TarvosaThreadContext* ct, int32_t n) {
  for (; n > 0; n--) ct->refMap[--ct->stackTop] = 0;
}

static void pushInstanceField(TarvosaThreadContext* ct, TarvosaObject object, uint32_t offset,
                              int32_t typeId) {
  TarvosaWord* word = fieldWord(object, offset);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(word) + offset % 4;
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      tarvosaInterpreter_pushInt(ct, *reinterpret_cast<const int8_t*>(bytes));
      return;
    case TYPE_ID_CHAR:
      tarvosaInterpreter_pushInt(ct, *reinterpret_cast<const uint16_t*>(bytes));
      return;
    case TYPE_ID_SHORT:
      tarvosaInterpreter_pushInt(ct, *reinterpret_cast<const int16_t*>(bytes));
      return;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(*word));
      return;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      TARVOSA_ASSERT((reinterpret_cast<uintptr_t>(word) & 7) == 0);
      tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(word[0]));
      tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(word[1]));
      return;
    case TYPE_ID_REFERENCE:
      pushLoadedRef(ct, tarvosaGC_toBlock(*word));
      return;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// value points at the value's slots on the operand stack (low word first).
static void storeInstanceField(TarvosaThreadContext* ct, TarvosaObject object, uint32_t offset,
                               int32_t typeId, const TarvosaWord* value) {
  TarvosaWord* word = fieldWord(object, offset);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(word) + offset % 4;
  switch (typeId) {
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      *bytes = static_cast<uint8_t>(value[0]);
      return;
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      *reinterpret_cast<uint16_t*>(bytes) = static_cast<uint16_t>(value[0]);
      return;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      *word = value[0];
      return;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      TARVOSA_ASSERT((reinterpret_cast<uintptr_t>(word) & 7) == 0);
      tarvosaMisc_store64(word, value[0], value[1]);
      return;
    case TYPE_ID_REFERENCE: {
      TarvosaObject ref = tarvosaGC_toBlock(value[0]);
      checkStore(ct, object, ref);
      tarvosaGC_storeRef(ct, word, ref);
      return;
    }
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// ---- Field instructions --------------------------------------------------------------------

// The loop has popped the object: it is held as a root while the entry is resolved.
void tarvosaInterpreter_getfield(TarvosaThreadContext* ct, int32_t index, TarvosaObject object) {
  TarvosaObject field = resolvedMember(ct, TARVOSA_MEMBER_KIND_FIELD, index);
  if (field == NULL) {
    tarvosaGC_pushRoot(ct, object);
    field = resolveAt(ct, TARVOSA_MEMBER_KIND_FIELD, index);
    tarvosaGC_popRoot(ct);
  }
  if (object == NULL) throwNullField(ct, field);
  uint32_t flags = tarvosaClass_memberFlags(field);
  if (flags & ACC_STATIC) throwIncompatible(ct, EXPECTED_INSTANCE_FIELD, field);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.fieldAccess(ct);
  pushInstanceField(ct, object, tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE), typeIdOf(flags));
}

// The object and the value stay on the stack, rooted, until the store is done.
void tarvosaInterpreter_putfield(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject field = memberAt(ct, TARVOSA_MEMBER_KIND_FIELD, index);
  uint32_t flags = tarvosaClass_memberFlags(field);
  int32_t typeId = typeIdOf(flags);
  int32_t valueSlots = isTwoSlot(typeId) ? 2 : 1;
  int32_t objectSlot = ct->stackTop - valueSlots - 1;
  TarvosaObject object = tarvosaGC_toBlock(ct->stackBase[objectSlot]);
  if (object == NULL) throwNullField(ct, field);
  if (flags & ACC_STATIC) throwIncompatible(ct, EXPECTED_INSTANCE_FIELD, field);
  if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.fieldModification(ct);
  storeInstanceField(ct, object, tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE), typeId,
                     ct->stackBase + objectSlot + 1);
  dropOperands(ct, valueSlots + 1);
}

// A static field keeps its value in its record: the value word holds a one-word value and the
// low word of a long or double, the reference word the high word or a reference.

// The field at index, checked to be static, its class initialised; NULL when the initialisation
// failed.
static inline TarvosaObject staticField(TarvosaThreadContext* ct, int32_t index, int32_t* typeId) {
  TarvosaObject field = memberAt(ct, TARVOSA_MEMBER_KIND_FIELD, index);
  uint32_t flags = tarvosaClass_memberFlags(field);
  if (!(flags & ACC_STATIC)) throwIncompatible(ct, EXPECTED_STATIC_FIELD, field);
  *typeId = typeIdOf(flags);
  return classReady(ct, field) ? field : NULL;
}

void tarvosaInterpreter_getstatic(TarvosaThreadContext* ct, int32_t index) {
  int32_t typeId;
  TarvosaObject field = staticField(ct, index, &typeId);
  if (field == NULL) return;
  if (typeId == TYPE_ID_REFERENCE) {
    pushLoadedRef(ct, tarvosaClass_objectAt(field, TARVOSA_FIELD_VALUE_HIGH));
    return;
  }
  tarvosaInterpreter_pushInt(ct,
                             static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE)));
  if (isTwoSlot(typeId)) {
    tarvosaInterpreter_pushInt(
        ct, static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE_HIGH)));
  }
}

void tarvosaInterpreter_putstatic(TarvosaThreadContext* ct, int32_t index) {
  int32_t typeId;
  TarvosaObject field = staticField(ct, index, &typeId);
  if (field == NULL) return;
  if (typeId == TYPE_ID_REFERENCE) {
    TarvosaObject value = tarvosaGC_toBlock(ct->stackBase[ct->stackTop - 1]);
    checkStore(ct, NULL, value);
    tarvosaGC_setRefField(ct, field, TARVOSA_FIELD_VALUE_HIGH, value);
    dropOperands(ct, 1);
    return;
  }
  if (isTwoSlot(typeId)) {
    TarvosaWord high = static_cast<TarvosaWord>(tarvosaInterpreter_popInt(ct));
    tarvosaGC_setField(field, TARVOSA_FIELD_VALUE_HIGH, high);
  }
  tarvosaGC_setField(field, TARVOSA_FIELD_VALUE,
                     static_cast<TarvosaWord>(tarvosaInterpreter_popInt(ct)));
}

// ---- Invoke instructions -------------------------------------------------------------------

// The receiver of a call of an instance method whose arguments (slots, receiver not counted) are
// pushed: the lowest argument slot.
static inline TarvosaObject receiverBelow(TarvosaThreadContext* ct, int32_t slots) {
  return tarvosaGC_toBlock(ct->stackBase[ct->stackTop - slots - 1]);
}

// The method that a call of a signature-polymorphic method reaches; an appendix that comes back
// is pushed as one more argument.
static TarvosaObject polymorphicTarget(TarvosaThreadContext* ct, TarvosaObject method,
                                       int32_t index) {
  TarvosaObject appendix = NULL;
  TarvosaObject target =
      tarvosaMethodHandle_invokePolymorphic(ct, currentMethod(ct), method, index, &appendix);
  if (appendix != NULL) tarvosaInterpreter_pushRef(ct, appendix);
  return target;
}

void tarvosaInterpreter_invokevirtual(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject method = memberAt(ct, TARVOSA_MEMBER_KIND_METHOD, index);
  if (tarvosaClass_memberFlags(method) & ACC_STATIC)
    throwIncompatible(ct, EXPECTED_INSTANCE_METHOD, method);
  int32_t slots = tarvosaClass_methodArgSlots(ct, method);
  TarvosaObject target;
  if (slots == TARVOSA_ARG_SLOTS_POLYMORPHIC) {
    target = polymorphicTarget(ct, method, index);
  } else {
    TarvosaObject receiver = receiverBelow(ct, slots);
    if (receiver == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
    target = tarvosaInterpreter_selectVirtual(ct, receiver, method);
    // An empty table slot: the receiver's class has no implementation.
    if (target == NULL)
      tarvosaException_throw(ct, tarvosaInterpreter_newAbstractMethodError(ct, method, receiver));
  }
  tarvosaInterpreter_invoke(ct, target, 1, 0);
}

// No selection: the resolved method itself runs.
void tarvosaInterpreter_invokespecial(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject method = memberAt(ct, KIND_OF_ENTRY, index);
  if (tarvosaClass_memberFlags(method) & ACC_STATIC)
    throwIncompatible(ct, EXPECTED_INSTANCE_METHOD, method);
  TarvosaObject receiver = receiverBelow(ct, tarvosaClass_methodArgSlots(ct, method));
  if (receiver == NULL) throwNullReceiver(ct, method);
  // Object's constructor does nothing: the object becomes finalizable as it is called.
  if (tarvosaInterpreter_isObjectConstructor(ct, method) &&
      tarvosaInterpreter_registerFinalizable(ct, receiver) == 0) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  tarvosaInterpreter_invoke(ct, method, 1, 0);
}

void tarvosaInterpreter_invokestatic(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject method = memberAt(ct, KIND_OF_ENTRY, index);
  if (!(tarvosaClass_memberFlags(method) & ACC_STATIC))
    throwIncompatible(ct, EXPECTED_STATIC_METHOD, method);
  TarvosaObject target = tarvosaInterpreter_isSignaturePolymorphic(method)
                             ? polymorphicTarget(ct, method, index)
                             : method;
  if (!classReady(ct, target)) return;
  tarvosaInterpreter_invoke(ct, target, 1, 0);
}

// A method of java/lang/Object named through an interface (toString, hashCode, ...) resolves to
// Object's method: it is selected through the method table, as every class implements it.
void tarvosaInterpreter_invokeinterface(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject method = memberAt(ct, TARVOSA_MEMBER_KIND_INTERFACE_METHOD, index);
  if (tarvosaClass_memberFlags(method) & ACC_STATIC)
    throwIncompatible(ct, EXPECTED_INSTANCE_METHOD, method);
  TarvosaObject receiver = receiverBelow(ct, tarvosaClass_methodArgSlots(ct, method));
  if (receiver == NULL) throwNullReceiver(ct, method);
  TarvosaObject target = tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method);
  if (target == NULL) {
    tarvosaException_throwIncompatibleClassChangeError(
        ct, tarvosaString_format(ct, "Class %C does not implement the interface method %Q",
                                 tarvosaObject_class(receiver), method));
  }
  tarvosaInterpreter_invoke(ct, target, 1, 1);
}

void tarvosaInterpreter_invokedynamic(TarvosaThreadContext* ct, int32_t index,
                                      int32_t callSiteIndex) {
  TarvosaObject appendix = NULL;
  TarvosaObject target =
      tarvosaMethodHandle_callSiteTarget(ct, currentMethod(ct), index, callSiteIndex, &appendix);
  if (appendix != NULL) tarvosaInterpreter_pushRef(ct, appendix);
  tarvosaInterpreter_invoke(ct, target, 1, 0);
}

// ---- Selection -----------------------------------------------------------------------------

// Bits 20-31 of the flags: the method-table index, TARVOSA_METHOD_NO_TABLE_INDEX for a method
// that takes no part in dispatch. Indexes from 2048 on set bit 31, so the flags word is read
// unsigned.
static inline uint32_t tableIndexOf(TarvosaObject method) {
  return tarvosaClass_memberFlags(method) >> TARVOSA_METHOD_TABLE_INDEX_SHIFT;
}

// Receivers of the method's own class need no table: the method is their implementation.
TarvosaObject tarvosaInterpreter_selectVirtual(TarvosaThreadContext* ct, TarvosaObject receiver,
                                               TarvosaObject method) {
  TARVOSA_UNUSED(ct);
  TarvosaObject cls = tarvosaObject_class(receiver);
  uint32_t slot = tableIndexOf(method);
  if (slot == TARVOSA_METHOD_NO_TABLE_INDEX || cls == tarvosaClass_memberClass(method))
    return method;
  TarvosaObject table = tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
  return tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, static_cast<int32_t>(slot)));
}

TarvosaObject tarvosaInterpreter_selectVirtualOrInterface(TarvosaThreadContext* ct,
                                                          TarvosaObject receiver,
                                                          TarvosaObject method) {
  if (tableIndexOf(method) == TARVOSA_METHOD_NO_TABLE_INDEX) return method;
  if (tarvosaClass_isInterface(tarvosaClass_memberClass(method)))
    return tarvosaInterpreter_findInterfaceMethod(method, receiver);
  return tarvosaInterpreter_selectVirtual(ct, receiver, method);
}

// The index of iface's pair in impls, -1 when it has none. A contiguous array (nearly all) is
// scanned word by word, without the element walk.
static int32_t pairOf(TarvosaObject impls, TarvosaObject iface) {
  int32_t n = impls == NULL ? 0 : tarvosaArray_length(impls);
  TarvosaWord word = tarvosaGC_toWord(iface);
  if (n > 0 && tarvosaArray_depth(impls) == 0) {
    const TarvosaWord* words = tarvosaArray_elementsAddress(impls);
    for (int32_t i = 0; i + 1 < n; i += 2) {
      if (words[i] == word) return i;
    }
    return -1;
  }
  for (int32_t i = 0; i + 1 < n; i += 2) {
    if (tarvosaArray_getRef(impls, i) == iface) return i;
  }
  return -1;
}

// The receiver class's implements array holds pairs: an interface, then the array that maps the
// interface's method-table indexes to the wrappers of the class's implementations.
TarvosaObject tarvosaInterpreter_findInterfaceMethod(TarvosaObject method, TarvosaObject receiver) {
  TarvosaObject impls =
      tarvosaClass_objectAt(tarvosaObject_class(receiver), TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
  int32_t i = pairOf(impls, tarvosaClass_memberClass(method));
  if (i < 0) return NULL;
  TarvosaObject table = tarvosaArray_getRef(impls, i + 1);
  uint32_t slot = tableIndexOf(method);
  if (table == NULL || slot >= static_cast<uint32_t>(tarvosaArray_length(table))) return NULL;
  return tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, static_cast<int32_t>(slot)));
}

int32_t tarvosaInterpreter_isSignaturePolymorphic(TarvosaObject method) {
  return tarvosaClass_methodArgSlots(NULL, method) == TARVOSA_ARG_SLOTS_POLYMORPHIC;
}

int32_t tarvosaInterpreter_argumentSlotsWithReceiver(TarvosaObject method) {
  int32_t slots = tarvosaClass_methodArgSlots(NULL, method);
  return (tarvosaClass_memberFlags(method) & ACC_STATIC) ? slots : slots + 1;
}
