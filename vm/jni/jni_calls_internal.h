// What the call group's files share: the arguments of a call in either form, running a pushed
// call with the stack kept balanced, the refusals, and each file's table slots.
#pragma once

#include "tarvosa/jni_internal.h"

// The arguments of one call: a jvalue array, or (array NULL) a copy of a variable argument list
// that its maker ends with va_end.
struct TarvosaJNIArguments {
  const jvalue* array;
  va_list list;
};

// Pushes the receiver (when hasReceiver) and the arguments and runs method. Answers 1 with the
// result slots on top of the stack, or 0 with an exception pending and the stack as it was.
int32_t tarvosaJNI_callPushed(TarvosaThreadContext* ct, TarvosaObject receiver, int32_t hasReceiver,
                              TarvosaObject method, TarvosaJNIArguments* args);

// Makes an exception of the VM record's class slot pending (unless one is) with a message that
// may be NULL.
void tarvosaJNI_throwSlot(TarvosaThreadContext* ct, int slot, TarvosaObject message);
// A method ID the JNI function cannot run: IncompatibleClassChangeError naming the method and
// the function.
void tarvosaJNI_refuseMethod(TarvosaThreadContext* ct, TarvosaObject method, const char* function);

void tarvosaJNI_fillObjectFunctions(JNINativeInterface_* table);
void tarvosaJNI_fillMethodIDFunctions(JNINativeInterface_* table);
