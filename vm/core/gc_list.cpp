// Object lists: circular doubly linked lists of heap objects through words 1 (next) and
// 2 (previous). Every link store shades the stored node.
#include "tarvosa/object.h"

static constexpr int LIST_NEXT = 1;
static constexpr int LIST_PREV = 2;

void tarvosaGC_listInitHead(TarvosaObject head) {
  head[LIST_NEXT] = tarvosaGC_toWord(head);
  head[LIST_PREV] = tarvosaGC_toWord(head);
}

void tarvosaGC_listInsertFirst(TarvosaThreadContext* ct, TarvosaObject head, TarvosaObject node) {
  TarvosaObject first = tarvosaGC_toBlock(head[LIST_NEXT]);
  tarvosaGC_storeRef(ct, node + LIST_NEXT, first);
  tarvosaGC_storeRef(ct, node + LIST_PREV, head);
  tarvosaGC_storeRef(ct, first + LIST_PREV, node);
  tarvosaGC_storeRef(ct, head + LIST_NEXT, node);
}

// The neighbours are linked to each other; node's own links become NULL.
void tarvosaGC_listUnlink(TarvosaThreadContext* ct, TarvosaObject node) {
  TarvosaObject next = tarvosaGC_toBlock(node[LIST_NEXT]);
  TarvosaObject prev = tarvosaGC_toBlock(node[LIST_PREV]);
  TARVOSA_ASSERT(next != NULL && prev != NULL);
  tarvosaGC_storeRef(ct, prev + LIST_NEXT, next);
  tarvosaGC_storeRef(ct, next + LIST_PREV, prev);
  node[LIST_NEXT] = 0;
  node[LIST_PREV] = 0;
}
