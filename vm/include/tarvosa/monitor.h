// Java monitors: every object can serve as one through the lock word in its header word 2.
#pragma once

#include "tarvosa/thread.h"

// Results of monitor enter.
constexpr int32_t TARVOSA_MONITOR_ENTERED = 0;
constexpr int32_t TARVOSA_MONITOR_NO_HEAP_OWNER = 1;  // reserved, never produced here
constexpr int32_t TARVOSA_MONITOR_NEST_OVERFLOW = 2;
constexpr int32_t TARVOSA_MONITOR_CEILING_VIOLATION = 3;
constexpr int32_t TARVOSA_MONITOR_DEADLOCK = 4;
// Results of Object.wait.
constexpr int32_t TARVOSA_WAIT_INTERRUPTED = 0;
constexpr int32_t TARVOSA_WAIT_TIMED_OUT = 1;  // or woken spuriously
constexpr int32_t TARVOSA_WAIT_NOTIFIED = 2;
constexpr int32_t TARVOSA_WAIT_NOT_OWNER = 3;  // or re-entering failed on the ceiling
constexpr int32_t TARVOSA_WAIT_DEADLOCK = 4;
constexpr int32_t TARVOSA_WAIT_DEADLINE_PASSED = 5;

// The lock word lies in bits 8-31 of header word 2, above the memory-area index.
constexpr int TARVOSA_LOCK_WORD_SHIFT = 8;
constexpr uint32_t TARVOSA_LOCK_WORD_MASK = 0xFFFFFF;
// The monitor state (thin lock value or a queue head's lockState): owner, nest count, ceiling.
constexpr uint32_t TARVOSA_LOCK_OWNER_MASK = 0x1ff;
// Thread indexes 1..maxThreads name a monitor's owner, so the thread table holds at most this many.
constexpr int32_t TARVOSA_MAX_THREADS = static_cast<int32_t>(TARVOSA_LOCK_OWNER_MASK);
constexpr int TARVOSA_LOCK_COUNT_SHIFT = 9;
constexpr uint32_t TARVOSA_LOCK_COUNT_MASK = 0xff;
constexpr int TARVOSA_LOCK_CEILING_SHIFT = 17;
constexpr uint32_t TARVOSA_LOCK_CEILING_MASK = 0x7f;
// Lock words (bits 8-31 of header word 2) below this name the queue head, from it on are thin.
constexpr uint32_t TARVOSA_LOCK_THIN_LOWEST = 0x200;
// Deepest nesting a lock word counts; an owner's deeper levels are kept in its thread record.
constexpr int32_t TARVOSA_MONITOR_MAX_NEST = 255;

int32_t tarvosaMonitor_enter(TarvosaThreadContext* ct, TarvosaObject object);
// One level entered or given back in the lock word alone, as tarvosaMonitor_enter and
// tarvosaMonitor_exit do when they can; false (nothing done) when the general path must. Neither
// blocks, allocates nor lets another thread run.
bool tarvosaMonitor_enterInWord(TarvosaThreadContext* ct, TarvosaObject object);
bool tarvosaMonitor_exitInWord(TarvosaThreadContext* ct, TarvosaObject object);
// For VM-internal monitor objects: any failure stops the VM.
void tarvosaMonitor_enterChecked(TarvosaThreadContext* ct, TarvosaObject object);
// The released nest count, 1 after a plain decrement, 0 when ct is not the owner.
int32_t tarvosaMonitor_exit(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaMonitor_exitChecked(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaMonitor_doEnter(TarvosaObject object, TarvosaThreadContext* ct, int32_t nestCount,
                               bool afterWait);
int32_t tarvosaMonitor_doExit(TarvosaThreadContext* ct, TarvosaObject object, bool all, bool wake);
int32_t tarvosaMonitor_addNestCount(uint32_t state, int32_t n, TarvosaObject object,
                                    TarvosaThreadContext* ct, uint32_t lockIndex);

bool tarvosaMonitor_isOwner(TarvosaThreadContext* ct, TarvosaObject object);
TarvosaThreadContext* tarvosaMonitor_getOwner(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaMonitor_getCeiling(TarvosaThreadContext* ct, TarvosaObject object);
uint32_t tarvosaMonitor_getState(TarvosaVMData* vm, TarvosaObject object);
int32_t tarvosaMonitor_getCeilingOf(TarvosaVMData* vm, TarvosaObject object);
TarvosaThreadContext* tarvosaMonitor_getOwnerOf(TarvosaVMData* vm, TarvosaObject object);

// Object.wait: a time-out of millis + nanos (both 0: none) or an absolute deadline on clock.
int32_t tarvosaMonitor_wait(TarvosaThreadContext* ct, TarvosaObject object, int32_t clock,
                            int64_t millis, int32_t nanos, bool absolute);
// 0 when ct does not own the monitor, else 1.
int32_t tarvosaMonitor_notify(TarvosaThreadContext* ct, TarvosaObject object, bool all);
// Posts an interrupt (the VM's preallocated InterruptedException) or an asynchronous exception
// to a thread; a waiter is queued for its monitor, a parked thread is unparked. 0 clears it. An
// interrupt posted while an asynchronous exception whose wake-up was taken is pending gives the
// wake-up back.
void tarvosaThread_interruptContext(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                                    TarvosaObject value);
// 1 when something posted to the thread should end its waits and parks: a plain interrupt, or an
// asynchronous exception whose wake-up nobody took yet.
int32_t tarvosaThread_interruptPending(TarvosaThreadContext* thread);
// Consumes what ends the current thread's waits (VM lock held or own thread): a plain interrupt is
// cleared; an asynchronous exception stays pending with its wake-up taken.
void tarvosaThread_takeInterrupt(TarvosaThreadContext* ct);

void tarvosaMonitor_enqueueWaiter(TarvosaThreadContext* ct, TarvosaObject object);
int32_t tarvosaMonitor_dequeueWaiter(TarvosaThreadContext* thread, TarvosaObject object);
// Inserts thread into the entry queue starting at head behind its equals; the new head.
TarvosaThreadContext* tarvosaMonitor_queueByPriority(TarvosaThreadContext* head,
                                                     TarvosaThreadContext* thread);
// Re-files a queued thread whose dynamic priority changed; the owner to recompute when the
// queue head's priority changed, else NULL.
TarvosaThreadContext* tarvosaMonitor_propagatePriority(TarvosaThreadContext* thread);
// Called after allocating objects used as monitors; nothing to do.
void tarvosaMonitor_initObject(TarvosaThreadContext* ct, TarvosaObject object);
