// The VM set-up on the launcher thread: the launcher options and their parser, the corrections
// of heap sizes and thread counts, the heap reservation and memory budget, and the class paths.
#pragma once

#include <stdint.h>

#include "tarvosa/config.h"

struct TarvosaVMData;

// One -javaagent: option; texts and record are tracked memory (tag "PARSE_ARGS").
struct TarvosaJavaAgent {
  char* jarPath;
  char* options;  // NULL without "="
  TarvosaJavaAgent* next;
};

// Bits of TarvosaLauncherOptions.verboseFlags and TarvosaVMData.verbose.
constexpr int32_t TARVOSA_VERBOSE_CLASS = 0x1;
constexpr int32_t TARVOSA_VERBOSE_GC = 0x2;
constexpr int32_t TARVOSA_VERBOSE_JNI = 0x4;

// infoRequest: what the parser printed instead of starting a program.
constexpr int32_t TARVOSA_INFO_VERSION = 1;
constexpr int32_t TARVOSA_INFO_HELP = 2;
constexpr int32_t TARVOSA_INFO_EXTENDED_HELP = 3;

// osPriorities: -Xpriorities:fifo or -Xpriorities:shared.
constexpr int32_t TARVOSA_OS_PRIORITIES_FIFO = 1;
constexpr int32_t TARVOSA_OS_PRIORITIES_SHARED = 2;

// What the command line asks for. The launcher fills the defaults, the parser the rest; the
// set-up copies it into the configuration and the VM record. Texts point into argv or into
// tracked memory that lives as long as the process.
struct TarvosaLauncherOptions {
  char** argv;
  int32_t argc;
  int32_t nextArg;  // in: first argument to parse; out: first argument of main
  int32_t infoRequest;
  int32_t verboseFlags;
  const char* showSettings;
  const char* classPath;
  const char* bootClassPath;
  const char* bootClassPathAppend;
  const char* bootClassPathPrepend;
  const char* mainClass;  // "/" as package separator
  const char* jarFile;
  TarvosaJavaAgent* javaAgents;  // most recent first
  int32_t profile;
  int32_t checkJNI;
  int32_t osPriorities;  // TARVOSA_OS_PRIORITIES_*, 0 = not given
  int64_t heapSize;      // 0 = not given, as the other sizes
  int64_t maxHeapSize;
  int64_t heapSizeIncrement;
  int32_t stackSize;
  int32_t nativeStackSize;
  int32_t javaStackSize;
  int32_t enableAssertions;
  int32_t enableSystemAssertions;
  int32_t verifyAll;
  int32_t verifyRemote;
  int32_t vmOutput;             // descriptor of verbose output
  int64_t maxDirectMemorySize;  // -1 = not given
  int64_t immortalMemorySize;   // -1 = not given
  int64_t scopedMemorySize;     // -1 = not given
  // The exit reports: memory analysis accuracy in percent (0 off), stack analysis on (1) or off
  // (0); -1 = not given.
  int32_t memoryAnalysisAccuracy;
  int32_t analyzeStacks;
  int32_t prefaultHeap;  // -1 = not given
  // The -XX:RawMemoryRange= texts (tracked array, argc entries); any replaces the configured
  // ranges.
  const char** rawRanges;
  int32_t rawRangeCount;
  // The -D arguments in command-line order (tracked array, argc entries), texts after "-D".
  const char** defines;
  int32_t defineCount;
};

// ---- Set-up steps (setup_steps.cpp) --------------------------------------------------------

// The launcher options into the configuration and the VM record, the size and count
// corrections, the clocks. options lives as long as the steps (the class paths read it).
int32_t tarvosaVM_applyLauncherOptions(TarvosaVMData* vm, int32_t argc, char** argv,
                                       TarvosaLauncherOptions* options);
// The limits of the thread table applied to the configured counts, with warnings on stderr.
void tarvosaVM_checkThreadCounts(TarvosaBuilderConfig* config);
// The clock words and the offset of the wall clock from the tick clock.
void tarvosaVM_initClocks(TarvosaVMData* vm);
// A zeroed block of set-up memory that lives as long as the VM (tracked, tag "VM"); a failure
// or an impossible size is added to the VM record's set-up tally for the budget check.
void* tarvosaVM_setupAlloc(TarvosaVMData* vm, int64_t bytes);

// ---- Raw memory (raw_ranges.cpp) ------------------------------------------------------------

// Maps the raw memory ranges (the options' when given, else the configured ones) and points
// the configuration at them; 0, or an error after a message on stderr. Ranges mapped before a
// failing one stay mapped: the start stops.
int32_t tarvosaVM_mapRawMemory(TarvosaVMData* vm, TarvosaLauncherOptions* options);

// ---- Heap sizing and reservation (heap_setup.cpp) -----------------------------------------

// The bound of the 32-bit address space that the heap block and its page map must fit.
constexpr int64_t TARVOSA_MAX_HEAP_ADDRESS_SPACE = 4294967295LL;
// The smallest heap: one chunk's worth of blocks.
constexpr int64_t TARVOSA_MIN_HEAP_SIZE = 65536;

// Bytes of the heap block for heapSize (or maxHeapSize), immortal and scoped memory with
// their GC data; -1 on overflow.
int64_t tarvosaVM_heapBytesNeeded(const TarvosaBuilderConfig* config, int32_t useMaximum);
// Corrects heapSize, maxHeapSize and heapSizeIncrement; 0 or VM error 2 (does not fit).
int32_t tarvosaVM_checkHeapSizes(TarvosaBuilderConfig* config);
// The share of the low region (1/N) kept for everything but the heap: thread records and
// stacks, code, the tracked native heap.
constexpr int64_t TARVOSA_HEAP_ROOM_RESERVE_SHARE = 8;
// Bytes of the low region that the heap block and its growth may take.
int64_t tarvosaVM_heapRoom();
// The smallest maximum heap the class library starts in.
constexpr int64_t TARVOSA_MIN_START_HEAP_SIZE = int64_t{4} << 20;
// A maximum heap too small to start in is refused on stderr; 0 or VM error 2.
int32_t tarvosaVM_checkStartHeap(const TarvosaBuilderConfig* config);
// The heap block and its page table into the VM record; 0, or VM error 3 when memory is to be
// locked. A block that cannot be had is left to the budget check.
int32_t tarvosaVM_reserveHeap(TarvosaVMData* vm);
// One report of every shortfall of the set-up; 0 or VM error 2.
int32_t tarvosaVM_checkMemoryBudget(const TarvosaBuilderConfig* config, uint64_t obtainedBytes,
                                    uint64_t missingBytes, int32_t sizeOverflow);

// ---- Class paths (class_paths.cpp) ---------------------------------------------------------

// Separators of file names and of path lists on this platform.
constexpr char TARVOSA_FILE_SEPARATOR = '/';
constexpr char TARVOSA_PATH_SEPARATOR = ':';
// The longest file path the set-up builds, with its NUL.
constexpr int32_t TARVOSA_PATH_BYTES = 4096;

// VM home, executable home, class path and boot class path into the VM record; a VM error.
int32_t tarvosaVM_setupClassPaths(TarvosaVMData* vm, const TarvosaLauncherOptions* options,
                                  const char* programPath, const TarvosaBuilderConfig* config);
// The boot class path of home (NULL: none) and the options; NULL with *error set (2 when
// memory is short, 7 when a path is too long).
char* tarvosaVM_buildBootClassPath(TarvosaVMData* vm, const TarvosaLauncherOptions* options,
                                   const char* home, int32_t* error);
// The boot class path's length; written into buffer when it is not NULL (size bytes). -1
// when an entry is longer than TARVOSA_PATH_BYTES.
int64_t tarvosaVM_composeBootClassPath(const TarvosaLauncherOptions* options, const char* home,
                                       char* buffer, int64_t size);
// Adds directory/subdirectory/file (absent parts left out) to buffer (NULL: only counts) after
// a separator when *length is not 0. 1 when added, 0 when it must exist and does not, -1 when
// the entry is too long.
int32_t tarvosaVM_addClassPathEntry(char* buffer, const char* directory, const char* subdirectory,
                                    const char* fileName, int64_t size, int64_t* length,
                                    int32_t mustExist);
// The list without empty components, in tracked memory (NULL when memory is short).
char* tarvosaVM_dropEmptyPathComponents(const char* list);
// Warns on stderr when the home lacks the class library's data files, naming them.
void tarvosaVM_checkHomeData(const char* home);
// Appends the Java agents' jar files to the class path; 0 or 2.
int32_t tarvosaVM_addJavaAgentsToClassPath(TarvosaVMData* vm);

// ---- The option parser (option_parser.cpp) -------------------------------------------------

int32_t tarvosaVM_parseLauncherOptions(const char* programName, TarvosaBuilderConfig* config,
                                       TarvosaLauncherOptions* options);
// The version text on stderr, once per process.
void tarvosaVM_printVersion();
void tarvosaVM_printUsage(const char* programName, const TarvosaBuilderConfig* config);
void tarvosaVM_printExtendedUsage(const TarvosaBuilderConfig* config, const char* programName);
void tarvosaVM_printOptionsHelp(const TarvosaBuilderConfig* config);
void tarvosaVM_printExtendedOptionsHelp(const TarvosaBuilderConfig* config);
void tarvosaVM_printEnvironmentHelp(const TarvosaBuilderConfig* config);
void tarvosaVM_printSizeDefault(const char* label, int64_t size);
int32_t tarvosaVM_isFixedProperty(const char* name);
int32_t tarvosaVM_parseJavaAgentOption(const char* text, TarvosaLauncherOptions* options);
int32_t tarvosaVM_addJavaAgent(const char* text, TarvosaLauncherOptions* options);
