// The JNI method calls: the 90 Call<Type>Method functions, virtual, non-virtual and static, each
// with variadic, va_list and jvalue arguments, built from one template. A call whose method ID
// does not fit the function is refused before anything is pushed.
#include <string.h>

#include <type_traits>

#include "jni_calls_internal.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/print.h"
#include "tarvosa/vm.h"

namespace {

// Runs Java methods on behalf of native code and hands the result back as a JNI value. Each JNI
// function pairs a constant CallMember with its arguments and passes through callMemberV or
// callMemberA into callMember, which roots the handles, lets chooseMethod settle or refuse the
// method, runs it and pops the result. The result travels as 64 raw bits until fromBits turns it
// into the C type. The steps in callMember depend on their order: the result lies above the roots
// on the Java stack, and a local reference may be made only after those roots are popped.
enum CallKind { CALL_VIRTUAL, CALL_NONVIRTUAL, CALL_STATIC };

// What a member expects: its kind, its result type id and the name its reports give.
struct CallMember {
  CallKind kind;
  // Used in three places: checked mode compares it exactly with the method's return type,
  // unchecked mode compares only the ResultForm, and takeResult pops by it.
  int32_t typeId;
  // Appears only in refusals and reports. The variadic members share the constant of their V
  // variant, so a refused CallIntMethod is reported as JNI_CallIntMethodV.
  const char* function;
};

// Results by how they sit on the stack; a member and its method must agree on it.
enum ResultForm { RESULT_NONE, RESULT_WORD, RESULT_PAIR, RESULT_REFERENCE };

// Groups type ids by the pop that fits them. Boolean, byte, char, short, int and float share
// RESULT_WORD through the default case, so unchecked mode lets a method returning int be called
// through CallBooleanMethod, while checked mode reports it.
ResultForm resultForm(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_VOID:
      return RESULT_NONE;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      return RESULT_PAIR;
    case TYPE_ID_REFERENCE:
      return RESULT_REFERENCE;
    default:
      return RESULT_WORD;
  }
}

// Checked mode reports a wrong return type and a static call through another class.
void checkMember(TarvosaThreadContext* ct, TarvosaObject holder, TarvosaObject method,
                 const CallMember* member) {
  TarvosaObject declaring = tarvosaClass_memberClass(method);
  if (member->kind == CALL_STATIC && declaring != holder) {
    // This only prints; control goes on to the return type test below, so one call can give both
    // reports.
    tarvosaPrint_stderr(ct,
                        "JNI CHECK: Static method %N from class %C incorrectly called from class "
                        "%C\n",
                        method, declaring, holder);
  }
  // The ids must be equal here, which is stricter than the form comparison in chooseMethod: int
  // against boolean gets past this line only when both are the same type id.
  if (tarvosaClass_returnTypeId(ct, method) == member->typeId) return;
  const char* expected = tarvosaClass_typeIdName(member->typeId);
  if (member->kind == CALL_VIRTUAL) {
    tarvosaJNI_fatal(ct,
                     "FATAL ERROR in native method: Return type of called Java method differs "
                     "from expected type '%s' in function '%s' when calling '%Q'\n",
                     expected, member->function, method);
  }
  tarvosaJNI_fatal(ct,
                   "FATAL ERROR in native method: Return type of called Java method differs from "
                   "expected type '%s' in function '%s'\n",
                   expected, member->function);
}

// The method that runs, or NULL with an exception pending: no receiver, a static ID through an
// instance member or the reverse, a signature-polymorphic method, no implementation, or a
// result the member cannot take.
TarvosaObject chooseMethod(TarvosaThreadContext* ct, TarvosaObject receiver, TarvosaObject holder,
                           TarvosaObject method, const CallMember* member) {
  // Nothing is chosen while an exception is pending, so callMember then skips the call, still pops
  // its roots and answers 0 with that exception kept.
  if (tarvosaException_isPending(ct)) return NULL;
  // A static call has no receiver, so only the other two kinds need one. The method must be tested
  // before its flags are read below.
  if ((member->kind != CALL_STATIC && receiver == NULL) || method == NULL) {
    tarvosaJNI_throwSlot(ct, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, NULL);
    return NULL;
  }
  // A signature-polymorphic method takes its arguments from a call site's descriptor.
  int32_t isStatic = (tarvosaClass_memberFlags(method) & ACC_STATIC) != 0;
  // isStatic was reduced to 0 or 1 so that it can be compared with the result of ==. The raw flag
  // value 8 would differ from true and refuse every static call.
  if (isStatic != (member->kind == CALL_STATIC) ||
      tarvosaInterpreter_isSignaturePolymorphic(method)) {
    tarvosaJNI_refuseMethod(ct, method, member->function);
    return NULL;
  }
  // From here on method is the one the receiver selects, so the return type tests judge the method
  // that will run and not the one the ID names. Non-virtual and static calls keep the ID's method;
  // the class handle plays no part in the choice.
  if (member->kind == CALL_VIRTUAL) method = tarvosaJNI_selectVirtualMethod(ct, receiver, method);
  if (method == NULL) return NULL;
  if (tarvosaJNI_checked(ct)) {
    checkMember(ct, holder, method, member);
  } else if (resultForm(tarvosaClass_returnTypeId(ct, method)) != resultForm(member->typeId)) {
    // Popping by the wrong form would unbalance the stack. A method returning long through
    // CallIntMethod is RESULT_PAIR against RESULT_WORD: popInt would take one part of the pair and
    // leave the rest above the roots.
    tarvosaJNI_refuseMethod(ct, method, member->function);
    return NULL;
  }
  return method;
}

// The result slots off the stack as 64 bits; a reference as its object.
uint64_t takeResult(TarvosaThreadContext* ct, int32_t typeId, TarvosaObject* object) {
  switch (resultForm(typeId)) {
    case RESULT_NONE:
      return 0;
    case RESULT_WORD:
      // The cast to unsigned keeps the upper half zero: an int result of -1 becomes
      // 0x00000000FFFFFFFF, and fromBits narrows it to -1 again.
      return static_cast<uint32_t>(tarvosaInterpreter_popInt(ct));
    case RESULT_PAIR:
      return static_cast<uint64_t>(tarvosaInterpreter_popLong(ct));
    case RESULT_REFERENCE:
      *object = tarvosaInterpreter_popRef(ct);
      // The object goes out through the pointer because callMember can make its local reference
      // only later. The 0 stays as the answer when the object is NULL.
      return 0;
  }
  return 0;
}

// The template of every member: answers the result's bits, a reference result as the bits of
// its local reference, 0 on every failure.
uint64_t callMember(JNIEnv* env, jobject handle, jclass clazz, jmethodID id,
                    TarvosaJNIArguments* args, const CallMember* member) {
  TarvosaThreadContext* ct = tarvosaJNI_enter(env, 1);
  // A root is pushed even when the value is NULL, as for a static call here or a virtual call
  // below, so the two pops at the end match for every kind.
  TarvosaObject receiver = tarvosaGC_pushRoot(
      ct, member->kind == CALL_STATIC ? NULL : tarvosaJNI_resolveIfWeak(ct, handle));
  TarvosaObject holder = tarvosaGC_pushRoot(
      ct, member->kind == CALL_VIRTUAL ? NULL : tarvosaJNI_resolveIfWeak(ct, clazz));
  TarvosaObject method = chooseMethod(ct, receiver, holder, tarvosaJNI_methodFromID(id), member);
  uint64_t bits = 0;
  TarvosaObject object = NULL;
  // When the call fails, tarvosaJNI_callPushed leaves the stack as it was, so the roots are on top
  // again and bits keeps its 0.
  if (method != NULL &&
      tarvosaJNI_callPushed(ct, receiver, member->kind != CALL_STATIC, method, args)) {
    bits = takeResult(ct, member->typeId, &object);
  }
  // Both roots go after the result has been popped from above them and before the local reference
  // is made, since that reference takes the next slot of the Java stack.
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  // A NULL result gets no reference, and its bits stay 0, which fromBits turns into a NULL
  // jobject. A caller tells this from a failure by the pending exception.
  if (object != NULL) {
    jobject ref = tarvosaJNI_makeLocalRef(ct, object);
    bits = reinterpret_cast<uintptr_t>(ref);
  }
  tarvosaJNI_leave(ct);
  return bits;
}

// Works on a copy of the list, because va_list may be an array type that cannot be assigned to a
// field. The caller still ends its own list; the copy is ended here, after the call has read its
// arguments.
uint64_t callMemberV(JNIEnv* env, jobject handle, jclass clazz, jmethodID id, va_list list,
                     const CallMember* member) {
  TarvosaJNIArguments args;
  args.array = NULL;
  va_copy(args.list, list);
  uint64_t bits = callMember(env, handle, clazz, id, &args, member);
  va_end(args.list);
  return bits;
}

uint64_t callMemberA(JNIEnv* env, jobject handle, jclass clazz, jmethodID id, const jvalue* values,
                     const CallMember* member) {
  TarvosaJNIArguments args;
  // A non-NULL array marks the jvalue form, so list is left unset and needs no va_end.
  args.array = values;
  return callMember(env, handle, clazz, id, &args, member);
}

// The JNI value of a result's bits, by the member's type.
template <typename T>
T fromBits(uint64_t bits) {
  if constexpr (std::is_same_v<T, jobject>) {
    return reinterpret_cast<jobject>(static_cast<uintptr_t>(bits));
  } else if constexpr (std::is_same_v<T, jfloat>) {
    // The word is cut to 32 bits first so that the copy does not depend on byte order. Copying
    // matters because a cast would convert the number: the bits 0x3F800000 must give 1.0, not
    // 1065353216.0.
    uint32_t word = static_cast<uint32_t>(bits);
    jfloat value;
    memcpy(&value, &word, sizeof value);
    return value;
  } else if constexpr (std::is_same_v<T, jdouble>) {
    jdouble value;
    memcpy(&value, &bits, sizeof value);
    return value;
  } else {
    // Integer types keep their low bits, so a word of 256 read as jboolean gives 0. For void the
    // cast discards the bits, which makes this a valid return.
    return static_cast<T>(bits);
  }
}

}  // namespace

// One type's nine members: each kind in its three variants. The plain members only forward.
#define TARVOSA_CALL_TYPE(Type, ctype, typeIdValue)                                                \
  static constexpr CallMember kCall##Type##V = {CALL_VIRTUAL, typeIdValue,                         \
                                                "JNI_Call" #Type "MethodV"};                       \
  static constexpr CallMember kCall##Type##A = {CALL_VIRTUAL, typeIdValue,                         \
                                                "JNI_Call" #Type "MethodA"};                       \
  static constexpr CallMember kNonvirtual##Type##V = {CALL_NONVIRTUAL, typeIdValue,                \
                                                      "JNI_CallNonvirtual" #Type "MethodV"};       \
  static constexpr CallMember kNonvirtual##Type##A = {CALL_NONVIRTUAL, typeIdValue,                \
                                                      "JNI_CallNonvirtual" #Type "MethodA"};       \
  static constexpr CallMember kStatic##Type##V = {CALL_STATIC, typeIdValue,                        \
                                                  "JNI_CallStatic" #Type "MethodV"};               \
  static constexpr CallMember kStatic##Type##A = {CALL_STATIC, typeIdValue,                        \
                                                  "JNI_CallStatic" #Type "MethodA"};               \
  static ctype JNICALL Call##Type##MethodV(JNIEnv* env, jobject obj, jmethodID id, va_list list) { \
    return fromBits<ctype>(callMemberV(env, obj, NULL, id, list, &kCall##Type##V));                \
  }                                                                                                \
  static ctype JNICALL Call##Type##MethodA(JNIEnv* env, jobject obj, jmethodID id,                 \
                                           const jvalue* values) {                                 \
    return fromBits<ctype>(callMemberA(env, obj, NULL, id, values, &kCall##Type##A));              \
  }                                                                                                \
  static ctype JNICALL Call##Type##Method(JNIEnv* env, jobject obj, jmethodID id, ...) {           \
    va_list list;                                                                                  \
    va_start(list, id);                                                                            \
    uint64_t bits = callMemberV(env, obj, NULL, id, list, &kCall##Type##V);                        \
    va_end(list);                                                                                  \
    return fromBits<ctype>(bits);                                                                  \
  }                                                                                                \
  static ctype JNICALL CallNonvirtual##Type##MethodV(JNIEnv* env, jobject obj, jclass clazz,       \
                                                     jmethodID id, va_list list) {                 \
    return fromBits<ctype>(callMemberV(env, obj, clazz, id, list, &kNonvirtual##Type##V));         \
  }                                                                                                \
  static ctype JNICALL CallNonvirtual##Type##MethodA(JNIEnv* env, jobject obj, jclass clazz,       \
                                                     jmethodID id, const jvalue* values) {         \
    return fromBits<ctype>(callMemberA(env, obj, clazz, id, values, &kNonvirtual##Type##A));       \
  }                                                                                                \
  static ctype JNICALL CallNonvirtual##Type##Method(JNIEnv* env, jobject obj, jclass clazz,        \
                                                    jmethodID id, ...) {                           \
    va_list list;                                                                                  \
    va_start(list, id);                                                                            \
    uint64_t bits = callMemberV(env, obj, clazz, id, list, &kNonvirtual##Type##V);                 \
    va_end(list);                                                                                  \
    return fromBits<ctype>(bits);                                                                  \
  }                                                                                                \
  static ctype JNICALL CallStatic##Type##MethodV(JNIEnv* env, jclass clazz, jmethodID id,          \
                                                 va_list list) {                                   \
    return fromBits<ctype>(callMemberV(env, NULL, clazz, id, list, &kStatic##Type##V));            \
  }                                                                                                \
  static ctype JNICALL CallStatic##Type##MethodA(JNIEnv* env, jclass clazz, jmethodID id,          \
                                                 const jvalue* values) {                           \
    return fromBits<ctype>(callMemberA(env, NULL, clazz, id, values, &kStatic##Type##A));          \
  }                                                                                                \
  static ctype JNICALL CallStatic##Type##Method(JNIEnv* env, jclass clazz, jmethodID id, ...) {    \
    va_list list;                                                                                  \
    va_start(list, id);                                                                            \
    uint64_t bits = callMemberV(env, NULL, clazz, id, list, &kStatic##Type##V);                    \
    va_end(list);                                                                                  \
    return fromBits<ctype>(bits);                                                                  \
  }

// Each line makes six CallMember constants and nine functions. The C type and the type id must
// agree, as takeResult pops by the id and fromBits converts by the type: jlong with TYPE_ID_INT
// would pop one word and turn -1 into 4294967295.
TARVOSA_CALL_TYPE(Object, jobject, TYPE_ID_REFERENCE)
TARVOSA_CALL_TYPE(Boolean, jboolean, TYPE_ID_BOOLEAN)
TARVOSA_CALL_TYPE(Byte, jbyte, TYPE_ID_BYTE)
TARVOSA_CALL_TYPE(Char, jchar, TYPE_ID_CHAR)
TARVOSA_CALL_TYPE(Short, jshort, TYPE_ID_SHORT)
TARVOSA_CALL_TYPE(Int, jint, TYPE_ID_INT)
TARVOSA_CALL_TYPE(Long, jlong, TYPE_ID_LONG)
TARVOSA_CALL_TYPE(Float, jfloat, TYPE_ID_FLOAT)
TARVOSA_CALL_TYPE(Double, jdouble, TYPE_ID_DOUBLE)
TARVOSA_CALL_TYPE(Void, void, TYPE_ID_VOID)
#undef TARVOSA_CALL_TYPE

#define TARVOSA_FILL_CALLS(Type)                                        \
  table->Call##Type##Method = Call##Type##Method;                       \
  table->Call##Type##MethodV = Call##Type##MethodV;                     \
  table->Call##Type##MethodA = Call##Type##MethodA;                     \
  table->CallNonvirtual##Type##Method = CallNonvirtual##Type##Method;   \
  table->CallNonvirtual##Type##MethodV = CallNonvirtual##Type##MethodV; \
  table->CallNonvirtual##Type##MethodA = CallNonvirtual##Type##MethodA; \
  table->CallStatic##Type##Method = CallStatic##Type##Method;           \
  table->CallStatic##Type##MethodV = CallStatic##Type##MethodV;         \
  table->CallStatic##Type##MethodA = CallStatic##Type##MethodA;

// The plain and the checked table hold the same functions: checked mode is a test inside them.
void tarvosaJNI_fillCallFunctions(JNINativeInterface_* table, int32_t checked) {
  TARVOSA_UNUSED(checked);
  tarvosaJNI_fillObjectFunctions(table);
  tarvosaJNI_fillMethodIDFunctions(table);
  // The ten lines must match the ten TARVOSA_CALL_TYPE lines above. A type left out here would
  // leave its nine slots as the table already had them.
  TARVOSA_FILL_CALLS(Object)
  TARVOSA_FILL_CALLS(Boolean)
  TARVOSA_FILL_CALLS(Byte)
  TARVOSA_FILL_CALLS(Char)
  TARVOSA_FILL_CALLS(Short)
  TARVOSA_FILL_CALLS(Int)
  TARVOSA_FILL_CALLS(Long)
  TARVOSA_FILL_CALLS(Float)
  TARVOSA_FILL_CALLS(Double)
  TARVOSA_FILL_CALLS(Void)
}
#undef TARVOSA_FILL_CALLS
