// Calls from VM code into Java: arguments and results travel on the thread's Java stack
// (java_stack.h).
#pragma once

#include "tarvosa/java_stack.h"

// Calls method with its receiver and arguments already pushed; returns with the result on the
// stack or with the exception pending.
void tarvosaInvoke_callMethod(TarvosaThreadContext* ct, TarvosaObject method);
// The same; 18 when an exception is pending afterwards, else 0.
int32_t tarvosaInvoke_callMethodChecked(TarvosaThreadContext* ct, TarvosaObject method);
// Calls method without a catch frame of its own: an exception unwinds past the caller.
void tarvosaInvoke_invokeMethod(TarvosaThreadContext* ct, TarvosaObject method);

// Static calls with their arguments already on the Java stack; the method's class is initialised
// first. Raw answers 1 when an exception is pending afterwards (the arguments then gone), else 0.
int32_t tarvosaInvoke_callStaticMethodRaw(TarvosaThreadContext* ct, TarvosaObject method);
// 0, or VM error 18 with the exception pending.
int32_t tarvosaInvoke_callStaticMethod(TarvosaThreadContext* ct, TarvosaObject method);
// The same for the method of cls by name and descriptor; the lookup's error when it is missing.
int32_t tarvosaInvoke_callStaticMethodByName(TarvosaThreadContext* ct, TarvosaObject cls,
                                             const char* name, const char* signature);
