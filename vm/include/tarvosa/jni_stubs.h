// What the builder's generated wrapper and stub of a statically bound JNI native call: the
// wrapper moves the arguments off the Java stack and pushes the result, the stub keeps the
// reference arguments as local references around the native's call in native state.
#pragma once

#include <jni.h>

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// A stub's working values: the stack top and frame index on entry, and the class argument.
struct TarvosaJNICall {
  int32_t top;
  int32_t frame;
  jclass declaringClass;
};

// ---- Wrapper side ---------------------------------------------------------------------------
// Out of line, like the stub steps: a thousand pairs compile quickly when each is a few calls.

// Takes the top n argument slots off the stack (their map entries cleared) and records method as
// calleeMethod; answers the first argument slot, whose values stay readable until the stub runs.
const TarvosaWord* tarvosaJNI_popArguments(TarvosaThreadContext* ct, TarvosaObject method,
                                           int32_t n);
// Argument i (its first slot) read as its type: a long or double from two slots, low first.
TarvosaObject tarvosaJNI_slotObject(const TarvosaWord* a, int32_t i);
int32_t tarvosaJNI_slotInt(const TarvosaWord* a, int32_t i);
int64_t tarvosaJNI_slotLong(const TarvosaWord* a, int32_t i);
float tarvosaJNI_slotFloat(const TarvosaWord* a, int32_t i);
double tarvosaJNI_slotDouble(const TarvosaWord* a, int32_t i);
// The result pushed as the interpreter keeps it: a reference with its map entry (write barrier).
void tarvosaJNI_pushInt(TarvosaThreadContext* ct, int32_t value);
void tarvosaJNI_pushLong(TarvosaThreadContext* ct, int64_t value);
void tarvosaJNI_pushFloat(TarvosaThreadContext* ct, float value);
void tarvosaJNI_pushDouble(TarvosaThreadContext* ct, double value);
void tarvosaJNI_pushObject(TarvosaThreadContext* ct, TarvosaObject value);

// ---- Stub side ------------------------------------------------------------------------------
// Only the CPU holder in VM state runs these, but for the native itself between enterCall and
// endCall.

// Saves the stack top and, for a reference result, reserves the slot that will root it.
TarvosaJNICall tarvosaJNI_beginCall(TarvosaThreadContext* ct, int32_t referenceResult);
// Registers a reference argument as a local reference and answers it (NULL stays unregistered).
// A full Java stack releases what the call registered and throws its StackOverflowError: the
// native never runs with an argument that nothing keeps reachable.
jobject tarvosaJNI_registerArgument(TarvosaThreadContext* ct, const TarvosaJNICall* call,
                                    TarvosaObject object);
// Pushes the native frame of calleeMethod and enters native state; answers the JNIEnv.
JNIEnv* tarvosaJNI_enterCall(TarvosaThreadContext* ct, TarvosaJNICall* call);
// Leaves native state, unlinks the frame, throws a pending exception, and releases every slot
// of the call one at a time (the yield point polled after each).
void tarvosaJNI_endCall(TarvosaThreadContext* ct, const TarvosaJNICall* call);
// The same for a reference result, rooted in the reserved slot until the release is done.
TarvosaObject tarvosaJNI_endCallObject(TarvosaThreadContext* ct, const TarvosaJNICall* call,
                                       jobject result);
// A primitive result handed through endCall.
template <typename T>
inline T tarvosaJNI_endCallWith(TarvosaThreadContext* ct, const TarvosaJNICall* call, T result) {
  tarvosaJNI_endCall(ct, call);
  return result;
}

// The body of a native this target lacks: called in native state, it makes a
// java/lang/UnsupportedOperationException "Native method <jniName> not implemented" pending.
void tarvosaJNI_notImplemented(JNIEnv* env, const char* jniName);
