// Times of the real-time classes: HighResolutionTime's milli ("J") and nano ("I") by name.
#include "natives_realtime.h"

#include "tarvosa/class.h"
#include "tarvosa/exception.h"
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
