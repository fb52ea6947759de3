// Times of the real-time classes: HighResolutionTime's milli ("J") and nano ("I") by name; the
// classes of the two area records the collector makes.
#include "natives_realtime.h"

#include "tarvosa/alloc.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"

// Word indexes of HighResolutionTime's milli ("J") and nano ("I"), found once for the process.
struct TimeFields {
  int32_t milli;
  int32_t nano;
};
static TimeFields timeFields = {-1, -1};

static int32_t fieldWord(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                         const char* signature) {
  TarvosaObject field = NULL;
  tarvosaException_throwOnError(ct, tarvosaClass_findField(ct, cls, name, signature, &field));
  return static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE) / 4);
}

static const TimeFields& knownTimeFields(TarvosaThreadContext* ct) {
  if (timeFields.nano >= 0) return timeFields;
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "javax/realtime/HighResolutionTime", &cls));
  tarvosaGC_pushRoot(ct, cls);
  timeFields.milli = fieldWord(ct, cls, "milli", "J");
  timeFields.nano = fieldWord(ct, cls, "nano", "I");
  tarvosaGC_popRoot(ct);
  return timeFields;
}

void tarvosaRealtime_setTime(TarvosaThreadContext* ct, TarvosaObject time, int64_t millis,
                             int32_t nanos) {
  if (time == NULL) tarvosaException_throwNullPointerExceptionText(ct, "time is null");
  const TimeFields& fields = knownTimeFields(ct);
  uint64_t bits = static_cast<uint64_t>(millis);
  tarvosaGC_setLongField(time, fields.milli, static_cast<TarvosaWord>(bits),
                         static_cast<TarvosaWord>(bits >> 32));
  tarvosaGC_setField(time, fields.nano, static_cast<TarvosaWord>(nanos));
}

TarvosaObject tarvosaRealtime_classedArea(TarvosaThreadContext* ct, TarvosaObject area) {
  if (area == NULL || tarvosaObject_class(area) != NULL) return area;
  TarvosaObject immortal = tarvosaAlloc_immortalArea(ct);
  const char* name = area == ct->heap->areas[0] ? "javax/realtime/HeapMemory"
                     : area == immortal         ? "javax/realtime/ImmortalMemory"
                                                : NULL;
  if (name == NULL) return area;
  tarvosaGC_pushRoot(ct, area);
  // Asked from a scope, the class is loaded all the same where classes live.
  TarvosaObject current = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadBootClass(ct, name, &cls);
  tarvosaAlloc_restoreArea(ct, current);
  tarvosaException_throwOnError(ct, code);
  tarvosaGC_pushRoot(ct, cls);
  tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
  // The class's initialiser may have handed the record out already.
  if (tarvosaObject_class(area) == NULL) tarvosaGC_setObjectClassAndArea(ct, area, cls, immortal);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return area;
}
