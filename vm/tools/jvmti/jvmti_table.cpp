// The function table jvmtiInterface_1: its 155 slots in JVMTI 1.2 order. Every slot holds a
// function: an implemented one from its family's file, one that answers
// JVMTI_ERROR_MUST_POSSESS_CAPABILITY because no environment can hold the capability it needs,
// one that reports "not implemented" (the functions of frames, breakpoints, classes and
// redefinition, which are built on this interface later, among them), or a reserved slot.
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
  SLOT_MUST_POSSESS(IsFieldSynthetic);
  SLOT_MUST_POSSESS(SetNativeMethodPrefix);
  SLOT_MUST_POSSESS(SetNativeMethodPrefixes);
  SLOT_MUST_POSSESS(IsMethodSynthetic);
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
  SLOT_MUST_POSSESS(GetConstantPool);
  SLOT_MUST_POSSESS(RetransformClasses);
}

static void fillNotImplemented(jvmtiInterface_1* t) {
  SLOT_NOT_IMPLEMENTED(GetFrameCount);
  SLOT_NOT_IMPLEMENTED(GetFrameLocation);
  SLOT_NOT_IMPLEMENTED(NotifyFramePop);
  SLOT_NOT_IMPLEMENTED(GetLocalObject);
  SLOT_NOT_IMPLEMENTED(GetLocalInt);
  SLOT_NOT_IMPLEMENTED(GetLocalLong);
  SLOT_NOT_IMPLEMENTED(GetLocalFloat);
  SLOT_NOT_IMPLEMENTED(GetLocalDouble);
  SLOT_NOT_IMPLEMENTED(SetLocalObject);
  SLOT_NOT_IMPLEMENTED(SetLocalInt);
  SLOT_NOT_IMPLEMENTED(SetLocalLong);
  SLOT_NOT_IMPLEMENTED(SetLocalFloat);
  SLOT_NOT_IMPLEMENTED(SetLocalDouble);
  SLOT_NOT_IMPLEMENTED(PopFrame);
  SLOT_NOT_IMPLEMENTED(GetThreadListStackTraces);
  SLOT_NOT_IMPLEMENTED(GetStackTrace);
  SLOT_NOT_IMPLEMENTED(SetBreakpoint);
  SLOT_NOT_IMPLEMENTED(ClearBreakpoint);
  SLOT_NOT_IMPLEMENTED(GetBytecodes);
  SLOT_NOT_IMPLEMENTED(GetClassSignature);
  SLOT_NOT_IMPLEMENTED(GetClassStatus);
  SLOT_NOT_IMPLEMENTED(GetSourceFileName);
  SLOT_NOT_IMPLEMENTED(GetClassModifiers);
  SLOT_NOT_IMPLEMENTED(GetClassMethods);
  SLOT_NOT_IMPLEMENTED(GetClassFields);
  SLOT_NOT_IMPLEMENTED(GetImplementedInterfaces);
  SLOT_NOT_IMPLEMENTED(IsInterface);
  SLOT_NOT_IMPLEMENTED(IsArrayClass);
  SLOT_NOT_IMPLEMENTED(GetClassLoader);
  SLOT_NOT_IMPLEMENTED(GetFieldName);
  SLOT_NOT_IMPLEMENTED(GetFieldModifiers);
  SLOT_NOT_IMPLEMENTED(GetMethodName);
  SLOT_NOT_IMPLEMENTED(GetMethodDeclaringClass);
  SLOT_NOT_IMPLEMENTED(GetMethodModifiers);
  SLOT_NOT_IMPLEMENTED(GetArgumentsSize);
  SLOT_NOT_IMPLEMENTED(GetLineNumberTable);
  SLOT_NOT_IMPLEMENTED(GetMethodLocation);
  SLOT_NOT_IMPLEMENTED(GetLocalVariableTable);
  SLOT_NOT_IMPLEMENTED(IsMethodNative);
  SLOT_NOT_IMPLEMENTED(GetLoadedClasses);
  SLOT_NOT_IMPLEMENTED(GetClassLoaderClasses);
  SLOT_NOT_IMPLEMENTED(GetSourceDebugExtension);
  SLOT_NOT_IMPLEMENTED(IsMethodObsolete);
  SLOT_NOT_IMPLEMENTED(GetClassVersionNumbers);
  SLOT_NOT_IMPLEMENTED(IsModifiableClass);
  SLOT_NOT_IMPLEMENTED(RedefineClasses);
  SLOT_NOT_IMPLEMENTED(GetFieldDeclaringClass);
  SLOT_NOT_IMPLEMENTED(GetMaxLocals);
  SLOT_NOT_IMPLEMENTED(GetAllStackTraces);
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
  SLOT_NOT_IMPLEMENTED(GetLocalInstance);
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
}
