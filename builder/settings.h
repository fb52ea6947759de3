// The configuration settings the builder writes into the generated initialiser: one option per
// field of the configuration record (named like the field, "-heapSize 4M"), with its default,
// its kind of value and, where the VM may read it from the environment, a FromEnv option.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace builder {

enum class SettingKind { Int, Bool, Size32, Size64, Duration32, String, Symbol };

struct Setting {
  std::string field;  // configuration field and option name
  SettingKind kind;
  std::optional<std::string> value;  // nullopt: NULL
  std::string envField;              // the field naming its environment variable, or empty
  std::string envName;               // the variable named by the build, empty = none
  std::string help;
};

struct BackoffRow {
  int32_t keyLimit;
  int64_t millis;
  int32_t nanos;
};

class Settings {
 public:
  Settings();

  // Applies "-name value"; false when name is no setting. A bad value throws BuildError.
  bool apply(const std::string& name, const std::string& value);
  // Throws BuildError unless the settings together are what the VM accepts at start-up: the
  // limits of each value, a maximum heap not below the initial one, a priority map the VM's own
  // parser takes. Call once after the last apply.
  void validate() const;
  const Setting& get(const std::string& field) const;
  // The value as a number (sizes, durations and switches parsed); 0 for NULL.
  int64_t number(const std::string& field) const;
  void printHelp(std::ostream& out) const;

  const std::vector<Setting>& all() const { return settings_; }
  std::vector<std::pair<std::string, std::string>> properties;  // name, value
  std::vector<std::string> propertyEnvMappings;                 // "name=VARIABLE"
  std::vector<BackoffRow> backoffRows;
  struct RawRange {
    int64_t start;
    int64_t size;
    std::string file;  // empty: anonymous memory
  };
  std::vector<RawRange> rawMemoryRanges;
  std::string verifyClassesEnvVar = "TARVOSA_VERIFY_CLASSES";

 private:
  Setting* find(const std::string& field);
  void check(const Setting& s, const std::string& value) const;
  void checkPriorityMap() const;
  std::vector<Setting> settings_;
  bool ownBackoff_ = false;
};

}  // namespace builder
