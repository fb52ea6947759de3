// Natives of java.lang.System besides the properties: the standard streams, the identity hash,
// the clocks, arraycopy and the VM's hooks (the preallocated OutOfMemoryError, the soft
// reference threshold, the debug interface). No reference copy lets a scoped reference land in
// an array of an outer area.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// setStatic's stream numbers and their fields.
static const char* const STREAM_FIELDS[][3] = {
    {"in", "Ljava/io/InputStream;", "java/io/InputStream"},
    {"out", "Ljava/io/PrintStream;", "java/io/PrintStream"},
    {"err", "Ljava/io/PrintStream;", "java/io/PrintStream"},
};
// Elements of the backtrace array kept ready in the preallocated OutOfMemoryError.
constexpr int32_t OOM_BACKTRACE_ELEMENTS = 16;

static TarvosaObject systemClass(TarvosaThreadContext* ct) {
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(ct, tarvosaLoader_loadBootClass(ct, "java/lang/System", &cls));
  return cls;
}

// The final fields in, out and err are set here, with the write barrier.
extern "C" void Tar_java_lang_System_setStatic(TarvosaThreadContext* ct, int32_t which,
                                               TarvosaObject stream) {
  if (which < 0 || which >= 3) tarvosaException_throwIllegalArgumentExceptionText(ct, "stream");
  tarvosaGC_pushRoot(ct, stream);
  TarvosaObject field = NULL;
  tarvosaException_throwOnError(ct,
                                tarvosaClass_findField(ct, systemClass(ct), STREAM_FIELDS[which][0],
                                                       STREAM_FIELDS[which][1], &field));
  // The field's type holds: anything else would be read as a stream.
  TarvosaObject type = NULL;
  tarvosaException_throwOnError(ct,
                                tarvosaLoader_loadBootClass(ct, STREAM_FIELDS[which][2], &type));
  if (stream != NULL && !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(stream), type))
    tarvosaException_throwClassCastExceptionNoMessage(ct);
  tarvosaGC_setRefField(ct, field, TARVOSA_FIELD_VALUE_HIGH, stream);
  tarvosaGC_popRoot(ct);
}

// Objects never move, so a hash of the address stays the object's for its life.
extern "C" int32_t Tar_java_lang_System_identityHashCode(TarvosaThreadContext* ct,
                                                         TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  if (object == NULL) return 0;
  uint32_t a = tarvosaGC_toWord(object);
  uint32_t c = (a ^ (a >> 31)) & 0x7FFFFFFFu;
  uint32_t d = (c >> 8) & 0xFFu;
  uint32_t mixed = ((d << 24) ^ (c >> 16) ^ d ^ c) & 0x7FFFFFFFu;
  return static_cast<int32_t>(mixed ^ ((c & 0x7FFFFFu) << 8));
}

// The clock is read in native state.
extern "C" int64_t Tar_java_lang_System_nativeCurrentTimeMillis(TarvosaThreadContext* ct) {
  tarvosaThread_enterNative(ct);
  int64_t millis = tarvosaTime_currentTimeMillisNoCt(ct->vm);
  tarvosaThread_leaveNative(ct);
  return millis;
}

// CLOCK_MONOTONIC nanoseconds as they are, 0 when the clock fails.
extern "C" int64_t Tar_java_lang_System_nativeNanoTime(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  uint64_t nanos = 0;
  if (!tarvosaTime_getHighResolutionTimestamp(&nanos)) return 0;
  return static_cast<int64_t>(nanos);
}

// The first throwable becomes the VM's preallocated OutOfMemoryError, a permanent root with room
// for its stack trace; later ones are ignored.
extern "C" void Tar_java_lang_System_set_1oom(TarvosaThreadContext* ct, TarvosaObject oom) {
  TarvosaVMData* vm = ct->vm;
  if (tarvosaVM_slot(vm, TARVOSA_SLOT_PREALLOCATED_OOM) != 0 || oom == NULL) return;
  tarvosaGC_pushRoot(ct, oom);
  if (tarvosaGC_addRoot(ct, oom) == NULL) tarvosaException_throwOutOfMemoryError(ct);
  vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] = tarvosaGC_toWord(oom);
  TarvosaObject backtrace = tarvosaInterpreter_tryNewArray(
      ct, OOM_BACKTRACE_ELEMENTS,
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(vm, TARVOSA_SLOT_OBJECT)));
  if (backtrace != NULL) tarvosaGC_setRefField(ct, oom, TARVOSA_THROWABLE_BACKTRACE, backtrace);
  tarvosaGC_popRoot(ct);
}

extern "C" void Tar_java_lang_System_setSoftRefMinFree(TarvosaThreadContext* ct, int32_t percent) {
  TarvosaHeap* heap = ct->heap;
  heap->softPercent = percent;
  heap->softThreshold = percent * static_cast<int32_t>(heap->totalBlocks / 100);
}

extern "C" int32_t Tar_java_lang_System_useDebugInterface(TarvosaThreadContext* ct) {
  return ct->vm->jvmtiEnabled != 0;
}

// ---- arraycopy ------------------------------------------------------------------------------

static TarvosaObject componentOf(TarvosaObject array) {
  return tarvosaClass_objectAt(tarvosaObject_class(array), TARVOSA_CLASS_ELEMENT_OR_HOST);
}

static int isPrimitive(TarvosaObject cls) { return tarvosaClass_typeId(cls) != TYPE_ID_REFERENCE; }

// Elements of an array already obey the assignment rule of its area, so within one area they
// may be copied without checks; between areas every element is checked.
static int copiesInBulk(TarvosaThreadContext* ct, TarvosaObject src, TarvosaObject dst) {
  TarvosaObject to = componentOf(dst);
  int typesFit = componentOf(src) == to || to == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT);
  return typesFit && tarvosaGC_areaOf(ct->heap, src) == tarvosaGC_areaOf(ct->heap, dst);
}

// In ascending order through the store check of aastore; the first failure is thrown with the
// elements before it copied.
static void copyReferencesChecked(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                                  TarvosaObject dst, int32_t dstPos, int32_t length) {
  for (int32_t i = 0; i < length; i++) {
    TarvosaObject value = tarvosaArray_getRef(src, srcPos + i);
    TarvosaObject failure = tarvosaInterpreter_checkedArrayStore(ct, dst, dstPos + i, value);
    if (failure != NULL) tarvosaException_throw(ct, failure);
    tarvosaScheduler_poll(ct);
  }
}

static void copyReferences(TarvosaThreadContext* ct, TarvosaObject src, int32_t srcPos,
                           TarvosaObject dst, int32_t dstPos, int32_t length) {
  if (isPrimitive(componentOf(dst))) tarvosaException_throwArrayStoreException(ct);
  tarvosaGC_pushRoot(ct, src);
  tarvosaGC_pushRoot(ct, dst);
  if (copiesInBulk(ct, src, dst))
    tarvosaGC_copyArrayReferences(ct, src, srcPos, dst, dstPos, length);
  else copyReferencesChecked(ct, src, srcPos, dst, dstPos, length);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

extern "C" void Tar_java_lang_System_arraycopy(TarvosaThreadContext* ct, TarvosaObject src,
                                               int32_t srcPos, TarvosaObject dst, int32_t dstPos,
                                               int32_t length) {
  if (src == NULL || dst == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (!tarvosaClass_isArray(tarvosaObject_class(src)) ||
      !tarvosaClass_isArray(tarvosaObject_class(dst)))
    tarvosaException_throwArrayStoreException(ct);
  if (srcPos < 0 || dstPos < 0 || length < 0 || srcPos > tarvosaArray_length(src) - length ||
      dstPos > tarvosaArray_length(dst) - length)
    tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage(ct);
  if (length == 0) return;
  if (!isPrimitive(componentOf(src))) {
    copyReferences(ct, src, srcPos, dst, dstPos, length);
    return;
  }
  if (tarvosaObject_class(src) != tarvosaObject_class(dst))
    tarvosaException_throwArrayStoreException(ct);
  tarvosaArray_copyByKind(ct, src, srcPos, dst, dstPos, length, tarvosaObject_class(src));
}

// A library name as Linux files it: libname.so.
extern "C" TarvosaObject Tar_java_lang_System_mapLibraryName(TarvosaThreadContext* ct,
                                                             TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaGC_pushRoot(ct, name);
  TarvosaObject prefix = tarvosaGC_pushRoot(ct, tarvosaString_fromCString(ct, "lib"));
  TarvosaObject suffix = tarvosaGC_pushRoot(ct, tarvosaString_fromCString(ct, ".so"));
  if (prefix == NULL || suffix == NULL) tarvosaException_throwOutOfMemoryError(ct);
  TarvosaObject front = tarvosaGC_pushRoot(ct, tarvosaString_concat(ct, prefix, name));
  TarvosaObject mapped = front == NULL ? NULL : tarvosaString_concat(ct, front, suffix);
  if (mapped == NULL) tarvosaException_throwOutOfMemoryError(ct);
  for (int i = 0; i < 4; i++) tarvosaGC_popRoot(ct);
  return mapped;
}
