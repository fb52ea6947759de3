// JNI field access: field IDs, the instance and static accessors, and the checked instance
// accessors. A field ID is the field record, so no accessor looks anything up.
#include <string.h>

#include <type_traits>

#include "jni_data.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jvmti_hooks.h"

static TarvosaObject fieldOf(jfieldID id) { return reinterpret_cast<TarvosaObject>(id); }
static jfieldID idOf(TarvosaObject field) { return reinterpret_cast<jfieldID>(field); }

// ---- Field IDs ------------------------------------------------------------------------------

static void throwNoSuchField(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                             const char* signature) {
  TarvosaObject message =
      tarvosaGC_pushRoot(ct, tarvosaClass_qualifiedMemberString(ct, cls, name, signature));
  tarvosaJNI_throwIfNonePending(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NO_SUCH_FIELD_ERROR),
                                message);
  tarvosaGC_popRoot(ct);
}

// Initialises the class, then looks the field up as field resolution does (the class, its
// superinterfaces, then its superclass); the first match decides, and it must be of the kind
// asked for. The caller holds cls as a root.
static TarvosaObject lookupField(TarvosaThreadContext* ct, TarvosaObject cls, const char* name,
                                 const char* signature, int32_t isStatic) {
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED)
    tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW);
  if (tarvosaException_isPending(ct)) return NULL;
  TarvosaObject field = NULL;
  int32_t code =
      tarvosaClass_lookupMember(ct, TARVOSA_MEMBER_KIND_FIELD, cls, name, signature, &field);
  if (code != 0) {
    tarvosaError_clear(ct);
    field = NULL;
  }
  // A search the native stack cut short says nothing of the field.
  if (code == TARVOSA_ERROR_JAVA_STACK_OVERFLOW) {
    tarvosaJNI_throwIfNonePending(
        ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STACK_OVERFLOW_ERROR), NULL);
    return NULL;
  }
  if (field == NULL || ((tarvosaClass_memberFlags(field) & ACC_STATIC) != 0) != isStatic) {
    throwNoSuchField(ct, cls, name, signature);
    return NULL;
  }
  return field;
}

static jfieldID fieldID(JNIEnv* env, jclass clazz, const char* name, const char* signature,
                        int32_t isStatic) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject field = NULL;
  if (cls == NULL || name == NULL || signature == NULL)
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  else field = lookupField(ct, cls, name, signature, isStatic);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return idOf(field);
}

static jfieldID JNICALL GetFieldID(JNIEnv* env, jclass clazz, const char* name, const char* sig) {
  return fieldID(env, clazz, name, sig, 0);
}
static jfieldID JNICALL GetStaticFieldID(JNIEnv* env, jclass clazz, const char* name,
                                         const char* sig) {
  return fieldID(env, clazz, name, sig, 1);
}

// ---- Instance fields --------------------------------------------------------------------------

// The field's bytes inside the object: sub-word fields sit at byte (offset mod 4) of their word,
// a long or double is the word pair at its offset.
static uint8_t* fieldBytes(TarvosaObject object, TarvosaObject field) {
  uint32_t offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
  return reinterpret_cast<uint8_t*>(tarvosaClass_fieldAddress(object, field)) + offset % 4;
}

// A reference comes back as a bare handle: the caller registers it once its roots are popped,
// since a local reference takes the next slot of the same stack.
template <typename T>
static T readField(TarvosaObject object, TarvosaObject field) {
  if constexpr (std::is_same_v<T, jobject>) {
    return tarvosaJNI_handle(tarvosaGC_toBlock(*tarvosaClass_fieldAddress(object, field)));
  } else {
    T value;
    memcpy(&value, fieldBytes(object, field), sizeof value);
    return value;
  }
}

// The object of an instance accessor, rooted; NULL with NullPointerException pending.
static TarvosaObject instanceOf(TarvosaThreadContext* ct, jobject handle) {
  TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
  if (object == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  return object;
}

template <typename T>
static T JNICALL getField(JNIEnv* env, jobject obj, jfieldID id) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = instanceOf(ct, obj);
  T value{};
  if (object != NULL) {
    if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.fieldAccess(ct);
    value = readField<T>(object, fieldOf(id));
  }
  tarvosaGC_popRoot(ct);
  if constexpr (std::is_same_v<T, jobject>)
    value = tarvosaJNI_makeLocalRef(ct, tarvosaJNI_object(value));
  tarvosaJNI_leave(ct);
  return value;
}

// A reference obeys the assignment rule between memory areas; nothing is stored when it fails.
static void storeRefField(TarvosaThreadContext* ct, TarvosaObject object, TarvosaObject field,
                          jobject handle) {
  TarvosaObject value = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
  if (!tarvosaInterpreter_checkAssignment(ct, object, value)) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR);
  } else {
    uint32_t offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
    tarvosaGC_setRefField(ct, object, static_cast<int32_t>(offset / 4), value);
  }
  tarvosaGC_popRoot(ct);
}

// Sub-word values are stored with the bits given (a jboolean is not made 0 or 1).
template <typename T>
static void JNICALL setField(JNIEnv* env, jobject obj, jfieldID id, T value) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = instanceOf(ct, obj);
  if (object != NULL) {
    if (tarvosaHooks_toolsActive(ct)) tarvosaHooks_tools.fieldModification(ct);
    if constexpr (std::is_same_v<T, jobject>) storeRefField(ct, object, fieldOf(id), value);
    else memcpy(fieldBytes(object, fieldOf(id)), &value, sizeof value);
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// ---- Checked instance accessors ---------------------------------------------------------------

template <typename T>
constexpr int32_t typeIdOf() {
  if constexpr (std::is_same_v<T, jobject>) return TYPE_ID_REFERENCE;
  else if constexpr (std::is_same_v<T, jboolean>) return TYPE_ID_BOOLEAN;
  else if constexpr (std::is_same_v<T, jbyte>) return TYPE_ID_BYTE;
  else if constexpr (std::is_same_v<T, jchar>) return TYPE_ID_CHAR;
  else if constexpr (std::is_same_v<T, jshort>) return TYPE_ID_SHORT;
  else if constexpr (std::is_same_v<T, jint>) return TYPE_ID_INT;
  else if constexpr (std::is_same_v<T, jlong>) return TYPE_ID_LONG;
  else if constexpr (std::is_same_v<T, jfloat>) return TYPE_ID_FLOAT;
  else return TYPE_ID_DOUBLE;
}

static int32_t fieldTypeId(TarvosaObject field) {
  return static_cast<int32_t>(tarvosaClass_memberFlags(field) >> TARVOSA_FIELD_TYPE_SHIFT);
}

// Runs in a frame of its own without the exception test; every failed check ends the VM.
static void checkField(JNIEnv* env, jobject obj, jfieldID id, int32_t expected) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 0);
  TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, obj));
  TarvosaObject field = fieldOf(id);
  if (object == NULL || field == NULL) tarvosaJNI_fatal(ct, "object or fieldID are NULL\n");
  if (tarvosaClass_memberFlags(field) & ACC_STATIC)
    tarvosaJNI_fatal(ct, "field must not be static\n");
  TarvosaObject declaring = tarvosaClass_memberClass(field);
  if (!tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(object), declaring)) {
    tarvosaJNI_fatal(ct, "object has wrong class %C expected %C\n", tarvosaObject_class(object),
                     declaring);
  }
  if (fieldTypeId(field) != expected) {
    tarvosaJNI_fatal(ct, "field has wrong type, found '%s' expected '%s'\n",
                     tarvosaClass_typeIdName(fieldTypeId(field)),
                     tarvosaClass_typeIdName(expected));
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

template <typename T>
static T JNICALL checkedGetField(JNIEnv* env, jobject obj, jfieldID id) {
  checkField(env, obj, id, typeIdOf<T>());
  return getField<T>(env, obj, id);
}
template <typename T>
static void JNICALL checkedSetField(JNIEnv* env, jobject obj, jfieldID id, T value) {
  checkField(env, obj, id, typeIdOf<T>());
  setField<T>(env, obj, id, value);
}

// ---- Static fields ----------------------------------------------------------------------------
// A static value lives in the field record: the value word holds a one-word value (sub-word
// values widened) and the low word of a long or double, the next word its high word or a
// reference. The accessors neither initialise the class nor test the field's kind.

// The class and field of a primitive static read; a NULL one ends the VM.
static void checkStaticRead(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject field) {
  if (cls == NULL || field == NULL)
    tarvosaJNI_fatal(ct, "FATAL ERROR while loading reference.\nClass name: %C\n", cls);
}

static uint64_t readStatic(JNIEnv* env, jclass clazz, jfieldID id, int32_t wide) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  checkStaticRead(ct, cls, fieldOf(id));
  uint64_t value = tarvosaClass_wordAt(fieldOf(id), TARVOSA_FIELD_VALUE);
  if (wide) value |= uint64_t{tarvosaClass_wordAt(fieldOf(id), TARVOSA_FIELD_VALUE_HIGH)} << 32;
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
  return value;
}

static uint32_t getStaticWord(JNIEnv* env, jclass clazz, jfieldID id) {
  return static_cast<uint32_t>(readStatic(env, clazz, id, 0));
}
static uint64_t getStaticDoubleWord(JNIEnv* env, jclass clazz, jfieldID id) {
  return readStatic(env, clazz, id, 1);
}

// A NULL class or field ID of a static write or reference read: NullPointerException.
static TarvosaObject staticFieldOf(TarvosaThreadContext* ct, TarvosaObject cls, jfieldID id) {
  if (cls != NULL && id != NULL) return fieldOf(id);
  tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION);
  return NULL;
}

static void writeStatic(JNIEnv* env, jclass clazz, jfieldID id, uint64_t value, int32_t wide) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject field = staticFieldOf(ct, cls, id);
  if (field != NULL) {
    tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, static_cast<TarvosaWord>(value));
    if (wide)
      tarvosaGC_setField(field, TARVOSA_FIELD_VALUE_HIGH, static_cast<TarvosaWord>(value >> 32));
  }
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

static void setStaticWord(JNIEnv* env, jclass clazz, jfieldID id, uint32_t value) {
  writeStatic(env, clazz, id, value, 0);
}
static void setStaticDoubleWord(JNIEnv* env, jclass clazz, jfieldID id, uint64_t value) {
  writeStatic(env, clazz, id, value, 1);
}

template <typename T>
static T JNICALL getStaticField(JNIEnv* env, jclass clazz, jfieldID id) {
  T value;
  if constexpr (sizeof(T) == 8) {
    uint64_t bits = getStaticDoubleWord(env, clazz, id);
    memcpy(&value, &bits, sizeof value);
  } else {
    uint32_t bits = getStaticWord(env, clazz, id);
    memcpy(&value, &bits, sizeof value);
  }
  return value;
}

// Sub-word values are widened by their own signedness: boolean and char zero-extended, byte and
// short sign-extended.
template <typename T>
static void JNICALL setStaticField(JNIEnv* env, jclass clazz, jfieldID id, T value) {
  if constexpr (sizeof(T) == 8) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    setStaticDoubleWord(env, clazz, id, bits);
  } else if constexpr (std::is_same_v<T, jfloat>) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    setStaticWord(env, clazz, id, bits);
  } else {
    setStaticWord(env, clazz, id, static_cast<uint32_t>(static_cast<int32_t>(value)));
  }
}

static jobject JNICALL GetStaticObjectField(JNIEnv* env, jclass clazz, jfieldID id) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject field = staticFieldOf(ct, cls, id);
  TarvosaObject value =
      field == NULL ? NULL : tarvosaClass_objectAt(field, TARVOSA_FIELD_VALUE_HIGH);
  tarvosaGC_popRoot(ct);
  return tarvosaJNI_leaveWithRef(ct, value);
}

// With no holder the value passes the assignment rule when it is NULL, lives in the heap or in
// an area of nesting level 1 at most.
static void JNICALL SetStaticObjectField(JNIEnv* env, jclass clazz, jfieldID id, jobject value) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, value));
  TarvosaObject field = staticFieldOf(ct, cls, id);
  if (field != NULL && !tarvosaInterpreter_checkAssignment(ct, NULL, object))
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR);
  else if (field != NULL) tarvosaGC_setRefField(ct, field, TARVOSA_FIELD_VALUE_HIGH, object);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaJNI_leave(ct);
}

// ---- The table ----------------------------------------------------------------------------------

#define TARVOSA_JNI_PRIMITIVE_FIELD_TYPES(X) \
  X(Boolean, jboolean)                       \
  X(Byte, jbyte)                             \
  X(Char, jchar)                             \
  X(Short, jshort)                           \
  X(Int, jint)                               \
  X(Long, jlong)                             \
  X(Float, jfloat)                           \
  X(Double, jdouble)

void tarvosaJNI_fillFieldFunctions(JNINativeInterface_* table, int32_t checked) {
  table->GetFieldID = GetFieldID;
  table->GetObjectField = checked ? checkedGetField<jobject> : getField<jobject>;
  table->SetObjectField = checked ? checkedSetField<jobject> : setField<jobject>;
  table->GetStaticFieldID = GetStaticFieldID;
#define TARVOSA_FILL_INSTANCE(Name, T)                                  \
  table->Get##Name##Field = checked ? checkedGetField<T> : getField<T>; \
  table->Set##Name##Field = checked ? checkedSetField<T> : setField<T>;
  TARVOSA_JNI_PRIMITIVE_FIELD_TYPES(TARVOSA_FILL_INSTANCE)
#undef TARVOSA_FILL_INSTANCE
#define TARVOSA_FILL_STATIC(Name, T)                 \
  table->GetStatic##Name##Field = getStaticField<T>; \
  table->SetStatic##Name##Field = setStaticField<T>;
  TARVOSA_JNI_PRIMITIVE_FIELD_TYPES(TARVOSA_FILL_STATIC)
#undef TARVOSA_FILL_STATIC
  table->GetStaticObjectField = GetStaticObjectField;
  table->SetStaticObjectField = SetStaticObjectField;
}
