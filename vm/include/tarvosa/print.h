// The VM's printf engine: the C library's conversions plus conversions for VM objects, written to
// a sink (stdout, stderr, a file descriptor, a caller's buffer or a collector of a Java string).
#pragma once

#include <stdarg.h>

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// VM conversions (they ignore flags, width and precision):
//   %C class   %J java.lang.String   %N member name   %M name and signature
//   %Q class, member and signature   %U TarvosaUTF8 (two arguments: array, index)
//   %V field type descriptors of a TarvosaUTF8 written as Java types (java.lang.String[], int)
// Without a thread context %C, %N, %M, %Q print the pointer and %U, %V the pair as numbers.

// A sink consumes count bytes and returns how many it took.
typedef int32_t (*TarvosaPrintSink)(void* sinkState, const char* bytes, int32_t count);

// Output collects in a buffer of this size and goes to the sink when the buffer is full, after
// every newline and at the end, so one line of up to this length reaches the sink in one piece.
constexpr int32_t TARVOSA_PRINT_BUFFER_BYTES = 2048;
// Room for one specification's text: "%", flags, width, precision, size, letter and the NUL.
constexpr int32_t TARVOSA_PRINT_SPEC_CHARS = 64;

// Argument sizes of a specification.
constexpr int32_t TARVOSA_PRINT_SIZE_NONE = 0;       // none, "h", "hh"
constexpr int32_t TARVOSA_PRINT_SIZE_LONG = 1;       // "l", "z", "t": 64 bits on this target
constexpr int32_t TARVOSA_PRINT_SIZE_LONG_LONG = 2;  // "ll"
constexpr int32_t TARVOSA_PRINT_SIZE_INTMAX = 3;     // "j"
constexpr int32_t TARVOSA_PRINT_SIZE_QUAD = 4;       // "q", the same as "ll"

// One parsed conversion specification.
struct TarvosaPrintSpec {
  char text[TARVOSA_PRINT_SPEC_CHARS];  // from the "%" to the letter, NUL-terminated
  int32_t length;                       // characters in text
  uint8_t alternate;                    // "#"
  uint8_t zeroPad;                      // "0"
  uint8_t leftAlign;                    // "-"
  uint8_t sign;                         // " " or "+"
  int32_t width;                        // 0 when absent
  int32_t precision;                    // -1 when absent
  int32_t size;                         // TARVOSA_PRINT_SIZE_*
  char conversion;                      // the letter; 0 when the format ended first
};

// What a conversion takes from the argument list.
enum TarvosaPrintArgument {
  TARVOSA_PRINT_ARG_NONE,     // %% and unknown letters
  TARVOSA_PRINT_ARG_WORD,     // one 32-bit word: integers and characters without a size
  TARVOSA_PRINT_ARG_WIDE,     // one 64-bit integer: "l", "z", "t", "ll", "j" and "q" sizes
  TARVOSA_PRINT_ARG_POINTER,  // one pointer: %p, %s and %n
  TARVOSA_PRINT_ARG_DOUBLE,   // a double
  TARVOSA_PRINT_ARG_OBJECT,   // one heap reference: %C %J %N %M %Q
  TARVOSA_PRINT_ARG_UTF8,     // a heap reference and an index: %U %V
};

// The two flavours of the VM conversions.
enum TarvosaPrintStyle {
  // Diagnostics: names as the records hold them (java/lang/String), a null class as
  // "TARVOSA_NULL", a null string as "<null>", %J characters cut to their low 8 bits.
  TARVOSA_PRINT_STYLE_STREAM,
  // Text of a Java string (tarvosaString_format): names with '.', null classes and members as
  // "(nil)", a null string as "null", %J characters and all VM text as modified UTF-8.
  TARVOSA_PRINT_STYLE_JAVA,
};

// Sink states.
struct TarvosaPrintFdState {
  int32_t handle;  // a file descriptor; 1 and 2 are stdout and stderr
  int32_t count;   // bytes written so far
};
struct TarvosaPrintBufferState {
  char* buffer;
  int32_t size;   // bytes of buffer, the terminating NUL included
  int32_t used;   // bytes stored, never more than size - 1
  int32_t total;  // every byte offered
};

// The sinks. Stdout and stderr take an int32_t count as state.
int32_t tarvosaPrint_sinkStdout(void* count, const char* bytes, int32_t n);
int32_t tarvosaPrint_sinkStderr(void* count, const char* bytes, int32_t n);
int32_t tarvosaPrint_sinkFd(void* fdState, const char* bytes, int32_t n);
int32_t tarvosaPrint_sinkBuffer(void* bufferState, const char* bytes, int32_t n);

// The engine. ct may be NULL: the VM conversions then print raw values. Each call has its own
// buffer, so calls from several threads (and from a sink) do not disturb each other; the VM
// conversions still read heap data that only the thread holding the CPU may read.
void tarvosaPrint_format(TarvosaThreadContext* ct, TarvosaPrintSink sink, void* sinkState,
                         const char* format, va_list args);
void tarvosaPrint_formatStyled(TarvosaThreadContext* ct, TarvosaPrintStyle style,
                               TarvosaPrintSink sink, void* sinkState, const char* format,
                               va_list args);

// To stderr, stdout or a file descriptor; each answers the bytes written.
int32_t tarvosaPrint_stderr(TarvosaThreadContext* ct, const char* format, ...);
int32_t tarvosaPrint_vstderr(TarvosaThreadContext* ct, const char* format, va_list args);
int32_t tarvosaPrint_stdout(TarvosaThreadContext* ct, const char* format, ...);
int32_t tarvosaPrint_vstdout(TarvosaThreadContext* ct, const char* format, va_list args);
int32_t tarvosaPrint_fd(TarvosaThreadContext* ct, int32_t handle, const char* format, ...);
int32_t tarvosaPrint_vfd(TarvosaThreadContext* ct, int32_t handle, const char* format,
                         va_list args);

// Formats into buffer (zero-filled first): at most size - 1 bytes and always a NUL when size
// is not 0. Answers the full length the format produced, so a result >= size means truncation.
int32_t tarvosaPrint_snprintf(TarvosaThreadContext* ct, char* buffer, int32_t size,
                              const char* format, ...);
int32_t tarvosaPrint_vsnprintf(TarvosaThreadContext* ct, char* buffer, int32_t size,
                               const char* format, va_list args);

// Parses the specification at position (a "%") and answers the position after its letter.
const char* tarvosaPrint_parseSpec(const char* position, TarvosaPrintSpec* spec);
TarvosaPrintArgument tarvosaPrint_argumentOf(const TarvosaPrintSpec* spec);

// Room for the decimal text of any 64-bit value: sign, 19 digits and the NUL.
constexpr int32_t TARVOSA_INT64_TEXT_BYTES = 21;
// Writes value in decimal into buffer (at least TARVOSA_INT64_TEXT_BYTES) and answers buffer.
char* tarvosaPrint_int64ToString(int64_t value, char* buffer);
