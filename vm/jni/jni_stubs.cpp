// The shared steps of the generated JNI stubs: local references of the arguments, the native
// frame and native state around the call, and the release of every slot the call used.
// The stack top and frame index a stub returns with are those it was entered with.
#include "tarvosa/jni_stubs.h"

#include <string.h>

#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Pops down to height one slot at a time, so that a request posted meanwhile waits for at most
// one more slot however many local references the native made.
static void releaseTo(TarvosaThreadContext* ct, int32_t height) {
  while (ct->stackTop > height) {
    ct->stackTop--;
    ct->refMap[ct->stackTop] = 0;
    if (ct->state != TARVOSA_STATE_RUNNING) tarvosaScheduler_yieldPoint(ct);
  }
}

// ---- Wrapper side ---------------------------------------------------------------------------

const TarvosaWord* tarvosaJNI_popArguments(TarvosaThreadContext* ct, TarvosaObject method,
                                           int32_t n) {
  int32_t first = ct->stackTop - n;
  for (int32_t i = first; i < ct->stackTop; i++) ct->refMap[i] = 0;
  ct->stackTop = first;
  ct->calleeMethod = method;
  return ct->stackBase + first;
}

TarvosaObject tarvosaJNI_slotObject(const TarvosaWord* a, int32_t i) {
  return tarvosaGC_toBlock(a[i]);
}
int32_t tarvosaJNI_slotInt(const TarvosaWord* a, int32_t i) { return static_cast<int32_t>(a[i]); }
int64_t tarvosaJNI_slotLong(const TarvosaWord* a, int32_t i) {
  return static_cast<int64_t>(static_cast<uint64_t>(a[i + 1]) << 32 | a[i]);
}
float tarvosaJNI_slotFloat(const TarvosaWord* a, int32_t i) {
  float f;
  memcpy(&f, a + i, sizeof f);
  return f;
}
double tarvosaJNI_slotDouble(const TarvosaWord* a, int32_t i) {
  uint64_t bits = static_cast<uint64_t>(tarvosaJNI_slotLong(a, i));
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

void tarvosaJNI_pushInt(TarvosaThreadContext* ct, int32_t value) {
  tarvosaInterpreter_pushInt(ct, value);
}
void tarvosaJNI_pushLong(TarvosaThreadContext* ct, int64_t value) {
  tarvosaInterpreter_pushLong(ct, value);
}
void tarvosaJNI_pushFloat(TarvosaThreadContext* ct, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(bits));
}
void tarvosaJNI_pushDouble(TarvosaThreadContext* ct, double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  tarvosaInterpreter_pushLong(ct, static_cast<int64_t>(bits));
}
void tarvosaJNI_pushObject(TarvosaThreadContext* ct, TarvosaObject value) {
  tarvosaInterpreter_pushRef(ct, value);
}

// ---- Stub side ------------------------------------------------------------------------------

TarvosaJNICall tarvosaJNI_beginCall(TarvosaThreadContext* ct, int32_t referenceResult) {
  TarvosaJNICall call = {ct->stackTop, ct->frameIndex, NULL};
  // The reserved slot's map entry is 0 already: entries at and above stackTop are.
  if (referenceResult) ct->stackBase[ct->stackTop++] = 0;
  return call;
}

jobject tarvosaJNI_registerArgument(TarvosaThreadContext* ct, const TarvosaJNICall* call,
                                    TarvosaObject object) {
  if (object == NULL) return NULL;
  if (tarvosaJNI_pushLocalRef(ct, object) == NULL) {
    releaseTo(ct, call->top);
    tarvosaException_throwPending(ct);
  }
  return tarvosaJNI_handle(object);
}

JNIEnv* tarvosaJNI_enterCall(TarvosaThreadContext* ct, TarvosaJNICall* call) {
  TarvosaObject method = static_cast<TarvosaObject>(ct->calleeMethod);
  call->frame = ct->frameIndex;
  call->declaringClass = reinterpret_cast<jclass>(tarvosaClass_memberClass(method));
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, method);
  tarvosaThread_enterNative(ct);
  return reinterpret_cast<JNIEnv*>(ct);
}

void tarvosaJNI_endCall(TarvosaThreadContext* ct, const TarvosaJNICall* call) {
  tarvosaThread_leaveNative(ct);
  ct->frameIndex = call->frame;
  if (tarvosaException_isPending(ct)) tarvosaException_throwPending(ct);
  releaseTo(ct, call->top);
}

TarvosaObject tarvosaJNI_endCallObject(TarvosaThreadContext* ct, const TarvosaJNICall* call,
                                       jobject result) {
  tarvosaThread_leaveNative(ct);
  ct->frameIndex = call->frame;
  TarvosaObject object = tarvosaJNI_object(result);
  tarvosaInterpreter_setRefSlot(ct, call->top, object);
  if (tarvosaException_isPending(ct)) tarvosaException_throwPending(ct);
  releaseTo(ct, call->top + 1);
  // Nothing allocates or yields until the wrapper pushes the object with its map entry.
  ct->refMap[call->top] = 0;
  ct->stackTop = call->top;
  return object;
}

void tarvosaJNI_notImplemented(JNIEnv* env, const char* jniName) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  tarvosaThread_leaveNative(ct);
  TarvosaObject message = tarvosaString_format(ct, "Native method %s not implemented", jniName);
  tarvosaGC_pushRoot(ct, message);
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION);
  TarvosaObject exception = tarvosaException_newException(ct, cls, message);
  tarvosaGC_popRoot(ct);
  tarvosaException_setPending(ct, exception);
  tarvosaThread_enterNative(ct);
}
