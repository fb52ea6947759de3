// Monitor objects: small permanent VM objects that serve only as Java monitors.
// The VM serializes its own critical work (thread maps, class loading) on them.
#include "tarvosa/monitor.h"

#include "tarvosa/alloc.h"

// The header words 0-2: GC word, class word (none) and the lock word.
static constexpr int32_t MONITOR_OBJECT_WORDS = 3;

TarvosaObject tarvosaMonitor_newMonitorObject(TarvosaThreadContext* ct) {
  return tarvosaAlloc_allocRootObject(ct, 0, MONITOR_OBJECT_WORDS);
}
