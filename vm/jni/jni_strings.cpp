// JNI strings: new strings from UTF-16 and modified UTF-8, their lengths, chars handed out in
// place or copied, modified UTF-8 copies and regions. A string is a char array, flat or a tree.
#include "jni_data.h"
#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/jstring.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"

// The tag of the native copies handed to native code.
static constexpr char COPY_SITE[] = "JNI";

// ---- Modified UTF-8 -------------------------------------------------------------------------

// U+0000 takes two bytes, so encoded text never holds a 0 byte; surrogates are encoded one by one.
static int32_t encodedWidth(uint32_t c) { return c >= 1 && c <= 0x7F ? 1 : c <= 0x7FF ? 2 : 3; }

static int32_t encodeChar(uint32_t c, uint8_t* out) {
  int32_t width = encodedWidth(c);
  if (width == 1) {
    out[0] = static_cast<uint8_t>(c);
  } else if (width == 2) {
    out[0] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  } else {
    out[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  }
  return width;
}

// The loops poll before every char, so a long string delays a reschedule by one char at most.
static int32_t encodedLength(TarvosaThreadContext* ct, TarvosaObject string) {
  int32_t bytes = 0;
  for (int32_t i = 0; i < tarvosaString_length(string); i++) {
    tarvosaScheduler_poll(ct);
    bytes += encodedWidth(tarvosaArray_getChar(string, i));
  }
  return bytes;
}

// Chars [start, start + length) and a 0 byte into out; the bytes written without the 0.
static int32_t encodeRange(TarvosaThreadContext* ct, TarvosaObject string, int32_t start,
                           int32_t length, char* out) {
  uint8_t* p = reinterpret_cast<uint8_t*>(out);
  int32_t used = 0;
  for (int32_t i = start; i < start + length; i++) {
    tarvosaScheduler_poll(ct);
    used += encodeChar(tarvosaArray_getChar(string, i), p + used);
  }
  p[used] = 0;
  return used;
}

// ---- Creation and length --------------------------------------------------------------------

static jstring JNICALL NewString(JNIEnv* env, const jchar* chars, jsize length) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jstring result = NULL;
  if (length < 0) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION);
  } else if (chars == NULL && length > 0) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  } else {
    // The new string is registered first: it is the result, and that keeps it alive.
    TarvosaObject string = tarvosaJNI_newStringObject(ct, length);
    if (string == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    else result = static_cast<jstring>(tarvosaJNI_makeLocalRef(ct, string));
    if (result != NULL) tarvosaGC_copyToJavaArrayShorts(ct, chars, 0, string, 0, length);
  }
  tarvosaJNI_leave(ct);
  return result;
}

// A malformed byte becomes the char of its value; checked mode reports the input.
static void reportMalformed(TarvosaThreadContext* ct, const char* bytes) {
  if (tarvosaJNI_checked(ct)) {
    tarvosaError_print(ct, "NewStringUTF8: ");
    tarvosaPrint_stderr(ct, "UTF-8 String: '%s'\n", bytes);
  }
  tarvosaError_clear(ct);
}

static jstring JNICALL NewStringUTF(JNIEnv* env, const char* bytes) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  jstring result = NULL;
  if (bytes != NULL && !tarvosaException_isPending(ct)) {
    int32_t count = tarvosaUTF8_cStringCharCount(bytes);
    TarvosaObject string = tarvosaJNI_newStringObject(ct, count);
    if (string == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    else result = static_cast<jstring>(tarvosaJNI_makeLocalRef(ct, string));
    if (result != NULL && tarvosaUTF8_decodeCString(ct, bytes, string, 0, count) != 0)
      reportMalformed(ct, bytes);
  }
  tarvosaJNI_leave(ct);
  return result;
}

// The string of a framed function, rooted; NULL with NullPointerException pending.
static TarvosaObject stringOf(TarvosaThreadContext* ct, jstring handle) {
  TarvosaObject string = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
  if (string == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  return string;
}

static jsize JNICALL GetStringLength(JNIEnv* env, jstring str) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject string = stringOf(ct, str);
  jsize length = string == NULL ? 0 : tarvosaString_length(string);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return length;
}

static jsize JNICALL GetStringUTFLength(JNIEnv* env, jstring str) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject string = stringOf(ct, str);
  jsize length = string == NULL ? 0 : encodedLength(ct, string);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return length;
}

// ---- Chars in place or copied -----------------------------------------------------------------

// A flat string's chars are handed out in place when a 0 char follows them in its blocks: its
// length n is below the capacity K, and not K - 2, whose last word holds the string's hash.
static int32_t servedInPlace(TarvosaObject string) {
  uint32_t n = static_cast<uint32_t>(tarvosaString_length(string));
  uint32_t capacity = tarvosaArray_capacityChars(string);
  return tarvosaArray_depth(string) == 0 && n != capacity && n + 2 != capacity;
}

// Runs in native state: the caller holds a reference to the string, which never moves.
static const jchar* acquireStringChars(TarvosaThreadContext* ct, TarvosaObject string,
                                       jboolean* isCopy) {
  if (string == NULL) return NULL;
  int32_t n = tarvosaString_length(string);
  if (servedInPlace(string)) {
    TARVOSA_ASSERT(tarvosaArray_getCharContiguous(string, n) == 0);
    if (isCopy != NULL) *isCopy = JNI_FALSE;
    tarvosaJNI_pinObject(ct, string);
    return reinterpret_cast<const jchar*>(tarvosaArray_elementsAddress(string));
  }
  size_t bytes = 2 * static_cast<size_t>(n) + 2;
  jchar* copy =
      static_cast<jchar*>(tarvosaResources_mallocInNative(ct, bytes, COPY_SITE, __LINE__));
  if (copy == NULL) {
    tarvosaThread_leaveNative(ct);
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    tarvosaThread_enterNative(ct);
    return NULL;
  }
  tarvosaGC_copyToCArrayShortsRaw(NULL, string, 0, copy, 0, n);
  copy[n] = 0;
  if (isCopy != NULL) *isCopy = JNI_TRUE;
  return copy;
}

// No frame for an ordinary reference: the body runs in native state.
static const jchar* JNICALL GetStringChars(JNIEnv* env, jstring str, jboolean* isCopy) {
  TarvosaObject string = tarvosaJNI_holdIfWeak(env, str);
  return acquireStringChars(tarvosaJNI_contextOf(env), string, isCopy);
}

// The in-place pointer is never freed; release is allowed with an exception pending.
static void JNICALL ReleaseStringChars(JNIEnv* env, jstring str, const jchar* chars) {
  TarvosaThreadContext* ct = tarvosaJNI_contextOf(env);
  if (str == NULL) return;
  TarvosaObject string = tarvosaJNI_heldReferent(env, str);
  if (string == NULL) return;
  if (chars != NULL && static_cast<const void*>(chars) != tarvosaArray_elementsAddress(string))
    tarvosaResources_freeInNative(ct, const_cast<jchar*>(chars));
  if (tarvosaJNI_isWeakHandle(ct, str)) tarvosaJNI_dropHold(env, string);
}

// ---- Modified UTF-8 copies and regions ----------------------------------------------------------

static const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring str, jboolean* isCopy) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject string = stringOf(ct, str);
  char* copy = NULL;
  if (string != NULL) {
    int32_t bytes = encodedLength(ct, string);
    copy = static_cast<char*>(
        tarvosaResources_mallocInVM(ct, static_cast<size_t>(bytes) + 1, COPY_SITE, __LINE__));
    if (copy == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    else encodeRange(ct, string, 0, tarvosaString_length(string), copy);
    if (isCopy != NULL) *isCopy = copy != NULL ? JNI_TRUE : JNI_FALSE;
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return copy;
}

static void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* bytes) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, str));
  if (bytes != NULL) tarvosaResources_freeInVM(ct, const_cast<char*>(bytes));
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// The string of a region function, rooted; NULL with the exception pending when the string is
// NULL, the region lies outside it, or the buffer is NULL for a region that is not empty.
static TarvosaObject regionOf(TarvosaThreadContext* ct, jstring str, jsize start, jsize length,
                              const void* buffer) {
  TarvosaObject string = stringOf(ct, str);
  if (string == NULL) return NULL;
  // Written so that start + length cannot overflow.
  if (start < 0 || length < 0 || start > tarvosaString_length(string) - length) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION);
    return NULL;
  }
  if (buffer == NULL && length > 0) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
    return NULL;
  }
  return string;
}

static void JNICALL GetStringRegion(JNIEnv* env, jstring str, jsize start, jsize length,
                                    jchar* buffer) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject string = regionOf(ct, str, start, length, buffer);
  if (string != NULL) tarvosaGC_copyToCArrayShorts(ct, string, start, buffer, 0, length);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// The buffer must hold the encoded region and its 0 byte.
static void JNICALL GetStringUTFRegion(JNIEnv* env, jstring str, jsize start, jsize length,
                                       char* buffer) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject string = regionOf(ct, str, start, length, buffer);
  if (string != NULL && buffer != NULL) encodeRange(ct, string, start, length, buffer);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

void tarvosaJNI_fillStringFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(checked);
  table->NewString = NewString;
  table->GetStringLength = GetStringLength;
  table->GetStringChars = GetStringChars;
  table->ReleaseStringChars = ReleaseStringChars;
  table->NewStringUTF = NewStringUTF;
  table->GetStringUTFLength = GetStringUTFLength;
  table->GetStringUTFChars = GetStringUTFChars;
  table->ReleaseStringUTFChars = ReleaseStringUTFChars;
  table->GetStringRegion = GetStringRegion;
  table->GetStringUTFRegion = GetStringUTFRegion;
  table->GetStringCritical = GetStringChars;
  table->ReleaseStringCritical = ReleaseStringChars;
}
