// The scheduler event recorder: 8-byte records in a Java byte array that recordTo0 hands over.
// Every write happens under the VM lock. The array never moves; the natives keep it rooted while
// it is installed, so threads off the CPU may write into it too.
#include "tarvosa/recorder.h"

#include <sched.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/field_layout.h"
#include "tarvosa/jstring.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Bytes left unused at a buffer's end, and what stopping keeps free for its last two records.
constexpr int32_t TAIL_BYTES = 3;
constexpr int32_t STOP_ROOM = 2 * TARVOSA_RECORD_BYTES;
constexpr int32_t MICROS_PER_MILLI = 1000;
constexpr uint32_t BYTE_MASK = 0xFF;
// A Java character that does not fit in 7 bits.
constexpr uint32_t ASCII_LIMIT = 127;

static const char NULL_TEXT[] = "<null>";

// Stopping stores a mask too, so the mask alone does not show that recording is on; the buffer
// must be there as well. The kind is the number of its bit in the mask.
bool tarvosaScheduler_eventEnabled(TarvosaVMData* vm, int32_t kind) {
  return vm->recorderBuffer != NULL && ((vm->recorderMask >> kind) & 1) != 0;
}

// Whether a record fits at write position at of buffer.
static bool fits(TarvosaObject buffer, int32_t at) {
  // With a 100-byte array the limit is 97: a record at 88 ends at 96 and fits, one at 96 would end
  // at 104 and does not. A missing buffer has no room, so writers need no null test of their own.
  return buffer != NULL && at + TARVOSA_RECORD_BYTES <= tarvosaArray_length(buffer) - TAIL_BYTES;
}
static bool hasRoom(TarvosaVMData* vm) { return fits(vm->recorderBuffer, vm->recorderLength); }

// Records have one byte for a thread, so only the low 8 bits of the index are kept: 300 becomes
// 44. No thread is written as 0.
static int32_t threadByte(const TarvosaThreadContext* thread) {
  return thread != NULL ? static_cast<int32_t>(thread->threadIndex & BYTE_MASK) : 0;
}

// The kind and the seven bytes after it; 1 when written.
static int32_t putRecord(TarvosaVMData* vm, int32_t kind, const uint8_t* rest) {
  TarvosaObject buffer = vm->recorderBuffer;
  int32_t at = vm->recorderLength;
  // A record is written whole or not at all; when it does not fit, the write position stays where
  // it is.
  if (!fits(buffer, at)) return 0;
  tarvosaArray_setByte(buffer, at, static_cast<uint32_t>(kind) & BYTE_MASK);
  for (int32_t i = 1; i < TARVOSA_RECORD_BYTES; i++)
    tarvosaArray_setByte(buffer, at + i, rest[i - 1]);
  vm->recorderLength = at + TARVOSA_RECORD_BYTES;
  return 1;
}

// Lays out the seven bytes after the kind: the value with its highest byte first, then thread, a
// and b cut to their low bytes. 0x12345678 is stored as 12 34 56 78.
int32_t tarvosaScheduler_writeRecord(TarvosaVMData* vm, int32_t kind, uint32_t value,
                                     int32_t thread, int32_t a, int32_t b) {
  uint8_t rest[TARVOSA_RECORD_BYTES - 1] = {static_cast<uint8_t>(value >> 24),
                                            static_cast<uint8_t>(value >> 16),
                                            static_cast<uint8_t>(value >> 8),
                                            static_cast<uint8_t>(value),
                                            static_cast<uint8_t>(thread),
                                            static_cast<uint8_t>(a),
                                            static_cast<uint8_t>(b)};
  return putRecord(vm, kind, rest);
}

// Splits the text over continuation records of 7 bytes. "<null>" and its zero fill exactly one; a
// text of 7 characters needs a second that is all zero.
void tarvosaScheduler_writeCString(TarvosaVMData* vm, const char* text) {
  if (text == NULL) text = NULL_TEXT;
  constexpr int32_t CHUNK = TARVOSA_RECORD_BYTES - 1;
  // The last chunk holds the terminating zero: a length of a multiple of 7 adds a zero chunk.
  for (bool ended = false; !ended;) {
    // Cleared for each record, so the bytes after the terminating zero are zero too.
    uint8_t chunk[CHUNK] = {};
    for (int32_t i = 0; i < CHUNK && !ended; i++) {
      chunk[i] = static_cast<uint8_t>(*text);
      if (*text == '\0') ended = true;
      else text++;
    }
    // Once the buffer is full the rest of the text is dropped, and the part already written stays
    // without a terminating zero.
    if (!putRecord(vm, TARVOSA_EVENT_CONTINUATION, chunk)) return;
  }
}

// Unlike the C string writer this one adds no terminating record: 10 characters give two records,
// the second padded with four zeros, 14 give two full ones, and an empty string gives none.
void tarvosaScheduler_writeJavaString(TarvosaVMData* vm, TarvosaObject string) {
  if (string == NULL) {
    tarvosaScheduler_writeCString(vm, NULL);
    return;
  }
  constexpr int32_t CHUNK = TARVOSA_RECORD_BYTES - 1;
  int32_t length = tarvosaString_length(string);
  for (int32_t start = 0; start < length; start += CHUNK) {
    uint8_t chunk[CHUNK] = {};
    for (int32_t i = 0; i < CHUNK && start + i < length; i++) {
      uint32_t c = tarvosaArray_getChar(string, start + i);
      chunk[i] = static_cast<uint8_t>(c > ASCII_LIMIT ? '?' : c);
    }
    if (!putRecord(vm, TARVOSA_EVENT_CONTINUATION, chunk)) return;
  }
}

// Records carry the time since the previous stamp, not an absolute time, so each event depends on
// the ones before it and on recorderLastStamp.
int32_t tarvosaScheduler_recordEventAt(TarvosaThreadContext* thread, TarvosaVMData* vm,
                                       int32_t kind, int32_t a, int32_t b, uint64_t now) {
  // Tested before the stamp moves: a dropped event must not use up time that the next written
  // record has to account for.
  if (!hasRoom(vm)) return 0;
  int64_t delta = static_cast<int64_t>(now - vm->recorderLastStamp);
  // A timestamp older than the last one counts as no time passed, and the later stamp is kept.
  if (delta < 0) delta = 0;
  else vm->recorderLastStamp = now;
  int32_t number = threadByte(thread);
  // A difference over 32 bits goes ahead in two records, low half first. 0x100000005 is written as
  // 5 and then 1, and the event itself follows with a difference of 0.
  if (static_cast<uint64_t>(delta) > UINT32_MAX) {
    tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_TIME_OVERFLOW, static_cast<uint32_t>(delta),
                                 number, 0, 0);
    tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_CONTINUATION,
                                 static_cast<uint32_t>(static_cast<uint64_t>(delta) >> 32), number,
                                 0, 0);
    delta = 0;
  }
  return tarvosaScheduler_writeRecord(vm, kind, static_cast<uint32_t>(delta), number, a, b);
}

int32_t tarvosaScheduler_recordEvent(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t kind,
                                     int32_t a, int32_t b) {
  // Asked here as well so that a full or missing buffer does not cost a clock reading.
  if (!hasRoom(vm)) return 0;
  return tarvosaScheduler_recordEventAt(thread, vm, kind, a, b, tarvosaScheduler_readTimestamp());
}

// The state record whether or not its kind is enabled; BLOCKED adds the reasons.
static void writeState(TarvosaVMData* vm, TarvosaThreadContext* thread, int32_t causedBy,
                       uint64_t now) {
  int32_t kind = thread->state == TARVOSA_STATE_SYNC ? TARVOSA_EVENT_SLEEP : TARVOSA_EVENT_STATE;
  // The reasons follow only when the state record was written, since a continuation belongs to the
  // record before it.
  if (tarvosaScheduler_recordEventAt(thread, vm, kind, thread->state, causedBy, now) &&
      thread->state == TARVOSA_STATE_BLOCKED)
    tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_CONTINUATION, thread->blockingReasons,
                                 threadByte(thread), 0, 0);
}

void tarvosaScheduler_recordStateEvent(TarvosaVMData* vm, TarvosaThreadContext* thread,
                                       int32_t causedBy) {
  // Must choose the kind as writeState does, because the mask is tested only here.
  int32_t kind = thread->state == TARVOSA_STATE_SYNC ? TARVOSA_EVENT_SLEEP : TARVOSA_EVENT_STATE;
  if (tarvosaScheduler_eventEnabled(vm, kind))
    writeState(vm, thread, causedBy, tarvosaScheduler_readTimestamp());
}

// The VM lock for a writer that may hold it already; true when taken here.
static bool takeLock(TarvosaThreadContext* ct) {
  // The result tells the caller whether to leave the lock again; a lock that was held on entry has
  // to stay held.
  if (tarvosaScheduler_holdsVMLock(ct->vm, ct)) return false;
  tarvosaScheduler_enterVMLock(ct);
  return true;
}

// Out of line: every monitor taken or given back asks first, mostly with no recorder installed.
__attribute__((noinline)) static void writeMonitorEvent(TarvosaThreadContext* ct, int32_t kind,
                                                        TarvosaThreadContext* thread,
                                                        TarvosaThreadContext* other,
                                                        TarvosaObject object) {
  TarvosaVMData* vm = ct->vm;
  // The mask was tested before the lock was taken. If the buffer is gone by now, recordEvent finds
  // no room and nothing is written.
  bool taken = takeLock(ct);
  if (tarvosaScheduler_recordEvent(thread, vm, kind, threadByte(other), 0) && object != NULL)
    tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_CONTINUATION, tarvosaGC_toWord(object),
                                 threadByte(thread), 0, 0);
  if (taken) tarvosaScheduler_exitVMLock(ct);
}

void tarvosaScheduler_recordMonitorEvent(TarvosaThreadContext* ct, int32_t kind,
                                         TarvosaThreadContext* thread, TarvosaThreadContext* other,
                                         TarvosaObject object) {
  // Bit 13 enables both ends of the collector's work.
  int32_t bit = kind == TARVOSA_EVENT_GC_STOP ? TARVOSA_EVENT_GC_START : kind;
  if (tarvosaScheduler_eventEnabled(ct->vm, bit))
    writeMonitorEvent(ct, kind, thread, other, object);
}

// A thread without a Java object yields NULL, which the string writer records as "<null>".
static TarvosaObject threadName(const TarvosaThreadContext* thread) {
  return thread->javaThread != NULL ? tarvosaClass_objectAt(thread->javaThread, TARVOSA_THREAD_NAME)
                                    : NULL;
}

void tarvosaScheduler_recordThreadName(TarvosaThreadContext* ct, TarvosaThreadContext* thread) {
  TarvosaVMData* vm = ct->vm;
  if (!tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_THREAD_NAME)) return;
  bool taken = takeLock(ct);
  if (tarvosaScheduler_recordEvent(thread, vm, TARVOSA_EVENT_THREAD_NAME, 0, 0))
    tarvosaScheduler_writeJavaString(vm, threadName(thread));
  if (taken) tarvosaScheduler_exitVMLock(ct);
}

// Takes no lock itself, unlike the monitor, name and user events, so the caller must hold the VM
// lock.
void tarvosaScheduler_recordProcessorChange(TarvosaThreadContext* ct) {
  if (ct->vm->recorderBuffer == NULL) return;
  int32_t processor = sched_getcpu();
  if (processor < 0 || processor == ct->lastProcessor) return;
  if (!tarvosaScheduler_eventEnabled(ct->vm, TARVOSA_EVENT_PROCESSOR)) return;
  // The processor is remembered only once its record is written, so a change dropped for lack of
  // room is tried again at the next call.
  if (tarvosaScheduler_recordEvent(ct, ct->vm, TARVOSA_EVENT_PROCESSOR, processor, 0))
    ct->lastProcessor = processor;
}

void tarvosaScheduler_recordUserEvent(TarvosaThreadContext* ct, int32_t code, TarvosaObject text) {
  TarvosaVMData* vm = ct->vm;
  if (!tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_USER)) return;
  bool taken = takeLock(ct);
  // The low 16 bits of the code are split over the two small fields: 0x1234 is stored as 0x12 and
  // 0x34.
  if (tarvosaScheduler_recordEvent(ct, vm, TARVOSA_EVENT_USER, (code >> 8) & BYTE_MASK,
                                   code & BYTE_MASK))
    tarvosaScheduler_writeJavaString(vm, text);
  if (taken) tarvosaScheduler_exitVMLock(ct);
}

// ---- Starting, switching and stopping -----------------------------------------------------

// Stopping: the write position moves back until the last time and its high part fit.
static void writeStopTime(TarvosaVMData* vm, int64_t nowMillis) {
  // In a 100-byte array filled up to 96 the limit is 97, so the position moves back to 80 and the
  // last two records are overwritten.
  int32_t limit = tarvosaArray_length(vm->recorderBuffer) - TAIL_BYTES;
  int32_t length = vm->recorderLength;
  while (length >= 0 && length + STOP_ROOM > limit) length -= TARVOSA_RECORD_BYTES;
  // A buffer too small for both records is left as it is.
  if (length < 0) return;
  vm->recorderLength = length;
  // This is the whole time since recording began, not a difference: 5000000 ms are 5000000000
  // microseconds, written as low half 705032704 and high half 1.
  uint64_t micros = static_cast<uint64_t>(nowMillis - vm->recorderTimeBase) * MICROS_PER_MILLI;
  tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_STOP, static_cast<uint32_t>(micros), 0, 0, 0);
  tarvosaScheduler_writeRecord(vm, TARVOSA_EVENT_CONTINUATION, static_cast<uint32_t>(micros >> 32),
                               0, 0, 0);
}

// Every registered thread with a number: state, name and OS level as the mask asks.
static void describeThreads(TarvosaVMData* vm, uint64_t now) {
  for (TarvosaThreadContext* t = vm->allThreads; t != NULL; t = t->allThreadsNext) {
    // Number 0 stands for no thread in the records, so such a thread could not be told apart.
    if (t->threadIndex == 0) continue;
    writeState(vm, t, 0, now);
    if (tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_THREAD_NAME) &&
        tarvosaScheduler_recordEventAt(t, vm, TARVOSA_EVENT_THREAD_NAME, 0, 0, now))
      tarvosaScheduler_writeJavaString(vm, threadName(t));
    if (tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_PRIORITY)) {
      int32_t level = static_cast<int32_t>(t->priorityFlags & ~TARVOSA_PRIORITY_REAPPLY);
      tarvosaScheduler_recordEventAt(t, vm, TARVOSA_EVENT_PRIORITY, level, t->basePriority, now);
    }
    // No processor has this number, so the thread's next processor check counts as a change and is
    // recorded in the new buffer.
    t->lastProcessor = -1;
  }
}

// Starts (no old buffer), switches (old and new) or stops (no new one), and returns the bytes used
// in the old buffer. The caller holds the VM lock.
int32_t tarvosaScheduler_startRecordingLocked(TarvosaThreadContext* ct, TarvosaObject buffer,
                                              uint32_t mask, int64_t nowMillis, uint64_t now) {
  TarvosaVMData* vm = ct->vm;
  TarvosaObject old = vm->recorderBuffer;
  // Must come before the swap, as it belongs in the old buffer; with no old buffer it does
  // nothing.
  tarvosaScheduler_recordStateEvent(vm, ct, tarvosaScheduler_threadNumber(ct));
  int32_t oldLength = old != NULL ? tarvosaArray_length(old) : 0;
  if (old != NULL && oldLength > 0 && buffer == NULL) writeStopTime(vm, nowMillis);
  // Read after the stop records, which may have moved the position back.
  int32_t written = vm->recorderLength;
  bool fresh = old == NULL;
  // No further record would have fitted, so events may be missing. For 100 bytes this holds at 96
  // but not at 88.
  bool overflowed = !fresh && written + TARVOSA_RECORD_BYTES > oldLength - TAIL_BYTES;
  if (fresh) vm->recorderTimeBase = nowMillis;
  vm->recorderLength = 0;
  vm->recorderBuffer = buffer;
  vm->recorderMask = mask;
  if (buffer == NULL) return written;
  // A switch keeps the last stamp, so the time differences run on from the old buffer into the new
  // one.
  if (fresh) vm->recorderLastStamp = now;
  bool lost = overflowed && tarvosaScheduler_recordEventAt(NULL, vm, TARVOSA_EVENT_LOST, 0, 0, now);
  // After a loss the threads' last recorded states may be out of date, so they are described anew
  // as at a start.
  if (fresh || lost) describeThreads(vm, now);
  if (fresh || ((mask >> TARVOSA_EVENT_LOST) & 1) != 0)
    tarvosaScheduler_recordEventAt(NULL, vm, TARVOSA_EVENT_START, 0, 0, now);
  return written;
}

int32_t tarvosaScheduler_startRecording(TarvosaThreadContext* ct, TarvosaObject buffer,
                                        uint32_t mask) {
  tarvosaScheduler_enterVMLock(ct);
  // Both clocks are read with the lock already held, so no other writer can record a later stamp
  // before the switch.
  int32_t written = tarvosaScheduler_startRecordingLocked(ct, buffer, mask,
                                                          tarvosaTime_currentTimeMillisNoCt(ct->vm),
                                                          tarvosaScheduler_readTimestamp());
  tarvosaScheduler_exitVMLock(ct);
  return written;
}
