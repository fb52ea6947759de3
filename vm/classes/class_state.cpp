// Class flags and states with the ERROR protocol, recorded errors with formatted messages, and the
// records and arrays that the classes subsystem allocates (instances, byte[], reference records).
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/print.h"

// ---- Flags and states ---------------------------------------------------------------------------

static void setStateWord(TarvosaObject cls, uint32_t word) {
  // Flags, state and error code share this one word, so a writer must start from the old word and
  // carry over the parts it does not mean to change.
  tarvosaGC_setField(cls, TARVOSA_CLASS_STATE_AND_ACCESS, word);
}
static uint32_t stateWord(TarvosaObject cls) {
  return tarvosaClass_wordAt(cls, TARVOSA_CLASS_STATE_AND_ACCESS);
}

void tarvosaClass_setAccessFlags(TarvosaObject cls, uint32_t flags) {
  // Replaces the whole flag part: a flag absent from the argument is cleared, and bits outside the
  // flags mask are ignored, so the state and the error code survive.
  setStateWord(cls,
               (stateWord(cls) & ~TARVOSA_CLASS_FLAGS_MASK) | (flags & TARVOSA_CLASS_FLAGS_MASK));
}
void tarvosaClass_addFlags(TarvosaObject cls, uint32_t flags) {
  setStateWord(cls, stateWord(cls) | (flags & TARVOSA_CLASS_FLAGS_MASK));
}
void tarvosaClass_clearFlags(TarvosaObject cls, uint32_t flags) {
  // The argument is masked before it is inverted. Inverting it first would let a stray bit above
  // the flags clear part of the state or the error code.
  setStateWord(cls, stateWord(cls) & ~(flags & TARVOSA_CLASS_FLAGS_MASK));
}

void tarvosaClass_setState(TarvosaObject cls, int32_t state) {
  // ERROR is final: a later step that still reports progress for a failed class changes nothing,
  // and the recorded error stays readable.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR) return;
  uint32_t mask = TARVOSA_CLASS_STATE_MASK << TARVOSA_CLASS_STATE_SHIFT;
  setStateWord(
      cls, (stateWord(cls) & ~mask) | (static_cast<uint32_t>(state) << TARVOSA_CLASS_STATE_SHIFT));
}

// Records the first error of a class and returns what is stored for it. A class already in ERROR
// keeps its code and its object, and the caller gets that earlier object back instead of the one
// passed in.
TarvosaObject tarvosaClass_setErrorState(TarvosaThreadContext* ct, TarvosaObject cls, int32_t code,
                                         TarvosaObject message, TarvosaObject exception) {
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR) {
    return tarvosaClass_objectAt(cls, TARVOSA_CLASS_ERROR_OR_EXCEPTION);
  }
  // Just the flags are carried over, so the old state and any old error byte are zero before the
  // new ones are ORed in. The code gets eight bits.
  uint32_t keep = stateWord(cls) & TARVOSA_CLASS_FLAGS_MASK;
  setStateWord(
      cls, keep | (static_cast<uint32_t>(TARVOSA_CLASS_STATE_ERROR) << TARVOSA_CLASS_STATE_SHIFT) |
               (static_cast<uint32_t>(code & 0xFF) << TARVOSA_CLASS_ERROR_SHIFT));
  // One word serves both kinds of error, and the code tells which it holds: the exception object
  // for TARVOSA_ERROR_JAVA_EXCEPTION, otherwise the message string, which may be NULL.
  TarvosaObject stored = code == TARVOSA_ERROR_JAVA_EXCEPTION ? exception : message;
  tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_ERROR_OR_EXCEPTION, stored);
  return stored;
}

// The Java string of the thread's pending VM error.
static TarvosaObject detailMessage(TarvosaThreadContext* ct) {
  // Without a Java thread object there is no place to read the message from, and the error is then
  // recorded with no string.
  if (ct->javaThread == NULL) return NULL;
  return tarvosaClass_objectAt(ct->javaThread, TARVOSA_THREAD_DETAIL_ERROR_MSG);
}

// Ends a loading step: code 0 moves the class to the given state, any other code turns it into
// ERROR. Both the pending message and the pending exception are handed over, and
// tarvosaClass_setErrorState picks the one that fits the code.
void tarvosaClass_finishLoadState(TarvosaThreadContext* ct, TarvosaObject cls, int32_t code,
                                  int32_t state) {
  if (code == 0) {
    tarvosaClass_setState(cls, state);
    return;
  }
  tarvosaClass_setErrorState(ct, cls, code, detailMessage(ct), tarvosaException_getPending(ct));
}

// Raises the recorded error again in the current thread, so that each later use of a failed class
// reports the first failure. Returns 0, with nothing raised, for a class that is not in ERROR.
int32_t tarvosaClass_checkErrorState(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_ERROR) return 0;
  int32_t code = tarvosaClass_errorCode(cls);
  TarvosaObject stored = tarvosaClass_objectAt(cls, TARVOSA_CLASS_ERROR_OR_EXCEPTION);
  if (code == 0) return 0;
  if (code == TARVOSA_ERROR_JAVA_EXCEPTION) {
    // The recorded exception object itself becomes pending again, not a copy of it.
    tarvosaException_setPending(ct, stored);
    ct->vmErrorCode = code;
    return code;
  }
  // The class keeps no plain text, just the Java string, so the thread's plain text is filled with
  // the name of the code.
  tarvosaError_setPlainText(ct, tarvosaError_name(code));
  return tarvosaError_setString(ct, code, stored);
}

// The plain text is the formatted message too: a report without the Java string still reads it.
int32_t tarvosaClass_setError(TarvosaThreadContext* ct, int32_t code, const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  // The arguments are walked twice, once for the plain buffer and once for the Java string, and a
  // va_list cannot be reused after the first walk.
  va_copy(again, args);
  tarvosaPrint_vsnprintf(ct, ct->vmErrorMessage, TARVOSA_ERROR_MESSAGE_BYTES, format, again);
  va_end(again);
  // Before the heap exists no string can be made; the error then carries its plain text and a NULL
  // message.
  TarvosaObject message = ct->heap != NULL ? tarvosaString_vformat(ct, format, args) : NULL;
  va_end(args);
  return tarvosaError_setString(ct, code, message);
}

// ---- Objects and records ------------------------------------------------------------------------

TarvosaWord* tarvosaClass_fieldAddress(TarvosaObject obj, TarvosaObject field) {
  // The field record holds a byte offset while the accessor counts 32-bit words: offset 12 gives
  // word 3.
  uint32_t offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
  return tarvosaGC_fieldAddress(obj, static_cast<int32_t>(offset / 4));
}

TarvosaWord* tarvosaClass_wideFieldAddress(TarvosaObject obj, TarvosaObject field) {
  uint32_t offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
  return tarvosaGC_longFieldAddress(obj, static_cast<int32_t>(offset / 4));
}

// Copies the raw word without marking it as a reference. Slots that hold references must go
// through tarvosaClass_copyRecordRefSlot, or the collector would not see them in the new record.
void tarvosaClass_copyRecordSlot(TarvosaObject from, TarvosaObject to, int32_t index) {
  tarvosaGC_setField(to, index, tarvosaGC_getField(from, index));
}

void tarvosaClass_copyRecordRefSlot(TarvosaThreadContext* ct, TarvosaObject from, TarvosaObject to,
                                    int32_t index) {
  tarvosaGC_setRefField(ct, to, index, tarvosaClass_objectAt(from, index));
}

TarvosaObject tarvosaClass_allocInstance(TarvosaThreadContext* ct, TarvosaObject cls) {
  int32_t words = tarvosaClass_instanceWords(cls);
  // This word has two forms, chosen by the instance size: a bit mask of reference words for small
  // instances, or a reference to a bit set for those with more than TARVOSA_CLASS_REFS_MASK_WORDS
  // words.
  TarvosaWord refs = tarvosaClass_wordAt(cls, TARVOSA_CLASS_REFS);
  // The allocation may collect, and the class is needed afterwards for the header of the new
  // object.
  tarvosaGC_pushRoot(ct, cls);
  TarvosaObject obj = words <= TARVOSA_CLASS_REFS_MASK_WORDS
                          ? tarvosaAlloc_allocObject(ct, refs, words)
                          : tarvosaAlloc_allocObjectByRefMap(ct, tarvosaGC_toBlock(refs));
  tarvosaGC_popRoot(ct);
  // Marked with the area its blocks came from, as the interpreter marks what it allocates.
  if (obj != NULL) tarvosaGC_setObjectClassAndArea(ct, obj, cls, ct->allocationArea);
  return obj;
}

TarvosaObject tarvosaClasses_allocRefRecord(TarvosaThreadContext* ct, int32_t words,
                                            int32_t firstRef) {
  if (words <= TARVOSA_CLASS_REFS_MASK_WORDS) {
    uint32_t mask = 0;
    // Bit w stands for word w: with 4 words and firstRef 1, bits 1, 2 and 3 are set and the mask
    // is 14.
    for (int32_t w = firstRef; w < words; w++) mask |= 1u << w;
    return tarvosaAlloc_allocObject(ct, mask, words);
  }
  TarvosaObject map = tarvosaAlloc_allocBitSet(ct, words);
  if (map == NULL) return NULL;
  for (int32_t w = firstRef; w < words; w++) tarvosaArray_setBit(map, static_cast<uint32_t>(w));
  // The map is reachable from nowhere else while the record is allocated, so it must be a root
  // until then.
  tarvosaGC_pushRoot(ct, map);
  TarvosaObject record = tarvosaAlloc_allocObjectByRefMap(ct, map);
  tarvosaGC_popRoot(ct);
  return record;
}

// ---- Arrays of class data -----------------------------------------------------------------------

TarvosaObject tarvosaClasses_primitiveArrayClass(TarvosaThreadContext* ct, char letter) {
  // The position of a letter is its offset from the first primitive array slot, so this order must
  // match the order of the slots: 'B' is at 4 and 'I' at 6.
  static const char letters[] = "ZCFDBSIJ";
  for (int32_t i = 0; letters[i] != '\0'; i++) {
    if (letters[i] == letter)
      return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + i);
  }
  return NULL;
}

// Passes a failed allocation through as NULL and leaves the class word as the allocator set it
// while the primitive classes do not exist yet. Nothing here allocates, so the array needs no
// root.
static TarvosaObject withClass(TarvosaThreadContext* ct, TarvosaObject array, char letter) {
  TarvosaObject cls = tarvosaClasses_primitiveArrayClass(ct, letter);
  if (array != NULL && cls != NULL) tarvosaGC_setRefField(ct, array, OBJECT_JAVA_CLASS, cls);
  return array;
}

TarvosaObject tarvosaClasses_newByteArray(TarvosaThreadContext* ct, const uint8_t* data,
                                          int32_t count) {
  TarvosaObject bytes = withClass(ct, tarvosaAlloc_allocByteArray(ct, count), 'B');
  // With NULL data the array keeps the contents the allocator gave it.
  if (bytes != NULL && data != NULL)
    tarvosaGC_copyToJavaArrayBytesRaw(NULL, data, 0, bytes, 0, count);
  return bytes;
}

TarvosaObject tarvosaClasses_imageClassName(TarvosaThreadContext* ct, int32_t index) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (index < 0 || index >= config->classCount) return NULL;
  const char* text = config->classNames[index];
  // The terminating zero is not copied: the array's length is the length of the name. Each call
  // makes a new array.
  return tarvosaClasses_newByteArray(ct, reinterpret_cast<const uint8_t*>(text),
                                     static_cast<int32_t>(strlen(text)));
}

TarvosaObject tarvosaClasses_newShortArray(TarvosaThreadContext* ct, int32_t length) {
  // Allocated as a char array, whose elements are 16 bits wide as well; the class word is what
  // makes it a short[].
  return withClass(ct, tarvosaAlloc_allocCharArray(ct, length), 'S');
}

TarvosaObject tarvosaClasses_newIntArray(TarvosaThreadContext* ct, int32_t length) {
  return withClass(ct, tarvosaAlloc_allocIntArray(ct, length), 'I');
}
