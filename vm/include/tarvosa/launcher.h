// The launcher's services around the builder's configuration: environment settings, the
// priority map and the builder-constant check.
#pragma once

#include "tarvosa/config.h"
#include "tarvosa/utf8.h"
#include "tarvosa/value_parse.h"

// A copy in tracked native memory (tag "PARSE_ARGS"), or NULL when memory is exhausted.
char* tarvosaVM_copyArgument(const char* text);

// Readers of environment variables: the default when unset or empty; a warning on stderr and
// the value described by each reader when the text is not of the expected kind.
const char* tarvosaVM_envString(const char* name, const char* defaultValue);
int32_t tarvosaVM_envInt(const char* name, int32_t defaultValue);
int32_t tarvosaVM_envBool(const char* name, int32_t defaultValue);
int64_t tarvosaVM_envSize(const char* name, int64_t defaultValue);
int32_t tarvosaVM_envSize32(const char* name, int32_t defaultValue);
int32_t tarvosaVM_envDuration32(const char* name, int32_t defaultValue);

// Priority map: Java priorities 0..127; at least this many besides priority 0.
constexpr int32_t TARVOSA_MAX_MAPPED_JAVA_PRIORITY = 127;
constexpr int32_t TARVOSA_MIN_MAPPED_JAVA_PRIORITIES = 38;

// Entries of the storage a priority map is parsed into: one per Java priority.
constexpr int32_t TARVOSA_PRIORITY_MAP_ENTRIES = TARVOSA_MAX_MAPPED_JAVA_PRIORITY + 1;

// Parses the map text into priorityMap (storage, TARVOSA_PRIORITY_MAP_ENTRIES entries),
// syncPriority, maxJavaPriority and priorityTreeHalf; every fault prints a message and sets
// config->error. It allocates nothing, so the builder checks its maps with it.
void tarvosaVM_parsePriorityMap(TarvosaBuilderConfig* config, const char* text,
                                TarvosaPriorityMap* storage);
// One pass over the entries: checks only while config->priorityMap is NULL, fills otherwise.
void tarvosaVM_parsePriorityMapEntries(TarvosaBuilderConfig* config, const char* text,
                                       int32_t* highest);
// A number or "from..to"; 1, or 0 after printing why the text is no range.
int32_t tarvosaVM_parsePriorityRange(const char* text, int32_t* from, int32_t* to);
void tarvosaVM_setPriorityMapEntry(const char* policy, TarvosaPriorityMap* entry,
                                   TarvosaBuilderConfig* config, int32_t nativePriority);
void tarvosaVM_reportPolicyConversionErrors(TarvosaBuilderConfig* config, int32_t highest);

// The first builder constant (word 1..40) that differs from the VM's own, 0 when all agree.
int32_t tarvosaVM_builderConstantMismatch(const TarvosaBuilderConfig* config);
// Returns when every compared constant agrees; a mismatch is a fatal report.
void tarvosaVM_checkBuilderConstants(const TarvosaBuilderConfig* config);
