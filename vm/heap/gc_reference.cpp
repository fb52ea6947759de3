// Reference processing: java.lang.ref.Reference objects met while marking are listed by kind;
// once marking is done, unreachable referents are cleared (or kept for finalization) and the
// references put on their queues, Cleaners on the pending list of the reference handler.
#include "tarvosa/class.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// The referent word's bit in a Reference's reference byte.
static constexpr uint32_t REFERENT_BIT = 1u << TARVOSA_REFERENCE_REFERENT;

static TarvosaWord* const GREY_END = reinterpret_cast<TarvosaWord*>(TARVOSA_GREY_END);

static TarvosaObject wordRef(TarvosaObject obj, int word) { return tarvosaGC_toBlock(obj[word]); }

// A static reference field keeps its value in word 5 of its field record.
static TarvosaObject staticValue(const TarvosaVMData* vm, int slot) {
  TarvosaObject field = tarvosaVM_slotObject(vm, slot);
  return field == NULL ? NULL
                       : tarvosaGC_toBlock(tarvosaGC_getField(field, TARVOSA_FIELD_VALUE_HIGH));
}

// A class more than one level below Reference is judged by its ancestor just below Reference.
int32_t tarvosaGC_referenceKind(TarvosaThreadContext* ct, TarvosaObject reference) {
  const TarvosaVMData* vm = ct->vm;
  TarvosaObject cls = tarvosaObject_class(reference);
  TarvosaObject ancestors = tarvosaGC_toBlock(tarvosaGC_getField(cls, TARVOSA_CLASS_ANCESTORS));
  if (ancestors != NULL && tarvosaGC_getField(ancestors, 1) > 1) {
    cls = tarvosaGC_toBlock(tarvosaGC_getField(ancestors, 3));
  }
  if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_SOFT_REFERENCE)) return TARVOSA_REF_LIST_SOFT;
  if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_WEAK_REFERENCE)) return TARVOSA_REF_LIST_WEAK;
  if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_FINAL_REFERENCE)) return TARVOSA_REF_LIST_FINAL;
  return TARVOSA_REF_LIST_OTHER;
}

// ---- Discovery while marking --------------------------------------------------------------

// A reference under construction (no queue yet) or already enqueued keeps its referent as a
// strong field. A reference met while re-marking after the final list waits for the last list,
// so that its referent is cleared only when it is still unmarked once marking is done; a final
// reference met then, or a soft one while memory lasts, keeps its referent for this cycle.
uint32_t tarvosaGC_discoverReference(TarvosaThreadContext* ct, TarvosaObject q, uint32_t refs) {
  TarvosaHeap* heap = ct->heap;
  uint32_t strong = refs & ~uint32_t{TARVOSA_REFS_REFERENCE};
  if (q[TARVOSA_REFERENCE_QUEUE] == 0 || q[TARVOSA_REFERENCE_NEXT] != 0) return strong;
  int32_t kind = tarvosaGC_referenceKind(ct, q);
  int softKept = kind == TARVOSA_REF_LIST_SOFT && heap->freeBlocks >= heap->softThreshold;
  if (heap->refListIndex >= TARVOSA_REF_LIST_FINAL) {
    if (kind == TARVOSA_REF_LIST_FINAL || softKept) return strong;
    kind = TARVOSA_REF_LIST_OTHER;
  }
  tarvosaGC_storeRef(ct, q + TARVOSA_REFERENCE_DISCOVERED, heap->refLists[kind]);
  heap->refLists[kind] = q;
  return softKept ? strong : strong & ~REFERENT_BIT;
}

// ---- Processing once marking is done ------------------------------------------------------

static int isWhite(const TarvosaHeap* heap, TarvosaObject obj) {
  return obj[TARVOSAGC_HEAD_COLOR] == heap->white;
}

// Puts q at the head of its queue, unless the queue is the marker of one that takes nothing.
static void enqueue(TarvosaThreadContext* ct, TarvosaObject q, int32_t list) {
  TarvosaObject queue = wordRef(q, TARVOSA_REFERENCE_QUEUE);
  TarvosaObject enqueued = staticValue(ct->vm, TARVOSA_SLOT_QUEUE_ENQUEUED_FIELD);
  if (queue == staticValue(ct->vm, TARVOSA_SLOT_QUEUE_NULL_FIELD) || queue == enqueued) return;
  tarvosaGC_storeRef(ct, q + TARVOSA_REFERENCE_QUEUE, enqueued);
  TarvosaObject head = wordRef(queue, TARVOSA_REFERENCE_QUEUE_HEAD);
  tarvosaGC_storeRef(ct, q + TARVOSA_REFERENCE_NEXT, head != NULL ? head : q);
  tarvosaGC_storeRef(ct, queue + TARVOSA_REFERENCE_QUEUE_HEAD, q);
  if (list == TARVOSA_REF_LIST_FINAL) tarvosaGC_countFinalizable(ct, 1);
}

// A referent still unmarked is unreachable: kept alive for its finalizer, or cleared.
static void processReference(TarvosaThreadContext* ct, TarvosaObject q, int32_t list) {
  TarvosaHeap* heap = ct->heap;
  TarvosaObject referent = wordRef(q, TARVOSA_REFERENCE_REFERENT);
  if (referent == NULL || !isWhite(heap, referent)) {
    heap->extraWorkCounter++;
    return;
  }
  if (list == TARVOSA_REF_LIST_FINAL) tarvosaGC_shade(heap, referent);
  else q[TARVOSA_REFERENCE_REFERENT] = 0;
  tarvosaGC_storeRef(ct, q + TARVOSA_REFERENCE_NEXT, q);
  if (tarvosaObject_class(q) == tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLEANER)) {
    tarvosaGC_storeRef(ct, q + TARVOSA_REFERENCE_DISCOVERED, heap->pendingList);
    heap->pendingList = q;
    return;
  }
  enqueue(ct, q, list);
}

// Moves on to the next list; 0 when the phase step changed (re-mark or sweep).
static int nextList(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  switch (heap->refListIndex) {
    case TARVOSA_REF_LIST_SOFT:
      heap->refListIndex = TARVOSA_REF_LIST_WEAK;
      return 1;
    case TARVOSA_REF_LIST_WEAK:
      heap->weakCleared = 1;
      heap->refListIndex = TARVOSA_REF_LIST_FINAL;
      return 1;
    case TARVOSA_REF_LIST_FINAL:
      heap->phaseStep = heap->markStep;  // re-mark what the finalizable referents reach
      heap->refListIndex = TARVOSA_REF_LIST_OTHER;
      return 0;
    default:
      // Whatever was shaded while the last list was processed is marked before the sweep.
      heap->weakCleared = 1;
      if (heap->greyList != GREY_END) {
        heap->phaseStep = heap->markStep;
        return 0;
      }
      heap->refListIndex = -1;
      tarvosaGC_startSweep(ct);
      return 0;
  }
}

// One unit per reference, so that one allocation's payment never runs through a long list;
// stops as well when a yield is requested or the phase step changes.
int32_t tarvosaGC_processReferences(TarvosaThreadContext* ct, int32_t budget) {
  TarvosaHeap* heap = ct->heap;
  if (heap->refListIndex == -1) heap->refListIndex = TARVOSA_REF_LIST_SOFT;
  int32_t list = heap->refListIndex;
  if (list < 0 || list >= TARVOSA_REF_LISTS) tarvosaError_fatalUnhandledCase();
  heap->weakCleared = list == TARVOSA_REF_LIST_FINAL;
  for (;;) {
    TarvosaObject q = heap->refLists[list];
    if (q == NULL) {
      if (!nextList(ct)) return budget;
      list = heap->refListIndex;
      continue;
    }
    heap->refLists[list] = wordRef(q, TARVOSA_REFERENCE_DISCOVERED);
    q[TARVOSA_REFERENCE_DISCOVERED] = 0;
    processReference(ct, q, list);
    if (--budget <= 0 || ct->state != TARVOSA_STATE_RUNNING) return budget;
  }
}
