// Waiting for its implementation: each routine stops with the not-yet-implemented report.
#include "tarvosa/error.h"
#include "tarvosa/interpreter.h"

TarvosaObject tarvosaInterpreter_allocJavaObject(TarvosaThreadContext* ct, TarvosaObject cls) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(cls);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_allocJavaObject");
}
TarvosaObject tarvosaInterpreter_allocSimpleArray(TarvosaThreadContext* ct, int32_t length,
                                                  TarvosaObject arrayClass,
                                                  int32_t throwOnFailure) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(length);
  TARVOSA_UNUSED(arrayClass);
  TARVOSA_UNUSED(throwOnFailure);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_allocSimpleArray");
}
TarvosaObject tarvosaInterpreter_newArray(TarvosaThreadContext* ct, int32_t length,
                                          TarvosaObject arrayClass) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(length);
  TARVOSA_UNUSED(arrayClass);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_newArray");
}
TarvosaObject tarvosaInterpreter_tryNewArray(TarvosaThreadContext* ct, int32_t length,
                                             TarvosaObject arrayClass) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(length);
  TARVOSA_UNUSED(arrayClass);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_tryNewArray");
}
TarvosaObject tarvosaInterpreter_allocMultiArray(TarvosaThreadContext* ct, TarvosaWord* counts,
                                                 int32_t depth, int32_t dimensions,
                                                 TarvosaObject arrayClass) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(counts);
  TARVOSA_UNUSED(depth);
  TARVOSA_UNUSED(dimensions);
  TARVOSA_UNUSED(arrayClass);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_allocMultiArray");
}
TarvosaObject tarvosaInterpreter_runAllocationHandler(TarvosaThreadContext* ct,
                                                      TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(object);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_runAllocationHandler");
}
void tarvosaInterpreter_new(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_new");
}
void tarvosaInterpreter_newarray(TarvosaThreadContext* ct, int32_t typeCode) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(typeCode);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_newarray");
}
void tarvosaInterpreter_anewarray(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_anewarray");
}
void tarvosaInterpreter_multianewarray(TarvosaThreadContext* ct, int32_t index,
                                       int32_t dimensions) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(dimensions);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_multianewarray");
}
void tarvosaInterpreter_arraylength(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_arraylength");
}
void tarvosaInterpreter_arrayLoad(TarvosaThreadContext* ct, int32_t opcode) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(opcode);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_arrayLoad");
}
void tarvosaInterpreter_arrayStore(TarvosaThreadContext* ct, int32_t opcode) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(opcode);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_arrayStore");
}
void tarvosaInterpreter_checkcast(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkcast");
}
void tarvosaInterpreter_instanceof(TarvosaThreadContext* ct, int32_t index) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(index);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_instanceof");
}
int32_t tarvosaInterpreter_checkAssignment(TarvosaThreadContext* ct, TarvosaObject holder,
                                           TarvosaObject value) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(holder);
  TARVOSA_UNUSED(value);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkAssignment");
}
void tarvosaInterpreter_checkAssignmentOrThrow(TarvosaThreadContext* ct, TarvosaObject holder,
                                               TarvosaObject value) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(holder);
  TARVOSA_UNUSED(value);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkAssignmentOrThrow");
}
int32_t tarvosaInterpreter_isStorableInArray(TarvosaThreadContext* ct, TarvosaObject array,
                                             TarvosaObject value) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(array);
  TARVOSA_UNUSED(value);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_isStorableInArray");
}
TarvosaObject tarvosaInterpreter_checkedArrayStore(TarvosaThreadContext* ct, TarvosaObject array,
                                                   int32_t index, TarvosaObject value) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(array);
  TARVOSA_UNUSED(index);
  TARVOSA_UNUSED(value);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkedArrayStore");
}
void tarvosaInterpreter_checkHeapAccess(TarvosaThreadContext* ct, TarvosaObject reference) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(reference);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkHeapAccess");
}
void tarvosaInterpreter_checkMemoryAccess(TarvosaThreadContext* ct, TarvosaObject reference) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(reference);
  tarvosaError_fatalNotImplemented("tarvosaInterpreter_checkMemoryAccess");
}
