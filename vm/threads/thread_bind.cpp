// Java thread objects and their records: binding and unbinding, the locked lookup of another
// thread, the daemon flag, native names and holding a thread still for stack inspection.
#include <stdio.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jstring.h"
#include "tarvosa/monitor.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/startup.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Bytes of a native name with its NUL, as the OS keeps them.
constexpr int32_t NATIVE_NAME_BYTES = 16;

// Each side of a binding points at the other: the object's long field holds the record's address,
// and the record's javaThread holds the object. A field of 0 reads as NULL, so an unbound thread
// simply has no record. Nothing is locked here, so another thread's record can be unbound right
// after the call unless the caller went through lockJavaThread.
TarvosaThreadContext* tarvosaJavaThread_ofJavaThread(TarvosaObject thread) {
  if (thread == NULL) return NULL;
  uint64_t address =
      tarvosaMisc_load64(tarvosaGC_longFieldAddress(thread, TARVOSA_THREAD_INTERNAL_THREAD));
  return reinterpret_cast<TarvosaThreadContext*>(static_cast<uintptr_t>(address));
}

static void storeContext(TarvosaObject thread, TarvosaThreadContext* record) {
  uint64_t address = reinterpret_cast<uintptr_t>(record);
  // The setter takes the 64-bit address as two words, low half first: 0x7F12345678 goes in as
  // 0x12345678 and 0x7F.
  tarvosaGC_setLongField(thread, TARVOSA_THREAD_INTERNAL_THREAD, static_cast<TarvosaWord>(address),
                         static_cast<TarvosaWord>(address >> 32));
}

// Clears the record's side only; the object's field still holds the address until the caller
// overwrites it with storeContext.
static void unbindRecord(TarvosaThreadContext* ct, TarvosaThreadContext* record) {
  if (record->javaThreadHandle != NULL) tarvosaGC_removeRoot(ct, record->javaThreadHandle);
  record->javaThreadHandle = NULL;
  record->javaThread = NULL;
  tarvosaJavaThread_updateNativeName(ct, record);
}

// The root is made before anything changes, so a failure leaves both sides as they were.
int32_t tarvosaJavaThread_setJavaThread(TarvosaThreadContext* ct, TarvosaObject thread,
                                        TarvosaThreadContext* target) {
  tarvosaGC_pushRoot(ct, thread);
  // A NULL target means unbind, which needs no root, so a NULL node counts as failure only when
  // there is a target.
  TarvosaObject node = target == NULL ? NULL : tarvosaGC_addRoot(ct, thread);
  if (target != NULL && node == NULL) {
    tarvosaGC_popRoot(ct);
    return 0;
  }
  TarvosaThreadContext* old = tarvosaJavaThread_ofJavaThread(thread);
  // Binding a thread again to its own record also passes here: the old root goes after the new one
  // exists, and javaThread becomes NULL, so the test on the target below finds nothing to release.
  if (old != NULL) unbindRecord(ct, old);
  if (target != NULL) {
    // The record lets go of the thread it had.
    if (target->javaThread != NULL && target->javaThread != thread) {
      // Must precede unbindRecord, which clears target->javaThread. Otherwise the earlier object
      // would keep the address of a record that now serves another thread.
      storeContext(target->javaThread, NULL);
      unbindRecord(ct, target);
    }
    target->javaThreadHandle = node;
    target->javaThread = thread;
    tarvosaJavaThread_updateNativeName(ct, target);
  }
  // With a NULL target this stores 0 and completes the unbinding.
  storeContext(thread, target);
  tarvosaGC_popRoot(ct);
  return 1;
}

static TarvosaObject joinMonitor(TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaObject joined = tarvosaClass_objectAt(thread, TARVOSA_THREAD_JOINED);
  if (joined == NULL) tarvosaException_throwInternalErrorText(ct, "Thread.joined_threads is null");
  return joined;
}

static bool isLiving(TarvosaObject thread) {
  uint32_t flags = tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS);
  // DIED is added without clearing STARTED, so testing STARTED alone would count an ended thread
  // as living.
  return (flags & (TARVOSA_THREAD_FLAG_STARTED | TARVOSA_THREAD_FLAG_DIED)) ==
         TARVOSA_THREAD_FLAG_STARTED;
}

// Holding the join monitor keeps the record bound: the thread's end needs it to unbind.
TarvosaThreadContext* tarvosaJavaThread_lockJavaThread(TarvosaThreadContext* ct,
                                                       TarvosaObject thread) {
  if (thread == NULL) return NULL;
  TarvosaObject joined = joinMonitor(ct, thread);
  // Entering the monitor can wait for its owner, so the thread stays rooted until it is held.
  tarvosaGC_pushRoot(ct, thread);
  tarvosaInterpreter_monitorEnterOrThrow(ct, joined);
  tarvosaGC_popRoot(ct);
  // Read only once the monitor is held; a record read earlier could be unbound during the wait.
  TarvosaThreadContext* record = tarvosaJavaThread_ofJavaThread(thread);
  // This return keeps the monitor held, and the caller must release it with unlockJavaThread.
  // After NULL there is nothing to unlock.
  if (record != NULL && isLiving(thread)) return record;
  tarvosaInterpreter_monitorExit(ct, joined);
  return NULL;
}

void tarvosaJavaThread_unlockJavaThread(TarvosaThreadContext* ct, TarvosaObject thread) {
  tarvosaInterpreter_monitorExit(ct, joinMonitor(ct, thread));
}

int32_t tarvosaJavaThread_isDaemon(TarvosaThreadContext* ct) {
  // A record without a Java thread counts as non-daemon, so nonDaemonEnded still takes it off the
  // count.
  if (ct->javaThread == NULL) return 0;
  return (tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_FLAGS) & TARVOSA_THREAD_FLAG_DAEMON) !=
         0;
}

// The Java name cut to what the OS keeps, or "Tar_%d" without one.
static void formNativeName(TarvosaThreadContext* record, char* name) {
  // unbindRecord clears javaThread before the name is updated, so a record just released takes the
  // numbered form, such as "Tar_7" for index 7.
  TarvosaObject javaName = record->javaThread != NULL
                               ? tarvosaClass_objectAt(record->javaThread, TARVOSA_THREAD_NAME)
                               : NULL;
  if (javaName != NULL) tarvosaString_toCString(javaName, name, NATIVE_NAME_BYTES);
  else snprintf(name, NATIVE_NAME_BYTES, "Tar_%d", (int)record->threadIndex);
}

// On this platform the OS thread keeps the name it was created with; the name is only recorded.
void tarvosaJavaThread_updateNativeName(TarvosaThreadContext* caller,
                                        TarvosaThreadContext* record) {
  tarvosaScheduler_recordThreadName(caller, record);
  char name[NATIVE_NAME_BYTES];
  formNativeName(record, name);
  tarvosaThread_enterNative(caller);
  tarvosaThread_leaveNative(caller);
}

// ---- Stack inspection -----------------------------------------------------------------------

void tarvosaJavaThread_stopForStackInspection(TarvosaThreadContext* inspector,
                                              TarvosaThreadContext* record) {
  if (record == inspector) return;
  // Inspections may overlap, and only the first one blocks the thread.
  if (__atomic_add_fetch(&record->inspectionCount, 1, __ATOMIC_SEQ_CST) == 1)
    tarvosaScheduler_blockSelfOrOther(inspector, record, TARVOSA_BLOCKED_STACK_INSPECTION);
}

void tarvosaJavaThread_resumeAfterStackInspection(TarvosaThreadContext* inspector,
                                                  TarvosaThreadContext* record) {
  if (record == inspector) return;
  // With two inspectors the count goes 1, 2, 1, 0, and the thread is unblocked only at 0, so each
  // stop needs exactly one resume.
  if (__atomic_sub_fetch(&record->inspectionCount, 1, __ATOMIC_SEQ_CST) == 0)
    tarvosaScheduler_unblock(inspector, record, TARVOSA_BLOCKED_STACK_INSPECTION, true);
}

// ---- A new Thread object ---------------------------------------------------------------------

int32_t tarvosaJavaThread_newThreadObject(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                          int32_t isMain) {
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_THREAD);
  TarvosaObject thread = cls == NULL ? NULL : tarvosaClass_allocInstance(ct, cls);
  if (thread == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc thread instance");
  tarvosaGC_pushRoot(ct, thread);
  int32_t bound = tarvosaJavaThread_setJavaThread(ct, thread, record);
  // From here the root made by setJavaThread keeps the object alive.
  tarvosaGC_popRoot(ct);
  if (!bound) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc thread instance");
  int32_t code = tarvosaInterpreter_requireStackRoom(ct, 2, "alloc thread instance");
  if (code != 0) return code;
  // The constructor is called through the static path, so the receiver is pushed by hand as the
  // first of the two slots, ahead of the boolean.
  tarvosaInterpreter_pushRef(ct, thread);
  tarvosaInterpreter_pushInt(ct, isMain ? 1 : 0);
  return tarvosaInvoke_callStaticMethodByName(ct, cls, "<init>", "(Z)V");
}
