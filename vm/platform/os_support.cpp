// Platform layer: the per-thread native last error and its text, environment reads, file close
// and critical sections over POSIX.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/os.h"
#include "tarvosa/resources.h"

// The last error of the calling thread; an empty text means "derive it from the code".
static __thread int32_t lastErrorCode;
static __thread char lastErrorText[TARVOSA_LAST_ERROR_TEXT_BYTES];

// Socket codes that may reach us without a system text of their own.
constexpr int32_t CONNECTION_RESET_CODE = 10054;
constexpr int32_t CONNECTION_REFUSED_CODE = 10061;
// What the C library says for a code it does not know.
static constexpr char UNKNOWN_ERROR_PREFIX[] = "Unknown error";
// Without a buffer a value gets a block of at least this size.
constexpr size_t ENV_BLOCK_BYTES = 4096;

void tarvosaOS_setNativeLastError(int32_t code, const char* message) {
  lastErrorCode = code;
  if (message == NULL) {
    lastErrorText[0] = 0;
    return;
  }
  snprintf(lastErrorText, sizeof lastErrorText, "%s", message);
}

int32_t tarvosaOS_getNativeLastError() { return lastErrorCode; }

// A text with a conversion or a byte outside ASCII is not trusted as printable.
static int isPlainText(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++)
    if (*p == '%' || *p >= 0x80) return 0;
  return 1;
}

static const char* systemMessage(int32_t code, char* scratch, size_t size) {
  const char* text = strerror_r(code, scratch, size);
  if (strncmp(text, UNKNOWN_ERROR_PREFIX, sizeof UNKNOWN_ERROR_PREFIX - 1) == 0) return NULL;
  return text;
}

static void deriveErrorText(int32_t code) {
  char scratch[TARVOSA_LAST_ERROR_TEXT_BYTES];
  const char* text = systemMessage(code, scratch, sizeof scratch);
  if (text == NULL && code == CONNECTION_RESET_CODE) text = "connection reset by peer";
  if (text == NULL && code == CONNECTION_REFUSED_CODE) text = "connection refused";
  if (text == NULL || !isPlainText(text)) {
    snprintf(lastErrorText, sizeof lastErrorText, "Win32 error code %d", code);
    return;
  }
  snprintf(lastErrorText, sizeof lastErrorText, "%s", text);
  size_t length = strlen(lastErrorText);
  if (length > 0 && lastErrorText[length - 1] == ' ') lastErrorText[--length] = 0;
  if (length > 0 && lastErrorText[length - 1] == '.') lastErrorText[--length] = 0;
}

const char* tarvosaOS_getLastErrorString() {
  if (lastErrorText[0] == 0) deriveErrorText(lastErrorCode);
  return lastErrorText;
}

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

int32_t tarvosaOS_fileClose(int32_t handle) {
  if (close(handle) == 0) return 1;
  tarvosaOS_setNativeLastError(errno, NULL);
  return 0;
}

int32_t tarvosaOS_semaphoreInit(TarvosaCriticalSection* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  int error = pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (error == 0) return 1;
  tarvosaOS_setNativeLastError(error, NULL);
  return 0;
}

int32_t tarvosaOS_semaphoreDestroy(TarvosaCriticalSection* section) {
  pthread_mutex_destroy(&section->mutex);
  return 1;
}

void tarvosaOS_semaphoreEnter(TarvosaCriticalSection* section) {
  pthread_mutex_lock(&section->mutex);
}

void tarvosaOS_semaphoreLeave(TarvosaCriticalSection* section) {
  pthread_mutex_unlock(&section->mutex);
}
