// The VM's printf engine: parses the format, hands the C library's conversions to vsnprintf and
// writes the VM conversions (%C %J %N %M %Q %U %V) itself, collecting output for a sink.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/hooks.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
#include "tarvosa/thread.h"

// Width and precision stop growing here; nothing the VM prints needs more.
static constexpr int32_t MAX_FIELD_NUMBER = 1000000;

// One run of the engine. The buffer lives with the run, so threads that print at the same time
// (start-up code, threads in native state) never share it.
struct TarvosaPrintJob {
  // May be NULL, for printing without a thread context; hasVM then makes the object conversions
  // fall back to raw addresses.
  TarvosaThreadContext* ct;
  TarvosaPrintStyle style;
  TarvosaPrintSink sink;
  void* sinkState;
  // The job's own copy of the caller's list. The helpers draw from it through the job pointer, so
  // each one goes on where the last one stopped.
  va_list args;
  // Bytes waiting in buffer for the sink. They are counted, not NUL-terminated, so a '\0' printed
  // with %c is passed on like any other byte.
  int32_t used;
  char buffer[TARVOSA_PRINT_BUFFER_BYTES];
};

// One argument as taken from the list.
struct TarvosaPrintValue {
  // Only the member that matches the argument kind is filled by putConversion; libraryFormat picks
  // the same member by the same kind.
  uint32_t word;
  int64_t wide;
  double real;
  const void* pointer;
};

// ---- Output ------------------------------------------------------------------------------------

static void flush(TarvosaPrintJob* job) {
  // The sink's answer is not looked at: the buffer counts as empty afterwards even if the sink
  // took fewer bytes. A sink that needs totals keeps them in its own state.
  if (job->used > 0) job->sink(job->sinkState, job->buffer, job->used);
  job->used = 0;
}

static void putChar(TarvosaPrintJob* job, char c) {
  // The store needs no bounds check because every writer leaves used below the buffer size: this
  // function flushes as soon as the last byte is filled, and putLibrary stops at least one byte
  // short. The flush at '\n' hands over each line as it ends.
  job->buffer[job->used++] = c;
  if (job->used == TARVOSA_PRINT_BUFFER_BYTES || c == '\n') flush(job);
}

static void putBytes(TarvosaPrintJob* job, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; i++) putChar(job, bytes[i]);
}

static void putText(TarvosaPrintJob* job, const char* text) { putBytes(job, text, strlen(text)); }

static void putRepeated(TarvosaPrintJob* job, char c, int32_t n) {
  for (int32_t i = 0; i < n; i++) putChar(job, c);
}

// ---- Parsing -----------------------------------------------------------------------------------

static void keep(TarvosaPrintSpec* spec, char c, int32_t* overflow) {
  // The last byte of text is left for the NUL, since libraryFormat passes text to snprintf as a
  // format. Characters that do not fit are dropped and only noted in overflow, so parsing still
  // finds the end of the specification.
  if (spec->length < TARVOSA_PRINT_SPEC_CHARS - 1) {
    spec->text[spec->length++] = c;
  } else {
    *overflow = 1;
  }
}

static const char* readNumber(const char* p, TarvosaPrintSpec* spec, int32_t* value,
                              int32_t* overflow) {
  for (; *p >= '0' && *p <= '9'; p++) {
    // The limit is tested before multiplying, so the value stays below ten million and cannot
    // overflow: "1234567890" stops at 1234567. The remaining digits are still consumed and kept in
    // the text.
    if (*value < MAX_FIELD_NUMBER) *value = *value * 10 + (*p - '0');
    keep(spec, *p, overflow);
  }
  return p;
}

static const char* readSize(const char* p, TarvosaPrintSpec* spec, int32_t* overflow) {
  int32_t size = TARVOSA_PRINT_SIZE_NONE;
  // 'l' needs a look at the next character to tell "l" from "ll". 'h' and "hh" leave the size at
  // NONE because such arguments arrive promoted to int; their letters are still kept so that
  // snprintf narrows the value itself.
  if (*p == 'l') size = p[1] == 'l' ? TARVOSA_PRINT_SIZE_LONG_LONG : TARVOSA_PRINT_SIZE_LONG;
  else if (*p == 'z' || *p == 't') size = TARVOSA_PRINT_SIZE_LONG;
  else if (*p == 'j') size = TARVOSA_PRINT_SIZE_INTMAX;
  else if (*p == 'q') size = TARVOSA_PRINT_SIZE_QUAD;
  else if (*p != 'h') return p;
  int32_t chars = (size == TARVOSA_PRINT_SIZE_LONG_LONG || (p[0] == 'h' && p[1] == 'h')) ? 2 : 1;
  for (int32_t i = 0; i < chars; i++) keep(spec, *p++, overflow);
  spec->size = size;
  return p;
}

// Parses one specification from its '%' and answers the position after it. For "%-08ld" it sets
// leftAlign and zeroPad, width 8, the long size and conversion 'd', and keeps the whole text for
// snprintf. If the format ends too early, the position of its NUL is returned and conversion stays
// '\0', which the engine takes as nothing to print.
const char* tarvosaPrint_parseSpec(const char* p, TarvosaPrintSpec* spec) {
  *spec = TarvosaPrintSpec{};
  // -1 means no precision was given. That differs from 0, which "%.s" yields and which prints no
  // characters at all.
  spec->precision = -1;
  int32_t overflow = 0;
  keep(spec, *p++, &overflow);
  // Flags may come in any order and repeat. A leading '0' is taken here, so it is a flag and not
  // the first digit of the width.
  for (;; p++) {
    if (*p == '#') spec->alternate = 1;
    else if (*p == '0') spec->zeroPad = 1;
    else if (*p == '-') spec->leftAlign = 1;
    else if (*p == ' ' || *p == '+') spec->sign = 1;
    else break;
    keep(spec, *p, &overflow);
  }
  p = readNumber(p, spec, &spec->width, &overflow);
  if (*p == '.') {
    keep(spec, *p++, &overflow);
    spec->precision = 0;
    p = readNumber(p, spec, &spec->precision, &overflow);
  }
  p = readSize(p, spec, &overflow);
  if (*p == '\0') return p;
  keep(spec, *p, &overflow);
  // A specification too long to keep is printed as text rather than guessed at.
  spec->conversion = overflow ? '?' : *p;
  return p + 1;
}

// Decides which type putConversion takes from the argument list. It has to agree with what callers
// pass for each conversion, since a wrong width or type here would also misplace the arguments
// that follow.
TarvosaPrintArgument tarvosaPrint_argumentOf(const TarvosaPrintSpec* spec) {
  switch (spec->conversion) {
    case 'c':
      return TARVOSA_PRINT_ARG_WORD;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      // The comparison relies on the order of the size constants: each one that stands for a
      // 64-bit argument must be no smaller than TARVOSA_PRINT_SIZE_LONG.
      return spec->size >= TARVOSA_PRINT_SIZE_LONG ? TARVOSA_PRINT_ARG_WIDE
                                                   : TARVOSA_PRINT_ARG_WORD;
    case 'a':
    case 'A':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      return TARVOSA_PRINT_ARG_DOUBLE;
    case 'p':
    // 'n' is classed as a pointer so that its argument is taken off the list and later conversions
    // stay in step, although putConversion then stores nothing.
    case 'n':
    case 's':
      return TARVOSA_PRINT_ARG_POINTER;
    case 'C':
    case 'J':
    case 'N':
    case 'M':
    case 'Q':
      return TARVOSA_PRINT_ARG_OBJECT;
    case 'U':
    case 'V':
      return TARVOSA_PRINT_ARG_UTF8;
    default:
      return TARVOSA_PRINT_ARG_NONE;
  }
}

// ---- Library conversions -----------------------------------------------------------------------

static int libraryFormat(char* out, size_t room, const TarvosaPrintSpec* spec,
                         TarvosaPrintArgument kind, const TarvosaPrintValue* value) {
  switch (kind) {
    case TARVOSA_PRINT_ARG_WIDE:
      return snprintf(out, room, spec->text, static_cast<long long>(value->wide));
    case TARVOSA_PRINT_ARG_DOUBLE:
      return snprintf(out, room, spec->text, value->real);
    case TARVOSA_PRINT_ARG_POINTER:
      return snprintf(out, room, spec->text, value->pointer);
    default:
      return snprintf(out, room, spec->text, value->word);
  }
}

// Formats into the free part of the buffer, or into the emptied buffer when that is too small;
// a result longer than the whole buffer (only absurd widths or precisions) is cut there.
static void putLibrary(TarvosaPrintJob* job, const TarvosaPrintSpec* spec,
                       TarvosaPrintArgument kind, const TarvosaPrintValue* value) {
  // At least 1, because the buffer is flushed whenever it becomes full.
  int32_t room = TARVOSA_PRINT_BUFFER_BYTES - job->used;
  int n = libraryFormat(job->buffer + job->used, room, spec, kind, value);
  // snprintf answers the full length without the NUL, so a result equal to room was cut too: with
  // 5 bytes free, 5 characters would need a sixth byte. The cut attempt lies beyond used and is
  // not flushed; it is simply formatted again from the start of the buffer.
  if (n >= room) {
    flush(job);
    room = TARVOSA_PRINT_BUFFER_BYTES;
    n = libraryFormat(job->buffer, room, spec, kind, value);
    // The last byte of the buffer holds snprintf's NUL, so one byte less than room is text.
    if (n >= room) n = room - 1;
  }
  // Zero is a proper result, for example "%.0d" with the value 0; a negative one is a formatting
  // error. Neither adds to the output.
  if (n <= 0) return;
  const char* start = job->buffer + job->used;
  job->used += n;
  // The library wrote past putChar, so its rule of flushing at a newline is applied here, for
  // instance after "%c" with '\n'.
  if (job->used == TARVOSA_PRINT_BUFFER_BYTES || memchr(start, '\n', n) != NULL) flush(job);
}

// %s is written here, piece by piece, so a text of any length needs no memory of its own.
static void putString(TarvosaPrintJob* job, const TarvosaPrintSpec* spec, const char* s) {
  if (s == NULL) s = "(null)";
  // With a precision, strnlen reads no further than that many bytes, so the text needs no NUL
  // within them. "%-8.3s" with "abcdef" gives length 3 and pad 5: "abc" and then five blanks.
  int32_t length =
      static_cast<int32_t>(spec->precision >= 0 ? strnlen(s, spec->precision) : strlen(s));
  int32_t pad = spec->width > length ? spec->width - length : 0;
  if (!spec->leftAlign) putRepeated(job, ' ', pad);
  putBytes(job, s, length);
  if (spec->leftAlign) putRepeated(job, ' ', pad);
}

// ---- VM conversions ----------------------------------------------------------------------------

// Objects are read once the class layer has filled its hooks.
static int32_t hasVM(const TarvosaPrintJob* job) {
  // utf8Length answers for the whole table: once it is set, the other class hooks are called
  // without a check of their own.
  return job->ct != NULL && job->ct->vm != NULL && tarvosaHooks_classes.utf8Length != NULL;
}

static void putRawPointer(TarvosaPrintJob* job, TarvosaObject p) {
  // Room for "0x", 16 hex digits and the NUL, 19 bytes in all.
  char text[24];
  snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(tarvosaGC_toWord(p)));
  putText(job, text);
}

static void putRawPair(TarvosaPrintJob* job, TarvosaObject array, int32_t index) {
  // The longest text is 31 bytes: "0x" with 16 digits, the colon, an index of up to 11 characters
  // such as -2147483648, and the NUL.
  char text[40];
  snprintf(text, sizeof text, "0x%lx:%ld", static_cast<unsigned long>(tarvosaGC_toWord(array)),
           static_cast<long>(index));
  putText(job, text);
}

// Names are written as stored, or with '/' as '.' in the Java style, copied out a piece at a
// time (with the piece's NUL).
static constexpr int32_t UTF8_PIECE_BYTES = 128;
static void putUTF8(TarvosaPrintJob* job, TarvosaUTF8 ref) {
  if (tarvosaUTF8_isEmpty(ref)) {
    putText(job, "(nil)");
    return;
  }
  char piece[UTF8_PIECE_BYTES];
  for (int32_t from = 0;; from += UTF8_PIECE_BYTES - 1) {
    // A piece carries at most 127 bytes beside its NUL, and from advances by the same 127. A name
    // of 300 bytes is read at 0, 127 and 254, the last call giving 46.
    int32_t n = tarvosaHooks_classes.utf8ToCString(job->ct, ref, from, -1, piece, sizeof piece);
    for (int32_t i = 0; i < n; i++) {
      char c = piece[i];
      putChar(job, (c == '/' && job->style == TARVOSA_PRINT_STYLE_JAVA) ? '.' : c);
    }
    // A short piece is the last one. A name of exactly 127 bytes fills its piece and needs a
    // second call, which gives 0 and ends the loop.
    if (n < UTF8_PIECE_BYTES - 1) return;
  }
}

static void putClassName(TarvosaPrintJob* job, TarvosaObject cls) {
  if (cls == NULL) {
    putText(job, job->style == TARVOSA_PRINT_STYLE_STREAM ? "TARVOSA_NULL" : "(nil)");
    return;
  }
  TarvosaUTF8 name;
  if (!tarvosaHooks_classes.getNameUTF8(cls, &name)) {
    putText(job, "<Class name not loaded yet>");
    return;
  }
  putUTF8(job, name);
}

// Modified UTF-8 of one UTF-16 character: U+0000 takes two bytes, surrogates three each.
static void putCharAsUTF8(TarvosaPrintJob* job, uint32_t c) {
  if (c != 0 && c < 0x80) {
    putChar(job, static_cast<char>(c));
  } else if (c < 0x800) {
    // U+0000 comes here as C0 80, so no NUL byte enters the output. U+00E9 becomes C3 A9.
    putChar(job, static_cast<char>(0xC0 | (c >> 6)));
    putChar(job, static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // U+20AC becomes E2 82 AC. The two halves of a surrogate pair reach this branch one by one and
    // are not joined.
    putChar(job, static_cast<char>(0xE0 | (c >> 12)));
    putChar(job, static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    putChar(job, static_cast<char>(0x80 | (c & 0x3F)));
  }
}

static void putJavaString(TarvosaPrintJob* job, TarvosaObject string) {
  if (string == NULL) {
    putText(job, job->style == TARVOSA_PRINT_STYLE_STREAM ? "<null>" : "null");
    return;
  }
  // The string object is read directly as an array of 16-bit characters, so %J needs neither the
  // class hooks nor a thread context.
  int32_t length = tarvosaArray_length(string);
  for (int32_t i = 0; i < length; i++) {
    uint32_t c = *static_cast<const uint16_t*>(tarvosaArray_elementAddress(string, i, 1));
    // The stream style writes one byte per character, its low eight bits; the other styles write
    // modified UTF-8 of one to three bytes.
    if (job->style == TARVOSA_PRINT_STYLE_STREAM) putChar(job, static_cast<char>(c));
    else putCharAsUTF8(job, c);
  }
}

// %N, %M and %Q: a field's type is set off from its name by a blank in the stream style.
static void putMember(TarvosaPrintJob* job, TarvosaObject member, char conversion) {
  if (member == NULL) {
    putText(job, "(nil)");
    return;
  }
  TarvosaUTF8 name, signature;
  tarvosaHooks_classes.getMemberNameAndSignature(job->ct, member, &name, &signature);
  // %N stops after the name, %M adds the signature and %Q also puts the class and a dot in front.
  if (conversion == 'Q') {
    putClassName(job, tarvosaGC_toBlock(tarvosaGC_getField(member, TARVOSA_MEMBER_CLASS)));
    putChar(job, '.');
  }
  putUTF8(job, name);
  if (conversion == 'N') return;
  // A method signature starts with '('; everything else that is not empty counts as a field type.
  // The length is tested first so that byte 0 is read only if it exists. In the stream style a
  // field gives "count I" and a method "size()I".
  int32_t isField = tarvosaHooks_classes.utf8Length(job->ct, signature) > 0 &&
                    tarvosaHooks_classes.utf8ByteAt(job->ct, signature, 0) != '(';
  if (isField && job->style == TARVOSA_PRINT_STYLE_STREAM) putChar(job, ' ');
  putUTF8(job, signature);
}

static const char* primitiveName(int32_t letter) {
  switch (letter) {
    case 'B':
      return "byte";
    case 'C':
      return "char";
    case 'D':
      return "double";
    case 'F':
      return "float";
    case 'I':
      return "int";
    case 'J':
      return "long";
    case 'S':
      return "short";
    case 'Z':
      return "boolean";
    default:
      return NULL;
  }
}

// One field type starting at position i; answers the position after it.
static int32_t putOneType(TarvosaPrintJob* job, TarvosaUTF8 ref, int32_t i, int32_t length) {
  // The brackets come first in a descriptor but last in Java source, so they are counted and
  // written at the end: "[[I" becomes "int[][]".
  int32_t dimensions = 0;
  while (i < length && tarvosaHooks_classes.utf8ByteAt(job->ct, ref, i) == '[') {
    dimensions++;
    i++;
  }
  // If the text ends after the brackets, the letter is '[', which is neither 'L' nor a primitive
  // and so leads to the fatal report below. 'V' and '(' end there as well: only field types are
  // accepted.
  int32_t letter = i < length ? tarvosaHooks_classes.utf8ByteAt(job->ct, ref, i++) : '[';
  if (letter == 'L') {
    // The ';' is consumed but not written, which leaves i at the next type. The length test also
    // ends the loop when there is no ';'. Dots replace '/' here in every style.
    for (int32_t c;
         i < length && (c = tarvosaHooks_classes.utf8ByteAt(job->ct, ref, i++)) != ';';) {
      putChar(job, c == '/' ? '.' : static_cast<char>(c));
    }
  } else if (primitiveName(letter) != NULL) {
    putText(job, primitiveName(letter));
  } else {
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "Unknown Java datatype specifier '%c'", letter);
  }
  for (int32_t d = 0; d < dimensions; d++) putText(job, "[]");
  return i;
}

static void putDescriptors(TarvosaPrintJob* job, TarvosaUTF8 ref) {
  if (tarvosaUTF8_isEmpty(ref)) {
    putText(job, "(nil)");
    return;
  }
  int32_t length = tarvosaHooks_classes.utf8Length(job->ct, ref);
  // Each call consumes at least the type's letter or ends in the fatal report, so the loop always
  // moves forward.
  for (int32_t i = 0; i < length;) i = putOneType(job, ref, i, length);
}

// Width, precision and flags have no effect on the VM conversions: the helpers are given only the
// conversion letter and the object.
static void putObjectConversion(TarvosaPrintJob* job, char conversion, TarvosaObject object) {
  // %J is tested before hasVM because it can be printed without the class layer; the others then
  // show the bare address.
  if (conversion == 'J') {
    putJavaString(job, object);
  } else if (!hasVM(job)) {
    putRawPointer(job, object);
  } else if (conversion == 'C') {
    putClassName(job, object);
  } else {
    putMember(job, object, conversion);
  }
}

static void putUTF8Conversion(TarvosaPrintJob* job, char conversion, TarvosaUTF8 ref) {
  if (!hasVM(job)) putRawPair(job, ref.array, ref.index);
  else if (conversion == 'U') putUTF8(job, ref);
  else putDescriptors(job, ref);
}

// ---- The engine --------------------------------------------------------------------------------

static void putConversion(TarvosaPrintJob* job, const TarvosaPrintSpec* spec) {
  TarvosaPrintArgument kind = tarvosaPrint_argumentOf(spec);
  TarvosaPrintValue value = {};
  switch (kind) {
    case TARVOSA_PRINT_ARG_NONE:
      // No argument is taken in this case. An unknown conversion, or one marked '?' for its
      // length, shows up as the text that was kept. A '*' is such an unknown conversion, so widths
      // cannot be passed as arguments.
      if (spec->conversion == '%') putChar(job, '%');
      else putBytes(job, spec->text, spec->length);
      return;
    case TARVOSA_PRINT_ARG_WIDE:
      value.wide = va_arg(job->args, int64_t);
      break;
    case TARVOSA_PRINT_ARG_DOUBLE:
      value.real = va_arg(job->args, double);
      break;
    case TARVOSA_PRINT_ARG_OBJECT:
      putObjectConversion(job, spec->conversion, va_arg(job->args, TarvosaObject));
      return;
    case TARVOSA_PRINT_ARG_UTF8: {
      TarvosaUTF8 ref;
      // One %U or %V takes two arguments, the array and then the index. Callers must pass them in
      // this order; separate statements fix the order in which they are read.
      ref.array = va_arg(job->args, TarvosaObject);
      ref.index = va_arg(job->args, int32_t);
      putUTF8Conversion(job, spec->conversion, ref);
      return;
    }
    case TARVOSA_PRINT_ARG_WORD:
      value.word = va_arg(job->args, uint32_t);
      break;
    case TARVOSA_PRINT_ARG_POINTER:
      value.pointer = va_arg(job->args, const void*);
      break;
  }
  // "%n" would store through a pointer the format's author may not have meant: refused.
  if (spec->conversion == 'n') return;
  if (spec->conversion == 's') putString(job, spec, static_cast<const char*>(value.pointer));
  else putLibrary(job, spec, kind, &value);
}

void tarvosaPrint_formatStyled(TarvosaThreadContext* ct, TarvosaPrintStyle style,
                               TarvosaPrintSink sink, void* sinkState, const char* format,
                               va_list args) {
  TarvosaPrintJob job;
  job.ct = ct;
  job.style = style;
  job.sink = sink;
  job.sinkState = sinkState;
  job.used = 0;
  // Arguments are drawn from the copy, so the caller's list is not advanced and the caller still
  // ends it with its own va_end.
  va_copy(job.args, args);
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      putChar(&job, *p++);
      continue;
    }
    TarvosaPrintSpec spec;
    p = tarvosaPrint_parseSpec(p, &spec);
    // '\0' means the format ended inside a specification: "100%" prints "100" and the loop stops
    // at the NUL.
    if (spec.conversion != '\0') putConversion(&job, &spec);
  }
  // Text after the last newline is still in the buffer and would be lost without this.
  flush(&job);
  va_end(job.args);
}

void tarvosaPrint_format(TarvosaThreadContext* ct, TarvosaPrintSink sink, void* sinkState,
                         const char* format, va_list args) {
  tarvosaPrint_formatStyled(ct, TARVOSA_PRINT_STYLE_STREAM, sink, sinkState, format, args);
}

// ---- Sinks -------------------------------------------------------------------------------------

static int32_t writeStream(FILE* stream, int32_t* count, const char* bytes, int32_t n) {
  // The count grows over all flushes of one run and holds what the stream accepted, which may be
  // less than was offered. fflush passes each piece on at once instead of leaving it in the
  // stream's buffer.
  int32_t written = static_cast<int32_t>(fwrite(bytes, 1, n, stream));
  fflush(stream);
  *count += written;
  return written;
}

int32_t tarvosaPrint_sinkStdout(void* count, const char* bytes, int32_t n) {
  return writeStream(stdout, static_cast<int32_t*>(count), bytes, n);
}

int32_t tarvosaPrint_sinkStderr(void* count, const char* bytes, int32_t n) {
  return writeStream(stderr, static_cast<int32_t*>(count), bytes, n);
}

int32_t tarvosaPrint_sinkFd(void* fdState, const char* bytes, int32_t n) {
  TarvosaPrintFdState* state = static_cast<TarvosaPrintFdState*>(fdState);
  int32_t written = 0;
  while (written < n) {
    // write may take only part of the bytes, so the loop offers the rest again. An interrupted
    // call is repeated; any other error, or a result of 0, ends the loop, and count then covers
    // just the bytes that went out.
    ssize_t k = write(state->handle, bytes + written, n - written);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    written += static_cast<int32_t>(k);
  }
  state->count += written;
  return written;
}

// Keeps one byte of the buffer for the terminating NUL.
int32_t tarvosaPrint_sinkBuffer(void* bufferState, const char* bytes, int32_t n) {
  TarvosaPrintBufferState* state = static_cast<TarvosaPrintBufferState*>(bufferState);
  // A size of 0 gives no room and leaves the buffer untouched. Otherwise used stays at size - 1 or
  // below, so there is always a place for the NUL.
  int32_t room = state->size > 0 ? state->size - 1 - state->used : 0;
  int32_t taken = n < room ? n : room;
  if (taken > 0) memcpy(state->buffer + state->used, bytes, taken);
  state->used += taken;
  // Counts what was offered, not what fitted: with size 8 and ten characters of text, used ends at
  // 7 and total at 10.
  state->total += n;
  return taken;
}

// ---- Entry points ------------------------------------------------------------------------------

int32_t tarvosaPrint_vstderr(TarvosaThreadContext* ct, const char* format, va_list args) {
  int32_t count = 0;
  tarvosaPrint_format(ct, tarvosaPrint_sinkStderr, &count, format, args);
  return count;
}

int32_t tarvosaPrint_stderr(TarvosaThreadContext* ct, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t count = tarvosaPrint_vstderr(ct, format, args);
  va_end(args);
  return count;
}

int32_t tarvosaPrint_vstdout(TarvosaThreadContext* ct, const char* format, va_list args) {
  int32_t count = 0;
  tarvosaPrint_format(ct, tarvosaPrint_sinkStdout, &count, format, args);
  return count;
}

int32_t tarvosaPrint_stdout(TarvosaThreadContext* ct, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t count = tarvosaPrint_vstdout(ct, format, args);
  va_end(args);
  return count;
}

int32_t tarvosaPrint_vfd(TarvosaThreadContext* ct, int32_t handle, const char* format,
                         va_list args) {
  TarvosaPrintFdState state = {handle, 0};
  tarvosaPrint_format(ct, tarvosaPrint_sinkFd, &state, format, args);
  return state.count;
}

int32_t tarvosaPrint_fd(TarvosaThreadContext* ct, int32_t handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t count = tarvosaPrint_vfd(ct, handle, format, args);
  va_end(args);
  return count;
}

int32_t tarvosaPrint_vsnprintf(TarvosaThreadContext* ct, char* buffer, int32_t size,
                               const char* format, va_list args) {
  // A negative size is treated as 0. The buffer is then not touched at all, so such a call only
  // measures the text.
  if (size < 0) size = 0;
  if (size > 0) memset(buffer, 0, size);
  TarvosaPrintBufferState state = {buffer, size, 0, 0};
  tarvosaPrint_format(ct, tarvosaPrint_sinkBuffer, &state, format, args);
  if (size > 0) buffer[state.used] = '\0';
  // The full length is returned even when the text was cut, as snprintf does: a result of size or
  // more means that it did not fit.
  return state.total;
}

int32_t tarvosaPrint_snprintf(TarvosaThreadContext* ct, char* buffer, int32_t size,
                              const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t length = tarvosaPrint_vsnprintf(ct, buffer, size, format, args);
  va_end(args);
  return length;
}

// The caller's buffer must hold up to 21 bytes: the 20 characters of -9223372036854775808 and the
// NUL. The same buffer is returned.
char* tarvosaPrint_int64ToString(int64_t value, char* buffer) {
  char digits[TARVOSA_INT64_TEXT_BYTES];
  int32_t n = 0;
  // Work on the negative side: it holds INT64_MIN, whose magnitude has no positive int64_t.
  int64_t rest = value < 0 ? value : -value;
  // The remainders are zero or negative, so subtracting them from '0' gives the digit. For -42
  // they are -2 and -4, which stores "24", and the loop below copies it in reverse. Testing at the
  // end makes 0 yield one digit.
  do {
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  char* p = buffer;
  if (value < 0) *p++ = '-';
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return buffer;
}
