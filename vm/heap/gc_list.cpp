// Object lists: circular doubly linked lists of heap objects through words 1 (next) and
// 2 (previous). Every link store shades the stored node.
#include "tarvosa/alloc.h"

static constexpr int LIST_NEXT = 1;
static constexpr int LIST_PREV = 2;
// A head is a 3-word object whose words 1 and 2 are the traced links.
static constexpr int32_t HEAD_WORDS = 3;
static constexpr uint32_t HEAD_REF_MASK = TARVOSA_REFS_LIST_HEAD;

static TarvosaObject linkOf(TarvosaObject node, int word) { return tarvosaGC_toBlock(node[word]); }

// The node itself, or NULL when it is the head: the walk has come round.
static TarvosaObject unlessHead(TarvosaObject head, TarvosaObject node) {
  return node == head ? NULL : node;
}

TarvosaObject tarvosaGC_listNewHead(TarvosaThreadContext* ct) {
  TarvosaObject head = tarvosaAlloc_allocRootObject(ct, HEAD_REF_MASK, HEAD_WORDS);
  if (head != NULL) tarvosaGC_listInitHead(head);
  return head;
}

TarvosaObject tarvosaGC_listNewHeapHead(TarvosaThreadContext* ct) {
  TarvosaObject head = tarvosaAlloc_allocRootHeapObject(ct, HEAD_REF_MASK, HEAD_WORDS);
  if (head != NULL) tarvosaGC_listInitHead(head);
  return head;
}

void tarvosaGC_listInitHead(TarvosaObject head) {
  head[LIST_NEXT] = tarvosaGC_toWord(head);
  head[LIST_PREV] = tarvosaGC_toWord(head);
}

int tarvosaGC_listIsEmpty(TarvosaObject head) { return linkOf(head, LIST_NEXT) == head; }

TarvosaObject tarvosaGC_listFirst(TarvosaObject head) {
  return unlessHead(head, linkOf(head, LIST_NEXT));
}
TarvosaObject tarvosaGC_listLast(TarvosaObject head) {
  return unlessHead(head, linkOf(head, LIST_PREV));
}
TarvosaObject tarvosaGC_listNext(TarvosaObject head, TarvosaObject node) {
  return unlessHead(head, linkOf(node, LIST_NEXT));
}
TarvosaObject tarvosaGC_listPrev(TarvosaObject head, TarvosaObject node) {
  return unlessHead(head, linkOf(node, LIST_PREV));
}

// Links node between prev and next, which are neighbours.
static void linkBetween(TarvosaThreadContext* ct, TarvosaObject prev, TarvosaObject node,
                        TarvosaObject next) {
  tarvosaGC_storeRef(ct, node + LIST_NEXT, next);
  tarvosaGC_storeRef(ct, node + LIST_PREV, prev);
  tarvosaGC_storeRef(ct, next + LIST_PREV, node);
  tarvosaGC_storeRef(ct, prev + LIST_NEXT, node);
}

void tarvosaGC_listInsertFirst(TarvosaThreadContext* ct, TarvosaObject head, TarvosaObject node) {
  linkBetween(ct, head, node, linkOf(head, LIST_NEXT));
}

void tarvosaGC_listInsertLast(TarvosaThreadContext* ct, TarvosaObject head, TarvosaObject node) {
  linkBetween(ct, linkOf(head, LIST_PREV), node, head);
}

// The neighbours are linked to each other; node's own links become NULL.
void tarvosaGC_listUnlink(TarvosaThreadContext* ct, TarvosaObject node) {
  TarvosaObject next = linkOf(node, LIST_NEXT);
  TarvosaObject prev = linkOf(node, LIST_PREV);
  TARVOSA_ASSERT(next != NULL && prev != NULL);
  tarvosaGC_storeRef(ct, prev + LIST_NEXT, next);
  tarvosaGC_storeRef(ct, next + LIST_PREV, prev);
  node[LIST_NEXT] = 0;
  node[LIST_PREV] = 0;
}

void tarvosaGC_listAppendAll(TarvosaThreadContext* ct, TarvosaObject list, TarvosaObject other) {
  if (tarvosaGC_listIsEmpty(other)) return;
  TarvosaObject first = linkOf(other, LIST_NEXT);
  TarvosaObject last = linkOf(other, LIST_PREV);
  TarvosaObject tail = linkOf(list, LIST_PREV);
  tarvosaGC_storeRef(ct, tail + LIST_NEXT, first);
  tarvosaGC_storeRef(ct, first + LIST_PREV, tail);
  tarvosaGC_storeRef(ct, last + LIST_NEXT, list);
  tarvosaGC_storeRef(ct, list + LIST_PREV, last);
  tarvosaGC_listInitHead(other);
}
