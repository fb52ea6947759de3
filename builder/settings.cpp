// The builder's configuration settings: defaults of the default executable, option parsing with
// the launcher's own value parsers, and the help text.
#include "settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "bytes.h"
#include "tarvosa/launcher.h"
#include "tarvosa/monitor.h"
#include "tarvosa/value_parse.h"

namespace builder {

namespace {

// Collects the builder's settings as text, checks them and converts them to numbers on demand. The
// Settings constructor fills the list from the built-in table, apply() takes one option at a time,
// and validate() then tests ranges and the relations between settings, so it belongs after the
// last option. Each setting's kind selects the parser, both when check() tests a new text and when
// number() converts it. The priority map is tested by running the VM's own parser on it.
struct Default {
  // Option name without the dash, and the key by which find(), get() and LIMITS refer to the
  // setting.
  const char* field;
  SettingKind kind;
  const char* value;  // NULL: the field stays NULL
  // Option that names an environment variable for this setting; nullptr where there is no such
  // option.
  const char* envField;
  const char* help;
};

// In the order of the configuration record.
constexpr Default DEFAULTS[] = {
    {"priorityMap", SettingKind::String, "1..38=0,sync=0", "priorityMapFromEnv",
     "priority map text: Java priorities and the sync thread to native priorities"},
    {"fifoPriorities", SettingKind::Bool, "0", nullptr,
     "Java priorities on the OS's fixed real-time class (SCHED_FIFO) where the process may use "
     "it"},
    {"priorityCeilingEnabled", SettingKind::Bool, "1", nullptr,
     "priority ceilings and per-thread priority counts"},
    {"heapSize", SettingKind::Size64, "2M", "heapSizeFromEnv", "initial heap size"},
    {"maxHeapSize", SettingKind::Size64, "256M", "maxHeapSizeFromEnv", "maximum heap size"},
    {"heapSizeIncrement", SettingKind::Size64, "4M", "heapSizeIncrementFromEnv",
     "heap growth step"},
    {"javaStackSize", SettingKind::Size32, "512K", "javaStackSizeFromEnv", "Java stack per thread"},
    {"nativeStackSize", SettingKind::Size32, "80K", "nativeStackSizeFromEnv",
     "native stack per thread"},
    {"minNativeStackSize", SettingKind::Size32, "16K", nullptr,
     "smallest native stack and the reserve below each stack limit"},
    {"lockMemory", SettingKind::Bool, "0", "lockMemoryFromEnv", "lock all VM memory into RAM"},
    {"prefaultHeap", SettingKind::Bool, "0", nullptr,
     "touch every page of the initial heap at start-up, so allocation takes no page faults"},
    {"numThreads", SettingKind::Int, "9", "numThreadsFromEnv",
     "pooled Java threads created at start"},
    {"maxThreads", SettingKind::Int, "511", "maxNumThreadsFromEnv", "size of the thread table"},
    {"numJniAttachableThreads", SettingKind::Int, "0", "numJniAttachableThreadsFromEnv",
     "thread records kept for JNI-attached threads"},
    {"memoryAnalysisAccuracy", SettingKind::Int, "0", "memoryAnalysisAccuracyFromEnv",
     "memory analysis in percent, 0 = off"},
    {"gcWorkPerBlock", SettingKind::Int, "0", "gcWorkPerBlockFromEnv",
     "collector work per block: 0 dynamic, -1 stop-the-world, -2 atomic"},
    {"gcSetting", SettingKind::Int, "0", nullptr, "further collector parameter"},
    {"schedulingPolicy", SettingKind::String, "OTHER", "schedulingModeFromEnv",
     "default scheduling policy of priority-map entries"},
    {"preallocatedMemoryPercentage", SettingKind::Int, "10", "preallocatedMemoryPercentageFromEnv",
     "memory reserved for high priorities, percent"},
    {"mainClass", SettingKind::String, nullptr, nullptr,
     "main class of a standalone executable (none: taken from the command line)"},
    {"finalizerPriority", SettingKind::Int, "8", "finalizerPriorityFromEnv",
     "Java priority of the finalizer thread"},
    {"timeSliceNs", SettingKind::Duration32, "20ms", "timeSliceFromEnv",
     "round-robin time slice (0 = no time-slice thread)"},
    {"monotonicClock", SettingKind::Bool, "1", nullptr,
     "nanoTime and timed waits use the monotonic clock"},
    {"scopedMemorySize", SettingKind::Size64, "0", "scopedMemorySizeFromEnv", "RTSJ scoped memory"},
    {"immortalMemorySize", SettingKind::Size64, "0", "immortalMemorySizeFromEnv",
     "RTSJ immortal memory"},
    {"strictRTSJ", SettingKind::Bool, "0", nullptr, "strict RTSJ mode"},
    {"analyzeStacks", SettingKind::Bool, "0", "analyzeStacksFromEnv",
     "stack analysis report at exit"},
    {"verifyAll", SettingKind::Bool, "0", nullptr, "verify all classes"},
    {"applicationLoaderCheck", SettingKind::Bool, "1", nullptr,
     "class-loader test of the asynchronous-interrupt checks"},
    {"verifyOnInit", SettingKind::Bool, "1", nullptr,
     "run the verification hook at class initialisation"},
    {"lazyConstantStrings", SettingKind::Bool, "0", "lazyConstantStringsFromEnv",
     "allocate constant strings on first use"},
    {"jniTables", SettingKind::Bool, "0", nullptr,
     "fetch the JNI tables from tarvosaJNI_getFunctions and tarvosaJNI_getCheckedFunctions"},
    {"argParser", SettingKind::Symbol, nullptr, nullptr,
     "function that parses the launcher's command line (none: not parsed)"},
    {"bootClassSource", SettingKind::Symbol, nullptr, nullptr,
     "function the boot loader asks for class names not in the image"},
    {"javaCallAdapters", SettingKind::Bool, "0", nullptr,
     "image methods carry Java-call adapter indexes and the table lists the adapters"},
    {"agentOptions", SettingKind::String, nullptr, nullptr,
     "option of the built-in JVMTI agent, e.g. -agentlib:BuiltInAgent=..."},
    {"enableAssertions", SettingKind::Bool, "0", nullptr, "assertions on"},
    {"enableSystemAssertions", SettingKind::Bool, "0", nullptr, "system assertions on"},
    {"checkJNI", SettingKind::Bool, "0", nullptr, "checked JNI"},
    {"vmOutput", SettingKind::Int, "0", nullptr, "OS handle of the verbose-output stream"},
    {"maxDirectMemorySize", SettingKind::Size64, "0", nullptr, "direct buffer limit"},
    {"buildBanner", SettingKind::String, "Tarvosa VM image", nullptr, "the build banner text"},
    {"lazyLinking", SettingKind::Bool, "1", nullptr,
     "linking leaves the constant pool unresolved; verification at initialisation"},
    {"gcFixedRate", SettingKind::Int, "0", nullptr, "collector fixed rate"},
    {"gcConstantWork", SettingKind::Int, "0", nullptr, "collector constant work per block"},
};

// Values the VM accepts; sizes, durations and counts not named here take any value of their
// kind that did not saturate.
struct Limit {
  // Must name a numeric entry of DEFAULTS, because validate() passes it to number(), which throws
  // for an unknown field.
  const char* field;
  // Both ends are allowed values.
  int64_t min;
  int64_t max;
};
// Ends of a percentage.
constexpr int64_t NO_PERCENT = 0;
constexpr int64_t ALL_PERCENT = 100;
// The most negative collector work per block: -2 makes collection atomic.
constexpr int64_t ATOMIC_GC_WORK = -2;
constexpr Limit LIMITS[] = {
    {"heapSize", 1, INT64_MAX},
    {"maxHeapSize", 1, INT64_MAX},
    {"heapSizeIncrement", 1, INT64_MAX},
    {"javaStackSize", 1, INT32_MAX},
    {"nativeStackSize", 1, INT32_MAX},
    {"minNativeStackSize", 1, INT32_MAX},
    {"scopedMemorySize", 0, INT64_MAX},
    {"immortalMemorySize", 0, INT64_MAX},
    {"maxDirectMemorySize", 0, INT64_MAX},
    {"numThreads", 0, TARVOSA_MAX_THREADS},
    {"maxThreads", 1, TARVOSA_MAX_THREADS},
    {"numJniAttachableThreads", 0, TARVOSA_MAX_THREADS},
    {"memoryAnalysisAccuracy", NO_PERCENT, ALL_PERCENT},
    {"preallocatedMemoryPercentage", NO_PERCENT, ALL_PERCENT},
    {"gcWorkPerBlock", ATOMIC_GC_WORK, INT32_MAX},
    {"timeSliceNs", 0, INT32_MAX},
};

// Properties of the default executable on Linux.
const std::pair<const char*, const char*> DEFAULT_PROPERTIES[] = {
    {"awt.toolkit", "sun.awt.X11.XToolkit"},
    {"java.awt.graphicsenv", "sun.awt.X11GraphicsEnvironment"},
    {"java.awt.printerjob", "sun.print.PSPrinterJob"},
    {"sun.java2d.renderer", "sun.java2d.pisces.PiscesRenderingEngine"},
    {"enableDynamicJNILibraries", "false"},
    {"vqk.version", "2.7.1dev"},
    {"sdk.version", "2.7.1dev"},
};
// Property name, then environment variable, in the form that -propertyEnvMapping takes.
const char* const DEFAULT_ENV_MAPPINGS[] = {"javax.net.ssl.trustStore=VQK_TRUST_STORE"};
// Yield back-off: key limit, milliseconds, nanoseconds.
const BackoffRow DEFAULT_BACKOFF[] = {{3, 5, 0}, {41, 1, 0}, {INT32_MAX, 0, 100000}};

std::pair<std::string, std::string> splitAt(const std::string& text, char c,
                                            const std::string& option) {
  // Splits at the first separator, so the value may contain more of them: a=b=c gives a and b=c.
  // An empty name is refused, an empty value is not.
  size_t at = text.find(c);
  if (at == std::string::npos || at == 0)
    throw BuildError("option -" + option + ": expected NAME" + c + "VALUE, got '" + text + "'");
  return {text.substr(0, at), text.substr(at + 1)};
}

int64_t parseInteger(const std::string& text, const std::string& option) {
  char* end = nullptr;
  // strtoll sets errno only on failure, so an old value would look like an overflow.
  errno = 0;
  // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8.
  long long v = std::strtoll(text.c_str(), &end, 0);
  // The end test refuses trailing text such as 5x. Empty text needs its own test, because there
  // the end already points to the terminator.
  if (text.empty() || *end != 0 || errno != 0)
    throw BuildError("option -" + option + ": not an integer: '" + text + "'");
  return v;
}

// What call printed on stderr, without letting it through: the VM's parsers print their refusals.
std::string stderrOf(const std::function<void()>& call) {
  // Text already buffered belongs to the real stderr and must leave before the switch.
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  int saved = dup(STDERR_FILENO);
  if (capture == nullptr || saved < 0) throw BuildError("cannot capture the VM parser's messages");
  // Redirects the descriptor itself, so output is caught however the called code writes to stderr.
  // This holds for the whole process until the descriptor is put back, and call is expected to
  // return normally.
  dup2(fileno(capture), STDERR_FILENO);
  call();
  // Must come before the restore, or text still buffered would go to the real stderr instead of
  // the capture file.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  // The duplicated descriptor shares its file position with capture, which now stands behind the
  // captured text.
  std::rewind(capture);
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
  std::fclose(capture);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The range of a size, duration or integer the 64-bit parsers saturated to.
bool saturated(int64_t value, SettingKind kind) {
  // A 64-bit parser result at either extreme cannot be told from an overflow, so the extremes
  // themselves count as saturated.
  if (kind == SettingKind::Size64) return value == INT64_MAX || value == INT64_MIN;
  bool narrow = kind == SettingKind::Size32 || kind == SettingKind::Duration32;
  // For 32-bit kinds anything outside int32_t counts: 3,000,000,000 is too large for javaStackSize
  // but not for heapSize. Other kinds are never saturated.
  return narrow && (value > INT32_MAX || value < INT32_MIN);
}

}  // namespace

Settings::Settings() {
  for (const Default& d : DEFAULTS) {
    // A missing environment option becomes an empty string, which apply() and printHelp() take as
    // none.
    Setting s{d.field, d.kind, std::nullopt, d.envField ? d.envField : "", "", d.help};
    // Set separately because a std::string must not be built from a null pointer. The optional
    // stays empty for NULL, which is distinct from an empty text.
    if (d.value != nullptr) s.value = d.value;
    settings_.push_back(s);
  }
  // The properties form a list: a later -property with the same name is added behind the default
  // and does not replace it here.
  for (auto [name, value] : DEFAULT_PROPERTIES) properties.emplace_back(name, value);
  for (const char* m : DEFAULT_ENV_MAPPINGS) propertyEnvMappings.push_back(m);
  backoffRows.assign(std::begin(DEFAULT_BACKOFF), std::end(DEFAULT_BACKOFF));
}

// Answers nullptr for an unknown name, which lets apply() go on to the environment options; get()
// throws instead.
Setting* Settings::find(const std::string& field) {
  for (Setting& s : settings_)
    if (s.field == field) return &s;
  return nullptr;
}

const Setting& Settings::get(const std::string& field) const {
  for (const Setting& s : settings_)
    if (s.field == field) return s;
  throw BuildError("no setting " + field);
}

// Throws if the text does not suit the setting's kind and stores nothing, so a refused value
// leaves the old one in place.
void Settings::check(const Setting& s, const std::string& value) const {
  int32_t failed = 0;
  switch (s.kind) {
    case SettingKind::Int: {
      int64_t v = parseInteger(value, s.field);
      if (v < INT32_MIN || v > INT32_MAX) throw BuildError("option -" + s.field + ": out of range");
      break;
    }
    case SettingKind::Bool:
      // Only the digits are accepted; a word such as true is refused.
      if (value != "0" && value != "1")
        throw BuildError("option -" + s.field + ": expected 0 or 1");
      break;
    case SettingKind::Size32:
    case SettingKind::Size64:
      // The parser runs first and sets failed, so unreadable text is reported as such below and
      // not as too large.
      if (saturated(tarvosaValue_parseSize(value.c_str(), &failed), s.kind) && !failed)
        throw BuildError("option -" + s.field + ": '" + value + "' is too large");
      break;
    case SettingKind::Duration32:
      if (saturated(tarvosaValue_parseDuration(value.c_str(), &failed), s.kind) && !failed)
        throw BuildError("option -" + s.field + ": '" + value + "' is too long");
      break;
    case SettingKind::String:
      // Texts are not restricted here; the priority map is examined later by checkPriorityMap().
      break;
    case SettingKind::Symbol:
      // A symbol names a function, so only letters, digits and underscores pass.
      for (char c : value)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) failed = 1;
      break;
  }
  if (failed) throw BuildError("option -" + s.field + ": cannot parse '" + value + "'");
}

// Tries the special options first, then the settings by field, then the environment options. False
// means that the name is unknown; a bad value for a known name throws.
bool Settings::apply(const std::string& name, const std::string& value) {
  if (name == "property") {
    properties.push_back(splitAt(value, '=', name));
  } else if (name == "noDefaultProperties") {
    // Also drops what earlier -property and -propertyEnvMapping options added, so the order on the
    // command line matters.
    properties.clear();
    propertyEnvMappings.clear();
  } else if (name == "propertyEnvMapping") {
    // Called only for its check of the form; the mapping is kept as one text.
    splitAt(value, '=', name);
    propertyEnvMappings.push_back(value);
  } else if (name == "yieldBackoff") {
    // 41:1:0 is split into limit 41 and the rest 1:0, then into 1 millisecond and 0 nanoseconds.
    auto [limit, rest] = splitAt(value, ':', name);
    auto [millis, nanos] = splitAt(rest, ':', name);
    // The first row given drops the default rows, and later ones are added to it.
    if (!ownBackoff_) backoffRows.clear();
    ownBackoff_ = true;
    backoffRows.push_back({static_cast<int32_t>(parseInteger(limit, name)),
                           parseInteger(millis, name),
                           static_cast<int32_t>(parseInteger(nanos, name))});
  } else if (name == "rawMemoryRange") {
    TarvosaRawRangeText range;
    if (!tarvosaValue_parseRawRange(value.c_str(), &range))
      throw BuildError("option -" + name + ": expected START:SIZE[:FILE], got '" + value + "'");
    rawMemoryRanges.push_back({range.start, range.size, range.file != NULL ? range.file : ""});
  } else if (name == "verifyClassesEnvVar") {
    verifyClassesEnvVar = value;
  } else if (Setting* s = find(name)) {
    // NULL clears only texts and symbols. For a number or switch it goes on to check() like any
    // other value.
    if (value == "NULL" && (s->kind == SettingKind::String || s->kind == SettingKind::Symbol)) {
      s->value.reset();
      return true;
    }
    check(*s, value);
    s->value = value;
    // Changes to the slash form of class names: com.example.Main becomes com/example/Main.
    if (name == "mainClass") std::replace(s->value->begin(), s->value->end(), '.', '/');
  } else {
    for (Setting& s : settings_) {
      if (!s.envField.empty() && s.envField == name) {
        // Stores the variable's name only; the setting keeps its value.
        s.envName = value;
        return true;
      }
    }
    return false;
  }
  return true;
}

void Settings::validate() const {
  for (const Limit& l : LIMITS) {
    int64_t v = number(l.field);
    if (v >= l.min && v <= l.max) continue;
    std::string bound =
        v < l.min ? "below " + std::to_string(l.min) : "above " + std::to_string(l.max);
    // The dereference relies on the settings in LIMITS being numeric: they have a default, and
    // apply() cannot clear them.
    throw BuildError("option -" + std::string(l.field) + ": '" + *get(l.field).value + "' is " +
                     bound);
  }
  // The defaults take part as well: -heapSize 512M alone is refused because the maximum is still
  // 256M. Equal sizes are accepted.
  if (number("maxHeapSize") < number("heapSize"))
    throw BuildError("option -maxHeapSize: " + *get("maxHeapSize").value + " is below -heapSize " +
                     *get("heapSize").value);
  if (number("numThreads") > number("maxThreads"))
    throw BuildError("option -numThreads: " + *get("numThreads").value + " is above -maxThreads " +
                     *get("maxThreads").value);
  // Comes after the ranges, as the time slice passed to the VM's parser is cast to 32 bits.
  checkPriorityMap();
}

// The map as the VM will parse it at start-up, with the build's policy and time slice.
void Settings::checkPriorityMap() const {
  TarvosaBuilderConfig config{};
  // Bound by reference so that the c_str() pointer in config stays valid during the parser call.
  const std::optional<std::string>& policy = get("schedulingPolicy").value;
  config.schedulingPolicy = policy ? policy->c_str() : nullptr;
  config.timeSliceNs = static_cast<int32_t>(number("timeSliceNs"));
  const std::optional<std::string>& map = get("priorityMap").value;
  // Only gives the parser room to write; the parsed map is dropped, and just the error and the
  // messages count.
  std::vector<TarvosaPriorityMap> storage(TARVOSA_PRIORITY_MAP_ENTRIES);
  std::string printed = stderrOf(
      [&] { tarvosaVM_parsePriorityMap(&config, map ? map->c_str() : nullptr, storage.data()); });
  // The error field decides, not the printed text. Text without an error is passed on to stderr
  // and the build continues.
  if (config.error) throw BuildError("option -priorityMap: refused by the VM: " + printed);
  if (!printed.empty()) std::cerr << "tarvosa-builder: option -priorityMap: " << printed << "\n";
}

int64_t Settings::number(const std::string& field) const {
  const Setting& s = get(field);
  // A cleared setting counts as 0.
  if (!s.value) return 0;
  // Not looked at here: the text is either a built-in default or has passed check().
  int32_t failed = 0;
  switch (s.kind) {
    case SettingKind::Size32:
      return tarvosaValue_parseSize32(s.value->c_str(), &failed);
    case SettingKind::Size64:
      return tarvosaValue_parseSize(s.value->c_str(), &failed);
    case SettingKind::Duration32:
      // The duration parser works in 64 bits, so its result is brought into the 32-bit range.
      return tarvosaValue_saturate32(tarvosaValue_parseDuration(s.value->c_str(), &failed));
    default:
      // Serves integers and switches; an ordinary text would throw here.
      return parseInteger(*s.value, s.field);
  }
}

void Settings::printHelp(std::ostream& out) const {
  out << "Configuration settings (-name VALUE or -name=VALUE; NULL clears a text):\n";
  // Prints the current values as the defaults, so the built-in ones appear only if no option has
  // changed them yet.
  for (const Setting& s : settings_) {
    out << "  -" << s.field << " (default " << (s.value ? *s.value : "NULL") << "): " << s.help
        << "\n";
    if (!s.envField.empty())
      out << "  -" << s.envField << " VARIABLE: read -" << s.field << " from the environment\n";
  }
  out << "  -verifyClassesEnvVar VARIABLE (default " << verifyClassesEnvVar
      << "): switch of class verification\n"
      << "  -property NAME=VALUE: a system property (repeatable)\n"
      << "  -propertyEnvMapping NAME=VARIABLE: a property taken from the environment (repeatable)\n"
      << "  -noDefaultProperties: drop the default properties and mappings\n"
      << "  -yieldBackoff LIMIT:MILLIS:NANOS: a row of the yield back-off table (repeatable; "
         "replaces the defaults)\n"
      << "  -rawMemoryRange START:SIZE[:FILE]: a range for raw memory access, anonymous memory or "
         "FILE mapped shared at START (repeatable)\n";
}

}  // namespace builder
