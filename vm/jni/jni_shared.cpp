// Small routines of the native interface that other parts of the VM share: an allocation that
// throws, a copy chosen by element kind, an empty string, pinning, and the native-stack check of
// natives with large stack buffers.
#include "jni_core.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/vm.h"

TarvosaObject tarvosaAlloc_newInstanceOrThrow(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject object = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (object == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return object;
}

using ArrayCopier = void (*)(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject, int32_t,
                             int32_t);

// The copier of an element type id: one per element size, references with the barrier.
static ArrayCopier copierOf(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_REFERENCE:
      return tarvosaGC_copyArrayReferences;
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return tarvosaGC_copyArrayBytes;
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      return tarvosaGC_copyArrayShorts;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      return tarvosaGC_copyArrayInts;
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      return tarvosaGC_copyArrayLongs;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

void tarvosaArray_copyByKind(TarvosaThreadContext* ct, TarvosaObject source, int32_t sourcePos,
                             TarvosaObject dest, int32_t destPos, int32_t count,
                             TarvosaObject arrayClass) {
  TarvosaObject element = tarvosaClass_objectAt(arrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST);
  copierOf(tarvosaClass_typeId(element))(ct, source, sourcePos, dest, destPos, count);
}

// A char array of the thread's memory area made a String by its class word; NULL (nothing
// pending) when memory is short.
TarvosaObject tarvosaJNI_newStringObject(TarvosaThreadContext* ct, int32_t length) {
  TarvosaObject charArrayClass =
      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 1);
  TarvosaObject string = tarvosaInterpreter_tryNewArray(ct, length, charArrayClass);
  if (string == NULL) return NULL;
  tarvosaGC_setObjectClassAndArea(ct, string, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING),
                                  ct->allocationArea);
  return string;
}

// Objects never move: nothing to do beyond asking.
void tarvosaJNI_pinObject(TarvosaThreadContext* ct, TarvosaObject object) {
  TARVOSA_UNUSED(tarvosaGC_isImmovable(ct->heap, object));
}

// Called in native state. The stack left must exceed the bytes asked for.
int32_t tarvosaJNI_ensureCStack(TarvosaThreadContext* ct, int32_t bytes) {
  tarvosaThread_leaveNative(ct);
  int32_t result = 0;
  if (tarvosaThread_nativeStackLeft(ct) <= bytes) {
    TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STACK_OVERFLOW_ERROR);
    tarvosaJNI_throwIfNonePending(ct, cls, NULL);
    result = 1;
  }
  tarvosaThread_enterNative(ct);
  return result;
}
