// Platform layer: the per-thread native last error, environment reads, file close, critical
// sections and the compiled-code memory budget. Functions answer 1 (or a pointer) or 0 (NULL).
#pragma once

#include <pthread.h>

#include "tarvosa/types.h"

// Native last error: a 32-bit code (0 = none) and a message of at most 255 characters per thread.
// The message buffer holds 255 characters and the NUL.
constexpr int TARVOSA_LAST_ERROR_TEXT_BYTES = 256;

// AddressSanitizer's frames are larger: thread stacks and the native stack reserve grow by this
// factor, so the paths that report an exhausted stack still fit in the reserve.
#ifdef __SANITIZE_ADDRESS__
constexpr uint32_t TARVOSA_SANITIZER_STACK_FACTOR = 2;
#else
constexpr uint32_t TARVOSA_SANITIZER_STACK_FACTOR = 1;
#endif

// Stores code as the thread's native last error; a message is copied (cut at 255 characters),
// a NULL message empties the buffer so that the text is derived from the code.
void tarvosaOS_setNativeLastError(int32_t code, const char* message);
int32_t tarvosaOS_getNativeLastError();
// The message, or text derived from the code (kept in the buffer until the next failure).
const char* tarvosaOS_getLastErrorString();

// Value of an environment variable without a thread context; NULL when unset or empty.
// With a buffer the value lands there when it fits (NUL included); otherwise a tracked block of
// exactly its size, or of 4096 bytes when no buffer was given and the value fits in that.
char* tarvosaEnv_get(const char* name, char* buffer, size_t size);
// Frees a value of tarvosaEnv_get unless it is NULL or the caller's buffer.
void tarvosaEnv_free(char* value, char* buffer);

// 1 while a debugger traces the process (its TracerPid), else 0.
int32_t tarvosaOS_debuggerAttached();

// Closes a file handle (a descriptor); 1, or 0 with the native last error.
int32_t tarvosaOS_fileClose(int32_t handle);

// A critical section: a recursive mutex.
struct TarvosaCriticalSection {
  pthread_mutex_t mutex;
};

int32_t tarvosaOS_semaphoreInit(TarvosaCriticalSection* section);
int32_t tarvosaOS_semaphoreDestroy(TarvosaCriticalSection* section);
void tarvosaOS_semaphoreEnter(TarvosaCriticalSection* section);
void tarvosaOS_semaphoreLeave(TarvosaCriticalSection* section);

// Compiled-code memory budget: one 64-bit byte budget for all compiled code, set once.
// -1 (both halves all ones) means unlimited; a second set stops the VM. Sizes are 64-bit
// throughout: a request is never paid or mapped as a smaller one.
int32_t tarvosaResources_setCodeMemoryBudget(uint32_t low, uint32_t high);
int32_t tarvosaResources_takeCodeMemoryBudget(uint64_t bytes);
int32_t tarvosaResources_returnCodeMemoryBudget(uint64_t bytes);
// Copies the budget left into *out; leaves *out untouched when the budget is unlimited.
int32_t tarvosaResources_getCodeMemoryBudget(int64_t* out);
// The largest block of code memory: a method's code-entry word is 32 bits, so code lies in the
// low region, which never holds 4 GB.
constexpr uint64_t TARVOSA_CODE_MEMORY_MAX_BYTES = uint64_t{1} << 32;
// Always 1: *out is a block of the low region, readable and writable (never executable), or NULL
// when the size (0, or above the maximum), the budget or the region refused it.
int32_t tarvosaResources_allocCodeMemory(void** out, uint64_t bytes);
// The block's pages become readable and executable, no longer writable.
int32_t tarvosaResources_makeCodeExecutable(void* address, uint64_t bytes);
// Releases a block of allocCodeMemory and gives its bytes back to the budget.
int32_t tarvosaResources_freeCodeMemory(void* address, uint64_t bytes);
