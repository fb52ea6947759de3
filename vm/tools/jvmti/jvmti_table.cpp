// The function table jvmtiInterface_1: its 155 slots in JVMTI 1.2 order. Every slot holds a
// function: an implemented one from its family's file, one that answers
// JVMTI_ERROR_MUST_POSSESS_CAPABILITY because no environment can hold the capability it needs,
// one that reports "not implemented", or a reserved slot.
#include "jvmti_internal.h"
#include "tarvosa/print.h"

jvmtiInterface_1 tarvosaJVMTI_functions;

static jvmtiError JNICALL reserved(jvmtiEnv*) { return JVMTI_ERROR_INTERNAL; }

// A slot with a fixed answer, of the slot's own type; a line above 0 marks a function not
// implemented, whose message names that line of this file.
template <jvmtiError Answer, int Line, typename F>
struct Fixed;
template <jvmtiError Answer, int Line, typename... A>
struct Fixed<Answer, Line, jvmtiError(JNICALL*)(jvmtiEnv*, A...)> {
  static jvmtiError JNICALL call(jvmtiEnv*, A...) {
    if (Line > 0)
      tarvosaPrint_stderr(NULL, "jvmti: called, but not implemented: %s %i\n", __FILE__, Line);
    return Answer;
  }
};

// The capability the slot needs is outside the potential set: the answer whatever the arguments.
#define SLOT_MUST_POSSESS(name) \
  t->name = Fixed<JVMTI_ERROR_MUST_POSSESS_CAPABILITY, 0, decltype(t->name)>::call
#define SLOT_NOT_IMPLEMENTED(name) \
  t->name = Fixed<JVMTI_ERROR_INTERNAL, __LINE__, decltype(t->name)>::call

static void fillReserved(jvmtiInterface_1* t) {
  void* r = reinterpret_cast<void*>(reserved);
  t->reserved1 = t->reserved3 = t->reserved40 = t->reserved67 = r;
  t->reserved94 = t->reserved95 = t->reserved96 = t->reserved97 = t->reserved98 = r;
  t->reserved99 = t->reserved105 = t->reserved113 = r;
  t->reserved117 = t->reserved118 = t->reserved119 = t->reserved141 = r;
}

static void fillMustPossess(jvmtiInterface_1* t) {
  SLOT_MUST_POSSESS(StopThread);
  SLOT_MUST_POSSESS(InterruptThread);
  SLOT_MUST_POSSESS(SetFieldAccessWatch);
  SLOT_MUST_POSSESS(ClearFieldAccessWatch);
  SLOT_MUST_POSSESS(SetFieldModificationWatch);
  SLOT_MUST_POSSESS(ClearFieldModificationWatch);
  SLOT_MUST_POSSESS(GetObjectMonitorUsage);
  SLOT_MUST_POSSESS(SetNativeMethodPrefix);
  SLOT_MUST_POSSESS(SetNativeMethodPrefixes);
  SLOT_MUST_POSSESS(ForceEarlyReturnObject);
  SLOT_MUST_POSSESS(ForceEarlyReturnInt);
  SLOT_MUST_POSSESS(ForceEarlyReturnLong);
  SLOT_MUST_POSSESS(ForceEarlyReturnFloat);
  SLOT_MUST_POSSESS(ForceEarlyReturnDouble);
  SLOT_MUST_POSSESS(ForceEarlyReturnVoid);
  SLOT_MUST_POSSESS(GenerateEvents);
  SLOT_MUST_POSSESS(GetCurrentThreadCpuTimerInfo);
  SLOT_MUST_POSSESS(GetCurrentThreadCpuTime);
  SLOT_MUST_POSSESS(GetThreadCpuTimerInfo);
  SLOT_MUST_POSSESS(RetransformClasses);
}

static void fillNotImplemented(jvmtiInterface_1* t) {
  SLOT_NOT_IMPLEMENTED(IterateOverObjectsReachableFromObject);
  SLOT_NOT_IMPLEMENTED(IterateOverReachableObjects);
  SLOT_NOT_IMPLEMENTED(IterateOverHeap);
  SLOT_NOT_IMPLEMENTED(IterateOverInstancesOfClass);
  SLOT_NOT_IMPLEMENTED(SetJNIFunctionTable);
  SLOT_NOT_IMPLEMENTED(GetJNIFunctionTable);
  SLOT_NOT_IMPLEMENTED(GetExtensionFunctions);
  SLOT_NOT_IMPLEMENTED(GetExtensionEvents);
  SLOT_NOT_IMPLEMENTED(SetExtensionEventCallback);
  SLOT_NOT_IMPLEMENTED(GetErrorName);
  SLOT_NOT_IMPLEMENTED(GetTimerInfo);
  SLOT_NOT_IMPLEMENTED(GetTime);
  SLOT_NOT_IMPLEMENTED(RelinquishCapabilities);
  SLOT_NOT_IMPLEMENTED(GetAvailableProcessors);
  SLOT_NOT_IMPLEMENTED(GetEnvironmentLocalStorage);
  SLOT_NOT_IMPLEMENTED(SetEnvironmentLocalStorage);
  SLOT_NOT_IMPLEMENTED(AddToBootstrapClassLoaderSearch);
  SLOT_NOT_IMPLEMENTED(SetVerboseFlag);
}

void tarvosaJVMTI_buildFunctionTable() {
  jvmtiInterface_1* t = &tarvosaJVMTI_functions;
  fillReserved(t);
  fillMustPossess(t);
  fillNotImplemented(t);
  t->GetThreadCpuTime = Fixed<JVMTI_ERROR_INTERNAL, 0, decltype(t->GetThreadCpuTime)>::call;
  t->AddToSystemClassLoaderSearch = Fixed<JVMTI_ERROR_CLASS_LOADER_UNSUPPORTED, 0,
                                          decltype(t->AddToSystemClassLoaderSearch)>::call;
  tarvosaJVMTI_fillEnvFunctions(t);
  tarvosaJVMTI_fillThreadFunctions(t);
  tarvosaJVMTI_fillThreadGroupFunctions(t);
  tarvosaJVMTI_fillMonitorFunctions(t);
  tarvosaJVMTI_fillTagFunctions(t);
  tarvosaJVMTI_fillHeapFunctions(t);
  tarvosaJVMTI_fillPropertyFunctions(t);
  tarvosaJVMTI_fillClassFunctions(t);
  tarvosaJVMTI_fillFrameFunctions(t);
  tarvosaJVMTI_fillBreakpointFunctions(t);
  tarvosaJVMTI_fillRedefineFunctions(t);
  tarvosaJVMTI_fillConstantPoolFunctions(t);
}
