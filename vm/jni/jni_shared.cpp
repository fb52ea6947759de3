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
