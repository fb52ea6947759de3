// Natives of com.orvel.tarvosa.lang.Debug for console output, stacks, threads and times. They run
// as VM code on the CPU holder, so the process-wide buffers need no lock. Formats and ranges that
// come from Java are checked here: reflection reaches these private natives past the wrappers.
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/array.h"
#include "tarvosa/debug.h"
#include "tarvosa/dumps.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/print.h"
#include "tarvosa/priority.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

extern "C" void Tar_java_lang_Class_verify(TarvosaThreadContext* ct, TarvosaObject cls);

// Characters of a format kept from Java, with room for the NUL.
constexpr int32_t FORMAT_BYTES = 64;
// A formatted value is cut to what this holds with its NUL.
constexpr int32_t VALUE_BYTES = 128;
// Characters of a char[] copied per step.
constexpr int32_t CHUNK_CHARS = 128;
// A time-stamped line: the stamp and the text, with the NUL.
constexpr int32_t STAMPED_LINE_BYTES = 256;
// A format's width and precision: at most this, so a value cannot ask for a huge field.
constexpr int32_t MAX_FIELD = 127;
// The native stack trace: at most this many frames.
constexpr int32_t MAX_NATIVE_FRAMES = 100;
// The blocking reasons of a thread in Object.wait.
constexpr uint32_t WAIT_REASONS = TARVOSA_BLOCKED_MONITOR_WAIT | TARVOSA_BLOCKED_MONITOR_TIMED_WAIT;
// What nativeFillMethodList stores as a thread's state.
constexpr int32_t STATE_RUNNING = 0;
constexpr int32_t STATE_WAITING = 1;
constexpr int32_t STATE_SLEEPING = 2;
constexpr int32_t NO_NATIVE_PRIORITY = INT32_MIN;
constexpr int32_t MILLIS_PER_SECOND = 1000;
constexpr int32_t NANOS_PER_MICRO = 1000;
constexpr int64_t STAMP_SECONDS_MODULUS = 10000;

// ---- The console line buffer ----------------------------------------------------------------

static char console[TARVOSA_CONSOLE_BYTES];
static int32_t consoleFill;

int32_t tarvosaDebug_consoleBuffered() { return consoleFill; }

void tarvosaDebug_flushConsole() {
  int32_t done = 0;
  while (done < consoleFill) {
    ssize_t n = write(STDERR_FILENO, console + done, static_cast<size_t>(consoleFill - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  consoleFill = 0;
}

// Appends the low 8 bits of c; a newline flushes, and so does a full buffer when flushWhenFull
// is set. Without it a character that finds the buffer full is dropped.
static void putConsole(uint32_t c, bool flushWhenFull) {
  if (consoleFill == TARVOSA_CONSOLE_BYTES) {
    if (!flushWhenFull) return;
    tarvosaDebug_flushConsole();
  }
  console[consoleFill++] = static_cast<char>(c & 0xFF);
  if (c == '\n' || (flushWhenFull && consoleFill == TARVOSA_CONSOLE_BYTES))
    tarvosaDebug_flushConsole();
}

static void putConsoleText(const char* text, bool flushWhenFull) {
  for (; *text != '\0'; text++) putConsole(static_cast<uint8_t>(*text), flushWhenFull);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2(
    TarvosaThreadContext* ct, TarvosaObject string) {
  TARVOSA_UNUSED(ct);
  if (string == NULL) return;
  int32_t length = tarvosaString_length(string);
  for (int32_t i = 0; i < length; i++) putConsole(tarvosaString_charAt(string, i), true);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1println(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  if (consoleFill < TARVOSA_CONSOLE_BYTES) console[consoleFill++] = '\n';
  tarvosaDebug_flushConsole();
}

// ---- Formatted prints ---------------------------------------------------------------------

static bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Digits of a width or precision at p, at most MAX_FIELD; false when larger.
static bool readField(const char** p) {
  int32_t value = 0;
  for (; **p >= '0' && **p <= '9'; (*p)++) {
    value = value * 10 + (**p - '0');
    if (value > MAX_FIELD) return false;
  }
  return true;
}

static bool isConversionOf(char c, TarvosaDebugValue value) {
  static const char INTEGER[] = "diuxXoc";
  static const char FLOATING[] = "feEgG";
  const char* letters = value == TARVOSA_DEBUG_FLOATING ? FLOATING : INTEGER;
  for (const char* l = letters; *l != '\0'; l++)
    if (c == *l) return true;
  return false;
}

// A specification's letter and the number of "l"s before it; letter '\0' when refused.
struct Conversion {
  char letter;
  int32_t longs;
};

// One specification after its "%": flags, width, precision, the size a long needs and the
// letter. A long's %lc would read a wide character, not the long.
static Conversion checkSpec(const char** p, TarvosaDebugValue value) {
  const Conversion refused = {'\0', 0};
  while (**p != '\0' && isFlag(**p)) (*p)++;
  if (!readField(p)) return refused;
  if (**p == '.') {
    (*p)++;
    if (!readField(p)) return refused;
  }
  Conversion c = {'\0', 0};
  if (value == TARVOSA_DEBUG_LONG) {
    while (c.longs < 2 && **p == 'l') {
      (*p)++;
      c.longs++;
    }
    if (c.longs == 0) return refused;
  }
  c.letter = *(*p)++;
  if (!isConversionOf(c.letter, value) || (value == TARVOSA_DEBUG_LONG && c.letter == 'c'))
    return refused;
  return c;
}

// The format's one conversion; letter '\0' when the format is refused.
static Conversion formatConversion(const char* format, TarvosaDebugValue value) {
  const Conversion refused = {'\0', 0};
  Conversion c = refused;
  for (const char* p = format; *p != '\0';) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      p++;
      continue;
    }
    if (c.letter != '\0') return refused;
    c = checkSpec(&p, value);
    if (c.letter == '\0') return refused;
  }
  return c;
}

int32_t tarvosaDebug_checkFormat(const char* format, TarvosaDebugValue value) {
  return formatConversion(format, value).letter != '\0';
}

// The format's first characters, each cut to its low 8 bits as the console does; 0 for none.
static int32_t copyFormat(TarvosaObject format, char* buffer) {
  if (format == NULL) return 0;
  tarvosaString_toCString(format, buffer, FORMAT_BYTES);
  return 1;
}

[[noreturn]] static void refuseFormat(TarvosaThreadContext* ct) {
  tarvosaException_throwIllegalArgumentExceptionText(
      ct, "format must hold exactly one conversion of the value's type");
}

static void putFormatted(const char* text) { putConsoleText(text, false); }

// The value goes to the formatter as the C type its conversion reads: int, long or long long by
// its "l"s, signed for d, i and c, unsigned for the others.
static void formatInteger(char* text, const char* spec, Conversion c, int64_t value) {
  bool isSigned = c.letter == 'd' || c.letter == 'i' || c.letter == 'c';
  if (c.longs == 0 && isSigned)
    tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<int>(value));
  else if (c.longs == 0)
    tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<unsigned int>(value));
  else if (c.longs == 1 && isSigned)
    tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<long>(value));
  else if (c.longs == 1)
    tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<unsigned long>(value));
  else if (isSigned)
    tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<long long>(value));
  else tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, static_cast<unsigned long long>(value));
}

static void printInteger(TarvosaThreadContext* ct, TarvosaObject format, int64_t value,
                         TarvosaDebugValue kind) {
  char spec[FORMAT_BYTES], text[VALUE_BYTES];
  if (!copyFormat(format, spec)) return;
  Conversion c = formatConversion(spec, kind);
  if (c.letter == '\0') refuseFormat(ct);
  formatInteger(text, spec, c, value);
  putFormatted(text);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2I(
    TarvosaThreadContext* ct, TarvosaObject format, int32_t value) {
  printInteger(ct, format, value, TARVOSA_DEBUG_INT);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2J(
    TarvosaThreadContext* ct, TarvosaObject format, int64_t value) {
  printInteger(ct, format, value, TARVOSA_DEBUG_LONG);
}

static void printDouble(TarvosaThreadContext* ct, TarvosaObject format, double value) {
  char spec[FORMAT_BYTES], text[VALUE_BYTES];
  if (!copyFormat(format, spec)) return;
  if (!tarvosaDebug_checkFormat(spec, TARVOSA_DEBUG_FLOATING)) refuseFormat(ct);
  tarvosaPrint_snprintf(NULL, text, VALUE_BYTES, spec, value);
  putFormatted(text);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2F(
    TarvosaThreadContext* ct, TarvosaObject format, float value) {
  printDouble(ct, format, value);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print__Ljava_lang_String_2D(
    TarvosaThreadContext* ct, TarvosaObject format, double value) {
  printDouble(ct, format, value);
}

// [offset, offset + count) of the array, up to its end; the range is checked before anything is
// printed and its end computed in 64 bits.
extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1print___3CII(TarvosaThreadContext* ct,
                                                                      TarvosaObject chars,
                                                                      int32_t offset,
                                                                      int32_t count) {
  if (chars == NULL) return;
  if (offset < 0 || count < 0) tarvosaException_throwArrayIndexOutOfBoundsExceptionNoMessage(ct);
  int64_t length = tarvosaArray_length(chars);
  int64_t end = int64_t{offset} + count;
  if (end > length) end = length;
  for (int64_t i = offset; i < end; i += CHUNK_CHARS) {
    int64_t chunkEnd = i + CHUNK_CHARS < end ? i + CHUNK_CHARS : end;
    for (int64_t j = i; j < chunkEnd; j++)
      putConsole(tarvosaArray_getChar(chars, static_cast<int32_t>(j)), true);
  }
}

// ---- Debug levels, groups and profiles: this VM keeps none ----------------------------------

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1setDebugLevel(TarvosaThreadContext* ct,
                                                                       int32_t level) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(level);
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_native_1getDebugLevel(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return 0;
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1setDebugGroups(TarvosaThreadContext* ct,
                                                                        TarvosaObject groups) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(groups);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_native_1printDebugGroups(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpProfile(TarvosaThreadContext* ct,
                                                                   TarvosaObject file) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(file);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpProfileViaNet(TarvosaThreadContext* ct,
                                                                         int32_t port) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(port);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeResetProfile(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativePrintTracedAllocs(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

// Nothing is recorded; the text is converted as a recorder would take it.
extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeTraceEvent(TarvosaThreadContext* ct,
                                                                     int32_t event,
                                                                     TarvosaObject text) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(event);
  char buffer[VALUE_BYTES];
  if (text != NULL) tarvosaString_toCString(text, buffer, sizeof buffer);
  return 1;
}

// ---- Time stamps --------------------------------------------------------------------------

void tarvosaDebug_formatTimeStamp(char* buffer, int64_t millis, int32_t nanos) {
  int64_t seconds = millis / MILLIS_PER_SECOND;
  int64_t micros = (millis % MILLIS_PER_SECOND) * MILLIS_PER_SECOND + nanos / NANOS_PER_MICRO;
  snprintf(buffer, TARVOSA_TIME_STAMP_BYTES, "%04ld.%06ld ",
           static_cast<long>(seconds % STAMP_SECONDS_MODULUS), static_cast<long>(micros));
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativePrintWithTimeStamp(TarvosaThreadContext* ct,
                                                                          TarvosaObject text) {
  int64_t millis = 0;
  int32_t nanos = 0;
  tarvosaTime_get(ct->vm->clockMillis, &millis, &nanos);
  char line[STAMPED_LINE_BYTES];
  tarvosaDebug_formatTimeStamp(line, millis, nanos);
  size_t stamp = strlen(line);
  if (text != NULL) tarvosaString_toCString(text, line + stamp, STAMPED_LINE_BYTES - stamp);
  putConsoleText(line, false);
  tarvosaDebug_flushConsole();
}

// ---- Stacks -------------------------------------------------------------------------------

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativePrintStackTrace(TarvosaThreadContext* ct,
                                                                       TarvosaObject throwable) {
  if (throwable != NULL) tarvosaException_printStackTrace(ct, throwable);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpStack(TarvosaThreadContext* ct) {
  tarvosaMisc_dumpThread(ct, ct);
}

// One thread's stack, or with NULL every thread's state and stack; empty table entries are
// left out.
extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpStackOf(TarvosaThreadContext* ct,
                                                                   TarvosaObject thread) {
  if (thread == NULL) {
    tarvosaMisc_dumpAllThreads(ct);
    return;
  }
  tarvosaScheduler_disablePreemption(ct);
  TarvosaThreadContext* target = tarvosaJavaThread_ofJavaThread(thread);
  if (target != NULL) tarvosaMisc_dumpThread(ct, target);
  tarvosaScheduler_enablePreemption(ct);
}

// The native frames above this one, by symbol; frames without a symbol are left out.
extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeDumpNativeStack(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  void* frames[MAX_NATIVE_FRAMES + 1];
  int32_t n = backtrace(frames, MAX_NATIVE_FRAMES + 1) - 1;
  if (n <= 0) return;
  fprintf(stderr, "C stack trace:\n");
  for (int32_t i = 0; i < n; i++) {
    Dl_info info;
    if (dladdr(frames[i + 1], &info) == 0 || info.dli_sname == NULL) continue;
    fprintf(stderr, "%d: %s [0x%lx]\n", i, info.dli_sname,
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info.dli_saddr)));
  }
  if (n == MAX_NATIVE_FRAMES) fprintf(stderr, "%d: ...\n", MAX_NATIVE_FRAMES);
}

// ---- Threads and times --------------------------------------------------------------------

static TarvosaThreadContext* recordOf(TarvosaThreadContext* ct, TarvosaObject thread) {
  if (thread == NULL) return NULL;
  if (thread == ct->javaThread) return ct;
  return tarvosaJavaThread_ofJavaThread(thread);
}

uint64_t tarvosaDebug_totalExecutionTicks(TarvosaThreadContext* thread,
                                          TarvosaThreadContext* caller) {
  if (thread == caller) thread->cpuTimeStamp = tarvosaScheduler_readTimestamp();
  return thread->cpuTimeStamp - thread->startStamp;
}

uint64_t tarvosaDebug_executionTicks(TarvosaThreadContext* thread, TarvosaThreadContext* caller) {
  return tarvosaDebug_totalExecutionTicks(thread, caller) - thread->excludedTicks;
}

// The three tick counters of a thread.
enum { GC_TICKS, INTERPRETER_TICKS, INTERPRETER_RUN_START };

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetRawHighPrecisionTime(
    TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
  return static_cast<int64_t>(tarvosaScheduler_readTimestamp());
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetExecutionTime(TarvosaThreadContext* ct,
                                                                           TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? 0 : static_cast<int64_t>(tarvosaDebug_executionTicks(t, ct));
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetTotalExecutionTime(
    TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? 0 : static_cast<int64_t>(tarvosaDebug_totalExecutionTicks(t, ct));
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetGarbageCollectionTime(
    TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? 0 : static_cast<int64_t>(t->timeCounters[GC_TICKS]);
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetInterpreterTime(
    TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  if (t == NULL) return 0;
  int64_t runStart = static_cast<int64_t>(t->timeCounters[INTERPRETER_RUN_START]);
  int64_t accumulated = static_cast<int64_t>(t->timeCounters[INTERPRETER_TICKS]);
  if (runStart <= 0) return accumulated;
  return static_cast<int64_t>(tarvosaDebug_executionTicks(t, ct)) - runStart -
         static_cast<int64_t>(t->timeCounters[GC_TICKS]) + accumulated;
}

extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetStartTime(TarvosaThreadContext* ct) {
  return static_cast<int64_t>(ct->vm->startCounterNs);
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetThreadPoolSize(
    TarvosaThreadContext* ct) {
  return ct->vm->threadTableUsed;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetVMThreadId(TarvosaThreadContext* ct,
                                                                        TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? -1 : t->threadIndex;
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetSystemThreadId(
    TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? -1 : t->systemThreadId;
}

// For display only: no native takes the address back.
extern "C" int64_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetThread(TarvosaThreadContext* ct,
                                                                    TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(t));
}

extern "C" int32_t Tar_com_orvel_tarvosa_lang_Debug_nativeGetThreadNativePriority(
    TarvosaThreadContext* ct, TarvosaObject thread) {
  TarvosaThreadContext* t = recordOf(ct, thread);
  return t == NULL ? NO_NATIVE_PRIORITY : tarvosaThread_nativePriority(ct->vm, t->dynamicPriority);
}

// ---- The method list ----------------------------------------------------------------------

static bool declaredBy(TarvosaObject method, TarvosaObject cls) {
  return method != NULL && tarvosaClass_memberClass(method) == cls;
}

// The first frame below frame f whose method the class does not declare; *f becomes that frame.
static TarvosaObject skipFramesOf(TarvosaThreadContext* t, int32_t* f, TarvosaObject cls) {
  for (*f = tarvosaFrame_previous(t, *f); *f != TARVOSA_NO_FRAME;
       *f = tarvosaFrame_previous(t, *f)) {
    TarvosaObject method = tarvosaFrame_method(t, *f);
    if (!declaredBy(method, cls)) return method;
  }
  return NULL;
}

// The method a thread runs in, below Object.wait and Thread.sleep, and whether it waits or sleeps.
// A thread blocked waiting has the native frame of Object.wait(JI)V on top.
static TarvosaObject reportedMethod(TarvosaThreadContext* ct, TarvosaThreadContext* t,
                                    int32_t* state) {
  TarvosaVMData* vm = ct->vm;
  int32_t f = t->frameIndex;
  *state = STATE_RUNNING;
  if (t->stackBase == NULL || f == TARVOSA_NO_FRAME) return NULL;
  TarvosaObject method = tarvosaFrame_method(t, f);
  if (!(t->blockingReasons & WAIT_REASONS)) return method;
  *state = STATE_WAITING;
  TarvosaObject object = tarvosaVM_slotObject(vm, TARVOSA_SLOT_OBJECT);
  if (declaredBy(method, object)) method = skipFramesOf(t, &f, object);
  if (method == NULL || method != tarvosaVM_slotObject(vm, TARVOSA_SLOT_THREAD_SLEEP))
    return method;
  *state = STATE_SLEEPING;
  return skipFramesOf(t, &f, tarvosaVM_slotObject(vm, TARVOSA_SLOT_THREAD));
}

// Raw method records go into methods: only Debug sees them, and turns each into a Member.
extern "C" void Tar_com_orvel_tarvosa_lang_Debug_nativeFillMethodList(TarvosaThreadContext* ct,
                                                                      TarvosaObject threads,
                                                                      TarvosaObject methods,
                                                                      TarvosaObject states) {
  if (threads == NULL || methods == NULL || states == NULL)
    tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaVMData* vm = ct->vm;
  int32_t n = vm->threadTableUsed;
  const TarvosaObject arrays[] = {threads, methods, states};
  for (TarvosaObject array : arrays)
    if (tarvosaArray_length(array) < n) n = tarvosaArray_length(array);
  tarvosaScheduler_disablePreemption(ct);
  for (int32_t i = 0; i < n; i++) {
    TarvosaThreadContext* t = vm->threads[i];
    if (t == NULL || t->javaThread == NULL) {
      tarvosaArray_setRef(ct, threads, i, NULL);
      tarvosaArray_setRef(ct, methods, i, NULL);
      continue;
    }
    int32_t state = STATE_RUNNING;
    tarvosaArray_setRef(ct, threads, i, t->javaThread);
    tarvosaArray_setRef(ct, methods, i, reportedMethod(ct, t, &state));
    tarvosaArray_setInt(states, i, state);
  }
  tarvosaScheduler_enablePreemption(ct);
}

// ---- Classes ------------------------------------------------------------------------------

extern "C" void Tar_com_orvel_tarvosa_lang_Debug_verify(TarvosaThreadContext* ct,
                                                        TarvosaObject cls) {
  if (cls == NULL) tarvosaException_throwNullPointerExceptionText(ct, "clazz is null");
  Tar_java_lang_Class_verify(ct, cls);
}
