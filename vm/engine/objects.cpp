// Object and array creation, array element access and type checks for the interpreter and the
// rest of the VM, with the real-time rules: memory areas, store checks between areas, no-heap
// loads, finalizer registration and the per-thread allocation handler.
#include <stdio.h>

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// newarray's type codes are the type ids 4 (boolean) to 11 (long); the VM record keeps their
// array classes in that order.
constexpr int32_t NEWARRAY_FIRST_CODE = TYPE_ID_BOOLEAN;
constexpr int32_t NEWARRAY_LAST_CODE = TYPE_ID_LONG;
// A default ceiling priority goes into lock-word bits 25-31, above the area index byte.
constexpr int CEILING_SHIFT = TARVOSA_LOCK_CEILING_SHIFT + 8;
constexpr TarvosaWord AREA_INDEX_BYTE = 0xFF;
// javax.realtime.ScopeFinalizerNode: the next node and the finalizable object.
constexpr int32_t SCOPE_NODE_NEXT = 3;
constexpr int32_t SCOPE_NODE_OBJECT = 4;

// ---- Exceptions of this unit ------------------------------------------------------------------

[[noreturn]] static void throwArrayIsNull(TarvosaThreadContext* ct) {
  tarvosaException_throwNullPointerExceptionText(ct, "array is null");
}

static TarvosaObject newExceptionText(TarvosaThreadContext* ct, int slot, TarvosaObject message) {
  tarvosaGC_pushRoot(ct, message);
  TarvosaObject exception =
      tarvosaException_newException(ct, tarvosaVM_slotObject(ct->vm, slot), message);
  tarvosaGC_popRoot(ct);
  return exception;
}

// new of an abstract class or an interface; the class is loaded only when it happens.
[[noreturn]] static void throwInstantiationError(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject errorClass = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "java/lang/InstantiationError", &errorClass));
  tarvosaGC_pushRoot(ct, errorClass);
  TarvosaObject message = tarvosaString_format(ct, "%C", cls);
  tarvosaGC_popRoot(ct);
  tarvosaException_throwNew(ct, errorClass, message);
}

// ---- Checks -----------------------------------------------------------------------------------

void tarvosaInterpreter_checkArrayNotNull(TarvosaThreadContext* ct, TarvosaObject array) {
  if (array == NULL) throwArrayIsNull(ct);
}

// The index compared unsigned: a negative one is out of range too.
int32_t tarvosaInterpreter_checkArrayIndex(TarvosaThreadContext* ct, TarvosaObject array,
                                           int32_t index) {
  int32_t length = tarvosaArray_length(array);
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(length)) {
    tarvosaException_throwArrayIndexOutOfBoundsException(
        ct, tarvosaString_format(ct, "%d not in 0..%d", index, length - 1));
  }
  return length;
}

int32_t tarvosaInterpreter_checkArraySize(TarvosaThreadContext* ct, int32_t count) {
  if (count < 0) {
    tarvosaException_throwNegativeArraySizeException(ct, tarvosaString_format(ct, "%d", count));
  }
  return count;
}

// The memory area of an object, NULL for the heap (or when the area table has no entry).
static TarvosaObject areaOf(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaGC_areaOf(ct->heap, object);
}

// Whether ancestor is area itself or lies on its chain of parents. The chain is as deep as the
// scopes are nested, at most the 254 scoped areas.
static int isAncestorArea(TarvosaObject ancestor, TarvosaObject area) {
  for (int32_t i = 0; area != NULL && i < TARVOSA_MAX_AREAS; i++) {
    if (area == ancestor) return 1;
    area = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_PARENT));
  }
  return 0;
}

// A value may be stored into a holder when the holder's area may reference the value's area;
// heap values and NULL go anywhere, and a static field (no holder) takes the immortal level.
// Between two scoped areas the depth test alone would pass siblings of equal depth: the
// value's area must also be the holder's or one of its ancestors.
int32_t tarvosaInterpreter_checkAssignment(TarvosaThreadContext* ct, TarvosaObject holder,
                                           TarvosaObject value) {
  if (value == NULL) return 1;
  TarvosaObject valueArea = areaOf(ct, value);
  if (valueArea == NULL) return 1;
  int32_t v = static_cast<int32_t>(tarvosaGC_getField(valueArea, TARVOSA_AREA_SCOPE_STACK_INDEX));
  TarvosaObject holderArea = holder == NULL ? NULL : areaOf(ct, holder);
  int32_t h =
      holderArea == NULL
          ? TARVOSA_IMMORTAL_SCOPE_INDEX
          : static_cast<int32_t>(tarvosaGC_getField(holderArea, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX));
  if (h < v) return 0;
  if (holderArea == NULL || !tarvosaAlloc_isScopedArea(valueArea) ||
      !tarvosaAlloc_isScopedArea(holderArea))
    return 1;
  return isAncestorArea(valueArea, holderArea);
}

void tarvosaInterpreter_checkAssignmentOrThrow(TarvosaThreadContext* ct, TarvosaObject holder,
                                               TarvosaObject value) {
  if (!tarvosaInterpreter_checkAssignment(ct, holder, value))
    tarvosaException_throwIllegalAssignmentError(ct);
}

static TarvosaObject componentClass(TarvosaObject arrayClass) {
  return tarvosaClass_objectAt(arrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST);
}

int32_t tarvosaInterpreter_isStorableInArray(TarvosaThreadContext* ct, TarvosaObject array,
                                             TarvosaObject value) {
  if (value == NULL) return 1;
  return tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(value),
                                  componentClass(tarvosaObject_class(array)));
}

// The throwable of a failed store, made but not thrown; the caller holds array and value.
static TarvosaObject storeFailure(TarvosaThreadContext* ct, TarvosaObject array, int32_t index,
                                  TarvosaObject value) {
  if (array == NULL) {
    return newExceptionText(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION,
                            tarvosaString_format(ct, "array is null"));
  }
  int32_t length = tarvosaArray_length(array);
  if (index < 0 || index >= length) {
    return newExceptionText(ct, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
                            tarvosaString_format(ct, "index: %d len: %d", index, length));
  }
  if (!tarvosaInterpreter_checkAssignment(ct, array, value)) {
    return newExceptionText(ct, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR,
                            tarvosaString_format(ct, "array store"));
  }
  if (!tarvosaInterpreter_isStorableInArray(ct, array, value)) {
    TarvosaObject message =
        tarvosaString_format(ct, "array of class '%C' value of class '%C'",
                             tarvosaObject_class(array), tarvosaObject_class(value));
    return newExceptionText(ct, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, message);
  }
  return NULL;
}

TarvosaObject tarvosaInterpreter_checkedArrayStore(TarvosaThreadContext* ct, TarvosaObject array,
                                                   int32_t index, TarvosaObject value) {
  tarvosaGC_pushRoot(ct, array);
  tarvosaGC_pushRoot(ct, value);
  TarvosaObject failure = storeFailure(ct, array, index, value);
  if (failure == NULL) tarvosaArray_setRef(ct, array, index, value);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return failure;
}

void tarvosaInterpreter_checkMemoryAccess(TarvosaThreadContext* ct, TarvosaObject reference) {
  if (reference != NULL && tarvosaGC_areaIndexOf(reference) == 0)
    tarvosaException_throwMemoryAccessError(ct);
}

void tarvosaInterpreter_checkHeapAccess(TarvosaThreadContext* ct, TarvosaObject reference) {
  if (ct->noHeap) tarvosaInterpreter_checkMemoryAccess(ct, reference);
}

// ---- Permanent roots --------------------------------------------------------------------------

TarvosaObject tarvosaInterpreter_addPermanentRoot(TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL || tarvosaGC_areaIndexOf(object) != 0) return object;
  return tarvosaGC_addRoot(ct, object);
}

void tarvosaInterpreter_unlinkNode(TarvosaThreadContext* ct, TarvosaObject node,
                                   TarvosaObject object) {
  if (node != NULL && node != object) tarvosaGC_removeRoot(ct, node);
}

// ---- The allocation handler -------------------------------------------------------------------

static void warnIfPending(TarvosaThreadContext* ct, const char* routine) {
  if (tarvosaException_isPending(ct))
    tarvosaPrint_stderr(ct, "*** internal error: %s called with pending exception.\n", routine);
}

// The handler method of the current thread, NULL when none (or the thread object is a stand-in
// that lacks the word).
static TarvosaObject allocHandlerOf(TarvosaThreadContext* ct) {
  TarvosaObject thread = ct->javaThread;
  if (thread == NULL || !tarvosaGC_hasFieldAt(thread, TARVOSA_THREAD_ALLOC_HANDLER)) return NULL;
  return tarvosaClass_objectAt(thread, TARVOSA_THREAD_ALLOC_HANDLER);
}

// The handler runs with itself switched off, so that its own allocations are not handled; the
// exception pending before stays pending, one the handler throws is dropped. Out of line: most
// allocations find no handler.
__attribute__((noinline)) static TarvosaObject callHandler(TarvosaThreadContext* ct,
                                                           TarvosaObject handler,
                                                           TarvosaObject object) {
  TarvosaObject thread = ct->javaThread;
  tarvosaGC_pushRoot(ct, handler);
  TarvosaObject saved = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  tarvosaInterpreter_pushRef(ct, object);
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_ALLOC_HANDLER, NULL);
  int32_t code = tarvosaInvoke_callMethodChecked(ct, handler);
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_ALLOC_HANDLER, handler);
  TarvosaObject result = NULL;
  if (code != TARVOSA_ERROR_NONE) tarvosaError_clear(ct);
  else result = tarvosaInterpreter_popRef(ct);
  tarvosaException_setPending(ct, saved);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return result;
}

// Inline in the allocations of the interpreter: most find no handler.
__attribute__((always_inline)) static inline TarvosaObject runHandler(TarvosaThreadContext* ct,
                                                                      TarvosaObject object) {
  TarvosaObject handler = allocHandlerOf(ct);
  if (__builtin_expect(handler == NULL || object == NULL, 1)) return object;
  return callHandler(ct, handler, object);
}
TarvosaObject tarvosaInterpreter_runAllocationHandler(TarvosaThreadContext* ct,
                                                      TarvosaObject object) {
  return runHandler(ct, object);
}

// 1 when the handler's answer may stand for a new instance of cls (most often it is one).
static int fitsRequest(TarvosaThreadContext* ct, TarvosaObject result, TarvosaObject cls) {
  if (result == NULL) return 1;
  TarvosaObject c = tarvosaObject_class(result);
  return c == cls || tarvosaClass_isSubtypeOf(ct, c, cls);
}

static TarvosaObject newMismatchError(TarvosaThreadContext* ct, TarvosaObject result,
                                      TarvosaObject cls) {
  TarvosaObject message = tarvosaString_format(
      ct, "allocation handler answered an instance of %C for %C", tarvosaObject_class(result), cls);
  return newExceptionText(ct, TARVOSA_SLOT_INTERNAL_ERROR, message);
}

// ---- Instances --------------------------------------------------------------------------------

static TarvosaObject allocInstanceWords(TarvosaThreadContext* ct, TarvosaObject cls) {
  int32_t words = tarvosaClass_instanceWords(cls);
  TarvosaWord refs = tarvosaClass_wordAt(cls, TARVOSA_CLASS_REFS);
  if (words > TARVOSA_CLASS_REFS_MASK_WORDS)
    return tarvosaAlloc_allocObjectByRefMap(ct, tarvosaGC_toBlock(refs));
  return tarvosaAlloc_allocObject(ct, refs, words);
}

// Class word, area index and the VM's default monitor ceiling of a new object or array. A new
// object's words are zero, and so is the heap's area index.
__attribute__((always_inline)) static inline void initHeader(TarvosaThreadContext* ct,
                                                             TarvosaObject object,
                                                             TarvosaObject cls) {
  TarvosaObject area = ct->allocationArea;
  if (area != NULL) {
    tarvosaGC_setObjectClassAndArea(ct, object, cls, area);
  } else {
    TARVOSA_ASSERT((object[OBJECT_MONITOR] & 0xFF) == 0);
    if (cls != NULL) tarvosaGC_setRefField(ct, object, OBJECT_JAVA_CLASS, cls);
  }
  int32_t ceiling = ct->vm->defaultCeilingPriority;
  if (ceiling > 0) {
    object[OBJECT_MONITOR] = (object[OBJECT_MONITOR] & AREA_INDEX_BYTE) |
                             (static_cast<TarvosaWord>(ceiling) << CEILING_SHIFT);
  }
}

// Finalizer.register(object) in Java; NULL with its exception pending when it threw. Before
// start-up has found Finalizer there is nothing to register with.
static TarvosaObject registerInHeap(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject registerMethod = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_FINALIZER_REGISTER);
  if (registerMethod == NULL) return object;
  TarvosaObject saved = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  tarvosaInterpreter_pushRef(ct, object);
  tarvosaInvoke_callMethod(ct, registerMethod);
  TarvosaObject failure = tarvosaException_getPending(ct);
  if (failure == NULL) tarvosaException_setPending(ct, saved);
  tarvosaGC_popRoot(ct);
  return failure == NULL ? object : NULL;
}

// A scoped area's finalizable objects hang off its head node (word 3 the first node); each
// node, of the head's class and in the same area, holds the next node (word 3) and its object
// (word 4). The scope runs their finalizers when its last user leaves. NULL when no node can be
// made.
static TarvosaObject registerInScope(TarvosaThreadContext* ct, TarvosaObject area,
                                     TarvosaObject object) {
  TarvosaObject head = tarvosaGC_toBlock(tarvosaGC_getField(area, TARVOSA_AREA_FINALIZABLES));
  if (head == NULL) {
    fprintf(stderr, "*** internal error: No finalization node set in scoped memory.\n");
    return object;
  }
  tarvosaGC_pushRoot(ct, area);
  tarvosaGC_pushRoot(ct, head);
  TarvosaObject node = tarvosaInterpreter_allocJavaObject(ct, tarvosaObject_class(head));
  if (node != NULL) {
    tarvosaGC_setRefField(ct, node, SCOPE_NODE_NEXT,
                          tarvosaGC_toBlock(tarvosaGC_getField(head, SCOPE_NODE_NEXT)));
    tarvosaGC_setRefField(ct, node, SCOPE_NODE_OBJECT, object);
    tarvosaGC_setRefField(ct, head, SCOPE_NODE_NEXT, node);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return node == NULL ? NULL : object;
}

// By the area the object lies in, allocating there whatever area the thread is in now: the heap's
// Finalizer list, or its scope's nodes; objects in immortal memory are never finalized.
int32_t tarvosaInterpreter_registerFinalizable(TarvosaThreadContext* ct, TarvosaObject object) {
  if (!(tarvosaClass_flags(tarvosaObject_class(object)) & ACC_HAS_FINALIZER)) return 1;
  TarvosaObject area =
      tarvosaGC_areaIndexOf(object) == 0 ? NULL : tarvosaGC_areaOf(ct->heap, object);
  if (area != NULL && !tarvosaAlloc_isScopedArea(area)) return 1;
  TarvosaObject current = tarvosaAlloc_saveAndClearArea(ct);
  ct->allocationArea = area;
  TarvosaObject registered =
      area == NULL ? registerInHeap(ct, object) : registerInScope(ct, area, object);
  tarvosaAlloc_restoreArea(ct, current);
  return registered != NULL;
}

int32_t tarvosaInterpreter_isObjectConstructor(TarvosaThreadContext* ct, TarvosaObject method) {
  if (tarvosaClass_memberClass(method) != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT) ||
      (tarvosaClass_memberFlags(method) & ACC_STATIC))
    return 0;
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  return tarvosaUTF8_byteAt(ct, name, 0) == '<';
}

// The handler's answer for a new instance of cls (rooted by the caller); NULL with an
// InternalError pending when it is no instance of cls.
__attribute__((noinline)) static TarvosaObject handleInstance(TarvosaThreadContext* ct,
                                                              TarvosaObject handler,
                                                              TarvosaObject object,
                                                              TarvosaObject cls) {
  TarvosaObject result = callHandler(ct, handler, object);
  if (fitsRequest(ct, result, cls)) return result;
  tarvosaException_setPending(ct, newMismatchError(ct, result, cls));
  return NULL;
}

// Inlined into the interpreter's new: a new instance needs no check of its class unless a handler
// answered for it.
__attribute__((always_inline)) static inline TarvosaObject allocInstance(TarvosaThreadContext* ct,
                                                                         TarvosaObject cls) {
  warnIfPending(ct, "tarvosaInterpreter_allocJavaObject");
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject object = allocInstanceWords(ct, cls);
  if (object != NULL) {
    initHeader(ct, object, cls);
    TarvosaObject handler = allocHandlerOf(ct);
    if (__builtin_expect(handler != NULL, 0)) object = handleInstance(ct, handler, object, cls);
  }
  tarvosaGC_popRoot(ct);
  return object;
}
TarvosaObject tarvosaInterpreter_allocJavaObject(TarvosaThreadContext* ct, TarvosaObject cls) {
  return allocInstance(ct, cls);
}

// ---- Arrays -----------------------------------------------------------------------------------

static TarvosaObject allocByTypeId(TarvosaThreadContext* ct, int32_t typeId, int32_t length) {
  switch (typeId) {
    case TYPE_ID_REFERENCE:
      return tarvosaAlloc_allocRefArray(ct, length);
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return tarvosaAlloc_allocByteArray(ct, length);
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      return tarvosaAlloc_allocCharArray(ct, length);
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      return tarvosaAlloc_allocIntArray(ct, length);
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      return tarvosaAlloc_allocLongArray(ct, length);
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// The length is the caller's to check (never negative here).
TarvosaObject tarvosaInterpreter_allocSimpleArray(TarvosaThreadContext* ct, int32_t length,
                                                  TarvosaObject arrayClass,
                                                  int32_t throwOnFailure) {
  warnIfPending(ct, "tarvosaInterpreter_allocSimpleArray");
  TARVOSA_ASSERT(length >= 0);
  tarvosaGC_pushRoot(ct, arrayClass);
  TarvosaObject array = allocByTypeId(ct, tarvosaClass_typeId(componentClass(arrayClass)), length);
  if (array != NULL) initHeader(ct, array, arrayClass);
  TarvosaObject result = runHandler(ct, array);
  tarvosaGC_popRoot(ct);
  if (!fitsRequest(ct, result, arrayClass)) {
    if (throwOnFailure) tarvosaException_throw(ct, newMismatchError(ct, result, arrayClass));
    return NULL;
  }
  if (result == NULL && throwOnFailure) tarvosaException_throwOutOfMemoryError(ct);
  return result;
}

TarvosaObject tarvosaInterpreter_newInstanceOrThrow(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject object = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (object == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return object;
}

TarvosaObject tarvosaInterpreter_newArray(TarvosaThreadContext* ct, int32_t length,
                                          TarvosaObject arrayClass) {
  return tarvosaInterpreter_allocSimpleArray(ct, length, arrayClass, 1);
}

TarvosaObject tarvosaInterpreter_tryNewArray(TarvosaThreadContext* ct, int32_t length,
                                             TarvosaObject arrayClass) {
  return tarvosaInterpreter_allocSimpleArray(ct, length, arrayClass, 0);
}

// Every level stays on the Java stack while its sub-arrays are made.
TarvosaObject tarvosaInterpreter_allocMultiArray(TarvosaThreadContext* ct, TarvosaWord* counts,
                                                 int32_t depth, int32_t dimensions,
                                                 TarvosaObject arrayClass) {
  int32_t n = static_cast<int32_t>(counts[depth]);
  TarvosaObject array = tarvosaInterpreter_allocSimpleArray(ct, n, arrayClass, 1);
  tarvosaGC_pushRoot(ct, array);
  if (dimensions > 1) {
    TarvosaObject component = componentClass(arrayClass);
    for (int32_t i = 0; i < n; i++) {
      tarvosaScheduler_poll(ct);
      TarvosaObject sub =
          tarvosaInterpreter_allocMultiArray(ct, counts, depth + 1, dimensions - 1, component);
      tarvosaArray_setRef(ct, array, i, sub);
    }
  }
  tarvosaGC_popRoot(ct);
  return array;
}

// ---- Creation instructions --------------------------------------------------------------------

// 0 when the class is not ready and the handler must end (initialisation failed or was left
// to be repeated).
static int32_t ensureInitialized(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_INITIALIZED) return 1;
  if (tarvosaClass_flags(cls) & ACC_CLASS_NO_NEED_TO_INIT) return 1;
  return tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
}

// A failed allocation: the exception it left pending, else OutOfMemoryError.
[[noreturn]] static void throwAllocationFailure(TarvosaThreadContext* ct) {
  if (tarvosaException_isPending(ct)) tarvosaException_throwPending(ct);
  tarvosaException_throwOutOfMemoryError(ct);
}

void tarvosaInterpreter_new(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject cls = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
  if (tarvosaClass_flags(cls) & (ACC_ABSTRACT | ACC_INTERFACE)) throwInstantiationError(ct, cls);
  if (!ensureInitialized(ct, cls)) return;
  tarvosaInterpreter_newObject(ct, cls);
}

void tarvosaInterpreter_newObject(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject object = allocInstance(ct, cls);
  if (object == NULL) throwAllocationFailure(ct);
  tarvosaInterpreter_pushRef(ct, object);
}

void tarvosaInterpreter_newarray(TarvosaThreadContext* ct, int32_t typeCode) {
  if (typeCode < NEWARRAY_FIRST_CODE || typeCode > NEWARRAY_LAST_CODE)
    tarvosaError_fatalUnhandledCase();
  int32_t count = tarvosaInterpreter_checkArraySize(ct, tarvosaInterpreter_popInt(ct));
  TarvosaObject arrayClass = tarvosaVM_slotObject(
      ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + typeCode - NEWARRAY_FIRST_CODE);
  tarvosaInterpreter_pushRef(ct, tarvosaInterpreter_newArray(ct, count, arrayClass));
}

void tarvosaInterpreter_anewarray(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject component = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
  TarvosaObject arrayClass = tarvosaLoader_getArrayClass(ct, component);
  if (arrayClass == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaInterpreter_newArrayOf(ct, arrayClass);
}

void tarvosaInterpreter_newArrayOf(TarvosaThreadContext* ct, TarvosaObject arrayClass) {
  int32_t count = tarvosaInterpreter_checkArraySize(ct, tarvosaInterpreter_popInt(ct));
  tarvosaInterpreter_pushRef(ct, tarvosaInterpreter_newArray(ct, count, arrayClass));
}

// Every count is checked before anything is allocated.
void tarvosaInterpreter_multianewarray(TarvosaThreadContext* ct, int32_t index,
                                       int32_t dimensions) {
  TarvosaObject arrayClass = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
  if (!ensureInitialized(ct, arrayClass)) return;
  int32_t first = ct->stackTop - dimensions;
  for (int32_t i = ct->stackTop - 1; i >= first; i--) {
    tarvosaScheduler_poll(ct);
    tarvosaInterpreter_checkArraySize(ct, static_cast<int32_t>(ct->stackBase[i]));
  }
  tarvosaGC_pushRoot(ct, arrayClass);
  TarvosaObject array =
      tarvosaInterpreter_allocMultiArray(ct, ct->stackBase, first, dimensions, arrayClass);
  tarvosaGC_popRoot(ct);
  ct->stackTop = first;
  tarvosaInterpreter_pushRef(ct, array);
}

void tarvosaInterpreter_arraylength(TarvosaThreadContext* ct) {
  TarvosaObject array = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_checkArrayNotNull(ct, array);
  tarvosaInterpreter_pushInt(ct, tarvosaArray_length(array));
}

// ---- Element access ---------------------------------------------------------------------------

// Pops index and array and checks them; answers the array.
static TarvosaObject popElement(TarvosaThreadContext* ct, int32_t* index) {
  *index = tarvosaInterpreter_popInt(ct);
  TarvosaObject array = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_checkArrayNotNull(ct, array);
  tarvosaInterpreter_checkArrayIndex(ct, array, *index);
  return array;
}

static void aaload(TarvosaThreadContext* ct, TarvosaObject array, int32_t index) {
  TarvosaObject element = tarvosaArray_getRef(array, index);
  tarvosaInterpreter_checkHeapAccess(ct, element);
  tarvosaInterpreter_pushRef(ct, element);
}

void tarvosaInterpreter_arrayLoad(TarvosaThreadContext* ct, int32_t opcode) {
  int32_t index = 0;
  TarvosaObject array = popElement(ct, &index);
  switch (opcode) {
    case TARVOSA_OP_IALOAD:
    case TARVOSA_OP_FALOAD:
      tarvosaInterpreter_pushInt(ct, tarvosaArray_getInt(array, index));
      return;
    case TARVOSA_OP_LALOAD:
    case TARVOSA_OP_DALOAD:
      tarvosaInterpreter_pushLong(ct, static_cast<int64_t>(tarvosaArray_getLong(array, index)));
      return;
    case TARVOSA_OP_AALOAD:
      aaload(ct, array, index);
      return;
    case TARVOSA_OP_BALOAD:
      tarvosaInterpreter_pushInt(ct, static_cast<int8_t>(tarvosaArray_getByte(array, index)));
      return;
    case TARVOSA_OP_CALOAD:
      tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(tarvosaArray_getChar(array, index)));
      return;
    case TARVOSA_OP_SALOAD:
      tarvosaInterpreter_pushInt(ct, static_cast<int16_t>(tarvosaArray_getChar(array, index)));
      return;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// aastore: checkedArrayStore holds array and value as roots while it makes its throwable.
static void aastore(TarvosaThreadContext* ct) {
  TarvosaObject value = tarvosaInterpreter_popRef(ct);
  int32_t index = 0;
  TarvosaObject array = popElement(ct, &index);
  TarvosaObject failure = tarvosaInterpreter_checkedArrayStore(ct, array, index, value);
  if (failure != NULL) tarvosaException_throw(ct, failure);
}

static void storeWide(TarvosaThreadContext* ct) {
  uint64_t bits = static_cast<uint64_t>(tarvosaInterpreter_popLong(ct));
  int32_t index = 0;
  TarvosaObject array = popElement(ct, &index);
  tarvosaArray_setLong(array, index, static_cast<TarvosaWord>(bits),
                       static_cast<TarvosaWord>(bits >> 32));
}

void tarvosaInterpreter_arrayStore(TarvosaThreadContext* ct, int32_t opcode) {
  opcode = static_cast<int32_t>(tarvosaBytecode_standIn(static_cast<uint32_t>(opcode)));
  if (opcode == TARVOSA_OP_AASTORE) return aastore(ct);
  if (opcode == TARVOSA_OP_LASTORE || opcode == TARVOSA_OP_DASTORE) return storeWide(ct);
  int32_t value = tarvosaInterpreter_popInt(ct);
  int32_t index = 0;
  TarvosaObject array = popElement(ct, &index);
  switch (opcode) {
    case TARVOSA_OP_IASTORE:
    case TARVOSA_OP_FASTORE:
      tarvosaArray_setInt(array, index, value);
      return;
    case TARVOSA_OP_BASTORE:
      tarvosaArray_setByte(array, index, static_cast<uint32_t>(value));
      return;
    case TARVOSA_OP_CASTORE:
    case TARVOSA_OP_SASTORE:
      tarvosaArray_setChar(array, index, static_cast<uint32_t>(value));
      return;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// ---- Type checks ------------------------------------------------------------------------------

// The object stays on the stack while the class resolves: resolution may collect.
void tarvosaInterpreter_checkcast(TarvosaThreadContext* ct, int32_t index) {
  if (ct->stackBase[ct->stackTop - 1] == 0) return;
  TarvosaObject cls = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
  TarvosaObject objectClass =
      tarvosaObject_class(tarvosaGC_toBlock(ct->stackBase[ct->stackTop - 1]));
  if (!tarvosaClass_isSubtypeOf(ct, objectClass, cls)) {
    tarvosaException_throwClassCastException(ct, tarvosaString_format(ct, "%C", objectClass));
  }
}

// null answers 0 without resolving the class.
void tarvosaInterpreter_instanceof(TarvosaThreadContext* ct, int32_t index) {
  int32_t answer = 0;
  if (ct->stackBase[ct->stackTop - 1] != 0) {
    TarvosaObject cls = tarvosaCPool_getLinkedClassOrThrow(ct, ct->cpool, index);
    TarvosaObject object = tarvosaGC_toBlock(ct->stackBase[ct->stackTop - 1]);
    answer = tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(object), cls);
  }
  tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_pushInt(ct, answer);
}
