// Local references: slots of the thread's Java stack whose map entry holds the object and whose
// value counts its registrations, and the JNI functions that manage them and local frames.
// Everything here runs in VM state on the thread's own stack.
#include "jni_core.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/vm.h"

// A slot's registration count stops here; the next registration takes a new slot.
constexpr int32_t MAX_LOCAL_REF_COUNT = 0x7fffffff;
// The value of a local frame marker slot (its map entry is 0 as well).
constexpr TarvosaWord LOCAL_FRAME_MARKER = 0;

// The lowest slot the search sees: above the innermost frame's header as the frame's method
// would have it in an interpreted frame, so that the slots just above a native frame, and every
// argument below it, are never found.
static int32_t searchBound(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  if (frame == TARVOSA_NO_FRAME) return 0;
  TarvosaObject method = tarvosaFrame_method(ct, frame);
  uint32_t flags = method == NULL ? 0 : tarvosaClass_memberFlags(method);
  return frame + tarvosaFrame_headerSlots(flags);
}

// The lowest slot a local frame pop may take: the first above the innermost frame's header.
static int32_t popFloor(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  if (frame == TARVOSA_NO_FRAME) return 0;
  if (!tarvosaFrame_isInterpreted(ct, frame)) return frame + TARVOSA_NATIVE_FRAME_SLOTS;
  return searchBound(ct);
}

static void setRefEntry(TarvosaThreadContext* ct, int32_t slot, TarvosaObject object) {
  tarvosaGC_shadeNullable(ct, object);
  ct->refMap[slot] = tarvosaGC_toWord(object);
}

// Replaces whatever is pending by a new StackOverflowError without message.
static void overflowLocalRefs(TarvosaThreadContext* ct) {
  tarvosaException_setPending(ct, NULL);
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STACK_OVERFLOW_ERROR);
  tarvosaException_setPending(ct, tarvosaException_newException(ct, cls, NULL));
}

int32_t tarvosaJNI_findLocalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  int32_t i = ct->stackTop;
  tarvosaGC_pushRoot(ct, object);  // the yield point may run the collector
  int32_t bound = searchBound(ct);
  TarvosaWord wanted = tarvosaGC_toWord(object);
  int32_t found = -1;
  while (i > bound) {
    tarvosaScheduler_poll(ct);
    TarvosaWord entry = ct->refMap[--i];
    if (entry == 0) break;
    if (entry == wanted) {
      found = i;
      break;
    }
  }
  tarvosaGC_popRoot(ct);
  return found;
}

TarvosaObject tarvosaJNI_addLocalRef(TarvosaObject object, TarvosaThreadContext* ct,
                                     int32_t reuse) {
  if (object == NULL) return NULL;
  if (reuse) {
    int32_t slot = tarvosaJNI_findLocalRef(ct, object);
    if (slot >= 0 && static_cast<int32_t>(ct->stackBase[slot]) < MAX_LOCAL_REF_COUNT) {
      ct->stackBase[slot]++;
      setRefEntry(ct, slot, object);
      return object;
    }
  }
  if (ct->stackTop + 1 > ct->stackCapacity) {
    overflowLocalRefs(ct);
    return NULL;
  }
  int32_t slot = ct->stackTop;
  ct->stackBase[slot] = 1;
  setRefEntry(ct, slot, object);
  ct->stackTop = slot + 1;
  return object;
}

TarvosaObject tarvosaJNI_pushLocalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaJNI_addLocalRef(object, ct, 0);
}

jobject tarvosaJNI_makeLocalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  return tarvosaJNI_handle(tarvosaJNI_addLocalRef(object, ct, 1));
}

// The last registration gone, the top slot moves into the hole: the frame stays dense.
void tarvosaJNI_deleteLocalRef(TarvosaThreadContext* ct, TarvosaObject object) {
  int32_t slot = tarvosaJNI_findLocalRef(ct, object);
  if (slot < 0) return;
  ct->stackBase[slot]--;
  setRefEntry(ct, slot, object);
  if (ct->stackBase[slot] != 0) return;
  int32_t top = ct->stackTop - 1;
  ct->stackBase[slot] = ct->stackBase[top];
  setRefEntry(ct, slot, tarvosaGC_toBlock(ct->refMap[top]));
  ct->stackTop = top;
  tarvosaScheduler_poll(ct);
  ct->refMap[top] = 0;
}

// ---- JNI functions ------------------------------------------------------------------------

static TarvosaObject newOutOfMemoryError(TarvosaThreadContext* ct) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  return tarvosaException_newException(ct, cls, NULL);
}

// No slot is reserved for the capacity, and a negative one is not refused.
static jint JNICALL PushLocalFrame(JNIEnv* env, jint capacity) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  jint result = JNI_OK;
  if (int64_t{ct->stackTop} + capacity + 1 < ct->stackCapacity) {
    ct->stackBase[ct->stackTop] = LOCAL_FRAME_MARKER;
    ct->refMap[ct->stackTop] = 0;
    ct->stackTop++;
  } else {
    tarvosaException_setPending(ct, NULL);
    tarvosaException_setPending(ct, newOutOfMemoryError(ct));
    result = JNI_ERR;
  }
  tarvosaJNI_leave(ct);
  return result;
}

// Pops down to and including the innermost marker; the result is registered in the frame that
// is current afterwards. A call without a matching PushLocalFrame stops above the innermost
// frame's header instead of eating it (a link word or marker of 0 would pass for a marker).
static jobject JNICALL PopLocalFrame(JNIEnv* env, jobject result) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, result);
  int32_t floor = popFloor(ct);
  while (ct->stackTop > floor) {
    tarvosaGC_pushRoot(ct, object);
    tarvosaScheduler_poll(ct);
    tarvosaGC_popRoot(ct);
    int32_t top = --ct->stackTop;
    TarvosaWord value = ct->stackBase[top];
    ct->refMap[top] = 0;
    if (value == LOCAL_FRAME_MARKER) break;
  }
  jobject local = tarvosaJNI_makeLocalRef(ct, object);
  tarvosaJNI_leave(ct);
  return local;
}

static jobject JNICALL NewLocalRef(JNIEnv* env, jobject ref) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jobject local = tarvosaJNI_makeLocalRef(ct, tarvosaJNI_resolveIfWeak(ct, ref));
  tarvosaJNI_leave(ct);
  return local;
}

// A weak global reference is not resolved: the registration is of the object passed.
static void JNICALL DeleteLocalRef(JNIEnv* env, jobject ref) {
  if (ref == NULL) return;
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaJNI_deleteLocalRef(ct, tarvosaJNI_object(ref));
  tarvosaJNI_leave(ct);
}

static jint JNICALL EnsureLocalCapacity(JNIEnv* env, jint capacity) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jint result = JNI_OK;
  if (int64_t{ct->stackTop} + capacity >= ct->stackCapacity) {
    if (!tarvosaException_isPending(ct)) tarvosaException_setPending(ct, newOutOfMemoryError(ct));
    result = JNI_ERR;
  }
  tarvosaJNI_leave(ct);
  return result;
}

void tarvosaJNI_fillLocalRefFunctions(JNINativeInterface_* table) {
  table->PushLocalFrame = PushLocalFrame;
  table->PopLocalFrame = PopLocalFrame;
  table->NewLocalRef = NewLocalRef;
  table->DeleteLocalRef = DeleteLocalRef;
  table->EnsureLocalCapacity = EnsureLocalCapacity;
}
