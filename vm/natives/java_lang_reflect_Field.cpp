// Natives of java.lang.reflect.Field: the field's raw type annotations.
#include "tarvosa/class.h"
#include "tarvosa/reflect.h"

// Kind of a field's entry in the field annotation table: its type annotations.
constexpr int32_t FIELD_TYPE_ANNOTATIONS = 1;

extern "C" TarvosaObject Tar_java_lang_reflect_Field_getTypeAnnotationBytes0(
    TarvosaThreadContext* ct, TarvosaObject self) {
  TarvosaObject field = tarvosaReflect_getMemberOrThrow(ct, self);
  return tarvosaClass_getFieldAnnotationBytes(ct, field, FIELD_TYPE_ANNOTATIONS);
}
