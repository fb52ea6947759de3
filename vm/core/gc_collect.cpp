// Collector cycle: the flip that starts every cycle and the phase steps. Marking, reference
// processing and the sweep are the incremental collector's; until it is built a mark step stops
// the VM with the not-yet-implemented report.
#include "tarvosa/object.h"

// Flipping twice restores both colour codes (1 <-> 2).
static constexpr uint32_t COLOUR_FLIP = 3;

int32_t tarvosaGC_noWorkStep(TarvosaThreadContext* ct, int32_t budget) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(budget);
  return 0;
}

int32_t tarvosaGC_markStepSingleChunk(TarvosaThreadContext* ct, int32_t budget) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(budget);
  tarvosaError_fatalNotImplemented("tarvosaGC_markStepSingleChunk");
}

int32_t tarvosaGC_markStepGeneral(TarvosaThreadContext* ct, int32_t budget) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(budget);
  tarvosaError_fatalNotImplemented("tarvosaGC_markStepGeneral");
}

// Ends a cycle and starts the next: what survived (black) is white for the new cycle without
// being touched; the root list and the pending Cleaner list are greyed at once.
void tarvosaGC_flip(TarvosaThreadContext* ct) {
  TarvosaHeap* heap = ct->heap;
  heap->cycleCount++;
  TarvosaWord white = heap->white;
  heap->white = heap->black;
  heap->black = white;
  heap->whiteCode ^= COLOUR_FLIP;
  heap->blackCode ^= COLOUR_FLIP;
  heap->extraWork += heap->extraWorkCounter;
  heap->extraWorkCounter = -heap->extraWork;
  tarvosaGC_shade(heap, heap->rootList);
  if (heap->pendingList != NULL) tarvosaGC_shade(heap, heap->pendingList);
  heap->phase = GC_PHASE_MARK;
  heap->phaseStep = heap->markStep;
}
