// Natives of com.orvel.tarvosa.lang.JitVmInterface that answer questions about members, objects
// and the threads ready to run: a method's bytecode and exception table, flags and addresses, and
// the sampling of preempted methods. A member argument is a reflection object whose record is
// looked up among its declaring class's members; the answers about methods are reflection objects
// again, never records, and the sample buffer is a rooted array that the collector sees.
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/reflect.h"
#include "tarvosa/vm.h"

#define JIT(name) Tar_com_orvel_tarvosa_lang_JitVmInterface_##name

// ---- Member arguments ---------------------------------------------------------------------------

static TarvosaObject slotObject(TarvosaThreadContext* ct, int slot) {
  return tarvosaVM_slotObject(ct->vm, slot);
}

// The record behind a reflection object of the kind asked for: a Field, or a Method or
// Constructor (subclasses are refused with every other class).
static TarvosaObject memberOf(TarvosaThreadContext* ct, TarvosaObject member, bool field) {
  if (member == NULL) tarvosaException_throwNullPointerExceptionText(ct, "member argument is null");
  TarvosaObject cls = tarvosaObject_class(member);
  bool accepted = field ? cls == slotObject(ct, TARVOSA_SLOT_FIELD)
                        : cls == slotObject(ct, TARVOSA_SLOT_METHOD) ||
                              cls == slotObject(ct, TARVOSA_SLOT_CONSTRUCTOR);
  if (!accepted) {
    const char* text =
        field ? "member argument must be Field" : "member argument must be Method or Constructor";
    tarvosaException_throwClassCastException(ct, tarvosaString_fromCString(ct, text));
  }
  TarvosaObject record = tarvosaReflect_getVerifiedMember(ct, member);
  if (record == NULL) {
    tarvosaException_throwIllegalArgumentExceptionText(
        ct, field ? "member argument names no field of its class"
                  : "member argument names no method of its class");
  }
  return record;
}

static TarvosaObject methodOf(TarvosaThreadContext* ct, TarvosaObject member) {
  return memberOf(ct, member, false);
}

// Native methods and bound ones (a code entry of their own) have no bytecode.
static int32_t isNativeOrBound(TarvosaObject method) {
  return (tarvosaClass_memberFlags(method) & (ACC_NATIVE | ACC_TARVOSA_CODE_ENTRY)) != 0;
}

// An object's address as a Java long: zero-extended, as every address below 4 GB is.
static int64_t addressOf(const void* p) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
}

// ---- Bytecode -----------------------------------------------------------------------------------

// The byte[] classes by their position among the primitive array classes.
constexpr int BYTE_ARRAY_CLASS_INDEX = 4;
constexpr int INT_ARRAY_CLASS_INDEX = 6;

static TarvosaObject newPrimitiveArray(TarvosaThreadContext* ct, int classIndex, int32_t length) {
  return tarvosaInterpreter_newArray(
      ct, length, slotObject(ct, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + classIndex));
}

// The code in a byte[] of its own, for tarvosaBytecode_lengthAt.
struct CodeCopy {
  TarvosaObject array;
  uint32_t u1(int64_t i) const { return tarvosaArray_getByte(array, static_cast<int32_t>(i)); }
};

static void putBigEndian(TarvosaObject code, int32_t at, uint32_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; i++)
    tarvosaArray_setByte(code, at + i, (value >> (8 * (bytes - 1 - i))) & 0xFF);
}

// The class reader keeps a jsr's operand as an index into the method's return-address records;
// the branch offset goes back in its place: 2 bytes for jsr, 4 for jsr_w. A jsr offset beyond
// 16 bits throws InternalError. Every write stays inside the copy.
static void restoreJsrOffsets(TarvosaThreadContext* ct, TarvosaObject method, TarvosaObject code) {
  CodeCopy view = {code};
  int32_t length = tarvosaArray_length(code);
  for (int32_t pc = 0; pc < length;) {
    int64_t size = tarvosaBytecode_lengthAt(view, length, pc);
    if (size <= 0) return;
    uint32_t op = view.u1(pc);
    if (op == TARVOSA_OP_JSR || op == TARVOSA_OP_JSR_W) {
      int32_t index = static_cast<int32_t>((view.u1(pc + 1) << 8) | view.u1(pc + 2));
      TarvosaObject record = tarvosaClass_jsrReturnAddress(method, index);
      if (record != NULL) {
        int32_t offset = static_cast<int32_t>(tarvosaClass_wordAt(record, TARVOSA_JSR_OFFSET));
        bool wide = op == TARVOSA_OP_JSR_W;
        if (!wide && (offset < INT16_MIN || offset > INT16_MAX))
          tarvosaException_throwInternalErrorNoMessage(ct);
        putBigEndian(code, pc + 1, static_cast<uint32_t>(offset), wide ? 4 : 2);
      }
    }
    pc += static_cast<int32_t>(size);
  }
}

// A new byte[] with the method's code as the VM keeps it (its own opcodes included), the jsr
// offsets restored; NULL for native and bound methods and methods without code. The VM's own
// code array never reaches Java.
extern "C" TarvosaObject JIT(getByteCode)(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaObject method = methodOf(ct, member);
  int32_t length = tarvosaClass_codeLength(ct, method);
  if (length < 0) return NULL;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject code = newPrimitiveArray(ct, BYTE_ARRAY_CLASS_INDEX, length);
  tarvosaGC_popRoot(ct);
  for (int32_t i = 0; i < length; i++)
    tarvosaArray_setByte(code, i, static_cast<uint32_t>(tarvosaClass_bytecodeAt(ct, method, i)));
  restoreJsrOffsets(ct, method, code);
  return code;
}

extern "C" int32_t JIT(getByteCodeSize)(TarvosaThreadContext* ct, TarvosaObject member) {
  int32_t length = tarvosaClass_codeLength(ct, methodOf(ct, member));
  return length < 0 ? 0 : length;
}

// Four ints per handler: start, end, handler pc and the catch type's pool index.
extern "C" TarvosaObject JIT(exceptionTable)(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaObject method = methodOf(ct, member);
  int32_t cursor = 0;
  int32_t count = tarvosaClass_exceptionTableLength(ct, method, &cursor);
  if (count == 0) return NULL;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject table = newPrimitiveArray(ct, INT_ARRAY_CLASS_INDEX, 4 * count);
  tarvosaGC_popRoot(ct);
  for (int32_t i = 0; i < count; i++) {
    TarvosaExceptionEntry entry;
    tarvosaClass_nextExceptionTableEntry(ct, method, &cursor, &entry);
    tarvosaArray_setInt(table, 4 * i, entry.startPc);
    tarvosaArray_setInt(table, 4 * i + 1, entry.endPc);
    tarvosaArray_setInt(table, 4 * i + 2, entry.handlerPc);
    tarvosaArray_setInt(table, 4 * i + 3, entry.catchType);
  }
  return table;
}

// ---- Flags, offsets and addresses ---------------------------------------------------------------

extern "C" int32_t JIT(getAccessFlags)(TarvosaThreadContext* ct, TarvosaObject member) {
  return static_cast<int32_t>(tarvosaClass_memberFlags(methodOf(ct, member)));
}

extern "C" int32_t JIT(isNativeMethod)(TarvosaThreadContext* ct, TarvosaObject member) {
  return isNativeOrBound(methodOf(ct, member));
}

// A static field has a value where an instance field has its offset: it has no offset.
extern "C" int32_t JIT(fieldByteOffset)(TarvosaThreadContext* ct, TarvosaObject member) {
  TarvosaObject field = memberOf(ct, member, true);
  if (tarvosaClass_memberFlags(field) & ACC_STATIC)
    tarvosaException_throwIllegalArgumentExceptionText(ct, "static field has no byte offset");
  return static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE));
}

extern "C" int64_t JIT(adrOfMemberDescriptor)(TarvosaThreadContext* ct, TarvosaObject member) {
  return addressOf(methodOf(ct, member));
}

extern "C" int64_t JIT(adrOfObject)(TarvosaThreadContext* ct, TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  return addressOf(object);
}

// Word 3 of the object, as data: a class's method table, an array's length word.
extern "C" int64_t JIT(nativeRoutineGetClassAddress)(TarvosaThreadContext* ct,
                                                     TarvosaObject object) {
  if (object == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  return static_cast<int64_t>(tarvosaGC_getField(object, TARVOSA_CLASS_MT));
}

extern "C" int64_t JIT(uniqueClassLoaderID)(TarvosaThreadContext* ct, TarvosaObject loader) {
  if (loader == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaObject field = slotObject(ct, TARVOSA_SLOT_UNIQUE_LOADER_ID);
  TarvosaObject loaderClass = field == NULL ? NULL : tarvosaClass_memberClass(field);
  if (loaderClass == NULL ||
      !tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(loader), loaderClass)) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "argument is not a class loader");
  }
  return static_cast<int64_t>(tarvosaMisc_load64(tarvosaClass_wideFieldAddress(loader, field)));
}

// The Java-call adapter the builder made for the method's signature, NULL when none.
static void* reverseStubOf(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, descriptor;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &descriptor);
  int32_t isStatic = (tarvosaClass_memberFlags(method) & ACC_STATIC) != 0;
  int32_t code = tarvosaClassReader_signatureCode(ct, isStatic, descriptor);
  int32_t index = code < 0 ? -1 : tarvosaClassReader_compiledCodeIndex(ct, code);
  const TarvosaBuilderConfig& config = ct->vm->config;
  if (index < 0 || config.compiledCode == NULL || index >= config.compiledCodeCount) return NULL;
  return config.compiledCode[index];
}

extern "C" int32_t JIT(hasReverseStub)(TarvosaThreadContext* ct, TarvosaObject member) {
  return reverseStubOf(ct, methodOf(ct, member)) != NULL;
}

extern "C" int64_t JIT(getReverseStub)(TarvosaThreadContext* ct, TarvosaObject member) {
  return addressOf(reverseStubOf(ct, methodOf(ct, member)));
}

// ---- Method records from Java -------------------------------------------------------------------

// The reflection object of a method that frames or samples name; NULL for native and bound
// methods and class initializers, which have none.
static TarvosaObject reflectedOrNull(TarvosaThreadContext* ct, TarvosaObject method) {
  if (method == NULL || isNativeOrBound(method)) return NULL;
  if (tarvosaClass_memberFlags(method) & ACC_CLASS_INITIALIZER) return NULL;
  TarvosaObject reflected = tarvosaReflect_newMethodObject(ct, method);
  if (reflected == NULL) tarvosaException_throwPending(ct);
  return reflected;
}

extern "C" TarvosaObject JIT(nativeGetMember)(TarvosaThreadContext* ct, TarvosaObject record) {
  if (record != NULL && tarvosaReflect_isMethodRecord(ct, record) && isNativeOrBound(record))
    return NULL;
  return tarvosaReflect_methodObjectOfRecord(ct, record);
}

// ---- Preempted methods --------------------------------------------------------------------------
// Only ready threads with a Java thread object count; the walks run with preemption held off so
// that the picture cannot change underneath, and allocate nothing until they are done.

// The ready thread of highest dynamic priority; ties go to the earliest queued thread, or with
// latest to the last queued one, and on equal sequence numbers to the first in the table.
static TarvosaThreadContext* preemptedThread(TarvosaVMData* vm, bool latest) {
  TarvosaThreadContext* best = NULL;
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* t = vm->threads[i];
    if (t == NULL || (t->state & TARVOSA_STATE_OFF_CPU_MASK) != TARVOSA_STATE_READY ||
        t->javaThread == NULL)
      continue;
    bool better = best == NULL || t->dynamicPriority > best->dynamicPriority;
    if (!better && t->dynamicPriority == best->dynamicPriority)
      better = latest ? t->queueSeq > best->queueSeq : t->queueSeq < best->queueSeq;
    if (better) best = t;
  }
  return best;
}

// Stores the methods of t's frames, innermost first, into samples from position *filled on,
// as far as samples reaches.
static void sampleFrames(TarvosaThreadContext* ct, TarvosaThreadContext* t, TarvosaObject samples,
                         int32_t* filled) {
  int32_t n = tarvosaArray_length(samples);
  for (int32_t f = t->frameIndex; f != TARVOSA_NO_FRAME && *filled < n;
       f = tarvosaFrame_previous(t, f)) {
    TarvosaObject method = tarvosaFrame_method(t, f);
    if (method != NULL) tarvosaArray_setRef(ct, samples, (*filled)++, method);
  }
}

static TarvosaObject topMethod(TarvosaThreadContext* t) {
  for (int32_t f = t->frameIndex; f != TARVOSA_NO_FRAME; f = tarvosaFrame_previous(t, f)) {
    TarvosaObject method = tarvosaFrame_method(t, f);
    if (method != NULL) return method;
  }
  return NULL;
}

extern "C" TarvosaObject JIT(nativeGetPreemptedMethod)(TarvosaThreadContext* ct) {
  ct->noPreemptDepth++;
  TarvosaThreadContext* t = preemptedThread(ct->vm, false);
  TarvosaObject method = t == NULL ? NULL : topMethod(t);
  ct->noPreemptDepth--;
  return reflectedOrNull(ct, method);
}

// The buffer holds from 1 to 65,536 samples.
constexpr int32_t PROFILER_MAX_SAMPLES = 65536;

extern "C" void JIT(initializeProfiler)(TarvosaThreadContext* ct, int32_t n) {
  if (n < 1 || n > PROFILER_MAX_SAMPLES) {
    tarvosaException_throwIllegalArgumentException(
        ct, tarvosaString_format(ct, "profiler size %d is not in 1..%d", n, PROFILER_MAX_SAMPLES));
  }
  if (ct->vm->profilerSamples != NULL)
    tarvosaException_throwInternalErrorText(
        ct, "Initialization of the profiler should not be done twice\n");
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  TarvosaObject samples = tarvosaAlloc_allocRefArray(ct, n);
  tarvosaAlloc_restoreArea(ct, area);
  if (samples == NULL || tarvosaGC_addRoot(ct, samples) == NULL) {
    tarvosaException_throwInternalErrorText(
        ct, "Initialization of the profiler failed. Can not allocate memory for the profiler!\n");
  }
  ct->vm->profilerSamples = samples;
}

// The buffer, emptied for a new sample.
static TarvosaObject clearedSamples(TarvosaThreadContext* ct) {
  TarvosaObject samples = ct->vm->profilerSamples;
  if (samples == NULL) {
    tarvosaException_throwInternalErrorText(
        ct, "performSampleOnPreemptedMethod can not be called without initialization\n");
  }
  for (int32_t i = 0; i < tarvosaArray_length(samples); i++)
    tarvosaArray_setRef(ct, samples, i, NULL);
  return samples;
}

extern "C" void JIT(performSampleOnPreemptedMethod)(TarvosaThreadContext* ct) {
  TarvosaObject samples = clearedSamples(ct);
  int32_t filled = 0;
  ct->noPreemptDepth++;
  TarvosaThreadContext* t = preemptedThread(ct->vm, true);
  if (t != NULL) sampleFrames(ct, t, samples, &filled);
  ct->noPreemptDepth--;
}

extern "C" void JIT(grabMethods)(TarvosaThreadContext* ct) {
  TarvosaObject samples = clearedSamples(ct);
  int32_t filled = 0;
  ct->noPreemptDepth++;
  TarvosaVMData* vm = ct->vm;
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* t = vm->threads[i];
    if (t != NULL && (t->state & TARVOSA_STATE_OFF_CPU_MASK) == TARVOSA_STATE_READY &&
        t->javaThread != NULL)
      sampleFrames(ct, t, samples, &filled);
  }
  ct->noPreemptDepth--;
}

extern "C" TarvosaObject JIT(getPreemptedMethodByIndex)(TarvosaThreadContext* ct, int32_t i) {
  TarvosaObject samples = ct->vm->profilerSamples;
  if (samples == NULL || i < 0 || i >= tarvosaArray_length(samples))
    tarvosaException_throwInternalErrorText(ct,
                                            "Illegal parameter for getPreemptedMethodByIndex\n");
  return reflectedOrNull(ct, tarvosaArray_getRef(samples, i));
}
