// The builder's side of start-up: the layout constants compared with the VM's own.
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

// Words count from 1 so that 0 can mean agreement: word w sits at index w - 1 of both tables. The
// scan stops at the first difference, so a later mismatch shows only once the earlier one is gone.
int32_t tarvosaVM_builderConstantMismatch(const TarvosaBuilderConfig* config) {
  for (int word = 1; word <= TARVOSA_BUILDER_CONSTANT_WORDS; word++) {
    // Both bounds are inclusive; a difference in these words passes without a report.
    if (word >= TARVOSA_BUILDER_UNCOMPARED_FIRST && word <= TARVOSA_BUILDER_UNCOMPARED_LAST)
      continue;
    if (config->builderConstants[word - 1] != TARVOSA_BUILDER_CONSTANTS[word - 1]) return word;
  }
  return 0;
}

void tarvosaVM_checkBuilderConstants(const TarvosaBuilderConfig* config) {
  int32_t word = tarvosaVM_builderConstantMismatch(config);
  if (word == 0) return;
  // The leading words have a message of their own that names both values: word 2 takes
  // SIZE_MESSAGES[1], the thread structure. Later words share the general text below.
  if (word <= TARVOSA_BUILDER_SIZE_WORDS)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, SIZE_MESSAGES[word - 1],
                       TARVOSA_BUILDER_CONSTANTS[word - 1], config->builderConstants[word - 1]);
  tarvosaError_fatal(
      TARVOSA_FATAL_INTERNAL, "%s",
      "Constants used by Builder are out of sync with VM library, Builder and tarvosa "
      "library are incompatible!  Check Builder and VM library version and check file "
      "tarvosavm_offsets_and_constants.conf.");
}
