// Hook records: the only way a lower layer reaches a higher one. Each record belongs to the
// layer that fills it with its own functions (tarvosa<Module>_fillHooks); tarvosaVM_fillHooks
// fills them all at start-up, before the VM record exists, and they never change afterwards.
// The records live in core/hooks.cpp so that every layer can read them.
#pragma once

#include "tarvosa/utf8.h"

struct TarvosaThreadContext;
struct TarvosaVMData;

// Filled by the scheduler (cpu/): the slow paths of leaving and entering VM state, which the
// tracked native heap and the resource registry of core/ take as every other layer does.
struct TarvosaCpuHooks {
  void (*yieldBeforeNative)(TarvosaThreadContext* ct);
  void (*returnFromNative)(TarvosaThreadContext* ct);
};

// Filled by the collector (heap/): the registry keeps the entries of VM-state callers in the heap.
struct TarvosaHeapHooks {
  TarvosaObject (*allocRootHeapObject)(TarvosaThreadContext* ct, uint32_t refMask, int32_t nWords);
};

// Filled by the class layer (classes/): the VM conversions of the printf engine read names and
// Java strings, and a VM error keeps its message as a Java string.
struct TarvosaClassHooks {
  int32_t (*utf8Length)(TarvosaThreadContext* ct, TarvosaUTF8 ref);
  int32_t (*utf8ByteAt)(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t i);
  int32_t (*utf8ToCString)(TarvosaThreadContext* ct, TarvosaUTF8 ref, int32_t from, int32_t to,
                           char* buffer, int32_t size);
  int32_t (*getNameUTF8)(TarvosaObject cls, TarvosaUTF8* name);
  void (*getMemberNameAndSignature)(TarvosaThreadContext* ct, TarvosaObject member,
                                    TarvosaUTF8* name, TarvosaUTF8* signature);
  TarvosaObject (*stringFormat)(TarvosaThreadContext* ct, const char* format, ...);
};

// Filled by the engine (engine/): what the class layer, the heap and core need of Java code and
// Java exceptions. throwException and throwOutOfMemoryError never return.
struct TarvosaEngineHooks {
  void (*throwException)(TarvosaThreadContext* ct, TarvosaObject throwable);
  void (*throwOutOfMemoryError)(TarvosaThreadContext* ct);
  TarvosaObject (*newException)(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject message);
  void (*printStackTrace)(TarvosaThreadContext* ct, TarvosaObject throwable);
  int32_t (*callMethodChecked)(TarvosaThreadContext* ct, TarvosaObject method);
  TarvosaObject (*tryNewArray)(TarvosaThreadContext* ct, int32_t length, TarvosaObject arrayClass);
  int32_t (*bindBootClass)(TarvosaThreadContext* ct, TarvosaObject cls);
  // Constant-pool entries whose values come from Java code (ldc of a handle or a type).
  int32_t (*resolveMethodHandle)(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                                 TarvosaObject* handle);
  int32_t (*resolveMethodType)(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                               TarvosaObject* type);
  // Linking that resolves the pool eagerly verifies the class first: the exception, or NULL.
  TarvosaObject (*verifyClass)(TarvosaThreadContext* ct, TarvosaObject cls);
  // A thread's Java stack on stderr (the monitors' deadlock report).
  void (*dumpThread)(TarvosaThreadContext* dumper, TarvosaThreadContext* target);
  // The collector's flip: clears the map entries of reference locals that no path reads again.
  void (*dropDeadLocals)(TarvosaThreadContext* ct);
};

// Filled by the JNI layer (jni/): a native method not bound yet is looked up in the loaded
// libraries when it is first called.
struct TarvosaJniHooks {
  int32_t (*bindFromLibraries)(TarvosaThreadContext* ct, TarvosaObject method);
};

// Filled by the tool layer (tools/): the events of the tool interface. A site calls a hook only
// after tarvosaHooks_toolsActive, the same one test that sites made before the record existed;
// vmDeath and getEnv are called whatever the thread's events are.
struct TarvosaToolHooks {
  void (*checkSingleStep)(TarvosaThreadContext* ct, int32_t opcode);
  void* (*findBreakpoint)(TarvosaThreadContext* ct, int32_t bytecodeIndex, TarvosaObject method);
  void (*breakpoint)(TarvosaThreadContext* ct, int32_t bytecodeIndex, void* environment);
  // Serves the PopFrame request of the thread's tool state; answers value.
  int32_t (*handlePopFrame)(int32_t value, TarvosaThreadContext* ct);
  void (*methodEntry)(TarvosaThreadContext* ct);
  // The result's slots, the lower slot in the low half; 0 for void and when popped by exception.
  void (*methodExit)(TarvosaThreadContext* ct, bool poppedByException, uint64_t result);
  void (*framePop)(TarvosaThreadContext* ct, bool poppedByException);
  void (*fieldAccess)(TarvosaThreadContext* ct);
  void (*fieldModification)(TarvosaThreadContext* ct);
  // The throw, before unwinding starts; the tool layer finds where it will be caught.
  void (*exception)(TarvosaThreadContext* ct, TarvosaObject throwable);
  // A handler was found; the pc register is the handler's index.
  void (*exceptionCatch)(TarvosaThreadContext* ct, TarvosaObject exception);
  void (*classLoad)(TarvosaThreadContext* ct, TarvosaObject cls);
  void (*classPrepare)(TarvosaThreadContext* ct, TarvosaObject cls);
  void (*monitorContendedEnter)(TarvosaThreadContext* ct, TarvosaObject object);
  void (*monitorContendedEntered)(TarvosaThreadContext* ct, TarvosaObject object);
  void (*monitorWait)(TarvosaThreadContext* ct, TarvosaObject object, int64_t timeout);
  void (*monitorWaited)(TarvosaThreadContext* ct, TarvosaObject object, bool timedOut);
  // A Java thread (or an attached one) begins: 1 when it was an agent thread whose start
  // function ran in its place, so that its run method is skipped.
  int32_t (*threadStart)(TarvosaThreadContext* ct);
  void (*threadEnd)(TarvosaThreadContext* ct);
  // The main thread just before main; the VM's exit (the agents are unloaded after it).
  void (*vmInit)(TarvosaThreadContext* ct);
  void (*vmDeath)(TarvosaThreadContext* ct);
  // GetEnv of the JVMTI family for the calling thread: a JNI result code, *env set on success.
  int32_t (*getEnv)(TarvosaVMData* vm, int32_t version, void** env);
  // The libraries of loaded agents, searched for natives after the class loaders' libraries.
  int32_t (*agentCount)();
  void* (*agentLibrary)(int32_t index);
};

// Filled by the launcher: the VM's start-up sequence, which the first pooled thread runs as the
// main thread; the method it then runs (main), or NULL. And what the first thread to exit the
// VM prints before the other threads are stopped.
struct TarvosaLauncherHooks {
  TarvosaObject (*prepareMainThread)(TarvosaThreadContext* ct);
  void (*reportAtExit)(TarvosaThreadContext* ct);
};

extern TarvosaCpuHooks tarvosaHooks_cpu;
extern TarvosaHeapHooks tarvosaHooks_heap;
extern TarvosaClassHooks tarvosaHooks_classes;
extern TarvosaEngineHooks tarvosaHooks_engine;
extern TarvosaJniHooks tarvosaHooks_jni;
extern TarvosaToolHooks tarvosaHooks_tools;
extern TarvosaLauncherHooks tarvosaHooks_launcher;

// The fillers, one per layer; tarvosaVM_fillHooks (launcher) calls them all.
void tarvosaScheduler_fillHooks(TarvosaCpuHooks* hooks);
void tarvosaGC_fillHooks(TarvosaHeapHooks* hooks);
void tarvosaClass_fillHooks(TarvosaClassHooks* hooks);
void tarvosaInterpreter_fillHooks(TarvosaEngineHooks* hooks);
void tarvosaJNI_fillHooks(TarvosaJniHooks* hooks);
void tarvosaJVMTI_fillHooks(TarvosaToolHooks* hooks);
void tarvosaVM_fillHooks();

// Throws through the engine from below it; never returns.
[[noreturn]] inline void tarvosaHooks_throw(TarvosaThreadContext* ct, TarvosaObject throwable) {
  tarvosaHooks_engine.throwException(ct, throwable);
  __builtin_unreachable();
}
[[noreturn]] inline void tarvosaHooks_throwOutOfMemoryError(TarvosaThreadContext* ct) {
  tarvosaHooks_engine.throwOutOfMemoryError(ct);
  __builtin_unreachable();
}
