// Class records made from class-file bytes for the verifier tests over the default image: a
// record of the boot loader that no loader's set holds, the class entry's input as for any class
// file the VM defines; and the text of a throwable for messages.
#pragma once

#include <string>
#include <vector>

#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/verifier.h"

// The record, or NULL with the reader's error code in *code.
inline TarvosaObject classRecordOf(ClassesVM& v, const std::vector<uint8_t>& bytes, int32_t* code) {
  int32_t length = static_cast<int32_t>(bytes.size());
  TarvosaObject array = tarvosaAlloc_allocByteArray(v.ct, length);
  *code = TARVOSA_ERROR_OUT_OF_MEMORY;
  if (array == NULL) return NULL;
  tarvosaGC_copyToJavaArrayBytes(v.ct, bytes.data(), 0, array, 0, length);
  TarvosaObject rider = tarvosaClassReader_createRider(v.ct, array, 0, length);
  if (rider == NULL) return NULL;
  TarvosaObject cls = NULL;
  *code = tarvosaClassReader_newClass(v.ct, rider, NULL, &cls);
  return *code == 0 ? cls : NULL;
}

// "java/lang/VerifyError: message".
inline std::string throwableText(ClassesVM& v, TarvosaObject throwable) {
  TarvosaObject message = tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  return v.nameOf(tarvosaObject_class(throwable)) + ": " + ClassesVM::javaString(message);
}
