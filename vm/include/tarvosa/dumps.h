// Diagnostic dumps on stderr: a thread's blocking state, its Java stack slot by slot, a class
// record and a constant pool. They run as VM code on the CPU holder and change nothing they dump.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaVMData;

// "thread #n: " and why the thread is blocked.
void tarvosaMisc_dumpThreadState(TarvosaVMData* vm, TarvosaThreadContext* thread);
// target's Java stack, one line per slot with its meaning; dumper and target may be the same.
void tarvosaMisc_dumpThread(TarvosaThreadContext* dumper, TarvosaThreadContext* target);
// Every thread's state and stack; empty table entries are left out. The dumper keeps the CPU.
void tarvosaMisc_dumpAllThreads(TarvosaThreadContext* dumper);
void tarvosaMisc_dumpClass(TarvosaThreadContext* ct, TarvosaObject cls);
void tarvosaMisc_dumpCPool(TarvosaThreadContext* ct, TarvosaObject cls);
