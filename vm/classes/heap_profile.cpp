// Heap profile: the class of a heap block, its size in blocks, the walk over every block of
// every chunk, and the profile that prints per class how many objects and blocks are live. The
// walk does not poll, so the heap does not change under it.
#include "classes_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/loader.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

// Allocation tag of the profile table in the tracked native heap.
#define PROFILE_TAG "TARVOSA_PROFILE"
// Bit 3 of a block's reference byte: counted by the class's instance size even for arrays.
static constexpr uint32_t REFS_WORD_3 = 1u << 3;

// The reference byte of a block compared with its class's layout ignores bits 0 and 7.
static constexpr uint32_t LAYOUT_BYTE_COMPARED = 0x7E;

// ---- The class of a block ---------------------------------------------------------------------

// The first reference byte of the class's instances: its mask, or bits 0-7 of its bit set.
static uint32_t firstLayoutByte(TarvosaObject cls) {
  TarvosaWord refs = tarvosaGC_getField(cls, TARVOSA_CLASS_REFS);
  if (tarvosaClass_instanceWords(cls) <= TARVOSA_CLASS_REFS_MASK_WORDS) return refs & 0xFF;
  TarvosaObject bitSet = tarvosaGC_toBlock(refs);
  return bitSet == NULL
             ? 0
             : *static_cast<TarvosaWord*>(tarvosaArray_elementAddress(bitSet, 1, 2)) & 0xFF;
}

// A class the boot loader or the system class loader knows. Before the loaders' class sets
// exist (early start-up), every class passes.
static int isKnownClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  const TarvosaVMData* vm = ct->vm;
  TarvosaObject boot = vm->bootLoadedClasses;
  if (boot == NULL) return 1;
  TarvosaUTF8Text name = tarvosaUTF8_text(ct, tarvosaClass_name(cls));
  if (tarvosaLoader_findInClassSet(ct, boot, &name) == cls) return 1;
  TarvosaObject system = vm->systemClassLoader;
  TarvosaObject systemSet = system != NULL ? tarvosaLoader_loadedClassSet(ct, system) : NULL;
  return systemSet != NULL && tarvosaLoader_findInClassSet(ct, systemSet, &name) == cls;
}

// Array classes are taken as they are; other classes must lay their instances out as the block
// is laid out.
TarvosaObject tarvosaClass_ofObjectBlock(TarvosaThreadContext* ct, TarvosaWord* block) {
  if (tarvosaGC_checkObject(ct, block) != NULL) return NULL;
  TarvosaObject cls = tarvosaObject_class(block);
  if (tarvosaClass_isArray(cls)) return cls;
  uint32_t refs = tarvosaGC_refByte(tarvosaGC_blockPlace(ct->heap, block));
  return ((refs ^ firstLayoutByte(cls)) & LAYOUT_BYTE_COMPARED) == 0 ? cls : NULL;
}

TarvosaObject tarvosaClass_ofBlock(TarvosaThreadContext* ct, TarvosaWord* block) {
  TarvosaObject cls = tarvosaClass_ofObjectBlock(ct, block);
  return cls != NULL && isKnownClass(ct, cls) ? cls : NULL;
}

// ---- The profile ------------------------------------------------------------------------------

struct ProfileEntry {
  TarvosaObject cls;
  int32_t instances;
  int32_t blocks;
  int32_t trees;
};

struct Profile {
  ProfileEntry* entries;
  int32_t used, capacity;
  int growthFailed;
  uint64_t blocksSeen, words, refWords, identified;
};

// The entry of cls, added (the table doubling when full) when it is new; NULL when none can be
// added any more.
static ProfileEntry* entryOf(TarvosaThreadContext* ct, Profile* p, TarvosaObject cls,
                             TarvosaHeapPrinter printer, void* printerArg) {
  for (int32_t i = 0; i < p->used; i++) {
    if (p->entries[i].cls == cls) return &p->entries[i];
  }
  if (p->growthFailed) return NULL;
  if (p->used == p->capacity) {
    size_t bytes = sizeof(ProfileEntry) * static_cast<size_t>(p->capacity);
    void* grown = tarvosaResources_realloc(p->entries, bytes, 2 * bytes, PROFILE_TAG, __LINE__);
    if (grown == NULL) {
      printer(ct, printerArg, "Out of memory!\n");
      p->growthFailed = 1;
      return NULL;
    }
    p->entries = static_cast<ProfileEntry*>(grown);
    p->capacity *= 2;
  }
  p->entries[p->used] = ProfileEntry{cls, 0, 0, 0};
  return &p->entries[p->used++];
}

int32_t tarvosaClass_objectBlocks(TarvosaThreadContext* ct, TarvosaWord* block, TarvosaObject cls) {
  uint32_t refs = tarvosaGC_refByte(tarvosaGC_blockPlace(ct->heap, block));
  if (!tarvosaClass_isArray(cls) || (refs & REFS_WORD_3))
    return tarvosaGC_objectBlockCount(tarvosaClass_instanceWords(cls));
  int32_t blocks = tarvosaGC_checkArrayBlocks(ct, block);
  return blocks <= 0 || blocks >= ct->heap->totalBlocks ? 0 : blocks;
}

struct ProfileWalk {
  Profile* p;
  TarvosaHeapPrinter printer;
  void* printerArg;
};

static void countObject(TarvosaThreadContext* ct, TarvosaWord* block, TarvosaBlockPlace at,
                        void* arg) {
  ProfileWalk* w = static_cast<ProfileWalk*>(arg);
  Profile* p = w->p;
  uint32_t refs = tarvosaGC_refByte(at);
  p->blocksSeen++;
  p->words += TARVOSA_BLOCK_WORDS;
  p->refWords += static_cast<uint64_t>(__builtin_popcount(refs));
  TarvosaObject cls = tarvosaClass_ofBlock(ct, block);
  if (cls == NULL) return;
  ProfileEntry* entry = entryOf(ct, p, cls, w->printer, w->printerArg);
  if (entry == NULL) return;
  int32_t blocks = tarvosaClass_objectBlocks(ct, block, cls);
  if (blocks == 0) return;
  if (tarvosaClass_isArray(cls) && !(refs & REFS_WORD_3) && tarvosaArray_depth(block) != 0)
    entry->trees++;
  entry->instances++;
  entry->blocks += blocks;
  p->identified += static_cast<uint64_t>(blocks);
}

void tarvosaClass_forEachUsedBlock(TarvosaThreadContext* ct, TarvosaBlockVisitor visit, void* arg) {
  const TarvosaHeap* heap = ct->heap;
  for (int32_t c = 0; c < heap->chunkCount; c++) {
    const TarvosaChunk* chunk = heap->chunks[c];
    for (uint32_t i = 0; i < chunk->blocksInUse; i++) {
      TarvosaBlockPlace at = {chunk->groupBase + i / TARVOSA_GROUP_BLOCKS,
                              i % TARVOSA_GROUP_BLOCKS};
      if ((tarvosaGC_nibble(at) & TARVOSA_COLOUR_MASK) == 0) continue;
      visit(ct, chunk->blockBase + TARVOSA_BLOCK_WORDS * i, at, arg);
    }
  }
}

static int32_t percent(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0 : static_cast<int32_t>(part * 100 / whole);
}

static int32_t printEntries(TarvosaThreadContext* ct, const Profile* p, TarvosaHeapPrinter printer,
                            void* printerArg) {
  const TarvosaHeap* heap = ct->heap;
  uint64_t allocated = static_cast<uint64_t>(heap->totalBlocks - heap->freeBlocks);
  int32_t result = 0;
  for (int32_t i = 0; i < p->used; i++) {
    const ProfileEntry* e = &p->entries[i];
    if (e->instances == 0) continue;
    int32_t tenths = static_cast<int32_t>(int64_t{e->blocks} * 10 / e->instances);
    result = printer(
        ct, printerArg, "HEAP_USE:\t%d \t* %d.%d\t* %d ==\t%ld\t(%d%%) trees: %d (%d%%) \t%C\n",
        e->instances, tenths / 10, tenths % 10, TARVOSA_BLOCK_BYTES,
        static_cast<long>(e->blocks) * TARVOSA_BLOCK_BYTES,
        percent(static_cast<uint64_t>(e->blocks), allocated), e->trees,
        percent(static_cast<uint64_t>(e->trees), static_cast<uint64_t>(e->instances)), e->cls);
  }
  return result;
}

int32_t tarvosaClass_reportHeapUse(TarvosaThreadContext* ct, TarvosaHeapPrinter printer,
                                   void* printerArg) {
  Profile p = {};
  p.capacity = 1;
  p.entries = static_cast<ProfileEntry*>(
      tarvosaResources_malloc(sizeof(ProfileEntry), PROFILE_TAG, __LINE__));
  if (p.entries == NULL) return printer(ct, printerArg, "Out of memory!\n");
  ProfileWalk walk = {&p, printer, printerArg};
  tarvosaClass_forEachUsedBlock(ct, countObject, &walk);
  int32_t result =
      printer(ct, printerArg, "HEAP_REFS: %llu out of %llu words are refs (%d%%)\n",
              static_cast<unsigned long long>(p.refWords), static_cast<unsigned long long>(p.words),
              static_cast<int32_t>(p.refWords * 100 / (p.words + 1)));
  if (p.used > 0) result = printEntries(ct, &p, printer, printerArg);
  if (p.blocksSeen > 0) {
    const TarvosaHeap* heap = ct->heap;
    uint64_t unknown = p.blocksSeen > p.identified ? p.blocksSeen - p.identified : 0;
    result = printer(ct, printerArg,
                     "HEAP_USE: %lu (%d%%) blocks identified, %lu (%d%%) unknown, %lu allocated "
                     "%lu free %lu total\n",
                     static_cast<unsigned long>(p.identified), percent(p.identified, p.blocksSeen),
                     static_cast<unsigned long>(unknown), percent(unknown, p.blocksSeen),
                     static_cast<unsigned long>(p.blocksSeen),
                     static_cast<unsigned long>(heap->freeBlocks),
                     static_cast<unsigned long>(heap->totalBlocks));
  }
  tarvosaResources_free(p.entries);
  return result;
}
