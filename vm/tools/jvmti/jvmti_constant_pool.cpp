// GetConstantPool: a class's constant pool in class-file form, whose indexes are those of the
// class's bytecodes. Where the VM no longer keeps an entry's class-file operands (a resolved class
// or string, a member reference of the image's compact form or resolved without its symbolic
// form), the entry points at entries appended after the class's own, made from the names the VM
// still has. A resolved method handle or method type keeps nothing to write: absent information.
#include "jvmti_internal.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/jstring.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/utf8.h"

// The first size of an output buffer; it doubles as it fills.
constexpr int32_t FIRST_BUFFER_BYTES = 256;
// Class-file entries hold at most this many entries and UTF-8 bytes.
constexpr int32_t MAX_U2 = 0xFFFF;

struct Buffer {
  void* data;
  int32_t used, capacity;
};

// The class's own entries go to own, appended ones to extra; next is the index of the next
// appended entry.
struct PoolWriter {
  TarvosaThreadContext* ct;
  TarvosaObject pool;
  Buffer own, extra;
  int32_t next;
  jvmtiError error;
};

static void putBytes(PoolWriter* w, Buffer* b, const uint8_t* bytes, int32_t n) {
  for (int32_t i = 0; i < n && w->error == JVMTI_ERROR_NONE; i++) {
    if (!tarvosaJVMTI_ensureRoom(&b->data, b->used, &b->capacity, 1, FIRST_BUFFER_BYTES)) {
      w->error = JVMTI_ERROR_OUT_OF_MEMORY;
      return;
    }
    static_cast<uint8_t*>(b->data)[b->used++] = bytes[i];
  }
}

// value in n big-endian bytes.
static void put(PoolWriter* w, Buffer* b, uint32_t value, int32_t n) {
  uint8_t bytes[4];
  for (int32_t i = 0; i < n; i++) bytes[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
  putBytes(w, b, bytes, n);
}

static void putUtf8(PoolWriter* w, Buffer* b, TarvosaUTF8 text) {
  int32_t length = tarvosaUTF8_length(w->ct, text);
  if (length > MAX_U2) w->error = JVMTI_ERROR_ABSENT_INFORMATION;
  put(w, b, TARVOSA_CONSTANT_UTF8, 1);
  put(w, b, static_cast<uint32_t>(length), 2);
  for (int32_t i = 0; i < length; i++)
    put(w, b, static_cast<uint32_t>(tarvosaUTF8_byteAt(w->ct, text, i)), 1);
}

// Appended entries: each answers its index.
static int32_t appendUtf8(PoolWriter* w, TarvosaUTF8 text) {
  if (tarvosaUTF8_isEmpty(text)) w->error = JVMTI_ERROR_ABSENT_INFORMATION;
  else putUtf8(w, &w->extra, text);
  return w->next++;
}

static int32_t appendClass(PoolWriter* w, TarvosaUTF8 name) {
  int32_t utf8 = appendUtf8(w, name);
  put(w, &w->extra, TARVOSA_CONSTANT_CLASS, 1);
  put(w, &w->extra, static_cast<uint32_t>(utf8), 2);
  return w->next++;
}

static int32_t appendString(PoolWriter* w, TarvosaObject string) {
  int32_t length = tarvosaString_utf8Length(string);
  char* text = static_cast<char*>(tarvosaJVMTI_allocZeroed(length + 1));
  if (text == NULL || length > MAX_U2) {
    w->error = text == NULL ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_ABSENT_INFORMATION;
  } else {
    tarvosaString_toUTF8(string, text, length + 1);
    put(w, &w->extra, TARVOSA_CONSTANT_UTF8, 1);
    put(w, &w->extra, static_cast<uint32_t>(length), 2);
    putBytes(w, &w->extra, reinterpret_cast<const uint8_t*>(text), length);
  }
  tarvosaJVMTI_free(text);
  return w->next++;
}

// A member reference whose raw word is no class-file pair: from its class name, name and type.
static uint32_t appendMemberRef(PoolWriter* w, int32_t index) {
  TarvosaUTF8 cls, name, type;
  if (tarvosaCPool_memberRefClassName(w->ct, w->pool, index, &cls) != 0) {
    tarvosaError_clear(w->ct);
    w->error = JVMTI_ERROR_OUT_OF_MEMORY;
    return 0;
  }
  tarvosaCPool_memberRefNameAndType(w->ct, w->pool, index, &name, &type);
  int32_t classIndex = appendClass(w, cls);
  int32_t nameIndex = appendUtf8(w, name), typeIndex = appendUtf8(w, type);
  put(w, &w->extra, TARVOSA_CONSTANT_NAME_AND_TYPE, 1);
  put(w, &w->extra, static_cast<uint32_t>(nameIndex), 2);
  put(w, &w->extra, static_cast<uint32_t>(typeIndex), 2);
  return static_cast<uint32_t>(classIndex) << 16 | static_cast<uint32_t>(w->next++);
}

// The class-file pair (class << 16 | NameAndType) of member reference index.
static uint32_t memberRefPair(PoolWriter* w, int32_t index) {
  TarvosaWord raw = 0;
  bool symbolic = tarvosaCPool_symbolicMemberRef(w->ct, w->pool, index, &raw) != 0;
  bool compact = (raw >> 16 & TARVOSA_CPOOL_POSITION_FORM) &&
                 tarvosaArray_length(w->pool) < TARVOSA_CPOOL_POSITION_FORM_LIMIT;
  if (symbolic && raw < TARVOSA_CPOOL_POLYMORPHIC && !compact) return raw;
  return appendMemberRef(w, index);
}

// One entry of the class's own; *width 2 for a long or double, which take two indexes.
static void writeEntry(PoolWriter* w, int32_t i, int32_t* width) {
  TarvosaThreadContext* ct = w->ct;
  TarvosaObject pool = w->pool;
  Buffer* b = &w->own;
  int32_t tag = tarvosaCPool_getTag(pool, i);
  bool resolved = tarvosaCPool_isResolved(ct, pool, i) != 0;
  uint32_t raw = tarvosaCPool_raw(pool, i);
  TarvosaUTF8 name;
  *width = 1;
  switch (tag) {
    case TARVOSA_CONSTANT_UTF8:
      return putUtf8(w, b, TarvosaUTF8{pool, i});
    case TARVOSA_CONSTANT_INTEGER:
    case TARVOSA_CONSTANT_FLOAT:
      put(w, b, static_cast<uint32_t>(tag), 1);
      return put(w, b, raw, 4);
    case TARVOSA_CONSTANT_LONG:
    case TARVOSA_CONSTANT_DOUBLE:
      *width = 2;
      put(w, b, static_cast<uint32_t>(tag), 1);
      put(w, b, raw, 4);
      return put(w, b, tarvosaCPool_raw(pool, i + 1), 4);
    case TARVOSA_CONSTANT_CLASS:
    case TARVOSA_CONSTANT_ROM_CLASS:
      if (resolved || tag == TARVOSA_CONSTANT_ROM_CLASS) {
        if (tarvosaCPool_classEntryName(ct, pool, i, &name) != 0) tarvosaError_clear(ct);
        raw = static_cast<uint32_t>(appendUtf8(w, name));
      }
      put(w, b, TARVOSA_CONSTANT_CLASS, 1);
      return put(w, b, raw, 2);
    case TARVOSA_CONSTANT_STRING:
      if (resolved) raw = static_cast<uint32_t>(appendString(w, tarvosaCPool_resolvedRef(pool, i)));
      put(w, b, TARVOSA_CONSTANT_STRING, 1);
      return put(w, b, raw, 2);
    case TARVOSA_CONSTANT_FIELDREF:
    case TARVOSA_CONSTANT_METHODREF:
    case TARVOSA_CONSTANT_INTERFACE_METHODREF:
    case TARVOSA_CONSTANT_NAME_AND_TYPE:
    case TARVOSA_CONSTANT_INVOKE_DYNAMIC:
      if (tag != TARVOSA_CONSTANT_NAME_AND_TYPE && tag != TARVOSA_CONSTANT_INVOKE_DYNAMIC)
        raw = memberRefPair(w, i);
      put(w, b, static_cast<uint32_t>(tag), 1);
      return put(w, b, raw, 4);
    case TARVOSA_CONSTANT_METHOD_HANDLE:
    case TARVOSA_CONSTANT_METHOD_TYPE:
      if (resolved) {
        w->error = JVMTI_ERROR_ABSENT_INFORMATION;
        return;
      }
      put(w, b, static_cast<uint32_t>(tag), 1);
      if (tag == TARVOSA_CONSTANT_METHOD_HANDLE) put(w, b, raw >> 16, 1);
      return put(w, b, raw & 0xFFFF, 2);
    case 0:
      // An index the image's pool leaves unused: an empty text keeps the indexes after it.
      put(w, b, TARVOSA_CONSTANT_UTF8, 1);
      return put(w, b, 0, 2);
    default:
      w->error = JVMTI_ERROR_ABSENT_INFORMATION;
  }
}

// Every entry, then the appended ones; 0 or the error that stopped the writing.
static jvmtiError writePool(PoolWriter* w) {
  int32_t size = tarvosaCPool_size(w->pool);
  w->next = size;
  int32_t width = 1;
  for (int32_t i = 1; i < size && w->error == JVMTI_ERROR_NONE; i += width)
    writeEntry(w, i, &width);
  if (w->error == JVMTI_ERROR_NONE)
    putBytes(w, &w->own, static_cast<const uint8_t*>(w->extra.data), w->extra.used);
  if (w->error == JVMTI_ERROR_NONE && w->next > MAX_U2) w->error = JVMTI_ERROR_ABSENT_INFORMATION;
  return w->error;
}

static jvmtiError JNICALL GetConstantPool(jvmtiEnv* jenv, jclass klass, jint* count,
                                          jint* byteCount, unsigned char** bytes) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_get_constant_pool);
  if (error == JVMTI_ERROR_NONE && klass == NULL) error = JVMTI_ERROR_INVALID_CLASS;
  if (error == JVMTI_ERROR_NONE && (count == NULL || byteCount == NULL || bytes == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject cls = tarvosaJNI_resolveIfWeak(ct, klass);
  PoolWriter w = {ct, tarvosaClass_cpool(cls), {NULL, 0, 0}, {NULL, 0, 0}, 0, JVMTI_ERROR_NONE};
  if (!tarvosaJVMTI_isModifiableClass(cls) || w.pool == NULL)
    error = JVMTI_ERROR_ABSENT_INFORMATION;
  else if (tarvosaClass_state(cls) < TARVOSA_CLASS_STATE_LOADED)
    error = JVMTI_ERROR_CLASS_NOT_PREPARED;
  else error = writePool(&w);
  tarvosaThread_enterNative(ct);
  tarvosaJVMTI_free(w.extra.data);
  if (error == JVMTI_ERROR_NONE) {
    *count = w.next;
    *byteCount = w.own.used;
    *bytes = static_cast<unsigned char*>(w.own.data);
  } else {
    tarvosaJVMTI_free(w.own.data);
  }
  return error;
}

void tarvosaJVMTI_fillConstantPoolFunctions(jvmtiInterface_1* t) {
  t->GetConstantPool = GetConstantPool;
}
