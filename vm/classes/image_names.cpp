// Searches of the builder's sorted name tables: the image's class names and its resource names.
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

int32_t tarvosaClasses_findSortedName(TarvosaThreadContext* ct, TarvosaUTF8 key,
                                      const int32_t* globalIndexes, const char* const* names,
                                      int32_t count) {
  // Images of this build keep their own names; the shared global-string blob is not read.
  if (globalIndexes != NULL)
    tarvosaError_fatalNotImplemented("tarvosaClasses_findSortedName with global strings");
  int32_t low = 0, high = count - 1, mid = -1, result = 1;
  while (low <= high) {
    if (ct != NULL) tarvosaScheduler_poll(ct);
    mid = (low + high) / 2;
    // Bytewise as unsigned values, a name that is a prefix of another first.
    result = tarvosaUTF8_compareCString(ct, key, names[mid]);
    if (result <= 0) high = mid - 1;
    if (result >= 0) low = mid + 1;
  }
  return result == 0 ? mid : -1;
}

int32_t tarvosaClasses_findResource(TarvosaThreadContext* ct, TarvosaUTF8 key) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  // The search polls: the key's bytes stay rooted.
  tarvosaGC_pushRoot(ct, key.array);
  int32_t index = tarvosaClasses_findSortedName(
      ct, key, static_cast<const int32_t*>(config->resourceNameStrings), config->resourceNames,
      config->resourceCount);
  tarvosaGC_popRoot(ct);
  return index;
}
