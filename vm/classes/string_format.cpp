// Java strings made from a format: the printf engine runs in its Java style once to count the
// characters and once more to write them into a char array that becomes a java.lang.String.
#include "tarvosa/alloc.h"
#include "tarvosa/object.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Decodes the engine's modified UTF-8 into characters; without an array it only counts them.
struct TarvosaStringCollector {
  // The decoder's state outlives one collect call, so a character whose bytes arrive in two pieces
  // is still decoded whole.
  TarvosaUTF8Decoder decoder;
  TarvosaObject array;
  // The number of characters so far, which in the writing pass is also the next index.
  int32_t length;
};

static void storeChars(TarvosaStringCollector* c, const uint16_t* chars, int32_t n) {
  // The length advances without an array too; that is the whole work of the counting pass.
  for (int32_t i = 0; i < n; i++, c->length++) {
    if (c->array == NULL) continue;
    *static_cast<uint16_t*>(tarvosaArray_elementAddress(c->array, c->length, 1)) = chars[i];
  }
}

static int32_t collect(void* state, const char* bytes, int32_t n) {
  TarvosaStringCollector* c = static_cast<TarvosaStringCollector*>(state);
  uint16_t chars[TARVOSA_UTF8_DECODE_MAX_CHARS];
  for (int32_t i = 0; i < n; i++) {
    uint8_t byte = static_cast<uint8_t>(bytes[i]);
    storeChars(c, chars, tarvosaUTF8_decodeByte(&c->decoder, byte, chars));
  }
  return n;
}

static void runPass(TarvosaThreadContext* ct, TarvosaStringCollector* c, const char* format,
                    va_list args) {
  // Both passes must start from the same state, or the second would not fill exactly the
  // characters the first counted.
  tarvosaUTF8_decoderInit(&c->decoder);
  c->length = 0;
  tarvosaPrint_formatStyled(ct, TARVOSA_PRINT_STYLE_JAVA, collect, c, format, args);
  uint16_t chars[TARVOSA_UTF8_DECODE_MAX_CHARS];
  // Bytes of a sequence left unfinished at the end come out as characters here, in both passes
  // alike.
  storeChars(c, chars, tarvosaUTF8_decodeFinish(&c->decoder, chars));
}

// The heap arguments stay roots while the result is allocated between the two passes.
static int32_t rootArguments(TarvosaThreadContext* ct, const char* format, va_list args) {
  va_list walk;
  // Walking a copy leaves the caller's list at its first argument.
  va_copy(walk, args);
  int32_t pushed = 0;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      p++;
      continue;
    }
    TarvosaPrintSpec spec;
    p = tarvosaPrint_parseSpec(p, &spec);
    // Each argument must be taken with the type its specification implies, even those that are not
    // objects, or the walk would lose its place and root something else.
    switch (tarvosaPrint_argumentOf(&spec)) {
      case TARVOSA_PRINT_ARG_NONE:
        break;
      case TARVOSA_PRINT_ARG_WORD:
        va_arg(walk, uint32_t);
        break;
      case TARVOSA_PRINT_ARG_WIDE:
        va_arg(walk, int64_t);
        break;
      case TARVOSA_PRINT_ARG_POINTER:
        va_arg(walk, const void*);
        break;
      case TARVOSA_PRINT_ARG_DOUBLE:
        va_arg(walk, double);
        break;
      case TARVOSA_PRINT_ARG_OBJECT:
      case TARVOSA_PRINT_ARG_UTF8:
        tarvosaGC_pushRoot(ct, va_arg(walk, TarvosaObject));
        pushed++;
        // A text reference takes two arguments, the object and then an int32_t.
        if (tarvosaPrint_argumentOf(&spec) == TARVOSA_PRINT_ARG_UTF8) va_arg(walk, int32_t);
        break;
    }
  }
  va_end(walk);
  return pushed;
}

// NULL means there is no heap, no String class yet, or no memory for the result.
TarvosaObject tarvosaString_vformat(TarvosaThreadContext* ct, const char* format, va_list args) {
  if (ct->heap == NULL) return NULL;
  TarvosaObject stringClass = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING);
  if (stringClass == NULL) return NULL;
  int32_t roots = rootArguments(ct, format, args);
  TarvosaStringCollector collector = {};
  runPass(ct, &collector, format, args);
  TarvosaObject string = tarvosaAlloc_allocCharArray(ct, collector.length);
  if (string != NULL) {
    collector.array = string;
    runPass(ct, &collector, format, args);
    // The array gets the String class only once its characters are written.
    tarvosaGC_setRefField(ct, string, OBJECT_JAVA_CLASS, stringClass);
  }
  // Pops exactly what rootArguments pushed, also when the allocation failed.
  for (int32_t i = 0; i < roots; i++) tarvosaGC_popRoot(ct);
  return string;
}

TarvosaObject tarvosaString_format(TarvosaThreadContext* ct, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TarvosaObject string = tarvosaString_vformat(ct, format, args);
  va_end(args);
  return string;
}
