// Heap check: whether a word is a valid Java object, and whether an array's blocks fit its class
// and length.
#include "tarvosa/class.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// Reference-byte bits of an object start: word 1 (the class) and word 2 (traced only in
// VM-internal records whose class word is not a reference).
static constexpr uint32_t REFS_CLASS_WORD = 1u << OBJECT_JAVA_CLASS;
static constexpr uint32_t REFS_WORD_2 = 1u << OBJECT_MONITOR;

static uint32_t colourOf(TarvosaBlockPlace at) {
  return tarvosaGC_nibble(at) & TARVOSA_COLOUR_MASK;
}

// ---- Objects ------------------------------------------------------------------------

const char* tarvosaGC_checkObject(TarvosaThreadContext* ct, const void* ptr) {
  const TarvosaHeap* heap = ct->heap;
  const char* message = tarvosaGC_checkPointer(heap, ptr);
  if (message != NULL) return message;
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, ptr);
  if (colourOf(at) == 0) return "refers to free memory";
  if (!(tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START)) return "refers to inner block";
  uint32_t refs = tarvosaGC_refByte(at);
  if ((refs & REFS_WORD_2) && !(refs & REFS_CLASS_WORD)) return "refers to non-Java object";
  const TarvosaWord* obj = static_cast<const TarvosaWord*>(ptr);
  TarvosaObject cls = tarvosaGC_toBlock(obj[OBJECT_JAVA_CLASS]);
  if (cls == NULL) return "class is null";
  const char* notAClass = "class is not instance of java.lang.Class";
  if (tarvosaGC_checkPointer(heap, cls) != NULL) return notAClass;
  TarvosaBlockPlace clsAt = tarvosaGC_blockPlace(heap, cls);
  if (colourOf(clsAt) == 0 || !(tarvosaGC_refByte(clsAt) & REFS_CLASS_WORD)) return notAClass;
  if (tarvosaObject_class(cls) != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS))
    return notAClass;
  return NULL;
}

// ---- Array blocks -------------------------------------------------------------------------

struct ArrayShape {
  uint32_t words;   // data words
  uint8_t refByte;  // of continuation blocks and leaves
};

static ArrayShape shapeOf(TarvosaObject array) {
  uint32_t length = static_cast<uint32_t>(tarvosaArray_length(array));
  TarvosaObject element =
      tarvosaClass_objectAt(tarvosaObject_class(array), TARVOSA_CLASS_ELEMENT_OR_HOST);
  switch (element == NULL ? 0 : tarvosaClass_typeId(element)) {
    case TYPE_ID_REFERENCE:
      return {length, TARVOSA_REFS_ALL};
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
      return {(length + 3) / 4, 0};
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
      return {(length + 1) / 2, 0};
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      return {2 * length, 0};
    default:
      return {length, 0};  // float, int
  }
}

static int32_t treeBlocks(uint32_t words, uint32_t depth) {
  int32_t blocks = 1;
  uint32_t levels = 0;
  for (; words > 4; levels++) {
    words = (words + 7) / 8;
    blocks += static_cast<int32_t>(words);
  }
  return levels == depth ? blocks : 0;
}

int32_t tarvosaGC_checkArrayBlocks(TarvosaThreadContext* ct, TarvosaObject array) {
  const TarvosaHeap* heap = ct->heap;
  ArrayShape shape = shapeOf(array);
  uint32_t headerRefs = tarvosaGC_refByte(tarvosaGC_blockPlace(heap, array));
  uint32_t depth = tarvosaArray_depth(array);
  if (depth > 0) return headerRefs > 15 ? treeBlocks(shape.words, depth) : 0;
  uint32_t blocks = (shape.words + 11) / 8;
  if (shape.words >= 5 && (headerRefs >> 4) != (uint32_t{shape.refByte} >> 4)) return 0;
  for (uint32_t i = 1; i < blocks; i++) {
    TarvosaWord* block = array + TARVOSA_BLOCK_WORDS * i;
    if (tarvosaGC_checkPointer(heap, block) != NULL) return 0;
    TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, block);
    if (colourOf(at) == 0 || tarvosaGC_refByte(at) != shape.refByte) return 0;
  }
  return static_cast<int32_t>(blocks);
}
