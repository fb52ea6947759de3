// Natives of com.orvel.tarvosa.lang.JitVmInterface, the interface of a compiler written in Java:
// the object model's constants and record offsets, the addresses of the routines compiled code
// calls, the code budget and the stub flags, and the natives this build refuses. No code is
// compiled here and nothing calls the class. No native calls, writes, frees or installs anything
// or reads through an address from Java: what only a compiler would need throws NYIException.
// The member queries are in com_orvel_tarvosa_lang_JitVmInterface_members.cpp.
#include <setjmp.h>
#include <stddef.h>

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/compiled_routines.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/monitor.h"
#include "tarvosa/os.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/thread.h"

// The natives' entry points, with the JNI escapes of their Java names ("_1" for "_").
#define JIT(name) Tar_com_orvel_tarvosa_lang_JitVmInterface_##name

// ---- Constants of the object model ------------------------------------------------------------

// Classes carry no interface id word.
constexpr int32_t NO_INTERFACE_ID = -1;
// A field's position is a byte offset; no word offset exists.
constexpr int32_t NO_FIELD_OFFSET = -1;
// Element words in an array's first block, after its header.
constexpr int32_t ARRAY_WORDS_IN_HEADER_BLOCK = TARVOSA_BLOCK_WORDS - ARRAY_ELEMENTS;

// Each use defines one native that ignores the thread context and returns its value without
// calling or checking anything, so it has no way to throw. The name carries the JNI escape:
// CONSTANT(OBJECT_1SIZE, ...) defines the entry point for Java's OBJECT_SIZE. An unescaped name
// that is also a macro would be expanded before JIT pastes it, and the entry point would be
// misnamed. The cast narrows size_t values such as sizeof and offsetof, so a value must fit in 31
// bits to reach Java unchanged.
#define CONSTANT(name, value)                               \
  extern "C" int32_t JIT(name)(TarvosaThreadContext * ct) { \
    TARVOSA_UNUSED(ct);                                     \
    return static_cast<int32_t>(value);                     \
  }
// Several Java names share one value on purpose. ARRAY_HEADER_WORDS equals ARRAY_ELEMENTS because
// the index of the first element word is also the length of the header; with blocks of 8 words and
// elements from word 3, ARRAY_BODY_SIZE would be 8 - 3 = 5. OBJECT_MONITOR_MASK applies to the
// lock word in place, the UNSHIFTED one after shifting right: a mask of 0x7F with a shift of 3
// would give 0x3F8. The thread and heap rows further down use offsetof, so they follow a
// reordering of those structs without an edit here.
CONSTANT(TARVOSAGC_1HEAD_1COLOR, TARVOSAGC_HEAD_COLOR)
CONSTANT(OBJECT_1HEADER_1SIZE, TARVOSA_OBJECT_HEADER_WORDS)
CONSTANT(OBJECT_1JAVA_1CLASS, OBJECT_JAVA_CLASS)
CONSTANT(OBJECT_1MONITOR, OBJECT_MONITOR)
CONSTANT(OBJECT_1SIZE, TARVOSA_OBJECT_HEADER_WORDS)
CONSTANT(ARRAY_1LENGTH_1DEPTH, ARRAY_LENGTH_DEPTH)
CONSTANT(ARRAY_1ELEMENTS, ARRAY_ELEMENTS)
CONSTANT(ARRAY_1HEADER_1WORDS, ARRAY_ELEMENTS)
CONSTANT(ARRAY_1BODY_1SIZE, ARRAY_WORDS_IN_HEADER_BLOCK)
CONSTANT(ARRAY_1ELEMENTS_1IN_1HEADER, ARRAY_WORDS_IN_HEADER_BLOCK)
// A long element lies in one aligned word pair (array.h), so 64-bit elements are aligned.
CONSTANT(ARRAY64_1ALIGNED, 1)
CONSTANT(CLASS_1METHOD_1TABLE, TARVOSA_CLASS_MT)
CONSTANT(CLASS_1ANCESTORS, TARVOSA_CLASS_ANCESTORS)
CONSTANT(CLASS_1STATE_1AND_1ACCESS, TARVOSA_CLASS_STATE_AND_ACCESS)
CONSTANT(CLASS_1INTERFACE_1ID, NO_INTERFACE_ID)
CONSTANT(CLASS_1IMPLEMENTS, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT)
CONSTANT(CLASS_1ELEMENT_1CLASS, TARVOSA_CLASS_ELEMENT_OR_HOST)
CONSTANT(ANCESTORS_1SIZE, TARVOSA_ANCESTORS_COUNT)
CONSTANT(ANCESTORS_1ENTRIES, TARVOSA_ANCESTORS_FIRST)
CONSTANT(FIELD_1BYTE_1OFFSET, TARVOSA_FIELD_VALUE)
CONSTANT(FIELD_1STATIC_1VALUE_11, TARVOSA_FIELD_VALUE)
CONSTANT(FIELD_1STATIC_1VALUE_12, TARVOSA_FIELD_VALUE_HIGH)
CONSTANT(FIELD_1STATIC_1VALUE_1R, TARVOSA_FIELD_VALUE_HIGH)
CONSTANT(METHOD_1ACCESS, TARVOSA_MEMBER_FLAGS)
CONSTANT(METHOD_1COMPILED_1CODE, TARVOSA_METHOD_CODE_ENTRY)
CONSTANT(METHOD_1CODE_1DATA, TARVOSA_METHOD_INVOKE_ADAPTER)
CONSTANT(JAVA_1LANG_1THREAD_1PENDINGEXCEPTION, TARVOSA_THREAD_PENDING_EXCEPTION)
CONSTANT(TARVOSA_1METHOD_1METHOD_1INDEX_1SHIFT, TARVOSA_METHOD_TABLE_INDEX_SHIFT)
CONSTANT(JSR_1PC_1OFFSET, TARVOSA_JSR_NEXT)
CONSTANT(OBJECT_1MONITOR_1SHIFT, TARVOSA_LOCK_WORD_SHIFT)
CONSTANT(OBJECT_1MONITOR_1MASK_1UNSHIFTED, TARVOSA_LOCK_WORD_MASK)
CONSTANT(OBJECT_1MONITOR_1MASK, TARVOSA_LOCK_WORD_MASK << TARVOSA_LOCK_WORD_SHIFT)
CONSTANT(MONITOR_1ID_1POS, 0)
CONSTANT(MONITOR_1NEST_1POS, TARVOSA_LOCK_COUNT_SHIFT)
CONSTANT(FRAME_1CALLER_1FRAME, TARVOSA_FRAME_LINK)
CONSTANT(FRAME_1PC_1OR_1LONGJMPBUF, TARVOSA_FRAME_SAVED_PC)
CONSTANT(FRAME_1METHOD, TARVOSA_FRAME_METHOD)
CONSTANT(FRAME_1SYNC_1OBJECT, TARVOSA_FRAME_MONITOR)
CONSTANT(FRAME_1SYNCCOUNT, TARVOSA_FRAME_DEFERRAL)
CONSTANT(FRAME_1SIZE_1WITHOUT_1SYNC_1OBJECT, TARVOSA_FRAME_HEADER_SLOTS)
CONSTANT(FRAME_1SIZE_1WITH_1SYNC_1OBJECT, TARVOSA_FRAME_SYNC_HEADER_SLOTS)
CONSTANT(getBlockSize, TARVOSA_BLOCK_BYTES)
CONSTANT(sizeOfJumpBuffer, sizeof(jmp_buf))
CONSTANT(fieldOffset, NO_FIELD_OFFSET)
CONSTANT(threadStateRunningConst, TARVOSA_STATE_RUNNING)

// Byte offsets of the thread context's and the heap record's fields.
CONSTANT(threadMutatorGCEnvOffset, offsetof(TarvosaThreadContext, heap))
CONSTANT(threadMutatorContLocalsOffset, offsetof(TarvosaThreadContext, refMap))
CONSTANT(threadMutatorContLocalsIndexOffset, offsetof(TarvosaThreadContext, stackTop))
CONSTANT(threadCalledMethodOffset, offsetof(TarvosaThreadContext, calleeMethod))
CONSTANT(threadThreadOffset, offsetof(TarvosaThreadContext, javaThread))
CONSTANT(threadJavaThreadOffset, offsetof(TarvosaThreadContext, javaThread))
CONSTANT(threadStackOffset, offsetof(TarvosaThreadContext, stackBase))
CONSTANT(threadFrameOffset, offsetof(TarvosaThreadContext, frameIndex))
CONSTANT(threadCStackLimitOffset, offsetof(TarvosaThreadContext, nativeStackLimit))
CONSTANT(threadJavaStackSizeOffset, offsetof(TarvosaThreadContext, stackCapacity))
CONSTANT(threadStateOffset, offsetof(TarvosaThreadContext, state))
CONSTANT(gcenvGreyList2Offset, offsetof(TarvosaHeap, greyList))
CONSTANT(gcenvWhiteOffset, offsetof(TarvosaHeap, white))
#undef CONSTANT

// ---- Addresses of the routines compiled code calls ----------------------------------------------
// Full 64-bit values: data for a compiler, which Java code cannot call.

template <typename F>
static int64_t addressOf(F* routine) {
  // The step through uintptr_t is needed because a function pointer has no static_cast to an
  // integer, and because it is unsigned: a 32-bit address such as 0x80001000 widens to 2147487744
  // instead of being sign-extended to a negative number. F is deduced from the argument, so a
  // function of any signature is accepted, but an overloaded name could not be deduced.
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(routine));
}

// The native only takes the routine's address and never runs it. Since the routine is named here,
// renaming or removing it breaks the build rather than a later call. Its signature is not checked,
// though: addressOf takes any function type and the result is a bare int64_t, so a change to a
// routine's parameters or return type still compiles here while whoever calls through the address
// would go on using the old form.
#define ROUTINE(name, routine)                              \
  extern "C" int64_t JIT(name)(TarvosaThreadContext * ct) { \
    TARVOSA_UNUSED(ct);                                     \
    return addressOf(routine);                              \
  }
// Go by the second column to learn what a name stands for, as the two often differ: CreateJBIFrame
// gives tarvosaInterpreter_pushNativeFrame, CallFromCompiled gives tarvosaInvoke_invokeMethod, and
// TNPE gives the NullPointerException thrower that takes no message. Some neighbours are easily
// confused: CheckAssign and CheckAssignment are different routines, and PropagateException pops a
// frame before throwing while TarvosaPropagateException2 throws what is pending. Two swapped
// routines would compile without complaint, since each native returns the same integer type.
ROUTINE(nativeRoutineTarvosaHalt, tarvosaCompiled_halt)
ROUTINE(nativeRoutineHaltNullPointerDetected, tarvosaCompiled_haltNullPointerDetected)
ROUTINE(nativeRoutineTarvosaGCfinishCompleteCycle, tarvosaGC_collect)
ROUTINE(nativeRoutinePrintInt32, tarvosaCompiled_printInt32)
ROUTINE(nativeRoutinePrint, tarvosaCompiled_print)
ROUTINE(nativeRoutineCleanSavedRefs, tarvosaCompiled_cleanSavedRefs)
ROUTINE(nativeRoutineClearRefsOnExc, tarvosaInterpreter_truncateStack)
ROUTINE(nativeRoutineCreateJBIFrame, tarvosaInterpreter_pushNativeFrame)
ROUTINE(nativeRoutineRemoveJBIFrame, tarvosaInterpreter_popNativeFrame)
ROUTINE(nativeRoutineGetInterfaceMethod, tarvosaCompiled_getInterfaceMethod)
ROUTINE(nativeRoutineCallFromCompiled, tarvosaInvoke_invokeMethod)
ROUTINE(nativeRoutineSyncPointFull, tarvosaScheduler_yieldPoint)
ROUTINE(nativeRoutineTSOE, tarvosaException_throwStackOverflowError)
ROUTINE(nativeRoutineTAE, tarvosaException_throwArithmeticException)
ROUTINE(nativeRoutineTNPE, tarvosaException_throwNullPointerExceptionNoMessage)
ROUTINE(nativeRoutineTSIOOBE, tarvosaException_throwStringIndexOutOfBounds)
ROUTINE(nativeRoutineTAIOOBE, tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage)
ROUTINE(nativeRoutineTNASE, tarvosaException_throwNegativeArraySizeExceptionNoMessage)
ROUTINE(nativeRoutineTCCE, tarvosaException_throwClassCastExceptionNoMessage)
ROUTINE(nativeRoutineTASE, tarvosaException_throwArrayStoreException)
ROUTINE(nativeRoutineInitializeClass, tarvosaCompiled_initializeClass)
ROUTINE(nativeRoutineAllocJavaObject, tarvosaInterpreter_allocJavaObject)
ROUTINE(nativeRoutineAllocSimpleArray, tarvosaInterpreter_newArray)
ROUTINE(nativeRoutineAllocMultiArray, tarvosaInterpreter_allocMultiArray)
ROUTINE(nativeRoutineThrowFromCompiled, tarvosaException_throw)
ROUTINE(nativeRoutineMonitorEnter, tarvosaMonitor_enter)
ROUTINE(nativeRoutineMonitorExit, tarvosaMonitor_exit)
ROUTINE(nativeRoutineCheckAssign, tarvosaCompiled_checkAssign)
ROUTINE(nativeRoutineCheckAssignment, tarvosaInterpreter_checkAssignment)
ROUTINE(nativeRoutineIsInvalidReference, tarvosaCompiled_isInvalidReference)
ROUTINE(nativeRoutineLoadBooleanArray, tarvosaCompiled_loadBooleanArray)
ROUTINE(nativeRoutineStoreBooleanArray, tarvosaCompiled_storeBooleanArray)
ROUTINE(nativeRoutineSetArrayRef, tarvosaCompiled_setArrayRef)
ROUTINE(nativeRoutineSetArrayByte, tarvosaCompiled_setArrayByte)
ROUTINE(nativeRoutineSetArrayChar, tarvosaCompiled_setArrayChar)
ROUTINE(nativeRoutineSetArrayShort, tarvosaCompiled_setArrayShort)
ROUTINE(nativeRoutineSetArrayInteger, tarvosaCompiled_setArrayInteger)
ROUTINE(nativeRoutineSetArrayFloat, tarvosaCompiled_setArrayFloat)
ROUTINE(nativeRoutineSetArrayLong, tarvosaCompiled_setArrayLong)
ROUTINE(nativeRoutineSetArrayDouble, tarvosaCompiled_setArrayDouble)
ROUTINE(nativeRoutineGetArrayRef, tarvosaCompiled_getArrayRef)
ROUTINE(nativeRoutineGetArrayByte, tarvosaCompiled_getArrayByte)
ROUTINE(nativeRoutineGetArrayChar, tarvosaCompiled_getArrayChar)
ROUTINE(nativeRoutineGetArrayShort, tarvosaCompiled_getArrayShort)
ROUTINE(nativeRoutineGetArrayInteger, tarvosaCompiled_getArrayInteger)
ROUTINE(nativeRoutineGetArrayFloat, tarvosaCompiled_getArrayFloat)
ROUTINE(nativeRoutineGetArrayLong, tarvosaCompiled_getArrayLong)
ROUTINE(nativeRoutineGetArrayDouble, tarvosaCompiled_getArrayDouble)
ROUTINE(nativeRoutineCompatibleClass, tarvosaClass_isSubtypeOf)
ROUTINE(nativeRoutinePropagateException, tarvosaException_popFrameAndThrow)
ROUTINE(nativeRoutineTarvosaPropagateException2, tarvosaException_throwPending)
ROUTINE(nativeRoutineCmpLong, tarvosaCompiled_cmpLong)
ROUTINE(nativeRoutineCmpFloatModeL, tarvosaCompiled_cmpFloatModeL)
ROUTINE(nativeRoutineCmpFloatModeG, tarvosaCompiled_cmpFloatModeG)
ROUTINE(nativeRoutineCmpDoubleModeL, tarvosaCompiled_cmpDoubleModeL)
ROUTINE(nativeRoutineCmpDoubleModeG, tarvosaCompiled_cmpDoubleModeG)
ROUTINE(nativeRoutineNegFloat, tarvosaCompiled_negFloat)
ROUTINE(nativeRoutineNegDouble, tarvosaCompiled_negDouble)
ROUTINE(nativeRoutineDiv64, tarvosaCompiled_div64)
ROUTINE(nativeRoutineDiv32, tarvosaCompiled_div32)
ROUTINE(nativeRoutineMul64, tarvosaCompiled_mul64)
ROUTINE(nativeRoutineMod32, tarvosaCompiled_mod32)
ROUTINE(nativeRoutineMod64, tarvosaCompiled_mod64)
ROUTINE(nativeRoutineAddFloat, tarvosaCompiled_addFloat)
ROUTINE(nativeRoutineSubFloat, tarvosaCompiled_subFloat)
ROUTINE(nativeRoutineMulFloat, tarvosaCompiled_mulFloat)
ROUTINE(nativeRoutineDivFloat, tarvosaCompiled_divFloat)
ROUTINE(nativeRoutineModFloat, tarvosaCompiled_modFloat)
ROUTINE(nativeRoutineAddDouble, tarvosaCompiled_addDouble)
ROUTINE(nativeRoutineSubDouble, tarvosaCompiled_subDouble)
ROUTINE(nativeRoutineMulDouble, tarvosaCompiled_mulDouble)
ROUTINE(nativeRoutineDivDouble, tarvosaCompiled_divDouble)
ROUTINE(nativeRoutineModDouble, tarvosaCompiled_modDouble)
ROUTINE(nativeRoutineIntToFloat, tarvosaCompiled_intToFloat)
ROUTINE(nativeRoutineLongToFloat, tarvosaCompiled_longToFloat)
ROUTINE(nativeRoutineDoubleToFloat, tarvosaCompiled_doubleToFloat)
ROUTINE(nativeRoutineIntToDouble, tarvosaCompiled_intToDouble)
ROUTINE(nativeRoutineLongToDouble, tarvosaCompiled_longToDouble)
ROUTINE(nativeRoutineFloatToInt, tarvosaCompiled_floatToInt)
ROUTINE(nativeRoutineFloatToDouble, tarvosaCompiled_floatToDouble)
ROUTINE(nativeRoutineDoubleToInt, tarvosaCompiled_doubleToInt)
ROUTINE(nativeRoutineFloatToLong, tarvosaCompiled_floatToLong)
ROUTINE(nativeRoutineDoubleToLong, tarvosaCompiled_doubleToLong)
ROUTINE(nativeRoutineShiftLongL, tarvosaCompiled_shiftLongL)
ROUTINE(nativeRoutineShiftLongR, tarvosaCompiled_shiftLongR)
ROUTINE(nativeRoutineUshiftLongR, tarvosaCompiled_ushiftLongR)
ROUTINE(nativeRoutineIsNanFloat, tarvosaCompiled_isNanFloat)
ROUTINE(nativeRoutineIsNanDouble, tarvosaCompiled_isNanDouble)
ROUTINE(nativeRoutineDebugBreak, tarvosaCompiled_debugBreak)
ROUTINE(nativeRoutineCreateLocalRef, tarvosaJNI_pushLocalRef)
ROUTINE(nativeRoutineTarvosaSchedulerAttach, tarvosaCompiled_schedulerAttach)
ROUTINE(nativeRoutineTarvosaSchedulerDetach, tarvosaCompiled_schedulerDetach)
ROUTINE(nativeRoutineSetJNIStubUsed, tarvosaCompiled_setJNIStubUsed)
ROUTINE(nativeRoutineSetJNIReverseStubUsed, tarvosaCompiled_setJNIReverseStubUsed)
#undef ROUTINE

// No routine: the stack check has none, and the platform's setjmp is absent (its address would
// be a way to run a context save from Java).
extern "C" int64_t JIT(nativeRoutineCheckJavaStackIntegrity)(TarvosaThreadContext* ct) {
  // The entry point is kept so that the Java declaration still has something to bind to. A real
  // function never has a null address, so 0 can be told apart from every value the ROUTINE natives
  // return; a caller has to test for it before using the result as a call target.
  TARVOSA_UNUSED(ct);
  return 0;
}
extern "C" int64_t JIT(nativeRoutineSetJump)(TarvosaThreadContext* ct) {
  // This query answers quietly with 0, whereas determineAdrOfSetjmp below throws NYIException, so
  // code that asks for setjmp both ways sees two different outcomes. The size of the buffer is
  // still given out, by sizeOfJumpBuffer.
  TARVOSA_UNUSED(ct);
  return 0;
}

// ---- The code budget and the stub flags ---------------------------------------------------------

// The budget left; -1 while it is unlimited (the budget then has no value), 0 before it is set.
extern "C" int64_t JIT(getSizeOfFreeExecutableMemory)(TarvosaThreadContext* ct) {
  // Preset so that a successful call that stores no number yields -1 and not an indeterminate
  // value.
  int64_t left = -1;
  // Only a false return counts as failure; a budget of 0 or -1 is an ordinary result and goes back
  // to Java. The code relies on the throw not returning: if it did, the preset -1 could be
  // returned and a failed query would read as an unlimited budget.
  if (!tarvosaResources_getCodeMemoryBudget(&left))
    tarvosaException_throwInternalErrorText(ct, "free executable memory can not be determined");
  return left;
}

// The other half of nativeRoutineSetJNIStubUsed: that native hands out the setter's address for
// compiled code, while this one calls into the same group of routines directly and passes the
// result on. No copy of the flag is held here.
extern "C" int32_t JIT(JNIStubUsedClear)(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return tarvosaCompiled_takeJNIStubUsed();
}
// Works on the reverse stub's own flag, paired with nativeRoutineSetJNIReverseStubUsed. The two
// pairs must not be crossed, or use of one kind of stub would be reported as the other.
extern "C" int32_t JIT(JNIReverseStubUsedClear)(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return tarvosaCompiled_takeJNIReverseStubUsed();
}

// ---- Refused natives ----------------------------------------------------------------------------

// NYIException "<entry point> not implemented"; an error loading the class is thrown instead.
[[noreturn]] static void throwNotImplemented(TarvosaThreadContext* ct, const char* entryPoint) {
  TarvosaObject cls = NULL;
  // The load must be checked before cls is used: on failure cls may still be null, and throwNew
  // would then be given no class. The class is looked up on each call and not cached, so a refusal
  // can itself end in a loading error.
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "com/orvel/tarvosa/NYIException", &cls));
  // For writeCode the message reads "Tar_com_orvel_tarvosa_lang_JitVmInterface_writeCode not
  // implemented". This call has to leave the function by throwing, because the function is
  // declared noreturn and coming back from it would be undefined behaviour.
  tarvosaException_throwNew(ct, cls, tarvosaString_format(ct, "%s not implemented", entryPoint));
}

// The body needs no return statement, even for a non-void result, because throwNotImplemented is
// noreturn. #name keeps the escaped spelling, so functionCall_1L_1IL appears in the message with
// its "_1" parts. The comma before __VA_ARGS__ is fixed, so a use must list at least one parameter
// type; a native without parameters would not compile with this macro. The types must be kept in
// step with the Java declarations by hand, as an extern "C" name does not encode them and the
// linker cannot notice a mismatch.
#define NOT_IMPLEMENTED(result, name, ...)                                       \
  extern "C" result JIT(name)(TarvosaThreadContext * ct, __VA_ARGS__) {          \
    throwNotImplemented(ct, "Tar_com_orvel_tarvosa_lang_JitVmInterface_" #name); \
  }
// A compiler's own: calls of native code, executable memory, method modes, stub registration
// and the words of method records from Java.
NOT_IMPLEMENTED(int64_t, determineAdrOfSetjmp, int64_t)
NOT_IMPLEMENTED(int32_t, initExecutableMemory, int64_t)
NOT_IMPLEMENTED(int64_t, allocExecutableMemory, int64_t, int32_t)
NOT_IMPLEMENTED(void, freeExecutableMemory, int64_t)
NOT_IMPLEMENTED(void, writeCode, int64_t, TarvosaObject, TarvosaObject)
NOT_IMPLEMENTED(void, changedMethodToCompiledMode, TarvosaObject, int64_t, int64_t)
NOT_IMPLEMENTED(void, changeMethodToInterpretedMode, TarvosaObject)
NOT_IMPLEMENTED(int64_t, getCompiledCodeAddress, int64_t)
NOT_IMPLEMENTED(int64_t, getCompiledStubAddress, int64_t)
NOT_IMPLEMENTED(void, registerJNIStub, int64_t, TarvosaObject)
NOT_IMPLEMENTED(void, registerJNIReverseStub, int64_t, TarvosaObject)
NOT_IMPLEMENTED(void, registerJBIReverseStub, int64_t, TarvosaObject)
NOT_IMPLEMENTED(int64_t, functionCall_1L_1IL, int64_t, int32_t, int64_t)
// Refused in every version.
NOT_IMPLEMENTED(void, registerReverseStub, int64_t, TarvosaObject)
NOT_IMPLEMENTED(TarvosaObject, cPoolUtf8, TarvosaObject, int32_t)
NOT_IMPLEMENTED(int32_t, methodOffset, TarvosaObject)
NOT_IMPLEMENTED(int32_t, interfaceId, TarvosaObject)
#undef NOT_IMPLEMENTED

// InternalError with the native's own text.
#define REFUSED(result, name, text, ...)                                              \
  extern "C" result JIT(name)(TarvosaThreadContext * ct __VA_OPT__(, ) __VA_ARGS__) { \
    tarvosaException_throwInternalErrorText(ct, text);                                \
  }
constexpr char JVMTI_VERSION_TEXT[] = "jit not supported in jvmti version";
// The arguments are unnamed and never looked at, so a null object or an index out of range gets
// the same InternalError as a good one. These natives throw a different class from cPoolUtf8,
// which throws NYIException, so a caller that handles one does not thereby handle the other.
// __VA_OPT__ drops the comma when no types follow: nativeRoutineIncrementBCCounter takes only ct,
// while cPoolInteger takes ct, TarvosaObject and int32_t. Parameter types come after the text, and
// a comma inside the quoted text does not split the macro argument.
REFUSED(int32_t, cPoolInteger, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(float, cPoolFloat, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(int64_t, cPoolLong, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(double, cPoolDouble, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(TarvosaObject, cPoolClass, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(TarvosaObject, cPoolString, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(TarvosaObject, cPoolField, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(TarvosaObject, cPoolMethod, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(int32_t, cPoolTag, JVMTI_VERSION_TEXT, TarvosaObject, int32_t)
REFUSED(TarvosaObject, nativeGetFeatureName, JVMTI_VERSION_TEXT, TarvosaObject)
REFUSED(int32_t, getCompiledCodeSize,
        "function JitVmInterface_getCompiledCodeSize is not supported in this version of "
        "tarvosa!\n",
        int64_t)
REFUSED(int64_t, nativeRoutineIncrementBCCounter,
        "tarvosaProfile_incrementBCCounter is not available!\n")
REFUSED(int64_t, nativeRoutineIncrementProfileElementCounter,
        "tarvosaProfile_incrementElementCounter is not available!\n")
REFUSED(int32_t, threadRescheduleOffset,
        "ct->reschedule no longer exists, need to test ct->state != TARVOSA_THREAD_STATE_RUNNING "
        "instead of ct->reschedule")
REFUSED(int32_t, FIELD_1OFFSET, "constant FIELD_OFFSET does not exist in this tarvosa version!\n")
// No Java call may stop the VM: an error, where the debug-only helpers are missing.
REFUSED(int64_t, getHelperFunction,
        "Helper function within the JitVmInterface are not available if non-debug mode", int32_t)
#undef REFUSED
