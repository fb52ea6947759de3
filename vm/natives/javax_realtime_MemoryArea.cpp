// Natives of javax.realtime.MemoryArea, ScopedMemory and StackedMemory: heap layout facts, the
// memory areas and their backing memory, allocation budgets, asynchronous interruption, monitor
// ceilings and the raw-memory access check. Every native is package-private and checks its own
// arguments: a NULL reference or an index out of range never reaches the VM's records.
#include "natives_realtime.h"

#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/monitor.h"
#include "tarvosa/object.h"
#include "tarvosa/raw_memory.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Layout facts the Java side sizes its areas with.
constexpr int32_t ARRAY_HEADER_BYTES = 16;
constexpr int32_t ARRAY_LEAF_BYTES = 32;
constexpr int32_t REFERENCE_BYTES = 4;
// Header word 2: the area index in bits 0-7, the monitor in bits 8-24, the ceiling in 25-31.
constexpr TarvosaWord MONITOR_IN_USE_BITS = 0x01FFFF00u;
constexpr int32_t CEILING_SHIFT = 25;
constexpr TarvosaWord CEILING_BITS = 0xFE000000u;

static void requireObject(TarvosaThreadContext* ct, TarvosaObject object, const char* what) {
  if (object == NULL) tarvosaException_throwNullPointerExceptionText(ct, what);
}

extern "C" TarvosaObject Tar_javax_realtime_MemoryArea_getMemoryAreaFromIndex(
    TarvosaThreadContext* ct, int32_t index, TarvosaObject cls) {
  if (index < 0 || index >= TARVOSA_MAX_AREAS)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "memory area index out of range");
  TarvosaObject area = ct->heap->areas[index];
  // Only the two areas the collector made have no class yet; a classed area keeps its class.
  if (area != NULL && cls != NULL && tarvosaObject_class(area) == NULL)
    tarvosaGC_setObjectClassAndArea(ct, area, cls, tarvosaAlloc_immortalArea(ct));
  return area;
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_arrayElementsInHeaderInBytes(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return ARRAY_HEADER_BYTES;
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_arrayWidthInBytes(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return ARRAY_LEAF_BYTES;
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_sizeOfReferenceInBytes(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return REFERENCE_BYTES;
}

// Only a scoped area is ever cleared: the heap and immortal memory hold living objects.
extern "C" void Tar_javax_realtime_MemoryArea_clearMemoryArea(TarvosaThreadContext* ct,
                                                              TarvosaObject area) {
  requireObject(ct, area, "area is null");
  if (!tarvosaAlloc_isScopedArea(area))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a scoped memory area");
  tarvosaGC_pushRoot(ct, area);
  if (tarvosaGC_getField(area, TARVOSA_AREA_IS_STACKED) != 0) tarvosaGC_clearStackedArea(area, ct);
  else tarvosaGC_clearMemoryArea(ct, area);
  tarvosaGC_popRoot(ct);
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_strictRTSJ(TarvosaThreadContext* ct) {
  return ct->vm->config.strictRTSJ != 0;
}

extern "C" int64_t Tar_javax_realtime_MemoryArea_sizeOfImmortalMemory(TarvosaThreadContext* ct) {
  return static_cast<int64_t>(ct->heap->immortalBlocks) * TARVOSA_BLOCK_BYTES;
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_numBlocks(TarvosaThreadContext* ct,
                                                           TarvosaObject cls) {
  requireObject(ct, cls, "class is null");
  int32_t blocks = tarvosaGC_objectBlockCount(tarvosaClass_instanceWords(cls));
  return (tarvosaClass_flags(cls) & ACC_HAS_FINALIZER) ? blocks + 1 : blocks;
}

// The area an object was allocated in; the heap's area for heap objects.
extern "C" TarvosaObject Tar_javax_realtime_MemoryArea_getMA(TarvosaThreadContext* ct,
                                                             TarvosaObject object) {
  requireObject(ct, object, "object is null");
  TarvosaObject area = tarvosaGC_areaOf(ct->heap, object);
  return tarvosaRealtime_classedArea(ct, area != NULL ? area : ct->heap->areas[0]);
}

// The thread's own record, or another started, living thread's held by its join monitor.
static TarvosaThreadContext* holdRecord(TarvosaThreadContext* ct, TarvosaObject thread) {
  requireObject(ct, thread, "thread is null");
  if (thread == ct->javaThread) return ct;
  return tarvosaJavaThread_lockJavaThread(ct, thread);
}

static void releaseRecord(TarvosaThreadContext* ct, TarvosaObject thread,
                          TarvosaThreadContext* record) {
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
}

extern "C" void Tar_javax_realtime_MemoryArea_setMemoryBudgets(TarvosaThreadContext* ct,
                                                               TarvosaObject thread,
                                                               int32_t heapLimit, int32_t areaLimit,
                                                               int32_t thirdLimit, int32_t reset) {
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return;
  tarvosaAlloc_setThreadQuota(ct, record, heapLimit, areaLimit, thirdLimit, reset != 0);
  releaseRecord(ct, thread, record);
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_getAllocatedMemory(TarvosaThreadContext* ct,
                                                                    TarvosaObject thread,
                                                                    int32_t area) {
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return -1;
  int32_t blocks = area ? record->areaAllocated : record->heapAllocated;
  releaseRecord(ct, thread, record);
  return blocks;
}

extern "C" void Tar_javax_realtime_MemoryArea_setPendingAIE(TarvosaThreadContext* ct,
                                                            TarvosaObject thread,
                                                            TarvosaObject exception) {
  requireObject(ct, exception, "exception is null");
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return;
  tarvosaScheduler_enterVMLock(ct);
  tarvosaThread_interruptContext(ct, record, exception);
  tarvosaScheduler_exitVMLock(ct);
  releaseRecord(ct, thread, record);
}

extern "C" TarvosaObject Tar_javax_realtime_MemoryArea_getPendingAIE(TarvosaThreadContext* ct,
                                                                     TarvosaObject thread) {
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return NULL;
  TarvosaObject pending = record->asyncException;
  releaseRecord(ct, thread, record);
  if (pending == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_INTERRUPTED)) return NULL;
  return pending;
}

// Takes exception from the current thread when it is the one pending there.
extern "C" int32_t Tar_javax_realtime_MemoryArea_clearPendingAIE(TarvosaThreadContext* ct,
                                                                 TarvosaObject exception) {
  if (exception == NULL || ct->asyncException != exception) return 0;
  tarvosaScheduler_enterVMLock(ct);
  tarvosaThread_interruptContext(ct, ct, NULL);
  tarvosaScheduler_exitVMLock(ct);
  return 1;
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_checkAccess(TarvosaThreadContext* ct, int64_t base,
                                                             int64_t size) {
  return tarvosaRawMemory_checkAccess(&ct->vm->config, base, size);
}

extern "C" int32_t Tar_javax_realtime_MemoryArea_getMonitorControl(TarvosaThreadContext* ct,
                                                                   TarvosaObject object) {
  requireObject(ct, object, "object is null");
  return tarvosaMonitor_getCeiling(ct, object);
}

// A ceiling lies in 0 .. the highest Java priority; a non-zero one needs ceilings enabled.
static void checkCeiling(TarvosaThreadContext* ct, int32_t ceiling) {
  if (ceiling < 0 || ceiling > ct->vm->config.maxJavaPriority)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "ceiling priority out of range");
  if (!ct->vm->config.priorityCeilingEnabled && ceiling != 0) {
    tarvosaException_throwError(ct, tarvosaString_format(ct, "priority ceiling protocol disabled"));
  }
}

// A monitor in use keeps its ceiling: false. Only bits 25-31 of header word 2 change.
extern "C" int32_t Tar_javax_realtime_MemoryArea_setMonitorControl(TarvosaThreadContext* ct,
                                                                   TarvosaObject object,
                                                                   int32_t ceiling) {
  requireObject(ct, object, "object is null");
  checkCeiling(ct, ceiling);
  TarvosaWord word = object[OBJECT_MONITOR];
  if ((word & MONITOR_IN_USE_BITS) != 0) return 0;
  object[OBJECT_MONITOR] =
      (word & ~CEILING_BITS) | (static_cast<TarvosaWord>(ceiling) << CEILING_SHIFT);
  return 1;
}

// Every thread leaves its unlimited allocation path, which would not give new objects the
// ceiling, before the default changes.
extern "C" void Tar_javax_realtime_MemoryArea_setDefaultMonitorCeilingPri(TarvosaThreadContext* ct,
                                                                          int32_t ceiling) {
  checkCeiling(ct, ceiling);
  TarvosaVMData* vm = ct->vm;
  tarvosaInterpreter_monitorEnterOrThrow(ct, vm->poolMonitor);
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    if (vm->threads[i] != NULL) vm->threads[i]->quotaUnlimited = 0;
  }
  vm->defaultCeilingPriority = ceiling;
  tarvosaInterpreter_monitorExit(ct, vm->poolMonitor);
}

// A heap object becomes a permanent root of the collector and takes the immortal area's index;
// objects of immortal or scoped memory stay as they are (a scoped object cannot outlive its
// scope). NULL when the root cannot be made.
extern "C" TarvosaObject Tar_javax_realtime_MemoryArea_makeImmortal0(TarvosaThreadContext* ct,
                                                                     TarvosaObject object) {
  requireObject(ct, object, "object is null");
  if (tarvosaGC_areaIndexOf(object) != 0) return object;
  tarvosaGC_pushRoot(ct, object);
  TarvosaObject node = tarvosaGC_addRoot(ct, object);
  tarvosaGC_popRoot(ct);
  if (node == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaGC_setAreaIndex(object, tarvosaAlloc_immortalArea(ct));
  return object;
}

// ---- ScopedMemory and StackedMemory ---------------------------------------------------------

extern "C" int32_t Tar_javax_realtime_ScopedMemory_alloc(TarvosaThreadContext* ct,
                                                         TarvosaObject self, int32_t blocks) {
  if (blocks < 0) tarvosaException_throwIllegalArgumentExceptionText(ct, "negative block count");
  tarvosaGC_pushRoot(ct, self);
  int32_t result = tarvosaAlloc_allocateBackingMemory(ct, blocks, self);
  tarvosaGC_popRoot(ct);
  return result;
}

// A stacked area placed inside its host has no pool memory of its own to give back.
extern "C" void Tar_javax_realtime_ScopedMemory_free(TarvosaThreadContext* ct, TarvosaObject self) {
  if (tarvosaAlloc_isStackedChild(ct->heap, self))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "stacked memory inside a host");
  tarvosaGC_pushRoot(ct, self);
  tarvosaAlloc_freeBackingMemory(ct, self);
  tarvosaGC_popRoot(ct);
}

// The portal is NULL or an object of this scope; the area object itself may live anywhere.
extern "C" void Tar_javax_realtime_ScopedMemory_setPortal0(TarvosaThreadContext* ct,
                                                           TarvosaObject self,
                                                           TarvosaObject portal) {
  if (portal != NULL && tarvosaGC_areaOf(ct->heap, portal) != self)
    tarvosaException_throwIllegalAssignmentError(ct);
  tarvosaGC_setRefField(ct, self, TARVOSA_AREA_SCOPED_PORTAL, portal);
}

// The child's place inside its host (its parent) is checked and computed from the host's
// firstBlock; without a free index the child stays without one (and without a place).
extern "C" void Tar_javax_realtime_StackedMemory_createChild(TarvosaThreadContext* ct,
                                                             TarvosaObject self) {
  tarvosaGC_pushRoot(ct, self);
  int32_t result = tarvosaAlloc_placeStackedChild(ct, self);
  tarvosaGC_popRoot(ct);
  if (result == TARVOSA_ALLOC_AREA_OUTSIDE_HOST)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "stacked memory does not fit its host");
}

extern "C" void Tar_javax_realtime_StackedMemory_freeChild(TarvosaThreadContext* ct,
                                                           TarvosaObject self) {
  if (!tarvosaAlloc_isStackedChild(ct->heap, self))
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a stacked memory inside a host");
  tarvosaGC_pushRoot(ct, self);
  tarvosaAlloc_unregisterArea(ct, self);
  tarvosaGC_popRoot(ct);
}
