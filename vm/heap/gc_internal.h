// What the collector's own units share: the general shade of a block whose GC data is known.
#pragma once

#include "tarvosa/object.h"

// The bytes of the blocks of one group record.
constexpr uint32_t TARVOSA_GROUP_BYTES = TARVOSA_GROUP_BLOCKS * TARVOSA_BLOCK_BYTES;

// The general shade of a block whose GC data is at: an object start by its GC word; an inner
// block turns grey (white | black = 3) and its group goes on the grey list once, with the address
// of the first block that made it grey. A group is on the list exactly while its link is set: the
// marker may have blackened the block the link names before it comes up.
inline void tarvosaGC_shadeAt(TarvosaHeap* heap, TarvosaWord* block, TarvosaBlockPlace at) {
  uint32_t shift = 4 * at.k;
  uint32_t state = at.group->stateBits;
  if (state & (TARVOSA_NIBBLE_START << shift)) {
    tarvosaGC_shadeObject(heap, block);
    return;
  }
  uint32_t shaded = state | (heap->blackCode << shift);
  if (shaded == state) return;
  at.group->stateBits = shaded;
  if (at.group->greyLink == NULL) {
    at.group->greyLink = heap->greyList;
    heap->greyList = block;
  }
}
