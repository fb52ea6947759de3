// Catch frames: linking and unlinking them, finding one by frame index and the long jump to
// one. A jump buffer lives only in its owner's native frame and in the thread's chain.
#include "tarvosa/catch_frame.h"

#include "tarvosa/alloc.h"
#include "tarvosa/types.h"

void tarvosaCatchFrame_link(TarvosaThreadContext* ct, TarvosaCatchFrame* cf, int32_t frameIndex,
                            int32_t active) {
  cf->frameIndex = frameIndex;
  cf->active = active;
  cf->previous = ct->catchFrame;
  cf->thread = ct;
  cf->allocationArea = ct->allocationArea;
  cf->areaDepth = tarvosaAlloc_areaStackDepth(ct);
  ct->catchFrame = cf;
}

void tarvosaCatchFrame_unlink(TarvosaThreadContext* ct, TarvosaCatchFrame* cf) {
  ct->catchFrame = cf->previous;
}

void tarvosaCatchFrame_jump(TarvosaCatchFrame* cf) {
  TarvosaThreadContext* ct = cf->thread;
  if (tarvosaAlloc_areaStackDepth(ct) == cf->areaDepth) ct->allocationArea = cf->allocationArea;
  else tarvosaAlloc_refreshCurrentArea(ct);
  _longjmp(cf->jumpBuffer, 1);
}

TarvosaCatchFrame* tarvosaCatchFrame_find(TarvosaThreadContext* ct, int32_t frameIndex) {
  for (TarvosaCatchFrame* cf = ct->catchFrame; cf != NULL; cf = cf->previous) {
    if (cf->frameIndex == frameIndex) return cf;
  }
  return NULL;
}

// TARVOSA_NO_FRAME is above every real index: a thread without frames is below them all.
static int frameIsGone(const TarvosaThreadContext* ct, int32_t frameIndex) {
  if (frameIndex == TARVOSA_NO_FRAME) return 0;
  return ct->frameIndex == TARVOSA_NO_FRAME || ct->frameIndex < frameIndex;
}

void tarvosaCatchFrame_unlinkGone(TarvosaThreadContext* ct) {
  while (ct->catchFrame != NULL && frameIsGone(ct, ct->catchFrame->frameIndex)) {
    ct->catchFrame = ct->catchFrame->previous;
  }
}
