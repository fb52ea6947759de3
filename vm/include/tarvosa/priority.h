// Priorities: the Java priority scale, the priority map's native priorities, dynamic priorities
// with inheritance and ceilings, the per-thread ceiling counts and the real-time probe.
#pragma once

#include "tarvosa/config.h"
#include "tarvosa/thread.h"

struct TarvosaVMData;

// The normal Java priorities, the only ones sliced and aged.
constexpr int32_t TARVOSA_MIN_PRIORITY = 1;
constexpr int32_t TARVOSA_NORM_PRIORITY = 5;
constexpr int32_t TARVOSA_MAX_NORMAL_PRIORITY = 10;
// Bit 31 of priorityFlags: apply the OS priority again at the next recomputation.
constexpr uint32_t TARVOSA_PRIORITY_REAPPLY = 0x80000000u;

// Dynamic priority of thread and of every thread its change reaches (VM lock held).
void tarvosaScheduler_computeDynamicPriority(TarvosaThreadContext* caller,
                                             TarvosaThreadContext* thread);
// The same, taking the VM lock unless the caller holds it.
void tarvosaScheduler_recomputePriority(TarvosaThreadContext* caller, TarvosaThreadContext* thread);
void tarvosaScheduler_refreshOsPriority(TarvosaThreadContext* thread);
// Applies map entry level (with the boost flag) to the OS thread; 1 when applied.
int32_t tarvosaScheduler_applyOsPriority(TarvosaThreadContext* thread, TarvosaThreadContext* caller,
                                         int32_t level, int32_t boost);
// Sets the OS thread's priority to map entry javaPriority; refusal for lack of permission is
// reported once (verbose) and tolerated, any other refusal stops the VM.
void tarvosaThread_applyNativePriority(TarvosaThreadContext* thread, int32_t javaPriority);
// The same for a native priority of the map and an OS thread record.
void tarvosaThread_setOSPriority(TarvosaVMData* vm, TarvosaOSThread* record, int32_t native);
int32_t tarvosaThread_nativePriority(TarvosaVMData* vm, int32_t javaPriority);
// p for 0, else the largest q <= p whose native priority equals that of priority 1.
int32_t tarvosaScheduler_mapPriorityDown(TarvosaVMData* vm, int32_t p);

// Base priority changes: the first under threadLock (not held by the caller).
void tarvosaThread_setPriority(TarvosaThreadContext* caller, TarvosaThreadContext* thread,
                               int32_t p);
void tarvosaThread_setBasePriority(TarvosaThreadContext* thread, int32_t p,
                                   TarvosaThreadContext* caller);

// Ceiling counts: a tree of 16-bit counters over the Java priorities.
int32_t tarvosaThread_countPriority(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t p);
int32_t tarvosaThread_uncountPriority(TarvosaThreadContext* thread, TarvosaVMData* vm, int32_t p);
int32_t tarvosaThread_highestCountedPriority(TarvosaThreadContext* thread, TarvosaVMData* vm);
// 1 when p could be counted and was not below the thread's dynamic priority.
int32_t tarvosaThread_raiseCeiling(int32_t p, TarvosaThreadContext* thread,
                                   TarvosaThreadContext* caller);
// 1 when p was counted; ceilingPriority is updated, the caller recomputes.
int32_t tarvosaThread_lowerCeiling(int32_t p, TarvosaThreadContext* thread, TarvosaVMData* vm);

// Finds the real-time priorities the OS refuses and degrades their map entries (once, VM lock
// held, on the first native thread created).
void tarvosaThread_probeRealtimePriorities(TarvosaVMData* vm, TarvosaOSThread* record);
// Puts Java priority p on the OS's fixed real-time class (FIFO) at p and the time-slice thread
// above them all; priority 0 stays time-shared. When the OS refuses FIFO to this process, says
// so once on stderr and keeps the configured map; 1 when the map was changed.
int32_t tarvosaThread_mapFifoPriorities(TarvosaVMData* vm);
// Named scheduling policies are not supported on this platform.
inline bool tarvosaThread_supportsSchedulingPolicies() { return false; }
