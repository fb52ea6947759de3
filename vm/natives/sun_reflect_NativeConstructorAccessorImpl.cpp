// Natives of sun.reflect.NativeConstructorAccessorImpl: Constructor.newInstance's allocation and
// reflective constructor call.
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/reflect.h"
#include "tarvosa/vm.h"

// Allocates an instance of the class that the constructor's member record belongs to, initializing
// that class first, then runs the constructor on it and returns the instance.
extern "C" TarvosaObject Tar_sun_reflect_NativeConstructorAccessorImpl_newInstance0(
    TarvosaThreadContext* ct, TarvosaObject constructor, TarvosaObject arguments) {
  TarvosaObject record = tarvosaReflect_getMemberOrThrow(ct, constructor);
  TarvosaObject types = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(
      constructor, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CONSTRUCTOR_PARAMETER_TYPES)));
  TarvosaObject cls = tarvosaClass_memberClass(record);
  // Both blocks are needed again in the final call, so they stay rooted while initialization and
  // allocation run.
  tarvosaGC_pushRoot(ct, types);
  tarvosaGC_pushRoot(ct, arguments);
  tarvosaInterpreter_ensureInitialized(ct, cls, ct->callMark);
  TarvosaObject instance = tarvosaGC_pushRoot(ct, tarvosaInterpreter_newInstanceOrThrow(ct, cls));
  // NULL fills the return type's place, and the call's own result is dropped.
  tarvosaReflect_invoke(ct, record, instance, arguments, types, NULL);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return instance;
}
