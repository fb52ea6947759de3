// JNI arguments and object creation: jvalue arrays and variable argument lists pushed as Java
// stack slots, running a pushed call, AllocObject, the NewObject functions, GetObjectClass and
// IsInstanceOf. Every call leaves the Java stack's top where it found it.
#include <string.h>

#include "jni_calls_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/vm.h"

// ---- Argument sources ---------------------------------------------------------------------

// A jvalue element is 8 bytes whatever its type; the sub-word types sit in its first bytes.
struct ArraySource {
  // Moves on one element per argument, J and D included, so the arguments must be read in
  // signature order and each exactly once.
  const jvalue* next;
  // The return type widens the small types by their own signedness: a jbyte holding 0xFF gives -1,
  // a jchar holding 0xFFFF gives 65535.
  int32_t word(int32_t letter) {
    const jvalue* v = next++;
    switch (letter) {
      case 'Z':
        return v->z;
      case 'B':
        return v->b;
      case 'C':
        return v->c;
      case 'S':
        return v->s;
      case 'F': {
        // The slot holds the float's bit pattern, not its integer value: 1.0f must arrive as
        // 0x3F800000, where a plain conversion would give 1.
        int32_t bits;
        memcpy(&bits, &v->f, sizeof bits);
        return bits;
      }
      default:
        return v->i;
    }
  }
  int64_t wide(int32_t letter) {
    const jvalue* v = next++;
    int64_t bits;
    if (letter == 'D') memcpy(&bits, &v->d, sizeof bits);
    else bits = v->j;
    return bits;
  }
  jobject reference() { return (next++)->l; }
};

// A variable argument list holds each value in its promoted type: int for Z, B, C, S and I,
// double for F and D. The sub-word types are narrowed as a jvalue's are.
struct ListSource {
  // Reading an argument uses it up, and va_arg must name the promoted type that was passed, so a
  // wrong letter would also spoil the arguments after it.
  va_list list;
  int32_t word(int32_t letter) {
    if (letter == 'F') {
      // The caller's float was promoted to double. Narrowing it gives back the same float, since
      // that promotion is exact; its bits are then taken as for a jvalue.
      float value = static_cast<float>(va_arg(list, jdouble));
      int32_t bits;
      memcpy(&bits, &value, sizeof bits);
      return bits;
    }
    jint value = va_arg(list, jint);
    switch (letter) {
      case 'Z':
        return static_cast<jboolean>(value);
      case 'B':
        // Keeps the low 8 bits and sign-extends them on return: an int of 200 is pushed as -56.
        return static_cast<jbyte>(value);
      case 'C':
        return static_cast<jchar>(value);
      case 'S':
        return static_cast<jshort>(value);
      default:
        return value;
    }
  }
  int64_t wide(int32_t letter) {
    if (letter == 'J') return va_arg(list, jlong);
    jdouble value = va_arg(list, jdouble);
    int64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  jobject reference() { return va_arg(list, jobject); }
};

// ---- The pushers --------------------------------------------------------------------------

// StackOverflowError for a call that needs slots more than the stack holds.
static int32_t refuseOverflow(TarvosaThreadContext* ct, int32_t slots) {
  // An exception that is already pending is kept. The result is -1 either way, so callers need
  // only test for non-zero.
  if (!tarvosaException_isPending(ct))
    tarvosaException_setPending(ct, tarvosaInterpreter_newStackOverflowError(ct, slots, 0));
  return -1;
}

// One walk over the signature; the capacity is tested before the first slot is written.
template <typename Source>
static int32_t pushArguments(TarvosaThreadContext* ct, TarvosaObject method, Source* source) {
  int32_t slots = tarvosaClass_methodArgSlots(ct, method);
  // Refusing here means that no argument has been pushed yet, so only a receiver pushed earlier is
  // left for tarvosaJNI_callPushed to cut.
  if (!tarvosaInterpreter_hasStackRoom(ct, slots)) return refuseOverflow(ct, slots);
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  // Position 1 is just past the opening parenthesis. For (ILjava/lang/String;)V the letters are
  // read at 1 (I), 2 (L) and 20, where the closing parenthesis ends the walk; the return type is
  // not looked at.
  for (int32_t pos = 1;; pos = tarvosaClass_skipSignatureType(ct, signature, pos)) {
    int32_t letter = tarvosaUTF8_byteAt(ct, signature, pos);
    if (letter == ')') return 0;
    // The poll comes before this round's argument is read, so a reference is still a handle here
    // and its bare object goes straight from resolving to the stack.
    tarvosaScheduler_poll(ct);
    switch (letter) {
      case 'Z':
      case 'B':
      case 'C':
      case 'S':
      case 'I':
      case 'F':
        // Z, B, C and S travel as ints on the Java stack, and F as its raw bits, so one push
        // serves all six letters.
        tarvosaInterpreter_pushInt(ct, source->word(letter));
        break;
      case 'J':
      case 'D':
        tarvosaInterpreter_pushLong(ct, source->wide(letter));
        break;
      case 'L':
      case '[':
        tarvosaInterpreter_pushRef(ct, tarvosaJNI_resolveIfWeak(ct, source->reference()));
        break;
      default:
        tarvosaError_fatalUnhandledCase();
    }
  }
}

int32_t tarvosaJNI_pushArgumentArray(TarvosaThreadContext* ct, TarvosaObject method,
                                     const jvalue* args) {
  ArraySource source = {args};
  return pushArguments(ct, method, &source);
}

int32_t tarvosaJNI_pushArgumentList(TarvosaThreadContext* ct, TarvosaObject method, va_list args) {
  ListSource source;
  // The walk uses up a copy, which needs its own va_end, so nothing may return between the two.
  // va_copy is required because va_list is an array type on some platforms and cannot be assigned.
  va_copy(source.list, args);
  int32_t result = pushArguments(ct, method, &source);
  va_end(source.list);
  return result;
}

// Pushes the receiver, if there is one, then the arguments, and runs the method. Returns 1 when
// the call succeeded and 0 when a push was refused or the call failed.
int32_t tarvosaJNI_callPushed(TarvosaThreadContext* ct, TarvosaObject receiver, int32_t hasReceiver,
                              TarvosaObject method, TarvosaJNIArguments* args) {
  // Taken before the receiver is pushed, so that cutting back to it removes the receiver too.
  int32_t base = ct->stackTop;
  if (hasReceiver) {
    if (!tarvosaInterpreter_hasStackRoom(ct, 1)) {
      refuseOverflow(ct, 1);
      return 0;
    }
    tarvosaInterpreter_pushRef(ct, receiver);
  }
  int32_t refused = args->array != NULL ? tarvosaJNI_pushArgumentArray(ct, method, args->array)
                                        : tarvosaJNI_pushArgumentList(ct, method, args->list);
  if (refused == 0 && tarvosaInvoke_callMethodChecked(ct, method) == 0) return 1;
  // The call cut its slots already; a refused push leaves the receiver.
  if (ct->stackTop > base) tarvosaInterpreter_truncateStack(ct, base);
  return 0;
}

// ---- Exceptions of the group --------------------------------------------------------------

void tarvosaJNI_throwSlot(TarvosaThreadContext* ct, int slot, TarvosaObject message) {
  tarvosaJNI_throwIfNonePending(ct, tarvosaVM_slotObject(ct->vm, slot), message);
}

// The pending test comes first so that no message string is built for an exception that would not
// be thrown.
void tarvosaJNI_refuseMethod(TarvosaThreadContext* ct, TarvosaObject method, const char* function) {
  if (tarvosaException_isPending(ct)) return;
  tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR,
                       tarvosaString_format(ct, "%Q in %s", method, function));
}

// ---- Instances ----------------------------------------------------------------------------

// Only ordinary concrete classes have instances: no interface, abstract, array or primitive.
static int32_t isInstantiable(TarvosaObject cls) {
  return (tarvosaClass_flags(cls) & (ACC_ABSTRACT | ACC_INTERFACE | ACC_TARVOSA_ARRAY)) == 0 &&
         tarvosaClass_typeId(cls) == TYPE_ID_REFERENCE;
}

// Each step runs only while no exception is pending, so a failure falls through to the single
// popRoot and NULL is returned. The new object is not rooted here: the caller must root it or make
// a reference at once.
TarvosaObject tarvosaJNI_allocInstance(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaGC_pushRoot(ct, cls);
  if (!isInstantiable(cls) && !tarvosaException_isPending(ct)) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_INSTANTIATION_EXCEPTION,
                         tarvosaClass_getNameString(ct, cls));
  }
  // An instance is a first use of its class, as the new instruction is.
  if (!tarvosaException_isPending(ct) &&
      tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED) {
    // The outcome is read from the pending exception alone: if initialization leaves one, the
    // allocation below is skipped.
    tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW);
  }
  TarvosaObject object = NULL;
  if (!tarvosaException_isPending(ct)) {
    object = tarvosaInterpreter_allocJavaObject(ct, cls);
    if (object == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, NULL);
  }
  tarvosaGC_popRoot(ct);
  return object;
}

static jobject localRef(TarvosaThreadContext* ct, TarvosaObject object) {
  return object == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, object);
}

static jobject JNICALL AllocObject(JNIEnv* env, jclass clazz) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaJNI_resolveIfWeak(ct, clazz);
  TarvosaObject object = NULL;
  if (cls == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
  else object = tarvosaJNI_allocInstance(ct, cls);
  // The reference is made before tarvosaJNI_leave, because the bare object must not be carried
  // into native state.
  jobject result = localRef(ct, object);
  tarvosaJNI_leave(ct);
  return result;
}

// A constructor of cls itself is asked for; checked mode stops on any other method, plain mode
// refuses only what is no constructor (a superclass's constructor runs on the new instance).
static int32_t isConstructorFor(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject method,
                                const char* function) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  int32_t checked = tarvosaJNI_checked(ct);
  // The class initializer <clinit> fails this test too. In plain mode IncompatibleClassChangeError
  // becomes pending and newObject allocates nothing.
  if (tarvosaUTF8_compareCString(ct, name, "<init>") != 0) {
    if (checked) {
      tarvosaJNI_fatal(ct,
                       "FATAL ERROR in native method: Creating instance of class %C with method "
                       "%U instead of a constructor\n",
                       cls, name.array, name.index);
    }
    tarvosaJNI_refuseMethod(ct, method, function);
    return 0;
  }
  if (checked && tarvosaClass_memberClass(method) != cls) {
    tarvosaJNI_fatal(ct,
                     "FATAL ERROR in native method: Creating instance of class %C with "
                     "constructor of class %C\n",
                     cls, tarvosaClass_memberClass(method));
  }
  return 1;
}

// The constructor check comes before the allocation, so a refused method neither initializes the
// class nor creates an instance.
static jobject newObject(JNIEnv* env, jclass clazz, jmethodID id, TarvosaJNIArguments* args,
                         const char* function) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject method = tarvosaJNI_methodFromID(id);
  if (cls == NULL || method == NULL)
    tarvosaJNI_fatal(ct, "FATAL ERROR while loading method reference.\nClass name: %C\n", cls);
  TarvosaObject object = NULL;
  if (isConstructorFor(ct, cls, method, function)) {
    // Rooted even when NULL, so the pop below needs no condition. The root keeps the instance
    // alive through the constructor, whose stack slots are gone when it returns.
    object = tarvosaGC_pushRoot(ct, tarvosaJNI_allocInstance(ct, cls));
    // When the constructor fails, the half-built instance is dropped: native code gets NULL and
    // the exception stays pending.
    if (object != NULL && !tarvosaJNI_callPushed(ct, object, 1, method, args)) object = NULL;
    tarvosaGC_popRoot(ct);
  }
  tarvosaGC_popRoot(ct);
  jobject result = localRef(ct, object);
  tarvosaJNI_leave(ct);
  return result;
}

static jobject JNICALL NewObjectV(JNIEnv* env, jclass clazz, jmethodID id, va_list list) {
  TarvosaJNIArguments args;
  // A NULL array makes tarvosaJNI_callPushed take the arguments from the list.
  args.array = NULL;
  va_copy(args.list, list);
  // The name serves only the refusal message, so a method refused in NewObject is reported under
  // JNI_NewObjectV as well.
  jobject result = newObject(env, clazz, id, &args, "JNI_NewObjectV");
  va_end(args.list);
  return result;
}

static jobject JNICALL NewObject(JNIEnv* env, jclass clazz, jmethodID id, ...) {
  va_list list;
  va_start(list, id);
  jobject result = NewObjectV(env, clazz, id, list);
  va_end(list);
  return result;
}

static jobject JNICALL NewObjectA(JNIEnv* env, jclass clazz, jmethodID id, const jvalue* values) {
  TarvosaJNIArguments args;
  args.array = values;
  return newObject(env, clazz, id, &args, "JNI_NewObjectA");
}

// ---- Inspection ---------------------------------------------------------------------------

static jclass JNICALL GetObjectClass(JNIEnv* env, jobject handle) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, handle);
  // With a NULL object the class stays NULL, localRef passes that on, and the caller gets NULL
  // with NullPointerException pending.
  TarvosaObject cls = object == NULL ? NULL : tarvosaObject_class(object);
  if (object == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
  jclass result = static_cast<jclass>(localRef(ct, cls));
  tarvosaJNI_leave(ct);
  return result;
}

static jboolean JNICALL IsInstanceOf(JNIEnv* env, jobject handle, jclass clazz) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  // A NULL handle is an instance of every class, as JNI defines it; clazz is not even resolved
  // then.
  jboolean result = JNI_TRUE;
  if (handle != NULL) {
    TarvosaObject object = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, handle));
    TarvosaObject cls = tarvosaGC_pushRoot(ct, tarvosaJNI_resolveIfWeak(ct, clazz));
    if (cls == NULL) tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
    // Reached only for a handle that is not NULL, so a NULL object here is a weak reference whose
    // referent is gone, and the answer is JNI_FALSE.
    result = cls != NULL && object != NULL &&
                     tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(object), cls)
                 ? JNI_TRUE
                 : JNI_FALSE;
    tarvosaGC_popRoot(ct);
    tarvosaGC_popRoot(ct);
  }
  tarvosaJNI_leave(ct);
  return result;
}

// Takes no checked flag, unlike tarvosaJNI_fillArrayFunctions: the NewObject functions ask for the
// mode on each call, in isConstructorFor.
void tarvosaJNI_fillObjectFunctions(JNINativeInterface_* table) {
  table->AllocObject = AllocObject;
  table->NewObject = NewObject;
  table->NewObjectV = NewObjectV;
  table->NewObjectA = NewObjectA;
  table->GetObjectClass = GetObjectClass;
  table->IsInstanceOf = IsInstanceOf;
}
