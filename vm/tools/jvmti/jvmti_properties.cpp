// System properties. In the ONLOAD phase they are the ones the launcher collected (the -D
// arguments, the last of a name winning, and the class paths), and SetSystemProperty adds to the
// -D arguments, which System's properties take over; in the LIVE phase they are System's.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/resources.h"

// Local references the listing of System's properties needs at once.
constexpr jint NAMES_LOCAL_REFS = 8;

// A Java string's modified UTF-8 in result memory, every character kept.
static char* javaText(JNIEnv* jni, jstring text) {
  jsize bytes = jni->GetStringUTFLength(text);
  char* copy = static_cast<char*>(tarvosaJVMTI_allocZeroed(bytes + 1));
  if (copy != NULL) jni->GetStringUTFRegion(text, 0, jni->GetStringLength(text), copy);
  return copy;
}

// An instance method without arguments called by name on object; NULL with an exception.
static jobject callObject(JNIEnv* jni, jobject object, const char* name, const char* signature) {
  jclass cls = jni->GetObjectClass(object);
  jmethodID method = cls == NULL ? NULL : jni->GetMethodID(cls, name, signature);
  return method == NULL ? NULL : jni->CallObjectMethod(object, method);
}

// ---- The launcher's properties ---------------------------------------------------------------

// A -D text's name ends at its first '=' (or the text's end).
static size_t nameLength(const char* define) {
  const char* equals = strchr(define, '=');
  return equals != NULL ? static_cast<size_t>(equals - define) : strlen(define);
}

static bool definesName(const char* define, const char* name) {
  size_t length = nameLength(define);
  return strncmp(define, name, length) == 0 && name[length] == '\0';
}

// The class paths, which the launcher's set-up computed.
static const char* pathProperty(const TarvosaVMData* vm, const char* name) {
  if (strcmp(name, "java.class.path") == 0) return vm->classPath;
  if (strcmp(name, "sun.boot.class.path") == 0) return vm->bootClassPath;
  return NULL;
}
static const char* const PATH_PROPERTIES[] = {"java.class.path", "sun.boot.class.path"};

static const char* launcherProperty(const TarvosaVMData* vm, const char* name) {
  for (int32_t i = vm->propertyDefineCount - 1; i >= 0; i--) {
    const char* define = vm->propertyDefines[i];
    if (definesName(define, name))
      return define[nameLength(define)] == '=' ? define + nameLength(define) + 1 : "";
  }
  return pathProperty(vm, name);
}

static char* copyText(const char* text, size_t length) {
  char* copy = static_cast<char*>(tarvosaJVMTI_allocZeroed(static_cast<jlong>(length) + 1));
  if (copy != NULL) memcpy(copy, text, length);
  return copy;
}

// Whether a later -D text names the same property as define i.
static bool definedLater(const TarvosaVMData* vm, int32_t i) {
  for (int32_t j = i + 1; j < vm->propertyDefineCount; j++) {
    const char* later = vm->propertyDefines[j];
    if (nameLength(later) == nameLength(vm->propertyDefines[i]) &&
        strncmp(later, vm->propertyDefines[i], nameLength(later)) == 0)
      return true;
  }
  return false;
}

static void freeTexts(char** texts, jint n) {
  for (jint i = 0; i < n; i++) tarvosaJVMTI_free(texts[i]);
  tarvosaJVMTI_free(texts);
}

// The names of the launcher's properties, each once; NULL when memory is short.
static char** launcherNames(const TarvosaVMData* vm, jint* count) {
  int32_t most = vm->propertyDefineCount + 2;
  char** names = static_cast<char**>(tarvosaJVMTI_allocZeroed(sizeof(char*) * most));
  if (names == NULL) return NULL;
  int32_t n = 0;
  bool failed = false;
  for (int32_t i = 0; i < vm->propertyDefineCount && !failed; i++) {
    const char* define = vm->propertyDefines[i];
    if (definedLater(vm, i)) continue;
    names[n] = copyText(define, nameLength(define));
    failed = names[n++] == NULL;
  }
  for (const char* path : PATH_PROPERTIES) {
    if (failed || launcherProperty(vm, path) == NULL) continue;
    bool given = false;
    for (int32_t i = 0; i < n; i++) given = given || strcmp(names[i], path) == 0;
    if (given) continue;
    names[n] = copyText(path, strlen(path));
    failed = names[n++] == NULL;
  }
  if (!failed) {
    *count = n;
    return names;
  }
  freeTexts(names, n);
  return NULL;
}

// ---- System's properties (native state) -------------------------------------------------------

// The value of System.getProperty(name) in result memory, or NULL in *value with the error.
static jvmtiError javaProperty(TarvosaThreadContext* ct, const char* name, char** value) {
  const TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  *value = NULL;
  jvmtiError error = tarvosaJVMTI_requireJniIds();
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  JNIEnv* jni = s.jni;
  jstring key = jni->NewStringUTF(name);
  jobject text =
      key == NULL ? NULL : jni->CallStaticObjectMethod(ids->systemClass, ids->getProperty, key);
  error = tarvosaJVMTI_checkJniException(&s);
  if (error == JVMTI_ERROR_NONE && text == NULL) error = JVMTI_ERROR_NOT_AVAILABLE;
  if (error == JVMTI_ERROR_NONE) {
    *value = javaText(jni, static_cast<jstring>(text));
    if (*value == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
  }
  if (text != NULL) jni->DeleteLocalRef(text);
  if (key != NULL) jni->DeleteLocalRef(key);
  return tarvosaJVMTI_endJniSection(&s, error);
}

// Every element of a String[] (or Object[] of strings) as text in result memory.
static jvmtiError copyNames(JNIEnv* jni, jobjectArray array, jint* count, char*** result) {
  jint n = jni->GetArrayLength(array);
  char** copies = static_cast<char**>(tarvosaJVMTI_allocZeroed(sizeof(char*) * (n > 0 ? n : 1)));
  if (copies == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  for (jint i = 0; i < n; i++) {
    jstring name = static_cast<jstring>(jni->GetObjectArrayElement(array, i));
    copies[i] = javaText(jni, name);
    jni->DeleteLocalRef(name);
    if (copies[i] == NULL) {
      freeTexts(copies, n);
      return JVMTI_ERROR_OUT_OF_MEMORY;
    }
  }
  *count = n;
  *result = copies;
  return JVMTI_ERROR_NONE;
}

// The names of System.getProperties(), through its stringPropertyNames().
static jvmtiError javaNames(TarvosaThreadContext* ct, jint* count, char*** result) {
  const TarvosaJvmtiJniIds* ids = &tarvosaJVMTI_state.ids;
  jvmtiError error = tarvosaJVMTI_requireJniIds();
  if (error != JVMTI_ERROR_NONE) return error;
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  JNIEnv* jni = s.jni;
  error = JVMTI_ERROR_OUT_OF_MEMORY;
  if (jni->PushLocalFrame(NAMES_LOCAL_REFS) == JNI_OK) {
    jobject properties = jni->CallStaticObjectMethod(ids->systemClass, ids->getProperties);
    jobject set = properties == NULL
                      ? NULL
                      : callObject(jni, properties, "stringPropertyNames", "()Ljava/util/Set;");
    jobject array = set == NULL ? NULL : callObject(jni, set, "toArray", "()[Ljava/lang/Object;");
    error = tarvosaJVMTI_checkJniException(&s);
    if (error == JVMTI_ERROR_NONE)
      error = array == NULL ? JVMTI_ERROR_INTERNAL
                            : copyNames(jni, static_cast<jobjectArray>(array), count, result);
    jni->PopLocalFrame(NULL);
  }
  return tarvosaJVMTI_endJniSection(&s, error);
}

// ---- The functions ---------------------------------------------------------------------------

static jint currentPhase() { return __atomic_load_n(&tarvosaJVMTI_state.phase, __ATOMIC_ACQUIRE); }

static jvmtiError JNICALL GetSystemProperty(jvmtiEnv* jenv, const char* property, char** value) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && (property == NULL || value == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  if (currentPhase() == JVMTI_PHASE_LIVE) return javaProperty(ct, property, value);
  const char* text = launcherProperty(ct->vm, property);
  *value = text == NULL ? NULL : copyText(text, strlen(text));
  if (text == NULL) return JVMTI_ERROR_NOT_AVAILABLE;
  return *value == NULL ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetSystemProperties(jvmtiEnv* jenv, jint* count, char*** names) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_ONLOAD, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && (count == NULL || names == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  if (currentPhase() == JVMTI_PHASE_LIVE) return javaNames(ct, count, names);
  *names = launcherNames(ct->vm, count);
  return *names == NULL ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_NONE;
}

// Only in the ONLOAD phase, where it adds a -D text that System's properties take over; NULL
// asks only whether the property could be set.
static jvmtiError JNICALL SetSystemProperty(jvmtiEnv* jenv, const char* property,
                                            const char* value) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error =
      tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_ONLOAD, JVMTI_PHASE_ONLOAD, property);
  if (error != JVMTI_ERROR_NONE || value == NULL) return error;
  TarvosaVMData* vm = ct->vm;
  size_t nameBytes = strlen(property), valueBytes = strlen(value);
  char* define = static_cast<char*>(
      tarvosaResources_malloc(nameBytes + valueBytes + 2, TARVOSA_JVMTI_TAG, __LINE__));
  int32_t n = vm->propertyDefineCount;
  const char** defines = static_cast<const char**>(
      tarvosaResources_malloc(sizeof(const char*) * (n + 1), TARVOSA_JVMTI_TAG, __LINE__));
  if (define == NULL || defines == NULL) {
    tarvosaJVMTI_free(define);
    tarvosaJVMTI_free(defines);
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  memcpy(define, property, nameBytes);
  define[nameBytes] = '=';
  memcpy(define + nameBytes + 1, value, valueBytes + 1);
  for (int32_t i = 0; i < n; i++) defines[i] = vm->propertyDefines[i];
  defines[n] = define;
  vm->propertyDefines = defines;
  vm->propertyDefineCount = n + 1;
  return JVMTI_ERROR_NONE;
}

void tarvosaJVMTI_fillPropertyFunctions(jvmtiInterface_1* t) {
  t->GetSystemProperties = GetSystemProperties;
  t->GetSystemProperty = GetSystemProperty;
  t->SetSystemProperty = SetSystemProperty;
}
