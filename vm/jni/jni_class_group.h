// The class group's own table fillers: native registration and monitors, the invocation
// functions of the env and direct buffers; tarvosaJNI_fillClassFunctions runs them all.
#pragma once

#include "tarvosa/jni_internal.h"
#include "tarvosa/vm.h"

void tarvosaJNI_fillNativeFunctions(JNINativeInterface_* table);
void tarvosaJNI_fillInvocationFunctions(JNINativeInterface_* table);
void tarvosaJNI_fillBufferFunctions(JNINativeInterface_* table);

// Makes a new exception of the VM record's class slot pending, without a message, unless one is.
inline void tarvosaJNI_throwNoMessage(TarvosaThreadContext* ct, int slot) {
  tarvosaJNI_throwIfNonePending(ct, tarvosaVM_slotObject(ct->vm, slot), NULL);
}
