// Names of classes and members as UTF-8 references into their constant pools: what the printf
// conversions and the member lookups read.
#include "tarvosa/class.h"
#include "tarvosa/object.h"

static TarvosaObject objectAt(TarvosaObject obj, int index) {
  return tarvosaGC_toBlock(tarvosaGC_getField(obj, index));
}

static TarvosaWord poolEntry(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  TarvosaWord raw = 0;
  TarvosaObject ref = NULL;
  tarvosaArray_getSlot(ct->heap, pool, index, &raw, &ref);
  TARVOSA_ASSERT(ref == NULL);
  return raw;
}

// An image member points at the big-endian NameAndType index of its entry in the image; that
// pool entry holds name << 16 | descriptor. A heap member holds the pair itself.
void tarvosaClass_getMemberNameAndSignature(TarvosaThreadContext* ct, TarvosaObject member,
                                            TarvosaUTF8* name, TarvosaUTF8* signature) {
  TarvosaObject pool = objectAt(member, TARVOSA_MEMBER_CPOOL);
  TarvosaWord packed = tarvosaGC_getField(member, TARVOSA_MEMBER_NAME_AND_TYPE);
  if (tarvosaGC_getField(member, TARVOSA_MEMBER_FLAGS) & ACC_IN_IMAGE) {
    const uint8_t* image = reinterpret_cast<const uint8_t*>(packed);
    packed = poolEntry(ct, pool, (image[0] << 8) | image[1]);
  }
  *name = TarvosaUTF8{pool, static_cast<int32_t>(packed >> 16)};
  *signature = TarvosaUTF8{pool, static_cast<int32_t>(packed & 0xFFFF)};
}

int32_t tarvosaClass_getNameUTF8(TarvosaObject cls, TarvosaUTF8* name) {
  TarvosaObject pool = objectAt(cls, TARVOSA_CLASS_CPOOL_DATA);
  int32_t index = static_cast<int32_t>(tarvosaGC_getField(cls, TARVOSA_CLASS_THIS_CLASS));
  if (pool == NULL || index <= 0) return 0;
  *name = TarvosaUTF8{pool, index};
  return 1;
}
