// Natives of com.orvel.tarvosa.lang.ThreadPool: a diagnostic view of the thread table as eight
// parallel columns, the arguments of a ThreadAttributes constructor.
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/loader.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/vm.h"

// Columns of the view; NAMES and the second int column stay unfilled.
enum {
  // Each value is an index into the caller's outer array, so the order here must match the order
  // of the constructor's arguments.
  NATIVE_PRIORITY_COLUMN,
  UNUSED_COLUMN,
  NAMES_COLUMN,
  OS_THREAD_ID_COLUMN,
  THREADS_COLUMN,
  BASE_PRIORITY_COLUMN,
  LEVEL_COLUMN,
  STATE_COLUMN,
  // Comes last and so equals the number of columns, 8; a new column goes above it.
  COLUMNS
};

// Answers -1 both for a record without an OS thread handle and when the OS query fails.
static int32_t nativePriorityOf(TarvosaThreadContext* record) {
  int32_t priority;
  if (record->osThread.handle == 0) return -1;
  return tarvosaOS_threadGetPriority(&record->osThread, &priority) ? priority : -1;
}

// The priority the OS is asked for: priority 1 lowered by a micro adjustment runs at level 0.
static int32_t levelOf(const TarvosaThreadContext* record) {
  // With dynamic priority 1 and adjustment -1 the level is 0; with priority 5 and adjustment -1 it
  // stays 5.
  if (record->dynamicPriority == 1 && record->microAdjust < 0) return 0;
  return record->dynamicPriority;
}

// Writes entry i of six columns from one thread record. The columns must already hold arrays
// longer than i.
static void fillRow(TarvosaThreadContext* ct, TarvosaObject columns, int32_t i,
                    TarvosaThreadContext* record) {
  TarvosaObject threads = tarvosaArray_getRef(columns, THREADS_COLUMN);
  tarvosaArray_setInt(tarvosaArray_getRef(columns, NATIVE_PRIORITY_COLUMN), i,
                      nativePriorityOf(record));
  tarvosaArray_setInt(tarvosaArray_getRef(columns, OS_THREAD_ID_COLUMN), i,
                      static_cast<int32_t>(record->osThread.threadId));
  tarvosaArray_setRef(ct, threads, i, record->javaThread);
  tarvosaArray_setInt(tarvosaArray_getRef(columns, BASE_PRIORITY_COLUMN), i, record->basePriority);
  tarvosaArray_setInt(tarvosaArray_getRef(columns, LEVEL_COLUMN), i, levelOf(record));
  tarvosaArray_setInt(tarvosaArray_getRef(columns, STATE_COLUMN), i, record->state);
}

// The array class of a well-known class; NULL when either is missing.
static TarvosaObject arrayClassOf(TarvosaThreadContext* ct, int slot) {
  TarvosaObject element = tarvosaVM_slotObject(ct->vm, slot);
  return element == NULL ? NULL : tarvosaLoader_getArrayClass(ct, element);
}

// Replaces the elements of the caller's outer array with new columns, then fills one row per used
// thread table entry and returns the row count.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_ThreadPool_nativeGetThreadPool(
    TarvosaThreadContext* ct, TarvosaObject columns) {
  TarvosaVMData* vm = ct->vm;
  if (columns == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // A longer outer array is accepted; its further elements stay untouched.
  if (tarvosaArray_length(columns) < COLUMNS) {
    tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage(ct);
  }
  tarvosaGC_pushRoot(ct, columns);
  // Slot offset 6 is int[] in the order of the primitive array classes.
  TarvosaObject intArray = tarvosaVM_slotObject(vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 6);
  TarvosaObject stringArray = arrayClassOf(ct, TARVOSA_SLOT_STRING);
  tarvosaGC_pushRoot(ct, stringArray);
  TarvosaObject threadArray = arrayClassOf(ct, TARVOSA_SLOT_THREAD);
  tarvosaGC_pushRoot(ct, threadArray);
  // All three roots are popped before this early return, and the caller's array is still
  // unchanged.
  if (stringArray == NULL || threadArray == NULL) {
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
    return 0;
  }
  // One count sizes the columns, bounds the fill and is returned, so the three agree.
  int32_t n = vm->threadTableUsed;
  for (int32_t c = 0; c < COLUMNS; c++) {
    TarvosaObject cls = c == NAMES_COLUMN     ? stringArray
                        : c == THREADS_COLUMN ? threadArray
                                              : intArray;
    // Storing each new array at once makes it reachable through the rooted outer array while the
    // next is allocated.
    tarvosaArray_setRef(ct, columns, c, tarvosaInterpreter_newArray(ct, n, cls));
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  // The columns are allocated before the lock is taken, so the locked part only copies fields.
  tarvosaScheduler_enterVMLock(ct);
  for (int32_t i = 0; i < n; i++) fillRow(ct, columns, i, vm->threads[i]);
  tarvosaScheduler_exitVMLock(ct);
  tarvosaGC_popRoot(ct);
  return n;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_ThreadPool_nativeGetMaxNumThreads(
    TarvosaThreadContext* ct) {
  return ct->vm->config.maxThreads;
}
