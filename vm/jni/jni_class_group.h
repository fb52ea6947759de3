// The class group's own table fillers: native registration and monitors, the invocation
// functions of the env and direct buffers; tarvosaJNI_fillClassFunctions runs them all.
#pragma once

#include "tarvosa/jni_internal.h"

void tarvosaJNI_fillNativeFunctions(JNINativeInterface_* table);
void tarvosaJNI_fillInvocationFunctions(JNINativeInterface_* table);
void tarvosaJNI_fillBufferFunctions(JNINativeInterface_* table);
