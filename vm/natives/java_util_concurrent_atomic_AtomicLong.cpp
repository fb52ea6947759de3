// Native of java.util.concurrent.atomic.AtomicLong: 64-bit compare-and-swap is lock-free here.
#include "tarvosa/types.h"

struct TarvosaThreadContext;

extern "C" int32_t Tar_java_util_concurrent_atomic_AtomicLong_VMSupportsCS8(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return 1;
}
