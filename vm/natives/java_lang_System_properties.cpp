// System's property sources: the fixed VM properties, the platform's (Linux values read from
// uname, the passwd entry, the locale and the working directory) and the user-defined ones of
// the builder, its environment mappings and the launcher's -D arguments. Each answers an
// Object[][] of keys and values.
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <initializer_list>

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/class.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/launcher.h"
#include "tarvosa/loader.h"
#include "tarvosa/object.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"
#include "tarvosa/thread.h"
#include "tarvosa/version.h"
#include "tarvosa/vm.h"

constexpr const char* VM_VERSION = TARVOSA_VERSION "-" TARVOSA_COMMIT;

// Work buffers for paths and environment values.
constexpr size_t PATH_BYTES = 4096;
// Spare elements of a grown key or value array beyond the pair that needed room.
constexpr int32_t SPARE_PAIRS = 20;

// ---- The property result -------------------------------------------------------------------

// Keys and values live in two root-stack slots, replaced when an array grows.
struct PropertyResult {
  int32_t keysSlot;
  int32_t count;
};

static TarvosaObject objectArrayClass(TarvosaThreadContext* ct) {
  TarvosaObject cls =
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT));
  if (cls == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return cls;
}

static void beginResult(TarvosaThreadContext* ct, PropertyResult* result) {
  result->keysSlot = ct->stackTop;
  result->count = 0;
  tarvosaGC_pushRoot(ct, NULL);
  tarvosaGC_pushRoot(ct, NULL);
}

static TarvosaObject resultArray(TarvosaThreadContext* ct, const PropertyResult* result, int i) {
  return tarvosaGC_toBlock(ct->refMap[result->keysSlot + i]);
}

// A copy of old (NULL: none) with room for 2 * (pairs + 1) + SPARE_PAIRS elements.
static TarvosaObject grownArray(TarvosaThreadContext* ct, TarvosaObject old, int32_t pairs) {
  TarvosaObject grown =
      tarvosaInterpreter_tryNewArray(ct, 2 * (pairs + 1) + SPARE_PAIRS, objectArrayClass(ct));
  if (grown == NULL) tarvosaException_throwOutOfMemoryError(ct);
  if (old != NULL) tarvosaGC_copyArrayReferences(ct, old, 0, grown, 0, pairs);
  return grown;
}

static void ensureRoom(TarvosaThreadContext* ct, PropertyResult* result) {
  for (int i = 0; i < 2; i++) {
    TarvosaObject array = resultArray(ct, result, i);
    if (array != NULL && tarvosaArray_length(array) > result->count) continue;
    TarvosaObject grown = grownArray(ct, array, result->count);
    tarvosaGC_shadeObject(ct->heap, grown);
    ct->refMap[result->keysSlot + i] = tarvosaGC_toWord(grown);
  }
}

static TarvosaObject newString(TarvosaThreadContext* ct, const char* text, bool platform = false) {
  TarvosaObject s =
      platform ? tarvosaString_fromPlatformText(ct, text) : tarvosaString_fromCString(ct, text);
  if (s == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return s;
}

// Adds key with the string on top of the root stack, and pops that string.
static void addPairWithTop(TarvosaThreadContext* ct, PropertyResult* result, const char* key) {
  tarvosaGC_pushRoot(ct, newString(ct, key));
  ensureRoom(ct, result);
  // Keys are element 0 of the result, the key the top root; values element 1, below it.
  for (int i = 0; i < 2; i++)
    tarvosaArray_setRef(ct, resultArray(ct, result, i), result->count,
                        tarvosaGC_toBlock(ct->refMap[ct->stackTop - 1 - i]));
  result->count++;
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

// Adds the pair when both texts exist; a value the platform gave is decoded as UTF-8.
static void addPairOf(TarvosaThreadContext* ct, PropertyResult* result, const char* key,
                      const char* value, bool platform) {
  if (key == NULL || value == NULL) return;
  tarvosaGC_pushRoot(ct, newString(ct, value, platform));
  addPairWithTop(ct, result, key);
}

static void addPair(TarvosaThreadContext* ct, PropertyResult* result, const char* key,
                    const char* value) {
  addPairOf(ct, result, key, value, false);
}

static void addPlatformPair(TarvosaThreadContext* ct, PropertyResult* result, const char* key,
                            const char* value) {
  addPairOf(ct, result, key, value, true);
}

static void addInt(TarvosaThreadContext* ct, PropertyResult* result, const char* key,
                   int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  addPair(ct, result, key, text);
}

// The Object[][] of keys and values; the two root slots are popped.
static TarvosaObject endResult(TarvosaThreadContext* ct, PropertyResult* result) {
  TarvosaObject cls = tarvosaLoader_getArrayClass(ct, objectArrayClass(ct));
  if (cls == NULL) tarvosaException_throwOutOfMemoryError(ct);
  TarvosaObject pairs = tarvosaInterpreter_tryNewArray(ct, 2, cls);
  if (pairs == NULL) tarvosaException_throwOutOfMemoryError(ct);
  for (int i = 0; i < 2; i++) tarvosaArray_setRef(ct, pairs, i, resultArray(ct, result, i));
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return pairs;
}

// ---- Fixed properties ----------------------------------------------------------------------

extern const TarvosaFixedProperty tarvosaSystem_fixedProperties[] = {
    {"java.version", TARVOSA_CLASS_LIBRARY_VERSION},
    {"java.vm.specification.version", "1.8"},
    {"java.vm.specification.vendor", "Oracle Corporation"},
    {"java.vm.specification.name", "Java Virtual Machine Specification"},
    {"java.vm.version", VM_VERSION},
    {"java.vm.vendor", TARVOSA_VENDOR},
    {"java.vm.name", "TarvosaVM"},
    {"java.vm.info", "mixed mode"},
    {"tarvosa.version", TARVOSA_VERSION},
    {"tarvosa.release", TARVOSA_RELEASE},
    {"tarvosa.buildnumber", TARVOSA_COMMIT},
    {"tarvosa.builddate", TARVOSA_COMMIT_DATE},
};
extern const int32_t tarvosaSystem_fixedPropertyCount =
    sizeof tarvosaSystem_fixedProperties / sizeof tarvosaSystem_fixedProperties[0];

extern "C" TarvosaObject Tar_java_lang_System_nativeGetFixedSystemProperties(
    TarvosaThreadContext* ct) {
  PropertyResult result;
  beginResult(ct, &result);
  for (int32_t i = 0; i < tarvosaSystem_fixedPropertyCount; i++)
    addPair(ct, &result, tarvosaSystem_fixedProperties[i].name,
            tarvosaSystem_fixedProperties[i].value);
  return endResult(ct, &result);
}

// ---- Platform properties -------------------------------------------------------------------

// What the operating system tells, read in native state; empty texts where a query failed.
struct PlatformValues {
  char currentDir[PATH_BYTES];
  char userHome[PATH_BYTES];
  char userName[256];
  char osName[sizeof(utsname{}.sysname)];
  char osVersion[sizeof(utsname{}.release)];
  char hostName[HOST_NAME_MAX + 1];
  char vmHome[PATH_BYTES];
  char libraryPath[PATH_BYTES];
  char* longLibraryPath;  // when the library path needs more than PATH_BYTES
  char encoding[64];      // NULL-like when empty: left out
  char language[16];
  char country[16];
  char variant[64];
};

// Cut to size - 1 bytes.
static void copyText(char* to, size_t size, const char* from) {
  size_t length = from == NULL ? 0 : strnlen(from, size - 1);
  if (length > 0) memcpy(to, from, length);
  to[length] = '\0';
}

// The locale of LC_ALL, LC_CTYPE or LANG: language_COUNTRY.encoding@variant, and its codeset as
// the C library names it. "C", "POSIX", none, or one the system does not have is English of the
// United States; the language "C" with an encoding is English.
static void readLocale(PlatformValues* values) {
  const char* locale = NULL;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = getenv(name);
    if (locale != NULL && locale[0] != '\0') break;
  }
  locale_t installed = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
  if (installed == (locale_t)0 || locale == NULL || locale[0] == '\0' || strcmp(locale, "C") == 0 ||
      strcmp(locale, "POSIX") == 0) {
    locale = "en_US";
  }
  const char* codeset = installed != (locale_t)0 ? nl_langinfo_l(CODESET, installed) : NULL;
  copyText(values->encoding, sizeof values->encoding,
           codeset != NULL && codeset[0] != '\0' ? codeset : "ANSI_X3.4-1968");
  if (installed != (locale_t)0) freelocale(installed);
  char text[256];
  copyText(text, sizeof text, locale);
  char* variant = strchr(text, '@');
  if (variant != NULL) *variant++ = '\0';
  char* encoding = strchr(text, '.');
  if (encoding != NULL) *encoding = '\0';
  char* country = strchr(text, '_');
  if (country != NULL) *country++ = '\0';
  bool posix = strcmp(text, "C") == 0 || strcmp(text, "POSIX") == 0;
  copyText(values->language, sizeof values->language, posix ? "en" : text);
  copyText(values->country, sizeof values->country, country);
  copyText(values->variant, sizeof values->variant, variant);
}

static void readUser(PlatformValues* values) {
  struct passwd entry, *found = NULL;
  char buffer[PATH_BYTES];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != NULL) {
    copyText(values->userName, sizeof values->userName, found->pw_name);
    copyText(values->userHome, sizeof values->userHome, found->pw_dir);
    return;
  }
  copyText(values->userName, sizeof values->userName, "?");
  copyText(values->userHome, sizeof values->userHome, "?");
}

static void readLibraryPath(PlatformValues* values) {
  size_t required = 0;
  values->longLibraryPath = NULL;
  if (tarvosaOS_getDefaultLibraryPath(values->libraryPath, PATH_BYTES, &required)) return;
  if (required <= PATH_BYTES) return;
  char* block = static_cast<char*>(tarvosaResources_malloc(required, "java_lang_System", 0));
  if (block != NULL && tarvosaOS_getDefaultLibraryPath(block, required, &required))
    values->longLibraryPath = block;
  else if (block != NULL) tarvosaResources_free(block);
}

static void readPlatform(PlatformValues* values) {
  if (!tarvosaOS_getCurrentDirectory(values->currentDir, PATH_BYTES)) values->currentDir[0] = 0;
  readUser(values);
  struct utsname names;
  bool named = uname(&names) == 0;
  copyText(values->osName, sizeof values->osName, named ? names.sysname : "Linux");
  copyText(values->osVersion, sizeof values->osVersion, named ? names.release : "");
  if (gethostname(values->hostName, sizeof values->hostName) != 0) values->hostName[0] = 0;
  values->hostName[sizeof values->hostName - 1] = 0;
  tarvosaOS_getVMHome(NULL, values->vmHome, PATH_BYTES);
  readLibraryPath(values);
  readLocale(values);
}

static const char* whenSet(const char* text) {
  return text == NULL || text[0] == '\0' ? NULL : text;
}
// The extension loader's jars (locale data, the JCE and EC providers, the script engine, zipfs):
// the home's lib/ext, then the site directory, as a Java 8 JRE on Linux has them.
static void addExtensionDirs(TarvosaThreadContext* ct, PropertyResult* r, const char* home) {
  if (home == NULL) return;
  char dirs[PATH_BYTES + 64];
  snprintf(dirs, sizeof dirs, "%s/lib/ext:/usr/java/packages/lib/ext", home);
  addPlatformPair(ct, r, "java.ext.dirs", dirs);
}

static const char* yesNo(int32_t flag) { return flag ? "true" : "false"; }

static void addStandardPairs(TarvosaThreadContext* ct, PropertyResult* r, const PlatformValues* p) {
  addPair(ct, r, "java.vendor", TARVOSA_VENDOR);
  addPair(ct, r, "java.vendor.url", TARVOSA_VENDOR_URL);
  addPair(ct, r, "java.vendor.url.bug", TARVOSA_VENDOR_BUG_URL);
  addPair(ct, r, "java.specification.vendor", "Oracle Corporation");
  addPair(ct, r, "java.specification.name", "Java Platform API Specification");
  addPair(ct, r, "java.runtime.name",
          "TarvosaVM Runtime Environment (OpenJDK, RTSJ, and orvel extensions)");
  addPair(ct, r, "java.specification.version", "1.8");
  addPair(ct, r, "java.class.version", "52.0");
  char runtimeVersion[128];
  snprintf(runtimeVersion, sizeof runtimeVersion, "%s-%s", TARVOSA_CLASS_LIBRARY_VERSION,
           VM_VERSION);
  addPair(ct, r, "java.runtime.version", runtimeVersion);
  addPair(ct, r, "javax.realtime.version", "1.0.2");
  addPair(ct, r, "line.separator", "\n");
  addPair(ct, r, "file.separator", "/");
  addPair(ct, r, "file.encoding", whenSet(p->encoding));
  addPlatformPair(ct, r, "user.language", whenSet(p->language));
  addPlatformPair(ct, r, "user.country", whenSet(p->country));
  addPlatformPair(ct, r, "user.variant", whenSet(p->variant));
  addPair(ct, r, "sun.jnu.encoding", whenSet(p->encoding));
  addPair(ct, r, "path.separator", ":");
  // The home whose lib/ holds the class library's data files: the VM home of the set-up, else the
  // executable's.
  const char* vmHome = ct->vm->vmHome;
  const char* home = whenSet(vmHome != NULL && vmHome[0] != '\0' ? vmHome : p->vmHome);
  addPlatformPair(ct, r, "java.home", home);
  addExtensionDirs(ct, r, home);
  addPair(ct, r, "java.compiler", "Tarvosa Static Compiler");
  addPair(ct, r, "sun.management.compiler", "Tarvosa Static Compiler");
  addPair(ct, r, "sun.io.unicode.encoding", "UnicodeLittle");
  addPair(ct, r, "sun.cpu.endian", "little");
}

static void addHostPairs(TarvosaThreadContext* ct, PropertyResult* r, const PlatformValues* p) {
  addPlatformPair(ct, r, "user.dir", p->currentDir);
  addPlatformPair(ct, r, "user.home", p->userHome);
  addPair(ct, r, "java.io.tmpdir", "/tmp");
  // The library path was pushed below the result's two slots.
  tarvosaGC_pushRoot(ct, tarvosaGC_toBlock(ct->refMap[r->keysSlot - 1]));
  addPairWithTop(ct, r, "java.library.path");
  addPair(ct, r, "os.name", p->osName);
  addPair(ct, r, "os.arch", "amd64");
  addPlatformPair(ct, r, "os.machine", p->hostName);
  addPair(ct, r, "os.version", p->osVersion);
  addPlatformPair(ct, r, "user.name", p->userName);
  char bootLibraryPath[PATH_BYTES + 8];
  char subdir[16];
  if (!tarvosaOS_getLibrarySubdir(subdir, sizeof subdir)) subdir[0] = 0;
  snprintf(bootLibraryPath, sizeof bootLibraryPath, "%s/%s", p->vmHome, subdir);
  addPlatformPair(ct, r, "sun.boot.library.path", bootLibraryPath);
  addPair(ct, r, "awt.toolkit", "sun.awt.X11.XToolkit");
  addPair(ct, r, "java.awt.graphicsenv", "sun.awt.X11GraphicsEnvironment");
  addPair(ct, r, "java.awt.printerjob", "sun.print.PSPrinterJob");
}

static void addVMPairs(TarvosaThreadContext* ct, PropertyResult* r, const PlatformValues* p) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  addPair(ct, r, "tarvosa.byte_order", "LITTLE_ENDIAN");
  addPair(ct, r, "tarvosa.word_size", "32");
  addPair(ct, r, "sun.arch.data.model", "64");
  addPair(ct, r, "sun.cpu.isalist", "");
  addInt(ct, r, "tarvosa.num_cpus", ct->vm->cpuCount);
  addPair(ct, r, "tarvosa.strictRTSJ", yesNo(config.strictRTSJ));
  addPair(ct, r, "tarvosa.analyzeStacks", yesNo(config.analyzeStacks));
  addInt(ct, r, "tarvosa.scopedMemorySize", static_cast<int32_t>(config.scopedMemorySize));
  addInt(ct, r, "tarvosa.immortalMemorySize", static_cast<int32_t>(config.immortalMemorySize));
  addInt(ct, r, "tarvosa.finalizer.pri", config.finalizerPriority);
  addPlatformPair(ct, r, "tarvosa.home", whenSet(p->vmHome));
  addPair(ct, r, "tarvosa.no_sig_quit_handler", "false");
  addPair(ct, r, "tarvosa.heapSizeFromEnv", config.heapSizeFromEnv);
  addPair(ct, r, "tarvosa.numThreadsFromEnv", config.numThreadsFromEnv);
  addPair(ct, r, "tarvosa.maxNumThreadsFromEnv", config.maxNumThreadsFromEnv);
  // An executable with its main class fixed finds its own classes in the image: the system class
  // loader is the one that defines them, above the launcher's.
  if (config.mainClass != NULL)
    addPair(ct, r, "java.system.class.loader", "sun.misc.TarvosaRomUrlClassLoader");
  // The class paths of the set-up; -D arguments, added later, may override them.
  if (ct->vm->classPath != NULL) addPair(ct, r, "java.class.path", ct->vm->classPath);
  if (ct->vm->bootClassPath != NULL) addPair(ct, r, "sun.boot.class.path", ct->vm->bootClassPath);
}

// The library path as a Java string, pushed on the root stack; a long one's block is freed.
static void pushLibraryPath(TarvosaThreadContext* ct, PlatformValues* values) {
  char* longPath = values->longLibraryPath;
  values->longLibraryPath = NULL;
  TarvosaObject path =
      tarvosaString_fromPlatformText(ct, longPath != NULL ? longPath : values->libraryPath);
  if (longPath != NULL) tarvosaResources_freeInVM(ct, longPath);
  if (path == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaGC_pushRoot(ct, path);
}

// Pushes the library path and fills result from the values under a catch frame; 0 with the
// exception pending and the stack as it was when building threw.
static int32_t addPairsCaught(TarvosaThreadContext* ct, PropertyResult* result,
                              PlatformValues* values) {
  int32_t top = ct->stackTop, pc = ct->callMark, inJavaCall = ct->inJavaCall;
  int32_t volatile added = 0;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    pushLibraryPath(ct, values);
    beginResult(ct, result);
    addStandardPairs(ct, result, values);
    addHostPairs(ct, result, values);
    addVMPairs(ct, result, values);
    added = 1;
  } else {
    tarvosaInterpreter_truncateStack(ct, top);
    tarvosaInterpreter_setPc(ct, pc);
    ct->inJavaCall = inJavaCall;
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  return added;
}

// The values live in the native heap: at 17 KB they would outgrow the native stack's reserve
// below its limit, all that a native called near the limit may use. They are freed whether
// building the pairs throws or not.
extern "C" TarvosaObject Tar_java_lang_System_nativeGetSystemProperties(TarvosaThreadContext* ct) {
  tarvosaThread_enterNative(ct);
  PlatformValues* values = static_cast<PlatformValues*>(
      tarvosaResources_callocInNative(ct, 1, sizeof(PlatformValues), "java_lang_System", __LINE__));
  if (values != NULL) readPlatform(values);
  tarvosaThread_leaveNative(ct);
  if (values == NULL) tarvosaException_throwOutOfMemoryError(ct);
  PropertyResult result;
  int32_t added = addPairsCaught(ct, &result, values);
  tarvosaResources_freeInVM(ct, values);
  if (!added) tarvosaException_rethrowPending(ct);
  TarvosaObject pairs = endResult(ct, &result);
  tarvosaGC_popRoot(ct);
  return pairs;
}

// ---- User-defined properties ---------------------------------------------------------------

// The builder's "property=ENVVAR" mappings whose variable is set.
static void addEnvironmentMappings(TarvosaThreadContext* ct, PropertyResult* r) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  for (int32_t i = 0; i < config.propertyEnvMappingCount; i++) {
    const char* mapping = config.propertyEnvMappings[i];
    if (mapping == NULL) continue;
    char key[PATH_BYTES];
    const char* equals = strchr(mapping, '=');
    size_t keyLength = equals == NULL ? strlen(mapping) : static_cast<size_t>(equals - mapping);
    if (keyLength >= sizeof key) continue;
    memcpy(key, mapping, keyLength);
    key[keyLength] = '\0';
    char buffer[PATH_BYTES];
    char* value =
        tarvosaEnv_getInVM(ct, equals == NULL ? mapping : equals + 1, buffer, sizeof buffer);
    if (value == NULL) continue;
    tarvosaGC_pushRoot(ct, tarvosaString_fromPlatformText(ct, value));
    tarvosaEnv_freeInVM(ct, value, buffer);
    if (ct->refMap[ct->stackTop - 1] == 0) tarvosaException_throwOutOfMemoryError(ct);
    addPairWithTop(ct, r, key);
  }
}

// -Dkey=value, -Dkey (the empty string): the -D arguments that the launcher's parser took, never
// the value of another option.
static void addDefineArguments(TarvosaThreadContext* ct, PropertyResult* r) {
  TarvosaVMData* vm = ct->vm;
  for (int32_t i = 0; i < vm->propertyDefineCount; i++) {
    const char* key = vm->propertyDefines[i];
    const char* equals = strchr(key, '=');
    char name[PATH_BYTES];
    size_t length = equals == NULL ? strlen(key) : static_cast<size_t>(equals - key);
    if (length >= sizeof name) continue;
    memcpy(name, key, length);
    name[length] = '\0';
    addPair(ct, r, name, equals == NULL ? "" : equals + 1);
  }
}

extern "C" TarvosaObject Tar_java_lang_System_nativeGetUserDefinedProperties(
    TarvosaThreadContext* ct) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  PropertyResult result;
  beginResult(ct, &result);
  for (int32_t i = 0; i < config.propertyCount; i++)
    addPair(ct, &result, config.propertyNames[i], config.propertyValues[i]);
  addEnvironmentMappings(ct, &result);
  addDefineArguments(ct, &result);
  char maxDirect[24];
  // The whole 64-bit size: a 64-bit process may allow more than 2 GB.
  snprintf(maxDirect, sizeof maxDirect, "%lld", static_cast<long long>(config.maxDirectMemorySize));
  addPair(ct, &result, "sun.nio.MaxDirectMemorySize", maxDirect);
  return endResult(ct, &result);
}
