// The natives of the image that this target lacks, which neither the VM nor a linked
// library defines: features of the class library that this target does not have, and
// natives of the VM's own classes not written yet. Each is exported under its JNI name
// (the long form for an overload) and makes UnsupportedOperationException "Native
// method <name> not implemented" pending. Written by scripts/lacking_natives.sh.
#include "tarvosa/jni_stubs.h"

// Sorted, each name once; each function below passes its own entry.
extern const char* const tarvosaLacking_names[] = {
    "Java_com_orvel_tarvosa_lang_CpuTime_nativeGetAccurateCpuTime",
    "Java_com_orvel_tarvosa_lang_CpuTime_nativeGetCpuRate",
    "Java_com_orvel_tarvosa_lang_Debug_dumpHeapUse0",
    "Java_com_orvel_tarvosa_lang_Debug_nativeDumpNativeStack",
    "Java_com_orvel_tarvosa_lang_Debug_nativeDumpProfile",
    "Java_com_orvel_tarvosa_lang_Debug_nativeDumpProfileViaNet",
    "Java_com_orvel_tarvosa_lang_Debug_nativeDumpStack",
    "Java_com_orvel_tarvosa_lang_Debug_nativeDumpStackOf",
    "Java_com_orvel_tarvosa_lang_Debug_nativeFillMethodList",
    "Java_com_orvel_tarvosa_lang_Debug_nativeForceTreeArrays",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetArrayDepth",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetExecutionTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetGarbageCollectionTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetInterpreterTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetMaxFreeRangeSize",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetMember",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfBlocks",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfFreeRanges",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetOwner",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetRawHighPrecisionTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetStartTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetSystemThreadId",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetThread",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetThreadNativePriority",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetThreadPoolSize",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetTotalExecutionTime",
    "Java_com_orvel_tarvosa_lang_Debug_nativeGetVMThreadId",
    "Java_com_orvel_tarvosa_lang_Debug_nativePrintStackTrace",
    "Java_com_orvel_tarvosa_lang_Debug_nativePrintTracedAllocs",
    "Java_com_orvel_tarvosa_lang_Debug_nativePrintWithTimeStamp",
    "Java_com_orvel_tarvosa_lang_Debug_nativeResetProfile",
    "Java_com_orvel_tarvosa_lang_Debug_nativeTraceEvent",
    "Java_com_orvel_tarvosa_lang_Debug_native_1getDebugLevel",
    "Java_com_orvel_tarvosa_lang_Debug_native_1printDebugGroups",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2D",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2F",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2I",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2J",
    "Java_com_orvel_tarvosa_lang_Debug_native_1print___3CII",
    "Java_com_orvel_tarvosa_lang_Debug_native_1println",
    "Java_com_orvel_tarvosa_lang_Debug_native_1setDebugGroups",
    "Java_com_orvel_tarvosa_lang_Debug_native_1setDebugLevel",
    "Java_com_orvel_tarvosa_lang_Debug_showReachability0",
    "Java_com_orvel_tarvosa_lang_Debug_showReferencesToClass0",
    "Java_com_orvel_tarvosa_lang_Debug_verify",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ANCESTORS_1ENTRIES",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ANCESTORS_1SIZE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY64_1ALIGNED",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1BODY_1SIZE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1ELEMENTS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1ELEMENTS_1IN_1HEADER",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1HEADER_1WORDS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1LENGTH_1DEPTH",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1ANCESTORS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1ELEMENT_1CLASS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1IMPLEMENTS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1INTERFACE_1ID",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1METHOD_1TABLE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1STATE_1AND_1ACCESS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1BYTE_1OFFSET",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1OFFSET",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_11",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_12",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_1R",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1CALLER_1FRAME",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1METHOD",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1PC_1OR_1LONGJMPBUF",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SIZE_1WITHOUT_1SYNC_1OBJECT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SIZE_1WITH_1SYNC_1OBJECT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SYNCCOUNT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SYNC_1OBJECT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_JAVA_1LANG_1THREAD_1PENDINGEXCEPTION",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_JNIReverseStubUsedClear",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_JNIStubUsedClear",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_JSR_1PC_1OFFSET",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1ACCESS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1CODE_1DATA",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1COMPILED_1CODE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_MONITOR_1ID_1POS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_MONITOR_1NEST_1POS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1HEADER_1SIZE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1JAVA_1CLASS",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1MASK",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1MASK_1UNSHIFTED",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1SHIFT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1SIZE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_TARVOSAGC_1HEAD_1COLOR",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_TARVOSA_1METHOD_1METHOD_1INDEX_1SHIFT",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_adrOfMemberDescriptor",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_adrOfObject",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_allocExecutableMemory",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolClass",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolField",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolInteger",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolMethod",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolString",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolTag",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolUtf8",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_changeMethodToInterpretedMode",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_changedMethodToCompiledMode",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_determineAdrOfSetjmp",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_exceptionTable",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_fieldByteOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_fieldOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_freeExecutableMemory",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_functionCall_1L_1IL",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_gcenvGreyList2Offset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_gcenvWhiteOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getAccessFlags",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getBlockSize",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getByteCode",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getByteCodeSize",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledCodeAddress",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledCodeSize",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledStubAddress",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getHelperFunction",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getPreemptedMethodByIndex",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getReverseStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_getSizeOfFreeExecutableMemory",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_grabMethods",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_hasReverseStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_initExecutableMemory",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_initializeProfiler",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_interfaceId",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_isNativeMethod",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_methodOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetFeatureName",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetMember",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetPreemptedMethod",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAddDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAddFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocJavaObject",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocMultiArray",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocSimpleArray",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCallFromCompiled",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckAssign",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckAssignment",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckJavaStackIntegrity",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCleanSavedRefs",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineClearRefsOnExc",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpDoubleModeG",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpDoubleModeL",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpFloatModeG",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpFloatModeL",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCompatibleClass",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCreateJBIFrame",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCreateLocalRef",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDebugBreak",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDiv32",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDiv64",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDivDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDivFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToInt",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToInt",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayByte",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayChar",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayInteger",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayRef",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayShort",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetClassAddress",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetInterfaceMethod",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineHaltNullPointerDetected",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIncrementBCCounter",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIncrementProfileElementCounter",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineInitializeClass",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIntToDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIntToFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsInvalidReference",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsNanDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsNanFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLoadBooleanArray",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLongToDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLongToFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMod32",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMod64",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineModDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineModFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMonitorEnter",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMonitorExit",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMul64",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMulDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMulFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineNegDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineNegFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePrint",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePrintInt32",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePropagateException",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineRemoveJBIFrame",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayByte",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayChar",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayInteger",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayLong",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayRef",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayShort",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJNIReverseStubUsed",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJNIStubUsed",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJump",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineShiftLongL",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineShiftLongR",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineStoreBooleanArray",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSubDouble",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSubFloat",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSyncPointFull",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTAE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTAIOOBE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTASE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTCCE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTNASE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTNPE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTSIOOBE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTSOE",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaGCfinishCompleteCycle",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaHalt",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaPropagateException2",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaSchedulerAttach",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaSchedulerDetach",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineThrowFromCompiled",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineUshiftLongR",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_performSampleOnPreemptedMethod",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_registerJBIReverseStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_registerJNIReverseStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_registerJNIStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_registerReverseStub",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_sizeOfJumpBuffer",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadCStackLimitOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadCalledMethodOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadFrameOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadJavaStackSizeOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadJavaThreadOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorContLocalsIndexOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorContLocalsOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorGCEnvOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadRescheduleOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadStackOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadStateOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadStateRunningConst",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_threadThreadOffset",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_uniqueClassLoaderID",
    "Java_com_orvel_tarvosa_lang_JitVmInterface_writeCode",
    "Java_com_orvel_tarvosa_lang_ProcessStream_close0",
    "Java_com_orvel_tarvosa_lang_ProcessStream_read0",
    "Java_com_orvel_tarvosa_lang_ProcessStream_read1",
    "Java_com_orvel_tarvosa_lang_ProcessStream_write0",
    "Java_com_orvel_tarvosa_lang_ProcessStream_write1",
    "Java_com_orvel_tarvosa_lang_Scheduler_interruptBlockingIO0",
    "Java_com_orvel_tarvosa_lang_Scheduler_microAdjustPriority0",
    "Java_com_orvel_tarvosa_lang_Scheduler_recordTo0",
    "Java_com_orvel_tarvosa_lang_Scheduler_recordUserEvent0",
    "Java_com_orvel_tarvosa_lang_Scheduler_setLeastEligible0",
    "Java_com_orvel_tarvosa_lang_Scheduler_setMaxIgnorePriority0",
    "Java_com_orvel_tarvosa_lang_Scheduler_setMaxNonStrictPriority0",
    "Java_com_orvel_tarvosa_lang_Scheduler_useStrictPriority0",
    "Java_com_sun_demo_jvmti_hprof_Tracker_nativeCallSite",
    "Java_com_sun_demo_jvmti_hprof_Tracker_nativeNewArray",
    "Java_com_sun_demo_jvmti_hprof_Tracker_nativeObjectInit",
    "Java_com_sun_demo_jvmti_hprof_Tracker_nativeReturnSite",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_abortRead",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_disposeReader",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_initJPEGImageReader",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_initReaderIDs",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_readImage",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_readImageHeader",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_resetLibraryState",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_resetReader",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_setOutColorSpace",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_setSource",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_abortWrite",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_disposeWriter",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_initJPEGImageWriter",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_initWriterIDs",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_resetWriter",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_setDest",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_writeImage",
    "Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_writeTables",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeFinishPainting",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeSetRangeValue",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeStartPainting",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1get_1gtk_1setting",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1arrow",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1background",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1box",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1box_1gap",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1check",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1expander",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1extension",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1flat_1box",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1focus",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1handle",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1hline",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1option",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1shadow",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1slider",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1vline",
    "Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1switch_1theme",
    "Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetClassValue",
    "Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetColorForState",
    "Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetPangoFontName",
    "Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetXThickness",
    "Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetYThickness",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_finish",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_getNextFile",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_getOption",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_getUnusedInput",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_initIDs",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_setOption",
    "Java_com_sun_java_util_jar_pack_NativeUnpack_start",
    "Java_com_sun_media_sound_DirectAudioDeviceProvider_nGetNumDevices",
    "Java_com_sun_media_sound_DirectAudioDeviceProvider_nNewDirectAudioDeviceInfo",
    "Java_com_sun_media_sound_DirectAudioDevice_nAvailable",
    "Java_com_sun_media_sound_DirectAudioDevice_nClose",
    "Java_com_sun_media_sound_DirectAudioDevice_nFlush",
    "Java_com_sun_media_sound_DirectAudioDevice_nGetBufferSize",
    "Java_com_sun_media_sound_DirectAudioDevice_nGetBytePosition",
    "Java_com_sun_media_sound_DirectAudioDevice_nGetFormats",
    "Java_com_sun_media_sound_DirectAudioDevice_nIsStillDraining",
    "Java_com_sun_media_sound_DirectAudioDevice_nOpen",
    "Java_com_sun_media_sound_DirectAudioDevice_nRead",
    "Java_com_sun_media_sound_DirectAudioDevice_nRequiresServicing",
    "Java_com_sun_media_sound_DirectAudioDevice_nService",
    "Java_com_sun_media_sound_DirectAudioDevice_nSetBytePosition",
    "Java_com_sun_media_sound_DirectAudioDevice_nStart",
    "Java_com_sun_media_sound_DirectAudioDevice_nStop",
    "Java_com_sun_media_sound_DirectAudioDevice_nWrite",
    "Java_com_sun_media_sound_MidiInDeviceProvider_nGetDescription",
    "Java_com_sun_media_sound_MidiInDeviceProvider_nGetName",
    "Java_com_sun_media_sound_MidiInDeviceProvider_nGetNumDevices",
    "Java_com_sun_media_sound_MidiInDeviceProvider_nGetVendor",
    "Java_com_sun_media_sound_MidiInDeviceProvider_nGetVersion",
    "Java_com_sun_media_sound_MidiInDevice_nClose",
    "Java_com_sun_media_sound_MidiInDevice_nGetMessages",
    "Java_com_sun_media_sound_MidiInDevice_nGetTimeStamp",
    "Java_com_sun_media_sound_MidiInDevice_nOpen",
    "Java_com_sun_media_sound_MidiInDevice_nStart",
    "Java_com_sun_media_sound_MidiInDevice_nStop",
    "Java_com_sun_media_sound_MidiOutDeviceProvider_nGetDescription",
    "Java_com_sun_media_sound_MidiOutDeviceProvider_nGetName",
    "Java_com_sun_media_sound_MidiOutDeviceProvider_nGetNumDevices",
    "Java_com_sun_media_sound_MidiOutDeviceProvider_nGetVendor",
    "Java_com_sun_media_sound_MidiOutDeviceProvider_nGetVersion",
    "Java_com_sun_media_sound_MidiOutDevice_nClose",
    "Java_com_sun_media_sound_MidiOutDevice_nGetTimeStamp",
    "Java_com_sun_media_sound_MidiOutDevice_nOpen",
    "Java_com_sun_media_sound_MidiOutDevice_nSendLongMessage",
    "Java_com_sun_media_sound_MidiOutDevice_nSendShortMessage",
    "Java_com_sun_media_sound_Platform_nGetExtraLibraries",
    "Java_com_sun_media_sound_Platform_nGetLibraryForFeature",
    "Java_com_sun_media_sound_Platform_nIsBigEndian",
    "Java_com_sun_media_sound_Platform_nIsSigned8",
    "Java_com_sun_media_sound_PortMixerProvider_nGetNumDevices",
    "Java_com_sun_media_sound_PortMixerProvider_nNewPortMixerInfo",
    "Java_com_sun_media_sound_PortMixer_nClose",
    "Java_com_sun_media_sound_PortMixer_nControlGetFloatValue",
    "Java_com_sun_media_sound_PortMixer_nControlGetIntValue",
    "Java_com_sun_media_sound_PortMixer_nControlSetFloatValue",
    "Java_com_sun_media_sound_PortMixer_nControlSetIntValue",
    "Java_com_sun_media_sound_PortMixer_nGetControls",
    "Java_com_sun_media_sound_PortMixer_nGetPortCount",
    "Java_com_sun_media_sound_PortMixer_nGetPortName",
    "Java_com_sun_media_sound_PortMixer_nGetPortType",
    "Java_com_sun_media_sound_PortMixer_nOpen",
    "Java_com_sun_security_auth_module_UnixSystem_getUnixInfo",
    "Java_java_awt_AWTEvent_initIDs",
    "Java_java_awt_AWTEvent_nativeSetSource",
    "Java_java_awt_Button_initIDs",
    "Java_java_awt_CheckboxMenuItem_initIDs",
    "Java_java_awt_Checkbox_initIDs",
    "Java_java_awt_Choice_initIDs",
    "Java_java_awt_Color_initIDs",
    "Java_java_awt_Component_initIDs",
    "Java_java_awt_Container_initIDs",
    "Java_java_awt_Cursor_finalizeImpl",
    "Java_java_awt_Cursor_initIDs",
    "Java_java_awt_Dialog_initIDs",
    "Java_java_awt_Dimension_initIDs",
    "Java_java_awt_Event_initIDs",
    "Java_java_awt_FileDialog_initIDs",
    "Java_java_awt_FontMetrics_initIDs",
    "Java_java_awt_Font_initIDs",
    "Java_java_awt_Frame_initIDs",
    "Java_java_awt_Insets_initIDs",
    "Java_java_awt_KeyboardFocusManager_initIDs",
    "Java_java_awt_Label_initIDs",
    "Java_java_awt_MenuBar_initIDs",
    "Java_java_awt_MenuComponent_initIDs",
    "Java_java_awt_MenuItem_initIDs",
    "Java_java_awt_Menu_initIDs",
    "Java_java_awt_Rectangle_initIDs",
    "Java_java_awt_ScrollPaneAdjustable_initIDs",
    "Java_java_awt_ScrollPane_initIDs",
    "Java_java_awt_Scrollbar_initIDs",
    "Java_java_awt_SplashScreen__1close",
    "Java_java_awt_SplashScreen__1getBounds",
    "Java_java_awt_SplashScreen__1getImageFileName",
    "Java_java_awt_SplashScreen__1getImageJarName",
    "Java_java_awt_SplashScreen__1getInstance",
    "Java_java_awt_SplashScreen__1getScaleFactor",
    "Java_java_awt_SplashScreen__1isVisible",
    "Java_java_awt_SplashScreen__1setImageData",
    "Java_java_awt_SplashScreen__1update",
    "Java_java_awt_TextArea_initIDs",
    "Java_java_awt_TextField_initIDs",
    "Java_java_awt_Toolkit_initIDs",
    "Java_java_awt_TrayIcon_initIDs",
    "Java_java_awt_Window_initIDs",
    "Java_java_awt_event_InputEvent_initIDs",
    "Java_java_awt_event_KeyEvent_initIDs",
    "Java_java_awt_event_MouseEvent_initIDs",
    "Java_java_awt_image_BufferedImage_initIDs",
    "Java_java_awt_image_ColorModel_initIDs",
    "Java_java_awt_image_ComponentSampleModel_initIDs",
    "Java_java_awt_image_IndexColorModel_initIDs",
    "Java_java_awt_image_Kernel_initIDs",
    "Java_java_awt_image_Raster_initIDs",
    "Java_java_awt_image_SampleModel_initIDs",
    "Java_java_awt_image_SinglePixelPackedSampleModel_initIDs",
    "Java_java_lang_Compiler_command",
    "Java_java_lang_Compiler_compileClass",
    "Java_java_lang_Compiler_compileClasses",
    "Java_java_lang_Compiler_disable",
    "Java_java_lang_Compiler_enable",
    "Java_java_lang_Compiler_initialize",
    "Java_java_lang_invoke_MethodHandle_invoke",
    "Java_java_lang_invoke_MethodHandle_invokeBasic",
    "Java_java_lang_invoke_MethodHandle_invokeExact",
    "Java_java_lang_invoke_MethodHandle_linkToInterface",
    "Java_java_lang_invoke_MethodHandle_linkToSpecial",
    "Java_java_lang_invoke_MethodHandle_linkToStatic",
    "Java_java_lang_invoke_MethodHandle_linkToVirtual",
    "Java_javax_realtime_MemoryArea_arrayElementsInHeaderInBytes",
    "Java_javax_realtime_MemoryArea_arrayWidthInBytes",
    "Java_javax_realtime_MemoryArea_checkAccess",
    "Java_javax_realtime_MemoryArea_clearMemoryArea",
    "Java_javax_realtime_MemoryArea_getAllocatedMemory",
    "Java_javax_realtime_MemoryArea_getMA",
    "Java_javax_realtime_MemoryArea_getMemoryAreaFromIndex",
    "Java_javax_realtime_MemoryArea_getMonitorControl",
    "Java_javax_realtime_MemoryArea_getPendingAIE",
    "Java_javax_realtime_MemoryArea_makeImmortal0",
    "Java_javax_realtime_MemoryArea_numBlocks",
    "Java_javax_realtime_MemoryArea_setDefaultMonitorCeilingPri",
    "Java_javax_realtime_MemoryArea_setMemoryBudgets",
    "Java_javax_realtime_MemoryArea_setMonitorControl",
    "Java_javax_realtime_MemoryArea_setPendingAIE",
    "Java_javax_realtime_MemoryArea_sizeOfImmortalMemory",
    "Java_javax_realtime_MemoryArea_sizeOfReferenceInBytes",
    "Java_javax_realtime_MemoryArea_strictRTSJ",
    "Java_javax_realtime_ScopedMemory_alloc",
    "Java_javax_realtime_ScopedMemory_free",
    "Java_javax_realtime_StackedMemory_createChild",
    "Java_javax_realtime_StackedMemory_freeChild",
    "Java_sun_awt_DebugSettings_setCTracingOn__Z",
    "Java_sun_awt_DebugSettings_setCTracingOn__ZLjava_lang_String_2",
    "Java_sun_awt_DebugSettings_setCTracingOn__ZLjava_lang_String_2I",
    "Java_sun_awt_DefaultMouseInfoPeer_fillPointWithCoords",
    "Java_sun_awt_DefaultMouseInfoPeer_isWindowUnderMouse",
    "Java_sun_awt_FcFontManager_getFontPathNative",
    "Java_sun_awt_FontDescriptor_initIDs",
    "Java_sun_awt_PlatformFont_initIDs",
    "Java_sun_awt_SunToolkit_closeSplashScreen",
    "Java_sun_awt_UNIXToolkit_check_1gtk",
    "Java_sun_awt_UNIXToolkit_get_1gtk_1version",
    "Java_sun_awt_UNIXToolkit_gtkCheckVersionImpl",
    "Java_sun_awt_UNIXToolkit_load_1gtk",
    "Java_sun_awt_UNIXToolkit_load_1gtk_1icon",
    "Java_sun_awt_UNIXToolkit_load_1stock_1icon",
    "Java_sun_awt_UNIXToolkit_nativeSync",
    "Java_sun_awt_UNIXToolkit_unload_1gtk",
    "Java_sun_awt_X11GraphicsConfig_createBackBuffer",
    "Java_sun_awt_X11GraphicsConfig_destroyBackBuffer",
    "Java_sun_awt_X11GraphicsConfig_dispose",
    "Java_sun_awt_X11GraphicsConfig_getNumColors",
    "Java_sun_awt_X11GraphicsConfig_getXResolution",
    "Java_sun_awt_X11GraphicsConfig_getYResolution",
    "Java_sun_awt_X11GraphicsConfig_init",
    "Java_sun_awt_X11GraphicsConfig_initIDs",
    "Java_sun_awt_X11GraphicsConfig_isTranslucencyCapable",
    "Java_sun_awt_X11GraphicsConfig_makeColorModel",
    "Java_sun_awt_X11GraphicsConfig_pGetBounds",
    "Java_sun_awt_X11GraphicsConfig_swapBuffers",
    "Java_sun_awt_X11GraphicsDevice_configDisplayMode",
    "Java_sun_awt_X11GraphicsDevice_enterFullScreenExclusive",
    "Java_sun_awt_X11GraphicsDevice_enumDisplayModes",
    "Java_sun_awt_X11GraphicsDevice_exitFullScreenExclusive",
    "Java_sun_awt_X11GraphicsDevice_getConfigColormap",
    "Java_sun_awt_X11GraphicsDevice_getConfigDepth",
    "Java_sun_awt_X11GraphicsDevice_getConfigVisualId",
    "Java_sun_awt_X11GraphicsDevice_getCurrentDisplayMode",
    "Java_sun_awt_X11GraphicsDevice_getDisplay",
    "Java_sun_awt_X11GraphicsDevice_getDoubleBufferVisuals",
    "Java_sun_awt_X11GraphicsDevice_getNumConfigs",
    "Java_sun_awt_X11GraphicsDevice_initIDs",
    "Java_sun_awt_X11GraphicsDevice_initXrandrExtension",
    "Java_sun_awt_X11GraphicsDevice_isDBESupported",
    "Java_sun_awt_X11GraphicsDevice_resetNativeData",
    "Java_sun_awt_X11GraphicsEnvironment_checkShmExt",
    "Java_sun_awt_X11GraphicsEnvironment_getDefaultScreenNum",
    "Java_sun_awt_X11GraphicsEnvironment_getDisplayString",
    "Java_sun_awt_X11GraphicsEnvironment_getNumScreens",
    "Java_sun_awt_X11GraphicsEnvironment_getXineramaCenterPoint",
    "Java_sun_awt_X11GraphicsEnvironment_initDisplay",
    "Java_sun_awt_X11GraphicsEnvironment_initGLX",
    "Java_sun_awt_X11GraphicsEnvironment_initXRender",
    "Java_sun_awt_X11GraphicsEnvironment_pRunningXinerama",
    "Java_sun_awt_X11InputMethod_disposeXIC",
    "Java_sun_awt_X11InputMethod_initIDs",
    "Java_sun_awt_X11InputMethod_isCompositionEnabledNative",
    "Java_sun_awt_X11InputMethod_resetXIC",
    "Java_sun_awt_X11InputMethod_setCompositionEnabledNative",
    "Java_sun_awt_X11InputMethod_turnoffStatusWindow",
    "Java_sun_awt_X11_GtkFileDialogPeer_initIDs",
    "Java_sun_awt_X11_GtkFileDialogPeer_quit",
    "Java_sun_awt_X11_GtkFileDialogPeer_run",
    "Java_sun_awt_X11_GtkFileDialogPeer_setBounds",
    "Java_sun_awt_X11_GtkFileDialogPeer_toFront",
    "Java_sun_awt_X11_XDesktopPeer_gnome_1url_1show",
    "Java_sun_awt_X11_XDesktopPeer_init",
    "Java_sun_awt_X11_XFontPeer_initIDs",
    "Java_sun_awt_X11_XInputMethod_adjustStatusWindow",
    "Java_sun_awt_X11_XInputMethod_createXICNative",
    "Java_sun_awt_X11_XInputMethod_openXIMNative",
    "Java_sun_awt_X11_XInputMethod_setXICFocusNative",
    "Java_sun_awt_X11_XRobotPeer_getRGBPixelsImpl",
    "Java_sun_awt_X11_XRobotPeer_keyPressImpl",
    "Java_sun_awt_X11_XRobotPeer_keyReleaseImpl",
    "Java_sun_awt_X11_XRobotPeer_loadNativeLibraries",
    "Java_sun_awt_X11_XRobotPeer_mouseMoveImpl",
    "Java_sun_awt_X11_XRobotPeer_mousePressImpl",
    "Java_sun_awt_X11_XRobotPeer_mouseReleaseImpl",
    "Java_sun_awt_X11_XRobotPeer_mouseWheelImpl",
    "Java_sun_awt_X11_XRobotPeer_setup",
    "Java_sun_awt_X11_XToolkit_awt_1output_1flush",
    "Java_sun_awt_X11_XToolkit_awt_1toolkit_1init",
    "Java_sun_awt_X11_XToolkit_getDefaultXColormap",
    "Java_sun_awt_X11_XToolkit_getEnv",
    "Java_sun_awt_X11_XToolkit_getNumberOfButtonsImpl",
    "Java_sun_awt_X11_XToolkit_getTrayIconDisplayTimeout",
    "Java_sun_awt_X11_XToolkit_initIDs",
    "Java_sun_awt_X11_XToolkit_nativeLoadSystemColors",
    "Java_sun_awt_X11_XToolkit_waitForEvents",
    "Java_sun_awt_X11_XToolkit_wakeup_1poll",
    "Java_sun_awt_X11_XWindowPeer_getJvmPID",
    "Java_sun_awt_X11_XWindowPeer_getLocalHostname",
    "Java_sun_awt_X11_XWindow_getAWTKeyCodeForKeySym",
    "Java_sun_awt_X11_XWindow_getKeySymForAWTKeyCode",
    "Java_sun_awt_X11_XWindow_getNativeColor",
    "Java_sun_awt_X11_XWindow_getTopWindow",
    "Java_sun_awt_X11_XWindow_getWMInsets",
    "Java_sun_awt_X11_XWindow_getWindowBounds",
    "Java_sun_awt_X11_XWindow_haveCurrentX11InputMethodInstance",
    "Java_sun_awt_X11_XWindow_initIDs",
    "Java_sun_awt_X11_XWindow_x11inputMethodLookupString",
    "Java_sun_awt_X11_XlibWrapper_CallErrorHandler",
    "Java_sun_awt_X11_XlibWrapper_DefaultScreen",
    "Java_sun_awt_X11_XlibWrapper_DisplayHeight",
    "Java_sun_awt_X11_XlibWrapper_DisplayHeightMM",
    "Java_sun_awt_X11_XlibWrapper_DisplayWidth",
    "Java_sun_awt_X11_XlibWrapper_DisplayWidthMM",
    "Java_sun_awt_X11_XlibWrapper_DoesBackingStore",
    "Java_sun_awt_X11_XlibWrapper_ExitSecondaryLoop",
    "Java_sun_awt_X11_XlibWrapper_GetProperty",
    "Java_sun_awt_X11_XlibWrapper_InternAtom",
    "Java_sun_awt_X11_XlibWrapper_IsKanaKeyboard",
    "Java_sun_awt_X11_XlibWrapper_IsKeypadKey",
    "Java_sun_awt_X11_XlibWrapper_IsSunKeyboard",
    "Java_sun_awt_X11_XlibWrapper_IsXsunKPBehavior",
    "Java_sun_awt_X11_XlibWrapper_PrintXErrorEvent",
    "Java_sun_awt_X11_XlibWrapper_RootWindow",
    "Java_sun_awt_X11_XlibWrapper_ScreenCount",
    "Java_sun_awt_X11_XlibWrapper_ScreenOfDisplay",
    "Java_sun_awt_X11_XlibWrapper_ServerVendor",
    "Java_sun_awt_X11_XlibWrapper_SetBitmapShape",
    "Java_sun_awt_X11_XlibWrapper_SetProperty",
    "Java_sun_awt_X11_XlibWrapper_SetRectangularShape",
    "Java_sun_awt_X11_XlibWrapper_SetToolkitErrorHandler",
    "Java_sun_awt_X11_XlibWrapper_SetZOrder",
    "Java_sun_awt_X11_XlibWrapper_VendorRelease",
    "Java_sun_awt_X11_XlibWrapper_XAllocColor",
    "Java_sun_awt_X11_XlibWrapper_XAllocSizeHints",
    "Java_sun_awt_X11_XlibWrapper_XAllocWMHints",
    "Java_sun_awt_X11_XlibWrapper_XBell",
    "Java_sun_awt_X11_XlibWrapper_XChangeActivePointerGrab",
    "Java_sun_awt_X11_XlibWrapper_XChangePropertyImpl",
    "Java_sun_awt_X11_XlibWrapper_XChangePropertyS",
    "Java_sun_awt_X11_XlibWrapper_XChangeWindowAttributes",
    "Java_sun_awt_X11_XlibWrapper_XClearWindow",
    "Java_sun_awt_X11_XlibWrapper_XCloseDisplay",
    "Java_sun_awt_X11_XlibWrapper_XConfigureWindow",
    "Java_sun_awt_X11_XlibWrapper_XConvertCase",
    "Java_sun_awt_X11_XlibWrapper_XConvertSelection",
    "Java_sun_awt_X11_XlibWrapper_XCreateBitmapFromData",
    "Java_sun_awt_X11_XlibWrapper_XCreateFontCursor",
    "Java_sun_awt_X11_XlibWrapper_XCreateGC",
    "Java_sun_awt_X11_XlibWrapper_XCreateImage",
    "Java_sun_awt_X11_XlibWrapper_XCreatePixmap",
    "Java_sun_awt_X11_XlibWrapper_XCreatePixmapCursor",
    "Java_sun_awt_X11_XlibWrapper_XCreateWindow",
    "Java_sun_awt_X11_XlibWrapper_XDeleteProperty",
    "Java_sun_awt_X11_XlibWrapper_XDestroyImage",
    "Java_sun_awt_X11_XlibWrapper_XDestroyWindow",
    "Java_sun_awt_X11_XlibWrapper_XDisplayString",
    "Java_sun_awt_X11_XlibWrapper_XEventsQueued",
    "Java_sun_awt_X11_XlibWrapper_XFilterEvent",
    "Java_sun_awt_X11_XlibWrapper_XFlush",
    "Java_sun_awt_X11_XlibWrapper_XFree",
    "Java_sun_awt_X11_XlibWrapper_XFreeCursor",
    "Java_sun_awt_X11_XlibWrapper_XFreeGC",
    "Java_sun_awt_X11_XlibWrapper_XFreeModifiermap",
    "Java_sun_awt_X11_XlibWrapper_XFreePixmap",
    "Java_sun_awt_X11_XlibWrapper_XGetAtomName",
    "Java_sun_awt_X11_XlibWrapper_XGetDefault",
    "Java_sun_awt_X11_XlibWrapper_XGetGeometry",
    "Java_sun_awt_X11_XlibWrapper_XGetIconSizes",
    "Java_sun_awt_X11_XlibWrapper_XGetInputFocus",
    "Java_sun_awt_X11_XlibWrapper_XGetModifierMapping",
    "Java_sun_awt_X11_XlibWrapper_XGetPointerMapping",
    "Java_sun_awt_X11_XlibWrapper_XGetSelectionOwner",
    "Java_sun_awt_X11_XlibWrapper_XGetVisualInfo",
    "Java_sun_awt_X11_XlibWrapper_XGetWMHints",
    "Java_sun_awt_X11_XlibWrapper_XGetWMNormalHints",
    "Java_sun_awt_X11_XlibWrapper_XGetWindowAttributes",
    "Java_sun_awt_X11_XlibWrapper_XGetWindowProperty",
    "Java_sun_awt_X11_XlibWrapper_XGrabKeyboard",
    "Java_sun_awt_X11_XlibWrapper_XGrabPointer",
    "Java_sun_awt_X11_XlibWrapper_XGrabServer",
    "Java_sun_awt_X11_XlibWrapper_XIconifyWindow",
    "Java_sun_awt_X11_XlibWrapper_XInternAtoms",
    "Java_sun_awt_X11_XlibWrapper_XKeycodeToKeysym",
    "Java_sun_awt_X11_XlibWrapper_XKeysymToKeycode",
    "Java_sun_awt_X11_XlibWrapper_XLowerWindow",
    "Java_sun_awt_X11_XlibWrapper_XMapRaised",
    "Java_sun_awt_X11_XlibWrapper_XMapWindow",
    "Java_sun_awt_X11_XlibWrapper_XMaskEvent",
    "Java_sun_awt_X11_XlibWrapper_XMaxRequestSize",
    "Java_sun_awt_X11_XlibWrapper_XMoveResizeWindow",
    "Java_sun_awt_X11_XlibWrapper_XMoveWindow",
    "Java_sun_awt_X11_XlibWrapper_XNextEvent",
    "Java_sun_awt_X11_XlibWrapper_XNextSecondaryLoopEvent",
    "Java_sun_awt_X11_XlibWrapper_XOpenDisplay",
    "Java_sun_awt_X11_XlibWrapper_XPeekEvent",
    "Java_sun_awt_X11_XlibWrapper_XPutBackEvent",
    "Java_sun_awt_X11_XlibWrapper_XPutImage",
    "Java_sun_awt_X11_XlibWrapper_XQueryBestCursor",
    "Java_sun_awt_X11_XlibWrapper_XQueryExtension",
    "Java_sun_awt_X11_XlibWrapper_XQueryKeymap",
    "Java_sun_awt_X11_XlibWrapper_XQueryPointer",
    "Java_sun_awt_X11_XlibWrapper_XQueryTree",
    "Java_sun_awt_X11_XlibWrapper_XRaiseWindow",
    "Java_sun_awt_X11_XlibWrapper_XRefreshKeyboardMapping",
    "Java_sun_awt_X11_XlibWrapper_XReparentWindow",
    "Java_sun_awt_X11_XlibWrapper_XResizeWindow",
    "Java_sun_awt_X11_XlibWrapper_XRestackWindows",
    "Java_sun_awt_X11_XlibWrapper_XScreenNumberOfScreen",
    "Java_sun_awt_X11_XlibWrapper_XSelectInput",
    "Java_sun_awt_X11_XlibWrapper_XSendEvent",
    "Java_sun_awt_X11_XlibWrapper_XSetCloseDownMode",
    "Java_sun_awt_X11_XlibWrapper_XSetErrorHandler",
    "Java_sun_awt_X11_XlibWrapper_XSetInputFocus",
    "Java_sun_awt_X11_XlibWrapper_XSetInputFocus2",
    "Java_sun_awt_X11_XlibWrapper_XSetLocaleModifiers",
    "Java_sun_awt_X11_XlibWrapper_XSetMinMaxHints",
    "Java_sun_awt_X11_XlibWrapper_XSetSelectionOwner",
    "Java_sun_awt_X11_XlibWrapper_XSetTransientFor",
    "Java_sun_awt_X11_XlibWrapper_XSetWMHints",
    "Java_sun_awt_X11_XlibWrapper_XSetWMNormalHints",
    "Java_sun_awt_X11_XlibWrapper_XSetWindowBackground",
    "Java_sun_awt_X11_XlibWrapper_XSetWindowBackgroundPixmap",
    "Java_sun_awt_X11_XlibWrapper_XShapeQueryExtension",
    "Java_sun_awt_X11_XlibWrapper_XSupportsLocale",
    "Java_sun_awt_X11_XlibWrapper_XSync",
    "Java_sun_awt_X11_XlibWrapper_XSynchronize",
    "Java_sun_awt_X11_XlibWrapper_XTextPropertyToStringList",
    "Java_sun_awt_X11_XlibWrapper_XTranslateCoordinates",
    "Java_sun_awt_X11_XlibWrapper_XUngrabKeyboard",
    "Java_sun_awt_X11_XlibWrapper_XUngrabPointer",
    "Java_sun_awt_X11_XlibWrapper_XUngrabServer",
    "Java_sun_awt_X11_XlibWrapper_XUnmapWindow",
    "Java_sun_awt_X11_XlibWrapper_XWindowEvent",
    "Java_sun_awt_X11_XlibWrapper_XdbeAllocateBackBufferName",
    "Java_sun_awt_X11_XlibWrapper_XdbeBeginIdiom",
    "Java_sun_awt_X11_XlibWrapper_XdbeDeallocateBackBufferName",
    "Java_sun_awt_X11_XlibWrapper_XdbeEndIdiom",
    "Java_sun_awt_X11_XlibWrapper_XdbeQueryExtension",
    "Java_sun_awt_X11_XlibWrapper_XdbeSwapBuffers",
    "Java_sun_awt_X11_XlibWrapper_XkbFreeKeyboard",
    "Java_sun_awt_X11_XlibWrapper_XkbGetEffectiveGroup",
    "Java_sun_awt_X11_XlibWrapper_XkbGetMap",
    "Java_sun_awt_X11_XlibWrapper_XkbGetUpdatedMap",
    "Java_sun_awt_X11_XlibWrapper_XkbKeycodeToKeysym",
    "Java_sun_awt_X11_XlibWrapper_XkbLibraryVersion",
    "Java_sun_awt_X11_XlibWrapper_XkbQueryExtension",
    "Java_sun_awt_X11_XlibWrapper_XkbSelectEventDetails",
    "Java_sun_awt_X11_XlibWrapper_XkbSelectEvents",
    "Java_sun_awt_X11_XlibWrapper_XkbSetDetectableAutoRepeat",
    "Java_sun_awt_X11_XlibWrapper_XkbTranslateKeyCode",
    "Java_sun_awt_X11_XlibWrapper_copyIntArray",
    "Java_sun_awt_X11_XlibWrapper_copyLongArray",
    "Java_sun_awt_X11_XlibWrapper_getAddress",
    "Java_sun_awt_X11_XlibWrapper_getScreenOfWindow",
    "Java_sun_awt_X11_XlibWrapper_getStringBytes",
    "Java_sun_awt_X11_XlibWrapper_memcpy",
    "Java_sun_awt_image_BufImgSurfaceData_initIDs",
    "Java_sun_awt_image_BufImgSurfaceData_initRaster",
    "Java_sun_awt_image_ByteComponentRaster_initIDs",
    "Java_sun_awt_image_BytePackedRaster_initIDs",
    "Java_sun_awt_image_DataBufferNative_getElem",
    "Java_sun_awt_image_DataBufferNative_setElem",
    "Java_sun_awt_image_GifImageDecoder_initIDs",
    "Java_sun_awt_image_GifImageDecoder_parseImage",
    "Java_sun_awt_image_ImageRepresentation_initIDs",
    "Java_sun_awt_image_ImageRepresentation_setDiffICM",
    "Java_sun_awt_image_ImageRepresentation_setICMpixels",
    "Java_sun_awt_image_ImagingLib_convolveBI",
    "Java_sun_awt_image_ImagingLib_convolveRaster",
    "Java_sun_awt_image_ImagingLib_init",
    "Java_sun_awt_image_ImagingLib_lookupByteBI",
    "Java_sun_awt_image_ImagingLib_lookupByteRaster",
    "Java_sun_awt_image_ImagingLib_transformBI",
    "Java_sun_awt_image_ImagingLib_transformRaster",
    "Java_sun_awt_image_IntegerComponentRaster_initIDs",
    "Java_sun_awt_image_JPEGImageDecoder_initIDs",
    "Java_sun_awt_image_JPEGImageDecoder_readImage",
    "Java_sun_awt_image_ShortComponentRaster_initIDs",
    "Java_sun_font_FileFontStrike__1getGlyphImageFromWindows",
    "Java_sun_font_FileFontStrike_initNative",
    "Java_sun_font_FontConfigManager_getFontConfig",
    "Java_sun_font_FontConfigManager_getFontConfigAASettings",
    "Java_sun_font_FontConfigManager_getFontConfigVersion",
    "Java_sun_font_FreetypeFontScaler_createScalerContextNative",
    "Java_sun_font_FreetypeFontScaler_disposeNativeScaler",
    "Java_sun_font_FreetypeFontScaler_getFontMetricsNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphAdvanceNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphCodeNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphImageNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphMetricsNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphOutlineBoundsNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphOutlineNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphPointNative",
    "Java_sun_font_FreetypeFontScaler_getGlyphVectorOutlineNative",
    "Java_sun_font_FreetypeFontScaler_getLayoutTableCacheNative",
    "Java_sun_font_FreetypeFontScaler_getMissingGlyphCodeNative",
    "Java_sun_font_FreetypeFontScaler_getNumGlyphsNative",
    "Java_sun_font_FreetypeFontScaler_getUnitsPerEMNative",
    "Java_sun_font_FreetypeFontScaler_initIDs",
    "Java_sun_font_FreetypeFontScaler_initNativeScaler",
    "Java_sun_font_NativeFont_countGlyphs",
    "Java_sun_font_NativeFont_fontExists",
    "Java_sun_font_NativeFont_getFontMetrics",
    "Java_sun_font_NativeFont_getGlyphAdvance",
    "Java_sun_font_NativeFont_getGlyphImage",
    "Java_sun_font_NativeFont_getGlyphImageNoDefault",
    "Java_sun_font_NativeFont_haveBitmapFonts",
    "Java_sun_font_NativeStrikeDisposer_freeNativeScalerContext",
    "Java_sun_font_NativeStrike_createNullScalerContext",
    "Java_sun_font_NativeStrike_createScalerContext",
    "Java_sun_font_NativeStrike_getMaxGlyph",
    "Java_sun_font_NullFontScaler_getGlyphImage",
    "Java_sun_font_NullFontScaler_getNullScalerContext",
    "Java_sun_font_StrikeCache_freeIntMemory",
    "Java_sun_font_StrikeCache_freeIntPointer",
    "Java_sun_font_StrikeCache_freeLongMemory",
    "Java_sun_font_StrikeCache_freeLongPointer",
    "Java_sun_font_StrikeCache_getGlyphCacheDescription",
    "Java_sun_font_SunFontManager_initIDs",
    "Java_sun_font_SunLayoutEngine_initGVIDs",
    "Java_sun_font_SunLayoutEngine_nativeLayout",
    "Java_sun_font_X11TextRenderer_doDrawGlyphList",
    "Java_sun_instrument_InstrumentationImpl_appendToClassLoaderSearch0",
    "Java_sun_instrument_InstrumentationImpl_getAllLoadedClasses0",
    "Java_sun_instrument_InstrumentationImpl_getInitiatedClasses0",
    "Java_sun_instrument_InstrumentationImpl_getObjectSize0",
    "Java_sun_instrument_InstrumentationImpl_isModifiableClass0",
    "Java_sun_instrument_InstrumentationImpl_isRetransformClassesSupported0",
    "Java_sun_instrument_InstrumentationImpl_redefineClasses0",
    "Java_sun_instrument_InstrumentationImpl_retransformClasses0",
    "Java_sun_instrument_InstrumentationImpl_setHasRetransformableTransformers",
    "Java_sun_instrument_InstrumentationImpl_setNativeMethodPrefixes",
    "Java_sun_java2d_DefaultDisposerRecord_invokeNativeDispose",
    "Java_sun_java2d_Disposer_initIDs",
    "Java_sun_java2d_SurfaceData_initIDs",
    "Java_sun_java2d_SurfaceData_isOpaqueGray",
    "Java_sun_java2d_cmm_lcms_LCMS_colorConvert",
    "Java_sun_java2d_cmm_lcms_LCMS_createNativeTransform",
    "Java_sun_java2d_cmm_lcms_LCMS_freeTransform",
    "Java_sun_java2d_cmm_lcms_LCMS_getProfileDataNative",
    "Java_sun_java2d_cmm_lcms_LCMS_getProfileID",
    "Java_sun_java2d_cmm_lcms_LCMS_getProfileSizeNative",
    "Java_sun_java2d_cmm_lcms_LCMS_getTagNative",
    "Java_sun_java2d_cmm_lcms_LCMS_initLCMS",
    "Java_sun_java2d_cmm_lcms_LCMS_loadProfileNative",
    "Java_sun_java2d_cmm_lcms_LCMS_setTagDataNative",
    "Java_sun_java2d_jules_JulesAATileGenerator_freePixmanImgPtr",
    "Java_sun_java2d_jules_JulesAATileGenerator_rasterizeTrapezoidsNative",
    "Java_sun_java2d_jules_JulesPathBuf_tesselateFillNative",
    "Java_sun_java2d_jules_JulesPathBuf_tesselateStrokeNative",
    "Java_sun_java2d_loops_BlitBg_BlitBg",
    "Java_sun_java2d_loops_Blit_Blit",
    "Java_sun_java2d_loops_DrawGlyphListAA_DrawGlyphListAA",
    "Java_sun_java2d_loops_DrawGlyphListLCD_DrawGlyphListLCD",
    "Java_sun_java2d_loops_DrawGlyphList_DrawGlyphList",
    "Java_sun_java2d_loops_DrawLine_DrawLine",
    "Java_sun_java2d_loops_DrawParallelogram_DrawParallelogram",
    "Java_sun_java2d_loops_DrawPath_DrawPath",
    "Java_sun_java2d_loops_DrawPolygons_DrawPolygons",
    "Java_sun_java2d_loops_DrawRect_DrawRect",
    "Java_sun_java2d_loops_FillParallelogram_FillParallelogram",
    "Java_sun_java2d_loops_FillPath_FillPath",
    "Java_sun_java2d_loops_FillRect_FillRect",
    "Java_sun_java2d_loops_FillSpans_FillSpans",
    "Java_sun_java2d_loops_GraphicsPrimitiveMgr_initIDs",
    "Java_sun_java2d_loops_GraphicsPrimitiveMgr_registerNativeLoops",
    "Java_sun_java2d_loops_MaskBlit_MaskBlit",
    "Java_sun_java2d_loops_MaskFill_DrawAAPgram",
    "Java_sun_java2d_loops_MaskFill_FillAAPgram",
    "Java_sun_java2d_loops_MaskFill_MaskFill",
    "Java_sun_java2d_loops_ScaledBlit_Scale",
    "Java_sun_java2d_loops_TransformBlit_Transform",
    "Java_sun_java2d_loops_TransformHelper_Transform",
    "Java_sun_java2d_opengl_GLXGraphicsConfig_getGLXConfigInfo",
    "Java_sun_java2d_opengl_GLXGraphicsConfig_getOGLCapabilities",
    "Java_sun_java2d_opengl_GLXGraphicsConfig_initConfig",
    "Java_sun_java2d_opengl_GLXSurfaceData_initOps",
    "Java_sun_java2d_opengl_OGLContext_getOGLIdString",
    "Java_sun_java2d_opengl_OGLMaskFill_maskFill",
    "Java_sun_java2d_opengl_OGLRenderQueue_flushBuffer",
    "Java_sun_java2d_opengl_OGLRenderer_drawPoly",
    "Java_sun_java2d_opengl_OGLSurfaceData_getTextureID",
    "Java_sun_java2d_opengl_OGLSurfaceData_getTextureTarget",
    "Java_sun_java2d_opengl_OGLSurfaceData_initFBObject",
    "Java_sun_java2d_opengl_OGLSurfaceData_initFlipBackbuffer",
    "Java_sun_java2d_opengl_OGLSurfaceData_initTexture",
    "Java_sun_java2d_opengl_OGLTextRenderer_drawGlyphList",
    "Java_sun_java2d_pipe_BufferedMaskBlit_enqueueTile",
    "Java_sun_java2d_pipe_BufferedRenderPipe_fillSpans",
    "Java_sun_java2d_pipe_Region_initIDs",
    "Java_sun_java2d_pipe_ShapeSpanIterator_addSegment",
    "Java_sun_java2d_pipe_ShapeSpanIterator_appendPoly",
    "Java_sun_java2d_pipe_ShapeSpanIterator_closePath",
    "Java_sun_java2d_pipe_ShapeSpanIterator_curveTo",
    "Java_sun_java2d_pipe_ShapeSpanIterator_dispose",
    "Java_sun_java2d_pipe_ShapeSpanIterator_getNativeConsumer",
    "Java_sun_java2d_pipe_ShapeSpanIterator_getNativeIterator",
    "Java_sun_java2d_pipe_ShapeSpanIterator_getPathBox",
    "Java_sun_java2d_pipe_ShapeSpanIterator_initIDs",
    "Java_sun_java2d_pipe_ShapeSpanIterator_intersectClipBox",
    "Java_sun_java2d_pipe_ShapeSpanIterator_lineTo",
    "Java_sun_java2d_pipe_ShapeSpanIterator_moveTo",
    "Java_sun_java2d_pipe_ShapeSpanIterator_nextSpan",
    "Java_sun_java2d_pipe_ShapeSpanIterator_pathDone",
    "Java_sun_java2d_pipe_ShapeSpanIterator_quadTo",
    "Java_sun_java2d_pipe_ShapeSpanIterator_setNormalize",
    "Java_sun_java2d_pipe_ShapeSpanIterator_setOutputAreaXYXY",
    "Java_sun_java2d_pipe_ShapeSpanIterator_setRule",
    "Java_sun_java2d_pipe_ShapeSpanIterator_skipDownTo",
    "Java_sun_java2d_pipe_SpanClipRenderer_eraseTile",
    "Java_sun_java2d_pipe_SpanClipRenderer_fillTile",
    "Java_sun_java2d_pipe_SpanClipRenderer_initIDs",
    "Java_sun_java2d_x11_X11PMBlitBgLoops_nativeBlitBg",
    "Java_sun_java2d_x11_X11PMBlitLoops_nativeBlit",
    "Java_sun_java2d_x11_X11PMBlitLoops_updateBitmask",
    "Java_sun_java2d_x11_X11Renderer_XDoPath",
    "Java_sun_java2d_x11_X11Renderer_XDrawArc",
    "Java_sun_java2d_x11_X11Renderer_XDrawLine",
    "Java_sun_java2d_x11_X11Renderer_XDrawOval",
    "Java_sun_java2d_x11_X11Renderer_XDrawPoly",
    "Java_sun_java2d_x11_X11Renderer_XDrawRect",
    "Java_sun_java2d_x11_X11Renderer_XDrawRoundRect",
    "Java_sun_java2d_x11_X11Renderer_XFillArc",
    "Java_sun_java2d_x11_X11Renderer_XFillOval",
    "Java_sun_java2d_x11_X11Renderer_XFillPoly",
    "Java_sun_java2d_x11_X11Renderer_XFillRect",
    "Java_sun_java2d_x11_X11Renderer_XFillRoundRect",
    "Java_sun_java2d_x11_X11Renderer_XFillSpans",
    "Java_sun_java2d_x11_X11Renderer_devCopyArea",
    "Java_sun_java2d_x11_X11SurfaceData_XSetCopyMode",
    "Java_sun_java2d_x11_X11SurfaceData_XSetForeground",
    "Java_sun_java2d_x11_X11SurfaceData_XSetXorMode",
    "Java_sun_java2d_x11_X11SurfaceData_initIDs",
    "Java_sun_java2d_x11_X11SurfaceData_initSurface",
    "Java_sun_java2d_x11_X11SurfaceData_isDgaAvailable",
    "Java_sun_java2d_x11_X11SurfaceData_isShmPMAvailable",
    "Java_sun_java2d_x11_XSurfaceData_XCreateGC",
    "Java_sun_java2d_x11_XSurfaceData_XResetClip",
    "Java_sun_java2d_x11_XSurfaceData_XSetClip",
    "Java_sun_java2d_x11_XSurfaceData_XSetGraphicsExposures",
    "Java_sun_java2d_x11_XSurfaceData_flushNativeSurface",
    "Java_sun_java2d_x11_XSurfaceData_initOps",
    "Java_sun_java2d_x11_XSurfaceData_isDrawableValid",
    "Java_sun_java2d_x11_XSurfaceData_setInvalid",
    "Java_sun_java2d_xr_XIDGenerator_bufferXIDs",
    "Java_sun_java2d_xr_XRBackendNative_GCRectanglesNative",
    "Java_sun_java2d_xr_XRBackendNative_XRAddGlyphsNative",
    "Java_sun_java2d_xr_XRBackendNative_XRCreateLinearGradientPaintNative",
    "Java_sun_java2d_xr_XRBackendNative_XRCreateRadialGradientPaintNative",
    "Java_sun_java2d_xr_XRBackendNative_XRFreeGlyphsNative",
    "Java_sun_java2d_xr_XRBackendNative_XRSetClipNative",
    "Java_sun_java2d_xr_XRBackendNative_XRSetTransformNative",
    "Java_sun_java2d_xr_XRBackendNative_XRenderCompositeTextNative",
    "Java_sun_java2d_xr_XRBackendNative_XRenderCreateGlyphSetNative",
    "Java_sun_java2d_xr_XRBackendNative_XRenderRectanglesNative",
    "Java_sun_java2d_xr_XRBackendNative_copyArea",
    "Java_sun_java2d_xr_XRBackendNative_createGC",
    "Java_sun_java2d_xr_XRBackendNative_createPictureNative",
    "Java_sun_java2d_xr_XRBackendNative_createPixmap",
    "Java_sun_java2d_xr_XRBackendNative_freeGC",
    "Java_sun_java2d_xr_XRBackendNative_freePicture",
    "Java_sun_java2d_xr_XRBackendNative_freePixmap",
    "Java_sun_java2d_xr_XRBackendNative_initIDs",
    "Java_sun_java2d_xr_XRBackendNative_padBlitNative",
    "Java_sun_java2d_xr_XRBackendNative_putMaskNative",
    "Java_sun_java2d_xr_XRBackendNative_renderComposite",
    "Java_sun_java2d_xr_XRBackendNative_renderCompositeTrapezoidsNative",
    "Java_sun_java2d_xr_XRBackendNative_renderRectangle",
    "Java_sun_java2d_xr_XRBackendNative_setFilter",
    "Java_sun_java2d_xr_XRBackendNative_setGCExposures",
    "Java_sun_java2d_xr_XRBackendNative_setGCForeground",
    "Java_sun_java2d_xr_XRBackendNative_setGCMode",
    "Java_sun_java2d_xr_XRBackendNative_setPictureRepeat",
    "Java_sun_java2d_xr_XRMaskBlit_maskBlit",
    "Java_sun_java2d_xr_XRMaskFill_maskFill",
    "Java_sun_java2d_xr_XRSurfaceData_XRInitSurface",
    "Java_sun_java2d_xr_XRSurfaceData_freeXSDOPicture",
    "Java_sun_java2d_xr_XRSurfaceData_initIDs",
    "Java_sun_java2d_xr_XRSurfaceData_initXRPicture",
    "Java_sun_management_ClassLoadingImpl_setVerboseClass",
    "Java_sun_management_DiagnosticCommandImpl_executeDiagnosticCommand",
    "Java_sun_management_DiagnosticCommandImpl_getDiagnosticCommandInfo",
    "Java_sun_management_DiagnosticCommandImpl_getDiagnosticCommands",
    "Java_sun_management_DiagnosticCommandImpl_setNotificationEnabled",
    "Java_sun_management_FileSystemImpl_isAccessUserOnly0",
    "Java_sun_management_Flag_getAllFlagNames",
    "Java_sun_management_Flag_getFlags",
    "Java_sun_management_Flag_getInternalFlagCount",
    "Java_sun_management_Flag_initialize",
    "Java_sun_management_Flag_setBooleanValue",
    "Java_sun_management_Flag_setDoubleValue",
    "Java_sun_management_Flag_setLongValue",
    "Java_sun_management_Flag_setStringValue",
    "Java_sun_management_GarbageCollectorImpl_getCollectionCount",
    "Java_sun_management_GarbageCollectorImpl_getCollectionTime",
    "Java_sun_management_GarbageCollectorImpl_setNotificationEnabled",
    "Java_sun_management_GcInfoBuilder_fillGcAttributeInfo",
    "Java_sun_management_GcInfoBuilder_getLastGcInfo0",
    "Java_sun_management_GcInfoBuilder_getNumGcExtAttributes",
    "Java_sun_management_HotSpotDiagnostic_dumpHeap0",
    "Java_sun_management_HotspotThread_getInternalThreadCount",
    "Java_sun_management_HotspotThread_getInternalThreadTimes0",
    "Java_sun_management_MemoryImpl_getMemoryManagers0",
    "Java_sun_management_MemoryImpl_getMemoryPools0",
    "Java_sun_management_MemoryImpl_getMemoryUsage0",
    "Java_sun_management_MemoryImpl_setVerboseGC",
    "Java_sun_management_MemoryManagerImpl_getMemoryPools0",
    "Java_sun_management_MemoryPoolImpl_getCollectionUsage0",
    "Java_sun_management_MemoryPoolImpl_getMemoryManagers0",
    "Java_sun_management_MemoryPoolImpl_getPeakUsage0",
    "Java_sun_management_MemoryPoolImpl_getUsage0",
    "Java_sun_management_MemoryPoolImpl_resetPeakUsage0",
    "Java_sun_management_MemoryPoolImpl_setCollectionThreshold0",
    "Java_sun_management_MemoryPoolImpl_setPoolCollectionSensor",
    "Java_sun_management_MemoryPoolImpl_setPoolUsageSensor",
    "Java_sun_management_MemoryPoolImpl_setUsageThreshold0",
    "Java_sun_management_OperatingSystemImpl_getCommittedVirtualMemorySize0",
    "Java_sun_management_OperatingSystemImpl_getFreePhysicalMemorySize0",
    "Java_sun_management_OperatingSystemImpl_getFreeSwapSpaceSize0",
    "Java_sun_management_OperatingSystemImpl_getHostConfiguredCpuCount0",
    "Java_sun_management_OperatingSystemImpl_getHostOnlineCpuCount0",
    "Java_sun_management_OperatingSystemImpl_getHostTotalCpuTicks0",
    "Java_sun_management_OperatingSystemImpl_getMaxFileDescriptorCount0",
    "Java_sun_management_OperatingSystemImpl_getOpenFileDescriptorCount0",
    "Java_sun_management_OperatingSystemImpl_getProcessCpuLoad0",
    "Java_sun_management_OperatingSystemImpl_getProcessCpuTime0",
    "Java_sun_management_OperatingSystemImpl_getSingleCpuLoad0",
    "Java_sun_management_OperatingSystemImpl_getSystemCpuLoad0",
    "Java_sun_management_OperatingSystemImpl_getTotalPhysicalMemorySize0",
    "Java_sun_management_OperatingSystemImpl_getTotalSwapSpaceSize0",
    "Java_sun_management_OperatingSystemImpl_initialize0",
    "Java_sun_management_ThreadImpl_dumpThreads0",
    "Java_sun_management_ThreadImpl_findDeadlockedThreads0",
    "Java_sun_management_ThreadImpl_findMonitorDeadlockedThreads0",
    "Java_sun_management_ThreadImpl_getThreadAllocatedMemory0",
    "Java_sun_management_ThreadImpl_getThreadAllocatedMemory1",
    "Java_sun_management_ThreadImpl_getThreadInfo1",
    "Java_sun_management_ThreadImpl_getThreadTotalCpuTime0",
    "Java_sun_management_ThreadImpl_getThreadTotalCpuTime1",
    "Java_sun_management_ThreadImpl_getThreadUserCpuTime0",
    "Java_sun_management_ThreadImpl_getThreadUserCpuTime1",
    "Java_sun_management_ThreadImpl_getThreads",
    "Java_sun_management_ThreadImpl_getTotalThreadAllocatedMemory",
    "Java_sun_management_ThreadImpl_resetContentionTimes0",
    "Java_sun_management_ThreadImpl_resetPeakThreadCount0",
    "Java_sun_management_ThreadImpl_setThreadAllocatedMemoryEnabled0",
    "Java_sun_management_ThreadImpl_setThreadContentionMonitoringEnabled0",
    "Java_sun_management_ThreadImpl_setThreadCpuTimeEnabled0",
    "Java_sun_management_VMManagementImpl_getAvailableProcessors",
    "Java_sun_management_VMManagementImpl_getClassInitializationTime",
    "Java_sun_management_VMManagementImpl_getClassLoadingTime",
    "Java_sun_management_VMManagementImpl_getClassVerificationTime",
    "Java_sun_management_VMManagementImpl_getDaemonThreadCount",
    "Java_sun_management_VMManagementImpl_getInitializedClassCount",
    "Java_sun_management_VMManagementImpl_getLiveThreadCount",
    "Java_sun_management_VMManagementImpl_getLoadedClassSize",
    "Java_sun_management_VMManagementImpl_getMethodDataSize",
    "Java_sun_management_VMManagementImpl_getPeakThreadCount",
    "Java_sun_management_VMManagementImpl_getProcessId",
    "Java_sun_management_VMManagementImpl_getSafepointCount",
    "Java_sun_management_VMManagementImpl_getSafepointSyncTime",
    "Java_sun_management_VMManagementImpl_getStartupTime",
    "Java_sun_management_VMManagementImpl_getTotalApplicationNonStoppedTime",
    "Java_sun_management_VMManagementImpl_getTotalClassCount",
    "Java_sun_management_VMManagementImpl_getTotalCompileTime",
    "Java_sun_management_VMManagementImpl_getTotalSafepointTime",
    "Java_sun_management_VMManagementImpl_getTotalThreadCount",
    "Java_sun_management_VMManagementImpl_getUnloadedClassCount",
    "Java_sun_management_VMManagementImpl_getUnloadedClassSize",
    "Java_sun_management_VMManagementImpl_getUptime0",
    "Java_sun_management_VMManagementImpl_getVerboseClass",
    "Java_sun_management_VMManagementImpl_getVerboseGC",
    "Java_sun_management_VMManagementImpl_getVersion0",
    "Java_sun_management_VMManagementImpl_getVmArguments0",
    "Java_sun_management_VMManagementImpl_initOptionalSupportFields",
    "Java_sun_management_VMManagementImpl_isThreadAllocatedMemoryEnabled",
    "Java_sun_management_VMManagementImpl_isThreadContentionMonitoringEnabled",
    "Java_sun_management_VMManagementImpl_isThreadCpuTimeEnabled",
    "Java_sun_misc_MessageUtils_toStderr",
    "Java_sun_misc_MessageUtils_toStdout",
    "Java_sun_misc_NativeSignalHandler_handle0",
    "Java_sun_misc_URLClassPath_getLookupCacheForClassLoader",
    "Java_sun_misc_URLClassPath_knownToNotExist0",
    "Java_sun_nio_ch_Net_remoteInetAddress",
    "Java_sun_nio_ch_Net_remotePort",
    "Java_sun_nio_ch_sctp_SctpChannelImpl_checkConnect",
    "Java_sun_nio_ch_sctp_SctpChannelImpl_initIDs",
    "Java_sun_nio_ch_sctp_SctpChannelImpl_receive0",
    "Java_sun_nio_ch_sctp_SctpChannelImpl_send0",
    "Java_sun_nio_ch_sctp_SctpNet_bindx",
    "Java_sun_nio_ch_sctp_SctpNet_branch0",
    "Java_sun_nio_ch_sctp_SctpNet_close0",
    "Java_sun_nio_ch_sctp_SctpNet_connect0",
    "Java_sun_nio_ch_sctp_SctpNet_getInitMsgOption0",
    "Java_sun_nio_ch_sctp_SctpNet_getIntOption0",
    "Java_sun_nio_ch_sctp_SctpNet_getLocalAddresses0",
    "Java_sun_nio_ch_sctp_SctpNet_getPrimAddrOption0",
    "Java_sun_nio_ch_sctp_SctpNet_getRemoteAddresses0",
    "Java_sun_nio_ch_sctp_SctpNet_init",
    "Java_sun_nio_ch_sctp_SctpNet_listen0",
    "Java_sun_nio_ch_sctp_SctpNet_preClose0",
    "Java_sun_nio_ch_sctp_SctpNet_setInitMsgOption0",
    "Java_sun_nio_ch_sctp_SctpNet_setIntOption0",
    "Java_sun_nio_ch_sctp_SctpNet_setPeerPrimAddrOption0",
    "Java_sun_nio_ch_sctp_SctpNet_setPrimAddrOption0",
    "Java_sun_nio_ch_sctp_SctpNet_shutdown0",
    "Java_sun_nio_ch_sctp_SctpNet_socket0",
    "Java_sun_nio_ch_sctp_SctpServerChannelImpl_accept0",
    "Java_sun_nio_ch_sctp_SctpServerChannelImpl_initIDs",
    "Java_sun_print_CUPSPrinter_canConnect",
    "Java_sun_print_CUPSPrinter_getCupsDefaultPrinter",
    "Java_sun_print_CUPSPrinter_getCupsPort",
    "Java_sun_print_CUPSPrinter_getCupsServer",
    "Java_sun_print_CUPSPrinter_getMedia",
    "Java_sun_print_CUPSPrinter_getPageSizes",
    "Java_sun_print_CUPSPrinter_initIDs",
    "Java_sun_security_jgss_wrapper_GSSLibStub_acceptContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_acquireCred",
    "Java_sun_security_jgss_wrapper_GSSLibStub_canonicalizeName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_compareName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_deleteContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_displayName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_exportContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_exportName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getContextMech",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getContextName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getContextTime",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getCredName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getCredTime",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getCredUsage",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getMechPtr",
    "Java_sun_security_jgss_wrapper_GSSLibStub_getMic",
    "Java_sun_security_jgss_wrapper_GSSLibStub_importContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_importName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_indicateMechs",
    "Java_sun_security_jgss_wrapper_GSSLibStub_init",
    "Java_sun_security_jgss_wrapper_GSSLibStub_initContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_inquireContext",
    "Java_sun_security_jgss_wrapper_GSSLibStub_inquireNamesForMech",
    "Java_sun_security_jgss_wrapper_GSSLibStub_releaseCred",
    "Java_sun_security_jgss_wrapper_GSSLibStub_releaseName",
    "Java_sun_security_jgss_wrapper_GSSLibStub_unwrap",
    "Java_sun_security_jgss_wrapper_GSSLibStub_verifyMic",
    "Java_sun_security_jgss_wrapper_GSSLibStub_wrap",
    "Java_sun_security_jgss_wrapper_GSSLibStub_wrapSizeLimit",
    "Java_sun_security_krb5_Config_getWindowsDirectory",
    "Java_sun_security_krb5_Credentials_acquireDefaultNativeCreds",
    "Java_sun_security_krb5_SCDynamicStoreConfig_getKerberosConfig",
    "Java_sun_security_krb5_SCDynamicStoreConfig_installNotificationCallback",
    "Java_sun_security_smartcardio_PCSC_SCardBeginTransaction",
    "Java_sun_security_smartcardio_PCSC_SCardConnect",
    "Java_sun_security_smartcardio_PCSC_SCardControl",
    "Java_sun_security_smartcardio_PCSC_SCardDisconnect",
    "Java_sun_security_smartcardio_PCSC_SCardEndTransaction",
    "Java_sun_security_smartcardio_PCSC_SCardEstablishContext",
    "Java_sun_security_smartcardio_PCSC_SCardGetStatusChange",
    "Java_sun_security_smartcardio_PCSC_SCardListReaders",
    "Java_sun_security_smartcardio_PCSC_SCardStatus",
    "Java_sun_security_smartcardio_PCSC_SCardTransmit",
    "Java_sun_security_smartcardio_PlatformPCSC_initialize",
    "Java_sun_tracing_dtrace_JVM_activate0",
    "Java_sun_tracing_dtrace_JVM_defineClass0",
    "Java_sun_tracing_dtrace_JVM_dispose0",
    "Java_sun_tracing_dtrace_JVM_isEnabled0",
    "Java_sun_tracing_dtrace_JVM_isSupported0",
};
extern const int32_t tarvosaLacking_count = 1125;

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvel_tarvosa_lang_CpuTime_nativeGetAccurateCpuTime(
    JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[0]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_orvel_tarvosa_lang_CpuTime_nativeGetCpuRate(JNIEnv* env,
                                                                                        jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_dumpHeapUse0(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[2]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeDumpNativeStack(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[3]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeDumpProfile(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[4]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeDumpProfileViaNet(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[5]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeDumpStack(JNIEnv* env,
                                                                                    jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[6]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeDumpStackOf(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[7]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeFillMethodList(
    JNIEnv* env, jclass, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[8]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeForceTreeArrays(JNIEnv* env, jclass, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[9]);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetArrayDepth(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[10]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetExecutionTime(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[11]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetFreeRangeStats(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[12]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetGarbageCollectionTime(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[13]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetInterpreterTime(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[14]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetMaxFreeRangeSize(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[15]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetMember(JNIEnv* env,
                                                                                       jclass,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[16]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfBlocks(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[17]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetNumberOfFreeRanges(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[18]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetOwner(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[19]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetRawHighPrecisionTime(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[20]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetStartTime(JNIEnv* env,
                                                                                        jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[21]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetSystemThreadId(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[22]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetThread(JNIEnv* env,
                                                                                     jclass,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[23]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetThreadNativePriority(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[24]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetThreadPoolSize(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[25]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeGetTotalExecutionTime(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[26]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeGetVMThreadId(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[27]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativePrintStackTrace(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[28]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativePrintTracedAllocs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[29]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativePrintWithTimeStamp(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[30]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_nativeResetProfile(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[31]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_Debug_nativeTraceEvent(JNIEnv* env, jclass, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[32]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1getDebugLevel(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[33]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1printDebugGroups(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[34]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[35]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2D(JNIEnv* env, jclass, jobject,
                                                                      jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[36]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2F(JNIEnv* env, jclass, jobject,
                                                                      jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[37]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2I(JNIEnv* env, jclass, jobject,
                                                                      jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[38]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2J(JNIEnv* env, jclass, jobject,
                                                                      jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[39]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1print___3CII(JNIEnv* env, jclass, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[40]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_native_1println(JNIEnv* env,
                                                                                    jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[41]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1setDebugGroups(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[42]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_native_1setDebugLevel(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[43]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_showReachability0(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[44]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Debug_showReferencesToClass0(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[45]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_Debug_verify(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[46]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ANCESTORS_1ENTRIES(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[47]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ANCESTORS_1SIZE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[48]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY64_1ALIGNED(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[49]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1BODY_1SIZE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[50]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1ELEMENTS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[51]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1ELEMENTS_1IN_1HEADER(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[52]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1HEADER_1WORDS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[53]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_ARRAY_1LENGTH_1DEPTH(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[54]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1ANCESTORS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[55]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1ELEMENT_1CLASS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[56]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1IMPLEMENTS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[57]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1INTERFACE_1ID(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[58]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1METHOD_1TABLE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[59]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_CLASS_1STATE_1AND_1ACCESS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[60]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1BYTE_1OFFSET(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[61]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1OFFSET(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[62]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_11(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[63]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_12(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[64]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FIELD_1STATIC_1VALUE_1R(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[65]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1CALLER_1FRAME(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[66]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1METHOD(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[67]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1PC_1OR_1LONGJMPBUF(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[68]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SIZE_1WITHOUT_1SYNC_1OBJECT(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[69]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SIZE_1WITH_1SYNC_1OBJECT(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[70]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SYNCCOUNT(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[71]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_FRAME_1SYNC_1OBJECT(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[72]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_JAVA_1LANG_1THREAD_1PENDINGEXCEPTION(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[73]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_JNIReverseStubUsedClear(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[74]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_JNIStubUsedClear(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[75]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_JSR_1PC_1OFFSET(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[76]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1ACCESS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[77]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1CODE_1DATA(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[78]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_METHOD_1COMPILED_1CODE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[79]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_MONITOR_1ID_1POS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[80]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_MONITOR_1NEST_1POS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[81]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1HEADER_1SIZE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[82]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1JAVA_1CLASS(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[83]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[84]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1MASK(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[85]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1MASK_1UNSHIFTED(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[86]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1MONITOR_1SHIFT(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[87]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_OBJECT_1SIZE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[88]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_TARVOSAGC_1HEAD_1COLOR(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[89]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_TARVOSA_1METHOD_1METHOD_1INDEX_1SHIFT(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[90]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_adrOfMemberDescriptor(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[91]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_adrOfObject(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[92]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_allocExecutableMemory(JNIEnv* env, jclass, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[93]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolClass(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[94]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolDouble(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[95]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolField(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[96]);
  return 0;
}

extern "C" JNIEXPORT jfloat JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolFloat(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[97]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolInteger(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[98]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolLong(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject,
                                                                                        jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[99]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolMethod(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[100]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolString(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[101]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolTag(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject,
                                                                                      jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[102]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_cPoolUtf8(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[103]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_changeMethodToInterpretedMode(JNIEnv* env, jclass,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[104]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_changedMethodToCompiledMode(JNIEnv* env, jclass, jobject,
                                                                       jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[105]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_determineAdrOfSetjmp(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[106]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_exceptionTable(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[107]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_fieldByteOffset(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[108]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_fieldOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[109]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_freeExecutableMemory(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[110]);
}

extern "C" JNIEXPORT jlong JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_functionCall_1L_1IL(
    JNIEnv* env, jclass, jlong, jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[111]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_gcenvGreyList2Offset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[112]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_gcenvWhiteOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[113]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getAccessFlags(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[114]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getBlockSize(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[115]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getByteCode(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[116]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getByteCodeSize(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[117]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledCodeAddress(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[118]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledCodeSize(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[119]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getCompiledStubAddress(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[120]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getHelperFunction(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[121]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getPreemptedMethodByIndex(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[122]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getReverseStub(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[123]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_getSizeOfFreeExecutableMemory(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[124]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_grabMethods(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[125]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_hasReverseStub(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[126]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_initExecutableMemory(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[127]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_initializeProfiler(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[128]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_interfaceId(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[129]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_isNativeMethod(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[130]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_methodOffset(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[131]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetFeatureName(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[132]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetMember(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[133]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeGetPreemptedMethod(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[134]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAddDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[135]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAddFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[136]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocJavaObject(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[137]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocMultiArray(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[138]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineAllocSimpleArray(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[139]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCallFromCompiled(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[140]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckAssign(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[141]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckAssignment(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[142]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCheckJavaStackIntegrity(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[143]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCleanSavedRefs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[144]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineClearRefsOnExc(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[145]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpDoubleModeG(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[146]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpDoubleModeL(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[147]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpFloatModeG(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[148]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpFloatModeL(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[149]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCmpLong(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[150]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCompatibleClass(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[151]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCreateJBIFrame(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[152]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineCreateLocalRef(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[153]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDebugBreak(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[154]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDiv32(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[155]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDiv64(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[156]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDivDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[157]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDivFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[158]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[159]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToInt(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[160]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineDoubleToLong(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[161]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[162]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToInt(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[163]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineFloatToLong(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[164]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayByte(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[165]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayChar(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[166]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[167]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[168]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayInteger(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[169]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayLong(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[170]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayRef(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[171]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetArrayShort(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[172]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetClassAddress(JNIEnv* env, jclass,
                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[173]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineGetInterfaceMethod(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[174]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineHaltNullPointerDetected(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[175]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIncrementBCCounter(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[176]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIncrementProfileElementCounter(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[177]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineInitializeClass(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[178]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIntToDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[179]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIntToFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[180]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsInvalidReference(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[181]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsNanDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[182]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineIsNanFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[183]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLoadBooleanArray(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[184]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLongToDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[185]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineLongToFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[186]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMod32(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[187]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMod64(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[188]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineModDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[189]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineModFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[190]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMonitorEnter(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[191]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMonitorExit(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[192]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMul64(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[193]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMulDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[194]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineMulFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[195]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineNegDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[196]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineNegFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[197]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePrint(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[198]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePrintInt32(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[199]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutinePropagateException(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[200]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineRemoveJBIFrame(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[201]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayByte(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[202]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayChar(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[203]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[204]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[205]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayInteger(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[206]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayLong(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[207]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayRef(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[208]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetArrayShort(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[209]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJNIReverseStubUsed(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[210]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJNIStubUsed(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[211]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSetJump(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[212]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineShiftLongL(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[213]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineShiftLongR(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[214]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineStoreBooleanArray(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[215]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSubDouble(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[216]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSubFloat(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[217]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineSyncPointFull(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[218]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTAE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[219]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTAIOOBE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[220]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTASE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[221]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTCCE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[222]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTNASE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[223]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTNPE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[224]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTSIOOBE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[225]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTSOE(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[226]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaGCfinishCompleteCycle(JNIEnv* env,
                                                                                     jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[227]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaHalt(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[228]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaPropagateException2(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[229]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaSchedulerAttach(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[230]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineTarvosaSchedulerDetach(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[231]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineThrowFromCompiled(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[232]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_nativeRoutineUshiftLongR(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[233]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_performSampleOnPreemptedMethod(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[234]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_registerJBIReverseStub(
    JNIEnv* env, jclass, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[235]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_registerJNIReverseStub(
    JNIEnv* env, jclass, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[236]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_registerJNIStub(JNIEnv* env, jclass, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[237]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_JitVmInterface_registerReverseStub(
    JNIEnv* env, jclass, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[238]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_sizeOfJumpBuffer(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[239]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadCStackLimitOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[240]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadCalledMethodOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[241]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadFrameOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[242]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadJavaStackSizeOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[243]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadJavaThreadOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[244]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorContLocalsIndexOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[245]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorContLocalsOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[246]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadMutatorGCEnvOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[247]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadRescheduleOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[248]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadStackOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[249]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadStateOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[250]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadStateRunningConst(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[251]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_threadThreadOffset(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[252]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_uniqueClassLoaderID(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[253]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_JitVmInterface_writeCode(JNIEnv* env, jclass, jlong, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[254]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_ProcessStream_close0(JNIEnv* env,
                                                                                   jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[255]);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_ProcessStream_read0(JNIEnv* env,
                                                                                  jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[256]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_ProcessStream_read1(JNIEnv* env,
                                                                                  jclass, jint,
                                                                                  jobject, jint,
                                                                                  jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[257]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_ProcessStream_write0(JNIEnv* env,
                                                                                   jclass, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[258]);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvel_tarvosa_lang_ProcessStream_write1(JNIEnv* env,
                                                                                   jclass, jint,
                                                                                   jobject, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[259]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_interruptBlockingIO0(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[260]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_microAdjustPriority0(JNIEnv* env, jclass, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[261]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvel_tarvosa_lang_Scheduler_recordTo0(JNIEnv* env,
                                                                                  jclass, jobject,
                                                                                  jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[262]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_recordUserEvent0(JNIEnv* env, jclass, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[263]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_setLeastEligible0(JNIEnv* env, jclass, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[264]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_setMaxIgnorePriority0(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[265]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_setMaxNonStrictPriority0(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[266]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvel_tarvosa_lang_Scheduler_useStrictPriority0(JNIEnv* env, jclass, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[267]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_demo_jvmti_hprof_Tracker_nativeCallSite(JNIEnv* env,
                                                                                       jclass,
                                                                                       jobject,
                                                                                       jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[268]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_demo_jvmti_hprof_Tracker_nativeNewArray(JNIEnv* env,
                                                                                       jclass,
                                                                                       jobject,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[269]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_demo_jvmti_hprof_Tracker_nativeObjectInit(JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[270]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_demo_jvmti_hprof_Tracker_nativeReturnSite(JNIEnv* env, jclass, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[271]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_abortRead(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[272]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_disposeReader(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[273]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_initJPEGImageReader(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[274]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_initReaderIDs(
    JNIEnv* env, jclass, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[275]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_readImage(
    JNIEnv* env, jobject, jint, jlong, jobject, jint, jobject, jobject, jint, jint, jint, jint,
    jint, jint, jobject, jobject, jobject, jint, jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[276]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_readImageHeader(JNIEnv* env, jobject, jlong,
                                                                  jboolean, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[277]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_resetLibraryState(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[278]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_resetReader(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[279]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_setOutColorSpace(JNIEnv* env, jobject, jlong,
                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[280]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageReader_setSource(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[281]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_abortWrite(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[282]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_disposeWriter(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[283]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_initJPEGImageWriter(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[284]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_initWriterIDs(
    JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[285]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_resetWriter(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[286]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_setDest(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[287]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_writeImage(
    JNIEnv* env, jobject, jlong, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint,
    jobject, jboolean, jobject, jobject, jboolean, jboolean, jboolean, jint, jobject, jobject,
    jobject, jobject, jobject, jboolean, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[288]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_imageio_plugins_jpeg_JPEGImageWriter_writeTables(
    JNIEnv* env, jobject, jlong, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[289]);
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeFinishPainting(
    JNIEnv* env, jobject, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[290]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeSetRangeValue(
    JNIEnv* env, jobject, jint, jdouble, jdouble, jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[291]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_nativeStartPainting(JNIEnv* env, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[292]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1get_1gtk_1setting(JNIEnv* env, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[293]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1arrow(
    JNIEnv* env, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[294]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1background(JNIEnv* env, jobject, jint,
                                                                     jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[295]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1box(
    JNIEnv* env, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[296]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1box_1gap(JNIEnv* env, jobject, jint, jint,
                                                                   jint, jobject, jint, jint, jint,
                                                                   jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[297]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1check(
    JNIEnv* env, jobject, jint, jint, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[298]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1expander(JNIEnv* env, jobject, jint, jint,
                                                                   jobject, jint, jint, jint, jint,
                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[299]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1extension(JNIEnv* env, jobject, jint,
                                                                    jint, jint, jobject, jint, jint,
                                                                    jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[300]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1flat_1box(JNIEnv* env, jobject, jint,
                                                                    jint, jint, jobject, jint, jint,
                                                                    jint, jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[301]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1focus(
    JNIEnv* env, jobject, jint, jint, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[302]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1handle(
    JNIEnv* env, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[303]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1hline(
    JNIEnv* env, jobject, jint, jint, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[304]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1option(
    JNIEnv* env, jobject, jint, jint, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[305]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1shadow(
    JNIEnv* env, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[306]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1slider(
    JNIEnv* env, jobject, jint, jint, jint, jobject, jint, jint, jint, jint, jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[307]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1paint_1vline(
    JNIEnv* env, jobject, jint, jint, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[308]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKEngine_native_1switch_1theme(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[309]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetClassValue(JNIEnv* env, jclass, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[310]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetColorForState(
    JNIEnv* env, jclass, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[311]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetPangoFontName(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[312]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetXThickness(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[313]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_java_swing_plaf_gtk_GTKStyle_nativeGetYThickness(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[314]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_java_util_jar_pack_NativeUnpack_finish(JNIEnv* env,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[315]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_sun_java_util_jar_pack_NativeUnpack_getNextFile(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[316]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_java_util_jar_pack_NativeUnpack_getOption(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[317]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_java_util_jar_pack_NativeUnpack_getUnusedInput(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[318]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_java_util_jar_pack_NativeUnpack_initIDs(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[319]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_sun_java_util_jar_pack_NativeUnpack_setOption(JNIEnv* env, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[320]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_java_util_jar_pack_NativeUnpack_start(JNIEnv* env,
                                                                                      jobject,
                                                                                      jobject,
                                                                                      jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[321]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_DirectAudioDeviceProvider_nGetNumDevices(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[322]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_DirectAudioDeviceProvider_nNewDirectAudioDeviceInfo(JNIEnv* env, jclass,
                                                                             jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[323]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_media_sound_DirectAudioDevice_nAvailable(JNIEnv* env,
                                                                                        jclass,
                                                                                        jlong,
                                                                                        jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[324]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nClose(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[325]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nFlush(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[326]);
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_DirectAudioDevice_nGetBufferSize(JNIEnv* env, jclass, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[327]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_DirectAudioDevice_nGetBytePosition(
    JNIEnv* env, jclass, jlong, jboolean, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[328]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nGetFormats(
    JNIEnv* env, jclass, jint, jint, jboolean, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[329]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_sun_media_sound_DirectAudioDevice_nIsStillDraining(JNIEnv* env, jclass, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[330]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_DirectAudioDevice_nOpen(
    JNIEnv* env, jclass, jint, jint, jboolean, jint, jfloat, jint, jint, jint, jboolean, jboolean,
    jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[331]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_media_sound_DirectAudioDevice_nRead(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jobject, jint,
                                                                                   jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[332]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_sun_media_sound_DirectAudioDevice_nRequiresServicing(
    JNIEnv* env, jclass, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[333]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nService(JNIEnv* env,
                                                                                      jclass, jlong,
                                                                                      jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[334]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nSetBytePosition(
    JNIEnv* env, jclass, jlong, jboolean, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[335]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nStart(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[336]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_DirectAudioDevice_nStop(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[337]);
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_media_sound_DirectAudioDevice_nWrite(
    JNIEnv* env, jclass, jlong, jobject, jint, jint, jint, jfloat, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[338]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiInDeviceProvider_nGetDescription(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[339]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiInDeviceProvider_nGetName(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[340]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_MidiInDeviceProvider_nGetNumDevices(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[341]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiInDeviceProvider_nGetVendor(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[342]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiInDeviceProvider_nGetVersion(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[343]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiInDevice_nClose(JNIEnv* env, jobject,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[344]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiInDevice_nGetMessages(JNIEnv* env,
                                                                                     jobject,
                                                                                     jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[345]);
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_MidiInDevice_nGetTimeStamp(JNIEnv* env,
                                                                                       jobject,
                                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[346]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_MidiInDevice_nOpen(JNIEnv* env, jobject,
                                                                               jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[347]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiInDevice_nStart(JNIEnv* env, jobject,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[348]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiInDevice_nStop(JNIEnv* env, jobject,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[349]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiOutDeviceProvider_nGetDescription(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[350]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiOutDeviceProvider_nGetName(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[351]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_MidiOutDeviceProvider_nGetNumDevices(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[352]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiOutDeviceProvider_nGetVendor(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[353]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_MidiOutDeviceProvider_nGetVersion(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[354]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiOutDevice_nClose(JNIEnv* env,
                                                                                jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[355]);
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_MidiOutDevice_nGetTimeStamp(JNIEnv* env,
                                                                                        jobject,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[356]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_MidiOutDevice_nOpen(JNIEnv* env,
                                                                                jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[357]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_MidiOutDevice_nSendLongMessage(
    JNIEnv* env, jobject, jlong, jobject, jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[358]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_media_sound_MidiOutDevice_nSendShortMessage(JNIEnv* env, jobject, jlong, jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[359]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_Platform_nGetExtraLibraries(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[360]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_Platform_nGetLibraryForFeature(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[361]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_sun_media_sound_Platform_nIsBigEndian(JNIEnv* env,
                                                                                     jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[362]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_sun_media_sound_Platform_nIsSigned8(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[363]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_PortMixerProvider_nGetNumDevices(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[364]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_sun_media_sound_PortMixerProvider_nNewPortMixerInfo(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[365]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_PortMixer_nClose(JNIEnv* env, jclass,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[366]);
}

extern "C" JNIEXPORT jfloat JNICALL
Java_com_sun_media_sound_PortMixer_nControlGetFloatValue(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[367]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_com_sun_media_sound_PortMixer_nControlGetIntValue(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[368]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_media_sound_PortMixer_nControlSetFloatValue(JNIEnv* env, jclass, jlong, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[369]);
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_media_sound_PortMixer_nControlSetIntValue(JNIEnv* env, jclass, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[370]);
}

extern "C" JNIEXPORT void JNICALL Java_com_sun_media_sound_PortMixer_nGetControls(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[371]);
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_media_sound_PortMixer_nGetPortCount(JNIEnv* env,
                                                                                   jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[372]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_sun_media_sound_PortMixer_nGetPortName(JNIEnv* env,
                                                                                     jclass, jlong,
                                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[373]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_com_sun_media_sound_PortMixer_nGetPortType(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[374]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_com_sun_media_sound_PortMixer_nOpen(JNIEnv* env, jclass,
                                                                            jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[375]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_com_sun_security_auth_module_UnixSystem_getUnixInfo(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[376]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_AWTEvent_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[377]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_AWTEvent_nativeSetSource(JNIEnv* env, jobject,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[378]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Button_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[379]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_CheckboxMenuItem_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[380]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Checkbox_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[381]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Choice_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[382]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Color_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[383]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Component_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[384]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Container_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[385]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Cursor_finalizeImpl(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[386]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Cursor_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[387]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Dialog_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[388]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Dimension_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[389]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Event_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[390]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_FileDialog_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[391]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_FontMetrics_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[392]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Font_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[393]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Frame_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[394]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Insets_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[395]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_KeyboardFocusManager_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[396]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Label_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[397]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_MenuBar_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[398]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_MenuComponent_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[399]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_MenuItem_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[400]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Menu_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[401]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Rectangle_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[402]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_ScrollPaneAdjustable_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[403]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_ScrollPane_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[404]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Scrollbar_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[405]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_SplashScreen__1close(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[406]);
}

extern "C" JNIEXPORT jobject JNICALL Java_java_awt_SplashScreen__1getBounds(JNIEnv* env, jclass,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[407]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_awt_SplashScreen__1getImageFileName(JNIEnv* env,
                                                                                   jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[408]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_awt_SplashScreen__1getImageJarName(JNIEnv* env,
                                                                                  jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[409]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_java_awt_SplashScreen__1getInstance(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[410]);
  return 0;
}

extern "C" JNIEXPORT jfloat JNICALL Java_java_awt_SplashScreen__1getScaleFactor(JNIEnv* env, jclass,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[411]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_java_awt_SplashScreen__1isVisible(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[412]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_java_awt_SplashScreen__1setImageData(JNIEnv* env, jclass,
                                                                                jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[413]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_SplashScreen__1update(JNIEnv* env, jclass, jlong,
                                                                      jobject, jint, jint, jint,
                                                                      jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[414]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_TextArea_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[415]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_TextField_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[416]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Toolkit_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[417]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_TrayIcon_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[418]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_Window_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[419]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_event_InputEvent_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[420]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_event_KeyEvent_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[421]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_event_MouseEvent_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[422]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_BufferedImage_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[423]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_ColorModel_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[424]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_ComponentSampleModel_initIDs(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[425]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_IndexColorModel_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[426]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_Kernel_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[427]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_Raster_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[428]);
}

extern "C" JNIEXPORT void JNICALL Java_java_awt_image_SampleModel_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[429]);
}

extern "C" JNIEXPORT void JNICALL
Java_java_awt_image_SinglePixelPackedSampleModel_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[430]);
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_Compiler_command(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[431]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_java_lang_Compiler_compileClass(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[432]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_java_lang_Compiler_compileClasses(JNIEnv* env, jclass,
                                                                             jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[433]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_java_lang_Compiler_disable(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[434]);
}

extern "C" JNIEXPORT void JNICALL Java_java_lang_Compiler_enable(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[435]);
}

extern "C" JNIEXPORT void JNICALL Java_java_lang_Compiler_initialize(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[436]);
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_invoke(JNIEnv* env, jobject,
                                                                               jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[437]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_invokeBasic(JNIEnv* env,
                                                                                    jobject,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[438]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_invokeExact(JNIEnv* env,
                                                                                    jobject,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[439]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_linkToInterface(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[440]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_linkToSpecial(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[441]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_linkToStatic(JNIEnv* env,
                                                                                     jclass,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[442]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_java_lang_invoke_MethodHandle_linkToVirtual(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[443]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_javax_realtime_MemoryArea_arrayElementsInHeaderInBytes(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[444]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_MemoryArea_arrayWidthInBytes(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[445]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_javax_realtime_MemoryArea_checkAccess(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[446]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_MemoryArea_clearMemoryArea(JNIEnv* env,
                                                                                 jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[447]);
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_MemoryArea_getAllocatedMemory(JNIEnv* env,
                                                                                    jclass, jobject,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[448]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_javax_realtime_MemoryArea_getMA(JNIEnv* env, jclass,
                                                                          jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[449]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_javax_realtime_MemoryArea_getMemoryAreaFromIndex(JNIEnv* env, jclass, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[450]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_MemoryArea_getMonitorControl(JNIEnv* env,
                                                                                   jclass,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[451]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_javax_realtime_MemoryArea_getPendingAIE(JNIEnv* env,
                                                                                  jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[452]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_javax_realtime_MemoryArea_makeImmortal0(JNIEnv* env,
                                                                                  jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[453]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_MemoryArea_numBlocks(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[454]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_javax_realtime_MemoryArea_setDefaultMonitorCeilingPri(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[455]);
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_MemoryArea_setMemoryBudgets(JNIEnv* env,
                                                                                  jclass, jobject,
                                                                                  jint, jint, jint,
                                                                                  jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[456]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_javax_realtime_MemoryArea_setMonitorControl(JNIEnv* env,
                                                                                       jclass,
                                                                                       jobject,
                                                                                       jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[457]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_MemoryArea_setPendingAIE(JNIEnv* env, jclass,
                                                                               jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[458]);
}

extern "C" JNIEXPORT jlong JNICALL Java_javax_realtime_MemoryArea_sizeOfImmortalMemory(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[459]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_MemoryArea_sizeOfReferenceInBytes(JNIEnv* env,
                                                                                        jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[460]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_javax_realtime_MemoryArea_strictRTSJ(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[461]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_javax_realtime_ScopedMemory_alloc(JNIEnv* env, jobject,
                                                                         jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[462]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_ScopedMemory_free(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[463]);
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_StackedMemory_createChild(JNIEnv* env,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[464]);
}

extern "C" JNIEXPORT void JNICALL Java_javax_realtime_StackedMemory_freeChild(JNIEnv* env,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[465]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_DebugSettings_setCTracingOn__Z(JNIEnv* env, jobject,
                                                                              jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[466]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_DebugSettings_setCTracingOn__ZLjava_lang_String_2(
    JNIEnv* env, jobject, jboolean, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[467]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_DebugSettings_setCTracingOn__ZLjava_lang_String_2I(
    JNIEnv* env, jobject, jboolean, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[468]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_DefaultMouseInfoPeer_fillPointWithCoords(JNIEnv* env,
                                                                                        jobject,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[469]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_DefaultMouseInfoPeer_isWindowUnderMouse(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[470]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_FcFontManager_getFontPathNative(JNIEnv* env,
                                                                                  jobject, jboolean,
                                                                                  jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[471]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_FontDescriptor_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[472]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_PlatformFont_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[473]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_SunToolkit_closeSplashScreen(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[474]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_check_1gtk(JNIEnv* env, jclass,
                                                                          jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[475]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_UNIXToolkit_get_1gtk_1version(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[476]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_gtkCheckVersionImpl(JNIEnv* env,
                                                                                   jobject, jint,
                                                                                   jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[477]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_load_1gtk(JNIEnv* env, jclass, jint,
                                                                         jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[478]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_load_1gtk_1icon(JNIEnv* env, jobject,
                                                                               jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[479]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_load_1stock_1icon(JNIEnv* env,
                                                                                 jobject, jint,
                                                                                 jobject, jint,
                                                                                 jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[480]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_UNIXToolkit_nativeSync(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[481]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_UNIXToolkit_unload_1gtk(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[482]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11GraphicsConfig_createBackBuffer(JNIEnv* env,
                                                                                   jobject, jlong,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[483]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsConfig_destroyBackBuffer(JNIEnv* env,
                                                                                   jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[484]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsConfig_dispose(JNIEnv* env, jclass,
                                                                         jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[485]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsConfig_getNumColors(JNIEnv* env,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[486]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL Java_sun_awt_X11GraphicsConfig_getXResolution(JNIEnv* env,
                                                                                   jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[487]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL Java_sun_awt_X11GraphicsConfig_getYResolution(JNIEnv* env,
                                                                                   jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[488]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsConfig_init(JNIEnv* env, jobject, jint,
                                                                      jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[489]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsConfig_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[490]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11GraphicsConfig_isTranslucencyCapable(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[491]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11GraphicsConfig_makeColorModel(JNIEnv* env,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[492]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11GraphicsConfig_pGetBounds(JNIEnv* env, jobject,
                                                                               jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[493]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsConfig_swapBuffers(JNIEnv* env, jobject,
                                                                             jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[494]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsDevice_configDisplayMode(JNIEnv* env,
                                                                                   jclass, jint,
                                                                                   jint, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[495]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_awt_X11GraphicsDevice_enterFullScreenExclusive(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[496]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsDevice_enumDisplayModes(JNIEnv* env,
                                                                                  jclass, jint,
                                                                                  jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[497]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_awt_X11GraphicsDevice_exitFullScreenExclusive(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[498]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsDevice_getConfigColormap(JNIEnv* env,
                                                                                   jobject, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[499]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsDevice_getConfigDepth(JNIEnv* env,
                                                                                jobject, jint,
                                                                                jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[500]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsDevice_getConfigVisualId(JNIEnv* env,
                                                                                   jobject, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[501]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_awt_X11GraphicsDevice_getCurrentDisplayMode(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[502]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11GraphicsDevice_getDisplay(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[503]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsDevice_getDoubleBufferVisuals(JNIEnv* env,
                                                                                        jobject,
                                                                                        jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[504]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsDevice_getNumConfigs(JNIEnv* env, jobject,
                                                                               jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[505]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsDevice_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[506]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11GraphicsDevice_initXrandrExtension(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[507]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11GraphicsDevice_isDBESupported(JNIEnv* env,
                                                                                    jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[508]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsDevice_resetNativeData(JNIEnv* env,
                                                                                 jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[509]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsEnvironment_checkShmExt(JNIEnv* env,
                                                                                  jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[510]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_awt_X11GraphicsEnvironment_getDefaultScreenNum(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[511]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_awt_X11GraphicsEnvironment_getDisplayString(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[512]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11GraphicsEnvironment_getNumScreens(JNIEnv* env,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[513]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_awt_X11GraphicsEnvironment_getXineramaCenterPoint(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[514]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11GraphicsEnvironment_initDisplay(JNIEnv* env,
                                                                                  jclass,
                                                                                  jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[515]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11GraphicsEnvironment_initGLX(JNIEnv* env,
                                                                                  jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[516]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11GraphicsEnvironment_initXRender(JNIEnv* env,
                                                                                      jclass,
                                                                                      jboolean,
                                                                                      jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[517]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11GraphicsEnvironment_pRunningXinerama(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[518]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11InputMethod_disposeXIC(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[519]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11InputMethod_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[520]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11InputMethod_isCompositionEnabledNative(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[521]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11InputMethod_resetXIC(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[522]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11InputMethod_setCompositionEnabledNative(JNIEnv* env, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[523]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11InputMethod_turnoffStatusWindow(JNIEnv* env,
                                                                                  jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[524]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_GtkFileDialogPeer_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[525]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_GtkFileDialogPeer_quit(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[526]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_GtkFileDialogPeer_run(JNIEnv* env, jobject,
                                                                         jobject, jint, jobject,
                                                                         jobject, jobject, jboolean,
                                                                         jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[527]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_GtkFileDialogPeer_setBounds(JNIEnv* env, jobject,
                                                                               jint, jint, jint,
                                                                               jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[528]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_GtkFileDialogPeer_toFront(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[529]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XDesktopPeer_gnome_1url_1show(JNIEnv* env,
                                                                                     jobject,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[530]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XDesktopPeer_init(JNIEnv* env, jclass, jint,
                                                                         jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[531]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XFontPeer_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[532]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XInputMethod_adjustStatusWindow(JNIEnv* env,
                                                                                   jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[533]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XInputMethod_createXICNative(JNIEnv* env,
                                                                                    jobject,
                                                                                    jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[534]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XInputMethod_openXIMNative(JNIEnv* env,
                                                                                  jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[535]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XInputMethod_setXICFocusNative(JNIEnv* env,
                                                                                  jobject, jlong,
                                                                                  jboolean,
                                                                                  jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[536]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_getRGBPixelsImpl(JNIEnv* env, jclass,
                                                                               jobject, jint, jint,
                                                                               jint, jint,
                                                                               jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[537]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_keyPressImpl(JNIEnv* env, jclass,
                                                                           jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[538]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_keyReleaseImpl(JNIEnv* env, jclass,
                                                                             jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[539]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_loadNativeLibraries(JNIEnv* env,
                                                                                  jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[540]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_mouseMoveImpl(JNIEnv* env, jclass,
                                                                            jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[541]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_mousePressImpl(JNIEnv* env, jclass,
                                                                             jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[542]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_mouseReleaseImpl(JNIEnv* env, jclass,
                                                                               jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[543]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_mouseWheelImpl(JNIEnv* env, jclass,
                                                                             jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[544]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XRobotPeer_setup(JNIEnv* env, jclass, jint,
                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[545]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_awt_1output_1flush(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[546]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_awt_1toolkit_1init(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[547]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XToolkit_getDefaultXColormap(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[548]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XToolkit_getEnv(JNIEnv* env, jclass,
                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[549]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XToolkit_getNumberOfButtonsImpl(JNIEnv* env,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[550]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XToolkit_getTrayIconDisplayTimeout(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[551]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[552]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_nativeLoadSystemColors(JNIEnv* env,
                                                                                   jobject,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[553]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_waitForEvents(JNIEnv* env, jclass,
                                                                          jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[554]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XToolkit_wakeup_1poll(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[555]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XWindowPeer_getJvmPID(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[556]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XWindowPeer_getLocalHostname(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[557]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XWindow_getAWTKeyCodeForKeySym(JNIEnv* env,
                                                                                  jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[558]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XWindow_getKeySymForAWTKeyCode(JNIEnv* env,
                                                                                  jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[559]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XWindow_getNativeColor(JNIEnv* env, jobject,
                                                                          jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[560]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XWindow_getTopWindow(JNIEnv* env, jobject,
                                                                         jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[561]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XWindow_getWMInsets(JNIEnv* env, jobject, jlong,
                                                                       jlong, jlong, jlong, jlong,
                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[562]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XWindow_getWindowBounds(JNIEnv* env, jobject,
                                                                           jlong, jlong, jlong,
                                                                           jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[563]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11_XWindow_haveCurrentX11InputMethodInstance(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[564]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XWindow_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[565]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11_XWindow_x11inputMethodLookupString(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[566]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_CallErrorHandler(JNIEnv* env, jclass,
                                                                                jlong, jlong,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[567]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_DefaultScreen(JNIEnv* env, jclass,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[568]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_DisplayHeight(JNIEnv* env, jclass,
                                                                              jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[569]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_DisplayHeightMM(JNIEnv* env, jclass,
                                                                                jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[570]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_DisplayWidth(JNIEnv* env, jclass,
                                                                             jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[571]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_DisplayWidthMM(JNIEnv* env, jclass,
                                                                               jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[572]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_DoesBackingStore(JNIEnv* env, jclass,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[573]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_ExitSecondaryLoop(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[574]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_GetProperty(JNIEnv* env, jclass,
                                                                              jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[575]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_InternAtom(JNIEnv* env, jclass,
                                                                           jlong, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[576]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_IsKanaKeyboard(JNIEnv* env,
                                                                                  jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[577]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_IsKeypadKey(JNIEnv* env, jclass,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[578]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_IsSunKeyboard(JNIEnv* env,
                                                                                 jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[579]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_IsXsunKPBehavior(JNIEnv* env,
                                                                                    jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[580]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_PrintXErrorEvent(JNIEnv* env, jclass,
                                                                                jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[581]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_RootWindow(JNIEnv* env, jclass,
                                                                           jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[582]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_ScreenCount(JNIEnv* env, jclass,
                                                                           jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[583]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_ScreenOfDisplay(JNIEnv* env, jclass,
                                                                                jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[584]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_ServerVendor(JNIEnv* env, jclass,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[585]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_SetBitmapShape(JNIEnv* env, jclass,
                                                                              jlong, jlong, jint,
                                                                              jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[586]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_SetProperty(JNIEnv* env, jclass,
                                                                           jlong, jlong, jlong,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[587]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_SetRectangularShape(
    JNIEnv* env, jclass, jlong, jlong, jint, jint, jint, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[588]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_SetToolkitErrorHandler(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[589]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_SetZOrder(JNIEnv* env, jclass, jlong,
                                                                         jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[590]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_VendorRelease(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[591]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XAllocColor(JNIEnv* env, jclass,
                                                                               jlong, jlong,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[592]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XAllocSizeHints(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[593]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XAllocWMHints(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[594]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XBell(JNIEnv* env, jclass, jlong,
                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[595]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XChangeActivePointerGrab(
    JNIEnv* env, jclass, jlong, jint, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[596]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XChangePropertyImpl(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jint, jint, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[597]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XChangePropertyS(JNIEnv* env, jclass,
                                                                                jlong, jlong, jlong,
                                                                                jlong, jint, jint,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[598]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XChangeWindowAttributes(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[599]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XClearWindow(JNIEnv* env, jclass,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[600]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XCloseDisplay(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[601]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XConfigureWindow(JNIEnv* env, jclass,
                                                                                jlong, jlong, jlong,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[602]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XConvertCase(JNIEnv* env, jclass,
                                                                            jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[603]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XConvertSelection(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[604]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreateBitmapFromData(JNIEnv* env,
                                                                                      jclass, jlong,
                                                                                      jlong, jlong,
                                                                                      jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[605]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XCreateFontCursor(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[606]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreateGC(JNIEnv* env, jclass,
                                                                          jlong, jlong, jlong,
                                                                          jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[607]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreateImage(
    JNIEnv* env, jclass, jlong, jlong, jint, jint, jint, jlong, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[608]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreatePixmap(JNIEnv* env, jclass,
                                                                              jlong, jlong, jint,
                                                                              jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[609]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreatePixmapCursor(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[610]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XCreateWindow(JNIEnv* env, jclass,
                                                                              jlong, jlong, jint,
                                                                              jint, jint, jint,
                                                                              jint, jint, jlong,
                                                                              jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[611]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XDeleteProperty(JNIEnv* env, jclass,
                                                                               jlong, jlong,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[612]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XDestroyImage(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[613]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XDestroyWindow(JNIEnv* env, jclass,
                                                                              jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[614]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XDisplayString(JNIEnv* env, jclass,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[615]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XEventsQueued(JNIEnv* env, jclass,
                                                                             jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[616]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XFilterEvent(JNIEnv* env, jclass,
                                                                                jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[617]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFlush(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[618]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFree(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[619]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFreeCursor(JNIEnv* env, jclass,
                                                                           jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[620]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFreeGC(JNIEnv* env, jclass, jlong,
                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[621]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFreeModifiermap(JNIEnv* env, jclass,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[622]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XFreePixmap(JNIEnv* env, jclass,
                                                                           jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[623]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_XGetAtomName(JNIEnv* env, jclass,
                                                                               jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[624]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_XGetDefault(JNIEnv* env, jclass,
                                                                              jlong, jobject,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[625]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetGeometry(JNIEnv* env, jclass,
                                                                            jlong, jlong, jlong,
                                                                            jlong, jlong, jlong,
                                                                            jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[626]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetIconSizes(JNIEnv* env, jclass,
                                                                             jlong, jlong, jlong,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[627]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XGetInputFocus(JNIEnv* env, jclass,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[628]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XGetModifierMapping(JNIEnv* env,
                                                                                    jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[629]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetPointerMapping(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[630]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XGetSelectionOwner(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[631]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XGetVisualInfo(JNIEnv* env, jclass,
                                                                               jlong, jlong, jlong,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[632]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XGetWMHints(JNIEnv* env, jclass,
                                                                           jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[633]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetWMNormalHints(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jlong, jlong,
                                                                                 jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[634]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetWindowAttributes(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[635]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGetWindowProperty(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong,
    jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[636]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGrabKeyboard(JNIEnv* env, jclass,
                                                                             jlong, jlong, jint,
                                                                             jint, jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[637]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XGrabPointer(JNIEnv* env, jclass,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint, jlong,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[638]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XGrabServer(JNIEnv* env, jclass,
                                                                           jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[639]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XIconifyWindow(JNIEnv* env, jclass,
                                                                              jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[640]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XInternAtoms(JNIEnv* env, jclass,
                                                                            jlong, jobject,
                                                                            jboolean, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[641]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XKeycodeToKeysym(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[642]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XKeysymToKeycode(JNIEnv* env, jclass,
                                                                                jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[643]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XLowerWindow(JNIEnv* env, jclass,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[644]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XMapRaised(JNIEnv* env, jclass,
                                                                          jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[645]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XMapWindow(JNIEnv* env, jclass,
                                                                          jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[646]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XMaskEvent(JNIEnv* env, jclass,
                                                                          jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[647]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XMaxRequestSize(JNIEnv* env, jclass,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[648]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XMoveResizeWindow(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jlong, jint, jint,
                                                                                 jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[649]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XMoveWindow(JNIEnv* env, jclass,
                                                                           jlong, jlong, jint,
                                                                           jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[650]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XNextEvent(JNIEnv* env, jclass,
                                                                          jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[651]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11_XlibWrapper_XNextSecondaryLoopEvent(JNIEnv* env, jclass, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[652]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XOpenDisplay(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[653]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XPeekEvent(JNIEnv* env, jclass,
                                                                          jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[654]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XPutBackEvent(JNIEnv* env, jclass,
                                                                             jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[655]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XPutImage(JNIEnv* env, jclass, jlong,
                                                                         jlong, jlong, jlong, jint,
                                                                         jint, jint, jint, jint,
                                                                         jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[656]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XQueryBestCursor(
    JNIEnv* env, jclass, jlong, jlong, jint, jint, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[657]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XQueryExtension(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jobject, jlong,
                                                                                   jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[658]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XQueryKeymap(JNIEnv* env, jclass,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[659]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XQueryPointer(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[660]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XQueryTree(JNIEnv* env, jclass,
                                                                          jlong, jlong, jlong,
                                                                          jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[661]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XRaiseWindow(JNIEnv* env, jclass,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[662]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XRefreshKeyboardMapping(JNIEnv* env,
                                                                                       jclass,
                                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[663]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XReparentWindow(JNIEnv* env, jclass,
                                                                               jlong, jlong, jlong,
                                                                               jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[664]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XResizeWindow(JNIEnv* env, jclass,
                                                                             jlong, jlong, jint,
                                                                             jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[665]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XRestackWindows(JNIEnv* env, jclass,
                                                                               jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[666]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XScreenNumberOfScreen(JNIEnv* env,
                                                                                      jclass,
                                                                                      jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[667]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSelectInput(JNIEnv* env, jclass,
                                                                            jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[668]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XSendEvent(JNIEnv* env, jclass,
                                                                          jlong, jlong, jboolean,
                                                                          jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[669]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetCloseDownMode(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[670]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetErrorHandler(JNIEnv* env, jclass,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[671]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetInputFocus(JNIEnv* env, jclass,
                                                                              jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[672]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetInputFocus2(JNIEnv* env, jclass,
                                                                               jlong, jlong,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[673]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_XSetLocaleModifiers(JNIEnv* env,
                                                                                      jclass,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[674]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetMinMaxHints(JNIEnv* env, jclass,
                                                                               jlong, jlong, jint,
                                                                               jint, jint, jint,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[675]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetSelectionOwner(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jlong, jlong,
                                                                                  jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[676]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetTransientFor(JNIEnv* env, jclass,
                                                                                jlong, jlong,
                                                                                jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[677]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetWMHints(JNIEnv* env, jclass,
                                                                           jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[678]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetWMNormalHints(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[679]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSetWindowBackground(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[680]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_awt_X11_XlibWrapper_XSetWindowBackgroundPixmap(JNIEnv* env, jclass, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[681]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_awt_X11_XlibWrapper_XShapeQueryExtension(JNIEnv* env, jclass, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[682]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XSupportsLocale(JNIEnv* env,
                                                                                   jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[683]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XSync(JNIEnv* env, jclass, jlong,
                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[684]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XSynchronize(JNIEnv* env, jclass,
                                                                            jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[685]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_awt_X11_XlibWrapper_XTextPropertyToStringList(JNIEnv* env, jclass, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[686]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XTranslateCoordinates(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[687]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XUngrabKeyboard(JNIEnv* env, jclass,
                                                                               jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[688]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XUngrabPointer(JNIEnv* env, jclass,
                                                                              jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[689]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XUngrabServer(JNIEnv* env, jclass,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[690]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XUnmapWindow(JNIEnv* env, jclass,
                                                                            jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[691]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XWindowEvent(JNIEnv* env, jclass,
                                                                            jlong, jlong, jlong,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[692]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_awt_X11_XlibWrapper_XdbeAllocateBackBufferName(JNIEnv* env, jclass, jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[693]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XdbeBeginIdiom(JNIEnv* env, jclass,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[694]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_awt_X11_XlibWrapper_XdbeDeallocateBackBufferName(JNIEnv* env, jclass, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[695]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XdbeEndIdiom(JNIEnv* env, jclass,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[696]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XdbeQueryExtension(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[697]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XdbeSwapBuffers(JNIEnv* env, jclass,
                                                                               jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[698]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XkbFreeKeyboard(JNIEnv* env, jclass,
                                                                               jlong, jlong,
                                                                               jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[699]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_X11_XlibWrapper_XkbGetEffectiveGroup(JNIEnv* env,
                                                                                    jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[700]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XkbGetMap(JNIEnv* env, jclass,
                                                                          jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[701]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XkbGetUpdatedMap(JNIEnv* env,
                                                                                 jclass, jlong,
                                                                                 jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[702]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_XkbKeycodeToKeysym(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jint, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[703]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XkbLibraryVersion(JNIEnv* env,
                                                                                     jclass, jlong,
                                                                                     jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[704]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XkbQueryExtension(
    JNIEnv* env, jclass, jlong, jlong, jlong, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[705]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XkbSelectEventDetails(JNIEnv* env,
                                                                                     jclass, jlong,
                                                                                     jlong, jlong,
                                                                                     jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[706]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_XkbSelectEvents(JNIEnv* env, jclass,
                                                                               jlong, jlong, jlong,
                                                                               jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[707]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_awt_X11_XlibWrapper_XkbSetDetectableAutoRepeat(JNIEnv* env, jclass, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[708]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_X11_XlibWrapper_XkbTranslateKeyCode(
    JNIEnv* env, jclass, jlong, jint, jlong, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[709]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_copyIntArray(JNIEnv* env, jclass,
                                                                            jlong, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[710]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_copyLongArray(JNIEnv* env, jclass,
                                                                             jlong, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[711]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_getAddress(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[712]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_awt_X11_XlibWrapper_getScreenOfWindow(JNIEnv* env,
                                                                                  jclass, jlong,
                                                                                  jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[713]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_awt_X11_XlibWrapper_getStringBytes(JNIEnv* env,
                                                                                 jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[714]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_X11_XlibWrapper_memcpy(JNIEnv* env, jclass, jlong,
                                                                      jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[715]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_BufImgSurfaceData_initIDs(JNIEnv* env, jclass,
                                                                               jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[716]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_BufImgSurfaceData_initRaster(
    JNIEnv* env, jobject, jobject, jint, jint, jint, jint, jint, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[717]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_ByteComponentRaster_initIDs(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[718]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_BytePackedRaster_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[719]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_DataBufferNative_getElem(JNIEnv* env, jobject,
                                                                              jint, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[720]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_DataBufferNative_setElem(JNIEnv* env, jobject,
                                                                              jint, jint, jint,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[721]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_GifImageDecoder_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[722]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_image_GifImageDecoder_parseImage(
    JNIEnv* env, jobject, jint, jint, jint, jint, jboolean, jint, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[723]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_ImageRepresentation_initIDs(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[724]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_image_ImageRepresentation_setDiffICM(
    JNIEnv* env, jobject, jint, jint, jint, jint, jobject, jint, jint, jobject, jobject, jint, jint,
    jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[725]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_image_ImageRepresentation_setICMpixels(
    JNIEnv* env, jobject, jint, jint, jint, jint, jobject, jobject, jint, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[726]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_convolveBI(JNIEnv* env, jclass,
                                                                           jobject, jobject,
                                                                           jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[727]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_convolveRaster(JNIEnv* env, jclass,
                                                                               jobject, jobject,
                                                                               jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[728]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_awt_image_ImagingLib_init(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[729]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_lookupByteBI(JNIEnv* env, jclass,
                                                                             jobject, jobject,
                                                                             jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[730]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_lookupByteRaster(JNIEnv* env,
                                                                                 jclass, jobject,
                                                                                 jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[731]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_transformBI(JNIEnv* env, jclass,
                                                                            jobject, jobject,
                                                                            jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[732]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_awt_image_ImagingLib_transformRaster(JNIEnv* env, jclass,
                                                                                jobject, jobject,
                                                                                jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[733]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_IntegerComponentRaster_initIDs(JNIEnv* env,
                                                                                    jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[734]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_JPEGImageDecoder_initIDs(JNIEnv* env, jclass,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[735]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_JPEGImageDecoder_readImage(JNIEnv* env,
                                                                                jobject, jobject,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[736]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_awt_image_ShortComponentRaster_initIDs(JNIEnv* env,
                                                                                  jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[737]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_FileFontStrike__1getGlyphImageFromWindows(
    JNIEnv* env, jobject, jobject, jint, jint, jint, jboolean, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[738]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_font_FileFontStrike_initNative(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[739]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_FontConfigManager_getFontConfig(JNIEnv* env, jclass,
                                                                                jobject, jobject,
                                                                                jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[740]);
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_font_FontConfigManager_getFontConfigAASettings(JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[741]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_font_FontConfigManager_getFontConfigVersion(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[742]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_FreetypeFontScaler_createScalerContextNative(
    JNIEnv* env, jobject, jlong, jobject, jint, jint, jfloat, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[743]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_FreetypeFontScaler_disposeNativeScaler(JNIEnv* env,
                                                                                       jobject,
                                                                                       jobject,
                                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[744]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_font_FreetypeFontScaler_getFontMetricsNative(JNIEnv* env, jobject, jobject, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[745]);
  return 0;
}

extern "C" JNIEXPORT jfloat JNICALL Java_sun_font_FreetypeFontScaler_getGlyphAdvanceNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[746]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_font_FreetypeFontScaler_getGlyphCodeNative(JNIEnv* env, jobject, jobject, jlong, jchar) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[747]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_FreetypeFontScaler_getGlyphImageNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[748]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_FreetypeFontScaler_getGlyphMetricsNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[749]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_font_FreetypeFontScaler_getGlyphOutlineBoundsNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[750]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_font_FreetypeFontScaler_getGlyphOutlineNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint, jfloat, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[751]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_font_FreetypeFontScaler_getGlyphPointNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[752]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_font_FreetypeFontScaler_getGlyphVectorOutlineNative(
    JNIEnv* env, jobject, jobject, jlong, jlong, jobject, jint, jfloat, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[753]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_font_FreetypeFontScaler_getLayoutTableCacheNative(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[754]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_font_FreetypeFontScaler_getMissingGlyphCodeNative(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[755]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_font_FreetypeFontScaler_getNumGlyphsNative(JNIEnv* env,
                                                                                      jobject,
                                                                                      jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[756]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_FreetypeFontScaler_getUnitsPerEMNative(JNIEnv* env,
                                                                                        jobject,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[757]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_FreetypeFontScaler_initIDs(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[758]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_FreetypeFontScaler_initNativeScaler(
    JNIEnv* env, jobject, jobject, jint, jint, jboolean, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[759]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_font_NativeFont_countGlyphs(JNIEnv* env, jobject,
                                                                       jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[760]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_font_NativeFont_fontExists(JNIEnv* env, jclass,
                                                                          jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[761]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_font_NativeFont_getFontMetrics(JNIEnv* env, jobject,
                                                                             jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[762]);
  return 0;
}

extern "C" JNIEXPORT jfloat JNICALL Java_sun_font_NativeFont_getGlyphAdvance(JNIEnv* env, jobject,
                                                                             jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[763]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NativeFont_getGlyphImage(JNIEnv* env, jobject,
                                                                          jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[764]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NativeFont_getGlyphImageNoDefault(JNIEnv* env,
                                                                                   jobject, jlong,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[765]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_font_NativeFont_haveBitmapFonts(JNIEnv* env, jclass,
                                                                               jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[766]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_font_NativeStrikeDisposer_freeNativeScalerContext(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[767]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NativeStrike_createNullScalerContext(JNIEnv* env,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[768]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NativeStrike_createScalerContext(JNIEnv* env,
                                                                                  jobject, jobject,
                                                                                  jint, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[769]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_font_NativeStrike_getMaxGlyph(JNIEnv* env, jobject,
                                                                         jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[770]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NullFontScaler_getGlyphImage(JNIEnv* env, jobject,
                                                                              jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[771]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_font_NullFontScaler_getNullScalerContext(JNIEnv* env,
                                                                                     jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[772]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_StrikeCache_freeIntMemory(JNIEnv* env, jclass,
                                                                          jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[773]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_StrikeCache_freeIntPointer(JNIEnv* env, jclass,
                                                                           jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[774]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_StrikeCache_freeLongMemory(JNIEnv* env, jclass,
                                                                           jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[775]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_StrikeCache_freeLongPointer(JNIEnv* env, jclass,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[776]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_StrikeCache_getGlyphCacheDescription(JNIEnv* env,
                                                                                     jclass,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[777]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_SunFontManager_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[778]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_SunLayoutEngine_initGVIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[779]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_SunLayoutEngine_nativeLayout(
    JNIEnv* env, jclass, jobject, jobject, jobject, jint, jint, jobject, jint, jint, jint, jint,
    jint, jint, jint, jobject, jobject, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[780]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_font_X11TextRenderer_doDrawGlyphList(JNIEnv* env,
                                                                                jobject, jlong,
                                                                                jlong, jobject,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[781]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_instrument_InstrumentationImpl_appendToClassLoaderSearch0(JNIEnv* env, jobject, jlong,
                                                                   jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[782]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_instrument_InstrumentationImpl_getAllLoadedClasses0(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[783]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_instrument_InstrumentationImpl_getInitiatedClasses0(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[784]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_instrument_InstrumentationImpl_getObjectSize0(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[785]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_instrument_InstrumentationImpl_isModifiableClass0(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[786]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_instrument_InstrumentationImpl_isRetransformClassesSupported0(JNIEnv* env, jobject,
                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[787]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_instrument_InstrumentationImpl_redefineClasses0(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[788]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_instrument_InstrumentationImpl_retransformClasses0(JNIEnv* env, jobject, jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[789]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_instrument_InstrumentationImpl_setHasRetransformableTransformers(JNIEnv* env, jobject,
                                                                          jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[790]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_instrument_InstrumentationImpl_setNativeMethodPrefixes(
    JNIEnv* env, jobject, jlong, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[791]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_DefaultDisposerRecord_invokeNativeDispose(JNIEnv* env, jclass, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[792]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_Disposer_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[793]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_SurfaceData_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[794]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_SurfaceData_isOpaqueGray(JNIEnv* env, jclass,
                                                                               jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[795]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_cmm_lcms_LCMS_colorConvert(JNIEnv* env, jclass,
                                                                             jobject, jobject,
                                                                             jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[796]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_java2d_cmm_lcms_LCMS_createNativeTransform(
    JNIEnv* env, jclass, jobject, jint, jint, jboolean, jint, jboolean, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[797]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_cmm_lcms_LCMS_freeTransform(JNIEnv* env, jclass,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[798]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_cmm_lcms_LCMS_getProfileDataNative(JNIEnv* env,
                                                                                     jobject, jlong,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[799]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_java2d_cmm_lcms_LCMS_getProfileID(JNIEnv* env, jclass,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[800]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_java2d_cmm_lcms_LCMS_getProfileSizeNative(JNIEnv* env,
                                                                                     jobject,
                                                                                     jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[801]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_java2d_cmm_lcms_LCMS_getTagNative(JNIEnv* env, jclass,
                                                                                jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[802]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_cmm_lcms_LCMS_initLCMS(JNIEnv* env, jclass,
                                                                         jobject, jobject,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[803]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_java2d_cmm_lcms_LCMS_loadProfileNative(JNIEnv* env,
                                                                                   jobject, jobject,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[804]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_cmm_lcms_LCMS_setTagDataNative(JNIEnv* env,
                                                                                 jobject, jlong,
                                                                                 jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[805]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_jules_JulesAATileGenerator_freePixmanImgPtr(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[806]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_java2d_jules_JulesAATileGenerator_rasterizeTrapezoidsNative(JNIEnv* env, jclass, jlong,
                                                                     jobject, jobject, jint,
                                                                     jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[807]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_java2d_jules_JulesPathBuf_tesselateFillNative(
    JNIEnv* env, jclass, jobject, jobject, jint, jint, jobject, jint, jint, jint, jint, jint,
    jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[808]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_java2d_jules_JulesPathBuf_tesselateStrokeNative(
    JNIEnv* env, jclass, jobject, jobject, jint, jint, jobject, jint, jdouble, jint, jint, jdouble,
    jobject, jint, jdouble, jdouble, jdouble, jdouble, jdouble, jdouble, jdouble, jint, jint, jint,
    jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[809]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_BlitBg_BlitBg(JNIEnv* env, jobject, jobject,
                                                                      jobject, jobject, jobject,
                                                                      jint, jint, jint, jint, jint,
                                                                      jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[810]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_Blit_Blit(JNIEnv* env, jobject, jobject,
                                                                  jobject, jobject, jobject, jint,
                                                                  jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[811]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawGlyphListAA_DrawGlyphListAA(
    JNIEnv* env, jobject, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[812]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawGlyphListLCD_DrawGlyphListLCD(
    JNIEnv* env, jobject, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[813]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_loops_DrawGlyphList_DrawGlyphList(JNIEnv* env, jobject, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[814]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawLine_DrawLine(JNIEnv* env, jobject,
                                                                          jobject, jobject, jint,
                                                                          jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[815]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawParallelogram_DrawParallelogram(
    JNIEnv* env, jobject, jobject, jobject, jdouble, jdouble, jdouble, jdouble, jdouble, jdouble,
    jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[816]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawPath_DrawPath(JNIEnv* env, jobject,
                                                                          jobject, jobject, jint,
                                                                          jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[817]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawPolygons_DrawPolygons(
    JNIEnv* env, jobject, jobject, jobject, jobject, jobject, jobject, jint, jint, jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[818]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_DrawRect_DrawRect(JNIEnv* env, jobject,
                                                                          jobject, jobject, jint,
                                                                          jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[819]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_FillParallelogram_FillParallelogram(
    JNIEnv* env, jobject, jobject, jobject, jdouble, jdouble, jdouble, jdouble, jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[820]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_FillPath_FillPath(JNIEnv* env, jobject,
                                                                          jobject, jobject, jint,
                                                                          jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[821]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_FillRect_FillRect(JNIEnv* env, jobject,
                                                                          jobject, jobject, jint,
                                                                          jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[822]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_FillSpans_FillSpans(JNIEnv* env, jobject,
                                                                            jobject, jobject, jint,
                                                                            jlong, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[823]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_GraphicsPrimitiveMgr_initIDs(
    JNIEnv* env, jclass, jobject, jobject, jobject, jobject, jobject, jobject, jobject, jobject,
    jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[824]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_loops_GraphicsPrimitiveMgr_registerNativeLoops(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[825]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_MaskBlit_MaskBlit(JNIEnv* env, jobject,
                                                                          jobject, jobject, jobject,
                                                                          jobject, jint, jint, jint,
                                                                          jint, jint, jint, jobject,
                                                                          jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[826]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_MaskFill_DrawAAPgram(
    JNIEnv* env, jobject, jobject, jobject, jobject, jdouble, jdouble, jdouble, jdouble, jdouble,
    jdouble, jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[827]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_loops_MaskFill_FillAAPgram(JNIEnv* env, jobject, jobject, jobject, jobject, jdouble,
                                           jdouble, jdouble, jdouble, jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[828]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_MaskFill_MaskFill(JNIEnv* env, jobject,
                                                                          jobject, jobject, jobject,
                                                                          jint, jint, jint, jint,
                                                                          jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[829]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_ScaledBlit_Scale(JNIEnv* env, jobject,
                                                                         jobject, jobject, jobject,
                                                                         jobject, jint, jint, jint,
                                                                         jint, jdouble, jdouble,
                                                                         jdouble, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[830]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_TransformBlit_Transform(
    JNIEnv* env, jobject, jobject, jobject, jobject, jobject, jobject, jint, jint, jint, jint, jint,
    jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[831]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_loops_TransformHelper_Transform(
    JNIEnv* env, jobject, jobject, jobject, jobject, jobject, jobject, jobject, jint, jint, jint,
    jint, jint, jint, jint, jint, jint, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[832]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_java2d_opengl_GLXGraphicsConfig_getGLXConfigInfo(JNIEnv* env, jclass, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[833]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_opengl_GLXGraphicsConfig_getOGLCapabilities(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[834]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_GLXGraphicsConfig_initConfig(JNIEnv* env,
                                                                                      jobject,
                                                                                      jlong,
                                                                                      jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[835]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_GLXSurfaceData_initOps(JNIEnv* env,
                                                                                jobject, jobject,
                                                                                jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[836]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_java2d_opengl_OGLContext_getOGLIdString(JNIEnv* env,
                                                                                      jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[837]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_OGLMaskFill_maskFill(JNIEnv* env, jobject,
                                                                              jint, jint, jint,
                                                                              jint, jint, jint,
                                                                              jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[838]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_OGLRenderQueue_flushBuffer(JNIEnv* env,
                                                                                    jobject, jlong,
                                                                                    jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[839]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_OGLRenderer_drawPoly(JNIEnv* env, jobject,
                                                                              jobject, jobject,
                                                                              jint, jboolean, jint,
                                                                              jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[840]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_java2d_opengl_OGLSurfaceData_getTextureID(JNIEnv* env,
                                                                                     jobject,
                                                                                     jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[841]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_opengl_OGLSurfaceData_getTextureTarget(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[842]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_opengl_OGLSurfaceData_initFBObject(
    JNIEnv* env, jobject, jlong, jboolean, jboolean, jboolean, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[843]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_java2d_opengl_OGLSurfaceData_initFlipBackbuffer(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[844]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_opengl_OGLSurfaceData_initTexture(
    JNIEnv* env, jobject, jlong, jboolean, jboolean, jboolean, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[845]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_opengl_OGLTextRenderer_drawGlyphList(
    JNIEnv* env, jobject, jint, jboolean, jboolean, jboolean, jint, jfloat, jfloat, jobject,
    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[846]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_java2d_pipe_BufferedMaskBlit_enqueueTile(
    JNIEnv* env, jobject, jlong, jint, jobject, jlong, jint, jobject, jint, jint, jint, jint, jint,
    jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[847]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_java2d_pipe_BufferedRenderPipe_fillSpans(
    JNIEnv* env, jobject, jobject, jlong, jint, jint, jobject, jlong, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[848]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_Region_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[849]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_addSegment(JNIEnv* env,
                                                                                    jobject, jint,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[850]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_appendPoly(
    JNIEnv* env, jobject, jobject, jobject, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[851]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_closePath(JNIEnv* env,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[852]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_curveTo(
    JNIEnv* env, jobject, jfloat, jfloat, jfloat, jfloat, jfloat, jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[853]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_dispose(JNIEnv* env,
                                                                                 jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[854]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_java2d_pipe_ShapeSpanIterator_getNativeConsumer(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[855]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_java2d_pipe_ShapeSpanIterator_getNativeIterator(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[856]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_getPathBox(JNIEnv* env,
                                                                                    jobject,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[857]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_initIDs(JNIEnv* env,
                                                                                 jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[858]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_intersectClipBox(
    JNIEnv* env, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[859]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_lineTo(JNIEnv* env,
                                                                                jobject, jfloat,
                                                                                jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[860]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_moveTo(JNIEnv* env,
                                                                                jobject, jfloat,
                                                                                jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[861]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_nextSpan(JNIEnv* env,
                                                                                      jobject,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[862]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_pathDone(JNIEnv* env,
                                                                                  jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[863]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_quadTo(JNIEnv* env,
                                                                                jobject, jfloat,
                                                                                jfloat, jfloat,
                                                                                jfloat) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[864]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_setNormalize(JNIEnv* env,
                                                                                      jobject,
                                                                                      jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[865]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_setOutputAreaXYXY(
    JNIEnv* env, jobject, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[866]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_setRule(JNIEnv* env,
                                                                                 jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[867]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_ShapeSpanIterator_skipDownTo(JNIEnv* env,
                                                                                    jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[868]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_SpanClipRenderer_eraseTile(JNIEnv* env,
                                                                                  jobject, jobject,
                                                                                  jobject, jint,
                                                                                  jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[869]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_SpanClipRenderer_fillTile(JNIEnv* env,
                                                                                 jobject, jobject,
                                                                                 jobject, jint,
                                                                                 jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[870]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_pipe_SpanClipRenderer_initIDs(JNIEnv* env, jclass,
                                                                                jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[871]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11PMBlitBgLoops_nativeBlitBg(
    JNIEnv* env, jobject, jlong, jlong, jlong, jint, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[872]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11PMBlitLoops_nativeBlit(
    JNIEnv* env, jobject, jlong, jlong, jlong, jobject, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[873]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11PMBlitLoops_updateBitmask(JNIEnv* env,
                                                                                   jclass, jobject,
                                                                                   jobject,
                                                                                   jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[874]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDoPath(JNIEnv* env, jobject,
                                                                          jobject, jlong, jlong,
                                                                          jint, jint, jobject,
                                                                          jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[875]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawArc(JNIEnv* env, jobject,
                                                                           jlong, jlong, jint, jint,
                                                                           jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[876]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawLine(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[877]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawOval(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[878]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawPoly(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jobject, jobject,
                                                                            jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[879]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawRect(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[880]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XDrawRoundRect(
    JNIEnv* env, jobject, jlong, jlong, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[881]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillArc(JNIEnv* env, jobject,
                                                                           jlong, jlong, jint, jint,
                                                                           jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[882]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillOval(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[883]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillPoly(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jobject, jobject,
                                                                            jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[884]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillRect(JNIEnv* env, jobject,
                                                                            jlong, jlong, jint,
                                                                            jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[885]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillRoundRect(
    JNIEnv* env, jobject, jlong, jlong, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[886]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_XFillSpans(JNIEnv* env, jobject,
                                                                             jlong, jlong, jobject,
                                                                             jlong, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[887]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11Renderer_devCopyArea(JNIEnv* env, jobject,
                                                                              jlong, jlong, jint,
                                                                              jint, jint, jint,
                                                                              jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[888]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11SurfaceData_XSetCopyMode(JNIEnv* env,
                                                                                  jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[889]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11SurfaceData_XSetForeground(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[890]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11SurfaceData_XSetXorMode(JNIEnv* env,
                                                                                 jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[891]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11SurfaceData_initIDs(JNIEnv* env, jclass,
                                                                             jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[892]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_X11SurfaceData_initSurface(JNIEnv* env,
                                                                                 jobject, jint,
                                                                                 jint, jint,
                                                                                 jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[893]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_x11_X11SurfaceData_isDgaAvailable(JNIEnv* env,
                                                                                        jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[894]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_java2d_x11_X11SurfaceData_isShmPMAvailable(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[895]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_java2d_x11_XSurfaceData_XCreateGC(JNIEnv* env, jclass,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[896]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_XSurfaceData_XResetClip(JNIEnv* env, jclass,
                                                                              jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[897]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_XSurfaceData_XSetClip(JNIEnv* env, jclass,
                                                                            jlong, jint, jint, jint,
                                                                            jint, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[898]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_x11_XSurfaceData_XSetGraphicsExposures(JNIEnv* env, jclass, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[899]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_XSurfaceData_flushNativeSurface(JNIEnv* env,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[900]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_XSurfaceData_initOps(JNIEnv* env, jobject,
                                                                           jobject, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[901]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_java2d_x11_XSurfaceData_isDrawableValid(JNIEnv* env,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[902]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_x11_XSurfaceData_setInvalid(JNIEnv* env,
                                                                              jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[903]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XIDGenerator_bufferXIDs(JNIEnv* env, jclass,
                                                                             jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[904]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_GCRectanglesNative(
    JNIEnv* env, jclass, jint, jlong, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[905]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_XRAddGlyphsNative(
    JNIEnv* env, jclass, jint, jobject, jint, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[906]);
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_xr_XRBackendNative_XRCreateLinearGradientPaintNative(JNIEnv* env, jclass, jobject,
                                                                     jobject, jint, jint, jint,
                                                                     jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[907]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_xr_XRBackendNative_XRCreateRadialGradientPaintNative(JNIEnv* env, jclass, jobject,
                                                                     jobject, jint, jint, jint,
                                                                     jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[908]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_xr_XRBackendNative_XRFreeGlyphsNative(JNIEnv* env, jclass, jint, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[909]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_XRSetClipNative(
    JNIEnv* env, jclass, jlong, jint, jint, jint, jint, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[910]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_XRSetTransformNative(
    JNIEnv* env, jobject, jint, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[911]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_XRenderCompositeTextNative(
    JNIEnv* env, jclass, jint, jint, jint, jint, jint, jlong, jobject, jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[912]);
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_xr_XRBackendNative_XRenderCreateGlyphSetNative(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[913]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_XRenderRectanglesNative(
    JNIEnv* env, jclass, jint, jbyte, jshort, jshort, jshort, jshort, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[914]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_copyArea(JNIEnv* env, jobject,
                                                                              jint, jint, jlong,
                                                                              jint, jint, jint,
                                                                              jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[915]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_java2d_xr_XRBackendNative_createGC(JNIEnv* env, jobject,
                                                                               jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[916]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_java2d_xr_XRBackendNative_createPictureNative(JNIEnv* env, jobject, jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[917]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_java2d_xr_XRBackendNative_createPixmap(JNIEnv* env,
                                                                                  jobject, jint,
                                                                                  jint, jint,
                                                                                  jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[918]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_freeGC(JNIEnv* env, jobject,
                                                                            jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[919]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_freePicture(JNIEnv* env,
                                                                                 jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[920]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_freePixmap(JNIEnv* env,
                                                                                jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[921]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[922]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_padBlitNative(
    JNIEnv* env, jclass, jbyte, jint, jint, jint, jint, jint, jint, jint, jint, jint, jint, jint,
    jint, jint, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[923]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_putMaskNative(
    JNIEnv* env, jclass, jint, jlong, jobject, jint, jint, jint, jint, jint, jint, jint, jint,
    jfloat, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[924]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_renderComposite(
    JNIEnv* env, jobject, jbyte, jint, jint, jint, jint, jint, jint, jint, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[925]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_java2d_xr_XRBackendNative_renderCompositeTrapezoidsNative(JNIEnv* env, jclass, jbyte, jint,
                                                                   jlong, jint, jint, jint,
                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[926]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_renderRectangle(
    JNIEnv* env, jobject, jint, jbyte, jshort, jshort, jshort, jshort, jint, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[927]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_setFilter(JNIEnv* env, jobject,
                                                                               jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[928]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_setGCExposures(JNIEnv* env,
                                                                                    jobject, jlong,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[929]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_setGCForeground(JNIEnv* env,
                                                                                     jobject, jlong,
                                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[930]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_setGCMode(JNIEnv* env, jobject,
                                                                               jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[931]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRBackendNative_setPictureRepeat(JNIEnv* env,
                                                                                      jobject, jint,
                                                                                      jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[932]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRMaskBlit_maskBlit(JNIEnv* env, jobject,
                                                                         jlong, jlong, jint, jint,
                                                                         jint, jint, jint, jint,
                                                                         jint, jint, jint,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[933]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRMaskFill_maskFill(JNIEnv* env, jobject,
                                                                         jlong, jint, jint, jint,
                                                                         jint, jint, jint, jint,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[934]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRSurfaceData_XRInitSurface(JNIEnv* env,
                                                                                 jobject, jint,
                                                                                 jint, jint, jlong,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[935]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRSurfaceData_freeXSDOPicture(JNIEnv* env,
                                                                                   jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[936]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRSurfaceData_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[937]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_java2d_xr_XRSurfaceData_initXRPicture(JNIEnv* env,
                                                                                 jobject, jlong,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[938]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ClassLoadingImpl_setVerboseClass(JNIEnv* env,
                                                                                       jclass,
                                                                                       jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[939]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_DiagnosticCommandImpl_executeDiagnosticCommand(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[940]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_DiagnosticCommandImpl_getDiagnosticCommandInfo(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[941]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_DiagnosticCommandImpl_getDiagnosticCommands(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[942]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_DiagnosticCommandImpl_setNotificationEnabled(JNIEnv* env, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[943]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_management_FileSystemImpl_isAccessUserOnly0(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[944]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_Flag_getAllFlagNames(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[945]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_management_Flag_getFlags(JNIEnv* env, jclass, jobject,
                                                                    jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[946]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_management_Flag_getInternalFlagCount(JNIEnv* env,
                                                                                jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[947]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_Flag_initialize(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[948]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_Flag_setBooleanValue(JNIEnv* env, jclass,
                                                                           jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[949]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_Flag_setDoubleValue(JNIEnv* env, jclass,
                                                                          jobject, jdouble) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[950]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_Flag_setLongValue(JNIEnv* env, jclass,
                                                                        jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[951]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_Flag_setStringValue(JNIEnv* env, jclass,
                                                                          jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[952]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_GarbageCollectorImpl_getCollectionCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[953]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_GarbageCollectorImpl_getCollectionTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[954]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_GarbageCollectorImpl_setNotificationEnabled(
    JNIEnv* env, jobject, jobject, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[955]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_GcInfoBuilder_fillGcAttributeInfo(
    JNIEnv* env, jobject, jobject, jint, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[956]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_GcInfoBuilder_getLastGcInfo0(
    JNIEnv* env, jobject, jobject, jint, jobject, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[957]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_GcInfoBuilder_getNumGcExtAttributes(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[958]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_HotSpotDiagnostic_dumpHeap0(JNIEnv* env,
                                                                                  jobject, jobject,
                                                                                  jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[959]);
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_HotspotThread_getInternalThreadCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[960]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_HotspotThread_getInternalThreadTimes0(JNIEnv* env, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[961]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_MemoryImpl_getMemoryManagers0(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[962]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_MemoryImpl_getMemoryPools0(JNIEnv* env,
                                                                                    jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[963]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_MemoryImpl_getMemoryUsage0(JNIEnv* env,
                                                                                    jobject,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[964]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_MemoryImpl_setVerboseGC(JNIEnv* env, jobject,
                                                                              jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[965]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_MemoryManagerImpl_getMemoryPools0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[966]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_MemoryPoolImpl_getCollectionUsage0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[967]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_MemoryPoolImpl_getMemoryManagers0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[968]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_MemoryPoolImpl_getPeakUsage0(JNIEnv* env,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[969]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_MemoryPoolImpl_getUsage0(JNIEnv* env,
                                                                                  jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[970]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_MemoryPoolImpl_resetPeakUsage0(JNIEnv* env,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[971]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_MemoryPoolImpl_setCollectionThreshold0(JNIEnv* env, jobject, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[972]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_MemoryPoolImpl_setPoolCollectionSensor(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[973]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_MemoryPoolImpl_setPoolUsageSensor(JNIEnv* env,
                                                                                        jobject,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[974]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_MemoryPoolImpl_setUsageThreshold0(JNIEnv* env,
                                                                                        jobject,
                                                                                        jlong,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[975]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getCommittedVirtualMemorySize0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[976]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getFreePhysicalMemorySize0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[977]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getFreeSwapSpaceSize0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[978]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_OperatingSystemImpl_getHostConfiguredCpuCount0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[979]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_OperatingSystemImpl_getHostOnlineCpuCount0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[980]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getHostTotalCpuTicks0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[981]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getMaxFileDescriptorCount0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[982]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getOpenFileDescriptorCount0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[983]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL
Java_sun_management_OperatingSystemImpl_getProcessCpuLoad0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[984]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getProcessCpuTime0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[985]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL
Java_sun_management_OperatingSystemImpl_getSingleCpuLoad0(JNIEnv* env, jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[986]);
  return 0;
}

extern "C" JNIEXPORT jdouble JNICALL
Java_sun_management_OperatingSystemImpl_getSystemCpuLoad0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[987]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getTotalPhysicalMemorySize0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[988]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_OperatingSystemImpl_getTotalSwapSpaceSize0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[989]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_OperatingSystemImpl_initialize0(JNIEnv* env,
                                                                                      jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[990]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_ThreadImpl_dumpThreads0(JNIEnv* env,
                                                                                 jclass, jobject,
                                                                                 jboolean, jboolean,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[991]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_ThreadImpl_findDeadlockedThreads0(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[992]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_ThreadImpl_findMonitorDeadlockedThreads0(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[993]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_ThreadImpl_getThreadAllocatedMemory0(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[994]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_ThreadImpl_getThreadAllocatedMemory1(JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[995]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ThreadImpl_getThreadInfo1(JNIEnv* env, jclass,
                                                                                jobject, jint,
                                                                                jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[996]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_ThreadImpl_getThreadTotalCpuTime0(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[997]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ThreadImpl_getThreadTotalCpuTime1(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[998]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_management_ThreadImpl_getThreadUserCpuTime0(JNIEnv* env,
                                                                                        jclass,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[999]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ThreadImpl_getThreadUserCpuTime1(JNIEnv* env,
                                                                                       jclass,
                                                                                       jobject,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1000]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_ThreadImpl_getThreads(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1001]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_ThreadImpl_getTotalThreadAllocatedMemory(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1002]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ThreadImpl_resetContentionTimes0(JNIEnv* env,
                                                                                       jclass,
                                                                                       jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1003]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_management_ThreadImpl_resetPeakThreadCount0(JNIEnv* env,
                                                                                       jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1004]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_ThreadImpl_setThreadAllocatedMemoryEnabled0(JNIEnv* env, jclass, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1005]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_ThreadImpl_setThreadContentionMonitoringEnabled0(JNIEnv* env, jclass,
                                                                     jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1006]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_ThreadImpl_setThreadCpuTimeEnabled0(JNIEnv* env, jclass, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1007]);
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_VMManagementImpl_getAvailableProcessors(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1008]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getClassInitializationTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1009]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getClassLoadingTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1010]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getClassVerificationTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1011]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_VMManagementImpl_getDaemonThreadCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1012]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getInitializedClassCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1013]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_VMManagementImpl_getLiveThreadCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1014]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getLoadedClassSize(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1015]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getMethodDataSize(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1016]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_management_VMManagementImpl_getPeakThreadCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1017]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_management_VMManagementImpl_getProcessId(JNIEnv* env,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1018]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getSafepointCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1019]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getSafepointSyncTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1020]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_management_VMManagementImpl_getStartupTime(JNIEnv* env,
                                                                                       jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1021]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getTotalApplicationNonStoppedTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1022]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getTotalClassCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1023]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getTotalCompileTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1024]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getTotalSafepointTime(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1025]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getTotalThreadCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1026]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getUnloadedClassCount(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1027]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_management_VMManagementImpl_getUnloadedClassSize(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1028]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_management_VMManagementImpl_getUptime0(JNIEnv* env,
                                                                                   jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1029]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_management_VMManagementImpl_getVerboseClass(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1030]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_management_VMManagementImpl_getVerboseGC(JNIEnv* env,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1031]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_management_VMManagementImpl_getVersion0(JNIEnv* env,
                                                                                      jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1032]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_management_VMManagementImpl_getVmArguments0(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1033]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_management_VMManagementImpl_initOptionalSupportFields(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1034]);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_management_VMManagementImpl_isThreadAllocatedMemoryEnabled(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1035]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_management_VMManagementImpl_isThreadContentionMonitoringEnabled(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1036]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_management_VMManagementImpl_isThreadCpuTimeEnabled(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1037]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_misc_MessageUtils_toStderr(JNIEnv* env, jclass,
                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1038]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_misc_MessageUtils_toStdout(JNIEnv* env, jclass,
                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1039]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_misc_NativeSignalHandler_handle0(JNIEnv* env, jclass,
                                                                            jint, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1040]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_misc_URLClassPath_getLookupCacheForClassLoader(JNIEnv* env, jclass, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1041]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_misc_URLClassPath_knownToNotExist0(JNIEnv* env,
                                                                                  jclass, jobject,
                                                                                  jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1042]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_nio_ch_Net_remoteInetAddress(JNIEnv* env, jclass,
                                                                           jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1043]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_Net_remotePort(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1044]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpChannelImpl_checkConnect(JNIEnv* env,
                                                                                    jclass, jobject,
                                                                                    jboolean,
                                                                                    jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1045]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpChannelImpl_initIDs(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1046]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpChannelImpl_receive0(JNIEnv* env, jclass,
                                                                                jint, jobject,
                                                                                jlong, jint,
                                                                                jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1047]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpChannelImpl_send0(JNIEnv* env, jclass,
                                                                             jint, jlong, jint,
                                                                             jobject, jint, jint,
                                                                             jint, jboolean, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1048]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_bindx(JNIEnv* env, jclass, jint,
                                                                     jobject, jint, jint, jboolean,
                                                                     jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1049]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpNet_branch0(JNIEnv* env, jclass, jint,
                                                                       jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1050]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_close0(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1051]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpNet_connect0(JNIEnv* env, jclass, jint,
                                                                        jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1052]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_getInitMsgOption0(JNIEnv* env,
                                                                                 jclass, jint,
                                                                                 jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1053]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpNet_getIntOption0(JNIEnv* env, jclass,
                                                                             jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1054]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_nio_ch_sctp_SctpNet_getLocalAddresses0(JNIEnv* env,
                                                                                     jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1055]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_nio_ch_sctp_SctpNet_getPrimAddrOption0(JNIEnv* env,
                                                                                     jclass, jint,
                                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1056]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_nio_ch_sctp_SctpNet_getRemoteAddresses0(JNIEnv* env,
                                                                                      jclass, jint,
                                                                                      jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1057]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_init(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1058]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_listen0(JNIEnv* env, jclass, jint,
                                                                       jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1059]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_preClose0(JNIEnv* env, jclass,
                                                                         jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1060]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_setInitMsgOption0(JNIEnv* env,
                                                                                 jclass, jint, jint,
                                                                                 jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1061]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_setIntOption0(JNIEnv* env, jclass,
                                                                             jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1062]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_setPeerPrimAddrOption0(
    JNIEnv* env, jclass, jint, jint, jobject, jint, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1063]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_setPrimAddrOption0(JNIEnv* env,
                                                                                  jclass, jint,
                                                                                  jint, jobject,
                                                                                  jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1064]);
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpNet_shutdown0(JNIEnv* env, jclass, jint,
                                                                         jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1065]);
}

extern "C" JNIEXPORT jint JNICALL Java_sun_nio_ch_sctp_SctpNet_socket0(JNIEnv* env, jclass,
                                                                       jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1066]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_nio_ch_sctp_SctpServerChannelImpl_accept0(JNIEnv* env, jclass, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1067]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_nio_ch_sctp_SctpServerChannelImpl_initIDs(JNIEnv* env,
                                                                                     jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1068]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_print_CUPSPrinter_canConnect(JNIEnv* env, jclass,
                                                                            jobject, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1069]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_print_CUPSPrinter_getCupsDefaultPrinter(JNIEnv* env,
                                                                                      jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1070]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_print_CUPSPrinter_getCupsPort(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1071]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_print_CUPSPrinter_getCupsServer(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1072]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_print_CUPSPrinter_getMedia(JNIEnv* env, jclass,
                                                                         jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1073]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_print_CUPSPrinter_getPageSizes(JNIEnv* env, jclass,
                                                                             jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1074]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_print_CUPSPrinter_initIDs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1075]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_acceptContext(
    JNIEnv* env, jobject, jlong, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1076]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_acquireCred(JNIEnv* env, jobject, jlong, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1077]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_canonicalizeName(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1078]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_compareName(JNIEnv* env, jobject, jlong, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1079]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_deleteContext(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1080]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_displayName(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1081]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_exportContext(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1082]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_exportName(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1083]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_getContextMech(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1084]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_getContextName(JNIEnv* env, jobject, jlong, jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1085]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_getContextTime(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1086]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_getCredName(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1087]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_getCredTime(JNIEnv* env,
                                                                                        jobject,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1088]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_getCredUsage(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1089]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_getMechPtr(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1090]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_getMic(JNIEnv* env,
                                                                                      jobject,
                                                                                      jlong, jint,
                                                                                      jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1091]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_importContext(JNIEnv* env, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1092]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_importName(JNIEnv* env,
                                                                                        jobject,
                                                                                        jobject,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1093]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_indicateMechs(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1094]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_init(JNIEnv* env,
                                                                                     jclass,
                                                                                     jobject,
                                                                                     jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1095]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_initContext(
    JNIEnv* env, jobject, jlong, jlong, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1096]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_inquireContext(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1097]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_inquireNamesForMech(JNIEnv* env, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1098]);
  return 0;
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_releaseCred(JNIEnv* env, jobject, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1099]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_releaseName(JNIEnv* env,
                                                                                        jobject,
                                                                                        jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1100]);
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_jgss_wrapper_GSSLibStub_unwrap(JNIEnv* env, jobject, jlong, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1101]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_verifyMic(
    JNIEnv* env, jobject, jlong, jobject, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1102]);
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_wrap(JNIEnv* env,
                                                                                    jobject, jlong,
                                                                                    jobject,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1103]);
  return 0;
}

extern "C" JNIEXPORT jint JNICALL Java_sun_security_jgss_wrapper_GSSLibStub_wrapSizeLimit(
    JNIEnv* env, jobject, jlong, jint, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1104]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_krb5_Config_getWindowsDirectory(JNIEnv* env,
                                                                                       jclass,
                                                                                       jboolean) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1105]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_krb5_Credentials_acquireDefaultNativeCreds(JNIEnv* env, jclass, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1106]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_krb5_SCDynamicStoreConfig_getKerberosConfig(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1107]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL
Java_sun_security_krb5_SCDynamicStoreConfig_installNotificationCallback(JNIEnv* env, jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1108]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_security_smartcardio_PCSC_SCardBeginTransaction(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1109]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_security_smartcardio_PCSC_SCardConnect(JNIEnv* env,
                                                                                   jclass, jlong,
                                                                                   jobject, jint,
                                                                                   jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1110]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_smartcardio_PCSC_SCardControl(JNIEnv* env,
                                                                                     jclass, jlong,
                                                                                     jint,
                                                                                     jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1111]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_security_smartcardio_PCSC_SCardDisconnect(JNIEnv* env,
                                                                                     jclass, jlong,
                                                                                     jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1112]);
}

extern "C" JNIEXPORT void JNICALL
Java_sun_security_smartcardio_PCSC_SCardEndTransaction(JNIEnv* env, jclass, jlong, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1113]);
}

extern "C" JNIEXPORT jlong JNICALL
Java_sun_security_smartcardio_PCSC_SCardEstablishContext(JNIEnv* env, jclass, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1114]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_smartcardio_PCSC_SCardGetStatusChange(
    JNIEnv* env, jclass, jlong, jlong, jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1115]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL
Java_sun_security_smartcardio_PCSC_SCardListReaders(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1116]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_smartcardio_PCSC_SCardStatus(JNIEnv* env,
                                                                                    jclass, jlong,
                                                                                    jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1117]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_security_smartcardio_PCSC_SCardTransmit(JNIEnv* env,
                                                                                      jclass, jlong,
                                                                                      jint, jobject,
                                                                                      jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1118]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_security_smartcardio_PlatformPCSC_initialize(JNIEnv* env,
                                                                                        jclass,
                                                                                        jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1119]);
}

extern "C" JNIEXPORT jlong JNICALL Java_sun_tracing_dtrace_JVM_activate0(JNIEnv* env, jclass,
                                                                         jobject, jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1120]);
  return 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_sun_tracing_dtrace_JVM_defineClass0(JNIEnv* env, jclass,
                                                                              jobject, jobject,
                                                                              jobject, jint, jint) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1121]);
  return 0;
}

extern "C" JNIEXPORT void JNICALL Java_sun_tracing_dtrace_JVM_dispose0(JNIEnv* env, jclass, jlong) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1122]);
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_tracing_dtrace_JVM_isEnabled0(JNIEnv* env, jclass,
                                                                             jobject) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1123]);
  return 0;
}

extern "C" JNIEXPORT jboolean JNICALL Java_sun_tracing_dtrace_JVM_isSupported0(JNIEnv* env,
                                                                               jclass) {
  tarvosaJNI_notImplemented(env, tarvosaLacking_names[1124]);
  return 0;
}
