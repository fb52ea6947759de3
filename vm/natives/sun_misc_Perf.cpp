// Natives of sun.misc.Perf. No performance-counter memory is offered: created counters share
// one 8-byte area, and attaching to another VM's counters finds nothing.
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/loader.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/thread.h"

// Both create natives drop their arguments and go through one helper, which builds a new direct
// buffer by running its Java constructor over the same static long. What Java code writes through
// one such buffer therefore shows in the others. The time natives stand apart: they pass on the
// VM's high-resolution timestamp and its fixed frequency.
static_assert(TARVOSA_TIMESTAMP_FREQUENCY == 1000000000, "the counter counts nanoseconds");

// Bytes of the shared counter area: one long.
constexpr int32_t COUNTER_BYTES = 8;
// Static, so the address a buffer carries stays valid for the life of the process.
static int64_t sharedCounter;

// A java.nio.DirectByteBuffer over the shared area, made through its (long, int) constructor.
static TarvosaObject newSharedBuffer(TarvosaThreadContext* ct) {
  TarvosaObject cls = NULL, constructor = NULL;
  tarvosaException_throwOnError(ct,
                                tarvosaLoader_loadBootClass(ct, "java/nio/DirectByteBuffer", &cls));
  // No new bytecode runs here to trigger initialisation, so it is done before the first instance
  // is made.
  tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
  tarvosaException_throwOnError(ct,
                                tarvosaClass_findMethod(ct, cls, "<init>", "(JI)V", &constructor));
  TarvosaObject buffer = tarvosaInterpreter_allocJavaObject(ct, cls);
  // An exception already pending goes first; the out-of-memory error is for a failure that left
  // none.
  if (buffer == NULL) {
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  // The constructor is Java code and may cause a collection, while only this local variable refers
  // to the buffer.
  tarvosaGC_pushRoot(ct, buffer);
  // Pushed in the order the (JI)V signature expects: receiver, address, capacity.
  tarvosaInterpreter_pushRef(ct, buffer);
  tarvosaInterpreter_pushLong(ct,
                              static_cast<int64_t>(reinterpret_cast<uintptr_t>(&sharedCounter)));
  tarvosaInterpreter_pushInt(ct, COUNTER_BYTES);
  tarvosaInvoke_invokeMethod(ct, constructor);
  tarvosaGC_popRoot(ct);
  return buffer;
}

extern "C" TarvosaObject Tar_sun_misc_Perf_attach(TarvosaThreadContext* ct, TarvosaObject self,
                                                  TarvosaObject user, int32_t vmId, int32_t mode) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(user);
  TARVOSA_UNUSED(vmId);
  TARVOSA_UNUSED(mode);
  return NULL;
}

// Nothing to release: attach hands out no buffer, and the counter area is static.
extern "C" void Tar_sun_misc_Perf_detach(TarvosaThreadContext* ct, TarvosaObject self,
                                         TarvosaObject buffer) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(buffer);
}

// The initial value is not stored: a first call with 5 still gives a buffer that reads 0.
extern "C" TarvosaObject Tar_sun_misc_Perf_createLong(TarvosaThreadContext* ct, TarvosaObject self,
                                                      TarvosaObject name, int32_t variability,
                                                      int32_t units, int64_t value) {
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(name);
  TARVOSA_UNUSED(variability);
  TARVOSA_UNUSED(units);
  TARVOSA_UNUSED(value);
  return newSharedBuffer(ct);
}

// The capacity is 8 bytes even when maxLength is 64.
extern "C" TarvosaObject Tar_sun_misc_Perf_createByteArray(TarvosaThreadContext* ct,
                                                           TarvosaObject self, TarvosaObject name,
                                                           int32_t variability, int32_t units,
                                                           TarvosaObject value, int32_t maxLength) {
  TARVOSA_UNUSED(self);
  TARVOSA_UNUSED(name);
  TARVOSA_UNUSED(variability);
  TARVOSA_UNUSED(units);
  TARVOSA_UNUSED(value);
  TARVOSA_UNUSED(maxLength);
  return newSharedBuffer(ct);
}

// The performance counter counts nanoseconds of the monotonic clock: no scaling that could
// overflow. 0 when it is unavailable.
extern "C" int64_t Tar_sun_misc_Perf_highResCounter(TarvosaThreadContext* ct, TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  uint64_t count = 0;
  if (!tarvosaTime_getHighResolutionTimestamp(&count)) return 0;
  return static_cast<int64_t>(count);
}

// Counts per second: a difference of 2500000 counts is 2.5 milliseconds.
extern "C" int64_t Tar_sun_misc_Perf_highResFrequency(TarvosaThreadContext* ct,
                                                      TarvosaObject self) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(self);
  return TARVOSA_TIMESTAMP_FREQUENCY;
}

extern "C" void Tar_sun_misc_Perf_registerNatives(TarvosaThreadContext* ct) { TARVOSA_UNUSED(ct); }
