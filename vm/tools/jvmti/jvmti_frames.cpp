// Frames of a thread's Java stack: counts, locations, stack traces and local variables. A frame
// whose header names a method is a Java frame; depth 0 is the top one. Everything reads the
// target's stack in VM state; stack traces hold the target still while they walk.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/thread_life.h"

// Lengths of invoke instructions.
constexpr int32_t INVOKE_BYTES = 3;
// invokevirtual, invokespecial and invokestatic take 3 bytes; invokeinterface and invokedynamic
// take 5. PopFrame needs the right one to step back from the saved pc to the start of the invoke.
constexpr int32_t LONG_INVOKE_BYTES = 5;
constexpr int32_t OP_INVOKEDYNAMIC = 186;
// Methods whose frames hold no bytecode state: native, abstract, bound to a code entry.
constexpr uint32_t OPAQUE_METHOD_FLAGS = ACC_NATIVE | ACC_ABSTRACT | ACC_TARVOSA_CODE_ENTRY;

// ---- The frame walk --------------------------------------------------------------------------

// Whether the invoke that a caller's saved pc stands behind was 5 bytes long: the callee came in
// through invokeinterface (its link says so) or invokedynamic, whose last two bytes are zero
// where a 3-byte invoke has its non-zero constant index.
static bool longInvoke(TarvosaThreadContext* ct, TarvosaObject method, int32_t savedPc,
                       uint32_t calleeLink) {
  // The link flag settles the case without reading bytecode; the bytes are examined only when it
  // is not set.
  if (calleeLink & TARVOSA_FRAME_LONG_INVOKE) return true;
  // With fewer than 5 bytes before the saved pc there is no room for a long invoke, and the reads
  // below would start at a negative index.
  if (savedPc < LONG_INVOKE_BYTES) return false;
  // For a saved pc of 12 this wants opcode 186 at byte 7 and zeros at bytes 10 and 11. The opcode
  // alone is not enough, as byte 7 could be an operand of an earlier instruction; a 3-byte invoke
  // at 9 would have its index in bytes 10 and 11, and that is never zero.
  return tarvosaClass_bytecodeAt(ct, method, savedPc - LONG_INVOKE_BYTES) == OP_INVOKEDYNAMIC &&
         tarvosaClass_bytecodeAt(ct, method, savedPc - 2) == 0 &&
         tarvosaClass_bytecodeAt(ct, method, savedPc - 1) == 0;
}

// The method's code as it was before breakpoints were written over instructions.
struct UnpatchedCode {
  TarvosaThreadContext* ct;
  TarvosaObject method;

  // The reader that tarvosaBytecode_lengthAt takes its bytes from. A byte equal to the breakpoint
  // opcode is swapped for the replaced opcode only if a breakpoint is registered at exactly this
  // method and index; otherwise the byte is returned as it is, since an operand can have the same
  // value.
  uint32_t u1(int64_t i) const {
    int32_t at = static_cast<int32_t>(i);
    int32_t op = tarvosaClass_bytecodeAt(ct, method, at);
    if (op != TARVOSA_OP_BREAKPOINT) return static_cast<uint32_t>(op);
    void* found = tarvosaJVMTI_findBreakpoint(ct, at, method);
    if (found == NULL) return static_cast<uint32_t>(op);
    return static_cast<uint32_t>(static_cast<TarvosaJvmtiBreakpoint*>(found)->replacedOpcode);
  }
};

// The start of the instruction that holds pc, walked to from the first instruction: the length
// of the instruction before a saved pc is known only from there (a 2-byte ldc, a 5-byte invoke).
static int32_t instructionStart(TarvosaThreadContext* ct, TarvosaObject method, int32_t pc) {
  UnpatchedCode code = {ct, method};
  // Lengths are measured over the unpatched code, because a breakpoint opcode would hide the
  // length of the instruction it covers and throw off each later step of the walk.
  int32_t limit = tarvosaClass_codeLength(ct, method);
  for (int32_t at = 0; at < limit;) {
    int64_t length = tarvosaBytecode_lengthAt(code, limit, at);
    // With instructions at 0, 1 and 3 of lengths 1, 2 and 3, a pc of 5 stops at 3, since 3 + 3 >
    // 5, and a pc of 3 also gives 3. A length of zero or less ends the walk here too, as adding it
    // would never move forward.
    if (length <= 0 || at + length > pc) return at;
    at += static_cast<int32_t>(length);
  }
  // Reached when the walk runs off the end of the code without covering pc, which is then handed
  // back unchanged.
  return pc;
}

// The location reported for frame f of the target: -1 for a native method, 0 for a method bound to
// a code entry or a frame without a usable pc, otherwise the start of the instruction the frame is
// in.
jlocation tarvosaJVMTI_frameLocation(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                                     int32_t f, TarvosaObject method) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & ACC_NATIVE) return -1;
  if (flags & ACC_TARVOSA_CODE_ENTRY) return 0;
  // The pc may point inside or just past an opcode, so it is rounded down to an instruction start;
  // agents compare locations with the starts in line and variable tables.
  int32_t inside = tarvosaException_framePc(target, f);
  return inside < 0 ? 0 : instructionStart(ct, method, inside);
}

// Walks from the target's top frame towards the bottom and fills the outputs for the Java frame at
// the given depth. It returns the number of Java frames passed before stopping: the depth itself
// when found, the total when the stack ends first. Callers recognise failure by a NULL method,
// because the outputs are reset before the walk.
int32_t tarvosaJVMTI_findFrame(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                               int32_t depth, int32_t* frame, TarvosaObject* method,
                               jlocation* location) {
  *frame = TARVOSA_NO_FRAME;
  *method = NULL;
  *location = -1;
  int32_t passed = 0;
  for (int32_t f = target->frameIndex; f != TARVOSA_NO_FRAME;
       f = tarvosaFrame_previous(target, f)) {
    TarvosaObject m = tarvosaFrame_method(target, f);
    // Frames without a method and those of threadGoMethod are not counted, so depths and totals
    // agree for all callers that use this walk.
    if (m == NULL || m == target->vm->threadGoMethod) continue;
    // Only the matching frame has its location worked out, since that can mean walking the
    // method's code from its first instruction.
    if (passed == depth) {
      *frame = f;
      *method = m;
      *location = tarvosaJVMTI_frameLocation(ct, target, f, m);
      return passed;
    }
    passed++;
  }
  return passed;
}

// Asks for a depth that no stack reaches, so the search fails and its return value is the total
// number of Java frames.
int32_t tarvosaJVMTI_javaFrameCount(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  int32_t frame = 0;
  TarvosaObject method = NULL;
  jlocation location = 0;
  return tarvosaJVMTI_findFrame(ct, target, INT32_MAX, &frame, &method, &location);
}

// ---- Counts and locations ----------------------------------------------------------------------

static jvmtiError frameCount(TarvosaThreadContext* ct, TarvosaObject, TarvosaThreadContext* target,
                             void* data) {
  *static_cast<jint*>(data) = tarvosaJVMTI_javaFrameCount(ct, target);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetFrameCount(jvmtiEnv* jenv, jthread thread, jint* count) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, count);
  if (error != JVMTI_ERROR_NONE) return error;
  return tarvosaJVMTI_withThread(ct, thread, true, frameCount, count);
}

// Carries one request through the void pointer of tarvosaJVMTI_withThread: depth goes in, method
// and location come out.
struct FrameQuery {
  jint depth;
  jmethodID method;
  jlocation location;
};

static jvmtiError frameLocationOf(TarvosaThreadContext* ct, TarvosaObject,
                                  TarvosaThreadContext* target, void* data) {
  FrameQuery* q = static_cast<FrameQuery*>(data);
  int32_t frame = 0;
  TarvosaObject method = NULL;
  tarvosaJVMTI_findFrame(ct, target, q->depth, &frame, &method, &q->location);
  // The depth was at or beyond the number of Java frames; q->location is then -1, and
  // GetFrameLocation does not pass it on.
  if (method == NULL) return JVMTI_ERROR_NO_MORE_FRAMES;
  q->method = tarvosaJVMTI_frameMethodId(method);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetFrameLocation(jvmtiEnv* jenv, jthread thread, jint depth,
                                           jmethodID* method, jlocation* location) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE && (method == NULL || location == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  // A negative depth has its own error code; the walk counts up from 0 and would report it as no
  // more frames.
  if (depth < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  FrameQuery q = {depth, NULL, -1};
  error = tarvosaJVMTI_withThread(ct, thread, true, frameLocationOf, &q);
  // The caller's variables are written only after success, so a failed call leaves them as they
  // were.
  if (error != JVMTI_ERROR_NONE) return error;
  *method = q.method;
  *location = q.location;
  return JVMTI_ERROR_NONE;
}

// ---- Stack traces ------------------------------------------------------------------------------

struct TraceQuery {
  // The frames array belongs to the caller and has room for max entries; count tells how many of
  // them fillTrace has filled.
  jint start, max;
  jvmtiFrameInfo* frames;
  jint count;
};

// The frames from the start depth down, in VM state, the target held still meanwhile. A start
// depth at or beyond the Java frames (or before the bottom, counted from there) is refused.
static jvmtiError fillTrace(TarvosaThreadContext* ct, TarvosaThreadContext* target, TraceQuery* q) {
  bool other = target != ct;
  // The calling thread is not stopped, as it is the one doing the walk. For another thread the
  // stop comes before the count, so that total still fits the stack when the frames are read.
  if (other) tarvosaJavaThread_stopForStackInspection(ct, target);
  int32_t total = tarvosaJVMTI_javaFrameCount(ct, target);
  // A negative start counts from the bottom: with 5 frames, -2 becomes depth 3 and yields depths 3
  // and 4, while -6 becomes -1 and is refused. A start of 5 is refused as well.
  int32_t start = q->start < 0 ? q->start + total : q->start;
  jvmtiError error = JVMTI_ERROR_NONE;
  if (q->start >= total || start < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  q->count = 0;
  // The loop ends at whichever comes first, max entries or the bottom frame, so a max of 0
  // succeeds with a count of 0. After an error it does not run at all.
  for (int32_t depth = start; error == JVMTI_ERROR_NONE && q->count < q->max && depth < total;
       depth++) {
    int32_t frame = 0;
    TarvosaObject method = NULL;
    jlocation location = -1;
    // Each record starts a new walk from the top frame; depth is below total and the target is
    // held, so a method is found.
    tarvosaJVMTI_findFrame(ct, target, depth, &frame, &method, &location);
    q->frames[q->count].method = tarvosaJVMTI_frameMethodId(method);
    q->frames[q->count].location = location;
    q->count++;
  }
  // Errors are kept in a variable rather than returned early, so that a stopped target reaches
  // this resume on every path.
  if (other) tarvosaJavaThread_resumeAfterStackInspection(ct, target);
  return error;
}

static jvmtiError stackTraceOf(TarvosaThreadContext* ct, TarvosaObject,
                               TarvosaThreadContext* target, void* data) {
  return fillTrace(ct, target, static_cast<TraceQuery*>(data));
}

static jvmtiError JNICALL GetStackTrace(jvmtiEnv* jenv, jthread thread, jint start, jint max,
                                        jvmtiFrameInfo* frames, jint* count) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, frames);
  if (error == JVMTI_ERROR_NONE && count == NULL) error = JVMTI_ERROR_NULL_POINTER;
  // A max of 0 is allowed and gives an empty trace, but the start depth is still checked against
  // the stack.
  if (error == JVMTI_ERROR_NONE && max < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  TraceQuery q = {start, max, frames, 0};
  error = tarvosaJVMTI_withThread(ct, thread, true, stackTraceOf, &q);
  // On failure the caller's count is left alone.
  if (error == JVMTI_ERROR_NONE) *count = q.count;
  return error;
}

// One block: the records, then each record's share of max frames.
static jvmtiStackInfo* newStackInfos(jint count, jint max) {
  // The size is computed in 64 bits, as count times max can exceed the range of a jint.
  jlong bytes =
      jlong{count} * (jlong{sizeof(jvmtiStackInfo)} + jlong{max} * jlong{sizeof(jvmtiFrameInfo)});
  // At least one byte is requested, so a count of 0 still yields a block and NULL means nothing
  // but a failed allocation.
  jvmtiStackInfo* infos =
      static_cast<jvmtiStackInfo*>(tarvosaJVMTI_allocZeroed(bytes > 0 ? bytes : 1));
  if (infos == NULL) return NULL;
  // The frame records start right behind the last stack record. With count 2 and max 3, record 0
  // gets frames 0 to 2 and record 1 gets frames 3 to 5. All of it is released by freeing infos
  // alone.
  jvmtiFrameInfo* frames = reinterpret_cast<jvmtiFrameInfo*>(infos + count);
  for (jint i = 0; i < count; i++) infos[i].frame_buffer = frames + jlong{i} * max;
  return infos;
}

// Fills one record per thread through the environment's own functions, so it must be called in
// native state. Each thread is held only for its own trace, which means the stacks can come from
// different moments. On an error the caller still owns infos and has to free it.
static jvmtiError fillStackInfos(jvmtiEnv* jenv, jint count, const jthread* threads, jint max,
                                 jvmtiStackInfo* infos) {
  for (jint i = 0; i < count; i++) {
    jvmtiStackInfo* info = &infos[i];
    info->thread = threads[i];
    jvmtiError error = jenv->GetThreadState(threads[i], &info->state);
    if (error == JVMTI_ERROR_NONE)
      error = jenv->GetStackTrace(threads[i], 0, max, info->frame_buffer, &info->frame_count);
    // A thread that is not yet started or has ended is no failure: its record stays in the result
    // with zero frames. Any other error gives up the whole list.
    if (error == JVMTI_ERROR_THREAD_NOT_ALIVE) info->frame_count = 0;
    else if (error != JVMTI_ERROR_NONE) return error;
  }
  return JVMTI_ERROR_NONE;
}

// Work that does nothing, so that tarvosaJVMTI_withThread reports only what it finds wrong with
// the thread argument itself.
static jvmtiError threadChecked(TarvosaThreadContext*, TarvosaObject, TarvosaThreadContext*,
                                void*) {
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetThreadListStackTraces(jvmtiEnv* jenv, jint count,
                                                   const jthread* threads, jint max,
                                                   jvmtiStackInfo** result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, threads);
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (count < 0 || max < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  // The whole list is checked before anything is allocated; the first bad entry decides the error
  // and the result pointer is not touched.
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < count; i++)
    error = tarvosaJVMTI_withThread(ct, threads[i], false, threadChecked, NULL);
  if (error != JVMTI_ERROR_NONE) return error;
  jvmtiStackInfo* infos = newStackInfos(count, max);
  if (infos == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  error = fillStackInfos(jenv, count, threads, max, infos);
  if (error != JVMTI_ERROR_NONE) {
    // The block goes to the agent only on success, so here it is still this function's to free.
    tarvosaJVMTI_free(infos);
    return error;
  }
  *result = infos;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetAllStackTraces(jvmtiEnv* jenv, jint max, jvmtiStackInfo** result,
                                            jint* count) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, result);
  if (error == JVMTI_ERROR_NONE && count == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE && max < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  jint n = 0;
  jthread* threads = NULL;
  // The thread list is a snapshot. A thread that ends before its trace is taken keeps its record
  // with zero frames, so the count given back is still n.
  error = jenv->GetAllThreads(&n, &threads);
  if (error != JVMTI_ERROR_NONE) return error;
  jvmtiStackInfo* infos = newStackInfos(n, max);
  if (infos == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
  else error = fillStackInfos(jenv, n, threads, max, infos);
  // The array is needed only until the handles are copied into the records, and is freed whether
  // or not the fill succeeded.
  tarvosaJVMTI_free(threads);
  if (error != JVMTI_ERROR_NONE) {
    tarvosaJVMTI_free(infos);
    return error;
  }
  *result = infos;
  *count = n;
  return JVMTI_ERROR_NONE;
}

// ---- Frame-pop requests ------------------------------------------------------------------------

struct FramePopQuery {
  TarvosaJvmtiEnv* env;
  jint depth;
};

// Adds a request to the environment's list, to be matched later by thread, depth and method. The
// target must be the calling thread or suspended; otherwise the depth could refer to another frame
// by the time it is recorded.
static jvmtiError requestFramePop(TarvosaThreadContext* ct, TarvosaObject thread,
                                  TarvosaThreadContext* target, void* data) {
  FramePopQuery* q = static_cast<FramePopQuery*>(data);
  if (target != ct && !target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST])
    return JVMTI_ERROR_THREAD_NOT_SUSPENDED;
  int32_t frame = 0;
  TarvosaObject method = NULL;
  jlocation location = 0;
  int32_t total = tarvosaJVMTI_javaFrameCount(ct, target);
  tarvosaJVMTI_findFrame(ct, target, q->depth, &frame, &method, &location);
  if (method == NULL) return JVMTI_ERROR_NO_MORE_FRAMES;
  // A method without bytecode state is refused, though its frame exists and counts towards the
  // depth.
  if (tarvosaClass_memberFlags(method) & OPAQUE_METHOD_FLAGS) return JVMTI_ERROR_OPAQUE_FRAME;
  // The depth is stored as counted from the bottom, so it stays valid while frames above come and
  // go: with 5 frames, depth 1 is stored as 4, and once the top frame has returned the same frame
  // is depth 0 of 4, again 4.
  TarvosaJvmtiFramePopRequest wanted = {thread, total - q->depth,
                                        tarvosaJVMTI_frameMethodId(method), q->env->framePops};
  // A second request for the same frame succeeds without adding a node, so the list holds no
  // duplicates.
  for (TarvosaJvmtiFramePopRequest* r = q->env->framePops; r != NULL; r = r->next) {
    if (r->thread == wanted.thread && r->depth == wanted.depth && r->method == wanted.method)
      return JVMTI_ERROR_NONE;
  }
  TarvosaJvmtiFramePopRequest* node = static_cast<TarvosaJvmtiFramePopRequest*>(
      tarvosaJVMTI_allocZeroed(sizeof(TarvosaJvmtiFramePopRequest)));
  if (node == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  *node = wanted;
  // The copied node already has the old head as its next, so this single store links it in at the
  // front.
  q->env->framePops = node;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL NotifyFramePop(jvmtiEnv* jenv, jthread thread, jint depth) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(env->capabilities.can_generate_frame_pop_events);
  if (depth < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  FramePopQuery q = {env, depth};
  return tarvosaJVMTI_withThread(ct, thread, true, requestFramePop, &q);
}

// ---- PopFrame ----------------------------------------------------------------------------------

// The length of the invoke that entered frame callee from the caller at frame caller.
static int32_t invokeLength(TarvosaThreadContext* ct, TarvosaThreadContext* target, int32_t caller,
                            int32_t callee) {
  // The saved pc lies in the caller's frame and points just behind the invoke, while the link flag
  // that marks a long invoke lies in the callee's frame; both frames are needed.
  int32_t saved = static_cast<int32_t>(target->stackBase[caller + TARVOSA_FRAME_SAVED_PC]);
  TarvosaObject method = tarvosaFrame_method(target, caller);
  return longInvoke(ct, method, saved, tarvosaFrame_link(target, callee)) ? LONG_INVOKE_BYTES
                                                                          : INVOKE_BYTES;
}

// Where the pop cannot restart the caller at the start of its invoke, the frame is opaque: a
// frame entered from VM code, a class initialiser, anything but bytecode on either side.
static jvmtiError checkPoppable(TarvosaThreadContext* ct, TarvosaThreadContext* target,
                                int32_t* top, int32_t* caller) {
  TarvosaObject topMethod = NULL, callerMethod = NULL;
  jlocation location = 0;
  tarvosaJVMTI_findFrame(ct, target, 0, top, &topMethod, &location);
  tarvosaJVMTI_findFrame(ct, target, 1, caller, &callerMethod, &location);
  if (topMethod == NULL || callerMethod == NULL) return JVMTI_ERROR_NO_MORE_FRAMES;
  // The callee must have been entered from interpreted code, be the very top frame and sit
  // directly on the caller. The last two conditions matter because findFrame skips some frames,
  // and a pop across a skipped frame would not land at an invoke.
  uint32_t link = tarvosaFrame_link(target, *top);
  if ((tarvosaClass_memberFlags(topMethod) &
       (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY | ACC_CLASS_INITIALIZER)) ||
      (tarvosaClass_memberFlags(callerMethod) & (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY)) ||
      (link & TARVOSA_FRAME_NATIVE_CALLER) || !(link & TARVOSA_FRAME_INTERPRETED) ||
      *top != target->frameIndex || tarvosaFrame_previous(target, *top) != *caller ||
      !tarvosaFrame_isInterpreted(target, *caller))
    return JVMTI_ERROR_OPAQUE_FRAME;
  int32_t saved = static_cast<int32_t>(target->stackBase[*caller + TARVOSA_FRAME_SAVED_PC]);
  // Guards the subtraction in tarvosaJVMTI_handlePopFrame: a saved pc of 2 with a 3-byte invoke
  // would give a negative pc.
  if (saved < invokeLength(ct, target, *caller, *top)) return JVMTI_ERROR_OPAQUE_FRAME;
  return JVMTI_ERROR_NONE;
}

// Only checks and records the pop; the target carries it out itself in
// tarvosaJVMTI_handlePopFrame, when the interpreter state is its own.
static jvmtiError requestPopFrame(TarvosaThreadContext* ct, TarvosaObject,
                                  TarvosaThreadContext* target, void*) {
  if (target->blockingReasons & TARVOSA_BLOCKED_MONITOR_ENTER) return JVMTI_ERROR_OPAQUE_FRAME;
  // A pop that is already pending counts as success and keeps the frames recorded first, so two
  // requests before the target runs pop one frame.
  if (target->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST]) return JVMTI_ERROR_NONE;
  // The calling thread cannot pop its own frame, since it is running and not suspended.
  if (target == ct || !target->jvmtiState[TARVOSA_JVMTI_SUSPEND_REQUEST])
    return JVMTI_ERROR_THREAD_NOT_SUSPENDED;
  int32_t top = 0, caller = 0;
  jvmtiError error = checkPoppable(ct, target, &top, &caller);
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_ensureThreadRecord(target);
  if (record == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  record->popFrame = top;
  record->popCaller = caller;
  // The flag is raised last, after both frame indexes are in the record, because the handler reads
  // them once it sees the flag.
  target->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] = 1;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL PopFrame(jvmtiEnv* jenv, jthread thread) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_pop_frame);
  if (error != JVMTI_ERROR_NONE) return error;
  return tarvosaJVMTI_withThread(ct, thread, true, requestPopFrame, NULL);
}

// The monitors the popped frame entered, from the last one down, are exited; ct->frameIndex is
// still the popped frame, which the owned-monitor entries name.
static void exitFrameMonitors(TarvosaThreadContext* ct, int32_t frame) {
  // The count and the array are fetched again on each round, because popOwned changes the list.
  for (;;) {
    // Entries are pairs, the object at 2 * i and the frame index at 2 * i + 1. Entries with no
    // frame are stepped over, and the first one that names another frame ends the work: with
    // frames 40, 90, none, 90 and frame 90 popped, two monitors are exited and the one of frame 40
    // stays.
    int32_t count = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
    TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(ct);
    int32_t i = count - 1;
    while (i >= 0 && static_cast<int32_t>(entries[2 * i + 1]) == TARVOSA_NO_FRAME) i--;
    if (i < 0 || static_cast<int32_t>(entries[2 * i + 1]) != frame) return;
    TarvosaObject object = tarvosaGC_toBlock(entries[2 * i]);
    if (tarvosaMonitor_exit(ct, object) == 0)
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "could not exit monitor during pop frame");
    tarvosaMonitor_popOwned(ct, object, true);
  }
}

// Runs on the target thread and performs the pop that requestPopFrame recorded. Without a request
// the given value passes through unchanged; after a pop the result is 0, and -1 means the argument
// slots could not be determined, in which case nothing has been changed yet.
int32_t tarvosaJVMTI_handlePopFrame(int32_t value, TarvosaThreadContext* ct) {
  TarvosaJvmtiThreadRecord* record = tarvosaJVMTI_threadRecord(ct);
  if (!ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] || record == NULL) return value;
  int32_t frame = record->popFrame, caller = record->popCaller;
  TarvosaObject method = tarvosaFrame_method(ct, frame);
  int32_t maxLocals = tarvosaClass_methodMaxLocals(ct, method);
  int32_t arguments = tarvosaClass_methodArgSlots(ct, method);
  if (arguments < 0) return -1;
  // The slot count leaves out the receiver, which an instance method also takes from the caller's
  // operand stack.
  if (!(tarvosaClass_memberFlags(method) & ACC_STATIC)) arguments++;
  // Worked out while the popped frame is intact, since its link is part of the answer.
  int32_t length = invokeLength(ct, ct, caller, frame);
  exitFrameMonitors(ct, frame);
  ct->frameIndex = caller;
  // Brings the top down to just above the arguments, which are the first locals of the popped
  // frame and so become the caller's operands again. With frame 100, 6 locals and 2 argument slots
  // the new top is 96, leaving slots 94 and 95. They keep any values the callee stored in them.
  tarvosaInterpreter_dropSlots(ct, ct->stackTop - (frame - maxLocals + arguments));
  tarvosaInterpreter_loadMethodState(ct, tarvosaFrame_method(ct, caller));
  int32_t saved = static_cast<int32_t>(ct->stackBase[caller + TARVOSA_FRAME_SAVED_PC]);
  // The invoke is executed again: a saved pc of 12 with a 3-byte invoke restarts at 9.
  tarvosaInterpreter_setPc(ct, saved - length);
  // Cleared once the pop is complete, so the next call passes its value through and a new PopFrame
  // can be accepted.
  ct->jvmtiState[TARVOSA_JVMTI_POP_FRAME_REQUEST] = 0;
  return 0;
}

// ---- Local variables ---------------------------------------------------------------------------

// Type letters each family of functions accepts.
static const char OBJECT_TYPES[] = "L[";
// Booleans, bytes, chars and shorts live in a local as an int, so the int functions accept all
// five letters.
static const char INT_TYPES[] = "ZBCIS";
// This array and DOUBLE_TYPES are also recognised by address in locateLocal, to tell a local of
// two slots; callers must pass these very arrays, not equal strings.
static const char LONG_TYPES[] = "J";
static const char FLOAT_TYPES[] = "F";
static const char DOUBLE_TYPES[] = "D";

// Depth, slot and accepted describe the request; index and target are filled by locateLocal and
// mean something only after it succeeds. For long and double the value takes index and index + 1.
struct LocalQuery {
  jint depth, slot;
  const char* accepted;
  int32_t index;  // the local's index on the target's Java stack
  TarvosaThreadContext* target;
};

// The letter of the local's type at the frame's location; 0 when no table says.
static int32_t localType(TarvosaThreadContext* ct, TarvosaObject method, jlocation location,
                         int32_t slot) {
  // Slot 0 of an instance method is taken to be the receiver, so its type is known even without a
  // variable table.
  if (slot == 0 && !(tarvosaClass_memberFlags(method) & ACC_STATIC)) return 'L';
  TarvosaUTF8 name, descriptor;
  if (!tarvosaClass_findLocalVariable(ct, method, static_cast<int32_t>(location), slot, &name,
                                      &descriptor))
    return 0;
  return tarvosaUTF8_byteAt(ct, descriptor, 0);
}

static jvmtiError locateLocal(TarvosaThreadContext* ct, TarvosaObject, TarvosaThreadContext* target,
                              void* data) {
  LocalQuery* q = static_cast<LocalQuery*>(data);
  int32_t frame = 0;
  TarvosaObject method = NULL;
  jlocation location = -1;
  tarvosaJVMTI_findFrame(ct, target, q->depth, &frame, &method, &location);
  if (method == NULL) return JVMTI_ERROR_NO_MORE_FRAMES;
  if (tarvosaClass_memberFlags(method) & OPAQUE_METHOD_FLAGS) return JVMTI_ERROR_OPAQUE_FRAME;
  int32_t maxLocals = tarvosaClass_methodMaxLocals(ct, method);
  bool wide = q->accepted == LONG_TYPES || q->accepted == DOUBLE_TYPES;
  // A wide value needs its second slot inside the frame too: with 6 locals, slot 5 is valid for an
  // int but not for a long, whose last valid slot is 4.
  if (q->slot < 0 || q->slot + (wide ? 1 : 0) >= maxLocals) return JVMTI_ERROR_INVALID_SLOT;
  int32_t type = localType(ct, method, location, q->slot);
  // Without type information the access is allowed and the caller's choice of function stands;
  // only a known, different type is refused.
  if (type != 0 && strchr(q->accepted, type) == NULL) return JVMTI_ERROR_TYPE_MISMATCH;
  // The locals lie directly below the frame: with frame 100 and 6 locals they take 94 to 99, and
  // slot 2 is at 96.
  q->index = frame + q->slot - maxLocals;
  q->target = target;
  return JVMTI_ERROR_NONE;
}

// The common steps of the local-variable functions; then work runs in VM state on the slot.
typedef jvmtiError (*LocalWork)(TarvosaThreadContext* ct, LocalQuery* q, void* value);
static jvmtiError withLocal(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                            const char* accepted, LocalWork work, void* value) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_access_local_variables);
  if (depth < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error != JVMTI_ERROR_NONE) return error;
  LocalQuery q = {depth, slot, accepted, 0, NULL};
  // Finding the slot and working on it happen in one stay in VM state, so the index is not carried
  // through a return to native code. From here on each step is skipped after an error, and every
  // path reaches the enterNative below.
  tarvosaThread_leaveNative(ct);
  TarvosaObject object = NULL;
  TarvosaThreadContext* target = NULL;
  error = tarvosaJVMTI_liveThreadArgument(ct, thread, &object, &target);
  if (error == JVMTI_ERROR_NONE) error = locateLocal(ct, object, target, &q);
  if (error == JVMTI_ERROR_NONE) error = work(ct, &q, value);
  tarvosaThread_enterNative(ct);
  return error;
}

// Values travel as their bits: 4 bytes for int and float, 8 (low word first) for long and double.
static jvmtiError readWord(TarvosaThreadContext*, LocalQuery* q, void* value) {
  // The bits are copied, not converted, so one function serves int and float: a word of 0x3F800000
  // reads as 1.0 through GetLocalFloat.
  uint32_t bits = q->target->stackBase[q->index];
  memcpy(value, &bits, sizeof bits);
  return JVMTI_ERROR_NONE;
}
static jvmtiError readWide(TarvosaThreadContext*, LocalQuery* q, void* value) {
  // Both halves are widened to 64 bits before the shift; a low word of 1 and a high word of 2 give
  // 0x200000001.
  uint64_t low = q->target->stackBase[q->index], high = q->target->stackBase[q->index + 1];
  uint64_t bits = high << 32 | low;
  memcpy(value, &bits, sizeof bits);
  return JVMTI_ERROR_NONE;
}
static jvmtiError readObject(TarvosaThreadContext* ct, LocalQuery* q, void* value) {
  // When no table gives the type, the slot may hold a number instead of a reference, so the word
  // is checked before a local reference is made from it. A null reference passes through as NULL.
  TarvosaObject object = tarvosaGC_toBlock(q->target->stackBase[q->index]);
  if (object != NULL && tarvosaGC_checkObject(ct, object) != NULL)
    return JVMTI_ERROR_INVALID_OBJECT;
  *static_cast<jobject*>(value) = object == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, object);
  return JVMTI_ERROR_NONE;
}
// A primitive store also clears the slot's reference-map entry: no stale root stays behind.
static jvmtiError writeWord(TarvosaThreadContext*, LocalQuery* q, void* value) {
  uint32_t bits = 0;
  memcpy(&bits, value, sizeof bits);
  q->target->stackBase[q->index] = bits;
  q->target->refMap[q->index] = 0;
  return JVMTI_ERROR_NONE;
}
static jvmtiError writeWide(TarvosaThreadContext*, LocalQuery* q, void* value) {
  uint64_t bits = 0;
  memcpy(&bits, value, sizeof bits);
  // The low word goes to the lower index, matching readWide, and both reference-map entries are
  // cleared because either slot may have held an object before.
  q->target->stackBase[q->index] = static_cast<TarvosaWord>(bits);
  q->target->stackBase[q->index + 1] = static_cast<TarvosaWord>(bits >> 32);
  q->target->refMap[q->index] = 0;
  q->target->refMap[q->index + 1] = 0;
  return JVMTI_ERROR_NONE;
}
static jvmtiError writeObject(TarvosaThreadContext* ct, LocalQuery* q, void* value) {
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, *static_cast<jobject*>(value));
  // Checked before anything is stored, so a bad reference leaves the slot and its map entry as
  // they were.
  if (object != NULL && tarvosaGC_checkObject(ct, object) != NULL)
    return JVMTI_ERROR_INVALID_OBJECT;
  // The collector is told of the object before the stack refers to it, so that marking in progress
  // does not miss the new reference.
  tarvosaGC_shadeNullable(ct, object);
  q->target->stackBase[q->index] = tarvosaGC_toWord(object);
  // The map entry receives the same word as the slot, which marks the slot as holding a reference;
  // the primitive stores put 0 here instead.
  q->target->refMap[q->index] = tarvosaGC_toWord(object);
  return JVMTI_ERROR_NONE;
}

// Adds the null check that only the getters need. It comes before the phase and capability checks,
// so a NULL pointer is the error reported even where those would fail too.
static jvmtiError getLocal(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                           const char* accepted, LocalWork read, void* value) {
  if (value == NULL) return JVMTI_ERROR_NULL_POINTER;
  return withLocal(jenv, thread, depth, slot, accepted, read, value);
}

static jvmtiError JNICALL GetLocalObject(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                         jobject* value) {
  return getLocal(jenv, thread, depth, slot, OBJECT_TYPES, readObject, value);
}
static jvmtiError JNICALL GetLocalInstance(jvmtiEnv* jenv, jthread thread, jint depth,
                                           jobject* value) {
  // Reads slot 0, where an instance method keeps its receiver, through the same path as
  // GetLocalObject.
  return getLocal(jenv, thread, depth, 0, OBJECT_TYPES, readObject, value);
}
static jvmtiError JNICALL GetLocalInt(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                      jint* value) {
  return getLocal(jenv, thread, depth, slot, INT_TYPES, readWord, value);
}
static jvmtiError JNICALL GetLocalLong(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                       jlong* value) {
  return getLocal(jenv, thread, depth, slot, LONG_TYPES, readWide, value);
}
static jvmtiError JNICALL GetLocalFloat(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                        jfloat* value) {
  return getLocal(jenv, thread, depth, slot, FLOAT_TYPES, readWord, value);
}
static jvmtiError JNICALL GetLocalDouble(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                         jdouble* value) {
  return getLocal(jenv, thread, depth, slot, DOUBLE_TYPES, readWide, value);
}
static jvmtiError JNICALL SetLocalObject(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                         jobject value) {
  // The setters take their value as a parameter and pass its address, which is never null, so they
  // go straight to withLocal.
  return withLocal(jenv, thread, depth, slot, OBJECT_TYPES, writeObject, &value);
}
static jvmtiError JNICALL SetLocalInt(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                      jint value) {
  return withLocal(jenv, thread, depth, slot, INT_TYPES, writeWord, &value);
}
static jvmtiError JNICALL SetLocalLong(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                       jlong value) {
  return withLocal(jenv, thread, depth, slot, LONG_TYPES, writeWide, &value);
}
static jvmtiError JNICALL SetLocalFloat(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                        jfloat value) {
  return withLocal(jenv, thread, depth, slot, FLOAT_TYPES, writeWord, &value);
}
static jvmtiError JNICALL SetLocalDouble(jvmtiEnv* jenv, jthread thread, jint depth, jint slot,
                                         jdouble value) {
  return withLocal(jenv, thread, depth, slot, DOUBLE_TYPES, writeWide, &value);
}

// Sets only the entries for the functions defined above and leaves the rest of the table alone.
// The stack-trace functions call each other through this table, along with GetThreadState and
// GetAllThreads, so those entries must be in place as well before an agent uses them.
void tarvosaJVMTI_fillFrameFunctions(jvmtiInterface_1* t) {
  t->PopFrame = PopFrame;
  t->NotifyFramePop = NotifyFramePop;
  t->GetFrameCount = GetFrameCount;
  t->GetFrameLocation = GetFrameLocation;
  t->GetStackTrace = GetStackTrace;
  t->GetThreadListStackTraces = GetThreadListStackTraces;
  t->GetAllStackTraces = GetAllStackTraces;
  t->GetLocalObject = GetLocalObject;
  t->GetLocalInstance = GetLocalInstance;
  t->GetLocalInt = GetLocalInt;
  t->GetLocalLong = GetLocalLong;
  t->GetLocalFloat = GetLocalFloat;
  t->GetLocalDouble = GetLocalDouble;
  t->SetLocalObject = SetLocalObject;
  t->SetLocalInt = SetLocalInt;
  t->SetLocalLong = SetLocalLong;
  t->SetLocalFloat = SetLocalFloat;
  t->SetLocalDouble = SetLocalDouble;
}
