// Natives of com.orvel.tarvosa.lang.PriorityMap: the Java priorities' entries of the priority map.
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Exports the VM's table of priorities to Java in two steps. The caller asks for the domain size,
// the highest Java priority plus one, allocates three arrays of that length and passes them in to
// be filled with each entry's native priority, policy name and policy code. Index 0 counts too, so
// a highest priority of 38 needs arrays of 39.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetDomainSize(
    TarvosaThreadContext* ct) {
  return ct->vm->config.maxJavaPriority + 1;
}

static void checkLength(TarvosaThreadContext* ct, TarvosaObject array, int32_t size,
                        const char* message) {
  // The throw does not return here, so the length below is read only from a real array.
  if (array == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (tarvosaArray_length(array) != size) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, message);
  }
}

// All three lengths are checked before anything is written.
extern "C" void Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetPriMap(TarvosaThreadContext* ct,
                                                                       TarvosaObject priorities,
                                                                       TarvosaObject names,
                                                                       TarvosaObject codes) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  int32_t size = config->maxJavaPriority + 1;
  checkLength(ct, priorities, size, "illegal array length of priorities array");
  checkLength(ct, names, size, "illegal array length of policyNames array");
  checkLength(ct, codes, size, "illegal array length of policyCodes array");
  // Making the name strings allocates and the loop yields, so the arrays must stay rooted until
  // the last entry is stored.
  tarvosaGC_pushRoot(ct, priorities);
  tarvosaGC_pushRoot(ct, names);
  tarvosaGC_pushRoot(ct, codes);
  for (int32_t i = 0; i < size; i++) {
    const TarvosaPriorityMap* entry = &config->priorityMap[i];
    tarvosaArray_setInt(priorities, i, entry->nativePriority);
    TarvosaObject name = tarvosaString_fromCString(ct, entry->schedulingPolicyName);
    if (name == NULL) tarvosaException_throwOutOfMemoryError(ct);
    tarvosaArray_setRef(ct, names, i, name);
    tarvosaArray_setInt(codes, i, entry->nativePolicy);
    // Yielding once per entry keeps a long table from holding up other threads.
    tarvosaScheduler_yieldPoint(ct);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}
