// Natives of sun.reflect.NativeMethodAccessorImpl: Method.invoke's reflective call.
#include "tarvosa/class.h"
#include "tarvosa/reflect.h"
#include "tarvosa/vm.h"

// Reads the parameter types and return type from the Method object's fields and passes them, with
// its member record, the receiver and the arguments, to tarvosaReflect_invoke, whose result goes
// back unchanged.
extern "C" TarvosaObject Tar_sun_reflect_NativeMethodAccessorImpl_invoke0(TarvosaThreadContext* ct,
                                                                          TarvosaObject method,
                                                                          TarvosaObject receiver,
                                                                          TarvosaObject arguments) {
  TarvosaObject record = tarvosaReflect_getMemberOrThrow(ct, method);
  // The VM slot names the field; its address is then taken within this Method object and read
  // through.
  TarvosaObject types = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(
      method, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_METHOD_PARAMETER_TYPES)));
  TarvosaObject result = tarvosaGC_toBlock(*tarvosaClass_fieldAddress(
      method, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_METHOD_RETURN_TYPE)));
  return tarvosaReflect_invoke(ct, record, receiver, arguments, types, result);
}
