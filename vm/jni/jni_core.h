// The core group's own parts: each file of the group fills its slots of a JNI table.
#pragma once

#include "tarvosa/jni_internal.h"

// Throw ... ExceptionCheck, FatalError (jni_exceptions.cpp).
void tarvosaJNI_fillExceptionFunctions(JNINativeInterface_* table);
// PushLocalFrame, PopLocalFrame, NewLocalRef, DeleteLocalRef, EnsureLocalCapacity.
void tarvosaJNI_fillLocalRefFunctions(JNINativeInterface_* table);
// Global and weak global references, IsSameObject, GetObjectRefType.
void tarvosaJNI_fillGlobalRefFunctions(JNINativeInterface_* table);
