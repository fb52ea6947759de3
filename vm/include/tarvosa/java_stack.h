// The Java stack: 32-bit slots with their parallel reference map, interpreted and native frame
// headers, the interpreter registers of the current frame, and the stack-overflow error.
#pragma once

#include "tarvosa/class.h"
#include "tarvosa/object.h"

// Slots of a frame header, counted from its frame index. Native frames have slots 0-2 only.
constexpr int32_t TARVOSA_FRAME_LINK = 0;      // previous frame index and the flags below
constexpr int32_t TARVOSA_FRAME_SAVED_PC = 1;  // pc after the invoke; a native frame's marker
constexpr int32_t TARVOSA_FRAME_METHOD = 2;    // the method record, also in the map
constexpr int32_t TARVOSA_FRAME_CODE = 3;      // the frame's codeBase; map entry: its code array
constexpr int32_t TARVOSA_FRAME_MONITOR = 4;   // object whose monitor a synchronized method holds
constexpr int32_t TARVOSA_FRAME_DEFERRAL = 5;  // monitorenters minus monitorexits of the frame

// Header sizes: plain, with the monitor slot, with the deferral count of interruptible methods.
constexpr int32_t TARVOSA_FRAME_HEADER_SLOTS = 4;
constexpr int32_t TARVOSA_FRAME_SYNC_HEADER_SLOTS = 5;
constexpr int32_t TARVOSA_FRAME_INTERRUPTIBLE_HEADER_SLOTS = 6;
constexpr int32_t TARVOSA_NATIVE_FRAME_SLOTS = 3;

// Link word: bits 0-26 the previous frame index (TARVOSA_NO_FRAME fits), then five flags.
constexpr uint32_t TARVOSA_FRAME_INDEX_MASK = 0x07FFFFFF;
// A frame of a synchronized method: its return gives back the monitor.
constexpr uint32_t TARVOSA_FRAME_SYNCHRONIZED = 0x08000000;
// Entered through invokeinterface (5 bytes, not 3): PopFrame backs the caller's pc up by 5.
constexpr uint32_t TARVOSA_FRAME_LONG_INVOKE = 0x10000000;
constexpr uint32_t TARVOSA_FRAME_PRIVILEGED = 0x20000000;  // JVM_DoPrivileged's mark
constexpr uint32_t TARVOSA_FRAME_INTERPRETED = 0x40000000;
// Entered from VM code: its return makes the pc register -1 and control goes back there.
constexpr uint32_t TARVOSA_FRAME_NATIVE_CALLER = 0x80000000;

// Markers in slot 1 of a native frame. A native stack address never goes into a slot: a frame
// with a catch point keeps its jump buffer in a TarvosaCatchFrame of the thread's chain with
// the frame's index (tarvosaCatchFrame_find).
constexpr int32_t TARVOSA_NATIVE_FRAME_VM = 0;         // a VM native, no catch point
constexpr int32_t TARVOSA_NATIVE_FRAME_NO_CATCH = -1;  // a JNI native call, no catch point
constexpr int32_t TARVOSA_NATIVE_FRAME_CATCH = 1;      // unwinding jumps to its catch frame

// Slots past stackCapacity in the slot array and the map (TARVOSA_JAVA_STACK_EXTRA_BYTES): the
// entry check counts locals only, so the top frame's header and operands may reach into them.
constexpr int32_t TARVOSA_JAVA_STACK_SLACK_SLOTS = TARVOSA_JAVA_STACK_EXTRA_BYTES / 4;

// ---- Slots --------------------------------------------------------------------------------

// 1 when n more slots fit on the thread's Java stack.
inline int tarvosaInterpreter_hasStackRoom(TarvosaThreadContext* ct, int32_t n) {
  return ct->stackBase != NULL && ct->stackTop + n <= ct->stackCapacity;
}
// 0 when n more slots fit, else VM error 17 (Java stack overflow) recorded with what as its text.
int32_t tarvosaInterpreter_requireStackRoom(TarvosaThreadContext* ct, int32_t n, const char* what);
// A primitive slot; its map entry is 0 already (entries at and above stackTop are).
inline void tarvosaInterpreter_pushInt(TarvosaThreadContext* ct, int32_t value) {
  ct->stackBase[ct->stackTop] = static_cast<TarvosaWord>(value);
  ct->refMap[ct->stackTop] = 0;
  ct->stackTop++;
}
// long and double: the low word in the lower slot.
inline void tarvosaInterpreter_pushLong(TarvosaThreadContext* ct, int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value);
  tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(static_cast<uint32_t>(bits)));
  tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}
inline void tarvosaInterpreter_pushRef(TarvosaThreadContext* ct, TarvosaObject ref) {
  tarvosaGC_shadeNullable(ct, ref);
  ct->stackBase[ct->stackTop] = tarvosaGC_toWord(ref);
  ct->refMap[ct->stackTop] = tarvosaGC_toWord(ref);
  ct->stackTop++;
}
inline int32_t tarvosaInterpreter_popInt(TarvosaThreadContext* ct) {
  ct->stackTop--;
  return static_cast<int32_t>(ct->stackBase[ct->stackTop]);
}
inline int64_t tarvosaInterpreter_popLong(TarvosaThreadContext* ct) {
  ct->stackTop -= 2;
  return static_cast<int64_t>(tarvosaMisc_load64(ct->stackBase + ct->stackTop));
}
inline TarvosaObject tarvosaInterpreter_popRef(TarvosaThreadContext* ct) {
  ct->stackTop--;
  ct->refMap[ct->stackTop] = 0;
  return tarvosaGC_toBlock(ct->stackBase[ct->stackTop]);
}
// Stores a reference into an existing slot (a local) with its map entry.
inline void tarvosaInterpreter_setRefSlot(TarvosaThreadContext* ct, int32_t slot,
                                          TarvosaObject ref) {
  tarvosaGC_shadeNullable(ct, ref);
  ct->stackBase[slot] = tarvosaGC_toWord(ref);
  ct->refMap[slot] = tarvosaGC_toWord(ref);
}

// Lowers stackTop by n, then clears the released map entries from the top down, polling the
// yield point before each group of eight.
void tarvosaInterpreter_dropSlots(TarvosaThreadContext* ct, int32_t n);
// The same, down to a stack top of height (a native local frame that is dropped).
inline void tarvosaInterpreter_truncateStack(TarvosaThreadContext* ct, int32_t height) {
  tarvosaInterpreter_dropSlots(ct, ct->stackTop - height);
}

// ---- Frames -------------------------------------------------------------------------------

inline uint32_t tarvosaFrame_link(const TarvosaThreadContext* ct, int32_t frame) {
  return ct->stackBase[frame + TARVOSA_FRAME_LINK];
}
// The frame below, TARVOSA_NO_FRAME at the bottom.
inline int32_t tarvosaFrame_previous(const TarvosaThreadContext* ct, int32_t frame) {
  return static_cast<int32_t>(tarvosaFrame_link(ct, frame) & TARVOSA_FRAME_INDEX_MASK);
}
inline int tarvosaFrame_isInterpreted(const TarvosaThreadContext* ct, int32_t frame) {
  return (tarvosaFrame_link(ct, frame) & TARVOSA_FRAME_INTERPRETED) != 0;
}
inline TarvosaObject tarvosaFrame_method(const TarvosaThreadContext* ct, int32_t frame) {
  return tarvosaGC_toBlock(ct->stackBase[frame + TARVOSA_FRAME_METHOD]);
}
// Header slots of an interpreted frame of a method with these flags.
inline int32_t tarvosaFrame_headerSlots(uint32_t methodFlags) {
  if (methodFlags & ACC_TARVOSA_INTERRUPTIBLE) return TARVOSA_FRAME_INTERRUPTIBLE_HEADER_SLOTS;
  if (methodFlags & ACC_SYNCHRONIZED) return TARVOSA_FRAME_SYNC_HEADER_SLOTS;
  return TARVOSA_FRAME_HEADER_SLOTS;
}

// Sets the pc register from outside the opcode handlers, which also drops the pc cache.
inline void tarvosaInterpreter_setPc(TarvosaThreadContext* ct, int32_t pc) {
  ct->callMark = pc;
  ct->pcCache = 0;
}

// Pushes the header of method's frame at stackTop (its locals are reserved below) and makes it
// current with pc 0. From bytecode the caller's pc is saved in the caller's header; from VM
// code the frame is marked TARVOSA_FRAME_NATIVE_CALLER. monitorObject serves synchronized
// methods only.
void tarvosaInterpreter_pushFrame(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaObject monitorObject, int32_t fromInterpreter);
// Pops the current frame: its result (type id 1, 2, 6, 7, 10 or 11) moves to the slot of its
// local 0, everything above is dropped and the caller's registers come back (pc -1 when VM
// code called it). Any other type id is a fatal report.
void tarvosaInterpreter_popFrame(TarvosaThreadContext* ct, int32_t resultTypeId);
// Loads the registers of the current frame, whose method is method.
void tarvosaInterpreter_loadMethodState(TarvosaThreadContext* ct, TarvosaObject method);
// loadMethodState for a frame just entered, whose max-locals count the caller knows.
void tarvosaInterpreter_loadEnteredState(TarvosaThreadContext* ct, TarvosaObject method,
                                         int32_t maxLocals);
// loadMethodState with the current frame's own method.
void tarvosaInterpreter_reloadFrame(TarvosaThreadContext* ct);
// The current frame continues at its saved pc (the frame above it is gone).
void tarvosaInterpreter_resumeFrame(TarvosaThreadContext* ct);

// ---- Native frames ------------------------------------------------------------------------

// Pushes a native frame (link, marker, method) and makes it current; the caller has checked
// the room. In line: every call of a native pushes and pops one.
inline void tarvosaInterpreter_pushNativeFrame(TarvosaThreadContext* ct, int32_t marker,
                                               TarvosaObject method) {
  int32_t h = ct->stackTop;
  ct->stackTop = h + TARVOSA_NATIVE_FRAME_SLOTS;
  ct->stackBase[h + TARVOSA_FRAME_LINK] = static_cast<TarvosaWord>(ct->frameIndex);
  ct->stackBase[h + TARVOSA_FRAME_SAVED_PC] = static_cast<TarvosaWord>(marker);
  tarvosaInterpreter_setRefSlot(ct, h + TARVOSA_FRAME_METHOD, method);
  ct->frameIndex = h;
}
// Pops the native frame that forms the top three slots.
inline void tarvosaInterpreter_popNativeFrame(TarvosaThreadContext* ct) {
  int32_t h = ct->stackTop - TARVOSA_NATIVE_FRAME_SLOTS;
  TARVOSA_ASSERT(h == ct->frameIndex && !tarvosaFrame_isInterpreted(ct, h));
  ct->refMap[h + TARVOSA_FRAME_METHOD] = 0;
  ct->stackTop = h;
  ct->frameIndex = tarvosaFrame_previous(ct, h);
}

// ---- Stack overflow -----------------------------------------------------------------------

// "Stack used: Java stack %d out of %d bytes, native stack %d out of %d bytes" as a Java string,
// with extraSlots and extraNativeBytes added to what is in use; NULL when memory is short.
TarvosaObject tarvosaInterpreter_stackUsageMessage(TarvosaThreadContext* ct, int32_t extraSlots,
                                                   int32_t extraNativeBytes);
TarvosaObject tarvosaInterpreter_currentStackUsageMessage(TarvosaThreadContext* ct);
// A new StackOverflowError with that message, not thrown; no allocation handler runs for it.
TarvosaObject tarvosaInterpreter_newStackOverflowError(TarvosaThreadContext* ct, int32_t extraSlots,
                                                       int32_t extraNativeBytes);
TarvosaObject tarvosaInterpreter_currentStackOverflowError(TarvosaThreadContext* ct);
