// Java stack frames: pushing and popping interpreted and native frames, the interpreter
// registers of the current frame, dropping slots and the stack-overflow error. Only the owner
// changes its stack, holding the CPU; every reference slot is in the map before a yield point.
#include "tarvosa/java_stack.h"

#include "tarvosa/exception.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Map entries cleared between two polls of the yield point while slots are dropped.
constexpr int32_t DROP_POLL_GROUP = 8;
// Every frame index, and the bottom's, fits below the link word's flags.
static_assert((TARVOSA_NO_FRAME & ~TARVOSA_FRAME_INDEX_MASK) == 0 &&
              TARVOSA_MAX_JAVA_STACK_BYTES / 4 < TARVOSA_NO_FRAME);

void tarvosaInterpreter_dropSlots(TarvosaThreadContext* ct, int32_t n) {
  TARVOSA_ASSERT(n >= 0 && n <= ct->stackTop);
  int32_t top = ct->stackTop;
  // Readers take the map only up to stackTop: lower it before the first poll.
  ct->stackTop = top - n;
  TarvosaWord* map = ct->refMap;
  for (int32_t i = top, bottom = top - n; i > bottom;) {
    tarvosaScheduler_poll(ct);
    int32_t groupEnd = i - DROP_POLL_GROUP > bottom ? i - DROP_POLL_GROUP : bottom;
    while (i > groupEnd) map[--i] = 0;
  }
}

// ---- Registers ----------------------------------------------------------------------------

// The code array of a method whose code is not in the image, NULL when it has none.
static TarvosaObject heapCodeArray(TarvosaObject method) {
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_BYTECODE)) return NULL;
  return tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
}

// The registers that follow from the method alone; frameIndex is the method's frame.
static void loadMethodRegisters(TarvosaThreadContext* ct, TarvosaObject method, int32_t maxLocals) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  ct->localsBase = ct->frameIndex - maxLocals;
  ct->methodFlagBit9 = (flags & ACC_TARVOSA_INTERRUPTIBLE) != 0;
  ct->cpool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
}

void tarvosaInterpreter_loadMethodState(TarvosaThreadContext* ct, TarvosaObject method) {
  tarvosaInterpreter_loadEnteredState(ct, method, tarvosaClass_methodMaxLocalsCached(ct, method));
}

void tarvosaInterpreter_loadEnteredState(TarvosaThreadContext* ct, TarvosaObject method,
                                         int32_t maxLocals) {
  const uint8_t* image = tarvosaClass_methodBytecode(ct, method);
  TarvosaObject array = NULL;
  if (image != NULL) {
    ct->codeBase = const_cast<uint8_t*>(image);
  } else {
    array = heapCodeArray(method);
    ct->codeBase = NULL;
    if (array != NULL && tarvosaArray_depth(array) == 0) {
      ct->codeBase = reinterpret_cast<uint8_t*>(tarvosaArray_elementsAddress(array));
    } else {
      ct->pcCache = 0;  // a block tree is read through the cache
    }
  }
  loadMethodRegisters(ct, method, maxLocals);
  int32_t code = ct->frameIndex + TARVOSA_FRAME_CODE;
  ct->stackBase[code] = tarvosaGC_toWord(ct->codeBase);
  tarvosaGC_shadeNullable(ct, array);
  ct->refMap[code] = tarvosaGC_toWord(array);
}

void tarvosaInterpreter_reloadFrame(TarvosaThreadContext* ct) {
  tarvosaInterpreter_loadMethodState(ct, tarvosaFrame_method(ct, ct->frameIndex));
}

void tarvosaInterpreter_resumeFrame(TarvosaThreadContext* ct) {
  int32_t frame = ct->frameIndex;
  tarvosaInterpreter_setPc(ct, static_cast<int32_t>(ct->stackBase[frame + TARVOSA_FRAME_SAVED_PC]));
  tarvosaInterpreter_loadMethodState(ct, tarvosaFrame_method(ct, frame));
}

// The caller's registers come back from its header: the code pointer is in slot 3 (the code
// array stays in slot 3's map entry), so nothing is read from the method's code again.
static void restoreCallerRegisters(TarvosaThreadContext* ct) {
  int32_t code = ct->frameIndex + TARVOSA_FRAME_CODE;
  ct->codeBase = tarvosaWord_toPointer<uint8_t>(ct->stackBase[code]);
  ct->pcCache = 0;
  TarvosaObject method = tarvosaFrame_method(ct, ct->frameIndex);
  loadMethodRegisters(ct, method, tarvosaClass_methodMaxLocalsCached(ct, method));
}

// ---- Interpreted frames -------------------------------------------------------------------

void tarvosaInterpreter_pushFrame(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaObject monitorObject, int32_t fromInterpreter) {
  uint32_t flags = tarvosaClass_memberFlags(method);
  uint32_t link = static_cast<uint32_t>(ct->frameIndex) | TARVOSA_FRAME_INTERPRETED;
  if (flags & ACC_SYNCHRONIZED) link |= TARVOSA_FRAME_SYNCHRONIZED;
  if (fromInterpreter) TARVOSA_ASSERT(ct->frameIndex != TARVOSA_NO_FRAME);
  else link |= TARVOSA_FRAME_NATIVE_CALLER;
  // A pc of -1 (a native call in progress) keeps the saved pc that the call stored. VM code that
  // calls Java for an instruction (a class initialiser, a loader) saves that instruction's pc.
  if (ct->callMark >= 0 && ct->frameIndex != TARVOSA_NO_FRAME &&
      tarvosaFrame_isInterpreted(ct, ct->frameIndex))
    ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC] = static_cast<TarvosaWord>(ct->callMark);
  int32_t h = ct->stackTop;
  int32_t size = tarvosaFrame_headerSlots(flags);
  TARVOSA_ASSERT(h + size <= ct->stackCapacity + TARVOSA_JAVA_STACK_SLACK_SLOTS);
  ct->stackTop = h + size;
  ct->stackBase[h + TARVOSA_FRAME_LINK] = link;
  ct->stackBase[h + TARVOSA_FRAME_SAVED_PC] = 0;
  tarvosaInterpreter_setRefSlot(ct, h + TARVOSA_FRAME_METHOD, method);
  ct->stackBase[h + TARVOSA_FRAME_CODE] = 0;
  if (size > TARVOSA_FRAME_HEADER_SLOTS) {
    // A non-synchronized interruptible method's slot 4 holds no object.
    TarvosaObject monitor = (flags & ACC_SYNCHRONIZED) ? monitorObject : NULL;
    tarvosaInterpreter_setRefSlot(ct, h + TARVOSA_FRAME_MONITOR, monitor);
  }
  // A synchronized method's body is one synchronized region: interrupts wait for its return.
  if (size == TARVOSA_FRAME_INTERRUPTIBLE_HEADER_SLOTS)
    ct->stackBase[h + TARVOSA_FRAME_DEFERRAL] = (flags & ACC_SYNCHRONIZED) ? 1 : 0;
  ct->callMark = 0;
  ct->frameIndex = h;
}

// Moves the result on top of the stack to slot r; answers the slot after it.
static int32_t moveResult(TarvosaThreadContext* ct, int32_t resultTypeId, int32_t r) {
  TarvosaWord* slots = ct->stackBase;
  switch (resultTypeId) {
    case TYPE_ID_VOID:
      return r;
    case TYPE_ID_REFERENCE:
      tarvosaInterpreter_setRefSlot(ct, r, tarvosaInterpreter_popRef(ct));
      return r + 1;
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      slots[r] = slots[ct->stackTop - 1];
      ct->refMap[r] = 0;
      return r + 1;
    case TYPE_ID_DOUBLE:
    case TYPE_ID_LONG:
      slots[r] = slots[ct->stackTop - 2];
      slots[r + 1] = slots[ct->stackTop - 1];
      ct->refMap[r] = ct->refMap[r + 1] = 0;
      return r + 2;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

void tarvosaInterpreter_popFrame(TarvosaThreadContext* ct, int32_t resultTypeId) {
  TARVOSA_ASSERT(tarvosaFrame_isInterpreted(ct, ct->frameIndex));
  int32_t r = ct->localsBase;
  uint32_t link = tarvosaFrame_link(ct, ct->frameIndex);
  ct->frameIndex = static_cast<int32_t>(link & TARVOSA_FRAME_INDEX_MASK);
  if (link & TARVOSA_FRAME_NATIVE_CALLER) {
    ct->callMark = -1;
  } else {
    ct->callMark = static_cast<int32_t>(ct->stackBase[ct->frameIndex + TARVOSA_FRAME_SAVED_PC]);
  }
  ct->pcCache = 0;
  r = moveResult(ct, resultTypeId, r);
  tarvosaInterpreter_dropSlots(ct, ct->stackTop - r);
  if (ct->callMark >= 0) restoreCallerRegisters(ct);
}

// ---- Stack overflow -----------------------------------------------------------------------

static int32_t saturate(int64_t value) {
  return value > INT32_MAX   ? INT32_MAX
         : value < INT32_MIN ? INT32_MIN
                             : static_cast<int32_t>(value);
}

TarvosaObject tarvosaInterpreter_stackUsageMessage(TarvosaThreadContext* ct, int32_t extraSlots,
                                                   int32_t extraNativeBytes) {
  int64_t nativeUsed =
      int64_t{ct->nativeStackSize} - tarvosaThread_nativeStackLeft(ct) + extraNativeBytes;
  return tarvosaString_format(
      ct, "Stack used: Java stack %d out of %d bytes, native stack %d out of %d bytes",
      saturate((int64_t{ct->stackTop} + extraSlots) * 4), saturate(int64_t{ct->stackCapacity} * 4),
      saturate(nativeUsed), ct->nativeStackSize);
}

TarvosaObject tarvosaInterpreter_currentStackUsageMessage(TarvosaThreadContext* ct) {
  return tarvosaInterpreter_stackUsageMessage(ct, 0, 0);
}

TarvosaObject tarvosaInterpreter_newStackOverflowError(TarvosaThreadContext* ct, int32_t extraSlots,
                                                       int32_t extraNativeBytes) {
  TarvosaObject message = tarvosaInterpreter_stackUsageMessage(ct, extraSlots, extraNativeBytes);
  TarvosaObject thread = ct->javaThread;
  TarvosaObject handler = NULL;
  if (thread != NULL) {
    handler = tarvosaClass_objectAt(thread, TARVOSA_THREAD_ALLOC_HANDLER);
    tarvosaGC_setField(thread, TARVOSA_THREAD_ALLOC_HANDLER, 0);
  }
  tarvosaGC_pushRoot(ct, handler);  // its only reference while the field is cleared
  TarvosaObject cls = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STACK_OVERFLOW_ERROR);
  TarvosaObject error = tarvosaException_newException(ct, cls, message);
  if (thread != NULL) tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_ALLOC_HANDLER, handler);
  tarvosaGC_popRoot(ct);
  return error;
}

TarvosaObject tarvosaInterpreter_currentStackOverflowError(TarvosaThreadContext* ct) {
  return tarvosaInterpreter_newStackOverflowError(ct, 0, 0);
}

int32_t tarvosaInterpreter_requireStackRoom(TarvosaThreadContext* ct, int32_t n, const char* what) {
  if (tarvosaInterpreter_hasStackRoom(ct, n)) return TARVOSA_ERROR_NONE;
  return tarvosaError_set(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW, what);
}
