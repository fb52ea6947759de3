// JNI function tables, the frame every JNI function runs in (checked-mode tests and the
// native-state boundary), the fatal JNI reports, and method IDs.
#include "jni_core.h"

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <utility>

#include "tarvosa/dumps.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/print.h"
#include "tarvosa/vm.h"

static_assert(sizeof(JNINativeInterface_) == 233 * sizeof(void*), "JNI 1.6 table layout");
static_assert(sizeof(jvalue) == 8, "a jvalue is one 64-bit word");

// Slots 0-3 are reserved; the functions run from 4 to the table's end.
constexpr int32_t FIRST_FUNCTION_SLOT = 4;
constexpr int32_t TABLE_SLOTS = sizeof(JNINativeInterface_) / sizeof(void*);

// ---- Not-implemented traps ----------------------------------------------------------------
// A slot that no group filled gets a trap that names it, so a call stops with a report
// instead of jumping to 0. Each trap is called through another function type: it reads none
// of its arguments.

template <int32_t Slot>
[[noreturn]] static void notImplementedTrap() {
  tarvosaError_fatal(TARVOSA_FATAL_NYI, "JNI function in slot %d not yet implemented", Slot);
}

template <int32_t... Slots>
static void fillTraps(void** slots, std::integer_sequence<int32_t, Slots...>) {
  static void (*const traps[])() = {notImplementedTrap<Slots>...};
  for (int32_t i = FIRST_FUNCTION_SLOT; i < TABLE_SLOTS; i++)
    if (slots[i] == NULL) slots[i] = reinterpret_cast<void*>(traps[i]);
}

static void buildTable(JNINativeInterface_* table, int32_t checked) {
  tarvosaJNI_fillCoreFunctions(table, checked);
  tarvosaJNI_fillCallFunctions(table, checked);
  tarvosaJNI_fillFieldFunctions(table, checked);
  tarvosaJNI_fillStringFunctions(table, checked);
  tarvosaJNI_fillArrayFunctions(table, checked);
  tarvosaJNI_fillClassFunctions(table, checked);
  fillTraps(reinterpret_cast<void**>(table), std::make_integer_sequence<int32_t, TABLE_SLOTS>());
}

const JNINativeInterface_* tarvosaJNI_getFunctions() {
  static JNINativeInterface_ table = [] {
    JNINativeInterface_ t = {};
    buildTable(&t, 0);
    return t;
  }();
  return &table;
}

const JNINativeInterface_* tarvosaJNI_getCheckedFunctions() {
  static JNINativeInterface_ table = [] {
    JNINativeInterface_ t = {};
    buildTable(&t, 1);
    return t;
  }();
  return &table;
}

// ---- Fatal reports ------------------------------------------------------------------------

// Ends the process with status 1. Nothing else of the VM runs after a failed JNI check.
[[noreturn]] static void endWithStatus1() {
  fflush(stdout);
  fflush(stderr);
  _exit(1);
}

void tarvosaJNI_fatal(TarvosaThreadContext* ct, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tarvosaPrint_vstderr(ct, format, args);
  va_end(args);
  tarvosaMisc_dumpThread(ct, ct);
  endWithStatus1();
}

void tarvosaJNI_checkFailed(TarvosaThreadContext*, const char* message) {
  fprintf(stderr, "FATAL ERROR in native method: %s\n", message);
  endWithStatus1();
}

// The env's thread is not the caller: the caller holds no CPU and owns no record, so the
// report uses plain stream output only and changes no state.
[[noreturn]] static void foreignThread() {
  fputs("FATAL ERROR in native method: Using JNIEnv in non-Java thread\n", stderr);
  endWithStatus1();
}

// ---- The frame of a JNI function ----------------------------------------------------------

int32_t tarvosaJNI_checked(TarvosaThreadContext* ct) { return ct->vm->config.checkJNI != 0; }

TarvosaThreadContext* tarvosaJNI_enter(JNIEnv* env, int32_t exceptionTest) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  int32_t checked = tarvosaJNI_checked(ct);
  if (checked && tarvosaThread_getCurrent(ct->vm) != ct) foreignThread();
  tarvosaThread_leaveNative(ct);
  if (checked && exceptionTest && tarvosaException_isPending(ct))
    tarvosaJNI_fatal(ct, "FATAL ERROR in native method: JNI call made with exception pending.\n");
  return ct;
}

void tarvosaJNI_leave(TarvosaThreadContext* ct) { tarvosaThread_enterNative(ct); }

// ---- Method IDs ---------------------------------------------------------------------------

// The current wrapper: the method's own until a redefinition names a newer one.
jmethodID tarvosaJNI_methodToID(TarvosaObject method) {
  if (method == NULL) return NULL;
  TarvosaObject wrapper = tarvosaClass_methodWrapper(method);
  if (wrapper == NULL) return NULL;
  return reinterpret_cast<jmethodID>(tarvosaClass_objectAt(wrapper, TARVOSA_WRAPPER_SELF));
}

TarvosaObject tarvosaJNI_methodFromID(jmethodID id) {
  return tarvosaClass_wrapperMethod(reinterpret_cast<TarvosaObject>(id));
}

// ---- The core group's slots ---------------------------------------------------------------

static jint JNICALL GetVersion(JNIEnv*) { return JNI_VERSION_1_8; }

void tarvosaJNI_fillCoreFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(checked);
  table->GetVersion = GetVersion;
  tarvosaJNI_fillExceptionFunctions(table);
  tarvosaJNI_fillLocalRefFunctions(table);
  tarvosaJNI_fillGlobalRefFunctions(table);
}
