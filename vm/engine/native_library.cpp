// Natives of dynamically loaded libraries: loading, lazy binding and calls through libffi.
#include "tarvosa/error.h"
#include "tarvosa/native_invoke.h"

void* tarvosaNative_libraryFunction(TarvosaObject) {
  tarvosaError_fatalNotImplemented("tarvosaNative_libraryFunction");
}
void tarvosaNative_bindLibraryFunction(TarvosaThreadContext*, TarvosaObject, void*) {
  tarvosaError_fatalNotImplemented("tarvosaNative_bindLibraryFunction");
}
