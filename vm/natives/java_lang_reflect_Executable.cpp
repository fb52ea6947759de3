// Natives of java.lang.reflect.Executable: the method's raw type annotations and its Parameter
// objects made from the MethodParameters data.
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/reflect.h"
#include "tarvosa/vm.h"

// The MethodParameters table holds a name index and the flags per parameter.
constexpr int32_t PARAMETER_ENTRY_ELEMENTS = 2;

extern "C" TarvosaObject Tar_java_lang_reflect_Executable_getTypeAnnotationBytes0(
    TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaObject method = tarvosaReflect_getMemberOrThrow(ct, self);
  return tarvosaClass_getMethodAnnotationBytes(ct, method, TARVOSA_ANNOTATION_KIND_TYPE);
}

// The parameter's name: NULL for index 0, a parameter without a name. A method read from a
// class file may name any pool entry, which must be a Utf8 one.
static TarvosaObject parameterName(TarvosaThreadContext* ct, TarvosaObject method, int32_t index) {
  if (index == 0) return NULL;
  TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  if (!(tarvosaClass_memberFlags(method) & ACC_IN_IMAGE) &&
      (index >= tarvosaCPool_size(pool) ||
       !tarvosaCPool_hasTag(pool, index, TARVOSA_CONSTANT_UTF8))) {
    tarvosaException_throwIllegalArgumentExceptionText(
        ct, "MethodParameters illegal cpool index for name");
  }
  TarvosaObject name = tarvosaUTF8_toString(ct, TarvosaUTF8{pool, index});
  if (name == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return name;
}

// Makes parameter i of the table, stored into parameters; self, table and parameters are roots.
static void newParameter(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject method,
                         TarvosaObject table, TarvosaObject parameters, int32_t i) {
  TarvosaObject parameter = tarvosaInterpreter_newInstanceOrThrow(
      ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PARAMETER));
  tarvosaArray_setRef(ct, parameters, i, parameter);
  int32_t nameIndex =
      static_cast<int32_t>(tarvosaArray_getChar(table, PARAMETER_ENTRY_ELEMENTS * i));
  int32_t flags =
      static_cast<int32_t>(tarvosaArray_getChar(table, PARAMETER_ENTRY_ELEMENTS * i + 1));
  tarvosaInterpreter_pushRef(ct, parameter);
  tarvosaInterpreter_pushRef(ct, parameterName(ct, method, nameIndex));
  tarvosaInterpreter_pushInt(ct, flags);
  tarvosaInterpreter_pushRef(ct, self);
  tarvosaInterpreter_pushInt(ct, i);
  tarvosaInvoke_invokeMethod(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PARAMETER_INIT));
}

extern "C" TarvosaObject Tar_java_lang_reflect_Executable_getParameters0(TarvosaThreadContext* ct,
                                                                         TarvosaObject self) {
  TarvosaObject method = tarvosaReflect_getMemberOrThrow(ct, self);
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_PARAMETERS);
  if (table == NULL) return NULL;
  int32_t count = tarvosaArray_length(table) / PARAMETER_ENTRY_ELEMENTS;
  tarvosaGC_pushRoot(ct, self);
  tarvosaGC_pushRoot(ct, table);
  TarvosaObject parameters = tarvosaGC_pushRoot(
      ct, tarvosaInterpreter_newArray(ct, count,
                                      tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PARAMETER_ARRAY)));
  for (int32_t i = 0; i < count; i++) {
    tarvosaScheduler_poll(ct);
    newParameter(ct, self, method, table, parameters, i);
  }
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return parameters;
}
