// Catch frames: catch points in the native stack frames of their owners, linked from the
// thread's catchFrame, to which unwinding leaves by a long jump.
#pragma once

#include <setjmp.h>

#include "tarvosa/thread.h"

// Lives in its owner's native stack frame; never referenced from a word. An owner does:
//   TarvosaCatchFrame cf;
//   tarvosaCatchFrame_link(ct, &cf, frameIndex, active);
//   if (_setjmp(cf.jumpBuffer) == 0) { ...normal path... } else { ...catch branch... }
//   tarvosaCatchFrame_unlink(ct, &cf);
// Locals changed after _setjmp and read in the catch branch must be volatile.
struct TarvosaCatchFrame {
  int32_t frameIndex;  // the thread's frameIndex it belongs to, TARVOSA_NO_FRAME below all
  int32_t active;      // 1: VM code wants control back at frameIndex; 0: an interpreter landing
  jmp_buf jumpBuffer;  // the owner's context, saved without the signal mask
  TarvosaCatchFrame* previous;  // the next outer catch frame, NULL when none
  // The current allocation area and the depth of the thread's area stack when linked: a landing
  // puts the area back, so a VM function that set the area for a while and was unwound past
  // leaves nothing behind (the stack's top instead when Java code left the stack deeper).
  TarvosaThreadContext* thread;
  TarvosaObject allocationArea;
  int32_t areaDepth;
};

// Fills cf and makes it the thread's innermost catch frame; the owner saves its context next.
void tarvosaCatchFrame_link(TarvosaThreadContext* ct, TarvosaCatchFrame* cf, int32_t frameIndex,
                            int32_t active);
// The owner leaves, in both branches: the chain goes back to what it was before cf, dropping
// cf and any catch frame inside it whose owner a long jump skipped.
void tarvosaCatchFrame_unlink(TarvosaThreadContext* ct, TarvosaCatchFrame* cf);
// Control goes back to cf's owner, into its catch branch, with the area of the link.
[[noreturn]] void tarvosaCatchFrame_jump(TarvosaCatchFrame* cf);
// The innermost catch frame of frameIndex, NULL when none.
TarvosaCatchFrame* tarvosaCatchFrame_find(TarvosaThreadContext* ct, int32_t frameIndex);
// Unlinks the innermost catch frames whose frames are gone: their frame index is a real one
// and the thread's frameIndex is now below it (or the thread has no frame left).
void tarvosaCatchFrame_unlinkGone(TarvosaThreadContext* ct);
