// A started test heap for collector tests: hand-built class records for java.lang.Class, the
// reference classes and ReferenceQueue in the VM record's slots, a rooted array of test roots,
// and helpers to build objects, references and queues.
#pragma once

#include <string>

#include "heap/heap_fixture.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"

// Reference objects: 7 words, the class, referent, queue, next and discovered words traced, and
// bit 0 marking a Reference registered with the collector.
constexpr uint32_t kReferenceMask = 0x7B;
constexpr int32_t kReferenceWords = 7;
// ReferenceQueue: its class and head (word 3) traced.
constexpr uint32_t kQueueMask = 0xA;
// Class records as far as the collector and the heap check read them: class word, ancestors
// (word 4) and element class (word 15) traced; word 14 holds the instance reference mask.
constexpr uint32_t kClassMask = (1u << 1) | (1u << 4) | (1u << 15);
// Field records: declaring class, reference value (word 5), next member and constant pool.
constexpr uint32_t kFieldMask = (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7);
constexpr int32_t kRootSlots = 64;

enum RefKind { SOFT, WEAK, FINAL, PHANTOM, CLEANER };

class GCTest : public ::testing::Test {
 protected:
  explicit GCTest(const TestHeapOptions& options = TestHeapOptions())
      : t(options), ct(t.ct), heap(t.heap) {}

  void SetUp() override {
    ASSERT_EQ(t.initResult, 1);
    roots = tarvosaAlloc_allocRefArray(ct, kRootSlots);
    ASSERT_NE(roots, nullptr);
    ASSERT_NE(tarvosaGC_addRoot(ct, roots), nullptr);
    makeClasses();
    tarvosaGC_start(ct, 0);
  }

  // ---- Classes ------------------------------------------------------------------------------

  TarvosaObject newClass(TarvosaObject super, uint32_t flags = 0, int32_t words = 3,
                         uint32_t refMask = 0x2) {
    TarvosaObject cls = tarvosaAlloc_allocObject(ct, kClassMask, TARVOSA_CLASS_WORDS);
    EXPECT_NE(cls, nullptr);
    tarvosaGC_storeRef(ct, cls + OBJECT_JAVA_CLASS, classClass != NULL ? classClass : cls);
    tarvosaGC_setField(cls, TARVOSA_CLASS_STATE_AND_ACCESS, flags);
    tarvosaGC_setField(cls, TARVOSA_CLASS_LAYOUT, static_cast<TarvosaWord>(words));
    tarvosaGC_setField(cls, TARVOSA_CLASS_REFS, refMask);
    tarvosaGC_setField(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD, TYPE_ID_REFERENCE);
    tarvosaGC_pushRoot(ct, cls);
    if (super != NULL) setAncestors(cls, super);
    keep(cls);
    tarvosaGC_popRoot(ct);
    return cls;
  }

  // The superclass display: the super's display plus the super itself (java.lang.Object, the
  // super given as NULL, is never listed).
  void setAncestors(TarvosaObject cls, TarvosaObject super) {
    TarvosaObject above = tarvosaGC_toBlock(tarvosaGC_getField(super, TARVOSA_CLASS_ANCESTORS));
    int32_t n = above == NULL ? 1 : static_cast<int32_t>(tarvosaGC_getField(above, 1)) + 1;
    uint32_t mask = ((1u << n) - 1) << 2;
    TarvosaObject display = tarvosaAlloc_allocObject(ct, mask, n + 2);
    ASSERT_NE(display, nullptr);
    tarvosaGC_setField(display, 1, static_cast<TarvosaWord>(n));
    for (int32_t i = 0; i + 1 < n; i++)
      tarvosaGC_setRefField(ct, display, i + 2,
                            tarvosaGC_toBlock(tarvosaGC_getField(above, i + 2)));
    tarvosaGC_setRefField(ct, display, n + 1, super);
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_ANCESTORS, display);
  }

  TarvosaObject newStaticField(TarvosaObject value) {
    TarvosaObject field = tarvosaAlloc_allocObject(ct, kFieldMask, TARVOSA_FIELD_WORDS);
    tarvosaGC_setRefField(ct, field, TARVOSA_FIELD_VALUE_HIGH, value);
    keep(field);
    return field;
  }

  void makeClasses() {
    classClass = newClass(NULL, 0, TARVOSA_CLASS_WORDS, kClassMask);
    objectClass = newClass(NULL);
    referenceClass = newClass(NULL, 0, kReferenceWords, kReferenceMask);  // directly below Object
    kinds[SOFT] = newClass(referenceClass, 0, kReferenceWords, kReferenceMask);
    kinds[WEAK] = newClass(referenceClass, 0, kReferenceWords, kReferenceMask);
    kinds[FINAL] = newClass(referenceClass, 0, kReferenceWords, kReferenceMask);
    kinds[PHANTOM] = newClass(referenceClass, 0, kReferenceWords, kReferenceMask);
    kinds[CLEANER] = newClass(kinds[PHANTOM], 0, kReferenceWords, kReferenceMask);
    queueClass = newClass(NULL, 0, 4, kQueueMask);
    nullQueue = newObject(queueClass, kQueueMask, 4);
    keep(nullQueue);
    enqueuedQueue = newObject(queueClass, kQueueMask, 4);
    keep(enqueuedQueue);
    TarvosaVMData* vm = t.vm;
    vm->slots[TARVOSA_SLOT_CLASS] = tarvosaGC_toWord(classClass);
    vm->slots[TARVOSA_SLOT_SOFT_REFERENCE] = tarvosaGC_toWord(kinds[SOFT]);
    vm->slots[TARVOSA_SLOT_WEAK_REFERENCE] = tarvosaGC_toWord(kinds[WEAK]);
    vm->slots[TARVOSA_SLOT_FINAL_REFERENCE] = tarvosaGC_toWord(kinds[FINAL]);
    vm->slots[TARVOSA_SLOT_PHANTOM_REFERENCE] = tarvosaGC_toWord(kinds[PHANTOM]);
    vm->slots[TARVOSA_SLOT_CLEANER] = tarvosaGC_toWord(kinds[CLEANER]);
    vm->slots[TARVOSA_SLOT_REFERENCE] = tarvosaGC_toWord(referenceClass);
    vm->slots[TARVOSA_SLOT_REFERENCE_QUEUE] = tarvosaGC_toWord(queueClass);
    vm->slots[TARVOSA_SLOT_QUEUE_NULL_FIELD] = tarvosaGC_toWord(newStaticField(nullQueue));
    vm->slots[TARVOSA_SLOT_QUEUE_ENQUEUED_FIELD] = tarvosaGC_toWord(newStaticField(enqueuedQueue));
  }

  // ---- Objects ------------------------------------------------------------------------------

  TarvosaObject newObject(TarvosaObject cls, uint32_t mask, int32_t words) {
    TarvosaObject obj = tarvosaAlloc_allocObject(ct, mask | 0x2, words);
    EXPECT_NE(obj, nullptr);
    if (obj != NULL) tarvosaGC_storeRef(ct, obj + OBJECT_JAVA_CLASS, cls);
    return obj;
  }
  // A plain object whose words 3.. are references to the given objects.
  TarvosaObject newNode(std::initializer_list<TarvosaObject> refs = {}) {
    int32_t words = 3 + static_cast<int32_t>(refs.size());
    uint32_t mask = ((1u << refs.size()) - 1) << 3;
    for (TarvosaObject r : refs) tarvosaGC_pushRoot(ct, r);
    TarvosaObject obj = newObject(objectClass, mask, words < 4 ? 4 : words);
    for (size_t i = 0; i < refs.size(); i++) tarvosaGC_popRoot(ct);
    int32_t i = 3;
    for (TarvosaObject r : refs) tarvosaGC_setRefField(ct, obj, i++, r);
    return obj;
  }
  TarvosaObject newQueue() { return newObject(queueClass, kQueueMask, 4); }
  TarvosaObject newReference(RefKind kind, TarvosaObject referent, TarvosaObject queue) {
    tarvosaGC_pushRoot(ct, referent);
    tarvosaGC_pushRoot(ct, queue);
    TarvosaObject ref = newObject(kinds[kind], kReferenceMask, kReferenceWords);
    tarvosaGC_setRefField(ct, ref, TARVOSA_REFERENCE_REFERENT, referent);
    tarvosaGC_setRefField(ct, ref, TARVOSA_REFERENCE_QUEUE, queue);
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
    return ref;
  }

  static TarvosaObject ref(TarvosaObject obj, int word) {
    return tarvosaGC_toBlock(tarvosaGC_getField(obj, word));
  }

  // ---- Roots and cycles ---------------------------------------------------------------------

  // Test roots live in slots of one rooted reference array; kept objects on the root list.
  TarvosaObject root(int slot, TarvosaObject obj) {
    return tarvosaArray_setRef(ct, roots, slot, obj);
  }
  TarvosaObject rooted(int slot) { return tarvosaArray_getRef(roots, slot); }
  void keep(TarvosaObject obj) { EXPECT_NE(tarvosaGC_addRoot(ct, obj), nullptr); }

  void collect() { tarvosaGC_collect(ct); }
  // Whether the block is allocated (its colour code is not 0).
  bool live(const void* block) const { return (t.nibble(block) & TARVOSA_COLOUR_MASK) != 0; }
  void expectSound() {
    const char* why = tarvosaGC_verifyHeap(ct);
    EXPECT_EQ(why, nullptr) << why;
  }

  TestHeap t;
  TarvosaThreadContext* ct;
  TarvosaHeap* heap;
  TarvosaObject roots = NULL;
  TarvosaObject classClass = NULL, objectClass = NULL, referenceClass = NULL, queueClass = NULL;
  TarvosaObject kinds[5] = {};
  TarvosaObject nullQueue = NULL, enqueuedQueue = NULL;
};
