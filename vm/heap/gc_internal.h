// What the collector's own units share: the general shade of a block whose GC data is known.
#pragma once

#include "tarvosa/object.h"

// The bytes of the blocks of one group record.
constexpr uint32_t TARVOSA_GROUP_BYTES = TARVOSA_GROUP_BLOCKS * TARVOSA_BLOCK_BYTES;

// The general shade of a block whose GC data is at: an object start by its GC word; an inner
// block turns grey (white | black = 3) and its group goes on the grey list once, with the address
// of the first block that made it grey. A group is on the list exactly while its link is set: the
// marker may have blackened the block the link names before it comes up. The block's nibble is
// the one at shift (4 * k) in its group's state word.
inline void tarvosaGC_shadeIn(TarvosaHeap* heap, TarvosaWord* block, TarvosaBlockGroup* group,
                              uint32_t shift) {
  uint32_t state = group->stateBits;
  if (state & (TARVOSA_NIBBLE_START << shift)) {
    tarvosaGC_shadeObject(heap, block);
    return;
  }
  uint32_t shaded = state | (heap->blackCode << shift);
  if (shaded == state) return;
  group->stateBits = shaded;
  if (group->greyLink == NULL) {
    group->greyLink = heap->greyList;
    heap->greyList = block;
  }
}
inline void tarvosaGC_shadeAt(TarvosaHeap* heap, TarvosaWord* block, TarvosaBlockPlace at) {
  tarvosaGC_shadeIn(heap, block, at.group, 4 * at.k);
}
