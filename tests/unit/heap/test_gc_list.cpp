// Object lists, the heap check (objects, classes, array blocks, the whole-heap walk) and the
// heap profile.
#include <stdarg.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "heap/gc_fixture.h"

// ---- Object lists -------------------------------------------------------------------------

class ObjectLists : public GCTest {
 protected:
  // Collects the nodes in both directions and compares them, because a wrong back link would not
  // show in a forward walk. The list is a ring through its head, so the head is passed along to
  // tell where the walk ends.
  std::vector<TarvosaObject> walk(TarvosaObject head) {
    std::vector<TarvosaObject> nodes;
    for (TarvosaObject n = tarvosaGC_listFirst(head); n != NULL; n = tarvosaGC_listNext(head, n))
      nodes.push_back(n);
    std::vector<TarvosaObject> back;
    // Inserting at the front turns the backward walk into forward order.
    for (TarvosaObject n = tarvosaGC_listLast(head); n != NULL; n = tarvosaGC_listPrev(head, n))
      back.insert(back.begin(), n);
    EXPECT_EQ(nodes, back) << "both directions agree";
    return nodes;
  }
  // Makes an object with the reference byte of a list head, so its link words are traced. It is
  // not rooted yet: the caller must root it before the next allocation.
  TarvosaObject node() { return newObject(objectClass, TARVOSA_REFS_LIST_HEAD, 3); }
};

TEST_F(ObjectLists, InsertUnlinkAndAppend) {
  TarvosaObject list = tarvosaGC_listNewHead(ct);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(t.isRooted(list));
  EXPECT_TRUE(tarvosaGC_listIsEmpty(list));
  EXPECT_EQ(tarvosaGC_listFirst(list), nullptr);
  // The root slots keep the nodes alive while they are on no list.
  TarvosaObject a = root(0, node()), b = root(1, node()), c = root(2, node());
  // The order covers an insert into an empty list, one in front of a node and one behind it.
  tarvosaGC_listInsertLast(ct, list, b);
  tarvosaGC_listInsertFirst(ct, list, a);
  tarvosaGC_listInsertLast(ct, list, c);
  EXPECT_EQ(walk(list), (std::vector<TarvosaObject>{a, b, c}));
  tarvosaGC_listUnlink(ct, b);
  EXPECT_EQ(walk(list), (std::vector<TarvosaObject>{a, c}));
  // Words 1 and 2 are the links; unlinking clears them in the node besides joining its neighbours.
  EXPECT_EQ(b[1], 0u);
  EXPECT_EQ(b[2], 0u);

  TarvosaObject other = tarvosaGC_listNewHeapHead(ct);
  tarvosaGC_listAppendAll(ct, list, other);  // an empty list changes nothing
  EXPECT_EQ(walk(list), (std::vector<TarvosaObject>{a, c}));
  EXPECT_TRUE(tarvosaGC_listIsEmpty(other));
  TarvosaObject d = root(3, node()), e = root(4, node());
  tarvosaGC_listInsertLast(ct, other, d);
  tarvosaGC_listInsertLast(ct, other, e);
  // The nodes move over in their order, and the source head is left empty and usable.
  tarvosaGC_listAppendAll(ct, list, other);
  EXPECT_EQ(walk(list), (std::vector<TarvosaObject>{a, c, d, e}));
  EXPECT_TRUE(tarvosaGC_listIsEmpty(other));

  for (TarvosaObject n : {a, c, d, e}) tarvosaGC_listUnlink(ct, n);
  EXPECT_TRUE(tarvosaGC_listIsEmpty(list))
      << "unlinking the only node leaves the head linked to itself";
  tarvosaGC_listInsertLast(ct, list, a);
  // Clears all five slots, so that the rooted list is the one thing left that can keep a alive
  // through the collection.
  for (int slot = 0; slot < 5; slot++) root(slot, NULL);
  collect();
  EXPECT_TRUE(live(a)) << "the list keeps its nodes";
  expectSound();
}

// ---- Heap check ---------------------------------------------------------------------------

class HeapCheck : public GCTest {};

// The check answers NULL for a sound object and otherwise a message. Each pointer here breaks one
// rule, so the message also shows the order in which the rules are tested.
TEST_F(HeapCheck, ObjectCheckNamesTheFirstFault) {
  TarvosaObject valid = root(0, newNode());
  // 15 words do not fit in one block, so the object is a tree, and word 7 of its root links to an
  // inner block.
  TarvosaObject tree = root(1, newObject(objectClass, 0, 15));
  TarvosaObject record =
      root(2, tarvosaAlloc_allocObject(ct, 0x4, 3));  // word 2 traced, no class word
  // Word 1 is traced here but still null, so the object counts as one with a class word that has
  // not been set. In record that word is untraced, which gives a different message.
  TarvosaObject classless = root(3, tarvosaAlloc_allocObject(ct, 0x2, 3));
  TarvosaObject fake = root(4, newObject(valid, 0, 3));  // its class is an ordinary object
  // Aligned like a block, so that it passes the alignment test and fails for lying outside the
  // heap.
  alignas(32) static TarvosaWord outside[8];
  struct {
    const void* ptr;
    const char* message;
  } cases[] = {
      {valid, NULL},
      {valid + 1, "unaligned"},
      {outside, "does not point into chunk"},
      {heap->freeHead, "refers to free memory"},
      {tarvosaGC_toBlock(tree[7]), "refers to inner block"},
      {record, "refers to non-Java object"},
      {classless, "class is null"},
      {fake, "class is not instance of java.lang.Class"},
      {classClass, NULL},
  };
  for (auto c : cases) {
    const char* message = tarvosaGC_checkObject(ct, c.ptr);
    EXPECT_STREQ(message, c.message) << c.ptr;
  }
}

TEST_F(HeapCheck, ClassesOfBlocksAndTheBlocksOfArrays) {
  // The allocators used below are not given these classes, so each array gets its class stored by
  // hand after it has been allocated.
  TarvosaObject intClass = newClass(NULL);
  tarvosaGC_setField(intClass, TARVOSA_CLASS_TYPE_AND_INIT_THREAD, TYPE_ID_INT);
  TarvosaObject intArrayClass = newClass(objectClass, ACC_TARVOSA_ARRAY);
  tarvosaGC_setRefField(ct, intArrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST, intClass);
  TarvosaObject refArrayClass = newClass(objectClass, ACC_TARVOSA_ARRAY | ACC_TARVOSA_REF_ARRAY);
  tarvosaGC_setRefField(ct, refArrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST, objectClass);

  TarvosaObject plain = root(0, newNode());
  // This node has a reference in a field that objectClass does not describe as one, so its class
  // cannot be confirmed from the block.
  TarvosaObject laidOutOtherwise = root(1, newNode({plain}));
  EXPECT_EQ(tarvosaClass_ofBlock(ct, plain), objectClass);
  EXPECT_EQ(tarvosaClass_ofBlock(ct, laidOutOtherwise), nullptr)
      << "its reference byte differs from the class layout";
  EXPECT_EQ(tarvosaClass_ofBlock(ct, tarvosaGC_toBlock(laidOutOtherwise[3])), objectClass);

  // An array has 4 words before its elements: 100 elements take 104 words or 13 blocks, and 3 take
  // 7 words or 1 block. As a tree, 100 elements fill 13 leaves below 2 inner blocks and a root, 16
  // in all; 33 need 5 leaves, 1 inner block and the root, 7 in all.
  struct {
    TarvosaObject cls;
    bool tree;
    int32_t length;
    int32_t blocks;
  } cases[] = {{intArrayClass, false, 100, 13},
               {intArrayClass, true, 100, 16},
               {intArrayClass, false, 3, 1},
               {refArrayClass, false, 100, 13},
               {refArrayClass, true, 33, 7}};
  for (auto c : cases) {
    // Set just for this one allocation, so that later arrays, such as broken below, are laid out
    // in one run again.
    heap->forceTreeArrays = c.tree;
    TarvosaObject array =
        root(2, c.cls == refArrayClass ? tarvosaAlloc_allocRefArray(ct, c.length)
                                       : tarvosaAlloc_allocIntArray(ct, c.length));
    heap->forceTreeArrays = 0;
    tarvosaGC_storeRef(ct, array + OBJECT_JAVA_CLASS, c.cls);
    EXPECT_EQ(tarvosaClass_ofBlock(ct, array), c.cls);
    EXPECT_EQ(tarvosaGC_checkArrayBlocks(ct, array), c.blocks)
        << c.length << (c.tree ? " tree" : "");
  }
  TarvosaObject broken = root(2, tarvosaAlloc_allocIntArray(ct, 100));
  tarvosaGC_storeRef(ct, broken + OBJECT_JAVA_CLASS, intArrayClass);
  // Block 5 is inside the run of 13. The byte 255 claims that its integers are references, which
  // the check must refuse by answering 0.
  tarvosaGC_setRefByte(tarvosaGC_blockPlace(heap, broken + 8 * 5), 255);
  EXPECT_EQ(tarvosaGC_checkArrayBlocks(ct, broken), 0)
      << "a continuation block with the wrong reference byte";
  // Puts back the byte of a block without references, so its integers are not taken for pointers
  // later.
  tarvosaGC_setRefByte(tarvosaGC_blockPlace(heap, broken + 8 * 5), 0);
}

// The whole-heap walk finds what each kind of damage breaks.
TEST_F(HeapCheck, VerifyFindsBrokenStructures) {
  // The node has one reference field, at word 3, which most of the damages below overwrite
  // directly, without the collector's store function.
  TarvosaObject holder = root(0, newNode({NULL}));
  TarvosaObject target = root(1, newNode());
  tarvosaGC_setRefField(ct, holder, 3, target);
  // Shows that the heap is sound beforehand, so that a later report can come from the damage
  // alone.
  expectSound();
  // Each entry pairs a damage with the step that takes it back, and names a part of the report
  // that identifies it. The lambdas capture by reference, so they act on the heap as it is when
  // they run.
  struct Damage {
    const char* name;
    std::function<void()> apply, undo;
    const char* reportPart;
  } damages[] = {
      {"dangling reference", [&] { holder[3] = tarvosaGC_toWord(heap->freeHead); },
       [&] { holder[3] = tarvosaGC_toWord(target); }, "points to free block"},
      {"unaligned reference", [&] { holder[3] = tarvosaGC_toWord(target) + 4; },
       [&] { holder[3] = tarvosaGC_toWord(target); }, "unaligned"},
      {"lost free blocks", [&] { heap->freeBlocks++; }, [&] { heap->freeBlocks--; },
       "free list holds"},
      {"black code, white word", [&] { target[0] = heap->white; }, [&] { target[0] = heap->black; },
       "has GC word"},
      {"free range in use",
       [&] {
         // Gives the first free block a code of memory in use while it is still linked in the free
         // list.
         tarvosaGC_setNibble(tarvosaGC_blockPlace(heap, heap->freeHead), heap->blackCode);
         tarvosaGC_setRefByte(tarvosaGC_blockPlace(heap, heap->freeHead), 0);
       },
       [&] { tarvosaGC_setNibble(tarvosaGC_blockPlace(heap, heap->freeHead), 0); }, "in use"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    d.apply();
    const char* report = tarvosaGC_verifyHeap(ct);
    // Stops here on a missing report, because a string cannot be built from NULL.
    ASSERT_NE(report, nullptr);
    EXPECT_NE(std::string(report).find(d.reportPart), std::string::npos) << report;
    // The damage is undone and the heap checked again before the next entry, so that faults do not
    // add up.
    d.undo();
    expectSound();
  }
}

// ---- Heap profile -------------------------------------------------------------------------

namespace {

// The VM's %C conversion is printed as the class pointer here.
int32_t capture(TarvosaThreadContext* ct, void* arg, const char* format, ...) {
  TARVOSA_UNUSED(ct);
  std::string plain(format);
  // Both conversions are two characters long and take one pointer, so the other arguments keep
  // their places. The loop ends because the replacement contains no %C.
  for (size_t at; (at = plain.find("%C")) != std::string::npos;) plain.replace(at, 2, "%p");
  char line[512];
  va_list args;
  va_start(args, format);
  // The result is the full length of the text, even if the line is cut to fit the buffer.
  int n = vsnprintf(line, sizeof line, plain.c_str(), args);
  va_end(args);
  static_cast<std::vector<std::string>*>(arg)->push_back(line);
  return n;
}

}  // namespace

TEST_F(HeapCheck, ProfileCountsInstancesAndBlocksPerClass) {
  TarvosaObject widget = newClass(NULL, 0, 9, 0x2);
  // The rooted array keeps the five instances alive until the profile has counted them.
  TarvosaObject list = root(0, tarvosaAlloc_allocRefArray(ct, 5));
  for (int i = 0; i < 5; i++) tarvosaArray_setRef(ct, list, i, newObject(widget, 0, 9));
  std::vector<std::string> lines;
  tarvosaClass_reportHeapUse(ct, capture, &lines);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().rfind("HEAP_REFS: ", 0), 0u) << lines.front();
  char expected[128];
  // An instance of 9 words takes 2 blocks of 32 bytes, so five of them make 5 * 2 * 32 = 320
  // bytes.
  snprintf(expected, sizeof expected, "HEAP_USE:\t5 \t* 2.0\t* 32 ==\t320\t(");
  int found = 0;
  for (const std::string& l : lines) {
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    if (l.rfind(expected, 0) == 0) {
      found++;
      char tail[64];
      // The class pointer ties the line to widget, since another class could have the same
      // figures.
      snprintf(tail, sizeof tail, "trees: 0 (0%%) \t%p\n", static_cast<void*>(widget));
      EXPECT_NE(l.find(tail), std::string::npos) << l;
    }
    EXPECT_EQ(l.find("Out of memory"), std::string::npos);
  }
  EXPECT_EQ(found, 1);
  EXPECT_NE(lines.back().find("blocks identified"), std::string::npos) << lines.back();
}
