// Platform layer beyond threads and time: the string heap and UTF-16 copies, the command line,
// paths and system information, symbol lookup, files and the environment block.
#pragma once

#include "tarvosa/os.h"

struct TarvosaThreadContext;

// Start-up layers "general" and "file" (which raises the descriptor limit to the hard limit);
// each returns 1.
int32_t tarvosaOS_initGeneralSupport();
void tarvosaOS_destroyStringHeap();
int32_t tarvosaOS_initFileSupport();
// Standard input, output and error closed when the process started are opened on /dev/null,
// so that no descriptor the VM opens later takes their place.
void tarvosaOS_reserveStandardDescriptors();

// The string heap: short-lived copies made around an OS call, 64 KB at most in use at once.
constexpr size_t TARVOSA_STRING_HEAP_BYTES = 64 * 1024;
void* tarvosaOS_stringHeapAlloc(size_t bytes);
void tarvosaOS_stringHeapFree(void* block);
// A NUL-terminated UTF-16 copy on the string heap; NULL when the heap refuses, or with the native
// last error and "Unicode strings cannot be created" when text is not valid UTF-8.
char16_t* tarvosaOS_utf8ToWide(const char* text);

// The command-line buffer that splitCommandLine fills and splits in place.
constexpr size_t TARVOSA_COMMAND_LINE_BYTES = 65536;
// Splits the command line (converted from wide when given, else the buffer's content) into at
// most maxCount arguments: blanks separate, '"' and '\'' quote runs and are dropped.
void tarvosaOS_splitCommandLine(const char16_t* wide, int32_t* count, char** arguments,
                                int32_t maxCount);
char* tarvosaOS_commandLineBuffer();
// A command-line or environment text as the VM's strings hold it: decoded as UTF-8, each
// malformed sequence one U+FFFD, characters above U+FFFF as surrogate pairs. From malloc (the
// caller frees it); NULL when there is no memory.
char* tarvosaOS_decodeArgument(const char* text);
// The same decoding a step at a time: the code point at byte *at of the length bytes of text
// (U+FFFD for a malformed sequence), *at moved past what it took.
int32_t tarvosaOS_decodeArgumentAt(const char* text, size_t length, size_t* at);
int32_t tarvosaOS_isEmptyString(const char* text);
// Optional sign and decimal digits up to the first other character; saturates at the int64 range.
int64_t tarvosaOS_parseInt64(const char* text);

// The executable's own path with every link resolved, as the system gives it; the fallback
// (NULL: empty) when the system does not tell or the path does not fit.
void tarvosaOS_executablePath(const char* fallback, char* buffer, size_t size);
// The executable's directory, its parent when the directory is called "bin"; empty when it
// does not fit.
void tarvosaOS_getVMHome(const char* fallback, char* buffer, size_t size);
// The same reduction for a given executable path.
void tarvosaOS_homeOfExecutable(const char* path, char* buffer, size_t size);
int32_t tarvosaOS_getLibrarySubdir(char* buffer, size_t size);
// Executable directory, LD_LIBRARY_PATH (when set), the system library directories and ".",
// separated by ':'. 0 and an empty buffer when it needs more than size bytes (*required tells).
int32_t tarvosaOS_getDefaultLibraryPath(char* buffer, size_t size, size_t* required);
void tarvosaOS_getOSVersionString(char* buffer, size_t size);
// The exported symbol name of library (a dlopen handle), else its stdcall-decorated form.
void* tarvosaOS_findLibrarySymbol(void* library, const char* name, int32_t argumentBytes);
// The absolute, normalised path; NULL and an empty buffer when it fails or does not fit.
char* tarvosaOS_getFullPath(const char* path, char* buffer, size_t size);
int32_t tarvosaOS_getCurrentDirectory(char* buffer, size_t size);
// The path of the loaded module (executable or library) that contains address; 1 or 0.
int32_t tarvosaOS_getModulePath(const void* address, char* buffer, size_t size);

// Open flags (the class library's JVM_Open flags).
constexpr int32_t TARVOSA_OPEN_WRITE_ONLY = 0x1;
constexpr int32_t TARVOSA_OPEN_READ_WRITE = 0x2;
constexpr int32_t TARVOSA_OPEN_APPEND = 0x8;
constexpr int32_t TARVOSA_OPEN_CREATE = 0x100;
constexpr int32_t TARVOSA_OPEN_TRUNCATE = 0x200;
constexpr int32_t TARVOSA_OPEN_EXCLUSIVE = 0x400;
constexpr int32_t TARVOSA_OPEN_DELETE_ON_CLOSE = 0x10000;

// Files: handles are descriptors; 1 on success, 0 with the native last error (message emptied).
int32_t tarvosaOS_fileOpen(const char* path, int32_t flags, int32_t mode, int32_t* handle);
// A reader of a closed pipe gets 0 bytes and success; other failures set *read to -1.
int32_t tarvosaOS_fileRead(int32_t handle, void* buffer, int32_t count, int32_t* read);
int32_t tarvosaOS_fileWrite(int32_t handle, const void* buffer, int32_t count, int32_t* written);
// Moves the position to length and cuts or extends the file there.
int32_t tarvosaOS_fileSetLength(int32_t handle, int64_t length);
// Bytes between the position and the end, 32-bit; handle 0 gives 0.
int32_t tarvosaOS_fileAvailable(int32_t handle, int32_t* count);
int32_t tarvosaOS_fileExists(const char* path);
// Opens a regular file to read, without blocking on a FIFO and closed on exec: 1 with its
// descriptor and size; TARVOSA_OS_NOT_REGULAR for anything else that exists there (closed);
// 0 with the native last error when it cannot be opened.
constexpr int32_t TARVOSA_OS_NOT_REGULAR = -1;
int32_t tarvosaOS_openRegularFile(const char* path, int32_t* handle, int64_t* size);
// Reads count bytes, retrying interrupted reads: 1 when all came, else 0 (a short file leaves the
// native last error 0).
int32_t tarvosaOS_fileReadFully(int32_t handle, void* buffer, int32_t count);
int32_t tarvosaOS_getDiskSpace(const char* directory, int64_t* freeForCaller, int64_t* total,
                               int64_t* totalFree);
// Maps length bytes of the file at offset; NULL with the native last error.
void* tarvosaOS_mapFile(int32_t handle, int32_t writable, int64_t offset, size_t length);

// tarvosaEnv_get and tarvosaEnv_free for callers in VM state: the reads are made in native state.
char* tarvosaEnv_getInVM(TarvosaThreadContext* ct, const char* name, char* buffer, size_t size);
void tarvosaEnv_freeInVM(TarvosaThreadContext* ct, char* value, char* buffer);

// The environment block, entry by entry ("NAME=value"), for callers that list it.
constexpr int32_t TARVOSA_ENV_MORE = 1;
constexpr int32_t TARVOSA_ENV_ERROR = 8;
constexpr int32_t TARVOSA_ENV_BUFFER_TOO_SMALL = 16;
struct TarvosaEnvIterator {
  int32_t position;
};
void tarvosaEnv_begin(TarvosaEnvIterator* iterator);
// Copies the next entry into buffer; the flags tell whether more follow, or that the buffer was
// too small (the entry is then offered again).
int32_t tarvosaEnv_next(TarvosaEnvIterator* iterator, char* buffer, size_t size);
void tarvosaEnv_end(TarvosaEnvIterator* iterator);
