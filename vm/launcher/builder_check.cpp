// The builder's side of start-up: the layout constants compared with the VM's own, and the
// binary search over the builder's sorted name tables.
#include "tarvosa/builder_constants.h"
#include "tarvosa/error.h"
#include "tarvosa/launcher.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// Messages of the four record sizes, words 1 to 4.
static const char* const SIZE_MESSAGES[TARVOSA_BUILDER_SIZE_WORDS] = {
    "invalid size of longjump buffer (expected %d, got %d)",
    "invalid size of thread structure (expected %d, got %d)",
    "invalid size of semaphore structure (expected %d, got %d)",
    "invalid size of signal structure (expected %d, got %d)",
};

int32_t tarvosaVM_builderConstantMismatch(const TarvosaBuilderConfig* config) {
  for (int word = 1; word <= TARVOSA_BUILDER_CONSTANT_WORDS; word++) {
    if (word >= TARVOSA_BUILDER_UNCOMPARED_FIRST && word <= TARVOSA_BUILDER_UNCOMPARED_LAST)
      continue;
    if (config->builderConstants[word - 1] != TARVOSA_BUILDER_CONSTANTS[word - 1]) return word;
  }
  return 0;
}

void tarvosaVM_checkBuilderConstants(const TarvosaBuilderConfig* config) {
  int32_t word = tarvosaVM_builderConstantMismatch(config);
  if (word == 0) return;
  if (word <= TARVOSA_BUILDER_SIZE_WORDS)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, SIZE_MESSAGES[word - 1],
                       TARVOSA_BUILDER_CONSTANTS[word - 1], config->builderConstants[word - 1]);
  tarvosaError_fatal(
      TARVOSA_FATAL_INTERNAL, "%s",
      "Constants used by Builder are out of sync with VM library, Builder and tarvosa "
      "library are incompatible!  Check Builder and VM library version and check file "
      "tarvosavm_offsets_and_constants.conf.");
}

int32_t tarvosaVM_findSortedName(TarvosaThreadContext* ct, TarvosaUTF8 key,
                                 const int32_t* globalIndexes, const char* const* names,
                                 int32_t count) {
  // Images of this build keep their own names; the shared global-string blob is not read.
  if (globalIndexes != NULL)
    tarvosaError_fatalNotImplemented("tarvosaVM_findSortedName with global strings");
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

int32_t tarvosaVM_findResource(TarvosaThreadContext* ct, TarvosaUTF8 key) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  // The search polls: the key's bytes stay rooted.
  tarvosaGC_pushRoot(ct, key.array);
  int32_t index =
      tarvosaVM_findSortedName(ct, key, static_cast<const int32_t*>(config->resourceNameStrings),
                               config->resourceNames, config->resourceCount);
  tarvosaGC_popRoot(ct);
  return index;
}
