// Environment settings of the configuration: each reader applies one value parser to an
// environment variable and falls back to the default with a warning on stderr.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/launcher.h"
#include "tarvosa/os.h"
#include "tarvosa/resources.h"

// Buffers for the fetched value: numbers and switches are short; longer strings get a block of
// their own from tarvosaEnv_get.
constexpr size_t SHORT_VALUE_BYTES = 64;
constexpr size_t STRING_VALUE_BYTES = 4096;

static const char PARSE_ARGS_SITE[] = "PARSE_ARGS";

// text must not be NULL. The caller gets a block of its own, or NULL when the allocation fails.
char* tarvosaVM_copyArgument(const char* text) {
  size_t size = strlen(text) + 1;
  char* copy = static_cast<char*>(tarvosaResources_malloc(size, PARSE_ARGS_SITE, __LINE__));
  if (copy != NULL) memcpy(copy, text, size);
  return copy;
}

// The value may lie in the stack buffer, so it is copied before the return. The result is either
// such a copy or the defaultValue pointer itself, also when copying fails, so a caller must not
// free it blindly.
const char* tarvosaVM_envString(const char* name, const char* defaultValue) {
  char buffer[STRING_VALUE_BYTES];
  char* value = tarvosaEnv_get(name, buffer, sizeof buffer);
  if (value == NULL) return defaultValue;
  char* copy = tarvosaVM_copyArgument(value);
  tarvosaEnv_free(value, buffer);
  return copy != NULL ? copy : defaultValue;
}

// Base 0 accepts prefixes: "0x10" is 16 and "010" is 8. The default is used only when the variable
// is unset; text that is no integer gives 0.
int32_t tarvosaVM_envInt(const char* name, int32_t defaultValue) {
  char buffer[SHORT_VALUE_BYTES];
  char* value = tarvosaEnv_get(name, buffer, sizeof buffer);
  if (value == NULL) return defaultValue;
  char* end = value;
  // strtol saturates at the 64-bit range; the result saturates again at 32 bits.
  long result = strtol(value, &end, 0);
  // The first test catches text without a number, including an empty value; the second catches a
  // leftover tail, as in "12k".
  if (end == value || *end != 0) {
    fprintf(stderr,
            "** WARNING : Environment variable %s does not contain integer, but '%s'. Using 0.\n",
            name, value);
    result = 0;
  }
  tarvosaEnv_free(value, buffer);
  return tarvosaValue_saturate32(result);
}

// The comparison is exact, so "TRUE" is not recognised and brings the warning and the default.
int32_t tarvosaVM_envBool(const char* name, int32_t defaultValue) {
  static const char* const TRUE_TEXTS[] = {"true", "on", "yes", "1"};
  static const char* const FALSE_TEXTS[] = {"false", "off", "no", "0"};
  char buffer[SHORT_VALUE_BYTES];
  char* value = tarvosaEnv_get(name, buffer, sizeof buffer);
  if (value == NULL) return defaultValue;
  // -1 marks that no text matched, since 0 and 1 are both results.
  int32_t result = -1;
  for (const char* t : TRUE_TEXTS)
    if (strcmp(value, t) == 0) result = 1;
  for (const char* t : FALSE_TEXTS)
    if (strcmp(value, t) == 0) result = 0;
  if (result < 0) {
    fprintf(stderr,
            "** WARNING: boolean option %s is none of true, on, yes, 1, false, off, no, 0. Falling "
            "back to default (%s).\n",
            name, defaultValue ? "true" : "false");
    result = defaultValue;
  }
  tarvosaEnv_free(value, buffer);
  return result;
}

// A parser reports bad text through *failed, as every int64_t may be a valid result.
typedef int64_t (*ValueParser)(const char* text, int32_t* failed);

static int64_t envParsed(const char* name, int64_t defaultValue, ValueParser parse) {
  char buffer[SHORT_VALUE_BYTES];
  char* value = tarvosaEnv_get(name, buffer, sizeof buffer);
  if (value == NULL) return defaultValue;
  int32_t failed = 0;
  int64_t result = parse(value, &failed);
  if (failed) {
    fprintf(stderr,
            "** WARNING: the value '%s' of the environment variable '%s' cannot be parsed. The "
            "value is ignored.\n",
            value, name);
    result = defaultValue;
  }
  // Released only now because the warning above still prints value.
  tarvosaEnv_free(value, buffer);
  return result;
}

int64_t tarvosaVM_envSize(const char* name, int64_t defaultValue) {
  return envParsed(name, defaultValue, tarvosaValue_parseSize);
}

// The default passes through the saturation unchanged, as it already fits 32 bits. A size of
// 6442450944 comes back as 2147483647.
int32_t tarvosaVM_envSize32(const char* name, int32_t defaultValue) {
  return tarvosaValue_saturate32(tarvosaVM_envSize(name, defaultValue));
}

int32_t tarvosaVM_envDuration32(const char* name, int32_t defaultValue) {
  return tarvosaValue_saturate32(envParsed(name, defaultValue, tarvosaValue_parseDuration));
}
