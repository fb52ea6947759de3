// What the field, string and array functions share: the thread behind an env, the weak-reference
// test of the functions that stay in native state, and raising the VM's exceptions by slot.
// A local reference takes the next slot of the thread's Java stack, so a function pops every
// root it pushed before it registers its result.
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

// The functions that stay in native state for ordinary references (string chars, critical
// arrays) take a frame only for a weak one: the get resolves it and keeps the referent as a
// local reference until the release, which resolves it again and then drops that reference.
inline TarvosaObject tarvosaJNI_holdIfWeak(JNIEnv* env, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_contextOf(env);
  if (!tarvosaJNI_isWeakHandle(ct, handle)) return tarvosaJNI_object(handle);
  tarvosaJNI_enter(env, 1);
  TarvosaObject referent = tarvosaJNI_resolveIfWeak(ct, handle);
  tarvosaJNI_makeLocalRef(ct, referent);
  tarvosaJNI_leave(ct);
  return referent;
}
// Release allows a pending exception, so its frames make no exception test.
inline TarvosaObject tarvosaJNI_heldReferent(JNIEnv* env, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_contextOf(env);
  if (!tarvosaJNI_isWeakHandle(ct, handle)) return tarvosaJNI_object(handle);
  tarvosaJNI_enter(env, 0);
  TarvosaObject referent = tarvosaJNI_resolveIfWeak(ct, handle);
  tarvosaJNI_leave(ct);
  return referent;
}
inline void tarvosaJNI_dropHold(JNIEnv* env, TarvosaObject referent) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_deleteLocalRef(ct, referent);
  tarvosaJNI_leave(ct);
}

// The last steps of a function with an object result, its roots popped: the result registered
// as a local reference, then native state again.
inline jobject tarvosaJNI_leaveWithRef(TarvosaThreadContext* ct, TarvosaObject result) {
  jobject handle = tarvosaJNI_makeLocalRef(ct, result);
  tarvosaJNI_leave(ct);
  return handle;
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
