// The tool interface's own records and the routines its files share: environments and their
// events, the agent table, the per-thread tool record, the frame every function runs in, tags.
// Everything here changes only on the CPU holder in VM state unless a comment says otherwise.
#pragma once

#include <jvmti.h>

#include "tarvosa/class.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// The version implemented, 1.2.1. GetEnv hands out environments for every 1.x version up to it.
constexpr jint TARVOSA_JVMTI_VERSION = 0x30010201;
constexpr jint TARVOSA_JVMTI_VERSION_LOWEST = 0x30010000;
// Environment records are static, handed out in order and never reused (at most
// TARVOSA_JVMTI_MAX_ENVIRONMENTS, tarvosa/jvmti_hooks.h); agents likewise.
constexpr int32_t TARVOSA_JVMTI_MAX_AGENTS = 10;
// Allocation tag of everything the tool interface takes from the tracked native heap.
#define TARVOSA_JVMTI_TAG "JVMTI"

// Phases, the JVMTI values; 0 before the agents are loaded.
constexpr int32_t TARVOSA_JVMTI_NO_PHASE = 0;

// An event's bit in the 64-bit masks of enabled events: bit (type - 50). The same index picks
// the event's callback out of jvmtiEventCallbacks, whose slots follow the event numbers.
inline uint64_t tarvosaJVMTI_eventBit(jint type) {
  return uint64_t{1} << (type - JVMTI_MIN_EVENT_TYPE_VAL);
}

// Fibonacci hashing of a block's address, whose five low bits are always 0.
inline uint32_t tarvosaJVMTI_hashBlock(TarvosaWord block) {
  constexpr uint32_t multiplier = 0x9E3779B1u;
  constexpr int blockShift = 5;
  return (block >> blockShift) * multiplier;
}

// ---- Environments --------------------------------------------------------------------------

struct TarvosaJvmtiTagNode;

// One environment's object tags: chains keyed by the object's address. Each node holds a weak
// reference to its object, which tells whether the object still lives: a node whose reference
// was cleared, or that refers to another object, belongs to a collected object and is purged.
struct TarvosaJvmtiTagTable {
  TarvosaJvmtiTagNode** buckets;  // bucketCount chains; NULL before the first tag
  int32_t bucketCount;            // 0 or a power of two
  int32_t count;                  // nodes in the chains
  int32_t purgedCycle;            // collector cycle in which the last whole purge ran
};

// One environment: the jvmtiEnv that agents see, so its first word is the function table.
// A FramePop the environment asked for: the frame of thread whose depth counted from the bottom
// (the bottom Java frame is 1) is depth, running method.
struct TarvosaJvmtiFramePopRequest {
  TarvosaObject thread;  // not a root: compared, never followed
  int32_t depth;
  jmethodID method;
  TarvosaJvmtiFramePopRequest* next;
};

struct TarvosaJvmtiEnv {
  const jvmtiInterface_1* functions;  // NULL after DisposeEnvironment
  int32_t index;                      // 0..9: its slot in every per-thread record
  uint64_t enabled;                   // events enabled for every thread (tarvosaJVMTI_eventBit)
  jvmtiEventCallbacks callbacks;
  jvmtiCapabilities capabilities;
  TarvosaJvmtiTagTable tags;
  TarvosaJvmtiFramePopRequest* framePops;
  TarvosaVMData* vm;
};

// ---- The per-thread tool record ------------------------------------------------------------
// Made on demand for a started thread and kept in its context (jvmtiState word
// TARVOSA_JVMTI_THREAD_RECORD), so it is found through the thread's record and never by the
// address of a Thread object that may be collected and reused: ThreadEnd frees it, and so does
// every reset of the thread record (tarvosaThread_initToolState). It holds no pointer to other
// tracked memory, so freeing the one block frees everything.
struct TarvosaJvmtiThreadRecord {
  uint64_t enabled[TARVOSA_JVMTI_MAX_ENVIRONMENTS];  // events enabled for this thread only
  const void* localStorage[TARVOSA_JVMTI_MAX_ENVIRONMENTS];
  // An agent thread's start function, environment and argument; agentProc NULL for others.
  jvmtiStartFunction agentProc;
  TarvosaJvmtiEnv* agentEnv;
  const void* agentArg;
  // A pending PopFrame (jvmtiState TARVOSA_JVMTI_POP_FRAME_REQUEST set): the frame to pop and the
  // frame below it, whose invoke runs again.
  int32_t popFrame, popCaller;
};

// The record of ct, NULL when none was made.
inline TarvosaJvmtiThreadRecord* tarvosaJVMTI_threadRecord(const TarvosaThreadContext* ct) {
  return tarvosaWord_toPointer<TarvosaJvmtiThreadRecord>(
      static_cast<uint32_t>(ct->jvmtiState[TARVOSA_JVMTI_THREAD_RECORD]));
}
// The record of ct, made when missing; NULL when memory is short.
TarvosaJvmtiThreadRecord* tarvosaJVMTI_ensureThreadRecord(TarvosaThreadContext* ct);
// Frees ct's record.
void tarvosaJVMTI_dropThreadRecord(TarvosaThreadContext* ct);

// ---- Agents and the interface's process-wide state -----------------------------------------

// How an agent's library is found.
enum TarvosaJvmtiAgentKind {
  TARVOSA_JVMTI_AGENT_LIBRARY,   // -agentlib:NAME: libNAME.so on the VM's library path
  TARVOSA_JVMTI_AGENT_PATH,      // -agentpath:PATH: the file itself
  TARVOSA_JVMTI_AGENT_BUILT_IN,  // "jdwp..." or "BuiltInAgent...": the linked-in debug agent
};

struct TarvosaJvmtiAgent {
  char* name;           // tracked buffer holding the name, its NUL, then the options
  const char* options;  // text after the first '=', NULL without one
  int32_t kind;         // TarvosaJvmtiAgentKind
  void* library;        // dlopen handle of a loaded library agent, NULL otherwise
};

// The linked-in debug agent's entries, filled by the debug agent's own code when it is built.
typedef jint (*TarvosaAgentOnLoad)(JavaVM* vm, char* options, void* reserved);
typedef void (*TarvosaAgentOnUnload)(JavaVM* vm);

// A raw monitor's slot. The handle agents get is (generation << 32 | slot + 1): a destroyed
// monitor's handle never matches its slot again, even after the slot is reused.
struct TarvosaJvmtiRawMonitor {
  TarvosaObject rootNode;  // root node of the monitor object; NULL while the slot is free
  char* name;
  uint32_t generation;
};

// The JNI identifiers the functions that call into Java need, resolved once the class library
// runs (tarvosaJVMTI_resolveJniIds).
struct TarvosaJvmtiJniIds {
  int32_t resolved;
  jclass threadGroupClass, threadClass;  // global references
  jfieldID threadGroup, threadContextClassLoader, systemThreadGroup;
  jfieldID groupParent, groupName, groupMaxPriority, groupDaemon;
  jmethodID groupEnumerateThreads, groupEnumerateGroups, groupActiveCount, groupActiveGroupCount;
  jclass systemClass;  // a global reference
  jmethodID getProperty, getProperties;
};

struct TarvosaJvmtiState {
  TarvosaJvmtiAgent agents[TARVOSA_JVMTI_MAX_AGENTS];
  int32_t agentCount;
  int32_t builtInLoaded;  // the linked-in agent's Agent_OnLoad succeeded
  TarvosaAgentOnLoad builtInOnLoad;
  TarvosaAgentOnUnload builtInOnUnload;
  TarvosaJvmtiEnv environments[TARVOSA_JVMTI_MAX_ENVIRONMENTS];
  int32_t environmentCount;
  volatile int32_t phase;
  // Every event some environment enabled at some time, globally or for a thread: the hooks
  // return at once for any other event.
  uint64_t eventsInUse;
  TarvosaJvmtiJniIds ids;
  TarvosaObject tagMonitor;  // guards every tag table while it changes; a root object
  // Breakpoints of every environment and the monitor that guards them and every patch.
  TarvosaJvmtiBreakpoint* breakpoints;
  TarvosaObject breakpointMonitor;  // a root object, made on first use
  TarvosaJvmtiRawMonitor* rawMonitors;
  int32_t rawMonitorCapacity;
  int32_t rawMonitorFree;  // a slot to look at first for a new monitor
};

extern TarvosaJvmtiState tarvosaJVMTI_state;

// ---- The frame of a function ---------------------------------------------------------------

// The environment record of an agent's jvmtiEnv, NULL when it is none of ours.
TarvosaJvmtiEnv* tarvosaJVMTI_envOf(jvmtiEnv* env);
// The common entry check: 0 with *ct the calling thread in native state, or the error.
jvmtiError tarvosaJVMTI_enterFunction(jvmtiEnv* env, TarvosaThreadContext** ct);
// JVMTI_ERROR_WRONG_PHASE unless the phase is one of the two given (b may repeat a).
jvmtiError tarvosaJVMTI_requirePhase(jint a, jint b);
// The steps most functions begin with: the entry check, the phase, and the one pointer that must
// not be NULL (TARVOSA_JVMTI_NOTHING_NEEDED when there is none).
jvmtiError tarvosaJVMTI_enter(jvmtiEnv* env, TarvosaThreadContext** ct, jint a, jint b,
                              const void* needed);
#define TARVOSA_JVMTI_NOTHING_NEEDED (&tarvosaJVMTI_state)
// JVMTI_ERROR_MUST_POSSESS_CAPABILITY unless has is set.
inline jvmtiError tarvosaJVMTI_requireCapability(unsigned int has) {
  return has ? JVMTI_ERROR_NONE : JVMTI_ERROR_MUST_POSSESS_CAPABILITY;
}
// A zeroed block of the tracked heap (tag "JVMTI"); NULL for a size of 2^31 bytes or more.
void* tarvosaJVMTI_allocZeroed(jlong size);
// Room for entry used of an array in the tracked heap that doubles (from first entries) when it
// is full, new entries zeroed; false, with the array as it was, when memory is short.
bool tarvosaJVMTI_ensureRoom(void** array, int32_t used, int32_t* capacity, size_t entryBytes,
                             int32_t first);
// Frees a block of the tracked heap; NULL is nothing to free.
void tarvosaJVMTI_free(void* block);
// Events off for the thread while the VM's own Java calls run (nested).
void tarvosaJVMTIevent_disableForThread(TarvosaThreadContext* ct);
void tarvosaJVMTIevent_enableForThread(TarvosaThreadContext* ct);

// ---- JNI sections (native state) ------------------------------------------------------------
// Functions that call into Java run their JNI calls in a section: no events are posted for them
// and the pending exception is set aside, then thrown again at the end.

struct TarvosaJvmtiJniSection {
  TarvosaThreadContext* ct;
  JNIEnv* jni;
  jthrowable saved;
};
TarvosaJvmtiJniSection tarvosaJVMTI_beginJniSection(TarvosaThreadContext* ct);
// An exception raised inside is printed and cleared: JVMTI_ERROR_INTERNAL, else 0.
jvmtiError tarvosaJVMTI_checkJniException(const TarvosaJvmtiJniSection* s);
// Ends the section; the function's error, or that of an exception left by the section.
jvmtiError tarvosaJVMTI_endJniSection(const TarvosaJvmtiJniSection* s, jvmtiError error);
// JVMTI_ERROR_INTERNAL until the identifiers are resolved.
jvmtiError tarvosaJVMTI_requireJniIds();

// ---- Threads (VM state) --------------------------------------------------------------------

// A jthread argument: NULL is the calling thread. JVMTI_ERROR_INVALID_THREAD for anything but a
// Thread object (and in the ONLOAD phase); *object is the Thread and *target its context, NULL
// when it has none.
jvmtiError tarvosaJVMTI_threadArgument(TarvosaThreadContext* ct, jthread thread,
                                       TarvosaObject* object, TarvosaThreadContext** target);
// Started, not ended, and bound to a context.
bool tarvosaJVMTI_isAlive(TarvosaObject thread, TarvosaThreadContext* target);
// The state bits of GetThreadState (target: the thread's context, NULL when it has none); the
// management interface reports them too.
jint tarvosaJVMTI_threadState(TarvosaThreadContext* ct, TarvosaObject thread,
                              TarvosaThreadContext* target);
// tarvosaJVMTI_threadArgument, then JVMTI_ERROR_THREAD_NOT_ALIVE unless the thread is alive.
jvmtiError tarvosaJVMTI_liveThreadArgument(TarvosaThreadContext* ct, jthread thread,
                                           TarvosaObject* object, TarvosaThreadContext** target);
// From native state: the thread argument resolved (alive when mustLive) and work done on it in
// VM state; the thread's error or work's answer.
typedef jvmtiError (*TarvosaJvmtiThreadWork)(TarvosaThreadContext* ct, TarvosaObject thread,
                                             TarvosaThreadContext* target, void* data);
jvmtiError tarvosaJVMTI_withThread(TarvosaThreadContext* ct, jthread thread, bool mustLive,
                                   TarvosaJvmtiThreadWork work, void* data);

// ---- Tags (VM state) -----------------------------------------------------------------------

// The monitor object kept at *slot, made on first use; a root. NULL when it cannot be made: a
// thread that cannot have it changes nothing.
TarvosaObject tarvosaJVMTI_lazyMonitor(TarvosaThreadContext* ct, TarvosaObject* slot);

// The tag of object in env, 0 when it has none. peekTag takes no monitor and changes nothing,
// for walks that hold the CPU without yielding.
jlong tarvosaJVMTI_peekTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object);
jlong tarvosaJVMTI_getTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object);
// Sets (tag 0: removes) the tag of object: 0 or JVMTI_ERROR_OUT_OF_MEMORY.
jvmtiError tarvosaJVMTI_setTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object,
                               jlong tag);
// The live object and tag of every node, in no order; visit answers false to stop.
typedef bool (*TarvosaJvmtiTagVisitor)(TarvosaThreadContext* ct, TarvosaObject object, jlong tag,
                                       void* data);
void tarvosaJVMTI_forEachTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                             TarvosaJvmtiTagVisitor visit, void* data);
// Drops the nodes of collected objects from every environment.
void tarvosaJVMTI_purgeAllTags(TarvosaThreadContext* ct);

// ---- Start-up pieces shared between files --------------------------------------------------

// A new environment, or NULL (the eleventh prints its message); GetEnv's answer for a version
// of the JVMTI family, *env set on success.
TarvosaJvmtiEnv* tarvosaJVMTI_newEnvironment(TarvosaVMData* vm);
int32_t tarvosaJVMTI_getEnv(TarvosaVMData* vm, int32_t version, void** env);

// The one function table, built by tarvosaJVMTI_fillHooks from each family's fill function.
extern jvmtiInterface_1 tarvosaJVMTI_functions;
void tarvosaJVMTI_buildFunctionTable();
void tarvosaJVMTI_fillEnvFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillThreadFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillThreadGroupFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillMonitorFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillTagFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillHeapFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillPropertyFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillClassFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillFrameFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillBreakpointFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillRedefineFunctions(jvmtiInterface_1* t);
void tarvosaJVMTI_fillConstantPoolFunctions(jvmtiInterface_1* t);

// ---- Classes and methods (VM state) ---------------------------------------------------------

// A method's first and last bytecode index: (0, 0) for a method bound to a code entry;
// JVMTI_ERROR_NATIVE_METHOD, or JVMTI_ERROR_ABSENT_INFORMATION without code.
jvmtiError tarvosaJVMTI_methodLocation(TarvosaThreadContext* ct, TarvosaObject method,
                                       jlocation* start, jlocation* end);
// The location of frame f of target running method: the start of the instruction it runs, or
// of the one that called out of it (an invoke, a new that ran a class initialiser, an ldc that
// ran a class loader); -1 for a native method.
jlocation tarvosaJVMTI_frameLocation(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                                     int32_t f, TarvosaObject method);
// The Java frame at depth (0 = top) of target: its frame index, method and location, or
// TARVOSA_NO_FRAME and NULL when there are fewer; answers the number of Java frames passed.
int32_t tarvosaJVMTI_findFrame(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                               int32_t depth, int32_t* frame, TarvosaObject* method,
                               jlocation* location);
// Performs the pending PopFrame of ct at its safe point; answers value, or -1 while the pop
// must wait.
int32_t tarvosaJVMTI_handlePopFrame(int32_t value, TarvosaThreadContext* ct);
// Every Java frame of target.
int32_t tarvosaJVMTI_javaFrameCount(TarvosaThreadContext* ct, TarvosaThreadContext* target);
// The breakpoint record of the method's identity at location, NULL when there is none.
void* tarvosaJVMTI_findBreakpoint(TarvosaThreadContext* ct, int32_t location, TarvosaObject method);
// Writes the replaced opcodes over the breakpoints of the method in a copy of its code.
void tarvosaJVMTI_hideBreakpoints(TarvosaThreadContext* ct, TarvosaObject method, uint8_t* code,
                                  int32_t length);
// Removes every breakpoint in the methods of cls, writing their opcodes back.
void tarvosaJVMTI_clearClassBreakpoints(TarvosaThreadContext* ct, TarvosaObject cls);
// Neither an array class nor a primitive one.
bool tarvosaJVMTI_isModifiableClass(TarvosaObject cls);

// ---- Class redefinition (VM state) ------------------------------------------------------------

// The identity of the code a frame runs: the record's own wrapper, which for a version that a
// redefinition left to running frames is its obsolete identity (JNI's methodToID answers the
// current one instead).
inline jmethodID tarvosaJVMTI_frameMethodId(TarvosaObject method) {
  return method == NULL ? NULL : reinterpret_cast<jmethodID>(tarvosaClass_methodWrapper(method));
}

// The first difference in shape between a loaded class and its new version as a JVMTI error:
// name, class modifiers, supertypes, fields, methods (deleted, modifiers, added); 0 for none.
jvmtiError tarvosaJVMTI_checkRedefinition(TarvosaThreadContext* ct, TarvosaObject old,
                                          TarvosaObject cls);
// Whether the code of newMethod does what oldMethod's does: the same instructions, whose
// constant operands denote the same constants in the two pools.
jboolean tarvosaJVMTI_sameBytecode(TarvosaThreadContext* ct, TarvosaObject newMethod,
                                   TarvosaObject oldMethod);
// Gives old the new class's pool and code in place; versions holds a blank record per method
// with code (by method position), which running frames move to, and equivalent whether each
// method's new code is the same as its old.
void tarvosaJVMTI_replaceClass(TarvosaThreadContext* ct, TarvosaObject old, TarvosaObject cls,
                               TarvosaObject versions, const uint8_t* equivalent);

// ---- Agents ----------------------------------------------------------------------------------

// Agent_OnUnload of the loaded agents, at the VM's exit.
void tarvosaJVMTI_unloadAgents(TarvosaThreadContext* ct);
// Runs an agent thread's start function in place of its run method: 1 when ct is one.
int32_t tarvosaJVMTI_runAgentThread(TarvosaThreadContext* ct);
