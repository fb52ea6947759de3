// The launcher's command-line parser: the options of a Java launcher into a
// TarvosaLauncherOptions record, up to the main class (or jar) whose arguments follow; and the
// version, usage and help texts. One table of options serves the parser and the -help and -X
// texts. It changes no VM state; every error is one message on stderr.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/launcher.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/value_parse.h"
#include "tarvosa/version.h"

static const char PARSE_ARGS_SITE[] = "PARSE_ARGS";
// Room for a -D name checked against the fixed properties, with its NUL.
constexpr size_t PROPERTY_NAME_BYTES = 100;
constexpr int32_t STDOUT_HANDLE = 1;
constexpr int32_t STDERR_HANDLE = 2;
constexpr int32_t MAX_PERCENT = 100;

// ---- The option tables ------------------------------------------------------------------------

// How a name of an option matches an argument. Whole arguments are tried before prefixes, so that
// -Xmixed is no -Xmi size.
enum Match {
  EXACT,           // the whole argument
  EXACT_OR_COLON,  // the whole argument, or the name and ":..."
  PREFIX,          // the argument's start; what follows is the option's text
  VALUE,           // the name and its value after "=", or the name and the next argument
  VALUE_OR_COLON,  // as VALUE, or the value after ":"
};

// What an option does; target is the offset of a field of TarvosaLauncherOptions.
enum Kind {
  SHOW_VERSION,  // prints the version and goes on
  INFO,          // prints the text of the information request value and ends the parse
  PATH,          // the value into the const char* target
  DEFINE,        // records a -D argument
  JAR,           // the first argument that is no option is the jar file
  JAVA_AGENT,    // adds a Java agent
  NATIVE_AGENT,  // a native agent for the tool interface, the option's name its prefix
  XX,            // an option of XX_OPTIONS
  END,           // the main class follows
  IGNORED,       // accepted, without effect
  SET,           // value into the int32_t target
  ADD_FLAGS,     // value or-ed into the int32_t target
  ARGUMENT,      // the whole argument into the const char* target
  NO_VERIFY,     // neither verification switch
  SIZE,          // a size into the int64_t target
  STACK_SIZE,    // a size into the int32_t target
  ALL_STACKS,    // a size into every stack size
};

// A warning printed before an option takes effect.
enum Note {
  NO_NOTE,
  DEPRECATED,   // on stdout, naming the option's first name
  UNSUPPORTED,  // on stderr, the argument and noteText
};

// Where -help (STANDARD) or -X (EXTENDED) lists an option.
enum Section { NOT_LISTED, STANDARD, EXTENDED };

// An option's entry in the help; the text's lines are split at '\n'.
struct OptionHelp {
  Section section;
  const char* synopsis;
  const char* text;
};

// The most names one option has.
constexpr int32_t MAX_NAMES = 3;

struct Option {
  const char* names[MAX_NAMES];
  Match match = EXACT;
  Kind kind = IGNORED;
  size_t target = 0;
  int32_t value = 0;
  Note note = NO_NOTE;
  const char* noteText = NULL;
  OptionHelp help = {NOT_LISTED, NULL, NULL};
  // SIZE and STACK_SIZE: the help gives the default, this field of TarvosaBuilderConfig.
  size_t configured = 0;
};

// The text of the options kept for other launchers' command lines.
static const char IGNORED_TEXT[] = "ignored (for compatibility only)";

#define FIELD(name) offsetof(TarvosaLauncherOptions, name)
#define CONFIGURED(name) offsetof(TarvosaBuilderConfig, name)

// The launcher's options; the listed ones in the order of their section's text.
static const Option OPTIONS[] = {
    {.names = {"-classpath", "-cp"},
     .match = VALUE,
     .kind = PATH,
     .target = FIELD(classPath),
     .help = {STANDARD, "-classpath <classpath> or -cp <classpath>",
              "set search paths for class files"}},
    {.names = {"-D"},
     .match = PREFIX,
     .kind = DEFINE,
     .help = {STANDARD, "-D<name>=<value>", "set system property"}},
    {.names = {"-version"},
     .kind = INFO,
     .value = TARVOSA_INFO_VERSION,
     .help = {STANDARD, "-version", "print version of TarvosaVM and exit"}},
    {.names = {"-showversion"},
     .kind = SHOW_VERSION,
     .help = {STANDARD, "-showversion", "print version of TarvosaVM and continue"}},
    {.names = {"-help", "-?"},
     .kind = INFO,
     .value = TARVOSA_INFO_HELP,
     .help = {STANDARD, "-help/-?", "print this help"}},
    {.names = {"-xhelp", "-X"},
     .kind = INFO,
     .value = TARVOSA_INFO_EXTENDED_HELP,
     .help = {STANDARD, "-xhelp/-X", "print help to extended options"}},
    {.names = {"-ea", "-enableassertions"},
     .match = EXACT_OR_COLON,
     .kind = SET,
     .target = FIELD(enableAssertions),
     .value = 1,
     .help = {STANDARD, "-ea/-enableassertions", "enable assertions for application classes"}},
    {.names = {"-da", "-disableassertions"},
     .match = EXACT_OR_COLON,
     .kind = SET,
     .target = FIELD(enableAssertions),
     .value = 0,
     .help = {STANDARD, "-da/-disableassertions", "disable assertions for application classes"}},
    {.names = {"-esa", "-enablesystemassertions"},
     .kind = SET,
     .target = FIELD(enableSystemAssertions),
     .value = 1,
     .help = {STANDARD, "-esa/-enablesystemassertions", "enable assertions for system classes"}},
    {.names = {"-dsa", "-disablesystemassertions"},
     .kind = SET,
     .target = FIELD(enableSystemAssertions),
     .value = 0,
     .help = {STANDARD, "-dsa/-disablesystemassertions", "disable assertions for system classes"}},
    {.names = {"-verbose", "-verbose:class"},
     .kind = ADD_FLAGS,
     .target = FIELD(verboseFlags),
     .value = TARVOSA_VERBOSE_CLASS,
     .help = {STANDARD, "-verbose[:class]",
              "enable verbose output, currently only 'class' option\n"
              "for tracing of class loading is supported"}},
    {.names = {"-agentlib:"},
     .match = PREFIX,
     .kind = NATIVE_AGENT,
     .help = {STANDARD, "-agentlib:<libname>[=<options>]",
              "load native agent library <libname>,\n"
              "set <libname> to 'BuiltInAgent' to select the orvel agent\n"
              "see also -agentlib:BuiltInAgent=help"}},
    {.names = {"-agentpath:"},
     .match = PREFIX,
     .kind = NATIVE_AGENT,
     .help = {STANDARD, "-agentpath:<pathname>[=<options>]",
              "load native agent library by full pathname"}},
    {.names = {"-javaagent:"},
     .match = PREFIX,
     .kind = JAVA_AGENT,
     .help = {STANDARD, "-javaagent:<jarpath>[=<options>]",
              "load the Java agent located at <jarpath> and pass\n"
              "it the <options> argument"}},
    {.names = {"-Xbootclasspath"},
     .match = VALUE_OR_COLON,
     .kind = PATH,
     .target = FIELD(bootClassPath),
     .help = {EXTENDED, "-Xbootclasspath:<bootclasspath>",
              "set bootstrap search paths for class files"}},
    {.names = {"-Xbootclasspath/a"},
     .match = VALUE_OR_COLON,
     .kind = PATH,
     .target = FIELD(bootClassPathAppend),
     .help = {EXTENDED, "-Xbootclasspath/a:<bootclasspath>",
              "append to end of bootstrap class path"}},
    {.names = {"-Xbootclasspath/p"},
     .match = VALUE_OR_COLON,
     .kind = PATH,
     .target = FIELD(bootClassPathPrepend),
     .help = {EXTENDED, "-Xbootclasspath/p:<bootclasspath>",
              "prepend in front of bootstrap class path"}},
    {.names = {"-Xms", "-ms"},
     .match = PREFIX,
     .kind = SIZE,
     .target = FIELD(heapSize),
     .help = {EXTENDED, "-Xms/-ms<size>", "set initial Java heap size"},
     .configured = CONFIGURED(heapSize)},
    {.names = {"-Xmx", "-mx"},
     .match = PREFIX,
     .kind = SIZE,
     .target = FIELD(maxHeapSize),
     .help = {EXTENDED, "-Xmx/-mx<size>", "set maximum Java heap size"},
     .configured = CONFIGURED(maxHeapSize)},
    {.names = {"-Xmi", "-mi"},
     .match = PREFIX,
     .kind = SIZE,
     .target = FIELD(heapSizeIncrement),
     .help = {EXTENDED, "-Xmi/-mi<size>", "set heap size increment"},
     .configured = CONFIGURED(heapSizeIncrement)},
    {.names = {"-Xss", "-ss"},
     .match = PREFIX,
     .kind = ALL_STACKS,
     .help = {EXTENDED, "-Xss/-ss<size>", "set stack size (native and interpreter)"}},
    {.names = {"-Xjs", "-js"},
     .match = PREFIX,
     .kind = STACK_SIZE,
     .target = FIELD(javaStackSize),
     .help = {EXTENDED, "-Xjs/-js<size>", "set interpreter stack size"},
     .configured = CONFIGURED(javaStackSize)},
    {.names = {"-Xns", "-ns"},
     .match = PREFIX,
     .kind = STACK_SIZE,
     .target = FIELD(nativeStackSize),
     .help = {EXTENDED, "-Xns/-ns<size>", "set native stack size"},
     .configured = CONFIGURED(nativeStackSize)},
    {.names = {"-Xprof"},
     .kind = SET,
     .target = FIELD(profile),
     .value = 1,
     .help = {EXTENDED, "-Xprof", "collect simple profile sample"}},
    {.names = {"-Xcheck:jni"},
     .kind = SET,
     .target = FIELD(checkJNI),
     .value = 1,
     .help = {EXTENDED, "-Xcheck:jni",
              "enable additional checks in the JNI interface,\n"
              "the VM is terminated when severe errors are detected"}},
    {.names = {"-Xpriorities:fifo"},
     .kind = SET,
     .target = FIELD(osPriorities),
     .value = TARVOSA_OS_PRIORITIES_FIFO,
     .help = {EXTENDED, "-Xpriorities:fifo|shared",
              "run Java priority p at the OS's fixed real-time priority p (SCHED_FIFO)\n"
              "where the process may use it, or time-shared (the default)"}},
    {.names = {"-Xpriorities:shared"},
     .kind = SET,
     .target = FIELD(osPriorities),
     .value = TARVOSA_OS_PRIORITIES_SHARED},
    {.names = {"-Xmixed"}, .kind = IGNORED, .help = {EXTENDED, "-Xmixed", IGNORED_TEXT}},
    {.names = {"-Xint"}, .kind = IGNORED, .help = {EXTENDED, "-Xint", IGNORED_TEXT}},
    {.names = {"-Xbatch"}, .kind = IGNORED, .help = {EXTENDED, "-Xbatch", IGNORED_TEXT}},
    {.names = {"-Xcomp"}, .kind = IGNORED, .help = {EXTENDED, "-Xcomp", IGNORED_TEXT}},
    {.names = {"-XshowSettings"},
     .match = EXACT_OR_COLON,
     .kind = ARGUMENT,
     .target = FIELD(showSettings),
     .help = {EXTENDED, "-XshowSettings[:all|:vm|:properties|:locale]",
              "show all, vm related, property or locale related settings and continue"}},
    {.names = {"-jar"}, .kind = JAR},
    {.names = {"--"}, .kind = END},
    {.names = {"-XX:"}, .match = PREFIX, .kind = XX},
    {.names = {"-Xrunjdwp:"}, .match = PREFIX, .kind = NATIVE_AGENT, .note = DEPRECATED},
    {.names = {"-Xdebug"}, .kind = IGNORED, .note = DEPRECATED},
    {.names = {"-Xnoagent", "-Xshare:off"}, .kind = IGNORED},
    {.names = {"-Xshare:on", "-Xshare:auto", "-Xshare:dump"},
     .kind = IGNORED,
     .note = UNSUPPORTED,
     .noteText = "ignored, class sharing not supported"},
    {.names = {"-verbose:gc"},
     .kind = ADD_FLAGS,
     .target = FIELD(verboseFlags),
     .value = TARVOSA_VERBOSE_GC},
    {.names = {"-verbose:jni"},
     .kind = ADD_FLAGS,
     .target = FIELD(verboseFlags),
     .value = TARVOSA_VERBOSE_JNI},
    // Other kinds of verbose output and other checks are accepted and not given.
    {.names = {"-verbose", "-Xcheck:"}, .match = PREFIX, .kind = IGNORED},
    {.names = {"-verify", "-Xverify:all"}, .kind = SET, .target = FIELD(verifyAll), .value = 1},
    {.names = {"-verifyremote", "-Xverify:remote"},
     .kind = SET,
     .target = FIELD(verifyRemote),
     .value = 1},
    {.names = {"-noverify", "-Xverify:none"}, .kind = NO_VERIFY},
};

// The -XX options, after "-XX:": +name, -name, or name=value for those that take a value.
enum XXKind {
  XX_ACCEPT,            // no effect beyond its warning
  XX_SET_WHEN_ON,       // "+" sets the int32_t target of TarvosaLauncherOptions to value
  XX_STATE,             // the int32_t target of XXState to whether it is "+"
  XX_DIAGNOSTIC,        // refused unless diagnostic options are unlocked
  XX_DIAGNOSTIC_LEVEL,  // the same, with the value 0, 1 or 2
  XX_SIZE,              // a size into the int64_t target of TarvosaLauncherOptions
  XX_IGNORED_SIZE,      // a size, checked and dropped
  XX_FLAG,              // the int32_t target of TarvosaLauncherOptions to whether it is "+"
  XX_PERCENT,           // a percentage into the int32_t target of TarvosaLauncherOptions
  XX_RAW_RANGE,         // a raw memory range added to the options' list
};

enum SignRule { SIGN_EXPECTED, SIGN_NONE, SIGN_UNCHECKED };

// When an option's warning is printed; never after the option's own error.
enum WarnWhen { WARN_NEVER, WARN_WHEN_ON, WARN_UNLESS_ON, WARN_ALWAYS };

struct XXOption {
  const char* name;
  XXKind kind = XX_ACCEPT;
  SignRule sign = SIGN_EXPECTED;
  WarnWhen warnWhen = WARN_NEVER;
  const char* warning = NULL;
  size_t target = 0;
  int32_t value = 0;
  OptionHelp help = {NOT_LISTED, NULL, NULL};
};

// What the -XX options remember across arguments.
struct XXState {
  int32_t diagnosticUnlocked;
  int32_t ignoreUnrecognized;
  const char* unrecognized;  // the first unrecognised option
};

static const XXOption XX_OPTIONS[] = {
    {.name = "AggressiveOpts"},
    {.name = "DisableExplicitGC", .warnWhen = WARN_WHEN_ON, .warning = "is ignored"},
    {.name = "ShowMessageBoxOnError", .warnWhen = WARN_WHEN_ON, .warning = "is ignored"},
    {.name = "TraceClassLoading", .warnWhen = WARN_WHEN_ON, .warning = "is ignored"},
    {.name = "UnlockDiagnosticVMOptions",
     .kind = XX_STATE,
     .target = offsetof(XXState, diagnosticUnlocked)},
    {.name = "UseSerialGC",
     .warnWhen = WARN_WHEN_ON,
     .warning = "is ignored, only parallel GC supported"},
    {.name = "UseTLAB",
     .warnWhen = WARN_UNLESS_ON,
     .warning = "is ignored, always using thread local allocation"},
    {.name = "UseVMInterruptibleIO",
     .warnWhen = WARN_ALWAYS,
     .warning = "is obsolete and will be removed in the future"},
    {.name = "VerifyMethodHandles", .kind = XX_DIAGNOSTIC},
    {.name = "ScavengeRootsInCode", .kind = XX_DIAGNOSTIC_LEVEL, .sign = SIGN_NONE},
    {.name = "DisplayVMOutputToStderr",
     .kind = XX_SET_WHEN_ON,
     .target = FIELD(vmOutput),
     .value = STDERR_HANDLE,
     .help = {EXTENDED, "-XX:+DisplayVMOutputToStderr",
              "redirect output of -verbose[:class] to stderr"}},
    {.name = "DisplayVMOutputToStdout",
     .kind = XX_SET_WHEN_ON,
     .target = FIELD(vmOutput),
     .value = STDOUT_HANDLE,
     .help = {EXTENDED, "-XX:+DisplayVMOutputToStdout",
              "redirect output of -verbose[:class] to stdout (default)"}},
    {.name = "MaxDirectMemorySize",
     .kind = XX_SIZE,
     .sign = SIGN_NONE,
     .target = FIELD(maxDirectMemorySize),
     .help = {EXTENDED, "-XX:MaxDirectMemorySize=<size>",
              "set the maximum total size of memory available for direct buffers"}},
    {.name = "ImmortalMemorySize",
     .kind = XX_SIZE,
     .sign = SIGN_NONE,
     .target = FIELD(immortalMemorySize),
     .help = {EXTENDED, "-XX:ImmortalMemorySize=<size>",
              "set the size of immortal memory (javax.realtime)"}},
    {.name = "ScopedMemorySize",
     .kind = XX_SIZE,
     .sign = SIGN_NONE,
     .target = FIELD(scopedMemorySize),
     .help = {EXTENDED, "-XX:ScopedMemorySize=<size>",
              "set the size of the pool of scoped memories (javax.realtime)"}},
    {.name = "MaxPermSize",
     .kind = XX_IGNORED_SIZE,
     .sign = SIGN_UNCHECKED,
     .warnWhen = WARN_ALWAYS,
     .warning = "is ignored, there is no permanent generation in Tarvosa's GC"},
    {.name = "IgnoreUnrecognizedVMOptions",
     .kind = XX_STATE,
     .target = offsetof(XXState, ignoreUnrecognized)},
    // The reports at exit (accuracy 0 is off).
    {.name = "MemoryAnalysisAccuracy",
     .kind = XX_PERCENT,
     .sign = SIGN_NONE,
     .target = FIELD(memoryAnalysisAccuracy),
     .help = {EXTENDED, "-XX:MemoryAnalysisAccuracy=<percent>",
              "at exit, report the heap the program needed and the heap to configure"}},
    {.name = "AnalyzeStacks",
     .kind = XX_FLAG,
     .target = FIELD(analyzeStacks),
     .help = {EXTENDED, "-XX:+AnalyzeStacks", "at exit, report how deep the Java stacks went"}},
    {.name = "PrefaultHeap",
     .kind = XX_FLAG,
     .target = FIELD(prefaultHeap),
     .help = {EXTENDED, "-XX:+PrefaultHeap",
              "touch the initial heap's pages at start-up, so that allocation\n"
              "takes no page faults (costs start-up time)"}},
    {.name = "RawMemoryRange",
     .kind = XX_RAW_RANGE,
     .sign = SIGN_NONE,
     .help = {EXTENDED, "-XX:RawMemoryRange=<start>:<size>[:<file>]",
              "map a range for raw memory access (javax.realtime) at start, anonymous\n"
              "memory or the file or device shared; repeatable, replaces the built-in ranges"}},
};

#undef FIELD
#undef CONFIGURED

// The field at offset of a record.
template <typename T, typename Record>
static T* fieldAt(Record* record, size_t offset) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(record) + offset);
}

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

// Help texts start at this column; a longer synopsis stands on a line of its own.
constexpr int32_t STANDARD_TEXT_COLUMN = 16;
constexpr int32_t EXTENDED_TEXT_COLUMN = 18;
// Spaces before a synopsis, and at least between a synopsis and its text.
constexpr int32_t HELP_GAP = 2;

// "  synopsis  text", each further line of the text indented to column, and after the last line
// the default size when there is one.
static void printHelpEntry(const OptionHelp& help, int32_t column, const int64_t* defaultSize) {
  if (static_cast<int32_t>(strlen(help.synopsis)) <= column - 2 * HELP_GAP)
    printf("%*s%-*s", HELP_GAP, "", column - HELP_GAP, help.synopsis);
  else printf("%*s%s\n%*s", HELP_GAP, "", help.synopsis, column, "");
  const char* line = help.text;
  for (const char* end = strchr(line, '\n'); end != NULL; end = strchr(line, '\n')) {
    printf("%.*s\n%*s", static_cast<int>(end - line), line, column, "");
    line = end + 1;
  }
  if (defaultSize != NULL) tarvosaVM_printSizeDefault(line, *defaultSize);
  else printf("%s\n", line);
}

// The configured default of a size option into *size; NULL for other options.
static const int64_t* configuredSize(const Option& option, const TarvosaBuilderConfig* config,
                                     int64_t* size) {
  if (option.kind == SIZE) *size = *fieldAt<const int64_t>(config, option.configured);
  else if (option.kind == STACK_SIZE) *size = *fieldAt<const int32_t>(config, option.configured);
  else return NULL;
  return size;
}

static void printSection(Section section, int32_t column, const TarvosaBuilderConfig* config) {
  for (const Option& option : OPTIONS) {
    int64_t size = 0;
    if (option.help.section == section)
      printHelpEntry(option.help, column, configuredSize(option, config, &size));
  }
  for (const XXOption& option : XX_OPTIONS)
    if (option.help.section == section) printHelpEntry(option.help, column, NULL);
}

void tarvosaVM_printOptionsHelp(const TarvosaBuilderConfig* config) {
  printf("Options of TarvosaVM:\n");
  printSection(STANDARD, STANDARD_TEXT_COLUMN, config);
}

void tarvosaVM_printExtendedOptionsHelp(const TarvosaBuilderConfig* config) {
  printf("Extended options of TarvosaVM:\n");
  printSection(EXTENDED, EXTENDED_TEXT_COLUMN, config);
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
static void printUsageLines(const char* programName, const TarvosaBuilderConfig* config) {
  const char* slash = strrchr(programName, '/');
  const char* name = slash != NULL ? slash + 1 : programName;
  printf("Usage: %s      [<options>] [--] <class>   [args...]\n", name);
  printf("   or  %s -jar [<options>] [--] <jarfile> [args...]\n\n", name);
  tarvosaVM_printOptionsHelp(config);
  printf("\n");
}

void tarvosaVM_printUsage(const char* programName, const TarvosaBuilderConfig* config) {
  printUsageLines(programName, config);
  tarvosaVM_printEnvironmentHelp(config);
  fflush(stdout);
}

void tarvosaVM_printExtendedUsage(const TarvosaBuilderConfig* config, const char* programName) {
  printUsageLines(programName, config);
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

// Warns on standard error when -Dname=value redefines a fixed VM property, and records the
// argument.
static int32_t defineProperty(const char* text, TarvosaLauncherOptions* options) {
  char name[PROPERTY_NAME_BYTES];
  snprintf(name, sizeof name, "%s", text);
  char* equals = strchr(name, '=');
  if (equals != NULL) {
    *equals = '\0';
    if (tarvosaVM_isFixedProperty(name)) {
      fprintf(stderr,
              "** WARNING tarvosavm: you are redefining the system property '%s', which defines "
              "a fixed VM characteristic and should therefore not be redefined.\n",
              name);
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

// A native agent (-agentlib:, -agentpath:, -Xrunjdwp:) goes into the tool interface's table.
static int32_t addAgentOption(const char* argument, const Option& option) {
  return tarvosaJVMTI_addAgentOption(argument, option.names[0]) ? 0
                                                                : TARVOSA_ERROR_INVALID_ARGUMENT;
}

// ---- Sizes and -XX options --------------------------------------------------------------------

// A heap or stack size; sizes of zero or below cannot run and are refused here.
static int32_t takeSize(const char* argument, const char* text, const Option& option,
                        TarvosaLauncherOptions* options) {
  int32_t failed = 0;
  int64_t size = tarvosaValue_parseSize(text, &failed);
  if (failed) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< could not be parsed\n", argument);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  if (size <= 0) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< needs a size above zero\n", argument);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  if (option.kind == SIZE) {
    *fieldAt<int64_t>(options, option.target) = size;
    return 0;
  }
  int32_t size32 = tarvosaValue_saturate32(size);
  if (option.kind == STACK_SIZE) {
    *fieldAt<int32_t>(options, option.target) = size32;
    return 0;
  }
  options->stackSize = size32;
  options->nativeStackSize = size32;
  options->javaStackSize = size32;
  return 0;
}

// The size after "=" of -XX:name=size into *out; an error text or NULL.
static const char* xxSize(const char* rest, const char* argument, int64_t* out, int32_t* error) {
  if (rest[0] != '=' || rest[1] == '\0') return "missing argument";
  int32_t failed = 0;
  *out = tarvosaValue_parseSize(rest + 1, &failed);
  if (failed) {
    fprintf(stderr, "** ERROR tarvosavm: option >>%s<< could not be parsed\n", argument);
    *error = TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  return NULL;
}

// -XX:RawMemoryRange=text: checked here, mapped at start-up; an error text or NULL.
static const char* xxRawRange(const char* rest, TarvosaLauncherOptions* options, int32_t* error) {
  TarvosaRawRangeText range;
  if (rest[0] != '=' || !tarvosaValue_parseRawRange(rest + 1, &range))
    return "requires <start>:<size>[:<file>] with a size above 0";
  if (options->rawRanges == NULL) {
    size_t bytes = sizeof(const char*) * static_cast<size_t>(options->argc);
    options->rawRanges =
        static_cast<const char**>(tarvosaResources_malloc(bytes, PARSE_ARGS_SITE, __LINE__));
    if (options->rawRanges == NULL) {
      *error = TARVOSA_ERROR_OUT_OF_MEMORY;
      return NULL;
    }
  }
  options->rawRanges[options->rawRangeCount++] = rest + 1;
  return NULL;
}

static int32_t takesValue(XXKind kind) {
  return kind == XX_DIAGNOSTIC_LEVEL || kind == XX_SIZE || kind == XX_IGNORED_SIZE ||
         kind == XX_PERCENT || kind == XX_RAW_RANGE;
}

// The percentage after "=" of -XX:name=percent into *out; an error text or NULL.
static const char* xxPercent(const char* rest, int32_t* out) {
  if (rest[0] != '=' || rest[1] == '\0') return "missing argument";
  int32_t value = 0;
  for (const char* p = rest + 1; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') return "requires a percentage from 0 to 100";
    value = value * 10 + (*p - '0');
    if (value > MAX_PERCENT) return "requires a percentage from 0 to 100";
  }
  *out = value;
  return NULL;
}

// The option named at the start of name: all of it, or up to the value of one that takes one.
static const XXOption* findXXOption(const char* name) {
  for (const XXOption& option : XX_OPTIONS) {
    size_t length = strlen(option.name);
    if (strncmp(name, option.name, length) == 0 &&
        (name[length] == '\0' || takesValue(option.kind)))
      return &option;
  }
  return NULL;
}

// What the option does; an error text or NULL (*error for a size that cannot be parsed). rest
// follows the option's name: a value.
static const char* takeXXEffect(const XXOption& option, const char* rest, char sign,
                                const char* argument, XXState* state,
                                TarvosaLauncherOptions* options, int32_t* error) {
  const char* unlockNeeded = "requires '-XX:+UnlockDiagnosticVMOptions'";
  int64_t ignored = 0;
  switch (option.kind) {
    case XX_ACCEPT:
      return NULL;
    case XX_SET_WHEN_ON:
      if (sign == '+') *fieldAt<int32_t>(options, option.target) = option.value;
      return NULL;
    case XX_STATE:
      *fieldAt<int32_t>(state, option.target) = sign == '+';
      return NULL;
    case XX_DIAGNOSTIC:
      return state->diagnosticUnlocked ? NULL : unlockNeeded;
    case XX_DIAGNOSTIC_LEVEL:
      if (!state->diagnosticUnlocked) return unlockNeeded;
      if (rest[0] != '=' || rest[1] < '0' || rest[1] > '2' || rest[2] != '\0')
        return "requires argument 0, 1, or 2";
      return NULL;
    case XX_SIZE:
      return xxSize(rest, argument, fieldAt<int64_t>(options, option.target), error);
    case XX_IGNORED_SIZE:
      return xxSize(rest, argument, &ignored, error);
    case XX_FLAG:
      *fieldAt<int32_t>(options, option.target) = sign == '+';
      return NULL;
    case XX_PERCENT:
      return xxPercent(rest, fieldAt<int32_t>(options, option.target));
    case XX_RAW_RANGE:
      return xxRawRange(rest, options, error);
  }
  return NULL;
}

static int32_t warns(WarnWhen when, char sign) {
  return when == WARN_ALWAYS || (when == WARN_WHEN_ON && sign == '+') ||
         (when == WARN_UNLESS_ON && sign != '+');
}

// -XX:text; an unknown name is remembered as unrecognised.
static int32_t parseXXOption(const char* argument, const char* text, XXState* state,
                             TarvosaLauncherOptions* options) {
  char sign = (text[0] == '+' || text[0] == '-') ? text[0] : '\0';
  const char* name = sign != '\0' ? text + 1 : text;
  const XXOption* option = findXXOption(name);
  if (option == NULL) {
    if (state->unrecognized == NULL) state->unrecognized = argument;
    return 0;
  }
  int32_t error = 0;
  const char* errorText =
      takeXXEffect(*option, name + strlen(option->name), sign, argument, state, options, &error);
  if (error != 0) return error;
  const char* warning = errorText == NULL && warns(option->warnWhen, sign) ? option->warning : NULL;
  if (option->sign == SIGN_EXPECTED && sign == '\0') errorText = "is missing +/- setting";
  if (option->sign == SIGN_NONE && sign != '\0') errorText = "has unexpected +/- setting";
  if (warning != NULL) fprintf(stderr, "** WARNING tarvosavm: option '%s' %s.\n", name, warning);
  if (errorText == NULL) return 0;
  fprintf(stderr, "** ERROR tarvosavm: option '%s' %s.\n", name, errorText);
  return TARVOSA_ERROR_INVALID_ARGUMENT;
}

// ---- The parser ---------------------------------------------------------------------------------

// The parse of one command line.
struct Parse {
  const char* programName;
  TarvosaBuilderConfig* config;
  TarvosaLauncherOptions* options;
  int32_t index;  // of the argument being parsed
  int32_t jar;    // -jar was given
  XXState xx;
};

// What an option asks of the parse loop.
enum Outcome { NEXT, RETURN_OK, STOP };

// Whether the text after a name makes the argument match: whole arguments in the first pass,
// arguments that only begin with the name in the second.
static int32_t matches(Match match, const char* rest, int32_t prefixPass) {
  if (!prefixPass) return rest[0] == '\0' && match != PREFIX;
  switch (match) {
    case EXACT:
      return 0;
    case EXACT_OR_COLON:
      return rest[0] == ':';
    case PREFIX:
      return 1;
    case VALUE:
      return rest[0] == '=';
    case VALUE_OR_COLON:
      return rest[0] == '=' || rest[0] == ':';
  }
  return 0;
}

// The option that argument names, and in *rest the text after the name; NULL for none.
static const Option* findOption(const char* argument, const char** rest) {
  for (int32_t prefixPass = 0; prefixPass < 2; prefixPass++) {
    for (const Option& option : OPTIONS) {
      for (const char* name : option.names) {
        if (name == NULL) break;
        size_t length = strlen(name);
        if (strncmp(argument, name, length) != 0 ||
            !matches(option.match, argument + length, prefixPass))
          continue;
        *rest = argument + length;
        return &option;
      }
    }
  }
  return NULL;
}

static void printNote(const Option& option, const char* argument) {
  if (option.note == DEPRECATED) {
    printf("** WARNING tarvosavm: option '%s' is deprecated, use '-agentlib:' instead\n",
           option.names[0]);
    fflush(stdout);
  } else if (option.note == UNSUPPORTED) {
    fprintf(stderr, "** WARNING tarvosavm: '%s' %s\n", argument, option.noteText);
  }
}

// A PATH option's value after "=" or ":", else the next argument; NULL when there is none.
static const char* takePathValue(Parse* p, const Option& option, const char* rest) {
  if (rest[0] != '\0') return rest + 1;
  if (p->index + 1 < p->options->argc) return p->options->argv[++p->index];
  fprintf(stderr, "** ERROR tarvosavm: no value given for option '%s'!\n", option.names[0]);
  return NULL;
}

// The effect of an option that sets the record; a VM error or 0.
static int32_t applyOption(Parse* p, const Option& option, const char* argument, const char* rest) {
  TarvosaLauncherOptions* options = p->options;
  switch (option.kind) {
    case DEFINE:
      return defineProperty(rest, options);
    case JAVA_AGENT:
      return tarvosaVM_parseJavaAgentOption(rest, options);
    case NATIVE_AGENT:
      return addAgentOption(argument, option);
    case XX:
      return parseXXOption(argument, rest, &p->xx, options);
    case SET:
      *fieldAt<int32_t>(options, option.target) = option.value;
      return 0;
    case ADD_FLAGS:
      *fieldAt<int32_t>(options, option.target) |= option.value;
      return 0;
    case ARGUMENT:
      *fieldAt<const char*>(options, option.target) = argument;
      return 0;
    case NO_VERIFY:
      options->verifyAll = 0;
      options->verifyRemote = 0;
      return 0;
    case SIZE:
    case STACK_SIZE:
    case ALL_STACKS:
      return takeSize(argument, rest, option, options);
    default:
      return 0;
  }
}

// One option at argv[p->index]; *error receives a VM error.
static Outcome takeOption(Parse* p, int32_t* error) {
  const char* argument = p->options->argv[p->index];
  const char* rest = NULL;
  const Option* option = findOption(argument, &rest);
  if (option == NULL) {
    if (p->xx.unrecognized == NULL) p->xx.unrecognized = argument;
    return NEXT;
  }
  printNote(*option, argument);
  const char* value = NULL;
  switch (option->kind) {
    case SHOW_VERSION:
      tarvosaVM_printVersion();
      fprintf(stderr, "\n");
      return NEXT;
    case INFO:
      if (option->value == TARVOSA_INFO_HELP) tarvosaVM_printUsage(p->programName, p->config);
      else if (option->value == TARVOSA_INFO_VERSION) tarvosaVM_printVersion();
      else tarvosaVM_printExtendedUsage(p->config, p->programName);
      p->options->infoRequest = option->value;
      return RETURN_OK;
    case PATH:
      value = takePathValue(p, *option, rest);
      if (value == NULL) *error = TARVOSA_ERROR_INVALID_ARGUMENT;
      else *fieldAt<const char*>(p->options, option->target) = value;
      return NEXT;
    case JAR:
      p->jar = 1;
      return NEXT;
    case END:
      return STOP;
    default:
      *error = applyOption(p, *option, argument, rest);
      return NEXT;
  }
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
  Parse p = {programName, config, options, options->nextArg, 0, {0, 0, NULL}};
  for (; p.index < options->argc; p.index++) {
    if (options->argv[p.index][0] == '-') {
      int32_t error = 0;
      Outcome outcome = takeOption(&p, &error);
      if (error != 0) return error;
      if (outcome == RETURN_OK) return 0;
      if (outcome != STOP) continue;
      // After "--" the next argument is the main class (or jar), whatever it looks like.
      if (++p.index == options->argc) break;
    }
    int32_t error = takeMainArgument(options->argv[p.index], p.jar, options);
    if (error != 0) return error;
    p.index++;
    break;
  }
  options->nextArg = p.index;
  if (p.xx.unrecognized != NULL && !p.xx.ignoreUnrecognized) {
    fprintf(stderr, "** ERROR: unrecognized option '%s'\n", p.xx.unrecognized);
    tarvosaVM_printUsage(programName, config);
    return TARVOSA_ERROR_INVALID_ARGUMENT;
  }
  return 0;
}
