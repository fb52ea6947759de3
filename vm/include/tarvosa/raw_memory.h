// Raw memory access: the regions the configuration lists, and the check every access passes.
#pragma once

#include <stdint.h>

#include "tarvosa/config.h"

// base = size = -1 asks whether any region exists. Otherwise 1 when [base, base + size) lies
// inside one region; a negative base or size, or a sum beyond 64 bits, is refused (0).
int32_t tarvosaRawMemory_checkAccess(const TarvosaBuilderConfig* config, int64_t base,
                                     int64_t size);
