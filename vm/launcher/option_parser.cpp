// The launcher's command-line parser: the options of a Java launcher into a
// TarvosaLauncherOptions record, up to the main class (or jar) whose arguments follow; and the
// version, usage and help texts. It changes no VM state; every error is one message on stderr.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "tarvosa/error.h"
#include "tarvosa/launcher.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/version.h"

static const char PARSE_ARGS_SITE[] = "PARSE_ARGS";
// Room for a -D name checked against the fixed properties, with its NUL.
constexpr size_t PROPERTY_NAME_BYTES = 100;
constexpr int32_t STDOUT_HANDLE = 1;
constexpr int32_t STDERR_HANDLE = 2;


// ---- Texts ------------------------------------------------------------------------------------

void tarvosaVM_printVersion() {
  static int printed = 0;
  if (printed) return;
  printed = 1;
  fprintf(stderr, "java version \"%s\"\n", TARVOSA_CLASS_LIBRARY_VERSION);
  fprintf(stderr, "Tarvosa Virtual Machine Version %s Release %s (build %s)\n", TARVOSA_VERSION,
          TARVOSA_RELEASE, TARVOSA_COMMIT);
}

void tarvosaVM_printSizeDefault(const char* label, int64_t size) {
  static const char* const UNITS[] = {"EB", "PB", "TB", "GB", "MB", "KB"};
  for (int i = 0; size > 0 && i < 6; i++) {
    int64_t unit = int64_t{1} << (10 * (6 - i));
    if (size % unit == 0) {
      printf("%s, default: %lld %s\n", label, (long long)(size / unit), UNITS[i]);
      return;
    }
  }
  printf("%s, default: %lld %s\n", label, (long long)size, "bytes");
}

void tarvosaVM_printOptionsHelp() {
  static const char* const LINES[] = {
      "Options of TarvosaVM:",
      "  -classpath <classpath> or -cp <classpath>",
      "                set search paths for class files",
      "  -D<name>=<value>",
      "                set system property",
      "  -version      print version of TarvosaVM and exit",
      "  -showversion  print version of TarvosaVM and continue",
      "  -help/-?      print this help",
      "  -xhelp/-X     print help to extended options",
      "  -ea/-enableassertions",
      "                enable assertions for application classes",
      "  -da/-disableassertions",
      "                disable assertions for application classes",
      "  -esa/-enablesystemassertions",
      "                enable assertions for system classes",
      "  -dsa/-disablesystemassertions",
      "                disable assertions for system classes",
      "  -verbose[:class]",
      "                enable verbose output, currently only 'class' option",
      "                for tracing of class loading is supported",
      "  -agentlib:<libname>[=<options>]",
      "                load native agent library <libname>,",
      "                set <libname> to 'BuiltInAgent' to select the orvel agent",
      "                see also -agentlib:BuiltInAgent=help",
      "  -javaagent:<jarpath>[=<options>]",
      "                load the Java agent located at <jarpath> and pass",
      "                it the <options> argument",
  };
  for (const char* line : LINES) printf("%s\n", line);
}

void tarvosaVM_printExtendedOptionsHelp(const TarvosaBuilderConfig* config) {
  printf(
      "Extended options of TarvosaVM:\n"
      "  -Xbootclasspath:<bootclasspath>\n"
      "                  set bootstrap search paths for class files\n"
      "  -Xbootclasspath/a:<bootclasspath>\n"
      "                  append to end of bootstrap class path\n"
      "  -Xbootclasspath/p:<bootclasspath>\n"
      "                  prepend in front of bootstrap class path\n");
  tarvosaVM_printSizeDefault("  -Xms/-ms<size>  set initial Java heap size", config->heapSize);
  tarvosaVM_printSizeDefault("  -Xmx/-mx<size>  set maximum Java heap size", config->maxHeapSize);
  tarvosaVM_printSizeDefault("  -Xmi/-mi<size>  set heap size increment",
                             config->heapSizeIncrement);
  printf("  -Xss/-ss<size>  set stack size (native and interpreter)\n");
  tarvosaVM_printSizeDefault("  -Xjs/-js<size>  set interpreter stack size", config->javaStackSize);
  tarvosaVM_printSizeDefault("  -Xns/-ns<size>  set native stack size", config->nativeStackSize);
  printf(
      "  -Xprof          collect simple profile sample\n"
      "  -Xcheck:jni     enable additional checks in the JNI interface,\n"
      "                  the VM is terminated when severe errors are detected\n"
      "  -Xmixed         ignored (for compatibility only)\n"
      "  -Xint           ignored (for compatibility only)\n"
      "  -Xbatch         ignored (for compatibility only)\n"
      "  -Xcomp          ignored (for compatibility only)\n"
      "  -XshowSettings[:all|:vm|:properties|:locale]\n"
      "                  show all, vm related, property or locale related settings and "
      "continue\n"
      "  -XX:+DisplayVMOutputToStderr\n"
      "                  redirect output of -verbose[:class] to stderr\n"
      "  -XX:+DisplayVMOutputToStdout\n"
      "                  redirect output of -verbose[:class] to stdout (default)\n"
      "  -XX:MaxDirectMemorySize=<size>\n"
      "                  set the maximum total size of memory available for direct buffers\n");
}

static const char* boolText(int32_t value) { return value ? "true" : "false"; }

static void printSizeVariable(const char* name, const char* label, int64_t size) {
  if (name == NULL) return;
  printf("  %-30s", name);
  tarvosaVM_printSizeDefault(label, size);
}

static void printIntVariable(const char* name, const char* text, int32_t value) {
  if (name != NULL) printf("  %-30s: %s, default: %d\n", name, text, value);
}

void tarvosaVM_printEnvironmentHelp(const TarvosaBuilderConfig* c) {
  printf("Environment variables used by TarvosaVM:\n\n");
  printf("  CLASSPATH                     : pathlist to search for class files\n");
  if (c->schedulingModeFromEnv != NULL)
    printf("  %-30s: select native thread scheduling mode:\n", c->schedulingModeFromEnv);
  printSizeVariable(c->heapSizeFromEnv, ": heap size", c->heapSize);
  printSizeVariable(c->maxHeapSizeFromEnv, ": max heap size", c->maxHeapSize);
  printSizeVariable(c->heapSizeIncrementFromEnv, ": heap size increment", c->heapSizeIncrement);
  printSizeVariable(c->javaStackSizeFromEnv, ": Java stack size", c->javaStackSize);
  printSizeVariable(c->nativeStackSizeFromEnv, ": native stack size", c->nativeStackSize);
  if (c->lockMemoryFromEnv != NULL)
    printf("  %-30s: lock memory to RAM (true) or allow page faults (false), default: %s\n",
           c->lockMemoryFromEnv, boolText(c->lockMemory));
  printIntVariable(c->numThreadsFromEnv, "initial number of Java threads", c->numThreads);
  printIntVariable(c->maxNumThreadsFromEnv, "maximum number of Java threads", c->maxThreads);
  printIntVariable(c->numJniAttachableThreadsFromEnv,
                   "initial number of threads for JNI_AttachCurrentThread",
                   c->numJniAttachableThreads);
  printIntVariable(c->finalizerPriorityFromEnv, "finalizer thread priority", c->finalizerPriority);
  if (c->priorityMapFromEnv != NULL)
    printf("  %-30s: priority mapping of Java threads to native threads\n", c->priorityMapFromEnv);
  printIntVariable(c->timeSliceFromEnv, "time slicing for instances of java.lang.Thread",
                   c->timeSliceNs);
  printIntVariable(c->memoryAnalysisAccuracyFromEnv,
                   "accuracy of memory analysis in percent (0=off)", c->memoryAnalysisAccuracy);
  printIntVariable(c->gcWorkPerBlockFromEnv,
                   "GC work per block (0=dynamic, -1=stop-the-world, -2=atomic)",
                   c->gcWorkPerBlock);
  printIntVariable(c->preallocatedMemoryPercentageFromEnv,
                   "percentage of pre-allocated memory (0=off)", c->preallocatedMemoryPercentage);
  printSizeVariable(c->scopedMemorySizeFromEnv, ": size of scoped memory", c->scopedMemorySize);
  printSizeVariable(c->immortalMemorySizeFromEnv, ": size of immortal memory",
                    c->immortalMemorySize);
  if (c->lazyConstantStringsFromEnv != NULL)
    printf(
        "  %s: use lazy allocation of constant strings (true) or allocate all constant "
        "strings at load time (false), default: %s\n",
        c->lazyConstantStringsFromEnv, boolText(c->lazyConstantStrings));
  if (c->analyzeStacksFromEnv != NULL)
    printf("  %-30s: determine java and native stack usage (true), default: %s\n",
           c->analyzeStacksFromEnv, boolText(c->analyzeStacks));
}

// The usage lines with the program's name without its directory.
static void printUsageLines(const char* programName) {
  const char* slash = strrchr(programName, '/');
  const char* name = slash != NULL ? slash + 1 : programName;
  printf("Usage: %s      [<options>] [--] <class>   [args...]\n", name);
  printf("   or  %s -jar [<options>] [--] <jarfile> [args...]\n\n", name);
  tarvosaVM_printOptionsHelp();
  printf("\n");
}

void tarvosaVM_printUsage(const char* programName, const TarvosaBuilderConfig* config) {
  printUsageLines(programName);
  tarvosaVM_printEnvironmentHelp(config);
  fflush(stdout);
}

void tarvosaVM_printExtendedUsage(const TarvosaBuilderConfig* config, const char* programName) {
  printUsageLines(programName);
  tarvosaVM_printExtendedOptionsHelp(config);
  printf("\n");
  tarvosaVM_printEnvironmentHelp(config);
  fflush(stdout);
}

// ---- Single options ---------------------------------------------------------------------------

int32_t tarvosaVM_isFixedProperty(const char* name) {
  for (int32_t i = 0; i < tarvosaSystem_fixedPropertyCount; i++) {
    if (strcmp(name, tarvosaSystem_fixedProperties[i].name) == 0) return 1;
  }
  return 0;
}

// Warns on stdout when -Dname=value redefines a fixed VM property, and records the argument.
static int32_t defineProperty(const char* text, TarvosaLauncherOptions* options) {
  char name[PROPERTY_NAME_BYTES];
  snprintf(name, sizeof name, "%s", text);
  char* equals = strchr(name, '=');
  if (equals != NULL) {
    *equals = '\0';
    if (tarvosaVM_isFixedProperty(name)) {
      printf(
          "** WARNING tarvosavm: you are redefining the system property '%s', which defines "
          "a fixed VM characteristic and should therefore not be redefined.\n",
          name);
      fflush(stdout);
    }
  }
  if (options->defines == NULL) {
    size_t bytes = sizeof(const char*) * static_cast<size_t>(options->argc);
    options->defines =
        static_cast<const char**>(tarvosaResources_malloc(bytes, PARSE_ARGS_SITE, __LINE__));
    if (options->defines == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  options->defines[options->defineCount++] = text;
  return 0;
}

int32_t tarvosaVM_addJavaAgent(const char* text, TarvosaLauncherOptions* options) {
  const char* equals = strchr(text, '=');
  size_t jarLength = equals != NULL ? static_cast<size_t>(equals - text) : strlen(text);
  char* jarPath =
      static_cast<char*>(tarvosaResources_malloc(jarLength + 1, PARSE_ARGS_SITE, __LINE__));
  if (jarPath == NULL) {
    fprintf(stderr, equals != NULL
                        ? "** ERROR tarvosavm: Insufficient memory to allocat jarPath\n"
                        : "** ERROR tarvosavm: Insufficient memory to allocate jarPath\n");
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  memcpy(jarPath, text, jarLength);
  jarPath[jarLength] = '\0';
  char* agentOptions = NULL;
  if (equals != NULL && (agentOptions = tarvosaVM_copyArgument(equals + 1)) == NULL) {
    fprintf(stderr, "** ERROR tarvosavm: Insufficient memory to allocate options\n");
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  TarvosaJavaAgent* agent = static_cast<TarvosaJavaAgent*>(
      tarvosaResources_malloc(sizeof(TarvosaJavaAgent), PARSE_ARGS_SITE, __LINE__));
  if (agent == NULL) {
    fprintf(stderr, "** ERROR tarvosavm: Insufficient memory to add a Java agent\n");
    return TARVOSA_ERROR_OUT_OF_MEMORY;
  }
  agent->jarPath = jarPath;
  agent->options = agentOptions;
  agent->next = options->javaAgents;
  options->javaAgents = agent;
  return 0;
}

int32_t tarvosaVM_parseJavaAgentOption(const char* text, TarvosaLauncherOptions* options) {
  if (text[0] == '\0') {
    fprintf(stderr, "** ERROR tarvosavm: Java agent argument is empty\n");
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  return tarvosaVM_addJavaAgent(text, options);
}

// A native agent (-agentlib:, -Xrunjdwp:): no agent library and no tool interface are built
// into this VM, so asking for one ends the start rather than running without it.
static int32_t addAgentOption(const char* argument) {
  fprintf(stderr,
          "** ERROR tarvosavm: option '%s': native agents and the debug agent are not available "
          "in this VM\n",
          argument);
  return TARVOSA_ERROR_INVALID_ARGUMENT;
}

// Which size fields an option sets.
enum SizeTarget { HEAP, MAX_HEAP, HEAP_INCREMENT, ALL_STACKS, JAVA_STACK, NATIVE_STACK };

struct SizeOption {
  const char* prefix;
  SizeTarget target;
};

static const SizeOption SIZE_OPTIONS[] = {
    {"-Xms", HEAP},       {"-Xmx", MAX_HEAP},   {"-Xmi", HEAP_INCREMENT},
    {"-Xss", ALL_STACKS}, {"-Xjs", JAVA_STACK}, {"-Xns", NATIVE_STACK},
    {"-ms", HEAP},        {"-mx", MAX_HEAP},    {"-mi", HEAP_INCREMENT},
    {"-ss", ALL_STACKS},  {"-js", JAVA_STACK},  {"-ns", NATIVE_STACK},
};

// A heap or stack size; sizes of zero or below cannot run and are refused here.
static int32_t parseSizeOption(const char* argument, const SizeOption* option,
                               TarvosaLauncherOptions* options) {
  int32_t failed = 0;
  const char* text = argument + strlen(option->prefix);
  int64_t size = tarvosaVM_parseSize(text, &failed);
  if (failed) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< could not be parsed\n", argument);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  if (size <= 0) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< needs a size above zero\n", argument);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  int32_t size32 = tarvosaVM_saturate32(size);
  switch (option->target) {
    case HEAP:
      options->heapSize = size;
      break;
    case MAX_HEAP:
      options->maxHeapSize = size;
      break;
    case HEAP_INCREMENT:
      options->heapSizeIncrement = size;
      break;
    case ALL_STACKS:
      options->stackSize = size32;
      options->nativeStackSize = size32;
      options->javaStackSize = size32;
      break;
    case JAVA_STACK:
      options->javaStackSize = size32;
      break;
    case NATIVE_STACK:
      options->nativeStackSize = size32;
      break;
  }
  return 0;
}

// ---- -XX options ------------------------------------------------------------------------------

// What the -XX options remember across arguments.
struct XXState {
  int32_t diagnosticUnlocked;
  int32_t ignoreUnrecognized;
  const char* unrecognized;  // the first unrecognised option
};

enum SignRule { SIGN_EXPECTED, SIGN_NONE, SIGN_UNCHECKED };

// The size after "=" of -XX:name=size into *out; an error text or NULL.
static const char* xxSize(const char* rest, const char* argument, int64_t* out, int32_t* error) {
  if (rest[0] != '=' || rest[1] == '\0') return "missing argument";
  int32_t failed = 0;
  *out = tarvosaVM_parseSize(rest + 1, &failed);
  if (failed) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< could not be parsed\n", argument);
    *error = TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  return NULL;
}

static int32_t parseXXOption(const char* argument, XXState* state,
                             TarvosaLauncherOptions* options) {
  const char* name = argument + 4;
  char sign = (name[0] == '+' || name[0] == '-') ? name[0] : '\0';
  if (sign != '\0') name++;
  const char* warning = NULL;
  const char* errorText = NULL;
  int32_t error = 0;
  SignRule rule = SIGN_EXPECTED;
  const char* unlockNeeded = "requires '-XX:+UnlockDiagnosticVMOptions'";
  if (strcmp(name, "AggressiveOpts") == 0) {
  } else if (strcmp(name, "DisableExplicitGC") == 0 || strcmp(name, "ShowMessageBoxOnError") == 0 ||
             strcmp(name, "TraceClassLoading") == 0) {
    if (sign == '+') warning = "is ignored";
  } else if (strcmp(name, "UnlockDiagnosticVMOptions") == 0) {
    state->diagnosticUnlocked = sign == '+';
  } else if (strcmp(name, "UseSerialGC") == 0) {
    if (sign == '+') warning = "is ignored, only parallel GC supported";
  } else if (strcmp(name, "UseTLAB") == 0) {
    if (sign != '+') warning = "is ignored, always using thread local allocation";
  } else if (strcmp(name, "UseVMInterruptibleIO") == 0) {
    warning = "is obsolete and will be removed in the future";
  } else if (strcmp(name, "VerifyMethodHandles") == 0) {
    if (!state->diagnosticUnlocked) errorText = unlockNeeded;
  } else if (strncmp(name, "ScavengeRootsInCode", 19) == 0) {
    rule = SIGN_NONE;
    const char* rest = name + 19;
    if (rest[0] != '=' || rest[1] < '0' || rest[1] > '2' || rest[2] != '\0')
      errorText = "requires argument 0, 1, or 2";
    if (!state->diagnosticUnlocked) errorText = unlockNeeded;
  } else if (strcmp(name, "DisplayVMOutputToStderr") == 0) {
    if (sign == '+') options->vmOutput = STDERR_HANDLE;
  } else if (strcmp(name, "DisplayVMOutputToStdout") == 0) {
    if (sign == '+') options->vmOutput = STDOUT_HANDLE;
  } else if (strncmp(name, "MaxDirectMemorySize", 19) == 0) {
    rule = SIGN_NONE;
    errorText = xxSize(name + 19, argument, &options->maxDirectMemorySize, &error);
  } else if (strncmp(name, "MaxPermSize", 11) == 0) {
    rule = SIGN_UNCHECKED;
    int64_t ignored = 0;
    errorText = xxSize(name + 11, argument, &ignored, &error);
    if (errorText == NULL) warning = "is ignored, there is no permanent generation in Tarvosa's GC";
  } else if (strcmp(name, "IgnoreUnrecognizedVMOptions") == 0) {
    state->ignoreUnrecognized = sign == '+';
  } else {
    if (state->unrecognized == NULL) state->unrecognized = argument;
    return 0;
  }
  if (error != 0) return error;
  if (rule == SIGN_EXPECTED && sign == '\0') errorText = "is missing +/- setting";
  if (rule == SIGN_NONE && sign != '\0') errorText = "has unexpected +/- setting";
  if (warning != NULL) fprintf(stderr, "** WARNING tarvosavm: option '%s' %s.\n", name, warning);
  if (errorText == NULL) return 0;
  fprintf(stderr, "** ERROR tarvosavm: option '%s' %s.\n", name, errorText);
  return TARVOSA_ERROR_INVALID_ARGUMENT;
}

// ---- The parser ---------------------------------------------------------------------------------

static int32_t startsWith(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

static int32_t isOneOf(const char* text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (strcmp(text, name) == 0) return 1;
  }
  return 0;
}

// Options whose value is the next argument or follows "=" or ":" in the same argument.
struct ValueOption {
  const char* name;
  const char* reportedName;
  size_t field;  // offset of the const char* field in TarvosaLauncherOptions
};

static const ValueOption VALUE_OPTIONS[] = {
    {"-classpath", "-classpath", offsetof(TarvosaLauncherOptions, classPath)},
    {"-cp", "-classpath", offsetof(TarvosaLauncherOptions, classPath)},
    {"-Xbootclasspath", "-Xbootclasspath", offsetof(TarvosaLauncherOptions, bootClassPath)},
    {"-Xbootclasspath/a", "-Xbootclasspath/a",
     offsetof(TarvosaLauncherOptions, bootClassPathAppend)},
    {"-Xbootclasspath/p", "-Xbootclasspath/p",
     offsetof(TarvosaLauncherOptions, bootClassPathPrepend)},
};

static const char** valueField(TarvosaLauncherOptions* options, const ValueOption* option) {
  return reinterpret_cast<const char**>(reinterpret_cast<char*>(options) + option->field);
}

// A value option at argv[*index]: 1 handled (the index moved past its value), 0 not this
// kind, -1 the value is missing. -classpath takes "=", the boot options ":" or "=".
static int32_t takeValueOption(TarvosaLauncherOptions* options, int32_t* index) {
  const char* argument = options->argv[*index];
  for (const ValueOption& option : VALUE_OPTIONS) {
    size_t length = strlen(option.name);
    if (strncmp(argument, option.name, length) != 0) continue;
    char next = argument[length];
    int32_t boot = option.name[1] == 'X';
    if (next == '=' || (boot && next == ':')) {
      *valueField(options, &option) = argument + length + 1;
      return 1;
    }
    if (next != '\0') continue;
    if (*index + 1 >= options->argc) {
      fprintf(stderr, "** ERROR tarvosavm: no value given for option '%s'!\n", option.reportedName);
      return -1;
    }
    *valueField(options, &option) = options->argv[++*index];
    return 1;
  }
  return 0;
}

// Options that only set a flag or print a warning: 1 when argument was one of them.
static int32_t takeFlagOption(const char* argument, TarvosaLauncherOptions* options) {
  if (isOneOf(argument, {"-Xnoagent", "-Xmixed", "-Xint", "-Xbatch", "-Xcomp", "-Xshare:off"}))
    return 1;
  if (strcmp(argument, "-Xdebug") == 0) {
    printf("** WARNING tarvosavm: option '-Xdebug' is deprecated, use '-agentlib:' instead\n");
    fflush(stdout);
  } else if (startsWith(argument, "-verbose")) {
    const char* rest = argument + 8;
    if (rest[0] == '\0' || strcmp(rest, ":class") == 0)
      options->verboseFlags |= TARVOSA_VERBOSE_CLASS;
    else if (strcmp(rest, ":gc") == 0) options->verboseFlags |= TARVOSA_VERBOSE_GC;
    else if (strcmp(rest, ":jni") == 0) options->verboseFlags |= TARVOSA_VERBOSE_JNI;
  } else if (startsWith(argument, "-Xcheck:")) {
    if (strcmp(argument + 8, "jni") == 0) options->checkJNI = 1;
  } else if (strcmp(argument, "-Xprof") == 0) {
    options->profile = 1;
  } else if (isOneOf(argument, {"-enableassertions", "-ea", "-disableassertions", "-da"}) ||
             startsWith(argument, "-enableassertions:") || startsWith(argument, "-ea:") ||
             startsWith(argument, "-disableassertions:") || startsWith(argument, "-da:")) {
    options->enableAssertions = argument[1] == 'e';
  } else if (isOneOf(argument,
                     {"-enablesystemassertions", "-esa", "-disablesystemassertions", "-dsa"})) {
    options->enableSystemAssertions = argument[1] == 'e';
  } else if (isOneOf(argument, {"-Xshare:on", "-Xshare:auto", "-Xshare:dump"})) {
    fprintf(stderr, "** WARNING tarvosavm: '%s' ignored, class sharing not supported\n", argument);
  } else if (strcmp(argument, "-XshowSettings") == 0 || startsWith(argument, "-XshowSettings:")) {
    options->showSettings = argument;
  } else if (isOneOf(argument, {"-verify", "-Xverify:all", "-verifyremote", "-Xverify:remote"})) {
    fprintf(stderr, "** WARNING tarvosavm: '%s' classfile verification not fully supported\n",
            argument);
    if (strstr(argument, "remote") != NULL) options->verifyRemote = 1;
    else options->verifyAll = 1;
  } else if (isOneOf(argument, {"-noverify", "-Xverify:none"})) {
    options->verifyAll = 0;
    options->verifyRemote = 0;
  } else {
    return 0;
  }
  return 1;
}

// What an option asks of the parse loop.
enum Outcome { NEXT, RETURN_OK, STOP };

// One option at argv[*index]; *error receives a VM error, *outcome what the loop does next.
static Outcome takeOption(const char* programName, TarvosaBuilderConfig* config,
                          TarvosaLauncherOptions* options, int32_t* index, XXState* xx,
                          int32_t* jar, int32_t* error) {
  const char* argument = options->argv[*index];
  if (strcmp(argument, "-showversion") == 0) {
    tarvosaVM_printVersion();
    fprintf(stderr, "\n");
    return NEXT;
  }
  if (isOneOf(argument, {"-help", "-?"})) {
    tarvosaVM_printUsage(programName, config);
    options->infoRequest = TARVOSA_INFO_HELP;
    return RETURN_OK;
  }
  if (strcmp(argument, "-version") == 0) {
    tarvosaVM_printVersion();
    options->infoRequest = TARVOSA_INFO_VERSION;
    return RETURN_OK;
  }
  if (isOneOf(argument, {"-xhelp", "-X"})) {
    tarvosaVM_printExtendedUsage(config, programName);
    options->infoRequest = TARVOSA_INFO_EXTENDED_HELP;
    return RETURN_OK;
  }
  int32_t taken = takeValueOption(options, index);
  if (taken != 0) {
    if (taken < 0) *error = TARVOSA_ERROR_INVALID_ARGUMENT;
    return NEXT;
  }
  if (startsWith(argument, "-D")) {
    *error = defineProperty(argument + 2, options);
  } else if (strcmp(argument, "-jar") == 0) {
    *jar = 1;
  } else if (startsWith(argument, "-javaagent:")) {
    *error = tarvosaVM_parseJavaAgentOption(argument + 11, options);
  } else if (startsWith(argument, "-agentlib:")) {
    *error = addAgentOption(argument);
  } else if (startsWith(argument, "-Xrunjdwp:")) {
    printf("** WARNING tarvosavm: option '-Xrunjdwp:' is deprecated, use '-agentlib:' instead\n");
    fflush(stdout);
    *error = addAgentOption(argument);
  } else if (startsWith(argument, "-XX:")) {
    *error = parseXXOption(argument, xx, options);
  } else if (strcmp(argument, "--") == 0) {
    return STOP;
  } else if (!takeFlagOption(argument, options)) {
    for (const SizeOption& option : SIZE_OPTIONS) {
      if (startsWith(argument, option.prefix)) {
        *error = parseSizeOption(argument, &option, options);
        return NEXT;
      }
    }
    if (xx->unrecognized == NULL) xx->unrecognized = argument;
  }
  return NEXT;
}

// The first argument that is no option: the jar after -jar, else the main class with '/'.
static int32_t takeMainArgument(const char* argument, int32_t jar,
                                TarvosaLauncherOptions* options) {
  if (jar) {
    options->jarFile = argument;
    return 0;
  }
  char* mainClass = tarvosaVM_copyArgument(argument);
  if (mainClass == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
  for (char* p = mainClass; *p != '\0'; p++) {
    if (*p == '.') *p = '/';
  }
  options->mainClass = mainClass;
  return 0;
}

int32_t tarvosaVM_parseLauncherOptions(const char* programName, TarvosaBuilderConfig* config,
                                       TarvosaLauncherOptions* options) {
  XXState xx = {0, 0, NULL};
  int32_t jar = 0;
  int32_t index = options->nextArg;
  for (; index < options->argc; index++) {
    const char* argument = options->argv[index];
    if (argument[0] != '-') {
      int32_t error = takeMainArgument(argument, jar, options);
      if (error != 0) return error;
      index++;
      break;
    }
    int32_t error = 0;
    Outcome outcome = takeOption(programName, config, options, &index, &xx, &jar, &error);
    if (error != 0) return error;
    if (outcome == RETURN_OK) return 0;
    if (outcome == STOP) {
      index++;
      break;
    }
  }
  options->nextArg = index;
  if (xx.unrecognized != NULL && !xx.ignoreUnrecognized) {
    fprintf(stderr, "** ERROR: unrecognized option '%s'\n", xx.unrecognized);
    tarvosaVM_printUsage(programName, config);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  return 0;
}
