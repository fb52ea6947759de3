// Platform layer: the per-thread native last error and its text, file close and critical
// sections over POSIX.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/os.h"

// The last error of the calling thread; an empty text means "derive it from the code".
static __thread int32_t lastErrorCode;
static __thread char lastErrorText[TARVOSA_LAST_ERROR_TEXT_BYTES];

// Socket codes that may reach us without a system text of their own.
constexpr int32_t CONNECTION_RESET_CODE = 10054;
constexpr int32_t CONNECTION_REFUSED_CODE = 10061;
// What the C library says for a code it does not know.
static constexpr char UNKNOWN_ERROR_PREFIX[] = "Unknown error";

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

int32_t tarvosaOS_fileClose(int32_t handle) {
  if (close(handle) == 0) return 1;
  tarvosaOS_setNativeLastError(errno, NULL);
  return 0;
}

// With priority inheritance: a thread of high OS priority that waits for the section lends its
// priority to the holder, so that no thread of a priority in between keeps the holder from
// leaving it (the VM lock under real-time OS priorities).
int32_t tarvosaOS_semaphoreInit(TarvosaCriticalSection* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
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
