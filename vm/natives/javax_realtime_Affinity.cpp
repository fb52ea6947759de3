// Natives of javax.realtime.Affinity: the VM's processors (CPU records), its predefined sets (one
// per CPU record and one of them all), binding a thread to one, and the processor running now.
#include "tarvosa/exception.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Affinity masks are 64-bit: at most 64 CPU records.
constexpr int32_t MAX_CPUS = 64;

// The processor number of CPU record index; -1 past the last record.
extern "C" int32_t Tar_javax_realtime_Affinity_getSystemCpuId(TarvosaThreadContext* ct,
                                                              int32_t index) {
  TarvosaVMData* vm = ct->vm;
  if (index < 0 || index >= vm->cpuCount) return -1;
  return vm->cpuList[index]->processor;
}

// Predefined set n (CPU record n, or every record for n = the record count) into cpus, one
// element per record; false for any other n.
extern "C" int32_t Tar_javax_realtime_Affinity_getPredefinedCpuSet(TarvosaThreadContext* ct,
                                                                   int32_t n, TarvosaObject cpus) {
  TarvosaVMData* vm = ct->vm;
  if (cpus == NULL) tarvosaException_throwNullPointerExceptionText(ct, "cpus is null");
  if (tarvosaArray_length(cpus) < vm->cpuCount || vm->cpuCount > MAX_CPUS)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "cpus is shorter than the CPU count");
  uint8_t set[MAX_CPUS];
  uint64_t mask = tarvosaScheduler_cpuMaskFor(ct, n, set);
  for (int32_t i = 0; i < vm->cpuCount; i++)
    *static_cast<uint8_t*>(tarvosaArray_elementAddress(cpus, static_cast<uint32_t>(i), 0)) = set[i];
  return mask != 0;
}

// A set that names no CPU record would leave the thread waiting for ever: refused.
extern "C" void Tar_javax_realtime_Affinity_setAffinityNative(TarvosaThreadContext* ct, int32_t n,
                                                              TarvosaObject thread) {
  if (thread == NULL) tarvosaException_throwNullPointerExceptionText(ct, "thread is null");
  uint64_t mask = tarvosaScheduler_cpuMaskFor(ct, n, NULL);
  if (mask == 0) tarvosaException_throwIllegalArgumentExceptionText(ct, "no such processor set");
  TarvosaThreadContext* record =
      thread == ct->javaThread ? ct : tarvosaJavaThread_lockJavaThread(ct, thread);
  if (record == NULL) return;
  tarvosaScheduler_setAffinity(ct, record, mask);
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
}

extern "C" int32_t Tar_javax_realtime_Affinity_getCurrentProcessorNative(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return tarvosaOS_currentProcessor();
}
