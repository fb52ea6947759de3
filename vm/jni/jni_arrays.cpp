// JNI arrays: length, creation, single references, regions, and pointers to all elements of a
// primitive array: a flat array is handed out in place (arrays never move), a block tree is
// copied into tracked native memory and copied back and freed by the release mode.
#include "jni_data.h"
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/loader.h"
#include "tarvosa/resources.h"

// The tag of the element copies handed to native code.
static constexpr char COPY_SITE[] = "JNI";
// The fill of NewObjectArray stores this many elements between two polls.
static constexpr uint32_t FILL_PIECE = TARVOSA_COPY_PIECE_BYTES / 4;

// The copiers by log2 of the element size. The plain ones run the bulk copy in native state
// (to native) or poll between pieces (to Java); the raw ones change no state and take no root.
using ToNative = void (*)(TarvosaThreadContext*, TarvosaObject, int32_t, void*, int32_t, int32_t);
using ToJava = void (*)(TarvosaThreadContext*, const void*, int32_t, TarvosaObject, int32_t,
                        int32_t);
static constexpr ToNative TO_NATIVE[4] = {tarvosaGC_copyToCArrayBytes, tarvosaGC_copyToCArrayShorts,
                                          tarvosaGC_copyToCArrayInts, tarvosaGC_copyToCArrayLongs};
static constexpr ToJava TO_JAVA[4] = {
    tarvosaGC_copyToJavaArrayBytes, tarvosaGC_copyToJavaArrayShorts, tarvosaGC_copyToJavaArrayInts,
    tarvosaGC_copyToJavaArrayLongs};
static constexpr ToNative TO_NATIVE_RAW[4] = {
    tarvosaGC_copyToCArrayBytesRaw, tarvosaGC_copyToCArrayShortsRaw, tarvosaGC_copyToCArrayIntsRaw,
    tarvosaGC_copyToCArrayLongsRaw};
static constexpr ToJava TO_JAVA_RAW[4] = {
    tarvosaGC_copyToJavaArrayBytesRaw, tarvosaGC_copyToJavaArrayShortsRaw,
    tarvosaGC_copyToJavaArrayIntsRaw, tarvosaGC_copyToJavaArrayLongsRaw};

// An array argument of a framed function, rooted.
static TarvosaObject arrayOf(TarvosaThreadContext* ct, jobject handle) {
  return tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
}

static int32_t isPrimitiveArray(TarvosaObject array) {
  uint32_t flags = tarvosaClass_flags(tarvosaObject_class(array));
  return (flags & (ACC_TARVOSA_ARRAY | ACC_TARVOSA_REF_ARRAY)) == ACC_TARVOSA_ARRAY;
}

// ---- Length ---------------------------------------------------------------------------------

// No frame for an ordinary reference: the header is read in native state.
static jsize JNICALL GetArrayLength(JNIEnv* env, jarray arr) {
  TarvosaThreadContext* ct = tarvosaJNI_contextOf(env);
  if (arr != NULL && !tarvosaJNI_isWeakHandle(ct, arr))
    return tarvosaArray_length(tarvosaJNI_object(arr));
  tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  jsize length = 0;
  if (array == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else length = tarvosaArray_length(array);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return length;
}

static jsize JNICALL checkedGetArrayLength(JNIEnv* env, jarray arr) {
  if (arr == NULL) env->FatalError("array must not be NULL");
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = tarvosaJNI_resolveIfWeak(ct, arr);
  if (array != NULL && !tarvosaClass_isArray(tarvosaObject_class(array)))
    tarvosaJNI_checkFailed(ct, "unexpected non-array");
  tarvosaJNI_leave(ct);
  return GetArrayLength(env, arr);
}

// ---- Arrays of references -----------------------------------------------------------------------

// Every element takes value: stored in bulk, piece by piece, the value shaded again after each
// poll (a collection cycle may have started meanwhile). The caller roots array and value.
static void fillReferences(TarvosaThreadContext* ct, TarvosaObject array, TarvosaObject value) {
  uint32_t n = static_cast<uint32_t>(tarvosaArray_length(array));
  if (n == 0) return;
  TarvosaArrayCursor cursor;
  tarvosaArray_cursorInit(array, &cursor, 0, TARVOSA_KIND_INT);
  uint32_t left;
  TarvosaWord* words =
      reinterpret_cast<TarvosaWord*>(tarvosaArray_cursorSegment(&cursor, TARVOSA_KIND_INT, &left));
  TarvosaWord word = tarvosaGC_toWord(value);
  for (;;) {
    uint32_t c = n < left ? n : left;
    if (FILL_PIECE < c) c = FILL_PIECE;
    tarvosaGC_shadeNullable(ct, value);
    for (uint32_t i = 0; i < c; i++) words[i] = word;
    n -= c;
    if (n == 0) return;
    tarvosaScheduler_poll(ct);
    words = (left -= c) == 0 ? reinterpret_cast<TarvosaWord*>(
                                   tarvosaArray_cursorNext(&cursor, TARVOSA_KIND_INT, &left))
                             : words + c;
  }
}

// A new array of elementClass whose elements all hold initial; NULL with the exception pending.
// The initial element is type-checked once and must obey the assignment rule into the array.
static TarvosaObject newObjectArray(TarvosaThreadContext* ct, jsize length,
                                    TarvosaObject elementClass, TarvosaObject initial) {
  TarvosaObject arrayClass = tarvosaLoader_getArrayClass(ct, elementClass);
  if (arrayClass == NULL) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    return NULL;
  }
  if (initial != NULL &&
      !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(initial), elementClass)) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION);
    return NULL;
  }
  TarvosaObject array = tarvosaInterpreter_tryNewArray(ct, length, arrayClass);
  if (array == NULL) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    return NULL;
  }
  if (initial == NULL) return array;
  if (!tarvosaInterpreter_checkAssignment(ct, array, initial)) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR);
    return NULL;
  }
  tarvosaGC_pushRoot(ct, array);
  fillReferences(ct, array, initial);
  tarvosaGC_popRoot(ct);
  return array;
}

static jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize length, jclass clazz, jobject init) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject elementClass = arrayOf(ct, clazz);
  TarvosaObject initial = arrayOf(ct, init);
  TarvosaObject array = NULL;
  if (tarvosaException_isPending(ct)) array = NULL;
  else if (elementClass == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else if (length < 0) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION);
  else array = newObjectArray(ct, length, elementClass, initial);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return static_cast<jobjectArray>(tarvosaJNI_leaveWithRef(ct, array));
}

// The array of an element access, or NULL with NullPointerException or
// ArrayIndexOutOfBoundsException pending.
static int32_t elementInBounds(TarvosaThreadContext* ct, TarvosaObject array, jsize index) {
  if (array == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else if (index < 0 || index >= tarvosaArray_length(array))
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION);
  else return 1;
  return 0;
}

static jobject JNICALL GetObjectArrayElement(JNIEnv* env, jobjectArray arr, jsize index) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  TarvosaObject element = NULL;
  if (elementInBounds(ct, array, index)) element = tarvosaArray_getRef(array, index);
  tarvosaGC_popRoot(ct);
  return tarvosaJNI_leaveWithRef(ct, element);
}

// The store checks of the bytecode store: the value's class and the assignment rule.
static void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray arr, jsize index, jobject val) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  TarvosaObject value = arrayOf(ct, val);
  if (elementInBounds(ct, array, index)) {
    TarvosaObject failure = tarvosaInterpreter_checkedArrayStore(ct, array, index, value);
    if (failure != NULL) tarvosaException_setPending(ct, failure);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// ---- Primitive arrays -----------------------------------------------------------------------

static jarray newPrimitiveArray(JNIEnv* env, int32_t typeId, jsize length) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject arrayClass = tarvosaGC_pushRoot(ct, tarvosaJNI_primitiveArrayClass(ct, typeId));
  TarvosaObject array = NULL;
  if (tarvosaException_isPending(ct)) {
    array = NULL;
  } else if (length < 0) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION);
  } else {
    array = tarvosaInterpreter_tryNewArray(ct, length, arrayClass);
    if (array == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  }
  tarvosaGC_popRoot(ct);
  return static_cast<jarray>(tarvosaJNI_leaveWithRef(ct, array));
}

template <int32_t TypeId, typename A>
static A JNICALL newArray(JNIEnv* env, jsize length) {
  return static_cast<A>(newPrimitiveArray(env, TypeId, length));
}

// ---- Regions ------------------------------------------------------------------------------------

// Checked mode: the array must be exactly the function's type, and a region that is not empty
// needs a buffer.
static void checkRegion(TarvosaThreadContext* ct, TarvosaObject array, int32_t typeId,
                        const void* buffer, jsize length, int32_t toNative) {
  if (array == NULL || tarvosaObject_class(array) != tarvosaJNI_primitiveArrayClass(ct, typeId)) {
    tarvosaJNI_fatal(ct, toNative ? "FATAL ERROR: Non-array passed to JNI Get<Type>ArrayRegion"
                                  : "FATAL ERROR: Non-array passed to JNI Set<Type>ArrayRegion");
  }
  if (buffer == NULL && length > 0) {
    tarvosaJNI_fatal(
        ct, toNative ? "FATAL ERROR: Null-pointing buffer passed to JNI Get<Type>ArrayRegion"
                     : "FATAL ERROR: Null-pointing buffer passed to JNI Set<Type>ArrayRegion");
  }
}

// 1 when the region can be copied. Plain mode refuses an array whose elements are not of the
// function's size (ArrayStoreException), so no copy runs past the array's end.
static int32_t regionFits(TarvosaThreadContext* ct, TarvosaObject array, int32_t typeId,
                          jsize start, jsize length, const void* buffer) {
  if (array == NULL) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else if (!isPrimitiveArray(array) ||
             tarvosaJNI_sizeLog2(tarvosaJNI_elementTypeId(array)) != tarvosaJNI_sizeLog2(typeId)) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION);
  } else if (start < 0 || length < 0 || start > tarvosaArray_length(array) - length) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION);
  } else if (buffer == NULL && length > 0) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else {
    return length > 0;
  }
  return 0;
}

template <int32_t TypeId, typename A, typename T>
static void JNICALL getRegion(JNIEnv* env, A arr, jsize start, jsize length, T* buffer) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  if (tarvosaJNI_checked(ct)) checkRegion(ct, array, TypeId, buffer, length, 1);
  if (regionFits(ct, array, TypeId, start, length, buffer))
    TO_NATIVE[tarvosaJNI_sizeLog2(TypeId)](ct, array, start, buffer, 0, length);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

template <int32_t TypeId, typename A, typename T>
static void JNICALL setRegion(JNIEnv* env, A arr, jsize start, jsize length, const T* buffer) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  if (tarvosaJNI_checked(ct)) checkRegion(ct, array, TypeId, buffer, length, 0);
  if (regionFits(ct, array, TypeId, start, length, buffer))
    TO_JAVA[tarvosaJNI_sizeLog2(TypeId)](ct, buffer, 0, array, start, length);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// ---- Pointers to all elements -------------------------------------------------------------------
// Copies are sized by the array's own element type. The array-elements functions run in VM
// state (inVM 1), the critical ones in native state (inVM 0).

// Makes OutOfMemoryError pending from either state.
static void throwOutOfMemory(TarvosaThreadContext* ct, int32_t inVM) {
  if (!inVM) tarvosaThread_leaveNative(ct);
  tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  if (!inVM) tarvosaThread_enterNative(ct);
}

// The elements of a flat array in place; of a block tree a copy, NULL with OutOfMemoryError
// pending when it cannot be made (or the tree holds references).
static void* acquireElements(TarvosaThreadContext* ct, TarvosaObject array, jboolean* isCopy,
                             int32_t inVM) {
  if (tarvosaArray_depth(array) == 0) {
    if (isCopy != NULL) *isCopy = JNI_FALSE;
    return tarvosaArray_elementsAddress(array);
  }
  int32_t typeId = tarvosaJNI_elementTypeId(array);
  int32_t length = tarvosaArray_length(array);
  uint32_t sizeLog2 = tarvosaJNI_sizeLog2(typeId);
  size_t bytes = static_cast<size_t>(length) << sizeLog2;
  void* copy = NULL;
  if (typeId != TYPE_ID_REFERENCE) {
    copy = inVM ? tarvosaResources_mallocInVM(ct, bytes, COPY_SITE, __LINE__)
                : tarvosaResources_mallocInNative(ct, bytes, COPY_SITE, __LINE__);
  }
  if (copy == NULL) {
    throwOutOfMemory(ct, inVM);
    return NULL;
  }
  if (inVM) TO_NATIVE[sizeLog2](ct, array, 0, copy, 0, length);
  else TO_NATIVE_RAW[sizeLog2](NULL, array, 0, copy, 0, length);
  if (isCopy != NULL) *isCopy = JNI_TRUE;
  return copy;
}

// Mode 0 copies back and frees, JNI_COMMIT copies back, JNI_ABORT frees; any other does neither.
// A flat array has nothing to undo.
static void releaseElements(TarvosaThreadContext* ct, TarvosaObject array, void* elements,
                            jint mode, int32_t inVM) {
  if (array == NULL || elements == NULL || tarvosaArray_depth(array) == 0) return;
  int32_t typeId = tarvosaJNI_elementTypeId(array);
  if (typeId == TYPE_ID_REFERENCE) return;
  uint32_t sizeLog2 = tarvosaJNI_sizeLog2(typeId);
  int32_t length = tarvosaArray_length(array);
  if (mode == 0 || mode == JNI_COMMIT) {
    if (inVM) TO_JAVA[sizeLog2](ct, elements, 0, array, 0, length);
    else TO_JAVA_RAW[sizeLog2](NULL, elements, 0, array, 0, length);
  }
  if (mode == 0 || mode == JNI_ABORT) {
    if (inVM) tarvosaResources_freeInVM(ct, elements);
    else tarvosaResources_freeInNative(ct, elements);
  }
}

static void checkElementsType(TarvosaThreadContext* ct, TarvosaObject array, int32_t typeId) {
  if (tarvosaObject_class(array) != tarvosaJNI_primitiveArrayClass(ct, typeId))
    tarvosaJNI_fatal(ct, "FATAL ERROR: Non-array passed to JNI Get<Type>ArrayElements");
}

template <int32_t TypeId, typename A, typename T>
static T* JNICALL getElements(JNIEnv* env, A arr, jboolean* isCopy) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject array = arrayOf(ct, arr);
  void* elements = NULL;
  if (array != NULL) {
    if (tarvosaJNI_checked(ct)) checkElementsType(ct, array, TypeId);
    elements = acquireElements(ct, array, isCopy, 1);
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return static_cast<T*>(elements);
}

// No exception test: release is allowed with an exception pending.
template <typename A, typename T>
static void JNICALL releaseElementsOf(JNIEnv* env, A arr, T* elements, jint mode) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject array = arrayOf(ct, arr);
  releaseElements(ct, array, elements, mode, 1);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// ---- Critical arrays ------------------------------------------------------------------------

// No frame for an ordinary reference: the body runs in native state.
static void* JNICALL GetPrimitiveArrayCritical(JNIEnv* env, jarray arr, jboolean* isCopy) {
  TarvosaObject array = tarvosaJNI_holdIfWeak(env, arr);
  if (array == NULL) return NULL;
  return acquireElements(tarvosaJNI_contextOf(env), array, isCopy, 0);
}

// With JNI_COMMIT a later release is still due, so a weak array's referent stays held.
static void JNICALL ReleasePrimitiveArrayCritical(JNIEnv* env, jarray arr, void* elements,
                                                  jint mode) {
  TarvosaObject array = tarvosaJNI_heldReferent(env, arr);
  releaseElements(tarvosaJNI_contextOf(env), array, elements, mode, 0);
  if (tarvosaJNI_isWeakHandle(tarvosaJNI_contextOf(env), arr) && array != NULL &&
      mode != JNI_COMMIT)
    tarvosaJNI_dropHold(env, array);
}

// The checks around the critical pair: a live primitive array, kept as a local reference while
// they run. The release does not refuse a non-array.
static void checkCritical(JNIEnv* env, jarray arr, int32_t acquire) {
  if (arr == NULL) env->FatalError("array must not be NULL");
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, acquire);
  TarvosaObject array = tarvosaJNI_resolveIfWeak(ct, arr);
  if (array == NULL) tarvosaJNI_checkFailed(ct, "weakly referenced object was freed");
  tarvosaJNI_makeLocalRef(ct, array);
  uint32_t flags = tarvosaClass_flags(tarvosaObject_class(array));
  if (acquire && !(flags & ACC_TARVOSA_ARRAY)) tarvosaJNI_checkFailed(ct, "unexpected non-array");
  if (flags & ACC_TARVOSA_REF_ARRAY) tarvosaJNI_checkFailed(ct, "array must be of primitive type");
  tarvosaJNI_leave(ct);
}

static void dropCheckedRef(JNIEnv* env, jarray arr) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_deleteLocalRef(ct, tarvosaJNI_resolveIfWeak(ct, arr));
  tarvosaJNI_leave(ct);
}

static void* JNICALL checkedGetPrimitiveArrayCritical(JNIEnv* env, jarray arr, jboolean* isCopy) {
  checkCritical(env, arr, 1);
  void* elements = GetPrimitiveArrayCritical(env, arr, isCopy);
  dropCheckedRef(env, arr);
  return elements;
}

static void JNICALL checkedReleasePrimitiveArrayCritical(JNIEnv* env, jarray arr, void* elements,
                                                         jint mode) {
  checkCritical(env, arr, 0);
  ReleasePrimitiveArrayCritical(env, arr, elements, mode);
  dropCheckedRef(env, arr);
}

// ---- The table ----------------------------------------------------------------------------------

#define TARVOSA_JNI_ARRAY_TYPES(X)                     \
  X(Boolean, TYPE_ID_BOOLEAN, jbooleanArray, jboolean) \
  X(Byte, TYPE_ID_BYTE, jbyteArray, jbyte)             \
  X(Char, TYPE_ID_CHAR, jcharArray, jchar)             \
  X(Short, TYPE_ID_SHORT, jshortArray, jshort)         \
  X(Int, TYPE_ID_INT, jintArray, jint)                 \
  X(Long, TYPE_ID_LONG, jlongArray, jlong)             \
  X(Float, TYPE_ID_FLOAT, jfloatArray, jfloat)         \
  X(Double, TYPE_ID_DOUBLE, jdoubleArray, jdouble)

void tarvosaJNI_fillArrayFunctions(JNINativeInterface_* table, int32_t checked) {
  table->GetArrayLength = checked ? checkedGetArrayLength : GetArrayLength;
  table->NewObjectArray = NewObjectArray;
  table->GetObjectArrayElement = GetObjectArrayElement;
  table->SetObjectArrayElement = SetObjectArrayElement;
#define TARVOSA_FILL_ARRAY(Name, Id, A, T)                       \
  table->New##Name##Array = newArray<Id, A>;                     \
  table->Get##Name##ArrayElements = getElements<Id, A, T>;       \
  table->Release##Name##ArrayElements = releaseElementsOf<A, T>; \
  table->Get##Name##ArrayRegion = getRegion<Id, A, T>;           \
  table->Set##Name##ArrayRegion = setRegion<Id, A, T>;
  TARVOSA_JNI_ARRAY_TYPES(TARVOSA_FILL_ARRAY)
#undef TARVOSA_FILL_ARRAY
  table->GetPrimitiveArrayCritical =
      checked ? checkedGetPrimitiveArrayCritical : GetPrimitiveArrayCritical;
  table->ReleasePrimitiveArrayCritical =
      checked ? checkedReleasePrimitiveArrayCritical : ReleasePrimitiveArrayCritical;
}
