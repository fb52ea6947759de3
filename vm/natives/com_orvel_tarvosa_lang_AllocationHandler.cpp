// Natives of com.orvel.tarvosa.lang.AllocationHandler: the allocation hook, object sizes as the
// heap counts them and collector work on request.
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/reflect.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

constexpr int64_t BLOCK_BYTES = 32;
// Data words a tree array keeps in its header block.
constexpr int32_t TREE_HEADER_WORDS = 4;

// The handler is called with the new object on the stack and its answer popped: a method of
// another shape would leave the stack wrong.
static int takesAndAnswersObject(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  int32_t first = tarvosaUTF8_byteAt(ct, signature, 1);
  int32_t end = tarvosaClass_skipSignatureType(ct, signature, 1);
  return (first == 'L' || first == '[') && end > 0 &&
         tarvosaUTF8_byteAt(ct, signature, end) == ')' &&
         tarvosaClass_returnTypeId(ct, method) == TYPE_ID_REFERENCE;
}

// The handler is kept as its method record; a null Method removes it.
extern "C" void Tar_com_orvel_tarvosa_lang_AllocationHandler_setAllocationHandler0(
    TarvosaThreadContext* ct, TarvosaObject thread, TarvosaObject handler) {
  if (thread == NULL) tarvosaException_throwNullPointerExceptionText(ct, "thread is null");
  tarvosaGC_pushRoot(ct, thread);
  TarvosaObject method = handler == NULL ? NULL : tarvosaReflect_getMemberOrThrow(ct, handler);
  if (method != NULL && ((tarvosaClass_memberFlags(method) & ACC_STATIC) == 0 ||
                         !takesAndAnswersObject(ct, method))) {
    tarvosaException_throwIllegalArgumentExceptionText(
        ct, "allocation handler must be static and map an Object to an Object");
  }
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_ALLOC_HANDLER, method);
  tarvosaGC_popRoot(ct);
  ct->quotaUnlimited = 0;
}

// Bytes per element of an array class; reference arrays take a word per element.
static int32_t elementBytes(TarvosaThreadContext* ct, TarvosaObject cls) {
  static const int32_t PRIMITIVE_BYTES[] = {1, 2, 4, 8, 1, 2, 4, 8};  // [Z [C [F [D [B [S [I [J
  for (int32_t k = 0; k < 8; k++) {
    if (cls == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + k)) {
      return PRIMITIVE_BYTES[k];
    }
  }
  TarvosaObject element = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST);
  for (int32_t k = 0; k < 9; k++) {
    if (element == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + k)) {
      tarvosaException_throwInternalErrorText(ct, "unknown primitive array type");
    }
  }
  return 4;
}

static int64_t arrayBytes(TarvosaThreadContext* ct, TarvosaObject array, TarvosaObject cls) {
  int64_t words = (int64_t{elementBytes(ct, cls)} * tarvosaArray_length(array) + 3) / 4;
  if (tarvosaArray_depth(array) == 0) return BLOCK_BYTES * ((words + 11) / 8);
  if (words <= TREE_HEADER_WORDS) return BLOCK_BYTES;
  int64_t blocks = 1;
  for (int64_t v = words; v > TREE_HEADER_WORDS;) {
    v = (v + 7) / 8;
    blocks += v;
    tarvosaScheduler_yieldPoint(ct);
  }
  return BLOCK_BYTES * blocks;
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_AllocationHandler_getObjectSize0(
    TarvosaThreadContext* ct, TarvosaObject object) {
  if (object == NULL) tarvosaException_throwNullPointerExceptionText(ct, "o argument is null");
  TarvosaObject cls = tarvosaObject_class(object);
  // A string is a char array under the class word of String.
  if (cls == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING)) {
    cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 1);
  } else if (!tarvosaClass_isArray(cls)) {
    return BLOCK_BYTES * tarvosaGC_objectBlockCount(tarvosaClass_instanceWords(cls));
  }
  tarvosaGC_pushRoot(ct, object);
  int64_t bytes = arrayBytes(ct, object, cls);
  tarvosaGC_popRoot(ct);
  return bytes;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_AllocationHandler_partialGC0(TarvosaThreadContext* ct,
                                                                           double fraction) {
  return tarvosaGC_doWorkFraction(ct, fraction) != 0;
}
