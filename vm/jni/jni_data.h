// What the field, string and array functions share: the thread behind an env, the weak-reference
// test of the functions that stay in native state, and raising the VM's exceptions by slot.
#pragma once

#include "tarvosa/class.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// The env is the thread context itself.
inline TarvosaThreadContext* tarvosaJNI_contextOf(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env);
}

// Reading the class word is safe in native state: the caller holds a reference to the object.
inline int32_t tarvosaJNI_isWeakHandle(TarvosaThreadContext* ct, jobject handle) {
  return handle != NULL && tarvosaJNI_isWeakGlobalRefObject(ct, tarvosaJNI_object(handle));
}

// A new exception of the VM's class at slot, without message, unless one is pending.
inline void tarvosaJNI_throwSlot(TarvosaThreadContext* ct, int slot) {
  tarvosaJNI_throwIfNonePending(ct, tarvosaVM_slotObject(ct->vm, slot), NULL);
}

// The element type id of an array's class (TYPE_ID_REFERENCE for arrays of references).
inline int32_t tarvosaJNI_elementTypeId(TarvosaObject array) {
  TarvosaObject cls = tarvosaObject_class(array);
  return tarvosaClass_typeId(tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST));
}
// log2 of the element size of a primitive type id: 1 << (id & 3) bytes.
inline uint32_t tarvosaJNI_sizeLog2(int32_t typeId) { return static_cast<uint32_t>(typeId) & 3; }
// The VM record's primitive array class of a type id (TYPE_ID_BOOLEAN .. TYPE_ID_LONG).
inline TarvosaObject tarvosaJNI_primitiveArrayClass(TarvosaThreadContext* ct, int32_t typeId) {
  return tarvosaVM_slotObject(ct->vm,
                              TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + typeId - TYPE_ID_BOOLEAN);
}
