// Natives of java.lang.Object: the class, clone, and the monitor's wait and notify. A clone
// obeys the assignment rule of memory areas: no scoped reference lands in an outer area.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Instance words from here on are fields; the words below are the header.
constexpr int32_t FIRST_FIELD_WORD = 3;
// Objects of more words are copied with polls of the yield point between words.
constexpr int32_t QUICK_CLONE_WORDS = 32;
// Nanoseconds within a millisecond that wait accepts.
constexpr int32_t MAX_WAIT_NANOS = 999999;

extern "C" TarvosaObject Tar_java_lang_Object_getClass(TarvosaThreadContext* ct,
                                                       TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  return tarvosaObject_class(self);
}

// ---- clone ------------------------------------------------------------------------------------

static int sameArea(TarvosaObject a, TarvosaObject b) {
  return tarvosaGC_areaIndexOf(a) == tarvosaGC_areaIndexOf(b);
}

// References of another area are each checked against the copy's area.
static void copyReferenceElements(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject copy,
                                  int32_t length) {
  // Elements already stored in self passed the rule for this area, so a copy in the same area can
  // take them in bulk without a check each.
  if (sameArea(self, copy)) {
    tarvosaGC_copyArrayReferences(ct, self, 0, copy, 0, length);
    return;
  }
  for (int32_t i = 0; i < length; i++) {
    TarvosaObject value = tarvosaArray_getRef(self, i);
    // The check comes before the store: a reference the copy's area may not hold throws here and
    // never lands in the copy.
    tarvosaInterpreter_checkAssignmentOrThrow(ct, copy, value);
    tarvosaArray_setRef(ct, copy, i, value);
    tarvosaScheduler_poll(ct);
  }
}

// The copy is shallow: cloning an int[][] makes a new outer array that shares its rows with the
// original.
static TarvosaObject cloneArray(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaObject cls = tarvosaObject_class(self);
  int32_t length = tarvosaArray_length(self);
  // Rooted because the element loop polls before anything else refers to the copy; self is already
  // rooted by the caller.
  TarvosaObject copy = tarvosaGC_pushRoot(ct, tarvosaInterpreter_newArray(ct, length, cls));
  TarvosaObject element = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST);
  // An empty array has nothing to copy and skips both branches. Primitive elements hold no
  // references, so they need neither area checks nor a write barrier.
  if (length > 0 && tarvosaClass_typeId(element) == TYPE_ID_REFERENCE)
    copyReferenceElements(ct, self, copy, length);
  else if (length > 0) tarvosaArray_copyByKind(ct, self, 0, copy, 0, length, cls);
  tarvosaGC_popRoot(ct);
  return copy;
}

// Field words in order; references with the write barrier, checked when they cross areas.
static void copyFields(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject copy,
                       int32_t words) {
  // Either a large object or one outside area 0 takes the slow path. With both objects in area 0,
  // 32 words are copied without checks or polls, while 33 words get both.
  int slow = words > QUICK_CLONE_WORDS || tarvosaGC_areaIndexOf(self) != 0 ||
             tarvosaGC_areaIndexOf(copy) != 0;
  // Starting at word 3 leaves the header the allocation gave the copy. With words = 5, words 3 and
  // 4 are copied; with 3, none.
  for (int32_t w = FIRST_FIELD_WORD; w < words; w++) {
    if (!tarvosaGC_isRefField(ct->heap, self, w)) {
      tarvosaGC_setField(copy, w, tarvosaGC_getField(self, w));
    } else {
      TarvosaObject value = tarvosaGC_toBlock(tarvosaGC_getField(self, w));
      if (slow) tarvosaInterpreter_checkAssignmentOrThrow(ct, copy, value);
      tarvosaGC_setRefField(ct, copy, w, value);
    }
    if (slow) tarvosaScheduler_poll(ct);
  }
}

static TarvosaObject cloneInstance(TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaObject cls = tarvosaObject_class(self);
  TarvosaObject cloneable = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLONEABLE);
  // Only instances are tested; arrays go to cloneArray and need no such test. It runs before the
  // allocation, so a refused clone allocates no copy.
  if (!tarvosaClass_isSubtypeOf(ct, cls, cloneable)) {
    TarvosaObject notSupported = NULL;
    tarvosaException_throwOnError(
        ct, tarvosaLoader_loadBootClass(ct, "java/lang/CloneNotSupportedException", &notSupported));
    tarvosaException_throwNew(ct, notSupported, NULL);
  }
  TarvosaObject copy = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (copy == NULL) {
    // An exception the allocation left pending goes first; OutOfMemoryError is thrown only when
    // there was none.
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  // The copy must stay rooted through the polls in copyFields and through the finalizer
  // registration.
  tarvosaGC_pushRoot(ct, copy);
  copyFields(ct, self, copy, tarvosaClass_instanceWords(cls));
  // A clone runs no constructor and is finalizable all the same.
  int32_t registered = tarvosaInterpreter_registerFinalizable(ct, copy);
  // The result is kept in a local so that the root is popped on success and failure alike.
  tarvosaGC_popRoot(ct);
  if (registered == 0) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  return copy;
}

extern "C" TarvosaObject Tar_java_lang_Object_clone(TarvosaThreadContext* ct, TarvosaObject self) {
  // Both helpers rely on this root for self and push only their copy above it, popping it before
  // they return.
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject copy = tarvosaClass_isArray(tarvosaObject_class(self)) ? cloneArray(ct, self)
                                                                       : cloneInstance(ct, self);
  tarvosaGC_popRoot(ct);
  return copy;
}

// ---- notify and wait --------------------------------------------------------------------------

extern "C" void Tar_java_lang_Object_notify(TarvosaThreadContext* ct, TarvosaObject self) {
  // A result of 0 means the calling thread does not own the monitor. The flag false wakes one
  // waiter, true in notifyAll wakes all.
  if (tarvosaMonitor_notify(ct, self, false) == 0)
    tarvosaException_throwIllegalMonitorStateExceptionNoMessage(ct);
}

extern "C" void Tar_java_lang_Object_notifyAll(TarvosaThreadContext* ct, TarvosaObject self) {
  if (tarvosaMonitor_notify(ct, self, true) == 0)
    tarvosaException_throwIllegalMonitorStateExceptionNoMessage(ct);
}

extern "C" void Tar_java_lang_Object_wait(TarvosaThreadContext* ct, TarvosaObject self,
                                          int64_t millis, int32_t nanos) {
  if (millis < 0 || nanos < 0 || nanos > MAX_WAIT_NANOS) {
    // The message prints millis with %d, so it is clamped to 32 bits: -5000000000 shows as
    // -2147483648. A value above INT32_MAX is cut by this cast, then replaced on the next line.
    int32_t shown = millis < INT32_MIN ? INT32_MIN : static_cast<int32_t>(millis);
    if (millis > INT32_MAX) shown = INT32_MAX;
    tarvosaException_throwIllegalArgumentException(
        ct, tarvosaString_format(ct, "millis: %d nanos: %d\n", shown, nanos));
  }
  // An asynchronous exception already posted is thrown before the thread blocks, not after the
  // wait ends.
  tarvosaException_throwAsyncIfPending(ct);
  tarvosaGC_pushRoot(ct, self);
  int32_t result = tarvosaMonitor_wait(ct, self, ct->vm->clockNanos, millis, nanos, false);
  tarvosaGC_popRoot(ct);
  // The result is looked at last: a posted stop is thrown first, then an asynchronous exception,
  // and only then does the wait's own outcome count.
  tarvosaInterpreter_throwPostedStop(ct);
  tarvosaException_throwAsyncIfPending(ct);
  tarvosaInterpreter_checkWaitResult(ct, self, result);
}
