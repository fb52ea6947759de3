// Environments: GetEnv's records, the phase, the entry check every function passes,
// capabilities, event enabling and callbacks, result memory and the informational functions.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"

// Keeps the JVMTI environments and decides what each may do: which capabilities it holds, which
// events it hears and which callbacks receive them. GetEnv takes the next record of the shared
// state's array, and its address is the jvmtiEnv an agent passes back to the table functions.
// Functions that need a thread go through the entry check, which expects the caller in native
// state, then test phase and arguments, and switch to VM state around changes to the environment.
// Event modes end up as bit masks, one per environment and one per environment in a thread's
// record, which the posting code reads together with the callbacks.
TarvosaJvmtiState tarvosaJVMTI_state;

// ---- Capabilities ----------------------------------------------------------------------------

// The 25 capabilities this VM can give; no environment may hold any other.
static jvmtiCapabilities potentialCapabilities() {
  jvmtiCapabilities c;
  // Clears the unnamed bits of the struct too. AddCapabilities compares whole bytes, so a stray
  // bit here would let an agent be granted something outside this list.
  memset(&c, 0, sizeof c);
  c.can_tag_objects = 1;
  c.can_get_bytecodes = 1;
  c.can_get_owned_monitor_info = 1;
  c.can_get_current_contended_monitor = 1;
  c.can_pop_frame = 1;
  c.can_redefine_classes = 1;
  c.can_get_source_file_name = 1;
  c.can_get_line_numbers = 1;
  c.can_get_source_debug_extension = 1;
  c.can_get_synthetic_attribute = 1;
  c.can_access_local_variables = 1;
  c.can_maintain_original_method_order = 1;
  c.can_generate_single_step_events = 1;
  c.can_generate_exception_events = 1;
  c.can_generate_frame_pop_events = 1;
  c.can_generate_breakpoint_events = 1;
  c.can_suspend = 1;
  c.can_redefine_any_class = 1;
  c.can_generate_method_entry_events = 1;
  c.can_generate_method_exit_events = 1;
  c.can_generate_monitor_events = 1;
  c.can_generate_garbage_collection_events = 1;
  c.can_get_owned_monitor_stack_depth_info = 1;
  c.can_get_constant_pool = 1;
  c.can_generate_object_free_events = 1;
  return c;
}

// Bit fields can't be indexed or addressed, so the subset test, the merge and the event rules work
// on the struct's bytes.
static const uint8_t* capabilityBytes(const jvmtiCapabilities* c) {
  return reinterpret_cast<const uint8_t*>(c);
}

// ---- Environments ----------------------------------------------------------------------------

TarvosaJvmtiEnv* tarvosaJVMTI_envOf(jvmtiEnv* env) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  TarvosaJvmtiEnv* e = reinterpret_cast<TarvosaJvmtiEnv*>(env);
  if (e < s->environments || e >= s->environments + s->environmentCount) return NULL;
  return e;
}

// Takes the next unused record, or answers NULL when the array is full. The caller must keep
// others out, as getEnv does with the VM lock: two callers reading the same count would get the
// same record.
TarvosaJvmtiEnv* tarvosaJVMTI_newEnvironment(TarvosaVMData* vm) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  if (s->environmentCount == TARVOSA_JVMTI_MAX_ENVIRONMENTS) {
    tarvosaPrint_stderr(NULL, "at most 10 agents supported\n");
    return NULL;
  }
  int32_t index = s->environmentCount;
  TarvosaJvmtiEnv* env = &s->environments[index];
  memset(env, 0, sizeof *env);
  // The record's address is handed out as a jvmtiEnv, which starts with its function table
  // pointer, so this field has to stay where a jvmtiEnv expects it.
  env->functions = &tarvosaJVMTI_functions;
  // The index also picks this environment's mask in the thread records' enabled arrays, so it must
  // not change while the environment is in use.
  env->index = index;
  env->vm = vm;
  // Raised last, with release order: the posting code loads the count with acquire and walks the
  // records below it without the VM lock, so it must find a record fully set up. With a count of 2
  // the new record is number 2 and the count becomes 3.
  __atomic_store_n(&s->environmentCount, index + 1, __ATOMIC_RELEASE);
  return env;
}

// GetEnv of the JVMTI family: every 1.x version up to the one implemented. Environments are
// handed out under the VM lock, since GetEnv may come from any thread in any state.
int32_t tarvosaJVMTI_getEnv(TarvosaVMData* vm, int32_t version, void** penv) {
  // Tested before the lock is taken, so an unsupported version uses up no record.
  if (version < TARVOSA_JVMTI_VERSION_LOWEST || version > TARVOSA_JVMTI_VERSION)
    return JNI_EVERSION;
  tarvosaScheduler_enterVMLockNoThread(vm);
  TarvosaJvmtiEnv* env = tarvosaJVMTI_newEnvironment(vm);
  tarvosaScheduler_exitVMLockNoThread(vm);
  // penv is written on success alone; after either error it still holds what the caller put there.
  if (env == NULL) return JNI_ERR;
  *penv = env;
  return JNI_OK;
}

// ---- The entry check -------------------------------------------------------------------------

jvmtiError tarvosaJVMTI_enterFunction(jvmtiEnv* env, TarvosaThreadContext** ct) {
  TarvosaJvmtiEnv* e = tarvosaJVMTI_envOf(env);
  if (e == NULL) return JVMTI_ERROR_INVALID_ENVIRONMENT;
  TarvosaThreadContext* caller = tarvosaThread_getCurrent(e->vm);
  if (caller == NULL) return JVMTI_ERROR_UNATTACHED_THREAD;
  if (tarvosaThread_nativeStackExhausted(caller))
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "c stack overflow in jvmti code");
  // The thread has to arrive in native state, because the functions switch to VM state themselves
  // with leaveNative and back with enterNative. A caller already in VM state would break that
  // pairing.
  if ((caller->state & TARVOSA_STATE_OFF_CPU_MASK) == 0) {
    tarvosaPrint_stderr(NULL, "jvmti method called while attached\n");
    return JVMTI_ERROR_INTERNAL;
  }
  // A thread asked to end during the exit ends here instead of going on with the agent's work.
  if (__atomic_load_n(&e->vm->exitRequested, __ATOMIC_ACQUIRE)) {
    // The VM lock is taken only for the chance to end there. A thread that may go on gives it back
    // and returns to native state, as the functions expect.
    tarvosaThread_leaveNative(caller);
    tarvosaScheduler_enterVMLockOrTerminate(caller);
    tarvosaScheduler_exitVMLock(caller);
    tarvosaThread_enterNative(caller);
  }
  *ct = caller;
  return JVMTI_ERROR_NONE;
}

// The check for functions with up to two phases and one required pointer. Errors come in a fixed
// order: environment and thread, then phase, then the pointer. Functions without such a pointer,
// or with their own argument checks, pass TARVOSA_JVMTI_NOTHING_NEEDED, since NULL here is an
// error.
jvmtiError tarvosaJVMTI_enter(jvmtiEnv* env, TarvosaThreadContext** ct, jint a, jint b,
                              const void* needed) {
  jvmtiError error = tarvosaJVMTI_enterFunction(env, ct);
  if (error == JVMTI_ERROR_NONE) error = tarvosaJVMTI_requirePhase(a, b);
  if (error == JVMTI_ERROR_NONE && needed == NULL) error = JVMTI_ERROR_NULL_POINTER;
  return error;
}

// Passes when the phase is either a or b; a function allowed in a single phase gives it twice, as
// GetConstantPool does with JVMTI_PHASE_LIVE.
jvmtiError tarvosaJVMTI_requirePhase(jint a, jint b) {
  jint phase = __atomic_load_n(&tarvosaJVMTI_state.phase, __ATOMIC_ACQUIRE);
  return phase == a || phase == b ? JVMTI_ERROR_NONE : JVMTI_ERROR_WRONG_PHASE;
}

// Sizes of 2^31 bytes and more are refused: the tracked heap lies in the low region.
void* tarvosaJVMTI_allocZeroed(jlong size) {
  if (size <= 0 || size > INT32_MAX) return NULL;
  return tarvosaResources_calloc(1, static_cast<size_t>(size), TARVOSA_JVMTI_TAG, __LINE__);
}

// Makes room for one more entry, so callers must ask again before each entry they add. Capacity
// goes from 0 to first and then doubles: putBytes, with one-byte entries and a first size of 256,
// gets 256, then 512 bytes when used reaches 256.
bool tarvosaJVMTI_ensureRoom(void** array, int32_t used, int32_t* capacity, size_t entryBytes,
                             int32_t first) {
  if (used < *capacity) return true;
  int32_t grownCapacity = *capacity == 0 ? first : 2 * *capacity;
  size_t before = entryBytes * static_cast<size_t>(*capacity);
  size_t after = entryBytes * static_cast<size_t>(grownCapacity);
  void* grown = tarvosaResources_realloc(*array, before, after, TARVOSA_JVMTI_TAG, __LINE__);
  // array and capacity are still unchanged here, so after a failure the caller owns the old block,
  // with its contents, and must free it.
  if (grown == NULL) return false;
  // Clears just the added part, so entries not yet filled read as zero: growing from 256 to 512
  // bytes clears 256 to 511 and keeps the rest.
  memset(static_cast<uint8_t*>(grown) + before, 0, after - before);
  *array = grown;
  *capacity = grownCapacity;
  return true;
}

void tarvosaJVMTI_free(void* block) {
  if (block != NULL) tarvosaResources_free(block);
}

// A count, not a flag, so that calls can nest: events stay off until each disable has been matched
// by an enable. The posting loop reads it again before each environment, so a change made in a
// callback counts for the environments after it.
void tarvosaJVMTIevent_disableForThread(TarvosaThreadContext* ct) {
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED]++;
}
void tarvosaJVMTIevent_enableForThread(TarvosaThreadContext* ct) {
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED]--;
}

// ---- Event enabling --------------------------------------------------------------------------

// Which capability an event needs and whether it may be enabled for one thread. posted is 0 for
// the events this VM never posts: enabling them answers JVMTI_ERROR_NOT_AVAILABLE.
struct EventRule {
  jint type;
  size_t capability;  // byte offset and bit of the capability, or NO_CAPABILITY
  // A mask within that byte, not a bit number; holds applies it directly.
  uint8_t bit;
  bool threadAllowed;
  bool posted;
};
constexpr size_t NO_CAPABILITY = SIZE_MAX;

// The capability bit fields have no address: their position is found by setting one alone.
template <typename F>
static EventRule rule(jint type, F set, bool threadAllowed, bool posted) {
  jvmtiCapabilities c;
  memset(&c, 0, sizeof c);
  set(&c);
  const uint8_t* bytes = capabilityBytes(&c);
  for (size_t i = 0; i < sizeof c; i++) {
    if (bytes[i] != 0) return {type, i, bytes[i], threadAllowed, posted};
  }
  return {type, NO_CAPABILITY, 0, threadAllowed, posted};
}
// Sets nothing, so rule finds no byte and answers NO_CAPABILITY.
static void none(jvmtiCapabilities*) {}

// The table is built on the first call, as each rule has to find its capability's position at run
// time, and is kept from then on. A number without a rule gives NULL, which checkEvent reports as
// an invalid event type.
static const EventRule* findRule(jint type) {
  static const EventRule rules[] = {
      rule(JVMTI_EVENT_VM_INIT, none, false, true),
      rule(JVMTI_EVENT_VM_DEATH, none, false, true),
      rule(JVMTI_EVENT_THREAD_START, none, false, true),
      rule(JVMTI_EVENT_THREAD_END, none, true, true),
      rule(JVMTI_EVENT_CLASS_FILE_LOAD_HOOK, none, true, false),
      rule(JVMTI_EVENT_CLASS_LOAD, none, true, true),
      rule(JVMTI_EVENT_CLASS_PREPARE, none, true, true),
      rule(JVMTI_EVENT_VM_START, none, false, true),
      rule(
          JVMTI_EVENT_EXCEPTION, [](jvmtiCapabilities* c) { c->can_generate_exception_events = 1; },
          true, true),
      rule(
          JVMTI_EVENT_EXCEPTION_CATCH,
          [](jvmtiCapabilities* c) { c->can_generate_exception_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_SINGLE_STEP,
          [](jvmtiCapabilities* c) { c->can_generate_single_step_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_FRAME_POP, [](jvmtiCapabilities* c) { c->can_generate_frame_pop_events = 1; },
          true, true),
      rule(
          JVMTI_EVENT_BREAKPOINT,
          [](jvmtiCapabilities* c) { c->can_generate_breakpoint_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_FIELD_ACCESS,
          [](jvmtiCapabilities* c) { c->can_generate_field_access_events = 1; }, true, false),
      rule(
          JVMTI_EVENT_FIELD_MODIFICATION,
          [](jvmtiCapabilities* c) { c->can_generate_field_modification_events = 1; }, true, false),
      rule(
          JVMTI_EVENT_METHOD_ENTRY,
          [](jvmtiCapabilities* c) { c->can_generate_method_entry_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_METHOD_EXIT,
          [](jvmtiCapabilities* c) { c->can_generate_method_exit_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_NATIVE_METHOD_BIND,
          [](jvmtiCapabilities* c) { c->can_generate_native_method_bind_events = 1; }, true, false),
      rule(
          JVMTI_EVENT_COMPILED_METHOD_LOAD,
          [](jvmtiCapabilities* c) { c->can_generate_compiled_method_load_events = 1; }, false,
          false),
      rule(
          JVMTI_EVENT_COMPILED_METHOD_UNLOAD,
          [](jvmtiCapabilities* c) { c->can_generate_compiled_method_load_events = 1; }, false,
          false),
      rule(JVMTI_EVENT_DYNAMIC_CODE_GENERATED, none, false, false),
      rule(JVMTI_EVENT_DATA_DUMP_REQUEST, none, false, false),
      rule(
          JVMTI_EVENT_MONITOR_WAIT,
          [](jvmtiCapabilities* c) { c->can_generate_monitor_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_MONITOR_WAITED,
          [](jvmtiCapabilities* c) { c->can_generate_monitor_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_MONITOR_CONTENDED_ENTER,
          [](jvmtiCapabilities* c) { c->can_generate_monitor_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_MONITOR_CONTENDED_ENTERED,
          [](jvmtiCapabilities* c) { c->can_generate_monitor_events = 1; }, true, true),
      // Its capabilities are optional and none is given; never posted.
      rule(JVMTI_EVENT_RESOURCE_EXHAUSTED, none, true, false),
      // Collector cycles end inside allocations, where no callback may run: they may be enabled
      // (the debug agent does so at start-up) but are not posted.
      rule(
          JVMTI_EVENT_GARBAGE_COLLECTION_START,
          [](jvmtiCapabilities* c) { c->can_generate_garbage_collection_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_GARBAGE_COLLECTION_FINISH,
          [](jvmtiCapabilities* c) { c->can_generate_garbage_collection_events = 1; }, true, true),
      // Posted when a tag table is purged of objects the collector freed (jvmti_tags.cpp).
      rule(
          JVMTI_EVENT_OBJECT_FREE,
          [](jvmtiCapabilities* c) { c->can_generate_object_free_events = 1; }, true, true),
      rule(
          JVMTI_EVENT_VM_OBJECT_ALLOC,
          [](jvmtiCapabilities* c) { c->can_generate_vm_object_alloc_events = 1; }, true, false),
  };
  for (const EventRule& r : rules) {
    if (r.type == type) return &r;
  }
  return NULL;
}

static bool holds(const TarvosaJvmtiEnv* env, const EventRule* r) {
  return r->capability == NO_CAPABILITY ||
         (capabilityBytes(&env->capabilities)[r->capability] & r->bit) != 0;
}

// The rules of one event in the order of their errors; CompiledMethodLoad and Unload test the
// thread before the capability.
static jvmtiError checkEvent(const TarvosaJvmtiEnv* env, jint type, bool withThread) {
  const EventRule* r = findRule(type);
  if (r == NULL) return JVMTI_ERROR_INVALID_EVENT_TYPE;
  bool threadFirst =
      type == JVMTI_EVENT_COMPILED_METHOD_LOAD || type == JVMTI_EVENT_COMPILED_METHOD_UNLOAD;
  // Without this earlier test, CompiledMethodLoad for one thread would answer
  // JVMTI_ERROR_MUST_POSSESS_CAPABILITY, as its capability is outside the potential set and can't
  // be held.
  if (threadFirst && withThread && !r->threadAllowed) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (!holds(env, r)) return JVMTI_ERROR_MUST_POSSESS_CAPABILITY;
  if (withThread && !r->threadAllowed) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  return JVMTI_ERROR_NONE;
}

static void setBit(uint64_t* mask, uint64_t bit, bool on) {
  *mask = on ? *mask | bit : *mask & ~bit;
}

// The mode's new value for one thread, in VM state; disabling for a thread without a record
// has nothing to change.
static jvmtiError setForThread(TarvosaThreadContext* target, TarvosaJvmtiEnv* env, uint64_t bit,
                               bool on) {
  TarvosaJvmtiThreadRecord* record =
      on ? tarvosaJVMTI_ensureThreadRecord(target) : tarvosaJVMTI_threadRecord(target);
  if (on && record == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  if (record != NULL) setBit(&record->enabled[env->index], bit, on);
  return JVMTI_ERROR_NONE;
}

// In VM state: the thread is checked first, then the event's own rules.
static jvmtiError setEventMode(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, bool on, jint type,
                               jthread thread) {
  TarvosaThreadContext* target = NULL;
  if (thread != NULL) {
    TarvosaObject object = NULL;
    jvmtiError error = tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target);
    if (error != JVMTI_ERROR_NONE) return error;
  }
  jvmtiError error = checkEvent(env, type, thread != NULL);
  if (error != JVMTI_ERROR_NONE) return error;
  // Reached by events that need no capability, such as ClassFileLoadHook or DataDumpRequest. The
  // field events have already failed in checkEvent, since their capabilities are never given.
  // Disabling an event that isn't posted succeeds.
  if (on && !findRule(type)->posted) return JVMTI_ERROR_NOT_AVAILABLE;
  uint64_t bit = tarvosaJVMTI_eventBit(type);
  // The environment's mask and the threads' masks are independent, and an event is posted if
  // either has its bit. Disabling for all threads therefore leaves it on for a thread that enabled
  // it separately.
  if (target == NULL) setBit(&env->enabled, bit, on);
  else error = setForThread(target, env, bit, on);
  // Bits are added here and not removed on disabling, as another environment or thread may still
  // want the event. A set bit means only that posting must look at the environments; a clear one
  // lets it return at once.
  if (error == JVMTI_ERROR_NONE && on) tarvosaJVMTI_state.eventsInUse |= bit;
  return error;
}

static jvmtiError JNICALL SetEventNotificationMode(jvmtiEnv* jenv, jvmtiEventMode mode,
                                                   jvmtiEvent type, jthread thread, ...) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && mode != JVMTI_DISABLE && mode != JVMTI_ENABLE)
    error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  // The thread handle must be resolved in VM state. setEventMode's errors come back as a value, so
  // that enterNative runs on each path.
  tarvosaThread_leaveNative(ct);
  error = setEventMode(ct, tarvosaJVMTI_envOf(jenv), mode == JVMTI_ENABLE, type, thread);
  tarvosaThread_enterNative(ct);
  return error;
}

// A negative size is refused before anything else, even an unusable environment.
static jvmtiError JNICALL SetEventCallbacks(jvmtiEnv* jenv, const jvmtiEventCallbacks* callbacks,
                                            jint size) {
  if (size < 0) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  tarvosaThread_leaveNative(ct);
  // Cleared before copying, so slots beyond a short table become NULL, which posting skips,
  // instead of keeping earlier callbacks. A NULL table removes them all.
  memset(&env->callbacks, 0, sizeof env->callbacks);
  // Copies no more than both sides hold, whatever struct size the agent was built with. With
  // 8-byte pointers a size of 16 sets VMInit and VMDeath and leaves the other slots empty.
  size_t bytes = static_cast<size_t>(size) < sizeof env->callbacks ? static_cast<size_t>(size)
                                                                   : sizeof env->callbacks;
  if (callbacks != NULL) memcpy(&env->callbacks, callbacks, bytes);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// ---- Capabilities ----------------------------------------------------------------------------

static jvmtiError JNICALL GetPotentialCapabilities(jvmtiEnv* jenv, jvmtiCapabilities* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE, result);
  if (error == JVMTI_ERROR_NONE) *result = potentialCapabilities();
  return error;
}

// All or nothing: one capability outside the potential set adds none.
static jvmtiError JNICALL AddCapabilities(jvmtiEnv* jenv, const jvmtiCapabilities* wanted) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  // Tested ahead of the phase, so a NULL argument is reported as such in any phase;
  // tarvosaJVMTI_enter would test them the other way round.
  if (error == JVMTI_ERROR_NONE && wanted == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE);
  if (error != JVMTI_ERROR_NONE) return error;
  jvmtiCapabilities potential = potentialCapabilities();
  const uint8_t* asked = capabilityBytes(wanted);
  for (size_t i = 0; i < sizeof potential; i++) {
    // Returns before anything is written, which is what makes the call all or nothing. With bit
    // fields filled from the low bit up, byte 0 of the potential set is 0x79; asking for 0x03,
    // tagging and field modification events, leaves 0x02 and is refused.
    if ((asked[i] & ~capabilityBytes(&potential)[i]) != 0) return JVMTI_ERROR_NOT_AVAILABLE;
  }
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  tarvosaThread_leaveNative(ct);
  uint8_t* held = reinterpret_cast<uint8_t*>(&env->capabilities);
  // Adds to what is held: 0x01 held and 0x08 asked give 0x09. Asking again for a held capability
  // changes nothing.
  for (size_t i = 0; i < sizeof potential; i++) held[i] |= asked[i];
  // Reading locals sees dead ones; PopFrame passes the popped frame's locals to the call again.
  if (wanted->can_access_local_variables || wanted->can_pop_frame) ct->vm->toolsReadLocals = 1;
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// Has no phase test, so the entry check and a non-NULL result are enough in any phase.
static jvmtiError JNICALL GetCapabilities(jvmtiEnv* jenv, jvmtiCapabilities* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE) *result = tarvosaJVMTI_envOf(jenv)->capabilities;
  return error;
}

// ---- Result memory ---------------------------------------------------------------------------
// Neither function touches VM data, so both may be called from any state, heap callbacks too.

static jvmtiError JNICALL Allocate(jvmtiEnv* jenv, jlong size, unsigned char** result) {
  if (size <= 0) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (tarvosaJVMTI_envOf(jenv) == NULL) return JVMTI_ERROR_INVALID_ENVIRONMENT;
  if (result == NULL) return JVMTI_ERROR_NULL_POINTER;
  *result = static_cast<unsigned char*>(tarvosaJVMTI_allocZeroed(size));
  return *result != NULL ? JVMTI_ERROR_NONE : JVMTI_ERROR_OUT_OF_MEMORY;
}

// Takes blocks from the JVMTI allocator: those of Allocate and results handed over by other
// functions, such as GetConstantPool's bytes. NULL is accepted and does nothing.
static jvmtiError JNICALL Deallocate(jvmtiEnv* jenv, unsigned char* memory) {
  if (tarvosaJVMTI_envOf(jenv) == NULL) return JVMTI_ERROR_INVALID_ENVIRONMENT;
  if (memory != NULL) tarvosaJVMTI_free(memory);
  return JVMTI_ERROR_NONE;
}

// ---- Informational functions -----------------------------------------------------------------

static jvmtiError JNICALL GetVersionNumber(jvmtiEnv*, jint* result) {
  if (result == NULL) return JVMTI_ERROR_NULL_POINTER;
  *result = TARVOSA_JVMTI_VERSION;
  return JVMTI_ERROR_NONE;
}

// Tells agents that a jlocation is a bytecode index, which is how the event hooks fill in their
// locations.
static jvmtiError JNICALL GetJLocationFormat(jvmtiEnv*, jvmtiJlocationFormat* result) {
  if (result == NULL) return JVMTI_ERROR_NULL_POINTER;
  *result = JVMTI_JLOCATION_JVMBCI;
  return JVMTI_ERROR_NONE;
}

// Requires no particular phase, since finding out the phase is its purpose.
static jvmtiError JNICALL GetPhase(jvmtiEnv* jenv, jvmtiPhase* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE)
    *result = static_cast<jvmtiPhase>(__atomic_load_n(&tarvosaJVMTI_state.phase, __ATOMIC_ACQUIRE));
  return error;
}

// The environment stays counted with its callbacks, tags and capabilities; it only hears nothing
// any more.
static jvmtiError JNICALL DisposeEnvironment(jvmtiEnv* jenv) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  tarvosaThread_leaveNative(ct);
  // The posting code tests this pointer before the masks, so NULL alone silences the environment.
  // The record isn't handed out again: newEnvironment takes the next index, so a disposed
  // environment still counts towards the maximum.
  env->functions = NULL;
  env->enabled = 0;
  TarvosaVMData* vm = ct->vm;
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* t = vm->threads[i];
    // The thread table can have empty slots, and a thread has a record only once something needed
    // one.
    TarvosaJvmtiThreadRecord* record = t == NULL ? NULL : tarvosaJVMTI_threadRecord(t);
    // Clears this environment's mask alone; the other indexes belong to other environments.
    if (record != NULL) record->enabled[env->index] = 0;
  }
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// ---- Filling the table -----------------------------------------------------------------------

void tarvosaJVMTI_fillEnvFunctions(jvmtiInterface_1* t) {
  t->SetEventNotificationMode = SetEventNotificationMode;
  t->Allocate = Allocate;
  t->Deallocate = Deallocate;
  t->GetVersionNumber = GetVersionNumber;
  t->GetCapabilities = GetCapabilities;
  t->SetEventCallbacks = SetEventCallbacks;
  t->DisposeEnvironment = DisposeEnvironment;
  t->GetJLocationFormat = GetJLocationFormat;
  t->GetPhase = GetPhase;
  t->GetPotentialCapabilities = GetPotentialCapabilities;
  t->AddCapabilities = AddCapabilities;
}
