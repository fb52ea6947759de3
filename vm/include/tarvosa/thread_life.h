// Thread life cycle: pooled threads and their body, binding Java threads to records, starting
// and ending Java threads, attached native threads, interruptible blocking calls, termination.
#pragma once

#include "tarvosa/field_layout.h"
#include "tarvosa/thread.h"

// Bits of java.lang.Thread's flags word (its words: field_layout.h).
constexpr uint32_t TARVOSA_THREAD_FLAG_DAEMON = 0x1;
constexpr uint32_t TARVOSA_THREAD_FLAG_STARTED = 0x4;
constexpr uint32_t TARVOSA_THREAD_FLAG_DIED = 0x8;
constexpr uint32_t TARVOSA_THREAD_FLAG_SUSPENDED = 0x20;

// ---- Java thread objects and records --------------------------------------------------------

// A method of the VM's java.lang.Thread by name; NULL (no error left recorded) when the class or
// the method is missing.
TarvosaObject tarvosaJavaThread_javaMethod(TarvosaThreadContext* ct, const char* name,
                                           const char* signature);

// The context of a Thread object, NULL for NULL and for a thread without one.
TarvosaThreadContext* tarvosaJavaThread_ofJavaThread(TarvosaObject thread);
// Binds thread to target (NULL unbinds), unbinding it first from any record it had: 1, or 0
// when the permanent root for the object cannot be made.
int32_t tarvosaJavaThread_setJavaThread(TarvosaThreadContext* ct, TarvosaObject thread,
                                        TarvosaThreadContext* target);
// The started, living thread's context with its join monitor entered; NULL (no monitor held)
// otherwise. A Thread without join monitor throws InternalError.
TarvosaThreadContext* tarvosaJavaThread_lockJavaThread(TarvosaThreadContext* ct,
                                                       TarvosaObject thread);
void tarvosaJavaThread_unlockJavaThread(TarvosaThreadContext* ct, TarvosaObject thread);
// The daemon flag of the record's Thread object; 0 without one.
int32_t tarvosaJavaThread_isDaemon(TarvosaThreadContext* ct);
// Records the thread's name (recorder) and forms its native name; the OS thread keeps its name.
void tarvosaJavaThread_updateNativeName(TarvosaThreadContext* caller, TarvosaThreadContext* record);

// ---- Pooled threads -------------------------------------------------------------------------

// The body of every pooled native thread: one Java thread per pass until terminated.
void* tarvosaJavaThread_body(void* argument);
// The step of the body that runs one Java thread: prepare, run, dispatch an uncaught exception.
// Tests put their own step here to run C++ bodies on pooled threads.
typedef void (*TarvosaThreadRunStep)(TarvosaThreadContext* ct);
extern TarvosaThreadRunStep tarvosaJavaThread_runStep;
// Terminates the table's started threads, from entry threadTableUsed - 1 down to 0, lowering
// threadTableUsed; the error of the last failure, or 0.
int32_t tarvosaJavaThread_terminateStartedThreads(TarvosaVMData* vm);
// One more pooled thread on the free list (poolMonitor held by ct) with a Java stack of
// javaStackBytes, of which at least leastJavaStackBytes have a reference map: 1, or 0 at
// maxThreads or when it cannot be made.
int32_t tarvosaJavaThread_createPooledThread(TarvosaThreadContext* ct, int32_t javaStackBytes,
                                             int32_t leastJavaStackBytes);
// A record of the free list, made when the list is empty and maxThreads allows; NULL otherwise.
TarvosaThreadContext* tarvosaJavaThread_allocFromPool(TarvosaThreadContext* ct);
// The same for a thread that asks for a Java stack of javaStackBytes (0: the configured size);
// systemThread non-zero for the VM's own threads (reference handler, finalizer, signal
// dispatcher), which run on a stack of at most TARVOSA_SYSTEM_JAVA_STACK_BYTES. A larger size
// than the configured one, or a configured one that -Xss or -Xjs gave, is given whole or the
// answer is NULL; otherwise the thread runs on a shallower stack (64 KB at least) when the heap
// has no run for the whole stack's reference map.
TarvosaThreadContext* tarvosaJavaThread_allocFromPoolWithStack(TarvosaThreadContext* ct,
                                                               int64_t javaStackBytes,
                                                               int32_t systemThread);
// The Java stack in bytes that such a thread gets, and in *least the shallowest it may fall back
// to (the same when it gets the stack whole or not at all).
int32_t tarvosaJavaThread_javaStackFor(const TarvosaVMData* vm, int64_t javaStackBytes,
                                       int32_t systemThread, int32_t* least);
// Clears the per-run fields of a record whose Java thread ended (see tarvosaThread_resetContext)
// and gives back the roots of that run.
void tarvosaJavaThread_resetRecord(TarvosaThreadContext* ct);
// Makes a popped pooled record READY to run its Java thread with Java priority p.
void tarvosaJavaThread_start(TarvosaThreadContext* ct, TarvosaThreadContext* record, int32_t p);
// Calls method (its receiver pushed) after initialising its class.
void tarvosaJavaThread_runJavaThread(TarvosaThreadContext* ct, TarvosaObject method);
// Ends the Java thread of ct: its joiners learn it died, the record goes back to the pool.
void tarvosaJavaThread_end(TarvosaThreadContext* ct);
// The end of a non-daemon thread; the last one runs the Java shutdown.
void tarvosaJavaThread_nonDaemonEnded(TarvosaThreadContext* ct);
// Atomic; the new count.
int32_t tarvosaJavaThread_addNonDaemonCount(TarvosaThreadContext* ct, int32_t delta);

// ---- Attached native threads ----------------------------------------------------------------

// A record for the calling native thread, attached and in native state; NULL when none can be
// had.
TarvosaThreadContext* tarvosaJavaThread_attachCurrent(TarvosaVMData* vm);
// A new attach record in native state with its Thread object (a daemon); NULL on failure.
// Without ct the calling native thread is lent to the record while it is set up.
TarvosaThreadContext* tarvosaJavaThread_makeAttachRecord(TarvosaThreadContext* ct,
                                                         TarvosaVMData* vm);
// Gives the calling thread's record back to the free attach list, with the native priority and
// affinity the thread had before it attached.
void tarvosaJavaThread_detach(TarvosaVMData* vm, TarvosaThreadContext* record);
// The attached thread (on its CPU, VM state) takes the Java priority that the priority map gives
// its native priority from before the attachment, also in its Thread object.
void tarvosaJavaThread_adoptNativePriority(TarvosaThreadContext* ct);
// Give the detaching thread its native priority and affinity from before the attachment back.
void tarvosaJavaThread_restoreNativePriority(TarvosaThreadContext* ct);
void tarvosaJavaThread_restoreAffinity(TarvosaThreadContext* ct);

// ---- Interruptible blocking calls (native state) --------------------------------------------

// Acts on the blocked call (closes or signals what it waits on): 1 when it acted. Sets
// *mustWait when the caller has to wait until the thread has left its call.
typedef int32_t (*TarvosaWakeupFunction)(void* data, int32_t* mustWait);
int32_t tarvosaThread_noWakeup(void* data, int32_t* mustWait);
// 1, or 0 when blocking calls are forbidden for the thread (the call must not be made).
int32_t tarvosaThread_beginBlockingIO(TarvosaThreadContext* ct, TarvosaWakeupFunction wakeup,
                                      void* data);
// 1, or 0 when the call was forbidden or woken.
int32_t tarvosaThread_endBlockingIO(TarvosaThreadContext* ct);
// The same; 0 also throws BlockingIoInterruptedError through the JNI functions.
int32_t tarvosaThread_endBlockingIOOrThrow(TarvosaThreadContext* ct);
// Forbids blocking calls to record and wakes the one in progress.
void tarvosaThread_interruptBlockingIO(TarvosaThreadContext* caller, TarvosaThreadContext* record);
// Plain file reads and writes as blocking calls: bytes moved, -1 on an I/O error, -2 when
// blocking I/O is forbidden or the thread was woken.
int64_t tarvosaThread_ioRead(TarvosaThreadContext* ct, int fd, void* buffer, int64_t bytes);
int64_t tarvosaThread_ioWrite(TarvosaThreadContext* ct, int32_t append, int fd, const void* buffer,
                              int64_t bytes);

// ---- Termination and stack inspection -------------------------------------------------------

// At VM exit, for a Java thread: 1 when it ended, else 0 (a warning with verbose).
int32_t tarvosaJavaThread_terminateNicely(TarvosaThreadContext* caller,
                                          TarvosaThreadContext* record, int32_t verbose);
// Holds another thread still while its stack is read, and lets it go; counted.
void tarvosaJavaThread_stopForStackInspection(TarvosaThreadContext* inspector,
                                              TarvosaThreadContext* record);
void tarvosaJavaThread_resumeAfterStackInspection(TarvosaThreadContext* inspector,
                                                  TarvosaThreadContext* record);
