// Natives of com.orvel.tarvosa.lang.Scheduler: the event recorder's buffers and user events,
// strict priority, the aging and ignore limits of the ready queue, micro adjustment, least
// eligibility and interrupting blocking I/O.
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/object.h"
#include "tarvosa/priority.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// What microAdjustPriority0 answers for a thread not started or already ended.
constexpr int32_t NO_ADJUSTMENT = static_cast<int32_t>(0x80000000u);
// A limit of -1 only asks for the current one.
constexpr int32_t QUERY_LIMIT = -1;

// The installed buffer stays a permanent root until another replaces it; one in a scoped area
// could be freed under the recorder and is refused.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_Scheduler_recordTo0(TarvosaThreadContext* ct,
                                                                  TarvosaObject buffer,
                                                                  int32_t mask) {
  TarvosaObject node = NULL;
  if (buffer != NULL) {
    TarvosaObject area = tarvosaGC_areaOf(ct->heap, buffer);
    if (area != NULL && tarvosaAlloc_isScopedArea(area))
      tarvosaException_throwIllegalArgumentExceptionText(ct, "recorder buffer in scoped memory");
    node = tarvosaGC_addRoot(ct, buffer);
    if (node == NULL) tarvosaException_throwOutOfMemoryError(ct);
  }
  // From here to the end nothing allocates or yields: no other thread changes the buffer.
  TarvosaVMData* vm = ct->vm;
  TarvosaObject oldNode = vm->recorderRoot;
  int32_t written = tarvosaScheduler_startRecording(ct, buffer, static_cast<uint32_t>(mask));
  vm->recorderRoot = node;
  if (oldNode != NULL) tarvosaGC_removeRoot(ct, oldNode);
  return written;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Scheduler_recordUserEvent0(TarvosaThreadContext* ct,
                                                                      int32_t code,
                                                                      TarvosaObject text) {
  tarvosaScheduler_recordUserEvent(ct, code, text);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Scheduler_useStrictPriority0(TarvosaThreadContext* ct,
                                                                        int32_t strict) {
  ct->strictPriority = strict != 0;
}

// The old limit; unless p is -1, the limit becomes p mapped down to a priority of its own.
static int32_t swapLimit(TarvosaThreadContext* ct, int32_t* limit, int32_t p) {
  int32_t highest = ct->vm->config.maxJavaPriority;
  if (p < QUERY_LIMIT || p > highest) {
    tarvosaException_throwInternalError(
        ct,
        tarvosaString_format(ct, "priority parameter %d out of legal range [-1..%d]", p, highest));
  }
  int32_t old = *limit;
  if (p != QUERY_LIMIT) *limit = tarvosaScheduler_mapPriorityDown(ct->vm, p);
  return old;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Scheduler_setMaxNonStrictPriority0(
    TarvosaThreadContext* ct, int32_t p) {
  return swapLimit(ct, &ct->vm->maxNonStrictPriority, p);
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Scheduler_setMaxIgnorePriority0(
    TarvosaThreadContext* ct, int32_t p) {
  return swapLimit(ct, &ct->vm->maxIgnorePriority, p);
}

static void requireThread(TarvosaThreadContext* ct, TarvosaObject thread) {
  if (thread == NULL) tarvosaException_throwInternalErrorText(ct, "thread is null");
}

static TarvosaThreadContext* holdRecord(TarvosaThreadContext* ct, TarvosaObject thread) {
  requireThread(ct, thread);
  if (thread == ct->javaThread) return ct;
  return tarvosaJavaThread_lockJavaThread(ct, thread);
}

static void releaseRecord(TarvosaThreadContext* ct, TarvosaObject thread,
                          TarvosaThreadContext* record) {
  if (record != ct) tarvosaJavaThread_unlockJavaThread(ct, thread);
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Scheduler_microAdjustPriority0(
    TarvosaThreadContext* ct, TarvosaObject thread, int32_t adjustment) {
  if (adjustment < -1 || adjustment > 1) {
    tarvosaException_throwInternalError(
        ct, tarvosaString_format(ct, "microAdjust parameter %d out of legal range [-1..1]",
                                 adjustment));
  }
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return NO_ADJUSTMENT;
  int32_t old = record->microAdjust;
  record->microAdjust = adjustment;
  tarvosaScheduler_recomputePriority(ct, record);
  releaseRecord(ct, thread, record);
  return old;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Scheduler_setLeastEligible0(TarvosaThreadContext* ct,
                                                                       TarvosaObject thread,
                                                                       int32_t leastEligible) {
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return;
  record->leastEligible = leastEligible != 0;
  tarvosaGC_updateReservedMemoryUse(record);
  tarvosaScheduler_recomputePriority(ct, record);
  releaseRecord(ct, thread, record);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Scheduler_interruptBlockingIO0(TarvosaThreadContext* ct,
                                                                          TarvosaObject thread) {
  TarvosaThreadContext* record = holdRecord(ct, thread);
  if (record == NULL) return;
  tarvosaGC_pushRoot(ct, thread);
  tarvosaThread_enterNative(ct);
  tarvosaThread_interruptBlockingIO(ct, record);
  tarvosaThread_leaveNative(ct);
  tarvosaGC_popRoot(ct);
  releaseRecord(ct, thread, record);
}
