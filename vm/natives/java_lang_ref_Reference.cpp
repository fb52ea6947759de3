// Natives of java.lang.ref.Reference: the reference handler's pending list, registration with
// the collector, and reading the referent without resurrecting one about to be cleared.
#include "tarvosa/heap.h"
#include "tarvosa/object.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/vm.h"

// Blocks until the collector puts something on the pending list, then records the wake-up in
// the older of the two inspection times (the second on a tie).
static void waitForPending(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  tarvosaScheduler_enterVMLock(ct);
  heap->finalizerWaiter = ct;
  tarvosaScheduler_block(ct, ct, TARVOSA_BLOCKED_WAIT_FOR_FINALIZABLE);
  heap->finalizerWaiter = NULL;
  tarvosaScheduler_exitVMLock(ct);
  int64_t now = tarvosaTime_relativeTimeMillisNoCt(ct->vm);
  int older = heap->inspectionTimes[0] < heap->inspectionTimes[1] ? 0 : 1;
  heap->inspectionTimes[older] = now;
}

// The collector pushes onto the same list: the head is swung with a compare-and-swap.
extern "C" TarvosaObject Tar_java_lang_ref_Reference_pending(TarvosaThreadContext* ct,
                                                             int32_t wait) {
  TarvosaHeap* heap = ct->heap;
  if (heap->pendingList == NULL && wait) waitForPending(ct);
  for (;;) {
    TarvosaObject head = __atomic_load_n(&heap->pendingList, __ATOMIC_SEQ_CST);
    if (head == NULL) return NULL;
    TarvosaObject next = tarvosaGC_toBlock(head[TARVOSA_REFERENCE_DISCOVERED]);
    tarvosaGC_shadeNullable(ct, next);
    if (__atomic_compare_exchange_n(&heap->pendingList, &head, next, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST)) {
      return head;
    }
  }
}

// Only heap references are discovered; those of immortal and scoped memory never are.
extern "C" void Tar_java_lang_ref_Reference_activate(TarvosaThreadContext* ct, TarvosaObject self) {
  if (tarvosaGC_areaIndexOf(self) != 0) return;
  TarvosaHeap* heap = ct->heap;
  heap->extraWorkCounter++;
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, self);
  tarvosaGC_setRefByte(at, tarvosaGC_refByte(at) | TARVOSA_REFS_REFERENCE);
}

// While soft and weak references are being cleared, a white referent is about to go.
extern "C" TarvosaObject Tar_java_lang_ref_Reference_get(TarvosaThreadContext* ct,
                                                         TarvosaObject self) {
  TarvosaObject referent = tarvosaGC_toBlock(self[TARVOSA_REFERENCE_REFERENT]);
  TarvosaHeap* heap = ct->heap;
  if (referent != NULL && !heap->weakCleared && referent[TARVOSAGC_HEAD_COLOR] == heap->white)
    return NULL;
  return referent;
}
