// Breakpoints: the breakpoint opcode written over the instruction at a location, the opcode it
// replaced kept in a VM-wide record with the environments that set it. Every version of a
// method that shares its jmethodID is patched and restored together. The list, the records
// and every patch change under the breakpoint monitor, in VM state.
#include "jvmti_internal.h"
#include "tarvosa/class.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread_life.h"

// Requests to set or clear a breakpoint run through changeBreakpoint: checkLocation turns down a
// bad id or location, the shared monitor is taken, and setBreakpoint or clearBreakpoint then works
// on one linked list headed in tarvosaJVMTI_state. A record stands for one location of one method
// identity and carries a node per environment, so the opcode is patched when the record is made
// and restored when its last node goes. The remaining entry points look up a record, mask the
// patches in a copy of the bytecode, or drop the records of a class.
constexpr int32_t OP_BREAKPOINT = 202;

// Passes the address of the state's slot, so the monitor is made on first use. The answer can be
// NULL, and each caller here tests for that before entering it.
static TarvosaObject breakpointMonitor(TarvosaThreadContext* ct) {
  return tarvosaJVMTI_lazyMonitor(ct, &tarvosaJVMTI_state.breakpointMonitor);
}

// Records are matched by this identity and not by method pointer, because two versions of one
// method are different objects that share an id.
static jmethodID identityOf(TarvosaObject method) { return tarvosaJNI_methodToID(method); }

// Writes value at location in the method and in every other version of it that the class still
// lists under the same identity.
static void patchVersions(TarvosaObject method, int32_t location, int32_t value) {
  // The version in hand is written even when it is no longer the one its identity resolves to; the
  // second write then covers the current version, if there is one and it is another object.
  tarvosaClass_setBytecodeAt(method, location, value);
  TarvosaObject current = tarvosaJNI_methodFromID(identityOf(method));
  if (current != NULL && current != method) tarvosaClass_setBytecodeAt(current, location, value);
}

// Must run under the monitor. On a match *link receives the address of the pointer that leads to
// the record, which may be the list head itself, so the caller can unlink without a second walk.
// Without a match *link is left as it was.
static TarvosaJvmtiBreakpoint* findRecord(TarvosaThreadContext* ct, TarvosaObject method,
                                          int32_t location, TarvosaJvmtiBreakpoint*** link) {
  TarvosaJvmtiBreakpoint** at = &tarvosaJVMTI_state.breakpoints;
  for (; *at != NULL; at = &(*at)->next) {
    tarvosaScheduler_poll(ct);
    TarvosaJvmtiBreakpoint* b = *at;
    if (b->location == location && identityOf(b->method) == identityOf(method)) {
      if (link != NULL) *link = at;
      return b;
    }
  }
  return NULL;
}

void* tarvosaJVMTI_findBreakpoint(TarvosaThreadContext* ct, int32_t location,
                                  TarvosaObject method) {
  TarvosaObject monitor = breakpointMonitor(ct);
  if (monitor == NULL) return NULL;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiBreakpoint* b = findRecord(ct, method, location, NULL);
  tarvosaMonitor_exitChecked(ct, monitor);
  return b;
}

void tarvosaJVMTI_hideBreakpoints(TarvosaThreadContext* ct, TarvosaObject method, uint8_t* code,
                                  int32_t length) {
  TarvosaObject monitor = breakpointMonitor(ct);
  if (monitor == NULL) return;
  tarvosaMonitor_enterChecked(ct, monitor);
  // Only the caller's copy changes; the method itself keeps its patches. The length test keeps the
  // write inside the copy. With a record at location 7 that replaced opcode 42, code[7] goes from
  // 202 back to 42.
  for (TarvosaJvmtiBreakpoint* b = tarvosaJVMTI_state.breakpoints; b != NULL; b = b->next) {
    if (b->location < length && identityOf(b->method) == identityOf(method))
      code[b->location] = static_cast<uint8_t>(b->replacedOpcode);
  }
  tarvosaMonitor_exitChecked(ct, monitor);
}

// Unlinks the record at *link, writes its opcode back and frees it with its nodes.
static void removeRecord(TarvosaJvmtiBreakpoint** link) {
  TarvosaJvmtiBreakpoint* b = *link;
  *link = b->next;
  // The opcode goes back while b is still allocated, since the method, location and opcode are
  // read from it. Each node's next pointer is likewise read before that node is freed.
  patchVersions(b->method, b->location, b->replacedOpcode);
  while (b->environments != NULL) {
    TarvosaJvmtiBreakpointEnv* node = b->environments;
    b->environments = node->next;
    tarvosaJVMTI_free(node);
  }
  tarvosaJVMTI_free(b);
}

void tarvosaJVMTI_clearClassBreakpoints(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject monitor = breakpointMonitor(ct);
  if (monitor == NULL) return;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiBreakpoint** link = &tarvosaJVMTI_state.breakpoints;
  while (*link != NULL) {
    tarvosaScheduler_poll(ct);
    // removeRecord stores the following record in *link, so the link advances only when nothing
    // was removed; advancing after a removal would skip a record.
    if (tarvosaClass_memberClass((*link)->method) == cls) removeRecord(link);
    else link = &(*link)->next;
  }
  tarvosaMonitor_exitChecked(ct, monitor);
}

// A new record with the location patched; image code is copied to the heap first. NULL when
// memory is short, with nothing patched.
static TarvosaJvmtiBreakpoint* newRecord(TarvosaThreadContext* ct, TarvosaObject method,
                                         int32_t location, int32_t codeLength) {
  TarvosaJvmtiBreakpoint* b = static_cast<TarvosaJvmtiBreakpoint*>(
      tarvosaJVMTI_allocZeroed(sizeof(TarvosaJvmtiBreakpoint)));
  if (b == NULL) return NULL;
  // The copy is made only for an image method that has no bytecode object yet. It comes before the
  // record is linked, so a failure has just the record to free.
  if ((tarvosaClass_memberFlags(method) & ACC_IN_IMAGE) &&
      tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) == NULL &&
      tarvosaClassReader_copyMethodCodeFromROM2RAM(ct, method, codeLength) != 0) {
    tarvosaJVMTI_free(b);
    return NULL;
  }
  b->method = method;
  b->location = location;
  // Read before patchVersions writes the location. In the other order 202 would be kept as the
  // replaced opcode, and clearing the breakpoint would write the breakpoint back.
  b->replacedOpcode = tarvosaClass_bytecodeAt(ct, method, location);
  b->next = tarvosaJVMTI_state.breakpoints;
  tarvosaJVMTI_state.breakpoints = b;
  patchVersions(method, location, OP_BREAKPOINT);
  return b;
}

static bool hasEnvironment(const TarvosaJvmtiBreakpoint* b, const TarvosaJvmtiEnv* env) {
  for (TarvosaJvmtiBreakpointEnv* n = b->environments; n != NULL; n = n->next) {
    if (n->environment == env) return true;
  }
  return false;
}

// In VM state under the monitor.
static jvmtiError setBreakpoint(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                                TarvosaObject method, int32_t location, int32_t codeLength) {
  TarvosaJvmtiBreakpoint* b = findRecord(ct, method, location, NULL);
  // A second environment at the same location joins the existing record, so the replaced opcode is
  // not read again from a location that is already patched.
  if (b != NULL && hasEnvironment(b, env)) return JVMTI_ERROR_DUPLICATE;
  if (b == NULL && (b = newRecord(ct, method, location, codeLength)) == NULL)
    return JVMTI_ERROR_OUT_OF_MEMORY;
  // The record is the VM's: its nodes come from the tool heap too, never from Allocate.
  TarvosaJvmtiBreakpointEnv* node = static_cast<TarvosaJvmtiBreakpointEnv*>(
      tarvosaJVMTI_allocZeroed(sizeof(TarvosaJvmtiBreakpointEnv)));
  if (node == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  node->environment = env;
  node->next = b->environments;
  b->environments = node;
  return JVMTI_ERROR_NONE;
}

static jvmtiError clearBreakpoint(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                                  TarvosaObject method, int32_t location) {
  TarvosaJvmtiBreakpoint** link = NULL;
  TarvosaJvmtiBreakpoint* b = findRecord(ct, method, location, &link);
  if (b == NULL) return JVMTI_ERROR_NOT_FOUND;
  TarvosaJvmtiBreakpointEnv** at = &b->environments;
  while (*at != NULL && (*at)->environment != env) at = &(*at)->next;
  // A breakpoint set only by other environments counts as not found for this one, and theirs stays
  // in place.
  if (*at == NULL) return JVMTI_ERROR_NOT_FOUND;
  TarvosaJvmtiBreakpointEnv* node = *at;
  *at = node->next;
  tarvosaJVMTI_free(node);
  // The link found above is still good here because the monitor has been held since the search.
  // While another environment's node remains, the opcode stays patched.
  if (b->environments == NULL) removeRecord(link);
  return JVMTI_ERROR_NONE;
}

// The common steps of both functions; 0 with *done when there is no bytecode to patch.
static jvmtiError checkLocation(jvmtiEnv* jenv, TarvosaThreadContext** ct, jmethodID id,
                                jlocation location, int32_t* codeLength, bool* done) {
  *done = false;
  jvmtiError error = tarvosaJVMTI_enter(jenv, ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE && id == NULL) error = JVMTI_ERROR_INVALID_METHODID;
  // The capability is read only after the entry check passed, since that check vouches for the
  // environment.
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_generate_breakpoint_events);
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaObject method = tarvosaJNI_methodFromID(id);
  tarvosaThread_leaveNative(*ct);
  jlocation start = 0, end = 0;
  // A code-entry method ends with success and no change. Native methods and methods without code
  // get their error from tarvosaJVMTI_methodLocation.
  if (tarvosaClass_memberFlags(method) & ACC_TARVOSA_CODE_ENTRY) *done = true;
  else error = tarvosaJVMTI_methodLocation(*ct, method, &start, &end);
  *codeLength = static_cast<int32_t>(end + 1);
  tarvosaThread_enterNative(*ct);
  // The end is inclusive: for five bytes of code start is 0 and end is 4, so location 4 is
  // accepted and 5 is refused.
  if (error == JVMTI_ERROR_NONE && !*done && (location < start || location > end))
    error = JVMTI_ERROR_INVALID_LOCATION;
  return error;
}

typedef jvmtiError (*BreakpointChange)(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                                       TarvosaObject method, int32_t location, int32_t codeLength);

static jvmtiError changeBreakpoint(jvmtiEnv* jenv, jmethodID id, jlocation location,
                                   BreakpointChange change) {
  TarvosaThreadContext* ct = NULL;
  int32_t codeLength = 0;
  bool done = false;
  jvmtiError error = checkLocation(jenv, &ct, id, location, &codeLength, &done);
  if (error != JVMTI_ERROR_NONE || done) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject monitor = breakpointMonitor(ct);
  if (monitor == NULL) {
    error = JVMTI_ERROR_OUT_OF_MEMORY;
  } else {
    tarvosaMonitor_enterChecked(ct, monitor);
    // The id is resolved afresh under the monitor, since the thread was back in native state after
    // checkLocation looked at the method.
    error = change(ct, tarvosaJVMTI_envOf(jenv), tarvosaJNI_methodFromID(id),
                   static_cast<int32_t>(location), codeLength);
    tarvosaMonitor_exitChecked(ct, monitor);
  }
  tarvosaThread_enterNative(ct);
  return error;
}

// Gives clearBreakpoint the signature of BreakpointChange; the code length matters only when image
// code has to be copied for a new record.
static jvmtiError clearChange(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject method,
                              int32_t location, int32_t) {
  return clearBreakpoint(ct, env, method, location);
}

static jvmtiError JNICALL SetBreakpoint(jvmtiEnv* jenv, jmethodID method, jlocation location) {
  return changeBreakpoint(jenv, method, location, setBreakpoint);
}

static jvmtiError JNICALL ClearBreakpoint(jvmtiEnv* jenv, jmethodID method, jlocation location) {
  return changeBreakpoint(jenv, method, location, clearChange);
}

void tarvosaJVMTI_fillBreakpointFunctions(jvmtiInterface_1* t) {
  t->SetBreakpoint = SetBreakpoint;
  t->ClearBreakpoint = ClearBreakpoint;
}
