// Environment reads for callers in VM state (made in native state), and the environment block
// listed entry by entry for callers that want every variable.
#include <string.h>

#include "tarvosa/object.h"
#include "tarvosa/platform.h"

char* tarvosaEnv_getInVM(TarvosaThreadContext* ct, const char* name, char* buffer, size_t size) {
  tarvosaThread_enterNative(ct);
  char* value = tarvosaEnv_get(name, buffer, size);
  tarvosaThread_leaveNative(ct);
  return value;
}

void tarvosaEnv_freeInVM(TarvosaThreadContext* ct, char* value, char* buffer) {
  tarvosaThread_enterNative(ct);
  tarvosaEnv_free(value, buffer);
  tarvosaThread_leaveNative(ct);
}

extern char** environ;

void tarvosaEnv_begin(TarvosaEnvIterator* iterator) { iterator->position = 0; }

int32_t tarvosaEnv_next(TarvosaEnvIterator* iterator, char* buffer, size_t size) {
  if (environ == NULL || environ[iterator->position] == NULL) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  const char* entry = environ[iterator->position];
  size_t length = strlen(entry);
  if (length + 1 > size) return TARVOSA_ENV_BUFFER_TOO_SMALL;
  memcpy(buffer, entry, length + 1);
  iterator->position++;
  return environ[iterator->position] != NULL ? TARVOSA_ENV_MORE : 0;
}

void tarvosaEnv_end(TarvosaEnvIterator* iterator) { iterator->position = -1; }
