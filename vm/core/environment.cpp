// Environment reads: a variable's value copied into the caller's buffer or a tracked block, the
// same for callers in VM state (read in native state), and the environment block listed entry by
// entry for callers that want every variable.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/object.h"
#include "tarvosa/os.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"

// Without a buffer a value gets a block of at least this size.
constexpr size_t ENV_BLOCK_BYTES = 4096;

char* tarvosaEnv_get(const char* name, char* buffer, size_t size) {
  const char* value = getenv(name);
  if (value == NULL || value[0] == 0) return NULL;
  size_t bytes = strlen(value) + 1;
  if (buffer != NULL && bytes <= size) return static_cast<char*>(memcpy(buffer, value, bytes));
  size_t blockBytes = buffer == NULL && bytes < ENV_BLOCK_BYTES ? ENV_BLOCK_BYTES : bytes;
  char* block =
      static_cast<char*>(tarvosaResources_malloc(blockBytes, "tarvosa_envvars", __LINE__));
  if (block == NULL) {
    fprintf(stderr, "Failed to allocate %d bytes for var %s", static_cast<int>(blockBytes), name);
    return NULL;
  }
  return static_cast<char*>(memcpy(block, value, bytes));
}

void tarvosaEnv_free(char* value, char* buffer) {
  if (value != NULL && value != buffer) tarvosaResources_free(value);
}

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
