// Where classes outside the image come from: the VM home, the boot class path and the
// application class path, written into the VM record by the set-up. Lists use ':' between
// entries and '/' inside them; empty class-path components are dropped, never read as ".".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/vm.h"

// The class library's archives beside the first default entry, each used when it exists.
static const char* const EXTRA_ARCHIVES[] = {"jce.jar", "charsets.jar", "jsse.jar",
                                             "resources.jar"};
// A home's build output, tried when the home itself gives no boot class path.
static const char TARGET_SUBDIRECTORY[] = "target/linux-x86_64";
// Main classes of the VM's own tools: they read the home and the class path like a launcher.
static const char VM_CLASS_PREFIX[] = "tarvosa/";

// The limit shown is one below the buffer size because the terminator takes a byte. This only
// prints; each caller picks its own error result.
static void reportLongPath(const char* first, const char* second) {
  fprintf(stderr, "** ERROR tarvosavm: path longer than %d bytes: '%s%s'\n", TARVOSA_PATH_BYTES - 1,
          first, second);
}

// Appends part and its separator to path (NULL part: nothing); 0 when it does not fit.
static int32_t appendPart(char* path, size_t* used, const char* part) {
  if (part == NULL) return 1;
  size_t length = strlen(part);
  // The first part gets no separator, so an absolute directory keeps its form and a relative one
  // stays relative.
  size_t separator = *used != 0 ? 1 : 0;
  // Equality is refused too, which keeps a byte for the terminator. With "/home" in path, "lib"
  // needs 5 + 1 + 3 = 9 characters and so a buffer of at least 10 bytes.
  if (*used + separator + length >= static_cast<size_t>(TARVOSA_PATH_BYTES)) return 0;
  if (separator) path[(*used)++] = TARVOSA_FILE_SEPARATOR;
  memcpy(path + *used, part, length + 1);
  *used += length;
  return 1;
}

// Appends text to buffer (NULL: counts only) after a separator when *length is not 0.
static void appendListEntry(char* buffer, int64_t size, int64_t* length, const char* text) {
  int64_t textLength = static_cast<int64_t>(strlen(text));
  int64_t separator = *length != 0 ? 1 : 0;
  // An entry that does not fit is left out whole but still counted below. *length is then at least
  // size, so no later entry is written either, and the count is the same with or without a buffer.
  if (buffer != NULL && *length + separator + textLength < size) {
    if (separator) buffer[*length] = TARVOSA_PATH_SEPARATOR;
    memcpy(buffer + *length + separator, text, static_cast<size_t>(textLength) + 1);
  }
  *length += separator + textLength;
}

// Returns 1 when the entry was added, 0 when it was skipped (no file name, or a required file that
// is absent) and -1 when the joined path is too long, which has then been reported.
int32_t tarvosaVM_addClassPathEntry(char* buffer, const char* directory, const char* subdirectory,
                                    const char* fileName, int64_t size, int64_t* length,
                                    int32_t mustExist) {
  if (fileName == NULL) return 0;
  char entry[TARVOSA_PATH_BYTES];
  size_t used = 0;
  entry[0] = '\0';
  if (!appendPart(entry, &used, directory) || !appendPart(entry, &used, subdirectory) ||
      !appendPart(entry, &used, fileName)) {
    reportLongPath(directory != NULL ? directory : "", "/...");
    return -1;
  }
  if (mustExist && tarvosaOS_fileExists(entry) != 1) return 0;
  appendListEntry(buffer, size, length, entry);
  return 1;
}

// The default entries of a home: lib/rt.jar, else classes, else rt.jar, then the archives.
static int32_t composeHomeEntries(const char* home, char* buffer, int64_t size, int64_t* length) {
  // Only a 0 moves on to the next alternative. A -1 passes through both tests and ends the
  // composition below.
  int32_t added = tarvosaVM_addClassPathEntry(buffer, home, "lib", "rt.jar", size, length, 1);
  if (added == 0)
    added = tarvosaVM_addClassPathEntry(buffer, home, NULL, "classes", size, length, 1);
  if (added == 0)
    added = tarvosaVM_addClassPathEntry(buffer, home, NULL, "rt.jar", size, length, 1);
  if (added < 0) return 0;
  // The archives are tried even when none of the three main entries exists. A missing one adds
  // nothing, so a home without any of these files still succeeds, with no entries.
  for (const char* archive : EXTRA_ARCHIVES) {
    if (tarvosaVM_addClassPathEntry(buffer, home, "lib", archive, size, length, 1) < 0) return 0;
  }
  return 1;
}

// Joins the prepended list, the middle part and the appended list in that order, and returns the
// length without terminator, or -1 for an overlong path. A NULL buffer only measures. A home takes
// the place of options->bootClassPath, so a caller that wants the option passes a NULL home.
int64_t tarvosaVM_composeBootClassPath(const TarvosaLauncherOptions* options, const char* home,
                                       char* buffer, int64_t size) {
  int64_t length = 0;
  // With no entry at all nothing else writes to the buffer, so it has to be a valid empty string
  // from the start.
  if (buffer != NULL && size > 0) buffer[0] = '\0';
  if (options->bootClassPathPrepend != NULL)
    appendListEntry(buffer, size, &length, options->bootClassPathPrepend);
  if (home != NULL) {
    if (!composeHomeEntries(home, buffer, size, &length)) return -1;
  } else if (options->bootClassPath != NULL) {
    appendListEntry(buffer, size, &length, options->bootClassPath);
  }
  if (options->bootClassPathAppend != NULL)
    appendListEntry(buffer, size, &length, options->bootClassPathAppend);
  return length;
}

// Runs the same composition twice, first to measure and then to fill. A prepended "a.jar" and an
// appended "b.jar" alone measure 5 + 1 + 5 = 11, so 12 bytes are allocated. *error is written only
// when the result is NULL.
char* tarvosaVM_buildBootClassPath(TarvosaVMData* vm, const TarvosaLauncherOptions* options,
                                   const char* home, int32_t* error) {
  int64_t length = tarvosaVM_composeBootClassPath(options, home, NULL, 0);
  if (length < 0) {
    *error = TARVOSA_ERROR_INVALID_ARGUMENT;
    return NULL;
  }
  char* text = static_cast<char*>(tarvosaVM_setupAlloc(vm, length + 1));
  if (text == NULL) {
    *error = TARVOSA_ERROR_OUT_OF_MEMORY;
    return NULL;
  }
  // The files are looked up again here. If one has appeared since the measuring pass, the size
  // check in appendListEntry keeps the text inside the block.
  tarvosaVM_composeBootClassPath(options, home, text, length + 1);
  return text;
}

// Turns ":a::b:" into "a:b". The result is never longer than the list, so one block of the list's
// size is enough. The caller releases it with tarvosaResources_free; NULL means the allocation
// failed.
char* tarvosaVM_dropEmptyPathComponents(const char* list) {
  size_t size = strlen(list) + 1;
  char* result = static_cast<char*>(tarvosaResources_malloc(size, "VM", __LINE__));
  if (result == NULL) return NULL;
  size_t used = 0;
  for (const char* p = list; *p != '\0';) {
    const char* end = strchr(p, TARVOSA_PATH_SEPARATOR);
    size_t length = end != NULL ? static_cast<size_t>(end - p) : strlen(p);
    if (length != 0) {
      // Writing the separator before a component, and only after an earlier one was kept, leaves
      // none at either end.
      if (used != 0) result[used++] = TARVOSA_PATH_SEPARATOR;
      memcpy(result + used, p, length);
      used += length;
    }
    p += length;
    // Stepping over the separator is what moves the loop on at an empty component, where length is
    // 0.
    if (*p == TARVOSA_PATH_SEPARATOR) p++;
  }
  result[used] = '\0';
  return result;
}

// A copy of text in set-up memory; NULL stays NULL.
static char* setupString(TarvosaVMData* vm, const char* text) {
  // NULL comes back both for a NULL text and for a failed allocation, so a caller that allows NULL
  // input has to check text as well.
  if (text == NULL) return NULL;
  size_t size = strlen(text) + 1;
  char* copy = static_cast<char*>(tarvosaVM_setupAlloc(vm, static_cast<int64_t>(size)));
  if (copy != NULL) memcpy(copy, text, size);
  return copy;
}

// The home a VM tool runs from: TARVOSA, else the parent of the executable's directory.
static int32_t homeCandidate(const char* programPath, char* home) {
  // An empty variable counts as unset. home must hold TARVOSA_PATH_BYTES bytes, since both copies
  // into it rely on that size.
  const char* variable = getenv("TARVOSA");
  if (variable != NULL && variable[0] != '\0') {
    if (strlen(variable) >= static_cast<size_t>(TARVOSA_PATH_BYTES)) {
      reportLongPath(variable, "");
      return 0;
    }
    strcpy(home, variable);
    return 1;
  }
  char parent[TARVOSA_PATH_BYTES];
  // For "/opt/vm/bin/tool" the last slash is at index 11, which gives "/opt/vm/bin/.." as the
  // parent to resolve.
  const char* slash = strrchr(programPath, TARVOSA_FILE_SEPARATOR);
  size_t directory = slash != NULL ? static_cast<size_t>(slash - programPath) : 0;
  int written = slash != NULL
                    ? snprintf(parent, sizeof parent, "%.*s/..", (int)directory, programPath)
                    : snprintf(parent, sizeof parent, "%s", programPath);
  if (written < 0 || written >= TARVOSA_PATH_BYTES) {
    reportLongPath(programPath, "/..");
    return 0;
  }
  // When no full path can be had, the unresolved form serves as the home instead of failing the
  // start.
  if (tarvosaOS_getFullPath(parent, home, TARVOSA_PATH_BYTES) == NULL) strcpy(home, parent);
  return 1;
}

// The class path of a launcher: -jar, -cp, CLASSPATH (decoded as the arguments are), else ".";
// empty components dropped.
static char* launcherClassPath(TarvosaVMData* vm, const TarvosaLauncherOptions* options) {
  // CLASSPATH counts only when neither option is given. An empty -cp is still a choice: it hides
  // the variable and ends up as ".".
  const char* chosen = options->jarFile != NULL ? options->jarFile : options->classPath;
  char* decoded = NULL;
  if (chosen == NULL && getenv("CLASSPATH") != NULL) {
    decoded = tarvosaOS_decodeArgument(getenv("CLASSPATH"));
    chosen = decoded != NULL ? decoded : getenv("CLASSPATH");
  }
  char* compact = tarvosaVM_dropEmptyPathComponents(chosen != NULL ? chosen : "");
  // decoded may be what chosen points to, so it is freed only after the compacted copy has been
  // made.
  free(decoded);
  if (compact == NULL) return NULL;
  // A list of nothing but separators, such as "::", compacts to an empty string and is replaced by
  // "." as a whole.
  char* result = setupString(vm, compact[0] != '\0' ? compact : ".");
  tarvosaResources_free(compact);
  return result;
}

// The boot class path of a launcher: the options alone, else the executable's home, else the
// build output of the candidate home.
static char* launcherBootClassPath(TarvosaVMData* vm, const TarvosaLauncherOptions* options,
                                   const char* candidate, int32_t* error) {
  // Read through the VM record, so tarvosaVM_setupClassPaths must have stored it before this call.
  const char* executableHome = vm->executableHome;
  // A NULL home makes the composition use the options alone: either a boot class path was given,
  // or there is no home to search.
  if (options->bootClassPath != NULL || (candidate[0] == '\0' && executableHome[0] == '\0'))
    return tarvosaVM_buildBootClassPath(vm, options, NULL, error);
  char target[TARVOSA_PATH_BYTES];
  const char* home = executableHome;
  // With only a candidate home known, the first try is the build output relative to the current
  // directory.
  if (home[0] == '\0') {
    snprintf(target, sizeof target, "%s", TARGET_SUBDIRECTORY);
    home = target;
  }
  char* path = tarvosaVM_buildBootClassPath(vm, options, home, error);
  // Any text ends the search, even if it came only from the prepended or appended list. The
  // candidate's build output is tried only for a wholly empty path.
  if (path == NULL || path[0] != '\0' || candidate[0] == '\0') return path;
  // home may still point into target. Overwriting it is possible because path has already been
  // composed from it.
  int written = snprintf(target, sizeof target, "%s/%s", candidate, TARGET_SUBDIRECTORY);
  if (written >= TARVOSA_PATH_BYTES) {
    reportLongPath(candidate, "/target");
    *error = TARVOSA_ERROR_INVALID_ARGUMENT;
    return NULL;
  }
  return tarvosaVM_buildBootClassPath(vm, options, target, error);
}

// Works in two modes. A main class outside tarvosa/ uses the options alone: no home is recorded
// and CLASSPATH is not read. A VM tool, or a configuration without a main class, goes through the
// launcher functions. Returns 0 or a VM error.
int32_t tarvosaVM_setupClassPaths(TarvosaVMData* vm, const TarvosaLauncherOptions* options,
                                  const char* programPath, const TarvosaBuilderConfig* config) {
  char buffer[TARVOSA_PATH_BYTES];
  tarvosaOS_getVMHome(programPath, buffer, sizeof buffer);
  // Copied before anything else because launcherBootClassPath reads it from vm, and because buffer
  // is reused for the candidate home below.
  vm->executableHome = setupString(vm, buffer);
  if (vm->executableHome == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
  int32_t error = 0;
  char* home = NULL;
  const char* classPath = NULL;
  char* bootClassPath = NULL;
  const char* mainClass = config->mainClass;
  if (mainClass != NULL && strncmp(mainClass, VM_CLASS_PREFIX, strlen(VM_CLASS_PREFIX)) != 0) {
    classPath = options->classPath;
    bootClassPath = tarvosaVM_buildBootClassPath(vm, options, NULL, &error);
  } else {
    if (!homeCandidate(programPath, buffer)) return TARVOSA_ERROR_INVALID_ARGUMENT;
    home = setupString(vm, buffer);
    classPath = launcherClassPath(vm, options);
    if (home == NULL || classPath == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
    bootClassPath = launcherBootClassPath(vm, options, home, &error);
  }
  if (bootClassPath == NULL) return error;
  // With an argument parser, a missing class path is stored as an empty string rather than NULL.
  if (classPath == NULL && config->argParser != NULL) classPath = "";
  vm->vmHome = home;
  vm->classPath = setupString(vm, classPath);
  vm->bootClassPath = bootClassPath;
  // A NULL class path is a valid outcome here; only a copy that failed is an error.
  if (classPath != NULL && vm->classPath == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
  // Comes last because it extends the vm->classPath stored above.
  return tarvosaVM_addJavaAgentsToClassPath(vm);
}

// The class library's data files a home's lib/ holds, found by path at their first use.
static const char* const HOME_DATA_FILES[] = {"lib/currency.data", "lib/tzdb.dat",
                                              "lib/security/java.security"};

// Only warns, in one message that lists all files found missing, and lets the start go on.
void tarvosaVM_checkHomeData(const char* home) {
  char missing[TARVOSA_PATH_BYTES] = "";
  size_t used = 0;
  for (const char* file : HOME_DATA_FILES) {
    char path[TARVOSA_PATH_BYTES];
    int written = snprintf(path, sizeof path, "%s/%s", home, file);
    // A path too long to build is passed over, not counted as missing.
    if (written < 0 || written >= TARVOSA_PATH_BYTES || tarvosaOS_fileExists(path)) continue;
    written = snprintf(missing + used, sizeof missing - used, "%s%s", used > 0 ? ", " : "", file);
    if (written > 0) used += static_cast<size_t>(written);
  }
  if (used == 0) return;
  fprintf(stderr,
          "** WARNING: java.home %s has no %s: currencies, number formats, time zones and "
          "security providers fail at their first use. Keep the executable in the bin/ beside "
          "its lib/, or set TARVOSA to the directory that holds lib/.\n",
          home, missing);
}

// Puts the agents' archives behind the application's entries, in list order. Each call appends
// them to the current vm->classPath, so a second call would list them twice.
int32_t tarvosaVM_addJavaAgentsToClassPath(TarvosaVMData* vm) {
  if (vm->agents == NULL) return 0;
  size_t size = vm->classPath != NULL ? strlen(vm->classPath) : 0;
  for (TarvosaJavaAgent* agent = vm->agents; agent != NULL; agent = agent->next)
    size += strlen(agent->jarPath) + 1;
  // The loop counted one separator per agent and this adds the terminator: "a.jar" with agent
  // "b.jar" gives 5 + 6 + 1 = 12 bytes for 11 characters. Without a class path one byte stays
  // spare.
  size += 1;
  char* extended = static_cast<char*>(tarvosaResources_malloc(size, "VM", __LINE__));
  if (extended == NULL) {
    fprintf(stderr, "** ERROR tarvosavm: Unable to allocate %d bytes to add Java agents",
            static_cast<int32_t>(size));
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  int64_t length = 0;
  extended[0] = '\0';
  if (vm->classPath != NULL)
    appendListEntry(extended, static_cast<int64_t>(size), &length, vm->classPath);
  for (TarvosaJavaAgent* agent = vm->agents; agent != NULL; agent = agent->next) {
    appendListEntry(extended, static_cast<int64_t>(size), &length, agent->jarPath);
  }
  vm->classPath = extended;
  return 0;
}
