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
