// Priority map parser: the builder's map text ("1..38=0,sync=0") becomes one entry per Java
// priority and one for the time-slice thread. Every fault prints a line and sets config->error.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarvosa/launcher.h"
#include "tarvosa/priority.h"

// Longest texts kept of an entry, of its Java and native parts, and of one number.
constexpr size_t ENTRY_CHARS = 31;
// The Java and the native part are each cut to this length, so the fixed buffers of MapEntryText
// hold any input.
constexpr size_t PART_CHARS = 15;
// Seven characters give at most 9999999, so a parsed number fits an int32_t without an overflow
// check.
constexpr size_t NUMBER_CHARS = 7;
// copyCut writes one byte more than its limit, so the longest name and its terminating zero fill
// exactly TARVOSA_POLICY_NAME_BYTES.
constexpr size_t POLICY_CHARS = TARVOSA_POLICY_NAME_BYTES - 1;

static const char SYNC_ENTRY[] = "sync";

// Copies text[0..length) cut to limit characters into out (limit + 1 bytes).
static void copyCut(char* out, const char* text, size_t length, size_t limit) {
  // Longer text is cut silently; the caller gets no sign of it.
  if (length > limit) length = limit;
  memcpy(out, text, length);
  out[length] = 0;
}

// isspace is undefined for negative values, which a plain char above 127 may be; the cast keeps
// the argument in range.
static bool isSeparator(char c) { return c == ',' || isspace(static_cast<unsigned char>(c)); }

// Nothing in this parser clears the flag, so after the first fault the entry loops stop and the
// later steps return early.
static void fail(TarvosaBuilderConfig* config) { config->error = 1; }

// The copy ends the number at length, since the text goes on with dots or other characters. Text
// that does not start with a number reads as 0.
static int32_t readNumber(const char* text, size_t length) {
  char digits[NUMBER_CHARS + 1];
  copyCut(digits, text, length, NUMBER_CHARS);
  return static_cast<int32_t>(strtol(digits, NULL, 10));
}

// Reads "7" as 7..7 and "1..38" as 1..38, and returns 0 for a single dot as in "1.38". Neither the
// order nor the size of the bounds is checked here; javaRange does that for Java priorities. *from
// is written even when the call fails.
int32_t tarvosaVM_parsePriorityRange(const char* text, int32_t* from, int32_t* to) {
  const char* dot = strchr(text, '.');
  *from = readNumber(text, dot != NULL ? static_cast<size_t>(dot - text) : strlen(text));
  if (dot == NULL) {
    *to = *from;
    return 1;
  }
  if (dot[1] != '.') {
    fprintf(stderr,
            "** ERROR tarvosavm: Invalid priority range '%s'. Must be of form <from>..<to>\n",
            text);
    return 0;
  }
  const char* second = dot + 2;
  // A further dot ends the second number, and what follows it is ignored.
  const char* end = strchr(second, '.');
  *to = readNumber(second, end != NULL ? static_cast<size_t>(end - second) : strlen(second));
  return 1;
}

// Stores a native priority and its policy name in one entry. The entry must have been marked
// undefined beforehand, because any other value counts as an earlier mapping.
void tarvosaVM_setPriorityMapEntry(const char* policy, TarvosaPriorityMap* entry,
                                   TarvosaBuilderConfig* config, int32_t nativePriority) {
  const char* fallback = config->schedulingPolicy;
  if (policy[0] == 0 && (fallback == NULL || fallback[0] == 0)) {
    fputs(
        "** ERROR tarvosavm: System priority specified in priority map must have a specified "
        "scheduling policy.",
        stderr);
    fail(config);
  }
  // Overlapping entries end here: in "1..5=1,3=2" the second one finds priority 3 already set.
  if (entry->nativePriority != TARVOSA_PRIORITY_UNDEFINED) {
    fputs("** ERROR tarvosavm: priority map maps priorities multiple times\n", stderr);
    fail(config);
    return;
  }
  entry->nativePriority = nativePriority;
  // The entry's own policy wins over the configured one. The NULL test keeps strlen below from
  // getting a null pointer.
  const char* name = policy[0] != 0 || fallback == NULL ? policy : fallback;
  copyCut(entry->schedulingPolicyName, name, strlen(name), POLICY_CHARS);
}

// The parts of one entry: Java part "=" native part, then "/" (or "=") and a policy name.
struct MapEntryText {
  char java[PART_CHARS + 1];
  char native[PART_CHARS + 1];
  char policy[POLICY_CHARS + 1];
};

// "1..38=0..9/P" becomes "1..38", "0..9" and "P". Without a "/" or a second "=" the policy starts
// at the terminating zero and so is empty.
static bool splitEntry(const char* entry, MapEntryText* parts) {
  const char* eq = strchr(entry, '=');
  if (eq == NULL) return false;
  copyCut(parts->java, entry, static_cast<size_t>(eq - entry), PART_CHARS);
  const char* native = eq + 1;
  size_t nativeLength = strcspn(native, "/=");
  copyCut(parts->native, native, nativeLength, PART_CHARS);
  const char* policy =
      native[nativeLength] != 0 ? native + nativeLength + 1 : native + nativeLength;
  copyCut(parts->policy, policy, strlen(policy), POLICY_CHARS);
  return true;
}

// Where the system has no configurable policies, an entry may still name the policy the
// configuration already has, since that asks for no change.
static bool policyAccepted(TarvosaBuilderConfig* config, const MapEntryText* parts) {
  if (tarvosaThread_supportsSchedulingPolicies() || parts->policy[0] == 0) return true;
  const char* known = config->schedulingPolicy != NULL ? config->schedulingPolicy : "";
  if (strncmp(parts->policy, known, TARVOSA_POLICY_NAME_BYTES) == 0) return true;
  fprintf(stderr,
          "** ERROR tarvosavm: system doesn't support configurable scheduling policy %s for map "
          "%s=%s\n",
          parts->policy, parts->java, parts->native);
  fail(config);
  return false;
}

// Both bounds must lie in 0..TARVOSA_MAX_MAPPED_JAVA_PRIORITY, because they later index the map.
// Equal bounds pass; they are how a single priority arrives.
static bool javaRange(TarvosaBuilderConfig* config, const char* text, int32_t* from, int32_t* to) {
  if (!tarvosaVM_parsePriorityRange(text, from, to)) {
    fail(config);
    return false;
  }
  const int32_t ends[] = {*from, *to};
  for (int32_t end : ends) {
    if (end < 0 || end > TARVOSA_MAX_MAPPED_JAVA_PRIORITY) {
      fprintf(stderr, "** ERROR tarvosavm: Java priority %d is out of range (0..%d)\n", end,
              TARVOSA_MAX_MAPPED_JAVA_PRIORITY);
      fail(config);
      return false;
    }
  }
  if (*from > *to) {
    fprintf(stderr, "** ERROR tarvosavm: priority range (%d..%d) must be increasing (from < to)\n",
            *from, *to);
    fail(config);
    return false;
  }
  return true;
}

// Java priorities from..to get the native range spread linearly, rounded to the nearest value.
static void spreadRange(TarvosaBuilderConfig* config, const char* policy, int32_t from, int32_t to,
                        int32_t nativeFrom, int32_t nativeTo) {
  // Never zero here: parseEntry sends from == to down its single-priority path, so the division
  // below is defined.
  int32_t span = to - from;
  // C++ division truncates toward zero, so the half that rounds must carry the sign of the native
  // direction.
  int32_t round = nativeTo >= nativeFrom ? span / 2 : -(span / 2);
  for (int32_t p = from; p <= to && !config->error; p++) {
    // For 1..4 onto 10..20, span is 3 and round is 1: the values are 10, 10+11/3=13, 10+21/3=17
    // and 10+31/3=20. The falling range 20..10 gives 20, 17, 13 and 10.
    int32_t value = nativeFrom + ((p - from) * (nativeTo - nativeFrom) + round) / span;
    tarvosaVM_setPriorityMapEntry(policy, &config->priorityMap[p], config, value);
  }
}

// Handles one entry in either pass. While priorityMap is NULL, Java entries are checked and raise
// *highest but are not stored; the sync entry is stored in both passes.
static void parseEntry(TarvosaBuilderConfig* config, const char* entry, int32_t* highest) {
  MapEntryText parts;
  if (!splitEntry(entry, &parts) || !policyAccepted(config, &parts)) return;
  bool sync = strcmp(parts.java, SYNC_ENTRY) == 0;
  int32_t from = 0, to = 0, nativeFrom = 0, nativeTo = 0;
  if (!sync && !javaRange(config, parts.java, &from, &to)) return;
  if (!tarvosaVM_parsePriorityRange(parts.native, &nativeFrom, &nativeTo)) {
    fail(config);
    return;
  }
  bool filling = config->priorityMap != NULL;
  if (sync || (filling && from == to)) {
    // One thread priority needs one native value, so a native range is refused here.
    if (nativeFrom != nativeTo) {
      fprintf(
          stderr,
          "** ERROR tarvosavm: Java priority %d cannot be mapped to system priority range %d..%d\n",
          from, nativeFrom, nativeTo);
      fail(config);
      return;
    }
    TarvosaPriorityMap* target = sync ? &config->syncPriority : &config->priorityMap[from];
    tarvosaVM_setPriorityMapEntry(parts.policy, target, config, nativeFrom);
  } else if (filling) {
    spreadRange(config, parts.policy, from, to, nativeFrom, nativeTo);
  }
  // A sync entry leaves to at 0 and so never raises the highest priority.
  if (to > *highest) *highest = to;
}

void tarvosaVM_parsePriorityMapEntries(TarvosaBuilderConfig* config, const char* text,
                                       int32_t* highest) {
  const char* p = text;
  while (*p != 0 && !config->error) {
    if (isSeparator(*p)) {
      p++;
      continue;
    }
    size_t length = 0;
    while (p[length] != 0 && !isSeparator(p[length])) length++;
    char entry[ENTRY_CHARS + 1];
    copyCut(entry, p, length, ENTRY_CHARS);
    parseEntry(config, entry, highest);
    // Advances by the full length, not the cut one, so the tail of an overlong entry is not taken
    // for a new entry.
    p += length;
  }
}

void tarvosaVM_reportPolicyConversionErrors(TarvosaBuilderConfig* config, int32_t highest) {
  for (int32_t i = 0; i <= highest; i++)
    fprintf(stderr,
            "** ERROR tarvosavm: cannot convert scheduling policy string %s to a native value for "
            "Java priority %d\n",
            config->priorityMap[i].schedulingPolicyName, i);
  fprintf(stderr,
          "** WARNING tarvosavm: cannot convert scheduling policy string %s to a native value for "
          "sync thread\n",
          config->syncPriority.schedulingPolicyName);
  fail(config);
}

// Clears the policy name as well as marking the priority, so nothing from earlier use of the
// storage survives.
static void markUndefined(TarvosaPriorityMap* entries, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    memset(&entries[i], 0, sizeof entries[i]);
    entries[i].nativePriority = TARVOSA_PRIORITY_UNDEFINED;
  }
}

// Native priorities of entries 0..n all non-decreasing or all non-increasing.
static bool isMonotonic(const TarvosaPriorityMap* map, int32_t n) {
  bool up = true, down = true;
  for (int32_t i = 1; i <= n; i++) {
    up = up && map[i].nativePriority >= map[i - 1].nativePriority;
    down = down && map[i].nativePriority <= map[i - 1].nativePriority;
  }
  return up || down;
}

// The minimum of Java priorities is 38; a time-slice thread without an entry of its own takes
// the highest one, so the map needs one more.
static bool checkPriorityCount(TarvosaBuilderConfig* config, int32_t highest,
                               bool syncNeedsDefault) {
  int32_t required = TARVOSA_MIN_MAPPED_JAVA_PRIORITIES + (syncNeedsDefault ? 1 : 0);
  // With the minimum of 38, a map up to 38 is enough if sync has its own entry or no time slice is
  // set; otherwise it must reach 39.
  if (highest >= required) return true;
  fprintf(stderr, "** ERROR tarvosavm: priority map must define at least %d Java priorities%s.\n",
          TARVOSA_MIN_MAPPED_JAVA_PRIORITIES,
          config->timeSliceNs > 0 ? " and a sync thread priority" : "");
  fail(config);
  return false;
}

static void fillMap(TarvosaBuilderConfig* config, const char* text, int32_t highest,
                    TarvosaPriorityMap* map) {
  markUndefined(map, highest + 1);
  // The counting pass may have set the sync entry already; without this reset the second pass
  // would report it as mapped twice.
  markUndefined(&config->syncPriority, 1);
  config->priorityMap = map;
  int32_t seen = 0;
  tarvosaVM_parsePriorityMapEntries(config, text, &seen);
  // Java priority 0 may be left out of the text; it then takes the mapping of priority 1.
  if (map[0].nativePriority == TARVOSA_PRIORITY_UNDEFINED && highest >= 1) map[0] = map[1];
}

// Finds gaps between entries: "1..10=1,12..40=2" leaves 11 undefined although the highest priority
// is large enough.
static bool checkDefined(TarvosaBuilderConfig* config, const char* text, int32_t highest) {
  for (int32_t i = 0; i <= highest; i++) {
    if (config->priorityMap[i].nativePriority == TARVOSA_PRIORITY_UNDEFINED) {
      fprintf(stderr,
              "** ERROR tarvosavm: priority mapping '%s' does not define a native priority for "
              "Java priority %d\n",
              text, i);
      fail(config);
      return false;
    }
  }
  return true;
}

// Parses the text twice: the first pass finds the highest Java priority n, the second fills
// storage. The caller can't know n beforehand, so storage needs room for priorities
// 0..TARVOSA_MAX_MAPPED_JAVA_PRIORITY, and it must outlive the configuration's use of priorityMap,
// which points into it.
void tarvosaVM_parsePriorityMap(TarvosaBuilderConfig* config, const char* text,
                                TarvosaPriorityMap* storage) {
  if (text == NULL || text[0] == 0) {
    fputs("** ERROR tarvosavm: primap string must be set.\n", stderr);
    fail(config);
    // The entry loop reads the first character before it tests the error flag, so text must not
    // stay NULL.
    text = "";
  }
  // A NULL map is what makes parseEntry count instead of store.
  config->priorityMap = NULL;
  config->syncPriority.nativePriority = TARVOSA_PRIORITY_UNDEFINED;
  int32_t n = 0;
  tarvosaVM_parsePriorityMapEntries(config, text, &n);
  bool syncNeedsDefault = false;
  if (!config->error) {
    // Must be read before fillMap, which marks the sync entry undefined again.
    syncNeedsDefault = config->timeSliceNs > 0 &&
                       config->syncPriority.nativePriority == TARVOSA_PRIORITY_UNDEFINED;
    checkPriorityCount(config, n, syncNeedsDefault);
  }
  fillMap(config, text, n, storage);
  if (config->error || !checkDefined(config, text, n)) return;
  if (syncNeedsDefault) {
    fprintf(stderr,
            "** WARNING tarvosavm: priority mapping '%s' does not define a native priority for "
            "sync thread.  Using highest Java priority instead.\n",
            text);
    // The top entry moves to the sync thread and leaves the Java range: with n = 39, Java threads
    // keep 0..38.
    config->syncPriority = config->priorityMap[n];
    n--;
  }
  if (tarvosaThread_supportsSchedulingPolicies()) tarvosaVM_reportPolicyConversionErrors(config, n);
  if (config->error) return;
  config->maxJavaPriority = n;
  // Ends as the largest power of two not above n, for example 32 for n = 38.
  int32_t half = 1;
  while (half * 2 <= n) half *= 2;
  config->priorityTreeHalf = half;
  // Checked after n is final, so an entry given to the sync thread does not count.
  if (!isMonotonic(config->priorityMap, n)) {
    fputs("** ERROR tarvosavm: priority map is not monotonic\n", stderr);
    fail(config);
  }
}
