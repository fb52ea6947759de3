// Unsafe natives other than memory access: parking and unparking threads, monitor operations,
// instance allocation, class definition and initialisation, throwing, fences, and the static
// field base made by registerNatives.
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/monitor.h"
#include "tarvosa/rider.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

constexpr uint32_t PARK_REASONS = TARVOSA_BLOCKED_UNSAFE_PARK | TARVOSA_BLOCKED_UNSAFE_TIMED_PARK;
constexpr int64_t NANOS_PER_MILLI = 1000000;
// No load average is offered.
constexpr int32_t NO_LOAD_AVERAGE = -1;

// ---- Parking --------------------------------------------------------------------------------

// VM lock held. Absolute deadlines are milliseconds since the epoch, relative times nanoseconds
// (0: until unparked).
static void blockParked(TarvosaThreadContext* ct, bool isAbsolute, int64_t time) {
  TarvosaVMData* vm = ct->vm;
  if (isAbsolute) {
    tarvosaScheduler_blockAndWait(ct, TARVOSA_BLOCKED_UNSAFE_TIMED_PARK, vm->clockMillis, time, 0,
                                  true);
  } else if (time == 0) {
    tarvosaScheduler_block(ct, ct, TARVOSA_BLOCKED_UNSAFE_PARK);
  } else {
    tarvosaScheduler_blockAndWait(ct, TARVOSA_BLOCKED_UNSAFE_TIMED_PARK, vm->clockNanos,
                                  time / NANOS_PER_MILLI,
                                  static_cast<int32_t>(time % NANOS_PER_MILLI), false);
  }
}

// The permit test and the blocking share the VM lock with unpark, so no unpark is lost. A
// pending interrupt (or an asynchronous exception's wake-up not yet taken) is neither consumed
// nor reported; a stop request is thrown once.
extern "C" void Tar_sun_misc_Unsafe_park(TarvosaThreadContext* ct, TarvosaObject self,
                                         int32_t isAbsolute, int64_t time) {
  TARVOSA_UNUSED(self);
  tarvosaScheduler_enterVMLock(ct);
  if (ct->parkPermit != 0) ct->parkPermit = 0;
  else if (!tarvosaThread_interruptPending(ct) && time >= 0) blockParked(ct, isAbsolute != 0, time);
  tarvosaScheduler_exitVMLock(ct);
  tarvosaInterpreter_throwPostedStop(ct);
}

extern "C" void Tar_sun_misc_Unsafe_unpark(TarvosaThreadContext* ct, TarvosaObject self,
                                           TarvosaObject thread) {
  TARVOSA_UNUSED(self);
  tarvosaScheduler_enterVMLock(ct);
  TarvosaThreadContext* target = tarvosaJavaThread_ofJavaThread(thread);
  if (target != NULL) {
    if ((target->blockingReasons & PARK_REASONS) != 0)
      tarvosaScheduler_unblock(ct, target, PARK_REASONS, true);
    else target->parkPermit = 1;
  }
  tarvosaScheduler_exitVMLock(ct);
}

// ---- Monitors -------------------------------------------------------------------------------

extern "C" void Tar_sun_misc_Unsafe_monitorEnter(TarvosaThreadContext* ct, TarvosaObject self,
                                                 TarvosaObject o) {
  TARVOSA_UNUSED(self);
  if (o == NULL) tarvosaException_throwNullPointerExceptionText(ct, "Unsafe.monitorEnter");
  tarvosaInterpreter_monitorEnterOrThrow(ct, o);
}

extern "C" void Tar_sun_misc_Unsafe_monitorExit(TarvosaThreadContext* ct, TarvosaObject self,
                                                TarvosaObject o) {
  TARVOSA_UNUSED(self);
  if (o == NULL) tarvosaException_throwNullPointerExceptionText(ct, "Unsafe.monitorExit");
  tarvosaInterpreter_monitorExit(ct, o);
}

// A monitor owned by another thread is not waited for; one the caller owns is entered again.
extern "C" int32_t Tar_sun_misc_Unsafe_tryMonitorEnter(TarvosaThreadContext* ct, TarvosaObject self,
                                                       TarvosaObject o) {
  TARVOSA_UNUSED(self);
  if (o == NULL) tarvosaException_throwNullPointerExceptionText(ct, "Unsafe.tryMonitorEnter");
  TarvosaThreadContext* owner = tarvosaMonitor_getOwner(ct, o);
  if (owner != NULL && owner != ct) return 0;
  tarvosaInterpreter_monitorEnterOrThrow(ct, o);
  return 1;
}

// ---- Classes --------------------------------------------------------------------------------

static void initializeIfNeeded(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED)
    tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
}

// No constructor runs.
extern "C" TarvosaObject Tar_sun_misc_Unsafe_allocateInstance(TarvosaThreadContext* ct,
                                                              TarvosaObject self,
                                                              TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  initializeIfNeeded(ct, cls);
  TarvosaObject instance = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (instance == NULL) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  return instance;
}

extern "C" void Tar_sun_misc_Unsafe_ensureClassInitialized(TarvosaThreadContext* ct,
                                                           TarvosaObject self, TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  initializeIfNeeded(ct, cls);
}

extern "C" int32_t Tar_sun_misc_Unsafe_shouldBeInitialized(TarvosaThreadContext* ct,
                                                           TarvosaObject self, TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  if (cls == NULL) tarvosaException_throwNullPointerExceptionText(ct, "Unsafe.shouldBeInitialized");
  return tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED;
}

extern "C" TarvosaObject Tar_java_lang_ClassLoader_defineClass0(TarvosaThreadContext* ct,
                                                                TarvosaObject self,
                                                                TarvosaObject name,
                                                                TarvosaObject bytes, int32_t off,
                                                                int32_t len, TarvosaObject pd);

// The class loader's own definition, for the given loader.
extern "C" TarvosaObject Tar_sun_misc_Unsafe_defineClass(TarvosaThreadContext* ct,
                                                         TarvosaObject self, TarvosaObject name,
                                                         TarvosaObject bytes, int32_t offset,
                                                         int32_t length, TarvosaObject loader,
                                                         TarvosaObject protectionDomain) {
  TARVOSA_UNUSED(self);
  return Tar_java_lang_ClassLoader_defineClass0(ct, loader, name, bytes, offset, length,
                                                protectionDomain);
}

// Defined in the heap, with the host's loader and protection domain (none without a host); the
// new class records its host.
extern "C" TarvosaObject Tar_sun_misc_Unsafe_defineAnonymousClass(TarvosaThreadContext* ct,
                                                                  TarvosaObject self,
                                                                  TarvosaObject host,
                                                                  TarvosaObject bytes,
                                                                  TarvosaObject patches) {
  TARVOSA_UNUSED(self);
  if (bytes == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaGC_pushRoot(ct, host);
  tarvosaGC_pushRoot(ct, bytes);
  tarvosaGC_pushRoot(ct, patches);
  TarvosaObject rider = tarvosaClassReader_createRider(ct, bytes, 0, tarvosaArray_length(bytes));
  TarvosaObject cls = NULL;
  int32_t code = TARVOSA_ERROR_NONE;
  if (rider != NULL) {
    tarvosaGC_pushRoot(ct, rider);
    TarvosaObject loader = host == NULL ? NULL : tarvosaClass_loader(host);
    TarvosaObject domain =
        host == NULL ? NULL : tarvosaClass_objectAt(host, TARVOSA_CLASS_PROTECTION_DOMAIN);
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    // Anonymous classes often share a name (each LambdaForm$DMH): another of the same name in
    // the loader's set is no error.
    code = tarvosaClassReader_defineClass(ct, rider, loader, TarvosaUTF8{NULL, -1}, 1, patches,
                                          &cls, domain);
    tarvosaAlloc_restoreArea(ct, area);
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (rider == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaException_throwOnError(ct, code);
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_ELEMENT_OR_HOST, host);
  return cls;
}

// ---- Throwing, fences, load average ---------------------------------------------------------

extern "C" void Tar_sun_misc_Unsafe_throwException(TarvosaThreadContext* ct, TarvosaObject self,
                                                   TarvosaObject throwable) {
  TARVOSA_UNUSED(self);
  if (throwable == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaException_throw(ct, throwable);
}

// One CPU runs VM code at a time: every access is already ordered.
extern "C" void Tar_sun_misc_Unsafe_loadFence(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
}
extern "C" void Tar_sun_misc_Unsafe_storeFence(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
}
extern "C" void Tar_sun_misc_Unsafe_fullFence(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
}

extern "C" int32_t Tar_sun_misc_Unsafe_getLoadAverage(TarvosaThreadContext* ct, TarvosaObject self,
                                                      TarvosaObject loadavg, int32_t nelems) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(loadavg);
  TARVOSA_UNUSED(nelems);
  return NO_LOAD_AVERAGE;
}

// ---- registerNatives ------------------------------------------------------------------------

// The static field base: a plain java.lang.Object in the heap, a permanent root, made once.
extern "C" void Tar_sun_misc_Unsafe_registerNatives(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm->unsafeStaticBase != NULL) return;
  TarvosaObject objectClass = tarvosaVM_slotObject(vm, TARVOSA_SLOT_OBJECT);
  TarvosaObject base =
      tarvosaAlloc_allocRootHeapObject(ct, tarvosaClass_wordAt(objectClass, TARVOSA_CLASS_REFS),
                                       tarvosaClass_instanceWords(objectClass));
  if (base == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaGC_storeRef(ct, base + OBJECT_JAVA_CLASS, objectClass);
  vm->unsafeStaticBase = base;
}
